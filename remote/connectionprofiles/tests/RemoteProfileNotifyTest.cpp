// Notifications of the service (host notifiers with stable indexes, the
// class-wide events, switching them off), the profile monitor over the
// host's projects, the service found by id, and its unit's start-up.
#include "ProfileTestSupport.h"

#include "hostcore/EnvOptions.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/OptionsDialog.h"

namespace {

// Records what it is told.
class Notifier : public TInterfacedObject, public IOTARemoteProfileNotifier170 {
public:
    KX_INTERFACES(IOTARemoteProfileNotifier170)
    void RemoteProfileRenamed(const IPtr<IOTARemoteProfile>& p, const QString& old) override
    {
        // GetName() is read at the time of the call. The expected "renamed p>q" therefore also
        // shows that the profile already has its new name when it is reported.
        log << "renamed " + old + ">" + p->GetName();
    }
    void RemoteProfileChanged(const IPtr<IOTARemoteProfile>& p) override { log << "changed " + p->GetName(); }
    void RemoteProfileAdded(const IPtr<IOTARemoteProfile>& p) override { log << "added " + p->GetName(); }
    void RemoteProfileRemoved(const IPtr<IOTARemoteProfile>& p) override { log << "removed " + p->GetName(); }
    void AfterDeploy(bool ok, const IPtr<IOTARemoteProfile>& p) override
    {
        // arg() writes a bool as 1 or 0, so a failed deployment of q is logged as "deploy 0 q".
        log << QString("deploy %1 %2").arg(ok).arg(p->GetName());
    }
    void AfterRun(bool ok, const IPtr<IOTARemoteProfile>& p) override
    {
        log << QString("run %1 %2").arg(ok).arg(p->GetName());
    }
    QStringList log;
};

// Only the older interface.
class OldNotifier : public TInterfacedObject, public IOTARemoteProfileNotifier {
public:
    KX_INTERFACES(IOTARemoteProfileNotifier)
};

TEST_F(ProfileTest, NotifiersAreToldInIndexOrderAndKeepTheirIndexes)
{
    TRemoteProfileManager mgr(nullptr);
    // The test keeps its own references, so the logs can still be read after the manager has
    // dropped a notifier.
    IPtr<Notifier> first(new Notifier), second(new Notifier);
    const int i1 = mgr.AddNotifier(IPtr<IOTARemoteProfileNotifier>(first.get()));
    // A notifier with only the older interface sits between the two others, to show that it is
    // passed over without stopping the round.
    const int old = mgr.AddNotifier(IPtr<IOTARemoteProfileNotifier>(new OldNotifier));
    const int i2 = mgr.AddNotifier(IPtr<IOTARemoteProfileNotifier>(second.get()));
    EXPECT_NE(i1, i2);

    const OTAProfile p = add(mgr, "p", "Linux64");
    p->SetHostName("h2");
    p->SetName("q");
    mgr.SendNotify(p, pnaAfterRun, true);
    mgr.SendNotify(p, pnaAfterDeploy, false);
    mgr.RemoveProfile(p);
    // The rename changes the system root (one change) and the name (another).
    const QStringList expected = {"added p",     "changed p", "changed q",  "changed q",
                                  "renamed p>q", "run 1 q",   "deploy 0 q", "removed q"};
    // SetHostName() gives "changed p". SetName() gives two changes and then the rename, and both
    // changes already carry the new name q, so the name is set before the first of them goes out.
    EXPECT_EQ(first->log, expected);
    EXPECT_EQ(second->log, expected); // the one without the 170 version is skipped

    // The index is a fixed handle, not a position: taking out the first notifier must not shift
    // the second, which still gets "added r".
    mgr.RemoveNotifier(i1);
    mgr.RemoveNotifier(12345); // unknown: nothing happens
    mgr.RemoveNotifier(old);
    add(mgr, "r", "Linux64");
    EXPECT_EQ(first->log.size(), expected.size());
    EXPECT_EQ(second->log.last(), "added r");
    const int i3 = mgr.AddNotifier(IPtr<IOTARemoteProfileNotifier>(new Notifier));
    // A new notifier must not be given an index that is still in use, or removing one would hit
    // the other.
    EXPECT_NE(i3, i2);
}

TEST_F(ProfileTest, SwitchedOffNotificationsSendNothing)
{
    TRemoteProfileManager mgr(nullptr);
    IPtr<Notifier> n(new Notifier);
    mgr.AddNotifier(IPtr<IOTARemoteProfileNotifier>(n.get()));
    int events = 0;
    TRemoteProfileEvents& ev = TRemoteProfileManager::Events();
    const int c1 = ev.RemoteProfileAdded.Add([&](const OTAProfile&) { ++events; });
    const int c2 = ev.RemoteProfileChanged.Add([&](const OTAProfile&) { ++events; });
    const int c3 = ev.AfterRun.Add([&](bool, const OTAProfile&) { ++events; });
    // The switch is a class-wide flag covering host notifiers and events of all managers, so it
    // has to be set back before the test ends.
    TRemoteProfileManager::FDisableNotifications = true;
    const OTAProfile p = add(mgr, "p", "Linux64");
    p->SetHostName("x");
    mgr.SendNotify(p, pnaAfterRun, true);
    mgr.RemoveProfile(p);
    EXPECT_TRUE(n->log.isEmpty());
    EXPECT_EQ(events, 0);
    TRemoteProfileManager::FDisableNotifications = false;
    add(mgr, "q", "Linux64");
    // Only the addition of "q" is counted. What happened while the switch was on is dropped, not
    // delivered later.
    EXPECT_EQ(events, 1);
    ev.RemoteProfileAdded.Remove(c1);
    ev.RemoteProfileChanged.Remove(c2);
    ev.AfterRun.Remove(c3);
}

TEST_F(ProfileTest, MonitorFixesProjectAssignmentsOnRemoveAndRename)
{
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile mac = add(mgr, "Mac", "OSX64");
    add(mgr, "Other", "OSX64");
    IPtr<IOTAProject> a = kx::newProject("/p/a.oproj", "iOSDevice64");
    IPtr<IOTAProject> b = kx::newProject("/p/b.oproj", "OSX64");
    IPtr<IOTAProject> c = kx::newProject("/p/c.oproj", "Linux64");
    // These are other interfaces of the same three projects, so an assignment changed by the
    // monitor can be read back through them.
    auto pa = Supports<IOTAProjectPlatforms>(a), pb = Supports<IOTAProjectPlatforms>(b),
         pc = Supports<IOTAProjectPlatforms>(c);
    pa->SetProfile("iOSDevice64", "mac"); // another letter case
    pb->SetProfile("OSX64", "MAC");
    pb->SetProfile("Linux64", "Mac"); // another platform family
    pc->SetProfile("OSX64", "Other");
    // Without a project group nothing is touched and nothing fails.
    mac->SetName("Mac0");
    mac->SetName("Mac");
    for (const auto& p : {a, b, c}) kx::openProject(p);

    // The counter is cumulative, so only its growth during the rename is meaningful.
    const int endsBefore = kx::projectManagerUpdateCount();
    mac->SetName("Builder");
    EXPECT_EQ(pa->GetProfile("iOSDevice64"), "Builder");
    EXPECT_EQ(pb->GetProfile("OSX64"), "Builder");
    // The profile belongs to OSX64 and so covers the Apple platforms only. The same name assigned
    // under Linux64 refers to something else and stays.
    EXPECT_EQ(pb->GetProfile("Linux64"), "Mac");
    EXPECT_EQ(pc->GetProfile("OSX64"), "Other");
    // Two projects are changed but the update count grows by one: the whole pass runs in a single
    // bracket, and the depth of 0 shows that it was closed.
    EXPECT_EQ(kx::projectManagerUpdateCount(), endsBefore + 1);
    EXPECT_EQ(kx::projectManagerUpdateDepth(), 0);

    mgr.RemoveProfile(mac);
    // Removal clears the assignment, so that no project refers to a profile that is gone.
    EXPECT_EQ(pa->GetProfile("iOSDevice64"), "");
    EXPECT_EQ(pb->GetProfile("OSX64"), "");
    EXPECT_EQ(pc->GetProfile("OSX64"), "Other");
    EXPECT_EQ(kx::projectManagerUpdateDepth(), 0);
}

TEST_F(ProfileTest, OtherPackagesFindTheServiceById)
{
    // The service is shared by reference with the host's registry, so it lives on the heap under
    // an IPtr and not on the stack as in the other tests.
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    EXPECT_FALSE(Supports<IOTARemoteProfileServices>(KestrixIDEServices()));
    const int index = AddOTAExtension(IPtr<IRemoteProfileManager>(mgr.get()));
    add(*mgr, "found", "Linux64");
    // Every version answers with the same table.
    const auto v160 = Supports<IOTARemoteProfileServices160>(KestrixIDEServices());
    const auto v170 = Supports<IOTARemoteProfileServices170>(KestrixIDEServices());
    const auto v230 = Supports<IOTARemoteProfileServices230>(KestrixIDEServices());
    const auto now = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    const auto own = Supports<IRemoteProfileManager>(KestrixIDEServices());
    // The look-ups are dereferenced below, so a missing version has to end the test here.
    ASSERT_TRUE(v160 && v170 && v230 && now && own);
    EXPECT_EQ(v160->GetProfile("found")->GetName(), "found");
    EXPECT_EQ(v230->GetProfileCount("Linux64"), 1);
    EXPECT_EQ(own->GetProfiles().size(), 1);
    // A profile answers the host's three versions and its own interface.
    const OTAProfile p = now->GetProfile("found");
    EXPECT_TRUE(Supports<IOTARemoteProfile170>(p));
    EXPECT_TRUE(Supports<IOTARemoteProfile210>(p));
    EXPECT_TRUE(Supports<IRemoteProfile>(p));
    // The remote operations through the interface: this profile's host
    // cannot be reached.
    QString error = "x";
    EXPECT_FALSE(now->TestConnection(p, error, nullptr));
    EXPECT_FALSE(now->ExecuteNewProfileWizard("Linux64", false));
    const QStringList env = now->GetEnvironmentVariables(p, nullptr);
    ASSERT_EQ(env.size(), 1);
    EXPECT_TRUE(env[0].startsWith("_="));
    int pid = 7;
    // Starts with some text, so that the empty string expected after the failed run is known to
    // come from Run().
    QString commandFile = "y";
    EXPECT_FALSE(now->Run(p, "", "a", "", "", "", {}, "", error, pid, commandFile, nullptr));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(commandFile, "");
    // After this the host no longer finds the service, although mgr still holds it.
    RemoveOTAExtension(index);
    EXPECT_FALSE(Supports<IOTARemoteProfileServices>(KestrixIDEServices()));
}

TEST_F(ProfileTest, UnitStartUpRegistersTheAddInAndTheProcessWideService)
{
    EXPECT_TRUE(TEnvironmentOptions::AddInClassNames().contains("TRemoteProfileAddInEnvironmentOptions"));
    TRemoteProfileManager* mgr = RemoteProfileMgr();
    ASSERT_TRUE(mgr);
    // A second call returns the same manager; there is one for the process.
    EXPECT_EQ(RemoteProfileMgr(), mgr);
    EXPECT_EQ(mgr->IniFile(), AppIniFile());
    // The unit's start-up and end are called by hand here. The pointer in mgr is not used from
    // here on, and initialization() below brings the local agent's profile back.
    RemoteProfileManager::finalization();
    EXPECT_FALSE(TEnvironmentOptions::AddInClassNames().contains("TRemoteProfileAddInEnvironmentOptions"));
    EXPECT_FALSE(LocalAgentProfile());
    RemoteProfileManager::initialization();
    EXPECT_TRUE(LocalAgentProfile());
}

TEST_F(ProfileTest, HooksAreSetAndCleared)
{
    EXPECT_FALSE(ExecuteRemoteProfileWizardFunc);
    ExecuteRemoteProfileWizardFunc = [](const IPtr<IRemoteProfileManager>&, const QString&, bool) {
        return IPtr<IRemoteProfileWizardInfo>();
    };
    ShowProfileSelectorFunc = [](const QString&, TRemoteProfileManager*) { return OTAProfile(); };
    EXPECT_TRUE(ExecuteRemoteProfileWizardFunc);
    EXPECT_TRUE(ShowProfileSelectorFunc);
    // Cleared again so that no later test runs into these stubs; the first check above expects an
    // empty hook.
    ExecuteRemoteProfileWizardFunc = nullptr;
    ShowProfileSelectorFunc = nullptr;
}

TEST_F(ProfileTest, EditProfileOpensTheOptionsDialogWithTheProfileSelected)
{
    TRemoteProfileManager mgr(nullptr);
    QString seen;
    QString page;
    // The runner stands in for the modal dialog. The selected profile has to be read inside it,
    // because EditProfile() has emptied it again by the time it returns.
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
        seen = mgr.GetSelectedProfile();
        page = s.pagePath;
        return mrCancel;
    });
    mgr.EditProfile("mac");
    // The runner refers to local variables of this test and must not outlive them.
    kx::setOptionsDialogRunner(nullptr);
    EXPECT_EQ(seen, "mac");
    EXPECT_EQ(page, "Deployment.Connection Profile Manager");
    EXPECT_TRUE(mgr.GetSelectedProfile().isEmpty());
}

} // namespace
