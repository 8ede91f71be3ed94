// The wrappers over a real engine session (Debian's gdb with our vendor
// extension): the host's calls, made only through the debug-kernel
// interfaces, on the inspection debuggee.
#include "EngineDebugSupport.h"

#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "nativedebugview/GdbDbkWrapper.h"

#include "LiveHostDebugger.h"

#include "kxtest/QtPrinters.h"

#include <QProcess>

namespace {

using namespace enginedebug;

using livehost::TLiveDebugger;

class LiveWrapper : public DebugFixture {
public:
    using DebugFixture::Calls;
    using DebugFixture::Create;
    using DebugFixture::Line;
    using DebugFixture::WaitPaused;
};

} // namespace

TEST_P(LiveWrapper, HostDriverStopsReadsAndEvaluates)
{
    IPtr<IGDBProcess> s = Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(s);
    IPtr<IDbkProc> proc(new TDbkProcWrapper(s, 1, 11, 9, 1, 3, 9));
    TLiveDebugger debugger{QStringLiteral("Live Wrapper Test")};
    debugger.Proc = proc;
    TProcess* host = debugger.NewProcess();
    ASSERT_NE(host, nullptr);

    const int line = Line(QStringLiteral("inspect.c"), "EVAL_LINE");
    TDbkBreakpoint bp(host);
    bp.FileName = Source(QStringLiteral("inspect.c"));
    bp.Line = line;
    IPtr<IDbkSrcBkPt> w;
    ASSERT_EQ(proc->newSrcBkPt(bp.Callbacks().get(), 0, w), DBK_OK);
    s->Run();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    DbkBool verified = 0;
    w->isVerified(verified);
    EXPECT_EQ(verified, -1);
    EXPECT_GE(bp.HitCount(), 1);

    IPtr<IDbkThread> t;
    ASSERT_EQ(proc->getThread(static_cast<std::uint32_t>(s->GetSuspendedThreadId()), t), DBK_OK);
    std::int32_t calls = 0;
    t->getCallCount(calls);
    EXPECT_GE(calls, 2);
    DbkProcAddr_t fs, fe, at;
    std::int32_t frame = 0;
    DbkCodePos_t pos;
    t->getCallPos(1, fs, fe, frame, at, pos);
    EXPECT_EQ(pos.Line, line);
    EXPECT_EQ(pos.Column, 1);
    EXPECT_GT(pos.FileIndex, 0);
    std::uint32_t mask = 0;
    t->whyStoppedMask(mask);
    EXPECT_EQ(mask, 0x4u);

    // The address of a global through evaluation, then its bytes.
    char result[128], type[64];
    DbkBool canModify = 0;
    DbkProcAddr_t addr;
    std::int32_t size = 0, er = -1;
    ASSERT_EQ(t->evaluate("&pattern[0]", result, 128, canModify, 0, pos, 0, addr, size, type, 64, er), DBK_OK)
        << result;
    EXPECT_EQ(er, 0);
    // The front ends differ: gdb names the symbol after a blank, our LLDB
    // front answers the bare number, which gives the result address 0.
    const QString r = QString::fromUtf8(result);
    const qsizetype hexAt = r.indexOf(QLatin1String("0x"));
    ASSERT_GE(hexAt, 0) << result;
    qsizetype end = hexAt + 2;
    while (end < r.size() && QStringLiteral("0123456789abcdefABCDEF").contains(r[end])) ++end;
    const std::uint64_t patternAt = r.mid(hexAt + 2, end - hexAt - 2).toULongLong(nullptr, 16);
    ASSERT_NE(patternAt, 0u) << result;
    EXPECT_EQ(GetFlatAddr(addr), r.indexOf(QLatin1Char(' '), hexAt) >= 0 ? patternAt : 0u) << result;
    unsigned char bytes[8] = {};
    std::int32_t read = 0;
    ASSERT_EQ(proc->getMem(MakeDbkAddr(patternAt, 3), 8, bytes, read), DBK_OK);
    EXPECT_EQ(read, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], static_cast<unsigned char>(i * 37)) << i;
    EXPECT_EQ(proc->getMem(MakeDbkAddr(0x10, 3), 4, bytes, read), 0xC0000004u);
    EXPECT_EQ(read, -1);

    // Evaluation, condition and modification of a global.
    ASSERT_EQ(t->evaluate("counter", result, 128, canModify, 0, pos, 0, addr, size, type, 64, er), DBK_OK);
    EXPECT_STREQ(result, "5");
    EXPECT_STREQ(type, "int");
    std::int32_t cond = 99;
    EXPECT_EQ(t->evalCondition("counter == 5", nullptr, 0, cond), DBK_OK);
    // gdb answers "1" for a C comparison, which is no "true"; the LLDB front "true".
    EXPECT_EQ(cond, LLDB() ? -1 : 0);
    char err[16];
    EXPECT_EQ(t->evalCondition("no_such_name", err, sizeof err, cond), 0xC000000Bu);
    EXPECT_EQ(cond, 1);
    EXPECT_LT(std::strlen(err), sizeof err);

    // Disassembly at the current address.
    IPtr<IDbkTContext> ctx;
    t->getContext(ctx);
    DbkProcAddr_t cur;
    ctx->currAddr(cur);
    char text[64];
    std::int32_t isize = 0, itype = 0;
    EXPECT_EQ(proc->disasmAt(cur, isize, itype, text, sizeof text, 0), DBK_OK);
    EXPECT_GT(isize, 0);
    EXPECT_GT(std::strlen(text), 0u);
    if (!LLDB()) {
        // The same instruction as objdump reads it from the file (no-pie: file
        // addresses are run-time addresses).
        const std::uint64_t curAt = GetFlatAddr(cur);
        QProcess objdump;
        objdump.start(QStringLiteral("objdump"),
                      {QStringLiteral("-d"), QStringLiteral("--no-show-raw-insn"),
                       QStringLiteral("--start-address=0x%1").arg(curAt, 0, 16),
                       QStringLiteral("--stop-address=0x%1").arg(curAt + static_cast<std::uint64_t>(isize), 0, 16),
                       Debuggee(QStringLiteral("inspect"))});
        ASSERT_TRUE(objdump.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(objdump.readAllStandardOutput());
        const QString key = QStringLiteral("%1:").arg(curAt, 0, 16);
        const qsizetype lineAt = out.indexOf(key);
        ASSERT_GE(lineAt, 0) << out.toStdString();
        const QString insn = out.mid(lineAt + key.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
        EXPECT_EQ(QString::fromUtf8(text).section(QLatin1Char(' '), 0, 0), insn.section(QLatin1Char(' '), 0, 0))
            << text << " / " << insn.toStdString();
    }

    // The line's code addresses, into a vector too small for them when there are several.
    DbkProcAddr_t one[1];
    std::int32_t count = 0;
    EXPECT_EQ(proc->findLineCodes(pos, one, 1, count), DBK_OK);
    EXPECT_GE(count, 1);
    EXPECT_EQ(one[0].W[0], 3u);

    EXPECT_EQ(proc->delBkPt(w.get()), DBK_OK);
    w = nullptr;
    proc->terminate(0);
    DebuggerKernel()->ntfyProcGone(host);
    DebugMgr().ReleaseGoneProcesses();
}

INSTANTIATE_TEST_SUITE_P(Fronts, LiveWrapper, ::testing::ValuesIn(kFronts), FrontName);

TEST_P(LiveWrapper, InspectorsWithMembers)
{
    IPtr<IGDBProcess> s = Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(s);
    IPtr<IDbkProc> proc(new TDbkProcWrapper(s, 1, 11, 9, 1, 3, 9));
    TLiveDebugger debugger{QStringLiteral("Live Wrapper Test")};
    debugger.Proc = proc;
    TProcess* host = debugger.NewProcess();
    ASSERT_NE(host, nullptr);

    TDbkBreakpoint hook(host);
    hook.FileName = QStringLiteral("inspect.c");
    hook.Line = Line(QStringLiteral("inspect.c"), "REGS_LINE");
    IPtr<IDbkSrcBkPt> hw;
    ASSERT_EQ(proc->newSrcBkPt(hook.Callbacks().get(), 0, hw), DBK_OK);
    s->Run();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IDbkThread> t;
    proc->getThread(static_cast<std::uint32_t>(s->GetSuspendedThreadId()), t);
    ASSERT_TRUE(t);

    // The inspector of a structure, with its members.
    IPtr<IDbkInspect> insp;
    ASSERT_EQ(t->newInsp("origin", {}, 1, insp), DBK_OK);
    ASSERT_EQ(insp->resultsAvailable(), DBK_OK);
    std::int32_t members = 0;
    insp->memberCount(members);
    EXPECT_EQ(members, 4);
    const char *name = nullptr, *type = nullptr, *value = nullptr;
    DbkProcAddr_t maddr;
    std::uint32_t flags = 0;
    std::int32_t varType = -1, result = -1;
    ASSERT_EQ(insp->getMember(0, name, type, value, maddr, flags, varType, result), DBK_OK);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(name, "x");
    EXPECT_STREQ(value, "7");
    EXPECT_EQ(varType, 0);
    EXPECT_EQ(insp->delInsp(), DBK_OK);
    std::int32_t n = 0;
    EXPECT_EQ(insp->memberCount(n), 0xC0000005u); // released: refused, no crash

    EXPECT_EQ(proc->delBkPt(hw.get()), DBK_OK);
    hw = nullptr;
    proc->terminate(0);
    DebuggerKernel()->ntfyProcGone(host);
    DebugMgr().ReleaseGoneProcesses();
}

TEST_P(LiveWrapper, WatchFiresFromTheEntryPoint)
{
    // The wrapper takes an evaluated address from gdb's form "0x... <symbol>";
    // lldb writes a pointer without its symbol (the engine's watch over LLDB
    // is a case of the engine's run suite).
    if (LLDB()) GTEST_SKIP() << "the wrapper reads an evaluated address in gdb's form only";
    IPtr<IGDBProcess> s = Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(s);
    IPtr<IDbkProc> proc(new TDbkProcWrapper(s, 1, 11, 9, 1, 3, 9));
    TLiveDebugger debugger{QStringLiteral("Live Wrapper Test")};
    debugger.Proc = proc;
    TProcess* host = debugger.NewProcess();
    ASSERT_NE(host, nullptr);
    // This machine's kernel gives the debugger no hardware watchpoints:
    // the front end watches in software.
    QString token;
    Impl()->ProcessAsyncRequest(
        Impl()->Command().CreateGDBSetCommand(token, QStringLiteral("can-use-hw-watchpoints"), QStringLiteral("0")));
    s->RunToEntryPoint();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IDbkThread> t;
    proc->getThread(static_cast<std::uint32_t>(s->GetSuspendedThreadId()), t);
    ASSERT_TRUE(t);
    char text[128];
    DbkBool canModify = 0;
    DbkProcAddr_t addr;
    std::int32_t size = 0, er = -1;
    ASSERT_EQ(t->evaluate("&watched", text, sizeof text, canModify, 0, {}, 0, addr, size, nullptr, 0, er), DBK_OK);
    const std::uint64_t watchedAt = GetFlatAddr(addr);
    ASSERT_NE(watchedAt, 0u) << text;
    TDbkAddrBreakpoint watch(host);
    IPtr<IDbkAddrBkPt> ww;
    // Eight bytes: two engine watches, both recorded and deleted with it.
    ASSERT_EQ(proc->newAddrBkPt(watch.Callbacks().get(), addr, 8, 0, ww), DBK_OK);
    DbkBool verified = 0;
    ww->isVerified(verified);
    EXPECT_EQ(verified, -1);
    proc->run();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString() << " hits " << watch.HitCount();
    // Stopped where the global changed (the engine stops on a watch trigger itself).
    proc->getThread(static_cast<std::uint32_t>(s->GetSuspendedThreadId()), t);
    ASSERT_EQ(t->evaluate("watched", text, sizeof text, canModify, 0, {}, 0, addr, size, nullptr, 0, er), DBK_OK);
    EXPECT_STREQ(text, "1");
    EXPECT_EQ(proc->delBkPt(ww.get()), DBK_OK);
    ww = nullptr;
    proc->terminate(0);
    DebuggerKernel()->ntfyProcGone(host);
    DebugMgr().ReleaseGoneProcesses();
}

TEST_P(LiveWrapper, ModifiesAndInspectsChildrenAndListsEveryLineCode)
{
    const QString program = Debuggee(QStringLiteral("inspect"));
    IPtr<IGDBProcess> s = Create(program, QString());
    ASSERT_TRUE(s);
    IPtr<IDbkProc> proc(new TDbkProcWrapper(s, 1, 11, 9, 1, 3, 9));
    TLiveDebugger debugger{QStringLiteral("Live Wrapper Test")};
    debugger.Proc = proc;
    TProcess* host = debugger.NewProcess();
    ASSERT_NE(host, nullptr);

    TDbkBreakpoint bp(host);
    bp.FileName = Source(QStringLiteral("inspect.c"));
    bp.Line = Line(QStringLiteral("inspect.c"), "EVAL_LINE");
    IPtr<IDbkSrcBkPt> w;
    ASSERT_EQ(proc->newSrcBkPt(bp.Callbacks().get(), 0, w), DBK_OK);
    s->Run(); // the start is the process class's; the host resumes later
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IDbkThread> t;
    proc->getThread(static_cast<std::uint32_t>(s->GetSuspendedThreadId()), t);
    ASSERT_TRUE(t);

    // Evaluation, then modification of what was evaluated.
    char result[64], type[32];
    DbkBool canModify = 0;
    DbkProcAddr_t addr;
    std::int32_t size = 0, er = -1;
    ASSERT_EQ(t->evaluate("counter", result, sizeof result, canModify, 0, {}, 0, addr, size, type, sizeof type, er),
              DBK_OK);
    EXPECT_STREQ(result, "5");
    EXPECT_EQ(canModify, 1);
    ASSERT_EQ(t->modify("42", result, sizeof result, er), DBK_OK) << result;
    EXPECT_EQ(er, 0);
    EXPECT_STREQ(result, "42");
    ASSERT_EQ(t->evaluate("counter + 1", result, sizeof result, canModify, 0, {}, 0, addr, size, type, sizeof type, er),
              DBK_OK);
    EXPECT_STREQ(result, "43");
    // A value the front end refuses: error 12, an empty result.
    ASSERT_EQ(t->evaluate("counter", result, sizeof result, canModify, 0, {}, 0, addr, size, type, sizeof type, er),
              DBK_OK);
    std::memset(result, 'X', sizeof result);
    EXPECT_EQ(t->modify("no_such_name", result, sizeof result, er), 0xC000000Cu);
    EXPECT_EQ(er, 1);
    EXPECT_STREQ(result, "");
    ASSERT_EQ(t->evaluate("counter", result, sizeof result, canModify, 0, {}, 0, addr, size, type, sizeof type, er),
              DBK_OK);
    EXPECT_STREQ(result, "42");
    // A result longer than the caller's buffer is cut, with its zero, inside it.
    char small[4];
    std::memset(small, 'X', sizeof small);
    ASSERT_EQ(t->modify("12345", small, 3, er), DBK_OK);
    EXPECT_STREQ(small, "12");
    EXPECT_EQ(small[3], 'X');

    // A structure's children, then a child's own inspector.
    IPtr<IDbkInspect> point;
    ASSERT_EQ(t->newInsp("*p", {}, 1, point), DBK_OK);
    ASSERT_EQ(point->resultsAvailable(), DBK_OK);
    std::int32_t n = 0;
    point->memberCount(n);
    EXPECT_EQ(n, 4);
    IPtr<IDbkInspect> x;
    ASSERT_EQ(point->subInsp(0, 0, x), DBK_OK);
    ASSERT_TRUE(x);
    std::int32_t kind = -1;
    x->inspkind(kind);
    EXPECT_EQ(kind, 1);
    const char* text = nullptr;
    ASSERT_EQ(x->value(text), DBK_OK);
    EXPECT_STREQ(text, "7");
    IPtr<IDbkInspect> none;
    EXPECT_EQ(point->subInsp(0, 4, none), DBK_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(point->subInsp(1, 0, none), DBK_OK);
    EXPECT_FALSE(none);
    // The frame's locals, arguments first.
    IPtr<IDbkInspect> locals;
    ASSERT_EQ(t->newInspLocals({}, 1, locals), DBK_OK);
    locals->memberCount(n);
    EXPECT_GE(n, 6);
    const char *name = nullptr, *mtype = nullptr, *value = nullptr;
    DbkProcAddr_t maddr;
    std::uint32_t flags = 0;
    std::int32_t varType = -1, found = -1;
    ASSERT_EQ(locals->getMember(1, name, mtype, value, maddr, flags, varType, found), DBK_OK);
    EXPECT_EQ(found, 0);
    EXPECT_STREQ(name, "factor");
    EXPECT_STREQ(value, "3");

    // A line inlined at two places: a vector of one is filled and both are counted.
    DbkProcAddr_t here, fs, fe;
    std::int32_t frame = 0;
    DbkCodePos_t pos;
    t->getCallPos(1, fs, fe, frame, here, pos);
    ASSERT_GT(pos.FileIndex, 0);
    const int inlineLine = Line(QStringLiteral("inspect.c"), "INLINE_LINE");
    const QList<std::uint64_t> inlined = tooltruths::LineAddresses(program, QStringLiteral("inspect.c"), inlineLine);
    ASSERT_GE(inlined.size(), 2);
    DbkProcAddr_t one[2] = {MakeDbkAddr(0, 3), DbkProcAddr_t{{0xEEEEEEEEu, 0, 0, 0}}};
    std::int32_t count = 0;
    EXPECT_EQ(proc->findLineCodes({pos.FileIndex, inlineLine, 1}, one, 1, count), DBK_OK);
    EXPECT_EQ(count, inlined.size());
    EXPECT_TRUE(inlined.contains(GetFlatAddr(one[0]))) << std::hex << GetFlatAddr(one[0]);
    EXPECT_EQ(one[1].W[0], 0xEEEEEEEEu); // nothing past the caller's vector

    EXPECT_EQ(proc->delBkPt(w.get()), DBK_OK);
    w = nullptr;
    proc->terminate(0);
    DebuggerKernel()->ntfyProcGone(host);
    DebugMgr().ReleaseGoneProcesses();
}

namespace {
// A breakpoint on a line inlined at two places, stopped at once and then
// switched off (disabled or deleted): the program must run on to the next
// breakpoint, not stop at the line's second place.
void RunPastALineOfTwoPlaces(LiveWrapper& F, bool Delete)
{
    IPtr<IGDBProcess> s = F.Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(s);
    IPtr<IDbkProc> proc(new TDbkProcWrapper(s, 1, 11, 9, 1, 3, 9));
    TLiveDebugger debugger{QStringLiteral("Live Wrapper Test")};
    debugger.Proc = proc;
    TProcess* host = debugger.NewProcess();
    ASSERT_NE(host, nullptr);

    TDbkBreakpoint twice(host), regs(host);
    twice.FileName = QStringLiteral("inspect.c");
    twice.Line = F.Line(QStringLiteral("inspect.c"), "INLINE_LINE");
    regs.FileName = QStringLiteral("inspect.c");
    regs.Line = F.Line(QStringLiteral("inspect.c"), "REGS_LINE");
    IPtr<IDbkSrcBkPt> tw, rw;
    ASSERT_EQ(proc->newSrcBkPt(twice.Callbacks().get(), 0, tw), DBK_OK);
    ASSERT_EQ(proc->newSrcBkPt(regs.Callbacks().get(), 0, rw), DBK_OK);
    s->Run();
    ASSERT_TRUE(F.WaitPaused(1)) << F.Calls().toStdString();
    EXPECT_EQ(twice.HitCount(), 1);
    if (Delete) {
        EXPECT_EQ(proc->delBkPt(tw.get()), DBK_OK);
    } else {
        EXPECT_EQ(tw->setEnable(0), DBK_OK);
    }
    proc->run();
    ASSERT_TRUE(F.WaitPaused(2)) << F.Calls().toStdString();
    IPtr<IDbkThread> t;
    proc->getThread(static_cast<std::uint32_t>(s->GetSuspendedThreadId()), t);
    ASSERT_TRUE(t);
    DbkProcAddr_t fs, fe, at;
    std::int32_t frame = 0;
    DbkCodePos_t pos;
    t->getCallPos(1, fs, fe, frame, at, pos);
    EXPECT_EQ(pos.Line, regs.Line) << F.Calls().toStdString();
    EXPECT_EQ(twice.HitCount(), 1);
    EXPECT_EQ(regs.HitCount(), 1);

    tw = nullptr;
    EXPECT_EQ(proc->delBkPt(rw.get()), DBK_OK);
    rw = nullptr;
    proc->terminate(0);
    DebuggerKernel()->ntfyProcGone(host);
    DebugMgr().ReleaseGoneProcesses();
}
} // namespace

TEST_P(LiveWrapper, ADisabledBreakpointOfSeveralPlacesStopsNowhere) { RunPastALineOfTwoPlaces(*this, false); }
TEST_P(LiveWrapper, ADeletedBreakpointOfSeveralPlacesStopsNowhere) { RunPastALineOfTwoPlaces(*this, true); }
