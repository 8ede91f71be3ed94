// The choose-profile pop-up: its hook, the entries per platform or for all
// platforms, Add through the wizard, and Import with the platform check.
#include "WizardTestSupport.h"

#include "../SelectProfileDlg.h"

#include "toolkitregistry/PlatformSDKManager.h"

#include <QListWidget>

using namespace wizardtest;

namespace {

// These tests open the choose-profile pop-up through ShowProfileSelectorFunc and act in it with
// steps queued by scriptPopup. The steps run while the selector call is in progress, and the call
// then returns the one selected profile or nothing. Add and Import open dialogs of their own from
// inside the pop-up, so their answers are queued in the steps, before the button is clicked. What
// the steps read from the form is kept in locals and checked after the call.
class ChooseProfileTest : public WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        SelectProfileDlg::initialization();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the hook cleared before the base fixture
        // goes.
        SelectProfileDlg::finalization();
        // Drops services that a test registered, even when a failed ASSERT ended it before its own
        // cleanup.
        kx::resetIDEServices();
        WizardFixture::TearDown();
    }
    // Queues the pop-up: `steps` acts in it, then it ends with `result`.
    static void scriptPopup(std::function<void(TChooseProfileDialog*)> steps, TModalResult result = mrOk)
    {
        kx::DialogAnswer a;
        a.result = result;
        // The steps are moved into the stored callback, since they run long after scriptPopup has
        // returned.
        a.onForm = [steps = std::move(steps)](QWidget* form) {
            // A form of another type gives null here, so a wrong dialog fails the test instead of
            // being driven as the pop-up.
            auto* d = dynamic_cast<TChooseProfileDialog*>(form);
            ASSERT_TRUE(d);
            steps(d);
        };
        kx::DialogScript::push(a);
    }
    static QStringList lines(TChooseProfileDialog* d)
    {
        QStringList r;
        for (const SeekwiseItem& i : d->Items()) r << i->GetTitle() + " | " + i->GetDescription();
        return r;
    }
};

TEST_F(ChooseProfileTest, TheUnitSetsAndClearsTheHook)
{
    EXPECT_TRUE(bool(ShowProfileSelectorFunc));
    SelectProfileDlg::finalization();
    EXPECT_FALSE(bool(ShowProfileSelectorFunc));
    // Set again, so TearDown finds the hook as it does after the other tests.
    SelectProfileDlg::initialization();
}

TEST_F(ChooseProfileTest, EntriesOfOnePlatformDescribeHostAndPortAndOneIsChosen)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    add(mgr, "m1", "OSX64", false, "mac1.example", 64211);
    add(mgr, "m2", "OSX64", false, "mac2.example", 64300);
    // A profile of another platform, which must not appear in the macOS list below.
    add(mgr, "l1", "Linux64");
    QStringList shown;
    QString caption;
    scriptPopup([&](TChooseProfileDialog* d) {
        shown = lines(d);
        caption = d->windowTitle();
        // Entries count from 0 in the order shown, so 1 is "m2".
        d->SelectItem(1);
    });
    const OTAProfile chosen = ShowProfileSelectorFunc("OSX64", &mgr);
    EXPECT_EQ(shown, (QStringList{"m1 | Platform: 'macOS 64-bit', Host: 'mac1.example', Port Number: '64211'",
                                  "m2 | Platform: 'macOS 64-bit', Host: 'mac2.example', Port Number: '64300'"}));
    EXPECT_EQ(caption, "Select Connection Profile for 'macOS 64-bit' Platform");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetName(), "m2");
    EXPECT_EQ(asked(kx::DialogKind::Form).value(0).helpContext, 15062);

    // Cancel, no entry or two entries: nothing chosen.
    scriptPopup([](TChooseProfileDialog* d) { d->SelectItem(0); }, mrCancel);
    EXPECT_FALSE(ShowProfileSelectorFunc("OSX64", &mgr));
    scriptPopup([](TChooseProfileDialog*) {});
    EXPECT_FALSE(ShowProfileSelectorFunc("OSX64", &mgr));
    // With both entries selected and OK given, the pop-up does not settle for the first one.
    scriptPopup([](TChooseProfileDialog* d) { d->ResultList->selectAll(); });
    EXPECT_FALSE(ShowProfileSelectorFunc("OSX64", &mgr));
}

TEST_F(ChooseProfileTest, WithoutAPlatformEveryProfileIsListedOnce)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    add(mgr, "mac", "OSX64");
    // An iOS profile is filed under macOS. It must be listed once, with the macOS platform text,
    // and not again for iOS.
    add(mgr, "ios", "iOSDevice64");
    add(mgr, "lin", "Linux64");
    add(mgr, "win", "Win32");
    QStringList shown;
    QString caption;
    scriptPopup(
        [&](TChooseProfileDialog* d) {
            shown = lines(d);
            caption = d->windowTitle();
        },
        mrCancel);
    ShowProfileSelectorFunc(QString(), &mgr);
    EXPECT_EQ(caption, "Select Remote Profile");
    // The entries are grouped by platform and do not follow the order of adding, which was mac,
    // ios, lin, win. Within macOS "mac" stays before "ios".
    EXPECT_EQ(shown, (QStringList{"win | Platform: 'Windows 32-bit', Host: 'build.example', Port Number: '64211'",
                                  "mac | Platform: 'macOS 64-bit', Host: 'build.example', Port Number: '64211'",
                                  "ios | Platform: 'macOS 64-bit', Host: 'build.example', Port Number: '64211'",
                                  "lin | Platform: 'Linux 64-bit', Host: 'build.example', Port Number: '64211'"}));
}

TEST_F(ChooseProfileTest, TheFirstProfileAddedToAnEmptyPopupIsSelectedAtOnce)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    QStringList selected;
    scriptPopup([&](TChooseProfileDialog* d) {
        EXPECT_TRUE(d->Items().isEmpty());
        // Queued from inside the pop-up's steps, because the click on Add below opens the wizard
        // and returns only when it has ended.
        scriptWizard([](TSimpleWizardForm* f) {
            TRemoteProfileWizardNew* n = newPage(f);
            EXPECT_TRUE(n->PlatformCombo->isHidden()); // restricted to the platform
            n->ProfileNameEdit->setText("first");
            f->NextClick();
            // Only the host is typed: the page already offers port 64211, which is enough for
            // Finish.
            hostPage(f)->HostNameCombo->setEditText("lin.example");
            f->FinishClick();
        });
        d->AddButton->click();
        // No SelectItem comes before this, so the selection found is the one made by Add itself.
        for (const SeekwiseItem& i : d->SelectedItems()) selected << i->GetTitle();
    });
    const OTAProfile chosen = ShowProfileSelectorFunc("Linux64", &mgr);
    EXPECT_EQ(selected, QStringList{"first"});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetName(), "first");
    // As the first profile of its platform it also became the default, with the default box left
    // untouched.
    EXPECT_EQ(mgr.GetDefaultForPlatform("Linux64"), chosen);
}

TEST_F(ChooseProfileTest, AProfileAddedWhileAWorkingCopyIsActiveReachesTheService)
{
    PlatformSDKManager::initialization();
    AddOTAExtension(IPtr<IOTARemoteProfileServices>(RemoteProfileMgr()));
    AddOTAExtension(IPtr<IOTAPlatformSDKServices>(PlatformSDKManager::PlatformSDKMgr()));
    // A second manager, separate from the service, plays the working copy. SetProfileMgr makes it
    // the active one.
    IPtr<TRemoteProfileManager> copy(new TRemoteProfileManager(nullptr));
    PlatformSDKManager::PlatformSDKMgr()->SetProfileMgr(IPtr<IOTARemoteProfileServices>(copy.get()));
    scriptPopup(
        [&](TChooseProfileDialog* d) {
            scriptWizard([](TSimpleWizardForm* f) {
                newPage(f)->ProfileNameEdit->setText("merged");
                f->NextClick();
                hostPage(f)->HostNameCombo->setEditText("h.example");
                f->FinishClick();
            });
            // Add takes effect at once, so the profile remains although the pop-up is then
            // cancelled.
            d->AddButton->click();
        },
        mrCancel);
    ShowProfileSelectorFunc("Linux64", copy.get());
    // The selector was given only the copy, yet both managers must know the new profile.
    EXPECT_TRUE(copy->GetProfile(QStringLiteral("merged")));
    EXPECT_TRUE(RemoteProfileMgr()->GetProfile(QStringLiteral("merged")));
    // The copy is detached first and the registered services are dropped next, so neither still
    // refers to the SDK manager's state when its unit is finalized.
    PlatformSDKManager::PlatformSDKMgr()->SetProfileMgr(nullptr);
    kx::resetIDEServices();
    PlatformSDKManager::finalization();
}

TEST_F(ChooseProfileTest, ImportKeepsTheFileDialogOpenForAnotherPlatform)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    // This writes only a file to import from; the manager knows nothing of the profile yet.
    TRemoteProfileManager::SaveProfileFile(dir_.filePath("maconly.profile"), "maconly", "OSX64", "m.example", 64211, {},
                                           {}, {}, {}, {}, {});
    TRemoteProfileManager::SaveProfileFile(dir_.filePath("linux.profile"), "linux", "Linux64", "l.example", 64211, {},
                                           {}, {}, {}, {}, {});
    WriteFile(dir_.filePath("none.profile"), "garbage");
    QStringList shown;
    scriptPopup([&](TChooseProfileDialog* d) {
        kx::DialogScript::pushText(dir_.filePath("maconly.profile")); // refused with a message
        kx::DialogScript::pushText(dir_.filePath("none.profile"));    // refused silently
        kx::DialogScript::pushText(dir_.filePath("linux.profile"));
        // A single click uses up all three answers: each refused file opens the file dialog again,
        // and the matching one ends the loop.
        d->ImportButton->click();
        shown = lines(d);
        d->SelectItem(0);
    });
    const OTAProfile chosen = ShowProfileSelectorFunc("Linux64", &mgr);
    const QList<kx::DialogRecord> files = asked(kx::DialogKind::OpenFile);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].caption, "Import Remote Profile");
    EXPECT_EQ(files[0].filter, "Profile files (*.profile)|*.profile");
    const QList<kx::DialogRecord> messages = asked(kx::DialogKind::Message);
    // One message for two refused files: the wrong platform is explained, the unreadable file is
    // passed over.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text,
              "The selected profile is for 'macOS 64-bit' platform, expecting profile for 'Linux 64-bit' platform");
    // Only the accepted file was added; the refused macOS profile left no entry.
    EXPECT_EQ(shown, QStringList{"linux | Platform: 'Linux 64-bit', Host: 'l.example', Port Number: '64211'"});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetName(), "linux");
    // Saved to its own settings file.
    EXPECT_TRUE(QFile::exists(GetProfileFileName("linux")));
}

TEST_F(ChooseProfileTest, WithoutAPlatformImportTakesAProfileOfAnyPlatform)
{
    // Asked for no platform, the file's platform cannot equal the empty
    // name: a profile of any platform is taken, a file that names none is
    // still refused silently.
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    TRemoteProfileManager::SaveProfileFile(dir_.filePath("maconly.profile"), "maconly", "OSX64", "m.example", 64211, {},
                                           {}, {}, {}, {}, {});
    WriteFile(dir_.filePath("none.profile"), "garbage");
    QStringList shown;
    scriptPopup([&](TChooseProfileDialog* d) {
        kx::DialogScript::pushText(dir_.filePath("none.profile"));
        kx::DialogScript::pushText(dir_.filePath("maconly.profile"));
        d->ImportButton->click();
        shown = lines(d);
        // A regular expression has to match the whole entry here, hence the ".*" after the name.
        // "maconly" alone would find nothing and give -1.
        d->SelectItem(int(shown.indexOf(QRegularExpression("^maconly .*"))));
    });
    const OTAProfile chosen = ShowProfileSelectorFunc(QString(), &mgr);
    // The unreadable file opened the dialog a second time, and the macOS file was accepted there,
    // without a message in either case.
    EXPECT_EQ(asked(kx::DialogKind::OpenFile).size(), 2);
    EXPECT_TRUE(asked(kx::DialogKind::Message).isEmpty());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetName(), "maconly");
    EXPECT_EQ(chosen->GetPlatformName(), "OSX64");
}

} // namespace
