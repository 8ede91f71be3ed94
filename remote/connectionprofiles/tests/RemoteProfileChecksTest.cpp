// The service's checks before compiling, running and deploying: whether a
// project can be deployed with a profile, whether a required profile is
// assigned, and whether a target device is there (with the emulator
// question and its start through the profile's client).
#include "RemoteOpsTestSupport.h"

#include "hostdesign/ExternalDevices.h"
#include "hostdesign/ProjectModel.h"
#include "shipmentmanager/DeploymentModel.h"

using namespace remoteops;

namespace {

// Fixture for the checks made before compiling, running and deploying. It builds in-memory
// projects, changes which platforms require a profile, and resets the list of external devices on
// both sides of a test, since that list lives outside the fixture.
class ChecksTest : public RemoteOpsTest {
protected:
    void SetUp() override
    {
        RemoteOpsTest::SetUp();
        kx::resetExternalDevices();
    }
    void TearDown() override
    {
        // The deployment handlers are released before the base TearDown closes the projects they
        // were attached to.
        handlers_.clear();
        kx::resetExternalDevices();
        RemoteOpsTest::TearDown();
    }
    // An in-memory project on `platform` (also supporting `more`), with the
    // deployment list attached when asked.
    IPtr<TConfigurableProject> project(const QString& platform, bool withDeployment = true,
                                       const QStringList& more = {})
    {
        // The file name lies in the test's folder, but nothing is saved there. `platform` becomes
        // both the current platform and the first supported one, with Debug as the current
        // configuration.
        IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("App"), true));
        p->SetFileName(dir_.filePath(QStringLiteral("proj/App.oproj")));
        p->SetCurrent(platform, QStringLiteral("Debug"));
        p->SetPlatforms(QStringList{platform} + more);
        p->SetApplicationType(QStringLiteral("Application"));
        // The handler is kept in handlers_, so it lives beyond this method, until TearDown.
        if (withDeployment) handlers_.append(TDeploymentModuleHandler::AttachTo(ota(p)));
        return p;
    }
    static IPtr<IOTAProject> ota(const IPtr<TConfigurableProject>& p) { return IPtr<IOTAProject>(p.get()); }
    static IPtr<IOTAProjectPlatforms> platforms(const IPtr<TConfigurableProject>& p)
    {
        return Supports<IOTAProjectPlatforms>(ota(p));
    }
    // Replaces the registered platform by a fresh standard one with the two flags set. The old
    // entry is removed before the new one is added, so the name is not registered twice.
    static void setRequired(const QString& platform, bool toCompile, bool toRun)
    {
        auto p = kx::createStandardPlatform(platform);
        p->SetRemoteProfileRequired(toCompile, toRun);
        PlatformManager().Remove(platform);
        PlatformManager().Add(IPtr<IOTAPlatform>(p.get()));
    }

    QList<IPtr<TDeploymentModuleHandler>> handlers_;
};

// Runs a table of platform, profile, deployment list and store build against CanDeployProject,
// then takes single conditions away from a pairing the table accepts.
TEST_F(ChecksTest, CanDeployProjectByPlatformProfileAndList)
{
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile mac = add(mgr, "mac", "OSX64");
    const OTAProfile linux = add(mgr, "lin", "Linux64");
    const OTAProfile win = add(mgr, "win", "Win64");
    struct Case {
        const char* platform;
        OTAProfile profile;
        bool withDeployment;
        bool appStore;
        QStringList more;
        bool expected;
    };
    // The iOS platforms need a Mac profile and a deployment list, while Android needs neither.
    // Win64 needs a profile unless it is a store build. The Linux64 project with the Win64 profile
    // also supports Win64 and is still refused: the profile has to match the current platform, not
    // just a supported one. The lower-case names show that case does not matter.
    const QList<Case> cases = {
        {"iOSDevice64", mac, true, false, {}, true},     {"iossimulator", mac, true, false, {}, true},
        {"iOSDevice64", {}, true, false, {}, false},     {"iOSDevice64", mac, false, false, {}, false},
        {"iOSDevice64", linux, true, false, {}, false},  {"Android", {}, false, false, {}, true},
        {"android", linux, false, false, {}, true},      {"Win64", {}, false, true, {}, true},
        {"Win64", {}, true, false, {}, false},           {"Win64", win, true, false, {}, true},
        {"Linux64", linux, true, false, {}, true},       {"Linux64", linux, false, false, {}, false},
        {"Linux64", win, true, false, {"Win64"}, false}, {"OSX64", mac, true, false, {}, true},
    };
    for (const Case& c : cases) {
        const auto p = project(c.platform, c.withDeployment, c.more);
        // The value goes to the Debug configuration of the same platform, the pair that project()
        // made current.
        if (c.appStore)
            p->Configuration("Debug")->PlatformConfiguration(c.platform)->SetValue("BT_BuildType", "AppStore");
        EXPECT_EQ(mgr.CanDeployProject(ota(p), c.profile), c.expected)
            << c.platform << " " << (c.profile ? qPrintable(c.profile->GetName()) : "-");
    }
    // The profile's platform must be one the project supports.
    const auto p = project("Linux64");
    // The same project set-up and profile gave true in the table, so the withdrawn support alone
    // turns the answer to false.
    platforms(p)->SetSupported("Linux64", false);
    EXPECT_FALSE(mgr.CanDeployProject(ota(p), linux));
    EXPECT_FALSE(mgr.CanDeployProject({}, linux));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(ChecksTest, EnsureProfileForCompileAndRun)
{
    TRemoteProfileManager mgr(nullptr);
    add(mgr, "mac", "OSX64");
    // The flags are for compiling and for running, in this order. OSX64 needs a profile just to
    // compile and Linux64 just to run, so mixing up the two checks would show.
    setRequired("OSX64", true, false);
    setRequired("Linux64", false, true);
    const auto mac = project("OSX64", false);
    const auto lin = project("Linux64", false);
    // Starts with a stale text, which the first missing profile must replace.
    QString message = "old";

    // Needed to compile, none assigned; then a name that is no profile.
    EXPECT_EQ(mgr.EnsureProfileForCompile(ota(mac), "OSX64", message), rpsMissing);
    EXPECT_EQ(message, "A connection profile is required for this operation but has not been assigned.");
    // A name that matches no profile counts the same as no name.
    platforms(mac)->SetProfile("OSX64", "nobody");
    EXPECT_EQ(mgr.EnsureProfileForCompile(ota(mac), "OSX64", message), rpsMissing);
    platforms(mac)->SetProfile("OSX64", "mac");
    // The text of the last refusal is still in here; it is cleared so that the check after the
    // call shows that rpsOK adds none.
    message.clear();
    EXPECT_EQ(mgr.EnsureProfileForCompile(ota(mac), "OSX64", message), rpsOK);
    EXPECT_TRUE(message.isEmpty());
    // Not needed to run on OSX64, so nothing is asked for a run.
    platforms(mac)->SetProfile("OSX64", QString());
    EXPECT_EQ(mgr.EnsureProfileForRun(ota(mac), message), rpsOK);
    EXPECT_TRUE(message.isEmpty());
    // Linux64 needs one to run, not to compile.
    EXPECT_EQ(mgr.EnsureProfileForCompile(ota(lin), "Linux64", message), rpsOK);
    // The run check takes no platform argument and goes by the project's current one, here
    // Linux64.
    EXPECT_EQ(mgr.EnsureProfileForRun(ota(lin), message), rpsMissing);
    // An unknown platform or no project: nothing required.
    message.clear();
    EXPECT_EQ(mgr.EnsureProfileForCompile(ota(mac), "NoSuchPlatform", message), rpsOK);
    EXPECT_EQ(mgr.EnsureProfileForCompile({}, "OSX64", message), rpsOK);
    EXPECT_EQ(mgr.EnsureProfileForRun({}, message), rpsOK);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

// SetUp has emptied the device list, so any run on a mobile platform finds no device. The caller
// gets a text and a help number that depend on the platform.
TEST_F(ChecksTest, EnsureDeviceForRunWithoutDevice)
{
    TRemoteProfileManager mgr(nullptr);
    struct Case {
        const char* platform;
        int help;
        const char* start;
    };
    for (const Case& c : {Case{"Android", 16541, "Before you can run or debug your Android application"},
                          Case{"iOSDevice64", 16542, "Before you can run or debug your iOS application"}}) {
        const auto p = project(c.platform, false);
        QString message;
        // -1 is neither expected number, so the call must have written the value itself.
        int help = -1;
        EXPECT_EQ(mgr.EnsureDeviceForRun(ota(p), c.platform, message, help), dsNoDevice);
        EXPECT_EQ(help, c.help);
        EXPECT_TRUE(message.startsWith(c.start)) << qPrintable(message);
        EXPECT_TRUE(message.endsWith("\r\nClick the Help button below for additional information."));
    }
    // Both outputs start filled to show that a call without a project resets them, to 0 and an
    // empty text, and does not just leave them alone.
    QString message = "x";
    int help = 5;
    EXPECT_EQ(mgr.EnsureDeviceForRun({}, "Android", message, help), dsOK);
    EXPECT_EQ(help, 0);
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(ChecksTest, EnsureDeviceForRunWithDevicesAndEmulators)
{
    TRemoteProfileManager mgr(nullptr);
    const auto p = project("Android", false);
    QString message;
    int help = 0;
    // A device, and an emulator that runs: ready, no question.
    kx::setExternalDevices("Android", {{"R58M", false, false}, {"emu1", true, true}});
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota(p), "Android", message, help), dsOK);
    // Nothing was selected before, so the check itself selected the first entry. A selection made
    // by the user, as emu1 below, is kept.
    EXPECT_EQ(ExternalDeviceManager::SelectedDevice(ota(p)), "R58M");
    ExternalDeviceManager::SetSelectedDevice(ota(p), "emu1");
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota(p), "Android", message, help), dsOK);
    EXPECT_EQ(ExternalDeviceManager::SelectedDevice(ota(p)), "emu1");
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    // A stopped emulator: the question; No leaves it stopped.
    kx::setExternalDevices("Android", {{"emu1", true, false}});
    // The new list replaces the old one and leaves just emu1, now stopped.
    kx::DialogScript::push(mrNo);
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota(p), "Android", message, help), dsEmulatorNotStarted);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, "The selected emulator is not running. Do you want to start it?");
    EXPECT_EQ(kx::DialogScript::asked()[0].type, mtConfirmation);
    EXPECT_EQ(kx::progressFormShowCount(), 0);

    // iOS without a profile assigned: no local agent there, so no question.
    kx::DialogScript::clear();
    const auto ios = project("iOSSimulator", false);
    kx::setExternalDevices("iOSSimulator", {{"sim", true, false}});
    // The emulator is stopped here too, yet the answer is dsOK: without a profile there is nothing
    // to start it through.
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota(ios), "iOSSimulator", message, help), dsOK);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

// Follows one emulator start to success, one to a cancel and one to an agent that cannot be
// reached, and checks after them that the client has been given back.
TEST_F(ChecksTest, EmulatorStartThroughTheProfilesClient)
{
    auto agent = startAgent();
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile droid = profile(mgr, "droid", "Android", agent->port());
    const auto p = project("Android", false);
    // The project refers to the profile by name; this is how the check finds the client that
    // starts the emulator.
    platforms(p)->SetProfile("Android", "droid");
    kx::setExternalDevices("Android", {{"emu1", true, false}});
    QString message;
    int help = 0;

    // Yes: the form shows for this start; cancelling it answers 1.
    const int shown = kx::progressFormShowCount();
    kx::DialogScript::push(mrYes);
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota(p), "Android", message, help), dsOK);
    EXPECT_EQ(kx::progressFormShowCount(), shown + 1);
    EXPECT_FALSE(Comprgrs::ProgressForm());
    EXPECT_FALSE(mgr.RunClient());
    kx::setProgressFormCancel(true);
    kx::DialogScript::push(mrYes);
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota(p), "Android", message, help), dsEmulatorNotStarted);
    // Without this the last start would also be cancelled, and its failure would say nothing about
    // the closed port.
    kx::setProgressFormCancel(false);
    expectFrameClosed(mgr, droid);

    // An agent that is down: 1, and no form.
    kxtest::RefusingPort closed;
    // The port is changed in the existing profile. That works because the client was dropped after
    // the last start, as expectFrameClosed has just checked, so the next start has to connect
    // anew.
    impl(droid)->SetPortNumber(closed.port());
    kx::DialogScript::push(mrYes);
    EXPECT_EQ(mgr.EnsureDeviceForRun(ota(p), "Android", message, help), dsEmulatorNotStarted);
    // Still 2 above the start: one form for the success and one for the cancel. The failed
    // connection added none.
    EXPECT_EQ(kx::progressFormShowCount(), shown + 2);
    EXPECT_FALSE(mgr.RunClient());
    expectFrameClosed(mgr, droid);
}

} // namespace
