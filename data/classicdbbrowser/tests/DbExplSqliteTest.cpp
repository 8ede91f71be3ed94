// The main window on a real SQLite alias: the trees, the Summary list of a
// set and the Enter SQL page, checked against the sqlite3 client.
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/RudCtrl.h"

#include "ClassicUnits.h"
#include "DbExplSqlite.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/DBGrids.h"
#include "loom/ExceptionHandler.h"
#include "vqe/Session.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QListView>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;

namespace dbexplsqlitetest {

using DbExplSqliteTest = classictest::SqliteWindowTest;

TEST_F(DbExplSqliteTest, TheSummaryListShowsTheTablesTheSqliteClientLists)
{
    TExploreObject* tables = select(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(form->PageVisible(QStringLiteral("Summary")));
    form->ShowPage(QStringLiteral("Summary"));
    EXPECT_EQ(form->DataInfo(), QStringLiteral("Summary of Tables"));
    // Compared without sorting, so the display order must match the client's: dept, then emp.
    EXPECT_EQ(summaryColumn(0), sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    EXPECT_EQ(summaryHeaders().value(0), QStringLiteral("Name"));
    // Each item stands for its table.
    ASSERT_EQ(form->SummaryView()->topLevelItemCount(), 2);
    // Item 1 is emp. The mapping is checked from item to object here and from object to item next,
    // since the other tests go both ways.
    EXPECT_EQ(TDbExplorerForm::NodeToEO(form->SummaryView()->topLevelItem(1)), tables->Children()->Items(1));
    EXPECT_EQ(form->EOToItem(tables->Children()->Items(1)), form->SummaryView()->topLevelItem(1));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbExplSqliteTest, TheActiveSummaryListGivesTheActiveObjectAndADoubleClickShowsItInTheTree)
{
    TExploreObject* tables = select(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);
    form->ShowPage(QStringLiteral("Summary"));
    TExploreObject* dept = tables->Children()->FindByName(QStringLiteral("dept"));
    TExploreObject* emp = tables->Children()->FindByName(QStringLiteral("emp"));
    ASSERT_TRUE(dept && emp);
    // Loading the set put its sibling nodes in order; the set stays selected.
    EXPECT_EQ(form->CurrentTree()->currentItem(), form->EOToNode(tables));
    // While the list is active the selection belongs to it: choosing emp moves the list's current
    // item, and the tree stays on the Tables set.
    form->SetSummaryActive(true);
    // Selecting a child of the shown set selects its Summary item.
    form->SetActiveObject(emp);
    EXPECT_EQ(form->SummaryView()->currentItem(), form->EOToItem(emp));
    EXPECT_EQ(form->ActiveObject(), emp);
    EXPECT_EQ(form->CurrentTree()->currentItem(), form->EOToNode(tables));
    // The object buttons follow the item.
    EXPECT_EQ(form->ToolButton(QStringLiteral("SBDelete"))->isEnabled(), emp->Attributes().contains(eaDelete));
    // The signal is emitted directly in place of a mouse event. It has to make the list inactive,
    // move the tree to emp and clear the list's selection.
    emit form->SummaryView()->itemDoubleClicked(form->EOToItem(emp), 0);
    EXPECT_FALSE(form->SummaryActive());
    EXPECT_EQ(form->ActiveObject(), emp);
    EXPECT_EQ(form->CurrentTree()->currentItem(), form->EOToNode(emp));
    EXPECT_EQ(form->ShowingObject(), emp);
    EXPECT_TRUE(form->SummaryView()->selectedItems().isEmpty());
    // Leaving the list gives the tree's object back.
    form->SetSummaryActive(false);
    EXPECT_EQ(form->ActiveObject(), emp);
}

TEST_F(DbExplSqliteTest, ATableRenamedInItsSummaryLabelTakesTheNameTheLabelShows)
{
    TExploreObject* tables = select(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);
    form->ShowPage(QStringLiteral("Summary"));
    TExploreObject* dept = tables->Children()->FindByName(QStringLiteral("dept"));
    ASSERT_NE(dept, nullptr);
    QTreeWidgetItem* item = form->EOToItem(dept);
    ASSERT_NE(item, nullptr);
    // setText raises the tree widget's item change just as finishing an edit of the label does,
    // and the rename hangs on that. The same item pointer is read again below, so the item has to
    // survive the rename.
    item->setText(0, QStringLiteral("division"));
    EXPECT_EQ(dept->Name(), QStringLiteral("division"));
    EXPECT_EQ(item->text(0), QStringLiteral("division"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbExplSqliteTest, TheSummaryListShowsTheSameItemsAndSelectionInEveryViewStyle)
{
    using DbExplFm::TViewStyle;
    TExploreObject* tables = select(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);
    form->ShowPage(QStringLiteral("Summary"));
    TExploreObject* emp = tables->Children()->FindByName(QStringLiteral("emp"));
    ASSERT_NE(emp, nullptr);
    QListView* icons = form->SummaryIcons();
    // What each style should look like in the list view. The report style is missing because it
    // uses the tree view instead; it is checked at the end.
    struct Case {
        TViewStyle style;
        QListView::ViewMode mode;
        QListView::Flow flow;
        bool large;
    };
    // Small icons and list share ListMode and small pictures; only the flow tells them apart,
    // across for the one and down for the other.
    const Case cases[] = {
        {DbExplFm::vsIcon, QListView::IconMode, QListView::LeftToRight, true},
        {DbExplFm::vsSmallIcon, QListView::ListMode, QListView::LeftToRight, false},
        {DbExplFm::vsList, QListView::ListMode, QListView::TopToBottom, false},
    };
    for (const Case& c : cases) {
        // Adds the style's number to failure messages, as the checks are the same for all three
        // cases.
        SCOPED_TRACE(int(c.style));
        form->SetViewStyle(c.style);
        // Exactly one of the two views may be visible at a time.
        EXPECT_TRUE(icons->isVisible());
        EXPECT_FALSE(form->SummaryView()->isVisible());
        EXPECT_EQ(icons->viewMode(), c.mode);
        EXPECT_EQ(icons->flow(), c.flow);
        EXPECT_EQ(icons->iconSize(), TDbExplorerForm::NodePictureSize(c.large));
        // The names, in the list's order, and one selection for both views.
        QStringList names;
        for (int i = 0; i < icons->model()->rowCount(); ++i) names << icons->model()->index(i, 0).data().toString();
        EXPECT_EQ(names, sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
        form->SetSummaryActive(true);
        // The index comes from the report view but is set on the icon view. That works only
        // because both views use the same model; an index of another model would be refused.
        icons->setCurrentIndex(form->SummaryView()->indexFromItem(form->EOToItem(emp)));
        EXPECT_EQ(form->ActiveObject(), emp);
        // Cleared and made inactive so that the next style starts without emp selected.
        icons->clearSelection();
        form->SetSummaryActive(false);
    }
    // A double click on an icon shows its object in the tree.
    emit icons->doubleClicked(form->SummaryView()->indexFromItem(form->EOToItem(emp)));
    EXPECT_EQ(form->CurrentTree()->currentItem(), form->EOToNode(emp));
    EXPECT_EQ(form->ShowingObject(), emp);
    form->SetViewStyle(DbExplFm::vsReport);
    // The double click moved the tree to emp, so the Summary page is asked for again before the
    // visibility check.
    form->ShowPage(QStringLiteral("Summary"));
    EXPECT_FALSE(icons->isVisible());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbExplSqliteTest, RenamingInTheSummaryListRenamesTheTable)
{
    TExploreObject* tables = select(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);
    form->ShowPage(QStringLiteral("Summary"));
    TExploreObject* dept = tables->Children()->FindByName(QStringLiteral("dept"));
    ASSERT_NE(dept, nullptr);
    // The rename depends on this attribute, so its absence stops the test here instead of showing
    // up as a wrong name later.
    ASSERT_TRUE(dept->Attributes().contains(eaRename));
    form->EOToItem(dept)->setText(0, QStringLiteral("division"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dept->Name(), QStringLiteral("division"));
    // The tree has its own node for the table, and it must follow a change made in the list.
    EXPECT_EQ(form->EOToNode(dept)->text(0), QStringLiteral("division"));
    // The item is looked up anew after the rename rather than kept from before.
    ASSERT_NE(form->EOToItem(dept), nullptr);
    EXPECT_EQ(form->EOToItem(dept)->text(0), QStringLiteral("division"));
    // Applied, the catalog has it.
    if (dept->State() != esOld) dept->Save();
    // Read by the client, so the rename has reached the file. The other table keeps its name, and
    // "division" still sorts before "emp".
    EXPECT_EQ(sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"),
              (QStringList{"division", "emp"}));
}

TEST_F(DbExplSqliteTest, TheColumnsOfATableShowTheirTitledPropertiesInColumnsWideEnough)
{
    TExploreObject* columns = select(QStringLiteral("Lite/Tables/emp/Columns"));
    ASSERT_NE(columns, nullptr);
    form->ShowPage(QStringLiteral("Summary"));
    // cid is the declaration order, so the list must show id, dept_id, name, salary and not an
    // alphabetical order.
    EXPECT_EQ(summaryColumn(0), sqlite("SELECT name FROM pragma_table_info('emp') ORDER BY cid;"));
    const QStringList headers = summaryHeaders();
    // With the name column alone, the width loop below would pass without checking anything.
    ASSERT_GT(headers.size(), 1) << headers.join(u',').toStdString();
    // Every value column is as wide as its longest text in "M"s and 15.
    const int m = form->SummaryView()->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // Starts at 1 because the rule is for the value columns; the name column's width is not
    // compared.
    for (int c = 1; c < headers.size(); ++c) {
        qsizetype longest = headers[c].size();
        for (const QString& text : summaryColumn(c)) longest = std::max(longest, text.size());
        // The header counts as a text too. In the Type column the longest is "VARCHAR(40)" with 11
        // characters, so with an "M" 10 pixels wide the column would be 11 * 10 + 15 = 125.
        EXPECT_EQ(form->SummaryView()->columnWidth(c), int(longest) * m + 15) << headers[c].toStdString();
    }
    // The column properties are the ones the definitions title first.
    EXPECT_EQ(headers, (QStringList{"Name", "Name", "Type", "Required", "Default"}));
    EXPECT_EQ(summaryColumn(int(headers.indexOf(QStringLiteral("Type")))),
              sqlite("SELECT type FROM pragma_table_info('emp') ORDER BY cid;"));
    // Written out instead of asked from the client, because sqlite drops empty lines and would
    // return only "0". Salary is the only column declared with a default.
    EXPECT_EQ(summaryColumn(int(headers.lastIndexOf(QStringLiteral("Default")))), (QStringList{"", "", "", "0"}));
}

TEST_F(DbExplSqliteTest, ReferringAndKindOfSetsShowOnlyTheNameColumn)
{
    auto* columns = dynamic_cast<ExplDx::TEObjectSet*>(select(QStringLiteral("Lite/Tables/emp/Columns")));
    ASSERT_NE(columns, nullptr);
    ExplDx::TEObjectRef* ref = columns->ObjectRef();
    // The loop changes the type on the set's own reference, so the value found is kept and put
    // back at the end.
    const ExplDx::TRefType kept = ref->RefType();
    struct Case {
        ExplDx::TRefType type;
        int columnCount;
    };
    // Five is the full set of headers: the name column and four properties. It comes last, which
    // also shows that the property columns return after having been dropped.
    for (const Case c : {Case{ExplDx::rfRefers, 1}, {ExplDx::rfIsA, 1}, {ExplDx::rfContains, 5}}) {
        SCOPED_TRACE(int(c.type));
        ref->SetRefType(c.type);
        // The page is shown again after each change so that the list is rebuilt for the new type.
        form->ShowPage(QStringLiteral("Summary"));
        EXPECT_EQ(form->SummaryView()->columnCount(), c.columnCount);
        // The type affects only the columns; the rows must be the same four in all cases.
        EXPECT_EQ(summaryColumn(0), sqlite("SELECT name FROM pragma_table_info('emp') ORDER BY cid;"));
    }
    ref->SetRefType(kept);
}

TEST_F(DbExplSqliteTest, EnterSqlRunsOnTheShownObjectsDatabase)
{
    // The selected object is a table, so the form has to find the database it belongs to in order
    // to run the statement.
    TExploreObject* emp = select(QStringLiteral("Lite/Tables/emp"));
    ASSERT_NE(emp, nullptr);
    ASSERT_TRUE(form->PageVisible(QStringLiteral("Enter SQL")));
    form->ShowPage(QStringLiteral("Enter SQL"));
    EXPECT_EQ(form->DataInfo(), QStringLiteral("Execute SQL queries in database Lite"));
    EXPECT_EQ(form->DbQuery()->DatabaseName(), QStringLiteral("Lite"));
    form->QueryMemo()->setPlainText(QStringLiteral("UPDATE emp SET salary = salary + 1"));
    form->QueryMemo()->document()->setModified(true);
    form->ExecuteQuery();
    // The statement has no WHERE, so both rows change: 10 becomes 11 and 20 becomes 21.
    EXPECT_EQ(form->StatusBar()->currentMessage(), QStringLiteral("2 rows were affected"));
    EXPECT_EQ(sqlite("SELECT salary FROM emp ORDER BY id;"), (QStringList{"11", "21"}));
    form->QueryMemo()->setPlainText(QStringLiteral("SELECT name FROM emp ORDER BY id"));
    form->QueryMemo()->document()->setModified(true);
    form->ExecuteQuery();
    // isHidden reports only whether the grid itself was hidden, so the result does not depend on
    // the state of its parents.
    ASSERT_FALSE(form->QueryGrid()->isHidden());
    EXPECT_EQ(form->QueryGrid()->model()->rowCount(), 2);
    EXPECT_EQ(form->QueryGrid()->model()->index(1, 0).data().toString(), QStringLiteral("bob"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbExplSqliteTest, TheDataPageShowsTheTablesRowsWithTheNavigator)
{
    TExploreObject* emp = select(QStringLiteral("Lite/Tables/emp"));
    ASSERT_NE(emp, nullptr);
    ASSERT_TRUE(form->PageVisible(QStringLiteral("Data")));
    form->ShowPage(QStringLiteral("Data"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->DataInfo(), QStringLiteral("Contents of emp"));
    EXPECT_EQ(form->DbTable()->DatabaseName(), QStringLiteral("Lite"));
    EXPECT_EQ(form->DbTable()->TableName(), QStringLiteral("emp"));
    EXPECT_EQ(form->CurrentGrid(), form->TableGrid());
    EXPECT_EQ(form->Navigator()->DataSet(), form->DbTable());
    // The expected count comes from the client. If the client returned nothing, value(0) would be
    // empty and count as 0, and the check would fail.
    ASSERT_EQ(form->TableGrid()->model()->rowCount(), int(sqlite("SELECT count(*) FROM emp;").value(0).toInt()));
    // The other table's rows once it is shown.
    select(QStringLiteral("Lite/Tables/dept"));
    // Asks for the page again after the selection changed, so that the table component moves from
    // emp to dept.
    form->ShowPage(QStringLiteral("Data"));
    EXPECT_EQ(form->DbTable()->TableName(), QStringLiteral("dept"));
    ASSERT_EQ(form->TableGrid()->model()->rowCount(), 2);
    // Second row, second column: the name of dept 2.
    EXPECT_EQ(form->TableGrid()->model()->index(1, 1).data().toString(), QStringLiteral("stock"));
}

TEST_F(DbExplSqliteTest, TheTextPageShowsTheCatalogsStatement)
{
    TExploreObject* emp = select(QStringLiteral("Lite/Tables/emp"));
    ASSERT_NE(emp, nullptr);
    ASSERT_TRUE(form->PageVisible(QStringLiteral("Text")));
    form->ShowPage(QStringLiteral("Text"));
    EXPECT_EQ(form->DataInfo(), QStringLiteral("Text of emp"));
    EXPECT_EQ(form->DefinitionMemo()->toPlainText(), emp->Text());
    EXPECT_TRUE(form->DefinitionMemo()->toPlainText().contains(QStringLiteral("salary")));
    // The memo is editable exactly when the object allows its text to be edited, whichever way the
    // definitions decide that.
    EXPECT_EQ(form->DefinitionMemo()->isReadOnly(), !emp->Attributes().contains(eaEditText));
    // Filling the memo must not count as an edit; otherwise merely looking at the text would leave
    // the table with changes to apply.
    EXPECT_EQ(emp->State(), esOld);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbExplSqliteTest, ATransactionBegunFromTheToolBarIsRolledBackOrCommitted)
{
    TExploreObject* emp = select(QStringLiteral("Lite/Tables/emp"));
    ASSERT_NE(emp, nullptr);
    QToolButton* transaction = form->ToolButton(QStringLiteral("SBTransaction"));
    QToolButton* rollback = form->ToolButton(QStringLiteral("SBRollback"));
    ASSERT_TRUE(form->PageVisible(QStringLiteral("Enter SQL")));
    EXPECT_TRUE(transaction->isEnabled());
    EXPECT_FALSE(transaction->isChecked());
    EXPECT_FALSE(rollback->isEnabled());
    // The database behind the node is asked directly, so the buttons' states can be compared with
    // the real transaction.
    TDatabase* database = ExplDb::DbOf(emp);
    ASSERT_NE(database, nullptr);
    // Shows the page on each call and sets the modified flag by hand, since setPlainText clears
    // it.
    auto update = [&](const char* sql) {
        form->ShowPage(QStringLiteral("Enter SQL"));
        form->QueryMemo()->setPlainText(QString::fromLatin1(sql));
        form->QueryMemo()->document()->setModified(true);
        form->ExecuteQuery();
    };
    struct Case {
        bool commit;
        QStringList salaries;
    };
    // The rollback case runs first and leaves 10 and 20 in the file. In the other order the
    // committed 99 would already be there, and the rollback could not give back its expected
    // values.
    for (const Case& c : {Case{false, {"10", "20"}}, Case{true, {"99", "99"}}}) {
        SCOPED_TRACE(c.commit);
        // Level 2 is repeatable read, as the check after the click confirms. It must be set before
        // the click that starts the transaction.
        form->SetIsolation(2);
        // The same button starts a transaction when none is open and commits the open one when
        // clicked again.
        transaction->click();
        ASSERT_TRUE(database->InTransaction());
        EXPECT_EQ(database->TransIsolation(), TTransIsolation::tiRepeatableRead);
        EXPECT_TRUE(transaction->isChecked());
        EXPECT_TRUE(rollback->isEnabled());
        // Within it only the database's level can be chosen.
        form->IsolationPopup();
        // The popup call brings the menu up to date, so the items are read after it. Level 0 is
        // refused while the transaction runs at level 2.
        EXPECT_FALSE(form->MenuItem(QStringLiteral("MTIDirtyRead"))->Enabled());
        EXPECT_TRUE(form->MenuItem(QStringLiteral("MTIRepeatableRead"))->Enabled());
        update("UPDATE emp SET salary = 99");
        EXPECT_EQ(form->StatusBar()->currentMessage(), QStringLiteral("2 rows were affected"));
        (c.commit ? transaction : rollback)->click();
        EXPECT_FALSE(database->InTransaction());
        EXPECT_FALSE(transaction->isChecked());
        EXPECT_FALSE(rollback->isEnabled());
        // Read after the transaction has ended, through the separate client, so it shows what
        // really stayed in the file.
        EXPECT_EQ(sqlite("SELECT salary FROM emp ORDER BY id;"), c.salaries);
        // Another popup call is needed before the items can show that the choice of level is free
        // again.
        form->IsolationPopup();
        EXPECT_TRUE(form->MenuItem(QStringLiteral("MTIDirtyRead"))->Enabled());
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DbExplSqliteTest, TheIsolationIsCommittedReadUnlessAnotherIsChecked)
{
    // The levels count up from 0 for dirty read; 1 is committed read, the default.
    EXPECT_EQ(form->Isolation(), 1);
    form->MenuItem(QStringLiteral("MTIDirtyRead"))->Click();
    EXPECT_EQ(form->Isolation(), 0);
    // Checking one level takes the check from the other, so only one stays in force.
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MTICommittedRead"))->Checked());
    // This leaves no level checked, and Isolation then falls back to 1 rather than keeping 0.
    form->MenuItem(QStringLiteral("MTIDirtyRead"))->SetChecked(false);
    EXPECT_EQ(form->Isolation(), 1);
}

} // namespace dbexplsqlitetest
