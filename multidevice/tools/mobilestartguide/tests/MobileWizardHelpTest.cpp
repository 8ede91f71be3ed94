// The mobile help wizard over local help pages in a temporary folder: the
// pages per situation and platform, the ad-hoc check, the walk-through
// window's fallback from the web root to the local page, links that leave
// the web root going to the shell, the launch message and its switch, and
// the menu command in the host's Help menu.
#include "mobilestartguide/MobileWizardHelp.h"
#include "mobilestartguide/PageConsts.h"

#include "hostcore/Settings.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/MenuWizards.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Shell.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

using namespace MobileWizardHelp;

namespace {

// The settings section that holds both the web host and the switch of the launch message. SetUp
// and TearDown erase it whole, so a choice stored by one test cannot reach the next.
const QString kGlobals = QStringLiteral("Globals");

// Lets the browser report its loaded documents.
void settle()
{
    // Repeated passes are needed because handling one event can post another, such as a failed
    // load that starts the local one. A pass returns early once the queue is empty, so the wait is
    // at most about 100 ms.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Settings, projects, the shell's record and the help windows are shared by the whole process, so
// the fixture resets them around each test. The local root points into a temporary folder with one
// page for each constant in PageConsts, at the language "en".
class MobileWizardHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* page :
             {"android/en/index.html", "ios/en/index.html", "android/en/deployandroidfailedhelppage.html",
              "android/en/runandroidtargetfailedhelppage.html", "ios/en/deployfailedhelppage.html",
              "ios/en/runiosdevicefailedhelppage.html", "ios/en/runiossimulatorfailedhelppage.html"}) {
            const QString path = QDir(dir_.path()).filePath(QString::fromLatin1(page));
            // Opening a file for writing does not create its folder, so android/en and ios/en must
            // exist first. For a folder that is already there the call simply succeeds.
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            // A fatal failure here leaves SetUp at once, and the test framework then skips the
            // test body.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Each page carries its own relative path as title, which lets a test tell from the
            // window's caption which file was really loaded.
            f.write(QStringLiteral("<html><head><title>%1</title></head><body><a "
                                   "href=\"https://example.org/sdk\">SDK</a></body></html>")
                        .arg(QString::fromLatin1(page))
                        .toUtf8());
        }
        AppIniFile()->EraseSection(kGlobals);
        AppIniFile()->WriteString(QStringLiteral("Identity"), QStringLiteral("DEPLOYMENTWIZARDPATH"), dir_.path());
        // The roots are read from the settings only in this call, so it has to follow the two
        // lines above. Without it the roots would still be those of the previous test.
        PageConsts::initialization();
        kx::clearShellOpened();
        kx::closeAllProjects();
    }
    void TearDown() override
    {
        kx::closeAllProjects();
        AppIniFile()->EraseSection(kGlobals);
        AppIniFile()->EraseSection(QStringLiteral("Identity"));
        // Runs after both sections are erased, so that the roots no longer point into the
        // temporary folder, which goes away with the fixture.
        PageConsts::initialization();
        // Deleting null does nothing, so tests that never showed the message need no check.
        delete LaunchMessage();
    }
    // An active project on the platform, with the build type of its
    // current configuration.
    void activeProject(const QString& Platform, const QString& BuildType = QString())
    {
        // Leaves the new project as the only open one, so the platform the help code finds is the
        // one asked for.
        kx::closeAllProjects();
        IPtr<IOTAProject> p = kx::newProject(QDir(dir_.path()).filePath(QStringLiteral("App.oproj")), Platform);
        if (!BuildType.isEmpty())
            Supports<IProjectBuildConfigurations>(p)
                ->Configuration(QStringLiteral("Debug"))
                ->PlatformConfiguration(Platform)
                ->SetValue(QStringLiteral("BT_BuildType"), BuildType);
        // The build type is stored before the project opens. When the argument is empty,
        // BT_BuildType stays unset, which is the plain case next to "Adhoc".
        kx::openProject(p);
    }
    // The page the walk-through window shows now (its file name), empty
    // without a window.
    QString shown() const
    {
        // The address may still change from the web page to the local one, so pending events are
        // handled before it is read.
        settle();
        TfrmWalkThrough* w = WalkThrough();
        return w ? QFileInfo(w->ebURL->text()).fileName() : QString();
    }
    QString shownFolder() const
    {
        // Two path steps strip the file and the language: ".../android/en/index.html" becomes
        // ".../android", whose last section is "android". Events are not processed here, so the
        // address is read as it stands.
        TfrmWalkThrough* w = WalkThrough();
        return w ? QFileInfo(QFileInfo(w->ebURL->text()).path()).path().section(u'/', -1) : QString();
    }
    QTemporaryDir dir_;
};

TEST_F(MobileWizardHelpTest, TheRootsComeFromTheHost)
{
    // The setting was written without a trailing delimiter, and the root must have one because
    // page paths are appended to it.
    EXPECT_EQ(PageConsts::LocalRootDir(), dir_.path() + QDir::separator());
    EXPECT_TRUE(PageConsts::WebRootDir().isEmpty()) << "no web site set: the local pages";
    AppIniFile()->WriteString(kGlobals, QStringLiteral("MobileHelpWebHost"), QStringLiteral("help.invalid"));
    PageConsts::initialization();
    EXPECT_EQ(PageConsts::WebRootDir(), QStringLiteral("http://help.invalid/starthere/10.3/mobdevsetup/"));
}

// Only the iOS platforms lead to the iOS index. No project at all and a platform without mobile
// help, such as Win32, both end at the Android one.
TEST_F(MobileWizardHelpTest, TheMenuCommandShowsTheIndexOfThePlatform)
{
    struct Case {
        const char* platform; // null: no active project
        const char* folder;
    } cases[] = {{nullptr, "android"},
                 {"Android", "android"},
                 {"iOSDevice64", "ios"},
                 {"iOSSimulator", "ios"},
                 {"Win32", "android"}};
    TMobileWizardHelp wizard;
    EXPECT_EQ(wizard.GetMenuText(), QStringLiteral("Mo&bile Help Wizard"));
    EXPECT_EQ(wizard.GetIDString(), QStringLiteral("VNTL.HelpMobileWizard"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform ? c.platform : "none");
        if (c.platform) activeProject(QString::fromLatin1(c.platform));
        else kx::closeAllProjects();
        wizard.Execute();
        EXPECT_EQ(shown(), QStringLiteral("index.html"));
        EXPECT_EQ(shownFolder(), QString::fromLatin1(c.folder));
        // The caption comes from the loaded page's title, so it proves that the file was read and
        // not just its address set. It relies on shown() above having processed the events.
        EXPECT_EQ(WalkThrough()->Caption(), QStringLiteral("%1/en/index.html").arg(QString::fromLatin1(c.folder)))
            << "the title";
    }
}

// The active project decides the page, as the profile passed is null. Platform names match in
// either case ("android"), success shows nothing, and a failed iOS deployment with build type
// "Adhoc" opens the page for a failed device run.
TEST_F(MobileWizardHelpTest, DeploymentAndRunResultsOpenTheirPages)
{
    TMobileWizardRemoteProfileNotifier n;
    struct Case {
        const char* platform;
        const char* buildType;
        bool deploy; // else run
        bool success;
        const char* page; // "": nothing shown
    } cases[] = {
        {"Android", "", true, false, "deployandroidfailedhelppage.html"},
        {"android", "", false, false, "runandroidtargetfailedhelppage.html"},
        {"Android", "", true, true, ""},
        {"iOSDevice64", "", true, false, "deployfailedhelppage.html"},
        {"iOSDevice64", "Adhoc", true, false, "runiosdevicefailedhelppage.html"},
        {"iOSSimulator", "", true, false, "deployfailedhelppage.html"},
        {"iOSSimulator", "", false, false, "runiossimulatorfailedhelppage.html"},
        {"iOSDevice32", "", false, false, "runiosdevicefailedhelppage.html"},
        {"iOSDevice32", "", false, true, ""},
        {"Win64", "", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + (c.deploy ? " deploy " : " run ") + c.page);
        // Without this the window of the previous row would remain, and a row that expects nothing
        // would read the old page.
        finalization(); // the window goes
        activeProject(QString::fromLatin1(c.platform), QString::fromLatin1(c.buildType));
        if (c.deploy) n.AfterDeploy(c.success, {});
        else n.AfterRun(c.success, {});
        EXPECT_EQ(shown(), QString::fromLatin1(c.page));
    }
}

// A page opens only for the code ofnFileOpened, a project file and a mobile platform that lacks
// its setup. The platform is taken from the active project: the row with "App.cvproj" still has
// App.oproj open.
TEST_F(MobileWizardHelpTest, OpeningAProjectThatIsNotSetUpShowsItsIndex)
{
    TMobileWizardIDENotifier n;
    bool cancel = false;
    struct Case {
        const char* platform;
        TOTAFileNotification code;
        const char* file;
        const char* folder; // "": nothing shown
    } cases[] = {
        {"iOSDevice64", ofnFileOpened, "App.oproj", "ios"},  // no connection profile
        {"Android", ofnFileOpened, "App.cvproj", "android"}, // no Android SDK
        {"Android", ofnFileOpening, "App.oproj", ""},        {"Android", ofnFileOpened, "Unit1.pas", ""},
        {"Win32", ofnFileOpened, "App.oproj", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        finalization();
        activeProject(QString::fromLatin1(c.platform));
        n.FileNotification(c.code, QString::fromLatin1(c.file), cancel);
        EXPECT_EQ(WalkThrough() ? shownFolder() : QString(), QString::fromLatin1(c.folder));
        EXPECT_FALSE(cancel);
    }
}

TEST_F(MobileWizardHelpTest, TheWebRootFallsBackToTheLocalPageAndForeignLinksGoToTheShell)
{
    // The top-level name "invalid" is reserved and never resolves, so the web load fails without
    // depending on a real server.
    AppIniFile()->WriteString(kGlobals, QStringLiteral("MobileHelpWebHost"), QStringLiteral("help.invalid"));
    PageConsts::initialization();
    activeProject(QStringLiteral("Android"));
    ShowPage(PageConsts::sAndroidIndexPage);
    TfrmWalkThrough* w = WalkThrough();
    ASSERT_TRUE(w);
    settle();
    EXPECT_TRUE(w->fNavigatingToLocal) << "the web gave nothing";
    // The failed web load alone does not count as an error, since the local page replaced it. The
    // flag is expected true further down, where the local page is missing too.
    EXPECT_FALSE(w->fError);
    EXPECT_FALSE(w->fNavigating) << "the local page completed";
    EXPECT_EQ(shown(), QStringLiteral("index.html"));
    EXPECT_TRUE(kx::shellOpened().isEmpty()) << "nothing was fetched or opened";

    // Links: out of the web root to the shell (both schemes); below it the
    // window keeps them.
    for (const char* link : {"https://example.org/sdk", "http://other.invalid/page.html"}) {
        // The shell's record is checked right after this call with no events processed between, so
        // the window must hand the link over during the navigation itself.
        w->WebBrowser->Navigate(QString::fromLatin1(link));
        EXPECT_EQ(kx::shellOpened().last(), QString::fromLatin1(link));
    }
    // The baseline for the rest of the test: neither an address below the web root nor a missing
    // page may add to the shell's record.
    const int opened = kx::shellOpened().size();
    w->WebBrowser->Navigate(PageConsts::WebRootDir() + QStringLiteral("ios/en/index.html"));
    EXPECT_EQ(kx::shellOpened().size(), opened);
    EXPECT_EQ(w->ebURL->text(), PageConsts::WebRootDir() + QStringLiteral("ios/en/index.html"));

    // A page missing locally too: whatever the browser shows, nothing else.
    ShowPage(QStringLiteral("android\\%s\\missing.html"));
    // Two loads have to fail here, first the web page and then the local one, before the flags
    // have their final values.
    settle();
    EXPECT_TRUE(w->fError);
    EXPECT_FALSE(w->fNavigating);
    EXPECT_EQ(kx::shellOpened().size(), opened);
}

TEST_F(MobileWizardHelpTest, TheLaunchMessageShowsUntilTheUserSwitchesItOff)
{
    activeProject(QStringLiteral("iOSSimulator"));
    TMobileWizardRemoteProfileNotifier n;
    n.AfterRun(true, {});
    QDialog* first = LaunchMessage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Application Launched"));
    // The message must not block: a modal loop would keep AfterRun from returning until someone
    // clicked.
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    // The label, the check box and the button are found by object name, so renaming them in the
    // dialog breaks this test.
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("Message"))->text(),
              QStringLiteral("Compilation complete.  Please switch to the machine specified in the profile ''"));
    ShowLaunchMessage(QStringLiteral("Mac mini"));
    QDialog* second = LaunchMessage();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first) << "one message at a time";
    EXPECT_TRUE(second->findChild<QLabel*>(QStringLiteral("Message"))->text().endsWith(QStringLiteral("'Mac mini'")));

    // OK without the check leaves the setting alone.
    second->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    // A missing key means that the message is shown. Only the checked box may write it, so plain
    // OK has to leave the key absent.
    EXPECT_FALSE(AppIniFile()->ValueExists(kGlobals, QStringLiteral("ShowLookMACScreen")));
    n.AfterRun(true, {});
    ASSERT_TRUE(LaunchMessage());
    // The box is set before the click because OK is what stores the choice.
    LaunchMessage()->findChild<QCheckBox*>(QStringLiteral("DontShowAgain"))->setChecked(true);
    LaunchMessage()->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    EXPECT_TRUE(AppIniFile()->ValueExists(kGlobals, QStringLiteral("ShowLookMACScreen")));
    // The default passed is true, so a false result can only come from the stored value.
    EXPECT_FALSE(AppIniFile()->ReadBool(kGlobals, QStringLiteral("ShowLookMACScreen"), true));
    QDialog* before = LaunchMessage();
    n.AfterRun(true, {});
    // An unchanged pointer shows that the successful run created no new dialog.
    EXPECT_EQ(LaunchMessage(), before) << "switched off for good";
}

TEST_F(MobileWizardHelpTest, TheCommandStandsInTheHelpMenuWhileRegistered)
{
    kx::resetMainMenu(true);
    // Takes away an earlier registration first, so that Register puts the command into the menu
    // that was just reset.
    finalization();
    Register();
    TMenuItem* item = kx::HostMainMenu()->FindItem(kx::menuWizardItemName(QStringLiteral("VNTL.HelpMobileWizard")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Caption(), QStringLiteral("Mo&bile Help Wizard"));
    activeProject(QStringLiteral("iOSDevice64"));
    // Goes the whole way from the menu item through the wizard's Execute to the page of the active
    // project.
    item->Click();
    EXPECT_EQ(shownFolder(), QStringLiteral("ios"));
    finalization();
    EXPECT_FALSE(kx::HostMainMenu()->FindItem(kx::menuWizardItemName(QStringLiteral("VNTL.HelpMobileWizard"))));
    EXPECT_FALSE(WalkThrough());
    // Leaves the package registered again when the test ends.
    Register();
}

} // namespace
