// The veVizeriv data view frame over an SQLite connection of the registry
// files: the memo's statement and its quoting, runs, the client data set
// that fetches on demand, record numbers, sorting, transactions as another
// process sees them, and boolean cells.
#include "dbviewquilldriver/DataViewFrameForm.h"
#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivIntImpl.h"
#include "dbviewquilldriver/VeVizerivObjects.h"

#include "QuillTestSupport.h"

#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

namespace {

using DataViewFrameForm::TDataViewFrame;
using namespace VeVizerivObjects;

class QuillDataViewFrameTest : public quilltest::SqliteHomeTest {
protected:
    void SetUp() override
    {
        SqliteHomeTest::SetUp();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        SqliteHomeTest::TearDown();
        kx::DialogScript::clear();
    }
    static QStringList column(TDataSet& d, int field)
    {
        QStringList out;
        for (int r = 0; r < d.RecordCount(); ++r) out << d.ValueAt(r, field).toString();
        return out;
    }
    static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST_F(QuillDataViewFrameTest, ShowsATableAndRunsTheMemo)
{
    TDataViewFrame frame;
    EXPECT_TRUE(frame.MemoMinimized);
    EXPECT_EQ(frame.ButtonExecuteSQL->toolTip(), "Execute SQL");
    EXPECT_TRUE(frame.EditRecNo->isHidden());

    // A schema and a table: both parts as the memo shows them.
    TTableObject orders(conn_, "Orders", "main");
    frame.InitQuery(conn_, &orders);
    EXPECT_EQ(frame.MemoSQL->toPlainText(), "SELECT * FROM main.Orders");
    EXPECT_FALSE(frame.MemoSQL->isReadOnly());
    EXPECT_EQ(frame.ClientDataSet1.RecordCount(), 3);
    EXPECT_EQ(frame.DBGrid1->Model().rowCount(), 3);
    EXPECT_FALSE(frame.EditRecNo->isHidden());
    EXPECT_EQ(frame.EditRecNo->text(), "0");
    EXPECT_EQ(frame.LabelCount->text(), " / 3");

    // Per line: the UPDATE runs at once, the last SELECT is shown.
    frame.ButtonMultipleSQL->setChecked(true);
    frame.MemoSQL->setPlainText("SELECT Id FROM Orders\nUPDATE Orders SET Total = 21 WHERE Id = 2\n"
                                "   select Total FROM Orders WHERE Id = 2");
    frame.ExecSQL();
    EXPECT_EQ(sql("SELECT Total FROM Orders WHERE Id = 2;"), "21");
    EXPECT_EQ(frame.ClientDataSet1.FieldNames(), QStringList({"Total"}));
    EXPECT_EQ(column(frame.ClientDataSet1, 0), QStringList({"21"}));

    // Not per line: one statement, semicolons and all.
    frame.ButtonMultipleSQL->setChecked(false);
    frame.MemoSQL->setPlainText("INSERT INTO Log VALUES ('a;b')");
    frame.ExecSQL();
    EXPECT_FALSE(frame.ClientDataSet1.Active());
    EXPECT_TRUE(frame.EditRecNo->isHidden());
    EXPECT_EQ(frame.LabelCount->text(), "");
    EXPECT_EQ(sql("SELECT Line FROM Log;"), "a;b");

    // Blanks run nothing and open nothing.
    frame.MemoSQL->setPlainText("   \n  ");
    frame.ExecSQL();
    EXPECT_FALSE(frame.ClientDataSet1.Active());

    // A failing statement: raised, the memo kept, an earlier SELECT shown.
    frame.ButtonMultipleSQL->setChecked(true);
    const QString failing = "SELECT Id FROM Orders\nUPDATE Nowhere SET X = 1";
    frame.MemoSQL->setPlainText(failing);
    EXPECT_THROW(frame.ExecSQL(), TVEVizerivError);
    EXPECT_EQ(frame.MemoSQL->toPlainText(), failing);
    EXPECT_TRUE(frame.ClientDataSet1.Active());
    EXPECT_EQ(frame.ClientDataSet1.RecordCount(), 3);

    // A view: its memo is read-only.
    TViewObject view(conn_, "BigOrders", "");
    frame.InitQuery(conn_, &view);
    EXPECT_EQ(frame.MemoSQL->toPlainText(), "SELECT * FROM BigOrders");
    EXPECT_TRUE(frame.MemoSQL->isReadOnly());
    EXPECT_EQ(frame.ClientDataSet1.RecordCount(), 1);
}

TEST_F(QuillDataViewFrameTest, NamesFromTheCatalogAreQuotedWhereTheyMustBe)
{
    kxtest::RunSqliteShell(file_, "CREATE TABLE \"My \"\"Table\"\"\" (Id INTEGER);\n"
                                  "INSERT INTO \"My \"\"Table\"\"\" VALUES (7);\n");
    TDataViewFrame frame;
    const struct {
        QString schema, name, memo;
        int rows; // -1: the statement fails
    } cases[] = {
        // Already quoted as the catalog lists it: left alone.
        {"", "\"My \"\"Table\"\"\"", "SELECT * FROM \"My \"\"Table\"\"\"", 1},
        // Anything else that is no plain name is quoted, so it names a
        // table and never adds to the statement.
        {"", "Orders WHERE 0 = 1", "SELECT * FROM \"Orders WHERE 0 = 1\"", -1},
        {"main; DROP TABLE Log", "Orders", "SELECT * FROM \"main; DROP TABLE Log\".Orders", -1},
        {"main", "Select", "SELECT * FROM main.\"Select\"", -1},
    };
    for (const auto& c : cases) {
        TTableObject table(conn_, c.name, c.schema);
        if (c.rows < 0) {
            EXPECT_THROW(frame.InitQuery(conn_, &table), TVEVizerivError) << c.memo.toStdString();
        } else {
            frame.InitQuery(conn_, &table);
        }
        EXPECT_EQ(frame.MemoSQL->toPlainText(), c.memo);
        EXPECT_EQ(frame.ClientDataSet1.Active() ? frame.ClientDataSet1.RecordCount() : -1, c.rows)
            << c.memo.toStdString();
    }
    EXPECT_EQ(sql("SELECT count(*) FROM Log;"), "0") << "the log table is still there";
}

TEST_F(QuillDataViewFrameTest, FetchesOnDemandNumbersRecordsAndSorts)
{
    kxtest::RunSqliteShell(file_, "WITH RECURSIVE c(n) AS (SELECT 4 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
                                  "INSERT INTO Orders SELECT n, 1000 - n, 0 FROM c;\n");
    TDataViewFrame frame;
    frame.resize(600, 400);
    frame.ClientDataSet1.PacketRecords = 100;
    TTableObject orders(conn_, "Orders", "");
    frame.InitQuery(conn_, &orders);
    const int fetched = frame.ClientDataSet1.RecordCount();
    EXPECT_LT(fetched, 1000) << "only what was asked for is fetched";
    EXPECT_EQ(frame.LabelCount->text(), QStringLiteral(" / %1").arg(fetched));

    // Record numbers: a number within the rows moves there; beyond them
    // nothing happens; no number shows the current one again.
    frame.EditRecNo->setText("5");
    key(frame.EditRecNo, Qt::Key_Return);
    EXPECT_EQ(frame.ClientDataSet1.RecNo(), 5);
    EXPECT_EQ(frame.ClientDataSet1.FieldByName("Id")->AsInteger(), 5);
    EXPECT_EQ(frame.DBGrid1->currentIndex().row(), 4);
    frame.EditRecNo->setText("5000");
    key(frame.EditRecNo, Qt::Key_Return);
    EXPECT_EQ(frame.ClientDataSet1.RecNo(), 5);
    frame.EditRecNo->setText("x");
    key(frame.EditRecNo, Qt::Key_Return);
    EXPECT_EQ(frame.EditRecNo->text(), "5");
    // Moving in the grid moves the record.
    frame.DBGrid1->setCurrentIndex(frame.DBGrid1->model()->index(2, 0));
    EXPECT_EQ(frame.EditRecNo->text(), "3");

    // A title click sorts by the column: every row is fetched.
    frame.DBGrid1TitleClick(frame.ClientDataSet1.FieldByName("Total")->Index());
    EXPECT_EQ(frame.ClientDataSet1.IndexFieldNames(), "Total");
    EXPECT_EQ(frame.ClientDataSet1.RecordCount(), 1000);
    EXPECT_EQ(frame.ClientDataSet1.ValueAt(0, 0).toInteger(), 1000) << "Total 0 comes first";
    EXPECT_EQ(frame.LabelCount->text(), " / 1000");
    // Running the memo again clears the order.
    frame.ExecSQL();
    EXPECT_EQ(frame.ClientDataSet1.IndexFieldNames(), "");
    EXPECT_EQ(frame.ClientDataSet1.ValueAt(0, 0).toInteger(), 1);

    // With no data set open, no number.
    frame.MemoSQL->setPlainText("DELETE FROM Log");
    frame.ExecSQL();
    frame.EditRecNo->setText("x");
    key(frame.EditRecNo, Qt::Key_Return);
    EXPECT_EQ(frame.EditRecNo->text(), "0");
}

TEST_F(QuillDataViewFrameTest, TransactionsAsAnotherProcessSeesThem)
{
    const QString total2 = "SELECT Total FROM Orders WHERE Id = 2;";
    {
        TDataViewFrame frame;
        frame.InitSQLWindow(conn_, "UPDATE Orders SET Total = 99 WHERE Id = 2");
        EXPECT_FALSE(frame.MemoMinimized);
        EXPECT_TRUE(frame.PanelData->isHidden());
        EXPECT_FALSE(frame.ClientDataSet1.Active()) << "nothing runs";

        frame.OnSQLCtrlClick(frame.ButtonBeginTransaction);
        EXPECT_TRUE(frame.InTransaction());
        EXPECT_FALSE(frame.ButtonBeginTransaction->isEnabled());
        frame.ExecSQL();
        frame.OnSQLCtrlClick(frame.ButtonRollbackTransaction);
        EXPECT_FALSE(frame.InTransaction());
        EXPECT_EQ(sql(total2), "20") << "the rollback undid the update";

        frame.OnSQLCtrlClick(frame.ButtonBeginTransaction);
        frame.ExecSQL();
        frame.OnSQLCtrlClick(frame.ButtonCommitTransaction);
        EXPECT_EQ(sql(total2), "99");

        // A SELECT shows the data view again.
        frame.MemoSQL->setPlainText("SELECT * FROM Orders");
        frame.ExecSQL();
        EXPECT_FALSE(frame.PanelData->isHidden());

        // Left open when the frame goes.
        frame.MemoSQL->setPlainText("UPDATE Orders SET Total = 5 WHERE Id = 2");
        frame.OnSQLCtrlClick(frame.ButtonBeginTransaction);
        frame.ExecSQL();
    }
    EXPECT_EQ(sql(total2), "99");
}

TEST_F(QuillDataViewFrameTest, BooleanCellsToggleAndPostOnTablesOnly)
{
    TDataViewFrame frame;
    TTableObject orders(conn_, "Orders", "");
    frame.InitQuery(conn_, &orders);
    TDataSetModel& m = frame.DBGrid1->Model();
    const int paid = frame.ClientDataSet1.FieldByName("Paid")->Index();
    EXPECT_TRUE(m.flags(m.index(1, paid)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(m.setData(m.index(1, paid), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(sql("SELECT Paid FROM Orders WHERE Id = 2;"), "1");
    EXPECT_EQ(m.data(m.index(1, paid), Qt::CheckStateRole).toInt(), Qt::Checked);

    // A table without a primary key: the message names it, nothing posts.
    kxtest::RunSqliteShell(file_, "CREATE TABLE Flags (Name TEXT, Done BOOLEAN);\n"
                                  "INSERT INTO Flags VALUES ('a', 0);\n");
    TTableObject flags(conn_, "Flags", "");
    frame.InitQuery(conn_, &flags);
    kx::DialogScript::push(mrOk);
    EXPECT_FALSE(m.setData(m.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(kx::DialogScript::asked().front().text.contains("Flags has no primary key"));
    EXPECT_EQ(sql("SELECT Done FROM Flags;"), "0");

    // Rows of a view are read-only.
    TViewObject view(conn_, "BigOrders", "");
    frame.InitQuery(conn_, &view);
    frame.MemoSQL->setReadOnly(false);
    frame.MemoSQL->setPlainText("SELECT Id, Paid FROM Orders");
    frame.ExecSQL();
    EXPECT_FALSE(m.setData(m.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(sql("SELECT Paid FROM Orders WHERE Id = 1;"), "1");
}

TEST_F(QuillDataViewFrameTest, AConnectionLostWithRowsToFetchKeepsWhatWasShown)
{
    kxtest::RunSqliteShell(file_, "WITH RECURSIVE c(n) AS (SELECT 4 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
                                  "INSERT INTO Orders SELECT n, n, 0 FROM c;\n");
    TDataViewFrame frame;
    frame.ClientDataSet1.PacketRecords = 100;
    TTableObject orders(conn_, "Orders", "");
    frame.InitQuery(conn_, &orders);
    ASSERT_TRUE(frame.ClientDataSet1.CanFetchMore());
    conn_->Close();
    // The rest ends or fails with a message; what was fetched stays.
    try {
        frame.ClientDataSet1.Last();
    } catch (const Exception&) {
    }
    EXPECT_GE(frame.ClientDataSet1.RecordCount(), 100);
    EXPECT_EQ(frame.ClientDataSet1.ValueAt(99, 0).toInteger(), 100);
    frame.DBGrid1->Refresh();
    EXPECT_GE(frame.DBGrid1->Model().rowCount(), 100);
    // Running the memo again connects anew.
    frame.ExecSQL();
    EXPECT_TRUE(frame.ClientDataSet1.Active());
}
