// The alias nodes' references from the definition file and their
// properties (see ExplDbNodes.h).
#include "classicdbbrowser/ExplDbNodes.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreValues.h"

#include "rtl/Exceptions.h"
#include "vqe/Errors.h"

#include <QRegularExpression>

#include <iterator>

namespace ExplDb {

using namespace DbExplIF;
using namespace ExplDx;

// ---- References ----------------------------------------------------------------------

void TDb::CreateRefs(TEObjectRefs* refs)
{
    // References of a defined object come from its class, those of the alias node itself from the
    // node's class. The definition file lists them under "class:Objects".
    const QString source = refs->SourceDef() ? refs->SourceDef()->ObjectClass() : GetObjectClass();
    for (const QString& item : RudCtrl::RequiresMDManager()->GetItems(this, source + QStringLiteral(":Objects"))) {
        QString rest = item;
        // The first argument of an item is its one-letter code and chooses the factory; the
        // remaining text goes to that factory unread. A longer, empty or unregistered code raises
        // a mapping error.
        const QString code = ExplMisc::NextArgOf(rest);
        TDbObjectRefClass cls = code.size() == 1 ? ObjectRefClass(code.at(0)) : nullptr;
        if (!cls) RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Unknown reference code ") + code);
        cls(refs, rest);
    }
}

namespace {

// "[New eaDelete]": attribute names with or without "ea", any case,
// between blanks or commas.
TExploreAttributes AttributesNamed(const QString& list)
{
    // The position in this table is cast to TExploreAttribute, so the order must match that
    // enumeration.
    static const char* const names[] = {"Custom", "Data",   "Text",   "Open",   "Refresh", "EditText",
                                        "New",    "Delete", "Modify", "Rename", "Save",    "Cancel"};
    TExploreAttributes attrs;
    QString text = list;
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (QString name : text.split(separators, Qt::SkipEmptyParts)) {
        name = name.trimmed();
        // "eaDelete" becomes "Delete". A bare "ea" is left as it is and then fails as unknown.
        if (name.startsWith(QLatin1String("ea"), Qt::CaseInsensitive) && name.size() > 2) name = name.mid(2);
        if (name.isEmpty()) continue;
        bool found = false;
        for (int i = 0; i < int(std::size(names)); ++i) {
            if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
                attrs += {TExploreAttribute(i)};
                found = true;
            }
        }
        if (!found) RuDErrorCxt(DbExplIF::Res::SErrorMapping, name + QStringLiteral(" not found in AnsiString list"));
    }
    return attrs;
}

} // namespace

// Fetches the column pairs stored under the class and the quoted title, as in
// CLASS:Reference:"Title". Missing parts are filled from the key names if there is a source
// definition. An empty result is raised inside the try, so it gets the same context of title,
// purpose and class as any other failure.
void TDb::GetReferenceDesc(TEObjectRef* ref, const QString& what, QStringList& pairs)
{
    TEObjectDef* sourceDef = ref->ObjectRefs()->SourceDef();
    const QString sourceClass = sourceDef ? sourceDef->ObjectClass() : GetObjectClass();
    try {
        pairs = RudCtrl::RequiresMDManager()->GetItems(this, sourceClass + QStringLiteral(":Reference:\"")
                                                                 + ref->Title() + QLatin1Char('"'));
        if (sourceDef) NormalizeReferences(sourceDef, ref->TargetDef(), pairs);
        if (pairs.isEmpty()) RuDError(QStringLiteral("No column pairs"));
    } catch (const Exception& e) {
        RuDErrorCxt(DbExplIF::Res::SErrorMapping,
                    QStringLiteral("%1 %2 (%3): %4").arg(ref->Title(), what, sourceClass, e.Message()));
    }
}

FLDDesc TDb::GetPhysicalFLDDesc(TDataSetField* field)
{
    auto* dataSet = dynamic_cast<TDBDataSet*>(field->DataSet());
    if (!dataSet)
        throw EDBEngineError(VqeErr::InvalidParam,
                             QStringLiteral("%1 is not a field of an engine data set").arg(field->FieldName()));
    // The descriptors are read with the mode at 0. The setting belongs to the data set and
    // outlasts this call, so it is put back on failure as well.
    const int oldMode = dataSet->GetIntProp(curXltMode);
    dataSet->SetIntProp(curXltMode, 0);
    QList<FLDDesc> descs;
    try {
        descs = dataSet->GetFieldDescs();
    } catch (...) {
        dataSet->SetIntProp(curXltMode, oldMode);
        throw;
    }
    dataSet->SetIntProp(curXltMode, oldMode);
    return descs.at(field->Index());
}

// The item is parsed into a TItem first because the base class needs target and title before this
// object's own body runs.
TDbObjectRef::TDbObjectRef(TEObjectRefs* list, const QString& item) : TDbObjectRef(list, TItem(item)) {}

// Each NextArgOf takes one argument off the front of rest, so the order of these lines is the
// order in the definition file. The type must come before the cardinality, which may be derived
// from it; what is left after the target stays in rest.
TDbObjectRef::TItem::TItem(const QString& item)
{
    rest = item;
    type = RefOf(ExplMisc::NextArgOf(rest));
    cardinality = GetCar(ExplMisc::NextArgOf(rest), type, inverse);
    disallowed = AttributesNamed(ExplMisc::NextArgOf(rest));
    title = ExplMisc::NextArgOf(rest);
    target = ExplMisc::NextArgOf(rest);
}

TDbObjectRef::TDbObjectRef(TEObjectRefs* list, const TItem& item)
    : TEObjectRef(list, item.target, item.title), rest_(item.rest)
{
    SetRefType(item.type);
    SetCardinality(item.cardinality);
    SetInverse(item.inverse);
    SetDisallowedAttrs(item.disallowed);
}

// Only the first letter counts, in either case: "r" and "Refers" both give rfRefers. An unlisted
// letter means rfContains, an empty code rfUnknown.
TRefType TDbObjectRef::RefOf(const QString& code)
{
    if (code.isEmpty()) return rfUnknown;
    switch (code.at(0).toUpper().unicode()) {
    case 'O': return rfOwns;
    case 'P': return rfHasPart;
    case 'R': return rfRefers;
    case 'I': return rfIsA;
    default: return rfContains;
    }
}

// A written cardinality goes before the type: "M1" gives cy1M with inverse set, whatever the type.
// An unrecognized code falls back on the type, so rfRefers gives cy1M and inverse, rfOwns gives
// cy0M. An empty code is cyUnknown and not inverse.
TCardinality TDbObjectRef::GetCar(const QString& code, TRefType type, bool& inverse)
{
    const QString c = code.toUpper();
    inverse = false;
    if (c.isEmpty()) return cyUnknown;
    if (c == QLatin1String("0M")) return cy0M;
    if (c == QLatin1String("1M")) return cy1M;
    if (c == QLatin1String("01")) return cy01;
    if (c == QLatin1String("11")) return cy11;
    if (c == QLatin1String("M0") || c == QLatin1String("M1")) {
        inverse = true;
        return c == QLatin1String("M0") ? cy0M : cy1M;
    }
    inverse = type == rfRefers || type == rfIsA;
    switch (type) {
    case rfUnknown: return cyUnknown;
    case rfContains:
    case rfOwns: return cy0M;
    default: return cy1M;
    }
}

// A pair "A=X" compares A of the source with X of the target. An empty list of pairs counts as
// equal.
bool TDbObjectRef::KeysEqual(const QStringList& pairs, TExploreObject* source, TExploreObject* target)
{
    for (const QString& pair : pairs) {
        if (!VarEqual(source->NameValue(ExplMisc::NameOf(pair)), target->NameValue(ExplMisc::ValueOf(pair))))
            return false;
    }
    return true;
}

// Looks at the left name of each pair, the source side, so the object passed must have those
// properties.
bool TDbObjectRef::IsAnyKeyNil(const QStringList& pairs, TExploreObject* object)
{
    for (const QString& pair : pairs) {
        if (IsNilReference(object->Properties()->ByName(ExplMisc::NameOf(pair)))) return true;
    }
    return false;
}

// A null or empty value refers to nothing, and so does a zero, but only in a value of the number
// class.
bool TDbObjectRef::IsNilReference(TEProperty* property)
{
    const Variant value = property->Value();
    if (value.isNull() || value.isEmpty()) return true;
    return VarClass(value) == vcNumber && value.toDouble() == 0;
}

// Without pairs the keys are matched by position: source keys A, B and target key X give only
// "A=X". In a given list, a name without "=" gets the target key at its own position, so "B" as
// second entry with target keys X, Y becomes "B=Y"; past the last target key the right side is
// empty.
void NormalizeReferences(TEObjectDef* sourceDef, TEObjectDef* targetDef, QStringList& pairs)
{
    const QStringList& targetKeys = targetDef->KeyNames();
    if (pairs.isEmpty()) {
        const QStringList& sourceKeys = sourceDef->KeyNames();
        for (int i = 0; i < sourceKeys.size() && i < targetKeys.size(); ++i)
            pairs << sourceKeys.at(i) + QLatin1Char('=') + targetKeys.at(i);
        return;
    }
    for (int i = 0; i < pairs.size(); ++i) {
        if (!pairs.at(i).contains(QLatin1Char('='))) pairs[i] += QLatin1Char('=') + targetKeys.value(i);
    }
}

// ---- Properties ----------------------------------------------------------------------

TDbAliasIdentity::TDbAliasIdentity(TEProperties* properties) : TEProperty(properties)
{
    SetName(QStringLiteral("Identity"));
    SetDataType(ftString);
    SetTitle(Res::SIdentity);
    SetTitleLevel(1);
}

Variant TDbAliasIdentity::GetValue()
{
    auto* db = dynamic_cast<TDb*>(Object());
    return db ? Variant(db->GetIdentityValue()) : Variant::null();
}

QString TDbAliasIdentity::GetText(int)
{
    auto* db = dynamic_cast<TDb*>(Object());
    if (!db) return QString();
    // Called for its effect: it may have to load the identity before the text can be read.
    db->GetIdentityValue();
    return db->IdentityText();
}

TDbAliasProperty::TDbAliasProperty(TEProperties* properties, const QString& line) : TEProperty(properties)
{
    // Split at the first "=" only, so "PATH=a=b" is the name PATH with the value "a=b". A line
    // without one is a name with an empty value.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    SetName(eq < 0 ? line : line.left(eq));
    SetTitle(Name());
    SetDataType(ftString);
    SetTitleLevel(2);
    // The editor registered for the parameter's name, looked up on first use.
    SetStaticAttrs(StaticAttrs() + TEPropertyAttributes{paEditable, paGetEditor});
    ResetValue(Variant(eq < 0 ? QString() : line.mid(eq + 1)));
}

// The engine's help text for this parameter under the driver's DB OPEN section. A hint is
// optional, so a failed lookup gives an empty one and no error.
QString TDbAliasProperty::GetHint()
{
    auto* db = dynamic_cast<TDb*>(Object());
    if (!db) return QString();
    try {
        return Session().CfgGetHelp(QStringLiteral("\\DRIVERS\\") + db->HelpDriverName() + QStringLiteral("\\DB OPEN"),
                                    Name());
    } catch (const Exception&) {
        return QString();
    }
}

} // namespace ExplDb
