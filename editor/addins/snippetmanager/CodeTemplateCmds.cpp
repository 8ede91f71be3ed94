// The code templates in the IDE's menus (see CodeTemplateCmds.h).
#include "snippetmanager/CodeTemplateCmds.h"

#include "snippetmanager/CodeTemp.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

#include <memory>

namespace CodeTemplateCmds {

namespace {

std::unique_ptr<TProductStartup> gProductStartup;
// -1 means that no notifier is registered, and the destructor of TProductStartup then skips the
// removal.
int gNotifierIndex = -1;
// The desktop's view of the window (RegisterFieldAddress).
TemplateViewForm::TTemplateView* gTemplateViewField = nullptr;
// Holds the registration of the address of gTemplateViewField, so it is reset before the window it
// points to is deleted.
kx::RegistrationHandle gDesktopForm;

IPtr<IOTACodeTemplateServices> services() { return Supports<IOTACodeTemplateServices>(KestrixIDEServices()); }

// The surround templates of the current editor options, in the service's order.
TTemplateIndexArray surroundTemplates(const IPtr<IOTACodeTemplateServices>& s)
{
    TTemplateIndexArray all;
    TTemplateIndexArray result;
    // Without the service the result is empty, which turns the Surround commands off through
    // IsSurroundEnabled.
    if (!s) return result;
    s->MatchTemplates(QString(), CodeTemp::GetCurrentEditorOpts(), all);
    for (int index : all) {
        const auto t = s->GetCodeObjects(index);
        // The type is a set of flags, so a template that is also of another type still counts. The
        // result holds service indexes, as InsertCode expects them, not positions in a menu.
        if (t && (t->GetTemplateType() & ttSurround)) result.append(index);
    }
    return result;
}

// Null when the editor services are absent or the top view doesn't offer this interface; both
// users test for it.
IPtr<IOTAEditView140> topEditView()
{
    const auto es = Supports<IOTAEditorServices>(KestrixIDEServices());
    return es ? Supports<IOTAEditView140>(es->GetTopView()) : IPtr<IOTAEditView140>();
}

// Missing INTAServices count as a missing item.
bool hasMenuItem(const IPtr<INTAServices>& nta, const QString& name) { return nta && nta->FindMenuItem(name); }

TAction* newAction(TComponent* owner, const QString& name, const QString& caption, const QString& hint,
                   const QString& category)
{
    auto* a = new TAction(owner);
    a->SetName(name);
    a->SetCaption(caption);
    a->SetHint(hint);
    a->SetCategory(category);
    return a;
}

TMenuItem* newItem(TComponent* owner, const QString& name, const QString& caption, TAction* action)
{
    auto* m = new TMenuItem(owner);
    m->SetName(name);
    // With an action the caption argument is ignored, which is why the callers that pass an action
    // leave it empty.
    if (action) m->SetAction(action);
    else m->SetCaption(caption);
    return m;
}

} // namespace

// Matches the templates afresh on each call, so the commands follow a change of editor options at
// their next update.
bool IsSurroundEnabled() { return !surroundTemplates(services()).isEmpty(); }

// ---- the Surround entries ----

void TSurroundMenuItem::Update(TComponent*)
{
    // Without editor services the item itself is disabled; otherwise its action follows whether
    // the top view has a valid block.
    if (!Supports<IOTAEditorServices>(KestrixIDEServices())) {
        SetEnabled(false);
        return;
    }
    const auto view = topEditView();
    const auto block = view ? view->GetBlock() : IPtr<IOTAEditBlock>();
    if (Action()) Action()->SetEnabled(block && block->GetIsValid());
}

void TSurroundMenuItem::Execute(TComponent*)
{
    const auto view = topEditView();
    const auto block = view ? view->GetBlock() : IPtr<IOTAEditBlock>();
    // The selection can have changed since the last Update, so the block is checked again before
    // anything is inserted.
    if (!block || !block->GetIsValid()) return;
    // FTemplateIndex is the service index noted when the submenu was filled. PopulateSubActions
    // rebuilds the entries on each popup to keep these indexes current.
    if (const auto s = services()) s->InsertCode(FTemplateIndex, IPtr<IOTAEditView>(view.get()), false, nullptr);
}

// ---- the data module ----

TCodeTemplateCmds::TCodeTemplateCmds(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("CodeTemplateCmds"));
    ViewTemplateManagerCommand =
        newAction(this, QStringLiteral("ViewTemplateManagerCommand"), QStringLiteral("T&emplates"),
                  QStringLiteral("View Code Templates"), QStringLiteral("View"));
    ViewTemplateManagerCommand->SetHelpContext(13805);
    ViewTemplateManagerCommand->OnExecute = [this](TComponent* s) { ViewTemplateManagerCommandExecute(s); };
    // Caption and hint start out empty because EditorSurroundCommandUpdate copies them from
    // SurroundCmd.
    EditorSurroundCommand =
        newAction(this, QStringLiteral("EditorSurroundCommand"), QString(), QString(), QStringLiteral("View"));
    EditorSurroundCommand->OnUpdate = [this](TComponent* s) { EditorSurroundCommandUpdate(s); };
    EditorSurroundCommand->OnExecute = [this](TComponent* s) { EditorSurroundCommandExecute(s); };

    // PostCreateInit registers this list with the IDE, and with it SurroundCmd, the action that
    // fills the submenu.
    SurroundActnList = new TActionList(this);
    SurroundActnList->SetName(QStringLiteral("SurroundActnList"));
    SurroundCmd = new TSubMenuAction(this);
    SurroundCmd->SetName(QStringLiteral("SurroundCmd"));
    SurroundCmd->SetCategory(QStringLiteral("IDE"));
    SurroundCmd->SetCaption(QStringLiteral("Surround"));
    SurroundCmd->SetHint(QStringLiteral("Surround code with template"));
    SurroundCmd->SetActionList(SurroundActnList);
    SurroundCmd->OnUpdate = [this](TComponent*) { SurroundCmd->SetEnabled(IsSurroundEnabled()); };
    // Both ways into the submenu end here: the action's own, and the popup of miSurroundRoot by
    // way of EditorSurroundCommandExecute.
    SurroundCmd->OnPopulateSubMenu = [this](TComponent*, TMenuItem* parent) { PopulateSubActions(parent); };
    // Its execution shows the submenu; there is nothing else to run.
    SurroundCmd->OnExecute = [](TComponent*) {};

    // The items wait in a popup menu of the module until they are placed.
    Items = new TPopupMenu(this);
    ViewToolWindowsItem =
        newItem(this, QStringLiteral("ViewToolWindowsItem"), QStringLiteral("&Tool Windows"), nullptr);
    ViewTemplateManagerItem =
        newItem(this, QStringLiteral("ViewTemplateManagerItem"), QString(), ViewTemplateManagerCommand);
    ViewEditorItem = newItem(this, QStringLiteral("ViewEditorItem"), QStringLiteral("Editor"), nullptr);
    miSurroundRoot = newItem(this, QStringLiteral("miSurroundRoot"), QString(), EditorSurroundCommand);
    // An empty child gives the root a submenu to open before it has been filled for the first
    // time.
    miSurroundRoot->Add(new TMenuItem(this));
    // Filling on popup rather than once lets the entries reflect the templates and editor options
    // of that moment.
    miSurroundRoot->OnPopup = [this](TMenuItem* item) { EditorSurroundCommandExecute(item); };
    for (TMenuItem* m : {ViewToolWindowsItem, ViewTemplateManagerItem, ViewEditorItem, miSurroundRoot})
        Items->Items()->Add(m);
}

TCodeTemplateCmds::~TCodeTemplateCmds() { delete FContainer.data(); }

void TCodeTemplateCmds::ViewTemplateManagerCommandExecute(TComponent*)
{
    // The pointer is null once the window has been destroyed, and the command then does nothing.
    if (TemplateViewForm::TTemplateView* view = TemplateView.data()) {
        view->SetVisible(true);
        view->FormShow();
        FocusWindow(view);
    }
}

void TCodeTemplateCmds::EditorSurroundCommandUpdate(TComponent*)
{
    // Mirrors SurroundCmd, so its texts need changing in one place only.
    EditorSurroundCommand->SetCaption(SurroundCmd->Caption());
    EditorSurroundCommand->SetHint(SurroundCmd->Hint());
    EditorSurroundCommand->SetEnabled(IsSurroundEnabled());
}

void TCodeTemplateCmds::EditorSurroundCommandExecute(TComponent* Sender)
{
    // A sender that is no menu item is ignored, as there would be no submenu to fill.
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) SurroundCmd->OnPopulateSubMenu(SurroundCmd, item);
}

void TCodeTemplateCmds::PopulateSubActions(TMenuItem* MenuItem)
{
    // The old entries go before the checks below, so even a return without a service leaves no
    // entry with an outdated index.
    delete FContainer.data();
    const auto s = services();
    if (!s || !MenuItem) return;
    // The placeholder that makes the item a submenu stays, hidden.
    for (int i = 0; i < MenuItem->Count(); ++i)
        if (!dynamic_cast<TSurroundMenuItem*>(MenuItem->Items(i))) MenuItem->Items(i)->SetVisible(false);
    // One owner for all entries of this filling, so that the next call, or the destructor, removes
    // them with a single delete.
    FContainer = new TComponent(this);
    for (int index : surroundTemplates(s)) {
        const auto t = s->GetCodeObjects(index);
        auto* item = new TSurroundMenuItem(FContainer.data());
        // The index is stored instead of the template, and Execute hands it back to the service.
        item->SetTemplateIndex(index);
        // The entry owns its action: a parent item that frees its entries
        // (a menu item deletes its sub-items) takes the actions with them,
        // so no idle update reaches a freed entry.
        auto* action = new TAction(item);
        action->SetCaption(t->GetShortcut());
        action->SetHint(t->GetDescription());
        action->SetVisible(true);
        action->SetHelpContext(16730);
        // A guarded pointer becomes null when the entry is deleted, so the two handlers below do
        // nothing instead of reaching a freed entry.
        const QPointer<TSurroundMenuItem> entry(item);
        action->OnExecute = [entry](TComponent* sender) {
            if (entry) entry->Execute(sender);
        };
        action->OnUpdate = [entry](TComponent* sender) {
            if (entry) entry->Update(sender);
        };
        item->SetAction(action);
        MenuItem->Add(item);
    }
}

// ---- the startup ----

TProductStartup::TProductStartup()
{
    // A package loaded after the main form exists starts at once.
    if (kx::mainFormWasCreated()) PostCreateInit();
    else FStartup << kx::addHandler(MainFormCreated(), [this] { PostCreateInit(); });
}

TProductStartup::~TProductStartup()
{
    // Event handlers and menu registrations go first: the handlers call FilterWindow on the view,
    // and the menus refer to actions and items that FCodeTemplateCmds owns. Both objects are
    // deleted further down.
    FStartup.reset();
    FRegistrations.reset();
    // The view is null if PostCreateInit never ran or if the window is already gone. Its notifier
    // and editor hook have to be detached while it still exists.
    if (FTemplateView) {
        if (const auto s = services(); s && gNotifierIndex >= 0) s->RemoveNotifier(gNotifierIndex);
        FTemplateView->RemoveEditorHook();
    }
    // The desktop registration refers to gTemplateViewField, so it ends before that pointer loses
    // its window.
    gDesktopForm.reset();
    delete FTemplateView.data();
    gTemplateViewField = nullptr;
    gNotifierIndex = -1;
    delete FCodeTemplateCmds;
}

void TProductStartup::PostCreateInit()
{
    // Must come first, because the registrations below use the action list and the view made here.
    InitCodeTemplateCmds();
    // The handler runs once.
    FStartup.reset();
    FRegistrations << kx::addActionList(FCodeTemplateCmds->SurroundActnList, 0, 0, {0, 1, 2}, QStringLiteral("Format"))
                   << kx::addHandler(EvEditorControlSetFocus(), [this] { FilterWindow(); })
                   << kx::addHandler(EvEditorControlKillFocus(), [this] { FilterWindow(); })
                   << kx::addHandler(kx::moduleActivatedEvent(), [this] { FilterWindow(); });
}

void TProductStartup::FilterWindow()
{
    // Editor focus changes and module activations lead here, and they can arrive after the window
    // has been destroyed.
    if (FTemplateView) FTemplateView->Filter(false);
}

void TProductStartup::InitCodeTemplateCmds()
{
    // Created without an owner, so the destructor of TProductStartup has to delete it.
    FCodeTemplateCmds = new TCodeTemplateCmds(nullptr);
    TCodeTemplateCmds* m = FCodeTemplateCmds;
    const auto nta = Supports<INTAServices>(KestrixIDEServices());
    if (nta) {
        // Collects each placement in FRegistrations, whose reset takes them all back. The two
        // flags choose between after and before the target, and between a child of the target and
        // a neighbour.
        auto place = [&](const QString& target, TAction* action, TMenuItem* item, bool after, bool child) {
            FRegistrations << kx::addActionMenu(target, action, item, after, child);
        };
        // Has to precede the next placement, which falls back on ViewToolWindowsItem as its parent
        // when there is no Data Explorer item.
        if (!hasMenuItem(nta, QStringLiteral("ViewToolWindowsItem")))
            place(QStringLiteral("ViewDesktopsMenu"), nullptr, m->ViewToolWindowsItem, false, false);
        if (hasMenuItem(nta, QStringLiteral("ViewDataExplorerMenuItem")))
            place(QStringLiteral("ViewDataExplorerMenuItem"), m->ViewTemplateManagerCommand, m->ViewTemplateManagerItem,
                  true, false);
        else
            place(QStringLiteral("ViewToolWindowsItem"), m->ViewTemplateManagerCommand, m->ViewTemplateManagerItem,
                  true, true);

        // The first target found wins. The entry goes after miEditorFindRoot or
        // ViewCompleteClassItem, but before mnuFormatSource or miToogleComment.
        if (hasMenuItem(nta, QStringLiteral("miEditorFindRoot")))
            place(QStringLiteral("miEditorFindRoot"), m->EditorSurroundCommand, m->miSurroundRoot, true, false);
        else if (hasMenuItem(nta, QStringLiteral("mnuFormatSource")))
            place(QStringLiteral("mnuFormatSource"), m->EditorSurroundCommand, m->miSurroundRoot, false, false);
        else if (hasMenuItem(nta, QStringLiteral("miToogleComment")))
            place(QStringLiteral("miToogleComment"), m->EditorSurroundCommand, m->miSurroundRoot, false, false);
        else if (hasMenuItem(nta, QStringLiteral("ViewCompleteClassItem")))
            place(QStringLiteral("ViewCompleteClassItem"), m->EditorSurroundCommand, m->miSurroundRoot, true, false);
        else {
            // With none of these targets present, the entry becomes a child of an Editor submenu,
            // which is added first if the IDE has none.
            if (!hasMenuItem(nta, QStringLiteral("ViewEditorItem"))) {
                if (hasMenuItem(nta, QStringLiteral("HistoryMenuItem")))
                    place(QStringLiteral("HistoryMenuItem"), nullptr, m->ViewEditorItem, true, false);
                else place(QStringLiteral("EditWindowSeparator"), nullptr, m->ViewEditorItem, false, false);
            }
            place(QStringLiteral("ViewEditorItem"), m->EditorSurroundCommand, m->miSurroundRoot, true, true);
        }
    }

    // The application owns the window and may destroy it first, which is why later uses test
    // FTemplateView.
    FTemplateView = new TemplateViewForm::TTemplateView(Application());
    gTemplateViewField = FTemplateView.data();
    m->TemplateView = FTemplateView.data();
    gDesktopForm = kx::addFieldAddress(TemplateViewForm::sTemplateViewSection, &gTemplateViewField);
    if (const auto s = services()) {
        // The notifier is added before the validation, so it is already in place when the
        // templates are validated.
        gNotifierIndex = s->AddNotifier(FTemplateView->Notifier());
        s->ValidateTemplates();
    } else {
        gNotifierIndex = -1;
    }
}

// Returns a reference to the variable itself: a caller that changes it also changes which notifier
// the destructor removes.
int& NotifierIndex() { return gNotifierIndex; }

// Null before IDERegister and after finalization.
TProductStartup* ProductStartup() { return gProductStartup.get(); }

kx::RegistrationHandle gDesktopClass;

void IDERegister()
{
    // The desktop class is registered before the startup object exists, because its constructor
    // creates the window at once if the main form is already there. finalization undoes the two in
    // reverse order.
    gDesktopClass = kx::addDesktopForm(QStringLiteral("TTemplateView"), TemplateViewForm::sTemplateViewSection,
                                       TemplateViewForm::sTemplateViewSection);
    gProductStartup = std::make_unique<TProductStartup>();
}

void finalization()
{
    gProductStartup.reset();
    gDesktopClass.reset();
}

} // namespace CodeTemplateCmds
