// Tests of the Add/Edit To-Do Item dialog and the editor command: the
// command follows the file in front, a new comment goes to the cursor in
// the file's language, the priority check keeps the dialog open, the last
// values and the dialog's size are kept, and Edit changes exactly the
// comment (nothing when nothing changed).
#include "tasklist/IDEToDoAddDlg.h"
#include "tasklist/IDEToDoCmd.h"
#include "tasklist/IDEToDoMgr.h"
#include "tasklist/IDEToDoUpdaters.h"

#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Drives the Add/Edit dialog and its editor command against document modules opened from files in
// a temporary directory. A test first pushes a scripted answer, because Execute, Add and Edit run
// the form to its end before they return; it then compares the module's buffer with the expected
// text. The answer queue, the record of what was asked and the form's last confirmed values are
// shared state, so the order of the steps inside a test matters.
class ToDoCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The command is started after the updaters and the manager, and TearDown finalizes the
        // three in reverse order.
        IDEToDoUpdaters::initialization();
        IDEToDoMgr::initialization();
        IDEToDoCmd::ProductStartup();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        // Modules are closed while the three units are still initialized; finalizing first would
        // pull the handlers off modules that are still open.
        kx::closeAllModules();
        IDEToDoCmd::finalization();
        IDEToDoMgr::finalization();
        IDEToDoUpdaters::finalization();
    }
    IPtr<TDocumentModule> show(const QString& Name, const QByteArray& Bytes)
    {
        QFile f(dir.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        f.close();
        return kx::showModule(dir.filePath(Name));
    }
    // A person fills the dialog and presses OK.
    static kx::DialogAnswer fill(const QString& Text, const QString& Priority, const QString& Owner,
                                 const QString& Category)
    {
        kx::DialogAnswer a;
        // Captures by value, since the lambda runs when the form is shown, after the arguments of
        // fill are gone.
        a.onForm = [=](QWidget* Form) {
            auto* f = static_cast<TAddToDoItemForm*>(Form);
            f->Memo->setPlainText(Text);
            f->PriorityEdit->setText(Priority);
            f->cbOwner->setEditText(Owner);
            f->cbCategory->setEditText(Category);
        };
        a.press = {u"OKButton"_s};
        a.result = mrCancel; // what ends the form when OK does not
        return a;
    }
    TAction* command() { return ToDoCommands()->EditAddToDoItemCommand; }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ToDoCommandTest, TheCommandSitsInTheEditorsListAndFollowsTheFileInFront)
{
    TEditorActionList* list = EditorActionLists();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->FindAction(u"EditAddToDoItemCommand"_s), command());
    EXPECT_EQ(command()->Category(), u"Edit"_s);
    EXPECT_EQ(command()->Caption(), u"Add To-Do It&em..."_s);

    // Enabled is read after an explicit Update each time, so that it reflects the file now in
    // front.
    command()->Update();
    EXPECT_FALSE(command()->Enabled()) << "no file in front";
    show(u"notes.txt"_s, "x");
    command()->Update();
    EXPECT_FALSE(command()->Enabled()) << "a file that offers no to-do updater";
    show(u"a.cpp"_s, "int a;");
    command()->Update();
    EXPECT_TRUE(command()->Enabled());

    IDEToDoCmd::finalization();
    EXPECT_FALSE(list->FindAction(u"EditAddToDoItemCommand"_s)) << "the command leaves with the package";
    // Registers the command again, so that the finalization in TearDown finds the usual state.
    IDEToDoCmd::ProductStartup();
}

TEST_F(ToDoCommandTest, ANewItemGoesToTheCursorInTheFilesLanguage)
{
    const IPtr<TDocumentModule> pas = show(u"u.pas"_s, "unit u;\nbegin end.\n");
    pas->Buffer()->View(0)->SetCursorPos({.Col = 1, .Line = 2});
    // The text holds a closing brace, which would end a brace comment early, so the (* *) form is
    // expected. Priority 2 and owner Ann become "2 -oAnn"; the empty category leaves no "-c"
    // behind.
    kx::DialogScript::push(fill(u" check } this"_s, u"2"_s, u"Ann"_s, {}));
    command()->Execute();
    EXPECT_EQ(pas->Buffer()->Text(), u"unit u;\n(*TODO 2 -oAnn : check } this*)begin end.\n"_s);

    const IPtr<TDocumentModule> c = show(u"c.c"_s, "int a;\n");
    kx::DialogScript::push(fill(u" x"_s, u"0"_s, {}, u"UI"_s));
    command()->Execute();
    EXPECT_EQ(c->Buffer()->Text(), u"/*TODO -cUI : x*/int a;\n"_s);

    kx::DialogScript::push(mrCancel);
    command()->Execute();
    EXPECT_EQ(c->Buffer()->Text(), u"/*TODO -cUI : x*/int a;\n"_s) << "Cancel adds nothing";

    // The next Add starts from the last confirmed values.
    QString prefilled;
    // This answer presses no button: it only reads what the form was prefilled with, then cancels.
    // The earlier cancelled run must not have replaced " x" and "UI".
    kx::DialogAnswer look;
    look.onForm = [&](QWidget* Form) {
        prefilled = static_cast<TAddToDoItemForm*>(Form)->Memo->toPlainText() + u'|'
                    + static_cast<TAddToDoItemForm*>(Form)->cbCategory->currentText();
    };
    look.result = mrCancel;
    kx::DialogScript::push(look);
    EXPECT_EQ(AddToDoItemForm()->Add(), QString());
    EXPECT_EQ(prefilled, u" x|UI"_s);
    EXPECT_TRUE(AppIniFile()->ValueExists(u"ToDo List"_s, u"AddTodoDialogHeight"_s));
    EXPECT_TRUE(AppIniFile()->ValueExists(u"ToDo List"_s, u"AddTodoDialogWidth"_s));
}

TEST_F(ToDoCommandTest, APriorityOutsideZeroToFiveKeepsTheDialogOpen)
{
    // 6 and -1 lie just outside either end of the range, and "x" is no number at all.
    for (const QString& priority : {u"6"_s, u"-1"_s, u"x"_s}) {
        SCOPED_TRACE(priority.toStdString());
        // Without this, the warning recorded for the previous priority would satisfy the check for
        // this one.
        kx::DialogScript::clearAsked();
        kx::DialogScript::push(fill(u"y"_s, priority, {}, {}));
        EXPECT_EQ(AddToDoItemForm()->Add(), QString()) << "the form stays open until cancelled";
        bool warned = false;
        for (const kx::DialogRecord& r : kx::DialogScript::asked())
            if (r.text == u"Priority must be between 0 and 5."_s) warned = true;
        EXPECT_TRUE(warned);
    }
}

TEST_F(ToDoCommandTest, EditChangesTheCommentOrNothing)
{
    // The text spans a CR LF. A plain-text edit hands its line breaks back as LF, so comparing the
    // raw strings would see a change where the user made none.
    const IPtr<TDocumentModule> m = show(u"e.pas"_s, "a { TODO -cUI : x\r\ny } b");
    IPtr<TSourceToDoManager> manager(new TSourceToDoManager(m->FileName(), {}, false));
    manager->Parse();
    ASSERT_EQ(manager->GetItemCount(), 1);
    EXPECT_TRUE(manager->GetItem(0)->CanEdit());

    kx::DialogAnswer same;
    // Without onForm the form keeps the values it took from the item, and OK confirms them as they
    // are.
    same.press = {u"OKButton"_s};
    kx::DialogScript::push(same);
    EXPECT_TRUE(manager->GetItem(0)->Edit());
    EXPECT_EQ(m->Buffer()->Text(), u"a { TODO -cUI : x\r\ny } b"_s) << "nothing changed, nothing written";

    kx::DialogAnswer changed = fill(u" z "_s, u"3"_s, u"Bob"_s, u"Core"_s);
    // Keeps a copy of the first filler before onForm is replaced; the new lambda calls that copy
    // and adds the check box, which fill does not set.
    auto fillIn = changed.onForm;
    changed.onForm = [fillIn](QWidget* Form) {
        fillIn(Form);
        static_cast<TAddToDoItemForm*>(Form)->CheckedBox->setChecked(true);
    };
    kx::DialogScript::push(changed);
    EXPECT_TRUE(manager->GetItem(0)->Edit());
    // The blank after the opening brace stays, while everything from the keyword to the closing
    // brace is replaced. The text " z " keeps both its blanks.
    EXPECT_EQ(m->Buffer()->Text(), u"a { DONE 3 -oBob -cCore : z } b"_s);
    EXPECT_FALSE(AddToDoItemForm()->Edit({})) << "no item";
}
