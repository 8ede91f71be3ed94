// Journey: to-do comments in the running host.  With every package loaded,
// a person in a Pascal editor runs the editor's Add To-Do Item command,
// fills the dialog and finds the comment at the cursor; the item is then
// found in the file and edited through the same dialog, which rewrites
// only its comment.  The active project's to-do file takes an item of its
// own without opening an editor, and that item is edited and deleted.
#include "JourneyHost.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/Idetodointf.h"
#include "hostdesign/ProjectAPI.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace journeys {
namespace {

// A person fills the Add/Edit To-Do Item dialog and presses OK.
kx::DialogAnswer fillToDo(const QString& Text, const QString& Priority, const QString& Owner, bool Done)
{
    kx::DialogAnswer a;
    a.onForm = [=](QWidget* Form) {
        Form->findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->setPlainText(Text);
        Form->findChild<QLineEdit*>(QStringLiteral("PriorityEdit"))->setText(Priority);
        Form->findChild<QComboBox*>(QStringLiteral("cbOwner"))->setEditText(Owner);
        Form->findChild<QCheckBox*>(QStringLiteral("CheckedBox"))->setChecked(Done);
    };
    a.press = {QStringLiteral("OKButton")};
    a.result = mrCancel;
    return a;
}

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Journey, ToDoCommentsAreAddedAndEditedInTheEditorAndTheProjectFile)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString unit = work.filePath(QStringLiteral("Shapes.pas"));
    {
        QFile f(unit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unit Shapes;\ninterface\nimplementation\nend.\n");
    }
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    kx::DialogScript::clear();

    // The command in the editor's action list, on the unit in front.
    const IPtr<TDocumentModule> module = kx::showModule(unit);
    TEditorActionList* editorActions = EditorActionLists();
    ASSERT_TRUE(editorActions);
    TAction* add = editorActions->FindAction(QStringLiteral("EditAddToDoItemCommand"));
    ASSERT_TRUE(add) << "the to-do list's command is in the editor's action list";
    module->Buffer()->View(0)->SetCursorPos({.Col = 1, .Line = 3});
    add->Update();
    ASSERT_TRUE(add->Enabled());
    kx::DialogScript::push(fillToDo(QStringLiteral(" draw the circle"), QStringLiteral("2"), QStringLiteral("Ann"), false));
    ASSERT_TRUE(add->Execute());
    EXPECT_EQ(module->Buffer()->Text(),
        QStringLiteral("unit Shapes;\ninterface\n{TODO 2 -oAnn : draw the circle}implementation\nend.\n"));

    // The item found in the file and edited through the dialog.
    ASSERT_TRUE(CreateSourceToDoManagerProc) << "the to-do list fills the host's procedure variables";
    const IPtr<IToDoManager> manager = CreateSourceToDoManagerProc(unit, {}, false);
    manager->Parse();
    ASSERT_EQ(manager->GetItemCount(), 1);
    const IPtr<INTAToDoItem> item = manager->GetItem(0);
    EXPECT_EQ(item->GetText(), QStringLiteral(" draw the circle"));
    EXPECT_TRUE(item->CanEdit());
    kx::DialogScript::push(fillToDo(QStringLiteral(" circle drawn"), QStringLiteral("0"), QStringLiteral("Bob"), true));
    ASSERT_TRUE(item->Edit());
    EXPECT_EQ(module->Buffer()->Text(),
        QStringLiteral("unit Shapes;\ninterface\n{DONE  -oBob : circle drawn}implementation\nend.\n"));

    // The project's to-do file: made beside the project, no editor opened.
    const IPtr<IOTAProject> project = kx::newProject(work.filePath(QStringLiteral("Proj1.oproj")));
    kx::openProject(project);
    ASSERT_TRUE(CreateProjectToDoManagerProc);
    const IPtr<ISourceToDoManager> projectItems =
        Supports<ISourceToDoManager>(CreateProjectToDoManagerProc(QStringLiteral("Proj1.todo")));
    ASSERT_TRUE(projectItems);
    const int editorsBefore = int(kx::openEditors().size());
    projectItems->AddItem(0, kx::FormatItem(QStringLiteral(" call back"), {}, {}, 1, false));
    const QString todo = work.filePath(QStringLiteral("Proj1.todo"));
    EXPECT_EQ(readFile(todo), QByteArray("{TODO 1 : call back}\r\n"));
    EXPECT_EQ(int(kx::openEditors().size()), editorsBefore) << "the to-do file is not shown";
    projectItems->Parse();
    ASSERT_EQ(projectItems->GetItemCount(), 1);
    EXPECT_EQ(projectItems->GetItem(0)->GetKind(), QStringLiteral("Project To-Do file"));
    kx::DialogScript::push(fillToDo(QStringLiteral(" called"), QStringLiteral("1"), {}, true));
    ASSERT_TRUE(projectItems->GetItem(0)->Edit());
    EXPECT_EQ(readFile(todo), QByteArray("{DONE 1 : called}\r\n"));
    projectItems->Parse();
    projectItems->GetItem(0)->Delete();
    EXPECT_EQ(readFile(todo), QByteArray("\r\n"));
    kx::DialogScript::clear();
}

} // namespace journeys
