// The explore object's editing operations and names (see ExploreObject.h).
#include "classicdbbrowser/ExploreObject.h"

#include "rtl/StringList.h"

#include <memory>

namespace DbExplIF {

namespace {

// Find starts a path that begins with a slash here. While it is null, such a path finds nothing.
TExploreObject* exploreRoot = nullptr;

// Takes ownership of a heap-allocated error and throws a copy by value. The unique_ptr frees the
// original during unwinding, so callers hand the pointer over and must not delete it.
[[noreturn]] void raiseOwned(ERuDError* error)
{
    std::unique_ptr<ERuDError> owned(error);
    throw ERuDError(*owned);
}

} // namespace

// Not the exact opposite of IsPathDelimiter: a dot or a space is in neither set. Such a character
// may stand inside an unquoted name, but it does not start one in DoFind.
bool IsPathNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '$' || u == '_'
           || u >= 128;
}

// Reads one name at pos and leaves pos just behind it. A quoted name may hold delimiters, and a
// doubled quote stands for one: "a""b"/c yields a"b and leaves pos at 6, on the slash. Without a
// closing quote the rest of the path is the name. An unquoted name stops before the next
// delimiter.
QString ReadPathName(const QString& path, int& pos)
{
    QString name;
    if (pos < path.size() && path.at(pos) == QLatin1Char('"')) {
        ++pos;
        while (pos < path.size()) {
            if (path.at(pos) == QLatin1Char('"')) {
                if (pos + 1 < path.size() && path.at(pos + 1) == QLatin1Char('"')) {
                    name += QLatin1Char('"');
                    pos += 2;
                    continue;
                }
                ++pos;
                return name;
            }
            name += path.at(pos++);
        }
        return name;
    }
    while (pos < path.size() && !IsPathDelimiter(path.at(pos))) name += path.at(pos++);
    return name;
}

bool IsPathDelimiter(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || (u >= 33 && u <= 35) || (u >= 37 && u <= 45) || u == 47 || (u >= 58 && u <= 64);
}

void SetExploreRoot(TExploreObject* root) { exploreRoot = root; }
TExploreObject* ExploreRoot() { return exploreRoot; }

// ---- Editing -----------------------------------------------------------

void TExploreObject::BeginModifying()
{
    LoadUnlessOpens();
    // Modifying may nest inside an earlier modification, but it is refused while the object is
    // locked for another purpose such as loading or saving.
    if (!currentAttrs_.contains(eaModify) || !(lockState_ == lsNone || lockState_ == lsModifying))
        RuDError(Res::SErrorNotSupported);
    Lock(lsModifying);
    SetState(esModified);
}

// Each call undoes one BeginModifying. The lock state stays lsModifying while outer modifications
// remain, so that their own EndModifying still passes the check; validation waits for the last
// one.
void TExploreObject::EndModifying()
{
    if (lockState_ != lsModifying) RuDError(Res::SErrorNotSupported);
    const int count = Unlock(lockCount_ > 1 ? lsModifying : lsNone);
    if (count == 0) Validate(nullptr);
}

// Disposes of an object that was made but cannot be handed to the caller, as when New or Accept
// fails halfway. An object without a lock is left untouched.
void ReleaseMade(TExploreObject* object)
{
    if (object->LockCount() <= 0) return;
    object->ForceValid(vsInvalid);
    object->SetOwner(nullptr);
    object->Unlock(lsNone);
    object->Release();
}

TExploreObject* TExploreObject::New(const QString& parameter)
{
    LoadUnlessOpens();
    RequireCurrent(eaNew);
    TExploreObject* result = nullptr;
    try {
        // The result is passed by reference so that an object made before a throw is still known
        // to the catch block, which then releases it.
        DoNew(result, parameter);
    } catch (...) {
        if (result) ReleaseMade(result);
        throw;
    }
    // An object that comes back locked is put in the state that EndModifying demands, so the
    // caller can finish the edit with it.
    if (result && result->lockCount_ > 0) result->lockState_ = lsModifying;
    return result;
}

// Makes nothing itself: it only marks an object that an override has already put in result. With
// this version alone, New returns null.
void TExploreObject::DoNew(TExploreObject*& result, const QString&)
{
    if (result) result->SetState(esNew);
}

void TExploreObject::Rename(const QString& newName)
{
    LoadUnlessOpens();
    RequireCurrent(eaRename);
    // The previous lock state is kept and handed back to CheckUnlock on both the normal and the
    // failing path, so a rename inside a larger modification does not end it.
    const TELockState previous = Lock(lsModifying);
    try {
        ForceRename(newName);
    } catch (...) {
        CheckUnlock(previous, true);
        throw;
    }
    const int count = CheckUnlock(previous);
    // The name is checked only when no outer lock remains, since an outer edit may still change
    // it. The new name is already in place when this raises.
    if (count == 0 && valid_ != vsValid) {
        if (ERuDError* error = CheckValidName(newName)) raiseOwned(error);
    }
}

// The object is marked modified and its validity pending even if the name turns out to be the
// same; only DoRename is skipped then.
void TExploreObject::ForceRename(const QString& newName)
{
    SetState(esModified);
    SetValid(vsPending);
    const QString valid = GetValidName(newName, false);
    if (valid != name_) DoRename(valid);
}

void TExploreObject::DoRename(const QString& name)
{
    // Only the first name is kept, because oldName_ must be empty to be set. Renaming A to B and
    // then to C keeps A, which EndEdits puts back on cancel.
    if (state_ < esNew && oldName_.isEmpty() && (staticAttrs_.contains(eaSave) || staticAttrs_.contains(eaCancel)))
        oldName_ = name_;
    SetName(name);
}

void TExploreObject::Delete()
{
    LoadUnlessOpens();
    RequireCurrent(eaDelete);
    Locked(lsModifying, [this] { DoDelete(); });
}

// An unsaved new object is detached at once, as there is nothing to delete later. Any other object
// is only marked, and stays in its owner's list until EndEdits handles the save.
void TExploreObject::DoDelete()
{
    if (state_ == esNew) {
        SetOwner(nullptr);
        Unlock(lsDestroying);
    } else {
        SetState(esDeleted);
    }
}

void TExploreObject::Save()
{
    LoadUnlessOpens();
    // A clean object passes this check even without eaSave, and the next line then returns without
    // doing anything. A locked object is refused, clean or not.
    if (lockCount_ != 0 || !(state_ == esOld || currentAttrs_.contains(eaSave))) RuDError(Res::SErrorNotSupported);
    if (state_ == esOld) return;
    Locked(lsSaving, [this] { DoSave(); });
}

void TExploreObject::Cancel()
{
    LoadUnlessOpens();
    if (lockCount_ != 0 || !(state_ == esOld || currentAttrs_.contains(eaCancel))) RuDError(Res::SErrorNotSupported);
    if (state_ == esOld) return;
    Locked(lsCanceling, [this] { DoCancel(); });
}

// Children come first: EndEdits leaves this object's state alone as long as the child list still
// counts a modified child.
void TExploreObject::DoSave()
{
    EndChildEdits();
    EndEdits();
}

void TExploreObject::DoCancel()
{
    EndChildEdits();
    EndEdits();
}

// Runs the save or cancel of this object through its dirty children, each of which does the same
// for its own. The lock state tells which of the two is running, so the caller must hold lsSaving
// or lsCanceling.
void TExploreObject::EndChildEdits()
{
    if (lockState_ != lsSaving && lockState_ != lsCanceling) RuDError(Res::SErrorNotSupported);
    if (!children_->loaded_ || children_->modified_ == 0) return;
    const bool saving = lockState_ == lsSaving;
    int i = 0;
    while (i < children_->items_.size()) {
        TExploreObject* child = children_->items_.at(i);
        // Clean children need nothing, and a child already being saved or canceled must not be
        // entered a second time.
        if (child->state_ == esOld || child->lockState_ == lsSaving || child->lockState_ == lsCanceling) {
            ++i;
            continue;
        }
        // A child released by its save leaves the list: the same index is
        // visited again.  The count is read only while the child lives.
        bool released = false;
        // The child gets this object's lock state, which its own EndChildEdits and EndEdits read
        // to tell saving from canceling.
        const TELockState previous = child->Lock(lockState_);
        try {
            if (saving) child->DoSave();
            else child->DoCancel();
        } catch (const EAbortOp&) {
            // An abort concerns this child only: the loop goes on with the others. A negative
            // count means the child was released, so the index stays. Other exceptions stop the
            // whole run.
            released = child->CheckUnlock(previous, true) < 0;
            if (!released) ++i;
            continue;
        } catch (...) {
            child->CheckUnlock(previous, true);
            throw;
        }
        released = child->CheckUnlock(previous) < 0;
        if (!released) ++i;
    }
}

void TExploreObject::EndEdits()
{
    const bool saving = lockState_ == lsSaving;
    if (saving && properties_->Modified() > 0) {
        // Works on a copy of the list, so a property that changes the list while it is saved does
        // not disturb the loop.
        const QList<TEPropertyDef*> definitions = properties_->RawItems();
        for (TEPropertyDef* d : definitions) {
            auto* property = static_cast<TEProperty*>(d);
            if (property->State() != esOld) property->DoSave();
        }
    }
    // Saving a deletion and canceling a creation both end with the object leaving its owner. The
    // return follows at once, because no member may be touched after that unlock.
    if ((saving && state_ == esDeleted) || (!saving && state_ == esNew)) {
        SetOwner(nullptr);
        Unlock(lsDestroying);
        return;
    }
    // With children still modified, for example after an abort, the state stays dirty and oldName_
    // is kept, so a later cancel can still restore the name.
    if (children_->modified_ > 0) return;
    if (!saving && !oldName_.isEmpty()) SetName(oldName_);
    oldName_.clear();
    SetState(esOld);
}

void TExploreObject::Saved()
{
    oldName_.clear();
    if (state_ == esDeleted) return;
    if (children_->modified_ == 0) SetState(esOld);
    else {
        // The object's own changes are done but some children are still dirty, so it counts as
        // modified only through them, and its properties are reset separately.
        ForceState(esChildModified);
        if (properties_->Modified() > 0) properties_->SetStates(esOld);
    }
}

// For a deleted object the texts up to index 1 are empty, while higher indexes still deliver
// theirs.
QString TExploreObject::GetObjectText(int index)
{
    if (index <= 1 && state_ == esDeleted) return QString();
    return GetText(index);
}

// Follows the same steps as Rename: lock, mark, change, unlock, then check once the outermost lock
// is gone. The text is already set when the check raises.
void TExploreObject::SetObjectText(int, const QString& text)
{
    LoadUnlessOpens();
    RequireCurrent(eaText);
    const TELockState previous = Lock(lsModifying);
    try {
        SetState(esModified);
        SetValid(vsPending);
        SetText(text);
    } catch (...) {
        CheckUnlock(previous, true);
        throw;
    }
    const int count = CheckUnlock(previous);
    if (count == 0 && valid_ != vsValid) {
        if (ERuDError* error = CheckValidText(text)) raiseOwned(error);
    }
}

void TExploreObject::SetText(const QString&) { RuDError(Res::SErrorNotSupported); }

TExploreObject* TExploreObject::Accept(TExploreObject* object, TEAcceptType type)
{
    LoadUnlessOpens();
    if (!CanAccept(object).contains(type)) RuDError(Res::SErrorNotSupported);
    // DoAccept may replace result with an object it made. On failure only such a replacement is
    // released; the object passed in stays the caller's.
    TExploreObject* result = object;
    try {
        DoAccept(result, type);
    } catch (...) {
        if (result && result != object) ReleaseMade(result);
        throw;
    }
    return result;
}

void TExploreObject::Sort()
{
    if (owner_ && owner_->children_->onCompare_) owner_->children_->SortObject(this, true);
}

// ---- Names -------------------------------------------------------------

void TExploreObject::SetName(const QString& name)
{
    if (name == name_) return;
    name_ = name;
    // During creation the event is not propagated, but ChangeEvent still runs. Both carry the
    // address of name_, which already holds the new name.
    if (lockState_ != lsCreating) PropagateEvent(exName, reinterpret_cast<TEInfo>(&name_));
    ChangeEvent(exName, reinterpret_cast<TEInfo>(&name_));
}

// Quotes a name only if it contains a delimiter, doubling quotes inside, so that ReadPathName gets
// the same name back: x"y becomes "x""y".
QString PathStep(const QString& name)
{
    for (QChar c : name) {
        if (IsPathDelimiter(c))
            return QLatin1Char('"') + QString(name).replace(QLatin1String("\""), QLatin1String("\"\""))
                   + QLatin1Char('"');
    }
    return name;
}

// Builds the path from the topmost owner down, without a leading slash: b owned by a gives a/b.
QString TExploreObject::GetPathName() const
{
    const QString step = PathStep(name_);
    if (owner_) return owner_->GetPathName() + QLatin1Char('/') + step;
    return step;
}

// Each DoFind call consumes one step and moves pos on, so the loop ends with the path or at the
// first step that finds nothing. An empty path yields this object.
TExploreObject* TExploreObject::Find(const QString& path)
{
    int pos = 0;
    TExploreObject* current = this;
    if (path.startsWith(QLatin1Char('/'))) {
        pos = 1;
        current = exploreRoot;
    }
    while (pos < path.size() && current) current = current->DoFind(path, pos);
    return current;
}

TExploreObject* TExploreObject::DoFind(const QString& path, int& pos)
{
    const QChar c = path.at(pos);
    if (c == QLatin1Char('.')) {
        ++pos;
        TExploreObject* current = this;
        // The first dot means this object and each further one its owner: two dots give the owner,
        // three the owner's owner. Going above the top gives null.
        while (pos < path.size() && path.at(pos) == QLatin1Char('.') && current) {
            ++pos;
            current = current->owner_;
        }
        return current;
    }
    if (c == QLatin1Char('/')) {
        ++pos;
        return this;
    }
    if (c == QLatin1Char(':')) {
        ++pos;
        QString cls;
        while (pos < path.size() && !IsPathDelimiter(path.at(pos))) cls += path.at(pos++);
        // A colon with no class name behind it matches the first child, since FindByClass takes an
        // empty class as any.
        return children_->FindByClass({}, cls);
    }
    if (c == QLatin1Char('"') || IsPathNameChar(c)) {
        const QString name = ReadPathName(path, pos);
        return children_->FindByName(name);
    }
    RuDErrorCxt(Res::SErrorInternal, QStringLiteral("Bad find path: ") + path);
}

void TExploreObject::ValidateName(QString& name)
{
    if (ERuDError* error = CheckValidName(name)) raiseOwned(error);
    name = GetValidName(name, false);
}

// Returns null for an acceptable name, otherwise an error the caller owns and must raise or
// delete. Without an owner there are no siblings, so any name but an empty one passes.
ERuDError* TExploreObject::CheckValidName(const QString& name)
{
    if (name.isEmpty()) return ERuD(Res::SErrorInvalidName, {name});
    return owner_ ? CheckUniqueName(owner_, this, name) : nullptr;
}

QString TExploreObject::GetValidName(const QString& name, bool renameAllowed)
{
    return renameAllowed ? MakeUniqueName(this, name) : name;
}

ERuDError* CheckUniqueName(TExploreObject* parent, TExploreObject* object, const QString& name)
{
    TExploreList* list = parent->Children();
    for (int i = 0; i < list->Count(); ++i) {
        TExploreObject* item = list->Items(i);
        // Uses the list's own name comparison, so uniqueness follows the same rule as lookup. The
        // object itself is skipped, as keeping its name is no clash.
        if (item != object && list->CompareName()(item->Name(), name) == 0)
            return ERuD(Res::SErrorNameNotUnique, {name});
    }
    return nullptr;
}

QString MakeUniqueName(TExploreObject* object, const QString& name)
{
    QString base = name.isEmpty() ? object->ObjectClass() + QLatin1Char('1') : name;
    const int n = GetBaseName(base);
    for (int i = 0;; ++i) {
        // The number is left out only when it is 0. A base of Item with n 0 tries Item, Item1,
        // Item2; with n 3 it tries Item3, Item4.
        const QString candidate = i + n == 0 ? base : base + QString::number(i + n);
        ERuDError* error = object->CheckValidName(candidate);
        if (!error) return candidate;
        // Gives up after 4098 refused candidates and raises the last error. Earlier errors are
        // deleted, as each one belongs to this loop.
        if (i > 4096) raiseOwned(error);
        delete error;
    }
}

// ---- Searching ---------------------------------------------------------

namespace {

using Match = std::function<bool(TExploreObject*)>;

TExploreObject* walk(TExploreObject* object, const Match& matches, bool inReferrers, bool upward);

// Tests all direct members before descending into any, so a match at this level wins over a deeper
// one under an earlier member.
TExploreObject* searchList(TExploreList* list, const Match& matches, bool inReferrers, bool upward)
{
    for (int i = 0; i < list->Count(); ++i) {
        if (matches(list->Items(i))) return list->Items(i);
    }
    for (int i = 0; i < list->Count(); ++i) {
        if (TExploreObject* hit = walk(list->Items(i), matches, inReferrers, upward)) return hit;
    }
    return nullptr;
}

// The starting object is tested first. Null is returned as it is, which ends an upward walk above
// the topmost owner. If both flags are set, inReferrers wins.
TExploreObject* walk(TExploreObject* object, const Match& matches, bool inReferrers, bool upward)
{
    if (!object || matches(object)) return object;
    if (inReferrers) return searchList(object->ReferencedBy(), matches, inReferrers, upward);
    if (upward) return walk(object->Owner(), matches, inReferrers, upward);
    return searchList(object->Children(), matches, inReferrers, upward);
}

} // namespace

TExploreObject* FindByCategory(TECategory category, bool inReferrers, bool upward, TExploreObject* start)
{
    return walk(
        start, [category](TExploreObject* o) { return o->GetObjectCategory() == category; }, inReferrers, upward);
}

TExploreObject* FindByClassName(const std::function<bool(TExploreObject*)>& isClass, const QString& objectClass,
                                const QString& name, bool inReferrers, bool upward, TExploreObject* start)
{
    return walk(
        start,
        [&](TExploreObject* o) {
            // An empty filter accepts everything, so with none given the start object itself is
            // the result. The name is compared exactly, not with a list's comparison.
            return (!isClass || isClass(o)) && (objectClass.isEmpty() || o->ObjectClass() == objectClass)
                   && (name.isEmpty() || o->Name() == name);
        },
        inReferrers, upward);
}

} // namespace DbExplIF
