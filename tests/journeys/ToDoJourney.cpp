// Journey: to-do comments in the running host.  With every package loaded,
// a person in a Pascal editor runs the editor's Add To-Do Item command,
// fills the dialog and finds the comment at the cursor; the item is then
// found in the file and edited through the same dialog, which rewrites
// only its comment.  The active project's to-do file takes an item of its
// own without opening an editor, and that item is edited and deleted.
// Then View > To-Do List opens the To-Do List window docked in the host's
// main window over the active project: it lists the project's to-do
// comments, sorts by a header click, ticks an item off in its editor,
// hides an owner through the filter dialog and copies the list as an
// HTML table.
#include "JourneyHost.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/Idetodointf.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/PascalUnitManager.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableView>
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

// What a round of settling waits for at most on the parse thread: a guard
// against a hang, not a time anything is expected to take.
constexpr int kParseHangGuardMs = 10 * 60 * 1000;

// One round: the host's idle work (which wakes the parse thread for what
// changed), the parse thread's run of it, and the window's hearing of the
// list's update (a queued call the parse posts before it ends).
void settleRound(JourneyHost& Host)
{
    Host.idle();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Pasmgr::ParseThread().WaitIdle(kParseHangGuardMs));
    QCoreApplication::processEvents();
}

// Rounds until the window shows what Done looks for: each round waits on
// the parse thread's events, never on the clock, and a parse that the
// window's showing or an idle wake asks for late only takes another round.
template <class Predicate>
void settle(JourneyHost& Host, Predicate Done)
{
    for (int round = 0; round < 50; ++round) {
        settleRound(Host);
        if (::testing::Test::HasFatalFailure() || Done()) return;
    }
}

void settle(JourneyHost& Host)
{
    for (int round = 0; round < 3; ++round) settleRound(Host);
}

QStringList column(QAbstractItemModel* Model, int Column)
{
    QStringList r;
    for (int i = 0; i < Model->rowCount(); ++i) r << Model->index(i, Column).data().toString();
    return r;
}

// A left click of a person at a point of the widget.
void clickAt(QWidget* Widget, QPoint At)
{
    const QPointF local(At), global(Widget->mapToGlobal(At));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Widget, &press);
    QCoreApplication::sendEvent(Widget, &release);
}

TDockableToolbarForm* toDoWindow()
{
    for (TDockableToolbarForm* f : kx::dockableToolbarForms())
        if (f->DeskSection() == QStringLiteral("ToDo List")) return f;
    return nullptr;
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
    kx::DialogScript::push(
        fillToDo(QStringLiteral(" draw the circle"), QStringLiteral("2"), QStringLiteral("Ann"), false));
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

    // The file is one module the host keeps without an editor: saving
    // everything, and the module's own forced save, keep the item.
    const IPtr<TDocumentModule> todoModule = kx::findModule(todo);
    ASSERT_TRUE(todoModule);
    EXPECT_FALSE(todoModule->Shown());
    EXPECT_TRUE(kx::saveAllModules());
    todoModule->Save(false, true);
    EXPECT_EQ(readFile(todo), QByteArray("{DONE 1 : called}\r\n"));
    projectItems->Parse();
    projectItems->GetItem(0)->Delete();
    EXPECT_EQ(readFile(todo), QByteArray("\r\n"));

    // Renamed with the project, the file keeps its items.
    projectItems->AddItem(0, kx::FormatItem(QStringLiteral(" ship it"), {}, {}, 0, false));
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    const QString renamed = work.filePath(QStringLiteral("Proj2.todo"));
    EXPECT_EQ(kx::projectRenameItems(configurable, work.filePath(QStringLiteral("Proj2.oproj"))), QStringList{renamed});
    EXPECT_FALSE(QFile::exists(todo));
    EXPECT_EQ(readFile(renamed), QByteArray("\r\n{TODO : ship it}\r\n"));
    ASSERT_TRUE(kx::findModule(renamed));
    EXPECT_FALSE(kx::findModule(renamed)->Shown());
    kx::DialogScript::clear();
}

} // namespace journeys

namespace journeys {

TEST(Journey, TheToDoListWindowListsTheActiveProjectsItems)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    auto write = [&](const QString& Name, const QByteArray& Text) {
        QFile f(work.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        return work.filePath(Name);
    };
    const QString shapes =
        write(QStringLiteral("Shapes.pas"), "unit Shapes;\n{TODO 2 -oAnn -cDraw : draw the circle}\ninterface\n// todo "
                                            "1 -oBob: a <b>bold</b> & plain note\nimplementation\nend.\n");
    const QString colors =
        write(QStringLiteral("Colors.pas"), "unit Colors;\n{DONE 3 -oAnn : pick the palette}\nend.\n");
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    kx::DialogScript::clear();

    // A project with the two units becomes the active project.
    const IPtr<IOTAProject> project = kx::newProject(work.filePath(QStringLiteral("Paint.oproj")));
    auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(configurable);
    configurable->AddFile(shapes);
    configurable->AddFile(colors);
    kx::openProject(project);

    // View > To-Do List: the window, docked in the main window.
    ASSERT_TRUE(host.menuItem(QStringLiteral("ViewToDoListItem"))) << "the View menu offers the list";
    ASSERT_TRUE(host.click(QStringLiteral("ViewToDoListItem")));
    TDockableToolbarForm* window = toDoWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->DockWidget());
    EXPECT_EQ(window->DockWidget()->parentWidget(), kx::hostMainWindow());
    EXPECT_TRUE(window->Widget()->isVisible());
    auto* grid = window->Widget()->findChild<QTableView*>(QStringLiteral("Grid"));
    ASSERT_TRUE(grid);
    QAbstractItemModel* model = grid->model();
    auto* pending = window->Widget()->findChild<QLabel*>(QStringLiteral("StatusPending"));
    ASSERT_TRUE(pending);
    settle(host, [&] { return model->rowCount() == 3; });
    EXPECT_EQ(window->DockWidget()->windowTitle(), QStringLiteral("To-Do List - Paint"));
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(column(model, 3), (QStringList{QStringLiteral("Ann"), QStringLiteral("Ann"), QStringLiteral("Bob")}))
        << "module order: Colors.pas, then Shapes.pas in file order";
    EXPECT_EQ(window->Widget()->findChild<QLabel*>(QStringLiteral("StatusItems"))->text(),
              QStringLiteral("3 items (0 hidden)"));
    EXPECT_EQ(window->Widget()->findChild<QLabel*>(QStringLiteral("StatusPending"))->text(),
              QStringLiteral("2 items pending"));

    // A click on the priority header sorts by priority.
    grid->horizontalHeader()->sectionClicked(1);
    settle(host, [&] {
        return column(model, 1) == QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    });
    EXPECT_EQ(column(model, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    // Shapes.pas opened in the editor: its items can be ticked off there.
    const IPtr<TDocumentModule> module = kx::showModule(shapes);
    settle(host);
    const QModelIndex draw = model->index(1, 0);
    ASSERT_EQ(draw.data().toString(), QStringLiteral("draw the circle"));
    const QRect box = grid->visualRect(draw);
    clickAt(grid->viewport(), box.topLeft() + QPoint(6, box.height() / 2));
    settle(host, [&] { return pending->text() == QStringLiteral("1 items pending"); });
    EXPECT_TRUE(module->Buffer()->Text().contains(QStringLiteral("{DONE 2 -oAnn -cDraw : draw the circle}")))
        << module->Buffer()->Text().toStdString();
    EXPECT_EQ(window->Widget()->findChild<QLabel*>(QStringLiteral("StatusPending"))->text(),
              QStringLiteral("1 items pending"));

    // The filter dialog hides Bob.
    kx::DialogAnswer hideBob;
    hideBob.onForm = [](QWidget* Form) {
        auto* list = Form->findChild<QListWidget*>(QStringLiteral("CheckList"));
        for (QListWidgetItem* i : list->findItems(QStringLiteral("Bob"), Qt::MatchExactly))
            i->setCheckState(Qt::Unchecked);
    };
    hideBob.press = {QStringLiteral("btnOK")};
    hideBob.result = mrCancel;
    kx::DialogScript::push(hideBob);
    TAction* owners = nullptr;
    for (TAction* a : window->findChildren<TAction*>())
        if (a->Name() == QStringLiteral("FilterOwnersAction")) owners = a;
    ASSERT_TRUE(owners);
    ASSERT_TRUE(owners->Execute());
    settle(host, [&] { return model->rowCount() == 2; });
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(window->Widget()->findChild<QLabel*>(QStringLiteral("StatusItems"))->text(),
              QStringLiteral("3 items (1 hidden)"));

    // Copy As HTML Table: one row per listed item, values escaped.
    TAction* copy = nullptr;
    for (TAction* a : window->findChildren<TAction*>())
        if (a->Name() == QStringLiteral("CopyAsTableAction")) copy = a;
    ASSERT_TRUE(copy);
    copy->Update();
    ASSERT_TRUE(copy->Execute());
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clip);
    const QString html = clip->html();
    EXPECT_EQ(html.count(QStringLiteral("<TR>")), 3) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<CAPTION>Paint.oproj</CAPTION>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Completed</TD>")));
    kx::DialogScript::clear();
    kx::closeAllProjects();
}

} // namespace journeys
