// The host's process runner against small shell programs: arguments arrive
// as given, environment changes reach only the child, time-out and output
// limit hold, a missing program is reported.
#include "hostcore/ProcessRunner.h"

#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The word after the script becomes $0, so the caller's arguments start at $1 and a "for a" loop
// sees them all. Without the extra "sh" the first argument would vanish into $0.
kx::ProcessRun Shell(const QString& script, const QStringList& args = {})
{
    kx::ProcessRun run;
    run.program = QStringLiteral("/bin/sh");
    run.arguments = QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args;
    return run;
}

} // namespace

TEST(ProcessRunner, ArgumentsArriveUnsplitAndUnexpanded)
{
    const QStringList args = {QStringLiteral("a b"), QStringLiteral("\"q\""), QStringLiteral("$HOME"),
                              QStringLiteral("ä;|*")};
    // A "for" without a word list walks the positional parameters. The brackets make a split
    // visible: "a b" cut at the blank would print as two lines, [a] and [b].
    const kx::ProcessOutcome r =
        kx::ExecWaitToString(Shell(QStringLiteral("for a; do printf '[%s]\\n' \"$a\"; done"), args));
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, QStringLiteral("[a b]\n[\"q\"]\n[$HOME]\n[ä;|*]\n"));
}

TEST(ProcessRunner, EnvironmentChangesReachOnlyTheChild)
{
    // The parent holds a value first, so that the child's "unset" can only come from the removal.
    qputenv("KX_RUNNER_GONE", "parent");
    // "${NAME-unset}" prints its fallback for an unset variable but not for an empty one, so
    // blanking the variable would fail here. The exit code 3 shows that a nonzero result is passed
    // on.
    kx::ProcessRun run = Shell(QStringLiteral("printf '%s|%s' \"$KX_RUNNER_SET\" \"${KX_RUNNER_GONE-unset}\"; exit 3"));
    run.setEnvironment = {{QStringLiteral("KX_RUNNER_SET"), QStringLiteral("x y$\"")}};
    run.unsetEnvironment = {QStringLiteral("KX_RUNNER_GONE")};
    const kx::ProcessOutcome r = kx::ExecWaitToString(run);
    EXPECT_EQ(r.output, QStringLiteral("x y$\"|unset"));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(qEnvironmentVariableIsSet("KX_RUNNER_SET"));
    EXPECT_EQ(qgetenv("KX_RUNNER_GONE"), QByteArray("parent"));
    // The environment belongs to the whole test process, so the variable is taken out again for
    // the cases that follow.
    qunsetenv("KX_RUNNER_GONE");
}

TEST(ProcessRunner, TheChildRunsInItsWorkingFolderAndTheHostStaysInItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    kx::ProcessRun run = Shell(QStringLiteral("pwd -P"));
    run.workingDirectory = dir.path();
    const kx::ProcessOutcome r = kx::ExecWaitToString(run);
    // "pwd -P" prints the path with symbolic links resolved, so it is compared with the canonical
    // path; a temporary folder may lie behind a link.
    EXPECT_EQ(r.output.trimmed(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(ProcessRunner, ErrorOutputIsMergedAndInputIsEmpty)
{
    // "cat" copies standard input until its end. With empty input it returns at once and adds
    // nothing, while an input left open would keep "end" from being printed.
    const kx::ProcessOutcome r = kx::ExecWaitToString(Shell(QStringLiteral("echo out; echo err >&2; cat; echo end")));
    EXPECT_EQ(r.output, QStringLiteral("out\nerr\nend\n"));
}

TEST(ProcessRunner, AHangingChildIsKilledAtTheTimeOut)
{
    // "exec" replaces the shell with sleep, so the process to be killed is the started one itself
    // and no grandchild is left holding the output pipe.
    kx::ProcessRun run = Shell(QStringLiteral("echo begun; exec sleep 60"));
    run.timeoutSeconds = 1;
    const kx::ProcessOutcome r = kx::ExecWaitToString(run);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    // A killed child has no exit code of its own and yields -1, although it did start; what it
    // printed before the kill is kept.
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.output, QStringLiteral("begun\n"));
}

TEST(ProcessRunner, OutputBeyondTheLimitIsDropped)
{
    // The child writes 3000000 characters and a newline against a limit of 1000. The rest must
    // still be read from the pipe: a reader that just stopped would leave the child blocked on a
    // full pipe.
    kx::ProcessRun run = Shell(QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x; echo; exit 0"));
    run.outputLimit = 1000;
    const kx::ProcessOutcome r = kx::ExecWaitToString(run);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.truncated);
    // The closing newline is absent, so it is the beginning of the output that is kept and not its
    // tail.
    EXPECT_EQ(r.output, QString(1000, QLatin1Char('x')));
}

TEST(ProcessRunner, AMissingProgramIsNotStarted)
{
    QTemporaryDir dir;
    kx::ProcessRun run;
    run.program = dir.filePath(QStringLiteral("no such tool"));
    const kx::ProcessOutcome r = kx::ExecWaitToString(run);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(ProcessRunner, NamesWithBlanksAreQuoted)
{
    EXPECT_EQ(kx::QuoteFileName(QStringLiteral("/a/b.rc")), QStringLiteral("/a/b.rc"));
    EXPECT_EQ(kx::QuoteFileName(QStringLiteral("/a b/c.rc")), QStringLiteral("\"/a b/c.rc\""));
}

namespace {

// Waits (for at most a minute) until the file exists.
bool appears(const QString& file)
{
    // 1200 rounds of 50 ms make 60 seconds. The check after the loop also catches a file that
    // arrives during the last sleep.
    for (int i = 0; i < 1200 && !QFileInfo::exists(file); ++i) QThread::msleep(50);
    return QFileInfo::exists(file);
}

} // namespace

TEST(ProcessRunner, ADetachedStartReturnsWhileTheChildRunsOnInItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The child waits for a gate the test opens only after the start has
    // returned, then records what it was given and renames its record into place.
    kx::ProcessRun run =
        Shell(QStringLiteral("while [ ! -e gate ]; do sleep 0.05; done;"
                             " { pwd -P; for a; do printf '[%s]\\n' \"$a\"; done;"
                             " printf '%s\\n' \"$KX_DETACHED\"; cat; } > record.tmp; mv record.tmp record"),
              {QStringLiteral("a b"), QStringLiteral("$HOME")});
    // The script's relative names (gate, record.tmp, record) resolve in this folder, so the test
    // finds them there.
    run.workingDirectory = dir.path();
    run.setEnvironment = {{QStringLiteral("KX_DETACHED"), QStringLiteral("yes")}};
    qint64 pid = 0;
    const kx::ProcessOutcome r = kx::StartDetached(run, &pid);
    ASSERT_TRUE(r.started) << r.errorText.toStdString();
    EXPECT_GT(pid, 0);
    // The child is still running when the call returns, so there is no exit code to report and the
    // field stays at -1.
    EXPECT_EQ(r.exitCode, -1);
    // The gate is still closed, so the child cannot have got as far as its record; a start that
    // waited for the child would never return.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("record"))));
    // Opening for writing creates the empty file, and its existence alone ends the child's loop.
    QFile gate(dir.filePath(QStringLiteral("gate")));
    ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
    gate.close();
    // The record appears by a rename, so once it exists it is complete and can be read without a
    // further wait.
    ASSERT_TRUE(appears(dir.filePath(QStringLiteral("record"))));
    QFile record(dir.filePath(QStringLiteral("record")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // Nothing follows "yes", so the script's final "cat" found an empty standard input.
    EXPECT_EQ(QString::fromUtf8(record.readAll()),
              QDir(dir.path()).canonicalPath() + QStringLiteral("\n[a b]\n[$HOME]\nyes\n"));
}

TEST(ProcessRunner, ADetachedStartOfAMissingOrUnrunnableProgramSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file exists but is created without execute permission, which makes it a different
    // failure from the missing one.
    QFile plain(dir.filePath(QStringLiteral("plain.exe")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a program\n");
    plain.close();
    for (const QString& program : {dir.filePath(QStringLiteral("missing")), plain.fileName()}) {
        kx::ProcessRun run;
        run.program = program;
        // Starting from 7 shows that a failed start sets the pid to 0 itself and does not just
        // leave it untouched.
        qint64 pid = 7;
        const kx::ProcessOutcome r = kx::StartDetached(run, &pid);
        EXPECT_FALSE(r.started) << program.toStdString();
        EXPECT_FALSE(r.errorText.isEmpty());
        EXPECT_EQ(pid, 0);
    }
}
