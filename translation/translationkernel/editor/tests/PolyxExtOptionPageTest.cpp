// The options dialog and the language-font pop-up, offscreen through the
// dialog service: applying on OK and discarding on Cancel, colour-scheme
// naming and removal, the repository file rules, registered pages, and the
// pop-up's rows, choice and placement.
#include "translationkernel/PolyxExtOptionPage.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxSearchForm.h"
#include "translationkernel/PolyxSelectFontDlg.h"
#include "translationkernel/PolyxTypes.h"

#include "hostcontrols/PropControls.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QFontDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogAnswer;
using kx::DialogKind;
using kx::DialogScript;

namespace {

// Edits the options dialog and the font pop-up from scripted callbacks and then looks at the
// process-wide options, colour schemes, grid fonts and repository. The dialog works on its own
// copies, such as WorkSchemes(), and writes to the shared objects when it ends with mrOk. An
// answer built here edits the open form in onForm and closes it with its result; it must be queued
// before the form is shown, and a second dialog opened from inside needs its answer queued inside
// the callback. The pop-up tests have no fixture and clear the script themselves.
DialogAnswer closing(TModalResult result, std::function<void(QWidget*)> onForm)
{
    DialogAnswer a;
    a.result = result;
    a.onForm = std::move(onForm);
    return a;
}

class ExtOptionPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogScript::clear();
        // Takes the place of the real opener: it notes the name and gives it to the shared
        // repository. The dialog can then recognise that file as the open one the next time.
        PolyxOpenRepositoryEntry = [this](const QString& name) {
            opened_ << name;
            auto repo = PolyxRepositoryGetRepository();
            repo->SetFileName(name);
            repo->SetModified(false);
        };
        // The repository is shared, so its modified flag may still be set from an earlier test.
        PolyxRepositoryGetRepository()->SetModified(false);
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and must be gone before the fixture is.
        PolyxOpenRepositoryEntry = nullptr;
        DialogScript::clear();
    }
    // The names passed to the opener, in order. A file that is not opened again adds nothing here.
    QStringList opened_;
};

QStringList tabTexts(QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    return texts;
}

} // namespace

TEST_F(ExtOptionPageTest, CancelKeepsOptionsColoursAndFontsOkAppliesThem)
{
    auto& o = *PolyxINTOptionProps;
    o.HideEmptyItems.SetValue(false);
    o.UseNewlyTranslated.SetValue(false);
    // Both options start as false and saved, so that one click means true.
    o.SaveOptions();
    const TColor before =
        PolyxColorSchemes->GetColorScheme(PolyxColorSchemes->Selected)->GetColor(iclEditBackgroundColor);
    // Picks whichever of the two colours is not in use, so that applying it makes a visible
    // difference. The palette index below goes with the colour: 9 for red, 12 for blue.
    const TColor picked = before == clRed ? clBlue : clRed;
    const int paletteIndex = picked == clRed ? 9 : 12;
    const std::uint32_t lcid = PolyxLanguages->GetLCID(0);
    const QString fontBefore = PolyxGridFonts->GetFont(lcid)->Name;

    // Both rounds make the same edits, Cancel first. The clicks toggle, so if Cancel had let the
    // true through, the OK round would turn it back to false and the checks at the end would fail.
    for (const TModalResult result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result);
        TfrmPolyxExtOptionPage dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Translation Tools Options"));
        EXPECT_EQ(tabTexts(dlg.PageControl).mid(0, 4),
                  (QStringList{QStringLiteral("Preferences"), QStringLiteral("Repository"), QStringLiteral("Color"),
                               QStringLiteral("Font")}));
        EXPECT_EQ(dlg.ActiveHelpContext(), 7311);
        DialogScript::push(closing(result, [&](QWidget*) {
            dlg.cbHideEmptyItems->click();
            dlg.cbUseNewlyTranslated->click();
            dlg.lbElements->setCurrentRow(0);
            dlg.PaletteClick(paletteIndex);
            int row = 1;
            while (dlg.RowLanguage(row) != 0) ++row;
            // RowLanguage counts the header as row 0, while selectRow starts at the first data
            // row, hence the - 1. The search before it relies on language 0 having a row.
            dlg.sgFonts->selectRow(row - 1);
            // ChooseFont opens a second dialog while the first is still open, so its answer is
            // queued from inside the first one's callback.
            DialogAnswer font = closing(mrOk, [](QWidget* w) {
                auto* d = qobject_cast<QFontDialog*>(w);
                // An ASSERT leaves only this lambda. It is still needed, since the next line uses
                // the pointer.
                ASSERT_NE(d, nullptr);
                d->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono"), 15));
            });
            DialogScript::push(font);
            dlg.ChooseFont();
        }));
        ASSERT_EQ(ShowModalForm(&dlg), result);
        bool fontAsked = false;
        for (const kx::DialogRecord& r : DialogScript::asked())
            fontAsked |= r.caption == QStringLiteral("Font - %1").arg(PolyxLanguages->GetName(0));
        EXPECT_TRUE(fontAsked) << "one row: the font dialog names its language";
    }
    // Only the OK round stayed.
    EXPECT_TRUE(o.HideEmptyItems.Value());
    EXPECT_TRUE(o.UseNewlyTranslated.Value());
    // Applying the option also switches this global, the status given to translated items.
    EXPECT_EQ(TranslatedStatus, rsNewlyTranslated);
    EXPECT_EQ(PolyxColorSchemes->GetColorScheme(PolyxColorSchemes->Selected)->GetColor(iclEditBackgroundColor), picked);
    EXPECT_EQ(PolyxGridFonts->GetFont(lcid)->Name, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(PolyxGridFonts->GetFont(lcid)->Size, 15);
    EXPECT_NE(fontBefore, QStringLiteral("DejaVu Sans Mono"));
    // The option and TranslatedStatus are shared with other tests, so both are set back.
    o.UseNewlyTranslated.SetValue(false);
    o.SaveOptions();
    TranslatedStatus = rsTranslated;
}

TEST_F(ExtOptionPageTest, CancelAfterAChangeLeavesEverythingAsItWas)
{
    auto& o = *PolyxINTOptionProps;
    o.SaveOptions();
    const bool hide = o.HideEmptyItems.Value();
    const int schemes = PolyxColorSchemes->Count();
    const TColor colour = PolyxColorSchemes->GetColorScheme(0)->GetColor(iclUnusedItemColor);
    {
        TfrmPolyxExtOptionPage dlg;
        dlg.cbHideEmptyItems->click();
        dlg.SelectScheme(0);
        dlg.lbElements->setCurrentRow(iclUnusedItemColor);
        // Entry 10 would change nothing if the colour were already clLime, so entry 0 is taken in
        // that case.
        dlg.PaletteClick(colour == clLime ? 0 : 10);
        // Answers the question for the name that SaveSchemeAs asks next.
        DialogScript::pushText(QStringLiteral("Scratch"));
        dlg.SaveSchemeAs();
        // The new scheme is in the dialog's working list only; the shared list still has its old
        // count after Cancel.
        EXPECT_EQ(dlg.WorkSchemes().Count(), schemes + 1);
        DialogScript::push(mrCancel);
        EXPECT_EQ(ShowModalForm(&dlg), mrCancel);
    }
    EXPECT_EQ(o.HideEmptyItems.Value(), hide);
    EXPECT_EQ(PolyxColorSchemes->Count(), schemes);
    EXPECT_EQ(PolyxColorSchemes->GetColorScheme(0)->GetColor(iclUnusedItemColor), colour);
}

TEST_F(ExtOptionPageTest, BuiltInSchemeNamesAreRefusedAndTheQuestionComesAgain)
{
    TfrmPolyxExtOptionPage dlg;
    const int count = dlg.WorkSchemes().Count();
    // One call of SaveSchemeAs uses up all three answers: two refusals, then a name it accepts.
    // "OCEAN" is refused as well, so capitals make no difference to the comparison.
    DialogScript::pushText(QStringLiteral("default"));
    DialogScript::pushText(QStringLiteral("OCEAN"));
    DialogScript::pushText(QStringLiteral("Night"));
    dlg.SaveSchemeAs();
    int errors = 0, queries = 0;
    for (const kx::DialogRecord& r : DialogScript::asked()) {
        if (r.kind == DialogKind::InputQuery) {
            ++queries;
            EXPECT_EQ(r.caption, QStringLiteral("Save New Color Scheme"));
            EXPECT_EQ(r.text, QStringLiteral("Enter name for the new color scheme:"));
        }
        // Counts the refusals by their text, so that another message cannot pass for one.
        if (r.kind == DialogKind::Message && r.text == QStringLiteral("You cannot save over an original color scheme."))
            ++errors;
    }
    EXPECT_EQ(queries, 3);
    EXPECT_EQ(errors, 2);
    ASSERT_EQ(dlg.WorkSchemes().Count(), count + 1);
    EXPECT_EQ(dlg.cmbColorScheme->currentText(), QStringLiteral("Night"));
    // A saved scheme is selected at once, in the combo box as well as in the dialog's own index.
    EXPECT_EQ(dlg.ShownScheme(), dlg.WorkSchemes().IndexOf(QStringLiteral("Night")));

    // Saving again under that name asks to replace; No keeps the list.
    DialogScript::clearAsked();
    // "night" matches the "Night" saved before, again without regard to case, and the question
    // quotes the name as it was typed.
    DialogScript::pushText(QStringLiteral("night"));
    DialogScript::push(mrNo);
    dlg.SaveSchemeAs();
    EXPECT_EQ(DialogScript::asked().last().text,
              QStringLiteral("Color scheme \"night\" already exists. Replace color scheme?"));
    EXPECT_EQ(dlg.WorkSchemes().Count(), count + 1);

    // Cancel ends the question without a scheme.
    DialogScript::push(mrCancel);
    // One cancelled query is enough to end the call; it does not ask again as it does after a
    // refused name.
    dlg.SaveSchemeAs();
    EXPECT_EQ(dlg.WorkSchemes().Count(), count + 1);
}

TEST_F(ExtOptionPageTest, RemoveIsOnlyForAnOwnSchemeWhileTwoOrMoreExist)
{
    TfrmPolyxExtOptionPage dlg;
    dlg.SelectScheme(0);
    EXPECT_TRUE(dlg.WorkSchemes().GetColorScheme(0)->IsOEM());
    // Index 0 is a built-in scheme, and for those the button is off however many schemes there
    // are.
    EXPECT_FALSE(dlg.btnRemove->isEnabled()) << "a built-in scheme stays";
    DialogScript::pushText(QStringLiteral("Mine"));
    dlg.SaveSchemeAs();
    // Saving selected "Mine", an own scheme in a list of at least two, so the button comes on.
    EXPECT_TRUE(dlg.btnRemove->isEnabled());
    const int count = dlg.WorkSchemes().Count();
    DialogScript::push(mrNo);
    dlg.RemoveScheme();
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("Remove color scheme \"Mine\"?"));
    EXPECT_EQ(dlg.WorkSchemes().Count(), count);
    DialogScript::push(mrYes);
    dlg.RemoveScheme();
    EXPECT_EQ(dlg.WorkSchemes().Count(), count - 1);
    EXPECT_EQ(dlg.WorkSchemes().IndexOf(QStringLiteral("Mine")), -1);
    EXPECT_EQ(dlg.cmbColorScheme->count(), count - 1);
    // The removed scheme was the one shown, so the dialog goes back to the first.
    EXPECT_EQ(dlg.ShownScheme(), 0);

    // With one own scheme left alone, Remove stays off.
    while (dlg.WorkSchemes().Count() > 0) dlg.WorkSchemes().Delete(0);
    // Leaves a single own scheme, which takes the count and not the origin as the reason for the
    // button being off.
    dlg.WorkSchemes().Add(std::make_unique<TPolyxColorScheme>(QStringLiteral("Only"), QStringLiteral("Only")));
    // The list was changed directly, so the combo box is filled by hand to match it before the
    // selection.
    dlg.cmbColorScheme->clear();
    dlg.cmbColorScheme->addItem(QStringLiteral("Only"));
    dlg.SelectScheme(0);
    EXPECT_FALSE(dlg.btnRemove->isEnabled());
    // Ends with Cancel so that the emptied working list is not applied to the shared schemes.
    DialogScript::push(mrCancel);
    ShowModalForm(&dlg);
}

TEST_F(ExtOptionPageTest, ARepositoryNameWithoutExtensionOpensAsTmxAndTheOpenOneIsNotReopened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bare = dir.filePath(QStringLiteral("memory"));
    {
        TfrmPolyxExtOptionPage dlg;
        DialogScript::push(closing(mrOk, [&](QWidget*) { dlg.cmbRepositoryFilename->setCurrentText(bare); }));
        ShowModalForm(&dlg);
    }
    EXPECT_EQ(opened_, QStringList{bare + QStringLiteral(".tmx")});
    // The option keeps the name as it was typed; the extension is added only for opening.
    EXPECT_EQ(PolyxINTOptionProps->RepositoryFilename.Value(), bare);
    {
        TfrmPolyxExtOptionPage dlg;
        EXPECT_EQ(dlg.cmbRepositoryFilename->currentText(), bare);
        // Spells out the extension this time. The name now equals the one the opener gave to the
        // repository, so the file counts as open already.
        DialogScript::push(
            closing(mrOk, [&](QWidget*) { dlg.cmbRepositoryFilename->setCurrentText(bare + QStringLiteral(".tmx")); }));
        ShowModalForm(&dlg);
    }
    EXPECT_EQ(opened_.size(), 1) << "the open repository is not opened again";
    {
        TfrmPolyxExtOptionPage dlg;
        DialogScript::push(closing(mrCancel, [&](QWidget*) {
            // A new name that would be opened on OK, so the unchanged count is due to Cancel.
            dlg.cmbRepositoryFilename->setCurrentText(dir.filePath(QStringLiteral("other")));
        }));
        ShowModalForm(&dlg);
    }
    EXPECT_EQ(opened_.size(), 1) << "Cancel opens nothing";
}

TEST_F(ExtOptionPageTest, RegisteredPagesJoinAfterTheBuiltInTabsAndLearnTheResult)
{
    // Static because a local class cannot use the automatic variables of the function around it.
    static int pagesAccepted = 0, pagesRejected = 0;
    struct Page : QDialog {
        explicit Page(QWidget* owner) : QDialog(owner)
        {
            // The page brings its own tab widget, and its tabs appear one by one in the options
            // dialog.
            auto* tabs = new QTabWidget(this);
            tabs->addTab(new QWidget, QStringLiteral("Extra A"));
            tabs->addTab(new QWidget, QStringLiteral("Extra B"));
        }
        // Reads the result as late as possible. The options dialog has to pass its own result on
        // before it destroys the page, or the page would count as rejected.
        ~Page() override { ++(result() == QDialog::Accepted ? pagesAccepted : pagesRejected); }
    };
    // The address serves as the key, so the same variable must be given to both the register and
    // the unregister call.
    static const int key = 0;
    RegisterOptionPage(&key, [](QWidget* owner) { return new Page(owner); });
    for (const TModalResult r : {mrOk, mrCancel}) {
        TfrmPolyxExtOptionPage dlg;
        // Skips the four built-in tabs; the rest must be the page's tabs in their own order.
        EXPECT_EQ(tabTexts(dlg.PageControl).mid(4),
                  (QStringList{QStringLiteral("Extra A"), QStringLiteral("Extra B")}));
        DialogScript::push(r);
        ShowModalForm(&dlg);
    }
    // Registration lasts beyond a dialog, so without this the page would show up in the dialogs of
    // later tests.
    UnregisterOptionPage(&key);
    EXPECT_EQ(pagesAccepted, 1);
    EXPECT_EQ(pagesRejected, 1);
    TfrmPolyxExtOptionPage plain;
    EXPECT_EQ(plain.PageControl->count(), 4);
}

TEST(SelectFontPopupTest, PlacementKeepsThePopupInsideTheWorkArea)
{
    const QRect area(0, 0, 1000, 700);
    const QSize size(300, 200);
    struct Case {
        QPoint button;
        QPoint expected;
    } cases[] = {
        {{100, 100}, {100, 130}}, // below, at the left edge
        {{800, 100}, {580, 130}}, // right-aligned to the button (800 + 80 - 300)
        {{950, 100}, {700, 130}}, // still too far: flush with the right edge
        {{100, 600}, {100, 400}}, // above the button
    };
    // The button is 80 by 30. Below it the top is 100 + 30 = 130. In the last case 630 + 200 = 830
    // passes the bottom at 700, so the pop-up goes to 600 - 200 = 400. In the third, 950 + 80 -
    // 300 = 730 would end at 1030, so x becomes 1000 - 300 = 700.
    for (const Case& c : cases) EXPECT_EQ(PolyxPopupPosition(area, c.button, 80, 30, size), c.expected) << c.button.x();
}

TEST(SelectFontPopupTest, RowsAreTheDefaultAndTheStoredFontsAndAChoiceTellsTheLanguage)
{
    DialogScript::clear();
    const std::uint32_t lcid = PolyxLanguages->GetLCID(1);
    // Add returns the new entry of the shared font list, which is then given its name. The entry
    // is deleted at the end of the test.
    PolyxGridFonts->Add(lcid)->Name = QStringLiteral("DejaVu Serif");
    TfrmSelectFontDlg dlg;
    // A start value that differs from 0, because 0 is what the default row reports.
    std::uint32_t told = 0xFFFFFFFF;
    QString family;
    dlg.OnSelectFont = [&](void*, QFont& f, std::uint32_t l) {
        told = l;
        family = f.family();
    };
    dlg.FillList();
    // The pop-up itself is not shown yet, so isVisible() would be false anyway. isVisibleTo() asks
    // whether the button would appear along with it.
    EXPECT_FALSE(dlg.btnOther->isVisibleTo(&dlg));
    ASSERT_EQ(dlg.lvFonts->topLevelItemCount(), PolyxGridFonts->Count() + 1);
    EXPECT_EQ(dlg.lvFonts->topLevelItem(0)->text(0), QStringLiteral("<Default>"));
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < dlg.lvFonts->topLevelItemCount(); ++i)
        if (dlg.lvFonts->topLevelItem(i)->text(0) == LCIDToLangName(lcid)) row = dlg.lvFonts->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(1), QStringLiteral("DejaVu Serif"));

    // A copy of the text, because the row pointer no longer holds once ShowUp has filled the list
    // again.
    const QString language = row->text(0);
    DialogScript::push(closing(mrNone, [&](QWidget*) {
        // Showing fills the list again.
        dlg.lvFonts->setCurrentItem(dlg.lvFonts->findItems(language, Qt::MatchExactly).value(0));
        dlg.Choose();
    }));
    dlg.ShowUp(QPoint(10, 10), 20, 20);
    EXPECT_EQ(told, lcid);
    EXPECT_EQ(family, QStringLiteral("DejaVu Serif"));

    // Chooses without setting a row, so the outcome depends on the row that showing has selected.
    DialogScript::push(closing(mrNone, [&](QWidget*) { dlg.Choose(); }));
    dlg.ShowUp(QPoint(10, 10), 20, 20);
    EXPECT_EQ(told, 0u) << "showing selects the default row";
    EXPECT_EQ(DialogScript::asked().last().helpContext, 7103);

    told = 0xFFFFFFFF;
    DialogScript::push(mrCancel);
    dlg.ShowUp(QPoint(10, 10), 20, 20);
    EXPECT_EQ(told, 0xFFFFFFFFu) << "cancel chooses nothing";
    PolyxGridFonts->Delete(PolyxGridFonts->IndexOf(lcid));
}

TEST(SelectFontPopupTest, FindInFilesTakesTheChosenLanguageFontForItsPattern)
{
    // Both forms are reached through global pointers, and the steps below use them without another
    // check.
    ASSERT_NE(frmPolyxSearchForm, nullptr);
    ASSERT_NE(frmSelectFontDlg, nullptr);
    DialogScript::clear();
    const std::uint32_t lcid = PolyxLanguages->GetLCID(2);
    PolyxGridFonts->Add(lcid)->Name = QStringLiteral("DejaVu Sans Mono");
    const QString language = LCIDToLangName(lcid);
    DialogScript::push(closing(mrNone, [&](QWidget*) {
        frmSelectFontDlg->lvFonts->setCurrentItem(
            frmSelectFontDlg->lvFonts->findItems(language, Qt::MatchExactly).value(0));
        frmSelectFontDlg->Choose();
    }));
    // The click returns after the pop-up has closed, so the choice can be checked right away.
    frmPolyxSearchForm->btnFileSearchFont->click();
    EXPECT_EQ(frmPolyxSearchForm->SearchTextFontLCID(), lcid);
    // The form takes over two things from one choice: the language number and the font for the
    // pattern's edit.
    EXPECT_EQ(frmPolyxSearchForm->cmboxFileSearchText->font().family(), QStringLiteral("DejaVu Sans Mono"));

    DialogScript::push(closing(mrNone, [&](QWidget*) { frmSelectFontDlg->Choose(); })); // "<Default>"
    frmPolyxSearchForm->btnFileSearchFont->click();
    // Going back to the default row clears the language chosen before.
    EXPECT_EQ(frmPolyxSearchForm->SearchTextFontLCID(), 0u);
    // The font list is shared, so the entry added for this test is taken out again.
    PolyxGridFonts->Delete(PolyxGridFonts->IndexOf(lcid));
}
