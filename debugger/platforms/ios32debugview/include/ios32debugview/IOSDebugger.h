// The iOS device debuggers over the engine: the iOS family (debugger,
// process and thread bases shared with ios64debugview) and the 32-bit
// device debugger.  The process starts the application through the agent's
// iOS launcher and attaches to it, or starts it under a local launcher.
#pragma once

#include "ios32debugview/Export.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"

class IOS32DEBUGVIEW_EXPORT TIOSDebugger : public TLinuxDebugger {
protected:
    std::uint32_t DoGetSupportedRunParametersCommands() override;
    std::uint32_t DoGetSupportedLoadProcessCommands() override;
    std::uint32_t DoGetSupportedAttachCommands() override;
    QString DoGetAddModuleFilter() override;
};

class IOS32DEBUGVIEW_EXPORT TIOS32Debugger : public TIOSDebugger {
protected:
    QString DoGetDebuggerName() override;
    QString DoGetDisplayableDebuggerName() override;
    QString DoGetCommandLineSwitch() override;
    QString DoGetDefaultLauncher() override;
    std::int32_t DoGetDebugAs() override { return 6; }
    std::uint32_t DoGetSupportedProcessTypes() override { return 1u << 8; }
    TProcessClass DoGetProcessClass() override;
    QString DoGetOsExceptionTypeDisplayName() override;
    QString DoGetOsExceptionType() override;
};

class IOS32DEBUGVIEW_EXPORT TIOSProcess : public TLinuxProcess {
public:
    using TLinuxProcess::TLinuxProcess;
    void Started() override;
    // Appended to the agent's iOS launcher (empty for 32-bit devices).
    virtual QString GetLLDBOption() const { return {}; }

protected:
    void EngineTarget(std::int32_t DebugAs, TGDBCPU& Cpu, QString& Platform) const override;
    IPtr<IGDBProcess> StartSession(const QString& ExeName, const QString& Launcher, const QString& Params,
                                   const QStringList& Environment, const QString& WorkDir, TGDBLanguage Language,
                                   TGDBCPU Cpu, const QString& Platform) override;
};

class IOS32DEBUGVIEW_EXPORT TIOS32Process : public TIOSProcess {
public:
    using TIOSProcess::TIOSProcess;
    TLinuxProcessKind Kind() const override { return {8, 6, 1, 6}; }

protected:
    TThreadClass DoGetThreadClass() override;
};

class IOS32DEBUGVIEW_EXPORT TIOSThread : public TLinuxArmThread {
public:
    using TLinuxArmThread::TLinuxArmThread;
};

class IOS32DEBUGVIEW_EXPORT TIOS32Thread : public TIOSThread {
public:
    TIOS32Thread(std::uint32_t ThreadId, TProcess* Process);
};

namespace IOS32Debug {
IOS32DEBUGVIEW_EXPORT void IDERegister();
IOS32DEBUGVIEW_EXPORT void finalization();
IOS32DEBUGVIEW_EXPORT TDebugger* Instance();
} // namespace IOS32Debug
