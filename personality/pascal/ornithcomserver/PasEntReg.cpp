// Registration of the three enterprise wizards at the type-library start-up.
#include "ornithcomserver/PasEnterprise.h"

namespace PasEntReg {

namespace {
std::unique_ptr<TWizardList> gList;
kx::RegistrationHandle gCallback;
} // namespace

// Returns null until the start-up callback has run, and again after finalization. The list stays
// owned by gList, so callers must not delete the result.
TWizardList* WizardList() { return gList.get(); }

void initialization()
{
    // Only registers the callback; the wizards are constructed when it runs, not during
    // initialization itself.
    gCallback = kx::addStartupCallback([] {
        gList = std::make_unique<TWizardList>();
        gList->Add(std::make_unique<PasRDM::TPascalNewRemoteDataModule>());
        gList->Add(std::make_unique<PasMts::TPascalNewMTSAutoObject>());
        gList->Add(std::make_unique<PasMtsRdm::TPascalNewMTSRemoteDataModule>());
    });
}

void finalization()
{
    gCallback.reset();
    gList.reset();
}

} // namespace PasEntReg
