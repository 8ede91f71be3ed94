// The 64-bit macOS and iOS-simulator debugger over the engine's LLDB
// dialect: the Linux family with macOS values, and a start through the
// simulator launcher for "iOSSimulator64" projects.
#pragma once

#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"
#include "mac64debugview/Export.h"

// Overrides the protected hooks behind the Linux family's public getters, so callers of GetDebugAs
// and the like get the macOS values without knowing this class.
class MAC64DEBUGVIEW_EXPORT TMacOSX64Debugger : public TLinuxDebugger {
protected:
    QString DoGetDebuggerName() override;
    QString DoGetDisplayableDebuggerName() override;
    QString DoGetCommandLineSwitch() override;
    std::uint32_t DoGetSupportedLoadProcessCommands() override;
    std::uint32_t DoGetSupportedAttachCommands() override;
    QString DoGetDefaultLauncher() override;
    // EngineTarget compares with this same 10 to choose the 64-bit target, so the two must change
    // together.
    std::int32_t DoGetDebugAs() override { return 10; }
    // One bit per process type: bit 12 (4096) matches the ProcType 12 that Kind() gives.
    std::uint32_t DoGetSupportedProcessTypes() override { return 1u << 12; }
    TProcessClass DoGetProcessClass() override;
    QString DoGetAddModuleFilter() override;
    QString DoGetOsExceptionTypeDisplayName() override;
    QString DoGetOsExceptionType() override;
};

class MAC64DEBUGVIEW_EXPORT TMacOSX64Process : public TLinuxProcess {
public:
    using TLinuxProcess::TLinuxProcess;
    // Filled by position: ProcType 12, DebugAs 10, AddrForm 3, ThreadType 10.
    TLinuxProcessKind Kind() const override { return {12, 10, 3, 10}; }

protected:
    TThreadClass DoGetThreadClass() override;
    void EngineTarget(std::int32_t DebugAs, TGDBCPU& Cpu, QString& Platform) const override;
    // Throws EDbkError with the agent's text if the simulator run fails.
    IPtr<IGDBProcess> StartSession(const QString& ExeName, const QString& Launcher, const QString& Params,
                                   const QStringList& Environment, const QString& WorkDir, TGDBLanguage Language,
                                   TGDBCPU Cpu, const QString& Platform) override;
};

class MAC64DEBUGVIEW_EXPORT TMacOSX64Thread : public TLinux64Thread {
public:
    TMacOSX64Thread(std::uint32_t ThreadId, TProcess* Process);
};

namespace Mac64Debug {
// Must come before Instance() can give a debugger. The instance itself follows when the main form
// is created.
MAC64DEBUGVIEW_EXPORT void IDERegister();
MAC64DEBUGVIEW_EXPORT void finalization();
// The caller gets a plain pointer and does not own it. It is null when no debugger is registered.
MAC64DEBUGVIEW_EXPORT TDebugger* Instance();
} // namespace Mac64Debug
