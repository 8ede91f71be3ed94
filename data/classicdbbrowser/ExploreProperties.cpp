// Property definitions, properties and their collections (see
// ExploreProperties.h).
#include "classicdbbrowser/ExploreProperties.h"

#include "ClassicLog.h"
#include "LetterCodes.h"
#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreObject.h"
#include "classicdbbrowser/ExploreValues.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include <algorithm>

namespace DbExplIF {

// Case matters in the code: D and d, like V and v, select different attributes.
TEPropertyAttributes GetPropertyAttrs(const QString& code, TEPropertyAttributes start)
{
    static const std::pair<char, TEPropertyAttribute> letters[] = {
        {'E', paEditable},   {'N', paEditNew},   {'R', paRequired}, {'P', paSubProperties},
        {'A', paAutoUpdate}, {'S', paSortList},  {'D', paEditor},   {'V', paValues},
        {'C', paCompare},    {'d', paGetEditor}, {'v', paGetValue},
    };
    return ApplyLetterCodes(code, start, letters);
}

// ---- Definitions ---------------------------------------------------------

TEPropertyDef::TEPropertyDef(TEPropertyDefs* collection) : collection_(collection)
{
    // A definition enters its collection on construction and leaves it in its destructor.
    // ReleaseAll depends on this, as its loop deletes the last item until the list is empty.
    if (collection_) collection_->items_.append(this);
}

TEPropertyDef::~TEPropertyDef()
{
    if (collection_) collection_->items_.removeOne(this);
}

TValueClass TEPropertyDef::DataClass() const { return FieldClass(dataType_); }

int TEPropertyDef::Size() const
{
    // An explicit size wins over the type: ftInteger gives 4 while dataSize_ is 0, but 10 if 10
    // was set. Types not listed, without an explicit size, give 0.
    if (dataSize_ != 0) return dataSize_;
    switch (dataType_) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return 8;
    case ftBCD: return 18;
    default: return 0;
    }
}

int TEPropertyDef::Index() const
{
    // Gives -1 both without a collection and when the definition is not in the list.
    return collection_ ? int(collection_->items_.indexOf(const_cast<TEPropertyDef*>(this))) : -1;
}

TEPropertyEditor* TEPropertyDef::Editor()
{
    if (attributes_.contains(paGetEditor)) {
        // The flag is cleared before the lookup, so the search runs once: a nested call finds it
        // gone, and a search without result is not repeated. A found editor arrives through
        // SetEditor.
        attributes_ -= {paGetEditor};
        if (collection_) collection_->GetPropertyEditor(this);
    }
    return editor_;
}

void TEPropertyDef::SetEditor(TEPropertyEditor* editor)
{
    TEPropertyAttributes attrs = attributes_ - TEPropertyAttributes{paGetEditor};
    // The attributes the old editor brought are taken out before those of the new one go in;
    // otherwise they would pile up with each change of editor.
    if (editor_) attrs -= editor_->Attributes();
    editor_ = editor;
    if (editor_) attrs += editor_->Attributes();
    SetStaticAttrs(attrs);
}

void TEPropertyDef::SetStaticAttrs(TEPropertyAttributes attrs) { attributes_ = attrs; }

void TEPropertyDef::Assign(TEPropertyDef* source)
{
    title_ = source->title_;
    titleLevel_ = std::int8_t(source->GetTitleLevel());
    name_ = source->name_;
    dataType_ = source->dataType_;
    dataSize_ = source->dataSize_;
    const TEPropertyAttributes attrs = source->attributes_;
    SetStaticAttrs(attrs);
    // If the source has not looked for its editor yet, the copied paGetEditor makes this
    // definition do its own search later. Otherwise the editor already found is taken over.
    if (!attrs.contains(paGetEditor)) SetEditor(source->Editor());
}

void TEPropertyDef::GetFieldInfoText(QString& text)
{
    // The name must be read first, because the next line overwrites text with the part after it.
    name_ = ExplMisc::NameOf(text);
    text = ExplMisc::ValueOf(text);
    dataType_ = FieldTypeOf(ExplMisc::NextArgOf(text));
    const QString size = ExplMisc::NextArgOf(text).trimmed();
    int value = 0;
    // An empty size counts as 0. Anything else has to be a number from 0 to 65535, the range of
    // the 16-bit dataSize_; 70000 raises an error instead of being cut off.
    if (!size.isEmpty() && (!TryStrToInt(size, value) || value < 0 || value > 0xFFFF))
        throw EConvertError(QStringLiteral("'%1' is not a valid data size").arg(size));
    dataSize_ = std::uint16_t(value);
}

void TEPropertyDef::GetFieldInfo(const TFieldDef& field)
{
    name_ = field.Name();
    dataType_ = field.DataType();
    // Out-of-range sizes are clamped here, not refused as in GetFieldInfoText: -1 becomes 0 and
    // 70000 becomes 65535.
    dataSize_ = std::uint16_t(std::clamp(field.Size(), 0, 0xFFFF));
}

bool TEPropertyDef::IsFieldCompatible(const TField& field) const
{
    return FieldTypeFits(dataType_, dataSize_, field.DataType(), field.Size());
}

// Raises an error that names type and size of both sides when the field does not fit, and does
// nothing otherwise.
void TEPropertyDef::CheckField(const TField& field) const
{
    if (!IsFieldCompatible(field))
        RuDErrorFmt(Res::SErrorFieldMismatch, {TitleName(), FieldTypeStrOf(dataType_), int(dataSize_),
                                               field.FieldName(), FieldTypeStrOf(field.DataType()), field.Size()});
}

// ---- Collections -----------------------------------------------------------

TEPropertyDefs::TEPropertyDefs() : compareName_(CompareNamesOrdinal) {}

TEPropertyDefs::~TEPropertyDefs() { ReleaseAll(); }

void TEPropertyDefs::ReleaseAll()
{
    while (!items_.isEmpty()) delete items_.last();
}

void TEPropertyDefs::Clear() { ReleaseAll(); }

TEPropertyDef* TEPropertyDefs::Items(int index)
{
    // BeforeAccess comes before the bounds test, so the index is judged against the list as it
    // stands afterwards.
    BeforeAccess();
    if (index < 0 || index >= items_.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_.at(index);
}

// Names are compared with the collection's own compareName_, which starts out as an ordinal
// comparison, while titles in FindByTitle go through AnsiCompareText. With duplicates the first
// match wins in both.
TEPropertyDef* TEPropertyDefs::FindByName(const QString& name)
{
    BeforeAccess();
    for (TEPropertyDef* d : std::as_const(items_)) {
        if (compareName_(d->Name(), name) == 0) return d;
    }
    return nullptr;
}

TEPropertyDef* TEPropertyDefs::ByName(const QString& name)
{
    // A missing name ends in a raised error, not in null, which is why callers use the result
    // without testing it.
    if (TEPropertyDef* d = FindByName(name)) return d;
    RuDErrorFmt(Res::SErrorNoProperty, {name});
}

TEPropertyDef* TEPropertyDefs::FindByTitle(const QString& title)
{
    BeforeAccess();
    for (TEPropertyDef* d : std::as_const(items_)) {
        if (AnsiCompareText(d->TitleName(), title) == 0) return d;
    }
    return nullptr;
}

TEPropertyDef* TEPropertyDefs::ByTitle(const QString& title)
{
    if (TEPropertyDef* d = FindByTitle(title)) return d;
    RuDErrorFmt(Res::SErrorNoProperty, {title});
}

TEPropertyDef* TEPropertyDefs::ByTitleName(const QString& text)
{
    // A leading double quote marks the text as a title and the quotes are removed; anything else
    // is taken as a name.
    if (text.startsWith(QLatin1Char('"'))) return ByTitle(ExplMisc::DeDQuote(text));
    return ByName(text);
}

void TEPropertyDefs::MoveTo(TEPropertyDef* definition, int position)
{
    BeforeAccess();
    const qsizetype from = items_.indexOf(definition);
    if (from < 0 || position < 0 || position >= items_.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(position));
    // The position is the final index, not a gap between items: moving the first of three to 2
    // puts it last. The size itself is therefore out of range.
    items_.move(from, position);
}

// ---- The properties of an object --------------------------------------------

TEProperties::TEProperties(TExploreObject* object) : object_(object) {}

TEProperties::~TEProperties()
{
    // The properties go here, while they can still tell this collection.
    loaded_ = false;
    ReleaseAll();
}

// The unchecked cast here and in the lookups below holds only as long as everything added to this
// collection is a TEProperty.
TEProperty* TEProperties::Property(int index) { return static_cast<TEProperty*>(Items(index)); }

int TEProperties::GetCount()
{
    // Loads first, then reads the raw list, so counting the properties of an unloaded object fills
    // them in.
    Load();
    return int(RawItems().size());
}

void TEProperties::SetLoaded(bool loaded)
{
    if (loaded_ == loaded) return;
    // Under lsLoading, Changed below keeps the messages of single properties from the object. It
    // gets one message for the whole collection instead.
    const TELockState previous = object_->Lock(lsLoading);
    try {
        // Set before the load, so that a nested request to load returns at the top instead of
        // starting again. A failure puts the old value back.
        loaded_ = loaded;
        if (loaded) object_->DoLoadProperties();
        else ReleaseAll();
        // An object being destroyed tells nobody any more.
        if (object_->LockCount() >= 0) object_->Changed(this, exProperties, loaded ? 1 : 0);
    } catch (...) {
        loaded_ = !loaded;
        object_->CheckUnlock(previous, true);
        throw;
    }
    object_->CheckUnlock(previous);
}

TEProperty* TEProperties::ByName(const QString& name) { return static_cast<TEProperty*>(TEPropertyDefs::ByName(name)); }

TEProperty* TEProperties::ByTitle(const QString& title)
{
    return static_cast<TEProperty*>(TEPropertyDefs::ByTitle(title));
}

TEProperty* TEProperties::FindProperty(const QString& name) { return static_cast<TEProperty*>(FindByName(name)); }

TEValidState TEProperties::Valid()
{
    // With no changed property there is nothing to check, and the properties are not even visited.
    // Otherwise the loop stops at the first vsInvalid, since nothing can be worse.
    if (modified_ == 0) return vsValid;
    TEValidState worst = vsValid;
    for (int i = 0; i < Count() && worst != vsInvalid; ++i) worst = std::max(worst, Property(i)->Valid());
    return worst;
}

void TEProperties::Validate(TStringList* errors)
{
    for (int i = 0; i < Count(); ++i) {
        TEProperty* p = Property(i);
        LogERuD(errors, p, p->CheckValid());
    }
}

// Counts properties whose stored level lies between low and high, both included; negative levels
// are skipped. Asked for paEditable and paRequired, a property with only paEditable counts when
// all is false but not when it is true.
int TEProperties::HasAttributes(int low, int high, TEPropertyAttributes attrs, bool all)
{
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        TEProperty* p = Property(i);
        const int level = p->StoredTitleLevel();
        if (level < 0 || level < low || level > high) continue;
        const TEPropertyAttributes have = p->Attributes() * attrs;
        if (all ? have == attrs : !have.isEmpty()) ++n;
    }
    return n;
}

void TEProperties::SetStates(TEDirtyState state)
{
    // Works on a copy of the raw items, as SetState sends messages while the loop runs, and does
    // not trigger a load.
    const QList<TEPropertyDef*> items = RawItems();
    for (TEPropertyDef* d : items) static_cast<TEProperty*>(d)->SetState(state);
}

void TEProperties::Changed(TEProperty* property, TEChangeType change, TEInfo info)
{
    // Keeps modified_ equal to the number of properties not in esOld. A property added dirty
    // counts at once, and a removed one is taken off again.
    if (change == exProperties && (info == 0 || info == 1) && property->State() != esOld)
        modified_ += info == 1 ? 1 : -1;
    else if (change == exDirtyState && (property->State() == esOld || TEDirtyState(info) == esOld)
             && property->State() != TEDirtyState(info))
        modified_ += TEDirtyState(info) != esOld ? 1 : -1;
    const TELockState ls = object_->LockState();
    if (ls != lsLoading && ls != lsCreating && ls != lsDestroying) object_->Changed(property, change, info);
}

void TEProperties::GetPropertyEditor(TEPropertyDef* definition) { object_->GetPropertyEditor(definition); }

// ---- Properties ------------------------------------------------------------

TEProperty::TEProperty(TEProperties* properties) : TEPropertyDef(properties)
{
    if (TExploreObject* o = Object()) {
        // A property made for a new or deleted object starts in that state. This comes before the
        // message below, so that the count of modified properties is right from the start.
        if (o->State() == esNew || o->State() == esDeleted) state_ = o->State();
    }
    if (properties) properties->Changed(this, exProperties, 1);
}

TEProperty::~TEProperty()
{
    if (TEProperties* p = Properties()) {
        // An exception leaving a destructor would end the program, so a failing listener is only
        // logged. The message goes out before the base destructor takes the property off the list.
        try {
            p->Changed(this, exProperties, 0);
        } catch (const std::exception& e) {
            qCWarning(lcClassicDbBrowser) << "releasing property" << Name() << "raised:" << e.what();
        }
    }
}

TEProperties* TEProperty::Properties() const { return static_cast<TEProperties*>(Collection()); }

TExploreObject* TEProperty::Object() const { return Properties() ? Properties()->Object() : nullptr; }

TEPropertyAttributes TEProperty::Attributes() const
{
    TEPropertyAttributes attrs = StaticAttrs();
    const TExploreObject* o = Object();
    if (!o) return attrs;
    // The object has the last word: without eaModify nothing is editable. A property with
    // paEditNew but not paEditable can be edited while the object is esNew and is read-only
    // afterwards.
    if (!o->Attributes().contains(eaModify)) attrs -= {paEditable};
    else if (attrs.contains(paEditNew) && o->State() == esNew) attrs += {paEditable};
    return attrs;
}

TEValidState TEProperty::Valid()
{
    std::unique_ptr<ERuDError> error(CheckValid());
    return error ? vsInvalid : vsValid;
}

void TEProperty::SetState(TEDirtyState state)
{
    if (state == state_ || !(state > state_ || state == esOld)) return;
    // Told before state_ changes, because the collection compares the old state with the new one
    // to keep its count.
    if (TEProperties* p = Properties()) p->Changed(this, exDirtyState, state);
    state_ = state;
}

void TEProperty::SetPropertyValue(const Variant& value)
{
    TExploreObject* o = Object();
    if (!o) {
        SetValue(value);
        return;
    }
    const TELockState previous = o->Lock(lsModifying);
    try {
        SetValue(value);
    } catch (...) {
        o->CheckUnlock(previous, true);
        throw;
    }
    // At 0 this was the outermost hold and validation has just run, but SetValid swallows its
    // error. The property is therefore checked again so that the caller hears of it; the new value
    // stays in place.
    if (o->CheckUnlock(previous) == 0) {
        if (ERuDError* error = CheckValid()) {
            // CheckValid hands over a heap object. The throw copies it, and the owner frees the
            // original as the stack unwinds.
            std::unique_ptr<ERuDError> owned(error);
            throw ERuDError(*owned);
        }
    }
}

void TEProperty::SetValue(const Variant& value)
{
    // An equal value returns before the editability check, so writing the current value back to a
    // read-only property is no error.
    if (VarEqual(value, GetValue())) return;
    if (!Attributes().contains(paEditable)) RuDErrorFmt(Res::SErrorCannotEdit, {TitleName()});
    // The value converts before anything changes: a value that does not
    // convert leaves both the value and the state as they were.
    Variant converted;
    try {
        converted = VarAsFieldType(value, DataType());
    } catch (const Exception&) {
        RuDErrorFmt(Res::SErrorBadValue, {TitleName(), VToS(value)});
    }
    // The state changes before the value, so an exception from a listener leaves the old value in
    // place. The object's hook comes last and sees both changes.
    SetState(esModified);
    value_ = converted;
    if (TExploreObject* o = Object()) o->SetPropertyValue(this);
}

QString TEProperty::GetText(int index)
{
    if (TEPropertyEditor* e = Editor()) return e->GetText(this, index);
    return VToS(GetValue());
}

void TEProperty::SetText(int index, const QString& text)
{
    // An editor decides itself how the text is stored; only without one is the text converted here
    // and set as an ordinary value.
    if (TEPropertyEditor* e = Editor()) e->SetText(this, index, text);
    else SetPropertyValue(SToV(text));
}

// Returns null when all is well, otherwise an error the caller must free. Unchanged properties
// pass without a check, and a missing required value is reported before the editor is asked.
ERuDError* TEProperty::CheckValid()
{
    if (state_ == esOld) return nullptr;
    if (Attributes().contains(paRequired) && VToS(GetValue()).isEmpty()) return ERuD(Res::SErrorNoValue, {TitleName()});
    if (TEPropertyEditor* e = Editor()) return e->CheckValid(this);
    return nullptr;
}

void TEProperty::ResetValue(const Variant& value)
{
    value_ = value;
    // Uses StoreAttrs, not SetStaticAttrs, so that only the one message below goes out. Its info 2
    // makes a changed object pending again without marking the property modified.
    StoreAttrs(StaticAttrs() - TEPropertyAttributes{paGetValue});
    if (TEProperties* p = Properties()) p->Changed(this, exProperties, 2);
}

void TEProperty::ResetText(bool, const QString& text) { ResetValue(Variant(text)); }

int TEProperty::GetTitleLevel()
{
    const int level = StoredTitleLevel();
    const TEPropertyAttributes shown{paEditable, paRequired, paSubProperties, paGetValue};
    // A property with nothing to show drops to level 0: no value, no editor and none of the listed
    // attributes. Editor() stands last because it may start the editor search, which the earlier
    // tests often spare.
    if (level > 0 && (Attributes() * shown).isEmpty() && GetValue().isNull() && !Editor()) return 0;
    return level;
}

void TEProperty::SetStaticAttrs(TEPropertyAttributes attrs)
{
    StoreAttrs(attrs);
    // Info 3 passes through to the object's listeners without affecting its dirty state or
    // validity.
    if (TEProperties* p = Properties()) p->Changed(this, exProperties, 3);
}

void TEProperty::DoEdit()
{
    if (TEPropertyEditor* e = Editor()) e->Edit(this);
}

void TEProperty::GetDisplayTexts(const TEGetStrProc& callback)
{
    if (TEPropertyEditor* e = Editor()) e->GetDisplayTexts(this, callback);
}

// ---- Range checks ------------------------------------------------------------

namespace {
bool below(const Variant& value, const Variant& limit)
{
    // Only a definite "less than" counts, so a value equal to the limit is inside the range; the
    // same goes for above.
    return VarCompareValue(value, limit) == TVariantRelationship::vrLessThan;
}
bool above(const Variant& value, const Variant& limit)
{
    return VarCompareValue(value, limit) == TVariantRelationship::vrGreaterThan;
}
} // namespace

ERuDError* CheckValidRange(TEProperty* property, const Variant& minimum, const Variant& maximum)
{
    const Variant value = property->Value();
    // A missing value is an error here even if both limits are null. A null limit leaves that side
    // open: with minimum 1 and no maximum, 0 fails and 5000 passes.
    if (value.isNull()) return ERuD(Res::SErrorNoValue, {property->TitleName()});
    try {
        if (!minimum.isNull() && below(value, minimum))
            return ERuD(Res::SErrorValueBelowMin, {property->TitleName(), VToS(minimum)});
        if (!maximum.isNull() && above(value, maximum))
            return ERuD(Res::SErrorValueAboveMax, {property->TitleName(), VToS(maximum)});
    } catch (const Exception&) {
        return ERuD(Res::SErrorBadValue, {property->TitleName(), VToS(value)});
    }
    return nullptr;
}

void SetValidRange(TEProperty* property, const Variant& minimum, const Variant& maximum)
{
    const Variant value = property->Value();
    Variant chosen;
    bool choose = false;
    try {
        // With limits 1 and 10, a value of 0 becomes 1, 15 becomes 10, and a null value takes the
        // minimum. Null becomes the maximum only when there is no minimum.
        if (!minimum.isNull() && (value.isNull() || below(value, minimum))) {
            chosen = minimum;
            choose = true;
        } else if (!maximum.isNull() && (value.isNull() || above(value, maximum))) {
            chosen = maximum;
            choose = true;
        }
    } catch (const Exception&) {
        // A value that cannot be compared is replaced like a missing one. At least one limit is
        // set here, since with two null limits nothing is compared.
        chosen = minimum.isNull() ? maximum : minimum;
        choose = true;
    }
    // ResetValue corrects even a read-only property and does not mark it modified. A value already
    // in range causes no message.
    if (choose) property->ResetValue(chosen);
}

} // namespace DbExplIF
