// The SQL server dialects (see DbSqlDialects.h): name rules, system
// objects, type texts, key and index columns and the handlers the
// definition file binds by name.
#include "classicdbbrowser/DbSqlDialects.h"

#include "classicdbbrowser/DbSqlObjects.h"
#include "classicdbbrowser/DbSqlRules.h"

#include "data/ClientDataSet.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"

#include <cmath>
#include <optional>

namespace DbSql {

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// Adapts the shared SQL explorer to particular database servers. A dialect class changes how names
// are split and quoted, which objects count as system ones, and which handlers the definition file
// can call by name. GetPublishedMethods takes the base class's handler table first and then
// replaces or wraps entries in it. The handlers read properties of the object at hand, pass plain
// values to the functions in rules, and write the answer back as a property value or as the
// expander's text. RegisterDialects ties driver names to factories, and UnregisterDialects removes
// the same names.
template <class T>
ExplDb::TDb* MakeDialect(TExploreObject* parent)
{
    return new T(parent);
}

// Gives null for a null node and for one that is not a TEObject, so callers test the result before
// using it.
TEObject* ObjectOf(TExploreObject* node) { return dynamic_cast<TEObject*>(node); }

// A null object gives a null property, which lets callers pass on a failed lookup without a test
// of their own. The cast is unchecked and relies on the property list holding TEProperty items.
TEProperty* PropertyOf(TExploreObject* object, const QString& name)
{
    return object ? static_cast<TEProperty*>(object->Properties()->FindByName(name)) : nullptr;
}

// A missing property reads as empty text, so callers cannot tell it from a property whose text is
// empty.
QString TextOf(TExploreObject* object, const QString& name)
{
    TEProperty* p = PropertyOf(object, name);
    return p ? p->GetText(1) : QString();
}

// Gives no value in three cases: the property is missing, its value is null, or its text is not a
// whole number. "12" gives 12 while "1.5" gives nothing, and the caller picks the default with
// value_or.
std::optional<int> IntOf(TExploreObject* object, const QString& name)
{
    TEProperty* p = PropertyOf(object, name);
    if (!p) return std::nullopt;
    const Variant v = p->Value();
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A property event's clause stripping: skipped for computed properties.
void StripProperty(TEProperty* property, const char* pattern)
{
    // A computed property works out its value again on reading, so a stripped text put into it
    // would be overwritten at the next read.
    if (!property || property->Attributes().contains(paGetValue)) return;
    const Variant value = property->Value();
    if (value.isNull()) return;
    property->ResetValue(Variant(rules::StripClause(value.toString(), pattern)));
}

void StripNamed(TExploreObject* object, const QString& name, const char* pattern)
{
    StripProperty(PropertyOf(object, name), pattern);
}

// The split of the common name rules, unless the type is a system one.
bool AppliesTo(TDbSQLObjectDef* definition) { return !definition || definition->Category() != ecSystem; }

// Column objects made for a set from rows of the fields given.
void LoadRows(TEObjectSet* set, std::vector<TFieldDef> fields, std::vector<std::vector<Variant>> rows)
{
    // The rows are served through an in-memory data set, so the objects load with LoadFromCursor,
    // the same way as from a cursor over a query.
    TClientDataSet dataSet;
    dataSet.SetProvider(std::make_unique<TRowsProvider>(std::move(fields), std::move(rows)));
    dataSet.Open();
    for (; !dataSet.Eof(); dataSet.Next()) set->ObjectRef()->CreateInstance(set)->LoadFromCursor(&dataSet);
}

// The base template method of that name, then `change` on its output.
void WrapTemplate(TERootMethods& methods, const QString& name,
                  const std::function<QString(TERoot&, TERootCall&, const QString&)>& change)
{
    // The earlier handler is taken out before the insert below replaces it under the same name.
    // The new handler keeps its own copy, so it does not depend on the table afterwards.
    const TERootMethod base = methods.value(name);
    methods.insert(name, [base, change](TERoot& root, TERootCall& call) {
        QString text;
        // Without an earlier handler the change still runs, on empty text.
        if (base) {
            base(root, call);
            text = call.expander->NextExpansion();
        }
        call.expander->SetExpansion(change(root, call, text));
    });
}

// Reads the template token that follows and expands it on the object as
// an item of its own.
QString ExpandedToken(TERootCall& call)
{
    // The token is consumed from the expander even when the object cannot expand it, so the
    // template goes on after it in either case.
    call.expander->SkipBlanks();
    const QString token = call.expander->GetToken();
    auto* node = dynamic_cast<TEObjects*>(call.object);
    // Backquotes turn the bare token into a template: Owner becomes `Owner` and is expanded on the
    // object.
    return node && !token.isEmpty() ? node->ExpandTemplates(QLatin1Char('`') + token + QLatin1Char('`')) : QString();
}

} // namespace

// ---- Quillite ------------------------------------------------------------------------------

TExploreObjectClass TDbQuillite::StaticClass()
{
    // The descriptor is built on the first call and lives as long as the program, so the pointer
    // handed out stays valid and is the same each time.
    static const TExploreClass cls{"TDbQuillite", TDbSQL::StaticClass()};
    return &cls;
}

TDbQuillite::TDbQuillite(TExploreObject* parent) : TDbSQL(parent)
{
    // Object names compare without regard to case below the database.
    SetOnSetCreate([](TEObjectSet* set) {
        // Runs for a set when it is created, so a lookup by name in its children finds "Emp" when
        // asked for "EMP".
        set->Children()->SetCompareName(
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); });
    });
}

// Text is what is shown and value is what identifies the server. Both are the base name and the
// major version when the version query works.
void TDbQuillite::GetDefaultServerInfo(QString& text, QString& value)
{
    const QString base = RootId(true);
    try {
        const QString version =
            QueryForString(QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') FROM rdb$database"));
        // Keeps the part before the first dot: "5.0.1" gives 5. A version that does not start with
        // a plain number gives 0.
        const int major = version.section(QLatin1Char('.'), 0, 0).toInt();
        text = value = QStringLiteral("%1 %2").arg(base).arg(major);
    } catch (const Exception& e) {
        // A failed query does not leave this method: the message goes into the text, and the empty
        // value tells the caller that no version is known.
        text = base + Res::SUnknownVersion + e.Message();
        value.clear();
    }
}

// Two cases particular to this server are tested first, and anything else is left to the base
// class.
bool TDbQuillite::GetIsSystemObject(TExploreObject* object)
{
    TEObject* node = ObjectOf(object);
    // A trigger is recognised by its text and not by its name. Leading blanks and case do not
    // matter, so "  check (A > 0)" counts.
    if (node && node->GetObjectClass() == QLatin1String("Trigger")
        && TextOf(node, QStringLiteral("Text")).trimmed().startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive))
        return true;
    if (node && node->GetObjectCategory() == ecType) {
        const QString name = node->Name();
        // The length test comes first because at(4) needs a fifth character. RDB$12 is a system
        // type here, while RDB$ABC goes on to the base test.
        if (name.size() > 4 && name.startsWith(QLatin1String("RDB$")) && name.at(4).isDigit()) return true;
    }
    return TDbSQL::GetIsSystemObject(object);
}

// For a system type parts is left as the caller passed it. The text flag is ignored, so typed and
// stored names are split alike.
void TDbQuillite::SplitName(bool, TDbSQLObjectDef* definition, const QString& text, QStringList& parts)
{
    if (AppliesTo(definition)) parts = rules::SplitQuillite(text);
}

// The transaction is started once the base step has returned, so an exception in that step leaves
// none begun by this method.
void TDbQuillite::DoBeforeSaveOp()
{
    TDbSQL::DoBeforeSaveOp();
    StartSaveTransaction();
}

// The base table is filled first, so an insert below wins over a base handler of the same name.
// The lambdas shared between handlers are copied into them, since they outlive this call.
void TDbQuillite::GetPublishedMethods(TERootMethods& methods) const
{
    TDbSQL::GetPublishedMethods(methods);
    // Rewrites Scale in place through QuilliteScale. A null or missing Scale stays as it is, so
    // "no scale" is not turned into 0.
    const auto adjustTypeInfo = [](TExploreObject* object) {
        if (TEProperty* scale = PropertyOf(object, QStringLiteral("Scale")); scale && !scale->Value().isNull())
            scale->ResetValue(Variant(rules::QuilliteScale(scale->Value().toString().toInt())));
    };
    methods.insert(QStringLiteral("COLUMNLOADED"), [adjustTypeInfo](TERoot&, TERootCall& call) {
        StripNamed(call.object, QStringLiteral("Default"), rules::StripDefaultPattern);
        adjustTypeInfo(call.object);
    });
    // A type carries a Rule besides its Default, so the CHECK wording is stripped as well before
    // the scale is adjusted.
    methods.insert(QStringLiteral("TYPELOADED"), [adjustTypeInfo](TERoot&, TERootCall& call) {
        StripNamed(call.object, QStringLiteral("Default"), rules::StripDefaultPattern);
        StripNamed(call.object, QStringLiteral("Rule"), rules::StripCheckPattern);
        adjustTypeInfo(call.object);
    });
    methods.insert(QStringLiteral("ADJUSTTYPEINFO"),
                   [adjustTypeInfo](TERoot&, TERootCall& call) { adjustTypeInfo(call.object); });
    methods.insert(QStringLiteral("PSTRIPCHECK"),
                   [](TERoot&, TERootCall& call) { StripProperty(call.property, rules::StripCheckPattern); });
    // Builds the storage type's text from the object's own properties. EPHYSICALTYPE uses it on
    // the object itself and ETYPE on the object's type.
    const auto physical = [](TExploreObject* object) {
        const std::optional<int> code = IntOf(object, QStringLiteral("FieldType"));
        TEProperty* fieldType = PropertyOf(object, QStringLiteral("FieldType"));
        std::optional<QString> segment;
        // Stays without a value when SegmentSize is missing or null, which the rule can tell from
        // a size that is given.
        if (TEProperty* s = PropertyOf(object, QStringLiteral("SegmentSize")); s && !s->Value().isNull())
            segment = s->GetText(1);
        // A missing FieldType counts as code 0, while a missing Length or Scale is passed on as
        // missing. The callback lets the rule turn a code into a name; without an editor for the
        // property the code's digits serve, so 37 becomes "37".
        const rules::TQuillitePhysical type =
            rules::QuillitePhysicalType(code.value_or(0), IntOf(object, QStringLiteral("Length")),
                                        IntOf(object, QStringLiteral("Scale")), segment, [fieldType](int c) {
                                            // The name the FieldType value list gives the code.
                                            return fieldType && fieldType->Editor()
                                                       ? fieldType->Editor()->ValueToText(0, Variant(c))
                                                       : QString::number(c);
                                        });
        QString text = type.text;
        // A type, or an object typed by its "Type" property, follows with its
        // array dimensions when its class refers to them.
        TEObject* typed = ObjectOf(object);
        if (typed && (typed->GetObjectCategory() == ecType || PropertyOf(object, QStringLiteral("Type")))
            && typed->ObjectDef()->ObjectRefs()->FindByClass(QStringLiteral("Dimension")))
            text += typed->ExpandTemplate(QStringLiteral("{>Dimension}*"));
        return text;
    };
    methods.insert(QStringLiteral("EPHYSICALTYPE"),
                   [physical](TERoot&, TERootCall& call) { call.expander->SetExpansion(physical(call.object)); });
    // A procedure's input (Kind 0) or output (Kind 1) parameters, each as
    // two blanks and its definition text.
    const auto parameters = [](TExploreObject* object, int kind) {
        QStringList texts;
        const auto take = [&](TExploreObject* node) {
            // A child without a readable Kind is left out of both lists, so objects of other types
            // among the children do no harm.
            const std::optional<int> k = IntOf(node, QStringLiteral("Kind"));
            if (k && *k == kind) texts << QStringLiteral("  ") + node->GetObjectText(0);
        };
        const int count = object->Children()->Count();
        for (int i = 0; i < count; ++i) {
            TExploreObject* child = object->Children()->Items(i);
            // Parameters may hang directly under the object or sit inside an object set, so the
            // search goes one level down into sets and no deeper.
            if (child->InheritsFrom(TEObjectSet::StaticClass())) {
                const int inner = child->Children()->Count();
                for (int j = 0; j < inner; ++j) take(child->Children()->Items(j));
            } else {
                take(child);
            }
        }
        // The separator goes between entries and not after the last one. Definitions A INTEGER and
        // B DATE give two indented lines with a comma after the first, and no parameters give
        // empty text.
        return texts.join(QStringLiteral(",\n"));
    };
    methods.insert(QStringLiteral("EPARAMETERSIN"), [parameters](TERoot&, TERootCall& call) {
        call.expander->SetExpansion(parameters(call.object, 0));
    });
    methods.insert(QStringLiteral("EPARAMETERSOUT"), [parameters](TERoot&, TERootCall& call) {
        call.expander->SetExpansion(parameters(call.object, 1));
    });
    // Copying into another database: every property but the reference
    // "Type"; the copy takes the target database's type of the same name
    // when the source's type is the user's.
    methods.insert(QStringLiteral("COPYWITHDOMAIN"), [](TERoot& root, TERootCall& call) {
        // The call's object is the copy being filled and its sender is the object copied from.
        // Nothing is done unless both are TEObjects.
        auto* copy = dynamic_cast<TEObjects*>(call.object);
        auto* source = dynamic_cast<TEObjects*>(call.sender);
        if (!copy || !source) return;
        const int count = source->Properties()->Count();
        for (int i = 0; i < count; ++i) {
            auto* property = static_cast<TEProperty*>(source->Properties()->Items(i));
            // A reference named Type points at an object of the source database, so it is looked
            // up anew in the target below. A plain property that happens to be named Type is
            // copied like the others.
            if (!(property->Name() == QLatin1String("Type") && dynamic_cast<TERefProp*>(property)))
                copy->CopyPropertyByName(property);
        }
        auto* sourceRoot = dynamic_cast<TDbSQL*>(source->Root());
        TExploreObject* type = sourceRoot ? sourceRoot->GetType(source) : nullptr;
        // Ends here when there is no type, when the source is itself the type, or when the type is
        // a system one. The null test must stay first: it also covers a source root that is not a
        // TDbSQL, which the last test would use.
        if (!type || type == source || sourceRoot->GetIsSystemObject(type)) return;
        // The cast is unchecked, so this handler must run with a TDbSQL as its root.
        auto& target = static_cast<TDbSQL&>(root);
        TExploreObject* own = nullptr;
        const int sets = target.Children()->Count();
        // Looks through the sets of the type category and stops at the first type with a matching
        // name. If the target has none, own stays null and the copy's Type is not touched.
        for (int i = 0; i < sets && !own; ++i) {
            TExploreObject* set = target.Children()->Items(i);
            if (set->InheritsFrom(TEObjectSet::StaticClass()) && set->Category() == ecType)
                own = set->Children()->FindByName(type->Name());
        }
        // Set as a copy's value is: the link follows, the property is changed.
        if (auto* typeProperty = dynamic_cast<TERefProp*>(PropertyOf(copy, QStringLiteral("Type")));
            own && typeProperty) {
            typeProperty->ResetValue(OToV(own));
            typeProperty->SetState(esModified);
        }
    });
    methods.insert(QStringLiteral("PRESETTYPE"), [](TERoot&, TERootCall& call) {
        // Clears the reference to null before a type is chosen, and does nothing for an object
        // without a Type property.
        if (TEProperty* type = PropertyOf(call.object, QStringLiteral("Type"))) type->ResetValue(Variant::null());
    });
    // The type's storage values, or none without a type; the database's
    // validity is pending until it is checked again.
    methods.insert(QStringLiteral("PSETTYPE"), [](TERoot& root, TERootCall& call) {
        auto& sql = static_cast<TDbSQL&>(root);
        TExploreObject* type = sql.GetType(call.object);
        // GetType gives the object itself when the object is a type. There is nothing to copy
        // then, but the database still has to be checked again.
        if (type == call.object) {
            root.SetValid(vsPending);
            return;
        }
        // A storage value that the new type lacks is set to null and not kept. Changing from a
        // type with Length 20 to one without a Length leaves Length null, so nothing of the old
        // type remains.
        for (const char* name : {"FieldType", "SubType", "Length", "Scale"}) {
            TEProperty* own = PropertyOf(call.object, QString::fromLatin1(name));
            if (!own) continue;
            TEProperty* from = type ? PropertyOf(type, QString::fromLatin1(name)) : nullptr;
            own->ResetValue(from ? from->Value() : Variant::null());
        }
        root.SetValid(vsPending);
    });
    methods.insert(QStringLiteral("ETYPE"), [physical](TERoot& root, TERootCall& call) {
        auto& sql = static_cast<TDbSQL&>(root);
        TExploreObject* type = sql.GetType(call.object);
        // A user's type is written by its name. For a system type, for an object that is a type
        // itself and for one without a type, the storage text is written instead.
        if (type && type != call.object && !sql.GetIsSystemObject(type)) {
            call.expander->SetExpansion(type->Name());
            return;
        }
        call.expander->SetExpansion(physical(type ? type : call.object));
    });
}

// ---- Oracle --------------------------------------------------------------------------------

TExploreObjectClass TDbOracle::StaticClass()
{
    static const TExploreClass cls{"TDbOracle", TDbSQL::StaticClass()};
    return &cls;
}

// A check constraint whose text ends in IS NOT NULL is treated as a system object, as it restates
// a column's own NOT NULL. "A IS NOT NULL AND B > 0" does not end that way and goes on to the base
// test.
bool TDbOracle::GetIsSystemObject(TExploreObject* object)
{
    TEObject* node = ObjectOf(object);
    if (node && node->GetObjectClass() == QLatin1String("CheckConstraint")
        && TextOf(node, QStringLiteral("Text")).trimmed().endsWith(QLatin1String(" IS NOT NULL"), Qt::CaseInsensitive))
        return true;
    return TDbSQL::GetIsSystemObject(object);
}

// Allows a rename within the user's own schema, and only if the base class allows it too.
bool TDbOracle::CanRename(TExploreObject* object)
{
    if (!TDbSQL::CanRename(object)) return false;
    TEObject* node = ObjectOf(object);
    QStringList parts;
    if (node) {
        // SplitName hands over ownership of the error it returns, so it is deleted here. The error
        // itself does not forbid the rename; the parts found decide.
        if (ERuDError* error = node->ObjectDef()->SplitName(false, node->Name(), parts)) delete error;
    }
    // A name without an owner passes. With an owner, HR.EMP passes when the connected user is HR,
    // and the comparison is exact in case.
    return parts.size() <= 1 || parts.first() == GetUserName();
}

void TDbOracle::SplitName(bool textFlag, TDbSQLObjectDef* definition, const QString& text, QStringList& parts)
{
    if (AppliesTo(definition)) parts = rules::SplitUpperTyped(text, textFlag);
}

// The base step runs first because it may change the parts, and quoting has to apply to the final
// ones. Without the text flag, or for a system type, the parts stay as the base left them.
void TDbOracle::QualifyName(bool textFlag, TDbSQLObjectDef* definition, QStringList& parts)
{
    TDbSQL::QualifyName(textFlag, definition, parts);
    if (textFlag && AppliesTo(definition)) {
        for (QString& part : parts) part = rules::QualifyPart(part, rules::TIdentCase::Upper);
    }
}

void TDbOracle::GetPublishedMethods(TERootMethods& methods) const
{
    TDbSQL::GetPublishedMethods(methods);
    WrapTemplate(methods, QStringLiteral("ETYPE"), [](TERoot&, TERootCall& call, const QString& type) {
        // Precision and scale are looked at for NUMBER alone. Another type, such as DATE, keeps
        // the text of the base template.
        if (type.compare(QLatin1String("NUMBER"), Qt::CaseInsensitive) != 0) return type;
        return rules::OracleTypeText(type, TextOf(call.object, QStringLiteral("Precision")),
                                     TextOf(call.object, QStringLiteral("Scale")));
    });
    // A package body is named after its package.
    WrapTemplate(methods, QStringLiteral("EDEFAULTNAME"), [](TERoot&, TERootCall& call, const QString& name) {
        // The fixed name is given only to a package body that has no name yet. Other objects, and
        // bodies already named, keep the base template's name.
        if (call.object->ObjectClass().compare(QLatin1String("PackageBody"), Qt::CaseInsensitive) == 0
            && call.object->Name().isEmpty())
            return QStringLiteral("Package1");
        return name;
    });
    // "PUBLIC SYNONYM name" for a public synonym, " SYNONYM owner.name" otherwise.
    methods.insert(QStringLiteral("ESYNONYMNAME"), [](TERoot&, TERootCall& call) {
        const QString full = ExpandedToken(call);
        QList<rules::TNamePart> parts;
        // A name that cannot be split leaves parts empty. It then counts as not public and is
        // written as it was expanded.
        try {
            parts = rules::SplitParts(full);
        } catch (const Exception&) {
        }
        // PUBLIC.EMP gives "PUBLIC SYNONYM EMP", dropping the owner, and HR.EMP gives " SYNONYM
        // HR.EMP". The leading blank in the second form is part of the result.
        const bool isPublic =
            parts.size() == 2 && parts.first().text.compare(QLatin1String("PUBLIC"), Qt::CaseInsensitive) == 0;
        call.expander->SetExpansion(isPublic ? QStringLiteral("PUBLIC SYNONYM %1").arg(parts.last().text)
                                             : QStringLiteral(" SYNONYM %1").arg(full));
    });
    methods.insert(QStringLiteral("PSTRIPWHEN"),
                   [](TERoot&, TERootCall& call) { StripProperty(call.property, rules::StripWhenPattern); });
    methods.insert(QStringLiteral("SNAPSHOTLOADED"), [](TERoot&, TERootCall& call) {
        // Trims the blanks around the query's text. A null query is left null and does not become
        // empty text.
        if (TEProperty* query = PropertyOf(call.object, QStringLiteral("QUERY")); query && !query->Value().isNull())
            query->ResetValue(Variant(query->Value().toString().trimmed()));
    });
    methods.insert(QStringLiteral("TRIGGERLOADED"), [](TERoot&, TERootCall& call) {
        TEProperty* type = PropertyOf(call.object, QStringLiteral("TRIGGER_TYPE"));
        if (!type) return;
        // The text is read before TRIGGER_TYPE is overwritten, since both results come from it.
        // "AFTER EACH ROW" gives WhenEvent true and type ROW; "BEFORE STATEMENT" gives false and
        // STATEMENT.
        const QString text = type->GetText(1);
        if (TEProperty* when = PropertyOf(call.object, QStringLiteral("WhenEvent")))
            when->ResetValue(Variant(text.startsWith(QLatin1String("AFTER"), Qt::CaseInsensitive)));
        type->ResetValue(Variant(text.contains(QLatin1String("STATEMENT"), Qt::CaseInsensitive)
                                     ? QStringLiteral("STATEMENT")
                                     : QStringLiteral("ROW")));
    });
}

// ---- SQL Server family ------------------------------------------------------------------------

TExploreObjectClass TDbSQLServer::StaticClass()
{
    static const TExploreClass cls{"TDbSQLServer", TDbSQL::StaticClass()};
    return &cls;
}

// Names the family's class as parent, as the Sybase class does, so objects of both servers also
// count as TDbSQLServer.
TExploreObjectClass TDbMSSQL::StaticClass()
{
    static const TExploreClass cls{"TDbMSSQL", TDbSQLServer::StaticClass()};
    return &cls;
}

TExploreObjectClass TDbSybase::StaticClass()
{
    static const TExploreClass cls{"TDbSybase", TDbSQLServer::StaticClass()};
    return &cls;
}

// Handlers shared by both servers of the family. Where the servers differ, the code asks
// KeyColumnPrefix, so a derived class can change the behaviour without a handler of its own.
void TDbSQLServer::GetPublishedMethods(TERootMethods& methods) const
{
    TDbSQL::GetPublishedMethods(methods);
    WrapTemplate(methods, QStringLiteral("ETYPE"), [](TERoot& root, TERootCall& call, const QString& text) {
        TExploreObject* type = static_cast<TDbSQL&>(root).GetType(call.object);
        if (!type) return text;
        const bool isType = type == call.object;
        // A usertype above 99 keeps the base template's text: 100 does, 99 does not. When the
        // object is itself the type this test is skipped, so its storage text is written.
        if (!isType && IntOf(type, QStringLiteral("usertype")).value_or(0) > 99) return text;
        // The length, precision and scale come from the type found by GetType and not from the
        // object that uses it.
        return rules::SqlServerTypeText(text, IntOf(type, QStringLiteral("type")).value_or(0),
                                        IntOf(type, QStringLiteral("Length")), IntOf(type, QStringLiteral("Precision")),
                                        IntOf(type, QStringLiteral("Scale")));
    });
    // Acts as the object's owner while its statements run: "setuser" and
    // the owner as a quoted value; nothing for the user's own objects.
    methods.insert(QStringLiteral("ESETUSER"), [](TERoot& root, TERootCall& call) {
        const QString owner = ExpandedToken(call);
        // Compared exactly, so an owner that differs in case from the user name still gets a
        // setuser statement.
        if (owner == static_cast<TDbSQL&>(root).GetUserName()) {
            call.expander->SetExpansion(QString());
            return;
        }
        // Quotes inside the owner are doubled to keep the literal whole: d'x becomes setuser
        // 'd''x'. An empty owner gives a bare setuser, which returns to the original user.
        call.expander->SetExpansion(
            owner.isEmpty() ? QStringLiteral("setuser ")
                            : QStringLiteral("setuser '%1'").arg(QString(owner).replace(u'\'', QStringLiteral("''"))));
    });
    // The columns of a key, 1 to its column count, numbered by the key's
    // column-number properties.
    methods.insert(QStringLiteral("GETKEYCOLUMNS"), [](TERoot& root, TERootCall& call) {
        auto* set = dynamic_cast<TEObjectSet*>(call.object);
        // The handler fills a set of columns. A set that is still new has no key stored on the
        // server to read from.
        if (!set || set->State() == esNew) return;
        TExploreObject* key = set->Owner();
        const QString prefix = static_cast<TDbSQLServer&>(root).KeyColumnPrefix();
        // The rule asks for the column number at position i. With the prefix "fokey" that reads
        // fokey1, fokey2 and so on. A missing count or number is passed as 0.
        const QList<rules::TKeyColumn> columns =
            rules::SqlServerKeyColumns(IntOf(key, QStringLiteral("keycnt")).value_or(0),
                                       [&](int i) { return IntOf(key, prefix + QString::number(i)).value_or(0); });
        std::vector<std::vector<Variant>> rows;
        for (const rules::TKeyColumn& c : columns) rows.push_back({Variant(c.itemNo), Variant(c.colNo)});
        // The fields must be listed in the same order as the values in each row: the item number,
        // then the column number.
        LoadRows(set,
                 {TFieldDef(QStringLiteral("ItemNo"), ftInteger, 0), TFieldDef(QStringLiteral("ColNo"), ftInteger, 0)},
                 std::move(rows));
    });
    // A default bound to the column alone (a system object) is written
    // with the column: " DEFAULT " and its text.
    methods.insert(QStringLiteral("EDEFAULT"), [](TERoot& root, TERootCall& call) {
        auto* object = ObjectOf(call.object);
        // The reference is followed only when the object has a Default property. Otherwise the
        // target is null and the expansion ends up empty.
        TExploreObject* target = object && PropertyOf(object, QStringLiteral("Default"))
                                     ? object->GetPTarget(QStringLiteral("Default"))
                                     : nullptr;
        // A default that is an object in its own right is not written here, so the column's text
        // does not repeat it.
        if (target && root.GetIsSystemObject(target)) {
            TEProperty* text = PropertyOf(target, QStringLiteral("Text"));
            call.expander->SetExpansion(QStringLiteral(" DEFAULT ") + (text ? text->GetText(0) : QString()));
            return;
        }
        call.expander->SetExpansion(QString());
    });
    // Returns a handler that remembers which server it is for. The forms are tried in turn, and
    // the first that fits sets the value and ends.
    const auto defaultText = [](bool sybase) {
        return [sybase](TERoot&, TERootCall& call) {
            TEProperty* p = call.property;
            if (!p || p->Attributes().contains(paGetValue) || p->Value().isNull()) return;
            const QString text = p->Value().toString();
            if (sybase && text.startsWith(QLatin1String("DEFAULT "), Qt::CaseInsensitive)) {
                // Eight characters are the length of "DEFAULT " with its blank, so "DEFAULT 0"
                // becomes "0".
                p->ResetValue(Variant(text.mid(8).trimmed()));
                return;
            }
            if (text.trimmed().startsWith(QLatin1Char('('))) {
                p->ResetValue(Variant(query::StripParens(text)));
                return;
            }
            // The object comes from the call, or from the property when the call has none.
            auto* object = ObjectOf(call.object ? call.object : p->Object());
            auto* def = object ? dynamic_cast<TDbSQLObjectDef*>(object->ObjectDef()) : nullptr;
            RegExp::TRegularExpression* re = def ? def->TextRE() : nullptr;
            // The object type's text expression must match and have a second group, which is taken
            // as the default's value. The count is tested before GetMatch, and a text that does
            // not match is left unchanged.
            if (re && re->Match(kx::toAnsi(text)) && re->MatchCount() > 2)
                p->ResetValue(Variant(kx::fromAnsi(re->GetMatch(2)).trimmed()));
        };
    };
    // The prefix is asked once, while the table is built, so the choice is fixed for this table.
    // GETKEYCOLUMNS asks for it at each call.
    methods.insert(QStringLiteral("PGETDEFAULTTEXT"), defaultText(KeyColumnPrefix() == QLatin1String("fokey")));
}

// A default with bit 0x800 set in its category counts as a system object: 2049 has the bit and
// 1024 does not. EDEFAULT relies on this answer to write such a default together with its column.
bool TDbMSSQL::GetIsSystemObject(TExploreObject* object)
{
    TEObject* node = ObjectOf(object);
    if (node && node->GetObjectClass() == QLatin1String("Default") && node->GetObjectCategory() == ecExpression
        && (IntOf(node, QStringLiteral("category")).value_or(0) & 0x800))
        return true;
    return TDbSQL::GetIsSystemObject(object);
}

bool TDbSybase::GetIsSystemObject(TExploreObject* object)
{
    // The bit with value 2 in status2 decides: 3 has it and 1 does not. A missing status2 counts
    // as 0, which leaves the index to the base test.
    TEObject* node = ObjectOf(object);
    if (node && node->GetObjectCategory() == ecIndex && (IntOf(node, QStringLiteral("status2")).value_or(0) & 2))
        return true;
    return TDbSQL::GetIsSystemObject(object);
}

void TDbSybase::GetPublishedMethods(TERootMethods& methods) const
{
    TDbSQLServer::GetPublishedMethods(methods);
    methods.insert(QStringLiteral("PSTRIPCHECK"),
                   [](TERoot&, TERootCall& call) { StripProperty(call.property, rules::StripCheckPattern); });
}

// ---- Informix ------------------------------------------------------------------------------

TExploreObjectClass TDbInformix::StaticClass()
{
    static const TExploreClass cls{"TDbInformix", TDbSQL::StaticClass()};
    return &cls;
}

// SplitName and QualifyName both read the ANSI flag, so names handled before and after a change of
// it may come out differently.
void TDbInformix::SetFlags(bool ansi, bool online, bool logging)
{
    ansi_ = ansi;
    online_ = online;
    logging_ = logging;
}

void TDbInformix::GetDefaultServerInfo(QString& text, QString& value)
{
    TDbSQL::GetDefaultServerInfo(text, value);
    // The engine here reports none of the database's options: each read
    // fails, which the identity shows with the engine's code.
    SetFlags(false, false, false);
    // The flags are set before this test, so they are reset even when the base class gave no text
    // to extend.
    if (text.isEmpty()) return;
    // Adds ", 0?" once for each of the three options, so a text "Server 7" becomes "Server 7, 0?,
    // 0?, 0?".
    for (int i = 0; i < 3; ++i) text = QStringLiteral("%1, %2?").arg(text).arg(0);
}

void TDbInformix::SplitName(bool textFlag, TDbSQLObjectDef* definition, const QString& text, QStringList& parts)
{
    if (AppliesTo(definition)) parts = rules::SplitInformix(text, textFlag, ansi_);
}

void TDbInformix::QualifyName(bool textFlag, TDbSQLObjectDef* definition, QStringList& parts)
{
    TDbSQL::QualifyName(textFlag, definition, parts);
    // Only a name of exactly two parts goes through the server's rule. The rule returns one joined
    // text, which is split at the dots because the caller expects parts.
    if (textFlag && AppliesTo(definition) && parts.size() == 2)
        parts = rules::QualifyInformix(parts, ansi_).split(QLatin1Char('.'));
}

void TDbInformix::GetPublishedMethods(TERootMethods& methods) const
{
    TDbSQL::GetPublishedMethods(methods);
    WrapTemplate(methods, QStringLiteral("ETYPE"), [](TERoot&, TERootCall& call, const QString& text) {
        // Missing properties count as 0, so the last argument is true only when colmin really
        // holds -1.
        return rules::InformixTypeText(text, IntOf(call.object, QStringLiteral("Type")).value_or(0),
                                       IntOf(call.object, QStringLiteral("Length")).value_or(0),
                                       IntOf(call.object, QStringLiteral("colmin")).value_or(0) == -1);
    });
    // Index and key columns from part1, part2, ... (a key's from its index).
    const auto columns = [](TERoot&, TERootCall& call, bool key) {
        auto* set = dynamic_cast<TEObjectSet*>(call.object);
        if (!set || set->State() == esNew) return;
        TExploreObject* owner = set->Owner();
        // A key has no part properties of its own, so they are read from the index it refers to.
        // Without an index the owner is null, the loop below ends at once and no columns are
        // loaded.
        if (key) owner = ObjectOf(owner) ? ObjectOf(owner)->GetPTarget(QStringLiteral("Index")) : nullptr;
        QList<int> parts;
        for (int k = 1;; ++k) {
            TEProperty* p = PropertyOf(owner, QStringLiteral("part") + QString::number(k));
            // The first missing or nil part ends the list. With part1 and part2 set and part3 nil
            // there are two columns, and later parts are not looked at.
            if (!p || ExplDb::TDbObjectRef::IsNilReference(p)) break;
            parts << p->Value().toString().toInt();
        }
        std::vector<std::vector<Variant>> rows;
        // Descending is passed as a number to match the integer field declared below. The DB2
        // handler uses a one-character text for the field of the same name.
        for (const rules::TKeyColumn& c : rules::InformixIndexColumns(parts))
            rows.push_back({Variant(c.itemNo), Variant(c.colNo), Variant(c.descending.toInt())});
        LoadRows(set,
                 {TFieldDef(QStringLiteral("ItemNo"), ftInteger, 0), TFieldDef(QStringLiteral("ColNo"), ftInteger, 0),
                  TFieldDef(QStringLiteral("Descending"), ftInteger, 0)},
                 std::move(rows));
    };
    methods.insert(QStringLiteral("GETINDEXCOLUMNS"),
                   [columns](TERoot& root, TERootCall& call) { columns(root, call, false); });
    methods.insert(QStringLiteral("GETKEYCOLUMNS"),
                   [columns](TERoot& root, TERootCall& call) { columns(root, call, true); });
}

// ---- DB2 -----------------------------------------------------------------------------------

TExploreObjectClass TDbDB2::StaticClass()
{
    static const TExploreClass cls{"TDbDB2", TDbSQL::StaticClass()};
    return &cls;
}

void TDbDB2::SplitName(bool textFlag, TDbSQLObjectDef* definition, const QString& text, QStringList& parts)
{
    if (AppliesTo(definition)) parts = rules::SplitUpperTyped(text, textFlag);
}

// As for Oracle, the base step comes first and the parts are then quoted for upper-case names, but
// only in text that is to be written out.
void TDbDB2::QualifyName(bool textFlag, TDbSQLObjectDef* definition, QStringList& parts)
{
    TDbSQL::QualifyName(textFlag, definition, parts);
    if (textFlag && AppliesTo(definition)) {
        for (QString& part : parts) part = rules::QualifyPart(part, rules::TIdentCase::Upper);
    }
}

void TDbDB2::GetPublishedMethods(TERootMethods& methods) const
{
    TDbSQL::GetPublishedMethods(methods);
    // Replaces the base template's handler without calling it, so the whole type text is made
    // here.
    methods.insert(QStringLiteral("ETYPE"), [](TERoot& root, TERootCall& call) {
        auto& sql = static_cast<TDbSQL&>(root);
        TExploreObject* type = sql.GetType(call.object);
        if (!type) {
            call.expander->SetExpansion(QString());
            return;
        }
        const bool isType = type == call.object;
        // A type whose METATYPE is not S is written by its name. A missing METATYPE reads as empty
        // and so goes the same way, while a type object itself goes on to its storage text.
        if (!isType && TextOf(type, QStringLiteral("METATYPE")) != QLatin1String("S")) {
            call.expander->SetExpansion(type->Name());
            return;
        }
        rules::TDb2Type t;
        t.qualifiedName = type->Name();
        t.typeId = IntOf(type, QStringLiteral("TYPEID")).value_or(0);
        t.length = TextOf(type, QStringLiteral("Length"));
        t.scale = TextOf(type, QStringLiteral("Scale"));
        // A missing code page is given as -1, so the rule can tell it from a code page of 0.
        t.codePage = IntOf(type, QStringLiteral("CODEPAGE")).value_or(-1);
        t.isTypeObject = isType;
        call.expander->SetExpansion(rules::Db2TypeText(t));
    });
    methods.insert(QStringLiteral("GETINDEXCOLUMNS"), [](TERoot&, TERootCall& call) {
        auto* set = dynamic_cast<TEObjectSet*>(call.object);
        if (!set || set->State() == esNew) return;
        TExploreObject* index = set->Owner();
        std::vector<std::vector<Variant>> rows;
        // The columns come from the index's COLNAMES text and are known by name. That is why the
        // field here is ColName and not the ColNo used by the other dialects.
        for (const rules::TKeyColumn& c : rules::Db2IndexColumns(TextOf(index, QStringLiteral("COLNAMES")),
                                                                 IntOf(index, QStringLiteral("COLCOUNT")).value_or(0)))
            rows.push_back({Variant(c.itemNo), Variant(c.name), Variant(c.descending)});
        LoadRows(set,
                 {TFieldDef(QStringLiteral("ItemNo"), ftInteger, 0),
                  TFieldDef(QStringLiteral("ColName"), ftString, 128),
                  TFieldDef(QStringLiteral("Descending"), ftString, 1)},
                 std::move(rows));
    });
}

// ---- Registration --------------------------------------------------------------------------

namespace {
// RegisterDialects picks these names by position, so a new dialect needs an entry here and a
// matching line there. The array is filled during program start, so registration must not run from
// another file's static initialiser.
const QString kDriverNames[] = {QStringLiteral("QUILLITE"), QStringLiteral("ORACLE"),   QStringLiteral("MSSQL"),
                                QStringLiteral("SYBASE"),   QStringLiteral("INFORMIX"), QStringLiteral("DB2")};
} // namespace

// TDbSQLServer gets no driver name, as it only serves as the base of the MSSQL and Sybase classes.
void RegisterDialects()
{
    ExplDb::RegisterDbExplorer(MakeDialect<TDbQuillite>, kDriverNames[0]);
    ExplDb::RegisterDbExplorer(MakeDialect<TDbOracle>, kDriverNames[1]);
    ExplDb::RegisterDbExplorer(MakeDialect<TDbMSSQL>, kDriverNames[2]);
    ExplDb::RegisterDbExplorer(MakeDialect<TDbSybase>, kDriverNames[3]);
    ExplDb::RegisterDbExplorer(MakeDialect<TDbInformix>, kDriverNames[4]);
    ExplDb::RegisterDbExplorer(MakeDialect<TDbDB2>, kDriverNames[5]);
}

void UnregisterDialects()
{
    // Walks the whole name table, so a name added there is also removed here.
    for (const QString& name : kDriverNames) ExplDb::UnregisterDbExplorer(name);
}

} // namespace DbSql
