// The host's one registry of design-time registrations: palette components
// per page (they come through loom's RegisterComponents, whose hook the
// host installs inside the IDE), property editors bound to a property type,
// an owner class and a property name, component editors, selection editors,
// custom modules and structure-view node classes ("sprigs").  Property
// categories live in PropertyCategories.h, gallery wizards in IDERegistry.h.
//
// Every registration is credited to the package that makes it
// (kx::recordRegistration: "component", "property editor", "component
// editor", "selection editor", "custom module", "sprig", "root sprig"), so
// the host's report shows it and the loader takes it away when the package
// goes.  Packages hold theirs in handles:
//
//     kx::RegistrationList gRegistrations;
//     void Register()
//     {
//         gRegistrations << kx::addComponents("Fixture", {{&gDialClass, &typeid(TDial)}})
//                        << kx::addPropertyEditor("TFont", nullptr, "", &TFontProperty::Class)
//                        << kx::addComponentEditor(&gDialClass, &TDialEditor::Class);
//     }
//     void finalization() { gRegistrations.reset(); }
//
// Lookups answer what the host picks: for a property editor the bindings of
// the type (hashed by its name, case-insensitive) whose owner class is the
// component's class or an ancestor of it (or none) and whose name is the
// property's (or empty); the owner class nearest in the class chain wins,
// then a named binding over an unnamed one, then the later registration.
// A bad registration (a null class or editor, an empty page or type name)
// is refused with EDesignRegistrationError naming the package and the call;
// nothing is recorded.  Taking a registration away twice does nothing.
#pragma once

#include "hostcore/Registrations.h"
#include "loom/Classes.h"
#include "loom/Controls.h"
#include "rtl/Exceptions.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class TBasePropertyEditor;
class TBaseComponentEditor;
class TBaseSelectionEditor;
struct IDesigner;

// Design-time classes as the registry keeps them: a name and, for editors,
// how to make one.
struct TPropertyEditorClassInfo {
    QString ClassName;
    std::function<TBasePropertyEditor*(const IPtr<IDesigner>& designer, int propCount)> Create;
};
struct TComponentEditorClassInfo {
    QString ClassName;
    std::function<TBaseComponentEditor*(TComponent* component, const IPtr<IDesigner>& designer)> Create;
};
struct TSelectionEditorClassInfo {
    QString ClassName;
    std::function<TBaseSelectionEditor*(const IPtr<IDesigner>& designer)> Create;
};
class TCustomModule;
class TSprig;
// Custom modules and structure-view node classes are kept as records; a
// custom module's record makes the module for a root
// (hostdesign/ComponentDesigner.h), a node class's record the node for an
// item (hostdesign/Sprigs.h) and names the record of its base node class.
struct TDesignRecordClassInfo {
    using TCreateModule = std::function<TCustomModule*(TComponent* root, const IPtr<IDesigner>& designer)>;
    using TCreateSprig = std::function<TSprig*(TPersistent* item)>;
    TDesignRecordClassInfo(QString className, TCreateModule createModule = {})
        : ClassName(std::move(className)), CreateModule(std::move(createModule))
    {}
    TDesignRecordClassInfo(QString className, const TDesignRecordClassInfo* parent, TCreateSprig createSprig)
        : ClassName(std::move(className)), Parent(parent), CreateSprig(std::move(createSprig))
    {}
    QString ClassName;
    TCreateModule CreateModule;
    const TDesignRecordClassInfo* Parent = nullptr;
    TCreateSprig CreateSprig;
    // This record or one of its bases is `base`.
    bool InheritsFrom(const TDesignRecordClassInfo* base) const
    {
        for (const TDesignRecordClassInfo* r = this; r; r = r->Parent)
            if (r == base) return true;
        return false;
    }
};
using TPropertyEditorClass = const TPropertyEditorClassInfo*;
using TComponentEditorClass = const TComponentEditorClassInfo*;
using TSelectionEditorClass = const TSelectionEditorClassInfo*;
using TCustomModuleClass = const TDesignRecordClassInfo*;
using TSprigClass = const TDesignRecordClassInfo*;

// The host's custom module of data modules: a root class registered with it
// is designed as a data module (a non-visual root).
HOSTDESIGN_EXPORT extern const TDesignRecordClassInfo TDataModuleCustomModule;

class HOSTDESIGN_EXPORT EDesignRegistrationError : public Exception {
public:
    explicit EDesignRegistrationError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EDesignRegistrationError"); }
};

// One palette entry: a class on a page, in registration order; a class
// registered with RegisterNoIcon has an empty page and is not shown.
struct TPaletteEntry {
    QString Page;
    TPersistentClass Class = nullptr;
    QString Package;
};

// One action class as the action-list editor offers it, in registration
// order: its category (empty: none) and the class whose instance holds the
// default property values (null: none).
struct TActionClassEntry {
    QString Category;
    TPersistentClass Class = nullptr;
    TPersistentClass Resource = nullptr;
    QString Package;
};

// ---- registering (each answers the record's id; 0 never) --------------------------------------------------

// The host's part of loom's RegisterComponents (the installed hook calls
// it): the classes go on the page in order, after the class registry took
// them.  A class already on the page moves nowhere and is recorded once.
HOSTDESIGN_EXPORT void RegisterPaletteComponents(const QString& page, const std::vector<TComponentClassEntry>& classes);
// Classes that are registered with the class registry and the designer but
// get no palette entry.
HOSTDESIGN_EXPORT void RegisterNoIcon(const std::vector<TComponentClassEntry>& classes);
// Takes the classes' palette entries away and unregisters them from the
// class registry; a class not registered is passed over.
HOSTDESIGN_EXPORT void UnregisterComponents(const std::vector<TComponentClassEntry>& classes);

// The host's part of loom's RegisterActions (the installed hook calls it):
// the classes go to the class registry and are offered under the category.
// A class already offered under the category is recorded once.  Each entry
// is credited as an "action class" and taken away with its package, which
// also unregisters the class.
HOSTDESIGN_EXPORT void RegisterActionClasses(const QString& category, const std::vector<TComponentClassEntry>& classes,
                                             TPersistentClass resource);
// The offered action classes, in registration order.
HOSTDESIGN_EXPORT QList<TActionClassEntry> RegisteredActionClasses();
// Takes the classes' offers away (under every category) and unregisters
// them from the class registry; a class not offered is passed over.
HOSTDESIGN_EXPORT void UnregisterActionClasses(const std::vector<TComponentClassEntry>& classes);

// The class every persistent class counts as descending from, for
// bindings: a binding for it fits an owner of any class, after every
// binding of a nearer class.  It is no class of the class registry.
HOSTDESIGN_EXPORT TPersistentClass PersistentClass();

// componentClass null: any owner; propertyName empty: any property.
HOSTDESIGN_EXPORT kx::RegistrationId RegisterPropertyEditor(const QString& propertyType,
                                                            TPersistentClass componentClass,
                                                            const QString& propertyName, TPropertyEditorClass editor);
HOSTDESIGN_EXPORT kx::RegistrationId RegisterComponentEditor(TPersistentClass componentClass,
                                                             TComponentEditorClass editor);
HOSTDESIGN_EXPORT kx::RegistrationId RegisterSelectionEditor(TPersistentClass componentClass,
                                                             TSelectionEditorClass editor);
HOSTDESIGN_EXPORT kx::RegistrationId RegisterCustomModule(TPersistentClass componentClass, TCustomModuleClass module);
HOSTDESIGN_EXPORT kx::RegistrationId RegisterSprigType(TPersistentClass componentClass, TSprigClass sprig);
HOSTDESIGN_EXPORT kx::RegistrationId RegisterRootSprigType(TPersistentClass componentClass, TSprigClass sprig);
// Takes one registration of the kinds above away (and forgets its record);
// an unknown or removed id does nothing.
HOSTDESIGN_EXPORT void UnregisterDesignItem(kx::RegistrationId id);

// ---- lookups ------------------------------------------------------------------------------------------------

// Page names in the order their first class came; the entries of a page.
HOSTDESIGN_EXPORT QStringList PalettePages();
HOSTDESIGN_EXPORT QList<TPaletteEntry> PaletteEntries(const QString& page);
// The entry of a registered class (RegisterNoIcon: empty page); Class null when none.
HOSTDESIGN_EXPORT TPaletteEntry FindPaletteEntry(const QString& className);

// Null when no binding fits.
HOSTDESIGN_EXPORT TPropertyEditorClass GetEditorClass(const QString& propertyType, TPersistentClass componentClass,
                                                      const QString& propertyName);
// The editor of the class nearest in the class chain; null when none (the
// host then uses TDefaultEditor).
HOSTDESIGN_EXPORT TComponentEditorClass GetComponentEditorClass(TPersistentClass componentClass);
// The selection editors of every class that all the given classes are or
// descend from, in registration order.
HOSTDESIGN_EXPORT std::vector<TSelectionEditorClass>
GetSelectionEditorClasses(const std::vector<TPersistentClass>& classes);
HOSTDESIGN_EXPORT TCustomModuleClass GetCustomModuleClass(TPersistentClass componentClass);
HOSTDESIGN_EXPORT TSprigClass GetSprigType(TPersistentClass componentClass);
HOSTDESIGN_EXPORT TSprigClass GetRootSprigType(TPersistentClass componentClass);

namespace kx {

// Installs the host's RegisterComponents and RegisterActions hooks (inside
// the IDE); the handle puts back the hooks they replaced.  The hook hands the classes to the hook
// it replaced, or registers them with the class registry when there was
// none, then adds their palette entries.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle installDesignRegistry();

// The registrations above, held by handles.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addComponents(const QString& page,
                                                                 const std::vector<TComponentClassEntry>& classes);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addNoIcon(const std::vector<TComponentClassEntry>& classes);
// Loom's RegisterActions (through the host's hook), held by a handle.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addActions(const QString& category,
                                                              const std::vector<TComponentClassEntry>& classes,
                                                              TPersistentClass resource);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addPropertyEditor(const QString& propertyType,
                                                                     TPersistentClass componentClass,
                                                                     const QString& propertyName,
                                                                     TPropertyEditorClass editor);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addComponentEditor(TPersistentClass componentClass,
                                                                      TComponentEditorClass editor);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addSelectionEditor(TPersistentClass componentClass,
                                                                      TSelectionEditorClass editor);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addCustomModule(TPersistentClass componentClass,
                                                                   TCustomModuleClass module);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addSprigType(TPersistentClass componentClass, TSprigClass sprig);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addRootSprigType(TPersistentClass componentClass, TSprigClass sprig);

} // namespace kx

// ---- the ActiveX framework's exclusions ---------------------------------------------------------------------

// Classes that the ActiveX wizard must not offer as controls: the class
// only, or the class with its descendants.
enum TActiveXRegType { axrComponentOnly, axrIncludeDescendants };
HOSTDESIGN_EXPORT void RegisterNonActiveX(const std::vector<TPersistentClass>& classes, TActiveXRegType type);
HOSTDESIGN_EXPORT void UnregisterNonActiveX(const std::vector<TPersistentClass>& classes);
// Whether the class is excluded (itself, or as a descendant of a class
// registered with its descendants).
HOSTDESIGN_EXPORT bool IsNonActiveX(TPersistentClass cls);

namespace kx {
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addNonActiveX(const std::vector<TPersistentClass>& classes,
                                                                 TActiveXRegType type);
} // namespace kx
