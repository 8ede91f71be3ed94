// Importing from the explorer's databases into the selected dictionary: the
// upgrade question, the engine's loader of a database's objects, and the
// rules of the server's tables, columns, check constraints and domains read
// from the explorer's nodes.
#include "classicdbbrowser/ExplImp.h"

#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDr.h"
#include "loom/Dialogs.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

namespace ExplImp {

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// The first child set of the node whose objects are of the category.
TExploreObject* ChildSet(TExploreObject* node, TECategory category)
{
    // A null node is accepted, so callers can pass on the result of a lookup that found nothing.
    if (!node) return nullptr;
    const int count = node->Children()->Count();
    for (int i = 0; i < count; ++i) {
        TExploreObject* child = node->Children()->Items(i);
        // The class test leaves out single objects of the category; callers rely on getting a set
        // whose children they can go through.
        if (child->InheritsFrom(TEObjectSet::StaticClass()) && child->Category() == category) return child;
    }
    return nullptr;
}

// The definition text of a node, empty when it has none.
QString TextOf(TExploreObject* node)
{
    if (!node) return QString();
    // A node whose text cannot be read counts as one without text, so a single unreadable object
    // does not end the import.
    try {
        return node->GetObjectText(0);
    } catch (const Exception&) {
        return QString();
    }
}

// The property's definition text, empty without the property.
QString PropertyText(TExploreObject* node, const QString& name)
{
    TEProperty* p = node ? node->Properties()->FindProperty(name) : nullptr;
    return p ? p->GetText(0) : QString();
}

// The target of a reference property, or none.
TExploreObject* Target(TExploreObject* node, const QString& name)
{
    auto* object = dynamic_cast<TEObject*>(node);
    // Not every driver's columns have these references, so the property is looked for before its
    // target is resolved. A failing lookup counts as no target.
    if (!object || !object->Properties()->FindProperty(name)) return nullptr;
    try {
        return object->GetPTarget(name);
    } catch (const Exception&) {
        return nullptr;
    }
}

// The comparison is exact, including case; the first object with the name is returned, or a null
// id if there is none.
TDrObjId Named(const TDrStore& store, const QList<TDrObjId>& ids, const QString& name)
{
    for (const TDrObjId& id : ids) {
        if (store.Values(id).value(QStringLiteral("NAME")) == name) return id;
    }
    return {};
}

// The dictionary's TABLE of the database and table names, or null.
TDrObjId DictionaryTable(const TDrStore& store, const QString& database, const QString& table)
{
    const TDrObjId db = Named(store, store.Related(store.RootId(), QStringLiteral("DATABASE")), database);
    return db.IsNull() ? TDrObjId{} : Named(store, store.Related(db, QStringLiteral("TABLE")), table);
}

QString DriverOf(TExploreObject* database)
{
    auto* db = dynamic_cast<ExplDb::TDb*>(database);
    return db ? db->GetDriverName() : QString();
}

} // namespace

// A type with a DEFINITION property gets its statement put together here: the name POSINT with the
// definition INTEGER CHECK (VALUE > 0) gives "CREATE DOMAIN POSINT INTEGER CHECK (VALUE > 0)".
// Other types supply their own text.
QString ServerTypeText(TExploreObject* type)
{
    if (type && type->Properties()->FindProperty(QStringLiteral("DEFINITION")))
        return QStringLiteral("CREATE DOMAIN ") + type->Name() + QLatin1Char(' ')
               + PropertyText(type, QStringLiteral("DEFINITION"));
    return TextOf(type);
}

TServerColumn ServerColumn(const QString& driver, TExploreObject* database, TExploreObject* column)
{
    TServerColumn c;
    c.Name = column->Name();
    c.Text = TextOf(column);
    // The rules are appended to the column's text, so one search for checks, defaults and NOT NULL
    // covers both.
    if (column->Properties()->FindProperty(QStringLiteral("ColumnRules")))
        c.Text += QLatin1Char(' ') + PropertyText(column, QStringLiteral("ColumnRules"));
    // Here a column names its domain in a property, and its own rules are part of its text. The
    // other drivers keep rules and defaults as separate objects that the column refers to.
    if (driver.compare(QLatin1String("QUILLITE"), Qt::CaseInsensitive) == 0) {
        // A domain the user made is listed among the database's types.
        const QString domain = PropertyText(column, QStringLiteral("DOMAIN_NAME"));
        TExploreObject* types = ChildSet(database, ecType);
        // A type name that is not among the database's types, such as a built-in one, leaves the
        // type fields empty.
        if (TExploreObject* type = types && !domain.isEmpty() ? types->Children()->FindByName(domain) : nullptr) {
            c.TypeName = type->Name();
            c.TypeText = ServerTypeText(type);
        }
        return c;
    }
    if (TExploreObject* rule = Target(column, QStringLiteral("Rule"))) {
        c.RuleName = rule->Name();
        c.RuleText = TextOf(rule);
    }
    if (TExploreObject* deflt = Target(column, QStringLiteral("Default"))) {
        c.DefaultName = deflt->Name();
        c.DefaultValueText = TextOf(deflt);
    }
    if (TExploreObject* type = Target(column, QStringLiteral("Type"))) {
        c.TypeName = type->Name();
        c.TypeText = TextOf(type);
        // A user type can carry its own rule and default. They go into separate fields so that
        // they stay distinguishable from those bound to the column itself.
        if (TExploreObject* rule = Target(type, QStringLiteral("Rule"))) {
            c.TypeRuleName = rule->Name();
            c.TypeRuleText = TextOf(rule);
        }
        if (TExploreObject* deflt = Target(type, QStringLiteral("Default"))) {
            c.TypeDefaultName = deflt->Name();
            c.TypeDefaultText = TextOf(deflt);
        }
    }
    return c;
}

// ---- The import ----------------------------------------------------------------------

TDRImport::TDRImport(ExplDr::TRepository* repository) : repository_(repository)
{
    // The other methods use repository_ without testing it, so an import cannot be created without
    // a selected dictionary.
    if (!repository_ || repository_->DRName().isEmpty()) RuDError(ExplDr::Res::SNoDictionary);
}

// Returns false only when the user cancels, and the caller must then stop. After "No" the import
// goes on without rules, which impConstr_ records. The store may be replaced here, so callers
// fetch DRHandle afterwards.
bool TDRImport::CheckForUpgrade()
{
    impConstr_ = true;
    repository_->Open();
    TDrStore* store = repository_->DRHandle();
    if (store->Values(store->RootId()).value(QStringLiteral("VERSIONNUM")) == QString::number(drCurrentVersion))
        return true;
    // The answer is kept for the life of this object, so importing several items asks once; zero
    // means not asked yet.
    if (!upgradeAnswer_)
        upgradeAnswer_ = DbExplDialogs::MessageDlgHelp(QStringLiteral("Upgrade VQE Dictionary to version 2.0 ?"),
                                                       mtConfirmation, mbYesNoCancel | mbHelp, 4051);
    if (upgradeAnswer_ == mrNo) {
        impConstr_ = false;
        return true;
    }
    if (upgradeAnswer_ != mrYes) return false;
    // The description is read before closing, and the repository is closed so that it does not
    // hold the dictionary while it is deleted and created again.
    const TDrInfo info = DbiDRGetDesc(Session(), repository_->DRName());
    repository_->Close();
    UpgradeDictionary(DrDatabaseFile(Session(), info.Database), info.Table);
    repository_->Open();
    return true;
}

void TDRImport::LoadDbObjects(const QString& database, bool systemObjects, const QString& table)
{
    // A database that needs a password is tried again with the one the
    // session then asks for (a few times at most).
    for (int attempt = 0;; ++attempt) {
        try {
            DbiDRLoadDBObject(*repository_->DRHandle(), Session(), database, systemObjects, table);
            return;
        } catch (const EDBEngineError& e) {
            // The third failure is passed on, so the user is asked for a password at most twice.
            // Other errors, and a declined password, end the loop at once.
            if (e.ErrorCode() != VqeErr::PasswordRequired || attempt >= 2 || !Session().GetPassword()) throw;
        }
    }
}

// Tries the path one step longer each time and refreshes the deepest node found that allows it. If
// none does, the repository itself is refreshed.
void TDRImport::RefreshPath(const QStringList& steps)
{
    TExploreObject* nearest = repository_;
    QString path;
    for (const QString& step : steps) {
        // An empty step ends the path: ImportDb passes an empty table name for a whole database,
        // which stops at its TABLE step.
        if (step.isEmpty()) break;
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + PathStep(step);
        TExploreObject* node = nullptr;
        try {
            // The node may be gone after the import, so a failing lookup is treated as the end of
            // the path.
            node = repository_->Find(path);
        } catch (const Exception&) {
            node = nullptr;
        }
        if (!node) break;
        if (node->Attributes().contains(eaRefresh)) nearest = node;
    }
    nearest->Refresh();
}

void TDRImport::ImportDb(TExploreObject* database, bool systemObjects, bool constraints, TExploreObject* table,
                         TExploreObject* expression)
{
    // Everything is read from the nodes first: an upgrade or a refresh of
    // the dictionary releases its nodes.
    if (expression && !table) {
        // An expression given without its table belongs to the nearest dataset above it; sets of
        // datasets on the way up do not count.
        for (TExploreObject* o = expression->Owner(); o && !table; o = o->Owner()) {
            if (o->Category() == ecDataset && !o->InheritsFrom(TEObjectSet::StaticClass())) table = o;
        }
    }
    auto* db = dynamic_cast<ExplDb::TDb*>(database);
    if (!db) RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("No database to import"));
    // Kept apart from the pointer, which is cleared below while the choice between one table and
    // all of them is still needed.
    const bool oneTable = table != nullptr;
    const QString tableName = table ? table->Name() : QString();
    // A table of the dictionary stands for the server's table of its name.
    TExploreObject* serverTable = table;
    // Rules can only be read from the server's nodes, so a dictionary table is exchanged for the
    // table of the same name in the database. It may have none there, and then no rules are read.
    if (table && IsInSubTree(table, ExplDr::TRepository::StaticClass())) {
        TExploreObject* tables = ChildSet(db, ecDataset);
        serverTable = tables ? tables->Children()->FindByName(tableName) : nullptr;
    }
    // Cleared because the node may be one of the dictionary's, which the next call can release;
    // only the copied name is used from here on.
    table = nullptr;
    if (!CheckForUpgrade()) return;
    TDrStore* store = repository_->DRHandle();
    // A single constraint of a table already in the dictionary needs no load. If the table is
    // missing, it is loaded first so that the constraint has something to be attached to.
    const bool known = !oneTable || !DictionaryTable(*store, db->Name(), tableName).IsNull();
    if (!(expression && known)) LoadDbObjects(db->Name(), systemObjects, tableName);
    repository_->Refresh();
    // impConstr_ is false when the user declined the upgrade; tables and fields are then imported,
    // but no rules.
    if (constraints && impConstr_) {
        if (serverTable) {
            ImportTableRules(db, serverTable, expression);
        } else if (!oneTable) {
            if (TExploreObject* tables = ChildSet(db, ecDataset)) {
                const int count = tables->Children()->Count();
                for (int i = 0; i < count; ++i) ImportTableRules(db, tables->Children()->Items(i), nullptr);
            }
        }
    }
    RefreshPath({QStringLiteral("DATABASE"), db->Name(), QStringLiteral("TABLE"), tableName});
}

void TDRImport::ImportTableRules(TExploreObject* database, TExploreObject* table, TExploreObject* expression)
{
    TDrStore* store = repository_->DRHandle();
    const TDrObjId dictTable = DictionaryTable(*store, database->Name(), table->Name());
    // Rules are attached only to tables the dictionary holds; a table that was not loaded is
    // passed over.
    if (dictTable.IsNull()) return;
    const QString driver = DriverOf(database);
    auto* root = dynamic_cast<TERoot*>(database);
    // If the database node is not a root, no object is reported as a system object.
    const auto isSystem = [root](TExploreObject* object) { return root && root->GetIsSystemObject(object); };
    // Check constraints: the given one, or every one the server table has
    // (those gone from it leave the dictionary).
    if (expression) {
        ImportCheckConstraint(*store, dictTable, driver, expression->Name(), TextOf(expression), isSystem(expression));
    } else if (TExploreObject* checks = ChildSet(table, ecExpression)) {
        // The full list of names has to exist before anything is dropped, since a constraint
        // missing from it counts as gone from the server.
        QStringList names;
        const int count = checks->Children()->Count();
        for (int i = 0; i < count; ++i) names << checks->Children()->Items(i)->Name();
        DropGoneConstraints(*store, dictTable, names);
        for (int i = 0; i < count; ++i) {
            TExploreObject* check = checks->Children()->Items(i);
            ImportCheckConstraint(*store, dictTable, driver, check->Name(), TextOf(check), isSystem(check));
        }
    }
    // Importing one constraint leaves the column rules and the table's other constraints
    // untouched.
    if (expression) return;
    // Column rules, for the columns the dictionary has fields of.
    TExploreObject* columns = ChildSet(table, ecColumn);
    if (!columns) return;
    const QList<TDrObjId> fields = store->Related(dictTable, QStringLiteral("FIELD"));
    const int count = columns->Children()->Count();
    for (int i = 0; i < count; ++i) {
        TExploreObject* column = columns->Children()->Items(i);
        const TDrObjId field = Named(*store, fields, column->Name());
        if (field.IsNull()) continue;
        const TColumnRules rules = ColumnRules(driver, ServerColumn(driver, database, column));
        // A column without rules is skipped, so whatever its field already holds in the dictionary
        // stays as it is.
        if (!rules.Empty()) ApplyColumnRules(*store, dictTable, field, rules);
    }
}

void TDRImport::ImportDomain(TExploreObject* database, TExploreObject* type)
{
    // A domain consists of rules only, so declining the upgrade leaves nothing to import, just as
    // cancelling does.
    if (!CheckForUpgrade() || !impConstr_) return;
    ImportDomainRules(*repository_->DRHandle(), DriverOf(database), type->Name(), ServerTypeText(type));
    RefreshPath({QStringLiteral("EXTFIELDS")});
}

} // namespace ExplImp
