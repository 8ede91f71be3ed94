// The gallery wizard "Resource DLL Wizard", its start-up object and the
// package's registration entry.
#include "W32TestSupport.h"

#include "translationwin/PolyxW32Register.h"
#include "translationwin/PolyxW32ResourceDLLWizard.h"

#include "translationkernel/PolyxINTOptionProp.h"
#include "translationstudio/PolyxRepositoryForm.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"

namespace {

// Checks the wizard object by itself, then drives the wizard's unit and the package's register
// unit through the host's main-form events and looks at what the host holds afterwards. Both units
// wait for the main form when it is missing; the wizard's unit registers at once when the form is
// already there. What they touch is process-wide: the registered wizards, the repository window,
// the option properties and the gallery category. TearDown therefore undoes it after each case,
// also after one that stopped at a failed assertion.
class W32WizardTest : public W32Test {
protected:
    void TearDown() override
    {
        // These run as well for cases that have finalized already or never initialized, so both
        // functions must accept a call with nothing left to undo.
        PolyxW32ResourceDLLWizard::finalization();
        PolyxW32Register::finalization();
        // The hook captures a local counter of its case by reference, so it must be gone before a
        // later case fires the main-form event.
        PolyxW32Register::RegisterPersonality = nullptr;
        kx::mainFormDestroyed();
        if (TRepositoryForm) {
            // The variable is unregistered while it still holds the form, and std::exchange nulls
            // it before the destructor runs. The window goes before the option properties that its
            // frame reads.
            UnregisterFieldAddress(&TRepositoryForm);
            delete std::exchange(TRepositoryForm, nullptr);
        }
        if (ownOptionProps_) delete std::exchange(PolyxINTOptionProps, nullptr);
        if (const auto m = GalleryCategoryManager())
            if (const auto c = m->FindCategory(sOrnithNewCategory)) m->DeleteCategory(c);
        W32Test::TearDown();
    }
    // The repository window's frame reads the editor's option properties,
    // which the kernel's units make when the package chain is loaded.
    void makeOptionProps()
    {
        if (PolyxINTOptionProps) return;
        PolyxINTOptionProps = new TPolyxINTOptionProps(1);
        ownOptionProps_ = true;
    }
    // True only when makeOptionProps made the object; one that was there before is left to its
    // owner.
    bool ownOptionProps_ = false;

    static int registeredWithId()
    {
        // Counting instead of searching lets a double registration show up as 2.
        int n = 0;
        for (const IPtr<IOTAWizard>& w : kx::registeredWizards())
            if (w->GetIDString() == sW32ResDLLWizardID) ++n;
        return n;
    }
};

TEST_F(W32WizardTest, TheWizardDescribesItselfAndServesPascalProgramsAndPackages)
{
    IPtr<TPolyxResDLLWizard> wizard(new TPolyxResDLLWizard);
    EXPECT_EQ(wizard->GetIDString(), QStringLiteral("Kestrix.PolyxW32ResDLLWizard"));
    EXPECT_EQ(wizard->GetName(), QStringLiteral("Resource DLL Wizard"));
    EXPECT_EQ(wizard->GetComment(), QStringLiteral("Resource DLL Wizard"));
    EXPECT_EQ(wizard->GetPersonality(), QStringLiteral("Ornith.Personality"));
    struct Case {
        TProjectType type;
        bool valid;
    };
    for (const Case& c : {Case{ptNone, false}, Case{ptNormal, true}, Case{ptBat, false}, Case{ptResourceDLL, false},
                          Case{ptCPPLib, false}, Case{ptPackage, true}}) {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(wizard->IsValidProject(c.type), c.valid);
    }
    // The gallery category, once the host has it.
    EXPECT_EQ(wizard->GetGalleryCategory(), QString());
    // The same wizard gave an empty category a moment ago, so the lookup has to be made at each
    // call, not kept from construction.
    GalleryCategoryManager()->AddCategory(nullptr, sOrnithNewCategory, QStringLiteral("New"));
    EXPECT_EQ(wizard->GetGalleryCategory(), sOrnithNewCategory);
    wizard->RemoveNotifier();
}

// Records the finish instead of processing.
class TActionLogWizard : public TPolyxResDLLWizard {
public:
    void DoAction(TfrmLocalizedProjectWizard* Sender) override { finished << Sender; }
    QList<TfrmLocalizedProjectWizard*> finished;
};

TEST_F(W32WizardTest, ExecuteRunsTheFullPageListInTheNormalModeAndFinishesOnOk)
{
    // No translator packages here: the wizard's start loads none.
    QDir().mkpath(path(QStringLiteral("pkgs")));
    SetPolyxTranslatorFolder(path(QStringLiteral("pkgs")));
    IPtr<TActionLogWizard> wizard(new TActionLogWizard);
    for (const TModalResult result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result);
        wizard->finished.clear();
        TWizPages pages;
        // Begins with a value other than the expected one, so the check of the mode can't pass
        // unless the form was really read.
        TResDLLMode mode = rdmUpdateResDLL;
        QString title;
        TfrmLocalizedProjectWizard* shown = nullptr;
        kx::DialogAnswer answer;
        answer.result = result;
        answer.onForm = [&](QWidget* form) {
            // Read while the dialog is open. A failed assertion leaves only the lambda, and the
            // empty page list then fails the check below too.
            shown = dynamic_cast<TfrmLocalizedProjectWizard*>(form);
            ASSERT_NE(shown, nullptr);
            pages = shown->FWizPages;
            mode = shown->FResDLLMode;
            title = shown->windowTitle();
        };
        kx::DialogScript::push(mrYes); // save the files first
        kx::DialogScript::push(answer);
        wizard->Execute();
        // Nothing pending proves that both the save question and the wizard's form came up.
        EXPECT_EQ(kx::DialogScript::pending(), 0);
        EXPECT_EQ(pages, (TWizPages{pgStart, pgSelectProjects, pgSelectLanguages, pgPath, pgMiscFiles, pgUpdateMode,
                                    pgFinish, pgDone, pgNoChange}));
        EXPECT_EQ(mode, rdmNormal);
        EXPECT_EQ(title, QStringLiteral("Resource DLL Wizard"));
        EXPECT_EQ(wizard->finished,
                  result == mrOk ? QList<TfrmLocalizedProjectWizard*>{shown} : QList<TfrmLocalizedProjectWizard*>{});
    }
    wizard->RemoveNotifier();
    SetPolyxTranslatorFolder(QString());
}

TEST_F(W32WizardTest, TheWizardIsRegisteredWhenTheMainFormExistsAndGoesWithTheUnit)
{
    PolyxW32ResourceDLLWizard::initialization();
    EXPECT_EQ(registeredWithId(), 0);
    EXPECT_EQ(PolyxW32ResourceDLLWizard::Wizard(), nullptr);

    kx::fireMainFormCreated();
    EXPECT_EQ(registeredWithId(), 1);
    ASSERT_NE(PolyxW32ResourceDLLWizard::Wizard(), nullptr);
    EXPECT_NE(PolyxW32ResourceDLLWizard::Wizard()->IDENotifierIndex(), -1);

    // The main form made again: still one wizard.
    kx::mainFormDestroyed();
    kx::fireMainFormCreated();
    EXPECT_EQ(registeredWithId(), 1);

    PolyxW32ResourceDLLWizard::finalization();
    EXPECT_EQ(registeredWithId(), 0);
    EXPECT_EQ(PolyxW32ResourceDLLWizard::Wizard(), nullptr);
    // Nothing listens any more.
    kx::mainFormDestroyed();
    kx::fireMainFormCreated();
    EXPECT_EQ(registeredWithId(), 0);
}

TEST_F(W32WizardTest, APackageLoadedAfterTheMainFormRegistersAtOnce)
{
    // The created event has already gone by and is not fired again here, so initialization must
    // register by itself.
    kx::fireMainFormCreated();
    PolyxW32ResourceDLLWizard::initialization();
    EXPECT_EQ(registeredWithId(), 1);
}

TEST_F(W32WizardTest, IDERegisterRegistersThePersonalityAndTheRepositoryWindowOnce)
{
    makeOptionProps();
    int personalities = 0;
    PolyxW32Register::RegisterPersonality = [&] { ++personalities; };
    PolyxW32Register::IDERegister();
    EXPECT_TRUE(PolyxW32Register::StartupExists());
    EXPECT_TRUE(PolyxW32Register::StartupListening());
    EXPECT_EQ(personalities, 0);
    EXPECT_EQ(TRepositoryForm, nullptr);

    kx::fireMainFormCreated();
    EXPECT_EQ(personalities, 1);
    EXPECT_NE(TRepositoryForm, nullptr);
    // The start-up object still exists but has stopped listening, which is why the second event
    // below leaves the count at 1.
    EXPECT_FALSE(PolyxW32Register::StartupListening());

    kx::mainFormDestroyed();
    kx::fireMainFormCreated();
    EXPECT_EQ(personalities, 1);

    PolyxW32Register::finalization();
    EXPECT_FALSE(PolyxW32Register::StartupExists());
}

} // namespace
