// The Pascal personality's traits object and the component creator base.
#include "ornithworkbench/OrnithProject.h"
#include "ornithworkbench/PasReg.h"

#include "hostcore/Folders.h"
#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalCreators.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace PasReg;

namespace {

// Each test gets its own temporary folder and its own traits object, but the host the traits talk
// to is process-wide state. SetUp points the host's folder variables at the temporary folder and
// starts PasReg; TearDown shuts it down and empties the shared registries, so the tests don't
// depend on the order in which they run.
class PasTraitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on paths below a
        // folder that was never created.
        ASSERT_TRUE(dir.isValid());
        // Both variables are set before initialization() so that whatever it looks up already
        // names this folder. They last for the whole process; the next test's SetUp overwrites
        // them with its own folder.
        qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
        qputenv("KPX_BIN_DIR", dir.path().toUtf8());
        PasReg::initialization();
    }
    void TearDown() override
    {
        // The personality is closed first, while the host state it may still refer to exists. The
        // resets that follow clear what a test left behind, such as gallery categories, open
        // projects and icon images, which the next test would otherwise see.
        PasReg::finalization();
        kx::resetGallery();
        kx::resetPersonalityServices();
        kx::resetPascalHostHooks();
        kx::closeAllProjects();
        kx::clearIdentityImages();
    }
    QTemporaryDir dir;
    // This member is built with the fixture, before SetUp sets the folder variables. The traits
    // must therefore work out folder-based paths when they are asked and not in their constructor,
    // or the module paths expected below would not lie in this test's folder.
    IPtr<TPascalPersonalityTraits> traits{new TPascalPersonalityTraits};
};

TEST_F(PasTraitsTest, FileAssociationsAreBuiltOnceWithTheirValues)
{
    // The core package's module "is loaded" and holds one icon.
    const QString core = dir.filePath(hoststr::sOrnithCoreIDEPackage);
    // The file stays empty: opening it for writing is enough to make it exist, and the icon comes
    // from the image set under the same path below. The other package, which .oproj names, gets no
    // file and no image.
    QFile f(core);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    kx::setIdentityImage(core, QStringLiteral("MAINICONPAS"), icon);

    QStringList exts;
    traits->GetExtensions(exts);
    EXPECT_EQ(exts, (QStringList{".ofm", ".opk", ".opkw", ".opr", ".oproj", ".pas"}));
    struct Row {
        const char* ext;
        const char* description;
        int typeId, iconIndex;
        QString module;
    } rows[] = {{".ofm", "Ornith Form", 1706, 1, core},
                {".opk", "Ornith Package", 1707, 2, core},
                {".opkw", "Ornith Package", 1707, 2, core},
                {".opr", "Ornith Project File", 1709, 3, core},
                {".oproj", "Ornith Project File", 1709, 0, dir.filePath(hoststr::sOrnithIDEPackage)},
                {".pas", "Ornith Source File", 1710, 6, core},
                {".PAS", "", 0, -1, ""},
                {".txt", "", 0, -1, ""}};
    // The last two rows pin the answers for an unknown extension: an empty description and module,
    // type 0 and icon index -1. That .PAS is among them shows that the lookup is case-sensitive.
    for (const auto& r : rows) {
        const QString e = QLatin1String(r.ext);
        EXPECT_EQ(traits->GetDescription(e), QLatin1String(r.description)) << r.ext;
        EXPECT_EQ(traits->GetTypeId(e), r.typeId) << r.ext;
        EXPECT_EQ(traits->GetIconIndex(e), r.iconIndex) << r.ext;
        EXPECT_EQ(traits->GetIconModule(e), r.module) << r.ext;
    }
    EXPECT_NE(traits->GetIcon(QStringLiteral(".pas")), 0u);
    EXPECT_EQ(traits->GetIcon(QStringLiteral(".ofm")), 0u);   // no such icon in the module
    EXPECT_EQ(traits->GetIcon(QStringLiteral(".oproj")), 0u); // module not loaded
    EXPECT_EQ(traits->GetIcon(QStringLiteral(".txt")), 0u);
    // By now the table has been consulted 37 times: once for the list, four times for each of the
    // eight rows and four times for icons. One build for all of them proves that it is cached in
    // the object.
    EXPECT_EQ(traits->MapBuilds(), 1);
}

TEST_F(PasTraitsTest, DebugInformationIsWrittenAsTheHostStoresItAndReadWithInheritance)
{
    IPtr<IInterface> none;
    // The variant starts as "x" so that an empty result proves the getter wrote to it. Without a
    // project the getters must answer an empty string and a false value instead of leaving the
    // caller's old content.
    QVariant v = QStringLiteral("x");
    traits->GetDebugInformation(none, v);
    EXPECT_EQ(v.toString(), QString());
    traits->GetDebugInfoInExe(none, v);
    EXPECT_FALSE(v.toBool());

    auto p = kx::newProject(dir.filePath(QStringLiteral("D.oproj")));
    IPtr<IInterface> project(p);
    auto configs = Supports<IProjectBuildConfigurations>(p);
    // The values go straight into the base configuration and are read back through the project, so
    // the getters have to find a value that is held there and not set through the traits
    // themselves.
    configs->BaseConfiguration()->SetValue(QStringLiteral("PQC_DebugInformation"), QStringLiteral("1"));
    configs->BaseConfiguration()->SetBoolean(QStringLiteral("PQC_DebugInfoInExe"), true);
    traits->GetDebugInformation(project, v);
    EXPECT_EQ(v.toString(), QStringLiteral("1"));
    traits->GetDebugInfoInExe(project, v);
    EXPECT_TRUE(v.toBool());

    struct Case {
        QVariant value;
        // What is stored depends on the type of the value: a boolean true becomes "2" and false
        // becomes "0", while the string "1" is kept as "1". A caller that writes true therefore
        // doesn't read the same text as one that writes "1".
        const char* stored;
    } cases[] = {{QVariant(true), "2"}, {QVariant(false), "0"}, {QVariant(QStringLiteral("1")), "1"}};
    for (const auto& c : cases) {
        traits->SetDebugInformation(project, c.value);
        traits->GetDebugInformation(project, v);
        EXPECT_EQ(v.toString(), QLatin1String(c.stored));
    }
    // The flag was true in the base configuration, so reading false afterwards shows that the
    // setter's value wins over the earlier one.
    traits->SetDebugInfoInExe(project, QVariant(false));
    traits->GetDebugInfoInExe(project, v);
    EXPECT_FALSE(v.toBool());
}

TEST_F(PasTraitsTest, DefaultDebuggerByPlatform)
{
    // An empty or unknown platform falls back to the Win32 debugger. The names of the other
    // platforms must match in case: "OSX64" gets its own debugger, but "osx64" ends in the
    // fallback. The simulator shares the debugger of OSX32.
    const QList<QPair<QString, QString>> rows{{"", "VantrelWin32Debugger"},
                                              {"Win32", "VantrelWin32Debugger"},
                                              {"win32", "VantrelWin32Debugger"},
                                              {"WINNX32", "VantrelWin32Debugger"},
                                              {"winiot32", "VantrelWin32Debugger"},
                                              {"OSX32", "VantrelOSX32Debugger"},
                                              {"OSX64", "VantrelOSX64Debugger"},
                                              {"osx64", "VantrelWin32Debugger"},
                                              {"Win64", "VantrelWin64Debugger"},
                                              {"iOSSimulator", "VantrelOSX32Debugger"},
                                              {"iOSDevice32", "VantrelIOS32DeviceDebugger"},
                                              {"iOSDevice64", "VantrelIOS64DeviceDebugger"},
                                              {"Android", "VantrelAndroidDebugger"},
                                              {"Linux32", "VantrelLinux32Debugger"},
                                              {"Linux64", "VantrelLinux64Debugger"},
                                              {"Plan9", "VantrelWin32Debugger"}};
    for (const auto& [platform, id] : rows)
        EXPECT_EQ(traits->GetDefaultDebugger(platform), id) << platform.toStdString();
}

TEST_F(PasTraitsTest, ExtensionsAndLegacyExtensions)
{
    EXPECT_EQ(traits->GetSourceExtension(), QStringLiteral(".pas"));
    EXPECT_EQ(traits->GetHeaderExtension(), QString());
    EXPECT_EQ(traits->GetCompiledUnitExtension(QStringLiteral("x")), QStringLiteral(".ocu"));
    EXPECT_EQ(traits->GetFormExtension(), QStringLiteral(".ofm"));
    EXPECT_EQ(traits->GetProjectExtension(), QStringLiteral(".oproj"));
    EXPECT_EQ(traits->GetProgramExtension(), QStringLiteral(".opr"));
    EXPECT_EQ(traits->GetPackageExtension(), QStringLiteral(".opk"));
    EXPECT_EQ(traits->GetWidePackageExtension(), QStringLiteral(".opkw"));
    EXPECT_EQ(traits->GetPackageSourceExtension(), QStringLiteral(".opk"));
    EXPECT_EQ(traits->GetPackageSymbolExtension(QString()), QStringLiteral(".ocp"));
    EXPECT_EQ(traits->GetContainsFilter(QString()), hoststr::sPasContainsFilter);
    EXPECT_EQ(traits->GetOutputExtension(QStringLiteral("Win32")), QString()); // no active project
    // One list goes through both calls, and the result must hold the entries of both, so the
    // second call has to append and may not clear what the first one put in.
    QStringList legacy;
    traits->GetLegacyProjectExtensions(legacy);
    traits->GetLegacyPackageExtensions(legacy);
    EXPECT_EQ(legacy, (QStringList{".kpxproj", ".opr", ".opkw"}));
    // The project-creation operations of this object answer nothing.
    auto creation = Supports<IProjectCreationTrait>(IPtr<IInterface>(static_cast<IExtensionsTrait*>(traits.get())));
    // This is a fatal check because the next two lines call through the pointer.
    ASSERT_TRUE(creation);
    EXPECT_FALSE(creation->NewProject(nullptr, QStringLiteral("Package")));
    EXPECT_FALSE(creation->OpenProject(QStringLiteral("x.oproj"), TProjectDocument(), {}, {}));
    EXPECT_TRUE(
        Supports<IModulesCreatorFunctionsTrait>(IPtr<IInterface>(static_cast<IExtensionsTrait*>(traits.get()))));
}

TEST_F(PasTraitsTest, PackageAndLibraryNamesMustBePlain)
{
    struct Case {
        const char* type;
        const char* name;
        // Only packages and libraries are held to plain names: the accented letter aborts for
        // those two types, yet passes for an application. The lower-case "library" shows that the
        // type is compared without regard to case.
        bool aborts;
    } cases[] = {{"Package", "Pk\u00E9", true},
                 {"library", "Lib\u00E9", true},
                 {"Package", "Plain", false},
                 {"Application", "App\u00E9", false}};
    for (const auto& c : cases) {
        auto p = kx::newProject(dir.filePath(QStringLiteral("N.oproj")));
        dynamic_cast<TConfigurableProject*>(p.get())->SetApplicationType(QLatin1String(c.type));
        bool aborted = false;
        try {
            // The accented letter takes two bytes in the UTF-8 literal, so the name is decoded
            // with fromUtf8. QLatin1String would make two characters of it and test a different
            // name.
            traits->ValidateProjectName(IPtr<IInterface>(p), QString::fromUtf8(c.name));
        } catch (const EAbort&) {
            // EAbort alone counts as a refusal. Another exception would leave the loop and fail
            // the test, so an unrelated error can't pass for a rejected name.
            aborted = true;
        }
        EXPECT_EQ(aborted, c.aborts) << c.type << " " << c.name;
    }
}

TEST_F(PasTraitsTest, CreatorsByKind)
{
    IPtr<IInterface> projectSource(
        static_cast<IOTAProjectCreator*>(new TPascalConsoleCreator(dir.filePath(QStringLiteral("App.opr")))));
    EXPECT_FALSE(
        traits->GetProjectCreator(QStringLiteral("Application"), projectSource)); // no framework filled the hook
    ::GetProjectCreator() = [](const QString& f) {
        // The exclamation mark is a tracer: "App.opr" coming back as "App.opr!" proves that the
        // creator was made by this hook and that the hook received the source creator's file name
        // unchanged.
        return IPtr<IOTAProjectCreator>(new TPascalConsoleCreator(f + QStringLiteral("!")));
    };
    EXPECT_EQ(traits->GetProjectCreator(QStringLiteral("application"), projectSource)->GetFileName(),
              dir.filePath(QStringLiteral("App.opr!")));
    struct Row {
        const char* kind;
        const char* type;
    } rows[] = {{"Library", "Library"}, {"CONSOLE", "Console"}, {"package", "Package"}};
    for (const auto& r : rows) {
        auto c = traits->GetProjectCreator(QLatin1String(r.kind), projectSource);
        ASSERT_TRUE(c) << r.kind;
        EXPECT_EQ(c->GetCreatorType(), QLatin1String(r.type));
        // For the built-in kinds the extension is replaced, so the source's App.opr becomes
        // App.oproj. The application kind above differs, as its hook gets the name as it is.
        EXPECT_EQ(c->GetFileName(), dir.filePath(QStringLiteral("App.oproj")));
    }
    EXPECT_FALSE(traits->GetProjectCreator(QStringLiteral("Service"), projectSource));
    IPtr<IInterface> moduleSource(static_cast<IOTAModuleCreator*>(
        new TPascalDataModuleCreator(dir.filePath(QStringLiteral("D.pas")), QStringLiteral("Base"))));
    // The kind is valid here but the source is a module creator. A project creator needs a project
    // source, and a mismatch gives null, not an exception; the unit request with a project source
    // further down checks the reverse.
    EXPECT_FALSE(traits->GetProjectCreator(QStringLiteral("Library"), moduleSource));
    EXPECT_EQ(traits->GetModuleCreator(QStringLiteral("unit"), moduleSource)->GetImplFileName(),
              dir.filePath(QStringLiteral("D.pas")));
    EXPECT_EQ(traits->GetModuleCreator(QStringLiteral("Text"), moduleSource)->GetCreatorType(), QStringLiteral("Text"));
    EXPECT_FALSE(traits->GetModuleCreator(QStringLiteral("Form"), moduleSource));
    QStringList formArgs;
    ::GetFormCreator() = [&](const QString& f, const QString& n, const QString& a) {
        // The hook gets the file name, the form name and the ancestor read from the source
        // creator. The source here was made with D.pas and "Base" and has no form name, hence the
        // empty middle entry expected below.
        formArgs = {f, n, a};
        return IPtr<IOTAModuleCreator>(new TPascalUnitCreator(f));
    };
    EXPECT_TRUE(traits->GetModuleCreator(QStringLiteral("Form"), moduleSource));
    EXPECT_EQ(formArgs, (QStringList{dir.filePath(QStringLiteral("D.pas")), QString(), QStringLiteral("Base")}));
    EXPECT_FALSE(traits->GetModuleCreator(QStringLiteral("Unit"), projectSource));
    // An empty name asks for a default one, numbered from 1 and placed in the test's folder.
    EXPECT_EQ(traits->NewUnitCreator(QString())->GetImplFileName(), dir.filePath(QStringLiteral("Unit1.pas")));
    EXPECT_EQ(traits->NewTextCreator(QString())->GetImplFileName(), dir.filePath(QStringLiteral("File1.txt")));
}

TEST_F(PasTraitsTest, DefaultModuleNames)
{
    struct Case {
        const char *file, *form, *base;
        // The kind decides whether a form name is made up. Kinds 1 and 4 fill it in and supply
        // "Form" or "DataModule" as the missing base; with kind 2 the form name stays empty
        // although the file and base equal those of the row above.
        unsigned char kind;
        const char *outFile, *outForm, *outBase, *outUnit;
    } cases[] = {
        // Without a form name the unit name comes first unless it starts with
        // the "Unit" text.
        {"", "", "", 1, "Form1.pas", "Form1Form", "Form", "Form1"},
        {"", "", "", 4, "DataModule1.pas", "DataModule1DataModule", "DataModule", "DataModule1"},
        {"Unit7.pas", "", "Form3", 1, "Unit7.pas", "Form7", "Form3", "Unit7"},
        {"Main.pas", "", "Form", 1, "Main.pas", "MainForm", "Form", "Main"},
        {"Main.pas", "", "Form", 2, "Main.pas", "", "Form", "Main"},
        {"Main.pas", "Given", "Frame", 1, "Main.pas", "Given", "Frame", "Main"},
    };
    for (const auto& c : cases) {
        // An empty file name must stay empty. Joined to the folder it would look like a given
        // name, and the default Form1.pas would not be tested.
        QString file = *c.file ? dir.filePath(QLatin1String(c.file)) : QString();
        QString form = QLatin1String(c.form), base = QLatin1String(c.base), unit, cleared = QStringLiteral("x");
        // The first three strings are read and written in place, while the unit name is purely a
        // result. The last argument is preset to "x" so that the check below can tell that the
        // call emptied it.
        traits->DefaultModuleNames(file, form, base, c.kind, unit, cleared);
        EXPECT_EQ(file, dir.filePath(QLatin1String(c.outFile))) << c.file << c.base;
        EXPECT_EQ(form, QLatin1String(c.outForm)) << c.file << c.base;
        EXPECT_EQ(base, QLatin1String(c.outBase)) << c.file << c.base;
        EXPECT_EQ(unit, QLatin1String(c.outUnit)) << c.file << c.base;
        EXPECT_TRUE(cleared.isEmpty());
    }
}

TEST_F(PasTraitsTest, InheritableCategoriesSitUnderTheRoot)
{
    auto root =
        GalleryCategoryManager()->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), QStringLiteral("New"), 0);
    // The root category is added before these calls because the forms category must end up below
    // it, which the parent check then confirms.
    EXPECT_EQ(traits->GetInheritFormsCategory(), QStringLiteral("OrnithInheritForms"));
    EXPECT_EQ(traits->GetInheritUserControlsCategory(), QStringLiteral("OrnithInheritUserControls"));
    auto forms = GalleryCategoryManager()->FindCategory(QStringLiteral("OrnithInheritForms"));
    ASSERT_TRUE(forms);
    EXPECT_EQ(forms->GetDisplayName(), QStringLiteral("Inheritable Items"));
    EXPECT_EQ(forms->GetParent(), root);
    EXPECT_EQ(GalleryCategoryManager()->FindCategory(QStringLiteral("OrnithInheritUserControls"))->GetDisplayName(),
              QStringLiteral("Inheritable UserControls"));
}

TEST_F(PasTraitsTest, DebuggerTraitValuesAndSearchPath)
{
    EXPECT_EQ(traits->GetLanguage(), 0);
    EXPECT_EQ(traits->GetDefaultLangExceptionCount(), 5);
    TLangException e;
    // Index 4 is the last of the five default exceptions, as counting starts at 0, so this covers
    // the upper end of the range.
    traits->GetDefaultLangException(4, e);
    EXPECT_EQ(e.name, DidUzaDefLangExceptions()[4].name);
    EXPECT_EQ(traits->GetExtraText(), QString());
    EXPECT_EQ(traits->GetDebugFileFilter(), GetCommonDebugFileFilter());
    auto p = kx::newProject(dir.filePath(QStringLiteral("S.oproj")));
    auto configs = Supports<IProjectBuildConfigurations>(p);
    configs->BaseConfiguration()->SetValue(QStringLiteral("PkgDllDir"), QStringLiteral("/kpl"));
    configs->BaseConfiguration()->SetValue(QStringLiteral("OutputDir"), QStringLiteral("/out"));
    // The package output folder comes before the general output folder, and a semicolon joins
    // them. Without a project the path is empty.
    EXPECT_EQ(traits->GetDebugSearchPath(IPtr<IInterface>(p)), QStringLiteral("/kpl;/out"));
    EXPECT_EQ(traits->GetDebugSearchPath(nullptr), QString());
}

TEST_F(PasTraitsTest, IconNameAndToggleAndInstall)
{
    EXPECT_TRUE(traits->GetLargeImage().isNull());
    EXPECT_TRUE(traits->GetSmallImage().isNull());
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    // Images are found by the personality name plus a resource name. Before this call both getters
    // must return null images, so an absent picture is an ordinary answer and not an error.
    kx::setIdentityImage(sOrnithPersonality, QStringLiteral("ORNITHADDIN16"), small);
    EXPECT_EQ(traits->GetSmallImage(), small);
    EXPECT_EQ(traits->GetDisplayName(), OrnithDisplayName);
    EXPECT_FALSE(traits->GetEnabled());
    // The command is enabled by asking this hook each time and not by a stored flag: the same
    // traits object answers false before the hook is set and true right after it.
    kx::activeModuleHasForm() = [] { return true; };
    EXPECT_TRUE(traits->GetEnabled());
    EXPECT_EQ(traits->GetCaption(), QStringLiteral("To&ggle Form/Unit"));
    int toggles = 0, dialogs = 0;
    kx::toggleForm() = [&] { ++toggles; };
    traits->Execute();
    EXPECT_EQ(toggles, 1);
    kx::designPackagesDialog() = [&] { ++dialogs; };
    traits->InstallPackages(); // no active Pascal project with a package list
    EXPECT_EQ(dialogs, 1);
}

// A platform's library page that counts its saves.
class TCountingLibPage : public TDidUzaEnvOptions {
public:
    using TDidUzaEnvOptions::TDidUzaEnvOptions;
    QString PlatformName() override { return QStringLiteral("Linux64"); }
    void SaveOptions() override
    {
        // The save is counted and then passed on to the base class. Without that call nothing
        // would be stored, and the fresh page at the end of the test would have nothing to load.
        ++saves;
        TDidUzaEnvOptions::SaveOptions();
    }
    int saves = 0;
};

TEST_F(PasTraitsTest, CompilerEnvOptionsReadAndSetThePlatformsLibraryPage)
{
    // The addresses are compared, because listeners must be handed the one shared event and not an
    // equal copy.
    EXPECT_EQ(traits->GetLibraryOptionsChangedEvent(), static_cast<void*>(&EvLibraryOptionsChanged()));
    // Without the platform's page nothing is read or written.
    EXPECT_EQ(traits->GetOption(0, QStringLiteral("Linux64")), QString());
    traits->SetOption(0, QStringLiteral("Linux64"), QStringLiteral("lost"));
    TCountingLibPage page;
    // The callback returns a raw pointer to a page on this test's stack. The registration must
    // therefore be removed before the test returns, as the last lines do, or the manager would
    // keep a dangling pointer.
    PlatformManager().RegisterEnvOptions(QStringLiteral("Linux64"), sOrnithPersonality,
                                         [&]() -> TDidUzaEnvOptions* { return &page; });
    // The same page is registered for another personality, and its field 0 is filled by then. An
    // empty answer for OSX64 can thus come only from the personality not matching.
    PlatformManager().RegisterEnvOptions(QStringLiteral("OSX64"), QStringLiteral("Other.Personality"),
                                         [&]() -> TDidUzaEnvOptions* { return &page; });
    page.SetFieldText(10, QStringLiteral("fixed"));
    struct Case {
        int index;
        const char* value;
        // Fields 0 to 9 can be set through the traits. Field 10 can be read but not set, so it
        // keeps the "fixed" that was put on the page directly. Outside that range, as with -1 and
        // 11, writing is ignored and reading gives an empty string.
        const char* read; // what the field reads afterwards
    } cases[] = {
        {0, "/opt/lib", "/opt/lib"}, {9, "nine", "nine"}, {10, "changed", "fixed"}, {-1, "x", ""}, {11, "x", ""}};
    int saves = 0;
    for (const auto& c : cases) {
        traits->SetOption(c.index, QStringLiteral("Linux64"), QLatin1String(c.value));
        EXPECT_EQ(page.saves, ++saves) << c.index; // the page is saved whatever the index
        EXPECT_EQ(traits->GetOption(c.index, QStringLiteral("Linux64")), QLatin1String(c.read)) << c.index;
    }
    // Only this personality's page of the named platform answers.
    EXPECT_EQ(traits->GetOption(0, QStringLiteral("OSX64")), QString());
    EXPECT_EQ(traits->GetOption(0, QStringLiteral("Win64")), QString());
    // What was saved is what the page reads back.
    TCountingLibPage reread;
    // This second page shares no memory with the first, so the values it shows after loading must
    // have passed through the stored options.
    reread.LoadOptions();
    EXPECT_EQ(reread.FieldText(0), QStringLiteral("/opt/lib"));
    EXPECT_EQ(reread.FieldText(9), QStringLiteral("nine"));
    PlatformManager().UnregisterEnvOptions(QStringLiteral("Linux64"), sOrnithPersonality);
    PlatformManager().UnregisterEnvOptions(QStringLiteral("OSX64"), QStringLiteral("Other.Personality"));
}

// The platform services as a test sees them asked.
class TRecordingPlatforms : public TInterfacedObject, public IOTAPlatformServices {
public:
    KX_INTERFACES(IOTAPlatformServices)
    QStringList AllPlatforms() override { return {}; }
    IPtr<IOTAPlatform> GetPlatform(const QString&) override { return {}; }
    bool IsPlatformKnown(const QString&) override { return false; }
    QString GetPlatformDisplayName(const QString&) override { return {}; }
    bool PlatformHasDevices(const QString&, bool) override { return false; }
    QString GetProjectPlatformSDK(const QString& Name, const IPtr<IInterface>& Project) override
    {
        // The entry also notes whether a project came along, since the SDK is a choice made per
        // project. The traits must hand their project on, which gives "sdk Linux64 project".
        asked << QStringLiteral("sdk %1 %2").arg(Name, Project ? QStringLiteral("project") : QStringLiteral("none"));
        return sdk;
    }
    bool PlatformSDKServes(const QString& Name, const QString& SDKName, int Purpose) override
    {
        // The purpose number is recorded as it arrives, so a change to the value the traits pass
        // shows up as a different text, such as "serves Linux64 Linux SDK 12" no longer matching.
        asked << QStringLiteral("serves %1 %2 %3").arg(Name, SDKName).arg(Purpose);
        return serves;
    }
    QString sdk;
    bool serves = false;
    QStringList asked;
};

TEST_F(PasTraitsTest, DeploymentFollowsWhetherTheProjectsSDKServesIt)
{
    EXPECT_TRUE(traits->SupportsDeployment());
    EXPECT_TRUE(traits->SupportsDeploymentView());
    const IPtr<IOTAProject> project =
        kx::newProject(dir.filePath(QStringLiteral("App.oproj")), QStringLiteral("Linux64"));
    // The host's own services: no SDK chosen, or one its SDK services
    // cannot judge, deploys.
    EXPECT_TRUE(traits->ProjectSupportsDeployment(IPtr<IInterface>(project)));
    Supports<IOTAProjectPlatforms>(project)->SetSDK(QStringLiteral("Linux64"), QStringLiteral("Gone SDK"));
    EXPECT_TRUE(traits->ProjectSupportsDeployment(IPtr<IInterface>(project)));

    IPtr<TRecordingPlatforms> platforms(new TRecordingPlatforms);
    const int i = AddOTAExtension(IPtr<IInterface>(static_cast<IOTAPlatformServices*>(platforms.get())));
    // The host's own service has to be hidden, or a lookup could find it instead of the recording
    // one just added.
    kx::setHostServiceHidden(IOTAPlatformServices::IID, true);
    struct Case {
        const char* sdk;
        bool serves, deploys;
        // The first row has no SDK, so the project deploys although serves is false, and the
        // second question is never put. With an SDK the answer of PlatformSDKServes decides alone.
        QStringList asked;
    } cases[] = {{"", false, true, {"sdk Linux64 project"}},
                 {"Linux SDK", true, true, {"sdk Linux64 project", "serves Linux64 Linux SDK 12"}},
                 {"Linux SDK", false, false, {"sdk Linux64 project", "serves Linux64 Linux SDK 12"}}};
    for (const auto& c : cases) {
        platforms->sdk = QLatin1String(c.sdk);
        platforms->serves = c.serves;
        // The log is emptied for each row because the comparison below covers the whole list,
        // including the order of the questions.
        platforms->asked.clear();
        EXPECT_EQ(traits->ProjectSupportsDeployment(IPtr<IInterface>(project)), c.deploys) << c.sdk << c.serves;
        EXPECT_EQ(platforms->asked, c.asked);
    }
    // Both changes reach beyond this test, so they are undone here: the host's service becomes
    // visible again, and the index kept from AddOTAExtension removes the recording one.
    kx::setHostServiceHidden(IOTAPlatformServices::IID, false);
    RemoveOTAExtension(i);
}

TEST_F(PasTraitsTest, CreatePackageMakesAPackageProject)
{
    OrnithProject::IDERegister();
    traits->CreatePackage(dir.filePath(QStringLiteral("NewPkg.oproj")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("NewPkg.oproj"))));
    // One path with the project extension yields two files: the project itself and a package
    // source of the same base name with .opk. The new project also becomes the active one, which
    // is checked next.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("NewPkg.opk"))));
    auto active = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(active);
    EXPECT_TRUE(dynamic_cast<TBaseOrnithPackageProject*>(active.get()));
    OrnithProject::finalization();
}

// A framework's creator as a framework package derives it.
class TTestComponentCreator : public TPascalComponentCreator {
public:
    IPtr<IInterface> CreateComponentV(const QString& A, const QString& B, const QString& C, const QString& D) override
    {
        // Keeping all four arguments in order lets the test detect a swap in the forwarding. The
        // null result is enough, because the caller ignores it.
        args = {A, B, C, D};
        return {};
    }
    QString GetCaptionV() override { return QStringLiteral("Test framework"); }
    TGUID GetComponentsCallbackIdV() override { return TGUID::parse("{11111111-2222-3333-4444-555555555555}"); }
    QString GetClassGroup() override { return QStringLiteral("TControl"); }
    QStringList args;
};

TEST_F(PasTraitsTest, ComponentCreatorForwardsThroughItsVirtualMethods)
{
    IPtr<TTestComponentCreator> object(new TTestComponentCreator);
    auto creator =
        Supports<IFrameworkComponentCreator>(IPtr<IInterface>(static_cast<IFrameworkComponentCreator*>(object.get())));
    ASSERT_TRUE(creator);
    creator->CreateComponent(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
    EXPECT_EQ(object->args, (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(creator->GetCaption(), QStringLiteral("Test framework"));
    EXPECT_EQ(creator->GetComponentsCallbackId(), TGUID::parse("{11111111-2222-3333-4444-555555555555}"));
    // From here to the platform the derived class overrides nothing, so these are the defaults
    // that the base class gives to each framework's creator.
    EXPECT_EQ(creator->GetPackagesCallbackId(), OrnithWin32PackagesCallbackID);
    EXPECT_EQ(creator->GetFileFilter(), PascalUnitFileFilter);
    EXPECT_EQ(creator->GetPackageExtension(), QStringLiteral(".opk"));
    EXPECT_EQ(creator->GetProjectFilter(), hoststr::sOrnithProjectFilter);
    EXPECT_EQ(creator->GetPersonality(), sOrnithPersonality);
    EXPECT_EQ(creator->GetPlatform(), QStringLiteral("WIN"));
    kx::registerComponentClass(
        {QStringLiteral("TPersistThing"), QStringLiteral("PersistUnit"), QStringLiteral("TPersistent")});
    kx::registerComponentClass({QStringLiteral("TButtonish"), QStringLiteral("Buttons"), QStringLiteral("TControl")});
    // This class belongs to a group that is neither the creator's own nor TPersistent. It must be
    // missing from the list, and asking for its unit gives an empty string even though it is
    // registered.
    kx::registerComponentClass({QStringLiteral("TOther"), QStringLiteral("Other"), QStringLiteral("TFmxObject")});
    QStringList list;
    creator->GetRegisteredComponents(list);
    EXPECT_EQ(list, (QStringList{"TButtonish", "TPersistThing"}));
    // The creator's own class group is searched first and TPersistent second. That second search
    // is what brings TPersistThing into the list.
    EXPECT_EQ(kx::lastComponentSearchGroups(), (QStringList{"TControl", "TPersistent"}));
    EXPECT_EQ(creator->GetUnitFromComponent(QStringLiteral("TButtonish")), QStringLiteral("Buttons"));
    EXPECT_EQ(creator->GetUnitFromComponent(QStringLiteral("TOther")), QString());
}

} // namespace
