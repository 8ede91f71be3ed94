// The client-module wizard: its pages for each kind of server, the
// connection page's rows and proposed ports, the tests, double clicks, and
// finishing, driven through the host's wizard form as a person does.
#include "ClientTestSupport.h"

#include "tierclienteditors/DSClientExpertsUI.h"

#include "hostcore/Registrations.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/SimpleWizard.h"
#include "kxtest/Ports.h"
#include "kxtest/QtPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

using namespace DSClientExpertsUI;

// The personality is set on the field right after creation, before a test asks for pages or runs
// the wizard.
std::unique_ptr<TDSRESTClientMrWizard> restWizard()
{
    auto m = TCustomExpertsWizard::Create<TDSRESTClientMrWizard>();
    m->FPersonality = QStringLiteral("Ornith.Personality");
    return m;
}

// Runs the wizard with a person's steps on its form.
bool runWith(TDSClientExpertsUIModule& m, const std::function<void(TSimpleWizardForm&)>& steps)
{
    // The steps are queued before Run, because the dialog takes its answer from the script while
    // Run is still executing. They therefore have to end with a finish or a cancel for Run to
    // return.
    kx::DialogAnswer answer;
    answer.onForm = [&](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        // A failed ASSERT leaves just this lambda: the steps are skipped and the test is marked as
        // failed, but control goes back to the dialog.
        ASSERT_TRUE(form);
        steps(*form);
    };
    kx::DialogScript::push(answer);
    return m.Run();
}

// Without a current page the title is empty, so callers need no null check.
QString pageTitle(TSimpleWizardForm& form) { return form.CurrentPage() ? form.CurrentPage()->GetTitle() : QString(); }

// The dialog script and the list of created modules are shared between tests, so both are cleared
// before and after each one.
class ClientWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        kx::clearCreatedModules();
    }
    void TearDown() override
    {
        DSClientExpertsUI::finalization();
        kx::closeAllProjects();
        kx::DialogScript::clear();
        kx::clearCreatedModules();
    }
};

} // namespace

TEST_F(ClientWizardTest, TheRestWizardGoesFromLocationAndTypeStraightToHttp)
{
    auto m = restWizard();
    EXPECT_FALSE(m->PageEnabled(sProtocolPage));
    EXPECT_FALSE(m->PageEnabled(sTCPPage));
    EXPECT_EQ(m->EnabledPages(), (QStringList{sLocationPage, sTypePage, sHTTPPage}));
    QStringList titles;
    // The title is noted before each step, and the final cancel ends the run without creating a
    // module.
    runWith(*m, [&](TSimpleWizardForm& form) {
        titles << pageTitle(form);
        form.NextClick();
        titles << pageTitle(form);
        form.NextClick();
        titles << pageTitle(form);
        form.CancelClick();
    });
    EXPECT_EQ(titles, (QStringList{"RezaVeza server location", "RezaVeza server project type", "HTTP Connection"}));
    // The protocol page is not part of this wizard, yet the answer must still name a protocol.
    EXPECT_EQ(m->AnswerProtocol(), QStringLiteral("http"));
}

TEST_F(ClientWizardTest, TheServerKindDecidesTheRowsAndTheProposedPort)
{
    // A local server needs no host row, and the URL path row appears for the IIS module and the
    // unknown type. That row lies between port and context, so they are two row heights apart when
    // it is shown and one when it is hidden. Standalone types propose 8080, the other two 80.
    struct Case {
        TDSServerHostType location;
        TDSServerApplicationType type;
        bool host, urlPath, https;
        QString port;
    } cases[] = {
        {slLocal, atStandalone, false, false, true, QStringLiteral("8080")},
        {slRemote, atStandAloneDuvEvidar, true, false, false, QStringLiteral("8080")},
        {slRemote, atIISModule, true, true, true, QStringLiteral("80")},
        {slRemote, atUnknown, true, true, true, QStringLiteral("80")},
    };
    for (const Case& c : cases) {
        auto m = restWizard();
        m->FDSConnectToWizardFrame->SetSelected(c.location);
        m->FDSConnectToTypeWizardFrame->SetSelected(c.type);
        TDSConnectionWizardFrame* f = m->FDSHTTPConnectionWizardFrame;
        // Called directly, as no form is running. It has to follow the two selections, since
        // entering the page is what turns them into rows and a proposed port.
        m->ConnectPropertiesPageEnterPage(f);
        EXPECT_EQ(f->Shown(hcHost), c.host) << int(c.type);
        EXPECT_EQ(f->Shown(hcUrlPath), c.urlPath) << int(c.type);
        EXPECT_EQ(f->Shown(hcHTTPS), c.https) << int(c.type);
        EXPECT_TRUE(f->Shown(hcRESTContext));
        EXPECT_EQ(f->ControlText(hcPort), c.port) << int(c.type);
        // A hidden row moves every later row up by one row.
        EXPECT_EQ(f->RowTop(hcContext) - f->RowTop(hcPort), f->RowHeight() * (c.urlPath ? 2 : 1)) << int(c.type);
        // A hidden field answers nothing.
        f->SetControlText(hcHost, QStringLiteral("server.example"));
        // The text was set on the host field even where its row is hidden, so a local server must
        // answer with an empty host and a remote one with the text.
        EXPECT_EQ(m->AnswerText(hcHost), c.host ? QStringLiteral("server.example") : QString()) << int(c.type);
    }
}

TEST_F(ClientWizardTest, HttpsChangesTheProposedPortOnlyWhileThePortWasNotEdited)
{
    auto m = restWizard();
    TDSConnectionWizardFrame* f = m->FDSHTTPConnectionWizardFrame;
    m->ConnectPropertiesPageEnterPage(f);
    EXPECT_EQ(f->ControlText(hcPort), QStringLiteral("8080"));
    // Nobody has typed a port yet, so the proposal follows the box: 8080 becomes 8081 and goes
    // back to 8080 when HTTPS is cleared.
    f->SetHTTPS(true);
    EXPECT_EQ(f->ControlText(hcPort), QStringLiteral("8081"));
    EXPECT_EQ(m->AnswerProtocol(), QStringLiteral("https"));
    f->SetHTTPS(false);
    EXPECT_EQ(f->ControlText(hcPort), QStringLiteral("8080"));
    // The person types a digit into the port.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    // The key goes to the edit itself, as typing does, and adds a 0 to 8080. After that, switching
    // to HTTPS must leave 80800 alone and not propose 8081.
    QApplication::sendEvent(f->Edit(hcPort), &key);
    EXPECT_EQ(f->ControlText(hcPort), QStringLiteral("80800"));
    f->SetHTTPS(true);
    EXPECT_EQ(f->ControlText(hcPort), QStringLiteral("80800"));
}

TEST_F(ClientWizardTest, TheVeVizerivWizardOffersTheProtocolPageAndProposes211OnTcp)
{
    auto m = TCustomExpertsWizard::Create<TDSQLClientMrWizard>();
    EXPECT_TRUE(m->PageEnabled(sProtocolPage));
    EXPECT_TRUE(m->PageEnabled(sTCPPage));
    EXPECT_FALSE(m->PageEnabled(sHTTPPage));
    // No protocol was chosen, so the TCP page is the one in use, with its own port proposal.
    m->ConnectPropertiesPageEnterPage(m->FDSTCPIPConnectionWizardFrame);
    EXPECT_EQ(m->FDSTCPIPConnectionWizardFrame->ControlText(hcPort), QStringLiteral("211"));
    EXPECT_EQ(m->AnswerProtocol(), QStringLiteral("tcp/ip"));
    // Choosing HTTP swaps the two connection pages, so one of them is enabled at a time.
    m->FDSConnectProtocolTypeWizardFrame->SetSelected(prHTTP);
    EXPECT_TRUE(m->PageEnabled(sHTTPPage));
    EXPECT_FALSE(m->PageEnabled(sTCPPage));
    // The REST context row belongs to the REST wizard; here the same kind of frame hides it.
    EXPECT_FALSE(m->FDSHTTPConnectionWizardFrame->Shown(hcRESTContext));
    // Without the outside hook the test reports the missing package.
    m->FDSHTTPConnectionWizardFrame->SetControlText(hcPort, QStringLiteral("8080"));
    m->FDSHTTPConnectionWizardFrame->TestButton()->click();
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(kx::DialogScript::asked()[0].text.contains(QStringLiteral("tierproviderdesign")));
}

TEST_F(ClientWizardTest, InfoTextsFollowTheChoicesAndTheFocusedField)
{
    auto m = restWizard();
    EXPECT_TRUE(
        m->PageInfo(sLocationPage).startsWith(QStringLiteral("A local RezaVeza server runs on this computer.")));
    m->FDSConnectToTypeWizardFrame->SetSelected(atApacheModule);
    EXPECT_EQ(m->PageInfo(sTypePage), QStringLiteral("Apache supports HTTP and HTTPS."));
    EXPECT_EQ(m->PageInfo(sHTTPPage), QStringLiteral("Click a field for information"));
    // With no field in focus the TCP frame has no text of its own, while the HTTP page above gives
    // a hint to click a field.
    EXPECT_EQ(m->FDSTCPIPConnectionWizardFrame->InfoText(hcNone), QString());
}

TEST_F(ClientWizardTest, ADoubleClickOnAChoiceGoesToTheNextPage)
{
    auto m = restWizard();
    QString after;
    runWith(*m, [&](TSimpleWizardForm& form) {
        // The second button is the remote choice, which the check after the run confirms. The
        // local one is avoided because it would not show that the double click changed anything.
        QRadioButton* remote = m->FDSConnectToWizardFrame->Buttons()[1];
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        // sendEvent delivers at once, so the title read on the next line is that of the page after
        // the double click.
        QApplication::sendEvent(remote, &dbl);
        after = pageTitle(form);
        form.CancelClick();
    });
    EXPECT_EQ(after, QStringLiteral("RezaVeza server project type"));
    // No single click was sent, so the double click itself must select the choice as well as move
    // on.
    EXPECT_EQ(m->FDSConnectToWizardFrame->Selected(), int(slRemote));
}

TEST_F(ClientWizardTest, APortThatIsNoNumberIsRefusedOnTestAndOnFinish)
{
    QTemporaryDir dir;
    clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    auto m = restWizard();
    bool stayed = false;
    runWith(*m, [&](TSimpleWizardForm& form) {
        form.NextClick();
        form.NextClick();
        // Setting the text directly puts in letters that no key press has to get past, so the
        // check falls to the test button and to finishing.
        m->FDSHTTPConnectionWizardFrame->Edit(hcPort)->setText(QStringLiteral("80a"));
        m->FDSHTTPConnectionWizardFrame->TestButton()->click();
        // Finishing is refused with the same message as the test, and the form stays open. The
        // cancel that follows is needed to let the run end.
        form.FinishClick();
        stayed = !form.Finished();
        form.CancelClick();
    });
    EXPECT_TRUE(stayed);
    QStringList texts = clienttest::messages();
    // One message from the test button and one from finishing.
    ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join('|'));
    EXPECT_EQ(texts[0], QStringLiteral("'80a' is not a valid integer value for Port"));
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_TRUE(kx::createdModules().isEmpty());
}

TEST_F(ClientWizardTest, FinishingAgainstTheServerCreatesTheModuleAndAClosedPortKeepsTheWizardOpen)
{
    RezaVezaServerProcess server;
    if (server.httpPort() == 0) GTEST_SKIP() << "no reserved loopback port for the REST face";
    QTemporaryDir dir;
    clienttest::openProjectIn(dir, QStringLiteral("Ornith.Personality"));
    kxtest::RefusingPort refusing;
    auto m = restWizard();
    bool stayedOnFailure = false;
    const bool finished = runWith(*m, [&](TSimpleWizardForm& form) {
        // Remote has to be chosen before the page is used: with a local server the host row is
        // hidden and the address typed below would not count as an answer.
        m->FDSConnectToWizardFrame->SetSelected(slRemote);
        form.NextClick();
        form.NextClick();
        TDSConnectionWizardFrame* f = m->FDSHTTPConnectionWizardFrame;
        f->Edit(hcHost)->setText(QStringLiteral("127.0.0.1"));
        // Typed after the page has been entered, because entering it fills in a proposed port.
        f->Edit(hcPort)->setText(QString::number(refusing.port()));
        f->Edit(hcUserName)->setText(server.user());
        f->Edit(hcPassword)->setText(server.password());
        form.FinishClick();
        stayedOnFailure = !form.Finished();
        // The correction is made in the same open form, so this also shows that the wizard is
        // usable after a failed finish.
        f->Edit(hcPort)->setText(QString::number(server.httpPort()));
        f->TestButton()->click();
        form.FinishClick();
    });
    EXPECT_TRUE(stayedOnFailure);
    EXPECT_TRUE(finished);
    const QStringList texts = clienttest::messages();
    // One text from the failed finish and one from the successful test. The second finish adds
    // none.
    ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join('|'));
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Socket Error"))) << qPrintable(texts[0]);
    EXPECT_EQ(texts[1], QStringLiteral("Test connection succeeded"));
    ASSERT_EQ(kx::createdModules().size(), 1);
    EXPECT_TRUE(kx::createdModules()[0].formText.contains(QStringLiteral("Host = '127.0.0.1'")));
}

TEST_F(ClientWizardTest, TheGalleryHasTheItemForBothPersonalities)
{
    // Installed before Register so that the gallery items have a place to go, and held to the end
    // of the test.
    kx::RegistrationHandle hook = kx::installDesignRegistry();
    DSClientModuleReg::Register();
    QStringList found;
    for (const IPtr<IOTARepositoryWizard>& w : kx::galleryWizards()) {
        // Other wizards in the gallery are passed over by id, so new ones do not disturb the
        // comparison.
        if (w->GetIDString() != DSClientModuleReg::sRestClientModuleId) continue;
        const auto v80 = Supports<IOTARepositoryWizard80>(w);
        found << v80->GetPersonality() + QLatin1Char(':') + v80->GetGalleryCategory() + QLatin1Char(':') + w->GetName();
    }
    // Runs while the hook is still held. The texts were copied into found, so they can be compared
    // after the wizards have been withdrawn.
    DSClientModuleReg::finalization();
    EXPECT_EQ(found, (QStringList{"Ornith.Personality:Kestrix.Ornith.RezaVeza:RezaVeza REST Client Module",
                                  "Corvane.Personality:Kestrix.Corvane.RezaVeza:RezaVeza REST Client Module"}));
}
