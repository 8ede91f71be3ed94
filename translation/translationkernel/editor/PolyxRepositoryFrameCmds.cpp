// The repository editor's grid commands: copy, edit, font, hide and delete
// a language, the grid's pop-up menu, the language tool bar, text labels
// on the file tool bar, and opening another repository file.
#include "translationkernel/PolyxRepositoryFrame.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "loom/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace polyxrepcmds {

// An Exception carries its text as a QString in Message(); any other std::exception has its what()
// bytes decoded as UTF-8.
void showRepositoryError(const std::exception& e)
{
    const auto* ex = dynamic_cast<const Exception*>(&e);
    MessageDlg(ex ? ex->Message() : QString::fromUtf8(e.what()), mtError, mbOK);
}

QString langName(const QString& tag) { return LCIDToLangName(LangTagToLCID(tag)); }

} // namespace polyxrepcmds

using namespace polyxrepcmds;

// Grid, FileToolBar, LangToolBar, actFind and actFindNext must exist before this runs: it only
// uses them, and the pop-up menu takes the two find actions in among the ones made here. Run it
// once per frame, as each run makes a new set of actions and menus.
void TRepositoryFrame::createGridCommands()
{
    // Every action is added to the frame itself, so its shortcut works while the focus is in the
    // frame or in one of its children, such as the grid, and leaves the key alone elsewhere in the
    // window.
    auto action = [this](const QString& caption, const QString& hint, const QKeySequence& key, auto slot) {
        auto* a = new QAction(caption, this);
        a->setToolTip(hint);
        if (!key.isEmpty()) a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    // The host's help system answers for help context 7201; without one
    // the command has nothing to show.
    actHelp = action(QStringLiteral("&Help"), QStringLiteral("Help"), QKeySequence(Qt::Key_F1), [] {});
    actCopyCell = action(QStringLiteral("&Copy"), QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                         [this] { CopyCell(); });
    actEdit =
        action(QStringLiteral("&Edit"), QStringLiteral("Edit"), QKeySequence(Qt::Key_F2), [this] { EditRepository(); });
    actChangeFont = action(QStringLiteral("F&ont"), QStringLiteral("Font"), {}, [this] { ChangeFont(); });
    actHideColumn = action(QStringLiteral("&Hide"), QStringLiteral("Hide"), {}, [this] { HideCurrentColumn(); });
    actDeleteLang = action(QStringLiteral("&Delete"), QStringLiteral("Delete language"), {}, [this] { DeleteLang(); });
    GridPopupMenu = new QMenu(this);
    for (QAction* a : {actCopyCell, actEdit, actChangeFont, actFind, actFindNext, actHideColumn, actDeleteLang})
        GridPopupMenu->addAction(a);
    connect(GridPopupMenu, &QMenu::aboutToShow, this, [this] { PreparePopup(); });
    Grid->OnPopup = [this](const QPoint& at) {
        PreparePopup();
        GridPopupMenu->popup(at);
    };
    // The grid reports here when columns are moved, hidden, shown or rebuilt, so the language
    // buttons follow the columns. FRebuilding suspends this while a button click is itself
    // changing a column.
    Grid->OnColumnsChanged = [this] { RebuildLangToolBar(); };

    TextLabelsPopup = new QMenu(this);
    actTextLabels = TextLabelsPopup->addAction(QStringLiteral("Text &Labels"));
    actTextLabels->setCheckable(true);
    connect(actTextLabels, &QAction::toggled, this, [this](bool on) { SetTextLabels(on); });
    FileToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FileToolBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TextLabelsPopup->popup(FileToolBar->mapToGlobal(at)); });

    LangToolBar->SetCaption(QStringLiteral("Language"));
    LangToolBar->OnButtonClick = [this](TPolyxToolBar*, int index, bool&) { LangButtonClick(index); };
}

// While a cell is being edited only the text selected in its editor is copied; with nothing
// selected the clipboard keeps what it has. Otherwise the whole text of the current cell is
// copied.
void TRepositoryFrame::CopyCell()
{
    if (auto* editor = Grid->Editing() ? Grid->Editor() : nullptr) {
        if (editor->hasSelectedText()) QApplication::clipboard()->setText(editor->selectedText());
        return;
    }
    if (Grid->Empty() || !Grid->currentIndex().isValid()) return;
    QApplication::clipboard()->setText(Grid->Model()->data(Grid->currentIndex(), Qt::DisplayRole).toString());
}

void TRepositoryFrame::EditRepository()
{
    if (!Grid->Empty() && Grid->currentIndex().isValid()) Grid->edit(Grid->currentIndex());
}

// The font belongs to the language of the current column and is looked up by LCID. Without a
// current cell column() is -1, which the max turns into column 0.
void TRepositoryFrame::ChangeFont()
{
    if (Grid->Empty() || !PolyxGridFonts) return;
    const int col = std::max(0, Grid->currentIndex().column());
    const std::uint32_t lcid = LangTagToLCID(Grid->Model()->LangTag(col));
    QFontDialog dialog(PolyxGridFonts->GetFont(lcid)->ToQFont(), this);
    dialog.setWindowTitle(QString(sPolyxGridFontDialogCaption).replace(QStringLiteral("%s"), LCIDToLangName(lcid)));
    if (ShowModalForm(&dialog) != mrOk) return;
    const QFont chosen = dialog.currentFont();
    TFont* f = PolyxGridFonts->Add(lcid);
    f->Name = chosen.family();
    // QFont returns -1 as the point size when the size was set in pixels; the stored size is then
    // left as it was.
    if (chosen.pointSize() > 0) f->Size = chosen.pointSize();
    f->Style = (chosen.bold() ? fsBold : 0u) | (chosen.italic() ? fsItalic : 0u)
               | (chosen.underline() ? fsUnderline : 0u) | (chosen.strikeOut() ? fsStrikeOut : 0u);
    // The font has already been changed in memory, so a failed save is reported but the grid goes
    // on to use the new font.
    try {
        PolyxGridFonts->Save(lcid);
    } catch (const std::exception& e) {
        showRepositoryError(e);
    }
    // Runs the handlers registered with the font list; the grid's own handler adjusts the row
    // height there.
    PolyxGridFonts->FontChanged();
    Grid->viewport()->update();
}

void TRepositoryFrame::HideCurrentColumn()
{
    if (Grid->ShownColCount() > 1) Grid->HideColumn(std::max(0, Grid->currentIndex().column()));
}

// Fixes the language the delete command will act on. DeleteLang reads FPopupLang and not the
// current column, so this must run before the command is chosen; if the column has no language the
// tag is empty and DeleteLang does nothing.
void TRepositoryFrame::PreparePopup()
{
    FPopupLang = Grid->Model()->LangTag(std::max(0, Grid->currentIndex().column()));
    actDeleteLang->setText(QStringLiteral("&Delete %1").arg(langName(FPopupLang)));
    actHideColumn->setEnabled(Grid->ShownColCount() > 1);
    actFind->setEnabled(!Grid->Empty());
}

void TRepositoryFrame::DeleteLang()
{
    if (FPopupLang.isEmpty()) return;
    if (MessageDlg(QStringLiteral("Delete '%1'?").arg(langName(FPopupLang)), mtConfirmation, mbYesNo) != mrYes) return;
    // The tag is copied and cleared before the deletion, so a second call without a new
    // PreparePopup stops at the first test.
    const QString lang = FPopupLang;
    FPopupLang.clear();
    // Text still in a cell editor is committed while its column exists.
    Grid->LeaveEditor();
    try {
        PolyxRepositoryGetRepository()->DeleteLang(lang);
    } catch (const std::exception& e) {
        showRepositoryError(e);
    }
    // Runs after a failure too, so the grid shows what the repository holds at that point.
    Grid->Refresh();
    UpdateStatusBar();
}

// Button i stands for entry i of VisualColumns(), hidden columns included, and LangButtonClick
// relies on that order. "All" comes last: with three languages the buttons are 0 to 2 and "All" is
// 3.
void TRepositoryFrame::RebuildLangToolBar()
{
    if (FRebuilding) return;
    FRebuilding = true;
    const QSignalBlocker block(LangToolBar);
    // The "All" index is dropped first, since it would point at a button that ClearButtons
    // removes.
    LangToolBar->SetAllOfTheAbove(-1);
    LangToolBar->ClearButtons();
    if (!Grid->Empty()) {
        bool all = true;
        for (int col : Grid->VisualColumns()) {
            const int b = LangToolBar->AddButton(langName(Grid->Model()->LangTag(col)));
            LangToolBar->Button(b)->setChecked(!Grid->isColumnHidden(col));
            all &= !Grid->isColumnHidden(col);
        }
        const int allButton = LangToolBar->AddButton(QStringLiteral("All"));
        LangToolBar->Button(allButton)->setChecked(all);
        LangToolBar->SetAllOfTheAbove(allButton);
    }
    LangToolBar->setVisible(!Grid->Empty());
    FRebuilding = false;
}

// The button has changed its state before this runs, so isChecked() tells what is wanted: down
// shows the column, up hides it. HideColumn returns false for the last column still shown.
void TRepositoryFrame::LangButtonClick(int index)
{
    const QList<int> cols = Grid->VisualColumns();
    if (index < 0 || index >= cols.size()) return; // "All": the tool bar presses the others
    QToolButton* button = LangToolBar->Button(index);
    const int col = cols[index];
    // The bar already shows the new state (and owns the clicked button):
    // it is not rebuilt here.
    FRebuilding = true;
    if (button && button->isChecked()) Grid->ShowColumn(col);
    else if (!Grid->HideColumn(col) && button) button->setChecked(true); // a refused hide stays down
    FRebuilding = false;
}

// When the action's toggled signal leads here the action already has the new state. A direct call
// sets it with signals blocked, since toggled would otherwise run this method a second time.
void TRepositoryFrame::SetTextLabels(bool on)
{
    if (actTextLabels->isChecked() != on) {
        const QSignalBlocker block(actTextLabels);
        actTextLabels->setChecked(on);
    }
    FileToolBar->setToolButtonStyle(on ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // Hints only while the captions are not shown.
    for (QAction* a : FileToolBar->actions())
        if (QWidget* w = FileToolBar->widgetForAction(a)) w->setToolTip(on ? QString() : a->toolTip());
    if (PolyxINTOptionProps) PolyxINTOptionProps->RepositoryTextLabels.SetValue(on);
}

bool TRepositoryFrame::OpenFile(const QString& fileName)
{
    IPtr<IPolyxRepository> repo = PolyxRepositoryGetRepository();
    // Name and modified flag are read before anything changes, because the catch block puts both
    // back when opening throws.
    const QString oldName = repo->GetFileName();
    const bool oldModified = repo->GetModified();
    try {
        // Loading replaces the content only when the whole file was read;
        // the open file itself is read again.
        if (PolyxCompareFileName(fileName, oldName) == 0) repo->SetFileName(QString());
        repo->SetFileName(fileName);
        PolyxRepositoryOpen();
    } catch (const std::exception& e) {
        showRepositoryError(e);
        repo->SetFileName(oldName);
        repo->SetModified(oldModified);
        Grid->Refresh();
        UpdateStatusBar();
        return false;
    }
    Open();
    return true;
}
