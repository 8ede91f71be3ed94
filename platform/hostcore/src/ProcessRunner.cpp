// The host's process runner (hostcore/ProcessRunner.h) over QProcess.
#include "hostcore/ProcessRunner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace kx {

// A name with no space or tab comes back unchanged, and an empty one stays empty; otherwise it is
// wrapped, so a b becomes "a b".
QString QuoteFileName(const QString& FileName)
{
    if (!FileName.contains(QLatin1Char(' ')) && !FileName.contains(QLatin1Char('\t'))) return FileName;
    return QLatin1Char('"') + FileName + QLatin1Char('"');
}

namespace {

// The program, its arguments, working folder and environment of a run.
void prepare(QProcess& p, const ProcessRun& run)
{
    p.setProgram(run.program);
    p.setArguments(run.arguments);
    if (!run.workingDirectory.isEmpty()) p.setWorkingDirectory(run.workingDirectory);
    // The child gets a copy of the host's environment with changes. Removals run before
    // insertions, so a name found in both lists ends up set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : run.unsetEnvironment) env.remove(name);
    for (const auto& [name, value] : run.setEnvironment) env.insert(name, value);
    p.setProcessEnvironment(env);
}

} // namespace

ProcessOutcome StartDetached(const ProcessRun& run, qint64* pid)
{
    ProcessOutcome r;
    QProcess p;
    prepare(p, run);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 started = 0;
    r.started = p.startDetached(&started);
    if (!r.started) r.errorText = p.errorString();
    // The caller's pid is written on failure too, as 0, so it never keeps an earlier value.
    if (pid) *pid = r.started ? started : 0;
    return r;
}

ProcessOutcome ExecWaitToString(const ProcessRun& run)
{
    ProcessOutcome r;
    QProcess p;
    prepare(p, run);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A child that reads its input meets end of file instead of waiting for somebody to type.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) {
        r.errorText = p.errorString();
        // A failed wait can also mean that the start is still under way; that process is killed
        // here, so that p is not destroyed while it runs.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
        return r;
    }
    r.started = true;

    QByteArray out;
    auto take = [&] {
        const QByteArray chunk = p.readAll();
        // With a limit of 100, 90 bytes kept and a chunk of 25, room is 10: ten bytes are appended
        // and truncated is set. Later chunks are still read, then dropped, so they do not pile up
        // in the process buffer.
        const qint64 room = std::max<qint64>(0, run.outputLimit - out.size());
        if (chunk.size() > room) r.truncated = true;
        out.append(chunk.left(room));
    };
    // A timeout of zero or less counts as one second.
    const qint64 limitMs = qint64(std::max(1, run.timeoutSeconds)) * 1000;
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning) {
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            r.timedOut = true;
            p.kill();
            p.waitForFinished(5000);
            break;
        }
        // A child that closed its output but runs on is waited for, not
        // polled.
        const int slice = int(std::min<qint64>(left, 1000));
        if (!p.waitForReadyRead(slice) && p.state() != QProcess::NotRunning) p.waitForFinished(slice);
        take();
    }
    // Picks up what arrived between the last read and the end of the process, also after a kill.
    take();
    // After a timeout or a crash the exit code keeps the initial value it has in ProcessOutcome.
    if (!r.timedOut && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
    // Decoded once at the end, because a multi-byte character may be split between two chunks.
    r.output = QString::fromLocal8Bit(out);
    return r;
}

} // namespace kx
