// The designer frame's interactive side: connecting the design commands when
// the frame becomes the active designer, the command updater's callbacks
// (absolute positioning), the z-order bounds, the keys the control does not
// handle as the designer wants, selection and focus, the document editing
// options, and the palette, drop and insertion operations.
#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/TagEditorForm.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLInsertControl.h"
#include "webpagedesigner/HTMLOleDropTarget.h"
#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/HTMLViewFrm.h"
#include "webpagedesigner/HtmlPalette.h"

#include "DesignerOleErrors.h"
#include "DesignerUndoUnit.h"

#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ToolPalette.h"
#include "hostdesign/ToolsIntf.h"
#include "rtl/Exceptions.h"
#include "webbrowser/BrowserActions.h"
#include "webbrowser/EditDesigners.h"
#include "webbrowser/WebBrowserEx.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMoveSizeUnit = u"Kestrix_MoveSizeIncrement"_s;

// The lock attribute present and true.
bool isLocked(THTMLElement* E)
{
    // An attribute that is present but holds another value, such as "false" or an empty text, does
    // not lock the element. The three accepted spellings of true are "true" in any case, "1" and
    // "-1", with spaces around them ignored.
    const QString lock = TWebBrowserDesignTimeLock::LockAttribute();
    if (!E->hasAttribute(lock)) return false;
    const QString v = E->attributeText(lock).trimmed();
    return v.compare(u"true"_s, Qt::CaseInsensitive) == 0 || v == u"1"_s || v == u"-1"_s;
}

// A width (height) as the element shows it now: its style's pixels, else
// the laid-out box.
int currentExtent(TWebBrowserEx* B, THTMLElement* E, bool Width)
{
    // A style width of "120px" gives 120 directly. A width of "50%" or an empty one does not end
    // in px, so the element's rectangle in the control supplies the number instead.
    THTMLStyle s = E->style();
    const QString v = Width ? s.width() : s.height();
    if (v.endsWith(u"px"_s, Qt::CaseInsensitive)) return THTMLStyle::pixels(v);
    const QRect r = B->getBoundingClientRect(E);
    return Width ? r.width() : r.height();
}

// The drop target in front of the control, in the control's terms (client
// points of its view, accepted or not), over the designer's drop target.
class TBrowserDropAdapter : public TBrowserDropTarget {
public:
    // The adapter owns the designer's drop target but holds the browser as a plain pointer, which
    // it needs for every conversion to screen points. The browser therefore has to outlive any
    // drag call made here.
    TBrowserDropAdapter(TWebBrowserEx* B, std::unique_ptr<THTMLEditorDropTarget> Target)
        : FBrowser(B), FTarget(std::move(Target))
    {}
    bool DragEnter(const QMimeData* Data, QPoint Client) override
    {
        // The effect goes in as copy or move and comes back through the reference as what the
        // target decided. If the target sets it to IgnoreAction, the control is told that the drop
        // is refused. DragOver and Drop work the same way.
        Qt::DropActions effect = Qt::CopyAction | Qt::MoveAction;
        FTarget->DragEnter(Data, QApplication::keyboardModifiers(), ClientToScreen(FBrowser, Client), effect);
        return effect != Qt::IgnoreAction;
    }
    bool DragOver(const QMimeData*, QPoint Client) override
    {
        Qt::DropActions effect = Qt::CopyAction | Qt::MoveAction;
        FTarget->DragOver(QApplication::keyboardModifiers(), ClientToScreen(FBrowser, Client), effect);
        return effect != Qt::IgnoreAction;
    }
    void DragLeave() override { FTarget->DragLeave(); }
    bool Drop(const QMimeData* Data, QPoint Client) override
    {
        Qt::DropActions effect = Qt::CopyAction | Qt::MoveAction;
        FTarget->Drop(Data, QApplication::keyboardModifiers(), ClientToScreen(FBrowser, Client), effect);
        return effect != Qt::IgnoreAction;
    }
    THTMLEditorDropTarget* Target() const { return FTarget.get(); }

private:
    TWebBrowserEx* FBrowser;
    std::unique_ptr<THTMLEditorDropTarget> FTarget;
};

} // namespace

// Code is written only when the exception is an EOleSysError. For any other exception the function
// returns false and leaves Code as the caller set it, so the result has to be tested first. The
// cast goes through a pointer because that form gives null on a mismatch instead of throwing.
bool DesignerOleErrorCode(const std::exception& E, int& Code)
{
    const auto* ole = dynamic_cast<const EOleSysError*>(&E);
    if (!ole) return false;
    Code = int(ole->ErrorCode);
    return true;
}

// What the drop target, the palette drop and the insertion ask the frame.
struct THTMLBaseFrameWindow::Access : public TInterfacedObject,
                                      public IHTMLEditorDropAccess,
                                      public IHTMLEditorPaletteDropAccess,
                                      public IHTMLInsertControlAccess,
                                      public IHTMLDesignerOptions {
    KX_INTERFACES(IHTMLEditorDropAccess, IHTMLEditorPaletteDropAccess, IHTMLInsertControlAccess, IHTMLDesignerOptions)
    bool MoveIntoFormTag() override { return F->MoveIntoFormTag(); }
    // Frame is kept as a plain pointer, so a reference to this object does not keep the frame
    // alive. Whoever holds one of its interfaces may call it only while the frame exists.
    explicit Access(THTMLBaseFrameWindow* Frame) : F(Frame) {}
    THTMLBaseFrameWindow* F;

    TWebBrowserEx* GetWebBrowserEx1() override { return F->GetWebBrowserEx1(); }
    bool InsertCustomItem(bool DoIt, const IPtr<IHTMLEditorDropCustomItem>& Item, THTMLElement* Element, int X, int Y,
                          bool& NotSnippet) override
    {
        return F->InsertCustomItem(DoIt, Item, Element, X, Y, NotSnippet);
    }
    void ToolSelected() override { F->ToolSelected(); }
    void DisplayFocusRect(THTMLElement* Element) override { F->DisplayFocusRect(Element); }
    void HideFocusRect() override { F->HideFocusRect(); }
    void HideEditFocusRect() override { F->HideEditFocusRect(); }
    bool IsDropContainer(THTMLElement* Element, bool& SupportsGridLayout) override
    {
        return F->IsDropContainer(Element, SupportsGridLayout);
    }
    bool ElementSupportsAbsolutePosition(THTMLElement* Element) override
    {
        return F->ElementSupportsAbsolutePosition(Element);
    }
    int SnapLeft(int Value) override { return F->SnapLeft(Value); }
    int SnapTop(int Value) override { return F->SnapTop(Value); }
    void OnDragEnter() override { F->OnDragEnter(); }
    // The frame is told of the drop but not of the target: the argument is dropped and null is
    // passed on. An override of the frame's OnBeforeDrop or OnAfterDrop cannot rely on getting a
    // target from here.
    void OnBeforeDrop(THTMLEditorDropTarget*) override { F->OnBeforeDrop(nullptr); }
    void OnAfterDrop(THTMLEditorDropTarget*) override { F->OnAfterDrop(nullptr); }
    void OnBeginDragMove() override { F->OnBeginDragMove(); }
    void OnEndDragMove() override { F->OnEndDragMove(); }
    IPtr<IHTMLEditorExternalStateBag> CreateExternalStateBag() override { return nullptr; }
    bool AllowDropAtPoint(const QPoint& ScreenPoint) override { return F->AllowDropAtPoint(ScreenPoint); }
    int NextZIndex() override { return F->NextZIndex(); }
};

IPtr<IHTMLEditorDropAccess> THTMLBaseFrameWindow::DropAccess() const
{
    // Each call hands out the drop interface of the one Access object kept in FAccess, so
    // wireDesignEvents must have made that object first. The palette drop target and the insert
    // control get their interfaces from the same object.
    return Supports<IHTMLEditorDropAccess>(FAccess);
}

void THTMLBaseFrameWindow::CreatePaletteDropTarget()
{
    FHTMLEditorPaletteDropTarget =
        std::make_unique<THTMLEditorPaletteDropTarget>(Supports<IHTMLEditorPaletteDropAccess>(FAccess));
}

void THTMLBaseFrameWindow::CreateHTMLInsertControl()
{
    FHTMLInsertControl = std::make_unique<THTMLInsertControl>(Supports<IHTMLInsertControlAccess>(FAccess),
                                                              HTMLDesignerCommands()->HTMLEditHost());
}

void THTMLBaseFrameWindow::wireDesignEvents()
{
    // Access has several interface bases, so the cast names one of them as the way to IInterface.
    // The other interfaces are asked for later with Supports. This comes before the drop target is
    // made further down, because that one calls DropAccess.
    FAccess = IPtr<IInterface>(static_cast<IHTMLEditorDropAccess*>(new Access(this)));
    TWebBrowserEx* b = FWebBrowserEx1;
    // The handlers capture this frame, so they must be taken off the control before the frame goes
    // away. releaseDesignCommands does that, and a handler added here needs its matching line
    // there.
    b->OnKeyDown = [this](TWebBrowserEx*, QKeyEvent* k, bool& handled) { OnKeyDown(k, handled); };
    b->OnKeyUp = [this](TWebBrowserEx*, QKeyEvent* k) { OnKeyUp(k); };
    b->OnSelectionChange = [this](TWebBrowserEx*) { OnSelectionChange(); };
    b->OnControlSelect = [this](TWebBrowserEx*) { OnControlSelect(); };
    b->OnEnter = [this](TWebBrowserEx*) { OnEnter(); };
    b->OnExit = [this](TWebBrowserEx*) { OnExit(); };
    b->OnBlur = [this](TWebBrowserEx*) { OnBlur(); };
    // The command updater is shared, so it is refreshed only while the commands work on this
    // frame's browser. The font and the block formats are updated in either case.
    b->OnCommandStateChange = [this](TWebBrowserEx*) {
        // The updater keeps the states of its commands as the control
        // reports them.
        if (HTMLDesignerCommands()->WebBrowser() == FWebBrowserEx1)
            HTMLDesignerCommands()->CommandUpdater()->UpdateCommands();
        UpdateFont();
        UpdateBlockFmts();
    };
    b->OnControlEvent = [this](TWebBrowserEx*, int id, THTMLElement* e, bool& proceed) {
        OnControlEvent(id, e, proceed);
    };
    b->OnBeforeNavigate2 = [this](TWebBrowserEx*, const QString& url, bool& cancel) { OnBeforeNavigate2(url, cancel); };
    b->OnResolveNamespace = [this](TWebBrowserEx*, const QString& prefix, const QStringList& tags,
                                   TElementNamespace& ns) {
        // Each tag is resolved with a fresh list, so what one tag registered is not added again
        // for the next. A tag that registers nothing adds nothing to the namespace.
        for (const QString& tag : tags) {
            QStringList registered;
            ResolveNamespaceTag(prefix, tag, registered, QString());
            for (const QString& t : std::as_const(registered)) ns.AddTag(t, 0);
        }
    };
    // The flags are read, extended and written back, so the bits already set in the control
    // survive: OnGetAmbientControlInfo works on them by reference and only adds to them.
    unsigned flags = b->DownloadControlFlags();
    OnGetAmbientControlInfo(flags);
    b->SetDownloadControlFlags(flags);
    // The control's own drop target stays behind the designer's.
    FBrowserOwnDropTarget = b->DropTarget();
    b->SetDropTarget(OnGetDropTarget(FBrowserOwnDropTarget));
}

std::shared_ptr<TBrowserDropTarget>
THTMLBaseFrameWindow::OnGetDropTarget(std::shared_ptr<TBrowserDropTarget> BrowserTarget)
{
    // The result is a chain: the control calls the adapter, the adapter calls the designer's
    // target, and that one holds the control's own target handed in here.
    return std::make_shared<TBrowserDropAdapter>(
        FWebBrowserEx1, std::make_unique<THTMLEditorDropTarget>(DropAccess(), std::move(BrowserTarget)));
}

// ---- activation ----

namespace {
// The frame the design commands' callbacks serve (the one activated last).
THTMLBaseFrameWindow* gActivatedFrame = nullptr;
} // namespace

void THTMLBaseFrameWindow::releaseDesignCommands()
{
    // The handlers on this frame's own browser are cleared whether or not the frame was the
    // activated one, since they all capture this frame.
    TWebBrowserEx* b = FWebBrowserEx1;
    b->OnKeyDown = nullptr;
    b->OnKeyUp = nullptr;
    b->OnSelectionChange = nullptr;
    b->OnControlSelect = nullptr;
    b->OnEnter = nullptr;
    b->OnExit = nullptr;
    b->OnBlur = nullptr;
    b->OnCommandStateChange = nullptr;
    b->OnControlEvent = nullptr;
    b->OnBeforeNavigate2 = nullptr;
    b->OnResolveNamespace = nullptr;
    // The control gets back the drop target saved in wireDesignEvents. The designer's adapter
    // would otherwise stay in place and go on reaching this frame through its Access object.
    b->SetDropTarget(FBrowserOwnDropTarget);
    // From here on the shared command objects are changed. If another frame was activated later,
    // their callbacks belong to that frame, and clearing them would cut off the designer now in
    // use.
    if (gActivatedFrame != this) return;
    gActivatedFrame = nullptr;
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    TWebBrowserCommandUpdater* updater = commands->CommandUpdater();
    updater->OnSaveState = nullptr;
    updater->OnGetState = nullptr;
    updater->OnElementPropertiesChanged = nullptr;
    updater->OnFilterCommand = nullptr;
    // This callback is replaced rather than cleared, so the selection timer still starts after a
    // command when no frame is activated. It captures the commands and not the frame, so it may
    // outlast the frame.
    updater->OnAfterCommand = [commands](TWebBrowserCommandUpdater*, int) { commands->StartSelectionTimer(); };
    for (const char* name : {"WebBrowserBringToFront1", "WebBrowserSendToBack1"})
        if (auto* a = dynamic_cast<TWebBrowserZOrderAction*>(commands->Action(QString::fromLatin1(name))))
            a->OnGetNextZIndex = nullptr;
    // The drag-and-drop designer is shared too, and ActivateDesigner wired it to this frame's
    // palette drop target. Its handlers are cleared so that a later drag does not reach a target
    // the frame owns.
    THTMLDragDropDesigner* dd = commands->DragDropDesigner();
    dd->OnDragEnter = nullptr;
    dd->OnDragOver = nullptr;
    dd->OnDragDrop = nullptr;
    dd->OnDragLeave = nullptr;
    dd->OnSetDragCursor = nullptr;
}

void THTMLBaseFrameWindow::ActivateDesigner()
{
    // A frame that is not the active one of its view must not take over the shared commands, so
    // the call ends here without changing anything.
    THTMLViewFrame* view = FindViewFrame(this);
    if (!view || view->ActiveFrame() != this) return;
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    // Without a browser attached to the commands, or with HTML that is not valid, the designer is
    // only shown: the tag editors become read-only, the grid behavior is given the message
    // callback, and none of the command callbacks below are connected.
    if (!commands->WebBrowser() || !FIsValidHTML) {
        view->SetTagEditorReadOnly(true);
        if (FTagEditorPanel) FTagEditorPanel->SetReadOnly(true);
        commands->ShowGrid(FWebBrowserEx1, [this](TCustomBodyGridBehavior* g, QString& text, bool& doDefault,
                                                  int& style, TColor& color) {
            // GetDesignMessageInfo takes the color as an unsigned reference, so the value is
            // copied to one and back. Without the copy back, the red set for the error message
            // would be lost.
            unsigned c = unsigned(color);
            GetDesignMessageInfo(g, text, c, style, doDefault);
            color = TColor(c);
        });
        // The behavior is still needed, because the message text comes through its callback, but
        // its grid is switched off. This has to follow ShowGrid, the call that was just given the
        // callback.
        if (commands->GridBehavior()) commands->GridBehavior()->ShowGrid = false;
        return;
    }
    // This brings the control's overwrite mode in line with the editor's InsertMode option, which
    // may have changed while another editor was in use.
    EditorOptionsChanged(nullptr);
    view->SetTagEditorReadOnly(false);
    if (FTagEditorPanel) {
        FTagEditorPanel->SetReadOnly(false);
        if (::TagEditorFrm) ::TagEditorFrm->SetActiveTagEditor(FTagEditorPanel);
    }
    // Grid and snapping are taken from the checked state of their actions, so the user's choice
    // carries over from one frame to the next when the designer changes.
    commands->ShowGrid(commands->Action(u"HTMLGridActn"_s)->Checked());
    commands->HTMLEditHost()->SnapToGrid = commands->Action(u"HTMLSnapToGridActn"_s)->Checked();
    commands->HTMLShowGlyphsActionExecute();
    if (TCustomBodyGridBehavior* grid = commands->GridBehavior()) grid->IsContentPage = IsContentPage();
    commands->HTMLTableDesigner()->SetActive(true);
    commands->DragDropDesigner()->SetActive(true);
    commands->RegionDesigner()->SetActive(true);
    commands->SelectionDesigner()->SetActive(true);

    if (!FHTMLEditorPaletteDropTarget) CreatePaletteDropTarget();
    // The flag records the attempt and not its result. CreateRegionHandler may return null, and
    // testing the pointer alone would call it again on each activation.
    if (!FRegionHandlerMade) {
        FRegionHandlerMade = true;
        FHTMLRegionHandler = CreateRegionHandler();
    }
    // No region handler in this frame: the region designer stays inactive.
    if (!FHTMLRegionHandler) commands->RegionDesigner()->SetActive(false);
    if (FHTMLEditorPaletteDropTarget) FHTMLEditorPaletteDropTarget->Wire(commands->DragDropDesigner());

    // The two actions are shared by the frames, so each activation points them at this frame's
    // bounds: bringing to front takes a number above the highest, sending to back one below the
    // lowest.
    if (auto* front = dynamic_cast<TWebBrowserZOrderAction*>(commands->Action(u"WebBrowserBringToFront1"_s)))
        front->OnGetNextZIndex = [this](TWebBrowserZOrderAction*) { return NextZIndex(); };
    if (auto* back = dynamic_cast<TWebBrowserZOrderAction*>(commands->Action(u"WebBrowserSendToBack1"_s)))
        back->OnGetNextZIndex = [this](TWebBrowserZOrderAction*) { return PrevZIndex(); };

    // releaseDesignCommands compares this pointer with its own frame to decide whether the shared
    // callbacks are its to clear. It must be set wherever they are connected.
    gActivatedFrame = this;
    TWebBrowserCommandUpdater* updater = commands->CommandUpdater();
    updater->RegisterCommand(IDM_ABSOLUTE_POSITION);
    updater->OnSaveState = [this](TWebBrowserCommandUpdater* u, int c, unsigned s) {
        CommandUpdaterSaveActionState(u, c, s);
    };
    updater->OnGetState = [this](TWebBrowserCommandUpdater* u, int c, unsigned& s, bool& h) {
        CommandUpdaterGetActionState(u, c, s, h);
    };
    updater->OnElementPropertiesChanged = [this](TWebBrowserCommandUpdater* u, THTMLElement* e) {
        CommandUpdaterElementPropertiesChanged(u, e);
    };
    updater->OnFilterCommand = [this](TWebBrowserCommandUpdater* u, int c, unsigned& s) {
        CommandUpdaterFilterCommandState(u, c, s);
    };
    updater->OnAfterCommand = [this](TWebBrowserCommandUpdater* u, int c) { CommandUpdateAfterExecuteCommand(u, c); };
}

// Behavior arrives untyped and is cast back without a check, so the caller must pass a
// TCustomBodyGridBehavior pointer or null. With valid HTML the text, color, style and DoDefault
// keep the caller's values. Otherwise they become the bold red error message and the default
// drawing is turned off.
void THTMLBaseFrameWindow::GetDesignMessageInfo(void* Behavior, QString& Text, unsigned& Color, int& Style,
                                                bool& DoDefault)
{
    // The grid draws as for a whole page.
    if (auto* grid = static_cast<TCustomBodyGridBehavior*>(Behavior)) grid->IsContentPage = false;
    if (FIsValidHTML) return;
    Text = u"ERROR: The HTML in the code editor contains errors which must be corrected prior to using the designer.  "
           u"Click on the Code tab below to correct the errors."_s;
    Color = unsigned(clRed);
    Style = int(fsBold);
    DoDefault = false;
}

// ---- the updater's callbacks: absolute positioning ----

void THTMLBaseFrameWindow::CommandUpdaterSaveActionState(TWebBrowserCommandUpdater*, int Command, unsigned State)
{
    // This fills the cache that CommandUpdaterGetActionState reads. The second flag tells "saved
    // as disabled" from "not saved yet", and OnSelectionChange clears it.
    if (Command != IDM_ABSOLUTE_POSITION) return;
    FAbsolutePositionEnabled = State & OLECMDF_ENABLED;
    FHaveAbsolutePositionEnabled = true;
}

// With no cached state, or for another command, State and Handled stay untouched and the updater
// goes on by itself. Otherwise the enabled bit the control reports is masked out and replaced by
// the cached one. If the control reports enabled and latched while the cache says disabled, the
// result is latched alone.
void THTMLBaseFrameWindow::CommandUpdaterGetActionState(TWebBrowserCommandUpdater*, int Command, unsigned& State,
                                                        bool& Handled)
{
    if (Command != IDM_ABSOLUTE_POSITION || !FHaveAbsolutePositionEnabled) return;
    // The enabled state from the cache, the others from the control.
    State = (FWebBrowserEx1->QueryStatus(Command) & ~unsigned(OLECMDF_ENABLED))
            | (FAbsolutePositionEnabled ? unsigned(OLECMDF_ENABLED) : 0u);
    Handled = true;
}

void THTMLBaseFrameWindow::CommandUpdaterElementPropertiesChanged(TWebBrowserCommandUpdater*, THTMLElement* Element)
{
    ElementPropertiesChanged(Element, QStringList());
}

void THTMLBaseFrameWindow::CommandUpdaterFilterCommandState(TWebBrowserCommandUpdater*, int Command, unsigned& State)
{
    // Only the case of turning absolute positioning on is filtered. When the command is latched,
    // the elements are already positioned, and it must stay enabled so that the user can turn it
    // off again.
    if (Command != IDM_ABSOLUTE_POSITION || !(State & OLECMDF_ENABLED) || (State & OLECMDF_LATCHED)) return;
    if (FWebBrowserEx1->SelectionType() != stControl) return;
    const auto range = FWebBrowserEx1->SelectionControls();
    for (int i = 0; i < range->length(); ++i)
        if (!ElementSupportsAbsolutePosition(range->item(i))) {
            // One element that cannot be positioned disables the command for the whole selection,
            // since the command acts on all the selected controls together.
            State &= ~unsigned(OLECMDF_ENABLED);
            return;
        }
}

// The command itself switches the position style. This step then completes the coordinates of the
// elements that are now absolute and repairs the containers that no longer are. The selection
// timer starts for every command, before the test for this one.
void THTMLBaseFrameWindow::CommandUpdateAfterExecuteCommand(TWebBrowserCommandUpdater*, int Command)
{
    HTMLDesignerCommands()->StartSelectionTimer();
    if (Command != IDM_ABSOLUTE_POSITION || FWebBrowserEx1->SelectionType() != stControl) return;
    const auto range = FWebBrowserEx1->SelectionControls();
    const auto isContainer = [this](THTMLElement* e, bool& grid) { return IsDropContainer(e, grid); };
    for (int i = 0; i < range->length(); ++i) {
        THTMLElement* e = range->item(i);
        THTMLStyle s = e->style();
        if (s.position().compare(u"absolute"_s, Qt::CaseInsensitive) != 0) {
            // Taken out of absolute positioning: a grid container becomes
            // relative so its children keep their places.
            bool grid = false;
            // The comparison below zero holds for an empty position, which sorts before
            // "absolute". Words such as "relative" and "static" sort after it, so an element with
            // an explicit position is left alone. The children of a grid container are placed
            // against it, which is why it has to become relative.
            if (IsDropContainer(e, grid) && s.position().compare(u"absolute"_s, Qt::CaseInsensitive) < 0
                && HasGridPositioning(e)) {
                s.setPosition(u"relative"_s);
                s.setTop(QString());
                s.setLeft(QString());
            }
            continue;
        }
        QString top = s.top(), left = s.left();
        THTMLElement* container = nullptr;
        int x = 0, y = 0;
        // The offset is worked out only if a coordinate is missing. When no container is found, x
        // and y stay 0, so the missing coordinate becomes "0px" and no container is grown below.
        if (top.isEmpty() || left.isEmpty()) {
            container = GetParentDropContainer(e);
            if (container) CalcElementAbsoluteOffset(FWebBrowserEx1, e, container, x, y);
        }
        // With an offset of 40, an empty value becomes "40px" and "-5px" becomes "0px", while
        // "12px" would come back as it is. The element thus keeps its place when it had no
        // coordinate and is not left outside the container's top or left edge.
        const auto fixed = [](const QString& v, int offset) {
            if (v.startsWith(u'-')) return u"0px"_s;
            if (v.isEmpty()) return QString::number(offset) + u"px"_s;
            return v;
        };
        if (top.startsWith(u'-') || top.isEmpty()) s.setTop(fixed(top, y));
        if (left.startsWith(u'-') || left.isEmpty()) s.setLeft(fixed(left, x));
        if (container) GrowContainerAfterResize(FWebBrowserEx1, container, isContainer);
    }
}

THTMLElement* THTMLBaseFrameWindow::GetParentDropContainer(THTMLElement* Element)
{
    bool grid = false;
    // The leading colons pick the free function of the same name; without them the method would be
    // looked up instead. The grid answer is required by that function but is not passed on.
    return ::GetParentDropContainer(Element, grid, [this](THTMLElement* e, bool& g) { return IsDropContainer(e, g); });
}

// ---- z-order ----

void THTMLBaseFrameWindow::computeZIndexBounds()
{
    FHaveZIndexBounds = true;
    // The flag lets the first value found set both bounds. If the zeros took part, a page whose
    // elements all have z-index 5 would get a lower bound of 0 instead of 5.
    bool any = false;
    int high = 0, low = 0;
    if (THTMLElement* body = FWebBrowserEx1->Document()->body())
        for (THTMLElement* e : body->all()) {
            const QString z = e->style().getPropertyValue(u"z-index"_s).trimmed();
            if (z.isEmpty()) continue;
            bool ok = false;
            int v = z.toInt(&ok);
            if (!ok) v = 0; // "auto" and other words count as 0
            high = any ? std::max(high, v) : v;
            low = any ? std::min(low, v) : v;
            any = true;
        }
    // With z-index values 3, "auto" and -2 the bounds are 3 and -2, so the next front number is 4
    // and the next back number is -3. A page without any z-index gets 100 and 99, which give 101
    // and 98.
    FHighZIndex = any ? high : 100;
    FLowZIndex = any ? low : 99;
}

int THTMLBaseFrameWindow::NextZIndex()
{
    // The page is scanned only while the bounds are not known. After that the bound itself moves
    // with each call, so two calls in a row give different numbers and the later element lies in
    // front.
    if (!FHaveZIndexBounds) computeZIndexBounds();
    return ++FHighZIndex;
}

int THTMLBaseFrameWindow::PrevZIndex()
{
    if (!FHaveZIndexBounds) computeZIndexBounds();
    return --FLowZIndex;
}

// ---- keys ----

bool THTMLBaseFrameWindow::moveOrSizeSelection(int Key, Qt::KeyboardModifiers Modifiers)
{
    // False means that no controls are selected and the key belongs to the control. With controls
    // selected the result is true even when each of them is locked or not absolute, so that the
    // key is still taken.
    TWebBrowserEx* b = FWebBrowserEx1;
    if (b->SelectionType() != stControl) return false;
    const Qt::KeyboardModifiers mods = Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool horizontal = Key == Qt::Key_Left || Key == Qt::Key_Right;
    int step = 1;
    // Shift and Ctrl together move by one grid step, Shift alone resizes by one pixel, and other
    // combinations move by one pixel. With a grid width of 8, Ctrl+Shift+Left takes an element
    // from left 100 to 92.
    if (mods == (Qt::ShiftModifier | Qt::ControlModifier))
        step = horizontal ? designerOptions().DesignerOptGridSizeX.Value()
                          : designerOptions().DesignerOptGridSizeY.Value();
    const int sign = Key == Qt::Key_Left || Key == Qt::Key_Up ? -1 : 1;
    const bool resize = mods == Qt::ShiftModifier;
    const auto range = b->SelectionControls();
    bool changed = false;
    // The unit is opened before the loop and lives until the method returns, so the changes to all
    // the selected elements and the growth of their container fall within it.
    TDesignerUndoUnit unit(b, kMoveSizeUnit);
    for (int i = 0; i < range->length(); ++i) {
        THTMLElement* e = range->item(i);
        if (isLocked(e)) continue;
        THTMLStyle s = e->style();
        if (resize) {
            // The size stops at 0: an element that is 0 wide and is shrunk by one more pixel stays
            // at 0 rather than getting a negative width.
            const int size = std::max(0, currentExtent(b, e, horizontal) + sign * step);
            if (!horizontal) s.setPixelHeight(size);
            else if (e->isTag("table")) {
                // A table takes its width from the attribute. A pixel width in the style has to
                // follow, because currentExtent reads the style first: with the style left at
                // 200px, each further key press would start again from 200.
                e->setAttribute(u"width"_s, QString::number(size));
                if (s.width().endsWith(u"px"_s, Qt::CaseInsensitive)) s.setPixelWidth(size);
            } else s.setPixelWidth(size);
            FireResizeEvent(e);
            changed = true;
        } else if (s.position().compare(u"absolute"_s, Qt::CaseInsensitive) == 0) {
            if (horizontal) s.setPixelLeft(s.pixelLeft() + sign * step);
            else s.setPixelTop(s.pixelTop() + sign * step);
            changed = true;
        }
    }
    // The container grows after the whole selection has been changed, so that it is fitted once to
    // the final places of the elements.
    if (changed)
        GrowContainerToFitRange(
            b, nullptr, range.get(), [this](THTMLElement* e, bool& g) { return IsDropContainer(e, g); }, true);
    return true;
}

void THTMLBaseFrameWindow::OnKeyDown(QKeyEvent* Key, bool& Handled)
{
    const int key = Key->key();
    // Only these three modifiers count. Qt may also report the keypad modifier with the arrow
    // keys, and without the mask a plain arrow could pass for a modified one.
    const Qt::KeyboardModifiers mods = Key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // A plain arrow key, or one pressed without a control selection, is left unhandled, so the
        // control moves the caret as usual.
        if (mods != Qt::NoModifier && moveOrSizeSelection(key, mods)) {
            FWebBrowserEx1->Refresh();
            Handled = true;
        }
        break;
    case Qt::Key_Insert:
        if (mods != Qt::NoModifier) break;
        FUpdatingOverwrite = true;
        try {
            // This is a reference to the shared option, so the assignment changes the setting for
            // all the editors. If InsertMode goes from true to false, false is sent as the
            // overwrite state, and the control's own handling of the key then turns overwriting
            // on.
            bool& insert = kx::editorEnvironmentOptions().InsertMode;
            insert = !insert;
            // The other editors hear of it; this frame ignores it while the
            // flag is set.
            TEnvironmentOptions::Changed(nullptr);
            // The control's overwrite state before the key; its own handling
            // of the key then turns it to what the option says.
            FWebBrowserEx1->Exec(IDM_OVERWRITE, insert);
        } catch (...) {
            // The flag is cleared on the failing path as well. If it stayed set,
            // EditorOptionsChanged would return at once and this frame would ignore later option
            // changes.
            FUpdatingOverwrite = false;
            throw;
        }
        FUpdatingOverwrite = false;
        break;
    case Qt::Key_F1: InvokeHelp(); break;
    case Qt::Key_F12: kx::ViewToggleForm(); break;
    default: break;
    }
}

void THTMLBaseFrameWindow::OnKeyUp(QKeyEvent* Key)
{
    // The navigation keys leave the timer alone here; a selection they change is reported through
    // OnSelectionChange, which starts it.
    switch (Key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: return;
    default: HTMLDesignerCommands()->StartSelectionTimer();
    }
}

void THTMLBaseFrameWindow::OnPreprocessMessage(TWebBrowserEx*, QKeyEvent* Msg, bool& Handled)
{
    if (!Msg || Msg->type() != QEvent::KeyPress || Msg->key() != Qt::Key_Escape) return;
    // Escape first selects the parent, and the key is consumed when that works. On a content page
    // it is also consumed when the selected control's parent is not editable, so the control does
    // not act on it there. In the remaining cases the control gets the key.
    if (NavigateToParent(FWebBrowserEx1)) {
        Handled = true;
        return;
    }
    if (IsContentPage() && FWebBrowserEx1->GetCurrentElementType() == cetControl) {
        THTMLElement* current = FWebBrowserEx1->GetCurrentElement();
        THTMLElement* parent = current ? current->parentElement() : nullptr;
        if (parent && !GetIsEditableElement(parent)) Handled = true;
    }
}

void THTMLBaseFrameWindow::EditorOptionsChanged(TComponent*)
{
    // OnKeyDown sends its own overwrite state while the flag is set; acting on the notification
    // here as well would send the opposite one, and the control's handling of the key would then
    // turn it the wrong way.
    if (FUpdatingOverwrite || FWebBrowserEx1->UserMode()) return;
    try {
        FWebBrowserEx1->Exec(IDM_OVERWRITE, !kx::editorEnvironmentOptions().InsertMode);
    } catch (const std::exception&) {
        // The overwrite mode stays as it was.
    }
}

// ---- selection and focus ----

void THTMLBaseFrameWindow::OnSelectionChange()
{
    if (!FindViewFrame(this)) return;
    // The cached state was saved for the previous selection. Clearing the flag makes
    // CommandUpdaterGetActionState step aside until a new state is saved.
    FHaveAbsolutePositionEnabled = false;
    THTMLDesignerCommands* commands = HTMLDesignerCommands();
    QWidget* focus = QApplication::focusWidget();
    // With the focus inside this browser a running timer is stopped first, so that the start below
    // begins a new wait and the update follows the last of several quick changes.
    if (focus && FWebBrowserEx1->Widget() && FWebBrowserEx1->Widget()->isAncestorOf(focus))
        commands->StopSelectionTimer();
    if (commands->WebBrowser() == FWebBrowserEx1) commands->StartSelectionTimer();
    HideEditFocusRect();
    const TCurrentElementType type = FWebBrowserEx1->GetCurrentElementType();
    if (type != cetCaret && type != cetText) return;
    THTMLElement* e = FWebBrowserEx1->GetCurrentElement();
    while (e && !e->isBody() && !HasLayout(e)) e = e->parentElement();
    // The climb ends at the nearest element with a layout of its own. A caret directly in the body
    // therefore gets no rectangle, and neither does one in an element that may not be edited.
    if (e && !e->isBody() && GetIsEditableElement(e)) DisplayEditFocusRect(e);
}

// The browser's changes reach the frame through posted events, which may
// arrive after the host has freed the application's components at its
// shutdown: they restart the commands' timer when the commands are there,
// and never make them anew.
void THTMLBaseFrameWindow::OnControlSelect()
{
    if (THTMLDesignerCommands* commands = HTMLDesignerCommandsMade()) {
        commands->StopSelectionTimer();
        commands->StartSelectionTimer();
    }
}

void THTMLBaseFrameWindow::OnChange()
{
    if (THTMLDesignerCommands* commands = HTMLDesignerCommandsMade()) commands->StartSelectionTimer();
}

void THTMLBaseFrameWindow::OnEnter()
{
    if (const IPtr<IOTAPaletteServices> palette = kx::PaletteServices())
        palette->SetPaletteState(u"HTMLDesignerActive"_s, true);
    HTMLDesignerCommands()->UpdateHTMLPalette();
}

void THTMLBaseFrameWindow::OnExit()
{
    // The timer is shared, so it is stopped only when the commands still work on this browser.
    // Otherwise it may already be serving the designer that was entered next.
    if (HTMLDesignerCommands()->WebBrowser() == FWebBrowserEx1) HTMLDesignerCommands()->StopSelectionTimer();
}

void THTMLBaseFrameWindow::OnBlur()
{
    if (FWebBrowserEx1->UserMode() || !FWebBrowserEx1->Document()) return;
    // The selection stays visible while another control has the focus.
    FWebBrowserEx1->Exec(IDM_KEEPSELECTION, true);
}

void THTMLBaseFrameWindow::OnControlEvent(int EventId, THTMLElement* Element, bool& Proceed)
{
    const auto isContainer = [this](THTMLElement* e, bool& g) { return IsDropContainer(e, g); };
    if (EventId == EVENT_CONTROLRESIZE || EventId == EVENT_CONTROLRESIZEEND) {
        bool grid = false;
        // A resized container is first fitted to its own children, so that it cannot end up
        // smaller than they need. The next call then fits the containers around it to the
        // element's resulting size, which is why the order matters.
        if (IsDropContainer(Element, grid)) GrowContainerAfterResize(FWebBrowserEx1, Element, isContainer);
        GrowContainerToFitElement(FWebBrowserEx1, nullptr, Element, isContainer, true);
        HTMLDesignerCommands()->StartSelectionTimer();
        return;
    }
    if (EventId == EVENT_CONTROLMOVESTART) {
        // Both branches refuse the control's move. For a locked element nothing takes its place,
        // while for the others the drag below is started.
        if (isLocked(Element)) {
            Proceed = false;
            return;
        }
        // The designer's own drag of the selection replaces the control's move.
        Proceed = false;
        int x = 0, y = 0;
        const QPoint cursor = QCursor::pos();
        x = cursor.x();
        y = cursor.y();
        // The cursor position is the starting value, and the call may adjust both coordinates
        // through its references before the drag begins from them.
        GetBeginOleDragScreenPos(x, y);
        BeginOleDrag(x, y);
    }
}

void THTMLBaseFrameWindow::BeginOleDrag(int X, int Y) { ::BeginOleDrag(FWebBrowserEx1, X, Y, DropAccess()); }

void THTMLBaseFrameWindow::DisplayFocusRect(THTMLElement* Element)
{
    HTMLDesignerCommands()->DisplayFocusRect(Element);
}
void THTMLBaseFrameWindow::HideFocusRect() { HTMLDesignerCommands()->HideFocusRect(); }
void THTMLBaseFrameWindow::DisplayEditFocusRect(THTMLElement* Element)
{
    HTMLDesignerCommands()->DisplayEditFocusRect(Element);
}
void THTMLBaseFrameWindow::HideEditFocusRect() { HTMLDesignerCommands()->HideEditFocusRect(); }

int THTMLBaseFrameWindow::SnapLeft(int X)
{
    THTMLEditHost* host = HTMLDesignerCommands()->HTMLEditHost();
    // Snap works on points, so the coordinate that is not wanted goes in as 0 and is thrown away.
    // With snapping off the value comes back unchanged.
    return host->SnapToGrid ? host->Snap(QPoint(X, 0)).x() : X;
}

int THTMLBaseFrameWindow::SnapTop(int Y)
{
    THTMLEditHost* host = HTMLDesignerCommands()->HTMLEditHost();
    return host->SnapToGrid ? host->Snap(QPoint(0, Y)).y() : Y;
}

// ---- documents ----

void THTMLBaseFrameWindow::InitializeDocumentEditingOptions(const std::shared_ptr<THTMLDocument>& Document,
                                                            TDocumentEditingOptions Options)
{
    if (!Document) return;
    TWebBrowserEx* b = FWebBrowserEx1;
    // The view-linked documents take their commands through the one
    // control here.
    const auto send = [b](int command, bool value) { OleCheck(b->Exec(command, value)); };
    // The browser's main document gets its fixed set of options and the Options argument is not
    // looked at, which is why InitializeLoadedDocumentEditingOptions can pass 0. The bits count
    // only for the other documents.
    if (Document == b->Document()) {
        if (InitializingBorders()) send(IDM_SHOWZEROBORDERATDESIGNTIME, true);
        HTMLDesignerCommands()->ShowGlyphs(b);
        send(IDM_MULTIPLESELECTION, true);
        send(IDM_LIVERESIZE, true);
        return;
    }
    // Options is a bit set in which each doced_ value is the number of a bit. Borders are shown if
    // the frame is initializing them or the updater reports the command as supported.
    if (Options & (1u << doced_CanShowBorders))
        if (InitializingBorders()
            || (HTMLDesignerCommands()->CommandUpdater()->CommandState(IDM_SHOWZEROBORDERATDESIGNTIME)
                & OLECMDF_SUPPORTED))
            send(IDM_SHOWZEROBORDERATDESIGNTIME, true);
    if (Options & (1u << doced_CanShowGlyphs)) HTMLDesignerCommands()->ShowGlyphs(b);
    if (Options & (1u << doced_IsContainer)) {
        send(IDM_MULTIPLESELECTION, true);
        send(IDM_LIVERESIZE, true);
        send(IDM_DISABLE_EDITFOCUS_UI, true);
    }
}

void THTMLBaseFrameWindow::InitializeLoadedDocumentEditingOptions()
{
    if (FWebBrowserEx1->UserMode()) return;
    InitializeDocumentEditingOptions(FWebBrowserEx1->Document(), 0);
}

void THTMLBaseFrameWindow::OnGetAmbientControlInfo(unsigned& Flags)
{
    Flags |= 0x2600; // resynchronize, no ActiveX download, no ActiveX run
}

void THTMLBaseFrameWindow::OnBeforeNavigate2(const QString&, bool&)
{
    // The settings are read anew before each navigation, so a change in the options takes effect
    // with the next page loaded. The address and the cancel flag are not used, and the navigation
    // goes ahead.
    const THTMLDesignerAddInOptions& options = designerOptions();
    FWebBrowserEx1->SetUseTheme(options.DesignerOptionsUseTheme.Value());
    FWebBrowserEx1->SetUseDivBlock(options.DesignerInsertDIVonReturn.Value());
}

// ---- the palette and insertion ----

void THTMLBaseFrameWindow::ToolSelected() { kx::SetPaletteSelectedTool(nullptr); }

void THTMLBaseFrameWindow::ExecutePaletteItem(const IPtr<IOTABasePaletteItem>& Item)
{
    // Only snippets can be inserted this way. Another kind of item, or a call made before the
    // insert control exists, does nothing and reports nothing.
    if (const IPtr<ISnippletItem> snippet = Supports<ISnippletItem>(Item))
        if (FHTMLInsertControl) FHTMLInsertControl->InsertControl(true, snippet->GetSnippletText(), false);
}

bool THTMLBaseFrameWindow::InsertCustomItem(bool DoIt, const IPtr<IHTMLEditorDropCustomItem>& Item,
                                            THTMLElement* Element, int X, int Y, bool& NotSnippet)
{
    // The palette tool is reached in two steps: the dropped item has to offer its selected tool,
    // and that tool has to be a snippet. If either step fails, the code goes on to the part for
    // other items.
    const IPtr<ISelectedToolCustomItem> selected = Supports<ISelectedToolCustomItem>(Item);
    const IPtr<IOTABasePaletteItem> tool = selected ? selected->GetSelectedTool() : nullptr;
    if (const IPtr<ISnippletItem> snippet = Supports<ISnippletItem>(tool)) {
        NotSnippet = false;
        return FHTMLInsertControl
               && FHTMLInsertControl->InsertControlAt(DoIt, snippet->GetSnippletText(), Element, X, Y);
    }
    NotSnippet = true;
    // For other items NotSnippet tells the caller that the insertion is not done here, so a real
    // insertion returns false. A trial call with DoIt false still asks the insert control, with an
    // empty text, whether the place would do.
    if (DoIt) return false;
    return FHTMLInsertControl && FHTMLInsertControl->InsertControlAt(false, QString(), Element, X, Y);
}

// The free function does the pasting and gets the frame's rules as callbacks, so pasted elements
// are tested and snapped by the same methods that serve drops and moves.
void THTMLBaseFrameWindow::PasteFromClipboard()
{
    ::PasteFromClipboard(
        FWebBrowserEx1, [this](THTMLElement* e) { return ElementSupportsAbsolutePosition(e); },
        [this](THTMLElement* e, bool& g) { return IsDropContainer(e, g); }, [this](int v) { return SnapLeft(v); },
        [this](int v) { return SnapTop(v); });
}
