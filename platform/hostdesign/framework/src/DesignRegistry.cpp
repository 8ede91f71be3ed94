// The registry of design-time registrations: the palette, the editor
// bindings and the records of custom modules and sprigs, each entry tied to
// the registration record that credits it to its package.
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ComponentPalette.h"
#include "hostdesign/Sprigs.h"

#include "PaletteComponents.h"

#include "loom/Actions.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <memory>

#include <map>

// Keeps the design-time registrations in one process-wide store and answers the lookups made on
// it. A registration is checked first, then recorded with a callback that undoes it, and then
// stored under the id the record returned; that id is what later ties an entry to its removal.
// Palette and action entries sit in vectors searched front to back, while editor, custom module
// and sprig bindings sit in maps ordered by id, where a later id wins a tie. Component and action
// calls arrive through hooks that installDesignRegistry puts in place. The ActiveX exclusions at
// the end are a separate list with no registration records.
const TDesignRecordClassInfo TDataModuleCustomModule{QStringLiteral("TDataModuleCustomModule")};

namespace {

// A palette row with the id of its record. An entry with an empty page is a class registered
// without an icon: it is stored here but gets no item on the tool palette.
struct PaletteItem {
    TPaletteEntry entry;
    kx::RegistrationId id = 0;
};

struct ActionItem {
    TActionClassEntry entry;
    kx::RegistrationId id = 0;
};

struct PropertyBinding {
    QString type;
    // Null stands for a binding to no particular component class; GetEditorClass ranks such a
    // binding behind those with a matching owner.
    TPersistentClass owner = nullptr;
    // Empty means the binding holds for properties of whatever name; otherwise the name is
    // compared without regard to case.
    QString name;
    TPropertyEditorClass editor = nullptr;
};

// A binding of a class to something: component and selection editors,
// custom modules, sprigs.
struct ClassBinding {
    TPersistentClass cls = nullptr;
    // Untyped so that one structure serves the different kinds. The getters cast it back by kind,
    // so a list must hold only pointers of the type its kind stands for.
    const void* what = nullptr;
};

// The values index kKindNames, kCallNames and Registry::classes, so a new kind goes before ckCount
// and needs its text at the same position in both name arrays. An array left short would still
// compile and hold a null pointer there.
enum ClassKind { ckComponentEditor, ckSelectionEditor, ckCustomModule, ckSprig, ckRootSprig, ckCount };

const char* const kKindNames[ckCount] = {"component editor", "selection editor", "custom module", "sprig",
                                         "root sprig"};
const char* const kCallNames[ckCount] = {"RegisterComponentEditor", "RegisterSelectionEditor", "RegisterCustomModule",
                                         "RegisterSprigType", "RegisterRootSprigType"};

struct Registry {
    std::vector<PaletteItem> palette;
    std::vector<ActionItem> actions;
    // Property bindings by upper-case type name, each list in registration
    // order (the ids grow).
    QHash<QString, std::map<kx::RegistrationId, PropertyBinding>> properties;
    // Leads from an id back to the key in properties, so that UnregisterDesignItem can find the
    // right list from the id alone. Both maps must be changed together.
    std::map<kx::RegistrationId, QString> propertyTypeOf;
    std::map<kx::RegistrationId, ClassBinding> classes[ckCount];
};

Registry& registry()
{
    // Built at the first call, so a registration made while other static objects are being
    // initialised still finds a complete registry.
    static Registry r;
    return r;
}

// Throws with the package, the call and the reason in one text, such as "host: RegisterComponents:
// the page name is empty" when no package is current.
[[noreturn]] void refuse(const char* call, const QString& what)
{
    const QString package = kx::currentPackage();
    throw EDesignRegistrationError(
        QStringLiteral("%1: %2: %3")
            .arg(package.isEmpty() ? QStringLiteral("host") : package, QString::fromLatin1(call), what));
}

// A null class yields "*", which in the record name of a property editor reads as no particular
// owner.
QString className(TPersistentClass cls) { return cls ? QString::fromUtf8(cls->ClassName) : QStringLiteral("*"); }

// How many steps up the class chain `from` reaches `to`; -1 when never.
int distance(TPersistentClass from, TPersistentClass to)
{
    // PersistentClass() matches by standing one step past the end of a chain, so a nearer class
    // beats it. For a chain of three classes the result is 3, while the topmost real class is at
    // 2.
    if (to && to == PersistentClass()) {
        // Beyond the end of every chain; no owner is no persistent.
        if (!from) return -1;
        int steps = 0;
        for (TPersistentClass c = from; c; c = c->Parent) ++steps;
        return steps;
    }
    int d = 0;
    // The class itself is at distance 0 and its parent at 1. With a null `from` the loop does not
    // run and the result is -1.
    for (TPersistentClass c = from; c; c = c->Parent, ++d)
        if (c == to) return d;
    return -1;
}

// Takes out the entry with this id and does nothing when there is none. The record's undo passes
// true for unregisterClass; UnregisterComponents passes false because it unregisters the class
// itself once the entries are gone.
void removePaletteItem(kx::RegistrationId id, bool unregisterClass)
{
    auto& palette = registry().palette;
    for (auto it = palette.begin(); it != palette.end(); ++it) {
        if (it->id != id) continue;
        // Class and page are copied before the erase, which invalidates the iterator and the entry
        // behind it.
        TPersistentClass cls = it->entry.Class;
        const QString page = it->entry.Page;
        palette.erase(it);
        if (!page.isEmpty()) kx::detail::removeComponentPaletteItem(page, className(cls));
        // The class info lives in the package's code: the class registry
        // lets go of it with the entry.
        if (unregisterClass && GetClass(className(cls)) == cls) UnRegisterClass(cls);
        return;
    }
}

// Refuses a registration with a null class or, where a page is needed, an
// empty page, before anything of it is registered.
void checkComponents(const char* call, const QString* page, const std::vector<TComponentClassEntry>& classes)
{
    if (page && page->trimmed().isEmpty()) refuse(call, QStringLiteral("the page name is empty"));
    for (const TComponentClassEntry& e : classes)
        if (!e.Class || !e.Type) refuse(call, QStringLiteral("a class is null"));
}

void addPaletteItems(const QString& page, const std::vector<TComponentClassEntry>& classes)
{
    auto& palette = registry().palette;
    for (const TComponentClassEntry& e : classes) {
        // The same class on the same page is entered once, and the first registration keeps its
        // package. The same class on another page gets an entry of its own. Since entries are
        // pushed within the loop, a repeat inside one list is caught too.
        const bool known = std::any_of(palette.begin(), palette.end(), [&](const PaletteItem& p) {
            return p.entry.Class == e.Class && p.entry.Page == page;
        });
        if (known) continue;
        TPersistentClass cls = e.Class;
        PaletteItem item;
        item.entry = {page, cls, kx::currentPackage()};
        // The record's id names the entry; taking it away also unregisters
        // the class, whose code goes with the package.
        auto idHolder = std::make_shared<kx::RegistrationId>(0);
        // The record is named page and class, such as "Standard.TButton", or just the class when
        // there is no page.
        item.id = kx::recordRegistration(QStringLiteral("component"),
                                         page.isEmpty() ? className(cls) : page + QLatin1Char('.') + className(cls),
                                         [idHolder] { removePaletteItem(*idHolder, true); });
        *idHolder = item.id;
        palette.push_back(item);
        // A shown class also gets its item on the tool palette.
        if (!page.isEmpty())
            kx::detail::addComponentPaletteItem(
                page, IPtr<IOTABasePaletteItem>(new TComponentPaletteItem(cls, page, item.entry.Package)));
    }
}

// The undo of an action record. As with the palette, the class is copied before the erase and
// unregistered only if its name still leads to it.
void removeActionItem(kx::RegistrationId id)
{
    auto& actions = registry().actions;
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        if (it->id != id) continue;
        TPersistentClass cls = it->entry.Class;
        actions.erase(it);
        if (GetClass(className(cls)) == cls) UnRegisterClass(cls);
        return;
    }
}

// Skips incomplete entries without an error; the callers in this unit run checkComponents
// beforehand, which refuses them aloud.
void registerClasses(const std::vector<TComponentClassEntry>& classes)
{
    for (const TComponentClassEntry& e : classes)
        if (e.Class && e.Type) RegisterClass(e.Class, *e.Type);
}

// The undo of a class binding's record. It touches only the list of its own kind, whereas
// UnregisterDesignItem gets no kind and has to search them.
void removeClassBinding(ClassKind kind, kx::RegistrationId id)
{
    registry().classes[kind].erase(id);
    // Trees hold nodes made by the code of the package that is going.
    if (kind == ckSprig || kind == ckRootSprig) ReleaseSprigTrees();
}

// The common path of the component editor, selection editor, custom module and sprig
// registrations. Both pointers are checked before anything is recorded, so a refused call leaves
// no trace. The same pair may be bound twice; each call gets its own id and is undone separately.
kx::RegistrationId bindClass(ClassKind kind, TPersistentClass cls, const void* what, const QString& whatName)
{
    if (!cls) refuse(kCallNames[kind], QStringLiteral("the component class is null"));
    if (!what)
        refuse(kCallNames[kind],
               QStringLiteral("the %1 of %2 is null").arg(QString::fromLatin1(kKindNames[kind]), className(cls)));
    // Holds the id for the undo callback, which is created before the id is known.
    auto idHolder = std::make_shared<kx::RegistrationId>(0);
    const kx::RegistrationId id =
        kx::recordRegistration(QString::fromLatin1(kKindNames[kind]), className(cls) + QStringLiteral(": ") + whatName,
                               [kind, idHolder] { removeClassBinding(kind, *idHolder); });
    *idHolder = id;
    registry().classes[kind][id] = {cls, what};
    return id;
}

// The binding of the class nearest in the chain, the later among equals.
const void* nearest(ClassKind kind, TPersistentClass cls)
{
    // Null stays the answer when no binding's class lies in the chain of `cls`, which includes a
    // null `cls`.
    const void* best = nullptr;
    int bestDistance = -1;
    for (const auto& [id, b] : registry().classes[kind]) {
        const int d = distance(cls, b.cls);
        if (d < 0) continue;
        // The map runs through rising ids, so `<=` lets the later of two equally near bindings
        // win. With distances 2, 1 and 1 for ids 5, 6 and 9, the binding of id 9 is returned. With
        // `<`, a later registration could not override an earlier one for the same class.
        if (!best || d <= bestDistance) {
            best = b.what;
            bestDistance = d;
        }
    }
    return best;
}

// Ties a registration to a handle whose undo goes through UnregisterDesignItem, so both the
// binding and its record go.
kx::RegistrationHandle handleOf(kx::RegistrationId id)
{
    return kx::RegistrationHandle([id] { UnregisterDesignItem(id); });
}

} // namespace

// Adds palette entries only and does not register the classes for lookup by name; the hook of
// installDesignRegistry sees to that before it calls here.
void RegisterPaletteComponents(const QString& page, const std::vector<TComponentClassEntry>& classes)
{
    checkComponents("RegisterComponents", &page, classes);
    addPaletteItems(page, classes);
}

// Registers the classes and then adds an entry for each pair of category and class not yet
// present. The category may be empty, as no page pointer is given to the check. For a pair already
// known, the first entry keeps its resource class and its package.
void RegisterActionClasses(const QString& category, const std::vector<TComponentClassEntry>& classes,
                           TPersistentClass resource)
{
    checkComponents("RegisterActions", nullptr, classes);
    registerClasses(classes);
    auto& actions = registry().actions;
    for (const TComponentClassEntry& e : classes) {
        const bool known = std::any_of(actions.begin(), actions.end(), [&](const ActionItem& a) {
            return a.entry.Class == e.Class && a.entry.Category == category;
        });
        if (known) continue;
        ActionItem item;
        item.entry = {category, e.Class, resource, kx::currentPackage()};
        // Shared with the undo callback, which needs the id that only the next call returns.
        auto idHolder = std::make_shared<kx::RegistrationId>(0);
        item.id = kx::recordRegistration(QStringLiteral("action class"),
                                         category.isEmpty() ? className(e.Class)
                                                            : category + QLatin1Char('.') + className(e.Class),
                                         [idHolder] { removeActionItem(*idHolder); });
        *idHolder = item.id;
        actions.push_back(item);
    }
}

QList<TActionClassEntry> RegisteredActionClasses()
{
    QList<TActionClassEntry> out;
    for (const ActionItem& a : registry().actions) out << a.entry;
    return out;
}

// Removes the classes from whatever category they were entered under. A class without an action
// entry is passed over entirely, so it also stays registered by name, unlike in
// UnregisterComponents.
void UnregisterActionClasses(const std::vector<TComponentClassEntry>& classes)
{
    for (const TComponentClassEntry& e : classes) {
        if (!e.Class) continue;
        // The ids are gathered first because the removal below changes the vector being searched.
        std::vector<kx::RegistrationId> ids;
        for (const ActionItem& a : registry().actions)
            if (a.entry.Class == e.Class) ids.push_back(a.id);
        if (ids.empty()) continue;
        auto& actions = registry().actions;
        for (kx::RegistrationId id : ids) {
            actions.erase(
                std::remove_if(actions.begin(), actions.end(), [id](const ActionItem& a) { return a.id == id; }),
                actions.end());
            kx::forgetRegistration(id);
        }
        if (GetClass(className(e.Class)) == e.Class) UnRegisterClass(e.Class);
    }
}

// A stand-alone record without a parent, whose address is its identity: distance() compares
// against this pointer and counts it as the ancestor of any non-null class. Binding an editor to
// it makes that editor the fallback for classes with nothing nearer.
TPersistentClass PersistentClass()
{
    static const TPersistentClassInfo persistent = [] {
        TPersistentClassInfo c;
        c.ClassName = "TPersistent";
        return c;
    }();
    return &persistent;
}

void RegisterNoIcon(const std::vector<TComponentClassEntry>& classes)
{
    checkComponents("RegisterNoIcon", nullptr, classes);
    registerClasses(classes);
    // The empty page marks the entries as hidden: PalettePages leaves them out, but
    // FindPaletteEntry still finds them by class name.
    addPaletteItems(QString(), classes);
}

// Removes the classes from whichever pages hold them, together with the records. Null classes are
// skipped, and a class without a palette entry is still unregistered by name.
void UnregisterComponents(const std::vector<TComponentClassEntry>& classes)
{
    for (const TComponentClassEntry& e : classes) {
        if (!e.Class) continue;
        // Collected beforehand, since removePaletteItem erases from the vector this loop walks
        // through.
        std::vector<kx::RegistrationId> ids;
        for (const PaletteItem& p : registry().palette)
            if (p.entry.Class == e.Class) ids.push_back(p.id);
        for (kx::RegistrationId id : ids) {
            removePaletteItem(id, false);
            kx::forgetRegistration(id);
        }
        if (GetClass(className(e.Class)) == e.Class) UnRegisterClass(e.Class);
    }
}

// Adds a binding for a property type, optionally narrowed to an owner class and a property name.
// Earlier bindings with the same values stay in place and are outranked in GetEditorClass, so they
// take effect again once the later one is removed.
kx::RegistrationId RegisterPropertyEditor(const QString& propertyType, TPersistentClass componentClass,
                                          const QString& propertyName, TPropertyEditorClass editor)
{
    if (propertyType.trimmed().isEmpty())
        refuse("RegisterPropertyEditor", QStringLiteral("the property type name is empty"));
    if (!editor) refuse("RegisterPropertyEditor", QStringLiteral("the editor of %1 is null").arg(propertyType));
    // Type names are matched without regard to case; GetEditorClass folds its argument the same
    // way, and the two must stay in step.
    const QString key = propertyType.toUpper();
    auto idHolder = std::make_shared<kx::RegistrationId>(0);
    // Reads like "TColor TControl.Color: TColorProperty", or "TColor *.*: TColorProperty" without
    // owner and property name.
    const QString name = QStringLiteral("%1 %2.%3: %4")
                             .arg(propertyType, className(componentClass),
                                  propertyName.isEmpty() ? QStringLiteral("*") : propertyName, editor->ClassName);
    const kx::RegistrationId id = kx::recordRegistration(QStringLiteral("property editor"), name,
                                                         [idHolder] { UnregisterDesignItem(*idHolder); });
    *idHolder = id;
    Registry& r = registry();
    r.properties[key][id] = {propertyType, componentClass, propertyName, editor};
    r.propertyTypeOf[id] = key;
    return id;
}

kx::RegistrationId RegisterComponentEditor(TPersistentClass componentClass, TComponentEditorClass editor)
{
    // The name is taken only from a non-null editor, so that a null one reaches bindClass and is
    // refused there instead of being dereferenced here. The four registrations below do the same.
    return bindClass(ckComponentEditor, componentClass, editor, editor ? editor->ClassName : QString());
}

kx::RegistrationId RegisterSelectionEditor(TPersistentClass componentClass, TSelectionEditorClass editor)
{
    return bindClass(ckSelectionEditor, componentClass, editor, editor ? editor->ClassName : QString());
}

kx::RegistrationId RegisterCustomModule(TPersistentClass componentClass, TCustomModuleClass module)
{
    return bindClass(ckCustomModule, componentClass, module, module ? module->ClassName : QString());
}

kx::RegistrationId RegisterSprigType(TPersistentClass componentClass, TSprigClass sprig)
{
    return bindClass(ckSprig, componentClass, sprig, sprig ? sprig->ClassName : QString());
}

kx::RegistrationId RegisterRootSprigType(TPersistentClass componentClass, TSprigClass sprig)
{
    return bindClass(ckRootSprig, componentClass, sprig, sprig ? sprig->ClassName : QString());
}

// Removes a property editor or class binding by its id, whatever its kind, and then its record.
// Palette and action entries are not looked for here. An id that is no longer bound passes through
// the erasures without effect.
void UnregisterDesignItem(kx::RegistrationId id)
{
    Registry& r = registry();
    if (auto it = r.propertyTypeOf.find(id); it != r.propertyTypeOf.end()) {
        auto list = r.properties.find(it->second);
        if (list != r.properties.end()) {
            list->erase(id);
            // The emptied list is dropped as well, so an entry in the hash has at least one
            // binding.
            if (list->empty()) r.properties.erase(list);
        }
        r.propertyTypeOf.erase(it);
    }
    // The sum makes both erasures run; with `||` a hit in the first list would skip the second.
    // The result is taken before the sweep over the kinds below, which could no longer tell
    // whether a sprig was bound.
    const bool sprig = r.classes[ckSprig].erase(id) + r.classes[ckRootSprig].erase(id) > 0;
    for (auto& kind : r.classes) kind.erase(id);
    kx::forgetRegistration(id);
    // Trees hold nodes made by the code of the package that is going.
    if (sprig) ReleaseSprigTrees();
}

// Pages appear in the order in which their first remaining entry was registered, each once.
QStringList PalettePages()
{
    QStringList pages;
    for (const PaletteItem& p : registry().palette)
        if (!p.entry.Page.isEmpty() && !pages.contains(p.entry.Page)) pages << p.entry.Page;
    return pages;
}

QList<TPaletteEntry> PaletteEntries(const QString& page)
{
    QList<TPaletteEntry> entries;
    for (const PaletteItem& p : registry().palette)
        if (p.entry.Page == page) entries << p.entry;
    return entries;
}

// Compares class names without regard to case and returns the first match in registration order.
// When nothing matches, the result is a default-made entry.
TPaletteEntry FindPaletteEntry(const QString& name)
{
    for (const PaletteItem& p : registry().palette)
        if (className(p.entry.Class).compare(name, Qt::CaseInsensitive) == 0) return p.entry;
    return {};
}

TPropertyEditorClass GetEditorClass(const QString& propertyType, TPersistentClass componentClass,
                                    const QString& propertyName)
{
    const auto list = registry().properties.constFind(propertyType.toUpper());
    if (list == registry().properties.constEnd()) return nullptr;
    TPropertyEditorClass best = nullptr;
    // Owner distance (none counts as farthest), then unnamed over named.
    std::pair<int, int> bestRank{INT_MAX, INT_MAX};
    for (const auto& [id, b] : *list) {
        // One below the initial rank and beyond any real chain, so a binding without an owner wins
        // only when no binding with a matching owner is left.
        int d = INT_MAX - 1;
        if (b.owner) {
            d = distance(componentClass, b.owner);
            if (d < 0) continue;
        }
        if (!b.name.isEmpty() && b.name.compare(propertyName, Qt::CaseInsensitive) != 0) continue;
        const std::pair<int, int> rank{d, b.name.isEmpty() ? 1 : 0};
        // `<=` over rising ids lets the later registration win at equal rank.
        if (!best || rank <= bestRank) {
            best = b.editor;
            bestRank = rank;
        }
    }
    return best;
}

TComponentEditorClass GetComponentEditorClass(TPersistentClass componentClass)
{
    return static_cast<TComponentEditorClass>(nearest(ckComponentEditor, componentClass));
}

// Unlike the single lookups, this returns each editor whose class is an ancestor of, or the same
// as, all selected classes, in registration order and without ranking. For a button and an edit
// field, a binding to their common base counts and one to the button class does not.
std::vector<TSelectionEditorClass> GetSelectionEditorClasses(const std::vector<TPersistentClass>& classes)
{
    std::vector<TSelectionEditorClass> editors;
    // all_of is true for an empty range, so without this test an empty selection would get each
    // registered editor.
    if (classes.empty()) return editors;
    for (const auto& entry : registry().classes[ckSelectionEditor]) {
        const ClassBinding& b = entry.second;
        const bool all =
            std::all_of(classes.begin(), classes.end(), [&](TPersistentClass c) { return distance(c, b.cls) >= 0; });
        if (all) editors.push_back(static_cast<TSelectionEditorClass>(b.what));
    }
    return editors;
}

TCustomModuleClass GetCustomModuleClass(TPersistentClass componentClass)
{
    return static_cast<TCustomModuleClass>(nearest(ckCustomModule, componentClass));
}

TSprigClass GetSprigType(TPersistentClass componentClass)
{
    return static_cast<TSprigClass>(nearest(ckSprig, componentClass));
}

TSprigClass GetRootSprigType(TPersistentClass componentClass)
{
    return static_cast<TSprigClass>(nearest(ckRootSprig, componentClass));
}

namespace kx {

// Chains this registry into the two registration hooks and returns a handle that restores the
// hooks found. Nested installations have to be released in reverse order, or a hook already taken
// out would be put back.
RegistrationHandle installDesignRegistry()
{
    // The new hook has to exist before SetRegisterComponentsHook can return the old one, so the
    // old one is kept in shared storage that the new hook reads when called.
    auto previous = std::make_shared<TRegisterComponentsHook>();
    *previous =
        SetRegisterComponentsHook([previous](const QString& page, const std::vector<TComponentClassEntry>& classes) {
            // Checked before the earlier hook runs, so that a refused call does not leave that
            // hook's part done.
            checkComponents("RegisterComponents", &page, classes);
            // An earlier hook is called in place of registerClasses; only without one are the
            // classes registered here.
            if (*previous) (*previous)(page, classes);
            else registerClasses(classes);
            RegisterPaletteComponents(page, classes);
        });
    auto previousActions = std::make_shared<TRegisterActionsHook>();
    *previousActions = SetRegisterActionsHook([previousActions](const QString& category,
                                                                const std::vector<TComponentClassEntry>& classes,
                                                                TPersistentClass resource) {
        checkComponents("RegisterActions", nullptr, classes);
        if (*previousActions) (*previousActions)(category, classes, resource);
        // RegisterActionClasses registers the classes itself, so no fallback is needed when there
        // was no earlier hook.
        RegisterActionClasses(category, classes, resource);
    });
    return RegistrationHandle([previous, previousActions] {
        SetRegisterComponentsHook(std::move(*previous));
        SetRegisterActionsHook(std::move(*previousActions));
    });
}

RegistrationHandle addComponents(const QString& page, const std::vector<TComponentClassEntry>& classes)
{
    checkComponents("RegisterComponents", &page, classes);
    RegisterComponents(page, classes);
    // The undo goes by class and not by record id: it takes these classes off whatever page they
    // are on.
    return RegistrationHandle([classes] { UnregisterComponents(classes); });
}

RegistrationHandle addActions(const QString& category, const std::vector<TComponentClassEntry>& classes,
                              TPersistentClass resource)
{
    checkComponents("RegisterActions", nullptr, classes);
    RegisterActions(category, classes, resource);
    return RegistrationHandle([classes] { UnregisterActionClasses(classes); });
}

RegistrationHandle addNoIcon(const std::vector<TComponentClassEntry>& classes)
{
    // No separate check is needed, because RegisterNoIcon checks the list itself before it
    // registers anything.
    RegisterNoIcon(classes);
    return RegistrationHandle([classes] { UnregisterComponents(classes); });
}

RegistrationHandle addPropertyEditor(const QString& propertyType, TPersistentClass componentClass,
                                     const QString& propertyName, TPropertyEditorClass editor)
{
    return handleOf(RegisterPropertyEditor(propertyType, componentClass, propertyName, editor));
}

RegistrationHandle addComponentEditor(TPersistentClass componentClass, TComponentEditorClass editor)
{
    return handleOf(RegisterComponentEditor(componentClass, editor));
}

RegistrationHandle addSelectionEditor(TPersistentClass componentClass, TSelectionEditorClass editor)
{
    return handleOf(RegisterSelectionEditor(componentClass, editor));
}

RegistrationHandle addCustomModule(TPersistentClass componentClass, TCustomModuleClass module)
{
    return handleOf(RegisterCustomModule(componentClass, module));
}

RegistrationHandle addSprigType(TPersistentClass componentClass, TSprigClass sprig)
{
    return handleOf(RegisterSprigType(componentClass, sprig));
}

RegistrationHandle addRootSprigType(TPersistentClass componentClass, TSprigClass sprig)
{
    return handleOf(RegisterRootSprigType(componentClass, sprig));
}

} // namespace kx

// ---- the ActiveX framework's exclusions ---------------------------------------------------------------------

namespace {

struct NonActiveX {
    TPersistentClass cls;
    TActiveXRegType type;
};

// A class may stand in the list several times, once for each registration, so that one
// unregistration does not cancel another's.
std::vector<NonActiveX>& nonActiveX()
{
    static std::vector<NonActiveX> list;
    return list;
}

} // namespace

void RegisterNonActiveX(const std::vector<TPersistentClass>& classes, TActiveXRegType type)
{
    for (TPersistentClass c : classes)
        if (c) nonActiveX().push_back({c, type});
}

void UnregisterNonActiveX(const std::vector<TPersistentClass>& classes)
{
    for (TPersistentClass c : classes) {
        auto& list = nonActiveX();
        // Searched from the back so that the latest entry of the class goes first, one entry for
        // each class named in the call.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->cls == c) {
                // erase needs a forward iterator, and base() points one past the element a reverse
                // iterator means, hence the step. In A, B, A the search stops at the last A, whose
                // base() is the end; the next one's base() is index 2, that A itself.
                list.erase(std::next(it).base());
                break;
            }
    }
}

bool IsNonActiveX(TPersistentClass cls)
{
    if (!cls) return false;
    // An entry matches its own class whatever its type; descendants count only with
    // axrIncludeDescendants. One matching entry is enough.
    for (const NonActiveX& n : nonActiveX())
        if (n.cls == cls || (n.type == axrIncludeDescendants && cls->InheritsFrom(n.cls))) return true;
    return false;
}

namespace kx {

RegistrationHandle addNonActiveX(const std::vector<TPersistentClass>& classes, TActiveXRegType type)
{
    RegisterNonActiveX(classes, type);
    return RegistrationHandle([classes] { UnregisterNonActiveX(classes); });
}

} // namespace kx
