// The Tag Editor window, its edit control and drag object, and the
// window's one instance (see TagEditorForm.h).
#include "webpagedesigner/TagEditorForm.h"

#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "DesignerLog.h"
#include "TagEditorParse.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/Faultwise.h"
#include "loom/Actions.h"
#include "webbrowser/MarkupServices.h"
#include "webbrowser/WebBrowserEx.h"

#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::Literals::StringLiterals;

// Hosts one tag editing panel at a time in a toolbar form owned by the Design view, and keeps the
// single window instance in the global pointer here. SetActiveTagEditor swaps the panel's widget
// in and out; the other calls go to that panel and do little or nothing when there is none.
// Zooming out pushes the current element on the panel's stack and moves its start pointer to the
// parent, and zooming in pops it back. A restartable timer delays the error marks until calls to
// StartErrorParser pause. The drag object keeps the window inside the view while it is dragged.
TTagEditorFrm* TagEditorFrm = nullptr;

namespace {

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

// The panel shows part of a larger page, so an unmodified buffer is not enough: the view's module
// and then the frame's browser are asked too. Without a frame only the control's own answer
// counts.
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
    // The base answer stands unless it is 2 while the control lacks focus. Then, if the frame's
    // browser is not in user mode, the editor's insert option decides between 1 and 0.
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
    // Leaving early keeps FLimit empty, which Confine takes as no limit, so an undocked window can
    // be dragged anywhere.
    if (!view || !Form->Docked() || !view->Widget()) return;
    QRect r(view->Widget()->mapToGlobal(QPoint(0, 0)), view->Widget()->size());
    if (view->HTMLControlBar && view->HTMLControlBar->Widget() && view->HTMLControlBar->Widget()->isVisible())
        r.setTop(r.top() + view->HTMLControlBar->Widget()->height());
    // setTop moved only the upper edge, so the bottom still matches the view. The sides come in by
    // 5 pixels: a view at x 100 and 400 wide spans 100 to 499, giving limits 105 to 494, and
    // Confine turns x 50 into 105.
    FLimit = r.adjusted(5, 0, -5, 0);
}

QPoint TTagEditorDragObject::Confine(const QPoint& Screen) const
{
    if (FLimit.isEmpty() || FFinished) return Screen;
    return QPoint(qBound(FLimit.left(), Screen.x(), FLimit.right()), qBound(FLimit.top(), Screen.y(), FLimit.bottom()));
}

bool TTagEditorDragObject::MouseUp(bool HasTarget)
{
    // From here on Confine returns points unchanged, whether or not there was a target.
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
    // Kept so that ResetCaption can put this text back after the caption has been changed.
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
        // Run is captured by value because the lambda outlives the call that received it.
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
            // Update comes first so the enabled state is worked out for the panel and element
            // current at the click, not for those at some earlier update.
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
    if (TTagEditorPanel* p = FActiveTagEditor.data()) {
        p->RestoreStatus();
        // Clears the panel's pointer to this window, since the panel can outlive it.
        p->SetTagEditorFrm(nullptr);
        // The panel belongs to its frame: it leaves the window.
        if (p->Widget()) {
            p->Widget()->hide();
            p->Widget()->setParent(nullptr);
        }
    }
    if (::TagEditorFrm == this) ::TagEditorFrm = nullptr;
}

void TTagEditorFrm::SetActiveTagEditor(TTagEditorPanel* Panel)
{
    // Setting the same panel again must not detach its widget and run Setup a second time.
    if (FActiveTagEditor.data() == Panel) return;
    if (TTagEditorPanel* old = FActiveTagEditor.data()) {
        old->RestoreStatus();
        // The panel belongs to its frame: it leaves the window, which would
        // otherwise take its editor along when it goes.
        if (old->Widget()) {
            old->Widget()->hide();
            old->Widget()->setParent(nullptr);
        }
    }
    FActiveTagEditor = Panel;
    // A null panel just empties the window; FFileName stays for the next panel.
    if (!Panel) return;
    if (Panel->Widget()) {
        Panel->Widget()->setParent(Widget());
        Widget()->layout()->addWidget(Panel->Widget());
    }
    Panel->SetTagEditorFrm(this);
    Panel->Setup();
    Panel->SetFileName(FFileName);
    if (Panel->Widget()) {
        // Qt hides a widget when its parent changes, so it has to be shown again explicitly.
        Panel->Widget()->show();
        Panel->Widget()->raise();
    }
    if (Panel->TagEditor() && FHTMLViewFrame) Panel->TagEditor()->PopupMenu = FHTMLViewFrame->LocalMenu;
}

void TTagEditorFrm::SetFileName(const QString& FileName)
{
    // Remembered even with no panel, because SetActiveTagEditor passes it to the next one.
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

HResult TTagEditorFrm::QueryInterface(const TGUID& iid, void** obj)
{
    // Both ids get the same IEditHandler pointer; for others obj is set to null before
    // E_NOINTERFACE is returned.
    if (iid == IEditHandler::IID || iid == IInterface::IID) {
        *obj = static_cast<IEditHandler*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

TEditState TTagEditorFrm::GetEditState()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    return p && p->EditView() ? kx::editViewState(p->EditView().get()) : 0;
}

// Returns false only when there is no panel or view; action 8 still refreshes the control and
// counts as handled.
bool TTagEditorFrm::EditAction(int Action)
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    if (!p || !p->EditView()) return false;
    // Action 8 is the control's Elide(0): the host's folding, none here.
    if (Action != 8) kx::editViewAction(p->EditView().get(), Action);
    if (p->TagEditor()) p->TagEditor()->Refresh();
    return true;
}

bool TTagEditorFrm::WindowCommand(int Command, int Param)
{
    // Climbs the owner chain and sends the command to the nearest edit window; with none above,
    // the command is unhandled.
    for (TComponent* c = Owner(); c; c = c->Owner())
        if (auto* w = dynamic_cast<TEditWindow*>(c)) return kx::sendWindowCommand(w, Command, Param);
    return false;
}

std::unique_ptr<TTagEditorDragObject> TTagEditorFrm::StartDock()
{
    return std::make_unique<TTagEditorDragObject>(this);
}

THTMLViewFrame* TTagEditorFrm::HTMLViewFrame() const { return FHTMLViewFrame.data(); }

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
    // Only closing sets this mark; Hide runs formHide alone and leaves it as it was.
    if (FHTMLViewFrame) FHTMLViewFrame->SetTagEditorClosedByUser(true);
}

void TTagEditorFrm::ZoomOutActionUpdate()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    THTMLElement* e = p ? p->GetActiveElement() : nullptr;
    ZoomOutAction->SetEnabled(e && e->parentElement() && !e->isBody());
}

void TTagEditorFrm::ZoomInActionUpdate()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    ZoomInAction->SetEnabled(p && p->ZoomStackCount() > 0);
}

void TTagEditorFrm::ZoomOutActionExecute()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    THTMLElement* e = p ? p->GetActiveElement() : nullptr;
    // The same conditions as in ZoomOutActionUpdate, repeated because this method can run without
    // a prior update.
    if (!e || !e->parentElement() || e->isBody()) return;
    TWebBrowserEx* b = p->browser();
    // For a td inside a tr, the td is pushed, the pointer goes just before the tr and EditElement
    // runs from there; ZoomInActionExecute later pops the td.
    p->PushZoom(e);
    if (p->TagEditor()) p->TagEditor()->SetFocus();
    p->HighlightActiveElement(e, false, false);
    if (b && p->StartPointer()) b->MoveCaretToPointer(p->StartPointer());
    p->StartPointer()->MoveAdjacentToElement(e->parentElement(), ELEM_ADJ_BeforeBegin);
    p->EditElement();
}

void TTagEditorFrm::ZoomInActionExecute()
{
    TTagEditorPanel* p = FActiveTagEditor.data();
    if (!p || p->ZoomStackCount() == 0) return;
    // Saving must come before the pop and the pointer move, while the panel still stands on the
    // element being edited.
    p->SaveTagEditor();
    p->FZooming = true;
    p->HighlightActiveElement(p->GetActiveElement(), false, false);
    THTMLElement* e = p->PopZoom();
    // With nothing popped, no start pointer or a failed move, the caret, panel and inspector are
    // not updated.
    if (!e || !p->StartPointer() || kx::web::Failed(p->StartPointer()->MoveAdjacentToElement(e, ELEM_ADJ_BeforeBegin)))
        return;
    if (TWebBrowserEx* b = p->browser()) b->MoveCaretToPointer(p->StartPointer());
    p->EditElement();
    HTMLDesignerCommands()->HTMLSelectionManager()->UpdatePropertyInspector();
}

void TTagEditorFrm::StartErrorParser()
{
    // Each call starts the 500 ms wait over: calls at 0 and 300 ms lead to one parse at about 800
    // ms.
    ErrorParserTimer->stop();
    ErrorParserTimer->start();
}

void TTagEditorFrm::StopErrorParser() { ErrorParserTimer->stop(); }

void TTagEditorFrm::ErrorParserTimerTimer()
{
    // The timer repeats by default, so stopping it here gives one run per start.
    ErrorParserTimer->stop();
    TTagEditorPanel* p = FActiveTagEditor.data();
    if (!Visible() || !p || !p->FParsing || !p->EditBuffer()) return;
    // An exception must not escape into Qt's event loop, so a failed parse is only logged and the
    // control is still refreshed.
    try {
        const TOTAErrors errors = p->FParsing->GetErrors(p->EditBuffer()->GetFileName());
        kx::UpdateErrorMarks(errors, p->EditBuffer().get(), true);
    } catch (const std::exception& e) {
        qCWarning(lcWebPageDesigner) << "tag editor error marks:" << e.what();
    }
    if (p->TagEditor()) p->TagEditor()->Refresh();
}

TTagEditorFrm* InitializeTagEditor(THTMLViewFrame* View)
{
    // View matters only when the window is created; later calls return the existing one.
    if (!::TagEditorFrm) ::TagEditorFrm = new TTagEditorFrm(View);
    return ::TagEditorFrm;
}

// The global is cleared before the delete, so it never points at a window being destroyed; with no
// window this does nothing.
void FreeTagEditorFrm() { delete std::exchange(::TagEditorFrm, nullptr); }

// HasFocus may be null; otherwise it is always written, as false when there is no window or panel.
THTMLElement* TagEditorActiveElement(bool* HasFocus)
{
    TTagEditorPanel* p = ::TagEditorFrm ? ::TagEditorFrm->ActiveTagEditor() : nullptr;
    if (HasFocus) *HasFocus = p && p->HasFocus();
    return p ? p->GetActiveElement() : nullptr;
}
