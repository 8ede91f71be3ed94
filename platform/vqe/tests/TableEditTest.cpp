// Writing a table's records back to SQLite: the edited values reach the
// file (seen with the sqlite3 client), values are bound and never SQL
// text, and a record that cannot be found again raises with the edit
// kept.
#include "VqeTestSupport.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"

using vqetest::EngineTest;

namespace {

class TableEditTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dbFile =
            makeDb("edit.sqlite", "CREATE TABLE note (id INTEGER PRIMARY KEY, title VARCHAR(20), body TEXT, data BLOB,"
                                  " stamp VARCHAR(10) DEFAULT 'new');\n"
                                  "INSERT INTO note (id, title, body) VALUES (1, 'one', 'first'), (2, 'two', NULL);\n"
                                  "CREATE TABLE loose (tag VARCHAR(5), body TEXT);\n"
                                  "INSERT INTO loose VALUES ('a', 'x'), ('a', 'x'), ('b', 'y');\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Edit"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dbFile});
    }
    void TearDown() override
    {
        table.Close();
        EngineTest::TearDown();
    }
    void open(const char* name)
    {
        table.SetDatabaseName(QStringLiteral("Edit"));
        table.SetTableName(QString::fromLatin1(name));
        table.Open();
    }
    int field(const char* name) { return table.FieldByName(QString::fromLatin1(name))->Index(); }
    QString shell(const char* sql) { return vqetest::sqlite3(dbFile, sql); }

    QString dbFile;
    TTable table;
};

TEST_F(TableEditTest, AnEditedRecordIsWrittenByItsKeyWithItsValuesBound)
{
    open("note");
    ASSERT_TRUE(table.CanModify());
    EXPECT_EQ(table.State(), dsBrowse);
    table.Edit();
    EXPECT_EQ(table.State(), dsEdit);
    // Text that would end the statement stays text.
    const QString sneaky = QStringLiteral("it's'); DELETE FROM note; --");
    table.SetFieldValue(field("body"), sneaky);
    // Bytes with a zero among them stay bytes.
    table.SetFieldValue(field("data"), QString::fromLatin1(QByteArray("\x00\x01\xff", 3)));
    EXPECT_TRUE(table.Modified());
    table.Post();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(shell("SELECT id, body, hex(data), typeof(data) FROM note ORDER BY id;"),
              QStringLiteral("1|it's'); DELETE FROM note; --|0001FF|blob\n2|||null\n"));
    // Moving to another record posts the edit there.
    table.Next();
    table.Edit();
    table.SetFieldValue(field("title"), QStringLiteral("TWO"));
    table.First();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(shell("SELECT title FROM note WHERE id = 2;"), QStringLiteral("TWO\n"));
    // Cancel gives the old values back and writes nothing.
    table.Edit();
    table.SetFieldValue(field("title"), QStringLiteral("gone"));
    table.Cancel();
    EXPECT_EQ(table.FieldByName(QStringLiteral("title"))->AsString(), QStringLiteral("one"));
    EXPECT_EQ(shell("SELECT title FROM note WHERE id = 1;"), QStringLiteral("one\n"));
    // Read again, the table holds what was written.
    table.Close();
    open("note");
    EXPECT_EQ(table.FieldByName(QStringLiteral("body"))->AsString(), sneaky);
}

TEST_F(TableEditTest, AnInsertedRecordTakesTheDefaultsOfWhatWasLeftEmpty)
{
    open("note");
    table.Insert();
    EXPECT_EQ(table.State(), dsInsert);
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.RecNo(), 3);
    table.SetFieldValue(field("id"), 7LL);
    table.SetFieldValue(field("title"), QStringLiteral("seven"));
    table.Post();
    EXPECT_EQ(shell("SELECT id, title, stamp FROM note WHERE id = 7;"), QStringLiteral("7|seven|new\n"));
    // A cancelled insert leaves no record behind.
    table.Insert();
    table.Cancel();
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(shell("SELECT count(*) FROM note;"), QStringLiteral("3\n"));
}

TEST_F(TableEditTest, ARecordThatCannotBeFoundAgainRaisesAndKeepsTheEdit)
{
    const struct {
        const char* table;
        const char* meddle; // what another client does meanwhile
        int row;
        const char* error;
    } cases[] = {
        {"note", "DELETE FROM note WHERE id = 1;", 1, "changed or deleted by another user"},
        // (the first row is now the second record)
        {"note", "UPDATE note SET title = 'else' WHERE id = 2;", 1, "changed or deleted by another user"},
        // Without a key two equal rows cannot be told apart.
        {"loose", "", 1, "cannot be told apart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table + std::string(" ") + c.meddle);
        open(c.table);
        table.SetRecNo(c.row);
        table.Edit();
        table.SetFieldValue(field("body"), QStringLiteral("changed"));
        shell(c.meddle);
        try {
            table.Post();
            ADD_FAILURE() << "the post went through";
        } catch (const EDBEngineError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(QLatin1String(c.error))) << e.what();
        }
        EXPECT_EQ(table.State(), dsEdit);
        EXPECT_EQ(table.FieldByName(QStringLiteral("body"))->AsString(), QStringLiteral("changed"));
        EXPECT_EQ(shell("SELECT count(*) FROM note WHERE body = 'changed';"), QStringLiteral("0\n"));
        EXPECT_EQ(shell("SELECT count(*) FROM loose WHERE body = 'changed';"), QStringLiteral("0\n"));
        // Cancel leaves the record as it was read.
        table.Cancel();
        EXPECT_EQ(table.State(), dsBrowse);
        table.Close();
    }
    // A row that can be told apart is written.
    open("loose");
    table.Last();
    table.Edit();
    table.SetFieldValue(field("body"), QStringLiteral("z"));
    table.Post();
    EXPECT_EQ(shell("SELECT tag, body FROM loose ORDER BY rowid;"), QStringLiteral("a|x\na|x\nb|z\n"));
}

TEST_F(TableEditTest, ADeletedRecordIsFoundByItsKeyAndOnlyExactlyOneRowGoes)
{
    const struct {
        const char* table;
        const char* meddle; // what another client does meanwhile
        int row;
        bool edit;         // an edit of the record is pending
        const char* error; // empty: deleted
        const char* left;  // the table's rows afterwards
    } cases[] = {
        // By the primary key, with the key value bound.
        {"note", "", 2, false, "", "1|one\n"},
        // A pending edit is dropped: the record is found as it was read.
        {"note", "", 1, true, "", "2|two\n"},
        // Gone meanwhile: nothing else goes.
        {"note", "DELETE FROM note WHERE id = 1;", 1, false, "changed or deleted by another user", "2|two\n"},
        // Without a key two equal rows cannot be told apart.
        {"loose", "", 1, false, "cannot be told apart", "a|x\na|x\nb|y\n"},
        // A row that can be told apart goes.
        {"loose", "", 3, false, "", "a|x\na|x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table + std::string(" ") + c.meddle + std::to_string(c.row));
        shell("DELETE FROM note; DELETE FROM loose;"
              "INSERT INTO note (id, title, body) VALUES (1, 'one', 'first'), (2, 'two', NULL);"
              "INSERT INTO loose VALUES ('a', 'x'), ('a', 'x'), ('b', 'y');");
        open(c.table);
        int removed = -1;
        table.AddDataListener(this, [&](TDataEvent event, int row) {
            if (event == deRowRemoved) removed = row;
        });
        table.SetRecNo(c.row);
        if (c.edit) {
            table.Edit();
            table.SetFieldValue(field("title"), QStringLiteral("edited"));
        }
        shell(c.meddle);
        const int before = table.RecordCount();
        const char* select = std::string(c.table) == "note" ? "SELECT id, title FROM note ORDER BY id;"
                                                            : "SELECT tag, body FROM loose ORDER BY rowid;";
        if (*c.error) {
            try {
                table.Delete();
                ADD_FAILURE() << "the delete went through";
            } catch (const EDBEngineError& e) {
                EXPECT_TRUE(QString::fromStdString(e.what()).contains(QLatin1String(c.error))) << e.what();
            }
            EXPECT_EQ(table.RecordCount(), before);
            EXPECT_EQ(table.RecNo(), c.row);
            EXPECT_EQ(removed, -1);
        } else {
            table.Delete();
            EXPECT_EQ(table.RecordCount(), before - 1);
            EXPECT_EQ(removed, c.row - 1);
            EXPECT_EQ(table.State(), dsBrowse);
        }
        EXPECT_EQ(shell(select), QString::fromLatin1(c.left));
        table.RemoveDataListener(this);
        table.Close();
    }
}

TEST_F(TableEditTest, DeletingARecordBeingInsertedCancelsItAndAnEmptyTableRaises)
{
    open("note");
    table.Insert();
    table.SetFieldValue(field("id"), 9LL);
    table.Delete();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(shell("SELECT count(*) FROM note;"), QStringLiteral("2\n"));
    // Ordered by title, the last record goes and the one before is current.
    table.SetIndexFieldNames(QStringLiteral("title"));
    table.Last();
    EXPECT_EQ(table.FieldByName(QStringLiteral("title"))->AsString(), QStringLiteral("two"));
    table.Delete();
    EXPECT_EQ(table.FieldByName(QStringLiteral("title"))->AsString(), QStringLiteral("one"));
    table.Delete();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_THROW(table.Delete(), EDatabaseError);
    EXPECT_EQ(shell("SELECT count(*) FROM note;"), QStringLiteral("0\n"));
}

TEST_F(TableEditTest, AQueryAndAClosedTableCannotBeEdited)
{
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Edit"));
    query.SetSQL(QStringLiteral("SELECT * FROM note"));
    query.Open();
    EXPECT_FALSE(query.CanModify());
    EXPECT_THROW(query.Edit(), EDatabaseError);
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_THROW(query.SetFieldValue(0, 3LL), EDatabaseError);
    EXPECT_THROW(query.Delete(), EDatabaseError);
    EXPECT_EQ(query.RecordCount(), 2);
    query.Close();
    EXPECT_EQ(table.State(), dsInactive);
    EXPECT_THROW(table.Edit(), EDatabaseError);
    EXPECT_THROW(table.Delete(), EDatabaseError);
    EXPECT_EQ(shell("SELECT count(*) FROM note;"), QStringLiteral("2\n"));
}

} // namespace
