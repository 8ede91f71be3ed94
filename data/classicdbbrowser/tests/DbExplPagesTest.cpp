// The main window's Enter SQL page on a real SQLite file: executing
// through the window's query script, the status texts, the grid shown
// only with rows, and the history of ten queries.
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"

#include "ClassicUnits.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/DBGrids.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"
#include "vqe/Session.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;

namespace dbexplpagestest {

// Gives each test its own database file with three rows and a window whose query reaches it
// through the alias S. Statements run through the window, while db() reads the same file from
// outside it, so a check sees what was really written.
class DbExplPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DbFmMisc::finalization();
        // The configuration path is set before the session is reset, so that the fresh session
        // uses a file in the temporary directory and not one from the user's setup.
        qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
        ResetSession();
        file = dir.filePath(QStringLiteral("s.sqlite"));
        kxtest::RunSqliteShell(file, "CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(10));\n"
                                     "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');\n");
        // The mode is chosen before AddAlias, so the alias is added under it. The name must match
        // the one given to the query below.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("S"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        form = std::make_unique<TDbExplorerForm>(QStringList{});
        form->DbQuery()->SetDatabaseName(QStringLiteral("S"));
    }
    void TearDown() override
    {
        // The window goes first, since its query works through the session that is reset next.
        form.reset();
        ResetSession();
        DbFmMisc::finalization();
    }
    QString db(const QByteArray& sql) { return kxtest::RunSqliteShell(file, sql).trimmed(); }
    // Types a query as a user does: the memo is modified.
    void type(const QString& text)
    {
        // Setting the text from code leaves the document unmodified, so the flag must be set
        // afterwards. The history relies on it: an unmodified text is not added again.
        form->QueryMemo()->setPlainText(text);
        form->QueryMemo()->document()->setModified(true);
    }
    QString status() const { return form->StatusBar()->currentMessage(); }
    QString memo() const { return form->QueryMemo()->toPlainText(); }
    bool previousEnabled() const { return form->QueryButton(QStringLiteral("PrevQueryBtn"))->isEnabled(); }

    classictest::ClassicUnits units;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TDbExplorerForm> form;
};

// The cases run on one table and build on each other, so their order matters. The first changes
// ids 2 and 3, the second removes id 1, and the third finds only 2 and 3 left.
TEST_F(DbExplPagesTest, StatementsWithoutRowsTellTheRowCountAndKeepTheGridHidden)
{
    struct Case {
        QString sql;
        QString status;
        QString rows;
    };
    // The last case holds two statements. That id 9 ends up with 'y' shows both were executed, the
    // insert before the update.
    const Case cases[] = {
        {"UPDATE t SET v = 'z' WHERE id > 1", "2 rows were affected", "1|a\n2|z\n3|z"},
        {"DELETE FROM t WHERE id = 1", "1 rows were affected", "2|z\n3|z"},
        {"INSERT INTO t VALUES (9, 'n');\nUPDATE t SET v = 'y' WHERE id = 9", "1 rows were affected", "2|z\n3|z\n9|y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        type(c.sql);
        form->ExecuteQuery();
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(form->QueryGrid()->isHidden());
        EXPECT_FALSE(form->DbQuery()->Active());
        EXPECT_EQ(db("SELECT id, v FROM t ORDER BY id"), c.rows);
    }
}

TEST_F(DbExplPagesTest, ASelectShowsItsRowsInTheQueryGrid)
{
    type("SELECT v FROM t ORDER BY id");
    form->ExecuteQuery();
    ASSERT_TRUE(form->DbQuery()->Active());
    EXPECT_FALSE(form->QueryGrid()->isHidden());
    EXPECT_EQ(form->QueryGrid()->DataSet(), form->DbQuery());
    ASSERT_EQ(form->QueryGrid()->model()->rowCount(), 3);
    // Rows are counted from 0, so index 2 is the third row, id 3, with the value 'c'.
    EXPECT_EQ(form->QueryGrid()->model()->index(2, 0).data().toString(), QStringLiteral("c"));
    // Running a statement without rows hides the grid again.
    type("UPDATE t SET v = 'q' WHERE id = 3");
    form->ExecuteQuery();
    EXPECT_TRUE(form->QueryGrid()->isHidden());
    EXPECT_FALSE(form->DbQuery()->Active());
    EXPECT_EQ(db("SELECT v FROM t WHERE id = 3"), QStringLiteral("q"));
}

// The error reaches the caller, but the text is in the history all the same, so a mistyped query
// can be called back and corrected.
TEST_F(DbExplPagesTest, AFailingStatementPropagatesAndLeavesTheGridHidden)
{
    type("SELECT * FROM missing_table");
    EXPECT_ANY_THROW(form->ExecuteQuery());
    EXPECT_TRUE(form->QueryGrid()->isHidden());
    EXPECT_FALSE(form->DbQuery()->Active());
    // The text was kept all the same.
    ASSERT_EQ(form->QueryHistory().size(), 1);
    EXPECT_EQ(form->QueryHistory()[0], QStringList{"SELECT * FROM missing_table"});
}

// Eleven queries go in and ten stay: the oldest, SELECT 1, drops out and SELECT 2 moves to the
// front. The blanks typed around each query are not kept.
TEST_F(DbExplPagesTest, TheHistoryKeepsTheLastTenExecutedQueries)
{
    for (int i = 1; i <= 11; ++i) {
        type(QStringLiteral("  SELECT %1  ").arg(i));
        form->ExecuteQuery();
    }
    ASSERT_EQ(form->QueryHistory().size(), 10);
    EXPECT_EQ(form->QueryHistory().first(), QStringList{"SELECT 2"});
    EXPECT_EQ(form->QueryHistory().last(), QStringList{"SELECT 11"});
    // The memo stands on the newest entry: Previous goes to the one before.
    EXPECT_EQ(form->QueryPosition(), 9);
    // Moves from index 9 to index 8. With SELECT 2 at index 0, that entry is SELECT 10.
    form->PreviousQuery();
    EXPECT_EQ(memo(), QStringLiteral("SELECT 10"));
    // An unchanged text executed again adds nothing.
    form->ExecuteQuery();
    EXPECT_EQ(form->QueryHistory().size(), 10);
}

// Leaving an entry first stores what was typed over it and then moves. The test therefore edits,
// blanks and steps past the ends, and looks at the history after the moves.
TEST_F(DbExplPagesTest, PreviousAndNextWalkTheHistoryAndEditInPlace)
{
    EXPECT_FALSE(previousEnabled());
    for (const char* sql : {"SELECT 1", "SELECT 2", "SELECT 3"}) {
        type(QString::fromLatin1(sql));
        form->ExecuteQuery();
    }
    EXPECT_TRUE(previousEnabled());
    // After three queries the memo stands on index 2, so this goes to index 1.
    form->PreviousQuery();
    EXPECT_EQ(memo(), QStringLiteral("SELECT 2"));
    // An edited entry is replaced where it stands.
    type(QStringLiteral("SELECT 22"));
    // Stores SELECT 22 at index 1 in place of SELECT 2, then goes on to index 0, where the
    // Previous button is disabled.
    form->PreviousQuery();
    EXPECT_EQ(memo(), QStringLiteral("SELECT 1"));
    EXPECT_FALSE(previousEnabled());
    // Before the first entry it stays there.
    form->PreviousQuery();
    EXPECT_EQ(memo(), QStringLiteral("SELECT 1"));
    form->NextQuery();
    EXPECT_EQ(memo(), QStringLiteral("SELECT 22"));
    // Blanking an entry deletes it.
    type(QStringLiteral("   "));
    // The blank text removes index 1, so SELECT 3 moves up from 2 to 1 and two entries are left.
    form->NextQuery();
    EXPECT_EQ(form->QueryHistory(), (QList<QStringList>{{"SELECT 1"}, {"SELECT 3"}}));
    // Past the last entry the memo is empty for a new query.
    form->NextQuery();
    // At least this second call starts past the last entry already, and it must stay there: the
    // position is 2, equal to the number of entries.
    form->NextQuery();
    EXPECT_EQ(memo(), QString());
    EXPECT_EQ(form->QueryPosition(), 2);
    EXPECT_TRUE(previousEnabled());
}

TEST_F(DbExplPagesTest, AQueryIsSavedToAFileAndLoadedBackAsANewQuery)
{
    type(QStringLiteral("SELECT 1"));
    form->ExecuteQuery();
    // Typed while the memo stands on the entry just executed, so it will replace SELECT 1 instead
    // of adding a second entry.
    type(QStringLiteral("UPDATE t SET v = 'x';\nSELECT v FROM t"));
    const QString path = dir.filePath(QStringLiteral("q.sql"));
    kx::DialogScript::clear();
    // The pushed text is the file name that the save dialog will return.
    kx::DialogScript::pushText(path);
    form->SaveQueryToFile();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file ends with a line break that the memo did not have, and the loaded text keeps it.
    EXPECT_EQ(saved.readAll(), QByteArray("UPDATE t SET v = 'x';\nSELECT v FROM t\n"));
    // Loaded: the edited text replaced the entry it stood on first, and
    // the file's text is a new query.
    kx::DialogScript::pushText(path);
    form->LoadQueryFromFile();
    EXPECT_EQ(memo(), QStringLiteral("UPDATE t SET v = 'x';\nSELECT v FROM t\n"));
    // Marked as modified, so that the loaded text is treated like a typed one and can enter the
    // history later.
    EXPECT_TRUE(form->QueryMemo()->document()->isModified());
    // A position equal to the size means that the memo stands on a new query that is not in the
    // history yet.
    EXPECT_EQ(form->QueryPosition(), int(form->QueryHistory().size()));
    EXPECT_EQ(form->QueryHistory(), (QList<QStringList>{{"UPDATE t SET v = 'x';", "SELECT v FROM t"}}));
    // A cancelled dialog changes nothing; a missing file says so.
    kx::DialogScript::push(mrCancel);
    form->LoadQueryFromFile();
    EXPECT_EQ(form->QueryHistory().size(), 1);
    kx::DialogScript::pushText(dir.filePath(QStringLiteral("none.sql")));
    EXPECT_ANY_THROW(form->LoadQueryFromFile());
    // The fixture does not clear the dialog script, so the test leaves it empty itself.
    kx::DialogScript::clear();
}

// Text made only of blanks, tabs and line breaks adds no entry, but the modified flag is cleared
// as if it had been stored.
TEST_F(DbExplPagesTest, ABlankQueryIsNotKept)
{
    type(QStringLiteral(" \n\t "));
    form->CacheQuery(false);
    EXPECT_TRUE(form->QueryHistory().isEmpty());
    EXPECT_FALSE(form->QueryMemo()->document()->isModified());
    EXPECT_FALSE(previousEnabled());
}

// A note with an editable text and no properties; writing a text that
// holds "fail" raises.
class TNote : public TExploreObject {
public:
    explicit TNote(TExploreObject* parent) : TExploreObject(parent)
    {
        SetName(QStringLiteral("note"));
        // With eaEditText the text may be typed over; eaSave and eaCancel let such a change be
        // applied or taken back.
        SetStaticAttrs({eaModify, eaText, eaEditText, eaSave, eaCancel});
    }
    // Index 2 asks for the change text, which fills the second memo; any other index gives the
    // plain text. The prefix lets a test see which of the two a memo holds.
    QString GetText(int index) override { return index == 2 ? QStringLiteral("-- pending: ") + text : text; }
    void SetText(const QString& value) override
    {
        // Checked before the assignment, so a refused text leaves the old one in place.
        if (value.contains(QLatin1String("fail"))) throw Exception(QStringLiteral("text refused"));
        text = value;
    }
    QString text = QStringLiteral("first line");
};

class TNotes : public TExploreObject {
public:
    explicit TNotes(TExploreObject* parent) : TExploreObject(parent) { SetName(QStringLiteral("Notes")); }
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TNotes", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    // Only this class is registered with the explorer. The note comes into being when its owner
    // loads its children.
    void DoLoadChildren() override { new TNote(this); }
};

// Shows the window over a single note. The tests type into the definition memo, then call its exit
// handler directly in place of moving the focus, and compare the note's own text with both memos.
class DbExplTextPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DbFmMisc::finalization();
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        RudCtrl::RegisterExplorer(TNotes::StaticClass(), [](TExploreObject* p) { return new TNotes(p); });
        root = new TRuDForm();
        form = new TDbExplorerForm({});
        root->SetForm(form);
        form->Show();
        // The cast is unchecked and rests on the tree built here: the first child of the root is
        // TNotes, and its first child is the note.
        note = static_cast<TNote*>(root->Children()->Items(0)->Children()->Items(0));
    }
    void TearDown() override
    {
        root->Release();
        for (TExploreObjectClass cls : RudCtrl::RegisteredExplorers()) RudCtrl::UnregisterExplorer(cls);
        kx::applicationExceptionHandler() = nullptr;
    }
    // Types into the memo as a user does.
    void typeText(const QString& text)
    {
        // Edits through a cursor count as changes to the document, unlike a text set as a whole.
        // With the whole document selected, the insertion replaces the old text.
        QTextCursor cursor(form->DefinitionMemo()->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }

    classictest::ClassicUnits units;
    TRuDForm* root = nullptr;
    TDbExplorerForm* form = nullptr;
    TNote* note = nullptr;
    QStringList shown;
};

TEST_F(DbExplTextPageTest, AnObjectWithOnlyItsTextShowsTheTextPageEditable)
{
    form->SetActiveObject(note);
    EXPECT_EQ(form->CurrentPage(), QStringLiteral("Text"));
    EXPECT_EQ(form->DataInfo(), QStringLiteral("Text of note"));
    EXPECT_EQ(form->DefinitionMemo()->toPlainText(), QStringLiteral("first line"));
    EXPECT_FALSE(form->DefinitionMemo()->isReadOnly());
    EXPECT_EQ(form->EditsMemo()->toPlainText(), QStringLiteral("-- pending: first line"));
    // Filling the memo from the object is a change of its text as well, but it must not mark the
    // object as modified.
    EXPECT_EQ(note->State(), esOld);
}

// Typing only changes the object's state; the text itself is written when the memo is left, and
// the change text is read again after that.
TEST_F(DbExplTextPageTest, TypingMarksTheObjectModifiedAndLeavingWritesTheText)
{
    form->SetActiveObject(note);
    typeText(QStringLiteral("second line"));
    EXPECT_EQ(note->State(), esModified);
    EXPECT_EQ(note->text, QStringLiteral("first line"));
    form->DefinitionMemoExit();
    EXPECT_EQ(note->text, QStringLiteral("second line"));
    EXPECT_EQ(form->EditsMemo()->toPlainText(), QStringLiteral("-- pending: second line"));
    // Leaving again without a change writes nothing.
    note->text = QStringLiteral("elsewhere");
    form->DefinitionMemoExit();
    EXPECT_EQ(note->text, QStringLiteral("elsewhere"));
}

TEST_F(DbExplTextPageTest, ARefusedTextPropagatesAndTheChangeTextMemoIsReloaded)
{
    form->SetActiveObject(note);
    typeText(QStringLiteral("please fail"));
    // Emptied first, so that finding the text again below proves that it was reloaded although the
    // write failed.
    form->EditsMemo()->clear();
    EXPECT_ANY_THROW(form->DefinitionMemoExit());
    EXPECT_EQ(note->text, QStringLiteral("first line"));
    EXPECT_EQ(form->EditsMemo()->toPlainText(), QStringLiteral("-- pending: first line"));
}

// Stands in for an outside editor by answering yes for each object. Activating the note must ask
// once, hand the note over once, and lock the memo.
TEST_F(DbExplTextPageTest, AnObjectEditedOutsideIsReadOnlyAndHandedToTheOutsideEditor)
{
    QList<TExploreObject*> asked, edited;
    form->IsEditingFn = [&](TExploreObject* object) {
        asked << object;
        return true;
    };
    form->SetOnEdit([&](TExploreObject* object) { edited << object; });
    form->SetActiveObject(note);
    EXPECT_EQ(asked, QList<TExploreObject*>{note});
    EXPECT_EQ(edited, QList<TExploreObject*>{note});
    EXPECT_TRUE(form->DefinitionMemo()->isReadOnly());
    // The complete text view is read-only as well, and says so.
    form->IsEditingFn = nullptr;
    form->SetViewCompleteText(true);
    form->ShowPage(QStringLiteral("Text"));
    EXPECT_EQ(form->DataInfo(), QStringLiteral("Complete text of note"));
    EXPECT_TRUE(form->DefinitionMemo()->isReadOnly());
}

} // namespace dbexplpagestest
