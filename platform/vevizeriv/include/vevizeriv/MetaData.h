// Database metadata: what a connection's dialect supports, and how it
// quotes names.
#pragma once

#include "vevizeriv/Export.h"

#include <QList>
#include <QString>

class TSQLConnection;

enum class TVEVizerivDialect { Sqlite, MySQL, Firebird, Odbc, RezaVeza };

struct VEVIZERIV_EXPORT TDatabaseMetaData {
    TVEVizerivDialect Dialect = TVEVizerivDialect::Sqlite;
    bool SupportsSchemas = false;
    // The quote characters around a name ("\"", "`").
    QChar QuoteStart = u'"';
    QChar QuoteEnd = u'"';
};

VEVIZERIV_EXPORT TDatabaseMetaData DialectMetaData(TVEVizerivDialect dialect);

// True when `name` must be quoted in the dialect: it is not a plain
// identifier of the dialect (Firebird: upper-case ASCII letters, digits, "_"
// and "$" after a letter; the others: ASCII letters, digits, "_" and "$"
// after a letter or "_") or it is a reserved word.
VEVIZERIV_EXPORT bool IdentifierNeedsQuotes(TVEVizerivDialect dialect, const QString& name);
// The name between the dialect's quotes, a quote inside doubled.
VEVIZERIV_EXPORT QString QuoteIdentifier(TVEVizerivDialect dialect, const QString& name);
VEVIZERIV_EXPORT QString QuoteIdentifierIfNeeded(TVEVizerivDialect dialect, const QString& name);
// True when `name` is already one quoted identifier of the dialect: between
// its quotes, with every quote inside doubled.
VEVIZERIV_EXPORT bool IsQuotedIdentifier(TVEVizerivDialect dialect, const QString& name);
// The name inside one quoted identifier of the dialect (a doubled quote
// made single); any other name as it is.
VEVIZERIV_EXPORT QString UnquoteIdentifier(TVEVizerivDialect dialect, const QString& name);
// A name as a person typed it (or as the lists offer it, quoted where the
// dialect needs it) in the statement's form: unquoted once, then quoted.
// A name as the catalog gives it goes through QuoteIdentifier instead.
VEVIZERIV_EXPORT QString QuoteTypedName(TVEVizerivDialect dialect, const QString& typed);
// The same with a connection's own quotes (TSQLConnection::MetaData: an
// ODBC data source names its own, "`" on MariaDB); the dialect still tells
// which names need them.
VEVIZERIV_EXPORT bool IdentifierNeedsQuotes(const TDatabaseMetaData& meta, const QString& name);
VEVIZERIV_EXPORT QString QuoteIdentifier(const TDatabaseMetaData& meta, const QString& name);
VEVIZERIV_EXPORT QString QuoteIdentifierIfNeeded(const TDatabaseMetaData& meta, const QString& name);
VEVIZERIV_EXPORT bool IsQuotedIdentifier(const TDatabaseMetaData& meta, const QString& name);
VEVIZERIV_EXPORT QString UnquoteIdentifier(const TDatabaseMetaData& meta, const QString& name);
VEVIZERIV_EXPORT QString QuoteTypedName(const TDatabaseMetaData& meta, const QString& typed);

// The veVizeriv data-type codes of a column or parameter type.
enum TVEVizerivDataTypeCode : qint32 {
    vdtAnsiString = 1,
    vdtDate = 2,
    vdtBlob = 3,
    vdtBoolean = 4,
    vdtInt16 = 5,
    vdtInt32 = 6,
    vdtDouble = 7,
    vdtBcd = 8,
    vdtTime = 10,
    vdtDateTime = 11,
    vdtInt64 = 18,
    vdtTimeStamp = 24,
    vdtWideString = 26,
};

struct TVEVizerivDataType {
    QString Name;
    qint32 Code = 0;
    // A fixed-length type (CHAR), a long one (text and blobs, no size),
    // a Unicode one, an unsigned number.
    bool FixedLength = false;
    bool Long = false;
    bool Unicode = false;
    bool Unsigned = false;
};

// The data types a dialect's columns take, with their codes, in the
// engine's own spelling.
VEVIZERIV_EXPORT QList<TVEVizerivDataType> DialectDataTypes(TVEVizerivDialect dialect);

class TVEVizerivMetaDataTable;
class TVEVizerivMetaDataIndex;

// The metadata provider over one connection: quoting and data definition
// by the connection's dialect.
//
// The DDL quotes every table, column and index name with the dialect's
// quotes, so no name changes the statement; a type name must be words of
// letters, digits and "_".  A model the dialect cannot express (a change
// SQLite cannot make in place, a column without name or type) raises
// TVEVizerivError naming the change, before anything runs.  The Create,
// Alter and Drop operations run the statements on the connection.
class VEVIZERIV_EXPORT TVEVizerivMetaDataProvider {
public:
    explicit TVEVizerivMetaDataProvider(TSQLConnection* connection) : connection_(connection) {}
    // A provider of the dialect alone, open at once: it writes DDL but runs
    // none.
    explicit TVEVizerivMetaDataProvider(TVEVizerivDialect dialect)
        : connection_(nullptr), dialect_(dialect), meta_(DialectMetaData(dialect)), active_(true)
    {}
    // Takes the dialect of the connection (connecting it when needed).
    void Open();
    bool Active() const { return active_; }
    TVEVizerivDialect Dialect() const { return dialect_; }
    // The dialect with the connection's own quotes.
    const TDatabaseMetaData& MetaData() const { return meta_; }
    QString QuoteIdentifier(const QString& name) const;
    QString QuoteIdentifierIfNeeded(const QString& name) const;
    // The dialect's data types (DialectDataTypes).
    QList<TVEVizerivDataType> GetDataTypes() const;
    // The dialect's type of that name (ignoring case); false when none.
    bool FindDataType(const QString& name, TVEVizerivDataType& type) const;

    QString GetCreateTableSQL(const TVEVizerivMetaDataTable& table) const;
    // The table with `primary`'s columns as its primary key.
    QString GetCreateTableSQL(const TVEVizerivMetaDataTable& table, const TVEVizerivMetaDataIndex& primary) const;
    QString GetCreateIndexSQL(const TVEVizerivMetaDataIndex& index) const;
    QString GetCreatePrimaryKeySQL(const TVEVizerivMetaDataIndex& index) const;
    // The statements that take the table from its accepted columns to its
    // present ones (drops, renames, type and nullability changes, adds),
    // one per line (CR LF); empty when nothing changed.
    QString GetAlterTableSQL(const TVEVizerivMetaDataTable& table) const;
    QStringList GetAlterTableStatements(const TVEVizerivMetaDataTable& table) const;
    QString GetDropTableSQL(const QString& schema, const QString& table) const;

    void CreateTable(const TVEVizerivMetaDataTable& table);
    void CreateTable(const TVEVizerivMetaDataTable& table, const TVEVizerivMetaDataIndex& primary);
    void CreateIndex(const TVEVizerivMetaDataIndex& index);
    void CreatePrimaryKey(const TVEVizerivMetaDataIndex& index);
    void AlterTable(const TVEVizerivMetaDataTable& table);
    void DropTable(const QString& schema, const QString& table);

private:
    void checkActive() const;
    QString quoted(const QString& name, const char* what) const;
    QString columnDefinition(const class TVEVizerivMetaDataColumn& c, bool withNullability) const;
    void run(const QStringList& statements);
    TSQLConnection* connection_;
    TVEVizerivDialect dialect_ = TVEVizerivDialect::Sqlite;
    TDatabaseMetaData meta_;
    bool active_ = false;
};
