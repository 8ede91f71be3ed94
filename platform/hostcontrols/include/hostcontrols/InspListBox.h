// The host's property list for inspector rows: a name and a read-only value
// column, an ellipsis button on changeable rows, a query button on rows that
// need an evaluation first, a visualizer glyph, and rows that are read only
// when they scroll into view (placeholders until then, dirty rows brought
// up to date through OnUpdateDirtyData).
#pragma once

#include "rtl/Export.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

class QPainter;

#include <functional>
#include <memory>
#include <vector>

// What the list reads of a row.
class HOSTCONTROLS_EXPORT TInspRow {
public:
    virtual ~TInspRow();
    virtual QString RowName() const = 0;
    virtual QString RowValue() const = 0;
    virtual bool RowHasEllipsis() const { return false; }
    virtual bool RowHasQuery() const { return false; }
    virtual bool RowQueryDown() const { return false; }
    // 0 none, 1 one visualizer, 2 several.
    virtual int RowGlyph() const { return 0; }
    // The row has a list to pick its value from (a drop-down button).
    virtual bool RowHasDropDown() const { return false; }
    // The row paints its name or value cell itself; false: the list draws the text.
    virtual bool RowPaintName(QPainter&, const QRect&, bool /*selected*/) const { return false; }
    virtual bool RowPaintValue(QPainter&, const QRect&, bool /*selected*/) const { return false; }

    // The mouse on the row's value area, and the row's hint.  `At` is in
    // the list's coordinates, `ItemRect` the row up to its value area (see
    // TInspListBox::ItemRect).  Answers whether the row took the message;
    // when it did not, the list does what it does for any row.
    enum class TMouse { Down, Move, Up };
    virtual bool RowMouse(TMouse, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& /*At*/,
                          const QRect& /*ItemRect*/)
    {
        return false;
    }
    // The hint over the row at `At`; false: no hint of its own.
    virtual bool RowHint(const QPoint& /*At*/, const QRect& /*ItemRect*/, bool /*InName*/, QString& /*Text*/) const
    {
        return false;
    }
};
using TInspRowPtr = std::shared_ptr<TInspRow>;

class HOSTCONTROLS_EXPORT TInspListBox : public QAbstractScrollArea {
public:
    explicit TInspListBox(QWidget* Parent = nullptr);

    using TRowProc = std::function<void(const TInspRowPtr& Row)>;
    // Asked for the rows when the list is rebuilt; hands them to Proc in order.
    std::function<void(const TRowProc& Proc)> OnGetProperties;
    // Asked to bring the dirty or unread visible rows up to date.
    std::function<void()> OnUpdateDirtyData;
    std::function<void(int Row)> OnSelect, OnDoubleClick, OnEllipsis, OnQuery, OnGlyphClick, OnDropDown;
    // Asked before the keys move the selection to Row; false keeps it where it is.
    std::function<bool(int Row)> OnBeforeKeySelect;

    void Rebuild();
    void Clear();
    int RowCount() const { return static_cast<int>(rows_.size()); }
    TInspRowPtr Row(int Index) const;
    void SetRow(int Index, const TInspRowPtr& Row);
    bool Dirty(int Index) const;
    void SetDirty(int Index, bool On);
    void MarkAllDirty();

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int Index);
    int TopRow() const { return topRow_; }
    void SetTopRow(int Row);
    // Rows the view shows at its current height (at least 1).
    int VisibleRowCount() const;
    int RowHeight() const;
    int NameColumnWidth() const { return nameWidth_; }
    void SetNameColumnWidth(int Width);
    int RangeStart() const { return rangeStart_; }
    void SetRangeStart(int Start) { rangeStart_ = Start; }
    void RepaintRow(int Index);
    // Asks for dirty data when a visible row is dirty or has no name.
    void UpdateDirty();
    // The row's button and value cells in viewport coordinates (empty when not shown).
    QRect ButtonRect(int Index) const;
    QRect ValueRect(int Index) const;

    // Rows that take the mouse and give hints of their own (TInspRow::RowMouse, RowHint).
    // The row up to its value area: the value area starts 2 pixels right of its right edge.
    QRect ItemRect(int Index) const;
    // The hint a row gives at a point of the viewport; empty when none.
    QString HintAt(const QPoint& At) const;
    // A row took a mouse message (its value may have changed).
    std::function<void(int Row)> OnRowMessage;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;
    // Page Up and Page Down move by the visible rows less one, Up and Down by one.
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    int rowAt(int Y) const;
    // Hands a mouse message over the value area to its row; true when taken.
    bool routeMouse(TInspRow::TMouse Kind, QMouseEvent* Event);
    void updateScrollBar();

    std::vector<TInspRowPtr> rows_;
    std::vector<bool> dirty_;
    int itemIndex_ = -1;
    int topRow_ = 0;
    int nameWidth_ = 165;
    int rangeStart_ = 0;
    bool updating_ = false;
};
