/*
 * Keeps the process-wide lists of what packages register with the host: desktop forms, field
 * addresses, wizards, option pages, default forms and add-in option modules. Apart from field
 * addresses, an entry is paired with a registration record whose undo action calls the matching
 * unregister function, and that function drops the entry and then forgets the record. The lists
 * other than the wizards and their menu items are guarded by gRegistryLock. The lock is released
 * before calls to the registration records, add-in code or variable setters, which may call back
 * into this code. Query functions return copies, so callers can walk them without the lock.
 */
#include "hostdesign/IDERegistry.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/MenuWizards.h"
#include "hostdesign/RegistrationHandles.h"

#include "hostcore/Registrations.h"

#include <QHash>
#include <QPair>
#include <QPointer>

#include <mutex>

namespace {

std::recursive_mutex gRegistryLock;

// Allocated once and not freed, like most lists here, so it can still be used while other static
// objects are destroyed at exit.
QList<kx::DesktopFormRecord>& desktopForms()
{
    static auto* l = new QList<kx::DesktopFormRecord>;
    return *l;
}

QHash<QString, void*>& fieldAddresses()
{
    static auto* h = new QHash<QString, void*>;
    return *h;
}

TNotifierList<IOTAWizard>& wizards()
{
    static auto* l = new TNotifierList<IOTAWizard>;
    return *l;
}

QStringList& propertySheets()
{
    static auto* l = new QStringList;
    return *l;
}

// Registration records of the wizards (by index) and option pages (by class).
QHash<int, kx::RegistrationId>& wizardRecords()
{
    static auto* h = new QHash<int, kx::RegistrationId>;
    return *h;
}
QHash<QString, kx::RegistrationId>& sheetRecords()
{
    static auto* h = new QHash<QString, kx::RegistrationId>;
    return *h;
}

// The default forms and their registration records.
QList<QPair<QString, kx::RegistrationId>>& defaultForms()
{
    static auto* l = new QList<QPair<QString, kx::RegistrationId>>;
    return *l;
}

struct AddIn {
    QString className;
    // Does not own the module; it turns null when the object is destroyed.
    QPointer<TAddInOptions> instance;
    // Stores the instance, or null once it is gone, in the variable that the registering code
    // named.
    std::function<void(TAddInOptions*)> setVariable;
    kx::RegistrationId record = 0;
};

QList<AddIn>& addIns()
{
    static auto* l = new QList<AddIn>;
    return *l;
}

// Label for the registration record: the id string, or the display name when the id is empty.
QString wizardName(const IPtr<IOTAWizard>& w)
{
    const QString id = w->GetIDString();
    return id.isEmpty() ? w->GetName() : id;
}

} // namespace

// A class registered twice gets two entries. An empty name is replaced by the class name for the
// registration record only; the form record keeps it empty.
void RegisterDesktopFormClass(const QString& className, const QString& section, const QString& name)
{
    const kx::RegistrationId id = kx::recordRegistration(QStringLiteral("view"), name.isEmpty() ? className : name,
                                                         [className] { UnregisterDesktopFormClass(className); });
    std::lock_guard g(gRegistryLock);
    desktopForms().append({className, section, name, kx::currentPackage(), id});
}

void UnregisterDesktopFormClass(const QString& className)
{
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gRegistryLock);
        auto& l = desktopForms();
        // Goes backwards, so with several entries of one class the newest goes first, one per
        // call.
        for (qsizetype i = l.size() - 1; i >= 0; --i) {
            if (l[i].className == className) {
                id = l[i].record;
                l.removeAt(i);
                break;
            }
        }
    }
    if (id) kx::forgetRegistration(id);
}

void RegisterFieldAddress(const QString& name, void* address)
{
    std::lock_guard g(gRegistryLock);
    // Registering a name again replaces its address.
    fieldAddresses().insert(name, address);
}

void UnregisterFieldAddress(void* address)
{
    std::lock_guard g(gRegistryLock);
    // One address can stand under several names, and all of them go. The iterator comes from
    // erase, as the old one is no longer valid.
    for (auto it = fieldAddresses().begin(); it != fieldAddresses().end();) {
        if (it.value() == address) it = fieldAddresses().erase(it);
        else ++it;
    }
}

namespace kx {
// Builds a component name from the wizard's id by keeping ASCII letters and digits: "Acme.Tool-2"
// becomes "HelpWizardAcmeTool2".
QString menuWizardItemName(const QString& WizardId)
{
    QString name = QStringLiteral("HelpWizard");
    for (const QChar c : WizardId)
        if (c.unicode() < 128 && (c.isLetter() || c.isDigit())) name += c;
    return name;
}
} // namespace kx

namespace {
// The Help menu items of menu wizards, by wizard index.
QHash<int, QPointer<TMenuItem>>& menuWizardItems()
{
    static QHash<int, QPointer<TMenuItem>> h;
    return h;
}

void addMenuWizardItem(int Index, const IPtr<IOTAWizard>& Wizard)
{
    const auto menuWizard = Supports<IOTAMenuWizard>(Wizard);
    TMainMenu* menu = menuWizard ? kx::HostMainMenu() : nullptr;
    TMenuItem* help = menu ? menu->FindItem(QStringLiteral("HelpMenu")) : nullptr;
    // No item is made when the wizard is not a menu wizard, the host has no main menu or the menu
    // has no HelpMenu item. The wizard itself stays registered.
    if (!help) return;
    // Owned by the menu's owner when there is one. That owner may destroy the item first, which is
    // why menuWizardItems holds a QPointer.
    auto* item = new TMenuItem(menu->Owner() ? menu->Owner() : menu);
    item->SetName(kx::menuWizardItemName(menuWizard->GetIDString()));
    item->SetCaption(menuWizard->GetMenuText());
    // The item holds the wizard only by its index: it goes with it.
    item->OnClick = [Index](TComponent*) {
        if (const IPtr<IOTAWizard> w = wizards().Get(Index)) w->Execute();
    };
    help->Add(item);
    menuWizardItems().insert(Index, item);
}

void removeMenuWizardItem(int Index)
{
    const QPointer<TMenuItem> item = menuWizardItems().take(Index);
    // Null when the wizard had no item or the menu already destroyed it; deleting null does
    // nothing.
    delete item.data();
}
} // namespace

// Returns the index that RemovePackageWizard takes, or -1 for a null wizard. The undo action
// captures this index, so the wizard must be in the list before the record is made.
int RegisterPackageWizard(const IPtr<IOTAWizard>& wizard)
{
    if (!wizard) return -1;
    const int i = wizards().Add(wizard);
    addMenuWizardItem(i, wizard);
    const kx::RegistrationId id =
        kx::recordRegistration(QStringLiteral("wizard"), wizardName(wizard), [i] { RemovePackageWizard(i); });
    std::lock_guard g(gRegistryLock);
    wizardRecords().insert(i, id);
    return i;
}

namespace kx {
QList<IPtr<IOTARepositoryWizard>> galleryWizards()
{
    QList<IPtr<IOTARepositoryWizard>> listed;
    wizards().ForEach([&](const IPtr<IOTAWizard>& w) {
        if (auto r = Supports<IOTARepositoryWizard>(w)) listed.append(r);
    });
    return listed;
}
} // namespace kx

void RemovePackageWizard(int index)
{
    // Holds a reference across the removal, so that the wizard still exists for Destroyed at the
    // end.
    const IPtr<IOTAWizard> w = wizards().Get(index);
    // A second call with the same index stops here, so Destroyed is not sent twice.
    if (!wizards().Remove(index)) return;
    removeMenuWizardItem(index);
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gRegistryLock);
        id = wizardRecords().take(index);
    }
    kx::forgetRegistration(id);
    w->Destroyed();
}

void RegisterPropertySheetClass(const QString& className)
{
    {
        std::lock_guard g(gRegistryLock);
        // Check and append share one lock, so two threads cannot both add the class. A repeated
        // registration is ignored and makes no second record.
        if (propertySheets().contains(className)) return;
        propertySheets().append(className);
    }
    const kx::RegistrationId id = kx::recordRegistration(QStringLiteral("option page"), className,
                                                         [className] { UnregisterPropertySheetClass(className); });
    std::lock_guard g(gRegistryLock);
    sheetRecords().insert(className, id);
}

void UnregisterPropertySheetClass(const QString& className)
{
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gRegistryLock);
        // The record is looked up only if the class was listed; for an unknown class id stays 0
        // and nothing is forgotten.
        if (propertySheets().removeAll(className) > 0) id = sheetRecords().take(className);
    }
    if (id) kx::forgetRegistration(id);
}

namespace kx {
RegistrationHandle addPropertySheetClass(const QString& className)
{
    {
        std::lock_guard g(gRegistryLock);
        // An empty handle for a class already registered: this caller did not add it and must not
        // remove it later.
        if (propertySheets().contains(className)) return {};
    }
    RegisterPropertySheetClass(className);
    RegistrationId id = 0;
    {
        std::lock_guard g(gRegistryLock);
        id = sheetRecords().value(className);
    }
    return RegistrationHandle([className, id] {
        bool own = false;
        {
            std::lock_guard g(gRegistryLock);
            // The class may have been unregistered and registered again since. The record id then
            // differs, and the old handle leaves the new registration alone.
            own = id && sheetRecords().value(className) == id;
        }
        if (own) UnregisterPropertySheetClass(className);
    });
}
} // namespace kx

void RegisterDefaultForm(const QString& className)
{
    {
        std::lock_guard g(gRegistryLock);
        // A class counts once; registering it again changes nothing.
        for (const auto& f : defaultForms())
            if (f.first == className) return;
    }
    const kx::RegistrationId id = kx::recordRegistration(QStringLiteral("default form"), className,
                                                         [className] { UnregisterDefaultForm(className); });
    std::lock_guard g(gRegistryLock);
    defaultForms().append({className, id});
}

void UnregisterDefaultForm(const QString& className)
{
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gRegistryLock);
        auto& l = defaultForms();
        for (qsizetype i = 0; i < l.size(); ++i)
            if (l[i].first == className) {
                id = l[i].second;
                l.removeAt(i);
                break;
            }
    }
    if (id) kx::forgetRegistration(id);
}

// Covers modules deleted by their owner as well as those deleted by UnregisterAddInOptions.
TAddInOptions::~TAddInOptions() { TEnvironmentOptions::AddInDestroyed(this); }

TMulticastEvent<TComponent*>& TEnvironmentOptions::ChangeEvent()
{
    static auto* e = new TMulticastEvent<TComponent*>;
    return *e;
}

void TEnvironmentOptions::registerAddIn(const QString& className, const std::function<TAddInOptions*()>& create,
                                        const std::function<void(TAddInOptions*)>& setVariable)
{
    // Created first: if this throws, no record or list entry is left behind.
    TAddInOptions* instance = create();
    const kx::RegistrationId id = kx::recordRegistration(QStringLiteral("option page"), className,
                                                         [className] { UnregisterAddInOptions(className); });
    {
        std::lock_guard g(gRegistryLock);
        addIns().append({className, QPointer<TAddInOptions>(instance), setVariable, id});
    }
    // Called after the entry is listed and outside the lock, since it is the caller's code.
    setVariable(instance);
}

void TEnvironmentOptions::UnregisterAddInOptions(const QString& className)
{
    QPointer<TAddInOptions> instance;
    {
        std::lock_guard g(gRegistryLock);
        for (const AddIn& a : addIns())
            if (a.className == className) instance = a.instance;
    }
    delete instance.data(); // its destructor reports AddInDestroyed
    std::function<void(TAddInOptions*)> setVariable;
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gRegistryLock);
        // The entry is removed after the delete, because AddInDestroyed needs to find it there to
        // reach setVariable.
        auto& l = addIns();
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (l[i].className == className) {
                setVariable = l[i].setVariable;
                id = l[i].record;
                l.removeAt(i);
                break;
            }
        }
    }
    // Set only if an entry was found. The variable is cleared here even when the instance had gone
    // earlier.
    if (setVariable) {
        setVariable(nullptr);
        kx::forgetRegistration(id);
    }
}

// Clears the variable but keeps the entry with a null instance. AddInClassNames therefore still
// lists the class until UnregisterAddInOptions removes it.
void TEnvironmentOptions::AddInDestroyed(TAddInOptions* addIn)
{
    std::function<void(TAddInOptions*)> setVariable;
    {
        std::lock_guard g(gRegistryLock);
        // Still set: the guard clears only when the QObject part goes.
        for (AddIn& a : addIns()) {
            if (addIn && a.instance == addIn) {
                setVariable = a.setVariable;
                a.instance = nullptr;
            }
        }
    }
    if (setVariable) setVariable(nullptr);
}

QStringList TEnvironmentOptions::PropertySheets()
{
    QList<QPointer<TAddInOptions>> instances;
    {
        std::lock_guard g(gRegistryLock);
        // Copied so that CustomizeDialog runs without the lock. The QPointers show which modules
        // were destroyed in the meantime.
        for (const AddIn& a : addIns()) instances.append(a.instance);
    }
    QStringList sheets;
    for (const auto& i : instances)
        if (i && !i->MakesPagesWithDialog()) i->CustomizeDialog(sheets);
    // Together with PropertySheetsMadeWithDialog this splits the live modules by
    // MakesPagesWithDialog, so a module adds its pages to one of the two lists.
    return sheets;
}

QStringList TEnvironmentOptions::PropertySheetsMadeWithDialog()
{
    QList<QPointer<TAddInOptions>> instances;
    {
        std::lock_guard g(gRegistryLock);
        for (const AddIn& a : addIns()) instances.append(a.instance);
    }
    QStringList sheets;
    for (const auto& i : instances)
        if (i && i->MakesPagesWithDialog()) i->CustomizeDialog(sheets);
    return sheets;
}

QStringList TEnvironmentOptions::AddInClassNames()
{
    std::lock_guard g(gRegistryLock);
    QStringList r;
    for (const AddIn& a : addIns()) r.append(a.className);
    return r;
}

namespace kx {

QList<DesktopFormRecord> registeredDesktopForms()
{
    std::lock_guard g(gRegistryLock);
    return desktopForms();
}

// Collects references, so a wizard removed later stays alive as long as the returned list does.
QList<IPtr<IOTAWizard>> registeredWizards()
{
    QList<IPtr<IOTAWizard>> r;
    wizards().ForEach([&](const IPtr<IOTAWizard>& w) { r.append(w); });
    return r;
}

QStringList registeredPropertySheets()
{
    std::lock_guard g(gRegistryLock);
    return propertySheets();
}

QStringList registeredDefaultForms()
{
    std::lock_guard g(gRegistryLock);
    QStringList names;
    for (const auto& f : defaultForms()) names.append(f.first);
    return names;
}

} // namespace kx
