// Menu wizards: a package wizard (RegisterPackageWizard) that answers
// IOTAMenuWizard gets an item in the host's Help menu with its menu text,
// named "HelpWizard" followed by the letters and digits of its id; choosing
// it runs the wizard.  The item goes when the wizard is removed.
#pragma once

#include "hostdesign/ToolsAPI.h"

struct IOTAMenuWizard : IOTAWizard {
    KX_INTERFACE(IOTAMenuWizard, IOTAWizard, "{5E3A9C17-2B84-4D6F-A0C1-7F92E8B4D360}");
    virtual QString GetMenuText() = 0;
};

namespace kx {
// The item name of a menu wizard's id.
HOSTDESIGN_EXPORT QString menuWizardItemName(const QString& WizardId);
} // namespace kx
