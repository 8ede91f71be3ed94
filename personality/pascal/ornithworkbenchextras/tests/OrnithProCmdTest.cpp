// Tests of the Pascal editor commands and the updaters class: where
// Complete Class at Cursor lands in the main menu, the commands' enabling
// (edit windows, projects, debugging), the editor command posted to the
// window's editor, the Code Explorer brought to the front, and the
// updaters class with its completer and one controller for the process.
#include "ornithworkbenchextras/OrnithProCmd.h"
#include "ornithworkbenchextras/UnitInfoModel.h"

#include "hostdebugkernel/Debug.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ProjectAPI.h"
#include "kxtest/QtPrinters.h"
#include "ornithhostcore/PascalUnitManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace OrnithCoreProCmd;

namespace {

// The least a debugger needs to make a process: a name and a process factory. The browser command
// test uses it to bring about the debugging state.
class OpcDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Commands Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        // The process class is a function that makes the process for a given debugger. The
        // explicit return type makes it yield the base pointer.
        return [](TDebugger* d) -> TProcess* { return new TNativeProcess(d); };
    }
};

// A module of the host: a file name.
class OpcModule : public TInterfacedObject, public Updaters::IModule {
public:
    KX_INTERFACES(Updaters::IModule)
    explicit OpcModule(QString File) : file(std::move(File)) {}
    QString GetFileName() override { return file; }
    QString file;
};

// Each test starts from a fresh main menu with no edit windows and no projects. Tests call
// ProductStartup or IDERegister themselves, because they first arrange the menu that the startup
// code will find.
class OrnithProCmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::resetMainMenu(true);
        kx::resetEditWindows();
        kx::closeAllProjects();
    }
    void TearDown() override
    {
        // This takes the module's items out of the host's menu, so it must run before that menu is
        // reset. Some tests have already called it in their body, so it must bear a second call.
        OrnithCoreProCmd::finalization();
        kx::resetEditWindows();
        kx::closeAllProjects();
        kx::resetMainMenu(true);
    }
    // The names of a menu item's siblings, in order.
    static QStringList siblings(TMenuItem* Item)
    {
        QStringList names;
        // A missing item or one without a parent gives an empty list, in which every indexOf is
        // -1.
        if (!Item || !Item->Parent()) return names;
        for (int i = 0; i < Item->Parent()->Count(); ++i) names << Item->Parent()->Items(i)->Name();
        return names;
    }
    static TMenuItem* item(const char* Name) { return kx::HostMainMenu()->FindItem(QString::fromLatin1(Name)); }
    // Adds an item named Name before the host's "HistoryMenuItem".
    static void addHostItem(const char* Name)
    {
        TMenuItem* history = item("HistoryMenuItem");
        auto* m = new TMenuItem(kx::HostMainMenu());
        m->SetName(QString::fromLatin1(Name));
        // Inserting at the history item's own index pushes that item down by one. Repeated calls
        // therefore keep their order: adding X and then Y gives X, Y, HistoryMenuItem. The history
        // item must be in the menu.
        history->Parent()->Insert(history->MenuIndex(), m);
    }
};

TEST_F(OrnithProCmdTest, CompleteClassLandsBeforeTheFirstAnchor)
{
    // Both names are in the menu, in this order, and the command must still land directly before
    // ViewParameterHintItem. The expected run is miSurroundRoot, ViewCompleteClassItem,
    // ViewParameterHintItem, HistoryMenuItem.
    addHostItem("miSurroundRoot");
    addHostItem("ViewParameterHintItem");
    ProductStartup();
    ASSERT_NE(Commands(), nullptr);
    TMenuItem* complete = Commands()->ViewCompleteClassItem;
    // Index plus one equal to the other index means direct neighbours, not merely the right order.
    const QStringList names = siblings(complete);
    EXPECT_EQ(names.indexOf(QStringLiteral("ViewCompleteClassItem")) + 1,
              names.indexOf(QStringLiteral("ViewParameterHintItem")))
        << qPrintable(names.join(QLatin1Char(' ')));
    // As the command found a place of its own, the Editor item stays in the module's popup menu
    // and the host's menu has no item of that name.
    EXPECT_EQ(Commands()->ViewEditorItem->Parent(), Commands()->PopupMenu1->Items()) << "no Editor submenu";
    EXPECT_EQ(item("ViewEditorItem"), nullptr);
    EXPECT_EQ(Commands()->ecCompleteClass->ActionList(), EditorActionLists());
}

TEST_F(OrnithProCmdTest, WithoutAnchorsAnEditorSubmenuFollowsTheHistory)
{
    ProductStartup();
    TMenuItem* editor = item("ViewEditorItem");
    // The host's menu holds the module's own item object, moved out of its popup menu, not a copy.
    ASSERT_EQ(editor, Commands()->ViewEditorItem);
    EXPECT_EQ(editor->Caption(), QStringLiteral("Editor"));
    const QStringList names = siblings(editor);
    EXPECT_EQ(names.indexOf(QStringLiteral("HistoryMenuItem")) + 1, names.indexOf(QStringLiteral("ViewEditorItem")));
    // Without an anchor the command goes into the submenu, as its only entry.
    ASSERT_EQ(editor->Count(), 1);
    EXPECT_EQ(editor->Items(0), Commands()->ViewCompleteClassItem);
    EXPECT_EQ(Commands()->ViewCompleteClassItem->Caption(), QStringLiteral("Com&plete Class at Cursor"));

    // Freeing the module takes its items out of the host's menu again.
    OrnithCoreProCmd::finalization();
    EXPECT_EQ(item("ViewEditorItem"), nullptr);
    EXPECT_EQ(Commands(), nullptr);
}

TEST_F(OrnithProCmdTest, EditorSubmenuPlacesWithoutHistoryAndJoinsTheHostsOwn)
{
    // With the history item gone too, the next place is tried: the Editor submenu goes directly
    // before EditWindowSeparator.
    delete item("HistoryMenuItem");
    ProductStartup();
    QStringList names = siblings(item("ViewEditorItem"));
    EXPECT_EQ(names.indexOf(QStringLiteral("ViewEditorItem")) + 1,
              names.indexOf(QStringLiteral("EditWindowSeparator")));
    // The second half needs a fresh start. The module takes its items out of the old menu before
    // that menu is replaced.
    OrnithCoreProCmd::finalization();

    kx::resetMainMenu(true);
    // Now the host has an item with the submenu's name. The module must use it and not add a
    // second one, so the lookup still returns the host's object and the command becomes its child.
    addHostItem("ViewEditorItem");
    TMenuItem* hostEditor = item("ViewEditorItem");
    ProductStartup();
    EXPECT_EQ(item("ViewEditorItem"), hostEditor);
    EXPECT_EQ(Commands()->ViewCompleteClassItem->Parent(), hostEditor);
}

TEST_F(OrnithProCmdTest, BrowserCommandsNeedAProjectAndNoDebugging)
{
    ProductStartup();
    TAction* browser = Commands()->ViewBrowserCommand;
    TAction* symbol = Commands()->SearchSymbolCommand;
    // Enabled tells what the last Update found. After each change of state the actions must be
    // updated before they are checked.
    browser->Update();
    symbol->Update();
    EXPECT_FALSE(browser->Enabled()) << "no project";
    EXPECT_FALSE(symbol->Enabled());
    QTemporaryDir dir;
    kx::openProject(kx::newProject(QDir(dir.path()).filePath(QStringLiteral("P.oproj"))));
    browser->Update();
    symbol->Update();
    EXPECT_TRUE(browser->Enabled());
    EXPECT_TRUE(symbol->Enabled());
    OpcDebugger debugger;
    // Making the process is enough to count as debugging; it is never started here.
    TProcess* p = debugger.NewProcess();
    ASSERT_NE(p, nullptr);
    browser->Update();
    symbol->Update();
    EXPECT_FALSE(browser->Enabled()) << "while debugging";
    EXPECT_FALSE(symbol->Enabled());
    // First the kernel is told that the process is gone, then the gone processes are released;
    // after both, the command is enabled again. This also ends the process before the local
    // debugger goes out of scope.
    DebuggerKernel()->ntfyProcGone(p);
    DebugMgr().ReleaseGoneProcesses();
    browser->Update();
    EXPECT_TRUE(browser->Enabled());
}

TEST_F(OrnithProCmdTest, CompleteClassPostsToTheWindowsEditor)
{
    ProductStartup();
    TAction* complete = Commands()->ecCompleteClass;
    complete->Update();
    EXPECT_FALSE(complete->Enabled()) << "no edit window";
    TEditWindow* first = kx::newEditWindow();
    TEditWindow* second = kx::newEditWindow();
    complete->Update();
    ASSERT_TRUE(complete->Enabled());
    EXPECT_TRUE(complete->Execute());
    // The window made last is in front and gets the command code once; the window behind it gets
    // nothing. The editor records what is posted, so the test needs no real completion.
    EXPECT_EQ(second->Editor()->PostedCommands, QList<int>{57}) << "the window in front";
    EXPECT_TRUE(first->Editor()->PostedCommands.isEmpty());
}

// Enabling needs only an edit window, but moving the focus needs the explorer's dock form and a
// current edit view as well. The test adds these one at a time and executes after each step.
TEST_F(OrnithProCmdTest, CodeExplorerCommandsFocusTheWindowsExplorer)
{
    ProductStartup();
    TAction* view = Commands()->ViewCodeExplorerCommand;
    view->Update();
    EXPECT_FALSE(view->Enabled());
    TEditWindow* w = kx::newEditWindow();
    view->Update();
    EXPECT_TRUE(view->Enabled());
    EXPECT_TRUE(view->Execute()) << "nothing happens without a view or form, but the command runs";
    // The command finds the form by this name, so a form docked under another name would not be
    // focused.
    TDockableForm* form = w->AddDockForm(sCodeExplorerFormName);
    view->Execute();
    EXPECT_FALSE(form->Focused()) << "no edit view yet";
    auto buffer = kx::openEditor(QStringLiteral("/tmp/opc/Unit1.pas"), QStringLiteral("unit Unit1;\n"));
    w->SetCurrentView(IPtr<TEditView>(buffer->View(0)));
    view->Execute();
    EXPECT_TRUE(form->Focused());
    EXPECT_TRUE(form->Visible());

    // The form is closed so that the second action has to bring it back and cannot pass on the
    // focus left by the first.
    form->Close();
    TAction* viewExplorer = Commands()->ecViewExplorer;
    viewExplorer->SetActionList(EditorActionLists());
    EXPECT_TRUE(viewExplorer->Execute());
    EXPECT_TRUE(form->Focused());
    // The fixture's TearDown does not close editors, so the test that opened one does it.
    kx::closeAllEditors();
}

TEST_F(OrnithProCmdTest, UpdatersClassCompletesAndHasOneController)
{
    OrnithCoreProCmd::IDERegister();
    EXPECT_EQ(Updaters::PascalUpdatersClassName(), OrnithProUpdaters::TProPascalUpdatersName);
    auto updaters = Updaters::CreatePascalUpdaters();
    ASSERT_TRUE(updaters);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Shapes.pas"));
    {
        // The inner block closes the file, so its text is on disk before the completer reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unit Shapes;\ninterface\ntype\n  TShape = class\n    procedure Draw;\n  end;\nimplementation\nend.\n");
    }
    IPtr<Updaters::IModule> module(new OpcModule(file));
    auto completer = Supports<OrnithProUpdaters::IClassCompleterRef>(updaters->CreateClassCompleter(module));
    ASSERT_TRUE(completer);
    // TShape declares Draw, but the implementation has no body for it, so there is something to
    // complete. The completer must name the class it worked on.
    EXPECT_TRUE(completer->Completer()->Execute(45));
    EXPECT_EQ(completer->Completer()->ClassName(), QStringLiteral("TShape"));
    EXPECT_TRUE(Supports<PasProUpdaters::ICoClassUpdaterRef>(updaters->CreateCoClassUpdater(module, {})));
    // Without a module there is nothing to complete, and the answer is null rather than a
    // completer that fails later.
    EXPECT_FALSE(updaters->CreateClassCompleter({}));

    auto controller = updaters->GetExplorerController();
    ASSERT_TRUE(controller);
    // A second request for the updaters must still lead to the same controller object, so the
    // addresses are compared.
    EXPECT_EQ(Updaters::CreatePascalUpdaters()->GetExplorerController().get(), controller.get()) << "one per process";
    // The pointer from Supports is a temporary that ends with this statement. The plain pointer
    // stays good because controller still holds the object.
    auto* explorer =
        dynamic_cast<PasModuleExplorer::TPascalModuleExplorer*>(Supports<IExplorerController>(controller).get());
    ASSERT_NE(explorer, nullptr);
    IPtr<IModuleExplorer> first = explorer->CreateExplorer(), second = explorer->CreateExplorer();
    ASSERT_TRUE(first);
    EXPECT_NE(first.get(), second.get()) << "a new model per request";
    EXPECT_TRUE(dynamic_cast<PascalParserNodes::TUnitInfoModel*>(first.get()));
    // The controller attaches the model it gives an editor to the editor's module.
    first = {};
    second = {};
    Pasmgr::ManagerCache::Clear();

    OrnithCoreProCmd::finalization();
    // Finalization also withdraws the registered class, which leaves the name empty.
    EXPECT_EQ(Updaters::PascalUpdatersClassName(), QString());
}

} // namespace
