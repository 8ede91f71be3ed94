// What the resource-script tests share: the package's start-up, files in a
// private folder, and programs found on PATH.
#pragma once

#include "kxtest/PackageUnits.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace rctest {

inline void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "cannot write " << name.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString program(const char* name, const QStringList& paths = {})
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name), paths);
}

// Runs a program with an argument vector; true when it exits with 0.
inline bool run(const QString& prog, const QStringList& args, QByteArray* out = nullptr, QString* err = nullptr)
{
    QProcess p;
    p.start(prog, args);
    if (!p.waitForFinished(120000)) return false;
    const QByteArray o = p.readAllStandardOutput();
    if (out) *out = o;
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError() + o);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace rctest
