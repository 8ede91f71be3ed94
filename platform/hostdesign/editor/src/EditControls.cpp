// The host's edit controls: the list of them, the focus, template insertion
// and the position under a screen point.
#include "hostdesign/EditWindows.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QWidget>

namespace {

// Tracks the living edit controls, the one that has the focus and the status bars lent to other
// controls, in one shared state of raw pointers. Controls enter the list when constructed and
// leave all three places when destroyed. Through its owning window a control reaches the current
// view, and through that the buffer, to insert templates or turn a screen point into an edit
// position. Focus changes update the shared state before their event is sent.
struct ControlState {
    QList<TCustomEditControl*> controls;
    TCustomEditControl* focused = nullptr;
    // Status bars lent to a control other than their window's editor.
    QHash<TComponent*, TCustomEditControl*> lentStatus;
};

ControlState& ecs()
{
    static ControlState s;
    return s;
}

TEditBuffer* bufferOf(const IPtr<IOTAEditView>& View)
{
    return View ? dynamic_cast<TEditBuffer*>(View->GetBuffer().get()) : nullptr;
}

} // namespace

TCustomEditControl::TCustomEditControl(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("Editor"));
    ecs().controls.append(this);
}

TCustomEditControl::~TCustomEditControl()
{
    ecs().controls.removeOne(this);
    if (ecs().focused == this) ecs().focused = nullptr;
    ecs().lentStatus.removeIf([this](const auto& e) { return e.value() == this; });
}

IPtr<IOTAEditView> TCustomEditControl::EditView()
{
    auto* window = dynamic_cast<TEditWindow*>(Owner());
    const IPtr<TEditView> view = window ? window->CurrentView() : IPtr<TEditView>();
    return view ? IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view.get())) : IPtr<IOTAEditView>();
}

// False for a disabled control, a missing view, a buffer without the needed interface or a
// read-only buffer.
bool TCustomEditControl::CanInsert()
{
    if (!Enabled) return false;
    const IPtr<IOTAEditView> view = EditView();
    const auto buffer = view ? Supports<IOTAEditBuffer140>(view->GetBuffer()) : IPtr<IOTAEditBuffer140>();
    return buffer && !buffer->GetIsReadOnly();
}

void TCustomEditControl::InsertTemplate(const QStringList& Lines)
{
    if (!CanInsert()) return;
    const IPtr<IOTAEditView> view = EditView();
    TEditBuffer* buffer = bufferOf(view);
    if (!buffer) return;
    // A single CRLF anywhere in the buffer makes the template use CRLF throughout.
    const QString lineBreak =
        buffer->Text().contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QString text = Lines.join(lineBreak);
    const qsizetype at = view->PosToOffset(view->GetCursorPos());
    buffer->Replace(at, 0, text);
    // The caret lands behind the inserted text: lines "ab" and "c" put in at offset 10 with LF
    // breaks leave it at 14, with CRLF at 15.
    view->SetCursorPos(view->OffsetToPos(at + text.size()));
}

void TCustomEditControl::SetFocus()
{
    // Focused first, so that the widget's focus-in finds it so.
    ecs().focused = this;
    if (Widget) Widget->setFocus(Qt::OtherFocusReason);
    EvEditorControlSetFocus().Send();
}

void TCustomEditControl::FocusEntered()
{
    // After SetFocus the control is already recorded as focused, so this return keeps the event
    // from going out twice.
    if (ecs().focused == this) return;
    ecs().focused = this;
    EvEditorControlSetFocus().Send();
}

bool TCustomEditControl::Focused() const { return ecs().focused == this; }

void TCustomEditControl::KillFocus()
{
    // A late call for a control that has already lost the focus to another must not clear the new
    // holder.
    if (ecs().focused != this) return;
    ecs().focused = nullptr;
    EvEditorControlKillFocus().Send();
}

TOTAEditPos TCustomEditControl::PosAtScreenPoint(const QPoint& Screen)
{
    const IPtr<IOTAEditView> view = EditView();
    if (!view) return {};
    auto* text = qobject_cast<QPlainTextEdit*>(Widget.data());
    if (!text) return view->GetCursorPos();
    const QTextCursor c = text->cursorForPosition(text->viewport()->mapFromGlobal(Screen));
    const int lines = qMax(1, view->GetBuffer()->GetLinesInBuffer());
    return TOTAEditPos{c.positionInBlock() + 1, qBound(1, c.blockNumber() + 1, lines)};
}

namespace kx {
QList<TCustomEditControl*> EditControlList() { return ecs().controls; }
TCustomEditControl* FocusedEditControl() { return ecs().focused; }

TCustomEditControl* statusBarControl(TComponent* Status)
{
    if (!Status) return nullptr;
    if (TCustomEditControl* c = ecs().lentStatus.value(Status)) return c;
    auto* window = dynamic_cast<TEditWindow*>(Status->Owner());
    return window ? window->Editor() : nullptr;
}

void setStatusBarControl(TComponent* Status, TCustomEditControl* Control)
{
    if (!Status) return;
    auto* window = dynamic_cast<TEditWindow*>(Status->Owner());
    // Lending to nobody, or to the window's own editor, is the default state, so the entry is
    // removed rather than stored.
    if (!Control || (window && window->Editor() == Control)) ecs().lentStatus.remove(Status);
    else ecs().lentStatus.insert(Status, Control);
}
} // namespace kx
