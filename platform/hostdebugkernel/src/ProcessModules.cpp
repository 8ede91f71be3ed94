// Process modules, scopes and module-load breakpoints: what the debuggers
// record of a debuggee's modules and what the debugger manager tells the
// views of them.
#include "hostdebugkernel/ProcessModules.h"

#include "hostdebugkernel/Debug.h"
#include "hostdebugkernel/DebugMgr.h"

#include <QFileInfo>

#include <algorithm>

TProcessModule::~TProcessModule() = default;

// Both indexes count from 0, and either one out of range gives an empty string. File is checked
// against the chosen unit's own list.
QString TProcessModule::SourceFile(std::int32_t Unit, std::int32_t File) const
{
    if (Unit < 0 || Unit >= CompUnits.size()) return {};
    const QStringList& files = CompUnits[Unit].Files;
    if (File < 0 || File >= files.size()) return {};
    return files[File];
}

// A refused call leaves the former symbol file, path and status untouched.
bool TProcessModule::ReloadSymbols(const QString& Path)
{
    if (!CanReloadSymbols() || !QFileInfo(Path).isFile()) return false;
    LastReloadPath = Path;
    SymbolFileName = Path;
    Status = true;
    return true;
}

void TProcessModule::SortEntryPoints(TOTAEntryPointSortType Column, TOTAEntryPointSortDirection Direction)
{
    if (Column != epsName && Column != epsAddress) return;
    const bool down = Direction == epsdDescending;
    // The sort is stable, so sorting by address and then by name keeps entries of the same name in
    // address order.
    std::stable_sort(EntryPoints.begin(), EntryPoints.end(),
                     [Column, down](const TModuleEntryPoint& a, const TModuleEntryPoint& b) {
                         int c = 0;
                         if (Column == epsName) c = QString::compare(a.Name, b.Name, Qt::CaseInsensitive);
                         else c = a.Address < b.Address ? -1 : (a.Address > b.Address ? 1 : 0);
                         // Equal entries must give false in both directions, which simply negating
                         // the ascending test would break.
                         return down ? c > 0 : c < 0;
                     });
}

// Index refers to the current order, so a call to SortEntryPoints changes which entry it means.
void TProcessModule::GotoEntryPoint(std::int32_t Index)
{
    if (Index < 0 || Index >= EntryPoints.size()) return;
    DebugMgr().ShowAddressRequested.Send(Process, EntryPoints[Index].Address);
}

// The parent owns the new scope. A name added twice gives two scopes, as no lookup is done.
TDebugScope* TDebugScope::AddClass(const QString& Name)
{
    Classes.push_back(std::make_unique<TDebugScope>(Name, this));
    Classes.back()->IsClass = true;
    return Classes.back().get();
}

TDebugScope* TDebugScope::AddNamespace(const QString& Name)
{
    Namespaces.push_back(std::make_unique<TDebugScope>(Name, this));
    return Namespaces.back().get();
}

void TDebugScope::Browse()
{
    if (!IsClass) return;
    LastShown = Name;
    DebugMgr().BrowseClassRequested.Send(Name);
}

// MethodSources runs parallel to Members[2] but may be shorter. With three names and two sources,
// index 2 still sets LastShown but opens no editor.
void TDebugScope::ShowSourceOfMember(std::int32_t Index)
{
    if (Index < 0 || Index >= Members[2].size()) return;
    LastShown = Members[2][Index];
    if (Index < MethodSources.size() && !MethodSources[Index].first.isEmpty())
        DebugMgr().ShowInEditor(MethodSources[Index].first, MethodSources[Index].second, 257);
}

// --- TProcess: modules ---------------------------------------------------------

TProcessModule* TProcess::Module(std::int32_t Index) const
{
    if (Index < 0 || Index >= ModuleCount()) return nullptr;
    return modules_[static_cast<std::size_t>(Index)].get();
}

TProcessModule* TProcess::FindModule(std::int32_t Id) const
{
    for (const auto& m : modules_)
        if (m->Id == Id) return m.get();
    return nullptr;
}

// The position in the list is the load order: AddModule appends, and RemoveModule closes the gap,
// so removing the second of three modules turns the third's 2 into 1.
std::int32_t TProcess::ModuleLoadOrder(const TProcessModule* Module) const
{
    for (std::size_t i = 0; i < modules_.size(); ++i)
        if (modules_[i].get() == Module) return static_cast<std::int32_t>(i);
    return -1;
}

// Takes ownership. The module has its process and its place in the list before the views are told,
// so a handler that asks the process for it finds it.
TProcessModule* TProcess::AddModule(std::unique_ptr<TProcessModule> Module)
{
    if (!Module) return nullptr;
    Module->Process = this;
    TProcessModule* m = Module.get();
    modules_.push_back(std::move(Module));
    DebugMgr().ProcessModuleCreated.Send(m, this);
    return m;
}

void TProcess::RemoveModule(TProcessModule* Module)
{
    // Module is only compared here, not dereferenced, so a null or unknown pointer simply matches
    // nothing.
    auto it = std::find_if(modules_.begin(), modules_.end(), [Module](const auto& m) { return m.get() == Module; });
    if (it == modules_.end()) return;
    // The views drop the module while it still exists.
    std::unique_ptr<TProcessModule> gone = std::move(*it);
    // Handlers see a list that no longer holds the module, while the local owner keeps it alive
    // until Send returns.
    modules_.erase(it);
    DebugMgr().ProcessModuleDestroyed.Send(gone.get(), this);
}

// Goes through RemoveModule so that the views hear of each module, last loaded first.
void TProcess::RemoveAllModules()
{
    while (!modules_.empty()) RemoveModule(modules_.back().get());
}

// --- TDebugger: module-load breakpoints ---------------------------------------

bool TDebugger::HasModuleLoadBreakpoint(const QString& ModuleName) const { return modLoadBPs_.contains(ModuleName); }

// Returns the state after the call: true when the breakpoint is now set, false when it was removed
// or the name is empty.
bool TDebugger::ToggleModuleLoadBreakpoint(const QString& ModuleName)
{
    if (ModuleName.isEmpty()) return false;
    if (modLoadBPs_.removeAll(ModuleName) > 0) {
        DebugMgr().ModuleLoadBreakpointDeleted.Send(ModuleName);
        return false;
    }
    modLoadBPs_.append(ModuleName);
    DebugMgr().ModuleLoadBreakpointAdded.Send(ModuleName);
    return true;
}
