// The translator editor form: construction, columns, opening and loading a
// notes file, the binding of cells to items, the status rules, dirty rows,
// saving and closing, the status bar and the dock panel of the results.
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

// Last remembered answer to the revert question: 1 replaces the translation with the original
// text, any other value makes ValidateStatus put the old status back. It counts only while
// PolyxRevertToOrigDontAsk is true.
int PolyxRevertToOrig = 0;
// While true, ValidateStatus asks nothing and acts on PolyxRevertToOrig. Both values are read at
// unit start and written at unit end, and also at the moment the user ticks the box.
bool PolyxRevertToOrigDontAsk = false;

namespace polyxform {

const QString sFileNotFound = QStringLiteral("File not found: %1");
const QString sLoading = QStringLiteral("Loading: %1");
const QString sOriginalCaption = QStringLiteral("%1 (original)");
const QString sTranslatedCaption = QStringLiteral("%1 (translated)");
const QString sPreviousCaption = QStringLiteral("Previous %1");
const QString sRevertQuestion = QStringLiteral("Do you want the current translation to revert to its original value?");
const QString sTranslationChanged = QStringLiteral("Translation has changed. Save?");
const QString sStatusLookupError = QStringLiteral("TPolyxTranslatorForm.StatusHasLookupValues: StatusToEnum(%1)");

// The statuses a user may pick, given the present one. Each non-empty list contains the present
// status itself, so that StatusHasLookupValues can preselect it in the combo box. An item marked
// rsDoNotTranslate, for example, can go to rsUnTranslated or rsHold but not straight to
// rsTranslated. An unlisted status gives an empty list, and then the combo box does not open.
QStringList offeredFor(TResStatus status)
{
    auto n = [](TResStatus s) { return StatusDisplayName(s); };
    switch (status) {
    case rsUnTranslated:
    case rsTranslated:
    case rsHold:
        return {n(rsUnTranslated), n(rsTranslated), n(rsDoNotTranslate), n(rsHold)};
    case rsAutoTranslated:
        return {n(rsUnTranslated), n(rsTranslated), n(rsDoNotTranslate), n(rsHold), n(rsAutoTranslated)};
    case rsNewlyTranslated:
        return {n(rsUnTranslated), n(rsTranslated), n(rsNewlyTranslated)};
    case rsDoNotTranslate:
        return {n(rsUnTranslated), n(rsDoNotTranslate), n(rsHold)};
    default:
        return {};
    }
}

// A zero date means "not set" and shows as an empty cell.
QString dateText(TDateTime dt)
{
    return dt == 0 ? QString() : QLocale::system().toString(kx::toQDateTime(dt), QLocale::ShortFormat);
}

// The reverse of dateText, so both must keep the same locale and format. Text that is no valid
// date gives 0, which dateText shows as blank again.
TDateTime parseDate(const QString& text)
{
    const QDateTime dt = QLocale::system().toDateTime(text, QLocale::ShortFormat);
    return dt.isValid() ? kx::fromQDateTime(dt) : 0;
}

} // namespace polyxform

using namespace polyxform;

// ---- construction ---------------------------------------------------------------------

TPolyxTranslatorForm::TPolyxTranslatorForm(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    // Only widgets, actions and menus are made here. Settings, columns and shortcuts wait for
    // FormCreate, which looks the actions up by name and so needs them to exist already.
    buildComponents();
    buildActions();
    buildPopupMenu();
}

TPolyxTranslatorForm::~TPolyxTranslatorForm()
{
    // This must come while the grid still exists, because the column widths are read from it. If
    // the form was already torn down explicitly, the call returns at once.
    FormDestroy();
    // The results window outlives the editor it was docked in.
    if (frmPolyxSearchResults && isAncestorOf(frmPolyxSearchResults)) {
        frmPolyxSearchResults->hide();
        // A Qt parent deletes its children, so without this detaching the shared window would be
        // destroyed together with the form.
        frmPolyxSearchResults->setParent(nullptr);
    }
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
    // The grid goes first and the results second. ShowDockPanel and HideDockPanel address the
    // results as size 1 and the bar above them as handle 1.
    FSplitter->addWidget(FGridPanel);
    FSplitter->addWidget(FResultsPanel);
    // Only the grid has a stretch factor, so extra height goes to it while the results panel keeps
    // its own.
    FSplitter->setStretchFactor(0, 1);
    layout->addWidget(FSplitter, 1);

    FQtStatusBar = new QStatusBar(this);
    FQtStatusBar->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(FQtStatusBar);
    FStatusBar = new TStatusBar(nullptr);
    // Panels are addressed by position in UpdateStatusBar: row counter, translated count,
    // untranslated count, current ID, file name. A change of order or number here has to be
    // matched there.
    for (int w : {100, 50, 50, 50, 50}) FStatusBar->AddPanel(QString(), w);
    FStatusBar->Bind(FQtStatusBar);

    // The grid's events.
    TPolyxGridModel* m = FGrid->Model();
    // Cell text is fetched from and written to the note items through these callbacks; row 0 is
    // answered from the column captions.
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
    // Focus given to the form lands in the grid, so callers need not know about the inner widget.
    setFocusProxy(FGrid);
}

// The settings key of this translator. Loading and storing of columns and widths all go through
// it, so they agree on the place. With no translator set, it is the base key alone.
QString TPolyxTranslatorForm::subKeyPath() const
{
    return PolyxBaseRegKey() + (FTranslator ? FTranslator->TranslatorSubKey() : QString());
}

// The second stage of construction, run once however often it is called. It finds the translator,
// restores the column order, builds the columns and registers the shortcuts, and leaves the grid
// hidden until a file is loaded.
void TPolyxTranslatorForm::FormCreate()
{
    if (FCreated) return;
    FCreated = true;
    // The translator has to be known before subKeyPath is used below, since its sub key is part of
    // the path.
    FTranslator = GetTranslator();
    {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(subKeyPath())) {
            TPolyxColIds stored{};
            // The stored order is taken as a whole or not at all. One missing or non-integer entry
            // leaves FColIds as it was, so a half-read order never mixes with the present one.
            bool all = true;
            for (int i = 0; i < PolyxColIdCount && all; ++i) {
                const QString name = QStringLiteral("Col%1").arg(i);
                if (!reg.ValueExists(name) || reg.GetDataType(name) != rdInteger) all = false;
                else {
                    const int v = reg.ReadInteger(name);
                    // A number outside the known range becomes idColInvalid, which InitColumns
                    // skips, instead of being cast to an identifier that does not exist.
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
    InitColumns();
    HideDockPanel();
    // placeCursor shows the grid again once a file has been loaded.
    FGrid->hide();
    // These names must match the object names the actions are found by. The shortcuts are kept in
    // FPolyxShortcuts so that FormDestroy unregisters exactly the same set.
    for (const char* name : {"EditFind", "EditReset", "ShowMultiLineEdit", "FileSave", "CopyPrevLine", "CopyPrevXlat",
                             "CopyOrig", "ChangeToXlat", "FindNext", "SelectAll", "ShowSettingsAction"})
        FPolyxShortcuts.push_back(MakePolyxShortcutFromAction(this, keDown, Action(QString::fromLatin1(name))));
    RegisterPolyxShortcuts(FPolyxShortcuts);
}

// Stores the column order and widths, then releases the manager, the lists and the registrations.
// It may be called before the destructor, which calls it again. A form that never went through
// FormCreate has nothing to store, so it is only marked as destroyed.
void TPolyxTranslatorForm::FormDestroy()
{
    if (FDestroyed || !FCreated) {
        FDestroyed = true;
        return;
    }
    // Set before the work starts, so a second call made while this one is running returns at once.
    FDestroyed = true;
    try {
        kx::SettingsUpdate bracket;
        TRegistry reg;
        if (reg.OpenKey(subKeyPath(), true)) {
            // Slot 0 is stored as 0 whatever FColIds holds there, so the next FormCreate reads
            // identifier 0 for the leftmost column.
            reg.WriteInteger(QStringLiteral("Col0"), 0);
            // Invalid slots are written too: FormCreate rejects the whole order when a single
            // entry is missing.
            for (int i = 1; i < PolyxColIdCount; ++i) reg.WriteInteger(QStringLiteral("Col%1").arg(i), int(FColIds[i]));
        }
        FGrid->SaveColumnWidth(subKeyPath());
    } catch (const std::exception&) {
        // The settings may be read-only; the editor still goes.
    }
    FMgr.reset();
    FOrigList.Clear();
    FDirtyList.Clear();
    UnRegisterPolyxShortcuts(FPolyxShortcuts);
    FPolyxShortcuts.clear();
    if (FTranslator && FTranslator->PolyxFileType()) UnRegisterPolyxFileType(FTranslator->PolyxFileType());
}

// ---- columns ----------------------------------------------------------------------------

TColInfo TPolyxTranslatorForm::GetColInfo(TPolyxAllColId id)
{
    TPolyxTranslator* t = FTranslator ? FTranslator : GetTranslator();
    if (!t || !t->PolyxFileType()) return {};
    return t->PolyxFileType()->GetColumnInfo(id);
}

// Width in the grid's own font, with a small margin and one header-row height added. A text 40
// pixels wide under a 17-pixel header row gets 57 pixels plus the margin.
int TPolyxTranslatorForm::TextWidthOf(const QString& text) const
{
    const QFontMetrics fm(FGrid->font());
    return fm.horizontalAdvance(text) + PPI96(5, 96) + FGrid->Model()->RowHeight(0);
}

// Rebuilds all column definitions in the order of FColIds. Invalid identifiers are left out, so a
// grid column has the same index as its slot in FColIds only while the invalid ones stand at the
// end, which MoveEnum depends on.
void TPolyxTranslatorForm::InitColumns()
{
    FColumnMenu->Tag = d->columnFixed;
    TColDefs* defs = FGrid->Model()->ColDefList();
    defs->Clear();
    const TValidateEvent none;
    const TValidateEvent status = [this](TPolyxGridModel* g, int c, int r) { return ValidateStatus(g, c, r); };
    const TValidateEvent text = [this](TPolyxGridModel* g, int c, int r) { return ValidateText(g, c, r); };
    for (TPolyxAllColId id : FColIds) {
        if (id == idColInvalid) continue;
        const TColInfo info = GetColInfo(id);
        auto add = [&](TPolyxSortType st, const TValidateEvent& v, TEditType et, TSyncIndex sync, TLCIDType lt,
                       const QString& menu) {
            defs->Add(info.Search, info.Caption, menu, st, v, int(id), sdNone, et, sync, lt);
        };
        // The edit type decides what the user can change in place: the status through a combo box,
        // the translation and the comment through an editor, and nothing else. Only the status and
        // the translation carry a validator.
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
    // The grid keeps the status column as a plain index, so it has to be looked up again whenever
    // columns are rebuilt or moved. It is -1 when the column is not shown.
    FGrid->StatusCol = EnumToCol(idColStatus);
    FGrid->SetColCount(defs->Count());
    // Default widths come first, because the stored ones loaded afterwards are meant to replace
    // them. The first column gets room for five digits, the others for their caption.
    for (int c = 0; c < defs->Count(); ++c)
        FGrid->SetColWidth(c, c == 0 ? TextWidthOf(QStringLiteral("00000"))
                                     : TextWidthOf(defs->GetColDef(c)->GetCaption()));
    FGrid->LoadColumnWidth(subKeyPath());
    if (TPolyxComboBox* combo = FGrid->InplaceComboBox()) {
        combo->hide();
        combo->clear();
        // Only a starting list. StatusHasLookupValues replaces it with the choices for the current
        // row each time the combo box is about to open.
        combo->addItems({StatusDisplayName(rsUnTranslated), StatusDisplayName(rsTranslated)});
    }
}

void TPolyxTranslatorForm::ResetColumns() { InitColumns(); }

// A column without a definition gives idColInvalid, which the switches on this value send to their
// default branch.
TPolyxAllColId TPolyxTranslatorForm::ColToEnum(int col) const
{
    const TColDef* def = FGrid->Model()->ColDef(col);
    if (!def) return idColInvalid;
    return TPolyxAllColId(def->GetEnumOrd());
}

// Searches the grid's current definitions, so the answer follows moved columns. Callers must
// expect -1 for a column that is not shown.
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
    // The identifiers between the two places shift by one to close the gap. With A B C D, moving 1
    // to 3 gives A C D B, and moving 3 to 1 gives A D B C. None is lost or doubled, so FormDestroy
    // still stores a full set.
    const TPolyxAllColId moved = FColIds[from];
    if (from < to)
        for (int i = from; i < to; ++i) FColIds[i] = FColIds[i + 1];
    else
        for (int i = from; i > to; --i) FColIds[i] = FColIds[i - 1];
    FColIds[to] = moved;
}

// MoveEnum keeps the order that will be stored. The status column is then looked up in the grid's
// definitions, not in FColIds, so it is found where the definitions now stand.
void TPolyxTranslatorForm::PolyxGridColumnMoved(int from, int to)
{
    MoveEnum(from, to);
    FGrid->StatusCol = EnumToCol(idColStatus);
}

// ---- opening and loading ------------------------------------------------------------------

void TPolyxTranslatorForm::clearEditor(const QString& message)
{
    FGrid->hide();
    // With no name held, the next LoadFromFile takes its file as a new one and loads it in full.
    FFileName.clear();
    // The simple mode stays on after this call, so UpdateStatusBar leaves the message standing
    // until another file loads.
    FStatusSimple = true;
    FStatusSimpleText = sFileNotFound.arg(message);
    FQtStatusBar->showMessage(FStatusSimpleText);
}

// Opens a file, or only moves the cursor when the same file with the same date is already open.
// colId is a column identifier and mgrIndex an index in the manager, not a grid position; -1 in
// either of them asks for the first cell.
void TPolyxTranslatorForm::LoadFromFile(const QString& fileName, int colId, int mgrIndex)
{
    if (!QFileInfo::exists(fileName)) {
        clearEditor(fileName);
        return;
    }
    TPolyxTranslator* t = FTranslator ? FTranslator : GetTranslator();
    // The notes may be kept under another name than the file asked for. In that case both files
    // must exist, and the message names the one that is missing.
    const QString notes = t->GetMgrClass()->FileNameToNoteName(fileName);
    if (notes != fileName && !QFileInfo::exists(notes)) {
        clearEditor(notes);
        return;
    }
    const TDateTime date = DateOfFile(fileName);
    // The date catches a file changed on disk under the same name. SaveToFile refreshes FFileDate,
    // so the editor's own save does not lead to a reload.
    if (fileName != FFileName || date != FFileDate) {
        if (frmPolyxSearchResults) frmPolyxSearchResults->RequestToClear(false);
        // Takes back an earlier "No" in CanQuit. If the flag stayed set, changes to the new file
        // would be dropped without a question.
        FForceQuit = false;
        const QString previousName = FFileName;
        const TDateTime previousDate = FFileDate;
        FFileName = fileName;
        FFileDate = date;
        FStatusSimple = true;
        FStatusSimpleText = sLoading.arg(notes);
        FQtStatusBar->showMessage(FStatusSimpleText);
        // Lets the loading message be painted before the long work starts. User input is held
        // back, so no key or click reaches the editor between two files.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Used only for comparison, never followed. LoadFile creates the new manager while the old
        // one is alive, so the two addresses differ, and an equal address after a failure proves
        // that the old manager was not replaced.
        const TPolyxTranslatorMgr* previousMgr = FMgr.get();
        try {
            LoadFile(fileName);
        } catch (...) {
            // A notes file that cannot be read leaves the editor on the
            // previous file when its manager is still there.
            const bool kept = FMgr && FMgr.get() == previousMgr;
            FFileName = kept ? previousName : QString();
            FFileDate = kept ? previousDate : 0;
            // The old manager is gone, or there was none, so a partly filled grid must not stay on
            // screen. The name was emptied above, which lets the same file be tried again.
            if (!kept) {
                FMgr.reset();
                FGrid->ClearGrid();
                FGrid->hide();
            }
            // The simple mode must end before UpdateStatusBar is called, since that returns at
            // once while the mode is on.
            FStatusSimple = false;
            FQtStatusBar->clearMessage();
            UpdateStatusBar();
            throw;
        }
        FStatusSimple = false;
        FQtStatusBar->clearMessage();
        placeCursor(colId, mgrIndex);
        // The first column definition that still carries a sort direction decides, so the user's
        // sorting carries over to the next file. Without one, the rows are sorted upwards by the
        // first column.
        int sortCol = 0;
        TSortDirection dir = sdUp;
        for (int c = 0; c < FGrid->ColDefs()->Count(); ++c)
            if (FGrid->ColDefs()->GetColDef(c)->GetSortDirection() != sdNone) {
                sortCol = c;
                dir = FGrid->ColDefs()->GetColDef(c)->GetSortDirection();
                break;
            }
        FGrid->SortCol(sortCol, dir);
        // Takes the rows as loaded for the baseline, so no row counts as changed yet.
        ResetDirtyList();
        UpdateStatusBar();
    } else {
        placeCursor(colId, mgrIndex);
    }
}

void TPolyxTranslatorForm::placeCursor(int colId, int mgrIndex)
{
    FGrid->show();
    try {
        int col = 1, row = 1;
        // Row and column are checked separately. If the column wanted is not shown, EnumToCol
        // gives -1 and column 1 is used, while the row is still honoured. Row 0 and column 0 are
        // refused too.
        if (colId != -1 && mgrIndex != -1) {
            const int r = FGrid->Model()->GetMgrToRow(mgrIndex);
            const int c = EnumToCol(TPolyxAllColId(colId));
            if (r >= 1) row = r;
            if (c >= 1) col = c;
        }
        FGrid->SetCurrentCell(col, row);
        // ProcessStatus compares the translation with OldValue to see whether the user changed it,
        // so the value must match the cell the cursor now stands on.
        FGrid->OldValue = FGrid->GetCells(FGrid->Col(), FGrid->Row());
        if (isVisible()) FGrid->setFocus();
    } catch (...) {
        // Placing the cursor is a courtesy.
    }
}

void TPolyxTranslatorForm::LoadFile(const QString& fileName)
{
    // The new manager reads the notes before the open one goes: a file that
    // cannot be read leaves the editor on its previous file.
    TPolyxTranslator* t = FTranslator ? FTranslator : GetTranslator();
    std::unique_ptr<TPolyxTranslatorMgr> fresh(t->GetMgrClass()->Create(fileName, true));
    FMgr.reset();
    // The rows still hold items of the manager just released, so they are cleared before the new
    // manager moves in.
    FGrid->ClearGrid();
    FMgr = std::move(fresh);
    TPolyxGridModel* m = FGrid->Model();
    // Every way out of the block below calls EndUpdate, the failing one included; otherwise the
    // grid would stay in its update state.
    FGrid->BeginUpdate();
    try {
        const IPtr<IPolyxNotesStats> stats = FMgr->Stats();
        const std::uint32_t orig = stats->GetOrigLCID();
        const std::uint32_t xlat = stats->GetXlatLCID();
        FGrid->SetOrigLCID(orig);
        FGrid->SetXlatLCID(xlat);
        QString origName = LCIDToLangName(orig);
        QString xlatName = LCIDToLangName(xlat);
        // Two languages with the same name would give two equal headings. If both are "English",
        // the headings become "English (original)" and "English (translated)", and the previous
        // columns, built from these changed names, follow as "Previous English (original)" and so
        // on.
        if (origName.compare(xlatName, Qt::CaseInsensitive) == 0) {
            origName = sOriginalCaption.arg(origName);
            xlatName = sTranslatedCaption.arg(xlatName);
        }
        auto caption = [&](TPolyxAllColId id, const QString& text) {
            const int c = EnumToCol(id);
            if (c >= 0) FGrid->ColDefs()->GetColDef(c)->SetCaption(text);
        };
        caption(idColOrig, origName);
        caption(idColCurr, xlatName);
        caption(idColPrevOrig, sPreviousCaption.arg(origName));
        caption(idColPrevCurr, sPreviousCaption.arg(xlatName));

        const int count = FMgr->GetCount();
        FGrid->HasData = count > 0;
        const IPtr<IPolyxNotesItems> items = FMgr->Items();
        // Manager indexes of the visible lines; row r takes entry r - 1. With five lines of which
        // 0, 2 and 4 are visible, the grid gets four rows with its header, and rows 1, 2 and 3
        // carry indexes 0, 2 and 4.
        std::vector<int> shown;
        for (int i = 0; i < count; ++i)
            if (FMgr->IsLineVisible(i)) shown.push_back(i);
        if (shown.empty()) {
            // With nothing to show, one empty row stays under the header. It has index -1 and no
            // item, so GetItem fails for it and cell reads and writes do nothing. HasData turns
            // false even if the manager holds hidden lines.
            FGrid->SetRowCount(2);
            m->AddRowDef(-1, 1, 0, 1, IPtr<IPolyxNotesItem>());
            FGrid->HasData = false;
        } else {
            FGrid->SetRowCount(int(shown.size()) + 1);
            for (int r = 1; r <= int(shown.size()); ++r) m->AddRowDef(shown[r - 1], r, 0, r, items->GetI(shown[r - 1]));
        }
        // Row 0 is the header: a definition without an item.
        m->AddRowDef(-1, 0, 0, 0, IPtr<IPolyxNotesItem>());
        if (FUseObjectDelimiter) computeObjectDelimiters();
        FFileStats = stats->GetFileStats();
        PolyxGridProcessFilters(nullptr, -1, false);
        // When the counts held in the statistics disagree with the file statistics, the notes are
        // saved at once. The first argument is false here, while a save asked for by the user
        // passes true.
        if (FFileStats.Translated != stats->GetTranslated() || FFileStats.UnTranslated != stats->GetUnTranslated())
            FMgr->Save(false, 0, 0, false);
    } catch (...) {
        FGrid->EndUpdate(false);
        throw;
    }
    FGrid->EndUpdate(false);
}

// Gives each row a mark that tells how its ID differs in structure from the row above: 0 for no
// difference, 1 where a piece begins, 2 where one ends, 3 where one is replaced by another.
void TPolyxTranslatorForm::computeObjectDelimiters()
{
    auto pieces = [](QString id) {
        QStringList out;
        // Cuts the ID into pieces, each starting one character before a colon. "A:B.C:D.E" gives
        // "A:B." and then "C:D."; the remaining "E" has no colon and is dropped.
        for (int colon = id.indexOf(QLatin1Char(':')); colon >= 0; colon = id.indexOf(QLatin1Char(':'))) {
            const int start = std::max(0, colon - 1);
            const int len = id.indexOf(QLatin1Char('.')) + 1; // the position of the first full stop
            // At least one character is removed in each round. An ID with a colon but no full stop
            // has a length of 0 here, and without the minimum the loop would never end.
            const int take = std::max(1, len);
            out << id.mid(start, take);
            id.remove(start, take);
        }
        return out;
    };
    TPolyxGridModel* m = FGrid->Model();
    QStringList previous;
    for (int r = 1; r < m->RowCount(); ++r) {
        // Cleared first, so a row without an item, skipped just below, keeps no mark from an
        // earlier run. Such a row does not replace the previous pieces either.
        m->SetObjectDelimeter(r, 0);
        const TRowDef* def = m->RowDef(r);
        if (!def || !def->Intf) continue;
        const QStringList current = pieces(def->Intf->GetID());
        int value = 0;
        // Runs from the deepest level outwards and stops at the first equal pair, so the outermost
        // level reached decides. After "A:B." "C:D.", a row with only "A:B." differs at level 1,
        // where its own piece is empty, and gets 2; level 0 is equal and ends the loop. The first
        // row is compared with an empty list.
        for (int level = std::max(current.size(), previous.size()) - 1; level >= 0; --level) {
            const QString a = level < previous.size() ? previous[level] : QString();
            const QString b = level < current.size() ? current[level] : QString();
            if (a == b) break;
            value = a.isEmpty() ? 1 : b.isEmpty() ? 2 : 3;
        }
        m->SetObjectDelimeter(r, value);
        previous = current;
    }
}

// ---- cells ------------------------------------------------------------------------------------

bool TPolyxTranslatorForm::GetItem(int row, IPtr<IPolyxNotesItem>& item) const
{
    // The header and the empty placeholder row have a definition but no item, so they fail just
    // like a row with no definition. Callers need to test only the return value.
    const TRowDef* def = FGrid->Model()->RowDef(row);
    item = def ? def->Intf : IPtr<IPolyxNotesItem>();
    return bool(item);
}

bool TPolyxTranslatorForm::StatusToEnum(int row, TResStatus& status) const
{
    IPtr<IPolyxNotesItem> item;
    // The status argument is left untouched on failure, so callers must look at the result before
    // using it.
    if (!GetItem(row, item)) return false;
    status = item->GetStatus();
    return true;
}

void TPolyxTranslatorForm::PolyxGridGetCellValue(int col, int row, QString& value)
{
    value.clear();
    if (row == 0) {
        if (const TBaseColDef* def = FGrid->ColDefs()->GetColDef(col)) value = def->GetCaption();
        return;
    }
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(row, item)) return;
    switch (ColToEnum(col)) {
    // The number shown is the display index of the row, not its present position in the grid.
    case idColIndex: value = QString::number(FGrid->Model()->GetDisplayIndex(row)); break;
    case idColId: value = item->GetID(); break;
    case idColOrig: value = item->GetOrigText(); break;
    case idColStatus: value = StatusDisplayName(item->GetStatus()); break;
    case idColCurr: value = item->GetXlatText(); break;
    case idColCreated: value = dateText(item->GetCreated()); break;
    case idColModified: value = dateText(item->GetModified()); break;
    // Only entry 0 of the earlier texts is shown, and it may be read only when the count is above
    // zero.
    case idColPrevOrig: value = item->GetPrevCount() > 0 ? item->GetPrevOrigText(0) : QString(); break;
    case idColPrevCurr: value = item->GetPrevCount() > 0 ? item->GetPrevXlatText(0) : QString(); break;
    case idColComment: value = item->GetComment(); break;
    default: break;
    }
}

void TPolyxTranslatorForm::PolyxGridSetCellValue(int col, int row, const QString& value)
{
    IPtr<IPolyxNotesItem> item;
    if (row < 1 || !GetItem(row, item)) return;
    switch (ColToEnum(col)) {
    case idColId: item->SetID(value); break;
    case idColOrig: item->SetOrigText(value); break;
    case idColStatus: {
        // A text that names no status gives a negative number, and the item keeps the status it
        // has.
        const int ord = StrToStatusOrd(value);
        if (ord >= 0) item->SetStatus(TResStatus(ord));
        break;
    }
    case idColCurr: item->SetXlatText(value); break;
    // Text that cannot be read as a date stores 0, which clears the date.
    case idColCreated: item->SetCreated(parseDate(value)); break;
    case idColModified: item->SetModified(parseDate(value)); break;
    case idColPrevOrig:
        // Without an earlier entry there is nothing to write to, so the value is dropped and no
        // entry is created.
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
    // A change in any column stamps the item with the present time.
    if (GetItem(row, item)) item->SetModified(Now());
}

void TPolyxTranslatorForm::PolyxGridCompareCellValues(int col, int row1, int row2, int& result)
{
    // Rows without an item compare as equal to everything, since the result is already 0 when the
    // function leaves early.
    result = 0;
    IPtr<IPolyxNotesItem> a, b;
    if (!GetItem(row1, a) || !GetItem(row2, b)) return;
    auto text = [](const QString& x, const QString& y) { return QString::compare(x, y, Qt::CaseInsensitive); };
    auto dates = [](TDateTime x, TDateTime y) { return x < y ? -1 : x > y ? 1 : 0; };
    auto prev = [](const IPtr<IPolyxNotesItem>& i, bool orig) {
        return i->GetPrevCount() > 0 ? (orig ? i->GetPrevOrigText(0) : i->GetPrevXlatText(0)) : QString();
    };
    switch (ColToEnum(col)) {
    // Sorting by this column compares the manager indexes, which brings back the order of the
    // notes.
    case idColIndex: result = FGrid->Model()->GetMgrIndex(row1) - FGrid->Model()->GetMgrIndex(row2); break;
    case idColId: result = text(a->GetID(), b->GetID()); break;
    case idColOrig: result = text(a->GetOrigText(), b->GetOrigText()); break;
    case idColCurr: result = text(a->GetXlatText(), b->GetXlatText()); break;
    case idColPrevOrig: result = text(prev(a, true), prev(b, true)); break;
    case idColPrevCurr: result = text(prev(a, false), prev(b, false)); break;
    case idColComment: result = text(a->GetComment(), b->GetComment()); break;
    // Statuses sort by their place in the enumeration, not by the alphabet of their displayed
    // names.
    case idColStatus: result = int(a->GetStatus()) - int(b->GetStatus()); break;
    case idColCreated: result = dates(a->GetCreated(), b->GetCreated()); break;
    case idColModified: result = dates(a->GetModified(), b->GetModified()); break;
    default: break;
    }
}

QString TPolyxTranslatorForm::GetCurrID()
{
    if (!FGrid->isVisible() && FGrid->isHidden()) return QString();
    const int row = FGrid->Row();
    // A row that is filtered out gives no ID, although the cursor may still stand on it.
    if (row < 1 || !FGrid->GetShowRow(row)) return QString();
    const int c = EnumToCol(idColId);
    return c >= 0 ? FGrid->GetCells(c, row) : QString();
}

bool TPolyxTranslatorForm::IsSelectionOfOneType(int) { return true; }

// ---- header clicks ---------------------------------------------------------------------------------

bool TPolyxTranslatorForm::headerClickAllowed()
{
    const int c = FGrid->Col(), r = FGrid->Row();
    // With the cursor on a header cell there is no edit to check. Otherwise the current cell must
    // be valid before a click may reorder the rows under it.
    if (c < 1 || r < 1) return true;
    return FGrid->IsCurrCellOk();
}

void TPolyxTranslatorForm::PolyxGridFixedColClick(int index)
{
    if (index >= 0 && index < FGrid->ColCount() && headerClickAllowed()) FGrid->SortCol(index, sdNone);
}

void TPolyxTranslatorForm::PolyxGridHomeClick()
{
    // Sorting by the index column returns the rows to the order of the notes. If that column is
    // not shown, the first column stands in for it.
    const int c = EnumToCol(idColIndex);
    if (headerClickAllowed()) FGrid->SortCol(c >= 0 ? c : 0, sdNone);
}

// ---- status rules -------------------------------------------------------------------------------

QStringList TPolyxTranslatorForm::StatusLookupValues(int row) const
{
    TResStatus status;
    // Asking for choices on a row without an item is treated as an error here; offeredStatuses is
    // the variant that answers with an empty list instead.
    if (!StatusToEnum(row, status)) throw Exception(sStatusLookupError.arg(row));
    return offeredFor(status);
}

QStringList TPolyxTranslatorForm::offeredStatuses(int row) const
{
    TResStatus status;
    return StatusToEnum(row, status) ? offeredFor(status) : QStringList();
}

// Fills the combo box for the current row and tells whether there is a real choice, meaning at
// least two entries. The box is refilled even when the answer is no, so it never keeps the entries
// of another row.
bool TPolyxTranslatorForm::StatusHasLookupValues()
{
    TPolyxComboBox* combo = FGrid->InplaceComboBox();
    const QStringList values = StatusLookupValues(FGrid->Row());
    if (combo) {
        combo->clear();
        combo->addItems(values);
    }
    if (values.size() >= 2 && combo) combo->setCurrentIndex(values.indexOf(FGrid->GetCells(FGrid->Col(), FGrid->Row())));
    return values.size() >= 2;
}

void TPolyxTranslatorForm::PolyxGridInplaceComboBoxShowing(bool& canShow)
{
    canShow = StatusHasLookupValues();
    // Remembers the status before the user can pick another. ValidateStatus needs it to recognise
    // a step back from translated and to undo that step.
    if (canShow) StatusToEnum(FGrid->Row(), FOldStatus);
}

void TPolyxTranslatorForm::PolyxGridInplaceComboBoxCloseUp() { FGrid->ValidateCell(FGrid->Col(), FGrid->Row()); }

// Marks an item as translated after its text was edited. The text must differ from the value
// before the edit and, ignoring case, from the original. With "Open" as both, typing "Ouvrir" sets
// TranslatedStatus, while typing "OPEN" changes nothing. A true result means that the row has been
// repainted already.
bool TPolyxTranslatorForm::ProcessStatus(int row)
{
    if (ColToEnum(FGrid->Col()) != idColCurr) return false;
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(row, item)) return false;
    const TResStatus s = item->GetStatus();
    if (s == rsTranslated || s == rsNewlyTranslated) return false;
    const QString xlat = item->GetXlatText();
    if (xlat == FGrid->OldValue) return false;
    if (xlat.compare(item->GetOrigText(), Qt::CaseInsensitive) == 0) return false;
    item->SetStatus(TranslatedStatus);
    FGrid->PolyxInvalidateRow(row);
    return true;
}

// Takes over the picked status and guards the step from a translated status to an open one. A
// false result means that the choice was refused and the old status is back on the item.
bool TPolyxTranslatorForm::ValidateStatus(TPolyxGridModel*, int, int row)
{
    IPtr<IPolyxNotesItem> item;
    if (!GetItem(row, item)) return false;
    TPolyxComboBox* combo = FGrid->InplaceComboBox();
    // The picked text is read only while the combo box is visible with a selection. Otherwise the
    // status already on the item is the one being checked.
    if (combo && combo->isVisible() && combo->currentIndex() >= 0) {
        const int ord = StrToStatusOrd(combo->currentText());
        if (ord >= 0) item->SetStatus(TResStatus(ord));
    }
    const TResStatus now = item->GetStatus();
    const bool wasTranslated =
        FOldStatus == rsTranslated || FOldStatus == rsAutoTranslated || FOldStatus == rsNewlyTranslated;
    const bool becomesOpen = now == rsUnTranslated || now == rsHold || now == rsDoNotTranslate;
    // The question matters only if there is a translation to lose. With "Open" translated as
    // "Ouvrir", going from rsTranslated to rsHold asks: Yes puts "Open" back and keeps rsHold,
    // while No or Cancel returns to rsTranslated.
    if (wasTranslated && becomesOpen && item->GetXlatText().compare(item->GetOrigText(), Qt::CaseInsensitive) != 0) {
        int answer = PolyxRevertToOrig;
        if (!PolyxRevertToOrigDontAsk) {
            // The dialog takes the activation away from this window. The flag keeps changeEvent
            // from flushing the grid in the middle of this validation.
            ModalDlgFlag = true;
            bool dontAsk = false;
            const TModalResult r = AskQuestion(sRevertQuestion, mtConfirmation, mbYesNoCancel, dontAsk);
            ModalDlgFlag = false;
            // No and Cancel get different numbers, 2 and 0, but both lead to the same branch
            // below: the old status is restored.
            answer = r == mrYes ? 1 : r == mrNo ? 2 : 0;
            if (dontAsk) {
                PolyxRevertToOrig = answer;
                PolyxRevertToOrigDontAsk = true;
                // Stored right away and not only at unit end. If the settings cannot be written,
                // the answer still holds for this session through the two globals.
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
            item->SetStatus(FOldStatus);
            FGrid->PolyxInvalidateRow(row);
            return false;
        }
    }
    // ProcessStatus acts only when the cursor is in the translation column, so after a change in
    // the status column the repaint happens here.
    if (!ProcessStatus(row)) FGrid->PolyxInvalidateRow(row);
    // The accepted status becomes the new starting point, so a repeated check of the same cell
    // does not ask again.
    FOldStatus = item->GetStatus();
    return true;
}

// ---- dirty rows -------------------------------------------------------------------------------------

QString TPolyxTranslatorForm::BuildRowText(int row) const
{
    QString out;
    // Goes by identifier and not by grid position, so moving a column does not make a row look
    // changed. Columns that are not shown are left out.
    for (int id = 0; id < PolyxColIdCount; ++id) {
        const int c = EnumToCol(TPolyxAllColId(id));
        if (c < 0) continue;
        out += FGrid->Model()->GetCells(c, row) + QStringLiteral("\r\n");
    }
    return out;
}

// Takes the present text of each row as its unchanged state. Entry n belongs to display index n +
// 1, and UpdateDirty relies on that offset.
void TPolyxTranslatorForm::ResetDirtyList()
{
    FOrigList.Clear();
    TPolyxGridModel* m = FGrid->Model();
    for (int display = 1; display < m->RowCount(); ++display) {
        const int row = m->GetDisplayToRow(display);
        // A display index without a row still gets an entry, an empty one, because a gap would
        // shift all the entries after it.
        FOrigList.AddPair(row >= 1 ? BuildRowText(row) : QString(), QString());
    }
    FDirtyList.Clear();
}

void TPolyxTranslatorForm::UpdateDirty(int row)
{
    if (row < 1 || row >= FGrid->RowCount()) return;
    const int display = FGrid->Model()->GetDisplayIndex(row);
    if (display < 1 || display > FOrigList.Count()) return;
    // The row is compared with its baseline each time. Display index 3 is checked against entry 2,
    // and 2 is what the dirty list holds. A row whose text matches the baseline again leaves the
    // list.
    const bool same = BuildRowText(row) == FOrigList.Strings(display - 1);
    const int at = FDirtyList.IndexOf(display - 1);
    if (same && at >= 0) FDirtyList.Delete(at);
    else if (!same && at < 0) FDirtyList.Add(display - 1);
}

void TPolyxTranslatorForm::Idle(void*, bool&) { DoIdle(-1); }

// Idle work: checks one row for changes, with -1 meaning the current one, and then runs the
// filters. Nothing happens without an open file or while the form is not visible.
void TPolyxTranslatorForm::DoIdle(int row)
{
    if (!FMgr || !isVisible()) return;
    if (FMgr->GetCount() > 0) {
        UpdateDirty(row == -1 ? FGrid->Row() : row);
        // Marks the filter run as coming from the idle loop. It is reset on failure as well, or
        // later runs would be taken for idle ones.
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

// ---- saving and closing -------------------------------------------------------------------------------

void TPolyxTranslatorForm::Save()
{
    if (FMgr) FMgr->Save(true, 0, 0, false);
}

bool TPolyxTranslatorForm::SaveToFile()
{
    // Clears FInSaveToFile on every way out, exceptions included. FormCloseQuery reads the flag
    // and lets a close pass without a question while a save is running.
    struct Flag {
        bool& f;
        explicit Flag(bool& x) : f(x) { f = true; }
        ~Flag() { f = false; }
    } flag(FInSaveToFile);
    TWaitCursor wait(false);
    // An invalid current cell stops the save before anything is written. CanQuit passes the false
    // result on, so the editor stays open.
    if (!FGrid->IsCurrCellOk()) return false;
    Save();
    FGrid->Saved();
    // Sends the tree's own signal although the selection has not moved, so that whatever listens
    // to it runs again after the save.
    if (GlobalParentTreeView) emit GlobalParentTreeView->currentItemChanged(nullptr, GlobalParentTreeView->currentItem());
    // Without the new date, the next LoadFromFile of this file would take the editor's own save
    // for a change from outside and reload.
    FFileDate = DateOfFile(FFileName);
    ResetDirtyList();
    return true;
}

// Tells whether the open file may be left, saving it first if needed. A save that fails on an
// invalid cell counts as a refusal.
bool TPolyxTranslatorForm::CanQuit(bool isAppEnding)
{
    FGrid->ClearRangeSelection(true);
    if (FForceQuit || !IsDirty()) return true;
    // With automatic saving on, the changes are written without a question.
    if (PolyxINTOptionProps && PolyxINTOptionProps->AutomaticSaveFiles.Value()) return SaveToFile();
    ModalDlgFlag = true;
    // When the application is ending there is no Cancel button, only Yes and No.
    const TModalResult r =
        AskQuestion(sTranslationChanged, mtConfirmation, isAppEnding ? mbYesNo : mbYesNoCancel);
    ModalDlgFlag = false;
    if (r == mrYes) return SaveToFile();
    if (r == mrNo) {
        // The changes are given up. The empty name makes the next LoadFromFile read the file
        // again, and FForceQuit stops further questions until then.
        FFileName.clear();
        FForceQuit = true;
        return true;
    }
    return false;
}

// Asks whether the editor may close and, for a tree node, carries the new counts into the tree.
// Without a node the form is hidden, unless the application is ending.
bool TPolyxTranslatorForm::FormCloseQuery(bool appEnding, QTreeWidgetItem* treeNode)
{
    const bool canClose = FInSaveToFile || CanQuit(appEnding);
    if (!canClose) return false;
    if (treeNode) {
        auto* info = reinterpret_cast<PNodeInfo>(treeNode->data(0, Qt::UserRole).value<quintptr>());
        // The counts are taken over only if the node stands for the open file. After a "No" in
        // CanQuit the name is empty, so a node with a path does not receive counts from discarded
        // changes.
        if (info && info->Path.compare(FFileName, Qt::CaseInsensitive) == 0 &&
            (info->XCount != FFileStats.Translated || info->UnXCount != FFileStats.UnTranslated)) {
            // The differences must be taken before the node's own counts are overwritten. A node
            // going from 10 and 5 to 12 and 3 gives +2 and -2, and a parent with 40 and 20 becomes
            // 42 and 18.
            const int dx = FFileStats.Translated - info->XCount;
            const int du = FFileStats.UnTranslated - info->UnXCount;
            info->XCount = FFileStats.Translated;
            info->UnXCount = FFileStats.UnTranslated;
            for (QTreeWidgetItem* p = treeNode->parent(); p; p = p->parent()) {
                auto* pi = reinterpret_cast<PNodeInfo>(p->data(0, Qt::UserRole).value<quintptr>());
                // A parent without node data is passed over, and the walk goes on to the levels
                // above it.
                if (!pi) continue;
                pi->Modified = true;
                pi->XCount += dx;
                pi->UnXCount += du;
            }
        }
    } else if (!appEnding) {
        FormHide();
    }
    return true;
}

void TPolyxTranslatorForm::FormHide()
{
    FGrid->ClearRangeSelection(true);
    if (frmPolyxSearchResults) frmPolyxSearchResults->RequestToClear(false);
    // The manager goes next, so the name must not stay: LoadFromFile would find the same name and
    // date and only move the cursor in an empty grid.
    FFileName.clear();
    FMgr.reset();
    FGrid->ClearGrid();
    hide();
}

void TPolyxTranslatorForm::FormShow()
{
    show();
    // The shared results window now works with the grid of this form.
    if (frmPolyxSearchResults) frmPolyxSearchResults->SetGrid(FGrid);
    if (InIDE && GlobalParentPanel()) resize(GlobalParentPanel()->size());
}

void TPolyxTranslatorForm::EditFile(const QString& fileName)
{
    LoadFromFile(fileName, GlobalPoint.Col, GlobalPoint.Row);
    // The target cell is good for one opening. With -1 in both parts, the next file opens on its
    // first cell.
    GlobalPoint = TGlobalPoint{-1, -1};
}

void TPolyxTranslatorForm::ChangeSize(void*)
{
    if (GlobalConfigureChildForm) GlobalConfigureChildForm(this, true);
}

void TPolyxTranslatorForm::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }
void TPolyxTranslatorForm::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

void TPolyxTranslatorForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FGrid->horizontalHeader()->viewport()->update();
}

void TPolyxTranslatorForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // An edit in progress is flushed when the window loses activation. The editor's own dialogs
    // are excepted through ModalDlgFlag, and without an open file there is nothing to flush.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !ModalDlgFlag && FMgr) FGrid->Flush();
}

// ---- status bar and dock panel ------------------------------------------------------------------------

void TPolyxTranslatorForm::UpdateStatusBar()
{
    // A plain message, such as the loading text, has the bar to itself while the simple mode is
    // on.
    if (FStatusSimple) return;
    const bool data = FMgr && FGrid->HasData;
    // The header is not counted, so a grid of 11 rows with the cursor on row 4 shows "4/10".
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
    int used = 0;
    // The file name gets whatever width the first four panels leave. With their starting widths of
    // 100, 50, 50 and 50, a bar 600 pixels wide leaves 350. The name is shortened in the middle,
    // so its beginning and its end stay readable, and it never gets less than 40 pixels.
    for (int i = 0; i < 4; ++i) used += FStatusBar->Panel(i).Width;
    const QFontMetrics fm(FQtStatusBar->font());
    SetPanelText(FStatusBar, fm.elidedText(FFileName, Qt::ElideMiddle, std::max(40, FQtStatusBar->width() - used)), 4);
}

void TPolyxTranslatorForm::ShowDockPanel()
{
    const int total = FSplitter->height();
    // The remembered height is used unless it is below a sixth of the grid. With 80 remembered and
    // a grid 600 high, the panel gets 100.
    const int h = std::max(FResultsHeight, FGrid->height() / 6);
    FSplitter->handle(1)->show();
    FSplitter->setSizes({std::max(total - h, 1), h});
}

void TPolyxTranslatorForm::HideDockPanel()
{
    const QList<int> sizes = FSplitter->sizes();
    // A height of 3 or less is the collapsed state itself. Leaving it out means that hiding the
    // panel twice does not overwrite the height ShowDockPanel will need.
    if (sizes.size() == 2 && sizes[1] > 3) FResultsHeight = sizes[1];
    FSplitter->setSizes({std::max(FSplitter->height() - 3, 1), 3});
    // With the handle hidden, the user cannot drag the collapsed panel open.
    FSplitter->handle(1)->hide();
}

// ---- unit start and end -----------------------------------------------------------------------------------

namespace PolyxTranslatorForm {

// Run at unit start, once the options exist, since they decide which status ProcessStatus gives to
// an edited text. Without the option TranslatedStatus keeps its value.
void initialization()
{
    if (PolyxINTOptionProps && PolyxINTOptionProps->UseNewlyTranslated.Value()) TranslatedStatus = rsNewlyTranslated;
    // Defaults first: a missing entry, one of another type or unreadable settings leave them in
    // place, and then the user is asked.
    PolyxRevertToOrig = 0;
    PolyxRevertToOrigDontAsk = false;
    try {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(PolyxBaseRegKey())) {
            if (reg.ValueExists(QStringLiteral("RevertToOrig")) &&
                reg.GetDataType(QStringLiteral("RevertToOrig")) == rdInteger)
                PolyxRevertToOrig = reg.ReadInteger(QStringLiteral("RevertToOrig"));
            if (reg.ValueExists(QStringLiteral("RevertToOrig_DontAskAgain")) &&
                reg.GetDataType(QStringLiteral("RevertToOrig_DontAskAgain")) == rdInteger)
                PolyxRevertToOrigDontAsk = reg.ReadBool(QStringLiteral("RevertToOrig_DontAskAgain"));
        }
    } catch (const std::exception&) {
    }
}

// Writes both revert settings back, whether or not they changed. A failure is swallowed, so
// settings that cannot be written do not disturb the shutdown.
void finalization()
{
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
