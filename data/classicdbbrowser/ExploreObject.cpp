// The explore object: attributes, locks, the dirty and valid state
// machines, change propagation, loading and editing (see ExploreObject.h).
#include "classicdbbrowser/ExploreObject.h"

#include "rtl/StringList.h"

#include <memory>

namespace DbExplIF {

TEChangeSource::~TEChangeSource() = default;

namespace {

// Far enough below zero that balanced Lock and Unlock calls made while the object is being torn
// down do not reach 0, where Unlock would start a second Destroy and delete.
constexpr std::int16_t DestroyingCount = -16383;

} // namespace

TExploreObjectClass TExploreObject::StaticClass()
{
    static const TExploreClass cls{"TExploreObject", nullptr};
    return &cls;
}

// Drops one leading T from the class name, so TExploreObject gives "ExploreObject". The result is
// also a key in the lookup of registered property editors.
QString TExploreObject::GetObjectClass() const
{
    const QString name = QString::fromLatin1(ClassType()->name);
    return name.startsWith(QLatin1Char('T')) ? name.mid(1) : name;
}

TEActions* TExploreObject::GetActions() { return RegisteredActions(); }

void TExploreObject::GetPropertyEditor(TEPropertyDef* definition)
{
    if (TERegisteredPE* editor = GetRegisteredPropertyEditor(ClassType(), GetObjectClass(), definition->Name()))
        definition->SetEditor(editor);
}

// ---- Properties by name ----------------------------------------------------

Variant TExploreObject::NameValue(const QString& name) { return properties_->ByName(name)->Value(); }

// Goes through SetPropertyValue, so the write is subject to the editability check, takes a lock
// and may raise a validation error. ResetValue below skips all of that.
void TExploreObject::SetNameValue(const QString& name, const Variant& value)
{
    properties_->ByName(name)->SetPropertyValue(value);
}

QString TExploreObject::NameDisplayText(const QString& name) { return properties_->ByName(name)->GetText(1); }

void TExploreObject::SetNameDisplayText(const QString& name, const QString& text)
{
    properties_->ByName(name)->SetText(1, text);
}

QString TExploreObject::NameDefinitionText(const QString& name) { return properties_->ByName(name)->GetText(0); }

void TExploreObject::SetNameDefinitionText(const QString& name, const QString& text)
{
    properties_->ByName(name)->SetText(0, text);
}

// Stores the value without an editability check and without marking the property modified. With
// event set, the object's SetPropertyValue hook runs as well, the same one TEProperty::SetValue
// calls after an edit.
void TExploreObject::ResetValue(const QString& name, const Variant& value, bool event)
{
    TEProperty* property = properties_->ByName(name);
    property->ResetValue(value);
    if (event) SetPropertyValue(property);
}

void TExploreObject::SetPropertyState(const QString& name, TEDirtyState state)
{
    properties_->ByName(name)->SetState(state);
}

TExploreObject::TExploreObject(TExploreObject* parent)
{
    properties_ = new TEProperties(this);
    children_ = new TExploreList(this);
    if (parent) {
        // The lock is taken before linking, so the parent's handlers meet an object in lsCreating.
        // It is still held when the constructor ends; SetChildrenLoaded releases it for children
        // made during a load.
        Lock(lsCreating);
        SetOwner(parent);
    }
}

// Frees the containers only. Links to owner, children and references must already be undone by
// Destroy, which Unlock runs just before the delete.
TExploreObject::~TExploreObject()
{
    delete properties_;
    delete children_;
    delete referenceList_[erReference];
    delete referenceList_[erReferenceBy];
}

void TExploreObject::Destroy()
{
    // Guards against re-entry. Coming from Unlock the count is -1 and passes; once teardown has
    // set DestroyingCount, a further call returns here.
    if (lockCount_ < -1) return;
    BeforeDestroy();
    // Listeners hear of the end while properties, children and references are still in place; the
    // lock state changes only afterwards.
    ChangeEvent(exDestroy, 0);
    lockState_ = lsDestroying;
    lockCount_ = DestroyingCount;
    valid_ = vsValid;
    // Dereference takes the pair out of both lists, so each pass shortens this one and the loop
    // ends. It reads the last item afresh because the list changes underneath it.
    if (TExploreList* by = referenceList_[erReferenceBy]) {
        while (!by->items_.isEmpty()) by->items_.last()->Dereference(this);
    }
    if (TExploreList* refs = referenceList_[erReference]) {
        while (!refs->items_.isEmpty()) Dereference(refs->items_.last());
    }
    while (!children_->items_.isEmpty()) {
        TExploreObject* child = children_->items_.last();
        if (child->lockCount_ > 0) {
            // Still held elsewhere: it leaves the tree and goes when that
            // hold ends.
            child->SetOwner(nullptr);
            child->Unlock(lsDestroying);
        } else {
            // A child at count 0 is destroyed by this Unlock, and its own Destroy calls
            // SetOwner(nullptr), which removes it from the list. In the branch above, a child at
            // count 1 drops to 0 and the remaining holder's Unlock then destroys it.
            child->Unlock(lsDestroying);
        }
    }
    properties_->Clear();
    SetOwner(nullptr);
}

// Created on first use and marked loaded at once, because Reference appends to it directly. Code
// that only wants to look, such as Destroy, reads referenceList_ itself and so creates no empty
// list.
TExploreList* TExploreObject::References()
{
    if (!referenceList_[erReference]) {
        referenceList_[erReference] = new TExploreList(this);
        referenceList_[erReference]->loaded_ = true;
    }
    return referenceList_[erReference];
}

TExploreList* TExploreObject::ReferencedBy()
{
    if (!referenceList_[erReferenceBy]) {
        referenceList_[erReferenceBy] = new TExploreList(this);
        referenceList_[erReferenceBy]->loaded_ = true;
    }
    return referenceList_[erReferenceBy];
}

// ---- Locks -------------------------------------------------------------

TELockState TExploreObject::Lock(TELockState state)
{
    // There is one state but a nesting count, so the caller has to keep the returned state and
    // hand it to Unlock, or the outer holder's state is lost.
    const TELockState previous = lockState_;
    lockState_ = state;
    ++lockCount_;
    return previous;
}

// Count 0 is the resting state of a living object. Lock takes it to 1 and the matching Unlock back
// to 0, returning 0; one more Unlock from 0 destroys and deletes the object and returns -1. After
// -1 no member may be touched.
int TExploreObject::Unlock(TELockState state)
{
    lockState_ = state;
    const int before = lockCount_;
    --lockCount_;
    if (before == 0) {
        Destroy();
        delete this;
        return -1;
    }
    return lockCount_;
}

int TExploreObject::CheckUnlock(TELockState state, bool failing)
{
    const int count = Unlock(state);
    // Only the outermost release asks for validation; inner ones leave it to the holder outside. A
    // result of -1 means the object is gone, so it must not reach SetValid.
    if (count == 0) SetValid(failing ? vsInvalid : vsValid);
    return count;
}

// Runs the method under a lock and restores the previous state on both paths. When it throws, the
// last release asks for vsInvalid instead of validation, and the exception goes on to the caller.
int TExploreObject::Locked(TELockState state, const std::function<void()>& method)
{
    const TELockState previous = Lock(state);
    try {
        method();
    } catch (...) {
        CheckUnlock(previous, true);
        throw;
    }
    return CheckUnlock(previous);
}

// ---- Attributes --------------------------------------------------------

void TExploreObject::SetAttrMask(TExploreAttributes allowed, TExploreAttributes disallowed)
{
    // Allowed attributes are lifted from the old mask first and disallowed ones added after, so
    // one named in both sets ends up disallowed. Those named in neither keep their earlier
    // standing.
    disallowedAttrs_ = disallowed + (disallowedAttrs_ - allowed);
    TExploreAttributes previous = currentAttrs_;
    currentAttrs_ = staticAttrs_ - disallowedAttrs_;
    // The info is the address of a local, so a handler may read the previous set only during the
    // call and must copy what it wants to keep.
    if (!(currentAttrs_ == previous)) ChangeEvent(exAttributes, reinterpret_cast<TEInfo>(&previous));
}

void TExploreObject::SetStaticAttrs(TExploreAttributes attrs)
{
    staticAttrs_ = attrs;
    AdjustStaticAttrs();
}

void TExploreObject::ChangeStaticAttrs(TExploreAttributes added, TExploreAttributes removed)
{
    SetStaticAttrs(added + (staticAttrs_ - removed));
}

void TExploreObject::AdjustStaticAttrs()
{
    TExploreAttributes allowed, disallowed;
    if (state_ == esOld) {
        allowed = {eaNew, eaDelete, eaModify, eaRename};
        // Leaving an attribute out of allowed does not forbid it; it only keeps whatever mask is
        // already there. The next line relies on this to preserve the mask SetActive has placed.
        if (children_->loaded_) allowed -= {eaNew};
        if (GetActive()) allowed -= {eaNew, eaDelete, eaModify, eaRename};
        allowed += {eaData, eaOpen, eaRefresh};
        disallowed = {eaSave, eaCancel};
    } else {
        // A deleted object may be saved whatever its validity, since its contents no longer
        // matter.
        const bool ok = valid_ == vsValid || state_ == esDeleted;
        allowed = {eaCancel};
        if (ok) allowed += {eaSave};
        disallowed = {eaData, eaOpen, eaRefresh};
        if (!ok) disallowed += {eaSave};
        if (state_ == esDeleted) disallowed += {eaDelete, eaModify, eaRename};
    }
    // Works out in advance what SetAttrMask will yield, so that eaEditText can follow eaModify.
    // For an old, inactive object with static eaModify, eaModify is in allowed, produced contains
    // it, and eaEditText is allowed too.
    const TExploreAttributes produced = staticAttrs_ - (disallowed + (disallowedAttrs_ - allowed));
    if (produced.contains(eaModify)) allowed += {eaEditText};
    else disallowed += {eaEditText};
    SetAttrMask(allowed, disallowed);
}

void TExploreObject::SetActive(bool value)
{
    const TExploreAttributes four{eaNew, eaDelete, eaModify, eaRename};
    if (value) SetAttrMask({}, four);
    else SetAttrMask(four, {});
    ChangeEvent(exActiveChanged, value ? 1 : 0);
}

void TExploreObject::CheckSetActive(bool value)
{
    if (GetActive() == value) return;
    RequireCurrent(eaOpen);
    // The announcement precedes the change, so a handler that throws leaves the object as it was.
    ChangeEvent(exActiveChanging, value ? 1 : 0);
    SetActive(value);
}

// For an object with static eaOpen this is true while it is inactive, when loading would open it,
// and false once active. Without eaOpen an inactive object gives false. Validation uses it to
// leave the children of an unopened object alone.
bool TExploreObject::LoadOpens() const { return GetActive() != staticAttrs_.contains(eaOpen); }

void TExploreObject::RequireCurrent(TExploreAttribute attr) const
{
    if (!currentAttrs_.contains(attr)) RuDError(Res::SErrorNotSupported);
}

void TExploreObject::LoadUnlessOpens()
{
    if (!LoadOpens()) Load();
}

// ---- Dirty state and validity -------------------------------------------

void TExploreObject::SetState(TEDirtyState state)
{
    if (state == state_) return;
    // States only climb in the order of the enumeration; the one way down is the full reset to
    // esOld. Code that needs another step has to call ForceState.
    if (state > state_ || state == esOld) ForceState(state);
}

void TExploreObject::ForceState(TEDirtyState state)
{
    // Both messages go out while state_ still holds the old value, so receivers can compare old
    // and new. The new state travels in the info.
    PropagateEvent(exDirtyState, state);
    if (state != state_) ChangeEvent(exDirtyState, state);
    state_ = state;
    switch (state) {
    case esOld:
        oldName_.clear();
        if (properties_->Modified() > 0) properties_->SetStates(esOld);
        if (children_->modified_ > 0) children_->SetStates(esOld);
        // ForceValid is needed here and for esDeleted, because SetValid does nothing in either
        // state.
        ForceValid(vsValid);
        break;
    case esNew:
    case esDeleted:
        // An object that was renamed gets its old name back before the new state spreads to
        // properties and children.
        if (!oldName_.isEmpty()) SetName(oldName_);
        oldName_.clear();
        properties_->SetStates(state);
        children_->SetStates(state);
        if (state == esDeleted) ForceValid(vsValid);
        else SetValid(vsPending);
        break;
    case esChildModified:
    case esModified: SetValid(vsPending); break;
    }
    AdjustAttrs();
}

void TExploreObject::SetValid(TEValidState valid)
{
    // Validity may worsen or return to vsValid; a request for vsPending on an invalid object is
    // ignored. Changed gets round this with ForceValid when new changes make the old verdict
    // stale.
    const bool acts = valid > valid_ || (valid == vsValid && valid_ != vsValid);
    if (!acts || !(state_ == esChildModified || state_ == esModified || state_ == esNew)) return;
    try {
        if (lockCount_ < 0) ForceValid(vsValid);
        else if (lockState_ == lsValidating) ForceValid(valid);
        else if (valid == vsValid) AttemptValidation(ErrorsRaiseMarker);
        else if (valid == vsPending) {
            // While someone holds the object, pending is merely recorded and the outermost
            // CheckUnlock validates later. Without a hold the check runs at once. Its ERuDError is
            // swallowed below, as the outcome is already in valid_.
            if (lockCount_ > 0) ForceValid(vsPending);
            else AttemptValidation(ErrorsRaiseMarker);
        } else ForceValid(vsInvalid);
    } catch (const ERuDError&) {
    }
}

void TExploreObject::ForceValid(TEValidState valid)
{
    ChangeEvent(exValid, valid);
    valid_ = valid;
    PropagateEvent(exValid, valid);
    if (lockCount_ >= 0) AdjustAttrs();
}

void TExploreObject::AttemptValidation(TStringList* errors)
{
    const TELockState previous = Lock(lsValidating);
    const bool raise = IsRaiseMode(errors);
    try {
        // In raise mode a count of 1 means only the lock taken above is held, so the full check
        // runs. With an outer hold the count is 2 or more: the known states are merely combined,
        // and the result is vsPending at best.
        if (errors != ErrorsRaiseMarker || lockCount_ == 1) {
            // The list may already hold errors of other objects, so only growth counts: 2 before
            // and 2 after means valid, 3 after means invalid.
            const int before = errors && errors != ErrorsRaiseMarker ? errors->Count() : 0;
            DoValidate(errors);
            TEValidState result;
            if (errors == ErrorsRaiseMarker) result = LoadOpens() ? vsValid : children_->Valid();
            else result = (!errors || errors->Count() == before) ? vsValid : vsInvalid;
            ForceValid(result);
        } else {
            TEValidState result = properties_->Valid();
            if (result == vsValid && !LoadOpens()) result = children_->Valid();
            ForceValid(result == vsInvalid ? vsInvalid : vsPending);
        }
    } catch (const ERuDError&) {
        ForceValid(vsInvalid);
        Unlock(previous);
        if (raise) throw;
        return;
    } catch (...) {
        Unlock(previous);
        throw;
    }
    // A plain Unlock, since CheckUnlock would request validation again on reaching 0.
    Unlock(previous);
}

void TExploreObject::DoValidate(TStringList* errors)
{
    LogERuD(errors, this, CheckValidName(name_));
    if (currentAttrs_.contains(eaEditText)) LogERuD(errors, this, CheckValidText(GetObjectText(0)));
    if (state_ >= esModified) properties_->Validate(errors);
    if (!LoadOpens()) {
        // Each child's Validate returns at once when that child is already vsValid, so only
        // doubtful branches are walked.
        for (int i = 0; i < children_->Count(); ++i) children_->Items(i)->Validate(errors);
    }
}

void TExploreObject::Validate(TStringList* errors)
{
    if (valid_ != vsValid) AttemptValidation(errors);
}

QString TExploreObject::GetHint()
{
    try {
        Validate(nullptr);
    } catch (const ERuDError& e) {
        return e.Message();
    }
    return QString();
}

// ---- Change propagation ------------------------------------------------

void TExploreObject::ChangeEvent(TEChangeType change, TEInfo info)
{
    if (onChange_) onChange_(this, change, info);
}

void TExploreObject::WarningEvent(TEWarning warning)
{
    if (warning != ewNone) ChangeEvent(exWarning, warning);
}

void TExploreObject::PropagateEvent(TEChangeType change, TEInfo info)
{
    // The lsPropagating state marks objects already on the path of this message. Owners and
    // referrers in that state are skipped, which ends the circle when objects refer to each other.
    const TELockState previous = Lock(lsPropagating);
    try {
        if (owner_ && owner_->lockState_ != lsPropagating) owner_->children_->Changed(this, change, info);
        if (TExploreList* by = referenceList_[erReferenceBy]) {
            // Iterates over a copy, because a receiver may add or drop references while it handles
            // the message.
            const QList<TExploreObject*> referrers = by->items_;
            for (TExploreObject* r : referrers) {
                if (r->lockState_ != lsPropagating && !IsOwnerOf(r)) r->Changed(this, change, info);
            }
        }
    } catch (...) {
        Unlock(previous);
        throw;
    }
    Unlock(previous);
}

void TExploreObject::Changed(TEChangeSource* sender, TEChangeType change, TEInfo info)
{
    bool held = false;
    // Takes at most one lock, and only when nobody holds the object. The state changes below then
    // record vsPending instead of validating halfway through the message.
    auto hold = [&] {
        if (!held && lockCount_ == 0) {
            Lock(lockState_);
            held = true;
        }
    };
    auto markModified = [&](bool flag) {
        if (flag) {
            hold();
            SetState(esModified);
        }
    };
    // With flag false the object falls back to esOld only if it has no changes of its own and no
    // modified children. A state above esChildModified stays, because SetState refuses to go down
    // to it.
    auto childState = [&](bool flag) {
        if (flag) hold();
        if (flag || state_ > esChildModified || children_->modified_ > 0) SetState(esChildModified);
        else SetState(esOld);
    };
    auto markPending = [&] {
        if (state_ != esOld && valid_ != vsPending) ForceValid(vsPending);
    };
    // exValid is left out so that SetValid can still see count 0 and validate at once.
    if (change != exValid && lockCount_ == 0 && state_ != esOld) hold();
    try {
        switch (change) {
        case exProperties:
            ChangeEvent(change, info);
            // Info 1 reports loaded or added properties, 2 a value reset, 0 a removal or unloading
            // and 3 changed attributes. The last two only reach the listeners.
            if (info == 1) {
                const auto* property = dynamic_cast<TEProperty*>(sender);
                markModified(sender == properties_ ? properties_->Modified() > 0
                                                   : property && property->State() != esOld);
            } else if (info == 2) markPending();
            break;
        case exDirtyState: {
            const bool flag = TEDirtyState(info) != esOld;
            if (sender != this) {
                if (dynamic_cast<TExploreObject*>(sender)) childState(flag);
                else markModified(flag);
            }
            markPending();
            break;
        }
        case exValid: SetValid(TEValidState(info)); break;
        case exConnect:
        case exDisconnect: {
            bool flag = false;
            if (sender == children_ && info == 0) {
                // Listeners hear of a disconnect before the children go and of a connect after
                // they have arrived, so in both cases they can still look at them.
                if (change == exDisconnect) ChangeEvent(change, 0);
                SetChildrenLoaded(change == exConnect);
                if (change == exConnect) ChangeEvent(change, 0);
            } else if (sender == referenceList_[erReferenceBy]) {
                break;
            }
            if (info != 0) {
                ChangeEvent(change, info);
                flag = reinterpret_cast<TExploreObject*>(info)->state_ != esOld;
            }
            // markPending does nothing in esOld, so its place matters. On a disconnect it runs
            // before childState may reset the state; on a connect it runs after childState may
            // have left esOld.
            if (change == exDisconnect) markPending();
            childState((sender == children_ && children_->modified_ > 0) || (change == exConnect && flag));
            if (change == exConnect) markPending();
            break;
        }
        case exName: DoReferenceSetName(dynamic_cast<TExploreObject*>(sender)); break;
        case exOrder:
            ChangeEvent(change, info);
            markPending();
            break;
        default: break;
        }
    } catch (...) {
        if (held) Unlock(lockState_);
        throw;
    }
    if (held) Unlock(lockState_);
}

// ---- Owner and references ------------------------------------------------

void TExploreObject::SetOwner(TExploreObject* owner)
{
    if (owner == owner_) return;
    if (TExploreObject* old = owner_) {
        // List and owner_ are both updated before either side is told, so handlers see a
        // consistent tree. The lock count is not touched: leaving the tree does not by itself
        // destroy the object.
        old->children_->items_.removeOne(this);
        owner_ = nullptr;
        DoReference(old, true, false, false);
        old->DoReference(this, true, false, true);
    }
    if (owner) {
        owner_ = owner;
        owner->children_->items_.append(this);
        DoReference(owner, true, true, false);
        owner->DoReference(this, true, true, true);
    }
}

void TExploreObject::DoReference(TExploreObject* object, bool asChild, bool connect, bool isTarget)
{
    // Of the four calls SetOwner makes, only those on the owner's side pass this test and reach
    // its child list. Plain references cause no message here.
    if (asChild && isTarget)
        children_->Changed(object, connect ? exConnect : exDisconnect, reinterpret_cast<TEInfo>(object));
}

void TExploreObject::Reference(TExploreObject* target)
{
    // Duplicates are not filtered: referencing a target twice makes two entries on both sides, and
    // each Dereference removes one pair.
    References()->items_.append(target);
    target->ReferencedBy()->items_.append(this);
    DoReference(target, false, true, false);
    target->DoReference(this, false, true, true);
}

void TExploreObject::Dereference(TExploreObject* target)
{
    if (!References()->items_.removeOne(target)) return;
    target->ReferencedBy()->items_.removeOne(this);
    DoReference(target, false, false, false);
    target->DoReference(this, false, false, true);
}

bool TExploreObject::IsOwnerOf(const TExploreObject* object) const
{
    // Starts at the object's owner, so an object does not count as its own owner, and null gives
    // false.
    for (const TExploreObject* o = object ? object->owner_ : nullptr; o; o = o->owner_) {
        if (o == this) return true;
    }
    return false;
}

// ---- Loading -----------------------------------------------------------

void TExploreObject::Load()
{
    properties_->Load();
    children_->Load();
}

void TExploreObject::SetChildrenLoaded(bool loaded)
{
    const bool was = children_->loaded_;
    children_->loaded_ = loaded;
    try {
        if (loaded) {
            DoLoadChildren();
            const QList<TExploreObject*> items = children_->items_;
            for (TExploreObject* child : items) {
                child->AdjustAttrs();
                // Releases the lock the child's constructor took, from 1 to 0, which leaves it
                // alive and owned by the tree.
                if (child->lockCount_ > 0) child->Unlock(lsNone);
            }
        } else {
            while (!children_->items_.isEmpty()) {
                TExploreObject* child = children_->items_.last();
                child->SetOwner(nullptr);
                // A child at count 0 is destroyed here; one held elsewhere merely loses one count
                // and goes when its last hold ends.
                child->Unlock(lsDestroying);
            }
        }
    } catch (...) {
        children_->loaded_ = was;
        // Children made before the failure stay, owned as any other: the
        // lock of their making is released so that they go with this object.
        if (loaded) {
            const QList<TExploreObject*> items = children_->items_;
            for (TExploreObject* child : items)
                if (child->lockCount_ > 0) child->Unlock(lsNone);
        }
        throw;
    }
    AdjustAttrs();
}

void TExploreObject::Refresh()
{
    RequireCurrent(eaRefresh);
    const int count = Locked(lsUsing, [this] { DoRefresh(); });
    // A negative count means the object was destroyed during its own refresh, so its attributes
    // must not be touched.
    if (count >= 0) AdjustAttrs();
}

} // namespace DbExplIF
