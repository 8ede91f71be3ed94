// The designer mirror hub and the live preview server, on a designed form
// of COMPONENTS components (default 500 rectangles on a ZUV form): the form
// is changed and announced MODIFICATIONS times (default 1,000) through the
// hub, which writes it once per change and hands it to the server, whose
// worker publishes the newest form to two preview apps (the previewpeer
// program beside this one, on loopback).  In the same run the same form is
// written as many times by the writer alone.  Prints both totals, their
// ratio against the goal of 1.5, the forms published and dropped, and the
// resident memory before and after the hub's run (flat: only the newest
// form is kept).
//   QT_QPA_PLATFORM=offscreen bench_mirrorhub [COMPONENTS] [MODIFICATIONS]
#include "devicepreview/LivePreviewAddInOpts.h"
#include "devicepreview/LivePreviewServer.h"
#include "echorelay/MirrorHub.h"
#include "hostcore/Cryptutils.h"
#include "hostcore/Settings.h"
#include "loom/Classes.h"
#include "zuv/Registration.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <cstdio>
#include <memory>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int components = argc > 1 ? std::atoi(argv[1]) : 500;
    const int modifications = argc > 2 ? std::atoi(argv[2]) : 1000;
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
    std::unique_ptr<QProcess> peers[2];
    for (int i = 0; i < 2; ++i) {
        peers[i] = std::make_unique<QProcess>();
        peers[i]->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    std::printf("form: %d components, %lld bytes; %d modifications; 2 preview apps\n", components,
                static_cast<long long>(written.size()), modifications);

    // The writer alone.
    QElapsedTimer t;
    t.start();
    qsizetype sink = 0;
    for (int i = 0; i < modifications; ++i) {
        change(i);
        sink += WriteRootComponent(*form).size();
    }
    const double writerMs = t.nsecsElapsed() / 1e6;

    // Through the hub, the server queueing to the two apps; the IDE's
    // event loop turns between changes, as it does while a person edits.
    const long rssBefore = residentKiB();
    long rssPeak = rssBefore;
    t.restart();
    for (int i = 0; i < modifications; ++i) {
        change(i);
        hub->ItemsModified(asDesigner);
        QCoreApplication::processEvents();
        if (i % 100 == 99) rssPeak = std::max(rssPeak, residentKiB());
    }
    const double hubMs = t.nsecsElapsed() / 1e6;
    const long rssAfter = residentKiB();
    waitFor([&] { return server->Worker()->Stack().Count() == 0; }, 10000);
    std::printf("writer alone: %.1f ms (%.3f ms per write)\n", writerMs, writerMs / modifications);
    std::printf("through the hub: %.1f ms (%.3f ms per change)\n", hubMs, hubMs / modifications);
    std::printf("ratio %.2f (goal 1.5): %s\n", hubMs / writerMs, hubMs <= 1.5 * writerMs ? "met" : "NOT met");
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
