// The "QUILLITE" driver over Firebird 3: an embedded database file made by
// isql-fb, opened by its plain path with nothing started, and a private
// server reached in the "host/port:file" form.
#include "VqeTestSupport.h"

#include "dbservers/DbServers.h"
#include "vqe/DBTables.h"
#include "vqe/Errors.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Before each test SetUp() has isql-fb write shop.fdb and points the session alias "Fb" at it. The
// tests work through that alias and then call isqlRows(), so what the engine lists or stores is
// checked against what Firebird's own tool reads from the same file.
class FirebirdEngineTest : public vqetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Called ahead of the first run(), because a child process inherits the environment as it
        // stands at its start.
        dbservers::firebirdEmbeddedEnvironment(dir.path());
        isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        // GTEST_SKIP returns from SetUp() and the test body is not run, so a machine without the
        // tool reports a skip, not a failure.
        if (isql.isEmpty()) GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
        file = path("shop.fdb");
        // The path goes inside a quoted SQL string, so each apostrophe is doubled: /tmp/a'b
        // becomes /tmp/a''b. The alias below takes the path as it is, since it is a parameter and
        // not SQL.
        QString literal = file;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        // No file argument is passed, because the file does not exist yet and CREATE DATABASE also
        // connects to it. The COMMIT matters: QUIT in isql rolls back open work, and Ann's row
        // would be lost.
        const QString made =
            run(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                               "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n"
                               "CREATE TABLE \"My Table\" (ID INTEGER, \"Select\" VARCHAR(10));\n"
                               "CREATE INDEX IX_NAME ON CUSTOMERS (NAME);\n"
                               "CREATE VIEW BIG AS SELECT ID FROM CUSTOMERS WHERE ID > 10;\n"
                               "INSERT INTO CUSTOMERS VALUES (1, 'Ann');\nCOMMIT;\nQUIT;\n")
                    .arg(literal)
                    .toUtf8(),
                {});
        // run() returns text and no exit status, so success is judged by the file being there, and
        // isql-fb's output becomes the reason for the skip.
        if (!QFileInfo::exists(file))
            GTEST_SKIP() << "Firebird: the embedded engine cannot make a database: " << made.toStdString();
        // The mode decides where AddAlias puts the alias. It stays at cfmSession, and the tests
        // that add further aliases rely on that.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Fb"), QStringLiteral("QUILLITE"),
                           {QStringLiteral("DATABASE NAME=") + file, QStringLiteral("USER NAME=SYSDBA")});
    }
    // isql-fb's output for the script (on the embedded file unless the
    // script connects elsewhere).
    QString run(const QByteArray& script, const QStringList& args) const
    {
        QProcess p;
        // Errors come back in the same text as results, so a failed statement shows up in the
        // caller's comparison or message.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(isql, QStringList{QStringLiteral("-q")} + args);
        p.write(script);
        // End of input lets isql-fb finish even if a script has no QUIT.
        p.closeWriteChannel();
        // The limit is 120000 ms, two minutes; the output collected by then is what the caller
        // gets.
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAll());
    }
    // The values isql-fb lists for a query on the file, a line each.
    QStringList isqlRows(const QString& sql) const
    {
        // Turning the heading off leaves just values and blank lines. The semicolon is added here,
        // so callers pass the query without one.
        const QString out = run(QStringLiteral("SET HEADING OFF;\n%1;\nQUIT;\n").arg(sql).toUtf8(),
                                {file, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        QStringList rows;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            // isql-fb pads its columns, so lines are trimmed and blank ones dropped. A value's own
            // outer spaces are lost by this, and an empty value gives no row.
            if (!line.trimmed().isEmpty()) rows << line.trimmed();
        }
        return rows;
    }

    // Full path of the tool, empty when it was not found.
    QString isql;
    // Unescaped path of shop.fdb, shared by the alias and isqlRows().
    QString file;
};

TEST_F(FirebirdEngineTest, AnEmbeddedFileListsWhatIsqlListsAndKeepsTransactions)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Fb"));
    db.Open();
    EXPECT_EQ(db.DriverName(), QStringLiteral("QUILLITE"));
    // Read now but compared after Close(). The comparison is by order too, so the engine has to
    // list names as ORDER BY 1 does: BIG, CUSTOMERS, My Table. The view counts, because
    // RDB$RELATIONS holds views beside tables.
    const QStringList tables = db.GetTableNames();
    QStringList columns;
    // The table name is given without SQL quotes although it has a space, and one of its columns
    // is a reserved word.
    for (const TVqeColumn& c : db.Handle()->Columns(QStringLiteral("My Table"))) columns << c.Name;
    EXPECT_EQ(columns, (QStringList{"ID", "Select"}));
    QStringList indexes;
    // A primary index gets a suffix, so finding plain "IX_NAME" also shows that it was not
    // reported as primary: that would read "IX_NAME primary".
    for (const TVqeIndex& i : db.Handle()->Indexes(QStringLiteral("CUSTOMERS")))
        indexes << i.Name + (i.Primary ? QStringLiteral(" primary") : QString());
    EXPECT_TRUE(indexes.contains(QStringLiteral("IX_NAME"))) << indexes.join(u',').toStdString();

    // The system tables the dialect reads are there.
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Fb"));
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS"));
    q.Open();
    EXPECT_GT(q.Fields(0)->AsInteger(), 0);
    q.Close();

    // What a rolled-back transaction did is gone; a committed one stays.
    db.StartTransaction();
    db.Execute(QStringLiteral("INSERT INTO CUSTOMERS VALUES (2, 'Bob')"));
    db.Rollback();
    db.StartTransaction();
    db.Execute(QStringLiteral("INSERT INTO CUSTOMERS VALUES (3, 'Cid')"));
    db.Commit();
    db.Close();
    // The embedded engine holds the file while it is open here: isql-fb
    // reads it afterwards.
    EXPECT_EQ(tables, isqlRows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")));
    // Ann is from SetUp(), Bob was rolled back and Cid was committed.
    EXPECT_EQ(isqlRows(QStringLiteral("SELECT NAME FROM CUSTOMERS ORDER BY ID")), (QStringList{"Ann", "Cid"}));
}

TEST_F(FirebirdEngineTest, AServerDatabaseOpensInTheRemoteFormAndARefusedPasswordIsAnError)
{
    dbservers::FirebirdServer server;
    KX_REQUIRE_SERVER(server);
    ASSERT_TRUE(server.createDatabase(QStringLiteral("remote.fdb")));
    Session().AddAlias(QStringLiteral("Remote"), QStringLiteral("QUILLITE"),
                       {QStringLiteral("DATABASE NAME=") + server.remoteName(QStringLiteral("remote.fdb")),
                        QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=") + server.password()});
    {
        // The scope destroys this connection before the refused one is tried.
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Remote"));
        db.Open();
        db.Execute(QStringLiteral("CREATE TABLE T1 (A INTEGER)"));
        // The new database had no tables, so T1 alone is expected and nothing from shop.fdb.
        EXPECT_EQ(db.GetTableNames(), QStringList{QStringLiteral("T1")});
    }
    Session().AddAlias(QStringLiteral("Refused"), QStringLiteral("QUILLITE"),
                       {QStringLiteral("DATABASE NAME=") + server.remoteName(QStringLiteral("remote.fdb")),
                        QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=wrong")});
    TDatabase refused;
    refused.SetDatabaseName(QStringLiteral("Refused"));
    // A try block is used in place of EXPECT_THROW because the message is examined as well.
    try {
        refused.Open();
        ADD_FAILURE() << "a wrong password opened the database";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Cannot open the Firebird database")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(server.password()));
    }
}

TEST_F(FirebirdEngineTest, ATablesEditedAndNewRecordsAreWrittenWithTheirTextAndBlobsBound)
{
    {
        // The scope ends this database object before the table is opened through the same alias.
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Fb"));
        db.Open();
        db.Execute(
            QStringLiteral("CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, BODY BLOB SUB_TYPE TEXT, RAW BLOB)"));
        db.Execute(QStringLiteral("INSERT INTO DOCS (ID, BODY) VALUES (1, 'draft')"));
    }
    {
        TTable table;
        table.SetDatabaseName(QStringLiteral("Fb"));
        table.SetTableName(QStringLiteral("DOCS"));
        table.Open();
        table.Edit();
        // A quote, a semicolon and a comment mark: pasted into a statement as they are, they would
        // end the string early. The value must come back unchanged.
        table.SetFieldValue(table.FieldByName(QStringLiteral("BODY"))->Index(), QStringLiteral("it's final'; --"));
        // The explicit length keeps the leading zero byte, at which a plain C string would end.
        // These three bytes are the 3 that OCTET_LENGTH reports below.
        table.SetFieldValue(table.FieldByName(QStringLiteral("RAW"))->Index(),
                            QString::fromLatin1(QByteArray("\0AB", 3)));
        table.Post();
        table.Insert();
        table.SetFieldValue(table.FieldByName(QStringLiteral("ID"))->Index(), 2LL);
        table.SetFieldValue(table.FieldByName(QStringLiteral("BODY"))->Index(), QStringLiteral("second"));
        table.Post();
        // A key the table already holds: the engine's error, the record
        // still being inserted.
        table.Insert();
        table.SetFieldValue(table.FieldByName(QStringLiteral("ID"))->Index(), 2LL);
        EXPECT_THROW(table.Post(), EDBEngineError);
        EXPECT_EQ(table.State(), dsInsert);
        // Gives up the rejected record before the table is closed.
        table.Cancel();
        table.Close();
    }
    // The blob is cast to text so that it can be joined with the other values. In the last place
    // -1 stands for NULL, which an empty blob's length of 0 could not be mistaken for; the second
    // record never set RAW.
    EXPECT_EQ(isqlRows(QStringLiteral(
                  "SELECT ID || ':' || CAST(BODY AS VARCHAR(40)) || ':' || COALESCE(OCTET_LENGTH(RAW), -1) "
                  "FROM DOCS ORDER BY ID")),
              (QStringList{"1:it's final'; --:3", "2:second:-1"}));
}

// Hostile names and non-Latin text on a UTF-8 database: each table is
// opened, edited, added to and deleted from by its exact name, and no other
// table's rows change (a table named "KEEP" with its quotes is not KEEP).
TEST_F(FirebirdEngineTest, HostileNamesReachExactlyTheirTablesAndNonLatinTextRoundTrips)
{
    // A second database is made because shop.fdb is created without a default character set.
    const QString utf = path("utf.fdb");
    QString literal = utf;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    // SET NAMES comes before CREATE DATABASE so that the script's bytes are taken as UTF-8. Inside
    // a quoted name a quote is doubled: """KEEP""" is the six-character name "KEEP" with its
    // quotes.
    const QString made =
        run(QStringLiteral("SET NAMES UTF8;\n"
                           "CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                           "CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(40));\n"
                           "CREATE TABLE \"\"\"KEEP\"\"\" (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(40));\n"
                           "CREATE TABLE \"имя таблицы\" (ID INTEGER NOT NULL PRIMARY KEY, \"имя\" VARCHAR(40));\n"
                           "CREATE TABLE \"x\"\"; DROP TABLE KEEP; --\" (ID INTEGER NOT NULL PRIMARY KEY, "
                           "\"select\" VARCHAR(40));\n"
                           "CREATE TABLE \" [b]'s /* c */\" (ID INTEGER NOT NULL PRIMARY KEY, \"a;b\" VARCHAR(40));\n"
                           "INSERT INTO KEEP VALUES (1, 'keep');\n"
                           "INSERT INTO \"\"\"KEEP\"\"\" VALUES (1, 'one');\n"
                           "INSERT INTO \"имя таблицы\" VALUES (1, 'one');\n"
                           "INSERT INTO \"x\"\"; DROP TABLE KEEP; --\" VALUES (1, 'one');\n"
                           "INSERT INTO \" [b]'s /* c */\" VALUES (1, 'one');\n"
                           "COMMIT;\nQUIT;\n")
                .arg(literal)
                .toUtf8(),
            {});
    // This is an assertion and not a skip, since SetUp() has already shown that the engine can
    // make a database.
    ASSERT_TRUE(QFileInfo::exists(utf)) << made.toStdString();
    Session().AddAlias(QStringLiteral("Utf"), QStringLiteral("QUILLITE"),
                       {QStringLiteral("DATABASE NAME=") + utf, QStringLiteral("USER NAME=SYSDBA")});
    struct Case {
        QString table;
        QString column;
    };
    // The names as the database stores them, without the quoting and doubling of the script above.
    const Case cases[] = {
        {QStringLiteral("\"KEEP\""), QStringLiteral("V")},
        {QStringLiteral("имя таблицы"), QStringLiteral("имя")},
        {QStringLiteral("x\"; DROP TABLE KEEP; --"), QStringLiteral("select")},
        {QStringLiteral(" [b]'s /* c */"), QStringLiteral("a;b")},
    };
    // 16 characters but 27 bytes in UTF-8, so a byte count can tell the encoding.
    const QString text = QStringLiteral("значение «ё» 'q'");
    for (const Case& c : cases) {
        TTable table;
        table.SetDatabaseName(QStringLiteral("Utf"));
        table.SetTableName(c.table);
        table.Open();
        // Stops the test here if the column is missing, before its field is used.
        ASSERT_NE(table.FindField(c.column), nullptr) << c.table.toStdString();
        const int column = table.FieldByName(c.column)->Index();
        EXPECT_EQ(table.FieldByName(c.column)->AsString(), QStringLiteral("one"));
        table.Edit();
        table.SetFieldValue(column, text);
        table.Post();
        table.Insert();
        table.SetFieldValue(table.FieldByName(QStringLiteral("ID"))->Index(), 2LL);
        table.SetFieldValue(column, QStringLiteral("two"));
        table.Post();
        table.Insert();
        table.SetFieldValue(table.FieldByName(QStringLiteral("ID"))->Index(), 3LL);
        table.SetFieldValue(column, QStringLiteral("three"));
        table.Post();
        // The record just posted, 3, is the current one, so it is the one deleted.
        table.Delete();
        // Reopening makes the table read its rows again from the database.
        table.Close();
        table.Open();
        QStringList rows;
        for (table.First(); !table.Eof(); table.Next())
            rows << table.FieldByName(QStringLiteral("ID"))->AsString() + u':'
                        + table.FieldByName(c.column)->AsString();
        // Sorting frees the check from the order in which rows arrive.
        rows.sort();
        EXPECT_EQ(rows, (QStringList{QStringLiteral("1:") + text, QStringLiteral("2:two")})) << c.table.toStdString();
        table.Close();
    }
    // The table KEEP was never touched; the bytes stored are UTF-8.
    const QString out =
        run(QStringLiteral("SET HEADING OFF;\nSELECT ID || ':' || V FROM KEEP;\n"
                           "SELECT OCTET_LENGTH(\"имя\") FROM \"имя таблицы\" WHERE ID = 1;\nQUIT;\n")
                .toUtf8(),
            {utf, QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"), QStringLiteral("UTF8")});
    // Filtered as in isqlRows(), which cannot serve here: it reads shop.fdb and sets no character
    // set.
    QStringList lines;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1:keep"), QString::number(text.toUtf8().size())}));
}

} // namespace
