// Statements and catalog calls through unixODBC's driver manager on the
// connection handle of Qt's ODBC driver (QODBC).
//
// Qt's driver binds a text with its terminating zero counted in its length,
// and a driver that keeps the length it is given (MariaDB's) stores the
// zero as a last character: a row keyed by text is then never found again.
// A statement with values runs here instead, every value bound with its
// exact length, so every character reaches the database as it was given
// and nothing more.  Handles are passed as void* so that users of this
// header need not include the driver manager's headers.
#pragma once

#include "data/Export.h"
#include "data/SqlNames.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QSqlDatabase;

// The driver manager's connection handle (SQLHDBC) of an open QODBC
// connection; null for any other.
DATA_EXPORT void* OdbcConnectionHandle(const QSqlDatabase& db);
// The quotes the data source takes around names (its
// SQL_IDENTIFIER_QUOTE_CHAR: "`" on MariaDB, "\"" on most); "\"" where it
// names none.
DATA_EXPORT TSqlQuotes OdbcIdentifierQuotes(void* dbc);
// The connection's current catalog (database); empty where it has none.
DATA_EXPORT QByteArray OdbcCurrentCatalog(void* dbc);
// `name` as a catalog call's search pattern that matches only itself: the
// pattern characters "_" and "%" (and the escape) after the data source's
// search-pattern escape.
DATA_EXPORT QByteArray OdbcExactPattern(void* dbc, const QString& name);
// The rows of one catalog call (`call` gets the statement handle, SQLHSTMT,
// and answers its SQLRETURN): the asked columns (1-based) as text, null as
// an empty text.  `ok` (when given) is false when the call failed.
DATA_EXPORT QList<QStringList> OdbcCatalogRows(void* dbc, const std::function<short(void* stmt)>& call,
                                               const QList<int>& columns, bool* ok = nullptr);

// A column of a statement's result: its name as the driver describes it,
// the Qt type its values read as (whole numbers, floating, bytes; text for
// the rest) and the text's length where the driver tells it.
struct TOdbcColumn {
    QString Name;
    QMetaType Type;
    int Length = 0;
};

// One statement with "?" marks on a connection handle.
class DATA_EXPORT TOdbcStatement {
public:
    explicit TOdbcStatement(void* dbc);
    ~TOdbcStatement();
    TOdbcStatement(const TOdbcStatement&) = delete;
    TOdbcStatement& operator=(const TOdbcStatement&) = delete;
    // False when no statement could be made on the handle.
    bool valid() const;

    bool prepare(const QString& sql);
    // Binds the values in order: an invalid or null variant as null, whole
    // numbers and booleans as 64-bit integers, floating numbers as doubles,
    // byte arrays as bytes, dates and times as their ISO text, everything
    // else as UTF-16 text with its exact length.  The values stay bound
    // until the statement goes.
    bool bind(const QList<QVariant>& values);
    bool execute();
    // Whether the statement run gives rows.
    bool givesRows();
    // The result's columns.
    bool describe(QList<TOdbcColumn>& columns);
    // Up to `count` further rows (-1: all) of the described columns, each
    // value of its column's type (a null of it for null); fewer only at the
    // end.
    bool fetch(qsizetype count, QList<QList<QVariant>>& rows);
    qint64 rowsAffected();

    // The driver's messages of the last call that failed, and its native
    // error code.
    const QString& error() const;
    int nativeError() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
