// The editor form's popup menu: status filters and the filter pass, column
// visibility, the edit menu and the mass edit of selected rows, the
// repository commands, the fonts per language, and the search in the open
// file with the entry into the search in many files.
#include "translationkernel/PolyxTranslatorForm.h"

#include "PolyxTranslatorFormImpl.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxDialogs.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxGridValidate.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxRepositoryService.h"
#include "translationkernel/PolyxSearchForm.h"
#include "translationkernel/PolyxSearchResults.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxWaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>

namespace polyxformmenus {

const QString sSelectedRowsNoSelection = QStringLiteral("Tried to search selected rows but no rows are selected.");
const QString sSearchNotFound = QStringLiteral("Search string '%1' not found");

// The index moves on after each removal, so the character that slides into the gap is not tested.
// A doubled ampersand therefore shrinks to one: in "Save && Exit" the first goes at index 5, the
// second takes its place, and the loop continues at 6.
QString stripHotKey(QString caption)
{
    for (int i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char('&')) caption.remove(i, 1);
    return caption;
}

} // namespace polyxformmenus

using namespace polyxformmenus;

// ---- status filters ----------------------------------------------------------------------------

void TPolyxTranslatorForm::InitFilters()
{
    // The fixed count goes into the menu's Tag as well, and the loops over filters start at that
    // Tag. With 6 fixed items the first status filter sits at index 6, so the commands above it
    // are never taken for filters.
    PolyxClearMenuItems(FFilterMenu, d->filterFixed);
    FFilterMenu->Tag = d->filterFixed;
    static const char* const captions[] = {"Show Untranslated",   "Show Translated",       "Show Auto Translated",
                                           "Show Unused",         "Show Newly Translated", "Show Hold",
                                           "Show Don't Translate"};
    // The loop index becomes the item's Tag, which the filter pass casts back to TResStatus. The
    // order of the captions must therefore follow the numeric order of the statuses; moving a
    // caption would attach its text to another status.
    for (int s = 0; s < 7; ++s) AddFilter(QString::fromUtf8(captions[s]), true, s);
    if (IsTranslatorMode()) AddFilter(QStringLiteral("Show Egged"), true, rsEgged);
}

// Stores the status in the item's Tag and routes the click to ProcessFilterClick. The cast there
// relies on the menu passing the clicked TMenuItem itself as the sender.
void TPolyxTranslatorForm::AddFilter(const QString& caption, bool checked, int status)
{
    PolyxNewMenuItem(
        FPopupMenu, FFilterMenu, caption, false, status, QString(), hcPolyxActionPopupMenu,
        [this](TComponent* sender) { ProcessFilterClick(static_cast<TMenuItem*>(sender)); }, true, checked, 0);
}

// Counts the items of the filter menu, the fixed ones included, and not rows of the grid. The
// result is the upper bound for the index taken by the four accessors below; -1 means that there
// is no menu yet.
int TPolyxTranslatorForm::GetFilteredRows() const { return FFilterMenu ? FFilterMenu->Count() : -1; }

// The index is the raw position in the menu, so the first status filter is at FFilterMenu->Tag and
// not at 0. An index out of range reads as unchecked.
bool TPolyxTranslatorForm::GetFilterChecked(int index) const
{
    return FFilterMenu && index >= 0 && index < FFilterMenu->Count() && FFilterMenu->Items(index)->Checked();
}

// Changes only the mark and starts no filter pass itself, so a caller that wants the rows to
// follow has to run one afterwards. An index out of range is ignored.
void TPolyxTranslatorForm::SetFilterChecked(int index, bool checked)
{
    if (FFilterMenu && index >= 0 && index < FFilterMenu->Count()) FFilterMenu->Items(index)->SetChecked(checked);
}

// Returns the item's Tag, which for a status filter is the status number, or -1 for an index out
// of range.
int TPolyxTranslatorForm::GetFilterId(int index) const
{
    return FFilterMenu && index >= 0 && index < FFilterMenu->Count() ? FFilterMenu->Items(index)->Tag : -1;
}

void TPolyxTranslatorForm::SetFilterId(int index, int id)
{
    if (FFilterMenu && index >= 0 && index < FFilterMenu->Count()) FFilterMenu->Items(index)->Tag = id;
}

// Recounts the file statistics and sets the visibility of each row in one walk over the grid. It
// takes its filters from the check marks in the menus and ignores the id and the checked flag it
// is passed, so the marks must be up to date before the call. The sender matters only in that the
// form itself stands for the idle pass.
void TPolyxTranslatorForm::PolyxGridProcessFilters(void* sender, int, bool)
{
    FFileStats.Translated = 0;
    FFileStats.UnTranslated = 0;
    TResStatuses shown;
    // A status is shown only if a checked item carries it. Tags that are no valid status are
    // skipped, since the cast to TResStatus would otherwise put a meaningless value into the set.
    for (int i = FFilterMenu->Tag; i < FFilterMenu->Count(); ++i)
        if (FFilterMenu->Items(i)->Checked() && IsValidStatus(FFilterMenu->Items(i)->Tag))
            shown.include(TResStatus(FFilterMenu->Items(i)->Tag));
    const bool onlyStrings = FShowStringsItem->Checked();
    const bool idlePass = sender == this;
    TPolyxGridModel* m = FGrid->Model();
    // Row 0 holds the captions, so the walk starts at 1. Rows without an item keep their
    // visibility and are left out of the statistics.
    for (int r = 1; r < FGrid->RowCount(); ++r) {
        IPtr<IPolyxNotesItem> item;
        if (!GetItem(r, item)) continue;
        const TResStatus s = item->GetStatus();
        // The statistics cover hidden rows too, because counting comes before the visibility test.
        // A status named in neither branch adds to neither total.
        if (s == rsTranslated || s == rsAutoTranslated || s == rsNewlyTranslated || s == rsDoNotTranslate)
            ++FFileStats.Translated;
        else if (s == rsUnTranslated || s == rsHold) ++FFileStats.UnTranslated;
        bool show = shown.contains(s);
        // The strings filter can only narrow the status filter. A pass started by the user asks
        // the manager for the type of the row, while the idle pass reuses the current visibility.
        // So a row that is hidden when the idle pass runs stays hidden under this filter, even if
        // its status has since become a shown one.
        if (show && onlyStrings)
            show = idlePass ? FGrid->GetShowRow(r) : (FMgr && FMgr->IsStringType(m->GetMgrIndex(r)));
        if (show != FGrid->GetShowRow(r)) FGrid->SetShowRow(r, show);
    }
    UpdateStatusBar();
}

// Runs the pass with the grid hidden, so that the single row changes are not drawn, and shows it
// again only if it was not hidden before. Without a manager or data nothing happens, although the
// caller's check marks stay changed.
void TPolyxTranslatorForm::DoFilterClick(void* sender, int id, bool checked)
{
    if (!FMgr || !FGrid->HasData) return;
    FGrid->ClearRangeSelection(true);
    const bool wasVisible = !FGrid->isHidden();
    FGrid->hide();
    PolyxGridProcessFilters(sender, id, checked);
    if (wasVisible) FGrid->show();
}

// Frame for each filter command: BeginFiltering is paired with EndFiltering on the normal path and
// on an exception alike, so the grid is not left in its filtering state. A hidden grid is not
// given the focus.
void TPolyxTranslatorForm::filterBracket(const std::function<void()>& body)
{
    FGrid->BeginFiltering();
    try {
        body();
    } catch (...) {
        if (!FGrid->isHidden()) FGrid->setFocus();
        FGrid->EndFiltering();
        throw;
    }
    if (!FGrid->isHidden()) FGrid->setFocus();
    // The editors are turned on again only when EndFiltering returns 0. The exception path ignores
    // that result and leaves them alone.
    if (FGrid->EndFiltering() == 0) FGrid->TurnOnEditors(true);
}

void TPolyxTranslatorForm::ProcessFilterClick(TMenuItem* item)
{
    filterBracket([&] {
        // The mark is flipped before the pass, because the pass reads the menu and not the
        // arguments of DoFilterClick.
        item->SetChecked(!item->Checked());
        DoFilterClick(item, item->Tag, item->Checked());
    });
}

void TPolyxTranslatorForm::ProcessShowAllFilterClick()
{
    filterBracket([&] {
        // All marks are set first and one pass follows, instead of one pass for each filter.
        // Starting at Tag leaves the fixed commands unmarked.
        for (int i = FFilterMenu->Tag; i < FFilterMenu->Count(); ++i) FFilterMenu->Items(i)->SetChecked(true);
        DoFilterClick(FFilterMenu, -1, true);
    });
}

void TPolyxTranslatorForm::ProcessShowNoneFilterClick()
{
    filterBracket([&] {
        for (int i = FFilterMenu->Tag; i < FFilterMenu->Count(); ++i) FFilterMenu->Items(i)->SetChecked(false);
        DoFilterClick(FFilterMenu, -1, false);
    });
}

void TPolyxTranslatorForm::ProcessToggleFilterClick()
{
    filterBracket([&] {
        for (int i = FFilterMenu->Tag; i < FFilterMenu->Count(); ++i)
            FFilterMenu->Items(i)->SetChecked(!FFilterMenu->Items(i)->Checked());
        // The -1 and the flag carry no information here, since the pass reads the new marks from
        // the menu.
        DoFilterClick(FFilterMenu, -1, false);
    });
}

void TPolyxTranslatorForm::ProcessShowStringFilterClick()
{
    filterBracket([&] {
        // This item is separate from the status filters: show all, show none and toggle leave its
        // mark as it is, and so does ResetFilters.
        FShowStringsItem->SetChecked(!FShowStringsItem->Checked());
        DoFilterClick(FShowStringsItem, -1, FShowStringsItem->Checked());
    });
}

// Turns on the unchecked filters by simulating a click on each, so every one of them gets its own
// bracket and full pass: three unchecked filters mean three passes, and none if all are checked
// already.
void TPolyxTranslatorForm::ResetFilters()
{
    for (int i = FFilterMenu->Tag; i < FFilterMenu->Count(); ++i)
        if (!FFilterMenu->Items(i)->Checked()) ProcessFilterClick(FFilterMenu->Items(i));
}

// Serves both the filter and the column menu, which share a layout: their first three items are
// the commands for all, none and toggle handled here, and the checkable entries begin at Tag. The
// minimum of three items protects the fixed indexes used below.
void TPolyxTranslatorForm::UpdateShowAllMenuItem(TMenuItem* menu)
{
    if (!menu || !menu->Enabled() || menu->Count() < 3) return;
    bool anyChecked = false, anyUnchecked = false;
    // The conditional picks the variable that is set. With eight entries all checked only
    // anyChecked becomes true, which disables item 0 and enables item 2; with a mixture both are
    // enabled, and with no entries neither is.
    for (int i = menu->Tag; i < menu->Count(); ++i) (menu->Items(i)->Checked() ? anyChecked : anyUnchecked) = true;
    menu->Items(0)->SetEnabled(anyUnchecked);
    menu->Items(1)->SetEnabled(true);
    menu->Items(2)->SetEnabled(anyChecked);
}

// ---- columns ----------------------------------------------------------------------------------------

void TPolyxTranslatorForm::ProcessColumnClick(TMenuItem* item)
{
    // The new mark decides the direction, so it is flipped first. The item's Tag is the grid
    // column that was stored when the popup was built.
    item->SetChecked(!item->Checked());
    FGrid->ClearRangeSelection(true);
    FGrid->BeginUpdate();
    if (item->Checked()) FGrid->ShowColumn(item->Tag);
    else FGrid->HideColumn(item->Tag);
    FGrid->EndUpdate(true);
}

void TPolyxTranslatorForm::ProcessShowAllColumnClick()
{
    FGrid->ClearRangeSelection(true);
    FGrid->BeginUpdate();
    // Works on the entries made at the last opening of the popup. Column 0 has no entry there, so
    // this loop and the ones for none and toggle leave it as it is.
    for (int i = FColumnMenu->Tag; i < FColumnMenu->Count(); ++i) {
        FColumnMenu->Items(i)->SetChecked(true);
        FGrid->ShowColumn(FColumnMenu->Items(i)->Tag);
    }
    FGrid->EndUpdate(true);
}

void TPolyxTranslatorForm::ProcessShowNoneColumnClick()
{
    FGrid->ClearRangeSelection(true);
    FGrid->BeginUpdate();
    for (int i = FColumnMenu->Tag; i < FColumnMenu->Count(); ++i) {
        FColumnMenu->Items(i)->SetChecked(false);
        FGrid->HideColumn(FColumnMenu->Items(i)->Tag);
    }
    FGrid->EndUpdate(true);
}

void TPolyxTranslatorForm::ProcessToggleColumnClick()
{
    FGrid->ClearRangeSelection(true);
    FGrid->BeginUpdate();
    for (int i = FColumnMenu->Tag; i < FColumnMenu->Count(); ++i) {
        // Each column follows its own new mark: with columns 1 and 2 shown and 3 hidden, toggling
        // leaves only 3 visible.
        TMenuItem* it = FColumnMenu->Items(i);
        it->SetChecked(!it->Checked());
        if (it->Checked()) FGrid->ShowColumn(it->Tag);
        else FGrid->HideColumn(it->Tag);
    }
    FGrid->EndUpdate(true);
}

// ---- popup preparation -------------------------------------------------------------------------------

bool TPolyxTranslatorForm::rowHasStringLiteral(int row) const
{
    // The Tags of the edit menu are grid columns, so the test covers just the columns that the
    // edit menu offers. That menu must have been rebuilt for the current grid before this is
    // called.
    for (int i = 0; i < FEditMenu->Count(); ++i) {
        const QString value = FGrid->GetCells(FEditMenu->Items(i)->Tag, row);
        QString unused;
        // IsValidString returns an empty text when it accepts the value, so an empty result means
        // a literal. One accepted form, in single or double quotes, is enough.
        bool isString = IsValidString(value, QLatin1Char('\''), false, false, unused).isEmpty()
                        || IsValidString(value, QLatin1Char('"'), true, false, unused).isEmpty();
        // The handler receives the verdict found so far and can change it in either direction
        // before it is used.
        if (OnIsString) OnIsString(const_cast<TPolyxTranslatorForm*>(this), value, isString);
        if (isString) return true;
    }
    return false;
}

// Brings the popup up to date each time it opens. The order matters at the end: the edit menu is
// rebuilt before the repository menu, because the latter is enabled by looking through the columns
// listed in the former.
void TPolyxTranslatorForm::PolyxGridPopupMenuPopup()
{
    const int hc = hcPolyxActionPopupMenu;
    // The entries are made anew so that captions and marks match the present columns. Captions
    // come from row 0, and the column index goes into Tag for the column commands.
    PolyxClearMenuItems(FColumnMenu, FColumnMenu->Tag);
    FColumnMenu->SetEnabled(FGrid->ColCount() > 1);
    if (FColumnMenu->Enabled())
        for (int c = 1; c < FGrid->ColCount(); ++c)
            PolyxNewMenuItem(
                FPopupMenu, FColumnMenu, FGrid->Model()->GetCells(c, 0), false, c, QString(), hc,
                [this](TComponent* s) { ProcessColumnClick(static_cast<TMenuItem*>(s)); }, true, FGrid->GetShowCol(c),
                0);
    UpdateShowAllMenuItem(FColumnMenu);

    FFilterMenu->SetEnabled(FMgr && FGrid->HasData);
    UpdateShowAllMenuItem(FFilterMenu);

    // The Tag tells ProcessFontClick which font is meant: a positive number is a language, -4 is
    // the comment font.
    FFontMenu->Clear();
    auto fontItem = [&](const QString& caption, int tag) {
        PolyxNewMenuItem(
            FPopupMenu, FFontMenu, caption, false, tag, QString(), hc,
            [this](TComponent* s) { ProcessFontClick(static_cast<TMenuItem*>(s)); }, true, false, 0);
    };
    fontItem(LCIDToLangName(FGrid->Model()->OrigLCID()), int(FGrid->Model()->OrigLCID()));
    fontItem(LCIDToLangName(FGrid->Model()->XlatLCID()), int(FGrid->Model()->XlatLCID()));
    QString comment = QStringLiteral("Comment");
    // The first column defined as a comment column supplies the caption; without one the default
    // text stays.
    for (int c = 0; c < FGrid->ColDefs()->Count(); ++c)
        if (const TColDef* def = FGrid->Model()->ColDef(c); def && def->Sync == SyncComment) {
            comment = def->MenuCaption();
            break;
        }
    fontItem(comment, -4);

    PolyxGridEditMenuPoping();

    // Stays disabled unless the edit menu is usable, the two languages differ, and a selected row,
    // or the current row when there is no range, holds a string literal. The search stops at the
    // first row that has one.
    FRepositoryMenu->SetEnabled(false);
    if (FEditMenu->Enabled() && FEditMenu->Count() > 0 && FGrid->Model()->OrigLCID() != FGrid->Model()->XlatLCID()) {
        bool found = false;
        if (FGrid->IsRangeSelectOn()) {
            for (int r = 1; r < FGrid->RowCount() && !found; ++r)
                if (FGrid->Model()->GetSelected(r) && rowHasStringLiteral(r)) found = true;
        } else if (FGrid->Row() >= 1) {
            found = rowHasStringLiteral(FGrid->Row());
        }
        FRepositoryMenu->SetEnabled(found);
    }
}

void TPolyxTranslatorForm::PolyxGridEditMenuPoping()
{
    TMenuItem* root = FPopupMenu->Items();
    // Keeps the first six root items and drops the action entries of the previous opening. Without
    // this the six entries added below would pile up each time the popup is shown.
    PolyxClearMenuItems(root, 6);
    for (const char* name : {"CopyPrevLine", "CopyPrevXlat", "CopyOrig", "ChangeToXlat", "FindNext", "SelectAll"}) {
        auto* it = PolyxNewMenuItem(FPopupMenu, root, QString(), false, 0, QString(), hcPolyxActionPopupMenu, {}, true,
                                    false, 0);
        it->SetAction(Action(QString::fromLatin1(name)));
    }
    FEditMenu->Clear();
    const bool range = FGrid->IsRangeSelectOn();
    for (int c = 1; c < FGrid->ColCount(); ++c) {
        const TColDef* def = FGrid->Model()->ColDef(c);
        // Columns that are hidden or have no editor get no entry, so an item's position in this
        // menu is not its column number; the Tag holds that.
        if (!def || !FGrid->GetShowCol(c) || def->GetEditType() == etNone) continue;
        bool enabled;
        if (range) {
            if (c == FGrid->StatusCol) {
                // Collects the distinct statuses offered across the visible selected rows. Rows
                // offering A, B and B, C give three, and the entry is enabled; if each row offers
                // only A there is one, nothing to choose from, and it is disabled.
                QStringList all;
                for (int r = 1; r < FGrid->RowCount(); ++r)
                    if (FGrid->Model()->GetSelected(r) && FGrid->GetShowRow(r))
                        for (const QString& s : offeredStatuses(r))
                            if (!all.contains(s)) all << s;
                enabled = all.size() > 1;
            } else if (ColToEnum(c) == idColCurr) {
                // The current translation can be edited for a range only if IsSelectionOfOneType
                // accepts it, since one value will be written to all of the rows.
                enabled = IsSelectionOfOneType(c);
            } else {
                enabled = true;
            }
        } else {
            enabled = FGrid->Row() >= 1 && FGrid->GetShowRow(FGrid->Row()) && FGrid->HasData;
        }
        PolyxNewMenuItem(
            FPopupMenu, FEditMenu, def->MenuCaption(), false, c, QString(), hcPolyxActionPopupMenu,
            [this](TComponent* s) { PolyxGridEditMenuClick(static_cast<TMenuItem*>(s)); }, enabled, false, 0);
    }
    FEditMenu->SetEnabled(FMgr && FGrid->HasData && FEditMenu->Count() > 0);
}

// ---- mass edit -------------------------------------------------------------------------------------------

void TPolyxTranslatorForm::PolyxGridEditMenuClick(TMenuItem* menuItem)
{
    const int col = menuItem->Tag;
    const TColDef* def = FGrid->Model()->ColDef(col);
    if (!def) return;
    std::vector<int> rows;
    if (FGrid->IsRangeSelectOn()) {
        for (int r = 1; r < FGrid->RowCount(); ++r)
            if (FGrid->Model()->GetSelected(r) && FGrid->GetShowRow(r)) rows.push_back(r);
    } else if (FGrid->Row() >= 1) {
        rows.push_back(FGrid->Row());
    }
    if (rows.empty()) return;
    // A single row offers its own statuses. Several rows may differ in what they offer, so they
    // get the fixed pair of untranslated and translated.
    QStringList values = rows.size() == 1
                             ? offeredStatuses(rows.front())
                             : QStringList{StatusDisplayName(rsUnTranslated), StatusDisplayName(rsTranslated)};
    values.sort();
    values.removeDuplicates();
    const bool statusCol = col == FGrid->StatusCol;
    // The dialog starts with the value of the first row, even if the other rows differ. Canceling
    // it leaves before any cell is touched.
    QString value = FGrid->GetCells(col, rows.front());
    if (!PolyxInputQuery(QStringLiteral("Edit selection"), stripHotKey(menuItem->Caption()),
                         QStringLiteral("Enter a value:"), value, def->GetEditType(), values,
                         def->GetLCIDType() == LCIDXlat ? FGrid->Model()->XlatLCID() : 0))
        return;
    // Runs on success and on an exception alike, so the dirty marks also reflect a run that
    // stopped halfway. It covers every row, not only the edited ones.
    auto finish = [this] {
        for (int r = 1; r < FGrid->RowCount(); ++r) UpdateDirty(r);
    };
    try {
        for (int row : rows) {
            FGrid->SetCurrentCell(col, row);
            // A row that offers no status is passed over, without ending the run for the rows
            // after it.
            if (statusCol && offeredStatuses(row).isEmpty()) continue;
            const QString old = FGrid->GetCells(col, row);
            // The old value and the old status are recorded before SetCells, as they could not be
            // read from the cell afterwards.
            FGrid->OldValue = old;
            if (statusCol) StatusToEnum(row, FOldStatus);
            FGrid->SetCells(col, row, value);
            // A refusal puts the old value back and ends the loop. For rows 3, 5 and 8 with a
            // refusal at 5, row 3 keeps the new value, 5 has its old one, and 8 is never written.
            if (!FGrid->SelectCell(col, row)) {
                FGrid->SetCells(col, row, old);
                FGrid->ClearRangeSelection(true);
                FGrid->SelectCell(col, row);
                break;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// ---- repository ----------------------------------------------------------------------------------------

void TPolyxTranslatorForm::AddStringsToRep()
{
    if (!FMgr || !PolyxRepositoryServices) return;
    std::vector<int> rows;
    // With no range on, the condition fails at once and the list stays empty, which leads to the
    // current row. Unlike the mass edit, this does not leave out hidden rows.
    for (int r = 1; r < FGrid->RowCount() && FGrid->IsRangeSelectOn(); ++r)
        if (FGrid->Model()->GetSelected(r)) rows.push_back(r);
    if (rows.empty() && FGrid->Row() >= 1) rows.push_back(FGrid->Row());
    if (rows.empty()) return;
    const int last = rows.back();
    TPolyxRepositoryServices* svc = PolyxRepositoryServices;
    FGrid->InMultipleLineEditor = true;
    // Clears the flag set just above and shows the totals. It is called on both the normal and the
    // exception path, because the grid would otherwise remain in the multiple line state.
    auto report = [&] {
        FGrid->InMultipleLineEditor = false;
        PolyxGridAddedToRepository(svc->UserCanceled(), svc->SkipEnabled, svc->AddedCount(), svc->ReplacedCount(),
                                   svc->SkippedCount(), svc->ExistedCount());
    };
    try {
        svc->Init();
        svc->OrigLCID = FGrid->Model()->OrigLCID();
        svc->XlatLCID = FGrid->Model()->XlatLCID();
        for (int row : rows) {
            // The column is raised to at least 1, so that the current cell never lands in column
            // 0.
            FGrid->SetCurrentCell(std::max(FGrid->Col(), 1), row);
            IPtr<IPolyxNotesItem> item;
            const int mgr = FGrid->Model()->GetMgrIndex(row);
            if (GetItem(row, item) && FMgr->IsStorable(mgr)) {
                // Skipping is offered only while another row follows: for rows 2, 4 and 7 it is on
                // at 2 and 4 and off at 7. The report reads the same flag, so canceling at the
                // last row is not announced as canceled.
                svc->SkipEnabled = row != last;
                FMgr->AddItemToRepository(mgr);
            }
            if (svc->UserCanceled()) break;
        }
    } catch (...) {
        report();
        throw;
    }
    report();
}

// Fills untranslated rows from the repository. The row loop and the report work as in
// AddStringsToRep, but the current cell is moved to the translation column, and the item takes
// over the text, the comment and the status in turn.
void TPolyxTranslatorForm::GetStringsFromRep()
{
    if (!FMgr || !PolyxRepositoryServices) return;
    std::vector<int> rows;
    for (int r = 1; r < FGrid->RowCount() && FGrid->IsRangeSelectOn(); ++r)
        if (FGrid->Model()->GetSelected(r)) rows.push_back(r);
    if (rows.empty() && FGrid->Row() >= 1) rows.push_back(FGrid->Row());
    if (rows.empty()) return;
    const int last = rows.back();
    const int xlatCol = EnumToCol(idColCurr);
    TPolyxRepositoryServices* svc = PolyxRepositoryServices;
    FGrid->InMultipleLineEditor = true;
    auto report = [&] {
        FGrid->InMultipleLineEditor = false;
        PolyxGridPulledFromRepository(svc->UserCanceled(), svc->SkipEnabled, svc->PulledCount(), svc->SkippedCount());
    };
    try {
        if (xlatCol >= 1 && FGrid->Row() >= 1) FGrid->SetCurrentCell(xlatCol, FGrid->Row());
        svc->Init();
        svc->OrigLCID = FGrid->Model()->OrigLCID();
        svc->XlatLCID = FGrid->Model()->XlatLCID();
        for (int row : rows) {
            FGrid->SetCurrentCell(xlatCol >= 1 ? xlatCol : std::max(FGrid->Col(), 1), row);
            // Taken before the item is changed, so that the grid knows the text the cell had
            // before the repository supplied one.
            FGrid->OldValue = FGrid->GetCells(FGrid->Col(), row);
            IPtr<IPolyxNotesItem> item;
            const int mgr = FGrid->Model()->GetMgrIndex(row);
            // Rows with any other status are left untouched, so existing translations are not
            // overwritten.
            if (GetItem(row, item) && FMgr->IsStorable(mgr) && item->GetStatus() == rsUnTranslated) {
                svc->SkipEnabled = row != last;
                // The comment goes both ways: the service starts with the item's comment, and
                // whatever it holds after the lookup is written back unless the user skipped or
                // canceled.
                svc->Comment = item->GetComment();
                svc->CommentEnabled = true;
                const QString xlat = FMgr->GetItemFromRepository(mgr);
                item->SetXlatText(xlat);
                // Checks the cell with the new text in place. A failure ends the run before the
                // comment, status and modification time of this row are changed.
                if (!FGrid->IsCurrCellOk()) break;
                if (!svc->UserSkipped() && !svc->UserCanceled()) {
                    item->SetComment(svc->Comment);
                    // Status and time change only for a text that came from the repository;
                    // otherwise the row stays untranslated.
                    if (svc->FromRepository()) {
                        item->SetStatus(TranslatedStatus);
                        item->SetModified(Now());
                        FGrid->PolyxInvalidateRow(row);
                    }
                }
                DoIdle(-1);
            }
            if (svc->UserCanceled()) break;
        }
    } catch (...) {
        report();
        throw;
    }
    report();
}

void TPolyxTranslatorForm::PolyxGridAddedToRepository(bool canceled, bool skipEnabled, int added, int replaced,
                                                      int skipped, int existed)
{
    const QString text = QStringLiteral("Added: %1, Replaced: %2, Skipped: %3; Existed: %4")
                             .arg(added)
                             .arg(replaced)
                             .arg(skipped)
                             .arg(existed);
    // The prefix needs both flags, so a cancel while skipping was disabled shows the plain totals.
    // A cancel with rows left gives, for example, "Canceled, Added: 2, Replaced: 0, Skipped: 1;
    // Existed: 4".
    SetPanelText(FStatusBar, skipEnabled && canceled ? QStringLiteral("Canceled, ") + text : text, 3);
    FOldGridCoord = QPoint(FGrid->Col(), FGrid->Row());
}

void TPolyxTranslatorForm::PolyxGridPulledFromRepository(bool canceled, bool skipEnabled, int pulled, int skipped)
{
    const QString text = QStringLiteral("Pulled: %1, Skipped: %2").arg(pulled).arg(skipped);
    SetPanelText(FStatusBar, skipEnabled && canceled ? QStringLiteral("Canceled, ") + text : text, 3);
    FOldGridCoord = QPoint(FGrid->Col(), FGrid->Row());
}

// ---- fonts ---------------------------------------------------------------------------------------------------

void TPolyxTranslatorForm::ProcessFontClick(TMenuItem* item)
{
    const int tag = item->Tag;
    TFont* current = tag > 0 && PolyxGridFonts ? PolyxGridFonts->GetFont(std::uint32_t(tag))
                     : tag == -4               ? PolyxGridCommentFont
                                               : PolyxGridDefaultFont;
    QFontDialog dialog(current ? current->ToQFont() : font(), this);
    dialog.setWindowTitle(QStringLiteral("Font"));
    if (ShowModalForm(&dialog) != mrOk) return;
    const QFont chosen = dialog.currentFont();
    // Starts from a copy of the current font, so properties that are not set below keep their
    // values.
    TFont value = current ? *current : TFont();
    value.Name = chosen.family();
    // Qt returns -1 as the point size of a font defined in pixels; the previous size is kept then.
    if (chosen.pointSize() > 0) value.Size = chosen.pointSize();
    value.Style = (chosen.bold() ? fsBold : 0u) | (chosen.italic() ? fsItalic : 0u)
                  | (chosen.underline() ? fsUnderline : 0u) | (chosen.strikeOut() ? fsStrikeOut : 0u);
    if (tag > 0 && PolyxGridFonts) {
        // Add supplies the entry for the language to be assigned. Only fonts of languages are
        // saved here.
        PolyxGridFonts->Add(std::uint32_t(tag))->Assign(value);
        PolyxGridFonts->Save(std::uint32_t(tag));
    } else if (tag == -4 && PolyxGridCommentFont) {
        PolyxGridCommentFont->Assign(value);
    } else if (PolyxGridDefaultFont) {
        PolyxGridDefaultFont->Assign(value);
    }
    if (PolyxGridFonts) PolyxGridFonts->FontChanged();
}

// ---- search ----------------------------------------------------------------------------------------------------

bool TPolyxTranslatorForm::Search()
{
    TPolyxTranslator* t = FTranslator ? FTranslator : GetTranslator();
    if (!t || !t->PolyxFileType() || !FMgr || !frmPolyxSearchForm) return false;
    TSearchSettings* settings = t->PolyxFileType()->GetSearchSettings();
    TfrmPolyxSearchForm* dlg = frmPolyxSearchForm;
    dlg->InitSearchInFilesListBoxes();
    TModalResult result = mrCancel;
    try {
        dlg->chklboxColumns->clear();
        const bool range = FGrid->IsRangeSelectOn();
        for (int c = 1; c < FGrid->ColCount() && c < PolyxColIdCount; ++c) {
            // Hidden columns are left out, so a list position does not match a grid column. The
            // column id is therefore stored with the item and read back after the dialog.
            if (!FGrid->GetShowCol(c)) continue;
            auto* it = new QListWidgetItem(FGrid->Model()->GetCells(c, 0), dlg->chklboxColumns);
            it->setData(Qt::UserRole, int(ColToEnum(c)));
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            // With a range on, all the listed columns start checked; otherwise only the column of
            // the current cell does.
            it->setCheckState(range || c == FGrid->Col() ? Qt::Checked : Qt::Unchecked);
        }
        (range ? dlg->rbSelectedRows : dlg->rbGlobal)->setChecked(true);
        result = dlg->ShowSearchDlg(1u << stSearch, stSearch, FGrid);
    } catch (...) {
        dlg->FreeListBoxes();
        throw;
    }
    dlg->FreeListBoxes();
    if (result != mrOk) return false;

    if (frmPolyxSearchResults) {
        frmPolyxSearchResults->SetGrid(FGrid);
        frmPolyxSearchResults->RequestToClear(false);
    }
    settings->CaseSensitive = dlg->chkboxCaseSensitive->isChecked();
    settings->IgnorePickLetters = dlg->chkboxIgnorePickLetters->isChecked();
    settings->WholeWordsOnly = dlg->chkboxWholeWordsOnly->isChecked();
    settings->Pattern = dlg->cmboxSearchText->currentText();
    // Makes OnSearchFound collect the hits in the results list instead of jumping to a cell.
    settings->ResultsInList = true;
    settings->Used = true;
    settings->PatternLCID = dlg->SearchLCID();
    settings->Columns = TPolyxAllColIds();
    for (int i = 0; i < dlg->chklboxColumns->count(); ++i) {
        const QListWidgetItem* it = dlg->chklboxColumns->item(i);
        if (it->checkState() == Qt::Checked) {
            const int id = it->data(Qt::UserRole).toInt();
            if (id >= 0 && id <= 15) settings->Columns.include(TPolyxAllColId(id));
        }
    }
    settings->Scope = dlg->rbSelectedRows->isChecked() ? gssSelectedRows : gssGlobal;

    TWaitCursor wait(false);
    TPolyxSearchSettings& ms = FMgr->SearchSettings();
    // The manager searches exactly the lines listed here, given as its own indexes and not as grid
    // rows. The list is emptied first, since it would otherwise still hold the lines of the
    // previous search.
    ms.Lines->Clear();
    if (settings->Scope == gssSelectedRows) {
        // The user can pick selected rows in the dialog without a range being on. This reports an
        // error but still returns true, as the dialog was confirmed.
        if (!FGrid->IsRangeSelectOn()) {
            ShowError(sSelectedRowsNoSelection);
            return true;
        }
        for (int r = 1; r < FGrid->RowCount(); ++r)
            if (FGrid->Model()->GetSelected(r)) ms.Lines->Add(FGrid->Model()->GetMgrIndex(r));
    } else {
        // The global scope means the rows that pass the current filters: hidden rows and rows
        // without a manager index are not searched.
        for (int r = 1; r < FGrid->RowCount(); ++r)
            if (FGrid->GetShowRow(r) && FGrid->Model()->GetMgrIndex(r) >= 0)
                ms.Lines->Add(FGrid->Model()->GetMgrIndex(r));
    }
    ms.Columns = settings->Columns;
    ms.Pattern = settings->Pattern;
    ms.CaseSensitive = settings->CaseSensitive;
    ms.IgnorePickLetters = settings->IgnorePickLetters;
    ms.WholeWordsOnly = settings->WholeWordsOnly;
    ms.PatternLCID = settings->PatternLCID;
    FMgr->InitSearchLocale();
    FMgr->OnSearchStart = [this](void* s, const QString& p, const QString& f, bool& c) { OnSearchStart(s, p, f, c); };
    FMgr->OnSearchFound = [this](void* s, const QString& p, const QString& tp, const QString& f, std::int32_t col,
                                 std::int32_t mr, std::int32_t dr, std::int32_t pos, std::uint32_t ol, std::uint32_t xl,
                                 bool& c) { OnSearchFound(s, p, tp, f, col, mr, dr, pos, ol, xl, c); };
    FMgr->OnSearchEnd = [this](void* s, const QString& p, const QString& f, std::int32_t n, bool& c) {
        OnSearchEnd(s, p, f, n, c);
    };
    // The handlers capture this form, so they are removed after the search whether it ends
    // normally or throws. The manager would otherwise keep calling into the form in later
    // searches.
    auto detach = [this] {
        if (!FMgr) return;
        FMgr->OnSearchStart = nullptr;
        FMgr->OnSearchFound = nullptr;
        FMgr->OnSearchEnd = nullptr;
    };
    try {
        FMgr->Search();
    } catch (...) {
        detach();
        throw;
    }
    detach();
    return true;
}

void TPolyxTranslatorForm::OnSearchStart(void*, const QString&, const QString&, bool&) {}

// Handles one hit. In list mode it adds a record to the results form and asks the search to go on;
// otherwise it selects the cell and asks it to stop after this first hit.
void TPolyxTranslatorForm::OnSearchFound(void*, const QString& pattern, const QString& templ, const QString&,
                                         std::int32_t column, std::int32_t mgrRow, std::int32_t displayRow,
                                         std::int32_t position, std::uint32_t origLCID, std::uint32_t xlatLCID,
                                         bool& canContinue)
{
    TPolyxTranslator* t = FTranslator ? FTranslator : GetTranslator();
    const TSearchSettings* settings = t->PolyxFileType()->GetSearchSettings();
    canContinue = settings->ResultsInList;
    if (settings->ResultsInList) {
        if (!frmPolyxSearchResults) return;
        TSearchLineRec rec;
        rec.AOrigLCID = origLCID;
        rec.AXlatLCID = xlatLCID;
        rec.AFileName = FFileName;
        rec.AFileType = t->PolyxFileType();
        rec.AColAsEnum = column;
        rec.AColInfo = GetColInfo(TPolyxAllColId(column));
        rec.AMgrLine = mgrRow;
        // A display row of -1 means that the search did not supply one. It is then derived in two
        // steps, from manager index to grid row and from there to display index.
        rec.ADisplayLine =
            displayRow != -1 ? displayRow : FGrid->Model()->GetDisplayIndex(FGrid->Model()->GetMgrToRow(mgrRow));
        rec.AFoundPos = position;
        rec.APattern = pattern;
        rec.ATemplate = templ;
        rec.AIsFindInFiles = false;
        frmPolyxSearchResults->AddSearchResult(rec);
    } else {
        const int row = FGrid->Model()->GetMgrToRow(mgrRow);
        const int col = EnumToCol(TPolyxAllColId(column));
        // Either conversion can fail to give a data cell, for instance when the column is not in
        // the grid; the selection then stays where it is.
        if (row >= 1 && col >= 1) FGrid->CellSelect(col, row);
        if (!FGrid->isHidden()) FGrid->setFocus();
    }
}

void TPolyxTranslatorForm::OnSearchEnd(void*, const QString& pattern, const QString&, std::int32_t count, bool&)
{
    if (count == 0) TaskMessageDlg(QStringLiteral("Information"), sSearchNotFound.arg(pattern), mtInformation, mbOK);
}

void TPolyxTranslatorForm::EditFindExecute()
{
    TAction* a = Action(QStringLiteral("EditFind"));
    // Refreshes the action first, so that the test of Enabled sees the present state and not that
    // of the last idle update.
    a->Update();
    if (!a->Enabled() || !FGrid->IsCurrCellOk()) return;
    if (!Search()) return;
    TPolyxTranslator* t = FTranslator ? FTranslator : GetTranslator();
    if (frmPolyxSearchForm && t && t->PolyxFileType()) {
        // Reached only after a confirmed dialog. The results are docked according to the same
        // setting that Search has just filled in.
        frmPolyxSearchForm->SetDockResults(this, t->PolyxFileType()->GetSearchSettings()->ResultsInList);
        frmPolyxSearchForm->ProcessDockResults();
    }
}

void TPolyxTranslatorForm::EditFindInFilesExecute()
{
    if (!FGrid->IsCurrCellOk() || !frmPolyxSearchForm) return;
    TfrmPolyxSearchForm* dlg = frmPolyxSearchForm;
    dlg->InitSearchInFilesListBoxes();
    try {
        // The docking target is set before the dialog is shown. No grid is passed to the dialog,
        // because this search is not tied to the open file.
        dlg->SetDockResults(GlobalParentForm, true);
        dlg->ShowSearchDlg(1u << stSearchInFiles, stSearchInFiles, nullptr);
    } catch (...) {
        dlg->FreeListBoxes();
        throw;
    }
    dlg->FreeListBoxes();
}
