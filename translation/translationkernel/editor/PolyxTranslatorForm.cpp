// The translator editor form: construction, columns, the binding of cells to
// items, the status rules, dirty rows, the status bar and the dock panel of
// the results (opening, loading, saving and closing: PolyxTranslatorFormFile).
#include "translationkernel/PolyxTranslatorForm.h"

#include "PolyxTranslatorFormImpl.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxSearchResults.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "hostcore/Settings.h"
#include "loom/Graphics.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// The answer to the revert question: 1 for yes, 2 for no, 0 for cancel or none yet. ValidateStatus
// uses it without asking once PolyxRevertToOrigDontAsk is true.
int PolyxRevertToOrig = 0;
bool PolyxRevertToOrigDontAsk = false;

namespace polyxform {

// The statuses a user may choose from, given the present one. The present status is part of its
// own list, so the combo box can preselect it. rsAutoTranslated and rsNewlyTranslated are offered
// only to items that already have them, and an unlisted status gives an empty list, which keeps
// the combo box closed.
QStringList offeredFor(TResStatus status)
{
    auto n = [](TResStatus s) { return StatusDisplayName(s); };
    switch (status) {
    case rsUnTranslated:
    case rsTranslated:
    case rsHold: return {n(rsUnTranslated), n(rsTranslated), n(rsDoNotTranslate), n(rsHold)};
    case rsAutoTranslated:
        return {n(rsUnTranslated), n(rsTranslated), n(rsDoNotTranslate), n(rsHold), n(rsAutoTranslated)};
    case rsNewlyTranslated: return {n(rsUnTranslated), n(rsTranslated), n(rsNewlyTranslated)};
    case rsDoNotTranslate: return {n(rsUnTranslated), n(rsDoNotTranslate), n(rsHold)};
    default: return {};
    }
}

// 0 stands for "no date" and is shown as empty text; parseDate returns the same 0 for text it
// cannot read.
QString dateText(TDateTime dt)
{
    return dt == 0 ? QString() : QLocale::system().toString(kx::toQDateTime(dt), QLocale::ShortFormat);
}

TDateTime parseDate(const QString& text)
{
    // Must use the locale and format of dateText, or text taken from a date cell could not be read
    // back.
    const QDateTime dt = QLocale::system().toDateTime(text, QLocale::ShortFormat);
    return dt.isValid() ? kx::fromQDateTime(dt) : 0;
}

} // namespace polyxform

using namespace polyxform;

// ---- construction ---------------------------------------------------------------------

TPolyxTranslatorForm::TPolyxTranslatorForm(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    buildComponents();
    buildActions();
    buildPopupMenu();
}

TPolyxTranslatorForm::~TPolyxTranslatorForm()
{
    // Runs while the grid still exists, because it saves the column widths. If it was already
    // called, the second call returns at once.
    FormDestroy();
    // The results window outlives the editor it was docked in.
    if (frmPolyxSearchResults && isAncestorOf(frmPolyxSearchResults)) {
        // Without setParent(nullptr), the QWidget destructor would delete the window along with
        // this form's other descendants.
        frmPolyxSearchResults->hide();
        frmPolyxSearchResults->setParent(nullptr);
    }
    // The grid goes with the widget base, after this object: it no longer
    // asks this object for its cells.
    TPolyxGridModel* m = FGrid->Model();
    // The handlers cleared here are the ones buildComponents sets; one added there needs its reset
    // here too.
    m->OnGetCellValue = nullptr;
    m->OnSetCellValue = nullptr;
    m->OnCompareCellValues = nullptr;
    FGrid->OnColumnMoved = nullptr;
    FGrid->OnCellValueChangedEvent = nullptr;
    FGrid->OnHomeClick = nullptr;
    FGrid->OnFixedColClick = nullptr;
    FGrid->OnInplaceComboBoxShowing = nullptr;
    FGrid->OnInplaceComboBoxCloseUp = nullptr;
    FGrid->Model()->ColDefs()->Clear(); // their validation handlers call this object
    // The TStatusBar object was created without an owner, so it is deleted by hand. It is unbound
    // first because FQtStatusBar is a Qt child and lives on until the widget base is destroyed.
    FStatusBar->Bind(nullptr);
    delete FStatusBar;
    // The actions and menus are components of their own lists.
    delete FPopupMenu;
    delete FTextLabelsMenu;
    delete FActionList;
}

void TPolyxTranslatorForm::buildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(FToolBar);

    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->setHandleWidth(3);
    FGridPanel = new QWidget(FSplitter);
    FGridPanel->setObjectName(QStringLiteral("pnlGrid"));
    auto* gridLayout = new QVBoxLayout(FGridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    FGrid = new TPolyxGrid(FGridPanel);
    FGrid->setObjectName(QStringLiteral("PolyxGrid"));
    FGrid->Model()->SetDefaultRowHeight(17);
    gridLayout->addWidget(FGrid);
    FResultsPanel = new QWidget(FSplitter);
    FResultsPanel->setObjectName(QStringLiteral("pnlSearchResults"));
    auto* resultsLayout = new QVBoxLayout(FResultsPanel);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    FSplitter->addWidget(FGridPanel);
    FSplitter->addWidget(FResultsPanel);
    // Only the grid panel has a stretch factor, so it takes up the change when the form is resized
    // and the results panel keeps its height.
    FSplitter->setStretchFactor(0, 1);
    layout->addWidget(FSplitter, 1);

    FQtStatusBar = new QStatusBar(this);
    FQtStatusBar->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(FQtStatusBar);
    FStatusBar = new TStatusBar(nullptr);
    // The five panels are addressed by index in UpdateStatusBar: position, translated count,
    // untranslated count, current ID and file name.
    for (int w : {100, 50, 50, 50, 50}) FStatusBar->AddPanel(QString(), w);
    FStatusBar->Bind(FQtStatusBar);

    // The grid's events.
    TPolyxGridModel* m = FGrid->Model();
    m->OnGetCellValue = [this](int c, int r, QString& v) { PolyxGridGetCellValue(c, r, v); };
    m->OnSetCellValue = [this](int c, int r, const QString& v) { PolyxGridSetCellValue(c, r, v); };
    m->OnCompareCellValues = [this](int c, int r1, int r2, int& res) { PolyxGridCompareCellValues(c, r1, r2, res); };
    FGrid->OnColumnMoved = [this](int from, int to) { PolyxGridColumnMoved(from, to); };
    FGrid->OnCellValueChangedEvent = [this](int c, int r) { PolyxGridCellValueChangedEvent(c, r); };
    FGrid->OnHomeClick = [this] { PolyxGridHomeClick(); };
    FGrid->OnFixedColClick = [this](int index, Qt::KeyboardModifiers, int, int, int, int) {
        PolyxGridFixedColClick(index);
    };
    FGrid->OnInplaceComboBoxShowing = [this](bool& canShow) { PolyxGridInplaceComboBoxShowing(canShow); };
    FGrid->OnInplaceComboBoxCloseUp = [this] { PolyxGridInplaceComboBoxCloseUp(); };
    // Focus given to the form goes on to the grid.
    setFocusProxy(FGrid);
}

QString TPolyxTranslatorForm::subKeyPath() const
{
    // The translator's own key is appended only once FTranslator is set, so FormCreate assigns it
    // before it reads the settings.
    return PolyxBaseRegKey() + (FTranslator ? FTranslator->TranslatorSubKey() : QString());
}

void TPolyxTranslatorForm::FormCreate()
{
    // Runs once; a repeated call would otherwise reset the manager and register the shortcuts
    // again.
    if (FCreated) return;
    FCreated = true;
    FTranslator = GetTranslator();
    {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(subKeyPath())) {
            // Read into a local array and taken over only if all the values exist as integers. One
            // missing or wrongly typed value keeps the default column order instead of mixing the
            // two.
            TPolyxColIds stored{};
            bool all = true;
            for (int i = 0; i < PolyxColIdCount && all; ++i) {
                const QString name = QStringLiteral("Col%1").arg(i);
                if (!reg.ValueExists(name) || reg.GetDataType(name) != rdInteger) all = false;
                else {
                    const int v = reg.ReadInteger(name);
                    // A number outside the known range becomes idColInvalid, a slot that
                    // InitColumns skips.
                    stored[i] = v >= 0 && v <= idColInvalid ? TPolyxAllColId(v) : idColInvalid;
                }
            }
            if (all) FColIds = stored;
        }
    }
    FUseObjectDelimiter = false;
    FFileDate = 0;
    FMgr.reset();
    FButtonHeightHold = FToolBar->iconSize().height();
    if (GlobalConfigureChildForm) GlobalConfigureChildForm(this, false);
    FOrigList.Clear();
    FDirtyList.Clear();
    InitFilters();
    // Builds the grid from FColIds and therefore has to follow the registry read above.
    InitColumns();
    HideDockPanel();
    FGrid->hide();
    for (const char* name : {"EditFind", "EditReset", "ShowMultiLineEdit", "FileSave", "CopyPrevLine", "CopyPrevXlat",
                             "CopyOrig", "ChangeToXlat", "FindNext", "SelectAll", "ShowSettingsAction"})
        FPolyxShortcuts.push_back(MakePolyxShortcutFromAction(this, keDown, Action(QString::fromLatin1(name))));
    RegisterPolyxShortcuts(FPolyxShortcuts);
}

void TPolyxTranslatorForm::FormDestroy()
{
    // A form that never went through FormCreate has no settings worth saving and no registered
    // shortcuts. The flag is set all the same, so the destructor's call ends here as well.
    if (FDestroyed || !FCreated) {
        FDestroyed = true;
        return;
    }
    FDestroyed = true;
    try {
        kx::SettingsUpdate bracket;
        TRegistry reg;
        if (reg.OpenKey(subKeyPath(), true)) {
            // Slot 0 is always stored as id 0, so the first column comes back in its place
            // whatever FColIds holds there.
            reg.WriteInteger(QStringLiteral("Col0"), 0);
            for (int i = 1; i < PolyxColIdCount; ++i) reg.WriteInteger(QStringLiteral("Col%1").arg(i), int(FColIds[i]));
        }
        FGrid->SaveColumnWidth(subKeyPath());
    } catch (const std::exception&) {
        // The settings may be read-only; the editor still goes.
    }
    FMgr.reset();
    FOrigList.Clear();
    FDirtyList.Clear();
    // Unregistered before the list is cleared, since the list is what names the shortcuts to
    // remove.
    UnRegisterPolyxShortcuts(FPolyxShortcuts);
    FPolyxShortcuts.clear();
    // Comes after the settings are written, because subKeyPath still asks the translator for its
    // key.
    if (FTranslator && FTranslator->PolyxFileType()) UnRegisterPolyxFileType(FTranslator->PolyxFileType());
}

// ---- columns ----------------------------------------------------------------------------

TColInfo TPolyxTranslatorForm::GetColInfo(TPolyxAllColId id)
{
    // Asks GetTranslator itself when FormCreate has not set the member yet. Without a translator
    // or file type the result is an empty description.
    TPolyxTranslator* t = FTranslator ? FTranslator : GetTranslator();
    if (!t || !t->PolyxFileType()) return {};
    return t->PolyxFileType()->GetColumnInfo(id);
}

int TPolyxTranslatorForm::TextWidthOf(const QString& text) const
{
    const QFontMetrics fm(FGrid->font());
    // The text's width plus a small gap plus the height of the header row. For a text 60 wide, a
    // gap of 5 and a header 17 high, the column gets 82.
    return fm.horizontalAdvance(text) + PPI96(5, 96) + FGrid->Model()->RowHeight(0);
}

void TPolyxTranslatorForm::InitColumns()
{
    FColumnMenu->Tag = d->columnFixed;
    TColDefs* defs = FGrid->Model()->ColDefList();
    // Cleared first, so that ResetColumns can run this method again without doubling the columns.
    defs->Clear();
    const TValidateEvent none;
    const TValidateEvent status = [this](TPolyxGridModel* g, int c, int r) { return ValidateStatus(g, c, r); };
    const TValidateEvent text = [this](TPolyxGridModel* g, int c, int r) { return ValidateText(g, c, r); };
    // Slot order becomes column order. Each definition keeps its id as the enum ordinal, which is
    // how ColToEnum and EnumToCol translate between grid positions and ids; code must not take a
    // column number for an id.
    for (TPolyxAllColId id : FColIds) {
        if (id == idColInvalid) continue;
        const TColInfo info = GetColInfo(id);
        auto add = [&](TPolyxSortType st, const TValidateEvent& v, TEditType et, TSyncIndex sync, TLCIDType lt,
                       const QString& menu) {
            defs->Add(info.Search, info.Caption, menu, st, v, int(id), sdNone, et, sync, lt);
        };
        // Only status, current translation and comment get an editor; the other columns are
        // etNone. Status and current translation also have a validator, while a comment is
        // accepted as typed. The LCID type selects the language of the column's text, so both
        // original columns share one and both translation columns another.
        switch (id) {
        case idColIndex: add(stInteger, none, etNone, SyncNull, LCIDDefault, {}); break;
        case idColId: add(stString, none, etNone, SyncId, LCIDDefault, {}); break;
        case idColOrig: add(stString, none, etNone, SyncOrigText, LCIDOrig, {}); break;
        case idColStatus: add(stString, status, etComboBox, SyncStatus, LCIDDefault, QStringLiteral("&Status")); break;
        case idColCurr: add(stString, text, etEditor, SyncCurrText, LCIDXlat, {}); break;
        case idColCreated: add(stDate, none, etNone, SyncCreated, LCIDDefault, {}); break;
        case idColModified: add(stDate, none, etNone, SyncModified, LCIDDefault, {}); break;
        case idColPrevOrig: add(stString, none, etNone, SyncPrevOrigText, LCIDOrig, {}); break;
        case idColPrevCurr: add(stString, none, etNone, SyncPrevCurrText, LCIDXlat, {}); break;
        case idColComment: add(stString, none, etEditor, SyncComment, LCIDComment, QStringLiteral("&Comment")); break;
        default: add(stString, none, etNone, SyncNull, LCIDDefault, {}); break;
        }
    }
    // A grid position, not an id, so it has to be worked out again whenever columns are rebuilt or
    // moved.
    FGrid->StatusCol = EnumToCol(idColStatus);
    FGrid->SetColCount(defs->Count());
    // Default widths: room for five digits in the first column, the caption's width in the others.
    // They must be set before LoadColumnWidth, or they would overwrite the stored widths.
    for (int c = 0; c < defs->Count(); ++c)
        FGrid->SetColWidth(c, c == 0 ? TextWidthOf(QStringLiteral("00000"))
                                     : TextWidthOf(defs->GetColDef(c)->GetCaption()));
    FGrid->LoadColumnWidth(subKeyPath());
    if (TPolyxComboBox* combo = FGrid->InplaceComboBox()) {
        combo->hide();
        combo->clear();
        // Starting entries only; StatusHasLookupValues replaces them with the choices for the
        // current row before the box opens.
        combo->addItems({StatusDisplayName(rsUnTranslated), StatusDisplayName(rsTranslated)});
    }
}

void TPolyxTranslatorForm::ResetColumns() { InitColumns(); }

TPolyxAllColId TPolyxTranslatorForm::ColToEnum(int col) const
{
    const TColDef* def = FGrid->Model()->ColDef(col);
    if (!def) return idColInvalid;
    return TPolyxAllColId(def->GetEnumOrd());
}

// Returns -1 when the column is not shown, so callers must test the result before using it as a
// position.
int TPolyxTranslatorForm::EnumToCol(TPolyxAllColId id) const
{
    TBaseColDefs* defs = FGrid->ColDefs();
    for (int c = 0; c < defs->Count() && c < PolyxColIdCount; ++c)
        if (defs->GetColDef(c)->GetEnumOrd() == int(id)) return c;
    return -1;
}

void TPolyxTranslatorForm::MoveEnum(int from, int to)
{
    // The identifiers of the shown columns in grid order; the invalid
    // slots stay at the end.
    if (from < 0 || to < 0 || from >= PolyxColIdCount || to >= PolyxColIdCount || from == to) return;
    const TPolyxAllColId moved = FColIds[from];
    // The slots between the two positions shift by one to close the gap. With A B C D, moving 0 to
    // 2 gives B C A D, and moving 2 to 0 on that result gives A B C D again.
    if (from < to)
        for (int i = from; i < to; ++i) FColIds[i] = FColIds[i + 1];
    else
        for (int i = from; i > to; --i) FColIds[i] = FColIds[i - 1];
    FColIds[to] = moved;
}

void TPolyxTranslatorForm::PolyxGridColumnMoved(int from, int to)
{
    // FColIds follows the grid here, so that FormDestroy stores the order the user sees.
    MoveEnum(from, to);
    FGrid->StatusCol = EnumToCol(idColStatus);
}

// ---- cells ------------------------------------------------------------------------------------

bool TPolyxTranslatorForm::GetItem(int row, IPtr<IPolyxNotesItem>& item) const
{
    const TRowDef* def = FGrid->Model()->RowDef(row);
    // item is overwritten either way: after a false result it is null, not the caller's old value.
    item = def ? def->Intf : IPtr<IPolyxNotesItem>();
    return bool(item);
}

bool TPolyxTranslatorForm::StatusToEnum(int row, TResStatus& status) const
{
    IPtr<IPolyxNotesItem> item;
    // On failure status keeps the value it had, so the caller must look at the result first.
    if (!GetItem(row, item)) return false;
    status = item->GetStatus();
    return true;
}

void TPolyxTranslatorForm::PolyxGridGetCellValue(int col, int row, QString& value)
{
    value.clear();
    // Row 0 is the header and shows the captions; items start at row 1.
    if (row == 0) {
        if (const TBaseColDef* def = FGrid->ColDefs()->GetColDef(col)) value = def->GetCaption();
        return;
    }
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(row, item)) return;
    switch (ColToEnum(col)) {
    case idColIndex: value = QString::number(FGrid->Model()->GetDisplayIndex(row)); break;
    case idColId: value = item->GetID(); break;
    case idColOrig: value = item->GetOrigText(); break;
    case idColStatus: value = StatusDisplayName(item->GetStatus()); break;
    case idColCurr: value = item->GetXlatText(); break;
    case idColCreated: value = dateText(item->GetCreated()); break;
    case idColModified: value = dateText(item->GetModified()); break;
    // Only the newest-slot entry, index 0, is shown, and the cell is empty when the item has no
    // previous texts.
    case idColPrevOrig: value = item->GetPrevCount() > 0 ? item->GetPrevOrigText(0) : QString(); break;
    case idColPrevCurr: value = item->GetPrevCount() > 0 ? item->GetPrevXlatText(0) : QString(); break;
    case idColComment: value = item->GetComment(); break;
    default: break;
    }
}

void TPolyxTranslatorForm::PolyxGridSetCellValue(int col, int row, const QString& value)
{
    IPtr<IPolyxNotesItem> item;
    // The header row and rows without an item are ignored.
    if (row < 1 || !GetItem(row, item)) return;
    switch (ColToEnum(col)) {
    case idColId: item->SetID(value); break;
    case idColOrig: item->SetOrigText(value); break;
    case idColStatus: {
        // The cell holds a display name. A name that belongs to no status gives a negative number
        // and leaves the item's status alone.
        const int ord = StrToStatusOrd(value);
        if (ord >= 0) item->SetStatus(TResStatus(ord));
        break;
    }
    case idColCurr: item->SetXlatText(value); break;
    // Text that is not a date is stored as 0, so the cell then shows as empty.
    case idColCreated: item->SetCreated(parseDate(value)); break;
    case idColModified: item->SetModified(parseDate(value)); break;
    case idColPrevOrig:
        if (item->GetPrevCount() > 0) item->SetPrevOrigText(0, value);
        break;
    case idColPrevCurr:
        if (item->GetPrevCount() > 0) item->SetPrevXlatText(0, value);
        break;
    case idColComment: item->SetComment(value); break;
    default: break;
    }
    FGrid->PolyxInvalidateRow(row);
}

void TPolyxTranslatorForm::PolyxGridCellValueChangedEvent(int, int row)
{
    IPtr<IPolyxNotesItem> item;
    // The modification time is set here, not in PolyxGridSetCellValue, so a value set through that
    // method alone does not change it.
    if (GetItem(row, item)) item->SetModified(Now());
}

void TPolyxTranslatorForm::PolyxGridCompareCellValues(int col, int row1, int row2, int& result)
{
    // Rows without an item, and columns not handled below, count as equal.
    result = 0;
    IPtr<IPolyxNotesItem> a, b;
    if (!GetItem(row1, a) || !GetItem(row2, b)) return;
    auto text = [](const QString& x, const QString& y) { return QString::compare(x, y, Qt::CaseInsensitive); };
    auto dates = [](TDateTime x, TDateTime y) { return x < y ? -1 : x > y ? 1 : 0; };
    auto prev = [](const IPtr<IPolyxNotesItem>& i, bool orig) {
        return i->GetPrevCount() > 0 ? (orig ? i->GetPrevOrigText(0) : i->GetPrevXlatText(0)) : QString();
    };
    switch (ColToEnum(col)) {
    // Compares the manager indexes and not the display number the cell shows, so this sort does
    // not depend on the present display order.
    case idColIndex: result = FGrid->Model()->GetMgrIndex(row1) - FGrid->Model()->GetMgrIndex(row2); break;
    case idColId: result = text(a->GetID(), b->GetID()); break;
    case idColOrig: result = text(a->GetOrigText(), b->GetOrigText()); break;
    case idColCurr: result = text(a->GetXlatText(), b->GetXlatText()); break;
    case idColPrevOrig: result = text(prev(a, true), prev(b, true)); break;
    case idColPrevCurr: result = text(prev(a, false), prev(b, false)); break;
    case idColComment: result = text(a->GetComment(), b->GetComment()); break;
    // Sorts by the order of the enum values, not by the display names.
    case idColStatus: result = int(a->GetStatus()) - int(b->GetStatus()); break;
    case idColCreated: result = dates(a->GetCreated(), b->GetCreated()); break;
    case idColModified: result = dates(a->GetModified(), b->GetModified()); break;
    default: break;
    }
}

QString TPolyxTranslatorForm::GetCurrID()
{
    // isHidden is true only when the grid itself was hidden, so the ID is still found while just a
    // parent is invisible.
    if (!FGrid->isVisible() && FGrid->isHidden()) return QString();
    const int row = FGrid->Row();
    // A current row that is not shown counts as no current item.
    if (row < 1 || !FGrid->GetShowRow(row)) return QString();
    const int c = EnumToCol(idColId);
    return c >= 0 ? FGrid->GetCells(c, row) : QString();
}

bool TPolyxTranslatorForm::IsSelectionOfOneType(int) { return true; }

// ---- header clicks ---------------------------------------------------------------------------------

bool TPolyxTranslatorForm::headerClickAllowed()
{
    const int c = FGrid->Col(), r = FGrid->Row();
    // With no data cell current there is nothing to check. Otherwise the current cell must be in
    // order before a sort may move its row.
    if (c < 1 || r < 1) return true;
    return FGrid->IsCurrCellOk();
}

void TPolyxTranslatorForm::PolyxGridFixedColClick(int index)
{
    if (index >= 0 && index < FGrid->ColCount() && headerClickAllowed()) FGrid->SortCol(index, sdNone);
}

void TPolyxTranslatorForm::PolyxGridHomeClick()
{
    // If the index column is not shown, the home click sorts by the first column.
    const int c = EnumToCol(idColIndex);
    if (headerClickAllowed()) FGrid->SortCol(c >= 0 ? c : 0, sdNone);
}

// ---- status rules -------------------------------------------------------------------------------

QStringList TPolyxTranslatorForm::StatusLookupValues(int row) const
{
    TResStatus status;
    // Asking for choices on a row without an item is an error here; offeredStatuses answers the
    // same question with an empty list instead.
    if (!StatusToEnum(row, status)) throw Exception(sStatusLookupError.arg(row));
    return offeredFor(status);
}

QStringList TPolyxTranslatorForm::offeredStatuses(int row) const
{
    TResStatus status;
    return StatusToEnum(row, status) ? offeredFor(status) : QStringList();
}

bool TPolyxTranslatorForm::StatusHasLookupValues()
{
    TPolyxComboBox* combo = FGrid->InplaceComboBox();
    // Throws when the current row has no item. The entries are replaced even if the box then stays
    // closed, which happens with fewer than two choices.
    const QStringList values = StatusLookupValues(FGrid->Row());
    if (combo) {
        combo->clear();
        combo->addItems(values);
    }
    if (values.size() >= 2 && combo)
        combo->setCurrentIndex(values.indexOf(FGrid->GetCells(FGrid->Col(), FGrid->Row())));
    return values.size() >= 2;
}

void TPolyxTranslatorForm::PolyxGridInplaceComboBoxShowing(bool& canShow)
{
    canShow = StatusHasLookupValues();
    // Remembers the status before the user picks a new one. ValidateStatus needs it to recognise a
    // step back from translated and to restore it on refusal.
    if (canShow) StatusToEnum(FGrid->Row(), FOldStatus);
}

// Validates as soon as the list closes, rather than waiting until the user leaves the cell.
void TPolyxTranslatorForm::PolyxGridInplaceComboBoxCloseUp() { FGrid->ValidateCell(FGrid->Col(), FGrid->Row()); }

bool TPolyxTranslatorForm::ProcessStatus(int row)
{
    // Sets the translated status after an edit of the current translation, and returns true only
    // if it changed something. It does nothing in other columns, for items already translated, or
    // if the text is still OldValue.
    if (ColToEnum(FGrid->Col()) != idColCurr) return false;
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(row, item)) return false;
    const TResStatus s = item->GetStatus();
    if (s == rsTranslated || s == rsNewlyTranslated) return false;
    const QString xlat = item->GetXlatText();
    if (xlat == FGrid->OldValue) return false;
    // A text equal to the original apart from case is not a translation: for "Open", typing "open"
    // keeps the status, while "Öffnen" moves it to TranslatedStatus.
    if (xlat.compare(item->GetOrigText(), Qt::CaseInsensitive) == 0) return false;
    item->SetStatus(TranslatedStatus);
    FGrid->PolyxInvalidateRow(row);
    return true;
}

bool TPolyxTranslatorForm::ValidateStatus(TPolyxGridModel*, int, int row)
{
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(row, item)) return false;
    TPolyxComboBox* combo = FGrid->InplaceComboBox();
    // Only a visible combo box holds a fresh choice. Otherwise the item's own status is judged as
    // it stands.
    if (combo && combo->isVisible() && combo->currentIndex() >= 0) {
        const int ord = StrToStatusOrd(combo->currentText());
        if (ord >= 0) item->SetStatus(TResStatus(ord));
    }
    const TResStatus now = item->GetStatus();
    const bool wasTranslated =
        FOldStatus == rsTranslated || FOldStatus == rsAutoTranslated || FOldStatus == rsNewlyTranslated;
    const bool becomesOpen = now == rsUnTranslated || now == rsHold || now == rsDoNotTranslate;
    // Taking back a translated status leaves a translation that no longer fits, so the user is
    // asked to revert it. If "Open" has "Öffnen" and goes from rsTranslated to rsHold, yes sets
    // the text to "Open" and the new status stays; no or cancel brings rsTranslated back. When
    // both texts are equal apart from case there is nothing to ask.
    if (wasTranslated && becomesOpen && item->GetXlatText().compare(item->GetOrigText(), Qt::CaseInsensitive) != 0) {
        // The remembered answer counts only if the user chose not to be asked again; otherwise the
        // question below replaces it.
        int answer = PolyxRevertToOrig;
        if (!PolyxRevertToOrigDontAsk) {
            ModalDlgFlag = true;
            bool dontAsk = false;
            const TModalResult r = AskQuestion(sRevertQuestion, mtConfirmation, mbYesNoCancel, dontAsk);
            ModalDlgFlag = false;
            answer = r == mrYes ? 1 : r == mrNo ? 2 : 0;
            if (dontAsk) {
                PolyxRevertToOrig = answer;
                PolyxRevertToOrigDontAsk = true;
                // If the settings cannot be written, the answer still holds for the rest of the
                // session through the two globals.
                try {
                    TRegistry reg;
                    if (reg.OpenKey(PolyxBaseRegKey(), true)) {
                        reg.WriteInteger(QStringLiteral("RevertToOrig"), answer);
                        reg.WriteBool(QStringLiteral("RevertToOrig_DontAskAgain"), true);
                    }
                } catch (const std::exception&) {
                }
            }
        }
        if (answer == 1) {
            item->SetXlatText(item->GetOrigText());
        } else {
            // Both no and cancel end here: the old status returns, and false reports the change as
            // refused.
            item->SetStatus(FOldStatus);
            FGrid->PolyxInvalidateRow(row);
            return false;
        }
    }
    // ProcessStatus repaints the row itself when it returns true, so the repaint here covers the
    // other case. In the status column it returns false at once.
    if (!ProcessStatus(row)) FGrid->PolyxInvalidateRow(row);
    // The accepted status becomes the base for the next comparison.
    FOldStatus = item->GetStatus();
    return true;
}

// ---- dirty rows -------------------------------------------------------------------------------------

QString TPolyxTranslatorForm::BuildRowText(int row) const
{
    QString out;
    // Goes through the ids and not the grid positions, so moving a column does not change the text
    // and the snapshot in FOrigList stays comparable. Columns not shown are left out. Each cell
    // ends with a line break: "7" and "Open" give two lines.
    for (int id = 0; id < PolyxColIdCount; ++id) {
        const int c = EnumToCol(TPolyxAllColId(id));
        if (c < 0) continue;
        out += FGrid->Model()->GetCells(c, row) + QStringLiteral("\r\n");
    }
    return out;
}

void TPolyxTranslatorForm::ResetDirtyList()
{
    FOrigList.Clear();
    TPolyxGridModel* m = FGrid->Model();
    // Takes the snapshot in display order, starting after the header, so display row 1 is string
    // 0. A display row without a grid row adds an empty string, which keeps the later indexes
    // aligned.
    for (int display = 1; display < m->RowCount(); ++display) {
        const int row = m->GetDisplayToRow(display);
        FOrigList.AddPair(row >= 1 ? BuildRowText(row) : QString(), QString());
    }
    FDirtyList.Clear();
}

void TPolyxTranslatorForm::UpdateDirty(int row)
{
    if (row < 1 || row >= FGrid->RowCount()) return;
    const int display = FGrid->Model()->GetDisplayIndex(row);
    // Rows beyond the snapshot have nothing to be compared with.
    if (display < 1 || display > FOrigList.Count()) return;
    // FDirtyList holds zero-based snapshot indexes: display row 3 is compared with string 2. An
    // edit adds the index once, and typing the old text back removes it, so an undone change no
    // longer counts as dirty.
    const bool same = BuildRowText(row) == FOrigList.Strings(display - 1);
    const int at = FDirtyList.IndexOf(display - 1);
    if (same && at >= 0) FDirtyList.Delete(at);
    else if (!same && at < 0) FDirtyList.Add(display - 1);
}

// -1 stands for the current row in DoIdle.
void TPolyxTranslatorForm::Idle(void*, bool&) { DoIdle(-1); }

void TPolyxTranslatorForm::DoIdle(int row)
{
    if (!FMgr || !isVisible()) return;
    if (FMgr->GetCount() > 0) {
        UpdateDirty(row == -1 ? FGrid->Row() : row);
        // Marks filter runs that come from idle time. It has to be reset on an exception too, or
        // later runs would still look like idle ones.
        FInIdleFilter = true;
        try {
            PolyxGridProcessFilters(this, -1, false);
        } catch (...) {
            FInIdleFilter = false;
            throw;
        }
        FInIdleFilter = false;
    } else {
        UpdateStatusBar();
    }
}

// ---- status bar and dock panel ------------------------------------------------------------------------

void TPolyxTranslatorForm::UpdateStatusBar()
{
    // In simple mode the panels are left as they are.
    if (FStatusSimple) return;
    const bool data = FMgr && FGrid->HasData;
    // Current row out of all data rows; the header is not counted, so row 7 of 121 grid rows reads
    // "7/120". A negative row is shown as 0.
    SetPanelText(FStatusBar,
                 data ? QStringLiteral("%1/%2").arg(std::max(FGrid->Row(), 0)).arg(FGrid->RowCount() - 1)
                      : QStringLiteral("0/0"),
                 0);
    SetPanelText(FStatusBar, QStringLiteral("%1: %2").arg(QStringLiteral("Translated")).arg(FFileStats.Translated), 1);
    SetPanelText(FStatusBar, QStringLiteral("%1: %2").arg(QStringLiteral("Untranslated")).arg(FFileStats.UnTranslated),
                 2);
    const QPoint now(FGrid->Col(), FGrid->Row());
    if (now != FOldGridCoord) {
        FOldGridCoord = QPoint(-1, -1);
        SetPanelText(FStatusBar, GetCurrID(), 3);
    }
    // The file name gets what the first four panels leave over, but at least 40. With panels of
    // 100, 50, 50 and 50 in a bar 600 wide that is 350, and a longer name is shortened in the
    // middle so that both ends stay readable.
    int used = 0;
    for (int i = 0; i < 4; ++i) used += FStatusBar->Panel(i).Width;
    const QFontMetrics fm(FQtStatusBar->font());
    SetPanelText(FStatusBar, fm.elidedText(FFileName, Qt::ElideMiddle, std::max(40, FQtStatusBar->width() - used)), 4);
}

void TPolyxTranslatorForm::ShowDockPanel()
{
    const int total = FSplitter->height();
    // The height kept by HideDockPanel, but at least a sixth of the grid: with 80 kept and a grid
    // 600 high, the panel gets 100.
    const int h = std::max(FResultsHeight, FGrid->height() / 6);
    // Handle 1 is the one between the two panels; QSplitter keeps handle 0 hidden.
    FSplitter->handle(1)->show();
    FSplitter->setSizes({std::max(total - h, 1), h});
}

void TPolyxTranslatorForm::HideDockPanel()
{
    const QList<int> sizes = FSplitter->sizes();
    // 3 is the collapsed height set below. Heights up to that are not remembered, so hiding the
    // panel twice does not lose the height the user had chosen.
    if (sizes.size() == 2 && sizes[1] > 3) FResultsHeight = sizes[1];
    FSplitter->setSizes({std::max(FSplitter->height() - 3, 1), 3});
    FSplitter->handle(1)->hide();
}

// ---- unit start and end -----------------------------------------------------------------------------------

namespace PolyxTranslatorForm {

void initialization()
{
    // Only switches the status to rsNewlyTranslated; with the option off, or no option object yet,
    // TranslatedStatus keeps its value.
    if (PolyxINTOptionProps && PolyxINTOptionProps->UseNewlyTranslated.Value()) TranslatedStatus = rsNewlyTranslated;
    // Defaults for missing, wrongly typed or unreadable settings: the user is asked each time.
    PolyxRevertToOrig = 0;
    PolyxRevertToOrigDontAsk = false;
    try {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(PolyxBaseRegKey())) {
            if (reg.ValueExists(QStringLiteral("RevertToOrig"))
                && reg.GetDataType(QStringLiteral("RevertToOrig")) == rdInteger)
                PolyxRevertToOrig = reg.ReadInteger(QStringLiteral("RevertToOrig"));
            // The flag is tested as an integer before ReadBool reads it, so a value of another
            // type is ignored.
            if (reg.ValueExists(QStringLiteral("RevertToOrig_DontAskAgain"))
                && reg.GetDataType(QStringLiteral("RevertToOrig_DontAskAgain")) == rdInteger)
                PolyxRevertToOrigDontAsk = reg.ReadBool(QStringLiteral("RevertToOrig_DontAskAgain"));
        }
    } catch (const std::exception&) {
    }
}

void finalization()
{
    // Saves the current answer and flag for the next start. A settings error is swallowed, so it
    // cannot interrupt the shutdown.
    try {
        kx::SettingsUpdate bracket;
        TRegistry reg;
        if (reg.OpenKey(PolyxBaseRegKey(), true)) {
            reg.WriteInteger(QStringLiteral("RevertToOrig"), PolyxRevertToOrig);
            reg.WriteBool(QStringLiteral("RevertToOrig_DontAskAgain"), PolyxRevertToOrigDontAsk);
        }
    } catch (const std::exception&) {
    }
}

} // namespace PolyxTranslatorForm
