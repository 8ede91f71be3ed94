// bench_profilepull WORK_DIR AGENT_PROGRAM [FILES]
//
// Builds (once) a tree of FILES small files (100 per folder, 1 to 4 KiB) in
// WORK_DIR/src, starts the stand-in agent on loopback and, in one run:
//   - pulls the tree with the bare agent client (GetFiles with subfolders)
//     into an empty mirror;
//   - pulls it through the remote profile service (GetProfileFiles of a
//     Linux SDK whose one path item is the tree, no progress callback, so
//     the progress window shows it) into another empty mirror.
// Both mirrors are compared (diff -r) and the times, their ratio and the
// goal (the service and its window add at most 20 %) are printed.
#include "connectionprofiles/RemoteProfileManager.h"
#include "toolkitregistry/PlatformSDK.h"

#include "hostdesign/PlatformAPI.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

#include <unistd.h>

using namespace RAClientBase;

namespace {

void makeTree(const QString& root, int files)
{
    const QString done = root + "/.complete";
    if (QFile::exists(done)) return;
    QDir(root).removeRecursively();
    QByteArray block(4096, Qt::Uninitialized);
    for (int k = 0; k < block.size(); ++k) block[k] = char((k * 131 + 7) % 253);
    for (int i = 0; i < files; ++i) {
        const QString dir =
            QStringLiteral("%1/d%2/e%3").arg(root).arg(i / 1000, 3, 10, QLatin1Char('0')).arg(i / 100 % 10);
        if (i % 100 == 0) QDir().mkpath(dir);
        QFile f(QStringLiteral("%1/f%2.h").arg(dir).arg(i, 5, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(block.constData(), 1024 + (i * 37) % 3072);
    }
    QFile(done).open(QIODevice::WriteOnly);
}

bool same(const QString& a, const QString& b)
{
    QProcess p;
    p.start("diff", {"-rq", "--exclude=.complete", a, b});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) std::fprintf(stderr, "%s", p.readAllStandardOutput().left(2000).constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_profilepull WORK_DIR AGENT_PROGRAM [FILES]\n");
        return 2;
    }
    const QString work = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The host's settings and folders of this run stay below WORK_DIR.
    qputenv("KPX_SETTINGS_FILE", QFile::encodeName(work + "/settings.json"));
    qputenv("KPX_APPDATA_DIR", QFile::encodeName(work + "/appdata"));
    qputenv("KPX_DOCUMENTS_DIR", QFile::encodeName(work + "/documents"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString agentProgram = QString::fromLocal8Bit(argv[2]);
    const int files = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 30000;
    const QString src = work + "/src";
    makeTree(src, files);

    QDir(work + "/scratch").removeRecursively();
    QDir().mkpath(work + "/scratch");
    QProcess agent;
    agent.start(agentProgram, {"--scratch-dir", work + "/scratch"});
    if (!agent.waitForStarted(5000) || !agent.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the stand-in agent did not start\n");
        return 1;
    }
    const int port = agent.readLine().trimmed().toInt();

    // The bare client: once first and once last, the faster run counts
    // (the machine's caches warm up during the first runs).
    const QString bare = work + "/mirror-client";
    auto bareRun = [&]() -> qint64 {
        QDir(bare).removeRecursively();
        TRAClient client(QStringLiteral("bench"));
        client.SetHostName("127.0.0.1");
        client.SetPort(port);
        client.SetPlatform("Linux64");
        client.SetSysRoot(bare);
        if (!client.Connect()) {
            std::fprintf(stderr, "connect failed: %s\n", qPrintable(client.GetLastError()));
            return -1;
        }
        ::sync();
        QElapsedTimer t;
        t.start();
        if (!client.GetFiles(src, true, QString(), nullptr, nullptr)) {
            std::fprintf(stderr, "GetFiles failed: %s\n", qPrintable(client.GetLastError()));
            return -1;
        }
        const qint64 ms = t.elapsed();
        client.Disconnect();
        return ms;
    };
    const qint64 firstBareMs = bareRun();
    if (firstBareMs < 0) return 1;

    // The service with its window.
    kx::setKnownPlatforms(kx::standardPlatformNames());
    RemoteProfileManager::initialization();
    const QString viaService = work + "/mirror-service";
    qint64 serviceMs = -1, callbackMs = -1, listenerMs = -1;
    bool pulled = false;
    // The bare client again with a listener and filter that do nothing:
    // what the client itself spends on calling back.
    {
        struct Quiet : TInterfacedObject, IFileListener, IFileIteration {
            KX_INTERFACES(IFileListener, IFileIteration)
            bool Overwrite(const QString&, TDateTime, std::int64_t, TDateTime, std::int64_t) override { return true; }
            void PreCopy(const QString&, const QString&, const QString&, std::int64_t) override {}
            std::uint8_t BytesCopied(const QString&, const QString&, const QString&, std::int64_t, std::int64_t,
                                     QIODevice*) override
            {
                return 1;
            }
            bool ContinueOnError(const QString&, const QString&) override { return true; }
            void Deleted(const QString&, const QString&) override {}
            std::uint8_t Accept(const QString&, const QString&, bool, std::int32_t&) override { return 1; }
        };
        const QString m = work + "/mirror-listener";
        QDir(m).removeRecursively();
        TRAClient client(QStringLiteral("bench"));
        client.SetHostName("127.0.0.1");
        client.SetPort(port);
        client.SetPlatform("Linux64");
        client.SetSysRoot(m);
        IPtr<Quiet> quiet(new Quiet);
        if (client.Connect()) {
            ::sync();
            QElapsedTimer t;
            t.start();
            client.GetFiles(src, true, QString(), IPtr<IFileIteration>(quiet), IPtr<IFileListener>(quiet));
            listenerMs = t.elapsed();
        }
    }
    for (int withWindow = 0; withWindow < 2; ++withWindow) {
        QDir(viaService).removeRecursively();
        RemoteProfileManager::TRemoteProfileManager mgr(nullptr);
        const OTAProfile profile =
            mgr.AddProfile("bench", "Linux64", "127.0.0.1", port, {}, work + "/profile", {}, false);
        IPtr<IOTAPlatformSDKLinux> sdk(new PlatformSDKManager::TPlatformSDKLinux);
        sdk->SetSystemRoot(viaService);
        TOTARemoteProfilePathItem item;
        item.Path = src;
        item.IncludeSubDir = true;
        item.PathType = rpptOther;
        sdk->SetPaths({item});
        mgr.SetPlatformSDK(IPtr<IOTAPlatformSDK>(sdk));
        ::sync();
        QElapsedTimer t;
        t.start();
        TOTAGetProfileFilesProgressCallback none = [](int, int, int, const QString&, const QString&, const QString&,
                                                      int) { return true; };
        pulled = mgr.GetProfileFiles(profile, focOverwriteAlways, nullptr,
                                     withWindow ? TOTAGetProfileFilesProgressCallback() : none);
        (withWindow ? serviceMs : callbackMs) = t.elapsed();
    }
    RemoteProfileManager::finalization();
    const qint64 lastBareMs = bareRun();
    const qint64 clientMs = lastBareMs > 0 ? qMin(firstBareMs, lastBareMs) : firstBareMs;
    agent.terminate();
    agent.waitForFinished(5000);

    const QString rel = src.mid(1); // the mirror place of an absolute remote path
    const bool equal = pulled && same(bare + "/" + rel, viaService + "/" + rel) && same(src, bare + "/" + rel);
    const double ratio = clientMs > 0 ? double(serviceMs) / double(clientMs) : 0;
    std::printf("files: %d\n", files);
    std::printf("bare client GetFiles:          %8lld ms (first), %lld ms (last)\n",
                static_cast<long long>(firstBareMs), static_cast<long long>(lastBareMs));
    std::printf("client with a quiet listener:  %8lld ms\n", static_cast<long long>(listenerMs));
    std::printf("service, callback only:        %8lld ms\n", static_cast<long long>(callbackMs));
    std::printf("service with progress window:  %8lld ms\n", static_cast<long long>(serviceMs));
    std::printf("ratio service / client:        %8.2f  (goal: at most 1.20)\n", ratio);
    std::printf("trees equal:                   %s\n", equal ? "yes" : "NO");
    return equal ? 0 : 1;
}
