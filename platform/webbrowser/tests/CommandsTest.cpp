// The control's formatting commands on pages of the Python documentation:
// after each command libxml2's HTML parser reads the control's markup and
// finds the element the command made round the text; one undo gives the
// markup back byte for byte.  Then the states, bad values, disabled
// documents and the rollback of a failing command.
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/WebBrowserEx.h"

#include "WebBrowserTestSupport.h"

#include "loom/Dialogs.h"

#include <QFile>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace kx::web;

namespace {

// File names are appended directly, so the trailing slash has to stay.
const char kDocs[] = "/usr/share/doc/python3.11/html/";

// Trims the ends and turns each run of white space into one space, so line breaks in the page
// source do not matter. Both sides of a comparison have to pass through it.
QString simplifiedText(const QString& s) { return s.simplified(); }

// True when libxml2 finds an element `tag` (whose attribute `attr`
// contains `value`, when given) holding `text`.
bool libxmlFinds(const QString& markup, const char* tag, const char* attr, const QString& value, const QString& text)
{
    // Kept in a named variable because the parser reads from its buffer, and its size counts
    // bytes, not characters.
    const QByteArray bytes = markup.toUtf8();
    // The encoding is passed explicitly to match toUtf8(), so it does not depend on what the page
    // declares. The options silence messages about untidy markup and forbid network access.
    htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) return false;
    bool found = false;
    // A depth-first walk with its own stack instead of recursion. Children come off last one
    // first, which does not matter because only the existence of a match is asked for. The root
    // can be null for an empty document; the null check in the loop catches that.
    std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty() && !found) {
        xmlNodePtr n = stack.back();
        stack.pop_back();
        if (!n) continue;
        // Children are pushed before the element itself is tested, so a match nested in an element
        // that fails the test is still reached.
        for (xmlNodePtr c = n->children; c; c = c->next) stack.push_back(c);
        if (n->type != XML_ELEMENT_NODE || xmlStrcasecmp(n->name, BAD_CAST tag) != 0) continue;
        if (attr) {
            // xmlGetProp returns a copy that the caller must free, or null when the element has no
            // such attribute.
            xmlChar* v = xmlGetProp(n, BAD_CAST attr);
            const QString got = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
            xmlFree(v);
            // The null test is separate because a missing attribute becomes an empty string here,
            // and that would pass for an empty value. A substring is enough: the back colour case
            // looks for #00FF00 anywhere inside a style attribute.
            if (!v || !got.contains(value, Qt::CaseInsensitive)) continue;
        }
        // The content joins the text of all descendants, so text split by inline elements within
        // the paragraph is still found in one piece.
        xmlChar* content = xmlNodeGetContent(n);
        found = simplifiedText(QString::fromUtf8(reinterpret_cast<const char*>(content))).contains(text);
        xmlFree(content);
    }
    // Frees the whole tree, including nodes still waiting on the stack, so no node may be used
    // after this.
    xmlFreeDoc(doc);
    return found;
}

// The page loaded, with the text of its first paragraph selected.
bool loadPageWithParagraphSelected(TWebBrowserEx& b, const QString& page, QString& text)
{
    QFile f(QString::fromLatin1(kDocs) + page);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // EXPECT and not ASSERT, because the fatal form needs a function returning void.
    EXPECT_EQ(b.LoadFromBytes(f.readAll()), S_OK);
    // Loading finishes through the event loop, so events are pumped until the page is complete.
    // After 20 seconds the wait ends and the search runs on whatever document is there.
    QDeadlineTimer deadline(20000);
    while (b.ReadyState() != READYSTATE_COMPLETE && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (THTMLElement* p : b.Document()->getElementsByTagName(QStringLiteral("p"))) {
        // The first 24 characters serve as a key to find the paragraph again later. Paragraphs
        // shorter than 10 characters are passed over, since so little text could match elsewhere.
        text = simplifiedText(p->innerText()).left(24);
        if (text.size() < 10) continue;
        auto r = b.CreateTextRange();
        // The range covers the whole paragraph, although text holds only its beginning.
        r->moveToElementText(p);
        r->select();
        return true;
    }
    return false;
}

// One row of the table below. Value goes to Exec; Tag, Attr and AttrValue go to libxmlFinds, which
// ignores AttrValue when Attr is null.
struct TCommandCase {
    const char* Name;
    int Command;
    const char* Value; // null: none
    const char* Tag;
    const char* Attr;
    const char* AttrValue;
    bool Toggles; // latched afterwards
};

// The rows do not depend on their order, because each is undone before the next. The alignment
// rows look for an attribute on the paragraph itself and not for a new element. The back colour is
// given as 00FF00 and expected with the # in front, while the colour name Teal is expected
// unchanged.
const TCommandCase kCases[] = {
    {"bold", IDM_BOLD, nullptr, "strong", nullptr, "", true},
    {"italic", IDM_ITALIC, nullptr, "em", nullptr, "", true},
    {"underline", IDM_UNDERLINE, nullptr, "u", nullptr, "", true},
    {"superscript", IDM_SUPERSCRIPT, nullptr, "sup", nullptr, "", true},
    {"subscript", IDM_SUBSCRIPT, nullptr, "sub", nullptr, "", true},
    {"font name", IDM_FONTNAME, "DejaVu Sans", "font", "face", "DejaVu Sans", false},
    {"font size", IDM_FONTSIZE, "5", "font", "size", "5", false},
    {"fore colour", IDM_FORECOLOR, "#FF0000", "font", "color", "#FF0000", false},
    {"fore colour by name", IDM_FORECOLOR, "Teal", "font", "color", "Teal", false},
    {"back colour", IDM_BACKCOLOR, "00FF00", "font", "style", "#00FF00", false},
    {"link", IDM_HYPERLINK, "target.html#part", "a", "href", "target.html#part", false},
    {"centre", IDM_JUSTIFYCENTER, nullptr, "p", "align", "center", true},
    {"right", IDM_JUSTIFYRIGHT, nullptr, "p", "align", "right", true},
    {"justify", IDM_JUSTIFYFULL, nullptr, "p", "align", "justify", true},
    {"indent", IDM_INDENT, nullptr, "blockquote", nullptr, "", false},
    {"ordered list", IDM_ORDERLIST, nullptr, "ol", nullptr, "", true},
    {"bullet list", IDM_UNORDERLIST, nullptr, "ul", nullptr, "", true},
    {"heading", IDM_BLOCKFMT, "Heading 2", "h2", nullptr, "", false},
    {"formatted", IDM_BLOCKFMT, "Formatted", "pre", nullptr, "", false},
    {"numbered list format", IDM_BLOCKFMT, "Numbered List", "li", nullptr, "", false},
};

} // namespace

// All rows run on one loaded page and are compared with a single snapshot, so each row relies on
// the undo of the row before it. For each row the paragraph is selected again, the command is run,
// its markup is parsed by libxml2, and the command is undone.
TEST(BrowserCommands, EachCommandMakesItsElementOnDocumentationPagesAndOneUndoGivesTheMarkupBack)
{
    for (const char* page : {"about.html", "bugs.html"}) {
        TWebBrowserEx b;
        QString text;
        // The skip leaves the whole test at once, so a missing second page also reports the test
        // as skipped after the first page has been checked.
        if (!loadPageWithParagraphSelected(b, QString::fromLatin1(page), text))
            GTEST_SKIP() << "python3.11-doc is not installed (scripts/install-deps.sh)";
        const QString before = controlMarkup(b);
        for (const TCommandCase& c : kCases) {
            SCOPED_TRACE(std::string(page) + ": " + c.Name);
            // The selection is not assumed to survive the previous undo, so the paragraph is
            // looked up by its opening text in the current document and selected afresh.
            auto r = b.CreateTextRange();
            for (THTMLElement* p : b.Document()->getElementsByTagName(QStringLiteral("p")))
                if (simplifiedText(p->innerText()).startsWith(text)) {
                    r->moveToElementText(p);
                    break;
                }
            r->select();
            // The status is a bit mask, so only the enabled bit is tested. This is fatal because
            // nothing after it means anything when the command is disabled.
            ASSERT_TRUE(b.QueryStatus(c.Command) & OLECMDF_ENABLED);
            // The count is compared relative to this value, so units left by earlier steps do not
            // matter.
            const int units = b.UndoManager().UndoCount();
            // A null Value becomes an invalid QVariant, which tells the control that no argument
            // was given. Rows without a value must therefore name commands that act without one.
            const QVariant in = c.Value ? QVariant(QString::fromLatin1(c.Value)) : QVariant();
            ASSERT_EQ(b.Exec(c.Command, in), S_OK);
            EXPECT_EQ(b.UndoManager().UndoCount(), units + 1) << "one undo unit";
            const QString after = controlMarkup(b);
            // Parsing the written markup with a second parser checks the control's writer along
            // with the command, which looking at its own document tree would not.
            EXPECT_TRUE(libxmlFinds(after, c.Tag, c.Attr, QString::fromLatin1(c.AttrValue), text)) << qPrintable(text);
            if (c.Toggles) {
                // Has to be read before the undo, which takes the format off again.
                EXPECT_TRUE(b.QueryStatus(c.Command) & OLECMDF_LATCHED);
            }
            // Fatal, because after a failed undo the remaining rows would start from changed
            // markup.
            ASSERT_EQ(b.Exec(IDM_UNDO), S_OK);
            EXPECT_EQ(controlMarkup(b), before) << "one undo restores the markup";
        }
    }
}

// The steps build on one another with the same selection. The font and the heading stay in the
// document, while the lists, the indent and the link are each taken off before the next step.
TEST(BrowserCommands, ValuesAreAnsweredAndCharacterFormatsToggleBack)
{
    TWebBrowserEx b;
    loadComplete(b, "<body><p id=p>Some words here</p><p id=q>x</p></body>");
    const QString before = controlMarkup(b);
    auto r = b.CreateTextRange();
    r->moveToElementText(elementById(b.Document(), "p"));
    r->select();
    EXPECT_FALSE(b.QueryStatus(IDM_BOLD) & OLECMDF_LATCHED);
    ASSERT_EQ(b.Exec(IDM_BOLD), S_OK);
    EXPECT_TRUE(b.QueryStatus(IDM_BOLD) & OLECMDF_LATCHED);
    // The second call works on the same text only because the selection outlives the first.
    ASSERT_EQ(b.Exec(IDM_BOLD), S_OK);
    EXPECT_FALSE(b.QueryStatus(IDM_BOLD) & OLECMDF_LATCHED);
    // Comparing the markup also catches an empty or split element left behind, which the latched
    // bit would not show.
    EXPECT_EQ(controlMarkup(b), before) << "bold twice is no change";

    ASSERT_EQ(b.Exec(IDM_FONTNAME, QStringLiteral("Serif")), S_OK);
    QVariant out;
    // With no input value but an output given, the same command reports the current font instead
    // of setting one.
    ASSERT_EQ(b.Exec(IDM_FONTNAME, QVariant(), &out), S_OK);
    EXPECT_EQ(out.toString(), "Serif");
    ASSERT_EQ(b.Exec(IDM_BLOCKFMT, QStringLiteral("Heading 1")), S_OK);
    ASSERT_EQ(b.Exec(IDM_BLOCKFMT, QVariant(), &out), S_OK);
    // The block format is read back by the name that sets it, not by its tag.
    EXPECT_EQ(out.toString(), "Heading 1");
    ASSERT_EQ(b.Exec(IDM_GETBLOCKFMTS, QVariant(), &out), S_OK);
    EXPECT_EQ(out.toStringList().size(), int(BlockFormats().size()));
    // Index 3 is the fourth name, so the order of the list matters as well as its length. value()
    // gives an empty string past the end, so a short list fails here without a crash.
    EXPECT_EQ(out.toStringList().value(3), "Heading 1");
    // Lists switch kind and come off again.
    ASSERT_EQ(b.Exec(IDM_ORDERLIST), S_OK);
    EXPECT_TRUE(b.QueryStatus(IDM_ORDERLIST) & OLECMDF_LATCHED);
    ASSERT_EQ(b.Exec(IDM_UNORDERLIST), S_OK);
    EXPECT_TRUE(b.QueryStatus(IDM_UNORDERLIST) & OLECMDF_LATCHED);
    // With no ol left, the numbered list was turned into a bullet list and not wrapped in one.
    EXPECT_EQ(b.Document()->getElementsByTagName("ol").size(), 0u);
    // Running the command of the list kind already present removes the list.
    ASSERT_EQ(b.Exec(IDM_UNORDERLIST), S_OK);
    EXPECT_EQ(b.Document()->getElementsByTagName("ul").size(), 0u);
    // Outdent only inside an indent.
    EXPECT_FALSE(b.QueryStatus(IDM_OUTDENT) & OLECMDF_ENABLED);
    ASSERT_EQ(b.Exec(IDM_INDENT), S_OK);
    EXPECT_TRUE(b.QueryStatus(IDM_OUTDENT) & OLECMDF_ENABLED);
    ASSERT_EQ(b.Exec(IDM_OUTDENT), S_OK);
    EXPECT_EQ(b.Document()->getElementsByTagName("blockquote").size(), 0u);
    // Unlink only inside a link.
    EXPECT_FALSE(b.QueryStatus(IDM_UNLINK) & OLECMDF_ENABLED);
    ASSERT_EQ(b.Exec(IDM_HYPERLINK, QStringLiteral("a.html")), S_OK);
    ASSERT_EQ(b.Exec(IDM_UNLINK), S_OK);
    EXPECT_EQ(b.Document()->getElementsByTagName("a").size(), 0u);
}

// The paragraph serves the overwrite step; the input and the image are the two controls that are
// positioned later.
TEST(BrowserCommands, SwitchesGlyphTableAndAbsolutePosition)
{
    TWebBrowserEx b;
    loadComplete(b, "<body><p>Text</p><input id=i><img id=m src=x.gif></body>");
    // Each command is paired with the getter that reflects it, so a further switch needs only
    // another row.
    const std::pair<int, bool (TWebBrowserEx::*)() const> switches[] = {
        {IDM_OVERWRITE, &TWebBrowserEx::Overwrite},
        {IDM_SHOWZEROBORDERATDESIGNTIME, &TWebBrowserEx::ShowZeroBorders},
        {IDM_MULTIPLESELECTION, &TWebBrowserEx::MultipleSelection},
        {IDM_LIVERESIZE, &TWebBrowserEx::LiveResize},
        {IDM_DISABLE_EDITFOCUS_UI, &TWebBrowserEx::EditFocusUIDisabled},
        {IDM_KEEPSELECTION, &TWebBrowserEx::KeepSelection},
    };
    for (const auto& [command, get] : switches) {
        SCOPED_TRACE(command);
        ASSERT_EQ(b.Exec(command, true), S_OK);
        EXPECT_TRUE((b.*get)());
        EXPECT_TRUE(b.QueryStatus(command) & OLECMDF_LATCHED);
        // The switch is on at this point, so the toggle turns it off and the later steps start
        // with all of these switches off.
        ASSERT_EQ(b.Exec(command), S_OK) << "no value toggles";
        EXPECT_FALSE((b.*get)());
    }
    // Overwrite replaces what follows the caret.
    ASSERT_EQ(b.Exec(IDM_OVERWRITE, true), S_OK);
    auto p = b.MarkupServices().CreateMarkupPointer();
    // The pointer goes into the text node at offset 0, before the T. Typing Ne there replaces Te
    // and gives Next; in insert mode the result would be NeText.
    p->MoveToContainer(b.Document()->getElementsByTagName("p")[0]->firstChild(), 0);
    b.MoveCaretToPointer(p.get());
    ASSERT_EQ(b.TypeText("Ne"), S_OK);
    EXPECT_EQ(b.Document()->getElementsByTagName("p")[0]->innerText(), "Next");
    ASSERT_EQ(b.Exec(IDM_OVERWRITE, false), S_OK);

    // An entry opens and closes with %% and separates its fields with ^. The four signs in the
    // middle are the end of the first entry and the start of the second, hence a count of 2.
    const QString glyph = "%%a^:/GIFS/ANCHOR^0^3^3^0^20^15^%%%%div^:/GIFS/DIVBGN^0^3^3^0^43^15^%%";
    ASSERT_EQ(b.Exec(IDM_ADDTOGLYPHTABLE, glyph), S_OK);
    EXPECT_EQ(b.GlyphEntries().size(), 2);
    // This entry has fewer fields than the ones above and a word where they have a number.
    EXPECT_EQ(b.Exec(IDM_ADDTOGLYPHTABLE, QStringLiteral("%%a^b^zero^%%")), E_INVALIDARG);
    EXPECT_EQ(b.GlyphEntries().size(), 2) << "a bad table adds nothing";
    ASSERT_EQ(b.Exec(IDM_EMPTYGLYPHTABLE), S_OK);
    EXPECT_TRUE(b.GlyphEntries().isEmpty());

    // Absolute position needs controls; it sets and clears the position.
    EXPECT_FALSE(b.QueryStatus(IDM_ABSOLUTE_POSITION) & OLECMDF_ENABLED);
    b.SetControlSelection({elementById(b.Document(), "i"), elementById(b.Document(), "m")});
    // Taken after the controls are selected, so the later comparison concerns the command alone.
    const QString before = controlMarkup(b);
    ASSERT_EQ(b.Exec(IDM_ABSOLUTE_POSITION, true), S_OK);
    EXPECT_TRUE(b.QueryStatus(IDM_ABSOLUTE_POSITION) & OLECMDF_LATCHED);
    for (const char* id : {"i", "m"}) EXPECT_EQ(elementById(b.Document(), id)->style().position(), "absolute");
    // One undo has to restore both elements, as the command changed them as one unit.
    ASSERT_EQ(b.Exec(IDM_UNDO), S_OK);
    EXPECT_EQ(controlMarkup(b), before);
}

// No edit succeeds on the first document, so its undo stack must stay empty throughout. That makes
// CanUndo() a direct check that a refused command left no unit behind.
TEST(BrowserCommands, BadValuesAndDisabledDocumentsChangeNothing)
{
    TWebBrowserEx b;
    loadComplete(b, "<body><p id=p>Some words</p></body>");
    auto r = b.CreateTextRange();
    r->moveToElementText(elementById(b.Document(), "p"));
    // With text selected the commands are enabled, so the error below comes from the value and not
    // from a disabled state.
    r->select();
    const QString before = controlMarkup(b);
    // Values that are out of range, not a number, blank, an unknown name, one digit short of six,
    // not in the list of block formats, or without the %% delimiters.
    const std::pair<int, const char*> bad[] = {
        {IDM_FONTSIZE, "9"},       {IDM_FONTSIZE, "big"}, {IDM_FONTNAME, "  "},        {IDM_FORECOLOR, "notacolour"},
        {IDM_BACKCOLOR, "#12345"}, {IDM_HYPERLINK, ""},   {IDM_BLOCKFMT, "Heading 9"}, {IDM_ADDTOGLYPHTABLE, "garbage"},
    };
    for (const auto& [command, value] : bad) {
        SCOPED_TRACE(value);
        EXPECT_EQ(b.Exec(command, QString::fromLatin1(value)), E_INVALIDARG);
        EXPECT_EQ(controlMarkup(b), before);
        EXPECT_FALSE(b.UndoManager().CanUndo());
    }
    // The failing check raises with its code kept.
    try {
        OleCheck(b.Exec(IDM_FORECOLOR, QStringLiteral("notacolour")));
        ADD_FAILURE() << "no raise";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, E_INVALIDARG);
    }
    // An insertion whose follow-up fails is taken back whole.
    EXPECT_EQ(b.InsertElementAtSelection("div",
                                         [](THTMLElement* e) {
                                             // The callback changes the new element before it
                                             // fails, so the rollback has to remove the insertion
                                             // and this change together. Its error code is what
                                             // the caller gets back.
                                             e->setInnerText("half");
                                             return E_FAIL;
                                         }),
              E_FAIL);
    EXPECT_EQ(controlMarkup(b), before);
    EXPECT_FALSE(b.UndoManager().CanUndo());

    // Loading, frameset and user mode: the edit commands are disabled.
    ASSERT_EQ(b.LoadFromString("<body><p>x</p></body>"), S_OK);
    // No events have been processed since the load began, so the document is still loading here.
    EXPECT_EQ(b.ReadyState(), READYSTATE_LOADING);
    EXPECT_EQ(b.Exec(IDM_BOLD), OLECMDERR_E_DISABLED);
    EXPECT_EQ(b.InsertElementAtSelection("div", nullptr), OLECMDERR_E_DISABLED);
    loadComplete(b, "<frameset cols=50%,50%><frame src=a.html><frame src=b.html></frameset>");
    // One command from each family: character format, format with a value, alignment and list.
    for (int c : {IDM_BOLD, IDM_FONTNAME, IDM_JUSTIFYLEFT, IDM_ORDERLIST})
        EXPECT_FALSE(b.QueryStatus(c) & OLECMDF_ENABLED) << c;
    loadComplete(b, "<body><p>x</p></body>");
    // Shows that the commands are enabled again on an ordinary page, so the refusal below is due
    // to user mode alone.
    EXPECT_TRUE(b.QueryStatus(IDM_BOLD) & OLECMDF_ENABLED);
    b.SetUserMode(true);
    EXPECT_FALSE(b.QueryStatus(IDM_BOLD) & OLECMDF_ENABLED);
}

// Each search goes on from the current selection, so the order of the calls decides which match is
// found.
TEST(BrowserCommands, FindSelectsTheNextMatchAndAsksThroughTheDialogService)
{
    TWebBrowserEx b;
    loadComplete(b, "<body><p>one two</p><p>two three</p></body>");
    ASSERT_EQ(b.Exec(IDM_FIND, QStringLiteral("two")), S_OK);
    ASSERT_EQ(b.SelectionType(), stText);
    EXPECT_EQ(b.SelectionRange()->text(), "two");
    EXPECT_EQ(b.GetCurrentElement(), b.Document()->getElementsByTagName("p")[0]);
    ASSERT_EQ(b.Exec(IDM_FIND, QStringLiteral("two")), S_OK);
    EXPECT_EQ(b.GetCurrentElement(), b.Document()->getElementsByTagName("p")[1]) << "the next one";
    // S_FALSE is a success code, so a plain FAILED() check would not notice that nothing was
    // found.
    EXPECT_EQ(b.Exec(IDM_FIND, QStringLiteral("four")), S_FALSE);
    // Without a value the dialog service asks.
    kx::DialogScript::clear();
    // The answer has to be queued before the command runs, because the dialog is answered inside
    // the Exec call.
    kx::DialogScript::pushText(QStringLiteral("three"));
    ASSERT_EQ(b.Exec(IDM_FIND), S_OK);
    EXPECT_EQ(b.SelectionRange()->text(), "three");
    const auto asked = kx::DialogScript::asked();
    // Fatal, since the lines below read the first entry.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::InputQuery);
    EXPECT_EQ(asked[0].caption, TWebBrowserEx::FindPromptCaption());
    // Cancelled: nothing is searched.
    kx::DialogScript::push(mrCancel);
    // Cancelling and finding nothing give the same code; the selection staying on three shows that
    // it was left alone.
    EXPECT_EQ(b.Exec(IDM_FIND), S_FALSE);
    EXPECT_EQ(b.SelectionRange()->text(), "three");
    // The script is shared by the whole process, so it is emptied to leave no answers for a later
    // test.
    kx::DialogScript::clear();
}
