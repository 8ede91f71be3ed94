// The remote-data-module wizard base.
#include "comserverbase/MtsProReg.h"

namespace MtsProReg {

const QString sRemoteDataModuleWizardTitle = QStringLiteral("Remote Data Module Wizard");
const QString sRemoteDataModuleLabel = QStringLiteral("Remote Data Module");
const QString sRemoteDataModuleDescription = QStringLiteral(
    "Use the Remote Data Module wizard to create an application server in a multi-tiered database application.");

TNewRemoteDataModule::TNewRemoteDataModule() { Kind = 0; }

// Leaves its outcome in Wizard instead of returning it: Wizard is set afterwards only if the
// dialog was created and ShowModal returned 1.
void TNewRemoteDataModule::ShowExpert()
{
    Wizard = CreateExpert(6, Personality);
    // With no dialog created, Wizard stays null, the same state as after a dismissed dialog.
    if (!Wizard) return;
    Wizard->SetTitle(sRemoteDataModuleWizardTitle);
    Wizard->SetObjectLabel(sRemoteDataModuleLabel);
    Wizard->SetHelpContext(13434);
    Wizard->SetDescription(sRemoteDataModuleDescription);
    // Any result other than 1 drops the dialog, so a non-null Wizard means its entries were
    // accepted.
    if (Wizard->ShowModal() != 1) Wizard = {};
}

} // namespace MtsProReg
