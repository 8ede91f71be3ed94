// References, sets and objects of definition-driven types.
#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreValues.h"
#include "data/DataSet.h"

#include <memory>

namespace ExplDx {

using namespace DbExplIF;

// ---- Attributes in context -------------------------------------------------------------

TExploreAttributes TEObjectDef::AttrsInCxt(TEObjects* objectOrSet)
{
    // The context is the set: the node itself when it is one, otherwise its owner. Without a set
    // the type counts as rfUnknown and the defaults apply in full.
    const bool isSet = objectOrSet->InheritsFrom(TEObjectSet::StaticClass());
    auto* set = isSet ? static_cast<TEObjectSet*>(objectOrSet) : dynamic_cast<TEObjectSet*>(objectOrSet->Owner());
    TEObjectRef* ref = set ? set->ObjectRef() : nullptr;
    const TRefType type = ref ? ref->RefType() : rfUnknown;
    TExploreAttributes attrs;
    // Entries of rfRefers and rfIsA sets stand for objects elsewhere and start with no attributes.
    // The others start from the type's defaults less what the reference disallows, and the order
    // of the steps below matters, as later ones take away what earlier ones gave.
    if (type != rfRefers && type != rfIsA)
        attrs = defaultAttrs_ - (ref ? ref->DisallowedAttrs() : TExploreAttributes());
    // A new object can be changed, renamed and dropped again even where the defaults forbid that
    // for stored ones.
    if (!isSet && objectOrSet->State() == esNew) attrs += {eaDelete, eaModify, eaRename};
    // The comparison relies on the order of the states: under an owner at esModified or beyond, a
    // node cannot be saved on its own.
    if (TExploreObject* owner = objectOrSet->Owner(); owner && owner->State() >= esModified) attrs -= {eaSave};
    // The root is asked only about objects in an unchanged state or with changed children.
    if (!isSet && (objectOrSet->State() == esOld || objectOrSet->State() == esChildModified)
        && root_->GetIsSystemObject(objectOrSet))
        attrs -= {eaDelete, eaModify, eaRename, eaSave};
    // With cardinality cy01 or cy11 there is room for one object, so a set that holds one offers
    // no new ones. An unloaded set is not loaded just to find out.
    if (ref && (ref->Cardinality() == cy01 || ref->Cardinality() == cy11) && set->Children()->Loaded()
        && !set->Children()->RawItems().isEmpty())
        attrs -= {eaNew};
    // Parts can be changed only as far as their owner can be modified. They also never gain
    // eaEditText here, while other nodes with text do.
    if (type == rfHasPart) {
        TExploreObject* setOwner = set ? set->Owner() : nullptr;
        if (setOwner && !setOwner->Attributes().contains(eaModify)) attrs -= {eaNew, eaDelete, eaModify, eaRename};
    } else if (attrs.contains(eaText)) {
        attrs += {eaEditText};
    }
    return attrs;
}

TEObject* PlainObjectClass(TEObjectSet* set) { return new TEObject(set); }

// ---- Nodes ---------------------------------------------------------------------------

TEObjectSet* TEObjects::GetOSet(const QString& objectClass)
{
    const int count = Children()->Count();
    for (int i = 0; i < count; ++i) {
        TExploreObject* child = Children()->Items(i);
        // The first set of the class is returned, even if several references lead to the same
        // class.
        if (child->InheritsFrom(TEObjectSet::StaticClass()) && child->ObjectClass() == objectClass)
            return static_cast<TEObjectSet*>(child);
    }
    return nullptr;
}

// Looks in the child sets of the category for the object that refers to the target. Reference
// entries are compared by path, real objects through their own references.
TEObject* TEObjects::FindCatRefTo(TECategory category, TExploreObject* target)
{
    if (!target) return nullptr;
    const int sets = Children()->Count();
    for (int i = 0; i < sets; ++i) {
        TExploreObject* child = Children()->Items(i);
        if (!child->InheritsFrom(TEObjectSet::StaticClass())) continue;
        auto* set = static_cast<TEObjectSet*>(child);
        TEObjectRef* setRef = set->ObjectRef();
        if (!setRef || setRef->TargetDef()->Category() != category) continue;
        TEObjectRefs* referrals = setRef->TargetDef()->ObjectRefs();
        const int objects = set->Children()->Count();
        for (int j = 0; j < objects; ++j) {
            TExploreObject* node = set->Children()->Items(j);
            if (!IsTEObject(node)) continue;
            auto* object = static_cast<TEObject*>(node);
            if (object->InheritsFrom(TERefObject::StaticClass())) {
                // An entry is a separate node standing for its object, so comparing pointers would
                // never match; the path names do. An entry has no further references worth
                // following here.
                if (object->GetPathName() == target->GetPathName()) return object;
                continue;
            }
            for (int k = 0; k < referrals->Count(); ++k) {
                TEObjectRef* ref = referrals->Items(k);
                // Only references that lead to a single target can be compared with it, and an
                // empty one is skipped before its target is asked for.
                if (!ref->IsInverseReferral() || !ref->IsOneTarget() || ref->IsNil(object)) continue;
                if (ref->GetTarget(object) == target) return object;
            }
        }
    }
    return nullptr;
}

// Makes one child set for each reference that has a title and leads away from this node; inverse
// referrals get no set.
void TEObjects::LoadChildSets(TEObjectRefs* refs)
{
    const bool isObject = IsTEObject(this);
    QList<TEObjectSet*> sets;
    const int count = refs->Count();
    for (int i = 0; i < count; ++i) {
        TEObjectRef* ref = refs->Items(i);
        if (ref->Title().isEmpty() || ref->IsInverseReferral() || (isObject && !ref->IsValid(this))) continue;
        sets << new TEObjectSet(this, ref);
    }
    // Below a root the sets stay unloaded until they are needed; only those of an object are
    // loaded at once.
    if (!isObject) return;
    try {
        for (TEObjectSet* set : std::as_const(sets)) {
            // Find is used as a test: a set whose target type the root does not know yet is left
            // unloaded.
            if (root_->ObjectDefs()->Find(set->ObjectRef()->TargetClass())) set->Children()->Load();
        }
    } catch (...) {
        // The sets made here go again (they still hold the lock of their
        // making), so that the next load does not find them twice.
        for (TEObjectSet* set : std::as_const(sets)) {
            set->Unlock(lsNone);
            set->Release();
        }
        throw;
    }
}

// Takes one step of a path and moves pos past it: a space stays here, "<" goes to the owner, "^"
// to the root and ">" along a reference. Anything else is left to the base class. The caller must
// pass a pos inside the path.
TExploreObject* TEObjects::DoFind(const QString& path, int& pos)
{
    const QChar c = path.at(pos);
    if (c == QLatin1Char(' ')) {
        ++pos;
        return this;
    }
    if (c == QLatin1Char('<')) {
        ++pos;
        TExploreObject* owner = Owner();
        // The set between two objects is skipped, so one "<" leads from an object to the object
        // above it.
        if (owner && owner->InheritsFrom(TEObjectSet::StaticClass())) owner = owner->Owner();
        return owner;
    }
    if (c == QLatin1Char('^')) {
        ++pos;
        return root_;
    }
    if (c == QLatin1Char('>')) {
        ++pos;
        // Only objects and the root have references to follow; from a set the step is an error.
        TEObjectRefs* refs = IsTEObject(this) ? static_cast<TEObject*>(this)->ObjectDef()->ObjectRefs()
                             : this == root_  ? root_->ObjectRefs()
                                              : nullptr;
        if (!refs) RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("Bad find path: ") + path);
        TEObjectRef* ref = nullptr;
        // A quoted name is the title of a reference, a plain one its target class. Both raise when
        // nothing matches, so ref is set at the end.
        if (pos < path.size() && path.at(pos) == QLatin1Char('"')) {
            ref = refs->ByTitle(ReadPathName(path, pos));
        } else {
            const int start = pos;
            while (pos < path.size() && IsPathNameChar(path.at(pos))) ++pos;
            const QString targetClass = path.mid(start, pos - start);
            ref = refs->FindByClass(targetClass);
            if (!ref) RuDErrorFmt(DbExplIF::Res::SErrorNoObject, {targetClass});
        }
        return ref->GetTarget(this);
    }
    return TExploreObject::DoFind(path, pos);
}

// A set answers with its own reference, an object with that of the set holding it, and other nodes
// with null.
TEObjectRef* TEObjects::NodeObjectRef() const
{
    if (auto* set = dynamic_cast<const TEObjectSet*>(this)) return set->ObjectRef();
    if (auto* set = dynamic_cast<const TEObjectSet*>(Owner())) return set->ObjectRef();
    return nullptr;
}

// Clears the cached text here and in the given directions. Only this node receives the new text;
// all the others reached are emptied, to be composed again.
void TEObjects::ResetCachedText(TRCacheS directions, bool force, const QString& text)
{
    // The lock marks nodes already on the way. When references form a circle, the walk comes back
    // to such a node and only clears its text, where it would otherwise run round without end.
    if (LockState() != lsUsing) {
        const TELockState previous = Lock(lsUsing);
        try {
            if (directions.contains(reOwner)) {
                // An owner whose text is locked ends the way up, so the owners above it keep their
                // text as well.
                if (auto* owner = dynamic_cast<TEObjects*>(Owner()); owner && !owner->textLocked_)
                    owner->ResetCachedText({reOwner}, false, QString());
            }
            if (directions.contains(reReferencedBy)) {
                const QList<TExploreObject*> referrers = ReferencedBy()->RawItems();
                for (TExploreObject* r : referrers) {
                    if (auto* node = dynamic_cast<TEObjects*>(r))
                        node->ResetCachedText({reReferencedBy}, false, QString());
                }
            }
            // Children not yet loaded are not loaded for this. Only contained, owned and part
            // nodes are followed, since referring entries belong to objects elsewhere.
            if (directions.contains(reChildren) && Children()->Loaded()) {
                const QList<TExploreObject*> children = Children()->RawItems();
                for (TExploreObject* c : children) {
                    auto* child = dynamic_cast<TEObjects*>(c);
                    TEObjectRef* ref = child ? child->NodeObjectRef() : nullptr;
                    if (ref
                        && (ref->RefType() == rfContains || ref->RefType() == rfOwns || ref->RefType() == rfHasPart))
                        child->ResetCachedText({reChildren}, false, QString());
                }
            }
        } catch (...) {
            Unlock(previous);
            throw;
        }
        Unlock(previous);
    }
    // A locked text survives an ordinary reset; a forced one replaces it and also removes the
    // lock.
    if (!textLocked_ || force) {
        textLocked_ = false;
        cachedText_ = text;
    }
}

void TEObjects::DoRefresh()
{
    // Children and properties are dropped before the base class refreshes, so that old ones are
    // not mixed with what is read anew.
    Children()->Clear();
    Properties()->Clear();
    TExploreObject::DoRefresh();
}

// ---- References ----------------------------------------------------------------------

TEObjectRefs::~TEObjectRefs() { Clear(); }

void TEObjectRefs::Describe()
{
    if (described_) return;
    // Set before the references are made, because CreateRefs may ask this list for its items and
    // would otherwise start the description again. A failure clears the list and the flag, so the
    // next access tries once more.
    described_ = true;
    try {
        root_->CreateRefs(this);
    } catch (...) {
        Clear();
        throw;
    }
}

int TEObjectRefs::Count()
{
    Describe();
    return int(items_.size());
}

TEObjectRef* TEObjectRefs::Items(int index)
{
    Describe();
    return items_.at(index);
}

TEObjectRef* TEObjectRefs::ByTitle(const QString& title)
{
    Describe();
    for (TEObjectRef* ref : std::as_const(items_)) {
        if (ref->Title() == title) return ref;
    }
    // Raises where FindByClass returns null, so callers need no test.
    RuDErrorFmt(DbExplIF::Res::SErrorNoObject, {title});
}

TEObjectRef* TEObjectRefs::FindByClass(const QString& targetClass)
{
    Describe();
    for (TEObjectRef* ref : std::as_const(items_)) {
        if (ref->TargetClass() == targetClass) return ref;
    }
    return nullptr;
}

void TEObjectRefs::Clear()
{
    while (!items_.isEmpty()) {
        // The reference is taken out before it is deleted; its destructor then finds nothing left
        // to remove. References that belong to another list are only dropped from this one, as
        // that list deletes them.
        TEObjectRef* ref = items_.takeLast();
        if (ref->ObjectRefs() == this) delete ref;
    }
    described_ = false;
}

TEObjectRef::TEObjectRef(TEObjectRefs* list, const QString& targetClass, const QString& title)
    : list_(list), title_(ExplMisc::DeDQuote(title)), targetClass_(targetClass)
{
    // A reference enters its list by being made, and the list's Clear deletes it from then on.
    list->items_.append(this);
}

TEObjectRef::~TEObjectRef() { list_->items_.removeOne(this); }

bool TEObjectRef::IsOneTarget() const
{
    // Seen from the other end a one-to-many reference has one target: cy0M counts as many going
    // forward and as one when inverse.
    return cardinality_ == cy01 || cardinality_ == cy11 || (inverse_ && (cardinality_ == cy0M || cardinality_ == cy1M));
}

bool TEObjectRef::IsInverseReferral() const { return inverse_ && (refType_ == rfRefers || refType_ == rfIsA); }

TEObjectDef* TEObjectRef::TargetDef()
{
    // The target type is looked up on first use and then kept, so making a reference does not yet
    // need its target type.
    if (!targetDef_) targetDef_ = list_->Root()->ObjectDefs()->GetObjectDef(targetClass_);
    return targetDef_;
}

bool TEObjectRef::IsValid(TExploreObject*) const
{
    // Forward references are always valid. An inverse one is not when its type is rfContains,
    // rfOwns or rfHasPart, as it would lead back to the container.
    return !inverse_ || refType_ == rfUnknown || refType_ == rfRefers || refType_ == rfIsA;
}

TEObject* TEObjectRef::CreateInstance(TEObjectSet* set)
{
    // The entries of a referring set stand for objects elsewhere.
    const TEObjectClass cls = refType_ == rfRefers || refType_ == rfIsA ? RefObjectClass : TargetDef()->NewObject();
    // A type without a maker for its objects ends here with an error, not with a call through a
    // null pointer.
    if (!cls) RuDError(DbExplIF::Res::SErrorNotSupported);
    return cls(set);
}

void TEObjectRef::DoLoadChildren(TEObjectSet* set)
{
    TExploreObject* owner = set->Owner();
    // A new owner has no record in the database yet, so its sets start empty and no query is run.
    if (owner && owner->State() == esNew) return;
    std::unique_ptr<TDataSet> dataSet(list_->Root()->CreateDataset(set));
    try {
        dataSet->Open();
        // The new object is not stored here: it enters the set through its constructor, which is
        // why the cleanup below finds it among the children.
        for (; !dataSet->Eof(); dataSet->Next()) CreateInstance(set)->LoadFromCursor(dataSet.get());
    } catch (...) {
        // Nothing half-loaded stays in the set: the objects made so far
        // still hold the lock of their making, which goes first.
        const QList<TExploreObject*> made = set->Children()->RawItems();
        for (TExploreObject* child : made) {
            if (child->LockCount() > 0) child->Unlock(lsNone);
        }
        // The children are cleared before the error goes on, so a later load starts from an empty
        // set.
        set->Children()->Clear();
        throw;
    }
}

// ---- Sets ----------------------------------------------------------------------------

TExploreObjectClass TEObjectSet::StaticClass()
{
    static const TExploreClass cls{"TEObjectSet", TEObjects::StaticClass()};
    return &cls;
}

TEObjectSet::TEObjectSet(TEObjects* owner, TEObjectRef* ref) : TEObjects(owner), ref_(ref)
{
    try {
        SetName(ref->Title());
        // A set of contained, owned or part objects starts as new under a new owner and as old
        // otherwise. Referring sets keep the state they were made with.
        if (ref->RefType() == rfContains || ref->RefType() == rfOwns || ref->RefType() == rfHasPart)
            ForceState(owner->State() == esNew ? esNew : esOld);
        if (root_ && root_->OnSetCreate()) root_->OnSetCreate()(this);
    } catch (...) {
        // The target type could not be described: the set never was, so
        // its owner must not keep it.
        SetOwner(nullptr);
        throw;
    }
}

TECategory TEObjectSet::GetObjectCategory() const { return ref_->TargetDef()->Category(); }

QString TEObjectSet::GetObjectClass() const { return ref_->TargetClass(); }

void TEObjectSet::AdjustAttrs()
{
    if (TEObjectDef* def = ref_->TargetDef()) {
        // Only what makes sense for a set is taken from the type: if the type allows eaNew and
        // eaDelete, the set gets eaNew alone.
        const TExploreAttributes inContext =
            def->AttrsInCxt(this) * TExploreAttributes{eaText, eaNew, eaSave, eaCancel};
        ChangeStaticAttrs(inContext, {});
    }
    // Comes after the attributes from the type, which may just have granted eaNew again.
    if (!enabled_) ChangeStaticAttrs({}, {eaNew});
    TEObjects::AdjustAttrs();
}

void TEObjectSet::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // The attributes are worked out anew, which also brings eaNew back when a set is enabled
    // again.
    AdjustAttrs();
}

void TEObjectSet::DoLoadChildren()
{
    ref_->DoLoadChildren(this);
    TEObjectDef* def = ref_->TargetDef();
    // Referring sets are not ordered by the type's order properties. The comparison keeps a
    // pointer to the definition, so that must outlive the set, and it has to be in place before
    // Sort.
    if (ref_->RefType() != rfRefers && ref_->RefType() != rfIsA && !def->Orders().isEmpty())
        Children()->SetOnCompare([def](TExploreObject* a, TExploreObject* b) { return def->OrderObject(a, b); });
    Sort();
    // Without an object to move, Reorder works on the set as a whole, after sorting has put the
    // children in order.
    if (root_->CanReorder(this, nullptr)) root_->Reorder(this, nullptr);
    loadTime_ = TickCount();
}

// The order matters: the properties must exist before a name is given, and the event before
// creation sees that name. DoAfterNew comes last, when the base class has finished.
void TEObjectSet::DoNew(TExploreObject*& result, const QString& parameter)
{
    TEObject* object = ref_->CreateInstance(this);
    result = object;
    object->Properties()->Load();
    // Set before the rename, so that TextChanging takes the object for new and records no old
    // text.
    object->SetState(esNew);
    if (!parameter.isEmpty()) object->Rename(parameter);
    object->DoBeforeNew();
    TEObjects::DoNew(result, parameter);
    object->DoAfterNew();
}

void TEObjectSet::DoValidate(TStringList* errors)
{
    ref_->DoValidate(errors, this);
    TEObjects::DoValidate(errors);
}

QString TEObjectSet::GetText(int index) { return ref_->GetText(index, this); }

void TEObjectSet::SetText(const QString& text) { ref_->SetText(this, text); }

// ---- Objects -------------------------------------------------------------------------

TExploreObjectClass TEObject::StaticClass()
{
    static const TExploreClass cls{"TEObject", TEObjects::StaticClass()};
    return &cls;
}

TEObject::TEObject(TEObjectSet* set) : TEObjects(set), def_(set->ObjectRef()->TargetDef()) {}

TECategory TEObject::GetObjectCategory() const { return def_->Category(); }

QString TEObject::GetObjectClass() const { return def_->ObjectClass(); }

void TEObject::AdjustAttrs()
{
    // The attributes are replaced as a whole, so whatever the context no longer grants disappears.
    SetStaticAttrs(def_->AttrsInCxt(this));
    TEObjects::AdjustAttrs();
}

void TEObject::DoLoadProperties()
{
    for (TEPropertyDef* d : def_->PropDefs()->RawItems()) {
        auto* def = static_cast<TEPropDef*>(d);
        // A property definition without a maker is an error in the type's description and stops
        // the load; it is not skipped.
        if (!def->Prop()) RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("No prop class: ") + def->Name());
        def->Prop()(Properties(), def);
    }
}

QString TEObject::GetNameFromProperties()
{
    const QStringList& names = def_->Names();
    QString name;
    for (int i = 0; i < names.size(); ++i) {
        const QString part = NameDisplayText(names.at(i));
        // An empty last part drops its dot, but an empty middle one keeps it, so that later parts
        // hold their position: "a", "b" and "" give "a.b", while "a", "" and "c" give "a..c".
        if (i > 0 && (i < names.size() - 1 || !part.isEmpty())) name += QLatin1Char('.');
        name += part;
    }
    return name;
}

void TEObject::LoadFromCursor(TDataSet* dataSet)
{
    QList<TEFieldProp*> fieldProps;
    const int count = Properties()->Count();
    for (int i = 0; i < count; ++i) {
        auto* prop = dynamic_cast<TEFieldProp*>(Properties()->Items(i));
        // Properties with a getter of their own take no field from the cursor.
        if (prop && !prop->Attributes().contains(paGetValue)) fieldProps.append(prop);
    }
    // The type may read the whole record itself; only when it declines are the fields assigned one
    // by one.
    if (!def_->LoadRecordValues(dataSet, fieldProps)) {
        int position = 0;
        for (TEFieldProp* prop : std::as_const(fieldProps)) {
            // A cursor without the field raises the data set's "Field 'X'
            // not found" (or an index error when read by position).
            TDataSetField* field = def_->ById() ? dataSet->Fields(position) : dataSet->FieldByName(prop->Name());
            // Counts only the properties collected above, so for a type read by position the query
            // must return its fields in that same order.
            ++position;
            prop->SetFieldValue(field);
        }
    }
    // The name is composed from the values just read, and it is already set when the event after
    // loading runs.
    SetName(GetNameFromProperties());
    if (def_->OnAfterLoad()) {
        TERootCall call;
        call.sender = this;
        call.object = this;
        call.dataSet = dataSet;
        def_->OnAfterLoad()(call);
    }
}

void TEObject::TextChanging()
{
    // Keeps the text from before the first change; later changes find it filled and leave it
    // alone. Callers must therefore come here before they alter anything. A new object has no
    // earlier text to keep.
    if (State() != esNew && oldText_.isEmpty()) oldText_ = GetObjectText(0);
}

void TEObject::SetText(const QString& text)
{
    TextChanging();
    // The given text becomes the cached text of this object, while the texts of its owners are
    // emptied because they may include it.
    ResetCachedText({reOwner}, false, text);
}

void TEObject::DoRename(const QString& name)
{
    TextChanging();
    TEObjects::DoRename(name);
    // For a column reference the name is the column it points to, so the reference property has to
    // follow.
    if (def_->Category() == ecColumnReference) SetRef(ecColumn, name);
    ResetCachedText({reOwner, reChildren}, false, QString());
}

void TEObject::DoDelete()
{
    // Forced, so that even a locked text is dropped when the object is deleted.
    ResetCachedText({reOwner}, true, QString());
    TEObjects::DoDelete();
}

void TEObject::SetPropertyValue(TEProperty* property)
{
    TextChanging();
    ResetCachedText({reOwner}, false, QString());
    // A changed name property changes the object's name as well, without going through DoRename.
    if (def_->Names().contains(property->Name())) ForceRename(GetNameFromProperties());
    if (def_->Orders().contains(property->Name())) {
        if (TExploreObject* set = Owner()) {
            // A changed order property may move the object, so it is sorted into place before the
            // set is renumbered.
            set->Children()->SortObject(this, true);
            // Only a set numbered by one number property is renumbered.
            if (root_->CanReorder(set, nullptr)) root_->Reorder(set, nullptr);
        }
    }
}

void TEObject::DoReference(TExploreObject* object, bool asChild, bool connect, bool isTarget)
{
    // Applies only when this object loses an object it refers to. Links to children, new links,
    // links where this object is the target and its own destruction are left alone.
    if (!asChild && !connect && !isTarget && LockState() != lsDestroying && Properties()->Loaded()) {
        const int count = Properties()->Count();
        for (int i = 0; i < count; ++i) {
            auto* prop = dynamic_cast<TERefProp*>(Properties()->Items(i));
            // A property still pointing to the lost object is reset, so that it does not keep a
            // pointer to it.
            if (prop && !prop->StaticAttrs().contains(paGetValue) && VToO(prop->TEProperty::GetValue()) == object)
                prop->Reset();
        }
    }
    TEObjects::DoReference(object, asChild, connect, isTarget);
}

void TEObject::DoLoadChildren() { LoadChildSets(def_->ObjectRefs()); }

void TEObject::DoRefresh()
{
    oldText_.clear();
    ResetCachedText({reOwner}, true, QString());
    TEObjects::DoRefresh();
    auto* set = dynamic_cast<TEObjectSet*>(Owner());
    if (!set) return;
    // There is no query for one record: the set's query runs again and is searched by name, so the
    // cost grows with the size of the set.
    std::unique_ptr<TDataSet> dataSet(root_->CreateDataset(set));
    dataSet->Open();
    for (; !dataSet->Eof(); dataSet->Next()) {
        if (def_->GetNameFromCursor(dataSet.get()) == Name()) {
            LoadFromCursor(dataSet.get());
            return;
        }
    }
    // The record is gone: so is the object.
    dataSet.reset();
    // This may destroy the object, so nothing after it may touch a member. The data set is closed
    // before.
    Unlock(lsDestroying);
}

TEObject* TEObject::OwningObject() const
{
    // Climbs two owners at a time, from an object over its set to the next object. A set that
    // merely contains is passed over: an object contained in one that is owned by X yields X.
    for (const TExploreObject* node = this; node && node->Owner(); node = node->Owner()->Owner()) {
        auto* set = dynamic_cast<const TEObjectSet*>(node->Owner());
        if (!set) return nullptr;
        const TRefType type = set->ObjectRef()->RefType();
        if ((type == rfOwns || type == rfHasPart) && IsTEObject(set->Owner()))
            return static_cast<TEObject*>(set->Owner());
    }
    return nullptr;
}

// Returns the part at the zero-based index: for "a.b.c", index 1 starts at position 2, ends before
// the dot at 3 and gives "b"; index 3 runs out of dots and gives an empty string.
QString TEObject::GetNameQualifier(int index, const QString& name)
{
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'), start);
        if (dot < 0) return QString();
        start = dot + 1;
    }
    const qsizetype end = name.indexOf(QLatin1Char('.'), start);
    return name.mid(start, end < 0 ? -1 : end - start);
}

bool IsInSubTree(TExploreObject* node, TExploreObjectClass rootClass)
{
    auto* objects = dynamic_cast<TEObjects*>(node);
    // A null node, one of another kind or one without a root counts as outside.
    return objects && objects->Root() && objects->Root()->InheritsFrom(rootClass);
}

// ---- Creating ------------------------------------------------------------------------

void TEObject::DoNew(TExploreObject*& result, const QString& parameter)
{
    // New on an object makes a sibling: the request goes to the set holding it, and without a set
    // the result stays as it was.
    if (TExploreObject* set = Owner()) result = set->New(parameter);
}

namespace {

// A type's event for one object (with the error list of a validation).
void RunObjectEvent(const TEBoundEvent& event, TEObject* object, TStringList* errors = nullptr)
{
    if (!event) return;
    TERootCall call;
    call.sender = object;
    call.object = object;
    call.errors = errors;
    event(call);
}

} // namespace

void TEObject::DoBeforeNew()
{
    RunObjectEvent(def_->OnBeforeNew(), this);
    // A name given by the caller wins; only a nameless column reference takes the first free
    // column.
    if (def_->Category() == ecColumnReference && Name().isEmpty()) SetInitialRef(ecColumn);
}

void TEObject::DoAfterNew()
{
    RunObjectEvent(def_->OnAfterNew(), this);
    // Columns and column references have an order, so a new one is put at the end, after the
    // type's event has run.
    if (def_->Category() == ecColumn || def_->Category() == ecColumnReference) SetInitialOrder();
}

// ---- Validating and saving ------------------------------------------------------------

bool TEObject::IsSystemObject()
{
    // A negative value means not asked yet. The root is asked at most once, and the first answer
    // is kept.
    if (systemObject_ < 0)
        systemObject_ = (State() == esOld || State() == esChildModified) && root_->GetIsSystemObject(this) ? 1 : 0;
    return systemObject_ == 1;
}

void TEObject::DoValidate(TStringList* errors)
{
    RunObjectEvent(def_->OnValidate(), this, errors);
    TEObjects::DoValidate(errors);
}

// Objects in a deleted set need no save of their own, since they go with it. The comparison relies
// on the order of the states.
bool TEObject::SaveRequired() { return State() >= esModified && !(Owner() && Owner()->State() == esDeleted); }

void TEObject::DoSave()
{
    try {
        bool before = false;
        if (!IsSystemObject() && SaveRequired()) {
            DoBeforeSave();
            before = true;
        }
        // Read before the save, which may change the state. A deleted object has no record left to
        // refresh, so the step after saving is left out for it.
        const bool deleting = State() == esDeleted;
        TEObjects::DoSave();
        if (before && !deleting) DoAfterSave();
    } catch (const EAbortOp&) {
        // The database kind gave up this save: the object stays as it is.
    }
}

void TEObject::DoBeforeSave() { SaveReferences(); }

void TEObject::DoAfterSave() { RefreshIfNeeded(); }

void TEObject::SaveReferences()
{
    const int count = Properties()->Count();
    for (int i = 0; i < count; ++i) {
        auto* prop = static_cast<TEProperty*>(Properties()->Items(i));
        // The result is dropped: the read is made for what the getter does, before the references
        // are gathered below.
        if (prop->StaticAttrs().contains(paGetValue)) prop->Value();
    }
    // A deletion does not need the referred objects to be stored first.
    if (State() == esDeleted) return;
    const QList<TExploreObject*> referred = References()->RawItems();
    for (TExploreObject* object : referred) {
        // The owner is read first: a saved deletion releases the object.
        auto* set = dynamic_cast<TEObjectSet*>(object->Owner());
        // An object already being saved is skipped, or two that refer to each other would save one
        // another without end. One that owns this object is skipped too, as its save is not this
        // object's to start.
        if (object->LockState() != lsSaving && object->Attributes().contains(eaSave) && !object->IsOwnerOf(this))
            object->Save();
        // Zero replaces the tick count taken when the set was loaded, whether or not the object
        // was saved just now.
        if (set) set->SetLoadTime(0);
    }
}

void TEObject::RefreshIfNeeded()
{
    if (!Attributes().contains(eaRefresh)) return;
    TExploreObject* owning = Owner() ? Owner()->Owner() : nullptr;
    // While the owning object is locked by work of its own, its parts do not refresh one by one; a
    // refresh of the owner clears its children anyway.
    if (IsTEObject(owning) && owning->LockState() != lsNone) return;
    Refresh();
}

} // namespace ExplDx
