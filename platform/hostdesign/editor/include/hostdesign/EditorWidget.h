// The host's editor widget: an edit view's text shown in a Qt text widget,
// driven by the keyboard as a person drives the editor.  Typed text goes
// into the view (TEditView::TypeText, sync edits follow), Backspace takes
// back a character, the arrow keys and a click move the caret; while a popup list
// box is hooked to the view (TIDEPopupListBox), the keys go to the box
// instead (Enter accepts, Escape closes, other characters narrow it);
// Ctrl+J gives the editor's template command (kx::InvokeCodeTemplate) with
// the widget's edit control as its sender; keys that may ask for completion
// go through the control's completion request (kx::InvokeCodeCompletion
// unless the control has its own).
//
//     TEditorWidget w(buffer->View(0));
//     QTest::keyClicks(&w, "forb");  // typed into the buffer
#pragma once

#include "hostdesign/EditorAPI.h"
#include "hostdesign/Hintwise.h"

#include <QPlainTextEdit>

#include <memory>

class QMimeData;

// The editor's text drag object: text dragged out of an editor widget
// carries it (with the same text as plain text), and what takes dragged
// editor text accepts only drags that carry it.
inline constexpr char kEditorTextMimeType[] = "application/x-kestrix-editor-text";

class HOSTDESIGN_EXPORT TEditorWidget : public QPlainTextEdit {
public:
    explicit TEditorWidget(const IPtr<TEditView>& View, QWidget* Parent = nullptr);
    // Shows the view through a control of the caller's (a designer's own
    // edit control); the widget owns it.
    TEditorWidget(const IPtr<TEditView>& View, std::unique_ptr<TEditControl> Control, QWidget* Parent = nullptr);
    ~TEditorWidget() override;
    IPtr<TEditView> View() const { return FView; }
    // The edit control the editor's commands get as their sender.
    TEditControl* Control() const { return FControl.get(); }
    // Shows the buffer's text and the view's caret again.
    void Refresh();
    // What dragging the widget's selected text carries: the editor text
    // drag object and plain text (null without a selection).
    QMimeData* DragData() const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    // A click puts the view's caret where it put the widget's.
    void mouseReleaseEvent(QMouseEvent* Event) override;
    // The control hears of the focus (OnEnter, OnExit) and of right clicks.
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    // A drag of the selection carries the editor text drag object.
    QMimeData* createMimeDataFromSelection() const override;

private:
    IPtr<TEditView> FView;
    std::unique_ptr<TEditControl> FControl;
};

namespace kx {
// The popup list boxes that exist.
HOSTDESIGN_EXPORT QList<TIDEPopupListBox*> popupListBoxes();
// The popup list box hooked to the view and shown (null when none).
HOSTDESIGN_EXPORT TIDEPopupListBox* hookedListBox(IOTAEditView* View);
} // namespace kx
