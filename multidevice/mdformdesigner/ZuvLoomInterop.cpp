// Handing a ZUV form's keys to the Loom form around it.
#include "mdformdesigner/ZuvLoomInterop.h"

#include "loom/Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ZuvLoomInterop {

namespace {

// The Qt key of a virtual key code: letters and digits are their own
// codes; a few named keys; none for the rest.
int qtKeyOf(std::uintptr_t vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return int(vk);
    if (vk >= 112 && vk <= 123) return Qt::Key_F1 + int(vk - 112);
    for (int key : {int(Qt::Key_Alt), int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Tab), int(Qt::Key_Space),
                    int(Qt::Key_Backspace), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up), int(Qt::Key_Down),
                    int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_Delete), int(Qt::Key_Insert)})
        if (Zuv::QtKeyToVirtualKey(key) == int(vk)) return key;
    return Qt::Key_unknown;
}

QWidget* windowOf(TZuvObject* sender)
{
    for (TZuvObject* o = sender; o; o = o->Parent())
        if (auto* form = dynamic_cast<Zuv::TCustomForm*>(o)) return form->HasWindow() ? &form->Window() : nullptr;
    return nullptr;
}

void send(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent event(type, key, modifiers, text);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

::TCustomForm* LoomHostForm(TZuvObject* Sender)
{
    QWidget* window = windowOf(Sender);
    if (!window) return nullptr;
    while (window->parentWidget()) window = window->parentWidget();
    return dynamic_cast<::TCustomForm*>(ControlOfWidget(window));
}

bool HandToLoomHost(TZuvObject* Sender, Zuv::TMessage& Message)
{
    ::TCustomForm* host = LoomHostForm(Sender);
    QWidget* target = host ? host->Widget() : nullptr;
    if (!target) return false;
    const bool alt = (std::uint32_t(Message.LParam) & Zuv::KF_ALTDOWN) != 0;
    switch (Message.Msg) {
    case Zuv::WM_MOUSEACTIVATE:
        // The host's mouse mode ends: a capture inside it is let go and an
        // open popup closes.
        if (QWidget* grabber = QWidget::mouseGrabber(); grabber && (grabber == target || target->isAncestorOf(grabber)))
            grabber->releaseMouse();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        return false;
    case Zuv::WM_CHAR:
        send(target, QEvent::KeyPress, Qt::Key_unknown, alt ? Qt::AltModifier : Qt::NoModifier,
             QString(QChar(char16_t(Message.WParam))));
        return true;
    case Zuv::WM_KEYDOWN:
    case Zuv::WM_KEYUP:
        // A key pressed with Alt is a system key.
        if (!alt) return false;
        [[fallthrough]];
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        const bool down = Message.Msg == WM_SYSKEYDOWN || Message.Msg == Zuv::WM_KEYDOWN;
        send(target, down ? QEvent::KeyPress : QEvent::KeyRelease, qtKeyOf(Message.WParam), Qt::AltModifier);
        return true;
    }
    case WM_SYSCOMMAND:
        switch (Message.WParam & 0xFFF0) {
        case SC_CLOSE: target->close(); break;
        case SC_KEYMENU:
            send(target, QEvent::KeyPress, qtKeyOf(std::uintptr_t(QChar(char16_t(Message.LParam)).toUpper().unicode())),
                 Qt::AltModifier);
            break;
        default: break;
        }
        return true;
    default: return false;
    }
}

} // namespace ZuvLoomInterop
