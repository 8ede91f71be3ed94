// The debugging scenarios: session settings as the engine sends them, then
// breakpoints, run control, threads, stacks, variables, evaluation,
// registers, memory, disassembly and lines over each test debuggee.
#include "Scenarios.h"

#include "MiDriver.h"
#include "nativedebugengine/GDBCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace {

// The first match in the text wins and the value ends at the next quote, so "number" in
// bkpt={number="2",type="breakpoint"} gives 2. A missing field gives a null string, which callers
// turn into 0 with toInt or FirstAddress.
QString FirstField(const QString& Text, const QString& Name)
{
    const QRegularExpression re(QRegularExpression::escape(Name) + QStringLiteral("=\"([^\"]*)\""));
    const auto m = re.match(Text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Only the first hexadecimal number counts: "0x401136 <main+4>" gives 0x401136. Text without one
// gives 0, and so does a number too large for 64 bits, because toULongLong answers 0 on overflow.
std::uint64_t FirstAddress(const QString& Text)
{
    const QRegularExpression re(QStringLiteral("0x[0-9a-fA-F]+"));
    const auto m = re.match(Text);
    return m.hasMatch() ? m.captured(0).mid(2).toULongLong(nullptr, 16) : 0;
}

class TRun {
public:
    // Inside the initializers S means the parameter, not the member, so the driver is set up from
    // the caller's values whatever order the members are declared in.
    TRun(const TScenarioSetup& S) : S(S), B(gcAMD64), D(S.FrontEnd, S.FrontArgs, S.Prompt) {}

    // WaitStop must be true for a request that resumes the program and is followed by requests
    // needing it halted; otherwise the next line would go out while it still runs.
    QString Mi(const QString& Line, bool WaitStop = false) { return D.Request(Line, WaitStop); }
    // Handed to every builder call; the scenarios themselves use only what the builders return.
    QString T;

    // Runs before Load, so no debuggee is known yet. The replies are not looked at here: a
    // rejected setting does not stop the run and shows only in the transcript.
    void Settings()
    {
        const bool lldb = S.IsLLDB;
        Mi(B.CreateGDBSetCommand(T, "host-charset", "UTF-8"));
        Mi(B.CreateGDBSetCommand(T, "confirm", "off"));
        Mi(B.CreateGDBSetCommand(T, "height", "0"));
        Mi(B.CreateGDBSetCommand(T, "width", "0"));
        Mi(B.CreateGDBSetCommand(T, "language", "auto"));
        Mi(B.CreateGDBSetCommand(T, "unwind-on-terminating-exception", "on"));
        Mi(B.CreateGDBSetCommand(T, "unwindonsignal", "on"));
        if (!lldb) Mi(B.CreateGDBSetCommand(T, "print elements", "2048"));
        // Timings are on for just the next few requests and off again below, so the transcript
        // holds replies both with and without the timing field.
        Mi(B.CreateEnableTimingsCommand(T, "yes"));
        Mi(B.CreateGDBSetCommand(T, "watchdog", "86400"));
        if (lldb) {
            Mi(B.CreateCLSettingsSetCommand(T, "target.move-to-nearest-code", "0"));
            Mi(B.CreateCLSettingsShowCommand(T, "target.max-children-count"));
        }
        Mi(B.CreateEnableTimingsCommand(T, "no"));
        if (!lldb) Mi(B.CreateEnableDebugHookCommand(T, "yes"));
        if (lldb) Mi(B.CreateCLSettingsSetCommand(T, "target.x86-disassembly-flavor", "intel"));
        else Mi(B.CreateGDBSetCommand(T, "disassembly-flavor", "intel"));
        if (lldb) Mi(B.CreateGDBShowCommand(T, "target-async"));
        Mi(B.CreateTargetInfoAsyncCommand(T));
    }

    // Everything here has to precede the run request, since the environment, the working folder
    // and the arguments apply to a program when it is started.
    void Load(const QStringList& Args = {})
    {
        Mi(B.CreateCLSetEnvironmentCommand(T, "VNQ_DBK_PRESENT", "1", S.IsLLDB));
        Mi(B.CreateEnvCdCommand(T, QFileInfo(S.Debuggee).absolutePath()));
        Mi(B.CreateEnvDirCommand(T, {S.SourceDir}, false));
        // The path goes out as given, after the working folder has changed, so Setup.Debuggee is
        // expected to be absolute.
        Mi(B.CreateFileExecAndSymbolsCommand(T, S.Debuggee));
        if (!Args.isEmpty()) Mi(B.CreateExecArgumentsCommand(T, Args));
        // Asked after the file is loaded, because with "auto" the language follows the program.
        Mi(B.CreateGDBShowCommand(T, "language"));
    }

    QString Src(const QString& File) const { return QDir(S.SourceDir).filePath(File); }

    void Threads()
    {
        // Looking the line up by its marker keeps the breakpoint on the right statement when the
        // source is edited. The same number serves the disassembly and line requests further down.
        const int spot = MarkerLine(Src("threads.c"), "SPOT_LINE");
        const bool lldb = S.IsLLDB;
        // Must stay the first breakpoint inserted: the disable, enable and delete requests below
        // name it by the literal number 1.
        Mi(B.CreateBreakInsertCommand(T, QStringLiteral("threads.c"), spot, false));
        Mi(B.CreateBreakInsertCommand(T, QStringLiteral("main"), true, true));
        Mi(B.CreateSymbolListLinesCommand(T, "threads.c"));
        // Waits for the stop, because locals and variable objects can be read only from a halted
        // program.
        Mi(B.CreateExecRunCommand(T, false), true);
        Mi(B.CreateStackListLocalsCommand(T, pvfSimpleValues));
        Mi(B.CreateStackListLocalsCommand(T, pvfNoValues));
        Mi(B.CreateVarCreateCommand(T, "var1", "origin", 0));
        // Listing the children is what creates var1.x in the debugger; the requests below that
        // name var1.x fail without it.
        Mi(B.CreateVarListChildrenCommand(T, "var1", lldb, pvfAllValues));
        Mi(B.CreateVarInfoNumChildrenCommand(T, "var1"));
        Mi(B.CreateVarInfoTypeCommand(T, "var1"));
        Mi(B.CreateVarInfoExpressionCommand(T, "var1.x"));
        Mi(B.CreateVarInfoPathExpressionCommand(T, "var1.x"));
        Mi(B.CreateVarShowAttributesCommand(T, "var1.x"));
        Mi(B.CreateVarEvaluateExpressionCommand(T, "var1.x", dvfHex));
        Mi(B.CreateVarSetFormatCommand(T, "var1.x", dvfDecimal));
        Mi(B.CreateVarAssignCommand(T, "var1.x", "int", "99", lldb));
        // Comes after the assignment so that the update has a changed value to report.
        Mi(B.CreateVarUpdateCommand(T, "*", pvfAllValues));
        Mi(B.CreateVarCreateCommand(T, "var2", "text", 0));
        Mi(B.CreateVarEvaluateExpressionCommand(T, "var2", dvfRaw));
        Mi(B.CreateVarCreateCommand(T, "var3", "values", 0));
        Mi(B.CreateVarListChildrenCommand(T, "var3", lldb, pvfSimpleValues));
        Mi(B.CreateVarCreateCommand(T, "var4", "origin.name", 0));
        Mi(B.CreateVarAssignCommand(T, "var4", "char", "'x'", lldb));
        Mi(B.CreateDataEvaluateExpressionCommand(T, "sizeof(\"abc\")"));
        Mi(B.CreateDataEvaluateExpressionCommand(T, "$1F"));
        Mi(B.CreateDataEvaluateExpressionCommand(T, "text"));
        // The expression contains a line feed although a request is a single line, so this
        // exercises how the builder carries it.
        Mi(B.CreateDataEvaluateExpressionCommand(T, "values[1] +\n1"));
        // Draws an error reply on purpose. Mi only hands back text, so the scenario carries on
        // after it.
        Mi(B.CreateDataEvaluateExpressionCommand(T, "no_such_thing"));
        // Both deletions name var1, so the first one has to leave the object itself in place for
        // the second.
        Mi(B.CreateVarDeleteCommand(T, "var1", true));
        Mi(B.CreateVarDeleteCommand(T, "var1", false));
        Mi(B.CreateExecContinueCommand(T), true);
        Mi(B.CreateThreadInfoCommand(T, -1));
        Mi(B.CreateThreadListIdsCommand(T));
        // The thread that stopped is read from the reply instead of assumed, as the order in which
        // threads reach the breakpoint is not fixed.
        const QString current = FirstField(Mi(B.CreateThreadInfoCommand(T, -1)), "current-thread-id");
        Mi(B.CreateThreadSelectCommand(T, current.toInt()));
        Mi(B.CreateStackInfoDepthCommand(T, 512));
        Mi(B.CreateStackListFramesCommand(T, 0, 10));
        Mi(B.CreateStackListFramesCommand(T, 1, 1));
        Mi(B.CreateStackListArgumentsCommand(T, false, 0, 10));
        Mi(B.CreateStackListArgumentsCommand(T, true, -1, -1));
        const QString frame = Mi(B.CreateStackInfoFrameCommand(T));
        // Kept from this stop for the disassembly, line and address breakpoint requests below, all
        // made before the program moves on.
        const std::uint64_t pc = FirstAddress(FirstField(frame, "addr"));
        // The source as the debug information names it (what frames report).
        const QString spotFile = FirstField(frame, "file");
        Mi(B.CreateStackSelectFrameCommand(T, 1));
        // Back to the innermost frame, so that the registers and the expression "p" below are read
        // there and not in its caller.
        Mi(B.CreateStackSelectFrameCommand(T, 0));
        Mi(B.CreateDataListRegisterNames(T, {}));
        TIntegerArray general;
        for (int i = 0; i < 24; ++i) general << i;
        Mi(B.CreateDataListRegisterValues(T, general, dvfHex));
        Mi(B.CreateDataListRegisterValues(T, 16, dvfNatural));
        Mi(B.CreateDataListXMMRegisterValues(T, TIntegerArray{40, 41}, dvfHex));
        // A value such as "0x4052a0 \"abc\"" is cut at the first inner quote, which does no harm
        // because the address stands before it. If p cannot be read the address is 0.
        const std::uint64_t p = FirstAddress(FirstField(Mi(B.CreateDataEvaluateExpressionCommand(T, "p")), "value"));
        Mi(B.CreateDataReadMemoryCommand(T, p, 16, lldb));
        Mi(B.CreateDataReadMemoryCommand(T, p, 8, lldb, 0, dvfDecimal, 1, 1));
        Mi(B.CreateDataReadMemoryBytesCommand(T, p, 16));
        Mi(B.CreateDataDisassembleCommand(T, pc, pc + 16, 0));
        Mi(B.CreateDataDisassembleLinesCommand(T, pc, 4, 0));
        Mi(B.CreateDataDisassembleCommand(T, QStringLiteral("threads.c"), spot, 10, 1));
        Mi(B.CreateDataInfoLineCommand(T, pc));
        Mi(B.CreateCLInfoLineAddressCommand(T, spotFile, spot));
        Mi(B.CreateFileListExecSourceFileCommand(T));
        // With gdb the two breakpoints above are 1 and 2, so the watch gets 3 and the address
        // breakpoint 4, and the delete request below names 1, 3 and 4.
        const int watch = FirstField(Mi(B.CreateBreakWatchCommand(T, "watched", true, true)), "number").toInt();
        const int at = FirstField(Mi(B.CreateBreakInsertCommand(T, pc, lldb, true)), "number").toInt();
        Mi(B.CreateBreakDisableCommand(T, {1}));
        Mi(B.CreateBreakEnableCommand(T, {1}));
        // The watch shares gdb's numbers; lldb numbers watchpoints apart
        // (and nothing touches the watched variable).
        Mi(B.CreateBreakDeleteCommand(T, lldb ? TIntegerArray{1, at} : TIntegerArray{1, watch, at}));
        Mi(B.CreateCLSetVariableCommand(T, "total", "5"));
        Mi(B.CreateCLHandleCommand(T, "SIGUSR1", false, true, lldb));
        // The breakpoints were deleted first so that they cannot cut these steps short. Each step
        // waits for its stop, since the next can be sent only to a halted program.
        Mi(B.CreateExecNextCommand(T), true);
        Mi(B.CreateExecStepCommand(T), true);
        Mi(B.CreateExecNextInstructionCommand(T), true);
        Mi(B.CreateExecStepInstructionCommand(T), true);
        Mi(B.CreateExecFinishCommand(T), true);
        // The program's end is reported as a stop too, so waiting also returns when nothing halts
        // it earlier.
        Mi(B.CreateExecContinueCommand(T), true);
        Mi(B.CreateCLKillCommand(T));
    }

    void ThrowCatch()
    {
        // The C++ runtime calls __cxa_throw when an exception is thrown and __cxa_begin_catch on
        // entering a handler, so the first stop shows the stack of the throw and the second that
        // of the catch.
        Mi(B.CreateBreakInsertCommand(T, QStringLiteral("__cxa_throw"), false, true));
        Mi(B.CreateBreakInsertCommand(T, QStringLiteral("__cxa_begin_catch"), false, true));
        Mi(B.CreateExecRunCommand(T, false), true);
        Mi(B.CreateStackListFramesCommand(T, -1, -1));
        Mi(B.CreateExecContinueCommand(T), true);
        Mi(B.CreateStackListFramesCommand(T, 0, 3));
        // Returns from the runtime function into the handler, whose locals the next request lists.
        Mi(B.CreateExecFinishCommand(T), true);
        Mi(B.CreateStackListLocalsCommand(T, pvfAllValues));
        Mi(B.CreateExecContinueCommand(T), true);
    }

    void Pascal()
    {
        const int bump = MarkerLine(Src("hello.pas"), "BUMP_LINE");
        Mi(B.CreateBreakInsertCommand(T, QStringLiteral("hello.pas"), bump, false));
        Mi(B.CreateSymbolListLinesCommand(T, "hello.pas"));
        Mi(B.CreateExecRunCommand(T, false), true);
        Mi(B.CreateGDBShowCommand(T, "language"));
        // The line request below needs the file name as the debug information spells it, so it is
        // taken from the frame.
        const QString bumpFile = FirstField(Mi(B.CreateStackListFramesCommand(T, -1, -1)), "file");
        Mi(B.CreateStackListArgumentsCommand(T, false, -1, -1));
        Mi(B.CreateStackListLocalsCommand(T, pvfAllValues));
        Mi(B.CreateVarCreateCommand(T, "var1", "A", 0));
        Mi(B.CreateVarListChildrenCommand(T, "var1", S.IsLLDB, pvfAllValues));
        Mi(B.CreateDataEvaluateExpressionCommand(T, "BY"));
        Mi(B.CreateDataEvaluateExpressionCommand(T, "A.COUNT"));
        Mi(B.CreateCLInfoLineAddressCommand(T, bumpFile, bump));
        // The run and these two continues each wait for a stop, so the marked line is expected to
        // be reached three times. Breakpoint 1 is then deleted to let the program run to its end.
        Mi(B.CreateExecContinueCommand(T), true);
        Mi(B.CreateExecContinueCommand(T), true);
        Mi(B.CreateBreakDeleteCommand(T, {1}));
        Mi(B.CreateExecContinueCommand(T), true);
    }

    void Loop()
    {
        // Needed before the run: without asynchronous mode gdb would not accept the interrupt
        // request while the program is running.
        Mi(B.CreateGDBSetCommand(T, "mi-async", "on"));
        if (!S.IsLLDB) D.SetPromptAfterStop(false);
        // The notice may already be in the reply to the run request. WaitFor reads only further
        // output, so waiting then would just use up the ten seconds.
        if (!Mi(B.CreateExecRunCommand(T, false)).contains(QLatin1String("thread-group-started")))
            D.WaitFor(QStringLiteral("thread-group-started"), 10000);
        QThread::msleep(500); // let the program reach its loop
        Mi(B.CreateExecInterruptCommand(T), true);
        Mi(B.CreateStackListFramesCommand(T, -1, -1));
        Mi(B.CreateDataEvaluateExpressionCommand(T, "ticks > 0"));
        Mi(B.CreateInterpreterExecCommand(T, ctCLKill));
    }

    void Crash()
    {
        // No breakpoint is set, so the first stop is the crash itself.
        Mi(B.CreateExecRunCommand(T, false), true);
        Mi(B.CreateStackListFramesCommand(T, -1, -1));
        Mi(B.CreateStackListArgumentsCommand(T, false, -1, -1));
        // Page zero is normally not mapped, so this records the reply to a failed memory read.
        Mi(B.CreateDataReadMemoryCommand(T, 0, 4, S.IsLLDB));
        Mi(B.CreateExecContinueCommand(T), true);
    }

    TScenarioSetup S;
    TGDBCommand B;
    TMiDriver D;
};

} // namespace

// These names must match the comparisons in RunScenario.
QStringList ScenarioNames()
{
    return {QStringLiteral("threads"), QStringLiteral("throwcatch"), QStringLiteral("pascal"), QStringLiteral("loop"),
            QStringLiteral("crash")};
}

// Counts while reading, so a marker on the third line gives 3, and the first line holding it wins.
// An unreadable file and a missing marker both give 0.
int MarkerLine(const QString& SourceFile, const QString& Marker)
{
    QFile f(SourceFile);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    int n = 0;
    while (!f.atEnd()) {
        ++n;
        if (QString::fromUtf8(f.readLine()).contains(Marker)) return n;
    }
    return 0;
}

QStringList SyntaxComplaints(const QString& Transcript)
{
    QStringList out;
    for (const QString& l : Transcript.split(QLatin1Char('\n')))
        if (l.contains(QLatin1String("Problem parsing arguments")) || l.contains(QLatin1String("Garbage following")))
            out << l;
    return out;
}

// A front end that does not start gives an empty transcript, which callers take as failure. An
// unknown name is not refused: it yields the settings and load requests alone.
QString RunScenario(const QString& Name, const TScenarioSetup& Setup, QString* Error)
{
    TRun run(Setup);
    if (!run.D.Start(Error)) return {};
    run.Settings();
    // Only "threads" gets program arguments; for the others the empty list makes Load skip that
    // request.
    run.Load(Name == QLatin1String("threads") ? QStringList{"one", "two"} : QStringList{});
    if (Name == QLatin1String("threads")) run.Threads();
    else if (Name == QLatin1String("throwcatch")) run.ThrowCatch();
    else if (Name == QLatin1String("pascal")) run.Pascal();
    else if (Name == QLatin1String("loop")) run.Loop();
    else if (Name == QLatin1String("crash")) run.Crash();
    run.D.Finish();
    return run.D.Transcript();
}
