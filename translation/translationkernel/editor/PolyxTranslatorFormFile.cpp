// The translator editor form's file side: opening and loading a notes file
// with its source, and saving and closing it.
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

#include "PolyxLog.h"
#include "hostcore/Settings.h"
#include "loom/Graphics.h"
#include "rtl/Exceptions.h"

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

using namespace polyxform;

// ---- opening and loading ------------------------------------------------------------------

void TPolyxTranslatorForm::clearEditor(const QString& message)
{
    // Only the grid is hidden and the name forgotten; the manager is left as it is. With the name
    // empty, the next LoadFromFile for an existing file takes the full loading path.
    FGrid->hide();
    FFileName.clear();
    FStatusSimple = true;
    FStatusSimpleText = sFileNotFound.arg(message);
    FQtStatusBar->showMessage(FStatusSimpleText);
}

// Loads the file when its name or date differs from the open one; otherwise it only moves the
// cursor. Both the source file and its notes file must exist, or the editor is cleared with the
// missing name in the status bar.
void TPolyxTranslatorForm::LoadFromFile(const QString& fileName, int colId, int mgrIndex)
{
    if (!QFileInfo::exists(fileName)) {
        clearEditor(fileName);
        return;
    }
    TPolyxTranslator* t = FTranslator ? FTranslator : GetTranslator();
    const QString notes = t->GetMgrClass()->FileNameToNoteName(fileName);
    if (notes != fileName && !QFileInfo::exists(notes)) {
        clearEditor(notes);
        return;
    }
    const TDateTime date = DateOfFile(fileName);
    if (fileName != FFileName || date != FFileDate) {
        if (frmPolyxSearchResults) frmPolyxSearchResults->RequestToClear(false);
        FForceQuit = false;
        const QString previousName = FFileName;
        const TDateTime previousDate = FFileDate;
        FFileName = fileName;
        FFileDate = date;
        FStatusSimple = true;
        FStatusSimpleText = sLoading.arg(notes);
        FQtStatusBar->showMessage(FStatusSimpleText);
        // Lets the loading message be painted before the long work starts. User input is held
        // back, so no click or key can reach the form halfway through a load.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Kept only for comparison and never dereferenced, since LoadFile may destroy the manager
        // it points to.
        const TPolyxTranslatorMgr* previousMgr = FMgr.get();
        try {
            LoadFile(fileName);
        } catch (...) {
            // A notes file that cannot be read leaves the editor on the
            // previous file when its manager is still there.
            const bool kept = FMgr && FMgr.get() == previousMgr;
            FFileName = kept ? previousName : QString();
            FFileDate = kept ? previousDate : 0;
            if (!kept) {
                FMgr.reset();
                FGrid->ClearGrid();
                FGrid->hide();
            }
            FStatusSimple = false;
            FQtStatusBar->clearMessage();
            UpdateStatusBar();
            throw;
        }
        FStatusSimple = false;
        FQtStatusBar->clearMessage();
        placeCursor(colId, mgrIndex);
        // Sorts by the first column that has a sort direction set, or by column 0 upwards when
        // none has.
        int sortCol = 0;
        TSortDirection dir = sdUp;
        for (int c = 0; c < FGrid->ColDefs()->Count(); ++c)
            if (FGrid->ColDefs()->GetColDef(c)->GetSortDirection() != sdNone) {
                sortCol = c;
                dir = FGrid->ColDefs()->GetColDef(c)->GetSortDirection();
                break;
            }
        FGrid->SortCol(sortCol, dir);
        // Comes after loading and sorting, so the freshly opened file starts out with an empty
        // dirty list.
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
        // A position is used only when both parts are given. Each part that cannot be found in the
        // grid falls back to 1 on its own, so a known row is still reached when its column is
        // missing.
        if (colId != -1 && mgrIndex != -1) {
            const int r = FGrid->Model()->GetMgrToRow(mgrIndex);
            const int c = EnumToCol(TPolyxAllColId(colId));
            if (r >= 1) row = r;
            if (c >= 1) col = c;
        }
        FGrid->SetCurrentCell(col, row);
        FGrid->OldValue = FGrid->GetCells(FGrid->Col(), FGrid->Row());
        if (isVisible()) FGrid->setFocus();
    } catch (...) {
        qCWarning(lcTranslationKernel, "Placing the cursor failed: %s", qUtf8Printable(currentExceptionText()));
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
    FGrid->ClearGrid();
    FMgr = std::move(fresh);
    TPolyxGridModel* m = FGrid->Model();
    FGrid->BeginUpdate();
    try {
        const IPtr<IPolyxNotesStats> stats = FMgr->Stats();
        const std::uint32_t orig = stats->GetOrigLCID();
        const std::uint32_t xlat = stats->GetXlatLCID();
        FGrid->SetOrigLCID(orig);
        FGrid->SetXlatLCID(xlat);
        QString origName = LCIDToLangName(orig);
        QString xlatName = LCIDToLangName(xlat);
        // When both languages have the same name the column captions would be alike, so each is
        // wrapped in its own wording. The captions of the previous columns are built from the
        // result and differ as well.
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
        std::vector<int> shown;
        for (int i = 0; i < count; ++i)
            if (FMgr->IsLineVisible(i)) shown.push_back(i);
        if (shown.empty()) {
            // With nothing to show the grid still gets one blank row under the header. It has
            // manager index -1 and no item, and HasData is turned off even if the manager has
            // hidden lines.
            FGrid->SetRowCount(2);
            m->AddRowDef(-1, 1, 0, 1, IPtr<IPolyxNotesItem>());
            FGrid->HasData = false;
        } else {
            FGrid->SetRowCount(int(shown.size()) + 1);
            for (int r = 1; r <= int(shown.size()); ++r) m->AddRowDef(shown[r - 1], r, 0, r, items->GetI(shown[r - 1]));
        }
        m->AddRowDef(-1, 0, 0, 0, IPtr<IPolyxNotesItem>());
        if (FUseObjectDelimiter) computeObjectDelimiters();
        FFileStats = stats->GetFileStats();
        PolyxGridProcessFilters(nullptr, -1, false);
        // When the counts kept with the file differ from those of the statistics object, the
        // manager saves during loading, here with false as its first argument where Save passes
        // true.
        if (FFileStats.Translated != stats->GetTranslated() || FFileStats.UnTranslated != stats->GetUnTranslated())
            FMgr->Save(false, 0, 0, false);
    } catch (...) {
        FGrid->EndUpdate(false);
        throw;
    }
    FGrid->EndUpdate(false);
}

void TPolyxTranslatorForm::computeObjectDelimiters()
{
    // Cuts an identifier into its leading levels: A:Foo.B:Bar.Baz gives A:Foo. and B:Bar. while
    // Baz, having no colon, is dropped. At least one character is removed on each pass, so the
    // loop ends even when there is no full stop.
    auto pieces = [](QString id) {
        QStringList out;
        for (int colon = id.indexOf(QLatin1Char(':')); colon >= 0; colon = id.indexOf(QLatin1Char(':'))) {
            const int start = std::max(0, colon - 1);
            const int len = id.indexOf(QLatin1Char('.')) + 1; // the position of the first full stop
            const int take = std::max(1, len);
            out << id.mid(start, take);
            id.remove(start, take);
        }
        return out;
    };
    TPolyxGridModel* m = FGrid->Model();
    QStringList previous;
    for (int r = 1; r < m->RowCount(); ++r) {
        m->SetObjectDelimeter(r, 0);
        const TRowDef* def = m->RowDef(r);
        // A row without an item keeps delimiter 0 and does not replace the previous pieces, so the
        // next row is compared with the last real one.
        if (!def || !def->Intf) continue;
        const QStringList current = pieces(def->Intf->GetID());
        int value = 0;
        // Compares from the deepest level upwards and stops at the first equal one, so the
        // outermost difference reached decides. 1 means the level is new in this row, 2 that it
        // has ended, 3 that it changed. Going from A:Foo. to A:Foo. with B:Bar. gives 1, and the
        // way back gives 2.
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

// ---- saving and closing -------------------------------------------------------------------------------

void TPolyxTranslatorForm::Save()
{
    if (FMgr) FMgr->Save(true, 0, 0, false);
}

bool TPolyxTranslatorForm::SaveToFile()
{
    // Raises the flag for the length of the save and lowers it on every way out, including the
    // early return and an exception. FormCloseQuery reads it to let a close through without asking
    // again.
    struct Flag {
        bool& f;
        explicit Flag(bool& x) : f(x) { f = true; }
        ~Flag() { f = false; }
    } flag(FInSaveToFile);
    TWaitCursor wait(false);
    // Refuses to save while the current cell does not pass its check; CanQuit hands this false on,
    // which keeps the form open.
    if (!FGrid->IsCurrCellOk()) return false;
    Save();
    FGrid->Saved();
    if (GlobalParentTreeView)
        emit GlobalParentTreeView->currentItemChanged(nullptr, GlobalParentTreeView->currentItem());
    // Saving may change the file's date. Taking the new one keeps the next LoadFromFile of the
    // same file from seeing it as changed and loading it again.
    FFileDate = DateOfFile(FFileName);
    ResetDirtyList();
    return true;
}

bool TPolyxTranslatorForm::CanQuit(bool isAppEnding)
{
    // May the open file be left? Unchanged files pass at once, and automatic saving answers
    // without a question. When the whole application is ending, the question offers no Cancel.
    FGrid->ClearRangeSelection(true);
    if (FForceQuit || !IsDirty()) return true;
    if (PolyxINTOptionProps && PolyxINTOptionProps->AutomaticSaveFiles.Value()) return SaveToFile();
    // Showing the question deactivates this window; the flag keeps changeEvent from flushing the
    // grid because of it.
    ModalDlgFlag = true;
    const TModalResult r = AskQuestion(sTranslationChanged, mtConfirmation, isAppEnding ? mbYesNo : mbYesNoCancel);
    ModalDlgFlag = false;
    if (r == mrYes) return SaveToFile();
    if (r == mrNo) {
        // After a No the file counts as abandoned: the empty name makes the next LoadFromFile read
        // it afresh, and the flag stops further questions until that load resets it.
        FFileName.clear();
        FForceQuit = true;
        return true;
    }
    return false;
}

bool TPolyxTranslatorForm::FormCloseQuery(bool appEnding, QTreeWidgetItem* treeNode)
{
    const bool canClose = FInSaveToFile || CanQuit(appEnding);
    if (!canClose) return false;
    if (treeNode) {
        auto* info = reinterpret_cast<PNodeInfo>(treeNode->data(0, Qt::UserRole).value<quintptr>());
        // After a No in CanQuit the file name is empty and does not match the node's path, so the
        // counts of discarded edits do not reach the tree.
        if (info && info->Path.compare(FFileName, Qt::CaseInsensitive) == 0
            && (info->XCount != FFileStats.Translated || info->UnXCount != FFileStats.UnTranslated)) {
            // The parents hold sums, so they receive only the difference. If the node goes from 10
            // translated and 5 untranslated to 12 and 3, each parent with node data gets +2 and
            // -2.
            const int dx = FFileStats.Translated - info->XCount;
            const int du = FFileStats.UnTranslated - info->UnXCount;
            info->XCount = FFileStats.Translated;
            info->UnXCount = FFileStats.UnTranslated;
            for (QTreeWidgetItem* p = treeNode->parent(); p; p = p->parent()) {
                auto* pi = reinterpret_cast<PNodeInfo>(p->data(0, Qt::UserRole).value<quintptr>());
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
    // With the name cleared, opening the same file again loads it from disk instead of only
    // placing the cursor.
    FFileName.clear();
    FMgr.reset();
    FGrid->ClearGrid();
    hide();
}

void TPolyxTranslatorForm::FormShow()
{
    show();
    if (frmPolyxSearchResults) frmPolyxSearchResults->SetGrid(FGrid);
    if (InIDE && GlobalParentPanel()) resize(GlobalParentPanel()->size());
}

void TPolyxTranslatorForm::EditFile(const QString& fileName)
{
    LoadFromFile(fileName, GlobalPoint.Col, GlobalPoint.Row);
    // The stored position serves one opening only; -1 in both parts makes the next file open at
    // its first cell.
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
    // Flushes the grid when the window loses activation, unless the form's own question caused it
    // or no file is loaded.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !ModalDlgFlag && FMgr) FGrid->Flush();
}
