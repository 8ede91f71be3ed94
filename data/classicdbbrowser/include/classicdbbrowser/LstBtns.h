// The explorer's drop-down list button: a small square button that drops a
// list of texts below (or above) itself; the list is a top-level tool
// window that never takes the activation, so the button keeps the focus and
// the keys typed on it go to the list while it is dropped.
#pragma once

#include "classicdbbrowser/Export.h"

#include <QListWidget>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace LstBtns {

class TListButton;

enum TDropAlign { daLeft, daRight };

// Sender and a veto: set allow to false to keep the list closed.
using TDropDownEvent = std::function<void(TListButton* sender, bool& allow)>;
using TNotifyEvent = std::function<void(TListButton* sender)>;

// The dropped list: a tool window owned by its button.  Releasing the left
// button closes it, accepting when the release lies inside it.
class CLASSICDBBROWSER_EXPORT TPopupListBox : public QListWidget {
public:
    explicit TPopupListBox(TListButton* owner);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TListButton* owner_;
};

class CLASSICDBBROWSER_EXPORT TListButton : public QWidget {
public:
    explicit TListButton(QWidget* parent = nullptr);
    ~TListButton() override;

    TPopupListBox* ListBox() const { return list_; }
    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    bool Dropped() const;

    TDropAlign DropAlign = daLeft;
    bool AutoWidth = true;
    int ListWidth() const { return listWidth_; }
    // Setting a width turns AutoWidth off.
    void SetListWidth(int width);
    int MinListWidth = 0;
    int MaxListWidth = 0; // 0: no limit
    QPixmap Glyph() const { return glyph_; }
    void SetGlyph(const QPixmap& glyph);
    // Whether the button is drawn pressed.
    bool Down() const { return down_; }

    TDropDownEvent OnDropDown;
    TNotifyEvent OnAccept;
    TNotifyEvent OnCancel;
    TNotifyEvent OnClick;

    // Opens the list unless it is open or OnDropDown vetoes it.
    void DropDown();
    // Hides the list; OnAccept runs when accepting with an item selected,
    // OnCancel otherwise.
    void CloseUp(bool accept);
    void Click();

    // The system's combo-box arrow, drawn for the palette.
    static QPixmap ComboArrow(const QPalette& palette, int size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    QSize sizeHint() const override { return {17, 17}; }

private:
    void stopTracking();

    TPopupListBox* list_;
    QPixmap glyph_;
    bool customGlyph_ = false;
    bool sorted_ = true;
    int listWidth_ = 100;
    bool down_ = false;
    bool pressed_ = false;
};

} // namespace LstBtns
