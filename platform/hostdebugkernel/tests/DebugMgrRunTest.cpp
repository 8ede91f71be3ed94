// The debugger manager's run commands: Load Process and Attach to Process
// through their dialogs (answered by the dialog service), Run Until Return
// on the current thread's kernel thread, the Inspect command, and the host
// hooks a package fills and withdraws.
#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DbkStubs.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/LoadProcessDlg.h"
#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

// One recorded request to create a process. The launcher and the profile matter only for remote
// loads.
struct TRunCall {
    QString Exe, Params, WorkDir;
    std::int32_t DebugAs = 0;
    QString Launcher, Profile;
};

// A process that starts nothing: it records what it was asked and answers as the test has set. The
// settings and records are static because the manager creates the object itself through the
// debugger's process class, so a test has no instance to prepare beforehand.
class TRunProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    static inline QList<TRunCall> Calls;
    static inline bool Answer = true;
    static inline bool Raise = false;
    static inline int StartedCount = 0;
    // The call is recorded before anything can fail, so Calls also counts refused starts. Raise
    // leaves before the state is set; a false Answer still sets it.
    bool CreateProcess(std::uint32_t, const QString& ExeName, const QString& Launcher, const QString& Params,
                       const QStringList&, const QString& WorkDir, std::int32_t DebugAs) override
    {
        Calls.append({ExeName, Params, WorkDir, DebugAs, Launcher, RemoteProfileName});
        if (Raise) throw EDbkError(QStringLiteral("no kernel today"));
        SetState(StateAfterLoad);
        return Answer;
    }
    // Counts the starts that went through, by loading or by attaching; a failed start must leave
    // it unchanged.
    void Started() override { ++StartedCount; }
    // The kernel process: what the run-after-load step asked of it.
    class TRecordingProc : public TDbkProcStub {
    public:
        QStringList* Log = nullptr;
        DbkResult run() override
        {
            *Log << QStringLiteral("run");
            return DBK_OK;
        }
        DbkResult runToFirstSource() override
        {
            *Log << QStringLiteral("runToFirstSource");
            return DBK_OK;
        }
    };
    static inline QStringList KernelLog;
    // The state the load leaves the process in.
    static inline std::int32_t StateAfterLoad = psNotStarted;
    // Each request gets a new kernel object, but all of them write to the one static log, so the
    // order of the requests is kept even across objects.
    IPtr<IDbkProc> DoGetDbkProc() override
    {
        auto* proc = new TRecordingProc;
        proc->Log = &KernelLog;
        return IPtr<IDbkProc>(proc);
    }
    // Supported and enabled are separate masks with one bit per command. They are fields of the
    // object, so a test can disable a command on a live process while it remains supported.
    std::uint32_t supported = 1u << pdcRunUntilReturn;
    std::uint32_t enabled = 1u << pdcRunUntilReturn;

protected:
    std::uint32_t DoGetSupportedDebugCommands() override { return supported; }
    std::uint32_t DoGetEnabledDebugCommands() override { return enabled; }
};

// The debugger the tests register. Its masks decide what the manager offers, and tests change them
// to take a feature away.
class TRunDebugger : public TNativeDebugger {
public:
    std::uint32_t attach = 0x0F;
    QString name = QStringLiteral("Run Test Debugger");
    // Bits 0 to 13 without bit 9, that is 0x3DFF. Bit 14 is not set, so a test that needs all the
    // after-load commands has to set its own mask.
    std::uint32_t loadCommands = 0x3FFFu & ~(1u << 9);

protected:
    QString DoGetDebuggerName() override { return name; }
    std::uint32_t DoGetSupportedLoadProcessCommands() override { return loadCommands; }
    // A recognisable number that the tests look for again in the load and attach requests.
    std::int32_t DoGetDebugAs() override { return 9; }
    std::uint32_t DoGetSupportedAttachCommands() override { return attach; }
    // The manager calls this factory when it needs a process, which is how its load and attach
    // commands come to use TRunProcess.
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TRunProcess(d); };
    }
};

// A page registered for the Load Process dialog that writes down what the
// dialog tells it; on save it fills the remote run options it was given.
class TRecordingPage : public TPropertySheet {
public:
    // Without a widget PageWidget returns null, and that is how the dialog tells a page with no
    // controls to show.
    explicit TRecordingPage(TComponent* Owner, bool WithWidget) : TPropertySheet(Owner)
    {
        if (WithWidget) widget_ = std::make_unique<QWidget>();
    }
    static inline QStringList Log;
    static inline int Refusals = 0; // how many 110s to refuse
    QWidget* PageWidget() const override { return widget_.get(); }
    void PageShown() override { Log << QStringLiteral("shown"); }
    void PageHidden() override { Log << QStringLiteral("hidden"); }
    // Writes each message down by its number, then plays the page's part in it. The result matters
    // for validation: 1 refuses and keeps the dialog open, 0 lets it go on.
    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override
    {
        // For validate and close, Param is a plain number and not a message pointer. Casting it
        // for those would lead to reading through a bad address, so m stays null and each later
        // use checks it.
        auto* m = Msg == cmPropertySheetValidate || Msg == cmPropertySheetClose
                      ? nullptr
                      : reinterpret_cast<TPropertySheetMessage*>(Param);
        QString entry = QString::number(Msg);
        if (Msg == cmLoadProcSetDebugger && m && m->Debugger)
            entry += QLatin1Char(':') + m->Debugger->GetDebuggerName();
        // The number tells how the dialog ended: 273:1 after Load, 273:0 after a cancel.
        if (Msg == cmPropertySheetClose) entry += QLatin1Char(':') + QString::number(Param);
        // The Load button rule asks again and again; once is enough to note.
        if (Msg != cmLoadProcSetLoadButton || !Log.contains(entry)) Log << entry;
        if (Msg == cmPropertySheetLoadOptions && m) {
            // Keeps the path the dialog offers, so a test can see that an earlier save reached the
            // next dialog.
            if (auto o = Supports<IOTARemoteRunOptions>(m->WParam)) Loaded = o->GetRemotePath();
        }
        if (Msg == cmPropertySheetSaveOptions && m) {
            // The message may carry an object that lacks an interface, so each one is asked for
            // before it is used. The profile has an interface of its own.
            if (auto o = Supports<IOTARemoteRunOptions>(m->WParam)) {
                o->SetRemotePath(QStringLiteral("/remote/app"));
                o->SetRemoteHost(QStringLiteral("box.example"));
                o->SetRemoteParams(QStringLiteral("-x"));
                o->SetUseRemoteLauncher(true);
                o->SetRemoteLauncher(QStringLiteral("/usr/bin/xterm"));
            }
            if (auto pr = Supports<IOTARemoteRunProfile>(m->WParam)) pr->SetRemoteProfile(Profile);
        }
        // The answer travels back inside the message, as an index into the after-load choices.
        if (Msg == cmLoadProcGetAfterLoad && m) m->Index = AfterLoadAnswer;
        if (Msg == cmPropertySheetValidate && Refusals > 0) {
            // Counts down, so a refused dialog succeeds once Load has been pressed often enough.
            --Refusals;
            return 1;
        }
        return 0;
    }
    static inline QString Profile;
    static inline QString Loaded;
    // SetUp does not reset the page's static fields, so a test that changes this one has to put it
    // back.
    static inline int AfterLoadAnswer = 2;

private:
    std::unique_ptr<QWidget> widget_;
};

// Counts the step-out requests that reach the kernel thread.
class TStepThread : public TDbkThreadStub {
public:
    int returns = 0;
    DbkResult returnFromFunction() override
    {
        ++returns;
        return DBK_OK;
    }
};

// Registers one debugger with the shared manager for each test and resets every record of
// TRunProcess and of the kernel's attach calls. A test therefore sees only its own calls.
class DebugMgrRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRunProcess::Calls.clear();
        TRunProcess::Answer = true;
        TRunProcess::Raise = false;
        TRunProcess::StartedCount = 0;
        TRunProcess::KernelLog.clear();
        TRunProcess::StateAfterLoad = psNotStarted;
        DebuggerKernel()->AttachCalls.clear();
        DebuggerKernel()->AttachAnswer = true;
        DebugMgr().RegisterDebugger(&debugger);
    }
    // The order matters: processes are reported gone and released while their debugger is still
    // registered, and only then is it withdrawn. The debugger is a member of the fixture and dies
    // soon after.
    void TearDown() override
    {
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        DebugMgr().UnregisterDebugger(&debugger);
        // The hooks are global and hold lambdas that refer to locals of the finished test, so they
        // must not survive it.
        OnInspect = nullptr;
        OnInspectAtSource = nullptr;
        // Drops unused answers and recorded dialogs, which would otherwise reach the next test.
        kx::DialogScript::clear();
        // Ends the sleeping child that the attach tests start, so it does not run on after the
        // test, and waits until it is really gone.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
    }
    // The Load Process dialog's answer: the fields set, then Load pressed.
    static kx::DialogAnswer loadAnswer(const QString& Program, const QString& Params, const QString& WorkDir)
    {
        return kx::DialogAnswer{mrCancel,
                                {},
                                {},
                                {},
                                [=](QWidget* f) {
                                    auto* dlg = static_cast<TLoadProcessDlg*>(f);
                                    dlg->ProgramEdit->setEditText(Program);
                                    dlg->ParamsEdit->setEditText(Params);
                                    dlg->WorkDirEdit->setEditText(WorkDir);
                                },
                                {QStringLiteral("LoadButton")},
                                {}};
    }
    // The record also holds the Load Process dialog and input queries, so only message boxes are
    // picked out. An empty list means that nothing was reported to the user.
    QList<kx::DialogRecord> messages() const
    {
        QList<kx::DialogRecord> m;
        for (const kx::DialogRecord& r : kx::DialogScript::asked())
            if (r.kind == kx::DialogKind::Message) m << r;
        return m;
    }
    TRunDebugger debugger;
    QTemporaryDir dir;
    QProcess child;
};

} // namespace

TEST_F(DebugMgrRunTest, LoadProcessStartsTheProgramUnderTheChosenDebugger)
{
    ASSERT_TRUE(DebugMgr().IsLoadProcessEnabled());
    // The test's own executable is a program sure to exist, so it passes the dialog's check. It is
    // never started, since TRunProcess only records the request.
    const QString program = QCoreApplication::applicationFilePath();
    // Answers are queued before the command, because LoadProcess shows its dialog and uses the
    // answer during the call.
    kx::DialogScript::push(loadAnswer(program, QStringLiteral("-v \"two words\""), dir.path()));
    DebugMgr().LoadProcess();
    ASSERT_EQ(TRunProcess::Calls.size(), 1);
    EXPECT_EQ(TRunProcess::Calls[0].Exe, program);
    // The quotes arrive unchanged: the parameters are passed on as one string and not split on the
    // way.
    EXPECT_EQ(TRunProcess::Calls[0].Params, QStringLiteral("-v \"two words\""));
    EXPECT_EQ(TRunProcess::Calls[0].WorkDir, dir.path());
    EXPECT_EQ(TRunProcess::Calls[0].DebugAs, 9);
    EXPECT_EQ(TRunProcess::StartedCount, 1);
    ASSERT_EQ(DebugMgr().GetProcessCount(), 1);
    EXPECT_EQ(DebugMgr().CurrentDebugger(), &debugger);
    EXPECT_TRUE(messages().isEmpty());
    // The dialog was the host's Load Process dialog with its help context.
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first().caption, QStringLiteral("Load Process"));
    EXPECT_EQ(asked.first().helpContext, TLoadProcessDlg::HelpContext);
}

TEST_F(DebugMgrRunTest, BadLoadInputIsRefusedClearlyAndStartsNothing)
{
    const QString program = QCoreApplication::applicationFilePath();
    const struct {
        QString Program, WorkDir, Message;
    } cases[] = {
        {dir.filePath(QStringLiteral("no such program")), QString(),
         sProgramNotFound.arg(dir.filePath(QStringLiteral("no such program")))},
        {dir.path(), QString(), sProgramNotFound.arg(dir.path())}, // a folder is no program
        {program, dir.filePath(QStringLiteral("gone")), sWorkDirNotFound.arg(dir.filePath(QStringLiteral("gone")))},
    };
    for (const auto& c : cases) {
        // Clearing in each round makes the count of exactly one message belong to this case alone.
        kx::DialogScript::clear();
        kx::DialogScript::push(loadAnswer(c.Program, QString(), c.WorkDir));
        DebugMgr().LoadProcess();
        const QList<kx::DialogRecord> m = messages();
        ASSERT_EQ(m.size(), 1) << qPrintable(c.Program);
        EXPECT_EQ(m[0].text, c.Message);
        EXPECT_EQ(m[0].type, mtError);
    }
    // Every case is turned down before a process object is made, so none of them reaches
    // CreateProcess.
    EXPECT_TRUE(TRunProcess::Calls.isEmpty());
    EXPECT_EQ(DebugMgr().GetProcessCount(), 0);

    // Without a program name Load cannot be pressed.
    TLoadProcessDlg dlg;
    // Blanks alone count as no name; the button follows the text as it changes.
    dlg.ProgramEdit->setEditText(QStringLiteral("   "));
    EXPECT_FALSE(dlg.LoadButton->isEnabled());
    dlg.ProgramEdit->setEditText(program);
    EXPECT_TRUE(dlg.LoadButton->isEnabled());
}

TEST_F(DebugMgrRunTest, AFailedStartIsReportedAndTheProcessGoes)
{
    const QString program = QCoreApplication::applicationFilePath();
    // A start can fail in two ways, by answering false or by raising EDbkError. Both must end in
    // one message and no remaining process.
    for (const bool raise : {false, true}) {
        kx::DialogScript::clear();
        TRunProcess::Answer = false;
        TRunProcess::Raise = raise;
        kx::DialogScript::push(loadAnswer(program, QString(), QString()));
        DebugMgr().LoadProcess();
        const QList<kx::DialogRecord> m = messages();
        ASSERT_EQ(m.size(), 1);
        // Filling in an empty reason gives the fixed beginning of the message, whatever reason
        // follows it.
        EXPECT_TRUE(m[0].text.startsWith(sLoadProcessFailed.arg(program, QString()))) << qPrintable(m[0].text);
        if (raise) {
            // The exception's own text must reach the user as the reason.
            EXPECT_TRUE(m[0].text.endsWith(QStringLiteral("no kernel today"))) << qPrintable(m[0].text);
        }
        EXPECT_EQ(DebugMgr().GetProcessCount(), 0);
    }
    EXPECT_EQ(TRunProcess::StartedCount, 0);
    // TearDown unregisters the same debugger again, so a second withdrawal has to be harmless.
    DebugMgr().UnregisterDebugger(&debugger);
    EXPECT_FALSE(DebugMgr().IsLoadProcessEnabled());
}

TEST_F(DebugMgrRunTest, AttachToProcessAttachesTheChosenProcess)
{
    // A real process is needed, because the dialog picks from the processes that are running.
    // Thirty seconds is ample for the test, and TearDown kills the child earlier.
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const std::int64_t pid = child.processId();
    ASSERT_TRUE(DebugMgr().IsAttachToProcessEnabled());
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [pid](QWidget* f) {
                                                auto* dlg = static_cast<TAttachProcessDlg*>(f);
                                                EXPECT_TRUE(dlg->SelectProcess(pid));
                                                EXPECT_TRUE(dlg->AttachButton->isEnabled());
                                            },
                                            {QStringLiteral("AttachButton")},
                                            {}});
    DebugMgr().AttachToProcess();
    ASSERT_EQ(DebuggerKernel()->AttachCalls.size(), 1);
    EXPECT_EQ(DebuggerKernel()->AttachCalls[0].RemotePid, pid);
    EXPECT_EQ(DebuggerKernel()->AttachCalls[0].DebugAs, 9);
    ASSERT_EQ(DebugMgr().GetProcessCount(), 1);
    EXPECT_EQ(DebugMgr().Processes().first()->ProcessId, pid);
    // The kernel is handed the manager's own process object, the one its later notifications will
    // refer to.
    EXPECT_EQ(DebuggerKernel()->AttachCalls[0].ClientOps, DebugMgr().Processes().first());
    EXPECT_EQ(TRunProcess::StartedCount, 1);
}

TEST_F(DebugMgrRunTest, AttachRefusesTheHostItselfAndReportsARefusal)
{
    QString error;
    // A negative id, 0, 1 and the host's own process are all turned down before the kernel is
    // asked, which the empty AttachCalls below confirms.
    for (const std::int64_t pid :
         {std::int64_t(-5), std::int64_t(0), std::int64_t(1), std::int64_t(QCoreApplication::applicationPid())}) {
        EXPECT_EQ(DebugMgr().AttachProcess(&debugger, pid, &error), nullptr) << pid;
        EXPECT_EQ(error, sCannotAttachTo.arg(pid));
    }
    EXPECT_TRUE(DebuggerKernel()->AttachCalls.isEmpty());

    // The dialog refuses its own process too.
    TAttachProcessDlg dlg;
    // The host's process can be selected in the list; it is the check of the contents that refuses
    // it, with a message.
    ASSERT_TRUE(dlg.SelectProcess(QCoreApplication::applicationPid()));
    EXPECT_FALSE(dlg.ValidContents());
    EXPECT_EQ(messages().last().text, sCannotAttachTo.arg(QCoreApplication::applicationPid()));

    // The kernel's refusal: the process goes again.
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    // Here the request does reach the kernel, so the process object already made for it has to be
    // taken away again.
    DebuggerKernel()->AttachAnswer = false;
    EXPECT_EQ(DebugMgr().AttachProcess(&debugger, child.processId(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(DebugMgr().GetProcessCount(), 0);

    // A debugger that does not attach is not offered.
    debugger.attach = 0;
    // A mask of zero removes attaching only; loading depends on a different mask and stays
    // available.
    EXPECT_FALSE(DebugMgr().IsAttachToProcessEnabled());
    EXPECT_TRUE(DebugMgr().IsLoadProcessEnabled());
}

TEST_F(DebugMgrRunTest, RunUntilReturnStepsTheCurrentThreadOutWhenEnabled)
{
    // Without a process every command is offered and none can run.
    EXPECT_EQ(DebugMgr().GetSupportedDebugCommands(), kAllDebugCommands);
    EXPECT_EQ(DebugMgr().GetEnabledDebugCommands(), 0u);
    DebugMgr().StepOut(); // nothing to do

    auto* p = static_cast<TRunProcess*>(DebugMgr().NewProcess(&debugger));
    ASSERT_NE(p, nullptr);
    Debug::TThread* t = DebuggerKernel()->ntfyNewThread(p, 7);
    ASSERT_NE(t, nullptr);
    // The plain pointer is kept to read the counter, while the thread's IPtr holds the object.
    auto* kernel = new TStepThread;
    t->DbkThread = IPtr<IDbkThread>(kernel);
    // The stop is what makes this thread current, and StepOut acts on the current thread.
    DebuggerKernel()->ntfyThread(t, tnStopped);
    ASSERT_EQ(DebugMgr().CurrentThread(), t);

    DebugMgr().StepOut();
    EXPECT_EQ(kernel->returns, 1);
    // The command is still supported but no longer enabled, so the next StepOut must not reach the
    // kernel and the count stays at 1.
    p->enabled = 0;
    DebugMgr().StepOut();
    EXPECT_EQ(kernel->returns, 1);
    // With a process present its own mask is reported, in place of the full set offered when there
    // is none.
    EXPECT_EQ(DebugMgr().GetSupportedDebugCommands(), 1u << pdcRunUntilReturn);
}

TEST_F(DebugMgrRunTest, InspectAsksForTheExpressionAndUsesTheHooks)
{
    QStringList inspected;
    // Each hook writes its arguments into one list, so the final comparison shows both which hook
    // was called and in what order.
    OnInspect = [&](TDebugger*, const QString& e) { inspected << e; };
    OnInspectAtSource = [&](TDebugger*, const QString& e, const QString& f, std::int32_t l) {
        inspected << QStringLiteral("%1@%2:%3").arg(e, f).arg(l);
    };
    DebugMgr().DoInspect(QStringLiteral("x"), QString(), -1); // no stopped process: nothing
    EXPECT_TRUE(inspected.isEmpty());

    TProcess* p = DebugMgr().NewProcess(&debugger);
    DebuggerKernel()->ntfyThread(DebuggerKernel()->ntfyNewThread(p, 1), tnStopped);
    ASSERT_TRUE(DebugMgr().CanInspect());
    // Answers the question asked when no expression is given; the blanks around the name must be
    // trimmed before the hook sees it.
    kx::DialogScript::pushText(QStringLiteral(" counter "));
    DebugMgr().DoInspect(QString(), QString(), -1);
    // A cancelled question must call no hook.
    kx::DialogScript::push(mrCancel);
    DebugMgr().DoInspect(QString(), QString(), -1);
    // A file and line send the request to the at-source hook, and since the expression is given
    // nothing is asked. Hence two questions for three calls.
    DebugMgr().DoInspect(QStringLiteral("p->x"), QStringLiteral("a.c"), 12);
    EXPECT_EQ(inspected, (QStringList{QStringLiteral("counter"), QStringLiteral("p->x@a.c:12")}));
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::InputQuery);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Inspect"));
}

TEST_F(DebugMgrRunTest, APackageWithdrawsOnlyItsOwnHooks)
{
    int mine = 0, theirs = 0;
    // Only the addresses of these two count: they identify the owners of a hook, and equal values
    // do not make them the same owner.
    const int a = 0, b = 0;
    OnCallStackViewLocals.Set(&a, [&](QObject*, std::int32_t, bool) { ++mine; });
    OnCallStackViewLocals(nullptr, 1, true);
    OnCallStackViewLocals.Set(&b, [&](QObject*, std::int32_t, bool) { ++theirs; });
    OnCallStackViewLocals.Withdraw(&a); // no longer a's: stays
    OnCallStackViewLocals(nullptr, 2, false);
    // The second Set replaced the first hook, so each counter saw exactly one call.
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(theirs, 1);
    OnCallStackViewLocals.Withdraw(&b);
    EXPECT_FALSE(OnCallStackViewLocals);

    // The can-inspect query offers inspecting.
    EXPECT_FALSE(DebugMgr().InspectingSupported());
    // The query answers through its bool reference; without a hook that sets it, inspecting is not
    // offered.
    DebugMgr().OnCanInspect.Set(&a, [](QObject*, bool& can) { can = true; });
    EXPECT_TRUE(DebugMgr().InspectingSupported());
    DebugMgr().OnCanInspect.Withdraw(&a);
    EXPECT_FALSE(DebugMgr().InspectingSupported());
}

// The dialog runs the protocol of the pages registered for it: each page
// made shows as a tab (a page without controls does not), is told the
// "After load" choice, debugger, Load button and options, hears of a new
// debugger and of being shown; on Load it validates, saves and answers the
// "After load" choice, and the page in front decides that the program
// described there starts, on the chosen connection profile.
TEST_F(DebugMgrRunTest, TheLoadProcessDialogRunsItsRegisteredPagesAndLoadsRemotely)
{
    const QString page = QStringLiteral("TRecordingPage"), blank = QStringLiteral("TBlankPage");
    // A local object, so its processes must be released and its registration withdrawn before this
    // test returns. TearDown would come too late for that.
    TRunDebugger second;
    second.name = QStringLiteral("Second Debugger");
    DebugMgr().RegisterDebugger(&second);
    RegisterPropertySheetFactory(
        page, QStringLiteral("Recorder"), [](TComponent* o) -> TPropertySheet* { return new TRecordingPage(o, true); },
        LoadProcessDialog);
    RegisterPropertySheetFactory(
        blank, QStringLiteral("Blank"), [](TComponent* o) -> TPropertySheet* { return new TRecordingPage(o, false); },
        LoadProcessDialog);
    TRecordingPage::Log.clear();
    // One refusal is why the answer below presses Load twice: the first press leaves the dialog
    // open and the second one succeeds.
    TRecordingPage::Refusals = 1;
    TRecordingPage::Profile = QStringLiteral("box profile");
    QStringList tabs;
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [&](QWidget* f) {
                                                auto* dlg = static_cast<TLoadProcessDlg*>(f);
                                                for (int i = 0; i < dlg->Pages->count(); ++i)
                                                    tabs << dlg->Pages->tabText(i);
                                                // Index 1 is the second debugger, and page 1 is the
                                                // recorder, behind the dialog's own Load page. The
                                                // recorder must be in front when Load is pressed for
                                                // its remote program to be used.
                                                dlg->DebuggerCombo->setCurrentIndex(1);
                                                dlg->Pages->setCurrentIndex(1);
                                            },
                                            {QStringLiteral("LoadButton"), QStringLiteral("LoadButton")},
                                            {}});
    DebugMgr().LoadProcess();
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Load"), QStringLiteral("Recorder")}));
    // The blank page has no controls: it is let go at once and shows no tab.
    const QStringList expected{QStringLiteral("812"), QStringLiteral("814:Run Test Debugger"), QStringLiteral("815"),
                               QStringLiteral("127"), QStringLiteral("hidden")};
    ASSERT_GE(TRecordingPage::Log.size(), 5);
    EXPECT_EQ(TRecordingPage::Log.mid(0, 5), expected);
    // Opening messages can repeat, because both pages write to one static log. They are stripped,
    // and what is left must match in order: the new debugger, the page shown, a validation refused
    // and one accepted, then the rest through to the close with 1.
    QStringList tail = TRecordingPage::Log.mid(5);
    tail.removeAll(QStringLiteral("812"));
    tail.removeAll(QStringLiteral("814:Run Test Debugger"));
    tail.removeAll(QStringLiteral("815"));
    tail.removeAll(QStringLiteral("127"));
    tail.removeAll(QStringLiteral("hidden"));
    EXPECT_EQ(tail, (QStringList{QStringLiteral("814:Second Debugger"), QStringLiteral("shown"), QStringLiteral("110"),
                                 QStringLiteral("110"), QStringLiteral("126"), QStringLiteral("813"),
                                 QStringLiteral("273:1")}));
    EXPECT_EQ(TRecordingPage::Refusals, 0); // the first Load was refused, the dialog stayed open
    ASSERT_EQ(TRunProcess::Calls.size(), 1);
    // Path, parameters, launcher and profile are those the page filled in on saving, not anything
    // from the Load page.
    EXPECT_EQ(TRunProcess::Calls[0].Exe, QStringLiteral("/remote/app"));
    EXPECT_EQ(TRunProcess::Calls[0].Params, QStringLiteral("-x"));
    EXPECT_EQ(TRunProcess::Calls[0].Launcher, QStringLiteral("/usr/bin/xterm"));
    EXPECT_EQ(TRunProcess::Calls[0].Profile, QStringLiteral("box profile"));
    EXPECT_EQ(LoadProcessAfterLoad(), 2);
    EXPECT_TRUE(messages().isEmpty());

    // The next dialog loads what was saved; a debugger without remote
    // features, or no profile, starts nothing and says what is missing.
    const struct {
        std::uint32_t commands;
        QString profile, reason;
    } refusals[] = {
        {0x0Fu, QStringLiteral("box profile"), sRemoteNoSupport.arg(QStringLiteral("Second Debugger"))},
        {0x3FFFu & ~(1u << 9), QString(), sRemoteNoProfile.arg(QStringLiteral("box.example"))},
    };
    for (const auto& r : refusals) {
        kx::DialogScript::clear();
        second.loadCommands = r.commands;
        TRecordingPage::Profile = r.profile;
        TRecordingPage::Loaded.clear();
        kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                                {},
                                                {},
                                                {},
                                                [](QWidget* f) {
                                                    auto* dlg = static_cast<TLoadProcessDlg*>(f);
                                                    dlg->DebuggerCombo->setCurrentIndex(1);
                                                    dlg->Pages->setCurrentIndex(1);
                                                },
                                                {QStringLiteral("LoadButton")},
                                                {}});
        DebugMgr().LoadProcess();
        EXPECT_EQ(TRecordingPage::Loaded, QStringLiteral("/remote/app"));
        const QList<kx::DialogRecord> m = messages();
        ASSERT_EQ(m.size(), 1);
        EXPECT_EQ(m[0].text, sLoadProcessFailed.arg(QStringLiteral("/remote/app"), r.reason));
        // Still the one call from the successful load above, so neither refusal started anything.
        EXPECT_EQ(TRunProcess::Calls.size(), 1);
    }

    // Cancel: the pages hear that the dialog closed without Load.
    TRecordingPage::Log.clear();
    // This answer sets no field and presses no button, so the dialog closes as cancelled: the page
    // hears 273:0 and is not asked to save.
    kx::DialogScript::push(kx::DialogAnswer{mrCancel, {}, {}, {}, {}, {}, {}});
    DebugMgr().LoadProcess();
    EXPECT_TRUE(TRecordingPage::Log.contains(QStringLiteral("273:0")));
    EXPECT_FALSE(TRecordingPage::Log.contains(QStringLiteral("126")));

    // The registrations are global, and leaving them would add these pages to the dialogs of later
    // tests. The next dialog confirms it by showing only its own tab.
    UnregisterPropertySheetFactory(page);
    UnregisterPropertySheetFactory(blank);
    EXPECT_TRUE(RegisteredPropertySheetsOf(LoadProcessDialog).isEmpty());
    tabs.clear();
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [&](QWidget* f) {
                                                auto* dlg = static_cast<TLoadProcessDlg*>(f);
                                                for (int i = 0; i < dlg->Pages->count(); ++i)
                                                    tabs << dlg->Pages->tabText(i);
                                            },
                                            {},
                                            {}});
    DebugMgr().LoadProcess();
    EXPECT_EQ(tabs, QStringList{QStringLiteral("Load")});
    // These processes belong to the second debugger, which has to outlive them, so they go before
    // it is unregistered.
    for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
    DebugMgr().ReleaseGoneProcesses();
    DebugMgr().UnregisterDebugger(&second);
}

TEST_F(DebugMgrRunTest, TheAfterLoadChoiceIsActedOnOnceTheLoadedProcessStandsStill)
{
    RegisterPropertySheetFactory(
        QStringLiteral("TRecordingPage"), QStringLiteral("Recorder"),
        [](TComponent* o) -> TPropertySheet* { return new TRecordingPage(o, true); }, LoadProcessDialog);
    TRecordingPage::Profile = QStringLiteral("box profile");
    // The choice numbers the after-load commands the debugger supports.
    EXPECT_EQ(AfterLoadCommand(0x7800u, 0), alRun);
    // The after-load commands are bits 11 to 14, and the choice counts only the bits that are set.
    // In 0x7800 all four are, so choice 3 is the last; in 0x5000 choice 1 already means bit 14. A
    // choice past the last set bit, or a negative one, gives -1.
    EXPECT_EQ(AfterLoadCommand(0x7800u, 3), alDoNotRun);
    EXPECT_EQ(AfterLoadCommand(0x5000u, 1), alDoNotRun); // bits 12 and 14
    EXPECT_EQ(AfterLoadCommand(0x5000u, 2), -1);
    EXPECT_EQ(AfterLoadCommand(0x7800u, -1), -1);

    // A process that has not started gets its request during the load itself. One that is already
    // running has to stop first, so the request waits for the first stop. Choices 2 and 3 ask
    // neither run nor runToFirstSource of the kernel.
    const struct {
        const char* name;
        int choice;                 // what the page answers
        std::int32_t state;         // where the load leaves the process
        QStringList atLoad, atStop; // kernel requests at once, then at the first stop
    } cases[] = {
        {"run", 0, psNotStarted, {QStringLiteral("run")}, {}},
        {"first source", 1, psNotStarted, {QStringLiteral("runToFirstSource")}, {}},
        {"entry point", 2, psNotStarted, {}, {}},
        {"do not run", 3, psNotStarted, {}, {}},
        {"run once stopped", 0, psRunning, {}, {QStringLiteral("run")}},
        {"first source once stopped", 1, psRunning, {}, {QStringLiteral("runToFirstSource")}},
    };
    // Bits 11 to 14 are all set here, so the four choices map one to one. The debugger's usual
    // mask lacks bit 14, and choice 3 would have no command.
    debugger.loadCommands = 0x7F60u; // remote support and all four after-load commands
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRunProcess::KernelLog.clear();
        TRunProcess::StateAfterLoad = c.state;
        TRecordingPage::AfterLoadAnswer = c.choice;
        kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                                {},
                                                {},
                                                {},
                                                [&](QWidget* f) {
                                                    auto* dlg = static_cast<TLoadProcessDlg*>(f);
                                                    dlg->Pages->setCurrentIndex(1);
                                                },
                                                {QStringLiteral("LoadButton")},
                                                {}});
        DebugMgr().LoadProcess();
        EXPECT_TRUE(messages().isEmpty());
        // An ASSERT, because calling last() on an empty list is not allowed.
        ASSERT_FALSE(DebugMgr().Processes().isEmpty());
        TProcess* p = DebugMgr().Processes().last();
        EXPECT_EQ(LoadProcessAfterLoad(), c.choice);
        EXPECT_EQ(TRunProcess::KernelLog, c.atLoad);
        // The thread running again changes nothing; its stop does.
        Debug::TThread* t = DebuggerKernel()->ntfyNewThread(p, 7);
        ASSERT_NE(t, nullptr);
        // Only a stop may release the waiting request; a report that the thread runs must leave
        // the log as it was.
        DebuggerKernel()->ntfyThread(t, tnRunning);
        EXPECT_EQ(TRunProcess::KernelLog, c.atLoad);
        DebuggerKernel()->ntfyThread(t, tnStopped);
        EXPECT_EQ(TRunProcess::KernelLog, c.atLoad + c.atStop);
        // Once only.
        DebuggerKernel()->ntfyThread(t, tnStopped);
        EXPECT_EQ(TRunProcess::KernelLog, c.atLoad + c.atStop);
        // Each round removes its process, so the last process in the next round is the one just
        // loaded.
        DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        kx::DialogScript::clear();
    }
    // A process that goes before it stops is left alone.
    TRunProcess::KernelLog.clear();
    // Sets up a run request that waits for a stop which will never come, because the process is
    // reported gone first. The request has to be dropped with the process, or it would later act
    // on a released object.
    TRunProcess::StateAfterLoad = psRunning;
    TRecordingPage::AfterLoadAnswer = 0;
    kx::DialogScript::push(
        kx::DialogAnswer{mrCancel,
                         {},
                         {},
                         {},
                         [&](QWidget* f) { static_cast<TLoadProcessDlg*>(f)->Pages->setCurrentIndex(1); },
                         {QStringLiteral("LoadButton")},
                         {}});
    DebugMgr().LoadProcess();
    ASSERT_FALSE(DebugMgr().Processes().isEmpty());
    TProcess* gone = DebugMgr().Processes().last();
    DebuggerKernel()->ntfyProcGone(gone);
    DebugMgr().ReleaseGoneProcesses();
    EXPECT_TRUE(TRunProcess::KernelLog.isEmpty());
    // Puts back the static default for whichever test runs next.
    TRecordingPage::AfterLoadAnswer = 2;
    UnregisterPropertySheetFactory(QStringLiteral("TRecordingPage"));
}
