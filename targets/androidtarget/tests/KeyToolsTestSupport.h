// Test helpers of the key tool wrapper: a scripted key tool that records
// its arguments and password variables (for the rules no real tool can be
// made to break), and the real JDK tools.
#pragma once

#include "KeyToolsWrapper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace keytooltest {

// A key tool written as a small shell program in a private folder.  Each
// run appends its number, arguments and the variables it was given to
// "run<n>.txt"; what it prints and how it ends comes from the behaviour
// text the test sets (shell commands that may look at $n, the run number).
class ScriptedKeyTool {
public:
    ScriptedKeyTool()
    {
        const QString script =
            QStringLiteral("#!/bin/sh\n"
                           "d=$(dirname \"$0\")\n"
                           "n=$(cat \"$d/count\" 2>/dev/null || echo 0); n=$((n+1)); echo $n > \"$d/count\"\n"
                           "{ for a; do printf 'ARG %s\\n' \"$a\"; done\n"
                           "  printf 'ENV STORE=%s\\n' \"${KX_KEYTOOL_STOREPASS-<unset>}\"\n"
                           "  printf 'ENV KEY=%s\\n' \"${KX_KEYTOOL_KEYPASS-<unset>}\"\n"
                           "  printf 'ENV NEW=%s\\n' \"${KX_KEYTOOL_NEWPASS-<unset>}\"\n"
                           "  printf 'ENV JTO=%s\\n' \"${JAVA_TOOL_OPTIONS-<unset>}\"\n"
                           "} > \"$d/run$n.txt\"\n"
                           ". \"$d/behaviour.sh\"\n");
        write(QStringLiteral("keytool"), script.toUtf8());
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        behave(QStringLiteral("exit 0"));
    }
    QString path() const { return dir_.filePath(QStringLiteral("keytool")); }
    QString folder() const { return dir_.path(); }
    void behave(const QString& shell) { write(QStringLiteral("behaviour.sh"), shell.toUtf8() + '\n'); }
    int runs() const
    {
        QFile f(dir_.filePath(QStringLiteral("count")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }
    // The lines "ARG ..." and "ENV ..." of run n.
    QStringList run(int n) const
    {
        QFile f(dir_.filePath(QStringLiteral("run%1.txt").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    QStringList args(int n) const
    {
        QStringList r;
        for (const QString& l : run(n))
            if (l.startsWith(QLatin1String("ARG "))) r.append(l.mid(4));
        return r;
    }
    QString env(int n, const QString& name) const
    {
        for (const QString& l : run(n))
            if (l.startsWith(QStringLiteral("ENV ") + name + QLatin1Char('='))) return l.mid(5 + name.size());
        return {};
    }
    void reset() { QFile::remove(dir_.filePath(QStringLiteral("count"))); }

private:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir dir_;
};

// The JDK of this machine as the wrapper finds it; empty when there is none.
inline QString RealKeyTool()
{
    const QString tool = KeyToolsWrapper::KeyToolInJDK(KeyToolsWrapper::JDKHomeFolder());
    return QFileInfo(tool).isFile() ? tool : QString();
}

inline QString JdkTool(const QString& name)
{
    const QString home = KeyToolsWrapper::JDKHomeFolder();
    const QString tool = home + QStringLiteral("bin/") + name;
    return QFileInfo(tool).isFile() ? tool : QString();
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace keytooltest
