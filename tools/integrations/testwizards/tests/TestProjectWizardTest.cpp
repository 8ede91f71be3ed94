// The New Test Project wizard: its proposals for the active project, the
// personality, framework and runner lists, the key filters, the caption
// and buttons, Finish through the dialog service (a real project on a
// temporary folder), names refused at Finish, failures that keep the
// wizard open, and the close confirmation.
#include "WizardTestSupport.h"

#include "testkit/TestkitTest.h"
#include "testwizards/TestCaseWizardForm.h"
#include "testwizards/TestProjectWizardForm.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/HelpAPI.h"
#include "rtl/PackageResources.h"
#include "testwizards/UnitTestReg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace TestProjectWizardForm;

namespace {

// Constructs the wizard against a prepared set of projects and personalities, changes its widgets
// and reads back proposals, button states and the project that Finish made. The proposals are
// worked out during construction, so projects, folders and services must be in place before that.
// Dialog answers are queued before the click that needs them, since the question is asked and
// answered within the click. SetUp registers the Ornith personality for the tests here; one of
// them drops it again to see a personality without frameworks.
class TestProjectWizardTest : public twtest::WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        addPersonality("Ornith.Personality");
    }
};

// Goes through the edit's key handling, where the character filters sit; setText passes them by.
// The key code is 0 because the character travels as the event's text. sendEvent delivers before
// it returns, so the event can live on the stack.
void type(QWidget* Edit, QChar Character)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Character));
    QCoreApplication::sendEvent(Edit, &press);
}

// Reads a disabled list as well, which the framework checks need.
QStringList items(QComboBox* Combo)
{
    QStringList texts;
    for (int i = 0; i < Combo->count(); ++i) texts << Combo->itemText(i);
    return texts;
}

TEST_F(TestProjectWizardTest, WithoutASourceProjectAFreshFolderBelowTheDefaultFolder)
{
    QDir(dir.path()).mkdir("TestProject1"); // taken: the next number
    // The second round has an active project that is itself a test project. It must not be taken
    // as the source, so the same proposals are expected as with no project at all.
    for (const bool testProjectActive : {false, true}) {
        SCOPED_TRACE(testProjectActive);
        if (testProjectActive) {
            const auto tests = openProject(dir.filePath("Other/OldTests.kpxproj"));
            UnitTestUtils::CreateProjectSettings(tests)->SetTestFramework("KxUnit");
        }
        TTestProjectWizard w;
        EXPECT_EQ(w.TestProjectLocation->text(), dir.filePath("TestProject2"));
        EXPECT_EQ(w.TestProjectName->text(), "TestProject2");
        EXPECT_EQ(w.SourceProjectName->currentText(), "");
        EXPECT_FALSE(w.SourceProject());
        EXPECT_EQ(items(w.SourceProjectName).first(), sNone);
        EXPECT_EQ(w.windowTitle(), "Test Project Wizard - Step 1 of 2");
        // Values the wizard fills in itself do not count as input.
        EXPECT_FALSE(w.InputMade());
    }
}

TEST_F(TestProjectWizardTest, WithASourceProjectItsNameAndTheEnginesSuffixNumberedFromTwo)
{
    const auto app = openProject(dir.filePath("App/App.kpxproj"));
    {
        TTestProjectWizard w;
        EXPECT_EQ(w.SourceProjectName->currentText(), "App");
        // The project goes into a Test folder below the source project's own, not beside it.
        EXPECT_EQ(w.TestProjectLocation->text(), dir.filePath("App/Test"));
        EXPECT_EQ(w.TestProjectName->text(), "AppTests");
        EXPECT_EQ(w.SourceProject().get(), app.get());
    }
    QDir(dir.path()).mkpath("App/Test");
    // An empty file is enough, as the numbering looks at whether the name is taken. AppTests
    // exists now, so the next wizard proposes AppTests2.
    QFile(dir.filePath("App/Test/AppTests.kpxproj")).open(QIODevice::WriteOnly);
    TTestProjectWizard w;
    EXPECT_EQ(w.TestProjectName->text(), "AppTests2");
}

TEST_F(TestProjectWizardTest, PersonalitiesFrameworksAndRunners)
{
    openProject(dir.filePath("App/App.kpxproj"));
    addPersonality("Corvane.Personality");
    {
        // C++ only with the host's C++ project-creator service.
        TTestProjectWizard w;
        // The C++ personality is registered at this point but still missing from the list, because
        // the service is not there yet.
        EXPECT_EQ(items(w.TestPersonality), QStringList{"Ornith"});
        EXPECT_EQ(items(w.TestFramework), QStringList{"KxUnit"});
        EXPECT_FALSE(w.TestFramework->isEnabled()) << "a single framework is shown in a disabled list";
        EXPECT_EQ(items(w.TestRunner), (QStringList{"Console", "GUI"}));
        EXPECT_EQ(w.TestRunner->currentText(), "Console");
    }
    // A minimal service that hands the creator back unchanged; its presence alone makes the wizard
    // offer C++.
    class TService : public TInterfacedObject, public IOTACppProjectCreatorService {
    public:
        KX_INTERFACES(IOTACppProjectCreatorService)
        IPtr<IOTAProjectCreator> WrapProjectCreator(const IPtr<IOTAProjectCreator>& C, bool, const QString&,
                                                    const QString&, const QString&) override
        {
            return C;
        }
    };
    // Has to come before the next wizard is constructed, as that is when the personalities are
    // listed.
    kx::ExtensionHandle service = kx::addExtension(IPtr<IInterface>(new TService));
    TTestProjectWizard w;
    EXPECT_EQ(items(w.TestPersonality), (QStringList{"Ornith", "C++"}));
    EXPECT_EQ(w.TestPersonality->currentText(), "Ornith") << "the active project's personality";
    // Changing the personality refills both dependent lists: KxUnit gives way to KxCppUnit, and
    // the GUI runner disappears.
    w.TestPersonality->setCurrentText("C++");
    EXPECT_EQ(items(w.TestFramework), QStringList{"KxCppUnit"});
    EXPECT_EQ(items(w.TestRunner), QStringList{"Console"});
    EXPECT_TRUE(w.InputMade()) << "a personality chosen is input made";
}

TEST_F(TestProjectWizardTest, TypedCharactersANameCannotHoldAreDropped)
{
    TTestProjectWizard w;
    // The proposals are cleared first, so the texts compared below consist of typed characters
    // alone.
    w.TestProjectName->clear();
    w.TestProjectLocation->clear();
    // The eight separators and wildcards are dropped and the nine letters remain.
    for (const QChar c : QStringLiteral("a:b\\c/d*e?f<g>h|i")) type(w.TestProjectName, c);
    // The slash, the star and the question mark are dropped. A slash is refused only when typed:
    // other tests set locations that contain one.
    for (const QChar c : QStringLiteral("C:/x*y?z\\w")) type(w.TestProjectLocation, c);
    EXPECT_EQ(w.TestProjectName->text(), "abcdefghi");
    EXPECT_EQ(w.TestProjectLocation->text(), "C:xyz\\w") << "a colon and a backslash pass in the location";
    EXPECT_TRUE(w.InputMade());
    EXPECT_EQ(w.TestProjectLocation->toolTip(), w.TestProjectLocation->text());
}

TEST_F(TestProjectWizardTest, TheLeftPictureAndTheGalleryIconsAreThePackagesOwn)
{
    {
        TTestProjectWizard w;
        EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull()) << "no resources registered";
    }
    // Registers the package's resources. The wizard above was built without them and keeps an
    // empty picture, so a new one is needed to see the image.
    UnitTestReg::initialization();
    TTestProjectWizard w;
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().size(), QSize(150, 315));
    // An icon that could not be loaded would give a null image of size 0 by 0, so the size check
    // covers that case too.
    for (const QString& icon : {UnitTestReg::sNewTestCaseIcon, UnitTestReg::sNewTestProjectIcon})
        EXPECT_EQ(QImage(kx::findPackageResource(QStringLiteral("ICON"), icon)).size(), QSize(32, 32))
            << icon.toStdString();
    // The registration outlives the wizard. Left in place, it would break the check for an empty
    // picture if the test ran again in the same process.
    kx::unregisterPackageResources(QStringLiteral("testwizards"));
}

TEST_F(TestProjectWizardTest, ButtonsFollowTheEntriesAndFinishNeedsAFramework)
{
    // The complete row must stay last: the steps after the loop go on with the name T and the
    // location it leaves in the wizard.
    struct Case {
        const char* name;
        const char* location;
        bool finish;
    } cases[] = {{"", "/x", false}, {"T", "", false}, {"T", "/x", true}};
    TTestProjectWizard w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string("|") + c.location);
        w.TestProjectName->setText(c.name);
        w.TestProjectLocation->setText(c.location);
        EXPECT_EQ(w.FinishButton->isEnabled(), c.finish);
        EXPECT_EQ(w.NextButton->isEnabled(), c.finish);
    }
    w.NextButton->click();
    EXPECT_EQ(w.WizardPages->currentIndex(), 1);
    EXPECT_EQ(w.windowTitle(), "Test Project Wizard - Step 2 of 2");
    EXPECT_FALSE(w.NextButton->isEnabled()) << "the last page";
    EXPECT_TRUE(w.FinishButton->isDefault());
    EXPECT_EQ(w.CurrentHelpContext(), kFrameworkHelp);
    // Clears the help record, so that the list compared below holds the topic of this one click.
    kx::resetHelp();
    w.HelpButton->click();
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 13536")}) << "the page's topic";
    // No framework for the personality: neither Next nor Finish.
    w.TestFramework->clear();
    // Recalculates the buttons after the framework list was emptied from code.
    w.UpdateActions();
    EXPECT_FALSE(w.FinishButton->isEnabled());
    w.PrevButton->click();
    // Name and location are still filled in, so the missing framework alone keeps Next disabled on
    // the first page.
    EXPECT_FALSE(w.NextButton->isEnabled());
}

TEST_F(TestProjectWizardTest, APersonalityWithoutFrameworksOffersNoFinish)
{
    // Drops the registrations made in SetUp; with Ornith still present the list would not consist
    // of CSharp alone.
    regs.reset();
    addPersonality("CSharp.Personality");
    TTestProjectWizard w;
    EXPECT_EQ(items(w.TestPersonality), QStringList{"CSharp"});
    EXPECT_EQ(w.TestFramework->count(), 0);
    EXPECT_FALSE(w.FinishButton->isEnabled());
    EXPECT_FALSE(w.NextButton->isEnabled());
}

TEST_F(TestProjectWizardTest, FinishCreatesTheProjectForTheSourceProject)
{
    const auto app = openProject(dir.filePath("App/App.kpxproj"));
    kx::DialogAnswer answer;
    // Runs while the form is open and before the buttons are pressed, so the GUI runner is chosen
    // in time for Finish.
    answer.onForm = [](QWidget* form) {
        auto* w = dynamic_cast<TTestProjectWizard*>(form);
        ASSERT_TRUE(w);
        w->TestRunner->setCurrentText("GUI");
    };
    answer.press = QStringList{"NextButton", "FinishButton"};
    // Must be queued before ShowModalForm, which does not return until the form has closed.
    kx::DialogScript::push(answer);
    TTestProjectWizard w;
    EXPECT_EQ(ShowModalForm(&w, w.CurrentHelpContext()), mrOk);
    const auto form = kx::DialogScript::asked();
    ASSERT_FALSE(form.isEmpty());
    EXPECT_EQ(form[0].kind, kx::DialogKind::Form);
    EXPECT_EQ(form[0].result, mrOk);
    EXPECT_EQ(form[0].helpContext, kDetailsHelp);
    EXPECT_EQ(errorsShown(), QStringList());
    // Both parts are the wizard's own proposals: the folder Test below App, and the name App with
    // Tests appended.
    const QString file = dir.filePath("App/Test/AppTests.kpxproj");
    const auto project = w.CreatedProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetFileName(), file);
    EXPECT_TRUE(UnitTestUtils::IsUnitTestProject(project));
    const auto settings = UnitTestUtils::CreateProjectSettings(project);
    EXPECT_EQ(settings->GetSourceProjectName(), app->GetFileName());
    EXPECT_EQ(settings->GetTestRunner(), "GUI");
    // The link is stored on both sides: the test project names its source, and the source project
    // names its test project.
    EXPECT_EQ(UnitTestUtils::CreateProjectSettings(app)->GetTestProjectName(), file);
    EXPECT_TRUE(QFileInfo(dir.filePath("App/Test")).isDir());
}

TEST_F(TestProjectWizardTest, NamesThatWouldLeaveTheFolderAreRefusedAndTheWizardStaysOpen)
{
    // A name may not contain path parts, while a location may. Deep/../Tests is reduced to Tests,
    // which gives Tests/Good.kpxproj.
    struct Case {
        QString name, location, created; // created: the project file made, empty for none
    } cases[] = {
        {"../Out", "Tests", ""},
        {"..", "Tests", ""},
        {"a/b", "Tests", ""},
        {"Good", "Deep/../Tests", "Tests/Good.kpxproj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TTestProjectWizard w;
        w.TestProjectName->setText(c.name); // pasted: no key filter
        // A relative location is taken from the default folder, so Tests means the folder Tests
        // below the temporary one.
        w.TestProjectLocation->setText(c.location);
        w.FinishButton->click();
        if (c.created.isEmpty()) {
            EXPECT_EQ(errorsShown().size(), 1);
            EXPECT_EQ(w.result(), 0) << "still open";
            // With the first row, Tests/../Out would have put the project here, outside its
            // folder.
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("Out.kpxproj")));
        } else {
            EXPECT_EQ(errorsShown(), QStringList());
            EXPECT_EQ(w.result(), mrOk);
            ASSERT_TRUE(w.CreatedProject());
            EXPECT_EQ(w.CreatedProject()->GetFileName(), dir.filePath(c.created));
        }
    }
    // The location is simplified before folders are made, so the Deep it passes through is not
    // created.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Deep")));
}

TEST_F(TestProjectWizardTest, AnExistingProjectOrAFailingEngineKeepsTheWizardOpen)
{
    QDir(dir.path()).mkpath("Tests");
    QFile(dir.filePath("Tests/Taken.kpxproj")).open(QIODevice::WriteOnly);
    TTestProjectWizard w;
    w.TestProjectName->setText("Taken");
    w.TestProjectLocation->setText(dir.filePath("Tests"));
    w.FinishButton->click();
    // The message names the project's path without its extension.
    EXPECT_EQ(errorsShown(), QStringList{UnitTestCreators::sProjectExists.arg(dir.filePath("Tests/Taken"))});
    EXPECT_EQ(w.TestProjectName->text(), "Taken") << "the entries stay";

    // The same wizard is used again after the refusal. This time the engine fails during Finish,
    // and neither a project file nor a created project may be left behind.
    Supports<ITestkitTest>(KestrixIDEServices())->FailNext("FindFramework");
    w.TestProjectName->setText("Fresh");
    w.FinishButton->click();
    const QStringList shown = errorsShown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("FindFramework")) << shown[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Tests/Fresh.kpxproj")));
    EXPECT_FALSE(w.CreatedProject());
}

TEST_F(TestProjectWizardTest, CancelAsksOnlyOnceInputWasMade)
{
    {
        TTestProjectWizard w;
        w.CancelButton->click();
        EXPECT_EQ(w.result(), mrCancel);
        EXPECT_EQ(kx::DialogScript::asked().size(), 0);
    }
    TTestProjectWizard w;
    // One typed character is enough to make Cancel ask, unlike the untouched wizard above.
    type(w.TestProjectName, 'x');
    kx::DialogScript::push(mrNo);
    w.CancelButton->click();
    EXPECT_EQ(w.result(), 0) << "No keeps it open";
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, sConfirmClose);
    // A new answer is needed, because the first one was used up by the question before.
    kx::DialogScript::push(mrYes);
    w.CancelButton->click();
    EXPECT_EQ(w.result(), mrCancel);
}

TEST_F(TestProjectWizardTest, WithoutTheEngineBothWizardsShowTheErrorAndMakeNothing)
{
    QTemporaryDir empty;
    // A null value means the variable was not set at all, which differs from set but empty. The
    // restore below depends on that to choose between removing it and writing it back.
    const QByteArray bin = qgetenv("KPX_BIN_DIR");
    qputenv("KPX_BIN_DIR", QFile::encodeName(empty.path()));
    TestProjectWizardForm::TestProjectWizardExecute();
    TestCaseWizardForm::TestCaseWizardExecute();
    // Restored before the assertions, since a failing ASSERT leaves the test at once and later
    // tests would then look for the engine in the empty folder.
    if (bin.isNull()) qunsetenv("KPX_BIN_DIR");
    else qputenv("KPX_BIN_DIR", bin);
    const QStringList shown = errorsShown();
    ASSERT_EQ(shown.size(), 2);
    for (const QString& text : shown) EXPECT_TRUE(text.contains(empty.path() + "/testkit.so")) << text.toStdString();
    // Neither wizard may have made a file or folder before it noticed that the engine was missing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(TestProjectWizardTest, BrowsingReplacesTheLocation)
{
    openProject(dir.filePath("App/App.kpxproj"));
    TTestProjectWizard w;
    kx::DialogScript::pushText(dir.filePath("Chosen"));
    w.BrowseBtn->click();
    EXPECT_EQ(w.TestProjectLocation->text(), dir.filePath("Chosen"));
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Select project location:");
    // The dialog starts in App although the wizard proposes App/Test, a folder that has not been
    // created yet.
    EXPECT_EQ(asked[0].value, dir.filePath("App")) << "starts in the active project's folder";
}

} // namespace
