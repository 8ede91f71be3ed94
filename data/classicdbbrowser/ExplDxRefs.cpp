// Targets of references and the reference properties that hold them.
#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExploreValues.h"

#include <QElapsedTimer>

namespace ExplDx {

using namespace DbExplIF;

namespace {

// The first object of the set that is the source's target, or none.
TExploreObject* FindTarget(TEObjectRef* ref, TExploreObject* source, TEObjectSet* set)
{
    // The count is read once, so IsTarget must not change the children of the set.
    const int count = set->Children()->Count();
    for (int i = 0; i < count; ++i) {
        TExploreObject* child = set->Children()->Items(i);
        if (ref->IsTarget(source, child)) return child;
    }
    return nullptr;
}

} // namespace

qint64 TickCount()
{
    // Milliseconds of the monotonic clock since its reference point (the
    // system's start): far above 0, which stands for "not loaded".
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

Variant OToV(TExploreObject* object)
{
    if (!object) return Variant::null();
    // The Variant carries the bare address and owns nothing. VToO cannot tell whether the object
    // still exists, which is why TERefProp::Target compares it with the source's links.
    return Variant(static_cast<long long>(reinterpret_cast<quintptr>(object)));
}

TExploreObject* VToO(const Variant& value)
{
    if (value.isNull() || value.isEmpty()) return nullptr;
    return reinterpret_cast<TExploreObject*>(static_cast<quintptr>(value.toInt64()));
}

// ---- Targets ---------------------------------------------------------------------------

void TEObjectRef::Describe()
{
    if (described_) return;
    // Set before DescribeRef runs, so a nested call returns at once instead of recursing. A
    // failure clears it again, and a later call can retry.
    described_ = true;
    try {
        DescribeRef();
    } catch (...) {
        described_ = false;
        throw;
    }
}

void TEObjectRef::DescribeRef() {}
// Called by TERefProp::SetValue once the new value is in place. An override refuses the target by
// throwing, and the old value is then put back.
void TEObjectRef::CheckReference(TERefProp*) {}
void TEObjectRef::NewReference(TERefProp*) {}

bool TEObjectRef::IsNil(TExploreObject* source)
{
    // A new source has no target yet for these three kinds. For other kinds, such as rfHasPart,
    // GetTarget goes on to the set even when the source is new.
    return source->State() == esNew && (refType_ == rfUnknown || refType_ == rfRefers || refType_ == rfIsA);
}

// Accepts every pair by default, so FindTarget then returns the first child of the set.
bool TEObjectRef::IsTarget(TExploreObject*, TExploreObject*) { return true; }

TEObjectSet* TEObjectRef::GetTargets(TExploreObject* source)
{
    // A source that is not a TEObjects node, or has no set for the class, ends in the error below
    // rather than in a null result.
    if (auto* node = dynamic_cast<TEObjects*>(source)) {
        if (TEObjectSet* set = node->GetOSet(targetClass_)) return set;
    }
    RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("No set for ") + source->Name());
}

TExploreObject* TEObjectRef::GetTarget(TExploreObject* source)
{
    if (IsNil(source)) return nullptr;
    TEObjectSet* set = GetTargets(source);
    // A reference to many has the set itself as its target.
    if (!IsOneTarget()) return set;
    TExploreObject* target = FindTarget(this, source, set);
    // A miss may only mean that the set is out of date, so it is refreshed once and searched
    // again. A set that owns the source is left alone, since its refresh could take the source
    // with it. A set loaded 400 ms ago is not refreshed, one loaded 5000 ms ago is, and a load
    // time of 0 (not loaded) passes the test too.
    if (!target && !set->IsOwnerOf(source) && set->Attributes().contains(eaRefresh)
        && TickCount() - set->LoadTime() > 1000) {
        set->Refresh();
        target = FindTarget(this, source, set);
    }
    if (target) return target;
    // Finding nothing is a valid result only for the optional cardinalities. The others raise an
    // error that depends on the state of the set.
    if (cardinality_ == cy0M || cardinality_ == cy01) return nullptr;
    if (set->State() == esOld) RuDErrorFmt(Res::SErrorNoObjectInSet, {set->Name()});
    RuDErrorFmt(Res::SErrorNoDefine, {set->Name(), set->Owner() ? set->Owner()->Name() : QString()});
}

void TEObjectRef::DoValidate(TStringList* errors, TEObjectSet* set)
{
    // Only mandatory, non-inverse references are checked, and findings are logged to errors
    // instead of thrown.
    if (inverse_ || (cardinality_ != cy1M && cardinality_ != cy11)) return;
    int count = 0;
    const int children = set->Children()->Count();
    for (int i = 0; i < children; ++i) {
        // Deleted children do not count: two children with one deleted satisfy cy11, and if both
        // are deleted the set counts as empty.
        if (set->Children()->Items(i)->State() != esDeleted) ++count;
    }
    if (count == 0)
        LogERuD(errors, set, ERuD(Res::SErrorNoDefine, {title_, set->Owner() ? set->Owner()->Name() : QString()}));
    else if (count > 1 && cardinality_ == cy11)
        LogERuD(errors, set, ERuD(Res::SErrorTooMany, {1, title_, Res::SItems}));
}

QString TEObjectRef::GetText(int index, TEObjectSet* set)
{
    if (index == 2 && (refType_ == rfHasPart || set->State() == esOld)) return QString();
    // Parts give the same text for 1 as for 0. Since index is changed here, the system object test
    // below does not apply to them.
    if (index == 1 && refType_ == rfHasPart) index = 0;
    TERoot* root = list_->Root();
    QString result;
    TExploreObject* previous = nullptr;
    const int count = set->Children()->Count();
    for (int i = 0; i < count; ++i) {
        TExploreObject* object = set->Children()->Items(i);
        QString text;
        if (!((index == 1 || index == 2) && root->GetIsSystemObject(object))) text = object->GetObjectText(index);
        if (!text.isEmpty()) {
            if (refType_ == rfHasPart) {
                // Each part ends its own line, so "x" and "y" give "x\ny\n". Other kinds get
                // delimiters between the texts instead.
                text += QLatin1Char('\n');
            } else {
                // The check on result keeps a delimiter from leading the text: for "", "b" and "c"
                // there is one only between b and c.
                if (previous && !result.isEmpty()) result += root->DelimitText(true, previous);
                if (index == 0) text = root->DelimitText(false, object) + text;
            }
        }
        result += text;
        previous = object;
    }
    return result;
}

void TEObjectRef::SetText(TEObjectSet*, const QString&) { RuDError(DbExplIF::Res::SErrorNotSupported); }

// ---- Reference properties -------------------------------------------------------------

TEProp* RefPropClass(TEProperties* properties, TEPropDef* definition)
{
    // The cast is unchecked, so this factory may only be set on a TERefPropDef, as its constructor
    // does.
    return new TERefProp(properties, static_cast<TERefPropDef*>(definition));
}

TERefPropDef::TERefPropDef(TEPropertyDefs* definitions, TEObjectRef* ref) : TEPropDef(definitions), ref_(ref)
{
    SetProp(RefPropClass);
    SetName(ref->TargetClass());
    // A 64-bit integer: an object's address does not fit in 32 bits.
    SetDataType(ftLargeint);
    // paGetValue marks the target as not looked up yet. TERefProp::GetValue removes it on the
    // first read.
    SetStaticAttrs((StaticAttrs() + TEPropertyAttributes{paValues, paGetValue}) - TEPropertyAttributes{paGetEditor});
    SetTitle(ref->Title());
    SetTitleLevel(2);
}

TERefProp::TERefProp(TEProperties* properties, TERefPropDef* definition)
    : TEProp(properties, definition), ref_(definition->Ref())
{}

TExploreObject* TERefProp::Target()
{
    TExploreObject* target = VToO(GetValue());
    // The value is only an object while the link to it stands: an object
    // that went (a refresh of its set) dropped the link on its way.
    if (target && !Source()->References()->RawItems().contains(target)) {
        // Reset makes the following GetValue look the target up again, which also links the source
        // to what it finds.
        Reset();
        target = VToO(GetValue());
    }
    return target;
}

void TERefProp::SetTarget(TExploreObject* target) { SetPropertyValue(OToV(target)); }

TEObjectSet* TERefProp::Targets() { return ref_->GetTargets(Source()); }

void TERefProp::Reset()
{
    // Null here does not mean "no target": the attribute added next makes the following read ask
    // ref_ again.
    ResetValue(Variant::null());
    SetStaticAttrs(StaticAttrs() + TEPropertyAttributes{paGetValue});
}

int TERefProp::GetTitleLevel() { return ref_->IsValid(Source()) ? TEProp::GetTitleLevel() : 0; }

Variant TERefProp::GetValue()
{
    if (StaticAttrs().contains(paGetValue)) {
        // Removed before the lookup, so a read of this property during the lookup returns the
        // stored value instead of starting another. After a failed lookup the value stays null,
        // and later reads do not repeat the error until Reset.
        SetStaticAttrs(StaticAttrs() - TEPropertyAttributes{paGetValue});
        if (State() != esNew) {
            try {
                ResetValue(OToV(ref_->GetTarget(Source())));
            } catch (...) {
                ResetValue(Variant::null());
                throw;
            }
        }
    }
    return TEProp::GetValue();
}

void TERefProp::SetValue(const Variant& value)
{
    // Read through the base class, because the property's own GetValue could start a lookup.
    const Variant old = TEProperty::GetValue();
    // The link follows a value set as it follows a value reset.  The new
    // link stands before the value is set, so that the object's reaction
    // to the change (a name from this property) finds the target.
    TExploreObject* before = VToO(old);
    TExploreObject* after = VToO(value);
    // Setting the same target again leaves its link untouched. Going from A to B links B, sets the
    // value and then unlinks A; if setting fails, B is unlinked and A's link was never dropped.
    const bool relink = before != after;
    if (relink && after) Source()->Reference(after);
    try {
        TEProp::SetValue(value);
    } catch (...) {
        if (relink && after) Source()->Dereference(after);
        throw;
    }
    if (relink && before) Source()->Dereference(before);
    try {
        ref_->CheckReference(this);
    } catch (...) {
        // By now the links have moved to the new target. ResetValue moves them back along with the
        // value.
        ResetValue(old);
        throw;
    }
}

// Drops the old link, stores the value, then links the new target. The old value comes from the
// base getter, as the overridden one may itself call ResetValue.
void TERefProp::ResetValue(const Variant& value)
{
    // Dereference only touches an object the source still links to.
    if (TExploreObject* old = VToO(TEProperty::GetValue())) Source()->Dereference(old);
    TEProp::ResetValue(value);
    if (TExploreObject* target = VToO(value)) Source()->Reference(target);
}

QString TERefProp::GetText(int index)
{
    TExploreObject* target = nullptr;
    try {
        target = Target();
    } catch (ERuDError&) {
        // For index 0 a failed lookup counts as no target and gives an empty text. Other indexes
        // pass the error on.
        if (index != 0) throw;
    }
    if (!target) return index == 1 ? Res::SNone : QString();
    if (index == 1) return target->Name();
    if (target->InheritsFrom(TEObject::StaticClass()))
        return static_cast<TEObject*>(target)->ObjectDef()->GetQualifiedName(true, true, target->Name());
    return target->Name();
}

Variant TERefProp::TextToValue(bool display, const QString& name)
{
    // Reverses GetText: an empty text, or the display text for "none" in any letter case, becomes
    // null.
    if (name.isEmpty() || (display && name.compare(Res::SNone, Qt::CaseInsensitive) == 0)) return Variant::null();
    const QString qualified = ref_->TargetDef()->GetQualifiedName(true, true, name);
    return OToV(Targets()->Children()->ByName(qualified));
}

void TERefProp::SetText(int index, const QString& text) { SetPropertyValue(TextToValue(index == 1, text)); }

void TERefProp::ResetText(bool display, const QString& text) { ResetValue(TextToValue(display, text)); }

void TERefProp::DoEdit()
{
    // Goes to the target if there is one, otherwise to the set it could be chosen from.
    if (TExploreObject* target = Target()) {
        target->Select();
        return;
    }
    if (TEObjectSet* set = Targets()) {
        set->Select();
        return;
    }
    TEProp::DoEdit();
}

void TERefProp::DoSave() { ref_->NewReference(this); }

void TERefProp::GetDisplayTexts(const TEGetStrProc& callback)
{
    // "None" is offered only where the property may stay empty. TextToValue turns that choice back
    // into null.
    if (!Attributes().contains(paRequired)) callback(Res::SNone);
    TEObjectSet* set = Targets();
    const int count = set->Children()->Count();
    for (int i = 0; i < count; ++i) callback(set->Children()->Items(i)->Name());
}

} // namespace ExplDx
