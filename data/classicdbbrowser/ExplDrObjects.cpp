// The dictionary's object types, their attribute properties, the
// relationships as references, and the objects with their saving by
// identity (OBJID, VERSION).
#include "classicdbbrowser/ExplDr.h"

#include "classicdbbrowser/ExploreValues.h"
#include "data/DataSet.h"

#include <QSet>

namespace ExplDr {

using namespace DbExplIF;
using namespace ExplDx;

namespace {

const QString kName = QStringLiteral("NAME");
const QString kObjId = QStringLiteral("OBJID");
const QString kVersion = QStringLiteral("VERSION");

TEObject* DrObjectClass(TEObjectSet* set) { return new TDRObject(set); }

// Null, a root of another class and a closed dictionary all raise the same error. Callers can
// therefore use DRHandle() of the result without testing it.
TRepository* RepositoryOf(TERoot* root)
{
    auto* repository = dynamic_cast<TRepository*>(root);
    if (!repository || !repository->DRHandle()) RuDError(Res::SNoDictionary);
    return repository;
}

// This is the way back from the text values that the object list reads. Null and empty both become
// empty text, and Booleans become "True" or "False", the spelling the list turns back into a
// Boolean.
QString ValueToText(TEProperty* property)
{
    const Variant value = property->Value();
    if (value.isNull() || value.isEmpty()) return QString();
    if (property->DataType() == ftBoolean) return value.toBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return VToS(value);
}

} // namespace

// ---- Types ---------------------------------------------------------------------------

TDRPropDef::TDRPropDef(TEPropertyDefs* definitions, const TDrAttrDesc& attr) : TEPropDef(definitions), attr_(attr)
{
    // The data type stays ftMemo for a BLOB here, while the data set declares the same attribute
    // as a string field.
    SetName(attr.Name);
    SetDataType(DrFieldType(attr.FldType));
    SetDataSize(DrFieldSize(attr.FldType, attr.Units));
    TEPropertyAttributes attrs = StaticAttrs();
    if (attr.Required) attrs += {paRequired};
    // The flag is reversed: the dictionary marks what is read-only, the property definition what
    // is editable.
    if (!attr.ReadOnly) attrs += {paEditable};
    SetStaticAttrs(attrs);
    SetTitle(attr.DisplayName);
    SetTitleLevel(attr.DisplayProp);
    SetProp(FieldPropClass);
}

TDRObjectDef::TDRObjectDef(TRepository* root, const TDrTypeDesc& type) : TEObjectDef(root, type.Name), type_(type)
{
    // These are starting values. TEBaseObjectDef::Describe replaces each list for which the
    // metadata has entries.
    names_ = QStringList{kName};
    keys_ = QStringList{kObjId, kVersion};
    orders_ = QStringList{kName};
    // The identity properties are not among the type's attributes, so they are added by hand. They
    // get no paEditable because the store assigns them.
    const QList<QPair<QString, TFieldType>> ids = {{kObjId, ftInteger}, {kVersion, ftSmallint}};
    for (const auto& [name, dataType] : ids) {
        auto* def = new TEPropDef(propDefs_.get());
        def->SetName(name);
        def->SetDataType(dataType);
        def->SetProp(FieldPropClass);
    }
    for (const TDrAttrDesc& a : type.Attrs) new TDRPropDef(propDefs_.get(), a);
    // A read-only type loses text editing, creation and renaming, but keeps delete, modify, save
    // and cancel. The root's EnableAllEdits flag lifts the restriction.
    if ((type.Flags & drTypeReadOnly) && !root->EnableAllEdits())
        SetDefaultAttrs({eaRefresh, eaDelete, eaModify, eaSave, eaCancel});
    else SetDefaultAttrs({eaRefresh, eaEditText, eaNew, eaDelete, eaModify, eaRename, eaSave, eaCancel});
    SetNewObject(DrObjectClass);
}

// The reference properties are created by the inherited Describe, so they can be made editable
// only after it. They need it because saving a reference goes through NewReference.
void TDRObjectDef::Describe()
{
    TEObjectDef::Describe();
    for (TEPropertyDef* def : propDefs_->RawItems()) {
        if (dynamic_cast<TERefPropDef*>(def))
            def->SetStaticAttrs(def->StaticAttrs() + TEPropertyAttributes{paEditable});
    }
}

// The cursor knows only the object's identity, so the path is built by climbing from container to
// container up to the root type. With root type R, an object X of type T inside "Sales" of type C
// gives chain ":C/Sales" and the path "/:R:C/Sales:T/X", before any change PathStep makes to a
// name.
QString TDRObjectDef::GetPathNameFromCursor(TEObjectSet*, TDataSet* dataSet)
{
    TRepository* repository = RepositoryOf(root_);
    TDrStore* store = repository->DRHandle();
    const QString rootType = repository->GetObjectClass();
    TDrObjId current{dataSet->FieldByName(kObjId)->AsLargeInt(), dataSet->FieldByName(kVersion)->AsInteger()};
    QString type = ObjectClass();
    QString chain;
    QSet<QString> seen;
    while (type != rootType) {
        TDrRelDesc contains;
        for (const TDrRelDesc& rel : store->Relationships(type)) {
            // Only the first containment that leads to another type is followed. A type that
            // contains itself is passed over, since that step would not bring the climb nearer to
            // the root.
            if (rel.DstType == type && rel.SrcType != type && rel.Category == 1 && contains.Name.isEmpty())
                contains = rel;
        }
        const QList<TDrObjId> containers =
            contains.Name.isEmpty() ? QList<TDrObjId>() : store->Related(current, contains.Name, true);
        // Without the seen test, types that contain each other would keep the loop going forever:
        // A in B in A raises when A comes up the second time. An object with no container raises
        // too, because no path can be given for it.
        if (containers.isEmpty() || seen.contains(type))
            RuDErrorCxt(DbExplIF::Res::SErrorInternal, Res::SNoContainer + type);
        seen << type;
        // If the object has several containers, the first one decides the path.
        current = containers.first();
        type = contains.SrcType;
        if (type != rootType)
            chain.prepend(QLatin1Char(':') + type + QLatin1Char('/') + PathStep(store->Values(current).value(kName)));
    }
    return QStringLiteral("/:") + rootType + chain + QLatin1Char(':') + ObjectClass() + QLatin1Char('/')
           + PathStep(GetNameFromCursor(dataSet));
}

// ---- References ----------------------------------------------------------------------

TDRObjectRef::TDRObjectRef(TEObjectRefs* list, const TDrRelDesc& rel, bool fromDestination, const QString& title)
    : TEObjectRef(list, fromDestination ? rel.SrcType : rel.DstType, title), rel_(rel), refName_(rel.Name),
      fromDestination_(fromDestination)
{
    static const TRefType kinds[] = {rfUnknown, rfContains, rfRefers, rfIsA};
    // The range test keeps an unexpected category from reading past the table; such a category
    // becomes rfUnknown.
    SetRefType(rel.Category >= 0 && rel.Category < 4 ? kinds[rel.Category] : rfUnknown);
    SetCardinality(rel.Cardinality == 3 ? cy01 : cy0M);
    // The two conditions are combined as an exclusive or. With Cardinality 1 the forward side is
    // the inverse one and the destination side is not; with any other value it is the other way
    // round.
    SetInverse(fromDestination != (rel.Cardinality == 1));
}

TRepository* TDRObjectRef::Repository() const { return RepositoryOf(ObjectRefs()->Root()); }

QList<TDrObjId> TDRObjectRef::RelatedIds(TDrObjId source) const
{
    // This test comes before Repository(), so a source without an identity gives an empty list and
    // not an error, even with the dictionary closed.
    if (source.IsNull()) return {};
    return Repository()->DRHandle()->Related(source, refName_, fromDestination_);
}

// For an inverse referral the store is asked each time, and the answer is kept in lastSource_ and
// relatedId_ for the IsTarget calls that follow. An empty result gives a null identity through
// value(0).
bool TDRObjectRef::IsNil(TExploreObject* source)
{
    if (!IsInverseReferral()) return TEObjectRef::IsNil(source);
    lastSource_ = source;
    relatedId_ = RelatedIds(DrObjectId(source)).value(0);
    return relatedId_.IsNull();
}

bool TDRObjectRef::IsTarget(TExploreObject* source, TExploreObject* target)
{
    if (!IsInverseReferral()) return TEObjectRef::IsTarget(source, target);
    // The cached identity is reused while the source stays the same, so testing many targets costs
    // one store query. NewReference clears lastSource_ to force a new read.
    if (source != lastSource_) {
        lastSource_ = source;
        relatedId_ = RelatedIds(DrObjectId(source)).value(0);
    }
    // The null test comes first; otherwise a target without an identity would match a source that
    // has no related object.
    return !relatedId_.IsNull() && DrObjectId(target) == relatedId_;
}

TEObjectSet* TDRObjectRef::GetTargets(TExploreObject* source)
{
    if (!IsInverseReferral()) return TEObjectRef::GetTargets(source);
    auto* set = dynamic_cast<TEObjectSet*>(source->Find(QStringLiteral("^>") + TargetClass()));
    if (!set) RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("No set for ") + source->Name());
    return set;
}

// Only rfIsA references are checked for cycles. The walk starts at the new target and follows the
// property of the same name. If A refers to B and B to C, setting C to A visits A, B and then C,
// which is the source, and raises. An object set to itself raises at the first step.
void TDRObjectRef::CheckReference(TERefProp* property)
{
    if (RefType() != rfIsA) return;
    TExploreObject* source = property->Source();
    TExploreObject* target = property->Target();
    QSet<TExploreObject*> seen;
    // The seen set ends the walk in a loop that does not include the source, which would otherwise
    // never finish. A null target skips the walk.
    for (TExploreObject* t = target; t && !seen.contains(t);) {
        if (t == source) RuDErrorFmt(Res::SCycles, {source->Name(), target->Name()});
        seen << t;
        auto* object = dynamic_cast<TEObject*>(t);
        t = object && object->Properties()->FindProperty(property->Name()) ? object->GetPTarget(property->Name())
                                                                           : nullptr;
    }
}

void TDRObjectRef::NewReference(TERefProp* property)
{
    TDrStore* store = Repository()->DRHandle();
    TExploreObject* source = property->Source();
    const TDrObjId sourceId = DrObjectId(source);
    // An object that is not stored yet has no identity to relate, so nothing is written.
    if (sourceId.IsNull()) return;
    // The old relations are removed first, so the new target replaces them and is not added beside
    // them. The store expects the source end first, hence the swapped arguments when this side is
    // the destination.
    for (const TDrObjId& old : RelatedIds(sourceId)) {
        if (fromDestination_) store->Unrelate(refName_, old, sourceId);
        else store->Unrelate(refName_, sourceId, old);
    }
    // For a deleted source only the removal above takes place.
    TExploreObject* target = source->State() == esDeleted ? nullptr : property->Target();
    const TDrObjId targetId = DrObjectId(target);
    if (target && !targetId.IsNull()) {
        if (fromDestination_) store->Relate(refName_, targetId, sourceId);
        else store->Relate(refName_, sourceId, targetId);
    }
    // The cached identity may now be out of date, so IsTarget must read it again.
    lastSource_ = nullptr;
}

// ---- Objects -------------------------------------------------------------------------

TExploreObjectClass TDRObject::StaticClass()
{
    static const TExploreClass cls{"TDRObject", TEObject::StaticClass()};
    return &cls;
}

TDRObject::TDRObject(TEObjectSet* set) : TEObject(set) {}

// The identity lives in two ordinary properties. If either is missing or null the object counts as
// not stored; a new object stays so until DoBeforeSave fills them in.
TDrObjId TDRObject::ObjectId()
{
    TEProperty* id = Properties()->FindProperty(kObjId);
    TEProperty* version = Properties()->FindProperty(kVersion);
    if (!id || !version || id->Value().isNull() || version->Value().isNull()) return {};
    return TDrObjId{id->Value().toInt64(), int(version->Value().toInt64())};
}

void TDRObject::DoRename(const QString& name)
{
    TEObject::DoRename(name);
    // A NAME that already has the new text is left alone, so it does not count as changed.
    // Otherwise it is marked modified, which is what makes ChangedValues(false) include it.
    if (TEProperty* prop = Properties()->FindProperty(kName); prop && VToS(prop->Value()) != name) {
        prop->ResetValue(Variant(name));
        prop->SetState(esModified);
    }
}

// Collects what the store has to write. The identity is left out because the store assigns it, and
// reference properties because NewReference writes them as relations. The state test depends on
// the order of the state values.
QMap<QString, QString> TDRObject::ChangedValues(bool all)
{
    QMap<QString, QString> values;
    const int count = Properties()->Count();
    for (int i = 0; i < count; ++i) {
        TEProperty* prop = Properties()->Property(i);
        if (!dynamic_cast<TEFieldProp*>(prop) || prop->Name() == kObjId || prop->Name() == kVersion) continue;
        if (all || prop->State() >= esModified) values.insert(prop->Name(), ValueToText(prop));
    }
    return values;
}

// Writes the object to the store by its state: deleted, new or changed. The inherited step runs
// last in each case, so it is reached only when the store call has succeeded.
void TDRObject::DoBeforeSave()
{
    TRepository* repository = RepositoryOf(Root());
    TDrStore* store = repository->DRHandle();
    auto* set = dynamic_cast<TEObjectSet*>(Owner());
    if (State() == esDeleted) {
        const TDrObjId id = ObjectId();
        // An object that was never stored has nothing to delete.
        if (!id.IsNull()) store->DeleteObject(id);
        TEObject::DoBeforeSave();
        return;
    }
    // The node's name can differ from its NAME property after creation or a rename. It is copied
    // and marked as modified before the values are collected below.
    if (TEProperty* prop = Properties()->FindProperty(kName); prop && (State() == esNew || !OldName().isEmpty())) {
        prop->ResetValue(Variant(Name()));
        prop->SetState(esModified);
    }
    if (State() == esNew) {
        const TDrObjId id = store->AddObject(ObjectClass(), ChangedValues(true));
        // The object is already stored at this point. If relating it to its owner fails, it is
        // deleted again, so that no object without a container is left behind.
        try {
            auto* ref = set ? dynamic_cast<TDRObjectRef*>(set->ObjectRef()) : nullptr;
            const TDrObjId owner = set ? DrObjectId(set->Owner()) : TDrObjId{};
            if (ref && !owner.IsNull()) {
                // The store takes the source end first. When the set looks at the relationship
                // from its destination, the new object is the source and the owner the
                // destination.
                if (ref->FromDestination()) store->Relate(ref->RefName(), id, owner);
                else store->Relate(ref->RefName(), owner, id);
            }
        } catch (...) {
            store->DeleteObject(id);
            throw;
        }
        Properties()->FindProperty(kObjId)->ResetValue(Variant(int(id.ObjId)));
        Properties()->FindProperty(kVersion)->ResetValue(Variant(id.Version));
    } else {
        const TDrObjId id = ObjectId();
        // Without an identity there is no stored object to update, so this is reported as an
        // internal error.
        if (id.IsNull()) RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("No identity for ") + Name());
        store->SetValues(id, ChangedValues(false));
    }
    TEObject::DoBeforeSave();
}

} // namespace ExplDr
