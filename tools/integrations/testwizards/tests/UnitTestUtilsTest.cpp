// The routines of the unit-test wizards: personality names, paths, unique
// names on a real folder, names with separators, "progid:" paths, project
// options (defines, unit folders, the host application), the project
// group's names, and the engine loaded once through the managed add-in
// loader and tried again after a failed load.
#include "TestWizardsSupport.h"

#include "testkit/TestkitTest.h"

#include "hostcore/Folders.h"
#include "hostcore/Settings.h"
#include "hostdesign/ProjectModel.h"
#include "hostdotnet/ManagedAddIns.h"
#include "rtl/Paths.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace UnitTestUtils;

namespace {

// Exercises the helper routines under the wizards, from plain string functions to ones that need a
// folder, a project or the engine. The string routines run through tables of cases; personality
// names are converted both ways, with C++ as the one short name that is not simply the id without
// its suffix. The other tests share a fixture that gives each a temporary folder and afterwards
// closes the projects and stops the units. The engine tests depend on that cleanup, as they expect
// no manager left from an earlier test.
TEST(UnitTestPersonalities, ShortAndFullNames)
{
    const struct {
        const char *id, *shortName;
    } cases[] = {{"Ornith.Personality", "Ornith"},
                 {"OrnithDotNet.Personality", "OrnithDotNet"},
                 {"CSharp.Personality", "CSharp"},
                 {"Corvane.Personality", "C++"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractBasePersonalityName(c.id), c.shortName);
        EXPECT_EQ(GetPersonalityFullName(c.shortName), c.id);
    }
    EXPECT_EQ(ExtractBasePersonalityName(".Personality"), ".Personality"); // the suffix must follow a first character
    EXPECT_EQ(ExtractBasePersonalityName("Plain"), "Plain");
}

TEST(UnitTestNames, BaseNamesCodeModulesAndPaths)
{
    EXPECT_EQ(ExtractBaseName("/src/app/Unit1.pas"), "Unit1");
    // Both kinds of separator are understood on any platform, because project files may carry
    // Windows paths.
    EXPECT_EQ(ExtractBaseName("C:\\src\\App.kpxproj"), "App");
    // The extension is compared without regard to case, and a C++ file does not count as a code
    // module.
    EXPECT_TRUE(IsCodeModule("/a/U.PAS"));
    EXPECT_TRUE(IsCodeModule("/a/U.cs"));
    EXPECT_FALSE(IsCodeModule("/a/U.cpp"));
    const struct {
        QStringList parts;
        // The index of the last part to use, not the number of parts: three parts go with 2.
        int last;
        bool trailing;
        const char* path;
    } cases[] = {
        {{"/opt/kx", "bin", "runner"}, 2, false, "/opt/kx/bin/runner"},
        {{"/opt/kx/", "", "runner"}, 2, false, "/opt/kx/runner"},
        {{"", "", "runner"}, 2, true, "runner/"},
        {{"/opt/kx", "src/"}, 1, true, "/opt/kx/src/"},
        {{"C:\\kx\\", "src"}, 1, false, "C:\\kx\\src"},
    };
    // Empty parts are skipped and a separator already there is not doubled, so "/opt/kx/", "" and
    // "runner" give "/opt/kx/runner". A closing backslash counts as a separator too.
    for (const auto& c : cases) EXPECT_EQ(AssemblePath(c.parts, c.last, c.trailing), c.path) << c.path;
}

class UnitTestUtilsTest : public ::testing::Test {
protected:
    // Also runs after a failed assertion, so neither projects nor the engine reach the next test.
    void TearDown() override
    {
        kx::closeAllProjects();
        twtest::stopUnits();
    }
    QTemporaryDir dir;
};

TEST_F(UnitTestUtilsTest, UniqueNamesOnARealFolder)
{
    const QString folder = dir.path();
    // With false the bare name is tried first, and it is still free here.
    EXPECT_EQ(MakeUniqueDirectoryName(folder, "Test", false), folder + "/Test");
    QDir().mkpath(folder + "/Test1");
    // With true a number is always added: "Test" is free, but the answer is "Test2" because
    // "Test1" is taken.
    EXPECT_EQ(MakeUniqueDirectoryName(folder, "Test", true), folder + "/Test2");
    QDir().mkpath(folder + "/Test2");
    // The routine only proposes a name, so the test has to create the folder itself to make it
    // taken.
    QDir().mkpath(folder + "/Test");
    EXPECT_EQ(MakeUniqueDirectoryName(folder, "Test", false), folder + "/Test3");
    EXPECT_EQ(MakeUniqueProjectName(folder, "AppTests"), "AppTests");
    // The temporary QFile closes at once and leaves an empty file, which is enough to take the
    // name.
    QFile(folder + "/AppTests.kpxproj").open(QIODevice::WriteOnly);
    QFile(folder + "/AppTests2.opr").open(QIODevice::WriteOnly);
    // The .opr file takes its name as well as the .kpxproj file does, so 2 is passed over.
    // "AppTests1" is free but is not proposed.
    EXPECT_EQ(MakeUniqueProjectName(folder, "AppTests"), "AppTests3");
    // The path is given without an extension.
    EXPECT_TRUE(ProjectExists(folder + "/AppTests"));
    EXPECT_FALSE(ProjectExists(folder + "/Nothing"));
}

TEST_F(UnitTestUtilsTest, NamesWithPathSeparatorsAreRefused)
{
    // Covers both separators, alone and in a climbing path, the two dot names, and the empty name,
    // for folders and projects alike.
    for (const char* name : {"../up", "a/b", "a\\b", "..", ".", ""}) {
        EXPECT_THROW(MakeUniqueDirectoryName(dir.path(), name, false), EUnitTestNameError) << name;
        EXPECT_THROW(MakeUniqueProjectName(dir.path(), name), EUnitTestNameError) << name;
    }
}

TEST_F(UnitTestUtilsTest, ProgIdsAnswerFromTheSettingsStore)
{
    auto& store = kx::SettingsStore::instance();
    // The path is stored under the id's key as the value "open", which is where the expansion
    // looks it up.
    store.setValue(ProgIDKey("Kx.InBin"), "open", kx::SettingsValue::string("/opt/kxunit/Bin/runner"));
    store.setValue(ProgIDKey("Kx.Plain"), "open", kx::SettingsValue::string("/opt/tools/runner"));
    // The file name is dropped and then a last folder called "Bin": "/opt/kxunit/Bin/runner" gives
    // "/opt/kxunit/". The next path has no such folder and loses only its file name.
    EXPECT_EQ(ExpandProgIDToPath("progid:Kx.InBin"), "/opt/kxunit/");
    EXPECT_EQ(ExpandProgIDToPath("progid:Kx.Plain"), "/opt/tools/");
    // An unknown id gives an empty path and no exception, so callers have to test for it.
    EXPECT_EQ(ExpandProgIDToPath("progid:Kx.Unknown"), "");
    // Text without the "progid:" prefix is taken as a path and only gets its closing separator.
    EXPECT_EQ(ExpandProgIDToPath("/opt/fw"), "/opt/fw/");
    EXPECT_EQ(ExpandProgIDToPath(""), "");
}

TEST_F(UnitTestUtilsTest, DefinesAreWholeEntries)
{
    const auto project = kx::newProject(dir.filePath("App.kpxproj"));
    const IPtr<IInterface> p(project.get());
    const struct {
        const char *before, *define, *after;
    } cases[] = {
        {"", "FOO", "FOO"},
        {"FOOBAR", "FOO", "FOOBAR;FOO"}, // mended: a longer define holding FOO is not FOO
        {"FOO", "FOOBAR", "FOO;FOOBAR"},
        {"A;FOO;B", "FOO", "A;FOO;B"}, // present: never twice
        {"A;", "FOO", "A;FOO"},
    };
    for (const auto& c : cases) {
        // The option is overwritten for each case, so one project can serve them all without
        // earlier defines showing through.
        Supports<ICustomProjectOptionValues>(Supports<ICustomProject>(project)->GetOptions())
            ->SetValue("Defines", c.before);
        AddConditionalDefineToProject(p, c.define);
        // In the last case the list already ends in a separator, and none is added: "A;" and "FOO"
        // give "A;FOO".
        EXPECT_EQ(ProjectOption(p, "Defines"), c.after) << c.before << " + " << c.define;
    }
}

TEST_F(UnitTestUtilsTest, UnitFoldersOutputFolderAndHostApplication)
{
    const auto project = kx::newProject(dir.filePath("App.kpxproj"));
    const IPtr<IInterface> p(project.get());
    AddUnitDirToProject(p, "/opt/kxunit/src");
    EXPECT_EQ(ProjectOption(p, "UnitDir"), ";/opt/kxunit/src"); // kept: ";" before the first folder
    // The same folder with a closing separator counts as present, so the path stays as it was.
    AddUnitDirToProject(p, "/opt/kxunit/src/");
    EXPECT_EQ(ProjectOption(p, "UnitDir"), ";/opt/kxunit/src");
    AddUnitDirToProject(p, "/opt/other");
    EXPECT_EQ(ProjectOption(p, "UnitDir"), ";/opt/kxunit/src;/opt/other");
    SetProjectUnitOutputDir(p, ".");
    EXPECT_EQ(ProjectOption(p, "PQC_DcuOutput"), ".");
    SetProjectHostApplication(p, "/opt/kxunit/bin/kxunitgui");
    const auto parameters = Supports<IOTADebuggerParameters>(Supports<ICustomProject>(project)->GetOptions());
    // Fatal, because the pointer is used right below.
    ASSERT_TRUE(parameters);
    EXPECT_EQ(parameters->GetHostApplication(), "/opt/kxunit/bin/kxunitgui");
    // Setting the host application also sets its run parameters to the target's file name, without
    // the folder.
    EXPECT_EQ(parameters->GetRunParams(),
              ExtractFileName(Supports<ICustomProject>(project)->GetOptions()->GetTargetName()));
    EXPECT_FALSE(parameters->GetRunParams().contains('/'));
}

TEST_F(UnitTestUtilsTest, ProjectNamesByKind)
{
    const auto app = kx::newProject(dir.filePath("App.kpxproj"));
    const auto tests = kx::newProject(dir.filePath("AppTests.kpxproj"));
    const auto lone = kx::newProject(dir.filePath("Lone.kpxproj"));
    // The settings handler is attached before the project is opened, as the kinds below are
    // decided from its settings.
    for (const auto& p : {app, tests, lone}) {
        twtest::attachSettings(p);
        kx::openProject(p);
    }
    // Only these two are linked; Lone keeps empty settings and so stands for a project of no kind.
    AssignTestProjectSettings(tests, app, "KxUnit", "Console");
    const struct {
        // A set of bits, so kinds can be combined, as the last case does with ptNone and ptTest.
        TUnitTestProjectTypes types;
        QStringList names;
    } cases[] = {
        {utBit(ptAny), {"App", "AppTests", "Lone"}},
        {utBit(ptTest), {"AppTests"}},
        // A source project's own node names its test project, not a source.
        {utBit(ptSource), {}},
        {utBit(ptNone), {"App", "Lone"}},
        {utBit(ptNone) | utBit(ptTest), {"App", "AppTests", "Lone"}},
    };
    for (const auto& c : cases) {
        QStringList names;
        // The return value must agree with the length of the list that was filled.
        EXPECT_EQ(GetProjectNames(names, c.types), c.names.size());
        EXPECT_EQ(names, c.names) << c.types;
    }
    EXPECT_EQ(GetOTAProject(tests->GetFileName()).get(), tests.get());
    EXPECT_FALSE(GetOTAProject(dir.filePath("None.kpxproj")));
    // The expected personality is that of Lone, the last project opened.
    EXPECT_EQ(GetActiveProjectPersonality(false), Supports<ICustomProject>(lone)->GetPersonality());
}

// ---- the engine ---------------------------------------------------------------------------

TEST_F(UnitTestUtilsTest, TheEngineLoadsOnceAndIsInitializedWithTheHostsFolders)
{
    const auto manager = UnitTestManager();
    ASSERT_TRUE(manager);
    // The second call must return the same object, which shows that the engine was not loaded
    // again.
    EXPECT_EQ(UnitTestManager().get(), manager.get());
    // Asked for after the manager, once the engine is loaded.
    const auto test = Supports<ITestkitTest>(KestrixIDEServices());
    ASSERT_TRUE(test);
    // The template folder is handed over with a closing separator, the application data folder
    // without one.
    EXPECT_EQ(test->TemplateFolder(), fnTemplateDir() + "/");
    EXPECT_EQ(test->AppDataFolder(), fnAppDataDir());
    IPtr<IUnitTestFramework> framework;
    // The lower-case name must find KxUnit too, so the lookup ignores case.
    ASSERT_EQ(manager->FindFramework("kxunit", framework), S_OK);
    ASSERT_TRUE(framework);
    // Makes the next FindFramework call return a failure, which UTCheck has to turn into an
    // exception.
    test->FailNext("FindFramework");
    EXPECT_THROW(UTCheck(manager->FindFramework("KxUnit", framework), "FindFramework"), EUnitTestCallError);
}

TEST_F(UnitTestUtilsTest, AMissingEngineIsNamedAndTheNextUseTriesAgain)
{
    QTemporaryDir empty;
    // Kept so that the variable can be put back; a null array means it was not set at all.
    const QByteArray bin = qgetenv("KPX_BIN_DIR");
    qputenv("KPX_BIN_DIR", QFile::encodeName(empty.path()));
    try {
        UnitTestManager();
        ADD_FAILURE() << "no error without the engine";
    } catch (const Exception& e) {
        // The message must name the full path that was tried, so a user can see where the engine
        // was expected.
        EXPECT_TRUE(e.Message().contains(empty.path() + "/testkit.so")) << e.Message().toStdString();
    }
    // A failed load must leave no half-made manager behind, or the next use would not try again.
    EXPECT_FALSE(HasUnitTestManager());
    // The real folder has to be back before the last check, which loads the engine. An unset
    // variable is removed again, not set to an empty value.
    if (bin.isNull()) qunsetenv("KPX_BIN_DIR");
    else qputenv("KPX_BIN_DIR", bin);
    EXPECT_TRUE(UnitTestManager());
}

TEST_F(UnitTestUtilsTest, AFailedInitializationKeepsTheManager)
{
    // Loaded by hand first, since the failure can only be armed through the engine's own test
    // interface, and that has to happen before UnitTestManager initializes it.
    ManagedAddInLoader()->LoadAssembly(fnBinDir() + "/testkit.dll");
    Supports<ITestkitTest>(KestrixIDEServices())->FailNext("InitializeEngine");
    EXPECT_THROW(UnitTestManager(), EUnitTestCallError);
    // Unlike a failed load, a failed initialization does not throw the manager away.
    EXPECT_TRUE(HasUnitTestManager());
    // The failure was armed for one call only, so the next use goes through.
    EXPECT_NO_THROW(UnitTestManager());
}

TEST_F(UnitTestUtilsTest, TheFrameworkListHoldsThePersonalitysFrameworks)
{
    QComboBox combo;
    PopulateFrameworkList(&combo, "Corvane.Personality", "");
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), "KxCppUnit");
    EXPECT_FALSE(combo.isEnabled()); // one framework: nothing to choose
    // Filling the list again removes the earlier entries, and a preferred framework that does not
    // belong to the personality is not added.
    PopulateFrameworkList(&combo, "CSharp.Personality", "KxUnit");
    EXPECT_EQ(combo.count(), 0);
    PopulateFrameworkList(&combo, "Ornith.Personality", "Missing");
    ASSERT_EQ(combo.count(), 1);
    // A preferred name that is not in the list falls back to the first entry, so something is
    // selected.
    EXPECT_EQ(combo.currentIndex(), 0);
}

} // namespace
