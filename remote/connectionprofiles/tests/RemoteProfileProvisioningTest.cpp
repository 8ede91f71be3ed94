// The provisioning check before a deploy: the Windows store's values by
// distribution type (project values, host settings as fallback, the
// Provisioning page opened once and the check repeated), the Apple
// platforms' own check, and the messages in the output tab.
#include "RemoteOpsTestSupport.h"

#include "hostcore/MessageView.h"
#include "hostdesign/PlatformSigning.h"
#include "hostdesign/ProjectModel.h"

using namespace remoteops;

namespace {

// The key joins the platform and build type used by project("Win64", "AppStore"), so values stored
// here act as the settings for exactly that pair.
const QString kStoreSection = QStringLiteral("Provision\\Win64-AppStore");
const QString kUwpFailure =
    QStringLiteral("Unable to create UWP package file. Some required fields are missing in the Provisioning page");

// An Apple device platform whose provisioning check answers as told.
class ProvisionedPlatform : public TBaseSignablePlatform, public IiOSPlatformProvisionAction {
public:
    // The name is the same as the standard platform's, so a test has to remove that one before
    // adding this.
    ProvisionedPlatform() : TBaseSignablePlatform("iOSDevice64", "iOS Device 64-bit", "/", 4) {}
    KX_INTERFACES(IOTAPlatform, IPlatformProvisionInformation, IiOSPlatformProvisionAction)
    bool CheckProvision(const IPtr<IInterface>& Project, QString& Message) override
    {
        // Recording the project on each call shows both that the platform was asked and how often.
        asked.append(Supports<ICustomProject>(Project)->GetProjectName());
        Message = answerText;
        return answer;
    }
    bool answer = true;
    QString answerText;
    QStringList asked;
};

class ProvisioningTest : public RemoteOpsTest {
protected:
    void SetUp() override
    {
        RemoteOpsTest::SetUp();
        // Settings, messages and the options editor are shared by the whole process. A leftover
        // stored value would act as a fallback and could change a later result.
        AppIniFile()->EraseSection(kStoreSection);
        kx::MessageView().ClearAllMessages();
        // Bringing group 0 to the front makes outputShown() start out false.
        kx::MessageView().ShowMessageView(0);
        kx::resetProjectOptionsEditor();
    }
    void TearDown() override
    {
        AppIniFile()->EraseSection(kStoreSection);
        kx::resetProjectOptionsEditor();
        // Whichever platform holds the name is replaced with a new standard one, so later tests do
        // not meet the fake.
        PlatformManager().Remove("iOSDevice64");
        PlatformManager().Add(IPtr<IOTAPlatform>(kx::createStandardPlatform("iOSDevice64").get()));
        RemoteOpsTest::TearDown();
    }
    IPtr<TConfigurableProject> project(const QString& platform, const QString& buildType)
    {
        IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("Shop"), true));
        QDir().mkpath(dir_.filePath("proj"));
        p->SetFileName(dir_.filePath("proj/Shop.oproj"));
        p->SetPersonality(sOrnithPersonality);
        // The current platform and configuration must be set before values() is used, since it
        // looks up the pair that is current at the time of the call.
        p->SetCurrent(platform, QStringLiteral("Release"));
        p->SetPlatforms({platform});
        values(p)->SetValue("BT_BuildType", buildType);
        return p;
    }
    static TBuildConfiguration* values(const IPtr<TConfigurableProject>& p)
    {
        return p->Configuration(p->GetCurrentConfiguration())->PlatformConfiguration(p->GetCurrentPlatform());
    }
    static IPtr<IOTAProject> ota(const IPtr<TConfigurableProject>& p) { return IPtr<IOTAProject>(p.get()); }
    // The lines of the output tab ("" when it does not exist) and whether
    // the view was brought forward on it.
    static QStringList outputLines()
    {
        // A negative index means the tab was never created, which is the normal state after a
        // check that had nothing to report.
        const int group = kx::MessageView().GetMessageGroup(sOutputTabCaption);
        QStringList r;
        if (group >= 0)
            for (const kx::HostMessage& m : kx::MessageView().Messages(group)) r << m.text;
        return r;
    }
    static bool outputShown()
    {
        const int group = kx::MessageView().GetMessageGroup(sOutputTabCaption);
        return group >= 0 && kx::MessageView().CurrentGroup() == group;
    }
};

TEST_F(ProvisioningTest, WindowsStoreValuesByDistributionType)
{
    TRemoteProfileManager mgr(nullptr);
    // "keys\side.pfx" resolves against the folder of Shop.oproj, giving proj/keys/side.pfx.
    // gone.pfx is never created, so its case fails on a path that is set but has no file.
    WriteFile(dir_.filePath("proj/keys/side.pfx"), "cert");
    WriteFile(dir_.filePath("stored.pfx"), "cert");
    // The $(KX_PROVISION_KEYS) macro in the second case is filled from this environment variable.
    qputenv("KX_PROVISION_KEYS", dir_.filePath("proj/keys").toUtf8());
    struct Case {
        const char* what;
        QMap<QString, QString> project; // platform configuration values
        // The stored names are the project's without the "PF_" prefix.
        QMap<QString, QString> store;   // "Provision\Win64-AppStore"
        bool complete;
    };
    // The type comes from the project first, then from the settings. With dtStore only the
    // project's publisher counts, so one found just in the settings fails. When the project says
    // dtStore and the settings say dtAdHoc, the stored key file does not help and the missing
    // publisher fails the case. DTADHOC shows that case is ignored, and an unknown type asks for
    // nothing and passes.
    const QList<Case> cases = {
        {"ad hoc, key store relative to the project",
         {{"PF_UWPDistributionType", "dtAdHoc"}, {"PF_KeyStore", "keys\\side.pfx"}},
         {},
         true},
        {"ad hoc, key store through a macro",
         {{"PF_UWPDistributionType", "DTADHOC"}, {"PF_KeyStore", "$(KX_PROVISION_KEYS)\\side.pfx"}},
         {},
         true},
        {"ad hoc from the settings, stored key store",
         {},
         {{"UWPDistributionType", "dtAdHoc"}, {"KeyStore", dir_.filePath("stored.pfx")}},
         true},
        {"ad hoc, key store missing",
         {{"PF_UWPDistributionType", "dtAdHoc"}, {"PF_KeyStore", "keys\\gone.pfx"}},
         {},
         false},
        {"ad hoc, no key store", {{"PF_UWPDistributionType", "dtAdHoc"}}, {}, false},
        {"store with publisher", {{"PF_UWPDistributionType", "dtStore"}, {"PF_UWPPublisher", "CN=Shop"}}, {}, true},
        {"store, publisher only in the settings",
         {},
         {{"UWPDistributionType", "dtStore"}, {"UWPPublisher", "CN=Shop"}},
         false},
        {"project's type wins over the settings",
         {{"PF_UWPDistributionType", "dtStore"}},
         {{"UWPDistributionType", "dtAdHoc"}, {"KeyStore", dir_.filePath("stored.pfx")}},
         false},
        {"no type at all", {}, {}, false},
        {"explicitly none", {{"PF_UWPDistributionType", "dtNone"}}, {}, false},
        {"a type of another name", {{"PF_UWPDistributionType", "dtSomethingNew"}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One manager and one process-wide state serve all cases, so settings, messages and the
        // list of opened pages are reset each time; otherwise lines and pages from a failed case
        // would be counted in the next.
        AppIniFile()->EraseSection(kStoreSection);
        for (auto it = c.store.begin(); it != c.store.end(); ++it)
            AppIniFile()->WriteString(kStoreSection, it.key(), it.value());
        kx::MessageView().ClearAllMessages();
        kx::MessageView().ShowMessageView(0);
        kx::resetProjectOptionsEditor();
        const auto p = project("Win64", "AppStore");
        for (auto it = c.project.begin(); it != c.project.end(); ++it) values(p)->SetValue(it.key(), it.value());
        // An incomplete case runs the check, opens the page, checks again with unchanged values
        // and only then returns false.
        EXPECT_EQ(mgr.EnsureProvisioningInformation(ota(p)), c.complete);
        // Incomplete values open the page once (nobody fills it here).
        EXPECT_EQ(kx::projectOptionsPagesOpened(), c.complete ? QStringList() : QStringList{"Provisioning"});
        // A failure appears as two lines, heading first; a complete Windows case writes nothing at
        // all.
        EXPECT_EQ(outputLines(), c.complete ? QStringList() : QStringList({"Provisioning Information:", kUwpFailure}));
        EXPECT_EQ(outputShown(), !c.complete);
    }
    // The variable belongs to the process and would otherwise be visible to later tests.
    qunsetenv("KX_PROVISION_KEYS");
}

TEST_F(ProvisioningTest, ProvisioningPageFilledInPassesTheRepeatedCheck)
{
    TRemoteProfileManager mgr(nullptr);
    const auto p = project("Win64", "AppStore");
    // The type is set but the publisher is missing, so the first pass must fail and open the page.
    values(p)->SetValue("PF_UWPDistributionType", "dtStore");
    kx::setProjectOptionsEditor([&](const IPtr<IInterface>& edited, const QString&) {
        // The editor has to receive the very project under check, since the repeated pass reads
        // its values again.
        EXPECT_EQ(Supports<ICustomProject>(edited).get(), static_cast<ICustomProject*>(p.get()));
        values(p)->SetValue("PF_UWPPublisher", "CN=Shop");
        return true;
    });
    EXPECT_TRUE(mgr.EnsureProvisioningInformation(ota(p)));
    EXPECT_EQ(kx::projectOptionsPagesOpened(), QStringList{"Provisioning"});
    // The failed first pass leaves no trace in the output tab, because only the final result is
    // reported.
    EXPECT_TRUE(outputLines().isEmpty());
    EXPECT_EQ(Comprgrs::ProgressMonitor()->Title(), "Getting provisioning information");
    EXPECT_EQ(Comprgrs::ProgressMonitor()->Message(), "Provisioning:");
    // Title and message can still be read from the monitor after the form itself is gone.
    EXPECT_FALSE(Comprgrs::ProgressForm());

    // Cancelling the progress form fails the check whatever the values.
    kx::setProgressFormCancel(true);
    // The publisher was filled in above, so cancelling is the only thing left that can fail this
    // call.
    EXPECT_FALSE(mgr.EnsureProvisioningInformation(ota(p)));
}

TEST_F(ProvisioningTest, OnlyStoreBuildsOfApplicationsAreChecked)
{
    TRemoteProfileManager mgr(nullptr);
    // Not a store build, a console-less kind, another platform: no check.
    const auto debug = project("Win64", "Debug");
    // None of these projects has provisioning values, so a true result means the check was
    // skipped, not passed.
    EXPECT_TRUE(mgr.EnsureProvisioningInformation(ota(debug)));
    const auto library = project("Win64", "AppStore");
    library->SetProjectKind(2);
    EXPECT_TRUE(mgr.EnsureProvisioningInformation(ota(library)));
    const auto linux = project("Linux64", "AppStore");
    EXPECT_TRUE(mgr.EnsureProvisioningInformation(ota(linux)));
    // A console application (kind 5) is checked.
    const auto console = project("Win32", "AppStore");
    console->SetProjectKind(5);
    // False shows that the check really ran, and that it covers Win32 as well as Win64.
    EXPECT_FALSE(mgr.EnsureProvisioningInformation(ota(console)));
    // The single entry belongs to the console project; the three skipped ones opened no page.
    EXPECT_EQ(kx::projectOptionsPagesOpened(), QStringList{"Provisioning"});
}

TEST_F(ProvisioningTest, ApplePlatformsOwnCheckAndItsText)
{
    TRemoteProfileManager mgr(nullptr);
    IPtr<ProvisionedPlatform> ios(new ProvisionedPlatform);
    PlatformManager().Remove("iOSDevice64");
    // The test keeps its own reference in ios, so it can change the answer while the manager holds
    // the platform.
    PlatformManager().Add(IPtr<IOTAPlatform>(static_cast<IOTAPlatform*>(ios.get())));
    // A Debug build is enough here, whereas the Windows check looks at store builds only.
    const auto p = project("iOSDevice64", "Debug");

    ios->answerText = "Provisioning profile \"Shop Dev\" and certificate found.";
    EXPECT_TRUE(mgr.EnsureProvisioningInformation(ota(p)));
    EXPECT_EQ(ios->asked, QStringList{"Shop"});
    EXPECT_EQ(outputLines(), QStringList({"Provisioning Information:", ios->answerText}));
    // A successful answer is written to the tab too, but the view is not brought forward for it.
    EXPECT_FALSE(outputShown());

    ios->answer = false;
    ios->answerText = "No provisioning profile matches the bundle identifier.";
    EXPECT_FALSE(mgr.EnsureProvisioningInformation(ota(p)));
    // The tab is not cleared between checks, so mid(2) skips the heading and text of the first
    // one.
    EXPECT_EQ(outputLines().mid(2), QStringList({"Provisioning Information:", ios->answerText}));
    EXPECT_TRUE(outputShown());

    // Only applications (kinds 1 and 5) are asked.
    p->SetProjectKind(3);
    EXPECT_TRUE(mgr.EnsureProvisioningInformation(ota(p)));
    // The count stays at two, so kind 3 passed without the platform being asked, although its
    // answer is still set to false.
    EXPECT_EQ(ios->asked.size(), 2);
}

} // namespace
