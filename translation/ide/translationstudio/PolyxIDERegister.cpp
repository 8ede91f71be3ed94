// The start-up work of the package: the personality is added once the
// host's main form exists (the handler removes itself), and removed when
// the package is finalized and the personality services are still there.
#include "translationstudio/PolyxIDERegister.h"

#include "translationstudio/PolyxQDKProject.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/RegistrationHandles.h"

namespace polyxideregister {
kx::RegistrationHandle gStartup;
kx::RegistrationHandle gPersonality;

void mainFormCreated()
{
    gStartup.reset();
    if (PersonalityServices()) gPersonality = kx::addPersonality(sQDKPersonality);
}
} // namespace polyxideregister

using namespace polyxideregister;

bool PolyxIDERegister::PersonalityAdded() { return bool(gPersonality); }

void PolyxIDERegister::initialization()
{
    gStartup = kx::addHandler(MainFormCreated(), [] { mainFormCreated(); });
    if (kx::mainFormWasCreated()) mainFormCreated();
}

void PolyxIDERegister::finalization()
{
    gStartup.reset();
    gPersonality.reset();
}
