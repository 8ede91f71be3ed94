// The Tag Editor window and its panels (see TagEditorForm.h).  The table
// rebuild is in TagEditorTables.cpp; the markup-parser side in
// TagEditorParse.cpp.
#include "webpagedesigner/TagEditorForm.h"

#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "DesignerLog.h"
#include "HTMLFormatMarkup.h"
#include "TagEditorParse.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/Faultwise.h"
#include "loom/Actions.h"
#include "webbrowser/MarkupWrappers.h"
#include "webbrowser/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::Literals::StringLiterals;

// The window shared by the functions below: InitializeTagEditor creates it on first use, and it is
// null again after FreeTagEditorFrm or the window's destructor.
TTagEditorFrm* TagEditorFrm = nullptr;

namespace {

const QString kTeBufferName = u"Kestrix_Internal_HTML_TagEditor"_s;
const QString kTeTagContext = u"Tag Context"_s;
const QString kTeBackground = u"backgroundColor"_s;

THTMLDesignerCommands* teCommands() { return HTMLDesignerCommands(); }

// The element's name with its scope prefix when its scope is not "HTML".
QString teScopedName(THTMLElement* E)
{
    const QString scope = E->scopeName();
    if (scope.compare(u"HTML"_s, Qt::CaseInsensitive) == 0) return E->tagName();
    return scope + u':' + E->tagName();
}

// The designer's markup of the element's own tag name, as the caption shows it.
QString teUpperTag(THTMLElement* E) { return E ? E->tagName() : QString(); }

struct teTDesignerEditControlImpl : TInterfacedObject, IDesignerEditControl {
    KX_INTERFACES(IDesignerEditControl)
    bool GetIsCodeEditor() override { return false; }
};

} // namespace

// ---- the edit control ----

TTagEditorEditControl::TTagEditorEditControl(TTagEditorPanel* Panel, const IPtr<IOTAEditView>& View)
    : TEditControl(nullptr, View), FPanel(Panel), FDesigner(new teTDesignerEditControlImpl)
{
    SetName(u"HTMLTagEditor"_s);
}

// The edited text is a piece of the page, so the page's state counts as well: true if the control,
// the view's module or the browser is modified. Without a frame the control alone decides.
bool TTagEditorEditControl::GetModified()
{
    if (TEditControl::GetModified()) return true;
    THTMLBaseFrameWindow* frame = FPanel ? FPanel->Frame() : nullptr;
    if (!frame) return false;
    if (THTMLViewFrame* view = FindViewFrame(frame); view && view->ModuleModified()) return true;
    return frame->BrowserModified();
}

int TTagEditorEditControl::GetInsertState()
{
    const int state = TEditControl::GetInsertState();
    // State 2 is replaced while the focus is elsewhere and the browser is in design mode; the
    // editor-wide insert option then gives 1 or 0. All other cases keep the control's own state.
    if (state != 2 || Focused()) return state;
    TWebBrowserEx* b = FPanel && FPanel->Frame() ? FPanel->Frame()->GetWebBrowserEx1() : nullptr;
    if (!b || b->UserMode()) return state;
    return kx::editorEnvironmentOptions().InsertMode ? 1 : 0;
}

IPtr<IDesignerEditControl> TTagEditorEditControl::DesignerEditControl() { return FDesigner; }

// ---- the drag object ----

TTagEditorDragObject::TTagEditorDragObject(TTagEditorFrm* Form)
{
    THTMLViewFrame* view = Form ? Form->HTMLViewFrame() : nullptr;
    // Returning here leaves FLimit empty, which Confine takes as "no limits".
    if (!view || !Form->Docked() || !view->Widget()) return;
    QRect r(view->Widget()->mapToGlobal(QPoint(0, 0)), view->Widget()->size());
    if (view->HTMLControlBar && view->HTMLControlBar->Widget() && view->HTMLControlBar->Widget()->isVisible())
        r.setTop(r.top() + view->HTMLControlBar->Widget()->height());
    // Five pixels are kept free at both sides: a view starting at x 100 and 400 wide ends at 499,
    // so x may run from 105 to 494. The top already lies below a visible control bar.
    FLimit = r.adjusted(5, 0, -5, 0);
}

QPoint TTagEditorDragObject::Confine(const QPoint& Screen) const
{
    // After MouseUp the drag is over and points pass through unchanged.
    if (FLimit.isEmpty() || FFinished) return Screen;
    return QPoint(qBound(FLimit.left(), Screen.x(), FLimit.right()), qBound(FLimit.top(), Screen.y(), FLimit.bottom()));
}

bool TTagEditorDragObject::MouseUp(bool HasTarget)
{
    FFinished = true;
    return HasTarget;
}

// ---- the window ----

TTagEditorFrm::TTagEditorFrm(THTMLViewFrame* Owner)
    : TDockableToolbarForm(Owner, u"HTMLTagEditor"_s), FHTMLViewFrame(Owner)
{
    // The tag editor docks into the Design view, not into the main window.
    UndockFromMainWindow();
    SetName(u"TagEditorFrm"_s);
    SetCaption(u"Tag Editor"_s);
    FOriginalCaption = Caption();
    Widget()->resize(Widget()->width(), 312);
    auto* bar = new QToolBar(Widget());
    Widget()->layout()->addWidget(bar);
    ActionList1 = new TActionList(this);
    ActionList1->SetName(u"ActionList1"_s);
    auto action = [this](const char* Name, const QString& Caption, int Image, std::function<void()> Run) {
        auto* a = new TAction(this);
        a->SetName(QString::fromLatin1(Name));
        a->SetCaption(Caption);
        a->SetHint(Caption);
        a->SetImageIndex(Image);
        a->OnExecute = [Run](TComponent*) { Run(); };
        ActionList1->AddAction(a);
        return a;
    };
    ZoomOutAction = action("ZoomOutAction", u"Zoom Out"_s, 1, [this] { ZoomOutActionExecute(); });
    ZoomInAction = action("ZoomInAction", u"Zoom In"_s, 0, [this] { ZoomInActionExecute(); });
    ZoomOutAction->OnUpdate = [this](TComponent*) { ZoomOutActionUpdate(); };
    ZoomInAction->OnUpdate = [this](TComponent*) { ZoomInActionUpdate(); };
    auto button = [bar](const char* Name, TAction* A) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(A->Caption());
        b->setToolTip(A->Hint());
        QObject::connect(b, &QToolButton::clicked, A, [A] {
            // Update runs first so that the action's enabled state fits the panel's present
            // element and zoom stack, not those of some earlier update.
            A->Update();
            A->Execute();
        });
        bar->addWidget(b);
        return b;
    };
    ZoomoutButton = button("ZoomoutButton", ZoomOutAction);
    ZoomInButton = button("ZoomInButton", ZoomInAction);
    ErrorParserTimer = new QTimer(this);
    ErrorParserTimer->setInterval(500);
    QObject::connect(ErrorParserTimer, &QTimer::timeout, this, [this] { ErrorParserTimerTimer(); });
}

TTagEditorFrm::~TTagEditorFrm()
{
    // The panel can outlive this window, so it gives back the status bar and forgets the window
    // before its widget is taken out.
    if (TTagEditorPanel* p = FActiveTagEditor.data()) {
        p->RestoreStatus();
        p->SetTagEditorFrm(nullptr);
        // The panel belongs to its frame: it leaves the window.
        if (p->Widget()) {
            p->Widget()->hide();
            // Qt deletes child widgets with their parent; without this the panel's widget would go
            // down with the window.
            p->Widget()->setParent(nullptr);
        }
    }
    // FreeTagEditorFrm has already cleared the global when it deletes the window. This covers a
    // deletion by another way, which would leave the pointer dangling.
    if (::TagEditorFrm == this) ::TagEditorFrm = nullptr;
}

// Changes the panel shown in the window. The old panel gives back the status bar and is hidden,
// though its widget stays a child of the window. For the new one the order counts: Setup creates
// the buffer, and SetFileName does nothing until there is one.
void TTagEditorFrm::SetActiveTagEditor(TTagEditorPanel* Panel)
{
    if (FActiveTagEditor.data() == Panel) return;
    if (TTagEditorPanel* old = FActiveTagEditor.data()) {
        old->RestoreStatus();
        if (old->Widget()) old->Widget()->hide();
    }
    FActiveTagEditor = Panel;
    if (!Panel) return;
    if (Panel->Widget()) {
        Panel->Widget()->setParent(Widget());
        Widget()->layout()->addWidget(Panel->Widget());
    }
    Panel->SetTagEditorFrm(this);
    Panel->Setup();
    Panel->SetFileName(FFileName);
    if (Panel->Widget()) {
        Panel->Widget()->show();
        Panel->Widget()->raise();
    }
    if (Panel->TagEditor() && FHTMLViewFrame) Panel->TagEditor()->PopupMenu = FHTMLViewFrame->LocalMenu;
}

void TTagEditorFrm::SetFileName(const QString& FileName)
{
    // The name is also kept here, so that a panel activated later receives it in
    // SetActiveTagEditor.
    FFileName = FileName;
    if (TTagEditorPanel* p = FActiveTagEditor.data()) p->SetFileName(FileName);
}

void TTagEditorFrm::Reset()
{
    if (TTagEditorPanel* p = FActiveTagEditor.data()) p->Reset();
}

void TTagEditorFrm::Disconnect()
{
    if (TTagEditorPanel* p = FActiveTagEditor.data()) p->DisconnectTagEditor();
}

void TTagEditorFrm::ResetCaption() { SetCaption(FOriginalCaption); }

// Paste and select all are offered whenever the panel has a view, copy, cut and delete with a
// valid block. Undo follows the buffer's modified flag, not a count of undo steps. Read-only is
// tested in EditAction, not here.
unsigned TTagEditorFrm::GetEditState()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    if (!p || !p->EditView()) return 0;
    unsigned states = esCanSelectAll | esCanPaste;
    const IPtr<IOTAEditBlock> block = p->EditView()->GetBlock();
    if (block && block->GetIsValid()) states |= esCanCopy | esCanCut | esCanDelete;
    if (p->EditBuffer() && p->EditBuffer()->IsModified()) states |= esCanUndo;
    return states;
}

// The numbers are 0 undo, 2 cut, 3 copy, 4 paste, 5 delete and 6 select all. False means there is
// no view to act on; a number without an effect still returns true.
bool TTagEditorFrm::EditAction(int Action)
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    if (!p || !p->EditView()) return false;
    const IPtr<TEditView> view = p->EditView();
    const IPtr<TEditBuffer> buffer = p->EditBuffer();
    const IPtr<IOTAEditBlock> block = view->GetBlock();
    const bool selected = block && block->GetIsValid();
    switch (Action) {
    case 0: buffer->Undo(); break;
    case 1: break; // the private buffer keeps no redo
    case 2:
    case 3:
        if (selected) QApplication::clipboard()->setText(block->GetText());
        // On a read-only buffer cut does no more than copy: the clipboard is already filled, and
        // the block stays.
        if (Action == 2 && selected && !buffer->GetIsReadOnly()) DeleteBlock(view->Kernel());
        break;
    case 4:
        if (!buffer->GetIsReadOnly()) {
            // The block goes first, so that the pasted text takes its place.
            if (selected) DeleteBlock(view->Kernel());
            view->TypeText(QApplication::clipboard()->text());
        }
        break;
    case 5:
        if (selected && !buffer->GetIsReadOnly()) DeleteBlock(view->Kernel());
        break;
    case 6: {
        const int lines = qMax(1, buffer->GetLinesInBuffer());
        view->Select(TOTAEditPos{1, 1}, view->OffsetToEditPos(buffer->Text().size()));
        Q_UNUSED(lines);
        break;
    }
    case 8: break; // the control's Elide(0): the host's folding, none here
    default: break;
    }
    if (p->TagEditor()) p->TagEditor()->Refresh();
    return true;
}

bool TTagEditorFrm::WindowCommand(int Command, int Param)
{
    // The edit window is found by climbing the owners from the form upwards; the first one met
    // gets the command.
    for (TComponent* c = Owner(); c; c = c->Owner())
        if (auto* w = dynamic_cast<TEditWindow*>(c)) return kx::sendWindowCommand(w, Command, Param);
    return false;
}

std::unique_ptr<TTagEditorDragObject> TTagEditorFrm::StartDock() { return std::make_unique<TTagEditorDragObject>(this); }

bool TTagEditorFrm::Docked() const { return Widget() && (IsDocked(Widget()) || Widget()->parentWidget()); }

void TTagEditorFrm::Hide()
{
    formHide();
    SetVisible(false);
}

void TTagEditorFrm::Close()
{
    formClose();
    SetVisible(false);
}

void TTagEditorFrm::formHide()
{
    if (TTagEditorPanel* p = FActiveTagEditor.data()) p->UnHookStatusBar();
}

void TTagEditorFrm::formClose()
{
    formHide();
    // Hide leaves this mark unset, so the view can tell a window closed by the user from one that
    // was just hidden.
    if (FHTMLViewFrame) FHTMLViewFrame->SetTagEditorClosedByUser(true);
}

void TTagEditorFrm::ZoomOutActionUpdate()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    THTMLElement* e = p ? p->GetActiveElement() : nullptr;
    // Body is the outermost element that can be reached by zooming out, hence no further step from
    // there.
    ZoomOutAction->SetEnabled(e && e->parentElement() && !e->isBody());
}

void TTagEditorFrm::ZoomInActionUpdate()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    ZoomInAction->SetEnabled(p && p->ZoomStackCount() > 0);
}

// Moves the editor to the parent of the active element. The element left behind goes onto the zoom
// stack, from which ZoomInActionExecute takes it back.
void TTagEditorFrm::ZoomOutActionExecute()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    THTMLElement* e = p ? p->GetActiveElement() : nullptr;
    if (!e || !e->parentElement() || e->isBody()) return;
    TWebBrowserEx* b = p->browser();
    p->PushZoom(e);
    // The focus comes before the pointer is moved: entering the editor runs TagEditorEnter, which
    // sets the pointers around the browser's current element and would otherwise undo the move.
    if (p->TagEditor()) p->TagEditor()->SetFocus();
    p->HighlightActiveElement(e, false, false);
    if (b && p->StartPointer()) b->MoveCaretToPointer(p->StartPointer());
    // GetActiveElement looks to the right of the start pointer, so placing it before the parent
    // makes the parent the active element that EditElement loads.
    p->StartPointer()->MoveAdjacentToElement(e->parentElement(), ELEM_ADJ_BeforeBegin);
    p->EditElement();
}

void TTagEditorFrm::ZoomInActionExecute()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    if (!p || p->ZoomStackCount() == 0) return;
    // Text not yet applied belongs to the element still active, so it is saved while the pointers
    // stand there.
    p->SaveTagEditor();
    p->FZooming = true;
    p->HighlightActiveElement(p->GetActiveElement(), false, false);
    // An entry whose element has left the page comes back as null and ends the step; it is off the
    // stack all the same.
    THTMLElement* e = p->PopZoom();
    if (!e || !p->StartPointer() || kx::web::Failed(p->StartPointer()->MoveAdjacentToElement(e, ELEM_ADJ_BeforeBegin)))
        return;
    if (TWebBrowserEx* b = p->browser()) b->MoveCaretToPointer(p->StartPointer());
    p->EditElement();
    teCommands()->HTMLSelectionManager()->UpdatePropertyInspector();
}

// Stopping first starts the wait anew, so a run of changes less than half a second apart leads to
// one parse after the last of them.
void TTagEditorFrm::StartErrorParser()
{
    ErrorParserTimer->stop();
    ErrorParserTimer->start();
}

void TTagEditorFrm::StopErrorParser() { ErrorParserTimer->stop(); }

void TTagEditorFrm::ErrorParserTimerTimer()
{
    // The timer repeats by itself; stopping it makes each start lead to a single parse.
    ErrorParserTimer->stop();
    TTagEditorPanel* p = FActiveTagEditor.data();
    if (!Visible() || !p || !p->FParsing || !p->EditBuffer()) return;
    // Standard exceptions are logged here because this runs from a timer, and Qt does not support
    // exceptions passing through its event loop.
    try {
        const TOTAErrors errors = p->FParsing->GetErrors(p->EditBuffer()->GetFileName());
        kx::UpdateErrorMarks(errors, p->EditBuffer().get(), true);
    } catch (const std::exception& e) {
        qCWarning(lcWebPageDesigner) << "tag editor error marks:" << e.what();
    }
    if (p->TagEditor()) p->TagEditor()->Refresh();
}

// View matters on the call that creates the window. Later calls return the same window, still
// owned by the view it was made for.
TTagEditorFrm* InitializeTagEditor(THTMLViewFrame* View)
{
    if (!::TagEditorFrm) ::TagEditorFrm = new TTagEditorFrm(View);
    return ::TagEditorFrm;
}

// The global is cleared before the delete, so code reached from the destructor does not find a
// window half taken down.
void FreeTagEditorFrm() { delete std::exchange(::TagEditorFrm, nullptr); }

THTMLElement* TagEditorActiveElement(bool* HasFocus)
{
    TTagEditorPanel* p = ::TagEditorFrm ? ::TagEditorFrm->ActiveTagEditor() : nullptr;
    if (HasFocus) *HasFocus = p && p->HasFocus();
    return p ? p->GetActiveElement() : nullptr;
}

QString TagEditorHighlight(THTMLElement* Element)
{
    return Element ? Element->runtimeStyle().value(kTeBackground).toString() : QString();
}

// ---- the panel ----

TTagEditorPanel::TTagEditorPanel(THTMLBaseFrameWindow* Owner)
    : TWinControl(Owner, new QWidget), FFrame(Owner), FParsing(std::make_unique<kx::designer::TTagEditorParsing>())
{
    SetName(u"TagEditorPanel"_s);
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    Widget()->hide();
    FParsing->ContextTagName = [this] { return GetActiveTagName(); };
    // Several panels can exist, but just the one shown in the window may parse.
    FParsing->MayParse = [this] { return FTagEditorFrm && FTagEditorFrm->ActiveTagEditor() == this; };
}

TTagEditorPanel::~TTagEditorPanel()
{
    // A unit still open would otherwise go on collecting the page's later changes under the tag
    // editor's undo step.
    if (FUndoOpen)
        if (TWebBrowserEx* b = browser()) b->UndoManager().EndUndoUnit();
    FZoomStack.clear();
    delete std::exchange(FTagEditEventHandler, nullptr);
    FParsing.reset();
    // The handlers capture this panel. They are taken off before the control is deleted, so that a
    // late change or exit event does not run in a panel already being destroyed.
    if (FTagEditor) {
        UnHookStatusBar();
        FTagEditor->OnChange = nullptr;
        FTagEditor->OnEnter = nullptr;
        FTagEditor->OnExit = nullptr;
        FTagEditor->OnKeyPress = nullptr;
        FTagEditor->OnCodeCompletion = nullptr;
        FTagEditor->OnNavigate = nullptr;
        FTagEditor->OnCodeTemplate = nullptr;
    }
    delete std::exchange(FEditorWidget, nullptr); // takes the edit control with it
    FTagEditor = nullptr;
    FEditView = nullptr;
    // The buffer is closed last, when the control and the view working on it have been let go.
    if (FEditBuffer) kx::closePrivateBuffer(FEditBuffer);
    FEditBuffer = nullptr;
}

TWebBrowserEx* TTagEditorPanel::browser() const { return FFrame ? FFrame->GetWebBrowserEx1() : nullptr; }

// Builds the buffer, the view on it, the control on the view and the widget around them, in that
// order. Later calls return at once, so a panel keeps its editor from its first activation until
// it is destroyed.
void TTagEditorPanel::Setup()
{
    if (FTagEditor) return;
    FTagName.clear();
    FEditBuffer = kx::newPrivateBuffer(kTeBufferName + u".htm"_s);
    FEditView = IPtr<TEditView>(FEditBuffer->View(0));
    FParsing->SetErrorView(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(FEditView.get())));
    auto control = std::make_unique<TTagEditorEditControl>(
        this, IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(FEditView.get())));
    // The control itself passes to the editor widget below. This plain pointer is good until that
    // widget is deleted.
    FTagEditor = control.get();
    FTagEditor->ShowModifiedLines = false;
    FTagEditor->Highlighter = u"HIGHLITE.HTML"_s;
    FTagEditor->BracketPairs = kx::editorBracketPairs();
    FEditorWidget = new TEditorWidget(FEditView, std::move(control), Widget());
    FEditorWidget->setObjectName(u"HTMLTagEditor"_s);
    Widget()->layout()->addWidget(FEditorWidget);
    // The template command is the hook as it stands now: one installed
    // later does not reach this panel, and without one there are none.
    const std::function<void(QObject*)> hook = kx::InvokeCodeTemplate();
    FTagEditor->OnCodeTemplate = [hook](QObject* Sender) {
        if (hook) hook(Sender);
    };
    FTagEditor->OnCodeCompletion = [this](QObject* Sender, QChar Key, int Flag) {
        return CodeCompletionEvent(Sender, Key, Flag);
    };
    FTagEditor->OnChange = [this](QObject*) { TagEditorChange(); };
    FTagEditor->OnEnter = [this](QObject*) { TagEditorEnter(); };
    FTagEditor->OnExit = [this](QObject*) { TagEditorExit(); };
    FTagEditor->OnKeyPress = [this](QObject*, QChar& Key) { TagEditorKeyPress(Key); };
    FTagEditor->OnNavigate = [this](QObject*, bool Forward) { Navigate(Forward); };
    THTMLViewFrame* view = FindViewFrame(FFrame);
    // Without an edit window there is neither an event handler to add nor a status bar to take
    // over; the editor works without them. The handler is deleted by the panel's destructor.
    if (TEditWindow* window = view ? view->GetEditWindow() : nullptr) {
        FTagEditEventHandler = new TTagEditEventHandler(window);
        FTagEditEventHandler->EditControl = FTagEditor;
        window->AddCustomEditEventHandler(FTagEditEventHandler);
        HookStatusBar();
    }
}

void TTagEditorPanel::SetFileName(const QString& FileName)
{
    if (!FEditBuffer) return;
    // The page's bare file name goes behind the internal prefix, so the buffer name ends in the
    // page's extension: a page index.aspx gives a name ending in "index.aspx". The formatter and
    // the parser are given this name.
    FEditBuffer->SetFileName(kTeBufferName + QFileInfo(FileName).fileName());
}

// Tells whether an element may be replaced together with its own tags. For html, body and table
// columns the answer is no, which leaves their content to be edited.
bool TTagEditorPanel::CanUpdateOuterHTML(THTMLElement* Element) const
{
    return Element && !Element->isHtml() && !Element->isBody() && !Element->isTableCol();
}

// These parts have no meaning outside a table, and an HTML parser drops their tags when they stand
// alone. updateOuterHTMLImpl therefore sends them to UpdateTableTags.
bool TTagEditorPanel::IsTableTag(THTMLElement* Element)
{
    return Element && (Element->isTableCell() || Element->isTableSection() || Element->isTableCol()
                       || Element->isTableRow() || Element->isTableCaption());
}

QByteArray TTagEditorPanel::GetTagEditorMarkup(THTMLElement* Element)
{
    if (!Element) return {};
    // Content alone is shown when the element's own tags cannot be replaced; TagEditorChange makes
    // the same choice when it writes the text back.
    if (!CanUpdateOuterHTMLVirtual(Element)) return Element->innerHTML().toUtf8();
    if (!Element->isTextArea()) return Element->outerHTML().toUtf8();
    // The text goes back into markup when the text is applied: "&" and "<"
    // as character references, so "a < b" stays text.
    const QString outer = Element->outerHTML();
    // The start tag is kept as it is, up to the first ">", and the rest is rebuilt: for <textarea
    // rows="2"> the escaped text and a fresh end tag follow.
    const QString start = outer.left(outer.indexOf(u'>') + 1);
    return (start + kx::designer::escapeTextAreaText(Element->innerText()) + u"</textarea>"_s).toUtf8();
}

// Tells whether the text must be locked. User mode locks it in any case. Otherwise, unless the
// options allow editing ASP.NET tags, a prefixed element is locked, and so is one whose content's
// first open tag is a server control.
bool TTagEditorPanel::MarkReadOnly(THTMLElement* Element)
{
    TWebBrowserEx* b = browser();
    if (b && b->UserMode()) return true;
    if (!Element) return false;
    if (designerOptions().DesignerAllowEditingASPNETTags.Value()) return false;
    // FTagName holds a colon when the scope is not HTML, as in "asp:Label". It must be set before
    // this call, as UpdateTagEditor does.
    if (FTagName.contains(u':')) return true;
    const QString file = FTagEditorFrm ? FTagEditorFrm->FileName() : QString();
    FFoundASPTag = kx::designer::firstOpenTagIsServerControl(Element->innerHTML(), file.isEmpty() ? u"page.aspx"_s : file);
    return FFoundASPTag;
}

// Pointers belong to the document they were made for. Once the browser shows another one they must
// be dropped, not moved. Having no pointers does not count as stale.
bool TTagEditorPanel::pointersStale() const
{
    TWebBrowserEx* b = browser();
    return FStartPointer && (!b || FStartPointer->Document() != b->Document());
}

void TTagEditorPanel::SetMarkupPointers(THTMLElement* Element)
{
    TWebBrowserEx* b = browser();
    if (!b || !Element) return;
    if (pointersStale()) ResetMarkupPointers();
    if (!FStartPointer) {
        FStartPointer = b->MarkupServices().CreateMarkupPointer();
        FEndPointer = b->MarkupServices().CreateMarkupPointer();
        // New pointers lean inwards: text inserted right at the element's edges stays outside the
        // pair. The gravity is set at creation and not when the pair is moved, so a later turn
        // outwards lasts.
        FStartPointer->SetGravity(POINTER_GRAVITY_Right);
        FEndPointer->SetGravity(POINTER_GRAVITY_Left);
    }
    FStartPointer->MoveAdjacentToElement(Element, ELEM_ADJ_BeforeBegin);
    FEndPointer->MoveAdjacentToElement(Element, ELEM_ADJ_AfterEnd);
}

void TTagEditorPanel::ResetMarkupPointers()
{
    FStartPointer.reset();
    FEndPointer.reset();
}

// The element is looked up from the start pointer at each call and not stored, because applying
// the text replaces elements. Callers must ask again after an update.
THTMLElement* TTagEditorPanel::GetActiveElement()
{
    if (!FStartPointer) return nullptr;
    TWebBrowserEx* b = browser();
    if (pointersStale()) {
        ResetMarkupPointers();
        return nullptr;
    }
    if (!FStartPointer->IsPositioned()) {
        THTMLElement* current = b->GetCurrentElement();
        if (!current || kx::web::Failed(FStartPointer->MoveAdjacentToElement(current, ELEM_ADJ_BeforeBegin)))
            return nullptr;
    }
    // Blank text the editor's formatting left before the element is passed.
    const TMarkupPointer::Ptr look = b->MarkupServices().CreateMarkupPointer();
    look->MoveToPointer(FStartPointer.get());
    for (int guard = 0; guard < 64; ++guard) {
        TMarkupContext context;
        // With false the pointer just looks at what lies to its right; it moves at the end of the
        // loop, once that is known to be blank text. A comment or other text ends the search, as
        // do 64 steps.
        if (kx::web::Failed(look->Right(false, &context))) break;
        if ((context.Type == CONTEXT_TYPE_EnterScope || context.Type == CONTEXT_TYPE_NoScope) && context.Element
            && !context.Element->isCommentElement())
            return context.Element;
        if (context.Type != CONTEXT_TYPE_Text || !context.Text.trimmed().isEmpty()) break;
        look->Right(true);
    }
    // Nothing usable was found to the right, so the element around the pointer is taken.
    return FStartPointer->CurrentScope();
}

bool TTagEditorPanel::HasFocus() const { return FTagEditor && FTagEditor->Focused(); }

QString TTagEditorPanel::GetActiveTagName()
{
    if (GetReadOnly()) return {};
    THTMLElement* E = GetActiveElement();
    if (!E) return {};
    // The name is that of the element around the typed text. When the whole element is in the
    // editor this is its parent, so for a TD in a row it is "TR"; when just the content is shown
    // it is the element itself.
    THTMLElement* named = CanUpdateOuterHTMLVirtual(E) && E->parentElement() ? E->parentElement() : E;
    return teScopedName(named);
}

bool TTagEditorPanel::GetReadOnly() { return !FTagEditor || FTagEditor->ReadOnly(); }

void TTagEditorPanel::SetReadOnly(bool Value)
{
    if (FTagEditor) FTagEditor->SetReadOnly(Value);
}

// Loads the element's markup into the editor and puts the pointers around it. Text not yet applied
// is lost here, so a caller that wants it must run SaveTagEditor before.
void TTagEditorPanel::UpdateTagEditor(THTMLElement* Element)
{
    if (!FTagEditorFrm || !FTagEditorFrm->Visible() || !FEditBuffer) return;
    TWebBrowserEx* b = browser();
    if (!b || !b->Document() || !Element) {
        FTagEditorFrm->ResetCaption();
        return;
    }
    stopErrorParser();
    THTMLDesignerCommands* cmds = teCommands();
    cmds->SetTagEditorUpdateNeeded(false);
    FAllowTagEditing = cmds->AllowTagEditing();
    // While this is set TagEditorChange ignores the changes made by loading. The former value is
    // put back afterwards, since a load may happen inside an update.
    const bool loading = std::exchange(FApplying, true);
    if (FAllowTagEditing) {
        FTagName = teScopedName(Element);
        const QByteArray markup = GetTagEditorMarkup(Element);
        FEditView->SetCursorPos(TOTAEditPos{1, 1});
        // The lock of the element shown before is lifted for the load; MarkReadOnly decides anew
        // once the text is in.
        FEditBuffer->SetIsReadOnly(false);
        QString text;
        if (!markup.isEmpty()) {
            int caret = 0;
            text = QString::fromUtf8(
                kx::designer::formatMarkupText(FEditBuffer->GetFileName(), QString::fromUtf8(markup), nullptr, caret));
        }
        FEditBuffer->SetText(text);
        // Without this an undo in the editor could bring back the text of the element shown
        // before.
        FEditBuffer->ClearUndo();
        FEditView->SetCursorPos(TOTAEditPos{1, 1});
        if (MarkReadOnly(Element)) FEditBuffer->SetIsReadOnly(true);
        FEditBuffer->SetModified(false);
        SetMarkupPointers(Element);
        // During an open undo unit the pointers must lean outwards, as TagEditorEnter sets them.
        // SetMarkupPointers may just have made a new pair that leans inwards.
        if (FUndoOpen && FStartPointer) {
            FStartPointer->SetGravity(POINTER_GRAVITY_Left);
            FEndPointer->SetGravity(POINTER_GRAVITY_Right);
        }
    } else {
        FTagName.clear();
        FEditBuffer->SetIsReadOnly(false);
        FEditBuffer->SetText(QString());
        FEditBuffer->ClearUndo();
        FEditBuffer->SetIsReadOnly(true);
        FEditBuffer->SetModified(false);
    }
    FApplying = loading;
    const QString format = u"%1 - %2 <%3>"_s;
    if (THTMLElement* parent = Element->parentElement()) {
        // The caption names the parent as the context, except below html: for the body it shows
        // <BODY> itself.
        if (parent->isHtml())
            FTagEditorFrm->SetCaption(format.arg(FTagEditorFrm->OriginalCaption(), kTeTagContext, teUpperTag(Element)));
        else FTagEditorFrm->SetCaption(format.arg(FTagEditorFrm->OriginalCaption(), kTeTagContext, teUpperTag(parent)));
    }
    if (FTagEditor) FTagEditor->Refresh();
    startErrorParser();
}

void TTagEditorPanel::DesignerChanged(THTMLElement* Element)
{
    UpdateTagEditor(Element);
    // A change coming from the designer ends the path the user zoomed along. EditElement keeps the
    // stack, because the zoom steps load through it.
    FZoomStack.clear();
}

void TTagEditorPanel::EditElement()
{
    THTMLElement* e = GetActiveElement();
    UpdateTagEditor(e);
    HighlightActiveElement(e, true, false);
    teCommands()->HTMLSelectionManager()->UpdatePropertyInspector();
}

// Empties the editor and gives back the status bar, whereas ResetTagEditor empties it and takes
// the status bar over.
void TTagEditorPanel::Reset()
{
    if (!FTagEditor || !FTagEditor->View) return;
    UnHookStatusBar();
    FTagName.clear();
    Clear();
}

void TTagEditorPanel::ResetTagEditor()
{
    Clear();
    HookStatusBar();
}

void TTagEditorPanel::Clear()
{
    if (!FEditBuffer) return;
    // Without this mark the empty text would count as the user's change, and TagEditorChange would
    // take the element out of the page.
    const bool applying = std::exchange(FApplying, true);
    const bool readOnly = FEditBuffer->GetIsReadOnly();
    FEditBuffer->SetIsReadOnly(false);
    FEditBuffer->SetText(QString());
    FEditBuffer->SetIsReadOnly(readOnly);
    FApplying = applying;
    if (FTagEditor) FTagEditor->Refresh();
}

void TTagEditorPanel::DisconnectTagEditor() { UnHookStatusBar(); }

void TTagEditorPanel::RestoreStatus() { UnHookStatusBar(); }

void TTagEditorPanel::HookStatusBar()
{
    THTMLViewFrame* view = FindViewFrame(FFrame);
    TEditWindow* window = view ? view->GetEditWindow() : nullptr;
    if (!FTagEditor || !window) return;
    FStatus = window->FindComponent(u"Status"_s);
    if (!FStatus) return;
    TCustomEditControl* holder = kx::statusBarControl(FStatus);
    // The former holder is remembered unless it is this editor already; otherwise hooking twice
    // would make the editor its own predecessor and the bar could not be given back.
    if (holder && holder != FTagEditor) FOldEditControl = holder;
    kx::setStatusBarControl(FStatus, FTagEditor);
}

void TTagEditorPanel::UnHookStatusBar()
{
    // The bar is given back if it still points to this editor; a control that has taken it over in
    // the meantime keeps it.
    if (FStatus && kx::statusBarControl(FStatus) == FTagEditor) kx::setStatusBarControl(FStatus, FOldEditControl.data());
    FOldEditControl = nullptr;
}

void TTagEditorPanel::MenuSearch()
{
    if (FTagEditor) FTagEditor->DoCommandExecute(u"SearchFind"_s);
}

void TTagEditorPanel::SearchIncremental()
{
    if (FTagEditor) FTagEditor->DoCommandExecute(u"SearchIncremental"_s);
}

void TTagEditorPanel::SearchAgain()
{
    if (FTagEditor) FTagEditor->DoCommandExecute(u"SearchAgain"_s);
}

void TTagEditorPanel::startErrorParser()
{
    if (FTagEditorFrm) FTagEditorFrm->StartErrorParser();
}

void TTagEditorPanel::stopErrorParser()
{
    if (FTagEditorFrm) FTagEditorFrm->StopErrorParser();
}

void TTagEditorPanel::TagEditorKeyPress(QChar&) { startErrorParser(); }

void TTagEditorPanel::TagEditorEnter()
{
    FZoomLevel = 0;
    FZooming = false;
    teCommands()->StopSelectionTimer();
    if (!FAllowTagEditing) return;
    TWebBrowserEx* b = browser();
    if (!b) return;
    // One undo unit covers the stay in the editor until TagEditorExit, so the page takes back the
    // changes made in it as one step. The flag keeps a second entry from opening another unit.
    if (!FUndoOpen) {
        b->UndoManager().BeginUndoUnit(u"TagEditorChanges"_s);
        FUndoOpen = true;
    }
    if (THTMLElement* current = b->GetCurrentElement()) SetMarkupPointers(current);
    if (FStartPointer) {
        // Leaning outwards, the pointers keep markup inserted at either edge between them, so the
        // next replacement removes all of it.
        FStartPointer->SetGravity(POINTER_GRAVITY_Left);
        FEndPointer->SetGravity(POINTER_GRAVITY_Right);
    }
    THTMLElement* active = GetActiveElement();
    FTableElement.reset();
    if (IsTableTag(active))
        for (THTMLElement* p = active->parentElement(); p; p = p->parentElement())
            if (p->isTable()) {
                // The nearest table is kept for a table part. self() gives a shared pointer, so
                // the table object stays alive even if it is taken out of the page.
                FTableElement = std::static_pointer_cast<THTMLElement>(p->self());
                break;
            }
    HighlightActiveElement(active, true, false);
}

void TTagEditorPanel::TagEditorExit()
{
    HighlightActiveElement(GetActiveElement(), false, false);
    if (std::exchange(FUndoOpen, false))
        if (TWebBrowserEx* b = browser()) b->UndoManager().EndUndoUnit();
    SaveTagEditor();
}

// Turns the editor's text into the designer's markup with the frame's help. HTML is assigned
// whether or not the text has errors; Check decides whether errors make the result false.
bool TTagEditorPanel::prepare(QString& HTML, bool Check)
{
    if (!FFrame || !FEditBuffer) return false;
    const IPtr<IOTASourceEditor> source(new TSourceEditor(FEditBuffer, FEditBuffer->GetFileName()));
    bool valid = true;
    // Warnings are switched on for this one run and off again on both ways out, also when
    // PrepareHTML throws.
    FFrame->SetPrepareWarnings(true);
    try {
        HTML = FFrame->PrepareHTML(source, 0, valid, nullptr);
    } catch (...) {
        FFrame->SetPrepareWarnings(false);
        throw;
    }
    const int errors = FFrame->LastPrepareErrors();
    FFrame->SetPrepareWarnings(false);
    if (!Check) return true;
    // An unexpected close tag, an attribute without a value, a server
    // control without runat: the designer keeps what it has.
    constexpr int refused = 512 | 32768 | 65536;
    // The flags are tested as bits: an error value of 513 holds 512 and is refused, while a value
    // of 1 passes as long as the text counts as valid.
    return valid && !(errors & refused);
}

// Applies the text to the page while the user types. Changes made by loading or clearing the
// editor are recognised by FApplying and ignored.
void TTagEditorPanel::TagEditorChange()
{
    if (FApplying) return;
    stopErrorParser();
    // The destructor restarts the error timer on every way out below, the early returns included.
    struct Restart {
        TTagEditorPanel* p;
        ~Restart() { p->startErrorParser(); }
    } restart{this};
    // While the completion list is open the word is unfinished, so nothing is applied yet.
    if (kx::designer::completionListVisible()) return;
    FZoomStack.clear();
    if (!FAllowTagEditing || GetReadOnly()) return;
    // A change is made with the focus in the editor: its entry opens the
    // undo unit and turns the pointers outwards.
    if (!FUndoOpen) TagEditorEnter();
    const bool applying = std::exchange(FApplying, true);
    try {
        THTMLElement* active = GetActiveElement();
        QString html;
        if (!prepare(html, true)) {
            // Refused text leaves the page as it was; the element just takes the error colour
            // until the text can be applied.
            HighlightActiveElement(active, true, true);
        } else if (active) {
            bool pending = false, cancelled = false;
            if (CanUpdateOuterHTMLVirtual(active)) UpdateOuterHTML(active, html, true, pending, cancelled);
            else UpdateInnerHTML(active, html, true, pending, cancelled);
            teCommands()->SetTagEditorUpdateNeeded(pending);
            // The element is looked up again because the update may have replaced the one in
            // active.
            if (!pending) HighlightActiveElement(GetActiveElement(), true, cancelled);
        }
    } catch (const std::exception& e) {
        qCWarning(lcWebPageDesigner) << "tag editor change not applied:" << e.what();
        if (FTagEditor) FTagEditor->SetFocus();
    } catch (...) {
        if (FTagEditor) FTagEditor->SetFocus();
    }
    FApplying = applying;
}

// Applies text that was marked as still to be written. Unlike TagEditorChange it does not hold
// back text with errors, since prepare is called without the check. The mark is cleared after a
// logged failure too, so the same text is not tried again.
void TTagEditorPanel::SaveTagEditor()
{
    THTMLElement* active = GetActiveElement();
    THTMLDesignerCommands* cmds = teCommands();
    if (!active || !cmds->TagEditorUpdateNeeded()) return;
    const bool applying = std::exchange(FApplying, true);
    try {
        QString html;
        prepare(html, false);
        bool pending = false, cancelled = false;
        if (CanUpdateOuterHTMLVirtual(active)) UpdateOuterHTML(active, html, false, pending, cancelled);
        else UpdateInnerHTML(active, html, false, pending, cancelled);
        HighlightActiveElement(GetActiveElement(), true, cancelled);
    } catch (const std::exception& e) {
        qCWarning(lcWebPageDesigner) << "tag editor text not saved:" << e.what();
    }
    FApplying = applying;
    cmds->SetTagEditorUpdateNeeded(false);
}

void TTagEditorPanel::BeginUpdate(THTMLElement* Element, const QString&, bool, bool& Cancel, bool& ReplaceWhole)
{
    Cancel = false;
    ReplaceWhole = false;
    // The highlight comes off before the element is changed; EndUpdate puts it on whatever element
    // is active afterwards.
    HighlightActiveElement(Element, false, false);
}

void TTagEditorPanel::EndUpdate(THTMLElement*) { HighlightActiveElement(GetActiveElement(), true, false); }

void TTagEditorPanel::UpdateOuterHTML(THTMLElement* Element, const QString& NewHTML, bool Flag, bool& Pending,
                                      bool& Cancelled)
{
    bool replaceWhole = false;
    BeginUpdate(Element, NewHTML, Flag, Cancelled, replaceWhole);
    THTMLElement* parent = nullptr;
    try {
        if (!Cancelled) updateOuterHTMLImpl(Element, NewHTML, Flag, Pending, parent);
    } catch (...) {
        // EndUpdate also runs when the replacement fails, so the highlight taken off by
        // BeginUpdate returns before the error goes on.
        Pending = false;
        EndUpdate(parent);
        throw;
    }
    Pending = false;
    EndUpdate(parent);
}

void TTagEditorPanel::updateOuterHTMLImpl(THTMLElement* Element, const QString& NewHTML, bool Flag, bool& Pending,
                                          THTMLElement*& Parent)
{
    TWebBrowserEx* b = browser();
    if (!b || !Element || !FStartPointer) return;
    if (IsTableTag(Element)) {
        // Table parts are handled apart, since their markup cannot be parsed without its table.
        UpdateTableTags(Element, NewHTML, Flag, Pending, Parent);
        return;
    }
    THTMLDesignerCommands* cmds = teCommands();
    const bool gridOff = Element->isHtml();
    if (gridOff) cmds->ShowGrid(false);
    Parent = Element->parentElement();
    const bool blank = NewHTML.trimmed().isEmpty();
    BeforeReplaceElement(Element, NewHTML, false);
    // Whatever lies between the two pointers goes, and the parsed markup is moved in at the start
    // pointer. Blank text skips the second half, so emptying the editor deletes the element.
    OleCheck(b->MarkupServices().Remove(FStartPointer.get(), FEndPointer.get()));
    TMarkupServices services(b);
    try {
        if (!blank) {
            OleCheck(services.ParseStringOnly(NewHTML));
            services.InsertPointer()->MoveToPointer(FStartPointer.get());
            OleCheck(services.Move());
        }
    } catch (...) {
        // AfterReplaceElement closes what BeforeReplaceElement began, also when parsing or moving
        // fails.
        AfterReplaceElement(Parent);
        throw;
    }
    AfterReplaceElement(Parent);
    if (!blank) {
        // When no new element can be selected, as with plain text, the selection is cleared.
        if (kx::web::Failed(services.SelectLeftElement(false))) b->ClearSelection();
        if (gridOff) cmds->ShowGrid(true);
        cmds->StartSelectionTimer();
    } else if (Parent) {
        cmds->StartSelectionTimer();
    }
}

void TTagEditorPanel::UpdateInnerHTML(THTMLElement* Element, const QString& NewHTML, bool Flag, bool& Pending,
                                      bool& Cancelled)
{
    if (!Element) return;
    bool replaceWhole = false;
    BeginUpdate(Element, NewHTML, Flag, Cancelled, replaceWhole);
    try {
        if (!Cancelled) {
            if (replaceWhole) {
                THTMLElement* parent = nullptr;
                updateOuterHTMLImpl(Element, NewHTML, Flag, Pending, parent);
            } else {
                BeforeReplaceElement(Element, NewHTML, true);
                THTMLElement* active = GetActiveElement();
                if (!active) active = Element;
                // Inside pre and textarea the text is put in as text; parsing it as markup could
                // turn its characters into tags.
                if (active->isTag("pre") || active->isTextArea()) active->setInnerText(NewHTML);
                else OleCheck(active->setInnerHTML(NewHTML));
                AfterReplaceElement(Element);
            }
        }
    } catch (...) {
        Pending = false;
        EndUpdate(Element);
        throw;
    }
    Pending = false;
    EndUpdate(Element);
}

void TTagEditorPanel::HighlightActiveElement(THTMLElement* Element, bool Highlight, bool Error)
{
    THTMLDesignerAddInOptions& o = designerOptions();
    // With the general highlight option off, a call gets past this line just for an error, and
    // then only if the error highlight is on.
    if (!(o.DesignerHighlightTagEditorTag.Value() || (o.DesignerUseErrorHighlight.Value() && Error))) return;
    if (!Element || Element->isBody() || Element->isHtml() || Element->isCommentElement()) return;
    // The colour is set while the editor has the focus; otherwise an empty value clears it. It
    // goes into the runtime style, from which TagEditorHighlight reads it.
    if (Highlight && FTagEditor && FTagEditor->Focused())
        Element->runtimeStyle().insert(kTeBackground, Error ? o.DesignerHighlightErrorColor.Value()
                                                          : o.DesignerHighlightColor.Value());
    else Element->runtimeStyle().insert(kTeBackground, QString());
}

bool TTagEditorPanel::CodeCompletionEvent(QObject* Sender, QChar Key, int Flag)
{
    if (GetReadOnly() || !GetActiveElement()) return false;
    // The enclosing tag must be set before the hook runs, so that the completion starts from the
    // element's place in the page and not from an empty context.
    kx::designer::setCompletionStartingTag(GetActiveTagName());
    return kx::InvokeCodeCompletion() ? kx::InvokeCodeCompletion()(Sender, Key, Flag) : false;
}

void TTagEditorPanel::Navigate(bool Forward)
{
    if (!FTagEditorFrm) return;
    TAction* a = Forward ? FTagEditorFrm->ZoomInAction : FTagEditorFrm->ZoomOutAction;
    // The enabled state is worked out again first, as it may date from another element or an older
    // zoom stack.
    a->Update();
    if (a->Enabled()) a->Execute();
}

void TTagEditorPanel::PushZoom(THTMLElement* Element)
{
    // The shared pointer keeps the element object alive on the stack even after the page has
    // dropped it; PopZoom then checks whether it is still in the page.
    if (Element) FZoomStack.append(std::static_pointer_cast<THTMLElement>(Element->self()));
}

THTMLElement* TTagEditorPanel::PopZoom()
{
    if (FZoomStack.isEmpty()) return nullptr;
    const std::shared_ptr<THTMLElement> e = FZoomStack.takeLast();
    // An element taken out of the page since is not zoomed back into.
    TWebBrowserEx* b = browser();
    if (!b || e->ownerDocument() != b->Document() || !b->Document()->contains(e.get())) return nullptr;
    // The plain pointer stays good after e is gone because the element was just found in the
    // document.
    return e.get();
}
