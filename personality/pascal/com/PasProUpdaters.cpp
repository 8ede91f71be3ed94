// The COM-aware Pascal updaters class: the host's Pascal updaters plus the
// coclass updater of a module.
#include "ornithcomwizards/ComProReg.h"

#include <memory>

namespace PasProUpdaters {

namespace {

// Owns the class manager of the module's file and the updater over it.
class TCoClassUpdaterHolder : public TInterfacedObject, public ICoClassUpdaterRef {
public:
    KX_INTERFACES(ICoClassUpdaterRef)
    explicit TCoClassUpdaterHolder(const QString& FileName)
        : FManager(std::make_unique<TPascalClassManager>(FileName)),
          FUpdater(std::make_unique<PComMgr::TCoClassUpdater>(FManager.get()))
    { }
    ~TCoClassUpdaterHolder() override
    {
        FUpdater.reset();
        FManager.reset();
    }
    PComMgr::TCoClassUpdater* Updater() override { return FUpdater.get(); }

private:
    std::unique_ptr<TPascalClassManager> FManager;
    std::unique_ptr<PComMgr::TCoClassUpdater> FUpdater;
};

} // namespace

IPtr<IInterface> TComProPascalUpdaters::CreateCoClassUpdater(const IPtr<Updaters::IModule>& Module, const QStringList&)
{
    if (!Module || Module->GetFileName().isEmpty()) return {};
    return IPtr<IInterface>(static_cast<ICoClassUpdaterRef*>(new TCoClassUpdaterHolder(Module->GetFileName())));
}

void RegisterComProPascalUpdaters()
{
    Updaters::RegisterPascalUpdaters(TComProPascalUpdatersName, [] {
        return IPtr<Updaters::ICreatePascalUpdaters>(new TComProPascalUpdaters);
    });
}

} // namespace PasProUpdaters
