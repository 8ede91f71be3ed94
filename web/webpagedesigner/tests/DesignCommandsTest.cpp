// The design commands: their actions, tool bars and menus as made; tool
// bar layouts through the desktop with the combos replaced; the commands
// on a designer frame's browser (formats, colours through the colour
// dialog, DIV and SPAN, grid and glyphs) with one undo each; the insert and
// grid rules; and Format Document's parse check.
#include "DesignFrameFixture.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/MainMenu.h"
#include "loom/Dialogs.h"
#include "rtl/IniFiles.h"
#include "webbrowser/BrowserActions.h"
#include "webbrowser/EditDesigners.h"
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/MarkupServices.h"

#include "HTMLFormatMarkup.h"

#include <QFontDatabase>
#include <QLineEdit>

// A using-directive of its own keeps this unit out of the parser tests'
// unity batches: the browser control and the markup parser share names.
using namespace Qt::Literals::StringLiterals;

namespace {

// Gives one entry per button in bar order: "-" for a divider, "@" and the control's name for a
// hosted control, else the action's name. The divider is tested first, so it is never asked for a
// control or an action. Any other button without a control must have an action, as its name is
// read unchecked.
QStringList barItems(TToolBar* Bar)
{
    QStringList items;
    for (int i = 0; i < Bar->ButtonCount(); ++i) {
        TToolButton* b = Bar->Buttons(i);
        items << (b->IsDivider ? u"-"_s : b->Control() ? u"@"_s + b->Control()->Name() : b->Action()->Name());
    }
    return items;
}

// Lists captions one level at a time and puts a submenu, by recursion, in brackets after its item.
// Hidden items stay in the list, marked before their children, as in "A (hidden) [B, C]", so a
// test sees both order and visibility. An item without children gets no brackets.
QStringList menuItems(TMenuItem* Menu)
{
    QStringList items;
    for (int i = 0; i < Menu->Count(); ++i) {
        TMenuItem* m = Menu->Items(i);
        QString s = m->Caption();
        if (!m->Visible()) s += u" (hidden)"_s;
        if (m->Count() > 0) s += u" ["_s + menuItems(m).join(u", "_s) + u"]"_s;
        items << s;
    }
    return items;
}

// The page's whole markup in the document's own dialect. The tests take it as a snapshot: equal
// strings before a command and after its undo mean that the undo restored the page.
QString markupOf(TWebBrowserEx* b) { return THTMLWriter::write(b->Document().get(), b->Document()->dialect(), true); }

class DesignCommandsTest : public DesignFrameTest {
protected:
    void TearDown() override
    {
        // Comes before the base class's teardown, so the commands have let go of the browser by
        // the time the fixture clears up its own things.
        HTMLDesignerCommands()->DetachBrowser();
        DesignFrameTest::TearDown();
    }
    // A page loaded into its frame, attached to the commands, with the
    // text of the element of that id selected.
    TWebBrowserEx* attach(const IPtr<TPageContext>& C, const QString& SelectId = QString())
    {
        THTMLBaseFrameWindow* frame = load(C);
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        HTMLDesignerCommands()->AttachBrowser(b);
        // An id that no element has leaves the selection as it was, without a failure. The loop
        // does not stop at a match, so of several elements with the same id the last one ends up
        // selected.
        if (!SelectId.isEmpty())
            for (THTMLElement* e : b->Document()->all())
                if (e->id() == SelectId) {
                    auto r = b->CreateTextRange();
                    r->moveToElementText(e);
                    r->select();
                }
        return b;
    }
    TAction* action(const char* Name) { return HTMLDesignerCommands()->Action(QString::fromLatin1(Name)); }
};

} // namespace

TEST_F(DesignCommandsTest, ActionsToolBarsAndMenusAreMadeInTheirOrder)
{
    THTMLDesignerCommands* c = HTMLDesignerCommands();
    // One sample row for each kind of entry to check; names and texts are Latin-1, as they are
    // converted with fromLatin1. The ASSERT in the loop stops the test at a missing action, before
    // its properties are read.
    const struct {
        const char* Name;
        const char* Category;
        const char* Caption;
        const char* Hint;
        int Image;
        int Help;
    } rows[] = {
        {"HTMLGridActn", "HTML View", "Show Grid", "Show grid", 12, 13811},
        {"WebBrowserBold1", "HTML Format", "Bold", "Bold", 2, 0},
        {"WebBrowserDesignTimeLock1", "HTML Commands", "Lock Element",
         "Lock Element|Lock one or more elements to prevent them from being moved", 66, 0},
        {"WebBrowserTableInsertColumnRight", "HTML Table", "Column to the &Right", "Insert column to the right", 69, 0},
        {"WebBrowserMakeSameSize1", "HTML Size", "Both", "Make same size", 49, 0},
        {"HTMLInsertTableAction", "HTML Table", "&Table...", "Insert table", 63, 12464},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        TAction* a = action(r.Name);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Category(), QString::fromLatin1(r.Category));
        EXPECT_EQ(a->Caption(), QString::fromLatin1(r.Caption));
        EXPECT_EQ(a->Hint(), QString::fromLatin1(r.Hint));
        EXPECT_EQ(a->ImageIndex(), r.Image);
        EXPECT_EQ(a->HelpContext(), r.Help);
    }
    EXPECT_EQ(action("WebBrowserBold1")->ShortCut(), ShortCut(Qt::Key_B, Qt::ControlModifier));
    EXPECT_TRUE(dynamic_cast<TWebBrowserBold*>(action("WebBrowserBold1")));
    // These two casts are unchecked, unlike the dynamic_cast above. They hold only while the names
    // are registered with exactly these classes.
    EXPECT_TRUE(static_cast<TWebBrowserTableMoveRow*>(action("WebBrowserTableMoveRowUp"))->MoveUp);
    EXPECT_FALSE(static_cast<TWebBrowserTableInsertColumn*>(action("WebBrowserTableInsertColumnRight"))->InsertToLeft);
    EXPECT_EQ(action("FontNameAction")->Category(), u"HTML Format"_s);
    EXPECT_TRUE(action("HTMLUseFormattingAction")->Checked());
    // The category is absent from the list although the Format menu below still shows the Align
    // items, so those actions are reached by menu only and not by customising.
    EXPECT_FALSE(c->Categories().contains(u"HTML Align"_s));

    EXPECT_EQ(c->HTMLDesignToolBar()->Caption, u"HTML Design"_s);
    EXPECT_EQ(c->HTMLDesignToolBar()->ButtonWidth, 26);
    // The order matters beyond this test: the three combos and a divider take positions 0 to 3, so
    // Bold stands at 4 and Italic at 5, and the layout test writes to position 4.
    EXPECT_EQ(
        barItems(c->HTMLFormatToolBar()),
        QStringList({"@FontSizeCombo", "@FontNameCombo", "@BlockFmtsCombo", "-", "WebBrowserBold1", "WebBrowserItalic1",
                     "WebBrowserUnderLine1", "-", "WebBrowserAlignLeft1", "WebBrowserAlignCenter1",
                     "WebBrowserAlignRight1", "WebBrowserAlignFull1", "-", "WebBrowserOrderedList1",
                     "WebBrowserUnorderedList1", "WebBrowserUnindent1", "WebBrowserIndent1"}));
    EXPECT_EQ(barItems(c->HTMLTableToolBar()).first(), u"HTMLInsertTableAction"_s);
    // The count includes dividers and hosted controls, since barItems gives an entry for each
    // button.
    EXPECT_EQ(barItems(c->HTMLDesignToolBar()).size(), 15);
    EXPECT_EQ(c->FontSizeCombo()->ItemCount(), 7);
    EXPECT_EQ(c->FontSizeCombo()->Width(), 61);
    EXPECT_EQ(c->FontNameCombo()->Width(), 145);
    EXPECT_EQ(c->BlockFmtsCombo()->Width(), 111);
    for (const char* bar : {"HTMLDesignToolBar", "HTMLFormatToolBar", "HTMLTableToolBar"})
        EXPECT_TRUE(kx::HostToolBar(QString::fromLatin1(bar))) << bar << " is the host's";

    const QStringList menus = menuItems(c->MainMenu1()->Items());
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(
        menus[0],
        u"&Format [Foreground Color..., Background Color..., -, Font [Bold, Italic, Underline, -, Superscript, "
        "Subscript], Justify [Left, Center, Right, Justify], -, Decrease Indent, Increase Indent, Align [Lefts, "
        "Centers, Rights, -, Tops, Middles, Bottoms], Make Same Size [Width, Height, Both], - (hidden), Lock Element]"_s);
    // The Insert submenu starts with a hidden copy of the table item and a hidden separator. The
    // visible table item is in the Insert menu, checked next.
    EXPECT_EQ(
        menus[1],
        u"Table [Insert [&Table... (hidden), - (hidden), Column to the &Left, Column to the &Right, -, Row &Above, "
        "Row &Below, -, &Cell], Delete [Table, Column, Row, Cell], Move [Row Up, Row Down]]"_s);
    EXPECT_EQ(menus[2],
              u"Insert [FORM, SPAN, DIV, -, Input..., &Table..., Image..., Bookmark... (hidden), Insert Hyperlink..., "
              "Insert User Control...]"_s);
    // "Format Document" follows the last item of the host's "EditMenu".
    TMenuItem* edit = kx::HostMainMenu()->FindItem(u"EditMenu"_s);
    // The item is dereferenced on the next line, so the test has to stop here when the host's menu
    // lacks it.
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Items(edit->Count() - 1), c->FormatDocumentMenuItem());

    // Customisation never offers the align actions and the six others.
    for (const char* name :
         {"WebBrowserAlignControlsLeft1", "HTMLSnapToGridActn", "HTMLXHTMLTagsAction", "HTMLUseFormattingAction",
          "HTMLTableCellAction", "HTMLTablePropertiesAction", "WebBrowserRespectVisiblity1"})
        EXPECT_FALSE(c->CanAddAction(action(name))) << name;
    // The counterpart to the loop above: without it, a CanAddAction that refused everything would
    // pass.
    EXPECT_TRUE(c->CanAddAction(action("WebBrowserBold1")));
}

// Saves the layout to an ini file, changes the stored items by hand and loads it again. The bar
// must then follow the edited file, with new combo objects in place of the old ones.
TEST_F(DesignCommandsTest, AToolBarLayoutGoesThroughTheDesktopAndTheCombosComeBackReplaced)
{
    THTMLDesignerCommands* c = HTMLDesignerCommands();
    TToolBar* bar = c->HTMLFormatToolBar();
    const QStringList before = barItems(bar);
    // Kept to compare addresses after the load. It is not dereferenced from then on, because the
    // load replaces the combo.
    TComboBoxEx* oldName = c->FontNameCombo();
    // Gives the old combo a text, so that the empty text found after loading has something to
    // prove.
    oldName->SetText(u"typed"_s);
    TMemIniFile desktop(dir.filePath(u"layout.dsk"_s));
    kx::saveDesktop(desktop, false);
    EXPECT_EQ(c->ComboDataCount(), 0) << "the combo states live only while saving";
    // A stored item naming an action that no longer exists is passed over.
    const QString section = u"Toolbar.HTMLFormatToolBar"_s;
    // Items are numbered from 0, so the count is also the next free number. With 17 buttons they
    // are Item0 to Item16; the unknown action becomes Item17 and the count goes to 18, which
    // brings it within the stored range.
    const int count = desktop.ReadInteger(section, u"Count"_s, 0);
    desktop.WriteString(section, u"Item%1"_s.arg(count), u"NoSuchAction"_s);
    desktop.WriteInteger(section, u"Count"_s, count + 1);
    desktop.WriteString(section, u"Item4"_s, u"WebBrowserItalic1"_s); // the person moved Italic first
    kx::loadDesktop(desktop);
    QStringList expected = before;
    // Only one stored slot was overwritten, so Bold is gone and Italic stands at both 4 and 5. The
    // unknown item at the end adds nothing, so the list keeps its length.
    expected[4] = u"WebBrowserItalic1"_s;
    EXPECT_EQ(barItems(bar), expected);
    ASSERT_TRUE(c->FontNameCombo());
    EXPECT_NE(c->FontNameCombo(), oldName) << "the combo is the replacement";
    EXPECT_EQ(c->FontNameCombo()->Name(), u"FontNameCombo"_s);
    EXPECT_EQ(c->FontNameCombo()->Width(), 145);
    EXPECT_EQ(c->FontNameCombo()->Text(), QString()) << "loading clears the combos' text";
    EXPECT_FALSE(c->FontNameCombo()->Enabled());
    // The replacement has to be tied to the same action as before, because it is through that
    // action's Update that the combo becomes enabled once a browser is attached.
    EXPECT_EQ(c->FontNameCombo()->Action(), action("FontNameAction"));
    EXPECT_EQ(c->FontSizeCombo()->ItemCount(), 7);
    // Saving again keeps the replacements by name.
    kx::saveDesktop(desktop, false);
    // A hosted control is stored as "@" and its name, the same form barItems uses, so the
    // replacement must carry the old name for a later load to find it.
    EXPECT_EQ(desktop.ReadString(section, u"Item1"_s, QString()), u"@FontNameCombo"_s);
}

// Each command runs on the same page and is undone before the next one, so every step starts from
// the markup in "before" and one undo must be enough to get back to it.
TEST_F(DesignCommandsTest, CommandsRunOnTheFramesBrowserInOneUndoUnitEach)
{
    const IPtr<TPageContext> ctx =
        open("<html><body><p id=\"p\">Some words here</p><p id=\"q\">more</p></body></html>");
    TWebBrowserEx* b = attach(ctx, u"p"_s);
    const QString before = markupOf(b);
    for (const char* name : {"WebBrowserBold1", "WebBrowserItalic1", "WebBrowserAlignCenter1", "WebBrowserOrderedList1",
                             "WebBrowserIndent1", "WebBrowserSuperscript1"}) {
        SCOPED_TRACE(name);
        TAction* a = action(name);
        // Enabled tells the result of the last Update, so the action is updated against the
        // current selection before it is read.
        a->Update();
        ASSERT_TRUE(a->Enabled());
        // Read afresh on each pass, so the check does not depend on what the undo at the end of
        // the last pass did to the count.
        const int units = b->UndoManager().UndoCount();
        ASSERT_TRUE(a->Execute());
        EXPECT_EQ(b->UndoManager().UndoCount(), units + 1);
        EXPECT_NE(markupOf(b), before);
        EXPECT_TRUE(HTMLDesignerCommands()->SelectionTimer()->isActive()) << "the inspector follows";
        // Exec answers with a result code, where 0 means success.
        ASSERT_EQ(b->Exec(IDM_UNDO), 0);
        EXPECT_EQ(markupOf(b), before);
    }
    // The combo actions follow bold.
    action("FontNameAction")->Update();
    EXPECT_TRUE(action("FontNameAction")->Enabled());
    EXPECT_TRUE(HTMLDesignerCommands()->FontNameCombo()->Enabled());

    // Colours go through the colour dialog.
    kx::DialogScript::clear();
    kx::DialogAnswer answer;
    answer.onForm = [](QWidget* form) { form->findChild<QLineEdit*>(u"ColorEdit"_s)->setText(u"#00FF00"_s); };
    // The answer has to be queued before Execute, because the dialog opens and is answered inside
    // that call.
    kx::DialogScript::push(answer);
    action("HTMLForeColor")->Update();
    ASSERT_TRUE(action("HTMLForeColor")->Enabled());
    ASSERT_TRUE(action("HTMLForeColor")->Execute());
    EXPECT_TRUE(markupOf(b).contains(u"color=\"#00FF00\""_s, Qt::CaseInsensitive)) << qPrintable(markupOf(b));
    ASSERT_EQ(b->Exec(IDM_UNDO), 0);
    // A colour string that is no colour raises through the check and
    // changes nothing.
    answer.onForm = [](QWidget* form) { form->findChild<QLineEdit*>(u"ColorEdit"_s)->setText(u"nocolour"_s); };
    kx::DialogScript::push(answer);
    // The exception must leave Execute with the page unchanged, which the next line checks. No
    // undo follows here, since there is no change to take back.
    EXPECT_THROW(action("HTMLBackColor")->Execute(), EOleSysError);
    EXPECT_EQ(markupOf(b), before);
    // Drops whatever answers are left, so that none is given to a dialog opened later.
    kx::DialogScript::clear();

    // DIV and SPAN: the created handlers inside the one unit.
    auto p = b->MarkupServices().CreateMarkupPointer();
    // Puts the pointer behind the end of the second paragraph, so the new element goes between
    // blocks and not inside one.
    for (THTMLElement* e : b->Document()->all())
        if (e->id() == u"q"_s) p->MoveAdjacentToElement(e, ELEM_ADJ_AfterEnd);
    b->MoveCaretToPointer(p.get());
    ASSERT_TRUE(action("WebBrowserInsertDIVTag")->Execute());
    THTMLElement* div = b->Document()->getElementsByTagName(u"div"_s).at(0);
    EXPECT_EQ(div->innerText(), u"Div"_s);
    EXPECT_EQ(div->style().width(), u"100"_s);
    EXPECT_EQ(div->style().height(), u"100"_s);
    // The text and both sizes are set by the handler that runs when the element is created. If
    // they were recorded apart from the insertion, a single undo would leave some of the change
    // behind and the comparison below would fail.
    ASSERT_EQ(b->Exec(IDM_UNDO), 0);
    EXPECT_EQ(markupOf(b), before);
    // The caret is set again from the same pointer, as the insertion and its undo may have left it
    // elsewhere.
    b->MoveCaretToPointer(p.get());
    ASSERT_TRUE(action("WebBrowserInsertSPANTag")->Execute());
    // The selection must be known to be text before its range is read.
    ASSERT_EQ(b->SelectionType(), stText);
    EXPECT_EQ(b->SelectionRange()->text(), u"Span"_s) << "selected for overtyping";
    ASSERT_EQ(b->Exec(IDM_UNDO), 0);
    EXPECT_EQ(markupOf(b), before);

    // Glyphs: the table of fourteen entries goes to the browser.
    EXPECT_EQ(HTMLDesignerCommands()->GlyphTable()->Count(), 14);
    EXPECT_EQ(HTMLDesignerCommands()->GlyphTable()->Entry(4), u"%%div^:/GIFS/DIVBGN^0^3^3^0^43^15^%%"_s);
    // The action toggles: the first run hands the browser the 14 entries, the second takes them
    // all away.
    ASSERT_TRUE(action("HTMLShowGlyphsAction")->Execute());
    EXPECT_EQ(b->GlyphEntries().size(), 14);
    ASSERT_TRUE(action("HTMLShowGlyphsAction")->Execute());
    EXPECT_TRUE(b->GlyphEntries().isEmpty());
}

TEST_F(DesignCommandsTest, InsertAndGridRulesAndNoBrowser)
{
    THTMLDesignerCommands* c = HTMLDesignerCommands();
    c->DetachBrowser();
    for (const char* name : {"WebBrowserBold1", "HTMLInsertTableAction", "WebBrowserTableDeleteRow1",
                             "HTMLShowGlyphsAction", "FontSizeAction", "WebBrowserInsertDIVTag", "HTMLForeColor"}) {
        // Each of these needs a browser to work on. Execute is called even though the action is
        // disabled, to cover a caller that does not look at Enabled.
        TAction* a = action(name);
        a->Update();
        EXPECT_FALSE(a->Enabled()) << name << " without a browser";
        a->Execute(); // nothing happens, nothing crashes
    }
    const IPtr<TPageContext> grid = open("<html><body ms_positioning=\"GridLayout\"><p id=\"p\">x</p></body></html>");
    attach(grid, u"p"_s);
    action("HTMLInsertTableAction")->Update();
    EXPECT_TRUE(action("HTMLInsertTableAction")->Enabled());
    action("HTMLGridActn")->Update();
    EXPECT_TRUE(action("HTMLGridActn")->Enabled());
    // Re-checking the grid attaches a new grid behaviour to the body.
    action("HTMLGridActn")->SetChecked(false);
    // Each run flips the checked state. Starting from unchecked, the three runs give grid on, off
    // and on again, so the behaviour object is there, gone and there.
    ASSERT_TRUE(action("HTMLGridActn")->Execute());
    TCustomBodyGridBehavior* first = c->GridBehavior();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Element(), c->WebBrowser()->Document()->body());
    ASSERT_TRUE(action("HTMLGridActn")->Execute());
    EXPECT_FALSE(c->GridBehavior());
    ASSERT_TRUE(action("HTMLGridActn")->Execute());
    EXPECT_TRUE(c->GridBehavior());
    c->DetachBrowser();
    EXPECT_FALSE(c->GridBehavior()) << "the browser change takes the grid away";

    const IPtr<TPageContext> flow = open("<html><body><p id=\"p\">x</p></body></html>", u"flow.html"_s);
    TWebBrowserEx* b = attach(flow, u"p"_s);
    // The same action was enabled on the page whose body asks for GridLayout. This body has no
    // such attribute, so there is no grid to offer.
    action("HTMLGridActn")->Update();
    EXPECT_FALSE(action("HTMLGridActn")->Enabled()) << "flow layout";
    b->SetUserMode(true);
    action("HTMLInsertTableAction")->Update();
    EXPECT_FALSE(action("HTMLInsertTableAction")->Enabled()) << "browse mode";
    b->SetUserMode(false);
    // The load goes on after this call returns. The check that follows directly therefore meets a
    // document that is not complete yet.
    ASSERT_EQ(b->LoadFromString(u"<frameset cols=\"50%,50%\"><frame src=\"a.html\"></frameset>"_s), 0);
    action("HTMLInsertTableAction")->Update();
    EXPECT_FALSE(action("HTMLInsertTableAction")->Enabled()) << "a document still loading";
    // Waiting for completion separates the two reasons for a refusal: after this line the action
    // can only be disabled because of the frameset, no longer because of the loading.
    ASSERT_TRUE(waitFor([&] { return b->ReadyState() == READYSTATE_COMPLETE; }));
    action("HTMLInsertTableAction")->Update();
    EXPECT_FALSE(action("HTMLInsertTableAction")->Enabled()) << "a frameset page";
}

// Runs the formatter on the editor's text and looks at its answer, the new text and the errors. In
// the second page the comment is never closed, so the paragraph behind it belongs to the comment,
// and the formatter must answer false and report why.
TEST_F(DesignCommandsTest, FormatDocumentReplacesNothingWhenTheParseDoesNotEndCleanly)
{
    const struct {
        const char* Name;
        const char* Page;
        bool Formats;
    } cases[] = {
        {"clean page", "<html><body><p>one</p><p>two</p></body></html>", true},
        {"unterminated comment", "<html><body><p>one</p><!-- open\n<p>everything after</p></body></html>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case's name also makes the file name, for instance "clean page" becomes
        // "clean_page.html", so each case opens a page of its own.
        const IPtr<TPageContext> ctx = open(c.Page, QString::fromLatin1(c.Name).replace(u' ', u'_') + u".html"_s);
        QString text;
        QStringList errors;
        EXPECT_EQ(kx::designer::formatDocumentText(ctx->GetSourceEditor(), text, errors), c.Formats);
        if (c.Formats) {
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_TRUE(text.contains(u"two"_s));
            EXPECT_TRUE(text.contains(u'\n')) << "laid out on lines";
        } else {
            EXPECT_FALSE(errors.isEmpty()) << "the errors are reported";
        }
    }
}

TEST_F(DesignCommandsTest, FontNamesShowWhetherTheyAreScalable)
{
    // The font database's answer: a family it has, and one it does not.
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    QString scalable;
    // There is no break, so the last scalable family wins; which one it is does not matter.
    // Without any, the test is skipped, since the result depends on the fonts installed on the
    // machine.
    for (const QString& f : families)
        if (QFontDatabase::isSmoothlyScalable(f)) scalable = f;
    if (scalable.isEmpty()) GTEST_SKIP() << "no scalable font is installed";
    EXPECT_TRUE(IsTrueType(scalable));
    EXPECT_FALSE(IsTrueType(u"No Such Font Family 7"_s));
    TComboBoxEx* box = HTMLDesignerCommands()->FontNameCombo();
    box->ClearItems();
    box->AddItem(scalable);
    box->AddItem(u"No Such Font Family 7"_s);
    // The images are read after the list has dropped down, with one known and one unknown family
    // in it to tell the two results apart.
    box->DropDown();
    EXPECT_EQ(box->ItemImage(0), 1) << "the TrueType image";
    EXPECT_EQ(box->ItemImage(1), 0);
    // Takes the test's families out of the combo again and leaves one plain entry.
    box->ClearItems();
    box->AddItem(u"One"_s);
}

namespace {
// A selection manager that only counts the calls it gets. Its allow flag is stored as set, and a
// test can also switch it directly to play the part of a bridge that is busy writing.
class CountingManager : public TInterfacedObject, public IHTMLSelectionManager {
public:
    KX_INTERFACES(IHTMLSelectionManager)
    bool GetAllowUpdates() override { return allow; }
    void SetAllowUpdates(bool Value) override { allow = Value; }
    void UpdatePropertyInspector() override { ++updates; }
    void ClearPropertyInspector() override { ++clears; }
    bool allow = true;
    int updates = 0;
    int clears = 0;
};
} // namespace

// Several starts within one interval must lead to a single update. The timer is expected to stop
// by itself after firing.
TEST_F(DesignCommandsTest, TheSelectionTimerHandsABurstOfChangesOverOnce)
{
    THTMLDesignerCommands* c = HTMLDesignerCommands();
    // The test holds its own reference, so the counters can still be read whatever the commands do
    // with theirs.
    IPtr<CountingManager> manager(new CountingManager);
    c->SetHTMLSelectionManager(IPtr<IHTMLSelectionManager>(manager.get()));
    EXPECT_EQ(c->SelectionTimer()->interval(), 175);
    EXPECT_EQ(c->CaretPosChangeTimer()->interval(), 175);
    for (int i = 0; i < 3; ++i) c->StartSelectionTimer();
    ASSERT_TRUE(waitFor([&] { return manager->updates > 0; }));
    EXPECT_FALSE(c->SelectionTimer()->isActive());
    // Nothing more comes of the burst.
    c->StartSelectionTimer();
    ASSERT_TRUE(waitFor([&] { return manager->updates > 1; }));
    // Four starts have been made by now, three in the first burst and one in the second. Two
    // updates in total mean one per burst; an update for each start would have given four.
    EXPECT_EQ(manager->updates, 2);
    // While the bridge writes a value, no update is started.
    manager->allow = false;
    c->StartSelectionTimer();
    EXPECT_FALSE(c->SelectionTimer()->isActive());
    // Dropped managers are made anew on the next request, allowing updates.
    c->SetHTMLSelectionManager(nullptr);
    // The dropped manager had updates switched off, so true here shows that a new one answers and
    // the old flag was not carried over.
    EXPECT_TRUE(c->HTMLSelectionManager()->GetAllowUpdates());
}

namespace {
// A page module's interfaces as the module handler answers them, with a
// viewer that may be busy.
class TViewer : public TInterfacedObject, public IViewInBrowserModule {
public:
    KX_INTERFACES(IViewInBrowserModule)
    bool CanViewInBrowser(bool& Busy) override
    {
        // Being able to view and being busy are separate answers: the method still returns true
        // while busy, and the action must disable itself on the flag alone.
        Busy = busy;
        return true;
    }
    // Shares its counter with ViewWith, so the count tells how many runs there were but not which
    // of the two was called.
    void ViewInBrowser() override { ++views; }
    bool CanViewWith(bool& Busy) override
    {
        Busy = busy;
        return true;
    }
    void ViewWith() override { ++views; }
    bool busy = false;
    int views = 0;
};
} // namespace

TEST_F(DesignCommandsTest, ModuleActionsAndCombosFollowTheCurrentModule)
{
    const QByteArray page = "<html><body><p id=\"p\">x</p><p>y</p></body></html>";
    const IPtr<TPageContext> ctx = open(page, u"viewed.html"_s);
    IPtr<TViewer> viewer(new TViewer);
    // The provider below captures this by reference, so setting it later changes the answers
    // without registering again.
    bool withViewer = false;
    // The handle is declared after everything the lambda refers to, so it is destroyed before
    // them. Moving it above ctx, viewer or withViewer would turn that order round.
    const kx::RegistrationHandle provider =
        kx::addModuleInterfaceProvider([&](TDocumentModule* m, const TGUID& iid) -> IPtr<IInterface> {
            // Answers for this test's module alone; a null result means that the interface is not
            // offered.
            if (m != ctx->module.get()) return nullptr;
            if (iid == IHTMLDesignerModule::IID) return IPtr<IInterface>(static_cast<IHTMLDesignerModule*>(ctx.get()));
            if (iid == IHtmUpdater::IID) return IPtr<IInterface>(static_cast<IHtmUpdater*>(ctx.get()));
            if (iid == IViewInBrowserModule::IID && withViewer)
                return IPtr<IInterface>(static_cast<IViewInBrowserModule*>(viewer.get()));
            return nullptr;
        });
    // The module actions follow the current module, so nothing below means anything unless the
    // opened page is that module.
    ASSERT_EQ(kx::currentModule(), ctx->module);
    TAction* view = action("ViewInBrowser");
    TAction* with = action("BrowseWith");
    // Both actions are first made visible, and the first one enabled, so that the states found
    // after Update must come from Update and not from earlier use.
    view->SetVisible(true);
    with->SetVisible(true);
    view->SetEnabled(true);
    view->Update();
    with->Update();
    EXPECT_TRUE(view->Visible()) << "View In Browser merely disables";
    EXPECT_FALSE(view->Enabled());
    EXPECT_FALSE(with->Visible()) << "Browse With... hides";
    withViewer = true;
    view->Update();
    with->Update();
    EXPECT_TRUE(view->Visible() && view->Enabled());
    EXPECT_TRUE(with->Visible() && with->Enabled());
    ASSERT_TRUE(view->Execute());
    EXPECT_EQ(viewer->views, 1);
    viewer->busy = true;
    view->Update();
    EXPECT_FALSE(view->Enabled()) << "busy";
    action("AddToRepository")->Update();
    EXPECT_FALSE(action("AddToRepository")->Enabled());

    // A size chosen in the combo goes to the browser, unless the frame is
    // filling the combos from the selection.
    TWebBrowserEx* b = attach(ctx, u"p"_s);
    TComboBoxEx* size = HTMLDesignerCommands()->FontSizeCombo();
    // While this flag is set, a selection in the combo is taken as the frame showing the current
    // format and must not write to the page. Without it, merely moving the selection could change
    // the document.
    HTMLDesignerCommands()->SetCombosRefreshing(true);
    size->Select(2);
    EXPECT_TRUE(b->Document()->getElementsByTagName(u"font"_s).empty());
    HTMLDesignerCommands()->SetCombosRefreshing(false);
    size->Select(2);
    // The list has seven sizes numbered from 0, so index 2 stands for size 3. Exactly one font
    // element also shows that the earlier, suppressed selection left nothing behind. The count is
    // asserted first, because the next line indexes the list.
    ASSERT_EQ(b->Document()->getElementsByTagName(u"font"_s).size(), 1u);
    EXPECT_EQ(b->Document()->getElementsByTagName(u"font"_s)[0]->attributeText(u"size"_s), u"3"_s);

    // Format Document while no browser is attached: the whole text anew.
    HTMLDesignerCommands()->DetachBrowser();
    action("EditFormatDocument")->Update();
    EXPECT_TRUE(action("EditFormatDocument")->Visible());
    const QString before = text(ctx);
    ASSERT_TRUE(action("EditFormatDocument")->Execute());
    EXPECT_NE(text(ctx), before);
    EXPECT_TRUE(text(ctx).contains(u"y"_s));
    // The page was opened as a single line, so the line breaks counted here come from the
    // formatter.
    EXPECT_GE(text(ctx).count(u'\n'), 3);
}

// While the Design view shows, every merged item is found in the host's menu
// by its name, and an item named by an action ("<action>Item") is the shown
// one that runs it.
TEST_F(DesignCommandsTest, MergedItemsAreFoundByTheirNamesAndRunTheirActions)
{
    THTMLDesignerCommands* c = HTMLDesignerCommands();
    c->ShowInHost(true);
    TMainMenu* host = kx::HostMainMenu();
    ASSERT_TRUE(host->FindItem(u"HTMLTableMenu"_s)) << "merged";
    int named = 0;
    // A std::function, because the lambda has to call itself by name for the submenus.
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* m) {
        for (int i = 0; i < m->Count(); ++i) {
            TMenuItem* item = m->Items(i);
            SCOPED_TRACE(item->Name().toStdString());
            // The lookup must lead back to this very item. If two items shared a name, the lookup
            // could return only one of them and the other would fail here.
            EXPECT_EQ(host->FindItem(item->Name()), item) << "one item of that name";
            if (TAction* a = item->Action()) {
                ++named;
                TMenuItem* byAction = host->FindItem(a->Name() + u"Item"_s);
                // An ASSERT inside the lambda leaves only the current call, so the rest of this
                // menu level is skipped while the outer walk goes on.
                ASSERT_TRUE(byAction);
                EXPECT_TRUE(byAction->Visible());
                // Compares the action and not the item, because more than one item may run the
                // same action.
                EXPECT_EQ(byAction->Action(), a);
            }
            walk(item);
        }
    };
    walk(host->FindItem(u"HTMLFormatMenu"_s));
    walk(host->FindItem(u"HTMLTableMenu"_s));
    walk(host->FindItem(u"HTMLInsertMenu"_s));
    // Guards against a walk that found too few items with actions and so passed without checking
    // much.
    EXPECT_GT(named, 30);
    TMenuItem* table = host->FindItem(u"HTMLInsertTableActionItem"_s);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Parent(), host->FindItem(u"HTMLInsertMenu"_s));
    EXPECT_EQ(table->Caption(), u"&Table..."_s);
    // The Table menu's hidden copy keeps the caption and runs the action.
    TMenuItem* hidden = host->FindItem(u"HTMLInsertTableActionHiddenItem"_s);
    // The hidden copy has a name of its own, so it does not compete with the visible item when
    // that is looked up by its action.
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->Visible());
    EXPECT_EQ(hidden->Caption(), action("HTMLInsertTableAction")->Caption());
    EXPECT_TRUE(hidden->OnClick);
    // Takes the merged items out of the host's menu again, which also leaves the menu as it was
    // before the test.
    c->ShowInHost(false);
    EXPECT_FALSE(host->FindItem(u"HTMLInsertTableActionItem"_s)) << "taken back";
}
