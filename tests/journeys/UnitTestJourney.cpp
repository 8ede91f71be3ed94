// Journey: unit tests, engine side.  In the host with every package loaded,
// a Pascal console project is made through the gallery; the unit-test
// engine testkit comes through the host's managed add-in loader from the
// host's bin folder; a test project for the console project is created
// through the host's project creation of the Pascal personality (its main
// source from the engine's template, its options from the framework and
// runner) and joins the open group; its unit-test settings go into the
// saved project file and come back when it is read again; a C++ header is
// read through the structure parser library in the host's bin folder and a
// test-case unit of its classes is made through the host's module creation.
#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "testkit/TestkitTest.h"
#include "testwizards/CppParser.h"
#include "testwizards/TestCaseWizardForm.h"
#include "testwizards/TestProjectWizardForm.h"
#include "testwizards/UnitTestCreators.h"
#include "testwizards/UnitTestUtils.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/HelpAPI.h"
#include "kxtest/FpcSource.h"
#include "loom/Dialogs.h"

#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/PackageResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace journeys {
namespace {

QString readText(const QString& File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Journey, ATestProjectAndACppTestCaseThroughTheEngineAndTheHost)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    QTemporaryDir dir;

    const IPtr<IOTAProject> source = newPascalConsoleProject(host);
    ASSERT_TRUE(source);

    // The engine, loaded once through the managed add-in loader.
    const auto manager = UnitTestUtils::UnitTestManager();
    ASSERT_TRUE(manager);
    const auto engine = Supports<ITestkitTest>(KestrixIDEServices());
    ASSERT_TRUE(engine) << "the engine's add-in adds its test face";
    EXPECT_FALSE(engine->TemplateFolder().isEmpty());
    IPtr<IUnitTestFramework> framework;
    ASSERT_EQ(manager->FindFramework(QStringLiteral("KxUnit"), framework), S_OK);
    ASSERT_TRUE(framework);

    // The test project, made by the Pascal personality's project creation.
    const QString location = dir.filePath(QStringLiteral("Test"));
    const auto tests = UnitTestCreators::CreateUnitTestProject(source, QStringLiteral("ConsoleTests"), location, true,
                                                               framework, QStringLiteral("Console"));
    ASSERT_TRUE(tests);
    EXPECT_EQ(tests->GetFileName(), location + QStringLiteral("/ConsoleTests.kpxproj"));
    const QString main = readText(location + QStringLiteral("/ConsoleTests.opr"));
    EXPECT_TRUE(main.startsWith(QStringLiteral("program ConsoleTests;"))) << main.toStdString();
    EXPECT_TRUE(main.contains(QStringLiteral("KxUnit.Runner.Run('Console', 'KxUnit');"))) << main.toStdString();
    const auto group = Supports<IOTAModuleServices>(KestrixIDEServices())->MainProjectGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetProjectCount(), 2) << "the test project joins the open group";
    EXPECT_EQ(group->GetActiveProject().get(), tests.get());
    const IPtr<IInterface> testModule(tests.get());
    EXPECT_EQ(UnitTestUtils::ProjectOption(testModule, QStringLiteral("Defines")),
              QStringLiteral("CONSOLE_TESTRUNNER"));
    EXPECT_TRUE(UnitTestUtils::ProjectOption(testModule, QStringLiteral("UnitDir"))
                    .endsWith(QStringLiteral("/runners/console")));

    // The settings in the project file, read back by the host.
    const auto settings = UnitTestUtils::CreateProjectSettings(tests);
    settings->SetSourceProjectName(source->GetFileName());
    settings->SetTestFramework(QStringLiteral("KxUnit"));
    settings->SetTestRunner(QStringLiteral("Console"));
    kx::saveProjectFile(tests);
    const QString saved = readText(tests->GetFileName());
    EXPECT_TRUE(saved.contains(QStringLiteral("<TestFramework>KxUnit</TestFramework>"))) << saved.toStdString();
    const auto reread = UnitTestUtils::CreateProjectSettings(kx::loadProjectFile(tests->GetFileName()));
    EXPECT_EQ(reread->GetSourceProjectName(), source->GetFileName());
    EXPECT_EQ(reread->GetTestRunner(), QStringLiteral("Console"));

    // A C++ header through the structure parser, and its test case.
    const QString header = dir.filePath(QStringLiteral("Account.h"));
    QFile h(header);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("namespace bank {\nclass Account {\npublic:\n  void deposit(int amount);\n  int balance() const;\n};\n}\n");
    h.close();
    const auto unit = CppParser::GetCppUnitParser()->ParseUnit(header);
    ASSERT_TRUE(unit);
    IPtr<IClassDeclCollection> classes;
    ASSERT_EQ(unit->Get_Classes(classes), S_OK);
    IPtr<IUnitTestProperties> properties;
    ASSERT_EQ(manager->CreateTestProperties(properties), S_OK);
    properties->Set_TestFramework(QStringLiteral("KxCppUnit"));
    properties->Set_FileName(location + QStringLiteral("/TestAccount.cpp"));
    properties->Set_UnitUnderTest(header);
    properties->Set_TestProject(tests->GetFileName());
    const auto module = UnitTestCreators::CreateUnitTestCaseModule(properties, classes);
    ASSERT_TRUE(module);
    const auto files = Supports<IOTAModuleFiles>(module);
    ASSERT_TRUE(files);
    const QString text = files->GetModuleFileSource(0);
    EXPECT_TRUE(text.contains(QStringLiteral("class TestAccount : public kxcppunit::TestCase {")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("void Testdeposit(); // void deposit(int amount)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("KXCPPUNIT_REGISTER(TestAccount);"))) << text.toStdString();
    const auto made = kx::createdModules();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.last().implFileName, location + QStringLiteral("/TestAccount.cpp"));
    EXPECT_EQ(made.last().ownerFile, tests->GetFileName());
}

// xmllint's complaint about a file (empty when well-formed); none when
// xmllint is not installed.
std::optional<QString> xmllintVerdict(const QString& File)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (program.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(program, {QStringLiteral("--noout"), QStringLiteral("--nonet"), File});
    if (!p.waitForFinished(30000)) return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

// File > New > Other...: the item of the "Unit Test" category chosen in
// the New Items dialog, its wizard answered once: onForm fills it in, then
// Next and Finish.
void runGalleryWizard(JourneyHost& Host, const QString& Id, std::function<void(QWidget*)> Fill)
{
    kx::DialogScript::clearAsked();
    kx::DialogAnswer answer;
    answer.onForm = std::move(Fill);
    answer.press = QStringList{QStringLiteral("NextButton"), QStringLiteral("FinishButton")};
    ASSERT_TRUE(
        newItemWithFileMenu(Host, QStringLiteral("UnitTest.Test"), Id, [&] { kx::DialogScript::push(answer); }));
    QList<kx::DialogRecord> asked;
    for (const auto& r : kx::DialogScript::asked())
        if (r.caption != QLatin1String("New Items")) asked << r;
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].result, mrOk) << "the wizard finished";
    for (const auto& r : asked)
        if (r.kind == kx::DialogKind::Message) ADD_FAILURE() << r.text.toStdString();
}

TEST(Journey, ATestProjectAndTestCasesFromTheGalleryWizards)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    QTemporaryDir dir;
    ASSERT_TRUE(GalleryCategoryManager()->FindCategory(QStringLiteral("UnitTest.Test")));
    const IPtr<IOTAProject> source = newPascalConsoleProject(host);
    ASSERT_TRUE(source);
    EXPECT_TRUE(Supports<IOTAUnitTestProjectModule>(source)) << "projects get the settings handler";

    // The test project: the wizard proposes a name for the console project.
    const QString location = dir.filePath(QStringLiteral("Tests"));
    QString proposed;
    // The gallery items carry their icons; the wizard shows its picture,
    // and its Help button asks the host's help for the page's topic.
    for (const TNewItemInfo& item : RegisteredNewItems())
        if (item.categories.contains(QStringLiteral("UnitTest.Test"))) {
            EXPECT_EQ(QImage(kx::findPackageResource(QStringLiteral("ICON"), item.icon)).size(), QSize(32, 32))
                << item.icon.toStdString();
        }
    kx::resetHelp();
    runGalleryWizard(host, QStringLiteral("TestProject"), [&](QWidget* form) {
        auto* w = dynamic_cast<TTestProjectWizard*>(form);
        ASSERT_TRUE(w);
        auto* picture = w->findChild<QLabel*>(QStringLiteral("Image1"));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixmap().size(), QSize(150, 315));
        w->HelpButton->click();
        EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 13535")});
        proposed = w->TestProjectName->text();
        w->TestProjectLocation->setText(location);
        w->TestRunner->setCurrentText(QStringLiteral("GUI"));
    });
    EXPECT_EQ(proposed, UnitTestUtils::ExtractBaseName(source->GetFileName()) + QStringLiteral("Tests"));
    const QString testFile = location + QLatin1Char('/') + proposed + QStringLiteral(".kpxproj");
    const auto group = Supports<IOTAModuleServices>(KestrixIDEServices())->MainProjectGroup();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetProjectCount(), 2);
    const IPtr<IOTAProject> tests = group->GetProject(1);
    ASSERT_EQ(tests->GetFileName(), testFile);
    EXPECT_TRUE(UnitTestUtils::IsUnitTestProject(tests)) << "through the project's own handler";
    kx::saveProjectFile(tests);
    const QString saved = readText(testFile);
    EXPECT_TRUE(saved.contains(QStringLiteral("<TestRunner>GUI</TestRunner>"))) << saved.toStdString();
    if (const auto verdict = xmllintVerdict(testFile)) {
        EXPECT_EQ(*verdict, QString());
    }

    // A test case for a Pascal unit of the Free Pascal sources.
    const QString fpc = kxtest::fpcSourceRoot();
    if (!fpc.isEmpty()) {
        const QString unit = fpc + QStringLiteral("/packages/fcl-base/src/advancedsingleinstance.pas");
        ASSERT_TRUE(QFileInfo::exists(unit));
        QStringList classes;
        runGalleryWizard(host, QStringLiteral("TestCase"), [&](QWidget* form) {
            auto* w = dynamic_cast<TTestCaseWizard*>(form);
            ASSERT_TRUE(w);
            w->SourceFileName->setEditText(unit);
            for (int i = 0; i < w->ItemTree->topLevelItemCount(); ++i) classes << w->ItemTree->topLevelItem(i)->text(0);
            EXPECT_EQ(w->TestProjectName->currentText(), proposed);
            EXPECT_EQ(w->TestFramework->currentText(), QStringLiteral("KxUnit"));
            w->UnitTestFileName->setText(QStringLiteral("TestSingleInstance.pas"));
        });
        EXPECT_TRUE(classes.contains(QStringLiteral("TAdvancedSingleInstance")))
            << classes.join(QLatin1Char(',')).toStdString();
        const auto made = kx::createdModules();
        ASSERT_FALSE(made.isEmpty());
        EXPECT_EQ(made.last().implFileName, location + QStringLiteral("/TestSingleInstance.pas"));
        EXPECT_EQ(made.last().ownerFile, testFile);
        const QStringList generated = Supports<ITestkitTest>(KestrixIDEServices())->Generated();
        ASSERT_FALSE(generated.isEmpty());
        EXPECT_TRUE(generated.last().contains(QStringLiteral("TAdvancedSingleInstance(")))
            << generated.last().toStdString();
        EXPECT_TRUE(Supports<ICustomProject>(tests)->GetProjectFileList().contains(unit));
    }

    // A test case for a C++ header: the chosen classes and methods reach the unit.
    const QString header = dir.filePath(QStringLiteral("Ledger.h"));
    QFile h(header);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("class Ledger {\npublic:\n  void post(int amount);\n  int total() const;\n};\nclass Audit {\npublic:\n  "
            "void check();\n};\n");
    h.close();
    kx::resetHelp();
    runGalleryWizard(host, QStringLiteral("TestCase"), [&](QWidget* form) {
        auto* w = dynamic_cast<TTestCaseWizard*>(form);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
        w->HelpButton->click();
        EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 13530")});
        w->SourceFileName->setEditText(header);
        ASSERT_EQ(w->ItemTree->topLevelItemCount(), 2);
        w->SetNodeState(w->ItemTree->topLevelItem(1), false);           // no tests for Audit
        w->SetNodeState(w->ItemTree->topLevelItem(0)->child(1), false); // nor for total
        w->UnitTestFileName->setText(QStringLiteral("TestLedger.cpp"));
    });
    const auto made = kx::createdModules();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.last().implFileName, location + QStringLiteral("/TestLedger.cpp"));
    const QString text = made.last().implSource;
    EXPECT_TRUE(text.contains(QStringLiteral("void Testpost(); // void post(int amount)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Testtotal"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("class TestAudit"))) << text.toStdString();
}

} // namespace
} // namespace journeys
