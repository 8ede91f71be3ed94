// The iOS provisioning pages, driven offscreen: registration per platform
// and build type, the background fetch from the stand-in agent (a slow one
// included), the combos and details, the warnings and the lock that keeps
// the options dialog open, the bundle identifier typed in the same dialog,
// and the values written into a configuration and the environment.
#include "iostarget/iOSDevicePages.h"
#include "iostarget/iOSPlatform.h"
#include "iostarget/iOSProvision.h"

#include "iOSTestSupport.h"

#include "hostdesign/BuildConfigTemporaryData.h"
#include "hostdesign/ExternalDevices.h"
#include "hostdesign/OptionsDialog.h"
#include "kxtest/Ports.h"
#include "loom/Shell.h"
#include "rtl/Thread.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QThread>

// The Provisioning page's unit of the connection profiles (its header is
// the package's own).
namespace RemoteProfileProvisionOptions {
void initialization();
void finalization();
} // namespace RemoteProfileProvisionOptions

using namespace iOSDevicePlatformConfigPage;
using namespace iostest;
using namespace kx::targettest;

namespace {

// Runs the main thread's events until the condition holds (60 s at most).
template <class Cond>
bool waitFor(Cond cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        // The condition is tested before the deadline, so one that already holds returns true
        // without running any event. The limit only makes a stuck fetch fail the test instead of
        // hanging it.
        if (t.elapsed() > 60000) return false;
        // Both calls are needed on each pass: the first runs Qt's own events, the second runs what
        // worker threads have queued for the main thread. A fetch that ends on its thread reaches
        // the page only while the main thread keeps serving these.
        QCoreApplication::processEvents();
        CheckSynchronize(20);
    }
    return true;
}

// Gives the texts in row order, so comparing with a list checks the order and the number of
// entries as well as their wording.
QStringList items(QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

// Picks a row as a user would. Qt emits activated only for user interaction, not for
// setCurrentIndex, so the signal is emitted by hand after the index is set; without it a handler
// connected to activated would not run.
void choose(QComboBox* c, int index)
{
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// Shared set-up for the page tests. Pages, agents and services are locals of each test body and
// are therefore destroyed before TearDown runs, while folders_ outlives it.
class iOSDevicePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        // Empties the record of opened addresses, so a test that compares the whole list sees only
        // what it opened itself.
        kx::clearShellOpened();
    }
    void TearDown() override
    {
        kx::closeAllProjects();
        // Waits for fetches whose page has already gone, so no thread of one test runs on into the
        // next.
        iOSDevicePlatformConfigPage::finalization();
    }
    // A page of the project options for a configuration of the project.
    template <class Frame>
    std::unique_ptr<Frame> projectPage(const IPtr<TConfigurableProject>& p)
    {
        // The page is configured but not yet shown. The fetch starts with DoFrameShow, so a test
        // can look at the state taken from the configuration first. Temporary data must be offered
        // before this call if the page is to listen to it.
        auto f = std::make_unique<Frame>();
        f->SetConfiguration(activeConfig(p), asProject(p));
        return f;
    }
    PrivateFolders folders_;
};

// Looks up all six combinations after start-up, creates a page from each class and then checks
// that the unregistering calls leave none behind.
TEST_F(iOSDevicePagesTest, StartUpRegistersEachPageForItsPlatformAndBuildType)
{
    iOSPlatform::initialization();
    struct Row {
        const char* platform;
        const char* type;
        const char* cls;
        int help;
    };
    // The 32-bit and 64-bit pages of a build type share a help number but have their own class
    // names. The lookup uses "Adhoc" although the class names are spelled "AdHoc".
    for (const Row& r : {Row{"iOSDevice32", "Debug", "TiOSDeviceDebugFrame", 16306},
                         Row{"iOSDevice32", "Adhoc", "TiOSDeviceAdHocFrame", 16307},
                         Row{"iOSDevice32", "AppStore", "TiOSDeviceAppStoreFrame", 16308},
                         Row{"iOSDevice64", "Debug", "TiOSDevice64DebugFrame", 16306},
                         Row{"iOSDevice64", "Adhoc", "TiOSDevice64AdHocFrame", 16307},
                         Row{"iOSDevice64", "AppStore", "TiOSDevice64AppStoreFrame", 16308}}) {
        SCOPED_TRACE(r.cls);
        const TPlatformConfigFrameClass* cls = FindPlatformConfigurationFrame(r.platform, r.type);
        // An assertion that stops the test, because the lines below dereference the pointer.
        ASSERT_TRUE(cls);
        EXPECT_EQ(cls->className, QString::fromLatin1(r.cls));
        // The create function hands back a raw pointer with no owner given, so the unique_ptr
        // takes it and deletes the page at the end of each round.
        std::unique_ptr<TBasePlatformConfigFrame> f(cls->create(nullptr));
        auto* page = dynamic_cast<TiOSDevicePlatformConfigFrame*>(f.get());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->CurrentPlatform(), QString::fromLatin1(r.platform));
        EXPECT_EQ(page->CurrentTargetCfg(), QString::fromLatin1(r.type));
        EXPECT_EQ(f->HelpContext, r.help);
        // The page has not been shown, so these are the placeholders it has from construction,
        // before any agent is asked.
        EXPECT_EQ(items(page->cbMobileProvision), QStringList{"Loading..."});
        EXPECT_EQ(items(page->cbCertificates), QStringList{"Loading..."});
        EXPECT_EQ(page->lblWarm->text(), "Querying Outrider Server...");
    }
    IPtr<iOSPlatform::TiOSDevice64Platform> d64(new iOSPlatform::TiOSDevice64Platform);
    // Compares pointers: the platform must hand out the very class that is registered, not an
    // equal copy.
    EXPECT_EQ(d64->GetBuildTypeFrame("Adhoc"), FindPlatformConfigurationFrame("iOSDevice64", "Adhoc"));
    iOSPlatform::finalization();
    // Each page unit unregisters only its own class, so all six have to be called before the
    // lookups below can come back empty.
    for (auto unit : {&iOSDeviceDebugPage::finalization, &iOSDeviceAdHocPage::finalization,
                      &iOSDeviceAppStorePage::finalization, &iOSDevice64DebugPage::finalization,
                      &iOSDevice64AdHocPage::finalization, &iOSDevice64AppStorePage::finalization})
        unit();
    for (const char* p : {"iOSDevice32", "iOSDevice64"})
        for (const char* t : {"Debug", "Adhoc", "AppStore"}) EXPECT_FALSE(FindPlatformConfigurationFrame(p, t));
}

// Uses an agent that answers after 3000 ms to look at the page twice: while the fetch is under way
// and after its result has arrived on the main thread.
TEST_F(iOSDevicePagesTest, SlowAgentFetchesOnItsThreadWhileThePageAnswers)
{
    StandInAgentProcess agent(agentConfig(flat(generatedList(10)), 3000));
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port(), true);
    // The environment options of the 64-bit device: no profile named, so
    // the default connection profile.
    TiOSDevice64DebugFrame page;
    page.LoadEnvOptions();
    page.UpdateControls();
    page.DoFrameShow();
    // The checks from here to the wait depend on the agent's delay. The main thread's queue is not
    // served in between, so the page cannot become loaded before they have run.
    EXPECT_TRUE(page.Loading());
    EXPECT_FALSE(page.IsLoaded());
    EXPECT_TRUE(page.FetchRunning()) << "the agent waits three seconds";
    EXPECT_FALSE(page.WarnPanel->isHidden());
    EXPECT_EQ(page.lblWarm->text(), "Querying Outrider Server...");
    EXPECT_EQ(page.Image->property("picture").toString(), "wait");
    EXPECT_EQ(items(page.cbMobileProvision), QStringList{"Loading..."});
    EXPECT_NE(QThread::currentThread(), nullptr);
    ASSERT_TRUE(waitFor([&] { return page.IsLoaded(); }));
    EXPECT_FALSE(page.Loading());
    // Row 0 is the automatic choice, so profile i stands in row i + 1; the ten profiles give
    // eleven rows. The other tests count their rows the same way.
    QStringList expected{"<Auto>"};
    for (int i = 0; i < 10; ++i) expected << QStringLiteral("Profile %1").arg(i);
    EXPECT_EQ(items(page.cbMobileProvision), expected);
    EXPECT_EQ(page.cbMobileProvision->currentIndex(), 0);
    EXPECT_EQ(items(page.cbCertificates),
              QStringList{"<Auto> - To select a certificate, first select a valid provision profile"});
    // Certificates belong to a profile, so there is nothing to choose from while the profile
    // itself is automatic.
    EXPECT_FALSE(page.cbCertificates->isEnabled());
    // Automatic in the environment: the first profile with certificates;
    // the App ID is shown as it is.
    EXPECT_TRUE(page.WarnPanel->isHidden()) << qPrintable(page.lblWarm->text());
    EXPECT_FALSE(page.pnValidEntities->isHidden());
    // Profile 0 is passed over in the search, which accepts only a profile with certificates, and
    // Profile 1 is the first that qualifies.
    EXPECT_EQ(page.lProvision->text(), "Profile 1");
    EXPECT_EQ(page.lTeamName->text(), "Team of TEAM1");
    EXPECT_EQ(page.lBundleID->text(), "TEAM1.com.example.*");
    EXPECT_EQ(page.lCertificate->text(), "Apple Development: Dev 1");
    // The request carries the page's build type as Kind, here 0 for iosbtDebug; the App Store and
    // Ad hoc tests expect 2 and 1. The device is empty because the environment options belong to
    // no project and so to no selected device.
    const auto in = agent.calls("GetProvisionProfiles")[0]["in"].toObject();
    EXPECT_EQ(in["Kind"].toInt(), 0);
    EXPECT_EQ(in["DeviceId"].toString(), "");
    EXPECT_TRUE(page.GetValidateProperties().isEmpty());
}

// Follows one project page through its life: automatic match, manual choice, storing, a locking
// mismatch, its release by a typed value, and the page's end.
TEST_F(iOSDevicePagesTest, ProjectPageChoosesValidatesAndStores)
{
    StandInAgentProcess agent(agentConfig(flat(generatedList(10))));
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port());
    auto p = deviceProject(QStringLiteral("iOSDevice64"), QStringLiteral("Debug"), QStringLiteral("mac"));
    // Offered before the page is made, because the page attaches its notifier while it is being
    // configured; the count of 1 below shows that it did.
    TBuildConfigTemporaryData* typed = kx::offerTemporaryData(activeConfig(p));
    auto page = projectPage<TiOSDevice64DebugFrame>(p);
    EXPECT_EQ(typed->NotifierCount(), 1);
    EXPECT_EQ(page->DeviceSelected(), "dev-a");
    EXPECT_EQ(page->ProfileName(), "mac");
    EXPECT_FALSE(page->EnvironmentMode());
    page->DoFrameShow();
    // Checked before the wait: the bundle identifier comes from the project and does not depend on
    // the agent's answer.
    EXPECT_EQ(page->lblBundleId->text(), "com.example.shop");
    ASSERT_TRUE(waitFor([&] { return page->IsLoaded(); }));
    EXPECT_EQ(agent.calls("GetProvisionProfiles")[0]["in"].toObject()["DeviceId"].toString(), "dev-a");
    EXPECT_EQ(page->cbMobileProvision->itemText(0), "<Use environment options (Auto)>");
    // Automatic: the profile that serves the bundle, with the identifier it signs.
    EXPECT_TRUE(page->WarnPanel->isHidden()) << qPrintable(page->lblWarm->text());
    // Profile 3 names com.example.shop exactly, yet Profile 1 with com.example.* wins. Explicit
    // App IDs and partial wildcards are searched in the same pass, and Profile 1 comes first in
    // the list.
    EXPECT_EQ(page->lProvision->text(), "Profile 1");
    // In a project the wildcard is filled in: TEAM1.com.example.* with the bundle com.example.shop
    // is shown as TEAM1.com.example.shop. The environment page keeps the asterisk, as it has no
    // bundle to put there.
    EXPECT_EQ(page->lBundleID->text(), "TEAM1.com.example.shop");

    // A profile of the user's choice and one of its certificates.
    choose(page->cbMobileProvision, 4); // Profile 3: TEAM0.com.example.shop
    // The page keeps the profile's UUID, not the name shown in the list, so this is also what gets
    // stored and later looked up.
    EXPECT_EQ(page->MobileProvision(), "0003-UUID");
    EXPECT_FALSE(page->AutoMobileProvision());
    EXPECT_TRUE(page->cbCertificates->isEnabled());
    EXPECT_EQ(items(page->cbCertificates),
              (QStringList{"<Auto>", "Apple Development: Dev 3", "Apple Distribution: Dev 3"}));
    // Row 2 is the second certificate, since row 0 is again the automatic choice.
    choose(page->cbCertificates, 2);
    EXPECT_EQ(page->DeveloperCertificate(), "Apple Distribution: Dev 3");
    EXPECT_TRUE(page->WarnPanel->isHidden());
    EXPECT_EQ(page->lCertificate->text(), "Apple Distribution: Dev 3");
    TBuildConfiguration* c = activeConfig(p);
    page->SetValues(c);
    // Keys carry the build type as their suffix. The team, App ID, keychain groups and
    // entitlements are derived from Profile 3, and both automatic flags are "False" because the
    // profile and the certificate were each picked by hand.
    const QList<QPair<QString, QString>> stored = {
        {"PF_DevDebug", "Apple Distribution: Dev 3"},
        {"PF_MobileProvisionDebug", "0003-UUID"},
        {"PF_DevTeamIdDebug", "TEAM0"},
        {"PF_AppIdentifierDebug", "TEAM0.com.example.shop"},
        {"PF_KeyChainAccessDebug", "TEAM0.com.example.shop;SHARED.group;"},
        {"PF_EntitlementExtraKeyValuesDebug", "aps-environment=development\n\t"},
        {"PF_AutoMobileProvisionDebug", "False"},
        {"PF_AutoCertificateDebug", "False"}};
    for (const auto& [key, value] : stored) EXPECT_EQ(c->GetValue(key), value) << qPrintable(key);
    // A configuration of another platform is left alone.
    TBuildConfiguration* other = p->Configuration("Debug")->PlatformConfiguration("iOSDevice32");
    // This configuration belongs to iOSDevice32 while the page is for iOSDevice64, so not a single
    // value name may appear in it.
    page->SetValues(other);
    EXPECT_TRUE(other->ValueNames().isEmpty());

    // A profile for another bundle locks the page ...
    choose(page->cbMobileProvision, 5); // Profile 4: TEAM1.com.other.app4
    EXPECT_FALSE(page->WarnPanel->isHidden());
    EXPECT_TRUE(page->pnValidEntities->isHidden());
    EXPECT_EQ(page->Image->property("picture").toString(), "warning");
    EXPECT_EQ(
        page->lblWarm->text(),
        "Unable to match bundle identifier \"com.example.shop\" with AppID \"TEAM1.com.other.app4\" in the selected "
        "provisioning profile\r\n\r\nBundle identifier value should be \"com.other.app4\" so it can be used with the "
        "selected provision profile \"Profile 4\"");
    EXPECT_TRUE(page->LockSave());
    // A non-empty list is what keeps the options dialog open; it names the property at fault.
    EXPECT_EQ(page->GetValidateProperties(), QStringList{"MobileProvision"});
    // ... until the bundle identifier typed in the version information fits.
    typed->SetTempValue("CFBundleIdentifier", "com.other.$(ModuleName)4");
    EXPECT_EQ(page->BundleID(), "com.other.shop4");
    EXPECT_FALSE(page->WarnPanel->isHidden());
    // The key is written in lower case on purpose: the page must recognise it in any case. The
    // value now equals the App ID without its team prefix, so the lock is released at once,
    // without another showing or fetch.
    typed->SetTempValue("cfbundleidentifier", "com.other.app4");
    EXPECT_TRUE(page->WarnPanel->isHidden()) << qPrintable(page->lblWarm->text());
    EXPECT_TRUE(page->GetValidateProperties().isEmpty());
    // The next showing reads the typed value.
    page->DoFrameShow();
    EXPECT_EQ(page->lblBundleId->text(), "com.other.app4");
    EXPECT_EQ(agent.calls("GetProvisionProfiles").size(), 1) << "loaded: a showing only validates";

    // A page that goes stops listening.
    page.reset();
    EXPECT_EQ(typed->NotifierCount(), 0);
    kx::withdrawTemporaryData(activeConfig(p));
}

// A stored UUID that is not among the fetched profiles must not survive loading. The agent lists
// Profiles 0 to 3, so "GONE" is missing while the environment's 0003-UUID is present.
TEST_F(iOSDevicePagesTest, ManualProfileTheAgentNoLongerListsFallsBackToAutomatic)
{
    StandInAgentProcess agent(agentConfig(flat(generatedList(4))));
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port());
    // Written before the page is made, so that the environment already names a profile when the
    // page reads its settings.
    AppIniFile()->WriteString("Provision\\iOSDevice32-AppStore", "MobileProvisionProfile", "0003-UUID");
    auto p = deviceProject(QStringLiteral("iOSDevice32"), QStringLiteral("AppStore"), QStringLiteral("mac"));
    // "True" as this page writes it: a manual choice of the stored profile.
    activeConfig(p)->SetValue("PF_AutoMobileProvisionAppStore", "True");
    activeConfig(p)->SetValue("PF_MobileProvisionAppStore", "GONE");
    auto page = projectPage<TiOSDeviceAppStoreFrame>(p);
    // Before the fetch the page can only repeat what is stored; whether the profile exists is
    // decided when the list arrives.
    EXPECT_EQ(page->MobileProvision(), "GONE");
    EXPECT_FALSE(page->AutoMobileProvision());
    page->DoFrameShow();
    ASSERT_TRUE(waitFor([&] { return page->IsLoaded(); }));
    EXPECT_EQ(agent.calls("GetProvisionProfiles")[0]["in"].toObject()["Kind"].toInt(), 2);
    // The environment names a profile: no " (Auto)".
    EXPECT_EQ(page->cbMobileProvision->itemText(0), "<Use environment options>");
    EXPECT_EQ(page->cbMobileProvision->currentIndex(), 0);
    EXPECT_EQ(items(page->cbCertificates),
              QStringList{"<Auto> - To select a certificate, first select a valid provision profile"});
    EXPECT_FALSE(page->cbCertificates->isEnabled());
    // Falling back clears the stored UUID and sets both automatic flags, so saving the page now
    // would no longer write "GONE".
    EXPECT_EQ(page->MobileProvision(), "");
    EXPECT_TRUE(page->AutoMobileProvision());
    EXPECT_TRUE(page->AutoDeveloperCertificate());
    // Automatic outside the environment options: the environment's profile.
    EXPECT_EQ(page->lProvision->text(), "Profile 3");
}

// An agent with an empty list leads to a warning with a documentation link. The device name holds
// markup to show that the warning is displayed literally.
TEST_F(iOSDevicePagesTest, WarningsWithoutProfilesAreTextWithTheDocumentationLink)
{
    kx::registerMobileDevice("%iosdevice%dev-a-iOSDevice64", "iPhone of <b>Dev</b>");
    StandInAgentProcess agent(agentConfig(QJsonArray()));
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port());
    auto p = deviceProject(QStringLiteral("iOSDevice64"), QStringLiteral("Debug"), QStringLiteral("mac"));
    auto page = projectPage<TiOSDevice64DebugFrame>(p);
    page->DoFrameShow();
    // Waits for the end of loading rather than for IsLoaded, which stays false after an empty
    // answer and would let the wait run into its limit.
    ASSERT_TRUE(waitFor([&] { return !page->Loading(); }));
    EXPECT_FALSE(page->IsLoaded()) << "the next showing fetches again";
    EXPECT_EQ(page->lblWarm->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->lblWarm->text(),
              "You are using environment data configuration and the following error has been detected:\r\n"
              "No provisioning profile found for the selected build configuration and the selected device "
              "\"iPhone of <b>Dev</b>\"\r\n\r\nPlease log in to the iOS Developer Program to download the provisioning "
              "profile for the selected build configuration and the selected device");
    const QString link =
        QStringLiteral("https://docs.kestrix.example/Brightwork/20.0/en/IOS_Mobile_Application_Development");
    EXPECT_EQ(page->HelpLink(), link);
    EXPECT_FALSE(page->lblMoreInfo->isHidden());
    EXPECT_TRUE(page->lblMoreInfo->text().contains(link));
    // Only the documentation's pages are opened.
    page->lblWarmLinkClick(QStringLiteral("http://elsewhere.example/"));
    page->lblWarmLinkClick(QStringLiteral("file:///etc/passwd"));
    emit page->lblMoreInfo->linkActivated(link);
    EXPECT_EQ(kx::shellOpened(), QStringList{link});
    // Since the page never became loaded, this showing asks the agent again, which makes two
    // requests. A loaded page only validates and stays at one.
    page->DoFrameShow();
    ASSERT_TRUE(waitFor([&] { return !page->Loading(); }));
    EXPECT_EQ(agent.calls("GetProvisionProfiles").size(), 2);
    kx::registerMobileDevice("%iosdevice%dev-a-iOSDevice64", QString());
}

// Two ways to fail before any profile is listed: with no connection profile there is nobody to
// ask, and with a closed port the request itself fails.
TEST_F(iOSDevicePagesTest, NoConnectionProfileAndUnreachableAgent)
{
    {
        TiOSDeviceDebugFrame page;
        page.LoadEnvOptions();
        page.DoFrameShow(); // no profile service at all
        // No wait is needed here: without a connection profile no thread is started, and the
        // warning is already in place when DoFrameShow returns.
        EXPECT_FALSE(page.FetchRunning());
        EXPECT_FALSE(page.Loading());
        EXPECT_EQ(page.lblWarm->text(),
                  "No connection profile found\r\n\r\nPlease, you must create an OSX Connection Profile");
        EXPECT_TRUE(page.lblMoreInfo->isHidden());
    }
    kxtest::RefusingPort closed;
    ProfileService service;
    service.add(QStringLiteral("mac"), closed.port(), true);
    TiOSDeviceDebugFrame page;
    page.LoadEnvOptions();
    page.DoFrameShow();
    ASSERT_TRUE(waitFor([&] { return !page.Loading(); }));
    // The agent's error as the warning, with no help.
    EXPECT_FALSE(page.WarnPanel->isHidden());
    // The text is the warning, a separator of two line breaks and the help. With no help it ends
    // in the separator, which is 4 characters long, so a size above 4 proves that the error itself
    // is not empty.
    EXPECT_TRUE(page.lblWarm->text().endsWith("\r\n\r\n")) << qPrintable(page.lblWarm->text());
    EXPECT_GT(page.lblWarm->text().size(), 4);
    EXPECT_TRUE(page.HelpLink().isEmpty());
}

// Destroys a page in the middle of its fetch, with the answer held back for 2000 ms, and then lets
// the fetch run to its end.
TEST_F(iOSDevicePagesTest, PageGoneWhileTheAgentAnswersIsNeverTouched)
{
    StandInAgentProcess agent(agentConfig(flat(generatedList(200)), 2000));
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port(), true);
    auto page = std::make_unique<TiOSDeviceAdHocFrame>();
    page->LoadEnvOptions();
    page->DoFrameShow();
    ASSERT_TRUE(page->FetchRunning());
    // From here on the thread has no page to report to, so whatever it still uses must not belong
    // to the page.
    page.reset();
    // The fetch ends on its own; nothing of the page is reached.
    iOSDevicePlatformConfigPage::finalization();
    EXPECT_EQ(agent.calls("GetProvisionProfiles").size(), 1);
}

// Covers the install flag of the Ad hoc page from the settings file to the check box and back, and
// the values the page writes for builds.
TEST_F(iOSDevicePagesTest, AdHocOtherOptionsAndTheEnvironmentValues)
{
    StandInAgentProcess agent(agentConfig(flat(generatedList(10))));
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port(), true);
    {
        // The project options hide "Other options:".
        auto p = deviceProject(QStringLiteral("iOSDevice32"), QStringLiteral("Adhoc"));
        auto page = projectPage<TiOSDeviceAdHocFrame>(p);
        EXPECT_TRUE(page->GBOtherOptions()->isHidden());
    }
    // Both settings must be in place before LoadEnvOptions, which reads them; the flag is "False"
    // so that the box differs from the page's default of true.
    AppIniFile()->WriteString("Provision\\iOSDevice32-Adhoc", "InstallAppOnDeviceAdhoc", "False");
    AppIniFile()->WriteString("Provision\\iOSDevice32-Adhoc", "MobileProvisionProfile", "0003-UUID");
    TiOSDeviceAdHocFrame page;
    page.LoadEnvOptions();
    page.UpdateControls();
    EXPECT_FALSE(page.GBOtherOptions()->isHidden());
    EXPECT_EQ(page.GBOtherOptions()->title(), "Other options:");
    auto* box = page.GBOtherOptions()->findChild<QCheckBox*>();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    // A click toggles the box and emits its signals, so this also checks that the handler carries
    // the new state into the page's flag.
    box->click();
    EXPECT_TRUE(page.InstallOnDeviceAdhoc());
    page.DoFrameShow();
    ASSERT_TRUE(waitFor([&] { return page.IsLoaded(); }));
    // Row 4 is Profile 3, whose UUID 0003-UUID the settings name.
    EXPECT_EQ(page.cbMobileProvision->currentIndex(), 4);
    EXPECT_EQ(agent.calls("GetProvisionProfiles")[0]["in"].toObject()["Kind"].toInt(), 1);
    page.WriteEnvOptions();
    // The choice is written to two places: the settings file that the page reads back, checked
    // here, and the environment options file that builds use, checked below.
    EXPECT_EQ(AppIniFile()->ReadString("Provision\\iOSDevice32-Adhoc", "InstallAppOnDeviceAdhoc", ""), "True");
    EXPECT_EQ(AppIniFile()->ReadString("Provision\\iOSDevice32-Adhoc", "DeveloperProgramID", ""), "TEAM0");
    EXPECT_EQ(AppIniFile()->ReadString("Provision\\iOSDevice32-Adhoc", "AutoMobileProvision", ""), "False");
    TEnvOptionsFile env;
    ASSERT_TRUE(env.Load(saveAndLintEnvFile()));
    const QString c32 = QStringLiteral("'$(Platform)'=='iOSDevice32'");
    // Collects just the signing properties under this platform's condition, in file order, so the
    // comparison also fails on an extra, missing or reordered name.
    QStringList written;
    for (const QString& n : env.PropertyNames(c32))
        if (n.startsWith("ENV_PF_")) written << n;
    // The suffix is not uniform: KeyChainAccess and EntitlementExtraKeyValues end in "Adhoc", the
    // others in "AdHoc". The spellings must stay as they are for readers that compare names
    // exactly.
    EXPECT_EQ(written,
              (QStringList{"ENV_PF_DevAdHoc", "ENV_PF_MobileProvisionAdHoc", "ENV_PF_DevTeamIdAdHoc",
                           "ENV_PF_MobileProvisionPathAdHoc", "ENV_PF_KeyChainAccessAdhoc", "ENV_PF_AppIdentifierAdHoc",
                           "ENV_PF_EntitlementExtraKeyValuesAdhoc", "ENV_PF_AutoMobileProvisionAdHoc",
                           "ENV_PF_AutoCertificateAdHoc", "ENV_PF_InstallAppOnDeviceAdHoc"}));
    EXPECT_EQ(env.GetProperty("ENV_PF_MobileProvisionAdHoc", c32), "0003-UUID");
    EXPECT_EQ(env.GetProperty("ENV_PF_AppIdentifierAdHoc", c32), "TEAM0.com.example.shop");
    EXPECT_EQ(env.GetProperty("ENV_PF_InstallAppOnDeviceAdHoc", c32), "True");
    // The provisioning check reads the section with "AdHoc".
    EXPECT_FALSE(iOSPlatform::TiOSBasePlatformHelper::IsEnvironmentAutoProvision(false, 1, "iOSDevice32", "x"));
}

// Runs the real options dialog twice through a scripted runner: the first attempt accepts a page
// that is locked, the second releases the lock and accepts again.
TEST_F(iOSDevicePagesTest, LockedPageKeepsTheOptionsDialogOpen)
{
    StandInAgentProcess agent(agentConfig(flat(generatedList(10))));
    ProfileService service;
    service.add(QStringLiteral("mac"), agent.port(), true);
    // Whatever is registered under this name is removed first, so that the dialog works with the
    // platform added here.
    PlatformManager().Remove("iOSDevice64");
    PlatformManager().Add(IPtr<IOTAPlatform>(new iOSPlatform::TiOSDevice64Platform));
    iOSDevice64DebugPage::Initialize();
    RemoteProfileProvisionOptions::initialization();
    // The environment's own choice: a profile without certificates.
    AppIniFile()->WriteString("Provision\\iOSDevice64-Debug", "MobileProvisionProfile", "0005-UUID");
    // Found in the first attempt and used again in the second, which works because the dialog and
    // its pages stay alive between the two.
    TiOSDevicePlatformConfigFrame* frame = nullptr;
    int runs = 0;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) {
        ++runs;
        if (state.attempts == 1) {
            // The Provisioning page: the 64-bit device's Development type.
            for (QWidget* w : QApplication::allWidgets())
                if (auto* combo = qobject_cast<QComboBox*>(w)) {
                    // The combo is found by the text of one of its entries, as the test has no
                    // direct access to it. Choosing the entry comes before the search for the
                    // frame below, because it selects the platform and build type whose page is
                    // wanted.
                    const int i = combo->findText("iOS Device 64-bit - Development");
                    if (i >= 0) choose(combo, i);
                }
            for (TPropertySheet* sheet : state.pages)
                for (auto* f : sheet->findChildren<TiOSDevicePlatformConfigFrame*>()) frame = f;
            // Cancelling ends the dialog cleanly; going on would dereference a null frame or check
            // a page that has not loaded.
            if (!frame || !waitFor([&] { return frame->IsLoaded(); })) return mrCancel;
            // Row 6 is Profile 5, one row further down because of the automatic entry.
            EXPECT_EQ(frame->cbMobileProvision->currentIndex(), 6);
            EXPECT_TRUE(frame->LockSave());
            // Takes only the part before the first line break, leaving the help text that follows
            // out of the comparison.
            EXPECT_EQ(frame->lblWarm->text().section("\r\n", 0, 0),
                      "No certificate found in the selected provisioning profile \"Profile 5 (0005-UUID)\"");
            return mrOk;
        }
        // The user goes back to the automatic choice.
        choose(frame->cbMobileProvision, 0);
        return mrOk;
    });
    EXPECT_TRUE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, "Deployment.Provisioning"));
    EXPECT_EQ(runs, 2) << "the locked page kept the dialog open once";
    // The fallback "x" tells the two cases apart: an empty result means that the key was written
    // with an empty value, while a missing key would give "x".
    EXPECT_EQ(AppIniFile()->ReadString("Provision\\iOSDevice64-Debug", "MobileProvisionProfile", "x"), "");
    EXPECT_EQ(AppIniFile()->ReadString("Provision\\iOSDevice64-Debug", "AutoMobileProvision", ""), "True");
    // The runner holds references to locals of this test, so it has to be taken out before they
    // go. The registrations made at the start are then undone in reverse order.
    kx::setOptionsDialogRunner(nullptr);
    RemoteProfileProvisionOptions::finalization();
    iOSDevice64DebugPage::finalization();
    PlatformManager().Remove("iOSDevice64");
}

} // namespace
