// The Browse Symbol dialog: its caption, size and controls, SetData and
// GetData with the "hlSearchSymbol" history, an empty answer, the modal
// results of its buttons and its help.
#include "ornithworkbenchextras/SymblDlg.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/HelpAPI.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using SymblDlg::TBrowseSymbolDialog;

namespace {

class BrowseSymbolDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        kx::resetHelp();
        // GetData writes to this history, which outlives a dialog and is shared by the tests, so
        // it is emptied before each one; otherwise the expected entries would be mixed with
        // earlier answers.
        EnvironmentHistory().SetItems(QStringLiteral("hlSearchSymbol"), {});
    }
    void TearDown() override { kx::DialogScript::clear(); }
};

TEST_F(BrowseSymbolDialogTest, FormAndControls)
{
    TBrowseSymbolDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Browse Symbol"));
    EXPECT_EQ(d.size(), QSize(369, 86));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("&Symbol to find:"));
    // In Qt the "&S" of the label is a shortcut that moves the focus to the buddy, so without this
    // link it would not reach the combo box.
    EXPECT_EQ(d.Label1->buddy(), d.SearchSymbol);
    EXPECT_EQ(d.SearchSymbol->HistoryList(), QStringLiteral("hlSearchSymbol"));
    EXPECT_TRUE(d.OKButton->isDefault());
    EXPECT_EQ(d.CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(d.HelpButton->text(), QStringLiteral("Help"));
}

TEST_F(BrowseSymbolDialogTest, GetDataAnswersTheTextAndRecordsIt)
{
    TBrowseSymbolDialog d;
    // A filled string shows that GetData overwrites its argument: a new dialog with no text leaves
    // it empty.
    QString answer = QStringLiteral("stale");
    d.GetData(answer);
    EXPECT_TRUE(answer.isEmpty());
    d.SetData(QStringLiteral("TStrings"));
    d.GetData(answer);
    EXPECT_EQ(answer, QStringLiteral("TStrings"));
    d.SetData(QStringLiteral("TList"));
    d.GetData(answer);
    // The newest answer comes first, and the empty one read at the start has left no entry.
    EXPECT_EQ(EnvironmentHistory().Items(QStringLiteral("hlSearchSymbol")), (QStringList{"TList", "TStrings"}));
    // A new dialog offers the history.
    TBrowseSymbolDialog again;
    ASSERT_EQ(again.SearchSymbol->count(), 2);
    EXPECT_EQ(again.SearchSymbol->itemText(0), QStringLiteral("TList"));
}

TEST_F(BrowseSymbolDialogTest, ButtonsEndTheDialogAndHelpShowsItsContext)
{
    struct Case {
        const char* button;
        TModalResult result;
    } cases[] = {{"OKButton", mrOk}, {"CancelButton", mrCancel}};
    for (const Case& c : cases) {
        TBrowseSymbolDialog d;
        kx::DialogAnswer a;
        // No result is scripted, so the value ShowModalForm returns has to come from the pressed
        // button.
        a.result = mrNone;
        a.press = {QString::fromLatin1(c.button)};
        kx::DialogScript::push(a);
        EXPECT_EQ(ShowModalForm(&d), c.result) << c.button;
    }
    TBrowseSymbolDialog d;
    // The click is made outside a modal run, and the check looks for the context among the help
    // recorded since the reset in SetUp.
    d.HelpButton->click();
    EXPECT_TRUE(kx::helpShown().contains(QStringLiteral("context 1633"))) << qPrintable(kx::helpShown().join(u'|'));
}

} // namespace
