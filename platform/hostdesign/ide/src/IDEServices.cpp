// The IDE services object: the host's own services, the services of the
// layer's parts (hostdesign/HostServiceParts.h), the extensions packages
// add, the notifier lists, and the main-menu insertion of INTAServices.
#include "hostdesign/ToolsAPI.h"

#include "hostcore/Folders.h"
#include "hostcore/MessageView.h"
#include "hostcore/Settings.h"
#include "hostdesign/HostServiceParts.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/NotifierList.h"
#include "hostdesign/RegistrationHandles.h"
#include "rtl/Exceptions.h"

#include <QHash>
#include <QVariantMap>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Guards the designer type alone, apart from the lock of the services object.
std::mutex gDesignerTypeLock;
QString& designerTypeStore()
{
    static auto* t = new QString(QStringLiteral("ofm"));
    return *t;
}
QString designerType()
{
    // The copy is made under the lock; the caller does not hold a reference into the store.
    std::lock_guard g(gDesignerTypeLock);
    return designerTypeStore();
}

// Named option values whose names ignore case. The map itself compares keys by case, so reads and
// writes scan it instead of using a direct lookup.
class TEnvironmentOptionValues : public TInterfacedObject, public IOTAEnvironmentOptions {
public:
    KX_INTERFACES(IOTAEnvironmentOptions)
    QVariant GetOptionValue(const QString& name) override
    {
        std::lock_guard g(m_);
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
        // An invalid QVariant stands for an unknown name.
        return {};
    }
    void SetOptionValue(const QString& name, const QVariant& value) override
    {
        std::lock_guard g(m_);
        for (auto it = values_.begin(); it != values_.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                // Keeps the spelling first used: setting "tabsize" after "TabSize" changes the
                // value and leaves one key, "TabSize".
                it.value() = value;
                return;
            }
        }
        values_.insert(name, value);
    }
    QStringList GetOptionNames() override
    {
        std::lock_guard g(m_);
        // Sorted by key, as QVariantMap keeps them, not in the order they were set.
        return values_.keys();
    }

private:
    std::mutex m_;
    QVariantMap values_;
};

// Label for the registration record: the component name, or else the caption without accelerator
// marks, so "&Open" gives "Open".
QString itemName(const TMenuItem* item)
{
    if (!item->Name().isEmpty()) return item->Name();
    return item->Caption().remove(QLatin1Char('&'));
}

// The parts added so far, in the order added.
std::mutex gPartsLock;
std::vector<kx::HostServicePart>& hostServiceParts()
{
    static auto* parts = new std::vector<kx::HostServicePart>;
    return *parts;
}
// Returns a copy, so that a part can be called without the lock and may add or remove parts
// meanwhile.
std::vector<kx::HostServicePart> partsNow()
{
    std::lock_guard g(gPartsLock);
    return hostServiceParts();
}

// One object behind four service interfaces plus whatever the parts and extensions answer for.
// Notifiers and extensions live in lists, each entry paired with a registration record whose undo
// action removes it. The mutex m_ guards the records and hidden ids and is not recursive, so it is
// released before registration records are made or forgotten.
class TIDEServices : public TInterfacedObject,
                     public IKestrixIDEServices,
                     public IOTAServices,
                     public IOTAMessageServices,
                     public INTAServices {
public:
    TIDEServices() : envOptions_(new TEnvironmentOptionValues)
    {
        kx::TMessageView& view = kx::MessageView();
        // Passes the message view's group events on to the message notifiers. The handlers capture
        // this, which relies on the object living as long as the process, as services() arranges.
        groupAdded_ = view.GroupAdded.Add([this](const QString& name) {
            messageNotifiers_.ForEach([&](const IPtr<IOTAMessageNotifier>& n) { n->MessageGroupAdded(name); });
        });
        groupRemoved_ = view.GroupRemoved.Add([this](const QString& name) {
            messageNotifiers_.ForEach([&](const IPtr<IOTAMessageNotifier>& n) { n->MessageGroupDeleted(name); });
        });
    }

    // IInterface: the host's own services, then the parts' services, then
    // the extensions, newest first.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        // Hiding an id skips the host's own interfaces and the parts, not the extensions: an
        // extension can still answer for a hidden id.
        if (!isHidden(iid)
            && kx::detail::queryChains<TIDEServices, IKestrixIDEServices, IOTAServices, IOTAMessageServices,
                                       INTAServices>(this, iid, obj)
                   == S_OK)
            return S_OK;
        if (!isHidden(iid))
            for (const kx::HostServicePart& part : partsNow())
                if (part.query && part.query(iid, obj) == S_OK) return S_OK;
        void* out = nullptr;
        const IPtr<IInterface> found = extensions_.FindNewestFirst([&](const IPtr<IInterface>& e) {
            // Cleared for each extension, so a pointer left by one that failed is not taken for
            // the next one's answer.
            out = nullptr;
            return e->QueryInterface(iid, &out) == S_OK && out;
        });
        *obj = found ? out : nullptr;
        // The reference that came with the extension's answer passes to the caller; none is added
        // here.
        return found ? S_OK : E_NOINTERFACE;
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    // IKestrixIDEServices
    bool SupportsService(const TGUID& iid) override
    {
        void* out = nullptr;
        if (QueryInterface(iid, &out) != S_OK || !out) return false;
        // Gives back the reference QueryInterface handed out, as the caller wants a yes or no
        // only.
        static_cast<IInterface*>(out)->_Release();
        return true;
    }

    // Notifiers.  IOTAServices, IOTAMessageServices and INTAServices share
    // RemoveNotifier, so one index space serves the three lists: the list
    // is in the bits above kKindShift.
    static constexpr int kKindShift = 24;
    // These values are stored in indexes and switched on in RemoveNotifier; a new list needs its
    // own value and a case there.
    enum Kind { kIDE = 0, kMessage = 1, kToolbar = 2 };

    template <class T>
    int addNotifier(TNotifierList<T>& list, Kind kind, const IPtr<T>& notifier)
    {
        const int i = list.Add(notifier);
        if (i < 0) return i;
        // Joins list and position: position 3 in the message list becomes (1 << 24) | 3 =
        // 16777219. IDE notifiers have kind 0, so their index equals the position. Positions must
        // stay below 1 << 24, or they would run into the kind.
        const int index = (kind << kKindShift) | i;
        const kx::RegistrationId id = kx::recordRegistration(
            QStringLiteral("notifier"), kx::dynamicClassName(notifier.get()), [this, index] { RemoveNotifier(index); });
        // Locked only now, so m_ is not held while the registration is recorded.
        std::lock_guard g(m_);
        notifierRecords_[index] = id;
        return index;
    }
    template <class T>
    void removeNotifier(TNotifierList<T>& list, int index)
    {
        // The mask takes the kind off again: 16777219 gives position 3. If nothing was removed,
        // the record is left as it is, so a repeated removal has no effect.
        if (!list.Remove(index & ((1 << kKindShift) - 1))) return;
        forgetRecord(notifierRecords_, index);
    }
    // Takes the id out under the lock and forgets it afterwards. An index without a record is
    // ignored.
    void forgetRecord(std::map<int, kx::RegistrationId>& records, int index)
    {
        kx::RegistrationId id = 0;
        {
            std::lock_guard g(m_);
            if (auto it = records.find(index); it != records.end()) {
                id = it->second;
                records.erase(it);
            }
        }
        if (id) kx::forgetRegistration(id);
    }

    // IOTAServices
    int AddNotifier(const IPtr<IOTAIDENotifier>& notifier) override
    {
        return addNotifier(ideNotifiers_, kIDE, notifier);
    }
    void RemoveNotifier(int index) override
    {
        // A failed AddNotifier returns a negative index; passing it back here does nothing.
        if (index < 0) return;
        // The bits above the position name the list: 16777219 >> 24 is 1, the message list. Other
        // values match no case and are ignored.
        switch (index >> kKindShift) {
        case kIDE: removeNotifier(ideNotifiers_, index); break;
        case kMessage: removeNotifier(messageNotifiers_, index); break;
        case kToolbar: removeNotifier(toolbarNotifiers_, index); break;
        default: break;
        }
    }
    // The same object each time, and the one setEnvironmentOption writes to, so a holder sees
    // later changes.
    IPtr<IOTAEnvironmentOptions> GetEnvironmentOptions() override { return envOptions_; }
    QString GetBaseRegistryKey() override { return rkBaseRegKey; }
    QString GetTemplateDirectory() override { return fnTemplateDir(); }
    QString GetRootDirectory() override { return fnRootDir(); }
    QString GetBinDirectory() override { return fnBinDir(); }
    QString GetApplicationDataDirectory() override { return fnAppDataDir(); }
    QString ExpandRootMacro(const QString& path) override { return ::ExpandRootMacro(path); }
    QString GetActiveDesignerType() override { return designerType(); }

    // IOTAMessageServices
    int AddNotifier(const IPtr<IOTAMessageNotifier>& notifier) override
    {
        return addNotifier(messageNotifiers_, kMessage, notifier);
    }
    int AddMessageGroup(const QString& groupName) override { return kx::MessageView().AddMessageGroup(groupName); }
    int GetGroup(const QString& groupName) override { return kx::MessageView().GetMessageGroup(groupName); }
    void RemoveMessageGroup(int group) override { kx::MessageView().RemoveMessageGroup(group); }
    void ShowMessageView(int group) override { kx::MessageView().ShowMessageView(group); }
    void AddTitleMessage(const QString& text, int group) override { kx::MessageView().AddTitleMessage(text, group); }
    void AddToolMessage(const QString& fileName, const QString& text, const QString& prefix, int line, int column,
                        int group) override
    {
        kx::MessageView().AddToolMessage(fileName, text, prefix, line, column, group);
    }
    void ClearMessageGroup(int group) override { kx::MessageView().ClearMessages(group); }
    void ClearToolMessages(int group) override { kx::MessageView().ClearToolMessages(group); }
    void ClearAllMessages() override { kx::MessageView().ClearAllMessages(); }

    // INTAServices
    TMainMenu* GetMainMenu() override { return kx::HostMainMenu(); }
    TActionList* GetActionList() override { return kx::HostActionList(); }
    TImageList* GetImageList() override { return kx::HostImageList(); }
    int AddImages(TImageList* images) override { return kx::HostImageList()->AddImages(images); }
    TMenuItem* FindMenuItem(const QString& name) override { return kx::HostMainMenu()->FindItem(name); }
    // Inserts menuItem beside the target or under it. With insertAsChild, insertAfter chooses the
    // last or first place among the children; otherwise it chooses the place after or before the
    // target. Throws if the item is null, the target is not found or both are the same item.
    void AddActionMenu(const QString& targetName, TAction* action, TMenuItem* menuItem, bool insertAfter,
                       bool insertAsChild) override
    {
        if (!menuItem) throw Exception(QStringLiteral("No menu item to insert at \"%1\"").arg(targetName));
        TMenuItem* target = FindMenuItem(targetName);
        if (!target) throw Exception(QStringLiteral("Menu item \"%1\" not found").arg(targetName));
        if (target == menuItem)
            throw Exception(QStringLiteral("Menu item \"%1\" cannot be inserted next to itself").arg(targetName));
        if (action) {
            menuItem->SetAction(action);
            // The action gets a registration record of its own, apart from the menu item's,
            // labelled by its name or its caption without "&".
            kx::recordComponent(action, QStringLiteral("action"),
                                action->Name().isEmpty() ? action->Caption().remove(QLatin1Char('&')) : action->Name());
        }
        if (insertAsChild) {
            target->Insert(insertAfter ? target->Count() : 0, menuItem);
        } else {
            TMenuItem* parent = target->Parent();
            if (!parent) throw Exception(QStringLiteral("Menu item \"%1\" is not in a menu").arg(targetName));
            // Taken out first, so that the target's position is the one it
            // has without the item.
            if (menuItem->Parent()) menuItem->Parent()->Remove(menuItem);
            // Take A, B, T, with A to go after T. Once A is out, T is at 1 and A goes in at 2,
            // giving B, T, A. Read before the removal, T would be at 2 and the insert position 3,
            // past the end of the two items left.
            const int at = target->MenuIndex();
            parent->Insert(insertAfter ? at + 1 : at, menuItem);
        }
        kx::recordComponent(menuItem, QStringLiteral("menu item"), itemName(menuItem));
    }
    void MenuBeginUpdate() override { ++menuUpdates_; }
    void MenuEndUpdate() override
    {
        // An end without a begin leaves the counter at 0, so it cannot cancel a later begin.
        if (menuUpdates_ > 0) --menuUpdates_;
    }
    void UpdateMenuAccelerators(TMenu* menu) override
    {
        if (menu) menu->Changed(true);
    }
    int AddNotifier(const IPtr<IOTANotifier>& notifier) override
    {
        return addNotifier(toolbarNotifiers_, kToolbar, notifier);
    }

    TNotifierList<IOTAIDENotifier>& ideNotifiers() { return ideNotifiers_; }

    // Extensions.
    int addExtension(const IPtr<IInterface>& ext, const QString& name)
    {
        const int i = extensions_.Add(ext);
        if (i < 0) return i;
        const kx::RegistrationId id =
            kx::recordRegistration(QStringLiteral("service"), name, [this, i] { removeExtension(i); });
        std::lock_guard g(m_);
        extensionRecords_[i] = id;
        return i;
    }
    void removeExtension(int index)
    {
        // An index already removed stops here, so the undo action and an explicit removal can both
        // run.
        if (!extensions_.Remove(index)) return;
        forgetRecord(extensionRecords_, index);
    }
    int extensionCount() const { return extensions_.Count(); }

    bool isHidden(const TGUID& iid)
    {
        // Takes m_ itself, so it must not be called with m_ held.
        std::lock_guard g(m_);
        for (const TGUID& h : hidden_)
            if (h == iid) return true;
        return false;
    }
    void setHidden(const TGUID& iid, bool hidden)
    {
        std::lock_guard g(m_);
        // Removing first keeps an id in the list at most once: after hiding it twice, a single
        // call with hidden false shows it again.
        std::erase_if(hidden_, [&](const TGUID& h) { return h == iid; });
        if (hidden) hidden_.push_back(iid);
    }
    // Empties the extension and notifier lists, then their records, and shows hidden services
    // again. Environment options and the message view handlers stay.
    void reset()
    {
        extensions_.Clear();
        ideNotifiers_.Clear();
        messageNotifiers_.Clear();
        toolbarNotifiers_.Clear();
        // Ids are gathered under the lock and forgotten after it. The maps are already empty by
        // then, so nothing can find a record a second time.
        std::vector<kx::RegistrationId> ids;
        {
            std::lock_guard g(m_);
            for (const auto& [index, id] : extensionRecords_) ids.push_back(id);
            for (const auto& [index, id] : notifierRecords_) ids.push_back(id);
            extensionRecords_.clear();
            notifierRecords_.clear();
            hidden_.clear();
            menuUpdates_ = 0;
        }
        for (kx::RegistrationId id : ids) kx::forgetRegistration(id);
    }

    IPtr<TEnvironmentOptionValues> envOptions_;

private:
    std::mutex m_;
    TNotifierList<IInterface> extensions_;
    // Registration records by extension index and by notifier index.
    std::map<int, kx::RegistrationId> extensionRecords_;
    std::map<int, kx::RegistrationId> notifierRecords_;
    TNotifierList<IOTAIDENotifier> ideNotifiers_;
    TNotifierList<IOTAMessageNotifier> messageNotifiers_;
    TNotifierList<IOTANotifier> toolbarNotifiers_;
    std::vector<TGUID> hidden_;
    int menuUpdates_ = 0;
    // What the view's events returned when the two handlers were added.
    int groupAdded_ = 0;
    int groupRemoved_ = 0;
};

TIDEServices* services()
{
    // One reference held for the life of the process: extensions left at
    // exit belong to unloaded packages and must not be released then.
    static TIDEServices* s = [] {
        auto* p = new TIDEServices;
        p->_AddRef();
        return p;
    }();
    return s;
}

// Read in KestrixIDEServices alone. The functions below that call services() directly keep working
// while it is false.
bool gAvailable = true;

} // namespace

// Null while the services are switched off, so callers need to test the result.
IPtr<IKestrixIDEServices> KestrixIDEServices()
{
    if (!gAvailable) return {};
    return IPtr<IKestrixIDEServices>(static_cast<IKestrixIDEServices*>(services()));
}

// Returns the index for RemoveOTAExtension, or -1 for a null extension. Without a name the
// extension's class name labels the record.
int AddOTAExtension(const IPtr<IInterface>& extension, const QString& name)
{
    if (!extension) return -1;
    return services()->addExtension(extension, name.isEmpty() ? kx::dynamicClassName(extension.get()) : name);
}

void RemoveOTAExtension(int index) { services()->removeExtension(index); }

namespace kx {

void setHostServiceHidden(const TGUID& iid, bool hidden) { services()->setHidden(iid, hidden); }

void setIDEServicesAvailable(bool available) { gAvailable = available; }

int extensionCount() { return services()->extensionCount(); }

void resetIDEServices()
{
    // What the parts hold of packages whose code may go next (editor pages,
    // the project the progress monitor last showed), then the extensions and
    // notifiers, then what the parts keep beside them.
    // A part whose library went on the way (an add-in released by an
    // earlier part took it along) is not asked.
    auto stillAdded = [](const HostServicePart& part) {
        std::lock_guard g(gPartsLock);
        // Compares by value, since the caller iterates over a copy and not over the stored parts.
        return std::ranges::find(hostServiceParts(), part) != hostServiceParts().end();
    };
    // Walks a snapshot, because beforeReset may remove parts from the list and would break a walk
    // over the list itself.
    for (const HostServicePart& part : partsNow())
        if (part.beforeReset && stillAdded(part)) part.beforeReset();
    services()->reset();
    // A new snapshot: parts removed in the first round or by the reset are not in it.
    for (const HostServicePart& part : partsNow())
        if (part.afterReset && stillAdded(part)) part.afterReset();
    // Back to the starting state, which also undoes setIDEServicesAvailable(false).
    gAvailable = true;
    // The same type designerTypeStore starts with; the two have to be changed together.
    setActiveDesignerType(QStringLiteral("ofm"));
}

void addHostServicePart(const HostServicePart& part)
{
    std::lock_guard g(gPartsLock);
    // Added without a check for duplicates. The position counts: QueryInterface asks earlier parts
    // first.
    hostServiceParts().push_back(part);
}

// Identifies parts by their query function alone and removes all that share it, whatever their
// reset functions are.
void removeHostServicePart(HResult (*query)(const TGUID& iid, void** obj))
{
    std::lock_guard g(gPartsLock);
    auto& parts = hostServiceParts();
    std::erase_if(parts, [query](const HostServicePart& p) { return p.query == query; });
}

void removeHostServicePart(const HostServicePart& part)
{
    std::lock_guard g(gPartsLock);
    // Removes the parts equal to this one as a whole; one that merely shares its query function
    // stays.
    std::erase(hostServiceParts(), part);
}

// The live list, not a copy. The host's file and compile notifications run over it directly,
// whether or not the services are available.
TNotifierList<IOTAIDENotifier>& IDENotifiers() { return services()->ideNotifiers(); }

void setActiveDesignerType(const QString& type)
{
    std::lock_guard g(gDesignerTypeLock);
    designerTypeStore() = type;
}

void setEnvironmentOption(const QString& name, const QVariant& value)
{
    services()->envOptions_->SetOptionValue(name, value);
}

} // namespace kx
