// Shared fixture databases of the veVizeriv tests: the same tables, view and
// index in every engine.
#pragma once

#include "vevizeriv/SqlExpr.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace vvtest {

// Tables Orders, Customers and "My Table" (a blank in its name, a reserved
// word as a column), an index on Orders and the view BigOrders.
inline QStringList fixtureStatements()
{
    return {
        QStringLiteral("CREATE TABLE Orders (Id INTEGER NOT NULL PRIMARY KEY, Customer VARCHAR(40), Total NUMERIC(10,2))"),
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

// Makes the fixture in a new SQLite file.
inline void makeSqliteFixture(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.close();
    auto c = connection(QStringLiteral("Sqlite"), {QStringLiteral("Database=") + file});
    for (const QString& sql : fixtureStatements())
        c->ExecuteDirect(sql);
}

} // namespace vvtest
