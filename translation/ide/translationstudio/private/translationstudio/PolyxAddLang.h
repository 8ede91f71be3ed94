// The command that adds languages to the localized projects of the group:
// the wizard's project, language, path and update-mode pages, then the
// processing of the chosen languages.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxResDLLWizard.h"

class TPolyxAddLangExpert : public TInterfacedObject, public IPolyxMenuEvent {
public:
    KX_INTERFACES(IPolyxMenuEvent)
    // The wizard, described "Add Languages", with DoAction after OK.
    void Execute() override;
    // Processes the wizard's choices with the finish page's two check boxes
    // ("&Show statistics when done", "Skip &ORC files that are not found"),
    // then raises the global refresh event.
    static void DoAction(TfrmLocalizedProjectWizard* Sender);
};
