// The walkers over built documents: walk order and Stop, searches, the
// questions about HTML nodes, and the plain writer.
#include "BuilderFixture.h"

#include "webpagedesigner/MLDOMUtils.h"

#include "rtl/Exceptions.h"

#include <QLoggingCategory>

namespace {

// Keeps two lists from one walk: the nodes in the order they are met and in the order they are
// left. Close tags are nodes of their own and are told apart by a leading "/".
class Recorder : public TMLDOMWalker {
public:
    using TMLDOMWalker::TMLDOMWalker;
    QStringList seen, after;
    QString stopAt;
    int HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) override
    {
        seen << (Node->Get_TagType() == ttClose ? u'/' + Node->Name() : Node->Name());
        // Stop is assigned at each node, so it is true for nodes named stopAt and false for the
        // others. The return value stays 0, which leaves Stop as the only signal.
        Stop = Node->Name() == stopAt;
        return 0;
    }
    void AfterWalkNode(const IPtr<IDOMNode>& Node) override
    {
        after << (Node->Get_TagType() == ttClose ? u'/' + Node->Name() : Node->Name());
    }
};

TEST_F(BuilderTest, WalksInDocumentOrderAndStopEndsTheWalk)
{
    build(QStringLiteral("<div id=a><b>x</b><i>y</i></div><p>z"));
    Recorder r(&builder.DOM());
    r.WalkDOM();
    // An element's attributes come between the element and its children: id follows div and
    // precedes b. A close tag is the next sibling of its element, so "/b" comes after everything
    // inside b.
    EXPECT_EQ(r.seen, (QStringList{"div", "id", "b", "x", "/b", "i", "y", "/i", "/div", "p", "z"}));
    // A node is left only when its subtree is done, so x comes before b and div comes after "/i".
    // The attribute id has nothing below it and is left first of all.
    EXPECT_EQ(r.after, (QStringList{"id", "x", "b", "/b", "y", "i", "/i", "div", "/div", "z", "p"}));
    const struct {
        const char* stopAt;
        QStringList seen;
    } cases[] = {
        {"b", {"div", "id", "b"}},
        {"id", {"div", "id", "b", "x", "/b", "i", "y", "/i", "/div", "p", "z"}},
        {"div", {"div"}},
        {"z", {"div", "id", "b", "x", "/b", "i", "y", "/i", "/div", "p", "z"}},
    };
    for (const auto& c : cases) {
        Recorder s(&builder.DOM());
        s.stopAt = QString::fromLatin1(c.stopAt);
        s.WalkDOM();
        EXPECT_EQ(s.seen, c.seen) << c.stopAt
                                  << ": a stopped node loses its subtree and the walk ends; an "
                                     "attribute's stop leaves its element's children, whose "
                                     "result goes on";
    }
    // From a node: its children only.
    Recorder from(&builder.DOM());
    // The start node itself is not handled, nor are its attribute id and its close tag "/div",
    // which is a sibling. Root() then answers with that start node.
    from.SetWalkFrom(at({0}));
    from.WalkDOM();
    EXPECT_EQ(from.seen, (QStringList{"b", "x", "/b", "i", "y", "/i"}));
    EXPECT_EQ(from.Root().get(), at({0}).get());
}

TEST_F(BuilderTest, SearchesByName)
{
    build(QStringLiteral("<div><P>a</p><b><p>b</b></div><p>"));
    TMLDOMSearch search(&builder.DOM());
    // Three open tags match: "P", the p inside b and the last one. The name is compared without
    // case, and each node keeps the name it was written with.
    const QList<IPtr<IDOMNode>> ps = search.GetNodesByElementName(QStringLiteral("p"), TagTypes({ttOpen}));
    ASSERT_EQ(ps.size(), 3);
    EXPECT_EQ(ps[0]->Name(), QStringLiteral("P"));
    EXPECT_EQ(ps[2].get(), at({2}).get());
    // The three open tags and the single "</p>" make four; the two unclosed p elements have no
    // close node to add.
    EXPECT_EQ(search.GetNodesByElementName(QStringLiteral("P"), TagTypes({ttOpen, ttClose})).size(), 4);
    IPtr<IDOMNode> found;
    // Starting at b, the third child of div, the search finds the p inside it and not the "P" that
    // comes earlier in the document.
    EXPECT_TRUE(search.FindNode(QStringLiteral("p"), 0, found, at({0, 2})));
    EXPECT_EQ(found.get(), at({0, 2, 0}).get());
    EXPECT_TRUE(search.FindNode(QStringLiteral("B"), TagTypes({ttText}), found));
    EXPECT_EQ(found.get(), at({0, 2}).get()) << "the kinds are not consulted";
    EXPECT_FALSE(search.FindNode(QStringLiteral("table"), 0, found));
    // As with the attribute search, a miss clears the out parameter, which still held b.
    EXPECT_FALSE(found);
}

TEST_F(BuilderTest, QuestionsAboutHTMLNodes)
{
    // The list has 46 entries but 45 different names, as the set built from it shows: one name
    // appears twice. Code that counts or compares entries must allow for that.
    EXPECT_EQ(THTMLDOMWalker::InlineList().size(), 46);
    EXPECT_EQ(QSet<QString>(THTMLDOMWalker::InlineList().begin(), THTMLDOMWalker::InlineList().end()).size(), 45);
    EXPECT_EQ(THTMLDOMWalker::FlowList().size(), 12);
    build(QStringLiteral("<meta name=\"GENERATOR\" content=\"MSHTML 6.00\"><meta name=GENERATOR content=\"Other\">"
                         "<pre>x</pre><asp:Panel><span>t</span><b><i>u</i></b></asp:Panel><td><option>o"),
          QStringLiteral("page.aspx"));
    THTMLDOMWalker w(&builder.DOM());
    // Close tags take up indexes of their own: "</pre>" is 3 and "</asp:Panel>" is 5, which puts
    // td at 6. The option lands beside td at 7, not inside it.
    const IPtr<IDOMNode> meta = at({0}), other = at({1}), pre = at({2}), panel = at({4}), span = at({4, 0});
    const IPtr<IDOMNode> italic = at({4, 2, 0}), td = at({6}), option = at({7});
    EXPECT_TRUE(w.IsMSHTMLMetaTag(meta));
    EXPECT_FALSE(w.IsMSHTMLMetaTag(other));
    EXPECT_FALSE(w.IsMSHTMLMetaTag(pre));
    EXPECT_TRUE(w.IsPreformattedTag(pre));
    EXPECT_FALSE(w.IsPreformattedTag(span));
    EXPECT_TRUE(w.ContainsTextOnly(pre));
    // A null node counts as containing only text, so callers need no check of their own before
    // asking.
    EXPECT_TRUE(w.ContainsTextOnly(nullptr));
    EXPECT_FALSE(w.ContainsTextOnly(panel));
    EXPECT_TRUE(w.IsASPChild(span));
    // The i is two levels below the panel, inside a b, so the question looks past the direct
    // parent. The panel itself is not its own child.
    EXPECT_TRUE(w.IsASPChild(italic));
    EXPECT_FALSE(w.IsASPChild(panel));
    EXPECT_TRUE(w.IsASPTextOnlyTag(span));
    EXPECT_TRUE(w.IsASPTextOnlyTag(at({4, 1}))) << "a close tag asks its opening node";
    EXPECT_FALSE(w.IsASPTextOnlyTag(pre));
    EXPECT_TRUE(w.IsASPTag(panel));
    EXPECT_FALSE(w.IsASPTag(span));
    EXPECT_TRUE(w.IsContentModelInline(span));
    EXPECT_TRUE(w.IsContentModelInline(pre));
    EXPECT_TRUE(w.IsContentModelFlow(td));
    EXPECT_FALSE(w.IsContentModelFlow(span));
    EXPECT_TRUE(w.IsContentModelPCDATA(option));
    EXPECT_FALSE(w.IsContentModelPCDATA(td));
    // "dt" hashes as "td" does: the names decide.
    build(QStringLiteral("<meta name=GENERATOR content=\"MSHTML 6\"><dt>"));
    IPtr<IDOMNode> mtea = at({0});
    // Set_Name leaves the hash as it was, so this node still has the hash of "meta" while its name
    // differs, and only a comparison of the name can tell them apart.
    mtea->Set_Name(QStringLiteral("mtea"));
    EXPECT_FALSE(w.IsMSHTMLMetaTag(mtea)) << "a hash match alone is not meta";
}

TEST_F(BuilderTest, ThePlainWriter)
{
    const struct {
        const char* markup;
        const char* written;
    } cases[] = {
        {"<P Align=left>Text &amp; more</P>", "<p align=\"left\">Text &amp; more</p>"},
        {"<p title='x' class=\"y\" nowrap>", "<p title='x' class=\"y\" nowrap>"},
        {"<asp:Panel Runat=server><Span>a</Span><B><I>b</I></B></asp:Panel>",
         "<asp:Panel runat=\"server\"><Span>a</Span><B><i>b</i></B></asp:Panel>"},
        {"<!-- c --><%-- s --%><% x %><%@ Page %>", "<!-- c --><%-- s --%><% x %><%@ Page%>"},
        {"<%@Register tagprefix=x %><%@ Bogus a=1 %>", "<%@ Register tagprefix=\"x\"%><%@ Bogus a=1 %>"},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"},
        {"<?xml version=\"1.0\"?><br/>", "<?xml version=\"1.0\"?><br />"},
        {"<p>\u00e9t\u00e9</p>", "<p>\u00e9t\u00e9</p>"},
        {"<b>x", "<b>x"},
    };
    serverPage();
    for (const auto& c : cases) {
        build(QString::fromUtf8(c.markup), QStringLiteral("page.aspx"));
        EXPECT_EQ(builder.Text(), QString::fromUtf8(c.written)) << c.markup;
    }
    // Byte counts, and self-closing by the marker while there is no child.
    builder.SetPreserveFormatting(true);
    // With formatting preserved, building adds marker attributes: div gets kest_tagcase and
    // kest_wsp, and the self-closed span gets kest_singleline.
    build(QStringLiteral("<div><span/></div>"));
    THTMLWriter w(&builder.DOM());
    w.SetTagCase(tcUpperCase);
    const IPtr<IDOMNode> span = at({0, 0});
    // The answer is the number of bytes written, markers included. Only the tag name follows the
    // upper case asked for; attribute names have a setting of their own.
    EXPECT_EQ(w.WriteOpenTag(at({0})), int(QByteArray("<DIV kest_tagcase=\"div\" kest_wsp=\".\">").size()));
    // GetOutput starts from an empty output: the DIV written by the direct call above is gone, and
    // the text holds one DIV followed at once by SPAN.
    const QString written = QString::fromUtf8(w.GetOutput());
    EXPECT_TRUE(written.startsWith(QStringLiteral("<DIV kest_tagcase=\"div\" kest_wsp=\".\"><SPAN")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("kest_singleline=\"true\" />"))) << written.toStdString();
    EXPECT_TRUE(written.endsWith(QStringLiteral("</DIV>")));
    // An element back from the browser with the marker: self-closed, its
    // close tag silent, until it gets a child.
    builder.SetPreserveFormatting(false);
    build(QStringLiteral("<div><span kest_singleline=\"true\"></span></div>"));
    EXPECT_EQ(builder.Text(), QStringLiteral("<div><span kest_singleline=\"true\" /></div>"));
    // Once the span has a child it can no longer be self-closed, so the text and "</span>" are
    // written although the marker attribute is still there. The -1 offsets fit a node that has no
    // place in the source.
    builder.DOM().AppendChild(at({0, 0}), QStringLiteral("t"), ttText, -1, -1, true);
    EXPECT_EQ(builder.Text(), QStringLiteral("<div><span kest_singleline=\"true\">t</span></div>"));
    // The count is in UTF-8 bytes, not characters: one "é" is two bytes, and a null string writes
    // nothing.
    EXPECT_EQ(w.Write(QStringLiteral("\u00e9")), 2);
    EXPECT_EQ(w.Write(QString()), 0);
    EXPECT_TRUE(THTMLWriter::IsProprietaryAttr(QStringLiteral("designer:x")));
    EXPECT_FALSE(THTMLWriter::IsProprietaryAttr(QStringLiteral("id")));
}

TEST_F(BuilderTest, TheWriterEncodesEachPieceAndAppliesTheCaseRules)
{
    build(QStringLiteral("<p>x"));
    THTMLWriter w(&builder.DOM());
    // Pieces all ASCII, ASCII then other characters, and other characters
    // first: each in UTF-8, answered with its byte count.
    const struct {
        // The last piece holds a character outside the 16-bit range, a surrogate pair in UTF-16.
        // It must become one sequence of four bytes, so "x", the character and "y" answer 6;
        // converting each half alone would give wrong bytes.
        const char16_t* piece;
        const char* bytes;
    } pieces[] = {
        {u"abc", "abc"},
        {u"a\u00e9b", "a\u00e9b"},
        {u"\u20ac", "\u20ac"},
        {u"x\U0001F600y", "x\U0001F600y"},
    };
    // Collects what all the calls should have written, since Write appends to the same output and
    // never replaces it.
    QByteArray expected;
    for (const auto& p : pieces) {
        EXPECT_EQ(w.Write(QStringView(p.piece)), int(qstrlen(p.bytes))) << p.bytes;
        expected += p.bytes;
    }
    EXPECT_EQ(w.OutputBytes(), expected);
    // Several megabytes through the output's growth: every byte kept.
    for (int i = 0; i < 400000; ++i) {
        // Each round adds 14 bytes: 4 for the open tag, 5 for the text with its two-byte letters
        // and 5 for the close tag. Over 400000 rounds that is 5600000 bytes.
        w.Write(u"<td>\u00e9t\u00e9</td>");
        expected += "<td>\u00e9t\u00e9</td>";
    }
    EXPECT_EQ(w.OutputBytes().size(), expected.size());
    // The arrays are compared inside EXPECT_TRUE because EXPECT_EQ would print both of them,
    // several megabytes each, on a failure.
    EXPECT_TRUE(w.OutputBytes() == expected);
    // Names in the case asked for: ASCII, other letters and mixed.
    const struct {
        // tcNormal writes names as they stand in the markup. The names with "É" check that both
        // directions of the case change reach letters outside ASCII, in the close tag as well as
        // the open one.
        const char* markup;
        TTagCase tagCase;
        const char* written;
    } cases[] = {
        {"<DIV Class=a>t</DIV>", tcLowerCase, "<div class=\"a\">t</div>"},
        {"<div class=a>t</div>", tcLowerCase, "<div class=\"a\">t</div>"},
        {"<div class=a>t</div>", tcUpperCase, "<DIV CLASS=\"a\">t</DIV>"},
        {"<Div cLass=a>t</Div>", tcNormal, "<Div cLass=\"a\">t</Div>"},
        {"<x\u00c9lan Ab=1>t</x\u00c9lan>", tcLowerCase, "<x\u00e9lan ab=\"1\">t</x\u00e9lan>"},
        {"<x\u00e9lan ab=1>t</x\u00e9lan>", tcUpperCase, "<X\u00c9LAN AB=\"1\">t</X\u00c9LAN>"},
    };
    for (const auto& c : cases) {
        build(QString::fromUtf8(c.markup));
        THTMLWriter cased(&builder.DOM());
        cased.SetTagCase(c.tagCase);
        // Tag and attribute case are separate settings; both are set here because each expected
        // text shows them changing together.
        cased.SetAttrCase(c.tagCase);
        EXPECT_EQ(cased.GetOutput(), QByteArray(c.written)) << c.markup;
    }
}

TEST_F(BuilderTest, TheWriterWritesEachAttributeAsItsString)
{
    // Values bare, in either quotes, empty, with other letters and with
    // markup characters; names in either case: each attribute is written
    // as GetAttributeString gives it, and answered with its byte count.
    build(QStringLiteral("<p Lang=fr title='x y' class=\"a b\" nowrap data-x=\"\u00e9t\u00e9\" alt=\"&lt;\u20ac&gt;\" "
                         "on=\"f('x')\" KEST_X=1 v=\"\" w=''>t</p>"));
    const IPtr<IDOMNode> p = at({0});
    ASSERT_TRUE(p);
    // Without this check a build that lost attributes would let the loops below pass while testing
    // little or nothing.
    ASSERT_GE(p->AttributeCount(), 9);
    // Quoting on and off with three cases gives six combinations, each with a writer of its own so
    // that no setting carries over.
    for (const bool quote : {true, false})
        for (const TTagCase attrCase : {tcLowerCase, tcUpperCase, tcNormal}) {
            THTMLWriter w(&builder.DOM());
            w.SetQuoteAttrValues(quote);
            w.SetAttrCase(attrCase);
            for (const IPtr<IDOMNode>& a : *p->Get_Attributes()) {
                const QByteArray expected = w.GetAttributeString(a, false).toUtf8();
                // The writer's output grows with each attribute, so its size beforehand marks
                // where this attribute's bytes begin.
                const qsizetype before = w.OutputBytes().size();
                EXPECT_EQ(w.WriteAttribute(a, false), int(expected.size())) << a->Name().toStdString();
                EXPECT_EQ(w.OutputBytes().mid(before), expected) << a->Name().toStdString();
            }
        }
    THTMLWriter w(&builder.DOM());
    // A writer left at its defaults lowers attribute names and quotes bare values: Lang=fr becomes
    // lang="fr". It also writes the proprietary KEST_X, unlike the formatter, which drops such
    // attributes unless told otherwise.
    EXPECT_EQ(w.GetOutput(), QByteArray("<p lang=\"fr\" title='x y' class=\"a b\" nowrap data-x=\"\u00e9t\u00e9\" "
                                        "alt=\"&lt;\u20ac&gt;\" on=\"f('x')\" kest_x=\"1\" v=\"\" w=''>t</p>"));
    // Proprietary names in any case, and names that only start alike.
    const struct {
        // U+212A is the Kelvin sign, which folds to "k", so the prefix must be compared by Unicode
        // folding and not by ASCII letters alone. "kest" and "designer" lack the character that
        // ends the prefix, and "data-kest_" has the prefix in the wrong place.
        const char16_t* name;
        bool proprietary;
    } names[] = {
        {u"kest_wsp", true}, {u"KEST_Tagcase", true}, {u"Designer:x", true},  {u"\u212Aest_x", true}, {u"kest", false},
        {u"kestx", false},   {u"designer", false},    {u"data-kest_", false}, {u"", false},           {u"id", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(THTMLWriter::IsProprietaryAttr(QString::fromUtf16(n.name)), n.proprietary)
            << QString::fromUtf16(n.name).toStdString();
}

// Asks for the whole output again while it is being written. The override runs when the walk
// reaches a text node, so the markup must contain one, here the "x" in p.
class Reentrant : public THTMLWriter {
public:
    using THTMLWriter::THTMLWriter;
    int WriteTextTag(const IPtr<IDOMNode>&) override { return int(GetOutput().size()); }
};

TEST_F(BuilderTest, TheWriterRefusesARecursiveCallAndWalksDeepTrees)
{
    build(QStringLiteral("<p>x"));
    Reentrant r(&builder.DOM());
    try {
        r.GetOutput();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Recursive call to THTMLWriter.Output"));
    }
    EXPECT_THROW(r.GetOutput(), Exception) << "and again: the flag was cleared";
    QString deep;
    // No div is closed, so each one nests in the one before, 50000 levels down. The writer must
    // get through without a stack frame for each level, and its text equals the input because it
    // adds no close tags.
    for (int i = 0; i < 50000; ++i) deep += QStringLiteral("<div>");
    build(deep);
    EXPECT_EQ(builder.Text(), deep);
}

} // namespace

namespace {

TEST_F(BuilderTest, TheServerControlValidator)
{
    // Only ids on asp: elements are collected, without their quotes, and the name matches as "id"
    // or "ID". A self-closed control counts as closed. In the fourth case the unclosed panel makes
    // the page invalid, and neither its own id nor that of the button after it is listed; only
    // "a", met before it, remains.
    const struct {
        const char* markup;
        bool valid;
        QStringList ids;
    } cases[] = {
        {"<p id=a>x</p>", true, {}},
        {"<asp:Button id='go' runat=\"server\"/>", true, {"go"}},
        {"<asp:Label ID=\"a\"></asp:Label><p id=b><asp:Button id=c />", true, {"a", "c"}},
        {"<asp:Label id=a></asp:Label><asp:Panel id=p><asp:Button id=c />", false, {"a"}},
        // A control's ids in their order, before those of the controls inside it.
        {"<asp:Panel id=p runat=server ID=q><asp:Button id=c /></asp:Panel>", true, {"p", "q", "c"}},
    };
    for (const auto& c : cases) {
        build(QString::fromUtf8(c.markup), QStringLiteral("page.aspx"));
        TASPNETValidator v(&builder.DOM());
        EXPECT_EQ(v.Validate(), c.valid) << c.markup;
        QStringList ids;
        for (const TNodeIDItem& item : v.IDList()) {
            ids << item.ID;
            // Each entry pairs the id with the node that carries it, so the p with id=b must never
            // turn up here.
            EXPECT_TRUE(item.Node->Name().startsWith(u"asp:")) << c.markup;
        }
        EXPECT_EQ(ids, c.ids) << c.markup;
        // Asked after Validate, this gives the same verdict that Validate returned.
        EXPECT_EQ(v.IsValidASPMarkup(), c.valid) << c.markup;
    }
    THTMLAccessibilityValidator quiet(&builder.DOM());
    // Nothing is compared here: the walk only has to run to its end over the last page built
    // above.
    quiet.WalkDOM();
}

TEST_F(BuilderTest, TheCloseTagFixupGivesBackDroppedCloseTags)
{
    // From the browser: elements that had close tags in the source carry
    // kest_closetagfmt; the browser dropped some of their close tags.
    build(QStringLiteral("<div kest_closetagfmt=\".\"><p kest_closetagfmt=\"%0A\">a\r\n<b kest_closetagfmt=\".\">x</b>"
                         "<i>y</div><span kest_closetagfmt=\".\">z"));
    // Checked before the repair to show that building and writing do not supply the missing "</p>"
    // and "</span>" themselves, so the difference below is the fixup's work.
    EXPECT_EQ(builder.Text(),
              QStringLiteral("<div kest_closetagfmt=\".\"><p kest_closetagfmt=\"%0A\">a\r\n"
                             "<b kest_closetagfmt=\".\">x</b><i>y</div><span kest_closetagfmt=\".\">z"));
    TDOMCloseTagFixup fixup(&builder.DOM());
    // The walk changes the document itself. "</p>" goes in after p and so ahead of "</div>", and
    // "</span>" follows span at the end of the page. The b already has its close tag and gets no
    // second one.
    fixup.WalkDOM();
    EXPECT_EQ(builder.Text(),
              QStringLiteral("<div kest_closetagfmt=\".\"><p kest_closetagfmt=\"%0A\">a\r\n"
                             "<b kest_closetagfmt=\".\">x</b><i>y</p></div><span kest_closetagfmt=\".\">z</span>"));
    EXPECT_TRUE(at({2})->Get_Closed());
    // The added close tag is a full node: linked to its opening node and numbered in its parent's
    // list, where div is 0, "</div>" 1, span 2 and the new node 3.
    EXPECT_EQ(at({3})->Get_OpeningNode().get(), at({2}).get());
    EXPECT_EQ(at({3})->Get_ChildIndex(), 3);
    // Inside p the text is 0, b is 1, "</b>" is 2 and i is 3. The i carries no kest_closetagfmt,
    // so nothing says that it had a close tag.
    EXPECT_FALSE(at({0, 0, 3})->Get_Closed()) << "no marker: left alone";
    EXPECT_EQ(at({0, 0, 3})->Name(), QStringLiteral("i"));
    // A text that ends the element loses its final CR LF.
    build(QStringLiteral("<p kest_closetagfmt=\".\">a\r\n"));
    TDOMCloseTagFixup(&builder.DOM()).WalkDOM();
    EXPECT_EQ(builder.Text(), QStringLiteral("<p kest_closetagfmt=\".\">a</p>"));
}

} // namespace

#include "webpagedesigner/HTMLUtil.h"

namespace {

TEST_F(BuilderTest, TheTraceWalkerLogsEveryNodeButTheRoot)
{
    build(QStringLiteral("<div id=\"a\"><!-- note -->text</div><br>"));
    // The message handler is a plain function pointer, so its lambda cannot capture a local
    // variable. A static one can be reached without capturing, and it is pointed at this run's
    // list before the handler is installed.
    static QStringList* lines = nullptr;
    QStringList captured;
    lines = &captured;
    // Debug messages of this category must be switched on before the walk, or the handler might
    // never see them.
    QLoggingCategory::setFilterRules(QStringLiteral("kx.webpagedesigner.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& Context, const QString& Msg) {
            // The handler receives the messages of the whole process, so those of other categories
            // are passed over to keep the captured list exact.
            if (QByteArrayView(Context.category) == "kx.webpagedesigner") lines->append(Msg);
        });
    THTMLFormatterEx trace(&builder.DOM());
    trace.WalkDOM();
    // The former handler is put back before the captured list goes out of scope; otherwise a later
    // message would be appended through a pointer to a destroyed list.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // The closing ">" follows a comment's "-->" as well.
    EXPECT_EQ(captured, (QStringList{"<div>", "id=\"a\"", "<!-- note -->>", "<text>", "</div>", "<br>"}));
}

TEST(HTMLUtil, ServerPageExtensions)
{
    // The extension is expected with its leading dot and matches in any mix of case.
    for (const char* e : {".aspx", ".MASTER", ".Ascx", ".ashx", ".asmx", ".asax"})
        EXPECT_TRUE(IsASPMarkupFileExt(QString::fromLatin1(e))) << e;
    // The whole extension has to match: "aspx" has no dot, ".asp" is only the beginning of a
    // listed one and ".aspx.bak" goes on after it. An empty extension is answered with false.
    for (const char* e : {"aspx", ".html", ".asp", "", ".aspx.bak"})
        EXPECT_FALSE(IsASPMarkupFileExt(QString::fromLatin1(e))) << e;
}

} // namespace
