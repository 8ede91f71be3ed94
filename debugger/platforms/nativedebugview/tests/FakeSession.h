// An in-process engine session for the wrapper tests: answers what a case
// sets and records what the wrappers ask of it.
#pragma once

#include "nativedebugengine/GDBIntf.h"

#include <QMap>
#include <QStringList>

// Answers the engine's thread and process interfaces from public fields, so that a wrapper can be
// driven without a running debugger. A test fills the fields, calls the wrapper, then reads what
// arrived. The session and its thread each append to their own Calls list, so the order of calls
// is known within one list but not between the two. Breakpoint requests are recorded and their
// listeners kept, but nothing here calls a listener back; a test does that itself through
// Listeners.
class TFakeThread final : public TInterfacedObject, public IGDBThread {
public:
    KX_INTERFACES(IGDBThread)
    TThreadState State = tsStop;
    TThreadStopReason Reason = tsrUnknown;
    TGDBLocation Current{12, QStringLiteral("main.c"), 0x401000};
    TGDBCPU Cpu = gcAMD64;
    TGDBRetCode EvalCode = ercOk;
    QString EvalText, EvalType;
    bool EvalCanModify = false;
    TGDBRetCode ModifyCode = ercOk;
    QString ModifyText;
    QStringList Calls;

    std::int32_t GetId() override { return 1; }
    QString GetName() override { return {}; }
    TThreadState GetState() override { return State; }
    TThreadStopReason GetStopReason() override { return Reason; }
    TGDBLocation GetCurrentLocation() override { return Current; }
    TGDBCPU GetCPUType() override { return Cpu; }
    std::int32_t GetCallCount() override { return 3; }
    QString GetCallHeader(std::int32_t) override { return {}; }
    TGDBLocation GetCallLocation(std::int32_t i) override { return {10 + i, QStringLiteral("f.c"), 0x500000u + i}; }
    std::int32_t GetFileIndex(const QString& s) override { return s == QLatin1String("f.c") ? 7 : 2; }
    // Register arrays answered when not empty; what was written is kept.
    TUInt64Array Regs, WrittenRegs;
    TFPURegValueArray Fpu, WrittenFpu;
    TXMMRegValueArray Xmm, WrittenXmm;
    // Element 16 doubles as the address answered in at, so Regs needs at least 17 entries for a
    // nonzero one. An empty Regs returns false, but r and at are overwritten even then.
    bool GetRegisters(TUInt64Array& r, std::uint64_t& at) override
    {
        r = Regs;
        at = Regs.size() > 16 ? Regs[16] : 0;
        return !Regs.isEmpty();
    }
    // Only the new values are kept, apart from Regs, so a later GetRegisters still answers what
    // the test set.
    bool SetRegisters(const TUInt64Array&, const TUInt64Array& n) override
    {
        WrittenRegs = n;
        return true;
    }
    bool GetFPURegisters(TFPURegValueArray& r) override
    {
        r = Fpu;
        return !Fpu.isEmpty();
    }
    bool SetFPURegisters(const TFPURegValueArray&, const TFPURegValueArray& n) override
    {
        WrittenFpu = n;
        return true;
    }
    bool GetXMMRegisters(TXMMRegValueArray& r) override
    {
        r = Xmm;
        return !Xmm.isEmpty();
    }
    bool SetXMMRegisters(const TXMMRegValueArray&, const TXMMRegValueArray& n) override
    {
        WrittenXmm = n;
        return true;
    }
    bool SetRunToMainBreakpoint(bool& a) override
    {
        a = true;
        return true;
    }
    void StepInto() override { Calls << QStringLiteral("StepInto"); }
    void StepOver() override { Calls << QStringLiteral("StepOver"); }
    void StepOut() override { Calls << QStringLiteral("StepOut"); }
    void InstStepInto() override { Calls << QStringLiteral("InstStepInto"); }
    void InstStepOver() override { Calls << QStringLiteral("InstStepOver"); }
    void Stop() override {}
    void Run() override {}
    // All outputs are filled whatever EvalCode says, because a failed evaluation hands its error
    // message back through r.
    TGDBRetCode Evaluate(const QString& e, std::int32_t frame, QString& r, bool& cm, QString& t) override
    {
        Calls << QStringLiteral("Evaluate %1 %2").arg(e).arg(frame);
        r = EvalText;
        cm = EvalCanModify;
        t = EvalType;
        return EvalCode;
    }
    // EvalText stays as it was, so an evaluation after a modification does not see the new value.
    TGDBRetCode Modify(const QString& v, QString& r) override
    {
        Calls << QStringLiteral("Modify %1").arg(v);
        r = ModifyText;
        return ModifyCode;
    }
    IPtr<IGDBDisassemble> GetDisassembler() override { return {}; }
    IPtr<IGDBInspect> CreateLocalVarsInspector(std::int32_t) override { return {}; }
    // The null inspector lets a test check how the wrapper behaves when the engine has none to
    // give.
    IPtr<IGDBInspect> CreateInspector(const QString&, std::int32_t) override { return {}; }
};

class TFakeSession final : public TInterfacedObject, public IGDBProcess {
public:
    KX_INTERFACES(IGDBProcess)
    IPtr<TFakeThread> Thread{new TFakeThread};
    QMap<std::uint64_t, QByteArray> Memory; // readable blocks by start address
    TAddressArray LineAddresses;
    QMap<std::int32_t, TGDBModule> Modules;
    QStringList Calls;
    QList<IPtr<IGDBBreakpointListener>> Listeners;
    std::int32_t DisasmSize = 0;
    QString DisasmText;

    void CreateSourceBreakpoint(const QString& f, std::int32_t l, const IPtr<IGDBBreakpointListener>& b) override
    {
        Calls << QStringLiteral("Source %1:%2").arg(f).arg(l);
        Listeners << b;
    }
    void CreateAddressBreakpoint(std::uint64_t a, const IPtr<IGDBBreakpointListener>& b) override
    {
        // The address is written in hex without a prefix: 0x401000 is recorded as "Address
        // 401000".
        Calls << QStringLiteral("Address %1").arg(a, 0, 16);
        Listeners << b;
    }
    void CreateWatchBreakpoint(std::uint64_t a, bool r, bool w, const IPtr<IGDBBreakpointListener>& b) override
    {
        Calls << QStringLiteral("Watch %1 %2 %3").arg(a, 0, 16).arg(r ? "true" : "false").arg(w ? "true" : "false");
        Listeners << b;
    }
    void DeleteBreakpoint(std::int32_t n) override { Calls << QStringLiteral("Delete %1").arg(n); }
    void EnableBreakpoint(std::int32_t n) override { Calls << QStringLiteral("Enable %1").arg(n); }
    void DisableBreakpoint(std::int32_t n) override { Calls << QStringLiteral("Disable %1").arg(n); }
    TIntegerArray SourceLines;
    void GetSourceLines(const QString& f, TIntegerArray& l) override
    {
        Calls << QStringLiteral("SourceLines %1").arg(f);
        l = SourceLines;
    }
    bool FindSourceLine(std::uint64_t a, std::uint64_t& s, std::int32_t& z, std::int32_t& f, std::int32_t& l) override
    {
        // Addresses below 0x1000 have no line, and the outputs are then left untouched. Others are
        // rounded down to a block of 16 bytes: 0x401013 gives the start 0x401010.
        if (a < 0x1000) return false;
        s = a & ~0xFull;
        z = 16;
        f = 3;
        l = 42;
        return true;
    }
    TAddressArray FindSourceAddress(std::int32_t, std::int32_t) override { return LineAddresses; }
    bool FindSourceLocation(const QString&, std::int32_t, TGDBLocation&) override { return false; }
    bool SetNewEip(std::uint64_t) override { return false; }
    // The index is the length of the name, so "abc" gives 3 and a test can work out the answer
    // without a table.
    std::int32_t GetFileIndex(const QString& n) override { return n.size(); }
    QString GetFileName(std::int32_t i) override { return QStringLiteral("file%1.c").arg(i); }
    bool SetFileName(std::int32_t i, const QString& n) override
    {
        Calls << QStringLiteral("SetFileName %1 %2").arg(i).arg(n);
        return true;
    }
    // The whole range must lie inside one block; there are no partial reads and none that run on
    // into a neighbouring block. With 8 bytes at 0x601000, reading 4 at 0x601004 succeeds, while
    // reading 8 there would end at 0x60100C and gives -1 with buf untouched.
    std::int32_t GetMemory(std::uint64_t a, void* buf, std::int32_t count) override
    {
        for (auto it = Memory.cbegin(); it != Memory.cend(); ++it)
            if (a >= it.key() && a + count <= it.key() + it.value().size()) {
                std::memcpy(buf, it.value().constData() + (a - it.key()), count);
                return count;
            }
        return -1;
    }
    IPtr<IGDBDisassemble> GetDisassembler() override { return {}; }
    void DisassembleAt(std::uint64_t, std::int32_t& s, QString& t) override
    {
        s = DisasmSize;
        t = DisasmText;
    }
    void Run() override {}
    bool SetRunToMainBreakpoint() override { return false; }
    void RunToFirstSource() override { Calls << QStringLiteral("RunToFirstSource"); }
    void RunToEntryPoint() override {}
    void Pause() override { Calls << QStringLiteral("Pause"); }
    void Resume() override { Calls << QStringLiteral("Resume"); }
    void Terminate() override { Calls << QStringLiteral("Terminate"); }
    void Detach() override { Calls << QStringLiteral("Detach"); }
    TGDBLanguage GetEvaluator() override { return glC; }
    void SetOsException(const QString& n, bool stop, bool pass) override
    {
        Calls << QStringLiteral("OsException %1 %2 %3").arg(n).arg(stop ? "stop" : "-").arg(pass ? "pass" : "-");
    }
    TGDBLocation GetSuspendedLocation() override { return DummyLocation; }
    std::int32_t GetSuspendedThreadId() override { return -1; }
    bool EvaluatorBusy() override { return true; }
    // The id is ignored and the one shared thread is returned, so fields set on Thread apply to
    // every thread wrapper a test makes.
    IPtr<IGDBThread> GetThread(std::int32_t) override { return IPtr<IGDBThread>(Thread.get()); }
    std::int32_t GetPid() override { return 4321; }
    // The low 32 bits are zero and the high ones are not, so swapped address halves would show.
    std::uint64_t GetBaseAddress() override { return 0x555500000000ull; }
    // An id that was not inserted gives DummyModule, not a failure.
    TGDBModule GetModule(std::int32_t id) override { return Modules.value(id, DummyModule); }
};
