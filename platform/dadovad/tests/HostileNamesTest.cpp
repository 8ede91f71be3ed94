// Hostile names through DadoVAD on SQLite and embedded Firebird: tables and
// columns named with quotes of both kinds, brackets, statement and comment
// markers, reserved words, blanks and non-Latin letters are listed as they
// are, opened by the full name the lists give, edited and dropped, and no
// other table's rows change.  Result column names come back as the table
// names them (SQLite keeps their quotes, Firebird their letters).
#include "DadoVADSupport.h"

#include "dadovad/DesignTime.h"
#include "dadovad/ObjectNames.h"
#include "dbservers/DbServers.h"
#include "kxtest/HostileSqlNames.h"
#include "kxtest/QtPrinters.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

#include <QFile>
#include <QStandardPaths>

namespace {

using Hostile = kxtest::HostileSqlName;
using kxtest::hostileSqlNames;

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'. The text is
// copied first because replace changes the string it is called on.
QString literal(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// Runs each TEST_P case once per engine name. SetUp gives every run its own empty database behind
// the definition "Def", so the test body needs no knowledge of the engine.
class DVHostileNamesTest : public dvtest::DefinitionsTest, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        DefinitionsTest::SetUp();
        if (GetParam() == QLatin1String("SQLite")) {
            const QString file = path("hostile.sqlite");
            QFile f(file);
            // A file of zero length is a valid empty SQLite database, so opening and closing it
            // for writing is all the preparation needed.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            DVManager().AddConnectionDef("Def", "SQLite", {{"Database", file}}, false);
        } else {
            // Set before the first Firebird connection of this case, which is the one that makes
            // the file.
            dbservers::firebirdEmbeddedEnvironment(dir_.path());
            if (QStandardPaths::findExecutable("isql-fb").isEmpty())
                GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
            const QString file = path("hostile.fdb");
            TSQLConnection make;
            make.SetDriverName("Quillite");
            make.Params.AddStrings({"Database=" + file, "CreateDatabase=True"});
            make.LoginPrompt = false;
            // Opening with CreateDatabase makes the file, and closing lets go of it before c_
            // opens it through the driver under test.
            make.Open();
            make.Close();
            DVManager().AddConnectionDef("Def", "FB", {{"Database", file}, {"User_Name", "SYSDBA"}}, false);
        }
        c_.SetConnectionDefName("Def");
        c_.LoginPrompt = false;
    }
    TDVConnection c_;
};

// Each hostile table made, listed, opened by the full name the lists give,
// edited, added to, deleted from and dropped on `c`; KEEP's row stays.
void eachNameReachesExactlyItsObject(TDVConnection& c)
{
    c.Open();
    const TDVDialect d = c.Dialect();
    // ID, KEEP and V are quoted like the hostile names. PostgreSQL would fold a bare ID to id, and
    // the comparisons with "ID" and "KEEP" below would fail.
    const auto q = [d](const QString& name) { return DVQuoteName(d, name); };
    const QString id = q(QStringLiteral("ID"));
    const QString keep = q(QStringLiteral("KEEP"));
    // Gives each row as its values joined by a bar, such as 1|keep. An empty result gives an empty
    // list.
    const auto rows = [&c](const QString& sql) {
        TDVQuery query;
        query.Connection = &c;
        query.SQL = sql;
        query.Open();
        QStringList out;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList values;
            for (int i = 0; i < query.FieldCount(); ++i) values << query.Fields(i)->AsString();
            out << values.join(u'|');
        }
        return out;
    };
    // KEEP is the control table: nothing below names it until the end, so any change to its row
    // means that a statement hit the wrong table.
    c.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 VARCHAR(40))")
                  .arg(keep, id, q(QStringLiteral("V"))));
    c.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'keep')").arg(keep));
    // All tables exist, each with one row, before the first is edited. A name that reached a
    // neighbour would then spoil rows that are checked later.
    for (const Hostile& h : hostileSqlNames()) {
        // The names go in through one arg call with several arguments, which replaces all places
        // in a single pass. With chained calls, a percent sign and digit inside a hostile name
        // would itself be taken for a place to fill.
        c.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 VARCHAR(40))")
                      .arg(q(h.table), id, q(h.column)));
        c.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'a')").arg(q(h.table)));
    }
    const QStringList listed = c.GetTableNames({}, {}, {}, tkTable, osMy);
    QStringList decoded;
    // Entry i of `decoded` belongs to entry i of `listed`. The position found by bare name below
    // therefore also picks the full name.
    for (const QString& n : listed) decoded << c.DecodeObjectName(n).Object;
    // Non-Latin letters and both kinds of quotes test the value's path as well as the name's. The
    // single quotes are what literal() has to double.
    const QString text = QStringLiteral("значение «ё» 'q' \"w\"");
    for (const Hostile& h : hostileSqlNames()) {
        SCOPED_TRACE(h.table.toStdString());
        const int at = int(decoded.indexOf(h.table));
        // indexOf gives -1 for a name that was not listed. The ASSERT leaves the function then,
        // before `at` is used as an index.
        ASSERT_GE(at, 0) << decoded.join(u',').toStdString();
        EXPECT_EQ(c.GetFieldNames({}, {}, listed.at(at)), (QStringList{QStringLiteral("ID"), h.column}));

        // Edited, added to and deleted from by the quoted name.
        c.ExecSQL(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = 1").arg(q(h.table), q(h.column), literal(text), id));
        c.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (2, 'b')").arg(q(h.table)));
        c.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (3, 'c')").arg(q(h.table)));
        c.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = 2").arg(q(h.table), id));

        // Opened by the full name the list gives.
        TDVTable table;
        table.Connection = &c;
        table.TableName = listed.at(at);
        table.Open();
        EXPECT_EQ(table.FieldNames(), (QStringList{QStringLiteral("ID"), h.column}));
        QStringList seen;
        for (table.First(); !table.Eof(); table.Next())
            seen << table.FieldByName(QStringLiteral("ID"))->AsString() + u'|'
                        + table.FieldByName(h.column)->AsString();
        // Sorted because nothing here asks the table for an order of rows.
        seen.sort();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("1|") + text, QStringLiteral("3|c")}));
        // Closed before the drops below, since Firebird refuses to drop a table that is in use.
        table.Close();
    }
    // Dropping waits for a second loop so that every table was checked while its neighbours still
    // existed.
    for (const Hostile& h : hostileSqlNames()) c.ExecSQL(QStringLiteral("DROP TABLE %1").arg(q(h.table)));
    EXPECT_EQ(rows(QStringLiteral("SELECT %1, %2 FROM %3").arg(id, q(QStringLiteral("V")), keep)),
              QStringList{QStringLiteral("1|keep")});
    QStringList left;
    for (const QString& n : c.GetTableNames({}, {}, {}, tkTable, osMy)) left << c.DecodeObjectName(n).Object;
    // The list must be exactly KEEP: a longer one means a drop missed its table, an empty one that
    // a drop took the control table.
    EXPECT_EQ(left, QStringList{QStringLiteral("KEEP")});
}

TEST_P(DVHostileNamesTest, EachNameReachesExactlyItsObject) { eachNameReachesExactlyItsObject(c_); }

// The same on private MariaDB and PostgreSQL servers' UTF-8 databases.
template <class Suite, class Server>
class DVHostileServerTest : public dbservers::ServerSuite<Suite, Server> {
protected:
    using Base = dbservers::ServerSuite<Suite, Server>;
    void SetUp() override
    {
        Base::SetUp();
        // A skip or failure raised inside Base::SetUp returns only from that method, so this one
        // has to check and leave by itself.
        if (Base::serverDown()) return;
        ASSERT_TRUE(dir_.isValid());
        // Definitions live in the case's own temporary folder, which keeps them apart from those
        // of other cases.
        DVManager().SetConnectionDefFileName(dir_.filePath("definitions.dvdef"));
        DVManager().Load();
    }
    // The manager outlives the case, so its definitions are cleared. Otherwise the next case would
    // find "Server" already there with this server's port.
    void TearDown() override { DVManager().GetConnectionDefs().Clear(); }
    // The port and login are asked of the running server each time, so nothing here depends on
    // fixed values.
    void run(const char* driver, const QString& database)
    {
        DVManager().AddConnectionDef("Server", driver,
                                     {{"Server", "127.0.0.1"},
                                      {"Port", QString::number(Base::server_->port())},
                                      {"Database", database},
                                      {"User_Name", Base::server_->user()},
                                      {"Password", Base::server_->password()}},
                                     false);
        c_.SetConnectionDefName("Server");
        c_.LoginPrompt = false;
        eachNameReachesExactlyItsObject(c_);
    }

    QTemporaryDir dir_;
    TDVConnection c_;
};

// Each suite passes its own type, so the base template is instantiated separately for it and
// static members are not shared between suites.
class DVHostileMariaDbTest : public DVHostileServerTest<DVHostileMariaDbTest, dbservers::MariaDbServer> {
public:
    static void Prepare(dbservers::MariaDbServer& server)
    {
        // The character set must hold the non-Latin names and text. A server default such as
        // latin1 could not store Cyrillic letters.
        server.sql("CREATE DATABASE hostile CHARACTER SET utf8mb4;\n");
    }
};

class DVHostilePostgresTest : public DVHostileServerTest<DVHostilePostgresTest, dbservers::PostgresServer> {};

TEST_F(DVHostileMariaDbTest, EachNameReachesExactlyItsObject) { run("MySQL", QStringLiteral("hostile")); }

TEST_F(DVHostilePostgresTest, EachNameReachesExactlyItsObject) { run("PG", QStringLiteral("postgres")); }

// The engine name becomes part of the case name. GoogleTest allows only letters, digits and
// underscores there, which both values keep to.
INSTANTIATE_TEST_SUITE_P(Engines, DVHostileNamesTest, ::testing::Values(QStringLiteral("SQLite"), QStringLiteral("FB")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
