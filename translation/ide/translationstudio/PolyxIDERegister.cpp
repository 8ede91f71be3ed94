// The start-up work of the package: the personality is added once the
// host's main form exists (the handler removes itself), and removed when
// the package is finalized and the personality services are still there.
#include "translationstudio/PolyxIDERegister.h"

#include "translationstudio/PolyxQDKProject.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/Personalities.h"

namespace polyxideregister {
int gCookie = 0;
bool gAdded = false;

void mainFormCreated()
{
    if (gCookie) MainFormCreated().Remove(gCookie);
    gCookie = 0;
    if (const auto services = PersonalityServices()) {
        services->AddPersonality(sQDKPersonality);
        gAdded = true;
    }
}
} // namespace polyxideregister

using namespace polyxideregister;

bool PolyxIDERegister::PersonalityAdded() { return gAdded; }

void PolyxIDERegister::initialization()
{
    gCookie = MainFormCreated().Add([] { mainFormCreated(); });
    if (kx::mainFormWasCreated()) mainFormCreated();
}

void PolyxIDERegister::finalization()
{
    if (gCookie) MainFormCreated().Remove(gCookie);
    gCookie = 0;
    if (gAdded)
        if (const auto services = PersonalityServices()) services->RemovePersonality(sQDKPersonality);
    gAdded = false;
}
