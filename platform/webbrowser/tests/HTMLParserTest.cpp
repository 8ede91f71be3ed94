// Parsing into the document tree, the kept-markup rules, both dialects of
// serialization, and the bad inputs.
#include "webbrowser/HTMLDom.h"
#include "webbrowser/HTMLStyle.h"
#include "webbrowser/HTMLTags.h"
#include "webbrowser/HTMLWriter.h"

#include "WebBrowserTestSupport.h"

#include <gtest/gtest.h>

using namespace kx::web;

namespace {
QString bodyHTML(const QString& html, THTMLDialect dialect)
{
    auto doc = loadDocument("<body>" + html, dialect);
    return doc->body() ? doc->body()->innerHTML() : QString();
}
} // namespace

TEST(HTMLParser, KeptMarkupAndDialects)
{
    struct Case {
        const char* input;
        const char* legacy; // body's innerHTML in the legacy form
        const char* html5;  // and in the HTML5 form
    };
    const Case cases[] = {
        // Server script in its three forms stays whole, also in a table.
        {"<p>a<% x = 1 %>b</p>", "<P>a<% x = 1 %>b</P>", "<p>a<% x = 1 %>b</p>"},
        {"<%@ Page Language=\"C#\" %><div></div>", "<%@ Page Language=\"C#\" %><DIV></DIV>",
         "<%@ Page Language=\"C#\" %><div></div>"},
        {"<%-- a %> b --%>", "<%-- a %> b --%>", "<%-- a %> b --%>"},
        {"<table><% for %><tr><td>1</td></tr></table>", "<TABLE><% for %><TBODY><TR><TD>1</TABLE>",
         "<table><% for %><tbody><tr><td>1</td></tr></tbody></table>"},
        // Server script inside a value stays in the value.
        {"<a href=\"<%= u %>\">x</a>", "<A href=\"<%= u %>\">x</A>", "<a href=\"<%= u %>\">x</a>"},
        {"<asp:Label Text='<%# Eval(\"x\") %>' />", "<asp:Label Text='<%# Eval(\"x\") %>' />",
         "<asp:Label Text=\"<%# Eval(&quot;x&quot;) %>\" />"},
        // Self-closed prefixed and kest_ elements: siblings stay siblings.
        {"<asp:Label ID=\"L\" runat=\"server\" />after", "<asp:Label ID=L runat=server />after",
         "<asp:Label ID=\"L\" runat=\"server\" />after"},
        {"<kest_caretpos/>x<b>y</b>", "<KEST_CARETPOS />x<B>y</B>", "<kest_caretpos />x<b>y</b>"},
        // Prefixed names keep prefix and case; a prefixed element with content.
        {"<MyNs:Panel Width=2><span>x</span></MyNs:Panel>", "<MyNs:Panel Width=2><SPAN>x</SPAN></MyNs:Panel>",
         "<MyNs:Panel Width=\"2\"><span>x</span></MyNs:Panel>"},
        // Unknown attributes keep their order; comments verbatim.
        {"<div zeta=1 alpha=2 mid=\"a b\"></div>", "<DIV zeta=1 alpha=2 mid=\"a b\"></DIV>",
         "<div zeta=\"1\" alpha=\"2\" mid=\"a b\"></div>"},
        {"<!--[* if IE]> x <![endif]--><!-- a -- b -->", "<!--[* if IE]> x <![endif]--><!-- a -- b -->",
         "<!--[* if IE]> x <![endif]--><!-- a -- b -->"},
        // Optional end tags: dropped only where the rules allow.
        {"<ul><li>a</li><li>b</li></ul><p>x</p><span>y</span>", "<UL><LI>a<LI>b</UL><P>x</P><SPAN>y</SPAN>",
         "<ul><li>a</li><li>b</li></ul><p>x</p><span>y</span>"},
        {"<p>x</p><div></div>", "<P>x<DIV></DIV>", "<p>x</p><div></div>"},
        // Values and text escaped; empty values bare in the legacy form.
        {"<input checked value='a\"b&amp;'>&lt;&amp;&nbsp;", "<INPUT checked value=\"a&quot;b&amp;\">&lt;&amp;&nbsp;",
         "<input checked=\"\" value=\"a&quot;b&amp;\">&lt;&amp;&nbsp;"},
        {"<pre>\n\nx</pre>", "<PRE>\n\nx</PRE>", "<pre>\n\nx</pre>"},
        // Text before a form's end tag stays in the form; noscript is markup
        // (no script runs).
        {"<nav><form>x\n</form>\n</nav>", "<NAV><FORM>x\n</FORM>\n</NAV>", "<nav><form>x\n</form>\n</nav>"},
        {"<noscript><p>n</p></noscript>", "<NOSCRIPT><P>n</P></NOSCRIPT>", "<noscript><p>n</p></noscript>"},
        {"<script>if (a < b && c) {}</script>", "<SCRIPT>if (a < b && c) {}</SCRIPT>",
         "<script>if (a < b && c) {}</script>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bodyHTML(QString::fromUtf8(c.input), hdLegacy), QString::fromUtf8(c.legacy)) << c.input;
        EXPECT_EQ(bodyHTML(QString::fromUtf8(c.input), hdHTML5), QString::fromUtf8(c.html5)) << c.input;
    }
}

TEST(HTMLParser, ServerScriptAndFormEndsAnywhereInThePage)
{
    // The scan copies the page only around what it replaces: at its very
    // start and end, one after another, and with nothing to replace.
    const char* const pages[] = {
        "<% a %>",
        "<% a %><p>x</p>",
        "<p>x</p><% b %>",
        "<% a %><% b %>x<%-- c --%>",
        "<form>x</form><% c %><form>y</form>",
        "<form></form>",
        "<p>x</p><textarea>&lt;% no %&gt;</textarea><!-- y --><div></div>",
        "x",
        "",
    };
    for (const char* page : pages)
        EXPECT_EQ(bodyHTML(QString::fromUtf8(page), hdHTML5), QString::fromUtf8(page)) << page;
    // The tree builder reads the page in UTF-8 with the replacements made as
    // it is encoded: text of every encoded length on both sides of them
    // comes through, and a lone surrogate reads as "?" wherever it is.
    const QString wide =
        QString::fromUtf8("z\xc3\xa9<% a %>\xe4\xb8\xad\xf0\x9f\x98\x80<form>\xc3\x9f</form>\xf0\x9f\x98\x80");
    EXPECT_EQ(bodyHTML(wide, hdHTML5), wide);
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("<% b %>") + QChar(0xDC00)
                         + QStringLiteral("<form></form>") + QChar(0xD83D);
    EXPECT_EQ(bodyHTML(lone, hdHTML5), QStringLiteral("a?<% b %>?<form></form>?"));
    // A quote in a tag's name opens no value: the "<%" in the value that
    // follows is no server script.
    const QString named = bodyHTML(QStringLiteral("<b><x=\"0 1\">a</x=\"0></b><i title=\"a><%x\">t</i>"), hdLegacy);
    EXPECT_TRUE(named.contains(QStringLiteral("title=\"a><%x\""))) << qPrintable(named);
    EXPECT_FALSE(bodyHTML(named, hdLegacy).isNull());
}

TEST(HTMLParser, PrefixedElementNamesAndNodes)
{
    auto doc = loadDocument("<body><asp:TextBox id=t1 RunAt=server /><!--c--><% s %></body>");
    auto* body = doc->body();
    ASSERT_TRUE(body);
    ASSERT_EQ(body->childNodes().size(), 3u);
    auto* tb = static_cast<THTMLElement*>(body->childNodes()[0].get());
    EXPECT_EQ(tb->tagName(), "TextBox");
    EXPECT_EQ(tb->scopeName(), "asp");
    EXPECT_TRUE(tb->selfClosing());
    EXPECT_EQ(tb->attributes()[1].name, "RunAt");
    EXPECT_EQ(body->childNodes()[1]->nodeType(), ntComment);
    EXPECT_EQ(body->childNodes()[2]->nodeType(), ntServerScript);
    EXPECT_EQ(body->childNodes()[2]->nodeValue(), "<% s %>");
    EXPECT_EQ(body->tagName(), "BODY");
    EXPECT_EQ(body->scopeName(), "HTML");
    // A self-closed element that gains a child is written with an end tag.
    tb->appendChild(doc->createTextNode("x"));
    EXPECT_EQ(tb->outerHTML(), "<asp:TextBox id=t1 RunAt=server>x</asp:TextBox>");
}

TEST(HTMLParser, LegacyDocumentForm)
{
    auto doc = loadDocument("<!DOCTYPE html><html><head><title lang=en id=t>T &amp; U</title></head>"
                            "<body><p>x</body></html>");
    const QString legacy = doc->documentElement()->outerHTML();
    EXPECT_EQ(legacy, "<HTML><HEAD><TITLE>T &amp; U</TITLE>" + THTMLWriter::generatorMeta()
                          + "</HEAD><BODY><P>x</P></BODY></HTML>");
    EXPECT_TRUE(legacy.contains("<META name=GENERATOR content=\"MSHTML "));
    doc->setDialect(hdHTML5);
    EXPECT_EQ(THTMLWriter::write(doc.get(), hdHTML5, true),
              "<!DOCTYPE html><html><head><title lang=\"en\" id=\"t\">T &amp; U</title></head>"
              "<body><p>x</p></body></html>");
    // A page that has a generator meta element keeps it and gets no second.
    auto withMeta = loadDocument("<head><meta name=generator content=\"x\"></head>");
    EXPECT_EQ(withMeta->documentElement()->outerHTML().count("GENERATOR", Qt::CaseInsensitive), 1);
    EXPECT_EQ(doc->title(), "T & U");
}

TEST(HTMLParser, SerializationReadAndWritten)
{
    auto doc = loadDocument("<body><div id=a>one<b>two</b></div></body>");
    auto* div = doc->getElementsByTagName("div").front();
    EXPECT_EQ(div->innerText(), "onetwo");
    EXPECT_EQ(div->setInnerHTML("<i>x</i><% y %>"), S_OK);
    EXPECT_EQ(div->innerHTML(), "<I>x</I><% y %>");
    div->setInnerText("l1\nl2 <b>");
    EXPECT_EQ(div->innerHTML(), "l1<BR>l2 &lt;b&gt;");
    EXPECT_EQ(div->innerText(), "l1\r\nl2 <b>");
    EXPECT_EQ(div->setOuterHTML("<p>new</p><p>two</p>"), S_OK);
    EXPECT_EQ(doc->body()->innerHTML(), "<P>new<P>two</P>");
    EXPECT_EQ(doc->body()->setInnerHTML("<% unterminated"), E_INVALIDARG);
    EXPECT_EQ(doc->body()->innerHTML(), "<P>new<P>two</P>");
    // Fragments parse in their context: cells into a row.
    doc = loadDocument("<table><tr id=r></tr></table>");
    auto* row = doc->getElementsByTagName("tr").front();
    EXPECT_EQ(row->setInnerHTML("<td>1<td>2"), S_OK);
    EXPECT_EQ(row->children().size(), 2u);
}

// Text set into an element whose content is text (a text area, a title,
// script) stays text: its line breaks stay line breaks, in the markup and
// when that markup is read again, and nothing in it becomes markup.
TEST(HTMLParser, TextSetIntoATextElementKeepsItsLineBreaks)
{
    struct Case {
        const char* page;
        const char* tag;
        const char* typed;
        const char* inner;    // its innerHTML afterwards
        const char* readBack; // innerText of the same element in the page read again
    };
    const Case cases[] = {
        {"<body><textarea>old</textarea></body>", "textarea", "l1\r\nl2 </textarea><b>&amp;\n",
         "l1\nl2 &lt;/textarea&gt;&lt;b&gt;&amp;amp;\n", "l1\nl2 </textarea><b>&amp;\n"},
        // A leading line break survives the parser's dropping of one.
        {"<body><textarea></textarea></body>", "textarea", "\nfirst", "\nfirst", "\nfirst"},
        {"<head><title>old</title></head>", "title", "a\nb <i>", "a\nb &lt;i&gt;", "a\nb <i>"},
        {"<body><script>old</script></body>", "script", "if (a < b)\n  f();", "if (a < b)\n  f();",
         "if (a < b)\n  f();"},
        {"<body><textarea>old</textarea></body>", "textarea", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto doc = loadDocument(c.page);
        THTMLElement* e = doc->getElementsByTagName(c.tag).front();
        e->setInnerText(QString::fromUtf8(c.typed));
        EXPECT_EQ(e->innerHTML(), QString::fromUtf8(c.inner));
        EXPECT_TRUE(e->getElementsByTagName("br").empty());
        auto again = loadDocument(doc->documentElement()->outerHTML());
        const auto found = again->getElementsByTagName(c.tag);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front()->innerText(), QString::fromUtf8(c.readBack));
        EXPECT_TRUE(again->getElementsByTagName("b").empty());
    }
}

TEST(HTMLParser, StreamsAndBadInput)
{
    struct Case {
        QByteArray bytes;
        HRESULT code;
        const char* bodyHTML; // after a successful load
    };
    const QString utf16Text = QString::fromUtf8("<html><body><p>\u00e9\U0001F600</p></body></html>");
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (QChar c : utf16Text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    const Case cases[] = {
        {le, S_OK, "<P>\u00e9\U0001F600</P>"},
        {be, S_OK, "<P>\u00e9\U0001F600</P>"},
        {QByteArray("\xEF\xBB\xBF<p>\xC3\xA9</p>"), S_OK, "<P>\u00e9</P>"},
        {QByteArray("<p>\xC3\xA9</p>"), S_OK, "<P>\u00e9</P>"},
        // NUL bytes become U+FFFD in text and are dropped where the parser drops them.
        {QByteArray("<p>a\0b</p>", 10), S_OK, "<P>ab</P>"},
        {QByteArray("<p>\xC3\x28</p>"), E_NO_UNICODE_TRANSLATION, nullptr},
        {QByteArray("\xFF\xFE<\0p\0>\0\0\xD8", 10), E_NO_UNICODE_TRANSLATION, nullptr},
        {QByteArray("\xFF\xFE<\0", 5), E_NO_UNICODE_TRANSLATION, nullptr},
        {QByteArray("<p><% Response.Write(1) </p>"), E_INVALIDARG, nullptr},
        {QByteArray("<p><%-- note %></p>"), E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        auto doc = loadDocument("<p>before</p>");
        QString error;
        EXPECT_EQ(doc->loadFromBytes(c.bytes, &error), c.code) << c.bytes.toHex().toStdString();
        if (c.bodyHTML) {
            EXPECT_EQ(doc->body()->innerHTML(), QString::fromUtf8(c.bodyHTML));
        } else {
            EXPECT_FALSE(error.isEmpty());
            // The document is left as it was.
            EXPECT_EQ(doc->body()->innerHTML(), "<P>before</P>");
        }
    }
}

TEST(HTMLParser, TextOfAnyMixOfCharactersReadsAsItsUtf8)
{
    // The page is handed to the tree builder as UTF-8, runs of ASCII taken
    // several units at a time: every character after a run of any length,
    // also where the scan replaced something before it (a form's end), reads
    // back as QString::toUtf8 encodes it (a lone surrogate as "?").
    const QString odd[] = {
        QString::fromUtf8("\u00e9"),
        QString::fromUtf8("\u20ac"),
        QString::fromUtf8("\U0001F600"),
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        QString(QChar(0xD800)) + QChar(u'x'),
        QString::fromUtf8("\u00e9\u20ac"),
    };
    for (const bool splice : {false, true}) {
        for (int run = 0; run <= 18; ++run) {
            for (const QString& c : odd) {
                for (const bool atEnd : {false, true}) {
                    const QString text =
                        QString(run, QChar(u'a')) + c + (atEnd ? QString() : QStringLiteral("bcdefghijk"));
                    const QString page = (splice ? QStringLiteral("<form></form>") : QString()) + "<p>" + text;
                    auto doc = loadDocument(page);
                    auto ps = doc->getElementsByTagName("p");
                    ASSERT_EQ(ps.size(), 1u) << page.toStdString();
                    ASSERT_EQ(ps.front()->childNodes().size(), 1u) << page.toStdString();
                    EXPECT_EQ(ps.front()->firstChild()->nodeValue(), QString::fromUtf8(text.toUtf8()))
                        << "run " << run << " splice " << splice << " " << text.toUtf8().toHex().toStdString();
                }
            }
        }
    }
}

TEST(HTMLParser, DeepAndWideDocuments)
{
    // 100,000 nested elements: refused before the tree builder, with a clear error.
    auto doc = loadDocument("<p>kept</p>");
    QString deep;
    for (int i = 0; i < 100000; ++i) deep += "<div>";
    QString error;
    EXPECT_EQ(doc->loadHTML(deep, &error), E_NESTING_TOO_DEEP);
    EXPECT_TRUE(error.contains("deeper")) << error.toStdString();
    EXPECT_EQ(doc->body()->innerHTML(), "<P>kept</P>");
    // Many unclosed list items and paragraphs do not deepen the tree.
    QString items = "<ul>";
    for (int i = 0; i < 20000; ++i) items += "<li>x<p>y";
    EXPECT_EQ(doc->loadHTML(items, &error), S_OK) << error.toStdString();
    EXPECT_EQ(doc->getElementsByTagName("li").size(), 20000u);

    // 10,000 attributes on one element, in order.
    QString wide = "<p";
    for (int i = 0; i < 10000; ++i) wide += QString(" a%1=%1").arg(i);
    doc = loadDocument(wide + ">");
    auto* p = doc->getElementsByTagName("p").front();
    ASSERT_EQ(p->attributes().size(), 10000u);
    EXPECT_EQ(p->attributes()[9999].name, "a9999");
    EXPECT_EQ(p->getAttribute("a5000", 2).toString(), "5000");
    EXPECT_TRUE(p->outerHTML().endsWith(" a9999=9999></P>"));

    // A tree 100,000 deep built through the DOM: written, copied, undone
    // and destroyed without recursing.
    doc = loadDocument("<body></body>");
    std::vector<THTMLChange> journal;
    doc->setRecorder([&journal](THTMLChange&& c) { journal.push_back(std::move(c)); });
    THTMLNode* at = doc->body();
    for (int i = 0; i < 100000; ++i) {
        auto e = doc->createElement("span");
        ASSERT_EQ(at->appendChild(e), S_OK);
        at = e.get();
    }
    EXPECT_EQ(at->depth(), 100002);
    const QString html = doc->body()->innerHTML();
    EXPECT_EQ(html.size(), 100000 * int(sizeof("<SPAN></SPAN>") - 1));
    auto copy = doc->body()->cloneNode(true);
    EXPECT_EQ(copy->childNodes().size(), 1u);
    doc->replay([&] {
        for (auto it = journal.rbegin(); it != journal.rend(); ++it) it->undo();
    });
    EXPECT_TRUE(doc->body()->childNodes().empty());
    journal.clear();
    copy.reset();
    doc.reset();
}

TEST(HTMLParser, TagNamesInAnyCaseAndScript)
{
    // The scan counts depth by name in any case: void elements and list
    // items written in capitals do not deepen the tree, divisions do.
    auto doc = loadDocument("<p>kept</p>");
    QString error;
    QString flat;
    for (int i = 0; i < 5000; ++i) flat += "<BR><Li>x<IMG src=a><P>y";
    EXPECT_EQ(doc->loadHTML(flat, &error), S_OK) << error.toStdString();
    EXPECT_EQ(doc->getElementsByTagName("br").size(), 5000u);
    QString deep;
    for (int i = 0; i < 5000; ++i) deep += "<DiV>";
    EXPECT_EQ(doc->loadHTML(deep, &error), E_NESTING_TOO_DEEP);

    // Names written by the legacy form in capitals, by the HTML5 form as
    // parsed; a name outside ASCII too.
    const struct {
        const char* input;
        const char* legacy;
        const char* html5;
    } cases[] = {
        {"<Span Id=a>x</sPAN>", "<SPAN id=a>x</SPAN>", "<span id=\"a\">x</span>"},
        {"<X\u00e9lan>x</X\u00e9lan>", "<X\u00c9LAN>x</X\u00c9LAN>", "<x\u00e9lan>x</x\u00e9lan>"},
        {"<TEXTAREA>a <b> c</TEXTAREA>", "<TEXTAREA>a &lt;b&gt; c</TEXTAREA>", "<textarea>a &lt;b&gt; c</textarea>"},
        {"<x-y:z>t</x-y:z><!--c--><hr>", "<x-y:z>t</x-y:z><!--c--><HR>", "<x-y:z>t</x-y:z><!--c--><hr>"},
        {"<asp:Label Text='say \"hi\"' />", "<asp:Label Text='say \"hi\"' />",
         "<asp:Label Text=\"say &quot;hi&quot;\" />"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bodyHTML(QString::fromUtf8(c.input), hdLegacy), QString::fromUtf8(c.legacy)) << c.input;
        EXPECT_EQ(bodyHTML(QString::fromUtf8(c.input), hdHTML5), QString::fromUtf8(c.html5)) << c.input;
    }
}

TEST(HTMLParser, TheScanReadsAValueOnlyAfterEqualsAndSelfClosingOutsideIt)
{
    // The scan counts depth with each tag read up to its ">": a quote opens
    // a value only after "=" (white space and further "=" between), and a
    // "/" closes a prefixed or kest_ element only outside a value.  Each
    // tag 5,000 times: a self-closed one takes no level, another one does.
    const struct {
        const char* tag;
        HRESULT code;
    } cases[] = {
        {"<asp:x a=\"v/\" />", S_OK},
        {"<asp:x a=\"v/\">", E_NESTING_TOO_DEEP},
        {"<asp:x a = 'v>' />", S_OK},
        {"<asp:x a= = \"v\" />", S_OK},
        {"<asp:x a=\"v\"/>", S_OK},
        {"<kest_x b=c/>", S_OK},
        {"<KEST_x b='/>'>", E_NESTING_TOO_DEEP},
        {"<asp:x \"a=/\">", E_NESTING_TOO_DEEP},
        {"<div a=\"/>\">", E_NESTING_TOO_DEEP},
        {"<div/>", E_NESTING_TOO_DEEP},
    };
    for (const auto& c : cases) {
        QString page;
        for (int i = 0; i < 5000; ++i) page += QString::fromUtf8(c.tag);
        auto doc = THTMLDocument::create();
        QString error;
        EXPECT_EQ(doc->loadHTML(page, &error), c.code) << c.tag << " " << error.toStdString();
    }
}

TEST(HTMLParser, ElementsByTagNameInAnyCase)
{
    auto doc = loadDocument("<body><textarea>a</textarea><p><TEXTAREA>b</TEXTAREA></p><asp:Box>c</asp:Box>"
                            "<X\u00e9lan>d</X\u00e9lan><!--e--><Span>f</Span></body>");
    const struct {
        const char* name;
        std::size_t found;
    } cases[] = {
        {"textarea", 2}, {"TEXTAREA", 2},   {"TextArea", 2},   {"asp:box", 1},   {"ASP:BOX", 1},
        {"box", 1},      {"x\u00e9lan", 1}, {"X\u00c9LAN", 1}, {"\u00e9lan", 0}, {"span", 1},
        {"p", 1},        {"text", 0},       {"*", 9},          {"", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc->getElementsByTagName(QString::fromUtf8(c.name)).size(), c.found) << c.name;
    const auto areas = doc->body()->getElementsByTagName("TextArea");
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0]->innerText(), "a");
    EXPECT_EQ(areas[1]->innerText(), "b");
    EXPECT_EQ(doc->all().size(), doc->getElementsByTagName("*").size());
}

TEST(HTMLParser, TagIds)
{
    EXPECT_EQ(THTMLTags::tagId("TABLE"), TAGID_TABLE);
    EXPECT_EQ(THTMLTags::tagId("!"), TAGID_COMMENT_RAW);
    EXPECT_EQ(int(TAGID_COMMENT_RAW), 25);
    EXPECT_EQ(THTMLTags::tagId("asp:Label"), TAGID_GENERIC);
    EXPECT_EQ(THTMLTags::tagId("nonesuch"), TAGID_UNKNOWN);
    EXPECT_EQ(THTMLTags::tagName(TAGID_INPUT), "input");
    for (int id = TAGID_A; id < TAGID_COUNT; ++id) {
        const QString name = THTMLTags::tagName(TElementTagId(id));
        if (!name.isEmpty()) {
            EXPECT_EQ(THTMLTags::tagId(name), id) << name.toStdString();
        }
    }
}
