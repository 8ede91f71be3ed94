// The multi-line editor of one translation of the translation grid.
#include "translationkernel/PolyxMultiLineDlg.h"

#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridFont.h"

#include "loom/Dialogs.h"
#include "loom/Fonts.h"

#include <QAction>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace polyxmultiline {

// Edits the translation of the grid's current row in a separate modal window, beside the read-only
// original and the row's other visible columns. One dialog object is created on first use and kept
// for later showings; each showing binds it to a grid and its columns through Setup. Text flows
// from the grid into the memos in FillMemos and back in WriteBack, which must succeed before the
// dialog changes rows or closes through Save. While the dialog is up a flag on the grid marks this
// mode, and hiding the dialog clears it and hands the focus back.
std::unique_ptr<TfrmPolyxMultiLineDlg> theDialog;

// The action belongs to the toolbar. An empty key sets no shortcut, which suits actions whose key
// is handled elsewhere.
QAction* addToolAction(QToolBar* bar, const QString& caption, const QString& hint, const QKeySequence& key)
{
    QAction* a = bar->addAction(caption);
    a->setToolTip(hint);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

} // namespace polyxmultiline

using namespace polyxmultiline;

TfrmPolyxMultiLineDlg::TfrmPolyxMultiLineDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Multiline editor"));
    setMinimumSize(350, 350);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    previous_ = addToolAction(bar, QStringLiteral("Previous row"), QStringLiteral("Previous row"), QKeySequence(Qt::ALT | Qt::Key_F7));
    next_ = addToolAction(bar, QStringLiteral("Next row"), QStringLiteral("Next row"), QKeySequence(Qt::ALT | Qt::Key_F8));
    // The keys named in the Save and Close hints are not shortcuts: Alt+Enter is handled in
    // keyPressEvent, and Esc by QDialog itself.
    save_ = addToolAction(bar, QStringLiteral("Save"), QStringLiteral("Save (Alt+Enter)"), QKeySequence());
    QAction* close = addToolAction(bar, QStringLiteral("Close"), QStringLiteral("Close (Esc)"), QKeySequence());
    layout->addWidget(bar);
    splitter_ = new QSplitter(Qt::Vertical, this);
    // Label and memo are passed as references to the member pointers, so the widgets made here
    // land in the members. The splitter stacks the panels in call order, original first.
    auto makeSide = [this](QLabel*& label, QPlainTextEdit*& memo, const QString& name) {
        auto* panel = new QWidget(splitter_);
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(panel);
        memo = new QPlainTextEdit(panel);
        memo->setObjectName(name);
        l->addWidget(label);
        l->addWidget(memo);
        splitter_->addWidget(panel);
    };
    makeSide(lblOrig_, reOrig_, QStringLiteral("reOrig"));
    makeSide(lblXlat_, reXlat_, QStringLiteral("reXlat"));
    reOrig_->setReadOnly(true);
    layout->addWidget(splitter_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Additional information:"), this));
    info_ = new QTreeWidget(this);
    info_->setRootIsDecorated(false);
    info_->setMaximumHeight(60);
    layout->addWidget(info_);
    status_ = new QStatusBar(this);
    for (auto*& p : panels_) {
        p = new QLabel(status_);
        status_->addWidget(p);
    }
    layout->addWidget(status_);
    connect(previous_, &QAction::triggered, this, [this] { Previous(); });
    connect(next_, &QAction::triggered, this, [this] { Next(); });
    connect(save_, &QAction::triggered, this, [this] { Save(); });
    connect(close, &QAction::triggered, this, [this] { done(mrCancel); });
    // Fires when the modified state flips, so Save becomes available with the first change to the
    // translation.
    connect(reXlat_, &QPlainTextEdit::modificationChanged, this, [this](bool) { UpdateActions(); });
}

void TfrmPolyxMultiLineDlg::Setup(const QString& caption, TPolyxGrid* grid, int origCol, int xlatCol, int idCol,
                                  std::function<void()> onIdle)
{
    setWindowTitle(caption);
    grid_ = grid;
    origCol_ = origCol;
    xlatCol_ = xlatCol;
    idCol_ = idCol;
    onIdle_ = std::move(onIdle);
    grid_->InMultipleLineEditor = true;
    grid_->TurnOffEditors(true);
    // A column without a definition, or without a font of its own, is shown in the grid's font.
    auto fontOf = [&](int col) {
        const TBaseColDef* def = grid_->ColDefs()->GetColDef(col);
        const TFont* f = def ? def->GetFont() : nullptr;
        return f ? f->ToQFont() : grid_->font();
    };
    reOrig_->setFont(fontOf(origCol));
    reXlat_->setFont(fontOf(xlatCol));
    info_->clear();
    QStringList headers;
    QList<int> widths;
    // Row 0 holds the headings. This filter has to stay the same as the one in FillMemos, or
    // values would stand under the wrong headings. A negative idCol matches no column, so nothing
    // extra is left out.
    for (int c = 1; c < grid_->ColCount(); ++c) {
        if (c == origCol || c == xlatCol || c == idCol || !grid_->GetShowCol(c)) continue;
        headers << grid_->GetCells(c, 0);
        widths << grid_->ColWidth(c);
    }
    info_->setColumnCount(std::max<int>(1, headers.size()));
    info_->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i) info_->setColumnWidth(i, widths[i]);
    splitter_->setOrientation(Qt::Vertical); // every showing starts tiled down
    FillMemos();
    reXlat_->setFocus();
}

void TfrmPolyxMultiLineDlg::FillMemos()
{
    if (!grid_) return;
    const int row = grid_->Row();
    reOrig_->setPlainText(grid_->GetCells(origCol_, row));
    lblOrig_->setText(QStringLiteral("%1:").arg(grid_->GetCells(origCol_, 0)));
    reXlat_->setPlainText(grid_->GetCells(xlatCol_, row));
    // Text just loaded counts as unchanged, so Save stays disabled until the user edits it.
    reXlat_->document()->setModified(false);
    lblXlat_->setText(QStringLiteral("%1:").arg(grid_->GetCells(xlatCol_, 0)));
    info_->clear();
    auto* item = new QTreeWidgetItem(info_);
    int column = 0;
    for (int c = 1; c < grid_->ColCount(); ++c) {
        if (c == origCol_ || c == xlatCol_ || c == idCol_ || !grid_->GetShowCol(c)) continue;
        QString text = grid_->GetCells(c, row);
        // The first column is left blank when empty; only the later ones get the placeholder.
        if (column > 0 && text.isEmpty()) text = QStringLiteral("<empty>");
        item->setText(column, text);
        // Keeps the grid's column number, because positions differ: with original 2, translation
        // 3, no id column and columns 1 to 5 visible, grid columns 1, 4 and 5 become 0, 1 and 2.
        item->setData(column, Qt::UserRole, c);
        ++column;
    }
    UpdateActions();
}

// The translation cell is selected first because IsCurrCellOk judges the grid's current cell.
// OldValue moves on only when the text is accepted, while the idle callback runs either way.
// Returns false without a grid.
bool TfrmPolyxMultiLineDlg::WriteBack()
{
    if (!grid_) return false;
    const int row = grid_->Row();
    grid_->CellSelect(xlatCol_, row);
    grid_->SetCells(xlatCol_, row, reXlat_->toPlainText());
    const bool ok = grid_->IsCurrCellOk();
    // Text that was refused stays marked as modified, so Save remains available for another try.
    reXlat_->document()->setModified(!ok);
    if (ok) grid_->OldValue = grid_->GetCells(xlatCol_, row);
    if (onIdle_) onIdle_();
    UpdateActions();
    return ok;
}

// The edit is written back before leaving the row; if the grid refuses it, the dialog stays where
// it is with the user's text.
void TfrmPolyxMultiLineDlg::move(int delta)
{
    if (!WriteBack()) return;
    const int row = grid_->Row();
    // Row 0 is the heading, so rows run from 1 to RowCount - 1. With 5 rows, going on from row 4
    // gives 4 again, and the memos are not reloaded.
    const int target = std::clamp(row + delta, 1, grid_->RowCount() - 1);
    if (target != row && grid_->CellSelect(xlatCol_, target)) FillMemos();
    UpdateActions();
}

void TfrmPolyxMultiLineDlg::Previous() { move(-1); }
void TfrmPolyxMultiLineDlg::Next() { move(1); }

void TfrmPolyxMultiLineDlg::Save()
{
    // A refused text keeps the dialog open.
    if (WriteBack()) done(mrOk);
}

void TfrmPolyxMultiLineDlg::UpdateActions()
{
    if (!grid_) return;
    const int row = grid_->Row();
    save_->setEnabled(reXlat_->document()->isModified());
    previous_->setEnabled(row > 1);
    next_->setEnabled(row < grid_->RowCount() - 1);
    setWindowTitle(idCol_ < 0 ? QStringLiteral("Multi-line Editor")
                              : QStringLiteral("%1 - %2").arg(grid_->GetCells(idCol_, 0), grid_->GetCells(idCol_, row)));
    // The heading row is not counted: with a RowCount of 11, display index 3 shows as "3/10".
    panels_[0]->setText(QStringLiteral("%1/%2").arg(grid_->Model()->GetDisplayIndex(row)).arg(grid_->RowCount() - 1));
    panels_[3]->setText(reOrig_->hasFocus() ? QStringLiteral("Read only") : QString());
}

// Shows the font in the memo and then stores it by language. The column's kind decides which
// language; a column without one changes the grid's default font instead.
void TfrmPolyxMultiLineDlg::ApplyFont(const QFont& font, bool original)
{
    if (!grid_) return;
    (original ? reOrig_ : reXlat_)->setFont(font);
    const TBaseColDef* def = grid_->ColDefs()->GetColDef(original ? origCol_ : xlatCol_);
    const TLCIDType kind = def ? def->GetLCIDType() : LCIDDefault;
    std::uint32_t lcid = 0;
    bool stored = true;
    switch (kind) {
    case LCIDOrig: lcid = grid_->Model()->OrigLCID(); break;
    case LCIDXlat: lcid = grid_->Model()->XlatLCID(); break;
    // def cannot be null here, since a missing definition yields LCIDDefault above.
    case LCIDCustom: lcid = def->GetLocaleID(); break;
    default: stored = false; break;
    }
    // Starts from a copy of the column's font, so that properties other than name and size are
    // kept.
    TFont value = def && def->GetFont() ? *def->GetFont() : TFont();
    value.Name = font.family();
    // pointSize is -1 for a font sized in pixels; the former size is then kept.
    if (font.pointSize() > 0) value.Size = font.pointSize();
    if (stored && PolyxGridFonts) {
        PolyxGridFonts->Add(lcid)->Assign(value);
        PolyxGridFonts->Save(lcid);
    } else if (PolyxGridDefaultFont) {
        PolyxGridDefaultFont->Assign(value);
    }
    if (PolyxGridFonts) PolyxGridFonts->FontChanged();
    info_->viewport()->update();
}

void TfrmPolyxMultiLineDlg::keyPressEvent(QKeyEvent* event)
{
    // Covers the main and the keypad Enter. The event ends here even when Save is disabled, so
    // QDialog does not treat it as a press of its default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::AltModifier)) {
        if (save_->isEnabled()) Save();
        return;
    }
    if (event->key() == Qt::Key_F11) {
        setWindowState(windowState() ^ Qt::WindowMaximized);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs however the dialog was closed, so Save, Close and Esc all return the grid to its own
// editing. The flag is cleared before the grid updates its editor.
void TfrmPolyxMultiLineDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (grid_) {
        grid_->InMultipleLineEditor = false;
        grid_->UpdateEditorMode(xlatCol_, grid_->Row(), true);
        grid_->setFocus();
    }
}

// The caller gets a borrowed pointer; theDialog keeps ownership.
TfrmPolyxMultiLineDlg* PolyxMultiLineDlgInstance()
{
    if (!theDialog) theDialog = std::make_unique<TfrmPolyxMultiLineDlg>();
    return theDialog.get();
}

void ShowMultilineDlg(const QString& caption, TPolyxGrid* grid, int origCol, int xlatCol, int idCol,
                      std::function<void()> onIdle)
{
    if (!grid) return;
    grid->ClearRangeSelection(true);
    // Original and translation columns must be 1 or higher; idCol may be negative, which means
    // there is no id column.
    if (origCol < 1 || xlatCol < 1) return;
    TfrmPolyxMultiLineDlg* dlg = PolyxMultiLineDlgInstance();
    grid->CellSelect(xlatCol, grid->Row());
    dlg->Setup(caption, grid, origCol, xlatCol, idCol, std::move(onIdle));
    ShowModalForm(dlg, 7105);
    // Setup has raised the flag; this lowers it even if the form was never shown and hideEvent did
    // not run.
    grid->InMultipleLineEditor = false;
}

void PolyxMultiLineDlg::finalization()
{
    // Destroys the widget at a chosen moment instead of during static destruction, when the
    // application object may already be gone.
    theDialog.reset();
}
