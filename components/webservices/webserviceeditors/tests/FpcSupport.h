// Compiling generated Pascal with fpc against the runtime's stub units.
#pragma once

#include "hostcore/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace wstest {

// Compiles `unitText` as "<unitName>.pas" with fpc in its mode for this
// dialect against the stub units; an empty answer means it compiled.
// Sets *skipped when fpc or the stubs are not there.
inline QString compileUnit(const QString& unitName, const QByteArray& unitBytes, bool* skipped)
{
    const QString fpc = qEnvironmentVariable("KX_FPC");
    const QString stubs = qEnvironmentVariable("KX_SOAPSTUBS");
    *skipped = fpc.isEmpty() || stubs.isEmpty();
    if (*skipped) return {};
    QTemporaryDir dir;
    if (!dir.isValid()) return QStringLiteral("no temporary folder");
    const QString file = dir.filePath(unitName + QStringLiteral(".pas"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write ") + file;
    f.write(unitBytes);
    f.close();
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    kx::ProcessRun run;
    run.program = fpc;
    run.arguments = {QStringLiteral("-Mdelphi"), QStringLiteral("-ve"),
                     QStringLiteral("-FU") + dir.filePath(QStringLiteral("out")), QStringLiteral("-Fu") + stubs, file};
    run.timeoutSeconds = 120;
    const kx::ProcessOutcome outcome = kx::ExecWaitToString(run);
    if (!outcome.started) return QStringLiteral("fpc did not start: ") + outcome.errorText;
    if (outcome.exitCode != 0)
        return outcome.output + QStringLiteral("\n---- unit ----\n") + QString::fromUtf8(unitBytes);
    return {};
}

} // namespace wstest
