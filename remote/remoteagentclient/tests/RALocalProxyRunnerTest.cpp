// The local agent's tool runner, progress protocol, parsers, path helpers
// and file operations.
#include "LocalAgentTestSupport.h"

#include "RAUtils.h"

#include <QBuffer>
#include <QDateTime>
#include <QProcess>

#include <unistd.h>

using namespace RALocalProxy;
using namespace localagenttest;

namespace {

// Adds nothing to the fixture; it only gives these tests their own suite name. The parser test
// further down needs no agent, so it uses a plain TEST instead.
class LocalRunner : public LocalAgentTest {};

// Gives only the number of the last error and drops the text that GetLastError returns with it.
// The tests read the two apart because a run may change one and leave the other.
std::int32_t ErrNo(TLocalMethodsClient& a)
{
    std::int32_t n = 0;
    a.GetLastError(n);
    return n;
}

// ---- missing and unstartable programs -------------------------------------------------

TEST_F(LocalRunner, MissingProgramGivesNumber4AndItsPath)
{
    const QString missing = Dir("no/such/tool");
    // The program is looked up before the mode matters, so capture and plain wait must report the
    // same number and text.
    for (bool capture : {false, true}) {
        EXPECT_FALSE(agent.DoRun(missing, {Lit("x")}, QString(), true, capture, 0, nullptr));
        std::int32_t n = 0;
        EXPECT_EQ(agent.GetLastError(n), QStringLiteral("Could not find program, '%1'").arg(missing));
        EXPECT_EQ(n, 4);
    }
    // Through an operation: the same number and text.
    EXPECT_FALSE(agent.ZipAlignApplication(missing, Dir("a.apk"), Dir("out/b.apk"), 4));
    EXPECT_EQ(ErrNo(agent), 4);
    EXPECT_EQ(agent.LastErrorText(), QStringLiteral("Could not find program, '%1'").arg(missing));
}

TEST_F(LocalRunner, ProgramThatCannotStartGivesNumber7)
{
    // The file exists but has no execute permission, so it gets past the lookup that gives number
    // 4 and fails at the start itself, with the system's own error text.
    const QString plain = Dir("notexec");
    WriteFile(plain, "just text\n");
    // The flag is inverted into the wait argument: the first pass waits for the program, the
    // second starts it detached. A failed start must be reported in both.
    for (bool detached : {false, true}) {
        EXPECT_FALSE(agent.DoRun(plain, {}, QString(), !detached, false, 0, nullptr));
        EXPECT_EQ(ErrNo(agent), 7);
        EXPECT_EQ(agent.LastErrorText(), QStringLiteral("Unable to create process: Permission denied"));
    }
}

// ---- wait mode ------------------------------------------------------------------------------

TEST_F(LocalRunner, WaitModeSuccessKeepsTheLastErrorNumber)
{
    FakeTool tool(Dir("bin"), "quiet");
    agent.DoRun(Dir("missing"), {}, QString(), true, false, 0, nullptr); // number 4 now
    EXPECT_TRUE(agent.DoRun(tool.Path(), {Lit("a")}, QString(), true, false, 0, nullptr));
    // Success clears the text but not the number, so the 4 from the missing program is still
    // there. Callers must go by the return value, not by a number other than zero.
    EXPECT_EQ(ErrNo(agent), 4);
    EXPECT_TRUE(agent.LastErrorText().isEmpty());
}

TEST_F(LocalRunner, WaitModeExitCodeMessage)
{
    // The tail is what follows the first line of the message. Line ends become CR LF, a missing
    // last one is added, and a CR LF in front parts the output from the command. With no output at
    // all nothing is appended.
    struct Case {
        QString out, err, tail;
    } cases[] = {
        {"", "boom\n", "\r\nboom\r\n"},
        {"out 1\nout 2\n", "", "\r\nout 1\r\nout 2\r\n"}, // standard output when standard error is empty
        {"ignored\n", "e1\r\ne2", "\r\ne1\r\ne2\r\n"},
        {"", "", ""},
    };
    // Each case gets its own folder, bin0 to bin3, so that no tool shares its rule with another.
    int i = 0;
    for (const Case& c : cases) {
        FakeTool tool(Dir(QStringLiteral("bin%1").arg(i++)), "failing");
        tool.Rule({{"stdout", c.out}, {"stderr", c.err}, {"exit", 2}});
        const TToolArgs params{Lit("x"), Quoted(Dir("a b"))};
        EXPECT_FALSE(agent.DoRun(tool.Path(), params, QString(), true, false, 0, nullptr));
        EXPECT_EQ(ErrNo(agent), 8);
        // The program path is quoted in the message, a Lit argument appears bare and a Quoted one
        // in quotes. The number in brackets is the tool's exit code 2, while the agent's own
        // number is 8.
        EXPECT_EQ(agent.LastErrorText(),
                  QStringLiteral("Unable to execute '\"%1\" x \"%2\"' (Error 2)").arg(tool.Path(), Dir("a b"))
                      + c.tail);
    }
}

TEST_F(LocalRunner, WaitModeTimeOutStopsTheToolAndWhatItStarted)
{
    FakeTool tool(Dir("bin"), "hang");
    const QString pids = Dir("pids");
    // With a helper the tool has a child of its own, so the pid file shows whether the whole tree
    // is stopped or just the process the runner started.
    tool.Rule({{"stdout", "starting\n"}, {"sleepMs", 120000}, {"spawnHelper", true}, {"pidFile", pids}});
    QElapsedTimer t;
    t.start();
    // Ten seconds: even a machine busy with two sanitizer runs has started
    // the tool and its helper by then.
    EXPECT_FALSE(agent.DoRun(tool.Path(), {}, QString(), true, false, 10000, nullptr));
    EXPECT_LT(t.elapsed(), 100000); // well before the tool's 120 s
    EXPECT_EQ(ErrNo(agent), 8);
    EXPECT_EQ(agent.LastErrorText(), QStringLiteral("Connection device timeout"));
    const QList<pid_t> p = ReadPids(pids);
    // An assertion that ends the test, because the next lines index both entries.
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(WaitGone(p[0]));
    EXPECT_TRUE(WaitGone(p[1]));
}

// ---- capture mode ------------------------------------------------------------------------------

TEST_F(LocalRunner, CaptureModeCollectsOutputAndFailsOnExitCode)
{
    FakeTool tool(Dir("bin"), "failing");
    tool.Rule({{"stderr", "boom\n"}, {"exit", 2}});
    EXPECT_FALSE(agent.DoRun(tool.Path(), {Lit("x")}, QString(), true, true, 0, nullptr));
    EXPECT_EQ(ErrNo(agent), 8);
    // Capture mode gives the tool's raw output as the text, with its line end untouched and
    // without the "Unable to execute" line that wait mode puts in front.
    EXPECT_EQ(agent.LastErrorText(), QStringLiteral("boom\n"));

    FakeTool ok(Dir("bin2"), "talk");
    ok.Rule({{"stdout", "line 1\n"}, {"exit", 0}});
    EXPECT_TRUE(agent.DoRun(ok.Path(), {}, QString(), true, true, 0, nullptr));
    // Number 8 therefore does not mean failure in capture mode; the return value above decides
    // that.
    EXPECT_EQ(ErrNo(agent), 8); // set whenever output arrives
    EXPECT_EQ(agent.LastErrorText(), QStringLiteral("line 1\n"));
}

TEST_F(LocalRunner, CaptureWithoutWaitReturnsAtFirstOutputAndTheToolRunsOn)
{
    FakeTool tool(Dir("bin"), "server");
    const QString pids = Dir("pids");
    // The tool prints one line and then sleeps for 300 s, like a server that announces its port.
    // The runner must return on that line and not on the tool's exit.
    tool.Rule({{"stdout", "Listening on port 5039\n"}, {"sleepMs", 300000}, {"pidFile", pids}});
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(agent.DoRun(tool.Path(), {}, QString(), false, true, 0, nullptr));
    EXPECT_LT(t.elapsed(), 10000); // well before the tool's 300 s
    EXPECT_EQ(agent.LastErrorText(), QStringLiteral("Listening on port 5039\n"));
    const QList<pid_t> p = ReadPids(pids);
    // The list has two entries even though no helper was asked for; only the first, the tool's
    // own, is used here.
    ASSERT_EQ(p.size(), 2);
    // The pause leaves time for a stop that comes just after the return to show; without it the
    // next check could pass too early.
    QThread::msleep(300);
    EXPECT_TRUE(ProcessAlive(p[0]));
    // The unit's end stops what was left running.
    finalization();
    // Gone after finalization, so a tool left running by capture without wait lives no longer than
    // the unit does.
    EXPECT_TRUE(WaitGone(p[0]));
}

TEST_F(LocalRunner, CaptureTimeOutEndsAfterItsPollsWithWhatWasRead)
{
    FakeTool tool(Dir("bin"), "slow");
    const QString pids = Dir("pids");
    tool.Rule({{"stdout", "partial\n"}, {"sleepMs", 120000}, {"spawnHelper", true}, {"pidFile", pids}});
    QElapsedTimer t;
    t.start();
    // 10 s: forty polls of 250 ms, one of them cut short by the output
    // (seconds, so that even a busy machine has started the tool by then).
    EXPECT_TRUE(agent.DoRun(tool.Path(), {}, QString(), true, true, 10000, nullptr));
    const qint64 ms = t.elapsed();
    // Forty polls of 250 ms make 10000 ms. The one cut short by the output can take off up to 250
    // ms, which leaves 9750, and the bound of 9500 keeps some slack below that.
    EXPECT_GE(ms, 9500);
    EXPECT_LT(ms, 100000); // well before the tool's 120 s
    // Unlike wait mode, which fails with a time-out message, capture mode returns true here and
    // keeps what was read so far. The tool and its helper are stopped all the same.
    EXPECT_EQ(agent.LastErrorText(), QStringLiteral("partial\n"));
    const QList<pid_t> p = ReadPids(pids);
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(WaitGone(p[0]));
    EXPECT_TRUE(WaitGone(p[1]));
}

TEST_F(LocalRunner, CancelStopsTheToolInCaptureAndWaitMode)
{
    for (bool capture : {true, false}) {
        FakeTool tool(Dir(capture ? "c" : "w"), "hang");
        const QString pids = Dir(capture ? "c.pids" : "w.pids");
        // The sleep ends by itself after 20 s, so a cancel that is never noticed cannot hang the
        // test for good.
        tool.Rule({{"sleepMs", 20000}, {"spawnHelper", true}, {"pidFile", pids}});
        // Asked on and on, the user goes on until the tool and its helper
        // run (their pids are written), then cancels.
        int asked = 0;
        bool cancelled = false;
        IPtr<RecordingCallback> cb(new RecordingCallback([&](const QJsonValue&) {
            ++asked;
            // Once set, the flag stays set, so every later question gets the same answer. At least
            // two questions are needed, so that one "1" is shown to let the run go on before the
            // "2" ends it.
            cancelled = cancelled || (asked >= 2 && ReadPids(pids).size() == 2);
            return QJsonValue(cancelled ? "2" : "1");
        }));
        // The time-out does not count when a callback is given.
        EXPECT_FALSE(agent.DoRun(tool.Path(), {}, QString(), true, capture, 100, cb.get()));
        EXPECT_TRUE(cancelled);
        EXPECT_GE(asked, 2);
        // Every message that reached the callback was a cancel query, kind 2; the run itself sends
        // no other kind.
        EXPECT_EQ(cb->Count(2), asked);
        EXPECT_TRUE(agent.IsCancelled());
        EXPECT_EQ(agent.LastErrorText(), QStringLiteral("Operation canceled by user"));
        const QList<pid_t> p = ReadPids(pids);
        ASSERT_EQ(p.size(), 2);
        EXPECT_TRUE(WaitGone(p[0]));
        EXPECT_TRUE(WaitGone(p[1]));
    }
}

TEST_F(LocalRunner, AnEarlierCancelDoesNotFailALaterRun)
{
    FakeTool hang(Dir("a"), "hang");
    hang.Rule({{"sleepMs", 20000}});
    // The callback answers "2" to the very first question, so the run ends by cancel long before
    // the 20 s are over.
    IPtr<RecordingCallback> cb(new RecordingCallback([](const QJsonValue&) { return QJsonValue("2"); }));
    EXPECT_FALSE(agent.DoRun(hang.Path(), {}, QString(), true, true, 0, cb.get()));
    // The rest of the test means something only if the agent really is in the cancelled state at
    // this point.
    ASSERT_TRUE(agent.IsCancelled());

    FakeTool quick(Dir("b"), "quick");
    quick.Rule({{"stdout", "List of devices attached\n\n"}});
    // No callback is passed, so nobody can cancel this run. If the flag from the run before still
    // counted, it would fail although the tool exits normally.
    EXPECT_TRUE(agent.DoRun(quick.Path(), {Lit("devices")}, QString(), true, true, 0, nullptr));
    EXPECT_EQ(agent.LastErrorText(), QStringLiteral("List of devices attached\n\n"));
}

TEST_F(LocalRunner, MegabytesOnBothPipesNeverDeadlock)
{
    // A runner that read one pipe after the other would leave the tool
    // blocked on a full pipe: the time-outs bound the test then.
    const qint64 size = 4 * 1024 * 1024;
    FakeTool tool(Dir("bin"), "chatty");
    tool.Rule({{"stdoutBytes", size}, {"stderrBytes", size}, {"exit", 0}});
    EXPECT_TRUE(agent.DoRun(tool.Path(), {}, QString(), true, true, 30000, nullptr));
    // Capture joins both streams into one text: twice 4194304 bytes gives 8388608 characters.
    EXPECT_EQ(agent.LastErrorText().size(), 2 * size);
    // Wait mode has to drain both pipes as well, although a successful run shows none of the
    // output.
    EXPECT_TRUE(agent.DoRun(tool.Path(), {}, QString(), true, false, 30000, nullptr))
        << qPrintable(agent.LastErrorText());

    FakeTool failing(Dir("bin2"), "chatty");
    failing.Rule({{"stdoutBytes", size}, {"stderrBytes", size}, {"exit", 3}});
    EXPECT_FALSE(agent.DoRun(failing.Path(), {}, QString(), true, false, 30000, nullptr));
    EXPECT_EQ(ErrNo(agent), 8);
    EXPECT_TRUE(agent.LastErrorText().startsWith(
        QStringLiteral("Unable to execute '\"%1\" ' (Error 3)\r\n").arg(failing.Path())));
    // Only standard error goes into the message. Its 4194304 characters follow the first line,
    // whose CR LF is already counted, and the 2 is the CR LF added at the end.
    EXPECT_EQ(agent.LastErrorText().size(),
              QStringLiteral("Unable to execute '\"%1\" ' (Error 3)\r\n").arg(failing.Path()).size() + size + 2);
}

// ---- working folder, detached start, arguments ---------------------------------------------

TEST_F(LocalRunner, OnlyTheChildGetsTheWorkingFolder)
{
    FakeTool tool(Dir("bin"), "where");
    QDir().mkpath(Dir("work"));
    const QString before = QDir::currentPath();
    // An existing folder is used as given. An empty or missing one falls back to the folder of the
    // program itself, without an error.
    struct Case {
        QString workDir, expected;
    } cases[] = {
        {Dir("work"), Dir("work")},
        {QString(), Dir("bin")},
        {Dir("does/not/exist"), Dir("bin")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(agent.DoRun(tool.Path(), {Lit(c.workDir)}, c.workDir, true, false, 0, nullptr));
        EXPECT_EQ(tool.Records().last().value("cwd").toString(), c.expected);
        // The current folder belongs to the whole process, and relative paths are resolved against
        // it, so the runner must set the folder in the child alone.
        EXPECT_EQ(QDir::currentPath(), before);
    }
}

TEST_F(LocalRunner, DetachedStartReturnsAtOnceInItsWorkingFolder)
{
    FakeTool tool(Dir("bin"), "launch");
    const QString pids = Dir("pids");
    tool.Rule({{"sleepMs", 300000}, {"pidFile", pids}});
    QDir().mkpath(Dir("work"));
    QElapsedTimer t;
    t.start();
    // Neither wait nor capture: the call returns once the program is started and reads none of its
    // output.
    EXPECT_TRUE(agent.DoRun(tool.Path(), {Lit("go"), Quoted("a b")}, Dir("work"), false, false, 0, nullptr));
    EXPECT_LT(t.elapsed(), 10000); // well before the tool's 300 s
    // The start does not wait for the tool, so its record may not be written yet. This wait has to
    // come before Records is read, or last() could be called on an empty list.
    ASSERT_TRUE(tool.WaitForCall({"go", "a b"}));
    EXPECT_EQ(tool.Records().last().value("cwd").toString(), Dir("work"));
    // It was left running; the test stops it.
    const QList<pid_t> p = WaitPids(pids);
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(ProcessAlive(p[0]));
    ::kill(p[0], SIGKILL);
    EXPECT_TRUE(WaitGone(p[0]));
}

TEST_F(LocalRunner, ItemsStaySingleArgumentsAndPasswordsAreMasked)
{
    FakeTool tool(Dir("bin"), "echo");
    // The tool prints the password itself, which shows that masking covers the tool's output as
    // well as the command line in the message.
    tool.Rule({{"stderr", "bad store password s3cr3t!\n"}, {"exit", 1}});
    // Each item reaches the tool as one argument, whatever spaces or shell signs it holds, as no
    // shell splits it. The quotes around "my key" are taken off for the tool but stay in the
    // message.
    const TToolArgs params{Lit("-alias"),       AsGiven("\"my key\""), AsGiven("two words; rm -rf /"),
                           Lit("-storepass"),   Secret("s3cr3t!"),     Lit("-p"),
                           Secret("p w", true), Quoted(Dir("x y"))};
    EXPECT_FALSE(agent.DoRun(tool.Path(), params, QString(), true, false, 0, nullptr));
    // The tool gets the real passwords; only the message is masked.
    EXPECT_EQ(tool.Calls().last(), (QStringList{"-alias", "my key", "two words; rm -rf /", "-storepass", "s3cr3t!",
                                                "-p", "p w", Dir("x y")}));
    const QString text = agent.LastErrorText();
    // The mask is eight asterisks whatever the length, 7 characters for the first secret and 3 for
    // the second, so it does not give the length away. The true flag on the second only adds the
    // quotes around the mask.
    EXPECT_EQ(text,
              QStringLiteral("Unable to execute '\"%1\" -alias \"my key\" two words; rm -rf / -storepass ******** "
                             "-p \"********\" \"%2\"' (Error 1)\r\nbad store password ********\r\n")
                  .arg(tool.Path(), Dir("x y")));
    EXPECT_FALSE(text.contains("s3cr3t!"));
}

// ---- progress protocol ---------------------------------------------------------------------------

TEST_F(LocalRunner, CancelQueryReplies)
{
    // Only 1, as text or as number, lets the work go on. Any other reply here cancels, even a null
    // one, so a callback that gives no answer stops the operation.
    struct Case {
        QJsonValue reply;
        bool cancelled;
    } cases[] = {{"1", false}, {1, false}, {"2", true}, {"0", true}, {"x", true}, {QJsonValue(), true}};
    for (const Case& c : cases) {
        IPtr<RecordingCallback> cb(new RecordingCallback([&](const QJsonValue&) { return c.reply; }));
        EXPECT_EQ(agent.Cancelled(cb.get()), c.cancelled) << qPrintable(rezaveza::jsonValueText(c.reply));
        // The flag follows the latest answer in both directions: a "1" clears it just as a "2"
        // sets it.
        EXPECT_EQ(agent.IsCancelled(), c.cancelled);
        ASSERT_EQ(cb->messages.size(), 1);
        EXPECT_EQ(cb->messages[0], QJsonValue(QJsonArray{2}));
        if (c.cancelled) {
            EXPECT_EQ(agent.LastErrorText(), QStringLiteral("Operation canceled by user"));
        }
    }
    // The last case above left the agent cancelled. Asking without a callback answers no and also
    // clears the flag.
    EXPECT_FALSE(agent.Cancelled(nullptr));
    EXPECT_FALSE(agent.IsCancelled());
}

TEST_F(LocalRunner, CompletedAndStateMessages)
{
    IPtr<RecordingCallback> cb(new RecordingCallback);
    agent.Completed(cb.get());
    agent.StateChanged(cb.get(), RAClientBase::PROGRESS_LISTENER_INSTALL, "x");
    agent.StateChanged(cb.get(), RAClientBase::PROGRESS_LISTENER_GDBSERVER, "GDBServer");
    agent.Completed(nullptr);
    agent.StateChanged(nullptr, RAClientBase::PROGRESS_LISTENER_LAUNCH, "y");
    // The whole list is compared, so order and count matter too. The calls with a null callback
    // add nothing, which is why no launch message appears.
    EXPECT_EQ(cb->messages, (QList<QJsonValue>{QJsonArray{3}, QJsonArray{5, "x"}, QJsonArray{7, "GDBServer"}}));
}

// ---- parsers and paths --------------------------------------------------------------------------------

TEST(LocalParsers, GetLineGetValueGetToken)
{
    // GetLine and GetToken cut what they return off the front of the text they are given, so each
    // call here works on what the one before left.
    QString text = QStringLiteral("a\r\nb");
    EXPECT_EQ(TLocalMethodsClient::GetLine(text), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("b"));
    // A last line without a line end is not returned: "b" is dropped and the text is emptied. Text
    // to be read line by line must therefore end with a line break.
    EXPECT_EQ(TLocalMethodsClient::GetLine(text), QString());
    EXPECT_EQ(text, QString());

    text = QStringLiteral("  x y \t\n\nz\n");
    EXPECT_EQ(TLocalMethodsClient::GetLine(text), QStringLiteral("x y"));
    // A blank line gives the same empty result as the end of the text, so a loop has to test
    // whether the text is empty, not the line.
    EXPECT_EQ(TLocalMethodsClient::GetLine(text), QString());
    EXPECT_EQ(TLocalMethodsClient::GetLine(text), QStringLiteral("z"));
    EXPECT_TRUE(text.isEmpty());

    QString value = QStringLiteral("kept");
    EXPECT_TRUE(TLocalMethodsClient::GetValue("Name: ", "Name: Pixel 3", value));
    EXPECT_EQ(value, QStringLiteral("Pixel 3"));
    value = QStringLiteral("kept");
    // The prefix must stand at the very start; one leading space is enough to miss it. On a miss
    // the value keeps what it held.
    EXPECT_FALSE(TLocalMethodsClient::GetValue("Name: ", " Name: Pixel", value));
    EXPECT_EQ(value, QStringLiteral("kept"));

    text = QStringLiteral("u0_a55    1234  99   S com.example.app");
    EXPECT_EQ(TLocalMethodsClient::GetToken(text), QStringLiteral("u0_a55"));
    EXPECT_EQ(TLocalMethodsClient::GetToken(text), QStringLiteral("1234"));
    EXPECT_EQ(TLocalMethodsClient::GetToken(text), QStringLiteral("99"));
    // The run of blanks after each token is cut off with it, so the rest starts at the next word.
    EXPECT_EQ(text, QStringLiteral("S com.example.app"));
    text = QStringLiteral("single");
    // Without a blank after it the last word is no token: the result is empty and the text stays
    // as it was, unlike GetLine, which empties it.
    EXPECT_EQ(TLocalMethodsClient::GetToken(text), QString());
    EXPECT_EQ(text, QStringLiteral("single"));
}

TEST_F(LocalRunner, PathFixups)
{
    // Relative paths are completed from the current folder, so the expected values are built from
    // it.
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(TLocalMethodsClient::FixupRelativePathIfNeeded(""), QString());
    EXPECT_EQ(TLocalMethodsClient::FixupRelativePathIfNeeded("a\\b/c"), cwd + "/a/b/c");
    // Backslashes become slashes first and only then is the path tidied: "/x\y/../z" turns into
    // "/x/y/../z" and then "/x/z".
    EXPECT_EQ(TLocalMethodsClient::FixupRelativePathIfNeeded("/x\\y/../z"), QStringLiteral("/x/z"));
    EXPECT_EQ(TLocalMethodsClient::FixupDirectoryName(""), QString());
    EXPECT_EQ(TLocalMethodsClient::FixupDirectoryName("/x\\y"), QStringLiteral("/x/y/"));
    // An empty file name gives an empty result, not the folder alone; an empty folder, as below,
    // stands for the current one.
    EXPECT_EQ(TLocalMethodsClient::FormFileName("/x\\y", ""), QString());
    EXPECT_EQ(TLocalMethodsClient::FormFileName("/x\\y", "n.apk"), QStringLiteral("/x/y/n.apk"));
    EXPECT_EQ(TLocalMethodsClient::FormFileName("", "n.apk"), cwd + "/n.apk");
    const QString out = TLocalMethodsClient::FixupOutputPath(Dir("new\\deep/out.apk"));
    EXPECT_EQ(out, Dir("new/deep/out.apk"));
    // FixupOutputPath does more than rewrite the path: it creates the folders above the file, but
    // not the file.
    EXPECT_TRUE(QFileInfo(Dir("new/deep")).isDir());
}

// ---- file operations -----------------------------------------------------------------------------------

TEST_F(LocalRunner, PutFileExWritesAndReleasesTheCallback)
{
    bool destroyed = false;
    // A raw pointer on purpose: PutFileEx takes over the callback and releases it, so the test
    // must not hold or delete it, and learns of its end only through the flag.
    auto* cb = new RecordingCallback;
    cb->destroyed_ = &destroyed;
    std::int32_t d = 0, t = 0;
    RAUtils::TDateTimeToTSDateTime(EncodeDateTime(2021, 3, 4, 5, 6, 7, 0), d, t);
    EXPECT_TRUE(agent.PutFileEx(Dir("out\\sub"), "f.bin", d, t, 20000, Readable(QByteArray(20000, 'z')), 0, cb));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(ReadFile(Dir("out/sub/f.bin")), QByteArray(20000, 'z'));
    // The date and time passed in are set on the file, so it does not keep the moment of writing.
    EXPECT_EQ(QFileInfo(Dir("out/sub/f.bin")).lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));

    // A file that cannot be written: number 9 and the message.
    WriteFile(Dir("blocker"), "x");
    // "blocker" is a file, so it cannot serve as the folder for "f".
    EXPECT_FALSE(agent.PutFile(Dir("blocker"), "f", d, t, 0, Readable(), 0));
    EXPECT_EQ(ErrNo(agent), 9);
    EXPECT_FALSE(agent.LastErrorText().isEmpty());
}

TEST_F(LocalRunner, FileExistsExReportsSizeTimeAndArchiveForms)
{
    // Taken just before the client is built, because a missing file is reported with the client's
    // own creation time. The two moments differ slightly, hence the tolerance on the time part
    // below.
    const TDateTime created = Now();
    TLocalMethodsClient fresh;
    std::int32_t d = 0, t = 0, cd = 0, ct = 0;
    std::int64_t size = 0;
    RAUtils::TDateTimeToTSDateTime(created, cd, ct);
    EXPECT_FALSE(fresh.FileExistsEx(Dir(), "missing.txt", d, t, size, 0));
    // Size -1 marks the missing file and keeps it apart from an empty one.
    EXPECT_EQ(size, -1);
    EXPECT_EQ(d, cd);
    EXPECT_NEAR(t, ct, 1000);

    WriteFile(Dir("a.txt"), "12345");
    const QDateTime when(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        // The inner block closes the file before the agent looks at it; Qt can set a file time
        // only while the file is open.
        QFile f(Dir("a.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(when, QFileDevice::FileModificationTime);
    }
    EXPECT_TRUE(fresh.FileExistsEx(Dir(), "a.txt", d, t, size, 0));
    EXPECT_EQ(size, 5);
    std::int32_t wd = 0, wt = 0;
    RAUtils::TDateTimeToTSDateTime(kx::fromQDateTime(when), wd, wt);
    EXPECT_EQ(d, wd);
    EXPECT_EQ(t, wt);

    // The archive flag: a stored "lib.so.__RA1000" answers for lib.so.
    WriteFile(Dir("lib/lib.so.__RA1000"), "packed");
    EXPECT_TRUE(fresh.FileExistsEx(Dir("lib"), "lib.so", d, t, size, 2));
    // The size is read from the number after the marker in the name, not from the 6 bytes stored
    // in the file.
    EXPECT_EQ(size, 1000);
    // Without the flag only the exact name counts, and there is no plain lib.so in the folder.
    EXPECT_FALSE(fresh.FileExistsEx(Dir("lib"), "lib.so", d, t, size, 0));
    EXPECT_TRUE(fresh.FileExistsEx(Dir("lib"), "lib.so.__RA1000", d, t, size, 2));
    EXPECT_EQ(size, 1000);
    EXPECT_TRUE(fresh.FileExistsEx(Dir(), "a.txt", d, t, size, 2));
    // The same file gave size 5 without the flag. With it the file is still found, but its size
    // counts as unknown.
    EXPECT_EQ(size, -1); // the name carries no marker
}

TEST_F(LocalRunner, CleanDirExKeepsTheListedFiles)
{
    std::int32_t n = 0;
    // A folder that does not exist is already clean: success, and no error text.
    EXPECT_TRUE(agent.CleanDir(Dir("nothing/here"), nullptr));
    EXPECT_EQ(agent.GetLastError(n), QString());

    for (const char* f : {"p/keep1.txt", "p/sub/keep2.txt", "p/sub/gone.txt", "p/gone.txt", "p/empty/x.o"})
        WriteFile(Dir(f), "x");
    // One file per line: in the folder's own form, or relative to it.
    auto list = Readable((Dir("p\\keep1.txt").replace('/', '\\') + "\r\nsub/KEEP2.txt\n").toUtf8());
    IPtr<RecordingCallback> cb(new RecordingCallback);
    EXPECT_TRUE(agent.CleanDirEx(Dir("p"), std::move(list), cb));
    EXPECT_TRUE(QFile::exists(Dir("p/keep1.txt")));
    // The list says KEEP2.txt while the file is keep2.txt, so names are matched without regard to
    // case, even on a file system that tells them apart.
    EXPECT_TRUE(QFile::exists(Dir("p/sub/keep2.txt")));
    EXPECT_FALSE(QFile::exists(Dir("p/sub/gone.txt")));
    EXPECT_FALSE(QFile::exists(Dir("p/gone.txt")));
    // A folder left with no files is removed as well, while p/sub stays because it still holds a
    // kept file.
    EXPECT_FALSE(QFileInfo::exists(Dir("p/empty")));
    // Each deletion is reported as false, the folder with its closing slash, and the bare file
    // name.
    EXPECT_TRUE(cb->messages.contains(QJsonValue(QJsonArray{false, Dir("p/"), "gone.txt"})));

    // Nothing kept: the folder goes too.
    EXPECT_TRUE(agent.CleanDirEx(Dir("p"), Readable(), nullptr));
    EXPECT_FALSE(QFileInfo::exists(Dir("p")));
}

TEST_F(LocalRunner, CleanDirExReportsAFileThatCannotBeDeleted)
{
    WriteFile(Dir("q/locked.txt"), "x");
    bool undo = false;
    // Root may delete whatever the permission bits say, so the file is made immutable instead. For
    // other users it is enough to take write permission from the folder, since deleting changes
    // the folder and not the file.
    if (geteuid() == 0) {
        if (QProcess::execute("chattr", {"+i", Dir("q/locked.txt")}) != 0) GTEST_SKIP() << "chattr not available";
        undo = true;
    } else {
        QFile::setPermissions(Dir("q"), QFile::ReadOwner | QFile::ExeOwner);
    }
    // The result is only stored here and checked after the permissions are restored, so a failed
    // check cannot leave behind a folder that cannot be removed.
    const bool ok = agent.CleanDirEx(Dir("q"), Readable(), nullptr);
    if (undo) QProcess::execute("chattr", {"-i", Dir("q/locked.txt")});
    else QFile::setPermissions(Dir("q"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(ok);
    std::int32_t n = 0;
    EXPECT_EQ(agent.GetLastError(n), QStringLiteral("Unable to delete file: %1").arg(Dir("q/locked.txt")));
    // Number and text name the file that stayed, with its full path.
    EXPECT_EQ(n, 17);
}

TEST_F(LocalRunner, ServerMethodsOfTheNetworkRaiseWithoutANetwork)
{
    // These methods throw, where the local operations above return false and set the last error.
    EXPECT_THROW(agent.ListFiles("/", 0, false), Exception);
    EXPECT_THROW(agent.SetName("x"), Exception);
    QString path;
    EXPECT_THROW(agent.ExpandPath("~", path), Exception);
}

} // namespace
