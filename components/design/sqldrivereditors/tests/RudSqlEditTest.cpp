// The command-text builder over an SQLite file: the connection box names
// owner and connection, "&Get Database Objects" lists the tables and fields
// and assigns the connection at once (kept on Cancel), OK writes the text
// and scope, and GetSqlConnection makes a connection on the root when the
// chosen one is not the root's.
#include "sqldrivereditors/RudSqlEdit.h"

#include "loom/Dialogs.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace RudSqlEdit;

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

// Members are destroyed in reverse order: the designer, then root with the components created on
// it, then the directory. The database file so outlasts the connection that uses it.
class RudSqlEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        kx::DialogScript::clear();
        RegisterVEVizerivClasses();
        root.SetName(QStringLiteral("DataModule1"));
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
        const QString file = dir_.filePath(QStringLiteral("shop.db"));
        // The temporary QFile closes at the end of the statement and leaves an empty file, which
        // SQLite accepts as a new database.
        QFile(file).open(QIODevice::WriteOnly);
        connection = new TSQLConnection(&root);
        connection->SetName(QStringLiteral("SQLConnection1"));
        connection->SetDriverName(QStringLiteral("Sqlite"));
        connection->LoginPrompt = false;
        connection->Params.SetValue(QStringLiteral("Database"), file);
        // Nothing has opened the connection yet, so this call does, and needs the driver,
        // LoginPrompt and Database set above. It stays open: the first test sees the tables
        // without pressing the button, and the second has to call Close.
        connection->ExecuteDirect(QStringLiteral("create table ORDERS (ID integer, \"Last Name\" text)"));
        connection->ExecuteDirect(QStringLiteral("create table CUSTOMERS (CUSTNO integer)"));
        query = new TSQLQuery(&root);
        query->SetName(QStringLiteral("SQLQuery1"));
        query->SQLConnection = connection;
        query->CommandText = QStringLiteral("select * from ORDERS");
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        UnregisterVEVizerivClasses();
    }

    QTemporaryDir dir_;
    TComponent root;
    IPtr<IDesigner> designer;
    TSQLConnection* connection = nullptr;
    TSQLQuery* query = nullptr;
};

TEST_F(RudSqlEditTest, TheOpenConnectionsTablesAndTheQuerysTableAreShownAndOkWritesTheText)
{
    QString caption;
    QStringList tables, fields;
    kx::DialogAnswer a;
    a.onForm = [&](QWidget* w) {
        auto* form = static_cast<TVEVizerivSqlEditForm*>(w);
        caption = form->ConnectionComboBox->currentText();
        tables = items(form->TableList);
        fields = items(form->FieldList);
        // The tick changes just the form. The scope reaches the connection on OK, where the three
        // flags are expected together.
        form->TableScopeCheckListBox->item(1)->setCheckState(Qt::Checked);
        form->SQLMemo->setPlainText(QStringLiteral("select ID from ORDERS"));
    };
    a.press = {QStringLiteral("OkButton")};
    kx::DialogScript::push(a);
    QList<TSQLConnection*> candidates{connection};
    EXPECT_TRUE(EditSQL(QString(), candidates, query, designer));
    EXPECT_EQ(caption, QStringLiteral("DataModule1.SQLConnection1"));
    EXPECT_EQ(tables, (QStringList{"CUSTOMERS", "ORDERS"}));
    // ORDERS is the second table in the list. Had the first row been chosen, the fields would be
    // CUSTNO alone.
    EXPECT_EQ(fields, (QStringList{"ID", "Last Name"})) << "the query's table is chosen";
    EXPECT_EQ(query->CommandText, QStringLiteral("select ID from ORDERS"));
    EXPECT_EQ(query->SQLConnection, connection);
    EXPECT_EQ(connection->TableScope, unsigned(tsSysTable | tsTable | tsView));
}

TEST_F(RudSqlEditTest, GetDatabaseObjectsAssignsTheChosenConnectionEvenWhenTheDialogIsCancelled)
{
    // The second connection has the same component name under another owner, so the owner prefix
    // is what tells the two captions apart.
    TComponent other;
    other.SetName(QStringLiteral("DataModule2"));
    auto* second = new TSQLConnection(&other);
    second->SetName(QStringLiteral("SQLConnection1"));
    second->SetDriverName(QStringLiteral("Sqlite"));
    second->LoginPrompt = false;
    // Both connections point at the same shop.db, which is why the same two tables are expected
    // from the second one.
    second->Params.Assign(connection->Params);
    // Closed so that the tables must come from the GetDatabaseObjects call and not from a
    // connection that is already open.
    connection->Close();
    QStringList captions, tables;
    kx::DialogAnswer a;
    a.result = mrCancel;
    a.onForm = [&](QWidget* w) {
        auto* form = static_cast<TVEVizerivSqlEditForm*>(w);
        for (int i = 0; i < form->ConnectionComboBox->count(); ++i)
            captions.append(form->ConnectionComboBox->itemText(i));
        form->ConnectionComboBox->setCurrentIndex(1);
        // Called directly, so the test does not depend on which combo box signal reaches the
        // handler.
        form->ConnectionChanged(1);
        form->GetDatabaseObjects();
        tables = items(form->TableList);
    };
    kx::DialogScript::push(a);
    // The order here is the order in the combo box, so index 1 above means second.
    QList<TSQLConnection*> candidates{connection, second};
    EXPECT_FALSE(EditSQL(QString(), candidates, query, designer));
    EXPECT_EQ(captions, (QStringList{"DataModule1.SQLConnection1", "DataModule2.SQLConnection1"}));
    EXPECT_EQ(tables, (QStringList{"CUSTOMERS", "ORDERS"}));
    // The button's work assigned the connection to the query itself, outside what OK and Cancel
    // decide.
    EXPECT_EQ(query->SQLConnection, second);
    EXPECT_EQ(query->CommandText, QStringLiteral("select * from ORDERS")) << "Cancel writes no text";
}

TEST_F(RudSqlEditTest, GetSqlConnectionKeepsTheRootsConnectionAndMakesOneOnTheRootForAnother)
{
    // The connection is owned by the designer's root, so the same pointer comes back and nothing
    // is created.
    EXPECT_EQ(GetSqlConnection(designer, query, connection), connection);
    TSQLConnection outside;
    // One connection has no owner and the other is null; both count as not being the root's. The
    // cast gives the braced list a single element type.
    for (TSQLConnection* given : {&outside, static_cast<TSQLConnection*>(nullptr)}) {
        TSQLConnection* made = GetSqlConnection(designer, query, given);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, given);
        EXPECT_EQ(made->Owner(), &root);
        EXPECT_EQ(made->DesignInfo, 0);
        EXPECT_TRUE(designer->IsModified());
    }
}

} // namespace
