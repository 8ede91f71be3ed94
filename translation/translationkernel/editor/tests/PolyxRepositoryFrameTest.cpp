// The repository editor offscreen: rows in the sort language's order checked
// against the repository's indexes, edits in place looked up through the
// repository, find with whole words and a direction, region delete, the
// language tool bar and pop-up menu, dragging, the reopen keys, a file that
// fails to load, and a destroyed frame letting go of the repository.
#include "translationkernel/PolyxRepositoryFrame.h"
#include "translationkernel/PolyxINTOptionProp.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxStrs.h"

#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

// Drives one repository frame, built inside a host widget that only the drag test shows, against
// the repository that PolyxRepositoryGetRepository returns. The fixture empties that repository,
// creates the frame and only then adds two languages and four records, so the grid has to pick its
// content up from later changes. Tests change one side, call settle() so that pending events run,
// and compare the grid's model with the repository's own language index. Dialog answers are queued
// in DialogScript before the action that asks. Options and grid fonts are global and outlive a
// test unless it sets them back.
const QString EN = QStringLiteral("en-US");
const QString DE = QStringLiteral("de-DE");

// Holds the frame by raw pointer and deletes it in TearDown, before the repository is cleared, so
// the clearing does not have to be followed by a live grid.
class RepositoryFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogScript::clear();
        // Emptied before the repository is fetched and the frame is created, since the test that
        // loads files can leave this option naming a file in a temporary directory that no longer
        // exists.
        PolyxINTOptionProps->RepositoryFilename.SetValue(QString());
        repo_ = PolyxRepositoryGetRepository();
        repo_->Clear();
        frame_ = new TRepositoryFrame(&host_);
        frame_->FrameCreate();
        // English goes in first, so language index 0 and model column 0 are English, and 1 is
        // German. The literal column numbers in the tests rest on this order.
        repo_->AddLang(EN);
        repo_->AddLang(DE);
        // The records go in unsorted, and the two languages sort them differently: by English
        // apple, cherry, pear, plum, by German apple, pear, cherry, plum. A grid showing insertion
        // order, or the wrong language's order, fails the row checks.
        for (auto [en, de] :
             {std::pair{"pear", "Birne"}, {"apple", "Apfel"}, {"cherry", "Kirsche"}, {"plum", "Zwetschge"}}) {
            auto rec = repo_->AddRecord();
            rec->Put(EN, QString::fromLatin1(en));
            rec->Put(DE, QString::fromLatin1(de));
        }
        settle();
    }
    void TearDown() override
    {
        delete frame_;
        repo_->Clear();
        // Comes after Clear, so the next test starts from an unmodified repository whatever the
        // steps before did to the flag.
        repo_->SetModified(false);
        DialogScript::clear();
    }
    // Handles the events pending now and does not wait for new ones. Tests call it between a
    // repository change and the check of the grid.
    static void settle() { QCoreApplication::processEvents(); }
    // The grid's column of a language, top to bottom.
    QStringList column(int col) const
    {
        QStringList texts;
        // Reads by model column, so the result does not depend on whether the column is hidden or
        // has been moved in the header.
        auto* m = frame_->Grid->Model();
        for (int r = 0; r < m->rowCount(); ++r) texts << m->data(m->index(r, col), Qt::DisplayRole).toString();
        return texts;
    }
    // The same read from the repository's index of that language.
    QStringList indexOrder(int lang, bool ascending) const
    {
        QStringList texts;
        // The language is a position in GetLangs, and the same number picks the index, so the
        // texts come out in that language's sorted order.
        auto index = repo_->GetIndex(lang);
        for (int i = 0; i < index->GetCount(); ++i) texts << index->GetR(i)->Get(repo_->GetLangs()->GetLang(lang));
        // Descending order is the ascending index read backwards; there is no separate descending
        // index to compare with.
        if (!ascending) std::reverse(texts.begin(), texts.end());
        return texts;
    }
    QWidget host_;
    TRepositoryFrame* frame_ = nullptr;
    IPtr<IPolyxRepository> repo_;
};

} // namespace

TEST(RepositoryReopenTest, FortyFilesGiveThirtySixEntriesKeyedZeroToNineAndAToZ)
{
    QStringList files;
    // Forty paths are more than the 36 keys there are, ten digits and 26 letters, so files 36 to
    // 39 get no entry.
    for (int i = 0; i < 40; ++i) files << QStringLiteral("/r/f%1.tmx").arg(i);
    const QStringList captions = PolyxReopenCaptions(files);
    // Must be fatal, because the cases below read captions up to index 35.
    ASSERT_EQ(captions.size(), 36);
    // The cases sit on both sides of the change from digits to letters and at the end: 9 is the
    // last digit, 10 becomes A, and 35 is 10 + 25, so Z.
    const std::pair<int, const char*> cases[] = {
        {0, "&0 /r/f0.tmx"}, {9, "&9 /r/f9.tmx"}, {10, "&A /r/f10.tmx"}, {35, "&Z /r/f35.tmx"}};
    for (auto [i, text] : cases) EXPECT_EQ(captions[i], QString::fromLatin1(text));
}

TEST_F(RepositoryFrameTest, RowsFollowTheSortLanguageAndItsDirection)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    EXPECT_EQ(column(0), indexOrder(0, true));
    EXPECT_EQ(column(0), (QStringList{"apple", "cherry", "pear", "plum"}));
    g->SortBy(1);
    EXPECT_EQ(column(1), indexOrder(1, true));
    // English read in German order: Birne comes before Kirsche, so pear now stands before cherry.
    EXPECT_EQ(column(0), (QStringList{"apple", "pear", "cherry", "plum"}));
    g->SortBy(1);
    EXPECT_EQ(column(1), indexOrder(1, false)) << "the sort column again reverses";
    // The panel counts rows from one while the model counts from zero, so a current row 0 reads as
    // 1/4. The row is taken from the grid because this test does not fix which one is current.
    EXPECT_EQ(frame_->Panel0->text(), QStringLiteral("%1/4").arg(g->currentIndex().row() + 1));
}

TEST_F(RepositoryFrameTest, AnEditMovesItsRowAndTheSelectionFollows)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    g->setCurrentIndex(m->index(0, 0)); // apple
    // Kept as a reference to the record itself, since after the edit neither its text nor its row
    // can identify it.
    auto rec = g->CurrentRecord();
    ASSERT_TRUE(m->setData(m->index(0, 0), QStringLiteral("zucchini"), Qt::EditRole));
    settle();
    EXPECT_EQ(column(0), indexOrder(0, true));
    EXPECT_EQ(column(0).last(), QStringLiteral("zucchini"));
    // The new text sorts behind plum, so the record goes from row 0 to row 3 and the current index
    // has to go with it.
    EXPECT_EQ(g->currentIndex().row(), 3);
    EXPECT_EQ(g->CurrentRecord().get(), rec.get());

    // A change from outside (another editor) keeps the selection too.
    g->setCurrentIndex(m->index(1, 0)); // pear
    auto pear = g->CurrentRecord();
    repo_->GetRecord(0)->Put(EN, QStringLiteral("quince")); // cherry moves behind pear and plum
    settle();
    EXPECT_EQ(column(0), indexOrder(0, true));
    EXPECT_EQ(g->CurrentRecord().get(), pear.get());
    // The current row number may change when another record moves past it, so the record pointer
    // is compared, here through the model at the current row as well as through CurrentRecord.
    EXPECT_EQ(m->RecordAt(g->currentIndex().row()).get(), pear.get());
}

TEST_F(RepositoryFrameTest, FindHonoursWholeWordsAndDirection)
{
    auto& o = *PolyxINTOptionProps;
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    // These two records get no German text. They add one row where the word stands alone inside a
    // longer text and one where it is only part of a word.
    repo_->AddRecord()->Put(EN, QStringLiteral("pineapple tart"));
    repo_->AddRecord()->Put(EN, QStringLiteral("an apple a day"));
    settle();
    o.RepositorySearchCaseSensitive.SetValue(false);
    o.RepositorySearchForward.SetValue(true);
    o.RepositorySearchWholeWords.SetValue(true);
    // The search begins at the current cell, and passing false lets that cell count as a hit.
    // Passing true, as further down, looks beyond the last hit.
    g->setCurrentIndex(m->index(0, 0));
    // Rows: an apple a day, apple, cherry, pear, pineapple tart, plum.
    ASSERT_TRUE(g->Find(QStringLiteral("APPLE"), false));
    EXPECT_EQ(g->currentIndex().row(), 0);
    // A zero-based character position: "an " takes positions 0 to 2, so the word starts at 3.
    EXPECT_EQ(g->MatchStart, 3);
    // Ends any editing in place before the next search or cell change.
    g->LeaveEditor();
    ASSERT_TRUE(g->Find(QStringLiteral("apple"), true));
    EXPECT_EQ(g->currentIndex().row(), 1);
    g->LeaveEditor();
    // Drops earlier messages, so the last one asked below can only come from this failed search.
    DialogScript::clearAsked();
    EXPECT_FALSE(g->Find(QStringLiteral("apple"), true)) << "\"pineapple\" is no whole word";
    ASSERT_FALSE(DialogScript::asked().isEmpty());
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("Search string 'apple' not found"));
    // With whole words off, the part of "pineapple" in row 4 counts. Going back from row 5 it is
    // met before the rows 1 and 0, which a whole-word search would have reached.
    o.RepositorySearchWholeWords.SetValue(false);
    o.RepositorySearchForward.SetValue(false);
    g->setCurrentIndex(m->index(5, 0));
    ASSERT_TRUE(g->Find(QStringLiteral("apple"), false));
    EXPECT_EQ(g->currentIndex().row(), 4) << "backward, inside a word now";
    g->LeaveEditor();
    // The option store outlives the fixture, so the direction is put back to forward for later
    // searches.
    o.RepositorySearchForward.SetValue(true);
}

TEST_F(RepositoryFrameTest, DeletingWholeRowsUnderTheSecondLanguageDeletesExactlyThoseRecords)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    g->SortBy(1); // Apfel, Birne, Kirsche, Zwetschge
    // Removes what is selected already, so that the region consists of exactly the cells chosen
    // next.
    g->clearSelection();
    // Both columns of rows 1 and 2 are selected, which makes them whole rows. That is what turns
    // the deletion into one of records and not of texts.
    for (int r : {1, 2})
        for (int c : {0, 1}) g->selectionModel()->select(m->index(r, c), QItemSelectionModel::Select);
    // Answers are used in the order they were pushed. The cancelled call has to return false and
    // leave the four records alone.
    DialogScript::push(mrCancel);
    EXPECT_FALSE(g->DeleteRegion());
    EXPECT_EQ(repo_->GetRecCount(), 4);
    // The cells are not selected again: the cancelled call must have left the selection as it was
    // for this one to delete the two records.
    DialogScript::push(mrOk);
    ASSERT_TRUE(g->DeleteRegion());
    settle();
    EXPECT_EQ(repo_->GetRecCount(), 2);
    // Rows 1 and 2 in German order were Birne and Kirsche, so the first and last records remain.
    EXPECT_EQ(column(1), (QStringList{"Apfel", "Zwetschge"}));
    EXPECT_EQ(column(1), indexOrder(1, true));

    // Only the other language's cell: its text goes, the record stays.
    g->clearSelection();
    g->selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select);
    DialogScript::push(mrOk);
    ASSERT_TRUE(g->DeleteRegion());
    settle();
    EXPECT_EQ(repo_->GetRecCount(), 2);
    // The sort is still by German, so the record that lost its English text stays in row 0 beside
    // Apfel; under an English sort its place would depend on the empty text.
    EXPECT_EQ(column(0), (QStringList{"", "plum"}));
}

TEST_F(RepositoryFrameTest, AnEmptyRepositoryShowsEmptyAndADestroyedFrameLetsGo)
{
    repo_->Clear();
    settle();
    frame_->Grid->Init();
    frame_->UpdateStatusBar();
    EXPECT_TRUE(frame_->Grid->Empty());
    // With no languages the model still offers one column, whose header carries this word.
    EXPECT_EQ(frame_->Grid->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Empty"));
    EXPECT_EQ(frame_->Panel0->text(), QStringLiteral("Empty"));
    EXPECT_FALSE(frame_->actFind->isEnabled());
    EXPECT_TRUE(frame_->LangToolBar->isHidden());
    EXPECT_NE(repo_->GetNotifier().get(), nullptr);
    // The fixture builds its frame directly, so the global pointer is set by hand here. Otherwise
    // the null check after FrameDestroy would prove nothing about clearing it.
    RepositoryFrame = frame_;
    // Ends the frame's tie to the repository while the C++ object lives on. TearDown still deletes
    // it, so FrameDestroy followed by the destructor has to work.
    frame_->FrameDestroy();
    EXPECT_EQ(repo_->GetNotifier().get(), nullptr);
    EXPECT_EQ(RepositoryFrame, nullptr);
    repo_->AddLang(EN);
    repo_->AddRecord()->Put(EN, QStringLiteral("after")); // reaches no frame
    EXPECT_EQ(repo_->GetRecCount(), 1);
}

namespace {

// The record the repository's index of `lang` finds for `text`; null when none.
IPtr<IPolyxRepositoryRecord> lookUp(const IPtr<IPolyxRepository>& repo, const QString& text, const QString& lang)
{
    // Receives the position within this language's index, which is why the record must be fetched
    // from that same index and not by record number.
    int pos = -1;
    if (!repo->SearchText(text, lang, pos)) return nullptr;
    // The tag is turned into the language's current position at each call, because positions
    // change when languages are deleted.
    return repo->GetIndex(repo->GetLangs()->IndexOfLang(lang))->GetR(pos);
}

} // namespace

TEST_F(RepositoryFrameTest, EditsInPlaceAreFoundThroughTheRepositoryAfterwards)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    // The cases build on one another, as the repository is not refilled between them. Cherry to
    // banana stays in row 1, Apfel to Quitte goes from row 0 to 2 in German order, and plum to
    // damson goes from row 3 to 2 in English order.
    struct Case {
        int col;
        const char* before;
        const char* after;
        const char* other; // the record's text in the other language, unchanged
    } cases[] = {
        {0, "cherry", "banana", "Kirsche"},
        {1, "Apfel", "Quitte", "apple"},
        {0, "plum", "damson", "Zwetschge"},
    };
    for (const Case& c : cases) {
        const QString lang = c.col == 0 ? EN : DE;
        const QString otherLang = c.col == 0 ? DE : EN;
        // SortBy on the column already sorted would reverse it, so it is called only for a
        // different column. The next line calls it once more if the order is descending.
        if (m->SCol != c.col) g->SortBy(c.col); // sorted by the edited language, ascending
        if (!m->Ascending) g->SortBy(c.col);
        const auto rec = lookUp(repo_, QString::fromLatin1(c.before), lang);
        ASSERT_NE(rec.get(), nullptr) << c.before;
        // EditRepository works on the current cell, so the record and the column have to be
        // selected first.
        g->SelectRecord(rec, c.col);
        frame_->EditRepository();
        auto* editor = g->Editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.before));
        editor->setText(QString::fromLatin1(c.after));
        // Setting the text alone changes only the line edit. Leaving the editor is the step after
        // which the record must hold the new text.
        g->LeaveEditor();
        settle();
        // Each old text belongs to one record only, so a hit here would mean that the index still
        // holds the text from before the edit.
        EXPECT_EQ(lookUp(repo_, QString::fromLatin1(c.before), lang).get(), nullptr) << c.before;
        const auto found = lookUp(repo_, QString::fromLatin1(c.after), lang);
        ASSERT_EQ(found.get(), rec.get()) << c.after;
        EXPECT_EQ(found->Get(otherLang), QString::fromLatin1(c.other));
        // The edit must leave the other language's index usable too: the unchanged text still
        // leads to the same record.
        EXPECT_EQ(lookUp(repo_, QString::fromLatin1(c.other), otherLang).get(), rec.get());
        EXPECT_EQ(column(c.col), indexOrder(c.col, true)) << "the row moved to its sorted place";
        EXPECT_EQ(g->CurrentRecord().get(), rec.get()) << "the selection follows the record";
        EXPECT_EQ(m->RecordAt(g->currentIndex().row()).get(), rec.get());
    }
    EXPECT_TRUE(repo_->GetModified());
}

TEST_F(RepositoryFrameTest, TheLanguageBarHidesAndShowsColumnsAndKeepsOneShown)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    TPolyxToolBar* bar = frame_->LangToolBar;
    // One button for each language in column order, then one for all of them, so index 2 is the
    // All button.
    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(bar->BtnCaption(0), LCIDToLangName(LangTagToLCID(EN)));
    EXPECT_EQ(bar->BtnCaption(2), QStringLiteral("All"));
    // All three are down at the start: both language buttons and All, which is down only while no
    // column is hidden.
    EXPECT_EQ(bar->ButtonDownCount(), 3);
    bar->Button(1)->click(); // hides German
    EXPECT_TRUE(g->isColumnHidden(1));
    EXPECT_EQ(g->ShownColCount(), 1);
    EXPECT_FALSE(frame_->LangToolBar->Button(2)->isChecked()) << "All is up while a column is hidden";
    // The click would release the button of the only visible column. The column must stay and the
    // button must return to its pressed state.
    frame_->LangToolBar->Button(0)->click(); // the last shown column stays
    EXPECT_FALSE(g->isColumnHidden(0));
    EXPECT_TRUE(frame_->LangToolBar->Button(0)->isChecked());
    frame_->LangToolBar->Button(2)->click(); // All
    EXPECT_EQ(g->ShownColCount(), 2);
    EXPECT_EQ(frame_->LangToolBar->ButtonDownCount(), 3);

    // Hiding the current column moves the selection to the next shown one;
    // a refresh after an edit keeps the hidden column hidden.
    g->setCurrentIndex(g->Model()->index(0, 0));
    frame_->HideCurrentColumn();
    EXPECT_TRUE(g->isColumnHidden(0));
    EXPECT_EQ(g->currentIndex().column(), 1);
    repo_->GetRecord(0)->Put(DE, QStringLiteral("Aprikose"));
    settle();
    EXPECT_TRUE(g->isColumnHidden(0));
    // The enabled state of the menu's actions is checked after PreparePopup, the step that brings
    // them in line with the grid.
    frame_->PreparePopup();
    EXPECT_FALSE(frame_->actHideColumn->isEnabled()) << "one column shown";

    // A moved column keeps its language, its sort and its button order.
    g->ShowColumn(0);
    g->SortBy(1);
    // Moves the second visual section to the front. Only the screen order changes: the model
    // columns keep their numbers, so English is still 0 and German 1.
    g->horizontalHeader()->moveSection(1, 0);
    EXPECT_EQ(frame_->LangToolBar->BtnCaption(0), LCIDToLangName(LangTagToLCID(DE)));
    EXPECT_EQ(g->Model()->SCol, 1);
    repo_->GetRecord(0)->Put(EN, QStringLiteral("apricot"));
    settle();
    // Lists the model columns from left to right, so German standing first gives 1, 0. The refresh
    // after the edit must not put them back into model order.
    EXPECT_EQ(g->VisualColumns(), (QList<int>{1, 0}));
    EXPECT_EQ(column(1), indexOrder(1, true));
}

TEST_F(RepositoryFrameTest, ThePopUpDeletesTheLanguageItRememberedAndTheLastOneEmptiesTheGrid)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    g->SortBy(1);
    // The language to delete is that of the current cell, so column 1 makes it German.
    g->setCurrentIndex(g->Model()->index(0, 1));
    frame_->PreparePopup();
    const QString german = LCIDToLangName(LangTagToLCID(DE));
    EXPECT_EQ(frame_->actDeleteLang->text(), QStringLiteral("&Delete ") + german);
    DialogScript::push(mrNo);
    frame_->actDeleteLang->trigger();
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("Delete '%1'?").arg(german));
    EXPECT_EQ(repo_->GetLangCount(), 2);
    // Prepared again before the second trigger, as a real pop-up would be, so the action has its
    // language afresh after the refused attempt.
    frame_->PreparePopup();
    DialogScript::push(mrYes);
    frame_->actDeleteLang->trigger();
    settle();
    ASSERT_EQ(repo_->GetLangCount(), 1);
    EXPECT_EQ(repo_->GetLangs()->GetLang(0), EN);
    EXPECT_EQ(g->Model()->columnCount(), 1);
    // The sort was on column 1, which has gone with German.
    EXPECT_EQ(g->Model()->SCol, 0) << "the sort passes to the remaining language";
    EXPECT_EQ(column(0), indexOrder(0, true));
    // English and All remain. Once the last language has gone too, there is no All button either.
    EXPECT_EQ(frame_->LangToolBar->ButtonCount(), 2);

    g->setCurrentIndex(g->Model()->index(0, 0));
    frame_->PreparePopup();
    DialogScript::push(mrYes);
    frame_->actDeleteLang->trigger();
    settle();
    EXPECT_EQ(repo_->GetLangCount(), 0);
    EXPECT_TRUE(g->Empty());
    EXPECT_EQ(frame_->Panel0->text(), QStringLiteral("Empty"));
    EXPECT_EQ(frame_->LangToolBar->ButtonCount(), 0);
}

TEST_F(RepositoryFrameTest, AnAddedLanguageTakesTheAverageWidthAndWidthsStayWithTheirLanguages)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    g->resize(700, 300);
    // Finds a column by its language tag, because column numbers shift when a language is added or
    // deleted. Gives -1 for a tag that is not there.
    auto colOf = [&](const QString& tag) {
        for (int c = 0; c < g->Model()->columnCount(); ++c)
            if (g->Model()->LangTag(c) == tag) return c;
        return -1;
    };
    const QString FR = QStringLiteral("fr-FR");
    g->setColumnWidth(colOf(EN), 100);
    // An odd sum shows the rounding: (100 + 201) / 2 is 150 in whole pixels.
    g->setColumnWidth(colOf(DE), 201);
    repo_->AddLang(FR);
    settle();
    ASSERT_EQ(g->Model()->columnCount(), 3);
    EXPECT_EQ(g->columnWidth(colOf(EN)), 100);
    EXPECT_EQ(g->columnWidth(colOf(DE)), 201);
    EXPECT_EQ(g->columnWidth(colOf(FR)), 150); // the average of the others
    // A hidden column keeps its width for showing again.
    ASSERT_TRUE(g->HideColumn(colOf(EN)));
    // Deleting German while English is hidden makes the grid rebuild its columns. The hidden state
    // and the width of 100 have to follow English, not a column number.
    repo_->DeleteLang(DE);
    settle();
    ASSERT_EQ(g->Model()->columnCount(), 2);
    EXPECT_TRUE(g->isColumnHidden(colOf(EN)));
    EXPECT_EQ(g->columnWidth(colOf(FR)), 150);
    ASSERT_TRUE(g->ShowColumn(colOf(EN)));
    EXPECT_EQ(g->columnWidth(colOf(EN)), 100);
    // No language left: one column as wide as the grid; the first language
    // then takes a third of it.
    repo_->DeleteLang(EN);
    repo_->DeleteLang(FR);
    settle();
    ASSERT_EQ(g->Model()->columnCount(), 1);
    EXPECT_EQ(g->columnWidth(0), g->contentsRect().width());
    repo_->AddLang(DE);
    settle();
    const int scrollBar = g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
    // Three pixels and the scroll bar's width come off before the division. With 698 pixels inside
    // and a 14 pixel bar, for example, this is (698 - 3 - 14) / 3 = 227.
    EXPECT_EQ(g->columnWidth(0), (g->contentsRect().width() - 3 - scrollBar) / 3);
}

TEST_F(RepositoryFrameTest, DraggingMovesTheCurrentCellAndStopsAtTheEdges)
{
    host_.resize(700, 500);
    frame_->resize(700, 500);
    // Shown so that the cells and the viewport get real positions and sizes, from which the drag
    // points are computed.
    host_.show();
    settle();
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    QWidget* vp = g->viewport();
    const QPoint start = g->visualRect(m->index(0, 0)).center();
    // Sent to the viewport, which is where a Qt scroll area gets its mouse events; cell rectangles
    // are in the viewport's coordinates as well.
    QMouseEvent press(QEvent::MouseButtonPress, start, vp->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &press);
    g->DragTo(g->visualRect(m->index(2, 1)).center());
    EXPECT_EQ(g->currentIndex(), m->index(2, 1));
    // Rows 0 to 2 by columns 0 to 1 make six cells, so the drag selects the whole block from the
    // pressed cell.
    EXPECT_EQ(g->selectionModel()->selectedIndexes().size(), 6);
    g->DragTo(QPoint(vp->width() + 40, vp->height() + 40));
    EXPECT_EQ(g->currentIndex(), m->index(3, 1)) << "past the right and bottom edges: the last column and row";
    g->DragTo(QPoint(-10, -10));
    EXPECT_EQ(g->currentIndex(), m->index(0, 0)) << "never into the header";
    // The last button argument is the state after the event, so a release of the only pressed
    // button reports none.
    QMouseEvent release(QEvent::MouseButtonRelease, start, vp->mapToGlobal(start), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &release);
    g->DragTo(g->visualRect(m->index(3, 1)).center());
    EXPECT_EQ(g->currentIndex(), m->index(0, 0)) << "no drag without a press";
    host_.hide();
}

TEST_F(RepositoryFrameTest, AFileThatFailsToLoadKeepsTheRepositoryItsNameAndTheCaption)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.tmx"));
    // Writes the fixture's four records and makes this the repository's file name, the state both
    // failed loads have to preserve.
    PolyxRepositorySaveAs(good);
    frame_->Open();
    const QString caption = frame_->Caption();
    EXPECT_EQ(caption, QStringLiteral("Translation Repository - ") + good);
    const QString bad = dir.filePath(QStringLiteral("bad.tmx"));
    {
        // The file lives in its own block, so it is flushed and closed before the frame tries to
        // open it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Breaks off inside a segment, after a language and some text have been read. A loader
        // that filled the repository while parsing would leave traces that the counts below
        // reveal.
        f.write("<?xml version=\"1.0\"?><tmx version=\"1.4\"><header/><body><tu><tuv xml:lang=\"en-US\"><seg>x");
    }
    const QString gone = dir.filePath(QStringLiteral("gone.tmx"));
    for (const QString& file : {bad, gone}) {
        DialogScript::clearAsked();
        EXPECT_FALSE(frame_->OpenFile(file)) << file.toStdString();
        ASSERT_FALSE(DialogScript::asked().isEmpty());
        EXPECT_TRUE(
            DialogScript::asked().last().text.startsWith(QStringLiteral("Unable to load repository \"%1\"").arg(file)))
            << DialogScript::asked().last().text.toStdString();
        EXPECT_EQ(repo_->GetRecCount(), 4);
        EXPECT_EQ(repo_->GetLangCount(), 2);
        EXPECT_EQ(repo_->GetFileName(), good);
        EXPECT_FALSE(repo_->GetModified());
        EXPECT_EQ(frame_->Caption(), caption);
        // The option holds the path in collapsed form, so the expected name goes through the same
        // function before it is compared.
        EXPECT_EQ(PolyxINTOptionProps->RepositoryFilename.Value(), PolyxCollapseRootMacro(good));
        EXPECT_EQ(column(0), indexOrder(0, true));
    }
    // A good file replaces the content.
    repo_->Clear();
    repo_->AddLang(QStringLiteral("fr-FR"));
    repo_->AddRecord()->Put(QStringLiteral("fr-FR"), QStringLiteral("poire"));
    const QString other = dir.filePath(QStringLiteral("other.tmx"));
    PolyxRepositorySaveAs(other);
    ASSERT_TRUE(frame_->OpenFile(good));
    EXPECT_EQ(repo_->GetRecCount(), 4);
    EXPECT_EQ(repo_->GetLangCount(), 2);
    EXPECT_EQ(lookUp(repo_, QStringLiteral("pear"), EN)->Get(DE), QStringLiteral("Birne"));
    EXPECT_EQ(frame_->Caption(), QStringLiteral("Translation Repository - ") + good);
    // Reopening the open file reads it again: an edit not saved is dropped.
    lookUp(repo_, QStringLiteral("pear"), EN)->Put(DE, QStringLiteral("Nashi"));
    // Checked first, so that the unmodified state after reopening is known to be the work of the
    // reload.
    ASSERT_TRUE(repo_->GetModified());
    ASSERT_TRUE(frame_->OpenFile(good));
    EXPECT_EQ(lookUp(repo_, QStringLiteral("pear"), EN)->Get(DE), QStringLiteral("Birne"));
    EXPECT_FALSE(repo_->GetModified());
    EXPECT_EQ(repo_->GetFileName(), good);
}

// Needs no fixture, because each form brings its own frame in F.
TEST(RepositoryFramePlacementTest, PositionAndSizeComeFromTheOptionsAndGoBackToThem)
{
    auto& o = *PolyxINTOptionProps;
    o.RepositoryFilename.SetValue(QString());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect stored;
        // A rectangle on the screen is taken as stored. An empty one, or one wholly outside, gives
        // four fifths of the free area with a tenth left at each side: an area of 1000 by 800 at
        // 0, 0 gives 100, 80, 800, 640.
        QRect expected;
    } cases[] = {
        {QRect(area.x() + 10, area.y() + 20, 300, 200), QRect(area.x() + 10, area.y() + 20, 300, 200)},
        {QRect(0, 0, 0, 0), QRect(area.x() + area.width() / 10, area.y() + area.height() / 10, area.width() * 4 / 5,
                                  area.height() * 4 / 5)},
        {QRect(area.right() + 500, area.bottom() + 500, 300, 200),
         QRect(area.x() + area.width() / 10, area.y() + area.height() / 10, area.width() * 4 / 5,
               area.height() * 4 / 5)},
    };
    for (const Case& c : cases) {
        o.RepositoryLeft.SetValue(c.stored.x());
        o.RepositoryTop.SetValue(c.stored.y());
        o.RepositoryWidth.SetValue(c.stored.width());
        o.RepositoryHeight.SetValue(c.stored.height());
        o.RepositoryLangToolBarExpanded.SetValue(false);
        {
            // The block ends the form's life before the options are read, so the checks after it
            // see what has been stored by the time the form is gone.
            TfrmRepository form;
            EXPECT_EQ(form.geometry().size(), c.expected.size());
            // The position may be one pixel off, while the size must be exact.
            EXPECT_NEAR(form.geometry().x(), c.expected.x(), 1);
            EXPECT_NEAR(form.geometry().y(), c.expected.y(), 1);
            EXPECT_FALSE(form.F->LangToolBar->Expanded());
            form.F->LangToolBar->SetExpanded(true);
            form.setGeometry(QRect(area.x() + 5, area.y() + 6, 320, 240));
        }
        EXPECT_EQ(o.RepositoryLeft.Value(), area.x() + 5);
        EXPECT_EQ(o.RepositoryTop.Value(), area.y() + 6);
        EXPECT_EQ(o.RepositoryWidth.Value(), 320);
        EXPECT_EQ(o.RepositoryHeight.Value(), 240);
        EXPECT_TRUE(o.RepositoryLangToolBarExpanded.Value());
    }
}

TEST_F(RepositoryFrameTest, CopyTakesTheCellAndFontGivesTheLanguageItsOwnGridFont)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    g->setCurrentIndex(m->index(0, 1)); // Apfel
    // Emptied first, so that text left by something else cannot pass for the copied cell.
    QApplication::clipboard()->clear();
    frame_->CopyCell();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Apfel"));

    const std::uint32_t de = LangTagToLCID(DE);
    // Removes a font German may already have, so that the entry found after ChangeFont must come
    // from the dialog. IndexOf is negative when there is none.
    if (const int own = PolyxGridFonts->IndexOf(de); own >= 0) PolyxGridFonts->Delete(own); // the default font first
    QFont chosen(QStringLiteral("DejaVu Serif"), 17);
    kx::DialogAnswer answer;
    // Runs while the font dialog is open. A failed ASSERT leaves only this lambda, and the test
    // goes on after ChangeFont.
    answer.onForm = [&](QWidget* form) {
        auto* dialog = qobject_cast<QFontDialog*>(form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Font - ") + LCIDToLangName(de));
        dialog->setCurrentFont(chosen);
        // The requested family may not be installed. The variable is captured by reference, so the
        // checks below compare with what the dialog really holds.
        chosen = dialog->currentFont(); // as the dialog resolves it here
    };
    DialogScript::push(answer);
    frame_->ChangeFont();
    ASSERT_GE(PolyxGridFonts->IndexOf(de), 0);
    EXPECT_EQ(PolyxGridFonts->GetFont(de)->Name, chosen.family());
    EXPECT_EQ(m->data(m->index(0, 1), Qt::FontRole).value<QFont>().family(), chosen.family());
    EXPECT_EQ(m->data(m->index(0, 0), Qt::FontRole).value<QFont>().family(),
              PolyxGridFonts->GetFont(LangTagToLCID(EN))->ToQFont().family());
    EXPECT_NE(PolyxGridFonts->GetFont(de), PolyxGridDefaultFont);
    // Rows must have room for the new font, which is larger than the default one may be: its
    // height plus 4 pixels at least.
    EXPECT_GE(g->verticalHeader()->defaultSectionSize(),
              QFontMetrics(PolyxGridFonts->GetFont(de)->ToQFont()).height() + 4);
    // The font table is global, so the German entry is removed again for later tests.
    PolyxGridFonts->Delete(PolyxGridFonts->IndexOf(de));
}

TEST_F(RepositoryFrameTest, AltF10OpensThePopUpExceptOnAnEmptyGridAndABorderDoubleClickFitsTheColumn)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    int popups = 0;
    // Replaces the pop-up by a counter, so no menu opens and blocks the test.
    g->OnPopup = [&](const QPoint&) { ++popups; };
    g->setCurrentIndex(g->Model()->index(0, 0));
    QKeyEvent altF10(QEvent::KeyPress, Qt::Key_F10, Qt::AltModifier);
    QCoreApplication::sendEvent(g, &altF10);
    EXPECT_EQ(popups, 1);
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::AltModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(g, &f10);
    EXPECT_EQ(popups, 1) << "only with exactly the Alt modifier";

    const QString longest = QStringLiteral("the longest text of all the records in this column");
    repo_->GetRecord(0)->Put(EN, longest);
    settle();
    // Far too narrow for the text, so passing the lower bound below takes a real change of width.
    g->setColumnWidth(0, 20);
    // Raises the header's signal directly, which stands for a double click on the border of column
    // 0.
    emit g->horizontalHeader()->sectionHandleDoubleClicked(0);
    const int widest =
        QFontMetrics(g->Model()->data(g->Model()->index(0, 0), Qt::FontRole).value<QFont>()).horizontalAdvance(longest);
    // The width must hold the widest text plus 5 pixels. The upper bound allows the header's
    // height and one pixel more, so a column that is simply made very wide fails as well.
    EXPECT_GE(g->columnWidth(0), widest + 5);
    EXPECT_LE(g->columnWidth(0), widest + 5 + g->horizontalHeader()->height() + 1);

    repo_->Clear();
    settle();
    g->Init();
    QCoreApplication::sendEvent(g, &altF10);
    EXPECT_EQ(popups, 1) << "never on an empty grid";
}
