// Names in SQL text: quoted always for the dialect, a typed quoted name
// unquoted once, and the column names of a SQLite result as the engine
// gives them.
#include "data/SqlNames.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Names no statement may change: quotes of both kinds, brackets, statement
// and comment markers, reserved words, blanks and non-Latin letters, and
// names that look quoted already.
const QStringList& hostileNames()
{
    static const QStringList names = {
        QStringLiteral("plain"),
        QStringLiteral("\"KEEP\""),
        QStringLiteral("x\"; DROP TABLE t; --"),
        QStringLiteral("it's"),
        QStringLiteral("[br]ack]ets"),
        QStringLiteral("`tick`"),
        QStringLiteral("semi;colon"),
        QStringLiteral("/* not */ a comment"),
        QStringLiteral("-- line"),
        QStringLiteral("select"),
        QStringLiteral(" lead and trail "),
        QStringLiteral("имя"),
        QStringLiteral("\"\""),
    };
    return names;
}

TEST(SqlNamesTest, EveryNameIsQuotedAndReadBackAsItIsForEachKindOfQuotes)
{
    for (const TSqlQuotes quotes : {TSqlQuotes{}, TSqlQuotes{u'`', u'`'}, TSqlQuotes{u'[', u']'}}) {
        for (const QString& name : hostileNames()) {
            const QString quoted = SqlQuotedName(name, quotes);
            EXPECT_TRUE(SqlIsQuotedName(quoted, quotes)) << quoted.toStdString();
            EXPECT_EQ(SqlUnquotedName(quoted, quotes), name) << quoted.toStdString();
        }
    }
    // A name that looks quoted is quoted again, never taken as quoted.
    EXPECT_EQ(SqlQuotedName(QStringLiteral("\"KEEP\"")), QStringLiteral("\"\"\"KEEP\"\"\""));
    EXPECT_EQ(SqlQuotedName(QStringLiteral("a]b"), {u'[', u']'}), QStringLiteral("[a]]b]"));
}

TEST(SqlNamesTest, ATypedNameIsUnquotedOnlyWhenItIsOneWholeQuotedName)
{
    struct Case {
        QString typed;
        QString read;
    };
    const Case cases[] = {
        {QStringLiteral("\"My Table\""), QStringLiteral("My Table")},
        {QStringLiteral("\"a\"\"b\""), QStringLiteral("a\"b")},
        {QStringLiteral("\"a\"b\""), QStringLiteral("\"a\"b\"")},       // a lone quote inside: not one name
        {QStringLiteral("\"a\".\"b\""), QStringLiteral("\"a\".\"b\"")}, // two names
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("\"\""), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(SqlUnquotedName(c.typed), c.read) << c.typed.toStdString();
}

// Firebird's statement information in its layout: an item code, a
// two-byte little-endian length, the value.
QByteArray fbItem(char code, const QByteArray& value)
{
    return QByteArray(1, code) + char(value.size() & 0xff) + char(value.size() >> 8) + value;
}

QByteArray fbNumber(int value) { return QByteArray(reinterpret_cast<const char*>(&value), 4); }

QByteArray fbDescription(const QStringList& names, bool ended = true)
{
    QByteArray b = QByteArray(1, 4) + fbItem(7, fbNumber(int(names.size())));
    for (int i = 0; i < names.size(); ++i) b += fbItem(9, fbNumber(i + 1)) + fbItem(19, names[i].toUtf8()) + char(8);
    return ended ? b + char(1) : b;
}

TEST(SqlNamesTest, FirebirdsDescriptionGivesEveryColumnsNameAsUtf8OrNothing)
{
    const QStringList names = {QStringLiteral("имя"), QStringLiteral(" lead  two  blanks "),
                               QStringLiteral("Проверка")};
    EXPECT_EQ(SqlFirebirdDescribedNames(fbDescription(names) + QByteArray(64, '\0'), 3), names);
    const struct {
        const char* what;
        QByteArray info;
        int count;
    } refused[] = {
        {"truncated", QByteArray(1, 4) + fbItem(7, fbNumber(1)) + char(2), 1},
        {"a length cut", QByteArray("\x04\x07\x04", 3), 1},
        {"no end", fbDescription({"A"}, false), 1},
        {"another count", fbDescription({"A", "B"}), 3},
        {"a column without a name",
         QByteArray(1, 4) + fbItem(7, fbNumber(2)) + fbItem(9, fbNumber(1)) + fbItem(19, "A") + char(1), 2},
        {"an order number out of range",
         QByteArray(1, 4) + fbItem(7, fbNumber(1)) + fbItem(9, fbNumber(5)) + fbItem(19, "A") + char(1), 1},
    };
    for (const auto& r : refused) EXPECT_EQ(SqlFirebirdDescribedNames(r.info, r.count), QStringList()) << r.what;
}

TEST(SqlNamesTest, SqliteResultColumnsKeepTheirQuotesAndEveryTableItsRows)
{
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlnames"));
        db.setDatabaseName(dir.filePath(QStringLiteral("names.sqlite")));
        ASSERT_TRUE(db.open());
        const TSqlQuotes quotes = SqlDriverQuotes(db.driver());
        EXPECT_EQ(quotes.Open, u'"');
        QSqlQuery q(db);
        // A table per name, each with a column of that name and one row.
        QStringList tables;
        for (const QString& name : hostileNames()) {
            if (name.isEmpty() || name == QLatin1String("\"\"")) continue;
            tables << name;
            ASSERT_TRUE(
                q.exec(QStringLiteral("CREATE TABLE %1 (%1 TEXT, \"V\" TEXT)").arg(SqlQuotedName(name, quotes))))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(SqlQuotedName(name, quotes))));
            q.addBindValue(name);
            q.addBindValue(name);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        // The table "KEEP" (quotes part of the name) and the table KEEP are two.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE KEEP (x TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO KEEP VALUES ('other')")));
        for (const QString& name : std::as_const(tables)) {
            ASSERT_TRUE(q.exec(QStringLiteral("UPDATE %1 SET %1 = 'edited'").arg(SqlQuotedName(name, quotes))));
            QSqlQuery read(db);
            ASSERT_TRUE(read.exec(QStringLiteral("SELECT * FROM %1").arg(SqlQuotedName(name, quotes))));
            EXPECT_EQ(SqlResultColumnNames(read), (QStringList{name, QStringLiteral("V")})) << name.toStdString();
            ASSERT_TRUE(read.next());
            EXPECT_EQ(read.value(0).toString(), QStringLiteral("edited"));
            EXPECT_EQ(read.value(1).toString(), name);
        }
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT x FROM KEEP")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("other"));
        // An alias with quotes in it, and "V" beside V.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT 1 AS \"x\"\"; DROP TABLE t; --\", 2 AS \"\"\"V\"\"\", 3 AS V")));
        EXPECT_EQ(SqlResultColumnNames(q), (QStringList{"x\"; DROP TABLE t; --", "\"V\"", "V"}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sqlnames"));
}

} // namespace
