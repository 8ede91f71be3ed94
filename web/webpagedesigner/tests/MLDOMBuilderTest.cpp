// The document builder over HTML 4.01 Transitional (the default schema of a
// ".html" page): the tree it builds, its reports and their codes, the
// formatting markers, the marker encoding, and its build forms.
#include "BuilderFixture.h"

#include "rtl/Exceptions.h"

#include <QBuffer>
#include <QStringEncoder>

namespace {

TEST_F(BuilderTest, AnEmptyTextIsTheRootAlone)
{
    EXPECT_EQ(build(QString()), ParserContext(pcNone));
    EXPECT_EQ(builder.DOM().Root()->ChildCount(), 0);
    EXPECT_EQ(builder.CurrentNode().get(), builder.DOM().Root().get());
    EXPECT_EQ(builder.Errors(), 0);
}

TEST_F(BuilderTest, TreesOfElementsTextAndTheOtherKinds)
{
    const struct {
        const char* markup;
        const char* tree;
    } cases[] = {
        {"<p>a<p>b", "DOCUMENT[p[\"a\"],p[\"b\"]]"},
        {"<ul><li>a<li>b</ul>", "DOCUMENT[ul[li[\"a\"],li[\"b\"]],/ul]"},
        {"<div><b>x</div>", "DOCUMENT[div[b[\"x\"]],/div]"},
        {"<p>a</span>b", "DOCUMENT[p[\"a\",/span,\"b\"]]"},
        {"<b>x</b>", "DOCUMENT[b[\"x\"],/b]"},
        {"<br><img src=a>", "DOCUMENT[br,img]"},
        {"<p>a <!-- c --> <%= x %></p>", "DOCUMENT[p[\"a \",! c ,%= x ],/p]"},
        {"<?xml version=\"1.0\"?><p>", "DOCUMENT[?xml version=\"1.0\",p]"},
        {"<pre>  a\n  b</pre>", "DOCUMENT[pre[\"  a\n  b\"],/pre]"},
        {"<td>x</dt>y", "DOCUMENT[td[\"x\",/dt,\"y\"]]"},
        {"<table><tr><td><p>x<td>y</table>", "DOCUMENT[table[tr[td[p[\"x\"]],td[\"y\"]]],/table]"},
        {"<dl><dt>a<dd>b</dl>", "DOCUMENT[dl[dt[\"a\"],dd[\"b\"]],/dl]"},
        // Read as the browser control reads them: the content of these is
        // text up to the element's own end tag, kept as it stands.
        {"<iframe><b c=\"d\">x</b>\n  y</iframe>", "DOCUMENT[iframe[\"<b c=\"d\">x</b>\n  y\"],/iframe]"},
        {"<xmp><p>a</xmp><p>b", "DOCUMENT[xmp[\"<p>a\"],/xmp,p[\"b\"]]"},
        {"<noembed><i>a</i></noembed>", "DOCUMENT[noembed[\"<i>a</i>\"],/noembed]"},
        {"<noframes><i>a</i></noframes>", "DOCUMENT[noframes[\"<i>a</i>\"],/noframes]"},
        {"<title><b>t</b></title>", "DOCUMENT[title[\"<b>t</b>\"],/title]"},
        {"<iframe><p>open", "DOCUMENT[iframe[\"<p>open\"]]"},
        // An instruction ends at its first ">", quoted or not.
        {"<?x a=\">\"?><p>", "DOCUMENT[?x a=\",\"\"?>\",p]"},
        // So does a document type.
        {"<!DOCTYPE x \"a><p>b\">", "DOCUMENT[<!DOCTYPE>,p[\"b\">\"]]"},
    };
    for (const auto& c : cases) {
        build(QString::fromUtf8(c.markup));
        EXPECT_EQ(shape(builder.DOM().Root()), QString::fromUtf8(c.tree)) << c.markup;
    }
    build(QStringLiteral("<b>x</b>"));
    const IPtr<IDOMNode> b = at({0}), close = at({1});
    EXPECT_TRUE(b->Get_Closed());
    EXPECT_EQ(close->Get_OpeningNode().get(), b.get());
    EXPECT_EQ(b->Get_OffsetStart(), 0);
    EXPECT_EQ(b->Get_OffsetEnd(), 3);
    EXPECT_EQ(close->Get_OffsetStart(), 4);
    // The processing instruction is kept as an XML node.
    build(QStringLiteral("<?xml version=\"1.0\"?><p>"));
    EXPECT_EQ(at({0})->Get_NodeType(), ntXML);
    EXPECT_FALSE(at({0})->Get_Closed());
}

TEST_F(BuilderTest, EveryCodeWithItsMessage)
{
    builder.SetGenerateWarnings(true);
    const struct {
        const char* markup;
        int code;
        const char* message;
        const char* file = "page.html";
    } cases[] = {
        {"<p align=left align=right>", 1, "Duplicate attribute 'align' found on tag <p>"},
        {"<p bogus=1>", 2, "Tag 'P' does not support attribute 'bogus' within the active schema"},
        {"<p align=sideways>", 4, "Unknown attribute value: align=sideways"},
        {"<p runat=client>", 4, "Unknown attribute value: runat=client"},
        {"<p design_time_lock=\"maybe\">", 4, "Unknown attribute value: design_time_lock=\"maybe\""},
        {"<p ms_positioning=flowlayout design_time_lock=True runat=\"server\" id=a>", 0, ""},
        {"<asp:Label runat=server>x</asp:Label>", 8, "runat=\"server\" control missing ID attribute", "page.aspx"},
        {"<blink>", 16, "The element <blink> is not supported within the active schema"},
        {"<p>x</blink>", 16, "The element </blink> is not supported within the active schema"},
        {"<div><b>x</div>", 64, "Missing </B> before </div>"},
        {"<b", 64, "Missing closing </DOCUMENT> tag"},
        {"<script>x", 64, "Missing closing </script> tag"},
        {"<b><div>x</div></b>", 128, "According to the schema 'div' element should not nested within a 'B' element"},
        {"<p>x</ul>", 512, "Unexpected </ul> tag found"},
        {"<p title=\"x>", 1024, "Unterminated quoted string found"},
        {"<p><% x", 4096, "Unclosed server script found"},
        {"<p><!-- x", 8192, "Unclosed comment found"},
        {"<p id=a><b id=\"a\">", 16384, "Duplicate ID '\"a\"' found"},
        {"<asp:Label runat=server id=l Text>", 32768, "No attribute value specified: Text", "page.aspx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        build(QString::fromUtf8(c.markup), QString::fromUtf8(c.file));
        if (c.code == 0) {
            EXPECT_EQ(messages(), QStringList()) << "values the builder knows";
            continue;
        }
        EXPECT_TRUE(messages().contains(QString::fromUtf8(c.message))) << messages().join(u'|').toStdString();
        EXPECT_TRUE(builder.Errors() & c.code) << builder.Errors();
    }
    // Errors is the bit set of everything reported since the reset.
    build(QStringLiteral("<p bogus=1 align=sideways></ul>"));
    EXPECT_EQ(builder.Errors(), 2 | 4 | 512);
    build(QStringLiteral("<p>"));
    EXPECT_EQ(builder.Errors(), 0);
}

TEST_F(BuilderTest, AServerControlWhoseSchemaHasRunatNeedsIt)
{
    serverPage();
    IPtr<THTMLTag> control(new THTMLTag(QStringLiteral("asp:Gauge"), -1, &manager));
    control->AddAttribute(IPtr<IOTAMLTagAttribute>(new THTMLAttribute(QStringLiteral("runat"), -1)));
    control->AddAttribute(IPtr<IOTAMLTagAttribute>(new THTMLAttribute(QStringLiteral("id"), -1)));
    manager.RegisterTag(IPtr<IOTAMLTag>(control.get()));
    manager.GetTagFromHashList(QStringLiteral("body"))->AddTag(IPtr<IOTAMLTag>(control.get()));
    builder.SetGenerateWarnings(true);
    build(QStringLiteral("<body><asp:Gauge id=g></asp:Gauge><asp:Gauge id=h runat=server/></body>"),
          QStringLiteral("page.aspx"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Missing 'runat' server attribute: asp:Gauge")});
    EXPECT_EQ(builder.Errors(), meMissingRunat);
}

TEST_F(BuilderTest, NamesAreComparedNotOnlyTheirHashes)
{
    builder.SetGenerateWarnings(true);
    // "td" and "dt" share a hash: the cell is not closed by </dt>.
    build(QStringLiteral("<table><tr><td>x</dt></table>"));
    const IPtr<IDOMNode> td = at({0, 0, 0});
    ASSERT_TRUE(td);
    EXPECT_EQ(td->Name(), QStringLiteral("td"));
    EXPECT_FALSE(td->Get_Closed());
    EXPECT_TRUE(messages().contains(QStringLiteral("Unexpected </dt> tag found")));
    // "id" and "scrolling" share a hash: no duplicate ID from scrolling.
    build(QStringLiteral("<iframe scrolling=\"no\"></iframe><iframe scrolling=\"no\"></iframe>"));
    EXPECT_FALSE(builder.Errors() & meDuplicateID) << messages().join(u'|').toStdString();
    EXPECT_EQ(*builder.IDList(), QStringList());
    // "div" and "vid" share a hash: a vid is no repeated div (which would
    // close the one before); a strike still ends a head, whose close tag may
    // be left out.
    build(QStringLiteral("<div><vid>x</vid></div><head><strike>x</strike>"));
    EXPECT_EQ(shape(builder.DOM().Root()),
              QStringLiteral("DOCUMENT[div[vid[\"x\"],/vid],/div,head,strike[\"x\"],/strike]"));
    // ids are collected without their quotes, in order.
    build(QStringLiteral("<p id='b'><p id=\"a\">"));
    EXPECT_EQ(*builder.IDList(), (QStringList{"a", "b"}));
}

TEST_F(BuilderTest, MissingCloseTagsAreReportedOnlyWhereTheSchemaWantsThem)
{
    builder.SetGenerateWarnings(true);
    // Skipping an open b reports it and leaves it open; skipping a p (whose
    // close tag may be left out) reports nothing.
    build(QStringLiteral("<div><b>x</div>"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Missing </B> before </div>")});
    EXPECT_FALSE(at({0, 0})->Get_Closed());
    EXPECT_TRUE(at({0})->Get_Closed());
    EXPECT_EQ(reports.first().node.get(), at({0, 0}).get());
    build(QStringLiteral("<div><p>x</div>"));
    EXPECT_EQ(messages(), QStringList());
    // A stray close tag closes nothing and passes nothing.
    build(QStringLiteral("<div><b>x</ul></b></div>"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Unexpected </ul> tag found")});
    // Orphans: only with warnings or with orphan detection.
    builder.SetGenerateWarnings(false);
    build(QStringLiteral("<p>x</ul>"));
    EXPECT_EQ(builder.Errors(), 0);
    EXPECT_EQ(shape(builder.DOM().Root()), QStringLiteral("DOCUMENT[p[\"x\",/ul]]"));
    EXPECT_FALSE(at({0, 1})->Get_OpeningNode());
    builder.SetDetectOrphanedCloseTags(true);
    build(QStringLiteral("<p>x</ul>"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Unexpected </ul> tag found")});
    EXPECT_EQ(builder.CurrentNode()->Name(), QStringLiteral("p"));
    // Inside a prefixed element an orphan is not reported.
    build(QStringLiteral("<x:panel></ul></x:panel>"));
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(BuilderTest, WhiteSpaceBecomesMarkersWithPreservedFormatting)
{
    build(QStringLiteral("<div>\n  <p>x</p>\n</div>"));
    EXPECT_EQ(value(at({0, 0}), "kest_wsp"), QStringLiteral("<none>")) << "dropped without formatting";
    builder.SetPreserveFormatting(true);
    builder.SetDOMEncoding(deEncode);
    build(QStringLiteral("<DIV>\n  <p>x</p>\n</div><br/>"));
    const IPtr<IDOMNode> div = at({0}), p = at({0, 0});
    EXPECT_EQ(value(p, "kest_wsp"), QStringLiteral("%0A++"));
    EXPECT_EQ(value(div, "kest_wsp"), QStringLiteral("."));
    EXPECT_EQ(value(div, "kest_tagcase"), QStringLiteral("DIV"));
    EXPECT_EQ(value(p, "kest_tagcase"), QStringLiteral("p"));
    EXPECT_EQ(value(div, "kest_closetagfmt"), QStringLiteral("%0A"));
    EXPECT_EQ(value(p, "kest_closetagfmt"), QStringLiteral(".")) << "its last child is text";
    EXPECT_EQ(value(at({2}), "kest_singleline"), QStringLiteral("true"));
    // A tbody of the author's, and attributes whose whitespace is recorded
    // in order.
    build(QStringLiteral("<table><TBODY\n  id=a\tclass=\"b\"  title='t'></table>"));
    const IPtr<IDOMNode> tbody = at({0, 0});
    EXPECT_EQ(value(tbody, "kest_preservetbody"), QStringLiteral("true"));
    EXPECT_EQ(value(tbody, "kest_attrinfo"), QStringLiteral("\"'%0A++id','%09class','++title'\""));
}

// A page that itself writes a name of the designer's markers would have it
// taken for the designer's own on the load road (its text dropped,
// whitespace made up, elements renamed): the build says so and reports the
// name.  Text that only mentions one, and the markup that comes back
// holding them, are built as always.
TEST_F(BuilderTest, APageWritingTheDesignersMarkerNamesIsNotEncoded)
{
    builder.SetPreserveFormatting(true);
    builder.SetDOMEncoding(deEncode);
    const struct {
        const char* markup;
        const char* name;
    } cases[] = {
        {"<p kest_wsp=\"%0A%ZZ+\">x</p>", "kest_wsp"},
        {"<p Kest_TagCase>x</p>", "Kest_TagCase"},
        {"<p>x<KEST_ENCODED42 KEST_ENCODEDNAME42=\"*%\">y</KEST_ENCODED42></p>", "KEST_ENCODEDNAME42"},
        {"<p>x<KEST_ENCODED42>y</p>", "KEST_ENCODED42"},
        {"<p><kest_directive/>x</p>", "kest_directive"},
        {"<p>x</kest_whitespace></p>", "kest_whitespace"},
        {"<p data-kest_x=1>x</p>", "data-kest_x"},
        // Beside other letters, and where a letter folds to one of the name's.
        {"<p x\xc3\xa9KEST_a=1>x</p>", "x\xc3\xa9KEST_a"},
        {"<p data-\xe2\x84\xaa"
         "est_a=1>x</p>",
         "data-\xe2\x84\xaa"
         "est_a"},
        {"<p data-ke\xc5\xbft_a=1>x</p>", "data-ke\xc5\xbft_a"},
        {"<p title=\"kest_wsp\">kest_wsp <!-- kest_tagcase --></p>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        QStringList reported;
        const TParserContext result = build(QString::fromUtf8(c.markup));
        builder.ReportErrors(
            [&reported](TMLDOMBuilder*, const QString& Msg, const IPtr<IDOMNode>&) { reported << Msg; });
        if (!c.name) {
            EXPECT_EQ(result, ParserContext(pcNone));
            EXPECT_EQ(reported, QStringList());
            continue;
        }
        EXPECT_EQ(result, TParserContext(ParserContext(pcNone) | kPageWritesDesignerMarkers));
        EXPECT_EQ(reported,
                  QStringList{QStringLiteral("The page writes '%1', a name the designer keeps for its own use")
                                  .arg(QString::fromUtf8(c.name))});
        EXPECT_TRUE(builder.Errors() & meDesignerMarkerInPage);
    }
    // The write-back's decoding reads the markers as the designer's.
    builder.SetDOMEncoding(deDecode);
    EXPECT_EQ(build(QStringLiteral("<p kest_wsp=\"%0A\" kest_tagcase=P>x</p>")), ParserContext(pcNone));
    EXPECT_EQ(builder.Errors() & meDesignerMarkerInPage, 0);
}

TEST_F(BuilderTest, TheCaptureReadsTheSourceBytes)
{
    // Offsets are UTF-8 byte offsets: what comes after non-ASCII text is
    // read at the right place.
    builder.SetPreserveFormatting(true);
    build(QStringLiteral("<p title=\"\u00e9\u00e9\u00e9\u4e2d\"  \n lang=fr>\u00e9<b  id=x>"));
    EXPECT_EQ(value(at({0}), "kest_attrinfo"), QStringLiteral("\"'+title','++%0A+lang'\""));
    EXPECT_EQ(value(at({0}), "title"), QStringLiteral("\"\u00e9\u00e9\u00e9\u4e2d\""));
    EXPECT_EQ(value(at({0, 1}), "kest_attrinfo"), QStringLiteral("\"'++id'\""));
    // Without a text source (the producer form) nothing is captured.
    QBuffer b;
    b.setData("<p  id=x>");
    b.open(QIODevice::ReadOnly);
    builder.BuildDOM(IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, "page.html")));
    EXPECT_EQ(value(at({0}), "kest_attrinfo"), QStringLiteral("<none>"));
    EXPECT_EQ(value(at({0}), "kest_tagcase"), QStringLiteral("p"));
}

// Attribute values as written, quotes included, in UTF-8.
TEST_F(BuilderTest, AttributeValuesKeepTheirQuotesAndBytes)
{
    builder.SetPreserveFormatting(true);
    build(QStringLiteral("<p a=\"\u00e9\u4e2d\" b='x' c=y e=\"\" f='' g=\"it's\" h='say \"x\"' d>"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a", "\"\xc3\xa9\xe4\xb8\xad\""},
        {"b", "'x'"},
        {"c", "y"},
        {"d", ""},
        {"e", "\"\""},
        {"f", "''"},
        {"g", "\"it's\""},
        {"h", "'say \"x\"'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IPtr<IDOMNode> a;
        ASSERT_GE(at({0})->FindAttribute(QString::fromLatin1(c.name), a), 0);
        EXPECT_EQ(a->Get_NodeValue(), c.bytes);
    }
    EXPECT_EQ(value(at({0}), "kest_attrinfo"), QStringLiteral("\"'+a','+b','+c','+e','+f','+g','+h','+d'\""));
}

TEST_F(BuilderTest, TableCellsSwapAlignValues)
{
    build(QStringLiteral("<table><tr><td align='middle' valign=\"center\">x<th align=middle>"));
    EXPECT_EQ(value(at({0, 0, 0}), "align"), QStringLiteral("'center'"));
    EXPECT_EQ(value(at({0, 0, 0}), "valign"), QStringLiteral("\"middle\""));
    EXPECT_EQ(value(at({0, 0, 1}), "align"), QStringLiteral("middle")) << "only in td";
}

TEST_F(BuilderTest, PlainTextIsEncodedLineByLine)
{
    builder.SetPreserveFormatting(true);
    build(QStringLiteral("<p>one\n   two\n\tthree\r\n\r\nfour\n\n</p>"));
    const IPtr<IDOMNode> p = at({0});
    // Each line but the last keeps a blank after its last word (the next
    // lines lose their leading blanks, so without it "one" and "two" ran
    // together).
    EXPECT_EQ(shape(p), QStringLiteral("p[\"one \",\"two \",\"three \",\"\",\"four\"]"));
    EXPECT_EQ(value(p, "kest_linebreak"), QStringLiteral("2")) << "the line breaks that end the text";
    build(QStringLiteral("<p>one</p>"));
    EXPECT_EQ(value(at({0}), "kest_linebreak"), QStringLiteral("<none>")) << "none: nothing recorded";
    build(QStringLiteral("<p>a\r<br>b\r\n</p>"));
    EXPECT_EQ(value(at({0}), "kest_linebreak"), QStringLiteral("1")) << "one marker, from the last text";
    int markers = 0;
    for (const IPtr<IDOMNode>& a : *at({0})->Get_Attributes()) markers += a->Name() == u"kest_linebreak";
    EXPECT_EQ(markers, 1);
    // Continued lines lose their leading blanks, all but the last: kept as
    // the designer has it.  A line keeps a closing blank unless the next
    // line brings its own (only the last does), so no words run together.
    build(QStringLiteral("<p>a\n  b\n  c</p>"));
    EXPECT_EQ(shape(at({0})), QStringLiteral("p[\"a \",\"b\",\"  c\"]"));
    build(QStringLiteral("<p>a\nb\n\tc</p>"));
    EXPECT_EQ(shape(at({0})), QStringLiteral("p[\"a \",\"b\",\"\tc\"]"));
    // Raw elements keep their text whole.
    build(QStringLiteral("<pre>a\n  b</pre><textarea> x\n y</textarea>"));
    EXPECT_EQ(shape(at({0})), QStringLiteral("pre[\"a\n  b\"]"));
    EXPECT_EQ(shape(at({2})), QStringLiteral("textarea[\" x\n y\"]"));
}

TEST_F(BuilderTest, WhiteSpaceBeforeCommentsAndServerScriptBecomesAnElement)
{
    builder.SetPreserveFormatting(true);
    builder.SetDOMEncoding(deEncode);
    build(QStringLiteral("<p><b>x</b>\n  <!-- c --> <% s %></p>"));
    EXPECT_EQ(shape(at({0})), QStringLiteral("p[b[\"x\"],/b,kest_whitespace,! c ,kest_whitespace,\"\n\",% s ]"));
    EXPECT_EQ(value(at({0, 2}), "kest_wsp"), QStringLiteral("%0A++"));
    EXPECT_EQ(value(at({0, 2}), "kest_nowrap"), QStringLiteral("true"));
    EXPECT_EQ(value(at({0, 4}), "kest_wsp"), QStringLiteral("+"));
}

TEST_F(BuilderTest, MarkerEncodingAndDecoding)
{
    serverPage();
    builder.SetDOMEncoding(deEncode);
    const QString page = QStringLiteral("<%@ Page Language=\"C#\" %><body><!--[if IE]>x<![endif]--><#item a=1>t</#item>"
                                        "<%-- <% x %> <%= y %> --%><%@ Register tagprefix=\"uc\" tagname=\"Box\" %>"
                                        "<uc:Box></uc:Box></body>");
    build(page, QStringLiteral("page.aspx"));
    EXPECT_EQ(shape(builder.DOM().Root()),
              // The close tag is renamed with its element: a browser reads "</#item>" as a comment.
              QStringLiteral(
                  "DOCUMENT[@ Page,body[![*if IE]>x<![endif],KEST_ENCODED42[\"t\"],/KEST_ENCODED42,"
                  "%-- <kest_enc% x %kest_enc> <kest_enc%= y %kest_enc> --,kest_directive,uc:Box,/uc:Box],/body]"));
    EXPECT_EQ(builder.EncodeCount(), 3);
    EXPECT_EQ(value(at({1, 1}), "KEST_ENCODEDNAME42"), QStringLiteral("#item"));
    EXPECT_EQ(value(at({1, 4}), "kest_dirattr"), QStringLiteral("@ Register"));
    EXPECT_EQ(value(at({1, 4}), "tagprefix"), QStringLiteral("\"uc\""));
    EXPECT_EQ(builder.UserControls(), QStringList{QStringLiteral("uc:Box")});
    EXPECT_TRUE(builder.IsASPNETTypeTag(QStringLiteral("UC:box")));
    EXPECT_FALSE(builder.IsASPNETTypeTag(QStringLiteral("uc:Other")));
    EXPECT_TRUE(builder.IsASPNETTypeTag(QStringLiteral("asp:Button")));

    // Decoding every encoded node gives the names of a plain build back.
    QStringList encoded;
    std::function<void(const IPtr<IDOMNode>&)> decodeAll = [&](const IPtr<IDOMNode>& n) {
        builder.DecodeNode(n);
        if (n->Get_Children())
            for (const IPtr<IDOMNode>& c : *n->Get_Children()) decodeAll(c);
    };
    decodeAll(builder.DOM().Root());
    EXPECT_EQ(builder.EncodeCount(), 6);
    const QString decoded = shape(builder.DOM().Root());
    EXPECT_EQ(value(at({1, 1}), "KEST_ENCODEDNAME42"), QStringLiteral("<none>"));
    builder.SetDOMEncoding(deNone);
    build(page, QStringLiteral("page.aspx"));
    EXPECT_EQ(decoded,
              shape(builder.DOM().Root()).replace(QStringLiteral("@ Register"), QStringLiteral("kest_directive")));
    // The directive marker read back: a directive again.
    builder.SetDOMEncoding(deDecode);
    build(QStringLiteral("<body><kest_directive kest_dirattr=\"@ Register\" tagprefix=\"x\"/></body>"), "page.aspx");
    EXPECT_EQ(shape(builder.DOM().Root()), QStringLiteral("DOCUMENT[body[@ Register],/body]"));
    EXPECT_EQ(at({0, 0})->Get_TagType(), ttDirective);
    EXPECT_EQ(value(at({0, 0}), "kest_dirattr"), QStringLiteral("<none>"));
    EXPECT_TRUE(builder.TagPrefixes().contains(QStringLiteral("x")));
    EXPECT_TRUE(builder.TagPrefixes().contains(QStringLiteral("asp")));
}

TEST_F(BuilderTest, StructureOnlyBuildsElementsAndOnlyTheirMarkers)
{
    builder.SetPreserveFormatting(true);
    builder.SetStructureOnly(true);
    EXPECT_FALSE(builder.PreserveFormatting());
    builder.SetPreserveFormatting(true);
    build(QStringLiteral("<div>\n <!-- c --><table><tbody  id=a>x</tbody></table><br/></div>"));
    EXPECT_EQ(shape(builder.DOM().Root()), QStringLiteral("DOCUMENT[div[table[tbody],br]]"));
    const IPtr<IDOMNode> tbody = at({0, 0, 0});
    EXPECT_EQ(value(tbody, "kest_preservetbody"), QStringLiteral("true"));
    EXPECT_EQ(value(tbody, "kest_wsp"), QStringLiteral("."));
    EXPECT_EQ(value(tbody, "kest_attrinfo"), QStringLiteral("<none>"));
    EXPECT_EQ(value(at({0})->Get_Children()->last(), "kest_singleline"), QStringLiteral("true"));
    EXPECT_EQ(value(at({0}), "kest_closetagfmt"), QStringLiteral("<none>"));
}

TEST_F(BuilderTest, ResetsBetweenBuildsAndTagPrefixDiscovery)
{
    serverPage();
    builder.SetAutoNameSpaceDiscovery(true);
    build(QStringLiteral("<my:Thing/><%@ Register tagprefix=\"q\" %>"), QStringLiteral("page.aspx"));
    EXPECT_EQ(builder.TagPrefixes(), (QStringList{"asp", "my", "q"}));
    build(QStringLiteral("<p>"));
    EXPECT_EQ(builder.TagPrefixes(), QStringList{QStringLiteral("asp")});
    builder.SetGenerateWarnings(true);
    EXPECT_TRUE(builder.IDList());
    builder.SetGenerateWarnings(false);
    EXPECT_FALSE(builder.IDList());
}

TEST_F(BuilderTest, TheBuildForms)
{
    const QString page = QStringLiteral("<p title=x>\u00e9<b>y</b>");
    const QString expected = QStringLiteral("DOCUMENT[p[\"\u00e9\",b[\"y\"],/b]]");
    builder.SetPreserveFormatting(true);
    // A stream with a UTF-16 byte-order mark is read as its UTF-8 text.
    for (QStringConverter::Encoding e :
         {QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
        QBuffer b;
        b.setData(enc(page));
        b.open(QIODevice::ReadOnly);
        EXPECT_EQ(builder.BuildDOM(&b, QStringLiteral("page.html")), ParserContext(pcNone));
        EXPECT_EQ(shape(builder.DOM().Root()), expected) << int(e);
        EXPECT_EQ(value(at({0}), "kest_attrinfo"), QStringLiteral("\"'+title'\"")) << int(e);
    }
    auto buffer = kx::openEditor(QStringLiteral("/w/page.html"), page);
    EXPECT_EQ(builder.BuildDOM(buffer->GetTopView()), ParserContext(pcNone));
    EXPECT_EQ(shape(builder.DOM().Root()), expected);
    EXPECT_EQ(value(at({0}), "kest_attrinfo"), QStringLiteral("\"'+title'\""));
    IPtr<IOTASourceEditor> editor(new TSourceEditor(buffer));
    EXPECT_EQ(builder.BuildDOM(editor), ParserContext(pcNone));
    EXPECT_EQ(shape(builder.DOM().Root()), expected);
    EXPECT_EQ(builder.BuildDOM(IPtr<IMLBufferProducer>(new TMLBufferProducer(buffer->GetTopView(), 0))),
              ParserContext(pcNone));
    EXPECT_EQ(shape(builder.DOM().Root()), expected);
    // Null sources do nothing; the context set of an unclosed comment.
    kx::closeEditor(buffer);
    EXPECT_EQ(builder.BuildDOM(IPtr<IOTAEditView>()), 0);
    EXPECT_EQ(builder.BuildDOM(IPtr<IOTASourceEditor>()), 0);
    EXPECT_EQ(builder.BuildDOM(IPtr<IMLBufferProducer>()), 0);
    EXPECT_EQ(builder.BuildDOM(static_cast<QIODevice*>(nullptr), QString()), 0);
    EXPECT_EQ(build(QStringLiteral("<p><!-- x")), ParserContext(pcNone) | ParserContext(pcHTMLComment));
}

TEST_F(BuilderTest, ADoctypeThatChangesTheSchemaRebuildsOnce)
{
    // The strict DTD has no "center": after the restart the schema is the
    // strict one, and the tree is the whole page again.
    builder.SetGenerateWarnings(true);
    int opens = 0;
    builder.SetOnElementCallback([&](TMLDOMBuilder*, const IPtr<IOTAMLMarkupPos>&, TTagType T, int, int, bool&) {
        if (T == ttOpen) ++opens;
    });
    build(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<center>x</center>"));
    EXPECT_EQ(opens, 2) << "built twice";
    EXPECT_EQ(shape(builder.DOM().Root()), QStringLiteral("DOCUMENT[<!DOCTYPE>,center[\"x\"],/center]"));
    EXPECT_TRUE(messages().contains(QStringLiteral("The element <center> is not supported within the active schema")));
    opens = 0;
    build(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<center>x</center>"));
    EXPECT_EQ(opens, 1) << "the schema stays";
}

TEST_F(BuilderTest, TheBuilderIsUnregisteredAlsoWhenTheParseRaises)
{
    EXPECT_THROW(
        {
            TMLDOMBuilder alone;
            alone.BuildDOM(QStringLiteral("<p>"), QStringLiteral("a.html"));
        },
        Exception);
    try {
        TMLDOMBuilder alone;
        alone.BuildDOM(QStringLiteral("<p>"), QStringLiteral("a.html"));
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("MLSymbolManager must be assigned"));
    }
    builder.SetOnElementCallback([](TMLDOMBuilder*, const IPtr<IOTAMLMarkupPos>&, TTagType T, int, int, bool&) {
        if (T == ttClose) throw Exception(QStringLiteral("stop"));
    });
    EXPECT_THROW(build(QStringLiteral("<p>a</p><b>")), Exception);
    const QString before = shape(builder.DOM().Root());
    // A parse of the parser alone no longer reaches the builder.
    QBuffer b;
    b.setData("<div><i>");
    b.open(QIODevice::ReadOnly);
    manager.Parser()->Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, "a.html")),
                            nullptr);
    EXPECT_EQ(shape(builder.DOM().Root()), before);
    builder.SetOnElementCallback(nullptr);
    build(QStringLiteral("<p>a</p><b>"));
    EXPECT_EQ(shape(builder.DOM().Root()), QStringLiteral("DOCUMENT[p[\"a\"],/p,b]"));
}

TEST_F(BuilderTest, ReportsGoToTheReceiverAskedFor)
{
    build(QStringLiteral("<p><!-- x"));
    EXPECT_EQ(messages(), QStringList()) << "no warnings, no end-of-parse reports";
    QStringList mine;
    builder.ReportErrors([&](TMLDOMBuilder*, const QString& M, const IPtr<IDOMNode>&) { mine << M; });
    EXPECT_EQ(mine, QStringList{QStringLiteral("Unclosed comment found")});
    EXPECT_EQ(builder.Errors(), meUnclosedComment);
}

} // namespace

namespace {

TEST_F(BuilderTest, DeepTrees)
{
    builder.SetGenerateWarnings(true);
    builder.SetPreserveFormatting(true);
    builder.SetDOMEncoding(deEncode);
    // 100,000 nested elements, some prefixed: built, checked and freed
    // without recursion.
    QString deep;
    for (int i = 0; i < 100000; ++i) deep += i % 1000 == 0 ? QStringLiteral("<x:a>") : QStringLiteral("<div>");
    build(deep);
    int depth = 0;
    for (IPtr<IDOMNode> n = builder.DOM().Root(); n->ChildCount() > 0; n = n->Get_Children()->first()) ++depth;
    EXPECT_EQ(depth, 100000);
    EXPECT_EQ(builder.CurrentNode()->Get_Level(), 100000);
}

TEST_F(BuilderTest, ManyAttributes)
{
    builder.SetGenerateWarnings(true);
    builder.SetPreserveFormatting(true);
    // 10,000 attributes on one element, one of them twice.
    QString many = QStringLiteral("<p");
    for (int i = 0; i < 10000; ++i) many += QStringLiteral(" a%1=%1").arg(i);
    build(many + QStringLiteral(" A7=x>"));
    EXPECT_EQ(at({0})->AttributeCount(), 10001 + 3) << "with its attribute record, letter case and whitespace markers";
    EXPECT_EQ(messages().count(QStringLiteral("Duplicate attribute 'A7' found on tag <p>")), 1);
    EXPECT_EQ(builder.Errors(), meDuplicateAttribute | meUnsupportedAttribute);
}

TEST_F(BuilderTest, HostileMarkersAndBytes)
{
    // Markers written by a user, a damaged URL encoding, invalid UTF-8 and
    // NUL bytes: built without a fault.
    builder.SetGenerateWarnings(true);
    builder.SetPreserveFormatting(true);
    builder.SetDOMEncoding(deDecode);
    build(QStringLiteral("<p kest_wsp=\"%ZZ%\" kest_attrinfo=\"'%0,'\" kest_tagcase><KEST_ENCODED42 KEST_ENCODEDNAME42>"
                         "<kest_directive/><kest_whitespace kest_wsp='%'>"));
    EXPECT_EQ(shape(builder.DOM().Root()), QStringLiteral("DOCUMENT[p[[kest_directive,kest_whitespace]]]"))
        << "an empty original name";
    EXPECT_EQ(at({0, 0, 0})->Get_TagType(), ttDirective);
    QBuffer b;
    b.setData(QByteArray("<p title=\"\xff\xfe\x00\">\xc3(<b>\x00x</b>", 20));
    b.open(QIODevice::ReadOnly);
    builder.SetDOMEncoding(deEncode);
    EXPECT_NO_THROW(builder.BuildDOM(&b, QStringLiteral("page.html")));
    EXPECT_EQ(at({0})->Name(), QStringLiteral("p"));
}

} // namespace
