// The Pascal personality's registration: titles, splash, the personality
// core (environment, services, gallery, filters, traits, desktop hook,
// package upgrade file), the New items and their visibility, the main-form
// hooks and shutdown.
#include "ornithworkbench/PasReg.h"
#include "ornithworkbench/OrnithProject.h"

#include "hostcore/Folders.h"
#include "hostcore/HostEvents.h"
#include "hostcore/Registrations.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalCreators.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "ornithhostcore/PascalSymbolCompiler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Runs the personality's registration inside the test process and reads the result back from the
// host's shared state: splash screen, personality services, gallery, host settings and the log of
// registrations. Tests call start() for the registration itself and fire the main-form events
// separately, because the about entry and the option pages depend on the main form. All of that
// state outlives a test, so TearDown takes it down again. Images of one plain colour let a test
// tell which image ended up in which place.
QImage solid(QRgb colour)
{
    QImage i(4, 4, QImage::Format_ARGB32);
    i.fill(colour);
    return i;
}

// Tests that need special images, an upgrade file or a hidden service must arrange them before
// calling start(), since registration reads them then.
class PasRegTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both directories point at the temporary one. Tests put Ornith.upg there and expect the
        // names of new files below it.
        qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
        qputenv("KPX_BIN_DIR", dir.path().toUtf8());
    }
    // The order matters. The titles have to be filled before registration puts one on the splash
    // screen. The project's creation trait is registered before the traits object, which is why
    // its three ids come first in the trait list.
    void start()
    {
        PasReg::initialization();
        OrnithProject::IDERegister();
        PasReg::IDERegister();
    }
    // Runs after tests that never called start() and after tests that have already shut down, so
    // the main-form event and both finalizations have to bear being called again. The main form
    // goes first, while the package is still registered, and the shared host state is reset after
    // the finalizations.
    void TearDown() override
    {
        kx::mainFormDestroyed();
        PasReg::finalization();
        OrnithProject::finalization();
        kx::resetGallery();
        kx::resetPersonalityServices();
        kx::resetOrnithHostState();
        kx::resetPascalHostHooks();
        kx::closeAllProjects();
        kx::clearIdentityImages();
        // Makes the service visible again for the next test, whether or not this one hid it.
        kx::setHostServiceHidden(IOTACommandSearchServices::IID, false);
        kx::clearRegistrations();
        // Registration adds this variable to the shared environment list.
        EnvironmentList().RemoveVariable(QStringLiteral("ORNITH"));
    }
    QTemporaryDir dir;
};

TEST_F(PasRegTest, TitlesAreFilledAtStartAndClearedAtShutdown)
{
    PasReg::initialization();
    // The escape is the registered-trademark sign, followed by one blank.
    EXPECT_EQ(PasReg::ProductTitle, QStringLiteral("Vantrel\u00AE ") + OrnithDisplayName);
    EXPECT_EQ(PasReg::CommercialProductTitle, QStringLiteral("Vantrel\u00AE ") + OrnithComercialDisplayName);
    EXPECT_EQ(PasReg::ProductDisplayName, OrnithDisplayName);
    EXPECT_EQ(PasReg::PascalUnitFileFilter,
              OrnithDisplayName + QStringLiteral(" unit (*.pas)|*.pas|Any file (*.*)|*.*"));
    // The versioned titles are built on the plain ones: the title, a blank, the version prefix and
    // the version number.
    EXPECT_EQ(PasReg::VersionedProductTitle,
              PasReg::ProductTitle + QStringLiteral(" ") + CoreProductVersionPrefix + CoreProductVersion);
    EXPECT_EQ(PasReg::VersionedCommercialProductTitle,
              PasReg::CommercialProductTitle + QStringLiteral(" ") + CoreProductVersionPrefix + CoreProductVersion);
    PasReg::finalization();
    // One plain and one versioned title stand for the rest.
    EXPECT_TRUE(PasReg::ProductTitle.isEmpty());
    EXPECT_TRUE(PasReg::VersionedCommercialProductTitle.isEmpty());
}

TEST_F(PasRegTest, RegistrationFillsSplashPersonalityServicesAndHostSettings)
{
    // The three colours differ in their red value, 1 to 3, so two images that changed places would
    // fail the checks below.
    kx::setIdentityImage(sOrnithPersonality, QStringLiteral("ORNITHMAINICON"), solid(qRgb(1, 0, 0)));
    kx::setIdentityImage(sOrnithPersonality, QStringLiteral("ORNITHSPLASH"), solid(qRgb(2, 0, 0)));
    kx::setIdentityImage(sOrnithPersonality, QStringLiteral("ORNITHSPLASHADDIN24PNG"), solid(qRgb(3, 0, 0)));
    QFile upg(dir.filePath(QStringLiteral("Ornith.upg")));
    ASSERT_TRUE(upg.open(QIODevice::WriteOnly));
    upg.write("[Packages]\nOldPkg=NewPkg\n");
    // The file is closed so that its text is on disk before registration reads it.
    upg.close();
    start();

    EXPECT_EQ(SplashScreen().ProductIcon(), solid(qRgb(1, 0, 0)));
    EXPECT_EQ(SplashScreen().Splash(), solid(qRgb(2, 0, 0)));
    ASSERT_EQ(SplashScreen().Lines().size(), 1);
    // The splash line shows the commercial title with its version, while the about entry uses the
    // plain product title.
    EXPECT_EQ(SplashScreen().Lines()[0].caption, PasReg::VersionedCommercialProductTitle);
    EXPECT_EQ(SplashScreen().Lines()[0].image, solid(qRgb(3, 0, 0)));

    EXPECT_EQ(EnvironmentList().Value(QStringLiteral("ORNITH")), ExpandRootMacro(RootMacro()));
    EXPECT_TRUE(PersonalityServices()->PersonalityExists(sOrnithPersonality));
    // The creation trait's three ids, then the traits object's sixteen; the
    // host's compiler and run-time packages traits beside them.
    QList<TGUID> ids = PersonalityServices()->TraitIds(sOrnithPersonality);
    // removeAll returns how many entries it took out, so a result of 1 also proves that the id was
    // listed just once. Taking out both host traits leaves 19 ids, the three and the sixteen.
    ASSERT_EQ(ids.removeAll(ICompilerTrait::IID), 1);
    ASSERT_EQ(ids.removeAll(IOTARuntimePackagesTrait::IID), 1);
    ASSERT_EQ(ids.size(), 19);
    // Skipping the creation trait's three ids leaves the traits object's own list, compared in
    // order as well as in content.
    EXPECT_EQ(ids.mid(3), PasReg::PersonalityTraitIds());
    // Index 3 is the first id that belongs to the traits object.
    const auto first = PersonalityServices()->GetTrait(sOrnithPersonality, ids[3]);
    for (const TGUID& id : PasReg::PersonalityTraitIds()) {
        auto t = PersonalityServices()->GetTrait(sOrnithPersonality, id);
        // Pointers to different interfaces of one object need not be equal. Both sides are
        // therefore asked for the same interface, and equal answers mean that one object stands
        // behind the ids.
        EXPECT_EQ(Supports<IExtensionsTrait>(t), Supports<IExtensionsTrait>(first)) << id.toString().toStdString();
    }
    // The creation trait stays the project trait (the traits object only answers nil).
    EXPECT_TRUE(dynamic_cast<OrnithProject::TOrnithProjectCreationTrait*>(
        Supports<IProjectCreationTrait>(PersonalityServices()->GetTrait(sOrnithPersonality, IProjectCreationTrait::IID))
            .get()));

    const TOrnithHostSettings& host = OrnithHostSettings();
    EXPECT_EQ(host.tnSinglesStr, QStringLiteral("&Singles"));
    EXPECT_EQ(host.tnExtendedsStr, QStringLiteral("&Extendeds"));
    EXPECT_EQ(host.ProjectCompileAllMenuCaption, hoststr::sProjectCompileAll);
    EXPECT_EQ(host.ReadWriteBlockFilter, hoststr::sPasReadWriteBlockFilter);
    EXPECT_EQ(host.SaveFilter, hoststr::sPasSaveFilter);
    EXPECT_TRUE(host.RegisterNonActiveXProc);
    ASSERT_TRUE(host.PackageUpgrade);
    // The default is an empty string, so the expected name can only come from the file written
    // above.
    EXPECT_EQ(host.PackageUpgrade->ReadString(QStringLiteral("Packages"), QStringLiteral("OldPkg"), QString()),
              QStringLiteral("NewPkg"));
    EXPECT_EQ(kx::projectOptionsClasses(sOrnithPersonality),
              (QStringList{QStringLiteral("TProjOptsManager"), QStringLiteral("TPackageProjOptsManager")}));
    EXPECT_EQ(kx::projectImports(), QStringList{sOrnithPersonality + QStringLiteral(" ") + OrnithDisplayName});
    // Registration makes exactly one call to the common part; the calls for the directories follow
    // when the main form is created.
    EXPECT_EQ(kx::commonPasRegCalls(), QStringList{QStringLiteral("CommonRegister Ornith.Personality")});

    // The desktop-form hook hides the form's options menu.
    ASSERT_TRUE(host.InitializeForm);
    // The hook finds the menu by its object name, so a bare widget with a child of that name is
    // enough of a form.
    QWidget form;
    auto* menu = new QWidget(&form);
    menu->setObjectName(QStringLiteral("OptionsMenu"));
    menu->show();
    host.InitializeForm(&form);
    EXPECT_FALSE(menu->isVisible());
    // Nothing is checked after this call: a null form simply has to be accepted.
    host.InitializeForm(nullptr);
}

TEST_F(PasRegTest, RuntimePackagesTraitAnswersWhatTheConfigurationNames)
{
    start();
    const auto trait = PersonalityTrait<IOTARuntimePackagesTrait>(sOrnithPersonality);
    ASSERT_TRUE(trait) << "deployment asks every Pascal project for its run-time packages";
    const IPtr<IOTAProject> project =
        kx::newProject(dir.filePath(QStringLiteral("P.oproj")), QStringLiteral("Linux64"));
    const auto configs = Supports<IProjectBuildConfigurations>(project);
    ASSERT_TRUE(configs);
    TBuildConfiguration* debug = configs->Configuration(QStringLiteral("Debug"));
    ASSERT_TRUE(debug);
    // The list starts with a leftover entry to show that the call empties it even when it answers
    // false.
    QStringList packages{QStringLiteral("stale")};
    EXPECT_FALSE(trait->GetRuntimePackages(IPtr<IInterface>(project.get()), QStringLiteral("Debug"),
                                           QStringLiteral("Linux64"), packages, true, true))
        << "without UsePackages the project links no run-time package";
    EXPECT_TRUE(packages.isEmpty());
    // The two settings sit on different levels: the switch on Debug's Linux64 values, the names on
    // the base configuration. The trait has to combine them through inheritance.
    debug->PlatformConfiguration(QStringLiteral("Linux64"))->SetBoolean(QStringLiteral("UsePackages"), true);
    // The blanks around names and the empty piece between the two semicolons are there on purpose:
    // "rtl; loom;;net " must come out as rtl, loom and net.
    configs->BaseConfiguration()->SetValue(QStringLiteral("PQC_UsePackage"), QStringLiteral("rtl; loom;;net "));
    EXPECT_TRUE(trait->GetRuntimePackages(IPtr<IInterface>(project.get()), QStringLiteral("Debug"),
                                          QStringLiteral("Linux64"), packages, true, true));
    EXPECT_EQ(packages, (QStringList{QStringLiteral("rtl"), QStringLiteral("loom"), QStringLiteral("net")}));
    // Release inherits the package names from the base, but the switch was set under Debug alone.
    EXPECT_FALSE(trait->GetRuntimePackages(IPtr<IInterface>(project.get()), QStringLiteral("Release"),
                                           QStringLiteral("Linux64"), packages, true, true))
        << "another configuration does not inherit the Debug platform value";
    // An unknown configuration name answers false and does not fall back to the base
    // configuration.
    EXPECT_FALSE(trait->GetRuntimePackages(IPtr<IInterface>(project.get()), QStringLiteral("Nope"),
                                           QStringLiteral("Linux64"), packages, true, true));
    // A null project also answers false.
    EXPECT_FALSE(trait->GetRuntimePackages(IPtr<IInterface>(), QStringLiteral("Debug"), QStringLiteral("Linux64"),
                                           packages, true, true));
}

TEST_F(PasRegTest, MissingImagesAndUpgradeFileGiveEmptyValues)
{
    start();
    EXPECT_TRUE(SplashScreen().ProductIcon().isNull());
    EXPECT_TRUE(SplashScreen().Splash().isNull());
    // The splash is shown once even though there is no image to put on it.
    EXPECT_EQ(SplashScreen().SplashShownCount(), 1);
    // The upgrade table exists without its file and is merely empty, so reading it needs no check
    // for a missing file.
    ASSERT_TRUE(OrnithHostSettings().PackageUpgrade);
    EXPECT_TRUE(OrnithHostSettings().PackageUpgrade->GetStrings().isEmpty());
}

TEST_F(PasRegTest, CategoriesRootFirstAndItemsWithTheirCategoriesAndOperations)
{
    start();
    const auto cats = GalleryCategoryManager()->GetCategories();
    // Other categories may follow, but the personality's five must be the first ones and in this
    // order.
    ASSERT_GE(cats.size(), 5);
    EXPECT_EQ(cats[0]->GetIDString(), QStringLiteral("Kestrix.Ornith.New"));
    EXPECT_FALSE(cats[0]->GetParent());
    EXPECT_EQ(cats[0]->GetDisplayName(), hoststr::sNewOrnithProjects);
    const QStringList children{QStringLiteral("Kestrix.Ornith.Windows"), QStringLiteral("Kestrix.Ornith.MultiDevice"),
                               QStringLiteral("Kestrix.Ornith.IndividualFiles"),
                               QStringLiteral("Kestrix.Ornith.Database")};
    for (int i = 0; i < children.size(); ++i) {
        // The index is shifted by one because the root category holds position 0.
        EXPECT_EQ(cats[i + 1]->GetIDString(), children[i]);
        EXPECT_EQ(cats[i + 1]->GetParent()->GetIDString(), QStringLiteral("Kestrix.Ornith.New"));
        EXPECT_EQ(cats[i + 1]->GetImageIndex(), 0);
    }
    // One row for each item, in the order of registration, since the rows are compared with the
    // items by index.
    struct Row {
        const char* id;
        const char* className;
        QStringList categories;
        const char* icon;
        bool usesOperations;
    } rows[] = {
        {"NewOrnithConsoleApp", "TNewConsoleApplication", {"Kestrix.Ornith.New"}, "NEWCONSOLE", false},
        {"NewOrnithDll",
         "TNewLibrary",
         {"Kestrix.Ornith.New", "Kestrix.Ornith.Windows", "Kestrix.Ornith.MultiDevice"},
         "NEWDLL",
         false},
        {"NewOrnithPackage",
         "TNewPackage",
         {"Kestrix.Ornith.New", "Kestrix.Ornith.Windows", "Kestrix.Ornith.MultiDevice"},
         "NEWPACKAGE",
         false},
        {"NewOrnithComponent", "TNewComponent", {"Kestrix.Ornith.IndividualFiles"}, "NEWCOMP", true},
        {"NewOrnithUnit", "TNewUnit", {"Kestrix.Ornith.IndividualFiles"}, "NEWUNIT", true},
        {"NewOrnithThread", "TNewThread", {"Kestrix.Ornith.IndividualFiles"}, "NEWTHREAD", true},
        {"NewOrnithDataModule",
         "TNewOrnithDataModule",
         {"Kestrix.Ornith.IndividualFiles", "Kestrix.Ornith.Database"},
         "NEWDATA",
         true},
    };
    const auto items = RegisteredNewItems();
    // Exactly seven are expected, so a newly registered item also needs a row above.
    ASSERT_EQ(items.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(items[i].id, QLatin1String(rows[i].id));
        EXPECT_EQ(items[i].className, QLatin1String(rows[i].className));
        EXPECT_EQ(items[i].categories, rows[i].categories);
        EXPECT_EQ(items[i].icon, QLatin1String(rows[i].icon));
        EXPECT_EQ(items[i].usesOperations, rows[i].usesOperations);
        if (rows[i].usesOperations) {
            // The mask has the run-wizard bit and no other. Items that do not use operations are
            // registered with a flag instead, which the other branch checks.
            EXPECT_EQ(items[i].operations, 1u << gioRunWizard);
        } else {
            EXPECT_TRUE(items[i].lastFlag);
        }
    }
    EXPECT_EQ(items[0].description, QStringLiteral("A command-line app"));
    EXPECT_EQ(items[2].description, QStringLiteral("A smart dynamically loaded library, carrying extra metadata"));
    // The inherited data module is the project-form template of the personality.
    auto tmpl = CreateProjFormTemplate(sOrnithPersonality, QStringLiteral("None"));
    ASSERT_TRUE(tmpl);
    // The form name given to the template comes out as the ancestor of the new module, which makes
    // it an inherited data module.
    tmpl->FormName = QStringLiteral("MainData");
    auto creator = tmpl->GetModuleCreator();
    ASSERT_TRUE(creator);
    EXPECT_EQ(creator->GetAncestorName(), QStringLiteral("MainData"));
}

TEST_F(PasRegTest, ItemVisibilityFollowsTheActiveProjectsPersonality)
{
    start();
    // The expected visibility differs by item. The component needs exactly "Ornith.Personality",
    // so the lower-case spelling hides it, while unit and thread accept that spelling and Corvane
    // as well. An unrelated personality hides all three, and with no active project all three are
    // offered.
    struct Case {
        const char* personality; // null: no active project
        bool component, unit, thread;
    } cases[] = {{nullptr, true, true, true},
                 {"Ornith.Personality", true, true, true},
                 {"Corvane.Personality", false, true, true},
                 {"ornith.personality", false, true, true},
                 {"Other.Personality", false, false, false}};
    for (const auto& c : cases) {
        // Closing the project of the previous round leaves the new one as the only candidate for
        // the active project, or none at all in the first round.
        kx::closeAllProjects();
        if (c.personality) {
            auto p = kx::newProject(dir.filePath(QStringLiteral("X.oproj")));
            // The personality is set before the project is opened, so the project is already of
            // that kind when it becomes active.
            dynamic_cast<TConfigurableProject*>(p.get())->SetPersonality(QLatin1String(c.personality));
            kx::openProject(p);
        }
        const QStringList visible = VisibleNewItems(QStringLiteral("Kestrix.Ornith.IndividualFiles"));
        EXPECT_EQ(visible.contains(QStringLiteral("NewOrnithComponent")), c.component)
            << (c.personality ? c.personality : "none");
        EXPECT_EQ(visible.contains(QStringLiteral("NewOrnithUnit")), c.unit)
            << (c.personality ? c.personality : "none");
        EXPECT_EQ(visible.contains(QStringLiteral("NewOrnithThread")), c.thread)
            << (c.personality ? c.personality : "none");
    }
}

TEST_F(PasRegTest, ItemsMakeTheirCreators)
{
    start();
    // Text files: the first name no open module has, counting from 1.
    const QString first = dir.filePath(QStringLiteral("File1.txt"));
    EXPECT_EQ(PasReg::FirstFreeTextFileName(), first);
    // With File1.txt and File2.txt both open, the next free number is 3.
    kx::addOpenDocModule(first);
    kx::addOpenDocModule(dir.filePath(QStringLiteral("File2.txt")));
    PasReg::TNewTextFile text;
    EXPECT_EQ(text.GetModuleCreator()->GetImplFileName(), dir.filePath(QStringLiteral("File3.txt")));
    // A preset name is used as it stands, even outside the directory used for generated names.
    text.FileName = QStringLiteral("/x/given.txt");
    EXPECT_EQ(text.GetModuleCreator()->GetImplFileName(), QStringLiteral("/x/given.txt"));

    // Units: a unique "Unit" name, or the preset one.
    PasReg::TNewUnit unit;
    // Units count from 1 too, in the same directory.
    EXPECT_EQ(unit.GetModuleCreator()->GetImplFileName(), dir.filePath(QStringLiteral("Unit1.pas")));
    unit.FileName = dir.filePath(QStringLiteral("Mine.pas"));
    EXPECT_EQ(unit.GetModuleCreator()->GetImplFileName(), dir.filePath(QStringLiteral("Mine.pas")));

    // Threads: cancelled gives nothing; confirmed passes the second name first.
    PasReg::TNewThread thread;
    // No answer to the dialog has been set yet, which counts as cancelled.
    EXPECT_FALSE(thread.GetModuleCreator());
    // Returning true stands for confirming the dialog. The first string is the thread's name and
    // the second its class name, as the two checks below show.
    kx::threadModuleDialog() = [](QString& a, QString& b) {
        a = QStringLiteral("Worker thread");
        b = QStringLiteral("TWorker");
        return true;
    };
    auto creator = thread.GetModuleCreator();
    auto* t = dynamic_cast<TPascalThreadModuleCreator*>(creator.get());
    // The names are readable only on the concrete creator class, so the test stops here if the
    // creator is of another kind.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ClassName(), QStringLiteral("TWorker"));
    EXPECT_EQ(t->ThreadName(), QStringLiteral("Worker thread"));

    PasReg::TNewOrnithDataModule data;
    // Without a template the ancestor is the plain "DataModule".
    EXPECT_EQ(data.GetModuleCreator()->GetAncestorName(), QStringLiteral("DataModule"));

    // The component item runs the New Component wizard for the personality.
    QStringList runs;
    // Replaces the wizard with a recorder, so the test sees how often it ran and for which
    // personality.
    kx::newComponentWizard() = [&](const QString& p) { runs << p; };
    PasReg::TNewComponent().Execute();
    EXPECT_EQ(runs, QStringList{sOrnithPersonality});

    // Project items.
    PasReg::TNewPackage package;
    package.PresetProjectFileName = dir.filePath(QStringLiteral("Pk.oproj"));
    // The preset project name reaches the creator unchanged.
    EXPECT_EQ(package.GetProjectCreator()->GetFileName(), dir.filePath(QStringLiteral("Pk.oproj")));
    EXPECT_EQ(package.ProjectType(), QStringLiteral("Package"));
    EXPECT_EQ(package.Personality(), sOrnithPersonality);
    PasReg::TNewConsoleApplication console;
    EXPECT_EQ(console.GetProjectCreator()->GetCreatorType(), QStringLiteral("Console"));
    EXPECT_EQ(PasReg::TNewLibrary().GetProjectCreator()->GetCreatorType(), QStringLiteral("Library"));
}

TEST_F(PasRegTest, MainFormHooksAddAndRemoveAboutEntryAndOptionPages)
{
    kx::setIdentityImage(sOrnithPersonality, QStringLiteral("ORNITHADDIN32PNG"), solid(qRgb(9, 9, 9)));
    start();
    // Only this event adds the about entry; start() alone does not.
    kx::fireMainFormCreated();
    // An index of zero or more means that the entry was added and is the handle for removing it. A
    // negative one means there is nothing to remove.
    ASSERT_GE(PasReg::AboutEntryIndex, 0);
    const auto entries = kx::aboutBoxEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, PasReg::VersionedProductTitle);
    EXPECT_EQ(entries[0].image, solid(qRgb(9, 9, 9)));
    EXPECT_EQ(kx::commandSearchPages().size(), 1);
    // The first logged call was made by start() and is skipped, which leaves the two that create
    // directories, in order.
    EXPECT_EQ(kx::commonPasRegCalls().mid(1),
              (QStringList{QStringLiteral("CommonCreateDirectories Ornith.Personality true 1"),
                           QStringLiteral("CommonCreateDirectories Ornith.Personality false 2")}));
    kx::mainFormDestroyed();
    EXPECT_TRUE(kx::aboutBoxEntries().isEmpty());
    EXPECT_TRUE(kx::commandSearchPages().isEmpty());
    // The index goes back to negative, so a second main-form shutdown does not remove an entry
    // again.
    EXPECT_LT(PasReg::AboutEntryIndex, 0);
    EXPECT_EQ(kx::commonPasRegCalls().last(), QStringLiteral("CommonUnregister Ornith.Personality"));
}

TEST_F(PasRegTest, WithoutCommandSearchNoOptionPagesAndNoAboutEntryNothingIsRemoved)
{
    // The service has to be hidden before registration and the main-form event look for it.
    kx::setHostServiceHidden(IOTACommandSearchServices::IID, true);
    start();
    // An entry of another product stays when ours was never added.
    auto about = Supports<IOTAAboutBoxServices>(KestrixIDEServices());
    const int other = about->AddPluginInfo(QStringLiteral("Other"), QString(), QImage());
    // Sets the state of a personality that never added its entry, whatever ran before.
    PasReg::AboutEntryIndex = -1;
    // The hook is called directly, without the main-form event, so that nothing else takes part in
    // the removal.
    PasReg::OrnithPostDestroy();
    // The one remaining entry is the other product's: a negative index must not be passed on as
    // something to remove.
    EXPECT_EQ(kx::aboutBoxEntries().size(), 1);
    about->RemovePluginInfo(other);
    kx::fireMainFormCreated();
    // With the service hidden, creating the main form still works and just adds no pages.
    EXPECT_TRUE(kx::commandSearchPages().isEmpty());
}

TEST_F(PasRegTest, ShutdownLeavesNothingRegistered)
{
    start();
    kx::fireMainFormCreated();
    // Makes sure there was something to remove; otherwise the empty list below would prove
    // nothing.
    EXPECT_FALSE(kx::registrations().isEmpty());
    // The main form goes first, then the two finalizations, in the same order as in TearDown.
    kx::mainFormDestroyed();
    PasReg::finalization();
    OrnithProject::finalization();
    QStringList left;
    // Collects kind and name, so that a failure lists what was left behind and not just how many
    // entries.
    for (const auto& r : kx::registrations()) left << r.kind + QStringLiteral(": ") + r.name;
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
    // The host settings outlive the personality, so the desktop-form hook has to be cleared or the
    // host would still call into code that has shut down.
    EXPECT_FALSE(OrnithHostSettings().InitializeForm);
}

} // namespace
