// The host's editor widget (see EditorWidget.h).
#include "hostdesign/EditorWidget.h"

#include "hostdesign/HintwiseLoop.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocumentFragment>

namespace {
// Tab moves the focus before a widget sees the key; while the completion
// list shows, Tab is the list's key.
class CompletionTabFilter : public QObject {
public:
    CompletionTabFilter(TEditorWidget* Widget) : QObject(Widget), widget_(Widget) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != widget_ || Event->type() != QEvent::KeyPress || !kx::hintwiseListVisible()) return false;
        auto* key = static_cast<QKeyEvent*>(Event);
        // Tab with a modifier is let through to Qt's own handling.
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::NoModifier) return false;
        kx::hintwiseKey(widget_->View().get(), QChar(9));
        widget_->Refresh();
        // The key counts as taken whatever hintwiseKey answers, so the focus stays in the editor.
        return true;
    }

private:
    TEditorWidget* widget_;
};
} // namespace

// A null View is accepted: the casts of a null pointer stay null, and Refresh, the mouse handler
// and keyPressEvent each test FView first.
TEditorWidget::TEditorWidget(const IPtr<TEditView>& View, QWidget* Parent)
    : TEditorWidget(
        View, std::make_unique<TEditControl>(nullptr, IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(View.get()))),
        Parent)
{}

// Takes ownership of Control, which must not be null because the body uses it at once. Refresh
// comes last, when the widget is ready to show the view's text.
TEditorWidget::TEditorWidget(const IPtr<TEditView>& View, std::unique_ptr<TEditControl> Control, QWidget* Parent)
    : QPlainTextEdit(Parent), FView(View), FControl(std::move(Control))
{
    FControl->OnRefresh = [this] { Refresh(); };
    setObjectName(QStringLiteral("Editor"));
    FControl->Widget = this;
    setReadOnly(true); // the view changes the text; the widget shows it
    // Must follow setReadOnly, which sets interaction flags of its own and would drop selection by
    // keyboard.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The filter's parent is the widget, which therefore deletes it.
    installEventFilter(new CompletionTabFilter(this));
    Refresh();
}

TEditorWidget::~TEditorWidget()
{
    // The callback captures this widget, and the control is destroyed only after this body has
    // run, so the link is cut first.
    if (FControl) FControl->OnRefresh = nullptr;
}

void TEditorWidget::focusInEvent(QFocusEvent* Event)
{
    QPlainTextEdit::focusInEvent(Event);
    FControl->FocusEntered();
    FControl->DoEnter();
}

void TEditorWidget::focusOutEvent(QFocusEvent* Event)
{
    QPlainTextEdit::focusOutEvent(Event);
    // A menu or popup opened over the control, or another window became
    // the active one, leaves it the focused control: the focus comes back
    // to it.  Focus given to another widget takes it away.
    if (Event->reason() != Qt::PopupFocusReason && Event->reason() != Qt::ActiveWindowFocusReason)
        FControl->KillFocus();
    // Runs for each loss of focus, popups included, so it pairs with the DoEnter in focusInEvent.
    FControl->DoExit();
}

void TEditorWidget::contextMenuEvent(QContextMenuEvent* Event)
{
    // A menu set on the control replaces Qt's standard one.
    if (FControl->PopupMenu) FControl->ContextMenu(Event->globalPos());
    else QPlainTextEdit::contextMenuEvent(Event);
}

void TEditorWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    QPlainTextEdit::mouseReleaseEvent(Event);
    // The base class has already placed the widget's cursor. A drag that selected text leaves the
    // view's caret where it was.
    if (!FView || Event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
    const QTextCursor c = textCursor();
    const TOTAEditPos caret{c.positionInBlock() + 1, c.blockNumber() + 1};
    if (caret.Line <= FView->GetBuffer()->GetLinesInBuffer()) FView->SetCursorPos(caret);
}

QMimeData* TEditorWidget::createMimeDataFromSelection() const
{
    const QString text = textCursor().selection().toPlainText();
    if (text.isEmpty()) return QPlainTextEdit::createMimeDataFromSelection();
    // The selection goes out twice, as plain text and as UTF-8 under the editor's own type, so a
    // drop target can tell that it came from an editor.
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QLatin1String(kEditorTextMimeType), text.toUtf8());
    return data;
}

// Answers null when nothing is selected; otherwise the caller gets a new object.
QMimeData* TEditorWidget::DragData() const
{
    return textCursor().hasSelection() ? createMimeDataFromSelection() : nullptr;
}

// Copies text and caret from the view into the widget, never the other way, so it has to follow
// each change made through the view. A buffer that is not a TEditBuffer shows as empty text.
void TEditorWidget::Refresh()
{
    if (!FView) return;
    const auto* buffer = dynamic_cast<TEditBuffer*>(FView->GetBuffer().get());
    const QString text = buffer ? buffer->Text() : QString();
    // setPlainText rebuilds the document and resets the cursor, so it is skipped when just the
    // caret has moved.
    if (toPlainText() != text) setPlainText(text);
    const TOTAEditPos caret = FView->GetCursorPos();
    const QTextBlock block = document()->findBlockByNumber(qMax(0, caret.Line - 1));
    if (!block.isValid()) return;
    QTextCursor c(block);
    // block.length() counts the line's end too, so length - 1 is the position after the last
    // character. For "abc" the length is 4: Col 2 moves 1 to the right, and Col 10 is held at 3,
    // the end of the line.
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, qBound(0, caret.Col - 1, block.length() - 1));
    // The new cursor has no selection, so a refresh clears whatever was selected in the widget.
    setTextCursor(c);
}

namespace kx {

// Finds the first visible list box that is hooked to this view. Both sides are compared by their
// editor object, since the interface pointers to one view may differ.
TIDEPopupListBox* hookedListBox(IOTAEditView* View)
{
    const auto object = Supports<INTAEditViewObject>(IPtr<IOTAEditView>(View));
    TEditView* editor = object ? object->GetEditorObject() : nullptr;
    for (TIDEPopupListBox* box : popupListBoxes()) {
        if (!box || !box->EditorHooked || !box->isVisible()) continue;
        const auto boxObject = Supports<INTAEditViewObject>(box->Editor);
        if (boxObject && boxObject->GetEditorObject() == editor) return box;
    }
    return nullptr;
}

} // namespace kx

namespace {
// A key for the completion loop (HintwiseLoop.h): Ctrl+Space asks for
// completion; while its list shows, Up and Down choose, Enter, Tab, Escape
// and Backspace go to it; typed characters go through it when a completion
// manager handles the file.  False: not taken.
bool completionKey(TEditControl* Control, QKeyEvent* Event)
{
    const int key = Event->key();
    const QString text = Event->text();
    if (key == Qt::Key_Space && (Event->modifiers() & Qt::ControlModifier)) {
        // Asked for by the user, so no character is passed, and the key is taken whatever the call
        // answers.
        Control->InvokeCodeCompletion(QChar(), 0);
        return true;
    }
    const auto object = Supports<INTAEditViewObject>(Control->EditView());
    TEditView* FView = object ? object->GetEditorObject() : nullptr;
    if (!FView) return false;
    if (kx::hintwiseListVisible()) {
        switch (key) {
        case Qt::Key_Up: kx::hintwiseSelect(kx::hintwiseSelectedIndex() - 1); return true;
        case Qt::Key_Down: kx::hintwiseSelect(kx::hintwiseSelectedIndex() + 1); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: return kx::hintwiseKey(FView, QChar(13));
        case Qt::Key_Escape: return kx::hintwiseKey(FView, QChar(27));
        case Qt::Key_Tab: return kx::hintwiseKey(FView, QChar(9));
        case Qt::Key_Backspace: return kx::hintwiseKey(FView, QChar(8));
        // Other keys go on to the typed-character path below, even while the list shows.
        default: break;
        }
    }
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    // When this answers false, keyPressEvent types the character itself.
    return Control->InvokeCodeCompletion(text.at(0), 0);
}
} // namespace

// Offers the key in a fixed order: hooked list box, the control's key-press handler, completion,
// code template, then caret moves and typing. The first that takes it ends the call, so moving a
// step changes who wins.
void TEditorWidget::keyPressEvent(QKeyEvent* Event)
{
    if (!FView) return QPlainTextEdit::keyPressEvent(Event);
    const int key = Event->key();
    const QString text = Event->text();
    if (TIDEPopupListBox* box = kx::hookedListBox(FView.get())) {
        // Stays null for a key without text, such as an arrow; that key then goes on to the steps
        // below and can still move the caret.
        QChar c;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) c = QChar(13);
        else if (key == Qt::Key_Escape) c = QChar(27);
        else if (key == Qt::Key_Backspace) c = QChar(8);
        else if (key == Qt::Key_Tab) c = QChar(9);
        else if (!text.isEmpty()) c = text.at(0);
        if (!c.isNull()) {
            box->EditorKey(c);
            Refresh();
            return;
        }
    }
    if (!text.isEmpty() && text.at(0).isPrint() && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar typed = text.at(0);
        FControl->DoKeyPress(typed);
        // A handler refuses the character by setting it to null; nothing is typed then.
        if (typed.isNull()) return;
    }
    if (completionKey(FControl.get(), Event)) {
        Refresh();
        return;
    }
    if (key == Qt::Key_J && (Event->modifiers() & Qt::ControlModifier)) {
        FControl->InvokeCodeTemplate();
        Refresh();
        return;
    }
    TOTAEditPos caret = FView->GetCursorPos();
    switch (key) {
    // Left stops at column 1 and does not go on to the line above.
    case Qt::Key_Left: caret.Col = qMax(1, caret.Col - 1); break;
    case Qt::Key_Right: ++caret.Col; break;
    case Qt::Key_Up: caret.Line = qMax(1, caret.Line - 1); break;
    case Qt::Key_Down: ++caret.Line; break;
    case Qt::Key_Backspace:
        FView->TypeText(QString(), 1);
        Refresh();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FView->TypeText(QStringLiteral("\n"));
        Refresh();
        return;
    default:
        if (!text.isEmpty() && text.at(0).isPrint()) {
            FView->TypeText(text);
            Refresh();
            return;
        }
        // Keys nobody claimed, such as Ctrl+C, go to the base class, which is read-only and so
        // cannot change the text.
        return QPlainTextEdit::keyPressEvent(Event);
    }
    if (caret.Line <= FView->GetBuffer()->GetLinesInBuffer()) FView->SetCursorPos(caret);
    Refresh();
}
