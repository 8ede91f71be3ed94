// The package's start-up: the hooks exist once the main form does, and
// each hook opens a window or makes an expression inspector, doing nothing
// while the debuggee runs.
#include "InspectorFixture.h"

#include "debuggerextras/DbgInsp.h"
#include "debuggerextras/DbkDebugProCmd.h"
#include "hostcore/HostEvents.h"
#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

using namespace inspfixture;

namespace {

// The package fills global function hooks, and these tests follow that from registration through
// use to unloading. IDERegister only prepares the start-up object; the hooks appear when
// fireMainFormCreated runs, so a test that uses a hook fires that first. The tests then call the
// hooks as a host would and look at the windows or inspectors that result. Because hooks and main
// form state are global, set-up clears leftovers before registering, and teardown closes the
// windows before it finalizes the package.
class InspectorHooks : public StoppedDebuggee {
protected:
    void SetUp() override
    {
        StoppedDebuggee::SetUp();
        kx::DialogScript::clear();
        // Forgets a main form announced by an earlier test. Otherwise registration could find one
        // already there and the hooks would not start out empty.
        kx::mainFormDestroyed();
        OnInspect = nullptr;
        OnCreateInspector = nullptr;
        DbkDebugProCmd::IDERegister();
    }
    void TearDown() override
    {
        for (TDebugInspector* w : TDebugInspector::Inspectors()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Runs after tests that have already finalized or deleted the module themselves, so
        // finalization must cope with being called again and with no module left.
        DbkDebugProCmd::finalization();
        kx::mainFormDestroyed();
        kx::DialogScript::clear();
        StoppedDebuggee::TearDown();
    }
};

} // namespace

TEST_F(InspectorHooks, AreFilledWhenTheMainFormExists)
{
    EXPECT_FALSE(OnInspect);
    EXPECT_FALSE(OnCreateInspector);
    kx::fireMainFormCreated();
    ASSERT_NE(DbkDebugProCmd::Startup()->DebugProCommands(), nullptr);
    // The application object owns the module, so it can be deleted from outside the package; the
    // last test covers that case.
    EXPECT_EQ(DbkDebugProCmd::Startup()->DebugProCommands()->parent(), QCoreApplication::instance());
    for (const bool set : {bool(OnInspect), bool(OnInspectAtSource), bool(OnInspectDbkInsp), bool(OnInspectInspector),
                           bool(OnCreateInspector), bool(OnCreateInspectorAtSource), bool(OnCreateLocalsInspector)})
        EXPECT_TRUE(set);
}

TEST_F(InspectorHooks, CreateExpressionAndLocalsInspectors)
{
    kx::fireMainFormCreated();
    Kernel->Expressions["rec"] = Record("rec", 2);
    Kernel->Locals[1] = Record("frame1", 3, "l");
    // One variable receives each result in turn, so every call must replace the inspector left by
    // the one before.
    IPtr<IOTAExpressionInspector> insp;
    EXPECT_EQ(OnCreateInspector(QStringLiteral("rec"), insp), erOK);
    ASSERT_TRUE(insp);
    EXPECT_EQ(insp->GetMemberName(imtData, 1), QStringLiteral("m1"));
    EXPECT_EQ(OnCreateLocalsInspector(insp, 1), erOK);
    EXPECT_EQ(insp->GetMemberCount(imtData), 3);
    EXPECT_EQ(insp->GetFrameNumber(), 1);
    // Failures still hand out the inspector with its error.
    EXPECT_EQ(OnCreateInspectorAtSource(QStringLiteral("nothing"), QStringLiteral("a.pas"), 3, insp), erError);
    ASSERT_TRUE(insp);
    // A busy process gives erBusy, a different answer from the erError of an expression that
    // cannot be inspected.
    Proc->Busy = true;
    EXPECT_EQ(OnCreateInspector(QStringLiteral("rec"), insp), erBusy);
}

TEST_F(InspectorHooks, InspectOpensWindowsButNotWhileRunning)
{
    kx::fireMainFormCreated();
    Kernel->Expressions["rec"] = Record("rec", 2);
    OnInspect(&Debugger, QStringLiteral("rec"));
    ASSERT_EQ(TDebugInspector::Inspectors().size(), 1);
    Process->SetState(psRunning);
    OnInspectAtSource(&Debugger, QStringLiteral("rec"), QStringLiteral("a.c"), 3);
    // A null debugger must be harmless too; the count below covers both calls.
    OnInspectAtSource(nullptr, QStringLiteral("rec"), QStringLiteral("a.c"), 3);
    EXPECT_EQ(TDebugInspector::Inspectors().size(), 1);
    Process->SetState(psBreakpoint);
    // The same expression opens a second window instead of reusing the first.
    OnInspectAtSource(&Debugger, QStringLiteral("rec"), QStringLiteral("a.c"), 3);
    EXPECT_EQ(TDebugInspector::Inspectors().size(), 2);
    // An empty expression asks for one first.
    kx::DialogScript::pushText(QStringLiteral("rec"));
    OnInspect(&Debugger, QString());
    EXPECT_EQ(TDebugInspector::Inspectors().size(), 3);
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Inspect"));
}

TEST_F(InspectorHooks, AKernelInspectorOpensCentred)
{
    kx::fireMainFormCreated();
    Kernel->Expressions["rec"] = Record("rec", 2);
    IPtr<IDbkInspect> k;
    // The inspector is made directly by the kernel, so the hook gets a finished one and no
    // expression.
    Kernel->newInsp("rec", {}, 1, k);
    ASSERT_TRUE(k);
    OnInspectDbkInsp(k.get());
    ASSERT_EQ(TDebugInspector::Inspectors().size(), 1);
    TDebugInspector* w = TDebugInspector::Inspectors().first();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred at its designed size (343 x 435), then fitted to its two rows.
    EXPECT_EQ(w->pos(), QPoint((screen.width() - 343) / 2, (screen.height() - 435) / 2));
    EXPECT_LT(w->height(), 435);
    EXPECT_EQ(w->width(), 343);
    EXPECT_EQ(w->InstanceLabelText(), QStringLiteral("rec: TRecord 0x1000"));

    // An expression inspector handed in shows the kernel inspector inside it.
    IPtr<IOTAExpressionInspector> e(new TDebuggerExpressionInspector(k.get(), Thread, true, false, true));
    OnInspectInspector(&Debugger, e.get());
    EXPECT_EQ(TDebugInspector::Inspectors().size(), 2);
}

TEST_F(InspectorHooks, UnloadingFreesTheCommandModule)
{
    kx::fireMainFormCreated();
    QPointer<QObject> module = DbkDebugProCmd::Startup()->DebugProCommands();
    ASSERT_TRUE(module);
    // No events are pumped before the next check, so the module has to be deleted at once and not
    // through deleteLater.
    DbkDebugProCmd::finalization();
    EXPECT_FALSE(module);
    // No hook outlives the package: the host unloads its code next.
    const auto anyHookSet = [] {
        return bool(OnInspect) || bool(OnInspectAtSource) || bool(OnInspectDbkInsp) || bool(OnInspectInspector)
               || bool(OnCreateInspector) || bool(OnCreateInspectorAtSource) || bool(OnCreateLocalsInspector);
    };
    EXPECT_FALSE(anyHookSet());
    // A start-up object whose module its owner freed forgets it, and the
    // hooks that called into it.
    DbkDebugProCmd::IDERegister();
    // The main form is still announced from the start of the test. Withdrawing it first makes the
    // next announcement a fresh one.
    kx::mainFormDestroyed();
    kx::fireMainFormCreated();
    EXPECT_TRUE(anyHookSet());
    // Deletes the module behind the start-up object's back. Hooks left set would call into a freed
    // object.
    delete DbkDebugProCmd::Startup()->DebugProCommands();
    EXPECT_EQ(DbkDebugProCmd::Startup()->DebugProCommands(), nullptr);
    EXPECT_FALSE(anyHookSet());
}
