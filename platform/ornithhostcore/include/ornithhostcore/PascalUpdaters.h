// The host's Pascal updaters class (units Pasupdaters and Commonpasreg):
// the updaters object a Pascal personality registers so that the host can
// ask it for the module, class, form and project updaters and for the
// coclass updater, the class completer and the code-explorer controller.
// A personality registers a class (a factory); while several are
// registered the host uses the one registered last, and withdrawing it
// brings back the one before.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/Updaters.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Updaters {

struct ICreatePascalUpdaters : ICreateUpdaters {
    KX_INTERFACE(ICreatePascalUpdaters, ICreateUpdaters, "{DBC97A1E-6511-11D1-AA62-00C04FB17A72}");
    // The coclass updater of the module (the unit list is the host's
    // hint); null when the personality offers none.
    virtual IPtr<IInterface> CreateCoClassUpdater(const IPtr<IModule>& Module, const QStringList& Units) = 0;
    virtual IPtr<IInterface> CreateClassCompleter(const IPtr<IModule>& Module) = 0;
    virtual IPtr<IInterface> CreateOptionsUpdater(const IPtr<IOTAProject>& Project) = 0;
    // The code-explorer controller; null when the personality has none.
    virtual IPtr<IInterface> GetExplorerController() = 0;
};

// The host's base: handles Pascal sources and offers none of the extras.
class ORNITHHOSTCORE_EXPORT TPascalUpdaters : public TInterfacedObject, public ICreatePascalUpdaters {
public:
    KX_INTERFACES(ICreatePascalUpdaters)
    // ".pas", ".opr", ".opk", ".inc" files (without regard to case).
    bool CanHandleFile(const QString& FileName) override;
    IPtr<IModuleUpdater> CreateModuleUpdater(const IPtr<IModule>&) override { return {}; }
    IPtr<IFormUpdater> CreateFormUpdater(const IPtr<IModule>&, const QString&) override { return {}; }
    IPtr<IInterface> CreateProjectUpdater(const IPtr<IModule>&) override { return {}; }
    IPtr<IInterface> CreateClassUpdater(const IPtr<IModule>&) override { return {}; }
    IPtr<IInterface> CreateCoClassUpdater(const IPtr<IModule>&, const QStringList&) override { return {}; }
    IPtr<IInterface> CreateClassCompleter(const IPtr<IModule>&) override { return {}; }
    IPtr<IInterface> CreateOptionsUpdater(const IPtr<IOTAProject>&) override { return {}; }
    IPtr<IInterface> GetExplorerController() override { return {}; }
};

using TPascalUpdatersClass = std::function<IPtr<ICreatePascalUpdaters>()>;

// Registers the class under its name (a second registration of the name
// replaces the first and moves it last); recorded for the host's report.
ORNITHHOSTCORE_EXPORT void RegisterPascalUpdaters(const QString& ClassName, const TPascalUpdatersClass& Class);
// Withdraws the class of that name; an unknown name does nothing.
ORNITHHOSTCORE_EXPORT void UnRegisterPascalUpdaters(const QString& ClassName);
// RegisterPascalUpdaters, held by a handle that takes away only its own
// registration, not one made since under the same name; empty when
// nothing was registered.
[[nodiscard]] ORNITHHOSTCORE_EXPORT kx::RegistrationHandle addPascalUpdaters(const QString& ClassName,
                                                                             const TPascalUpdatersClass& Class);
// The name of the class the host uses; empty when none is registered.
ORNITHHOSTCORE_EXPORT QString PascalUpdatersClassName();
// A new updaters object of that class; null when none is registered.
ORNITHHOSTCORE_EXPORT IPtr<ICreatePascalUpdaters> CreatePascalUpdaters();

} // namespace Updaters
