// Small controls of the translation tools' windows: a highlighting label, a
// collapse button, a list view with hints per column, a list box and a
// status bar that show clipped text as a hint, a collapsible tool bar of
// check buttons with an "all" button and a combo box that keeps its history
// in the settings.  Also the tools' own exception class.  (The font measure,
// TReferenceFont, is the grid fonts' own: translationkernel/PolyxGridFont.h.)
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxGridFont.h"

#include "loom/Fonts.h"

#include "rtl/Exceptions.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QScrollArea;
class QTableWidget;
class QToolBar;

class TRANSLATIONKERNEL_EXPORT TPolyxException : public Exception {
public:
    explicit TPolyxException(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("TPolyxException"); }
};

// Help context of the editor form's popup menu entries.
TRANSLATIONKERNEL_EXPORT extern int hcPolyxActionPopupMenu; // 7106 once the unit has started
TRANSLATIONKERNEL_EXPORT extern QString NewString;

// Message texts of the unit.
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxEditSelection; // "Edit selection"
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxEnterValue;    // "Enter a value:"
TRANSLATIONKERNEL_EXPORT extern const QString
    sPolyxEditTypeUnknown; // "The edit type for the selection could not be determined."
TRANSLATIONKERNEL_EXPORT extern const QString
    sPolyxMixedEditTypes; // "The selection includes '%s' values of different types. ..."
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxProcessCanceled; // "Process canceled by user"
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxInteger;         // "Integer"
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxFloat;           // "Float"
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxDefault;         // "Default"
TRANSLATIONKERNEL_EXPORT extern const QString sPolyxComment;         // "Comment"

// A hint for clipped text: the text and where its window goes (the global
// position of the covered area's top-left corner, moved 2 pixels left and up).
struct TPolyxHint {
    QString Text;
    QRect Area;   // in the control's (viewport's) coordinates
    QPoint Place; // global
};

class TRANSLATIONKERNEL_EXPORT TPolyxLabel : public QLabel {
public:
    explicit TPolyxLabel(QWidget* parent = nullptr);
    bool AutoHiLight = false;
    std::function<void(TPolyxLabel*)> OnMouseEnter;
    std::function<void(TPolyxLabel*)> OnMouseLeave;
    // What entering and leaving do (called by the events).
    void MouseEnter();
    void MouseLeave();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

enum TOrientation { oVertical, oHorizontal };

// The text shown for a glyph of the arrow symbol font ("3", "4", "5", "6",
// "t", "u", "v"); other characters as they are.
TRANSLATIONKERNEL_EXPORT QString PolyxSymbolGlyph(QChar glyph);

class TRANSLATIONKERNEL_EXPORT TResizeButton : public QToolButton {
public:
    // The target is the parent by default.
    explicit TResizeButton(QWidget* parent = nullptr);
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool value);
    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation value);
    QWidget* TargetControl = nullptr;
    int SaveSize = 0;
    int MinSize = 0;
    QChar MinimizeChar;
    QChar MaximizeChar;
    // Toggles Expanded, then the button's own click runs.
    void Click();

private:
    void showGlyph();
    bool expanded_ = true;
    TOrientation orientation_ = oVertical;
};

// A list view (rows of columns) with hints for the cells of chosen columns.
class TRANSLATIONKERNEL_EXPORT TPolyxListView : public QTreeWidget {
public:
    explicit TPolyxListView(QWidget* parent = nullptr);
    // Semicolon-separated column numbers whose cells get hints.
    QString HintCols;
    std::function<void(TPolyxListView*, QTreeWidgetItem* item, int column, QString& hint)> OnGetHint;
    std::function<void(TPolyxListView*)> OnHScroll;
    std::function<void(TPolyxListView*)> OnVScroll;
    bool InfoTips = false;
    // The item at (x, y) of the viewport when the point lies in column
    // `column`; null otherwise.
    QTreeWidgetItem* ColSelected(int x, int y, int column) const;
    std::optional<TPolyxHint> HintAt(const QPoint& pos) const;

protected:
    bool viewportEvent(QEvent* event) override;
};

class TRANSLATIONKERNEL_EXPORT THintListBox : public QListWidget {
public:
    explicit THintListBox(QWidget* parent = nullptr);
    // The hint of the item under `pos` (viewport coordinates) when its text
    // is clipped; none otherwise.
    std::optional<TPolyxHint> HintAt(const QPoint& pos) const;

protected:
    bool viewportEvent(QEvent* event) override;
};

class TRANSLATIONKERNEL_EXPORT THintStatusBar : public QStatusBar {
public:
    explicit THintStatusBar(QWidget* parent = nullptr);
    QString OriginalText;
    std::optional<TPolyxHint> HintAt(const QPoint& pos) const;

protected:
    bool event(QEvent* event) override;
};

// Index: the clicked button's tag; clickAllButtons: see TPolyxToolBar.
using TPolyxToolButtonClick = std::function<void(class TPolyxToolBar* sender, int index, bool& clickAllButtons)>;

class TRANSLATIONKERNEL_EXPORT TPolyxToolBar : public QFrame {
public:
    explicit TPolyxToolBar(QWidget* parent = nullptr);

    // A check button at the right end, tagged with its index; returns it.
    int AddButton(const QString& caption);
    void ClearButtons();
    int ButtonCount() const;
    int ButtonDownCount() const { return ButtonCount() - ButtonUpCount(); }
    int ButtonUpCount() const;
    void MoveButton(int fromIndex, int toIndex);
    // The button tagged `index`; null when absent.
    QToolButton* Button(int index) const;
    QString BtnCaption(int index) const;
    void SetBtnCaption(int index, const QString& caption);

    int AllOfTheAbove() const { return allOfTheAbove_; }
    // Raises TPolyxException "Index out of range" (leaving -1) for an index
    // at or beyond the button count.
    void SetAllOfTheAbove(int index);
    int MinButtonsDown() const { return minButtonsDown_; }
    // Raises TPolyxException "Count out of range" (leaving 0) above the count.
    void SetMinButtonsDown(int count);
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool value);
    QString Caption() const;
    void SetCaption(const QString& caption);

    int MinHeight = 60;
    int SavedHeight = 0;
    QTableWidget* Grid = nullptr;
    bool SyncWithGrid = false;
    TPolyxToolButtonClick OnButtonClick;
    std::function<void(TPolyxToolBar*)> OnCollapsed;
    std::function<void(TPolyxToolBar*)> OnExpanded;

    QFrame* ControlPanel() const { return controlPanel_; }
    QToolButton* ResizeButton() const { return resizeButton_; }
    TPolyxLabel* CaptionLabel() const { return captionLabel_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QScrollArea* PageScroller() const { return scroller_; }

    // What a click on a button does once the button has toggled (called by
    // the button).
    void ButtonClicked(QToolButton* button);

protected:
    // A click on the caption label toggles Expanded; a resize of the
    // scroller fits the tool bar to it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutButtons();
    // The tool bar and its buttons take the scroller's height, and the
    // scroll step is one button's width.
    void fitToScroller();
    QFrame* controlPanel_;
    QToolButton* resizeButton_;
    TPolyxLabel* captionLabel_;
    QScrollArea* scroller_;
    QToolBar* toolBar_;
    QList<QToolButton*> buttons_;
    int allOfTheAbove_ = -1;
    int minButtonsDown_ = 0;
    bool expanded_ = true;
};

// The entries of a stored history ("Count" and "Item0", "Item1", ...): all
// "Count" of them, missing entries and those of other types skipped; none
// when the key is absent or "Count" is no integer.
TRANSLATIONKERNEL_EXPORT QStringList PolyxLoadHistoryItems(const QString& key);

// A combo box whose items are kept under RootKey + "\" + KeyPath of the
// settings: the integer "Count" and the strings "Item0", "Item1", ...
class TRANSLATIONKERNEL_EXPORT TPolyxHistoryComboBox : public QComboBox {
public:
    explicit TPolyxHistoryComboBox(QWidget* parent = nullptr);
    QString KeyPath;
    QString RootKey;
    int MaxHistory = 20;
    void LoadHistory();
    // Raises ERegistryException when the settings cannot be written.
    void SaveHistory();
    // Puts the current text first (moving an equal entry up), keeps at most
    // MaxHistory entries and saves.
    void UpdateHistory();
    // The text becomes the first entry (empty without entries).
    void FillTextBox();

private:
    QString key() const;
};

// The memo of the translation tools, with the code page its users keep.
class TRANSLATIONKERNEL_EXPORT TPolyxRichEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    int CodePage = 0;
};

namespace PolyxControls {
void initialization();
void finalization();
} // namespace PolyxControls
