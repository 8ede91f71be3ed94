// Helpers of the local agent's tests: stand-in tools with their rules and
// call records, a recording progress callback, process checks.
#pragma once

#include <QBuffer>
#include <memory>

#include "RALocalProxy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <csignal>
#include <sys/types.h>

namespace localagenttest {

// A stream over Data for a call that takes it over.
inline std::unique_ptr<QBuffer> Readable(const QByteArray& Data = {})
{
    auto b = std::make_unique<QBuffer>();
    b->setData(Data);
    b->open(QIODevice::ReadOnly);
    return b;
}

inline QString EnvPath(const char* name) { return QFile::decodeName(qgetenv(name)); }

// One local agent in a private folder, with the unit's sections run around
// each test as the package runs them.
class LocalAgentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        RALocalProxy::initialization();
    }
    void TearDown() override { RALocalProxy::finalization(); }
    QString Dir(const QString& sub = QString()) const { return sub.isEmpty() ? tmp.path() : tmp.filePath(sub); }

    QTemporaryDir tmp;
    RALocalProxy::TLocalMethodsClient agent;
};

// A stand-in tool under a name of its own in a folder: rules in, calls out.
class FakeTool {
public:
    // A link to the stand-in, or with Copy a copy of it (so that the
    // process table shows the tool's own name).
    FakeTool(const QString& dir, const QString& name, bool Copy = false) : path_(QDir(dir).filePath(name))
    {
        QDir().mkpath(dir);
        if (Copy) QFile::copy(EnvPath("KX_FAKESDKTOOL"), path_);
        else QFile::link(EnvPath("KX_FAKESDKTOOL"), path_);
        Save();
    }
    const QString& Path() const { return path_; }

    // Answers calls whose arguments are exactly Args.
    FakeTool& On(const QStringList& Args, const QString& Out, int Exit = 0, const QString& Err = QString(),
                 int Times = -1)
    {
        QJsonObject r{{"args", QJsonArray::fromStringList(Args)}, {"stdout", Out}, {"stderr", Err}, {"exit", Exit}};
        if (Times >= 0) r.insert("times", Times);
        return Rule(r);
    }
    // Answers calls whose joined arguments hold Text.
    FakeTool& OnContains(const QString& Text, const QString& Out, int Exit = 0, const QString& Err = QString(),
                         int Times = -1)
    {
        QJsonObject r{{"contains", Text}, {"stdout", Out}, {"stderr", Err}, {"exit", Exit}};
        if (Times >= 0) r.insert("times", Times);
        return Rule(r);
    }
    FakeTool& Rule(const QJsonObject& R)
    {
        rules_.append(R);
        Save();
        return *this;
    }

    // Arguments of every call so far.
    QList<QStringList> Calls() const
    {
        QList<QStringList> calls;
        for (const QJsonObject& c : Records()) {
            QStringList args;
            for (const QJsonValue& v : c.value("args").toArray()) args << v.toString();
            calls << args;
        }
        return calls;
    }
    QList<QJsonObject> Records() const
    {
        QList<QJsonObject> r;
        QFile f(path_ + ".log");
        if (!f.open(QIODevice::ReadOnly)) return r;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) r << QJsonDocument::fromJson(line).object();
        return r;
    }
    // Waits up to Ms for a call with these arguments (calls of detached
    // starts arrive late).
    bool WaitForCall(const QStringList& Args, int Ms = 30000) const
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (Calls().contains(Args)) return true;
            if (t.elapsed() > Ms) return false;
            QThread::msleep(10);
        }
    }

private:
    void Save()
    {
        QFile f(path_ + ".json");
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(QJsonObject{{"rules", rules_}}).toJson());
    }

    QString path_;
    QJsonArray rules_;
};

// A progress or file callback that records every message and answers from
// a function (default: "1").
class RecordingCallback : public TVEVizerivCallback {
public:
    using Answer = std::function<QJsonValue(const QJsonValue&)>;
    explicit RecordingCallback(Answer answer = {}) : answer_(std::move(answer)) {}
    ~RecordingCallback() override
    {
        if (destroyed_) *destroyed_ = true;
    }
    QJsonValue Execute(const QJsonValue& Arg) override
    {
        messages.append(Arg);
        return answer_ ? answer_(Arg) : QJsonValue(QStringLiteral("1"));
    }
    // Messages of one kind (the number at index 0 of an array).
    int Count(int code) const
    {
        int n = 0;
        for (const QJsonValue& m : messages)
            if (m.isArray() && m.toArray().at(0).toInt(-1) == code) ++n;
        return n;
    }
    QList<QJsonValue> messages;
    bool* destroyed_ = nullptr;

private:
    Answer answer_;
};

// Whether a process is alive (a zombie counts as ended).
inline bool ProcessAlive(pid_t pid)
{
    if (pid <= 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    if (close < 0 || close + 2 >= s.size()) return false;
    const char state = s.at(close + 2);
    return state != 'Z' && state != 'X';
}

// Waits up to Ms for a process to end.
inline bool WaitGone(pid_t pid, int Ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (ProcessAlive(pid)) {
        if (t.elapsed() > Ms) return false;
        QThread::msleep(10);
    }
    return true;
}

// Pids written by a stand-in's "pidFile": the tool and its helper.
inline QList<pid_t> ReadPids(const QString& file)
{
    QList<pid_t> pids;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return pids;
    for (const QByteArray& w : f.readAll().simplified().split(' '))
        if (!w.isEmpty()) pids << pid_t(w.toLongLong());
    return pids;
}

// The pids of a stand-in's "pidFile" once both are written (up to Ms).
inline QList<pid_t> WaitPids(const QString& file, int Ms = 30000)
{
    QElapsedTimer t;
    t.start();
    QList<pid_t> pids = ReadPids(file);
    while (pids.size() < 2 && t.elapsed() < Ms) {
        QThread::msleep(10);
        pids = ReadPids(file);
    }
    return pids;
}

inline void WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList Strings(const QJsonValue& list)
{
    QStringList r;
    for (const QJsonValue& v : list.toArray()) r << v.toString();
    return r;
}

} // namespace localagenttest
