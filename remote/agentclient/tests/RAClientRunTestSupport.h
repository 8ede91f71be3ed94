// Shared by the run, relay and device tests of the agent client: the
// stand-in agent as a separate process with a settings file and a record
// of the calls it got, connected clients, and a look at the processes of
// the machine (for "nothing left behind").
#pragma once

#include "remote/agentclient/RAClientBase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <signal.h>

namespace runtest {

using namespace RAClientBase;

// The stand-in agent with a settings file of its own and a record of every
// call of the run, relay, device and packaging methods.  Its scratch
// directory is a real folder (scratch()).
class Agent {
public:
    explicit Agent(QJsonObject config = {}, QStringList args = {})
    {
        QDir().mkpath(scratch());
        config.insert("record", dir_.filePath("calls.jsonl"));
        if (!config.contains("scratchDir")) config.insert("scratchDir", scratch());
        QFile f(dir_.filePath("agent.json"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(config).toJson());
        f.close();
        args << "--config" << f.fileName();
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(qEnvironmentVariable("KX_STANDIN_AGENT"), args);
        EXPECT_TRUE(proc_.waitForStarted(5000)) << qPrintable(qEnvironmentVariable("KX_STANDIN_AGENT"));
        while (!proc_.canReadLine() && proc_.waitForReadyRead(5000)) {
        }
        port_ = proc_.readLine().trimmed().toInt();
        EXPECT_GT(port_, 0);
    }
    ~Agent() { stop(); }
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    int port() const { return port_; }
    qint64 pid() const { return pid_ ? pid_ : proc_.processId(); }
    QString scratch() const { return dir_.filePath("scratch"); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Ends the agent with SIGTERM (or SIGKILL) and waits for it.
    void stop(bool hard = false)
    {
        if (proc_.state() == QProcess::NotRunning) return;
        pid_ = proc_.processId();
        if (hard)
            proc_.kill();
        else
            proc_.terminate();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }

    // The recorded calls of one method, oldest first.
    QList<QJsonObject> calls(const QString& method) const
    {
        QList<QJsonObject> out;
        QFile f(dir_.filePath("calls.jsonl"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (o.value("method").toString() == method) out.append(o);
            }
        return out;
    }

private:
    QTemporaryDir dir_;
    QProcess proc_;
    int port_ = 0;
    qint64 pid_ = 0;
};

// A client of the stand-in agent, connected (Linux64 platform).
inline std::unique_ptr<TRAClient> Connected(const Agent& agent, const QString& name = QStringLiteral("mac1"))
{
    auto c = std::make_unique<TRAClient>(name);
    c->SetHostName(QStringLiteral("127.0.0.1"));
    c->SetPort(agent.port());
    c->SetPlatform(QStringLiteral("Linux64"));
    EXPECT_TRUE(c->Connect()) << qPrintable(c->GetLastError());
    return c;
}

// ---- processes --------------------------------------------------------------------------

struct ProcInfo {
    int pid = 0;
    int ppid = 0;
    char state = '?';
    QString exe;
    QByteArray cmdline;
};

inline QList<ProcInfo> Processes()
{
    QList<ProcInfo> out;
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = e.toInt(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> f = s.mid(close + 2).split(' ');
        if (f.size() < 2) continue;
        ProcInfo p;
        p.pid = pid;
        p.state = f[0].isEmpty() ? '?' : f[0].at(0);
        p.ppid = f[1].toInt();
        p.exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmd.open(QIODevice::ReadOnly)) p.cmdline = cmd.readAll();
        out.append(p);
    }
    return out;
}

// Live (not zombie) processes that match.
inline QList<int> LiveProcesses(const std::function<bool(const ProcInfo&)>& match)
{
    QList<int> out;
    for (const ProcInfo& p : Processes())
        if (p.state != 'Z' && p.state != 'X' && match(p)) out.append(p.pid);
    return out;
}

// Waits (up to ms) until no live process matches; the ones left.
inline QList<int> WaitNoneLeft(const std::function<bool(const ProcInfo&)>& match, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    QList<int> left = LiveProcesses(match);
    while (!left.isEmpty() && t.elapsed() < ms) {
        QThread::msleep(20);
        left = LiveProcesses(match);
    }
    return left;
}

// Polls until done() or ms have passed.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace runtest
