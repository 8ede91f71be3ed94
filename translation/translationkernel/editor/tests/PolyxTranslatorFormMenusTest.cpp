// The editor's popup menu offscreen: status filters and the show-all
// states, strings only, the column menu, the mass edit of selected rows,
// the repository menu, and the search in the open file.
#include "EditorFormFixture.h"

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxDialogs.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxSearchForm.h"
#include "translationkernel/PolyxSearchResults.h"

#include <kxtest/QtPrinters.h>

#include <QComboBox>
#include <QFontDialog>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>

using namespace edtest;

namespace {

// Calls the editor's menu handlers directly and reads the effect from the grid, the menus and the
// scripted dialogs. Two ways of counting meet here: entries of a file are numbered from 0 in file
// order, while grid rows start at 1, so tests go through GetMgrToRow instead of assuming where an
// entry is shown. Most tests load the five entries from fileFive, and their expected counts follow
// from the statuses and quotes in it.
class FormMenusTest : public EdFormTest {
protected:
    // Starts at 1 because row 0 is not an entry of the file; hidden rows still count in RowCount.
    int shownRows() const
    {
        int n = 0;
        for (int r = 1; r < grid()->RowCount(); ++r) n += grid()->GetShowRow(r) ? 1 : 0;
        return n;
    }
    // The menu's own Tag is the index of its first status item, and each item from there on has
    // its status as Tag. Returns null for a status without an item.
    TMenuItem* filterItem(TResStatus status) const
    {
        TMenuItem* m = form->FilterMenu();
        for (int i = m->Tag; i < m->Count(); ++i)
            if (m->Items(i)->Tag == status) return m->Items(i);
        return nullptr;
    }
    // One entry for each of five statuses, so a status filter hides exactly one row. Entries 0, 2
    // and 4 are in quotes and count as strings; entries 1 and 3 are not. Changing either pattern
    // changes the counts expected in several tests.
    QString fileFive()
    {
        return files.make(QStringLiteral("five.ed"), {{"A", "\"a\"", "", rsUnTranslated},
                                                      {"B", "b", "", rsTranslated},
                                                      {"C", "\"c\"", "", rsHold},
                                                      {"D", "d", "", rsAutoTranslated},
                                                      {"E", "\"e\"", "", rsDoNotTranslate}});
    }
};

} // namespace

TEST_F(FormMenusTest, StatusFiltersHideTheirRowsAndSetTheShowAllStates)
{
    form->LoadFromFile(fileFive(), -1, -1);
    TMenuItem* m = form->FilterMenu();
    // Six fixed entries come first, then seven status items, so the first status item has index 6.
    ASSERT_EQ(m->Tag, 6);
    ASSERT_EQ(m->Count(), 6 + 7);
    EXPECT_EQ(m->Items(6)->Caption(), QStringLiteral("Show Untranslated"));
    // A click on a checked status hides its rows: the one translated entry, number 1, goes and
    // four of the five stay.
    form->ProcessFilterClick(filterItem(rsTranslated));
    EXPECT_EQ(shownRows(), 4);
    EXPECT_FALSE(grid()->GetShowRow(grid()->Model()->GetMgrToRow(1)));
    EXPECT_EQ(form->FileStats().Translated, 3) << "counts include the rows filtered out";
    // 3 and 2 add up to the five loaded entries, although only four of them are shown.
    EXPECT_EQ(form->FileStats().UnTranslated, 2);

    form->ProcessShowNoneFilterClick();
    EXPECT_EQ(shownRows(), 0);
    // The enabled states are read only after the handler for opening the popup has run.
    form->PolyxGridPopupMenuPopup();
    EXPECT_TRUE(m->Items(0)->Enabled()) << "Show All";
    EXPECT_TRUE(m->Items(1)->Enabled()) << "Toggle";
    EXPECT_FALSE(m->Items(2)->Enabled()) << "Show None";

    // Toggling inverts each status, so from nothing shown it leads to all five rows.
    form->ProcessToggleFilterClick();
    EXPECT_EQ(shownRows(), 5);
    // Hides one more status, so that the reset has something to bring back.
    form->ProcessFilterClick(filterItem(rsHold));
    form->ResetFilters();
    EXPECT_EQ(shownRows(), 5);
    for (int i = m->Tag; i < m->Count(); ++i) EXPECT_TRUE(m->Items(i)->Checked());
}

TEST_F(FormMenusTest, OnlyStringsStaysInForceWhenAStatusFilterChanges)
{
    form->LoadFromFile(fileFive(), -1, -1);
    // Keeps the quoted entries 0, 2 and 4.
    form->ProcessShowStringFilterClick();
    EXPECT_EQ(shownRows(), 3);
    // Both filters apply together: entry 0 is the untranslated one and goes, leaving 2 and 4.
    // Entry 1 must not come back when the rows are worked out again.
    form->ProcessFilterClick(filterItem(rsUnTranslated));
    EXPECT_EQ(shownRows(), 2);
    EXPECT_FALSE(grid()->GetShowRow(grid()->Model()->GetMgrToRow(1))) << "not a string";
    form->DoIdle(-1); // the idle pass keeps the rows as they are
    EXPECT_EQ(shownRows(), 2);
    // The second click lifts the strings-only filter but not the status filter, so the five
    // entries less the untranslated one are shown.
    form->ProcessShowStringFilterClick();
    EXPECT_EQ(shownRows(), 4);
}

TEST_F(FormMenusTest, TheColumnMenuListsTheColumnsAndHidesThem)
{
    form->LoadFromFile(fileFive(), -1, -1);
    form->PolyxGridPopupMenuPopup();
    TMenuItem* m = form->ColumnMenu();
    // Four fixed entries, then one for each of nine columns. Grid columns count from 1, so menu
    // item 4 + 1 belongs to grid column 2.
    ASSERT_EQ(m->Count(), 4 + 9);
    EXPECT_EQ(m->Items(4 + 1)->Caption(), LCIDToLangName(LCID_EN));
    EXPECT_FALSE(m->Items(0)->Enabled()) << "every column is shown";
    form->ProcessColumnClick(m->Items(4 + 1));
    EXPECT_FALSE(grid()->GetShowCol(2));
    // Inverts the columns: the only hidden one appears and the others disappear, which column 1
    // stands for here.
    form->ProcessToggleColumnClick();
    EXPECT_TRUE(grid()->GetShowCol(2));
    EXPECT_FALSE(grid()->GetShowCol(1));
    form->ProcessShowAllColumnClick();
    for (int c = 1; c < grid()->ColCount(); ++c) EXPECT_TRUE(grid()->GetShowCol(c)) << c;
}

TEST_F(FormMenusTest, AMassEditOfTheStatusOfSeveralRowsOffersOnlyUntranslatedAndTranslated)
{
    form->LoadFromFile(fileFive(), -1, -1);
    // Several rows have to be selected, since the choice of statuses tested here is the one for a
    // mass edit.
    grid()->SelectAllRows();
    form->PolyxGridPopupMenuPopup();
    TMenuItem* edit = form->EditMenu();
    ASSERT_EQ(edit->Count(), 3); // status, translation, comment
    EXPECT_EQ(edit->Items(0)->Caption(), QStringLiteral("&Status"));
    EXPECT_TRUE(edit->Items(0)->Enabled());
    QStringList offered;
    kx::DialogAnswer answer;
    answer.onForm = [&](QWidget* w) {
        auto* dlg = static_cast<TfrmPolyxInputQuery*>(w);
        // Collects the entries while the dialog is open; they are compared after it has closed.
        for (int i = 0; i < dlg->Combo->count(); ++i) offered << dlg->Combo->itemText(i);
        dlg->Combo->setCurrentText(QStringLiteral("Translated"));
    };
    answer.press = {QStringLiteral("OK")};
    kx::DialogScript::push(answer);
    form->PolyxGridEditMenuClick(edit->Items(0));
    EXPECT_EQ(offered, (QStringList{"Translated", "Untranslated"}));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Edit selection - Status"));
    for (int m = 0; m < 5; ++m) EXPECT_EQ(item(grid()->Model()->GetMgrToRow(m))->GetStatus(), rsTranslated) << m;
    // Five rows were selected, but entry 1 was already translated, so only four changed.
    EXPECT_EQ(form->DirtyList().Count(), 4) << "every changed row is dirty";
}

TEST_F(FormMenusTest, AMassEditThatFailsValidationIsUndoneAndStops)
{
    form->LoadFromFile(fileFive(), -1, -1);
    grid()->SelectAllRows();
    form->PolyxGridPopupMenuPopup();
    TMenuItem* translation = form->EditMenu()->Items(1);
    // Makes the form refuse the value when it is validated.
    form->refuse = true;
    QStringList before;
    // The texts are taken by entry number, so the comparison afterwards does not depend on the
    // order of the rows.
    for (int m = 0; m < 5; ++m) before << item(grid()->Model()->GetMgrToRow(m))->GetXlatText();
    kx::DialogScript::pushText(QStringLiteral("same"));
    form->PolyxGridEditMenuClick(translation);
    for (int m = 0; m < 5; ++m) EXPECT_EQ(item(grid()->Model()->GetMgrToRow(m))->GetXlatText(), before[m]) << m;
    // Five rows are selected but only one validation takes place: the first refusal ends the whole
    // edit.
    EXPECT_EQ(form->validations, 1);
    EXPECT_FALSE(grid()->IsRangeSelectOn());
}

TEST_F(FormMenusTest, TheRepositoryMenuNeedsTwoLanguagesAndAStringLiteral)
{
    // One combination of target language, original text and the expected state of the menu.
    struct Case {
        std::uint32_t xlat;
        const char* orig;
        bool enabled;
    };
    // The first case meets both conditions. The second has English on both sides, and the third
    // has two languages but no quotes, so each fails on one condition alone.
    for (const Case& c :
         {Case{LCID_FR, "\"quoted\"", true}, Case{LCID_EN, "\"quoted\"", false}, Case{LCID_FR, "bare", false}}) {
        const QString file =
            files.make(QStringLiteral("r.ed"), {{"A", c.orig, c.orig, rsUnTranslated}}, LCID_EN, c.xlat);
        form->FormHide();
        form->show();
        form->LoadFromFile(file, -1, -1);
        form->PolyxGridPopupMenuPopup();
        EXPECT_EQ(form->RepositoryMenu()->Enabled(), c.enabled) << c.orig << " " << c.xlat;
    }
    // The form-file editor's refinement decides per value.
    form->OnIsString = [](void*, const QString&, bool& isString) { isString = true; };
    // The file from the last case is still open, and its text "bare" kept the menu disabled. The
    // handler now calls it a string, which is enough to enable the menu.
    form->PolyxGridPopupMenuPopup();
    EXPECT_TRUE(form->RepositoryMenu()->Enabled());
}

TEST_F(FormMenusTest, SearchingSelectedRowsWithoutSelectionReportsAndSearchesNothing)
{
    form->LoadFromFile(fileFive(), -1, -1);
    ASSERT_NE(frmPolyxSearchForm, nullptr);
    kx::DialogAnswer answer;
    answer.onForm = [](QWidget*) {
        // No row has been selected since the file was loaded, so the scope ticked next is empty.
        frmPolyxSearchForm->cmboxSearchText->setCurrentText(QStringLiteral("a"));
        frmPolyxSearchForm->rbSelectedRows->setChecked(true);
    };
    answer.press = {QStringLiteral("btnOK")};
    kx::DialogScript::push(answer);
    // The result is true because the dialog was confirmed, even though nothing was searched.
    EXPECT_TRUE(form->Search());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Tried to search selected rows but no rows are selected.")});
    EXPECT_FALSE(frmPolyxSearchResults->HasResults());
}

TEST_F(FormMenusTest, FindPutsTheHitsOfTheOpenFileInTheResults)
{
    const QString file = fileFive();
    form->LoadFromFile(file, -1, -1);
    // The dialog ticks the column of the current cell, so this limits the search to the originals.
    grid()->SetCurrentCell(col(idColOrig), 1);
    kx::DialogAnswer answer;
    answer.onForm = [](QWidget*) {
        // The current column is the one ticked.
        QListWidget* columns = frmPolyxSearchForm->chklboxColumns;
        int ticked = 0;
        for (int i = 0; i < columns->count(); ++i) ticked += columns->item(i)->checkState() == Qt::Checked;
        EXPECT_EQ(ticked, 1);
        frmPolyxSearchForm->cmboxSearchText->setCurrentText(QStringLiteral("c"));
    };
    answer.press = {QStringLiteral("btnOK")};
    kx::DialogScript::push(answer);
    form->EditFindExecute();
    ASSERT_EQ(frmPolyxSearchResults->ListBox()->count(), 1);
    const TSearchResultAttr* hit = frmPolyxSearchResults->ListBox()->GetObjects(0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->AHeader, QStringLiteral("%1(%2, %3): ").arg(file, edColumn(idColOrig).Caption).arg(3));
    EXPECT_EQ(hit->AText, QStringLiteral("\"c\""));
    // The text includes its quotes, so "c" is the second character counting from 1.
    EXPECT_EQ(hit->ASelStart, 2);
    EXPECT_EQ(hit->ASelLen, 1);
    EXPECT_TRUE(form->isAncestorOf(frmPolyxSearchResults)) << "docked in the editor's results panel";

    // A pattern that is nowhere says so.
    kx::DialogScript::clear();
    // The answer still presses btnOK; only the text to look for is new.
    answer.onForm = [](QWidget*) { frmPolyxSearchForm->cmboxSearchText->setCurrentText(QStringLiteral("zzz")); };
    kx::DialogScript::push(answer);
    form->EditFindExecute();
    const auto asked = kx::DialogScript::asked();
    // The search dialog itself is the first one recorded, and the message about the missing text
    // is the second.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("Search string 'zzz' not found"));
    EXPECT_EQ(asked[1].caption, QStringLiteral("Information"));
}

TEST_F(FormMenusTest, GettingStringsFromTheRepositoryTakesOnlyUntranslatedItems)
{
    // The repository is shared by the process, so it is emptied before the test and again at its
    // end.
    PolyxRepositoryGetRepository()->Clear();
    // Set here so that the outcome does not depend on a choice left by an earlier test; no answer
    // is scripted for a dialog that asks which translation to take.
    PolyxINTOptionProps->GetFromRepositoryMultipleFindAction.SetValue(mfFirst);
    ASSERT_TRUE(
        PolyxRepositoryAddString(QStringLiteral("Save"), LCID_EN, QStringLiteral("Enregistrer"), LCID_FR, QString()));
    // The first entry can be filled in. The second has the same stored original but is on hold,
    // and the third is untranslated but has nothing stored.
    const QString file = files.make(
        QStringLiteral("r.ed"),
        {{"A", "Save", "Save", rsUnTranslated}, {"B", "Save", "Save", rsHold}, {"C", "Quit", "Quit", rsUnTranslated}});
    form->LoadFromFile(file, -1, -1);
    grid()->SelectAllRows();
    form->GetStringsFromRep();
    EXPECT_EQ(item(grid()->Model()->GetMgrToRow(0))->GetXlatText(), QStringLiteral("Enregistrer"));
    EXPECT_EQ(item(grid()->Model()->GetMgrToRow(0))->GetStatus(), TranslatedStatus);
    EXPECT_EQ(item(grid()->Model()->GetMgrToRow(1))->GetXlatText(), QStringLiteral("Save")) << "on hold";
    EXPECT_EQ(item(grid()->Model()->GetMgrToRow(1))->GetStatus(), rsHold);
    EXPECT_EQ(item(grid()->Model()->GetMgrToRow(2))->GetStatus(), rsUnTranslated) << "nothing stored for it";
    // Only the pulled count is fixed here; the text after "Skipped: " is left open.
    EXPECT_TRUE(form->StatusBar()->Panel(3).Text.startsWith(QStringLiteral("Pulled: 1, Skipped: ")))
        << form->StatusBar()->Panel(3).Text.toStdString();
    EXPECT_FALSE(grid()->InMultipleLineEditor);
    PolyxRepositoryGetRepository()->Clear();
}

TEST_F(FormMenusTest, AFontChosenForALanguageIsStoredForIt)
{
    const QString file = fileFive();
    form->LoadFromFile(file, -1, -1);
    form->PolyxGridPopupMenuPopup();
    TMenuItem* fonts = form->FontMenu();
    ASSERT_EQ(fonts->Count(), 3);
    // The Tag tells the click handler whose font to change: a language has its id there, while the
    // comment font uses a negative number.
    EXPECT_EQ(fonts->Items(1)->Tag, int(LCID_FR));
    EXPECT_EQ(fonts->Items(2)->Caption(), QStringLiteral("&Comment"));
    EXPECT_EQ(fonts->Items(2)->Tag, -4);
    int notified = 0;
    // The callback refers to a local variable, so it has to be removed before the test ends;
    // "this" is the key for that.
    PolyxGridFonts->AddFontChangeEvent(this, [&](TPolyxGridFonts*) { ++notified; });
    kx::DialogAnswer answer;
    answer.onForm = [](QWidget* w) {
        static_cast<QFontDialog*>(w)->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono"), 15));
    };
    // No button is named, so the default result of the answer closes the font dialog.
    kx::DialogScript::push(answer);
    form->ProcessFontClick(fonts->Items(1));
    PolyxGridFonts->RemoveFontChangeEvent(this);
    // Makes sure that an entry for French exists before its size is read below.
    ASSERT_GE(PolyxGridFonts->IndexOf(LCID_FR), 0);
    EXPECT_EQ(PolyxGridFonts->GetFont(LCID_FR)->Size, 15);
    EXPECT_EQ(notified, 1);
}

TEST_F(FormMenusTest, AddingStringsToTheRepositoryStoresTheSelectedRowsAndReportsTheCounts)
{
    PolyxRepositoryGetRepository()->Clear();
    // Settles duplicates without a dialog, since none is scripted here.
    PolyxINTOptionProps->AddToRepositoryDuplicateAction.SetValue(daSkip);
    const QString file = files.make(QStringLiteral("r.ed"), {{"A", "Open", "Ouvrir", rsTranslated},
                                                             {"B", "Close", "Fermer", rsTranslated},
                                                             {"C", "Quit", "Quitter", rsTranslated}});
    form->LoadFromFile(file, -1, -1);
    // Selects the first entry and then extends the selection to the second. The third stays out,
    // to show that only selected rows are stored.
    grid()->SelectRow(grid()->Model()->GetMgrToRow(0), true, false);
    grid()->SelectRows(grid()->Model()->GetMgrToRow(0), grid()->Model()->GetMgrToRow(1), true);
    form->AddStringsToRep();
    // Returns the first stored translation, or a null string when there is none; the check for
    // "Quit" relies on that.
    auto stored = [](const char* orig) {
        IPtr<IPolyxWideStrings> list(new TPolyxWideStringList);
        PolyxRepositoryGetString(QString::fromUtf8(orig), LCID_EN, list, LCID_FR, QString());
        return list->GetCount() > 0 ? list->Get(0) : QString();
    };
    EXPECT_EQ(stored("Open"), QStringLiteral("Ouvrir"));
    EXPECT_EQ(stored("Close"), QStringLiteral("Fermer"));
    EXPECT_EQ(stored("Quit"), QString()) << "not selected";
    EXPECT_EQ(form->StatusBar()->Panel(3).Text, QStringLiteral("Added: 2, Replaced: 0, Skipped: 0; Existed: 0"));
    PolyxRepositoryGetRepository()->Clear();
}

TEST_F(FormMenusTest, ResetShowsEveryColumnAndRowAndTheActionsButtonOpensThePopup)
{
    form->LoadFromFile(fileFive(), -1, -1);
    form->PolyxGridPopupMenuPopup();
    // Hides the third column and then every row, so the reset has to restore both kinds of filter.
    form->ProcessColumnClick(form->ColumnMenu()->Items(4 + 2));
    form->ProcessShowNoneFilterClick();
    ASSERT_EQ(shownRows(), 0);
    form->EditResetExecute();
    EXPECT_EQ(shownRows(), 5);
    for (int c = 1; c < grid()->ColCount(); ++c) EXPECT_TRUE(grid()->GetShowCol(c)) << c;

    form->ShowSettingsActionExecute();
    // The popup belongs to the grid, so the test only hides it further down and does not delete
    // it.
    QMenu* popup = grid()->PopupMenu;
    ASSERT_NE(popup, nullptr);
    // Lets Qt handle pending events before the popup is checked for being visible.
    QApplication::processEvents();
    EXPECT_TRUE(popup->isVisible());
    QStringList captions;
    // Separators are left out because they have no caption; the others keep the "&" that marks
    // their shortcut letter.
    for (QAction* a : popup->actions())
        if (!a->isSeparator()) captions << a->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("&Filters"))) << captions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Se&lect all"))) << captions.join(QLatin1Char('|')).toStdString();
    popup->hide();

    // Labels start switched off, so the first call shows them and the second hides them again,
    // leaving the setting as it was found.
    form->ToggleTextLabelsExecute();
    EXPECT_TRUE(form->Action(QStringLiteral("ToggleTextLabels"))->Checked());
    EXPECT_EQ(form->ToolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    form->ToggleTextLabelsExecute();
    EXPECT_EQ(form->ToolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
}
