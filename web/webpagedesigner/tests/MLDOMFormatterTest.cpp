// The formatter: indentation, line breaks by content category, the td
// rule, text wrapping and attribute wrapping.
#include "BuilderFixture.h"

#include "webpagedesigner/MLDOMUtils.h"

#include "rtl/Exceptions.h"

namespace {

QString format(TMLDOMBuilder& B, const std::function<void(THTMLFormatter&)>& Setup = {})
{
    THTMLFormatter f(&B.DOM());
    if (Setup) Setup(f);
    return QString::fromUtf8(f.GetOutput());
}

TEST_F(BuilderTest, TheFormattersDefaultsAndIndentation)
{
    THTMLFormatter f(&builder.DOM());
    EXPECT_EQ(f.IndentSize(), 2);
    EXPECT_EQ(f.WrapCol(), 80);
    EXPECT_EQ(f.AttrAlignment(), aaAligned);
    EXPECT_EQ(f.IndentType(), itSpace);
    EXPECT_EQ(f.TagCase(), tcLowerCase);
    EXPECT_FALSE(f.WriteProprietaryAttrs());
    EXPECT_EQ(f.IndentString(3), QStringLiteral("    "));
    f.SetDefaultLevel(1);
    EXPECT_EQ(f.IndentString(3), QStringLiteral("      "));
    EXPECT_EQ(f.IndentString(0), QString());
    f.SetDefaultLevel(0);
    f.SetIndentType(itTab);
    EXPECT_EQ(f.IndentString(3), QStringLiteral("\t\t"));
    build(QStringLiteral("<p>x"));
    f.GetOutput();
    const int before = f.CurrentCol();
    EXPECT_EQ(f.WriteIndent(3), 4) << "2 tabs of 2 columns";
    EXPECT_EQ(f.CurrentCol(), before + 4);
    f.SetIndentType(itUserDefined);
    f.SetIndentStr(QStringLiteral("--"));
    EXPECT_EQ(f.IndentString(3), QStringLiteral("----"));
    f.SetIndentSize(0);
    f.SetIndentType(itSpace);
    EXPECT_EQ(f.IndentString(5), QString()) << "indent size 0";
}

TEST_F(BuilderTest, TheFormatterBreaksBlocksAndKeepsTdCloseTagsOnTheirLine)
{
    build(QStringLiteral("<div>only text</div><div><p>para</p></div><table><tr><td><p>x</p></td></tr></table>"));
    const QString out = format(builder);
    EXPECT_TRUE(out.startsWith(QStringLiteral("<div>only text</div>"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\r\n<div>\r\n  <p>para</p>\r\n</div>"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("\r\n</td>"))) << out.toStdString();
    EXPECT_FALSE(out.startsWith(QStringLiteral("\r\n")));
    // Formatting the formatted page again gives the same bytes.
    build(out);
    EXPECT_EQ(format(builder), out);
    // Pre keeps its text; proprietary attributes and the generator meta
    // element go.
    build(QStringLiteral("<pre>a\n   b  c</pre><p kest_wsp=\".\" designer:x=1 id=a>t</p>"
                         "<meta name=\"GENERATOR\" content=\"MSHTML 6\">"));
    const QString pre = format(builder);
    EXPECT_TRUE(pre.contains(QStringLiteral("<pre>a\n   b  c</pre>"))) << pre.toStdString();
    EXPECT_TRUE(pre.contains(QStringLiteral("<p id=\"a\">t</p>"))) << pre.toStdString();
    EXPECT_FALSE(pre.contains(QStringLiteral("meta")));
    EXPECT_TRUE(format(builder, [](THTMLFormatter& f) {
                    f.SetWriteProprietaryAttrs(true);
                }).contains(QStringLiteral("kest_wsp=\".\" designer:x=\"1\"")));
    // Preformatted content with elements inside and a closing line break:
    // nothing is put before its close tag, so it stays as it is however
    // often the page is formatted.
    for (const char* kind : {"pre", "textarea"}) {
        const QString open = QStringLiteral("<%1>").arg(QLatin1String(kind)),
                      close = QStringLiteral("</%1>").arg(QLatin1String(kind));
        const QString content =
            kind == QByteArrayView("pre") ? QStringLiteral("<span>a</span> x\n  <b>b</b> y\n") : QStringLiteral("a\n");
        build(QStringLiteral("<div><div>") + open + content + close + QStringLiteral("</div></div>"));
        const QString once = format(builder);
        EXPECT_TRUE(once.contains(open + content + close)) << once.toStdString();
        build(once);
        EXPECT_EQ(format(builder), once);
    }
    // Text ending in whitespace before a close tag on a line of its own
    // leaves no blank at the line's end.
    build(QStringLiteral("<ul><li><a href=x>modules</a> |</li></ul>"));
    const QString bar = format(builder);
    build(bar);
    EXPECT_EQ(format(builder), bar);
    EXPECT_FALSE(bar.contains(QStringLiteral(" \r\n"))) << bar.toStdString();
    // "dt" hashes as "td" does: its close tag may break.
    build(QStringLiteral("<dl><dt><b>x</b><i>y</i></dt></dl>"));
    EXPECT_TRUE(format(builder).contains(QStringLiteral("\r\n  </dt>"))) << format(builder).toStdString();
}

TEST_F(BuilderTest, WrapTextAsGiven)
{
    int col = 0, lines = 0;
    const struct {
        const char* text;
        int margin, start;
        const char* indent;
        const char* out;
        int lines;
    } cases[] = {
        {"aaa bbb ccc", 8, 0, "", "aaa bbb\r\nccc", 2},
        {"aaa\tbbb\r\n  ccc", 80, 0, "  ", "aaa bbb ccc", 1},
        // A line feed alone (LF line ends) separates words too.
        {"aaa\nbbb\n\nccc", 80, 0, "", "aaa bbb ccc", 1},
        {"averyveryverylongword short", 8, 0, "", "averyveryverylongword\r\nshort", 2},
        {"well-known thing", 8, 0, "", "well-\r\nknown\r\nthing", 3},
        {"aaa bbb ccc", 0, 70, "", "aaa bbb ccc", 1},
        // The break before a text that starts with a break character takes
        // a blank with it, as every break does (formatting twice gives the
        // same bytes).
        {" aaa", 8, 9, "", "\r\naaa", 2},
        {"-aaa", 8, 9, "", "\r\n-aaa", 2},
        // Line feeds alone are blanks, as carriage returns are.
        {"\n\n", 8, 0, "", " ", 1},
    };
    for (const auto& c : cases) {
        const QString out = THTMLFormatter::WrapText(QString::fromUtf8(c.text), QStringLiteral("\t -"), c.margin,
                                                     c.start, QString::fromUtf8(c.indent), false, true, col, lines);
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    // A 10 MB text without a break character: one line, whole.
    const QString big(10 * 1024 * 1024, u'x');
    EXPECT_EQ(THTMLFormatter::WrapText(big, QStringLiteral("\t -"), 80, 0, QString(), false, true, col, lines).size(),
              big.size());
    EXPECT_EQ(lines, 1);
    // Wrapped text inside the page: no line passes the margin but a word.
    build(QStringLiteral("<div><p>") + QStringLiteral("lorem ipsum dolor ").repeated(20)
          + QStringLiteral("</p></div>"));
    const QString out = format(builder, [](THTMLFormatter& f) { f.SetWrapCol(40); });
    for (const QString& line : out.split(QStringLiteral("\r\n"))) EXPECT_LE(line.size(), 40 + 2) << line.toStdString();
    EXPECT_GT(out.count(QStringLiteral("\r\n")), 5);
}

TEST_F(BuilderTest, AttributesWrapAlignedUnderTheFirst)
{
    const QString longValue = QString(60, u'v');
    build(QStringLiteral("<div><p title=\"%1\">x</p><p title=\"%1\" class=\"%1\">y</p></div>").arg(longValue));
    const QString out = format(builder);
    EXPECT_TRUE(out.contains(QStringLiteral("<p title=\"%1\">x</p>").arg(longValue))) << "one attribute never wraps";
    EXPECT_TRUE(out.contains(QStringLiteral("<p title=\"%1\"\r\n     class=\"%1\">").arg(longValue)))
        << out.toStdString();
    const QString indented = format(builder, [](THTMLFormatter& f) { f.SetAttrAlignment(aaIndented); });
    EXPECT_TRUE(indented.contains(QStringLiteral("\"\r\n    class="))) << indented.toStdString();
    const QString none = format(builder, [](THTMLFormatter& f) { f.SetAttrAlignment(aaNone); });
    EXPECT_TRUE(none.contains(QStringLiteral("\"\r\nclass="))) << none.toStdString();
    const QString unwrapped = format(builder, [](THTMLFormatter& f) { f.SetWrapCol(0); });
    EXPECT_TRUE(unwrapped.contains(QStringLiteral("\" class="))) << "a margin of 0 wraps nothing";
}

TEST_F(BuilderTest, TheTagFormatterNeedsItsElement)
{
    build(QStringLiteral("<div><p>x</p></div>"));
    TTagFormatter t(&builder.DOM());
    try {
        t.GetOutput();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("WalkFrom property must be assigned"));
    }
    t.SetWalkFrom(at({0}));
    EXPECT_EQ(QString::fromUtf8(t.GetOutput()), QStringLiteral("  <p>x</p>")) << "indented to its level";
}

} // namespace
