// The Connection Profile Manager page: the working copy and the list, the
// properties and their checks, the commands, and what OK and Cancel of the
// options dialog leave in the service.
#include "WizardTestSupport.h"

#include "remoteagentclient/RACipher.h"

#include "../PullFilesProgressForm.h"
#include "../RemoteProfileOptions.h"

#include "toolkitregistry/PlatformSDK.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include <QAction>
#include <QGroupBox>
#include <QTreeWidget>

using namespace wizardtest;

namespace {

class OptionsPageTest : public WizardFixture {
protected:
    // The base fixture comes first, then the two units, and only then are their services handed to
    // the host, since the managers registered here come from those units.
    void SetUp() override
    {
        WizardFixture::SetUp();
        PlatformSDKManager::initialization();
        RemoteProfileOptions::initialization();
        AddOTAExtension(IPtr<IOTARemoteProfileServices>(RemoteProfileMgr()));
        AddOTAExtension(IPtr<IOTAPlatformSDKServices>(PlatformSDKManager::PlatformSDKMgr()));
        // The selected profile is a static field and could still hold a name from an earlier test,
        // which the first show of a page would then select.
        TRemoteProfileManager::FSelectedProfile.clear();
    }
    void TearDown() override
    {
        // The page goes first: its destruction takes the working copy away from the SDK manager,
        // which is shut down further below.
        page_.reset();
        // No progress window outlives its test.
        if (PullFilesProgressForm::TProgressModel* w = PullFilesProgressForm::CurrentWindow()) w->Close();
        // Lets the events caused by closing the window run while the managers they may need still
        // exist.
        QCoreApplication::processEvents();
        kx::setOptionsDialogRunner(nullptr);
        RemoteProfileOptions::finalization();
        kx::resetIDEServices();
        PlatformSDKManager::finalization();
        TRemoteProfileManager::FSelectedProfile.clear();
        WizardFixture::TearDown();
    }
    TRemoteProfilePage& open()
    {
        page_ = std::make_unique<TRemoteProfilePage>(nullptr);
        // No options dialog drives the page here, so the call that builds the working copy and
        // fills the list is made by hand.
        page_->PageShown();
        return *page_;
    }
    // Items() holds the profiles only, in the order shown and without the group headers, so tests
    // can compare the list as plain names.
    static QStringList captions(TRemoteProfilePage& p)
    {
        QStringList r;
        for (QTreeWidgetItem* i : p.Items()) r << i->text(0);
        return r;
    }
    static QTreeWidgetItem* itemNamed(TRemoteProfilePage& p, const QString& name)
    {
        for (QTreeWidgetItem* i : p.Items())
            if (i->text(0) == name) return i;
        return nullptr;
    }
    // ASSERT leaves only this helper, not the test that called it. A name that is not listed gives
    // index -1 and fails the checks below.
    static void select(TRemoteProfilePage& p, const QString& name)
    {
        p.SelectItem(int(p.Items().indexOf(itemNamed(p, name))));
        ASSERT_TRUE(p.SelectedItem());
        ASSERT_EQ(p.SelectedItem()->text(0), name);
    }
    // Held by the fixture and not by the test, so that TearDown() decides when it is destroyed.
    std::unique_ptr<TRemoteProfilePage> page_;
};

TEST_F(OptionsPageTest, TheFirstShowListsAWorkingCopyGroupedByPlatform)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    add(svc, "lin", "Linux64");
    add(svc, "mac", "OSX64");
    add(svc, "ios", "iOSDevice64"); // kept under OSX64
    add(svc, "win", "Win32");
    // Has to be set before the page is first shown, because that is when the page takes its
    // initial selection from it.
    TRemoteProfileManager::FSelectedProfile = QStringLiteral("mac");
    TRemoteProfilePage& p = open();
    ASSERT_TRUE(p.ProfileManager());
    // All edits go to a second manager; the service gets them only when the dialog is accepted.
    EXPECT_NE(p.WorkingCopy(), &svc);
    // Notifications stay off while the page is open, so listeners do not hear of edits that may
    // still be cancelled.
    EXPECT_TRUE(TRemoteProfileManager::FDisableNotifications);
    // The SDK manager is pointed at the working copy, so it sees the profiles as edited on the
    // page. The cast makes both sides pointers to the same interface.
    EXPECT_EQ(PlatformSDKManager::PlatformSDKMgr()->GetProfileMgr().get(),
              static_cast<IOTARemoteProfileServices*>(p.WorkingCopy()));
    // Groups in combo order: "Linux 64-bit", "macOS 64-bit", "Windows ...".
    ASSERT_EQ(p.ProfileList->topLevelItemCount(), 4);
    EXPECT_EQ(p.ProfileList->topLevelItem(1)->text(0), "macOS 64-bit");
    EXPECT_EQ(captions(p), (QStringList{"lin", "mac", "ios", "win"}));
    EXPECT_EQ(p.SelectedItem()->text(0), "mac");
    EXPECT_EQ(p.HostNameCombo->currentText(), "build.example");
    EXPECT_EQ(p.PortNumberCombo->currentText(), "64211");
    EXPECT_EQ(p.PlatformCombo->SelectedPlatform(), "OSX64");
    // A group header is no profile: the selection stays.
    p.ProfileList->setCurrentItem(p.ProfileList->topLevelItem(0));
    EXPECT_EQ(p.SelectedItem()->text(0), "mac");
    // The tree's own current item is put back as well, so the highlight and the properties shown
    // belong to the same profile.
    EXPECT_EQ(p.ProfileList->currentItem(), p.SelectedItem());
    // Profiles of the copy are not those of the service.
    EXPECT_NE(p.ProfileOf(p.SelectedItem()).get(), svc.GetProfile("mac").get());

    // A later show picks up profiles made meanwhile; the selection stays.
    p.WorkingCopy()->AddProfile("late", "Linux64", "h", 1, password("x"), {}, {}, false);
    p.PageShown();
    // The new profile joins its platform's group behind "lin"; it is not appended at the end of
    // the whole list.
    EXPECT_EQ(captions(p), (QStringList{"lin", "late", "mac", "ios", "win"}));
    EXPECT_EQ(p.SelectedItem()->text(0), "mac");

    // Destroying the page takes the working copy off the SDK manager, which would otherwise keep
    // referring to it.
    page_.reset();
    EXPECT_FALSE(PlatformSDKManager::PlatformSDKMgr()->GetProfileMgr());
}

TEST_F(OptionsPageTest, WithoutProfilesNothingIsSelectedAndThePropertiesAreDisabled)
{
    TRemoteProfilePage& p = open();
    EXPECT_FALSE(p.SelectedItem());
    EXPECT_FALSE(p.PropertiesGroup->isEnabled());
    EXPECT_FALSE(p.RemoteProfilePasswordFrame->PasswordEdit->isEnabled());
    EXPECT_FALSE(p.CopyAction->isEnabled());
    EXPECT_FALSE(p.TestConnectionAction->isEnabled());
    QString host;
    int port = 0;
    // With nothing selected there is nothing to check, so the empty host and port fields must not
    // block OK.
    EXPECT_TRUE(p.ValidateProperties(host, port));
}

TEST_F(OptionsPageTest, DefaultsAreBoldAndSetAsDefaultIsOfferedOnlyWhereItChangesSomething)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    add(svc, "lin1", "Linux64", true);
    add(svc, "lin2", "Linux64");
    // The default flag has no effect for Windows, so "win2" below is not offered the command
    // although it is not first in its list.
    add(svc, "win", "Win64", true);
    add(svc, "win2", "Win64");
    TRemoteProfilePage& p = open();
    EXPECT_TRUE(itemNamed(p, "lin1")->font(0).bold());
    EXPECT_FALSE(itemNamed(p, "lin2")->font(0).bold());
    select(p, "lin1");
    // "lin1" is the default already, so the command would change nothing.
    EXPECT_FALSE(p.SetAsDefaultAction->isEnabled());
    select(p, "win2");
    EXPECT_FALSE(p.SetAsDefaultAction->isEnabled());
    select(p, "lin2");
    EXPECT_TRUE(p.SetAsDefaultAction->isEnabled());
    // Space on the list makes it the default.
    pressKey(p.ProfileList, Qt::Key_Space);
    EXPECT_TRUE(itemNamed(p, "lin2")->font(0).bold());
    EXPECT_FALSE(itemNamed(p, "lin1")->font(0).bold());
    // The command is switched off at once for the new default, without the selection having to
    // change.
    EXPECT_FALSE(p.SetAsDefaultAction->isEnabled());
    // A double click does the same.
    select(p, "lin1");
    p.ProfileListDblClick();
    EXPECT_EQ(p.WorkingCopy()->GetDefaultForPlatform("Linux64")->GetName(), "lin1");
    // The service itself is untouched until OK.
    EXPECT_EQ(svc.GetDefaultForPlatform("Linux64")->GetName(), "lin1");
}

TEST_F(OptionsPageTest, BadPropertiesBlockOKAndKeepTheSelection)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    add(svc, "a", "Linux64");
    add(svc, "b", "Linux64");
    TRemoteProfilePage& p = open();
    select(p, "a");
    struct Case {
        QString host, port;
        bool accepted;
    };
    // The host must not be blank and the port must lie between 0 and 65535. 70000 and -1 fall
    // outside, "abc" is no number, and the last two cases are the ends of the range.
    const QList<Case> cases{{"h", "70000", false}, {"h", "abc", false}, {"h", "-1", false},
                            {"   ", "1", false},   {"h", "0", true},    {"h2", "65535", true}};
    for (const Case& c : cases) {
        // The dialog record adds up over the rounds and is emptied here, so that the check below
        // sees only this round's messages.
        kx::DialogScript::clearAsked();
        p.HostNameCombo->setEditText(c.host);
        p.PortNumberCombo->setEditText(c.port);
        // The page answers 1 to keep the dialog open and 0 to let it close.
        EXPECT_EQ(p.PropertySheetBroadcast(cmPropertySheetValidate, 0), c.accepted ? 0 : 1) << qPrintable(c.port);
        // Another profile cannot be chosen while the values are refused.
        p.ProfileList->setCurrentItem(itemNamed(p, "b"));
        EXPECT_EQ(p.SelectedItem()->text(0), c.accepted ? "b" : "a") << qPrintable(c.host + c.port);
        // The tree has already moved to "b" when the page refuses, so its current item must be set
        // back to "a".
        EXPECT_EQ(p.ProfileList->currentItem(), p.SelectedItem());
        EXPECT_EQ(asked(kx::DialogKind::Message).isEmpty(), c.accepted) << qPrintable(c.host + c.port);
        if (c.accepted) {
            // Leaving "a" has written the accepted values to its profile in the working copy,
            // without any OK.
            const OTAProfile a = p.ProfileOf(itemNamed(p, "a"));
            EXPECT_EQ(a->GetHostName(), c.host);
            EXPECT_EQ(a->GetPortNumber(), c.port.toInt());
            // Profiles committed here carry no system root and no paths.
            EXPECT_EQ(a->GetSystemRoot(), "");
            // Each round has to start with "a" selected. After a refusal it still is, so only an
            // accepted round goes back.
            select(p, "a");
        }
    }
}

// A typed password the agent's code page cannot carry blocks OK, another
// profile and the connection test with the agent client's message; the
// store keeps the profile as it was.  A password of the code page passes.
TEST_F(OptionsPageTest, APasswordTheCodePageCannotCarryBlocksOKAndKeepsTheSelection)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    add(svc, "a", "Linux64");
    add(svc, "b", "Linux64");
    // Cyrillic letters, written as escapes so that the test does not depend on the encoding of
    // this source file.
    const QString bad = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
    TRemoteProfilePage& p = open();
    select(p, "a");
    struct Case {
        QString password;
        bool accepted;
    };
    // The second case has a single unsuitable character after two plain ones, so one is enough for
    // a refusal. The third goes beyond ASCII but stays within the code page.
    const QList<Case> cases{
        {bad, false}, {QStringLiteral("ab\u4e2d"), false}, {QStringLiteral("p\u00e4ss\u20ac"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        kx::DialogScript::clearAsked();
        // Emptied first, so that the field holds just this case's password and nothing left from
        // the round before.
        p.RemoteProfilePasswordFrame->PasswordEdit->clear();
        typeInto(p.RemoteProfilePasswordFrame->PasswordEdit, c.password);
        EXPECT_EQ(p.PropertySheetBroadcast(cmPropertySheetValidate, 0), c.accepted ? 0 : 1);
        p.ProfileList->setCurrentItem(itemNamed(p, "b"));
        EXPECT_EQ(p.SelectedItem()->text(0), c.accepted ? "b" : "a");
        if (!c.accepted) {
            p.TestConnectionActionExecute();
            const QList<kx::DialogRecord> shown = asked(kx::DialogKind::Message);
            // One message each from the three attempts: the OK check, the choice of another
            // profile, and the connection test.
            ASSERT_EQ(shown.size(), 3);
            for (const kx::DialogRecord& d : shown) {
                // Each of the three ways reports the agent client's own text, so the user reads
                // the same reason wherever the password is refused.
                EXPECT_EQ(d.text, RACipher::PasswordEncodingError(c.password));
                EXPECT_EQ(d.type, mtError);
            }
        } else {
            EXPECT_TRUE(asked(kx::DialogKind::Message).isEmpty());
            select(p, "a");
        }
    }
    // The service's own profile was never touched.
    EXPECT_EQ(svc.GetProfile(QStringLiteral("a"))->GetCredential(), password(QStringLiteral("pw")));
}

TEST_F(OptionsPageTest, DirectEditsReachTheSelectedProfile)
{
    RemoteProfileMgr()->AddProfile("a", "Linux64", "old.example", 1, password("enc", true), "/root/a", {}, false);
    TRemoteProfilePage& p = open();
    // A handle to the working copy's profile, so each edit below can be checked as soon as it is
    // made.
    const OTAProfile a = p.ProfileOf(p.SelectedItem());
    ASSERT_TRUE(a);
    p.HostNameCombo->setEditText("new.example");
    // Setting the text in code does not end the editing, so the signal that a user's Enter or
    // change of focus would send is raised by hand.
    emit p.HostNameCombo->lineEdit()->editingFinished();
    EXPECT_EQ(a->GetHostName(), "new.example");
    p.PortNumberCombo->setEditText("abc"); // refused: the profile keeps its port
    emit p.PortNumberCombo->lineEdit()->editingFinished();
    EXPECT_EQ(a->GetPortNumber(), 1);
    p.PortNumberCombo->setEditText("2");
    emit p.PortNumberCombo->lineEdit()->editingFinished();
    EXPECT_EQ(a->GetPortNumber(), 2);
    // The stored encoding stays until the user types a password.
    EXPECT_EQ(p.RemoteProfilePasswordFrame->PasswordEdit->text(), TRemoteProfilePasswordFrame::Placeholder);
    typeInto(p.RemoteProfilePasswordFrame->PasswordEdit, "pw");
    // Typing replaces the stored encoding with the plain text, and so the encryption flag has to
    // be dropped together with it.
    EXPECT_EQ(a->GetCredential(), (TOTARemoteProfileCredential{"pw", true, false}));
    // A direct edit leaves the system root; a commit empties it.
    EXPECT_EQ(a->GetSystemRoot(), "/root/a");
    EXPECT_TRUE(p.CommitProperties());
    EXPECT_EQ(a->GetSystemRoot(), "");
}

TEST_F(OptionsPageTest, RenameBookkeeping)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    add(svc, "A", "Linux64");
    add(svc, "Z", "Linux64");
    TRemoteProfilePage& p = open();
    auto rename = [&](const QString& from, const QString& to) {
        select(p, from);
        // The box is modal, so its answer has to be queued before the command is run.
        kx::DialogScript::pushText(to);
        p.RenameActionExecute();
    };
    rename("A", "B");
    // The map leads from the name the service knows to the name on the page.
    EXPECT_EQ(p.RenamedProfiles(), (QMap<QString, QString>{{"A", "B"}}));
    rename("B", "A");
    // Back at the original name there is nothing left to rename, so the entry is removed and not
    // kept as A to A.
    EXPECT_TRUE(p.RenamedProfiles().isEmpty());
    rename("A", "B");
    rename("B", "C");
    // Steps are joined: A to B and then B to C leaves the single entry A to C, because the service
    // has never heard of B.
    EXPECT_EQ(p.RenamedProfiles(), (QMap<QString, QString>{{"A", "C"}}));
    EXPECT_EQ(p.SelectedItem()->text(0), "C");
    // A change of letter case only changes nothing.
    rename("C", "c");
    EXPECT_EQ(p.SelectedItem()->text(0), "C");
    EXPECT_EQ(p.RenamedProfiles(), (QMap<QString, QString>{{"A", "C"}}));
    // A taken name is refused by the service's check.
    rename("C", "Z");
    EXPECT_EQ(p.SelectedItem()->text(0), "C");
    // Deleting the renamed profile drops its entry.
    select(p, "C");
    kx::DialogScript::push(mrYes);
    p.DeleteSelected();
    // The service knows this profile as A and has to lose it on OK, so a rename from A to C must
    // not remain.
    EXPECT_TRUE(p.RenamedProfiles().isEmpty());
    EXPECT_EQ(captions(p), QStringList{"Z"});
    EXPECT_EQ(p.SelectedItem()->text(0), "Z");
}

TEST_F(OptionsPageTest, ATooLongNameKeepsTheRenameBoxOpen)
{
    add(*RemoteProfileMgr(), "A", "Linux64");
    TRemoteProfilePage& p = open();
    select(p, "A");
    kx::DialogScript::pushText(QString(51, QLatin1Char('x')));
    // The answer for the box when it opens again: 50 characters are the longest name allowed, and
    // the 51 before are one too many.
    kx::DialogScript::pushText(QString(50, QLatin1Char('y')));
    p.RenameActionExecute();
    const QList<kx::DialogRecord> queries = asked(kx::DialogKind::InputQuery);
    ASSERT_EQ(queries.size(), 2);
    EXPECT_EQ(queries[0].caption, "Rename Profile");
    EXPECT_EQ(queries[0].text, "Enter the new name for this profile");
    // The box opens with the current name filled in.
    EXPECT_EQ(queries[0].value, "A");
    // value(0) gives a default-built record for an empty list, so a missing message fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(asked(kx::DialogKind::Message).value(0).text, "Profile name is too long, maximum of 50 characters");
    EXPECT_EQ(p.SelectedItem()->text(0), QString(50, QLatin1Char('y')));
}

TEST_F(OptionsPageTest, DeleteAsksAndSelectsThePreviousProfile)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    for (const char* n : {"a", "b", "c"}) add(svc, n, "Linux64");
    TRemoteProfilePage& p = open();
    select(p, "b");
    // The first answer is No, and the list must stay complete; the question is asked again for the
    // second deletion.
    kx::DialogScript::push(mrNo);
    pressKey(p.ProfileList, Qt::Key_Delete);
    EXPECT_EQ(captions(p), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(asked(kx::DialogKind::Message).value(0).text, "Are you sure you want to delete the profile named 'b'?");
    kx::DialogScript::push(mrYes);
    p.DeleteActionExecute();
    EXPECT_EQ(captions(p), (QStringList{"a", "c"}));
    // The neighbour above takes the selection: after "b" goes from a, b, c it is "a".
    EXPECT_EQ(p.SelectedItem()->text(0), "a");
    EXPECT_FALSE(p.WorkingCopy()->GetProfile(QStringLiteral("b")));
    kx::DialogScript::push(mrYes);
    p.DeleteSelected(); // the first: the new first is selected
    EXPECT_EQ(p.SelectedItem()->text(0), "c");
    // Two of the three are gone from the working copy, but the service still has all of them.
    EXPECT_EQ(svc.GetProfileCount("Linux64"), 3);
}

TEST_F(OptionsPageTest, CopyAndAddThroughTheWizard)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    svc.AddProfile("src", "OSX64", "mac.example", 64400, password("enc", true), "/root/src/sdk", {}, true);
    TRemoteProfilePage& p = open();
    select(p, "src");
    // The blanks around the name are cut off before it is checked and used.
    kx::DialogScript::pushText("  copy  ");
    p.CopyActionExecute();
    ASSERT_EQ(p.SelectedItem()->text(0), "copy");
    const OTAProfile copy = p.ProfileOf(p.SelectedItem());
    EXPECT_EQ(copy->GetHostName(), "mac.example");
    // The encoded password is carried over together with its flag; without the flag it would be
    // taken for plain text.
    EXPECT_EQ(copy->GetCredential(), (TOTARemoteProfileCredential{"enc", true, true}));
    // The stored encoding stays behind the placeholder.
    EXPECT_EQ(p.RemoteProfilePasswordFrame->PasswordEdit->text(), TRemoteProfilePasswordFrame::Placeholder);

    // Insert on the list runs the wizard; the new profile is selected.
    scriptWizard([&](TSimpleWizardForm* f) {
        TRemoteProfileWizardNew* n = newPage(f);
        n->ProfileNameEdit->setText("new");
        n->PlatformCombo->SelectPlatform("Linux64");
        // The platform is chosen in code, so the handler for a user's choice is called by hand
        // before the wizard moves on.
        n->PlatformComboSelect();
        f->NextClick();
        hostPage(f)->HostNameCombo->setEditText("lin.example");
        f->FinishClick();
    });
    // The steps queued above run inside this call, while the wizard is open, and it returns once
    // the wizard has finished.
    pressKey(p.ProfileList, Qt::Key_Insert);
    ASSERT_TRUE(p.SelectedItem());
    EXPECT_EQ(p.SelectedItem()->text(0), "new");
    EXPECT_EQ(p.GroupOf(p.SelectedItem()), p.GroupFromPlatform("Linux64"));
    EXPECT_FALSE(svc.GetProfile(QStringLiteral("new")));
}

TEST_F(OptionsPageTest, ExportAppendsTheExtensionAsksBeforeOverwritingAndIsReadBack)
{
    add(*RemoteProfileMgr(), "exp", "Linux64");
    TRemoteProfilePage& p = open();
    select(p, "exp");
    const QString base = dir_.filePath("out/exported");
    // The target folder is made here, so that the only thing left to the page is to write the
    // file.
    QDir().mkpath(dir_.filePath("out"));
    kx::DialogScript::pushText(base);
    p.ExportProfileActionExecute();
    const QString file = base + ".profile";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(asked(kx::DialogKind::SaveFile).value(0).caption, "Export 'exp' Profile");
    expectWellFormed(file);
    EXPECT_EQ(p.WorkingCopy()->GetProfilePlatformName(file), "Linux64");

    // Overwriting: No keeps the file, Yes writes it.
    p.HostNameCombo->setEditText("changed.example");
    kx::DialogScript::clearAsked();
    kx::DialogScript::pushText(base);
    // The file exists now, so the export asks before replacing it, and this is the answer.
    kx::DialogScript::push(mrNo);
    p.ExportProfileActionExecute();
    EXPECT_FALSE(ReadFile(file).contains("changed.example"));
    EXPECT_EQ(asked(kx::DialogKind::Message).size(), 1);
    // This time the name already ends in .profile and must not get the extension twice: the same
    // file is written.
    kx::DialogScript::pushText(file);
    kx::DialogScript::push(mrYes);
    p.ExportProfileActionExecute();
    // The new host was only typed into the box and never finished as an edit, so the export has to
    // take the values from the page.
    EXPECT_TRUE(ReadFile(file).contains("changed.example"));
}

TEST_F(OptionsPageTest, ImportChecksTheFileAndItsPlatform)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    TRemoteProfileManager::SaveProfileFile(dir_.filePath("imported.profile"), "imported", "Linux64", "i.example", 64211,
                                           {}, {}, {}, {}, {}, {});
    TRemoteProfileManager::SaveProfileFile(dir_.filePath("droid.profile"), "droid", "Android", "a.example", 64211, {},
                                           {}, {}, {}, {}, {});
    WriteFile(dir_.filePath("broken.profile"), "<not a profile");
    TRemoteProfilePage& p = open();

    kx::DialogScript::pushText(dir_.filePath("broken.profile"));
    p.ImportProfileActionExecute();
    // A file that cannot be read as a profile adds nothing to the list.
    EXPECT_TRUE(captions(p).isEmpty());

    kx::DialogScript::pushText(dir_.filePath("droid.profile"));
    p.ImportProfileActionExecute();
    // The dialog record has not been emptied since the broken file, so this being the first entry
    // means that the broken file raised no message box.
    EXPECT_EQ(asked(kx::DialogKind::Message).value(0).text, "The imported profile has an invalid platform");
    EXPECT_FALSE(p.WorkingCopy()->GetProfile(QStringLiteral("droid")));
    EXPECT_EQ(asked(kx::DialogKind::OpenFile).value(0).caption, "Import Connection Profile");

    kx::DialogScript::pushText(dir_.filePath("imported.profile"));
    p.ImportProfileActionExecute();
    ASSERT_TRUE(p.SelectedItem());
    // The imported profile is selected at once and its host is shown, but the service does not get
    // it before OK.
    EXPECT_EQ(p.SelectedItem()->text(0), "imported");
    EXPECT_EQ(p.HostNameCombo->currentText(), "i.example");
    EXPECT_FALSE(svc.GetProfile(QStringLiteral("imported")));
}

TEST_F(OptionsPageTest, TestConnectionAgainstTheStandInAgent)
{
    const QString pass = QStringLiteral("s3cret");
    auto agent = startAgent({{"password", pass}});
    // Stands for a host where nothing listens. The object must live as long as the test uses its
    // port.
    kxtest::RefusingPort closed;
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    // "good" and "wrong" use the same agent and differ only in the password; "closed" has the
    // right password but a port that refuses.
    profile(svc, "good", "Linux64", agent->port(), pass);
    profile(svc, "wrong", "Linux64", agent->port(), "guess");
    profile(svc, "closed", "Linux64", closed.port(), pass);
    TRemoteProfilePage& p = open();
    for (const QString& name : {QStringLiteral("good"), QStringLiteral("wrong"), QStringLiteral("closed")}) {
        select(p, name);
        kx::DialogScript::clearAsked();
        EXPECT_TRUE(p.TestConnectionAction->isEnabled());
        p.TestConnectionAction->trigger();
        const QList<kx::DialogRecord> shown = asked(kx::DialogKind::Message);
        ASSERT_EQ(shown.size(), 1) << qPrintable(name);
        const OTAProfile prof = p.ProfileOf(p.SelectedItem());
        QString error;
        // The same test is made directly on the working copy, to obtain the error text from which
        // the expected message is built.
        const bool ok = p.WorkingCopy()->TestConnection(prof, error, nullptr);
        EXPECT_EQ(ok, name == "good");
        EXPECT_EQ(shown[0].text, ConnectionTestMessage(ok, error, "127.0.0.1", prof->GetPortNumber()));
        // Only a failure offers the Help button, and only then is a help context set.
        EXPECT_EQ(shown[0].buttons, ok ? TMsgDlgButtons(mbOK) : TMsgDlgButtons(mbOK | mbHelp)) << qPrintable(name);
        EXPECT_EQ(shown[0].helpContext, ok ? 0 : 16350);
    }
    // No host: no test.
    p.HostNameCombo->setEditText("  ");
    // The enabled state is worked out again only when asked, so the check needs this call. A host
    // of blanks counts as none.
    p.UpdateActions();
    EXPECT_FALSE(p.TestConnectionAction->isEnabled());
}

TEST_F(OptionsPageTest, CancelLeavesTheServiceAsItWasAndOKTakesTheWorkingCopy)
{
    TRemoteProfileManager& svc = *RemoteProfileMgr();
    add(svc, "keep", "Linux64", true);
    add(svc, "old", "Linux64");
    add(svc, "gone", "OSX64");
    // Covers each kind of change the page can hand over: a rename, a deletion, a new profile, and
    // last a host name that is typed but not yet finished, which only the commit on OK can pick
    // up.
    auto edit = [&](TRemoteProfilePage& p) {
        select(p, "old");
        kx::DialogScript::pushText("renamed");
        p.RenameActionExecute();
        select(p, "gone");
        kx::DialogScript::push(mrYes);
        p.DeleteSelected();
        select(p, "keep");
        kx::DialogScript::pushText("added");
        p.CopyActionExecute();
        select(p, "keep");
        p.HostNameCombo->setEditText("edited.example");
    };
    // Cancel comes first: it has to leave the service as it was, so the run with OK starts from
    // the same three profiles.
    for (const TModalResult result : {mrCancel, mrOk}) {
        kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
            auto* page = dynamic_cast<TRemoteProfilePage*>(s.selected);
            EXPECT_TRUE(page);
            // The edits may be made only once. If the runner were called again, "old" and "gone"
            // would no longer be there to select.
            if (page && s.attempts == 1) edit(*page);
            return result;
        });
        // The whole path of the real dialog is used, and the result is true only when it was
        // closed with OK.
        EXPECT_EQ(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, "Deployment.Connection Profile Manager"),
                  result == mrOk);
        // With the page gone, both ways of closing must have switched the notifications on again
        // and taken the working copy off the SDK manager.
        EXPECT_FALSE(TRemoteProfileManager::FDisableNotifications);
        EXPECT_FALSE(PlatformSDKManager::PlatformSDKMgr()->GetProfileMgr());
        if (result == mrCancel) {
            EXPECT_EQ(names(svc, "Linux64"), (QStringList{"keep", "old"}));
            EXPECT_EQ(names(svc, "OSX64"), QStringList{"gone"});
            EXPECT_EQ(svc.GetProfile(QStringLiteral("keep"))->GetHostName(), "build.example");
        }
    }
    // The renamed profile keeps its place in the list, and the copy made on the page is added at
    // the end.
    EXPECT_EQ(names(svc, "Linux64"), (QStringList{"keep", "renamed", "added"}));
    EXPECT_EQ(names(svc, "OSX64"), QStringList());
    EXPECT_EQ(svc.GetProfile(QStringLiteral("keep"))->GetHostName(), "edited.example");
    // The store holds the result.
    TRemoteProfileManager reread(AppIniFile());
    // This manager was built from the ini file after the dialog had closed, so it shows what was
    // saved and not what the running service holds.
    EXPECT_TRUE(reread.GetProfile(QStringLiteral("renamed")));
    EXPECT_FALSE(reread.GetProfile(QStringLiteral("old")));
    EXPECT_FALSE(reread.GetProfile(QStringLiteral("gone")));
}

TEST_F(OptionsPageTest, UpdateLocalFileCachePullsTheSDKIntoItsCache)
{
    const QString remote = dir_.filePath("agent-sdks/Lin.sdk");
    WriteFile(remote + "/usr/include/stdio.h", "// stdio");
    // One header lies in a subdirectory, and it is the one checked at the end, so the pull has to
    // go down the tree.
    WriteFile(remote + "/usr/include/sys/types.h", "// types");
    auto agent = startAgent();
    profile(*RemoteProfileMgr(), "lin", "Linux64", agent->port());
    TRemoteProfilePage& p = open();
    select(p, "lin");
    IPtr<IOTAPlatformSDKLinux> sdk(new PlatformSDKManager::TPlatformSDKLinux);
    sdk->SetName("Lin.sdk");
    sdk->SetPlatformName("Linux64");
    const QString cache = dir_.filePath("cache/Lin.sdk");
    // The SDK's system root is the local folder into which the files are pulled, while its path
    // entry names the remote folder.
    sdk->SetSystemRoot(cache);
    TOTARemoteProfilePathItem include;
    include.Path = remote + "/usr/include";
    include.Mask = "*.h";
    include.IncludeSubDir = true;
    sdk->SetPaths({include});
    // The SDK is set on the working copy, because that is the manager the page works with.
    p.WorkingCopy()->SetPlatformSDK(IPtr<IOTAPlatformSDK>(sdk));
    p.PullRemoteFilesAction->trigger();
    // The cache repeats the remote path from the root down: a remote /t/agent-sdks/Lin.sdk ends up
    // below the cache as t/agent-sdks/Lin.sdk.
    const QString rel = QDir(QStringLiteral("/")).relativeFilePath(remote);
    QStringList shown;
    // The dialogs shown during the pull are collected as text for the failure output, since an
    // error from the agent would appear only there.
    for (const kx::DialogRecord& d : kx::DialogScript::asked()) shown << d.caption + ": " + d.text;
    EXPECT_EQ(ReadFile(cache + "/" + rel + "/usr/include/sys/types.h"), "// types") << qPrintable(shown.join('\n'));
}

} // namespace
