// The command that chooses the language the active project runs in from the
// IDE: the wizard's set-active page, then the choice stored for the
// project's program.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxResDLLWizard.h"

class TRANSLATIONSTUDIO_EXPORT TPolyxSetActiveLangExpert : public TInterfacedObject, public IPolyxMenuEvent {
public:
    KX_INTERFACES(IPolyxMenuEvent)
    // The wizard, described "Set Active Language - (<active language>)"
    // ("<none>" when the active project has no options), with DoAction.
    void Execute() override;
    // The first selected language of the active project's record gives the
    // extension that becomes the active language (the base-language row has
    // none, which clears it); then the menus are brought up to date.
    // Without a selected language nothing happens.
    static void DoAction(TfrmLocalizedProjectWizard* Sender);
    // The wizard's description for the active project.
    static QString Description();
};
