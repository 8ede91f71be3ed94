// The element dialogs' base and the table dialog against the browser
// control: live rows and cells, the undo unit of a run, loading existing
// tables (also with non-numeric sizes), the bad inputs; what each run
// leaves is written by the control and read back by libxml2.
#include "webpagedialogs/HTMLTableDlg.h"

#include "DialogTestSupport.h"

#include "loom/WebColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Two blocks with ids, so that the caret can be set in either and the place of the new table
// checked.
const QString kTablePage = QStringLiteral("<html><body><p id=p>one</p><div id=d>two</div></body></html>");

// Finds a control of the form by its object name. The check is an EXPECT because ASSERT cannot be
// used in a function that returns a value, so a wrong name marks the test as failed and null still
// goes back to the caller.
template <class T>
T* field(QWidget* Form, const char* Name)
{
    T* w = Form->findChild<T*>(QLatin1String(Name));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

} // namespace

using TableDialogTest = DialogTest;

TEST_F(TableDialogTest, ANewTableHasThreeRowsOfThreeEmptyCellsAndNoAttributes)
{
    load(kTablePage, "p");
    THTMLTableDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("TABLE");
    ASSERT_NE(d.Element(), nullptr);
    // SetHTMLTag() inserts the table at once, before the form is shown, and leaves it selected as
    // a control.
    EXPECT_EQ(browser->SelectionType(), stControl);
    EXPECT_EQ(browser->SelectionControls()->item(0), d.Element());
    // An empty callback presses the button with no field touched, so what is found afterwards
    // comes from creation alone.
    kx::DialogScript::push(answer({}, "OkButton"));
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_EQ(kx::DialogScript::asked().value(0).caption, "Insert Table");
    EXPECT_EQ(kx::DialogScript::asked().value(0).helpContext, 12464);
    // The insertion and the dialog's run end up as one undo unit under this title.
    EXPECT_EQ(browser->UndoManager().UndoTitle(), "Kestrix_SetHTMLTag");
    const XElement page = parsed();
    const auto tables = page.all("table");
    ASSERT_EQ(tables.size(), 1);
    // The form shows default values, such as a border of 1, but an untouched field must not write
    // them to the element.
    EXPECT_TRUE(tables[0].attrs.isEmpty()) << markup().toStdString();
    const auto rows = tables[0].all("tr");
    ASSERT_EQ(rows.size(), 3);
    for (const XElement& r : rows) {
        ASSERT_EQ(r.all("td").size(), 3);
        for (const XElement& c : r.all("td")) EXPECT_TRUE(c.attrs.isEmpty());
    }
    // Inserted at the caret, at the end of the paragraph.
    EXPECT_EQ(d.Element()->parentElement(), byId("p"));
}

TEST_F(TableDialogTest, FieldsBuildTheTableLive)
{
    load(kTablePage, "p");
    THTMLTableDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("TABLE");
    int changes = 0;
    // Counts the dialog's reports of a change. Only a lower bound is checked below, so a field
    // that reports more than once does not break the test.
    d.OnChange = [&](TBaseHTMLTagDialog*) { ++changes; };
    kx::DialogScript::push(answer(
        [&](QWidget* form) {
            // From the starting three by three, the rows grow to 5 and the columns shrink to 1, so
            // cells are both added and removed.
            field<QLineEdit>(form, "RowsEdit")->setText("5");
            field<QLineEdit>(form, "ColsEdit")->setText("1");
            // 300 pixels become 100 percent.
            auto* widthCombo = field<QComboBox>(form, "WidthCombo");
            widthCombo->setCurrentIndex(1);
            // Setting the index from code does not raise activated(), so the user's choice is
            // completed by hand.
            emit widthCombo->activated(1);
            field<QComboBox>(form, "CellBgColorCombo")->setEditText("#FF0000");
            field<QComboBox>(form, "CellAlignCombo")->setCurrentText("right");
            field<QCheckBox>(form, "CellWrapText")->setChecked(true);
            auto* bg = field<QComboBox>(form, "_bgcolor");
            // The list has to hold the named colours before findText() can look for "Red", and it
            // is ColorComboEnter() that provides them.
            d.ColorComboEnter(bg);
            bg->setCurrentIndex(bg->findText("Red"));
            // The quotes test the escaping: libxml2 must give them back as plain quotes, while the
            // dialog's own text holds them as &quot;.
            field<QLineEdit>(form, "_summary")->setText("Sales \"Q1\"");
        },
        "OkButton"));
    ASSERT_EQ(d.ShowModal(), mrOk);
    EXPECT_GT(changes, 5);
    const XElement page = parsed();
    const auto tables = page.all("table");
    ASSERT_EQ(tables.size(), 1);
    const XElement t = tables[0];
    EXPECT_EQ(t.attrs.value("width"), "100%");
    EXPECT_EQ(t.attrs.value("bgcolor"), "Red");
    EXPECT_EQ(t.attrs.value("summary"), "Sales \"Q1\"");
    EXPECT_FALSE(t.attrs.contains("border")) << "a field never touched writes nothing";
    EXPECT_FALSE(t.attrs.contains("height"));
    const auto rows = t.all("tr");
    ASSERT_EQ(rows.size(), 5);
    for (const XElement& r : rows) {
        const auto cells = r.all("td");
        ASSERT_EQ(cells.size(), 1);
        EXPECT_EQ(cells[0].attrs.value("bgcolor"), "#FF0000");
        EXPECT_EQ(cells[0].attrs.value("align"), "right");
        // Only the presence of nowrap counts in HTML, so its value is not compared.
        EXPECT_TRUE(cells[0].attrs.contains("nowrap"));
    }
    // The dialog's own text of the table says the same.
    EXPECT_EQ(d.HTML(), "<TABLE width=\"100%\" bgcolor=\"Red\" border=\"1\" cellspacing=\"1\" cellpadding=\"1\" "
                        "summary=\"Sales &quot;Q1&quot;\">"
                            + QStringLiteral("<tr><td bgcolor=\"#FF0000\" align=\"right\"></td></tr>").repeated(5)
                            + "</TABLE>");
    // Clearing the wrap removes NOWRAP from every cell.
    d.findChild<QCheckBox*>("CellWrapText")->setChecked(false);
    for (const XElement& c : parsed().all("td")) EXPECT_FALSE(c.attrs.contains("nowrap"));
}

TEST_F(TableDialogTest, WidthRangesFollowTheUnit)
{
    load(kTablePage, "p");
    THTMLTableDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("TABLE");
    EXPECT_EQ(d.WidthUpDown->Max, 2000);
    d.WidthEdit->setText("2500");
    // In pixels the range ends at 2000, so a typed 2500 is cut to that.
    EXPECT_EQ(d.WidthUpDown->Position(), 2000);
    d.WidthCombo->setCurrentIndex(1);
    // Going to percent lowers the limit to 100, which pulls the 2000 down to 100 and makes the
    // attribute "100%".
    d.WidthComboSelect();
    EXPECT_EQ(d.WidthEdit->text(), "100");
    EXPECT_EQ(d.WidthUpDown->Max, 100);
    EXPECT_EQ(d.Element()->attributeText("width"), "100%");
    // 40 fits both ranges, so on the way back to pixels the number stays and only the percent sign
    // goes.
    d.WidthEdit->setText("40");
    d.WidthCombo->setCurrentIndex(0);
    d.WidthComboSelect();
    EXPECT_EQ(d.Element()->attributeText("width"), "40");
    EXPECT_EQ(d.WidthUpDown->Max, 2000);
    d.FormClose(mrOk);
}

TEST_F(TableDialogTest, CancelLeavesTheDocumentAsItWas)
{
    load(kTablePage, "p");
    const QString before = markup();
    {
        THTMLTableDialog d;
        d.SetWebBrowser(browser.get());
        d.SetHTMLTag("TABLE");
        d.SetHTMLTag("TABLE"); // replaced inside the same unit
        // The second call must take the first table back before it inserts its own, or two would
        // be found.
        EXPECT_EQ(browser->Document()->getElementsByTagName("table").size(), 1u);
        kx::DialogScript::push(
            answer([](QWidget* form) { field<QLineEdit>(form, "RowsEdit")->setText("7"); }, "CancelButton"));
        EXPECT_EQ(d.ShowModal(), mrCancel);
    }
    EXPECT_EQ(markup(), before);
    // A cancelled run must leave no undo unit either; the same markup alone would not show that.
    EXPECT_FALSE(browser->UndoManager().CanUndo());
    // An existing table changed and cancelled.
    load("<body><table id=t border=3><tr><td>a</td></tr></table></body>");
    const QString existing = markup();
    THTMLTableDialog d;
    d.SetWebBrowser(browser.get());
    // An existing table takes the other way in, through SetElement(). Cancel then has to restore
    // it, not remove it: the three added rows go and the border returns from 9 to 3.
    d.SetElement(byId("t"));
    kx::DialogScript::push(answer(
        [](QWidget* form) {
            field<QLineEdit>(form, "RowsEdit")->setText("4");
            field<QLineEdit>(form, "_border")->setText("9");
        },
        "CancelButton"));
    d.ShowModal();
    EXPECT_EQ(markup(), existing);
}

TEST_F(TableDialogTest, OkOnAnUntouchedTableChangesNothing)
{
    // A unit of another edit lies before the dialog's: it must stay.
    load("<body><table id=t><tr><td>a</td></tr></table><p id=p>x</p></body>");
    // This edit makes the one unit that the dialog must not touch.
    byId("p")->setAttribute("title", "kept");
    ASSERT_EQ(browser->UndoManager().UndoCount(), 1);
    const QString before = markup();
    // Both buttons are tried, since neither may add a unit to the undo list or take one from it. A
    // cancel that undid whatever unit was on top would remove the title and bring the count down
    // to 0.
    for (int result : {mrOk, mrCancel}) {
        THTMLTableDialog d;
        d.SetWebBrowser(browser.get());
        d.SetElement(byId("t"));
        kx::DialogScript::push(answer({}, result == mrOk ? "OkButton" : "CancelButton"));
        EXPECT_EQ(d.ShowModal(), result);
        EXPECT_FALSE(d.ElementChanged());
        EXPECT_EQ(markup(), before);
        EXPECT_EQ(browser->UndoManager().UndoCount(), 1);
    }
}

TEST_F(TableDialogTest, LoadingAnExistingTable)
{
    // The first table has rows of two and three cells and sizes that are not plain numbers; the
    // second has a single cell and a width that is no number at all.
    load("<body><table id=t width=50% height=50% border=2px cellspacing=auto cellpadding=\"\" align=center "
         "bgcolor=red bordercolor=#00ff00 summary=s>"
         "<tr><td>a<td>b</tr><tr><td>c<td>d<td>e</tr></table>"
         "<table id=u height=120 width=abc><tr><td>1</td></tr></table></body>");
    THTMLTableDialog d;
    d.SetWebBrowser(browser.get());
    d.SetElement(byId("t"));
    int changes = 0;
    // Connected before FormShow(), so that any change reported while the form comes up would be
    // counted.
    d.OnChange = [&](TBaseHTMLTagDialog*) { ++changes; };
    d.FormShow();
    EXPECT_EQ(d.windowTitle(), "Table Properties");
    // isHidden() tells of an explicit hide, while isVisible() is also false for as long as the
    // form itself is not shown.
    EXPECT_TRUE(d.CellAttrGroup->isHidden());
    // Non-numeric sizes are read by their leading digits, else as 0.
    EXPECT_EQ(d.BorderEdit->text(), "2");
    EXPECT_EQ(d.CellSpacingEdit->text(), "0");
    EXPECT_EQ(d.CellPaddingEdit->text(), "0");
    EXPECT_FALSE(d.IsActiveControl(d.ColsEdit)) << "uneven rows hide the columns";
    EXPECT_EQ(d.RowsEdit->text(), "2");
    // The width is split into a number and a unit, while the height keeps its percent sign in the
    // one field.
    EXPECT_EQ(d.WidthCombo->currentText(), "percent");
    EXPECT_EQ(d.WidthEdit->text(), "50");
    EXPECT_EQ(d.HeightEdit->text(), "50%");
    EXPECT_EQ(d.AlignCombo->currentText(), "center");
    EXPECT_EQ(d.SummaryEdit->text(), "s");
    // Colours are matched to the list by value or without regard to case: "red" shows as "Red" and
    // "#00ff00" as "Lime".
    EXPECT_EQ(d.BgColorCombo->currentText(), "Red");
    EXPECT_EQ(d.BgColorCombo->count(), WebNamedColorsCount);
    EXPECT_EQ(d.BorderColorCombo->currentText(), "Lime");
    EXPECT_EQ(changes, 0) << "loading writes nothing";
    EXPECT_FALSE(d.ElementChanged());
    // A row added after loading gets the columns field's count (the form's
    // 3 while the columns are not editable).
    d.RowsEdit->setText("3");
    ASSERT_EQ(byId("t")->rows().size(), 3u);
    EXPECT_EQ(byId("t")->rows().back()->cells().size(), 3u);
    d.FormClose(mrOk);

    THTMLTableDialog e;
    e.SetWebBrowser(browser.get());
    e.SetElement(byId("u"));
    e.FormShow();
    // Rows of equal length have one column count to show, so here the field is offered.
    EXPECT_TRUE(e.IsActiveControl(e.ColsEdit));
    EXPECT_EQ(e.ColsEdit->text(), "1");
    EXPECT_EQ(e.HeightEdit->text(), "120");
    // Without a percent sign the unit falls to pixels, even for a width that is not a number.
    EXPECT_EQ(e.WidthCombo->currentText(), "pixels");
    EXPECT_EQ(e.WidthEdit->text(), "abc") << "a width that is no number stays as written";
    // An emptied field removes its attribute.
    e.HeightEdit->clear();
    EXPECT_FALSE(byId("u")->hasAttribute("height"));
    e.FormClose(mrOk);
}

TEST_F(TableDialogTest, RefusedElementsAndBrowsers)
{
    load(kTablePage, "p");
    THTMLTableDialog d;
    // The message is checked along with the throw, which a plain EXPECT_THROW would not do.
    try {
        d.SetElement(byId("p"));
        ADD_FAILURE() << "a paragraph is no table";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Element is not a <table>");
    }
    THTMLTableDialog unbound;
    // A paragraph would be refused for its tag as well, so the table loaded next leaves the
    // missing browser as the only reason for the throw.
    EXPECT_THROW(unbound.SetElement(browser->Document()->body()->children().front()), Exception);
    load("<body><table id=t><tr><td>a</td></tr></table></body>");
    EXPECT_THROW(unbound.SetElement(byId("t")), Exception) << "no browser bound";
    // Before a browser is bound the tag is only stored.
    THTMLTableDialog fresh;
    fresh.SetHTMLTag("TABLE");
    EXPECT_EQ(fresh.HTMLTag(), "TABLE");
    EXPECT_EQ(fresh.Element(), nullptr);
    // The one table is that of the loaded page; storing the tag has added none.
    EXPECT_TRUE(browser->Document()->getElementsByTagName("table").size() == 1u);
}

TEST_F(TableDialogTest, ElementCreationFailureIsShownAndLeavesNoTrace)
{
    load(kTablePage, "p");
    const QString before = markup();
    // The base dialog is enough here, as the run has to stop at the creation of the element,
    // before any form is shown.
    auto bogus = [](QWidget* owner) -> TBaseHTMLTagDialog* {
        auto* d = new TBaseHTMLTagDialog(owner);
        return d;
    };
    // A name with spaces cannot be that of an element. ExecHTMLDlg() turns the failure into a
    // message and mrCancel, so nothing is thrown and no answer has to be queued for a form.
    EXPECT_EQ(ExecHTMLDlg(bogus, nullptr, browser.get(), "no such tag"), mrCancel);
    auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1) << "the message, and no form";
    EXPECT_EQ(asked[0].kind, kx::DialogKind::Message);
    EXPECT_TRUE(asked[0].text.startsWith("Unable to create the element <no such tag>")) << asked[0].text.toStdString();
    EXPECT_EQ(markup(), before);
    EXPECT_FALSE(browser->UndoManager().CanUndo());
    // Checked apart from CanUndo(), because a unit left open by the failure is a different matter
    // from a finished one in the list.
    EXPECT_EQ(browser->UndoManager().OpenUnits(), 0);

    // A second creation that fails takes the first element back with it.
    kx::DialogScript::clear();
    TBaseHTMLTagDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("IMG");
    // Called directly, SetHTMLTag() lets the EAbort out to the caller.
    EXPECT_THROW(d.SetHTMLTag("no such tag"), EAbort);
    EXPECT_EQ(markup(), before);
    EXPECT_EQ(browser->UndoManager().OpenUnits(), 0);

    // A browser in user mode edits nothing.
    kx::DialogScript::clear();
    browser->SetUserMode(true);
    EXPECT_EQ(ExecHTMLDlg(&HTMLDialogClass<THTMLTableDialog>, nullptr, browser.get(), "TABLE"), mrCancel);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(markup(), before);
    load("<body><table id=t><tr><td>a</td></tr></table></body>");
    // Set again after the load, so that the check does not depend on the mode lasting through it.
    browser->SetUserMode(true);
    THTMLTableDialog e;
    e.SetWebBrowser(browser.get());
    // An existing element is refused by a throw from SetElement(), where the run above ended in a
    // message.
    EXPECT_THROW(e.SetElement(byId("t")), Exception);
}

TEST_F(TableDialogTest, ExecHTMLDlgRunsTheWholeSequence)
{
    load(kTablePage, "d");
    kx::DialogScript::push(answer([](QWidget* form) { field<QLineEdit>(form, "ColsEdit")->setText("2"); }, "OK"));
    // HTMLDialogClass<T> is the factory that ExecHTMLDlg() calls to make the dialog. Binding the
    // browser, creating the element, the modal run and the close all lie within this one call.
    EXPECT_EQ(ExecHTMLDlg(&HTMLDialogClass<THTMLTableDialog>, nullptr, browser.get(), "TABLE"), mrOk);
    const auto tables = parsed().all("table");
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].all("tr").size(), 3);
    // Three default rows of the two columns typed in make 6 cells.
    EXPECT_EQ(tables[0].all("td").size(), 6);
    kx::DialogScript::push(answer({}, "Cancel"));
    EXPECT_EQ(ExecHTMLDlg(&HTMLDialogClass<THTMLTableDialog>, nullptr, browser.get(), "TABLE"), mrCancel);
    // The cancelled second run takes back its own table only; the one accepted before stays.
    EXPECT_EQ(parsed().all("table").size(), 1);
}

TEST_F(TableDialogTest, TheBrowserDestroyedWhileTheDialogIsOpen)
{
    load(kTablePage, "p");
    THTMLTableDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("TABLE");
    kx::DialogScript::push(answer(
        [&](QWidget* form) {
            // The browser goes away in the middle of the modal run. The two edits after it still
            // set off the dialog's change handling, which now has no table to write to, and Cancel
            // has nothing left to restore.
            browser.reset();
            field<QLineEdit>(form, "RowsEdit")->setText("6");
            field<QLineEdit>(form, "_border")->setText("4");
        },
        "CancelButton"));
    EXPECT_EQ(d.ShowModal(), mrCancel);
    // Both pointers must read as null once the browser is gone, or a later call would follow them
    // into destroyed objects.
    EXPECT_EQ(d.WebBrowser(), nullptr);
    EXPECT_EQ(d.Element(), nullptr);
}

TEST_F(TableDialogTest, InsertionPointAndItsValidation)
{
    load("<body><p id=p>x</p><div id=target></div><textarea id=ta>t</textarea></body>", "p");
    TBaseHTMLTagDialog d;
    d.SetWebBrowser(browser.get());
    // The handler moves the start pointer itself and reports through handled whether that worked;
    // the move returns 0 on success. The caret stands in "p", so an image found inside "target"
    // shows that the handler goes before the caret.
    d.OnGetInsertionPoint = [&](TBaseHTMLTagDialog*, TMarkupPointer* start, bool& handled) {
        handled = start->MoveAdjacentToElement(byId("target"), ELEM_ADJ_AfterBegin) == 0;
    };
    d.SetHTMLTag("IMG");
    EXPECT_EQ(d.Element()->parentElement(), byId("target"));
    // The first run is closed before a second dialog starts on the same browser.
    d.FormClose(mrOk);
    // A caret inside a text-only element: the element goes after it, and
    // takes in nothing.
    TBaseHTMLTagDialog e;
    e.SetWebBrowser(browser.get());
    auto p = browser->MarkupServices().CreateMarkupPointer();
    // Puts the caret inside the textarea, which by the rules of HTML can hold text and no
    // elements.
    p->MoveAdjacentToElement(byId("ta"), ELEM_ADJ_AfterBegin);
    browser->MoveCaretToPointer(p.get());
    e.SetHTMLTag("IMG");
    ASSERT_NE(e.Element(), nullptr);
    EXPECT_EQ(e.Element()->previousSibling(), byId("ta"));
    EXPECT_TRUE(e.Element()->childNodes().empty());
    e.FormClose(mrOk);
}

TEST_F(TableDialogTest, FormPartsSwatchesAndDigitFields)
{
    THTMLTableDialog d;
    EXPECT_EQ(d.ImageList1().size(), WebNamedColorsCount);
    // Swatch: a margin, a black frame, the colour inside.
    const QImage& first = d.SwatchImages().front();
    EXPECT_EQ(first.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(first.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(first.pixelColor(14, 14), QColor(Qt::black));
    EXPECT_EQ(first.pixelColor(15, 15).alpha(), 0);
    EXPECT_EQ(first.pixelColor(2, 2), ColorToQColor(WebNamedColor(0).Value));
    EXPECT_EQ(first.pixelColor(13, 13), ColorToQColor(WebNamedColor(0).Value));
    d.ColorComboEnter(d.CellBgColorCombo);
    // The names in the colour table have five leading characters that the list leaves out.
    EXPECT_EQ(d.CellBgColorCombo->itemText(0), WebNamedColor(0).Name.mid(5));
    // Filling the list must not choose a colour, or merely entering the field would look like a
    // choice.
    EXPECT_EQ(d.CellBgColorCombo->currentText(), "");
    // Keys of a digits field.
    const struct {
        QChar key;
        bool passes;
    } keys[] = {{'0', true}, {'9', true}, {QChar(8), true}, {'a', false}, {'-', false}, {' ', false}};
    for (const auto& k : keys) EXPECT_EQ(TBaseHTMLTagDialog::CheckKeyPress(k.key), k.passes) << int(k.key.unicode());
    d.BorderEdit->setText("1");
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // The events go to the field itself, so the filter is tested in place: the "a" is swallowed,
    // and the "5" follows the "1" to give "15".
    QApplication::sendEvent(d.BorderEdit, &letter);
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QApplication::sendEvent(d.BorderEdit, &digit);
    EXPECT_EQ(d.BorderEdit->text(), "15");
    // The up-down: the class library's default range, a click focuses the field.
    EXPECT_EQ(d.BorderUpDown->Max, 100);
    // A click upwards counts on from the typed text, from 15 to 16, so the up-down has to keep up
    // with the field.
    d.BorderUpDown->Click(true);
    EXPECT_EQ(d.BorderEdit->text(), "16");
    EXPECT_EQ(d.BrowseImageAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(d.BrowseImageDialog.Title, "Select Image");
}

TEST_F(TableDialogTest, ColourDialogAnswersMatchListItems)
{
    load(kTablePage, "p");
    THTMLTableDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("TABLE");
    // Only the sign of index is used below, so the 1 is not a row number. "navy" takes the
    // spelling of the list, "#123456" is kept as typed without an item, and an unknown name leaves
    // the field empty.
    const struct {
        const char* typed;
        const char* shown;
        int index; // -1: no item
    } cases[] = {{"Red", "Red", 1}, {"#123456", "#123456", -1}, {"navy", "Navy", 1}, {"nocolour", "", -1}};
    for (const auto& c : cases) {
        kx::DialogAnswer a;
        // Capturing by reference is enough, since the answer is used up within the same pass of
        // the loop.
        a.onForm = [&](QWidget* form) { form->findChild<QLineEdit*>("ColorEdit")->setText(c.typed); };
        kx::DialogScript::push(a);
        d.MoreColorsActionExecute(d.BorderColorCombo);
        EXPECT_EQ(d.BorderColorCombo->currentText(), c.shown) << c.typed;
        EXPECT_EQ(d.BorderColorCombo->currentIndex() >= 0, c.index >= 0) << c.typed;
        // An answer that was no colour has no value to look for in the element, so this check is
        // left out for it.
        if (*c.shown) {
            EXPECT_EQ(d.Element()->attributeText("bordercolor"), c.shown);
        }
    }
    // The "..." of a cell colour refreshes every cell.
    kx::DialogAnswer a;
    a.onForm = [](QWidget* form) { form->findChild<QLineEdit*>("ColorEdit")->setText("Yellow"); };
    kx::DialogScript::push(a);
    d.MoreColorsActionExecute(d.CellBorderColorCombo);
    // The table is still the three by three it was created with, so all nine cells must have the
    // new colour.
    for (const XElement& c : parsed().all("td")) EXPECT_EQ(c.attrs.value("bordercolor"), "Yellow");
    d.FormClose(mrOk);
}
