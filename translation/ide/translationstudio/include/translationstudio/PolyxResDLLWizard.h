// Running the localized-project wizard and what follows its OK: for every
// chosen project and language the updaters of every registered file type
// write the translated files and their notes, the personality's creator
// writes the language's resource-module project, and the choices go into
// the project's translation options before the project is saved.  Also the
// update command object, which runs the same processing for the active
// project without showing the wizard and enables the language commands.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxLocalizedProjectWizardForm.h"
#include "translationstudio/PolyxResDLLRegistry.h"

#include "rtl/Interfaces.h"

#include <QString>

#include <functional>

class TAction;
class TProjContainer;

// The wizard form while a run lasts, else null.
TRANSLATIONSTUDIO_EXPORT extern TfrmLocalizedProjectWizard* frmLocalizedProjectWizard;
// Makes the next active-project check rebuild the project container.
TRANSLATIONSTUDIO_EXPORT extern bool ForceProjectReload;

// The texts of a run.
TRANSLATIONSTUDIO_EXPORT extern const QString sSaveFilesFirst;       // "Resource DLL Wizard requires all files ..."
TRANSLATIONSTUDIO_EXPORT extern const QString sUnableToSaveFiles;    // "Unable to save all files."
TRANSLATIONSTUDIO_EXPORT extern const QString sCannotProceedUnsaved; // "Cannot proceed with unsaved files."
TRANSLATIONSTUDIO_EXPORT extern const QString sUnableToActivate;     // "Unable to activate project "%1"."
TRANSLATIONSTUDIO_EXPORT extern const QString sNoLanguagesToUpdate;  // "There are no languages to update."

// How long a run waits for the host to make a project active (ms).
inline constexpr int cActivateProjectTimeout = 9000;

// A command of the language menu.
struct IPolyxMenuEvent : IInterface {
    KX_INTERFACE(IPolyxMenuEvent, IInterface, "{1AB74C97-D1AD-4309-9DC0-A1FB41C29069}");
    virtual void Execute() = 0;
};

// The update command; it keeps the project container of the active
// project and the language commands' state.
struct IPolyxUpdateResDLLExpert : IPolyxMenuEvent {
    KX_INTERFACE(IPolyxUpdateResDLLExpert, IPolyxMenuEvent, "{876E9B7E-5EEB-408E-AA76-5D59B428984D}");
    virtual TProjContainer* GetProjContainer() = 0;
    virtual void OnActiveProjectChanged() = 0;
    virtual void UpdateMenus() = 0;
};

// The actions of the language commands that the update command enables;
// the IDE command module fills them while it exists (null members are
// passed over).  UpdateMenus does nothing while none is set.
struct TPolyxLanguageActions {
    TAction* PolyxAddLanguageAction = nullptr;
    TAction* PolyxRemoveLanguageAction = nullptr;
    TAction* PolyxSetActiveLanguageAction = nullptr;
    TAction* PolyxUpdateLocalizedProjects = nullptr;
};
TRANSLATIONSTUDIO_EXPORT void SetPolyxLanguageActions(const TPolyxLanguageActions* Actions);
TRANSLATIONSTUDIO_EXPORT const TPolyxLanguageActions* PolyxLanguageActions();

class TRANSLATIONSTUDIO_EXPORT TPolyxUpdateResDLLExpert : public TInterfacedObject, public IPolyxUpdateResDLLExpert {
public:
    KX_INTERFACES(IPolyxUpdateResDLLExpert, IPolyxMenuEvent)
    // Follows the host's changes of the active project.
    TPolyxUpdateResDLLExpert();
    ~TPolyxUpdateResDLLExpert() override;
    // The wizard without pages, in update mode, with DoAction.
    void Execute() override;
    TProjContainer* GetProjContainer() override { return FProjContainer; }
    void OnActiveProjectChanged() override;
    void UpdateMenus() override;
    // The active project's stored languages, processed without the dialog.
    void DoAction(TfrmLocalizedProjectWizard* Sender);
    // Whether the container of the active project holds languages.
    bool HasLocalizedProjects(bool Force);

    TProjContainer* FProjContainer = nullptr;

private:
    int FNotifierIndex = -1;
};

// Runs the wizard: the translators are loaded, unsaved modules are saved
// first (asking unless the option says so; not for set-active runs), the
// form is shown (not in update mode) and, after OK or in update mode,
// Action runs with the form.  The form is freed in every case.
TRANSLATIONSTUDIO_EXPORT void ResDLLWizardExec(const TWizPages& Pages, const QString& Caption, TResDLLMode Mode,
                                               const std::function<void(TfrmLocalizedProjectWizard*)>& Action);
TRANSLATIONSTUDIO_EXPORT bool ActiveProjectIsResourceDLL();
// The update command's container; null without the command.
TRANSLATIONSTUDIO_EXPORT TProjContainer* ProjContainer();
// Rebuilds the container of the active project and answers it.
TRANSLATIONSTUDIO_EXPORT TProjContainer* RefreshProjContainer();
TRANSLATIONSTUDIO_EXPORT IPtr<IPolyxUpdateResDLLExpert> PolyxUpdateResDLLExpert();
// Whether ProcessRequest runs (active-project changes are then ignored).
TRANSLATIONSTUDIO_EXPORT bool PolyxProcessingRequest();

namespace PolyxLocalizedProjectWizardForm {
// Follows the host's main-form creation: the update command then comes.
TRANSLATIONSTUDIO_EXPORT void initialization();
// Releases the update command (its IDE notifier goes with it).
TRANSLATIONSTUDIO_EXPORT void finalization();
} // namespace PolyxLocalizedProjectWizardForm
