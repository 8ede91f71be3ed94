/*
 * Ties the two wizards and the project handler to the life of the host's main form. IDERegister
 * subscribes to the form's creation and destruction; creation fills the gallery and registers the
 * gauntlet member, and destruction undoes both. finalization runs the same teardown before it
 * drops the subscriptions and the package's resources.
 */
#include "testwizards/UnitTestReg.h"

#include "testwizards/TestCaseWizardForm.h"
#include "testwizards/TestProjectWizardForm.h"
#include "testwizards/UnitTestModule.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/Gallery.h"
#include "rtl/PackageResources.h"

alignas(16) extern const unsigned char kx_testwizards_resources[];

void TNewTestCase::Selected() { TestCaseWizardForm::TestCaseWizardExecute(); }

void TNewTestProject::Selected() { TestProjectWizardForm::TestProjectWizardExecute(); }

namespace UnitTestReg {

namespace {
// The main-form handlers, held from IDERegister to the package's end.
kx::RegistrationList gEvents;
// What the main form's creation added, taken away when it goes.
kx::RegistrationList gGallery;
} // namespace

void MainFormCreated()
{
    IPtr<IOTAGalleryCategory> other, unitTest;
    gGallery << kx::addGalleryCategory(nullptr, sOtherCategory, sOther, &other);
    // Takes the category that the line above stored in other as its parent, so the two calls
    // cannot change places.
    gGallery << kx::addGalleryCategory(other, sUnitTestCategory, sGalleryCategoryUnitTest, &unitTest);
    gGallery << kx::addNewHandler(
        QStringLiteral("TestCase"), QStringLiteral("TNewTestCase"), [] { return std::make_unique<TNewTestCase>(); },
        {unitTest}, sNewTestCaseIcon, sNewTestCase, false, QString());
    gGallery << kx::addNewHandler(
        QStringLiteral("TestProject"), QStringLiteral("TNewTestProject"),
        [] { return std::make_unique<TNewTestProject>(); }, {unitTest}, sNewTestProjectIcon, sNewTestProject, true,
        QString());
    UnitTestModule::RegisterModuleGauntletHandler();
}

void MainFormDestroyed()
{
    UnitTestModule::UnregisterModuleGauntletHandler();
    gGallery.reset();
}

void initialization() { kx::registerPackageResources(QStringLiteral("testwizards"), kx_testwizards_resources); }

void IDERegister()
{
    gEvents << kx::addHandler(::MainFormCreated(), [] { MainFormCreated(); });
    gEvents << kx::addHandler(::MainFormDestroyed(), [] { MainFormDestroyed(); });
    // When the form already exists, the setup runs here instead of waiting for the creation event.
    if (kx::mainFormWasCreated()) MainFormCreated();
}

void finalization()
{
    // If the form went first, the gauntlet index is already -1 and unregistering returns at once.
    MainFormDestroyed();
    gEvents.reset();
    kx::unregisterPackageResources(QStringLiteral("testwizards"));
}

} // namespace UnitTestReg
