// The gallery wizard "Resource DLL Wizard" and its start-up object.
#include "translationwin/PolyxW32ResourceDLLWizard.h"

#include "translationstudio/PolyxResDLLWizard.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"

#include <memory>

TWizPages PolyxResDLLWizardPages()
{
    return {pgStart, pgSelectProjects, pgSelectLanguages, pgPath, pgMiscFiles, pgUpdateMode, pgFinish};
}

// The lambda holds a plain pointer to this object, which must therefore outlive the run of the
// pages; DoAction then works with the form it is given.
void TPolyxResDLLWizard::Execute()
{
    ResDLLWizardExec(PolyxResDLLWizardPages(), QString(), rdmNormal,
                     [this](TfrmLocalizedProjectWizard* Sender) { DoAction(Sender); });
}

// Both lookups may yield null, and the result is then an empty string.
QString TPolyxResDLLWizard::GetGalleryCategory()
{
    const IPtr<IOTAGalleryCategoryManager> manager = GalleryCategoryManager();
    const IPtr<IOTAGalleryCategory> category = manager ? manager->FindCategory(sOrnithNewCategory) : nullptr;
    return category ? category->GetIDString() : QString();
}

namespace polyxw32resdllwizard {

// The start-up object of the unit.
class TProductStartup {
public:
    TProductStartup()
    {
        FCookie = kx::addHandler(MainFormCreated(), [this] { MainFormCreatedHandler(); });
    }
    // The order matters: first no new event can create a wizard, then the notifier goes while the
    // object is still held, then the registration is released. The raw pointer is cleared last,
    // since it keeps nothing alive.
    ~TProductStartup()
    {
        FCookie.reset();
        if (PolyxResDLLWizard) PolyxResDLLWizard->RemoveNotifier();
        FWizard.reset();
        PolyxResDLLWizard = nullptr;
    }
    TProductStartup(const TProductStartup&) = delete;
    TProductStartup& operator=(const TProductStartup&) = delete;

    void MainFormCreatedHandler()
    {
        // The host holds the wizard by interface; one wizard per start-up,
        // also when the main form is made again.
        if (PolyxResDLLWizard) return;
        auto* wizard = new TPolyxResDLLWizard;
        // The interface pointer holds a reference while the wizard is being registered, as the raw
        // pointer beside it does not count as one.
        const IPtr<IOTAWizard> intf(static_cast<IOTAProjectWizard*>(wizard));
        PolyxResDLLWizard = wizard;
        FWizard = kx::addWizard(intf);
    }

    // Not owning; it serves as the mark that a wizard exists and as the way to reach it by its
    // class.
    TPolyxResDLLWizard* PolyxResDLLWizard = nullptr;

private:
    kx::RegistrationHandle FCookie;
    kx::RegistrationHandle FWizard;
};

std::unique_ptr<TProductStartup> gStartup;

} // namespace polyxw32resdllwizard

using namespace polyxw32resdllwizard;

void PolyxW32ResourceDLLWizard::initialization()
{
    if (gStartup) return; // started already
    gStartup = std::make_unique<TProductStartup>();
    // Catches up when the main form was created before this call. The event registration stays in
    // place, and the handler's own check prevents a second wizard.
    if (kx::mainFormWasCreated()) gStartup->MainFormCreatedHandler();
}

void PolyxW32ResourceDLLWizard::finalization() { gStartup.reset(); }

// Null before initialization, after finalization, and while the main form is still awaited.
TPolyxResDLLWizard* PolyxW32ResourceDLLWizard::Wizard() { return gStartup ? gStartup->PolyxResDLLWizard : nullptr; }
