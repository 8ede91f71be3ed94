// The New Test Case wizard: the class and method tree of C++ headers and
// Pascal units with its state icons, a second C++ file read from its own
// parse, files that give no tree, the project list with a stored
// framework, Finish generating into a test unit of the test project, and a
// file name that would leave the test project's folder.  Also the
// package's registration: the gallery category, its two items and the
// settings handler from the main form's creation to its end.
#include "WizardTestSupport.h"

#include "testkit/TestkitTest.h"
#include "testwizards/TestCaseWizardForm.h"
#include "testwizards/UnitTestReg.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace TestCaseWizardForm;

namespace {

// Drives the wizard through its widgets: a test writes a source file, puts its name into
// SourceFileName and reads the tree, lists and buttons that result. Finish is then judged by the
// host's record of created modules and by what the test engine reports as generated. Projects have
// to be open, and the right one active, before the wizard is constructed, because it makes its
// proposals from them. The module record is shared by the whole process, so TearDown clears it,
// after stopping the wizard unit and before the base class cleans up.
class TestCaseWizardTest : public twtest::WizardTest {
protected:
    void TearDown() override
    {
        TestCaseWizardForm::finalization();
        kx::clearCreatedModules();
        WizardTest::TearDown();
    }
    // The file object closes when it leaves scope, so the text is on disk before the caller gives
    // the path to the wizard. Writing a name a second time replaces the old content.
    QString write(const QString& Name, const QByteArray& Text)
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(Text);
        return path;
    }
    // Keeps the order of the tree, so a comparison with a whole list also checks the order of the
    // classes.
    static QStringList topNames(QTreeWidget* Tree)
    {
        QStringList names;
        for (int i = 0; i < Tree->topLevelItemCount(); ++i) names << Tree->topLevelItem(i)->text(0);
        return names;
    }
    // Reads the wizard's own state value, which is stored beside the check mark that Qt draws.
    static int state(QTreeWidgetItem* Node) { return Node->data(0, StateRole).toInt(); }
};

// One class with two methods and one with none; both are expected as top nodes, so a class needs
// no methods to be listed.
const QByteArray kShapesUnit = "unit Shapes;\ninterface\ntype\n  TShape = class\n  public\n    procedure Grow;\n"
                               "    function Area: Double;\n  end;\n  TEmpty = class\n  end;\nimplementation\nend.\n";

TEST_F(TestCaseWizardTest, TheTreeOfAHeaderWithItsStateIcons)
{
    TTestCaseWizard w;
    EXPECT_EQ(w.windowTitle(), "Test Case Wizard - Step 1 of 2");
    EXPECT_FALSE(w.FinishButton->isEnabled());
    // Changing the edit text is enough to read the file, and the tree is complete when the call
    // returns.
    w.SourceFileName->setEditText(twtest::fixture("shapes.h"));
    QTreeWidget* tree = w.ItemTree;
    ASSERT_GT(tree->topLevelItemCount(), 1);
    EXPECT_TRUE(topNames(tree).contains("Shape"));
    EXPECT_FALSE(topNames(tree).contains("Inner")) << "classes in classes are not listed";
    QTreeWidgetItem* first = nullptr;
    // The else branch also covers later classes that do have methods: once the first such node is
    // found, the others must be collapsed.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        EXPECT_EQ(node->data(0, ImageRole).toInt(), 0);
        if (!first && node->childCount() > 0) first = node;
        else EXPECT_FALSE(node->isExpanded()) << node->text(0).toStdString();
    }
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isExpanded()) << "the first node with children is expanded";
    QTreeWidgetItem* method = first->child(0);
    EXPECT_EQ(method->data(0, ImageRole).toInt(), 1);
    // Unticking a class leaves its methods chosen, shown with icon 2.
    w.SetNodeState(first, true);
    // Class and method are both set explicitly, so the clicks below start from a known state.
    w.SetNodeState(method, true);
    EXPECT_EQ(state(first), siEnabled);
    EXPECT_EQ(state(method), siEnabled);
    w.ClickedOnStateIcon(first);
    EXPECT_EQ(state(first), siDisabled);
    // This state differs from siDisabled: the method's own choice survives while its class is off,
    // and the tree shows it as a partial check mark.
    EXPECT_EQ(state(method), siParentDisabled);
    EXPECT_EQ(method->checkState(0), Qt::PartiallyChecked);
    // Ticking a method ticks its class.
    w.ClickedOnStateIcon(method);
    // A click on a method whose class is off clears the method's own choice first. Ticking it
    // after that enables the method and its class together.
    EXPECT_EQ(state(method), siDisabled);
    method->setCheckState(0, Qt::Checked); // a person's click on the icon
    EXPECT_EQ(state(method), siEnabled);
    EXPECT_EQ(state(first), siEnabled);
    EXPECT_TRUE(w.NextButton->isEnabled());
}

TEST_F(TestCaseWizardTest, ASecondHeaderIsReadFromItsOwnParseAndTheSameFileNotTwice)
{
    const QString a = write("alpha.h", "class Alpha {\npublic:\n  void run();\n};\n");
    const QString b = write("beta.hpp", "namespace n {\nclass Beta {\npublic:\n  int size() const;\n};\n}\n");
    TTestCaseWizard w;
    w.SourceFileName->setEditText(a);
    EXPECT_EQ(topNames(w.ItemTree), QStringList{"Alpha"});
    const int builds = w.TreeBuilds();
    // Calls the handler directly with the name unchanged. The build counter must stand still,
    // which a comparison of the tree alone could not show.
    w.SourceFileSelected();
    EXPECT_EQ(w.TreeBuilds(), builds) << "the same file is not read again";
    // The new tree replaces the old one, so Alpha must be gone. Beta is listed under its plain
    // name although it sits in a namespace.
    w.SourceFileName->setEditText(b);
    EXPECT_EQ(topNames(w.ItemTree), QStringList{"Beta"});
    ASSERT_EQ(w.ItemTree->topLevelItem(0)->childCount(), 1);
    // A method node shows the declaration with its return type and const but without the
    // semicolon.
    EXPECT_EQ(w.ItemTree->topLevelItem(0)->child(0)->text(0), "int size() const");
}

TEST_F(TestCaseWizardTest, FilesThatGiveNoTreeLeaveNextAndFinishDisabled)
{
    // Four different ways to end up without a tree: no text, a unit that declares no types, a path
    // with no file behind it, and the broken.cpp fixture.
    const QString cases[] = {write("empty.h", ""),
                             write("nothing.pas", "unit Nothing;\ninterface\nimplementation\nend.\n"),
                             dir.filePath("missing.pas"), twtest::fixture("broken.cpp")};
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        // A new wizard for each file keeps a tree or a remembered file name from the previous
        // round out of the result.
        TTestCaseWizard w;
        w.SourceFileName->setEditText(file);
        EXPECT_EQ(w.ItemTree->topLevelItemCount(), 0);
        EXPECT_FALSE(w.NextButton->isEnabled());
        EXPECT_FALSE(w.FinishButton->isEnabled());
        // Whether an error appeared is not checked here; the call just takes what was recorded, so
        // that it does not carry over to the next file.
        errorsShown();
    }
}

TEST_F(TestCaseWizardTest, APascalTestCaseGeneratedIntoTheTestProject)
{
    const QString unit = write("Shapes.pas", kShapesUnit);
    const auto app = openProject(dir.filePath("App.kpxproj"));
    dynamic_cast<TConfigurableProject*>(app.get())->AddFile(unit);
    QDir(dir.path()).mkdir("Test");
    const auto tests = openProject(dir.filePath("Test/AppTests.kpxproj"));
    // The stored framework is what marks this as a test project, and it also fixes the framework
    // list in the wizard.
    UnitTestUtils::CreateProjectSettings(tests)->SetTestFramework("KxUnit");
    // The source files offered come from the active project, so App has to be active before the
    // wizard is built. AppTests is still proposed as the destination.
    kx::hostModuleServices()->MainProjectGroup()->SetActiveProject(app);

    TTestCaseWizard w;
    EXPECT_TRUE(w.SourceFileName->findText(unit) >= 0) << "the active project's code modules";
    w.SourceFileName->setEditText(unit);
    EXPECT_EQ(topNames(w.ItemTree), (QStringList{"TShape", "TEmpty"}));
    EXPECT_EQ(w.TestProjectName->currentText(), "AppTests");
    EXPECT_EQ(w.TestProjectName->count(), 2) << "the unit's project and the test project";
    EXPECT_EQ(w.TestFramework->currentText(), "KxUnit");
    EXPECT_FALSE(w.TestFramework->isEnabled()) << "the test project stores its framework";
    EXPECT_EQ(w.TestCaseBaseClassName->currentText(), "TTestCase");
    w.NextButton->click();
    EXPECT_EQ(w.windowTitle(), "Test Case Wizard - Step 2 of 2");
    // From the Test folder this name leads one level up, to Escape.pas beside App.kpxproj, so
    // Finish has to refuse it.
    w.UnitTestFileName->setText("../Escape.pas");
    w.FinishButton->click();
    // Reading the errors also empties the list, so the later comparison with an empty list covers
    // the second Finish alone.
    EXPECT_EQ(errorsShown().size(), 1);
    EXPECT_EQ(w.result(), 0) << "still open";
    w.UnitTestFileName->setText("TestShapes.pas");
    w.FinishButton->click();
    EXPECT_EQ(errorsShown(), QStringList());
    EXPECT_EQ(w.result(), mrOk);
    const auto made = kx::createdModules();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].implFileName, dir.filePath("Test/TestShapes.pas"));
    EXPECT_EQ(made[0].ownerFile, tests->GetFileName());
    EXPECT_EQ(made[0].shown, 1);
    const QStringList generated = Supports<ITestkitTest>(KestrixIDEServices())->Generated();
    ASSERT_EQ(generated.size(), 1);
    // An entry starts with the generated file, the framework and the source unit, separated by
    // bars. Only that prefix is compared.
    EXPECT_TRUE(generated[0].startsWith(dir.filePath("Test/TestShapes.pas") + "|KxUnit|" + unit))
        << generated[0].toStdString();
    EXPECT_TRUE(Supports<ICustomProject>(tests)->GetProjectFileList().contains(unit)) << "the unit under test joins";
}

TEST_F(TestCaseWizardTest, ACppProjectGetsNoGenerationAndAHeaderFilter)
{
    const QString header = write("Account.h", "class Account {\npublic:\n  void deposit(int amount);\n};\n");
    QDir(dir.path()).mkdir("Test");
    // This is the only project the test opens, so its C++ personality decides what the wizard
    // offers.
    const auto tests = openProject(dir.filePath("Test/CppTests.kpxproj"), "Corvane.Personality");
    UnitTestUtils::CreateProjectSettings(tests)->SetTestFramework("KxCppUnit");
    TTestCaseWizard w;
    EXPECT_TRUE(w.IsCppProject());
    EXPECT_EQ(w.FileOpenDialog->Filter, sCppSourceFiles);
    // The answer must be queued before the click, because the file dialog opens and closes within
    // it.
    kx::DialogScript::pushText(header);
    w.SelectSourceFileButton->click();
    EXPECT_EQ(topNames(w.ItemTree), QStringList{"Account"});
    EXPECT_EQ(w.TestFramework->currentText(), "KxCppUnit");
    w.UnitTestFileName->setText("TestAccount.cpp");
    // Finish works from the first page: Next is not pressed, and apart from the file name the
    // second page keeps its proposals.
    w.FinishButton->click();
    EXPECT_EQ(errorsShown(), QStringList());
    const auto made = kx::createdModules();
    ASSERT_EQ(made.size(), 1);
    // For a C++ project the test methods are already in the module's source. The method deposit
    // becomes Testdeposit, with the original declaration kept as a comment.
    EXPECT_TRUE(made[0].implSource.contains("void Testdeposit(); // void deposit(int amount)"))
        << made[0].implSource.toStdString();
    EXPECT_TRUE(Supports<ITestkitTest>(KestrixIDEServices())->Generated().isEmpty());
    // Unlike the Pascal unit in the previous test, the header does not join the test project.
    EXPECT_FALSE(Supports<ICustomProject>(tests)->GetProjectFileList().contains(header));
}

TEST_F(TestCaseWizardTest, AFailingEngineIsShownAndTheWizardKeepsItsEntriesAndCancelNeverAsks)
{
    const QString unit = write("Shapes.pas", kShapesUnit);
    TTestCaseWizard w;
    // Set after the wizard is constructed, so the failure hits the reading of the source file and
    // not the opening of the wizard.
    Supports<ITestkitTest>(KestrixIDEServices())->FailNext("CreateUnitTestUnit");
    w.SourceFileName->setEditText(unit);
    const QStringList shown = errorsShown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("CreateUnitTestUnit")) << shown[0].toStdString();
    EXPECT_EQ(w.SourceFileName->currentText(), unit);
    EXPECT_EQ(w.ItemTree->topLevelItemCount(), 0);
    // Nothing marks input as made here: Cancel closes without asking.
    w.UnitTestFileName->setText("Typed.pas");
    w.CancelButton->click();
    EXPECT_EQ(w.result(), mrCancel);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(TestCaseWizardTest, TheRegistrationAddsTheGalleryItemsAndTheHandlerWithTheMainForm)
{
    // Removing the handler first means that its presence further down comes from the registration
    // made here.
    UnitTestModule::UnregisterModuleGauntletHandler();
    UnitTestReg::IDERegister();
    // The event is fired only if it has not happened in this process yet. Otherwise IDERegister
    // has to add the items by itself, as nothing else will trigger it.
    if (!kx::mainFormWasCreated()) kx::fireMainFormCreated();
    const auto manager = GalleryCategoryManager();
    const auto other = manager->FindCategory("Kestrix.Sextant.Other");
    const auto category = manager->FindCategory("UnitTest.Test");
    ASSERT_TRUE(other && category);
    EXPECT_EQ(other->GetDisplayName(), "Other");
    EXPECT_EQ(category->GetDisplayName(), "Unit Test");
    EXPECT_EQ(category->GetParent().get(), other.get());
    EXPECT_EQ(VisibleNewItems("UnitTest.Test"), (QStringList{"TestCase", "TestProject"}));
    QStringList seen;
    // Joins id, class, icon, caption and flag into one line per item. The flag is no string, so it
    // goes through its own arg call and prints as 0 or 1.
    for (const TNewItemInfo& i : RegisteredNewItems())
        if (i.categories.contains("UnitTest.Test"))
            seen << QStringLiteral("%1 %2 %3 %4 %5").arg(i.id, i.className, i.icon, i.caption).arg(i.lastFlag);
    EXPECT_EQ(seen, (QStringList{"TestCase TNewTestCase TESTCASE Test Case 0",
                                 "TestProject TNewTestProject TESTPROJECT Test Project 1"}));
    EXPECT_TRUE(dynamic_cast<TNewTestProject*>(CreateNewItem("TestProject").get()));
    EXPECT_TRUE(Supports<IOTAUnitTestProjectModule>(kx::newProject(dir.filePath("P.kpxproj"))))
        << "the handler is in the gauntlet";

    // The gallery item runs its wizard (headless and unscripted: cancelled).
    CreateNewItem("TestCase")->Execute();
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Test Case Wizard - Step 1 of 2");
    EXPECT_EQ(asked[0].helpContext, kSourceHelp);

    // The end of the main form must undo the registration while the process goes on. The handler
    // is checked on a project made afterwards, not on P.
    kx::mainFormDestroyed();
    EXPECT_FALSE(manager->FindCategory("UnitTest.Test"));
    EXPECT_FALSE(CreateNewItem("TestCase"));
    EXPECT_FALSE(Supports<IOTAUnitTestProjectModule>(kx::newProject(dir.filePath("Q.kpxproj"))));
    UnitTestReg::finalization();
}

} // namespace
