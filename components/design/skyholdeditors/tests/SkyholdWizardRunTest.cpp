// The Skyhold gallery wizards: their registration for both personalities,
// and scripted runs of the wizard form: an empty package finished at once,
// a resource page that keeps the wizard until a name is given, a cancelled
// run that makes nothing, the module wizard adding a resource module with
// database endpoints to the active project, and one made without a
// project.
#include "skyholdeditors/SkyholdExpertsReg.h"

#include "dadovad/Manager.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/SimpleWizard.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace SkyholdExpertsReg;
using namespace SkyholdExpertsUIUnit;

namespace {

// Builds an answer that presses the named buttons in order. The result is mrCancel, so a run in
// which the wizard refuses Finish comes back as cancelled instead of passing for a success.
kx::DialogAnswer pressing(QStringList Buttons)
{
    kx::DialogAnswer a;
    a.press = std::move(Buttons);
    a.result = mrCancel;
    return a;
}

// Runs the wizards against a temporary directory with a connection definition named Shop, whose
// database has the single table Orders. Projects, created modules, the start hook and the
// exception handler are global, so TearDown resets each of them.
class SkyholdWizardRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kx::DialogScript::clear();
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        const QString file = dir.filePath(QStringLiteral("shop.sqlite"));
        kxtest::RunSqliteShell(file, "CREATE TABLE Orders (Id INTEGER);\n");
        DVManager().AddConnectionDef(QStringLiteral("Shop"), QStringLiteral("SQLite"),
                                     {{QStringLiteral("Database"), file}}, false);
        kx::clearCreatedModules();
        // Collects exceptions that reach the application handler, so that a test can assert there
        // were none. The lambda holds this, which is why TearDown must remove it before the
        // fixture goes away.
        kx::applicationExceptionHandler() = [this](const std::exception& e) { handled << QString::fromUtf8(e.what()); };
        previous = QDir::currentPath();
        // Files written under a relative name now land in the temporary directory.
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        // Must come before the directory is deleted, since some platforms refuse to remove the
        // current directory of a running process.
        QDir::setCurrent(previous);
        // Hooks set by the tests may capture their local variables, which no longer exist at this
        // point.
        wizardStartedHook() = nullptr;
        kx::applicationExceptionHandler() = nullptr;
        kx::closeAllProjects();
        kx::clearCreatedModules();
        DVManager().GetConnectionDefs().Clear();
        kx::DialogScript::clear();
    }
    QTemporaryDir dir;
    QString previous;
    QStringList handled;
};

TEST_F(SkyholdWizardRunTest, BothWizardsAreInTheGalleryForBothPersonalities)
{
    // Counted first because the gallery may already hold other wizards; finalization has to bring
    // it back to this number, not to zero.
    const auto before = kx::galleryWizards().size();
    Register();
    QStringList items;
    for (const IPtr<IOTARepositoryWizard>& w : kx::galleryWizards()) {
        if (w->GetPage() != "Skyhold") continue;
        // Personality and platforms are read through this later interface, so a wizard that lacks
        // it fails the test here.
        auto* r160 = dynamic_cast<IOTARepositoryWizard160*>(w.get());
        ASSERT_TRUE(r160);
        items << QStringList{w->GetName(),   w->GetIDString(), r160->GetPersonality(),
                             w->GetAuthor(), w->GetGlyph(),    r160->GetPlatforms().join(',')}
                     .join('|');
    }
    // Each wizard is registered once per personality, packages before modules. The module wizards
    // name no platforms, so their joined text ends in a bare separator.
    EXPECT_EQ(
        items,
        (QStringList{
            "Skyhold Package|Vantrel.FleetcorePackageWizard|Ornith.Personality|Vantrel|SkyholdPACKAGE|Win32,Win64",
            "Skyhold Package|Vantrel.FleetcorePackageWizard|Corvane.Personality|Vantrel|SkyholdPACKAGE|Win32,Win64",
            "Skyhold Module|Vantrel.FleetcoreModuleWizard|Ornith.Personality|Vantrel|SkyholdMODULE|",
            "Skyhold Module|Vantrel.FleetcoreModuleWizard|Corvane.Personality|Vantrel|SkyholdMODULE|",
        }));
    finalization();
    EXPECT_EQ(kx::galleryWizards().size(), before);
}

TEST_F(SkyholdWizardRunTest, AnEmptyPackageFinishesAtOnceAndACancelMakesNothing)
{
    // The cancelled run comes first, while there is no active project. In the other order the
    // project made by Finish would hide whether Cancel had made one.
    kx::DialogScript::push(pressing({"Cancel"}));
    EXPECT_FALSE(ExecutePackageWizard(QStringLiteral("Ornith.Personality")));
    EXPECT_FALSE(kx::hostModuleServices()->GetActiveProject());

    kx::DialogScript::push(pressing({"Finish"}));
    EXPECT_TRUE(ExecutePackageWizard(QStringLiteral("Ornith.Personality")));
    const IPtr<IOTAProject> project = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(project);
    EXPECT_TRUE(kx::createdModules().isEmpty()) << "only the package project";
    EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

TEST_F(SkyholdWizardRunTest, APackageWithAResourceNeedsItsName)
{
    TFleetcoreExpertsUIModule* seen = nullptr;
    // Runs before the form is scripted: it selects the package with a resource but gives no name,
    // and onForm below checks that it was called.
    wizardStartedHook() = [&](TFleetcoreExpertsUIModule& m) {
        seen = &m;
        m.PackageFrame().SetCreateModule(true);
        m.EnablePages();
    };
    // Next to the resource page; Finish is refused there without a name.
    kx::DialogAnswer a = pressing({"Next", "Finish"});
    a.onForm = [&](QWidget*) { ASSERT_TRUE(seen); };
    kx::DialogScript::push(a);
    EXPECT_FALSE(ExecutePackageWizard(QStringLiteral("Ornith.Personality")));
    EXPECT_FALSE(kx::hostModuleServices()->GetActiveProject());

    // Replaces the first hook, this time with a name and the unit file type.
    wizardStartedHook() = [](TFleetcoreExpertsUIModule& m) {
        m.PackageFrame().SetCreateModule(true);
        m.ResourceFrame().EditResourceName = QStringLiteral("orders");
        m.ResourceFrame().ResourceFileType = TResourceFileType::UnitFile;
        m.EnablePages();
    };
    // Two steps lead from the package page over the resource page to the endpoints page. That is
    // the last one, because a unit has no database page.
    kx::DialogScript::push(pressing({"Next", "Next", "Finish"}));
    EXPECT_TRUE(ExecutePackageWizard(QStringLiteral("Ornith.Personality")));
    ASSERT_TRUE(kx::hostModuleServices()->GetActiveProject());
    ASSERT_EQ(kx::createdModules().size(), 1);
    EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

// A double click on a radio choice takes it and goes on: to the next page,
// or Finish where no page follows.
void doubleClick(QWidget* Form, const char* Name)
{
    // Looks the button up by object name, so renaming it in the page breaks these tests.
    auto* b = Form->findChild<QRadioButton*>(QString::fromLatin1(Name));
    ASSERT_TRUE(b) << Name;
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the caller can read the new current page
    // on its next line, and the event may live on the stack.
    QCoreApplication::sendEvent(b, &e);
}

TEST_F(SkyholdWizardRunTest, ADoubleClickOnAChoiceGoesOn)
{
    // "Create package with resource": on to the resource page; there, a
    // name and a double click on "Unit": on to the endpoints page (the
    // database page is off for a unit), then Finish.
    QStringList pages;
    kx::DialogAnswer a;
    // The lambda works on the open form and leaves it on the endpoints page; the Finish press that
    // follows ends the run.
    a.onForm = [&](QWidget* Form) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(Form);
        ASSERT_TRUE(form);
        doubleClick(form, "RadioButtonBindPackageWithResource");
        pages << form->CurrentPage()->GetTitle();
        // The name goes in before the second double click, because the resource page is not
        // complete without one.
        form->findChild<QLineEdit*>(QStringLiteral("EditResourceName"))->setText(QStringLiteral("orders"));
        doubleClick(form, "RadioButtonUnit");
        pages << form->CurrentPage()->GetTitle();
    };
    a.press = {"Finish"};
    a.result = mrCancel;
    kx::DialogScript::push(a);
    EXPECT_TRUE(ExecutePackageWizard(QStringLiteral("Ornith.Personality")));
    EXPECT_EQ(pages, (QStringList{QStringLiteral("Resource"), QStringLiteral("Endpoints")}));
    ASSERT_EQ(kx::createdModules().size(), 1);
    // Drops the project and module of the first run, so the checks below can only be met by the
    // second.
    kx::closeAllProjects();
    kx::clearCreatedModules();

    // "Create empty package": no page follows, so the wizard finishes.
    kx::DialogAnswer b;
    // No button is scripted for this run and its result is mrCancel, so ExecutePackageWizard can
    // return true only if the double click itself finished the wizard.
    b.onForm = [](QWidget* Form) { doubleClick(Form, "RadioButtonCreateEmptyPackage"); };
    b.result = mrCancel;
    kx::DialogScript::push(b);
    EXPECT_TRUE(ExecutePackageWizard(QStringLiteral("Ornith.Personality")));
    EXPECT_TRUE(kx::hostModuleServices()->GetActiveProject());
    EXPECT_TRUE(kx::createdModules().isEmpty());
    EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

TEST_F(SkyholdWizardRunTest, TheModuleWizardAddsAResourceWithDatabaseEndpoints)
{
    const IPtr<IOTAProject> project = kx::newProject(dir.filePath(QStringLiteral("Pkg1.oproj")));
    dynamic_cast<TConfigurableProject*>(project.get())->SetPersonality(QStringLiteral("Ornith.Personality"));
    // Opening the project makes it the active one, which is where the wizard adds its module.
    kx::openProject(project);

    // The file type is left at its default, the data module, since a unit would have no database
    // page. The combo text names the connection defined in SetUp, and Refresh is called after it
    // is set.
    wizardStartedHook() = [](TFleetcoreExpertsUIModule& m) {
        m.ResourceFrame().EditResourceName = QStringLiteral("orders");
        m.SetFeatureChecked(TFeature::DBEndPoints, true);
        TFleetcoreDBEndpointsFrame& f = m.DBEndpointsFrame();
        f.ComboText = QStringLiteral("Shop");
        f.Refresh();
    };
    // The database page stops Finish while no table is checked.
    kx::DialogScript::push(pressing({"Next", "Next", "Finish", "Cancel"}));
    EXPECT_FALSE(ExecuteModuleWizard(QStringLiteral("Ornith.Personality")));
    EXPECT_TRUE(kx::createdModules().isEmpty());

    wizardStartedHook() = [](TFleetcoreExpertsUIModule& m) {
        m.ResourceFrame().EditResourceName = QStringLiteral("orders");
        m.SetFeatureChecked(TFeature::DBEndPoints, true);
        TFleetcoreDBEndpointsFrame& f = m.DBEndpointsFrame();
        f.ComboText = QStringLiteral("Shop");
        f.Refresh();
        // Row 0 is Orders, the one table SetUp creates. This tick and the ListClicked after it are
        // all that differs from the hook of the refused run.
        f.SetChecked(0, true);
        f.ListClicked();
    };
    kx::DialogScript::push(pressing({"Next", "Next", "Finish"}));
    EXPECT_TRUE(ExecuteModuleWizard(QStringLiteral("Ornith.Personality")));
    ASSERT_EQ(kx::createdModules().size(), 1);
    // The module records the file of the project it was added to, which tells it apart from one
    // made on its own.
    EXPECT_EQ(kx::createdModules().at(0).ownerFile, project->GetFileName());
    EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

TEST_F(SkyholdWizardRunTest, AModuleWithoutAProjectIsMadeOnItsOwn)
{
    // A name is all that is needed: with the database feature unticked by default, Finish is
    // accepted on the first page.
    wizardStartedHook() = [](TFleetcoreExpertsUIModule& m) {
        m.ResourceFrame().EditResourceName = QStringLiteral("x");
    };
    kx::DialogScript::push(pressing({"Finish"}));
    EXPECT_TRUE(ExecuteModuleWizard(QStringLiteral("Ornith.Personality")));
    ASSERT_EQ(kx::createdModules().size(), 1);
    // An empty owner file is the mark of a module that belongs to no project.
    EXPECT_TRUE(kx::createdModules().at(0).ownerFile.isEmpty());
    EXPECT_TRUE(handled.isEmpty());
}

} // namespace
