// Definition-driven roots and object types.
#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreValues.h"
#include "data/DataSet.h"
#include "rtl/CodePages.h"

#include <memory>
#include <utility>

namespace ExplDx {

using namespace DbExplIF;

namespace {

const QString kProperties = QStringLiteral("Properties");
// The highest number MakeUniqueName tries.
constexpr int kMaxUniqueNumber = 4095;

} // namespace

// ---- Nodes ---------------------------------------------------------------------

TEObjects::TEObjects(TExploreObject* parent) : TExploreObject(parent)
{
    ChangeStaticAttrs({eaRefresh}, {});
    for (TExploreObject* p = parent; p; p = p->Owner()) {
        if (p->InheritsFrom(TEObjects::StaticClass())) {
            root_ = static_cast<TEObjects*>(p)->root_;
            break;
        }
    }
}

TExploreObjectClass TEObjects::StaticClass()
{
    static const TExploreClass cls{"TEObjects", TExploreObject::StaticClass()};
    return &cls;
}

// ---- Roots ---------------------------------------------------------------------

TExploreObjectClass TERoot::StaticClass()
{
    static const TExploreClass cls{"TERoot", TEObjects::StaticClass()};
    return &cls;
}

TERoot::TERoot(TExploreObject* parent) : TEObjects(parent)
{
    // A root is its own root and replaces what the base constructor took from its parent. Nodes
    // created below it pick the value up from here.
    root_ = this;
    objectDefs_ = std::make_unique<TEObjectDefs>(this);
    // The null source type marks these as the root's own references; CreateRefs in a derived root
    // tells them from a type's references by that.
    objectRefs_ = std::make_unique<TEObjectRefs>(this, nullptr);
    CopyRootFlags();
}

TERoot::~TERoot()
{
    // The children, then the references and the types, before the rest of
    // the root.
    Children()->Clear();
    objectRefs_.reset();
    objectDefs_.reset();
}

// Copies the two settings from the shared root object. If there is none, the flags stay as they
// are.
void TERoot::CopyRootFlags()
{
    if (RudCtrl::TRuDRoot* single = RudCtrl::RuDRoot()) {
        enableAllEdits_ = single->EnableAllEdits();
        systemObjects_ = single->SystemObjects();
    }
}

void TERoot::GetPublishedMethods(TERootMethods& methods) const
{
    // Keys must be in upper case because FindEvent raises the requested name to upper case before
    // the lookup; a key in mixed case would not be found. A call without a property is ignored.
    methods.insert(QStringLiteral("PTRIM"), [](TERoot&, TERootCall& call) {
        if (call.property) PTrim(call.property);
    });
    AddTemplateMethods(methods);
}

TEBoundEvent TERoot::FindEvent(const QString& name)
{
    // The table is built on first use and dropped by DoRefresh, so it is built again after a
    // refresh.
    if (!methods_) {
        methods_ = std::make_unique<TERootMethods>();
        GetPublishedMethods(*methods_);
    }
    const auto it = methods_->constFind(name.toUpper());
    if (name.isEmpty() || it == methods_->constEnd()) return {};
    TERootMethod method = it.value();
    // The method is captured by value, so the event outlives the table it came from. The root is
    // captured as a pointer, so the event must not outlive the root.
    return [this, method](TERootCall& call) { method(*this, call); };
}

// Unlike FindEvent, which answers an unknown name with an empty event, this raises. Describe uses
// it, so a wrong method name in the metadata shows when the type is described and not at the first
// call.
TEBoundEvent TERoot::GetEvent(const QString& name)
{
    TEBoundEvent event = FindEvent(name);
    if (!event)
        RuDErrorCxt(DbExplIF::Res::SErrorInternal,
                    QStringLiteral("Method ") + name + QStringLiteral(" not found in ") + Name());
    return event;
}

TESimpleValues* TERoot::GetEditor(const QString& listName, TEValuesClass editorClass)
{
    return ExplDx::GetEditor(this, ObjectClass(), listName, editorClass);
}

// This and the next two methods must be overridden by a root that has types, references or data
// sets; the defaults just raise.
TEObjectDef* TERoot::CreateDef(const QString&) { RuDError(DbExplIF::Res::SErrorNotSupported); }

void TERoot::CreateRefs(TEObjectRefs*) { RuDError(DbExplIF::Res::SErrorNotSupported); }

TDataSet* TERoot::CreateDataset(TEObjectSet*) { RuDError(DbExplIF::Res::SErrorNotSupported); }

// Text types are quoted and inner quotes doubled, so O'Brien becomes 'O''Brien'. Other types come
// out as bare text.
QString TERoot::ValueText(TFieldType type, const Variant& value)
{
    const QString text = VToS(value);
    if (type == ftString || type == ftMemo || type == ftFixedChar)
        return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
    return text;
}

QString TERoot::DelimitText(bool before, TExploreObject*) { return before ? QString() : QStringLiteral("\n\n"); }

bool TERoot::GetIsSystemObject(TExploreObject*) { return false; }

namespace {

// The set a reorder works on: the given set, or the owner of the given
// object.
TEObjectSet* ReorderSet(TExploreObject* objects)
{
    if (!objects) return nullptr;
    if (objects->InheritsFrom(TEObjectSet::StaticClass())) return static_cast<TEObjectSet*>(objects);
    if (objects->InheritsFrom(TEObject::StaticClass())) return dynamic_cast<TEObjectSet*>(objects->Owner());
    return nullptr;
}

} // namespace

// Reordering is possible only for columns and column references that are sorted by exactly one
// numeric property, since Reorder writes positions into that property. A given object must belong
// to the same set and differ from the one it is moved to.
bool TERoot::CanReorder(TExploreObject* objects, TExploreObject* object)
{
    TEObjectSet* set = ReorderSet(objects);
    if (!set) return false;
    TEObjectDef* def = set->ObjectRef()->TargetDef();
    if (def->Category() != ecColumn && def->Category() != ecColumnReference) return false;
    if (object && (object == objects || object->Owner() != set)) return false;
    if (def->Orders().size() != 1) return false;
    TEPropertyDef* order = def->PropDefs()->FindByName(def->Orders().first());
    return order && order->DataClass() == vcNumber;
}

// Works in two ways. With an object, it gets the one-based position of the node it is moved to: a
// target at index 2 gives 3. Without an object, the whole set is renumbered from 1 and sorted. The
// order property is used unchecked, so CanReorder should have agreed first.
void TERoot::Reorder(TExploreObject* objects, TExploreObject* object)
{
    TEObjectSet* set = ReorderSet(objects);
    if (!set) return;
    const QString order = set->ObjectRef()->TargetDef()->Orders().value(0);
    if (object) {
        const int position = set->Children()->IndexOf(objects) + 1;
        object->Properties()->ByName(order)->SetPropertyValue(Variant(position));
        return;
    }
    const int count = set->Children()->Count();
    for (int i = 0; i < count; ++i) set->Children()->Items(i)->ResetValue(order, Variant(i + 1), false);
    set->Sort();
}

QString TERoot::RootId(bool) const { return ObjectClass(); }

void TERoot::DoLoadChildren()
{
    // The root must be open before the child sets are loaded, because a derived root may need its
    // connection to create the references.
    Open();
    LoadChildSets(objectRefs_.get());
}

// Drops what was built from the metadata, references before types as in the destructor. Types come
// back through GetObjectDef when next asked for, and the flags are copied anew.
void TERoot::DoRefresh()
{
    TEObjects::DoRefresh();
    objectRefs_->Clear();
    objectDefs_->Clear();
    methods_.reset();
    CopyRootFlags();
}

// ---- Object types ----------------------------------------------------------------

TEObjectDefs::~TEObjectDefs() { Clear(); }

TEObjectDef* TEObjectDefs::Find(const QString& objectClass) const
{
    for (TEObjectDef* def : items_) {
        if (def->ObjectClass() == objectClass) return def;
    }
    return nullptr;
}

// A type is created when first asked for. It is not added to the list here because the TEObjectDef
// constructor does that. As this happens before Describe, a type that is asked for again during
// its own description is found and not created twice.
TEObjectDef* TEObjectDefs::GetObjectDef(const QString& objectClass)
{
    if (TEObjectDef* def = Find(objectClass)) return def;
    return root_->CreateDef(objectClass);
}

void TEObjectDefs::Clear()
{
    // Taken out before it goes: a type leaves the list itself only while
    // its root still has the list.
    while (!items_.isEmpty()) delete items_.takeLast();
}

TEBaseObjectDef::TEBaseObjectDef(TERoot* root, const QString& objectClass)
    : root_(root), propDefs_(std::make_unique<TEPropDefs>()), objectClass_(objectClass)
{}

TEBaseObjectDef::~TEBaseObjectDef() = default;

QString TEBaseObjectDef::Item(const QString& facet) const
{
    return RudCtrl::RequiresMDManager()->GetItem(root_, RudCtrl::MDKey({objectClass_, facet}));
}

QStringList TEBaseObjectDef::Items(const QString& facet) const
{
    return RudCtrl::RequiresMDManager()->GetItems(root_, RudCtrl::MDKey({objectClass_, facet}));
}

// The metadata changes category, keys, names and order only where it has an entry, so values set
// by a derived constructor survive. The events differ: one without an entry is cleared.
void TEBaseObjectDef::Describe()
{
    const QString category = Item(QStringLiteral("Category"));
    if (!category.isEmpty()) category_ = GetCategory(category);
    const auto replace = [this](QStringList& list, const QString& facet) {
        const QStringList items = Items(facet);
        if (!items.isEmpty()) list = items;
    };
    replace(keys_, QStringLiteral("Key"));
    replace(names_, QStringLiteral("Name"));
    replace(orders_, QStringLiteral("Order"));
    const auto event = [this](TEBoundEvent& target, const QString& facet) {
        const QString name = Item(facet);
        target = name.isEmpty() ? TEBoundEvent() : root_->GetEvent(name);
    };
    event(onBeforeNew_, QStringLiteral("OnBeforeNew"));
    event(onAfterNew_, QStringLiteral("OnAfterNew"));
    event(onAfterLoad_, QStringLiteral("OnAfterLoad"));
    event(onCopyFrom_, QStringLiteral("OnCopyFrom"));
    event(onValidate_, QStringLiteral("OnValidate"));
    const QString nameRE = Item(QStringLiteral("NameRE"));
    if (!nameRE.isEmpty()) {
        auto re = std::make_unique<RegExp::TRegularExpression>(kx::toAnsi(nameRE), RegExp::reCaseInsensitive);
        // The expression is compiled before it replaces nameRE_, so a pattern that fails to
        // compile leaves the previous one in place.
        re->Compile();
        nameRE_ = std::move(re);
    }
    // Properties are described only if a derived constructor has already put some in the list.
    if (propDefs_->Count() > 0) DescribeProps(Items(QStringLiteral("Attrs")), true);
}

// Copies the description but not the root, the class name or the property definitions. The copied
// events stay bound to the root that made them.
void TEBaseObjectDef::Assign(const TEBaseObjectDef& source)
{
    category_ = source.category_;
    keys_ = source.keys_;
    names_ = source.names_;
    orders_ = source.orders_;
    // Each type owns its expression, so a new one is made from the source's pattern and options.
    // The reset comes first so that a source without an expression leaves none here.
    nameRE_.reset();
    if (source.nameRE_)
        nameRE_ = std::make_unique<RegExp::TRegularExpression>(source.nameRE_->Pattern(), source.nameRE_->Options());
    onBeforeNew_ = source.onBeforeNew_;
    onAfterNew_ = source.onAfterNew_;
    onAfterLoad_ = source.onAfterLoad_;
    onCopyFrom_ = source.onCopyFrom_;
    onValidate_ = source.onValidate_;
}

TEObjectDef::TEObjectDef(TERoot* root, const QString& objectClass)
    : TEBaseObjectDef(root, objectClass), objectRefs_(std::make_unique<TEObjectRefs>(root, this))
{
    // Joining the root's list here also hands over ownership: TEObjectDefs::Clear deletes what is
    // in the list.
    root->ObjectDefs()->items_.append(this);
}

TEObjectDef::~TEObjectDef()
{
    objectRefs_.reset();
    // This matters when a type is deleted on its own, for instance after a failed Describe. During
    // Clear the type is already off the list. While the root is being destroyed its list pointer
    // may be null, hence the test.
    if (root_ && root_->ObjectDefs()) root_->ObjectDefs()->items_.removeOne(this);
}

void TEObjectDef::Describe()
{
    // The inherited part must come first, because the name check below uses the names_ it may have
    // replaced.
    TEBaseObjectDef::Describe();
    const QString warning = Item(QStringLiteral("Warning"));
    if (warning.isEmpty()) warning_ = ewNone;
    else if (warning.compare(QLatin1String("Loss"), Qt::CaseInsensitive) == 0) warning_ = ewMetadataLoss;
    else if (warning.compare(QLatin1String("DataLoss"), Qt::CaseInsensitive) == 0) warning_ = ewDataLoss;
    else RuDErrorCxt(DbExplIF::Res::SErrorMapping, warning + QStringLiteral(" not found in AnsiString list"));
    // Objects whose name the definitions cannot rebuild cannot be found
    // again by a refresh.
    for (const QString& name : std::as_const(names_)) {
        if (!propDefs_->FindByName(name)) {
            defaultAttrs_ -= {eaRefresh};
            break;
        }
    }
    // A titled reference back to one object shows that object.
    const int refCount = objectRefs_->Count();
    for (int i = 0; i < refCount; ++i) {
        TEObjectRef* ref = objectRefs_->Items(i);
        if (!ref->Title().isEmpty() && ref->IsInverseReferral() && ref->IsOneTarget())
            new TERefPropDef(propDefs_.get(), ref);
    }
}

// Splits a name into its parts. Null means success; otherwise the caller owns the returned error.
// Without an expression the name is cut at each dot, so "a.b" gives "a" and "b", and an empty name
// gives one empty part.
ERuDError* TEObjectDef::SplitName(bool, const QString& name, QStringList& parts)
{
    parts.clear();
    if (!nameRE_) {
        parts = name.split(QLatin1Char('.'));
        return nullptr;
    }
    if (!nameRE_->Match(kx::toAnsi(name))) return ERuD(DbExplIF::Res::SErrorInvalidName, {name});
    const int count = nameRE_->MatchCount();
    // Match 0 is the whole match, and the groups start at 1. A pattern with two groups has a count
    // of 3 and gives two parts; one without groups gives the whole match as the only part.
    if (count <= 1) {
        parts << kx::fromAnsi(nameRE_->GetMatch(0));
        return nullptr;
    }
    for (int i = 1; i < count; ++i) parts << kx::fromAnsi(nameRE_->GetMatch(i));
    return nullptr;
}

QString TEObjectDef::QualifyName(bool, const QStringList& parts) { return parts.join(QLatin1Char('.')); }

QString TEObjectDef::GetQualifiedName(bool textIn, bool textOut, const QString& name)
{
    QStringList parts;
    if (ERuDError* error = SplitName(textIn, name, parts)) {
        // The unique_ptr frees the error object when RuDError raises a new one with the same
        // message.
        const std::unique_ptr<ERuDError> raised(error);
        RuDError(raised->Message());
    }
    return QualifyName(textOut, parts);
}

QString TEObjectDef::GetValidName(TExploreObject* set, TExploreObject* object, const QString& name, bool renameAllowed,
                                  bool lastPartIsText, const QString& ownerBaseName)
{
    QString valid = name;
    // An empty name gets a starting point: for class "Table" this is "Table1" if the last part is
    // text, otherwise "1". With renameAllowed it then moves on to a free number.
    if (valid.isEmpty()) valid = lastPartIsText ? objectClass_ + QLatin1Char('1') : QStringLiteral("1");
    QStringList parts;
    if (ERuDError* error = SplitName(false, valid, parts)) {
        const std::unique_ptr<ERuDError> raised(error);
        RuDError(raised->Message());
    }
    if (renameAllowed) MakeUniqueName(set, object, parts, ownerBaseName);
    return QualifyName(false, parts);
}

void TEObjectDef::MakeUniqueName(TExploreObject* set, TExploreObject* object, QStringList& parts,
                                 const QString& ownerBaseName)
{
    if (parts.isEmpty() || !set) return;
    QString last = parts.last();
    // With owner base name "Orders", a last part "Idx" becomes "OrdersIdx", while "ordersIdx"
    // stays as it is because case is ignored.
    if (!ownerBaseName.isEmpty() && !last.startsWith(ownerBaseName, Qt::CaseInsensitive)) last = ownerBaseName + last;
    QString base = last;
    // GetBaseName may change base and returns the number to start from. With base "Order" and 0,
    // the names tried are "Order", "Order1", "Order2" and so on.
    int i = GetBaseName(base);
    for (;;) {
        // A name of digits alone keeps its number, so that no name comes
        // out empty ("0" stays "0", then "1", ...).
        parts.last() = i == 0 && !base.isEmpty() ? base : base + QString::number(i);
        ++i;
        TExploreObject* found = set->Children()->FindByName(QualifyName(false, parts));
        // Finding the object itself is no clash, so an object may keep its present name.
        if (!found || found == object) return;
        // i has already moved on by one, so 4095 is the last number tried in a normal run. A name
        // that starts above the limit gets a single try.
        if (i > kMaxUniqueNumber)
            // Every number is taken: the name cannot be made unique.
            RuDErrorFmt(DbExplIF::Res::SErrorNameNotUnique, {QualifyName(false, parts)});
    }
}

namespace {

// The set an object or set of a definition-driven type names itself in,
// and the object (none for a set).
std::pair<TExploreObject*, TExploreObject*> NamingSet(TEObjects* objectOrSet)
{
    if (objectOrSet->InheritsFrom(TEObjectSet::StaticClass())) return {objectOrSet, nullptr};
    return {objectOrSet->Owner(), objectOrSet};
}

} // namespace

// A type without names, or whose last name has no property definition, counts as not text. Its
// generated names are then plain numbers.
bool TEObjectDef::LastNameIsText() const
{
    if (names_.isEmpty()) return false;
    const TEPropertyDef* last = propDefs_->FindByName(names_.last());
    return last && last->DataClass() == vcString;
}

// Does the same as the longer form above, but works out for itself whether the name is text and
// which owner prefix applies.
QString TEObjectDef::GetValidName(TEObjects* objectOrSet, const QString& name, bool renameAllowed)
{
    QString valid = name.isEmpty() ? (LastNameIsText() ? objectClass_ + QLatin1Char('1') : QStringLiteral("1")) : name;
    QStringList parts;
    if (ERuDError* error = SplitName(false, valid, parts)) {
        const std::unique_ptr<ERuDError> raised(error);
        RuDError(raised->Message());
    }
    if (renameAllowed) MakeUniqueName(objectOrSet, parts);
    return QualifyName(false, parts);
}

void TEObjectDef::MakeUniqueName(TEObjects* objectOrSet, QStringList& parts)
{
    const auto [set, object] = NamingSet(objectOrSet);
    // In an owning set, a text name starts with the owning object's base
    // name.
    QString prefix;
    auto* objectSet = dynamic_cast<TEObjectSet*>(set);
    // Only a set that owns its objects gives a prefix, and only to text names; putting text before
    // a number would not fit a numeric property.
    if (objectSet && objectSet->ObjectRef()->RefType() == rfOwns && LastNameIsText()) {
        if (auto* owner = dynamic_cast<TEObject*>(objectSet->Owner()))
            prefix = owner->ObjectDef()->GetBaseObjectName(owner);
    }
    MakeUniqueName(set, object, parts, prefix);
}

QString TEObjectDef::GetPathNameFromCursor(TEObjectSet* set, TDataSet* dataSet)
{
    return set->PathName() + QLatin1Char('/') + PathStep(GetNameFromCursor(dataSet));
}

// Takes the one part that names the object itself, skipping one dotted part for each name before
// the last. With two names, "dbo.Orders" has its dot at 3, so start is 4 and the result is
// "Orders". If there are fewer dots, the search stops at the last part found. A system type keeps
// the whole name.
QString TEObjectDef::GetBaseObjectName(TExploreObject* object)
{
    QString name = object->Name();
    if (category_ != ecSystem) {
        qsizetype start = 0;
        for (int i = 1; i < names_.size(); ++i) {
            const qsizetype dot = name.indexOf(QLatin1Char('.'), start);
            if (dot < 0) break;
            start = dot + 1;
        }
        const qsizetype end = name.indexOf(QLatin1Char('.'), start);
        name = name.mid(start, end < 0 ? -1 : end - start);
    }
    auto* set = dynamic_cast<TEObjectSet*>(object->Owner());
    // Undoes the prefix that MakeUniqueName adds: "OrdersIdx" owned by "Orders" gives "Idx". The
    // owner's base name is worked out the same way, so the call climbs through nested owning sets.
    if (set && set->ObjectRef()->RefType() == rfOwns) {
        if (auto* owner = dynamic_cast<TEObject*>(set->Owner())) {
            const QString ownerBase = owner->ObjectDef()->GetBaseObjectName(owner);
            if (!ownerBase.isEmpty() && name.startsWith(ownerBase, Qt::CaseInsensitive))
                name = name.mid(ownerBase.size());
        }
    }
    return name;
}

// Compares by the order properties, or by the names if there are none. The first property that is
// clearly less or greater decides; equal or incomparable values pass on to the next one.
int TEObjectDef::OrderObject(TExploreObject* a, TExploreObject* b)
{
    for (const QString& name : orders_.isEmpty() ? names_ : orders_) {
        const TVariantRelationship r = VarCompareValue(a->NameValue(name), b->NameValue(name));
        if (r == TVariantRelationship::vrLessThan) return -1;
        if (r == TVariantRelationship::vrGreaterThan) return 1;
    }
    return 0;
}

QString TEObjectDef::GetNameFromCursor(TDataSet* dataSet)
{
    QString name;
    for (int i = 0; i < names_.size(); ++i) {
        const QString part = VToS(GetDSetPropValue(dataSet, names_.at(i)));
        // An empty last part adds no dot, but an empty part before it keeps its own, so the later
        // parts hold their positions. Parts a, b and empty give "a.b"; a, empty and c give "a..c".
        if (i > 0 && (i < names_.size() - 1 || !part.isEmpty())) name += QLatin1Char('.');
        name += part;
    }
    return name;
}

Variant TEObjectDef::GetDSetPropValue(TDataSet* dataSet, const QString& propertyName,
                                      const QStringList& fieldProperties)
{
    // By identity, the fields are found by position: the index of the property in fieldProperties
    // is the field's index in the data set. A property not listed, or beyond the last field,
    // raises.
    if (byId_) {
        const int position = int(fieldProperties.indexOf(propertyName));
        if (position < 0 || position >= dataSet->FieldCount())
            RuDErrorFmt(DbExplIF::Res::SErrorNoProperty, {propertyName});
        return dataSet->Fields(position)->Value();
    }
    return dataSet->FieldByName(propertyName)->Value();
}

} // namespace ExplDx
