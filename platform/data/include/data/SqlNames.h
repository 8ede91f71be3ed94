// Names of tables, columns, indexes, procedures and other objects in SQL
// text, one rule for every layer:
// - a name as the catalog gives it is always quoted for its dialect: the
//   closing quote inside doubled, the whole wrapped in the dialect's quotes
//   (SqlQuotedName), so no name ever reads as another or as SQL;
// - a name a person typed in quoted form ("My Table", `t`, [t]) is unquoted
//   once where it is read (SqlUnquotedName), and nowhere else.
// Result column names are taken as the engine describes them where Qt's
// driver changes them (SqlResultColumnNames).
#pragma once

#include "data/Export.h"

#include <QString>
#include <QStringList>

class QSqlQuery;
class QSqlDriver;

// The quotes of a dialect: "..." (SQL), `...` (MySQL), [...] (some ODBC
// sources).
struct TSqlQuotes {
    QChar Open = u'"';
    QChar Close = u'"';
};

// The name between the quotes, every closing quote inside doubled.
DATA_EXPORT QString SqlQuotedName(const QString& name, TSqlQuotes quotes = {});
// True when `text` is exactly one quoted name: it starts and ends with the
// quotes and every closing quote inside is doubled.
DATA_EXPORT bool SqlIsQuotedName(const QString& text, TSqlQuotes quotes = {});
// A typed name read once: the inside of one quoted name (doubled quotes
// made single); any other text as it is.
DATA_EXPORT QString SqlUnquotedName(const QString& text, TSqlQuotes quotes = {});
// The quotes a Qt driver's SQL takes for names (its escapeIdentifier of a
// plain name tells them); "..." where it shows none.
DATA_EXPORT TSqlQuotes SqlDriverQuotes(const QSqlDriver* driver);

// The names of the columns of an executed query as the engine describes
// them: SQLite's own column names (Qt's driver drops their double quotes)
// and Firebird's statement description read as UTF-8 (Qt's driver reads it
// as Latin-1 and folds its spaces); other drivers' names as Qt gives them.
DATA_EXPORT QStringList SqlResultColumnNames(const QSqlQuery& query);
// The column names of Firebird's statement information (the answer to
// isc_dsql_sql_info for the select list's order numbers and aliases), read
// as UTF-8; empty unless it names each of `count` columns once and ends.
DATA_EXPORT QStringList SqlFirebirdDescribedNames(const QByteArray& info, int count);
