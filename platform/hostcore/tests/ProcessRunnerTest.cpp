// The host's process runner against small shell programs: arguments arrive
// as given, environment changes reach only the child, time-out and output
// limit hold, a missing program is reported.
#include "hostcore/ProcessRunner.h"

#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    const QStringList args = {QStringLiteral("a b"), QStringLiteral("\"q\""), QStringLiteral("$HOME"), QStringLiteral("ä;|*")};
    const kx::ProcessOutcome r = kx::ExecWaitToString(Shell(QStringLiteral("for a; do printf '[%s]\\n' \"$a\"; done"), args));
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, QStringLiteral("[a b]\n[\"q\"]\n[$HOME]\n[ä;|*]\n"));
}

TEST(ProcessRunner, EnvironmentChangesReachOnlyTheChild)
{
    qputenv("KX_RUNNER_GONE", "parent");
    kx::ProcessRun run = Shell(QStringLiteral("printf '%s|%s' \"$KX_RUNNER_SET\" \"${KX_RUNNER_GONE-unset}\"; exit 3"));
    run.setEnvironment = {{QStringLiteral("KX_RUNNER_SET"), QStringLiteral("x y$\"")}};
    run.unsetEnvironment = {QStringLiteral("KX_RUNNER_GONE")};
    const kx::ProcessOutcome r = kx::ExecWaitToString(run);
    EXPECT_EQ(r.output, QStringLiteral("x y$\"|unset"));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(qEnvironmentVariableIsSet("KX_RUNNER_SET"));
    EXPECT_EQ(qgetenv("KX_RUNNER_GONE"), QByteArray("parent"));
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
    EXPECT_EQ(r.output.trimmed(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(ProcessRunner, ErrorOutputIsMergedAndInputIsEmpty)
{
    const kx::ProcessOutcome r = kx::ExecWaitToString(Shell(QStringLiteral("echo out; echo err >&2; cat; echo end")));
    EXPECT_EQ(r.output, QStringLiteral("out\nerr\nend\n"));
}

TEST(ProcessRunner, AHangingChildIsKilledAtTheTimeOut)
{
    kx::ProcessRun run = Shell(QStringLiteral("echo begun; exec sleep 60"));
    run.timeoutSeconds = 1;
    const kx::ProcessOutcome r = kx::ExecWaitToString(run);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.output, QStringLiteral("begun\n"));
}

TEST(ProcessRunner, OutputBeyondTheLimitIsDropped)
{
    kx::ProcessRun run = Shell(QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x; echo; exit 0"));
    run.outputLimit = 1000;
    const kx::ProcessOutcome r = kx::ExecWaitToString(run);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.truncated);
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
