// The repository service's two decision dialogs: answered through the
// dialog service while the service asks (pick an entry, edit the comment,
// Add, Replace, Skip, Cancel), and shown on their own.
#include "translationkernel/PolyxTranslationDlgs.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxRepositoryService.h"

#include "loom/Dialogs.h"

#include "tests/RepositoryServiceFixture.h"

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

// Scripts one answer for a dialog: onForm inspects or fills in the form, and the buttons are
// pressed by caption. The result is mrNone so that the outcome comes from the buttons alone; if
// the named button is disabled, the dialog closes with no decision instead of looking as if it had
// been accepted.
DialogAnswer decisionAnswer(const QStringList& buttons, std::function<void(QWidget*)> onForm = {})
{
    DialogAnswer a;
    a.result = mrNone;
    a.press = buttons;
    a.onForm = std::move(onForm);
    return a;
}

using DecisionDlgsTest = servicetest::ServiceTest;

} // namespace

TEST_F(DecisionDlgsTest, TheGetDialogPicksOneOfSeveralTranslations)
{
    // Two translations for one original, so that the service has a choice to put to the user.
    store(QStringLiteral("File"), {"Fichier", "Dossier"});
    // The dialog: pick the second entry and edit the comment.
    s->MultipleFind = mfaDisplayList;
    s->Comment = QStringLiteral("old");
    s->CommentEnabled = true;
    QString offered;
    DialogScript::push(decisionAnswer({QStringLiteral("OK")}, [&](QWidget* form) {
        // The cast is unchecked, so the service must be set up to open exactly this dialog.
        auto* d = static_cast<TfrmGetTransaltionDlg*>(form);
        EXPECT_EQ(d->ebOrig->text(), QStringLiteral("File"));
        EXPECT_EQ(d->lblOrig->text(), LCIDToLangName(servicetest::EN) + QLatin1Char(':'));
        EXPECT_EQ(d->lblXlat->text(), LCIDToLangName(servicetest::FR) + QLatin1Char(':'));
        EXPECT_EQ(d->cbXlat->count(), 2);
        EXPECT_EQ(d->ebComment->text(), QStringLiteral("old"));
        EXPECT_TRUE(d->btnOK->isEnabled());
        // Remembers whatever stands second instead of naming it, so the test does not depend on
        // the order in which the repository lists the two.
        offered = d->cbXlat->itemText(1);
        d->cbXlat->setCurrentIndex(1);
        d->ebComment->setText(QStringLiteral("new"));
    }));
    EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), offered);
    EXPECT_EQ(s->Comment, QStringLiteral("new"));
    EXPECT_EQ(s->PulledCount(), 1);

    // A disabled comment stays as it was.
    s->CommentEnabled = false;
    DialogScript::push(decisionAnswer({QStringLiteral("OK")}, [](QWidget* form) {
        auto* d = static_cast<TfrmGetTransaltionDlg*>(form);
        EXPECT_FALSE(d->ebComment->isEnabled());
        // setText works on a disabled edit too, so the field really does hold "typed" when OK is
        // pressed. The service must leave it unread, and Comment keeps the "new" from the first
        // round.
        d->ebComment->setText(QStringLiteral("typed"));
    }));
    s->GetTranslation(QStringLiteral("File"));
    EXPECT_EQ(s->Comment, QStringLiteral("new"));

    // Skipping hands back the original text, not an empty string, and is recorded apart from
    // cancelling.
    DialogScript::push(decisionAnswer({QStringLiteral("&Skip")}));
    EXPECT_EQ(s->GetTranslation(QStringLiteral("File")), QStringLiteral("File"));
    EXPECT_TRUE(s->UserSkipped());
    EXPECT_FALSE(s->UserCanceled());
}

TEST_F(DecisionDlgsTest, TheAddDialogAddsReplacesSkipsOrCancels)
{
    store(QStringLiteral("Open"), {"Ouvrir", "Lancer"});
    // "Ouvre" is not stored yet, but "Open" already has two translations, which is what makes the
    // service ask.
    s->Duplicate = daDisplayList;
    // Nothing is chosen in the form, so OK acts on the preset choice, which is to add: two entries
    // become three.
    DialogScript::push(decisionAnswer({QStringLiteral("OK")}));
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Ouvre"));
    EXPECT_EQ(s->AddedCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("Open")).size(), 3);

    // Replace is pressed before OK because the dialog opens with Add chosen. The callback picks
    // the entry that is to go.
    DialogScript::push(decisionAnswer({QStringLiteral("&Replace"), QStringLiteral("OK")}, [](QWidget* form) {
        auto* d = static_cast<TfrmAddTranslationDlg*>(form);
        d->cbReplace->setCurrentIndex(d->cbReplace->findText(QStringLiteral("Lancer")));
    }));
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Ouvrez"));
    EXPECT_EQ(s->ReplacedCount(), 1);
    // "Ouvrez" has taken the place of "Lancer", while "Ouvre" from the first step stays, so the
    // count is still three.
    EXPECT_EQ(stored(QStringLiteral("Open")),
              (QStringList{QStringLiteral("Ouvre"), QStringLiteral("Ouvrez"), QStringLiteral("Ouvrir")}));

    DialogScript::push(decisionAnswer({QStringLiteral("&Skip")}));
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Autre"));
    EXPECT_TRUE(s->UserSkipped());
    EXPECT_EQ(s->SkippedCount(), 1);

    s->SkipEnabled = false;
    // The disabled Skip button cannot end the dialog, so the Escape key sent from the callback
    // decides the outcome.
    DialogScript::push(decisionAnswer({QStringLiteral("&Skip")}, [](QWidget* form) {
        EXPECT_FALSE(static_cast<TfrmAddTranslationDlg*>(form)->btnSkip->isEnabled());
        // Escape cancels.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &esc);
    }));
    s->SetTranslation(QStringLiteral("Open"), QStringLiteral("Autre"));
    EXPECT_TRUE(s->UserCanceled());
    // Neither the skipped nor the cancelled "Autre" was stored.
    EXPECT_EQ(stored(QStringLiteral("Open")).size(), 3);
}

TEST(TranslationDlgsTest, AStringToReplaceThatIsNotOfferedSelectsTheFirst)
{
    // These tests have no fixture, and the script is shared by the process, so answers and records
    // from earlier tests are dropped first.
    DialogScript::clear();
    IPtr<IPolyxWideStrings> list(new TPolyxWideStringList);
    list->Add(QStringLiteral("one"));
    list->Add(QStringLiteral("two"));
    // This text is not in the list, so the dialog falls back to the first entry, "one". Further
    // down "two" is in the list and gets selected.
    QString toReplace = QStringLiteral("missing");
    QString selected;
    DialogScript::push(decisionAnswer({QStringLiteral("Cancel")}, [&](QWidget* form) {
        auto* d = static_cast<TfrmAddTranslationDlg*>(form);
        selected = d->cbReplace->currentText();
        EXPECT_EQ(d->lblWith->text(), QStringLiteral("with %1:").arg(LCIDToLangName(servicetest::FR)));
        EXPECT_EQ(d->ebXlat->text(), QStringLiteral("x"));
    }));
    EXPECT_EQ(ShowAddTranslationDlg(QStringLiteral("o"), servicetest::EN, list, QStringLiteral("x"), toReplace,
                                    servicetest::FR, {adbOK, adbSkip, adbCancel}),
              trCancel);
    EXPECT_EQ(selected, QStringLiteral("one"));
    toReplace = QStringLiteral("two");
    DialogScript::push(decisionAnswer({QStringLiteral("OK")}, [&](QWidget* form) {
        auto* d = static_cast<TfrmAddTranslationDlg*>(form);
        EXPECT_TRUE(d->rbAdd->isChecked()) << "Add is chosen on every showing";
        selected = d->cbReplace->currentText();
    }));
    EXPECT_EQ(ShowAddTranslationDlg(QStringLiteral("o"), servicetest::EN, list, QStringLiteral("x"), toReplace,
                                    servicetest::FR, {adbOK, adbCancel}),
              trAdd);
    EXPECT_EQ(selected, QStringLiteral("two"));
    EXPECT_EQ(DialogScript::asked().last().caption, QStringLiteral("Add a Translation"));
}

TEST(TranslationDlgsTest, TheGetDialogsOkNeedsAnEntry)
{
    DialogScript::clear();
    // With no target strings the dialog has nothing to offer, which is the condition that disables
    // OK.
    PolyxRepositoryServices->TargetStrings()->Clear();
    // Starts as true so that the final check fails if the callback never runs.
    bool okEnabled = true;
    DialogScript::push(decisionAnswer({QStringLiteral("OK")}, [&](QWidget* form) {
        okEnabled = static_cast<TfrmGetTransaltionDlg*>(form)->btnOK->isEnabled();
    }));
    // OK cannot be pressed, so the scripted result (none) closes it: not trOK.
    EXPECT_NE(ShowGetTranslationDlg(), trOK);
    EXPECT_FALSE(okEnabled);
}
