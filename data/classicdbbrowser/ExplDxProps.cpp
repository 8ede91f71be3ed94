// Property definitions of definition-driven types: their description
// syntax, the properties they make and the types' property facets.
#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreValues.h"

#include <algorithm>

namespace ExplDx {

using namespace DbExplIF;

namespace {

// An editor argument "VM=list" or "VS=list" (the mask follows as the next
// argument).
void DescribeEditor(TERoot* root, TEPropDef* def, const QString& editor, QString& rest, const QString& whole)
{
    // The caller has already taken this argument off the description, and rest holds what follows
    // it. Only the VS branch takes one more argument from rest. The errors quote whole, because
    // rest has been shortened by then.
    const QString kind = ExplMisc::NameOf(editor);
    const QString list = ExplMisc::ValueOf(editor);
    if (!editor.contains(QLatin1Char('=')) || list.isEmpty())
        RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Invalid value map: ") + whole);
    if (kind.compare(QLatin1String("VM"), Qt::CaseInsensitive) == 0) {
        def->SetEditor(root->GetEditor(list, ValuesClass<TEValueMap>));
    } else if (kind.compare(QLatin1String("VS"), Qt::CaseInsensitive) == 0) {
        // SetMask exists on the set editor, so a result of another type is refused before the mask
        // is read.
        auto* set = dynamic_cast<TEValueSet*>(root->GetEditor(list, ValuesClass<TEValueSet>));
        if (!set) RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Invalid value map: ") + whole);
        // toInt gives 0 for text that is not a decimal integer, so such a mask is set as 0 without
        // an error.
        const QString mask = ExplMisc::NextArgOf(rest).trimmed();
        // The mask lives on the shared editor: the last description wins.
        set->SetMask(mask.toInt());
        def->SetEditor(set);
    } else {
        RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Invalid value map: ") + whole);
    }
}

// Attribute letters applied to the definition; with every edit enabled the
// editable attributes it had stay.
void DescribeAttrs(TERoot* root, TEPropDef* def, const QString& letters)
{
    // No letters means "leave the attributes as they are", not "clear them".
    if (letters.isEmpty()) return;
    const TEPropertyAttributes before = def->StaticAttrs();
    TEPropertyAttributes attrs = GetPropertyAttrs(letters, before);
    // The product is an intersection, so an attribute comes back only if the definition had it.
    // With paEditable but not paEditNew before, only paEditable is restored.
    if (root->EnableAllEdits()) attrs += before * TEPropertyAttributes{paEditable, paEditNew};
    def->SetStaticAttrs(attrs);
}

} // namespace

// The default property factory: Describe falls back to it when the definition has none, and
// DescribeDataset sets it on the definitions it makes.
TEProp* FieldPropClass(TEProperties* properties, TEPropDef* definition)
{
    return new TEFieldProp(properties, definition);
}

TEPropDef* PropDefClass(TEPropertyDefs* definitions) { return new TEPropDef(definitions); }

// ---- Definitions ---------------------------------------------------------------

void TEPropDef::Describe(TERoot* root, QString& description)
{
    // The arguments are taken off description one by one, so the full text is copied first for
    // error messages.
    const QString whole = description;
    if (!prop_) prop_ = FieldPropClass;
    // Only the first argument is tested, so the '=' of a later "VM=list" is not mistaken for a
    // name. "AGE=Age" names the definition AGE and leaves "Age" to be read as the title.
    if (ExplMisc::ArgOf(description).contains(QLatin1Char('='))) {
        SetName(ExplMisc::NameOf(description));
        description = ExplMisc::ValueOf(description);
    }
    const QString title = ExplMisc::NextArgOf(description);
    if (!title.isEmpty()) SetTitle(ExplMisc::DeDQuote(title));
    DescribeLevelToEvents(root, description, true);
    const QString editor = ExplMisc::NextArgOf(description);
    // The editor comes last, and description is passed on because a VS editor still has to take
    // its mask from it.
    if (!editor.isEmpty()) DescribeEditor(root, this, editor, description, whole);
}

void TEPropDef::ReDescribe(TERoot* root, TEPropertyDefs* definitions, QString& description)
{
    // Unlike Describe, this syntax has no name and no editor. It has a position after the title,
    // and an empty argument keeps the present setting.
    const QString title = ExplMisc::NextArgOf(description);
    if (!title.isEmpty()) SetTitle(title);
    const QString position = ExplMisc::NextArgOf(description);
    // The position is given as another definition, whose current index becomes this one's place.
    if (!position.isEmpty()) definitions->MoveTo(this, definitions->ByTitleName(position)->Index());
    DescribeLevelToEvents(root, description, false);
}

void TEPropDef::DescribeLevelToEvents(TERoot* root, QString& description, bool levelAtLeastOne)
{
    // Each NextArgOf call takes one argument, so the order of these calls is the syntax: level,
    // attributes, get event, set event.
    const QString level = ExplMisc::NextArgOf(description).trimmed();
    if (!level.isEmpty()) SetTitleLevel(level.toInt());
    else if (levelAtLeastOne ? StoredTitleLevel() < 1 : StoredTitleLevel() == 0) SetTitleLevel(1);
    DescribeAttrs(root, this, ExplMisc::NextArgOf(description));
    const QString onGet = ExplMisc::NextArgOf(description);
    if (!onGet.isEmpty()) onGet_ = root->GetEvent(onGet);
    const QString onSet = ExplMisc::NextArgOf(description);
    if (!onSet.isEmpty()) onSet_ = root->GetEvent(onSet);
}

void TEPropDef::Assign(TEPropertyDef* source)
{
    TEPropertyDef::Assign(source);
    // A source that is not a TEPropDef has no factory or events to give, so only the base part is
    // copied and the present ones stay.
    if (auto* def = dynamic_cast<TEPropDef*>(source)) {
        prop_ = def->prop_;
        onGet_ = def->onGet_;
        onSet_ = def->onSet_;
    }
}

// ---- Properties ----------------------------------------------------------------

TEProp::TEProp(TEProperties* properties, TEPropDef* definition) : TEProperty(properties), propDef_(definition)
{
    // The settings are taken over here, but the events are read through propDef_ at each call, so
    // the definition must outlive the property.
    Assign(definition);
}

Variant TEProp::GetValue()
{
    // The handler returns nothing. It has to store its result in the property, which the base call
    // below then reads.
    if (Attributes().contains(paGetValue) && propDef_->OnGet()) {
        TERootCall call;
        call.property = this;
        call.object = Object();
        propDef_->OnGet()(call);
    }
    return TEProperty::GetValue();
}

void TEProp::SetValue(const Variant& value)
{
    // The value is stored before the event runs, so the handler already sees the new one.
    TEProperty::SetValue(value);
    if (propDef_->OnSet()) {
        TERootCall call;
        call.property = this;
        call.object = Object();
        propDef_->OnSet()(call);
    }
}

void TEProp::ResetText(bool display, const QString& text)
{
    // With a value map as editor the text is translated to its value first. Other properties, and
    // those without an editor, take the base path.
    if (auto* map = dynamic_cast<TEValueMap*>(Editor())) {
        ResetValue(map->TextToValue(display, text));
        return;
    }
    TEProperty::ResetText(display, text);
}

void TEFieldProp::SetFieldValue(TField* field)
{
    Variant value = Variant::null();
    const TFieldType type = field->DataType();
    // The range test depends on the declaration order of TFieldType. The last three types are
    // named because the range does not cover them.
    const bool blob =
        (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob || type == ftWideMemo;
    if (!blob) {
        value = field->Value();
    } else if (DataType() == ftMemo) {
        // A memo is read only for a property with a title level above 0 or for the COLUMN_NAME
        // field. Other blobs leave the value null, and their contents are not fetched here.
        if (StoredTitleLevel() > 0
            || field->FieldName().compare(QLatin1String("COLUMN_NAME"), Qt::CaseInsensitive) == 0)
            value = Variant(VToS(field->Value()));
    }
    ResetValue(value);
}

// ---- The types' property facets -------------------------------------------------------

void TEBaseObjectDef::DescribeProps(const QStringList& descriptions, bool move)
{
    for (int i = 0; i < descriptions.size(); ++i) {
        const QString& item = descriptions.at(i);
        // Descriptions change existing definitions only. An unknown name, or a definition that is
        // not a TEPropDef, is an error.
        auto* def = dynamic_cast<TEPropDef*>(propDefs_->ByName(ExplMisc::NameOf(item)));
        if (!def) RuDErrorFmt(DbExplIF::Res::SErrorNoProperty, {ExplMisc::NameOf(item)});
        QString description = ExplMisc::ValueOf(item);
        def->Describe(root_, description);
        // Definitions take the places of their descriptions in the list. The index is capped at
        // the last one: with 3 definitions, i = 4 moves to 2.
        if (move) propDefs_->MoveTo(def, std::min(i, propDefs_->Count() - 1));
    }
}

void TEBaseObjectDef::DescribeDataset(TEPropDefClass definitionClass)
{
    for (const QString& item : Items(QStringLiteral("Dataset"))) {
        // The definition is created before its text is parsed. If parsing fails it is deleted and
        // the error goes on, while definitions from earlier items stay.
        TEPropDef* def = definitionClass(propDefs_.get());
        QString text = item;
        try {
            def->GetFieldInfoText(text);
        } catch (...) {
            delete def;
            throw;
        }
        def->SetProp(FieldPropClass);
    }
}

} // namespace ExplDx
