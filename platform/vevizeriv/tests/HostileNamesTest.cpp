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
#include <QFileInfo>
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
        for (int i = 0; i < result->FieldCount(); ++i) values << result->Fields(i)->AsString();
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
// stays as it was.  Every name is quoted with the connection's own quotes
// (an ODBC data source names its own), ID, V and KEEP too, so that a
// server that folds plain names (PostgreSQL) keeps them as written.
void eachNameReachesExactlyItsObject(std::unique_ptr<TSQLConnection>& c)
{
    c->Open();
    const TDatabaseMetaData meta = c->MetaData();
    const TVEVizerivDialect d = meta.Dialect;
    const auto q = [&meta](const QString& name) { return QuoteIdentifier(meta, name); };
    const auto run = [&c](const QString& sql) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_NO_THROW(c->ExecuteDirect(sql)) << sql.toStdString();
    };
    const QString keep = q(QStringLiteral("KEEP"));
    const QString id = q(QStringLiteral("ID"));
    const QString keepRows = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(id, q(QStringLiteral("V")), keep);
    run(QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 VARCHAR(40))")
            .arg(keep, id, q(QStringLiteral("V"))));
    run(QStringLiteral("INSERT INTO %1 VALUES (1, 'keep')").arg(keep));
    for (const Hostile& h : hostileSqlNames()) {
        run(QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 VARCHAR(40))")
                .arg(q(h.table), id, q(h.column)));
        run(QStringLiteral("INSERT INTO %1 VALUES (2, 'b')").arg(q(h.table)));
        run(QStringLiteral("INSERT INTO %1 VALUES (1, 'a')").arg(q(h.table)));
    }
    c->TableScope = tsTable;
    const QStringList listed = c->GetTableNames();
    const QString text = QStringLiteral("значение «ё» 'q' \"w\"");
    for (const Hostile& h : hostileSqlNames()) {
        SCOPED_TRACE(h.table.toStdString());
        EXPECT_TRUE(listed.contains(h.table)) << listed.join(u',').toStdString();
        EXPECT_EQ(c->GetFieldNames(h.table), (QStringList{QStringLiteral("ID"), h.column}));
        EXPECT_EQ(c->GetKeyFieldNames(h.table), QStringList{QStringLiteral("ID")});

        // Opened by the name the lists offer (quoted where the dialect needs
        // it) and ordered by its column, named as typed.
        TSQLTable table;
        table.SQLConnection = c.get();
        table.SetTableName(QuoteIdentifierIfNeeded(meta, h.table));
        table.SetIndexFieldNames(QuoteIdentifierIfNeeded(meta, h.column));
        table.Open();
        EXPECT_EQ(table.FieldNames(), (QStringList{QStringLiteral("ID"), h.column}));
        QStringList seen;
        for (table.First(); !table.Eof(); table.Next()) seen << table.FieldByName(h.column)->AsString();
        EXPECT_EQ(seen, (QStringList{"a", "b"}));
        table.Close();
        // Ordered by an index on that column, named as the lists offer it
        // (ODBC connections have no index columns to order by).
        const QString index = QStringLiteral("ix ") + h.column;
        run(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(q(index), q(h.table), q(h.column)));
        EXPECT_TRUE(c->GetIndexNames(h.table).contains(index));
        if (d != TVEVizerivDialect::Odbc) {
            table.SetIndexName(QuoteIdentifierIfNeeded(meta, index));
            table.Open();
            seen.clear();
            for (table.First(); !table.Eof(); table.Next()) seen << table.FieldByName(h.column)->AsString();
            EXPECT_EQ(seen, (QStringList{"a", "b"}));
            table.Close();
        }

        // Edited, added to and deleted from by the quoted name; values bound.
        TParams p;
        p.CreateParam(ftWideString, QStringLiteral("V"), ptInput)->SetAsString(text);
        EXPECT_EQ(c->Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = 1").arg(q(h.table), q(h.column), id), &p),
                  1);
        run(QStringLiteral("INSERT INTO %1 VALUES (3, 'c')").arg(q(h.table)));
        run(QStringLiteral("DELETE FROM %1 WHERE %2 = 2").arg(q(h.table), id));
        EXPECT_EQ(rows(*c, QStringLiteral("SELECT %3, %2 FROM %1 ORDER BY %3").arg(q(h.table), q(h.column), id)),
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
        run(QStringLiteral("CREATE PROCEDURE %1 AS BEGIN INSERT INTO KEEP VALUES (3, 'right'); END")
                .arg(q(QStringLiteral("\"P\""))));
        const QStringList procedures = c->GetProcedureNames();
        EXPECT_TRUE(procedures.contains(QStringLiteral("\"P\""))) << procedures.join(u',').toStdString();
        TSQLStoredProc proc;
        proc.SQLConnection = c.get();
        proc.SetStoredProcName(QuoteIdentifierIfNeeded(meta, QStringLiteral("\"P\"")));
        proc.ExecSQL();
        EXPECT_EQ(rows(*c, keepRows), (QStringList{"1|keep", "3|right"}));
        run(QStringLiteral("DELETE FROM KEEP WHERE ID = 3"));
        run(QStringLiteral("DROP PROCEDURE P"));
        run(QStringLiteral("DROP PROCEDURE %1").arg(q(QStringLiteral("\"P\""))));
    }
    for (const Hostile& h : hostileSqlNames()) run(QStringLiteral("DROP TABLE %1").arg(q(h.table)));
    EXPECT_EQ(c->GetTableNames(), QStringList{QStringLiteral("KEEP")});
    EXPECT_EQ(rows(*c, keepRows), QStringList{QStringLiteral("1|keep")});
}

// Text bound as a value is stored as its UTF-8 bytes and nothing more
// (`hex` gives a text column's stored bytes in upper-case hex), and a row
// keyed by text is found again by its key written out in the statement.
void boundTextIsStoredExactly(TSQLConnection& c, const QString& hex)
{
    const TDatabaseMetaData meta = c.MetaData();
    const QString table = QuoteIdentifier(meta, QStringLiteral("by name"));
    const QString name = QuoteIdentifier(meta, QStringLiteral("name"));
    const QString note = QuoteIdentifier(meta, QStringLiteral("note"));
    c.ExecuteDirect(
        QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(40) NOT NULL PRIMARY KEY, %3 VARCHAR(40))").arg(table, name, note));
    const QString key = QStringLiteral("ключ «1»");
    const QString text = QStringLiteral("значение «ё» 'q' \"w\"");
    TParams p;
    p.CreateParam(ftWideString, QStringLiteral("K"), ptInput)->SetAsString(key);
    p.CreateParam(ftWideString, QStringLiteral("V"), ptInput)->SetAsString(text);
    EXPECT_EQ(c.Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table), &p), 1);
    EXPECT_EQ(rows(c, QStringLiteral("SELECT %1, %2 FROM %3").arg(hex.arg(name), hex.arg(note), table)),
              QStringList{QString::fromLatin1(key.toUtf8().toHex().toUpper() + '|' + text.toUtf8().toHex().toUpper())});
    EXPECT_EQ(rows(c, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'ключ «1»'").arg(note, table, name)),
              QStringList{text});
    // Found again by the key read back, bound as a value.
    const QStringList keys = rows(c, QStringLiteral("SELECT %1 FROM %2").arg(name, table));
    ASSERT_EQ(keys, QStringList{key});
    TParams again;
    again.CreateParam(ftWideString, QStringLiteral("N"), ptInput)->SetAsString(QStringLiteral("x"));
    again.CreateParam(ftWideString, QStringLiteral("K"), ptInput)->SetAsString(keys.first());
    EXPECT_EQ(c.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, note, name), &again), 1);
    EXPECT_EQ(rows(c, QStringLiteral("SELECT %1 FROM %2").arg(hex.arg(note), table)),
              QStringList{QStringLiteral("78")});
}

TEST_P(HostileNamesTest, EachNameReachesExactlyItsObject)
{
    auto c = open();
    eachNameReachesExactlyItsObject(c);
}

// A connection through a fresh ODBC data source of `server` (its port,
// login and `lines`), open; null, with `missing` set, when the driver's
// library is not installed.
std::unique_ptr<TSQLConnection> odbcConnection(const char* driver, const QByteArray& lines,
                                               const dbservers::Server& server, QString* missing)
{
    static int made = 0;
    const QString library =
        QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/")
        + (qstrcmp(driver, "MariaDB") == 0 ? QStringLiteral("libmaodbc.so") : QStringLiteral("psqlodbcw.so"));
    if (!QFileInfo::exists(library)) {
        *missing = QStringLiteral("%1's ODBC driver (%2) is not installed").arg(QLatin1String(driver), library);
        return {};
    }
    const QString name = QStringLiteral("Hostile%1").arg(++made);
    vvtest::addOdbcDataSource(name, "Driver=" + QByteArray(driver) + "\nPort=" + QByteArray::number(server.port())
                                        + "\n" + lines);
    auto c = connection("Odbc", {"Database=" + name, "User_Name=" + server.user(), "Password=" + server.password()});
    c->Open();
    return c;
}

// The same on a private MariaDB server's UTF-8 databases, through Qt's
// MariaDB driver and through the server's ODBC data source.
class HostileMariaDbTest : public dbservers::ServerSuite<HostileMariaDbTest, dbservers::MariaDbServer> {
public:
    static void Prepare(dbservers::MariaDbServer& server)
    {
        server.sql(
            "CREATE DATABASE hostile CHARACTER SET utf8mb4;\nCREATE DATABASE hostile_odbc CHARACTER SET utf8mb4;\n");
    }
};

TEST_F(HostileMariaDbTest, EachNameReachesExactlyItsObject)
{
    auto c =
        connection("MySQL", {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server_->port()), "Database=hostile",
                             "User_Name=" + server_->user(), "Password=" + server_->password()});
    eachNameReachesExactlyItsObject(c);
    boundTextIsStoredExactly(*c, QStringLiteral("HEX(%1)"));
}

// Through ODBC, names are quoted as the data source says ("`"; a name in
// "\"" would be a string to the server) and bound text has no extra byte.
TEST_F(HostileMariaDbTest, EachNameReachesExactlyItsObjectThroughOdbc)
{
    QString missing;
    auto c = odbcConnection("MariaDB", "Server=127.0.0.1\nDatabase=hostile_odbc\n", *server_, &missing);
    if (!c) GTEST_SKIP() << missing.toStdString();
    EXPECT_EQ(c->MetaData().QuoteStart, u'`');
    eachNameReachesExactlyItsObject(c);
    boundTextIsStoredExactly(*c, QStringLiteral("HEX(%1)"));
}

// The same on a private PostgreSQL server through its ODBC data source.
class HostilePostgresTest : public dbservers::ServerSuite<HostilePostgresTest, dbservers::PostgresServer> {};

TEST_F(HostilePostgresTest, EachNameReachesExactlyItsObjectThroughOdbc)
{
    QString missing;
    auto c = odbcConnection("PostgreSQL", "Servername=127.0.0.1\nDatabase=postgres\n", *server_, &missing);
    if (!c) GTEST_SKIP() << missing.toStdString();
    EXPECT_EQ(c->MetaData().QuoteStart, u'"');
    eachNameReachesExactlyItsObject(c);
    boundTextIsStoredExactly(*c, QStringLiteral("UPPER(ENCODE(CONVERT_TO(%1, 'UTF8'), 'hex'))"));
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileNamesTest,
                         ::testing::Values(QStringLiteral("Sqlite"), QStringLiteral("Firebird")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
