// The package's command module: the start-up's menu places by the host's
// anchors, the Modules View auto-close entry and the class-model hooks, the
// module-load breakpoint command and the call stack's locals hook.
#include "workbenchextras/ClassExplorerModel.h"
#include "workbenchextras/CoreProCmd.h"
#include "workbenchextras/LocalVars.h"
#include "workbenchextras/ModViewAdd.h"

#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/MainMenu.h"
#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Name serves as both component name and caption, so the start-up and the tests can look the item
// up by the same text. The application owns the item; Parent only lists it, at the end of its
// children.
TMenuItem* cpcItem(const char* Name, TMenuItem* Parent)
{
    auto* i = new TMenuItem(Application());
    i->SetName(QString::fromLatin1(Name));
    i->SetCaption(QString::fromLatin1(Name));
    Parent->Add(i);
    return i;
}

// An item that is missing and an item without a parent both give an empty string, so a plain
// isEmpty() check covers both cases.
QString cpcParent(const char* Item)
{
    TMenuItem* i = kx::HostMainMenu()->FindItem(QString::fromLatin1(Item));
    return i && i->Parent() ? i->Parent()->Name() : QString();
}

// Names the sibling directly above the item. A missing item, one without a parent and the first of
// its menu all give an empty string, so a misplaced item fails the comparison instead of reading
// index -1.
QString cpcPrevious(const char* Item)
{
    TMenuItem* i = kx::HostMainMenu()->FindItem(QString::fromLatin1(Item));
    if (!i || !i->Parent() || i->MenuIndex() == 0) return {};
    return i->Parent()->Items(i->MenuIndex() - 1)->Name();
}

// A debugger that says yes to module-load breakpoints, which is what makes the breakpoint command
// visible while it is registered.
class TCpcDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Core Commands Test Debugger"); }
    bool DoSupportsModuleLoadBreakpoints() override { return true; }
};

class CoreProCmdTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The module, the class-model hooks, the auto-close entry and the menu are process-wide,
        // so each has to be undone here or the next test would start with a command module already
        // made.
        CoreProCmd::finalization();
        ClassExplorerModel::finalization();
        DebugMgr().AutoCloseDebugViews.removeAll(QStringLiteral("Modules View"));
        // True brings back the menu with the host's anchors; a test that wants the bare menu asks
        // for it with false.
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
    // The second run must leave the first module in place: the pointer stays the same, and the
    // order checks below still find each item once in its row.
    CoreProCmd::ProductStartup();
    EXPECT_EQ(CoreProCmd::Commands(), c);
    // Each check starts from the item the one before it placed, so together they fix the whole run
    // Watches, Local Variables, Threads, Event Log, Modules without relying on absolute menu
    // positions.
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
    // TearDown calls finalization again, so it also has to bear being run when the module is
    // already gone.
    CoreProCmd::finalization();
    EXPECT_EQ(CoreProCmd::Commands(), nullptr);
}

TEST_F(CoreProCmdTest, WithoutTheAnchorsTheItemsAreMadeAndBecomeChildren)
{
    // Starts without the anchors and adds just two top menus, the desktops submenu and the inspect
    // separator, so the tool windows, debug and add-breakpoint parents have to be made by the
    // start-up.
    kx::resetMainMenu(false);
    TMenuItem* root = kx::HostMainMenu()->Items();
    TMenuItem* views = cpcItem("ViewsMenu", root);
    cpcItem("ViewDesktopsMenu", views);
    TMenuItem* run = cpcItem("RunMenu", root);
    cpcItem("RunInspectSeparator", run);
    CoreProCmd::ProductStartup();
    ASSERT_NE(CoreProCmd::Commands(), nullptr);
    // Read upwards from the desktops submenu, this expects ViewDebugItem, then
    // ViewToolWindowsItem, then ViewDesktopsMenu.
    EXPECT_EQ(cpcPrevious("ViewDesktopsMenu"), QStringLiteral("ViewToolWindowsItem"));
    EXPECT_EQ(cpcPrevious("ViewToolWindowsItem"), QStringLiteral("ViewDebugItem"));
    EXPECT_EQ(cpcParent("ViewLocalVariablesItem"), QStringLiteral("ViewDebugItem"));
    EXPECT_EQ(cpcPrevious("ViewModulesItem"), QStringLiteral("ViewEventLogItem"));
    EXPECT_EQ(cpcParent("RunAddBreakItem"), QStringLiteral("RunMenu"));
    EXPECT_EQ(cpcParent("RunAddModuleLoadBreakpointItem"), QStringLiteral("RunAddBreakItem"));
}

TEST_F(CoreProCmdTest, TheModuleLoadBreakpointCommandAddsTheFileName)
{
    // The manager is given the address of a local, so the debugger must be unregistered before
    // this test returns.
    TCpcDebugger debugger;
    DebugMgr().RegisterDebugger(&debugger);
    // Made directly rather than by the start-up, so Commands() stays null and no menu items are
    // placed.
    CoreProCmd::TCoreProCommands c;
    c.RunAddModuleLoadBreakpointCommandUpdate();
    EXPECT_TRUE(c.RunAddModuleLoadBreakpointCommand->Visible());
    // The answer is queued before the command runs, because the command opens the dialog itself
    // and the script fills it in from there.
    kx::DialogScript::push(kx::DialogAnswer{mrCancel, {}, {}, {},
                                            [](QWidget* f) {
                                                auto* form = static_cast<ModViewAdd::TAddModuleForm*>(f);
                                                EXPECT_EQ(form->windowTitle(),
                                                          QStringLiteral("Add Module Load Breakpoint"));
                                                // A path with a folder, spaces and non-ASCII
                                                // letters: "/no where/lib ünï.so" must arrive at the
                                                // debugger as "lib ünï.so", with the folder cut off
                                                // and the rest unchanged.
                                                form->SetModuleName(QStringLiteral("/no where/lib ünï.so"));
                                            },
                                            {QStringLiteral("OKButton")}});
    c.RunAddModuleLoadBreakpointCommandExecute();
    EXPECT_TRUE(debugger.HasModuleLoadBreakpoint(QStringLiteral("lib ünï.so")));
    debugger.ToggleModuleLoadBreakpoint(QStringLiteral("lib ünï.so"));
    DebugMgr().UnregisterDebugger(&debugger);
    // With the supporting debugger gone, the same update has to hide the command again.
    c.RunAddModuleLoadBreakpointCommandUpdate();
    EXPECT_FALSE(c.RunAddModuleLoadBreakpointCommand->Visible());
}

TEST_F(CoreProCmdTest, TheCallStacksLocalsMakeTheWindowAndFocusOnlyWhenAsked)
{
    CoreProCmd::TCoreProCommands c;
    // Starts as false so that the true checked below can only come from the query.
    bool can = false;
    c.CanInspectQuery(can);
    EXPECT_TRUE(can);
    // Without focus the window is made but stays hidden; the second call, with focus, has to show
    // it.
    c.CallStackViewLocals(3, false);
    ASSERT_TRUE(c.LocalVarsWindow);
    EXPECT_FALSE(c.LocalVarsWindow->isVisible());
    c.CallStackViewLocals(2, true);
    EXPECT_TRUE(c.LocalVarsWindow->isVisible());
}
