// The code templates in the IDE's menus (unit CodeTemplateCmds): once the
// main form exists, a View entry that shows the Templates window, the
// Surround submenu that wraps the marked block in a surround template of
// the current language, the Templates window registered with the desktop
// and as the template service's change notifier, and the window's language
// filter kept in step with the editor.
#pragma once

#include "snippetmanager/Export.h"
#include "snippetmanager/TemplateViewForm.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/SubMenuActions.h"
#include "loom/Actions.h"
#include "loom/Component.h"
#include "loom/Menus.h"

#include <QPointer>

namespace CodeTemplateCmds {

// A Surround entry: the template it inserts around the marked block.
class SNIPPETMANAGER_EXPORT TSurroundMenuItem : public TMenuItem {
public:
    using TMenuItem::TMenuItem;
    int TemplateIndex() const { return FTemplateIndex; }
    void SetTemplateIndex(int Value) { FTemplateIndex = Value; }
    // The bound action's handlers.
    void Execute(TComponent* Sender);
    void Update(TComponent* Sender);

private:
    int FTemplateIndex = -1;
};

// The data module of the commands.
class SNIPPETMANAGER_EXPORT TCodeTemplateCmds : public TComponent {
public:
    explicit TCodeTemplateCmds(TComponent* Owner);
    ~TCodeTemplateCmds() override;

    TAction* ViewTemplateManagerCommand;
    TAction* EditorSurroundCommand;
    TMenuItem* ViewToolWindowsItem;
    TMenuItem* ViewTemplateManagerItem;
    TMenuItem* ViewEditorItem;
    TMenuItem* miSurroundRoot;
    TActionList* SurroundActnList;
    TSubMenuAction* SurroundCmd;
    TPopupMenu* Items;
    // The Templates window the View command shows.
    QPointer<TemplateViewForm::TTemplateView> TemplateView;

    // Fills a menu item with the Surround entries, freeing the last set.
    void PopulateSubActions(TMenuItem* MenuItem);
    // The container of the last set of entries (null before the first).
    TComponent* Container() const { return FContainer.data(); }
    void ViewTemplateManagerCommandExecute(TComponent* Sender);
    void EditorSurroundCommandUpdate(TComponent* Sender);
    void EditorSurroundCommandExecute(TComponent* Sender);

private:
    QPointer<TComponent> FContainer;
};

// True when a surround template exists for the current editor options.
SNIPPETMANAGER_EXPORT bool IsSurroundEnabled();

// What exists from the main-form-created event until the package unloads.
class SNIPPETMANAGER_EXPORT TProductStartup {
public:
    TProductStartup();
    ~TProductStartup();
    void PostCreateInit();
    TCodeTemplateCmds* CodeTemplateCmds() const { return FCodeTemplateCmds; }
    TemplateViewForm::TTemplateView* TemplateView() const { return FTemplateView.data(); }

private:
    void InitCodeTemplateCmds();
    void FilterWindow();
    TCodeTemplateCmds* FCodeTemplateCmds = nullptr;
    QPointer<TemplateViewForm::TTemplateView> FTemplateView;
    kx::RegistrationList FStartup;
    kx::RegistrationList FRegistrations;
};

// The window's notifier index at the service; -1 when not registered.
SNIPPETMANAGER_EXPORT int& NotifierIndex();
// The one startup object (null before initialization and after finalization).
SNIPPETMANAGER_EXPORT TProductStartup* ProductStartup();

// The package's registration: after the template formats', so that the
// window's first load reads the files.
SNIPPETMANAGER_EXPORT void IDERegister();
SNIPPETMANAGER_EXPORT void finalization();

} // namespace CodeTemplateCmds
