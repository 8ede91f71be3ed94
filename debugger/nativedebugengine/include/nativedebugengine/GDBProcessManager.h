// The debug session factory: starts or attaches a debug session with the
// flavour (GDB or LLDB dialect) and kernel (local or remote) the arguments
// call for.  Failures raise ENonAIRException with the session's message.
#pragma once

#include "nativedebugengine/Export.h"
#include "nativedebugengine/GDBIntf.h"

// The factory: the only entry point other packages link against.
class NATIVEDEBUGENGINE_EXPORT TGDBProcessManager {
public:
    static IPtr<IGDBProcess> CreateProcess(const IPtr<IGDBProcessListener>& Listener, const QString& Path,
                                           const QString& Args, const QString& Cwd, const QString& RemoteProfile,
                                           const QString& Platform, TGDBLanguage Language, TGDBCPU CPUType,
                                           const QString& LauncherPath);
    static IPtr<IGDBProcess> CreateProcess(const IPtr<IGDBProcessListener>& Listener, const QString& Path,
                                           const QString& Args, const QString& Cwd, const QString& RemoteProfile,
                                           const QString& Platform, TGDBLanguage Language, TGDBCPU CPUType,
                                           std::int32_t PrepCommandId);
    static IPtr<IGDBProcess> AttachProcess(const IPtr<IGDBProcessListener>& Listener, std::int32_t Pid,
                                           const QString& Platform, TGDBLanguage Language, TGDBCPU CPUType,
                                           const QString& LauncherPath);
    static IPtr<IGDBProcess> AttachProcess(const IPtr<IGDBProcessListener>& Listener, const QString& CommandFile,
                                           std::int32_t Pid, const QString& Platform, TGDBLanguage Language,
                                           TGDBCPU CPUType, const QString& LauncherPath);
    static IPtr<IGDBProcess> AttachProcess(const IPtr<IGDBProcessListener>& Listener, std::int32_t PrepCommandId,
                                           const QString& RemoteProfile, const QString& Platform, TGDBLanguage Language,
                                           TGDBCPU CPUType);

    // The flavour the factory picks, and the kernel type it sets.
    static bool UsesLLDB(const QString& Platform, TGDBCPU CPUType);
    static std::int32_t LLDBKernelType(TGDBLanguage Language, TGDBCPU CPUType);
};
