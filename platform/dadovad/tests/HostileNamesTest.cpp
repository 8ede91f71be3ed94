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

QString literal(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

class DVHostileNamesTest : public dvtest::DefinitionsTest, public ::testing::WithParamInterface<QString> {
protected:
    void SetUp() override
    {
        DefinitionsTest::SetUp();
        if (GetParam() == QLatin1String("SQLite")) {
            const QString file = path("hostile.sqlite");
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            DVManager().AddConnectionDef("Def", "SQLite", {{"Database", file}}, false);
        } else {
            dbservers::firebirdEmbeddedEnvironment(dir_.path());
            if (QStandardPaths::findExecutable("isql-fb").isEmpty())
                GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
            const QString file = path("hostile.fdb");
            TSQLConnection make;
            make.SetDriverName("Quillite");
            make.Params.AddStrings({"Database=" + file, "CreateDatabase=True"});
            make.LoginPrompt = false;
            make.Open();
            make.Close();
            DVManager().AddConnectionDef("Def", "FB", {{"Database", file}, {"User_Name", "SYSDBA"}}, false);
        }
        c_.SetConnectionDefName("Def");
        c_.LoginPrompt = false;
    }
    QStringList rows(const QString& sql)
    {
        TDVQuery q;
        q.Connection = &c_;
        q.SQL = sql;
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i)
                values << q.Fields(i)->AsString();
            out << values.join(u'|');
        }
        return out;
    }

    TDVConnection c_;
};

TEST_P(DVHostileNamesTest, EachNameReachesExactlyItsObject)
{
    c_.Open();
    const TDVDialect d = c_.Dialect();
    const auto q = [d](const QString& name) { return DVQuoteName(d, name); };
    c_.ExecSQL("CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(40))");
    c_.ExecSQL("INSERT INTO KEEP VALUES (1, 'keep')");
    for (const Hostile& h : hostileSqlNames()) {
        c_.ExecSQL(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, %2 VARCHAR(40))").arg(q(h.table), q(h.column)));
        c_.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'a')").arg(q(h.table)));
    }
    const QStringList listed = c_.GetTableNames({}, {}, {}, tkTable, osMy);
    QStringList decoded;
    for (const QString& n : listed)
        decoded << c_.DecodeObjectName(n).Object;
    const QString text = QStringLiteral("значение «ё» 'q' \"w\"");
    for (const Hostile& h : hostileSqlNames()) {
        SCOPED_TRACE(h.table.toStdString());
        const int at = int(decoded.indexOf(h.table));
        ASSERT_GE(at, 0) << decoded.join(u',').toStdString();
        EXPECT_EQ(c_.GetFieldNames({}, {}, listed.at(at)), (QStringList{QStringLiteral("ID"), h.column}));

        // Edited, added to and deleted from by the quoted name.
        c_.ExecSQL(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE ID = 1").arg(q(h.table), q(h.column), literal(text)));
        c_.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (2, 'b')").arg(q(h.table)));
        c_.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (3, 'c')").arg(q(h.table)));
        c_.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID = 2").arg(q(h.table)));

        // Opened by the full name the list gives.
        TDVTable table;
        table.Connection = &c_;
        table.TableName = listed.at(at);
        table.Open();
        EXPECT_EQ(table.FieldNames(), (QStringList{QStringLiteral("ID"), h.column}));
        QStringList seen;
        for (table.First(); !table.Eof(); table.Next())
            seen << table.FieldByName(QStringLiteral("ID"))->AsString() + u'|' + table.FieldByName(h.column)->AsString();
        seen.sort();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("1|") + text, QStringLiteral("3|c")}));
        table.Close();
    }
    for (const Hostile& h : hostileSqlNames())
        c_.ExecSQL(QStringLiteral("DROP TABLE %1").arg(q(h.table)));
    EXPECT_EQ(rows("SELECT ID, V FROM KEEP"), QStringList{QStringLiteral("1|keep")});
    QStringList left;
    for (const QString& n : c_.GetTableNames({}, {}, {}, tkTable, osMy))
        left << c_.DecodeObjectName(n).Object;
    EXPECT_EQ(left, QStringList{QStringLiteral("KEEP")});
}

INSTANTIATE_TEST_SUITE_P(Engines, DVHostileNamesTest, ::testing::Values(QStringLiteral("SQLite"), QStringLiteral("FB")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
