// The surface's designer hook for the form's messages: what the designer
// answers itself, what goes to the host's input handler and what is left
// to ZUV, so that the design-tool objects (grab handles, the 3D gizmo) and
// design-interactive controls still get their mouse.
#include "mdformdesigner/ZuvSurface.h"

#include "mdformdesigner/ZuvDropTarget.h"
#include "mdformdesigner/ZuvGrabHandles.h"
#include "mdformdesigner/ZuvIcons.h"
#include "mdformdesigner/ZuvLoomInterop.h"

#include "loom/QtMenus.h"

#include <QWidget>

#include <cmath>
#include <memory>

namespace ZuvSurface {

namespace {

// Host key actions by key code; 0 for keys outside the table.
int keyAction(int key)
{
    // keyMessage stops at any nonzero answer, so a key listed here never reaches its later
    // branches, in-place editing included.
    switch (key) {
    case Zuv::VK_DELETE: return TDesignInputHandler::kaDelete;
    case Zuv::VK_LEFT: return TDesignInputHandler::kaLeft;
    case Zuv::VK_UP: return TDesignInputHandler::kaUp;
    case Zuv::VK_RIGHT: return TDesignInputHandler::kaRight;
    case Zuv::VK_DOWN: return TDesignInputHandler::kaDown;
    case Zuv::VK_TAB: return TDesignInputHandler::kaTab;
    case Zuv::VK_ESCAPE: return TDesignInputHandler::kaEscape;
    default: return 0;
    }
}

// Shift has three codes here, the plain VK_SHIFT and one for each side; keyMessage has to accept
// all of them.
enum : int { vkF2 = 113, vkF10 = 121, vkLShift = 160, vkRShift = 161, vkProcessKey = 229 };

// The ZUV button of a button message.
Zuv::TMouseButton buttonOf(unsigned msg)
{
    // Left is the fallback, so callers should pass button messages only: a plain mouse move would
    // also come out as Left.
    switch (msg) {
    case Zuv::WM_RBUTTONDOWN:
    case Zuv::WM_RBUTTONUP:
    case Zuv::WM_RBUTTONDBLCLK: return Zuv::TMouseButton::Right;
    case Zuv::WM_MBUTTONDOWN:
    case Zuv::WM_MBUTTONUP:
    case Zuv::WM_MBUTTONDBLCLK: return Zuv::TMouseButton::Middle;
    default: return Zuv::TMouseButton::Left;
    }
}

} // namespace

// Matches a shape to its icon in two ways: it is the icon's visual itself, or it carries the same
// tag object as the icon's container. The null test on TagObject keeps untagged shapes from
// matching a container without a tag. An empty result means an ordinary object.
IPtr<IComponentIcon> TZuvDesignSurface::IconOfShape(TZuvObject* Object) const
{
    if (!Object) return {};
    for (const IPtr<IComponentIcon>& icon : icons_) {
        if (icon->GetVisual() == Object) return icon;
        if (auto* container = dynamic_cast<TContainer*>(icon.get()))
            if (Object->TagObject && Object->TagObject == container->Tag()) return icon;
    }
    return {};
}

// True only while the gizmo itself is being dragged; dragging_ is the separate state that
// mouseMessage tests for the other drags.
bool TZuvDesignSurface::Drag3DObject() const { return handles_ && handles_->Gizmo() && handles_->Gizmo()->Dragging(); }

// Null means that nothing but the form is there; mouseMessage then takes the form as its target.
TZuvObject* TZuvDesignSurface::ControlUnder(const QPoint& ClientPoint)
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    if (!form) return nullptr;
    Zuv::TControl* hit = form->ControlAt(QPointF(ClientPoint));
    // A viewport shows 3D objects: the one under the point is the hit; so
    // does a 3D form where no 2D control is.
    if (auto* viewport = dynamic_cast<Zuv::TViewport3D*>(hit))
        if (Zuv::TControl3D* object = viewport->ObjectAtPixel(viewport->AbsoluteToLocal(QPointF(ClientPoint))))
            return object;
    if (auto* scene = dynamic_cast<Zuv::TForm3D*>(form); scene && !hit)
        return scene->ObjectAtPixel(QPointF(ClientPoint));
    // A viewport with no 3D object at the pixel ends up here too and is returned as the hit
    // itself.
    return hit;
}

void TZuvDesignSurface::formMouseUp(unsigned Msg, Zuv::TShiftState Shift, const QPoint& P)
{
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data()))
        form->MouseUp(buttonOf(Msg), Shift, P.x(), P.y(), true);
}

// True means the message is finished here, false leaves it to ZUV. Several cases do their own work
// and still return false, so the result says nothing about whether the designer acted.
bool TZuvDesignSurface::IsDesignMsg(TZuvObject* sender, Zuv::TMessage& message)
{
    // The surface may be closed by what a message starts.
    const IPtr<Zuv::IDesignerHook> keep(static_cast<Zuv::IDesignerHook*>(this));
    auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    if (!form) return false;
    // A Loom form around the designed form gets its characters and system
    // keys first.
    if (ZuvLoomInterop::HandToLoomHost(sender, message)) return true;
    // The window may have come after the surface.
    if (dropTarget_ && !dropTarget_->Attached()) dropTarget_->Attach();
    switch (message.Msg) {
    // The low word of WParam is zero when the window is being deactivated; only activation is
    // passed to the host.
    case Zuv::WM_ACTIVATE:
        if ((message.WParam & 0xFFFF) != 0)
            if (ISurfaceHost* host = Host()) host->ActivateSurface(true);
        return false;
    case Zuv::WM_SETFOCUS:
        // Only a form placed inside a parent needs this: it is brought to the front and sent
        // WM_NCACTIVATE with WParam 1, so that it shows itself as active.
        if (sender == form && form->Parent()) {
            UpdateIcons();
            BringToFront();
            Zuv::TMessage activate{Zuv::WM_NCACTIVATE, 1, 0, 0};
            form->Dispatch(activate);
            if (ISurfaceHost* host = Host()) host->ActivateSurface(true);
        }
        return false;
    case Zuv::WM_CLOSE: form->Hide(); return false;
    case Zuv::WM_MOUSEACTIVATE:
    case Zuv::WM_CHILDACTIVATE:
        if (ISurfaceHost* host = Host()) host->ActivateSurface(true);
        if (form->HasWindow()) {
            form->Window().raise();
            form->Window().setFocus(Qt::MouseFocusReason);
        }
        message.Result = 4;
        return true;
    // Swallowed, so that the designed controls do not react to the pointer passing over them.
    case Zuv::CM_MOUSEENTER:
    case Zuv::CM_MOUSELEAVE: return true;
    case Zuv::WM_WINDOWPOSCHANGED:
        if (auto* senderForm = dynamic_cast<Zuv::TCustomForm*>(sender)) senderForm->WndProc(message);
        return false;
    case Zuv::WM_WINDOWPOSCHANGING:
        // The handles follow only when the window being changed belongs to the selected item.
        // Items are compared with Equals, not by pointer, so two wrappers of one object can still
        // match.
        if (handles_ && handles_->GetSelection() && sender)
            if (IPtr<IItem> item = GetItem(sender); item && handles_->GetSelection()->Equals(item)) handles_->Update();
        return false;
    case Zuv::WM_CONTEXTMENU:
        // Coordinates of -1, -1 mark a menu asked for by keyboard. The mouse's menu comes from
        // WM_RBUTTONUP in mouseMessage, so answering other positions here would ask for it twice.
        if (Zuv::LParamX(message.LParam) == -1 && Zuv::LParamY(message.LParam) == -1) ShowLocalMenu({-1, -1});
        return false;
    case Zuv::WM_KEYDOWN:
    case Zuv::WM_KEYUP: keyMessage(message); return false;
    case Zuv::WM_CHAR: {
        const int ch = int(message.WParam);
        // Return starts editing with a null character, a printable one is passed on as the first
        // input: 65 arrives as 'A'. Space (32) and the other control characters start nothing.
        if (ch == 13 || (ch >= 33 && ch <= 255))
            if (ISurfaceHost* host = Host()) host->ModalEdit(QChar(char16_t(ch == 13 ? 0 : ch)), {});
        return false;
    }
    case Zuv::WM_MOUSEWHEEL:
    case Zuv::CM_CANCELMODE:
        // A wheel turn or a cancelled mode ends a running drag; the message itself still goes on
        // to ZUV.
        if (dragging_) InputHandler().Cancel();
        return false;
    default: break;
    }
    // The move and button messages have consecutive codes, so one range test covers them. The
    // wheel lies just outside it and has its case above.
    if (message.Msg >= Zuv::WM_MOUSEMOVE && message.Msg <= Zuv::WM_MBUTTONDBLCLK) return mouseMessage(message);
    return false;
}

// The steps run from the most special receiver to the most general, and the first that takes the
// message returns. IsDesignMsg has already made sure that the form exists, so it is used here
// without a test.
bool TZuvDesignSurface::mouseMessage(Zuv::TMessage& message)
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    const unsigned msg = message.Msg;
    const QPoint p(Zuv::LParamX(message.LParam), Zuv::LParamY(message.LParam));
    const Zuv::TShiftState shift = Zuv::KeysToShiftState(message.WParam);
    const QPoint screen = ClientToScreen(p);
    TDesignInputHandler& input = InputHandler();

    // 1. What is under the point.
    TZuvObject* hit = ControlUnder(p);
    // With nothing hit, the form is the target, so target is never null below. hitControl,
    // however, is null for the bare form and for 3D objects.
    TZuvObject* target = hit ? hit : static_cast<TZuvObject*>(form);
    auto* hitControl = dynamic_cast<Zuv::TControl*>(hit);
    IPtr<IItem> item = GetItem(target);

    // 2. The design-tool objects take their own mouse through ZUV.
    if ((!dragging_ && target->TagObject == static_cast<QObject*>(&toolTag_)) || Drag3DObject()) {
        // The release is handled here because the returns below skip step 5, which otherwise opens
        // the menu.
        if (msg == Zuv::WM_RBUTTONUP) {
            ShowLocalMenu(screen);
            formMouseUp(msg, shift, p);
        }
        auto* frame = dynamic_cast<TGrabHandle3D*>(target);
        if (!frame) {
            // mouseObj_ remembers the tool that got the mouse, so that step 5 can tell ZUV when
            // the pointer has left it.
            mouseObj_ = hitControl ? static_cast<TZuvObject*>(hitControl) : target;
            return false;
        }
        // Through the gizmo's frame: what lies behind it, other than the
        // selected object itself.
        Zuv::TControl3D* selected = frame->Handles ? frame->Handles->Control() : nullptr;
        // Hit testing is switched off on the frame and the selected object just for one lookup,
        // which then finds what is behind them. Both flags must be restored before any return, or
        // the gizmo could no longer be hit.
        const bool frameHit = frame->HitTest;
        const bool selectedHit = selected ? selected->HitTest : false;
        frame->HitTest = false;
        if (selected) selected->HitTest = false;
        TZuvObject* behind = ControlUnder(p);
        frame->HitTest = frameHit;
        if (selected) selected->HitTest = selectedHit;
        // Another of the gizmo's points counts as the gizmo.
        if (!behind || behind == selected || dynamic_cast<Zuv::TViewport3D*>(behind)
            || behind->TagObject == static_cast<QObject*>(&toolTag_)) {
            mouseObj_ = frame;
            return false;
        }
        // Another object lies behind the frame, so the mouse goes to it as if the gizmo were not
        // there. Target, control and item have to change together, since the later steps use all
        // three.
        target = behind;
        hitControl = dynamic_cast<Zuv::TControl*>(behind);
        item = GetItem(target);
    }

    // 3. An icon's shape stands for the icon's component.
    if (!dragging_)
        if (IPtr<IComponentIcon> icon = IconOfShape(target)) item = IconItem(icon);

    // 4. Controls that take the mouse at design time.
    if (hitControl && !dragging_ && hitControl->GetDesignInteractive()) {
        // The control expects its own coordinates, not the form's. Only left-button messages, and
        // moves while it is pressed, stay with it; the rest break out to the host's handler, so a
        // right click still opens the menu.
        const QPointF local = hitControl->AbsoluteToLocal(QPointF(p));
        switch (msg) {
        case Zuv::WM_LBUTTONDOWN:
            hitControl->MouseDown(Zuv::TMouseButton::Left, shift, local.x(), local.y());
            return false;
        case Zuv::WM_LBUTTONUP: hitControl->MouseUp(Zuv::TMouseButton::Left, shift, local.x(), local.y()); return false;
        case Zuv::WM_LBUTTONDBLCLK: hitControl->DblClick(); return false;
        case Zuv::WM_MOUSEMOVE:
            if (hitControl->IsPressed()) return false;
            break;
        default: break;
        }
    }

    // 5. The host's input handler.
    switch (msg) {
    case Zuv::WM_MOUSEMOVE:
        // The pointer has just left a design tool: a made-up move to (0, 0) lets ZUV notice.
        // mouseObj_ is cleared below, so this happens once for each departure.
        if (mouseObj_) {
            Zuv::TMessage away{Zuv::WM_MOUSEMOVE, 0, Zuv::MakeLParam(0, 0), 0};
            form->WndProc(away);
        }
        input.MouseMove(shift, p);
        break;
    case Zuv::WM_LBUTTONUP:
    case Zuv::WM_RBUTTONUP:
    case Zuv::WM_MBUTTONUP:
        // The handler must see the release before the menu opens, because ShowLocalMenu cancels
        // whatever the handler still has in progress.
        input.MouseUp(shift, p);
        if (msg == Zuv::WM_RBUTTONUP) ShowLocalMenu(screen);
        if (msg == Zuv::WM_LBUTTONUP && handles_) handles_->Update();
        formMouseUp(msg, shift, p);
        form->Invalidate();
        break;
    default: {
        const bool doubleClick =
            msg == Zuv::WM_LBUTTONDBLCLK || msg == Zuv::WM_RBUTTONDBLCLK || msg == Zuv::WM_MBUTTONDBLCLK;
        if (form->HasWindow()) form->Window().setFocus(Qt::MouseFocusReason);
        // Ends any earlier press whose release never arrived, before the new one starts.
        input.MouseUp(shift, p);
        // What was hit may have no item, or one that cannot be selected; ItemAtPoint then supplies
        // the item to press.
        if (!item || !item->Selectable()) item = ItemAtPoint(p);
        input.MouseDown(item, shift, p, doubleClick, 0, 0);
        break;
    }
    }
    mouseObj_ = nullptr;
    return true;
}

// Gives no result, since IsDesignMsg leaves every key to ZUV afterwards as well.
void TZuvDesignSurface::keyMessage(Zuv::TMessage& message)
{
    TDesignInputHandler& input = InputHandler();
    const bool up = message.Msg == Zuv::WM_KEYUP;
    const int key = int(message.WParam);
    Zuv::TShiftState shift = Zuv::KeyDataToShiftState(message.LParam);
    // 1. The keys the input handler acts on.
    if (const int action = keyAction(key)) {
        // Returning here keeps these keys out of in-place editing: VK_LEFT is 37, which the 33 to
        // 255 range at the end would otherwise take for a character.
        input.Key(action, shift, 0, up);
        if (auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data())) form->Invalidate();
        return;
    }
    ISurfaceHost* host = Host();
    // 2. Help, editing, the menu and the modifier keys.
    if (key == Zuv::VK_F1) {
        if (host) host->ShowHelp();
    } else if (key == vkF2 && !up) {
        if (host) host->ModalEdit(QChar(), IPtr<IInterface>(static_cast<IComponentDesignSurface*>(this)));
    } else if (key == vkF10 && !up && (shift & Zuv::ssAlt)) {
        ShowLocalMenu({-1, -1});
    } else if (key == vkProcessKey && !up) {
        if (host) host->ModalEdit(QChar(), {});
    } else if (key == Zuv::VK_SHIFT || key == Zuv::VK_CONTROL || key == vkLShift || key == vkRShift) {
        if (input.Busy()) return;
        // On release the modifier is added back to the state, so the handler can tell which one
        // was let go.
        if (up) shift |= key == Zuv::VK_CONTROL ? Zuv::ssCtrl : Zuv::ssShift;
        input.Key(TDesignInputHandler::kaNone, shift, 0, up);
        return;
    } else if (key >= 32) {
        // No return here: a key down goes on to the editing step. Space reaches the handler this
        // way but starts no editing.
        input.Key(TDesignInputHandler::kaOther, shift, key, up);
    }
    // 3. In-place editing from the key down.
    if (up || !host) return;
    if (key == Zuv::VK_RETURN) host->ModalEdit(QChar(), {});
    else if (key >= 33 && key <= 255) host->ModalEdit(QChar(char16_t(key)), {});
}

void TZuvDesignSurface::ShowLocalMenu(const QPoint& ScreenPoint)
{
    if (localMenuOpen_) return;
    // Requests that arrive while the menu is open are dropped. The guard below frees nothing; its
    // deleter only clears this flag on every way out.
    localMenuOpen_ = true;
    // Whatever a provider raises, the menu can open again.
    const std::unique_ptr<bool, void (*)(bool*)> reopen(&localMenuOpen_, [](bool* open) { *open = false; });
    InputHandler().Cancel();
    TPopupMenu* menu = MakeLocalMenu(lmAll);
    QPoint at = ScreenPoint;
    if (at == QPoint(-1, -1)) {
        // Without a mouse position the menu opens at the top right corner of the selection: for an
        // item 150 wide, its point (150, 0) taken to the screen. With no selection it opens at the
        // form's client origin.
        const IPtr<IItem> selected = handles_ ? handles_->GetSelection() : IPtr<IItem>();
        at = selected ? ClientToScreen(selected->ItemToClient(QPoint(selected->GetBoundsRect().width(), 0)))
                      : ClientToScreen(QPoint(0, 0));
    }
    kx::popupMenuAt(menu, at);
}

} // namespace ZuvSurface
