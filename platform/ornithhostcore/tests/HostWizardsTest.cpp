// The host's own dialogs behind the Pascal personality's New items (the
// tile-style wizard, New Thread Object, New Component): shown when no hook
// is set, answered on their widgets, and what each answer makes.
#include "ornithhostcore/FormCreators.h"
#include "ornithhostcore/PascalHostHooks.h"

#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// A framework's component creator: its registered classes and the Loom
// component unit of the host.
class THwComponentCreator : public TInterfacedObject, public IFrameworkComponentCreator {
public:
    KX_INTERFACES(IFrameworkComponentCreator)
    IPtr<IInterface> CreateComponent(const QString& A, const QString& B, const QString& C, const QString& D) override
    {
        // The four arguments are kept so that the test can compare them after the wizard has
        // closed. The order it expects is ancestor, class name, palette page, unit path.
        args = {A, B, C, D};
        // The module is built from the same four values, so the source text checked later in
        // implSource depends on what the wizard passed in.
        return IPtr<IInterface>(
            new TSourceModule(IPtr<IOTAModuleCreator>(new TWin32LoomComponentCreator(A, B, C, D)), {}, QString()));
    }
    void GetRegisteredComponents(QStringList& List) override
    {
        // These two names fill the wizard's ancestor list, which is why the test expects
        // cbAncestor to hold exactly two entries.
        List << QStringLiteral("TLabel") << QStringLiteral("TButton");
    }
    QString GetUnitFromComponent(const QString&) override { return {}; }
    QString GetFileFilter() override { return {}; }
    // The wizard shows this caption in cbFramework, not the name "Loom" that the creator is
    // registered under.
    QString GetCaption() override { return QStringLiteral("Test framework"); }
    QString GetPackageExtension() override { return QStringLiteral(".opk"); }
    QString GetProjectFilter() override { return {}; }
    TGUID GetComponentsCallbackId() override { return {}; }
    TGUID GetPackagesCallbackId() override { return {}; }
    QString GetPersonality() override { return QStringLiteral("Ornith.Personality"); }
    QString GetPlatform() override { return QStringLiteral("WIN"); }
    QStringList args;
};

// Answers the next modal form: Steps on it, then its OK button (or
// Cancel).
void hwAnswerForm(const QString& name, std::function<void(QDialog*)> steps, bool ok = true)
{
    // The answer is only queued here; the steps run when a dialog opens. Call this before the
    // function that shows the form.
    kx::DialogAnswer a;
    a.onForm = [name, steps = std::move(steps)](QWidget* w) {
        // ASSERT_TRUE returns from this lambda alone, so a widget that is not a dialog skips the
        // steps without leaving the test body.
        auto* dialog = qobject_cast<QDialog*>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), name);
        steps(dialog);
    };
    // The pressed button and the result have to agree: btnOK goes with mrOk, btnCancel with
    // mrCancel.
    a.press = QStringList{ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel")};
    a.result = ok ? mrOk : mrCancel;
    kx::DialogScript::push(a);
}

// Finds a child by both type and object name. A missing widget is reported by name and null is
// still returned, since EXPECT_TRUE does not stop the caller.
template <class T>
T* hwChild(QDialog* d, const char* name)
{
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// The dialog script, the hooks, the registered frameworks and the created modules outlive a single
// test, so the fixture resets them on both sides of each one.
class HostWizardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The New Component test expects its unit in this folder, so the path must be set before a
        // wizard runs.
        qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
        kx::DialogScript::clear();
        kx::resetPascalHostHooks();
        kx::resetFormFrameworks();
        kx::clearCreatedModules();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::resetPascalHostHooks();
        kx::resetFormFrameworks();
        kx::clearCreatedModules();
        kx::clearOpenDocModules();
        // The variable belongs to the whole process, and the folder it names is deleted together
        // with the fixture.
        qunsetenv("KPX_STARTUP_DIR");
    }
    QTemporaryDir dir;
};

TEST_F(HostWizardsTest, WithoutAHookTheTileWizardIsTheHostsDialogOnTheCurrentLayout)
{
    int chosen = -1;
    hwAnswerForm(QStringLiteral("TilvoWizard"), [](QDialog* d) {
        EXPECT_TRUE(hwChild<QRadioButton>(d, "rbSplit")->isChecked()) << "the stored layout is offered";
        hwChild<QRadioButton>(d, "rbGrid")->click();
    });
    // The first argument is the current layout: ntvSplit makes rbSplit the checked button, and the
    // click on rbGrid comes back as ntvGrid.
    EXPECT_TRUE(ExecuteTilvoIDECmdWizard(ntvSplit, 0, chosen));
    EXPECT_EQ(chosen, ntvGrid);
    // Cancelled: false, the choice untouched.
    hwAnswerForm(
        QStringLiteral("TilvoWizard"), [](QDialog* d) { hwChild<QRadioButton>(d, "rbBlank")->click(); }, false);
    // The steps select rbBlank before Cancel is pressed. Since chosen keeps ntvGrid from the first
    // run, a selection counts only once it is confirmed with OK.
    EXPECT_FALSE(ExecuteTilvoIDECmdWizard(ntvGrid, 2, chosen));
    EXPECT_EQ(chosen, ntvGrid);
    // A hook answers in the dialog's place.
    kx::tilvoWizard() = [](int, int, int& c) {
        // The hook returns its choice through the reference parameter, and its return value
        // becomes that of the call.
        c = ntvBlank;
        return true;
    };
    // No answer is queued for this call. An equal count before and after shows that the hook ran
    // without any dialog being asked.
    const int asked = kx::DialogScript::asked().size();
    EXPECT_TRUE(ExecuteTilvoIDECmdWizard(ntvGrid, 0, chosen));
    EXPECT_EQ(chosen, ntvBlank);
    EXPECT_EQ(kx::DialogScript::asked().size(), asked);
}

TEST_F(HostWizardsTest, WithoutAHookNewThreadAsksTheClassAndTheThreadsName)
{
    QString first, second;
    hwAnswerForm(QStringLiteral("NewThreadObject"), [](QDialog* d) {
        // Only the enabled state matters here, so the button is looked up as a plain QWidget.
        auto* ok = d->findChild<QWidget*>(QStringLiteral("btnOK"));
        ASSERT_TRUE(ok);
        EXPECT_FALSE(ok->isEnabled()) << "no class name yet";
        hwChild<QLineEdit>(d, "edtClassName")->setText(QStringLiteral("TWorker"));
        EXPECT_TRUE(ok->isEnabled());
        // Ticking the box adds a second required field, so OK goes from enabled back to disabled
        // until edtThreadName is filled too.
        hwChild<QCheckBox>(d, "cbNamedThread")->setChecked(true);
        EXPECT_FALSE(ok->isEnabled()) << "a named thread needs its name";
        hwChild<QLineEdit>(d, "edtThreadName")->setText(QStringLiteral("Worker thread"));
        EXPECT_TRUE(ok->isEnabled());
    });
    ASSERT_TRUE(ExecuteThreadModuleDialog(first, second));
    // The thread's name comes back first and the class name second, the reverse of the order in
    // which the steps fill them in.
    EXPECT_EQ(first, QStringLiteral("Worker thread"));
    EXPECT_EQ(second, QStringLiteral("TWorker"));
    hwAnswerForm(
        QStringLiteral("NewThreadObject"),
        [](QDialog* d) { hwChild<QLineEdit>(d, "edtClassName")->setText(QStringLiteral("TOther")); }, false);
    EXPECT_FALSE(ExecuteThreadModuleDialog(first, second));
    // TOther was typed before Cancel, yet the value from the first run stays: a cancelled dialog
    // does not write its outputs.
    EXPECT_EQ(second, QStringLiteral("TWorker"));
}

TEST_F(HostWizardsTest, WithoutAHookNewComponentMakesTheUnitThroughTheFrameworksCreator)
{
    // No framework makes components: an error, nothing made.
    ExecuteNewComponentWizard(QStringLiteral("Ornith.Personality"));
    // The error message goes through the same script as the forms, so it can be read back from
    // asked() although no answer was queued for it.
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().type, mtError);
    EXPECT_TRUE(kx::createdModules().isEmpty());

    // The test holds its own reference to the creator, so args can still be read after the wizard
    // returns.
    IPtr<THwComponentCreator> creator(new THwComponentCreator);
    RegisterFrameworkComponentCreator(QStringLiteral("Loom"), QStringLiteral("Ornith.Personality"),
                                      IPtr<IFrameworkComponentCreator>(creator.get()));
    hwAnswerForm(QStringLiteral("NewComponentWizard"), [](QDialog* d) {
        EXPECT_EQ(hwChild<QComboBox>(d, "cbFramework")->currentText(), QStringLiteral("Test framework"));
        auto* ancestor = hwChild<QComboBox>(d, "cbAncestor");
        ASSERT_EQ(ancestor->count(), 2);
        // Choosing TButton makes the wizard suggest TButton1 as the class name. The steps must
        // pick the ancestor first and type their own name afterwards.
        ancestor->setCurrentText(QStringLiteral("TButton"));
        EXPECT_EQ(hwChild<QLineEdit>(d, "edtClassName")->text(), QStringLiteral("TButton1")) << "follows the ancestor";
        hwChild<QLineEdit>(d, "edtClassName")->setText(QStringLiteral("TFancyButton"));
        hwChild<QLineEdit>(d, "edtPalettePage")->setText(QStringLiteral("Fancy"));
    });
    ExecuteNewComponentWizard(QStringLiteral("Ornith.Personality"));
    // The file name is the class name without its leading T, so TFancyButton gives FancyButton.pas
    // in the startup folder.
    const QString unit = QDir(dir.path()).filePath(QStringLiteral("FancyButton.pas"));
    EXPECT_EQ(creator->args,
              (QStringList{QStringLiteral("TButton"), QStringLiteral("TFancyButton"), QStringLiteral("Fancy"), unit}));
    const QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].implFileName, unit);
    EXPECT_TRUE(made[0].implSource.contains(QStringLiteral("TFancyButton = class(TButton)")))
        << qPrintable(made[0].implSource);
    EXPECT_TRUE(made[0].implSource.contains(QStringLiteral("RegisterComponents('Fancy', [TFancyButton]);")));

    // A hook answers in the wizard's place.
    QStringList runs;
    // The hook captures the local runs by reference, so it must not be called after this test; the
    // reset in TearDown removes it.
    kx::newComponentWizard() = [&](const QString& p) { runs << p; };
    ExecuteNewComponentWizard(QStringLiteral("Ornith.Personality"));
    EXPECT_EQ(runs, QStringList{QStringLiteral("Ornith.Personality")});
    // The count is still the one module from the dialog run, so the hooked call created nothing.
    EXPECT_EQ(kx::createdModules().size(), 1);
}

} // namespace
