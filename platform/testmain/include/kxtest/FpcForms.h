// Test helper: fpc's form conversions (the fpcforms peer, KX_FPCFORMS) run
// on a temporary file.  Empty when the peer is not built.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kxtest {

inline QString fpcFormsPeer()
{
    const QString peer = qEnvironmentVariable("KX_FPCFORMS");
    return !peer.isEmpty() && QFile::exists(peer) ? peer : QString();
}

// The peer's conversion of the input ("t2b", "b2t", "t2r", "r2t"); empty,
// with the peer's message in *error, when it fails.
inline QByteArray fpcFormsConvert(const QString& mode, const QByteArray& input, QString* error)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in")), out = dir.filePath(QStringLiteral("out"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(input) != input.size()) return {};
    f.close();
    QProcess p;
    p.start(fpcFormsPeer(), {mode, in, out});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QFile r(out);
    return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray();
}

} // namespace kxtest
