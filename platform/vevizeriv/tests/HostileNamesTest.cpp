// Hostile names through veVizeriv on SQLite and embedded Firebird: tables
// named with quotes of both kinds, brackets, statement and comment markers,
// reserved words, blanks and non-Latin letters open by the name the lists
// offer, order by their columns, are edited and dropped, and no other
// table's rows change.  Result column names come back as the engine gives
// them.
#include "VvFixtures.h"

#include "dbservers/DbServers.h"

#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/SqlExpr.h"

#include "kxtest/HostileSqlNames.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using vvtest::connection;

using Hostile = kxtest::HostileSqlName;
using kxtest::hostileSqlNames;

// The rows of a statement, a line each ("v1|v2").
QStringList rows(TSQLConnection& c, const QString& sql)
{
    std::unique_ptr<TDataSet> result;
    c.Execute(sql, nullptr, &result);
    QStringList out;
    for (result->First(); !result->Eof(); result->Next()) {
        QStringList values;
        for (int i = 0; i < result->FieldCount(); ++i)
            values << result->Fields(i)->AsString();
        out << values.join(u'|');
    }
    return out;
}

class HostileNamesTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        if (GetParam() == QLatin1String("Sqlite")) {
            const QString file = dir_.filePath(QStringLiteral("hostile.db"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            params_ = {QStringLiteral("Database=") + file};
        } else {
            qputenv("FIREBIRD_LOCK", QFile::encodeName(dir_.path()));
            qputenv("FIREBIRD_TMP", QFile::encodeName(dir_.path()));
            if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
                GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
            params_ = {QStringLiteral("Database=") + dir_.filePath(QStringLiteral("hostile.fdb")),
                       QStringLiteral("CreateDatabase=True")};
        }
    }
    std::unique_ptr<TSQLConnection> open() { return connection(GetParam(), params_); }

    QTemporaryDir dir_;
    QStringList params_;
};

// Each hostile table made, listed, opened by the name the lists offer,
// ordered, edited, added to, deleted from and dropped on `c`; KEEP's row
// stays as it was.
void eachNameReachesExactlyItsObject(std::unique_ptr<TSQLConnection>& c)
{
    c->Open();
    const TVEVizerivDialect d = c->MetaData().Dialect;
    const auto q = [d](const QString& name) { return QuoteIdentifier(d, name); };
    const auto run = [&c](const QString& sql) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_NO_THROW(c->ExecuteDirect(sql)) << sql.toStdString();
    };
    run(QStringLiteral("CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(40))"));
    run(QStringLiteral("INSERT INTO KEEP VALUES (1, 'keep')"));
    for (const Hostile& h : hostileSqlNames()) {
        run(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, %2 VARCHAR(40))").arg(q(h.table), q(h.column)));
        run(QStringLiteral("INSERT INTO %1 VALUES (2, 'b')").arg(q(h.table)));
        run(QStringLiteral("INSERT INTO %1 VALUES (1, 'a')").arg(q(h.table)));
    }
    c->TableScope = tsTable;
    const QStringList listed = c->GetTableNames();
    const QString text = QStringLiteral("значение «ё» 'q' \"w\"");
    for (const Hostile& h : hostileSqlNames()) {
        SCOPED_TRACE(h.table.toStdString());
        EXPECT_TRUE(listed.contains(h.table));
        EXPECT_EQ(c->GetFieldNames(h.table), (QStringList{QStringLiteral("ID"), h.column}));
        EXPECT_EQ(c->GetKeyFieldNames(h.table), QStringList{QStringLiteral("ID")});

        // Opened by the name the lists offer (quoted where the dialect needs
        // it) and ordered by its column, named as typed.
        TSQLTable table;
        table.SQLConnection = c.get();
        table.SetTableName(QuoteIdentifierIfNeeded(d, h.table));
        table.SetIndexFieldNames(QuoteIdentifierIfNeeded(d, h.column));
        table.Open();
        EXPECT_EQ(table.FieldNames(), (QStringList{QStringLiteral("ID"), h.column}));
        QStringList seen;
        for (table.First(); !table.Eof(); table.Next())
            seen << table.FieldByName(h.column)->AsString();
        EXPECT_EQ(seen, (QStringList{"a", "b"}));
        table.Close();
        // Ordered by an index on that column, named as the lists offer it.
        const QString index = QStringLiteral("ix ") + h.column;
        run(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(q(index), q(h.table), q(h.column)));
        EXPECT_TRUE(c->GetIndexNames(h.table).contains(index));
        table.SetIndexName(QuoteIdentifierIfNeeded(d, index));
        table.Open();
        seen.clear();
        for (table.First(); !table.Eof(); table.Next())
            seen << table.FieldByName(h.column)->AsString();
        EXPECT_EQ(seen, (QStringList{"a", "b"}));
        table.Close();

        // Edited, added to and deleted from by the quoted name; values bound.
        TParams p;
        p.CreateParam(ftWideString, QStringLiteral("V"), ptInput)->SetAsString(text);
        EXPECT_EQ(c->Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = 1").arg(q(h.table), q(h.column)), &p), 1);
        run(QStringLiteral("INSERT INTO %1 VALUES (3, 'c')").arg(q(h.table)));
        run(QStringLiteral("DELETE FROM %1 WHERE ID = 2").arg(q(h.table)));
        EXPECT_EQ(rows(*c, QStringLiteral("SELECT ID, %2 FROM %1 ORDER BY ID").arg(q(h.table), q(h.column))),
                  (QStringList{QStringLiteral("1|") + text, QStringLiteral("3|c")}));
        // The result names the column as the table does.
        std::unique_ptr<TDataSet> result;
        c->Execute(QStringLiteral("SELECT %2 FROM %1").arg(q(h.table), q(h.column)), nullptr, &result);
        EXPECT_EQ(result->FieldNames(), QStringList{h.column});
    }
    if (d == TVEVizerivDialect::Firebird) {
        // A procedure named "P" with its quotes beside P: the name the
        // lists offer runs that one.
        run(QStringLiteral("CREATE PROCEDURE P AS BEGIN INSERT INTO KEEP VALUES (2, 'wrong'); END"));
        run(QStringLiteral("CREATE PROCEDURE %1 AS BEGIN INSERT INTO KEEP VALUES (3, 'right'); END").arg(q(QStringLiteral("\"P\""))));
        const QStringList procedures = c->GetProcedureNames();
        EXPECT_TRUE(procedures.contains(QStringLiteral("\"P\""))) << procedures.join(u',').toStdString();
        TSQLStoredProc proc;
        proc.SQLConnection = c.get();
        proc.SetStoredProcName(QuoteIdentifierIfNeeded(d, QStringLiteral("\"P\"")));
        proc.ExecSQL();
        EXPECT_EQ(rows(*c, QStringLiteral("SELECT ID, V FROM KEEP ORDER BY ID")), (QStringList{"1|keep", "3|right"}));
        run(QStringLiteral("DELETE FROM KEEP WHERE ID = 3"));
        run(QStringLiteral("DROP PROCEDURE P"));
        run(QStringLiteral("DROP PROCEDURE %1").arg(q(QStringLiteral("\"P\""))));
    }
    for (const Hostile& h : hostileSqlNames())
        run(QStringLiteral("DROP TABLE %1").arg(q(h.table)));
    EXPECT_EQ(c->GetTableNames(), QStringList{QStringLiteral("KEEP")});
    EXPECT_EQ(rows(*c, QStringLiteral("SELECT ID, V FROM KEEP")), QStringList{QStringLiteral("1|keep")});
}

TEST_P(HostileNamesTest, EachNameReachesExactlyItsObject)
{
    auto c = open();
    eachNameReachesExactlyItsObject(c);
}

// The same on a private MariaDB server's UTF-8 database.
class HostileMariaDbTest : public dbservers::ServerSuite<HostileMariaDbTest, dbservers::MariaDbServer> {
public:
    static void Prepare(dbservers::MariaDbServer& server) { server.sql("CREATE DATABASE hostile CHARACTER SET utf8mb4;\n"); }
};

TEST_F(HostileMariaDbTest, EachNameReachesExactlyItsObject)
{
    auto c = connection("MySQL", {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server_->port()), "Database=hostile",
                                  "User_Name=" + server_->user(), "Password=" + server_->password()});
    eachNameReachesExactlyItsObject(c);
    // The bytes stored are the text's UTF-8 and nothing more.
    c->ExecuteDirect(QStringLiteral("CREATE TABLE bytes (v VARCHAR(40))"));
    TParams p;
    const QString text = QStringLiteral("значение «ё» 'q' \"w\"");
    p.CreateParam(ftWideString, QStringLiteral("V"), ptInput)->SetAsString(text);
    c->Execute(QStringLiteral("INSERT INTO bytes VALUES (?)"), &p);
    EXPECT_EQ(rows(*c, QStringLiteral("SELECT HEX(v) FROM bytes")), QStringList{QString::fromLatin1(text.toUtf8().toHex().toUpper())});
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileNamesTest, ::testing::Values(QStringLiteral("Sqlite"), QStringLiteral("Firebird")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
