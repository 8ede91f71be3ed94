// The tile-style ZUV items: registration, the wizard (cancelled, chosen,
// the stored kind), each application kind's forms in order against golden
// files, free unit names, the blank form named after its form, template
// sets released after a project is made, an unknown kind, the initial
// options, and a grid application compiled and driven by fpc over the ZUV
// stub units.
#include "ornithmdforms/ZuvTilvoIDECmd.h"
#include "hostdesign/ModuleCreation.h"
#include "loom/Classes.h"
#include "rtl/ObjectStream.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"

#include "hostcore/Settings.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "ornithhostcore/PascalUnit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/FpcSource.h"
#include "kxtest/QtPrinters.h"

using namespace ZuvTilvoIDECmd;

namespace {

void ztExpectGolden(const QString& Name, const QString& Text)
{
    // The golden folder is shared with the frame and form tests, which is why the names passed
    // here start with "tilvo_".
    const QString dir = qEnvironmentVariable("KX_ZUV_GOLDEN");
    ASSERT_FALSE(dir.isEmpty()) << "KX_ZUV_GOLDEN is not set";
    QFile f(QDir(dir).filePath(Name));
    // Writing returns before the comparison, so a run in update mode says nothing about whether
    // the text was right.
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(Name);
        f.write(Text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Name);
    EXPECT_EQ(Text, QString::fromUtf8(f.readAll())) << qPrintable(Name);
}

// Unlike the frame tests, SetUp does not register the package. Only the registration test calls
// IDERegister; the others build the creators or the application item directly.
class ZuvTilvoIDECmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
        kx::resetGallery();
    }
    void TearDown() override
    {
        // Runs after every test, so it has to cope with a package that was never registered and
        // with one already taken away.
        finalization();
        // The wizard and the sink outlive a test, and the wizard test installs lambdas that hold
        // references to its local variables. They are emptied here so that no later test can call
        // into a finished one.
        kx::tilvoWizard() = {};
        kx::setGalleryCreatorSink({});
        kx::resetGallery();
        qunsetenv("KPX_STARTUP_DIR");
    }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    // One generated form as plain strings, plus the flag of its module entry. The strings are
    // copies, so the rows stay valid after the creators and the module list are gone.
    struct Made {
        QString unit, form, source, formFile;
        bool flag;
    };
    // Makes the modules of one application kind and turns each into a row, keeping the order of
    // the entries. The set check inside it therefore runs in every test that calls it.
    QList<Made> formsOf(int Kind)
    {
        // No project file is created; the path places the project in the temporary folder, where
        // existing files decide which unit names are free.
        TPascalZuvTilvoProjectCreator c(file(QStringLiteral("Tiles.oproj")), Kind);
        TNewProjectModules modules;
        c.CreateDefaultModule(modules);
        // All three sets are checked whatever the kind. The sources are asked for only after this
        // loop, so releasing the sets must not cost the forms their text.
        for (TTilvoSet s : {tsGrid, tsSplit, tsBlank})
            EXPECT_FALSE(SetLoaded(s)) << "sets are released once the forms are made";
        QList<Made> made;
        for (const auto& e : modules.Entries) {
            auto* creator = dynamic_cast<TTilvoZuvFormCreator*>(e.Module->GetCreator().get());
            EXPECT_TRUE(creator);
            // An entry with the wrong creator is reported and left out instead of being
            // dereferenced. The size checks in the callers then stop the test.
            if (!creator) continue;
            EXPECT_EQ(creator->FormFileExtension(), QStringLiteral(".zuv"));
            made.append({creator->UnitName(), creator->FormIdent(), creator->NewImplSource({}, {}, {}),
                         creator->GetFormFile()->GetSource(), e.Flag});
        }
        return made;
    }
    QTemporaryDir dir_;
};

TEST_F(ZuvTilvoIDECmdTest, RegistersTheApplicationAndFormItems)
{
    IDERegister();
    const auto items = RegisteredNewItems();
    // The checks below index the list, so a wrong count has to end the test here. They also fix
    // the order: the application first, then the form.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, QStringLiteral("NewOrnithZuvTilvoApp"));
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces. The list with one entry further down needs none.
    EXPECT_EQ(items[0].categories,
              (QStringList{QStringLiteral("Kestrix.Ornith.Windows"), QStringLiteral("Kestrix.Ornith.MultiDevice")}));
    EXPECT_EQ(items[0].caption, QStringLiteral("VozaRurevo Tilescape UI Application"));
    EXPECT_EQ(items[0].icon, QStringLiteral("NEWZUVTILVOAPP"));
    EXPECT_TRUE(items[0].lastFlag);
    EXPECT_EQ(items[0].description, QStringLiteral("A cross-platform application using Windows 10 styling"));
    EXPECT_EQ(items[1].id, QStringLiteral("NewTilvoZuvOrnithForm"));
    EXPECT_EQ(items[1].categories, QStringList{QStringLiteral("Kestrix.Ornith.IndividualFiles")});
    EXPECT_EQ(items[1].caption, QStringLiteral("VozaRurevo Tilescape UI Form"));
    EXPECT_EQ(items[1].icon, QStringLiteral("NEWZUVTILVOFORM"));
    // The same operation bit as for the frame item: 4 is the third bit alone.
    EXPECT_EQ(items[1].operations, 4u);
    EXPECT_EQ(items[1].description, QStringLiteral("A cross-platform UI window using Windows 10 styling"));
    const auto multi = GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Ornith.MultiDevice"));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->GetParent()->GetIDString(), QStringLiteral("Kestrix.Ornith.New"));
    finalization();
    EXPECT_TRUE(RegisteredNewItems().isEmpty());
}

TEST_F(ZuvTilvoIDECmdTest, TheWizardChoosesTheKindAndACancelChangesNothing)
{
    IPtr<IInterface> made;
    // The sink catches the creator that Execute hands over, so the test can look at it without a
    // project being made. After a cancel, made must still be null.
    kx::setGalleryCreatorSink([&](const IPtr<IInterface>& c) { made = c; });
    const QString globals = QStringLiteral("Globals"), key = QStringLiteral("WizardTilvoZuvNewAppType");
    // The stored kind has to come back as the wizard's current choice. 1 differs from the default
    // 0 used when reading it back, so a lost key would show.
    AppIniFile()->WriteInteger(globals, key, 1);
    // Starting at -1 tells a wizard that was never called from one that was offered a real value.
    int offered = -1, mode = -1;
    kx::tilvoWizard() = [&](int Current, int Mode, int&) {
        offered = Current;
        mode = Mode;
        // Returning false is the cancel; the third parameter is left untouched.
        return false;
    };
    TNewPascalZuvTilvoApp app;
    app.Execute();
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(mode, 2) << "the wizard runs in its application mode";
    EXPECT_FALSE(made);
    EXPECT_EQ(AppIniFile()->ReadInteger(globals, key, 0), 1);

    // The choice travels through the reference parameter and counts only because the wizard
    // returns true.
    kx::tilvoWizard() = [](int, int, int& Chosen) {
        Chosen = ntvSplit;
        return true;
    };
    app.Execute();
    auto* creator = dynamic_cast<TPascalZuvTilvoProjectCreator*>(Supports<IOTAProjectCreator>(made).get());
    ASSERT_TRUE(creator);
    EXPECT_EQ(creator->NewTilvoType(), ntvSplit);
    EXPECT_EQ(creator->GetFrameworkType(), QStringLiteral("ZUV"));
    // The accepted kind is stored under the key that the first half of the test showed being
    // offered as the current choice.
    EXPECT_EQ(AppIniFile()->ReadInteger(globals, key, 0), ntvSplit);
}

TEST_F(ZuvTilvoIDECmdTest, EachKindMakesItsFormsInOrder)
{
    const QList<Made> grid = formsOf(ntvGrid);
    ASSERT_EQ(grid.size(), 2);
    // The number goes on the unit, not on the form: unit GridView1 holds form GridView.
    EXPECT_EQ(grid[0].unit, QStringLiteral("GridView1"));
    EXPECT_EQ(grid[0].form, QStringLiteral("GridView"));
    EXPECT_TRUE(grid[0].flag);
    EXPECT_EQ(grid[1].unit, QStringLiteral("DetailView1"));
    EXPECT_EQ(grid[1].form, QStringLiteral("DetailView"));
    EXPECT_FALSE(grid[1].flag);
    ztExpectGolden(QStringLiteral("tilvo_gridview.pas"), grid[0].source);
    ztExpectGolden(QStringLiteral("tilvo_gridview.zuv"), grid[0].formFile);
    ztExpectGolden(QStringLiteral("tilvo_detailview.pas"), grid[1].source);
    ztExpectGolden(QStringLiteral("tilvo_detailview.zuv"), grid[1].formFile);
    // This name has to match the family that the project source registers for TDetailViewForm, or
    // the running program could not connect the two.
    EXPECT_TRUE(grid[1].formFile.contains(QStringLiteral("FormFamily = 'DetailView'")));

    const QList<Made> split = formsOf(ntvSplit);
    ASSERT_EQ(split.size(), 2);
    // Unit and form names do not follow one pattern here: unit GridPaneView1 holds form
    // GridViewPane. Both are checked so that neither is derived from the other.
    EXPECT_EQ(split[0].unit, QStringLiteral("GridPaneView1"));
    EXPECT_EQ(split[0].form, QStringLiteral("GridViewPane"));
    EXPECT_EQ(split[1].unit, QStringLiteral("SplitPaneView1"));
    EXPECT_EQ(split[1].form, QStringLiteral("SplitPane"));
    ztExpectGolden(QStringLiteral("tilvo_splitpane.pas"), split[1].source);
    EXPECT_TRUE(split[1].formFile.contains(QStringLiteral("FormFamily = 'SplitPane'")));

    // The form's name is not fixed in the checks below; they take it from the row and look for it
    // in both the form file and the source.
    const QList<Made> blank = formsOf(ntvBlank);
    ASSERT_EQ(blank.size(), 1);
    EXPECT_TRUE(blank[0].flag);
    // The blank form's object and class are named after the form.
    EXPECT_TRUE(blank[0].formFile.startsWith(QStringLiteral("object %1: T%1\n").arg(blank[0].form)))
        << qPrintable(blank[0].formFile);
    EXPECT_TRUE(blank[0].source.contains(QStringLiteral("  T%1 = class(TForm)").arg(blank[0].form)))
        << qPrintable(blank[0].source);
    ztExpectGolden(QStringLiteral("tilvo_blank.zuv"), blank[0].formFile);

    // 7 matches none of the kinds. The result is an empty list, not an exception.
    EXPECT_TRUE(formsOf(7).isEmpty()) << "an unknown kind makes no form";
}

TEST_F(ZuvTilvoIDECmdTest, TheHostsNewProjectGetsItsFormsWithUnitsAndFormFiles)
{
    // The created modules are kept in a list shared by the whole test program, so leftovers of
    // another test have to go before counting.
    kx::clearCreatedModules();
    IPtr<IOTAProjectCreator> creator(new TPascalZuvTilvoProjectCreator(file(QStringLiteral("Tiles.oproj")), ntvGrid));
    const auto personal = Supports<IOTAPersonalityProjectCreator>(creator);
    ASSERT_TRUE(personal) << "the host finds the default-module overload";
    auto p = kx::newProject(file(QStringLiteral("Tiles.oproj")));
    // Passing the project as an interface goes through the host's overload, while formsOf uses the
    // one that fills a TNewProjectModules.
    personal->CreateDefaultModule(IPtr<IInterface>(p.get()));
    // Copied by value, so the list survives the clearing that follows.
    const QList<kx::CreatedModule> made = kx::createdModules();
    kx::clearCreatedModules();
    kx::clearOpenDocModules();
    // Comes after the clearing on purpose: a failed ASSERT returns at once and would otherwise
    // leave the shared lists filled for the next test.
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].implFileName, file(QStringLiteral("GridView1.pas")));
    EXPECT_EQ(made[1].implFileName, file(QStringLiteral("DetailView1.pas")));
    for (const kx::CreatedModule& m : made) {
        EXPECT_EQ(m.ownerFile, file(QStringLiteral("Tiles.oproj")));
        EXPECT_TRUE(m.formText.contains(QStringLiteral("FormFactor.Devices = [dkDesktop]"))) << qPrintable(m.formText);
    }
}

TEST_F(ZuvTilvoIDECmdTest, EveryFormOfEachKindReadsIntoTheClassLibrarysForm)
{
    // The reader looks up classes by the names in the form text, so they have to be registered
    // first. The loop uses only EXPECT checks, so a failed one still reaches the unregistering at
    // the end.
    Zuv::RegisterZuvClasses();
    for (int kind : {ntvBlank, ntvGrid, ntvSplit})
        for (const Made& m : formsOf(kind)) {
            Zuv::TZuvClassGroupScope group; // the class library's names, as the designer reads
            // Each form file is read into a fresh form as its root, first turned from text to
            // binary. Being declared after the scope object, the form is destroyed while the class
            // group still holds.
            Zuv::TForm form;
            EXPECT_NO_THROW(ReadRootComponent(ObjectTextToBinary(m.formFile.toUtf8()), 0, &form))
                << qPrintable(m.formFile);
            EXPECT_TRUE(form.FormFactor.Has(Zuv::dkDesktop)) << qPrintable(m.form);
            // Shows that child components were read too, not just the properties of the root.
            EXPECT_GT(form.ComponentCount(), 0) << qPrintable(m.form);
        }
    Zuv::UnregisterZuvClasses();
}

TEST_F(ZuvTilvoIDECmdTest, ATakenNameGivesTheNextFreeUnit)
{
    // An empty file is enough to take the name. With DetailView1.pas present, the detail form
    // moves on to DetailView2.
    QFile taken(file(QStringLiteral("DetailView1.pas")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QList<Made> grid = formsOf(ntvGrid);
    ASSERT_EQ(grid.size(), 2);
    EXPECT_EQ(grid[1].unit, QStringLiteral("DetailView2"));
}

TEST_F(ZuvTilvoIDECmdTest, ProjectSourceOfEachKindAndInitialOptions)
{
    struct Case {
        int kind;
        // The registration call expected in the program source. Null means that the program must
        // not register a form family at all.
        const char* family;
    } cases[] = {
        {ntvBlank, nullptr}, {ntvGrid, "'DetailView', [TDetailViewForm]"}, {ntvSplit, "'SplitPane', [TSplitPaneForm]"}};
    for (const Case& c : cases) {
        TPascalZuvTilvoProjectCreator p(file(QStringLiteral("Tiles.oproj")), c.kind);
        const QString text = p.NewProjectSource(QStringLiteral("Tiles"));
        EXPECT_TRUE(text.startsWith(QStringLiteral("program Tiles;"))) << qPrintable(text);
        EXPECT_EQ(text.contains(QStringLiteral("RegisterFormFamily")), c.family != nullptr) << qPrintable(text);
        if (c.family) {
            EXPECT_TRUE(text.contains(QLatin1String(c.family))) << qPrintable(text);
        }
        const TPasUnit u = ParsePascalUnit(text);
        EXPECT_EQ(u.Kind, TPasModuleKind::Program);
        EXPECT_EQ(u.UnclosedBlocks, 0);
    }
    // An unknown kind gives an empty source, in line with the empty form list for such a kind.
    TPascalZuvTilvoProjectCreator unknown(file(QStringLiteral("Tiles.oproj")), 3);
    EXPECT_TRUE(unknown.NewProjectSource(QStringLiteral("Tiles")).isEmpty());

    TPascalZuvTilvoProjectCreator grid(file(QStringLiteral("Tiles.oproj")), ntvGrid);
    EXPECT_EQ(grid.GetSupportedPlatforms(), (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")}));
    EXPECT_EQ(grid.PreferredPlatform(), QStringLiteral("Win32"));
    auto project = kx::newProject(file(QStringLiteral("Tiles.oproj")));
    grid.SetInitialOptions(project);
    auto base = Supports<IProjectBuildConfigurations>(project)->BaseConfiguration();
    // The icon names are built from the project's name: Tiles.oproj gives Tiles_Icon.ico and
    // Tiles_Icns.icns.
    EXPECT_EQ(base->GetValue(QStringLiteral("Icon_MainIcon")), QStringLiteral("Tiles_Icon.ico"));
    EXPECT_EQ(base->GetValue(QStringLiteral("Icns_MainIcns")), QStringLiteral("Tiles_Icns.icns"));
    EXPECT_FALSE(base->GetValue(QStringLiteral("UWP_Artwork")).isEmpty());
}

void ztWrite(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
    f.write(Text);
}

TEST_F(ZuvTilvoIDECmdTest, AGridApplicationCompilesAndItsFormsBehaveOverTheZuvStubs)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty())
        GTEST_SKIP() << "needs fpc (Debian package fp-compiler)";
    const QDir stubs(qEnvironmentVariable("KX_ZUV_STUBS"));
    ASSERT_TRUE(stubs.exists(QStringLiteral("ZUV.Forms.pas"))) << "KX_ZUV_STUBS: " << qPrintable(stubs.path());
    const QDir d(dir_.path());
    for (const QString& f : stubs.entryList({QStringLiteral("*.pas")}, QDir::Files))
        QFile::copy(stubs.filePath(f), d.filePath(f));
    // One resource image serves both the form files and Tiles.res. The compiler needs only
    // something to link; the generated form text is not used in this test.
    QByteArray res(32, '\0');
    res[4] = 0x20;
    res[8] = res[9] = res[12] = res[13] = char(0xFF);

    // The forms are made before their files are written. Calling formsOf again afterwards would
    // find the names taken and give GridView2 and DetailView2, which the uses clause below does
    // not name.
    const QList<Made> grid = formsOf(ntvGrid);
    ASSERT_EQ(grid.size(), 2);
    for (const Made& m : grid) {
        ztWrite(d.filePath(m.unit + QStringLiteral(".pas")), m.source.toUtf8());
        ztWrite(d.filePath(m.unit + QStringLiteral(".zuv")), res);
    }
    EXPECT_EQ(kxtest::fpcCompileAndRun(dir_.path(), QStringLiteral("ZuvTilvoHarness.pas")), QStringLiteral("OK"));

    // The program, with the form units the host adds to its uses clause.
    TPascalZuvTilvoProjectCreator project(file(QStringLiteral("Tiles.oproj")), ntvGrid);
    QString program = project.NewProjectSource(QStringLiteral("Tiles"));
    // The match is exact, spaces included. If the generated uses clause changes its layout,
    // nothing is replaced and the program lacks its form units.
    program.replace(QStringLiteral("  ZUV.Forms;"), QStringLiteral("  ZUV.Forms, GridView1, DetailView1;"));
    ztWrite(d.filePath(QStringLiteral("Tiles.opr")), program.toUtf8());
    ztWrite(d.filePath(QStringLiteral("Tiles.res")), res);
    // The main form is the one whose entry carries the flag, and the DetailView family leads to
    // the class that the project source registered for it.
    EXPECT_EQ(kxtest::fpcCompileAndRun(dir_.path(), QStringLiteral("Tiles.opr")),
              QStringLiteral("run Main=TGridViewForm;DetailView=TDetailViewForm;"));
}

} // namespace
