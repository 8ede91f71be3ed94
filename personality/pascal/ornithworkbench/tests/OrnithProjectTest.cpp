// The Pascal project types and the ".oproj" project file: creation through
// the personality's traits, the main-source discovery, reading and writing
// the file items, real project files round-tripped in a private folder
// (checked by xmllint and compiled by fpc where they are plain Pascal), and
// damaged or hostile project files.
#include "ornithworkbench/OrnithProject.h"
#include "ornithworkbench/PasReg.h"

#include "hostdesign/MSBuildEval.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectFileWriter.h"
#include "hostdesign/ProjectModules.h"
#include "kxtest/QtPrinters.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalCreators.h"
#include "ornithhostcore/PascalHostHooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace OrnithProject;

namespace {

// Creates the missing parent folders first, so a test can name a nested path such as
// src/PkgUnit.pas directly. The file is truncated, and the QFile destructor flushes and closes it
// on return, so the project code can read the text at once. A failed open is recorded as a fatal
// failure but returns only from this helper; the calling test goes on.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

// A file that cannot be opened answers an empty array, the same as an empty file. The checks that
// look for text in the result therefore also fail when a save produced no file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Null when the project is of another class. Callers dereference the result directly, so pass it
// only projects that come from the Pascal creation and open functions. The pointer holds no
// reference: the IPtr it was taken from must outlive its use.
TBaseOrnithProject* base(const IPtr<IOTAProject>& p) { return dynamic_cast<TBaseOrnithProject*>(p.get()); }

// "<item> <path relative to the folder>" of each entry, in order.
QStringList entries(const IPtr<IOTAProject>& p, const QString& folder)
{
    QStringList r;
    for (const auto& e : base(p)->ContainerList()) {
        QString name = e->FileName;
        // The slash belongs to the prefix test, so with the folder /t/a a file /t/ab/x.pas is not
        // cut. Files outside the folder keep their full path, which is how tests recognise them.
        if (name.startsWith(folder + QLatin1Char('/'))) name = name.mid(folder.size() + 1);
        QString meta;
        // Each pair is appended in the order the container yields it, which makes that order part
        // of what the tests compare. A form unit reads "PQCReference Main.pas Form=MainForm
        // FormType=ofm".
        for (const auto& [k, v] : e->Metadata) meta += QStringLiteral(" %1=%2").arg(k, v);
        r << e->ItemName + QLatin1Char(' ') + name + meta;
    }
    return r;
}

// Has xmllint parse the file for its verdict only (--noout) and without fetching anything from the
// network (--nonet). The parser's error text goes to out, so a failing check can show it.
bool wellFormed(const QString& file, QString* out)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
    // Also false when xmllint could not be started, so a machine without it fails these tests
    // instead of skipping them. In that case out is left untouched and the failure message is
    // blank.
    if (!p.waitForFinished(30000)) return false;
    *out = QString::fromUtf8(p.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash of xmllint is ruled out
    // first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder
// and a fresh registration. The registered traits, the open projects and the upgrader are shared
// by the whole process, which is why TearDown has to put them back.
class OrnithProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        // Set before IDERegister so that whatever reads the variable during or after registration
        // already gets the private folder.
        qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
        IDERegister();
    }
    void TearDown() override
    {
        // Must bear a second call: the registration test runs finalization itself and then still
        // passes through here.
        finalization();
        kx::closeAllProjects();
        kx::resetPersonalityServices();
        // The upgrade test installs a lambda that captures one of its locals by reference. An
        // empty function replaces it here, so that no later open calls into a variable that is
        // gone.
        kx::setProjectUpgrader({});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Fetches the trait from the service instead of constructing one, so the tests use the object
    // that IDERegister registered. It gives no usable trait after finalization.
    IPtr<IProjectCreationTrait> creation() const
    {
        return Supports<IProjectCreationTrait>(
            PersonalityServices()->GetTrait(sOrnithPersonality, IProjectCreationTrait::IID));
    }
    // Deletes the folder with its contents when the fixture is destroyed. That comes after
    // TearDown, so the projects are closed before their files vanish.
    QTemporaryDir dir;
};

TEST_F(OrnithProjectTest, RegistersOneCreationTraitUnderThreeIdsInOrder)
{
    const QList<TGUID> ids = PersonalityServices()->TraitIds(sOrnithPersonality);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], IProjectCreationTrait::IID);
    EXPECT_EQ(ids[1], IDefaultOptionsTrait::IID);
    EXPECT_EQ(ids[2], IMSBProjectCreationTrait::IID);
    const auto a = PersonalityServices()->GetTrait(sOrnithPersonality, ids[0]);
    // Pointers to different interfaces of one object need not be equal. Each answer is therefore
    // converted to the same interface before the comparison, which then shows that the three ids
    // lead to one object.
    for (const TGUID& id : ids)
        EXPECT_EQ(Supports<IProjectCreationTrait>(PersonalityServices()->GetTrait(sOrnithPersonality, id)),
                  Supports<IProjectCreationTrait>(a));
    finalization();
    EXPECT_TRUE(PersonalityServices()->TraitIds(sOrnithPersonality).isEmpty());
}

TEST_F(OrnithProjectTest, ProjectTypeChoosesTheClassAsEachOperationCompares)
{
    auto trait = creation();
    auto msb = Supports<IMSBProjectCreationTrait>(trait);
    // One package creator serves all the cases, including "Application". Since that case must not
    // give a package project, the type string decides the class and the kind of creator does not.
    IPtr<IInterface> creator(
        static_cast<IOTAProjectCreator*>(new TPascalPackageCreator(path(QStringLiteral("P.oproj")))));
    // The lower-case "package" row is the one that separates the operations: NewProject and
    // CreateProject ignore case, while LoadProject compares exactly and makes a project that is no
    // package. Aligning the comparisons would change which class a loaded file gets.
    struct Case {
        const char* type;
        bool viaNew, viaCreate, viaLoad; // a package project?
    } cases[] = {{"Package", true, true, true},
                 {"package", true, true, false},
                 {"Application", false, false, false},
                 {"", false, false, false}};
    for (const auto& c : cases) {
        const QString type = QLatin1String(c.type);
        auto isPackage = [](const IPtr<IInterface>& p) {
            return dynamic_cast<TOrnithPackageProject*>(Supports<IOTAProject>(p).get()) != nullptr;
        };
        EXPECT_EQ(isPackage(trait->NewProject(creator, type)), c.viaNew) << c.type;
        EXPECT_EQ(isPackage(msb->CreateProject(creator, type, QString(), TProjectDocument())), c.viaCreate) << c.type;
        EXPECT_EQ(
            isPackage(msb->LoadProject(path(QStringLiteral("P.oproj")), type, TProjectDocument(), TProjectDocument())),
            c.viaLoad)
            << c.type;
    }
}

TEST_F(OrnithProjectTest, ProjectClassesAnswerTheirFixedValues)
{
    // No creator is passed: for NewProject the type string is enough to choose the class.
    auto p = Supports<IOTAProject>(creation()->NewProject(nullptr, QStringLiteral("Application")));
    auto* project = dynamic_cast<TOrnithProject*>(p.get());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetPersonality(), sOrnithPersonality);
    EXPECT_EQ(project->Targets(), MSBTargetLocation() + QStringLiteral("Tovrin.Ornith.Targets;") + fnUserToolsFile());
    EXPECT_EQ(project->GetFilter(), hoststr::sOrnithProjectFilter + QStringLiteral("|") + hoststr::sAnyFile);
    // The twin is made once and answers the list updater and the style.
    EXPECT_EQ(project->GetModuleIntf(), project->GetModuleIntf());
    EXPECT_TRUE(Supports<IProjectStyle>(p));
    EXPECT_TRUE(Supports<IProjectListUpdater>(p));
    // The options handler is installed: page 19 stays while MSBuild is supported.
    auto handler = Supports<IProjectOptionsHandler>(p);
    ASSERT_TRUE(handler);
    QList<int> pages{18, 19, 20};
    handler->FilterPages(pages);
    EXPECT_EQ(pages, (QList<int>{18, 19, 20}));
    project->SetSupportMSBuild(false);
    QList<int> pages2{18, 19, 20};
    // A handler is built directly on the project after MSBuild support was switched off. It reads
    // the switch from the project and edits the list in place, so 18, 19, 20 becomes 18, 20 with
    // the order kept.
    TOrnithProjectOptionsHandler(project).FilterPages(pages2);
    EXPECT_EQ(pages2, (QList<int>{18, 20}));
    // Package projects have no options handler.
    auto pkg = Supports<IOTAProject>(creation()->NewProject(nullptr, QStringLiteral("Package")));
    EXPECT_FALSE(Supports<IProjectOptionsHandler>(pkg));
    EXPECT_FALSE(Supports<IProjectStyle>(pkg));
}

TEST_F(OrnithProjectTest, DefaultOptionsAreMadeOnceAndRestored)
{
    auto trait = Supports<IDefaultOptionsTrait>(creation());
    auto options = Supports<IProjectOptions>(trait->GetDefaultOptions());
    ASSERT_TRUE(options);
    EXPECT_EQ(Supports<IProjectOptions>(trait->GetDefaultOptions()), options);
    // The change and the check after the restore both go through the pointer fetched earlier.
    // Reading "2" again through it means that the restore resets the existing options object, so
    // holders of that object see the defaults without fetching it again.
    options->SetValue(QStringLiteral("PQC_DebugInformation"), QStringLiteral("0"));
    trait->RestoreDefaultOptions();
    EXPECT_EQ(options->GetValue(QStringLiteral("PQC_DebugInformation")), QStringLiteral("2"));
}

TEST_F(OrnithProjectTest, MainSourceIsFoundInOrderAndWrittenBack)
{
    // Each row lists the files beside Demo.oproj and the one that must win. Demo.opr comes before
    // Demo.opk, and Demo.opkw comes before Demo.opk. The flag says whether the opened project is a
    // TOrnithProject, which holds only when the .opr was found; with no source at all it is false.
    struct Case {
        QStringList present;
        const char* expected; // empty: none
        bool program;
    } cases[] = {{{"Demo.opr", "Demo.opk"}, "Demo.opr", true},
                 {{"Demo.opkw", "Demo.opk"}, "Demo.opkw", false},
                 {{"Demo.opk"}, "Demo.opk", false},
                 {{}, "", false}};
    int n = 0;
    for (const auto& c : cases) {
        // Every case gets its own folder, case1 to case4, because the search looks at neighbouring
        // files and a source left by an earlier case would change the result.
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        QDir().mkpath(folder);
        // All the files get the same package text, even Demo.opr. The first case still expects a
        // program project, so the class follows from the file extension and not from the source's
        // contents.
        for (const QString& f : c.present) writeText(folder + QLatin1Char('/') + f, "package Demo;\nend.\n");
        const QString file = folder + QStringLiteral("/Demo.oproj");
        writeText(file, "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"/>");
        auto p = OpenOrnithProject(file);
        ASSERT_TRUE(p) << c.expected;
        const QString expected = *c.expected ? folder + QLatin1Char('/') + QLatin1String(c.expected) : QString();
        EXPECT_EQ(base(p)->MainSource(), expected);
        EXPECT_EQ(dynamic_cast<TOrnithProject*>(p.get()) != nullptr, c.program) << c.expected;
        // Looks at the document in memory, before any save: opening alone must have put the found
        // name into the personality's node. It is stored without the folder, as "Demo.opr", while
        // MainSource() answers the full path.
        TXmlIniFile ini(GetPersonalityNode(base(p)->MSBuildDocument().Root(), sOrnithPersonality, false));
        EXPECT_EQ(ini.ReadString(QStringLiteral("Source"), QStringLiteral("MainSource")), QLatin1String(c.expected));
    }
}

TEST_F(OrnithProjectTest, StoredMainSourceWinsOverNeighbours)
{
    // Demo.opr has the project's own name and would be found by the search, so the test passes
    // only if the stored entry is consulted first. The class follows the stored name too:
    // Other.opk gives a package project.
    writeText(path(QStringLiteral("Demo.opr")), "program Demo;\nbegin\nend.\n");
    writeText(path(QStringLiteral("Other.opk")), "package Other;\nend.\n");
    writeText(path(QStringLiteral("Demo.oproj")),
              "<Project><ProjectExtensions><KestrixProject><Ornith.Personality><Source><Source "
              "Name=\"MainSource\">Other.opk</Source>"
              "</Source></Ornith.Personality></KestrixProject></ProjectExtensions></Project>");
    auto p = OpenOrnithProject(path(QStringLiteral("Demo.oproj")));
    EXPECT_EQ(base(p)->MainSource(), path(QStringLiteral("Other.opk")));
    EXPECT_TRUE(dynamic_cast<TOrnithPackageProject*>(p.get()));
}

TEST_F(OrnithProjectTest, UpgradedProjectIsAnsweredAsItIs)
{
    writeText(path(QStringLiteral("Old.oproj")), "<Project/>");
    // Built with the host's plain factory, so the object is known before the open. The comparison
    // of pointers below then shows that the upgrader's result is handed out itself, neither
    // wrapped nor loaded again from the file.
    IPtr<IOTAProject> upgraded = kx::newProject(path(QStringLiteral("Old.oproj")));
    kx::setProjectUpgrader([&](const QString&) { return IPtr<IInterface>(upgraded); });
    EXPECT_EQ(OpenOrnithProject(path(QStringLiteral("Old.oproj"))), upgraded);
}

TEST_F(OrnithProjectTest, ReaderSkipsConfigurationsAndTheCompileItemAndMakesEntriesForTheOtherItems)
{
    // The uses clause decides which PQCReference items survive the open. Main and Shared are named
    // here, Gone is not, so Gone.pas yields no entry. The test writes none of the units to disk,
    // so a missing file is not the reason an item is dropped.
    writeText(
        path(QStringLiteral("Demo.opr")),
        "program Demo;\nuses\n  Main in 'Main.pas' {MainForm},\n  Shared in '../shared/Shared.pas';\nbegin\nend.\n");
    writeText(path(QStringLiteral("Demo.oproj")),
              R"X(<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <ItemGroup>
    <OrnithCompile Include="$(MainSource)"><MainSource>MainSource</MainSource></OrnithCompile>
    <PQCReference Include="Main.pas"><Form>MainForm</Form><FormType>ofm</FormType></PQCReference>
    <PQCReference Include="..\shared\Shared.pas"/>
    <PQCReference Include="Gone.pas"/>
    <None Include="docs\readme.txt"><ContainerId>None</ContainerId></None>
    <None Include="..\..\secret.txt"/>
    <BuildConfiguration Include="Base"><Key>Base</Key></BuildConfiguration>
  </ItemGroup>
</Project>)X");
    auto p = OpenOrnithProject(path(QStringLiteral("Demo.oproj")));
    const QString folder = QDir(dir.path()).absolutePath();
    // The entries keep the order of the items in the file, and backslashes in Include come back as
    // forward slashes. The compile item and the build configuration leave no entry. The two files
    // outside the folder show their full cleaned path, because the helper finds no prefix to cut.
    EXPECT_EQ(entries(p, folder),
              (QStringList{QStringLiteral("PQCReference Main.pas Form=MainForm FormType=ofm"),
                           QStringLiteral("PQCReference ")
                               + QDir::cleanPath(folder + QStringLiteral("/../shared/Shared.pas")),
                           QStringLiteral("None docs/readme.txt ContainerId=None"),
                           QStringLiteral("None ") + QDir::cleanPath(folder + QStringLiteral("/../../secret.txt"))}));
    // The ContainerId child is kept twice: among the metadata, as the list above shows, and in the
    // entry's own field. Index 2 is readme.txt, after the two units.
    EXPECT_EQ(base(p)->ContainerList()[2]->ContainerId, QStringLiteral("None"));
    EXPECT_TRUE(base(p)->Warnings().isEmpty());
    // The file stores no main source, so opening had to find Demo.opr and note it in the document.
    // That alone must not mark the project as modified, or merely opening it would call for a
    // save.
    EXPECT_FALSE(p->GetModified());
    // An item outside the project's folder is the project's too: a save
    // keeps it.
    base(p)->Save();
    auto again = OpenOrnithProject(path(QStringLiteral("Demo.oproj")));
    EXPECT_EQ(entries(again, folder), entries(p, folder));
}

TEST_F(OrnithProjectTest, ProgramProjectRoundTripsThroughRealFiles)
{
    const QString file = path(QStringLiteral("Console1.oproj"));
    IPtr<IOTAProjectCreator> creator(new TPascalConsoleCreator(file));
    auto p = CreateMSBProject(creator, sOrnithPersonality, QStringLiteral("Console"), false);
    ASSERT_TRUE(p);
    EXPECT_EQ(kx::hostModuleServices()->GetActiveProject(), p);
    const QString main = path(QStringLiteral("Console1.opr"));
    // Nothing has been saved yet, so creating the project is what writes the main source. The
    // lines below rely on this when they read and edit it.
    ASSERT_TRUE(QFile::exists(main));
    // The user adds a unit with a form: the main source names it.
    writeText(path(QStringLiteral("Unit1.pas")), "unit Unit1;\ninterface\nimplementation\nend.\n");
    QByteArray source = readBytes(main);
    // Depends on the exact line breaks and indent of the generated source, since replace does
    // nothing without a match. Unit1 would then be absent from the uses clause, and the reader
    // would drop its entry when the project is opened again.
    source.replace("uses\n  SysUtils;", "uses\n  SysUtils,\n  Unit1 in 'Unit1.pas';");
    writeText(main, source);
    auto* b = base(p);
    IPtr<TFileEntry> unit(new TFileEntry(path(QStringLiteral("Unit1.pas")), QStringLiteral("PQCReference")));
    unit->Metadata = {{QStringLiteral("Form"), QStringLiteral("Form1")}};
    b->AddToContainerList(unit);
    // A None item is not checked against the main source and needs no file on disk: logo.png is
    // never created, yet its entry must come back after the save.
    b->AddToContainerList(
        IPtr<TFileEntry>(new TFileEntry(path(QStringLiteral("res/logo.png")), QStringLiteral("None"))));
    b->Save();

    QString lint;
    EXPECT_TRUE(wellFormed(file, &lint)) << lint.toStdString();
    const QByteArray first = readBytes(file);
    EXPECT_TRUE(first.contains("<MainSource>Console1.opr</MainSource>")) << first.constData();
    EXPECT_TRUE(first.contains("<OrnithCompile Include=\"$(MainSource)\">\n      <MainSource>MainSource</MainSource>"))
        << first.constData();
    EXPECT_TRUE(first.contains("<PQCReference Include=\"Unit1.pas\">\n      <Form>Form1</Form>")) << first.constData();
    EXPECT_TRUE(first.contains("<None Include=\"res\\logo.png\"/>")) << first.constData();
    EXPECT_TRUE(first.contains("<BuildConfiguration Include=\"Debug\">")) << first.constData();

    auto again = OpenOrnithProject(file);
    ASSERT_TRUE(dynamic_cast<TOrnithProject*>(again.get()));
    EXPECT_EQ(base(again)->MainSource(), main);
    EXPECT_EQ(base(again)->GetApplicationType(), QStringLiteral("Console"));
    EXPECT_EQ(entries(again, dir.path()), entries(p, dir.path()));
    // Opening wrote the guessed main source into the personality's node;
    // from then on saving gives the same bytes.
    base(again)->Save();
    // The first save and this one may differ, because the stored main source entry is added by the
    // open between them. The stable state starts here, so the third round is compared with these
    // bytes and not with the first ones.
    const QByteArray second = readBytes(file);
    EXPECT_TRUE(second.contains("<Source Name=\"MainSource\">Console1.opr</Source>")) << second.constData();
    auto third = OpenOrnithProject(file);
    EXPECT_EQ(entries(third, dir.path()), entries(p, dir.path()));
    base(third)->Save();
    EXPECT_EQ(QString::fromUtf8(readBytes(file)), QString::fromUtf8(second));
}

// The host's Save and Save All write a Pascal project as it writes itself
// (IOTAProjectFileWriter): the entries the user added reach the file and
// the project is no longer modified.
TEST_F(OrnithProjectTest, TheHostsSaveWritesTheProjectAsItWritesItself)
{
    const QString file = path(QStringLiteral("Console1.oproj"));
    IPtr<IOTAProjectCreator> creator(new TPascalConsoleCreator(file));
    auto p = CreateMSBProject(creator, sOrnithPersonality, QStringLiteral("Console"), false);
    ASSERT_TRUE(p);
    base(p)->AddToContainerList(
        IPtr<TFileEntry>(new TFileEntry(path(QStringLiteral("Unit1.pas")), QStringLiteral("PQCReference"))));
    // Marked explicitly, so that the cleared flag further down can be credited to WriteProjectFile
    // and not to a project that was unmodified all along.
    p->MarkModified();
    const auto writer = Supports<IOTAProjectFileWriter>(p);
    ASSERT_TRUE(writer);
    writer->WriteProjectFile();
    EXPECT_FALSE(p->GetModified());
    const QByteArray written = readBytes(file);
    EXPECT_TRUE(written.contains("Unit1.pas")) << written.constData();
    EXPECT_TRUE(written.contains("<AppType>Console</AppType>")) << written.constData();
}

TEST_F(OrnithProjectTest, PackageProjectKeepsRequiredPackagesAsWrittenAndContainedUnitsRelative)
{
    const QString file = path(QStringLiteral("Pkg1.oproj"));
    writeText(path(QStringLiteral("src/PkgUnit.pas")), "unit PkgUnit;\ninterface\nimplementation\nend.\n");
    // The text with an apostrophe goes into generated Pascal source. The later open has to parse
    // that source to list the unit and both packages, so a badly quoted text would show up as
    // missing entries.
    TPackageInfo info{file,
                      QStringLiteral("Demo's package"),
                      {QStringLiteral("rtl"), QStringLiteral("loom")},
                      {QStringLiteral("src/PkgUnit.pas")}};
    writeText(path(QStringLiteral("Pkg1.opk")),
              TPascalPackageSourceCreator(info).NewProjectSource(QStringLiteral("Pkg1")).toUtf8());
    IPtr<IOTAProjectCreator> creator(new TPascalPackageCreator(file));
    auto created = CreateMSBProject(creator, sOrnithPersonality, QStringLiteral("Package"), false);
    ASSERT_TRUE(created);
    base(created)->Save();
    // The package's entries come from its source; reopen to see them.
    auto p = OpenOrnithProject(file);
    ASSERT_TRUE(dynamic_cast<TOrnithPackageProject*>(p.get()));
    // Contained units come first, then the required packages, each in source order. A required
    // package is a bare name with .ocp appended, "rtl" becoming "rtl.ocp"; it gets no folder,
    // because it is not a file of this project.
    EXPECT_EQ(entries(p, dir.path()),
              (QStringList{QStringLiteral("PQCReference src/PkgUnit.pas"), QStringLiteral("PQCPkgReference rtl.ocp"),
                           QStringLiteral("PQCPkgReference loom.ocp")}));
    base(p)->Save();
    const QByteArray text = readBytes(file);
    EXPECT_TRUE(text.contains("<PQCReference Include=\"src\\PkgUnit.pas\"/>")) << text.constData();
    EXPECT_TRUE(text.contains("<PQCPkgReference Include=\"rtl.ocp\"/>")) << text.constData();
    QString lint;
    EXPECT_TRUE(wellFormed(file, &lint)) << lint.toStdString();
    auto again = OpenOrnithProject(file);
    EXPECT_EQ(entries(again, dir.path()), entries(p, dir.path()));
}

// The package list of a Pascal project: its modules, the packages it
// requires, and the install-packages path of the personality through it.
TEST_F(OrnithProjectTest, PackageListAnswersModulesAndInstallsThePackage)
{
    // The list of design packages belongs to the process, not to the fixture. Emptying it first
    // makes sure that a package found later was installed by this test.
    kx::clearDesignPackages();
    const QString file = path(QStringLiteral("Pkg2.oproj"));
    writeText(path(QStringLiteral("src/PkgUnit.pas")), "unit PkgUnit;\ninterface\nimplementation\nend.\n");
    TPackageInfo info{file,
                      QStringLiteral("Pkg2"),
                      {QStringLiteral("rtl"), QStringLiteral("loom")},
                      {QStringLiteral("src/PkgUnit.pas")}};
    writeText(path(QStringLiteral("Pkg2.opk")),
              TPascalPackageSourceCreator(info).NewProjectSource(QStringLiteral("Pkg2")).toUtf8());
    base(CreateMSBProject(IPtr<IOTAProjectCreator>(new TPascalPackageCreator(file)), sOrnithPersonality,
                          QStringLiteral("Package"), false))
        ->Save();
    kx::closeAllProjects();
    const auto p = OpenOrnithProject(file);
    const auto packages = Supports<IOTAPackageList>(p);
    ASSERT_TRUE(packages);
    // Without the flag only the contained units count, so "rtl" is not held. With it the required
    // packages count as well, and "RTL" is found. Upper and lower case do not matter, as "pkgunit"
    // and "RTL" show.
    struct Case {
        const char* name;
        bool flag, held;
    } cases[] = {{"PkgUnit", false, true}, {"pkgunit", true, true}, {"rtl", false, false},
                 {"RTL", true, true},      {"Other", true, false},  {"", true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(packages->HasModule(QLatin1String(c.name), c.flag), c.held) << c.name << c.flag;
    // The required packages in source order, joined by semicolons and without the .ocp that their
    // container entries carry.
    EXPECT_EQ(packages->GetPackageText(), QStringLiteral("rtl;loom"));

    // The personality's install path: the active Pascal project installs
    // itself, and the host's dialog stays closed.
    int dialogs = 0;
    // Replaces the host's dialog with a counter, so the test can tell the two install paths apart
    // without opening a window.
    kx::designPackagesDialog() = [&] { ++dialogs; };
    kx::openProject(p);
    IPtr<PasReg::TPascalPersonalityTraits> traits(new PasReg::TPascalPersonalityTraits);
    traits->InstallPackages();
    EXPECT_EQ(dialogs, 0);
    // Searched in lower case on purpose: the lookup ignores case, while the record keeps the
    // spelling "Pkg2".
    const auto installed = FindDesignPackage(QStringLiteral("pkg2"));
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(installed->name, QStringLiteral("Pkg2"));
    // The package is never compiled in this test, so the symbol file's path is formed from the
    // project's folder and name, not found on disk.
    EXPECT_EQ(installed->symbolFileName, path(QStringLiteral("Pkg2.ocp")));
    EXPECT_EQ(installed->requiredPackages, (QStringList{QStringLiteral("rtl"), QStringLiteral("loom")}));

    // A program project has no package of its own; a project of another
    // personality leaves the choice to the host's dialog.
    kx::clearDesignPackages();
    writeText(path(QStringLiteral("Prog.opr")), "program Prog;\nbegin\nend.\n");
    const auto program =
        CreateMSBProject(IPtr<IOTAProjectCreator>(new TPascalConsoleCreator(path(QStringLiteral("Prog.oproj")))),
                         sOrnithPersonality, QStringLiteral("Console"), false);
    ASSERT_TRUE(program);
    // Opening a project makes it the one InstallPackages works on. A program project then does
    // nothing: the counter stays at 0 and no package called Prog is recorded.
    kx::openProject(program);
    traits->InstallPackages();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(FindDesignPackage(QStringLiteral("Prog")).has_value());
    // A project of another personality is now the active one, so the same call falls through to
    // the dialog and the counter goes from 0 to 1.
    kx::openProject(kx::newProject(path(QStringLiteral("Other.proj"))));
    traits->InstallPackages();
    EXPECT_EQ(dialogs, 1);
    kx::resetPascalHostHooks();
}

TEST_F(OrnithProjectTest, BadProjectFilesAreRefusedNamingTheFile)
{
    // A valid main source lies beside the project file, so a refusal can only come from the
    // project file itself.
    writeText(path(QStringLiteral("Bad.opr")), "program Bad;\nbegin\nend.\n");
    // The filler sits in an XML comment, which keeps the document well formed, so size is the only
    // ground for refusing it. The tags add 13 bytes before and 13 after, which puts the file 26
    // bytes above kMaxProjectFileSize.
    QByteArray huge = "<Project><!--";
    huge += QByteArray(kMaxProjectFileSize, 'x');
    huge += "--></Project>";
    struct Case {
        const char* name;
        QByteArray text;
        const char* cause;
    } cases[] = {
        {"malformed", "<Project><ItemGroup>", ""},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE Project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
         "<Project><ItemGroup><None Include=\"&x;\"/></ItemGroup></Project>",
         "document type"},
        {"no include", "<Project><ItemGroup><None><Link>x</Link></None></ItemGroup></Project>", "has no Include"},
        {"not a project", "<Solution/>", ""},
        {"huge", huge, "too large"},
    };
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("Bad.oproj"));
        writeText(file, c.text);
        // Caught by hand because the message matters: it must contain the full path, and the cause
        // where the row gives one. ADD_FAILURE does not end the test, so one file that opens does
        // not hide the results of the remaining rows.
        try {
            OpenOrnithProject(file);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(file)) << c.name << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.cause))) << c.name << ": " << e.Message().toStdString();
        }
    }
}

TEST_F(OrnithProjectTest, GeneratedConsoleProgramCompilesWithFpc)
{
    // The compiler is optional on a test machine, so its absence skips the test instead of failing
    // it.
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty()) GTEST_SKIP() << "fpc is not installed";
    const QString file = path(QStringLiteral("Hello.oproj"));
    CreateMSBProject(IPtr<IOTAProjectCreator>(new TPascalConsoleCreator(file)), sOrnithPersonality,
                     QStringLiteral("Console"), false);
    // The unit and thread creators' sources compile beside it.
    writeText(path(QStringLiteral("Unit2.pas")),
              TPascalUnitCreator(path(QStringLiteral("Unit2.pas"))).NewImplSource({}, {}, {}).toUtf8());
    writeText(path(QStringLiteral("Unit3.pas")),
              TPascalThreadModuleCreator(path(QStringLiteral("Unit3.pas")), QStringLiteral("TWorker"),
                                         QStringLiteral("Worker"))
                  .NewImplSource({}, {}, {})
                  .toUtf8());
    // The generated program is copied to Hello.pas with Unit2 and Unit3 added to its uses clause.
    // Compiling that one file makes the compiler build both units too, so a single run checks all
    // three generated sources.
    QByteArray source = readBytes(path(QStringLiteral("Hello.opr")));
    source.replace("SysUtils;", "SysUtils, Unit2, Unit3;");
    writeText(path(QStringLiteral("Hello.pas")), source);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // Delphi mode suits the generated sources. The program (-FE) and the unit files (-FU) both go
    // to the private folder, so nothing is left behind after the test.
    p.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-FE") + dir.path(), QStringLiteral("-FU") + dir.path(),
                  path(QStringLiteral("Hello.pas"))});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
}

} // namespace

// ---- build configurations in the project file -----------------------------------

TEST_F(OrnithProjectTest, BuildConfigurationValuesAreSavedAndReadBack)
{
    const QString file = path(QStringLiteral("Cfg1.oproj"));
    IPtr<IOTAProjectCreator> creator(new TPascalConsoleCreator(file));
    auto p = CreateMSBProject(creator, sOrnithPersonality, QStringLiteral("Console"), false);
    ASSERT_TRUE(p);
    auto configs = Supports<IProjectBuildConfigurations>(p);
    ASSERT_TRUE(configs);
    TBuildConfiguration* debug = configs->Configuration(QStringLiteral("Debug"));
    // The same value is set to "0" on the base and to "2" on Debug, so every later reading tells
    // where it came from: Release, which sets nothing, must answer "0", and a child of Debug must
    // answer "2".
    configs->BaseConfiguration()->SetValue(QStringLiteral("PQC_DebugInformation"), QStringLiteral("0"));
    configs->BaseConfiguration()
        ->PlatformConfiguration(QStringLiteral("Android"))
        ->SetValue(QStringLiteral("Device"), QStringLiteral("emulator-5554"));
    debug->SetValue(QStringLiteral("PQC_DebugInformation"), QStringLiteral("2"));
    // Holds characters that XML must escape, as well as an MSBuild property reference and a
    // percent sign. All of it has to come back literally: $(X) must not be expanded on reading.
    debug->SetValue(QStringLiteral("Custom_Styles"), QStringLiteral("a<b>&'c' $(X) 100%"));
    // A value set to empty is not the same as one never set. After reading it must still count as
    // Debug's own, or the configuration would start to inherit from the base instead.
    debug->SetValue(QStringLiteral("PQC_Empty"), QString());
    debug->PlatformConfiguration(QStringLiteral("Linux64"))->SetBoolean(QStringLiteral("PQC_DebugInfoInExe"), true);
    // A configuration of the user's, below Debug, with a name that needs
    // escapes in a condition.
    auto* cp = dynamic_cast<TConfigurableProject*>(p.get());
    TBuildConfiguration* profiling = cp->AddConfiguration(QStringLiteral("Pro'filing"), debug);
    profiling->SetValue(QStringLiteral("PQC_Optimize"), QStringLiteral("true"));
    base(p)->Save();
    QString lint;
    EXPECT_TRUE(wellFormed(file, &lint)) << lint.toStdString();

    auto again = OpenOrnithProject(file);
    ASSERT_TRUE(again);
    EXPECT_TRUE(base(again)->Warnings().isEmpty()) << base(again)->Warnings().join('\n').toStdString();
    EXPECT_FALSE(again->GetModified());
    auto read = Supports<IProjectBuildConfigurations>(again);
    // One expected reading per row. The last field says whether the value is set on that very
    // configuration; where it is false, the value is inherited. Pro'filing, for instance, answers
    // "2" for PQC_DebugInformation through its parent Debug and does not own it.
    struct Expect {
        const char* config;
        const char* platform;
        const char* name;
        const char* value;
        bool own;
    };
    const Expect cases[] = {
        {"Base", "", "PQC_DebugInformation", "0", true},
        {"Base", "Android", "Device", "emulator-5554", true},
        {"Debug", "", "PQC_DebugInformation", "2", true},
        {"Debug", "", "Custom_Styles", "a<b>&'c' $(X) 100%", true},
        {"Debug", "", "PQC_Empty", "", true},
        {"Debug", "Linux64", "PQC_DebugInfoInExe", "true", true},
        {"Release", "", "PQC_DebugInformation", "0", false},
        {"Pro'filing", "", "PQC_Optimize", "true", true},
        {"Pro'filing", "", "PQC_DebugInformation", "2", false},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(std::string(e.config) + "/" + e.platform + " " + e.name);
        TBuildConfiguration* c = read->Configuration(QString::fromUtf8(e.config));
        ASSERT_TRUE(c);
        // A row without a platform reads the configuration itself; otherwise the value is looked
        // up on its platform level, as with Debug and Linux64.
        if (*e.platform) c = c->PlatformConfiguration(QString::fromUtf8(e.platform));
        EXPECT_EQ(c->GetValue(QString::fromUtf8(e.name)), QString::fromUtf8(e.value));
        EXPECT_EQ(c->HasValue(QString::fromUtf8(e.name), false), e.own);
    }
    EXPECT_EQ(read->Configuration(QStringLiteral("Pro'filing"))->Parent()->Name(), QStringLiteral("Debug"));
    // The base counts as a configuration: Base, Debug, Release and Pro'filing.
    EXPECT_EQ(read->Configurations().size(), 4);

    // Save after open gives the same bytes: the groups are replaced, not
    // added again.
    base(again)->Save();
    const QByteArray first = readBytes(file);
    auto third = OpenOrnithProject(file);
    base(third)->Save();
    EXPECT_EQ(QString::fromUtf8(readBytes(file)), QString::fromUtf8(first));

    // An MSBuild evaluation takes the values the model answers.
    const struct {
        const char* config;
        const char* platform;
        const char* name;
        const char* value;
    } evaluated[] = {
        {"Debug", "Linux64", "PQC_DebugInformation", "2"},   {"Debug", "Linux64", "PQC_DebugInfoInExe", "true"},
        {"Release", "Linux64", "PQC_DebugInformation", "0"}, {"Release", "Linux64", "PQC_DebugInfoInExe", ""},
        {"Release", "Android", "Device", "emulator-5554"},   {"Pro'filing", "Win32", "PQC_DebugInformation", "2"},
        {"Pro'filing", "Win32", "PQC_Optimize", "true"},     {"Debug", "Win32", "PQC_Optimize", ""},
    };
    for (const auto& e : evaluated) {
        SCOPED_TRACE(std::string(e.config) + "/" + e.platform + " " + e.name);
        const auto ev =
            TMSBuildEvaluation::Evaluate(file, {{QStringLiteral("Config"), QString::fromUtf8(e.config)},
                                                {QStringLiteral("Platform"), QString::fromUtf8(e.platform)}});
        EXPECT_EQ(ev.Property(QString::fromUtf8(e.name)), QString::fromUtf8(e.value));
    }
}

TEST_F(OrnithProjectTest, BuildConfigurationGroupsThatCannotBeReadOrWrittenAreRefusedAloud)
{
    writeText(path(QStringLiteral("Demo.opr")), "program Demo;\nbegin\nend.\n");
    // The group labels refer to a configuration by its Key, not by its Include name, so the group
    // for Cfg_1 belongs to Debug. An optional platform follows after another colon, as in
    // Cfg_3:Android.
    writeText(path(QStringLiteral("Demo.oproj")),
              R"X(<Project xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <ItemGroup>
    <BuildConfiguration Include="Base"><Key>Base</Key></BuildConfiguration>
    <BuildConfiguration Include="Debug"><Key>Cfg_1</Key><CfgParent>Base</CfgParent></BuildConfiguration>
    <BuildConfiguration Include="Extra"><Key>Cfg_3</Key><CfgParent>Nowhere</CfgParent></BuildConfiguration>
  </ItemGroup>
  <PropertyGroup Label="BuildConfiguration:Cfg_1"><Kept>yes</Kept><a.b>dotted</a.b></PropertyGroup>
  <PropertyGroup Label="BuildConfiguration:Cfg_9"><Lost>no</Lost></PropertyGroup>
  <PropertyGroup Label="BuildConfiguration:Cfg_1:"><Lost>no</Lost></PropertyGroup>
  <PropertyGroup Label="BuildConfiguration:Cfg_3:Android"><Device>d</Device></PropertyGroup>
</Project>)X");
    auto p = OpenOrnithProject(path(QStringLiteral("Demo.oproj")));
    ASSERT_TRUE(p);
    auto configs = Supports<IProjectBuildConfigurations>(p);
    // Kept is read although a.b in the same group is refused: one bad property does not cost the
    // group its other values.
    EXPECT_EQ(configs->Configuration(QStringLiteral("Debug"))->GetValue(QStringLiteral("Kept")), QStringLiteral("yes"));
    // A parent the file does not name puts the configuration below the base.
    TBuildConfiguration* extra = configs->Configuration(QStringLiteral("Extra"));
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->Parent(), configs->BaseConfiguration());
    EXPECT_EQ(extra->PlatformConfiguration(QStringLiteral("Android"))->GetValue(QStringLiteral("Device")),
              QStringLiteral("d"));
    const QStringList warnings = base(p)->Warnings();
    // Problems in the groups are reported as warnings and do not stop the open. Two of the three
    // are checked by their text: the property name with a dot, and the label whose key Cfg_9
    // belongs to no configuration item.
    EXPECT_EQ(warnings.size(), 3) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("a.b")));
    EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("BuildConfiguration:Cfg_9")));

    // A value whose name cannot be written: the save is refused, naming the
    // value, and the file stays as it was.
    const QByteArray before = readBytes(path(QStringLiteral("Demo.oproj")));
    // The model accepts the name; only writing fails, because a property becomes an XML element
    // and an element name cannot contain a space.
    configs->Configuration(QStringLiteral("Debug"))->SetValue(QStringLiteral("two words"), QStringLiteral("x"));
    try {
        base(p)->Save();
        ADD_FAILURE() << "a name that is no property name was written";
    } catch (const EMSBuildError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("two words"))) << e.Message().toStdString();
    }
    // The refusal must come before the file on disk is touched, so a failed save costs the user
    // nothing that was stored earlier.
    EXPECT_EQ(readBytes(path(QStringLiteral("Demo.oproj"))), before);
}
