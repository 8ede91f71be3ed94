// The editor form's actions: the tool bar, the shortcuts, the copy and
// status commands, find-next, select-all, the multi-line editor, the
// popup under the Actions button, text labels, reset, save, and the
// enabled states.
#include "translationkernel/PolyxTranslatorForm.h"

#include "PolyxTranslatorFormImpl.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxMultiLineDlg.h"

#include "loom/QtMenus.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace polyxformactions {

const QString sNoUntranslatedRestart = QStringLiteral("No untranslated item found.\r\nStart from the beginning?");
const QString sNoMoreUntranslated = QStringLiteral("There are no more untranslated items.");

// Maps the image index that buildActions gives each action to an icon of the running style. An
// index with no case, such as 7 or the -1 of the menu-only actions, gives an empty icon.
QIcon standardIcon(int index)
{
    QStyle* s = QApplication::style();
    switch (index) {
    case 0: return s->standardIcon(QStyle::SP_DialogSaveButton);
    case 1: return s->standardIcon(QStyle::SP_DialogDiscardButton);
    case 2: return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case 3: return s->standardIcon(QStyle::SP_FileDialogNewFolder);
    case 4: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 5: return s->standardIcon(QStyle::SP_DirOpenIcon);
    case 6: return s->standardIcon(QStyle::SP_BrowserReload);
    case 8: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case 9: return s->standardIcon(QStyle::SP_ArrowDown);
    default: return {};
    }
}

} // namespace polyxformactions

using namespace polyxformactions;

// Looks an action up by its exact name and returns null for an unknown one. The callers in this
// file use the result unchecked, so a name must be spelled just as buildActions registers it.
TAction* TPolyxTranslatorForm::Action(const QString& name) const { return d->actions.value(name); }

// Works in three stages whose order matters. The actions are made and stored by name, then the
// tool bar buttons look them up by that name, and last the remaining shortcuts get form-level
// QActions of their own.
void TPolyxTranslatorForm::buildActions()
{
    FActionList = new TActionList(nullptr);
    FActionList->SetName(QStringLiteral("ActionList"));
    auto make = [this](const char* name, const char* category, const char* caption, TShortCut shortCut,
                       const char* hint, int image, std::function<void()> run) {
        auto* a = new TAction(FActionList);
        a->SetName(QString::fromLatin1(name));
        a->SetCategory(QString::fromLatin1(category));
        a->SetCaption(QString::fromUtf8(caption));
        a->SetShortCut(shortCut);
        a->SetHint(QString::fromLatin1(hint));
        a->SetImageIndex(image);
        FActionList->AddAction(a);
        // The command is captured by value, so it lives as long as the action does. Running
        // DoIdle(-1) here gives each action the same follow-up without its handler having to ask
        // for it.
        a->OnExecute = [this, run](TComponent*) {
            run();
            DoIdle(-1);
        };
        // The actions share one update routine, so updating any single action recomputes the
        // enabled states of the whole set.
        a->OnUpdate = [this](TComponent*) { ActionListUpdate(); };
        d->actions.insert(a->Name(), a);
        return a;
    };
    const auto ctrl = [](int key) { return ShortCut(key, Qt::ControlModifier); };
    make("FileSave", "File", "Save", ctrl(Qt::Key_S), "Save Translation", 0, [this] { FileSaveExecute(); });
    // The clipboard commands act on the line edit that has the keyboard focus at the moment they
    // run. When the focus is on any other kind of widget the cast gives null and the command does
    // nothing.
    auto focused = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); };
    make("EditCut", "Edit", "Cut", ctrl(Qt::Key_X), "Cut", 1, [focused] {
        if (QLineEdit* e = focused()) e->cut();
    });
    make("EditCopy", "Edit", "Copy", ctrl(Qt::Key_C), "Copy", 2, [focused] {
        if (QLineEdit* e = focused()) e->copy();
    });
    make("EditPaste", "Edit", "Paste", ctrl(Qt::Key_V), "Paste", 3, [focused] {
        if (QLineEdit* e = focused()) e->paste();
    });
    make("EditFind", "Edit", "Find", ctrl(Qt::Key_F), "Find", 4, [this] { EditFindExecute(); });
    // A shortcut of 0 means no key; the loop at the end of this method skips such actions.
    make("EditFindInFiles", "Edit", "Find in Files", 0, "Find in Files", 5, [this] { EditFindInFilesExecute(); });
    make("EditReset", "Edit", "Reset", ctrl(Qt::Key_W), "Reset columns", 6, [this] { EditResetExecute(); });
    make("ShowMultiLineEdit", "Edit", "Editor", ctrl(Qt::Key_E), "Multiline editor", 8,
         [this] { ShowMultiLineEditExecute(); });
    make("ShowSettingsAction", "Popup", "Actions", ctrl(Qt::Key_Q), "Actions", 9,
         [this] { ShowSettingsActionExecute(); });
    make("ToggleTextLabels", "Popup", "Text &Labels", 0, "", -1, [this] { ToggleTextLabelsExecute(); });
    make("CopyPrevLine", "PolyxShortcut", "Copy &previous line", ctrl(Qt::Key_D), "", -1,
         [this] { CopyPrevLineExecute(); });
    make("CopyPrevXlat", "PolyxShortcut", "Copy previous &translation", ctrl(Qt::Key_P), "", -1,
         [this] { CopyPrevXlatExecute(); });
    make("CopyOrig", "PolyxShortcut", "Copy fro&m original", ctrl(Qt::Key_O), "", -1, [this] { CopyOrigExecute(); });
    make("ChangeToXlat", "PolyxShortcut", "C&hange status to Translated", ctrl(Qt::Key_T), "", -1,
         [this] { ChangeToXlatExecute(); });
    make("FindNext", "PolyxShortcut", "Find next &untranslated item", ctrl(Qt::Key_N), "", -1,
         [this] { FindNextExecute(); });
    make("SelectAll", "PolyxShortcut", "Se&lect all", ctrl(Qt::Key_A), "", -1, [this] { SelectAllExecute(); });

    // The tool bar: Save | Cut Copy Paste Find FindInFiles | Reset | Editor Actions.
    auto button = [this](const char* name) {
        // The action must already have been made, because the result is dereferenced at once.
        TAction* a = Action(QString::fromLatin1(name));
        auto* q = new QAction(standardIcon(a->ImageIndex()), a->Caption(), this);
        q->setObjectName(a->Name());
        q->setToolTip(a->Hint());
        QObject::connect(q, &QAction::triggered, this, [a] { a->Execute(); });
        // Carries the enabled state from the action to its button. Only this direction and only
        // this property are linked; a later change of caption or hint does not reach the button by
        // this handler.
        a->AddChangeHandler([a, q] { q->setEnabled(a->Enabled()); });
        FToolBar->addAction(q);
        // Keeps the pairing of action and button, which ShowSettingsActionExecute needs to find
        // its button and ToggleTextLabelsExecute needs to put the hints back.
        d->qactions.insert(a, q);
    };
    button("FileSave");
    FToolBar->addSeparator();
    for (const char* n : {"EditCut", "EditCopy", "EditPaste", "EditFind", "EditFindInFiles"}) button(n);
    FToolBar->addSeparator();
    button("EditReset");
    FToolBar->addSeparator();
    button("ShowMultiLineEdit");
    button("ShowSettingsAction");
    // The form's own keys (the workspace passes them through the shortcut
    // registry as well); the edit controls keep their standard keys.
    for (TAction* a : d->actions) {
        // Leaves out actions without a key, and Cut and Copy by their common name prefix. A new
        // action in the Edit category whose name starts with EditC would lose its form-level key
        // here too.
        if (a->ShortCut() == 0
            || (a->Category() == QLatin1String("Edit") && a->Name().startsWith(QLatin1String("EditC"))))
            continue;
        if (a->Name() == QLatin1String("EditPaste") || a->Name() == QLatin1String("SelectAll")) continue;
        auto* q = new QAction(this);
        q->setShortcut(QKeySequence(a->ShortCut()));
        // The key works only while the focus is on the form or one of its children, so it does not
        // fire from elsewhere in the window.
        q->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(q, &QAction::triggered, this, [a] {
            // These key actions have no change handler and so do not follow the enabled state. The
            // states are therefore recomputed at the key press, before the command runs.
            a->Update();
            a->Execute();
        });
        addAction(q);
    }
}

// Builds the menu as a TPopupMenu model and mirrors it into a QMenu for display. It must run after
// buildActions, since the text labels item at the end is tied to an action looked up by name.
void TPolyxTranslatorForm::buildPopupMenu()
{
    FPopupMenu = new TPopupMenu(nullptr);
    FPopupMenu->SetName(QStringLiteral("PolyxGridPopupMenu"));
    TMenu* m = FPopupMenu;
    const int hc = hcPolyxActionPopupMenu;
    // Fixes the arguments that the items share, so each call names only the parent, caption, tag
    // and click handler. A caption of a single hyphen makes a separator.
    auto item = [&](TMenuItem* parent, const QString& caption, int tag, TNotifyEvent click) {
        return PolyxNewMenuItem(m, parent, caption, false, tag, QString(), hc, click, true, false, 0);
    };
    FFilterMenu = item(m->Items(), QStringLiteral("&Filters"), 0, {});
    item(FFilterMenu, QStringLiteral("Show &All"), 0, [this](TComponent*) { ProcessShowAllFilterClick(); });
    item(FFilterMenu, QStringLiteral("&Toggle"), 0, [this](TComponent*) { ProcessToggleFilterClick(); });
    item(FFilterMenu, QStringLiteral("Show &None"), 0, [this](TComponent*) { ProcessShowNoneFilterClick(); });
    item(FFilterMenu, QStringLiteral("-"), 0, {});
    FShowStringsItem = item(FFilterMenu, QStringLiteral("Show Only &Strings"), 0,
                            [this](TComponent*) { ProcessShowStringFilterClick(); });
    item(FFilterMenu, QStringLiteral("-"), 0, {});
    FColumnMenu = item(m->Items(), QStringLiteral("&Columns"), 0, {});
    item(FColumnMenu, QStringLiteral("Show &All"), 0, [this](TComponent*) { ProcessShowAllColumnClick(); });
    item(FColumnMenu, QStringLiteral("&Toggle"), 0, [this](TComponent*) { ProcessToggleColumnClick(); });
    item(FColumnMenu, QStringLiteral("Show &None"), 0, [this](TComponent*) { ProcessShowNoneColumnClick(); });
    item(FColumnMenu, QStringLiteral("-"), 0, {});
    // Counted once the fixed entries are in place, 6 under Filters and 4 under Columns. Adding a
    // fixed entry below these lines would leave it out of the counts, which are also kept in the
    // Tag of each submenu.
    d->filterFixed = FFilterMenu->Count();
    d->columnFixed = FColumnMenu->Count();
    FFilterMenu->Tag = d->filterFixed;
    FColumnMenu->Tag = d->columnFixed;
    FEditMenu = item(m->Items(), QStringLiteral("&Edit"), 0, {});
    FRepositoryMenu = item(m->Items(), QStringLiteral("&Repository"), 0, {});
    item(FRepositoryMenu, QStringLiteral("&Add strings to repository"), 0, [this](TComponent*) { AddStringsToRep(); });
    item(FRepositoryMenu, QStringLiteral("&Get strings from repository"), 0,
         [this](TComponent*) { GetStringsFromRep(); });
    FFontMenu = item(m->Items(), QStringLiteral("F&ont"), 0, {});
    item(m->Items(), QStringLiteral("-"), 0, {});

    // The grid's context menu shows this model; it is prepared first.
    auto* qmenu = new QMenu(this);
    d->popupBinder = new kx::QtMenuBinder(FPopupMenu, qmenu);
    // The order matters: the model is brought up to date first, and only then is the Qt menu
    // rebuilt from it. The other way round, the user would see the state of the previous opening.
    QObject::connect(qmenu, &QMenu::aboutToShow, this, [this] {
        PolyxGridPopupMenuPopup();
        if (d->popupBinder) d->popupBinder->Rebuild();
    });
    FGrid->PopupMenu = qmenu;

    FTextLabelsMenu = new TPopupMenu(nullptr);
    auto* labels = PolyxNewMenuItem(FTextLabelsMenu, FTextLabelsMenu->Items(), QString(), false, 0,
                                    QStringLiteral("TextLabels1"), 0, {}, true, false, 0);
    // The item is created without caption or click handler because it is tied to the action
    // instead.
    labels->SetAction(Action(QStringLiteral("ToggleTextLabels")));
}

// ---- commands --------------------------------------------------------------------------------------

void TPolyxTranslatorForm::doCopyCommand(const std::function<void(int row)>& perRow)
{
    // With a range selection the command runs on each row that is both selected and shown, so rows
    // hidden by a filter stay untouched. Without one it runs on the current row alone. Counting
    // starts at 1 because row 0 is the header.
    if (FGrid->IsRangeSelectOn()) {
        FGrid->BeginUpdate();
        try {
            for (int r = 1; r < FGrid->RowCount(); ++r)
                if (FGrid->Model()->GetSelected(r) && FGrid->GetShowRow(r)) perRow(r);
        } catch (...) {
            // Ends the update before passing the exception on; otherwise the grid would be left
            // inside BeginUpdate.
            FGrid->EndUpdate(true);
            throw;
        }
        FGrid->EndUpdate(true);
    } else {
        FGrid->TurnOffEditors(true);
        perRow(FGrid->Row());
        FGrid->PolyxInvalidateRow(FGrid->Row());
        // The command has changed the item underneath the cell, so the remembered old value is
        // read again to match what the cell now holds.
        FGrid->OldValue = FGrid->GetCells(FGrid->Col(), FGrid->Row());
    }
}

void TPolyxTranslatorForm::CopyPrevXlatExecute()
{
    doCopyCommand([this](int row) {
        IPtr<IPolyxNotesItem> item;
        if (!GetItem(row, item)) return;
        // Only entry 0 of the previous translations is used. A row with no entries, or with an
        // empty one, keeps both its text and its status.
        const QString prev = item->GetPrevCount() > 0 ? item->GetPrevXlatText(0) : QString();
        if (!prev.isEmpty()) {
            item->SetXlatText(prev);
            item->SetStatus(TranslatedStatus);
        }
        DoIdle(row);
    });
}

void TPolyxTranslatorForm::CopyOrigExecute()
{
    doCopyCommand([this](int row) {
        IPtr<IPolyxNotesItem> item;
        if (!GetItem(row, item)) return;
        if (!item->GetOrigText().isEmpty()) {
            item->SetXlatText(item->GetOrigText());
            // The copied text is still in the source language, so the row counts as untranslated
            // and FindNextExecute will still stop at it.
            item->SetStatus(rsUnTranslated);
        }
        DoIdle(row);
    });
}

void TPolyxTranslatorForm::ChangeToXlatExecute()
{
    doCopyCommand([this](int row) {
        IPtr<IPolyxNotesItem> item;
        if (!GetItem(row, item)) return;
        // Rows marked unused keep that status, even when they lie inside the selected range.
        if (item->GetStatus() != rsUnused) item->SetStatus(TranslatedStatus);
        DoIdle(row);
    });
}

void TPolyxTranslatorForm::CopyPrevLineExecute()
{
    const int col = EnumToCol(idColCurr);
    const int row = FGrid->Row();
    // Takes the nearest visible row above, not simply row - 1. With row 4 filtered out, the
    // command on row 5 copies from row 3. A result below 1 means there is no line to copy from.
    const int above = FGrid->PrevVisibleRow(row);
    if (col < 1 || row < 1 || above < 1) return;
    FGrid->SetCells(col, row, FGrid->GetCells(col, above));
}

// Searches from the row below the current one to the end, then, if the user agrees, once more from
// the top. With 10 grid rows and the cursor on row 6 it tries 7 to 9, asks, and then tries 1 to 9.
// The second pass includes the starting row, so that row is found if it is the only one left.
void TPolyxTranslatorForm::FindNextExecute()
{
    if (!FGrid->HasData) return;
    bool wrapped = false;
    int row = FGrid->Row() + 1;
    for (;;) {
        for (; row < FGrid->RowCount(); ++row) {
            TResStatus status;
            if (FGrid->GetShowRow(row) && StatusToEnum(row, status) && status == rsUnTranslated) {
                // Keeps the current column but never selects column 0.
                FGrid->CellSelect(std::max(FGrid->Col(), 1), row);
                return;
            }
        }
        // The flag limits the search to two passes; without it the question would come back
        // endlessly when nothing is untranslated.
        if (wrapped) {
            ShowInformation(sNoMoreUntranslated, mbOK);
            return;
        }
        if (ShowInformation(sNoUntranslatedRestart, mbYesNo) != mrYes) return;
        wrapped = true;
        row = 1;
    }
}

void TPolyxTranslatorForm::SelectAllExecute() { FGrid->SelectAllRows(); }

void TPolyxTranslatorForm::ShowMultiLineEditExecute()
{
    ShowMultilineDlg(windowTitle(), FGrid, EnumToCol(idColOrig), EnumToCol(idColCurr), EnumToCol(idColId),
                     [this] { DoIdle(-1); });
}

void TPolyxTranslatorForm::ShowSettingsActionExecute()
{
    // A current cell that does not pass its check keeps the menu closed, so the user stays on the
    // cell.
    if (!FGrid->IsCurrCellOk()) return;
    FGrid->TurnOffEditors(true);
    FGrid->CancelMove(true);
    if (!FGrid->PopupMenu) return;
    QWidget* button = FToolBar->widgetForAction(d->qactions.value(Action(QStringLiteral("ShowSettingsAction"))));
    // Opens the menu at the lower left corner of its button, or at the form's top left corner when
    // the tool bar has no widget for the action.
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : mapToGlobal(QPoint(0, 0));
    FGrid->PopupMenu->popup(at);
}

void TPolyxTranslatorForm::ToggleTextLabelsExecute()
{
    TAction* a = Action(QStringLiteral("ToggleTextLabels"));
    a->SetChecked(!a->Checked());
    if (a->Checked()) {
        // The icon height is saved before the style changes, so that switching the labels off can
        // restore the same size.
        FButtonHeightHold = FToolBar->iconSize().height();
        FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        for (QAction* q : FToolBar->actions()) q->setToolTip(QString());
    } else {
        FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        FToolBar->setIconSize(QSize(FButtonHeightHold, FButtonHeightHold));
        // The hints are read back from the actions, because switching the labels on overwrote the
        // buttons' own copies.
        for (auto it = d->qactions.begin(); it != d->qactions.end(); ++it) it.value()->setToolTip(it.key()->Hint());
    }
    FGrid->UpdateGrid();
}

void TPolyxTranslatorForm::EditResetExecute()
{
    for (int c = 0; c < FGrid->ColCount(); ++c) {
        const QString header = FGrid->Model()->GetCells(c, 0);
        // A column with a header is made as wide as its text. One without is sized for row
        // numbers, with room for at least five digits: 120 rows still get the width of 00000,
        // while a seven-digit row count widens it.
        const int w = !header.isEmpty() ? TextWidthOf(header)
                                        : std::max(TextWidthOf(QStringLiteral("00000")),
                                                   TextWidthOf(QString::number(FGrid->RowCount())));
        if (c >= 1) FGrid->ShowColumn(c);
        FGrid->SetColWidth(c, w);
    }
    if (FGrid->HasData)
        for (int r = 1; r < FGrid->RowCount(); ++r)
            if (FGrid->GetShowRow(r)) FGrid->Model()->SetRowHeight(r, FGrid->Model()->DefaultRowHeight());
    ResetFilters();
}

void TPolyxTranslatorForm::FileSaveExecute()
{
    TAction* a = Action(QStringLiteral("FileSave"));
    // The enabled state may be out of date, for example after an edit made since the last update,
    // so it is recomputed before it decides whether to save.
    a->Update();
    if (a->Enabled()) SaveToFile();
}

// Derives the enabled states from the grid and the manager in one go. EditCut, EditCopy,
// EditPaste, EditFindInFiles, EditReset, ShowSettingsAction and ToggleTextLabels are not touched
// here and keep the state they have.
void TPolyxTranslatorForm::ActionListUpdate()
{
    const bool data = FMgr && FGrid->HasData;
    // Staying at 0 without data also switches off every command below that requires a shown row.
    const int shown = data ? FGrid->UnfilteredRowCount() : 0;
    const int row = FGrid->Row();
    const bool range = FGrid->IsRangeSelectOn();
    auto set = [this](const char* name, bool on) { Action(QString::fromLatin1(name))->SetEnabled(on); };
    const int prevCol = EnumToCol(idColPrevCurr);
    set("CopyPrevXlat", shown > 0 && row >= 1 && prevCol >= 0 && !FGrid->Model()->GetCells(prevCol, row).isEmpty());
    set("CopyOrig", shown > 0);
    bool toXlat = false;
    // Tells whether a row has one of the statuses that enable the change to translated. A row
    // whose status cannot be read counts as no.
    auto open = [this](int r) {
        TResStatus s;
        return StatusToEnum(r, s)
               && (s == rsUnTranslated || s == rsUnused || s == rsHold || s == rsDoNotTranslate || s == rsEgged);
    };
    if (shown > 0) {
        // One qualifying row in the range is enough, so the loop stops at the first. Selected rows
        // hidden by a filter are ignored, as in doCopyCommand.
        if (range) {
            for (int r = 1; r < FGrid->RowCount() && !toXlat; ++r)
                if (FGrid->Model()->GetSelected(r) && FGrid->GetShowRow(r) && open(r)) toXlat = true;
        } else {
            toXlat = open(row);
        }
    }
    set("ChangeToXlat", toXlat);
    set("CopyPrevLine", data && !range && shown > 1 && row >= 1 && FGrid->PrevVisibleRow(row) >= 1);
    set("FindNext", data && !range && shown > 1);
    set("SelectAll", data && shown > 0);
    set("FileSave", FMgr && IsDirty());
    set("EditFind", data && FMgr->GetCount() > 0);
    // The multi-line editor needs the translation column to exist and to be visible, so hiding
    // that column disables the command.
    const int xlatCol = EnumToCol(idColCurr);
    set("ShowMultiLineEdit", data && shown > 0 && xlatCol >= 1 && FGrid->GetShowCol(xlatCol));
}
