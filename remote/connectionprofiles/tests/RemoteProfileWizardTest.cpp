// The create-profile wizard: its hook, both pages with their checks and
// messages, the connection test against the stand-in agent, and the
// password frame.
#include "WizardTestSupport.h"

#include "remoteagentclient/RACipher.h"

using namespace wizardtest;

namespace {

// These tests drive the create-profile wizard with no user present. A test queues its steps with
// scriptWizard and then calls ExecuteNewProfileWizard, which opens the form and runs them before
// it returns. Checks inside a lambda therefore see the live form, while checks after the call see
// the returned profile, the manager and the recorded dialogs; locals captured by reference carry
// values between the two. fillHostPage works only once fillFirstPage has led to the host page. The
// password frame is also tested alone, further down.
class WizardTest : public WizardFixture {
protected:
    // Page 1 filled and left with Next.
    static void fillFirstPage(TSimpleWizardForm* f, const QString& name, const QString& platform)
    {
        TRemoteProfileWizardNew* p = newPage(f);
        // A failed ASSERT leaves only this helper, not the lambda that called it, so the caller's
        // remaining steps still run.
        ASSERT_TRUE(p);
        p->ProfileNameEdit->setText(name);
        // An empty platform leaves the combo's own selection alone.
        if (!platform.isEmpty()) {
            ASSERT_TRUE(p->PlatformCombo->SelectPlatform(platform)) << qPrintable(platform);
            // The handler is called directly, so the page reacts as it would to a user's choice,
            // whether or not SelectPlatform triggers it.
            p->PlatformComboSelect();
        }
        // A refused name keeps the form on page 1 and nothing here reports it; callers notice
        // through hostPage or CurrentPage.
        f->NextClick();
    }
    static void fillHostPage(TSimpleWizardForm* f, const QString& host, const QString& port)
    {
        TRemoteProfileWizardHost* h = hostPage(f);
        ASSERT_TRUE(h);
        // The texts go in as typed, blanks included, so trimming and range checks are left to the
        // wizard.
        h->HostNameCombo->setEditText(host);
        h->PortNumberCombo->setEditText(port);
    }
};

TEST_F(WizardTest, TheUnitSetsAndClearsTheServiceHook)
{
    EXPECT_TRUE(bool(ExecuteRemoteProfileWizardFunc));
    RemoteProfileWizard::finalization();
    EXPECT_FALSE(bool(ExecuteRemoteProfileWizardFunc));
    // Setting the hook again shows that clearing it is not final, and the test ends with the hook
    // set as it found it.
    RemoteProfileWizard::initialization();
    EXPECT_TRUE(bool(ExecuteRemoteProfileWizardFunc));
}

TEST_F(WizardTest, AFinishedWizardAddsTheProfileThroughTheService)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    // Both are filled while the form is open and compared after the call, when the form can no
    // longer be asked.
    QString title, description;
    scriptWizard([&](TSimpleWizardForm* f) {
        title = f->windowTitle();
        // Only the outer blanks are dropped: "  lin build  " becomes "lin build", with the inner
        // one kept.
        fillFirstPage(f, QStringLiteral("  lin build  "), QStringLiteral("Linux64"));
        // A failure here ends just the lambda. The form then closes without Finish, so the call
        // returns no profile and the ASSERT on p stops the test as well.
        ASSERT_TRUE(hostPage(f)) << "Next did not lead to the host page";
        description = f->DescriptionLabel->text();
        // A new profile offers the agent's port.
        EXPECT_EQ(hostPage(f)->PortNumberCombo->currentText(), "64211");
        fillHostPage(f, QStringLiteral(" build.example "), QStringLiteral("64300"));
        hostPage(f)->PasswordFrame->PasswordEdit->setText(QStringLiteral("secret"));
        f->FinishClick();
    });
    const OTAProfile p = mgr.ExecuteNewProfileWizard(QString(), false);
    ASSERT_TRUE(p);
    EXPECT_EQ(title, "Create a Connection Profile");
    EXPECT_TRUE(description.startsWith("Please specify either the remote machine name")) << qPrintable(description);
    EXPECT_EQ(p->GetName(), "lin build");
    EXPECT_EQ(p->GetPlatformName(), "Linux64");
    EXPECT_EQ(p->GetHostName(), "build.example");
    EXPECT_EQ(p->GetPortNumber(), 64300);
    // The second value tells a password (true) from a password file (false), the third tells
    // whether the text is already encoded. A password typed in the wizard is thus true, false.
    EXPECT_EQ(p->GetCredential(), (TOTARemoteProfileCredential{"secret", true, false}));
    // The first profile of the platform became its default.
    EXPECT_EQ(mgr.GetDefaultForPlatform("Linux64"), p);
    // The host and port went into their history lists.
    EXPECT_EQ(EnvironmentHistory().Items("hlRemoteProfileHostName").value(0), " build.example ");
    EXPECT_EQ(EnvironmentHistory().Items("hlRemoteProfilePortNumber").value(0), "64300");
    // value(0) yields a default record when no form was shown, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(asked(kx::DialogKind::Form).value(0).helpContext, 15060);
}

TEST_F(WizardTest, CancelOrAFormClosedWithoutFinishAddsNothing)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    scriptWizard([&](TSimpleWizardForm* f) {
        fillFirstPage(f, QStringLiteral("x"), QStringLiteral("Linux64"));
        // Page 1 was valid and left with Next, so this shows that passing it commits nothing yet.
        f->CancelClick();
    });
    EXPECT_FALSE(mgr.ExecuteNewProfileWizard(QString(), false));
    // OK without Finish (a form closed by other means) is no finished run.
    scriptWizard([&](TSimpleWizardForm* f) { fillFirstPage(f, QStringLiteral("y"), QStringLiteral("Linux64")); });
    EXPECT_FALSE(mgr.ExecuteNewProfileWizard(QString(), false));
    // The empty results alone would not show that no profile was left behind in the manager; this
    // count does.
    EXPECT_EQ(mgr.GetProfileCount("Linux64"), 0);
}

TEST_F(WizardTest, TheDefaultBoxFollowsThePlatform)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    // macOS is the one platform with a profile before the wizard opens, which is what sets its row
    // apart from that of Linux.
    add(mgr, "mac1", "OSX64");
    struct Case {
        QString platform;
        bool visible, checked, enabled;
    };
    const QList<Case> cases{
        {"Linux64", true, true, false}, // no profile yet: always the default
        {"OSX64", true, false, true},   // has profiles
        {"Win32", false, false, false},
        {"Win64", false, false, false},
    };
    for (const Case& c : cases) {
        // The lambda holds c by reference, which works because the wizard runs within the same
        // turn of the loop.
        scriptWizard([&](TSimpleWizardForm* f) {
            TRemoteProfileWizardNew* p = newPage(f);
            ASSERT_TRUE(p);
            ASSERT_TRUE(p->PlatformCombo->SelectPlatform(c.platform));
            p->PlatformComboSelect();
            // isHidden() reads the box's own flag, whereas isVisible() would also be false
            // whenever a parent is not on screen.
            EXPECT_EQ(!p->DefaultCheckBox->isHidden(), c.visible) << qPrintable(c.platform);
            EXPECT_EQ(p->DefaultCheckBox->isChecked(), c.checked) << qPrintable(c.platform);
            EXPECT_EQ(p->DefaultCheckBox->isEnabled(), c.enabled) << qPrintable(c.platform);
            f->CancelClick();
        });
        mgr.ExecuteNewProfileWizard(QString(), false);
    }
}

TEST_F(WizardTest, ThePlatformListHidesTheIOSAndAndroidPlatformsAndIsSortedByText)
{
    QStringList listed;
    scriptWizard([&](TSimpleWizardForm* f) {
        TRemoteProfileWizardNew* p = newPage(f);
        ASSERT_TRUE(p);
        for (int i = 0; i < p->PlatformCombo->count(); ++i) listed << p->PlatformCombo->PlatformAt(i);
        // Without an initial platform the last item is selected.
        EXPECT_EQ(p->PlatformCombo->currentIndex(), p->PlatformCombo->count() - 1);
        f->CancelClick();
    });
    RemoteProfileMgr()->ExecuteNewProfileWizard(QString(), false);
    // "Linux 64-bit", "macOS 64-bit", "Windows 32-bit", "Windows 64-bit".
    EXPECT_EQ(listed, (QStringList{"Linux64", "OSX64", "Win32", "Win64"}));
}

TEST_F(WizardTest, ARestrictedWizardAsksOnlyForTheNameAndKeepsItsPlatform)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    scriptWizard([&](TSimpleWizardForm* f) {
        TRemoteProfileWizardNew* p = newPage(f);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->InfoLabel->text(), "Please specify a profile name.");
        EXPECT_TRUE(p->PlatformCombo->isHidden());
        EXPECT_TRUE(p->PlatformLabel->isHidden());
        EXPECT_TRUE(p->DefaultCheckBox->isHidden());
        // An iOS platform is kept under its parent.
        EXPECT_EQ(p->PlatformCombo->SelectedPlatform(), "OSX64");
        // No platform is chosen in these steps: the hidden combo still holds the one given by the
        // caller, and the new profile takes it from there.
        p->ProfileNameEdit->setText("ios");
        f->NextClick();
        fillHostPage(f, "mac.example", "64211");
        f->FinishClick();
    });
    // The second argument is what restricts the wizard. The platform passed is "iOSDevice64", yet
    // the profile is stored under "OSX64".
    const OTAProfile p = mgr.ExecuteNewProfileWizard("iOSDevice64", true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetPlatformName(), "OSX64");
    scriptWizard([&](TSimpleWizardForm* f) {
        EXPECT_EQ(newPage(f)->InfoLabel->text(),
                  "Please specify a profile name and select a platform for this profile.");
        f->CancelClick();
    });
    // A platform given with false does not restrict the wizard, so the page still asks for both
    // name and platform.
    mgr.ExecuteNewProfileWizard("Linux64", false);
}

TEST_F(WizardTest, BadNamesKeepTheUserOnTheFirstPage)
{
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    // Gives "TAKEN" something to collide with: names are compared without regard to case.
    add(mgr, "taken", "Linux64");
    // Findings are gathered while the form is open and reported together after it has closed, so
    // one bad name does not hide the next.
    QStringList problems;
    scriptWizard([&](TSimpleWizardForm* f) {
        TRemoteProfileWizardNew* p = newPage(f);
        ASSERT_TRUE(p);
        p->PlatformCombo->SelectPlatform("Linux64");
        p->PlatformComboSelect();
        p->ProfileNameEdit->setText("   ");
        // A blank name is stopped by the disabled button, not by a message, so it adds nothing to
        // the message count at the end.
        if (f->NextButton->isEnabled()) problems << "Next enabled for a blank name";
        // 60 letters are set and 50 remain: the edit cuts the text itself, without a message.
        p->ProfileNameEdit->setText(QString(60, QLatin1Char('n')));
        if (p->ProfileNameEdit->text().size() != 50) problems << "name not cut to 50";
        // Two names hold a refused character, '/' and '?', and the middle one differs from a
        // stored name in case alone.
        for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral("TAKEN"), QStringLiteral("q?")}) {
            p->ProfileNameEdit->setText(bad);
            f->NextClick();
            if (f->CurrentPage() != p) problems << "left page 1 with " + bad;
        }
        f->CancelClick();
    });
    EXPECT_FALSE(mgr.ExecuteNewProfileWizard(QString(), false));
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
    // Each refused name was reported once, by the service's check.
    EXPECT_EQ(asked(kx::DialogKind::Message).size(), 3);
}

TEST_F(WizardTest, PortTextsAreCheckedOnLeavingTheHostPage)
{
    struct Case {
        QString port;
        bool accepted;
    };
    // 0 and 65535 are the ends of the accepted range. The others are above it, not a number, and
    // below it.
    const QList<Case> cases{{"70000", false}, {"abc", false}, {"-1", false}, {"0", true}, {"65535", true}};
    for (const Case& c : cases) {
        // Forgets the messages of the previous case, so the check at the end of the loop sees this
        // port's alone.
        kx::DialogScript::clearAsked();
        bool stayedOnFinish = false, stayedOnBack = false;
        scriptWizard([&](TSimpleWizardForm* f) {
            // The port makes the name unique, as in "p0" and "p65535". Accepted cases leave their
            // profiles behind, and a repeated name would be refused on page 1.
            fillFirstPage(f, "p" + c.port, "Linux64");
            fillHostPage(f, "h.example", c.port);
            TWizardFrame* host = f->CurrentPage();
            f->BackClick();
            // Back runs the port check too: with "70000" the current page is still the host page,
            // with "0" it is page 1.
            stayedOnBack = f->CurrentPage() == host;
            // Finish is to be tried from the host page, so a successful Back is undone first. The
            // port checked below shows that the typed text survives the trip.
            if (!stayedOnBack) f->NextClick();
            f->FinishClick();
            stayedOnFinish = !f->Finished();
            // A refused Finish leaves the form open and unfinished, so the steps have to end it
            // themselves.
            if (stayedOnFinish) f->CancelClick();
        });
        const OTAProfile p = RemoteProfileMgr()->ExecuteNewProfileWizard(QString(), false);
        EXPECT_EQ(bool(p), c.accepted) << qPrintable(c.port);
        EXPECT_EQ(stayedOnBack, !c.accepted) << qPrintable(c.port);
        EXPECT_EQ(stayedOnFinish, !c.accepted) << qPrintable(c.port);
        if (p) {
            EXPECT_EQ(p->GetPortNumber(), c.port.toInt());
        }
        // Back and Finish both meet the bad port, so the check asks for at least one message and
        // fixes no number.
        if (!c.accepted) {
            EXPECT_FALSE(asked(kx::DialogKind::Message).isEmpty()) << qPrintable(c.port);
        }
    }
}

TEST_F(WizardTest, FinishAndTestNeedAHostAndAPort)
{
    scriptWizard([&](TSimpleWizardForm* f) {
        fillFirstPage(f, "n", "Linux64");
        TRemoteProfileWizardHost* h = hostPage(f);
        ASSERT_TRUE(h);
        // The host page is the last one: there is no Next, and the run ends with Finish.
        EXPECT_FALSE(f->NextButton->isEnabled());
        EXPECT_TRUE(f->BackButton->isEnabled());
        // A text of blanks counts as empty for the host, and below for the port.
        fillHostPage(f, "   ", "64211");
        EXPECT_FALSE(f->FinishButton->isEnabled());
        EXPECT_FALSE(h->TestButton->isEnabled());
        fillHostPage(f, "h", " ");
        EXPECT_FALSE(f->FinishButton->isEnabled());
        // One character in each field is enough. The buttons follow the texts at once and ask only
        // that something is there; the port's range is checked on leaving the page.
        fillHostPage(f, "h", "1");
        EXPECT_TRUE(f->FinishButton->isEnabled());
        EXPECT_TRUE(h->TestButton->isEnabled());
        f->CancelClick();
    });
    RemoteProfileMgr()->ExecuteNewProfileWizard(QString(), false);
}

TEST_F(WizardTest, TestConnectionReportsTheAgentsAnswer)
{
    const QString pass = QStringLiteral("pa55-word");
    auto agent = startAgent({{"password", pass}});
    kxtest::RefusingPort closed;
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    struct Case {
        int port;
        QString password;
        bool success;
    };
    // The last case uses the right password on a port without an agent, so only the connection can
    // be the cause of its failure.
    const QList<Case> cases{{agent->port(), pass, true}, {agent->port(), "wrong", false}, {closed.port(), pass, false}};
    for (const Case& c : cases) {
        kx::DialogScript::clearAsked();
        scriptWizard([&](TSimpleWizardForm* f) {
            fillFirstPage(f, "t", "Linux64");
            fillHostPage(f, "127.0.0.1", QString::number(c.port));
            hostPage(f)->PasswordFrame->PasswordEdit->setText(c.password);
            // click() returns after the test has run and its message has been answered, so the
            // next steps find the wizard usable again.
            hostPage(f)->TestButton->click();
            // The wizard stays open after a test.
            EXPECT_TRUE(hostPage(f));
            f->CancelClick();
        });
        mgr.ExecuteNewProfileWizard(QString(), false);
        const QList<kx::DialogRecord> shown = asked(kx::DialogKind::Message);
        ASSERT_EQ(shown.size(), 1) << c.port;
        // A failed connection is still an answer and is shown as information; mtError is used for
        // a password that cannot be sent at all, as in the next test.
        EXPECT_EQ(shown[0].type, mtInformation);
        EXPECT_EQ(shown[0].buttons, TMsgDlgButtons(mbOK));
        // The text the service's own test gives for the same values.
        const OTAProfile probe =
            mgr.AddProfile("probe", "Linux64", "127.0.0.1", c.port, password(c.password), {}, {}, false);
        // The service repeats the test with the same values, so the expected failure text comes
        // from the client and is not spelled out here.
        QString error;
        const bool ok = mgr.TestConnection(probe, error, nullptr);
        // Removed at once, so the next turn can add its own "probe" and the final count sees only
        // what the wizard might have left.
        mgr.RemoveProfile(probe);
        ASSERT_EQ(ok, c.success);
        EXPECT_EQ(shown[0].text, ConnectionTestMessage(ok, error, "127.0.0.1", c.port));
        if (c.success) {
            // Pins the wording itself; the comparison above would also hold if both sides changed
            // together.
            EXPECT_EQ(shown[0].text, QStringLiteral("Connection to '127.0.0.1' on port %1 succeeded").arg(c.port));
        } else {
            // The failure text must not give the password away. In the second case it may not even
            // contain the word "wrong".
            EXPECT_FALSE(shown[0].text.contains(c.password)) << qPrintable(shown[0].text);
        }
    }
    EXPECT_EQ(mgr.GetProfileCount("Linux64"), 0);
}

// A typed password the agent's code page cannot carry goes nowhere: the
// wizard's test and Finish refuse it with the agent client's message and
// nothing reaches the agent; the service's test, run and environment
// query of a profile holding one say the same; a password of the code
// page then finishes the wizard.
TEST_F(WizardTest, APasswordTheCodePageCannotCarryGoesNowhere)
{
    const QString bad = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
    const QString error = RACipher::PasswordEncodingError(bad);
    // An empty text would mean that the password can be encoded, and the rest of the test would
    // then prove nothing.
    ASSERT_FALSE(error.isEmpty());
    // The agent's password is six question marks, what a lossy conversion of the six characters
    // would typically give. If the client replaced them instead of refusing, the login would
    // succeed.
    auto agent = startAgent({{"password", QStringLiteral("??????")}});
    TRemoteProfileManager& mgr = *RemoteProfileMgr();
    bool stayed = false;
    scriptWizard([&](TSimpleWizardForm* f) {
        fillFirstPage(f, "cp", "Linux64");
        fillHostPage(f, "127.0.0.1", QString::number(agent->port()));
        hostPage(f)->PasswordFrame->PasswordEdit->setText(bad);
        hostPage(f)->TestButton->click();
        f->FinishClick();
        stayed = !f->Finished();
        // The form is still open after the refusal, so a password that can be encoded is entered
        // in the same run and Finish is tried again.
        hostPage(f)->PasswordFrame->PasswordEdit->setText(QStringLiteral("??????"));
        f->FinishClick();
    });
    const OTAProfile p = mgr.ExecuteNewProfileWizard(QString(), false);
    EXPECT_TRUE(stayed);
    const QList<kx::DialogRecord> shown = asked(kx::DialogKind::Message);
    // One message from the Test button and one from the first Finish; the second Finish adds none.
    ASSERT_EQ(shown.size(), 2);
    for (const kx::DialogRecord& d : shown) {
        EXPECT_EQ(d.text, error);
        EXPECT_EQ(d.type, mtError);
    }
    // The refusal comes before a connection is opened, not as an answer from the agent.
    EXPECT_EQ(agent->events("connect").size(), 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetCredential(), (TOTARemoteProfileCredential{"??????", true, false}));

    // The service's own calls with such a profile.
    p->SetCredential({bad, true, false});
    QString message;
    EXPECT_FALSE(mgr.TestConnection(p, message, nullptr));
    EXPECT_EQ(message, error);
    EXPECT_FALSE(mgr.Run(p, "bin", "true", {}, {}, {}, {}, {}, message, nullptr));
    EXPECT_EQ(message, error);
    EXPECT_EQ(agent->events("connect").size(), 0);
    // The same agent accepts the plain question marks, which shows it was reachable all along and
    // that the zero connects were due to the refusal.
    p->SetCredential({QStringLiteral("??????"), true, false});
    EXPECT_TRUE(mgr.TestConnection(p, message, nullptr)) << qPrintable(message);
}

TEST_F(WizardTest, TheHostHistoryIsOfferedByTheNextWizard)
{
    scriptWizard([&](TSimpleWizardForm* f) {
        fillFirstPage(f, "one", "Linux64");
        fillHostPage(f, "first.example", "64211");
        f->FinishClick();
    });
    // The first wizard has to finish: a completed run is what puts its host into the history.
    ASSERT_TRUE(RemoteProfileMgr()->ExecuteNewProfileWizard(QString(), false));
    QStringList offered;
    scriptWizard([&](TSimpleWizardForm* f) {
        fillFirstPage(f, "two", "Linux64");
        // The items are read before anything is typed on the second wizard's host page.
        for (int i = 0; i < hostPage(f)->HostNameCombo->count(); ++i)
            offered << hostPage(f)->HostNameCombo->itemText(i);
        f->CancelClick();
    });
    RemoteProfileMgr()->ExecuteNewProfileWizard(QString(), false);
    EXPECT_EQ(offered, QStringList{"first.example"});
}

// ---- the password frame -------------------------------------------------------------------

class PasswordFrameTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture object for each test, so no password state passes
    // from one to the next.
    TRemoteProfilePasswordFrame frame;
    TOTARemoteProfileCredential data() const
    {
        TOTARemoteProfileCredential c;
        frame.GetData(c);
        return c;
    }
};

TEST_F(PasswordFrameTest, AStoredEncodingIsNeverShownAndKeptWhileUntouched)
{
    const QString encoded = QStringLiteral("ENC:0123456789abcdef");
    frame.SetData({encoded, true, true});
    // The placeholder is eight blanks whatever the stored text is, so not even its length shows.
    EXPECT_EQ(frame.PasswordEdit->text(), TRemoteProfilePasswordFrame::Placeholder);
    EXPECT_EQ(frame.PasswordEdit->text(), QString(8, QLatin1Char(' ')));
    // Left untouched, the frame returns the original text with its encoded flag, not the eight
    // blanks in the edit.
    EXPECT_EQ(data(), (TOTARemoteProfileCredential{encoded, true, true}));
    // Typing replaces the placeholder with a plain password.
    typeInto(frame.PasswordEdit, "ab");
    EXPECT_EQ(frame.PasswordEdit->text(), "ab");
    EXPECT_EQ(data(), (TOTARemoteProfileCredential{"ab", true, false}));
}

TEST_F(PasswordFrameTest, APasswordFileShowsThePlaceholderUntilTheUserTypes)
{
    frame.SetData({"/keys/build.passfile", false, false});
    EXPECT_EQ(frame.PasswordEdit->text(), TRemoteProfilePasswordFrame::Placeholder);
    // The third value went in as false and comes back as true: an untouched file is reported that
    // way whatever was set.
    EXPECT_EQ(data(), (TOTARemoteProfileCredential{"/keys/build.passfile", false, true}));
    typeInto(frame.PasswordEdit, "x");
    EXPECT_EQ(data(), (TOTARemoteProfileCredential{"x", true, false}));
}

TEST_F(PasswordFrameTest, TheFileButtonTakesAChosenPasswordFile)
{
    // This fixture is not built on WizardFixture, so the test clears the dialog script itself,
    // here and at the end.
    kx::DialogScript::clear();
    // Queued before the click, because the file dialog opens and is answered inside it.
    kx::DialogScript::pushText("/keys/other.passfile");
    frame.SetData({"plain", true, false});
    EXPECT_EQ(frame.PasswordEdit->text(), "plain");
    frame.SelectPassFileButton->click();
    EXPECT_EQ(data(), (TOTARemoteProfileCredential{"/keys/other.passfile", false, true}));
    const QList<kx::DialogRecord> files = asked(kx::DialogKind::OpenFile);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].caption, "Password File");
    EXPECT_EQ(files[0].filter, "Password files (*.passfile)|*.passfile");
    // A cancelled choice changes nothing.
    frame.SelectPassFileButton->click();
    EXPECT_EQ(data(), (TOTARemoteProfileCredential{"/keys/other.passfile", false, true}));
    kx::DialogScript::clear();
}

TEST_F(PasswordFrameTest, EnableUISwitchesTheWholeFrame)
{
    frame.EnableUI(false);
    // The negated "or" fails if even one part is still enabled; the check after it needs all
    // three.
    EXPECT_FALSE(frame.PasswordLabel->isEnabled() || frame.PasswordEdit->isEnabled()
                 || frame.SelectPassFileButton->isEnabled());
    frame.EnableUI(true);
    EXPECT_TRUE(frame.PasswordLabel->isEnabled() && frame.PasswordEdit->isEnabled()
                && frame.SelectPassFileButton->isEnabled());
}

} // namespace
