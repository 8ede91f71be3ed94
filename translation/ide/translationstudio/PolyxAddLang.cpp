// The add-language command.
#include "translationstudio/PolyxAddLang.h"

#include "translationkernel/PolyxCommon.h"

#include <QCheckBox>

// Runs the shared wizard with five pages and passes its form to DoAction, which has the form
// process the request with its two check box states, then calls GlobalRefreshTM if it is set.
void TPolyxAddLangExpert::Execute()
{
    ResDLLWizardExec({pgSelectProjects, pgSelectLanguages, pgPath, pgUpdateMode, pgFinish},
                     QStringLiteral("Add Languages"), rdmAddLang,
                     [](TfrmLocalizedProjectWizard* Sender) { DoAction(Sender); });
}

void TPolyxAddLangExpert::DoAction(TfrmLocalizedProjectWizard* Sender)
{
    if (!Sender) return;
    Sender->ProcessRequest(Sender->cbStats->isChecked(), Sender->cbSkipNotFoundDRCs->isChecked());
    if (GlobalRefreshTM) GlobalRefreshTM();
}
