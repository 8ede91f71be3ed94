// bench_listing AGENT_PROGRAM [ANSWER_MB]
//
// Starts the stand-in agent answering ListFiles and GetEnvEx with flat JSON
// lists of ANSWER_MB MB (the "wide" failure kind), then measures each way
// of decoding them in a process of its own: the listing through
// TRAClient::ListFiles and the flat TRAClient_ListFiles, the environment
// through TRAClient::GetEnv and the flat TRAClient_GetEnvEx.  Each case
// prints the peak resident memory the call added (VmHWM after the call,
// the peak reset just before it, less VmRSS before it) and that peak as a
// multiple of the answer's size.
#include "remoteagentclient/RAClientBase.h"
#include "remoteagentclient/remoteagentclient_flat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace RAClientBase;

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak resident size back to the present one.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

struct Outcome {
    bool ok = false;
    qint64 entries = 0;
    QString error;
};

// Connects a client and measures Call(client), which answers the number
// of entries it got.
template <class F>
Outcome measureClient(int port, const QString& root, F&& Call)
{
    TRAClient client(QStringLiteral("bench"));
    client.SetHostName(QStringLiteral("127.0.0.1"));
    client.SetPort(port);
    client.SetPlatform(QStringLiteral("Linux64"));
    client.SetSysRoot(root);
    if (!client.Connect()) return {false, 0, client.GetLastError()};
    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    const qint64 entries = Call(client);
    std::printf("%lld\n", statusKiB("VmHWM") - before);
    return {entries > 0, entries, client.GetLastError()};
}

Outcome clientListing(int port, const QString& root)
{
    return measureClient(port, root, [](TRAClient& client) {
        // Element 0 is the folder itself.
        return qint64(client.ListFiles(QStringLiteral("."), 0x1FF, true).size()) - 1;
    });
}

Outcome clientEnvironment(int port, const QString& root)
{
    return measureClient(port, root, [](TRAClient& client) { return qint64(client.GetEnv().size()); });
}

// The flat interface as an outside program calls it.
Outcome flat(int port, const QString& root, bool listing)
{
    TRAClientFactoryHandle factory = nullptr;
    TRAClientHandle client = nullptr;
    if (!TRAClientFactory_GetInstance(&factory) || !TRAClientFactory_CreateClient(factory, "bench", nullptr, &client))
        return {false, 0, QStringLiteral("no client")};
    TRAClient_SetSysRoot(client, root.toLocal8Bit().constData());
    TRAClient_SetPlatform(client, "Linux64");
    Outcome r;
    if (TRAClient_Connect(client, "127.0.0.1", port, nullptr, nullptr)) {
        const qint64 before = statusKiB("VmRSS");
        resetPeak();
        std::int32_t count = 0;
        if (listing) {
            TFileInfo* files = nullptr;
            char* dir = nullptr;
            r.ok = TRAClient_ListFiles(client, ".", 0x1FF, 1, &count, &files, &dir);
            std::printf("%lld\n", statusKiB("VmHWM") - before);
            TRAMemory_Deallocate(reinterpret_cast<void**>(&files));
            TRAMemory_Deallocate(reinterpret_cast<void**>(&dir));
        } else {
            TEnvVarInfo* vars = nullptr;
            r.ok = TRAClient_GetEnvEx(client, &count, &vars);
            std::printf("%lld\n", statusKiB("VmHWM") - before);
            TRAMemory_Deallocate(reinterpret_cast<void**>(&vars));
        }
        r.entries = count;
    }
    char* error = nullptr;
    if (TRAClient_GetLastError(client, &error) && error) r.error = QString::fromLocal8Bit(error);
    TRAMemory_Deallocate(reinterpret_cast<void**>(&error));
    TRAClient_Free(&client);
    TRAClientFactory_Free(&factory);
    return r;
}

// One case in this process: prints the peak in KiB, then the entries.
int runCase(const QString& name, int port)
{
    QTemporaryDir root;
    Outcome r;
    if (name == QLatin1String("client-listing")) r = clientListing(port, root.path());
    else if (name == QLatin1String("flat-listing")) r = flat(port, root.path(), true);
    else if (name == QLatin1String("client-env")) r = clientEnvironment(port, root.path());
    else if (name == QLatin1String("flat-env")) r = flat(port, root.path(), false);
    std::printf("%lld\n", r.entries);
    if (!r.ok) std::fprintf(stderr, "%s failed: %s\n", qPrintable(name), qPrintable(r.error));
    return r.ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--case")) return runCase(args[2], args[3].toInt());
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_listing AGENT_PROGRAM [ANSWER_MB]\n");
        return 2;
    }
    const double mb = args.size() > 2 ? args[2].toDouble() : 50;
    const qint64 bytes = qint64(mb * 1000 * 1000);

    QTemporaryDir scratch;
    QProcess agent;
    agent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    agent.start(args[1], {"--scratch-dir", scratch.path(), "--fail", QStringLiteral("ListFiles=wide:%1").arg(bytes),
                          "--fail", QStringLiteral("GetEnvEx=wide:%1").arg(bytes)});
    if (!agent.waitForStarted(5000) || !agent.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the stand-in agent did not start\n");
        return 1;
    }
    const int port = agent.readLine().trimmed().toInt();

    std::printf("answer %.1f MB (flat JSON list)\n", double(bytes) / 1e6);
    std::printf("%-16s %10s %12s %10s %8s\n", "case", "entries", "peak MB", "x answer", "s");
    int failures = 0;
    for (const char* name : {"client-listing", "flat-listing", "client-env", "flat-env"}) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        one.start(QCoreApplication::applicationFilePath(), {"--case", name, QString::number(port)});
        one.waitForFinished(-1);
        const double seconds = t.elapsed() / 1000.0;
        const QList<QByteArray> lines = one.readAllStandardOutput().split('\n');
        const qint64 peakKiB = lines.value(0).toLongLong();
        const qint64 entries = lines.value(1).toLongLong();
        if (one.exitCode() != 0) ++failures;
        const double peakMB = double(peakKiB) * 1024 / 1e6;
        std::printf("%-16s %10lld %12.1f %10.2f %8.1f\n", name, entries, peakMB, peakMB * 1e6 / double(bytes), seconds);
    }
    agent.kill();
    agent.waitForFinished();
    std::printf("goal: at most 4 times the answer's size\n");
    return failures ? 1 : 0;
}
