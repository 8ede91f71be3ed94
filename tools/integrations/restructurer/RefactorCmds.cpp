// The refactoring commands (see RefactorCmds.h).
#include "restructurer/RefactorCmds.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/HostBuild.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/RefactoringHost.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

#include <mutex>

namespace {

// Puts the refactoring and reference search commands into the host's menus, shortcuts and code
// completion hooks. Each command is tied to a kind name: updating its action asks the current
// module for the item of that kind, stores it in a field and sets the action's state from it, and
// executing the action runs the stored item. The constructor builds actions first, then menus,
// then the shortcut table and the host registrations, each step using the one before. The Refactor
// submenu is refilled from the module's own item list when it pops up. The keyboard binding and
// finalization reach the single command object through one global pointer.
TRefactorCommands* gRefactorCommands = nullptr;

// The shortcuts of the resource texts.
const QString sFindRefsShortcut = QStringLiteral("Ctrl+Shift+Return");

// A partial keyboard binding that hands every recorded shortcut to ExecuteShortcut. The handler
// looks up gRefactorCommands at each key press instead of capturing the object, so a late call
// after destruction finds null and does nothing.
class TKeyboardBinder : public TInterfacedObject, public IOTAKeyboardBinding {
public:
    KX_INTERFACES(IOTAKeyboardBinding)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    int GetBindingType() override { return btPartial; }
    QString GetDisplayName() override { return QStringLiteral("Refactoring Commands"); }
    QString GetName() override { return QStringLiteral("RefactoringCommands"); }
    void BindKeyboard(const IPtr<IInterface>& BindingServices) override
    {
        const auto services = Supports<IOTAKeyBindingServices>(BindingServices);
        TRefactorCommands* commands = gRefactorCommands;
        if (!services || !commands) return;
        for (TShortCut key : commands->RecordedShortcuts())
            services->AddKeyBinding(
                {key},
                [](const IPtr<IInterface>& Context, TShortCut Key, TKeyBindingResult& Result) {
                    if (gRefactorCommands) gRefactorCommands->ExecuteShortcut(Context, Key, Result);
                },
                nullptr, 7, QString(), QString());
    }
};

// Action may be null, as for separators and parent items. The caption is set after the action, so
// an explicit text is the last one applied.
TMenuItem* menuItem(TComponent* Owner, const QString& Name, TAction* Action, const QString& Caption = QString())
{
    auto* m = new TMenuItem(Owner);
    m->SetName(Name);
    if (Action) m->SetAction(Action);
    if (!Caption.isEmpty()) m->SetCaption(Caption);
    return m;
}

QString itemCaption(const IPtr<IRefactoringItem>& Item)
{
    QString caption;
    ToolsCheck(Item->Caption(caption), "Caption");
    return caption;
}

} // namespace

// Tells searches from real refactorings. RefactorMenuPopup uses it to keep the searches out of the
// Refactor submenu, as they have menu entries of their own.
bool RefactorKinds::IsFindKind(const QString& Kind)
{
    return Kind == FindReferences || Kind == FindLocalReferences || Kind == GotoSymbol || Kind == FindClass
           || Kind == FindIdentifier;
}

// Looks the item up afresh for the module that is current now. Returns null when there is no
// module or the module offers no refactorings, so callers must test the result.
IPtr<IRefactoringItem> TRefactorCommands::ItemOfKind(const QString& Kind)
{
    const IPtr<TDocumentModule> module = kx::currentModule();
    if (!module) return nullptr;
    const auto face = ModuleRefactorings(IPtr<IInterface>(static_cast<IInterface*>(module.get())), module->FileName());
    if (!face) return nullptr;
    IPtr<IRefactoringItem> item;
    ToolsCheck(face->ItemByKind(Kind, item), "ItemByKind");
    return item;
}

// Sets the action to one of three states: enabled and visible, greyed but visible when the item
// exists and is disabled, or hidden when there is no item. KeepCaption leaves the action's own
// text alone.
void TRefactorCommands::UpdateAction(TAction* Action, const IPtr<IRefactoringItem>& Item, bool KeepCaption)
{
    // While a background compile runs the item is not queried at all. The action is only disabled;
    // its visibility and caption stay as they were, so menus do not change shape during the
    // compile.
    if (GetBackgroundCompileActive()) {
        Action->SetEnabled(false);
        return;
    }
    bool enabled = false;
    if (Item) {
        // UpdateState must come before IsEnabled, which reports the state just computed. Both run
        // under the Comtypes() lock, which is released before the caption is read.
        std::lock_guard lock(Comtypes());
        ToolsCheck(Item->UpdateState(), "UpdateState");
        ToolsCheck(Item->IsEnabled(enabled), "IsEnabled");
    }
    if (enabled) {
        if (!KeepCaption) Action->SetCaption(itemCaption(Item));
        Action->SetEnabled(true);
        Action->SetVisible(true);
    } else {
        Action->SetEnabled(false);
        Action->SetVisible(bool(Item));
    }
}

// Runs an item, doing nothing for null. Unless FindCommand is set, the current module's command
// sink is told first that a command follows, so that call must stay ahead of Run.
void TRefactorCommands::ExecuteItem(const IPtr<IRefactoringItem>& Item, bool FindCommand)
{
    if (!Item) return;
    if (!FindCommand) {
        const IPtr<TDocumentModule> module = kx::currentModule();
        if (const auto sink =
                module ? Supports<IOTARefactoringCommandSink>(static_cast<IInterface*>(module.get())) : nullptr)
            ToolsCheck(sink->CommandFollows(true), "CommandFollows");
    }
    ToolsCheck(Item->Run(), "Run");
}

// Creates an action, or sets up the one passed as Made, and adds it to List. With an empty Kind no
// handlers are attached and the caller supplies its own. Otherwise Field must point to a member
// that outlives the action, because both handlers keep the pointer. Actions of the same kind in
// the two lists share one Field, so either one's update refreshes the item that both would run.
TAction* TRefactorCommands::command(TActionList* List, const QString& Name, const QString& Caption,
                                    const QString& Category, int Help, int Image, const QString& Kind,
                                    IPtr<IRefactoringItem>* Field, bool KeepCaption, bool CaptionFromItem,
                                    TAction* Made)
{
    TAction* a = Made ? Made : new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    a->SetCategory(Category);
    a->SetHelpContext(Help);
    a->SetImageIndex(Image);
    List->AddAction(a);
    if (Kind.isEmpty()) return a;
    // Only these two kinds count as find commands here. Go to symbol and find class therefore
    // still notify the module's command sink when they run.
    const bool find = Kind == RefactorKinds::FindReferences || Kind == RefactorKinds::FindLocalReferences;
    a->OnUpdate = [this, a, Kind, Field, KeepCaption, CaptionFromItem, find](TComponent*) {
        *Field = ItemOfKind(Kind);
        UpdateAction(a, *Field, KeepCaption);
        // Takes the item's text even when the item is disabled and even when KeepCaption is true,
        // unlike the caption change inside UpdateAction.
        if (CaptionFromItem && *Field) a->SetCaption(itemCaption(*Field));
        if (find) UpdateFindRefsShortcut();
    };
    // Runs the item stored by the last OnUpdate and does not look it up again, so an update has to
    // come before execution. Before the first update the field is null and ExecuteItem returns.
    a->OnExecute = [Field, find](TComponent*) { ExecuteItem(*Field, find); };
    return a;
}

TRefactorCommands::TRefactorCommands(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("RefactorCommands"));
    // Set before registerShortcuts() is reached, because TKeyboardBinder reads this pointer when
    // it binds the keys.
    gRefactorCommands = this;
    MainActions = new TActionList(this);
    RefactorActions = new TActionList(this);
    RefactorActions->SetName(QStringLiteral("RefactorActions"));
    RefactoringImages = new TImageList(this);
    using namespace RefactorKinds;
    const QString findCat = QStringLiteral("Find.References"), refCat = QStringLiteral("Refactorings");
    actnMMFindRefs = command(MainActions, "actnMMFindRefs", "&Find References", findCat, 1062, 2, FindReferences,
                             &FFindRefs, true, false);
    actnMMFindLocalRefs = command(MainActions, "actnMMFindLocalRefs", "Find &Local References", findCat, 1063, 4,
                                  FindLocalReferences, &FFindLocalRefs, true, false);
    actnMMGotoSymbol = command(MainActions, "actnMMGotoSymbol", "Find &Original Symbol", findCat, 1064, -1, GotoSymbol,
                               &FFindGotoSymbol, true, false);
    actnMMFindClass = command(MainActions, "actnMMFindClass", "Find &Class", findCat, 1061, -1,
                              RefactorKinds::FindClass, &FFindClass, true, true);
    actnMMRename =
        command(MainActions, "actnMMRename", "Rename...", refCat, 13860, 1, Rename, &FRenameItem, true, false);
    actnMMDeclareVariable = command(MainActions, "actnMMDeclareVariable", "Declare Variable...", refCat, 13861, 3,
                                    CreateVariable, &FDeclareVariable, true, false);
    actnMMDeclareField = command(MainActions, "actnMMDeclareField", "&Declare Field...", refCat, 13862, 6, CreateField,
                                 &FDeclareField, true, false);
    actnMMExtractMethod = command(MainActions, "actnMMExtractMethod", "Extract &Method...", refCat, 13863, 5,
                                  ExtractMethod, &FExtractMethod, true, false);
    actnMMCreateResourceStr = command(MainActions, "actnMMCreateResourceStr", "Extract Resource String...", refCat,
                                      13864, 7, CreateResourceString, &FCreateResString, true, false);
    actnMMChangeParams = command(MainActions, "actnMMChangeParams", "Change &Parameters...", refCat, 13865, 0,
                                 ChangeParams, &FChangeParams, true, true);
    actnMMImportNamespace = command(MainActions, "actnMMImportNamespace", "Find Import", refCat, 13866, -1,
                                    ImportNamespace, &FImportScope, true, true);
    actnNoRefactorings = command(MainActions, "actnNoRefactorings", "No Refactorings Available", refCat, 0, -1,
                                 QString(), nullptr, true, false);
    // This placeholder shows only when all four of these item fields are null and the manager
    // counts no enabled refactorings. The fields are filled by the other actions' updates, so the
    // answer is as fresh as those.
    actnNoRefactorings->OnUpdate = [this](TComponent*) {
        actnNoRefactorings->SetEnabled(false);
        actnNoRefactorings->SetVisible(!FRenameItem && !FExtractMethod && !FDeclareVariable && !FDeclareField
                                       && RefactoringManager()->GetEnabledRefactoringCount() == 0);
    };
    actnMMDummyRefresh =
        command(MainActions, "actnMMDummyRefresh", QString(), refCat, 0, -1, QString(), nullptr, true, false);
    actnMMDummyRefresh->SetVisible(false);
    actnMMDummyRefresh->OnExecute = [](TComponent*) {};

    actnFindRefs = command(RefactorActions, "actnFindRefs", "&Find References", findCat, 1062, 2, FindReferences,
                           &FFindRefs, false, false);
    actnFindLocalRefs = command(RefactorActions, "actnFindLocalRefs", "Find &Local References", findCat, 1063, 4,
                                FindLocalReferences, &FFindLocalRefs, false, false);
    actnGotoSymbol = command(RefactorActions, "actnGotoSymbol", "Find &Declaration Symbol", findCat, 1064, -1,
                             GotoSymbol, &FFindGotoSymbol, false, false);
    actnFind =
        command(RefactorActions, "actnFind", "&Find", QStringLiteral("Find"), 0, -1, QString(), nullptr, true, false);
    actnFind->OnExecute = [](TComponent*) {};
    // Visible when there is an active project whose personality is not sCorvanePersonality,
    // compared without regard to case. A project that does not support ICustomProject counts as
    // visible; no project group or no active project hides the action.
    actnFind->OnUpdate = [this](TComponent*) {
        const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
        const auto group = services ? services->MainProjectGroup() : nullptr;
        const auto project = group ? group->GetActiveProject() : nullptr;
        const auto custom = project ? Supports<ICustomProject>(project) : nullptr;
        actnFind->SetVisible(
            project && !(custom && custom->GetPersonality().compare(sCorvanePersonality, Qt::CaseInsensitive) == 0));
    };
    // Made here and passed to command() as Made, because it has to be a TSubMenuAction: its
    // OnPopulateSubMenu fills the parent item the host hands over, through the same code as the
    // main menu.
    actnRefactorMenu = new TSubMenuAction(this);
    command(RefactorActions, "actnRefactorMenu", "&Refactor", QStringLiteral("Refactor"), 0, 0, QString(), nullptr,
            true, false, actnRefactorMenu);
    actnRefactorMenu->OnUpdate = [this](TComponent*) { actnRefactorMenu->SetEnabled(true); };
    actnRefactorMenu->OnPopulateSubMenu = [this](TComponent*, TMenuItem* Parent) { RefactorMenuPopup(Parent); };
    actnUpdater = command(RefactorActions, "actnUpdater", QString(), refCat, 0, -1, QString(), nullptr, true, false);
    actnUpdater->SetVisible(false);

    // Shortcuts from the resource texts.
    FFindRefSC = TextToShortCut(sFindRefsShortcut);
    for (TAction* a : {actnMMFindRefs, actnFindRefs}) a->SetShortCut(FFindRefSC);
    actnMMGotoSymbol->SetShortCut(ShortCut(Qt::Key_G, Qt::ControlModifier));
    const std::pair<TAction*, const char*> keys[] = {{actnMMRename, "Ctrl+Shift+E"},
                                                     {actnMMDeclareVariable, "Ctrl+Shift+V"},
                                                     {actnMMDeclareField, "Ctrl+Shift+D"},
                                                     {actnMMExtractMethod, "Ctrl+Shift+M"},
                                                     {actnMMCreateResourceStr, "Ctrl+Shift+L"},
                                                     {actnMMChangeParams, "Ctrl+Shift+X"},
                                                     {actnMMImportNamespace, "Ctrl+Shift+A"}};
    for (const auto& [a, text] : keys) a->SetShortCut(TextToShortCut(QString::fromLatin1(text)));

    // The menus.
    PopupMenu1 = new TPopupMenu(this);
    mnuFindRefs = menuItem(this, "mnuFindRefs", actnMMFindRefs);
    mnuFindLocalRefs = menuItem(this, "mnuFindLocalRefs", actnMMFindLocalRefs);
    mnuFindSymbol = menuItem(this, "mnuFindSymbol", actnMMGotoSymbol);
    mnuFindClass = menuItem(this, "mnuFindClass", actnMMFindClass);
    mnuSeparator1 = menuItem(this, "mnuSeparator1", nullptr, "-");
    mnuSeparator2 = menuItem(this, "mnuSeparator2", nullptr, "-");
    mnuSeparator3 = menuItem(this, "mnuSeparator3", nullptr, "-");
    mnuRefresh = menuItem(this, "mnuRefresh", actnMMDummyRefresh);
    mnuRefactoring = menuItem(this, "mnuRefactoring", nullptr, "Refact&or");
    for (TMenuItem* m : {mnuFindRefs, mnuFindLocalRefs, mnuFindSymbol, mnuFindClass, mnuSeparator1, mnuSeparator2,
                         mnuSeparator3, mnuRefresh, mnuRefactoring})
        PopupMenu1->Items()->Add(m);
    mnuRefactoring->Add(menuItem(this, "mnuRefactorRefresh", actnMMDummyRefresh));
    mnuRefactoring->OnPopup = [this](TMenuItem*) { RefactorMenuPopup(); };
    // Item names drop the "actn" prefix: actnMMRename gives mnuMMRename here, and actnFindRefs
    // gives miFindRefs in the loop for the editor's menu below.
    for (TAction* a : {actnMMRename, actnMMDeclareVariable, actnMMDeclareField, actnMMExtractMethod,
                       actnMMCreateResourceStr, actnMMChangeParams, actnMMImportNamespace, actnNoRefactorings})
        mnuRefactoring->Add(menuItem(this, QStringLiteral("mnu") + a->Name().mid(4), a));
    // The editor's Find submenu and the Refactor submenu's command.
    pmEditorFinds = new TPopupMenu(this);
    ViewEditorItem = menuItem(this, "ViewEditorItem", nullptr, "Editor");
    miEditorFindRoot = menuItem(this, "miEditorFindRoot", actnFind);
    pmEditorFinds->Items()->Add(ViewEditorItem);
    pmEditorFinds->Items()->Add(miEditorFindRoot);
    for (TAction* a : {actnFindRefs, actnFindLocalRefs, actnGotoSymbol})
        miEditorFindRoot->Add(menuItem(this, QStringLiteral("mi") + a->Name().mid(4), a));

    FRegistrations << kx::addActionList(RefactorActions, 0, 0, {0, 1, 2}, QStringLiteral("Refactor"));
    // Needs PopupMenu1 complete, since it records the shortcuts found there. The items are
    // recorded before insertMenus() registers them with the host's menus.
    registerShortcuts();
    insertMenus();
}

TRefactorCommands::~TRefactorCommands()
{
    // An index of -1 means no binding was added. The binding is removed first, while the global is
    // still set, and the menu registrations are released in the body, before the base class
    // destructor runs.
    if (FBindingIndex != -1)
        if (const auto keyboard = Supports<IOTAKeyboardServices>(KestrixIDEServices()))
            keyboard->RemoveKeyboardBinding(FBindingIndex);
    FShortCuts.clear();
    FRegistrations.reset();
    if (gRefactorCommands == this) gRefactorCommands = nullptr;
}

void TRefactorCommands::registerShortcuts()
{
    // A std::function, so that the lambda can call itself for submenus. Items with shortcut 0 have
    // no key and are left out. Only PopupMenu1 is walked, so the editor's Find submenu adds
    // nothing to the table.
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* item) {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* m = item->Items(i);
            if (m->ShortCut() != 0) FShortCuts.insert(m->ShortCut(), m);
            walk(m);
        }
    };
    walk(PopupMenu1->Items());
    if (const auto keyboard = Supports<IOTAKeyboardServices>(KestrixIDEServices()))
        FBindingIndex = keyboard->AddKeyboardBinding(IPtr<IOTAKeyboardBinding>(new TKeyboardBinder));
}

// Places the items relative to host menu items found by name, skipping the search and refactoring
// entries when their target is absent. The editor's Find submenu tries several positions and takes
// the first that exists.
void TRefactorCommands::insertMenus()
{
    const auto nta = Supports<INTAServices>(KestrixIDEServices());
    if (!nta) return;
    nta->AddImages(RefactoringImages);
    auto has = [&](const QString& Name) { return nta->FindMenuItem(Name) != nullptr; };
    // After chooses the side of the target, and Child puts the item inside the target instead of
    // beside it.
    auto place = [&](const QString& Target, TMenuItem* Item, bool After, bool Child) {
        FRegistrations << kx::addActionMenu(Target, Item->Action(), Item, After, Child);
    };
    // All six items name the same target, so the order of this list affects the order in which
    // they end up in the menu.
    if (has(QStringLiteral("SearchIncrementalItem")))
        for (TMenuItem* m : {mnuFindSymbol, mnuFindLocalRefs, mnuFindRefs, mnuFindClass, mnuSeparator1, mnuRefresh})
            place(QStringLiteral("SearchIncrementalItem"), m, true, false);
    if (has(QStringLiteral("ViewsMenu"))) place(QStringLiteral("ViewsMenu"), mnuRefactoring, true, false);
    // The editor's Find submenu.
    for (const char* before : {"miSurroundRoot", "mnuFormatSource", "miToogleComment"})
        if (has(QString::fromLatin1(before))) {
            place(QString::fromLatin1(before), miEditorFindRoot, false, false);
            return;
        }
    if (has(QStringLiteral("ViewCompleteClassItem"))) {
        place(QStringLiteral("ViewCompleteClassItem"), miEditorFindRoot, true, false);
        return;
    }
    // Last resort: the submenu becomes a child of ViewEditorItem. If the host has no item of that
    // name, ours is placed first, because the final call refers to it by name.
    if (!has(QStringLiteral("ViewEditorItem"))) {
        if (has(QStringLiteral("HistoryMenuItem")))
            place(QStringLiteral("HistoryMenuItem"), ViewEditorItem, true, false);
        else place(QStringLiteral("EditWindowSeparator"), ViewEditorItem, false, false);
    }
    place(QStringLiteral("ViewEditorItem"), miEditorFindRoot, true, true);
}

// Gives the one key to whichever search can use it. If the Find References item exists but is
// disabled, FindRefs gets 0 and FindLocalRefs gets Ctrl+Shift+Return; otherwise the key goes back
// to FindRefs. With no item, enabled keeps its initial true, so the key stays with the global
// search.
void TRefactorCommands::UpdateFindRefsShortcut()
{
    bool enabled = true;
    if (FFindRefs) ToolsCheck(FFindRefs->IsEnabled(enabled), "IsEnabled");
    const bool toLocal = FFindRefs && !enabled;
    for (TAction* a : {actnMMFindRefs, actnFindRefs}) a->SetShortCut(toLocal ? 0 : FFindRefSC);
    for (TAction* a : {actnMMFindLocalRefs, actnFindLocalRefs}) a->SetShortCut(toLocal ? FFindRefSC : 0);
}

// Acts only on the key that actnMMFindRefs holds at this moment. Other recorded keys, such as the
// one for Rename, are reported as krUnhandled. The same happens to Ctrl+Shift+Return while it is
// moved to the local search, since the action's shortcut is then 0.
void TRefactorCommands::ExecuteShortcut(const IPtr<IInterface>& Context, TShortCut KeyCode,
                                        TKeyBindingResult& BindingResult)
{
    Q_UNUSED(Context);
    BindingResult = krUnhandled;
    if (KeyCode != actnMMFindRefs->ShortCut()) return;
    // Refreshes the stored item for the current module before its state is tested. The key counts
    // as handled even if the action turns out to be disabled or hidden and nothing runs.
    actnMMFindRefs->Update();
    if (actnMMFindRefs->Enabled() && actnMMFindRefs->Visible()) actnMMFindRefs->Execute();
    BindingResult = krHandled;
}

// Rebuilds the given submenu, or mnuRefactoring when Submenu is null, from the current module's
// items. Without a module or its refactorings the old entries stay, and only PopulateLocalMenu at
// the end runs.
void TRefactorCommands::RefactorMenuPopup(TMenuItem* Submenu)
{
    TMenuItem* menu = Submenu ? Submenu : mnuRefactoring;
    const IPtr<TDocumentModule> module = kx::currentModule();
    const auto face =
        module ? ModuleRefactorings(IPtr<IInterface>(static_cast<IInterface*>(module.get())), module->FileName())
               : nullptr;
    if (face) {
        int count = 0;
        ToolsCheck(face->ItemCount(count), "ItemCount");
        // Each entry owns its action: clearing the submenu, or freeing the
        // item that holds it, takes the actions along.
        menu->Clear();
        // Must follow Clear(), which frees the old entries' actions: null entries are dropped here
        // so that the list does not keep growing with each popup.
        FSubmenuActions.removeAll(nullptr);
        for (int i = 0; i < count; ++i) {
            IPtr<IRefactoringItem> item;
            ToolsCheck(face->ItemAt(i, item), "ItemAt");
            if (!item) continue;
            QString kind;
            ToolsCheck(item->KindName(kind), "KindName");
            if (RefactorKinds::IsFindKind(kind)) continue;
            const QString caption = itemCaption(item);
            // Of several items with the same caption only the first gets an entry.
            if (menu->Find(caption)) continue;
            int help = 0;
            QString shortcut;
            ToolsCheck(item->HelpContext(help), "HelpContext");
            ToolsCheck(item->ShortcutText(shortcut), "ShortcutText");
            auto* m = new TMenuItem(this);
            // Owned by the menu item and not by this object, so the action goes away with its
            // entry.
            auto* a = new TAction(m);
            a->SetCaption(caption);
            a->SetHelpContext(help);
            a->SetShortCut(TextToShortCut(shortcut));
            // The handlers hold the item by value, which keeps it alive as long as the action and
            // independent of the shared fields. The caption is renewed only while enabled, so a
            // disabled entry keeps its last text.
            a->OnUpdate = [a, item](TComponent*) {
                UpdateAction(a, item, true);
                if (a->Enabled()) a->SetCaption(itemCaption(item));
            };
            a->OnExecute = [item](TComponent*) { ExecuteItem(item, false); };
            RefactorActions->AddAction(a);
            // The number is the index in the module's list, not the position in the menu. With
            // three items of which the second is a search, mnuRefactoring gets mnuRefactoring_0
            // and mnuRefactoring_2.
            m->SetName(QStringLiteral("%1_%2").arg(menu->Name()).arg(i));
            m->SetAction(a);
            m->SetCaption(caption);
            m->SetHelpContext(help);
            menu->Add(m);
            FSubmenuActions << a;
        }
    }
    RefactoringManager()->PopulateLocalMenu(menu);
}

TRefactorCommands* RefactorCommands() { return gRefactorCommands; }

namespace RefactorCmds {

void initialization()
{
    // Returns false when there is no item or it is disabled, so the caller can tell that nothing
    // was run. UpdateState comes first so that IsEnabled reflects the current position. This path
    // runs the item directly, without ExecuteItem's notice to the module.
    CodeCompletionHooks::GotoCurrentSymbolDeclaration = [] {
        const auto item = TRefactorCommands::ItemOfKind(RefactorKinds::GotoSymbol);
        if (!item) return false;
        ToolsCheck(item->UpdateState(), "UpdateState");
        bool enabled = false;
        ToolsCheck(item->IsEnabled(enabled), "IsEnabled");
        if (!enabled) return false;
        ToolsCheck(item->Run(), "Run");
        return true;
    };
    // Uses the specialised interface of the CreateVariable item to pass the arguments on directly,
    // and does nothing if that interface is not supported. The import hook below works the same
    // way.
    CodeCompletionHooks::DeclareVariableProc = [](int Value, const QString& Text1, const QString& Text2) {
        if (const auto v =
                Supports<IRefactoringDeclareVariable>(TRefactorCommands::ItemOfKind(RefactorKinds::CreateVariable)))
            ToolsCheck(v->DeclareVariable(Value, Text1, Text2), "DeclareVariable");
    };
    CodeCompletionHooks::ImportScopeProc = [](const QString& Text) {
        if (const auto v =
                Supports<IRefactoringImportScope>(TRefactorCommands::ItemOfKind(RefactorKinds::ImportNamespace)))
            ToolsCheck(v->ImportScope(Text), "ImportScope");
    };
}

void finalization()
{
    // The hooks are cleared before the command object is deleted, so code completion can no longer
    // start a refactoring during teardown. The destructor resets the global pointer itself.
    CodeCompletionHooks::GotoCurrentSymbolDeclaration = nullptr;
    CodeCompletionHooks::DeclareVariableProc = nullptr;
    CodeCompletionHooks::ImportScopeProc = nullptr;
    delete gRefactorCommands;
}

} // namespace RefactorCmds
