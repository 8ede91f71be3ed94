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
// A name as the catalogs list it (already quoted where needed) left as it
// is, any other name quoted where the dialect needs it.
VEVIZERIV_EXPORT QString QuoteNameIfNeeded(TVEVizerivDialect dialect, const QString& name);

// The veVizeriv data-type codes of a column or parameter type.
enum TVEVizerivDataTypeCode : qint32 {
    vdtAnsiString = 1, vdtDate = 2, vdtBlob = 3, vdtBoolean = 4, vdtInt16 = 5, vdtInt32 = 6, vdtDouble = 7,
    vdtBcd = 8, vdtTime = 10, vdtDateTime = 11, vdtInt64 = 18, vdtTimeStamp = 24, vdtWideString = 26,
};

struct TVEVizerivDataType {
    QString Name;
    qint32 Code = 0;
};

// The data types a dialect's columns take, with their codes, in the
// engine's own spelling.
VEVIZERIV_EXPORT QList<TVEVizerivDataType> DialectDataTypes(TVEVizerivDialect dialect);

// The metadata provider over one connection: quoting by the connection's
// dialect (its data definition comes with table administration).
class VEVIZERIV_EXPORT TVEVizerivMetaDataProvider {
public:
    explicit TVEVizerivMetaDataProvider(TSQLConnection* connection) : connection_(connection) {}
    // Takes the dialect of the connection (connecting it when needed).
    void Open();
    bool Active() const { return active_; }
    TVEVizerivDialect Dialect() const { return dialect_; }
    QString QuoteIdentifier(const QString& name) const;
    QString QuoteIdentifierIfNeeded(const QString& name) const;
    // The dialect's data types (DialectDataTypes).
    QList<TVEVizerivDataType> GetDataTypes() const;

private:
    void checkActive() const;
    TSQLConnection* connection_;
    TVEVizerivDialect dialect_ = TVEVizerivDialect::Sqlite;
    bool active_ = false;
};
