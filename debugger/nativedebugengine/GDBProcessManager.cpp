// The debug session factory: picks the flavour (the LLDB one for ARM64 and
// for the "OSX64" platform) and builds the session, whose constructor picks
// the kernel; a session that fails to start is freed before the exception
// goes on, which takes it out of the live-session registry.
#include "nativedebugengine/GDBProcessManager.h"

#include "GDBProcess.h"

#include <memory>

namespace {

// The factory methods fill this by position, so the field order is part of the contract: swapping
// the two leading strings would still compile and pass the wrong values.
struct TSessionArgs {
    QString RemoteProfile;
    QString LauncherPath;
    std::int32_t PrepCommandId = -1;
    QString CommandFile;
};

// Both flavours take the same arguments and come back as the base type, so the callers need not
// know which one was built. The returned pointer holds the session until Run has started it.
IPtr<TGDBProcess> Build(const IPtr<IGDBProcessListener>& Listener, const TSessionArgs& A, const QString& Platform,
                        TGDBLanguage Language, TGDBCPU CPUType)
{
    if (TGDBProcessManager::UsesLLDB(Platform, CPUType))
        return IPtr<TGDBProcess>(new TLLDBProcess(Listener, A.RemoteProfile, A.LauncherPath, A.PrepCommandId,
                                                  A.CommandFile, Language, CPUType));
    return IPtr<TGDBProcess>(
        new TGDBProcess(Listener, A.RemoteProfile, A.LauncherPath, A.PrepCommandId, A.CommandFile, Language, CPUType));
}

// Runs Step on the new session; on failure the session is released here
// (the only reference) and the exception goes on to the caller.
template <class F>
IPtr<IGDBProcess> Run(IPtr<TGDBProcess> Session, F Step)
{
    try {
        // Step returns its own interface pointer, which is what the caller keeps; the reference
        // held by Session ends with this function.
        return Step(*Session);
    } catch (...) {
        // Clearing the pointer releases the session while the exception is still being handled;
        // the bare throw then passes on the original exception with its type intact.
        Session = nullptr;
        throw;
    }
}

} // namespace

bool TGDBProcessManager::UsesLLDB(const QString& Platform, TGDBCPU CPUType)
{
    // Either condition is enough: ARM64 selects LLDB on every platform, and "OSX64" does so for
    // every CPU. The platform name is compared exactly, including case.
    return CPUType == gcARM64 || Platform == QLatin1String("OSX64");
}

std::int32_t TGDBProcessManager::LLDBKernelType(TGDBLanguage Language, TGDBCPU CPUType)
{
    // The language counts only for gcAMD64, where glCPP gives 10 and anything else 6. With gcARM64
    // the result is 2 even for glCPP.
    if (CPUType != gcAMD64) return 2;
    return Language == glCPP ? 10 : 6;
}

IPtr<IGDBProcess> TGDBProcessManager::CreateProcess(const IPtr<IGDBProcessListener>& Listener, const QString& Path,
                                                    const QString& Args, const QString& Cwd,
                                                    const QString& RemoteProfile, const QString& Platform,
                                                    TGDBLanguage Language, TGDBCPU CPUType, const QString& LauncherPath)
{
    // This overload starts through a launcher path, so the command id stays at -1. Step runs
    // before Run returns, which is why capturing by reference is enough.
    return Run(Build(Listener, {RemoteProfile, LauncherPath, -1, {}}, Platform, Language, CPUType),
               [&](TGDBProcess& s) { return s.CreateProcess(Path, Args, Cwd); });
}

// It differs from the overload above only in the last argument: an integer command id replaces the
// launcher path, which is left empty.
IPtr<IGDBProcess> TGDBProcessManager::CreateProcess(const IPtr<IGDBProcessListener>& Listener, const QString& Path,
                                                    const QString& Args, const QString& Cwd,
                                                    const QString& RemoteProfile, const QString& Platform,
                                                    TGDBLanguage Language, TGDBCPU CPUType, std::int32_t PrepCommandId)
{
    return Run(Build(Listener, {RemoteProfile, {}, PrepCommandId, {}}, Platform, Language, CPUType),
               [&](TGDBProcess& s) { return s.CreateProcess(Path, Args, Cwd); });
}

IPtr<IGDBProcess> TGDBProcessManager::AttachProcess(const IPtr<IGDBProcessListener>& Listener, std::int32_t Pid,
                                                    const QString& Platform, TGDBLanguage Language, TGDBCPU CPUType,
                                                    const QString& LauncherPath)
{
    // The process id goes straight to the session's AttachProcess, and the session itself is built
    // without a remote profile or command file.
    return Run(Build(Listener, {{}, LauncherPath, -1, {}}, Platform, Language, CPUType),
               [&](TGDBProcess& s) { return s.AttachProcess(Pid); });
}

IPtr<IGDBProcess> TGDBProcessManager::AttachProcess(const IPtr<IGDBProcessListener>& Listener,
                                                    const QString& CommandFile, std::int32_t Pid,
                                                    const QString& Platform, TGDBLanguage Language, TGDBCPU CPUType,
                                                    const QString& LauncherPath)
{
    // Here Pid travels in the PrepCommandId position beside the command file, and AttachProcess
    // receives -1 instead of the id.
    return Run(Build(Listener, {{}, LauncherPath, Pid, CommandFile}, Platform, Language, CPUType),
               [&](TGDBProcess& s) { return s.AttachProcess(-1); });
}

// The fourth argument tells this overload from the one that takes a process id: a string here, the
// language there. No id is known, so AttachProcess gets -1.
IPtr<IGDBProcess> TGDBProcessManager::AttachProcess(const IPtr<IGDBProcessListener>& Listener,
                                                    std::int32_t PrepCommandId, const QString& RemoteProfile,
                                                    const QString& Platform, TGDBLanguage Language, TGDBCPU CPUType)
{
    return Run(Build(Listener, {RemoteProfile, {}, PrepCommandId, {}}, Platform, Language, CPUType),
               [&](TGDBProcess& s) { return s.AttachProcess(-1); });
}
