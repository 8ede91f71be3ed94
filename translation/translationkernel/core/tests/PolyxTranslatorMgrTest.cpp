// The translator manager: the notes class from the class reference, the
// open-manager list, statistics, the three repository transfers with their
// filters, context ids and comment rules, the status change, and the search.
#include "TranslatorTestSupport.h"

#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxRepositoryService.h"

#include <kxtest/QtPrinters.h>

#include <QTemporaryDir>

using namespace trtest;

namespace {

// One notes item as a literal. The original and the translation carry the quotes of the string
// literal, as the notes do, while the repository holds the bare text.
struct ItemRow {
    const char* id;
    const char* orig;
    const char* xlat;
    TResStatus status;
    const char* comment;
};

// Gives each test a temporary directory, an empty repository and known repository options. The
// repository, the options and the error hook are shared by the whole process, so they are set
// again before each test. A test describes its items as rows, make() saves them as a notes file
// and opens a manager on it, and stored() reads back what a transfer put into the repository.
class MgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("ui.txt"));
        ShowErrorFunc = [this](const QString& m) { errors_ << m; };
        PolyxRepositoryGetRepository()->Clear();
        // Set for every test, because a test may change an option and TearDown does not put it
        // back.
        PolyxINTOptionProps->AddToRepositoryDuplicateAction.SetValue(daSkip);
        PolyxINTOptionProps->GetFromRepositoryMultipleFindAction.SetValue(mfFirst);
    }
    void TearDown() override
    {
        // The hook captures the fixture, so it must not outlive it.
        ShowErrorFunc = nullptr;
        PolyxRepositoryGetRepository()->Clear();
    }
    // A manager of a saved notes file holding the items.
    std::unique_ptr<TLineMgr> make(std::initializer_list<ItemRow> rows)
    {
        // The notes are built in a separate object and reach the manager through the disk only:
        // the manager is given the file name, so the save has to come before its construction.
        IPtr<IPolyxNotesFile> f(new TLineNotesFile);
        // The language pair must match the one used by stored() and by the tests that fill the
        // repository, since lookups go by language.
        f->GetStats()->SetOrigLCID(LCID_EN);
        f->GetStats()->SetXlatLCID(LCID_FR);
        for (const auto& s : rows) {
            auto item = f->CreateNotesItem();
            item->SetID(QString::fromUtf8(s.id));
            item->SetOrigText(QString::fromUtf8(s.orig));
            item->SetXlatText(QString::fromUtf8(s.xlat));
            item->SetStatus(s.status);
            item->SetComment(QString::fromUtf8(s.comment));
            // A created item is filled first and becomes part of the file only through this call.
            f->GetItems()->Add(IPtr<IInterface>(item));
        }
        f->SaveAs(TLineMgr::FileNameToNoteName(file_));
        return std::make_unique<TLineMgr>(file_, false);
    }
    // Returns the French translations stored for a bare English original, or an empty list if
    // there are none. The context is passed on to the lookup and is empty unless a test gives one.
    static QStringList stored(const QString& orig, const QString& context = QString())
    {
        IPtr<IPolyxWideStrings> list(new TPolyxWideStringList);
        PolyxRepositoryGetString(orig, LCID_EN, list, LCID_FR, context);
        QStringList out;
        for (int i = 0; i < list->GetCount(); ++i) out << list->Get(i);
        return out;
    }
    QTemporaryDir dir_;
    QString file_;
    QStringList errors_;
};

} // namespace

TEST_F(MgrTest, TheNotesComeFromTheClassAndTheListFindsOpenManagers)
{
    auto mgr = make({{"A", "\"a\"", "\"a\"", rsUnTranslated, ""}});
    EXPECT_EQ(mgr->NotesFile()->GetType(), QStringLiteral("lines"));
    EXPECT_EQ(FindMgr(file_), mgr.get());
    EXPECT_EQ(FindMgr(dir_.filePath(QStringLiteral("other.txt"))), nullptr);
    QFile::remove(TLineMgr::FileNameToNoteName(file_));
    EXPECT_EQ(FindMgr(file_), nullptr) << "a manager whose notes file is gone is not found";
    // Taken while the manager is still open. It counts although FindMgr no longer returns it, so
    // destroying it lowers the number by one. Comparing with the earlier count keeps the test
    // independent of other open managers.
    const int open = OpenMgrCount();
    mgr.reset();
    EXPECT_EQ(OpenMgrCount(), open - 1);
}

TEST_F(MgrTest, StatisticsCountTranslatedAndUntranslatedItems)
{
    // Item A is the one that matters: its translation differs from the original, but its status
    // still says untranslated.
    auto mgr = make({{"A", "\"a\"", "\"x\"", rsUnTranslated, ""},
                     {"B", "\"b\"", "\"b\"", rsUnTranslated, ""},
                     {"C", "\"c\"", "\"c\"", rsHold, ""},
                     {"D", "\"d\"", "\"d\"", rsDoNotTranslate, ""},
                     {"E", "\"e\"", "\"e\"", rsUnused, ""}});
    int t = 0, u = 0;
    mgr->CalcStats(t, u);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(u, 3);
    // Unlike CalcStats, this corrects the statuses before it counts. Item A becomes translated and
    // moves from one total to the other, so 1 and 3 turn into 2 and 2. The sum stays 4 for the
    // five items.
    mgr->ReCalcStats(t, u);
    EXPECT_EQ(mgr->Items()->GetI(0)->GetStatus(), TranslatedStatus);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(u, 2);
    EXPECT_EQ(mgr->GetItemCount({rsUnused}), 1);
}

TEST_F(MgrTest, AddToRepositoryFiltersByValueStatusAndComment)
{
    auto mgr = make({{"A", "\"Yes\"", "\"Oui\"", rsTranslated, "ui"},
                     {"B", "\"No\"", "\"No\"", rsTranslated, "ui"},
                     {"C", "\"Ok\"", "\"D'accord\"", rsTranslated, "other"},
                     {"D", "\"Help\"", "\"Aide\"", rsHold, "ui"}});
    // Value type 0 takes items whose translation differs from the original, 1 those where both are
    // equal, and 2 takes both. When the comment filter is on, the action chooses between items
    // that match the comment string (true) and those that don't (false). With type 2 and "ui",
    // that gives Yes and No for true, and Ok for false.
    struct Case {
        int valueType;
        bool comment;
        bool commentAction;
        QStringList added; // originals that reach the repository
    };
    const Case cases[] = {
        {2, false, false, {"Yes", "No", "Ok"}}, {0, false, false, {"Yes", "Ok"}}, {1, false, false, {"No"}},
        {2, true, true, {"Yes", "No"}},         {2, true, false, {"Ok"}},
    };
    for (const Case& c : cases) {
        // Without this, the originals added by the previous case would still be found.
        PolyxRepositoryGetRepository()->Clear();
        TPolyxAddToRepositoryData data;
        // "Help" is on hold, so the status filter keeps it out in all cases, whatever its value
        // and comment.
        data.Status = {rsTranslated};
        data.ValueType = c.valueType;
        data.Comment = c.comment;
        data.CommentAction = c.commentAction;
        data.CommentString = QStringLiteral("ui");
        mgr->AddToRepository(data);
        QStringList added;
        // The originals are probed in this fixed order, so the expected lists must follow it.
        for (const char* o : {"Yes", "No", "Ok", "Help"})
            if (!stored(QString::fromUtf8(o)).isEmpty()) added << QString::fromUtf8(o);
        EXPECT_EQ(added, c.added) << "value type " << c.valueType << " comment " << c.comment;
    }
    // The raw texts are stored, without the literal's quotes.
    EXPECT_EQ(stored(QStringLiteral("Ok")), QStringList{QStringLiteral("D'accord")});
}

TEST_F(MgrTest, ContextIdsAreTheFileNameAndTheItemId)
{
    auto mgr = make({{"IDS_A", "\"Open\"", "\"Ouvrir\"", rsTranslated, ""}});
    TPolyxAddToRepositoryData data;
    data.Status = {rsTranslated};
    data.ValueType = 2;
    data.IncludeContext = true;
    mgr->AddToRepository(data);
    // The context is the full file name, a colon and the item id, so here it ends in
    // "ui.txt:IDS_A".
    EXPECT_EQ(stored(QStringLiteral("Open"), file_ + QStringLiteral(":IDS_A")), QStringList{QStringLiteral("Ouvrir")});
    // The transfer sets the service's context while it works and must leave it empty, or later
    // lookups would be tied to the last item.
    EXPECT_TRUE(PolyxRepositoryServices->ContextID.isEmpty());
}

TEST_F(MgrTest, GetFromRepositorySetsStatusCommentAndSavesOnce)
{
    // Stored without quotes, though the item's text has them; the transfer must strip them for the
    // lookup and put them back around the translation it sets.
    ASSERT_TRUE(
        PolyxRepositoryAddString(QStringLiteral("Save"), LCID_EN, QStringLiteral("Enregistrer"), LCID_FR, QString()));
    // Each row differs in one condition: A has the right status and a known text, B has the right
    // status but an unknown text, and C has a known text but the wrong status. Only A may change.
    auto mgr = make({{"A", "\"Save\"", "\"Save\"", rsUnTranslated, "note"},
                     {"B", "\"Quit\"", "\"Quit\"", rsUnTranslated, "note"},
                     {"C", "\"Save\"", "\"Save\"", rsHold, ""}});
    TPolyxGetFromRepositoryData none;
    none.CurrentStatus = {rsEgged};
    mgr->GetFromRepository(none);
    EXPECT_EQ(mgr->saves, 0) << "nothing in the status set: no save";

    TPolyxGetFromRepositoryData data;
    data.CurrentStatus = {rsUnTranslated};
    data.NewStatus = rsAutoTranslated;
    data.Comment = true;
    // With the action on, the string is appended to the existing comment: "note" becomes
    // "note[tm]".
    data.CommentAction = true;
    data.CommentString = QStringLiteral("[tm]");
    mgr->GetFromRepository(data);
    EXPECT_EQ(mgr->saves, 1);
    const auto a = mgr->Items()->GetI(0);
    EXPECT_EQ(a->GetXlatText(), QStringLiteral("\"Enregistrer\""));
    EXPECT_EQ(a->GetStatus(), rsAutoTranslated);
    EXPECT_EQ(a->GetComment(), QStringLiteral("note[tm]"));
    EXPECT_EQ(mgr->Items()->GetI(1)->GetStatus(), rsUnTranslated);
    EXPECT_EQ(mgr->Items()->GetI(2)->GetStatus(), rsHold);
    // Only item A was filled, so the count is 1 although two items had the wanted status.
    EXPECT_EQ(PolyxRepositoryServices->PulledCount(), 1);

    // Without CommentAction the first occurrence goes.
    a->SetStatus(rsUnTranslated);
    a->SetXlatText(QStringLiteral("\"Save\""));
    // The item is put back into a state that the filter accepts, with the string in its comment
    // twice. Removing one occurrence from "[tm]x[tm]" leaves "x[tm]".
    a->SetComment(QStringLiteral("[tm]x[tm]"));
    data.CommentAction = false;
    mgr->GetFromRepository(data);
    EXPECT_EQ(a->GetComment(), QStringLiteral("x[tm]"));
}

TEST_F(MgrTest, ChangeStatusWithRevertResetsTranslationsAndSavesOnce)
{
    auto mgr = make({{"A", "\"a\"", "\"x\"", rsUnTranslated, ""},
                     {"B", "\"b\"", "\"y\"", rsTranslated, ""},
                     {"C", "\"c\"", "\"z\"", rsUnTranslated, ""}});
    TPolyxChangeStatusData data;
    data.CurrentStatus = {rsUnTranslated};
    data.NewStatus = rsDoNotTranslate;
    // Reverting copies the original over the translation, but only for items whose status is in
    // the set. B keeps its "y".
    data.Revert = true;
    mgr->ChangeStatus(data);
    // Two items change, yet the notes are saved once at the end.
    EXPECT_EQ(mgr->saves, 1);
    for (int i : {0, 2}) {
        const auto it = mgr->Items()->GetI(i);
        EXPECT_EQ(it->GetStatus(), rsDoNotTranslate);
        EXPECT_EQ(it->GetXlatText(), it->GetOrigText());
    }
    EXPECT_EQ(mgr->Items()->GetI(1)->GetXlatText(), QStringLiteral("\"y\""));
}

TEST_F(MgrTest, ChangeStatusThroughTheRepositoryChangesOnlyKnownItems)
{
    const auto r = PolyxRepositoryGetRepository();
    r->AddLang(QStringLiteral("en-US"));
    r->AddLang(QStringLiteral("fr-FR"));
    // The two records are written straight into the repository, because one original needs two
    // translations here and the duplicate option is set to skip.
    for (const char* x : {"A1", "A2"}) {
        const auto rec = r->AddRecord();
        rec->Put(QStringLiteral("en-US"), QStringLiteral("a"));
        rec->Put(QStringLiteral("fr-FR"), QString::fromUtf8(x));
    }
    // The dialog check below means something only if the lookup really has several matches.
    ASSERT_EQ(stored(QStringLiteral("a")).size(), 2);
    // This option would call for a choice between several matches, so the absence of a dialog is a
    // property of the status change and not of the option.
    PolyxINTOptionProps->GetFromRepositoryMultipleFindAction.SetValue(mfSelection);
    auto mgr = make({{"A", "\"a\"", "\"x\"", rsUnTranslated, ""}, {"B", "\"b\"", "\"y\"", rsUnTranslated, ""}});
    TPolyxChangeStatusData data;
    data.CurrentStatus = {rsUnTranslated};
    data.NewStatus = rsHold;
    // The repository acts as a filter only: an item changes if its original is known there. "a"
    // has records and goes on hold, while "b" has none and keeps its status.
    data.UseRepository = true;
    kx::DialogScript::clear();
    mgr->ChangeStatus(data);
    EXPECT_EQ(kx::DialogScript::asked().size(), 0) << "several matches take the first, no dialog";
    EXPECT_EQ(mgr->Items()->GetI(0)->GetStatus(), rsHold);
    EXPECT_EQ(mgr->Items()->GetI(0)->GetXlatText(), QStringLiteral("\"x\"")) << "the translation is not copied";
    EXPECT_EQ(mgr->Items()->GetI(1)->GetStatus(), rsUnTranslated);
    EXPECT_EQ(mgr->saves, 1);
}

TEST_F(MgrTest, ARepositoryThatFailsToLoadChangesNothing)
{
    auto mgr = make({{"A", "\"a\"", "\"a\"", rsUnTranslated, ""}});
    const QString bad = dir_.filePath(QStringLiteral("broken.tmx"));
    // The file breaks off inside a tag, so it can't be parsed as XML.
    writeFile(bad, "<tmx><header");
    PolyxRepositorySetFileName(bad);
    TPolyxGetFromRepositoryData data;
    data.CurrentStatus = {rsUnTranslated};
    data.NewStatus = rsTranslated;
    mgr->GetFromRepository(data);
    // The failure reaches the error hook once and no exception leaves the transfer. The item is
    // neither changed nor saved.
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(mgr->saves, 0);
    EXPECT_EQ(mgr->Items()->GetI(0)->GetStatus(), rsUnTranslated);
    PolyxRepositoryGetRepository()->Clear();
}

TEST_F(MgrTest, SearchReportsOneBasedPositionsAndWholeWords)
{
    auto mgr = make({{"A", "\"abab\"", "\"ab ab\"", rsUnTranslated, "ab&out"}});
    struct Hit {
        int col, row, display, pos;
    };
    QList<Hit> hits;
    mgr->OnSearchFound = [&](void*, const QString&, const QString&, const QString&, std::int32_t col, std::int32_t row,
                             std::int32_t display, std::int32_t pos, std::uint32_t, std::uint32_t, bool&) {
        hits << Hit{col, row, display, pos};
    };
    // This is a reference to the manager's own settings, which persist from one search to the
    // next. Each step below therefore has to undo the options it no longer wants.
    auto& s = mgr->SearchSettings();
    s.Pattern = QStringLiteral("AB");
    s.Columns = {idColOrig};
    mgr->Search();
    ASSERT_EQ(hits.size(), 2);
    // The position counts from 1 and includes the opening quote: in "abab" with its quotes, the
    // matches start at 2 and 4.
    EXPECT_EQ(hits[0].pos, 2) << "after the literal's quote";
    EXPECT_EQ(hits[1].pos, 4);
    EXPECT_EQ(hits[0].display, 1);

    hits.clear();
    // Neither match in "abab" stands alone, so the original column gives nothing, while "ab ab" in
    // the translation column gives two whole words.
    s.WholeWordsOnly = true;
    mgr->Search();
    EXPECT_TRUE(hits.isEmpty());
    s.Columns = {idColCurr};
    mgr->Search();
    EXPECT_EQ(hits.size(), 2);

    hits.clear();
    s.WholeWordsOnly = false;
    // The upper-case pattern no longer matches the lower-case text.
    s.CaseSensitive = true;
    s.Columns = {idColOrig};
    mgr->Search();
    EXPECT_TRUE(hits.isEmpty());

    // Pick letters are trimmed when asked.
    s.CaseSensitive = false;
    s.Pattern = QStringLiteral("about");
    s.Columns = {idColComment};
    mgr->Search();
    EXPECT_TRUE(hits.isEmpty());
    // The ampersand in "ab&out" is dropped before comparing, so the text reads "about" and
    // matches.
    s.IgnorePickLetters = true;
    mgr->Search();
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].col, int(idColComment));
}

TEST_F(MgrTest, SearchEventsStopAndTheEndEventRunsAfterAnException)
{
    auto mgr = make({{"A", "\"x\"", "\"x\"", rsUnTranslated, ""},
                     {"B", "\"x\"", "\"x\"", rsUnTranslated, ""},
                     {"C", "\"x\"", "\"x\"", rsUnTranslated, ""}});
    // Hides the middle row by its zero-based index.
    mgr->hidden = {1};
    auto& s = mgr->SearchSettings();
    s.Pattern = QStringLiteral("x");
    s.Columns = {idColOrig};
    QList<std::pair<int, int>> rows;
    // The count starts at -1 so that an end event that never ran can't be taken for a search
    // without hits.
    int ends = 0, endHits = -1;
    mgr->OnSearchEnd = [&](void*, const QString&, const QString&, std::int32_t count, bool&) {
        ++ends;
        endHits = count;
    };
    mgr->OnSearchFound = [&](void*, const QString&, const QString&, const QString&, std::int32_t, std::int32_t row,
                             std::int32_t display, std::int32_t, std::uint32_t, std::uint32_t,
                             bool&) { rows << std::make_pair(row, display); };
    mgr->Search();
    // The first number is the item's index, the second its one-based place among the visible rows.
    // The third item has index 2 but is the second one shown.
    EXPECT_EQ(rows, (QList<std::pair<int, int>>{{0, 1}, {2, 2}})) << "hidden rows are skipped and not counted";
    EXPECT_EQ(endHits, 2);

    rows.clear();
    // Listed rows replace the walk over all items. They are searched in the order given, even the
    // hidden row 1, and have no display position, which is reported as -1.
    s.Lines->Add(2);
    s.Lines->Add(1);
    mgr->Search();
    EXPECT_EQ(rows, (QList<std::pair<int, int>>{{2, -1}, {1, -1}}));
    s.Lines->Clear();

    rows.clear();
    mgr->OnSearchFound = [&](void*, const QString&, const QString&, const QString&, std::int32_t, std::int32_t row,
                             std::int32_t, std::int32_t, std::uint32_t, std::uint32_t, bool& goOn) {
        rows << std::make_pair(row, 0);
        // Clearing the flag ends the search after the current hit, so one row is recorded instead
        // of two.
        goOn = false;
    };
    mgr->Search();
    EXPECT_EQ(rows.size(), 1);

    mgr->OnSearchFound = [&](void*, const QString&, const QString&, const QString&, std::int32_t, std::int32_t,
                             std::int32_t, std::int32_t, std::uint32_t, std::uint32_t,
                             bool&) { throw Exception(QStringLiteral("stop")); };
    ends = 0;
    // The exception from the handler reaches the caller, and the end event still runs exactly
    // once.
    EXPECT_THROW(mgr->Search(), Exception);
    EXPECT_EQ(ends, 1);

    ends = 0;
    rows.clear();
    // The found handler set above still throws, so this search would fail if it reported a hit.
    // That it returns normally shows that the start event stopped it, with the end event run all
    // the same.
    mgr->OnSearchStart = [](void*, const QString&, const QString&, bool& goOn) { goOn = false; };
    mgr->Search();
    EXPECT_EQ(ends, 1);
}

TEST(StrToStatusOrdTest, NamesIgnoreCase)
{
    // The display name is turned back into the ordinal of the status, here from its lower-case
    // form. Unknown names give -1, which can't be confused with ordinal 0.
    EXPECT_EQ(StrToStatusOrd(StatusDisplayName(rsDoNotTranslate).toLower()), 6);
    EXPECT_EQ(StrToStatusOrd(StatusDisplayName(rsUnTranslated)), 0);
    EXPECT_EQ(StrToStatusOrd(QStringLiteral("no such status")), -1);
}
