// Shared fixture databases of the veVizeriv tests: the same tables, view and
// index in every engine.
#pragma once

#include "vevizeriv/SqlExpr.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vvtest {

// Tables Orders, Customers and "My Table" (a blank in its name, a reserved
// word as a column), an index on Orders and the view BigOrders.
inline QStringList fixtureStatements()
{
    return {
        QStringLiteral(
            "CREATE TABLE Orders (Id INTEGER NOT NULL PRIMARY KEY, Customer VARCHAR(40), Total NUMERIC(10,2))"),
        QStringLiteral("CREATE TABLE Customers (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40))"),
        QStringLiteral("CREATE TABLE \"My Table\" (Id INTEGER, \"Select\" VARCHAR(10))"),
        QStringLiteral("CREATE INDEX IX_Orders_Customer ON Orders (Customer)"),
        QStringLiteral("CREATE VIEW BigOrders AS SELECT Id, Total FROM Orders WHERE Total > 100"),
        QStringLiteral("INSERT INTO Orders (Id, Customer, Total) VALUES (1, 'Ann', 150)"),
        QStringLiteral("INSERT INTO Orders (Id, Customer, Total) VALUES (2, 'Bob', 20)"),
    };
}

// A connection of the driver with the given parameters, no login prompt.
inline std::unique_ptr<TSQLConnection> connection(const QString& driver, const QStringList& params)
{
    auto c = std::make_unique<TSQLConnection>();
    c->SetDriverName(driver);
    c->Params.AddStrings(params);
    c->LoginPrompt = false;
    return c;
}

// Adds (or replaces) an ODBC data source of this test program: "Name=Value"
// lines, Driver first.  One folder for the program holds the drivers file
// (the SQLite ODBC driver as "SQLite3 Test", "MariaDB" and "PostgreSQL",
// each kept loaded until the process ends, so that their allocations are
// still inside a module the leak check can name) and the data sources: the
// driver manager reads where they are once per process.  The test main puts
// the environment back after each case.
inline void addOdbcDataSource(const QString& name, const QByteArray& lines)
{
    static QTemporaryDir folder;
    static QMap<QString, QByteArray> sources;
    const QByteArray odbc = "/usr/lib/x86_64-linux-gnu/odbc/";
    QFile inst(folder.filePath(QStringLiteral("odbcinst.ini")));
    if (!inst.exists() && inst.open(QIODevice::WriteOnly)) {
        inst.write("[SQLite3 Test]\nDriver=" + qgetenv("KX_SQLITE_ODBC_DRIVER")
                   + "\nDontDLClose=1\n[MariaDB]\nDriver=" + odbc
                   + "libmaodbc.so\nDontDLClose=1\n[PostgreSQL]\nDriver=" + odbc + "psqlodbcw.so\nDontDLClose=1\n");
        inst.close();
    }
    sources.insert(name, lines);
    QByteArray ini;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) ini += "[" + it.key().toUtf8() + "]\n" + it.value();
    QFile f(folder.filePath(QStringLiteral("odbc.ini")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(ini);
    f.close();
    qputenv("ODBCSYSINI", QFile::encodeName(folder.path()));
    qputenv("ODBCINI", QFile::encodeName(f.fileName()));
}

// Makes the fixture in a new SQLite file.
inline void makeSqliteFixture(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.close();
    auto c = connection(QStringLiteral("Sqlite"), {QStringLiteral("Database=") + file});
    for (const QString& sql : fixtureStatements()) c->ExecuteDirect(sql);
}

} // namespace vvtest
