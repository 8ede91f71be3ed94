// The SQL table's master-fields row: the field-link designer run as a
// person would, over a live SQLite master and detail.
#include "sqldrivereditors/SqlFieldLink.h"
#include "sqldrivereditors/SqlReg.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ObjectInspector.h"
#include "kxtest/QtPrinters.h"
#include "loom/DataSource.h"
#include "loom/Dialogs.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A table answering as one that does not speak SQL: its link is by index.
class TIndexLinkedTable : public TSQLTable {
public:
    using TSQLTable::TSQLTable;
    bool PSIsSQLBased() const override { return false; }
};

QStringList items(QListWidget* list)
{
    QStringList r;
    for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
    return r;
}

// The exact match must find one row before found[0] is read. A fatal assertion leaves only this
// helper, so the calling test runs on with whatever row was selected before.
void choose(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->setCurrentItem(found[0]);
}

// Each test gets its own database file, a closed master query and a data source over it. The
// components belong to root, so the raw pointers below are only borrowed and the tests delete none
// of them.
class SqlFieldLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hook = kx::installDesignRegistry();
        SqlReg::Register();
        kx::DialogScript::clear();
        root.SetName(QStringLiteral("DataModule1"));
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
        // The temporary QFile creates the file and closes it at the end of the statement. SQLite
        // takes a zero-length file as an empty database, so the statements below can fill it.
        QFile(dir.filePath("shop.db")).open(QIODevice::WriteOnly);
        connection = new TSQLConnection(&root);
        connection->SetName(QStringLiteral("SQLConnection1"));
        connection->LoginPrompt = false;
        connection->SetDriverName(QStringLiteral("Sqlite"));
        connection->Params.SetValue(QStringLiteral("Database"), dir.filePath("shop.db"));
        connection->ExecuteDirect("create table CUSTOMERS (ID integer primary key, NAME text)");
        // The quoted column has a space in its name, so the tests also show that such a name
        // reaches the lists and the link properties without quotes.
        connection->ExecuteDirect("create table ORDERS (ORDER_NO integer, \"Customer Id\" integer, TOTAL numeric)");
        // The index names its columns in the reverse of their order in the table. That lets the
        // index test tell the index's fields from the table's own.
        connection->ExecuteDirect("create index IX_CUST on ORDERS (\"Customer Id\", ORDER_NO)");
        master = new TSQLQuery(&root);
        master->SetName(QStringLiteral("Customers"));
        master->SQLConnection = connection;
        master->SetSQL(QStringLiteral("select * from CUSTOMERS"));
        source = new TDataSource(&root);
        source->SetName(QStringLiteral("CustomersSource"));
        source->DataSet = master;
    }
    // The dialog script is shared by all tests, so answers left over from a failed one are dropped
    // here. The package is finalized while the design registry it registered with is still
    // installed.
    void TearDown() override
    {
        kx::DialogScript::clear();
        SqlReg::finalization();
        hook.reset();
    }
    // Edits MasterFields of the table through its inspector row.
    void edit(TSQLTable* table)
    {
        // The scripted answer has to be pushed before this is called, because Edit runs the
        // designer to its end before it returns. An exception raised by the designer passes
        // through to the test.
        TInspectorRows rows;
        IPtr<IDesignerSelections> selection(new TDesignerSelections);
        selection->Add(table);
        rows.SetSelection(IPtr<IPropListBoxSelection>(new TComponentPropInspSelection(designer, selection)));
        const int row = rows.Find(QStringLiteral("MasterFields"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows.Attributes(row), (TPropertyAttributes{paDialog, paRevertable}));
        rows.Edit(row);
    }
    // Takes the table ready made so that the plain class and the index-linked one get the same
    // wiring. The table is left closed, which the tests rely on when they check what the designer
    // closes.
    TSQLTable* orders(TSQLTable* t)
    {
        t->SetName(QStringLiteral("Orders"));
        t->SQLConnection = connection;
        t->SetTableName(QStringLiteral("ORDERS"));
        t->SetMasterSource(source);
        return t;
    }

    // Members are destroyed in reverse order, so root and the connection it owns go before the
    // directory that holds the database file.
    QTemporaryDir dir;
    kx::RegistrationHandle hook;
    TComponent root;
    IPtr<IDesigner> designer;
    TSQLConnection* connection = nullptr;
    TSQLQuery* master = nullptr;
    TDataSource* source = nullptr;
};

} // namespace

// Starts from an existing link, TOTAL to NAME, and replaces it, so both the reading of the old
// properties and the writing of the new ones are covered.
TEST_F(SqlFieldLinkTest, JoiningFieldsWritesMasterAndDetailFieldsAndClosesWhatItOpened)
{
    TSQLTable* table = orders(new TSQLTable(&root));
    table->MasterFields = QStringLiteral("NAME");
    table->SetIndexFieldNames(QStringLiteral("TOTAL"));
    QStringList shown;
    kx::DialogAnswer answer;
    // Runs while the designer is open and before the scripted button is pressed, which is why both
    // data sets can be seen active here and closed again after the edit.
    answer.onForm = [&](QWidget* form) {
        auto* detail = form->findChild<QListWidget*>("DetailList");
        auto* masterList = form->findChild<QListWidget*>("MasterList");
        auto* joined = form->findChild<QListWidget*>("JoinedList");
        EXPECT_FALSE(form->findChild<QComboBox*>("IndexCombo")->isVisibleTo(form));
        EXPECT_EQ(items(joined), QStringList({"TOTAL -> NAME"})); // the link as it stood
        // TOTAL is missing because a joined detail field leaves this list. The master list treats
        // its fields differently: NAME is joined too and is still offered.
        EXPECT_EQ(items(detail), QStringList({"ORDER_NO", "Customer Id"}));
        EXPECT_EQ(items(masterList), QStringList({"ID", "NAME"}));
        EXPECT_TRUE(master->Active());
        EXPECT_TRUE(table->Active());
        // The old pair is removed first, so the new pair is the only one left when OK is pressed.
        joined->setCurrentRow(0);
        form->findChild<QPushButton*>("DeleteButton")->click();
        choose(detail, "Customer Id");
        choose(masterList, "ID");
        form->findChild<QPushButton*>("AddButton")->click();
        shown = items(joined);
    };
    answer.press = {QStringLiteral("OkButton")};
    kx::DialogScript::push(answer);
    edit(table);
    EXPECT_EQ(shown, QStringList({"Customer Id -> ID"}));
    // The pair is split on writing: from "Customer Id -> ID" the right side goes to MasterFields
    // and the left side to IndexFieldNames.
    EXPECT_EQ(table->MasterFields, "ID");
    EXPECT_EQ(table->IndexFieldNames(), "Customer Id");
    EXPECT_TRUE(designer->IsModified());
    // Both data sets were closed before the edit, so the designer has to put them back to closed.
    EXPECT_FALSE(master->Active());
    EXPECT_FALSE(table->Active());
}

TEST_F(SqlFieldLinkTest, AnIndexBasedLinkJoinsTheChosenIndexsFields)
{
    TSQLTable* table = orders(new TIndexLinkedTable(&root));
    master->Open(); // an open master stays open
    kx::DialogAnswer answer;
    answer.onForm = [&](QWidget* form) {
        auto* index = form->findChild<QComboBox*>("IndexCombo");
        EXPECT_TRUE(index->isVisibleTo(form));
        // Choosing the index refills the detail list with that index's columns in index order, so
        // Customer Id now comes before ORDER_NO.
        index->setCurrentIndex(index->findText("IX_CUST"));
        auto* detail = form->findChild<QListWidget*>("DetailList");
        EXPECT_EQ(items(detail), QStringList({"Customer Id", "ORDER_NO"}));
        choose(detail, "Customer Id");
        choose(form->findChild<QListWidget*>("MasterList"), "ID");
    };
    // The form callback only selects the two fields. The first press joins them and the second
    // accepts the link.
    answer.press = {QStringLiteral("AddButton"), QStringLiteral("OkButton")};
    kx::DialogScript::push(answer);
    // The test's class is not in the class registry: the row is made here.
    auto* raw = new TSQLTableFieldLinkProperty(designer, 1);
    IPtr<IProperty> row(raw);
    // The property description comes from TSQLTable but is applied to an object of the derived
    // class, so the editor still meets the overridden PSIsSQLBased.
    raw->SetPropEntry(0, table, FindVEVizerivClass(QStringLiteral("TSQLTable"))->FindProperty("MasterFields"));
    row->Edit();
    EXPECT_EQ(table->IndexName(), "IX_CUST");
    EXPECT_EQ(table->MasterFields, "ID");
    // Only what the designer opened is closed again: the master was open beforehand and stays so,
    // the table was not.
    EXPECT_TRUE(master->Active());
    EXPECT_FALSE(table->Active());
}

// The three runs share one table and go from a good set-up to a broken one, so each later step
// builds on the state the earlier one left.
TEST_F(SqlFieldLinkTest, CancelMissingConnectionAndAFailingOpenChangeNothing)
{
    TSQLTable* table = orders(new TSQLTable(&root));
    table->MasterFields = QStringLiteral("ID");
    kx::DialogScript::push(mrCancel);
    edit(table);
    EXPECT_EQ(table->MasterFields, "ID");
    EXPECT_FALSE(designer->IsModified());
    EXPECT_FALSE(master->Active());

    table->SetTableName(QStringLiteral("NO_SUCH_TABLE"));
    // No answer is pushed for this run. The master opens, the detail fails on the unknown table,
    // and the error comes before a form is shown.
    EXPECT_ANY_THROW(edit(table));
    EXPECT_FALSE(master->Active()); // opened for the designer, closed again

    table->SQLConnection = nullptr;
    try {
        edit(table);
        // Reached only if the edit returns normally. The failure is recorded here because the
        // catch block below would otherwise just be skipped and the test would pass.
        ADD_FAILURE() << "no error without a connection";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), SMissingConnection);
    }
    EXPECT_EQ(kx::DialogScript::asked().size(), 1); // only the cancelled run showed the designer
}
