/*
 * Runs message boxes, queries, file dialogs and modal forms without a user, by means of a queue of
 * scripted answers. A test pushes its answers first, in the order in which the dialogs will take
 * them, then opens the dialogs and checks both what they return and what was recorded about them.
 * When the queue is empty, a headless run answers at once with a default button or a cancel, and
 * still records the dialog. The queue and the records are shared by the whole process, so the
 * fixture clears them around each test.
 */
#include "loom/Dialogs.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

using kx::DialogAnswer;
using kx::DialogKind;
using kx::DialogScript;

namespace {
// Clearing beforehand lets a test count records from zero whatever ran earlier, and clearing
// afterwards keeps unused answers from reaching a later test.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override { DialogScript::clear(); }
    void TearDown() override { DialogScript::clear(); }
};
} // namespace

TEST_F(DialogsTest, TestsRunHeadless) { EXPECT_TRUE(DialogScript::headless()); }

TEST_F(DialogsTest, ScriptedAnswersAreTakenInOrderAndRecorded)
{
    DialogScript::push(mrYes);
    DialogScript::push(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Delete it?"), mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg(QStringLiteral("Really?"), mtWarning, mbYesNoCancel, 42), mrNo);
    // Each of the two boxes took one answer, so the queue is empty again.
    EXPECT_EQ(DialogScript::pending(), 0);

    const auto asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, QStringLiteral("Delete it?"));
    EXPECT_EQ(asked[0].type, mtConfirmation);
    EXPECT_EQ(asked[0].buttons, mbYesNo);
    EXPECT_EQ(asked[0].result, mrYes);
    EXPECT_TRUE(asked[0].scripted);
    EXPECT_EQ(asked[1].helpContext, 42);
    // MessageDlg is given no caption; the recorded one follows from the type, here mtWarning.
    EXPECT_EQ(asked[1].caption, QStringLiteral("Warning"));
}

TEST_F(DialogsTest, HeadlessWithoutScriptAnswersTheDefaultWithoutBlocking)
{
    struct Case {
        TMsgDlgButtons buttons;
        TModalResult expected;
    };
    // The default depends on the buttons offered. mbYesNoCancel gives mrCancel although it also
    // has No, mbYesNo has no Cancel and gives mrNo, and the last row has neither and gives mrYes.
    const Case cases[] = {
        {mbYesNo, mrNo}, {mbYesNoCancel, mrCancel},     {mbOKCancel, mrCancel},
        {mbOK, mrOk},    {mbAbortRetryIgnore, mrAbort}, {mbYes | mbYesToAll, mrYes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageDlg(QStringLiteral("?"), mtConfirmation, c.buttons), c.expected) << c.buttons;
        EXPECT_FALSE(DialogScript::asked().last().scripted);
        EXPECT_FALSE(DialogScript::asked().last().shown);
    }
    QString value = QStringLiteral("keep");
    // A query that is not confirmed must leave the caller's variable as it was; the same holds for
    // the folder below.
    EXPECT_FALSE(InputQuery(QStringLiteral("Name"), QStringLiteral("New name:"), value));
    EXPECT_EQ(value, QStringLiteral("keep"));
    QString dir = QStringLiteral("/tmp");
    EXPECT_FALSE(SelectDirectory(QStringLiteral("Pick"), QString(), dir));
    EXPECT_EQ(dir, QStringLiteral("/tmp"));
    TOpenDialog open;
    EXPECT_FALSE(open.Execute());
    EXPECT_TRUE(open.Files.isEmpty());
    // Unscripted dialogs are recorded as well: six message boxes, the query, the folder choice and
    // the open dialog make nine.
    EXPECT_EQ(DialogScript::asked().size(), std::size(cases) + 3);
}

TEST_F(DialogsTest, SingleButtonDialogsDoNotTakeScriptedAnswers)
{
    // There is nothing to choose in a box with one button, so the two boxes below pass over this
    // answer and it waits for the Yes/No question. A script therefore needs no entries for plain
    // notices.
    DialogScript::push(mrNo);
    ShowMessage(QStringLiteral("Saved default paths to x"));
    MessageDlg(QStringLiteral("Done"), mtInformation, mbOK);
    EXPECT_EQ(DialogScript::pending(), 1);
    EXPECT_EQ(MessageDlg(QStringLiteral("Go on?"), mtConfirmation, mbYesNo), mrNo);
    const auto asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].text, QStringLiteral("Saved default paths to x"));
    // The notice records mrOk, not the mrNo that was waiting in the queue.
    EXPECT_EQ(asked[0].result, mrOk);
}

TEST_F(DialogsTest, ScriptedQueriesAndFileDialogs)
{
    // The order matches the calls below: a text for the first query, a cancel for the second, a
    // text for the folder, the files for the open dialog and a text for the save dialog. Leaving
    // one out would shift all the later answers to the wrong dialog.
    DialogScript::pushText(QStringLiteral("Renamed"));
    DialogScript::push(mrCancel);
    DialogScript::pushText(QStringLiteral("/data/sdk"));
    DialogScript::pushFiles({QStringLiteral("/a/x.jar"), QStringLiteral("/a/y.jar")});
    DialogScript::pushText(QStringLiteral("/out/report"));

    QString value = QStringLiteral("Old");
    EXPECT_TRUE(InputQuery(QStringLiteral("Rename"), QStringLiteral("Name:"), value));
    EXPECT_EQ(value, QStringLiteral("Renamed"));
    EXPECT_FALSE(InputQuery(QStringLiteral("Rename"), QStringLiteral("Name:"), value));
    EXPECT_EQ(value, QStringLiteral("Renamed"));

    QString dir;
    EXPECT_TRUE(SelectDirectory(QStringLiteral("Select SDK path"), QString(), dir));
    EXPECT_EQ(dir, QStringLiteral("/data/sdk"));

    TOpenDialog open;
    open.Filter = QStringLiteral("Jar file (*.jar)|*.jar");
    open.AllowMultiSelect = true;
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.Files, (QStringList{QStringLiteral("/a/x.jar"), QStringLiteral("/a/y.jar")}));
    // With several files chosen, FileName is the first of them.
    EXPECT_EQ(open.FileName, QStringLiteral("/a/x.jar"));

    TSaveDialog save;
    save.DefaultExt = QStringLiteral("txt");
    ASSERT_TRUE(save.Execute());
    // The scripted name has no extension, so DefaultExt, given without a dot, is added:
    // /out/report becomes /out/report.txt. The record checked below holds the completed name too.
    EXPECT_EQ(save.FileName, QStringLiteral("/out/report.txt"));

    const auto asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 5);
    EXPECT_EQ(asked[0].kind, DialogKind::InputQuery);
    // The record keeps the text the query started with, not the one it was answered with.
    EXPECT_EQ(asked[0].value, QStringLiteral("Old"));
    EXPECT_EQ(asked[1].result, mrCancel);
    EXPECT_EQ(asked[2].kind, DialogKind::SelectDirectory);
    EXPECT_EQ(asked[3].kind, DialogKind::OpenFile);
    EXPECT_EQ(asked[3].filter, QStringLiteral("Jar file (*.jar)|*.jar"));
    EXPECT_EQ(asked[4].kind, DialogKind::SaveFile);
    EXPECT_EQ(asked[4].answerText, QStringLiteral("/out/report.txt"));
}

TEST_F(DialogsTest, TheChosenFilterIsKeptOnlyWhenFilesAreChosen)
{
    // The same answer is pushed twice in each round, once for the open dialog and once for the
    // save dialog. It carries files and filter 2 even when its result is mrCancel, so the
    // cancelled round shows that the result decides: FilterIndex stays at its initial 1.
    for (const TModalResult result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result);
        DialogAnswer answer;
        answer.result = result;
        answer.files = QStringList{QStringLiteral("/a/x.txt")};
        answer.filterIndex = 2;
        DialogScript::push(answer);
        DialogScript::push(answer);
        TOpenDialog open;
        open.Filter = QStringLiteral("Jar file (*.jar)|*.jar|Text (*.txt)|*.txt");
        EXPECT_EQ(open.Execute(), result == mrOk);
        EXPECT_EQ(open.FilterIndex, result == mrOk ? 2 : 1);
        TSaveDialog save;
        save.Filter = open.Filter;
        EXPECT_EQ(save.Execute(), result == mrOk);
        EXPECT_EQ(save.FilterIndex, result == mrOk ? 2 : 1);
    }
}

TEST_F(DialogsTest, CheckBoxAnswerIsScriptedAndRecorded)
{
    const QString caption = QStringLiteral("Don't show this message again.");
    // Scripted: the result and the box's state both come from the script,
    // even for a box with a single button.
    DialogScript::pushChecked(mrYes, true);
    DialogScript::pushChecked(mrOk, false);
    DialogScript::push(mrNo); // leaves the box as it was
    bool checked = false;
    EXPECT_EQ(MessageDlgCheck(QStringLiteral("Revert?"), mtConfirmation, mbYesNo, caption, checked), mrYes);
    EXPECT_TRUE(checked);
    EXPECT_EQ(MessageDlgCheck(QStringLiteral("Note"), mtInformation, mbOK, caption, checked), mrOk);
    EXPECT_FALSE(checked);
    // Set to true so that an answer without a box state would be noticed if it cleared the box.
    checked = true;
    EXPECT_EQ(MessageDlgCheck(QStringLiteral("Again?"), mtConfirmation, mbYesNo, caption, checked), mrNo);
    EXPECT_TRUE(checked);
    // Headless and unscripted: the default button, the state unchanged.
    checked = true;
    EXPECT_EQ(MessageDlgCheck(QStringLiteral("Once more?"), mtConfirmation, mbYesNo, caption, checked), mrNo);
    EXPECT_TRUE(checked);
    const auto asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].checkBoxCaption, caption);
    EXPECT_TRUE(asked[0].checked);
    EXPECT_FALSE(asked[1].checked);
    EXPECT_FALSE(asked[3].scripted);
    EXPECT_TRUE(asked[3].checked);
}

TEST_F(DialogsTest, ModalFormsAreScriptedOnTheFormItself)
{
    QDialog form;
    form.setWindowTitle("A Form");
    int finished = -1;
    // Catches the result the form itself reports, to check that a scripted answer really finishes
    // the dialog and does not only return a value.
    QObject::connect(&form, &QDialog::finished, [&](int r) { finished = r; });
    DialogAnswer a;
    a.result = mrOk;
    // Runs on the form while the dialog is being answered. The record below still has the caption
    // "A Form", so it was taken before this changed the title.
    a.onForm = [](QWidget* w) { w->setWindowTitle("Changed"); };
    DialogScript::push(a);
    EXPECT_EQ(ShowModalForm(&form, 42), mrOk);
    EXPECT_EQ(form.windowTitle(), "Changed") << "the answer acted on the form";
    EXPECT_EQ(finished, mrOk);
    EXPECT_EQ(ShowModalForm(&form), mrCancel) << "headless, unscripted";
    const auto asked = DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, DialogKind::Form);
    EXPECT_EQ(asked[0].caption, "A Form");
    EXPECT_EQ(asked[0].helpContext, 42);
    EXPECT_TRUE(asked[0].scripted);
    EXPECT_FALSE(asked[1].scripted);
    // A null form is accepted and counts as cancelled.
    EXPECT_EQ(ShowModalForm(nullptr), mrCancel);
}

TEST_F(DialogsTest, AnAnswerPressesAFormsButtonByNameOrCaption)
{
    QDialog form;
    auto* skip = new QPushButton(QStringLiteral("&Skip"), &form);
    auto* other = new QPushButton(QStringLiteral("Other"), &form);
    // Only this button gets an object name; the other one can be found only by its caption, with
    // or without the ampersand.
    other->setObjectName(QStringLiteral("btnOther"));
    // Ends the form with a result that differs from the answer's mrOk, so the checks can tell
    // which of the two was used.
    QObject::connect(skip, &QPushButton::clicked, &form, [&] { form.done(mrIgnore); });
    QObject::connect(other, &QPushButton::clicked, &form, [&] { form.reject(); });
    DialogAnswer a;
    a.result = mrOk;
    a.press = {QStringLiteral("Skip")};
    DialogScript::push(a);
    EXPECT_EQ(ShowModalForm(&form), mrIgnore) << "the button's handler gives the result";
    a.press = {QStringLiteral("btnOther")};
    DialogScript::push(a);
    // The handler calls reject(), which comes back as mrCancel; the answer's mrOk is again not
    // used.
    EXPECT_EQ(ShowModalForm(&form), mrCancel);
    // A disabled or missing button ends nothing: the answer's result does.
    skip->setEnabled(false);
    a.press = {QStringLiteral("&Skip")};
    DialogScript::push(a);
    EXPECT_EQ(ShowModalForm(&form), mrOk);
    a.press = {QStringLiteral("Nowhere")};
    a.result = mrAbort;
    DialogScript::push(a);
    EXPECT_EQ(ShowModalForm(&form), mrAbort);
    // Presses run in order until one ends the form.
    skip->setEnabled(true);
    // The unknown name is passed over, Skip ends the form with mrIgnore, and btnOther is never
    // pressed; it would have given mrCancel.
    a.press = {QStringLiteral("Nowhere"), QStringLiteral("Skip"), QStringLiteral("btnOther")};
    DialogScript::push(a);
    EXPECT_EQ(ShowModalForm(&form), mrIgnore);
}
