// The Android debugger over the engine: the Linux family with Android
// values.  The process starts the application through the agent's Android
// launcher and attaches to it (through the remote profile, or locally with
// the command file and the androidgdb front end), or starts it under a
// local launcher; the front end, not the process, runs it to its entry.
#pragma once

#include "androiddebugview/Export.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"

class ANDROIDDEBUGVIEW_EXPORT TAndroidDebugger : public TLinuxDebugger {
protected:
    QString DoGetDebuggerName() override;
    QString DoGetDisplayableDebuggerName() override;
    QString DoGetCommandLineSwitch() override;
    std::uint32_t DoGetSupportedRunParametersCommands() override;
    std::uint32_t DoGetSupportedLoadProcessCommands() override;
    std::uint32_t DoGetSupportedAttachCommands() override;
    QString DoGetDefaultLauncher() override;
    std::int32_t DoGetDebugAs() override { return 7; }
    std::uint32_t DoGetSupportedProcessTypes() override { return 1u << 9; }
    TProcessClass DoGetProcessClass() override;
    QString DoGetAddModuleFilter() override;
    QString DoGetOsExceptionTypeDisplayName() override;
    QString DoGetOsExceptionType() override;
};

class ANDROIDDEBUGVIEW_EXPORT TAndroidProcess : public TLinuxProcess {
public:
    using TLinuxProcess::TLinuxProcess;
    TLinuxProcessKind Kind() const override { return {9, 7, 1, 7}; }
    // The Android session never restarts the program itself.
    void ProcessRestart() override {}
    // The local front end: $KPX/bin/androidgdb.exe, else beside the host program.
    static QString FrontEndPath();

protected:
    TThreadClass DoGetThreadClass() override;
    void EngineTarget(std::int32_t DebugAs, TGDBCPU& Cpu, QString& Platform) const override;
    IPtr<IGDBProcess> StartSession(const QString& ExeName, const QString& Launcher, const QString& Params,
                                   const QStringList& Environment, const QString& WorkDir, TGDBLanguage Language,
                                   TGDBCPU Cpu, const QString& Platform) override;
    bool RunsToEntryPoint() const override { return false; }
};

class ANDROIDDEBUGVIEW_EXPORT TAndroidThread : public TLinuxArmThread {
public:
    TAndroidThread(std::uint32_t ThreadId, TProcess* Process);
};

namespace AndroidDebug {
ANDROIDDEBUGVIEW_EXPORT void IDERegister();
ANDROIDDEBUGVIEW_EXPORT void finalization();
ANDROIDDEBUGVIEW_EXPORT TDebugger* Instance();
} // namespace AndroidDebug
