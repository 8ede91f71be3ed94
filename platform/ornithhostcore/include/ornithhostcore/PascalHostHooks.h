// The host's hooks and helpers that the Pascal personality's traits and
// gallery items call: the creator hooks a form framework fills, the
// component-class search of the New Component wizard, the host's dialogs
// (thread module, design packages, New Component), the default language
// exceptions of the debugger, the project-name check and the form toggle.
// Each dialog is a hook tests (and the host's UI) set; without one it is
// cancelled.
#pragma once

#include "ornithhostcore/Export.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/PersonalityTraits.h"

#include <functional>

// Filled by the framework package that makes forms and applications;
// empty hooks give no creator.
using TFormCreatorHook =
    std::function<IPtr<IOTAModuleCreator>(const QString& FileName, const QString& FormName, const QString& Ancestor)>;
using TProjectCreatorHook = std::function<IPtr<IOTAProjectCreator>(const QString& FileName)>;
ORNITHHOSTCORE_EXPORT TFormCreatorHook& GetFormCreator();
ORNITHHOSTCORE_EXPORT TProjectCreatorHook& GetProjectCreator();

// The Win32 package-list callback id of the New Component wizard.
inline constexpr TGUID OrnithWin32PackagesCallbackID = TGUID::parse("{7A3E51C0-2B8D-4F96-A1E4-5C0D9B7F3A21}");

// The registered component classes whose group is one of ClassGroups (class
// names, in the order given): the class names into List, or the unit that
// declares ClassName.  The registered classes are the palette's (a class's
// group: its class group's class, "TControl" for the base group, which is
// the Loom library's; the unit: the first the designer of that group
// names) and those recorded with kx::registerComponentClass
// (which come first for the unit).
ORNITHHOSTCORE_EXPORT void GetRegisteredComponentsUtil(QStringList& List, const QStringList& ClassGroups);
ORNITHHOSTCORE_EXPORT QString GetUnitFromComponentUtil(const QString& ClassName, const QStringList& ClassGroups);

// True when Name may not be a project name (it holds characters outside
// ASCII).
ORNITHHOSTCORE_EXPORT bool PreventUnicodeProjectName(const QString& Name);

// The default language exceptions of the Pascal debugger.
ORNITHHOSTCORE_EXPORT const QList<TLangException>& DidUzaDefLangExceptions();
ORNITHHOSTCORE_EXPORT QString GetCommonDebugFileFilter();

// The package list of a Pascal project: its modules and its own package
// installation.
struct IOTAPackageList : IInterface {
    KX_INTERFACE(IOTAPackageList, IInterface, "{0BB18D53-B8C5-4909-A98A-DFD5D3C64336}");
    virtual bool HasModule(const QString& Name, bool Flag) = 0;
    virtual void InstallPackages() = 0;
    // The project's package list as the compiler reads it.
    virtual QString GetPackageText() = 0;
};

// The extension of a kind of file for FileName (kind 2: the source unit;
// the file's own extension when it has one, else ".pas").
ORNITHHOSTCORE_EXPORT QString FileExtension(int Kind, const QString& FileName);

namespace kx {
struct TComponentClassInfo {
    QString className, unitName, group;
};
// The class registry with groups: a class registered in a group (the
// class library's RegisterClass after GroupDescendentsWith), and taken out
// of it again (names compared without regard to case).
ORNITHHOSTCORE_EXPORT void registerComponentClass(const TComponentClassInfo& Info);
ORNITHHOSTCORE_EXPORT void unregisterComponentClass(const QString& ClassName, const QString& Group);
// The groups the last search was given.
ORNITHHOSTCORE_EXPORT QStringList lastComponentSearchGroups();

// The host's dialogs and commands.
// The thread-module dialog answers two names: First the thread's name,
// Second its class name.
ORNITHHOSTCORE_EXPORT std::function<bool(QString& First, QString& Second)>& threadModuleDialog();
ORNITHHOSTCORE_EXPORT std::function<void(const QString& Personality)>& newComponentWizard();
ORNITHHOSTCORE_EXPORT std::function<void()>& designPackagesDialog();
// The host's own dialogs behind the first two, shown when no hook is set:
// "New Thread Object" (edtClassName, cbNamedThread, edtThreadName; OK is
// enabled for a class name that is an identifier and, when named, a
// thread name) and the "New Component" wizard (cbFramework over the
// personality's component creators, cbAncestor over the creator's
// registered components, edtClassName and edtUnitFile following the
// ancestor until typed in, edtPalettePage): OK makes the component's unit
// through the framework's creator and the host's module creation, owned by
// the active project.  Both answer false when cancelled.
ORNITHHOSTCORE_EXPORT bool runThreadModuleDialog(QString& First, QString& Second);
ORNITHHOSTCORE_EXPORT bool runNewComponentWizard(const QString& Personality);
// The active module has a form; Toggle Form/Unit switches them.
ORNITHHOSTCORE_EXPORT std::function<bool()>& activeModuleHasForm();
ORNITHHOSTCORE_EXPORT std::function<void()>& toggleForm();
ORNITHHOSTCORE_EXPORT void resetPascalHostHooks();
} // namespace kx

// What the personality's New items run: the hook when one is set, else the
// host's dialog (above).
ORNITHHOSTCORE_EXPORT bool ExecuteThreadModuleDialog(QString& First, QString& Second);
ORNITHHOSTCORE_EXPORT void ExecuteNewComponentWizard(const QString& Personality);
