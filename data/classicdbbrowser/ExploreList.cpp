// The list of an explore object's children (or references), see
// ExploreObject.h.
#include "classicdbbrowser/ExploreObject.h"

#include "classicdbbrowser/ExploreValues.h"
#include "rtl/StringList.h"

#include <algorithm>

namespace DbExplIF {

int CompareNamesOrdinal(const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive); }

TExploreList::TExploreList(TExploreObject* parent) : parent_(parent), compareName_(CompareNamesOrdinal)
{
    // Reads compareName_ at each call, so a changed name comparison also changes the sort order.
    // It captures this, so it is bound to this one list.
    onCompare_ = [this](TExploreObject* a, TExploreObject* b) { return compareName_(a->Name(), b->Name()); };
}

namespace {
// Holds the pointer arrays of destroyed lists until ReleaseRetiredItemStores; the objects they
// point to are not owned here.
QList<QList<TExploreObject*>>& retiredItemStores()
{
    static QList<QList<TExploreObject*>> stores;
    return stores;
}
} // namespace

TExploreList::~TExploreList()
{
    // Moving hands the array over instead of freeing it, so its memory outlives the list. A list
    // that never allocated leaves nothing behind.
    if (items_.capacity() > 0) retiredItemStores().append(std::move(items_));
}

int RetiredItemStoreCount() { return int(retiredItemStores().size()); }

void ReleaseRetiredItemStores() { retiredItemStores().clear(); }

// Counting loads the list first, so loops over Count may then use items_ directly.
int TExploreList::Count()
{
    Load();
    return int(items_.size());
}

TExploreObject* TExploreList::Items(int index)
{
    Load();
    if (index < 0 || index >= items_.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_.at(index);
}

// Asks the parent to connect its children, at most while the list is not loaded. The lsLoading
// lock keeps Changed from passing each added child on to the parent as an event. A list without a
// parent is used as it stands.
void TExploreList::Load()
{
    if (loaded_ || !parent_) return;
    const TELockState previous = parent_->Lock(lsLoading);
    try {
        parent_->Changed(this, exConnect, 0);
    } catch (...) {
        parent_->CheckUnlock(previous, true);
        throw;
    }
    parent_->CheckUnlock(previous);
}

// The counterpart of Load, under the same lock; an unloaded list has nothing to disconnect.
void TExploreList::Clear()
{
    if (!loaded_ || !parent_) return;
    const TELockState previous = parent_->Lock(lsLoading);
    try {
        parent_->Changed(this, exDisconnect, 0);
    } catch (...) {
        parent_->CheckUnlock(previous, true);
        throw;
    }
    parent_->CheckUnlock(previous);
}

// Returns the worst state among the items, which relies on TEValidState being ordered from good to
// bad. Without modified items none is asked.
TEValidState TExploreList::Valid()
{
    Load();
    if (modified_ == 0) return vsValid;
    TEValidState worst = vsValid;
    for (TExploreObject* item : items_) worst = std::max(worst, item->Valid());
    return worst;
}

void TExploreList::Validate(TStringList* errors)
{
    for (int i = 0; i < Count(); ++i) Items(i)->Validate(errors);
}

// Does not load the list, so an object gives -1 as long as its list is unloaded.
int TExploreList::IndexOf(const TExploreObject* object) const
{
    return int(items_.indexOf(const_cast<TExploreObject*>(object)));
}

// Uses the list's comparison and returns the first match or null.
TExploreObject* TExploreList::FindByName(const QString& name)
{
    for (int i = 0; i < Count(); ++i) {
        if (compareName_(items_.at(i)->Name(), name) == 0) return items_.at(i);
    }
    return nullptr;
}

TExploreObject* TExploreList::ByName(const QString& name)
{
    if (TExploreObject* o = FindByName(name)) return o;
    RuDErrorFmt(Res::SErrorNoObject, {name});
}

TExploreObject* TExploreList::FindByCategory(const std::function<bool(TExploreObject*)>& isClass, TECategory category)
{
    for (int i = 0; i < Count(); ++i) {
        TExploreObject* o = items_.at(i);
        if (o->GetObjectCategory() == category && (!isClass || isClass(o))) return o;
    }
    return nullptr;
}

TExploreObject* TExploreList::FindByClass(const std::function<bool(TExploreObject*)>& isClass,
                                          const QString& objectClass)
{
    for (int i = 0; i < Count(); ++i) {
        TExploreObject* o = items_.at(i);
        if ((!isClass || isClass(o)) && (objectClass.isEmpty() || o->ObjectClass() == objectClass)) return o;
    }
    return nullptr;
}

void TExploreList::Sort()
{
    Load();
    if (!onCompare_) return;
    // A comparison that raises leaves the order as it was.
    QList<TExploreObject*> sorted = items_;
    try {
        // Sorts a copy, and items that compare equal keep their relative order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [this](TExploreObject* a, TExploreObject* b) { return onCompare_(a, b) < 0; });
    } catch (const Exception&) {
        return;
    }
    items_ = sorted;
}

int TExploreList::PropertiesEqual(const QString& name, const Variant& value)
{
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        TEProperty* p = items_.at(i)->Properties()->FindProperty(name);
        // An object without the property counts as having a null value.
        if (VarEqual(p ? p->Value() : Variant::null(), value)) ++n;
    }
    return n;
}

int TExploreList::StateCount(TEDirtyStates states)
{
    int n = 0;
    for (int i = 0; i < Count(); ++i) n += states.contains(items_.at(i)->State()) ? 1 : 0;
    return n;
}

void TExploreList::SetStates(TEDirtyState state)
{
    // Iterates over a copy, since a state change is reported back to this list and handlers may
    // alter it. An unloaded list is not loaded for this.
    const QList<TExploreObject*> items = items_;
    for (TExploreObject* item : items) item->SetState(state);
}

void TExploreList::SortObject(TExploreObject* object, bool notify)
{
    // A loading list adds at its end: found there without a search.
    const qsizetype at = !items_.isEmpty() && items_.last() == object ? items_.size() - 1 : items_.indexOf(object);
    if (at < 0) return;
    // The object is taken out first, so that it is not compared with itself.
    items_.removeAt(at);
    // The others are in order: after the last one that does not sort after
    // it, found by halving, so that a set of thousands loads in n log n.
    qsizetype insertAt = 0;
    try {
        qsizetype low = 0;
        qsizetype high = items_.size();
        // One comparison with the last item settles the common case of adding in order. Otherwise,
        // putting 25 into 10, 20, 30, 40 compares with 40, 30 and 20 and inserts at 2. Equal items
        // go before the object.
        if (high > 0 && onCompare_(object, items_.at(high - 1)) >= 0) low = high;
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (onCompare_(object, items_.at(middle)) >= 0) low = middle + 1;
            else high = middle;
        }
        insertAt = low;
    } catch (const Exception&) {
        // If a comparison raises, the object goes to the front, so it is never lost from the list.
        insertAt = 0;
    }
    items_.insert(insertAt, object);
    if (notify && parent_ && parent_->LockState() != lsLoading)
        parent_->Changed(this, exOrder, reinterpret_cast<TEInfo>(object));
}

// modified_ counts items that are not esOld, so only a step between clean and dirty matters; going
// from modified to deleted leaves it alone.
void TExploreList::countChange(TEDirtyState oldState, TEDirtyState newState)
{
    if ((oldState == esOld) == (newState == esOld)) return;
    modified_ += newState != esOld ? 1 : -1;
}

void TExploreList::Changed(TExploreObject* object, TEChangeType change, TEInfo info)
{
    switch (change) {
    // The object must still hold its old state when this arrives, as info carries the new one.
    // Storing the state first would leave the count unchanged.
    case exDirtyState: countChange(object->State(), TEDirtyState(info)); break;
    case exConnect:
        // An object still being created keeps the place where it was added; its position is
        // settled by a later name change or sort.
        if (onCompare_ && object->LockState() != lsCreating) SortObject(object, false);
        if (object->State() != esOld) ++modified_;
        break;
    case exDisconnect:
        if (object->State() != esOld) --modified_;
        break;
    case exName: SortObject(object, true); break;
    default: break;
    }
    if (!parent_) return;
    const TELockState ls = parent_->LockState();
    // Events are held back while the parent is loading, being created or being destroyed;
    // modified_ has been updated by then in any case.
    if (ls != lsLoading && ls != lsCreating && ls != lsDestroying) parent_->Changed(object, change, info);
}

} // namespace DbExplIF
