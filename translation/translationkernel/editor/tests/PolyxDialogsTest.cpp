// The small dialogs through the dialog service: the input dialog's two
// kinds, the about box's version texts and the selection dialog.
#include "translationkernel/PolyxDialogs.h"
#include "translationkernel/PolyxCommon.h"

#include "loom/Dialogs.h"
#include "loom/Fonts.h"

#include <QApplication>
#include <QKeyEvent>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "tests/KernelTestSupport.h"

using kx::DialogAnswer;
using kx::DialogScript;

namespace {

// Runs the dialogs without a person: a test queues answers in DialogScript and then makes the call
// that opens the form. While the form is open, the answer's callback can inspect or edit it, and
// the answer's result then ends it. What was asked can be read afterwards from
// DialogScript::asked(). The queue is shared by the whole process, so the fixture clears it on
// both sides of a test, and an answer left over cannot reach another one.
class PolyxDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { DialogScript::clear(); }
    void TearDown() override { DialogScript::clear(); }
};

// onForm runs before the result is applied, so what it types counts for that result. A form that
// closes itself inside onForm keeps its own result, as the Escape test shows with mrOk against a
// scripted mrCancel.
DialogAnswer formAnswer(TModalResult result, std::function<void(QWidget*)> onForm)
{
    DialogAnswer a;
    a.result = result;
    a.onForm = std::move(onForm);
    return a;
}

} // namespace

TEST_F(PolyxDialogsTest, AValueNotInTheListSelectsTheFirstItem)
{
    QString seenCaption;
    DialogScript::push(formAnswer(mrOk, [&](QWidget* form) {
        seenCaption = form->windowTitle();
        auto* dlg = static_cast<TfrmPolyxInputQuery*>(form);
        EXPECT_FALSE(dlg->Combo->isHidden());
        EXPECT_TRUE(dlg->Edit->isHidden());
        EXPECT_EQ(dlg->Prompt->text(), QStringLiteral("Status:"));
    }));
    QString value = QStringLiteral("missing");
    // value goes in as the text to select and comes out as the choice. "missing" is not in the
    // list, so OK returns "first".
    EXPECT_TRUE(PolyxInputQuery(QStringLiteral("Edit selection"), QStringLiteral("Grid"), QStringLiteral("Status:"),
                                value, etComboBox, {QStringLiteral("first"), QStringLiteral("second")}, 0x0409));
    EXPECT_EQ(value, QStringLiteral("first"));
    // The caption is made of the first two arguments, joined by " - ".
    EXPECT_EQ(seenCaption, QStringLiteral("Edit selection - Grid"));
}

TEST_F(PolyxDialogsTest, TheEditGivesItsTextOnOkOnly)
{
    // Used for both rounds. Finding "old" in the edit again in the second round shows that the
    // cancelled text was not kept.
    const auto typeInto = [](QWidget* form) {
        auto* dlg = static_cast<TfrmPolyxInputQuery*>(form);
        EXPECT_EQ(dlg->Edit->text(), QStringLiteral("old"));
        dlg->Edit->setText(QStringLiteral("new"));
    };
    DialogScript::push(formAnswer(mrCancel, typeInto));
    QString value = QStringLiteral("old");
    EXPECT_FALSE(PolyxInputQuery(QStringLiteral("a"), QStringLiteral("b"), QString(), value, etEditor, {}, 0));
    EXPECT_EQ(value, QStringLiteral("old"));
    DialogScript::push(formAnswer(mrOk, typeInto));
    EXPECT_TRUE(PolyxInputQuery(QStringLiteral("a"), QStringLiteral("b"), QString(), value, etEditor, {}, 0));
    EXPECT_EQ(value, QStringLiteral("new"));
    // Without a person and without a script: cancelled at once.
    EXPECT_FALSE(PolyxInputQuery(QStringLiteral("a"), QStringLiteral("b"), QString(), value, etEditor, {}, 0));
}

TEST_F(PolyxDialogsTest, TheAboutBoxShowsTheRunningProgramsVersion)
{
    // The version belongs to the application, so the earlier value is put back at the end for
    // other tests.
    const QString savedVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    {
        // The texts are filled in as the box is constructed, so the version must be set first and
        // a new box is needed after a change.
        TfrmPolyxAbout box;
        EXPECT_EQ(box.Version->text(), QStringLiteral("Version ")); // no version information
        EXPECT_EQ(box.Copyright->text(), QString());
        EXPECT_EQ(box.windowTitle(), QStringLiteral("About QDK"));
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("26.0.1"));
    qApp->setProperty("LegalCopyright", QStringLiteral("(c) Vantrel"));
    TfrmPolyxAbout box;
    EXPECT_EQ(box.Version->text(), QStringLiteral("Version 26.0.1"));
    EXPECT_EQ(box.Copyright->text(), QStringLiteral("(c) Vantrel"));
    ShowPolyxAbout(); // headless: answered, not blocking
    // Stops here if nothing was asked, because last() must not be called on an empty list.
    ASSERT_FALSE(DialogScript::asked().isEmpty());
    EXPECT_EQ(DialogScript::asked().last().caption, QStringLiteral("About QDK"));
    QCoreApplication::setApplicationVersion(savedVersion);
    // An invalid QVariant removes the dynamic property again.
    qApp->setProperty("LegalCopyright", QVariant());
}

TEST_F(PolyxDialogsTest, TheSelectionDialogListsSortedLinesAndAnswersTheChosenOne)
{
    TfrmList* dlg = frmList();
    // Callers share this one form, so SetData has to replace whatever an earlier caller left in
    // it.
    EXPECT_EQ(frmList(), dlg); // one instance
    dlg->SetData(QStringLiteral("Open"), 0x0409, {QStringLiteral("Öffnen"), QStringLiteral("Aufmachen")}, 0x0407);
    EXPECT_TRUE(dlg->lblOrigText->text().startsWith(QStringLiteral("Text for language: ")));
    EXPECT_NE(dlg->lblOrigText->text(), dlg->lblXlatText->text());
    EXPECT_TRUE(dlg->ebOrigText->isReadOnly());
    // Sorting puts "Aufmachen" in row 0 although it was given second, and row 0 is selected from
    // the start.
    EXPECT_EQ(dlg->GetData(), QStringLiteral("Aufmachen"));
    dlg->lbItems->setCurrentRow(1);
    EXPECT_EQ(dlg->GetData(), QStringLiteral("Öffnen"));
    dlg->SetData(QString(), 0x0409, {}, 0x0407);
    // The earlier lines are gone, and without a line the answer is an empty string.
    EXPECT_EQ(dlg->GetData(), QString());
}

TEST_F(PolyxDialogsTest, TheMessageOfPiecesDrawsThemInARowAfterTheIcon)
{
    TFont bold;
    bold.Style = fsBold;
    bold.Size = 14;
    TFont* const fonts[] = {&bold};
    const TVarRec args[] = {TVarRec(QStringLiteral("ReadMe.txt"))};
    TStringList pieces;
    // The text is split around %s into the part before, the argument and the part after. The
    // argument is the piece that takes the bold font, which its width below confirms.
    BuildStringFont(pieces, QStringLiteral("Cannot open %s, the file is locked by another program of this machine"),
                    args, fonts);
    ASSERT_EQ(pieces.Count(), 3);
    // Holds copies taken while the form is open, since the show functions hand no form back to the
    // caller.
    struct Seen {
        QString caption;
        TPolyxMessageForm::Layout layout;
        int width = 0, needed = 0;
    };
    auto show = [&](const TStringList& list, void (*run)(const TStringList&)) {
        Seen seen;
        DialogScript::push(formAnswer(mrOk, [&](QWidget* form) {
            auto* box = static_cast<TPolyxMessageForm*>(form);
            seen.caption = box->windowTitle();
            seen.layout = box->PieceLayout();
            seen.width = box->width();
            seen.needed = box->PiecesWidth();
            // Renders the form into a pixmap, so the paint code runs without a screen.
            box->grab(); // paints
        }));
        run(list);
        return seen;
    };
    const Seen error = show(pieces, PolyxShowError);
    EXPECT_EQ(error.caption, QStringLiteral("Error"));
    EXPECT_EQ(DialogScript::asked().back().kind, kx::DialogKind::Form);
    ASSERT_EQ(error.layout.pieces.size(), 3);
    // Wide enough for its line: it starts at the margin, the icon first.
    const QFontMetrics boldMetrics(bold.ToQFont());
    EXPECT_GT(error.needed, 314);
    // The line needs more than the minimum of 314, so the form grows to exactly the width needed.
    EXPECT_EQ(error.width, error.needed);
    EXPECT_EQ(error.layout.iconLeft, PPI96(15));
    EXPECT_EQ(error.layout.pieces[0].left(), error.layout.iconLeft + 37);
    EXPECT_EQ(error.layout.pieces[1].width(), boldMetrics.horizontalAdvance(QStringLiteral("ReadMe.txt")));
    for (int i = 1; i < 3; ++i) {
        // QRect::right() is the last pixel inside, so + 1 gives the first one after the piece and
        // + 2 is the gap.
        EXPECT_EQ(error.layout.pieces[i].left(), error.layout.pieces[i - 1].right() + 1 + 2) << i;
        EXPECT_EQ(error.layout.pieces[i].top(), 20);
    }
    // A short line: the form keeps its minimum width and the line starts at
    // half the room left over.
    TStringList shortLine;
    shortLine.AddObject(QStringLiteral("Done."), nullptr);
    const Seen info = show(shortLine, PolyxShowInformation);
    EXPECT_EQ(info.caption, QStringLiteral("Information"));
    EXPECT_EQ(info.width, 314);
    EXPECT_LT(info.needed, 314);
    // A line that needs 114 pixels, for example, would start at (314 - 114) / 2 = 100.
    EXPECT_EQ(info.layout.iconLeft, (314 - info.needed) / 2);
}

TEST_F(PolyxDialogsTest, TheMessageOfPiecesWithoutIconAndEscapeClosesWithOK)
{
    TStringList pieces;
    pieces.AddObject(QStringLiteral("one"), nullptr);
    pieces.AddObject(QStringLiteral("two"), nullptr);
    TPolyxMessageForm box;
    EXPECT_TRUE(box.PieceLayout().pieces.isEmpty()); // nothing without a list
    int widthWithout = 0;
    DialogScript::push(formAnswer(mrCancel, [&](QWidget* form) {
        auto* b = static_cast<TPolyxMessageForm*>(form);
        // -1 stands for no icon, which is what mtCustom gives.
        EXPECT_EQ(b->PieceLayout().iconLeft, -1);
        const QFontMetrics fm(b->font());
        // With advances of 20 and 22 and a margin of 15 this is 20 + 3 - 2 + 22 + 3 + 30 = 76.
        widthWithout = fm.horizontalAdvance(QStringLiteral("one")) + 3 - 2 + fm.horizontalAdvance(QStringLiteral("two"))
                       + 3 + 2 * PPI96(15);
        EXPECT_EQ(b->PiecesWidth(), widthWithout);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(b, &escape);
    }));
    EXPECT_EQ(box.Execute(pieces, QStringLiteral("Note"), mtCustom), mrOk);
    // Still 0 if the callback had not run, in which case its checks would have been skipped
    // unnoticed.
    EXPECT_GT(widthWithout, 0);
}
