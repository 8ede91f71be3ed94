// The Linux family of engine-bound debuggers: the debugger registered with
// the host, and the process object that starts the debuggee through the
// engine, listens to its debug session and hands the host the kernel
// wrapper.  TLinux64Debugger and TLinux64Process are linuxdebugview's own;
// the other engine-bound packages derive from the family bases.
#pragma once

#include "hostdebugkernel/Debug.h"
#include "hostdesign/ProjectIntf.h"
#include "linuxdebugview/Export.h"
#include "nativedebugengine/GDBIntf.h"

#include <QString>

#include <QMap>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TLinuxProcessListener;

class LINUXDEBUGVIEW_EXPORT TLinuxDebugger : public TNativeDebugger {
public:
    // The location found by the last set-next-statement query.
    TGDBLocation FNextLocation;

protected:
    QString DoGetDebuggerName() override = 0;
    std::int32_t DoGetOldCommandLineSwitchCount() override { return 0; }
    bool DoCanNativeDetach() override { return true; }
    bool DoGetCanLaunchOnWindows() override { return false; }
    bool DoCanSetNextStatement(const QString& FileName, std::int32_t Line) override;
    bool DoSetNextStatement(const QString& FileName, std::int32_t Line, QString& ErrorMsg) override;
    // Module paths come from the engine with "\\" separators: shown with "/".
    QString DoGetPathDelimiter() override { return QStringLiteral("/"); }

private:
    IGDBProcess* currentSession();
};

class LINUXDEBUGVIEW_EXPORT TLinux64Debugger : public TLinuxDebugger {
protected:
    QString DoGetDebuggerName() override;
    QString DoGetDisplayableDebuggerName() override;
    // The platform whose programs it runs (the Run menu picks it by this).
    QString DoGetPlatformName() override { return QStringLiteral("Linux64"); }
    QString DoGetCommandLineSwitch() override;
    std::uint32_t DoGetSupportedRunParametersCommands() override;
    std::uint32_t DoGetSupportedLoadProcessCommands() override;
    std::uint32_t DoGetSupportedAttachCommands() override;
    QString DoGetDefaultLauncher() override;
    std::int32_t DoGetDebugAs() override { return 9; }
    std::uint32_t DoGetSupportedProcessTypes() override { return 1u << 11; }
    TProcessClass DoGetProcessClass() override;
    QString DoGetAddModuleFilter() override;
    QString DoGetOsExceptionTypeDisplayName() override;
    QString DoGetOsExceptionType() override;
    // Module-load breakpoints become the session's load catchpoints.
    bool DoSupportsModuleLoadBreakpoints() override { return true; }
};

// A module of a Linux-family process: its compile units and entry points
// are read from the debug session the first time a view asks while the
// process is stopped.
class LINUXDEBUGVIEW_EXPORT TLinuxProcessModule : public TProcessModule {
public:
    void RefreshSymbolLists() override;
    bool SymbolListsRead() const { return read_; }

private:
    bool read_ = false;
};

// What a process class of the family passes to the kernel wrapper.
struct TLinuxProcessKind {
    std::uint8_t ProcType = 11;
    std::int32_t DebugAs = 9;
    std::uint32_t AddrForm = 3;
    std::uint32_t ThreadType = 9;
};

class LINUXDEBUGVIEW_EXPORT TLinuxProcess : public TNativeProcess {
public:
    explicit TLinuxProcess(TDebugger* Debugger);
    ~TLinuxProcess() override;

    IGDBProcess* GDBProcess() const { return FGDBProcess.get(); }
    // Binds the debug session (CreateProcess does; tests may too).
    void BindSession(const IPtr<IGDBProcess>& Session) { FGDBProcess = Session; }
    // The listener the debug session reports to (this process while it lives).
    IPtr<IGDBProcessListener> Listener() const;
    bool IsStarted() const { return FStarted; }
    // The thread of a stop held until Started (-1: none).
    std::int32_t HeldStopThreadId() const { return FStarted ? -1 : FStartThreadId; }
    bool IsRestarted() const { return FRestart.load(); }

    void ReleaseCallback() override;
    bool CreateProcess(std::uint32_t HostValue, const QString& ExeName, const QString& Launcher, const QString& Params,
                       const QStringList& Environment, const QString& WorkDir, std::int32_t DebugAs) override;
    void Started() override;
    QString GetFileName(void* SymbolTable, std::int32_t Index) override;
    void SetFileName(void* SymbolTable, std::int32_t Index, const QString& Name) override;

    // The listener side (IGDBProcessListener), main thread but for
    // InternalError and ProcessRestart.
    virtual void ProcessPaused(std::int32_t ThreadId);
    virtual void ProcessResumed(std::int32_t ThreadId);
    virtual void ProcessExited(std::int32_t Code, const QString& Signal);
    virtual void ThreadCreated(std::int32_t ThreadId);
    virtual void ThreadExited(std::int32_t ThreadId);
    virtual void ModuleLoaded(const TGDBModule& Module);
    virtual void ModuleUnLoaded(const TGDBModule& Module);
    virtual void SignalReceived(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& Signal);
    virtual void ExceptionRaised(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& Exception);
    virtual void LogEvent(const TGDBLogEvent& Event);
    virtual void InternalError(const QString& Message);
    virtual void FatalError();
    virtual void ProcessRestart();

    // A module-load breakpoint of the debugger stopped the process.
    virtual void ModuleLoadBreakpointHit(const QString& ModuleName, std::int32_t ThreadId);
    // Gives the session one load catchpoint per module-load breakpoint of
    // the debugger, and drops those of breakpoints gone.
    void SyncModuleLoadBreakpoints();
    // The module names with a catchpoint in the session.
    QStringList ModuleLoadCatchNames() const;
    // Fills the module's compile units (the session's sources of its object
    // file) and entry points (its global functions, for a local session);
    // false when the session cannot answer now.
    bool ReadModuleSymbols(TProcessModule& Module);
    // The scope tree: one root per object file with debug symbols, read
    // from the session while the process is stopped (kept otherwise).
    void RefreshScopes() override;

    // The codes given to the kernel wrapper (per target).
    virtual TLinuxProcessKind Kind() const { return {}; }

protected:
    // The engine CPU and platform name for a debug-as code.
    virtual void EngineTarget(std::int32_t DebugAs, TGDBCPU& Cpu, QString& Platform) const;
    // Starts or attaches the debug session (the package's start modes);
    // raises EDbkError when a remote run fails.
    virtual IPtr<IGDBProcess> StartSession(const QString& ExeName, const QString& Launcher, const QString& Params,
                                           const QStringList& Environment, const QString& WorkDir,
                                           TGDBLanguage Language, TGDBCPU Cpu, const QString& Platform);
    virtual bool RunsToEntryPoint() const { return true; }
    // The executable as the host's first module (once its name is known).
    void AddExecutableModule();
    // Releases every host link unit, last first.
    void DeleteAllLinkUnit();
    // Gives the threads what the process views show: the front end's names
    // as captions, and the stopped thread's source position.
    void DescribeThreads(Debug::TThread* Stopped);

    TThreadClass DoGetThreadClass() override;
    void DoSetExceptionTracing(bool) override {}
    void DoSetExceptOption() override;
    bool DoGetSourceIsDebuggable(const QString&) override { return true; }
    void DoGetSourceLines(const QString& FileName, std::int32_t FromLine, void* Context,
                          const TSourceLineCallback& Callback) override;
    IPtr<IDbkProc> DoGetDbkProc() override;
    std::uint8_t DoGetProcType() override { return Kind().ProcType; }
    // Pause, terminate and detach through the kernel process.
    std::uint32_t DoGetSupportedDebugCommands() override;
    std::uint32_t DoGetEnabledDebugCommands() override;
    void DoPause() override;
    void DoReset() override;
    void DoDetach() override;

    // The host module of the executable (gdb numbers libraries from 0).
    static constexpr std::int32_t kExecutableModuleId = -2;
    bool FStarted = false;
    std::int32_t FStartThreadId = -1;
    std::atomic<bool> FRestart{false};
    TEvaluatorClntOps* FDummyEvalCallback = nullptr;
    IPtr<IGDBProcess> FGDBProcess;

private:
    IPtr<TLinuxProcessListener> listener_;
    // Load catchpoints by module name; the debugger manager's breakpoint
    // events keep them in step while the session runs.
    QMap<QString, IPtr<IGDBBreakpointListener>> loadCatches_;
    std::vector<std::function<void()>> unsubscribe_;
    void releaseModuleLoadCatches();
};

class LINUXDEBUGVIEW_EXPORT TLinux64Process : public TLinuxProcess {
public:
    using TLinuxProcess::TLinuxProcess;
};

// The start of the lowest mapping of the file in a /proc/<pid>/maps text
// (the file named by its canonical path); 0 when the file is not mapped.
LINUXDEBUGVIEW_EXPORT std::uint64_t MappedBase(const QByteArray& Maps, const QString& CanonicalPath);

// The compile units of the object file at ModulePath (a "/" path) in the
// session's source lists: one unit per source file that is not a header.
LINUXDEBUGVIEW_EXPORT QList<TModuleCompUnit> ModuleCompUnits(const QList<TGDBObjfileSources>& Objfiles,
                                                             const QString& ModulePath);
// The entry points in a listing of an object file's plain symbols: its
// global functions ("T"), without the linker's "@plt" stubs, once each.
LINUXDEBUGVIEW_EXPORT QList<TModuleEntryPoint> ObjfileEntryPoints(const QByteArray& Listing);

// The debugger's scope tree over the session's debug symbols: one root
// scope per object file that has any (named by the object file's file
// name, a separate debug file by the file it serves; in the order of
// Objfiles), holding its namespaces and classes as
// the qualified names give them.  A scope is a class when a function in it
// takes a pointer to it as its first parameter (a method); classes list
// their methods (kind 2, with their source line), static data (3) and
// nested types (5); namespaces list their functions (2), variables (3)
// and types (5).  Base types without a declaration line are left out, as
// are symbols of a source no object file names.
LINUXDEBUGVIEW_EXPORT std::vector<std::unique_ptr<TDebugScope>> DebugScopes(const TGDBDebugSymbols& Symbols,
                                                                            const QList<TGDBObjfileSources>& Objfiles);
// A qualified C++ name cut at its "::" outside template arguments and
// parameter lists: "a::B<c::d>::f(x::y) const" gives "a", "B<c::d>",
// "f(x::y) const".
LINUXDEBUGVIEW_EXPORT QStringList QualifiedNameParts(const QString& Name);

// The file name of a path without its directory (either separator).
LINUXDEBUGVIEW_EXPORT QString FileNameOnly(const QString& Path);
// The active project of the host's main project group (null when none).
LINUXDEBUGVIEW_EXPORT IPtr<IOTAProject> ActiveHostProject();
