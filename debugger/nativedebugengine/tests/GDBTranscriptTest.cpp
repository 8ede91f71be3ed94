// Transcripts of real front ends through the reply parser: the recorded
// fixtures (Debian's gdb 13 and our LLDB front end over the test
// debuggees), and the same scenarios run live against gdb, whose every
// request line must parse.
#include "MiReplay.h"
#include "Scenarios.h"
#include "ToolTruths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// An unset variable reads as an empty string, so a path built from it starts at the root, such as
// "/debuggee_loop". A live test then finds no debuggee there and skips, while the fixture tests
// fail on a folder without transcripts.
QString Env(const char* name) { return qEnvironmentVariable(name); }

// A file that cannot be opened gives the same empty string as an empty file; callers cannot tell
// the two apart.
QString ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Counts by prefix, so the blank that ends a prefix matters: "breakpoint 1 " leaves out breakpoint
// 10, while "breakpoint " takes in every number.
int Count(const QStringList& calls, const QString& prefix)
{
    int n = 0;
    for (const auto& c : calls) n += c.startsWith(prefix) ? 1 : 0;
    return n;
}

// What each scenario must show, whichever front end ran it.
void CheckScenario(const QString& name, const TReplay& r)
{
    const QStringList& calls = r.P->Calls;
    const QString all = calls.join(QLatin1Char('\n'));
    SCOPED_TRACE(name.toStdString());
    // The name picks the branch, and a name without one passes with nothing checked here. An
    // ASSERT that fails ends only this function, so a caller looping over fixtures goes on to the
    // next file.
    if (name == QLatin1String("threads")) {
        EXPECT_GE(Count(calls, "thread-created"), 4) << all.toStdString();
        EXPECT_GE(Count(calls, "breakpoint 1 "), 1);
        EXPECT_TRUE(all.contains(QStringLiteral("exited 0 ")));
        auto* frames = r.Get<TStackListFramesResult>("-stack-list-frames 1 1");
        ASSERT_TRUE(frames);
        // The request starts at level 1, yet two entries are expected: slot 0 is a default-built
        // frame, so that an index into Frames equals the frame's level.
        ASSERT_EQ(frames->Frames.size(), 2);
        EXPECT_EQ(frames->Frames[0], TGDBStackFrame());
        EXPECT_FALSE(frames->Frames[1].Header.isEmpty());
        auto* info = r.Get<TThreadInfoResult>("-thread-info");
        ASSERT_TRUE(info);
        EXPECT_GE(info->Ids.size(), 1);
        auto* lines = r.Get<TSymbolListLinesResult>("-symbol-list-lines");
        ASSERT_TRUE(lines);
        // The expected line is looked up in the source by its marker instead of being written
        // here. A recorded fixture carries the line numbers of its own day, so an edit to
        // threads.c that moves the marker calls for a new recording.
        const int spot =
            MarkerLine(Env("KX_DEBUGGEE_SOURCES") + QStringLiteral("/threads.c"), QStringLiteral("SPOT_LINE"));
        EXPECT_TRUE(lines->Lines.contains(spot)) << spot;
        auto* names = r.Get<TDataListRegisterNamesResult>("-data-list-register-names");
        ASSERT_TRUE(names);
        EXPECT_EQ(names->Names.value(0), QStringLiteral("rax"));
        EXPECT_EQ(names->GetRegisterIds().value(16), 16); // rip
        auto* regs = r.Get<TDataListRegisterValuesResult>("-data-list-register-values x 0 1");
        ASSERT_TRUE(regs);
        EXPECT_EQ(regs->Values.size(), 24);
        auto* xmm = r.Get<TDataListXMMRegisterValuesResult>("-data-list-register-values x 40");
        ASSERT_TRUE(xmm);
        EXPECT_EQ(xmm->Values.size(), 2);
        auto* mem = r.Get<TDataReadMemoryResult>("-data-read-memory");
        ASSERT_TRUE(mem);
        EXPECT_FALSE(mem->Error);
        EXPECT_FALSE(mem->Data.isEmpty());
        auto* children = r.Get<TVarListChildrenResult>("-var-list-children --all-values var1");
        ASSERT_TRUE(children);
        EXPECT_EQ(children->Children.size(), 4);
        auto* size = r.Get<TDataEvaluateExpressionResult>("-data-evaluate-expression \"sizeof(");
        ASSERT_TRUE(size);
        EXPECT_EQ(size->Value, QStringLiteral("4"));
        auto* hex = r.Get<TDataEvaluateExpressionResult>("-data-evaluate-expression \"0x1F\"");
        ASSERT_TRUE(hex);
        // Hex goes in and decimal comes out: 0x1F is 1 * 16 + 15 = 31.
        EXPECT_EQ(hex->Value, QStringLiteral("31"));
        auto* dis = r.Get<TDataDisassembleResult>("-data-disassemble -s");
        ASSERT_TRUE(dis);
        EXPECT_FALSE(dis->Instructions.isEmpty());
        const QString infoLine = r.Requests.filter(QStringLiteral("info line ")).value(0);
        // The key is the request followed by a backslash and the letter n, two characters and not
        // a line break. Without them the lookup misses the stored reply.
        auto* where = dynamic_cast<TCLInfoLineAddressResult*>(r.Results.at(infoLine + QStringLiteral("\\n")).get());
        ASSERT_TRUE(where);
        EXPECT_FALSE(where->Error);
        EXPECT_NE(where->Address, 0u);
    } else if (name == QLatin1String("throwcatch")) {
        EXPECT_GE(Count(calls, "breakpoint "), 2) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("exited 0 ")));
    } else if (name == QLatin1String("pascal")) {
        // An exact count, unlike the lower bounds above: one stop more or fewer at breakpoint 1
        // fails the scenario.
        EXPECT_EQ(Count(calls, "breakpoint 1 "), 3) << all.toStdString();
        auto* frames = r.Get<TStackListFramesResult>("-stack-list-frames");
        ASSERT_TRUE(frames);
        ASSERT_FALSE(frames->Frames.isEmpty());
        // Pascal names ignore case, so the spelling a front end reports for the routine is left
        // open.
        EXPECT_TRUE(frames->Frames[0].Header.contains(QStringLiteral("BUMP"), Qt::CaseInsensitive));
        EXPECT_TRUE(all.contains(QStringLiteral("exited 0 ")));
    } else if (name == QLatin1String("loop")) {
        // gdb answers a pause with SIGINT, lldb with SIGSTOP.
        EXPECT_TRUE(all.contains(QStringLiteral("signal SIGINT")) || all.contains(QStringLiteral("signal SIGSTOP")))
            << all.toStdString();
    } else if (name == QLatin1String("crash")) {
        EXPECT_TRUE(all.contains(QStringLiteral("signal SIGSEGV"))) << all.toStdString();
        // The exit code reads 0 even for a process ended by a signal; the signal's name after it
        // is what tells a crash from a normal end.
        EXPECT_TRUE(all.contains(QStringLiteral("exited 0 SIGSEGV")));
    }
}

// What sets one front end apart for replay: its fixture subfolder, its reply dialect and the exact
// text of its prompt.
struct FrontEnd {
    const char* folder;
    TRecordingProcess::Dialect dialect;
    const char* prompt;
};
// The prompts differ in bytes, not only in name: gdb's has a blank before a bare line feed, the
// other has no blank and ends in CR LF. The live tests use the same values.
const FrontEnd kGdb{"gdb", TRecordingProcess::Linux, "(gdb) \n"};
const FrontEnd kLLDB{"lldb", TRecordingProcess::LLDBLinux, "(gdb)\r\n"};

void ReplayFixtures(const FrontEnd& fe)
{
    const QDir dir(Env("KX_ENGINE_FIXTURES") + QLatin1Char('/') + QLatin1String(fe.folder));
    const QStringList files = dir.entryList({QStringLiteral("*.mi")}, QDir::Files);
    // A missing or empty folder must fail here, or the loop below would run zero times and the
    // test would pass.
    ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString& f : files) {
        const QString t = ReadFile(dir.filePath(f));
        EXPECT_TRUE(SyntaxComplaints(t).isEmpty()) << f.toStdString();
        const TReplay r = ReplayTranscript(t, fe.dialect, QString::fromLatin1(fe.prompt));
        EXPECT_TRUE(r.Problems.isEmpty()) << f.toStdString() << ": " << r.Problems.join('\n').toStdString();
        // The file name chooses the checks: "threads.mi" is held to the "threads" scenario.
        CheckScenario(QFileInfo(f).completeBaseName(), r);
    }
}

TEST(GDBTranscripts, RecordedGdbFixturesReplay) { ReplayFixtures(kGdb); }
TEST(GDBTranscripts, RecordedLLDBFixturesReplay) { ReplayFixtures(kLLDB); }

// The "pascal" scenario runs the program debuggee_hello; every other scenario shares its name with
// its program.
QString Debuggee(const QString& scenario)
{
    const QString prog = scenario == QLatin1String("pascal") ? QStringLiteral("hello") : scenario;
    return Env("KX_DEBUGGEE_DIR") + QStringLiteral("/debuggee_") + prog;
}

class LiveGdb : public ::testing::TestWithParam<const char*> {};

// Records a fresh transcript from the installed gdb, then puts it through the same syntax, replay
// and scenario checks as the fixtures. A missing tool or debuggee skips the test; a run that
// yields no transcript fails it.
TEST_P(LiveGdb, EveryBuilderLineParsesAndEveryReplyReads)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty()) GTEST_SKIP() << "gdb is not installed";
    const QString name = QString::fromLatin1(GetParam());
    if (!QFile::exists(Debuggee(name))) GTEST_SKIP() << "debuggee not built: " << Debuggee(name).toStdString();
    TScenarioSetup s;
    s.FrontEnd = gdb;
    // --nx keeps gdb from reading init files, so a user's own settings cannot change the replies,
    // and mi2 pins the version of the interface.
    s.FrontArgs = {"--nw", "--nx", "--interpreter=mi2"};
    s.Prompt = QString::fromLatin1(kGdb.prompt);
    s.Debuggee = Debuggee(name);
    s.SourceDir = Env("KX_DEBUGGEE_SOURCES");
    QString error;
    const QString t = RunScenario(name, s, &error);
    ASSERT_FALSE(t.isEmpty()) << error.toStdString();
    EXPECT_TRUE(SyntaxComplaints(t).isEmpty()) << SyntaxComplaints(t).join('\n').toStdString();
    const TReplay r = ReplayTranscript(t, kGdb.dialect, s.Prompt);
    EXPECT_TRUE(r.Problems.isEmpty()) << r.Problems.join('\n').toStdString();
    CheckScenario(name, r);
}

class LiveLLDB : public ::testing::TestWithParam<const char*> {};

// Our LLDB front end on lldb 15: the same scenarios in the LLDB dialect.
TEST_P(LiveLLDB, EveryBuilderLineIsAnsweredAndEveryReplyReads)
{
    // No deadline: on a busy machine the import alone may take a minute, and
    // only a failed import means the module is missing (ctest's time-out
    // stops a hang).
    bool usable = false;
    // Naming SBDebugger makes python fail also where something called lldb imports but lacks the
    // bindings.
    tooltruths::RunProgram(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"), QStringLiteral("import lldb; lldb.SBDebugger")}, false, &usable);
    if (!usable) GTEST_SKIP() << "python3-lldb-15 is not usable";
    const QString name = QString::fromLatin1(GetParam());
    if (!QFile::exists(Debuggee(name))) GTEST_SKIP() << "debuggee not built: " << Debuggee(name).toStdString();
    TScenarioSetup s;
    s.FrontEnd = QStringLiteral("/usr/bin/python3");
    s.FrontArgs = {Env("KX_LLDB_FRONT"), QStringLiteral("--interpreter")};
    s.Prompt = QString::fromLatin1(kLLDB.prompt);
    s.IsLLDB = true;
    s.Debuggee = Debuggee(name);
    s.SourceDir = Env("KX_DEBUGGEE_SOURCES");
    QString error;
    const QString t = RunScenario(name, s, &error);
    ASSERT_FALSE(t.isEmpty()) << error.toStdString();
    // The ready line and the first prompt must open the transcript, ahead of any reply.
    EXPECT_TRUE(t.startsWith(QStringLiteral("Process ready to launch\r\n(gdb)\r\n")));
    EXPECT_TRUE(SyntaxComplaints(t).isEmpty()) << SyntaxComplaints(t).join('\n').toStdString();
    const TReplay r = ReplayTranscript(t, kLLDB.dialect, s.Prompt);
    EXPECT_TRUE(r.Problems.isEmpty()) << r.Problems.join('\n').toStdString();
    // Asked of this front end only; the shared scenario checks do not look for this call.
    EXPECT_TRUE(r.P->Calls.contains(QStringLiteral("started")));
    CheckScenario(name, r);
}

// Each name becomes one test and must match a branch of CheckScenario as well as a built debuggee.
// A new scenario has to be added to both lists to run live on both front ends.
INSTANTIATE_TEST_SUITE_P(Scenarios, LiveLLDB, ::testing::Values("threads", "throwcatch", "pascal", "loop", "crash"));

INSTANTIATE_TEST_SUITE_P(Scenarios, LiveGdb, ::testing::Values("threads", "throwcatch", "pascal", "loop", "crash"));

} // namespace
