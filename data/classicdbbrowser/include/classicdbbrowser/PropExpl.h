// The explorer's property grid: the shown object's properties in two
// columns (names, values) with a movable divider, an in-place edit on the
// selected row and a list button that drops down a property's choices or
// runs its editor.  The grid edits properties through their display texts
// and leaves validation to them.
#pragma once

#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/Export.h"
#include "classicdbbrowser/LstBtns.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace PropExpl {

using DbExplIF::TEProperty;
using DbExplIF::TEPropertyAttributes;

enum TPropEditor { peNone, peValues, peEditor };
enum TTrackMode { tmNone, tmSelect, tmResize };

using TEPropertyEvent = std::function<void(TEProperty* property)>;

// One row of the grid.
class CLASSICDBBROWSER_EXPORT TPropItem {
public:
    TPropItem(TEProperty* property, int level, bool raw) : Prop(property), ItemLevel(level), Raw(raw) {}

    TEProperty* Prop;
    int ItemLevel;
    bool Raw;
    bool IsExpanded = false;

    // The title name; raw: the name, "->" and the title name in quotes.
    QString Name() const;
    // The display text; raw: the value as text, "->" and the display text
    // in quotes.  A failing read gives "Internal error: " and the message.
    QString Value() const;
    // Sets the display text.
    void SetValue(const QString& text);
    TEPropertyAttributes Attributes() const;
    TPropEditor EditorType() const;
    int DisplayLimit() const;
    bool IsExpandable() const;
    void GetDisplayTexts(const DbExplIF::TEGetStrProc& callback) const;
    void Edit();
};

class TPropExplBox;

// The borderless value edit on the selected row.
class CLASSICDBBROWSER_EXPORT TPropEdit : public QLineEdit {
public:
    TPropEdit(TPropExplBox* box, QWidget* parent);
    // When the click that focused the edit was taken (a second click within
    // the double-click time counts as a double click).
    QElapsedTimer ClickTime;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    TPropExplBox* box_;
};

// The panel over the selected row: it draws the row's name and holds the
// edit and the list button; focused, it is the name column with its typed
// prefix search.
class CLASSICDBBROWSER_EXPORT TPropSelection : public QWidget {
public:
    TPropSelection(TPropExplBox* box, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    TPropExplBox* box_;
};

class CLASSICDBBROWSER_EXPORT TPropExplBox : public QAbstractScrollArea {
public:
    explicit TPropExplBox(QWidget* parent = nullptr);
    ~TPropExplBox() override;

    // Inserts a row at the insertion point and moves the point past it.
    void AddProperty(TEProperty* property, bool raw = false);
    // Hides the editors and empties the grid.
    void Reset();
    void SelectItem(int index);
    // The row whose name equals the text regardless of case, or -1.
    int FindItem(const QString& name) const;
    // The first row of the selected row's group (the rows of at least its
    // level around it).
    int FirstItemInTree() const;
    // The first row at the selected row's level within its group whose name
    // starts with the prefix regardless of case, or -1.
    int FindItemInTree(const QString& prefix) const;
    int Count() const { return int(items_.size()); }
    TPropItem* Item(int index) const;
    TPropItem* Selected() const { return Item(current_); }
    int CurrentIndex() const { return current_; }
    int PropertySplit() const { return middle_; }
    void SetPropertySplit(int x);
    int ItemHeight() const { return itemHeight_; }
    // Rows of a page: the visible rows less one.
    int PageRows() const;
    TEPropertyEvent OnSelect;

    // Expands a collapsed row with sub-properties or collapses an expanded
    // one; the insertion point then lies under an expanded row.
    void AdjustItem(int index);
    // Writes the edit's text as the selected property's display text (only
    // when the edit was modified, if asked).  With handleErrors a failure is
    // shown, the value reloaded and false answered; else it passes on.
    bool SetPropValue(bool onlyIfModified, bool handleErrors);
    // Runs the selected property's editor; the value is reloaded.
    void EditProperty();

    TPropEdit* Editor() const { return edit_; }
    LstBtns::TListButton* ListButton() const { return listButton_; }
    TPropSelection* SelectionPanel() const { return selection_; }
    const QString& SelectString() const { return selectString_; }
    TTrackMode TrackMode() const { return trackMode_; }
    // The row under a point of the viewport, or -1.
    int ItemAt(const QPoint& point) const;
    QRect ItemRect(int index) const;

    // Paints a row: the name part up to the divider, the value part after.
    void DrawPropItem(QPainter& canvas, const QRect& rect, bool selectedPanel, TPropItem* item) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class TPropEdit;
    friend class TPropSelection;

    void hideEditors();
    void showEditors();
    void layoutEditors();
    void loadValue();
    void updateScroll();
    void ensureVisible(int index);
    void moveSelection(int delta);
    // Up, Down, PageUp, PageDown: true when the key was one of them.
    bool navigationKey(QKeyEvent* event);
    void focusNextOutside();
    void editKey(QKeyEvent* event, bool& handled);
    void nameKey(QKeyEvent* event);
    void searchPrefix();
    void goToParent(bool escape);
    void focusLeft(QWidget* next);
    int clampSplit(int x) const;
    void endTracking();
    void dropDown(LstBtns::TListButton* sender, bool& allow);
    void accept();
    void cancel();

    std::vector<std::unique_ptr<TPropItem>> items_;
    TPropSelection* selection_;
    TPropEdit* edit_;
    LstBtns::TListButton* listButton_;
    QPixmap listGlyph_;
    QPixmap dialogGlyph_;
    int itemHeight_ = 0;
    int middle_ = -1;
    int current_ = -1;
    bool buttonVisible_ = false;
    bool inPropAccess_ = false;
    bool destroying_ = false;
    TTrackMode trackMode_ = tmNone;
    bool modalReturn_ = false;
    int addIndex_ = 0;
    int addLevel_ = 0;
    int mousePos_ = 0;
    int dragPos_ = -1;
    QString selectString_;
    QString cancelValue_;
};

} // namespace PropExpl
