// The debug-kernel wrappers over an in-process engine session: result
// codes, texts into caller buffers, address forms, evaluation, and the
// breakpoint wrappers as engine listeners.
#include "nativedebugview/GdbDbkWrapper.h"
#include "FakeSession.h"
#include "GdbDbkBreakpoints.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the debug-kernel wrappers by calling them as a host would and comparing result codes and
// output parameters with what the fake session was told to answer. Each test sets fields on the
// session or its thread, calls through proc or an interface obtained from it, and may then read
// the Calls lists to see what reached the engine. Outputs often start with odd values, so that one
// the wrapper leaves alone can be told from one it writes. GoogleTest builds a new fixture for
// each test, so no setting carries over.
class TWrapperTest : public ::testing::Test {
protected:
    // Must stay declared before proc, whose initializer already uses it.
    IPtr<TFakeSession> session{new TFakeSession};
    // Linux 64: process type 11, debug-as 9, address form 3, thread type 9.
    IPtr<IDbkProc> proc{new TDbkProcWrapper(IPtr<IGDBProcess>(session.get()), 77, 11, 9, 1, 3, 9)};
    // Id 5 differs from the 1 that the fake thread reports, which shows whose id the wrapper
    // passes on. A failed getThread only records a failure here, and the caller still gets the
    // pointer.
    IPtr<IDbkThread> thread()
    {
        IPtr<IDbkThread> t;
        EXPECT_EQ(proc->getThread(5, t), DBK_OK);
        return t;
    }
};

constexpr DbkResult kMemErr = 0xC0000004u;

} // namespace

TEST_F(TWrapperTest, ProcessAnswers)
{
    std::uint8_t type = 0;
    std::int32_t how = 0, as = 0;
    EXPECT_EQ(proc->procType(type, how, as), DBK_OK);
    EXPECT_EQ(type, 11);
    EXPECT_EQ(how, 1);
    EXPECT_EQ(as, 9);
    std::uint64_t handle = 0;
    std::uint32_t pid = 0;
    DbkProcAddr_t base;
    proc->procOsInfo(handle, pid, base);
    // The handle and the process id both come from the engine's GetPid.
    EXPECT_EQ(handle, 4321u);
    EXPECT_EQ(pid, 4321u);
    // Word 0 holds the address form, word 1 the low 32 bits and word 2 the high 32 bits:
    // 0x555500000000 splits into 0 and 0x5555.
    EXPECT_EQ(base, (DbkProcAddr_t{{3, 0, 0x5555u, 0}}));
    DbkBool busy = 0;
    proc->isEvaluatorBusy(busy);
    EXPECT_EQ(busy, -1);
    proc->stop();
    proc->run();
    proc->runToFirstSource();
    proc->terminate(-1);
    proc->detach();
    // The host's stop and run reach the engine as Pause and Resume.
    EXPECT_EQ(session->Calls, (QStringList{"Pause", "Resume", "RunToFirstSource", "Terminate", "Detach"}));
    IPtr<IImplementation> impl = Supports<IImplementation>(proc);
    ASSERT_TRUE(impl);
    auto* w = dynamic_cast<TDbkProcWrapper*>(impl->GetInstance());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GDBProcess(), static_cast<IGDBProcess*>(session.get()));
}

TEST_F(TWrapperTest, MemoryReadsAndRefusals)
{
    // The length is given because the bytes contain zeros; without it QByteArray would end at the
    // first one and hold a single byte.
    session->Memory.insert(0x601000, QByteArray("\x2a\x00\x00\x00rest", 8));
    char buf[8] = {};
    std::int32_t read = 0;
    EXPECT_EQ(proc->getMem(MakeDbkAddr(0x601000, 3), 4, buf, read), DBK_OK);
    EXPECT_EQ(read, 4);
    EXPECT_EQ(buf[0], 0x2a);
    EXPECT_EQ(proc->getMem(MakeDbkAddr(0x10, 3), 4, buf, read), kMemErr);
    EXPECT_EQ(read, -1);
    // Reset so that the next check proves the refused call itself writes -1.
    read = 0;
    EXPECT_EQ(proc->getMem(DbkProcAddr_t{{3, 0x601000, 0, 1}}, 4, buf, read), kMemErr); // beyond 64 bits
    EXPECT_EQ(read, -1);
    EXPECT_EQ(proc->getMem(MakeDbkAddr(0x601000, 3), 4, nullptr, read), kMemErr);
    std::int32_t written = 5;
    EXPECT_EQ(proc->setMem(MakeDbkAddr(0x601000, 3), 1, buf, written), DBK_OK);
    EXPECT_EQ(written, 5); // kept: nothing is written
}

TEST_F(TWrapperTest, LineCodesFillTheVectorAndReportEveryAddress)
{
    session->LineAddresses = {0x401000, 0x401010, 0x401020};
    DbkProcAddr_t vec[3];
    for (DbkProcAddr_t& v : vec) v = DbkProcAddr_t{{0xEEEEEEEEu, 0, 0, 0}};
    std::int32_t count = 0;
    // Only two entries fit, yet count reports all three, so a caller can learn the size it needs
    // and ask again.
    EXPECT_EQ(proc->findLineCodes({1, 10, 1}, vec, 2, count), DBK_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(vec[0], MakeDbkAddr(0x401000, 3));
    EXPECT_EQ(vec[1], MakeDbkAddr(0x401010, 3));
    EXPECT_EQ(vec[2].W[0], 0xEEEEEEEEu);
    // A null vector is accepted with size 0, as a pure count, but refused with any room claimed,
    // as the call with size 2 shows.
    EXPECT_EQ(proc->findLineCodes({1, 10, 1}, nullptr, 0, count), DBK_OK);
    EXPECT_EQ(count, 3);
    EXPECT_NE(proc->findLineCodes({1, 10, 1}, nullptr, 2, count), DBK_OK);

    DbkProcAddr_t start;
    std::int32_t size = -1;
    DbkCodePos_t pos;
    proc->findSourceLine(MakeDbkAddr(0x401013, 3), start, size, pos);
    EXPECT_EQ(pos, (DbkCodePos_t{3, 42, 1}));
    EXPECT_EQ(size, 16);
    EXPECT_EQ(start, MakeDbkAddr(0x401010, 3));
    // The fake leaves the outputs alone for this address, so the zeros are the wrapper's own; the
    // start address still carries form 3.
    proc->findSourceLine(MakeDbkAddr(0x10, 3), start, size, pos);
    EXPECT_EQ(pos, (DbkCodePos_t{0, 0, 0}));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(start, MakeDbkAddr(0, 3));
}

TEST_F(TWrapperTest, DisassemblyIntoTheCallersBuffer)
{
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    std::int32_t size = 99, type = 7;
    // DisasmSize is still 0, which the wrapper reports as an error with an empty text.
    EXPECT_EQ(proc->disasmAt(MakeDbkAddr(0x401000, 3), size, type, buf, 8, 0), 0xC0000009u);
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(buf, "");
    session->DisasmSize = 5;
    session->DisasmText = QStringLiteral("call   0x401136 <f>");
    // A buffer length of 6 leaves room for five characters and the closing zero, so the text is
    // cut to "call " and buf[6] keeps its X.
    EXPECT_EQ(proc->disasmAt(MakeDbkAddr(0x401000, 3), size, type, buf, 6, 0), DBK_OK);
    EXPECT_EQ(size, 5);
    EXPECT_STREQ(buf, "call ");
    EXPECT_EQ(buf[6], 'X');
    // The type output is written by neither call.
    EXPECT_EQ(type, 7);
}

TEST_F(TWrapperTest, EvaluationResultAddress)
{
    // The expected address is the hex number after "0x", taken only when a blank follows it; text
    // without such a number gives address 0, and the evaluation still succeeds.
    struct Case {
        const char* text;
        std::uint64_t addr;
    };
    const Case cases[] = {
        {"(int *) 0x1F <g>", 0x1F},
        {"0x7ffde000 \"abc\"", 0x7ffde000},
        {"(int *) 0x1F", 0}, // kept: no blank after the number
        {"42", 0},
        {"0xZZ tail", 0},
    };
    IPtr<IDbkThread> t = thread();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        session->Thread->EvalText = QString::fromLatin1(c.text);
        session->Thread->EvalType = QStringLiteral("int *");
        session->Thread->EvalCanModify = true;
        char result[64], type[64];
        DbkBool canModify = 0;
        DbkProcAddr_t addr;
        std::int32_t valueSize = 0, evalResult = -5;
        EXPECT_EQ(t->evaluate("p", result, 64, canModify, 0, {}, 0, addr, valueSize, type, 64, evalResult), DBK_OK);
        EXPECT_STREQ(result, c.text);
        EXPECT_STREQ(type, "int *");
        // True is 1 here, while isEvaluatorBusy answers -1, so the exact value matters in these
        // checks.
        EXPECT_EQ(canModify, 1);
        EXPECT_EQ(evalResult, 0);
        EXPECT_EQ(addr, MakeDbkAddr(c.addr, 3));
        EXPECT_EQ(valueSize, 4);
    }
    // The engine is asked for frame 1 although the call above passes zeros.
    EXPECT_EQ(session->Thread->Calls.first(), QStringLiteral("Evaluate p 1"));

    session->Thread->EvalCode = ercError;
    session->Thread->EvalText = QStringLiteral("No symbol \"q\" in current context.");
    // Ten bytes hold the nine characters of "No symbol" and the closing zero, so the engine's
    // message is cut exactly there.
    char result[10];
    DbkBool canModify = 0;
    DbkProcAddr_t addr;
    std::int32_t valueSize = 0, evalResult = 0;
    EXPECT_EQ(t->evaluate("q", result, 10, canModify, 0, {}, 0, addr, valueSize, nullptr, 0, evalResult), 0xC000000Bu);
    EXPECT_STREQ(result, "No symbol");
    EXPECT_EQ(evalResult, 1);
}

TEST_F(TWrapperTest, ConditionsAndModification)
{
    IPtr<IDbkThread> t = thread();
    struct Case {
        const char* value;
        std::int32_t result;
    };
    // Only the word "true", in any case, counts as a met condition; "1" does not.
    for (const Case& c : {Case{"True", -1}, Case{"true", -1}, Case{"TRUE", -1}, Case{"1", 0}, Case{"false", 0}}) {
        session->Thread->EvalText = QString::fromLatin1(c.value);
        std::int32_t r = 99;
        EXPECT_EQ(t->evalCondition("x > 1", nullptr, 0, r), DBK_OK);
        EXPECT_EQ(r, c.result) << c.value;
    }
    session->Thread->EvalCode = ercError;
    session->Thread->EvalText = QStringLiteral("bad");
    char err[4] = {'X', 'X', 'X', 'X'};
    std::int32_t r = 0;
    EXPECT_EQ(t->evalCondition("x >", err, 0, r), 0xC000000Bu);
    EXPECT_EQ(err[0], 'X'); // size 0: nothing copied
    // A failed evaluation gives 1, distinct from -1 for true and 0 for false.
    EXPECT_EQ(r, 1);

    char out[16];
    std::int32_t er = -1;
    session->Thread->ModifyText = QStringLiteral("7");
    EXPECT_EQ(t->modify("7", out, 16, er), DBK_OK);
    EXPECT_STREQ(out, "7");
    EXPECT_EQ(er, 0);
    session->Thread->ModifyCode = ercError;
    EXPECT_EQ(t->modify("x", out, 16, er), 0xC000000Cu);
    // ModifyText is still "7", so the empty result shows that the wrapper drops the engine's text
    // on failure.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(er, 1);
}

TEST_F(TWrapperTest, ThreadStatesMasksAndContext)
{
    IPtr<IDbkThread> t = thread();
    // A signal and a raised exception share the mask 0x100, so the host cannot tell them apart by
    // it.
    const std::pair<TThreadStopReason, std::uint32_t> masks[] = {
        {tsrNotStopped, 0x10}, {tsrAtBreakpoint, 0x4},   {tsrStepDone, 0x2}, {tsrFCallDone, 0x1000},
        {tsrSignal, 0x100},    {tsrExceptRaised, 0x100}, {tsrError, 0x8},    {tsrUnknown, 0x40}};
    for (auto [reason, mask] : masks) {
        // The same wrapper is asked again after each change, so the reason must be read from the
        // engine on every call.
        session->Thread->Reason = reason;
        std::uint32_t m = 0;
        t->whyStoppedMask(m);
        EXPECT_EQ(m, mask) << int(reason);
    }
    const std::pair<TThreadState, std::int32_t> states[] = {
        {tsStop, 0}, {tsRunnable, 1}, {tsBlocked, 2}, {tsNone, 3}, {tsZombie, 3}};
    for (auto [state, value] : states) {
        session->Thread->State = state;
        std::int32_t s = -1;
        t->threadState(s);
        EXPECT_EQ(s, value);
    }
    DbkThreadOsInfo_t info;
    t->threadOsInfo(info);
    EXPECT_EQ(info.ThreadType, 9u);
    // The id is the one asked of getThread, not the engine thread's own 1.
    EXPECT_EQ(info.ThreadId, 5u);

    IPtr<IDbkTContext> c1, c2;
    t->getContext(c1);
    t->getContext(c2);
    EXPECT_EQ(c1.get(), c2.get());      // cached
    EXPECT_NE(thread().get(), t.get()); // a new thread wrapper per call
    std::int32_t cpu = 0;
    c1->cpuType(cpu);
    EXPECT_EQ(cpu, 2);
    DbkProcAddr_t cur;
    c1->currAddr(cur);
    EXPECT_EQ(cur, MakeDbkAddr(0x401000, 3));

    std::int32_t count = 0;
    t->getCallCount(count);
    EXPECT_EQ(count, 3);
    DbkProcAddr_t fs, fe, at;
    std::int32_t frame = -9;
    DbkCodePos_t pos;
    t->getCallPos(2, fs, fe, frame, at, pos);
    EXPECT_EQ(at, MakeDbkAddr(0x500002, 3));
    EXPECT_EQ(pos, (DbkCodePos_t{7, 12, 1}));
    EXPECT_EQ(frame, -9);

    IPtr<IDbkEvaluator> ev;
    t->getEvaluator(ev);
    std::int32_t ty = 0, derived = 0;
    ev->evalTy(ty);
    EXPECT_EQ(ty, 9);
    ev->isClassDerived("TObject", "tobject", derived);
    // Equal names, compared without regard to case, give 2; the different name below gives 1.
    EXPECT_EQ(derived, 2);
    ev->isClassDerived("TObject", "TList", derived);
    EXPECT_EQ(derived, 1);
}

TEST_F(TWrapperTest, InspectorWithoutEngineInspectorRefuses)
{
    IPtr<IDbkThread> t = thread();
    IPtr<IDbkInspect> insp;
    // Creation succeeds even though the engine returned no inspector; the refusal comes only when
    // the object is queried.
    EXPECT_EQ(t->newInsp("x", {}, 1, insp), DBK_OK);
    ASSERT_TRUE(insp);
    std::int32_t n = 0;
    EXPECT_EQ(insp->memberCount(n), 0xC0000005u);
    const char* text = nullptr;
    EXPECT_EQ(insp->value(text), 0xC0000005u);
    // Even a refused value call sets the text to an empty string, so the caller has no null to
    // handle.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    IPtr<IDbkInspect> sub;
    EXPECT_EQ(insp->subInsp(0, 0, sub), 0xC0000005u);
    EXPECT_FALSE(sub);
}

TEST_F(TWrapperTest, LinkUnitsDescribeTheModuleOrTheDummy)
{
    session->Modules.insert(
        2, TGDBModule{2, "libc.so.6", 0x7f0000000000ull, 0x7f0000001000ull, "", "/lib/libc.so.6", "/lib/libc.so.6"});
    IPtr<IDbkLinkUnit> lu, dummy;
    proc->getLinkUnit(2, lu);
    // Module 1 was never inserted, yet a link unit is still returned; its id of -1 marks it as the
    // dummy.
    proc->getLinkUnit(1, dummy);
    std::int32_t id = 0;
    lu->linkUnitId(id);
    EXPECT_EQ(id, 2);
    const char* name = nullptr;
    lu->moduleName(name);
    EXPECT_STREQ(name, "libc.so.6");
    std::int32_t age = 0;
    lu->pathName(name, age);
    EXPECT_STREQ(name, "/lib/libc.so.6");
    EXPECT_EQ(age, 1);
    DbkBool has = 0;
    lu->hasDbgInfo(has);
    EXPECT_EQ(has, -1);
    DbkProcAddr_t base;
    lu->baseAddress(base);
    EXPECT_EQ(base, MakeDbkAddr(0x7f0000000000ull, 3));
    dummy->linkUnitId(id);
    EXPECT_EQ(id, -1);
    dummy->hasDbgInfo(has);
    EXPECT_EQ(has, 0);
    // File names and indexes come from the session, not the module, hence "file4.c" for 4 and the
    // length 3 for "abc".
    lu->getFileName(4, name);
    EXPECT_STREQ(name, "file4.c");
    std::int32_t fi = 0;
    lu->getFileIndex("abc", fi);
    EXPECT_EQ(fi, 3);
}
