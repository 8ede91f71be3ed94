// The repository service: gets with the seed, line breaks and the
// multiple-find actions, sets with the duplicate actions and their
// counters, and the questions put to whoever answers them (here a table of
// answers in place of the editor's decision dialogs).
#include "RepositoryServiceFixture.h"

#include "translationkernel/PolyxINTOptionProp.h"

#include <kxtest/QtPrinters.h>

using servicetest::ServiceTest;

namespace {

// Answers the service's questions from a script and records what it was
// asked; puts back whoever answered before.
class QuestionsTest : public ServiceTest {
protected:
    // The base set-up runs first because the scripted answers write into s. The questions live in
    // one global, PolyxRepositoryQuestions, so its old value is kept before the two functions are
    // replaced.
    void SetUp() override
    {
        ServiceTest::SetUp();
        saved_ = PolyxRepositoryQuestions;
        // The get question hands its text over through s->XlatStr and sets it just for trOK. With
        // any other answer the return value alone has to tell the service what to do.
        PolyxRepositoryQuestions.GetTranslation = [this] {
            ++asked;
            if (answer == trOK) s->XlatStr = pick;
            return answer;
        };
        // The checks run inside the callback, so each add question a test provokes also proves
        // that both texts, both languages and a list of stored translations were passed.
        PolyxRepositoryQuestions.AddTranslation =
            [this](const QString& orig, std::uint32_t origLCID, const IPtr<IPolyxWideStrings>& list,
                   const QString& xlat, QString& toReplace, std::uint32_t xlatLCID, TAddDlgButtons offered) {
                ++asked;
                EXPECT_EQ(origLCID, servicetest::EN);
                EXPECT_EQ(xlatLCID, servicetest::FR);
                EXPECT_FALSE(orig.isEmpty());
                EXPECT_FALSE(xlat.isEmpty());
                EXPECT_GT(list->GetCount(), 0);
                buttons = offered;
                // toReplace is an output: it names the stored translation that the new one is to
                // overwrite, and is left alone for the other answers.
                if (answer == trReplace) toReplace = pick;
                return answer;
            };
    }
    // The two functions capture this, so they must be out of the global before the fixture object
    // is destroyed.
    void TearDown() override
    {
        PolyxRepositoryQuestions = saved_;
        ServiceTest::TearDown();
    }
    // trNone is also the result when nobody answers, so a test that sets no answer changes
    // nothing.
    TTransactionResult answer = trNone;
    // Serves both questions: the translation chosen for a get, or the stored one to be replaced
    // for an add.
    QString pick;
    int asked = 0;
    TAddDlgButtons buttons;

private:
    TPolyxRepositoryQuestions saved_;
};

} // namespace

TEST_F(ServiceTest, InitReadsTheActionsFromTheOptions)
{
    PolyxINTOptionProps->GetFromRepositoryMultipleFindAction.SetValue(mfSkip);
    PolyxINTOptionProps->AddToRepositoryDuplicateAction.SetValue(daReplace);
    s->Init();
    EXPECT_EQ(s->MultipleFind, mfaSkip);
    EXPECT_EQ(s->Duplicate, daReplace);
    EXPECT_TRUE(s->SkipEnabled);
    // The options outlive this test, so they get other values again; otherwise a later Init would
    // pick up mfSkip and daReplace.
    PolyxINTOptionProps->GetFromRepositoryMultipleFindAction.SetValue(mfFirst);
    PolyxINTOptionProps->AddToRepositoryDuplicateAction.SetValue(daSelection);
}

// Covers the three outcomes that pull nothing: no match without a seed, no match with a seed, and
// a match equal to the seed.
TEST_F(ServiceTest, GetAnswersTheSeedOrTheOriginalWhenNothingBetterIsFound)
{
    EXPECT_EQ(s->GetTranslation(QStringLiteral("Nothing")), QStringLiteral("Nothing"));
    EXPECT_FALSE(s->FoundInRepository);
    s->Seed = QStringLiteral("Rien");
    EXPECT_EQ(s->GetTranslation(QStringLiteral("Nothing")), QStringLiteral("Rien"));
    // A get uses the seed up, so a caller has to set it again before each get that needs one.
    EXPECT_TRUE(s->Seed.isEmpty());

    // The stored translation equals the seed. The text counts as found, but since the result is
    // what the caller already had, it is neither marked as from the repository nor counted as
    // pulled.
    store(QStringLiteral("Same"), {"Pareil"});
    s->Seed = QStringLiteral("Pareil");
    EXPECT_EQ(s->GetTranslation(QStringLiteral("Same")), QStringLiteral("Pareil"));
    EXPECT_TRUE(s->FoundInRepository);
    EXPECT_FALSE(s->FromRepository());
    EXPECT_EQ(s->PulledCount(), 0);
}

TEST_F(ServiceTest, LineBreaksAreLFInTheRepositoryAndCRLFOutside)
{
    // Stored with LF and asked for with CR LF: the lookup has to convert the question, and the
    // result has to be converted back.
    store(QStringLiteral("one\ntwo"), {"un\ndeux"});
    EXPECT_EQ(s->GetTranslation(QStringLiteral("one\r\ntwo")), QStringLiteral("un\r\ndeux"));
    EXPECT_TRUE(s->FromRepository());
    EXPECT_EQ(s->PulledCount(), 1);
    // With a single match the list of candidates is empty once the get is done.
    EXPECT_EQ(s->TargetStrings()->GetCount(), 0);
}

TEST_F(ServiceTest, SeveralTranslationsFollowTheMultipleFindAction)
{
    store(QStringLiteral("File"), {"Fichier", "Dossier"});
    s->MultipleFind = mfaSkip;
    // Two candidates and mfaSkip: the original comes back and the skip is counted, not a pull.
    EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), QStringLiteral("File"));
    EXPECT_EQ(s->SkippedCount(), 1);
    s->MultipleFind = mfaUseFirst;
    const QString first = s->GetTranslation(QStringLiteral("File"));
    // Which of the two counts as first is left open, so the test does not depend on the order of
    // the records.
    EXPECT_TRUE(first == QStringLiteral("Fichier") || first == QStringLiteral("Dossier"));
    EXPECT_EQ(s->PulledCount(), 1);
}

// The counters are not reset between the steps, so each expected number includes what the earlier
// steps added.
TEST_F(ServiceTest, SetFollowsTheDuplicateAction)
{
    // Nothing stored: every action adds, daSkip too.
    s->Duplicate = daSkip;
    s->SetTranslation(QStringLiteral("Yes"), QStringLiteral("Oui"));
    EXPECT_EQ(s->AddedCount(), 1);
    // The same translation again: it existed.
    s->SetTranslation(QStringLiteral("Yes"), QStringLiteral("Oui"));
    EXPECT_EQ(s->ExistedCount(), 1);
    // Another translation: skipped, replaced, or added.
    s->SetTranslation(QStringLiteral("Yes"), QStringLiteral("Si"));
    EXPECT_EQ(s->SkippedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("Yes")), QStringList{QStringLiteral("Oui")});
    s->Duplicate = daReplace;
    s->SetTranslation(QStringLiteral("Yes"), QStringLiteral("Si"));
    EXPECT_EQ(s->ReplacedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("Yes")), QStringList{QStringLiteral("Si")});
    // Force add puts the translation on the original's record.
    s->Duplicate = daForceAdd;
    // The record holds Si at this point. Force add overwrites it, so one translation remains, yet
    // the counter goes up as for an add, from 1 to 2.
    s->SetTranslation(QStringLiteral("Yes"), QStringLiteral("Oui"));
    EXPECT_EQ(stored(QStringLiteral("Yes")), QStringList{QStringLiteral("Oui")});
    EXPECT_EQ(s->AddedCount(), 2);
    s->Duplicate = daAdd;
    s->SetTranslation(QStringLiteral("No"), QStringLiteral("Non"));
    // The first set of No adds, making 3; the repeat finds the same pair and raises the existed
    // count from 1 to 2.
    s->SetTranslation(QStringLiteral("No"), QStringLiteral("Non"));
    EXPECT_EQ(s->AddedCount(), 3);
    EXPECT_EQ(s->ExistedCount(), 2);
    // Both texts empty: nothing.
    s->SetTranslation(QString(), QString());
    // The sum is 3 added, 2 existed and 1 skipped, so the empty pair has moved none of these
    // counters.
    EXPECT_EQ(s->AddedCount() + s->ExistedCount() + s->SkippedCount(), 6);
}

// Two stored translations with mfaDisplayList force the question. Except for trOK the original
// text comes back, and the flags tell a skip from a cancel.
TEST_F(QuestionsTest, TheGetQuestionsAnswerDecidesWhatIsPulled)
{
    struct Case {
        TTransactionResult answer;
        const char* result;
        int pulled;
        bool skipped;
        bool canceled;
    };
    const Case cases[] = {
        {trOK, "Dossier", 1, false, false},
        {trSkip, "File", 0, true, false},
        {trCancel, "File", 0, false, true},
        {trNone, "File", 0, false, false}, // nobody answered
    };
    store(QStringLiteral("File"), {"Fichier", "Dossier"});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Init clears the counters and the skip and cancel flags, so the cases do not affect each
        // other; without it the pull of the first case would still be counted in the second.
        s->Init();
        s->MultipleFind = mfaDisplayList;
        answer = c.answer;
        pick = QStringLiteral("Dossier");
        asked = 0;
        EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), QString::fromUtf8(c.result));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(s->PulledCount(), c.pulled);
        EXPECT_EQ(s->FromRepository(), c.pulled == 1);
        EXPECT_EQ(s->UserSkipped(), c.skipped);
        EXPECT_EQ(s->UserCanceled(), c.canceled);
    }
}

// The expected lists are in alphabetical order. For trReplace the pick is Lancer, so Ouvre takes
// its place and Ouvrir stays.
TEST_F(QuestionsTest, TheAddQuestionsAnswerDecidesWhatIsStored)
{
    struct Case {
        TTransactionResult answer;
        QStringList stored;
        int added, replaced, skipped;
        bool canceled;
    };
    const QStringList before{QStringLiteral("Lancer"), QStringLiteral("Ouvrir")};
    const Case cases[] = {
        {trAdd, {QStringLiteral("Lancer"), QStringLiteral("Ouvre"), QStringLiteral("Ouvrir")}, 1, 0, 0, false},
        {trReplace, {QStringLiteral("Ouvre"), QStringLiteral("Ouvrir")}, 0, 1, 0, false},
        {trSkip, before, 0, 0, 1, false},
        {trCancel, before, 0, 0, 0, true},
        {trNone, before, 0, 0, 0, false}, // nobody answered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // The answers trAdd and trReplace change the repository, so each case starts again from
        // the same two translations.
        PolyxRepositoryGetRepository()->Clear();
        store(QStringLiteral("Open"), {"Ouvrir", "Lancer"});
        s->Init();
        s->Duplicate = daDisplayList;
        answer = c.answer;
        pick = QStringLiteral("Lancer");
        asked = 0;
        s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Ouvre"));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(stored(QStringLiteral("Open")), c.stored);
        EXPECT_EQ(s->AddedCount(), c.added);
        EXPECT_EQ(s->ReplacedCount(), c.replaced);
        EXPECT_EQ(s->SkippedCount(), c.skipped);
        EXPECT_EQ(s->UserSkipped(), c.answer == trSkip);
        EXPECT_EQ(s->UserCanceled(), c.canceled);
    }
}

TEST_F(QuestionsTest, SkipIsOfferedOnlyWhileSkippingIsEnabled)
{
    store(QStringLiteral("Open"), {"Ouvrir"});
    s->Duplicate = daDisplayList;
    // trNone stores nothing, so the second set meets the same conflict and asks again; that is why
    // two questions are counted at the end.
    answer = trNone;
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Ouvre"));
    EXPECT_TRUE(buttons.contains(adbOK) && buttons.contains(adbSkip) && buttons.contains(adbCancel));
    s->SkipEnabled = false;
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Ouvre"));
    EXPECT_TRUE(buttons.contains(adbOK) && buttons.contains(adbCancel));
    EXPECT_FALSE(buttons.contains(adbSkip));
    EXPECT_EQ(asked, 2);
}

// A cancel holds for the calls that follow until Init, which is what lets a user stop a batch with
// one answer.
TEST_F(QuestionsTest, CancelMakesTheRestOfTheBatchChangeNothing)
{
    store(QStringLiteral("File"), {"Fichier", "Dossier"});
    store(QStringLiteral("Edit"), {"Modifier"});
    s->MultipleFind = mfaDisplayList;
    s->Duplicate = daDisplayList;
    answer = trCancel;
    EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), QStringLiteral("File"));
    EXPECT_TRUE(s->UserCanceled());
    const int pulled = s->PulledCount(), added = s->AddedCount();
    s->Seed = QStringLiteral("seed");
    // Edit has a stored translation, yet the seed comes back: after the cancel the repository's
    // text is not used.
    EXPECT_EQ(s->GetTranslation(QStringLiteral("Edit")), QStringLiteral("seed"));
    s->SetTranslation(QStringLiteral("New"), QStringLiteral("Nouveau"));
    EXPECT_TRUE(stored(QStringLiteral("New")).isEmpty());
    EXPECT_EQ(s->PulledCount(), pulled);
    EXPECT_EQ(s->AddedCount(), added);
    // Still the one question from the first get; the later get and set ran without asking.
    EXPECT_EQ(asked, 1);
    s->Init();
    EXPECT_FALSE(s->UserCanceled());
}
