// The tool palette's groups, notifiers, update bracket and named states.
#include "hostdesign/ToolPalette.h"

#include "PaletteComponents.h"

#include "hostcore/Registrations.h"
#include "hostdesign/NotifierList.h"
#include "hostdesign/ToolsAPI.h"

#include <QCursor>
#include <QMimeData>

#include <map>
#include <utility>

TBasePaletteItem::TBasePaletteItem(const QString& idString, const QString& name, const QString& hint)
    : id_(idString), name_(name), hint_(hint)
{}

namespace {

// Groups report their changes to the services object, and that object holds the base group, so
// each needs the other's name.
class TPaletteServices;
TPaletteServices* paletteServices();

// One node of the palette tree. Its entries keep the order they were added in, and a subgroup is
// simply an item that also supports IOTAPaletteGroup.
class TPaletteGroup : public TInterfacedObject, public IOTAPaletteGroup {
public:
    KX_INTERFACES(IOTAPaletteGroup)
    // The texts are copied: a group may outlive the package whose
    // literals named it (a page several packages share).
    TPaletteGroup(const QString& name, const QString& id)
        : id_(QString(id.constData(), id.size())), name_(QString(name.constData(), name.size()))
    {}

    QString GetIDString() override { return id_; }
    QString GetName() override { return name_; }
    void SetName(const QString& value) override { name_ = value; }
    QString GetHintText() override { return {}; }
    bool GetVisible() override { return visible_; }
    void SetVisible(bool value) override { visible_ = value; }
    bool GetEnabled() override { return true; }
    void SetEnabled(bool) override {}
    void Execute() override {}
    QString GetHelpName() override { return {}; }
    bool GetCanDelete() override { return false; }
    void Delete() override {}

    int GetCount() override { return int(items_.size()); }
    IPtr<IOTABasePaletteItem> GetItem(int index) override
    {
        // An index outside 0 to GetCount() - 1 gives a null item.
        return index >= 0 && index < GetCount() ? items_[index].item : IPtr<IOTABasePaletteItem>();
    }
    IPtr<IOTAPaletteGroup> AddGroup(const QString& name, const QString& idString) override;
    int AddItem(const IPtr<IOTABasePaletteItem>& item) override { return addItem(item, true); }
    // Recorded: credited to the current package and taken away with it.
    int addItem(const IPtr<IOTABasePaletteItem>& item, bool recorded);
    IPtr<IOTAPaletteGroup> addGroup(const QString& name, const QString& idString, bool recorded);
    bool RemoveItem(const QString& idString) override;
    // Compares identifiers exactly, case included. With recurse, a subgroup is searched in full
    // before the next entry at this level is looked at.
    IPtr<IOTABasePaletteItem> FindItem(const QString& idString, bool recurse) override
    {
        for (const Entry& e : items_) {
            if (e.item->GetIDString() == idString) return e.item;
            if (recurse)
                if (auto g = Supports<IOTAPaletteGroup>(e.item))
                    if (auto found = g->FindItem(idString, true)) return found;
        }
        return {};
    }
    // Matches the shown name without regard to case and goes down into subgroups; the group it is
    // called on is not itself a candidate.
    IPtr<IOTAPaletteGroup> FindItemGroup(const QString& name) override
    {
        for (const Entry& e : items_)
            if (auto g = Supports<IOTAPaletteGroup>(e.item)) {
                if (g->GetName().compare(name, Qt::CaseInsensitive) == 0) return g;
                if (auto below = g->FindItemGroup(name)) return below;
            }
        return {};
    }
    // Unlike the search by name, this one respects case.
    IPtr<IOTAPaletteGroup> FindItemGroupByIDString(const QString& idString) override
    {
        for (const Entry& e : items_)
            if (auto g = Supports<IOTAPaletteGroup>(e.item)) {
                if (g->GetIDString() == idString) return g;
                if (auto below = g->FindItemGroupByIDString(idString)) return below;
            }
        return {};
    }
    // Goes through RemoveItem so that each entry's record, selection and notifications are dealt
    // with. If two entries share an identifier the first goes first, but each pass still takes one
    // out.
    void Clear() override
    {
        while (!items_.empty()) RemoveItem(items_.back().item->GetIDString());
    }

private:
    struct Entry {
        IPtr<IOTABasePaletteItem> item;
        // Zero marks an entry that was added without a record.
        kx::RegistrationId record = 0;
    };

    QString id_, name_;
    bool visible_ = true;
    std::vector<Entry> items_;
};

// Owns the base group, the notifiers, the named states and the update bracket. ItemAdded and
// ItemRemoved go out at once, while the general Modified call is held back until the outermost
// bracket closes.
class TPaletteServices : public TInterfacedObject, public IOTAPaletteServices {
public:
    KX_INTERFACES(IOTAPaletteServices)
    TPaletteServices() : base_(new TPaletteGroup(QStringLiteral("Base"), QStringLiteral("BaseGroup"))) {}

    IPtr<IOTAPaletteGroup> GetBaseGroup() override { return base_; }
    TPaletteGroup* base() { return base_.get(); }
    int AddNotifier(const IPtr<IOTAPaletteNotifier>& notifier) override
    {
        const int index = notifiers_.Add(notifier);
        // A negative index means the list did not take the notifier, so nothing is recorded.
        if (index < 0) return index;
        // Named by the notifier's class: the index grows from session to
        // session of one process, and the host's report names the same.
        records_[index] =
            kx::recordRegistration(QStringLiteral("palette notifier"), kx::dynamicClassName(notifier.get()),
                                   [index] { paletteServices()->RemoveNotifier(index); });
        return index;
    }
    void RemoveNotifier(int index) override
    {
        // This is reached both by a direct call and through the recorded function above. Whichever
        // comes second finds no notifier and leaves the records alone.
        if (!notifiers_.Remove(index)) return;
        kx::forgetRegistration(records_[index]);
        records_.erase(index);
    }
    void BeginUpdate() override { ++updates_; }
    // Notifies at once, even inside an update bracket, and leaves pending_ as it is.
    void Refresh() override
    {
        notifiers_.ForEach([](const IPtr<IOTAPaletteNotifier>& n) { n->Modified(); });
    }
    void EndUpdate() override
    {
        // An EndUpdate without its BeginUpdate is ignored, so the count cannot go below zero.
        if (updates_ == 0) return;
        // With two BeginUpdate calls and three changes, the first EndUpdate brings the count from
        // 2 to 1 and stays silent. The second brings it to 0 and sends one Modified for all three.
        if (--updates_ == 0 && pending_) {
            // Cleared before the calls, so a notifier that opens its own bracket inside Modified
            // starts without a leftover change.
            pending_ = false;
            notifiers_.ForEach([](const IPtr<IOTAPaletteNotifier>& n) { n->Modified(); });
        }
    }
    bool IsUpdating() override { return updates_ > 0; }
    // Tells the notifiers about the item even inside a bracket; only the Modified that follows
    // from changed() waits.
    void ItemAdded(const IPtr<IOTAPaletteGroup>& group, const IPtr<IOTABasePaletteItem>& item) override
    {
        notifiers_.ForEach([&](const IPtr<IOTAPaletteNotifier>& n) { n->ItemAdded(group, item); });
        changed();
    }
    void ItemRemoved(const IPtr<IOTAPaletteGroup>& group, const IPtr<IOTABasePaletteItem>& item) override
    {
        notifiers_.ForEach([&](const IPtr<IOTAPaletteNotifier>& n) { n->ItemRemoved(group, item); });
        changed();
    }
    void SetPaletteState(const QString& name, bool active) override
    {
        const int i = indexOfState(name);
        // The palette keeps its own copy of the name: a package's literal
        // goes with the package while the state may stay.
        if (i < 0) states_.push_back({QString(name.constData(), name.size()), active});
        else if (states_[i].second == active) return;
        else states_[i].second = active;
        changed();
    }
    bool GetPaletteState(const QString& name) override
    {
        const int i = indexOfState(name);
        // A name that was never set reads as inactive.
        return i >= 0 && states_[i].second;
    }
    void RemovePaletteState(const QString& name) override
    {
        const int i = indexOfState(name);
        if (i < 0) return;
        states_.erase(states_.begin() + i);
        changed();
    }
    QStringList GetPaletteStates() override
    {
        QStringList names;
        for (const auto& s : states_) names << s.first;
        return names;
    }
    // Gives only the states that are switched on, in the order in which they were first set.
    QStringList GetActiveContext() override
    {
        QStringList names;
        for (const auto& s : states_)
            if (s.second) names << s.first;
        return names;
    }

    void reset()
    {
        // The groups are emptied while the notifiers are still listed, so they hear ItemRemoved
        // for each entry before Destroyed.
        base_->Clear();
        states_.clear();
        notifiers_.ForEach([](const IPtr<IOTAPaletteNotifier>& n) { n->Destroyed(); });
        for (const auto& [index, record] : records_) kx::forgetRegistration(record);
        records_.clear();
        notifiers_.Clear();
        // Any bracket still open is dropped, so an EndUpdate that arrives later finds zero and
        // does nothing.
        updates_ = 0;
        pending_ = false;
    }

private:
    // Names are compared without regard to case, so "Design" and "design" are one state, kept in
    // the spelling that came first.
    int indexOfState(const QString& name) const
    {
        for (int i = 0; i < int(states_.size()); ++i)
            if (states_[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // The one place that decides whether a change is told now or remembered. Inside a bracket any
    // number of changes shrink to the single flag that EndUpdate reads.
    void changed()
    {
        if (updates_ > 0) {
            pending_ = true;
            return;
        }
        notifiers_.ForEach([](const IPtr<IOTAPaletteNotifier>& n) { n->Modified(); });
    }

    IPtr<TPaletteGroup> base_;
    TNotifierList<IOTAPaletteNotifier> notifiers_;
    // Keyed by the notifier's index, so removing a notifier also finds the record to forget.
    std::map<int, kx::RegistrationId> records_;
    std::vector<std::pair<QString, bool>> states_;
    int updates_ = 0;
    bool pending_ = false;
};

// The palette outlives the packages: the holders are made when this library
// loads, before any package, so they go after the packages' handles, which
// may take a group or notifier away from a destructor at exit or unload.
IPtr<TPaletteServices> gPaletteServices;
IPtr<IOTABasePaletteItem> gSelectedTool;

TPaletteServices* paletteServices()
{
    // Made on first use; later calls return the same object, and reset() empties it without
    // replacing it.
    if (!gPaletteServices) gPaletteServices = IPtr<TPaletteServices>(new TPaletteServices);
    return gPaletteServices.get();
}

IPtr<IOTAPaletteGroup> TPaletteGroup::AddGroup(const QString& name, const QString& idString)
{
    return addGroup(name, idString, true);
}

IPtr<IOTAPaletteGroup> TPaletteGroup::addGroup(const QString& name, const QString& idString, bool recorded)
{
    // A direct subgroup with the same identifier is returned as it is: the new name is ignored and
    // no further record is made. An entry with that identifier that is no group does not count.
    for (const Entry& e : items_)
        if (e.item->GetIDString() == idString)
            if (auto g = Supports<IOTAPaletteGroup>(e.item)) return g;
    IPtr<IOTAPaletteGroup> group(new TPaletteGroup(name, idString));
    addItem(group, recorded);
    return group;
}

int TPaletteGroup::addItem(const IPtr<IOTABasePaletteItem>& item, bool recorded)
{
    if (!item) return -1;
    // A group that leaves its parent is cleared first, so no record
    // outlives the group it names.
    IPtr<IOTAPaletteGroup> self(this);
    const QString id = item->GetIDString();
    // The record holds a plain pointer, so it does not keep the group alive.
    TPaletteGroup* raw = this;
    // The label joins both identifiers: an item "Tools" added to the base group is recorded as
    // "BaseGroup.Tools". The identifier is read once, so label and removal use the same text.
    const kx::RegistrationId record =
        recorded ? kx::recordRegistration(QStringLiteral("palette item"), id_ + QLatin1Char('.') + id,
                                          [raw, id] { raw->RemoveItem(id); })
                 : 0;
    // Stored before the notifiers are called, so they already find the item in the group.
    items_.push_back({item, record});
    paletteServices()->ItemAdded(self, item);
    return GetCount() - 1;
}

IPtr<IOTABasePaletteItem>& selectedTool() { return gSelectedTool; }

// Takes out the first direct entry with this identifier and does not search subgroups. False means
// there was none.
bool TPaletteGroup::RemoveItem(const QString& idString)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->item->GetIDString() != idString) continue;
        // The copy keeps the item alive after the erase, since the entry may have held the last
        // reference to it.
        const Entry gone = *it;
        items_.erase(it);
        // A subgroup is emptied once it has left this group, so the removal of its contents is
        // reported before its own.
        if (auto g = Supports<IOTAPaletteGroup>(gone.item)) g->Clear();
        kx::forgetRegistration(gone.record);
        // The selection must not keep pointing at a tool that has left the palette.
        if (selectedTool() == gone.item) selectedTool() = nullptr;
        if (gone.record) kx::forgetRegistration(gone.record);
        paletteServices()->ItemRemoved(IPtr<IOTAPaletteGroup>(this), gone.item);
        // Returns straight away, because the erase has made the iterator unusable.
        return true;
    }
    return false;
}

// The drag data of a palette item: keeps the item itself for drops in this
// process, and its identifier as the bytes for anything that reads the type.
class TPaletteDragData : public QMimeData {
public:
    explicit TPaletteDragData(const IPtr<IOTABasePaletteItem>& item) : item_(item)
    {
        setData(QString::fromLatin1(kx::PaletteItemMimeType), item->GetIDString().toUtf8());
        // An item that supports its own drag interface may add further formats after the
        // identifier has been set.
        if (auto own = Supports<IOTAPaletteOleDragDropOp>(item)) own->AddDragData(*this);
    }
    IPtr<IOTABasePaletteItem> item() const { return item_; }

private:
    IPtr<IOTABasePaletteItem> item_;
};

} // namespace

namespace kx {
IPtr<IOTAPaletteServices> PaletteServices() { return IPtr<IOTAPaletteServices>(paletteServices()); }
void resetPaletteServices()
{
    // Let go first, so the selection is already empty when the notifiers hear of the removals.
    selectedTool() = nullptr;
    paletteServices()->reset();
    SetPaletteDragCursor(nullptr);
}

IPtr<IOTABasePaletteItem> PaletteSelectedTool() { return selectedTool(); }
void SetPaletteSelectedTool(const IPtr<IOTABasePaletteItem>& item) { selectedTool() = item; }

// Gives null for a null item, otherwise a new object that the caller has to own or pass on.
QMimeData* NewPaletteDragData(const IPtr<IOTABasePaletteItem>& item)
{
    if (!item) return nullptr;
    return new TPaletteDragData(item);
}

IPtr<IOTABasePaletteItem> PaletteDragItem(const QMimeData* data)
{
    if (!data) return {};
    // Data made in this process gives back the very item that was dragged, without a search of the
    // palette.
    if (auto own = dynamic_cast<const TPaletteDragData*>(data)) return own->item();
    const QString type = QString::fromLatin1(PaletteItemMimeType);
    if (!data->hasFormat(type)) return {};
    // Other data carries only the identifier, so the item is looked up in the whole tree. The
    // result is null if no item there has it.
    const QString id = QString::fromUtf8(data->data(type));
    if (id.isEmpty()) return {};
    return PaletteServices()->GetBaseGroup()->FindItem(id, true);
}

namespace {
// Kept on the heap and never destroyed at exit: a cursor made from a
// pixmap must not outlive the application object.
QCursor*& dragCursor()
{
    static QCursor* cursor = nullptr;
    return cursor;
}
} // namespace

void SetPaletteDragCursor(const QCursor* cursor)
{
    // The copy is made before the old cursor is deleted, so even the pointer from
    // PaletteDragCursor may be passed in. That pointer is no longer valid after this call.
    QCursor* const next = cursor ? new QCursor(*cursor) : nullptr;
    delete std::exchange(dragCursor(), next);
}

const QCursor* PaletteDragCursor() { return dragCursor(); }
} // namespace kx

namespace kx::detail {
// Component pages are groups of the base group, their page names as their
// identifiers.
void addComponentPaletteItem(const QString& page, const IPtr<IOTABasePaletteItem>& item)
{
    TPaletteGroup* base = paletteServices()->base();
    // Returns the page if it exists and adds it otherwise, in both cases without a record.
    IPtr<IOTAPaletteGroup> group = base->addGroup(page, page, false);
    // The cast gives access to addItem, since AddItem on the interface would record the item for
    // the current package.
    if (auto* own = dynamic_cast<TPaletteGroup*>(group.get())) own->addItem(item, false);
}

void removeComponentPaletteItem(const QString& page, const QString& idString)
{
    TPaletteGroup* base = paletteServices()->base();
    // Looks only at the direct entries of the base group, so an equal identifier deeper in the
    // tree is not taken for the page.
    IPtr<IOTABasePaletteItem> found = base->FindItem(page, false);
    IPtr<IOTAPaletteGroup> group = Supports<IOTAPaletteGroup>(found);
    if (!group) return;
    group->RemoveItem(idString);
    // A page goes away with its last item; the next item added for it creates the page again.
    if (group->GetCount() == 0) base->RemoveItem(page);
}
} // namespace kx::detail
