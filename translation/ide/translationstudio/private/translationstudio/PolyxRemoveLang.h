// The command that removes languages from localized projects: the wizard's
// remove page, then each selected language leaves the project's options and
// its resource-module project leaves the project group.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxResDLLWizard.h"

class TRANSLATIONSTUDIO_EXPORT TPolyxRemoveLangExpert : public TInterfacedObject, public IPolyxMenuEvent {
public:
    KX_INTERFACES(IPolyxMenuEvent)
    // The wizard, described "Remove Languages", with DoAction after OK.
    void Execute() override;
    // For every enabled project record with selected languages: each
    // selected language is deleted from the project's options and its
    // resource-module project removed from the group; a language the
    // options do not hold gives the error "Unable to removed "<language>"
    // from "<project>"" and the next one follows.  Then the global refresh
    // event, and the update command's container is rebuilt.
    static void DoAction(TfrmLocalizedProjectWizard* Sender);
    // The resource-module project of a language of a project: the
    // language's path (made absolute), the project's module name, "_", the
    // path's last folder and ".kpxproj".
    static QString ResDLLProjectName(const QString& ProjectFile, const QString& LangPath);
};
