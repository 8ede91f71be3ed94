// Forms: the client area, message handling with the designer hook first,
// focus and capture, painting, and the form's window at the boundary
// between Qt's events and message records.
#include "zuv/Forms.h"

#include "zuv/Behaviors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <atomic>
#include <utility>

namespace Zuv {

namespace {
// Shift state as last set by SetKeyboardModifiers. The window stores it before it dispatches a key
// message.
std::atomic<int> gKeyboardModifiers{0};
} // namespace

// Tests single bits, so the wheel delta in the upper half of a wheel message's WParam does no
// harm. Alt has no bit here and is never reported.
TShiftState KeysToShiftState(std::uintptr_t keys)
{
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    return s;
}

TShiftState KeyDataToShiftState(std::intptr_t keyData)
{
    // Key messages carry a bit for Alt but none for Shift and Ctrl, so those two come from the
    // stored state. The mask drops a stored Alt, which leaves the message to decide it.
    TShiftState s = gKeyboardModifiers.load() & (ssShift | ssCtrl);
    if (std::uint32_t(keyData) & KF_ALTDOWN) s |= ssAlt;
    return s;
}

void SetKeyboardModifiers(TShiftState shift) { gKeyboardModifiers = shift; }

// Returns 0 for a key without a code, and EventToMessage then makes no key message.
int QtKeyToVirtualKey(int k)
{
    // Letters and digits have the same codes in Qt and as virtual keys, namely their upper-case
    // ASCII values.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

namespace {
// The forms alive (the scenes the style manager updates), main thread only.
QList<TCustomForm*>& liveForms()
{
    static QList<TCustomForm*> forms;
    return forms;
}
} // namespace

TCustomForm::TCustomForm(TComponent* owner) : TCommonCustomForm(owner) { liveForms() << this; }

void invalidateLiveForms()
{
    // Goes through a copy, so a form added to the list meanwhile does not disturb the loop.
    for (TCustomForm* form : QList<TCustomForm*>(liveForms())) form->Invalidate();
}

TCustomForm::~TCustomForm()
{
    // Taken off the list first, so a style update no longer reaches a form that is being
    // destroyed.
    liveForms().removeAll(this);
    // The window paints the form: it goes first.
    window_.reset();
}

HResult TCustomForm::QueryInterface(const TGUID& iid, void** obj)
{
    // IInterface is answered with the IDesignerStorage part, so asking for it always gives the
    // same pointer. The casts matter: through a void pointer the caller must get the address of
    // the interface's own part, not that of the form.
    if (iid == IDesignerStorage::IID || iid == IInterface::IID) {
        *obj = static_cast<IDesignerStorage*>(this);
        return S_OK;
    }
    if (iid == ITabStopController::IID) {
        *obj = static_cast<ITabStopController*>(this);
        return S_OK;
    }
    return TCommonCustomForm::QueryInterface(iid, obj);
}

void TCustomForm::SetClientSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // Ends the round trip with the window: resizing it brings a WM_SIZE message back here with the
    // size already stored.
    if (width == clientWidth_ && height == clientHeight_) return;
    clientWidth_ = width;
    clientHeight_ = height;
    // The new size is stored before this call, because the resize event may arrive while resize()
    // is still running.
    if (window_ && window_->size() != QSize(width, height)) window_->resize(width, height);
    Realign();
    if (ResizeEvent) ResizeEvent(this);
}

// The designer's hook sees every message first. When it returns true the message is used up, and
// WndProc does not run.
void TCustomForm::Dispatch(TMessage& message)
{
    // The hook may free the form's designer; keep it for the call.
    const IPtr<IDesignerHook> hook = designer_;
    if (hook && hook->IsDesignMsg(this, message)) return;
    WndProc(message);
}

void TCustomForm::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL: mouseMessage(message); break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: keyMessage(message); break;
    // The masks read each half as unsigned: a width of 40000 that was sign-extended to -25536
    // becomes 40000 again.
    case WM_SIZE: SetClientSize(LParamX(message.LParam) & 0xFFFF, LParamY(message.LParam) & 0xFFFF); break;
    case WM_PAINT: Invalidate(); break;
    // Closing only hides the form; the form and its window stay alive and can be shown again.
    case WM_CLOSE: Hide(); break;
    case CM_MOUSELEAVE:
        // No move message follows once the pointer has left, so the hover has to be ended here. A
        // captured control keeps its capture.
        if (hovered_) hovered_->SetMouseOver(false);
        hovered_ = nullptr;
        setCursorShape(Qt::ArrowCursor);
        break;
    case WM_KILLFOCUS: break;
    default: break;
    }
}

// Searches from the last child to the first, the reverse of the painting order in PaintTo, so the
// control drawn on top is found first. Children that are not controls are passed over, and null
// means the bare form.
TControl* TCustomForm::ControlAt(const TPointF& clientPoint)
{
    const TPointF screen = ClientToScreen(clientPoint);
    for (int i = ChildrenCount() - 1; i >= 0; --i)
        if (auto* c = dynamic_cast<TControl*>(Children(i)))
            if (TControl* hit = c->FindControlAt(screen)) return hit;
    return nullptr;
}

void TCustomForm::mouseMessage(TMessage& message)
{
    const TShiftState shift = KeysToShiftState(message.WParam);
    if (message.Msg == WM_MOUSEWHEEL) {
        // The delta is the signed upper half of the low 32 bits: 0xFF88 is -120. Without the
        // 16-bit cast it would read as 65416.
        const int delta = std::int16_t(std::uint16_t((message.WParam >> 16) & 0xFFFF));
        // The wheel goes to the focused control, or to the hovered one when nothing has focus,
        // then up through the parents until one sets handled. It changes neither hover nor cursor.
        TControl* target = focused_ ? focused_.data() : hovered_.data();
        bool handled = false;
        for (TControl* c = target; c && !handled; c = ParentControl(c)) c->MouseWheel(shift, delta, handled);
        return;
    }
    const TPointF client(LParamX(message.LParam), LParamY(message.LParam));
    TControl* hit = ControlAt(client);
    // A captured control gets the message wherever the pointer is, while the hover below still
    // follows the control really under it.
    TControl* target = captured_ ? captured_.data() : hit;
    if (hit != hovered_) {
        if (hovered_) hovered_->SetMouseOver(false);
        hovered_ = hit;
        if (hit) hit->SetMouseOver(true);
    }
    // Follows the target, so a captured control keeps its cursor while the pointer is dragged over
    // others.
    setCursorShape(CursorShapeOf(target ? target->Cursor : crDefault));
    if (!target) return;
    const TPointF local = target->AbsoluteToLocal(client);
    switch (message.Msg) {
    case WM_MOUSEMOVE: target->MouseMove(shift, local.x(), local.y()); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        const TMouseButton b = message.Msg == WM_LBUTTONDOWN   ? TMouseButton::Left
                               : message.Msg == WM_RBUTTONDOWN ? TMouseButton::Right
                                                               : TMouseButton::Middle;
        // Set before MouseDown is called, so a handler that ends the capture through the form's
        // MouseUp is not overruled afterwards. A control without AutoCapture clears any earlier
        // capture.
        captured_ = target->AutoCapture ? target : nullptr;
        target->MouseDown(b, shift, local.x(), local.y());
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const TMouseButton b = message.Msg == WM_LBUTTONUP   ? TMouseButton::Left
                               : message.Msg == WM_RBUTTONUP ? TMouseButton::Right
                                                             : TMouseButton::Middle;
        // The target was chosen above, so the captured control still gets this release, even
        // outside its bounds. Releasing any button ends the capture.
        captured_ = nullptr;
        target->MouseUp(b, shift, local.x(), local.y());
        break;
    }
    case WM_LBUTTONDBLCLK: target->DblClick(); break;
    default: break;
    }
}

// Ends a capture from outside the message path. The point is in client coordinates, and nothing
// happens when no control is captured.
void TCustomForm::MouseUp(TMouseButton button, TShiftState shift, double x, double y, bool doClick)
{
    (void)doClick;
    // Cleared before the control is told, so its handler already finds the form without a capture.
    const QPointer<TControl> target = std::exchange(captured_, nullptr);
    if (!target) return;
    const TPointF local = target->AbsoluteToLocal(TPointF(x, y));
    target->MouseUp(button, shift, local.x(), local.y());
}

// Keys go to the focused control only and are dropped when there is none.
void TCustomForm::keyMessage(TMessage& message)
{
    TControl* target = focused_;
    if (!target) return;
    const TShiftState shift = KeyDataToShiftState(message.LParam);
    int key = int(message.WParam);
    QChar ch;
    if (message.Msg == WM_CHAR) {
        ch = QChar(char16_t(message.WParam));
        // A character is passed as key 0 plus the character, and a key press as its code plus a
        // null character. Typing "a" therefore calls KeyDown twice, with 65 and no character, then
        // with 0 and "a".
        key = 0;
        target->KeyDown(key, ch, shift);
    } else if (message.Msg == WM_KEYDOWN) {
        target->KeyDown(key, ch, shift);
    } else {
        target->KeyUp(key, ch, shift);
    }
    // The sender finds in WParam what is left of the key. After a character message this is the
    // key variable, zeroed above, and not the character.
    message.WParam = std::uintptr_t(key);
}

void TCustomForm::SetFocused(TControl* control)
{
    if (control == focused_) return;
    TControl* old = focused_;
    // Changed before the triggers start, so both the control losing focus and the one gaining it
    // see the new state.
    focused_ = control;
    if (old) old->StartTriggerAnimation(QStringLiteral("IsFocused"));
    if (control) control->StartTriggerAnimation(QStringLiteral("IsFocused"));
}

// A visible window is asked where it is; otherwise the form's own Left and Top serve.
// ScreenToClient makes the same choice, which keeps the two inverse to each other.
TPointF TCustomForm::ClientToScreen(const TPointF& point) const
{
    if (window_ && window_->isVisible()) return TPointF(window_->mapToGlobal(QPoint(0, 0))) + point;
    return point + TPointF(Left, Top);
}

TPointF TCustomForm::ScreenToClient(const TPointF& point) const
{
    if (window_ && window_->isVisible()) return point - TPointF(window_->mapToGlobal(QPoint(0, 0)));
    return point - TPointF(Left, Top);
}

void TCustomForm::PaintTo(TCanvas& canvas)
{
    if (!canvas.Painter()) return;
    // The form's canvas is set only while it paints. The former value is put back at the end, so a
    // paint inside another paint leaves the outer one intact.
    TCanvas* const outer = std::exchange(canvas_, &canvas);
    const QTransform base = canvas.Matrix();
    canvas.Fill.Assign(Fill);
    canvas.FillRect(TRectF(0, 0, ClientWidth(), ClientHeight()), 0, 0, Opacity);
    PaintBackground(canvas);
    // Background and children may leave another matrix behind, so the starting one is restored
    // before each next stage and again for the caller.
    canvas.SetMatrix(base);
    // Painted from first to last, so later children cover earlier ones, and the designer's grid
    // comes after them all.
    for (int i = 0; i < ChildrenCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(Children(i))) c->PaintTree(canvas, base, Opacity);
    if (designer_) designer_->PaintGrid();
    canvas.SetMatrix(base);
    canvas_ = outer;
}

void TCustomForm::PaintBackground(TCanvas&)
{
    // The designer's decoration (a device frame) under the controls.
    if (designer_) designer_->Decorate(nullptr);
}

void TCustomForm::PaintToBitmap(TBitmap& bitmap)
{
    bitmap.SetSize(ClientWidth(), ClientHeight());
    // A form with no width or height gives an empty bitmap, and there is nothing to paint.
    if (bitmap.IsEmpty()) return;
    TCanvas& canvas = bitmap.Canvas();
    if (!canvas.BeginScene()) return;
    // Starts from full transparency, so that where the fill or the opacity lets something through,
    // no old pixels show.
    canvas.Clear(TAlphaColors::Null);
    PaintTo(canvas);
    canvas.EndScene();
}

void TCustomForm::setCursorShape(Qt::CursorShape shape)
{
    if (shape == cursorShape_) return;
    // Remembered even without a window; Window() applies it when it makes one.
    cursorShape_ = shape;
    if (window_) window_->setCursor(shape);
}

// The window is made on first use from the form's current size, position and caption. Hide and
// Invalidate do not create one, so a form that is never shown can do without.
TFormWindow& TCustomForm::Window()
{
    if (!window_) {
        window_ = std::make_unique<TFormWindow>(*this);
        window_->resize(ClientWidth(), ClientHeight());
        window_->move(Left, Top);
        window_->setWindowTitle(Caption);
        window_->setCursor(cursorShape_);
    }
    return *window_;
}

void TCustomForm::Show()
{
    Window().show();
    Visible = true;
}

void TCustomForm::Hide()
{
    if (window_) window_->hide();
    Visible = false;
}

void TCustomForm::Invalidate()
{
    // Counts each request, with or without a window. The update below only schedules a repaint,
    // and Qt may merge several into one.
    ++invalidations_;
    if (window_) window_->update();
}

TFrame::TFrame(TComponent* owner) : TControl(owner) { SetSize(320, 240); }

void TFrame::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    // Only when the frame is itself the root are components it owns outside the control tree
    // reported, ahead of its children.
    if (root == this) GetOwnedOutsideTree(*this, proc);
    TControl::GetChildren(proc, root);
}

void TDataModule::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    // Reports its components only as the root; under any other root it reports nothing.
    if (root == this)
        for (TComponent* c : ComponentList()) proc(c);
}

// ---- the window ----------------------------------------------------------------------------------------

TFormWindow::TFormWindow(TCustomForm& form) : form_(form)
{
    // Without tracking, Qt sends moves only while a button is held, and hover and cursor would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not clear the window before painting, so paintEvent has to cover the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {

// Holds the buttons still down after the event, so on a release the released button is no longer
// among them.
std::uintptr_t mouseKeys(const QSinglePointEvent& e)
{
    std::uintptr_t k = 0;
    if (e.buttons() & Qt::LeftButton) k |= MK_LBUTTON;
    if (e.buttons() & Qt::RightButton) k |= MK_RBUTTON;
    if (e.buttons() & Qt::MiddleButton) k |= MK_MBUTTON;
    if (e.modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
    if (e.modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

TShiftState modifiersToShift(Qt::KeyboardModifiers m)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}

} // namespace

// Returns false when the event has no message. The message is reset first, so fields not set below
// stay at their defaults.
bool TFormWindow::EventToMessage(const QEvent& event, TMessage& m)
{
    m = TMessage();
    switch (event.type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto& e = static_cast<const QMouseEvent&>(event);
        // Each button's messages follow one another as down, up and double click, so adding 1 or 2
        // selects the message: for the right button 0x204, 0x205 and 0x206.
        const int base = e.button() == Qt::RightButton    ? WM_RBUTTONDOWN
                         : e.button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                          : WM_LBUTTONDOWN;
        switch (event.type()) {
        case QEvent::MouseMove: m.Msg = WM_MOUSEMOVE; break;
        case QEvent::MouseButtonPress: m.Msg = unsigned(base); break;
        case QEvent::MouseButtonRelease: m.Msg = unsigned(base + 1); break;
        default: m.Msg = unsigned(base + 2); break;
        }
        m.WParam = mouseKeys(e);
        const QPoint p = e.position().toPoint();
        m.LParam = MakeLParam(p.x(), p.y());
        return true;
    }
    case QEvent::Wheel: {
        const auto& e = static_cast<const QWheelEvent&>(event);
        m.Msg = WM_MOUSEWHEEL;
        // Packs the signed delta into the upper half, where mouseMessage reads it back: -120
        // becomes 0xFF88. Unlike the other mouse messages, this one carries a global position.
        m.WParam = (std::uintptr_t(std::uint16_t(std::int16_t(e.angleDelta().y()))) << 16) | mouseKeys(e);
        const QPoint p = e.globalPosition().toPoint();
        m.LParam = MakeLParam(p.x(), p.y());
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& e = static_cast<const QKeyEvent&>(event);
        m.Msg = event.type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        m.WParam = std::uintptr_t(QtKeyToVirtualKey(e.key()));
        // Starts with a repeat count of 1. A release also sets the repeat bit, which says that the
        // key was down before.
        std::uint32_t data = 1;
        if (e.modifiers() & Qt::AltModifier) data |= KF_ALTDOWN;
        if (e.isAutoRepeat()) data |= KF_REPEAT;
        if (event.type() == QEvent::KeyRelease) data |= KF_REPEAT | KF_UP;
        m.LParam = std::intptr_t(data);
        return m.WParam != 0;
    }
    case QEvent::FocusIn: m.Msg = WM_SETFOCUS; return true;
    case QEvent::FocusOut: m.Msg = WM_KILLFOCUS; return true;
    case QEvent::Leave: m.Msg = CM_MOUSELEAVE; return true;
    case QEvent::Enter: m.Msg = CM_MOUSEENTER; return true;
    case QEvent::Close: m.Msg = WM_CLOSE; return true;
    case QEvent::Resize: {
        const auto& e = static_cast<const QResizeEvent&>(event);
        m.Msg = WM_SIZE;
        m.LParam = MakeLParam(e.size().width(), e.size().height());
        return true;
    }
    default: return false;
    }
}

bool TFormWindow::event(QEvent* event)
{
    // Has to come before the dispatch, because the form reads Shift and Ctrl from this stored
    // state while it handles the key.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        SetKeyboardModifiers(modifiersToShift(static_cast<QKeyEvent*>(event)->modifiers()));
    TMessage m;
    if (EventToMessage(*event, m)) {
        form_.Dispatch(m);
        // A printable key also makes a character message, as the keyboard
        // translation does.
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Takes a single character from 32 up, or 13 for Enter. Backspace (8), Tab (9) and
            // Escape (27) give a key message only.
            if (text.size() == 1 && (text[0].unicode() >= 32 || text[0].unicode() == 13)) {
                TMessage c{WM_CHAR, text[0].unicode(), m.LParam, 0};
                form_.Dispatch(c);
            }
        }
        if (event->type() == QEvent::Close) {
            // The form has already had its WM_CLOSE. Ignoring the event keeps Qt from closing the
            // window on its own.
            event->ignore();
            return true;
        }
        // Resize and focus events go on to QWidget, which has work of its own to do for them;
        // other translated events end here.
        if (event->type() != QEvent::Resize && event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return true;
    } else if (event->type() == QEvent::KeyPress) {
        // Keys without a virtual key code may still type a character.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text[0].unicode() >= 32) {
            TMessage c{WM_CHAR, text[0].unicode(), 1, 0};
            form_.Dispatch(c);
            return true;
        }
    }
    return QWidget::event(event);
}

void TFormWindow::paintEvent(QPaintEvent*)
{
    TBitmap picture;
    form_.PaintToBitmap(picture);
    QPainter p(this);
    // Fills what the picture leaves open: all of it when the picture is empty, otherwise its
    // transparent parts.
    p.fillRect(rect(), palette().window());
    if (!picture.IsEmpty()) p.drawImage(0, 0, picture.Image());
}

} // namespace Zuv

void TStyleManager::UpdateScenes() { Zuv::invalidateLiveForms(); }

TZuvObject* TStyleManager::ActiveStyle(QObject* context)
{
    // A control's scene is the form it is on.
    if (auto* object = dynamic_cast<TZuvObject*>(context))
        if (auto* form = dynamic_cast<TCommonCustomForm*>(object->Root())) return ActiveStyleForScene(form);
    // Reached when the context is null, is not a TZuvObject, or has a root that is not a form; the
    // context itself is then taken as the scene.
    return ActiveStyleForScene(context);
}
