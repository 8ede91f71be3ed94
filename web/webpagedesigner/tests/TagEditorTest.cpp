// The tag editor: the window in the Design view, its panel's private buffer
// and edit control, showing an element, applying edits live (and refusing
// bad ones), the table rebuild read back by libxml2's HTML parser, the
// error marks, completion's context and the window's tear-down.
#include "DesignFrameFixture.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLViewFrm.h"
#include "webpagedesigner/TagEditorForm.h"

#include "hostdesign/EditHandler.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/Faultwise.h"
#include "webbrowser/MarkupServices.h"

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTimer>

// A using-directive of its own keeps this unit out of the parser tests'
// unity batches: the browser control and the markup parser share names.
using namespace Qt::Literals::StringLiterals;

namespace {

// A page as libxml2's HTML parser reads it: the rows of a table (by XPath)
// as "tag:text" cells.
class LibXmlPage {
public:
    // Libxml2 has read the whole text by the time the call returns, so the byte array may go out
    // of scope. The options keep parse errors and warnings off the output and forbid network
    // access; the encoding is given outright because the bytes are always UTF-8 here. doc may be
    // null when nothing could be read, and the methods below check for that.
    explicit LibXmlPage(const QString& Html)
    {
        const QByteArray bytes = Html.toUtf8();
        doc = htmlReadMemory(bytes.constData(), int(bytes.size()), "page.html", "UTF-8",
                             HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    }
    ~LibXmlPage() { xmlFreeDoc(doc); }
    // The destructor frees doc, so a copied object would free the same tree twice.
    LibXmlPage(const LibXmlPage&) = delete;
    LibXmlPage& operator=(const LibXmlPage&) = delete;

    // Gives one list for each node the XPath finds, holding its element children as name, colon
    // and text. Text and comments between the cells are skipped, and runs of white space in a cell
    // shrink to one blank, so indents in the written page do not matter: a row with one cell
    // reading "2a" gives the single entry "td:2a".
    QList<QStringList> rows(const char* XPath) const
    {
        QList<QStringList> result;
        if (!doc) return result;
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        xmlXPathObjectPtr found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(XPath), ctx);
        if (found && found->nodesetval)
            for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
                QStringList cells;
                for (xmlNodePtr c = found->nodesetval->nodeTab[i]->children; c; c = c->next) {
                    if (c->type != XML_ELEMENT_NODE) continue;
                    // The content comes back as a string of its own, which must go to xmlFree once
                    // it has been copied into the QString.
                    xmlChar* text = xmlNodeGetContent(c);
                    cells << QString::fromUtf8(reinterpret_cast<const char*>(c->name)) + u':'
                                 + QString::fromUtf8(reinterpret_cast<const char*>(text)).simplified();
                    xmlFree(text);
                }
                result << cells;
            }
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(ctx);
        return result;
    }
    // Takes the first node found; the XPaths used here end in an attribute, whose content is its
    // value. No document, no match and an attribute with an empty value all give an empty string,
    // so only a comparison with a filled value proves that the attribute is there.
    QString attribute(const char* XPath) const
    {
        if (!doc) return {};
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        xmlXPathObjectPtr found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(XPath), ctx);
        QString value;
        if (found && found->nodesetval && found->nodesetval->nodeNr > 0) {
            xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[0]);
            value = QString::fromUtf8(reinterpret_cast<const char*>(text));
            xmlFree(text);
        }
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(ctx);
        return value;
    }
    // Minus one stands for a page that could not be read, which keeps it apart from a page without
    // a match, zero.
    int count(const char* XPath) const
    {
        if (!doc) return -1;
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        xmlXPathObjectPtr found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(XPath), ctx);
        const int n = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(ctx);
        return n;
    }
    htmlDocPtr doc = nullptr;
};

// A designer option stored (the options are read again on each request
// while the package's registration has not made its own set).
void setOption(TBooleanPropField THTMLDesignerAddInOptions::*Field, bool Value)
{
    // The set is fetched once and kept by reference: as the options are read again on each
    // request, a second request between setting and saving could bring back the stored value and
    // lose the new one.
    THTMLDesignerAddInOptions& o = designerOptions();
    (o.*Field).SetValue(Value);
    o.SaveOptions();
}

// A test calls show() first, since it fills ctx, view and frame, which the other helpers use
// unchecked. From there the path is select(), which moves the designer's caret and lets the panel
// take up the element, then edit(), which replaces the panel's text, then the live document or
// written() to see the result. An applied edit can put new elements into the page, so elements are
// looked up again with byId() afterwards.
class TagEditorTest : public DesignFrameTest {
protected:
    // The tag editor window goes first, while the view it is docked in and the frame that has its
    // panel still exist; the base fixture's own tear-down comes last.
    void TearDown() override
    {
        FreeTagEditorFrm();
        if (window) {
            // Without the release the view would be deleted twice, by its window and by the
            // unique_ptr. After it, the reset below finds nothing to do.
            view.release(); // the edit window owns it
            kx::closeEditWindow(std::exchange(window, nullptr));
        }
        view.reset();
        HTMLDesignerCommands()->DetachBrowser();
        // setOption stores what it sets, so a value changed by one test would reach the next;
        // these three are put back whether or not the test changed them.
        setOption(&THTMLDesignerAddInOptions::DesignerUseErrorHighlight, false);
        setOption(&THTMLDesignerAddInOptions::DesignerHighlightTagEditorTag, false);
        setOption(&THTMLDesignerAddInOptions::DesignerAllowEditingASPNETTags, true);
        DesignFrameTest::TearDown();
    }

    // The page shown in a Design view with the tag editor open.
    TTagEditorPanel* show(const QByteArray& Content, const QString& Name = u"page.html"_s)
    {
        ctx = open(Content, Name);
        // window is null unless the test made one beforehand, in which case the view belongs to
        // it; TearDown tells the two cases apart in the same way.
        view.reset(new THTMLViewFrame(window));
        view->Display(context(ctx));
        frame = ctx->frame.get();
        EXPECT_TRUE(waitFor([&] { return !frame->Loading() && frame->GetWebBrowserEx1()->Document()->body(); }));
        view->ViewTagEditor();
        EXPECT_TRUE(TagEditorFrm);
        return frame->TagEditorPanel();
    }
    TWebBrowserEx* browser() const { return frame->GetWebBrowserEx1(); }
    THTMLElement* byId(const QString& Id) const
    {
        for (THTMLElement* e : browser()->Document()->all())
            if (e->id() == Id) return e;
        return nullptr;
    }
    // The designer's caret inside the element, and the tag editor showing it.
    void select(THTMLElement* E)
    {
        // The pointer goes just behind the start tag, before any child, so the caret's element is
        // E itself: for a cell with a paragraph in it, the cell and not the paragraph.
        // DesignerChanged is called directly with that element, so the panel does not depend on a
        // notification from the browser.
        TMarkupPointer::Ptr p = browser()->MarkupServices().CreateMarkupPointer();
        p->MoveAdjacentToElement(E, ELEM_ADJ_AfterBegin);
        browser()->ClearSelection();
        browser()->MoveCaretToPointer(p.get());
        frame->TagEditorPanel()->DesignerChanged(browser()->GetCurrentElement());
    }
    QString shown() const { return frame->TagEditorPanel()->EditBuffer()->Text(); }
    // A person puts the focus into the tag editor, replaces its text, and
    // leaves it.
    void edit(const QString& Text, bool Leave = true)
    {
        // The order is that of a person at work: focus, enter, change, exit, focus lost. The undo
        // unit is still open after the change and closes with TagEditorExit, so a test that passes
        // false for Leave has to call TagEditorExit itself.
        TTagEditorPanel* panel = frame->TagEditorPanel();
        panel->TagEditor()->SetFocus();
        panel->TagEditorEnter();
        panel->EditBuffer()->SetText(Text);
        if (Leave) {
            panel->TagEditorExit();
            panel->TagEditor()->KillFocus();
        }
    }
    // The designer written back into the page's buffer.
    QString written()
    {
        // The markup is written out from the live document into the page's buffer and read from
        // there, so checks on it cover what the page's source would hold, not just the document in
        // the browser.
        frame->LoadHTMLIntoCodeEditor(context(ctx), false, frame->WriteOffset());
        return text(ctx);
    }

    IPtr<TPageContext> ctx;
    TEditWindow* window = nullptr; // the view's, when a test gives it one
    std::unique_ptr<THTMLViewFrame> view;
    THTMLBaseFrameWindow* frame = nullptr;
};

} // namespace

TEST_F(TagEditorTest, TheWindowShowsTheActiveFramesPanelOnAPrivateBuffer)
{
    TTagEditorPanel* panel =
        show("<html><body><table><tr id=\"r\"><td id=\"c\" class=\"k\">one</td></tr></table></body></html>");
    ASSERT_TRUE(panel);
    EXPECT_EQ(TagEditorFrm->ActiveTagEditor(), panel);
    EXPECT_EQ(TagEditorFrm->Name(), u"TagEditorFrm"_s);
    EXPECT_EQ(TagEditorFrm->DeskSection(), u"HTMLTagEditor"_s);
    EXPECT_TRUE(TagEditorFrm->Docked()) << "docked into the view's bottom panel";
    EXPECT_EQ(view->DockBottomPanel->DockClientCount(), 1);
    EXPECT_FALSE(view->TagEditorClosedByUser());
    // The private buffer: named after the page, never among the open files.
    EXPECT_EQ(panel->EditBuffer()->GetFileName(), u"Kestrix_Internal_HTML_TagEditorpage.html"_s);
    EXPECT_FALSE(kx::openEditors().contains(panel->EditBuffer()));
    EXPECT_TRUE(kx::privateBuffers().contains(panel->EditBuffer()));
    TTagEditorEditControl* control = panel->TagEditor();
    EXPECT_EQ(control->Name(), u"HTMLTagEditor"_s);
    EXPECT_FALSE(control->ShowModifiedLines);
    EXPECT_EQ(control->Highlighter, u"HIGHLITE.HTML"_s);
    EXPECT_EQ(control->BracketPairs, kx::editorBracketPairs());
    EXPECT_FALSE(control->HelpTooltipAllowed());
    ASSERT_TRUE(control->DesignerEditControl());
    EXPECT_FALSE(control->DesignerEditControl()->GetIsCodeEditor());
    EXPECT_EQ(control->PopupMenu, view->LocalMenu);

    // A cell: its own markup, formatted; the caption names its row.
    select(byId(u"c"_s));
    EXPECT_TRUE(shown().startsWith(u"<td"_s)) << qPrintable(shown());
    EXPECT_TRUE(shown().contains(u"one"_s));
    EXPECT_TRUE(shown().contains(u"</td>"_s));
    EXPECT_EQ(TagEditorFrm->Caption(), u"Tag Editor - Tag Context <TR>"_s);
    EXPECT_EQ(panel->GetActiveElement(), byId(u"c"_s));
    EXPECT_EQ(panel->GetActiveTagName(), u"TR"_s) << "the context of a cell is its row";
    // Starts out true, so that the check below proves the call wrote false: the panel shows the
    // cell but does not have the focus.
    bool focused = true;
    EXPECT_EQ(TagEditorActiveElement(&focused), byId(u"c"_s)) << "what the inspector bridge asks";
    EXPECT_FALSE(focused);
    EXPECT_FALSE(panel->EditBuffer()->IsModified());

    // The body: its inner markup, the caption names the body itself.
    select(browser()->Document()->body());
    // For a cell the text holds the element whole and the context is its parent; for the body the
    // text holds only what is inside, and the context is the body.
    EXPECT_FALSE(shown().contains(u"<body"_s, Qt::CaseInsensitive)) << qPrintable(shown());
    EXPECT_TRUE(shown().contains(u"<table"_s));
    EXPECT_EQ(TagEditorFrm->Caption(), u"Tag Editor - Tag Context <BODY>"_s);
    EXPECT_EQ(panel->GetActiveTagName(), u"BODY"_s);

    // The window goes with FreeTagEditorFrm; a second call frees nothing.
    QPointer<TTagEditorFrm> w = TagEditorFrm;
    // The QPointer clears itself when the window is destroyed, which shows that it was really
    // deleted and not just that TagEditorFrm was set to null.
    FreeTagEditorFrm();
    EXPECT_FALSE(w);
    EXPECT_EQ(TagEditorFrm, nullptr);
    FreeTagEditorFrm();
    EXPECT_EQ(TagEditorFrm, nullptr);
    EXPECT_TRUE(panel->TagEditor()) << "the panel stays with its frame";
}

TEST_F(TagEditorTest, ATextAreasTextIsShownEscapedAndStaysTextWhenApplied)
{
    show("<html><body><form><textarea id=\"t\" name=\"n\">a &lt; b &amp;&amp; c</textarea></form></body></html>");
    THTMLElement* area = byId(u"t"_s);
    ASSERT_TRUE(area);
    // The document holds the decoded text. The editor has to show it with its references again, as
    // what is shown is read as markup when it is applied.
    ASSERT_EQ(area->innerText(), u"a < b && c"_s);
    select(area);
    EXPECT_TRUE(shown().contains(u"a &lt; b &amp;&amp; c</textarea>"_s)) << qPrintable(shown());
    // An attribute added: the text is applied as it is shown, and stays text.
    edit(QString(shown()).replace(u"name=\"n\""_s, u"name=\"n\" rows=\"3\""_s));
    area = byId(u"t"_s);
    ASSERT_TRUE(area) << qPrintable(browser()->Document()->body()->innerHTML());
    EXPECT_EQ(area->innerText(), u"a < b && c"_s);
    EXPECT_EQ(area->attributeText(u"rows"_s), u"3"_s);
    EXPECT_TRUE(area->children().empty()) << "no markup made of the text";
}

// Two changes are made between entering and leaving, and each reaches the page at once. The
// paragraph goes from "one" to "one and" to "one and more", and a single Undo after leaving brings
// back "one", skipping the middle step.
TEST_F(TagEditorTest, EditsGoLiveInOneUndoUnitAndClearedTextDeletesTheElement)
{
    show("<html><body><p id=\"a\">one</p><p id=\"b\">two</p></body></html>");
    select(byId(u"a"_s));
    TTagEditorPanel* panel = frame->TagEditorPanel();
    edit(u"<p id=\"a\">one and</p>"_s, false);
    EXPECT_TRUE(panel->UndoUnitOpen());
    bool focused = false;
    EXPECT_EQ(TagEditorActiveElement(&focused), byId(u"a"_s));
    EXPECT_TRUE(focused);
    EXPECT_EQ(byId(u"a"_s)->innerText(), u"one and"_s) << "applied at once";
    panel->EditBuffer()->SetText(u"<p id=\"a\">one and more</p>"_s);
    EXPECT_EQ(byId(u"a"_s)->innerText(), u"one and more"_s);
    EXPECT_EQ(panel->GetActiveElement(), byId(u"a"_s)) << "the pointers keep the new element between them";
    panel->TagEditorExit();
    EXPECT_FALSE(panel->UndoUnitOpen());
    EXPECT_EQ(browser()->UndoManager().UndoTitle(), u"TagEditorChanges"_s);
    browser()->Undo();
    EXPECT_EQ(byId(u"a"_s)->innerText(), u"one"_s) << "both edits undone at once";

    // Clearing the text (spaces and line breaks only) deletes the element.
    select(byId(u"b"_s));
    edit(u"  \n  "_s);
    EXPECT_EQ(byId(u"b"_s), nullptr);
    EXPECT_TRUE(byId(u"a"_s));
    EXPECT_FALSE(written().contains(u"two"_s));
}

// Most actions are checked on the page's paragraph as well as on the panel's text or the
// clipboard, because an action that changed only the buffer would leave the page behind.
TEST_F(TagEditorTest, TheWindowTakesTheEditActionsOnItsPanelsTextAndTheEditsReachThePage)
{
    show("<html><body><p id=\"a\">Hello</p></body></html>");
    select(byId(u"a"_s));
    TTagEditorPanel* panel = frame->TagEditorPanel();
    const IPtr<IEditHandler> handler = Supports<IEditHandler>(dynamic_cast<IInterface*>(TagEditorFrm));
    ASSERT_TRUE(handler) << "the window is the Edit menu's handler while it lives";
    const QString original = shown();
    // Found by search because the shown text is formatted markup with the start tag in front. The
    // later offsets count from here: "BigHello" is 8 characters long and "Big" 3.
    const qsizetype hello = original.indexOf(u"Hello"_s);
    ASSERT_GE(hello, 0) << qPrintable(original);
    TEditView* text = panel->EditView().get();
    QApplication::clipboard()->setText(u"Big"_s);
    EXPECT_EQ(handler->GetEditState(), TEditState(esCanSelectAll | esCanPaste)) << "nothing to undo when shown";

    // Typed into the panel: undo (0) takes it back, redo (1) brings it again,
    // and the page follows each.
    panel->TagEditor()->SetFocus();
    panel->TagEditorEnter();
    text->SetCursorPos(text->OffsetToEditPos(hello));
    text->TypeText(u"Big"_s);
    EXPECT_EQ(byId(u"a"_s)->innerText(), u"BigHello"_s);
    EXPECT_EQ(handler->GetEditState() & (esCanUndo | esCanRedo), TEditState(esCanUndo));
    EXPECT_TRUE(handler->EditAction(eaUndo));
    EXPECT_EQ(shown(), original);
    EXPECT_EQ(byId(u"a"_s)->innerText(), u"Hello"_s);
    EXPECT_EQ(handler->GetEditState() & (esCanUndo | esCanRedo), TEditState(esCanRedo));
    EXPECT_TRUE(handler->EditAction(eaRedo));
    EXPECT_TRUE(shown().contains(u"BigHello"_s)) << qPrintable(shown());
    EXPECT_EQ(byId(u"a"_s)->innerText(), u"BigHello"_s);
    EXPECT_EQ(handler->GetEditState() & (esCanUndo | esCanRedo), TEditState(esCanUndo));

    // "BigHello" selected: copy (3), cut (2), paste (4), delete (5).
    text->Select(text->OffsetToEditPos(hello), text->OffsetToEditPos(hello + 8));
    EXPECT_TRUE(handler->GetEditState() & (esCanCopy | esCanCut | esCanDelete));
    EXPECT_TRUE(handler->EditAction(eaCopy));
    EXPECT_EQ(QApplication::clipboard()->text(), u"BigHello"_s);
    EXPECT_TRUE(handler->EditAction(eaCut));
    // The start and end tags are still in the text, so the paragraph stays and is only empty,
    // unlike a text cleared altogether, which deletes its element.
    EXPECT_TRUE(byId(u"a"_s)->innerText().isEmpty()) << qPrintable(shown());
    EXPECT_TRUE(handler->EditAction(eaPaste));
    EXPECT_EQ(byId(u"a"_s)->innerText(), u"BigHello"_s);
    text->Select(text->OffsetToEditPos(hello), text->OffsetToEditPos(hello + 3));
    EXPECT_TRUE(handler->EditAction(eaDelete));
    EXPECT_EQ(byId(u"a"_s)->innerText(), u"Hello"_s);

    // Select all (6) takes the whole text; elide (8) changes nothing.
    EXPECT_TRUE(handler->EditAction(eaSelectAll));
    EXPECT_TRUE(handler->EditAction(eaCopy));
    EXPECT_EQ(QApplication::clipboard()->text(), shown());
    const QString before = shown();
    EXPECT_TRUE(handler->EditAction(8));
    EXPECT_EQ(shown(), before);

    // A read-only panel keeps its text.
    panel->SetReadOnly(true);
    // Everything is still selected and there are edits to undo, so undo, cut and delete would have
    // something to do if the panel were not read-only. The actions return true all the same: the
    // request counts as handled. Without an active panel, further down, the answer is false.
    for (int action : {eaUndo, eaRedo, eaCut, eaPaste, eaDelete}) {
        EXPECT_TRUE(handler->EditAction(action));
        EXPECT_EQ(shown(), before) << action;
    }
    EXPECT_EQ(handler->GetEditState(), TEditState(esCanSelectAll | esCanCopy));
    panel->SetReadOnly(false);
    panel->TagEditorExit();

    // Without an active panel there is nothing to act on.
    TagEditorFrm->SetActiveTagEditor(nullptr);
    EXPECT_FALSE(handler->EditAction(eaUndo));
    EXPECT_EQ(handler->GetEditState(), TEditState(0));
}

TEST_F(TagEditorTest, RefusedTextLeavesTheDesignerAsItWasAndNothingRaises)
{
    show("<%@ Page Language=\"C#\" %>\n<html><body><p id=\"a\">one</p></body></html>", u"page.aspx"_s);
    setOption(&THTMLDesignerAddInOptions::DesignerUseErrorHighlight, true);
    const QString before = browser()->Document()->body()->innerHTML();
    QByteArray invalid("<p id=\"a\">\xff\xfe bad \xc3</p>");
    const struct {
        const char* why;
        QString text;
    } cases[] = {
        {"an unexpected close tag", u"<p id=\"a\">one</div></p>"_s},
        {"a server control without runat", u"<p id=\"a\"><asp:Label ID=\"x\" Text=\"t\" /></p>"_s},
        {"unbalanced tags", u"<p id=\"a\"><b><i>one</b></p></i></span>"_s},
    };
    for (const auto& c : cases) {
        // Selected anew for each case, so the panel starts from the paragraph's own markup and not
        // from the text refused before. The editor is left only after the checks, since the error
        // colour is looked at while the edit is still going on.
        select(byId(u"a"_s));
        edit(c.text, false);
        EXPECT_EQ(browser()->Document()->body()->innerHTML(), before) << c.why;
        EXPECT_EQ(TagEditorHighlight(byId(u"a"_s)), designerOptions().DesignerHighlightErrorColor.Value())
            << c.why << " " << frame->TagEditorPanel()->GetActiveElement() << " " << byId(u"a"_s) << " "
            << frame->TagEditorPanel()->TagEditor()->Focused();
        frame->TagEditorPanel()->TagEditorExit();
        frame->TagEditorPanel()->TagEditor()->KillFocus();
    }
    // Invalid UTF-8 (as replacement characters) and 1 MB of pasted markup
    // go in without raising; the page stays whole.
    select(byId(u"a"_s));
    edit(QString::fromUtf8(invalid));
    EXPECT_TRUE(browser()->Document()->body()) << "still a page";
    // Each piece added is 39 characters long, so 26,887 spans are needed to reach 1,048,576
    // characters; more than 20,000 children in the page then show that the bulk of the text
    // arrived.
    QString big = u"<div id=\"big\">"_s;
    while (big.size() < 1024 * 1024) big += u"<span class=\"s\">text &amp; more</span>\n"_s;
    big += u"</div>"_s;
    THTMLElement* a = byId(u"a"_s);
    // The damaged text may have come in without a usable id; the body's first child is then the
    // element to replace.
    if (!a) a = browser()->Document()->body()->children().front();
    select(a);
    edit(big);
    THTMLElement* div = byId(u"big"_s);
    ASSERT_TRUE(div);
    EXPECT_GT(div->children().size(), 20000u);
    EXPECT_FALSE(TagEditorHighlight(div) == designerOptions().DesignerHighlightErrorColor.Value());
}

TEST_F(TagEditorTest, AnElementRemovedWhileEditedOrANewWindowLeavesNothingToEdit)
{
    show("<html><body><div id=\"d\"><p id=\"a\">one</p></div><p id=\"z\">z</p></body></html>");
    TTagEditorPanel* panel = frame->TagEditorPanel();
    select(byId(u"a"_s));
    panel->TagEditor()->SetFocus();
    panel->TagEditorEnter();
    // The designer takes the element away under the editor.
    OleCheck(byId(u"d"_s)->removeNode(true));
    // The paragraph left the page together with its parent div, so the text has no place to go.
    // The change must pass without an exception and leave the other paragraph alone.
    panel->EditBuffer()->SetText(u"<p id=\"a\">again</p>"_s);
    EXPECT_TRUE(byId(u"z"_s)) << "the rest of the page stays";
    panel->TagEditorExit();
    panel->TagEditor()->KillFocus();

    // The browser's window is made anew: the pointers go, nothing is edited.
    select(byId(u"z"_s));
    browser()->RecreateWnd();
    EXPECT_EQ(panel->StartPointer(), nullptr);
    EXPECT_EQ(panel->GetActiveElement(), nullptr);
    panel->EditBuffer()->SetText(u"<p>x</p>"_s);
    // An exception would have ended the test as failed before this line, so reaching it is the
    // result.
    SUCCEED() << "no change raised";
}

TEST_F(TagEditorTest, ServerControlsAreReadOnlyUnlessTheOptionAllowsThem)
{
    show("<%@ Page Language=\"C#\" %>\n<html><body><form runat=\"server\"><div id=\"d\"><asp:Label ID=\"l\" "
         "runat=\"server\">t</asp:Label></div><p id=\"p\">x</p></form></body></html>",
         u"page.aspx"_s);
    setOption(&THTMLDesignerAddInOptions::DesignerAllowEditingASPNETTags, false);
    TTagEditorPanel* panel = frame->TagEditorPanel();
    select(byId(u"d"_s));
    EXPECT_TRUE(panel->GetReadOnly()) << "its inner markup begins with a server control: "
                                      << qPrintable(byId(u"d"_s)->innerHTML());
    THTMLElement* label = byId(u"d"_s)->children().front();
    select(label);
    EXPECT_TRUE(panel->GetReadOnly()) << "a server control itself";
    // This paragraph also stands inside a server form and can still be edited: an ancestor that
    // runs on the server does not lock what is in it.
    select(byId(u"p"_s));
    EXPECT_FALSE(panel->GetReadOnly());
    setOption(&THTMLDesignerAddInOptions::DesignerAllowEditingASPNETTags, true);
    select(byId(u"d"_s));
    EXPECT_FALSE(panel->GetReadOnly());
}

TEST_F(TagEditorTest, ZoomOutAndInMoveTheEditedElementUpAndBack)
{
    show("<html><body><div id=\"d\"><p id=\"a\">one</p></div></body></html>");
    TTagEditorPanel* panel = frame->TagEditorPanel();
    select(byId(u"a"_s));
    // The update handlers refresh Enabled, so each is called by hand before the action's state is
    // read or the action is run.
    TagEditorFrm->ZoomInActionUpdate();
    EXPECT_FALSE(TagEditorFrm->ZoomInAction->Enabled()) << "nothing zoomed out yet";
    TagEditorFrm->ZoomOutActionUpdate();
    ASSERT_TRUE(TagEditorFrm->ZoomOutAction->Enabled());
    // Zooming out goes from the paragraph to its parent and puts one entry on the zoom stack;
    // zooming in takes it off again, so the count ends at 0.
    TagEditorFrm->ZoomOutAction->Execute();
    EXPECT_EQ(panel->GetActiveElement(), byId(u"d"_s));
    EXPECT_TRUE(shown().startsWith(u"<div"_s)) << qPrintable(shown());
    TagEditorFrm->ZoomInActionUpdate();
    ASSERT_TRUE(TagEditorFrm->ZoomInAction->Enabled());
    TagEditorFrm->ZoomInAction->Execute();
    EXPECT_EQ(panel->GetActiveElement(), byId(u"a"_s));
    EXPECT_EQ(panel->ZoomStackCount(), 0);
    // The navigate request runs the enabled action; the body cannot zoom out.
    select(browser()->Document()->body());
    TagEditorFrm->ZoomOutActionUpdate();
    EXPECT_FALSE(TagEditorFrm->ZoomOutAction->Enabled());
    select(byId(u"a"_s));
    panel->Navigate(false);
    EXPECT_EQ(panel->ZoomStackCount(), 1);
    // A new selection in the designer empties the stack.
    select(byId(u"a"_s));
    EXPECT_EQ(panel->ZoomStackCount(), 0);
}

TEST_F(TagEditorTest, TemplatesComeFromTheHookPresentAtSetup)
{
    int before = 0, after = 0;
    kx::InvokeCodeTemplate() = [&](QObject*) { ++before; };
    show("<html><body><p id=\"a\">one</p></body></html>");
    // Put in after the panel exists: the control goes on calling the hook it was given at setup,
    // so only the first counter moves.
    kx::InvokeCodeTemplate() = [&](QObject*) { ++after; };
    frame->TagEditorPanel()->TagEditor()->InvokeCodeTemplate();
    // The hook takes a counter by reference, and the counters end with this test, so it must not
    // stay behind for later ones.
    kx::InvokeCodeTemplate() = nullptr;
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
}

TEST_F(TagEditorTest, ErrorMarksAreThoseOfTheTextInsideItsContextElement)
{
    show("<html><body><table><tr><td id=\"c\">one</td></tr></table></body></html>");
    TTagEditorPanel* panel = frame->TagEditorPanel();
    select(byId(u"c"_s));
    // Calls the timer's handler directly, so the check runs now and the test does not wait for the
    // interval.
    TagEditorFrm->ErrorParserTimerTimer();
    EXPECT_TRUE(kx::errorMarks(panel->EditBuffer().get()).isEmpty()) << "a cell is at home in its row";
    panel->EditBuffer()->SetIsReadOnly(false);
    panel->EditBuffer()->SetText(u"<td>one</td>\n</span>"_s);
    TagEditorFrm->ErrorParserTimerTimer();
    const auto marks = kx::errorMarks(panel->EditBuffer().get());
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_TRUE(marks.first().first().Text.contains(u"span"_s, Qt::CaseInsensitive))
        << qPrintable(marks.first().first().Text);
}

TEST_F(TagEditorTest, TheCaretMovingInTheTagEditorRestartsTheErrorCheck)
{
    show("<html><body><div id=\"a\"><p>one</p></div></body></html>");
    TTagEditorPanel* panel = frame->TagEditorPanel();
    select(byId(u"a"_s));
    TEditView* view = panel->EditView().get();
    ASSERT_TRUE(view);
    panel->EditBuffer()->SetIsReadOnly(false);
    panel->EditBuffer()->SetText(u"<div id=\"a\">\n<p>one</p>\n</div>"_s);
    ASSERT_GE(panel->EditBuffer()->GetLinesInBuffer(), 2);
    // Positions are column, then line. The cases build on each other: the third repeats the
    // position the second one left, which is what makes it no move.
    const struct {
        const char* move;
        TOTAEditPos to;
        bool restarts;
    } cases[] = {
        {"to another column", {3, 1}, true},
        {"to another line", {1, 2}, true},
        {"to where it is", {1, 2}, false},
    };
    for (const auto& c : cases) {
        // Stopped before every move, so that an active timer can only come from the move itself.
        TagEditorFrm->StopErrorParser();
        view->SetCursorPos(c.to);
        EXPECT_EQ(TagEditorFrm->ErrorParserTimer->isActive(), c.restarts) << c.move;
    }
}

// ---- the table rebuild -------------------------------------------------------------------

namespace {

// The first table of a python3.11-doc page (a header and a body), with our
// ids on it; our own fixture when the documentation is not installed.
QByteArray docTable()
{
    // The tests below count on the shape of the table, whichever source it comes from: one head
    // row, then at least two body rows with two or more cells.
    QFile f(u"/usr/share/doc/python3.11/html/library/grp.html"_s);
    QByteArray table;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray page = f.readAll();
        const qsizetype from = page.indexOf("<table class=\"docutils");
        const qsizetype to = page.indexOf("</table>", from);
        // The end tag belongs to the table and is 8 characters long, hence the 8 in the length. If
        // either search fails, table stays empty and the fixture below is used.
        if (from >= 0 && to > from) table = page.mid(from, to + 8 - from);
    }
    if (table.isEmpty())
        table = "<table class=\"docutils\"><thead><tr class=\"row-odd\"><th class=\"head\"><p>Index</p></th><th "
                "class=\"head\"><p>Attribute</p></th></tr></thead><tbody><tr class=\"row-even\"><td><p>0</p></td><td>"
                "<p>gr_name</p></td></tr><tr class=\"row-odd\"><td><p>1</p></td><td><p>gr_passwd</p></td></tr></tbody>"
                "</table>";
    return table.replace("<table ", "<table id=\"t\" ");
}

} // namespace

TEST_F(TagEditorTest, AnEditedCellIsReCreatedAtItsIndexAndHeaderCellsStayHeaders)
{
    show("<html><body>" + docTable() + "</body></html>");
    THTMLElement* table = byId(u"t"_s);
    ASSERT_TRUE(table);
    // Rows are counted over the whole table, with the head row as 0, so this is the second cell of
    // the first body row.
    THTMLElement* cell = table->rows()[1]->cells()[1];
    select(cell);
    EXPECT_TRUE(shown().trimmed().startsWith(u"<td"_s)) << qPrintable(shown());
    edit(u"<td class=\"edited\" align=\"right\"><p>group name</p></td>"_s);
    THTMLElement* row = byId(u"t"_s)->rows()[1];
    ASSERT_GE(row->cells().size(), 2u);
    EXPECT_EQ(row->cells()[1]->className(), u"edited"_s);
    EXPECT_EQ(row->cells()[1]->innerText().trimmed(), u"group name"_s);
    // A header cell of the head row, edited: a header cell again.
    select(byId(u"t"_s)->rows()[0]->cells()[0]);
    edit(u"<th class=\"head\"><p>Position</p></th>"_s);
    const LibXmlPage page(written());
    const QList<QStringList> head = page.rows("//table[@id='t']/thead/tr");
    ASSERT_EQ(head.size(), 1);
    EXPECT_EQ(head[0].value(0), u"th:Position"_s) << qPrintable(head[0].join(u'|'));
    const QList<QStringList> body = page.rows("//table[@id='t']/tbody/tr");
    ASSERT_GE(body.size(), 2);
    EXPECT_EQ(body[0].value(1), u"td:group name"_s) << qPrintable(body[0].join(u'|'));
    // A table with a Meaning column is expected to keep 3 cells in the row, and one without it,
    // such as the fixture, 2.
    EXPECT_EQ(body[0].size(), 3 - (docTable().contains("Meaning") ? 0 : 1)) << "no cell lost or added";
    // XPath counts from 1, so tr[1]/td[2] of the body is the cell reached above as
    // rows()[1]->cells()[1].
    EXPECT_EQ(page.attribute("//table[@id='t']/tbody/tr[1]/td[2]/@align"), u"right"_s);
}

TEST_F(TagEditorTest, AnEditedRowStaysInItsSectionAndACommentBeforeItsFirstCellStaysFirst)
{
    show("<html><body>" + docTable() + "</body></html>");
    // Row 2 of the whole table is the second row of the body, which is why it is looked for below
    // as children()[1] of the section.
    select(byId(u"t"_s)->rows()[2]);
    EXPECT_TRUE(shown().trimmed().startsWith(u"<tr"_s)) << qPrintable(shown());
    // Formatted text: line breaks and indents between the cells.
    edit(u"<tr class=\"row-new\">\n  <!-- first -->\n  <td><p>9</p></td>\n  <td><p>gr_x</p></td>\n</tr>"_s);
    THTMLElement* section = byId(u"t"_s)->tBodies().front();
    THTMLElement* row = section->children()[1];
    ASSERT_TRUE(row->isTableRow());
    EXPECT_EQ(row->className(), u"row-new"_s);
    // The text has a line break and an indent in front of the comment. Neither may become a node
    // that takes the first place, and the comment may not slip behind the cells.
    ASSERT_TRUE(row->firstChild());
    EXPECT_EQ(row->firstChild()->nodeType(), ntComment) << qPrintable(row->outerHTML());
    EXPECT_EQ(row->firstChild()->nodeValue().trimmed(), u"first"_s);
    EXPECT_EQ(row->cells().size(), 2u) << "white space between the cells made none: " << qPrintable(row->outerHTML());
    const LibXmlPage page(written());
    EXPECT_EQ(page.count("//table[@id='t']/thead/tr"), 1) << "the head keeps its row";
    const QList<QStringList> body = page.rows("//table[@id='t']/tbody/tr");
    ASSERT_GE(body.size(), 2);
    EXPECT_EQ(body[1], (QStringList{u"td:9"_s, u"td:gr_x"_s}));
}

TEST_F(TagEditorTest, AnEditedHeadIsReplacedWithItsRowsAndAttributes)
{
    show("<html><body>" + docTable() + "</body></html>");
    select(byId(u"t"_s)->tHead());
    // The new head has two rows where there was one, the first of header cells and the second of
    // plain cells, so both the row count and the kind of each cell must come from the text.
    edit(u"<thead class=\"h2\">\n<tr><th>A</th><th>B</th></tr>\n<tr><td>a</td><td>b</td></tr>\n</thead>"_s);
    const LibXmlPage page(written());
    EXPECT_EQ(page.attribute("//table[@id='t']/thead/@class"), u"h2"_s);
    const QList<QStringList> head = page.rows("//table[@id='t']/thead/tr");
    ASSERT_EQ(head.size(), 2);
    EXPECT_EQ(head[0], (QStringList{u"th:A"_s, u"th:B"_s}));
    EXPECT_EQ(head[1], (QStringList{u"td:a"_s, u"td:b"_s}));
    EXPECT_GE(page.count("//table[@id='t']/tbody/tr"), 2) << "the body is untouched";
}

TEST_F(TagEditorTest, ASecondBodyIsRebuiltInItsPlace)
{
    show("<html><body><table id=\"t\"><tbody id=\"b1\"><tr><td>1</td></tr></tbody><tbody "
         "id=\"b2\"><tr><td>2</td></tr></tbody></table></body></html>");
    select(byId(u"b2"_s));
    // The new text has no id, so the bodies are told apart below by their position in the table.
    edit(u"<tbody class=\"two\">\n  <tr><td>2a</td></tr>\n  <tr><td>2b</td></tr>\n</tbody>"_s);
    const LibXmlPage page(written());
    EXPECT_EQ(page.rows("//table[@id='t']/tbody[1]/tr"), (QList<QStringList>{{u"td:1"_s}}))
        << "the first body keeps its row";
    EXPECT_EQ(page.rows("//table[@id='t']/tbody[2]/tr"), (QList<QStringList>{{u"td:2a"_s}, {u"td:2b"_s}}));
    EXPECT_EQ(page.attribute("//table[@id='t']/tbody[2]/@class"), u"two"_s);
}

TEST_F(TagEditorTest, TheEditWindowsStatusBarIsLentAndTheHostNeverHidesTheTagEditor)
{
    // Made before show(), which builds the view inside this window; from then on the window owns
    // the view.
    window = kx::newEditWindow();
    TEditorStatus* status = kx::editWindowStatus(window);
    TTagEditorPanel* panel = show("<html><body><p id=\"a\">one</p></body></html>");
    ASSERT_TRUE(panel->TagEditEventHandler());
    EXPECT_TRUE(window->CustomEditEventHandlers().contains(panel->TagEditEventHandler()));
    EXPECT_EQ(kx::statusBarControl(status), panel->TagEditor()) << "lent to the tag editor";
    // The panel remembers the window's own editor, which has the status bar again after a hide or
    // a close.
    EXPECT_EQ(panel->OldEditControl(), window->Editor());
    panel->EditorWidget()->show();
    window->HideEditors();
    EXPECT_TRUE(panel->EditorWidget()->isVisible()) << "the host's hide request does nothing to it";
    // Hiding the window gives the status bar back.
    TagEditorFrm->Hide();
    EXPECT_EQ(kx::statusBarControl(status), window->Editor());
    EXPECT_FALSE(TagEditorFrm->Visible());
    view->ViewTagEditor();
    EXPECT_EQ(kx::statusBarControl(status), panel->TagEditor());
    // Closing tells the view the person closed it.
    TagEditorFrm->Close();
    EXPECT_TRUE(view->TagEditorClosedByUser());
    EXPECT_EQ(kx::statusBarControl(status), window->Editor());

    // The drag of the docked window keeps the mouse inside the view.
    view->ViewTagEditor();
    view->Widget()->resize(400, 300);
    const std::unique_ptr<TTagEditorDragObject> drag = TagEditorFrm->StartDock();
    ASSERT_FALSE(drag->Limit().isEmpty());
    // The limit is 10 less than the view's width: 390 for a view 400 wide.
    EXPECT_EQ(drag->Limit().width(), view->Widget()->width() - 10);
    const QPoint far = drag->Limit().bottomRight() + QPoint(50, 50);
    EXPECT_EQ(drag->Confine(far), drag->Limit().bottomRight());
    // Letting go without a target drops nothing but still ends the drag.
    EXPECT_FALSE(drag->MouseUp(false)) << "no target: no drop";
    EXPECT_TRUE(drag->Finished());
    EXPECT_FALSE(TagEditorFrm->DockOver()) << "nothing docks into the tag editor";
}
