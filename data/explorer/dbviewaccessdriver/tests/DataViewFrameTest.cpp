// The DadoVAD data view frame over a SQLite definition: showing a table,
// running the memo, transactions as another process sees them, boolean
// cells, keys and edit actions.
#include "dbviewaccessdriver/DadoVADDataViewFrameForm.h"
#include "dbviewaccessdriver/DadoVADObjects.h"

#include "dadovad/Manager.h"
#include "hostdesign/ComponentRoot.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

namespace {

using DadoVADDataViewFrameForm::TDataViewFrame;
using namespace DadoVADObjects;

// Each test gets its own database file and connection definition in a temporary directory. Orders
// starts as order 1 with 150 and paid, order 2 with 20 and unpaid, order 3 with 70 and unpaid, and
// the counts and orders expected below follow from these rows.
class DataViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        DVManager().SetConnectionDefFileName(dir_.filePath("definitions.dvdef"));
        DVManager().Load();
        file_ = dir_.filePath("frame.sqlite");
        kxtest::RunSqliteShell(file_, "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Total NUMERIC, Paid BOOLEAN);\n"
                                      "INSERT INTO Orders VALUES (1, 150, 1), (2, 20, 0), (3, 70, 0);\n"
                                      "CREATE TABLE Log (Line TEXT);\n"
                                      "CREATE VIEW BigOrders AS SELECT Id, Total FROM Orders WHERE Total > 100;\n");
        DVManager().AddConnectionDef("Frames", "SQLite", {{"Database", file_}}, false);
        driver_ = std::make_unique<TDriverObject>("SQLite", "SQLite");
        // The list this call returns belongs to the caller and is not needed, so it is deleted at
        // once. The call comes before the connection is looked up by name.
        delete driver_->GetConnectionNodes();
        conn_ = driver_->GetConnectionObject("Frames");
        ASSERT_NE(conn_, nullptr);
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // conn_ is a plain pointer obtained from driver_, so it is closed while the driver still
        // exists. It can be null here, because a failed ASSERT in SetUp skips the test body but
        // still runs TearDown.
        if (conn_) conn_->Close();
        driver_.reset();
        DVManager().GetConnectionDefs().Clear();
        kx::DialogScript::clear();
    }
    // What another process sees.
    QString total(int id)
    {
        // The shell reads the file apart from the frame's connection, so a change still held in an
        // open transaction does not show. trimmed() drops the line end, which lets the result
        // compare as plain "21".
        return kxtest::RunSqliteShell(file_, QStringLiteral("SELECT Total FROM Orders WHERE Id = %1;").arg(id).toUtf8())
            .trimmed();
    }
    // field counts the columns of the result, not of the table: after SELECT Total, field 0 is
    // Total.
    static QStringList column(TDataSet& d, int field)
    {
        QStringList out;
        for (int r = 0; r < d.RecordCount(); ++r) out << d.ValueAt(r, field).toString();
        return out;
    }
    // sendEvent delivers the press before it returns, so a test can check its effect on the next
    // line, and the widget needs no focus.
    static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &e);
    }

    // Declared first and so destroyed last: the directory and the database file in it go after the
    // driver.
    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<TDriverObject> driver_;
    TConnectionObject* conn_ = nullptr;
};

} // namespace

TEST_F(DataViewFrameTest, ShowsATableAndRunsTheMemo)
{
    TDataViewFrame frame;
    EXPECT_TRUE(frame.MemoMinimized);
    EXPECT_TRUE(frame.ButtonBeginTransaction->isEnabled());
    EXPECT_FALSE(frame.ButtonCommitTransaction->isEnabled());
    EXPECT_EQ(frame.ButtonMultipleSQL->toolTip(), "SQL statement per line");

    TTableObject orders(conn_, {}, {}, "Orders");
    frame.InitQuery(conn_, &orders);
    EXPECT_EQ(frame.MemoSQL->toPlainText(), "SELECT * FROM Orders");
    EXPECT_FALSE(frame.MemoSQL->isReadOnly());
    EXPECT_EQ(frame.DVQuery1.RecordCount(), 3);
    EXPECT_EQ(frame.DBGrid1->Model().rowCount(), 3);
    EXPECT_EQ(frame.DBGrid1->Model().headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "")
        << "this frame shows no record numbers";

    // Per line: the UPDATE runs at once, the last SELECT is shown.
    frame.ButtonMultipleSQL->setChecked(true);
    // Order 2 starts at 20, so 21 in both the file and the result shows that the UPDATE ran before
    // the last line was read. The last line also shows that leading blanks and a lower-case
    // "select" still make a SELECT.
    frame.MemoSQL->setPlainText("SELECT Id FROM Orders\nUPDATE Orders SET Total = 21 WHERE Id = 2\n"
                                "   select Total FROM Orders WHERE Id = 2");
    frame.ExecSQL();
    EXPECT_EQ(total(2), "21");
    EXPECT_EQ(frame.DVQuery1.FieldNames(), QStringList({"Total"}));
    EXPECT_EQ(column(frame.DVQuery1, 0), QStringList({"21"}));

    // Not per line: one statement, semicolons and all.
    frame.ButtonMultipleSQL->setChecked(false);
    // The semicolon sits inside the literal, so splitting the text there would break the
    // statement. The INSERT returns no rows, and the query that showed Total is left closed.
    frame.MemoSQL->setPlainText("INSERT INTO Log VALUES ('a;b')");
    frame.ExecSQL();
    EXPECT_FALSE(frame.DVQuery1.Active());
    EXPECT_EQ(kxtest::RunSqliteShell(file_, "SELECT Line FROM Log;").trimmed(), "a;b");

    // Blanks run nothing and open nothing.
    frame.MemoSQL->setPlainText("   \n  ");
    frame.ExecSQL();
    EXPECT_FALSE(frame.DVQuery1.Active());

    // A failing statement: raised, the memo kept, an earlier SELECT shown.
    frame.ButtonMultipleSQL->setChecked(true);
    // The first line opens a query with three rows, then the second raises because there is no
    // table Nowhere. The three rows must outlive the exception.
    const QString failing = "SELECT Id FROM Orders\nUPDATE Nowhere SET X = 1";
    frame.MemoSQL->setPlainText(failing);
    EXPECT_THROW(frame.ExecSQL(), EDVException);
    EXPECT_EQ(frame.MemoSQL->toPlainText(), failing);
    EXPECT_TRUE(frame.DVQuery1.Active());
    EXPECT_EQ(frame.DVQuery1.RecordCount(), 3);

    // A view: its memo is read-only.
    TViewObject view(conn_, {}, {}, "BigOrders");
    frame.InitQuery(conn_, &view);
    EXPECT_TRUE(frame.MemoSQL->isReadOnly());
    // The totals are now 150, 21 and 70, so only order 1 passes the view's limit of 100.
    EXPECT_EQ(frame.DVQuery1.RecordCount(), 1);
}

TEST_F(DataViewFrameTest, TransactionsAreRealAndGoWithTheFrame)
{
    {
        // The inner block ends the frame's life before the last check, which reads what its
        // destruction did to the open transaction.
        TDataViewFrame frame;
        frame.InitSQLWindow(conn_, "UPDATE Orders SET Total = 99 WHERE Id = 2");
        EXPECT_FALSE(frame.MemoMinimized);
        EXPECT_TRUE(frame.PanelData->isHidden());
        EXPECT_FALSE(frame.DVQuery1.Active()) << "nothing runs";

        // The buttons share one handler that tells them apart by its argument, so the test can
        // call it without a real click.
        frame.OnSQLCtrlClick(frame.ButtonBeginTransaction);
        EXPECT_TRUE(frame.InTransaction());
        EXPECT_FALSE(frame.ButtonBeginTransaction->isEnabled());
        EXPECT_TRUE(frame.ButtonRollbackTransaction->isEnabled());
        frame.ExecSQL();
        frame.OnSQLCtrlClick(frame.ButtonRollbackTransaction);
        EXPECT_FALSE(frame.InTransaction());
        EXPECT_EQ(total(2), "20") << "the rollback undid the update";

        // The memo still holds the same UPDATE, so this round differs from the last only in ending
        // with a commit.
        frame.OnSQLCtrlClick(frame.ButtonBeginTransaction);
        frame.ExecSQL();
        frame.OnSQLCtrlClick(frame.ButtonCommitTransaction);
        EXPECT_EQ(total(2), "99");
        EXPECT_TRUE(frame.ButtonBeginTransaction->isEnabled());

        // Left open when the frame goes.
        frame.MemoSQL->setPlainText("UPDATE Orders SET Total = 5 WHERE Id = 2");
        // 5 is written but never committed. The check after the block expects 99, the last
        // committed value, so destroying the frame must roll back what is pending.
        frame.OnSQLCtrlClick(frame.ButtonBeginTransaction);
        frame.ExecSQL();
    }
    EXPECT_EQ(total(2), "99");
}

TEST_F(DataViewFrameTest, BooleanCellsToggleAndPost)
{
    TDataViewFrame frame;
    TTableObject orders(conn_, {}, {}, "Orders");
    frame.InitQuery(conn_, &orders);
    // The reference is kept across the InitQuery and ExecSQL calls below, which relies on the grid
    // keeping the same model when its query changes.
    TDataSetModel& m = frame.DBGrid1->Model();
    const int paid = frame.DVQuery1.FieldByName("Paid")->Index();
    // An ASSERT, because the check-box tests below mean nothing unless the BOOLEAN column arrives
    // as a boolean field.
    ASSERT_EQ(frame.DVQuery1.Fields(paid)->DataType(), ftBoolean);
    EXPECT_TRUE(m.flags(m.index(1, paid)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(m.data(m.index(1, paid), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Rows count from 0, so row 1 is order 2, unpaid at the start. setData alone must reach the
    // database: the shell sees the new value with no separate post.
    EXPECT_TRUE(m.setData(m.index(1, paid), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(kxtest::RunSqliteShell(file_, "SELECT Paid FROM Orders WHERE Id = 2;").trimmed(), "1");
    EXPECT_EQ(m.data(m.index(1, paid), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(m.setData(m.index(0, paid), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(kxtest::RunSqliteShell(file_, "SELECT Paid FROM Orders WHERE Id = 1;").trimmed(), "0");

    // Rows of a view are read-only: nothing posts.
    TViewObject view(conn_, {}, {}, "BigOrders");
    frame.InitQuery(conn_, &view);
    // Unlocking the memo lets a query with the Paid column run while the frame was still opened
    // for a view. What blocks the edit below is then the view, not a lack of a boolean column.
    frame.MemoSQL->setReadOnly(false);
    frame.MemoSQL->setPlainText("SELECT Id, Paid FROM Orders");
    frame.ExecSQL();
    // Order 1 was set to 0 above, so a posted check mark would show up as 1 in the file.
    EXPECT_FALSE(m.setData(m.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(kxtest::RunSqliteShell(file_, "SELECT Paid FROM Orders WHERE Id = 1;").trimmed(), "0");
}

TEST_F(DataViewFrameTest, KeysAndEditActions)
{
    TDataViewFrame frame;
    TTableObject orders(conn_, {}, {}, "Orders");
    frame.InitQuery(conn_, &orders);
    // Enter in the reduced memo runs it.
    frame.MemoSQL->setPlainText("SELECT Id FROM Orders WHERE Id > 1");
    // Id > 1 leaves orders 2 and 3, so two rows show that the memo ran.
    key(frame.MemoSQL, Qt::Key_Return);
    EXPECT_EQ(frame.DVQuery1.RecordCount(), 2);
    // Expanded, Enter is a line break and Ctrl+Enter runs.
    frame.ExpandSQLWindow(true);
    frame.MemoSQL->setPlainText("SELECT Id FROM Orders");
    // With the cursor at the end, the line break lands after the statement and leaves it valid for
    // Ctrl+Enter.
    frame.MemoSQL->moveCursor(QTextCursor::End);
    key(frame.MemoSQL, Qt::Key_Return);
    // Still the two rows of the earlier query: had Enter run the memo, there would be three.
    EXPECT_EQ(frame.DVQuery1.RecordCount(), 2);
    key(frame.MemoSQL, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(frame.DVQuery1.RecordCount(), 3);

    EXPECT_EQ(frame.GetEditState(), 0) << "the memo has no focus";
    // The edit actions work on the memo even though the edit state was just 0 for lack of focus.
    EXPECT_TRUE(frame.EditAction(eaSelectAll));
    EXPECT_TRUE(frame.MemoSQL->textCursor().hasSelection());
    EXPECT_TRUE(frame.EditAction(eaDelete));
    EXPECT_TRUE(frame.MemoSQL->toPlainText().isEmpty());
    EXPECT_TRUE(frame.EditAction(eaUndo));
    EXPECT_FALSE(frame.MemoSQL->toPlainText().isEmpty());
    EXPECT_FALSE(frame.EditAction(eaPrint));
}

TEST_F(DataViewFrameTest, TitleClickSortsTheQueryWithoutRecordNumbers)
{
    TDataViewFrame frame;
    TTableObject orders(conn_, {}, {}, "Orders");
    frame.InitQuery(conn_, &orders);
    frame.DBGrid1TitleClick(frame.DVQuery1.FieldByName("Total")->Index());
    EXPECT_EQ(frame.DVQuery1.IndexFieldNames(), "Total");
    // Totals 20, 70 and 150 belong to orders 2, 3 and 1. Compared as text, 150 would come first,
    // so the order also shows that the sort is numeric.
    EXPECT_EQ(column(frame.DVQuery1, 0), QStringList({"2", "3", "1"}));
    EXPECT_EQ(frame.DBGrid1->Model().data(frame.DBGrid1->Model().index(0, 0), Qt::DisplayRole).toString(), "2");
    // Running the memo again shows the rows in the database's order.
    frame.ExecSQL();
    EXPECT_EQ(frame.DVQuery1.IndexFieldNames(), "");
    EXPECT_EQ(column(frame.DVQuery1, 0), QStringList({"1", "2", "3"}));
    // This frame never shows a record number or count.
    frame.DBGrid1->setCurrentIndex(frame.DBGrid1->model()->index(2, 0));
    EXPECT_TRUE(frame.EditRecNo->isHidden());
    EXPECT_EQ(frame.LabelCount->text(), "");
}
