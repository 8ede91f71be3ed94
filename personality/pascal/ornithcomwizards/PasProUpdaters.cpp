// The COM-aware Pascal updaters class: the host's Pascal updaters plus the
// coclass updater of a module.
#include "ornithcomwizards/ComProReg.h"

#include "ornithhostcore/PascalUnitManager.h"

#include <memory>

namespace PasProUpdaters {

namespace {

// Owns the updater; the class manager belongs to the host's manager cache.
class TCoClassUpdaterHolder : public TInterfacedObject, public ICoClassUpdaterRef {
public:
    KX_INTERFACES(ICoClassUpdaterRef)
    explicit TCoClassUpdaterHolder(TPascalClassManager* Manager)
        : FUpdater(std::make_unique<PComMgr::TCoClassUpdater>(Manager))
    {}
    PComMgr::TCoClassUpdater* Updater() override { return FUpdater.get(); }

private:
    std::unique_ptr<PComMgr::TCoClassUpdater> FUpdater;
};

} // namespace

IPtr<IInterface> TComProPascalUpdaters::CreateCoClassUpdater(const IPtr<Updaters::IModule>& Module, const QStringList&)
{
    TPascalClassManager* manager = Module ? Pasmgr::ManagerCache::GetClassManager(Module) : nullptr;
    if (!manager) return {};
    return IPtr<IInterface>(static_cast<ICoClassUpdaterRef*>(new TCoClassUpdaterHolder(manager)));
}

kx::RegistrationHandle RegisterComProPascalUpdaters()
{
    return Updaters::addPascalUpdaters(TComProPascalUpdatersName,
                                       [] { return IPtr<Updaters::ICreatePascalUpdaters>(new TComProPascalUpdaters); });
}

} // namespace PasProUpdaters
