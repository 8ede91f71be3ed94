// The design packages of the "Packages" page with the fixture design
// packages (real package files loaded on demand), the stored list across a
// restart, the page inside and outside the IDE, and the "Form Designer"
// page inside the options dialog.
#include "formfiletranslator/PolyxFormOptionPage.h"
#include "formfiletranslator/PolyxFormDesignerOptionPage.h"
#include "formfiletranslator/PolyxOFMCommon.h"
#include "formfiletranslator/PolyxOFMDesigner.h"
#include "formfiletranslator/PolyxOFMViewer.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxExtOptionPage.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcontrols/PropControls.h"
#include "hostcore/PackageLoader.h"
#include "hostcore/Settings.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// Loads real design packages from a fixture directory and follows them through the loaded list,
// the options page, the class library and the stored settings. The fixture gives each test a new
// package loader, turns the IDE flag off and collects error messages in a list, and scripted
// answers take the place of modal dialogs. Restarts are played by calling the page unit's
// finalization, which stores and unloads, and then its initialization, which reads the list back
// and loads. Loaded packages, registered classes and settings are shared by the process, so
// packages have to be unloaded while the loader still exists.
extern "C" const char* Initialize();

namespace {

// Tab captions from left to right, so a comparison checks their order as well as their presence.
QStringList tabsOf(QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    return texts;
}

// Sets up process-wide hooks and flags before a test and takes them back afterwards. A fatal
// failure in SetUp keeps the test body from running, so the tests can rely on the package
// directory and the loader.
class PolyxFormOptionPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Initialize(), nullptr);
        dir_ = QString::fromLocal8Bit(qgetenv("KX_DESIGN_PACKAGES"));
        ASSERT_FALSE(dir_.isEmpty()) << "the designpkgs fixtures are not built";
        // The flag is kept for TearDown, then cleared, because inside the IDE the page neither
        // loads nor stores packages.
        savedInIDE_ = InIDE;
        InIDE = false;
        loader_ = std::make_unique<kx::PackageLoader>();
        // The hook writes to a member of this fixture, so TearDown has to clear it before the
        // fixture object goes away.
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // The packages go first, while the loader that holds them is still there; the error hook
        // stays set until the loader is gone as well.
        PolyxUnloadDesignPackages();
        loader_.reset();
        ShowErrorFunc = nullptr;
        InIDE = savedInIDE_;
        PolyxOpenRepositoryEntry = nullptr;
        kx::DialogScript::clear();
    }
    // A bare name becomes the full path, so dclfxtwin gives dclfxtwin.so in the fixture directory.
    // The loaded list is compared with these same strings.
    QString pkg(const char* name) const
    {
        return dir_ + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".so");
    }
    // The settings key that holds PackageCount and the values Package0, Package1 and so on.
    static QString formKey() { return PolyxBaseRegKey() + QStringLiteral("\\Form"); }

    QString dir_;
    bool savedInIDE_ = false;
    std::unique_ptr<kx::PackageLoader> loader_;
    QStringList shown_;
};

} // namespace

TEST_F(PolyxFormOptionPageTest, PackagesLoadOnceInOrderAndTwinsAreToldApartByFile)
{
    const QString controls = pkg("dclfxcontrols");
    const QString twin = pkg("dclfxtwin");
    QTreeWidget list;
    // The third entry repeats the first and is skipped without an error, which leaves two packages
    // in the order given.
    PolyxLoadPackages({controls, twin, controls}, &list);
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PolyxLoadedPackages(), (QStringList{controls, twin}));
    // The data pointer is used on the next lines, so a missing entry has to end the test here.
    ASSERT_TRUE(PolyxLoadedPackageData(controls));
    EXPECT_EQ(PolyxLoadedPackageData(controls)->Desc, QStringLiteral("Fixture design controls"));
    EXPECT_NE(PolyxLoadedPackageData(controls)->Handle, PolyxLoadedPackageData(twin)->Handle);
    // Their registrations put their classes into the class library.
    EXPECT_NE(GetClass(QStringLiteral("TFxDial")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TFxTwin")), nullptr);
    // One description, two packages: each item names its file.
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("Fixture design controls (dclfxcontrols.so)"));
    EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("Fixture design controls (dclfxtwin.so)"));

    // The page lists them; picking the second shows its file, and removing
    // it unloads that package and no other.
    TfrmPolyxFormOptionPage page;
    EXPECT_EQ(tabsOf(page.PageControl), QStringList{QStringLiteral("Packages")});
    ASSERT_EQ(page.lvPackages->topLevelItemCount(), 2);
    EXPECT_EQ(page.lvPackages->headerItem()->text(0), QStringLiteral("Package"));
    // Selecting by code drives the page just as a click would: the edit shows the file of the
    // selected package and Remove acts on it.
    page.lvPackages->setCurrentItem(page.lvPackages->topLevelItem(1));
    EXPECT_EQ(page.edPackage->text(), twin);
    EXPECT_TRUE(page.btnRemove->isEnabled());
    page.btnRemove->click();
    EXPECT_EQ(PolyxLoadedPackages(), QStringList{controls});
    EXPECT_EQ(GetClass(QStringLiteral("TFxTwin")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TFxDial")), nullptr);
    EXPECT_EQ(page.lvPackages->topLevelItemCount(), 1);
}

TEST_F(PolyxFormOptionPageTest, AddTakesTheChosenFilesAtOnce)
{
    TfrmPolyxFormOptionPage page;
    // With no package loaded there is nothing to select, so Remove starts disabled.
    EXPECT_FALSE(page.btnRemove->isEnabled());
    EXPECT_EQ(page.OpenDialog->DefaultExt, QStringLiteral("kpl"));
    // The answer has to be queued before the click, since the click opens the file dialog at once.
    // The twin comes first to show that the chosen order is kept.
    kx::DialogScript::pushFiles({pkg("dclfxtwin"), pkg("dclfxcontrols")});
    page.btnAdd->click();
    EXPECT_EQ(PolyxLoadedPackages(), (QStringList{pkg("dclfxtwin"), pkg("dclfxcontrols")}));
    EXPECT_EQ(page.lvPackages->topLevelItemCount(), 2);
    EXPECT_TRUE(page.btnRemove->isEnabled());
    // Entering the tab selects the first package.
    page.TabEnter();
    EXPECT_EQ(page.edPackage->text(), pkg("dclfxtwin"));
}

TEST_F(PolyxFormOptionPageTest, BadPackagesAreReportedAndTheRestStillLoad)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString text = tmp.filePath(QStringLiteral("dclnotes.kpl"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a package\n");
    }
    // No such file is created in the temporary directory. Its message names the bare file, while
    // the other two messages carry the full path.
    const QString tools = tmp.filePath(QStringLiteral("polyxdsgn260.kpl"));
    const QString raises = pkg("dclfxraises");
    PolyxLoadPackages({text, tools, raises, pkg("dclfxcontrols")});
    // Fatal on a wrong count, because the messages are then read by index, in the order of the
    // packages.
    ASSERT_EQ(shown_.size(), 3) << shown_.join(QLatin1Char('\n')).toStdString();
    // Just the start is compared, as the loader's own reason follows the colon.
    EXPECT_TRUE(shown_[0].startsWith(text + QStringLiteral(" is not a package: "))) << shown_[0].toStdString();
    EXPECT_EQ(shown_[1], QStringLiteral("Can't install package: polyxdsgn260.kpl"));
    // The cause names the unit whose registration raised and the message.
    EXPECT_TRUE(shown_[2].startsWith(QStringLiteral("Package %1 raised exception: FxRaisesReg.Register").arg(raises)))
        << shown_[2].toStdString();
    EXPECT_TRUE(shown_[2].endsWith(QStringLiteral("gauge registration failed"))) << shown_[2].toStdString();
    // Only the good one stays; the one that raised is gone with its class.
    EXPECT_EQ(PolyxLoadedPackages(), QStringList{pkg("dclfxcontrols")});
    // Handle 0 means that the loader does not hold the package; the name is given without
    // directory and suffix.
    EXPECT_EQ(loader_->handleOf(QStringLiteral("dclfxraises")), 0u);
    EXPECT_EQ(GetClass(QStringLiteral("TFxGauge")), nullptr);
}

TEST_F(PolyxFormOptionPageTest, TheListComesBackInOrderAfterARestart)
{
    const QString controls = pkg("dclfxcontrols");
    const QString twin = pkg("dclfxtwin");
    // The twin goes first although its name sorts last, so a list stored or read in sorted order
    // would fail the checks below.
    PolyxLoadPackages({twin, controls});
    PolyxFormOptionPage::finalization(); // the package ends: stored, unloaded
    EXPECT_TRUE(PolyxLoadedPackages().isEmpty());
    EXPECT_EQ(GetClass(QStringLiteral("TFxDial")), nullptr);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(formKey()));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("PackageCount")), 2);
        EXPECT_EQ(reg.ReadString(QStringLiteral("Package0")), twin);
        EXPECT_EQ(reg.ReadString(QStringLiteral("Package1")), controls);
    }
    PolyxFormOptionPage::initialization(); // the next start
    EXPECT_EQ(PolyxLoadedPackages(), (QStringList{twin, controls}));
    EXPECT_NE(GetClass(QStringLiteral("TFxDial")), nullptr);
    // An index without a value is passed over.
    PolyxFormOptionPage::finalization();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(formKey(), false));
        // Index 0 has lost its value and index 2 was not written here, so of the three counted
        // entries Package1 alone is left, which is the controls package.
        reg.WriteInteger(QStringLiteral("PackageCount"), 3);
        reg.DeleteValue(QStringLiteral("Package0"));
    }
    // Reads the settings without loading a package, so the skipping is checked apart from the
    // start that follows.
    EXPECT_EQ(PolyxStoredPackages(), QStringList{controls});
    PolyxFormOptionPage::initialization();
    EXPECT_EQ(PolyxLoadedPackages(), QStringList{controls});
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PolyxFormOptionPageTest, InsideTheIdeNothingIsLoadedOrStoredAndTheTabIsGone)
{
    // Runs before the settings are written by hand: outside the IDE it stores the loaded list and
    // would otherwise replace the entry made below.
    PolyxFormOptionPage::finalization();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(formKey(), true));
        reg.WriteInteger(QStringLiteral("PackageCount"), 1);
        reg.WriteString(QStringLiteral("Package0"), pkg("dclfxcontrols"));
    }
    InIDE = true;
    PolyxFormOptionPage::initialization();
    EXPECT_TRUE(PolyxLoadedPackages().isEmpty());
    {
        TfrmPolyxFormOptionPage page;
        EXPECT_EQ(page.PageControl->count(), 0);
    }
    PolyxFormOptionPage::finalization();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(formKey()));
        // Nothing is loaded at this point, so a finalization that stored its list would have
        // turned the 1 into 0.
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("PackageCount")), 1) << "nothing is written inside the IDE";
    }
    InIDE = false;
    // The same settings now load their package, so it was the flag and not a bad entry that held
    // it back.
    PolyxFormOptionPage::initialization();
    EXPECT_EQ(PolyxLoadedPackages(), QStringList{pkg("dclfxcontrols")});
}

TEST_F(PolyxFormOptionPageTest, OptionsDialogShowsBothPagesAndOkUpdatesTheDesigner)
{
    // An empty handler for this test; TearDown sets the hook back to null.
    PolyxOpenRepositoryEntry = [](const QString&) {};
    // Declared ahead of the designer that works on it, so the form is destroyed after the
    // designer.
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    IPtr<IPolyxFormDesigner> designer = PolyxOFMDesigner::Create(&form, QStringLiteral("Form1"));
    auto options = Supports<IPolyxFormDesignerOptions>(designer);
    ASSERT_TRUE(options);
    int updates = 0;
    // The hook captures local variables by reference, so it is cleared at the end of the body,
    // before they go out of scope.
    PolyxUpdateDesignerOptions = [&] {
        ++updates;
        PolyxApplyDesignerOptions(options);
    };
    // Cancel runs first and its edits must be dropped. Snap starts on, and one accepted click
    // turns it off; if the cancelled click had counted too, the second would have turned it on
    // again.
    for (const TModalResult r : {mrCancel, mrOk}) {
        TfrmPolyxExtOptionPage dlg;
        const QStringList tabs = tabsOf(dlg.PageControl);
        EXPECT_TRUE(tabs.contains(QStringLiteral("Packages"))) << tabs.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(tabs.contains(QStringLiteral("Form Designer"))) << tabs.join(QLatin1Char(',')).toStdString();
        kx::DialogAnswer answer;
        answer.result = r;
        // Runs on the open dialog before the answer's result closes it, and finds the controls by
        // object name.
        answer.onForm = [](QWidget* dialog) {
            auto* x = dialog->findChild<TPropEdit*>(QStringLiteral("edGridSizeX"));
            auto* snap = dialog->findChild<TPropCheckBox*>(QStringLiteral("cbSnapToGrid"));
            ASSERT_TRUE(x && snap);
            x->setText(QStringLiteral("16"));
            snap->click();
        };
        kx::DialogScript::push(answer);
        ShowModalForm(&dlg);
    }
    EXPECT_EQ(updates, 1) << "only OK tells the viewer";
    // The width was typed in as 16; the height was left alone and keeps its 8.
    EXPECT_EQ(options->GetGridSize(), QPoint(16, 8));
    EXPECT_FALSE(options->GetSnapToGrid());
    // OK changes the stored option as well as the open designer.
    EXPECT_EQ(PolyxINTOptionProps->GridSizeX.Value(), 16);
    PolyxUpdateDesignerOptions = nullptr;
}

// A package whose start loads a design package and whose end unloads it
// (as this package does with the stored list): the loader finds its own
// entries again after the package's Finalize changed its list.
TEST_F(PolyxFormOptionPageTest, APackageMayUnloadWhatItLoadedFromItsOwnEnd)
{
    QString error;
    const kx::PackageHandle holder = loader_->loadPackage(pkg("dclfxholder"), &error);
    ASSERT_NE(holder, 0u) << error.toStdString();
    // The holder's start loaded this package through the same loader, so one call has produced two
    // entries.
    ASSERT_NE(loader_->handleOf(QStringLiteral("dclfxcontrols")), 0u);
    EXPECT_NE(GetClass(QStringLiteral("TFxDial")), nullptr);
    // One call has to drop both packages: the holder's end unloads the controls package while the
    // loader is still busy with the holder.
    EXPECT_TRUE(loader_->unloadPackage(holder, &error)) << error.toStdString();
    EXPECT_EQ(loader_->handleOf(QStringLiteral("dclfxholder")), 0u);
    EXPECT_EQ(loader_->handleOf(QStringLiteral("dclfxcontrols")), 0u);
    EXPECT_EQ(GetClass(QStringLiteral("TFxDial")), nullptr);
    EXPECT_TRUE(loader_->packages().isEmpty());
    // The same at the loader's end.
    ASSERT_NE(loader_->loadPackage(pkg("dclfxholder"), &error), 0u) << error.toStdString();
    // No unload is asked for; destroying the loader has to run the same nested unload.
    loader_.reset();
    EXPECT_EQ(GetClass(QStringLiteral("TFxDial")), nullptr);
}

// The classes a package registered through the register-components hook
// go with it: out of RegisteredComponents (the localizable-property test)
// and out of the class library.
TEST_F(PolyxFormOptionPageTest, RemovingAPackageTakesItsRegisteredClassesAway)
{
    const QString controls = pkg("dclfxcontrols");
    PolyxLoadPackages({controls});
    ASSERT_EQ(PolyxLoadedPackages(), QStringList{controls});
    ASSERT_TRUE(RegisteredComponents);
    // Outside a package's registration the hook only registers the class.
    TPersistentClassInfo probe;
    probe.ClassName = "TFxProbe";
    PolyxRegisterComponent(&probe, typeid(TComponent));
    EXPECT_EQ(GetClass(QStringLiteral("TFxProbe")), &probe);
    EXPECT_EQ(RegisteredComponents->IndexOfObject(&probe), -1);
    // What the package's registration handed over, as the hook records it.
    RegisteredComponents->AddObject(controls, &probe);
    // An entry of another package, with no class. It has to survive the removal, which shows that
    // entries are picked by package name.
    RegisteredComponents->AddObject(QStringLiteral("other.so"), nullptr);
    EXPECT_TRUE(PolyxUnloadDesignPackage(controls));
    EXPECT_EQ(RegisteredComponents->IndexOfObject(&probe), -1);
    EXPECT_EQ(RegisteredComponents->Count(), 1);
    EXPECT_EQ(GetClass(QStringLiteral("TFxProbe")), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TFxDial")), nullptr);
    // A package that is no longer loaded gives false, not an error.
    EXPECT_FALSE(PolyxUnloadDesignPackage(controls));
    // The list outlives the test, and the entry left in it would spoil the count of 0 that the
    // next test expects.
    RegisteredComponents->Clear();
}

// A class that a design package registers through the class library's
// component registration counts for the localizable-property test while
// the package is loaded, and no longer once it is removed.
TEST_F(PolyxFormOptionPageTest, AFixtureClassCountsForLocalizableWhileItsPackageIsLoaded)
{
    const QString controls = pkg("dclfxcontrols");
    TPolyxFormType type;
    const QString dial = QStringLiteral("TFxDial");
    const QString position = QStringLiteral("Position");
    PolyxLoadPackages({controls});
    ASSERT_EQ(PolyxLoadedPackages(), QStringList{controls});
    ASSERT_TRUE(RegisteredComponents);
    const TPersistentClass cls = GetClass(dial);
    ASSERT_NE(cls, nullptr);
    const int at = RegisteredComponents->IndexOfObject(cls);
    // IndexOfObject gives -1 when the class is not in the list, and the next line uses the index.
    ASSERT_GE(at, 0) << "the registration went past the hook";
    EXPECT_EQ(RegisteredComponents->Strings(at), controls);
    // While the class is registered the test can tell its properties apart: Position is refused
    // and Caption is accepted.
    EXPECT_FALSE(type.IsLocalizable(dial, position, position));
    EXPECT_TRUE(type.IsLocalizable(dial, QStringLiteral("Caption"), QStringLiteral("Caption")));
    EXPECT_TRUE(PolyxUnloadDesignPackage(controls));
    EXPECT_EQ(RegisteredComponents->Count(), 0);
    // With the class gone the same question gives true, so a property of an unknown class counts
    // as localizable.
    EXPECT_TRUE(type.IsLocalizable(dial, position, position));
}
