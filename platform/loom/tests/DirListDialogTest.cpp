// The ordered folder-list dialog: scripted and headless answers through the
// dialog service, and the form's list operations.
#include "loom/Dialogs.h"

#include "../src/DirListForm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using kx::DialogScript;

namespace {

// Clears the shared answers and records on both sides of a test, so the record counts below start
// from zero.
class DirListDialogTest : public ::testing::Test {
protected:
    void SetUp() override { DialogScript::clear(); }
    void TearDown() override { DialogScript::clear(); }
};

TEST_F(DirListDialogTest, ScriptedAndHeadlessAnswers)
{
    QString paths = "/a;/b";
    // A scripted text replaces the whole list, order included. The record keeps both sides: the
    // list passed in as value and the new one as answerText.
    DialogScript::pushText("/b;/a;/c");
    EXPECT_TRUE(DirListDialog(sDirListCaption, sDirListDescription, paths));
    EXPECT_EQ(paths, "/b;/a;/c");
    DialogScript::push(mrCancel);
    EXPECT_FALSE(DirListDialog("T", "D", paths));
    EXPECT_EQ(paths, "/b;/a;/c");
    // Headless without a script: cancelled at once, nothing changed.
    EXPECT_FALSE(DirListDialog("T", "D", paths));
    EXPECT_EQ(paths, "/b;/a;/c");
    const QList<kx::DialogRecord> asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::DirList);
    EXPECT_EQ(asked[0].caption, "Directories");
    EXPECT_EQ(asked[0].value, "/a;/b");
    EXPECT_EQ(asked[0].answerText, "/b;/a;/c");
    EXPECT_EQ(asked[2].result, mrCancel);
}

TEST_F(DirListDialogTest, FormKeepsOrderAndEditsTheList)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString one = tmp.filePath("one"), two = tmp.filePath("two");
    QDir().mkpath(one);
    QDir().mkpath(two);
    // The leading space and the empty entry between the two semicolons are dropped, but the
    // missing folder stays until it is deleted explicitly.
    TDirListForm form("T", "D", " " + one + ";;/no/such/folder;" + two, nullptr);
    EXPECT_EQ(form.Paths(), one + ";/no/such/folder;" + two);
    form.List->setCurrentRow(2);
    // Moves the selected row up by one, so the second folder changes places with the missing one.
    form.MoveClick(-1);
    EXPECT_EQ(form.Paths(), one + ";" + two + ";/no/such/folder");
    // A step that would leave the list is ignored, not shortened to reach the top.
    form.MoveClick(-5); // nothing beyond the ends
    form.List->setCurrentRow(0);
    form.MoveClick(-1);
    EXPECT_EQ(form.Paths(), one + ";" + two + ";/no/such/folder");
    // Removes the entries whose folder does not exist, which is why the other two were created on
    // disk.
    form.DeleteInvalidClick();
    EXPECT_EQ(form.Paths(), one + ";" + two);
    // The blanks around the path are trimmed before it is added at the end.
    form.PathEdit->setText("  /x  ");
    form.AddClick();
    EXPECT_EQ(form.Paths(), one + ";" + two + ";/x");
    form.List->setCurrentRow(0);
    // Selecting a row copies its path into the edit; Replace then writes the edited text back to
    // that row.
    EXPECT_EQ(form.PathEdit->text(), one);
    form.PathEdit->setText("/y");
    form.ReplaceClick();
    form.List->setCurrentRow(1);
    form.DeleteClick();
    // Row 0 became /y, and deleting row 1 took out the second folder, which leaves /x.
    EXPECT_EQ(form.Paths(), "/y;/x");
    form.PathEdit->clear();
    form.AddClick(); // an empty line is not added
    EXPECT_EQ(form.List->count(), 2);
}

} // namespace
