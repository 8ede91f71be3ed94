// Module-load breakpoints of the Linux family: each name in the debugger's
// list becomes a load catchpoint of the debug session, kept in step with
// the debugger manager's breakpoint events; a catchpoint's hit stops the
// process as a module-load breakpoint hit.
#include "linuxdebugview/LinuxDebugger.h"

#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"

// One catchpoint: told its number by the session, asked on each hit.
class TModuleLoadCatch final : public TInterfacedObject, public IGDBBreakpointListener {
public:
    KX_INTERFACES(IGDBBreakpointListener)
    TModuleLoadCatch(TLinuxProcess* Process, const QString& ModuleName) : process_(Process), name_(ModuleName) {}
    // Cuts the link to the process while the session may still hold a reference to this listener;
    // later hits then neither stop nor touch the process.
    void Detach() { process_ = nullptr; }
    std::int32_t Number() const { return number_; }

    void BreakpointHits(bool& ShouldStop, std::int32_t ThreadId, TGDBLocation&) override
    {
        ShouldStop = process_ != nullptr;
        if (process_) process_->ModuleLoadBreakpointHit(name_, ThreadId);
    }
    void BreakpointVerified(bool IsValid, std::int32_t Breakpoint, const TGDBLocation&) override
    {
        // -1 means that no valid breakpoint stands behind this catch; such a catch is neither
        // deleted from the session nor listed by ModuleLoadCatchNames.
        number_ = IsValid ? Breakpoint : -1;
    }

private:
    TLinuxProcess* process_;
    QString name_;
    std::int32_t number_ = -1;
};

namespace {
TModuleLoadCatch* asCatch(const IPtr<IGDBBreakpointListener>& Listener)
{
    // The static cast relies on SyncModuleLoadBreakpoints filling loadCatches_ with
    // TModuleLoadCatch objects.
    return static_cast<TModuleLoadCatch*>(Listener.get());
}
} // namespace

void TLinuxProcess::SyncModuleLoadBreakpoints()
{
    // The list of removers also marks whether the subscription exists. It is made before the
    // session is checked, so later events arrive even if this call goes no further.
    if (unsubscribe_.empty()) {
        // Added or deleted while the session runs: the session follows.
        auto sync = [this](const QString&) { SyncModuleLoadBreakpoints(); };
        TDebuggerMgr& mgr = DebugMgr();
        const int added = mgr.ModuleLoadBreakpointAdded.Add(sync);
        const int deleted = mgr.ModuleLoadBreakpointDeleted.Add(sync);
        unsubscribe_.push_back([added] { DebugMgr().ModuleLoadBreakpointAdded.Remove(added); });
        unsubscribe_.push_back([deleted] { DebugMgr().ModuleLoadBreakpointDeleted.Remove(deleted); });
    }
    IGDBProcess* session = FGDBProcess.get();
    IPtr<IGDBModuleLoadBreakpoints> loads = session ? Supports<IGDBModuleLoadBreakpoints>(session) : nullptr;
    if (!loads || !Debugger() || !FStarted || State() == psTerminated) return;
    // If the debugger doesn't support these breakpoints the list stays empty, and the loop below
    // removes the catches that exist.
    QStringList wanted;
    if (Debugger()->SupportsModuleLoadBreakpoints())
        for (std::int32_t i = 0; i < Debugger()->ModuleLoadBreakpointCount(); ++i)
            wanted << Debugger()->ModuleLoadBreakpoint(i);
    // With catches for a and b and a wanted list of b and c, a is removed here, b is left alone
    // and c is created below.
    for (auto it = loadCatches_.begin(); it != loadCatches_.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        TModuleLoadCatch* c = asCatch(it.value());
        // Detached before deletion, so a hit reported in between no longer reaches the process.
        c->Detach();
        if (c->Number() != -1) session->DeleteBreakpoint(c->Number());
        it = loadCatches_.erase(it);
    }
    for (const QString& name : std::as_const(wanted)) {
        // This also makes a name that is listed twice share one catchpoint.
        if (loadCatches_.contains(name)) continue;
        IPtr<IGDBBreakpointListener> owner(new TModuleLoadCatch(this, name));
        // The catch is in the map before the session is asked, so it is already found there if the
        // session reports back during the call.
        loadCatches_.insert(name, owner);
        loads->CreateModuleLoadBreakpoint(name, owner);
    }
}

QStringList TLinuxProcess::ModuleLoadCatchNames() const
{
    QStringList names;
    for (auto it = loadCatches_.cbegin(); it != loadCatches_.cend(); ++it)
        if (asCatch(it.value())->Number() != -1) names << it.key();
    return names;
}

void TLinuxProcess::ModuleLoadBreakpointHit(const QString& ModuleName, std::int32_t)
{
    if (Debugger()) Debugger()->AddLogStr(sLogViewModLoadBreak.arg(ModuleName), kLogKindDefault, this);
    DebugMgr().ModuleLoadBreakpointHit.Send(this, ModuleName);
}

void TLinuxProcess::releaseModuleLoadCatches()
{
    // Unsubscribing comes first, so that no list change can create new catches while the old ones
    // are detached and dropped.
    for (auto& remove : unsubscribe_) remove();
    unsubscribe_.clear();
    for (const auto& owner : std::as_const(loadCatches_)) asCatch(owner)->Detach();
    loadCatches_.clear();
}
