// The multi-device application and form items: the registration and its
// undoing, the creator hooks, the generated units, programs and form texts
// against golden files, the kind dialog in both modes (choices, the
// embedded template gallery, cancelling) and the stored last choices.
#include "ornithmobileforms/ZuvMobileIDECmd.h"
#include "ornithmobileforms/ZuvMobileWizard.h"

#include "hostcore/Settings.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "ornithhostcore/PascalUnit.h"
#include "rtl/ObjectStream.h"
#include "zuv/Forms.h"
#include "zuv/Registration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include "kxtest/FpcSource.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "rtl/PackageResources.h"

using namespace ZuvMobileIDECmd;

namespace {

// The settings section that holds the last chosen kinds. The fixture erases it before and after
// each test, so that a stored choice cannot steer another test's dialog.
const QString kGlobals = QStringLiteral("Globals");

// Compares Text with the golden file Name in the folder given by KX_ZUV_GOLDEN. The assertions end
// just this helper, so a caller goes on with its own checks after a failure here.
void zmExpectGolden(const QString& Name, const QString& Text)
{
    const QString dir = qEnvironmentVariable("KX_ZUV_GOLDEN");
    ASSERT_FALSE(dir.isEmpty()) << "KX_ZUV_GOLDEN is not set";
    QFile f(QDir(dir).filePath(Name));
    // Being set is enough, whatever the value, even an empty one. In this mode the golden file is
    // overwritten with Text and nothing is compared, so such a run proves nothing about the texts.
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(Name);
        f.write(Text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Name);
    // The file was opened without text translation, so line endings have to match too.
    EXPECT_EQ(Text, QString::fromUtf8(f.readAll())) << qPrintable(Name);
}

// Checks the structure of generated source independently of the golden files: the kind of module,
// its name, and that each opened block is closed. A kind without a golden file still gets this
// check.
void zmExpectParses(const QString& Text, const QString& Name, TPasModuleKind Kind = TPasModuleKind::Unit)
{
    const TPasUnit u = ParsePascalUnit(Text);
    EXPECT_EQ(u.Kind, Kind) << qPrintable(Text);
    EXPECT_EQ(u.Name, Name);
    EXPECT_EQ(u.UnclosedBlocks, 0) << qPrintable(Text);
}

// Looks the item up by its id and returns an empty record when it is not registered. An empty id
// in the result is thus how a test sees that an item is gone.
TNewItemInfo zmItem(const QString& Id)
{
    for (const TNewItemInfo& i : RegisteredNewItems())
        if (i.id == Id) return i;
    return {};
}

// The wizard's side picture is the package's bitmap WIZARDIMAGE.
void expectSidePicture(TSimpleWizardForm* Form, const char* Package)
{
    const QImage expected(
        kx::packageResourcePath(QLatin1String(Package), QLatin1String(kx::rtBitmap), QStringLiteral("WIZARDIMAGE")));
    // Guards the comparison below: if the resource were missing and the label had no picture
    // either, two null images would compare equal.
    ASSERT_FALSE(expected.isNull()) << Package << " registered its resources";
    // isVisibleTo asks whether the label would show once the form does, so the answer does not
    // depend on the form being on screen.
    EXPECT_TRUE(Form->ImageLabel->isVisibleTo(Form));
    // Both sides are brought to one pixel format, since the trip through a pixmap may change the
    // format without changing the picture.
    EXPECT_EQ(Form->ImageLabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32));
}

// The wizard form of the dialog that the next Execute shows, for Steps.
void zmScript(std::function<void(TSimpleWizardForm*, TZuvMobileIDECmdWizardNew*)> Steps, TModalResult Result = mrOk)
{
    kx::DialogAnswer a;
    a.result = Result;
    // This runs later, inside Execute, so the lambda takes Steps over instead of referring to the
    // parameter. A failed assertion in here leaves just the lambda and skips Steps; the tests
    // therefore also check the outcome after Execute.
    a.onForm = [Steps = std::move(Steps)](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        ASSERT_TRUE(form);
        auto* page = dynamic_cast<TZuvMobileIDECmdWizardNew*>(form->CurrentPage());
        ASSERT_TRUE(page);
        expectSidePicture(form, "ornithmobileforms");
        Steps(form, page);
    };
    // The answer must be queued before the Execute that shows the dialog, with one call for each
    // dialog expected.
    kx::DialogScript::push(a);
}

// Gallery, hooks, dialog script, devices, settings and the environment variable are shared by the
// whole process, so SetUp brings them to a known state before registering the package and TearDown
// undoes it. The tests drive gallery items and then look at the creators collected in made_.
class ZuvMobileIDECmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the registration, so that default file names fall into the temporary folder.
        // file() builds the expected paths in the same folder.
        qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
        kx::resetGallery();
        kx::DialogScript::clear();
        kx::clearDesignerDevices();
        // The hooks must be empty before IDERegister, which leaves a hook alone that somebody else
        // has set. A leftover one would make the registration test look at the wrong creator.
        GetFormCreator() = {};
        GetProjectCreator() = {};
        AppIniFile()->EraseSection(kGlobals);
        // The sink captures this fixture, so TearDown has to replace it before the object goes
        // away.
        kx::setGalleryCreatorSink([this](const IPtr<IInterface>& c) { made_ << c; });
        // Always in this order, here and where a test registers again: initialization first, then
        // IDERegister.
        initialization();
        IDERegister();
    }
    void TearDown() override
    {
        // The package withdraws its items while the gallery still has them; only then is the
        // gallery reset.
        finalization();
        kx::setGalleryCreatorSink({});
        kx::resetGallery();
        kx::DialogScript::clear();
        kx::clearDesignerDevices();
        AppIniFile()->EraseSection(kGlobals);
        qunsetenv("KPX_STARTUP_DIR");
    }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    QTemporaryDir dir_;
    // The creators handed over by executed items, in order. Holding them here keeps them alive for
    // the dynamic casts in the tests; an empty list means that an item made nothing.
    QList<IPtr<IInterface>> made_;
};

TEST_F(ZuvMobileIDECmdTest, RegistersTheFourItemsAndTheDefaultCreatorsAndTakesThemAway)
{
    struct Case {
        const char* id;
        const char* caption;
        const char* icon;
        QStringList categories;
        bool usesOperations;
    } cases[] = {
        {"NewOrnithFmiApp",
         "Multi-Device Application",
         "NEWZUVMOBAPP",
         {"Kestrix.Ornith.New", "Kestrix.Ornith.MultiDevice"},
         false},
        {"NewOrnithMobZuvForm", "Multi-Device Form", "NEWZUVMOBFORM", {"Kestrix.Ornith.IndividualFiles"}, true},
        {"NewOrnithFmiMobileHDApp", "Blank Application", "NEWZUVMOBHDAPP", {"Kestrix.Ornith.MultiDevice"}, false},
        {"NewOrnithFmiMobile3DApp", "3D Application", "NEWZUVMOB3DAPP", {"Kestrix.Ornith.MultiDevice"}, false},
    };
    for (const Case& c : cases) {
        const TNewItemInfo i = zmItem(QString::fromLatin1(c.id));
        EXPECT_EQ(i.caption, QString::fromLatin1(c.caption)) << c.id;
        EXPECT_EQ(i.icon, QString::fromLatin1(c.icon)) << c.id;
        EXPECT_EQ(i.categories, c.categories) << c.id;
        EXPECT_EQ(i.usesOperations, c.usesOperations) << c.id;
        // Items are registered in one of two ways, and the flag picks the field to check. The form
        // item carries a mask of operations, where 4 is binary 100; the three application items
        // carry lastFlag instead.
        if (c.usesOperations) {
            EXPECT_EQ(i.operations, 4u) << "only the third operation";
        } else {
            EXPECT_TRUE(i.lastFlag) << c.id;
        }
    }
    EXPECT_EQ(zmItem(QStringLiteral("NewOrnithFmiApp")).description,
              QStringLiteral("A UI app that works on any OS or device, using the VozaRurevo framework"));
    EXPECT_EQ(zmItem(QStringLiteral("NewOrnithMobZuvForm")).description,
              QStringLiteral("A UI window that works on any OS or device"));
    EXPECT_TRUE(zmItem(QStringLiteral("NewOrnithFmiMobile3DApp"))
                    .description.startsWith(QStringLiteral("The 3D Application Template")));
    EXPECT_EQ(GalleryCategoryManager()
                  ->FindCategory(QStringLiteral("Kestrix.Ornith.MultiDevice"))
                  ->GetParent()
                  ->GetIDString(),
              QStringLiteral("Kestrix.Ornith.New"));

    // An assertion rather than an expectation, as both hooks are called right below.
    ASSERT_TRUE(GetFormCreator());
    ASSERT_TRUE(GetProjectCreator());
    auto form = GetFormCreator()(file(QStringLiteral("Main.pas")), QStringLiteral("MainForm"), QStringLiteral("Form"));
    ASSERT_TRUE(dynamic_cast<TPascalMobileFormCreator*>(form.get()));
    EXPECT_EQ(form->GetFormName(), QStringLiteral("MainForm"));
    EXPECT_TRUE(dynamic_cast<TPascalMobileProjectCreator*>(GetProjectCreator()(file(QStringLiteral("P.oproj"))).get()));
    EXPECT_FALSE(IosTemplate(5).isEmpty());
    EXPECT_FALSE(HrhTemplate(3).isEmpty());

    // Unregisters in the middle of the test to see hooks, items and templates disappear. From here
    // on the test has to register again itself, because TearDown will call finalization once more.
    finalization();
    EXPECT_FALSE(GetFormCreator()) << "our hooks go with the package";
    EXPECT_TRUE(zmItem(QStringLiteral("NewOrnithFmiApp")).id.isEmpty());
    EXPECT_TRUE(IosTemplate(1).isEmpty());

    // A hook another package set first is left alone, also when we go.
    bool theirs = false;
    // The lambda refers to the local variable theirs, so it has to be out of the hook before this
    // test returns.
    GetFormCreator() = [&theirs](const QString&, const QString&, const QString&) {
        theirs = true;
        return IPtr<IOTAModuleCreator>();
    };
    initialization();
    IDERegister();
    // Calling the hook shows whose it is: theirs turns true only if the registration did not
    // replace it.
    GetFormCreator()(QString(), QString(), QString());
    EXPECT_TRUE(theirs);
    // Each hook is decided on its own. The foreign form hook stays, while the project hook, left
    // empty by the finalization above, is filled.
    EXPECT_TRUE(GetProjectCreator()) << "the empty one is ours";
    finalization();
    ASSERT_TRUE(GetFormCreator());
    // Drops the foreign hook with its reference to a local variable, then registers afresh so that
    // TearDown finds the state that SetUp left.
    GetFormCreator() = {};
    initialization();
    IDERegister();
}

TEST_F(ZuvMobileIDECmdTest, FormUnitsAndFormTextsOfEachKind)
{
    // Phone is added first, yet Surface is expected as the default, so the default does not simply
    // follow the order of adding.
    kx::addDesignerDevice(
        kx::makeDesignerDevice(QStringLiteral("Phone"), QStringLiteral("A phone"), dffPhone, TOSFamily(3), false));
    kx::addDesignerDevice(kx::makeDesignerDevice(QStringLiteral("Surface"), QStringLiteral("A desk"), dffDesktop,
                                                 TOSFamily(0), false, true));
    EXPECT_EQ(DefaultDesignerDeviceName(), QStringLiteral("Surface"));
    // The template kind has no golden files, since it yields the same Form1 over TForm as the HD
    // kind. Its unit is checked by class line and parser, its form text by the first line.
    struct Case {
        int kind;
        const char* unitGolden;
        const char* formGolden;
        const char* formName;
        const char* classLine;
    } cases[] = {
        {NewZuvTypeHD, "mobile_hd.pas", "mobile_hd.zuv", "Form1", "  TForm1 = class(TForm)"},
        {NewZuvTypeHRH, "mobile_hrh.pas", "mobile_hrh.zuv", "FormHRH1", "  TFormHRH1 = class(TForm)"},
        {NewZuvType3D, "mobile_3d.pas", "mobile_3d.zuv", "Form3D1", "  TForm3D1 = class(TForm3D)"},
        {NewZuvTypeMobileTemplate, nullptr, nullptr, "Form1", "  TForm1 = class(TForm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TNewMobileForm item;
        item.FNewZuvMobileAppType = c.kind;
        TNewProjectModules modules;
        item.CreateForm(true, modules);
        ASSERT_EQ(modules.Entries.size(), 1);
        // A borrowed pointer into the module: modules has to stay alive while creator is used. The
        // cast works for the 3D and HRH kinds as well, whose creators derive from this class.
        auto* creator = dynamic_cast<TPascalMobileFormCreator*>(modules.Entries[0].Module->GetCreator().get());
        ASSERT_TRUE(creator);
        EXPECT_EQ(creator->FormFileExtension(), QStringLiteral(".zuv"));
        EXPECT_EQ(creator->FormIdent(), QString::fromLatin1(c.formName));
        const QString unit = creator->GetSource()->GetSource();
        EXPECT_TRUE(unit.contains(QString::fromLatin1(c.classLine))) << qPrintable(unit);
        zmExpectParses(unit, QStringLiteral("Unit1"));
        const QString form = creator->GetFormFile()->GetSource();
        // The one argument fills both places of the pattern, so FormHRH1 must give a first line of
        // object FormHRH1: TFormHRH1.
        EXPECT_TRUE(form.startsWith(QStringLiteral("object %1: T%1\n").arg(QString::fromLatin1(c.formName))))
            << qPrintable(form);
        if (c.unitGolden) {
            zmExpectGolden(QString::fromLatin1(c.unitGolden), unit);
            zmExpectGolden(QString::fromLatin1(c.formGolden), form);
        }
    }
    // The subclasses make theirs whatever the kind says.
    TNewMobileForm3D threeD;
    // Sets a kind that contradicts the class, to show that the class wins: the result must still
    // be the 3D creator.
    threeD.FNewZuvMobileAppType = NewZuvTypeHRH;
    EXPECT_TRUE(dynamic_cast<TPascalMobileForm3DCreator*>(threeD.GetModuleCreator().get()));
    TNewMobileFormHRH hrh;
    EXPECT_TRUE(dynamic_cast<TPascalMobileFormHRHCreator*>(hrh.GetModuleCreator().get()));
    EXPECT_EQ(hrh.GetFrameworks(), QStringList{QStringLiteral("ZUV")});
    EXPECT_FALSE(hrh.BlankForm());

    // Without a default device the form text names none.
    kx::clearDesignerDevices();
    TPascalMobileFormCreator plain(file(QStringLiteral("Unit7.pas")), QString(), QStringLiteral("Form"));
    EXPECT_TRUE(plain.GetFormFile()->GetSource().contains(QStringLiteral("DesignerDeviceName = ''\n")));
    // Constructing with an invalid name is accepted; the name is checked when the source is asked
    // for, which is why just GetSource() stands inside EXPECT_THROW.
    TPascalMobileFormCreator bad(file(QStringLiteral("Unit7.pas")), QStringLiteral("not a name"),
                                 QStringLiteral("Form"));
    EXPECT_THROW(bad.GetSource(), EInvalidIdent);
}

TEST_F(ZuvMobileIDECmdTest, ProjectsOfEachKindWithTheirFirstForm)
{
    IPtr<TPascalMobileProjectCreator> hd(new TPascalMobileProjectCreator(file(QStringLiteral("Mobile.oproj"))));
    const QString program = hd->NewProjectSource(QStringLiteral("Mobile"));
    zmExpectGolden(QStringLiteral("mobile_program.opr"), program);
    zmExpectParses(program, QStringLiteral("Mobile"), TPasModuleKind::Program);
    // A Pascal identifier cannot begin with a digit, so a project name of this kind is refused
    // instead of giving a program that does not compile.
    EXPECT_THROW(hd->NewProjectSource(QStringLiteral("1st")), EInvalidIdent);
    EXPECT_EQ(hd->GetFrameworkType(), QStringLiteral("ZUV"));
    EXPECT_EQ(hd->GetSupportedPlatforms().size(), 8);
    EXPECT_EQ(hd->PreferredPlatform(), QStringLiteral("Win32"));

    // The rows hold all creators by their common base type, so that one loop covers them and the
    // class of each decides the form it makes. The pointers in the rows keep the creators alive.
    struct Case {
        IPtr<TPascalMobileProjectCreator> creator;
        const char* formName;
        const char* ancestor;
    } cases[] = {
        {hd, "Form1", "Form"},
        {IPtr<TPascalMobileProjectCreator>(new TPascalMobileProjectHRHCreator(file(QStringLiteral("H.oproj")))),
         "FormHRH1", "Form"},
        {IPtr<TPascalMobileProjectCreator>(new TPascalMobileProject3DCreator(file(QStringLiteral("D.oproj")))),
         "Form3D1", "Form3D"},
    };
    for (const Case& c : cases) {
        TNewProjectModules modules;
        c.creator->CreateDefaultModule(modules);
        ASSERT_EQ(modules.Entries.size(), 1);
        EXPECT_TRUE(modules.Entries[0].Flag) << "the main form";
        auto* form = dynamic_cast<TPascalMobileFormCreator*>(modules.Entries[0].Module->GetCreator().get());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->FormIdent(), QString::fromLatin1(c.formName));
        EXPECT_EQ(form->AncestorIdent(), QString::fromLatin1(c.ancestor));
    }
    // The default project takes its name from the startup folder that SetUp put into the
    // environment, hence the comparison with file().
    const auto def = TPascalMobileProjectCreator::CreateDefault();
    EXPECT_TRUE(def->IsDefaultProject());
    EXPECT_EQ(def->GetFileName(), file(QStringLiteral("default.opr")));
    TNewProjectModules none;
    def->CreateDefaultModule(none);
    EXPECT_TRUE(none.Entries.isEmpty()) << "the default project gets no form";
}

TEST_F(ZuvMobileIDECmdTest, TheApplicationDialogOpensOnTheTemplatesAndAChoiceMakesTheProject)
{
    // These steps run during item->Execute() below. SetUp erased the stored choice, so they see
    // what the dialog offers on first use: the template choice with the blank application selected
    // in the gallery.
    zmScript([](TSimpleWizardForm* form, TZuvMobileIDECmdWizardNew* page) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Multi-Device Application"));
        EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("Multi-Device Application"));
        EXPECT_EQ(form->DescriptionLabel->text(), QStringLiteral("Select a Multi-Device Application type."));
        EXPECT_EQ(form->FinishButton->text(), QStringLiteral("OK"));
        EXPECT_TRUE(form->BackButton->isHidden());
        EXPECT_TRUE(form->NextButton->isHidden());
        EXPECT_EQ(form->size(), QSize(780, 593));
        EXPECT_TRUE(page->rMobileTemplateZuv->isChecked()) << "the template choice preselected";
        EXPECT_FALSE(page->rMobileTemplateZuv->isHidden());
        EXPECT_TRUE(page->rHRHZuv->isHidden());
        EXPECT_EQ(page->rHDZuv->text(), QStringLiteral("&HD Multi-Device Application"));
        EXPECT_EQ(page->Gallery->CategoryId(), QStringLiteral("Kestrix.Ornith.MultiDevice"));
        EXPECT_EQ(page->Gallery->SelectedItemId(), QStringLiteral("NewOrnithFmiMobileHDApp"));
        EXPECT_TRUE(page->Gallery->ItemList->isEnabled());
        EXPECT_TRUE(form->FinishButton->isEnabled());
        // Choosing another kind must disable the gallery list, although an item is still selected
        // in it.
        page->r3DZuv->click();
        EXPECT_FALSE(page->Gallery->ItemList->isEnabled()) << "the gallery serves the template choice only";
        form->FinishClick();
    });
    auto item = CreateNewItem(QStringLiteral("NewOrnithFmiApp"));
    ASSERT_TRUE(item);
    item->Execute();
    ASSERT_EQ(made_.size(), 1);
    EXPECT_TRUE(dynamic_cast<TPascalMobileProject3DCreator*>(made_[0].get()));
    // The default of -1 would come back if nothing had been stored, so this proves that the
    // confirmed kind was written.
    EXPECT_EQ(AppIniFile()->ReadInteger(kGlobals, sWizardZuvNewMobileAppType, -1), NewZuvType3D);
    const auto asked = kx::DialogScript::asked();
    // Needed before last(), which must not be called on an empty list.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().helpContext, 16503);
}

TEST_F(ZuvMobileIDECmdTest, ATemplateChoiceRunsTheGalleryItemAndNeedsOneSelected)
{
    zmScript([](TSimpleWizardForm* form, TZuvMobileIDECmdWizardNew* page) {
        // The dialog opens with the blank application selected, so the selection has to be cleared
        // first to reach the state in which the template choice is incomplete.
        page->Gallery->ExtractItemAndClear(); // nothing selected
        page->rMobileTemplateZuv->click();
        EXPECT_FALSE(form->FinishButton->isEnabled());
        // Finish being disabled is not the sole barrier: the page itself refuses to be left while
        // no template is selected.
        EXPECT_FALSE(page->Hide(false)) << "the page cannot be left";
        ASSERT_TRUE(page->Gallery->SelectItem(QStringLiteral("NewOrnithFmiMobile3DApp")));
        EXPECT_TRUE(form->FinishButton->isEnabled());
        page->Gallery->UseOption->setChecked(true);
        // The double click both picks the item and confirms the dialog, so no FinishClick follows.
        page->Gallery->DoubleClickItem(QStringLiteral("NewOrnithFmiMobile3DApp")); // finishes
        EXPECT_TRUE(form->Finished());
    });
    auto item = CreateNewItem(QStringLiteral("NewOrnithFmiApp"));
    item->Execute();
    // Two creators here would mean that the application item made a project of its own beside that
    // of the chosen template.
    ASSERT_EQ(made_.size(), 1) << "the template item made its project, the application item nothing more";
    EXPECT_TRUE(dynamic_cast<TPascalMobileProject3DCreator*>(made_[0].get()));
    // What is remembered is the choice in the dialog, the template kind, and not that the template
    // led to a 3D project.
    EXPECT_EQ(AppIniFile()->ReadInteger(kGlobals, sWizardZuvNewMobileAppType, -1), NewZuvTypeMobileTemplate);
}

TEST_F(ZuvMobileIDECmdTest, TheFormDialogOpensOnTheStoredKindAndCancellingChangesNothing)
{
    // Written after SetUp erased the section and before Execute, which reads it to preselect the
    // 3D form.
    AppIniFile()->WriteInteger(kGlobals, sWizardZuvNewMobileFormType, NewZuvType3D);
    zmScript(
        [](TSimpleWizardForm* form, TZuvMobileIDECmdWizardNew* page) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Multi-Device Form"));
            EXPECT_EQ(form->DescriptionLabel->text(), QStringLiteral("Select a Form type."));
            EXPECT_EQ(page->rHDZuv->text(), QStringLiteral("&HD Form"));
            EXPECT_TRUE(page->r3DZuv->isChecked());
            EXPECT_TRUE(page->rMobileTemplateZuv->isHidden());
            EXPECT_TRUE(page->GalleryPanel->isHidden());
            // Changes the choice before cancelling; otherwise the stored 3D kind would stay the
            // same whether or not cancelling saves.
            page->rHDZuv->click();
            form->CancelClick();
        },
        mrCancel);
    auto item = CreateNewItem(QStringLiteral("NewOrnithMobZuvForm"));
    item->Execute();
    EXPECT_TRUE(made_.isEmpty());
    EXPECT_EQ(AppIniFile()->ReadInteger(kGlobals, sWizardZuvNewMobileFormType, -1), NewZuvType3D);

    zmScript([](TSimpleWizardForm* form, TZuvMobileIDECmdWizardNew* page) {
        page->rHDZuv->click();
        form->FinishClick();
    });
    // The same item is executed a second time with a new script, which shows that a cancelled run
    // does not spoil it for the next one.
    item->Execute();
    ASSERT_EQ(made_.size(), 1);
    auto* creator = dynamic_cast<TPascalMobileFormCreator*>(made_[0].get());
    ASSERT_TRUE(creator);
    // The 3D creator would pass the cast above as well, so it has to be ruled out separately.
    EXPECT_FALSE(dynamic_cast<TPascalMobileForm3DCreator*>(creator));
    EXPECT_EQ(AppIniFile()->ReadInteger(kGlobals, sWizardZuvNewMobileFormType, -1), NewZuvTypeHD);
    EXPECT_EQ(kx::DialogScript::asked().last().helpContext, 16507);
}

TEST_F(ZuvMobileIDECmdTest, TheFormItemMakesItsModuleThroughThePersonalitysSinkAndTheFormReadsBack)
{
    // The personality's own sink, as its registration installs it.
    CommonRegister(sOrnithPersonality);
    kx::clearCreatedModules();
    const IPtr<IOTAProject> project = kx::newProject(file(QStringLiteral("App.oproj")));
    // Opening the project makes it the active one, which is where the owner of the new form comes
    // from.
    kx::openProject(project);
    zmScript([](TSimpleWizardForm* form, TZuvMobileIDECmdWizardNew* page) {
        page->rHDZuv->click();
        form->FinishClick();
    });
    CreateNewItem(QStringLiteral("NewOrnithMobZuvForm"))->Execute();
    // The list is copied and everything is closed before the first assertion, because a failed
    // assertion returns at once and would leave the open project and the registration to later
    // tests.
    const QList<kx::CreatedModule> made = kx::createdModules();
    CommonUnregister(sOrnithPersonality);
    kx::closeAllProjects();
    kx::clearOpenDocModules();
    kx::clearCreatedModules();
    ASSERT_EQ(made.size(), 1) << "the form item made its module";
    EXPECT_EQ(made[0].creatorType, QStringLiteral("Form"));
    EXPECT_EQ(made[0].implFileName, file(QStringLiteral("Unit1.pas")));
    EXPECT_EQ(made[0].ownerFile, file(QStringLiteral("App.oproj"))) << "owned by the active project";
    EXPECT_TRUE(made[0].implSource.contains(QStringLiteral("TForm1 = class(TForm)"))) << qPrintable(made[0].implSource);
    ASSERT_TRUE(made[0].hasForm);
    EXPECT_TRUE(made[0].formText.contains(QStringLiteral("FormFactor.Devices = [dkDesktop]")))
        << qPrintable(made[0].formText);

    // The form text reads into the class library's form, every property.
    Zuv::RegisterZuvClasses();
    {
        // The form lives in an inner block so that it is destroyed before its classes are
        // unregistered.
        Zuv::TForm form;
        // The text goes through the binary form that the reader expects. A property that the class
        // library does not know would throw here.
        EXPECT_NO_THROW(ReadRootComponent(ObjectTextToBinary(made[0].formText.toUtf8()), 0, &form));
        EXPECT_EQ(form.Name(), QStringLiteral("Form1"));
        EXPECT_EQ(form.Caption, QStringLiteral("Form1"));
        EXPECT_TRUE(form.FormFactor.Has(Zuv::dkDesktop));
        EXPECT_FALSE(form.FormFactor.Has(Zuv::dkPhone));
    }
    Zuv::UnregisterZuvClasses();
}

TEST_F(ZuvMobileIDECmdTest, TheHRHChoiceShowsOnlyInHRHModeAndAnUnknownKindChecksNothing)
{
    IPtr<TZuvMobileIDECmdWizard> w(new TZuvMobileIDECmdWizard);
    w->SetModeForm(true);
    TZuvMobileIDECmdWizardNew* page = w->Page();
    // Checks the HRH button while it is hidden. ValidSelection() must then say no, even though a
    // button is checked.
    page->SetSelection(1);
    EXPECT_TRUE(page->rHRHZuv->isHidden());
    EXPECT_FALSE(page->ValidSelection()) << "a hidden choice is no choice";
    // The page already exists, so the wizard has to pass the mode on to it. The earlier check mark
    // survives, and revealing the button alone makes the selection valid.
    w->SetModeHRH(true);
    EXPECT_FALSE(page->rHRHZuv->isHidden());
    EXPECT_EQ(page->rHRHZuv->text(), QStringLiteral("H&RH Form"));
    EXPECT_TRUE(page->ValidSelection());
    // No button has the tag 7. The HRH button that was checked until now must lose its mark too,
    // so the test looks at all four.
    page->SetSelection(7);
    for (QRadioButton* b : {page->rHDZuv, page->rHRHZuv, page->r3DZuv, page->rMobileTemplateZuv})
        EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(page->ValidSelection());
}

TEST_F(ZuvMobileIDECmdTest, TheBlankAnd3DItemsMakeTheirProjectsWithoutADialog)
{
    CreateNewItem(QStringLiteral("NewOrnithFmiMobileHDApp"))->Execute();
    CreateNewItem(QStringLiteral("NewOrnithFmiMobile3DApp"))->Execute();
    // No dialog may have been shown; no script was queued for one either.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    ASSERT_EQ(made_.size(), 2);
    auto* hd = dynamic_cast<TPascalMobileProjectCreator*>(made_[0].get());
    ASSERT_TRUE(hd);
    // The 3D project creator also passes as the general one, so the blank application is told
    // apart by this negative check. The order in made_ follows the two Execute calls.
    EXPECT_FALSE(dynamic_cast<TPascalMobileProject3DCreator*>(hd));
    EXPECT_TRUE(dynamic_cast<TPascalMobileProject3DCreator*>(made_[1].get()));
}

// Replaces the file if it exists. It is closed on return, so its content is complete on disk
// before the compiler runs. As in the other helpers, a failed assertion ends just this function.
void zmWrite(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
    f.write(Text);
}

TEST_F(ZuvMobileIDECmdTest, TheUnitsOfEachKindAndTheProgramCompileOverTheZuvStubs)
{
    // The compiler is an optional tool: without it the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty())
        GTEST_SKIP() << "needs fpc (Debian package fp-compiler)";
    const QDir stubs(qEnvironmentVariable("KX_ZUV_STUBS"));
    // Looks for one particular unit instead of the folder, because an unset variable gives an
    // empty path, which QDir takes as the current directory.
    ASSERT_TRUE(stubs.exists(QStringLiteral("ZUV.Forms3D.pas"))) << "KX_ZUV_STUBS: " << qPrintable(stubs.path());
    // Sources and stubs are gathered in a temporary folder, so that compiling leaves nothing
    // behind in the stubs folder.
    QTemporaryDir build;
    const QDir d(build.path());
    for (const QString& f : stubs.entryList({QStringLiteral("*.pas")}, QDir::Files))
        QFile::copy(stubs.filePath(f), d.filePath(f));
    // An empty resource file stands for each form file and the program's.
    QByteArray res(32, '\0');
    res[4] = 0x20;
    res[8] = res[9] = res[12] = res[13] = char(0xFF);
    struct Case {
        const char* unit;
        int kind;
    } cases[] = {{"MobileHD", NewZuvTypeHD}, {"MobileHRH", NewZuvTypeHRH}, {"Mobile3D", NewZuvType3D}};
    for (const Case& c : cases) {
        TNewMobileForm item;
        item.FNewZuvMobileAppType = c.kind;
        // Set before GetModuleCreator, so that the creator works with this path; the source is
        // then written to the same path. For a Pascal compiler, file and unit name have to agree.
        item.FileName = d.filePath(QString::fromLatin1(c.unit) + QStringLiteral(".pas"));
        // This pointer keeps the creator alive; the one obtained from the cast below just borrows
        // it.
        const IPtr<IOTAModuleCreator> made = item.GetModuleCreator();
        auto* creator = dynamic_cast<TPascalMobileFormCreator*>(made.get());
        ASSERT_TRUE(creator);
        zmWrite(item.FileName, creator->GetSource()->GetSource().toUtf8());
        zmWrite(d.filePath(QString::fromLatin1(c.unit) + QStringLiteral(".zuv")), res);
    }
    // The harness's output lists each form class with its ancestors. The 3D form must come out one
    // level deeper, through TForm3D to TForm.
    EXPECT_EQ(kxtest::fpcCompileAndRun(build.path(), QStringLiteral("ZuvMobileHarness.pas")),
              QStringLiteral("TForm1<TForm TFormHRH1<TForm TForm3D1<TForm3D<TForm"));

    // The program, with the form unit the host adds to its uses clause.
    IPtr<TPascalMobileProjectCreator> project(
        new TPascalMobileProjectCreator(d.filePath(QStringLiteral("Mobile.oproj"))));
    QString program = project->NewProjectSource(QStringLiteral("Mobile"));
    // The replacement relies on the exact text of the generated uses clause. If that line changes,
    // nothing is replaced and the program is compiled without the form unit.
    program.replace(QStringLiteral("  ZUV.Forms;"), QStringLiteral("  ZUV.Forms, MobileHD;"));
    zmWrite(d.filePath(QStringLiteral("Mobile.opr")), program.toUtf8());
    zmWrite(d.filePath(QStringLiteral("Mobile.res")), res);
    // The program has to start and print its marker, not merely compile.
    EXPECT_EQ(kxtest::fpcCompileAndRun(build.path(), QStringLiteral("Mobile.opr")), QStringLiteral("run"));
}

} // namespace
