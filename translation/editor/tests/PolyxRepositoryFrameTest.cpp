// The repository editor offscreen: rows in the sort language's order checked
// against the repository's indexes, an edit moving its row with the
// selection, find with whole words and a direction, region delete, the
// reopen keys, and a destroyed frame letting go of the repository.
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxRepositoryFrame.h"

#include "loom/Dialogs.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>

#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

const QString EN = QStringLiteral("en-US");
const QString DE = QStringLiteral("de-DE");

// Runs a real frame on the repository that PolyxRepositoryGetRepository hands out. The frame is
// created before the languages and records are added, so its rows come from following the
// repository's changes. Column 0 is English and column 1 German, in the order of the AddLang
// calls.
class RepositoryFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogScript::clear();
        PolyxINTOptionProps->RepositoryFilename.SetValue(QString());
        repo_ = PolyxRepositoryGetRepository();
        repo_->Clear();
        frame_ = new TRepositoryFrame(&host_);
        frame_->FrameCreate();
        repo_->AddLang(EN);
        repo_->AddLang(DE);
        // The order of adding is sorted in neither language, so a grid that merely kept it would
        // fail the order checks.
        for (auto [en, de] : {std::pair{"pear", "Birne"}, {"apple", "Apfel"}, {"cherry", "Kirsche"}, {"plum", "Zwetschge"}}) {
            auto rec = repo_->AddRecord();
            rec->Put(EN, QString::fromLatin1(en));
            rec->Put(DE, QString::fromLatin1(de));
        }
        settle();
    }
    void TearDown() override
    {
        // Deleting the frame also takes it out of host_'s children, so host_ does not delete it a
        // second time.
        delete frame_;
        repo_->Clear();
        repo_->SetModified(false);
        DialogScript::clear();
    }
    // Called between changing records and reading the grid, so that work posted to the event loop
    // has been done by then.
    static void settle() { QCoreApplication::processEvents(); }
    // The grid's column of a language, top to bottom.
    QStringList column(int col) const
    {
        QStringList texts;
        auto* m = frame_->Grid->Model();
        for (int r = 0; r < m->rowCount(); ++r) texts << m->data(m->index(r, col), Qt::DisplayRole).toString();
        return texts;
    }
    // The same read from the repository's index of that language.
    QStringList indexOrder(int lang, bool ascending) const
    {
        QStringList texts;
        auto index = repo_->GetIndex(lang);
        for (int i = 0; i < index->GetCount(); ++i) texts << index->GetR(i)->Get(repo_->GetLangs()->GetLang(lang));
        // The index is read in ascending order only; the descending expectation is its mirror
        // image, which is exact because the texts compared here are distinct.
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
    for (int i = 0; i < 40; ++i) files << QStringLiteral("/r/f%1.tmx").arg(i);
    const QStringList captions = PolyxReopenCaptions(files);
    // Ten digits and 26 letters give 36 keys, so f36 to f39 get no entry. Index 10 is the first
    // letter, A, and index 35 the last, Z.
    ASSERT_EQ(captions.size(), 36);
    const std::pair<int, const char*> cases[] = {
        {0, "&0 /r/f0.tmx"}, {9, "&9 /r/f9.tmx"}, {10, "&A /r/f10.tmx"}, {35, "&Z /r/f35.tmx"}};
    for (auto [i, text] : cases) EXPECT_EQ(captions[i], QString::fromLatin1(text));
}

TEST_F(RepositoryFrameTest, RowsFollowTheSortLanguageAndItsDirection)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    EXPECT_EQ(column(0), indexOrder(0, true));
    // The literal list backs up the comparison with the index, which alone would also pass if grid
    // and index shared the same wrong order.
    EXPECT_EQ(column(0), (QStringList{"apple", "cherry", "pear", "plum"}));
    g->SortBy(1);
    EXPECT_EQ(column(1), indexOrder(1, true));
    // Apfel, Birne, Kirsche, Zwetschge puts pear before cherry, so this order differs from the
    // English one and proves that German decides.
    EXPECT_EQ(column(0), (QStringList{"apple", "pear", "cherry", "plum"}));
    g->SortBy(1);
    EXPECT_EQ(column(1), indexOrder(1, false)) << "the sort column again reverses";
    // The panel counts rows from one: current row 3 of the four reads "4/4".
    EXPECT_EQ(frame_->Panel0->text(), QStringLiteral("%1/4").arg(g->currentIndex().row() + 1));
}

TEST_F(RepositoryFrameTest, AnEditMovesItsRowAndTheSelectionFollows)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    g->setCurrentIndex(m->index(0, 0)); // apple
    auto rec = g->CurrentRecord();
    ASSERT_TRUE(m->setData(m->index(0, 0), QStringLiteral("zucchini"), Qt::EditRole));
    settle();
    EXPECT_EQ(column(0), indexOrder(0, true));
    EXPECT_EQ(column(0).last(), QStringLiteral("zucchini"));
    EXPECT_EQ(g->currentIndex().row(), 3);
    // Comparing the record pointers shows that the selection followed the record itself from row 0
    // to row 3, and did not just land on a row with a fitting text.
    EXPECT_EQ(g->CurrentRecord().get(), rec.get());

    // A change from outside (another editor) keeps the selection too.
    g->setCurrentIndex(m->index(1, 0)); // pear
    auto pear = g->CurrentRecord();
    repo_->GetRecord(0)->Put(EN, QStringLiteral("quince")); // cherry moves behind pear and plum
    settle();
    EXPECT_EQ(column(0), indexOrder(0, true));
    EXPECT_EQ(g->CurrentRecord().get(), pear.get());
    // The current record and the record at the current row are checked separately, since a row
    // index left behind by the move would make them differ.
    EXPECT_EQ(m->RecordAt(g->currentIndex().row()).get(), pear.get());
}

TEST_F(RepositoryFrameTest, FindHonoursWholeWordsAndDirection)
{
    auto& o = *PolyxINTOptionProps;
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    repo_->AddRecord()->Put(EN, QStringLiteral("pineapple tart"));
    repo_->AddRecord()->Put(EN, QStringLiteral("an apple a day"));
    settle();
    o.RepositorySearchCaseSensitive.SetValue(false);
    o.RepositorySearchForward.SetValue(true);
    o.RepositorySearchWholeWords.SetValue(true);
    g->setCurrentIndex(m->index(0, 0));
    // Rows: an apple a day, apple, cherry, pear, pineapple tart, plum.
    ASSERT_TRUE(g->Find(QStringLiteral("APPLE"), false));
    // With false as second argument the search includes the current row, so the hit is in row 0,
    // at offset 3 of "an apple a day".
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(g->MatchStart, 3);
    g->LeaveEditor();
    // With true the search goes on behind the last hit, from row 0 to row 1.
    ASSERT_TRUE(g->Find(QStringLiteral("apple"), true));
    EXPECT_EQ(g->currentIndex().row(), 1);
    g->LeaveEditor();
    DialogScript::clearAsked();
    // A search that wrapped round would find row 0 again, so this failure also shows that it stops
    // at the last row.
    EXPECT_FALSE(g->Find(QStringLiteral("apple"), true)) << "\"pineapple\" is no whole word";
    ASSERT_FALSE(DialogScript::asked().isEmpty());
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("Search string 'apple' not found"));
    o.RepositorySearchWholeWords.SetValue(false);
    o.RepositorySearchForward.SetValue(false);
    g->setCurrentIndex(m->index(5, 0));
    ASSERT_TRUE(g->Find(QStringLiteral("apple"), false));
    EXPECT_EQ(g->currentIndex().row(), 4) << "backward, inside a word now";
    g->LeaveEditor();
    // The options object is global and outlives the fixture, so the direction is set back to
    // forward.
    o.RepositorySearchForward.SetValue(true);
}

TEST_F(RepositoryFrameTest, DeletingWholeRowsUnderTheSecondLanguageDeletesExactlyThoseRecords)
{
    TPolyxRepositoryGrid* g = frame_->Grid;
    auto* m = g->Model();
    g->SortBy(1); // Apfel, Birne, Kirsche, Zwetschge
    g->clearSelection();
    // Selecting both columns makes these whole rows, Birne and Kirsche. In the order of adding,
    // positions 1 and 2 are apple and cherry, so taking grid rows for those positions would leave
    // Birne instead of Apfel.
    for (int r : {1, 2})
        for (int c : {0, 1}) g->selectionModel()->select(m->index(r, c), QItemSelectionModel::Select);
    DialogScript::push(mrCancel);
    EXPECT_FALSE(g->DeleteRegion());
    EXPECT_EQ(repo_->GetRecCount(), 4);
    DialogScript::push(mrOk);
    // The cancelled attempt left the selection in place, so the same region is deleted now without
    // selecting again.
    ASSERT_TRUE(g->DeleteRegion());
    settle();
    EXPECT_EQ(repo_->GetRecCount(), 2);
    EXPECT_EQ(column(1), (QStringList{"Apfel", "Zwetschge"}));
    EXPECT_EQ(column(1), indexOrder(1, true));

    // Only the other language's cell: its text goes, the record stays.
    g->clearSelection();
    // Row 0 is still the Apfel record; only its English cell is selected, so "apple" becomes empty
    // while the count stays at 2.
    g->selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select);
    DialogScript::push(mrOk);
    ASSERT_TRUE(g->DeleteRegion());
    settle();
    EXPECT_EQ(repo_->GetRecCount(), 2);
    EXPECT_EQ(column(0), (QStringList{"", "plum"}));
}

TEST_F(RepositoryFrameTest, AnEmptyRepositoryShowsEmptyAndADestroyedFrameLetsGo)
{
    repo_->Clear();
    settle();
    frame_->Grid->Init();
    frame_->UpdateStatusBar();
    EXPECT_TRUE(frame_->Grid->Empty());
    EXPECT_EQ(frame_->Grid->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Empty"));
    EXPECT_EQ(frame_->Panel0->text(), QStringLiteral("Empty"));
    // The notifier must be set beforehand, or the null check after FrameDestroy would prove
    // nothing.
    EXPECT_NE(repo_->GetNotifier().get(), nullptr);
    // The test made the frame itself, so it sets the global pointer by hand to see FrameDestroy
    // clear it.
    RepositoryFrame = frame_;
    frame_->FrameDestroy();
    EXPECT_EQ(repo_->GetNotifier().get(), nullptr);
    EXPECT_EQ(RepositoryFrame, nullptr);
    repo_->AddLang(EN);
    // The frame object still exists until TearDown; it is the detached notifier that keeps this
    // change from reaching it.
    repo_->AddRecord()->Put(EN, QStringLiteral("after")); // reaches no frame
    EXPECT_EQ(repo_->GetRecCount(), 1);
}
