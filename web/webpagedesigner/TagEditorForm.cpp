// The Tag Editor's panels (see TagEditorForm.h): showing an element,
// applying the editor's changes, highlighting and completion.  The window
// is in TagEditorWindow.cpp, the table rebuild in TagEditorTables.cpp, the
// markup-parser side in TagEditorParse.cpp.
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
#include "hostdesign/FaultwiseIntf.h"
#include "loom/Actions.h"
#include "rtl/Exceptions.h"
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

namespace {

// Start of the edit buffer's file name. Setup appends ".htm" to it, and SetFileName later puts the
// page's own file name there instead.
const QString kTeBufferName = u"Kestrix_Internal_HTML_TagEditor"_s;
const QString kTeTagContext = u"Tag Context"_s;
const QString kTeBackground = u"backgroundColor"_s;

THTMLDesignerCommands* teCommands() { return HTMLDesignerCommands(); }

// The element's name with its scope prefix when its scope is not "HTML".
QString teScopedName(THTMLElement* E)
{
    // The colon matters to others: a scope "asp" on a tag "Button" gives "asp:Button", and
    // MarkReadOnly takes a colon in FTagName as the mark of a tag it must not let be edited.
    const QString scope = E->scopeName();
    if (scope.compare(u"HTML"_s, Qt::CaseInsensitive) == 0) return E->tagName();
    return scope + u':' + E->tagName();
}

// The designer's markup of the element's own tag name, as the caption shows it.
QString teUpperTag(THTMLElement* E) { return E ? E->tagName() : QString(); }

} // namespace

// ---- the panel ----

TTagEditorPanel::TTagEditorPanel(THTMLBaseFrameWindow* Owner)
    : TWinControl(Owner, new QWidget), FFrame(Owner), FParsing(std::make_unique<kx::designer::TTagEditorParsing>())
{
    SetName(u"TagEditorPanel"_s);
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    Widget()->hide();
    // Both callbacks hold this panel and ask for its state when called, not now. MayParse lets the
    // parser run only while this panel is the form's active editor, so a panel in the background
    // answers no.
    FParsing->ContextTagName = [this] { return GetActiveTagName(); };
    FParsing->MayParse = [this] { return FTagEditorFrm && FTagEditorFrm->ActiveTagEditor() == this; };
}

TTagEditorPanel::~TTagEditorPanel()
{
    // The undo unit is still open when the panel goes with the focus in its editor, since
    // TagEditorExit has not run. It is closed here so that the browser's undo manager is not left
    // inside it.
    if (FUndoOpen)
        if (TWebBrowserEx* b = browser()) b->UndoManager().EndUndoUnit();
    FZoomStack.clear();
    delete FTagEditEventHandler.data();
    FParsing.reset();
    // Without its editor widget the control is gone too (the host's window
    // tree went first, as when the host quits with the page still open).
    if (!FEditorWidget) FTagEditor = nullptr;
    // The handlers capture this panel. They come off before the widget is deleted, so that a focus
    // or change event raised while the control is torn down does not run into a panel already half
    // gone.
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
    if (FEditBuffer) {
        // The caret callbacks capture this panel too, so they are taken out of the buffer by their
        // cookies before the buffer is closed.
        FEditBuffer->CaretColChanged.Remove(FCaretColCookie);
        FEditBuffer->CaretLineChanged.Remove(FCaretLineCookie);
        kx::closePrivateBuffer(FEditBuffer);
    }
    FEditBuffer = nullptr;
}

TWebBrowserEx* TTagEditorPanel::browser() const { return FFrame ? FFrame->GetWebBrowserEx1() : nullptr; }

void TTagEditorPanel::Setup()
{
    // FTagEditor doubles as the mark that Setup has run, so a second call does nothing and the
    // callbacks below are not added twice.
    if (FTagEditor) return;
    FTagName.clear();
    FEditBuffer = kx::newPrivateBuffer(kTeBufferName + u".htm"_s);
    FEditView = IPtr<TEditView>(FEditBuffer->View(0));
    // The caret moving in the buffer restarts the error check, as a key
    // press does.
    FCaretColCookie = FEditBuffer->CaretColChanged.Add([this](TEditView*) { startErrorParser(); });
    FCaretLineCookie = FEditBuffer->CaretLineChanged.Add([this](TEditView*) { startErrorParser(); });
    FParsing->SetErrorView(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(FEditView.get())));
    // Ownership of the control moves into the TEditorWidget below, and FTagEditor is only a plain
    // pointer to it. That is why the destructor looks at FEditorWidget before it touches
    // FTagEditor.
    auto control = std::make_unique<TTagEditorEditControl>(
        this, IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(FEditView.get())));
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
    // Without a view frame or an edit window the editor still works, but it gets no custom event
    // handler and does not take over the status bar.
    THTMLViewFrame* view = FindViewFrame(FFrame);
    if (TEditWindow* window = view ? view->GetEditWindow() : nullptr) {
        FTagEditEventHandler = new TTagEditEventHandler(window);
        FTagEditEventHandler->EditControl = FTagEditor;
        window->AddCustomEditEventHandler(FTagEditEventHandler.data());
        HookStatusBar();
    }
}

void TTagEditorPanel::SetFileName(const QString& FileName)
{
    if (!FEditBuffer) return;
    // Only the last part of the path is used: "/site/page.aspx" gives
    // "Kestrix_Internal_HTML_TagEditorpage.aspx". The page's extension is kept, and the name is
    // later handed to the formatter and to PrepareHTML.
    FEditBuffer->SetFileName(kTeBufferName + QFileInfo(FileName).fileName());
}

bool TTagEditorPanel::CanUpdateOuterHTML(THTMLElement* Element) const
{
    // False for null. For html, body and table columns the whole element is not up for
    // replacement, only what is inside it.
    return Element && !Element->isHtml() && !Element->isBody() && !Element->isTableCol();
}

bool TTagEditorPanel::IsTableTag(THTMLElement* Element)
{
    // The table element itself is not in the set, only its parts. Null gives false, so a caller
    // may use the element without a further test once this returns true.
    return Element
           && (Element->isTableCell() || Element->isTableSection() || Element->isTableCol() || Element->isTableRow()
               || Element->isTableCaption());
}

QByteArray TTagEditorPanel::GetTagEditorMarkup(THTMLElement* Element)
{
    if (!Element) return {};
    // What is shown must match what is applied: inner markup here goes with UpdateInnerHTML, outer
    // markup with UpdateOuterHTML, and both sides choose by the same CanUpdateOuterHTMLVirtual.
    if (!CanUpdateOuterHTMLVirtual(Element)) return Element->innerHTML().toUtf8();
    if (!Element->isTextArea()) return Element->outerHTML().toUtf8();
    // The text goes back into markup when the text is applied: "&" and "<"
    // as character references, so "a < b" stays text.
    const QString outer = Element->outerHTML();
    // The start tag is everything up to and including the first ">". If that stands at index 18,
    // the first 19 characters are taken. With none found the index is -1 and the start is empty.
    const QString start = outer.left(outer.indexOf(u'>') + 1);
    return (start + kx::designer::escapeTextAreaText(Element->innerText()) + u"</textarea>"_s).toUtf8();
}

bool TTagEditorPanel::MarkReadOnly(THTMLElement* Element)
{
    TWebBrowserEx* b = browser();
    // The order of the tests decides: user mode makes the text read-only whatever else holds, and
    // the option to edit ASP.NET tags comes before both the colon test and the look inside the
    // element. FTagName must already be that of Element, as UpdateTagEditor sees to.
    if (b && b->UserMode()) return true;
    if (!Element) return false;
    if (designerOptions().DesignerAllowEditingASPNETTags.Value()) return false;
    if (FTagName.contains(u':')) return true;
    const QString file = FTagEditorFrm ? FTagEditorFrm->FileName() : QString();
    FFoundASPTag =
        kx::designer::firstOpenTagIsServerControl(Element->innerHTML(), file.isEmpty() ? u"page.aspx"_s : file);
    return FFoundASPTag;
}

bool TTagEditorPanel::pointersStale() const
{
    TWebBrowserEx* b = browser();
    // False also when there are no pointers at all, so callers test FStartPointer as well. When
    // pointers exist and this is false, the browser is known to be there.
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
        // Gravity is set on creation only. Turned inwards like this, markup inserted right at
        // either end falls outside the pair. TagEditorEnter turns both outwards for the time of
        // editing.
        FStartPointer->SetGravity(POINTER_GRAVITY_Right);
        FEndPointer->SetGravity(POINTER_GRAVITY_Left);
    }
    // The pair encloses the element with its own tags, which is the stretch updateOuterHTMLImpl
    // removes and fills again.
    FStartPointer->MoveAdjacentToElement(Element, ELEM_ADJ_BeforeBegin);
    FEndPointer->MoveAdjacentToElement(Element, ELEM_ADJ_AfterEnd);
}

void TTagEditorPanel::ResetMarkupPointers()
{
    FStartPointer.reset();
    FEndPointer.reset();
}

THTMLElement* TTagEditorPanel::GetActiveElement()
{
    // The element is found anew from the start pointer each time and not remembered, because
    // replacing its markup makes a new element in the same place. Callers that have changed the
    // page must ask again.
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
    // The search walks with a pointer of its own, so FStartPointer stays where the next
    // replacement needs it.
    look->MoveToPointer(FStartPointer.get());
    // With a line break and then a div after the pointer, the first round sees blank text and
    // steps over it, and the second sees the div and returns it. A comment, other text or the end
    // of a scope stops the search, and 64 rounds bound it.
    for (int guard = 0; guard < 64; ++guard) {
        TMarkupContext context;
        if (kx::web::Failed(look->Right(false, &context))) break;
        if ((context.Type == CONTEXT_TYPE_EnterScope || context.Type == CONTEXT_TYPE_NoScope) && context.Element
            && !context.Element->isCommentElement())
            return context.Element;
        if (context.Type != CONTEXT_TYPE_Text || !context.Text.trimmed().isEmpty()) break;
        look->Right(true);
    }
    // Nothing suitable followed, for instance because the element was emptied away, so the element
    // around the pointer is the answer.
    return FStartPointer->CurrentScope();
}

bool TTagEditorPanel::HasFocus() const { return FTagEditor && FTagEditor->Focused(); }

QString TTagEditorPanel::GetActiveTagName()
{
    if (GetReadOnly()) return {};
    THTMLElement* E = GetActiveElement();
    if (!E) return {};
    // When the editor shows the whole element, its text stands inside the parent, so the parent is
    // the context for completion. When only the inner markup is shown, the element itself is.
    THTMLElement* named = CanUpdateOuterHTMLVirtual(E) && E->parentElement() ? E->parentElement() : E;
    return teScopedName(named);
}

// A missing control counts as read-only, which spares the callers a test of their own.
bool TTagEditorPanel::GetReadOnly() { return !FTagEditor || FTagEditor->ReadOnly(); }

void TTagEditorPanel::SetReadOnly(bool Value)
{
    if (FTagEditor) FTagEditor->SetReadOnly(Value);
}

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
    // While FApplying is set, TagEditorChange ignores the buffer's changes, so loading text is not
    // taken for typing and written back to the page. The old value is put back afterwards, not
    // false, because this may run inside another update.
    const bool loading = std::exchange(FApplying, true);
    if (FAllowTagEditing) {
        FTagName = teScopedName(Element);
        const QByteArray markup = GetTagEditorMarkup(Element);
        FEditView->SetCursorPos(TOTAEditPos{1, 1});
        // The buffer may still be read-only from the element before. It is opened for the new text
        // and closed again below if MarkReadOnly asks for it.
        FEditBuffer->SetIsReadOnly(false);
        QString text;
        if (!markup.isEmpty()) {
            int caret = 0;
            text = QString::fromUtf8(
                kx::designer::formatMarkupText(FEditBuffer->GetFileName(), QString::fromUtf8(markup), nullptr, caret));
        }
        FEditBuffer->SetText(text);
        // Otherwise undo in the editor would bring back the text of the element shown before, and
        // that would be applied to this one.
        FEditBuffer->ClearUndo();
        FEditView->SetCursorPos(TOTAEditPos{1, 1});
        if (MarkReadOnly(Element)) FEditBuffer->SetIsReadOnly(true);
        FEditBuffer->SetModified(false);
        SetMarkupPointers(Element);
        // An open undo unit means the focus is in the editor. SetMarkupPointers may just have made
        // new pointers, which face inwards, so they are turned outwards again.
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
    // The caption names the context, not the element shown: for a cell it is the row. Only
    // directly below html is the element's own name used, and an element without a parent leaves
    // the caption as it was.
    if (THTMLElement* parent = Element->parentElement()) {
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
    // The trail of zoomed elements belongs to the former selection, so a change made in the
    // designer drops it. EditElement reloads without doing so.
    FZoomStack.clear();
}

void TTagEditorPanel::EditElement()
{
    THTMLElement* e = GetActiveElement();
    UpdateTagEditor(e);
    HighlightActiveElement(e, true, false);
    teCommands()->HTMLSelectionManager()->UpdatePropertyInspector();
}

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
    const bool applying = std::exchange(FApplying, true);
    // The read-only state is lifted just for emptying the buffer and then restored, and FApplying
    // keeps the empty text from being applied as a deletion of the element.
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
    // The former holder is noted only if it is another control. Hooking twice would otherwise
    // record this editor as its own predecessor, and UnHookStatusBar could not give the bar back.
    if (holder && holder != FTagEditor) FOldEditControl = holder;
    kx::setStatusBarControl(FStatus, FTagEditor);
}

void TTagEditorPanel::UnHookStatusBar()
{
    // The bar is given back only while it still points at this editor. If another control has
    // taken it since, it is left alone.
    if (FStatus && kx::statusBarControl(FStatus) == FTagEditor)
        kx::setStatusBarControl(FStatus, FOldEditControl.data());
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
    // TagEditorChange may call this again by hand, so the flag keeps one entry from opening a
    // second unit that nothing would close.
    if (!FUndoOpen) {
        b->UndoManager().BeginUndoUnit(u"TagEditorChanges"_s);
        FUndoOpen = true;
    }
    if (THTMLElement* current = b->GetCurrentElement()) SetMarkupPointers(current);
    if (FStartPointer) {
        // Turned outwards, the pointers keep markup inserted between them inside the pair, so the
        // next key press replaces all that the last one put in.
        FStartPointer->SetGravity(POINTER_GRAVITY_Left);
        FEndPointer->SetGravity(POINTER_GRAVITY_Right);
    }
    THTMLElement* active = GetActiveElement();
    FTableElement.reset();
    // The walk goes upwards and stops at the first table, so a cell of a nested table finds the
    // inner one. The shared pointer keeps that table alive even if it leaves the page.
    if (IsTableTag(active))
        for (THTMLElement* p = active->parentElement(); p; p = p->parentElement())
            if (p->isTable()) {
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

bool TTagEditorPanel::prepare(QString& HTML, bool Check)
{
    if (!FFrame || !FEditBuffer) return false;
    const IPtr<IOTASourceEditor> source(new TSourceEditor(FEditBuffer, FEditBuffer->GetFileName()));
    bool valid = true;
    FFrame->SetPrepareWarnings(true);
    try {
        HTML = FFrame->PrepareHTML(source, 0, valid, nullptr);
    } catch (...) {
        FFrame->SetPrepareWarnings(false);
        throw;
    }
    // The error bits are read before the warnings are switched off, and the switch is undone on
    // the throwing path as well.
    const int errors = FFrame->LastPrepareErrors();
    FFrame->SetPrepareWarnings(false);
    // Without Check the text is delivered whatever the errors were. SaveTagEditor uses it so and
    // ignores the result.
    if (!Check) return true;
    // An unexpected close tag, an attribute without a value, a server
    // control without runat: the designer keeps what it has.
    constexpr int refused = 512 | 32768 | 65536;
    // Error bits outside the mask do not refuse the text. 513 & refused leaves 512, so that is
    // turned down, while 1 & refused is 0 and passes if valid holds.
    return valid && !(errors & refused);
}

void TTagEditorPanel::TagEditorChange()
{
    if (FApplying) return;
    stopErrorParser();
    // The destructor restarts the error check on every way out below, early returns included.
    struct Restart {
        TTagEditorPanel* p;
        ~Restart() { p->startErrorParser(); }
    } restart{this};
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
            // A refused text leaves the page untouched and only colours the element as faulty. The
            // next change tries again with the whole text.
            HighlightActiveElement(active, true, true);
        } else if (active) {
            bool pending = false, cancelled = false;
            if (CanUpdateOuterHTMLVirtual(active)) UpdateOuterHTML(active, html, true, pending, cancelled);
            else UpdateInnerHTML(active, html, true, pending, cancelled);
            teCommands()->SetTagEditorUpdateNeeded(pending);
            if (!pending) HighlightActiveElement(GetActiveElement(), true, cancelled);
        }
    } catch (const std::exception& e) {
        // An exception ends here and is logged, since this runs from the control's change event.
        // Both handlers fall through to the line that restores FApplying.
        qCWarning(lcWebPageDesigner) << "tag editor change not applied:" << e.what();
        if (FTagEditor) FTagEditor->SetFocus();
    } catch (...) {
        qCWarning(lcWebPageDesigner) << "tag editor change not applied:" << currentExceptionText();
        if (FTagEditor) FTagEditor->SetFocus();
    }
    FApplying = applying;
}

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
    // The highlight is taken off the old element before it is replaced. EndUpdate then puts it on
    // whatever element stands there afterwards, which is why it ignores its argument.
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
        // Parent is filled in by reference, so it is known to the handler below even when the
        // replacement throws partway.
        if (!Cancelled) updateOuterHTMLImpl(Element, NewHTML, Flag, Pending, parent);
    } catch (...) {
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
    // Parts of a table take a path of their own, because an HTML parser drops a row or cell tag
    // that it meets outside a table.
    if (IsTableTag(Element)) {
        UpdateTableTags(Element, NewHTML, Flag, Pending, Parent);
        return;
    }
    THTMLDesignerCommands* cmds = teCommands();
    const bool gridOff = Element->isHtml();
    if (gridOff) cmds->ShowGrid(false);
    // The parent has to be read before the removal below, as the element no longer has its place
    // in the page afterwards.
    Parent = Element->parentElement();
    const bool blank = NewHTML.trimmed().isEmpty();
    BeforeReplaceElement(Element, NewHTML, false);
    // After the removal both pointers stand at the same spot. The new markup is parsed apart from
    // the page first and then moved to that spot. Blank text inserts nothing, so clearing the
    // editor deletes the element.
    OleCheck(b->MarkupServices().Remove(FStartPointer.get(), FEndPointer.get()));
    TMarkupServices services(b);
    try {
        if (!blank) {
            OleCheck(services.ParseStringOnly(NewHTML));
            services.InsertPointer()->MoveToPointer(FStartPointer.get());
            OleCheck(services.Move());
        }
    } catch (...) {
        AfterReplaceElement(Parent);
        throw;
    }
    AfterReplaceElement(Parent);
    if (!blank) {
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
                // The element is looked up again after BeforeReplaceElement, with the one passed
                // in as the fallback.
                THTMLElement* active = GetActiveElement();
                if (!active) active = Element;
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
    if (!(o.DesignerHighlightTagEditorTag.Value() || (o.DesignerUseErrorHighlight.Value() && Error))) return;
    if (!Element || Element->isBody() || Element->isHtml() || Element->isCommentElement()) return;
    // The colour goes into the runtime style, not the element's own style attribute, and only
    // while the editor has the focus. In all other cases it is blanked, even if Highlight was
    // asked for.
    if (Highlight && FTagEditor && FTagEditor->Focused())
        Element->runtimeStyle().insert(kTeBackground, Error ? o.DesignerHighlightErrorColor.Value()
                                                            : o.DesignerHighlightColor.Value());
    else Element->runtimeStyle().insert(kTeBackground, QString());
}

bool TTagEditorPanel::CodeCompletionEvent(QObject* Sender, QChar Key, int Flag)
{
    if (GetReadOnly() || !GetActiveElement()) return false;
    // The completion hook receives only the sender, key and flag, so the context tag has to be set
    // before it is called.
    kx::designer::setCompletionStartingTag(GetActiveTagName());
    return kx::InvokeCodeCompletion() ? kx::InvokeCodeCompletion()(Sender, Key, Flag) : false;
}

void TTagEditorPanel::Navigate(bool Forward)
{
    if (!FTagEditorFrm) return;
    TAction* a = Forward ? FTagEditorFrm->ZoomInAction : FTagEditorFrm->ZoomOutAction;
    // The action's enabled state is brought up to date first, as it may date from another element.
    a->Update();
    if (a->Enabled()) a->Execute();
}

void TTagEditorPanel::PushZoom(THTMLElement* Element)
{
    // The stack shares ownership, so an entry stays valid after its element has left the page.
    // PopZoom therefore checks whether it is still there.
    if (Element) FZoomStack.append(std::static_pointer_cast<THTMLElement>(Element->self()));
}

THTMLElement* TTagEditorPanel::PopZoom()
{
    if (FZoomStack.isEmpty()) return nullptr;
    // The entry is gone from the stack even when it is then refused, so null can mean a removed
    // element and not just an empty stack. The plain pointer returned stays valid through the
    // document that contains the element.
    const std::shared_ptr<THTMLElement> e = FZoomStack.takeLast();
    // An element taken out of the page since is not zoomed back into.
    TWebBrowserEx* b = browser();
    if (!b || e->ownerDocument() != b->Document() || !b->Document()->contains(e.get())) return nullptr;
    return e.get();
}

QString TagEditorHighlight(THTMLElement* Element)
{
    // Reads back what HighlightActiveElement stored, and gives an empty string for null or an
    // element never coloured.
    return Element ? Element->runtimeStyle().value(kTeBackground).toString() : QString();
}
