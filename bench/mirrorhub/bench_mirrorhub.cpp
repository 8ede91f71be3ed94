// The designer mirror hub and the live preview server, on a designed form
// of COMPONENTS components (default 500 rectangles on a ZUV form): the form
// is changed and announced MODIFICATIONS times (default 1,000) through the
// hub, which writes it once per change and hands it to the server, whose
// worker publishes the newest form to two preview apps (the previewpeer
// program beside this one, on loopback).  In the same run the same form is
// written as many times by the writer alone, in ROUNDS (default 5) turns of
// the writer and the hub, so that both meet the machine alike.  Prints both
// totals, the ratio of each round and their median against the goal of 1.5,
// the forms published and dropped, and the resident memory before and after
// the hub's runs (flat: only the newest form is kept).
// The preview apps stand for programs on other devices: when this process is
// held to some processors (taskset), they run on the others
// (KX_BENCH_PREVIEW_CPUS=LIST chooses them, e.g. "4,5"), so that they do not
// take the processors the hub and the writer are measured on.
//   QT_QPA_PLATFORM=offscreen bench_mirrorhub [COMPONENTS] [MODIFICATIONS] [ROUNDS]
#include "devicepreview/LivePreviewAddInOpts.h"
#include "devicepreview/LivePreviewServer.h"
#include "echorelay/MirrorHub.h"
#include "hostcore/Cryptutils.h"
#include "hostcore/Settings.h"
#include "loom/Classes.h"
#include "zuv/Registration.h"

#include "../lib/Median.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <sched.h>

namespace {

// A designer whose root is the ZUV form; each write is loom's writer.
class TBenchDesigner : public TRootDesigner, public IInternalRoot {
public:
    KX_INTERFACES(IDesigner, IInternalRoot)
    explicit TBenchDesigner(TComponent* form) : TRootDesigner(form), form_(form) {}
    QString GetRootCaption() override { return form_->Name(); }
    void GoDormant() override {}
    void Resurrect() override {}
    bool IsDormant() override { return false; }
    void SaveDormantState() override {}
    void RestoreDormantState() override {}
    QByteArray WriteToStream(const QString&) override { return WriteRootComponent(*form_); }
    IPtr<IDesigner> GetRootDesigner() override { return IPtr<IDesigner>(static_cast<IDesigner*>(this)); }
    void GetPosition(int& Left, int& Top) override { Left = Top = 0; }

private:
    TComponent* form_;
};

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// The processors the preview apps run on: KX_BENCH_PREVIEW_CPUS, or those
// this process is not held to; none (they share this process's) when the
// process may run on every processor.
bool previewCpus(cpu_set_t* set, QString* shown)
{
    CPU_ZERO(set);
    const QByteArray chosen = qgetenv("KX_BENCH_PREVIEW_CPUS");
    if (!chosen.isEmpty()) {
        for (const QByteArray& part : chosen.split(',')) {
            const QList<QByteArray> range = part.split('-');
            const int from = range.value(0).toInt(), to = range.size() > 1 ? range.value(1).toInt() : from;
            for (int c = from; c <= to; ++c) CPU_SET(c, set);
        }
    } else {
        cpu_set_t own;
        if (sched_getaffinity(0, sizeof own, &own) != 0) return false;
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        for (int c = 0; c < online && c < CPU_SETSIZE; ++c)
            if (!CPU_ISSET(c, &own)) CPU_SET(c, set);
    }
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, set)) *shown += (shown->isEmpty() ? QString() : QStringLiteral(",")) + QString::number(c);
    return CPU_COUNT(set) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int components = argc > 1 ? std::atoi(argv[1]) : 500;
    const int modifications = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
    QTemporaryDir home;
    qputenv("KPX_SETTINGS_FILE", home.filePath(QStringLiteral("settings.json")).toUtf8());
    const int port = freeUdpPort();
    kx::SettingsStore::instance().setValue(rkBaseRegKey + QStringLiteral("\\Tethering"),
                                           QStringLiteral("DiscoveryPort"), kx::SettingsValue::integerValue(port));
    auto& opts = LivePreviewAddInOpts::LivePreviewOpts();
    opts.LivePreviewServicePassword.SetValue(Cryptutils::EncryptPassword(QStringLiteral("bench")));
    opts.Save();

    Zuv::RegisterZuvClasses();
    Zuv::TZuvClassGroupScope scope;
    std::unique_ptr<TComponent> form(Zuv::FindZuvClass(QStringLiteral("TForm"))->Create(nullptr));
    form->SetName(QStringLiteral("BenchForm"));
    const TPersistentClass rectangle = Zuv::FindZuvClass(QStringLiteral("TRectangle"));
    for (int i = 0; i < components; ++i) {
        TComponent* r = rectangle->Create(form.get());
        r->SetName(QStringLiteral("Rectangle%1").arg(i + 1));
    }
    IPtr<TBenchDesigner> designer(new TBenchDesigner(form.get()));
    const IPtr<IDesigner> asDesigner(static_cast<IDesigner*>(designer.get()));
    TComponent* first = form->FindComponent(QStringLiteral("Rectangle1"));
    auto change = [&](int i) { SetPropertyText(*first, QStringLiteral("Tag"), QString::number(i)); };

    IPtr<LivePreviewServer::TLivePreviewServer> server(new LivePreviewServer::TLivePreviewServer);
    IPtr<MirrorHub::TMirrorHub> hub(new MirrorHub::TMirrorHub);
    hub->RegisterListener(IPtr<IMirrorListener>(static_cast<IMirrorListener*>(server.get())));
    QFile password(home.filePath(QStringLiteral("password")));
    password.open(QIODevice::WriteOnly);
    password.write("bench");
    password.close();
    cpu_set_t previewSet;
    QString previewShown;
    const bool previewApart = previewCpus(&previewSet, &previewShown);
    std::unique_ptr<QProcess> peers[2];
    for (int i = 0; i < 2; ++i) {
        peers[i] = std::make_unique<QProcess>();
        peers[i]->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (previewApart)
            peers[i]->setChildProcessModifier([previewSet] { sched_setaffinity(0, sizeof previewSet, &previewSet); });
        peers[i]->start(QCoreApplication::applicationDirPath() + QStringLiteral("/previewpeer"),
                        {QStringLiteral("--port"), QString::number(port), QStringLiteral("--password-file"),
                         password.fileName(), QStringLiteral("--out"), home.filePath(QStringLiteral("peer%1").arg(i)),
                         QStringLiteral("--name"), QStringLiteral("Bench %1").arg(i)});
    }
    if (!waitFor([&] { return server->DeviceIDs().size() == 2; }, 30000)) {
        std::fprintf(stderr, "the preview apps did not connect\n");
        return 1;
    }
    const QByteArray written = WriteRootComponent(*form);
    std::printf("form: %d components, %lld bytes; %d modifications in %d rounds; 2 preview apps on processors %s\n",
                components, static_cast<long long>(written.size()), modifications, rounds,
                previewApart ? qPrintable(previewShown) : "shared with this process");

    // Each round: the writer alone, then the same number of changes through
    // the hub, the server queueing to the two apps; the IDE's event loop
    // turns between changes, as it does while a person edits.
    QElapsedTimer t;
    qsizetype sink = 0;
    double writerMs = 0, hubMs = 0;
    std::vector<double> ratios;
    const long rssBefore = residentKiB();
    long rssPeak = rssBefore;
    for (int r = 0, done = 0; r < rounds; ++r) {
        const int count = (modifications - done) / (rounds - r);
        t.start();
        for (int i = 0; i < count; ++i) {
            change(done + i);
            sink += WriteRootComponent(*form).size();
        }
        const double writer = t.nsecsElapsed() / 1e6;
        t.restart();
        for (int i = 0; i < count; ++i) {
            change(done + i);
            hub->ItemsModified(asDesigner);
            QCoreApplication::processEvents();
            if (i % 100 == 99) rssPeak = std::max(rssPeak, residentKiB());
        }
        const double through = t.nsecsElapsed() / 1e6;
        done += count;
        writerMs += writer;
        hubMs += through;
        ratios.push_back(through / writer);
    }
    const long rssAfter = residentKiB();
    waitFor([&] { return server->Worker()->Stack().Count() == 0; }, 10000);
    std::printf("writer alone: %.1f ms (%.3f ms per write)\n", writerMs, writerMs / modifications);
    std::printf("through the hub: %.1f ms (%.3f ms per change)\n", hubMs, hubMs / modifications);
    std::printf("ratio per round:");
    for (double r : ratios) std::printf(" %.2f", r);
    const double ratio = kx::bench::median(ratios);
    std::printf("\nratio %.2f median of the rounds (goal 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "NOT met");
    std::printf("published %d, dropped unsent %d\n", server->Worker()->Published(),
                server->Worker()->Stack().Dropped());
    std::printf("resident memory: %ld KiB before, %ld KiB peak, %ld KiB after\n", rssBefore, rssPeak, rssAfter);
    for (auto& p : peers) {
        p->terminate();
        p->waitForFinished(5000);
    }
    hub = nullptr;
    server = nullptr;
    Zuv::UnregisterZuvClasses();
    return sink > 0 ? 0 : 1;
}
