// The host's debugger manager: registered debuggers, the processes being
// debugged with their threads, the current process and thread, and the
// event log, with the events the debugger views subscribe to.
#pragma once

#include "hostcore/Events.h"
#include "hostdebugkernel/Debug.h"
#include "hostdebugkernel/DebugMgrOptions.h"
#include "hostdebugkernel/ToolsAPIDebug.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// A value replacer: shows values of the listed types as it reformats them.
struct TValueReplacer {
    QStringList Types; // type names, compared without regard to case
    std::function<QString(const QString& Expression, const QString& TypeName, const QString& Value)> Replace;
};

// A method pointer of the host that one package fills: the handler and the
// object it belongs to, so that a package withdraws only its own.
template <class... Args>
struct TMethodHook {
    std::function<void(Args...)> Code;
    const void* Data = nullptr;
    explicit operator bool() const { return static_cast<bool>(Code); }
    void operator()(Args... A) const
    {
        if (Code) Code(A...);
    }
    void Set(const void* Owner, std::function<void(Args...)> Handler)
    {
        Data = Owner;
        Code = std::move(Handler);
    }
    // Clears the hook when it still belongs to Owner.
    void Withdraw(const void* Owner)
    {
        if (Data != Owner) return;
        Code = nullptr;
        Data = nullptr;
    }
};

class QObject;

struct TDebugLogEntry {
    QString Text;
    std::int32_t Kind = 0;
    std::uint64_t ProcessSerial = 0; // 0: no process
    QDateTime Time;
    IPtr<INTALogItem> Item; // may be null
};

class HOSTDEBUGKERNEL_EXPORT TDebuggerMgr {
public:
    TDebuggerMgr();
    ~TDebuggerMgr();

    // Debuggers (DebuggerManagerServices).  RegisterDebugger answers the
    // index; registering one twice answers its index again.
    std::int32_t RegisterDebugger(TDebugger* Debugger);
    void UnregisterDebugger(TDebugger* Debugger);
    const QList<TDebugger*>& Debuggers() const { return debuggers_; }
    TDebugger* FindDebugger(const QString& Name) const;

    // Processes: the manager owns them from creation until they are gone.
    TProcess* NewProcess(TDebugger* Debugger);
    QList<TProcess*> Processes() const;
    TProcess* FindProcess(std::uint64_t Serial) const;
    TProcess* CurrentProcess() const;
    Debug::TThread* CurrentThread() const;
    void SetCurrentProcess(TProcess* Process);
    void SetCurrentThread(Debug::TThread* Thread);
    // Frees processes that are gone (run from the event loop after
    // ntfyProcGone; also safe to call directly).
    void ReleaseGoneProcesses();

    // The event log.  An entry of a kind the options (the process's, else
    // the global ones) do not log is dropped; beyond the options' length
    // the oldest entries go.
    void AddLogStr(const QString& Text, std::int32_t Kind, TProcess* Process = nullptr,
                   const IPtr<INTALogItem>& Item = {});
    void ClearLog();
    const QList<TDebugLogEntry>& Log() const { return log_; }
    // Writes the entries' texts, one a line, to the file (temporary file and
    // rename); false with the reason in `error` when it cannot.
    bool SaveLogToFile(const QString& FileName, const QString& EncodingName, QString* error = nullptr) const;
    // Sent after every change of the log (added, trimmed, cleared).
    TMulticastEvent<> LogListChanged;
    // How many entries were dropped from the front by the length limit, and
    // how many times the log was cleared: a view that kept both follows the
    // log by removing and appending rows instead of starting over.
    std::uint64_t LogDropped() const { return logDropped_; }
    std::uint64_t LogGeneration() const { return logGeneration_; }

    // Options: the global ones, and per-process copies made on request.
    TDebugMgrOptions& Options() { return options_; }
    // The process's own options (made from the global ones at first ask);
    // the global options for a null process.
    TDebugMgrOptions& FindProcessOptions(TProcess* Process);
    bool HasProcessOptions(TProcess* Process) const;
    // Sent when the global or a process's options change, and when the
    // debug kernel's options (GlobalDbkDebuggerOptions) are changed.
    TMulticastEvent<> DebugOptionsChanged;
    // The event sent when a process enters that state (SetProcessState).
    TMulticastEvent<TProcess*>& GetProcessEvent(std::int32_t State);
    void SetProcessState(TProcess* Process, std::int32_t State);
    // The debugger of the current process changed.
    TMulticastEvent<> CurrentDebuggerChanged;
    std::int32_t GetProcessCount() const { return static_cast<std::int32_t>(processes_.size()); }

    // Visualizers: value replacers and external viewers by type name.  The
    // registrations answer a cookie that unregisters them.
    std::int32_t RegisterValueReplacer(const TValueReplacer& Replacer);
    void UnregisterValueReplacer(std::int32_t Cookie);
    bool HasValueReplacer(const QString& TypeName) const;
    // The first replacer's value for that type; Value itself without one.
    QString GetReplacementValue(const QString& Expression, const QString& TypeName, const QString& Value) const;
    std::int32_t RegisterExternalViewer(const QStringList& Types, const QString& Name);
    void UnregisterExternalViewer(std::int32_t Cookie);
    std::int32_t GetExternalViewerVisualizerForTypeCount(const QString& TypeName) const;
    QStringList ExternalViewerNames(const QString& TypeName) const;
    TMulticastEvent<> VisualizerListChanged;

    // Watches and the Evaluate/Modify dialog as other views ask for them.
    void AddWatch(const QString& Expression);
    const QStringList& Watches() const { return watches_; }
    void EvaluateModify(const QString& Expression) { EvaluateModifyRequested.Send(Expression); }
    TMulticastEvent<QString> EvaluateModifyRequested;

    // The debugger of the current process (null without one).
    TDebugger* CurrentDebugger() const;
    // A process's command sets (TProcessDebugCommand bits; 0 for null), and
    // the commands run on the current process.
    std::uint32_t GetSupportedDebugCommandsForProcess(TProcess* Process) const;
    std::uint32_t GetEnabledDebugCommandsForProcess(TProcess* Process) const;
    void Pause();
    void Reset();
    void Detach();
    // Inspecting: offered once a package filled the inspector-window hook;
    // possible while the current process is stopped and its evaluator free.
    // Inspecting is offered as well when a package's can-inspect query
    // answers true (the package that offers the Inspect commands).
    bool InspectingSupported() const;
    bool CanInspect() const;
    // The can-inspect query (sender, answer).
    TMethodHook<QObject*, bool&> OnCanInspect;
    // The Inspect command: an empty expression asks for one (the Inspect
    // dialog, through the dialog service); with a file name and a line the
    // expression is inspected at that source position.
    void DoInspect(const QString& Expression, const QString& FileName, std::int32_t Line);

    // The run commands of the current process (TProcessDebugCommand bits);
    // without a process every command the host knows is offered and none
    // can run.
    std::uint32_t GetSupportedDebugCommands() const;
    std::uint32_t GetEnabledDebugCommands() const;
    // Run Until Return: the current thread runs until its function returns
    // (its kernel thread's returnFromFunction), when the command is enabled.
    void StepOut();
    // Load Process: offered while a registered debugger makes processes;
    // LoadProcess shows the Load Process dialog and starts the program.
    bool IsLoadProcessEnabled() const;
    void LoadProcess();
    // Attach to Process: offered while a registered debugger attaches to
    // running processes; AttachToProcess shows the Attach to Process dialog
    // and attaches.
    bool IsAttachToProcessEnabled() const;
    void AttachToProcess();
    // What the dialogs do on Load and Attach: a new process of the debugger
    // started on the program (the kernel's start then counts as done) or
    // attached to the process id; null with the reason in `Error` when it
    // failed (the process is then gone again).  An id of 1 or less, or the
    // host's own, is refused.
    TProcess* StartProcess(TDebugger* Debugger, const QString& ExeName, const QString& Params, const QString& WorkDir,
                           QString* Error = nullptr);
    TProcess* AttachProcess(TDebugger* Debugger, std::int64_t ProcessId, QString* Error = nullptr);
    // The debuggers the dialogs offer.
    QList<TDebugger*> LoadProcessDebuggers() const;
    QList<TDebugger*> AttachDebuggers() const;
    // The current debugger's locals service (over the locals-inspector hook);
    // null without a current process or without the hook.
    IPtr<IOTADebuggerLocalVariables> GetLocalVariables();
    // Requests to the editor and the CPU view: show a file at a line (the
    // host's show modes), show a thread's current location as disassembly
    // (view only: the calling view keeps the focus).
    void ShowInEditor(const QString& FileName, std::int32_t Line, std::int32_t Mode)
    {
        ShowInEditorRequested.Send(FileName, Line, Mode);
    }
    void ShowDisassembly(Debug::TThread* Thread, bool ViewOnly) { ShowDisassemblyRequested.Send(Thread, ViewOnly); }
    TMulticastEvent<QString, std::int32_t, std::int32_t> ShowInEditorRequested;
    TMulticastEvent<Debug::TThread*, bool> ShowDisassemblyRequested;

    // Module-load breakpoints in every debugger that offers them: add (when
    // absent) and remove by module name; the Add Module dialog's filters.
    void AddModuleLoadBreakpoint(const QString& ModuleName);
    void RemoveModuleLoadBreakpoint(const QString& ModuleName);
    QString GetAddModuleFilters() const;
    // Whether a debug view ("Modules View", ...) closes itself when
    // debugging ends (the user's setting).
    bool ViewClosesWhenDebuggingEnds(const QString& ViewName) const
    {
        return AutoCloseDebugViews.contains(ViewName, Qt::CaseInsensitive);
    }
    QStringList AutoCloseDebugViews;
    // Module events (module, owning process), the root scopes of a process
    // changed, and the module-load breakpoint events (the module name).
    TMulticastEvent<TProcessModule*, TProcess*> ProcessModuleCreated;
    TMulticastEvent<TProcessModule*, TProcess*> ProcessModuleDestroyed;
    TMulticastEvent<TProcess*> RootScopeChanged;
    TMulticastEvent<QString> ModuleLoadBreakpointAdded;
    TMulticastEvent<QString> ModuleLoadBreakpointChanged;
    TMulticastEvent<QString> ModuleLoadBreakpointDeleted;
    // A process stopped on a module-load breakpoint (the module name).
    TMulticastEvent<TProcess*, QString> ModuleLoadBreakpointHit;
    // Requests to the CPU view and the class browser.
    TMulticastEvent<TProcess*, std::uint64_t> ShowAddressRequested;
    TMulticastEvent<QString> BrowseClassRequested;

    // Messages posted by debuggers, delivered on the main thread.
    void PostDebugMessage(std::int32_t Message, TProcess* Process);

    TMulticastEvent<TProcess*> ProcessCreated;
    TMulticastEvent<TProcess*> ProcessDestroyed;
    TMulticastEvent<Debug::TThread*> ThreadCreated;
    TMulticastEvent<TProcess*, std::uint32_t> ThreadDestroyed;
    TMulticastEvent<Debug::TThread*, std::int32_t> ThreadStateChanged;
    TMulticastEvent<TProcess*> CurrentProcessChanged;
    TMulticastEvent<Debug::TThread*> CurrentThreadChanged;
    TMulticastEvent<std::int32_t> LogAdded; // index of the new entry
    TMulticastEvent<> LogCleared;
    // A debugger changed the debuggee's memory or registers; true when the
    // program counter moved (the views reread the current position).
    TMulticastEvent<bool> ProcessMemoryChanged;
    // A posted message; the process is null when it is gone by then.
    TMulticastEvent<std::int32_t, TProcess*> DebugMessage;

private:
    friend class TDebuggerKernel;
    void processGone(TProcess* Process);

    QList<TDebugger*> debuggers_;
    std::vector<std::unique_ptr<TProcess>> processes_;
    std::vector<std::unique_ptr<TProcess>> gone_;
    std::uint64_t currentProcess_ = 0;
    std::uint32_t currentThread_ = 0;
    bool hasCurrentThread_ = false;
    QList<TDebugLogEntry> log_;
    void trimLog();
    std::uint64_t logDropped_ = 0;
    std::uint64_t logGeneration_ = 0;
    TDebugMgrOptions options_;
    int kernelOptionsCookie_ = 0;
    std::map<std::int32_t, std::unique_ptr<TMulticastEvent<TProcess*>>> processEvents_;
    std::map<std::uint64_t, std::unique_ptr<TDebugMgrOptions>> processOptions_;
    struct TViewer {
        QStringList Types;
        QString Name;
    };
    std::map<std::int32_t, TValueReplacer> replacers_;
    std::map<std::int32_t, TViewer> viewers_;
    std::int32_t lastVisualizer_ = 0;
    QStringList watches_;
};

HOSTDEBUGKERNEL_EXPORT TDebuggerMgr& DebugMgr();
// The call stack's "view locals of this frame" hook (sender, frame number
// counted from 1, whether the locals window takes the focus).
extern HOSTDEBUGKERNEL_EXPORT TMethodHook<QObject*, std::int32_t, bool> OnCallStackViewLocals;
// The registration service debugger packages use.
inline TDebuggerMgr& DebuggerManagerServices() { return DebugMgr(); }
