// The multi-line editor over a grid offscreen: previous and next with
// clamping, Save only after a change, write-back through the grid's
// validation, "<empty>" in the information list, the caption, and a font
// change stored as the translation language's grid font.
#include "translationkernel/PolyxMultiLineDlg.h"

#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridFont.h"

#include "loom/Dialogs.h"
#include "loom/Fonts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <list>
#include <map>

#include "tests/KernelTestSupport.h"

namespace {

// Columns: 1 id, 2 original, 3 translation, 4 comment, 5 note.
class MultiLineTest : public ::testing::Test {
protected:
    // Lays out one header row and three data rows. Grid rows 1 to 3 map to indexes 0 to 2 of
    // rows_, so an edit made on grid row 1 later shows up as written_[0]. The dialog is set up
    // last, because it starts from the cell the grid has selected.
    void SetUp() override
    {
        kx::DialogScript::clear();
        // Column 0 is the running number and has no entry here, so grid column c is found at index
        // c - 1: the translation in column 3 is the third string. The first row has an empty
        // comment and the second an empty note, which the information list test relies on.
        rows_ = {{"Form1.A", "Hello", "Hallo", "", "n1"},
                 {"Form1.B", "World", "Welt", "c2", ""},
                 {"Form1.C", "Bye", "Tschüss", "c3", "n3"}};
        grid_ = std::make_unique<TPolyxGrid>();
        auto* defs = grid_->Model()->ColDefList();
        defs->Add("index", "#", "", stInteger, {}, 0, sdNone, etNone, SyncNull, LCIDDefault);
        defs->Add("id", "Id", "", stString, {}, 1, sdNone, etNone, SyncId, LCIDDefault);
        defs->Add("orig", "Original", "", stString, {}, 2, sdNone, etNone, SyncOrigText, LCIDOrig);
        defs->Add("xlat", "Translation", "", stString, {}, 3, sdNone, etEditor, SyncCurrText, LCIDXlat);
        defs->Add("comment", "Comment", "", stString, {}, 4, sdNone, etEditor, SyncNull, LCIDComment);
        defs->Add("note", "Note", "", stString, {}, 5, sdNone, etNone, SyncNull, LCIDDefault);
        grid_->SetColCount(6);
        grid_->SetRowCount(4);
        for (int i = 0; i < 3; ++i) grid_->Model()->AddRowDef(i, i + 1, 0, i + 1, {});
        // Row 0 answers with the column captions, which the dialog's caption and the list header
        // show again. The check on GetMgrIndex keeps a row without a data index from reaching into
        // rows_, and column 0 leaves v as it came.
        grid_->Model()->OnGetCellValue = [this](int col, int row, QString& v) {
            if (row == 0) v = grid_->ColDefs()->GetColDef(col)->GetCaption();
            else if (col >= 1 && grid_->Model()->GetMgrIndex(row) >= 0)
                v = QString::fromUtf8(rows_[grid_->Model()->GetMgrIndex(row)][col - 1]);
        };
        // Stores the new value twice: in written_ for the tests to inspect, and in rows_ so that a
        // later read of the cell returns it. Without the second, refilling the memos would bring
        // the old text back.
        grid_->Model()->OnSetCellValue = [this](int col, int row, const QString& v) {
            written_[grid_->Model()->GetMgrIndex(row)][col] = v;
            rows_[grid_->Model()->GetMgrIndex(row)][col - 1] = strings_.emplace_back(v.toStdString()).c_str();
        };
        grid_->Model()->SetOrigLCID(0x409);
        grid_->Model()->SetXlatLCID(0x407);
        grid_->resize(600, 300);
        grid_->show();
        // A failed ASSERT in SetUp keeps the test body from running, so no test starts from a
        // wrong row.
        ASSERT_TRUE(grid_->CellSelect(3, 1));
        dlg_ = std::make_unique<TfrmPolyxMultiLineDlg>();
        // The numbers are the original, translation and id columns. The callback just counts,
        // which lets a test see that moving between rows calls it.
        dlg_->Setup(QStringLiteral("Editor"), grid_.get(), 2, 3, 1, [this] { ++idle_; });
    }
    void TearDown() override { kx::DialogScript::clear(); }

    // Holds bare pointers, which point either to string literals or into strings_. Text put here
    // must live at least as long as the grid can ask for it.
    std::vector<std::vector<const char*>> rows_;
    // Owns the text of written cells. It has to be a list: emplace_back on a vector could move
    // short strings and leave the pointers in rows_ dangling.
    std::list<std::string> strings_;
    // Keyed by data index, then column. Reading a missing entry with [] creates it, so a check
    // that nothing was written must come before such reads.
    std::map<int, std::map<int, QString>> written_;
    std::unique_ptr<TPolyxGrid> grid_;
    std::unique_ptr<TfrmPolyxMultiLineDlg> dlg_;
    int idle_ = 0;
};

// Replaces the memo's text as typing does (the memo counts it as a change).
void typeText(QPlainTextEdit* memo, const QString& text)
{
    // Inserting over a selection marks the document as modified, whereas setPlainText would reset
    // that flag and Save would stay disabled.
    memo->selectAll();
    memo->insertPlainText(text);
}

} // namespace

// Walks rows 1, 2, 3 and then tries to go past the end, with a typed change on the first and last
// row, so both an ordinary move and a clamped one have something to write back.
TEST_F(MultiLineTest, PreviousAndNextWriteBackAndStayInsideTheRows)
{
    EXPECT_EQ(dlg_->OrigMemo()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(dlg_->XlatMemo()->toPlainText(), QStringLiteral("Hallo"));
    EXPECT_FALSE(dlg_->PreviousAction()->isEnabled());
    EXPECT_TRUE(dlg_->NextAction()->isEnabled());
    EXPECT_FALSE(dlg_->SaveAction()->isEnabled());
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Id - Form1.A"));

    typeText(dlg_->XlatMemo(), QStringLiteral("Hallo\nzusammen"));
    EXPECT_TRUE(dlg_->SaveAction()->isEnabled());
    dlg_->Next();
    EXPECT_EQ(written_[0][3], QStringLiteral("Hallo\nzusammen"));
    EXPECT_EQ(grid_->Row(), 2);
    EXPECT_EQ(dlg_->XlatMemo()->toPlainText(), QStringLiteral("Welt"));
    EXPECT_FALSE(dlg_->SaveAction()->isEnabled()); // also after moving
    dlg_->Next();
    EXPECT_EQ(grid_->Row(), 3);
    EXPECT_FALSE(dlg_->NextAction()->isEnabled());
    typeText(dlg_->XlatMemo(), QStringLiteral("Ciao"));
    dlg_->Next(); // clamped: written back, the memos stay
    EXPECT_EQ(grid_->Row(), 3);
    EXPECT_EQ(written_[2][3], QStringLiteral("Ciao"));
    EXPECT_EQ(dlg_->XlatMemo()->toPlainText(), QStringLiteral("Ciao"));
    // Three calls of Next must reach the callback at least three times; a lower bound leaves the
    // dialog free to call it more often.
    EXPECT_GE(idle_, 3);
}

TEST_F(MultiLineTest, ARefusedWriteBackKeepsTheRowAndTheChange)
{
    // The validator gets no value, just the position, and reads the cell from the model. The typed
    // text must therefore be readable there when it runs: judged on the old "Hallo", the empty
    // text would pass.
    grid_->ColDefs()->GetColDef(3)->SetValidate(
        [](TPolyxGridModel* m, int col, int row) { return !m->GetCells(col, row).isEmpty(); });
    typeText(dlg_->XlatMemo(), QString());
    dlg_->Next();
    EXPECT_EQ(grid_->Row(), 1);
    // The modified flag has to survive the refusal, since it is what makes the next attempt write
    // again.
    EXPECT_TRUE(dlg_->XlatMemo()->document()->isModified());
    EXPECT_TRUE(dlg_->SaveAction()->isEnabled());
    typeText(dlg_->XlatMemo(), QStringLiteral("Servus"));
    dlg_->Next();
    EXPECT_EQ(grid_->Row(), 2);
}

TEST_F(MultiLineTest, TheInformationListShowsEmptyAdditionalCellsAsEmptyMarks)
{
    const QTreeWidgetItem* item = dlg_->InfoList()->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    // Columns 4 and 5 are the additional cells. On row 1 the comment is empty and stays blank,
    // being the first of them; on row 2 the note is empty and gets the mark.
    EXPECT_EQ(item->text(0), QString()); // the first additional cell as it is
    EXPECT_EQ(item->text(1), QStringLiteral("n1"));
    dlg_->Next();
    item = dlg_->InfoList()->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("c2"));
    EXPECT_EQ(item->text(1), QStringLiteral("<empty>"));
    EXPECT_EQ(dlg_->InfoList()->headerItem()->text(1), QStringLiteral("Note"));
}

TEST_F(MultiLineTest, WithoutAnIdColumnTheCaptionIsPlain)
{
    // An id column of -1 means there is none, so the caption has no cell to name. The idle
    // callback may be empty as well.
    dlg_->Setup(QStringLiteral("Editor"), grid_.get(), 2, 3, -1, {});
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Multi-line Editor"));
}

TEST_F(MultiLineTest, AFontChangeBecomesTheTranslationLanguagesGridFont)
{
    ASSERT_NE(PolyxGridFonts, nullptr);
    QFont font(QStringLiteral("DejaVu Serif"), 13);
    dlg_->ApplyFont(font, false);
    // IndexOf gives -1 for a language without an entry, so this is asserted before GetFont is used
    // on it.
    ASSERT_NE(PolyxGridFonts->IndexOf(0x407), -1);
    EXPECT_EQ(PolyxGridFonts->GetFont(0x407)->Name, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(PolyxGridFonts->GetFont(0x407)->Size, 13);
    EXPECT_EQ(grid_->ColDefs()->GetColDef(3)->GetFont()->Name, QStringLiteral("DejaVu Serif"));
}

TEST_F(MultiLineTest, AFixedTranslationColumnOpensNothing)
{
    // The fixture's own dialog goes first, leaving the grid to the one that ShowMultilineDlg
    // opens.
    dlg_.reset();
    // Column 0 is fixed and cannot be the translation column, so the call returns without asking.
    // The second call names column 3 and does open the dialog, which the scripted Cancel ends.
    ShowMultilineDlg(QStringLiteral("Editor"), grid_.get(), 2, 0, 1);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    kx::DialogScript::push(mrCancel);
    ShowMultilineDlg(QStringLiteral("Editor"), grid_.get(), 2, 3, 1);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_FALSE(grid_->InMultipleLineEditor);
}

TEST_F(MultiLineTest, AWriteBackReportsAChangedCellOnceAndLeavesAnUnchangedOneAlone)
{
    // Pairs are column, then grid row. The edit on the second data row is thus reported as {3, 2},
    // while written_ files it under index 1.
    std::vector<std::pair<int, int>> reported;
    grid_->OnCellValueChangedEvent = [&](int col, int row) { reported.emplace_back(col, row); };
    dlg_->Next(); // nothing typed: nothing written, nothing reported
    EXPECT_TRUE(written_.empty());
    EXPECT_TRUE(reported.empty());
    typeText(dlg_->XlatMemo(), QStringLiteral("Welt\nweit"));
    dlg_->Previous();
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_EQ(written_[1][3], QStringLiteral("Welt\nweit"));
    EXPECT_EQ(grid_->Row(), 1);

    // A cell that breaks lines with CR LF keeps doing so.
    rows_[0][2] = "eins\r\nzwei";
    // The cell was changed behind the dialog's back, so the memos must be reloaded before editing.
    // The memo hands out plain LF; the write-back turns "one\ntwo" into "one\r\ntwo" because the
    // cell it replaces used CR LF.
    dlg_->FillMemos();
    typeText(dlg_->XlatMemo(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(dlg_->WriteBack());
    EXPECT_EQ(written_[0][3], QStringLiteral("one\r\ntwo"));
}

TEST_F(MultiLineTest, NextPassesOverHiddenRows)
{
    // With row 2 hidden, Next goes from 1 to 3 and Previous from 3 back to 1; a step of one would
    // land on the hidden row.
    grid_->SetShowRow(2, false);
    dlg_->Next();
    EXPECT_EQ(grid_->Row(), 3);
    EXPECT_EQ(dlg_->OrigMemo()->toPlainText(), QStringLiteral("Bye"));
    dlg_->Previous();
    EXPECT_EQ(grid_->Row(), 1);
}

TEST_F(MultiLineTest, TilingAndWordWrapSwitchTheirActions)
{
    EXPECT_FALSE(dlg_->TiledAcross());
    // The action for the current layout is the disabled one, so the two actions swap state when
    // the tiling changes.
    EXPECT_FALSE(dlg_->TileDownAction()->isEnabled());
    EXPECT_TRUE(dlg_->TileAcrossAction()->isEnabled());
    dlg_->TileAcrossAction()->trigger();
    EXPECT_TRUE(dlg_->TiledAcross());
    EXPECT_TRUE(dlg_->TileDownAction()->isEnabled());
    EXPECT_FALSE(dlg_->TileAcrossAction()->isEnabled());
    dlg_->Setup(QStringLiteral("Editor"), grid_.get(), 2, 3, 1, {});
    EXPECT_FALSE(dlg_->TiledAcross()); // every showing starts tiled down

    EXPECT_TRUE(dlg_->WordWrap());
    dlg_->WordWrapAction()->trigger();
    EXPECT_FALSE(dlg_->WordWrap());
    EXPECT_EQ(dlg_->OrigMemo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(dlg_->XlatMemo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The other direction: setting the wrap from code has to carry the action's check mark along,
    // or the button and the memos would disagree.
    dlg_->SetWordWrap(true);
    EXPECT_TRUE(dlg_->WordWrapAction()->isChecked());
    EXPECT_EQ(dlg_->XlatMemo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    EXPECT_EQ(dlg_->PreviousAction()->toolTip(), QStringLiteral("Previous row"));
    EXPECT_EQ(dlg_->SaveAction()->toolTip(), QStringLiteral("Save (Alt+Enter)"));
    auto* bar = dlg_->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(dlg_->SaveAction()));
    ASSERT_NE(button, nullptr);
    dlg_->ToggleTextLabels();
    EXPECT_TRUE(dlg_->TextLabels());
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The Save button is measured against the longer label of another action, which shows that its
    // width does not come from its own text. Hiding the labels must drop the minimum again.
    EXPECT_GE(button->minimumWidth(), bar->fontMetrics().horizontalAdvance(QStringLiteral("Previous row")));
    dlg_->ToggleTextLabels();
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(button->minimumWidth(), 0);
}

TEST_F(MultiLineTest, TheFocusedSideShowsInTheStatusBarAndChoosesTheFontLanguage)
{
    ASSERT_NE(PolyxGridFonts, nullptr);
    dlg_->show();
    dlg_->activateWindow();
    // Activation and focus changes arrive as events, so they are processed before hasFocus is
    // asked. A platform that gives no focus skips the test instead of failing it.
    QApplication::processEvents();
    dlg_->OrigMemo()->setFocus();
    QApplication::processEvents();
    if (!dlg_->OrigMemo()->hasFocus()) GTEST_SKIP() << "the platform gives the dialog no focus";
    EXPECT_TRUE(dlg_->InOriginal());
    EXPECT_EQ(dlg_->Panel(3)->text(), QStringLiteral("Read only"));
    EXPECT_EQ(dlg_->Panel(1)->frameShadow(), QFrame::Raised);
    EXPECT_EQ(dlg_->OrigLabel()->palette().color(QPalette::WindowText), dlg_->palette().color(QPalette::Highlight));
    dlg_->OrigMemo()->moveCursor(QTextCursor::End);
    EXPECT_EQ(dlg_->Panel(1)->text(), QStringLiteral("Original: 1:6"));

    // The font dialog, answered through the dialog service, serves the
    // focused original side.
    kx::DialogAnswer answer;
    // The answer is queued before the action is triggered. Its onForm hook picks the font in the
    // dialog before mrOk is returned, and the cast ignores a form of another class.
    answer.result = mrOk;
    answer.onForm = [](QWidget* form) {
        if (auto* d = qobject_cast<QFontDialog*>(form))
            d->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono"), 15));
    };
    kx::DialogScript::push(answer);
    dlg_->FontAction()->trigger();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(PolyxGridFonts->GetFont(0x409)->Name, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(PolyxGridFonts->GetFont(0x409)->Size, 15);
    EXPECT_EQ(dlg_->OrigMemo()->font().pointSize(), 15);

    dlg_->XlatMemo()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(dlg_->InOriginal());
    EXPECT_TRUE(dlg_->Panel(3)->text().isEmpty());
    EXPECT_EQ(dlg_->Panel(2)->frameShadow(), QFrame::Raised);

    // Esc closes with Cancel; what was written back stays.
    typeText(dlg_->XlatMemo(), QStringLiteral("Hallo Welt"));
    // Sent straight to the memo, as a user's key would arrive there. Alt+Enter writes the text
    // back and ends the dialog with mrOk.
    QKeyEvent altEnter(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
    QCoreApplication::sendEvent(dlg_->XlatMemo(), &altEnter);
    EXPECT_EQ(dlg_->result(), mrOk);
    EXPECT_EQ(written_[0][3], QStringLiteral("Hallo Welt"));
    // Shown again so that Esc has an open dialog to close and the visibility check means
    // something.
    dlg_->show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg_->XlatMemo(), &esc);
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->result(), mrCancel);
    EXPECT_FALSE(grid_->InMultipleLineEditor);
}

TEST_F(MultiLineTest, AFontOfAColumnWithoutALanguageChangesTheDefaultFontInMemory)
{
    ASSERT_NE(PolyxGridDefaultFont, nullptr);
    // The default font is global and other tests share it, so a copy is kept and assigned back at
    // the end. The checks in between use EXPECT, which does not return early and skip that step.
    const TFont saved = *PolyxGridDefaultFont;
    dlg_->Setup(QStringLiteral("Editor"), grid_.get(), 2, 4, 1, {}); // the comment column
    const int languages = PolyxGridFonts->Count();
    dlg_->ApplyFont(QFont(QStringLiteral("DejaVu Serif"), 17), false);
    EXPECT_EQ(PolyxGridDefaultFont->Size, 17);
    EXPECT_EQ(PolyxGridFonts->Count(), languages); // no language font was added
    PolyxGridDefaultFont->Assign(saved);
}
