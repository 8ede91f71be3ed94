// The advanced connection dialog: rows from the driver's names and the
// connection's lines, masked values in the grid and the connection string,
// editing, Add, Remove, Reset and OK.
#include "dbviewquilldriver/ModifyConnectionAdvancedForm.h"

#include "QuillTestSupport.h"

#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using ModifyConnectionAdvancedForm::TModifyAdvancedForm;

class QuillAdvancedFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        form.ShowProperties("Shop", {"HostName", "Database", "Password", "HostName"},
                            {"DriverName=MySQL", "Database=shop", "Password=s3cret", "custom=1"}, {"Password"},
                            [this](const QString& text) { handed = text; });
    }
    void TearDown() override { kx::DialogScript::clear(); }
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < form.ValueListEditor1->rowCount(); ++i)
            r << form.ValueListEditor1->item(i, 0)->text() + "=" + form.ValueListEditor1->item(i, 1)->text();
        return r;
    }
    int row(const QString& name) const
    {
        for (int i = 0; i < form.ValueListEditor1->rowCount(); ++i)
            if (form.ValueListEditor1->item(i, 0)->text() == name) return i;
        return -1;
    }
    void edit(const QString& name, const QString& value) { form.ValueListEditor1->item(row(name), 1)->setText(value); }

    TModifyAdvancedForm form;
    QString handed;
};

// One row per name, sorted ignoring case; the password masked in the grid
// and in the connection string; the cell editor sees the real value.
TEST_F(QuillAdvancedFormTest, RowsAndMasking)
{
    EXPECT_EQ(form.windowTitle(), "Advanced Properties: Shop");
    EXPECT_EQ(rows(), QStringList({"custom=1", "Database=shop", "DriverName=MySQL", "HostName=", "Password=******"}));
    EXPECT_EQ(form.ValueListEditor1GetEditText(row("Password")), "s3cret");
    EXPECT_EQ(form.ValueListEditor1GetEditText(row("Database")), "shop");
    EXPECT_EQ(form.Memo1->toPlainText(), "DriverName=MySQL;Database=shop;Password=******;custom=1");
    EXPECT_FALSE(form.Memo1->toPlainText().contains("s3cret"));
    // Only properties added here may be removed; no row: the first one.
    EXPECT_FALSE(form.CanRemove(row("custom")));
    EXPECT_FALSE(form.CanRemove(row("HostName")));
    EXPECT_FALSE(form.CanRemove(-1));
}

// Edits are stored (an empty value removes the line); a masked edit keeps
// the typed value and shows asterisks; a driver name set for the first
// time is handed back on OK.
TEST_F(QuillAdvancedFormTest, EditsReachOK)
{
    edit("HostName", "db.example");
    edit("Password", "longer secret");
    edit("custom", "");
    EXPECT_EQ(form.ValueListEditor1->item(row("Password"), 1)->text(), QString(13, '*'));
    EXPECT_EQ(form.ValueListEditor1GetEditText(row("Password")), "longer secret");
    EXPECT_EQ(form.Memo1->toPlainText(), "DriverName=MySQL;Database=shop;Password=*************;HostName=db.example");
    form.ButtonOKClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(handed, "DriverName=MySQL\nDatabase=shop\nPassword=longer secret\nHostName=db.example\n");
}

// Add asks for a name (an existing one is only selected), Remove and Reset
// drop an added property, Reset shows an original value again.
TEST_F(QuillAdvancedFormTest, AddRemoveReset)
{
    kx::DialogScript::pushText("Extra");
    form.Add1Click();
    ASSERT_GE(row("Extra"), 0);
    EXPECT_EQ(form.ValueListEditor1->currentRow(), row("Extra"));
    EXPECT_TRUE(form.CanRemove(row("Extra")));
    EXPECT_EQ(form.Properties().Values("Extra"), "");
    EXPECT_EQ(form.Properties().IndexOfName("Extra"), 4);
    kx::DialogScript::pushText("Database");
    form.Add1Click();
    EXPECT_EQ(form.ValueListEditor1->currentRow(), row("Database"));
    EXPECT_EQ(rows().filter("Database").size(), 1);
    kx::DialogScript::pushText("a=b");
    form.Add1Click();
    EXPECT_EQ(row("a"), -1);
    kx::DialogScript::push(mrCancel);
    form.Add1Click();
    EXPECT_EQ(form.ValueListEditor1->rowCount(), 6);

    form.ValueListEditor1->setCurrentCell(row("Extra"), 1);
    form.Reset1Click();
    EXPECT_EQ(row("Extra"), -1);
    EXPECT_EQ(form.Properties().IndexOfName("Extra"), -1);

    kx::DialogScript::pushText("Other");
    form.Add1Click();
    form.Remove1Click();
    EXPECT_EQ(row("Other"), -1);
    EXPECT_EQ(form.Properties().IndexOfName("Other"), -1);

    edit("Database", "changed");
    edit("Password", "x");
    form.ValueListEditor1->setCurrentCell(row("Database"), 1);
    form.Reset1Click();
    EXPECT_EQ(form.ValueListEditor1->item(row("Database"), 1)->text(), "shop");
    form.ValueListEditor1->setCurrentCell(row("Password"), 1);
    form.Reset1Click();
    EXPECT_EQ(form.ValueListEditor1->item(row("Password"), 1)->text(), "******");
}

// Cancel hands nothing back.
TEST_F(QuillAdvancedFormTest, CancelHandsNothing)
{
    edit("Database", "other");
    form.ButtonCancel->click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_TRUE(handed.isEmpty());
}

// Over a real connection node: the driver's offered names are rows.
class QuillAdvancedNodeTest : public quilltest::SqliteHomeTest {};

TEST_F(QuillAdvancedNodeTest, TheNodeOffersTheDriverNames)
{
    TModifyAdvancedForm form;
    const auto offered = conn_->GetDriverProperties();
    ASSERT_TRUE(offered);
    QStringList names;
    for (const QStringList& group : *offered) names << group;
    EXPECT_FALSE(names.isEmpty());
    form.ShowProperties(conn_, conn_->GetConnectionProperties(), {"Password"}, {});
    EXPECT_EQ(form.windowTitle(), "Advanced Properties: Frames");
    for (const QString& name : std::as_const(names)) {
        SCOPED_TRACE(name.toStdString());
        bool found = false;
        for (int i = 0; i < form.ValueListEditor1->rowCount(); ++i)
            found = found || form.ValueListEditor1->item(i, 0)->text() == name;
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(form.Memo1->toPlainText().contains("DriverName=Sqlite"));
}

} // namespace
