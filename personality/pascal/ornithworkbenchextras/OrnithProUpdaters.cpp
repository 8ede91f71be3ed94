// The Pascal updaters class of the workbench extras: the COM-aware updaters
// plus the class completer and the code-explorer controller.
#include "ornithworkbenchextras/OrnithProCmd.h"

#include "ornithworkbenchextras/UnitInfoModel.h"
#include "workbenchextras/ModExplorerForm.h"

#include "ornithhostcore/PascalUnitManager.h"

#include <mutex>

namespace PasModuleExplorer {

// Each call makes a new model; none is shared between explorers.
IPtr<IModuleExplorer> TPascalModuleExplorer::CreateExplorer()
{
    return IPtr<IModuleExplorer>(static_cast<IModuleExplorer*>(new PascalParserNodes::TUnitInfoModel));
}

} // namespace PasModuleExplorer

namespace OrnithProUpdaters {

namespace {

// The completer is a member of the holder, so the pointer from Completer() is good only while a
// reference to the holder is kept.
class TClassCompleterHolder : public TInterfacedObject, public IClassCompleterRef {
public:
    KX_INTERFACES(IClassCompleterRef)
    explicit TClassCompleterHolder(const IPtr<Pasmgr::TUnitManager>& Manager) : FCompleter(Manager) {}
    Updaters::TPascalClassCompleter* Completer() override { return &FCompleter; }

private:
    Updaters::TPascalClassCompleter FCompleter;
};

// Guards gController, which is made on first request and taken away in finalization.
std::mutex gControllerLock;
IPtr<IExplorerController> gController;

} // namespace

// Without a module or a unit manager for it the result is empty, so a holder always has a manager.
IPtr<IInterface> TProPascalUpdaters::CreateClassCompleter(const IPtr<Updaters::IModule>& Module)
{
    IPtr<Pasmgr::TUnitManager> manager =
        Module ? Pasmgr::ManagerCache::GetUnitManager(Module) : IPtr<Pasmgr::TUnitManager>();
    if (!manager) return {};
    return IPtr<IInterface>(static_cast<IClassCompleterRef*>(new TClassCompleterHolder(manager)));
}

IPtr<IInterface> TProPascalUpdaters::GetExplorerController()
{
    std::lock_guard g(gControllerLock);
    if (!gController) gController = IPtr<IExplorerController>(new PasModuleExplorer::TPascalModuleExplorer);
    return IPtr<IInterface>(gController.get());
}

// Unlike GetExplorerController this makes nothing: the result is empty until the first request and
// after finalization.
IPtr<IExplorerController> ExplorerController()
{
    std::lock_guard g(gControllerLock);
    return gController;
}

kx::RegistrationHandle RegisterProPascalUpdaters()
{
    return Updaters::addPascalUpdaters(TProPascalUpdatersName,
                                       [] { return IPtr<Updaters::ICreatePascalUpdaters>(new TProPascalUpdaters); });
}

void finalization()
{
    // The local reference keeps the controller alive through the call below, which runs outside
    // the lock: std::mutex is not recursive, so a call back to ExplorerController() from there
    // would otherwise block.
    IPtr<IExplorerController> gone;
    {
        std::lock_guard g(gControllerLock);
        gone = std::move(gController);
        gController = {};
    }
    // The explorers hold models of this package: they let them go first.
    ModExplorerForm::DropController(gone.get());
}

} // namespace OrnithProUpdaters
