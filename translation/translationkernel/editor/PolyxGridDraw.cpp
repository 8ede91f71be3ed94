// Drawing of the translation grid: data cells in the scheme's edit, non-edit
// and selection colours with the silver frame, the status marker of the
// index column, sort triangles in the header row and the black frame of the
// fixed cells.
#include "translationkernel/PolyxGrid.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxConst.h"
#include "translationkernel/PolyxGridColor.h"
#include "translationkernel/PolyxGridFont.h"

#include "loom/Fonts.h"

#include <QHeaderView>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace polyxgriddraw {

// Draws the grid in three places: the two headers through a QHeaderView subclass, each data cell
// through PolyxPaintGridCell(), and the lines for hidden columns and rows in paintEvent(), on top
// of what the view has painted. Text and status come from the grid's GetCells(), so an open
// editor's text shows as well. CellColors() and StatusMarkerColor() choose the colours, and both
// ask useColors() whether the scheme applies. Model indexes and header sections count from 0 but
// grid columns and rows from 1, with 0 for the fixed cells, hence the +1 and -1 throughout.
const QColor kSilver(192, 192, 192);

// False also when no scheme object exists; cells then take palette colours and status markers are
// left out.
bool useColors() { return PolyxColorSchemes && PolyxColorSchemes->UseColors; }

QColor schemeColor(TPolyxColor role) { return ColorToQColor(PolyxSchemeColor(role)); }

// A header that draws the fixed cells of the grid.
class TPolyxGridHeader : public QHeaderView {
public:
    TPolyxGridHeader(Qt::Orientation o, TPolyxGrid* grid) : QHeaderView(o, grid), grid_(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid()) return;
        painter->save();
        painter->fillRect(rect, palette().button());
        const QFontMetrics fm(painter->font());
        if (orientation() == Qt::Vertical) {
            const int row = logicalIndex + 1;
            const QString text = grid_->GetCells(0, row);
            const QColor marker = grid_->StatusMarkerColor(row);
            // An invalid colour means the row has no marker, and its text then starts at the left
            // edge like a caption.
            if (marker.isValid()) {
                const int h = fm.height();
                // The marker is a square as high as the font. With the section at 0 and a font
                // height of 16 it covers 3 to 18, and the text begins at 22.
                const QRect box(rect.left() + 3, rect.top() + 3, h, h);
                painter->fillRect(box, marker);
                painter->setPen(Qt::black);
                // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so
                // the shrunk box keeps the outline on the filled square.
                painter->drawRect(box.adjusted(0, 0, -1, -1));
                painter->drawText(QPoint(box.right() + 4, box.top() + fm.ascent()), text);
            } else {
                painter->setClipRect(rect);
                painter->drawText(QPoint(rect.left() + 2, rect.top() + 2 + fm.ascent()), text);
            }
        } else {
            const int col = logicalIndex + 1;
            const QString caption = grid_->GetCells(col, 0);
            painter->setClipRect(rect);
            painter->drawText(QPoint(rect.left() + 2, rect.top() + 2 + fm.ascent()), caption);
            const TBaseColDef* def = grid_->ColDefs()->GetColDef(col);
            if (def && def->GetSortDirection() != sdNone) {
                // Starts as a square at the right end of the section and loses 4 pixels on each
                // side. A section 100 wide and 20 high at 0 gives 80 to 99, then 84 to 95.
                QRect box(rect.right() - rect.height() + 1, rect.top(), rect.height(), rect.height());
                box.adjust(4, 4, -4, -4);
                if (rect.width() >= box.width()) {
                    const int minLeft = rect.left() + fm.horizontalAdvance(caption) + PPI96(5, 96);
                    // A long caption pushes the triangle to the right instead of being drawn over;
                    // whatever then passes the section's edge is cut off by the clip.
                    if (box.left() < minLeft) box.moveLeft(minLeft);
                    const bool up = def->GetSortDirection() == sdUp;
                    // Sorting up puts the tip at the top and the base at the bottom, sorting down
                    // the reverse.
                    const QPoint apex(box.center().x(), up ? box.top() : box.bottom());
                    const QPoint a(box.left(), up ? box.bottom() : box.top());
                    const QPoint b(box.right(), up ? box.bottom() : box.top());
                    // Two sides in the dark colour and the last in the light one give the triangle
                    // a raised edge.
                    painter->setPen(palette().color(QPalette::Dark));
                    painter->drawLine(apex, a);
                    painter->drawLine(a, b);
                    painter->setPen(palette().color(QPalette::Light));
                    painter->drawLine(b, apex);
                }
            }
        }
        // The frame starts one pixel left of and above the section, so the clip has to go before
        // it is drawn.
        painter->setClipping(false);
        painter->setPen(Qt::black);
        painter->drawRect(rect.adjusted(-1, -1, 0, 0));
        painter->restore();
    }

private:
    // Not owned: the grid is the header's parent and outlives it.
    TPolyxGrid* grid_;
};

} // namespace polyxgriddraw

using namespace polyxgriddraw;

// Must run before createComboBox(), which connects to the sectionResized signals of the headers in
// place at that moment; headers installed later would not move a shown list.
void PolyxInstallGridHeaders(TPolyxGrid* grid)
{
    grid->setHorizontalHeader(new TPolyxGridHeader(Qt::Horizontal, grid));
    grid->setVerticalHeader(new TPolyxGridHeader(Qt::Vertical, grid));
}

bool TPolyxGrid::IsHighlighted(int col, int row) const
{
    // In range selection whole rows are highlighted, whatever the column; otherwise just the
    // current cell is.
    if (IsRangeSelectOn()) return FModel->GetSelected(row);
    return col == Col() && row == Row();
}

// Returns background and text colour, in that order. Highlighting wins over editability, and a
// column without a definition counts as not editable.
std::pair<QColor, QColor> TPolyxGrid::CellColors(int col, int row) const
{
    const TBaseColDef* def = ColDefs()->GetColDef(col);
    const bool editable = def && def->GetEditType() != etNone;
    const bool highlighted = IsHighlighted(col, row);
    if (useColors()) {
        if (highlighted) return {schemeColor(iclSelectionBackground), schemeColor(iclSelectionForeground)};
        if (editable) return {schemeColor(iclEditBackgroundColor), schemeColor(iclEditForegroundColor)};
        return {schemeColor(iclNon_EditBackgroundColor), schemeColor(iclNon_EditForegroundColor)};
    }
    if (highlighted) return {palette().color(QPalette::Highlight), palette().color(QPalette::HighlightedText)};
    if (!editable) return {QColor(128, 128, 128), palette().color(QPalette::Text)};
    return {palette().color(QPalette::Base), palette().color(QPalette::Text)};
}

// An invalid colour tells the header to draw no marker; that is the answer without a status
// column, without scheme colours, and for the header row or a hidden row.
QColor TPolyxGrid::StatusMarkerColor(int row) const
{
    if (StatusCol == -1 || !useColors() || row < 1 || !GetShowRow(row)) return QColor();
    const QString status = GetCells(StatusCol, row);
    // Compares the whole text without regard to case, so "Auto Translated" does not match
    // "Translated". Any other text, an empty one included, ends in the unused colour.
    auto is = [&](const QString& name) { return status.compare(name, Qt::CaseInsensitive) == 0; };
    if (is(QStringLiteral("Untranslated"))) return schemeColor(iclUntranslatedItemColor);
    if (is(QStringLiteral("Translated"))) return schemeColor(iclTranslatedItemColor);
    if (is(QStringLiteral("Auto Translated"))) return schemeColor(iclAuto_TranslatedItemColor);
    return schemeColor(iclUnusedItemColor);
}

void PolyxPaintGridCell(TPolyxGrid* grid, QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index)
{
    const int col = index.column() + 1, row = index.row() + 1;
    const TBaseColDef* def = grid->ColDefs()->GetColDef(col);
    const auto [brush, pen] = grid->CellColors(col, row);
    painter->save();
    painter->fillRect(option.rect, brush);
    const TFont* font = def ? def->GetFont() : nullptr;
    painter->setFont(font ? font->ToQFont() : grid->font());
    painter->setPen(pen);
    painter->setClipRect(option.rect);
    const QFontMetrics fm(painter->font());
    painter->drawText(QPoint(option.rect.left() + 2, option.rect.top() + 2 + fm.ascent()), grid->GetCells(col, row));
    // Only silver cells get the gray frame. It reaches one pixel past the cell's left edge, which
    // is why clipping is switched off first.
    if (brush == kSilver) {
        painter->setClipping(false);
        painter->setPen(QColor(128, 128, 128));
        painter->drawRect(option.rect.adjusted(-1, 0, 0, -1));
    }
    painter->restore();
    // The owner draws last, over the finished cell. Because runGuarded() catches what the handler
    // throws, the restore below still runs and the next cell starts with a clean painter state.
    if (grid->OnDrawCell) {
        painter->save();
        TPolyxGrid::runGuarded([&] { grid->OnDrawCell(col, row, painter, option.rect); });
        painter->restore();
    }
}

// Hidden columns and runs of hidden rows leave a line where they are: silver,
// or gray on a silver grid.
void TPolyxGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Base) == kSilver ? QColor(128, 128, 128) : kSilver);
    // The lines end with the last row and column when these do not fill the viewport. Rows 200
    // high in all, scrolled by 50 in a viewport of 300, give min(300, 150) - 1 = 149.
    const int bottom = std::min(viewport()->height(), verticalHeader()->length() - verticalOffset()) - 1;
    const int right = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset()) - 1;
    for (int c = 1; c < ColCount(); ++c) {
        if (GetShowCol(c)) continue;
        const int prev = PrevVisibleCol(c);
        // The line takes the last pixel of the visible column before the hidden one: a column at
        // 40 that is 60 wide gives 99. With none before it, the line runs along the left edge.
        const int x = prev >= 1 ? columnViewportPosition(prev - 1) + columnWidth(prev - 1) - 1 : 0;
        painter.drawLine(x, 0, x, bottom);
    }
    // Only the rows in sight: a run of hidden rows ends before a shown row.
    int first = rowAt(0), last = rowAt(viewport()->height() - 1);
    if (first < 0) return;
    // rowAt() gives -1 below the last row, so a viewport taller than the rows means going on to
    // the end of the model.
    if (last < 0) last = FModel->rowCount() - 1;
    for (int r = first + 1; r <= last + 1 && r < RowCount(); ++r) {
        // Draws once per run, at the shown row that follows it: with rows 3 and 4 hidden, only row
        // 5 passes. Row 1 has just the header above it and is skipped.
        if (!GetShowRow(r) || r - 1 < 1 || GetShowRow(r - 1)) continue;
        // Kept at 0 or more so that the line stays in sight when the shown row lies at or above
        // the top edge.
        const int y = std::max(rowViewportPosition(r - 1) - 1, 0);
        painter.drawLine(0, y, right, y);
    }
}
