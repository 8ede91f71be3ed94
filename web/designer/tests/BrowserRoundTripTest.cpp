// The load and write-back roads with a browser between them, without the
// design frame: the builder encodes, THTMLWriter writes, the browser
// control stand-in (legacy dialect) and parse5 each parse and serialize the
// page, the builder decodes and THTMLWriterEx writes.  Each construct of
// our corpus comes back exactly, and a second round trip gives the bytes
// of the first.
#include "BuilderFixture.h"

#include "webpagedesigner/MLDOMUtils.h"

#include "LegacyBrowser.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString nodeProgram()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    return node.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nodejs")) : node;
}

bool haveParse5() { return !nodeProgram().isEmpty() && QFile::exists(QStringLiteral("/usr/share/nodejs/parse5/package.json")); }

QString parse5Serialize(const QString& Page)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral("/usr/share/nodejs"));
    p.setProcessEnvironment(env);
    p.start(nodeProgram(), {qEnvironmentVariable("WEBPAGEDESIGNER_TEST_DIR") + QStringLiteral("/parse5_peer.js"),
                            QStringLiteral("--serialize")});
    p.write(Page.toUtf8());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString legacyBrowser(const QString& Page)
{
    QString error;
    const QString out = legacyBrowserRoundTrip(Page, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return out;
}

class BrowserRoundTripTest : public BuilderTest {
protected:
    QString roundTrip(const QString& Source, const std::function<QString(const QString&)>& Browser)
    {
        builder.SetDOMEncoding(deEncode);
        builder.SetPreserveFormatting(true);
        builder.BuildDOM(Source, QStringLiteral("page.aspx"));
        loaded = builder.Text();
        fromBrowser = Browser(loaded);
        // The browser drops the title element's attributes; the design
        // frame puts them back when the document is complete.
        const QRegularExpression title(QStringLiteral("<title\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        fromBrowser.replace(fromBrowser.indexOf(title), title.match(fromBrowser).capturedLength(), title.match(loaded).captured());
        TMLDOMBuilder back;
        back.SetMLSymbolManager(&manager);
        back.SetDOMEncoding(deDecode);
        back.BuildDOM(fromBrowser, QStringLiteral("page.aspx"));
        THTMLWriterEx w(&back.DOM());
        w.SetDecodeWhitespace(true);
        return QString::fromUtf8(w.GetOutput());
    }
    // Html5 is false for a browser that parses as HTML5 (parse5): it reads
    // server script as text, and a hidden directive or the markers inside a
    // server comment as elements with content, which only the legacy
    // control keeps as they are.
    void checkCorpus(const std::function<QString(const QString&)>& Browser, bool Html5)
    {
        serverPage();
        const struct {
            const char* text;
            bool legacyOnly;
        } constructs[] = {
            {"<div>\n  <p>a</p>\n\n\t<p>b</p>\n</div>", false},
            // The quotes are the browser's: it writes every value alike.
            {"<p\n   id=\"x\"  class=\"y\"\ttitle=\"z\" >t</p>", false},
            {"<DIV><Span>x</Span></DIV>", false},
            {"<ul><li>one<li>two</ul>", false},
            {"<table><tbody><tr><td>x</td></tr></tbody></table>", false},
            {"<table><tr><td>x</td></tr></table>", false},
            {"<p><% if (a) { %>x<% } %></p>", true},
            {"<%@ Register tagprefix=\"uc\" tagname=\"Box\" %>\n<p>x</p>", true},
            {"<p><%-- <% x %> --%></p>", true},
            {"<div><!--[if IE]><p>old</p><![endif]--></div>", false},
            {"<#item a=\"1\">t</#item>", false},
            {"<p>a<br />b<img src=\"x.png\" /></p>", false},
        };
        for (const auto& c : constructs) {
            if (Html5 && c.legacyOnly) continue;
            const QString source = QStringLiteral("<html>\n<head><title>t</title></head>\n<body>\n%1\n</body>\n</html>")
                                       .arg(QString::fromUtf8(c.text));
            const QString first = roundTrip(source, Browser);
            EXPECT_EQ(first, source) << c.text << "\nloaded: " << loaded.toStdString() << "\nbrowser: " << fromBrowser.toStdString();
            EXPECT_EQ(roundTrip(first, Browser), first) << c.text << ": a second round trip";
        }
    }
    QString loaded, fromBrowser;
};

TEST_F(BrowserRoundTripTest, ThroughTheBrowserControlStandIn) { checkCorpus(legacyBrowser, false); }

TEST_F(BrowserRoundTripTest, ThroughParse5)
{
    if (!haveParse5()) GTEST_SKIP() << "node or node-parse5 is not installed (scripts/install-deps.sh)";
    checkCorpus(parse5Serialize, true);
}

} // namespace
