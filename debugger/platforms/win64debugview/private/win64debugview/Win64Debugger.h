// The Win64 debugger over the host's own Win64 kernel: the debugger's
// values, the process with the memory checker's interface, and the thread
// with the 64-bit register context copied by ContextFlags groups.
#pragma once

#include "hostdebugkernel/Debug.h"
#include "hostwin32debug/Win32debug.h"
#include "win64debugview/Export.h"

class WIN64DEBUGVIEW_EXPORT TWin64Debugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override;
    QString DoGetDisplayableDebuggerName() override;
    QString DoGetCommandLineSwitch() override;
    std::uint32_t DoGetSupportedRunParametersCommands() override;
    std::uint32_t DoGetSupportedLoadProcessCommands() override;
    std::int32_t DoGetDebugAs() override { return 5; }
    std::uint32_t DoGetSupportedProcessTypes() override { return 1u << 7; }
    TProcessClass DoGetProcessClass() override;
    QString DoGetAddModuleFilter() override;
    QString DoGetOsExceptionTypeDisplayName() override;
    QString DoGetOsExceptionType() override;
};

class WIN64DEBUGVIEW_EXPORT TWin64Process : public TNativeProcess {
public:
    explicit TWin64Process(TDebugger* Debugger);
    // The memory checker's interface of this process.
    IPtr<IOTAMemwardenProcess> MemwardenProcess() const;
    QString MemwardenLibraryName() { return DoGetMemwardenLibraryName(); }

protected:
    TThreadClass DoGetThreadClass() override;
    QString DoGetMemwardenLibraryName() override { return QStringLiteral("memward64.dll"); }

private:
    IPtr<TMemwardenProcessSupport> memwarden_;
};

class WIN64DEBUGVIEW_EXPORT TWin64Thread : public TNativeThread {
public:
    TWin64Thread(std::uint32_t ThreadId, TProcess* Process);
    bool ReadInteger(const DbkProcAddr_t& Address, std::uint32_t& Value) override;
    void* GetIA32Context() override { return nullptr; }

protected:
    DbkProcAddr_t DoGetExceptionAddress() override;
    bool DoGetStackInfo(TStackInfo& Info) override;
    std::uint64_t DoGetHandle() override { return 0; }
    bool DoGetWaitChainInfo(QString& Info) override
    {
        Info.clear();
        return false;
    }
    bool DoGetContext(TThreadContext& Context) override;
    bool DoSetContext(const TThreadContext& Context) override;
    bool DoGetOTAXMMRegisters(TOTAXMMRegs& Regs) override;
    bool DoSetOTAXMMRegisters(const TOTAXMMRegs& Regs) override;

private:
    // The thread's kernel context when it is a 64-bit one; null otherwise.
    IPtr<IDbkTContextX64> kernelContext();
    bool stackRead_ = false;
    TStackInfo stack_;
};

// The Windows exception list (21 entries, all stopping, none owned).
WIN64DEBUGVIEW_EXPORT QList<TExceptionRange> WindowsExceptionList();

namespace Win64Debug {
WIN64DEBUGVIEW_EXPORT void IDERegister();
WIN64DEBUGVIEW_EXPORT void finalization();
WIN64DEBUGVIEW_EXPORT TDebugger* Instance();
} // namespace Win64Debug
