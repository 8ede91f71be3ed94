// The package's registration entry and its start-up component.
#include "translationwin/PolyxW32Register.h"

#include "translationstudio/PolyxRepositoryForm.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "loom/Component.h"

#include <memory>

// Empty until someone assigns it, so the start-up component tests it before the call.
std::function<void()> PolyxW32Register::RegisterPersonality;

namespace polyxw32register {

// Waits for the main form, then does its work once. The namespace keeps it apart from the class of
// the same name in the wizard's source.
class TProductStartup : public TComponent {
public:
    explicit TProductStartup(TComponent* AOwner) : TComponent(AOwner)
    {
        FCookie = kx::addHandler(MainFormCreated(), [this] { MainFormCreatedHandler(); });
    }
    ~TProductStartup() override { FCookie.reset(); }
    void MainFormCreatedHandler()
    {
        // Dropping the registration first makes this a one-time step: a main form created later
        // does not register the personality again.
        FCookie.reset();
        if (PolyxW32Register::RegisterPersonality) PolyxW32Register::RegisterPersonality();
        CreateRepositoryForm();
    }
    bool Listening() const { return bool(FCookie); }

private:
    kx::RegistrationHandle FCookie;
};

std::unique_ptr<TProductStartup> gStartup;

} // namespace polyxw32register

using namespace polyxw32register;

// Repeated calls do nothing until finalization has run.
void PolyxW32Register::IDERegister()
{
    if (gStartup) return; // registered already
    gStartup = std::make_unique<TProductStartup>(nullptr);
    // When the main form already exists its event has passed, so the handler is called directly.
    if (kx::mainFormWasCreated()) gStartup->MainFormCreatedHandler();
}

void PolyxW32Register::finalization() { gStartup.reset(); }

bool PolyxW32Register::StartupExists() { return gStartup != nullptr; }
bool PolyxW32Register::StartupListening() { return gStartup && gStartup->Listening(); }
