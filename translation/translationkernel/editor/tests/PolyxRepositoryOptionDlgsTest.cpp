// The option dialogs of the bulk commands: bound to the option store,
// stored with their comment text on OK only, the comment panel and the
// change-status dialog's enabling rules, and the request records they give.
#include "translationkernel/PolyxRepositoryOptionDlgs.h"
#include "translationkernel/PolyxINTOptionProp.h"

#include "hostcontrols/PropControls.h"
#include "loom/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogAnswer;
using kx::DialogScript;

namespace {

// Runs modal option dialogs from a script and compares the widgets, the Data() record and the
// global option store. pressing() builds an answer with a callback that works on the open form and
// a button to press; it must be pushed before ShowModalForm. The fixture clears only the queued
// answers, so option values stay from one test to the next. Tests therefore either read the
// starting value first or set and save the options before they build the dialog.
DialogAnswer pressing(const QString& button, std::function<void(QWidget*)> onForm)
{
    DialogAnswer a;
    // No result is given here, so the modal result has to come from the pressed button itself.
    a.result = mrNone;
    a.press = {button};
    a.onForm = std::move(onForm);
    return a;
}

QRadioButton* radio(QWidget* group, const QString& caption)
{
    // Captions are compared whole, ampersand included, so callers must write the mnemonic exactly
    // as the dialog does.
    for (auto* b : group->findChildren<QRadioButton*>())
        if (b->text() == caption) return b;
    // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // and null returned.
    ADD_FAILURE() << "no radio button " << caption.toStdString();
    return nullptr;
}

class OptionDlgsTest : public ::testing::Test {
protected:
    void SetUp() override { DialogScript::clear(); }
    void TearDown() override { DialogScript::clear(); }
};

} // namespace

TEST_F(OptionDlgsTest, OkStoresTheSetAndTheCommentCancelStoresNothing)
{
    auto& o = *PolyxINTOptionProps;
    {
        TfrmPolyxAddToRepositoryDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Add to repository"));
        // Read before the click, which toggles the box, so the check holds whichever value an
        // earlier run stored.
        const bool hold = o.AddToRepositoryHold.Value();
        // The lambda runs inside ShowModalForm, while the dialog it refers to is alive.
        DialogScript::push(pressing(QStringLiteral("OK"), [&](QWidget*) {
            dlg.cbHold->click();
            dlg.cbComment->setChecked(true);
            dlg.edComment->setText(QStringLiteral("[checked]"));
            radio(dlg.rgValue, QStringLiteral("&Unchanged"))->click();
        }));
        ASSERT_EQ(ShowModalForm(&dlg), mrOk);
        EXPECT_EQ(o.AddToRepositoryHold.Value(), !hold);
        const TPolyxAddToRepositoryData d = dlg.Data();
        // The chosen radio button reaches the record as a number: "Unchanged" gives 1.
        EXPECT_EQ(d.ValueType, 1);
        EXPECT_TRUE(d.Comment);
        EXPECT_EQ(d.CommentString, QStringLiteral("[checked]"));
        EXPECT_EQ(d.Status.contains(rsAutoTranslated), o.AddToRepositoryTranslated.Value());
    }
    const bool stored = o.AddToRepositoryHold.Value();
    {
        // A new dialog, so the comment and the box it shows must come from the store and not from
        // the first dialog's widgets.
        TfrmPolyxAddToRepositoryDlg dlg;
        EXPECT_EQ(dlg.edComment->text(), QStringLiteral("[checked]"));
        EXPECT_EQ(dlg.cbHold->isChecked(), stored);
        DialogScript::push(pressing(QStringLiteral("Cancel"), [&](QWidget*) {
            dlg.cbHold->click();
            dlg.edComment->setText(QStringLiteral("dropped"));
        }));
        EXPECT_EQ(ShowModalForm(&dlg), mrCancel);
    }
    EXPECT_EQ(o.AddToRepositoryHold.Value(), stored) << "cancel leaves the stored value";
    // A third dialog shows that the cancelled edits are gone from what later dialogs read, not
    // just from the option value.
    TfrmPolyxAddToRepositoryDlg again;
    EXPECT_EQ(again.cbHold->isChecked(), stored);
    EXPECT_EQ(again.edComment->text(), QStringLiteral("[checked]"));
}

TEST_F(OptionDlgsTest, TheCommentPanelFollowsTheCommentBox)
{
    auto& o = *PolyxINTOptionProps;
    o.GetFromRepositoryComment.SetValue(false);
    o.GetFromRepositoryCommentAction.SetValue(false);
    // Set and saved before the dialog is built, so it opens with the comment box off and the
    // second action chosen.
    o.GetFromRepositoryPropSet.Save();
    TfrmPolyxGetFromRepositoryDlg dlg;
    EXPECT_FALSE(dlg.edComment->isEnabled());
    EXPECT_TRUE(dlg.rbCommentSecond->isChecked());
    EXPECT_EQ(dlg.rbCommentSecond->text(), QStringLiteral("R&emove"));
    dlg.cbComment->click();
    EXPECT_TRUE(dlg.edComment->isEnabled());
    dlg.rbCommentFirst->click();
    // The dialog is never shown and OK never pressed: the option follows the radio button at once.
    EXPECT_TRUE(o.GetFromRepositoryCommentAction.Value());
    radio(dlg.rgNewStatus, QStringLiteral("&Hold"))->click();
    // Position 0 stands for untranslated and 1 for translated, as the two checks on CurrentStatus
    // show.
    dlg.cbStatus[0]->setChecked(true);
    dlg.cbStatus[1]->setChecked(false);
    const TPolyxGetFromRepositoryData d = dlg.Data();
    EXPECT_EQ(d.NewStatus, rsHold);
    EXPECT_TRUE(d.CurrentStatus.contains(rsUnTranslated));
    EXPECT_FALSE(d.CurrentStatus.contains(rsTranslated));
    EXPECT_TRUE(d.CommentAction);
}

TEST_F(OptionDlgsTest, TheChangeStatusDialogEnablesRevertAndContext)
{
    auto& o = *PolyxINTOptionProps;
    o.ChangeStatusUseRepository.SetValue(false);
    o.ChangeStatusPropSet.Save();
    TfrmPolyxChangeStatusDlg dlg;
    EXPECT_FALSE(dlg.cbUseContext->isEnabled());
    dlg.cbUseRepository->click();
    EXPECT_TRUE(dlg.cbUseContext->isEnabled());
    struct Case {
        const char* caption;
        bool revert;
    };
    // Reverting is offered for Hold, Don't Translate and Untranslated. The order alternates
    // between the two outcomes, so the box has to switch both on and off.
    for (const Case c : {Case{"&Translated", false}, Case{"&Hold", true}, Case{"&Auto Translated", false},
                         Case{"&Don't Translate", true}, Case{"&Untranslated", true}}) {
        radio(dlg.rgNewStatus, QString::fromUtf8(c.caption))->click();
        EXPECT_EQ(dlg.cbRevertToOriginal->isEnabled(), c.revert) << c.caption;
    }
    // The option stays true through both checks. Data() gives false under Translated and true
    // again under Hold, so the record depends on the chosen status as well as on the stored
    // option.
    o.ChangeStatusRevertToOriginal.SetValue(true);
    radio(dlg.rgNewStatus, QStringLiteral("&Translated"))->click();
    EXPECT_FALSE(dlg.Data().Revert) << "revert only for the statuses that allow it";
    radio(dlg.rgNewStatus, QStringLiteral("&Hold"))->click();
    EXPECT_TRUE(dlg.Data().Revert);
}
