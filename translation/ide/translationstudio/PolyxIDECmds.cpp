// The translation tools' command module: its actions and menus, their
// insertion into the host's main menu, the enabling by personality and
// framework, and the start-up that makes the module once the main form
// exists.
#include "translationstudio/PolyxIDECmds.h"

#include "translationstudio/PolyxAddLang.h"
#include "translationstudio/PolyxQDKProject.h"
#include "translationstudio/PolyxRemoveLang.h"
#include "translationstudio/PolyxRepositoryForm.h"
#include "translationstudio/PolyxResDLLWizard.h"
#include "translationstudio/PolyxSetActiveLang.h"
#include "translationstudio/PolyxTranslationEditorForm.h"

#include "hostcore/HostEvents.h"
#include "hostcore/Registrations.h"
#include "hostdesign/CurrentPersonality.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"

#include <QPointer>

// Builds the translation commands with their menus in one module object, inserts two submenus into
// the host's main menu and enables them according to the active project. Start-up subscribes to
// the main form's creation; when the form appears, or exists already, mainFormCreated replaces the
// global module and calls Setup. The module's constructor makes the actions, connects their
// handlers and then builds the menu items on top. Execute handlers pass on to command objects or
// views, while update handlers derive the state of the two submenu actions. Deleting the start-up
// object at the end also removes the module.
const QStringList PolyxIDEPersonalities = {sOrnithPersonality, sCorvanePersonality,
                                           QStringLiteral("W32ResourceDLL.Personality"), sQDKPersonality};
// Both lists are searched without regard to case, and a project must match one entry in each.
const QStringList PolyxIDEFrameworks = {QStringLiteral("Loom"), QStringLiteral("None")};

// Set and cleared by TProductStartup. It is null before the main form exists, after a failed Setup
// and after the start-up object has gone.
TPolyxIDECommands* PolyxIDECommands = nullptr;

namespace polyxidecmds {

const QString sPolyxCommands = QStringLiteral("Polyx Commands");

TAction* newAction(TComponent* Owner, TActionList* List, const QString& Name, const QString& Category,
                   const QString& Caption, const QString& Hint, int HelpContext, bool Enabled)
{
    // Owned by Owner and not by the list, so the action is freed together with the module's other
    // components.
    auto* a = new TAction(Owner);
    a->SetName(Name);
    a->SetCategory(Category);
    a->SetCaption(Caption);
    a->SetHint(Hint);
    a->SetHelpContext(HelpContext);
    a->SetEnabled(Enabled);
    List->AddAction(a);
    return a;
}

TMenuItem* newItem(TComponent* Owner, TMenuItem* Parent, const QString& Name, TAction* Action)
{
    auto* item = new TMenuItem(Owner);
    item->SetName(Name);
    // An item without an action becomes a separator line, which a caption of a single dash stands
    // for.
    if (Action) item->SetAction(Action);
    else item->SetCaption(QStringLiteral("-"));
    // Parent determines where the item appears, while Owner is responsible for freeing it. Items
    // are added in call order, which is thus the order in the menu.
    Parent->Add(item);
    return item;
}

IPtr<INTAServices> ntaServices() { return Supports<INTAServices>(KestrixIDEServices()); }

IPtr<ICustomProject> activeProject()
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    // The result may be null, with no services or no fitting active project; IsValidPersonality
    // takes that as not valid.
    return Supports<ICustomProject>(modules ? modules->GetActiveProject() : IPtr<IOTAProject>());
}

// Subscribes to the main form's creation for as long as it lives; going,
// it takes the command module with it.
class TProductStartup : public TComponent {
public:
    TProductStartup()
    {
        // The cookie is the key for ending the subscription in the destructor.
        cookie_ = MainFormCreated().Add([] { mainFormCreated(); });
    }
    ~TProductStartup() override
    {
        // The subscription ends first, so a main form created later cannot bring back the module
        // deleted next.
        MainFormCreated().Remove(cookie_);
        delete PolyxIDECommands;
        PolyxIDECommands = nullptr;
    }
    static void mainFormCreated()
    {
        // A main form made again gets a module of its own, not a second set of menus.
        delete PolyxIDECommands;
        // The module has no owner, so it must be deleted by hand: here before a replacement, on
        // failure, and in the destructor above.
        PolyxIDECommands = new TPolyxIDECommands(nullptr);
        try {
            PolyxIDECommands->Setup();
        } catch (...) {
            // A module whose Setup failed is not kept half installed. The exception goes on to the
            // caller, and the null pointer lets a later attempt start afresh.
            delete PolyxIDECommands;
            PolyxIDECommands = nullptr;
            throw;
        }
    }

private:
    int cookie_ = 0;
};

// Becomes null by itself when the object is deleted, so initialization can create a new one after
// finalization.
QPointer<TProductStartup> gStartup;

} // namespace polyxidecmds

using namespace polyxidecmds;

// ---- the module ----------------------------------------------------------------------------------

TPolyxIDECommands::TPolyxIDECommands(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("PolyxIDECommands"));
    ActionList1 = new TActionList(this);
    ActionList1->SetName(QStringLiteral("ActionList1"));
    PolyxTranslationEditorAction =
        newAction(this, ActionList1, QStringLiteral("PolyxTranslationEditorAction"), sPolyxCommands,
                  QStringLiteral("Translation Editor"), QStringLiteral("It is Translation Editor hint"), 13816, true);
    PolyxTranslationRepositoryAction = newAction(this, ActionList1, QStringLiteral("PolyxTranslationRepositoryAction"),
                                                 sPolyxCommands, QStringLiteral("Translation Repository"),
                                                 QStringLiteral("It is Translation Repository hint"), 7201, true);
    PolyxTranslationManagerAction = newAction(this, ActionList1, QStringLiteral("PolyxTranslationManagerAction"),
                                              QString(), QStringLiteral("Translation Manager"), QString(), 13817, true);

    ActionList2 = new TActionList(this);
    ActionList2->SetName(QStringLiteral("ActionList2"));
    const QString hint = QStringLiteral("Hint");
    // The four language commands start disabled, and their shared update handler changes nothing.
    // They remain so until someone enables them through the table registered at the end of this
    // constructor.
    PolyxAddLanguageAction = newAction(this, ActionList2, QStringLiteral("PolyxAddLanguageAction"), sPolyxCommands,
                                       QStringLiteral("Add..."), hint, 7002, false);
    PolyxRemoveLanguageAction = newAction(this, ActionList2, QStringLiteral("PolyxRemoveLanguageAction"),
                                          sPolyxCommands, QStringLiteral("Remove..."), hint, 7003, false);
    PolyxSetActiveLanguageAction = newAction(this, ActionList2, QStringLiteral("PolyxSetActiveLanguageAction"),
                                             sPolyxCommands, QStringLiteral("Set Active... (%s)"), hint, 7004, false);
    PolyxUpdateLocalizedProjects =
        newAction(this, ActionList2, QStringLiteral("PolyxUpdateLocalizedProjects"), sPolyxCommands,
                  QStringLiteral("Update Localized Projects"), hint, 7005, false);
    PolyxLanguageAction = newAction(this, ActionList2, QStringLiteral("PolyxLanguageAction"), QString(),
                                    QStringLiteral("Languages"), QString(), 7001, true);

    // The handlers capture this module. That holds because the actions belong to it and are
    // destroyed in its destructor.
    PolyxTranslationEditorAction->OnExecute = [this](TComponent* s) { PolyxTranslationEditorActionExecute(s); };
    PolyxTranslationEditorAction->OnUpdate = [this](TComponent* s) { PolyxTranslationManagerActionUpdate(s); };
    PolyxTranslationRepositoryAction->OnExecute = [this](TComponent* s) { PolyxTranslationRepositoryActionExecute(s); };
    PolyxTranslationRepositoryAction->OnUpdate = [this](TComponent* s) { PolyxTranslationManagerActionUpdate(s); };
    // The two submenu actions have an update handler but no execute handler: they head a submenu
    // and do nothing themselves.
    PolyxTranslationManagerAction->OnUpdate = [this](TComponent* s) { PolyxTMActionUpdate(s); };
    PolyxAddLanguageAction->OnExecute = [this](TComponent* s) { PolyxAddLanguageActionExecute(s); };
    PolyxRemoveLanguageAction->OnExecute = [this](TComponent* s) { PolyxRemoveLanguageActionExecute(s); };
    PolyxSetActiveLanguageAction->OnExecute = [this](TComponent* s) { PolyxSetActiveLanguageActionExecute(s); };
    PolyxUpdateLocalizedProjects->OnExecute = [this](TComponent* s) { PolyxUpdateLocalizedProjectsExecute(s); };
    for (TAction* a : {PolyxAddLanguageAction, PolyxRemoveLanguageAction, PolyxSetActiveLanguageAction,
                       PolyxUpdateLocalizedProjects})
        a->OnUpdate = [this](TComponent* s) { PolyxAddLanguageActionUpdate(s); };
    PolyxLanguageAction->OnUpdate = [this](TComponent* s) { PolyxLanguageMenuUpdate(s); };

    // The popup menu is where the submenu is put together; Setup passes the item
    // ViewTranslationManagerMenu to the main menu, not the popup itself.
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    ViewTranslationManagerMenu =
        newItem(this, PopupMenu1->Items(), QStringLiteral("ViewTranslationManagerMenu"), PolyxTranslationManagerAction);
    PolyxTranslationEditorItem = newItem(this, ViewTranslationManagerMenu, QStringLiteral("PolyxTranslationEditorItem"),
                                         PolyxTranslationEditorAction);
    PolyxTranslationRepositoryItem =
        newItem(this, ViewTranslationManagerMenu, QStringLiteral("PolyxTranslationRepositoryItem"),
                PolyxTranslationRepositoryAction);

    PopupMenu2 = new TPopupMenu(this);
    PopupMenu2->SetName(QStringLiteral("PopupMenu2"));
    N1 = newItem(this, PopupMenu2->Items(), QStringLiteral("N1"), nullptr);
    // The item becomes the parent of the language commands created next, and Setup inserts it into
    // the main menu with all of them.
    Language1 = newItem(this, PopupMenu2->Items(), QStringLiteral("Language1"), PolyxLanguageAction);
    Add1 = newItem(this, Language1, QStringLiteral("Add1"), PolyxAddLanguageAction);
    Remove1 = newItem(this, Language1, QStringLiteral("Remove1"), PolyxRemoveLanguageAction);
    SetActives1 = newItem(this, Language1, QStringLiteral("SetActives1"), PolyxSetActiveLanguageAction);
    N2 = newItem(this, Language1, QStringLiteral("N2"), nullptr);
    UpdateLocalizedprojects1 =
        newItem(this, Language1, QStringLiteral("UpdateLocalizedprojects1"), PolyxUpdateLocalizedProjects);

    languageActions_.PolyxAddLanguageAction = PolyxAddLanguageAction;
    languageActions_.PolyxRemoveLanguageAction = PolyxRemoveLanguageAction;
    languageActions_.PolyxSetActiveLanguageAction = PolyxSetActiveLanguageAction;
    languageActions_.PolyxUpdateLocalizedProjects = PolyxUpdateLocalizedProjects;
    // Hands out the address of a member, so the table is valid only as long as this module lives;
    // the destructor has to withdraw it.
    SetPolyxLanguageActions(&languageActions_);
}

TPolyxIDECommands::~TPolyxIDECommands()
{
    // Withdrawn before the actions are destroyed, so nobody reaches freed actions through the
    // table. The comparison leaves a table registered by someone else in place.
    if (PolyxLanguageActions() == &languageActions_) SetPolyxLanguageActions(nullptr);
    // The items leave the main menu as they are freed with the module.
    DestroyComponents();
}

void TPolyxIDECommands::Setup()
{
    const auto nta = ntaServices();
    // Thrown before any menu is touched; mainFormCreated then deletes the module.
    if (!nta) throw Exception(QStringLiteral("The IDE services are not available"));
    QString toolsTarget = QStringLiteral("ToolsGalleryItem");
    // The first of the two names that the host knows becomes the target. If only ParcelryMenu
    // exists it is used, and if neither does, ToolsGalleryItem remains.
    for (const QString& name : {QStringLiteral("CustomToolsItem"), QStringLiteral("ParcelryMenu")})
        if (nta->FindMenuItem(name)) {
            toolsTarget = name;
            break;
        }
    nta->AddActionMenu(toolsTarget, nullptr, ViewTranslationManagerMenu, true, false);
    nta->AddActionMenu(QStringLiteral("ProjectViewResourcesItem"), nullptr, Language1, true, false);
}

bool TPolyxIDECommands::IsValidPersonality()
{
    const auto current = Supports<IOTACurrentPersonalityServices>(PersonalityServices());
    const auto project = activeProject();
    // Without an active project the answer is no, which disables both submenu actions.
    if (!current || !project) return false;
    return PolyxIDEPersonalities.contains(current->GetCurrentPersonality(), Qt::CaseInsensitive)
           && PolyxIDEFrameworks.contains(project->GetFrameworkType(), Qt::CaseInsensitive);
}

void TPolyxIDECommands::PolyxTranslationEditorActionExecute(TComponent*) { ShowTranslationEditorView(); }

void TPolyxIDECommands::PolyxTranslationRepositoryActionExecute(TComponent*) { actnOpenTRepository(); }

void TPolyxIDECommands::PolyxTranslationManagerActionUpdate(TComponent* Sender)
{
    // Serves both the editor and the repository action, so it works on the sender; anything that
    // is no action is ignored.
    if (auto* action = dynamic_cast<TAction*>(Sender)) action->SetEnabled(true);
}

void TPolyxIDECommands::PolyxTMActionUpdate(TComponent*)
{
    // One enabled child is enough. Since the update handler of both children enables them, the
    // personality and framework test decides in effect.
    PolyxTranslationManagerAction->SetEnabled(
        IsValidPersonality()
        && (PolyxTranslationEditorAction->Enabled() || PolyxTranslationRepositoryAction->Enabled()));
}

void TPolyxIDECommands::PolyxAddLanguageActionExecute(TComponent*)
{
    // The reference held here keeps the command alive while it executes and gives it up at the end
    // of the handler. The remove and set-active handlers work the same way.
    const IPtr<IPolyxMenuEvent> command(new TPolyxAddLangExpert);
    command->Execute();
}

void TPolyxIDECommands::PolyxRemoveLanguageActionExecute(TComponent*)
{
    const IPtr<IPolyxMenuEvent> command(new TPolyxRemoveLangExpert);
    command->Execute();
}

void TPolyxIDECommands::PolyxSetActiveLanguageActionExecute(TComponent*)
{
    const IPtr<IPolyxMenuEvent> command(new TPolyxSetActiveLangExpert);
    command->Execute();
}

void TPolyxIDECommands::PolyxUpdateLocalizedProjectsExecute(TComponent*)
{
    // This command uses an existing expert instead of creating one, and does nothing if there is
    // none.
    if (const auto expert = PolyxUpdateResDLLExpert()) expert->Execute();
}

void TPolyxIDECommands::PolyxAddLanguageActionUpdate(TComponent*) {}

void TPolyxIDECommands::PolyxLanguageMenuUpdate(TComponent*)
{
    // The four children start disabled, so the first update turns the Languages action off,
    // although it was created enabled. It comes on once a child is enabled and the project fits.
    PolyxLanguageAction->SetEnabled(IsValidPersonality()
                                    && (PolyxAddLanguageAction->Enabled() || PolyxRemoveLanguageAction->Enabled()
                                        || PolyxSetActiveLanguageAction->Enabled()
                                        || PolyxUpdateLocalizedProjects->Enabled()));
}

// ---- start-up ------------------------------------------------------------------------------------

void PolyxIDECmds::initialization()
{
    if (!gStartup) gStartup = new TProductStartup;
    // If the main form already exists, its creation event has passed, so the module is made
    // directly. An existing module is left as it is.
    if (!kx::mainFormWasCreated() || PolyxIDECommands) return;
    try {
        TProductStartup::mainFormCreated();
    } catch (...) {
        // The failed module has been deleted by now and the error is only reported. The
        // subscription stays, so the next main form brings a new attempt.
        kx::reportHandlerFailure(QStringLiteral("MainFormCreated"), kx::currentPackage(), currentExceptionText());
    }
}

// Deleting a null pointer does nothing, so this may also run when no start-up object exists.
void PolyxIDECmds::finalization() { delete gStartup.data(); }
