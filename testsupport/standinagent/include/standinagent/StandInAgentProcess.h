// The stand-in agent (testsupport/standinagent) as a child process of a
// test, with a settings file and records of its own in a private folder.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <sys/prctl.h>

class StandInAgentProcess {
public:
    // `config` is the agent's JSON settings; "record" and "sessionRecord"
    // are set here, "scratchDir" defaults to a private folder.
    explicit StandInAgentProcess(QJsonObject config = {}, QStringList args = {})
    {
        QDir().mkpath(scratch());
        config.insert(QStringLiteral("record"), recordPath());
        config.insert(QStringLiteral("sessionRecord"), dir_.filePath(QStringLiteral("sessions.jsonl")));
        if (!config.contains(QStringLiteral("scratchDir"))) config.insert(QStringLiteral("scratchDir"), scratch());
        QFile f(dir_.filePath(QStringLiteral("agent.json")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(config).toJson());
        f.close();
        args << QStringLiteral("--config") << f.fileName();
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test process that dies (a sanitizer abort) takes its agent with
        // it, so no orphan keeps the test runner's output pipe open.
        proc_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        proc_.start(qEnvironmentVariable("KX_STANDIN_AGENT"), args);
        // Generous waits: a loaded machine or a sanitizer build starts slowly;
        // an agent that fails ends the wait at once.
        EXPECT_TRUE(proc_.waitForStarted(30000)) << qPrintable(qEnvironmentVariable("KX_STANDIN_AGENT"));
        while (!proc_.canReadLine() && proc_.waitForReadyRead(30000)) {
        }
        port_ = proc_.readLine().trimmed().toInt();
        EXPECT_GT(port_, 0);
    }
    ~StandInAgentProcess() { stop(); }
    StandInAgentProcess(const StandInAgentProcess&) = delete;
    StandInAgentProcess& operator=(const StandInAgentProcess&) = delete;

    static QJsonObject withValue(QJsonObject config, const QString& key, const QJsonValue& value)
    {
        config.insert(key, value);
        return config;
    }

    int port() const { return port_; }
    qint64 pid() const { return pid_ ? pid_ : proc_.processId(); }
    QString scratch() const { return dir_.filePath(QStringLiteral("scratch")); }
    // A file of the test's private folder (beside, not below, the scratch folder).
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString recordPath() const { return dir_.filePath(QStringLiteral("record.jsonl")); }

    // Ends the agent with SIGTERM (or SIGKILL) and waits for it.
    void stop(bool hard = false)
    {
        if (proc_.state() == QProcess::NotRunning) return;
        pid_ = proc_.processId();
        if (hard) proc_.kill();
        else proc_.terminate();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }

    // The calls the agent recorded, oldest first.
    QList<QJsonObject> recorded() const { return readLines(recordPath(), {}, {}); }
    // The recorded calls of one method.
    QList<QJsonObject> calls(const QString& method) const
    {
        return readLines(recordPath(), QStringLiteral("method"), method);
    }
    // Recorded session events of one kind ("connect", "SetName", "SetAddress").
    QList<QJsonObject> events(const QString& kind) const
    {
        return readLines(dir_.filePath(QStringLiteral("sessions.jsonl")), QStringLiteral("event"), kind);
    }

private:
    static QList<QJsonObject> readLines(const QString& file, const QString& key, const QString& value)
    {
        QList<QJsonObject> out;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (line.isEmpty()) continue;
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (key.isEmpty() || o.value(key).toString() == value) out.append(o);
            }
        return out;
    }

    QTemporaryDir dir_;
    QProcess proc_;
    int port_ = 0;
    qint64 pid_ = 0;
};
