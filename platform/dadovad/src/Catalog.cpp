/*
 * Answers questions about a database's structure (its tables, fields, indexes, keys, sequences,
 * procedures) by querying the engine's own catalog and reshaping the answer into one form for all
 * dialects. Most calls that take an object name first split it with resolve(), then switch on the
 * dialect read in the constructor and run SQL through query(), or driver catalog functions through
 * odbc(). Both give plain rows of strings by position; the list calls turn these into names, and
 * the detail calls turn them into maps keyed by field name, mostly through named(). A question the
 * dialect has no branch for gives an empty result, while a failing statement raises EDVException.
 * The connection's own database or schema is asked for once and then cached, and it decides both
 * the scope filters and whether a listed name is qualified.
 */
#include "Catalog.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

namespace dadovad {

namespace {

// Builds a QString from Latin-1 text, so the literals passed here, SQL included, must stay within
// that character set.
QString s(const char* text) { return QString::fromLatin1(text); }

// Engine schemas that are the system's own.
const QStringList& systemSpaces(TDVDialect dialect)
{
    // The lists are static because the function returns a reference, and the empty one exists for
    // the same reason. Membership is tested with an exact, case-sensitive match, so the entries
    // must be spelled as the server reports them.
    static const QStringList mysql = {s("information_schema"), s("mysql"), s("performance_schema"), s("sys")};
    static const QStringList pg = {s("information_schema"), s("pg_catalog"), s("pg_toast")};
    static const QStringList none;
    return dialect == TDVDialect::MySQL ? mysql : dialect == TDVDialect::PG ? pg : none;
}

// Maps a parameter mode word to the PARAM_TYPE code: "OUT" gives 3, "INOUT" gives 2, and anything
// else, an empty mode from a NULL included, counts as input and gives 1. procArgs() uses the same
// 1 and 3 for Firebird, so the codes must be changed in both places.
QString paramType(const QString& mode)
{
    if (mode.compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0) return s("3");
    if (mode.compare(QLatin1String("INOUT"), Qt::CaseInsensitive) == 0) return s("2");
    return s("1");
}

} // namespace

// Keeps the names that match a LIKE pattern, ignoring case and in their old order. The filter runs
// here rather than in SQL so that all dialects treat a pattern alike. There is no escape
// character: a % or _ in the pattern is always a wildcard.
QStringList filterLike(const QStringList& names, const QString& pattern)
{
    if (pattern.isEmpty()) return names;
    QString rx;
    // Each character other than the two wildcards is escaped, so a dot or a dollar sign matches
    // only itself. The pattern "ORD_R%" becomes "ORD.R.*", which accepts "orders" and refuses
    // "ord".
    for (QChar c : pattern) rx += c == u'%' ? s(".*") : c == u'_' ? s(".") : QRegularExpression::escape(QString(c));
    // The pattern is anchored because LIKE must cover the whole name; without that "ord" would
    // also match "orders". The dot matches line breaks too, since a quoted name may hold one.
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption
                                    | QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (const QString& n : names) {
        if (re.match(n).hasMatch()) out << n;
    }
    return out;
}

// The connection is kept by reference and must outlive this object. Opening comes first, as the
// other methods run statements on it without checking, and the dialect read here is not looked at
// again if the connection changes later.
Catalog::Catalog(TDVConnection& connection) : connection_(connection)
{
    connection_.Open();
    dialect_ = connection_.Dialect();
}

QString Catalog::catalogText(QString s) const
{
    // Firebird pads its CHAR names; other catalogs' names keep every blank.
    if (dialect_ == TDVDialect::FB) {
        while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    }
    return s;
}

// Runs one statement and returns all its rows as strings by column position, a NULL becoming an
// empty string. Values are bound to the ? marks in order, so names given by the caller are
// compared as data and need no quoting; the list must follow the order of the marks in the text.
std::vector<QStringList> Catalog::query(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(connection_.Database());
    // Rows are read once from front to back, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw EDVException(q.lastError().text().trimmed());
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) throw EDVException(q.lastError().text().trimmed());
    std::vector<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) row << catalogText(q.value(i).toString());
        rows.push_back(row);
    }
    // next() returns false both at the end of the rows and on a failed fetch, so the error is
    // checked after the loop. Without this a broken fetch would pass for a short but complete
    // list.
    if (q.lastError().isValid()) throw EDVException(q.lastError().text().trimmed());
    return rows;
}

// Runs an ODBC catalog function on a fresh statement and collects the given result columns,
// numbered from 1 as ODBC does. Each row follows the order of the columns list, not that of the
// driver, so callers index by the place in their own list.
std::vector<QStringList> Catalog::odbc(const std::function<short(void*)>& call, const std::vector<int>& columns)
{
    // The variant is held in a named variable because data() points into it. The connection handle
    // taken from it belongs to Qt's driver and is only borrowed here, so it is never freed; the
    // statement handle made below is this method's own.
    const QVariant h = connection_.Database().driver()->handle();
    SQLHDBC dbc = h.isValid() ? *static_cast<const SQLHDBC*>(h.data()) : nullptr;
    if (!dbc) throw EDVException(QStringLiteral("The ODBC connection has no handle"));
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
        throw EDVException(QStringLiteral("The ODBC driver cannot make a statement"));
    std::vector<QStringList> rows;
    const SQLRETURN r = call(stmt);
    if (SQL_SUCCEEDED(r)) {
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            QStringList row;
            for (int c : columns) {
                char buf[1024];
                SQLLEN len = 0;
                // A NULL or a failed read still adds an empty string, so later columns keep their
                // places in the row. The length reported is that of the whole value even when it
                // was cut to fit: for 2000 bytes the buffer holds 1023 and a terminator, and the
                // clamp keeps the conversion from reading past them.
                if (SQL_SUCCEEDED(SQLGetData(stmt, SQLUSMALLINT(c), SQL_C_CHAR, buf, sizeof buf, &len))
                    && len != SQL_NULL_DATA)
                    row << QString::fromUtf8(buf, qsizetype(std::clamp<SQLLEN>(len, 0, sizeof buf - 1))).trimmed();
                else row << QString();
            }
            rows.push_back(row);
        }
    }
    // The statement is released before the result of the call is tested, so that the exception
    // below does not leak it.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (!SQL_SUCCEEDED(r)) throw EDVException(QStringLiteral("The ODBC catalog call failed"));
    return rows;
}

namespace {

// SQLStatistics of a table: (index, non-unique, position, column) of each
// index column, in the driver's order.
std::function<short(void*)> statistics(const QByteArray& table)
{
    // The table name is captured by value because the function runs after this one has returned,
    // when a reference to the argument could be dangling. SQL_NTS makes the driver read up to the
    // terminating zero, which constData() supplies.
    return [table](void* stmt) {
        return short(SQLStatistics(SQLHSTMT(stmt), nullptr, 0, nullptr, 0, (SQLCHAR*)table.constData(), SQL_NTS,
                                   SQL_INDEX_ALL, SQL_QUICK));
    };
}
// Result columns in the order the rows hold them: 0 index name, 1 non-unique flag, 2 position, 3
// column name, 4 row type. The type comes last and is used only to drop the statistics row in
// odbcIndexColumns().
const std::vector<int> kStatisticsColumns = {6, 4, 8, 9, 7};

// SQLForeignKeys of a referencing table: (referenced table, referenced
// column, column, position, key name) of each key column.
std::function<short(void*)> foreignKeyColumns(const QByteArray& table)
{
    return [table](void* stmt) {
        return short(SQLForeignKeys(SQLHSTMT(stmt), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                    (SQLCHAR*)table.constData(), SQL_NTS));
    };
}
// Places in a row: 0 referenced table, 1 referenced column, 2 own column, 3 position in the key, 4
// key name. foreignKeys() and foreignKeyFields() index by these places, so a change of order must
// be made there too.
const std::vector<int> kForeignKeyColumns = {3, 4, 8, 9, 12};

} // namespace

// Both foreignKeys() and foreignKeyFields() go through here, so a made-up name listed by the first
// is found again by the second, as long as the driver returns the keys in the same order.
std::vector<QStringList> Catalog::odbcForeignKeys(const QString& table)
{
    // Keys without a name in the driver: "FK_", the table's name, "_" and
    // the key's number, counted from 0 where a key's first column comes.
    std::vector<QStringList> rows = odbc(foreignKeyColumns(table.toUtf8()), kForeignKeyColumns);
    int key = -1;
    for (QStringList& r : rows) {
        // Position 1 marks the first column of the next key. For a table "orders" with unnamed
        // keys and positions 1, 2, 1 the names are FK_orders_0, FK_orders_0 and FK_orders_1. Named
        // keys advance the number as well, and the test for a negative number keeps it from
        // staying at -1 when the first row has another position.
        if (r.value(3) == QLatin1String("1") || key < 0) ++key;
        if (r.value(4).isEmpty()) r[4] = s("FK_") + table + u'_' + QString::number(key);
    }
    return rows;
}

std::vector<QStringList> Catalog::odbcIndexColumns(const QString& table)
{
    std::vector<QStringList> rows;
    for (const QStringList& r : odbc(statistics(table.toUtf8()), kStatisticsColumns)) {
        // Type 0 is the table's statistics row, no index.
        if (r.value(4) != QLatin1String("0") && !r.value(0).isEmpty()) rows.push_back(r);
    }
    return rows;
}

// Returns the first column of each row, for statements that select a single name.
QStringList Catalog::column(const QString& sql, const QVariantList& binds)
{
    QStringList out;
    for (const QStringList& r : query(sql, binds)) out << r.value(0);
    return out;
}

// The database (MySQL) or schema (PostgreSQL) in which unqualified names are looked up; empty for
// the other dialects. It is asked for on first use and then kept, so a later switch of database or
// search path on the same connection is not noticed.
QString Catalog::ownSpace()
{
    if (!ownKnown_) {
        if (dialect_ == TDVDialect::MySQL) own_ = column(s("SELECT DATABASE()"), {}).value(0);
        else if (dialect_ == TDVDialect::PG) own_ = column(s("SELECT current_schema()"), {}).value(0);
        // A separate flag is needed because an empty answer is a valid one: MySQL gives NULL when
        // no database is chosen, and testing own_ itself would repeat the query on each call.
        ownKnown_ = true;
    }
    return own_;
}

// Encodes a listed object, leaving out the space when it is the connection's own. With "public" as
// the own schema, "orders" in it stays "orders", while the one in "sales" becomes "sales.orders".
// MySQL's space goes into the catalog part, as its names have no schema part.
QString Catalog::fullName(const QString& space, const QString& object)
{
    if (space.isEmpty() || space == ownSpace()) return DVEncodeObjectName(dialect_, TDVParsedName{{}, {}, {}, object});
    if (dialect_ == TDVDialect::MySQL) return DVEncodeObjectName(dialect_, TDVParsedName{space, {}, {}, object});
    return DVEncodeObjectName(dialect_, TDVParsedName{{}, space, {}, object});
}

// Turns a possibly qualified name into unquoted parts. A part written in the name wins over the
// argument: "sales.orders" with the schema argument "public" gives "sales" and "orders". A name
// that cannot be decoded raises EDVException.
Catalog::Target Catalog::resolve(const QString& catalog, const QString& schema, const QString& name)
{
    const TDVParsedName parsed = DVDecodeObjectName(dialect_, name);
    Target t{parsed.Catalog.isEmpty() ? catalog : parsed.Catalog, parsed.Schema.isEmpty() ? schema : parsed.Schema,
             parsed.Object};
    // The SQL of the detail calls compares the space for equality, so an empty one would match
    // nothing. It is therefore filled in with the place an unqualified name means: the current
    // database, the current schema, or "main" for SQLite.
    if (dialect_ == TDVDialect::MySQL && t.catalog.isEmpty()) t.catalog = ownSpace();
    if (dialect_ == TDVDialect::PG && t.schema.isEmpty()) t.schema = ownSpace();
    if (dialect_ == TDVDialect::SQLite && t.schema.isEmpty()) t.schema = s("main");
    return t;
}

Row Catalog::base(const Target& t) const
{
    return Row{{s("CATALOG_NAME"), t.catalog}, {s("SCHEMA_NAME"), t.schema}, {s("TABLE_NAME"), t.object}};
}

// Makes one map per row: the target's three names, then the fixed fields, then the row's values
// under the given column names. Later steps overwrite earlier ones on an equal key. The columns
// must be listed in the order of the SELECT, and a row that is too short gives empty values.
std::vector<Row> Catalog::named(const Target& t, const std::vector<QStringList>& rows, const QStringList& columns,
                                const Row& fixed) const
{
    std::vector<Row> out;
    for (const QStringList& r : rows) {
        Row row = base(t);
        row.insert(fixed);
        for (int i = 0; i < columns.size(); ++i) row[columns[i]] = r.value(i);
        out.push_back(row);
    }
    return out;
}

QStringList Catalog::catalogNames()
{
    switch (dialect_) {
    case TDVDialect::MySQL:
        return column(s("SELECT schema_name FROM information_schema.schemata ORDER BY schema_name"), {});
    case TDVDialect::PG:
        return column(s("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname"), {});
    default: return {};
    }
}

QStringList Catalog::schemaNames(const QString& catalog)
{
    (void)catalog;
    switch (dialect_) {
    case TDVDialect::PG:
        // The underscore is escaped to stand for itself. Unescaped it would match any character,
        // and a user's schema such as "pgdata" would be hidden along with the system's own.
        return column(s("SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' "
                        "AND nspname <> 'information_schema' ORDER BY nspname"),
                      {});
    // For SQLite the schemas are the databases attached to the connection, in the order of their
    // sequence numbers, "main" among them.
    case TDVDialect::SQLite: return column(s("SELECT name FROM pragma_database_list ORDER BY seq"), {});
    default: return {};
    }
}

// Works in four steps: collect (space, name) pairs from the engine, drop those outside the scopes,
// sort, then match the pattern and encode. The pattern is held against the bare name, so "ord%"
// also finds "sales.orders". An empty space means that the dialect reports none, and such an
// object counts as the connection's own.
QStringList Catalog::tableNames(const QString& catalog, const QString& schema, const QString& pattern,
                                TDVTableKinds kinds, TDVObjectScopes scopes)
{
    (void)catalog;
    (void)schema;
    // (space, name) pairs of each kind asked.
    std::vector<QStringList> rows;
    const auto add = [&rows](std::vector<QStringList> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    const bool tables = kinds & tkTable, views = kinds & tkView;
    switch (dialect_) {
    case TDVDialect::SQLite: {
        QStringList types;
        if (tables) types << s("'table'");
        if (views) types << s("'view'");
        // With neither kind asked the query is skipped, as an empty IN list would return nothing
        // useful. The types put into the text are the fixed words above, never input. SQLite's
        // LIKE has no default escape character, hence the ESCAPE clause; without it a table named
        // "sqlitedata" would be hidden.
        if (!types.isEmpty())
            add(query(
                s("SELECT '', name FROM sqlite_master WHERE type IN (%1) AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
                    .arg(types.join(u',')),
                {}));
        break;
    }
    // Firebird keeps tables and views in one system table; a stored view definition tells them
    // apart. The system flag may be NULL, so it is read as 0 to keep such relations in the list.
    case TDVDialect::FB:
        if (tables)
            add(query(s("SELECT '', TRIM(TRAILING FROM RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                        "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                        "AND RDB$VIEW_BLR IS NULL"),
                      {}));
        if (views)
            add(query(s("SELECT '', TRIM(TRAILING FROM RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                        "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                        "AND RDB$VIEW_BLR IS NOT NULL"),
                      {}));
        break;
    case TDVDialect::MySQL:
    case TDVDialect::PG: {
        QStringList types;
        if (tables) types << s("'BASE TABLE'");
        if (views) types << s("'VIEW'");
        if (!types.isEmpty())
            add(query(s("SELECT table_schema, table_name FROM information_schema.tables WHERE table_type IN (%1)")
                          .arg(types.join(u',')),
                      {}));
        break;
    }
    case TDVDialect::ODBC: {
        QSqlDatabase db = connection_.Database();
        if (tables)
            for (const QString& t : db.tables(QSql::Tables)) rows.push_back({QString(), t});
        if (views)
            for (const QString& t : db.tables(QSql::Views)) rows.push_back({QString(), t});
        break;
    }
    case TDVDialect::Other: break;
    }
    const QString own = ownSpace();
    std::vector<std::pair<QString, QString>> kept;
    for (const QStringList& r : rows) {
        const QString& space = r.value(0);
        // Each object falls into exactly one of three groups, and system comes first: when the
        // connection's own database is "mysql", its tables need osSystem and not osMy. The SQLite
        // and Firebird queries above have already left out system objects, so osSystem adds
        // nothing for those two.
        const bool system = systemSpaces(dialect_).contains(space);
        const bool mine = space.isEmpty() || space == own;
        if ((system && !(scopes & osSystem)) || (!system && mine && !(scopes & osMy))
            || (!system && !mine && !(scopes & osOther)))
            continue;
        kept.emplace_back(space, r.value(1));
    }
    std::sort(kept.begin(), kept.end(), [&own](const auto& a, const auto& b) {
        // The connection's own objects first, then by space and name.
        const bool ownA = a.first.isEmpty() || a.first == own, ownB = b.first.isEmpty() || b.first == own;
        if (ownA != ownB) return ownA;
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    QStringList names;
    for (const auto& [space, name] : kept) names << name;
    names = filterLike(names, pattern);
    QStringList full;
    for (const auto& [space, name] : kept) {
        // Whether a name matches depends on the name alone, so a name found in two spaces is kept
        // or dropped in both. Walking the sorted pairs again, rather than the filtered names,
        // keeps each name with its space and keeps the order.
        if (names.contains(name)) full << fullName(space, name);
    }
    return full;
}

// Returns the bare column names in table order, neither quoted nor encoded. An unknown table gives
// an empty list in the SQL branches, not an error.
QStringList Catalog::fieldNames(const QString& catalog, const QString& schema, const QString& table)
{
    const Target t = resolve(catalog, schema, table);
    switch (dialect_) {
    case TDVDialect::SQLite:
        return column(s("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"), {t.object, t.schema});
    case TDVDialect::FB:
        return column(
            s("SELECT TRIM(TRAILING FROM RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
              "ORDER BY RDB$FIELD_POSITION"),
            {t.object});
    case TDVDialect::MySQL:
        return column(s("SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND table_name = ? "
                        "ORDER BY ordinal_position"),
                      {t.catalog, t.object});
    case TDVDialect::PG:
        return column(s("SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND table_name = ? "
                        "ORDER BY ordinal_position"),
                      {t.schema, t.object});
    case TDVDialect::ODBC: {
        const QSqlRecord rec = connection_.Database().record(t.object);
        QStringList names;
        for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
        return names;
    }
    case TDVDialect::Other: break;
    }
    return {};
}

// Lists Firebird generators and PostgreSQL sequences. Only osMy and osOther have an effect here.
// The order is that of the query, so own sequences do not come first as own tables do in
// tableNames().
QStringList Catalog::generatorNames(const QString& catalog, const QString& schema, const QString& pattern,
                                    TDVObjectScopes scopes)
{
    (void)catalog;
    (void)schema;
    std::vector<QStringList> rows;
    if (dialect_ == TDVDialect::FB)
        rows = query(s("SELECT '', TRIM(TRAILING FROM RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE "
                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "ORDER BY 2"),
                     {});
    else if (dialect_ == TDVDialect::PG)
        rows = query(s("SELECT sequence_schema, sequence_name FROM information_schema.sequences ORDER BY 1, 2"), {});
    const QString own = ownSpace();
    QStringList full;
    for (const QStringList& r : rows) {
        const bool mine = r.value(0).isEmpty() || r.value(0) == own;
        if ((mine && !(scopes & osMy)) || (!mine && !(scopes & osOther))) continue;
        if (!filterLike({r.value(1)}, pattern).isEmpty()) full << fullName(r.value(0), r.value(1));
    }
    return full;
}

QStringList Catalog::procedureNames(const QString& catalog, const QString& schema, const QString& pattern,
                                    TDVObjectScopes scopes)
{
    (void)catalog;
    (void)schema;
    std::vector<QStringList> rows;
    if (dialect_ == TDVDialect::FB)
        rows = query(s("SELECT '', TRIM(TRAILING FROM RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE "
                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "ORDER BY 2"),
                     {});
    else if (dialect_ == TDVDialect::MySQL || dialect_ == TDVDialect::PG)
        rows =
            query(s("SELECT DISTINCT routine_schema, routine_name FROM information_schema.routines ORDER BY 1, 2"), {});
    const QString own = ownSpace();
    QStringList full;
    for (const QStringList& r : rows) {
        // System routines are dropped whatever the scopes say, unlike system tables, which
        // osSystem brings in.
        if (systemSpaces(dialect_).contains(r.value(0))) continue;
        const bool mine = r.value(0).isEmpty() || r.value(0) == own;
        if ((mine && !(scopes & osMy)) || (!mine && !(scopes & osOther))) continue;
        if (!filterLike({r.value(1)}, pattern).isEmpty()) full << fullName(r.value(0), r.value(1));
    }
    return full;
}

// Each branch fills rows of name, unique and primary, and the shared end turns the two flags into
// one INDEX_TYPE. Branches may report a flag as "1" or as "true"; anything else reads as false.
std::vector<Row> Catalog::indexes(const QString& catalog, const QString& schema, const QString& table)
{
    const Target t = resolve(catalog, schema, table);
    // (name, unique, primary)
    std::vector<QStringList> rows;
    switch (dialect_) {
    case TDVDialect::SQLite:
        rows = query(s("SELECT name, \"unique\", origin = 'pk' FROM pragma_index_list(?, ?) ORDER BY name"),
                     {t.object, t.schema});
        break;
    case TDVDialect::FB:
        // The outer join keeps indexes that belong to no constraint; their constraint type is
        // NULL, so the CASE gives 0.
        rows =
            query(s("SELECT TRIM(TRAILING FROM i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), "
                    "CASE WHEN rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' THEN 1 ELSE 0 END "
                    "FROM RDB$INDICES i LEFT JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                    "WHERE i.RDB$RELATION_NAME = ? ORDER BY 1"),
                  {t.object});
        break;
    case TDVDialect::MySQL:
        // The view has one row per index column, so grouping brings each index down to a single
        // row.
        rows =
            query(s("SELECT index_name, MIN(non_unique) = 0, index_name = 'PRIMARY' FROM information_schema.statistics "
                    "WHERE table_schema = ? AND table_name = ? GROUP BY index_name ORDER BY index_name"),
                  {t.catalog, t.object});
        break;
    case TDVDialect::PG:
        rows =
            query(s("SELECT i.relname, ix.indisunique, ix.indisprimary FROM pg_index ix "
                    "JOIN pg_class t ON t.oid = ix.indrelid JOIN pg_class i ON i.oid = ix.indexrelid "
                    "JOIN pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = ? AND t.relname = ? ORDER BY 1"),
                  {t.schema, t.object});
        break;
    case TDVDialect::ODBC: {
        // An index is the primary one when it is unique over exactly the
        // primary key's fields.
        const QSqlIndex pk = connection_.Database().primaryIndex(t.object);
        QStringList pkFields;
        for (int i = 0; i < pk.count(); ++i) pkFields << pk.fieldName(i);
        QStringList order;
        QHash<QString, QStringList> fields;
        QHash<QString, bool> unique;
        for (const QStringList& r : odbcIndexColumns(t.object)) {
            // The driver returns one row per index column. The names are gathered once each, to be
            // sorted like the ORDER BY of the other branches, while the columns are appended in
            // the driver's order.
            if (!fields.contains(r.value(0))) order << r.value(0);
            fields[r.value(0)] << r.value(3);
            unique[r.value(0)] = r.value(1) == QLatin1String("0");
        }
        order.sort();
        for (const QString& name : order) {
            // The comparison includes the order of the fields. With a primary key over (A, B), a
            // unique index over (A, B) is reported as primary and one over (B, A) only as unique.
            // A table without a primary key has no primary index, hence the test for an empty
            // list.
            const bool primary = unique.value(name) && !pkFields.isEmpty() && fields.value(name) == pkFields;
            rows.push_back({name, unique.value(name) ? s("1") : s("0"), primary ? s("1") : s("0")});
        }
        break;
    }
    default: break;
    }
    std::vector<Row> out;
    for (const QStringList& r : rows) {
        Row row = base(t);
        row[s("INDEX_NAME")] = r.value(0);
        const auto yes = [](const QString& v) { return v == QLatin1String("1") || v == QLatin1String("true"); };
        // Primary is tested before unique because a primary index is unique as well: 2 is primary,
        // 1 is unique, 0 is neither.
        row[s("INDEX_TYPE")] = yes(r.value(2)) ? s("2") : yes(r.value(1)) ? s("1") : s("0");
        out.push_back(row);
    }
    return out;
}

std::vector<Row> Catalog::indexFields(const QString& catalog, const QString& schema, const QString& table,
                                      const QString& index)
{
    const Target t = resolve(catalog, schema, table);
    // The index name may be quoted or qualified, as a full name is, but only its object part is
    // used; the space comes from the table.
    const QString idx = DVDecodeObjectName(dialect_, index).Object;
    std::vector<QStringList> rows;
    switch (dialect_) {
    case TDVDialect::SQLite:
        rows = query(s("SELECT name, seqno + 1 FROM pragma_index_info(?, ?) ORDER BY seqno"), {idx, t.schema});
        break;
    case TDVDialect::FB:
        rows = query(s("SELECT TRIM(TRAILING FROM RDB$FIELD_NAME), RDB$FIELD_POSITION + 1 FROM RDB$INDEX_SEGMENTS "
                       "WHERE RDB$INDEX_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                     {idx});
        break;
    case TDVDialect::MySQL:
        rows = query(s("SELECT column_name, seq_in_index FROM information_schema.statistics WHERE table_schema = ? "
                       "AND table_name = ? AND index_name = ? ORDER BY seq_in_index"),
                     {t.catalog, t.object, idx});
        break;
    case TDVDialect::PG:
        // The ordinality numbers the key columns from 1 in index order. An expression has column
        // number 0 there and no matching attribute, so it yields no row but still uses up a
        // position: an index over (lower(a), b) returns only b, at position 2.
        rows = query(s("SELECT a.attname, k.n FROM pg_index ix JOIN pg_class i ON i.oid = ix.indexrelid "
                       "JOIN pg_namespace n ON n.oid = i.relnamespace "
                       "CROSS JOIN LATERAL unnest(ix.indkey::int2[]) WITH ORDINALITY AS k(attnum, n) "
                       "JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.attnum "
                       "WHERE n.nspname = ? AND i.relname = ? ORDER BY k.n"),
                     {t.schema, idx});
        break;
    case TDVDialect::ODBC:
        for (const QStringList& r : odbcIndexColumns(t.object)) {
            if (r.value(0) == idx) rows.push_back({r.value(3), r.value(2)});
        }
        break;
    default: break;
    }
    return named(t, rows, {"COLUMN_NAME", "COLUMN_POSITION"}, {{s("INDEX_NAME"), idx}});
}

std::vector<Row> Catalog::primaryKeyFields(const QString& catalog, const QString& schema, const QString& table)
{
    const Target t = resolve(catalog, schema, table);
    // (constraint, column, position)
    std::vector<QStringList> rows;
    switch (dialect_) {
    case TDVDialect::SQLite: {
        // A primary key has no name here: the table's name after "PK_".
        rows = query(s("SELECT 'PK_' || ?, name, pk FROM pragma_table_info(?, ?) WHERE pk > 0 ORDER BY pk"),
                     {t.object, t.object, t.schema});
        break;
    }
    case TDVDialect::FB:
        rows = query(
            s("SELECT TRIM(TRAILING FROM rc.RDB$CONSTRAINT_NAME), TRIM(TRAILING FROM s.RDB$FIELD_NAME), "
              "s.RDB$FIELD_POSITION + 1 "
              "FROM RDB$RELATION_CONSTRAINTS rc JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
              "WHERE rc.RDB$RELATION_NAME = ? AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
              "ORDER BY s.RDB$FIELD_POSITION"),
            {t.object});
        break;
    case TDVDialect::MySQL:
        rows = query(s("SELECT constraint_name, column_name, ordinal_position FROM information_schema.key_column_usage "
                       "WHERE table_schema = ? AND table_name = ? AND constraint_name = 'PRIMARY' "
                       "ORDER BY ordinal_position"),
                     {t.catalog, t.object});
        break;
    case TDVDialect::PG:
        rows = query(s("SELECT c.conname, a.attname, k.n FROM pg_constraint c JOIN pg_class t ON t.oid = c.conrelid "
                       "JOIN pg_namespace n ON n.oid = t.relnamespace "
                       "CROSS JOIN LATERAL unnest(c.conkey) WITH ORDINALITY AS k(attnum, n) "
                       "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.attnum "
                       "WHERE c.contype = 'p' AND n.nspname = ? AND t.relname = ? ORDER BY k.n"),
                     {t.schema, t.object});
        break;
    case TDVDialect::ODBC: {
        const QSqlIndex pk = connection_.Database().primaryIndex(t.object);
        for (int i = 0; i < pk.count(); ++i)
            rows.push_back(
                {pk.name().isEmpty() ? s("PK_") + t.object : pk.name(), pk.fieldName(i), QString::number(i + 1)});
        break;
    }
    case TDVDialect::Other: break;
    }
    return named(t, rows, {"CONSTRAINT_NAME", "COLUMN_NAME", "COLUMN_POSITION"}, {});
}

// Takes the first row of primaryKeyFields() without its column fields, since all rows carry the
// same constraint. A table without a primary key gives an empty result.
std::vector<Row> Catalog::primaryKey(const QString& catalog, const QString& schema, const QString& table)
{
    std::vector<Row> out;
    for (Row& r : primaryKeyFields(catalog, schema, table)) {
        if (!out.empty()) continue;
        r.remove(s("COLUMN_NAME"));
        r.remove(s("COLUMN_POSITION"));
        out.push_back(r);
    }
    return out;
}

std::vector<Row> Catalog::foreignKeys(const QString& catalog, const QString& schema, const QString& table)
{
    const Target t = resolve(catalog, schema, table);
    // (key, referenced catalog, referenced schema, referenced table)
    std::vector<QStringList> rows;
    switch (dialect_) {
    case TDVDialect::SQLite:
        // Keys have no names here: "FK_", the table's name, "_" and the
        // key's number.
        rows = query(s("SELECT DISTINCT 'FK_' || ? || '_' || id, '', ?, \"table\" FROM pragma_foreign_key_list(?, ?) "
                       "ORDER BY id"),
                     {t.object, t.schema, t.object, t.schema});
        break;
    case TDVDialect::FB:
        rows = query(
            s("SELECT TRIM(TRAILING FROM rc.RDB$CONSTRAINT_NAME), '', '', TRIM(TRAILING FROM pk.RDB$RELATION_NAME) "
              "FROM RDB$RELATION_CONSTRAINTS rc "
              "JOIN RDB$REF_CONSTRAINTS r ON r.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
              "JOIN RDB$RELATION_CONSTRAINTS pk ON pk.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ "
              "WHERE rc.RDB$RELATION_NAME = ? AND rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' ORDER BY 1"),
            {t.object});
        break;
    case TDVDialect::MySQL:
        rows = query(s("SELECT constraint_name, unique_constraint_schema, '', referenced_table_name "
                       "FROM information_schema.referential_constraints WHERE constraint_schema = ? AND table_name = ? "
                       "ORDER BY 1"),
                     {t.catalog, t.object});
        break;
    case TDVDialect::PG:
        rows = query(s("SELECT c.conname, '', rn.nspname, rt.relname FROM pg_constraint c "
                       "JOIN pg_class t ON t.oid = c.conrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                       "JOIN pg_class rt ON rt.oid = c.confrelid JOIN pg_namespace rn ON rn.oid = rt.relnamespace "
                       "WHERE c.contype = 'f' AND n.nspname = ? AND t.relname = ? ORDER BY 1"),
                     {t.schema, t.object});
        break;
    case TDVDialect::ODBC: {
        QStringList seen;
        for (const QStringList& r : odbcForeignKeys(t.object)) {
            // The driver's rows are one per key column; the first row of each key name stands for
            // the key.
            if (seen.contains(r.value(4))) continue;
            seen << r.value(4);
            rows.push_back({r.value(4), QString(), QString(), r.value(0)});
        }
        std::sort(rows.begin(), rows.end());
        break;
    }
    default: break;
    }
    return named(t, rows, {"FKEY_NAME", "PKEY_CATALOG_NAME", "PKEY_SCHEMA_NAME", "PKEY_TABLE_NAME"}, {});
}

std::vector<Row> Catalog::foreignKeyFields(const QString& catalog, const QString& schema, const QString& table,
                                           const QString& key)
{
    const Target t = resolve(catalog, schema, table);
    const QString name = DVDecodeObjectName(dialect_, key).Object;
    std::vector<QStringList> rows;
    switch (dialect_) {
    case TDVDialect::SQLite:
        // The name is rebuilt in SQL just as foreignKeys() makes it and compared with the one
        // asked for, so both texts must change together. For a key declared without referenced
        // columns SQLite gives NULL as the target, which becomes an empty PKEY_COLUMN_NAME.
        rows = query(s("SELECT \"from\", \"to\", seq + 1 FROM pragma_foreign_key_list(?, ?) "
                       "WHERE 'FK_' || ? || '_' || id = ? ORDER BY seq"),
                     {t.object, t.schema, t.object, name});
        break;
    case TDVDialect::FB:
        // The referenced column is found through the index of the referenced constraint, at the
        // same segment position. Without that second condition a key of two columns would give
        // four pairs instead of two.
        rows = query(s("SELECT TRIM(TRAILING FROM s.RDB$FIELD_NAME), TRIM(TRAILING FROM ps.RDB$FIELD_NAME), "
                       "s.RDB$FIELD_POSITION + 1 "
                       "FROM RDB$RELATION_CONSTRAINTS rc "
                       "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                       "JOIN RDB$REF_CONSTRAINTS r ON r.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
                       "JOIN RDB$RELATION_CONSTRAINTS pk ON pk.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ "
                       "JOIN RDB$INDEX_SEGMENTS ps ON ps.RDB$INDEX_NAME = pk.RDB$INDEX_NAME "
                       "AND ps.RDB$FIELD_POSITION = s.RDB$FIELD_POSITION "
                       "WHERE rc.RDB$RELATION_NAME = ? AND rc.RDB$CONSTRAINT_NAME = ? ORDER BY s.RDB$FIELD_POSITION"),
                     {t.object, name});
        break;
    case TDVDialect::MySQL:
        rows = query(s("SELECT column_name, referenced_column_name, ordinal_position "
                       "FROM information_schema.key_column_usage WHERE table_schema = ? AND table_name = ? "
                       "AND constraint_name = ? ORDER BY ordinal_position"),
                     {t.catalog, t.object, name});
        break;
    case TDVDialect::PG:
        // Both column arrays are unnested side by side, so the first own column meets the first
        // referenced one, and so on, with n as the position from 1.
        rows = query(s("SELECT a.attname, ra.attname, k.n FROM pg_constraint c "
                       "JOIN pg_class t ON t.oid = c.conrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                       "CROSS JOIN LATERAL unnest(c.conkey, c.confkey) WITH ORDINALITY AS k(att, ratt, n) "
                       "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.att "
                       "JOIN pg_attribute ra ON ra.attrelid = c.confrelid AND ra.attnum = k.ratt "
                       "WHERE c.contype = 'f' AND n.nspname = ? AND t.relname = ? AND c.conname = ? ORDER BY k.n"),
                     {t.schema, t.object, name});
        break;
    case TDVDialect::ODBC:
        for (const QStringList& r : odbcForeignKeys(t.object)) {
            if (r.value(4) == name) rows.push_back({r.value(2), r.value(1), r.value(3)});
        }
        break;
    default: break;
    }
    return named(t, rows, {"COLUMN_NAME", "PKEY_COLUMN_NAME", "COLUMN_POSITION"}, {{s("FKEY_NAME"), name}});
}

// The procedure is resolved like a table, so its name appears under TABLE_NAME as well as
// PROC_NAME in each row. A procedure without parameters gives an empty result.
std::vector<Row> Catalog::procArgs(const QString& catalog, const QString& schema, const QString& procedure)
{
    const Target t = resolve(catalog, schema, procedure);
    // (name, position, direction)
    std::vector<QStringList> rows;
    switch (dialect_) {
    case TDVDialect::FB:
        for (QStringList r :
             query(s("SELECT TRIM(TRAILING FROM RDB$PARAMETER_NAME), RDB$PARAMETER_NUMBER + 1, RDB$PARAMETER_TYPE "
                     "FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = ? "
                     "ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"),
                   {t.object})) {
            // Firebird stores 0 for input and 1 for output, which become 1 and 3. It numbers the
            // two groups separately, so an input and an output may both have position 1; the query
            // lists all inputs first.
            r[2] = r.value(2) == QLatin1String("1") ? s("3") : s("1");
            rows.push_back(r);
        }
        break;
    case TDVDialect::MySQL:
    case TDVDialect::PG:
        // Routines are joined by their specific name because overloads share the plain one.
        // Arguments of all overloads are returned, and sorting by the specific name first keeps
        // those of one overload together. Position 0 is a function's return value in MySQL and is
        // left out.
        for (QStringList r : query(s("SELECT p.parameter_name, p.ordinal_position, p.parameter_mode "
                                     "FROM information_schema.parameters p JOIN information_schema.routines r "
                                     "ON r.routine_schema = p.specific_schema AND r.specific_name = p.specific_name "
                                     "WHERE r.routine_schema = ? AND r.routine_name = ? AND p.ordinal_position > 0 "
                                     "ORDER BY p.specific_name, p.ordinal_position"),
                                   {dialect_ == TDVDialect::MySQL ? t.catalog : t.schema, t.object})) {
            r[2] = paramType(r.value(2));
            rows.push_back(r);
        }
        break;
    default: break;
    }
    return named(t, rows, {"PARAM_NAME", "PARAM_POSITION", "PARAM_TYPE"}, {{s("PROC_NAME"), t.object}});
}

} // namespace dadovad
