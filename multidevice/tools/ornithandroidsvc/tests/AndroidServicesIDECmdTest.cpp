// The Android service item: the registration and its undoing, the type
// dialog, the project creator's program, data module and settings per
// type, service modules of two projects apart, and the generated units
// compiled by fpc over the stub units.
#include "ornithandroidsvc/AndroidServicesIDECmd.h"

#include "androidsvcrt/AndroidService.h"
#include "hostcore/Settings.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/PascalUnit.h"
#include "rtl/ObjectStream.h"
#include "zuv/Registration.h"

#include <QDir>
#include <QFile>
#include <QLabel>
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

using namespace AndroidServicesIDECmd;

namespace {

// The settings section that holds the stored service type. SetUp and TearDown both erase it, so a
// test does not start with a type left behind by another one.
const QString kGlobals = QStringLiteral("Globals");

// Compares Text with the golden file Name in the folder named by KX_ZUV_GOLDEN. If
// KX_UPDATE_GOLDEN is set, even to an empty value, Text is written to that file and nothing is
// compared, so such a run says nothing about the text. A failing ASSERT leaves only this helper;
// the calling test goes on.
void asExpectGolden(const QString& Name, const QString& Text)
{
    const QString dir = qEnvironmentVariable("KX_ZUV_GOLDEN");
    ASSERT_FALSE(dir.isEmpty()) << "KX_ZUV_GOLDEN is not set";
    QFile f(QDir(dir).filePath(Name));
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(Name);
        f.write(Text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Name);
    // The file was opened without the Text flag, so line ends are compared as stored: a golden
    // file checked out with CR LF does not match a text that has LF alone.
    EXPECT_EQ(Text, QString::fromUtf8(f.readAll())) << qPrintable(Name);
}

// The wizard's side picture is the package's bitmap WIZARDIMAGE.
void expectSidePicture(TSimpleWizardForm* Form, const char* Package)
{
    const QImage expected(
        kx::packageResourcePath(QLatin1String(Package), QLatin1String(kx::rtBitmap), QStringLiteral("WIZARDIMAGE")));
    // Two null images compare equal, so a picture that did not load has to stop the helper before
    // the comparison below could pass for nothing.
    ASSERT_FALSE(expected.isNull()) << Package << " registered its resources";
    // isVisibleTo asks whether the label would show along with the form, so the check does not
    // depend on the form being on the screen.
    EXPECT_TRUE(Form->ImageLabel->isVisibleTo(Form));
    // QImage counts images of different formats as unequal. Both sides are brought to ARGB32 so
    // that only size and pixels decide, not the format the pixmap came back in.
    EXPECT_EQ(Form->ImageLabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32));
}

// Queues the answer to a dialog that has yet to open, so it must be called before the Execute that
// opens it. Steps then gets the form and its current page and plays the person's part; Result is
// the modal result stored in the answer.
void asScript(std::function<void(TSimpleWizardForm*, TAndroidServicesIDECmdWizardNew*)> Steps,
              TModalResult Result = mrOk)
{
    kx::DialogAnswer a;
    a.result = Result;
    // The closure runs after asScript has returned and therefore owns Steps by move. Whatever
    // Steps itself captured by reference, such as the case of a loop, must live until Execute is
    // over.
    a.onForm = [Steps = std::move(Steps)](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        // A failing ASSERT in here returns from the closure alone: the steps are skipped, while
        // the Execute that opened the dialog carries on.
        ASSERT_TRUE(form);
        auto* page = dynamic_cast<TAndroidServicesIDECmdWizardNew*>(form->CurrentPage());
        ASSERT_TRUE(page);
        expectSidePicture(form, "ornithandroidsvc");
        Steps(form, page);
    };
    kx::DialogScript::push(a);
}

// Gives each test a freshly registered package, an empty settings section and a sink that gathers
// the creators the gallery hands out. The gallery, the dialog script, the settings and the
// environment belong to the whole process, which is why they are reset on both sides of a test.
class AndroidServicesIDECmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown unsets this variable again; a later test would otherwise inherit the path of a
        // directory that dir_ has deleted by then.
        qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
        kx::resetGallery();
        kx::DialogScript::clear();
        AppIniFile()->EraseSection(kGlobals);
        // The sink captures this, so TearDown has to replace it with an empty one before the
        // fixture dies. Keeping the creators in made_ lets a test look at them after Execute has
        // returned.
        kx::setGalleryCreatorSink([this](const IPtr<IInterface>& c) { made_ << c; });
        initialization();
        IDERegister();
    }
    void TearDown() override
    {
        // Undoes the registration from SetUp, and therefore expects the package to be registered
        // at the end of a test.
        finalization();
        kx::setGalleryCreatorSink({});
        kx::resetGallery();
        kx::DialogScript::clear();
        AppIniFile()->EraseSection(kGlobals);
        qunsetenv("KPX_STARTUP_DIR");
    }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    // The data module a creator of that type makes for the project file.
    TAndroidServiceDataModuleCreator* dataModule(const QString& ProjectFile, int Type, TNewProjectModules& Modules)
    {
        // The project creator is gone when this returns, but Modules belongs to the caller. The
        // returned pointer owns nothing, so the caller keeps Modules alive for as long as the
        // pointer is used.
        IPtr<TAndroidServiceProjectCreator> p(new TAndroidServiceProjectCreator(file(ProjectFile), Type));
        p->CreateDefaultModule(Modules);
        // A type without a data module, such as 4, leaves the list empty, and last() must not be
        // called on an empty list.
        if (Modules.Entries.isEmpty()) return nullptr;
        return dynamic_cast<TAndroidServiceDataModuleCreator*>(Modules.Entries.last().Module->GetCreator().get());
    }
    QTemporaryDir dir_;
    QList<IPtr<IInterface>> made_;
};

TEST_F(AndroidServicesIDECmdTest, RegistersTheItemAndTheServiceModulesAndTakesThemAway)
{
    // If no registered item has the id, item keeps its default values and the checks below report
    // it.
    TNewItemInfo item;
    for (const TNewItemInfo& i : RegisteredNewItems())
        if (i.id == QStringLiteral("NewAndroidService")) item = i;
    EXPECT_EQ(item.caption, QStringLiteral("Android Service"));
    EXPECT_EQ(item.icon, QStringLiteral("ANDROIDSERVICEICON"));
    EXPECT_EQ(item.className, QStringLiteral("TNewAndroidServiceProject"));
    EXPECT_EQ(item.categories, QStringList{QStringLiteral("Kestrix.Ornith.New")});
    EXPECT_TRUE(item.lastFlag);
    EXPECT_TRUE(item.description.isEmpty());
    for (TPersistentClass c : {AndroidSvc::AndroidServiceClass(), AndroidSvc::AndroidIntentServiceClass()})
        EXPECT_EQ(GetCustomModuleClass(c), &TDataModuleCustomModule) << c->ClassName.constData();

    finalization();
    // The whole list can be expected to be empty because SetUp reset the gallery before this
    // package registered its item.
    EXPECT_TRUE(RegisteredNewItems().isEmpty());
    EXPECT_NE(GetCustomModuleClass(AndroidSvc::AndroidServiceClass()), &TDataModuleCustomModule);
    // TearDown calls finalization() once more, so the package is registered again first and that
    // call finds the state it expects.
    initialization();
    IDERegister();
}

// Stores a type, opens the dialog and looks at which button is checked, then always picks the
// remote service. Types 0 to 3 each check a button of their own; 9 lies outside them and leaves no
// button checked and OK disabled.
TEST_F(AndroidServicesIDECmdTest, TheDialogChecksTheStoredTypeAndAConfirmedTypeMakesTheProject)
{
    struct Case {
        int stored;
        const char* checked; // null: none
    } cases[] = {{0, "rLocalService"},
                 {1, "rItentLocalService"},
                 {2, "rRemoteService"},
                 {3, "rIntentRemoteService"},
                 {9, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written before the item is executed, because the stored type decides what is already
        // checked when the steps see the page.
        AppIniFile()->WriteInteger(kGlobals, sWizardAndroidServiceType, c.stored);
        asScript([&c](TSimpleWizardForm* form, TAndroidServicesIDECmdWizardNew* page) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("New Android Service"));
            EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("Android Service"));
            EXPECT_EQ(form->DescriptionLabel->text(), QStringLiteral("Select Local or Remote Android Service"));
            EXPECT_EQ(form->FinishButton->text(), QStringLiteral("OK"));
            QStringList checked;
            // Gathers the names of all checked buttons instead of stopping at the first, so two
            // buttons checked at once would fail as well.
            for (QRadioButton* b :
                 {page->rLocalService, page->rItentLocalService, page->rRemoteService, page->rIntentRemoteService})
                if (b->isChecked()) checked << b->objectName();
            EXPECT_EQ(checked, c.checked ? QStringList{QString::fromLatin1(c.checked)} : QStringList());
            EXPECT_EQ(form->FinishButton->isEnabled(), c.checked != nullptr);
            // Asked before the click below, so the answer rests on the stored type alone: true for
            // 0 to 3, false for 9.
            EXPECT_EQ(page->Hide(false), c.checked != nullptr) << "the page is left only with a choice";
            // The same button is clicked in each round. With 2 stored it is checked already and
            // stays so; with 9 stored this click is what enables OK.
            page->rRemoteService->click();
            EXPECT_TRUE(form->FinishButton->isEnabled());
            form->FinishClick();
        });
        // Empties the list so that the size of 1 checked below counts this round's creator alone.
        made_.clear();
        CreateNewItem(QStringLiteral("NewAndroidService"))->Execute();
        ASSERT_EQ(made_.size(), 1);
        auto* creator = dynamic_cast<TAndroidServiceProjectCreator*>(made_[0].get());
        ASSERT_TRUE(creator);
        EXPECT_EQ(creator->AndroidServiceType(), stAndroidServiceRemote);
        // With 0 stored and the remote service confirmed, the setting still reads 0 and not 2. The
        // default of -1 would show a key that had vanished.
        EXPECT_EQ(AppIniFile()->ReadInteger(kGlobals, sWizardAndroidServiceType, -1), c.stored) << "not written back";
        EXPECT_EQ(kx::DialogScript::asked().last().helpContext, 16515);
    }

    // The cancelling run: the steps choose nothing and press Cancel, and the sink must not receive
    // a creator.
    asScript([](TSimpleWizardForm* form, TAndroidServicesIDECmdWizardNew*) { form->CancelClick(); }, mrCancel);
    made_.clear();
    CreateNewItem(QStringLiteral("NewAndroidService"))->Execute();
    EXPECT_TRUE(made_.isEmpty()) << "a cancelled dialog makes nothing";
}

// The type carries two choices. Types 0 and 2 share one ancestor and 1 and 3 the other, while
// local or remote shows only in the project setting. Type 4 is out of range and gives neither a
// module nor a setting.
TEST_F(AndroidServicesIDECmdTest, EachTypeGivesItsAncestorAndSetting)
{
    struct Case {
        int type;
        const char* ancestor; // null: no module
        const char* setting;
    } cases[] = {{0, "TAndroidService", "Local"},
                 {1, "TAndroidIntentService", "IntentLocal"},
                 {2, "TAndroidService", "Remote"},
                 {3, "TAndroidIntentService", "IntentRemote"},
                 {4, nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TNewProjectModules modules;
        TAndroidServiceDataModuleCreator* dm = dataModule(QStringLiteral("Calibrate.oproj"), c.type, modules);
        if (!c.ancestor) {
            EXPECT_TRUE(modules.Entries.isEmpty());
        } else {
            ASSERT_TRUE(dm);
            EXPECT_TRUE(modules.Entries.last().Flag);
            EXPECT_EQ(dm->AncestorIdent(), QString::fromLatin1(c.ancestor));
            // The names follow from the project file: Calibrate.oproj gives the service Calibrate,
            // whose data module is the object CalibrateDM.
            EXPECT_EQ(dm->ServiceName(), QStringLiteral("Calibrate"));
            EXPECT_EQ(dm->FormIdent(), QStringLiteral("CalibrateDM")) << "the object of its form text";
            EXPECT_EQ(dm->FormFileExtension(), QStringLiteral(".zuv"));
        }
        EXPECT_TRUE(ServiceTemplate(0).isEmpty()) << "released once the module exists";

        // A second creator is needed because the one inside dataModule() no longer exists. It
        // works on a new project, so the options read below come from SetInitialOptions.
        IPtr<TAndroidServiceProjectCreator> creator(
            new TAndroidServiceProjectCreator(file(QStringLiteral("Calibrate.oproj")), c.type));
        EXPECT_EQ(creator->GetSupportedPlatforms(), QStringList{QStringLiteral("Android")});
        EXPECT_EQ(creator->PreferredPlatform(), QStringLiteral("Android"));
        EXPECT_EQ(creator->GetFrameworkType(), QStringLiteral("ZUV"));
        EXPECT_EQ(creator->GetCreatorType(), QStringLiteral("Library"));
        IPtr<IOTAProject> project = kx::newProject(file(QStringLiteral("Calibrate.oproj")));
        creator->SetInitialOptions(project);
        EXPECT_EQ(Supports<ICustomProject>(project)->GetMSBuildOutputKind(), QStringLiteral("Library"));
        TBuildConfiguration* base = Supports<IOTAProjectOptionsConfigurations>(project)->BaseConfiguration();
        // For type 4 the expected text is empty, which is what GetValue gives when no service type
        // was set.
        EXPECT_EQ(
            base->PlatformConfiguration(QStringLiteral("Android"))->GetValue(QStringLiteral("AndroidServiceType")),
            QString::fromLatin1(c.setting));
        EXPECT_TRUE(base->GetValue(QStringLiteral("AndroidServiceType")).isEmpty())
            << "only in the Android configuration";
    }
}

// Follows one local service through its three texts: the program, the unit and the form. Each is
// compared with a golden file, and the form text is also read back into a real data module.
TEST_F(AndroidServicesIDECmdTest, TheProgramUnitAndFormTextOfAService)
{
    IPtr<TAndroidServiceProjectCreator> creator(
        new TAndroidServiceProjectCreator(file(QStringLiteral("Calibrate.oproj")), 0));
    const QString program = creator->NewProjectSource(QStringLiteral("Calibrate"));
    asExpectGolden(QStringLiteral("service_program.opr"), program);
    EXPECT_EQ(ParsePascalUnit(program).Kind, TPasModuleKind::Program);
    // A Pascal identifier cannot start with a digit, so the creator throws instead of writing a
    // program that would not compile.
    EXPECT_THROW(creator->NewProjectSource(QStringLiteral("9lives")), EInvalidIdent);

    TNewProjectModules modules;
    creator->CreateDefaultModule(modules);
    ASSERT_EQ(modules.Entries.size(), 1);
    auto* dm = dynamic_cast<TAndroidServiceDataModuleCreator*>(modules.Entries[0].Module->GetCreator().get());
    ASSERT_TRUE(dm);
    // The unit file gets the next free default name in the project's folder rather than the
    // service's name; only the identifiers inside it come from Calibrate.
    EXPECT_EQ(dm->GetImplFileName(), file(QStringLiteral("Unit1.pas")));
    const QString unit = dm->GetSource()->GetSource();
    asExpectGolden(QStringLiteral("service_unit.pas"), unit);
    EXPECT_TRUE(unit.contains(QStringLiteral("  TCalibrateDM = class(TAndroidService)"))) << qPrintable(unit);
    EXPECT_TRUE(unit.contains(QStringLiteral("{%CLASSGROUP 'ZUV.Controls.TControl'}"))) << "one percent sign";
    const QString form = dm->GetFormFile()->GetSource();
    asExpectGolden(QStringLiteral("service_unit.zuv"), form);
    EXPECT_TRUE(dm->GetFormFile()->GetAge().isValid());

    // The form text reads as the service's data module.
    AndroidSvc::RegisterAndroidServiceClasses();
    {
        Zuv::TZuvClassGroupScope group;
        // The designer reads it into a module of the ancestor class.
        AndroidSvc::TAndroidService root;
        // The form text is turned into the binary stream format first. It is read into a plain
        // TAndroidService because TCalibrateDM exists only as generated Pascal source and has no
        // class here.
        ReadRootComponent(ObjectTextToBinary(form.toUtf8()), 0, &root);
        EXPECT_EQ(root.Name(), QStringLiteral("CalibrateDM"));
        EXPECT_EQ(root.Height, 238);
        EXPECT_FALSE(root.OldCreateOrder);
    }
    // Takes back the registration made for the reading, after root and the class group scope have
    // ended with the block above.
    AndroidSvc::UnregisterAndroidServiceClasses();
}

// Both module lists stay alive side by side, and the first creator is asked only after the second
// exists, so a name shared between them would show up here.
TEST_F(AndroidServicesIDECmdTest, TheDataModulesOfTwoServicesHaveNamesOfTheirOwn)
{
    TNewProjectModules a, b;
    TAndroidServiceDataModuleCreator* first = dataModule(QStringLiteral("Calibrate.oproj"), 0, a);
    TAndroidServiceDataModuleCreator* second = dataModule(QStringLiteral("Tracker-2.oproj"), 1, b);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ServiceName(), QStringLiteral("Calibrate"));
    // The hyphen of Tracker-2 is not allowed in an identifier and becomes an underscore, which
    // then runs through to the class TTracker_2DM and the variable Tracker_2DM.
    EXPECT_EQ(second->ServiceName(), QStringLiteral("Tracker_2")) << "made an identifier";
    EXPECT_TRUE(
        second->GetSource()->GetSource().contains(QStringLiteral("  TTracker_2DM = class(TAndroidIntentService)")));
    EXPECT_TRUE(second->GetSource()->GetSource().contains(QStringLiteral("  Tracker_2DM: TTracker_2DM;")));
}

// Opening with WriteOnly alone truncates, so a file already at Path is replaced and not appended
// to.
void asWrite(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(Path);
    f.write(Text);
}

// Lets the compiler judge the generated sources: the stub units are copied next to them, a harness
// uses both data modules, and the program is compiled and run last. Without fpc on the path the
// test is skipped, not failed.
TEST_F(AndroidServicesIDECmdTest, TheServiceUnitsAndProgramCompileOverTheStubs)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fpc")).isEmpty())
        GTEST_SKIP() << "needs fpc (Debian package fp-compiler)";
    const QDir stubs(qEnvironmentVariable("KX_ZUV_STUBS"));
    ASSERT_TRUE(stubs.exists(QStringLiteral("System.Android.Service.pas")))
        << "KX_ZUV_STUBS: " << qPrintable(stubs.path());
    QTemporaryDir build;
    const QDir d(build.path());
    // The copy also brings AndroidServiceHarness.pas, which this test compiles below but does not
    // write itself.
    for (const QString& f : stubs.entryList({QStringLiteral("*.pas")}, QDir::Files))
        QFile::copy(stubs.filePath(f), d.filePath(f));
    // One block of bytes serves for both .zuv files and for PlainSvc.res. The contents of a form
    // are the business of the golden test above.
    QByteArray res(32, '\0');
    res[4] = 0x20;
    res[8] = res[9] = res[12] = res[13] = char(0xFF);
    IPtr<TAndroidServiceProjectCreator> holder(
        new TAndroidServiceProjectCreator(d.filePath(QStringLiteral("PlainSvc.oproj")), 0));
    struct Case {
        const char* name;
        const char* ancestor;
    } cases[] = {{"PlainSvc", "TAndroidService"}, {"IntentSvc", "TAndroidIntentService"}};
    for (const Case& c : cases) {
        const QString unit = d.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pas"));
        // Made directly instead of through CreateDefaultModule, so that each unit file bears its
        // service's name and the two can lie in one directory.
        IPtr<TAndroidServiceDataModuleCreator> dm(new TAndroidServiceDataModuleCreator(
            QString::fromLatin1(c.name), unit, QString::fromLatin1(c.name), QString::fromLatin1(c.ancestor)));
        asWrite(unit, dm->GetSource()->GetSource().toUtf8());
        asWrite(d.filePath(QString::fromLatin1(c.name) + QStringLiteral(".zuv")), res);
    }
    // The harness prints each class with its ancestor, so the result proves the inheritance as
    // well as the compiling.
    EXPECT_EQ(kxtest::fpcCompileAndRun(build.path(), QStringLiteral("AndroidServiceHarness.pas")),
              QStringLiteral("TPlainSvcDM<TAndroidService TIntentSvcDM<TAndroidIntentService"));
    asWrite(d.filePath(QStringLiteral("PlainSvc.opr")), holder->NewProjectSource(QStringLiteral("PlainSvc")).toUtf8());
    asWrite(d.filePath(QStringLiteral("PlainSvc.res")), res);
    EXPECT_EQ(kxtest::fpcCompileAndRun(build.path(), QStringLiteral("PlainSvc.opr")), QStringLiteral("service run"));
}

} // namespace
