// The Design view and its frame: the host's view events routed to the
// designer frame and to the design commands.  The parser side of the frame
// (ContainsASPTag, the document type) is in HTMLViewFrmMarkup.cpp.
#include "webpagedesigner/HTMLViewFrm.h"
#include "webbrowser/EditDesigners.h"
#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/TagEditorForm.h"

#include "HTMLFormatMarkup.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HtmlPalette.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/MainMenu.h"
#include "loom/ExceptionHandler.h"
#include "webbrowser/WebBrowserEx.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

// A using-directive of its own keeps this unit out of the parser's units'
// unity batches: the browser control and the markup parser share type names.
using namespace Qt::Literals::StringLiterals;

namespace {

// Negative means not registered. Registering happens only while this is negative and unregistering
// puts -1 back, so a repeated call of either leaves the host's list as it is.
int gSubViewIndex = -1;

// The QWidget starts without a Qt parent. It gets one in the frame's constructor, when the layout
// installed on the frame's widget takes it in. Owner is the component owner, a separate relation.
TWinControl* newPanel(TComponent* Owner, const QString& Name)
{
    auto* panel = new TWinControl(Owner, new QWidget);
    panel->SetName(Name);
    return panel;
}

// The item is in no menu yet; the caller has to add it to one.
TMenuItem* newItem(TComponent* Owner, const QString& Name, const QString& Caption, bool Visible = true)
{
    auto* item = new TMenuItem(Owner);
    item->SetName(Name);
    item->SetCaption(Caption);
    item->SetVisible(Visible);
    return item;
}

// The host action of that name: the main action list's, else one of the
// editor's action lists.
TAction* hostAction(const QString& Name)
{
    // The main list wins when a name is in both. The result is null when neither list has it, so a
    // caller must test it before use.
    if (TAction* a = kx::HostActionList()->FindAction(Name)) return a;
    if (TEditorActionList* list = EditorActionLists()) return list->FindAction(Name);
    return nullptr;
}

// The browser the design commands hold now, which may be null. display() attaches it and hide()
// detaches it. It can differ from GetActiveControl(): for a read-only page the active frame still
// has its browser while the commands have none.
TWebBrowserEx* commandsBrowser() { return HTMLDesignerCommands()->WebBrowser(); }

// The tag editor's active panel while its edit control has the focus.
TTagEditorPanel* focusedTagEditor()
{
    // The window may not exist yet, may have no active panel, or may be without the focus; each
    // case gives null, and the search handlers then turn to the browser.
    TTagEditorPanel* p = ::TagEditorFrm ? ::TagEditorFrm->ActiveTagEditor() : nullptr;
    return p && p->TagEditor() && p->TagEditor()->Focused() ? p : nullptr;
}

} // namespace

// ---- TDesignerView ----

QString TDesignerView::GetCaption() { return QStringLiteral("Design"); }
QString TDesignerView::GetViewIdentifier() { return sHTMLDesignerViewIdentifier; }

// A context that is no HTML designer module gets no Design tab, and a module can still refuse the
// tab through GetShowTab().
bool TDesignerView::Handles(const IPtr<IInterface>& Context)
{
    const IPtr<IHTMLDesignerModule> module = Supports<IHTMLDesignerModule>(Context);
    return module && module->GetShowTab();
}

TViewFrame* TDesignerView::CreateFrame(TEditWindow* Window) { return new THTMLViewFrame(Window); }

// ---- THTMLViewFrame ----

THTMLViewFrame::THTMLViewFrame(TComponent* AOwner) : TViewFrame(AOwner)
{
    SetName(QStringLiteral("HTMLViewFrame"));
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    HTMLControlBar = newPanel(this, QStringLiteral("HTMLControlBar"));
    DockTopPanel = new TEditorDockPanel(this, TEditorDockPanel::dpTop);
    DockTopPanel->SetName(QStringLiteral("DockTopPanel"));
    DockBottomPanel = new TEditorDockPanel(this, TEditorDockPanel::dpBottom);
    DockBottomPanel->SetName(QStringLiteral("DockBottomPanel"));
    DockLeftPanel = new TEditorDockPanel(this, TEditorDockPanel::dpLeft);
    DockLeftPanel->SetName(QStringLiteral("DockLeftPanel"));
    DockRightPanel = new TEditorDockPanel(this, TEditorDockPanel::dpRight);
    DockRightPanel->SetName(QStringLiteral("DockRightPanel"));
    EditorPanel = newPanel(this, QStringLiteral("EditorPanel"));
    // The component parent is set besides the Qt parent the layout gives: FindViewFrame climbs
    // Parent() links, not Qt's, from a designer frame to its view frame.
    EditorPanel->SetParentComponent(this);
    auto* editorLayout = new QVBoxLayout(EditorPanel->Widget());
    editorLayout->setContentsMargins(0, 0, 0, 0);
    TrayPanel = newPanel(this, QStringLiteral("TrayPanel"));
    // The same floor of 30 is applied in ShowTray and TraySplitterMoved; change the three
    // together.
    TrayPanel->Widget()->setMinimumHeight(30);
    BottomPanelSplitter = newPanel(this, QStringLiteral("BottomPanelSplitter"));
    BottomPanelSplitter->Widget()->setFixedHeight(3);
    layout->addWidget(HTMLControlBar->Widget());
    layout->addWidget(DockTopPanel->Widget());
    // The row has stretch 1 in the column and the editor panel has stretch 1 in the row, so spare
    // height and width go to the designer and not to the dock panels or the tray.
    auto* middle = new QHBoxLayout;
    middle->addWidget(DockLeftPanel->Widget());
    middle->addWidget(EditorPanel->Widget(), 1);
    middle->addWidget(DockRightPanel->Widget());
    layout->addLayout(middle, 1);
    layout->addWidget(BottomPanelSplitter->Widget());
    layout->addWidget(TrayPanel->Widget());
    layout->addWidget(DockBottomPanel->Widget());

    LocalMenu = new TPopupMenu(this);
    LocalMenu->SetName(QStringLiteral("LocalMenu"));
    ShowMarkupEditor = newItem(this, QStringLiteral("ShowMarkupEditor"), QStringLiteral("Show Markup Editor"), false);
    // The captions of this and the next four items are host action names. initialDisplay() looks
    // up those same names and binds the actions; an item whose action isn't found keeps the
    // caption given here.
    CutItem = newItem(this, QStringLiteral("CutItem"), QStringLiteral("EditCutCommand"));
    CopyItem = newItem(this, QStringLiteral("CopyItem"), QStringLiteral("EditCopyCommand"));
    PasteItem = newItem(this, QStringLiteral("PasteItem"), QStringLiteral("EditPasteCommand"));
    DeleteItem = newItem(this, QStringLiteral("DeleteItem"), QStringLiteral("EditDeleteCommand"));
    SelectAllItem = newItem(this, QStringLiteral("SelectAllItem"), QStringLiteral("EditSelectAllCommand"));
    N1 = newItem(this, QStringLiteral("N1"), QStringLiteral("-"));
    CustomizeToolbarsItem = newItem(this, QStringLiteral("CustomizeToolbarsItem"), QStringLiteral("&Toolbars"));
    N2 = newItem(this, QStringLiteral("N2"), QStringLiteral("-"));
    Properties1 = newItem(this, QStringLiteral("Properties1"), QStringLiteral("Properties"), false);
    ViewinBrowser = newItem(this, QStringLiteral("ViewinBrowser"), QStringLiteral("View in Browser"), false);
    BrowseWith = newItem(this, QStringLiteral("BrowseWith"), QStringLiteral("Browse With"), false);
    AddToRepository = newItem(this, QStringLiteral("AddToRepository"), QStringLiteral("Add to Repository"), false);
    N3 = newItem(this, QStringLiteral("N3"), QStringLiteral("-"));
    // The order of this list is the order in the menu. These 14 are plain TMenuItem objects, which
    // is why ClearLocalMenuItems, looking for TLocalMenuItem, leaves them in place.
    for (TMenuItem* i : {ShowMarkupEditor, CutItem, CopyItem, PasteItem, DeleteItem, SelectAllItem, N1,
                         CustomizeToolbarsItem, N2, Properties1, ViewinBrowser, BrowseWith, AddToRepository, N3})
        LocalMenu->Items()->Add(i);

    // The host's view events.
    OnInitialDisplay = [this] { initialDisplay(); };
    OnDisplay = [this](const IPtr<IInterface>& Context, TViewFrame*) { display(Context); };
    OnHide = [this](const IPtr<IInterface>& Context, TViewFrame*) { hide(Context); };
    OnViewClosed = [this](const IPtr<IInterface>& Context, TViewFrame*) { viewClosed(Context); };
    OnGetActive = [this] { return bool(FActiveHTMLFrame); };
    OnDesignerType = [this] { return FActiveHTMLFrame ? FActiveHTMLFrame->GetDesignerType() : QString(); };
    // The active frame has the first say, and editAction takes what it declines. Since editAction
    // returns true in every case, the host sees false only when there is no active frame.
    OnEditAction = [this](const IPtr<IInterface>& Context, int Action) {
        if (!FActiveHTMLFrame) return false;
        if (FActiveHTMLFrame->HandleEditAction(Context, Action)) return true;
        return editAction(Action);
    };
    OnEditValidCommands = [this](const IPtr<IInterface>& Context, TEditStates& States) {
        editValidCommands(Context, States);
    };
    // Search: the tag editor's while it has the focus, else the browser's
    // find (command 67).
    OnSearchValidCommands = [](TSearchStates& States) {
        // Without a browser States stays as the caller set it. Otherwise it is replaced as a
        // whole, unlike in editValidCommands, which first adds bits to it.
        TWebBrowserEx* b = commandsBrowser();
        if (!b) return;
        if (TTagEditorPanel* p = focusedTagEditor()) States = p->GetSearchCommands();
        else States = (b->QueryStatus(67) & OLECMDF_ENABLED) ? ssCanFind : 0;
    };
    OnSearchFind = [] {
        if (TTagEditorPanel* p = focusedTagEditor()) p->MenuSearch();
        else if (TWebBrowserEx* b = commandsBrowser()) b->Exec(67);
    };
    OnCommandEnabled = [this](const QString& Command) { return commandEnabled(Command); };
    OnCommandChecked = [](const QString&) { return false; };
    OnCommandVisible = [](const QString&) { return false; };
    // Align and size share one numbering: alignAction knows 1 to 6 and 17 to 20, sizeAction 7 to
    // 9. A number outside its range gives a null action and nothing runs.
    OnAlign = [this](int Affect) {
        if (TAction* a = alignAction(Affect)) a->Execute();
    };
    OnAlignAffectState = [this](int Affect) { return affectState(alignAction(Affect)); };
    OnSize = [this](int Affect) {
        if (TAction* a = sizeAction(Affect)) a->Execute();
    };
    OnSizeAffectState = [this](int Affect) { return affectState(sizeAction(Affect)); };

    // The constructor hides the frame and the tray.
    Widget()->hide();
    // This has to follow the creation of the panels, as it sizes the tray and hides both the tray
    // and its splitter.
    ShowTray(false);
    // display() opens the tag editor only while this flag is false, so the editor stays closed at
    // first until ShowTagEditor clears the flag.
    FTagEditorClosedByUser = true;
    PositionToolbars();
}

THTMLViewFrame::~THTMLViewFrame()
{
    // The designer frame shown belongs to its module: it leaves the panel.
    if (FActiveHTMLFrame && FActiveHTMLFrame->Widget()) {
        FActiveHTMLFrame->Widget()->hide();
        // Qt deletes child widgets with their parent. Left in the panel, the module's widget would
        // be destroyed along with this frame.
        FActiveHTMLFrame->Widget()->setParent(nullptr);
    }
    // The items merged into the host's menus go with the frame.
    for (TMenuItem* i : std::exchange(FMergedItems, {}))
        if (i && i->Parent()) i->Parent()->Remove(i);
    // This item was made without an owner, so nothing else here frees it. The merged items above
    // are only taken out of their menus, not deleted, because they came from the design commands'
    // own menu.
    delete std::exchange(FSelectAllControls, nullptr);
}

void THTMLViewFrame::initialDisplay()
{
    // The dock panels take no room until something is docked; ShowTagEditor uses the bottom one.
    for (TEditorDockPanel* p : {DockTopPanel, DockBottomPanel, DockLeftPanel, DockRightPanel}) p->Widget()->hide();
    for (auto [item, name] : {std::pair{CutItem, "EditCutCommand"}, std::pair{CopyItem, "EditCopyCommand"},
                              std::pair{PasteItem, "EditPasteCommand"}, std::pair{DeleteItem, "EditDeleteCommand"},
                              std::pair{SelectAllItem, "EditSelectAllCommand"}})
        if (TAction* a = hostAction(QLatin1String(name))) item->SetAction(a);
    // The design commands' view-menu items go after the last item of the
    // host's "ViewsMenu"; the select-all-controls item after "EditSelectAll".
    TMainMenu* main = kx::HostMainMenu();
    if (TMenuItem* views = main->FindItem(QStringLiteral("ViewsMenu"))) {
        TMenuItem* source = HTMLDesignerCommands()->ViewMenuItems();
        // Removing an item moves the next one to index 0, so taking Items(0) until the count is
        // zero moves A, B, C over in that order. The source ends up empty: a later view frame
        // finds nothing to move, and FMergedItems lists only what this frame moved.
        while (source->Count() > 0) {
            TMenuItem* item = source->Items(0);
            source->Remove(item);
            views->Add(item);
            FMergedItems << item;
        }
    }
    TMenuItem* selectAll = main->FindItem(QStringLiteral("EditSelectAllItem"));
    if (!selectAll) selectAll = main->FindItem(QStringLiteral("EditSelectAll"));
    // The test of FSelectAllControls keeps a second run from inserting the item twice.
    if (selectAll && !FSelectAllControls && selectAll->Parent()) {
        // The null owner leaves the item to the destructor.
        FSelectAllControls = new TMenuItem(nullptr);
        FSelectAllControls->SetName(QStringLiteral("HTMLSelectAllControlsItem"));
        FSelectAllControls->SetAction(HTMLDesignerCommands()->SelectAllControlsAction());
        // Hidden until a page is shown; display() and hide() switch it from then on.
        FSelectAllControls->SetVisible(false);
        // With the host's item at index 4 the new one goes to 5, directly below it.
        selectAll->Parent()->Insert(selectAll->MenuIndex() + 1, FSelectAllControls);
    }
    // The tag editor window, made once.
    InitializeTagEditor();
}

void THTMLViewFrame::display(const IPtr<IInterface>& Context)
{
    // The palette hears that the designer shows (what the explorer and the
    // palette's items ask); the states go when the view hides.
    if (const IPtr<IOTAPaletteServices> palette = kx::PaletteServices()) {
        palette->SetPaletteState(QStringLiteral("HTMLDesignerActive"), true);
        palette->SetPaletteState(sHTMLDesignerViewFrameShowing, true);
    }
    // A bare pointer that keeps nothing alive. Here it serves only for comparison, when viewClosed
    // asks whether the closing page is the one on show.
    FShownContext = Context.get();
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    // The inspector starts empty; the selection timer runs again once a
    // writable page's browser is attached.
    commands->HTMLSelectionManager()->ClearPropertyInspector();
    commands->StopSelectionTimer();
    if (const IPtr<IHTMLDesignerModule> module = Supports<IHTMLDesignerModule>(Context)) {
        THTMLBaseFrameWindow* frame = module->GetHTMLEditor();
        // A frame marked as being recreated is told that this is over before it becomes the active
        // one.
        if (frame && frame->Recreating()) frame->Recreated();
        // This must come before the tag editor is handled, since ShowTagEditor takes its panel
        // from the active frame. A module without an editor makes the active frame null, which
        // also hides the tray.
        SetActiveFrame(frame);
        if (const IPtr<IHtmUpdater> updater = Supports<IHtmUpdater>(Context)) {
            const IPtr<IOTASourceEditor> source = updater->GetSourceEditor();
            InitializeParserDocType(source);
            // A page that allows the tag editor opens it unless the flag says the user closed it.
            // A page that doesn't allow it hides an open one and clears the flag, so going from an
            // HTML page to such a page and back brings the editor up again.
            if (frame && frame->AllowTagEditor() && !FTagEditorClosedByUser) {
                ShowTagEditor();
            } else if (frame && !frame->AllowTagEditor() && ::TagEditorFrm && ::TagEditorFrm->Visible()) {
                ::TagEditorFrm->SetVisible(false);
                FTagEditorClosedByUser = false;
            }
            if (::TagEditorFrm && source) ::TagEditorFrm->SetFileName(source->GetFileName());
            // With the browser detached, commandsBrowser() is null, so the edit commands in this
            // view reach no browser for a read-only page.
            if (updater->GetReadOnly() || !frame) commands->DetachBrowser();
            else {
                // Remembers whose browser is attached, so that hide() and viewClosed() can tell
                // this page from another.
                FWebBrowserOwner = Context.get();
                commands->AttachBrowser(frame->GetWebBrowserEx1());
            }
            // Only the first edit view is asked. With no source editor, no view or no buffer the
            // page counts as unmodified.
            const IPtr<IOTAEditView> view = source && source->GetEditViewCount() > 0 ? source->GetEditView(0) : nullptr;
            const IPtr<IOTAEditBuffer> buffer = view ? view->GetBuffer() : nullptr;
            FModuleModified = buffer && buffer->IsModified();
            // The timer restarts for each context that offers IHtmUpdater, a read-only page
            // included.
            commands->StartSelectionTimer();
        }
    }
    if (FSelectAllControls) FSelectAllControls->SetVisible(true);
    commands->ShowInHost(true);
    FWMSetFocusUpdate = true;
    Widget()->show();
    // The designer frame's own Display comes last, when the browser has been attached or detached
    // and the view is visible.
    if (FActiveHTMLFrame) FActiveHTMLFrame->Display(this, Context, this);
}

// Shared by hide() and viewClosed(). It clears FShownContext as well, so that closing a page
// already hidden doesn't match it again. The read-only state is removed along with the two that
// display() sets.
void THTMLViewFrame::dropPaletteStates()
{
    FShownContext = nullptr;
    if (const IPtr<IOTAPaletteServices> palette = kx::PaletteServices())
        for (const QString& state :
             {QStringLiteral("HTMLDesignerActive"), sHTMLDesignerReadOnly, sHTMLDesignerViewFrameShowing})
            palette->RemovePaletteState(state);
}

// Undoes display() for the page. The active frame stays set, so showing the same page again passes
// through SetActiveFrame without any change to the tray.
void THTMLViewFrame::hide(const IPtr<IInterface>& Context)
{
    dropPaletteStates();
    HTMLDesignerCommands()->HTMLSelectionManager()->ClearPropertyInspector();
    HTMLDesignerCommands()->StopSelectionTimer();
    if (FSelectAllControls) FSelectAllControls->SetVisible(false);
    HTMLDesignerCommands()->ShowInHost(false);
    HTMLDesignerCommands()->DetachBrowser();
    // The tag editor is reset only when the hidden page owned the attached browser, but it is
    // disconnected in either case.
    if (Context.get() == FWebBrowserOwner) {
        FWebBrowserOwner = nullptr;
        if (::TagEditorFrm) ::TagEditorFrm->Reset();
    }
    if (::TagEditorFrm) ::TagEditorFrm->Disconnect();
    if (FActiveHTMLFrame) FActiveHTMLFrame->HideFrame();
}

void THTMLViewFrame::viewClosed(const IPtr<IInterface>& Context)
{
    try {
        // The active frame hears of each closed page, its own or another; Context tells it which.
        if (FActiveHTMLFrame) FActiveHTMLFrame->ViewClosed(this, Context, this);
        // Without this test, closing a page in the background would detach the browser of the page
        // being edited.
        if (Context.get() == FWebBrowserOwner) {
            HTMLDesignerCommands()->DetachBrowser();
            FWebBrowserOwner = nullptr;
        }
        // A page closed while the view shows it is hidden with it: the
        // designer's palette states go, or the other pages' explorers would
        // stay held by them.
        if (Context.get() == FShownContext) dropPaletteStates();
    } catch (const std::exception& e) {
        // The exception ends here and doesn't reach the host's view event. The steps after the one
        // that threw are skipped.
        kx::HandleException(e);
    }
}

// The designer's paste with the active frame's policy and the edit host's
// grid; the control's own paste for a browser that is no frame's.
void THTMLViewFrame::paste(TWebBrowserEx* b)
{
    THTMLBaseFrameWindow* frame = FActiveHTMLFrame.data();
    if (!frame || frame->GetWebBrowserEx1() != b) {
        b->Paste();
        return;
    }
    frame->PasteFromClipboard();
}

// Works on the browser the design commands hold, not on the active frame's. The result is true
// even when there is no browser or the action is unknown. Paste alone doesn't go straight to Exec,
// because the frame decides how it is done.
bool THTMLViewFrame::editAction(int Action)
{
    TWebBrowserEx* b = commandsBrowser();
    if (b) {
        switch (Action) {
        case eaUndo: b->Exec(IDM_UNDO); break;
        case eaRedo: b->Exec(IDM_REDO); break;
        case eaCut: b->Exec(IDM_CUT); break;
        case eaCopy: b->Exec(IDM_COPY); break;
        case eaDelete: b->Exec(IDM_DELETE); break;
        case eaSelectAll: b->Exec(IDM_SELECTALL); break;
        case eaPrint: b->Exec(IDM_PRINT); break;
        case eaPaste: paste(b); break;
        default: break;
        }
    }
    return true;
}

void THTMLViewFrame::editValidCommands(const IPtr<IInterface>& Context, TEditStates& States)
{
    if (TWebBrowserEx* b = commandsBrowser()) {
        const std::pair<TEditStateBit, int> map[] = {{esCanUndo, IDM_UNDO},   {esCanRedo, IDM_REDO},
                                                     {esCanCut, IDM_CUT},     {esCanCopy, IDM_COPY},
                                                     {esCanPaste, IDM_PASTE}, {esCanDelete, IDM_DELETE},
                                                     {esCanPrint, IDM_PRINT}, {esCanSelectAll, IDM_SELECTALL}};
        // QueryStatus returns a set of flags. A command that is supported and enabled gives 1 | 2
        // = 3, and 3 & 2 is nonzero, so its bit is set; one that is only supported gives 1 & 2 =
        // 0. Bits are added with |=, so those the caller passed in survive this loop.
        for (const auto& [state, command] : map)
            if (b->QueryStatus(command) & OLECMDF_ENABLED) States |= state;
    }
    if (FActiveHTMLFrame) {
        // The frame comes after the browser and has the last word: whatever it leaves in the copy
        // replaces States, so it can clear bits as well as set them.
        unsigned states = States;
        FActiveHTMLFrame->GetEditValidCommands(Context, states);
        States = states;
    }
}

// Names are compared without regard to case. Align needs only an attached browser, while Size and
// LockControls also need the focus in it; other names are disabled.
bool THTMLViewFrame::commandEnabled(const QString& Command)
{
    TWebBrowserEx* b = commandsBrowser();
    if (!b) return false;
    if (Command.compare(QLatin1String("Align"), Qt::CaseInsensitive) == 0) return true;
    if (Command.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0
        || Command.compare(QLatin1String("LockControls"), Qt::CaseInsensitive) == 0)
        return b->Widget() && b->Widget()->hasFocus();
    return false;
}

TAction* THTMLViewFrame::alignAction(int Affect) const
{
    if (!FActiveHTMLFrame) return nullptr;
    const char* name = nullptr;
    switch (Affect) {
    case 1: name = "WebBrowserAlignControlsTop1"; break;
    case 2: name = "WebBrowserAlignControlsLeft1"; break;
    case 3: name = "WebBrowserAlignControlsBottom1"; break;
    case 4: name = "WebBrowserAlignControlsRight1"; break;
    case 5: name = "WebBrowserAlignHorizontalCenters1"; break;
    case 6: name = "WebBrowserAlignVerticalCenters1"; break;
    // Both numbers lead to the one snap-to-grid action, so they also report the same state.
    case 17:
    case 18: name = "HTMLSnapToGridActn"; break;
    case 19: name = "WebBrowserSendToBack1"; break;
    case 20: name = "WebBrowserBringToFront1"; break;
    // The size numbers 7 to 9 end up here too, and affectState turns the null into 0.
    default: return nullptr;
    }
    return HTMLDesignerCommands()->Action(QLatin1String(name));
}

TAction* THTMLViewFrame::sizeAction(int Affect) const
{
    if (!FActiveHTMLFrame) return nullptr;
    const char* name = nullptr;
    switch (Affect) {
    case 7: name = "WebBrowserMakeSameWidth1"; break;
    case 8: name = "WebBrowserMakeSameHeight1"; break;
    case 9: name = "WebBrowserMakeSameSize1"; break;
    default: return nullptr;
    }
    return HTMLDesignerCommands()->Action(QLatin1String(name));
}

// Update() has to run first, or Checked and Enabled could be those of an earlier selection. An
// action that is enabled but not checked gives asEnabled alone; a null action gives 0, neither
// enabled nor checked.
int THTMLViewFrame::affectState(TAction* Action)
{
    if (!Action) return 0;
    Action->Update();
    return (Action->Checked() ? asChecked : 0) | (Action->Enabled() ? asEnabled : 0);
}

void THTMLViewFrame::SetActiveFrame(THTMLBaseFrameWindow* Frame)
{
    // Showing the same page again leaves the tray and the stacking order alone.
    if (Frame == FActiveHTMLFrame) return;
    FActiveHTMLFrame = Frame;
    if (Frame && Frame->Widget()) Frame->Widget()->raise();
    // The tray is an optional interface, reached by a cast across from the frame class to
    // IInterface. Where there is no frame, or the frame offers no tray, the tray is hidden.
    const IPtr<IHTMLTray> tray = Frame ? Supports<IHTMLTray>(dynamic_cast<IInterface*>(Frame)) : nullptr;
    ShowTray(tray && tray->ShowTray());
}

// A null Action adds a separator. The type TLocalMenuItem marks the entry as belonging to the
// page, so the next ClearLocalMenuItems removes it.
void THTMLViewFrame::AddLocalMenuAction(TAction* Action)
{
    auto* item = new TLocalMenuItem(this);
    if (Action) item->SetAction(Action);
    else item->SetCaption(QStringLiteral("-"));
    LocalMenu->Items()->Add(item);
}

void THTMLViewFrame::ClearLocalMenuItems()
{
    TMenuItem* items = LocalMenu->Items();
    // Going from the end keeps the indexes still to be visited valid: with page items at 14 and
    // 15, removing 15 doesn't move 14. Each item is taken out of the menu before it is deleted.
    for (int i = items->Count() - 1; i >= 0; --i)
        if (auto* local = dynamic_cast<TLocalMenuItem*>(items->Items(i))) {
            items->Remove(local);
            delete local;
        }
}

void THTMLViewFrame::LocalMenuPopup()
{
    // The page's items from the last popup go first, or they would pile up and be counted in the
    // number taken below.
    ClearLocalMenuItems();
    if (!FActiveHTMLFrame) return;
    const int before = LocalMenu->Items()->Count();
    FActiveHTMLFrame->CustomizeLocalMenu();
    // With just the 14 fixed items, a page that adds two gives 16 > 14: the separator goes in at
    // 14 and the two move to 15 and 16. A page that adds nothing gets no separator. Being a
    // TLocalMenuItem, the separator is cleared with the others.
    if (LocalMenu->Items()->Count() > before) {
        auto* separator = new TLocalMenuItem(this);
        separator->SetCaption(QStringLiteral("-"));
        LocalMenu->Items()->Insert(before, separator);
    }
}

bool THTMLViewFrame::CanViewTagEditor() const { return FActiveHTMLFrame && FActiveHTMLFrame->AllowTagEditor(); }

// The leading :: is needed: inside the class the plain name finds this method, which takes no
// argument, and not the free function.
void THTMLViewFrame::InitializeTagEditor() { ::InitializeTagEditor(this); }

void THTMLViewFrame::ShowTagEditor()
{
    // Opening the editor cancels an earlier close, so display() will open it for later pages as
    // well.
    FTagEditorClosedByUser = false;
    TTagEditorFrm* w = ::InitializeTagEditor(this);
    TTagEditorPanel* panel = FActiveHTMLFrame ? FActiveHTMLFrame->TagEditorPanel() : nullptr;
    w->SetActiveTagEditor(panel);
    if (panel) panel->ResetTagEditor();
    // An editor already docked in this view isn't docked again; one that floats or belongs to
    // another view frame is brought here.
    if (!w->Docked() || w->HTMLViewFrame() != this) DockBottomPanel->Dock(w->Widget(), w->Caption());
    // The splitter otherwise follows the tray, so it may be hidden at this point.
    BottomPanelSplitter->Widget()->show();
    w->SetVisible(true);
}

void THTMLViewFrame::ViewTagEditor()
{
    ShowTagEditor();
    // display() starts the timer itself after ShowTagEditor; a request from elsewhere has to do it
    // here.
    HTMLDesignerCommands()->StartSelectionTimer();
}

void THTMLViewFrame::SaveTagEditor()
{
    if (::TagEditorFrm && ::TagEditorFrm->ActiveTagEditor()) ::TagEditorFrm->ActiveTagEditor()->SaveTagEditor();
}

void THTMLViewFrame::UpdateAllowTagEditing()
{
    TTagEditorPanel* panel = ::TagEditorFrm ? ::TagEditorFrm->ActiveTagEditor() : nullptr;
    // While the user types in the tag editor it isn't refreshed, as an update from the page could
    // replace the text being edited.
    if (!panel || (panel->TagEditor() && panel->TagEditor()->Focused())) return;
    TWebBrowserEx* b = GetActiveControl();
    // A page still loading isn't asked for its current element; the selection timer is started
    // instead, as it is when there is no browser.
    if (b && b->ReadyState() != READYSTATE_LOADING) panel->UpdateTagEditor(HTMLDesignerCommands()->GetCurrentElement());
    else HTMLDesignerCommands()->StartSelectionTimer();
}

TWebBrowserEx* THTMLViewFrame::GetActiveControl() const
{
    return FActiveHTMLFrame ? FActiveHTMLFrame->GetWebBrowserEx1() : nullptr;
}

void THTMLViewFrame::PositionToolbars()
{
    // The design commands' toolbars come with their toolbar form; the chain
    // "HTMLDesignToolbar", "AlignToolbar", "HTMLTableToolbar",
    // "HTMLFormatToolbar" breaks at the first one missing.
}

bool THTMLViewFrame::AcceptableToolbar(const QString& ToolBarName)
{
    return ToolBarName.compare(QLatin1String("HTMLAlignToolbar"), Qt::CaseInsensitive) != 0;
}

// Sets the height even when hiding, and the splitter comes and goes with the tray. The saved
// height has a floor: 12 gives 30, 80 stays 80. FTrayShown keeps the wish itself, which
// ViewFrameResize uses for the minimum height.
void THTMLViewFrame::ShowTray(bool Visible)
{
    FTrayShown = Visible;
    const int height = designerOptions().TrayPanelSplitterPos.Value();
    TrayPanel->Widget()->setFixedHeight(std::max(height, 30));
    TrayPanel->Widget()->setVisible(Visible);
    BottomPanelSplitter->Widget()->setVisible(Visible);
}

void THTMLViewFrame::TraySplitterMoved(int Height)
{
    THTMLDesignerAddInOptions& options = designerOptions();
    // The height is saved as given and the floor applies only to the widget: a drag to 12 stores
    // 12 and shows 30, and ShowTray applies the floor again when it reads the value.
    options.TrayPanelSplitterPos.SetValue(Height);
    options.DesignerOptions.Save();
    TrayPanel->Widget()->setFixedHeight(std::max(Height, 30));
}

void THTMLViewFrame::ViewFrameResize(int Width, int)
{
    // At a width of 250 the control bar is hidden, at 251 it shows. This is settled before the
    // minimum height is worked out, because a hidden bar counts as 0.
    FControlBarShown = Width > 250;
    HTMLControlBar->Widget()->setVisible(FControlBarShown);
    // isVisibleTo asks whether the control would show if its parent did. A plain isVisible would
    // give 0 for each panel while the view itself is hidden.
    const auto height = [](TControl* c) {
        return c->Widget() && c->Widget()->isVisibleTo(c->Widget()->parentWidget()) ? c->Widget()->height() : 0;
    };
    const auto width = [](TControl* c) {
        return c->Widget() && c->Widget()->isVisibleTo(c->Widget()->parentWidget()) ? c->Widget()->width() : 0;
    };
    // With a tray of 80, a control bar of 28 and no dock panels showing, this gives 80 + 28 + 100
    // = 208.
    FMinHeight = (FTrayShown ? TrayPanel->Widget()->height() : 0) + height(DockBottomPanel) + height(HTMLControlBar)
                 + height(DockTopPanel) + 100;
    // With only the right dock panel showing, 200 wide, this gives 200 + 175 = 375.
    FMinWidth = width(DockRightPanel) + width(DockLeftPanel) + 175;
}

// Puts the focus in the browser from the event queue, after the event now being handled. Without a
// browser or a loaded document nothing is posted or counted.
void THTMLViewFrame::PostFocus()
{
    TWebBrowserEx* b = GetActiveControl();
    if (!b || !b->Document()) return;
    ++FFocusPosts;
    // The call runs later, when this frame may be gone; the guarded pointer is null by then, where
    // a plain this would dangle.
    QPointer<THTMLViewFrame> self(this);
    QMetaObject::invokeMethod(
        Widget(),
        [self] {
            // The active frame is read when the call runs, so the focus goes to the page active
            // then, which may not be the one active when it was posted.
            if (!self || !self->FActiveHTMLFrame) return;
            self->FActiveHTMLFrame->SetFocusToBrowser();
        },
        Qt::QueuedConnection);
}

// ---- free routines ----

THTMLViewFrame* FindViewFrame(THTMLBaseFrameWindow* Frame)
{
    if (!Frame || !Frame->Parent()) return nullptr;
    // Starts above the frame and stops at the nearest view frame. A designer frame that isn't
    // placed in a view gives null.
    for (TControl* c = Frame->Parent(); c; c = c->Parent())
        if (auto* v = dynamic_cast<THTMLViewFrame*>(c)) return v;
    return nullptr;
}

THTMLViewFrame* FindViewFrame(TWebBrowserEx* Browser)
{
    // This climbs owners, not parents, from the browser to the designer frame that owns it; the
    // other overload then climbs the parents. The first designer frame found decides, even when it
    // is in no view and the result is null.
    for (TComponent* c = Browser; c; c = c->Owner())
        if (auto* f = dynamic_cast<THTMLBaseFrameWindow*>(c)) return FindViewFrame(f);
    return nullptr;
}

QByteArray FormatMarkup(const QString& FileName, const QString& Markup, THTMLElement* Element, int& CaretPos)
{
    // Null tells the formatter that there are no live texts to use. That differs from an element
    // without any textarea, for which it gets an empty list.
    if (!Element) return kx::designer::formatMarkupText(FileName, Markup, nullptr, CaretPos);
    QStringList texts;
    // The texts come from the live elements, in the order getElementsByTagName returns them. The
    // list is local, so the pointer passed on is good only during the call.
    for (THTMLElement* area : Element->getElementsByTagName(QStringLiteral("textarea"))) texts << area->innerText();
    return kx::designer::formatMarkupText(FileName, Markup, &texts, CaretPos);
}

// The bytes come back unchanged: nothing is decoded, checked or cut off.
QByteArray GetUTF8StringFromStream(const QByteArray& Stream) { return Stream; }

void RegisterHTMLEditorView()
{
    if (gSubViewIndex < 0) gSubViewIndex = RegisterEditorSubView(IPtr<INTACustomEditorSubView>(new TDesignerView));
}

void UnRegisterHTMLEditorView()
{
    // The index is set back to -1 as it is handed over, so a second call skips this and a later
    // registration works again.
    if (gSubViewIndex >= 0) UnregisterEditorSubView(std::exchange(gSubViewIndex, -1));
    // This runs even when no view was registered, and finalization() makes the same call, so it
    // has to bear being called twice.
    kx::designer::freeFormatMarkup();
}

namespace HTMLViewFrm {
// The sub-view is withdrawn by the package's tear-down; the unit frees the
// formatting writer it made.
void finalization() { kx::designer::freeFormatMarkup(); }
} // namespace HTMLViewFrm
