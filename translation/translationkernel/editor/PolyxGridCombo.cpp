// The translation grid's in-place drop-down list: placed over the current
// cell, re-placed when the grid scrolls or its columns and rows change size,
// its chosen entry stored into the cell when it closes up or loses the focus.
#include "translationkernel/PolyxGrid.h"

#include "translationkernel/PolyxCommon.h"

#include "loom/Fonts.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

void TPolyxComboBox::SetReadOnly(bool value)
{
    FReadOnly = value;
    if (QLineEdit* edit = lineEdit()) edit->setReadOnly(value);
}

int TPolyxComboBox::DroppedWidth() const
{
    const QFontMetrics fm(window()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    int width = widest + 2 + PPI96(4, 96);
    if (count() > maxVisibleItems()) width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return width;
}

void TPolyxComboBox::showPopup()
{
    if (AdjustDroppedWidth) view()->setMinimumWidth(DroppedWidth());
    QComboBox::showPopup();
    if (OnDropDown) OnDropDown();
}

void TPolyxComboBox::hidePopup()
{
    const bool wasShown = view()->isVisible();
    QComboBox::hidePopup();
    if (wasShown && OnCloseUp) OnCloseUp();
}

void TPolyxGrid::createComboBox()
{
    FCombo = new TPolyxComboBox(viewport());
    FCombo->setObjectName(QStringLiteral("InplaceComboBox"));
    FCombo->GridControl = this;
    FCombo->hide();
    FCombo->installEventFilter(this);
    FCombo->OnCloseUp = [this] { comboCloseUp(); };
    FCombo->OnDropDown = [this] {
        if (OnInplaceComboBoxDropDown) runGuarded(OnInplaceComboBoxDropDown);
    };
    // Column and row sizes and moves take a shown list along.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { replaceComboBox(); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { replaceComboBox(); });
}

void TPolyxGrid::PlaceComboBox(int col, int row)
{
    if (!FCombo || FCombo->isVisible() || col < 1 || row < 1) return;
    const QRect cell = visualRect(FModel->index(row - 1, col - 1));
    FCombo->Col = col;
    FCombo->Row = row;
    FCombo->Coord = QPoint(col, row);
    if (FFiltering > 0 || FComboTag != 1 || cell.isEmpty()) return;
    FCombo->setGeometry(cell.left(), cell.top(), cell.width() + 2 * GridLineWidth(),
                        std::max(cell.height() + 2 * GridLineWidth(), FCombo->minimumSizeHint().height()));
    if (const TBaseColDef* def = ColDefs()->GetColDef(col)) {
        const TFont* font = def->GetFont();
        FCombo->setFont(font ? font->ToQFont() : this->font());
    }
    FCombo->show();
    FCombo->raise();
    if (hasFocus()) FCombo->setFocus();
}

void TPolyxGrid::replaceComboBox()
{
    if (!FCombo || !FCombo->isVisible()) return;
    const QRect cell = visualRect(currentIndex());
    if (cell.isEmpty()) return;
    FCombo->setGeometry(cell.left(), cell.top(), cell.width() + 2 * GridLineWidth(),
                        std::max(cell.height() + 2 * GridLineWidth(), FCombo->minimumSizeHint().height()));
    FCombo->Col = Col();
    FCombo->Row = Row();
    FCombo->Coord = QPoint(Col(), Row());
}

void TPolyxGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    replaceComboBox();
}

void TPolyxGrid::comboExit()
{
    if (!FCombo || !FCombo->isVisible()) return;
    const int col = Col(), row = Row();
    const bool chosen = FCombo->currentIndex() >= 0;
    const QString text = FCombo->currentText();
    // The focus comes straight back: through the focus chain it would move
    // the current cell on as Tab does.
    if (FCombo->hasFocus()) setFocus();
    FCombo->hide();
    FComboTag = 0;
    if (chosen && col >= 1 && row >= 1) SetCells(col, row, text);
    viewport()->update();
    if (!hasFocus()) setFocus();
}

// The dropped list closed: the grid takes the focus back, which stores the
// chosen entry and hides the list, then the owner hears of it.
void TPolyxGrid::comboCloseUp()
{
    setFocus();
    comboExit();
    if (OnInplaceComboBoxCloseUp) runGuarded(OnInplaceComboBoxCloseUp);
    setFocus();
}
