// Test helpers: the Free Pascal sources (Debian's fpc-source) as a corpus:
// KX_FPC_SOURCE when it is set, else the newest version under
// /usr/share/fpcsrc; empty when neither is there.  And a Pascal program
// compiled by fpc and run.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kxtest {

inline QString fpcSourceRoot()
{
    QString root = qEnvironmentVariable("KX_FPC_SOURCE");
    if (root.isEmpty()) {
        const QStringList versions =
            QDir(QStringLiteral("/usr/share/fpcsrc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (!versions.isEmpty()) root = QStringLiteral("/usr/share/fpcsrc/") + versions.last();
    }
    return !root.isEmpty() && QDir(root).exists() ? root : QString();
}

// Compiles Main in Dir (the compiler's compatibility mode) and runs it: its output, trimmed, or
// the compiler's messages after "fpc failed: ", or "hangs".
inline QString fpcCompileAndRun(const QString& Dir, const QString& Main)
{
    QProcess fpc;
    fpc.setWorkingDirectory(Dir);
    fpc.start(
        QStandardPaths::findExecutable(QStringLiteral("fpc")),
        {QStringLiteral("-Mdelphi"), QStringLiteral("-v0"), QStringLiteral("-FE") + Dir, QDir(Dir).filePath(Main)});
    if (!fpc.waitForFinished(120000) || fpc.exitCode() != 0)
        return QStringLiteral("fpc failed: ")
               + QString::fromUtf8(fpc.readAllStandardOutput() + fpc.readAllStandardError());
    QProcess run;
    run.start(QDir(Dir).filePath(QFileInfo(Main).completeBaseName()));
    if (!run.waitForFinished(20000)) return QStringLiteral("hangs");
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

} // namespace kxtest
