// Statements with values through the driver manager on a QODBC connection
// over the SQLite ODBC driver: every kind of value is stored as given and
// read back as it was, text by its exact characters.
#include "data/OdbcStatements.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

namespace {

// Gives each case its own SQLite file behind a fresh ODBC data source and an open Qt connection.
// The tests take the raw connection handle from that connection, so their statements must be gone
// before TearDown closes it; as locals of the test body they are.
class OdbcStatementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray driver = qgetenv("KX_SQLITE_ODBC_DRIVER");
        if (driver.isEmpty()) GTEST_SKIP() << "libsqliteodbc (the SQLite ODBC driver) is not installed";
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            GTEST_SKIP() << "Qt's ODBC driver (libqt6sql6-odbc) is not installed";
        // Drivers load and unload unixODBC's installer library; kept loaded,
        // what it holds stays in a module the leak check can name.
        static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        (void)installer;
        // One folder for the test program (the driver manager reads its
        // files once), a fresh data source for each case.
        static QTemporaryDir folder;
        // Numbers the data sources Values1, Values2 and so on, so a case never asks for a source
        // name that an earlier one used with another database file.
        static int made = 0;
        ASSERT_TRUE(dir_.isValid() && folder.isValid());
        QFile inst(folder.filePath(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(inst.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // DontDLClose makes unixODBC keep the driver library loaded after a disconnect.
        inst.write("[SQLite3]\nDriver=" + driver + "\nDontDLClose=1\n");
        inst.close();
        const QByteArray source = "Values" + QByteArray::number(++made);
        QFile ini(folder.filePath(QStringLiteral("odbc.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[" + source
                  + "]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(dir_.filePath(QStringLiteral("v.db"))) + "\n");
        ini.close();
        // The test main puts the environment back after each case.
        qputenv("ODBCSYSINI", QFile::encodeName(folder.path()));
        // Both variables must be set before the connection below is opened, since the driver
        // manager finds the driver and the data source through them.
        qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
        {
            // This local handle hides the db() method, so the block has to end before db() can be
            // called again.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
            db.setDatabaseName(QString::fromLatin1(source));
            ASSERT_TRUE(db.open());
        }
        // Column v has no declared type, so SQLite applies no affinity and keeps each value in the
        // storage class it was bound with. With a TEXT column, for example, 2.5 would be stored as
        // text and the typeof checks would fail.
        ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE t (k INTEGER, v)")).isActive());
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp skipped or failed early, and then the connection may not
        // exist.
        if (QSqlDatabase::contains(name_)) {
            // The temporary handle dies with this statement, so no handle is left in use when
            // removeDatabase runs.
            db().close();
            QSqlDatabase::removeDatabase(name_);
        }
    }
    // The false keeps the lookup from opening a closed connection, which QSqlDatabase::database
    // does by default.
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

    QTemporaryDir dir_;
    const QString name_ = QStringLiteral("odbc-statements");
};

TEST_F(OdbcStatementsTest, ValuesAreStoredAndReadExactly)
{
    void* dbc = OdbcConnectionHandle(db());
    ASSERT_NE(dbc, nullptr);
    // 3003 characters but 6003 bytes in UTF-8, as each ё takes two; the "end" shows whether the
    // tail survived.
    const QString longText = QString(3000, QChar(u'ё')) + QStringLiteral("end");
    // typeof_ is the storage class SQLite should report, read the value expected back. A null
    // string must become SQL null, while an empty one stays text of length 0.
    struct Case {
        QVariant value;
        QString typeof_;
        QVariant read;
    };
    const QList<Case> cases = {
        {QVariant(QStringLiteral("значение «ё» 'q' \"w\"")), QStringLiteral("text"),
         QVariant(QStringLiteral("значение «ё» 'q' \"w\""))},
        {QVariant(QMetaType::fromType<QString>()), QStringLiteral("null"), QVariant()},
        {QVariant(QStringLiteral("")), QStringLiteral("text"), QVariant(QStringLiteral(""))},
        {QVariant(longText), QStringLiteral("text"), QVariant(longText)},
        {QVariant(qlonglong(1) << 40), QStringLiteral("integer"), QVariant(QString::number(qlonglong(1) << 40))},
        {QVariant(true), QStringLiteral("integer"), QVariant(QStringLiteral("1"))},
        {QVariant(2.5), QStringLiteral("real"), QVariant(QStringLiteral("2.5"))},
        {QVariant(QByteArray("\x00\x01\xff", 3)), QStringLiteral("blob"), QVariant(QByteArray("\x00\x01\xff", 3))},
    };
    // The case index is stored as k, so the query below finds just the row of this case.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        TOdbcStatement insert(dbc);
        ASSERT_TRUE(insert.valid());
        ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)")));
        ASSERT_TRUE(insert.bind({QVariant(qlonglong(i)), cases[i].value})) << insert.error().toStdString();
        ASSERT_TRUE(insert.execute()) << insert.error().toStdString();
        EXPECT_FALSE(insert.givesRows());
        EXPECT_EQ(insert.rowsAffected(), 1);

        // The engine's own view of what was stored.
        TOdbcStatement check(dbc);
        // length() counts characters for text but bytes for a blob; the cast gives the byte count,
        // so a stored terminator would show as one byte too many.
        ASSERT_TRUE(check.prepare(QStringLiteral("SELECT typeof(v), length(CAST(v AS BLOB)), v FROM t WHERE k = ?")));
        ASSERT_TRUE(check.bind({QVariant(qlonglong(i))}));
        ASSERT_TRUE(check.execute());
        ASSERT_TRUE(check.givesRows());
        QList<TOdbcColumn> columns;
        ASSERT_TRUE(check.describe(columns));
        ASSERT_EQ(columns.size(), 3);
        EXPECT_EQ(columns[0].Name, QStringLiteral("typeof(v)"));
        QList<QList<QVariant>> rows;
        // A count of -1 fetches all remaining rows.
        ASSERT_TRUE(check.fetch(-1, rows)) << check.error().toStdString();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toString(), cases[i].typeof_);
        const QVariant& v = cases[i].value;
        // The null string has the QString type too, so the isNull test here sends it on to the
        // null branch.
        if (v.metaType() == QMetaType::fromType<QString>() && !v.isNull()) {
            // Exactly the text's UTF-8 bytes: no terminating zero.
            EXPECT_EQ(rows[0][1].toLongLong(), v.toString().toUtf8().size());
            EXPECT_EQ(rows[0][2].toString(), cases[i].read.toString());
        } else if (v.metaType() == QMetaType::fromType<QByteArray>()) {
            // The blob starts with a zero byte; a length of 3 shows that the zero did not end it.
            EXPECT_EQ(rows[0][1].toLongLong(), 3);
        } else if (v.isNull()) {
            EXPECT_TRUE(rows[0][2].isNull());
        } else {
            EXPECT_EQ(rows[0][2].toString(), cases[i].read.toString());
        }
    }
}

TEST_F(OdbcStatementsTest, RowsAreFetchedInPacketsAndFailuresCarryTheDriversMessage)
{
    void* dbc = OdbcConnectionHandle(db());
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')")).isActive());
    TOdbcStatement select(dbc);
    ASSERT_TRUE(select.prepare(QStringLiteral("SELECT k, v FROM t WHERE k > ? ORDER BY k")));
    ASSERT_TRUE(select.bind({QVariant(0)}));
    ASSERT_TRUE(select.execute());
    QList<TOdbcColumn> columns;
    ASSERT_TRUE(select.describe(columns));
    EXPECT_EQ(columns[0].Type, QMetaType::fromType<qlonglong>());
    QList<QList<QVariant>> rows;
    ASSERT_TRUE(select.fetch(2, rows));
    EXPECT_EQ(rows.size(), 2);
    // fetch appends to rows: the first packet gives 2, and this one adds the single row left,
    // making 3. Getting fewer rows than asked for is no failure.
    ASSERT_TRUE(select.fetch(2, rows));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2][1].toString(), QStringLiteral("c"));

    TOdbcStatement wrong(dbc);
    // A missing table may be reported by prepare or only by execute; either one satisfies the
    // check.
    EXPECT_FALSE(wrong.prepare(QStringLiteral("SELECT * FROM no_such_table WHERE k = ?")) && wrong.execute());
    EXPECT_TRUE(wrong.error().contains(QStringLiteral("no_such_table"))) << wrong.error().toStdString();
}

TEST_F(OdbcStatementsTest, QuotesAndExactPatternsOfTheDataSource)
{
    void* dbc = OdbcConnectionHandle(db());
    EXPECT_EQ(OdbcIdentifierQuotes(dbc).Open, u'"');
    // Without a connection the double quote is the default.
    EXPECT_EQ(OdbcIdentifierQuotes(nullptr).Open, u'"');
    EXPECT_EQ(OdbcConnectionHandle(QSqlDatabase()), nullptr);
    // Tables a_b and axb: the pattern of a_b lists only a_b.
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE a_b (one INTEGER)")).isActive());
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE axb (two INTEGER)")).isActive());
    // In a catalog pattern an underscore matches any one character, so a plain a_b would list the
    // column of axb as well.
    QByteArray pattern = OdbcExactPattern(dbc, QStringLiteral("a_b"));
    bool ok = false;
    // The numbers 3 and 4 pick TABLE_NAME and COLUMN_NAME from the SQLColumns result, whose
    // columns count from 1.
    const QList<QStringList> columns = OdbcCatalogRows(
        dbc,
        [&](void* stmt) {
            return short(SQLColumns(static_cast<SQLHSTMT>(stmt), nullptr, 0, nullptr, 0,
                                    reinterpret_cast<SQLCHAR*>(pattern.data()), SQLSMALLINT(pattern.size()), nullptr,
                                    0));
        },
        {3, 4}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(columns, (QList<QStringList>{{QStringLiteral("a_b"), QStringLiteral("one")}}));
}

} // namespace
