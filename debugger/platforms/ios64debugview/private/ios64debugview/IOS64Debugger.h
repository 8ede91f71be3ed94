// The 64-bit iOS device debugger: the iOS family of ios32debugview with
// 64-bit values, the engine's LLDB dialect and the ARM64 context.
#pragma once

#include "ios32debugview/IOSDebugger.h"
#include "ios64debugview/Export.h"

// Supplies the values that differ from the 32-bit debugger; the command sets and the module filter
// come from TIOSDebugger unchanged.
class IOS64DEBUGVIEW_EXPORT TIOS64Debugger : public TIOSDebugger {
protected:
    QString DoGetDebuggerName() override;
    QString DoGetDisplayableDebuggerName() override;
    QString DoGetCommandLineSwitch() override;
    QString DoGetDefaultLauncher() override;
    // Must not be 6, the one value that TIOSProcess::EngineTarget maps to ARM32.
    std::int32_t DoGetDebugAs() override { return 8; }
    // The bit number is the process type in TIOS64Process::Kind: 1 << 10 is 1024.
    std::uint32_t DoGetSupportedProcessTypes() override { return 1u << 10; }
    TProcessClass DoGetProcessClass() override;
    QString DoGetOsExceptionTypeDisplayName() override;
    QString DoGetOsExceptionType() override;
};

class IOS64DEBUGVIEW_EXPORT TIOS64Process : public TIOSProcess {
public:
    using TIOSProcess::TIOSProcess;
    // In order: ProcType, DebugAs, AddrForm and ThreadType. The second must match DoGetDebugAs.
    TLinuxProcessKind Kind() const override { return {10, 8, 3, 8}; }
    // No leading space is needed, since StartSession puts one between the launcher and this text.
    QString GetLLDBOption() const override { return QStringLiteral("-a arm64 -n"); }

protected:
    TThreadClass DoGetThreadClass() override;
};

class IOS64DEBUGVIEW_EXPORT TIOS64Thread : public TIOSThread {
public:
    TIOS64Thread(std::uint32_t ThreadId, TProcess* Process);
};

namespace IOS64Debug {
IOS64DEBUGVIEW_EXPORT void IDERegister();
IOS64DEBUGVIEW_EXPORT void finalization();
// Do not keep the pointer past finalization.
IOS64DEBUGVIEW_EXPORT TDebugger* Instance();
} // namespace IOS64Debug
