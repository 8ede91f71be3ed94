// Result objects: each reader against the fields its command answers.
#include "RecordingProcess.h"

#include <gtest/gtest.h>

namespace {

// Feeds "^done," + Fields to Result under a fresh token; answers the error flag.
bool Read(TGDBResult& Result, const QString& Fields, TRecordingProcess::Dialect D = TRecordingProcess::Linux)
{
    // Each call makes its own recorder, so the fixed token "1" cannot clash with an earlier read.
    // Wait registers Result under that token before Feed delivers the line that carries it.
    auto p = MakeRecorder(D);
    p->Wait(QStringLiteral("1"), &Result);
    p->Feed(QStringLiteral("1^done,") + Fields + QStringLiteral("\n"));
    // Checked for rejected replies too: a reader that flags an error must still mark its result
    // available, or a waiting caller would not be released.
    EXPECT_TRUE(Result.IsAvailable());
    return !Result.Error;
}

TEST(GDBResult, StackFramesAreStoredByLevel)
{
    // The reply names level 1 only. The array still gets two entries, with a default frame at
    // index 0, so an index is always the frame's level.
    TStackListFramesResult r;
    ASSERT_TRUE(
        Read(r, QStringLiteral(R"x(stack=[frame={level="1",addr="0x20",func="caller",file="t.c",line="9"}])x")));
    ASSERT_EQ(r.Frames.size(), 2);
    EXPECT_EQ(r.Frames[0], TGDBStackFrame());
    EXPECT_EQ(r.Frames[1].Header, QStringLiteral("caller"));
    EXPECT_EQ(r.Frames[1].Location, (TGDBLocation{9, "t.c", 0x20}));
}

TEST(GDBResult, StackArgumentsByLevelInBothForms)
{
    TStackListArgumentsResult r;
    // Level 0 has name and value pairs, level 2 has bare names, and level 1 is absent. Absent
    // levels become empty entries, and bare names get empty values.
    ASSERT_TRUE(Read(
        r,
        QStringLiteral(
            R"x(stack-args=[frame={level="0",args=[{name="a",value="1"},{name="s",value="0x10 \"x,y\""}]},frame={level="2",args=[name="argc",name="argv"]}])x")));
    ASSERT_EQ(r.Arguments.size(), 3);
    // The comma inside the quoted value does not split it, and the escaped quotes come back as
    // plain ones.
    EXPECT_EQ(r.Arguments[0].NameValues, (TNameValueArray{{"a", "1"}, {"s", "0x10 \"x,y\""}}));
    EXPECT_TRUE(r.Arguments[1].NameValues.isEmpty());
    EXPECT_EQ(r.Arguments[2].NameValues, (TNameValueArray{{"argc", ""}, {"argv", ""}}));
}

TEST(GDBResult, LocalsInBothForms)
{
    TStackListLocalsResult a, b, c;
    ASSERT_TRUE(Read(a, QStringLiteral(R"x(locals=[name="i",name="t"])x")));
    EXPECT_EQ(a.Locals, (TStringArray{"i", "t"}));
    // The tuple form carries values as well, but Locals keeps the names only, so both dialects end
    // in the same list.
    ASSERT_TRUE(Read(b, QStringLiteral(R"x(locals=[{name="i",value="0"},{name="t",value="{...}"}])x"),
                     TRecordingProcess::Apple));
    EXPECT_EQ(b.Locals, (TStringArray{"i", "t"}));
    // A reply without a locals field is no error; it reads as a frame with no locals.
    ASSERT_TRUE(Read(c, QStringLiteral(R"x(other="1")x")));
    EXPECT_TRUE(c.Locals.isEmpty());
}

// A reported count of 10000 is stored as 5000, both when a variable is created and when its
// children are counted.
TEST(GDBResult, ChildCountsAreCapped)
{
    TVarCreateResult create;
    ASSERT_TRUE(
        Read(create, QStringLiteral(R"x(name="var1",numchild="10000",value="{...}",type="big",thread-id="1")x")));
    EXPECT_EQ(create.NumChild, 5000);
    // ValueDefined depends on the text being non-empty: the placeholder "{...}" counts as a value,
    // while value="" below does not.
    EXPECT_TRUE(create.ValueDefined);
    EXPECT_EQ(create.VarType, QStringLiteral("big"));
    TVarInfoNumChildrenResult n;
    ASSERT_TRUE(Read(n, QStringLiteral(R"x(numchild="10000")x")));
    EXPECT_EQ(n.Count, 5000);
    TVarCreateResult empty;
    ASSERT_TRUE(Read(empty, QStringLiteral(R"x(name="v",numchild="0",value="",type="int")x")));
    EXPECT_FALSE(empty.ValueDefined);
}

TEST(GDBResult, ListChildren)
{
    TVarListChildrenResult r, missing, none;
    ASSERT_TRUE(Read(
        r,
        QStringLiteral(
            R"x(numchild="2",children=[child={name="v.a",exp="a",numchild="0",value="1",type="int"},child={name="v.b",exp="b",numchild="3",type="T"}],has_more="0")x")));
    ASSERT_EQ(r.Children.size(), 2);
    EXPECT_EQ(r.Children[1], (TGDBVarChild{"v.b", "b", 3, "T"}));
    // Two announced children without a children field are an error, whereas zero children need no
    // such field, as the next line shows.
    EXPECT_FALSE(Read(missing, QStringLiteral(R"x(numchild="2")x")));
    EXPECT_TRUE(Read(none, QStringLiteral(R"x(numchild="0")x")));
}

TEST(GDBResult, ThreadsAndIds)
{
    // Built with true, the reader leaves Names empty, though it reads the same reply as info.
    TThreadInfoResult info, states(true);
    const QString fields = QStringLiteral(
        R"x(threads=[{id="2",target-id="Thread 0x7ffff7a00640 (LWP 10)",name="t",frame={level="0"},state="stopped",core="1"},{id="1",target-id="process.42",state="running"},{target-id="no id"}],current-thread-id="1")x");
    ASSERT_TRUE(Read(info, fields));
    // The ids keep the order of the reply, and the third entry is skipped because it has no id.
    // Names and States skip it as well, so the three arrays stay parallel.
    EXPECT_EQ(info.Ids, (TIntegerArray{2, 1}));
    // The leading "Thread " and "process." are cut from the target id; text with neither, such as
    // "plain" below, passes unchanged.
    EXPECT_EQ(info.Names, (TStringArray{"0x7ffff7a00640 (LWP 10)", "42"}));
    EXPECT_EQ(info.States, (TStringArray{"stopped", "running"}));
    ASSERT_TRUE(Read(states, fields));
    EXPECT_TRUE(states.Names.isEmpty());
    EXPECT_EQ(TThreadInfoResult::FixupName(QStringLiteral("plain")), QStringLiteral("plain"));

    TThreadListIdsResult ids;
    ASSERT_TRUE(Read(
        ids,
        QStringLiteral(
            R"x(thread-ids={thread-id="3",thread-id="1"},threads={thread={thread-id="1",state="stopped",unique-id="u1"}},current-thread-id="1",number-of-threads="2")x")));
    // The order comes from thread-ids, and the details are matched by id from the threads field.
    // Thread 3 has no details, so it gets empty strings and the arrays keep equal lengths.
    EXPECT_EQ(ids.Ids, (TIntegerArray{3, 1}));
    EXPECT_EQ(ids.States, (TStringArray{"", "stopped"}));
    EXPECT_EQ(ids.Names, (TStringArray{"", "u1"}));
}

TEST(GDBResult, SmallReaders)
{
    TPidInfoResult pid, nopid;
    EXPECT_TRUE(Read(pid, QStringLiteral(R"x(process-id="77")x")));
    EXPECT_EQ(pid.Pid, 77);
    EXPECT_FALSE(Read(nopid, QStringLiteral(R"x(x="1")x")));
    TTargetInfoAsyncResult yes, no;
    Read(yes, QStringLiteral(R"x(can_async="true")x"));
    // Only the word "true" switches the flag on; "1" reads as false.
    Read(no, QStringLiteral(R"x(can_async="1")x"));
    EXPECT_TRUE(yes.AsyncTarget);
    EXPECT_FALSE(no.AsyncTarget);
    // The constructor takes the thread that was asked for. A reply naming thread 2 satisfies
    // sel(2) but is an error for wrong(3).
    TThreadSelectResult sel(2), wrong(3);
    EXPECT_TRUE(Read(sel, QStringLiteral(R"x(new-thread-id="2",frame={level="1",addr="0x10",file="t.c",line="4"})x")));
    EXPECT_EQ(sel.FrameIndex, 1);
    EXPECT_EQ(sel.Location, (TGDBLocation{4, "t.c", 0x10}));
    EXPECT_FALSE(Read(wrong, QStringLiteral(R"x(new-thread-id="2",frame={level="1"})x")));
    TStackInfoDepthResult depth, nodepth;
    EXPECT_TRUE(Read(depth, QStringLiteral(R"x(depth="12")x")));
    EXPECT_EQ(depth.Depth, 12);
    // A depth that is not a number is an error and is not taken as zero.
    EXPECT_FALSE(Read(nodepth, QStringLiteral(R"x(depth="x")x")));
    TDataInfoLineResult line;
    Read(line, QStringLiteral(R"x(start="0x100",end="0x108",line="7",file="t.c")x"));
    // The size is the end address less the start address: 0x108 - 0x100 = 8.
    EXPECT_EQ(line.Size(), 8u);
    TVarShowAttributesResult gdbAttr, lldbAttr;
    Read(gdbAttr, QStringLiteral(R"x(attr="editable")x"));
    // The LLDB dialect answers in status where gdb uses attr, and both must lead to the same flag.
    Read(lldbAttr, QStringLiteral(R"x(status="editable")x"), TRecordingProcess::LLDBLinux);
    EXPECT_TRUE(gdbAttr.Editable);
    EXPECT_TRUE(lldbAttr.Editable);
    TVarInfoPathExpressionResult path;
    Read(path, QStringLiteral(R"x(path_expr="((s).a)")x"));
    EXPECT_EQ(path.Expr, QStringLiteral("((s).a)"));
    TGdbShowResult show;
    Read(show, QStringLiteral(R"x(value="auto; currently c")x"));
    EXPECT_EQ(show.Value, QStringLiteral("auto; currently c"));
    TBreakWatchResult watch;
    EXPECT_TRUE(Read(watch, QStringLiteral(R"x(wpt={number="3",exp="*0x10"})x")));
    EXPECT_EQ(watch.Breakpoint, 3);
    // A watchpoint's number arrives under wpt, hw-awpt or hw-rwpt, depending on its kind. A plain
    // bkpt field is none of these and makes the read fail.
    TBreakWatchResult access, read, none;
    EXPECT_TRUE(Read(access, QStringLiteral(R"x(hw-awpt={number="4",exp="total"})x")));
    EXPECT_EQ(access.Breakpoint, 4);
    EXPECT_TRUE(Read(read, QStringLiteral(R"x(hw-rwpt={number="5",exp="total"})x")));
    EXPECT_EQ(read.Breakpoint, 5);
    EXPECT_FALSE(Read(none, QStringLiteral(R"x(bkpt={number="6"})x")));
    TBreakInsertResult matches;
    // With several matches the reply has repeated b fields, and each one adds its address in turn.
    EXPECT_TRUE(Read(matches, QStringLiteral(R"x(matches={b={addr="0x10"},b={addr="0x20"}})x")));
    EXPECT_EQ(matches.Addresses, (TAddressArray{0x10, 0x20}));
}

TEST(GDBResult, SymbolLines)
{
    TSymbolListLinesResult plain, withPc(true);
    const QString f =
        QStringLiteral(R"x(lines=[{pc="0x1129",line="3"},{pc="0x1131",line="-1"},{pc="0x1135",line="4"}])x");
    ASSERT_TRUE(Read(plain, f));
    // The entry with line -1 is dropped together with its address 0x1131, so Lines[i] and
    // Addresses[i] still belong together when addresses are requested.
    EXPECT_EQ(plain.Lines, (TIntegerArray{3, 4}));
    EXPECT_TRUE(plain.Addresses.isEmpty());
    ASSERT_TRUE(Read(withPc, f));
    EXPECT_EQ(withPc.Addresses, (TAddressArray{0x1129, 0x1135}));
}

TEST(GDBResult, VarUpdateStopsAtTheFirstOutOfScope)
{
    TVarUpdateResult r, apple;
    ASSERT_TRUE(Read(
        r,
        QStringLiteral(
            R"x(changelist=[{name="a",value="1",in_scope="true"},{name="b",in_scope="false"},{name="c",in_scope="true"}])x")));
    EXPECT_TRUE(r.OutOfScope);
    // Reading ends at b, which is itself recorded, giving two changes. The entry for c is not
    // reached, although it is in scope.
    EXPECT_EQ(r.Changes.size(), 2);
    // Apple's dialect wraps each change in a varobj field; the reader has to look through that
    // wrapper.
    ASSERT_TRUE(Read(apple, QStringLiteral(R"x(changelist=[varobj={name="a",value="2",in_scope="true"}])x"),
                     TRecordingProcess::Apple));
    EXPECT_FALSE(apple.OutOfScope);
    EXPECT_EQ(apple.Changes, (TNameValueArray{{"a", "2"}}));
}

TEST(GDBResult, Memory)
{
    TDataReadMemoryResult mem, bytes(true), nothing, odd(true);
    ASSERT_TRUE(Read(
        mem, QStringLiteral(
                 R"x(addr="0x10",nr-bytes="4",total-bytes="4",memory=[{addr="0x10",data=["1","-1","0x7f","200"]}])x")));
    // Elements may be signed decimal, unsigned decimal or hex, and each becomes one byte: "-1" is
    // stored as 255, "0x7f" as 127 and "200" as 200.
    EXPECT_EQ(mem.Data, (TDataByteArray{1, 255, 127, 200}));
    ASSERT_TRUE(Read(bytes, QStringLiteral(R"x(memory=[{begin="0x10",offset="0x0",end="0x13",contents="00ff7a"}])x"),
                     TRecordingProcess::LLDBLinux));
    // Passing true to the constructor changes the command as well as the format: contents holds
    // two hex digits per byte, so "00ff7a" gives 0, 255 and 0x7a.
    EXPECT_EQ(bytes.Command(), ctDataReadMemoryBytes);
    EXPECT_EQ(bytes.Data, (TDataByteArray{0, 255, 0x7a}));
    // A reply with no memory field succeeds and yields no data, unlike contents that are present
    // but malformed, as in "0g" below.
    EXPECT_TRUE(Read(nothing, QStringLiteral(R"x(nr-bytes="0")x")));
    EXPECT_FALSE(Read(odd, QStringLiteral(R"x(memory=[{contents="0g"}])x")));
}

TEST(GDBResult, Disassembly)
{
    TDataDisassembleResult plain, src(true);
    ASSERT_TRUE(Read(
        plain,
        QStringLiteral(
            R"x(asm_insns=[{address="0x10",func-name="main",offset="0",inst="push   %rbp"},{address="0x11",inst="mov    %rsp,%rbp"},{address="0x14",size="2",inst="nop"}])x")));
    ASSERT_EQ(plain.Instructions.size(), 3);
    // Without a size field the size is the distance to the next instruction: 0x11 - 0x10 = 1 here
    // and 0x14 - 0x11 = 3 for the second. The last one has no successor, and its size of 2 comes
    // from the reply.
    EXPECT_EQ(plain.Instructions[0], (TGDBDisassembleData{0x10, 1, "push   %rbp", 0, ""}));
    EXPECT_EQ(plain.Instructions[1].Size, 3);
    EXPECT_EQ(plain.Instructions[2].Size, 2);
    ASSERT_TRUE(Read(
        src,
        QStringLiteral(
            R"x(asm_insns=[src_and_asm_line={line="5",file="t.c",fullname="/s/t.c",line_asm_insn=[{address="0x10",inst="a"},{address="0x12",inst="b"}]},src_and_asm_line={line="6",file="t.c",line_asm_insn=[]}])x")));
    ASSERT_EQ(src.Instructions.size(), 2);
    EXPECT_EQ(src.Instructions[0].Line, 5);
    EXPECT_EQ(src.Instructions[0].Source, QStringLiteral("t.c"));
    // Only the first instruction of a group carries the line and file; the following ones have 0
    // and an empty name.
    EXPECT_EQ(src.Instructions[1].Line, 0);
    EXPECT_TRUE(src.Instructions[1].Source.isEmpty());
}

TEST(GDBResult, RegisterValuesInRequestOrder)
{
    // Registers 0, 2 and 8 are in the reply but were not requested, so they are passed over.
    TDataListRegisterValuesResult r(TIntegerArray{1, 3, 7});
    ASSERT_TRUE(Read(
        r,
        QStringLiteral(
            R"x(register-values=[{number="0",value="0x5"},{number="1",value="0x10"},{number="2",value="9"},{number="3",value="-1"},{number="8",value="1"}])x")));
    // The text "-1" reads as all 64 bits set. Since a missing register shortens the array, a
    // caller has to check the size before indexing by request position.
    EXPECT_EQ(r.Values, (TUInt64Array{0x10, ~std::uint64_t(0)})); // 7 missing: shorter
    TDataListRegisterValuesResult cpsr(TIntegerArray{0, 25});
    Read(cpsr, QStringLiteral(R"x(register-values=[{number="0",value="1"},{number="25",value="{0x60000010, N=0}"}])x"));
    // A flags register may come as a tuple; the number right after the brace is its value.
    EXPECT_EQ(cpsr.Values, (TUInt64Array{1, 0x60000010}));
    TDataListRegisterValuesResult one(16, false);
    Read(one, QStringLiteral(R"x(register-values=[{number="16",value="0x401000"}])x"));
    // The constructor for a single register puts its answer in Value and not in the Values array.
    EXPECT_EQ(one.Value, 0x401000u);
}

TEST(GDBResult, XMMValues)
{
    TDataListXMMRegisterValuesResult r(TIntegerArray{40, 41});
    ASSERT_TRUE(Read(
        r,
        QStringLiteral(
            R"x(register-values=[{number="40",value="{v8_bfloat16 = {0x1, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0}, v8_half = {0x1, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0}, v4_float = {0x1, 0x0, 0x0, 0x0}, v2_double = {0x1, 0x0}, v16_int8 = {0x1, 0x0, 0x2, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0}, v8_int16 = {0x1, 0x2, 0x0, 0x0, 0x0, 0x0, 0x0, 0xffff}, v4_int32 = {0x20001, 0x0, 0x0, 0xffff0000}, v2_int64 = {0x20001, 0xffff000000000000}, uint128 = 0xffff0000000000000000000000020001}"},{number="41",value="0x1234"}])x")));
    ASSERT_EQ(r.Values.size(), 2);
    // The words must come from v8_int16. The v8_bfloat16 and v8_half fields also start with 0x1
    // but continue with zeros, so the 2 in word 1 and 0xffff in word 7 tell the fields apart.
    EXPECT_EQ(r.Values[0].WordReg[0], 1);
    EXPECT_EQ(r.Values[0].WordReg[1], 2);
    EXPECT_EQ(r.Values[0].WordReg[7], 0xffff);
    // A plain number in place of a tuple fills the low part, and the rest of the register reads as
    // zero.
    EXPECT_EQ(r.Values[1].LongReg[0], 0x1234u);
    EXPECT_EQ(r.Values[1].LongReg[1], 0u);
    // LLDB's front end: the tuple starts with its words.
    TDataListXMMRegisterValuesResult lldb(41);
    ASSERT_TRUE(Read(
        lldb,
        QStringLiteral(
            R"x(register-values=[{number="41",value="{v8_int16 = {0xcdef, 0x89ab, 0x4567, 0x123, 0xba98, 0xfedc, 0x3210, 0x7654}, v4_int32 = {0x89abcdef, 0x1234567, 0xfedcba98, 0x76543210}, uint128 = 0x76543210fedcba980123456789abcdef}"}])x")));
    // Each long joins two words, the lower one first: 0xcdef and 0x89ab give 0x89abcdef, and the
    // last pair, 0x3210 and 0x7654, gives 0x76543210.
    EXPECT_EQ(lldb.Value.LongReg[0], 0x89abcdefu);
    EXPECT_EQ(lldb.Value.LongReg[3], 0x76543210u);
}

TEST(GDBResult, X87ValuesKeepAllEightyBits)
{
    // An 80-bit value is kept as its low 64 bits and its high 16 bits. For 0x3fffc000000000000000
    // the last 16 hex digits go to low and the leading 3fff to high.
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t low;
        std::uint16_t high;
    };
    const Case cases[] = {
        {"0x3fffc000000000000000", true, 0xc000000000000000ull, 0x3fff},     // gdb: 1.5
        {"0xffff8000000000000000", true, 0x8000000000000000ull, 0xffff},     // -infinity
        {"0x1", true, 1, 0},                                                 // smallest denormal
        {"0x00003fffc000000000000000", true, 0xc000000000000000ull, 0x3fff}, // leading zeros
        {"0x37f", true, 0x37f, 0},                                           // a control word
        {"895", true, 895, 0},
        // LLDB: the bytes in the tuple's "uint128" field.
        {"{v8_int16 = {0x0, 0x0, 0x0, 0xc000, 0x3fff}, v4_int32 = {0x0, 0xc0000000}, uint128 = 0x3fffc000000000000000}",
         true, 0xc000000000000000ull, 0x3fff},
        {"0x13fffc000000000000000", false, 0, 0}, // 81 bits
        {"0x3fffg000000000000000", false, 0, 0},
        {"-2.25", false, 0, 0},
        {"{v8_int16 = {0x0}}", false, 0, 0},
        {"0x", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts from a non-zero value, so the rejected cases prove that ParseValue clears its
        // output and does not leave the old content there.
        TFPURegValue v = TFPURegValue::Of(7, 7);
        EXPECT_EQ(TDataListFPURegisterValuesResult::ParseValue(QString::fromLatin1(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, TFPURegValue::Of(c.low, c.high)) << c.text;
    }
    // In request order; a value that does not parse reads as zero.
    TDataListFPURegisterValuesResult r(TIntegerArray{24, 25, 32});
    ASSERT_TRUE(Read(
        r,
        QStringLiteral(
            R"x(register-values=[{number="24",value="0xc0009000000000000000"},{number="25",value="bad"},{number="32",value="0x37f"}])x")));
    // The unreadable register 25 keeps its place as a zero value and the reply as a whole still
    // succeeds, so the positions match the requested ids.
    EXPECT_EQ(r.Values, (TFPURegValueArray{TFPURegValue::Of(0x9000000000000000ull, 0xc000), TFPURegValue{},
                                           TFPURegValue::Of(0x37f)}));
    TDataListFPURegisterValuesResult one(24);
    ASSERT_TRUE(Read(one, QStringLiteral(R"x(register-values=[{number="24",value="0x4000c90fdaa22168c235"}])x")));
    EXPECT_EQ(one.Value, TFPURegValue::Of(0xc90fdaa22168c235ull, 0x4000));
}

TEST(GDBResult, RegisterNameMapping)
{
    TDataListRegisterNamesResult r(gcAMD64);
    // rbx and rcx swapped, rdx missing, an empty name keeps its place.
    QString names = QStringLiteral(R"x(register-names=["rax","rcx","rbx","","rsi","rdi")x");
    // Positions 6 to 13. The ten names added next take 14 to 23, which puts rip at 16 and leaves
    // the first x87 register at 24.
    for (int i = 8; i <= 15; ++i) names += QStringLiteral(",\"r%1\"").arg(i);
    names += QStringLiteral(R"x(,"rbp","rsp","rip","eflags","cs","ss","ds","es","gs","fs")x");
    while (names.count(',') < 23) names += QStringLiteral(",\"\"");
    names += QStringLiteral(
        R"x(,"st0","st1","st2","st3","st4","st5","st6","st7","fctrl","fstat","ftag","fiseg","fioff","foseg","fooff","fop")x");
    // The sixteen names from st0 to fop occupy 24 to 39, so xmm0 lands on 40 and mxcsr on 56, the
    // first and last ids checked below.
    names += QStringLiteral(
        R"x(,"xmm0","xmm1","xmm2","xmm3","xmm4","xmm5","xmm6","xmm7","xmm8","xmm9","xmm10","xmm11","xmm12","xmm13","xmm14","xmm15","mxcsr"])x");
    ASSERT_TRUE(Read(r, names));
    const TIntegerArray ids = r.GetRegisterIds();
    // There is one id per entry of AMD64Registers, in that table's order, whatever order the front
    // end lists its names in.
    ASSERT_EQ(ids.size(), AMD64Registers.size());
    EXPECT_EQ(ids[0], 0);   // rax
    EXPECT_EQ(ids[1], 2);   // rbx, found further on
    EXPECT_EQ(ids[2], 1);   // rcx: at the walk position, which did not move for rbx
    // A missing register answers 0, the same number as rax here, so the id alone does not tell the
    // two apart.
    EXPECT_EQ(ids[3], 0);   // rdx missing
    EXPECT_EQ(ids[16], 16); // rip
    EXPECT_EQ(r.GetFPURegisterIds().first(), 24);
    EXPECT_EQ(r.GetXMMRegisterIds().first(), 40);
    EXPECT_EQ(r.GetXMMRegisterIds().last(), 56);
    // ARM64 has no x87 registers, so the list is empty even before a reply has been read.
    EXPECT_TRUE(TDataListRegisterNamesResult(gcARM64).GetFPURegisterIds().isEmpty());
}

// The ARM tables over the names real front ends give: Apple's debug server
// and lldb's own AArch64 names (fp, lr), a gdb stub's target description
// (x29, x30, as qemu and gdbserver send it), gdb's ARM list with the
// unnamed FPA slots before cpsr, and r13 to r15 for sp, lr and pc.
TEST(GDBResult, ARMRegisterNamesMapByNameOrArchitecturalName)
{
    // Builds the reply field from a list. An empty string becomes a quoted empty name, which still
    // takes up a position.
    const auto names = [](const QStringList& List) {
        QStringList quoted;
        for (const QString& n : List) quoted << QLatin1Char('"') + n + QLatin1Char('"');
        return QStringLiteral("register-names=[") + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    const auto xs = [](int Last) {
        QStringList l;
        for (int i = 0; i <= Last; ++i) l << QStringLiteral("x%1").arg(i);
        return l;
    };
    const auto rs = [](int Last) {
        QStringList l;
        for (int i = 0; i <= Last; ++i) l << QStringLiteral("r%1").arg(i);
        return l;
    };
    QStringList fpa;
    for (int i = 0; i < 9; ++i) fpa << QString();
    struct Case {
        const char* Name;
        TGDBCPU CPU;
        QStringList Front;
        QList<std::int32_t> Ids;
    };
    // Thirty-four ids cover x0 to x30, sp, pc and cpsr. The trailing v0 or fpsr in the front ends'
    // lists must not add to them.
    QList<std::int32_t> straight34, straight17;
    for (int i = 0; i < 34; ++i) straight34 << i;
    for (int i = 0; i < 17; ++i) straight17 << i;
    // r0 to r12, sp, lr and pc take positions 0 to 15 and the nine unnamed slots 16 to 24, so cpsr
    // is found at 25.
    QList<std::int32_t> gdbArm = straight17.mid(0, 16);
    gdbArm << 25;
    const Case cases[] = {
        {"lldb AArch64", gcARM64, xs(28) + QStringList{"fp", "lr", "sp", "pc", "cpsr", "v0"}, straight34},
        {"gdb stub AArch64", gcARM64, xs(30) + QStringList{"sp", "pc", "cpsr", "fpsr"}, straight34},
        {"gdb ARM", gcARM32, rs(12) + QStringList{"sp", "lr", "pc"} + fpa + QStringList{"cpsr", "d0"}, gdbArm},
        {"numbered ARM", gcARM32, rs(15) + QStringList{"cpsr"}, straight17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDataListRegisterNamesResult r(c.CPU);
        ASSERT_TRUE(Read(r, names(c.Front)));
        EXPECT_EQ(r.GetRegisterIds(), c.Ids);
    }
    // Only the CPU's own architectural names count: x29 is no frame pointer
    // of a 32-bit ARM, and an unknown register still answers 0.
    TDataListRegisterNamesResult arm(gcARM32);
    // The names x29 and x30 stand at positions 13 and 14, where sp and lr would be; matching by
    // position instead of by name would return 13 and 14.
    ASSERT_TRUE(Read(arm, names(rs(12) + QStringList{"x29", "x30", "pc", "cpsr"})));
    const TIntegerArray ids = arm.GetRegisterIds();
    // value() would also answer 0 beyond the end of the list, but the non-zero ids at 15 and 16
    // show that the list reaches that far.
    EXPECT_EQ(ids.value(13), 0);
    EXPECT_EQ(ids.value(14), 0);
    EXPECT_EQ(ids.value(15), 15);
    EXPECT_EQ(ids.value(16), 16);
}

} // namespace

namespace {
TEST(GDBResult, SourcesPerObjfile)
{
    TObjfileSourcesResult r;
    ASSERT_TRUE(Read(
        r,
        QStringLiteral(
            R"x(files=[{filename="/p/lib pl\303\274g.so",debug-info="fully-read",sources=[{file="plug.c",fullname="/s/plug.c",debug-fully-read="true"},{file="x.h",debug-fully-read="true"},{file="plug.c",fullname="/s/plug.c"}]},{filename="/p/empty",sources=[]},{debug-info="none",sources=[{file="a.c"}]}])x")));
    // The third entry has no filename and is left out with its sources, while the one with an
    // empty source list is kept.
    ASSERT_EQ(r.Objfiles.size(), 2);
    // The octal escapes \303\274 are the two UTF-8 bytes of one character, so they must be joined
    // before decoding.
    EXPECT_EQ(r.Objfiles[0].Objfile, QStringLiteral("/p/lib pl\u00fcg.so"));
    // The full name is preferred and the short one is used when there is none. The second plug.c
    // resolves to the same path and is not listed again.
    EXPECT_EQ(r.Objfiles[0].Files, (QStringList{QStringLiteral("/s/plug.c"), QStringLiteral("x.h")}));
    EXPECT_EQ(r.Objfiles[1].Objfile, QStringLiteral("/p/empty"));
    EXPECT_TRUE(r.Objfiles[1].Files.isEmpty());
    TObjfileSourcesResult none;
    // The reply breaks off inside the list; it has to be reported as an error and not pass as a
    // shorter listing.
    EXPECT_FALSE(Read(none, QStringLiteral(R"x(files=[{filename="/p/a")x")));
    TObjfileSourcesResult other;
    EXPECT_FALSE(Read(other, QStringLiteral(R"x(value="1")x")));
}
} // namespace

namespace {
TEST(GDBResult, DebugSymbolsPerSourceFile)
{
    TSymbolInfoResult r(ctSymbolListFunctions);
    ASSERT_TRUE(Read(
        r,
        QStringLiteral(
            R"x(symbols={debug=[{filename="s.cpp",fullname="/t/d\303\251mo/s.cpp",symbols=[{line="1",name="geo::Point::len() const",type="int (const geo::Point * const)",description="int geo::Point::len() const;"},{line="9",name="main()",type="int (void)"}]},{filename="b.c",symbols=[{name="int"},{line="x",name="f",type="void (void)"},{line="3",type="void (void)"}]}],nondebug=[{address="0x1000",name="_init"}]})x")));
    // Each of the two files contributes two symbols. The entry without a name is dropped, and so
    // is _init, which is listed under nondebug.
    ASSERT_EQ(r.Symbols.size(), 4);
    EXPECT_EQ(r.Symbols[0].Name, QStringLiteral("geo::Point::len() const"));
    EXPECT_EQ(r.Symbols[0].Type, QStringLiteral("int (const geo::Point * const)"));
    EXPECT_EQ(r.Symbols[0].File, QStringLiteral("/t/d\u00e9mo/s.cpp"));
    EXPECT_EQ(r.Symbols[0].Line, 1);
    EXPECT_EQ(r.Symbols[1].Name, QStringLiteral("main()"));
    // Without a full name the file name stands; a missing or bad line is 0.
    EXPECT_EQ(r.Symbols[2].File, QStringLiteral("b.c"));
    EXPECT_EQ(r.Symbols[2].Line, 0);
    EXPECT_TRUE(r.Symbols[2].Type.isEmpty());
    EXPECT_EQ(r.Symbols[3].Line, 0);
    TSymbolInfoResult other(ctSymbolListTypes);
    // A reply without a symbols field is an error, so it cannot be mistaken for a program that has
    // no symbols.
    EXPECT_FALSE(Read(other, QStringLiteral(R"x(value="1")x")));
}
} // namespace
