// The repository editor's grid: the table over the repository, sorting by
// a language, editing, find with whole words and a direction, region
// delete, hidden columns, and the notifier that keeps the selection.
#include "translationkernel/PolyxRepositoryFrame.h"

#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxUtils.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <QStyle>
#include <QTimer>

#include <algorithm>

// Captions start with a one-character menu key: 0 to 9 for the first ten files, then letters from
// A. The file at index 3 gets "&3 name", the one at index 10 "&A name" and the one at 12 "&C
// name". Files from index PolyxReopenMax on are left out.
QStringList PolyxReopenCaptions(const QStringList& files)
{
    QStringList captions;
    for (int i = 0; i < files.size() && i < PolyxReopenMax; ++i) {
        const QChar key = i < 10 ? QChar(u'0' + i) : QChar(u'A' + (i - 10));
        captions << QStringLiteral("&") + key + QLatin1Char(' ') + files[i];
    }
    return captions;
}

// ---- model ------------------------------------------------------------------------------------------------

void TPolyxRepositoryModel::SetRepository(const IPtr<IPolyxRepository>& repo)
{
    // The parameter is a reference and may refer to FRepo itself or to something that only FRepo
    // keeps alive. The local copy holds the repository until the assignment is done.
    const IPtr<IPolyxRepository> keep = repo;
    beginResetModel();
    FRepo = keep;
    SCol = 0;
    Ascending = true;
    endResetModel();
}

// Rebuilds the model after the repository changed. SCol is an index into the languages, so it has
// to be found again by tag: with languages A, B, C sorted by C, SCol is 2, and once A is gone the
// search for C gives 1.
void TPolyxRepositoryModel::Refresh(const QString& sortTag)
{
    beginResetModel();
    if (FRepo) {
        const int n = FRepo->GetLangCount();
        const int at = sortTag.isEmpty() ? -1 : FRepo->GetLangs()->IndexOfLang(sortTag);
        if (at >= 0) {
            SCol = at; // the sort stays with its language
        } else if (n == 0 || sortTag.isEmpty()) {
            // Without a tag to look for, SCol is only checked against the range. The test for n ==
            // 0 also keeps std::clamp below from being called with an upper bound of -1, which is
            // less than its lower bound and not allowed.
            if (SCol < 0 || SCol >= n) {
                SCol = 0;
                Ascending = true;
            }
        } else {
            // The sort language is gone: its right neighbour (the left one
            // when it was last) sorts, ascending.
            SCol = std::clamp(SCol, 0, n - 1);
            Ascending = true;
        }
    }
    endResetModel();
}

// A repository that has languages but no records counts as empty too, so callers can't take this
// as a test for languages.
bool TPolyxRepositoryModel::Empty() const { return !FRepo || FRepo->GetLangCount() == 0 || FRepo->GetRecCount() == 0; }

int TPolyxRepositoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || Empty() ? 0 : FRepo->GetRecCount();
}

// At least one column is reported even without a repository or languages, which gives the "Empty"
// heading a place to be shown.
int TPolyxRepositoryModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return FRepo ? std::max(1, FRepo->GetLangCount()) : 1;
}

// Returns an empty string for a column out of range; the grid's Refresh uses this to recognise the
// placeholder column.
QString TPolyxRepositoryModel::LangTag(int col) const
{
    return FRepo && col >= 0 && col < FRepo->GetLangCount() ? FRepo->GetLangs()->GetLang(col) : QString();
}

// Rows are positions in the index of the sort language, counted from the end when descending: with
// 5 records row 0 is position 4 and row 4 is position 0. Returns null for an empty model or a row
// out of range, so callers must check. RowOf does the reverse.
IPtr<IPolyxRepositoryRecord> TPolyxRepositoryModel::RecordAt(int row) const
{
    if (Empty()) return nullptr;
    IPtr<IPolyxRepositoryIndex> index = FRepo->GetIndex(SCol);
    if (!index) return nullptr;
    const int n = index->GetCount();
    if (row < 0 || row >= n) return nullptr;
    return index->GetR(Ascending ? row : n - 1 - row);
}

// The inverse of RecordAt, with the same mirroring for a descending sort. Returns -1 for a null
// record or one that is not in the index; Refresh uses that to notice that the current record is
// gone.
int TPolyxRepositoryModel::RowOf(const IPtr<IPolyxRepositoryRecord>& rec) const
{
    if (!rec || Empty()) return -1;
    IPtr<IPolyxRepositoryIndex> index = FRepo->GetIndex(SCol);
    if (!index) return -1;
    const int pos = index->IndexOfRecord(rec);
    if (pos < 0) return -1;
    return Ascending ? pos : index->GetCount() - 1 - pos;
}

QVariant TPolyxRepositoryModel::data(const QModelIndex& index, int role) const
{
    // Each language's cells in its grid font.
    if (role == Qt::FontRole)
        return PolyxGridFonts && !Empty()
                   ? QVariant(PolyxGridFonts->GetFont(LangTagToLCID(LangTag(index.column())))->ToQFont())
                   : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    IPtr<IPolyxRepositoryRecord> rec = RecordAt(index.row());
    return rec ? QVariant(rec->Get(LangTag(index.column()))) : QVariant();
}

// Vertical headers number the rows from 1. The language that sorts carries an arrow, so the header
// text changes with the sort, and FitColumn measures it with the arrow included.
QVariant TPolyxRepositoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (Empty()) return section == 0 ? QVariant(QStringLiteral("Empty")) : QVariant(QString());
    QString caption = LCIDToLangName(LangTagToLCID(LangTag(section)));
    if (section == SCol) caption += Ascending ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
    return caption;
}

// FChanging is set while Put runs. It refuses a nested write, and the notifier reads it through
// Changing() to postpone its refresh, because a model reset in the middle of a commit would pull
// the rows from under the editor.
bool TPolyxRepositoryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || FChanging) return false;
    IPtr<IPolyxRepositoryRecord> rec = RecordAt(index.row());
    if (!rec) return false;
    const QString text = value.toString();
    // Unchanged text counts as success but never reaches the record, so leaving an editor without
    // a change sets off no notification.
    if (rec->Get(LangTag(index.column())) == text) return true;
    FChanging = true;
    try {
        rec->Put(LangTag(index.column()), text);
    } catch (...) {
        // The flag must be cleared before the exception travels on; left set, it would refuse
        // every later edit.
        FChanging = false;
        throw;
    }
    FChanging = false;
    return true;
}

Qt::ItemFlags TPolyxRepositoryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || Empty()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// ---- grid -------------------------------------------------------------------------------------------------

TPolyxRepositoryGrid::TPolyxRepositoryGrid(QWidget* parent)
    : QTableView(parent), FModel(new TPolyxRepositoryModel(this))
{
    setModel(FModel);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsMovable(true);
    // Column widths follow the repository's languages (Init, Refresh);
    // the last column is not stretched over them.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        // A plain left click on the cell (the header reports no border
        // clicks); Shift or Ctrl leave the sort as it is.
        if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
        if (FModel->Repository() && FModel->Repository()->GetLangCount() > 0) SortBy(col);
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { columnsChanged(); });
    // The grid registers with itself as the key, and the destructor removes that entry. Without
    // the removal the font list would keep a handler that uses a destroyed grid.
    if (PolyxGridFonts)
        PolyxGridFonts->AddFontChangeEvent(this, [this](TPolyxGridFonts*) {
            AdjustRowHeight();
            viewport()->update();
        });
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int col) { FitColumn(col); });
}

TPolyxRepositoryGrid::~TPolyxRepositoryGrid()
{
    if (PolyxGridFonts) PolyxGridFonts->RemoveFontChangeEvent(this);
}

// One height serves all rows: the tallest font among the grid's own and those of the languages,
// hidden columns included, plus 4 pixels. Font heights of 16 and 21 give rows of 25.
void TPolyxRepositoryGrid::AdjustRowHeight()
{
    int height = QFontMetrics(font()).height() + 4;
    for (int c = 0; PolyxGridFonts && !Empty() && c < FModel->columnCount(); ++c)
        height = std::max(
            height, QFontMetrics(PolyxGridFonts->GetFont(LangTagToLCID(FModel->LangTag(c)))->ToQFont()).height() + 4);
    verticalHeader()->setDefaultSectionSize(height);
}

void TPolyxRepositoryGrid::columnsChanged()
{
    if (OnColumnsChanged) OnColumnsChanged();
}

// Logical column numbers from left to right as shown, hidden ones included. The language tool bar
// uses positions in this list as its button indexes.
QList<int> TPolyxRepositoryGrid::VisualColumns() const
{
    QList<int> cols;
    for (int v = 0; v < FModel->columnCount(); ++v) cols << horizontalHeader()->logicalIndex(v);
    return cols;
}

void TPolyxRepositoryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // During Refresh the current record, row and column must keep their old values, because
    // Refresh uses them afterwards to find the selection again.
    if (FRefreshing) return;
    FCurrentRec = current.isValid() ? FModel->RecordAt(current.row()) : nullptr;
    FCurrentRow = current.isValid() ? current.row() : -1;
    // An invalid index clears the record and the row but leaves the last column, so a later
    // selection can return to it.
    FCurrentCol = current.isValid() ? current.column() : FCurrentCol;
    if (OnChanged) OnChanged();
}

// Starts afresh with the model's repository: sort by the first language, ascending, with all
// columns shown at equal widths. Refresh, in contrast, keeps what the user has arranged.
void TPolyxRepositoryGrid::Init()
{
    const IPtr<IPolyxRepository> repo = FModel->Repository(); // a copy: SetRepository assigns over it
    FModel->SetRepository(repo);
    FCurrentRec = nullptr;
    FCurrentRow = -1;
    FKeptWidths.clear();
    // The columns share the grid's width.
    const int langs = repo ? repo->GetLangCount() : 0;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int c = 0; c < FModel->columnCount(); ++c) {
        // Each column gets an equal share of what the grid lines and the scroll bar leave. With a
        // width of 620, three languages, lines of 1 and a scroll bar of 17, that is (620 - 2 - 17)
        // / 3 = 200. The max keeps a crowded grid from getting widths of zero or less.
        setColumnHidden(c, false);
        setColumnWidth(
            c, langs == 0 ? contentsRect().width()
                          : std::max(1, (contentsRect().width() - (langs - 1) * gridLineWidth() - scrollBar) / langs));
    }
    rememberColumnTags();
    if (!Empty()) setCurrentIndex(FModel->index(0, 0));
    AdjustRowHeight();
    // In an empty grid no cell becomes current, so currentChanged can't be relied on to report the
    // new state.
    if (OnChanged) OnChanged();
    columnsChanged();
}

int TPolyxRepositoryGrid::gridLineWidth() const { return showGrid() ? 1 : 0; }

// Records which language each logical column shows. The next Refresh needs this list, since by
// then the repository may already have gained or lost languages and LangTag would answer for the
// new ones.
void TPolyxRepositoryGrid::rememberColumnTags()
{
    FColumnTags.clear();
    for (int c = 0; c < FModel->columnCount(); ++c) FColumnTags << FModel->LangTag(c);
}

// Known languages get their old width back and a new one gets the average of those: beside widths
// of 100 and 140 it gets 120. When no old width applies, a column takes about a third of the grid,
// which also avoids dividing by zero.
void TPolyxRepositoryGrid::restoreWidths(const QHash<QString, int>& widths, int oldLangs)
{
    const int langs = FModel->Repository() ? FModel->Repository()->GetLangCount() : 0;
    const int gridWidth = contentsRect().width();
    if (langs == 0) {
        setColumnWidth(0, gridWidth);
        return;
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int known = 0, sum = 0;
    for (int c = 0; c < langs; ++c)
        if (widths.contains(FModel->LangTag(c))) ++known, sum += widths.value(FModel->LangTag(c));
    for (int c = 0; c < langs; ++c) {
        const QString tag = FModel->LangTag(c);
        int width;
        if (widths.contains(tag)) width = widths.value(tag);
        else if (oldLangs == 0 || known == 0) width = (gridWidth - 3 * gridLineWidth() - scrollBar) / 3;
        else width = sum / known;
        setColumnWidth(c, std::max(1, width));
    }
}

// Works in three steps that must keep their order: note the layout by language tag, reset the
// model, then apply the layout to the new column numbers. The tags are the link, since a column
// number may stand for another language afterwards.
void TPolyxRepositoryGrid::Refresh()
{
    // The shown order, the hidden columns and the widths survive the
    // rebuild, by language.
    QStringList order;
    QSet<QString> hidden;
    QHash<QString, int> widths;
    int oldLangs = 0;
    // The columns as shown: the model may count the new languages already.
    QHeaderView* shown = horizontalHeader();
    for (int v = 0; v < shown->count(); ++v) {
        const int c = shown->logicalIndex(v);
        const QString tag = FColumnTags.value(c);
        order << tag;
        if (tag.isEmpty()) continue;
        ++oldLangs;
        if (isColumnHidden(c)) hidden.insert(tag);
        // Qt reports width 0 for a hidden column, so its real width comes from FKeptWidths, where
        // HideColumn stored it.
        widths.insert(tag, isColumnHidden(c) ? FKeptWidths.value(tag, columnWidth(c)) : columnWidth(c));
    }
    const QString sortTag = FModel->LangTag(FModel->SCol);
    // Keeps currentChanged from overwriting the remembered record, row and column while the model
    // is reset.
    FRefreshing = true;
    FModel->Refresh(sortTag);
    FRefreshing = false;
    restoreWidths(widths, oldLangs);
    rememberColumnTags();
    QHeaderView* header = horizontalHeader();
    // The target position advances only for languages that still exist. If C, A, B were shown and
    // A is gone, C moves to 0 and B to 1; new languages end up to the right of the known ones.
    int to = 0;
    for (const QString& tag : order) {
        int logical = -1;
        for (int c = 0; c < FModel->columnCount() && logical < 0; ++c)
            if (FModel->LangTag(c) == tag) logical = c;
        if (logical < 0) continue;
        if (header->visualIndex(logical) != to) header->moveSection(header->visualIndex(logical), to);
        ++to;
    }
    bool anyShown = false;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        setColumnHidden(c, hidden.contains(FModel->LangTag(c)));
        anyShown |= !isColumnHidden(c);
    }
    // If the only shown language was deleted, the remaining ones would all be hidden and the grid
    // would have no visible column; then all are shown.
    if (!anyShown)
        for (int c = 0; c < FModel->columnCount(); ++c) setColumnHidden(c, false);
    columnsChanged();
    // The selection follows the record, which may have moved to another row through an edit or a
    // new sort. If the record is gone, the old row number is used, limited to the last row: row 7
    // becomes row 4 when five rows are left.
    int row = FModel->RowOf(FCurrentRec);
    if (row < 0) row = std::min(FCurrentRow, FModel->rowCount() - 1);
    const int col = std::min(FCurrentCol, FModel->columnCount() - 1);
    if (row >= 0) setCurrentIndex(FModel->index(row, std::max(0, col)));
    else {
        FCurrentRec = nullptr;
        FCurrentRow = -1;
        if (OnChanged) OnChanged();
    }
}

// Commits the typed text and then closes the editor, so nothing typed is dropped. The commit goes
// through the model's setData and can therefore change the repository.
void TPolyxRepositoryGrid::LeaveEditor()
{
    if (!Editing()) return;
    if (auto* editor = Editor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QLineEdit* TPolyxRepositoryGrid::Editor() const
{
    // Closed editors are hidden until they are deleted.
    for (QLineEdit* e : viewport()->findChildren<QLineEdit*>())
        if (!e->isHidden()) return e;
    return nullptr;
}

IPtr<IPolyxRepositoryRecord> TPolyxRepositoryGrid::CurrentRecord() const { return FCurrentRec; }

// A negative col keeps the current column. A record that the sort index doesn't contain leaves the
// selection as it is.
void TPolyxRepositoryGrid::SelectRecord(const IPtr<IPolyxRepositoryRecord>& rec, int col)
{
    const int row = FModel->RowOf(rec);
    if (row >= 0) setCurrentIndex(FModel->index(row, col >= 0 ? col : std::max(0, currentIndex().column())));
}

// Choosing the sort column again reverses the order; another column starts ascending. Refresh then
// rebuilds the rows and brings the selection back to the same record.
void TPolyxRepositoryGrid::SortBy(int col)
{
    if (col < 0 || col >= FModel->columnCount()) return;
    if (col == FModel->SCol) FModel->Ascending = !FModel->Ascending;
    else {
        FModel->SCol = col;
        FModel->Ascending = true;
    }
    Refresh();
}

int TPolyxRepositoryGrid::ShownColCount() const
{
    int n = 0;
    for (int c = 0; c < FModel->columnCount(); ++c) n += isColumnHidden(c) ? 0 : 1;
    return n;
}

// Returns false when nothing was hidden: bad column, already hidden, or the last one shown. The
// language tool bar uses that result to put its button back down.
bool TPolyxRepositoryGrid::HideColumn(int col)
{
    if (col < 0 || col >= FModel->columnCount() || isColumnHidden(col) || ShownColCount() <= 1) return false;
    if (currentIndex().column() == col) {
        // The current cell must leave the column before it is hidden. The search goes right first
        // and then left, by logical number and not by shown position: when column 1 is hidden and
        // column 2 already is, column 0 becomes current.
        int next = -1;
        for (int c = col + 1; c < FModel->columnCount() && next < 0; ++c)
            if (!isColumnHidden(c)) next = c;
        for (int c = col - 1; c >= 0 && next < 0; --c)
            if (!isColumnHidden(c)) next = c;
        if (next < 0) return false;
        setCurrentIndex(FModel->index(std::max(0, currentIndex().row()), next));
    }
    // Must come before the hiding, after which columnWidth would return 0.
    FKeptWidths.insert(FModel->LangTag(col), columnWidth(col));
    setColumnHidden(col, true);
    columnsChanged();
    return true;
}

bool TPolyxRepositoryGrid::ShowColumn(int col)
{
    if (col < 0 || col >= FModel->columnCount() || !isColumnHidden(col)) return false;
    setColumnHidden(col, false);
    columnsChanged();
    return true;
}

// Measures the heading in the header's font and every cell of the column in its language's font,
// so the time taken grows with the number of records. A widest text of 80 pixels and a header 24
// high give 80 + 5 + 24 = 109.
void TPolyxRepositoryGrid::FitColumn(int col)
{
    if (col < 0 || col >= FModel->columnCount()) return;
    const QFontMetrics header(horizontalHeader()->font());
    int widest = header.horizontalAdvance(FModel->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
    // In an empty model this font is an invalid QVariant, and the grid's own font is used instead.
    const QVariant columnFont = FModel->data(FModel->index(0, col), Qt::FontRole);
    const QFontMetrics cells(columnFont.isValid() ? columnFont.value<QFont>() : font());
    for (int r = 0; r < FModel->rowCount(); ++r)
        widest =
            std::max(widest, cells.horizontalAdvance(FModel->data(FModel->index(r, col), Qt::DisplayRole).toString()));
    setColumnWidth(col, widest + 5 + horizontalHeader()->height());
}

// Selects the rectangle between the cell where the button went down and the cell under the
// pointer. The position is first clamped to the viewport, so a pointer outside it still finds a
// cell at the edge.
void TPolyxRepositoryGrid::DragTo(const QPoint& pos)
{
    if (Empty() || FMouseDownRow < 0) return;
    const QRect area = viewport()->rect();
    int row = rowAt(std::clamp(pos.y(), 0, std::max(0, area.height() - 1)));
    int col = columnAt(std::clamp(pos.x(), 0, std::max(0, area.width() - 1)));
    if (row < 0) row = FModel->rowCount() - 1; // below the last row
    if (col < 0) col = VisualColumns().last();
    const int firstRow = rowAt(0);
    // Above the viewport the drag goes one row beyond the first visible one, and scrollTo brings
    // it into view: with row 12 at the top it selects up to row 11. The left edge works the same
    // way by shown position.
    if (pos.y() < 0 && firstRow > 0) row = firstRow - 1;
    const int firstVisual = horizontalHeader()->visualIndexAt(0);
    if (pos.x() < 0 && firstVisual > 0) col = horizontalHeader()->logicalIndex(firstVisual - 1);
    if (row < 0 || col < 0) return;
    const QModelIndex at = FModel->index(row, col);
    const QModelIndex anchor = FModel->index(FMouseDownRow, FMouseDownCol);
    // The current cell moves without touching the selection, and the next call replaces the
    // selection with the whole rectangle.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(anchor, at), QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

void TPolyxRepositoryGrid::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the cell under the pointer is current by the time OnPopup
    // reads the current column.
    QTableView::mousePressEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid() && !Empty()) {
        FMouseDownRow = at.row();
        FMouseDownCol = at.column();
    } else {
        // Any other press clears the anchor, and without an anchor mouseMoveEvent starts no drag
        // selection.
        FMouseDownRow = FMouseDownCol = -1;
    }
    if (event->button() == Qt::RightButton && !Empty() && OnPopup) OnPopup(event->globalPosition().toPoint());
}

void TPolyxRepositoryGrid::mouseMoveEvent(QMouseEvent* event)
{
    // A drag selection is handled here alone; the base class sees the move only when no drag is
    // under way or a cell is being edited.
    if ((event->buttons() & Qt::LeftButton) && FMouseDownRow >= 0 && !Editing()) {
        DragTo(event->position().toPoint());
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TPolyxRepositoryGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) FMouseDownRow = FMouseDownCol = -1;
    QTableView::mouseReleaseEvent(event);
}

void TPolyxRepositoryGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button opens the menu on its press; the key at the current cell.
    if (event->reason() == QContextMenuEvent::Mouse || Editing() || Empty() || !OnPopup) return;
    OnPopup(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
}

// Searches the current column only, row by row from the current cell, and doesn't wrap round at
// either end. On a match it opens the cell with the found text selected; otherwise it tells the
// user and returns false.
bool TPolyxRepositoryGrid::Find(const QString& text, bool next)
{
    // Cleared before the early return, so after any failed search MatchStart is -1 and MatchLength
    // 0.
    MatchStart = -1;
    MatchLength = 0;
    if (text.isEmpty() || Empty()) return false;
    auto& o = *PolyxINTOptionProps;
    const bool forward = o.RepositorySearchForward.Value();
    const bool caseSensitive = o.RepositorySearchCaseSensitive.Value();
    const bool wholeWords = o.RepositorySearchWholeWords.Value();
    const int col = std::max(0, currentIndex().column());
    const QString lang = FModel->LangTag(col);
    const std::uint32_t lcid = LangTagToLCID(lang);
    const int step = forward ? 1 : -1;
    int row = std::max(0, currentIndex().row());
    int start = 0;
    auto* editor = state() == QAbstractItemView::EditingState ? Editor() : nullptr;
    // An open editor makes the search start inside its cell, from the cursor. Without one, a
    // repeated search leaves the current row: going backward from row 4 it starts at row 3.
    if (editor) start = editor->cursorPosition() + (next ? 1 : 0);
    else if (next) row += step;
    const int n = FModel->rowCount();
    const std::u16string needle = text.toStdU16String();
    // The start offset applies to the first row only; later rows are searched from their first
    // character.
    for (; row >= 0 && row < n; row += step, start = 0) {
        const QString s = FModel->RecordAt(row)->Get(lang);
        const std::u16string hay = s.toStdU16String();
        // The bound keeps the compared piece inside the cell: 5 characters and a search text of 3
        // give starts 0 to 2, and a cell shorter than the search text is passed over.
        for (int i = std::max(0, start); i + int(needle.size()) <= int(hay.size()); ++i) {
            if (PolyxCompareStringW(lcid, caseSensitive ? 0u : 1u, hay.data() + i, int(needle.size()), needle.data(),
                                    int(needle.size()))
                != 2)
                continue;
            if (wholeWords && !IsWholeWordW(s, i, i + int(needle.size()) + 1)) continue;
            if (editor) closePersistentEditor(currentIndex());
            const QModelIndex at = FModel->index(row, col);
            setCurrentIndex(at);
            edit(at);
            if (auto* e = Editor()) e->setSelection(i, int(needle.size()));
            MatchStart = i;
            MatchLength = int(needle.size());
            return true;
        }
    }
    MessageDlg(QStringLiteral("Search string '%1' not found").arg(text), mtInformation, mbOK);
    return false;
}

// The region is made of every selected row crossed with every selected column, or of the current
// cell if nothing is selected. Returns false if the grid is empty or the user declines.
bool TPolyxRepositoryGrid::DeleteRegion()
{
    if (Empty()) return false;
    if (MessageDlg(QStringLiteral("Delete region?"), mtConfirmation, mbOKCancel) != mrOk) return false;
    IPtr<IPolyxRepository> repo = FModel->Repository();
    QSet<int> rowSet, colSet;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        rowSet.insert(i.row());
        colSet.insert(i.column());
    }
    if (rowSet.isEmpty() && currentIndex().isValid()) {
        rowSet.insert(currentIndex().row());
        colSet.insert(currentIndex().column());
    }
    // The records are collected before the first change, since writing or deleting can move rows
    // and a row number would then lead to another record.
    QList<IPtr<IPolyxRepositoryRecord>> recs;
    for (int r : rowSet)
        if (auto rec = FModel->RecordAt(r)) recs << rec;
    const int sortCol = FModel->SCol;
    const int langs = repo->GetLangCount();
    const bool bracket = recs.size() > 1;
    // With several records the changes are bracketed, and the notifier refreshes nothing while an
    // update is open, so the grid isn't rebuilt for each one.
    if (bracket) repo->BeginUpdate();
    try {
        for (const auto& rec : recs) {
            // The other languages are cleared before the sort language, because what they still
            // hold decides whether the record stays.
            for (int c : colSet)
                if (c != sortCol && !rec->Get(FModel->LangTag(c)).isEmpty()) rec->Put(FModel->LangTag(c), QString());
            bool othersHaveText = false;
            for (int c = 0; c < langs; ++c)
                if (c != sortCol && !rec->Get(FModel->LangTag(c)).isEmpty()) othersHaveText = true;
            const bool sortHasText = !rec->Get(FModel->LangTag(sortCol)).isEmpty();
            // A record goes when nothing would be left in it. Sorted by column 0, a record "a",
            // "b" loses both texts and is deleted if both columns are selected; if only column 0
            // is, "b" remains and just "a" is cleared.
            bool remove = false;
            if (!colSet.contains(sortCol)) remove = !othersHaveText && !sortHasText;
            else if (!othersHaveText) remove = true;
            else if (sortHasText) rec->Put(FModel->LangTag(sortCol), QString());
            // The position is looked up anew for each record, since every deletion shifts the ones
            // behind it.
            if (remove) repo->DeleteRecord(repo->GetIndex(0)->IndexOfRecord(rec));
        }
    } catch (...) {
        // Closes the bracket on the way out; otherwise the update would stay open after the
        // exception.
        if (bracket) repo->EndUpdate();
        throw;
    }
    if (bracket) repo->EndUpdate();
    Refresh();
    return true;
}

void TPolyxRepositoryGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::AltModifier) {
        if (!Empty() && OnPopup) OnPopup(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        return;
    }
    // Delete acts on the region only while no cell is being edited; in an editor it keeps its
    // normal meaning.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier
        && state() != QAbstractItemView::EditingState) {
        DeleteRegion();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- notifier ---------------------------------------------------------------------------------------------

void TPolyxRepositoryNotifier::refresh(const IPtr<IPolyxRepositoryRecord>&, const IPtr<IPolyxRepositoryRecord>& gone)
{
    // While an update is open changes are not shown one by one; EndUpdate catches up with a single
    // refresh.
    if (FUpdate > 0 || !FGrid) return;
    QPointer<TPolyxRepositoryGrid> grid = FGrid;
    // A record that is still being removed, or a change the grid's own
    // editor is committing, is shown once the repository has finished.
    if (gone || grid->Model()->Changing()) {
        // A zero timer runs once control is back in the event loop, after the repository or the
        // editor has finished. The grid is the timer's context, so the call is dropped if the grid
        // is destroyed first.
        QTimer::singleShot(0, grid, [grid] {
            if (grid) grid->Refresh();
            if (RepositoryFrame) RepositoryFrame->UpdateStatusBar();
        });
        return;
    }
    grid->Refresh();
    if (RepositoryFrame) RepositoryFrame->UpdateStatusBar();
}

void TPolyxRepositoryNotifier::RecordAdded(const IPtr<IPolyxRepositoryRecord>& rec) { refresh(rec); }
void TPolyxRepositoryNotifier::RecordDeleted(const IPtr<IPolyxRepositoryRecord>& rec) { refresh(nullptr, rec); }
void TPolyxRepositoryNotifier::RecordChanging(const IPtr<IPolyxRepositoryRecord>& rec) { FPrevRec = rec; }
void TPolyxRepositoryNotifier::RecordChanged(const IPtr<IPolyxRepositoryRecord>& rec)
{
    refresh(rec);
    FPrevRec = nullptr;
}
void TPolyxRepositoryNotifier::LangAdded(const QString&) { refresh(nullptr); }
void TPolyxRepositoryNotifier::LangDeleted(const QString&)
{
    // LangDeleted has no record to hand to refresh(), which would then rebuild the grid at once,
    // so it starts the delayed refresh itself.
    if (FUpdate > 0 || !FGrid) return;
    QPointer<TPolyxRepositoryGrid> grid = FGrid;
    QTimer::singleShot(0, grid, [grid] {
        if (grid) grid->Refresh();
        if (RepositoryFrame) RepositoryFrame->UpdateStatusBar();
    });
}
void TPolyxRepositoryNotifier::BeginUpdate() { ++FUpdate; }
// Updates may be nested, and refresh() returns early until the outermost one closes: going from 2
// to 1 shows nothing, from 1 to 0 rebuilds the grid. The count never drops below zero.
void TPolyxRepositoryNotifier::EndUpdate()
{
    if (FUpdate > 0) --FUpdate;
    refresh(nullptr);
}
