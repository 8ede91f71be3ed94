// The request builder: command texts, tokens, the builders' lines, the
// expression fix-up and the argument quoting.
#include "nativedebugengine/GDBCommand.h"

#include <gtest/gtest.h>

namespace {

// Checks the builder of debugger requests purely by the text it yields, mostly as tables of calls
// and expected lines. A Create call returns the whole request line and hands its key back through
// the first argument, so one call gives both things to compare. Requests of the MI form carry a
// numeric token in front, made of the command's ordinal and a counter kept in the builder. Console
// requests carry no number, and their key is the line's own text. The tests share no state: each
// makes its own builders, and the exact token values expected depend on a fresh counter and on the
// order of the calls.
TEST(GDBCommandTexts, NamingRuleAndExceptions)
{
    struct Case {
        TMiCommand c;
        const char* text;
    };
    // The text follows the enumerator's name, with a dash before each word, until a row shows
    // otherwise. The XMM register commands share their texts with the plain register commands, so
    // a text alone does not tell which command was meant. The debug hook command keeps "debughook"
    // as one word, and the unknown command has an empty text.
    const Case cases[] = {
        {ctUnknown, ""},
        {ctBreakInsert, "-break-insert"},
        {ctStackListFrames, "-stack-list-frames"},
        {ctGdbExit, "-gdb-exit"},
        {ctExecStepInstruction, "-exec-step-instruction"},
        {ctTargetListAvailableTargets, "-target-list-available-targets"},
        {ctDataListXMMRegisterValues, "-data-list-register-values"},
        {ctDataWriteXMMRegisterValues, "-data-write-register-values"},
        {ctEnableDebugHook, "-enable-debughook"},
        {ctCLInfoLineAddress, "info line"},
        {ctCLSetVariable, "set variable"},
        {ctCLSetEnvironment, "set environment"},
        {ctCLKill, "kill"},
        {ctCLHandle, "handle"},
        {ctCLSetTargetEnvironment, "settings set target.env-vars"},
        {ctCLRegisterWrite, "register write"},
        {ctCLSettingsSet, "settings set"},
        {ctCLSettingsShow, "settings show"},
        {ctCLProcessHandle, "process handle"},
        {ctPidInfo, "-pid-info"},
        {ctTargetInfoAsync, "-target-info-async"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MiCommandText(c.c), QString::fromLatin1(c.text)) << MiCommandName(c.c).toStdString();
}

// Pins the numeric values of the enumerators. Adding or removing one in the middle of the
// enumeration shifts those after it, which changes both what the parser dispatches on and the
// first three digits of the tokens: ctBreakInsert is 7, so its token starts with 007.
TEST(GDBCommandTexts, OrdinalsTheParserDispatchesOn)
{
    struct Case {
        TMiCommand c;
        int ordinal;
    };
    const Case cases[] = {
        {ctBreakInsert, 7},         {ctBreakWatch, 9},       {ctThreadInfo, 16},          {ctThreadListIds, 17},
        {ctThreadSelect, 18},       {ctExecRun, 25},         {ctStackInfoFrame, 29},      {ctStackInfoDepth, 30},
        {ctStackListArguments, 31}, {ctStackListFrames, 32}, {ctStackListLocals, 33},     {ctVarCreate, 35},
        {ctDataDisassemble, 49},    {ctDataReadMemory, 57},  {ctDataReadMemoryBytes, 58}, {ctFileExecAndSymbols, 71},
        {ctTargetAttach, 79},       {ctTargetDetach, 81},    {ctExecAbort, 93},           {ctGdbShow, 95},
        {ctCLInfoLineAddress, 108}, {ctCLKill, 111},
    };
    for (const auto& c : cases) EXPECT_EQ(int(c.c), c.ordinal) << MiCommandName(c.c).toStdString();
    // Every MI text starts with "-", every console text does not.
    for (int i = 1; i < MiCommandCount; ++i) {
        // The cast relies on the ordinals running without gaps up to MiCommandCount. Ordinal 0 is
        // left out by the loop's start.
        const auto c = TMiCommand(i);
        // Comparing the two answers with each other catches both mistakes: an MI command whose
        // text lacks the dash and a console command whose text has one.
        EXPECT_EQ(MiCommandText(c).startsWith('-'), !IsConsoleCommand(c)) << MiCommandName(c).toStdString();
    }
}

TEST(GDBCommandToken, ThirteenDigitsCounterPerBuilderWrapping)
{
    // Two builders are alive at once so that a counter shared between them would show up in the
    // last check.
    TGDBCommand a(gcAMD64), b(gcIA32);
    QString t;
    // Three digits of ordinal and ten of counter: 7 becomes 007 and the first request 0000000001.
    // The command text follows the token without a space.
    EXPECT_EQ(a.CreateBreakInsertCommand(t, QStringLiteral("main"), false, false),
              QStringLiteral("0070000000001-break-insert main"));
    // The key handed back is the token alone, the same digits that open the line.
    EXPECT_EQ(t, QStringLiteral("0070000000001"));
    a.CreateExecContinueCommand(t);
    // The counter runs on across different commands: ordinal 19, second request of this builder.
    EXPECT_EQ(t, QStringLiteral("0190000000002"));
    b.CreateGDBExitCommand(t);
    EXPECT_EQ(t, QStringLiteral("0920000000001")); // its own counter
}

TEST(GDBCommandToken, WrapsAsUnsigned32Bit)
{
    // Deriving from the builder gives access to its counter, which is set two steps before the
    // wrap. Reaching that point by real requests would take over four billion calls.
    struct AtLastValue : TGDBCommand {
        AtLastValue() : TGDBCommand(gcAMD64) { FRequestId = 0xFFFFFFFEu; }
    } c;
    QString t;
    c.CreateExecNextCommand(t);
    // The counter goes up before it is used, so 0xFFFFFFFE gives 4294967295 here. That is the
    // widest 32-bit value and fills the ten digits exactly, which is why the token never outgrows
    // thirteen characters.
    EXPECT_EQ(t, QStringLiteral("0224294967295"));
    c.CreateExecNextCommand(t);
    // The next step wraps to zero, and zero is used as a number like the others rather than
    // skipped. Tokens therefore repeat after 2^32 requests.
    EXPECT_EQ(t, QStringLiteral("0220000000000"));
    c.CreateExecNextCommand(t);
    EXPECT_EQ(t, QStringLiteral("0220000000001"));
}

TEST(GDBCommandBuilders, Lines)
{
    TGDBCommand g(gcAMD64);
    QString t;
    // Cuts off the thirteen characters of the token, so that the rows below can be added, removed
    // or reordered without touching any expected number.
    auto body = [&](const QString& line) { return line.mid(13); };
    struct Case {
        QString got;
        const char* want;
    };
    // The two halves differ in every byte, so swapped halves or a wrong byte order would show.
    // Half 1 is the high one and is printed first: 0x0102030405060708 and then 1122334455667788.
    TXMMRegValue x{};
    x.Int64Reg[0] = 0x1122334455667788LL;
    x.Int64Reg[1] = 0x0102030405060708LL;
    // Some rows carry rules that are easy to miss. A temporary breakpoint on an address is written
    // in decimal, 0x401000 becoming 4198400, while the plain one uses *0x and sixteen digits.
    // Register writes take old and new values and send only what differs: {1, 2, 3} to {1, 5, 3}
    // writes register 1 alone. In expressions "$1F" is a hex number and becomes 0x1F, but "$ab_x"
    // stays a name because of the underscore. A leading plus is dropped and a line break becomes a
    // space. An index of -1 leaves the optional argument out.
    const Case cases[] = {
        {body(g.CreateBreakDeleteCommand(t, {1, 2, 3})), "-break-delete 1 2 3"},
        {body(g.CreateBreakInsertCommand(t, QStringLiteral("main"), true, true)), "-break-insert -f -t main"},
        {body(g.CreateBreakInsertCommand(t, QStringLiteral("t.c"), 12, false)), "-break-insert -f t.c:12"},
        {body(g.CreateBreakInsertCommand(t, QStringLiteral("/a b/t.c"), 12, false)),
         "-break-insert -f \"/a b/t.c:12\""},
        {body(g.CreateBreakInsertCommand(t, std::uint64_t(0x401000), false, false)),
         "-break-insert -f *0x0000000000401000"},
        {body(g.CreateBreakInsertCommand(t, std::uint64_t(0x401000), true, true)), "-break-insert -f -t 4198400"},
        {body(g.CreateCatchLoadCommand(t, QStringLiteral("lib pl\u00fcg.so"))),
         "-catch-load \"\\\\(^\\\\|/\\\\)lib pl\u00fcg\\\\.so$\""},
        {body(g.CreateCatchLoadCommand(t, QStringLiteral("a[1]*.so"))),
         "-catch-load \"\\\\(^\\\\|/\\\\)a\\\\[1\\\\]\\\\*\\\\.so$\""},
        {body(g.CreateObjfileSourcesCommand(t)), "-file-list-exec-source-files --group-by-objfile"},
        {body(g.CreateObjfileSymbolsCommand(t, QStringLiteral("/p/lib a\"b.so"), QStringLiteral("/t/s.txt"))),
         "-interpreter-exec console \"maint print msymbols -objfile \\\"/p/lib a\\\\\\\"b.so\\\" \\\"/t/s.txt\\\"\""},
        {body(g.CreateSymbolInfoCommand(t, ctSymbolListFunctions)), "-symbol-info-functions"},
        {body(g.CreateSymbolInfoCommand(t, ctSymbolListTypes)), "-symbol-info-types"},
        {body(g.CreateSymbolInfoCommand(t, ctSymbolListVariables)), "-symbol-info-variables"},
        {body(g.CreateBreakWatchCommand(t, std::uint64_t(0x10), true, true, false)),
         "-break-watch -a *0x0000000000000010"},
        {body(g.CreateBreakWatchCommand(t, std::uint64_t(0x10), false, true, true)),
         "-break-watch 0x0000000000000010^"},
        {body(g.CreateBreakWatchCommand(t, std::uint64_t(0x10), true, false, false)),
         "-break-watch -r *0x0000000000000010"},
        {body(g.CreateExecArgumentsCommand(t, TStringArray{"a", "b c"})), "-exec-arguments a b c"},
        {body(g.CreateEnvCdCommand(t, QStringLiteral("/tmp/x y"))), "-environment-cd \"/tmp/x y\""},
        {body(g.CreateEnvDirCommand(t, TStringArray{"/s", "/t u"}, true)), "-environment-directory -r /s \"/t u\""},
        {body(g.CreateThreadInfoCommand(t, -1)), "-thread-info"},
        {body(g.CreateThreadInfoCommand(t, 3)), "-thread-info 3"},
        {body(g.CreateExecRunCommand(t, true)), "-exec-run --start"},
        {body(g.CreateExecUntilCommand(t, QStringLiteral("t.c"), -1)), "-exec-until"},
        {body(g.CreateExecUntilCommand(t, QStringLiteral("t.c"), 9)), "-exec-until t.c:9"},
        {body(g.CreateStackInfoDepthCommand(t, 512)), "-stack-info-depth 512"},
        {body(g.CreateStackListArgumentsCommand(t, true, -1, 5)), "-stack-list-arguments 0"},
        {body(g.CreateStackListArgumentsCommand(t, false, 0, 5)), "-stack-list-arguments 1 0 5"},
        {body(g.CreateStackListFramesCommand(t, 1, 1)), "-stack-list-frames 1 1"},
        {body(g.CreateStackListLocalsCommand(t, pvfSimpleValues)), "-stack-list-locals --simple-values"},
        {body(g.CreateVarCreateCommand(t, QStringLiteral("var1"), QStringLiteral("i"), 0)), "-var-create var1 * \"i\""},
        {body(g.CreateVarCreateCommand(t, QStringLiteral("v"), std::uint64_t(0x20), 0x7FF0)),
         "-var-create v 0x0000000000007FF0 *0x0000000000000020"},
        {body(g.CreateVarDeleteCommand(t, QStringLiteral("v"), true)), "-var-delete -c v"},
        {body(g.CreateVarSetFormatCommand(t, QStringLiteral("v"), dvfBinary)), "-var-set-format v binary"},
        {body(g.CreateVarListChildrenCommand(t, QStringLiteral("v"), true, pvfAllValues)),
         "-var-list-children --all-values v 0 5000"},
        {body(g.CreateVarListChildrenCommand(t, QStringLiteral("v"), false, pvfNoValues)), "-var-list-children v"},
        {body(g.CreateVarEvaluateExpressionCommand(t, QStringLiteral("v"), dvfRaw)), "-var-evaluate-expression v"},
        {body(g.CreateVarEvaluateExpressionCommand(t, QStringLiteral("v"), dvfHex)),
         "-var-evaluate-expression -f hexadecimal v"},
        {body(g.CreateVarAssignCommand(t, QStringLiteral("v"), QStringLiteral("int"), QStringLiteral("5"), true)),
         "-var-assign v \"5\""},
        {body(g.CreateVarAssignCommand(t, QStringLiteral("v"), QStringLiteral("int"), QStringLiteral("5"), false)),
         "-var-assign v 5"},
        {body(
             g.CreateVarAssignCommand(t, QStringLiteral("v"), QStringLiteral("char"), QStringLiteral("'a\"b'"), false)),
         "-var-assign v \"a\\\"b\""},
        {body(g.CreateVarAssignCommand(t, QStringLiteral("v"), QStringLiteral("int"), QStringLiteral("1 + 2"), false)),
         "-var-assign v \"1 + 2\""},
        {body(g.CreateVarUpdateCommand(t, QStringLiteral("*"), pvfAllValues)), "-var-update --all-values *"},
        {body(g.CreateDataDisassembleCommand(t, 0x10, 0x20, 0)),
         "-data-disassemble -s 0x0000000000000010 -e 0x0000000000000020 -- 0"},
        {body(g.CreateDataDisassembleLinesCommand(t, 0x10, 4, 1)), "-data-disassemble -s 0x0000000000000010 -n 4 -- 1"},
        {body(g.CreateDataDisassembleCommand(t, QStringLiteral("t.c"), 3, 10, 1)),
         "-data-disassemble -f t.c -l 3 -n 10 -- 1"},
        {body(g.CreateDataEvaluateExpressionCommand(t, QStringLiteral("$1F"))), "-data-evaluate-expression \"0x1F\""},
        {body(g.CreateDataEvaluateExpressionCommand(t, QStringLiteral("$ab_x"))),
         "-data-evaluate-expression \"$ab_x\""},
        {body(g.CreateDataEvaluateExpressionCommand(t, QStringLiteral("*0x10"))), "-data-evaluate-expression *0x10"},
        {body(g.CreateDataEvaluateExpressionCommand(t, QStringLiteral("+x\ny"))), "-data-evaluate-expression \"x y\""},
        {body(g.CreateDataEvaluateExpressionCommand(t, QStringLiteral("sizeof(\"abc\")"))),
         "-data-evaluate-expression \"sizeof(\\\"abc\\\")\""},
        {body(g.CreateDataEvaluateExpressionCommand(t, QStringLiteral("s == \"a\\\\b\""))),
         "-data-evaluate-expression \"s == \\\"a\\\\\\\\b\\\"\""},
        {body(g.CreateDataListRegisterNames(t, {})), "-data-list-register-names"},
        {body(g.CreateDataListRegisterValues(t, TIntegerArray{0, 1, 17}, dvfHex)),
         "-data-list-register-values x 0 1 17"},
        {body(g.CreateDataListXMMRegisterValues(t, 40, dvfNatural)), "-data-list-register-values N 40"},
        {body(g.CreateDataWriteRegisterValues(t, TIntegerArray{0, 1, 2}, TUInt64Array{1, 2, 3}, TUInt64Array{1, 5, 3})),
         "-data-write-register-values x 1 0x0000000000000005"},
        {body(g.CreateDataWriteRegisterValues(t, 16, 0xAB, false)),
         "-data-write-register-values x 16 0x00000000000000AB"},
        {body(g.CreateDataWriteXMMRegisterValues(t, TIntegerArray{40}, TXMMRegValueArray{TXMMRegValue{}},
                                                 TXMMRegValueArray{x})),
         "-data-write-register-values x 40 0x01020304050607081122334455667788"},
        {body(g.CreateDataReadMemoryCommand(t, 0x1000, 16, false)), "-data-read-memory 0x0000000000001000 x 1 1 16"},
        {body(g.CreateDataReadMemoryCommand(t, 0x1000, 8, false, 4, dvfDecimal, 1, 2, QLatin1Char('.'))),
         "-data-read-memory -o 4 0x0000000000001000 d 1 2 8 ."},
        {body(g.CreateDataReadMemoryCommand(t, 0x1000, 16, true)), "-data-read-memory-bytes 0x0000000000001000 16"},
        {body(g.CreateDataInfoLineCommand(t, std::uint64_t(0x10))), "-data-info-line *0x0000000000000010"},
        {body(g.CreateSymbolListLinesCommand(t, QStringLiteral("my file.c"))), "-symbol-list-lines \"my file.c\""},
        {body(g.CreateFileExecAndSymbolsCommand(t, QStringLiteral("/tmp/a\\b"))),
         "-file-exec-and-symbols \"/tmp/a\\\\b\""},
        {body(g.CreateTargetAttachCommand(t, 1234)), "-target-attach 1234"},
        {body(g.CreateGDBSetCommand(t, QStringLiteral("print elements"), QStringLiteral("2048"))),
         "-gdb-set print elements 2048"},
        {body(g.CreateGDBShowCommand(t, QStringLiteral("language"))), "-gdb-show language"},
        {body(g.CreateInterpreterExecCommand(t, ctCLKill)), "-interpreter-exec console kill"},
        {body(g.CreateInterpreterExecCommand(t, ctCLInfoLineAddress)), "-interpreter-exec console \"info line\""},
        {body(g.CreateEnableTimingsCommand(t, QStringLiteral("no"))), "-enable-timings no"},
        {body(g.CreateEnableDebugHookCommand(t, QStringLiteral("yes"))), "-enable-debughook yes"},
    };
    // The expected texts are read as UTF-8 because the catch-load row holds a non-ASCII letter,
    // which Latin-1 would turn into two characters.
    for (const auto& c : cases) EXPECT_EQ(c.got, QString::fromUtf8(c.want));
}

TEST(GDBCommandBuilders, ConsoleLinesAndTheirKeys)
{
    // A 32-bit builder, so the addresses and register values expected below have eight digits.
    TGDBCommand g(gcIA32);
    QString t;
    struct Case {
        QString line;
        QString token;
        const char* want;
    };
    std::vector<Case> cases;
    // The key variable is captured by reference and read inside the body. The Create call is an
    // argument and has finished by then, so the copy stored is the key of that very line, before
    // the next call overwrites it.
    auto add = [&](const QString& line, const char* want) { cases.push_back({line, t, want}); };
    add(g.CreateCLInfoLineAddressCommand(t, QStringLiteral("t.c"), 7), "info line t.c:7");
    // Only the file name is quoted here and the line number stays outside, unlike the MI
    // breakpoint rows, where the quotes enclose both.
    add(g.CreateCLInfoLineAddressCommand(t, QStringLiteral("a b.c"), 7), "info line \"a b.c\":7");
    add(g.CreateCLSetVariableCommand(t, QStringLiteral("x"), QStringLiteral("5")), "set variable x = 5");
    add(g.CreateCLSetVariableCommand(t, QStringLiteral("p"), std::uint64_t(0x10)), "set variable p = 0x00000010");
    add(g.CreateCLSetEnvironmentCommand(t, QStringLiteral("VNQ_DBK_PRESENT"), QStringLiteral("1"), false),
        "set environment VNQ_DBK_PRESENT = 1");
    // The last flag picks the other debugger's wording for the same request: a settings command,
    // with no spaces around the equals sign.
    add(g.CreateCLSetEnvironmentCommand(t, QStringLiteral("VNQ_DBK_PRESENT"), QStringLiteral("1"), true),
        "settings set target.env-vars VNQ_DBK_PRESENT=1");
    add(g.CreateCLKillCommand(t), "kill");
    // The first two flags are stop and pass. Here they are true and false, giving "stop nopass";
    // the next call reverses them and also switches the form, giving "-s false -p true" with the
    // signal name moved to the end.
    add(g.CreateCLHandleCommand(t, QStringLiteral("SIGUSR1"), true, false, false), "handle SIGUSR1 stop nopass");
    add(g.CreateCLHandleCommand(t, QStringLiteral("SIGUSR1"), false, true, true),
        "process handle -s false -p true SIGUSR1");
    add(g.CreateCLSettingsSetCommand(t, QStringLiteral("target.move-to-nearest-code"), QStringLiteral("0")),
        "settings set target.move-to-nearest-code 0");
    add(g.CreateCLSettingsShowCommand(t, QStringLiteral("target.max-children-count")),
        "settings show target.max-children-count");
    // With the last flag set, a register write becomes a console line and the index is turned into
    // a name: 0 is eax on this CPU. Without it the same builder gives the MI form, which keeps the
    // index.
    add(g.CreateDataWriteRegisterValues(t, 0, 0x10, true), "register write eax 0x00000010");
    for (const auto& c : cases) {
        EXPECT_EQ(c.line, QString::fromUtf8(c.want));
        // The key ends in a backslash and the letter n, two characters, not in a real line break.
        // A lookup by key has to use exactly this form.
        EXPECT_EQ(c.token, c.line + QStringLiteral("\\n"));
    }
    // Checked after all the calls above, so a single console request that advanced the counter
    // would fail it. MI numbering therefore has no holes where console requests were sent.
    EXPECT_EQ(g.RequestId(), 0u); // console requests take no token
}

TEST(GDBCommandBuilders, RegisterWriteNamesTheRegisterMeant)
{
    // An index has a meaning only together with a CPU. The checks use indexes near the end of the
    // general registers, such as 29 or 16, where a list borrowed from another CPU would give a
    // wrong name.
    TGDBCommand arm(gcARM64), amd(gcAMD64);
    QString t;
    EXPECT_EQ(arm.CreateDataWriteRegisterValues(t, 29, 1, true),
              QStringLiteral("register write fp 0x0000000000000001"));
    EXPECT_EQ(amd.CreateDataWriteRegisterValues(t, 16, 1, true),
              QStringLiteral("register write rip 0x0000000000000001"));
    // Each CPU's own list names the register; a name the front end gave
    // passes as it stands.
    TGDBCommand ia32(gcIA32), arm32(gcARM32);
    EXPECT_EQ(ia32.CreateDataWriteRegisterValues(t, 8, 1, true), QStringLiteral("register write eip 0x00000001"));
    EXPECT_EQ(arm32.CreateDataWriteRegisterValues(t, 15, 1, true), QStringLiteral("register write pc 0x00000001"));
    EXPECT_EQ(amd.CreateCLRegisterWriteCommand(t, QStringLiteral("r13"), 2),
              QStringLiteral("register write r13 0x0000000000000002"));
    // Only the lowest byte is set, so its place in the text shows the byte order: 0xff has to come
    // first, followed by fifteen zero bytes.
    TXMMRegValue v{};
    v.ByteReg[0] = 0xFF;
    // Vector registers take their bytes, low first: LLDB refuses a number.
    EXPECT_EQ(
        amd.CreateDataWriteXMMRegisterValues(t, 3, v, true),
        QStringLiteral("register write xmm3 '{0xff 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 "
                       "0x00 0x00}'"));
    // An x87 register takes ten bytes: the eight of the significand, low first, and then the two
    // of sign and exponent, so 0x3fff ends the list as 0xff 0x3f.
    EXPECT_EQ(
        amd.CreateCLRegisterWriteCommand(t, QStringLiteral("st2"), TFPURegValue::Of(0xc000000000000001ull, 0x3fff)),
        QStringLiteral("register write st2 '{0x01 0x00 0x00 0x00 0x00 0x00 0x00 0xc0 0xff 0x3f}'"));
}

TEST(GDBCommandBuilders, WideRegisterAssignmentsForGdb)
{
    // Each x87 value as a C expression of exactly that value.
    struct Case {
        // The 64-bit significand, whose top bit is the explicit integer bit of the x87 format.
        std::uint64_t low;
        // The sign in bit 15 and below it the exponent, biased by 16383.
        std::uint16_t high;
        const char* want;
    };
    // The significand is written as an integer, so the power of two is the exponent less 16383 and
    // less 63. For 1.5 that is 16383 - 16383 - 63 = -63; for -2.25 the field is 0x4000, giving
    // -62; for the largest, 32766 - 16383 - 63 = 16320. A zero exponent field counts as 1, hence
    // -16445 for denormals. Infinities, NaNs and minus zero are written as divisions instead. A
    // NaN's own bits are lost on the way.
    const Case cases[] = {
        {0xc000000000000000ull, 0x3fff, "0xc000000000000000p-63l"},    // 1.5
        {0x9000000000000000ull, 0xc000, "-0x9000000000000000p-62l"},   // -2.25
        {0x8000000000000001ull, 0x3fff, "0x8000000000000001p-63l"},    // 1 + 2^-63
        {0xffffffffffffffffull, 0x7ffe, "0xffffffffffffffffp+16320l"}, // the largest
        {0x1ull, 0x0000, "0x1p-16445l"},                               // the smallest denormal
        {0xdeadbeefull, 0x8000, "-0xdeadbeefp-16445l"},                // a negative denormal
        {0x4000000000000000ull, 0x3fff, "0x4000000000000000p-63l"},    // an unnormal: its value
        {0, 0x0000, "0x0p+0l"},
        {0, 0x8000, "-1.0l/(1.0l/0)"}, // signed zeros
        {0x8000000000000000ull, 0x7fff, "1.0l/0"},
        {0x8000000000000000ull, 0xffff, "-1.0l/0"},
        {0xc000000012345678ull, 0x7fff, "0.0l/0"}, // a NaN: the default NaN
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGDBCommand::X87Expression(TFPURegValue::Of(c.low, c.high)), QString::fromLatin1(c.want)) << c.want;

    // Only the 64-bit halves that changed.
    TXMMRegValue a{}, b{};
    // Only the high half differs, so a single assignment with index 1 is expected. The cast is
    // there because the half is stored signed while the constant has its top bit set; the text
    // still shows it as unsigned hex.
    b.Int64Reg[1] = std::int64_t(0x8877665544332211ull);
    EXPECT_EQ(TGDBCommand::XMMAssignments(QStringLiteral("xmm3"), a, b),
              TStringArray{QStringLiteral("$xmm3.v2_int64[1] = 0x8877665544332211")});
    // Now both halves differ from the old value, which makes two assignments.
    b.Int64Reg[0] = 1;
    EXPECT_EQ(TGDBCommand::XMMAssignments(QStringLiteral("xmm3"), a, b).size(), 2);
    // Equal values give an empty list, so there may be nothing to send at all.
    EXPECT_TRUE(TGDBCommand::XMMAssignments(QStringLiteral("xmm3"), b, b).isEmpty());

    // All in one request, in C whatever the session's language.
    TGDBCommand g(gcAMD64);
    QString t;
    // The assignments are joined by commas into one C expression, so the two of them use one
    // token.
    const QString line = g.CreateRegisterAssignments(
        t, {QStringLiteral("$st0 = 0x1p-16445l"), QStringLiteral("$xmm1.v2_int64[0] = 0x1")});
    // The expected line is built from the key handed back, so this check does not depend on the
    // counter's value.
    EXPECT_EQ(
        line,
        t + QStringLiteral("-data-evaluate-expression --language c \"$st0 = 0x1p-16445l, $xmm1.v2_int64[0] = 0x1\""));
}

TEST(GDBCommandBuilders, AddressWidthPerCPU)
{
    // The digit count sets the zero padding of addresses and register values: 0x10 is written as
    // 0x00000010 on the 32-bit CPUs and with sixteen digits on the 64-bit ones.
    EXPECT_EQ(TGDBCommand(gcIA32).AddressDigits(), 8);
    EXPECT_EQ(TGDBCommand(gcARM32).AddressDigits(), 8);
    EXPECT_EQ(TGDBCommand(gcAMD64).AddressDigits(), 16);
    EXPECT_EQ(TGDBCommand(gcARM64).AddressDigits(), 16);
    TGDBCommand g(gcIA32);
    // The value needs nine digits where this CPU pads to eight, so it comes out whole. The text
    // has no 0x in front; the callers' lines show it added.
    EXPECT_EQ(g.Hex(0xABCDEF123ull), QStringLiteral("ABCDEF123")); // at least, never cut
}

TEST(GDBCommandBuilders, XMMRegisterEqualComparesAllBytes)
{
    TXMMRegValue a{}, b{};
    EXPECT_TRUE(XMMRegisterEqual(a, b));
    // The last of the sixteen bytes is changed, so a comparison that looked only at the low half
    // would still call the two equal.
    b.ByteReg[15] = 1;
    EXPECT_FALSE(XMMRegisterEqual(a, b));
    // The shared dummy value has to stay all zero, equal to a freshly initialised register.
    EXPECT_TRUE(XMMRegisterEqual(a, DummyXMMRegValue));
}

TEST(GDBCommandQuoting, ArgumentsReadBackUnchanged)
{
    // Plain where nothing needs quoting, C-string otherwise.
    EXPECT_EQ(MiArgument(QStringLiteral("main.c:12")), QStringLiteral("main.c:12"));
    // An empty argument becomes a pair of quotes; written as nothing, it would vanish from the
    // line and the arguments after it would move up.
    EXPECT_EQ(MiArgument(QString()), QStringLiteral("\"\""));
    // Line breaks must be escaped as well as quotes and backslashes, because an MI request ends at
    // the first real line break.
    EXPECT_EQ(MiQuoted(QStringLiteral("a\"b\\c\r\nd")), QStringLiteral("\"a\\\"b\\\\c\\r\\nd\""));
}

} // namespace
