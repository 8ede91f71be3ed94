// bench_mirror WORK_DIR AGENT_PROGRAM RSYNC_PORT [SMALL_FILES] [LARGE_FILES] [LARGE_MIB]
//
// Builds (once) a tree of SMALL_FILES small files (100 per folder, 1 to
// 4 KiB) and LARGE_FILES large files of LARGE_MIB MiB in WORK_DIR/src, then
// in the same run:
//   - mirrors it with the agent client (GetFiles with subfolders) from the
//     stand-in agent on loopback into an empty local mirror, and again
//     with nothing changed;
//   - pulls it with "rsync -a" from the rsync daemon on 127.0.0.1:RSYNC_PORT
//     (module "src", started by run.sh) into an empty folder, and again
//     with nothing changed.
// Both copies are compared with the source (diff -r) and the times, the
// ratios (agent client / rsync) and the goals are printed.  Each timed run
// starts after a sync, so that none pays for the write-back of another.
#include "remoteagentclient/RAClientBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

#include <unistd.h>

using namespace RAClientBase;

namespace {

void makeTree(const QString& root, int smallFiles, int largeFiles, int largeMiB)
{
    const QString done = root + "/.complete";
    if (QFile::exists(done)) return;
    QDir(root).removeRecursively();
    QByteArray block(4096, Qt::Uninitialized);
    for (int k = 0; k < block.size(); ++k) block[k] = char((k * 131 + 7) % 253);
    for (int i = 0; i < smallFiles; ++i) {
        const QString dir =
            QStringLiteral("%1/d%2/e%3").arg(root).arg(i / 1000, 3, 10, QLatin1Char('0')).arg(i / 100 % 10);
        if (i % 100 == 0) QDir().mkpath(dir);
        QFile f(QStringLiteral("%1/f%2.h").arg(dir).arg(i, 5, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(block.constData(), 1024 + (i * 37) % 3072);
    }
    QDir().mkpath(root + "/large");
    QByteArray mib(1 << 20, Qt::Uninitialized);
    for (int k = 0; k < mib.size(); ++k) mib[k] = char((k * 31 + 3) % 251);
    for (int i = 0; i < largeFiles; ++i) {
        QFile f(QStringLiteral("%1/large/big%2.bin").arg(root).arg(i));
        f.open(QIODevice::WriteOnly);
        for (int m = 0; m < largeMiB; ++m) f.write(mib);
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

qint64 rsyncPull(int port, const QString& dest)
{
    ::sync();
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start("rsync", {"-a", "--exclude=.complete", QStringLiteral("rsync://127.0.0.1:%1/src/").arg(port), dest + "/"});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "rsync failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr,
                     "usage: bench_mirror WORK_DIR AGENT_PROGRAM RSYNC_PORT [SMALL_FILES] [LARGE_FILES] [LARGE_MIB]\n");
        return 2;
    }
    const QString work = QDir(args[1]).absolutePath();
    const QString agentProgram = args[2];
    const int rsyncPort = args[3].toInt();
    const int smallFiles = args.size() > 4 ? args[4].toInt() : 30000;
    const int largeFiles = args.size() > 5 ? args[5].toInt() : 4;
    const int largeMiB = args.size() > 6 ? args[6].toInt() : 256;
    const QString src = work + "/src";
    makeTree(src, smallFiles, largeFiles, largeMiB);

    // The stand-in agent, serving the source tree (and an empty scratch).
    QDir(work + "/scratch").removeRecursively();
    QDir().mkpath(work + "/scratch");
    QProcess agent;
    agent.start(agentProgram, {"--scratch-dir", work + "/scratch"});
    if (!agent.waitForStarted(5000) || !agent.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the stand-in agent did not start\n");
        return 1;
    }
    const int port = agent.readLine().trimmed().toInt();

    TRAClient client(QStringLiteral("bench"));
    client.SetHostName("127.0.0.1");
    client.SetPort(port);
    client.SetPlatform("Linux64");
    const QString mirror = work + "/mirror";
    QDir(mirror).removeRecursively();
    client.SetSysRoot(mirror);
    // Below the SDK path the mirror leaves it out: src mirrors to mirror/.
    client.SetSDKPath(src, QString());
    if (!client.Connect()) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(client.GetLastError()));
        return 1;
    }

    // Every timed run starts with nothing left to write back from before.
    ::sync();
    QElapsedTimer t;
    t.start();
    if (!client.GetFiles(src, true, QString(), nullptr, nullptr)) {
        std::fprintf(stderr, "mirror failed: %s\n", qPrintable(client.GetLastError()));
        return 1;
    }
    const qint64 firstMs = t.elapsed();
    ::sync();
    t.restart();
    client.GetFiles(src, true, QString(), nullptr, nullptr);
    const qint64 againMs = t.elapsed();
    client.Disconnect();
    agent.kill();
    agent.waitForFinished();
    const bool mirrorSame = same(src, mirror);

    const QString dest = work + "/rsync";
    QDir(dest).removeRecursively();
    QDir().mkpath(dest);
    const qint64 rsyncFirstMs = rsyncPull(rsyncPort, dest);
    const qint64 rsyncAgainMs = rsyncPull(rsyncPort, dest);
    const bool rsyncSame = same(src, dest);

    std::printf("tree: %d small files, %d large files of %d MiB\n", smallFiles, largeFiles, largeMiB);
    std::printf("%-22s %12s %12s %8s  %s\n", "", "agent client", "rsync -a", "ratio", "goal");
    std::printf("%-22s %9lld ms %9lld ms %8.2f  %s\n", "first mirror", (long long)firstMs, (long long)rsyncFirstMs,
                double(firstMs) / double(rsyncFirstMs),
                firstMs <= 1.5 * rsyncFirstMs ? "within 1.5x: met" : "within 1.5x: MISSED");
    std::printf("%-22s %9lld ms %9lld ms %8.2f  %s\n", "nothing changed", (long long)againMs, (long long)rsyncAgainMs,
                double(againMs) / double(rsyncAgainMs), againMs < rsyncAgainMs ? "faster: met" : "faster: MISSED");
    std::printf("copies equal to the source: agent client %s, rsync %s\n", mirrorSame ? "yes" : "NO",
                rsyncSame ? "yes" : "NO");
    return mirrorSame && rsyncSame ? 0 : 1;
}
