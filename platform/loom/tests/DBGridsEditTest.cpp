// The grid and the navigator over a data set that can be modified: cells
// edited in place, the row header's marks, the post when the row changes
// (a failing one keeps the row and reaches the application's handler),
// Post and Cancel on the navigator, Ctrl+Delete's confirmed deletion, and
// persistent columns.
#include "loom/DBGrids.h"

#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Rows in memory that take the posts they are given, or refuse them.
class Notebook : public TDataSet {
public:
    // Stands for the storage behind the data set and outlasts Close and Open. The first value of a
    // row is its number, counted from 1, and InternalPost uses it to find the row's place.
    std::vector<std::vector<Variant>> stored{{Variant(1LL), Variant(QStringLiteral("one"))},
                                             {Variant(2LL), Variant(QStringLiteral("two"))},
                                             {Variant(3LL), Variant(QStringLiteral("three"))}};
    bool refuse = false;
    bool withExtra = false;
    bool readOnly = false;
    int posts = 0;
    // A closed data set cannot be modified whatever the flag says.
    bool CanModify() const override { return Active() && !readOnly; }

protected:
    // Each opening defines the fields and loads the rows again from stored, so a test changes
    // stored or withExtra while the data set is closed. The rows have two values even when the
    // field Extra is defined.
    void InternalOpen() override
    {
        AddFieldDef(TFieldDef("N", ftInteger, 0));
        AddFieldDef(TFieldDef("Word", ftWideString, 0));
        if (withExtra) AddFieldDef(TFieldDef("Extra", ftWideString, 0));
        for (const auto& row : stored) AppendRow(row);
    }
    void InternalPost(const std::vector<Variant>& old, const std::vector<Variant>& values) override
    {
        // Thrown before anything is counted or written, so posts tells only the accepted ones and
        // stored stays as it was.
        if (refuse) throw EDatabaseError(QStringLiteral("The disk is full"));
        ++posts;
        // Empty old values mean an inserted row, which goes to the end. Otherwise the row's number
        // gives its place: number 2 is written to stored[1]. This holds only while the numbers run
        // from 1 without a gap.
        if (old.empty()) stored.push_back(values);
        else stored[std::size_t(values[0].toInteger() - 1)] = values;
    }
    void InternalDelete(const std::vector<Variant>& values) override
    {
        if (refuse) throw EDatabaseError(QStringLiteral("The disk is full"));
        // The row is found by its number and not by its place, so gaps do no harm here.
        std::erase_if(stored, [&](const auto& row) { return row[0].toInteger() == values[0].toInteger(); });
    }
};

class DBGridEditTest : public ::testing::Test {
protected:
    // The handler collects the messages of exceptions the controls pass on, so a test can tell a
    // reported failure from one that escapes to the caller.
    void SetUp() override
    {
        kx::applicationExceptionHandler() = [this](const std::exception& e) { errors.push_back(e.what()); };
        book.Open();
        grid.SetDataSet(&book);
        nav.SetDataSet(&book);
    }
    void TearDown() override
    {
        // The handler captures the fixture, so it is removed before the fixture is destroyed.
        // Dialog answers left over would otherwise reach the next test.
        kx::applicationExceptionHandler() = nullptr;
        kx::DialogScript::clear();
    }
    void ctrlDelete()
    {
        // The event goes straight to the grid and is handled before sendEvent returns, so neither
        // focus nor a running event loop is needed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QCoreApplication::sendEvent(&grid, &press);
    }
    // Reads the storage and not the grid, so it shows what was really deleted.
    QStringList words()
    {
        QStringList w;
        for (const auto& row : book.stored) w << row[1].toString();
        return w;
    }
    QModelIndex at(int row, int column) { return grid.model()->index(row, column); }
    QString header(int row) { return grid.model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString(); }

    // Declared before the grid and the navigator and so destroyed after them: both are gone before
    // the data set they point to.
    Notebook book;
    TDBGrid grid;
    TDBNavigator nav;
    std::vector<std::string> errors;
};

TEST_F(DBGridEditTest, ACellEditedInPlaceIsPostedWhenTheRowChanges)
{
    grid.setCurrentIndex(at(0, 1));
    EXPECT_TRUE(grid.model()->flags(at(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(nav.Button(nbPost)->isEnabled());
    // Puts the data set into its edit state and changes the field, but posts nothing yet; posts is
    // still 0 below.
    ASSERT_TRUE(grid.model()->setData(at(0, 1), QStringLiteral("uno"), Qt::EditRole));
    EXPECT_EQ(book.State(), dsEdit);
    // The pen takes the place of the row number only in the row being edited.
    EXPECT_EQ(header(0), QStringLiteral("✎"));
    EXPECT_EQ(header(1), QStringLiteral("2"));
    EXPECT_TRUE(nav.Button(nbPost)->isEnabled());
    EXPECT_TRUE(nav.Button(nbCancel)->isEnabled());
    EXPECT_EQ(book.posts, 0);
    // Another row: posted, and the cursor follows the grid.
    grid.setCurrentIndex(at(2, 1));
    EXPECT_EQ(book.State(), dsBrowse);
    EXPECT_EQ(book.posts, 1);
    EXPECT_EQ(book.stored[0][1].toString(), QStringLiteral("uno"));
    // RecNo counts from 1 and grid rows from 0, so row 2 is record 3.
    EXPECT_EQ(book.RecNo(), 3);
    EXPECT_EQ(header(0), QStringLiteral("1"));
    EXPECT_FALSE(nav.Button(nbPost)->isEnabled());
    // The same text again starts no edit.
    EXPECT_FALSE(grid.model()->setData(at(2, 1), QStringLiteral("three"), Qt::EditRole));
    EXPECT_EQ(book.State(), dsBrowse);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DBGridEditTest, AFailingPostKeepsTheRowAndTheEditAndTellsTheHandler)
{
    grid.setCurrentIndex(at(1, 1));
    ASSERT_TRUE(grid.model()->setData(at(1, 1), QStringLiteral("dos"), Qt::EditRole));
    // Set only after the edit has begun, so that the failure comes from the post which the row
    // change sets off.
    book.refuse = true;
    grid.setCurrentIndex(at(2, 1));
    EXPECT_EQ(errors, std::vector<std::string>{"The disk is full"});
    // The move to row 2 is taken back, since the row with the unposted edit has to stay current.
    // The exception does not leave setCurrentIndex but arrives at the handler.
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(book.RecNo(), 2);
    EXPECT_EQ(book.State(), dsEdit);
    EXPECT_EQ(grid.model()->data(at(1, 1), Qt::DisplayRole).toString(), QStringLiteral("dos"));
    // The navigator's Post fails alike; its Cancel gives the old value back.
    nav.Button(nbPost)->click();
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(book.State(), dsEdit);
    nav.Button(nbCancel)->click();
    EXPECT_EQ(book.State(), dsBrowse);
    EXPECT_EQ(grid.model()->data(at(1, 1), Qt::DisplayRole).toString(), QStringLiteral("two"));
    // Neither the two failed posts nor the cancel reached the storage.
    EXPECT_EQ(book.posts, 0);
    // Taking posts again, the navigator's Post writes.
    book.refuse = false;
    ASSERT_TRUE(grid.model()->setData(at(1, 1), QStringLiteral("deux"), Qt::EditRole));
    nav.Button(nbPost)->click();
    EXPECT_EQ(book.stored[1][1].toString(), QStringLiteral("deux"));
    EXPECT_EQ(book.posts, 1);
}

TEST_F(DBGridEditTest, AnInsertedRowShowsMarkedAndACancelTakesItAway)
{
    EXPECT_EQ(grid.model()->rowCount(), 3);
    book.Insert();
    EXPECT_EQ(grid.model()->rowCount(), 4);
    // The new row comes after the three held, at index 3, and has a star for its number until it
    // is posted.
    EXPECT_EQ(header(3), QStringLiteral("*"));
    book.Cancel();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    book.Insert();
    // The number has to be 4 to match the place the row gets in stored; the posted edit of a row
    // relies on that.
    book.SetFieldValue(0, 4LL);
    book.SetFieldValue(1, QStringLiteral("four"));
    EXPECT_EQ(grid.model()->data(at(3, 1), Qt::DisplayRole).toString(), QStringLiteral("four"));
    book.Post();
    EXPECT_EQ(book.stored.size(), 4u);
    EXPECT_EQ(header(3), QStringLiteral("4"));
    // Closing drops an edit that was not posted.
    book.Edit();
    book.SetFieldValue(1, QStringLiteral("lost"));
    book.Close();
    EXPECT_EQ(book.State(), dsInactive);
    EXPECT_EQ(book.stored[3][1].toString(), QStringLiteral("four"));
}

TEST_F(DBGridEditTest, CtrlDeleteAsksAndDeletesTheCurrentRowOnlyOnYes)
{
    // Each case starts from the same three rows with the second one current. A dialog is expected
    // only where the data set can be modified; a refused deletion asks first and then fails.
    const struct {
        const char* what;
        bool readOnly;
        bool refuse;
        TModalResult answer;
        bool asked;
        QStringList left;
        int rows;    // in the grid afterwards
        int current; // the grid's current row afterwards
    } cases[] = {
        {"yes", false, false, mrYes, true, {"one", "three"}, 2, 1},
        {"no", false, false, mrNo, true, {"one", "two", "three"}, 3, 1},
        {"read-only", true, false, mrYes, false, {"one", "two", "three"}, 3, 1},
        {"refused", false, true, mrYes, true, {"one", "two", "three"}, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Closed first because the rows are loaded from stored on opening, and the flags are set
        // before that too.
        book.Close();
        book.stored = {{Variant(1LL), Variant(QStringLiteral("one"))},
                       {Variant(2LL), Variant(QStringLiteral("two"))},
                       {Variant(3LL), Variant(QStringLiteral("three"))}};
        book.readOnly = c.readOnly;
        book.refuse = c.refuse;
        book.Open();
        grid.Refresh();
        errors.clear();
        kx::DialogScript::clear();
        grid.setCurrentIndex(at(1, 1));
        // An answer is queued only where a question is expected, so none is left over from the
        // read-only case.
        if (c.asked) kx::DialogScript::push(c.answer);
        ctrlDelete();
        const auto asked = kx::DialogScript::asked();
        ASSERT_EQ(asked.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(asked[0].text, QStringLiteral("Delete record?"));
            EXPECT_EQ(asked[0].buttons, mbYesNo);
        }
        EXPECT_EQ(words(), c.left);
        EXPECT_EQ(grid.model()->rowCount(), c.rows);
        EXPECT_EQ(book.RecordCount(), c.rows);
        // After the deletion the cursor stays at row 1, which now shows "three", the row that
        // followed the deleted one.
        EXPECT_EQ(grid.currentIndex().row(), c.current);
        EXPECT_EQ(book.RecNo(), c.current + 1);
        EXPECT_EQ(errors.size(), c.refuse ? 1u : 0u);
    }
    // A plain Delete is not a deletion of the row.
    book.readOnly = book.refuse = false;
    // Forgets the question asked in the last case, which would otherwise be taken for one from the
    // plain key.
    kx::DialogScript::clear();
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &plain);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(book.stored.size(), 3u);
}

TEST_F(DBGridEditTest, PersistentColumnsKeepTheirFieldsAndWidthsAcrossReopening)
{
    EXPECT_EQ(grid.ColumnsState(), csDefault);
    // In the default state the grid has no column objects of its own; the model takes its columns
    // from the fields.
    EXPECT_EQ(grid.ColumnCount(), 0);
    grid.setCurrentIndex(at(0, 1));
    // Makes one column for each field of the open data set, here two.
    grid.SetColumnsState(csCustomized);
    EXPECT_EQ(grid.ColumnsState(), csCustomized);
    ASSERT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.Column(1).FieldName, QStringLiteral("Word"));
    // The selected field follows the current cell, which was set to column 1 above.
    EXPECT_EQ(grid.SelectedField()->FieldName(), QStringLiteral("Word"));
    grid.SetColumnWidth(1, 123);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 123);
    // Reopened with a field more: the persistent columns stay as they were.
    book.Close();
    book.withExtra = true;
    book.Open();
    grid.Refresh();
    // The data set has three fields now, but the model follows the two persistent columns.
    EXPECT_EQ(grid.model()->columnCount(), 2);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 123);
    EXPECT_EQ(grid.model()->data(at(1, 1), Qt::DisplayRole).toString(), QStringLiteral("two"));
    // Back to the default state: one column per field.
    grid.SetColumnsState(csDefault);
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 3);
    // Without an open data set there is nothing to customize.
    book.Close();
    grid.Refresh();
    grid.SetColumnsState(csCustomized);
    EXPECT_EQ(grid.ColumnsState(), csDefault);
}

TEST_F(DBGridEditTest, AColumnWhoseFieldIsGoneShowsNothingAndADataSetThatGoesIsLetGo)
{
    // A data set of its own, held by pointer, so that the test can destroy it before the grid that
    // shows it.
    auto other = std::make_unique<Notebook>();
    other->withExtra = true;
    other->Open();
    TDBGrid second;
    second.SetDataSet(other.get());
    // Customized while Extra is there, so a column for it is kept when the field is missing after
    // reopening.
    second.SetColumnsState(csCustomized);
    other->Close();
    other->withExtra = false;
    other->Open();
    second.Refresh();
    EXPECT_EQ(second.model()->columnCount(), 3);
    // The title comes from the column and so remains, while the cells have no field to read: no
    // value, and not editable.
    EXPECT_EQ(second.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Extra"));
    EXPECT_FALSE(second.model()->data(second.model()->index(0, 2), Qt::DisplayRole).isValid());
    EXPECT_FALSE(second.model()->flags(second.model()->index(0, 2)) & Qt::ItemIsEditable);
    // The data set going first: the grid shows nothing and holds no pointer.
    TDBNavigator nav2;
    nav2.SetDataSet(other.get());
    // Destroyed with two controls attached. Both have to let go of it, or their own destruction at
    // the end of the test would meet a dangling pointer.
    other.reset();
    EXPECT_EQ(second.DataSet(), nullptr);
    EXPECT_EQ(nav2.DataSet(), nullptr);
    EXPECT_EQ(second.model()->rowCount(), 0);
}

} // namespace
