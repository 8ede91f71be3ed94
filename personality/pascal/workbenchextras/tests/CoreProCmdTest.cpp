// The package's command module: the start-up's menu places by the host's
// anchors, the Modules View auto-close entry and the class-model hooks, the
// module-load breakpoint command, the run commands (Load Process, Attach to
// Process, Run Until Return with its tool-bar button) and their enable
// rules, the Inspect commands of the Run menu and the editor, and the call
// stack's locals hook and the can-inspect query, set and withdrawn again.
#include "workbenchextras/CoreProCmd.h"
#include "workbenchextras/ClassExplorerModel.h"
#include "workbenchextras/LocalVars.h"
#include "workbenchextras/ModViewAdd.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DbkStubs.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/LoadProcessDlg.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ToolBars.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Runs the package's command module against the host's main menu, tool bars and debugger manager,
// with fake debuggers, processes and threads that report whatever commands a test sets. The menu
// tests call ProductStartup and then ask which item stands before or above another. The command
// tests make a command module of their own and update an action before reading whether it is
// enabled. Dialogs are answered from a script that must be filled before the command runs. Much of
// this state is global, so the fixture's TearDown puts it back after each test.
TMenuItem* cpcItem(const char* Name, TMenuItem* Parent)
{
    auto* i = new TMenuItem(Application());
    i->SetName(QString::fromLatin1(Name));
    i->SetCaption(QString::fromLatin1(Name));
    Parent->Add(i);
    return i;
}

// Answers an empty name both for an item that is missing and for one without a parent.
QString cpcParent(const char* Item)
{
    TMenuItem* i = kx::HostMainMenu()->FindItem(QString::fromLatin1(Item));
    return i && i->Parent() ? i->Parent()->Name() : QString();
}

// Answers the name of the item directly before this one, or an empty name when the item is
// missing, has no parent or comes first. A match with an expected name thus proves both that the
// item exists and where it stands.
QString cpcPrevious(const char* Item)
{
    TMenuItem* i = kx::HostMainMenu()->FindItem(QString::fromLatin1(Item));
    if (!i || !i->Parent() || i->MenuIndex() == 0) return {};
    return i->Parent()->Items(i->MenuIndex() - 1)->Name();
}

// While it is registered, the module-load breakpoint command is visible; the last check of that
// test shows the command hidden again without it.
class TCpcDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Core Commands Test Debugger"); }
    bool DoSupportsModuleLoadBreakpoints() override { return true; }
};

// A process whose run commands the test sets.
class TCpcProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    // Sets of bits in which bit n stands for the command numbered n, as in 1u <<
    // pdcRunUntilReturn. Both start empty, so a new process offers no command.
    std::uint32_t supported = 0, enabled = 0;

protected:
    std::uint32_t DoGetSupportedDebugCommands() override { return supported; }
    std::uint32_t DoGetEnabledDebugCommands() override { return enabled; }
};

// Can load processes from the start but reports no attach commands until a test sets some, so the
// two rules can be checked apart.
class TCpcRunDebugger : public TNativeDebugger {
public:
    std::uint32_t attach = 0;

protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Core Commands Run Debugger"); }
    std::uint32_t DoGetSupportedAttachCommands() override { return attach; }
    // Answers a factory, so NewProcess on this debugger yields a TCpcProcess; the cast in the
    // run-command test depends on that.
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TCpcProcess(d); };
    }
};

// Counts the calls that get through to the kernel thread, which shows whether Run Until Return
// really acted or was stopped by its enable state.
class TCpcStepThread : public TDbkThreadStub {
public:
    int returns = 0;
    DbkResult returnFromFunction() override
    {
        ++returns;
        return DBK_OK;
    }
};

class CoreProCmdTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Processes are first reported gone and then released; the release only concerns processes
        // already marked as gone.
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        // The handler a test installs captures that test's local list, so it must not outlive the
        // test.
        OnInspect = nullptr;
        kx::resetEditWindows();
        kx::resetToolBars();
        // Some tests have already called this themselves, so a second call has to be harmless. The
        // class-model hooks that ProductStartup installs are withdrawn separately by the next
        // line.
        CoreProCmd::finalization();
        ClassExplorerModel::finalization();
        // The auto-close entry lives in the debugger manager and would otherwise carry over into
        // the next test.
        DebugMgr().AutoCloseDebugViews.removeAll(QStringLiteral("Modules View"));
        // True restores a menu that has the anchors, whatever menu the test worked with.
        kx::resetMainMenu(true);
        kx::DialogScript::clear();
    }
};

} // namespace

TEST_F(CoreProCmdTest, TheViewsFollowWatchesAndTheStartUpRunsOnce)
{
    kx::resetMainMenu(true);
    ASSERT_EQ(CoreProCmd::Commands(), nullptr);
    CoreProCmd::ProductStartup();
    CoreProCmd::TCoreProCommands* c = CoreProCmd::Commands();
    ASSERT_NE(c, nullptr);
    // A second start-up keeps the module it finds; the pointer compared below is still the first
    // one.
    CoreProCmd::ProductStartup();
    EXPECT_EQ(CoreProCmd::Commands(), c);
    // Each view is placed after the one before it, which gives Watches, Local Variables, Threads,
    // Event Log, Modules. A wrong place for one item therefore shows in the check of that item or
    // of its follower.
    EXPECT_EQ(cpcPrevious("ViewLocalVariablesItem"), QStringLiteral("ViewWatchesItem"));
    EXPECT_EQ(cpcPrevious("ViewThreadsItem"), QStringLiteral("ViewLocalVariablesItem"));
    EXPECT_EQ(cpcPrevious("ViewEventLogItem"), QStringLiteral("ViewThreadsItem"));
    EXPECT_EQ(cpcPrevious("ViewModulesItem"), QStringLiteral("ViewEventLogItem"));
    EXPECT_EQ(cpcPrevious("RunInspectItem"), QStringLiteral("RunInspectSeparator"));
    EXPECT_FALSE(cpcParent("RunAddModuleLoadBreakpointItem").isEmpty());
    EXPECT_EQ(kx::HostMainMenu()->FindItem(QStringLiteral("ViewModulesItem"))->Action(), c->DebugModulesCommand);
    EXPECT_TRUE(DebugMgr().ViewClosesWhenDebuggingEnds(QStringLiteral("Modules View")));
    EXPECT_TRUE(ClassExplorerModel::ProjectNotifierHooks());
    EXPECT_GE(CoreProCmd::ModulesTabImageIndex(), c->DebugModulesCommand->ImageIndex());
    CoreProCmd::finalization();
    EXPECT_EQ(CoreProCmd::Commands(), nullptr);
}

TEST_F(CoreProCmdTest, WithoutTheAnchorsTheItemsAreMadeAndBecomeChildren)
{
    // False gives a menu without the anchors. The four items added below are the few that the
    // start-up cannot do without or uses for orientation in this case.
    kx::resetMainMenu(false);
    TMenuItem* root = kx::HostMainMenu()->Items();
    TMenuItem* views = cpcItem("ViewsMenu", root);
    cpcItem("ViewDesktopsMenu", views);
    TMenuItem* run = cpcItem("RunMenu", root);
    cpcItem("RunInspectSeparator", run);
    CoreProCmd::ProductStartup();
    ASSERT_NE(CoreProCmd::Commands(), nullptr);
    // The start-up makes both items itself, so the views menu ends with Debug, Tool Windows,
    // Desktops in this order.
    EXPECT_EQ(cpcPrevious("ViewDesktopsMenu"), QStringLiteral("ViewToolWindowsItem"));
    EXPECT_EQ(cpcPrevious("ViewToolWindowsItem"), QStringLiteral("ViewDebugItem"));
    // With no Watches item to follow, the first view goes into the new ViewDebugItem and the
    // others line up behind it.
    EXPECT_EQ(cpcParent("ViewLocalVariablesItem"), QStringLiteral("ViewDebugItem"));
    EXPECT_EQ(cpcPrevious("ViewModulesItem"), QStringLiteral("ViewEventLogItem"));
    // The Add Breakpoint submenu is made in the Run menu first, and the module-load item then
    // becomes its child.
    EXPECT_EQ(cpcParent("RunAddBreakItem"), QStringLiteral("RunMenu"));
    EXPECT_EQ(cpcParent("RunAddModuleLoadBreakpointItem"), QStringLiteral("RunAddBreakItem"));
}

TEST_F(CoreProCmdTest, TheModuleLoadBreakpointCommandAddsTheFileName)
{
    TCpcDebugger debugger;
    DebugMgr().RegisterDebugger(&debugger);
    CoreProCmd::TCoreProCommands c;
    c.RunAddModuleLoadBreakpointCommandUpdate();
    EXPECT_TRUE(c.RunAddModuleLoadBreakpointCommand->Visible());
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [](QWidget* f) {
                                                auto* form = static_cast<ModViewAdd::TAddModuleForm*>(f);
                                                EXPECT_EQ(form->windowTitle(),
                                                          QStringLiteral("Add Module Load Breakpoint"));
                                                // The folder does not exist, yet the name is
                                                // accepted, because this form does not ask for an
                                                // existing file. The space and the non-ASCII letters
                                                // must come through unchanged.
                                                form->SetModuleName(QStringLiteral("/no where/lib ünï.so"));
                                            },
                                            {QStringLiteral("OKButton")},
                                            {}});
    c.RunAddModuleLoadBreakpointCommandExecute();
    // Only the file-name part is kept: "/no where/lib ünï.so" becomes "lib ünï.so".
    EXPECT_TRUE(debugger.HasModuleLoadBreakpoint(QStringLiteral("lib ünï.so")));
    // Toggling a name that is already set takes the breakpoint out again.
    debugger.ToggleModuleLoadBreakpoint(QStringLiteral("lib ünï.so"));
    DebugMgr().UnregisterDebugger(&debugger);
    c.RunAddModuleLoadBreakpointCommandUpdate();
    EXPECT_FALSE(c.RunAddModuleLoadBreakpointCommand->Visible());
}

TEST_F(CoreProCmdTest, TheCallStacksLocalsMakeTheWindowAndFocusOnlyWhenAsked)
{
    CoreProCmd::TCoreProCommands c;
    // Starts as false so that the true below must come from the query.
    bool can = false;
    c.CanInspectQuery(can);
    EXPECT_TRUE(can);
    // With false the window is made but stays hidden; the same call with true further down shows
    // it.
    c.CallStackViewLocals(3, false);
    ASSERT_TRUE(c.LocalVarsWindow);
    EXPECT_FALSE(c.LocalVarsWindow->isVisible());
    c.CallStackViewLocals(2, true);
    EXPECT_TRUE(c.LocalVarsWindow->isVisible());
}

TEST_F(CoreProCmdTest, TheRunCommandsTheButtonTheEditorInspectAndTheHooksComeAndGo)
{
    kx::resetMainMenu(true);
    kx::resetToolBars();
    CoreProCmd::ProductStartup();
    CoreProCmd::TCoreProCommands* c = CoreProCmd::Commands();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(cpcPrevious("LoadProcessItem"), QStringLiteral("RunParametersItem"));
    EXPECT_EQ(cpcPrevious("AttachtoProcessItem"), QStringLiteral("LoadProcessItem"));
    EXPECT_EQ(cpcPrevious("RunUntilReturnItem"), QStringLiteral("RunGotoCursorItem"));
    // Menu item and tool-bar button share one action, so a single update sets the state of both.
    EXPECT_EQ(kx::HostMainMenu()->FindItem(QStringLiteral("RunUntilReturnItem"))->Action(), c->RunUntilReturnCommand);
    // The button follows Step Over on the Debug tool bar.
    TToolBar* bar = kx::HostToolBar(QStringLiteral("DebugToolBar"));
    const TToolButton* button = bar->FindButton(QStringLiteral("RunUntilReturnButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Action(), c->RunUntilReturnCommand);
    EXPECT_EQ(bar->Buttons(button->Index() - 1)->Name(), QStringLiteral("RunStepOverButton"));
    // The editor's Inspect actions are in the editor action list with their images after its others.
    EXPECT_EQ(c->DebugInspectCommand->ActionList(), EditorActionLists());
    EXPECT_EQ(c->DebugDebugInspectCommand->ActionList(), EditorActionLists());
    // Both Inspect actions use the same image; the 8 is taken from both sides and cancels out.
    EXPECT_EQ(c->DebugInspectCommand->ImageIndex() - 8, c->DebugDebugInspectCommand->ImageIndex() - 8);
    // Comes down to the image index being Count - 1, the last image in the list. With 20 images
    // the index is 19, and 20 - 9 equals 19 - 8.
    EXPECT_EQ(EditorActionLists()->Images()->Count() - 9, c->DebugInspectCommand->ImageIndex() - 8);
    EXPECT_EQ(c->DebugInspectCommand->Category(), QStringLiteral("Debug.DebugInspectCommand"));
    // The hooks point at the module.
    ASSERT_TRUE(OnCallStackViewLocals);
    // Goes through the global hook instead of the module's method, which proves that the hook
    // leads to this module's window.
    OnCallStackViewLocals(nullptr, 2, false);
    ASSERT_TRUE(c->LocalVarsWindow);
    EXPECT_FALSE(c->LocalVarsWindow->isVisible());
    ASSERT_TRUE(DebugMgr().OnCanInspect);
    EXPECT_TRUE(DebugMgr().InspectingSupported());

    // Unloading takes all of it away again.
    const int actions = EditorActionLists()->ActionCount();
    CoreProCmd::finalization();
    EXPECT_FALSE(OnCallStackViewLocals);
    EXPECT_FALSE(DebugMgr().OnCanInspect);
    EXPECT_EQ(bar->FindButton(QStringLiteral("RunUntilReturnButton")), nullptr);
    // The action list belongs to the editor and stays; just the two Inspect actions leave it, so a
    // count of 12 would become 10.
    EXPECT_EQ(EditorActionLists()->ActionCount(), actions - 2);
    EXPECT_EQ(kx::HostMainMenu()->FindItem(QStringLiteral("LoadProcessItem")), nullptr);
}

TEST_F(CoreProCmdTest, ADebugToolBarWithoutStepOverGetsNoRunUntilReturnButton)
{
    kx::resetToolBars();
    // Deleting the button also takes it out of the bar, so the start-up no longer finds its
    // anchor. Other than a missing menu anchor, this does not make the start-up fail.
    delete kx::HostToolBar(QStringLiteral("DebugToolBar"))->FindButton(QStringLiteral("RunStepOverButton"));
    CoreProCmd::ProductStartup();
    ASSERT_NE(CoreProCmd::Commands(), nullptr);
    // The field stays null in this case, so code that uses the button has to check it.
    EXPECT_EQ(CoreProCmd::Commands()->RunUntilReturnButton, nullptr);
    EXPECT_EQ(kx::HostToolBar(QStringLiteral("DebugToolBar"))->FindButton(QStringLiteral("RunUntilReturnButton")),
              nullptr);
}

TEST_F(CoreProCmdTest, TheRunCommandsFollowTheDebuggerManager)
{
    CoreProCmd::TCoreProCommands c;
    // The actions do not follow the debugger manager by themselves here, so this must run after
    // each change of hooks, debugger or process and before the states are read.
    auto update = [&c] {
        for (TAction* a : {c.LoadProcessCommand, c.AttachToProcessCommand, c.RunUntilReturnCommand, c.RunInspectCommand,
                           c.DebugInspectCommand})
            a->Update();
    };
    // No debugger, no process: nothing to load or attach; Run Until Return
    // shown but off; inspecting offered by the can-inspect query only.
    update();
    EXPECT_FALSE(c.LoadProcessCommand->Enabled());
    EXPECT_FALSE(c.AttachToProcessCommand->Enabled());
    EXPECT_TRUE(c.RunUntilReturnCommand->Visible());
    EXPECT_FALSE(c.RunUntilReturnCommand->Enabled());
    EXPECT_FALSE(c.DebugInspectCommand->Visible());
    // Sets the can-inspect query, which alone makes Inspect visible; it stays disabled until there
    // is a stopped process.
    c.SetHooks();
    update();
    EXPECT_TRUE(c.DebugInspectCommand->Visible());
    EXPECT_FALSE(c.DebugInspectCommand->Enabled());

    TCpcRunDebugger debugger;
    DebugMgr().RegisterDebugger(&debugger);
    update();
    // A registered debugger is enough to offer Load Process, while Attach to Process also needs
    // the debugger to report attach commands.
    EXPECT_TRUE(c.LoadProcessCommand->Enabled());
    EXPECT_FALSE(c.AttachToProcessCommand->Enabled()); // it does not attach
    debugger.attach = 0x0E;
    update();
    EXPECT_TRUE(c.AttachToProcessCommand->Enabled());

    // A stopped process: the process's own command sets rule Run Until Return.
    auto* p = static_cast<TCpcProcess*>(DebugMgr().NewProcess(&debugger));
    Debug::TThread* t = DebuggerKernel()->ntfyNewThread(p, 3);
    auto* kernel = new TCpcStepThread;
    // The thread now holds the kernel object, so the plain pointer is good for reading the counter
    // only as long as the thread keeps it.
    t->DbkThread = IPtr<IDbkThread>(kernel);
    DebuggerKernel()->ntfyThread(t, tnStopped);
    // The supported bit decides whether the command is visible, and being enabled takes both bits.
    // In the last row the enabled bit is set without the supported one, and the command stays
    // hidden and off.
    const struct {
        std::uint32_t Supported, Enabled;
        bool Visible, On;
    } cases[] = {{0, 0, false, false},
                 {1u << pdcRunUntilReturn, 0, true, false},
                 {1u << pdcRunUntilReturn, 1u << pdcRunUntilReturn, true, true},
                 {1u << pdcPause, 1u << pdcRunUntilReturn, false, false}};
    for (const auto& k : cases) {
        p->supported = k.Supported;
        p->enabled = k.Enabled;
        update();
        EXPECT_EQ(c.RunUntilReturnCommand->Visible(), k.Visible) << k.Supported << " " << k.Enabled;
        EXPECT_EQ(c.RunUntilReturnCommand->Enabled(), k.On) << k.Supported << " " << k.Enabled;
        // Executed in every row on purpose: a disabled action must do nothing, so of the four runs
        // only the third reaches the thread.
        c.RunUntilReturnCommand->Execute();
    }
    EXPECT_EQ(kernel->returns, 1); // only where it was enabled
    EXPECT_TRUE(c.DebugInspectCommand->Enabled());
    EXPECT_TRUE(c.RunInspectCommand->Enabled());

    // Run's Inspect asks for the expression; the editor's inspects at the caret
    // of the window in front.
    QStringList inspected;
    OnInspect = [&](TDebugger*, const QString& e) { inspected << e; };
    // The answer must be waiting before the command runs, since Execute asks for the expression
    // straight away.
    kx::DialogScript::pushText(QStringLiteral("counter"));
    c.RunInspectCommand->Execute();
    EXPECT_EQ(inspected, QStringList{QStringLiteral("counter")});
    // This module was not made by ProductStartup, so its editor actions have to be placed by hand.
    c.PlaceEditorActions();
    c.DebugInspectCommand->Execute(); // no window: nothing
    TEditWindow* w = kx::newEditWindow();
    c.DebugDebugInspectCommand->Execute();
    // The editor's Inspect does not ask for an expression; it hands the editor one command to run
    // at the caret.
    EXPECT_EQ(w->Editor()->ExecutedCommands, QStringList{sInspectAtCursor});
    DebugMgr().UnregisterDebugger(&debugger);
}

TEST_F(CoreProCmdTest, LoadProcessGoesThroughTheHostsDialog)
{
    TCpcRunDebugger debugger;
    DebugMgr().RegisterDebugger(&debugger);
    CoreProCmd::TCoreProCommands c;
    c.LoadProcessCommand->Update();
    ASSERT_TRUE(c.LoadProcessCommand->Enabled());
    // A program that does not exist is refused in the dialog; Cancel starts nothing.
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [](QWidget* f) {
                                                // The path does not exist, so the Load button leads
                                                // to a message and no process is started.
                                                static_cast<TLoadProcessDlg*>(f)->ProgramEdit->setEditText(
                                                    QStringLiteral("/no where/prög"));
                                            },
                                            {QStringLiteral("LoadButton")},
                                            {}});
    c.LoadProcessCommand->Execute();
    EXPECT_EQ(DebugMgr().GetProcessCount(), 0);
    QStringList texts;
    for (const kx::DialogRecord& r : kx::DialogScript::asked()) texts << r.text;
    EXPECT_TRUE(texts.contains(sProgramNotFound.arg(QStringLiteral("/no where/prög")))) << qPrintable(texts.join('|'));
    // The base process class starts nothing: the failure is told.
    kx::DialogScript::clear();
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [](QWidget* f) {
                                                // The test program's own path is certain to exist,
                                                // so the dialog accepts it and the failure comes
                                                // from the loading itself.
                                                static_cast<TLoadProcessDlg*>(f)->ProgramEdit->setEditText(
                                                    QCoreApplication::applicationFilePath());
                                            },
                                            {QStringLiteral("LoadButton")},
                                            {}});
    c.LoadProcessCommand->Execute();
    // A process that failed to load must not remain in the manager's list.
    EXPECT_EQ(DebugMgr().GetProcessCount(), 0);
    EXPECT_TRUE(kx::DialogScript::asked().last().text.startsWith(QStringLiteral("Unable to load process")));
    DebugMgr().UnregisterDebugger(&debugger);
}

TEST_F(CoreProCmdTest, AFailedStartUpFreesTheModuleAndWithdrawsItsHooks)
{
    // A main menu without any of the anchors: the first insertion raises.
    kx::resetMainMenu(false);
    // The exception must reach the caller, but only after the half-built module has been taken
    // down, which the checks below confirm.
    EXPECT_THROW(CoreProCmd::ProductStartup(), Exception);
    EXPECT_EQ(CoreProCmd::Commands(), nullptr);
    // The hooks lead into the module, so left in place they would call into an object that no
    // longer exists.
    EXPECT_FALSE(OnCallStackViewLocals);
    EXPECT_FALSE(DebugMgr().OnCanInspect);
    EXPECT_EQ(kx::HostToolBar(QStringLiteral("DebugToolBar"))->FindButton(QStringLiteral("RunUntilReturnButton")),
              nullptr);
}
