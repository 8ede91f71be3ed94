// The small dialogs through the dialog service: the input dialog's two
// kinds, the about box's version texts and the selection dialog.
#include "translationkernel/PolyxDialogs.h"

#include "loom/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "tests/KernelTestSupport.h"

using kx::DialogAnswer;
using kx::DialogScript;

namespace {

// The script's answers and its record of asked dialogs are static, so both ends of a test clear
// them; an unused answer would otherwise be given to a later test's dialog.
class PolyxDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { DialogScript::clear(); }
    void TearDown() override { DialogScript::clear(); }
};

// The callback receives the dialog before the result takes effect, so a test can inspect its
// widgets and also type into them, as typeInto does below.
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
        // The cast is unchecked, so this answer must be consumed by PolyxInputQuery and by no
        // other dialog.
        auto* dlg = static_cast<TfrmPolyxInputQuery*>(form);
        // Both editors exist in every form and the edit type decides which is hidden. isHidden
        // reports that explicit state even when the window itself is not on screen.
        EXPECT_FALSE(dlg->Combo->isHidden());
        EXPECT_TRUE(dlg->Edit->isHidden());
        EXPECT_EQ(dlg->Prompt->text(), QStringLiteral("Status:"));
    }));
    QString value = QStringLiteral("missing");
    EXPECT_TRUE(PolyxInputQuery(QStringLiteral("Edit selection"), QStringLiteral("Grid"), QStringLiteral("Status:"),
                                value, etComboBox, {QStringLiteral("first"), QStringLiteral("second")}, 0x0409));
    // "missing" is not among the two entries, so the combo starts on index 0 and OK writes "first"
    // over the caller's value.
    EXPECT_EQ(value, QStringLiteral("first"));
    EXPECT_EQ(seenCaption, QStringLiteral("Edit selection - Grid"));
}

TEST_F(PolyxDialogsTest, TheEditGivesItsTextOnOkOnly)
{
    const auto typeInto = [](QWidget* form) {
        auto* dlg = static_cast<TfrmPolyxInputQuery*>(form);
        EXPECT_EQ(dlg->Edit->text(), QStringLiteral("old"));
        dlg->Edit->setText(QStringLiteral("new"));
    };
    // The edit already holds "new" when Cancel comes, yet value must stay "old"; the second run
    // depends on that, because typeInto expects to find "old" again.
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
    const QString savedVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    {
        // Each box is built after the version it should show has been set; this one has its own
        // scope and is gone before the values change.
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
    ASSERT_FALSE(DialogScript::asked().isEmpty());
    EXPECT_EQ(DialogScript::asked().last().caption, QStringLiteral("About QDK"));
    QCoreApplication::setApplicationVersion(savedVersion);
    // Setting an invalid QVariant removes the dynamic property instead of leaving an empty one
    // behind.
    qApp->setProperty("LegalCopyright", QVariant());
}

TEST_F(PolyxDialogsTest, TheSelectionDialogListsSortedLinesAndAnswersTheChosenOne)
{
    TfrmList* dlg = frmList();
    EXPECT_EQ(frmList(), dlg); // one instance
    dlg->SetData(QStringLiteral("Open"), 0x0409, {QStringLiteral("Öffnen"), QStringLiteral("Aufmachen")}, 0x0407);
    EXPECT_TRUE(dlg->lblOrigText->text().startsWith(QStringLiteral("Text for language: ")));
    EXPECT_NE(dlg->lblOrigText->text(), dlg->lblXlatText->text());
    EXPECT_TRUE(dlg->ebOrigText->isReadOnly());
    // The lines went in as Öffnen, Aufmachen; sorting puts Aufmachen in row 0, which is chosen
    // without a click.
    EXPECT_EQ(dlg->GetData(), QStringLiteral("Aufmachen"));
    dlg->lbItems->setCurrentRow(1);
    EXPECT_EQ(dlg->GetData(), QStringLiteral("Öffnen"));
    // A second SetData on the same instance replaces the earlier lines, so with an empty list no
    // old choice may remain.
    dlg->SetData(QString(), 0x0409, {}, 0x0407);
    EXPECT_EQ(dlg->GetData(), QString());
}
