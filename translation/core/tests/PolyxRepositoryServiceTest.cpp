// The repository service: gets with the seed, line breaks and the
// multiple-find actions, sets with the duplicate actions and their
// counters, and the two decision dialogs answered through the dialog
// service (pick an entry, edit the comment, Add, Replace, Skip, Cancel).
#include "KernelTestSupport.h"

#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxRepositoryService.h"
#include "translationkernel/PolyxTranslationDlgs.h"

#include "loom/Dialogs.h"

#include <kxtest/QtPrinters.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using kx::DialogAnswer;
using kx::DialogScript;

namespace {

// Runs translation lookups and stores through the one shared service object and checks both what
// it returns and how its counters and flags move. A lookup goes from the service to the repository
// and, when several translations exist, to an action or a dialog; a store takes the same path for
// duplicates. Dialog answers are queued first and used by the call that opens the dialog, so each
// push stands before its get or set. Service and repository outlive a test, so the fixture clears
// and initialises them around each one. The last two tests call the dialog functions directly.
constexpr std::uint32_t EN = 0x409;
constexpr std::uint32_t FR = 0x40C;

// The scripted result is mrNone, so an outcome such as OK or Cancel has to come from the named
// buttons, pressed in list order. Changes made in onForm count as the user's input: the tests
// select an entry there and expect the OK press to accept it.
DialogAnswer press(const QStringList& buttons, std::function<void(QWidget*)> onForm = {})
{
    DialogAnswer a;
    a.result = mrNone;
    a.press = buttons;
    a.onForm = std::move(onForm);
    return a;
}

class ServiceTest : public ::testing::Test {
protected:
    // The tests compare counters with absolute numbers and assume no cancelled batch, so each one
    // starts from Init. Init also reads both actions from the options; a test that wants another
    // action sets it on the service afterwards.
    void SetUp() override
    {
        DialogScript::clear();
        PolyxRepositoryGetRepository()->Clear();
        s = PolyxRepositoryServices;
        s->Init();
        s->OrigLCID = EN;
        s->XlatLCID = FR;
    }
    // Comment and CommentEnabled are put back here because SetUp does not set them, and a value
    // left by one test would show up in the next test's dialog.
    void TearDown() override
    {
        DialogScript::clear();
        PolyxRepositoryGetRepository()->Clear();
        s->Comment.clear();
        s->CommentEnabled = false;
    }
    // Writes to the repository directly, so the service's counters stay untouched. Two
    // translations make two records with the same original, which is what a lookup reports as a
    // multiple find.
    static void store(const QString& orig, std::initializer_list<const char*> xlats)
    {
        // One record per translation.
        const auto r = PolyxRepositoryGetRepository();
        r->AddLang(QStringLiteral("en-US"));
        r->AddLang(QStringLiteral("fr-FR"));
        for (const char* x : xlats) {
            const auto rec = r->AddRecord();
            rec->Put(QStringLiteral("en-US"), orig);
            rec->Put(QStringLiteral("fr-FR"), QString::fromUtf8(x));
        }
    }
    // Asks the repository itself rather than the service, so checking the contents cannot open a
    // dialog or change a counter.
    static QStringList stored(const QString& orig)
    {
        IPtr<IPolyxWideStrings> list(new TPolyxWideStringList);
        PolyxRepositoryGetString(orig, EN, list, FR, QString());
        QStringList out;
        for (int i = 0; i < list->GetCount(); ++i) out << list->Get(i);
        // Sorted so that the comparisons do not depend on the order in which the repository lists
        // its matches.
        out.sort();
        return out;
    }
    // Borrowed from the global service in SetUp; the fixture does not delete it.
    TPolyxRepositoryServices* s = nullptr;
};

} // namespace

// The lookup action has its own option values, so mfSkip must arrive as mfaSkip, while the
// duplicate action uses the same values on both sides. SkipEnabled has to be true after Init as
// well.
TEST_F(ServiceTest, InitReadsTheActionsFromTheOptions)
{
    PolyxINTOptionProps->GetFromRepositoryMultipleFindAction.SetValue(mfSkip);
    PolyxINTOptionProps->AddToRepositoryDuplicateAction.SetValue(daReplace);
    s->Init();
    EXPECT_EQ(s->MultipleFind, mfaSkip);
    EXPECT_EQ(s->Duplicate, daReplace);
    EXPECT_TRUE(s->SkipEnabled);
    // The options are global and the next SetUp reads them through Init, so they must not stay at
    // Skip and Replace. Failed expectations above do not end the test, so these lines still run.
    PolyxINTOptionProps->GetFromRepositoryMultipleFindAction.SetValue(mfFirst);
    PolyxINTOptionProps->AddToRepositoryDuplicateAction.SetValue(daSelection);
}

// The seed is the text to fall back on, and one call uses it up: "Rien" is returned once and Seed
// is empty afterwards. Without a seed the original comes back.
TEST_F(ServiceTest, GetAnswersTheSeedOrTheOriginalWhenNothingBetterIsFound)
{
    EXPECT_EQ(s->GetTranslation(QStringLiteral("Nothing")), QStringLiteral("Nothing"));
    EXPECT_FALSE(s->FoundInRepository);
    s->Seed = QStringLiteral("Rien");
    EXPECT_EQ(s->GetTranslation(QStringLiteral("Nothing")), QStringLiteral("Rien"));
    EXPECT_TRUE(s->Seed.isEmpty());

    store(QStringLiteral("Same"), {"Pareil"});
    s->Seed = QStringLiteral("Pareil");
    EXPECT_EQ(s->GetTranslation(QStringLiteral("Same")), QStringLiteral("Pareil"));
    EXPECT_TRUE(s->FoundInRepository);
    // The repository did hold "Pareil", but that equals the seed, so the lookup changed nothing:
    // found is true, while FromRepository is false and nothing is counted as pulled.
    EXPECT_FALSE(s->FromRepository());
    EXPECT_EQ(s->PulledCount(), 0);
}

// The CR LF original must be turned into LF before the search or the stored record would not
// match, and the answer is turned back on the way out. The list of candidates is empty again after
// the call.
TEST_F(ServiceTest, LineBreaksAreLFInTheRepositoryAndCRLFOutside)
{
    store(QStringLiteral("one\ntwo"), {"un\ndeux"});
    EXPECT_EQ(s->GetTranslation(QStringLiteral("one\r\ntwo")), QStringLiteral("un\r\ndeux"));
    EXPECT_TRUE(s->FromRepository());
    EXPECT_EQ(s->PulledCount(), 1);
    EXPECT_EQ(s->TargetStrings()->GetCount(), 0);
}

TEST_F(ServiceTest, SeveralTranslationsFollowTheMultipleFindAction)
{
    store(QStringLiteral("File"), {"Fichier", "Dossier"});
    s->MultipleFind = mfaSkip;
    EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), QStringLiteral("File"));
    EXPECT_EQ(s->SkippedCount(), 1);
    s->MultipleFind = mfaUseFirst;
    const QString first = s->GetTranslation(QStringLiteral("File"));
    // Either entry is accepted, since the test does not fix which record comes first. The skipped
    // lookup before it was not counted as pulled, hence 1.
    EXPECT_TRUE(first == QStringLiteral("Fichier") || first == QStringLiteral("Dossier"));
    EXPECT_EQ(s->PulledCount(), 1);

    // The dialog: pick the second entry and edit the comment.
    s->MultipleFind = mfaDisplayList;
    s->Comment = QStringLiteral("old");
    s->CommentEnabled = true;
    QString offered;
    // The callback runs while GetTranslation is waiting for the dialog, so capturing the local
    // variable by reference is enough. The cast holds only because this lookup opens the get
    // dialog.
    DialogScript::push(press({QStringLiteral("OK")}, [&](QWidget* form) {
        auto* d = static_cast<TfrmGetTransaltionDlg*>(form);
        EXPECT_EQ(d->ebOrig->text(), QStringLiteral("File"));
        EXPECT_EQ(d->lblOrig->text(), LCIDToLangName(EN) + QLatin1Char(':'));
        EXPECT_EQ(d->lblXlat->text(), LCIDToLangName(FR) + QLatin1Char(':'));
        EXPECT_EQ(d->cbXlat->count(), 2);
        EXPECT_EQ(d->ebComment->text(), QStringLiteral("old"));
        EXPECT_TRUE(d->btnOK->isEnabled());
        // The text is taken from the list itself, because the order of the two entries is not
        // fixed; the lookup must then return exactly this one.
        offered = d->cbXlat->itemText(1);
        d->cbXlat->setCurrentIndex(1);
        d->ebComment->setText(QStringLiteral("new"));
    }));
    EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), offered);
    EXPECT_EQ(s->Comment, QStringLiteral("new"));
    EXPECT_EQ(s->PulledCount(), 2);

    // A disabled comment stays as it was.
    s->CommentEnabled = false;
    DialogScript::push(press({QStringLiteral("OK")}, [](QWidget* form) {
        auto* d = static_cast<TfrmGetTransaltionDlg*>(form);
        EXPECT_FALSE(d->ebComment->isEnabled());
        // setText works on a disabled edit too, so "typed" really is in the field when OK is
        // pressed. The service must ignore it because CommentEnabled is false.
        d->ebComment->setText(QStringLiteral("typed"));
    }));
    s->GetTranslation(QStringLiteral("File"));
    EXPECT_EQ(s->Comment, QStringLiteral("new"));

    DialogScript::push(press({QStringLiteral("&Skip")}));
    EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), QStringLiteral("File"));
    EXPECT_TRUE(s->UserSkipped());
    EXPECT_FALSE(s->UserCanceled());
}

// Cancelling is remembered by the service: later calls return the seed or original and store
// nothing until Init clears the state. "Edit" has a single translation that would need no dialog,
// yet the seed is returned.
TEST_F(ServiceTest, CancelMakesTheRestOfTheBatchChangeNothing)
{
    store(QStringLiteral("File"), {"Fichier", "Dossier"});
    store(QStringLiteral("Edit"), {"Modifier"});
    s->MultipleFind = mfaDisplayList;
    s->Duplicate = daDisplayList;
    DialogScript::push(press({QStringLiteral("Cancel")}));
    EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), QStringLiteral("File"));
    EXPECT_TRUE(s->UserCanceled());
    const int pulled = s->PulledCount(), added = s->AddedCount();
    s->Seed = QStringLiteral("seed");
    EXPECT_EQ(s->GetTranslation(QStringLiteral("Edit")), QStringLiteral("seed"));
    s->SetTranslation(QStringLiteral("New"), QStringLiteral("Nouveau"));
    EXPECT_TRUE(stored(QStringLiteral("New")).isEmpty());
    EXPECT_EQ(s->PulledCount(), pulled);
    EXPECT_EQ(s->AddedCount(), added);
    // Only the first lookup asked; both calls after the cancel ended without a dialog although
    // both actions are set to display one.
    EXPECT_EQ(DialogScript::asked().size(), 1);
    s->Init();
    EXPECT_FALSE(s->UserCanceled());
}

// Counters run on through the whole test, so each expected number includes the steps before it. A
// pair that is already stored counts as existing whatever action is set; the action matters only
// when the original has a different translation.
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
    s->SetTranslation(QStringLiteral("Yes"), QStringLiteral("Oui"));
    EXPECT_EQ(stored(QStringLiteral("Yes")), QStringList{QStringLiteral("Oui")});
    // The forced add counts as added, not replaced, although "Si" is gone: 1 from the first store
    // plus this one.
    EXPECT_EQ(s->AddedCount(), 2);
    s->Duplicate = daAdd;
    s->SetTranslation(QStringLiteral("No"), QStringLiteral("Non"));
    s->SetTranslation(QStringLiteral("No"), QStringLiteral("Non"));
    EXPECT_EQ(s->AddedCount(), 3);
    EXPECT_EQ(s->ExistedCount(), 2);
    // Both texts empty: nothing.
    s->SetTranslation(QString(), QString());
    // 3 added, 2 existed and 1 skipped make 6, so the empty pair moved none of these.
    EXPECT_EQ(s->AddedCount() + s->ExistedCount() + s->SkippedCount(), 6);
}

TEST_F(ServiceTest, TheAddDialogAddsReplacesSkipsOrCancels)
{
    store(QStringLiteral("Open"), {"Ouvrir", "Lancer"});
    s->Duplicate = daDisplayList;
    // OK alone adds, because Add is the choice preselected on each showing. The two stored records
    // become three.
    DialogScript::push(press({QStringLiteral("OK")}));
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Ouvre"));
    EXPECT_EQ(s->AddedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("Open")).size(), 3);

    // Replace has to be pressed before OK, or OK would add. The entry is looked up by its text, as
    // its position in the list is not fixed.
    DialogScript::push(press({QStringLiteral("&Replace"), QStringLiteral("OK")}, [](QWidget* form) {
        auto* d = static_cast<TfrmAddTranslationDlg*>(form);
        d->cbReplace->setCurrentIndex(d->cbReplace->findText(QStringLiteral("Lancer")));
    }));
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Ouvrez"));
    EXPECT_EQ(s->ReplacedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("Open")),
              (QStringList{QStringLiteral("Ouvre"), QStringLiteral("Ouvrez"), QStringLiteral("Ouvrir")}));

    DialogScript::push(press({QStringLiteral("&Skip")}));
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Autre"));
    EXPECT_TRUE(s->UserSkipped());
    EXPECT_EQ(s->SkippedCount(), 1);

    s->SkipEnabled = false;
    DialogScript::push(press({QStringLiteral("&Skip")}, [](QWidget* form) {
        EXPECT_FALSE(static_cast<TfrmAddTranslationDlg*>(form)->btnSkip->isEnabled());
        // Escape cancels.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
        // The cancel comes from this key, as the disabled Skip button cannot give a result.
        QCoreApplication::sendEvent(form, &esc);
    }));
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Autre"));
    EXPECT_TRUE(s->UserCanceled());
    EXPECT_EQ(stored(QStringLiteral("Open")).size(), 3);
}

// Calls the dialog without the service, so the list, languages and buttons come from the
// arguments. A text to replace that is in the list is preselected ("two"); one that is not falls
// back to the first entry ("one").
TEST(TranslationDlgsTest, AStringToReplaceThatIsNotOfferedSelectsTheFirst)
{
    DialogScript::clear();
    IPtr<IPolyxWideStrings> list(new TPolyxWideStringList);
    list->Add(QStringLiteral("one"));
    list->Add(QStringLiteral("two"));
    QString toReplace = QStringLiteral("missing");
    QString selected;
    DialogScript::push(press({QStringLiteral("Cancel")}, [&](QWidget* form) {
        auto* d = static_cast<TfrmAddTranslationDlg*>(form);
        selected = d->cbReplace->currentText();
        EXPECT_EQ(d->lblWith->text(), QStringLiteral("with %1:").arg(LCIDToLangName(FR)));
        EXPECT_EQ(d->ebXlat->text(), QStringLiteral("x"));
    }));
    EXPECT_EQ(ShowAddTranslationDlg(QStringLiteral("o"), EN, list, QStringLiteral("x"), toReplace, FR,
                                    {adbOK, adbSkip, adbCancel}),
              trCancel);
    EXPECT_EQ(selected, QStringLiteral("one"));
    toReplace = QStringLiteral("two");
    DialogScript::push(press({QStringLiteral("OK")}, [&](QWidget* form) {
        auto* d = static_cast<TfrmAddTranslationDlg*>(form);
        EXPECT_TRUE(d->rbAdd->isChecked()) << "Add is chosen on every showing";
        selected = d->cbReplace->currentText();
    }));
    EXPECT_EQ(
        ShowAddTranslationDlg(QStringLiteral("o"), EN, list, QStringLiteral("x"), toReplace, FR, {adbOK, adbCancel}),
        trAdd);
    EXPECT_EQ(selected, QStringLiteral("two"));
    EXPECT_EQ(DialogScript::asked().last().caption, QStringLiteral("Add a Translation"));
}

TEST(TranslationDlgsTest, TheGetDialogsOkNeedsAnEntry)
{
    DialogScript::clear();
    // This dialog takes its entries from the service's target list, not from an argument, so
    // emptying that list is what leaves nothing to choose.
    PolyxRepositoryServices->TargetStrings()->Clear();
    // Starts as true so that the last check also fails if the dialog never opened and the callback
    // never ran.
    bool okEnabled = true;
    DialogScript::push(press({QStringLiteral("OK")}, [&](QWidget* form) {
        okEnabled = static_cast<TfrmGetTransaltionDlg*>(form)->btnOK->isEnabled();
    }));
    // OK cannot be pressed, so the scripted result (none) closes it: not trOK.
    EXPECT_NE(ShowGetTranslationDlg(), trOK);
    EXPECT_FALSE(okEnabled);
}
