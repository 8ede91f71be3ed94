// Each engine's own catalog, as the DadoVAD connection and its metadata
// query read it.  Names come back as the catalog holds them (unquoted);
// full names are encoded by the connection's dialect.
#pragma once

#include "dadovad/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include <vector>

namespace dadovad {

using Row = QHash<QString, QString>;

// The names matching an SQL LIKE pattern ("%" any text, "_" one letter,
// letters ignoring case); all for an empty pattern.
QStringList filterLike(const QStringList& names, const QString& pattern);

class Catalog {
public:
    explicit Catalog(TDVConnection& connection);

    QStringList catalogNames();
    QStringList schemaNames(const QString& catalog);
    QStringList tableNames(const QString& catalog, const QString& schema, const QString& pattern, TDVTableKinds kinds,
                           TDVObjectScopes scopes);
    QStringList fieldNames(const QString& catalog, const QString& schema, const QString& table);
    QStringList generatorNames(const QString& catalog, const QString& schema, const QString& pattern,
                               TDVObjectScopes scopes);
    QStringList procedureNames(const QString& catalog, const QString& schema, const QString& pattern,
                               TDVObjectScopes scopes);

    // Rows of the metadata query's kinds (columns in dadovad/Connection.h).
    std::vector<Row> indexes(const QString& catalog, const QString& schema, const QString& table);
    std::vector<Row> indexFields(const QString& catalog, const QString& schema, const QString& table,
                                 const QString& index);
    std::vector<Row> primaryKey(const QString& catalog, const QString& schema, const QString& table);
    std::vector<Row> primaryKeyFields(const QString& catalog, const QString& schema, const QString& table);
    std::vector<Row> foreignKeys(const QString& catalog, const QString& schema, const QString& table);
    std::vector<Row> foreignKeyFields(const QString& catalog, const QString& schema, const QString& table,
                                      const QString& key);
    std::vector<Row> procArgs(const QString& catalog, const QString& schema, const QString& procedure);

private:
    struct Target {
        QString catalog, schema, object;
    };
    // The object of a (possibly full) name, in the given or the
    // connection's own catalog and schema.
    Target resolve(const QString& catalog, const QString& schema, const QString& name);
    // The connection's own catalog (MySQL) or schema (PG).
    QString ownSpace();
    QString fullName(const QString& space, const QString& object);
    std::vector<QStringList> query(const QString& sql, const QVariantList& binds);
    // A value of a catalog query as the name it is (Firebird's padding gone).
    QString catalogText(QString s) const;
    QStringList column(const QString& sql, const QVariantList& binds);
    // Rows of an ODBC catalog call on the connection's statement handle:
    // the given result columns (1-based) as text.
    std::vector<QStringList> odbc(const std::function<short(void*)>& call, const std::vector<int>& columns);
    // (index, non-unique, position, column, type) of each index column.
    std::vector<QStringList> odbcIndexColumns(const QString& table);
    // (referenced table, referenced column, column, position, key) of each
    // foreign-key column, keys named.
    std::vector<QStringList> odbcForeignKeys(const QString& table);
    Row base(const Target& t) const;
    // Rows of the target: the query's columns under the given names, and
    // the fixed values.
    std::vector<Row> named(const Target& t, const std::vector<QStringList>& rows, const QStringList& columns,
                           const Row& fixed = {}) const;

    TDVConnection& connection_;
    TDVDialect dialect_;
    QString own_;
    bool ownKnown_ = false;
};

} // namespace dadovad
