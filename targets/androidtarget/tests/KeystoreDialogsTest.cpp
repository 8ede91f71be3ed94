// The change-password dialog and the New Keystore/Alias wizard, driven
// offscreen through the dialog service: validation as the user types, the
// hints, the page order and what the wizard hands back; and the key tool
// wrapper's change operations behind the dialog.
#include "CertificateCreationPages.h"
#include "CertificateWizard.h"
#include "ChangePass.h"
#include "KeyToolsTestSupport.h"

#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace CertificateWizard;
using CertificateCreationFramePage1::TCertificateCreationPage1;
using CertificateCreationFramePage2::TCertificateCreationPage2;
using ChangePass::TChangePassFrm;

namespace {

// These tests run modal dialogs without a user: answers are queued first, then the call that opens
// the dialog takes them in order. A queued answer carries steps that run on the open form, where
// most checks are made, and the buttons to press afterwards. The queue and the record of dialogs
// shown are shared static state, so they are cleared before and after each test; a leftover answer
// would otherwise be taken by the next test's dialog. The wrapper tests add the scripted key tool
// to see which passwords reach the child.
class KeystoreDialogs : public ::testing::Test {
protected:
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
    // A function and not a constant, because a QPixmap can be made only once the application
    // object exists.
    static QPixmap Warn()
    {
        QPixmap p(16, 16);
        p.fill(Qt::yellow);
        return p;
    }
};

// Queues one answer and must be called before the dialog opens. The steps run later, inside that
// call, so whatever they capture by reference has to live until then. The result stands when no
// press closes the form: a press on a disabled OK leaves mrCancel.
void PushForm(std::function<void(QWidget*)> steps, const QStringList& press, TModalResult result = mrCancel)
{
    kx::DialogAnswer a;
    a.result = result;
    a.onForm = std::move(steps);
    a.press = press;
    kx::DialogScript::push(a);
}

// One set of entries with the state the dialog must show for it. The hint is the exact tool tip,
// and row is null when no icon is expected.
struct PassCase {
    const char* what;
    QString oldPass, newPass, confirm;
    int minSize;
    bool ok;
    QString hint;    // empty: no icon
    const char* row; // the edit the icon sits on
};

} // namespace

TEST_F(KeystoreDialogs, ChangePasswordValidatesEveryChange)
{
    // Each case breaks one rule. "secret1" is long enough and confirmed but equals the old
    // password; "abcde" has 5 characters where 6 are needed; "abcdeg" differs from "abcdef" in the
    // last letter. With a minimum of 0 even the equal pair of the good case is refused with the
    // no-match hint.
    const QList<PassCase> cases = {
        {"old in both", "secret1", "secret1", "secret1", 6, false, ChangePass::sSameAsOld, "edNewPassword"},
        {"five of six", "secret1", "abcde", "abcde", 6, false, "Length of new password must be >= 6", "edNewPassword"},
        {"differ", "secret1", "abcdef", "abcdeg", 6, false, ChangePass::sNoMatch, "edConfirmPassword"},
        {"good", "secret1", "abcdef", "abcdef", 6, true, QString(), nullptr},
        {"no minimum", "secret1", "abcdef", "abcdef", 0, false, ChangePass::sNoMatch, "edConfirmPassword"},
    };
    for (const PassCase& c : cases) {
        TChangePassFrm form;
        PushForm(
            [&](QWidget*) {
                form.edNewPassword->setText(c.newPass);
                form.edConfirmPassword->setText(c.confirm);
                EXPECT_EQ(form.btnOK->isEnabled(), c.ok) << c.what;
                // Asks whether the icon would be visible if the form were, so the check does not
                // depend on the form being on screen.
                EXPECT_EQ(form.imgWarning->isVisibleTo(&form), !c.hint.isEmpty()) << c.what;
                EXPECT_EQ(form.imgWarning->toolTip(), c.hint) << c.what;
                // The old password edit gets no icon in these cases, so its width serves as the
                // full width for the other two.
                const int oldWidth = form.edOldPassword->width();
                for (QLineEdit* e : {form.edOldPassword, form.edNewPassword, form.edConfirmPassword}) {
                    if (c.row && e->objectName() == QLatin1String(c.row)) {
                        EXPECT_LT(e->width(), oldWidth) << c.what;
                        // QRect::right() is the last pixel inside, so 1 is added to reach the edge
                        // and 10 for the gap. An edit at x = 20 that is 100 wide has right() =
                        // 119, which puts the icon at x = 130.
                        EXPECT_EQ(e->geometry().right() + 1 + 10, form.imgWarning->x()) << c.what;
                        EXPECT_EQ(form.imgWarning->y(), e->y() + (e->height() - form.imgWarning->height()) / 2)
                            << c.what;
                    } else {
                        EXPECT_EQ(e->width(), oldWidth) << c.what;
                    }
                }
            },
            {QStringLiteral("OK")});
        const int result = form.Execute(QStringLiteral("Key Store[/k/a b.keystore]"), c.oldPass, c.minSize, Warn());
        // OK is pressed in each case, but it closes the form with 1 only when it is enabled.
        EXPECT_EQ(result, c.ok ? 1 : int(mrCancel)) << c.what;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Change password for Key Store[/k/a b.keystore]"));
        // Both passwords are handed back only after OK; otherwise they are empty, even though the
        // edits held text.
        EXPECT_EQ(form.NewPass(), c.ok ? c.newPass : QString()) << c.what;
        EXPECT_EQ(form.OldPass(), c.ok ? c.oldPass : QString()) << c.what;
    }
}

// Checks the state before anything is typed, then the focus rule for both a known and an empty old
// password.
TEST_F(KeystoreDialogs, ChangePasswordStartsWithOKDisabledAndFocusOnTheNewPassword)
{
    TChangePassFrm form;
    PushForm(
        [&](QWidget*) {
            EXPECT_FALSE(form.btnOK->isEnabled());
            EXPECT_EQ(form.edOldPassword->text(), QStringLiteral("old secret"));
            for (QLineEdit* e : {form.edOldPassword, form.edNewPassword, form.edConfirmPassword})
                EXPECT_EQ(e->echoMode(), QLineEdit::Password);
            // The focus is settled when the form is shown, so it has to be shown and its events
            // handled before the check.
            form.show();
            QApplication::processEvents();
            EXPECT_EQ(form.focusWidget(), form.edNewPassword);
        },
        {});
    form.Execute(QStringLiteral("Alias[a]"), QStringLiteral("old secret"), 6, Warn());
    // With no old password known, that edit has to be filled first and gets the focus. This form
    // is shown directly, without Execute.
    TChangePassFrm empty;
    empty.edOldPassword->setText(QString());
    empty.show();
    QApplication::processEvents();
    EXPECT_EQ(empty.focusWidget(), empty.edOldPassword);
}

TEST_F(KeystoreDialogs, TheWrapperChangesPasswordsWithWhatTheDialogTook)
{
    keytooltest::ScriptedKeyTool tool;
    QTemporaryDir dir;
    // The file is never created; the scripted tool records the path without opening it.
    const QString store = dir.filePath(QStringLiteral("s.keystore"));
    KeyToolsWrapper::TKeyTools k(tool.path());
    k.SetFilename(store);
    k.SetStorePassWord(QStringLiteral("old store"));
    k.SetCurrentAlias(QStringLiteral("a1"));
    k.SetCurrentAliasPass(QStringLiteral("old key"));
    // A marker that shows whether the call wrote its out parameter: it may change only when the
    // password was changed.
    QString np = QStringLiteral("untouched");
    // Cancelled: no run.
    PushForm([](QWidget*) {}, {QStringLiteral("Cancel")});
    EXPECT_FALSE(k.ChangePassword(np));
    EXPECT_EQ(tool.runs(), 0);
    EXPECT_EQ(np, QStringLiteral("untouched"));
    auto typeNew = [](const QString& pass) {
        // Captures the password by value, because it runs when the dialog opens, after typeNew has
        // returned. The wrapper creates the form itself, so the steps reach it through the widget
        // they are given; the unchecked cast relies on that being a TChangePassFrm.
        return [pass](QWidget* w) {
            auto* f = static_cast<TChangePassFrm*>(w);
            f->edNewPassword->setText(pass);
            f->edConfirmPassword->setText(pass);
        };
    };
    PushForm(typeNew(QStringLiteral("new store")), {QStringLiteral("OK")});
    EXPECT_TRUE(k.ChangePassword(np));
    EXPECT_EQ(np, QStringLiteral("new store"));
    // The tool needs the old password to open the keystore and the new one to set, each in its own
    // variable.
    EXPECT_EQ(tool.env(1, QStringLiteral("STORE")), QStringLiteral("old store"));
    EXPECT_EQ(tool.env(1, QStringLiteral("NEW")), QStringLiteral("new store"));
    // Guards the last() calls below, which are not allowed on an empty list.
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Change password for Key Store[") + store + "]");

    // The count goes on from the successful change, so run 2 is the first attempt at the alias
    // password. It fails, and so does the rerun.
    tool.behave(QStringLiteral("[ $n -gt 1 ] && { echo 'keytool error: no'; exit 1; }; exit 0"));
    PushForm(typeNew(QStringLiteral("new key!")), {QStringLiteral("OK")});
    EXPECT_FALSE(k.ChangeAliasPassword(np));
    // Still the value from the store password change; the failed call did not write to it.
    EXPECT_EQ(np, QStringLiteral("new store"));
    EXPECT_EQ(k.LastError(), QStringLiteral("keytool error: no"));
    EXPECT_EQ(kx::DialogScript::asked().last().caption, QStringLiteral("Change password for Alias[a1]"));
    EXPECT_EQ(tool.env(2, QStringLiteral("KEY")), QStringLiteral("old key"));
}

namespace {

// The classes carry no meta-object of their own: found by their type.
template <class T>
T* Page(QWidget* form)
{
    // Lists the children as plain widgets and tests each with dynamic_cast, as the search by type
    // in findChildren relies on the meta-object.
    for (QWidget* w : form->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<T*>(w)) return p;
    // Null tells the caller that the page has not been made, which the test for an existing
    // keystore checks for page 1.
    return nullptr;
}
TCertificateCreationPage1* P1(QWidget* form) { return Page<TCertificateCreationPage1>(form); }
TCertificateCreationPage2* P2(QWidget* form) { return Page<TCertificateCreationPage2>(form); }
// Finds a button by its visible text. text() returns a copy, so taking out the shortcut mark does
// not change the button itself.
QPushButton* Button(QWidget* form, const char* text)
{
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String(text)) return b;
    return nullptr;
}

// A key typed into a widget as the keyboard delivers it.
void Type(QWidget* w, Qt::Key key, const QString& text)
{
    // Unlike setText, a key event passes through the edit's own key handling, which is where
    // unwanted characters are dropped. sendEvent delivers it at once, so the text can be checked
    // right after the call.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Fills page 2 just far enough for Finish to be enabled. The organizational unit stays empty,
// which shows that it is optional, and the validity keeps the value the page starts with.
void FillPage2(TCertificateCreationPage2* p)
{
    p->edAlias->setText(QStringLiteral("release"));
    p->edPassword->setText(QStringLiteral("alias pw"));
    p->edConfirm->setText(QStringLiteral("alias pw"));
    p->edFirstLastName->setText(QStringLiteral("Ann Lee"));
    p->edOrganization->setText(QStringLiteral("Org"));
    p->edCountry->setText(QStringLiteral("XX"));
}

} // namespace

// Walks through both pages inside one queued answer and then compares the returned info with what
// was typed.
TEST_F(KeystoreDialogs, TheWizardMakesAKeystoreOverTwoPages)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("there.keystore"));
    {
        // The inner block closes the file before the wizard looks at it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString wanted = dir.filePath(QStringLiteral("new one.keystore"));
    PushForm(
        [&](QWidget* form) {
            TCertificateCreationPage1* p = P1(form);
            // A failed ASSERT here leaves only the lambda; the queued press and the checks after
            // the wizard still follow.
            ASSERT_TRUE(p);
            EXPECT_FALSE(Button(form, "Next >")->isEnabled());
            EXPECT_FALSE(Button(form, "< Back")->isEnabled());
            EXPECT_FALSE(Button(form, "Finish")->isEnabled());
            EXPECT_TRUE(p->imgFileWarn->isVisibleTo(p));
            EXPECT_EQ(p->imgFileWarn->toolTip(), CertificateCreationFramePage1::sSpecifyFile);
            // A new keystore must not take the name of an existing file, so this name is refused
            // with its path in the hint.
            p->edFile->setText(existing);
            EXPECT_EQ(p->imgFileWarn->toolTip(), QStringLiteral("Invalid file name or exists - ") + existing);
            p->edFile->setText(wanted);
            EXPECT_FALSE(p->imgFileWarn->isVisibleTo(p));
            // Five characters against a minimum of 6. The next entry is long enough, and the
            // complaint then moves to the confirmation, which is still empty.
            p->edPassword->setText(QStringLiteral("12345"));
            EXPECT_EQ(p->imgPasswordWarn->toolTip(), QStringLiteral("Length of new password must be >= 6"));
            p->edPassword->setText(QStringLiteral("store pw"));
            EXPECT_TRUE(p->imgConfirmWarn->isVisibleTo(p));
            EXPECT_EQ(p->imgConfirmWarn->toolTip(), CertificateCreationFramePage1::sPasswordsDiffer);
            EXPECT_FALSE(Button(form, "Next >")->isEnabled());
            p->edConfirm->setText(QStringLiteral("store pw"));
            EXPECT_FALSE(p->imgPasswordWarn->isVisibleTo(p) || p->imgConfirmWarn->isVisibleTo(p));
            EXPECT_TRUE(Button(form, "Next >")->isEnabled());
            Button(form, "Next >")->click();
            TCertificateCreationPage2* q = P2(form);
            ASSERT_TRUE(q);
            // The validity in days that the page offers at first.
            EXPECT_EQ(q->edValidity->text(), QStringLiteral("9132"));
            EXPECT_TRUE(Button(form, "< Back")->isEnabled());
            EXPECT_FALSE(Button(form, "Next >")->isEnabled());
            EXPECT_FALSE(Button(form, "Finish")->isEnabled());
            EXPECT_EQ(q->imgNameWarn->toolTip(), CertificateCreationFramePage2::sNameEmpty);
            FillPage2(q);
            EXPECT_TRUE(Button(form, "Finish")->isEnabled());
            // Back and forth keeps page 1's values.
            Button(form, "< Back")->click();
            // Going back must show page 1 with its entries, not a new empty page. q is used again
            // below, so page 2 also has to survive the change.
            EXPECT_EQ(P1(form)->edFile->text(), wanted);
            Button(form, "Next >")->click();
            EXPECT_EQ(q->edValidity->text(), QStringLiteral("9132"));
            // Changed last, so the 365 read from the info shows that the edit's current text is
            // used and not the value offered at first.
            q->edValidity->setText(QStringLiteral("365"));
        },
        {QStringLiteral("Finish")});
    // The arguments ask for a new keystore and set the minimum password length to 6, the limit the
    // hint on page 1 names.
    const IPtr<ICertificateWizardInfo> info = TCertificateWizard::ExecuteCertificateWizard(true, 6, Warn());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->GetIsNewKeyStore());
    EXPECT_EQ(info->GetMinPasswordSize(), 6);
    EXPECT_EQ(info->GetStoreName(), wanted);
    EXPECT_EQ(info->GetStorePassword(), QStringLiteral("store pw"));
    EXPECT_EQ(info->GetAliasName(), QStringLiteral("release"));
    EXPECT_EQ(info->GetAliasPassword(), QStringLiteral("alias pw"));
    EXPECT_EQ(info->GetValidityDays(), 365);
    EXPECT_EQ(info->GetFirstLastName(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(info->GetOrganizationName(), QStringLiteral("Org"));
    EXPECT_EQ(info->GetCountry(), QStringLiteral("XX"));
    EXPECT_EQ(info->GetOrganizationalUnit(), QString());
    const kx::DialogRecord rec = kx::DialogScript::asked().last();
    EXPECT_EQ(rec.caption, QStringLiteral("Create a new Keystore/Alias"));
    EXPECT_EQ(rec.helpContext, 16304);
}

// Without a keystore to create, page 1 is not made at all and there is nothing to go back to.
TEST_F(KeystoreDialogs, ForAnExistingKeystoreTheWizardOpensOnTheAliasPage)
{
    PushForm(
        [&](QWidget* form) {
            EXPECT_FALSE(P1(form));
            TCertificateCreationPage2* q = P2(form);
            ASSERT_TRUE(q);
            EXPECT_FALSE(Button(form, "< Back")->isEnabled());
            FillPage2(q);
            EXPECT_TRUE(Button(form, "Finish")->isEnabled());
            // Validity: 0 and empty keep Finish disabled; letters are dropped.
            q->edValidity->setText(QStringLiteral("0"));
            EXPECT_FALSE(Button(form, "Finish")->isEnabled());
            q->edValidity->clear();
            EXPECT_FALSE(Button(form, "Finish")->isEnabled());
            q->edValidity->setText(QStringLiteral("12"));
            // Neither key may change the text: the minus sign is refused along with the letters,
            // so no negative number can be typed.
            Type(q->edValidity, Qt::Key_A, QStringLiteral("a"));
            Type(q->edValidity, Qt::Key_Minus, QStringLiteral("-"));
            EXPECT_EQ(q->edValidity->text(), QStringLiteral("12"));
            Type(q->edValidity, Qt::Key_3, QStringLiteral("3"));
            EXPECT_EQ(q->edValidity->text(), QStringLiteral("123"));
            // An editing key without a text of its own has to get through the filter that drops
            // the letters.
            Type(q->edValidity, Qt::Key_Backspace, QString());
            EXPECT_EQ(q->edValidity->text(), QStringLiteral("12"));
            // The button adds one day to the text, from 12 to 13, and this is the value the info
            // returns at the end.
            q->btnValidityUp->click();
            EXPECT_EQ(q->edValidity->text(), QStringLiteral("13"));
            EXPECT_TRUE(Button(form, "Finish")->isEnabled());
            q->edFirstLastName->clear();
            EXPECT_TRUE(q->imgNameWarn->isVisibleTo(q));
            EXPECT_FALSE(Button(form, "Finish")->isEnabled());
            // Puts a name back so that Finish is enabled again; otherwise the queued press could
            // not complete the wizard.
            q->edFirstLastName->setText(QStringLiteral("X"));
        },
        {QStringLiteral("Finish")});
    const IPtr<ICertificateWizardInfo> info = TCertificateWizard::ExecuteCertificateWizard(false, 6, Warn());
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->GetIsNewKeyStore());
    EXPECT_EQ(info->GetValidityDays(), 13);
    // The store name belongs to page 1, which was never shown, so it stays empty.
    EXPECT_EQ(info->GetStoreName(), QString());

    // Cancelled: nothing handed back.
    PushForm([](QWidget*) {}, {QStringLiteral("Cancel")});
    // The caller has to test the returned pointer, as cancelling gives null and not an info with
    // empty fields.
    EXPECT_FALSE(TCertificateWizard::ExecuteCertificateWizard(false, 6, Warn()));
}

TEST_F(KeystoreDialogs, TheSaveDialogStaysOpenOnANameThatFailsTheTest)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("there.keystore"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The wizard is used without being executed, so the flag that selects the new keystore path
    // has to be set by hand before page 1 is asked for.
    TCertificateWizard w;
    w.FCreateKeyStore = true;
    TCertificateCreationPage1* p = w.Page1();
    // Two answers for the save dialog: the first names an existing file and is refused, the second
    // can be created.
    kx::DialogScript::pushText(existing);
    kx::DialogScript::pushText(dir.filePath(QStringLiteral("fine.keystore")));
    p->BrowseClick();
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // The three records are the save dialog, the message about the refused name and the save
    // dialog once more. The message comes between the two text answers without using one of them
    // up.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].caption, QStringLiteral("New Keystore"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("Keystore files|*.keystore"));
    EXPECT_EQ(asked[1].text, QStringLiteral("Invalid file name or exists - ") + existing);
    // Only the accepted name reaches the edit.
    EXPECT_EQ(p->edFile->text(), dir.filePath(QStringLiteral("fine.keystore")));
}

TEST(KeystoreFileTest, NamesAFileThatCanBeMade)
{
    QTemporaryDir dir;
    // A space inside the name is allowed, unlike the one at the end of the name in the last check.
    EXPECT_TRUE(CertificateCreationFramePage1::KeystoreFileTest(dir.filePath(QStringLiteral("a b.keystore"))));
    EXPECT_FALSE(CertificateCreationFramePage1::KeystoreFileTest(QString()));
    EXPECT_FALSE(CertificateCreationFramePage1::KeystoreFileTest(QStringLiteral("   ")));
    // An existing folder is no name for a new file, and in the next check the folder that should
    // hold the file is missing.
    EXPECT_FALSE(CertificateCreationFramePage1::KeystoreFileTest(dir.path()));
    EXPECT_FALSE(CertificateCreationFramePage1::KeystoreFileTest(dir.filePath(QStringLiteral("missing/x.keystore"))));
    EXPECT_FALSE(CertificateCreationFramePage1::KeystoreFileTest(dir.filePath(QStringLiteral("x.keystore "))));
}
