// The translation tools' menus in the IDE: "Translation Manager" (the
// translation editor and the translation repository) after the Tools
// menu's custom tools, and "Languages" (add, remove and activate the
// languages of a localized project, update its resource modules) after the
// Project menu's resources item.  The one command module is made once the
// host's main form exists; its popup menus only carry the items until
// Setup moves them into the main menu.  Freeing the module takes its items
// out of the main menu again.
#pragma once

#include "translationstudio/Export.h"
#include "translationstudio/PolyxResDLLWizard.h"

#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QString>
#include <QStringList>

// The personalities under which the commands are offered.
extern const QStringList PolyxIDEPersonalities;
// The frameworks of the projects they serve.
extern const QStringList PolyxIDEFrameworks;

class TRANSLATIONSTUDIO_EXPORT TPolyxIDECommands : public TComponent {
public:
    // Makes the actions and menus; the language actions start disabled.
    explicit TPolyxIDECommands(TComponent* Owner = nullptr);
    ~TPolyxIDECommands() override;

    // Inserts ViewTranslationManagerMenu after "CustomToolsItem", else
    // "ParcelryMenu", else "ToolsGalleryItem" (the first the main menu
    // has), and Language1 after "ProjectViewResourcesItem".  Raises when
    // the IDE services or a target item are missing.
    void Setup();
    // False without personality services or an active project; otherwise
    // whether the current personality is one of PolyxIDEPersonalities and
    // the active project's framework one of PolyxIDEFrameworks.
    bool IsValidPersonality();

    // Execute and update handlers.
    void PolyxTranslationEditorActionExecute(TComponent* Sender);
    void PolyxTranslationRepositoryActionExecute(TComponent* Sender);
    void PolyxTranslationManagerActionUpdate(TComponent* Sender);
    void PolyxTMActionUpdate(TComponent* Sender);
    void PolyxAddLanguageActionExecute(TComponent* Sender);
    void PolyxRemoveLanguageActionExecute(TComponent* Sender);
    void PolyxSetActiveLanguageActionExecute(TComponent* Sender);
    void PolyxUpdateLocalizedProjectsExecute(TComponent* Sender);
    // The language actions keep the state the update command gave them.
    void PolyxAddLanguageActionUpdate(TComponent* Sender);
    void PolyxLanguageMenuUpdate(TComponent* Sender);

    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* ViewTranslationManagerMenu = nullptr;
    TMenuItem* PolyxTranslationEditorItem = nullptr;
    TMenuItem* PolyxTranslationRepositoryItem = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* PolyxTranslationEditorAction = nullptr;
    TAction* PolyxTranslationRepositoryAction = nullptr;
    TAction* PolyxTranslationManagerAction = nullptr;

    TPopupMenu* PopupMenu2 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Language1 = nullptr;
    TMenuItem* Add1 = nullptr;
    TMenuItem* Remove1 = nullptr;
    TMenuItem* SetActives1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* UpdateLocalizedprojects1 = nullptr;
    TActionList* ActionList2 = nullptr;
    TAction* PolyxAddLanguageAction = nullptr;
    TAction* PolyxRemoveLanguageAction = nullptr;
    TAction* PolyxSetActiveLanguageAction = nullptr;
    TAction* PolyxUpdateLocalizedProjects = nullptr;
    TAction* PolyxLanguageAction = nullptr;

private:
    // Handed to the update command, which enables them.
    TPolyxLanguageActions languageActions_;
};

// The one module while the main form exists, else null.
TRANSLATIONSTUDIO_EXPORT extern TPolyxIDECommands* PolyxIDECommands;

namespace PolyxIDECmds {
// Subscribes the start-up to the host's main-form-created event (and runs
// it at once when the main form exists already).
TRANSLATIONSTUDIO_EXPORT void initialization();
// Unsubscribes and frees the module, which takes its menus away.
TRANSLATIONSTUDIO_EXPORT void finalization();
} // namespace PolyxIDECmds
