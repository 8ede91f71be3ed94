// Real PE images for tests of the image test: a 32-bit or 64-bit library
// assembled and linked with the mingw-w64 binutils (Debian's
// binutils-mingw-w64-i686 and binutils-mingw-w64-x86-64).
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kxtest {

// The tool of the target ("i686-w64-mingw32-as"); empty when not installed.
inline QString mingwTool(bool bits64, const QString& tool)
{
    const QString prefix = bits64 ? QStringLiteral("x86_64-w64-mingw32-") : QStringLiteral("i686-w64-mingw32-");
    return QStandardPaths::findExecutable(prefix + tool);
}

inline bool runTool(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// Writes a library of that bitness to `dllPath` (its folder is made);
// false with the cause when the tools are missing or fail.
inline bool makePEImage(bool bits64, const QString& dllPath, QString* error = nullptr)
{
    const QString as = mingwTool(bits64, QStringLiteral("as")), ld = mingwTool(bits64, QStringLiteral("ld"));
    if (as.isEmpty() || ld.isEmpty()) {
        if (error) *error = QStringLiteral("the mingw-w64 binutils are not installed");
        return false;
    }
    QDir().mkpath(QFileInfo(dllPath).absolutePath());
    const QString entry = bits64 ? QStringLiteral("DllMain") : QStringLiteral("_DllMain@12");
    const QString source = dllPath + QStringLiteral(".s"), object = dllPath + QStringLiteral(".o");
    QFile s(source);
    if (!s.open(QIODevice::WriteOnly)) return false;
    s.write(QStringLiteral(".text\n.globl %1\n%1:\n ret%2\n")
                .arg(entry, bits64 ? QString() : QStringLiteral(" $12"))
                .toUtf8());
    s.close();
    const bool ok =
        runTool(as, {source, QStringLiteral("-o"), object}, error)
        && runTool(ld, {QStringLiteral("--dll"), QStringLiteral("-e"), entry, object, QStringLiteral("-o"), dllPath},
                   error);
    QFile::remove(source);
    QFile::remove(object);
    return ok;
}

} // namespace kxtest
