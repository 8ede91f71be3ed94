// Tests of the COM wizards' registration: the ten gallery wizards in order
// with their identity, the creator each chooses, the COM object's renamed
// class, the Active Server test page, the import trait, the SafeCall
// mapping read from the settings store, the options page, and what the
// start-up object withdraws again.
#include "ComTestSupport.h"

#include "ornithcomwizards/ComProReg.h"
#include "ornithcomwizards/PasProCrtrs.h"

#include "hostcore/HostEvents.h"
#include "hostcore/Settings.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"
#include "ornithhostcore/CommonPasReg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace PasProCrtrs;

namespace {

// Follows the COM wizards from registration to the creator they hand over. IDERegister makes the
// start-up object, the main-form event or a direct ProductStartup call fills the gallery, a
// scripted dialog supplies the answers, and Execute leaves its creator in the gallery item for the
// test to examine. Settings, dialogs, personality services, the type-library mapping and the open
// project are global, so the fixture resets them around each test. Gallery items are addressed by
// index, which ties most tests to the order checked in the first one.
const QString kTypeLibKey = rkBaseRegKey + QStringLiteral("\\Type Library");

class ComProRegTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wizards choose file names themselves, and this variable makes them look in the temporary
        // directory. The expected names such as Unit1.pas depend on that directory being empty at
        // the start.
        qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
        kx::SettingsStore::instance().reset();
        kx::SettingsStore::instance().deleteKey(kTypeLibKey);
        kx::resetComSupport();
        kx::DialogScript::clear();
        InitPersonalityServices();
        SetSafeCallMapping(0);
    }
    void TearDown() override
    {
        // Runs first, while the services it withdraws its registrations from are still there. The
        // first test has already called it by then, so a second call must do no harm.
        ComProReg::finalization();
        kx::setIDEServicesAvailable(true);
        // The generators installed by a test capture that test's locals by reference, so none may
        // stay behind once the test body has returned.
        kx::ocxGenerator() = {};
        kx::closeAllEditors();
        kx::resetComSupport();
        kx::resetPersonalityServices();
        kx::DialogScript::clear();
        comtest::closeProjects();
        kx::SettingsStore::instance().deleteKey(kTypeLibKey);
        SetSafeCallMapping(0);
        qunsetenv("KPX_STARTUP_DIR");
    }
    // A dialog answering OK with Class; Setup fills the further answers.
    IPtr<TAxWizardDialog> scriptDialog(const QString& Class, const std::function<void(TAxWizardDialog&)>& Setup = {})
    {
        auto* d = new TAxWizardDialog;
        d->Class = Class;
        if (Setup) Setup(*d);
        IPtr<TAxWizardDialog> dialog(d);
        // The lambda holds its own reference to the dialog, so callers may ignore the returned
        // one. Calling scriptDialog again replaces the handler, and with it the answers of the
        // earlier dialog.
        kx::comWizardDialog() = [this, dialog](int Kind, const QString&) {
            kinds_.append(Kind);
            return IPtr<IComWizard>(static_cast<ITypeLibComWizard*>(dialog.get()));
        };
        return dialog;
    }
    ComProReg::TProductStartup* start()
    {
        // Takes the short way: ProductStartup is called directly instead of waiting for the
        // main-form event that the first test fires. The returned object belongs to ComProReg and
        // is freed by finalization.
        ComProReg::IDERegister();
        ComProReg::Startup()->ProductStartup(nullptr);
        return ComProReg::Startup();
    }
    QString file(const QString& Name) const { return QDir(dir_.path()).filePath(Name); }
    void touch(const QString& Name)
    {
        // An empty file is enough, since the wizards only need to find the name taken. The
        // assertion returns from this helper alone and does not stop the calling test.
        QFile f(file(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir_;
    QList<int> kinds_;
};

TEST_F(ComProRegTest, StartupRegistersTheTenWizardsInOrder)
{
    ComProReg::IDERegister();
    ASSERT_NE(ComProReg::Startup(), nullptr);
    EXPECT_TRUE(RegisteredComWizards().isEmpty()) << "nothing before the main form exists";
    kx::fireMainFormCreated();
    const QList<TComGalleryItem*> w = RegisteredComWizards();
    // The row order is the gallery order that the other tests rely on when they call Items with an
    // index. The kind is nonzero just for the COM object, 3, and the automation object, 4.
    struct Row {
        const char *id, *category, *icon;
        QString name;
        int kind;
    };
    const Row rows[] = {
        {"Kestrix.Ornith.TypeLibrary", "Kestrix.Ornith.Windows", "XTLIB", ComConst::STypeLibraryWizardName, 0},
        {"Kestrix.Ornith.ActiveXLibrary", "Kestrix.Ornith.Windows", "XLIB", ComConst::SActiveXLibraryWizardName, 0},
        {"Kestrix.Ornith.ComObject", "Kestrix.Ornith.IndividualFiles", "XCOMOBJ", ComConst::SComObjectWizardName, 3},
        {"Kestrix.Ornith.AutoObject", "Kestrix.Ornith.IndividualFiles", "XAUTO", ComConst::SAutoObjectWizardName, 4},
        {"Kestrix.Ornith.ActiveForm", "Kestrix.Ornith.IndividualFiles", "XFORM", ComConst::SActiveFormWizardName, 0},
        {"Kestrix.Ornith.PropertyPage", "Kestrix.Ornith.IndividualFiles", "XPROP", ComConst::SPropertyPageWizardName,
         0},
        {"Kestrix.Ornith.ActiveServerObject", "Kestrix.Ornith.IndividualFiles", "XASPOBJ",
         ComConst::SActiveServerObjectWizardName, 0},
        {"Kestrix.Ornith.ComPlusEventObject", "Kestrix.Ornith.ActiveX", "COMPLUSEVENT",
         ComConst::SComPlusEventObjectWizardName, 0},
        {"Kestrix.Ornith.ComPlusSubscriptionObject", "Kestrix.Ornith.ActiveX", "COMPLUSSUBSCRIPTION",
         ComConst::SComPlusSubscriptionObjectWizardName, 0},
        {"Kestrix.Ornith.ActiveXControl", "Kestrix.Ornith.IndividualFiles", "XCTRL",
         ComConst::SActiveXControlWizardName, 0},
    };
    // Must hold before the loop, which indexes the list up to 9.
    ASSERT_EQ(w.size(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(w[i]->IDString, QString::fromLatin1(rows[i].id));
        EXPECT_EQ(w[i]->Category, QString::fromLatin1(rows[i].category));
        EXPECT_EQ(w[i]->Icon, QString::fromLatin1(rows[i].icon));
        EXPECT_EQ(w[i]->Name, rows[i].name);
        EXPECT_FALSE(w[i]->Comment.isEmpty());
        EXPECT_EQ(w[i]->Personality, sOrnithPersonality);
        EXPECT_EQ(w[i]->Kind, rows[i].kind);
    }
    // Start-up also registers the updaters' class name, and finalization has to set it back to
    // empty, as checked further down.
    EXPECT_EQ(Updaters::PascalUpdatersClassName(), PasProUpdaters::TComProPascalUpdatersName);
    auto trait = PersonalityServices()->GetTrait(sOrnithPersonality, IImportComponentTrait::IID);
    ASSERT_TRUE(trait);
    // Pointers are compared, so three separate objects with equal behaviour would fail.
    for (const TGUID& id : ComProReg::ImportTraitIds)
        EXPECT_EQ(PersonalityServices()->GetTrait(sOrnithPersonality, id).get(), trait.get())
            << "one object under all three ids";

    // Freeing the start-up object withdraws everything again.
    ComProReg::finalization();
    EXPECT_TRUE(RegisteredComWizards().isEmpty());
    EXPECT_EQ(Updaters::PascalUpdatersClassName(), QString());
    for (const TGUID& id : ComProReg::ImportTraitIds)
        EXPECT_FALSE(PersonalityServices()->GetTrait(sOrnithPersonality, id));
}

TEST_F(ComProRegTest, SafeCallMappingComesFromTheSettingsText)
{
    // No value in stored means the setting is missing altogether. The before field is the mapping
    // in force ahead of the load, and after is the one expected once it is done.
    struct Case {
        std::optional<kx::SettingsValue> stored;
        int before, after;
    };
    // Known texts match in any letter case, so the first row goes from 0 to 2. Unknown or empty
    // text, a non-string value and a missing value keep the mapping in force, as when "Map
    // everything" leaves 1 at 1. The first three rows start from a different mapping than they
    // expect, so a load that did nothing would fail.
    const Case cases[] = {
        {kx::SettingsValue::string(QStringLiteral("dO NOT map TO SafeCall")), 0, 2},
        {kx::SettingsValue::string(QStringLiteral("Map only dual interfaces to safecall")), 2, 1},
        {kx::SettingsValue::string(QStringLiteral("Map all v-table interfaces to safecall")), 2, 0},
        {kx::SettingsValue::string(QStringLiteral("Map everything")), 1, 1},
        {kx::SettingsValue::string(QString()), 2, 2},
        {kx::SettingsValue::integerValue(2), 1, 1},
        {std::nullopt, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.stored ? c.stored->text : QStringLiteral("(missing)")));
        // Removes what the previous case stored; otherwise the missing-value case would read an
        // old text.
        kx::SettingsStore::instance().deleteKey(kTypeLibKey);
        if (c.stored) kx::SettingsStore::instance().setValue(kTypeLibKey, QStringLiteral("SafeCallMapping"), *c.stored);
        SetSafeCallMapping(c.before);
        ComProReg::LoadSafeCallMapping();
        EXPECT_EQ(SafeCallMapping(), c.after);
        EXPECT_EQ(kx::SettingsStore::instance().value(kTypeLibKey, QStringLiteral("SafeCallMapping")), c.stored)
            << "the stored text is left as it was";
    }
    // Depends on the missing-value case being last: its key was deleted and not written again, so
    // a key found here could only come from the load.
    EXPECT_FALSE(kx::SettingsStore::instance().keyExists(kTypeLibKey)) << "reading creates no key";
}

TEST_F(ComProRegTest, StartupWithoutIDEServicesRaises)
{
    ComProReg::IDERegister();
    // Switched off after IDERegister, so the failure belongs to ProductStartup. TearDown switches
    // the services on again for the following tests.
    kx::setIDEServicesAvailable(false);
    try {
        ComProReg::Startup()->ProductStartup(nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), ComConst::SNoIDEServices);
    }
}

// The creator each unit wizard hands the host for what its dialog collected.
TEST_F(ComProRegTest, EachWizardChoosesItsCreator)
{
    comtest::openServerProject(dir_.path(), true, QStringLiteral("Thing"));
    auto* s = start();
    // The index selects the gallery item, setup fills the dialog beyond its class name, and about
    // tells whether an about box creator must exist beside the main one.
    struct Case {
        int index;
        std::function<void(TAxWizardDialog&)> setup;
        std::function<bool(IOTAModuleCreator*)> isExpected;
        bool about;
        const char* what;
    };
    const Case cases[] = {
        {2, {}, [](IOTAModuleCreator* c) { return dynamic_cast<TPascalComObjectCreator*>(c); }, false, "COM object"},
        {2, [](TAxWizardDialog& d) { d.Automation = true; },
         [](IOTAModuleCreator* c) { return dynamic_cast<TPascalAutoObjectCreator*>(c); }, false,
         "automation-compatible"},
        {3, {}, [](IOTAModuleCreator* c) { return dynamic_cast<TPascalAutoObjectCreator*>(c); }, false, "automation"},
        {4, [](TAxWizardDialog& d) { d.About = true; },
         [](IOTAModuleCreator* c) { return dynamic_cast<TPascalActiveFormCreator*>(c); }, true, "ActiveForm"},
        {5,
         {},
         [](IOTAModuleCreator* c) { return dynamic_cast<TPascalPropertyPageCreator*>(c); },
         false,
         "property page"},
        {6,
         {},
         [](IOTAModuleCreator* c) {
             // The second cast keeps the object-context creator from being accepted for the plain
             // page, so the two cases at index 6 stay distinct.
             return dynamic_cast<TPascalActiveServerPageCreator*>(c)
                    && !dynamic_cast<TPascalActiveServerPageObjContextCreator*>(c);
         },
         false,
         "Active Server"},
        {6, [](TAxWizardDialog& d) { d.Context = true; },
         [](IOTAModuleCreator* c) { return dynamic_cast<TPascalActiveServerPageObjContextCreator*>(c); }, false,
         "Active Server with object context"},
        {7, {}, [](IOTAModuleCreator* c) { return dynamic_cast<TPascalAutoObjectCreator*>(c); }, false, "COM+ event"},
        {8, {}, [](IOTAModuleCreator* c) { return dynamic_cast<TPascalComObjectCreator*>(c); }, false, "subscription"},
        {8, [](TAxWizardDialog& d) { d.Automation = true; },
         [](IOTAModuleCreator* c) { return dynamic_cast<TPascalAutoObjectCreator*>(c); }, false,
         "subscription, automation"},
        {9,
         [](TAxWizardDialog& d) {
             // The control wizard needs more than a class: the control to wrap, the unit that
             // declares it and the coclass name. ButtonX differs from the dialog's Thing, which
             // lets the last check below tell which of the two was noted.
             d.About = true;
             d.LoomClass = QStringLiteral("TButton");
             d.LoomUnitName = QStringLiteral("StdCtrls");
             d.CoClass = QStringLiteral("ButtonX");
         },
         [](IOTAModuleCreator* c) { return dynamic_cast<TPascalActiveControlCreator*>(c); }, true, "ActiveX control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripted anew for each case, so flags such as Automation or Context do not carry over to
        // the next run of the same item.
        scriptDialog(QStringLiteral("Thing"), c.setup);
        TComGalleryItem* item = s->Wizards()->Items(c.index);
        auto* ax = dynamic_cast<TAxGalleryItem*>(item);
        ASSERT_NE(ax, nullptr);
        item->Execute();
        ASSERT_TRUE(item->LastCreator);
        EXPECT_TRUE(c.isExpected(item->LastCreator.get()));
        // The about box creator is kept apart from LastCreator, because one run of a wizard can
        // produce both units.
        EXPECT_EQ(bool(ax->LastAboutCreator), c.about);
        if (c.about) {
            EXPECT_TRUE(dynamic_cast<TPascalAboutBoxCreator*>(ax->LastAboutCreator.get()));
        }
    }
    // Every unit wizard but the two COM+ ones notes the file as holding the class.
    QStringList noted;
    for (const auto& i : kx::coClassFileInfos()) noted << i.className;
    // Eleven runs less the three of the COM+ wizards, one at index 7 and two at index 8, leave
    // eight. Entries count per run, so the repeated Thing is not merged into one.
    EXPECT_EQ(noted.size(), 8) << qPrintable(noted.join(QLatin1Char(',')));
    EXPECT_EQ(noted.last(), QStringLiteral("ButtonX"));
}

TEST_F(ComProRegTest, ProjectWizards)
{
    comtest::openServerProject(dir_.path(), false);
    auto* s = start();
    // Takes the first project name, so the library wizard has to go on to Project2.opr.
    touch(QStringLiteral("Project1.opr"));
    auto* lib = dynamic_cast<TComProjectGalleryItem*>(s->Wizards()->Items(1));
    ASSERT_NE(lib, nullptr);
    lib->Execute();
    ASSERT_TRUE(lib->LastProjectCreator);
    EXPECT_EQ(lib->LastProjectCreator->GetFileName(), file(QStringLiteral("Project2.opr")));
    auto* tlb = dynamic_cast<TComProjectGalleryItem*>(s->Wizards()->Items(0));
    ASSERT_NE(tlb, nullptr);
    // Confirms that the project starts without a type library, so the one found after Execute was
    // added by the wizard. This wizard changes the active project and does not create a new one.
    EXPECT_EQ(GetTypeLibModule(ActiveProject()), nullptr);
    tlb->Execute();
    EXPECT_FALSE(tlb->LastProjectCreator) << "no creator: the host's default";
    EXPECT_NE(GetTypeLibModule(ActiveProject()), nullptr);
}

TEST_F(ComProRegTest, TypeLibraryComObjectNamesTheClassAfterTheUnitDigits)
{
    comtest::openServerProject(dir_.path(), true);
    auto* s = start();
    // Widget1 to Widget6 are taken, so the unit becomes Widget7.pas, and its digits turn the class
    // Widget into CoClass7.
    for (int i = 1; i <= 6; ++i) touch(QStringLiteral("Widget%1.pas").arg(i));
    auto dialog = scriptDialog(QStringLiteral("Widget"), [](TAxWizardDialog& d) { d.TypeLibrary = true; });
    TComGalleryItem* item = s->Wizards()->Items(2);
    item->Execute();
    // The dialog was requested once, with the kind that the COM object item carries in the
    // gallery.
    EXPECT_EQ(kinds_, QList<int>{3});
    EXPECT_EQ(item->FileName, file(QStringLiteral("Widget7.pas")));
    EXPECT_EQ(item->Data.ClassName, QStringLiteral("CoClass7"));
    EXPECT_TRUE(dynamic_cast<TAxGalleryItem*>(item)->AxData.UseTypeLibrary);
    auto* creator = dynamic_cast<TPascalComObjectCreator*>(item->LastCreator.get());
    ASSERT_NE(creator, nullptr);
    // The creator has to know the new name too, so the renaming must take place before the creator
    // is constructed.
    EXPECT_TRUE(creator->GetClasses().join(QLatin1Char(',')).contains(QStringLiteral("CoClass7")))
        << qPrintable(creator->GetClasses().join(QLatin1Char(',')));

    // A plain dialog keeps its class and takes the host's file name.
    scriptDialog(QStringLiteral("Plain"));
    // The same item runs a second time. Its type-library flag and renamed class from the first run
    // must be replaced, not kept.
    item->Execute();
    EXPECT_EQ(item->Data.ClassName, QStringLiteral("Plain"));
    EXPECT_FALSE(dynamic_cast<TAxGalleryItem*>(item)->AxData.UseTypeLibrary);
    EXPECT_EQ(item->FileName, file(QStringLiteral("Unit1.pas")));
}

TEST_F(ComProRegTest, ActiveServerTestPage)
{
    comtest::openServerProject(dir_.path(), true, QStringLiteral("Shop"));
    auto* s = start();
    scriptDialog(QStringLiteral("Shop"), [](TAxWizardDialog& d) { d.Page = true; });
    s->Wizards()->Items(6)->Execute();
    QFile f(file(QStringLiteral("Shop.asp")));
    // Opened without text mode, so the carriage returns that the expected text contains are not
    // translated away.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The ProgID is the server name and the class joined by a dot, here Server1.Shop. Lines end in
    // CR LF, except the last, which has no line end.
    const QString expected =
        QStringLiteral("<HTML>\r\n<BODY>\r\n<TITLE> Testing ") + OrnithDisplayName
        + QStringLiteral(" ASP </TITLE>\r\n<CENTER>\r\n<H3> You should see the results of your ") + OrnithDisplayName
        + QStringLiteral(" Active Server method below </H3>\r\n</CENTER>\r\n<HR>\r\n<% Set OrnithASPObj = "
                         "Server.CreateObject(\"Server1.Shop\") \r\n   OrnithASPObj.{Insert Method name here}\r\n%>\r\n"
                         "<HR>\r\n</BODY>\r\n</HTML>");
    EXPECT_EQ(text, expected);
    // A ProgID that itself contains %s must come through unchanged. If the page were formatted
    // again after the insertion, the marker would be replaced and the count would drop to 0.
    EXPECT_EQ(
        PasProCmd::TPascalNewActiveServerObject::TestPageText(QStringLiteral("%s.X")).count(QStringLiteral("%s.X")), 1)
        << "the ProgID is placed as it is";
}

TEST_F(ComProRegTest, ImportTraitOpensWhatTheGeneratorWrote)
{
    // Called for its side effect: the import trait is registered during start-up, and the lookup
    // below would find nothing without it.
    start();
    auto tlb =
        Supports<IImportTypeLibrary>(PersonalityServices()->GetTrait(sOrnithPersonality, IImportTypeLibrary::IID));
    ASSERT_TRUE(tlb);
    QList<TOcxGenRequest> asked;
    // Records the request and returns an empty name, which stands for nothing generated. The
    // import must then return null and open no editor.
    kx::ocxGenerator() = [&](const TOcxGenRequest& r) {
        asked << r;
        return QString();
    };
    EXPECT_FALSE(tlb->ImportTLB(QStringLiteral("Shapes"), dir_.path(), QStringLiteral("ActiveX"), true,
                                {QStringLiteral("TOval")}));
    EXPECT_TRUE(kx::openEditors().isEmpty());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Personality, sOrnithPersonality);
    EXPECT_TRUE(asked[0].ControlOnly);
    EXPECT_EQ(asked[0].ClassNames, QStringList{QStringLiteral("TOval")});

    const QString unit = file(QStringLiteral("Shapes_TLB.pas"));
    // Writes the unit to disk before returning its path, because the import goes on to open that
    // file. The request is added to the same list, so the assembly's one is read with last().
    kx::ocxGenerator() = [&](const TOcxGenRequest& r) {
        asked << r;
        QFile f(unit);
        if (f.open(QIODevice::WriteOnly)) f.write("unit Shapes_TLB;\n");
        return unit;
    };
    auto opened =
        Supports<IOTAEditBuffer>(tlb->ImportAssembly(QStringLiteral("Shapes.dll"), dir_.path(), QStringLiteral("NET")));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetFileName(), unit);
    EXPECT_EQ(asked.last().Personality, QString()) << "an assembly is imported without personality";
    // The type library, component and typelib interfaces are reached from one object, in keeping
    // with its registration under several ids.
    auto trait = Supports<IImportComponentTrait>(tlb);
    ASSERT_TRUE(trait);
    EXPECT_EQ(trait->GetPlatform(), QStringLiteral("WIN"));
    EXPECT_EQ(trait->GetProjectExtension(), QStringLiteral(".oproj"));
    EXPECT_EQ(Supports<ITypelibTrait>(tlb)->GetDTLWriter(), &TPasDTLWriter);
}

TEST_F(ComProRegTest, OptionsPageStoresTheMappingText)
{
    using PasTypeLibraryOptionsPage::TPasTypeLibOptions;
    // This test does not call start, so the options page has to be registered independently of the
    // start-up object.
    EXPECT_TRUE(kx::registeredPropertySheets().contains(TPasTypeLibOptions::ClassName));
    // Stored in unusual letter case, to show that the page reads the text as tolerantly as the
    // start-up load does and selects entry 1.
    kx::SettingsStore::instance().setValue(
        kTypeLibKey, QStringLiteral("SafeCallMapping"),
        kx::SettingsValue::string(QStringLiteral("map ONLY dual interfaces to safecall")));
    TPasTypeLibOptions page;
    // The two groups, in order, on the host page's form.
    EXPECT_EQ(page.Form()->objectName(), QStringLiteral("TPASTYPELIBOPTIONS"));
    EXPECT_EQ(page.FormLayout()->indexOf(page.rgSafeCallFunctionMapping), 0);
    EXPECT_EQ(page.FormLayout()->indexOf(page.SourceRefreshing), 1);
    page.PropertySheetBroadcast(cmPropertySheetLoad, 0);
    EXPECT_EQ(page.ItemIndex(), 1);
    EXPECT_TRUE(page.DisplayUpdates->isChecked()) << "updates shown by default";
    // Choosing another mapping warns once; the value is stored all the same.
    auto buttons = page.rgSafeCallFunctionMapping->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // Entry 1 is already selected after the load, so this click changes nothing and must stay
    // silent. The next one moves to entry 2 and brings up the warning.
    buttons[1]->click();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty()) << "the same mapping does not warn";
    buttons[2]->click();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, ComConst::sNoChangeUntilNewProject);
    EXPECT_EQ(kx::DialogScript::asked()[0].type, mtWarning);
    // The box was checked, so this click clears it, and the save must turn ShowUpdatesUI off.
    page.DisplayUpdates->click();
    page.PropertySheetBroadcast(cmPropertySheetSave, 0);
    const auto v = kx::SettingsStore::instance().value(kTypeLibKey, QStringLiteral("SafeCallMapping"));
    ASSERT_TRUE(v);
    // Entry 2 is saved as text and not as a number, in a wording that LoadSafeCallMapping maps
    // back to 2.
    EXPECT_EQ(v->text, QStringLiteral("Do not map to safecall"));
    EXPECT_FALSE(ShowUpdatesUI());
    // TearDown does not reset this global setting, so the test restores the default that its own
    // check above expects.
    SetShowUpdatesUI(true);
}

} // namespace
