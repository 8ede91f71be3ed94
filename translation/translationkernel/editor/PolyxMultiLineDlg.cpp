// The multi-line editor of one translation of the translation grid.
#include "translationkernel/PolyxMultiLineDlg.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "loom/Dialogs.h"
#include "loom/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace polyxmultiline {

// The one dialog of the program, made at first use by PolyxMultiLineDlgInstance, used again for
// later showings and destroyed by finalization.
std::unique_ptr<TfrmPolyxMultiLineDlg> theDialog;

// An empty key leaves the action without a shortcut. Save and Close are made that way: the keys
// their hints name are handled in keyPressEvent.
QAction* addToolAction(QToolBar* bar, const QString& caption, const QString& hint, const QKeySequence& key,
                       QStyle::StandardPixmap glyph)
{
    QAction* a = bar->addAction(bar->style()->standardIcon(glyph), caption);
    a->setToolTip(hint);
    a->setData(hint);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

// Cells of the information list, each 2 pixels in from its column's left and
// top edges in the font of the grid column it shows.
class InfoCellDelegate : public QStyledItemDelegate {
public:
    // The font is asked for at each painting and measuring, so a changed column font shows without
    // filling the list again. The grid column comes from the cell's user data, which FillMemos
    // sets.
    InfoCellDelegate(QObject* parent, std::function<QFont(int gridCol)> fontOf)
        : QStyledItemDelegate(parent), fontOf_(std::move(fontOf))
    {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFont font = fontOf_(index.data(Qt::UserRole).toInt());
        painter->setFont(font);
        painter->setClipRect(option.rect);
        // Drawing at a point places the baseline there, so the ascent is added to the inset: with
        // the cell's top at 100 and an ascent of 12 the baseline is at 114.
        painter->drawText(QPoint(option.rect.left() + 2, option.rect.top() + 2 + QFontMetrics(font).ascent()),
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics fm(fontOf_(index.data(Qt::UserRole).toInt()));
        // The 4 pixels are the inset of 2 on both sides.
        return QSize(fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4,
                     std::max(fm.height(), option.fontMetrics.height()) + 4);
    }

private:
    std::function<QFont(int)> fontOf_;
};

} // namespace polyxmultiline

using namespace polyxmultiline;

// Builds the widgets once and without a grid. Setup binds a grid before each showing through
// ShowMultilineDlg; until then methods such as UpdateActions return at their test of grid_.
TfrmPolyxMultiLineDlg::TfrmPolyxMultiLineDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Multiline editor"));
    setMinimumSize(350, 350);
    auto* layout = new QVBoxLayout(this);
    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    previous_ = addToolAction(bar_, QStringLiteral("Previous row"), QStringLiteral("Previous row"),
                              QKeySequence(Qt::ALT | Qt::Key_F7), QStyle::SP_ArrowUp);
    next_ = addToolAction(bar_, QStringLiteral("Next row"), QStringLiteral("Next row"),
                          QKeySequence(Qt::ALT | Qt::Key_F8), QStyle::SP_ArrowDown);
    tileAcross_ = addToolAction(bar_, QStringLiteral("Tile across"), QStringLiteral("Tile across"),
                                QKeySequence(Qt::SHIFT | Qt::Key_F3), QStyle::SP_ToolBarHorizontalExtensionButton);
    tileDown_ = addToolAction(bar_, QStringLiteral("Tile down"), QStringLiteral("Tile down"),
                              QKeySequence(Qt::SHIFT | Qt::Key_F4), QStyle::SP_ToolBarVerticalExtensionButton);
    save_ = addToolAction(bar_, QStringLiteral("Save"), QStringLiteral("Save (Alt+Enter)"), QKeySequence(),
                          QStyle::SP_DialogSaveButton);
    QAction* close = addToolAction(bar_, QStringLiteral("Close"), QStringLiteral("Close (Esc)"), QKeySequence(),
                                   QStyle::SP_DialogCloseButton);
    font_ = addToolAction(bar_, QStringLiteral("Font"), QStringLiteral("Font"), QKeySequence(Qt::CTRL | Qt::Key_F),
                          QStyle::SP_FileDialogDetailedView);
    wordWrapAction_ = addToolAction(bar_, QStringLiteral("Word wrap"), QStringLiteral("Word wrap"),
                                    QKeySequence(Qt::CTRL | Qt::Key_W), QStyle::SP_FileDialogListView);
    wordWrapAction_->setCheckable(true);
    wordWrapAction_->setChecked(true);
    textLabelsAction_ = new QAction(QStringLiteral("Text &Labels"), this);
    textLabelsAction_->setCheckable(true);
    auto* barMenu = new QMenu(bar_);
    barMenu->addAction(textLabelsAction_);
    bar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar_, &QWidget::customContextMenuRequested, this,
            [this, barMenu](const QPoint& at) { barMenu->popup(bar_->mapToGlobal(at)); });
    layout->addWidget(bar_);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setHandleWidth(3);
    splitter_->setChildrenCollapsible(false);
    // Fills the label and memo members through references, so both sides are built alike. The
    // event filter on the memo is what lets the dialog see its keys first.
    auto makeSide = [this](QLabel*& label, TPolyxRichEdit*& memo, const QString& name) {
        auto* panel = new QWidget(splitter_);
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(panel);
        memo = new TPolyxRichEdit(panel);
        memo->setObjectName(name);
        memo->installEventFilter(this);
        l->addWidget(label);
        l->addWidget(memo);
        splitter_->addWidget(panel);
    };
    makeSide(lblOrig_, reOrig_, QStringLiteral("reOrig"));
    makeSide(lblXlat_, reXlat_, QStringLiteral("reXlat"));
    reOrig_->setReadOnly(true);
    layout->addWidget(splitter_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Additional information:"), this));
    info_ = new TPolyxListView(this);
    info_->setObjectName(QStringLiteral("PolyxListView1"));
    info_->setRootIsDecorated(false);
    info_->setItemDelegate(new InfoCellDelegate(info_, [this](int col) { return columnFont(col); }));
    layout->addWidget(info_);
    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);
    // UpdateActions writes panels 0 and 3, the row position and the read-only mark; UpdateStatus
    // writes 1 and 2, the cursor positions of the two memos.
    for (auto*& p : panels_) {
        p = new QLabel(status_);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        status_->addWidget(p, 1);
    }
    layout->addWidget(status_);

    connect(previous_, &QAction::triggered, this, [this] { Previous(); });
    connect(next_, &QAction::triggered, this, [this] { Next(); });
    connect(save_, &QAction::triggered, this, [this] { Save(); });
    connect(close, &QAction::triggered, this, [this] { done(mrCancel); });
    connect(tileAcross_, &QAction::triggered, this, [this] { TileAcross(); });
    connect(tileDown_, &QAction::triggered, this, [this] { TileDown(); });
    connect(font_, &QAction::triggered, this, [this] { ShowFontDlg(); });
    connect(wordWrapAction_, &QAction::toggled, this, [this](bool on) { SetWordWrap(on); });
    // Connected to triggered, not toggled, because ToggleTextLabels sets the check mark itself;
    // with toggled, a direct call would flip the state a second time.
    connect(textLabelsAction_, &QAction::triggered, this, [this] { ToggleTextLabels(); });
    // The first edit changes the modified state, which enables Save.
    connect(reXlat_, &QPlainTextEdit::modificationChanged, this, [this](bool) { UpdateActions(); });
    for (TPolyxRichEdit* memo : {reOrig_, reXlat_}) {
        connect(memo, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateStatus(); });
        connect(memo, &QPlainTextEdit::selectionChanged, this, [this] { UpdateStatus(); });
    }
    TileDown();
}

// The font of the column's definition comes first, then the grid's font, then the dialog's own
// when no grid is bound.
QFont TfrmPolyxMultiLineDlg::columnFont(int col) const
{
    const TBaseColDef* def = grid_ ? grid_->ColDefs()->GetColDef(col) : nullptr;
    const TFont* f = def ? def->GetFont() : nullptr;
    return f ? f->ToQFont() : (grid_ ? grid_->font() : font());
}

// Binds the dialog to a grid, which must not be null, and fills it from the grid's current row.
// The order matters: columnFont and FillMemos read the members set at the top.
void TfrmPolyxMultiLineDlg::Setup(const QString& caption, TPolyxGrid* grid, int origCol, int xlatCol, int idCol,
                                  std::function<void()> onIdle)
{
    setWindowTitle(caption);
    grid_ = grid;
    origCol_ = origCol;
    xlatCol_ = xlatCol;
    idCol_ = idCol;
    onIdle_ = std::move(onIdle);
    // Marks the grid as being edited here and closes its own editors, so that the cell is not
    // edited in two places; hideEvent takes the mark back.
    grid_->InMultipleLineEditor = true;
    grid_->TurnOffEditors(true);
    reOrig_->CodePage = int(LCIDToCodePage(grid_->Model()->OrigLCID()));
    reXlat_->CodePage = int(LCIDToCodePage(grid_->Model()->XlatLCID()));
    reOrig_->setFont(columnFont(origCol));
    reXlat_->setFont(columnFont(xlatCol));
    info_->clear();
    QStringList headers;
    QList<int> widths;
    // Column 0, the original, the translation, the ID column and hidden columns are left out.
    // FillMemos must make the same choice or headers and cells drift apart. With six columns, ID
    // 1, original 2 and translation 3, columns 4 and 5 are listed.
    for (int c = 1; c < grid_->ColCount(); ++c) {
        if (c == origCol || c == xlatCol || c == idCol || !grid_->GetShowCol(c)) continue;
        headers << grid_->GetCells(c, 0);
        widths << grid_->ColWidth(c);
    }
    info_->setColumnCount(std::max<int>(1, headers.size()));
    info_->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i) info_->setColumnWidth(i, widths[i]);
    // Comes after the column widths are set, because the hints for cut texts depend on them.
    FillMemos();
    TileDown(); // both memos stand at the left of their panels: every showing starts tiled down
    info_->InfoTips = false;
    reXlat_->setFocus();
}

// Shows the grid's current row. It replaces what the translation memo holds, so an edit has to go
// through WriteBack first, as move does.
void TfrmPolyxMultiLineDlg::FillMemos()
{
    if (!grid_) return;
    const int row = grid_->Row();
    reOrig_->setPlainText(grid_->GetCells(origCol_, row));
    lblOrig_->setText(QStringLiteral("%1:").arg(grid_->GetCells(origCol_, 0)));
    reXlat_->setPlainText(grid_->GetCells(xlatCol_, row));
    // A freshly filled memo counts as unchanged; WriteBack stores the text only when it was
    // modified after this.
    reXlat_->document()->setModified(false);
    lblXlat_->setText(QStringLiteral("%1:").arg(grid_->GetCells(xlatCol_, 0)));
    info_->clear();
    auto* item = new QTreeWidgetItem(info_);
    int column = 0;
    for (int c = 1; c < grid_->ColCount(); ++c) {
        if (c == origCol_ || c == xlatCol_ || c == idCol_ || !grid_->GetShowCol(c)) continue;
        QString text = grid_->GetCells(c, row);
        // The first listed column stays blank for an empty cell; the later ones show the mark.
        if (column > 0 && text.isEmpty()) text = QStringLiteral("<empty>");
        item->setText(column, text);
        // The grid column number lets the delegate and AdjustInfoHeight look up the font of this
        // cell.
        item->setData(column, Qt::UserRole, c);
        // The whole text as hint where the column cuts it.
        const bool cut = QFontMetrics(columnFont(c)).horizontalAdvance(text) > info_->columnWidth(column) - 2;
        item->setToolTip(column, cut ? text : QString());
        ++column;
    }
    AdjustInfoHeight();
    UpdateActions();
    UpdateStatus();
}

// Stores an edited translation in the grid and returns whether the grid lets the cell be left.
// Callers must not change rows or close on false. Without a grid it returns false, so callers may
// use grid_ after a true result.
bool TfrmPolyxMultiLineDlg::WriteBack()
{
    if (!grid_) return false;
    int row = grid_->Row();
    if (grid_->Col() != xlatCol_) grid_->CellSelect(xlatCol_, row);
    // Read again, since the selection just made can affect the current row.
    row = grid_->Row();
    if (reXlat_->document()->isModified()) {
        // A memo breaks lines with LF; the cell keeps the CR LF it uses.
        QString text = reXlat_->toPlainText();
        const QString crlf = QStringLiteral("\r\n");
        // One CR LF in either the old translation or the original is enough: "a", LF, "b" is then
        // stored as "a", CR LF, "b". If neither has one, LF stays.
        if (grid_->GetCells(xlatCol_, row).contains(crlf) || grid_->GetCells(origCol_, row).contains(crlf))
            text.replace(QLatin1Char('\n'), crlf);
        grid_->SetCells(xlatCol_, row, text);
    }
    // The grid's own select-cell handler decides whether the cell may be
    // left; it reports the changed cell to the owner.
    const bool ok = grid_->SelectCell(xlatCol_, row);
    // After a refusal the memo stays modified, so Save remains enabled and the text can be
    // corrected.
    if (ok) reXlat_->document()->setModified(false);
    if (onIdle_) onIdle_();
    UpdateActions();
    return ok;
}

// Stores the current row, then goes to the neighbouring one; a refused cell keeps the dialog where
// it is.
void TfrmPolyxMultiLineDlg::move(int delta)
{
    if (!WriteBack()) return;
    const int row = grid_->Row();
    // Row 0 holds the headers, so 1 is the lowest target. With a row count of 10, going up from
    // row 1 gives 0, clamped to 1, and going down from 9 gives 10, clamped to 9; neither selects
    // anything.
    const int target = std::clamp(row + delta, 1, grid_->RowCount() - 1);
    if (target != row) grid_->CellSelect(xlatCol_, target);
    // The grid is asked where it stands now, since the selection may not have gone through; the
    // memos are refilled only when the row really changed.
    if (grid_->Row() != row) FillMemos();
    UpdateActions();
}

void TfrmPolyxMultiLineDlg::Previous() { move(-1); }
void TfrmPolyxMultiLineDlg::Next() { move(1); }

void TfrmPolyxMultiLineDlg::Save()
{
    // When the grid refuses the cell the dialog stays open with the text.
    if (WriteBack()) done(mrOk);
}

// Brings buttons, title and two status panels in line with the grid and the memos. It is called
// after anything that changes the row, the modified state, the tiling or the focused side.
void TfrmPolyxMultiLineDlg::UpdateActions()
{
    if (!grid_) return;
    const int row = grid_->Row();
    save_->setEnabled(reXlat_->document()->isModified());
    previous_->setEnabled(row > 1);
    next_->setEnabled(row < grid_->RowCount() - 1);
    const bool across = TiledAcross();
    tileAcross_->setEnabled(!across);
    tileDown_->setEnabled(across);
    // A negative ID column means there is none, and the title is a fixed text. Otherwise it joins
    // the column's header and the row's ID, such as "ID - 17".
    setWindowTitle(idCol_ < 0
                       ? QStringLiteral("Multi-line Editor")
                       : QStringLiteral("%1 - %2").arg(grid_->GetCells(idCol_, 0), grid_->GetCells(idCol_, row)));
    // The header row is not counted: with 121 rows and display index 5 the panel shows "5/120".
    panels_[0]->setText(QStringLiteral("%1/%2").arg(grid_->Model()->GetDisplayIndex(row)).arg(grid_->RowCount() - 1));
    panels_[3]->setText(inOrig_ ? QStringLiteral("Read only") : QString());
}

void TfrmPolyxMultiLineDlg::UpdateStatus()
{
    // Block and position count from 0 and are shown from 1. With the cursor after four characters
    // of the third line and two characters selected, the text is the label followed by "3:5 : 2".
    // Lines made by word wrap do not count, since a block is a whole paragraph.
    auto describe = [](const QLabel* label, const TPolyxRichEdit* memo) {
        const QTextCursor c = memo->textCursor();
        QString text =
            QStringLiteral("%1 %2:%3").arg(label->text()).arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1);
        if (c.hasSelection()) text += QStringLiteral(" : %1").arg(c.selectionEnd() - c.selectionStart());
        return text;
    };
    panels_[1]->setText(describe(lblOrig_, reOrig_));
    panels_[2]->setText(describe(lblXlat_, reXlat_));
}

void TfrmPolyxMultiLineDlg::focusMoved(QWidget* now)
{
    // Focus that leaves the dialog, for a font dialog or another program, keeps the last side, so
    // inOrig_ still tells which memo was in use.
    if (!now || now->window() != this) return;
    // The ancestor test covers the memo's inner widgets. Focus elsewhere in the dialog, such as
    // the information list, counts as the translation side.
    inOrig_ = now == reOrig_ || now == lblOrig_ || reOrig_->isAncestorOf(now);
    if (font_->isEnabled()) {
        panels_[1]->setFrameShadow(inOrig_ ? QFrame::Raised : QFrame::Sunken);
        panels_[2]->setFrameShadow(inOrig_ ? QFrame::Sunken : QFrame::Raised);
        paintLabels();
    }
    UpdateActions();
}

// Colours the label of the side in use with the highlight colour and the other with the grid's
// default font colour, or the palette's text colour when there is no default font.
void TfrmPolyxMultiLineDlg::paintLabels()
{
    const QColor plain =
        PolyxGridDefaultFont ? ColorToQColor(PolyxGridDefaultFont->Color) : palette().color(QPalette::WindowText);
    const QColor focused = palette().color(QPalette::Highlight);
    auto paint = [](QLabel* label, const QColor& c) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c);
        label->setPalette(p);
    };
    paint(lblOrig_, inOrig_ ? focused : plain);
    paint(lblXlat_, inOrig_ ? plain : focused);
}

void TfrmPolyxMultiLineDlg::TileAcross()
{
    splitter_->setOrientation(Qt::Horizontal);
    // The width may still be 0 before the first layout; 1 and 1 still ask for equal shares.
    const int half = std::max(1, splitter_->width() / 2);
    splitter_->setSizes({half, half});
    UpdateActions();
}

// Also called by the constructor, where UpdateActions returns at once for lack of a grid. Setup
// calls it again, so a side-by-side layout does not last into the next showing.
void TfrmPolyxMultiLineDlg::TileDown()
{
    splitter_->setOrientation(Qt::Vertical);
    const int half = std::max(1, splitter_->height() / 2);
    splitter_->setSizes({half, half});
    UpdateActions();
}

bool TfrmPolyxMultiLineDlg::TiledAcross() const { return splitter_->orientation() == Qt::Horizontal; }

// Reached from the action's toggled signal or directly. In a direct call setChecked leads back
// here once with the same value, when the check mark already agrees, so it ends there.
void TfrmPolyxMultiLineDlg::SetWordWrap(bool on)
{
    wordWrap_ = on;
    for (TPolyxRichEdit* memo : {reOrig_, reXlat_})
        memo->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    if (wordWrapAction_->isChecked() != on) wordWrapAction_->setChecked(on);
}

void TfrmPolyxMultiLineDlg::ToggleTextLabels()
{
    textLabels_ = !textLabels_;
    textLabelsAction_->setChecked(textLabels_);
    const QList<QAction*> actions = bar_->actions();
    if (textLabels_) {
        // Measured while the buttons still show icons only; it becomes their greatest width when
        // the captions are turned off again.
        if (auto* first = bar_->widgetForAction(actions.value(0))) heldButtonHeight_ = first->height();
        bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    } else {
        bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // All buttons get the width of the longest caption, measured without the "&" of the shortcut
    // letter.
    int widest = 0;
    for (QAction* a : actions)
        widest = std::max(widest, bar_->fontMetrics().horizontalAdvance(QString(a->text()).remove(QLatin1Char('&'))));
    for (QAction* a : actions) {
        if (auto* button = qobject_cast<QToolButton*>(bar_->widgetForAction(a))) {
            button->removeEventFilter(this);
            button->installEventFilter(this); // captions replace the hints
            if (textLabels_) {
                button->setMinimumWidth(widest + PPI96(4, 96));
                button->setMaximumWidth(QWIDGETSIZE_MAX);
            } else {
                // No height is held until captions were once turned on; the size hint serves then.
                const int side = heldButtonHeight_ > 0 ? heldButtonHeight_ : button->sizeHint().height();
                button->setMinimumWidth(0);
                button->setMaximumWidth(side);
            }
        }
    }
}

// Fits the list to one row in the tallest of its column fonts, plus room for the header and, when
// the columns do not fit, the horizontal scroll bar.
void TfrmPolyxMultiLineDlg::AdjustInfoHeight()
{
    const QTreeWidgetItem* item = info_->topLevelItem(0);
    if (!item) return;
    int tallest = QFontMetrics(info_->font()).height();
    for (int i = 0; i < info_->columnCount(); ++i)
        tallest = std::max(tallest, QFontMetrics(columnFont(item->data(i, Qt::UserRole).toInt())).height());
    int height = tallest + PPI96(30, 96) + info_->header()->sizeHint().height() / 2;
    if (info_->horizontalScrollBar()->maximum() > 0) height += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The height is set only when it differs, since resizeEvent also comes through here and would
    // otherwise start a new layout for nothing.
    if (info_->height() != height) {
        info_->setFixedHeight(height);
        info_->viewport()->update();
        reXlat_->viewport()->update();
    }
}

// Sets the font of one memo and passes it on to the grid's fonts, so the column shown by that memo
// changes with it.
void TfrmPolyxMultiLineDlg::ApplyFont(const QFont& font, bool original)
{
    if (!grid_) return;
    (original ? reOrig_ : reXlat_)->setFont(font);
    const TBaseColDef* def = grid_->ColDefs()->GetColDef(original ? origCol_ : xlatCol_);
    const TLCIDType kind = def ? def->GetLCIDType() : LCIDDefault;
    std::uint32_t lcid = 0;
    bool stored = true;
    // The column's kind decides under which locale the font is kept. Any other kind, or a missing
    // column definition, has no locale and changes the default font instead. The custom case can
    // use def because a missing one yields LCIDDefault.
    switch (kind) {
    case LCIDOrig: lcid = grid_->Model()->OrigLCID(); break;
    case LCIDXlat: lcid = grid_->Model()->XlatLCID(); break;
    case LCIDCustom: lcid = def->GetLocaleID(); break;
    default: stored = false; break;
    }
    // Starting from the column's present font keeps what the chosen font does not set below, such
    // as the colour.
    TFont value = def && def->GetFont() ? *def->GetFont() : TFont();
    value.Name = font.family();
    // A font sized in pixels has a point size of -1; the earlier size then stays.
    if (font.pointSize() > 0) value.Size = font.pointSize();
    value.Style = (font.bold() ? fsBold : 0u) | (font.italic() ? fsItalic : 0u) | (font.underline() ? fsUnderline : 0u)
                  | (font.strikeOut() ? fsStrikeOut : 0u);
    if (stored && PolyxGridFonts) {
        PolyxGridFonts->Add(lcid)->Assign(value);
        PolyxGridFonts->Save(lcid);
    } else if (PolyxGridDefaultFont) {
        PolyxGridDefaultFont->Assign(value); // in memory only
    }
    // Announced for stored and default fonts alike, before the list is repainted and measured with
    // the new font.
    if (PolyxGridFonts) PolyxGridFonts->FontChanged();
    info_->viewport()->update();
    AdjustInfoHeight();
}

void TfrmPolyxMultiLineDlg::ShowFontDlg()
{
    // Taken before the dialog opens, so the font goes to the memo whose font was offered even if
    // the focus moves meanwhile.
    const bool original = inOrig_;
    QFontDialog dialog((original ? reOrig_ : reXlat_)->font(), this);
    dialog.setWindowTitle(QStringLiteral("Font"));
    if (ShowModalForm(&dialog) != mrOk) return;
    ApplyFont(dialog.currentFont(), original);
}

bool TfrmPolyxMultiLineDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Hints are held back only while captions are shown; the filter stays on the buttons after
    // that.
    if (event->type() == QEvent::ToolTip && textLabels_ && qobject_cast<QToolButton*>(watched)) return true;
    // Key preview: the dialog's keys come first, also inside the memos.
    if (event->type() == QEvent::KeyPress && (watched == reOrig_ || watched == reXlat_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // These keys must match the ones keyPressEvent handles. Plain Enter is not among them, so
        // it still breaks the line in the memo.
        if ((enter && (key->modifiers() & Qt::AltModifier)) || key->key() == Qt::Key_Escape
            || key->key() == Qt::Key_F11) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPolyxMultiLineDlg::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::AltModifier)) {
        // Without a change Alt+Enter does nothing, but the key is still used up and does not reach
        // QDialog.
        if (save_->isEnabled()) Save();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Leaves without WriteBack, so the edit of the current row is dropped; rows left by
        // Previous or Next are already stored.
        done(mrCancel);
        return;
    }
    if (event->key() == Qt::Key_F11) {
        setWindowState(windowState() ^ Qt::WindowMaximized);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPolyxMultiLineDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QList<int> sizes = splitter_->sizes();
    // When the dialog shrinks, a translation side under 30 pixels takes 30 from the original,
    // provided that one has more than 30: 200 and 10 become 170 and 40.
    if (!TiledAcross() && sizes.size() == 2 && sizes[1] < 30 && sizes[0] > 30) {
        sizes[0] -= 30;
        sizes[1] += 30;
        splitter_->setSizes(sizes);
    }
    // A new width can bring or remove the list's horizontal scroll bar, which changes the height
    // it needs.
    AdjustInfoHeight();
}

void TfrmPolyxMultiLineDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Dropping the old connection first keeps a repeated show from hooking up twice. The signal
    // covers the whole application, so it is connected only while the dialog is shown.
    disconnect(focusHook_);
    focusHook_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    reXlat_->setFocus();
    // Called directly because no focus change is signalled when the memo already has the focus;
    // the dialog thus starts on the translation side.
    focusMoved(reXlat_);
}

void TfrmPolyxMultiLineDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    disconnect(focusHook_);
    // Gives the cell back to the grid: the mark has to be off before the grid sets up its own
    // editor again for the row reached in the dialog.
    if (grid_) {
        grid_->InMultipleLineEditor = false;
        grid_->UpdateEditorMode(xlatCol_, grid_->Row(), true);
        grid_->setFocus();
    }
}

// The pointer stays valid until finalization; callers must not delete it.
TfrmPolyxMultiLineDlg* PolyxMultiLineDlgInstance()
{
    if (!theDialog) theDialog = std::make_unique<TfrmPolyxMultiLineDlg>();
    return theDialog.get();
}

// Returns after the modal dialog has closed. An ID column below 0 is allowed and means none, while
// the original and translation columns must be 1 or higher. When they are not, the range selection
// has already been cleared.
void ShowMultilineDlg(const QString& caption, TPolyxGrid* grid, int origCol, int xlatCol, int idCol,
                      std::function<void()> onIdle)
{
    if (!grid) return;
    grid->ClearRangeSelection(true);
    if (origCol < 1 || xlatCol < 1) return;
    TfrmPolyxMultiLineDlg* dlg = PolyxMultiLineDlgInstance();
    // Selected before Setup, which reads the grid's current row.
    grid->CellSelect(xlatCol, grid->Row());
    dlg->Setup(caption, grid, origCol, xlatCol, idCol, std::move(onIdle));
    ShowModalForm(dlg, 7105);
    // Cleared here as well as in hideEvent, so the grid does not stay marked if the dialog never
    // came up.
    grid->InMultipleLineEditor = false;
}

// Destroys the dialog at a chosen moment instead of at static destruction, when the QApplication
// that widgets need may already be gone.
void PolyxMultiLineDlg::finalization() { theDialog.reset(); }
