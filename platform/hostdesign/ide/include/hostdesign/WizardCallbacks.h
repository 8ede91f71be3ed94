// The host's wizard callbacks: a framework hands the New Component wizard
// a selection manager that lists its registered components, found by the
// framework's callback id.
#pragma once

#include "hostcore/RegistrationList.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QStringList>

// The components a wizard offers.
struct ISelectionManager : IInterface {
    KX_INTERFACE(ISelectionManager, IInterface, "{3E7B9C15-8A24-4F60-B1D3-6C5E2A9F0D87}");
    // Fills the list the first time; later calls keep it.
    virtual void Initialize() = 0;
    virtual QStringList Items() = 0;
};

struct IWizardCallback : IInterface {
    KX_INTERFACE(IWizardCallback, IInterface, "{86960CD1-B565-42A2-82A5-33331945F97A}");
    virtual TGUID CallbackID() = 0;
};

struct ISelectionManagerWizardCallback : IWizardCallback {
    KX_INTERFACE(ISelectionManagerWizardCallback, IWizardCallback, "{9662F5E1-4DFA-4E93-A862-6815C9D5B4CD}");
    virtual IPtr<ISelectionManager> CreateSelectionManager() = 0;
};

// The callbacks the host's wizards know, in registration order.
HOSTDESIGN_EXPORT QList<IPtr<IWizardCallback>> WizardCallbacks();
// The first callback of that id; null when none.
HOSTDESIGN_EXPORT IPtr<IWizardCallback> FindWizardCallback(const TGUID& id);

namespace kx {
// The host's wizard registry holds the callback until the handle goes
// (credited to the current package).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addWizardCallback(const IPtr<IWizardCallback>& callback);
} // namespace kx
