// The data-breakpoint dialogs and the command module: the length taken
// from the address's type size, the exception boxes, the modal results,
// adding or updating a data breakpoint, the commands' states, the hooks,
// and the menu places.
#include "win32debugextras/DataBPAdd.h"
#include "win32debugextras/FpuView.h"
#include "win32debugextras/Win32DebugProCmd.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/Basecpuframe.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/DebugMgrExt.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

using DataBPAdd::TAddDataBP;
using DataBPAdd::TModifyDataBP;

namespace {

// The type can be changed while the process lives, so a test can run the command updates again for
// another type without a new session.
class TCmdProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    std::uint8_t procType = 11;

protected:
    std::uint8_t DoGetProcType() override { return procType; }
};

class TCmdDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Win32 Commands Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TCmdProcess(d); };
    }
};

class Win32CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers and the record of dialogs asked are shared between tests, so they are cleared
        // both before and after each one.
        kx::DialogScript::clear();
        // "count" names an expression of a 2-byte type at $2000.
        OnEvaluateBreakpointAddress = [](const QString& e, DbkProcAddr_t& a, int& size) {
            // The one expression with a type size. It lets a test tell a length taken from the
            // type, 2, from one that was typed.
            if (e == QLatin1String("count")) {
                a = MakeDbkAddr(0x2000, 1);
                size = 2;
                return true;
            }
            bool ok = false;
            // Other text is read as hex once the $ is removed, so "$1000" gives 0x1000. Size 0
            // means no type is known, and text that is not a number makes the evaluation fail.
            const std::uint64_t v = QString(e).remove(QLatin1Char('$')).toULongLong(&ok, 16);
            a = MakeDbkAddr(v, 1);
            size = 0;
            return ok;
        };
    }
    void TearDown() override
    {
        // The hook is global and would otherwise stay set for later tests.
        OnEvaluateBreakpointAddress = nullptr;
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        // Breakpoint lists are kept per debugger, and this debugger is a member that dies with the
        // fixture, so its list is dropped before it is unregistered.
        ForgetAddressBreakpoints(&debugger);
        DebugMgr().UnregisterDebugger(&debugger);
        kx::DialogScript::clear();
    }
    // Makes a current, stopped process, which the commands need to be enabled. Tests that skip
    // this call run with no debugger at hand.
    TCmdProcess* stoppedProcess(std::uint8_t type = 11)
    {
        auto* p = static_cast<TCmdProcess*>(debugger.NewProcess());
        p->procType = type;
        DebugMgr().SetCurrentProcess(p);
        DebugMgr().SetProcessState(p, psStopped);
        return p;
    }
    // Answers the add dialog: the address and length typed, then OK.
    static void answerAdd(const QString& address, const QString& length, bool handle = false)
    {
        kx::DialogAnswer a;
        a.result = mrCancel;
        // Runs later, when the dialog is shown and answerAdd has returned, hence the captures by
        // value. The form is cast unchecked, so the next dialog shown after this call must be the
        // add dialog.
        a.onForm = [=](QWidget* form) {
            auto* d = static_cast<TAddDataBP*>(form);
            d->AddressEdit->setEditText(address);
            d->LengthEdit->setEditText(length);
            // A click, unlike setting the state directly, also runs the handler that clears the
            // other exception box.
            if (handle) d->cbHandleExceptions->click();
        };
        a.press = {QStringLiteral("OKButton")};
        // Answers are used in the order they are pushed, so a test that expects a further question
        // pushes its answer after this call.
        kx::DialogScript::push(a);
    }

    TCmdDebugger debugger;
};

} // namespace

TEST_F(Win32CommandsTest, LeavingTheAddressSetsTheLengthFromTheTypeSizeButNotTowardsCancelOrHelp)
{
    TAddDataBP d;
    // Starts with length 4, which differs from the 2 bytes of "count", so a length taken over from
    // the type shows.
    d.SetData(QStringLiteral("$0"), 4, {}, {}, 0, {}, {}, {}, {}, {}, 0, true, false, false, true);
    d.AddressEdit->setEditText(QStringLiteral("count"));
    // The argument is the control that gets the focus. On the way to Cancel or Help the length is
    // left alone; on the way to another field, as with ConditionEdit below, it becomes 2.
    d.AddressEditExit(d.CancelButton);
    EXPECT_EQ(d.LengthEdit->currentText(), QStringLiteral("4"));
    d.AddressEditExit(d.HelpButton);
    EXPECT_EQ(d.LengthEdit->currentText(), QStringLiteral("4"));
    d.AddressEditExit(d.ConditionEdit);
    EXPECT_EQ(d.LengthEdit->currentText(), QStringLiteral("2"));
    // A plain number has no type size: the length stays.
    d.LengthEdit->setEditText(QStringLiteral("8"));
    d.AddressEdit->setEditText(QStringLiteral("$4000"));
    // The evaluator returns size 0 for a plain number, which must not overwrite the typed 8. A
    // null next control is accepted as well.
    d.AddressEditExit(nullptr);
    EXPECT_EQ(d.LengthEdit->currentText(), QStringLiteral("8"));
}

TEST_F(Win32CommandsTest, TheExceptionBoxesExcludeEachOther)
{
    TAddDataBP d;
    // Clicks are used because the exclusion happens in the click handlers. Both directions are
    // tried: each box, when checked, has to clear the other.
    d.cbHandleExceptions->click();
    EXPECT_TRUE(d.cbHandleExceptions->isChecked());
    EXPECT_FALSE(d.cbIgnoreExceptions->isChecked());
    d.cbIgnoreExceptions->click();
    EXPECT_TRUE(d.cbIgnoreExceptions->isChecked());
    EXPECT_FALSE(d.cbHandleExceptions->isChecked());
}

TEST_F(Win32CommandsTest, OkAnswersByDialogAndRefusesABadLength)
{
    // The modify dialog answers 100 when the existing breakpoint is not kept. The add dialog, and
    // modify with keep set, answer 101. Result 0 means the dialog stayed open on a bad length: "x"
    // is no number, and "0" is one but is still refused.
    const struct {
        const char* length;
        bool keep;
        bool modify;
        int result;
    } cases[] = {
        {"4", false, false, 101}, {"4", false, true, 100}, {"4", true, true, 101},
        {"x", false, false, 0},   {"0", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // TModifyDataBP derives from TAddDataBP, so both kinds go through the same steps, and the
        // keep box is touched just in the derived one.
        std::unique_ptr<TAddDataBP> d(c.modify ? new TModifyDataBP : new TAddDataBP);
        d->AddressEdit->setEditText(QStringLiteral("$1000"));
        d->LengthEdit->setEditText(QString::fromLatin1(c.length));
        if (c.modify) static_cast<TModifyDataBP*>(d.get())->CBKeepExistingBP->setChecked(c.keep);
        const qsizetype asked = kx::DialogScript::asked().size();
        d->OKButtonClick();
        EXPECT_EQ(d->result(), c.result);
        // A refused length is said.
        EXPECT_EQ(kx::DialogScript::asked().size(), asked + (c.result == 0 ? 1 : 0));
    }
}

TEST_F(Win32CommandsTest, AddingADataBreakpointAddsOrUpdatesTheOneAtThatAddress)
{
    stoppedProcess();
    answerAdd(QStringLiteral("$1000"), QStringLiteral("8"), true);
    DataBPAdd::AddDataBreakpoint();
    // The reference is kept for the whole test, so later counts show whether an entry was added or
    // the existing one updated.
    TBkptAddressList& list = AddressBreakpoints(&debugger);
    ASSERT_EQ(list.Count(), 1);
    TAddressBreakpoint* bp = list.Items(0);
    EXPECT_EQ(GetFlatAddr(bp->Address), 0x1000u);
    EXPECT_EQ(bp->Length, 8);
    // The script leaves the access type alone, so this is the dialog's own default.
    EXPECT_EQ(bp->AccessType, atWrite);
    EXPECT_EQ(bp->Expression, QStringLiteral("$1000"));
    EXPECT_TRUE(bp->HandleExceptions);
    EXPECT_FALSE(bp->IgnoreExceptions);
    // The new values arrive as a single change, not as one per property.
    EXPECT_EQ(bp->Changes(), 1);

    // A disabled one at that address: No leaves it disabled but updates it.
    bp->Enabled = false;
    answerAdd(QStringLiteral("$1000"), QStringLiteral("4"));
    // The second answer is for the question whether to enable the disabled breakpoint, which comes
    // after the dialog has been accepted.
    kx::DialogScript::push(mrNo);
    DataBPAdd::AddDataBreakpoint();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(bp->Enabled);
    // This time the box was not clicked, so false here shows that the update was made in spite of
    // the No.
    EXPECT_FALSE(bp->HandleExceptions);
    EXPECT_TRUE(kx::DialogScript::asked().last().text.contains(QLatin1String("'$1000'")));
    answerAdd(QStringLiteral("$1000"), QStringLiteral("4"));
    kx::DialogScript::push(mrYes);
    DataBPAdd::AddDataBreakpoint();
    EXPECT_TRUE(bp->Enabled);
    // An enabled one is updated without a question.
    const qsizetype asked = kx::DialogScript::asked().size();
    answerAdd(QStringLiteral("$1000"), QStringLiteral("4"));
    DataBPAdd::AddDataBreakpoint();
    // The record counts the add dialog itself as one entry, so a question about enabling would
    // have made it two.
    EXPECT_EQ(kx::DialogScript::asked().size(), asked + 1); // the dialog only
    EXPECT_EQ(list.Count(), 1);
    // Cancelled: nothing.
    kx::DialogScript::push(mrCancel);
    DataBPAdd::AddDataBreakpoint();
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(Win32CommandsTest, WithoutADebuggerTheAcceptedDialogChangesNothing)
{
    // No process is made, so there is no current debugger to hold a breakpoint. The pending count
    // of 0 shows that the dialog did come up and used its answer.
    answerAdd(QStringLiteral("$1000"), QStringLiteral("8"));
    DataBPAdd::AddDataBreakpoint();
    EXPECT_EQ(AddressBreakpoints(&debugger).Count(), 0);
    EXPECT_EQ(kx::DialogScript::pending(), 0);
}

TEST_F(Win32CommandsTest, CommandStates)
{
    TWin32DebugProCommands c;
    // The states are worked out in the Update handlers, so they are called again after each
    // change. With no process the commands are hidden, not just disabled.
    c.DebugFPUCommandUpdate();
    c.RunAddDataBreakpointCommandUpdate();
    EXPECT_FALSE(c.DebugFPUCommand->Visible());
    EXPECT_FALSE(c.RunAddDataBreakpointCommand->Visible());
    TCmdProcess* p = stoppedProcess();
    c.DebugFPUCommandUpdate();
    c.RunAddDataBreakpointCommandUpdate();
    EXPECT_TRUE(c.DebugFPUCommand->Visible());
    EXPECT_TRUE(c.DebugFPUCommand->Enabled());
    EXPECT_TRUE(c.RunAddDataBreakpointCommand->Enabled());
    // For these process types the command stays in the menu but cannot be chosen.
    for (std::uint8_t type : {8, 9}) {
        p->procType = type;
        c.DebugFPUCommandUpdate();
        EXPECT_TRUE(c.DebugFPUCommand->Visible());
        EXPECT_FALSE(c.DebugFPUCommand->Enabled()) << int(type);
    }
    // Goes back to a type with an FPU view first, so that the running state alone accounts for the
    // disabled command.
    p->procType = 6;
    DebugMgr().SetProcessState(p, psRunning);
    c.DebugFPUCommandUpdate();
    EXPECT_FALSE(c.DebugFPUCommand->Enabled());
    // The command makes the view once and shows it.
    c.DebugFPUCommandExecute();
    // A QPointer turns null if the window is destroyed, so the comparison below shows that the
    // second call kept the same window alive.
    QPointer<FpuView::TFPUWindow> first = c.FPUWindow;
    ASSERT_TRUE(first);
    c.DebugFPUCommandExecute();
    EXPECT_EQ(c.FPUWindow, first);
    EXPECT_TRUE(first->isVisible());
}

namespace {

// Builds a host menu item that can be found by name. The application owns it, and Add puts it
// after the parent's present children.
TMenuItem* namedItem(const char* name, TMenuItem* parent)
{
    auto* i = new TMenuItem(Application());
    i->SetName(QString::fromLatin1(name));
    i->SetCaption(QString::fromLatin1(name));
    parent->Add(i);
    return i;
}

// Gives an empty name when the item is missing or has no parent, so a misplaced item fails the
// comparison instead of crashing the test.
QString parentName(const char* item)
{
    TMenuItem* i = kx::HostMainMenu()->FindItem(QString::fromLatin1(item));
    return i && i->Parent() ? i->Parent()->Name() : QString();
}

// Names the sibling directly before the item. The result is empty for a first child, which has
// none, as well as for a missing item.
QString prevName(const char* item)
{
    TMenuItem* i = kx::HostMainMenu()->FindItem(QString::fromLatin1(item));
    if (!i || !i->Parent() || i->MenuIndex() == 0) return {};
    return i->Parent()->Items(i->MenuIndex() - 1)->Name();
}

} // namespace

TEST_F(Win32CommandsTest, StartupPlacesItemsAfterTheHostsOwnAndSetsTheHooks)
{
    kx::resetMainMenu(true);
    TWin32ProductStartup s;
    s.ProductStartup();
    ASSERT_NE(s.DebugProCommands(), nullptr);
    EXPECT_EQ(prevName("ViewFPUItem"), QStringLiteral("ViewCPUItem"));
    EXPECT_EQ(prevName("RunAddDataBreakpointItem"), QStringLiteral("RunAddAddressBreakpointItem"));
    // The hook has to be set before it can be called; calling it then makes the view in the
    // module, just as the command does.
    ASSERT_TRUE(OnCPUViewFPU);
    OnCPUViewFPU();
    EXPECT_TRUE(s.DebugProCommands()->FPUWindow);
    ASSERT_TRUE(DataBPAddDlgClass);
    // The two hooks are factories, and the pointers here take ownership of what they make. A
    // modify dialog is an add dialog too, so the second cast is the one that tells the kinds
    // apart.
    std::unique_ptr<TAddAdrBP> add(DataBPAddDlgClass(nullptr));
    std::unique_ptr<TAddAdrBP> modify(DataBPModifyDlgClass(nullptr));
    EXPECT_NE(dynamic_cast<TAddDataBP*>(add.get()), nullptr);
    EXPECT_NE(dynamic_cast<TModifyDataBP*>(modify.get()), nullptr);
}

TEST_F(Win32CommandsTest, WithoutTheHostsItemsTheyAreMadeAndTheCommandsBecomeLastChildren)
{
    // Starts from a menu without the host's items and adds just the anchors that the placing looks
    // up by name: the Views and Run menus, the desktops menu and the inspect separator.
    kx::resetMainMenu(false);
    TMenuItem* root = kx::HostMainMenu()->Items();
    TMenuItem* views = namedItem("ViewsMenu", root);
    namedItem("ViewDesktopsMenu", views);
    TMenuItem* run = namedItem("RunMenu", root);
    namedItem("RunInspectSeparator", run);
    {
        TWin32ProductStartup s;
        s.ProductStartup();
        // Tool Windows before the desktops menu, Debug Windows before Tool Windows.
        EXPECT_EQ(prevName("ViewDesktopsMenu"), QStringLiteral("ViewToolWindowsItem"));
        EXPECT_EQ(prevName("ViewToolWindowsItem"), QStringLiteral("ViewDebugItem"));
        EXPECT_EQ(parentName("ViewFPUItem"), QStringLiteral("ViewDebugItem"));
        EXPECT_EQ(prevName("RunAddBreakItem"), QStringLiteral("RunInspectSeparator"));
        EXPECT_EQ(parentName("RunAddDataBreakpointItem"), QStringLiteral("RunAddBreakItem"));
    }
    // The start-up object gone: the hooks are cleared.
    EXPECT_FALSE(OnCPUViewFPU);
    EXPECT_FALSE(DataBPAddDlgClass);
    // The main menu is shared, so the full one is put back for the tests that follow.
    kx::resetMainMenu(true);
}

TEST_F(Win32CommandsTest, StartupRegistersTheDataBreakpointActionWithTheDebuggerManager)
{
    kx::resetMainMenu(true);
    const IPtr<IDebuggerMgrServicesExt> ext = DebuggerManagerServicesExt();
    ASSERT_TRUE(ext);
    {
        TWin32ProductStartup s;
        s.ProductStartup();
        ASSERT_NE(s.DebugProCommands(), nullptr);
        TAction* add = s.DebugProCommands()->RunAddDataBreakpointCommand;
        // The whole list is compared, so a missing action, a doubled one or one left behind by an
        // earlier module would fail here.
        EXPECT_EQ(ext->GetAddBreakpointActions(), QList<TAction*>{add});
        // A second start-up call keeps the one registration.
        s.ProductStartup();
        // The pointer was taken before the second call, so this also shows that the action
        // registered is still the first one.
        EXPECT_EQ(ext->GetAddBreakpointActions(), QList<TAction*>{add});
        // The registered action runs the command: without a debugger the
        // accepted dialog adds nothing, but the dialog is asked.
        answerAdd(QStringLiteral("$1000"), QStringLiteral("4"));
        ext->GetAddBreakpointActions().first()->Execute();
        EXPECT_EQ(kx::DialogScript::pending(), 0);
    }
    // The module is gone with its start-up object, and so is its action.
    EXPECT_TRUE(ext->GetAddBreakpointActions().isEmpty());
}
