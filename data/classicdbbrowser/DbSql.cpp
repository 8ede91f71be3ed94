// The SQL root: its object types, the catalog model, the listing queries,
// the identity, the user name and the save brackets (see DbSql.h).
#include "classicdbbrowser/DbSql.h"

#include "classicdbbrowser/DbSqlObjects.h"
#include "classicdbbrowser/DbSqlRules.h"
#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/RudCtrl.h"

#include "rtl/Exceptions.h"

#include <memory>

namespace DbSql {

using namespace DbExplIF;
using namespace ExplDx;

QString SqlItem(TDbSQL* root, const QString& key) { return RudCtrl::RequiresMDManager()->GetItem(root, key); }

QStringList SqlItems(TDbSQL* root, const QString& key) { return RudCtrl::RequiresMDManager()->GetItems(root, key); }

// ---- The dictionary --------------------------------------------------------------------

TDictionary::~TDictionary() { Clear(); }

// Returns the known definition or builds one by querying the database. The new object can be
// released without being stored here because the TDbSQLTableDef constructor has already inserted
// it into tables_.
TDbSQLTableDef* TDictionary::Get(const QString& name)
{
    if (TDbSQLTableDef* found = Find(name)) return found;
    auto table = std::make_unique<TDbSQLTableDef>(root_, name);
    return table.release();
}

void TDictionary::Clear()
{
    // Object definitions refer to table definitions, for instance through a join field's target
    // table, so they are cleared before the tables are deleted.
    if (root_->ObjectDefs()) root_->ObjectDefs()->Clear();
    // Walks a copy, because each deletion runs ~TDbSQLTableDef, which removes its own entry from
    // tables_ and would change the map during the loop.
    const QList<TDbSQLTableDef*> tables = tables_.values();
    for (TDbSQLTableDef* t : tables) delete t;
    tables_.clear();
}

// ---- Catalog tables ------------------------------------------------------------------

TDbSQLTableDef::TDbSQLTableDef(TDbSQL* root, const QString& table) : TEBaseObjectDef(root, table)
{
    // The query returns no rows; it is run only for its field list, from which each column's name,
    // type and size become a property definition.
    TQuery query;
    root->GetTableQuery(table, &query);
    root->ExecuteQuery(&query);
    for (int i = 0; i < query.FieldCount(); ++i) {
        TDataSetField* field = query.Fields(i);
        auto* def = new TETablePropDef(propDefs_.get());
        def->GetFieldInfo(TFieldDef(field->FieldName(), field->DataType(), field->Size()));
        def->SetBaseName(field->FieldName());
        def->SetProp(FieldPropClass);
    }
    Describe();
    filter_ = Item(QStringLiteral("FilterSystemObjects"));
    // Registration comes last: if the query or a later step throws, the dictionary is not left
    // with an entry for a half-built object.
    dictionary_ = root->Dictionary();
    dictionary_->tables_.insert(table, this);
}

TDbSQLTableDef::~TDbSQLTableDef()
{
    if (dictionary_) dictionary_->tables_.remove(ObjectClass());
}

// ---- Property definitions ----------------------------------------------------------------

void TEBasedPropDef::CreateBase(TEPropertyDefs* source, const QString& column)
{
    // The cast gives null both for a missing column and for one that is not a TESQLPropDef, so
    // both end in the same error. base_ points at the entry found in source, not at a copy.
    auto* base = dynamic_cast<TESQLPropDef*>(source->FindByName(column));
    if (!base) RuDErrorFmt(Res::SPropNotExist, {column});
    Assign(base);
    SetName(base->Name());
    base_ = base;
}

// ---- The root ------------------------------------------------------------------------

TExploreObjectClass TDbSQL::StaticClass()
{
    static const TExploreClass cls{"TDbSQL", ExplDb::TDb::StaticClass()};
    return &cls;
}

TDbSQL::TDbSQL(TExploreObject* parent)
    : TDb(parent), dictionary_(std::make_unique<TDictionary>(this)), query_(std::make_unique<TQueryScript>())
{
    // The cast holds because the hook is installed on a TDbSQL and is meant to be called with that
    // same root.
    OnGetIdentity = [](ExplDb::TDb* db) { static_cast<TDbSQL*>(db)->LoadServerIdentity(); };
}

// Empties the dictionary while the root is still whole. The dictionary's own destructor clears
// once more during member destruction and then finds no tables left.
TDbSQL::~TDbSQL() { dictionary_->Clear(); }

// Builds the definition of an object class from its "Definition" metadata item, which is split
// into a kind and a text. "Root" gives a definition based on a catalog table, "Dataset" one that
// brings its own SQL; a missing item or another kind is an error. The caller receives ownership.
TEObjectDef* TDbSQL::CreateDef(const QString& objectClass)
{
    const QString item = SqlItem(this, RudCtrl::MDKey({objectClass, QStringLiteral("Definition")}));
    if (item.isEmpty()) RuDErrorFmt(Res::SNoDefined, {QStringLiteral("definition"), objectClass});
    const QString kind = ExplMisc::NameOf(item);
    const QString text = ExplMisc::ValueOf(item);
    std::unique_ptr<TDbSQLObjectDef> def;
    if (kind == QLatin1String("Root")) def = std::make_unique<TDbSQLTableObjectDef>(this, objectClass, text);
    else if (kind == QLatin1String("Dataset")) def = std::make_unique<TDbSQLDatasetObjectDef>(this, objectClass, text);
    else RuDErrorFmt(Res::SNoDefined, {QStringLiteral("definition pointer"), objectClass});
    return def.release();
}

// Opens the listing of a set in one of two ways. A dataset definition supplies its SQL, whose
// templates are expanded for the set's owner; for other definitions CreateQueryFromObjectRef
// composes the statement with templates already expanded, so it goes straight to ExecuteQuery. The
// query is freed if execution throws, otherwise it passes to the caller.
TDataSet* TDbSQL::CreateDataset(TEObjectSet* set)
{
    auto query = std::make_unique<TQuery>();
    TEObjectRef* ref = set->ObjectRef();
    if (auto* dataset = dynamic_cast<TDbSQLDatasetObjectDef*>(ref->TargetDef())) {
        query->SetSQL(dataset->SQL());
        ExecuteInContext(set->Owner(), query.get());
    } else {
        CreateQueryFromObjectRef(set->Owner(), ref, query.get());
        ExecuteQuery(query.get());
    }
    return query.release();
}

void TDbSQL::GetTableQuery(const QString& table, TQuery* query)
{
    // The metadata may narrow the columns that are read. Without such an item, table T gives
    // SELECT * FROM T WHERE 0=1; the false condition keeps rows out while the field descriptions
    // still arrive.
    QString columns = SqlItem(this, RudCtrl::MDKey({table, QStringLiteral("Dataset")}));
    if (columns.isEmpty()) columns = QStringLiteral("*");
    query->SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE 0=1").arg(columns, table));
}

void TDbSQL::ExecuteInContext(TExploreObject* object, TQuery* query)
{
    // Templates need a TEObjects to be expanded against; for a null object or one of another type
    // the SQL runs as it stands.
    if (auto* node = dynamic_cast<TEObjects*>(object))
        query->SetSQL(node->ExpandTemplates(query->SQL().join(QLatin1Char('\n'))));
    ExecuteQuery(query);
}

QString TDbSQL::QueryForString(const QString& sql)
{
    TQuery query;
    query.SetSQL(sql);
    ExecuteQuery(&query);
    // The statement must yield exactly one column, so two columns are an error just like a query
    // that did not open. No rows is a valid answer and gives a null string; of several rows only
    // the first counts.
    if (!query.Active() || query.FieldCount() != 1)
        RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Bad string query: ") + sql);
    if (query.IsEmpty()) return QString();
    query.First();
    return query.Fields(0)->AsString();
}

QString TDbSQL::ConstraintText(TJunction junction, const QString& alias, const Variant& value, const QString& op,
                               TEPropertyDef* property)
{
    // The condition has to name the database column, so a non-empty base name takes precedence
    // over the property's own name.
    QString name = property->Name();
    if (auto* sql = dynamic_cast<TESQLPropDef*>(property); sql && !sql->BaseName().isEmpty()) name = sql->BaseName();
    return query::ConstraintText(junction, alias, value, op, name, property->DataType(),
                                 [this](TFieldType type, const Variant& v) { return ValueText(type, v); });
}

// Composes the listing statement for a reference to a table-based object class: the columns come
// from the property definitions, the conditions from the definition and from the reference itself.
// It only sets the SQL; running it is left to the caller.
void TDbSQL::CreateQueryFromObjectRef(TExploreObject* object, TEObjectRef* ref, TQuery* query)
{
    auto* def = dynamic_cast<TDbSQLTableObjectDef*>(ref->TargetDef());
    if (!def)
        RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("DbSQL: Not a table object: ") + ref->TargetClass());
    QList<query::TListColumn> columns;
    TEPropertyDefs* defs = def->PropDefs();
    for (int i = 0; i < defs->Count(); ++i) {
        auto* prop = dynamic_cast<TESQLPropDef*>(defs->Items(i));
        // Properties with no column behind them cannot be selected: those that are not SQL
        // properties, those without a base name, and template properties.
        if (!prop || prop->BaseName().isEmpty() || dynamic_cast<TDbSQLTemplatePropDef*>(prop)) continue;
        query::TListColumn column{prop->BaseName(), QString(), {}};
        if (auto* join = dynamic_cast<TDbJoinField*>(prop)) {
            column.joinTable = join->TargetTable()->ObjectClass();
            column.joinPairs = join->Pairs();
        }
        columns << column;
    }
    auto* context = dynamic_cast<TEObjects*>(object);
    // Without a usable object the templates are expanded against the root.
    if (!context) context = this;
    QStringList conditions;
    // Blank conditions are dropped before expansion, so an unset filter adds nothing to the
    // statement.
    const auto add = [&](const QString& condition) {
        if (!condition.trimmed().isEmpty()) conditions << context->ExpandTemplates(condition);
    };
    // The filter that hides system objects applies only while the root is not set to show them;
    // the constraint tying rows to a parent needs an actual object.
    if (!SystemObjects()) add(def->FilterSystemObjects());
    add(def->Values());
    if (auto* constraint = dynamic_cast<TDbConstraintRef*>(ref); constraint && object)
        add(constraint->ConstraintText(object));
    query->SetSQL(query::ListingQuery(def->RootDef()->ObjectClass(), columns, conditions));
}

TExploreObject* TDbSQL::GetType(TExploreObject* object)
{
    // An object that is itself a type answers with itself; any other TEObject is asked for the
    // target of its "Type" reference.
    if (auto* node = dynamic_cast<TEObject*>(object)) {
        if (node->GetObjectCategory() == ecType) return node;
        return node->GetPTarget(QStringLiteral("Type"));
    }
    return nullptr;
}

// Reads the name once and keeps it until DoRefresh. The separate flag matters because an empty
// name is also a valid result that must not be looked up again. If the query throws, the flag
// stays unset and the next call tries again.
QString TDbSQL::GetUserName()
{
    if (userNameRead_) return userName_;
    const QString sql = SqlItem(this, QStringLiteral("Root:UserName"));
    if (!sql.isEmpty()) {
        userName_ = QueryForString(sql);
    } else {
        // The name the alias connects with, as the engine reports it.
        QStringList lines;
        PropertiesToStrings(lines, false);
        for (const QString& line : lines) {
            if (ExplMisc::NameOf(line).compare(QLatin1String("USER NAME"), Qt::CaseInsensitive) == 0)
                userName_ = ExplMisc::ValueOf(line).left(31);
        }
    }
    userNameRead_ = true;
    return userName_;
}

// Fills text with the server's own description and value with the version drawn from it. With no
// "Identity" query both arguments stay untouched, which LoadServerIdentity takes as the cue to use
// the driver name. An Exception becomes a readable text with an empty value, so a failed version
// query does not stop the identity from being set.
void TDbSQL::GetDefaultServerInfo(QString& text, QString& value)
{
    const QString base = RootId(true);
    RudCtrl::TMDManager* manager = RudCtrl::RequiresMDManager();
    try {
        const QString sql = manager->GetItem(nullptr, RudCtrl::MDKey({base, QStringLiteral("Identity")}));
        if (sql.isEmpty()) return;
        text = QueryForString(sql);
        const QString re = manager->GetItem(nullptr, RudCtrl::MDKey({base, QStringLiteral("IdentityRE")}));
        // Without an expression the whole text serves as the value.
        value = re.isEmpty() ? text : query::IdentityValue(text, re);
        value = IdentityMap(value);
    } catch (const Exception& e) {
        text = base + Res::SUnknownVersion + e.Message();
        value.clear();
    }
}

// Turns a raw version into a display identity, prefixed with the root id. With base B and value 7,
// a map entry of 7.0 gives "B 7.0" and no entry gives "B 7"; an empty value without an entry stays
// empty, with no lone prefix.
QString TDbSQL::IdentityMap(const QString& value)
{
    const QString base = RootId(true);
    QString mapped =
        RudCtrl::RequiresMDManager()->GetItem(nullptr, RudCtrl::MDKey({base, QStringLiteral("IdentityMap"), value}));
    if (mapped.isEmpty()) mapped = value;
    return mapped.isEmpty() ? mapped : base + QLatin1Char(' ') + mapped;
}

void TDbSQL::LoadServerIdentity()
{
    QString text;
    QString value;
    GetDefaultServerInfo(text, value);
    if (!text.isEmpty()) SetIdentity(text, value);
    else SetIdentity(GetDriverName(), QString());
}

void TDbSQL::GetServerComments()
{
    // The item lists comment markers separated by semicolons, each either an opening marker alone
    // or an opening and closing pair joined by a comma. DelimitText later takes the first of them.
    const QString comments = SqlItem(this, RudCtrl::MDKey({RootId(true), QStringLiteral("Comments")}));
    QStringList markers;
    for (const QString& marker : comments.split(QLatin1Char(';'), Qt::SkipEmptyParts)) markers << marker;
    query_->Script().SetComments(markers);
}

void TDbSQL::DoLoadProperties()
{
    TDb::DoLoadProperties();
    GetServerComments();
}

// Gives the text placed between statements, or the heading comment for an object. With a first
// marker of "{,}", class TABLE and name T, the comma at index 1 splits it into "{" and "}", and
// the heading reads "{  TABLE T  }" on its own line. A marker without a comma has no closing part;
// without an object or markers there is no heading.
QString TDbSQL::DelimitText(bool between, TExploreObject* object)
{
    ExplMisc::TScanner& scanner = query_->Script();
    if (between) return QLatin1Char('\n') + QString::fromLatin1(scanner.LineDelimit()) + QLatin1Char('\n');
    if (!object || scanner.Comments().isEmpty()) return QString();
    const QString first = scanner.Comments().first();
    const int comma = first.indexOf(QLatin1Char(','));
    const QString open = comma < 0 ? first : first.left(comma);
    const QString close = comma < 0 ? QString() : first.mid(comma + 1);
    return QStringLiteral("\n%1  %2 %3  %4\n").arg(open, object->GetObjectClass(), object->Name(), close);
}

// Counts an index as a system object when a primary key, foreign key or unique constraint of the
// same owning object points to it. It goes through the owner's key sets and compares each key's
// index reference with this very object; anything other than an index, or an index without an
// owner, gives false.
bool TDbSQL::GetIsSystemObject(TExploreObject* object)
{
    auto* node = dynamic_cast<TEObject*>(object);
    if (!node || node->GetObjectCategory() != ecIndex) return false;
    TEObject* owning = node->OwningObject();
    if (!owning) return false;
    TEObjectRefs* refs = owning->ObjectDef()->ObjectRefs();
    for (int i = 0; i < refs->Count(); ++i) {
        TEObjectRef* ref = refs->Items(i);
        if (ref->TargetClass().isEmpty()) continue;
        const TECategory category = ref->TargetDef()->Category();
        if (category != ecPrimaryKey && category != ecForeignKey && category != ecUniqueConstraint) continue;
        TEObjectSet* keys = owning->GetOSet(ref->TargetClass());
        if (!keys) continue;
        for (TExploreObject* key : keys->Children()->RawItems()) {
            auto* keyObject = dynamic_cast<TEObject*>(key);
            if (!keyObject) continue;
            // The key's own reference to its index.
            TEObjectRefs* keyRefs = keyObject->ObjectDef()->ObjectRefs();
            for (int k = 0; k < keyRefs->Count(); ++k) {
                TEObjectRef* keyRef = keyRefs->Items(k);
                // The reference must have a single target before GetTarget is asked for it.
                if (keyRef->TargetClass() == node->GetObjectClass() && keyRef->IsOneTarget()
                    && keyRef->GetTarget(keyObject) == node)
                    return true;
            }
        }
    }
    return false;
}

void TDbSQL::SplitName(bool, TDbSQLObjectDef*, const QString&, QStringList&) {}

void TDbSQL::QualifyName(bool, TDbSQLObjectDef* definition, QStringList& parts)
{
    // Adds the current user as owner only when the definition has several name parts and at most
    // one was given: T becomes U, T for user U, while a name already in two parts is left alone.
    if (definition->Names().size() > 1 && parts.size() <= 1) parts.prepend(GetUserName());
}

bool TDbSQL::IsFixedChar(TDataSetField*) { return false; }

void TDbSQL::DoBeforeSaveOp()
{
    // A save needs its own transaction, because DoAfterSaveOp ends whatever is open; one already
    // running is therefore refused up front.
    TDatabase* database = Database();
    if (database && database->InTransaction()) RuDError(Res::STransactionActive);
    startedTransaction_ = false;
}

void TDbSQL::StartSaveTransaction()
{
    TDatabase* database = Database();
    if (!database) return;
    database->StartTransaction();
    // Set only after the start has succeeded, so that a throwing StartTransaction leaves no claim
    // to a transaction.
    startedTransaction_ = true;
}

void TDbSQL::StartSaveTransactionIfNone()
{
    TDatabase* database = Database();
    if (database && !database->InTransaction()) StartSaveTransaction();
}

// Closes the bracket opened by DoBeforeSaveOp. A failed save is rolled back when
// StartSaveTransaction opened the transaction; in the other cases an open transaction is
// committed. If the commit itself throws, the work is rolled back and the error passed on.
void TDbSQL::DoAfterSaveOp(bool failed)
{
    // Read and reset in one step, so the early returns below cannot leave the flag set for the
    // next save.
    const bool started = std::exchange(startedTransaction_, false);
    TDatabase* database = Database();
    if (!database || !database->InTransaction()) return;
    if (failed && started) {
        database->Rollback();
        return;
    }
    try {
        database->Commit();
    } catch (...) {
        database->Rollback();
        throw;
    }
}

namespace {

// The name parts of an object as its definition splits them.
QStringList NameParts(TExploreObject* object, const QString& name)
{
    auto* node = dynamic_cast<TEObject*>(object);
    QStringList parts;
    // An object's name is the catalog's (a typed name was read once when it
    // was given): a name of one part is that part whatever it holds, so
    // that a name with quotes, dots or small letters names exactly itself.
    if (!node || node->ObjectDef()->Names().size() <= 1) {
        parts << name;
        return parts;
    }
    if (ERuDError* error = node->ObjectDef()->SplitName(false, name, parts)) {
        // The returned error belongs to this function; the smart pointer frees it while RuDError
        // reports its message.
        const std::unique_ptr<ERuDError> raised(error);
        RuDError(raised->Message());
    }
    return parts;
}

} // namespace

// A rename may change any part but the first, the owner, and must keep the number of parts. From
// A.T, the name A.U passes and B.T does not. Names of one part have no owner to compare and always
// pass.
bool TDbSQL::CanRename(TExploreObject* object)
{
    const QStringList now = NameParts(object, object->Name());
    if (now.size() <= 1) return true;
    const QStringList before = NameParts(object, object->OriginalName());
    return now.size() == before.size() && now.first() == before.first();
}

bool TDbSQL::CanChangeOwner(TExploreObject* object)
{
    const QStringList now = NameParts(object, object->Name());
    if (now.size() <= 1) return false;
    const QStringList before = NameParts(object, object->OriginalName());
    return now.size() == before.size() && now.last() == before.last();
}

void TDbSQL::DoRefresh()
{
    // The objects go before the dictionary because they work through definitions that its Clear
    // drops. The user name is forgotten too, so that GetUserName asks again after the refresh.
    Children()->Clear();
    dictionary_->Clear();
    userName_.clear();
    userNameRead_ = false;
    TDb::DoRefresh();
}

void TDbSQL::GetPublishedMethods(TERootMethods& methods) const
{
    TDb::GetPublishedMethods(methods);
    // Runs the statement of a "New" operation; a failure puts the object
    // back into the new state, a success makes the objects it owns new too,
    // so that the same save creates them.
    methods.insert(QStringLiteral("OPNEW"), [](TERoot&, TERootCall& call) {
        auto* object = dynamic_cast<TDbSQLObject*>(call.object);
        // Without a current operation there is no statement to run, and the call does nothing.
        const TDbSQLOp* op = object ? object->CurrentOp() : nullptr;
        if (!op) return;
        try {
            op->definition->RunText(object, op->text);
        } catch (...) {
            // Unless the root's transaction takes back what ran before, the
            // object is gone from the server: it is new again, by its new
            // name.
            auto* root = dynamic_cast<TDbSQL*>(object->Root());
            // The state may already have moved on by the time the statement fails. With a
            // transaction started by the root, the rollback in DoAfterSaveOp undoes the earlier
            // statements, so the object is left as it is.
            if (object->State() != esNew && root && !root->StartedTransaction()) {
                // The name is taken before the state is forced and set again afterwards, so the
                // new name survives the change.
                const QString name = object->Name();
                object->ForceState(esNew);
                object->SetName(name);
            }
            throw;
        }
        for (TExploreObject* child : object->Children()->RawItems()) {
            auto* set = dynamic_cast<TEObjectSet*>(child);
            if (set && set->ObjectRef()->RefType() == rfOwns) set->ForceState(esNew);
        }
    });
    // The object's name follows its owning object's.
    methods.insert(QStringLiteral("ROONAME"), [](TERoot&, TERootCall& call) {
        auto* object = dynamic_cast<TEObject*>(call.object);
        // An owner in the esOld state gives no reason to recompute, so the cached text is dropped
        // only for an owner in another state.
        if (!object || !object->OwningObject() || object->OwningObject()->State() == esOld) return;
        object->ResetCachedText(TRCacheS{reOwner}, true, QString());
    });
    methods.insert(QStringLiteral("PROONAME"), [](TERoot&, TERootCall& call) {
        // The same rule as above, reached through a property, whose object is the one to reset.
        auto* object = call.property ? dynamic_cast<TEObject*>(call.property->Object()) : nullptr;
        if (!object || !object->OwningObject() || object->OwningObject()->State() == esOld) return;
        object->ResetCachedText(TRCacheS{reOwner}, true, QString());
    });
    methods.insert(QStringLiteral("PSTRIPPARENS"), [](TERoot&, TERootCall& call) {
        // Properties with paGetValue are left as they are; for the rest the stripped text replaces
        // the value.
        if (!call.property || call.property->Attributes().contains(paGetValue)) return;
        call.property->ResetValue(Variant(query::StripParens(call.property->GetText(0))));
    });
    // Every name part in double quotes, inner ones doubled: names written
    // into statements stay names whatever they hold.  The old name is the
    // one before an unsaved rename.
    const auto quoted = [](TERootCall& call, bool old) {
        auto* object = dynamic_cast<TEObjects*>(call.object);
        if (!object || !call.expander) return;
        QStringList parts;
        for (const QString& part : NameParts(object, old ? object->OriginalName() : object->Name()))
            parts << rules::QuotePart(part);
        // The quoted parts are joined by dots, so parts S and T give "S"."T". Without an object or
        // an expander no expansion is set.
        call.expander->SetExpansion(parts.join(QLatin1Char('.')));
    };
    methods.insert(QStringLiteral("EQUOTEDNAME"), [quoted](TERoot&, TERootCall& call) { quoted(call, false); });
    methods.insert(QStringLiteral("EQUOTEDOLDNAME"), [quoted](TERoot&, TERootCall& call) { quoted(call, true); });
    // The name of the object this one is a part of (a column's table).
    methods.insert(QStringLiteral("EQUOTEDOWNERNAME"), [quoted](TERoot&, TERootCall& call) {
        auto* object = dynamic_cast<TEObject*>(call.object);
        // Works on a copy so that the caller's call keeps its object. The expander pointer is
        // shared, so the result still reaches the original call; with no owning object the helper
        // returns without setting anything.
        TERootCall owner = call;
        owner.object = object ? object->OwningObject() : nullptr;
        quoted(owner, false);
    });
}

} // namespace DbSql
