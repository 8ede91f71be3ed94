// The 32-bit macOS debugger over the host's kernel client, and its
// registration for "OSX32" or "iOSSimulator".
#include "mac32debugview/MacOSXDebug.h"

#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/DeviceServicesIntf.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"
#include "linuxdebugview/ProductStartup.h"
#include "linuxdebugview/TargetTables.h"
#include "loom/Dialogs.h"

#include <memory>

// --- TMacOSX32Debugger ------------------------------------------------------------

QString TMacOSX32Debugger::DoGetDebuggerName() { return QStringLiteral("VantrelOSX32Debugger"); }
QString TMacOSX32Debugger::DoGetDisplayableDebuggerName() { return sBuiltinOSX32Debugger; }
QString TMacOSX32Debugger::DoGetCommandLineSwitch() { return QStringLiteral("vnqmacos32"); }
std::uint32_t TMacOSX32Debugger::DoGetSupportedLoadProcessCommands()
{
    // The inherited set is the starting point, so a change in the base class reaches this debugger
    // too.
    return ChangeCommandSet(TNativeDebugger::DoGetSupportedLoadProcessCommands(), {0, 1, 2, 3, 4, 13}, {9});
}
std::uint32_t TMacOSX32Debugger::DoGetSupportedAttachCommands()
{
    return ChangeCommandSet(TNativeDebugger::DoGetSupportedAttachCommands(), {0});
}
QString TMacOSX32Debugger::DoGetDefaultLauncher() { return QStringLiteral("/usr/X11/bin/xterm -e \"%debuggee%\""); }
TProcessClass TMacOSX32Debugger::DoGetProcessClass()
{
    return [](TDebugger* d) -> TProcess* { return new TMacOSX32Process(d); };
}
QString TMacOSX32Debugger::DoGetAddModuleFilter() { return QStringLiteral("macOS Modules (*.dylib)|*.dylib"); }
QString TMacOSX32Debugger::DoGetOsExceptionTypeDisplayName()
{
    return QStringLiteral("32-bit macOS Mach Exceptions and Signals");
}
QString TMacOSX32Debugger::DoGetOsExceptionType() { return QStringLiteral("macOS32MachExceptions"); }

// --- the exception-event breakpoint -------------------------------------------------

TMacOSX32DbkXEvBreakpoint::TMacOSX32DbkXEvBreakpoint(TMacOSX32Process* Process) : FProcess(Process) {}

void TMacOSX32DbkXEvBreakpoint::Attach()
{
    // Asked once the object is held, so the kernel's references never free it early.
    IPtr<IDbkProc> proc = FProcess ? FProcess->GetDbkProc() : nullptr;
    // The breakpoint is kept only when the kernel answers DBK_OK. Otherwise FDbkXEvBkPt stays null
    // and whenOccurs returns early without stopping.
    IPtr<IDbkBkPt> bp;
    if (proc && proc->setXEvBkPt(static_cast<IImplementation*>(this), bp) == DBK_OK)
        FDbkXEvBkPt = Supports<IDbkXEvBkPt>(bp);
}

// Deletes the kernel breakpoint if the process is still linked, then forgets both pointers. A
// second call finds FProcess null and does nothing, so the process may call this from its own
// ReleaseCallback and again from its destructor.
void TMacOSX32DbkXEvBreakpoint::ReleaseCallback()
{
    IPtr<IDbkProc> proc = FProcess && FProcess->KernelLinked() ? FProcess->GetDbkProc() : nullptr;
    if (proc && FDbkXEvBkPt) proc->delBkPt(FDbkXEvBkPt.get());
    FDbkXEvBkPt = nullptr;
    FProcess = nullptr;
}

// Sorts the kernel's exception events by notification type. Types 1, 2 and 5 never stop here; they
// may place a breakpoint at the handler's address. Types 3 and 7 are stored on the thread and may
// stop the program. SkipHandler carries the decision from a type 3 or 7 event to the handler
// events that follow it.
void TMacOSX32DbkXEvBreakpoint::whenOccurs(const DbkProcAddr_t*, IDbkThread* Thread, std::int32_t& ShouldStop)
{
    // Set before any check, so that each early return below lets the program run on.
    ShouldStop = DbkShouldStop_Map[0];
    TMacOSX32Process* p = FProcess;
    if (!p || !p->Debugger() || p->Debugger()->GetEvaluating() || !FDbkXEvBkPt || !Thread) return;
    try {
        TDbkExceptionEvent e;
        if (FDbkXEvBkPt->getExceptionEvent(Thread, e) != DBK_OK) return;
        // Events of other languages leave the thread's stored exception and SkipHandler untouched.
        if (e.Lang() != 1 && e.Lang() != 2 && e.Lang() != 5) return;
        std::uint32_t id = 0;
        Thread->dbkThreadId(id);
        auto* t = dynamic_cast<TMacOSX32Thread*>(p->FindThread(id));
        if (!t) return;
        TDbkDebugOptions* options = p->DebugOptions();
        const bool allowed = options->StopOnLanguageExceptions && !p->SuppressStops;
        const std::int32_t type = e.NotificationType;
        if (type == 1 || type == 2 || type == 5) {
            // After a type 3 or 7 event that was chosen not to stop, its handler gets no
            // breakpoint either.
            if (!allowed || p->SkipHandler) return;
            bool withSource = FGlobalDbkDebuggerOptions.HandlerStopWithoutSource;
            if (!withSource) {
                DbkProcAddr_t start;
                std::int32_t size = 0;
                DbkCodePos_t pos;
                if (IPtr<IDbkProc> proc = p->GetDbkProc()) proc->findSourceLine(e.HandlerAddress(), start, size, pos);
                withSource = pos.FileIndex > 0 && pos.Line > 0;
            }
            if (withSource) t->SetExceptionBreakpoint(e.HandlerAddress());
        } else if (type == 3 || type == 7) {
            // Each new exception starts afresh; a skip left from the one before must not suppress
            // this one's handler.
            p->SkipHandler = false;
            // Must come before GetExceptionMessage below, which reads the name, language and
            // object address stored here.
            t->StoreEvent(e);
            // A thread-naming exception is consumed once its message has been applied: no stop now
            // and none at its handler. If the message is not accepted, the event goes on like any
            // other exception.
            if (e.Name == QLatin1String("EThreadNameException")
                && ApplyThreadNameMessage(t, t->GetExceptionMessage())) {
                p->SkipHandler = true;
                return;
            }
            // Type 7 is put to the exception options even when language stops are off or
            // suppressed; type 3 is not. With StopOnLanguageExceptions false, a type 3 event runs
            // on while a type 7 event can still stop.
            if (type == 7 || allowed) {
                if (TDbkDebugOptions::ShouldStopOnException(options, e.Name, Thread, e.Lang() != 1))
                    ShouldStop = DbkShouldStop_Map[1];
                else p->SkipHandler = true;
            }
        }
    } catch (const std::exception& ex) {
        // A failure while judging the event is shown to the user and stops the program, instead of
        // passing into the kernel that made the call.
        MessageDlg(QString::fromUtf8(ex.what()), mtError, mbOK);
        ShouldStop = DbkShouldStop_Map[1];
    }
}

// --- TMacOSX32Process -----------------------------------------------------------

TMacOSX32Process::~TMacOSX32Process()
{
    // The callback object is reference counted and may outlive this process, so its raw pointer
    // back to it has to be cleared here.
    if (FXEvBkPt) FXEvBkPt->ReleaseCallback();
}

// whenOccurs casts the threads it finds to TMacOSX32Thread and ignores others, so this must keep
// creating that type or one derived from it.
TThreadClass TMacOSX32Process::DoGetThreadClass()
{
    return [](std::uint32_t Id, TProcess* P) -> Debug::TThread* { return new TMacOSX32Thread(Id, P); };
}

void TMacOSX32Process::DoSetExceptOption()
{
    // The options may be set repeatedly, but the breakpoint is created only the first time; later
    // calls just pass on to the base class.
    if (!FXEvBkPt) {
        FXEvBkPt = IPtr<TMacOSX32DbkXEvBreakpoint>(new TMacOSX32DbkXEvBreakpoint(this));
        FXEvBkPt->Attach();
    }
    TNativeProcess::DoSetExceptOption();
}

// The breakpoint goes before the inherited release, because deleting it needs the process to be
// still linked to the kernel.
void TMacOSX32Process::ReleaseCallback()
{
    if (FXEvBkPt) FXEvBkPt->ReleaseCallback();
    FXEvBkPt = nullptr;
    TNativeProcess::ReleaseCallback();
}

// Starts the program in one of two ways. A project for the iOS simulator with a known remote
// profile is run through the profile service, and the debugger then attaches to the process id
// that comes back. Everything else takes the inherited start.
bool TMacOSX32Process::CreateProcess(std::uint32_t HostValue, const QString& ExeName, const QString& Launcher,
                                     const QString& Params, const QStringList& Environment, const QString& WorkDir,
                                     std::int32_t DebugAs)
{
    const IPtr<IOTAProject> project = ActiveHostProject();
    auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    // The profile is null if the project, the service or the profile itself is missing, or the
    // platform differs; each case leads to the ordinary start below.
    const OTAProfile profile = project && services && project->GetCurrentPlatform() == QLatin1String("iOSSimulator")
                                   ? services->GetProfile(RemoteProfileName)
                                   : nullptr;
    if (!profile) {
        FIOSSimulator = false;
        return TNativeProcess::CreateProcess(HostValue, ExeName, Launcher, Params, Environment, WorkDir, DebugAs);
    }
    // Device "1" is used when no simulator device service is available.
    QString device = QStringLiteral("1");
    if (auto sim = Supports<IOTASimulatorDeviceServices>(KestrixIDEServices()))
        device = sim->GetSimulatorDevice(GetProjectDeviceFamily(project));
    // The simulator start uses the service's launcher; the caller's Launcher argument matters only
    // for the ordinary start.
    const QString launcher = services->GetIOSLauncher(profile, device, false, nullptr);
    QString error;
    int remoteId = 0;
    // A failed run throws with the service's error text, before the simulator flag is set and
    // before anything is attached.
    if (!services->Run(profile, ExeName, QString(), Params, launcher, WorkDir, Environment, GetIOSBundleId(project),
                       error, remoteId, nullptr))
        throw EDbkError(error);
    // Must be set before attaching: the thread constructor reads it once to choose MessageOffset,
    // and a thread made earlier would keep the wrong offset.
    FIOSSimulator = true;
    return DebuggerKernel()->AttachProcess(this, HostValue, DebugAs, 0, QString(), remoteId);
}

// --- TMacOSX32Thread ------------------------------------------------------------

TMacOSX32Thread::TMacOSX32Thread(std::uint32_t ThreadId, TProcess* Process) : TNativeThread(ThreadId, Process)
{
    // The offset of the message pointer inside the exception object, fixed for the thread's life.
    // For an object at 0x1000 the pointer is read at 0x1008 in the simulator and at 0x1004
    // otherwise.
    auto* p = dynamic_cast<TMacOSX32Process*>(Process);
    MessageOffset = p && p->IsIOSSimulator() ? 8 : 4;
}

// Looks the code up in the exception list for this debugger's OS exception type. Without a match
// it returns 0, and while the debugger is evaluating it returns before changing any state.
std::int32_t TMacOSX32Thread::HandleNtfy1stChanceException(std::uint32_t Code)
{
    std::int32_t stop = 0;
    TProcess* p = Process();
    if (!p || !p->Debugger() || p->Debugger()->GetEvaluating()) return stop;
    // An object address left from an earlier language exception does not belong to this signal.
    FExceptionObj = {};
    const QList<TExceptionRange> list =
        FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(p->Debugger()->GetOsExceptionType());
    // Both range ends are inclusive, and the walk goes on after a match. If code 11 matches 10 to
    // 12 and then 11 to 11, the later display text wins, but a stop asked for by either range
    // remains. A DebuggerOwned match ends the walk.
    for (const TExceptionRange& r : list) {
        if (Code < r.FirstCode || Code > r.LastCode) continue;
        ExceptionDisplayText = r.Name;
        // The name is the decimal code, so code 11 is reported as "11".
        FExceptionName = QString::number(Code);
        if (r.Stop && !p->SuppressStops) {
            OsException = true;
            stop = 1;
        }
        if (r.DebuggerOwned) {
            if (IPtr<IDbkProc> proc = p->GetDbkProc()) proc->setOpt(7, -1);
            break;
        }
    }
    return stop;
}

void TMacOSX32Thread::StoreEvent(const TDbkExceptionEvent& Event)
{
    FExceptionName = Event.Name;
    FExceptionNotificationType = Event.NotificationType;
    FExceptionLang = Event.Lang();
    FExceptionAddr = Event.HandlerAddress();
    FExceptionObj = Event.ObjectAddress();
    // Clears what a signal may have left. With OsException still true, DoGetExceptionMessage would
    // return the inherited text instead of reading the object.
    ExceptionDisplayText.clear();
    OsException = false;
}

void TMacOSX32Thread::DoHandleStopOnFirstChanceException()
{
    TNativeThread::DoHandleStopOnFirstChanceException();
    // Replaces any handler address kept by StoreEvent with the place where the thread stopped.
    FExceptionAddr = DoGetCurAddr();
    if (!Process()) return;
    Process()->SetSignalReceived(true);
    Process()->SetExceptionThread(this);
    // DoGetExceptionAddress gives out the stored address only in this state and an empty one
    // otherwise.
    Process()->SetState(psException);
}

DbkProcAddr_t TMacOSX32Thread::DoGetExceptionAddress()
{
    return Process() && Process()->State() == psException ? FExceptionAddr : DbkProcAddr_t{};
}

// Language 1 is accepted at once. For others the kernel's evaluator is asked whether the named
// class derives from "Exception"; a missing thread or evaluator, a failed call or a result other
// than 2 counts as no.
bool TMacOSX32Thread::isPascalException()
{
    if (FExceptionLang == 1) return true;
    IPtr<IDbkEvaluator> ev;
    if (!DbkThread || DbkThread->getEvaluator(ev) != DBK_OK || !ev) return false;
    std::int32_t r = 0;
    const QByteArray name = FExceptionName.toUtf8();
    return ev->isClassDerived("Exception", name.constData(), r) == DBK_OK && r == 2;
}

// Follows the object in the debuggee's 32-bit memory: a pointer to the text at MessageOffset, then
// the length in the four bytes before the text. A null pointer, a zero length or a failed read
// gives an empty message. Exceptions not recognised as Pascal show their object's address instead,
// such as 0x2a10.
QString TMacOSX32Thread::DoGetExceptionMessage()
{
    const QString inherited = TNativeThread::DoGetExceptionMessage();
    if (OsException) return inherited;
    std::uint64_t obj = 0;
    TryGetFlatAddr(FExceptionObj, obj);
    if (!isPascalException()) return QStringLiteral("Exception Object Address: 0x%1").arg(obj, 0, 16);
    std::uint32_t text = 0;
    if (!ReadInteger(MakeDbkAddr(obj + static_cast<std::uint64_t>(MessageOffset), dbkAddrForm32), text) || !text)
        return {};
    std::uint32_t length = 0;
    if (!ReadInteger(MakeDbkAddr(text - 4u, dbkAddrForm32), length) || length == 0) return {};
    // The length comes from the debuggee and may be garbage, so at most 4096 bytes are read: a
    // length of 5000 yields the first 4096.
    return QString::fromUtf8(
        Process()->GetBytes(MakeDbkAddr(text, dbkAddrForm32), static_cast<std::int32_t>(std::min(length, 4096u))));
}

// --- registration -------------------------------------------------------------

namespace MacOSXDebug {

namespace {
// Holds the registration: null before IDERegister and again after finalization.
std::unique_ptr<TProductStartup> gStartup;
} // namespace

// A repeated call keeps the existing registration; after finalization a call registers anew.
void IDERegister()
{
    if (gStartup) return;
    gStartup = std::make_unique<TProductStartup>(
        QStringList{QStringLiteral("OSX32"), QStringLiteral("iOSSimulator")},
        [] { return std::make_unique<TMacOSX32Debugger>(); }, PosixExceptionList(false, false), false);
}

void finalization() { gStartup.reset(); }

// Null while nothing is registered, so callers must check.
TDebugger* Instance() { return gStartup ? gStartup->Debugger() : nullptr; }

} // namespace MacOSXDebug
