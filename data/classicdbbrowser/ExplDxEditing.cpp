// Editing definition-driven objects and sets: dropping (reordering, copying
// and moving), duplicating subtrees, copying values, cancelling, valid
// names, the column reference helpers and reference entries.
#include "classicdbbrowser/ExplDx.h"

#include "data/DataSet.h"

namespace ExplDx {

using namespace DbExplIF;

TEObject* TEObjects::AsObject() { return IsTEObject(this) ? static_cast<TEObject*>(this) : nullptr; }

TEObjectRef* TEObjectRefs::FindByCategory(TECategory category)
{
    // items_ is read directly below, so the lazy description has to run first; without it a first
    // search would find an empty list.
    Describe();
    for (TEObjectRef* ref : std::as_const(items_)) {
        if (ref->TargetDef()->Category() == category) return ref;
    }
    return nullptr;
}

// ---- Dropping ------------------------------------------------------------------------

TEAcceptTypes TEObjects::CanAccept(TExploreObject* object)
{
    // This is reordering inside one set: the dropped object must be live and modifiable, and the
    // root must be able to order this place.
    if (IsTEObject(object) && object->State() != esDeleted && object->Attributes().contains(eaModify)
        && root_->CanReorder(this, object))
        return {atMove};
    return {};
}

// The accept type is ignored because atMove is the only one the matching CanAccept offers.
void TEObjects::DoAccept(TExploreObject*& result, TEAcceptType) { root_->Reorder(this, result); }

// Adds copying and moving between sets to the reordering the base class offers. Both need the same
// object class, a root of the same class and a set that allows new objects; otherwise only the
// base answer stands.
TEAcceptTypes TEObjectSet::CanAccept(TExploreObject* object)
{
    TEAcceptTypes types = TEObjects::CanAccept(object);
    if (!IsTEObject(object) || object->State() == esDeleted) return types;
    auto* source = static_cast<TEObject*>(object);
    if (source->ObjectClass() != ObjectClass() || !source->Root()
        || source->Root()->ObjectClass() != root_->ObjectClass() || !Attributes().contains(eaNew))
        return types;
    if (source->Attributes().contains(eaEditText) || source->CanCopy()) {
        types += {atCopy};
        // A move is a copy followed by deleting the source, so it needs the right to delete on top
        // of what a copy needs.
        if (source->Attributes().contains(eaDelete)) types += {atMove};
    }
    return types;
}

void TEObjectSet::DoAccept(TExploreObject*& result, TEAcceptType type)
{
    // Reordering wins when both ways could serve a move: an object that can be reordered here
    // changes place and is not copied and deleted. The base never offers atCopy, so a copy always
    // goes on to the duplication below.
    if (TEObjects::CanAccept(result).contains(type)) {
        TEObjects::DoAccept(result, type);
        return;
    }
    // The call replaces result with the copy, so the original is remembered here for the deletion.
    // If copying throws, the deletion is not reached and the original stays.
    TExploreObject* source = result;
    DuplicateObjectTree(result);
    if (type != atMove) return;
    source->Delete();
    // A source that saves itself goes now (its save removes it).
    if (source->StaticAttrs().contains(eaSave)) source->Save();
}

// The parameter goes in as the source and comes out as the copy; when copying fails it still
// points to the source.
void TEObjectSet::DuplicateObjectTree(TExploreObject*& object)
{
    auto* source = static_cast<TEObjects*>(object);
    Children()->Load();
    TExploreObject* made = New(QString());
    try {
        CopyObjectTree(source, made);
    } catch (...) {
        // Nothing half-copied stays: the copy goes with what it holds.
        ReleaseMade(made);
        throw;
    }
    object = made;
}

// Fills the new object in three steps: values or text, then the name, then the child sets, for
// which it recurses through DuplicateObjectTree.
void TEObjectSet::CopyObjectTree(TEObjects* source, TExploreObject* made)
{
    auto* copy = static_cast<TEObjects*>(made);
    const bool canCopy = copy->CanCopy();
    // Without copyable properties the object text carries the content instead. The same flag
    // decides below whether sets of parts are copied too.
    if (canCopy) copy->CopyFrom(source);
    else copy->SetObjectText(0, source->GetObjectText(0));
    TEObject* sourceObject = source->AsObject();
    const QString base = sourceObject ? sourceObject->ObjectDef()->GetBaseObjectName(sourceObject) : source->Name();
    // The name comes after the values, because copying an editable name property could otherwise
    // put the source's name back.
    copy->Rename(copy->GetValidName(base, true));

    const int count = copy->Children()->Count();
    for (int i = 0; i < count; ++i) {
        auto* set = dynamic_cast<TEObjectSet*>(copy->Children()->Items(i));
        if (!set) continue;
        const TRefType refType = set->ObjectRef()->RefType();
        // Owned objects are copied in either case, parts only when the properties were copied, and
        // sets of other kinds such as rfContains or rfRefers not at all.
        if (refType != rfOwns && !(refType == rfHasPart && canCopy)) continue;
        // Sets are paired by name, which is the title of their reference. A set the source does
        // not have stays as it is in the copy.
        TExploreObject* from = source->Children()->FindByName(set->Name());
        if (!from) continue;
        from->Children()->Load();
        const QList<TExploreObject*> items = from->Children()->RawItems();
        for (TExploreObject* item : items) {
            if (IsTEObject(item) && static_cast<TEObject*>(item)->IsSystemObject()) continue;
            TExploreObject* child = item;
            // After this call child is the copy and no longer the item, so the modifying that ends
            // on the next line is the copy's. The topmost copy is not ended here.
            set->DuplicateObjectTree(child);
            child->EndModifying();
        }
    }
}

// ---- Copying values ------------------------------------------------------------------

bool TEObjects::CanCopy()
{
    // An object without properties counts as copyable, and CopyFrom then has nothing to do.
    // Otherwise one editable property at title level 1 or 2 is enough; if the only editable ones
    // are at level 3, the answer is false.
    const int count = Properties()->Count();
    if (count == 0) return true;
    for (int i = 0; i < count; ++i) {
        auto* property = static_cast<TEProperty*>(Properties()->Items(i));
        const int level = property->GetTitleLevel();
        if ((level == 1 || level == 2) && property->Attributes().contains(paEditable)) return true;
    }
    return false;
}

void TEObjects::CopyFrom(TExploreObject* source)
{
    const int count = source->Properties()->Count();
    for (int i = 0; i < count; ++i) CopyPropertyByName(static_cast<TEProperty*>(source->Properties()->Items(i)));
}

void TEObjects::CopyPropertyByName(TEProperty* property)
{
    // Properties are matched by name, so source and target may differ in type: a property that is
    // missing here or not editable is passed over silently.
    auto* own = static_cast<TEProperty*>(Properties()->FindByName(property->Name()));
    if (own && own->Attributes().contains(paEditable)) own->SetText(1, property->GetText(1));
}

// A copy handler on the type replaces the property-wise copy altogether, so the properties are not
// asked when there is one.
bool TEObject::CanCopy() { return def_->OnCopyFrom() ? true : TEObjects::CanCopy(); }

void TEObject::CopyFrom(TExploreObject* source)
{
    if (!def_->OnCopyFrom()) {
        TEObjects::CopyFrom(source);
        return;
    }
    TERootCall call;
    // The sender is the object copied from and the object is the one being filled, unlike the
    // other events, where both are the same.
    call.sender = source;
    call.object = this;
    def_->OnCopyFrom()(call);
}

// ---- Cancelling and saved ------------------------------------------------------------

void TEObjectSet::DoCancel()
{
    EndChildEdits();
    // A set under a new owner is itself new and must stay so until the owner is saved or dropped.
    if (Owner() && Owner()->State() == esNew) return;
    // The set counts as unchanged again only when no child has a change pending; one deleted child
    // is enough to keep its state.
    if (Children()->StateCount({esChildModified, esModified, esNew, esDeleted}) == 0) SetState(esOld);
}

void TEObjectSet::Saved()
{
    // Children that were not loaded have nothing to be told and are not loaded for this. The list
    // is copied, so the loop does not depend on the set staying unchanged.
    if (Children()->Loaded()) {
        const QList<TExploreObject*> children = Children()->RawItems();
        for (TExploreObject* child : children) child->Saved();
    }
    TEObjects::Saved();
}

void TEObject::DoCancel()
{
    // The lock keeps a cancelled new object (which leaves its set) until
    // the end.
    const TELockState previous = Lock(LockState());
    try {
        TEObjects::DoCancel();
        // An object that is still new has no record to read again, and one without an owner has
        // left its set.
        if (Owner() && State() != esNew) RefreshIfNeeded();
    } catch (...) {
        Unlock(previous);
        throw;
    }
    Unlock(previous);
}

// ---- Names ---------------------------------------------------------------------------

QString TEObjectSet::GetValidName(const QString& name, bool renameAllowed)
{
    return ref_->TargetDef()->GetValidName(this, name, renameAllowed);
}

QString TEObject::GetValidName(const QString& name, bool renameAllowed)
{
    return def_->GetValidName(this, name, renameAllowed);
}

// Returns the error instead of raising it, and null when the name is valid. A column reference
// must name an existing column; other names must be unique in their set.
ERuDError* TEObject::CheckValidName(const QString& name)
{
    if (name.isEmpty()) return ERuD(DbExplIF::Res::SErrorInvalidName, {name});
    QStringList parts;
    if (ERuDError* error = def_->SplitName(false, name, parts)) return error;
    // The name needs one part for each name property: with two of them, a name that splits into
    // one part is refused.
    if (parts.size() != def_->Names().size()) return ERuD(DbExplIF::Res::SErrorInvalidName, {name});
    if (def_->Category() == ecColumnReference) {
        TEObjectRef* ref = def_->ObjectRefs()->FindByCategory(ecColumn);
        if (!ref) return nullptr;
        TEObjectSet* columns = ref->GetTargets(this);
        if (!columns || !columns->Children()->FindByName(name))
            return ERuD(ExplDx::Res::SErrorNoDefine, {ref->TargetClass(), name});
        return nullptr;
    }
    return Owner() ? CheckUniqueName(Owner(), this, name) : nullptr;
}

// Rebuilds this object's name when it is partly made of the name of the given object. The first
// matching property is enough, since the whole name is composed anew.
void TEObject::DoReferenceSetName(TExploreObject* object)
{
    if (!Properties()->Loaded()) return;
    const int count = Properties()->Count();
    for (int i = 0; i < count; ++i) {
        auto* prop = dynamic_cast<TERefProp*>(Properties()->Items(i));
        // The qualified call reads the value through TEProperty itself, past any override in
        // TERefProp.
        if (prop && !prop->StaticAttrs().contains(paGetValue) && def_->Names().contains(prop->Name())
            && VToO(prop->TEProperty::GetValue()) == object) {
            ForceRename(GetNameFromProperties());
            return;
        }
    }
}

// ---- Column references ---------------------------------------------------------------

TExploreObject* TEObject::GetPTarget(const QString& propertyName)
{
    auto* prop = dynamic_cast<TERefProp*>(Properties()->FindByName(propertyName));
    return prop ? prop->Target() : nullptr;
}

namespace {

// The reference property of the object's reference to the category, or none.
TERefProp* CategoryRefProp(TEObject* object, TECategory category)
{
    TEObjectRef* ref = object->ObjectDef()->ObjectRefs()->FindByCategory(category);
    // The property is found by the target class of the reference, so the two must bear the same
    // name.
    return ref ? dynamic_cast<TERefProp*>(object->Properties()->FindByName(ref->TargetClass())) : nullptr;
}

} // namespace

void TEObject::SetRef(TECategory category, const QString& text)
{
    if (TERefProp* prop = CategoryRefProp(this, category)) prop->SetText(1, text);
}

void TEObject::SetInitialRef(TECategory category)
{
    TERefProp* prop = CategoryRefProp(this, category);
    if (!prop) return;
    TEObjectSet* targets = prop->Targets();
    if (targets) {
        const int count = targets->Children()->Count();
        for (int i = 0; i < count; ++i) {
            const QString name = targets->Children()->Items(i)->Name();
            // The first target not yet used by a sibling is taken: with targets A, B and C, and A
            // and B in use, the choice is C. A name held by this object itself counts as free.
            const TExploreObject* taken = Owner() ? Owner()->Children()->FindByName(name) : nullptr;
            if (!taken || taken == this) {
                prop->SetText(1, name);
                return;
            }
        }
    }
    // Reached when there are no targets or all of them are in use, so no object is left without a
    // valid reference.
    RuDErrorFmt(ExplDx::Res::SErrorCannotCreate, {ObjectClass()});
}

void TEObject::SetInitialOrder()
{
    TExploreObject* set = Owner();
    if (!set || !root_->CanReorder(set, nullptr)) return;
    // After the last other child, or first when it is the only one.
    TExploreObject* last = nullptr;
    for (TExploreObject* child : set->Children()->RawItems()) {
        if (child != this) last = child;
    }
    // With children A, B and this one, it is placed after B; alone in the set, it is placed
    // relative to the set itself.
    root_->Reorder(last ? last : set, this);
}

// ---- Reference entries ---------------------------------------------------------------

TExploreObjectClass TERefObject::StaticClass()
{
    static const TExploreClass cls{"TERefObject", TEObject::StaticClass()};
    return &cls;
}

TERefObject::TERefObject(TEObjectSet* set) : TEObject(set) { Children()->Load(); }

// Only the path and the name are taken from the record; the field properties that TEObject would
// fill are left alone.
void TERefObject::LoadFromCursor(TDataSet* dataSet)
{
    auto* set = static_cast<TEObjectSet*>(Owner());
    path_ = ObjectDef()->GetPathNameFromCursor(set, dataSet);
    SetName(NameFromPath(path_));
}

QString TERefObject::NameFromPath(const QString& path)
{
    int pos = 0;
    while (pos < path.size() && (path.at(pos) == QLatin1Char('/') || path.at(pos) == QLatin1Char(':'))) ++pos;
    // Names are joined with dots and the parts after a colon are skipped: "/Emp:Column/Id" gives
    // "Emp", passes over "Column" and ends as "Emp.Id".
    QString name = ReadPathName(path, pos);
    while (pos < path.size()) {
        const QChar c = path.at(pos++);
        if (c == QLatin1Char('/')) {
            if (!name.isEmpty()) name += QLatin1Char('.');
            name += ReadPathName(path, pos);
        } else if (c == QLatin1Char(':')) {
            while (pos < path.size() && !IsPathDelimiter(path.at(pos))) ++pos;
        } else {
            // Each name must be followed by a slash, a colon or the end, so anything else means a
            // malformed path.
            RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("Cannot find name in path ") + path);
        }
    }
    return name;
}

// Goes past TEObject::DoSave, so an entry neither saves the objects it refers to nor refreshes
// itself.
void TERefObject::DoSave() { TExploreObject::DoSave(); }

// Likewise without the lock and the refresh of TEObject::DoCancel.
void TERefObject::DoCancel() { TExploreObject::DoCancel(); }

TEObject* RefObjectClass(TEObjectSet* set) { return new TERefObject(set); }

} // namespace ExplDx
