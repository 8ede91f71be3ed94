// Tests of the Loom gallery items and creators: registration (and none when
// the framework is denied), the creator hooks, the generated units against
// golden files and the parser, default and ordinary projects, refused names.
#include "LoomTestSupport.h"

#include "ornithloomforms/LoomIDECmd.h"

#include "hostcore/Registrations.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ModuleCreation.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalHostHooks.h"

#include <QTemporaryDir>

using namespace LoomIDECmd;

namespace {

// Checks LoomIDECmd against state the whole process shares: gallery items, the form and project
// creator hooks, framework tables and the class registry. The fixture starts each test with empty
// host tables and a temporary startup folder; a test then calls IDERegister, or builds a creator
// directly, and reads back what the host recorded or which source text the creator returns.
// Generated text goes through golden files and the parser, while created modules are followed into
// the host's own list. Tests that open projects or create modules clear those lists themselves,
// because TearDown covers just the unit and the host tables.
class LoomIDECmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creators take their default paths from this variable: the default project is expected at
        // default.opr in dir_, and a frame made with no project open at Unit1.pas there.
        qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
        kx::resetGallery();
        kx::resetFormFrameworks();
        kx::clearFrameworks();
    }
    void TearDown() override
    {
        // Finalization followed by initialization gives the next test a freshly set up unit,
        // whatever this one registered. The order matters, and finalization has to bear being
        // repeated, since the registration test has already called it once by the time it gets
        // here.
        finalization();
        initialization();
        // The host tables are emptied after the unit is set up again, so nothing that either call
        // left in them reaches the next test.
        kx::resetGallery();
        kx::resetFormFrameworks();
        kx::clearFrameworks();
        qunsetenv("KPX_STARTUP_DIR");
    }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    // Googletest builds a new fixture for each test, so each gets its own empty folder and unit
    // numbering starts at 1. The folder is removed with the fixture, after TearDown has unset the
    // variable that points to it.
    QTemporaryDir dir_;
};

// Returns a default-built record for an unknown id, so a missing item shows as failed expectations
// on its fields and not as a crash.
TNewItemInfo itemInfo(const QString& Id)
{
    for (const TNewItemInfo& i : RegisteredNewItems())
        if (i.id == Id) return i;
    return {};
}

TEST_F(LoomIDECmdTest, DeniedFrameworkRegistersNothing)
{
    // The denial has to be in place before IDERegister runs, because the package makes its
    // decision during registration. The checks below then go through each channel that an allowed
    // registration fills.
    kx::denyFramework(QStringLiteral("Loom"), sOrnithPersonality);
    IDERegister();
    EXPECT_TRUE(RegisteredNewItems().isEmpty());
    EXPECT_FALSE(GetFormCreator());
    EXPECT_FALSE(GetProjectCreator());
    EXPECT_TRUE(FrameworkComponentCreators(QStringLiteral("Loom"), sOrnithPersonality).isEmpty());
    EXPECT_FALSE(CreateProjFormTemplate(sOrnithPersonality, QStringLiteral("Loom")));
    // The count is 0 after a denied IDERegister and 1 after an allowed one, so the form designer
    // registration depends on the same decision as the items.
    EXPECT_EQ(kx::loomFormDesignerRegistrations(), 0);
    QStringList controls;
    GetRegisteredComponentsUtil(controls, {QStringLiteral("TControl")});
    EXPECT_FALSE(controls.contains(QStringLiteral("TNewLoomInheritedProjectModule")));
}

// Registers once, reads back each kind of entry, then finalizes and reads the main ones again.
// ASSERT is used where a following line would dereference or index the result.
TEST_F(LoomIDECmdTest, RegistersItemsHooksFrameworkAndComponentCreator)
{
    IDERegister();
    const TNewItemInfo app = itemInfo(QStringLiteral("NewLoomOrnithApp"));
    EXPECT_EQ(app.caption, QStringLiteral("Windows Loom Application"));
    EXPECT_EQ(app.categories,
              (QStringList{QStringLiteral("Kestrix.Ornith.New"), QStringLiteral("Kestrix.Ornith.Windows")}));
    EXPECT_TRUE(app.lastFlag);
    EXPECT_EQ(app.icon, QStringLiteral("NEWLOOMAPP"));
    const TNewItemInfo form = itemInfo(QStringLiteral("NewLoomOrnithForm"));
    // An empty description would also fit the blank record that itemInfo gives for an unknown id;
    // the operations and categories checked below tell the two apart.
    EXPECT_EQ(form.description, QString()) << "the form item has no description";
    EXPECT_TRUE(form.usesOperations);
    EXPECT_EQ(form.operations, 4u);
    EXPECT_EQ(form.categories, (QStringList{QStringLiteral("Kestrix.Ornith.Windows"),
                                            QStringLiteral("Kestrix.Ornith.IndividualFiles")}));
    const TNewItemInfo frame = itemInfo(QStringLiteral("NewLoomOrnithFrame"));
    EXPECT_TRUE(frame.description.startsWith(QStringLiteral("A set of UI controls")));
    EXPECT_EQ(frame.caption, QStringLiteral("Loom Frame"));
    ASSERT_TRUE(GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Ornith.IndividualFiles")));
    // The application item lists both category ids, and here the Windows category also has to be a
    // child of the New one, not its sibling.
    EXPECT_EQ(
        GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Ornith.Windows"))->GetParent()->GetIDString(),
        QStringLiteral("Kestrix.Ornith.New"));

    ASSERT_TRUE(GetFormCreator());
    // The hook takes file name, form name and ancestor in that order. The ancestor comes without
    // its leading T: "Form" stands for TForm in the generated class line.
    IPtr<IOTAModuleCreator> fc =
        GetFormCreator()(file(QStringLiteral("Main.pas")), QStringLiteral("MainForm"), QStringLiteral("Form"));
    ASSERT_TRUE(dynamic_cast<TPascalLoomFormCreator*>(fc.get()));
    EXPECT_EQ(fc->GetFormName(), QStringLiteral("MainForm"));
    ASSERT_TRUE(GetProjectCreator());
    EXPECT_TRUE(dynamic_cast<TPascalLoomProjectCreator*>(GetProjectCreator()(file(QStringLiteral("P.oproj"))).get()));

    EXPECT_TRUE(FrameworkServices()->IsFrameworkKnown(QStringLiteral("Loom"), sOrnithPersonality));
    const auto creators = FrameworkComponentCreators(QStringLiteral("Loom"), sOrnithPersonality);
    ASSERT_EQ(creators.size(), 1);
    EXPECT_EQ(creators[0]->GetCaption(), QStringLiteral("Loom for Ornith &Win32"));
    EXPECT_TRUE(creators[0]->GetComponentsCallbackId() == OrnithWin32LoomComponentsCallbackID);
    IPtr<ISourceCreator> comp = Supports<ISourceCreator>(
        creators[0]->CreateComponent(QStringLiteral("TButton"), QStringLiteral("TFancyButton"),
                                     QStringLiteral("Samples"), file(QStringLiteral("Fancy.pas"))));
    ASSERT_TRUE(comp);
    // The three name arguments stay empty, so the names have to come from CreateComponent: class
    // TFancyButton with ancestor TButton, and unit Fancy from the file Fancy.pas.
    const QString compText = comp->GetCreator()->NewImplSource({}, {}, {});
    EXPECT_TRUE(compText.contains(QStringLiteral("  TFancyButton = class(TButton)"))) << qPrintable(compText);
    loomtest::expectParses(compText, QStringLiteral("Fancy"));
    EXPECT_EQ(kx::loomFormDesignerRegistrations(), 1);

    // The template class is in the TControl group of the class registry:
    // what the component creator's class group lists.
    QStringList controls;
    GetRegisteredComponentsUtil(controls, {QStringLiteral("TControl")});
    EXPECT_TRUE(controls.contains(QStringLiteral("TNewLoomInheritedProjectModule"))) << qPrintable(controls.join(' '));
    EXPECT_EQ(GetUnitFromComponentUtil(QStringLiteral("TNewLoomInheritedProjectModule"), {QStringLiteral("TControl")}),
              QStringLiteral("LoomIDECmd"));
    QStringList persistent;
    // Asking for the TPersistent group shows that the class is filed under TControl alone and that
    // the group name really filters the answer.
    GetRegisteredComponentsUtil(persistent, {QStringLiteral("TPersistent")});
    EXPECT_FALSE(persistent.contains(QStringLiteral("TNewLoomInheritedProjectModule")));

    auto tmpl = CreateProjFormTemplate(sOrnithPersonality, QStringLiteral("Loom"));
    ASSERT_TRUE(tmpl);
    tmpl->FormName = QStringLiteral("BaseForm");
    IPtr<IOTAModuleCreator> inherited = tmpl->GetModuleCreator();
    const QString inheritedText = inherited->NewImplSource({}, {}, {});
    // The template's form name turns into the ancestor, BaseForm giving TBaseForm, while the new
    // form keeps the default name Form1. Mixing up the two would give a class that inherits from
    // itself or from the wrong form.
    EXPECT_TRUE(inheritedText.contains(QStringLiteral("  TForm1 = class(TBaseForm)"))) << qPrintable(inheritedText);

    // The package's unit finalization takes everything away again.
    finalization();
    EXPECT_TRUE(RegisteredNewItems().isEmpty());
    EXPECT_FALSE(GetFormCreator());
    EXPECT_TRUE(FrameworkComponentCreators(QStringLiteral("Loom"), sOrnithPersonality).isEmpty());
    EXPECT_TRUE(LoomTemplate(0).isEmpty());
    // The list is emptied first, so a name left over from the earlier query can't pass for a class
    // that is still registered.
    controls.clear();
    GetRegisteredComponentsUtil(controls, {QStringLiteral("TControl")});
    EXPECT_FALSE(controls.contains(QStringLiteral("TNewLoomInheritedProjectModule")));
}

// Builds the creators without calling IDERegister, so generating source has to work independently
// of the gallery entries and hooks.
TEST_F(LoomIDECmdTest, GeneratedUnitsMatchTheirGoldenFilesAndParse)
{
    TPascalLoomFormCreator form(file(QStringLiteral("Unit1.pas")), QStringLiteral("Form1"), QStringLiteral("Form"));
    const QString formText = form.NewImplSource({}, {}, {});
    loomtest::expectGolden(QStringLiteral("loomform.pas"), formText);
    // In golden update mode expectGolden writes its file and compares nothing, so the parser check
    // is what still catches a malformed unit then.
    loomtest::expectParses(formText, QStringLiteral("Unit1"));
    EXPECT_EQ(form.FormFileExtension(), QStringLiteral(".ofm"));

    TNewFrame frameItem;
    IPtr<ISourceCreator> frame = frameItem.CreateFormModule(frameItem.DefaultAncestor());
    // The raw pointer outlives the temporary IPtr it is taken from, so frame has to stay in scope
    // for as long as frameCreator is used.
    auto* frameCreator = dynamic_cast<TPascalLoomFrameCreator*>(frame->GetCreator().get());
    ASSERT_TRUE(frameCreator);
    EXPECT_EQ(frameCreator->GetImplFileName(), file(QStringLiteral("Unit1.pas")));
    EXPECT_EQ(frameCreator->FormIdent(), QStringLiteral("Frame1"));
    const QString frameText = frameCreator->NewImplSource({}, {}, {});
    // The line break in the pattern limits the match to a var section heading; a var parameter in
    // a method's parameter list would not trip it.
    EXPECT_FALSE(frameText.contains(QStringLiteral("var\n"))) << "a frame has no variable";
    loomtest::expectGolden(QStringLiteral("loomframe.pas"), frameText);
    loomtest::expectParses(frameText, QStringLiteral("Unit1"));

    TPascalLoomProjectCreator project(file(QStringLiteral("Project1.oproj")));
    const QString program = project.NewProjectSource(QStringLiteral("Project1"));
    loomtest::expectGolden(QStringLiteral("loomprogram.opr"), program);
    loomtest::expectParses(program, QStringLiteral("Project1"), TPasModuleKind::Program);
}

TEST_F(LoomIDECmdTest, DefaultProjectMakesNoFormAndOrdinaryOneDoes)
{
    IPtr<TPascalLoomProjectCreator> def = TPascalLoomProjectCreator::CreateDefault();
    EXPECT_TRUE(def->IsDefaultProject());
    // The default project gets a program file, default.opr, in the startup folder, whereas an
    // ordinary creator is handed its .oproj path by the caller.
    EXPECT_EQ(def->GetFileName(), file(QStringLiteral("default.opr")));
    TNewProjectModules none;
    // This overload collects the modules in a list and leaves creating them to the caller, so an
    // empty list means the default project asks for no form.
    def->CreateDefaultModule(none);
    EXPECT_TRUE(none.Entries.isEmpty());

    TPascalLoomProjectCreator ordinary(file(QStringLiteral("App.oproj")));
    EXPECT_EQ(ordinary.GetSupportedPlatforms(), (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")}));
    EXPECT_EQ(ordinary.PreferredPlatform(), QStringLiteral("Win32"));
    EXPECT_EQ(ordinary.GetFrameworkType(), QStringLiteral("Loom"));
    TNewProjectModules modules;
    ordinary.CreateDefaultModule(modules);
    ASSERT_EQ(modules.Entries.size(), 1);
    EXPECT_TRUE(modules.Entries[0].Flag);
    EXPECT_TRUE(dynamic_cast<TPascalLoomFormCreator*>(modules.Entries[0].Module->GetCreator().get()));

    auto p = kx::newProject(file(QStringLiteral("App.oproj")));
    ordinary.SetInitialOptions(p);
    auto configs = Supports<IProjectBuildConfigurations>(p);
    ASSERT_TRUE(configs);
    // The icon name is derived from the project's base name: App.oproj gives App_Icon.ico.
    EXPECT_EQ(configs->BaseConfiguration()->GetValue(QStringLiteral("Icon_MainIcon")), QStringLiteral("App_Icon.ico"));
    EXPECT_FALSE(configs->BaseConfiguration()->GetValue(QStringLiteral("UWP_Artwork")).isEmpty());
}

TEST_F(LoomIDECmdTest, TheHostsNewProjectGetsItsMainFormWithUnitAndFormFile)
{
    // What the host's project creation asks of a project creator once the
    // project exists: the main form, through the host's module creation.
    kx::clearCreatedModules();
    IPtr<IOTAProjectCreator> creator(new TPascalLoomProjectCreator(file(QStringLiteral("App.oproj"))));
    const auto personal = Supports<IOTAPersonalityProjectCreator>(creator);
    ASSERT_TRUE(personal) << "the host finds the default-module overload";
    EXPECT_EQ(personal->GetPersonality(), QStringLiteral("Ornith.Personality"));
    auto p = kx::newProject(file(QStringLiteral("App.oproj")));
    // Unlike the overload that fills a TNewProjectModules, this one takes the project itself and
    // has the modules created at once, so the result is read from the host's list.
    personal->CreateDefaultModule(IPtr<IInterface>(p.get()));
    const QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].creatorType, QStringLiteral("Form"));
    EXPECT_EQ(made[0].implFileName, file(QStringLiteral("Unit1.pas")));
    EXPECT_EQ(made[0].formName, QStringLiteral("Form1"));
    EXPECT_TRUE(made[0].hasForm);
    EXPECT_TRUE(made[0].formText.startsWith(QStringLiteral("object Form1: TForm1"))) << qPrintable(made[0].formText);
    EXPECT_TRUE(made[0].implSource.contains(QStringLiteral("TForm1 = class(TForm)"))) << qPrintable(made[0].implSource);
    EXPECT_EQ(made[0].ownerFile, file(QStringLiteral("App.oproj")));
    auto configs = Supports<IProjectBuildConfigurations>(p);
    ASSERT_TRUE(configs);
    // SetInitialOptions isn't called in this test, yet the icon has to be in the base
    // configuration by the time the default module has been made.
    EXPECT_EQ(configs->BaseConfiguration()->GetValue(QStringLiteral("Icon_MainIcon")), QStringLiteral("App_Icon.ico"));
    // A default project makes none.
    kx::clearCreatedModules();
    // The same project p is passed again, so the empty result depends on the creator being the
    // default one and not on the project.
    Supports<IOTAPersonalityProjectCreator>(IPtr<IOTAProjectCreator>(TPascalLoomProjectCreator::CreateDefault()))
        ->CreateDefaultModule(IPtr<IInterface>(p.get()));
    EXPECT_TRUE(kx::createdModules().isEmpty());
    kx::clearOpenDocModules();
}

TEST_F(LoomIDECmdTest, TheFormAndFrameItemsMakeTheirModulesThroughThePersonalitysSink)
{
    IDERegister();
    // IDERegister supplies the items, and CommonRegister the personality's side that receives the
    // creators they produce; Execute needs both to end in a created module.
    CommonRegister(QStringLiteral("Ornith.Personality"));
    kx::clearCreatedModules();
    auto p = kx::newProject(file(QStringLiteral("App.oproj")));
    // An open project is what the new modules get attached to, which is why ownerFile is expected
    // to be App.oproj.
    kx::openProject(p);
    struct Case {
        const char* id;
        const char* unit;
        // The form's number follows the unit's: the frame comes second, so it is Unit2 and Frame2
        // although no Frame1 exists. The two rows therefore have to stay in this order.
        const char* form;
        const char* declaration;
    } cases[] = {{"NewLoomOrnithForm", "Unit1.pas", "Form1", "TForm1 = class(TForm)"},
                 {"NewLoomOrnithFrame", "Unit2.pas", "Frame2", "TFrame2 = class(TFrame)"}};
    for (const Case& c : cases) {
        CreateNewItem(QString::fromLatin1(c.id))->Execute();
        ASSERT_FALSE(kx::createdModules().isEmpty()) << c.id << " made nothing";
        // The list grows over the loop, so the newest entry belongs to this case; the count of 2
        // after the loop rules out extra modules.
        const kx::CreatedModule m = kx::createdModules().last();
        EXPECT_EQ(m.implFileName, file(QString::fromLatin1(c.unit))) << c.id;
        EXPECT_EQ(m.formName, QString::fromLatin1(c.form)) << c.id;
        EXPECT_EQ(m.ownerFile, file(QStringLiteral("App.oproj"))) << c.id;
        EXPECT_TRUE(m.implSource.contains(QString::fromLatin1(c.declaration))) << qPrintable(m.implSource);
        EXPECT_TRUE(m.formText.startsWith(QStringLiteral("object %1: T%1").arg(QString::fromLatin1(c.form))))
            << qPrintable(m.formText);
    }
    EXPECT_EQ(kx::createdModules().size(), 2);
    CommonUnregister(QStringLiteral("Ornith.Personality"));
    kx::closeAllProjects();
    kx::clearCreatedModules();
    kx::clearOpenDocModules();
}

TEST_F(LoomIDECmdTest, NamesThatAreNoIdentifiersMakeNoUnit)
{
    // The rows break one name each: a space in the form name, an apostrophe in the ancestor, a
    // space in the unit name, the reserved word end, and a non-ASCII letter.
    struct Case {
        const char* unit;
        const char* form;
        const char* ancestor;
    } cases[] = {
        {"Unit1.pas", "My Form", "Form"}, {"Unit1.pas", "Form1", "Fo'rm"},      {"My Unit.pas", "Form1", "Form"},
        {"Unit1.pas", "end", "Form"},     {"Unit1.pas", "F\xC3\xB6rm", "Form"},
    };
    for (const Case& c : cases) {
        // Construction lies outside EXPECT_THROW, so a bad name has to be accepted here and
        // refused once source is asked for. fromUtf8 turns the bytes C3 B6 into a single letter,
        // where fromLatin1 would make two.
        TPascalLoomFormCreator form(file(QString::fromUtf8(c.unit)), QString::fromUtf8(c.form),
                                    QString::fromUtf8(c.ancestor));
        EXPECT_THROW(form.NewImplSource({}, {}, {}), EInvalidIdent) << c.unit << " " << c.form << " " << c.ancestor;
    }
    TPascalLoomProjectCreator project(file(QStringLiteral("P.oproj")));
    EXPECT_THROW(project.NewProjectSource(QStringLiteral("My Project")), EInvalidIdent);
    // A dot is allowed because it separates identifiers: My and Project are each valid, while the
    // space in "My Project" fits in neither.
    EXPECT_NO_THROW(project.NewProjectSource(QStringLiteral("My.Project")));
}

} // namespace
