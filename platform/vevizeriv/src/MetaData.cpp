/*
 * Holds the naming rules and data types of each SQL dialect. The free functions decide when a name
 * needs quotes, add them and take them off, either with the metadata of a connection or with a
 * dialect's defaults. The provider class offers part of this for one connection: Open copies the
 * connection's metadata, and the methods after it work from that copy.
 */
#include "vevizeriv/MetaData.h"

#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

#include "data/SqlNames.h"

#include <QSet>

namespace {

// Words every dialect reserves (SQL's core) and those each adds.
const QSet<QString>& commonReserved()
{
    // The words are kept in upper case and the lookup converts the name to match, so reserved
    // words are found in any case.
    static const QSet<QString> words = {
        "ADD",        "ALL",      "ALTER",  "AND",        "ANY",    "AS",     "ASC",     "BETWEEN", "BY",
        "CASE",       "CHECK",    "COLUMN", "CONSTRAINT", "CREATE", "CROSS",  "CURRENT", "DEFAULT", "DELETE",
        "DESC",       "DISTINCT", "DROP",   "ELSE",       "END",    "EXISTS", "FOREIGN", "FROM",    "FULL",
        "GROUP",      "HAVING",   "IN",     "INNER",      "INSERT", "INTO",   "IS",      "JOIN",    "KEY",
        "LEFT",       "LIKE",     "NOT",    "NULL",       "ON",     "OR",     "ORDER",   "OUTER",   "PRIMARY",
        "REFERENCES", "RIGHT",    "SELECT", "SET",        "TABLE",  "THEN",   "TO",      "UNION",   "UNIQUE",
        "UPDATE",     "USING",    "VALUES", "VIEW",       "WHEN",   "WHERE",  "WITH",
    };
    return words;
}

const QSet<QString>& dialectReserved(TVEVizerivDialect dialect)
{
    static const QSet<QString> sqlite = {"ABORT",  "AUTOINCREMENT", "COLLATE", "COMMIT",      "EXCEPT",  "GLOB",
                                         "INDEX",  "INTERSECT",     "ISNULL",  "LIMIT",       "NOTNULL", "OFFSET",
                                         "PRAGMA", "RAISE",         "REGEXP",  "TRANSACTION", "TRIGGER", "VACUUM"};
    static const QSet<QString> mysql = {
        "BEFORE", "BIGINT", "BLOB",   "CALL",      "CHANGE", "CHAR",  "DATABASE", "DATABASES", "DECIMAL", "DESCRIBE",
        "DIV",    "DOUBLE", "FLOAT",  "FORCE",     "INDEX",  "INT",   "INTEGER",  "INTERVAL",  "KEYS",    "LIMIT",
        "LOCK",   "MOD",    "OPTION", "PROCEDURE", "RANGE",  "READ",  "REGEXP",   "RENAME",    "REPLACE", "RETURN",
        "SCHEMA", "SHOW",   "SIGNAL", "TRIGGER",   "USE",    "USAGE", "WHILE",    "WRITE"};
    static const QSet<QString> firebird = {"BLOB",  "CHAR",     "COMMIT",   "DATE",      "DECIMAL",   "DOUBLE",
                                           "FLOAT", "FUNCTION", "INTEGER",  "POSITION",  "PROCEDURE", "RETURNS",
                                           "ROWS",  "SMALLINT", "TIME",     "TIMESTAMP", "TRIGGER",   "USER",
                                           "VALUE", "VARCHAR",  "VARIABLE", "WHILE"};
    static const QSet<QString> none;
    switch (dialect) {
    case TVEVizerivDialect::Sqlite:
    // ODBC connections share SQLite's words here, and its data types further down.
    case TVEVizerivDialect::Odbc: return sqlite;
    case TVEVizerivDialect::MySQL: return mysql;
    case TVEVizerivDialect::Firebird: return firebird;
    // This dialect adds no words of its own, so only the common ones apply.
    case TVEVizerivDialect::RezaVeza: break;
    }
    return none;
}

bool isAsciiLetter(QChar c, bool upperOnly)
{
    return (c >= u'A' && c <= u'Z') || (!upperOnly && c >= u'a' && c <= u'z');
}

} // namespace

TDatabaseMetaData DialectMetaData(TVEVizerivDialect dialect)
{
    TDatabaseMetaData m;
    m.Dialect = dialect;
    // The quote characters are changed for MySQL alone; the other dialects keep the defaults of
    // TDatabaseMetaData.
    m.SupportsSchemas = dialect == TVEVizerivDialect::MySQL;
    if (dialect == TVEVizerivDialect::MySQL) m.QuoteStart = m.QuoteEnd = u'`';
    return m;
}

bool IdentifierNeedsQuotes(TVEVizerivDialect dialect, const QString& name)
{
    // An empty name can't stand bare in a statement, so it counts as needing quotes.
    if (name.isEmpty()) return true;
    const bool firebird = dialect == TVEVizerivDialect::Firebird;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Firebird folds unquoted names to upper case, so a lower-case letter can only be kept by
        // quoting. Order_Id therefore needs quotes there, while MySQL takes it bare.
        const bool letter = isAsciiLetter(c, firebird);
        // The first character is held to a stricter rule: no digit or dollar sign, and on Firebird
        // no underscore either. So 1st fails at its first character in every dialect, while t1
        // passes everywhere but on Firebird, where T1 does.
        const bool ok = i == 0 ? (letter || (!firebird && c == u'_'))
                               : (letter || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$');
        if (!ok) return true;
    }
    // A name with valid characters may still be a reserved word: order becomes ORDER and is found
    // in the common list.
    const QString upper = name.toUpper();
    return commonReserved().contains(upper) || dialectReserved(dialect).contains(upper);
}

bool IdentifierNeedsQuotes(const TDatabaseMetaData& meta, const QString& name)
{
    return IdentifierNeedsQuotes(meta.Dialect, name);
}

QString QuoteIdentifier(const TDatabaseMetaData& meta, const QString& name)
{
    // The name is taken as plain text. One that already carries quotes must go through
    // QuoteTypedName, or its quotes would be treated as part of the name.
    return SqlQuotedName(name, {meta.QuoteStart, meta.QuoteEnd});
}

QString QuoteIdentifierIfNeeded(const TDatabaseMetaData& meta, const QString& name)
{
    return IdentifierNeedsQuotes(meta.Dialect, name) ? QuoteIdentifier(meta, name) : name;
}

bool IsQuotedIdentifier(const TDatabaseMetaData& meta, const QString& name)
{
    // An empty quoted name ("") is no name.
    return name.size() > 2 && SqlIsQuotedName(name, {meta.QuoteStart, meta.QuoteEnd});
}

QString UnquoteIdentifier(const TDatabaseMetaData& meta, const QString& name)
{
    // A name without quotes comes back unchanged, so callers may pass either form.
    if (!IsQuotedIdentifier(meta, name)) return name;
    return SqlUnquotedName(name, {meta.QuoteStart, meta.QuoteEnd});
}

QString QuoteTypedName(const TDatabaseMetaData& meta, const QString& typed)
{
    // Both spellings end up the same: my table and "my table" each give "my table" when the double
    // quote is the quote character.
    return QuoteIdentifier(meta, UnquoteIdentifier(meta, typed));
}

QString QuoteIdentifier(TVEVizerivDialect dialect, const QString& name)
{
    // The overloads that take a dialect use its default quotes. Where a connection is at hand, its
    // own metadata should be passed instead, as its quote characters may differ.
    return QuoteIdentifier(DialectMetaData(dialect), name);
}

QString QuoteIdentifierIfNeeded(TVEVizerivDialect dialect, const QString& name)
{
    return QuoteIdentifierIfNeeded(DialectMetaData(dialect), name);
}

bool IsQuotedIdentifier(TVEVizerivDialect dialect, const QString& name)
{
    return IsQuotedIdentifier(DialectMetaData(dialect), name);
}

QString UnquoteIdentifier(TVEVizerivDialect dialect, const QString& name)
{
    return UnquoteIdentifier(DialectMetaData(dialect), name);
}

QString QuoteTypedName(TVEVizerivDialect dialect, const QString& typed)
{
    return QuoteTypedName(DialectMetaData(dialect), typed);
}

void TVEVizerivMetaDataProvider::Open()
{
    if (!connection_)
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("The metadata provider has no connection"));
    // This is a snapshot: changes on the connection are not seen until Open is called again. The
    // active flag is set last, so a first Open that throws leaves the provider closed.
    meta_ = connection_->MetaData();
    dialect_ = meta_.Dialect;
    active_ = true;
}

void TVEVizerivMetaDataProvider::checkActive() const
{
    // The methods that depend on the snapshot call this first, as meta_ and dialect_ hold nothing
    // useful before Open.
    if (!active_)
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("The metadata provider is not open"));
}

QString TVEVizerivMetaDataProvider::QuoteIdentifier(const QString& name) const
{
    checkActive();
    // The leading :: is required. Inside the class the member of the same name hides the free
    // function, and the call would not find it.
    return ::QuoteIdentifier(meta_, name);
}

QString TVEVizerivMetaDataProvider::QuoteIdentifierIfNeeded(const QString& name) const
{
    checkActive();
    return ::QuoteIdentifierIfNeeded(meta_, name);
}

QList<TVEVizerivDataType> DialectDataTypes(TVEVizerivDialect dialect)
{
    // The names have to match what the catalog queries report, because ExecuteMetaData looks up
    // type codes in these lists by name, ignoring case. A type missing from its dialect's list
    // gets code 0 there.
    switch (dialect) {
    case TVEVizerivDialect::MySQL:
        return {{"bigint", vdtInt64},
                {"blob", vdtBlob, false, true},
                {"char", vdtAnsiString, true},
                {"date", vdtDate},
                {"datetime", vdtDateTime},
                {"decimal", vdtBcd},
                {"double", vdtDouble},
                {"int", vdtInt32},
                {"smallint", vdtInt16},
                {"text", vdtAnsiString, false, true},
                {"time", vdtTime},
                {"timestamp", vdtTimeStamp},
                {"varchar", vdtAnsiString}};
    case TVEVizerivDialect::Firebird:
        return {{"BIGINT", vdtInt64},
                {"BLOB", vdtBlob, false, true},
                {"BOOLEAN", vdtBoolean},
                {"CHAR", vdtAnsiString, true},
                {"DATE", vdtDate},
                {"DECIMAL", vdtBcd},
                {"DOUBLE PRECISION", vdtDouble},
                {"INTEGER", vdtInt32},
                {"NUMERIC", vdtBcd},
                {"SMALLINT", vdtInt16},
                {"TIME", vdtTime},
                {"TIMESTAMP", vdtTimeStamp},
                {"VARCHAR", vdtAnsiString}};
    // No types are listed for this dialect, so callers must cope with an empty list.
    case TVEVizerivDialect::RezaVeza: return {};
    case TVEVizerivDialect::Sqlite:
    case TVEVizerivDialect::Odbc: break;
    }
    // Reached by SQLite and ODBC. INTEGER maps to the 64-bit type because SQLite integers can be
    // that wide.
    return {{"INTEGER", vdtInt64},
            {"REAL", vdtDouble},
            {"TEXT", vdtWideString, false, true, true},
            {"BLOB", vdtBlob, false, true},
            {"NUMERIC", vdtBcd}};
}

QList<TVEVizerivDataType> TVEVizerivMetaDataProvider::GetDataTypes() const
{
    checkActive();
    return DialectDataTypes(dialect_);
}
