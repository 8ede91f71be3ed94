// The remote debugging pages against the real remote profile service with
// profiles in the test settings store: layout from the feature bits of the
// project's debugger, the "..." button only with the service, choosing a
// profile, the hint, the profile dropped on save when the host was edited
// or the name is unknown, the Load Process page's validation and Load
// button; both pages reached through the host's dialogs they are
// registered with.
#include "workbenchextras/DebuggerRemoteOptions.h"
#include "workbenchextras/DebuggerLoadProcRemotePage.h"

#include "LogFixture.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcontrols/HistoryComboBox.h"
#include "hostcore/Settings.h"
#include "hostdebugkernel/LoadProcessDlg.h"
#include "hostdebugkernel/RemoteRunOptions.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RegistrationHandles.h"

#include "kxtest/QtPrinters.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <optional>

using namespace DebuggerRemoteOptions;

namespace {

// What the debugger was asked to start, and on which profile.
struct TStartCall {
    QString Exe, Launcher, Params, WorkDir, Profile;
};

// Records the start instead of launching a program. Returning true makes the caller treat the
// process as started, so it counts among the debug manager's processes.
class TRemoteProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    // Static because the processes are created behind the debugger, out of the tests' reach. The
    // list outlives each test, so SetUp has to empty it.
    static inline QList<TStartCall> Calls;
    bool CreateProcess(std::uint32_t, const QString& ExeName, const QString& Launcher, const QString& Params,
                       const QStringList&, const QString& WorkDir, std::int32_t) override
    {
        // The profile is no argument of the call; it is read from the process's own field, which
        // must have been set by then. It is empty for a local start.
        Calls.append({ExeName, Launcher, Params, WorkDir, RemoteProfileName});
        return true;
    }
    void Started() override {}
};

class TRemoteDebugger : public TNativeDebugger {
public:
    // Returned afresh on each request, so a test can change the layout between two pages or
    // dialogs by assigning here.
    std::uint32_t features = 0;
    QString launcherCaption;

protected:
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TRemoteProcess(d); };
    }
    // Has to equal the name that the personality's trait returns, as that name is what links the
    // project to this debugger.
    QString DoGetDebuggerName() override { return QStringLiteral("Remote Test Debugger"); }
    std::uint32_t DoGetSupportedLoadProcessCommands() override { return features; }
    QString DoGetDefaultLauncher() override { return QStringLiteral("/usr/bin/launch"); }
    QString DoGetLauncherCaption() override { return launcherCaption; }
    // The same platform as the project's current one and that of the "lab box" profile; the
    // profile is offered for this platform.
    QString DoGetPlatformName() override { return QStringLiteral("Linux64"); }
};

// The personality's debugger trait: it names the test debugger.
class TRemoteDebuggerTrait : public TInterfacedObject, public IDebuggerTrait {
public:
    KX_INTERFACES(IDebuggerTrait)
    QString GetDefaultDebugger(const QString&) override { return QStringLiteral("Remote Test Debugger"); }
};

const QString kPersonality = QStringLiteral("Remote.Pages.Personality");

class RemotePagesTest : public ::testing::Test {
protected:
    // Builds the chain the pages follow from a project to its features: the personality gets its
    // trait and the debugger is registered before the project takes on that personality. The
    // profile service is put in place last, with one known profile.
    void SetUp() override
    {
        kx::DialogScript::clear();
        TRemoteProcess::Calls.clear();
        InitPersonalityServices();
        PersonalityServices()->AddPersonality(kPersonality);
        PersonalityServices()->AddPersonalityTrait(
            kPersonality, IDebuggerTrait::IID,
            IPtr<IInterface>(static_cast<IDebuggerTrait*>(new TRemoteDebuggerTrait)));
        DebugMgr().RegisterDebugger(&debugger);
        project = IPtr<TConfigurableProject>(new TConfigurableProject(QStringLiteral("remote demo")));
        project->SetPersonality(kPersonality);
        project->SetCurrent(QStringLiteral("Linux64"), QStringLiteral("Debug"));
        // Another interface of the project's own options object. The tests write through it and
        // read the results back through it or from the configuration.
        projectOptions = Supports<IOTARemoteRunOptions>(project->GetOptions());
        // The package's own service (its selection dialog lists its profiles).
        profiles = RemoteProfileManager::RemoteProfileMgr();
        service =
            kx::addExtension(IPtr<IInterface>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(profiles)));
        // The name "lab box" and the host "lab.example" recur in the expected hints, saved values
        // and start calls below, so they have to change together.
        lab = profiles->AddProfile(QStringLiteral("lab box"), QStringLiteral("Linux64"), QStringLiteral("lab.example"),
                                   64211, {}, QString(), {}, false);
        options = IPtr<TRemoteRunOptions>(new TRemoteRunOptions);
    }
    void TearDown() override
    {
        // Processes a test left behind are reported gone and released while the debugger is still
        // registered; the debugger is a member of the fixture and ends with it.
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        // The runners installed by a test refer to its local variables, so none may stay installed
        // after the test.
        kx::setOptionsDialogRunner({});
        // Runs after each test, including those that never registered a page or have already
        // finalised it, so finalization has to tolerate being called without a matching
        // initialization.
        DebuggerRemoteOptions::finalization();
        DebuggerLoadProcRemotePage::finalization();
        // The extension is withdrawn before its profile is removed. One test has reset the handle
        // already, so a second reset must do no harm.
        service.reset();
        profiles->RemoveProfile(lab);
        DebugMgr().UnregisterDebugger(&debugger);
        PersonalityServices()->RemovePersonality(kPersonality);
        kx::DialogScript::clear();
    }
    // A project options broadcast: the project in LParam.
    TRemotePageMessage message()
    {
        TRemotePageMessage m;
        m.LParam = static_cast<ICustomProject*>(project.get());
        return m;
    }
    // Reads the raw value from the base configuration, so a check sees what a save really stored
    // and not what the page or an options object holds.
    QString stored(const QString& Name) const { return project->BaseConfiguration()->GetValue(Name); }
    // Chooses the profile in the real selection dialog (the first entry).
    static void chooseFirstProfile()
    {
        // Just queues the answer. It has to be called before the click that opens the selection
        // dialog.
        kx::DialogAnswer a;
        a.result = mrOk;
        a.onForm = [](QWidget* w) {
            auto* box = w->findChild<QComboBox*>(); // the profile list, its only combo box
            // A failed ASSERT leaves this lambda alone and not the test, so the test goes on and
            // reports further failures.
            ASSERT_NE(box, nullptr);
            box->setCurrentIndex(0);
        };
        kx::DialogScript::push(a);
    }

    RemoteProfileManager::TRemoteProfileManager* profiles = nullptr;
    OTAProfile lab;
    kx::ExtensionHandle service;
    IPtr<TRemoteRunOptions> options;
    IPtr<TConfigurableProject> project;
    IPtr<IOTARemoteRunOptions> projectOptions;
    TRemoteDebugger debugger;
};

} // namespace

TEST_F(RemotePagesTest, LayoutFollowsTheDebuggersFeatureBits)
{
    // Three layouts: no bits, where the label replaces the controls; the host bit alone, which
    // shows the host group without the path; and the five bits together, which show everything.
    const struct {
        std::uint32_t features;
        bool notSupported, group, path, host, params, cwd, launcher;
    } cases[] = {
        {0, true, false, false, false, false, false, false},
        {kRemoteHostBit, false, true, false, true, false, false, false},
        {kRemoteHostBit | kRemotePathBit | kRemoteParamsBit | kRemoteCWDBit | kRemoteLauncherBit, false, true, true,
         true, true, true, true},
    };
    for (const auto& c : cases) {
        debugger.features = c.features;
        debugger.launcherCaption = QStringLiteral("Use &gdbserver");
        TDebuggerRemotePageHide page;
        // The broadcast carries the address of this message as an integer, so it has to live until
        // the call returns. The page finds the project in it, and through the project the
        // debugger's features.
        TRemotePageMessage m = message();
        page.PropertySheetBroadcast(cmRemoteLoad, reinterpret_cast<qintptr>(&m));
        // The page is never shown, so isVisible() would be false for its children in any case.
        // isHidden() tells whether a control was hidden on purpose.
        EXPECT_EQ(!page.NotSupportedLabel->isHidden(), c.notSupported) << c.features;
        EXPECT_EQ(!page.RemoteDebug->isHidden(), !c.notSupported) << c.features;
        EXPECT_EQ(!page.RemoteHostGroupBox->isHidden(), c.group) << c.features;
        EXPECT_EQ(!page.RemotePath->isHidden(), c.path) << c.features;
        EXPECT_EQ(!page.RemoteHost->isHidden(), c.host) << c.features;
        // The profile button goes with the host box: a profile is a way to fill in the host.
        EXPECT_EQ(!page.SelectProfileButton->isHidden(), c.host) << c.features;
        EXPECT_EQ(!page.RemoteParamsGroupBox->isHidden(), c.params) << c.features;
        EXPECT_EQ(!page.RemoteCWDGroupBox->isHidden(), c.cwd) << c.features;
        EXPECT_EQ(!page.RemoteLauncherGroupBox->isHidden(), c.launcher) << c.features;
        if (c.launcher) {
            EXPECT_EQ(page.RemoteLauncherCheckBox->text(), QStringLiteral("Use &gdbserver"));
        }
    }
}

TEST_F(RemotePagesTest, ThePickedProfileGivesTheHostAndHintUntilTheHostIsEdited)
{
    debugger.features = kRemoteHostBit | kRemotePathBit;
    // A blank and letters outside ASCII show that the path reaches the box unchanged.
    projectOptions->SetRemotePath(QStringLiteral("/srv/app ünï"));
    TDebuggerRemotePageHide page;
    TRemotePageMessage m = message();
    page.PropertySheetBroadcast(cmRemoteLoad, reinterpret_cast<qintptr>(&m));
    EXPECT_EQ(page.RemotePath->currentText(), QStringLiteral("/srv/app ünï"));
    // The project names no profile yet, so there is nothing to hint at.
    EXPECT_TRUE(page.GetHint().isEmpty());

    chooseFirstProfile();
    page.SelectProfileButtonClick();
    EXPECT_EQ(page.RemoteHost->currentText(), QStringLiteral("lab.example"));
    EXPECT_EQ(page.GetHint(), QStringLiteral("Profile: 'lab box', Host: 'lab.example'"));
    EXPECT_EQ(page.RemoteHost->toolTip(), page.GetHint());
    // The tool tip is taken away while the box is being edited and put back on leaving it. The
    // handlers are called directly, so no real focus is needed.
    page.RemoteHostEnter();
    EXPECT_TRUE(page.RemoteHost->toolTip().isEmpty());
    page.RemoteHostExit();
    EXPECT_EQ(page.RemoteHost->toolTip(), page.GetHint());
    page.PropertySheetBroadcast(cmRemoteSave, reinterpret_cast<qintptr>(&m));
    EXPECT_EQ(stored(RemoteRunOptionNames::RemoteProfile), QStringLiteral("lab box"));
    EXPECT_EQ(stored(RemoteRunOptionNames::RemoteHost), QStringLiteral("lab.example"));

    // The host list offers the hosts of the platform's profiles; the text stays.
    page.RemoteHostDropDown();
    // The one profile of the platform gives one entry. Filling the list must not overwrite the
    // text in the edit part, which Qt may change when items are added.
    EXPECT_EQ(page.RemoteHost->count(), 1);
    EXPECT_EQ(page.RemoteHost->itemText(0), QStringLiteral("lab.example"));
    EXPECT_EQ(page.RemoteHost->currentText(), QStringLiteral("lab.example"));

    // Typing another host drops the profile on save.
    page.RemoteHost->setEditText(QStringLiteral("other.example"));
    // The hint goes as soon as the text changes, before any save. The save then writes the new
    // host and an empty profile name.
    EXPECT_TRUE(page.GetHint().isEmpty());
    page.PropertySheetBroadcast(cmRemoteSave, reinterpret_cast<qintptr>(&m));
    EXPECT_TRUE(stored(RemoteRunOptionNames::RemoteProfile).isEmpty());
    EXPECT_EQ(stored(RemoteRunOptionNames::RemoteHost), QStringLiteral("other.example"));
}

TEST_F(RemotePagesTest, AStoredProfileTheServiceNoLongerKnowsIsDroppedOnSave)
{
    debugger.features = kRemoteHostBit;
    // "LAB BOX" differs from the known profile in case alone; it is accepted and saved in the
    // spelling it was stored with. "gone" matches nothing, so it gives no hint and is saved as
    // empty.
    for (const auto& [stored, kept] :
         {std::pair{QStringLiteral("LAB BOX"), true}, std::pair{QStringLiteral("gone"), false}}) {
        // The profile is reached through a second interface of the same options object that holds
        // the host.
        Supports<IOTARemoteRunProfile>(projectOptions)->SetRemoteProfile(stored);
        projectOptions->SetRemoteHost(QStringLiteral("lab.example"));
        TDebuggerRemotePageHide page;
        TRemotePageMessage m = message();
        page.PropertySheetBroadcast(cmRemoteLoad, reinterpret_cast<qintptr>(&m));
        EXPECT_EQ(page.GetHint().isEmpty(), !kept) << qPrintable(stored);
        page.PropertySheetBroadcast(cmRemoteSave, reinterpret_cast<qintptr>(&m));
        // The loop variable hides the fixture's method of the same name, hence the explicit this.
        EXPECT_EQ(this->stored(RemoteRunOptionNames::RemoteProfile), kept ? stored : QString()) << qPrintable(stored);
    }
}

TEST_F(RemotePagesTest, WithoutTheServiceTheProfileButtonIsHidden)
{
    // Withdrawn before the page is made, so the button is hidden from the start. The host bit set
    // below would show it on load, and must not do so without the service.
    service.reset();
    debugger.features = kRemoteHostBit | kRemotePathBit;
    TDebuggerRemotePageHide page;
    EXPECT_TRUE(page.SelectProfileButton->isHidden());
    TRemotePageMessage m = message();
    page.PropertySheetBroadcast(cmRemoteLoad, reinterpret_cast<qintptr>(&m));
    EXPECT_TRUE(page.SelectProfileButton->isHidden());
    // Starts as true, so the false expected below has to be written by the page through the
    // pointer in the message.
    bool flag = true;
    m.Flag = &flag;
    page.PropertySheetBroadcast(cmRemoteQuery, reinterpret_cast<qintptr>(&m));
    EXPECT_FALSE(flag);
}

TEST_F(RemotePagesTest, LoadProcessPageValidatesAndEnablesLoad)
{
    debugger.features = kRemoteHostBit | kRemotePathBit | (1u << 11) | (1u << 12);
    TDebuggerLoadProcessRemotePage page;
    QPushButton load;
    TRemotePageMessage m;
    m.Debugger = &debugger;
    // The choice to be set in the "After load" group; it is read back further down.
    m.Index = 1;
    page.PropertySheetBroadcast(cmSetAfterLoad, reinterpret_cast<qintptr>(&m));
    page.PropertySheetBroadcast(cmSetDebugger, reinterpret_cast<qintptr>(&m));
    // This page is about a remote start anyway, so the check box that the project's page offers
    // for it is hidden.
    EXPECT_TRUE(page.RemoteDebug->isHidden());
    EXPECT_FALSE(page.rgAfterLoad->isHidden());
    // A separate message, so that the index checked is the one the page wrote and not the one
    // passed in above.
    TRemotePageMessage get;
    page.PropertySheetBroadcast(cmGetAfterLoad, reinterpret_cast<qintptr>(&get));
    EXPECT_EQ(get.Index, 1);
    // The page keeps the button it is given: the edits further down change its state without
    // another broadcast.
    m.Button = &load;
    page.PropertySheetBroadcast(cmSetLoadButton, reinterpret_cast<qintptr>(&m));
    EXPECT_FALSE(load.isEnabled());
    // Validation names the missing path first, then the host.
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 1);
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().text, QStringLiteral("Please specify a Remote Path"));
    page.RemotePath->setEditText(QStringLiteral("/srv/app"));
    // The path alone is not enough while the debugger also asks for a host.
    EXPECT_FALSE(load.isEnabled());
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 1);
    EXPECT_EQ(kx::DialogScript::asked().last().text, QStringLiteral("Please specify a Remote Host"));
    chooseFirstProfile();
    page.SelectProfileButtonClick();
    // Choosing the profile filled in the host, which was the last missing value, so the button
    // comes on without a further step.
    EXPECT_TRUE(load.isEnabled());
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
    // Only the page the dialog shows validates.
    page.RemotePath->setEditText(QString());
    // The path has just been emptied, so validation would refuse the page if it were in front.
    // Passing with 0 shows that the flag is looked at first.
    page.ActivePage = false;
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
}

// The project options dialog lists the page under "Debugger.Remote": it
// loads the project's options when it is made and saves them on OK.
TEST_F(RemotePagesTest, TheProjectOptionsDialogLoadsAndSavesThePage)
{
    // The bit for the working directory is left out on purpose, so the runner can check that its
    // group is hidden while the parameters are shown.
    debugger.features = kRemoteHostBit | kRemotePathBit | kRemoteParamsBit;
    DebuggerRemoteOptions::initialization();
    EXPECT_TRUE(kx::registeredPropertySheets().contains(TDebuggerRemotePageHide::ClassName));
    projectOptions->SetRemotePath(QStringLiteral("/srv/old"));
    // Setting the path may have marked the project as modified. Clearing the mark ties the later
    // check to the dialog's save.
    project->SetModified(false);
    QStringList paths;
    bool loaded = false;
    // Stands in for the modal dialog: it gets the pages the dialog built, acts as the user and
    // returns the modal result. If the wrong page is selected it cancels, which makes the ASSERT
    // on Edit fail.
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& State) {
        paths = State.pagePaths;
        auto* page = dynamic_cast<TDebuggerRemotePageHide*>(State.selected);
        if (!page) return mrCancel;
        // Records that the page was filled before the user could act, and does so before the edits
        // below change the boxes.
        loaded = page->RemotePath->currentText() == QStringLiteral("/srv/old") && page->RemoteCWDGroupBox->isHidden()
                 && !page->RemoteParamsGroupBox->isHidden();
        page->RemotePath->setEditText(QStringLiteral("/srv/new"));
        page->RemoteParams->setEditText(QStringLiteral("--fast"));
        page->RemoteDebug->setChecked(true);
        return mrOk;
    });
    ASSERT_TRUE(project->GetOptions()->Edit(QStringLiteral("Debugger.Remote")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Debugger.Remote")));
    EXPECT_FALSE(paths.contains(TDebuggerLoadProcessRemotePage::PageCaption)); // the Load Process dialog's page
    EXPECT_TRUE(loaded);
    EXPECT_EQ(projectOptions->GetRemotePath(), QStringLiteral("/srv/new"));
    EXPECT_EQ(projectOptions->GetRemoteParams(), QStringLiteral("--fast"));
    EXPECT_TRUE(projectOptions->GetRemoteDebug());
    EXPECT_TRUE(project->GetModified());
    // The environment options do not list it; cancelling saves nothing.
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& State) {
        paths = State.pagePaths;
        if (auto* page = dynamic_cast<TDebuggerRemotePageHide*>(State.selected))
            page->RemotePath->setEditText(QStringLiteral("/srv/cancelled"));
        return mrCancel;
    });
    // The runner did edit the path in the page, but Cancel means that no save broadcast reaches
    // the options, so the earlier value stays.
    EXPECT_FALSE(project->GetOptions()->Edit(QStringLiteral("Debugger.Remote")));
    EXPECT_EQ(projectOptions->GetRemotePath(), QStringLiteral("/srv/new"));
    // Runs through the same runner. Until it does, paths still holds the project dialog's list,
    // which includes the page, so the check below can pass only if this dialog has listed its own
    // pages without it.
    EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QString());
    EXPECT_FALSE(paths.contains(QStringLiteral("Debugger.Remote")));
    DebuggerRemoteOptions::finalization();
    EXPECT_FALSE(kx::registeredPropertySheets().contains(TDebuggerRemotePageHide::ClassName));
}

// The Load Process dialog's answer: `act` runs on the dialog, then Load is
// pressed (when it is enabled; otherwise the dialog is cancelled).
kx::DialogAnswer loadProcessAnswer(std::function<void(TLoadProcessDlg*)> act, bool pressLoad = true)
{
    // The action is copied into the answer, but what it captures by reference has to live until
    // the dialog has run. The cast is not checked, so the next dialog to open must be the Load
    // Process dialog.
    return kx::DialogAnswer{mrCancel,
                            {},
                            {},
                            {},
                            [act](QWidget* f) { act(static_cast<TLoadProcessDlg*>(f)); },
                            pressLoad ? QStringList{QStringLiteral("LoadButton")} : QStringList{},
                            {}};
}

TDebuggerLoadProcessRemotePage* remotePage(TLoadProcessDlg* Dlg)
{
    // Gives null when the dialog has no registered page or its first one is of another class, so
    // callers assert the result before using it.
    return Dlg->SheetPages().isEmpty() ? nullptr
                                       : dynamic_cast<TDebuggerLoadProcessRemotePage*>(Dlg->SheetPages().first());
}

// The host's Load Process dialog shows the package's "Remote" page as a tab
// beside its "Load" page while the package has it registered, and not after
// the package let it go.
TEST_F(RemotePagesTest, TheLoadProcessDialogShowsTheRemoteTabOnlyWhileRegistered)
{
    debugger.features = kRemoteHostBit | kRemotePathBit;
    QStringList tabs;
    // Adds one string for each dialog opened, with the tab captions joined by commas, so the final
    // comparison covers the order of the tabs as well as their number.
    auto recordTabs = [&tabs](TLoadProcessDlg* Dlg) {
        QStringList t;
        for (int i = 0; i < Dlg->Pages->count(); ++i) t << Dlg->Pages->tabText(i);
        tabs << t.join(QLatin1Char(','));
    };
    // Load is not pressed, so the dialog ends with Cancel and no process may be started.
    kx::DialogScript::push(loadProcessAnswer(recordTabs, false));
    DebugMgr().LoadProcess();
    DebuggerLoadProcRemotePage::initialization();
    EXPECT_EQ(RegisteredPropertySheetsOf(LoadProcessDialog).size(), 1);
    kx::DialogScript::push(loadProcessAnswer(recordTabs, false));
    DebugMgr().LoadProcess();
    DebuggerLoadProcRemotePage::finalization();
    EXPECT_TRUE(RegisteredPropertySheetsOf(LoadProcessDialog).isEmpty());
    EXPECT_FALSE(kx::registeredPropertySheets().contains(TDebuggerLoadProcessRemotePage::ClassName));
    kx::DialogScript::push(loadProcessAnswer(recordTabs, false));
    DebugMgr().LoadProcess();
    // Before the registration, during it and after it was withdrawn. The dialog has to read the
    // registry each time it opens to give these three results.
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Load"), QStringLiteral("Load,Remote"), QStringLiteral("Load")}));
    EXPECT_TRUE(TRemoteProcess::Calls.isEmpty());
}

// One Load button rule over both pages: the "Load" page in front needs a
// program, the "Remote" page in front needs the path and host its debugger
// asks for, whichever page changed its boxes last.
TEST_F(RemotePagesTest, TheLoadButtonFollowsThePageInFront)
{
    // Each row gives the features, the page in front, the three texts and the expected state. In
    // the third row path and host are filled but the "Load" page is in front without a program, so
    // the button stays off. In the last row the debugger asks for neither path nor host, so empty
    // boxes are enough.
    const struct {
        std::uint32_t features;
        bool remoteInFront;
        const char *program, *path, *host;
        bool enabled;
    } cases[] = {
        {kRemoteHostBit | kRemotePathBit, false, "", "", "", false},
        {kRemoteHostBit | kRemotePathBit, false, "/bin/true", "", "", true},
        {kRemoteHostBit | kRemotePathBit, false, "", "/srv/app", "lab.example", false}, // the page's boxes do not count
        {kRemoteHostBit | kRemotePathBit, true, "/bin/true", "", "", false},
        {kRemoteHostBit | kRemotePathBit, true, "", "/srv/app", "", false},
        {kRemoteHostBit | kRemotePathBit, true, "", "", "lab.example", false},
        {kRemoteHostBit | kRemotePathBit, true, "", "/srv/app", "lab.example", true},
        {kRemoteHostBit, true, "", "", "lab.example", true}, // no path asked for
        {kRemoteHostBit, true, "", "", "", false},
        {kRemoteParamsBit, true, "", "", "", true}, // neither asked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.features << ' ' << c.remoteInFront << ' ' << c.program << ' ' << c.path
                                        << ' ' << c.host);
        // Set before the dialog opens, since the page takes its layout and its needs from the
        // debugger then.
        debugger.features = c.features;
        DebuggerLoadProcRemotePage::initialization();
        // Starts empty. If the callback does not run or leaves early at its ASSERT, the value
        // equals neither true nor false and the check below fails.
        std::optional<bool> enabled;
        kx::DialogScript::push(loadProcessAnswer(
            [&](TLoadProcessDlg* Dlg) {
                TDebuggerLoadProcessRemotePage* page = remotePage(Dlg);
                ASSERT_NE(page, nullptr);
                // Typed in the order that would leave the page's own rule last.
                Dlg->Pages->setCurrentIndex(c.remoteInFront ? 1 : 0);
                // The remote page's boxes change last, so with the "Load" page in front a rule
                // that looked at the changed page instead of the front one would give a wrong
                // state here.
                Dlg->ProgramEdit->setEditText(QLatin1String(c.program));
                page->RemotePath->setEditText(QLatin1String(c.path));
                page->RemoteHost->setEditText(QLatin1String(c.host));
                // Read inside the callback, because the button exists no longer than its dialog.
                enabled = Dlg->LoadButton->isEnabled();
            },
            false));
        DebugMgr().LoadProcess();
        EXPECT_EQ(enabled, c.enabled);
        DebuggerLoadProcRemotePage::finalization();
    }
}

// Load with the "Remote" page in front: the page saves the path, host,
// profile and "After load" choice, the debugger starts the remote program
// through the chosen profile, and the next Load Process dialog shows them
// again.  Without a profile nothing starts and the message names what is
// missing.
TEST_F(RemotePagesTest, RemoteLoadSavesThePageAndStartsThroughTheProfile)
{
    debugger.features = kRemoteHostBit | kRemotePathBit | kRemoteParamsBit | (1u << 11) | (1u << 13);
    {
        // These options are kept between dialogs for the life of the program, so values from an
        // earlier run would show up. They are emptied through the shared object.
        const IPtr<TRemoteRunOptions> kept = LoadProcessRemoteOptions();
        kept->RemotePath = kept->RemoteHost = kept->RemoteParams = kept->RemoteCWD = kept->RemoteProfile = QString();
    }
    // The function returns a reference to the remembered choice. The 1 set here must appear in the
    // dialog as the checked button, giving "shown:0,1".
    LoadProcessAfterLoad() = 1;
    DebuggerLoadProcRemotePage::initialization();
    QStringList steps;
    kx::DialogScript::push(loadProcessAnswer([&](TLoadProcessDlg* Dlg) {
        TDebuggerLoadProcessRemotePage* page = remotePage(Dlg);
        ASSERT_NE(page, nullptr);
        Dlg->Pages->setCurrentIndex(1);
        // The steps are noted as text and compared after the dialog has closed. The button's state
        // goes in as 0 or 1: off at first, still off with the path alone, on once the profile has
        // supplied the host.
        steps
            << QStringLiteral("shown:%1,%2").arg(Dlg->LoadButton->isEnabled()).arg(page->AfterLoadButtons->checkedId());
        page->RemotePath->setEditText(QStringLiteral("/srv/app"));
        page->RemoteParams->setEditText(QStringLiteral("--fast"));
        steps << QStringLiteral("path:%1").arg(Dlg->LoadButton->isEnabled());
        // Queued while the Load Process dialog is still running; the selection dialog opened by
        // the next line takes it.
        chooseFirstProfile();
        page->SelectProfileButtonClick();
        steps << QStringLiteral("profile:%1").arg(Dlg->LoadButton->isEnabled());
        // Changes the choice from 1 to 0, so the remembered value checked after the load proves
        // that the page was saved.
        page->AfterLoadButtons->button(0)->setChecked(true);
    }));
    DebugMgr().LoadProcess();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("shown:0,1"), QStringLiteral("path:0"), QStringLiteral("profile:1")}));
    ASSERT_EQ(TRemoteProcess::Calls.size(), 1);
    // For a remote start the remote path takes the place of the program name, and the profile is
    // handed over by its name.
    EXPECT_EQ(TRemoteProcess::Calls[0].Exe, QStringLiteral("/srv/app"));
    EXPECT_EQ(TRemoteProcess::Calls[0].Params, QStringLiteral("--fast"));
    EXPECT_EQ(TRemoteProcess::Calls[0].Profile, QStringLiteral("lab box"));
    EXPECT_EQ(DebugMgr().GetProcessCount(), 1);
    // Picking the profile set the host as well, so both are found in the kept options after the
    // load.
    EXPECT_EQ(LoadProcessRemoteOptions()->RemoteHost, QStringLiteral("lab.example"));
    EXPECT_EQ(LoadProcessRemoteOptions()->RemoteProfile, QStringLiteral("lab box"));
    EXPECT_EQ(LoadProcessAfterLoad(), 0);

    // Restored: the next dialog shows the values; the host typed over drops
    // the profile, so Load names the missing profile and starts nothing.
    QStringList shown;
    kx::DialogScript::push(loadProcessAnswer([&](TLoadProcessDlg* Dlg) {
        TDebuggerLoadProcessRemotePage* page = remotePage(Dlg);
        ASSERT_NE(page, nullptr);
        // Taken before the host is changed below, so the list holds what the dialog restored from
        // the previous load.
        shown << page->RemotePath->currentText() << page->RemoteHost->currentText() << page->RemoteParams->currentText()
              << QString::number(page->AfterLoadButtons->checkedId()) << page->GetHint();
        Dlg->Pages->setCurrentIndex(1);
        // Drops the profile but leaves path and host filled, so the Load button stays enabled and
        // is pressed. The lack of a profile shows up later, when the process is to be started.
        page->RemoteHost->setEditText(QStringLiteral("other.example"));
    }));
    DebugMgr().LoadProcess();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("/srv/app"), QStringLiteral("lab.example"), QStringLiteral("--fast"),
                                  QStringLiteral("0"), QStringLiteral("Profile: 'lab box', Host: 'lab.example'")}));
    // Still the one call from the first load. The page was saved before the start failed, so the
    // kept options have lost the profile.
    EXPECT_EQ(TRemoteProcess::Calls.size(), 1);
    EXPECT_TRUE(LoadProcessRemoteOptions()->RemoteProfile.isEmpty());
    QStringList errors;
    // The record also holds the dialogs opened since SetUp, so it is filtered by kind. One message
    // must remain, that of the failed start.
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        if (r.kind == kx::DialogKind::Message) errors << r.text;
    ASSERT_EQ(errors.size(), 1);
    // The reason is nested in the general message: the outer text names the program, the inner one
    // the host that has no profile.
    EXPECT_EQ(errors[0], sLoadProcessFailed.arg(QStringLiteral("/srv/app"),
                                                sRemoteNoProfile.arg(QStringLiteral("other.example"))));
    // The failed start must leave no process behind; the one counted is from the first load.
    EXPECT_EQ(DebugMgr().GetProcessCount(), 1);

    // With the "Load" page in front the same dialog starts the local program.
    kx::DialogScript::push(loadProcessAnswer(
        [&](TLoadProcessDlg* Dlg) { Dlg->ProgramEdit->setEditText(QCoreApplication::applicationFilePath()); }));
    // The callback does not switch tabs, so the "Load" page is in front as the dialog opens. The
    // test program itself serves as the local program, because it is a file that surely exists.
    DebugMgr().LoadProcess();
    ASSERT_EQ(TRemoteProcess::Calls.size(), 2);
    EXPECT_EQ(TRemoteProcess::Calls[1].Exe, QCoreApplication::applicationFilePath());
    // A local start must carry no profile, although a remote load went through one earlier in the
    // same session.
    EXPECT_TRUE(TRemoteProcess::Calls[1].Profile.isEmpty());
}
