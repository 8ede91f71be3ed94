// Tests of the tile-style templates: registration, the wizard (cancelled
// and chosen, the stored type), the pages of each layout in order against
// golden files and the parser, unique unit names, the style file search
// and its root macros, and the program skeleton compiled by fpc over stub
// units.
#include "LoomTestSupport.h"

#include "ornithloomforms/TilvoIDECmd.h"

#include "hostcore/Settings.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"

#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace TilvoIDECmd;

namespace {

// Checks the TilvoIDECmd gallery items and the project creator for its grid, split and blank
// layouts. Building a project creator also chooses the unit file names, which are state shared by
// the whole unit, and CreateDefaultModule turns the layout into pages and lets the templates go.
// That is why some tests end with a CreateDefaultModule call whose result they ignore. pagesOf
// runs this path and returns the generated texts, which are compared with golden files and parsed;
// other tests drive the wizard, the host's module creation and the style file search.
class TilvoIDECmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
        kx::resetGallery();
        kx::resetFormFrameworks();
    }
    void TearDown() override
    {
        kx::resetGallery();
        kx::resetFormFrameworks();
        // The style test sets these variables, and TearDown runs even when an ASSERT ends a test
        // early, so no later test searches its folders.
        for (const char* v : {"KPX_STARTUP_DIR", "KPX_DOCUMENTS_DIR", "KPX_COMMON_DOCUMENTS_DIR", "PUBLIC"})
            qunsetenv(v);
    }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    // The texts of the project's pages, in order: unit name, form name, source, form file.
    struct Page {
        // pagesOf fills these by position, so their order has to match the braces in its append
        // call.
        QString unit, form, source, formFile;
    };
    // Takes one layout from construction to finished texts without writing a file, so a later call
    // in the same test finds the same unit numbers free again.
    QList<Page> pagesOf(int Type, const QString& Project = QStringLiteral("Tiles.oproj"))
    {
        TPascalLoomTilvoProjectCreator c(file(Project), Type);
        TNewProjectModules modules;
        c.CreateDefaultModule(modules);
        EXPECT_FALSE(TemplatesLoaded()) << "the templates are let go once the forms are made";
        QList<Page> pages;
        for (const auto& e : modules.Entries) {
            auto* creator = dynamic_cast<TPascalFormCreator*>(e.Module->GetCreator().get());
            EXPECT_TRUE(creator);
            // ASSERT macros can't be used in a function that returns a value, so a failed cast is
            // recorded by the EXPECT above and the entry is skipped before it is dereferenced.
            if (!creator) continue;
            EXPECT_EQ(creator->FormFileExtension(), QStringLiteral(".ofm"));
            pages.append({creator->UnitName(), creator->FormIdent(), creator->NewImplSource({}, {}, {}),
                          creator->GetFormFile()->GetSource()});
        }
        // The first entry alone carries the flag. The guard keeps an empty list from being
        // indexed, and the loop below starts at 1 for the other entries.
        if (!modules.Entries.isEmpty()) {
            EXPECT_TRUE(modules.Entries[0].Flag);
        }
        for (int i = 1; i < modules.Entries.size(); ++i) EXPECT_FALSE(modules.Entries[i].Flag);
        return pages;
    }
    QTemporaryDir dir_;
};

TEST_F(TilvoIDECmdTest, RegistersTheTwoItems)
{
    IDERegister();
    const auto items = RegisteredNewItems();
    // The items are then checked by index, so their registration order counts: application first,
    // form second.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, QStringLiteral("NewTilvoLoomOrnithApp"));
    EXPECT_EQ(items[0].categories, QStringList{QStringLiteral("Kestrix.Ornith.Windows")});
    EXPECT_EQ(items[0].caption, QStringLiteral("Windows Tilescape UI Application"));
    EXPECT_EQ(items[0].description, QStringLiteral("A Windows-only application using Windows 10 styling"));
    EXPECT_TRUE(items[0].lastFlag);
    EXPECT_EQ(items[1].id, QStringLiteral("NewTilvoLoomOrnithForm"));
    EXPECT_EQ(items[1].categories, QStringList{QStringLiteral("Kestrix.Ornith.IndividualFiles")});
    EXPECT_EQ(items[1].caption, QStringLiteral("Loom Tilescape UI Form"));
    EXPECT_EQ(items[1].operations, 4u);
    EXPECT_TRUE(items[1].description.isEmpty());
    finalization();
    EXPECT_TRUE(RegisteredNewItems().isEmpty());
}

TEST_F(TilvoIDECmdTest, TheWizardChoosesTheTypeAndACancelChangesNothing)
{
    IPtr<IInterface> made;
    kx::setGalleryCreatorSink([&](const IPtr<IInterface>& c) { made = c; });
    // The stored type is 1, so the wizard has to offer 1; after a cancel the same 1 must still be
    // there. The later reads use 0 as the default, so a lost key would show.
    AppIniFile()->WriteInteger(QStringLiteral("Globals"), QStringLiteral("WizardTilvoLoomNewAppType"), 1);
    // Starts at a value other than the stored type, so a hook that is never called fails the check
    // on the offered type.
    int offered = -1;
    // The hook gets the current type and a mode, and returns false for a cancel. No creator may
    // reach the sink then.
    kx::tilvoWizard() = [&](int Current, int Mode, int&) {
        offered = Current;
        EXPECT_EQ(Mode, 0);
        return false;
    };
    TNewTilvoLoomApplication app;
    app.Execute();
    EXPECT_EQ(offered, 1);
    EXPECT_FALSE(made);
    EXPECT_EQ(AppIniFile()->ReadInteger(QStringLiteral("Globals"), QStringLiteral("WizardTilvoLoomNewAppType"), 0), 1);

    // Returning true accepts the value put in Chosen: the sink receives a creator of type 2, and
    // the stored type goes from 1 to 2.
    kx::tilvoWizard() = [](int, int, int& Chosen) {
        Chosen = 2;
        return true;
    };
    app.Execute();
    auto* creator = dynamic_cast<TPascalLoomTilvoProjectCreator*>(Supports<IOTAProjectCreator>(made).get());
    ASSERT_TRUE(creator);
    EXPECT_EQ(creator->NewTilvoType(), 2);
    EXPECT_EQ(AppIniFile()->ReadInteger(QStringLiteral("Globals"), QStringLiteral("WizardTilvoLoomNewAppType"), 0), 2);
}

TEST_F(TilvoIDECmdTest, WithoutAHookTheApplicationItemShowsTheHostsWizard)
{
    IPtr<IInterface> made;
    kx::setGalleryCreatorSink([&](const IPtr<IInterface>& c) { made = c; });
    // An empty hook is what sends Execute to the host's real dialog, which the queued answer below
    // then operates.
    kx::tilvoWizard() = {};
    kx::DialogScript::clear();
    // The stored type differs from the one clicked below, so a result of ntvSplit can only come
    // from the click and not from the preselection.
    AppIniFile()->WriteInteger(QStringLiteral("Globals"), QStringLiteral("WizardTilvoLoomNewAppType"), ntvBlank);
    // The answer has to be queued before Execute, which shows the dialog itself: onForm picks the
    // radio button, then btnOK is pressed.
    kx::DialogAnswer a;
    a.onForm = [](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("TilvoWizard"));
        auto* split = w->findChild<QRadioButton*>(QStringLiteral("rbSplit"));
        ASSERT_TRUE(split);
        split->click();
    };
    a.press = QStringList{QStringLiteral("btnOK")};
    kx::DialogScript::push(a);
    TNewTilvoLoomApplication app;
    app.Execute();
    // The sink holds a reference to the local variable made, so it is taken out before that
    // variable goes out of scope.
    kx::setGalleryCreatorSink({});
    kx::DialogScript::clear();
    auto* creator = dynamic_cast<TPascalLoomTilvoProjectCreator*>(Supports<IOTAProjectCreator>(made).get());
    ASSERT_TRUE(creator) << "the host's wizard answered and the project was asked for";
    EXPECT_EQ(creator->NewTilvoType(), ntvSplit);
    EXPECT_EQ(AppIniFile()->ReadInteger(QStringLiteral("Globals"), QStringLiteral("WizardTilvoLoomNewAppType"), 0),
              ntvSplit);
}

TEST_F(TilvoIDECmdTest, PagesOfEachLayoutInOrder)
{
    const QList<Page> grid = pagesOf(ntvGrid);
    ASSERT_EQ(grid.size(), 2);
    EXPECT_EQ(grid[0].form, QStringLiteral("GridForm"));
    // The number comes from the folder: no GroupedItems1 exists there, so the first candidate is
    // free.
    EXPECT_EQ(grid[0].unit, QStringLiteral("GroupedItems1"));
    EXPECT_EQ(grid[1].form, QStringLiteral("DetailForm"));
    EXPECT_EQ(grid[1].unit, QStringLiteral("ItemDetail1"));
    EXPECT_TRUE(grid[0].source.contains(QStringLiteral("uses\n  ItemDetail1;")))
        << "the grid page uses the detail page";
    // The two pages name each other's numbered units, so both unit names have to be settled before
    // either source is generated.
    EXPECT_TRUE(grid[1].source.contains(QStringLiteral("uses\n  Loom.Themes, GroupedItems1;")));
    loomtest::expectGolden(QStringLiteral("tilvo_grid.pas"), grid[0].source);
    loomtest::expectGolden(QStringLiteral("tilvo_grid.ofm"), grid[0].formFile);
    loomtest::expectGolden(QStringLiteral("tilvo_griddetail.pas"), grid[1].source);
    loomtest::expectGolden(QStringLiteral("tilvo_griddetail.ofm"), grid[1].formFile);
    EXPECT_TRUE(grid[0].formFile.startsWith(QStringLiteral("object GridForm: TGridForm\n")));
    EXPECT_TRUE(grid[0].formFile.contains(QStringLiteral("  ClientHeight = 1000\n  ClientWidth = 2000\n")));

    const QList<Page> split = pagesOf(ntvSplit);
    ASSERT_EQ(split.size(), 2);
    // The split layout lists its detail page first, the reverse of the grid layout, so the flagged
    // first entry is the DetailForm here.
    EXPECT_EQ(split[0].form, QStringLiteral("DetailForm"));
    EXPECT_EQ(split[0].unit, QStringLiteral("SplitItemDetail1"));
    EXPECT_EQ(split[1].form, QStringLiteral("SplitForm"));
    EXPECT_EQ(split[1].unit, QStringLiteral("GroupedItems1"));
    loomtest::expectGolden(QStringLiteral("tilvo_splitdetail.pas"), split[0].source);
    loomtest::expectGolden(QStringLiteral("tilvo_splitdetail.ofm"), split[0].formFile);
    loomtest::expectGolden(QStringLiteral("tilvo_split.pas"), split[1].source);
    loomtest::expectGolden(QStringLiteral("tilvo_split.ofm"), split[1].formFile);

    const QList<Page> blank = pagesOf(ntvBlank);
    ASSERT_EQ(blank.size(), 1);
    // The blank layout uses the ordinary names Unit1 and Form1 in place of the fixed page names.
    EXPECT_EQ(blank[0].unit, QStringLiteral("Unit1"));
    EXPECT_EQ(blank[0].form, QStringLiteral("Form1"));
    EXPECT_TRUE(blank[0].source.contains(QStringLiteral("  TForm1 = class(TForm)\n")));
    EXPECT_TRUE(blank[0].formFile.startsWith(QStringLiteral("object Form1: TForm1\n")));
    EXPECT_TRUE(blank[0].formFile.contains(QStringLiteral("  Caption = 'Form1'\n")));
    loomtest::expectGolden(QStringLiteral("tilvo_blank.pas"), blank[0].source);
    loomtest::expectGolden(QStringLiteral("tilvo_blank.ofm"), blank[0].formFile);

    // Parses all five pages, two each for grid and split and one for blank, each under the unit
    // name its creator reported.
    for (const QList<Page>* pages : {&grid, &split, &blank})
        for (const Page& p : *pages) loomtest::expectParses(p.source, p.unit);
}

TEST_F(TilvoIDECmdTest, TheHostsNewProjectGetsItsPagesWithUnitsAndFormFiles)
{
    kx::clearCreatedModules();
    IPtr<IOTAProjectCreator> creator(new TPascalLoomTilvoProjectCreator(file(QStringLiteral("Tiles.oproj")), ntvGrid));
    const auto personal = Supports<IOTAPersonalityProjectCreator>(creator);
    ASSERT_TRUE(personal) << "the host finds the default-module overload";
    auto p = kx::newProject(file(QStringLiteral("Tiles.oproj")));
    personal->CreateDefaultModule(IPtr<IInterface>(p.get()));
    const QList<kx::CreatedModule> made = kx::createdModules();
    // The list was copied beforehand, so the host's state can be cleared ahead of the ASSERT; a
    // wrong count then leaves no modules behind for the next test.
    kx::clearCreatedModules();
    kx::clearOpenDocModules();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].formName, QStringLiteral("GridForm"));
    EXPECT_EQ(made[1].formName, QStringLiteral("DetailForm"));
    for (const kx::CreatedModule& m : made) {
        EXPECT_EQ(m.ownerFile, file(QStringLiteral("Tiles.oproj")));
        EXPECT_TRUE(m.formText.startsWith(QStringLiteral("object ") + m.formName)) << qPrintable(m.formText);
        // The resource line ties the unit to its form file; without it the unit would be compiled
        // without the form's contents.
        EXPECT_TRUE(m.implSource.contains(QStringLiteral("{$R *.ofm}")));
    }
}

TEST_F(TilvoIDECmdTest, TwoProjectsInOneFolderGetDistinctUnits)
{
    const QList<Page> first = pagesOf(ntvGrid);
    // These functions return full paths chosen by the creator built last, so they have to be read
    // before the next creator replaces them.
    QStringList firstUnits{GroupedItemsUnit(), ItemDetailUnit(), SplitItemDetailUnit()};
    // The host writes the first project's pages before the second is made.
    for (const QString& f : firstUnits) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    // Construction alone picks the new names. GroupedItems1.pas is on disk by now, so the second
    // project moves on to GroupedItems2.pas.
    TPascalLoomTilvoProjectCreator second(file(QStringLiteral("Tiles2.oproj")), ntvSplit);
    const QStringList secondUnits{GroupedItemsUnit(), ItemDetailUnit(), SplitItemDetailUnit()};
    // All three names are compared although a layout has only two pages, since a creator picks the
    // whole set whatever its type.
    for (int i = 0; i < 3; ++i) EXPECT_NE(firstUnits[i], secondUnits[i]);
    EXPECT_EQ(QFileInfo(secondUnits[0]).fileName(), QStringLiteral("GroupedItems2.pas"));
    // A form file of that name takes the number as well.
    QFile zuv(file(QStringLiteral("GroupedItems2.zuv")));
    ASSERT_TRUE(zuv.open(QIODevice::WriteOnly));
    zuv.close();
    // The second project's pages were never written, so the .zuv file alone occupies number 2;
    // with GroupedItems1.pas also present, the next free number is 3.
    TPascalLoomTilvoProjectCreator third(file(QStringLiteral("Tiles3.oproj")), ntvGrid);
    EXPECT_EQ(QFileInfo(GroupedItemsUnit()).fileName(), QStringLiteral("GroupedItems3.pas"));
    TNewProjectModules none;
    third.CreateDefaultModule(none);
}

TEST_F(TilvoIDECmdTest, DefaultProjectMakesNoPage)
{
    // The default creator is given neither a file nor a layout; it yields no page but still
    // reports the platforms.
    IPtr<TPascalLoomTilvoProjectCreator> def = TPascalLoomTilvoProjectCreator::CreateDefault();
    TNewProjectModules modules;
    def->CreateDefaultModule(modules);
    EXPECT_TRUE(modules.Entries.isEmpty());
    EXPECT_EQ(def->PreferredPlatform(), QStringLiteral("Win32"));
    EXPECT_EQ(def->GetSupportedPlatforms(), (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")}));
}

// Creates missing parent folders first, because QFile does not. The file stays empty, which is
// enough for a search that goes by path. A failed ASSERT leaves this helper only, not the calling
// test.
void touch(const QString& Path)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST_F(TilvoIDECmdTest, StyleFileIsNamedWithItsRootMacro)
{
    const QString home = qEnvironmentVariable("HOME");
    const QString pub = file(QStringLiteral("public"));
    qputenv("PUBLIC", pub.toUtf8());
    // The common documents folder lies below PUBLIC and the user's below HOME, so each search
    // result has a root that can be replaced by its macro.
    qputenv("KPX_COMMON_DOCUMENTS_DIR", (pub + QStringLiteral("/Documents/Brightwork/20.0")).toUtf8());
    qputenv("KPX_DOCUMENTS_DIR", (home + QStringLiteral("/Documents/Brightwork/20.0")).toUtf8());
    TPascalLoomTilvoProjectCreator c(file(QStringLiteral("Tiles.oproj")), ntvBlank);
    auto project = kx::newProject(file(QStringLiteral("Tiles.oproj")));
    auto configs = Supports<IProjectBuildConfigurations>(project);
    ASSERT_TRUE(configs);

    // With no style file on disk the search gives an empty string, and SetInitialOptions then
    // leaves Custom_Styles out altogether instead of storing an empty entry.
    EXPECT_EQ(FindStyleFile(), QString());
    c.SetInitialOptions(project);
    EXPECT_FALSE(configs->BaseConfiguration()->HasValue(QStringLiteral("Custom_Styles")));

    touch(home + QStringLiteral("/Documents/Brightwork/20.0/Styles/TilescapeUIDark.vsf"));
    // Only the root is replaced: with HOME as /home/u, the path /home/u/Documents/... becomes
    // $(USERPROFILE)/Documents/... and the rest stays as it is.
    EXPECT_EQ(FindStyleFile(), QStringLiteral("$(USERPROFILE)/Documents/Brightwork/20.0/Styles/TilescapeUIDark.vsf"));
    c.SetInitialOptions(project);
    // The entry is one quoted string of three parts divided by bars: the style's name, the kind
    // LOOMSTYLE and the path with its macro.
    EXPECT_EQ(
        configs->BaseConfiguration()->GetValue(QStringLiteral("Custom_Styles")),
        QStringLiteral(
            "\"Tilescape UI Dark|LOOMSTYLE|$(USERPROFILE)/Documents/Brightwork/20.0/Styles/TilescapeUIDark.vsf\""));

    // Both folders now hold the file, so the result shows which one the search prefers.
    touch(pub + QStringLiteral("/Documents/Brightwork/20.0/Styles/TilescapeUIDark.vsf"));
    EXPECT_EQ(FindStyleFile(), QStringLiteral("$(PUBLIC)/Documents/Brightwork/20.0/Styles/TilescapeUIDark.vsf"))
        << "the common documents come first";
}

TEST_F(TilvoIDECmdTest, ProgramNamesTheStyleAndRefusesBadNames)
{
    TPascalLoomTilvoProjectCreator c(file(QStringLiteral("Tiles.oproj")), ntvBlank);
    const QString program = c.NewProjectSource(QStringLiteral("Tiles"));
    EXPECT_TRUE(program.contains(QStringLiteral("  TStyleManager.TrySetStyle('Tilescape UI Dark');\n")));
    loomtest::expectGolden(QStringLiteral("tilvo_program.opr"), program);
    loomtest::expectParses(program, QStringLiteral("Tiles"), TPasModuleKind::Program);
    EXPECT_THROW(c.NewProjectSource(QStringLiteral("My Tiles")), EInvalidIdent);
    TNewProjectModules none;
    // The pages aren't looked at; the call is made for its effect of letting the templates go, as
    // pagesOf checks.
    c.CreateDefaultModule(none);
}

// The program skeleton compiles with Debian's fpc over the stub units of
// the Loom library (tests/loomstub) and runs.
TEST_F(TilvoIDECmdTest, ProgramSkeletonCompilesWithFpc)
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty()) GTEST_SKIP() << "needs fpc (Debian package fp-compiler)";
    TPascalLoomTilvoProjectCreator c(file(QStringLiteral("Tiles.oproj")), ntvBlank);
    // The name Tiles has to agree with the files written below: Tiles.opr is the source, and {$R
    // *.res} makes the compiler look for Tiles.res.
    QString program = c.NewProjectSource(QStringLiteral("Tiles"));
    TNewProjectModules none;
    c.CreateDefaultModule(none);
    const QDir d(dir_.path());
    // An ASSERT inside the lambda ends the lambda only; a file that could not be written then
    // shows up as a compile failure further down.
    auto write = [&](const QString& Name, const QByteArray& Text) {
        QFile f(d.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    };
    write(QStringLiteral("Tiles.opr"), program.toUtf8());
    const QDir stubs(qEnvironmentVariable("KX_LOOM_STUBS"));
    for (const QString& f : stubs.entryList({QStringLiteral("*.pas")}, QDir::Files))
        QFile::copy(stubs.filePath(f), d.filePath(f));
    // An empty resource file for "{$R *.res}".
    QByteArray res(32, '\0');
    res[4] = 0x20;
    res[8] = char(0xFF);
    res[9] = char(0xFF);
    res[12] = char(0xFF);
    res[13] = char(0xFF);
    write(QStringLiteral("Tiles.res"), res);
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    // -Mdelphi selects the Delphi dialect, -v0 silences messages, and -FE puts the executable into
    // the temporary folder, where the run below expects it.
    p.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-v0"), QStringLiteral("-FE") + dir_.path(),
                  d.filePath(QStringLiteral("Tiles.opr"))});
    // Waiting comes before reading the exit code, which has no meaning until the process has
    // ended. The limits, 60 seconds to compile and 10 to run, keep a hang from blocking the tests.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData() << p.readAllStandardError().constData();
    QProcess run;
    run.start(d.filePath(QStringLiteral("Tiles")));
    ASSERT_TRUE(run.waitForFinished(10000));
    // The order of the two lines counts: the style has to be set before the application runs.
    EXPECT_EQ(run.readAllStandardOutput(), QByteArray("style Tilescape UI Dark\nrun Tilescape UI Application\n"));
}

} // namespace
