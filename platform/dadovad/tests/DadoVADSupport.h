// The DadoVAD tests' fixture: a definitions file of the case's own, and
// the same tables, view, indexes and keys in each engine.
#pragma once

#include "dadovad/Connection.h"
#include "dadovad/Manager.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace dvtest {

// Orders refers to Customers; "My Table" has a blank in its name and a
// reserved word as a column.
inline QStringList fixtureStatements()
{
    return {
        QStringLiteral("CREATE TABLE Customers (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40))"),
        QStringLiteral("CREATE TABLE Orders (Id INTEGER NOT NULL, Customer INTEGER, Total NUMERIC(10,2), "
                       "CONSTRAINT PK_Orders PRIMARY KEY (Id), "
                       "CONSTRAINT FK_Orders_Customers FOREIGN KEY (Customer) REFERENCES Customers (Id))"),
        QStringLiteral("CREATE TABLE \"My Table\" (Id INTEGER, \"Select\" VARCHAR(10))"),
        QStringLiteral("CREATE INDEX IX_Orders_Total ON Orders (Total, Id)"),
        QStringLiteral("CREATE VIEW BigOrders AS SELECT Id, Total FROM Orders WHERE Total > 100"),
        QStringLiteral("INSERT INTO Customers (Id, Name) VALUES (1, 'Ann')"),
        QStringLiteral("INSERT INTO Orders (Id, Customer, Total) VALUES (1, 1, 150)"),
        QStringLiteral("INSERT INTO Orders (Id, Customer, Total) VALUES (2, 1, 20)"),
    };
}

// The column of a metadata query's rows.
inline QStringList metaRows(TDVConnection& c, TDVMetaInfoKind kind, const QString& base, const QString& object,
                            const char* field)
{
    TDVMetaInfoQuery q;
    q.Connection = &c;
    q.MetaInfoKind = kind;
    q.BaseObjectName = base;
    q.ObjectName = object;
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next()) out << q.FieldByName(QString::fromLatin1(field))->AsString();
    return out;
}

// Points the manager at a definitions file in the case's folder.
class DefinitionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        DVManager().SetConnectionDefFileName(path("definitions.dvdef"));
        DVManager().SetDriverDefFileName(path("drivers.dvdef"));
        DVManager().Load();
    }
    void TearDown() override { DVManager().GetConnectionDefs().Clear(); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
};

} // namespace dvtest
