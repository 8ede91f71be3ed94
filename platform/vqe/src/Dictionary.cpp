/*
 * Keeps a data dictionary in six SQLite tables that share a name prefix: object types, their
 * attributes, relationships, objects, attribute values and links between objects. Create and Open
 * hand back a store that owns one connection, and the store's reads go through Impl::query, which
 * binds the parameters and throws SQLite failures as EDBEngineError. An object is known by its id
 * and version together, its values are text rows, and a link row runs from a source object to a
 * destination object. Adding an object works inside a savepoint, so it nests in the transaction of
 * Create or in a call to Atomically. DrCheckExpression uses no store: it compiles an expression
 * against a throwaway in-memory table.
 */
#include "DictionaryStore.h"

#include "vqe/Errors.h"

#include "data/SqlNames.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace DrDetail {

// Throws, so control never comes back to the caller. Functions with a result, such as
// DrDatabaseFile, rely on this and end with a Raise instead of a return.
void Raise(int code, const QString& message) { throw EDBEngineError(code, message); }

} // namespace DrDetail

using DrDetail::Raise;

namespace {

// One attribute row of a standard type. For a ZString, units is its size; the number and Bool
// attributes carry 0. Create turns required into bit 0 of the FLAGS column and stores title as
// DISPLAYNAME.
struct StdAttr {
    const char* name;
    int type;
    int units;
    bool required;
    const char* title;
};

// The order of attrs matters: Create numbers the attributes by it, and Type gives them back in
// that order.
struct StdType {
    const char* name;
    int flags;
    QList<StdAttr> attrs;
};

// The standard object types of a new dictionary.
const QList<StdType>& StandardTypes()
{
    // Create copies this list into the TYPES and ATTRS tables and the other methods read only
    // those tables, so a change here reaches new dictionaries but not existing ones.
    // DbiDRLoadDBObject writes NAME, DRIVER, LOGTYPE and UNITS by name, and SetValues raises for a
    // name that is not listed.
    static const QList<StdType> types = {
        {"DATAREP", 0, {{"NAME", DrFld::ZString, 31, true, "Name"}, {"VERSIONNUM", DrFld::Int16, 0, false, "Version"}}},
        {"DATABASE", 0, {{"NAME", DrFld::ZString, 31, true, "Name"}, {"DRIVER", DrFld::ZString, 31, false, "Driver"}}},
        {"TABLE",
         0,
         {{"NAME", DrFld::ZString, 31, true, "Name"}, {"DESCRIPTION", DrFld::ZString, 127, false, "Description"}}},
        {"FIELD",
         0,
         {{"NAME", DrFld::ZString, 31, true, "Name"},
          {"LOGTYPE", DrFld::Int32, 0, false, "Logical Type"},
          {"UNITS", DrFld::Int16, 0, false, "Size"}}},
        {"EXTFIELD",
         0,
         {{"NAME", DrFld::ZString, 31, true, "Name"},
          {"SRVCHECK", DrFld::Blob, 1, false, "Server Check"},
          {"LOCCHECK", DrFld::Blob, 1, false, "Local Check"},
          {"DEFAULT", DrFld::ZString, 255, false, "Default"},
          {"REQUIRED", DrFld::Bool, 0, false, "Required"},
          {"SRVDOMAINNAME", DrFld::ZString, 31, false, "Server Domain"}}},
        {"CONSTRAINT",
         0,
         {{"NAME", DrFld::ZString, 31, true, "Name"},
          {"SRVCHECK", DrFld::Blob, 1, false, "Server Check"},
          {"LOCCHECK", DrFld::Blob, 1, false, "Local Check"}}},
    };
    return types;
}

// Name, back name, source, destination, category, cardinality.
const QList<TDrRelDesc>& StandardRels()
{
    // Some back names are also relationship names: TABLE is the back name of FIELD and CONSTRAINT,
    // and a relationship from DATABASE to TABLE as well. The Related overload that takes either
    // name tries relationship names first, so going from a field to its table needs the other
    // overload, with "FIELD" and backward set.
    static const QList<TDrRelDesc> rels = {
        {"DATABASE", "DATAREP", "DATAREP", "DATABASE", 1, 0},
        {"EXTFIELDS", "OWNER", "DATAREP", "EXTFIELD", 1, 0},
        {"TABLE", "DATABASE", "DATABASE", "TABLE", 1, 0},
        {"FIELD", "TABLE", "TABLE", "FIELD", 1, 0},
        {"CONSTRAINT", "TABLE", "TABLE", "CONSTRAINT", 1, 0},
        {"EXTFIELD", "Referencing Fields", "FIELD", "EXTFIELD", 2, 1},
        {"INHERITS", "Inheriting Sets", "EXTFIELD", "EXTFIELD", 3, 1},
    };
    return rels;
}

// A table name cannot be bound as a statement parameter; it is put into the SQL text with arg().
// Create and Open therefore call this before anything else, so that a bad name raises before the
// database file is even opened.
void CheckTableName(const QString& table)
{
    // One letter or underscore, then up to 30 letters, digits or underscores: "DR_1" passes, "1DR"
    // and "my dict" raise.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    if (!ident.match(table).hasMatch())
        Raise(VqeErr::InvalidParam, QStringLiteral("\"%1\" cannot be the table of a dictionary").arg(table));
}

// Creates the file when it does not exist, which Create wants and Open rules out beforehand.
// NOMUTEX means that SQLite does not serialize calls on the connection, so two threads must not
// use it at the same time.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> OpenDb(const QString& file)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can hand back a handle even when opening fails, and that handle must be closed too.
    // It gets its owner before rc is looked at, so the Raise below does not leak it.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, &sqlite3_close_v2);
    if (rc != SQLITE_OK)
        Raise(VqeErr::CannotOpen, QStringLiteral("Cannot open the dictionary database \"%1\": %2")
                                      .arg(file, QString::fromUtf8(sqlite3_errstr(rc))));
    sqlite3_extended_result_codes(db, 1);
    return owned;
}

} // namespace

TDrStore::Impl::~Impl()
{
    // db is still null if the Impl goes away before Create or Open has released a connection into
    // it.
    if (db) sqlite3_close_v2(db);
}

// Must be called before any other SQLite call on db, because the code and message are those of the
// connection's latest failure. The stack holds the caller's description first and SQLite's own
// text second.
void TDrStore::Impl::fail(const QString& what) const
{
    QList<TDBError> stack;
    stack.append(TDBError{VqeErr::SqlError, sqlite3_extended_errcode(db), what});
    stack.append(TDBError{VqeErr::SqlError, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))});
    throw EDBEngineError(stack);
}

// Runs one statement and collects all its rows before returning, so a caller can start further
// queries while it loops over the result, as Types does. SQL NULL becomes an empty QVariant,
// integers become qint64, and other column types become text.
QList<QList<QVariant>> TDrStore::Impl::query(const QString& sql, const QVariantList& params) const
{
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Dictionary statement failed"));
    // Finalizes the statement on every way out, including the throw from fail() below. That throw
    // has already copied the error text by the time the statement goes.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(st, &sqlite3_finalize);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        // Parameters are numbered from 1 in SQLite and from 0 in the list. Only int and qint64 are
        // bound as integers; other non-null types go in as their text, so a bool has to be turned
        // into 0 or 1 by the caller, as Create does for required.
        if (v.isNull()) sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray s = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes. The copy is needed because s is gone
            // at the end of this block, before the statement is stepped.
            sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
    }
    QList<QList<QVariant>> rows;
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        // Anything but a row or the end is a failure, for example a broken primary key, which
        // shows up here and not when the statement is prepared.
        if (rc != SQLITE_ROW) fail(QStringLiteral("Dictionary statement failed"));
        QList<QVariant> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << QVariant(qint64(sqlite3_column_int64(st, c))); break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                  sqlite3_column_bytes(st, c)));
            }
        }
        rows << row;
    }
    return rows;
}

// One more than the highest id in use: ids 1, 2 and 5 give 6, and an empty table gives 1 through
// COALESCE. After object 5 is deleted the next id is 3, so the id of a deleted object can be given
// out again.
qint64 TDrStore::Impl::nextObjId() const
{
    return query(QStringLiteral("SELECT COALESCE(MAX(OBJID), 0) + 1 FROM %1").arg(t("OBJECTS")))
        .at(0)
        .at(0)
        .toLongLong();
}

// Type names are compared exactly, case included, since the NAME column has SQLite's default
// collation.
void TDrStore::Impl::checkType(const QString& type) const
{
    if (query(QStringLiteral("SELECT 1 FROM %1 WHERE NAME = ?").arg(t("TYPES")), {type}).isEmpty())
        Raise(VqeErr::Dictionary, QStringLiteral("Unknown object type: %1").arg(type));
}

bool TDrStore::Impl::hasAttr(const QString& type, const QString& attr) const
{
    return !query(QStringLiteral("SELECT 1 FROM %1 WHERE TYPE = ? AND NAME = ?").arg(t("ATTRS")), {type, attr})
                .isEmpty();
}

TDrStore::~TDrStore() = default;

// Makes the six tables, fills in the standard types and relationships and adds the root object,
// all in one transaction. SQLite can roll back CREATE TABLE as well, so if a table of that name
// exists already, the call raises and the file keeps what it had.
std::unique_ptr<TDrStore> TDrStore::Create(const QString& file, const QString& table, int version)
{
    CheckTableName(table);
    auto db = OpenDb(file);
    std::unique_ptr<TDrStore> store(new TDrStore);
    store->d = std::make_unique<Impl>();
    Impl& s = *store->d;
    // From here the Impl owns the connection and its destructor closes it, also when a statement
    // below throws.
    s.db = db.release();
    s.file = file;
    s.table = table;
    s.exec(QStringLiteral("BEGIN"));
    try {
        s.exec(QStringLiteral("CREATE TABLE %1 (NAME TEXT PRIMARY KEY, FLAGS INTEGER NOT NULL)").arg(s.t("TYPES")));
        s.exec(QStringLiteral(
                   "CREATE TABLE %1 (TYPE TEXT NOT NULL, POS INTEGER NOT NULL, NAME TEXT NOT NULL, FLDTYPE INTEGER, "
                   "UNITS INTEGER, FLAGS INTEGER, DISPLAYNAME TEXT, DISPLAYPROP INTEGER, PRIMARY KEY (TYPE, NAME))")
                   .arg(s.t("ATTRS")));
        s.exec(QStringLiteral("CREATE TABLE %1 (NAME TEXT PRIMARY KEY, BACKNAME TEXT, SRCTYPE TEXT NOT NULL, "
                              "DSTTYPE TEXT NOT NULL, CATEGORY INTEGER, CARD INTEGER)")
                   .arg(s.t("RELS")));
        s.exec(QStringLiteral("CREATE TABLE %1 (OBJID INTEGER NOT NULL, VERSION INTEGER NOT NULL, TYPE TEXT NOT NULL, "
                              "PRIMARY KEY (OBJID, VERSION))")
                   .arg(s.t("OBJECTS")));
        s.exec(QStringLiteral("CREATE TABLE %1 (OBJID INTEGER NOT NULL, VERSION INTEGER NOT NULL, ATTR TEXT NOT NULL, "
                              "VALUE TEXT, PRIMARY KEY (OBJID, VERSION, ATTR))")
                   .arg(s.t("VALUES")));
        s.exec(QStringLiteral(
                   "CREATE TABLE %1 (REL TEXT NOT NULL, SRCID INTEGER NOT NULL, SRCVER INTEGER NOT NULL, "
                   "DSTID INTEGER NOT NULL, DSTVER INTEGER NOT NULL, PRIMARY KEY (REL, SRCID, SRCVER, DSTID, DSTVER))")
                   .arg(s.t("LINKS")));
        for (const StdType& type : StandardTypes()) {
            s.exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(s.t("TYPES")),
                   {QString::fromLatin1(type.name), type.flags});
            // Counts from 0 again for each type; Type sorts by it to keep the order of the list
            // above.
            int pos = 0;
            for (const StdAttr& a : type.attrs)
                s.exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(s.t("ATTRS")),
                       {QString::fromLatin1(type.name), pos++, QString::fromLatin1(a.name), a.type, a.units,
                        a.required ? 1 : 0, QString::fromLatin1(a.title), 1});
        }
        for (const TDrRelDesc& r : StandardRels())
            s.exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)").arg(s.t("RELS")),
                   {r.Name, r.BackName, r.SrcType, r.DstType, r.Category, r.Cardinality});
        // The OBJECTS table is still empty, so the root gets id 1, version 1. AddObject checks the
        // type and the attribute names against the tables, which is why it has to come after the
        // types are inserted. Its savepoint nests in the open transaction.
        store->AddObject(QStringLiteral("DATAREP"),
                         {{QStringLiteral("NAME"), table}, {QStringLiteral("VERSIONNUM"), QString::number(version)}});
        s.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Calls SQLite directly and ignores the result: exec could throw here and replace the
        // error that is on its way to the caller.
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return store;
}

// Opens an existing dictionary only. The file is tested first because OpenDb would otherwise
// create an empty database for a mistyped path; ":memory:" is no file and skips the test.
std::unique_ptr<TDrStore> TDrStore::Open(const QString& file, const QString& table)
{
    CheckTableName(table);
    if (file != QLatin1String(":memory:") && !QFile::exists(file))
        Raise(VqeErr::CannotOpen,
              QStringLiteral("Cannot open the dictionary database \"%1\": it does not exist").arg(file));
    auto db = OpenDb(file);
    std::unique_ptr<TDrStore> store(new TDrStore);
    store->d = std::make_unique<Impl>();
    store->d->db = db.release();
    store->d->file = file;
    store->d->table = table;
    // Counts which of the six expected tables exist. For table DR these are DR_TYPES, DR_ATTRS,
    // DR_RELS, DR_OBJECTS, DR_VALUES and DR_LINKS; with five of them the call still raises. The
    // names are compared with case, so the prefix must be spelled as it was at creation.
    const auto found = store->d->query(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?, ?, ?, ?, ?)"),
        {table + "_TYPES", table + "_ATTRS", table + "_RELS", table + "_OBJECTS", table + "_VALUES", table + "_LINKS"});
    if (found.at(0).at(0).toInt() != 6)
        Raise(VqeErr::Dictionary, QStringLiteral("No dictionary is kept in table %1 of \"%2\"").arg(table, file));
    return store;
}

// Opening first makes this raise when no complete dictionary is there. The drops share one
// transaction; if one throws, the store's destructor closes the connection and SQLite rolls the
// open transaction back.
void TDrStore::Delete(const QString& file, const QString& table)
{
    auto store = Open(file, table);
    Impl& s = *store->d;
    s.exec(QStringLiteral("BEGIN"));
    for (const char* suffix : {"TYPES", "ATTRS", "RELS", "OBJECTS", "VALUES", "LINKS"})
        s.exec(QStringLiteral("DROP TABLE %1").arg(s.t(suffix)));
    s.exec(QStringLiteral("COMMIT"));
}

// Sorted by name. Each type takes two more queries through Type.
QList<TDrTypeDesc> TDrStore::Types() const
{
    QList<TDrTypeDesc> types;
    for (const auto& row : d->query(QStringLiteral("SELECT NAME FROM %1 ORDER BY NAME").arg(d->t("TYPES"))))
        types << Type(row.at(0).toString());
    return types;
}

TDrTypeDesc TDrStore::Type(const QString& name) const
{
    const auto rows = d->query(QStringLiteral("SELECT FLAGS FROM %1 WHERE NAME = ?").arg(d->t("TYPES")), {name});
    if (rows.isEmpty()) Raise(VqeErr::Dictionary, QStringLiteral("Unknown object type: %1").arg(name));
    TDrTypeDesc type{name, int(rows.at(0).at(0).toLongLong()), {}};
    for (const auto& a : d->query(QStringLiteral("SELECT NAME, FLDTYPE, UNITS, FLAGS, DISPLAYNAME, DISPLAYPROP FROM %1 "
                                                 "WHERE TYPE = ? ORDER BY POS")
                                      .arg(d->t("ATTRS")),
                                  {name})) {
        // Bit 0 is the required flag that Create writes. Bit 1 is a separate flag, which stays
        // clear for the standard attributes because Create stores just 0 or 1.
        const int flags = int(a.at(3).toLongLong());
        type.Attrs << TDrAttrDesc{a.at(0).toString(),       int(a.at(1).toLongLong()), int(a.at(2).toLongLong()),
                                  (flags & 1) != 0,         (flags & 2) != 0,          a.at(4).toString(),
                                  int(a.at(5).toLongLong())};
    }
    return type;
}

namespace {
// Reads the columns by position, so both callers must select NAME, BACKNAME, SRCTYPE, DSTTYPE,
// CATEGORY, CARD in this order.
TDrRelDesc RelOf(const QList<QVariant>& r)
{
    return {r.at(0).toString(), r.at(1).toString(),        r.at(2).toString(),
            r.at(3).toString(), int(r.at(4).toLongLong()), int(r.at(5).toLongLong())};
}
} // namespace

// Finds the relationships with the type at either end: for TABLE in a new dictionary these are
// CONSTRAINT, FIELD and TABLE. INHERITS has EXTFIELD at both ends and is still listed once. An
// unknown type gives an empty list, not an error.
QList<TDrRelDesc> TDrStore::Relationships(const QString& type) const
{
    QList<TDrRelDesc> rels;
    for (const auto& r : d->query(QStringLiteral("SELECT NAME, BACKNAME, SRCTYPE, DSTTYPE, CATEGORY, CARD FROM %1 "
                                                 "WHERE SRCTYPE = ? OR DSTTYPE = ? ORDER BY NAME")
                                      .arg(d->t("RELS")),
                                  {type, type}))
        rels << RelOf(r);
    return rels;
}

TDrRelDesc TDrStore::Relationship(const QString& name) const
{
    const auto rows =
        d->query(QStringLiteral("SELECT NAME, BACKNAME, SRCTYPE, DSTTYPE, CATEGORY, CARD FROM %1 WHERE NAME = ?")
                     .arg(d->t("RELS")),
                 {name});
    if (rows.isEmpty()) Raise(VqeErr::Dictionary, QStringLiteral("Unknown relationship: %1").arg(name));
    return RelOf(rows.at(0));
}

// The DATAREP object with the lowest id, which is the one Create adds. Without any, the result is
// a default id, and callers have to test for that.
TDrObjId TDrStore::RootId() const
{
    const auto rows =
        d->query(QStringLiteral("SELECT OBJID, VERSION FROM %1 WHERE TYPE = 'DATAREP' ORDER BY OBJID LIMIT 1")
                     .arg(d->t("OBJECTS")));
    if (rows.isEmpty()) return {};
    return {rows.at(0).at(0).toLongLong(), int(rows.at(0).at(1).toLongLong())};
}

// Also serves as the existence check: SetValues, Values, DeleteObject and Relate call it so that
// an unknown id and version raise.
QString TDrStore::TypeOf(TDrObjId id) const
{
    const auto rows =
        d->query(QStringLiteral("SELECT TYPE FROM %1 WHERE OBJID = ? AND VERSION = ?").arg(d->t("OBJECTS")),
                 {id.ObjId, id.Version});
    if (rows.isEmpty())
        Raise(VqeErr::Dictionary, QStringLiteral("Unknown object: %1.%2").arg(id.ObjId).arg(id.Version));
    return rows.at(0).at(0).toString();
}

QList<TDrObjId> TDrStore::Objects(const QString& type) const
{
    QList<TDrObjId> ids;
    for (const auto& r : d->query(QStringLiteral("SELECT OBJID, VERSION FROM %1 WHERE TYPE = ? ORDER BY OBJID, VERSION")
                                      .arg(d->t("OBJECTS")),
                                  {type}))
        ids << TDrObjId{r.at(0).toLongLong(), int(r.at(1).toLongLong())};
    return ids;
}

// A name is a row in VALUES, not a column of the object, hence the join; an object without a NAME
// value is not found. Names need not be unique, and among equals the lowest id wins. The
// comparison is exact, and no match gives a default id.
TDrObjId TDrStore::FindObject(const QString& type, const QString& name) const
{
    const auto rows = d->query(
        QStringLiteral("SELECT o.OBJID, o.VERSION FROM %1 o JOIN %2 v ON v.OBJID = o.OBJID AND v.VERSION = o.VERSION "
                       "AND v.ATTR = 'NAME' WHERE o.TYPE = ? AND v.VALUE = ? ORDER BY o.OBJID LIMIT 1")
            .arg(d->t("OBJECTS"), d->t("VALUES")),
        {type, name});
    if (rows.isEmpty()) return {};
    return {rows.at(0).at(0).toLongLong(), int(rows.at(0).at(1).toLongLong())};
}

// Adds version 1 of a new object together with its values, or nothing at all if a value is
// refused.
TDrObjId TDrStore::AddObject(const QString& type, const QMap<QString, QString>& values)
{
    d->checkType(type);
    const TDrObjId id{d->nextObjId(), 1};
    // A savepoint, because BEGIN fails inside an open transaction and Create calls this within
    // one. Outside a transaction the savepoint starts one and RELEASE commits it.
    d->exec(QStringLiteral("SAVEPOINT addobject"));
    try {
        d->exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(d->t("OBJECTS")), {id.ObjId, id.Version, type});
        SetValues(id, values);
        d->exec(QStringLiteral("RELEASE addobject"));
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it must be released as
        // well.
        sqlite3_exec(d->db, "ROLLBACK TO addobject; RELEASE addobject", nullptr, nullptr, nullptr);
        throw;
    }
    return id;
}

// Changes only the attributes named in values; the others keep what they have. An empty value
// means no value and removes the row, so Values later has no entry for it.
void TDrStore::SetValues(TDrObjId id, const QMap<QString, QString>& values)
{
    const QString type = TypeOf(id);
    // All names are checked before the first write, so one unknown attribute raises with nothing
    // changed.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!d->hasAttr(type, it.key()))
            Raise(VqeErr::Dictionary, QStringLiteral("%1 has no attribute %2").arg(type, it.key()));
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.value().isEmpty())
            d->exec(QStringLiteral("DELETE FROM %1 WHERE OBJID = ? AND VERSION = ? AND ATTR = ?").arg(d->t("VALUES")),
                    {id.ObjId, id.Version, it.key()});
        else
            d->exec(QStringLiteral("INSERT OR REPLACE INTO %1 VALUES (?, ?, ?, ?)").arg(d->t("VALUES")),
                    {id.ObjId, id.Version, it.key(), it.value()});
    }
}

// Called for its error alone: without it, an unknown object would look like one that has no
// values.
QMap<QString, QString> TDrStore::Values(TDrObjId id) const
{
    TypeOf(id);
    QMap<QString, QString> values;
    for (const auto& r :
         d->query(QStringLiteral("SELECT ATTR, VALUE FROM %1 WHERE OBJID = ? AND VERSION = ?").arg(d->t("VALUES")),
                  {id.ObjId, id.Version}))
        values.insert(r.at(0).toString(), r.at(1).toString());
    return values;
}

// Removes the object with its values and its links, but not the objects it was linked to: deleting
// a TABLE object leaves its FIELD objects in place.
void TDrStore::DeleteObject(TDrObjId id)
{
    TypeOf(id);
    d->exec(QStringLiteral("SAVEPOINT delobject"));
    d->exec(QStringLiteral("DELETE FROM %1 WHERE OBJID = ? AND VERSION = ?").arg(d->t("VALUES")),
            {id.ObjId, id.Version});
    // Links go in both directions, as source and as destination. A link left behind would attach
    // itself to a later object, since nextObjId can give the same id again.
    d->exec(QStringLiteral("DELETE FROM %1 WHERE (SRCID = ? AND SRCVER = ?) OR (DSTID = ? AND DSTVER = ?)")
                .arg(d->t("LINKS")),
            {id.ObjId, id.Version, id.ObjId, id.Version});
    d->exec(QStringLiteral("DELETE FROM %1 WHERE OBJID = ? AND VERSION = ?").arg(d->t("OBJECTS")),
            {id.ObjId, id.Version});
    d->exec(QStringLiteral("RELEASE delobject"));
}

// Follows a relationship by its name from source to destination, or by its back name from
// destination to source. From an EXTFIELD object, "OWNER" matches no relationship name and so
// leads back along EXTFIELDS.
QList<TDrObjId> TDrStore::Related(TDrObjId from, const QString& relOrBackName) const
{
    QList<QList<QVariant>> rows;
    if (!d->query(QStringLiteral("SELECT 1 FROM %1 WHERE NAME = ?").arg(d->t("RELS")), {relOrBackName}).isEmpty()) {
        rows = d->query(
            QStringLiteral(
                "SELECT DSTID, DSTVER FROM %1 WHERE REL = ? AND SRCID = ? AND SRCVER = ? ORDER BY DSTID, DSTVER")
                .arg(d->t("LINKS")),
            {relOrBackName, from.ObjId, from.Version});
    } else {
        // Several relationships can share a back name; the first by name is followed.
        const auto back = d->query(
            QStringLiteral("SELECT NAME FROM %1 WHERE BACKNAME = ? ORDER BY NAME").arg(d->t("RELS")), {relOrBackName});
        if (back.isEmpty()) Raise(VqeErr::Dictionary, QStringLiteral("Unknown relationship: %1").arg(relOrBackName));
        rows = d->query(
            QStringLiteral(
                "SELECT SRCID, SRCVER FROM %1 WHERE REL = ? AND DSTID = ? AND DSTVER = ? ORDER BY SRCID, SRCVER")
                .arg(d->t("LINKS")),
            {back.at(0).at(0), from.ObjId, from.Version});
    }
    QList<TDrObjId> ids;
    for (const auto& r : rows) ids << TDrObjId{r.at(0).toLongLong(), int(r.at(1).toLongLong())};
    return ids;
}

// Runs changes so that all of its writes through this store stay or none do, and passes its
// exception on. Calls may nest, even with the same savepoint name, because SQLite takes the most
// recent savepoint of that name.
void TDrStore::Atomically(const std::function<void()>& changes)
{
    d->exec(QStringLiteral("SAVEPOINT atomically"));
    try {
        changes();
    } catch (...) {
        sqlite3_exec(d->db, "ROLLBACK TO atomically; RELEASE atomically", nullptr, nullptr, nullptr);
        throw;
    }
    d->exec(QStringLiteral("RELEASE atomically"));
}

// Takes the relationship's own name only, with the direction given by the flag, so it has none of
// the ambiguity of the overload above. With backward set, from is the destination and the sources
// are returned.
QList<TDrObjId> TDrStore::Related(TDrObjId from, const QString& rel, bool backward) const
{
    Relationship(rel);
    const QString sql = backward
                            ? QStringLiteral("SELECT SRCID, SRCVER FROM %1 WHERE REL = ? AND DSTID = ? AND DSTVER = ? "
                                             "ORDER BY SRCID, SRCVER")
                            : QStringLiteral("SELECT DSTID, DSTVER FROM %1 WHERE REL = ? AND SRCID = ? AND SRCVER = ? "
                                             "ORDER BY DSTID, DSTVER");
    QList<TDrObjId> ids;
    for (const auto& r : d->query(sql.arg(d->t("LINKS")), {rel, from.ObjId, from.Version}))
        ids << TDrObjId{r.at(0).toLongLong(), int(r.at(1).toLongLong())};
    return ids;
}

// Both objects must exist and have the types the relationship was declared with, in that
// direction. A link that is there already is left alone, because the primary key spans the whole
// row and IGNORE skips the duplicate.
void TDrStore::Relate(const QString& rel, TDrObjId source, TDrObjId destination)
{
    const TDrRelDesc desc = Relationship(rel);
    if (TypeOf(source) != desc.SrcType || TypeOf(destination) != desc.DstType)
        Raise(VqeErr::Dictionary, QStringLiteral("%1 relates a %2 to a %3").arg(rel, desc.SrcType, desc.DstType));
    d->exec(QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (?, ?, ?, ?, ?)").arg(d->t("LINKS")),
            {rel, source.ObjId, source.Version, destination.ObjId, destination.Version});
}

// Deleting a link that does not exist, or one of an unknown relationship, changes nothing and
// raises nothing.
void TDrStore::Unrelate(const QString& rel, TDrObjId source, TDrObjId destination)
{
    d->exec(QStringLiteral("DELETE FROM %1 WHERE REL = ? AND SRCID = ? AND SRCVER = ? AND DSTID = ? AND DSTVER = ?")
                .arg(d->t("LINKS")),
            {rel, source.ObjId, source.Version, destination.ObjId, destination.Version});
}

// Compiles the expression without running it: syntax errors, unknown columns and unknown functions
// are found, but no value is computed. Returns quietly if it is accepted and throws otherwise.
void DrCheckExpression(const QList<TDrFieldDesc>& fields, int kind, const QString& fieldName, const QString& expression)
{
    auto db = OpenDb(QStringLiteral(":memory:"));
    // The engine's own function for the current date and time.
    sqlite3_create_function(
        db.get(), "getdate", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }, nullptr, nullptr);
    auto quoted = [](const QString& name) { return SqlQuotedName(name); };
    QStringList columns;
    QSet<QString> seen;
    // SQLite refuses a table with two columns whose names differ only in case, so "Id" and "ID"
    // become one column, spelled as it came first. Empty names are skipped.
    auto add = [&](const QString& name) {
        if (!name.isEmpty() && !seen.contains(name.toUpper())) {
            seen.insert(name.toUpper());
            columns << quoted(name);
        }
    };
    for (const TDrFieldDesc& f : fields) add(f.Name);
    // A field check can use the field by its own name, even if it is missing from fields, or as
    // VALUE.
    if (kind == drExprField) {
        add(fieldName.isEmpty() ? QStringLiteral("x") : fieldName);
        add(QStringLiteral("value"));
    }
    auto refuse = [&](const QString& why) {
        QList<TDBError> stack;
        stack.append(TDBError{VqeErr::SqlError, 0, QStringLiteral("Invalid expression: %1").arg(expression)});
        stack.append(TDBError{VqeErr::SqlError, 0, why});
        throw EDBEngineError(stack);
    };
    // Without a column there is no table to make, since an empty column list is a syntax error;
    // the SELECT below then has no FROM either.
    if (!columns.isEmpty()) {
        const QByteArray create =
            QStringLiteral("CREATE TABLE x (%1)").arg(columns.join(QStringLiteral(", "))).toUtf8();
        if (sqlite3_exec(db.get(), create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            refuse(QString::fromUtf8(sqlite3_errmsg(db.get())));
    }
    // A default is compiled without the table, so a bare field name in it is refused. The
    // parentheses hold the text to a single expression.
    const QString sql = kind == drExprDefault || columns.isEmpty()
                            ? QStringLiteral("SELECT (%1)").arg(expression)
                            : QStringLiteral("SELECT (%1) FROM x").arg(expression);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    // Points into text at whatever follows the first statement. "1); SELECT (2" becomes "SELECT
    // (1); SELECT (2) FROM x": the first part compiles, the rest is left in tail, and the last
    // check refuses it.
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db.get(), text.constData(), int(text.size()), &st, &tail);
    // Nothing is stepped, so the statement can go at once. After a failed prepare st is null and
    // this does nothing, which leaves the error message intact for the next line.
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) refuse(QString::fromUtf8(sqlite3_errmsg(db.get())));
    // One expression, not a statement list.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) refuse(QStringLiteral("text after the expression"));
}
