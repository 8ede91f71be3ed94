// The Linux family's debuggee thread: stop decisions for signals and
// language exceptions, thread names from the run-time library's naming
// exception, exception messages read from debuggee memory, and the
// register context in the host's layout.  Every engine call goes through
// the thread's kernel wrapper.
#pragma once

#include "hostdebugkernel/Debug.h"
#include "linuxdebugview/Export.h"
#include "nativedebugengine/GDBIntf.h"

class TDbkThreadWrapper;

class LINUXDEBUGVIEW_EXPORT TLinuxThread : public TNativeThread {
public:
    TLinuxThread(std::uint32_t ThreadId, TProcess* Process);

    // From the process's listener.
    virtual void DoHandleNotifySignalReceived(bool& ShouldStop, const TGDBException& Signal);
    virtual void DoHandleNotifyExceptionRaised(bool& ShouldStop, const TGDBException& Exception);
    const TGDBException& SavedException() const { return FException; }

    bool SetRunToMainBreakpoint(bool& AlreadyInMain) override;
    void* GetIA32Context() override { return nullptr; }
    bool ReadInteger(const DbkProcAddr_t& Address, std::uint32_t& Value) override;
    // A pointer of the class's size (4 or 8 bytes); 0 when the read fails.
    std::uint64_t ReadPointer(std::uint64_t Address);
    // Answers false when the message is no well-formed thread-name message.
    bool HandleThreadNameException();
    // Whether the object at Address is an instance of a Pascal "Exception"
    // class (the class walk stops after 64 steps).
    bool IsPascalException(std::uint64_t Address);

protected:
    TDbkThreadWrapper* Wrapper();
    virtual int PointerSize() const { return 4; }
    // C++ throws (kind 16) get their names demangled (x86-64 packages).
    virtual bool DemanglesThrows() const { return false; }
    // A False stop decision marks the handler to skip (ARM packages).
    virtual bool SkipHandlerOnNoStop() const { return false; }

    QString InternalGetCallHeader(std::int32_t FrameIndex) override;
    std::int32_t InternalGetCallCount() override;
    QString DoGetExceptionName() override { return FException.Name; }
    QString DoGetExceptionMessage() override;
    DbkProcAddr_t DoGetExceptionAddress() override;
    void DoHandleStopOnFirstChanceException() override;
    bool DoGetWaitChainInfo(QString& Info) override
    {
        Info.clear();
        return false;
    }
    bool DoGetStackInfo(TStackInfo& Info) override
    {
        Info = {};
        return true;
    }
    std::uint64_t DoGetHandle() override { return 0; }
    DbkCodePos_t DoGetCodePos() override;
    DbkProcAddr_t DoGetCurAddr() override;

    TGDBException FException = DummyException;

private:
    QString readShortString(std::uint64_t Address);
    QString readLString(std::uint64_t Address);
    IPtr<IDbkThread> FDbkThread;
};

// The x86-64 register context in the host's Windows-x64 CONTEXT layout.
class LINUXDEBUGVIEW_EXPORT TLinux64Thread : public TLinuxThread {
public:
    TLinux64Thread(std::uint32_t ThreadId, TProcess* Process);

protected:
    int PointerSize() const override { return 8; }
    bool DemanglesThrows() const override { return true; }
    bool DoGetContext(TThreadContext& Context) override;
    bool DoSetContext(const TThreadContext& Context) override;
    bool DoGetOTAXMMRegisters(TOTAXMMRegs& Regs) override;
    bool DoSetOTAXMMRegisters(const TOTAXMMRegs& Regs) override;
};

// The ARM register contexts: consecutive values in the host's context,
// 17 of 32 bits (R0 to R12, SP, LR, PC, CPSR) or 34 of 64 bits (X0 to X28,
// FP, LR, SP, PC, CPSR), from the engine's register array in that order.
// Neither converts FPU or XMM registers.
class LINUXDEBUGVIEW_EXPORT TLinuxArmThread : public TLinuxThread {
public:
    TLinuxArmThread(std::uint32_t ThreadId, TProcess* Process, bool Arm64);

protected:
    int PointerSize() const override { return arm64_ ? 8 : 4; }
    bool SkipHandlerOnNoStop() const override { return true; }
    bool DoGetContext(TThreadContext& Context) override;
    bool DoSetContext(const TThreadContext& Context) override;

private:
    bool arm64_;
};

// The thread-name message of the run-time library ("Type=$1000,Flags=0,
// ThreadID=<id>,Name=<name>"): names Self (id -1 or no number), the
// process's thread of that id, or a thread still to come.  False when the
// message has another form.
LINUXDEBUGVIEW_EXPORT bool ApplyThreadNameMessage(Debug::TThread* Self, const QString& Message);

// The host's demangler for C++ exception type names (the C++ run-time's);
// the name unchanged when it is no mangled name.
LINUXDEBUGVIEW_EXPORT QString DemangleExceptionName(const QString& Name);
