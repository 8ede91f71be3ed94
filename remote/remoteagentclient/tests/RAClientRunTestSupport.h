// Shared by the run, relay and device tests of the agent client: the
// stand-in agent as a separate process with a settings file and a record
// of the calls it got, connected clients, and a look at the processes of
// the machine (for "nothing left behind").
#pragma once

#include "remoteagentclient/RAClientBase.h"
#include "standinagent/StandInAgentProcess.h"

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

using Agent = StandInAgentProcess;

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
inline QList<int> WaitNoneLeft(const std::function<bool(const ProcInfo&)>& match, int ms = 30000)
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
inline bool WaitFor(const std::function<bool()>& done, int ms = 30000)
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
