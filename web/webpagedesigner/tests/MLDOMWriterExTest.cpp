// Writing markup back from the browser: the markers replayed, what the
// browser added left out, and the load and write-back roads taken in turn
// (without the browser in between).
#include "BuilderFixture.h"

#include "webpagedesigner/MLDOMUtils.h"

namespace {

class WriterExTest : public BuilderTest {
protected:
    // The load road (encode with formatting, plain writer), then the
    // write-back road (decode, THTMLWriterEx with whitespace decoding).
    QString roundTrip(const QString& Source, const QString& File = QStringLiteral("page.aspx"))
    {
        builder.SetDOMEncoding(deEncode);
        builder.SetPreserveFormatting(true);
        builder.BuildDOM(Source, File);
        loaded = builder.Text();
        TMLDOMBuilder back;
        back.SetMLSymbolManager(&manager);
        back.SetDOMEncoding(deDecode);
        back.BuildDOM(loaded, File);
        THTMLWriterEx w(&back.DOM());
        w.SetDecodeWhitespace(true);
        return QString::fromUtf8(w.GetOutput());
    }
    QString writeBack(const QString& FromBrowser, bool Decode = true)
    {
        builder.SetDOMEncoding(deDecode);
        builder.SetPreserveFormatting(false);
        builder.BuildDOM(FromBrowser, QStringLiteral("page.html"));
        THTMLWriterEx w(&builder.DOM());
        w.SetDecodeWhitespace(Decode);
        const QString out = QString::fromUtf8(w.GetOutput());
        caret = w.CaretPos();
        return out;
    }
    QString loaded;
    int caret = -1;
};

TEST_F(WriterExTest, EachConstructComesBackExactly)
{
    serverPage();
    const char* constructs[] = {
        "<div>\n  <p>a</p>\n\n\t<p>b</p>\n</div>",
        "<p\n   id=\"x\"  class='y'\ttitle=\"z\" >t</p>",
        "<DIV><Span>x</Span></DIV>",
        "<ul><li>one<li>two</ul>",
        "<table><tbody><tr><td>x</td></tr></tbody></table>",
        "<p><% if (a) { %>x<% } %></p>",
        "<body><%@ Register tagprefix=\"uc\" tagname=\"Box\" %>\n<p>x</p></body>",
        "<p><%-- <% x %> --%></p>",
        "<div><!--[if IE]><p>old</p><![endif]--></div>",
        "<#item a=\"1\">t</#item>",
        "<p>a<br />b<img src=\"x.png\" /></p>",
        // A processing instruction keeps the end it was read with.
        "<?xml version=\"1.0\"?><p>a</p>",
        "<?pi text/><p>a</p>",
        "<?><?x a=\">\"?><?"
        "?><p>a</p>",
        // A quote inside a name opens no value: the directive's "/>" is
        // before its "%>", so it is server script, not a tag.
        "x<%@ Page Lugs\" href=\"b.html\" />\n <link rel=\"c %>h<p>t</p>",
        // A "<" inside a tag name is part of the name, as the browser reads
        // it.
        "<p>a<v<?>x</v<?>y</p>",
        "<p><b<c d=\"1\">x</b<c></p>",
        // Any character but a blank, "/", ">" or "=" starts an attribute
        // name where the browser reads one, "<" too.
        "<div *showIf=\"x\" (click)=\"f()\" @submit=\"g\" :href=\"u\" [a]=\"b\" 1x=\"c\">t</div>",
        "<b <i>x</b>y",
        // "</" before a mark is a comment to the browser, with no server
        // block inside; "<%-" opens one, and a server comment runs to its
        // "--%>".
        "a</<%>b<p>c</p>",
        "<p><%- x %></p>",
        "<p><%--%><i>--%>x</p>",
        "<%@ Page \"%>t<p>x</p>",
    };
    for (const char* c : constructs) {
        const QString source = QString::fromUtf8(c);
        const QString first = roundTrip(source);
        EXPECT_EQ(first, source) << c << "\nloaded: " << loaded.toStdString();
        EXPECT_EQ(roundTrip(first), first) << c << ": a second round trip";
    }
}

TEST_F(WriterExTest, WhatTheBrowserAddedIsLeftOut)
{
    // Elements from the source carry their markers; the browser's own
    // tbody and generator meta element carry none.
    const QString src = QStringLiteral(" kest_wsp=\".\" kest_tagcase=\"%1\" kest_closetagfmt=\".\"");
    EXPECT_EQ(writeBack(QStringLiteral("<table%1><tbody><tr%2><td%3>x</td></tr></tbody></table>")
                            .arg(src.arg("table"), src.arg("tr"), src.arg("td"))),
              QStringLiteral("<table><tr><td>x</td></tr></table>"));
    EXPECT_EQ(writeBack(QStringLiteral(
                            "<table%1><tbody%2 kest_preservetbody=\"true\"><tr%3><td%4>x</td></tr></tbody></table>")
                            .arg(src.arg("table"), src.arg("tbody"), src.arg("tr"), src.arg("td"))),
              QStringLiteral("<table><tbody><tr><td>x</td></tr></tbody></table>"));
    EXPECT_EQ(
        writeBack(
            QStringLiteral("<head%1><meta name=\"GENERATOR\" content=\"MSHTML 6.0\"></head>").arg(src.arg("head"))),
        QStringLiteral("<head></head>"));
    EXPECT_EQ(writeBack(QStringLiteral("<p kest_wsp=\".\">ab<kest_caretpos></kest_caretpos>cd</p>")),
              QStringLiteral("<p>abcd</p>"));
    EXPECT_EQ(caret, 5);
}

TEST_F(WriterExTest, AttributesInTheRecordedOrderWithTheirWhitespace)
{
    EXPECT_EQ(writeBack(QStringLiteral("<p kest_wsp=\".\" class=\"b\" added=\"n\" id=\"a\" "
                                       "kest_attrinfo=\"'%0A++id','+class'\">x</p>")),
              QStringLiteral("<p\n  id=\"a\" class=\"b\" added=\"n\">x</p>"));
    EXPECT_EQ(
        writeBack(QStringLiteral("<td kest_wsp=\".\" nowrap=\"true\" kest_attrinfo=\"'+nowrap'\">x</td>"
                                 "<option kest_wsp=\".\" selected=\"true\" kest_attrinfo=\"'+selected'\">o</option>")),
        QStringLiteral("<td nowrap>x</td><option selected>o</option>"));
}

TEST_F(WriterExTest, ClosingTagsLineBreaksAndBadMarkers)
{
    // A close tag the browser dropped comes back; the line breaks recorded
    // for a text go before its close tag.
    EXPECT_EQ(
        writeBack(QStringLiteral("<div kest_wsp=\".\" kest_closetagfmt=\"%0A\"><p kest_wsp=\".\" kest_tagcase=\"P\" "
                                 "kest_closetagfmt=\".\" kest_linebreak=\"2\">t</p>")),
        QStringLiteral("<div><P>t\r\n\r\n</P></div>"));
    // Markers whose values are no whitespace (quotes, commas, a damaged
    // escape) are dropped and the element formatted.
    for (const char* bad : {"%ZZ", "a,b", "%0", "x%22"}) {
        const QString out = writeBack(
            QStringLiteral("<div kest_wsp=\".\"><p kest_wsp=\"%1\">t</p></div>").arg(QString::fromLatin1(bad)));
        EXPECT_EQ(out, QStringLiteral("<div>\r\n  <p>t</p>\r\n</div>")) << bad;
    }
    // An end tag the source left out stays out, unless the element's text
    // runs to its own end tag only: then what is written after it (the
    // page's end tags) would become its text.
    const QString p = writeBack(QStringLiteral("<div kest_wsp=\".\"><p kest_wsp=\".\" kest_tagcase=\"P\">t</p></div>"));
    EXPECT_TRUE(p.startsWith(u"<div><P>t") && !p.contains(u"</p>", Qt::CaseInsensitive)) << qPrintable(p);
    // Text the browser moved out of a table's start to follow the table
    // before it would go inside that one without its end tag.
    const QString tables =
        writeBack(QStringLiteral("<table kest_wsp=\".\" kest_tagcase=\"table\"><tbody><tr><td kest_wsp=\".\" "
                                 "kest_tagcase=\"td\">e</td></tr></tbody></table>&gt;<table kest_wsp=\".\" "
                                 "kest_tagcase=\"table\"></table>"));
    EXPECT_TRUE(tables.contains(QStringLiteral("</table>&gt;<table>"))) << qPrintable(tables);
    EXPECT_FALSE(tables.endsWith(QStringLiteral("</table>"))) << qPrintable(tables);
    // An element too; a table's start ends the one before as it stands.
    const QString moved =
        writeBack(QStringLiteral("<table kest_wsp=\".\" kest_tagcase=\"table\"><tbody><tr><td kest_wsp=\".\" "
                                 "kest_tagcase=\"td\">e</td></tr></tbody></table><b kest_wsp=\".\" "
                                 "kest_tagcase=\"b\">y</b><table kest_wsp=\".\" kest_tagcase=\"table\"></table>"
                                 "<table kest_wsp=\".\" kest_tagcase=\"table\"></table>"));
    EXPECT_TRUE(moved.contains(QStringLiteral("</table><b>y<table><table>"))) << qPrintable(moved);
    for (const char* raw :
         {"textarea", "script", "style", "title", "iframe", "xmp", "noembed", "noframes", "noscript"}) {
        const QString name = QString::fromLatin1(raw);
        const QString out =
            writeBack(QStringLiteral("<div kest_wsp=\".\"><%1 kest_wsp=\".\" kest_tagcase=\"%1\"></%1></div>")
                          .arg(name.toUpper()));
        EXPECT_TRUE(out.startsWith(QStringLiteral("<div><%1></%2>").arg(name.toUpper(), name))) << qPrintable(out);
    }
    // The browser hands over a character of a reference such as "&#8;"
    // bare: a control character that a reader does not take as white
    // space goes back as a reference where the text reads references, and
    // bare where it is raw text.
    EXPECT_EQ(writeBack(QStringLiteral("<p kest_wsp=\".\">a\u0008b\u001F\u007F\tc\u0085</p>")),
              QStringLiteral("<p>a&#8;b&#31;&#127;\tc\u0085</p>"));
    EXPECT_EQ(writeBack(QStringLiteral("<textarea kest_wsp=\".\">\u0001</textarea>")),
              QStringLiteral("<textarea>&#1;</textarea>"));
    EXPECT_EQ(writeBack(QStringLiteral("<script kest_wsp=\".\">a\u0008</script>")),
              QStringLiteral("<script>a\u0008</script>"));
    const QString server =
        writeBack(QStringLiteral("<asp:Label kest_wsp=\".\"><b kest_wsp=\".\">a\u0008</b></asp:Label>"));
    EXPECT_TRUE(server.contains(u"a&#8;") && !server.contains(u'\u0008')) << qPrintable(server);
    // Without whitespace decoding the markers stay attributes and the
    // elements are written plainly.
    EXPECT_EQ(writeBack(QStringLiteral("<p kest_wsp=\"%0A\">t</p>"), false),
              QStringLiteral("<p kest_wsp=\"%0A\">t</p>"));
}

} // namespace

namespace {

TEST_F(WriterExTest, TheTagEditorsWriterFormatsCloseTagsAndKeepsAnAuthorsTbody)
{
    builder.SetDOMEncoding(deEncode);
    builder.SetPreserveFormatting(true);
    builder.BuildDOM(
        QStringLiteral("<table><tbody><tr><td>x</td></tr></tbody></table><table><tr><td>y</td></tr></table>"),
        QStringLiteral("page.html"));
    THTMLTagEditorWriter w(&builder.DOM());
    const QString out = QString::fromUtf8(w.GetOutput());
    EXPECT_EQ(out.count(QStringLiteral("</tbody>")), 1) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("<tbody")), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("</table>")));
    EXPECT_EQ(w.NodeIndex(), 0);
    EXPECT_EQ(w.ReplacementDOM(), nullptr);
}

} // namespace
