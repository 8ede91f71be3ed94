/*
 * Runs, steps and resets debuggee processes for the Run menu and keeps the session's breakpoints.
 * Source breakpoints are first stored as file and line and reach a process's kernel only when it
 * is about to run or step, while address and run-to-cursor breakpoints go straight into a stopped
 * process. One shared session holds them, keyed by process serial, and handlers on the debugger
 * manager's events act on it when a process stops or ends. Work that follows a stop is put off to
 * the event loop, where the process is looked up again by its serial.
 */
#include "hostdebugkernel/RunMenu.h"

#include "hostdebugkernel/Adrbpadd.h"
#include "hostdebugkernel/Dbk.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/MainMenu.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"

#include <QCoreApplication>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace kx {

namespace {

struct Spec {
    QString file;
    std::int32_t line = 0;
};

// index is the position in Session::specs. It stays good because specs are only appended to until
// ClearSourceBreakpoints empties them along with the breakpoints set from them. Members are
// destroyed in reverse order, so kernel must stay declared after host, whose callbacks it was
// given.
struct SetBreakpoint {
    std::size_t index = 0;
    std::unique_ptr<TDbkBreakpoint> host;
    IPtr<IDbkSrcBkPt> kernel;
};

struct TempBreakpoint {
    std::unique_ptr<TDbkBreakpoint> host;
    IPtr<IDbkSrcBkPt> kernel;
};

struct AddrBreakpoint {
    std::unique_ptr<TDbkAddrBreakpoint> host;
    IPtr<IDbkAddrBkPt> kernel;
};

struct Session {
    std::vector<Spec> specs;
    std::map<std::uint64_t, std::vector<AddrBreakpoint>> addr; // by process serial
    std::map<std::uint64_t, std::vector<SetBreakpoint>> set;   // by process serial
    // Run to Cursor's breakpoints, by process serial: they go at the
    // process's next stop.
    std::map<std::uint64_t, std::vector<TempBreakpoint>> temp;
    // A negative id means the handler is not registered; watchProcesses tests for that.
    int goneHandler = -1;
    int stopHandler = -1;

    // Delete tells whether the kernel process is still there to be asked: true after a stop, false
    // when the process is being destroyed and only the references are released.
    void dropTemp(TProcess* Process, bool Delete)
    {
        auto it = temp.find(Process->Serial());
        if (it == temp.end()) return;
        std::vector<TempBreakpoint> bps = std::move(it->second);
        // The entry leaves the map before the kernel is called, so a nested call for the same
        // process finds nothing and no breakpoint is deleted twice.
        temp.erase(it);
        const IPtr<IDbkProc> proc = Delete && Process->KernelLinked() ? Process->GetDbkProc() : nullptr;
        for (TempBreakpoint& b : bps) {
            if (proc && b.kernel) proc->delBkPt(b.kernel.get());
            b.kernel = nullptr;
        }
    }

    void drop(std::uint64_t serial)
    {
        auto it = set.find(serial);
        if (it == set.end()) return;
        std::vector<SetBreakpoint> bps = std::move(it->second);
        set.erase(it);
        // The kernel's wrapper before the host breakpoint it reports to.
        for (SetBreakpoint& b : bps) b.kernel = nullptr;
        dropAddr(serial);
    }

    void dropAddr(std::uint64_t serial)
    {
        auto it = addr.find(serial);
        if (it == addr.end()) return;
        std::vector<AddrBreakpoint> bps = std::move(it->second);
        addr.erase(it);
        for (AddrBreakpoint& b : bps) b.kernel = nullptr;
    }
};

Session& session()
{
    static Session s;
    return s;
}

// Can be called before every use of the session: each handler is added only while its id is
// negative, so repeated calls do not stack up handlers.
void watchProcesses()
{
    Session& s = session();
    if (s.goneHandler < 0)
        s.goneHandler = DebugMgr().ProcessDestroyed.Add([](TProcess* P) {
            session().drop(P->Serial());
            session().dropTemp(P, false);
        });
    // Run to Cursor's breakpoint goes once the process stopped (after the
    // stop's notifications, not inside them).
    if (s.stopHandler < 0)
        s.stopHandler = DebugMgr().ThreadStateChanged.Add([](Debug::TThread* T, std::int32_t Event) {
            if (Event != tnStopped || !T || !T->Process()) return;
            const std::uint64_t serial = T->Process()->Serial();
            if (!session().temp.count(serial)) return;
            // The timer carries the serial and not the pointer, because the process may be
            // destroyed before it fires. In that case no process matches and nothing is done.
            QTimer::singleShot(0, QCoreApplication::instance(), [serial] {
                for (TProcess* p : DebugMgr().Processes())
                    if (p->Serial() == serial) session().dropTemp(p, true);
            });
        });
}

// Brings a process up to date with the session's specs. Those already set in it are skipped by
// index, so with specs 0 to 2 and breakpoints for 0 and 1, only 2 is created. Does nothing while
// the process has no kernel process.
void setSpecsIn(TProcess* Process)
{
    Session& s = session();
    const IPtr<IDbkProc> proc = Process->KernelLinked() ? Process->GetDbkProc() : nullptr;
    if (!proc) return;
    watchProcesses();
    std::vector<SetBreakpoint>& in = s.set[Process->Serial()];
    for (std::size_t i = 0; i < s.specs.size(); ++i) {
        bool has = false;
        for (const SetBreakpoint& b : in) has = has || b.index == i;
        if (has) continue;
        SetBreakpoint b;
        b.index = i;
        b.host = std::make_unique<TDbkBreakpoint>(Process);
        b.host->FileName = s.specs[i].file;
        b.host->Line = s.specs[i].line;
        // A spec the kernel refuses is not recorded, so it is tried again at the next run or step.
        if (proc->newSrcBkPt(b.host->Callbacks().get(), 0, b.kernel) != DBK_OK) continue;
        in.push_back(std::move(b));
    }
}

} // namespace

// The stored source breakpoints go in before the run, or the process could pass them. True means
// the kernel accepted the run, not that the process has stopped again.
bool RunCurrentProcess()
{
    TProcess* p = DebugMgr().CurrentProcess();
    if (!p || !p->KernelLinked() || p->State() == psTerminated) return false;
    setSpecsIn(p);
    const IPtr<IDbkProc> proc = p->GetDbkProc();
    return proc && proc->run() == DBK_OK;
}

// An exact platform name, ignoring case, wins over a debugger whose own name merely contains the
// text, which is why the list is walked twice. An empty platform is refused first, since every
// name contains an empty string.
TDebugger* DebuggerForPlatform(const QString& Platform)
{
    if (Platform.isEmpty()) return nullptr;
    const QList<TDebugger*> debuggers = DebugMgr().LoadProcessDebuggers();
    for (TDebugger* d : debuggers)
        if (d->GetPlatformName().compare(Platform, Qt::CaseInsensitive) == 0) return d;
    for (TDebugger* d : debuggers)
        if (d->GetDebuggerName().contains(Platform, Qt::CaseInsensitive)) return d;
    return nullptr;
}

// Returns as soon as the process is created, possibly before it runs. If it is not stopped yet,
// handlers wait for its first stop and then set the breakpoints and run it. A null result means
// that no debugger matched or that the start failed.
TProcess* StartUnderDebugger(const QString& Platform, const QString& ExeName, const QString& Params,
                             const QString& WorkDir, QString* Error)
{
    TDebugger* debugger = DebuggerForPlatform(Platform);
    if (!debugger) {
        if (Error) *Error = QStringLiteral("No debugger is installed for the platform %1").arg(Platform);
        return nullptr;
    }
    TProcess* process = DebugMgr().StartProcess(debugger, ExeName, Params, WorkDir, Error);
    if (!process) return nullptr;
    // Once stopped, the process has its kernel process: the breakpoints go
    // into it and it runs.
    auto go = [](TProcess* P) {
        // The pointer is checked against the live processes before it is used.
        if (!DebugMgr().Processes().contains(P)) return;
        const IPtr<IDbkProc> proc = P->GetDbkProc();
        if (!proc) return;
        setSpecsIn(P);
        proc->run();
    };
    if (IsStoppedState(process->State()) && process->State() != psTerminated) {
        go(process);
        return process;
    }
    // At the first stop of one of its threads (or its end, which ends the
    // wait); a process not started yet has no kernel to set breakpoints in.
    struct Wait {
        int thread = 0, stopped = 0, gone = 0;
        bool over = false;
    };
    // Shared by the three handlers below, since they outlive this call and whichever fires first
    // has to remove all of them.
    auto wait = std::make_shared<Wait>();
    auto done = [wait] {
        wait->over = true;
        DebugMgr().ThreadStateChanged.Remove(wait->thread);
        DebugMgr().GetProcessEvent(psStopped).Remove(wait->stopped);
        DebugMgr().ProcessDestroyed.Remove(wait->gone);
    };
    auto stopped = [=] {
        // The same stop can be reported both as a thread state and as a process event; only the
        // first report may start the process.
        if (wait->over) return;
        done();
        // After the stop's notifications, not inside them.
        const std::uint64_t serial = process->Serial();
        // Looks the process up by serial again, as it may have ended before the timer fires.
        QTimer::singleShot(0, QCoreApplication::instance(), [=] {
            for (TProcess* p : DebugMgr().Processes())
                if (p->Serial() == serial) go(p);
        });
    };
    wait->thread = DebugMgr().ThreadStateChanged.Add([=](Debug::TThread* T, std::int32_t Event) {
        if (Event == tnStopped && T && T->Process() == process) stopped();
    });
    wait->stopped = DebugMgr().GetProcessEvent(psStopped).Add([=](TProcess* P) {
        if (P == process) stopped();
    });
    // A process that ends before its first stop only takes the handlers down; nothing is run.
    wait->gone = DebugMgr().ProcessDestroyed.Add([=](TProcess* Gone) {
        if (Gone == process && !wait->over) done();
    });
    return process;
}

namespace {
// The current process when it is stopped and linked to its kernel.
TProcess* stoppedProcess()
{
    TProcess* p = DebugMgr().CurrentProcess();
    if (!p || !p->KernelLinked() || !IsStoppedState(p->State()) || p->State() == psTerminated) return nullptr;
    return p;
}
} // namespace

// Over steps past calls in the statement, otherwise the step goes into them. Fails unless the
// current process is stopped and has a thread with a kernel thread behind it.
bool StepCurrentThread(bool Over)
{
    TProcess* p = stoppedProcess();
    if (!p) return false;
    Debug::TThread* t = DebugMgr().CurrentThread();
    // The manager's current thread may belong to another process; the stopped process's own
    // current thread is used then.
    if (!t || t->Process() != p) t = p->CurrentThread();
    if (!t || !t->DbkThread) return false;
    // Breakpoints added since the last run must also be in place for code the step executes.
    setSpecsIn(p);
    return (Over ? t->DbkThread->stmtStepOver(0) : t->DbkThread->stmtStep(0)) == DBK_OK;
}

// Sets a breakpoint that lasts until the process next stops for whatever reason, even if that is
// at another line, and then runs as RunCurrentProcess does. Lines count from 1.
bool RunCurrentProcessTo(const QString& FileName, std::int32_t Line)
{
    TProcess* p = stoppedProcess();
    if (!p || FileName.trimmed().isEmpty() || Line < 1) return false;
    const IPtr<IDbkProc> proc = p->GetDbkProc();
    if (!proc) return false;
    // The stop handler that removes the breakpoint has to be registered before the process runs.
    watchProcesses();
    TempBreakpoint b;
    b.host = std::make_unique<TDbkBreakpoint>(p);
    b.host->FileName = FileName.trimmed();
    b.host->Line = Line;
    if (proc->newSrcBkPt(b.host->Callbacks().get(), 0, b.kernel) != DBK_OK) return false;
    session().temp[p->Serial()].push_back(std::move(b));
    return RunCurrentProcess();
}

// Lists the stored specs in the order they were added, whether or not a process has them set.
QList<QPair<QString, std::int32_t>> SessionSourceBreakpoints()
{
    QList<QPair<QString, std::int32_t>> list;
    for (const Spec& s : session().specs) list.append({s.file, s.line});
    return list;
}

bool ResetCurrentProcess()
{
    TProcess* p = DebugMgr().CurrentProcess();
    // The enabled commands are a bit mask indexed by command, so the reset is refused whenever the
    // manager does not offer it.
    if (!p || !(DebugMgr().GetEnabledDebugCommands() & (1u << pdcReset))) return false;
    p->Reset();
    return true;
}

// Only stores the breakpoint; setSpecsIn puts it into a process at its next run or step. The same
// place added twice is stored twice.
bool AddSourceBreakpoint(const QString& FileName, std::int32_t Line)
{
    if (FileName.trimmed().isEmpty() || Line < 1) return false;
    session().specs.push_back({FileName.trimmed(), Line});
    return true;
}

// The session keeps ownership of the returned breakpoints. Specs that the kernel refused, or that
// were added since the last run or step, are not in the list.
QList<TDbkBreakpoint*> SourceBreakpointsOf(const TProcess* Process)
{
    QList<TDbkBreakpoint*> list;
    if (!Process) return list;
    auto it = session().set.find(Process->Serial());
    if (it != session().set.end())
        for (const SetBreakpoint& b : it->second) list << b.host.get();
    return list;
}

// Address is a flat address. The session owns the returned breakpoint, and Error, when given, is
// written only on failure.
TDbkBreakpoint* AddAddressBreakpoint(std::uint64_t Address, std::int32_t PassCount, QString* Error)
{
    TProcess* p = stoppedProcess();
    const IPtr<IDbkProc> proc = p ? p->GetDbkProc() : nullptr;
    if (!proc) {
        if (Error) *Error = QStringLiteral("Address breakpoints are set in a program stopped in the debugger.");
        return nullptr;
    }
    std::uint8_t type = 0;
    std::int32_t created = 0, debugAs = 0;
    // The process type decides how the flat address is turned into the process's native form
    // below.
    proc->procType(type, created, debugAs);
    watchProcesses();
    AddrBreakpoint b;
    b.host = std::make_unique<TDbkAddrBreakpoint>(p);
    b.host->Address = GetNativeProcAddr(Address, type);
    b.host->PassCount = PassCount;
    // Kind 2: a breakpoint on code (the others watch data).
    if (proc->newAddrBkPt(b.host->Callbacks().get(), b.host->Address, 0, 2, b.kernel) != DBK_OK) {
        // The address is shown in hexadecimal, so 4198400 reads as $401000.
        if (Error) *Error = QStringLiteral("The debugger cannot set a breakpoint at $%1.").arg(Address, 0, 16);
        return nullptr;
    }
    // Taken before the move. The breakpoint object itself stays where it is, so the pointer
    // remains good.
    TDbkBreakpoint* host = b.host.get();
    session().addr[p->Serial()].push_back(std::move(b));
    return host;
}

QList<TDbkAddrBreakpoint*> AddressBreakpointsOf(const TProcess* Process)
{
    QList<TDbkAddrBreakpoint*> list;
    if (!Process) return list;
    auto it = session().addr.find(Process->Serial());
    if (it != session().addr.end())
        for (const AddrBreakpoint& b : it->second) list << b.host.get();
    return list;
}

void ClearSourceBreakpoints()
{
    Session& s = session();
    // The serials are collected first because drop erases map entries, which would invalidate a
    // loop over the same map.
    std::vector<std::uint64_t> serials;
    for (const auto& [serial, bps] : s.set) serials.push_back(serial);
    for (const auto& [serial, bps] : s.addr) serials.push_back(serial);
    for (std::uint64_t serial : serials) s.drop(serial);
    // The kernel's references go before clear destroys the host breakpoints they report to.
    for (auto& [serial, bps] : s.temp)
        for (TempBreakpoint& b : bps) b.kernel = nullptr;
    s.temp.clear();
    s.specs.clear();
    if (s.goneHandler >= 0) DebugMgr().ProcessDestroyed.Remove(s.goneHandler);
    // Back to negative, so that the next watchProcesses registers the handler again.
    s.goneHandler = -1;
    if (s.stopHandler >= 0) DebugMgr().ThreadStateChanged.Remove(s.stopHandler);
    s.stopHandler = -1;
}

// Needs the main menu to exist already. A menu item that is not found is skipped, and the others
// still get their command.
void InstallRunMenuCommands()
{
    TMainMenu* menu = HostMainMenu();
    if (!menu) return;
    if (TMenuItem* run = menu->FindItem(QStringLiteral("RunRunItem")))
        run->OnClick = [](TComponent*) { RunCurrentProcess(); };
    if (TMenuItem* reset = menu->FindItem(QStringLiteral("RunResetItem")))
        reset->OnClick = [](TComponent*) { ResetCurrentProcess(); };
    if (TMenuItem* add = menu->FindItem(QStringLiteral("RunAddSourceBreakpointItem")))
        add->OnClick = [](TComponent*) {
            QString file, line;
            if (!InputQuery(QStringLiteral("Add Source Breakpoint"), QStringLiteral("&Filename:"), file)) return;
            if (!InputQuery(QStringLiteral("Add Source Breakpoint"), QStringLiteral("&Line number:"), line)) return;
            bool ok = false;
            // Surrounding blanks are accepted, so " 12 " gives 12, while "12a" fails to parse. A 0
            // parses but is then refused by AddSourceBreakpoint.
            const int n = line.trimmed().toInt(&ok);
            if (!ok || !AddSourceBreakpoint(file, n))
                MessageDlg(QStringLiteral("'%1' is not a valid line number").arg(line), mtError, mbOK);
        };
    if (TMenuItem* add = menu->FindItem(QStringLiteral("RunAddAddressBreakpointItem")))
        add->OnClick = [](TComponent*) {
            // Checked before the dialog opens, so the user does not fill it in for nothing.
            // AddAddressBreakpoint checks again afterwards.
            if (!stoppedProcess()) {
                MessageDlg(QStringLiteral("Address breakpoints are set in a program stopped in the debugger."),
                           mtInformation, mbOK);
                return;
            }
            TAddAdrBP dlg;
            if (ShowModalForm(&dlg) != TAddAdrBP::mrAddBreakpoint) return;
            DbkProcAddr_t address;
            QString condition, thread, log, eval, enable, disable, group;
            std::int32_t passCount = 0, frames = 0;
            bool logResult = false, ignore = false, handle = false, doBreak = true;
            dlg.GetData(address, condition, thread, passCount, log, eval, enable, disable, group, frames, logResult,
                        ignore, handle, doBreak);
            QString error;
            if (!AddAddressBreakpoint(GetFlatAddr(address), passCount, &error)) MessageDlg(error, mtError, mbOK);
        };
}

} // namespace kx
