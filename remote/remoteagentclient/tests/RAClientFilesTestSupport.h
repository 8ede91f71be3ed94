// Shared pieces of the file-transfer tests: the stand-in agent as a child
// process serving a real scratch tree, a connected client with its own
// local mirror, recording listeners and filters, and tree helpers
// (building trees, setting times, comparing with diff -r).
#pragma once

#include "RAUtils.h"
#include "remoteagentclient/RAClientBase.h"
#include "standinagent/StandInAgentProcess.h"

#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace filetest {

using namespace RAClientBase;

// A folder of the test: the agent's scratch tree, the local tree, the mirror.
struct Dirs {
    QTemporaryDir base;
    QString path(const QString& rel) const { return base.filePath(rel); }
};

// The agent serving the given scratch folder.
struct Agent : StandInAgentProcess {
    explicit Agent(const QString& scratch, QJsonObject config = {})
        : StandInAgentProcess(withValue(std::move(config), QStringLiteral("scratchDir"), scratch))
    {}
};

inline std::unique_ptr<TRAClient> Connected(int port, const QString& sysRoot, const QString& platform = "Linux64",
                                            const IPtr<IVirtualFile>& vfs = nullptr)
{
    auto c = std::make_unique<TRAClient>(QStringLiteral("box"), vfs);
    c->SetHostName(QStringLiteral("127.0.0.1"));
    c->SetPort(port);
    c->SetPlatform(platform);
    c->SetSysRoot(sysRoot);
    EXPECT_TRUE(c->Connect()) << qPrintable(c->GetLastError());
    return c;
}

// Writes a file (with parents).
inline void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

inline QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void SetTime(const QString& path, const QDateTime& t)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << qPrintable(path);
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

inline QDateTime Time(const QString& path) { return QFileInfo(path).lastModified(); }

// "diff -r a b": empty when the trees are equal, else what differs.
inline std::string DiffTrees(const QString& a, const QString& b)
{
    QProcess p;
    p.start(QStringLiteral("diff"), {"-r", "--no-dereference", a, b});
    if (!p.waitForStarted(10000)) return "diff did not start";
    p.waitForFinished(60000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return out.isEmpty() ? "diff failed" : out.toStdString();
    return std::string();
}

// Relative paths of every file and folder below root (folders with "/").
inline QStringList TreeListing(const QString& root)
{
    QStringList out;
    std::function<void(const QString&, const QString&)> walk = [&](const QString& dir, const QString& rel) {
        for (const QFileInfo& fi : QDir(dir).entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
            if (fi.isDir() && !fi.isSymLink()) {
                out << rel + fi.fileName() + "/";
                walk(fi.filePath(), rel + fi.fileName() + "/");
            } else {
                out << rel + fi.fileName();
            }
        }
    };
    walk(root, QString());
    return out;
}

// Names in one line, for comparisons that print readably.
inline std::string Names(const QStringList& names) { return names.join(QStringLiteral(" | ")).toStdString(); }
inline std::string Tree(const QString& root) { return Names(TreeListing(root)); }

// A small tree: subfolders, an empty file, an empty folder, a hidden file,
// a name with blanks, a file of three copy blocks.
inline void MakeTree(const QString& root)
{
    Write(root + "/a.txt", "alpha\n");
    Write(root + "/empty.txt", QByteArray());
    Write(root + "/.hidden", "h");
    Write(root + "/with blank.bin", QByteArray(100, 'b'));
    Write(root + "/sub/b.txt", "beta\n");
    Write(root + "/sub/c.dat", QByteArray(3 * 16384 + 17, 'c'));
    Write(root + "/sub/deeper/d.txt", "delta\n");
    QDir().mkpath(root + "/emptydir");
}

// Records every listener call; answers from lists (then the defaults).
class RecordingListener : public TInterfacedObject, public IFileListener {
public:
    KX_INTERFACES(IFileListener)
    QStringList log;
    bool overwrite = true;
    QList<std::uint8_t> copyAnswers; // BytesCopied answers in turn, then 1
    bool continueOnError = false;
    // Snapshot of the partial file handed to BytesCopied (first call).
    QByteArray partial;
    int withStream = 0;

    bool Overwrite(const QString& Name, TDateTime, std::int64_t OldSize, TDateTime, std::int64_t NewSize) override
    {
        log << QStringLiteral("Overwrite %1 %2->%3").arg(Name).arg(OldSize).arg(NewSize);
        return overwrite;
    }
    void PreCopy(const QString& Parent, const QString& Dir, const QString& Name, std::int64_t FileSize) override
    {
        log << QStringLiteral("PreCopy %1|%2|%3|%4").arg(Parent, Dir, Name).arg(FileSize);
    }
    std::uint8_t BytesCopied(const QString&, const QString&, const QString& Name, std::int64_t Copied,
                             std::int64_t Total, QIODevice* Stream) override
    {
        log << QStringLiteral("BytesCopied %1 %2/%3").arg(Name).arg(Copied).arg(Total);
        if (Stream) {
            if (withStream++ == 0) partial = Stream->readAll();
        }
        return copyAnswers.isEmpty() ? 1 : copyAnswers.takeFirst();
    }
    bool ContinueOnError(const QString& Name, const QString& ErrorMessage) override
    {
        log << QStringLiteral("ContinueOnError %1|%2").arg(Name, ErrorMessage);
        return continueOnError;
    }
    void Deleted(const QString& Dir, const QString& Name) override
    {
        log << QStringLiteral("Deleted %1|%2").arg(Dir, Name);
    }

    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& l : log) n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// A filter that answers per name (default 1) and records what it was asked.
class ScriptedFilter : public TInterfacedObject, public IFileIteration {
public:
    KX_INTERFACES(IFileIteration)
    QMap<QString, std::uint8_t> answers;
    std::int32_t flags = 0;
    QStringList asked;
    std::uint8_t Accept(const QString&, const QString& Name, bool IsDir, std::int32_t& Flags) override
    {
        asked << (IsDir ? Name + "/" : Name);
        Flags = flags;
        return answers.value(Name, 1);
    }
};

} // namespace filetest
