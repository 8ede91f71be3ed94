// The host's process runner: starts a program with an argument vector
// (never through a shell, never by changing the host's working folder),
// waits for it within a time-out and hands back whether it started, its
// exit code and its standard output and error as one text.
//
// Environment changes apply to the child only; the host's own environment
// is never touched, so a run can hand a secret to the child (in a variable
// the child is told the name of) without putting it on a command line.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kx {

struct ProcessRun {
    QString program;
    QStringList arguments;
    // The child's working folder; empty: the host's.
    QString workingDirectory;
    // Set in the child's environment (added or replaced).
    QList<QPair<QString, QString>> setEnvironment;
    // Removed from the child's environment.
    QStringList unsetEnvironment;
    // The child is killed when it has not ended by then.
    int timeoutSeconds = 120;
    // Output beyond this many bytes is read and dropped.
    qint64 outputLimit = 4 * 1024 * 1024;
};

struct ProcessOutcome {
    bool started = false;
    bool timedOut = false;  // killed at the time-out
    bool truncated = false; // output beyond the limit was dropped
    // The exit code; -1 when the child did not exit on its own.
    int exitCode = -1;
    // Standard output and error merged, decoded from the locale's encoding.
    QString output;
    // Why the program could not be started; empty when it started.
    QString errorText;
};

// The host's quoting of a file name shown in a command line: in double
// quotes when it holds a blank or a tab, else as it is.
HOSTCORE_EXPORT QString QuoteFileName(const QString& FileName);

// Standard input is the null device.  Blocks the calling thread.
HOSTCORE_EXPORT ProcessOutcome ExecWaitToString(const ProcessRun& run);

// Starts the program and returns at once, the child running on its own
// (an interactive tool the user works in).  The same argument vector,
// working folder and environment rules; standard input, output and error
// are the null device; the time-out and output limit do not apply.  The
// outcome tells whether it started (exitCode stays -1), with the child's
// process id in `pid` when asked.
HOSTCORE_EXPORT ProcessOutcome StartDetached(const ProcessRun& run, qint64* pid = nullptr);

} // namespace kx
