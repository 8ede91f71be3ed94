// The formatter against parse5 and tidy on real pages, and the load and
// write-back roads with a browser between them, without the design frame: the builder encodes, THTMLWriter writes, the browser
// control stand-in (legacy dialect) and parse5 each parse and serialize the
// page, the builder decodes and THTMLWriterEx writes.  Each construct of
// our corpus comes back exactly, and a second round trip gives the bytes
// of the first.
#include "BuilderFixture.h"

#include "webpagedesigner/MLDOMUtils.h"

#include "LegacyBrowser.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString nodeProgram()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    return node.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nodejs")) : node;
}

QProcess* startParse5(QProcess& P, const QStringList& Args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral("/usr/share/nodejs"));
    P.setProcessEnvironment(env);
    P.start(nodeProgram(),
            QStringList{qEnvironmentVariable("WEBPAGEDESIGNER_TEST_DIR") + QStringLiteral("/parse5_peer.js")} + Args);
    return &P;
}

// parse5's loose dumps of the files, by file name.
QHash<QString, QString> parse5Loose(const QStringList& Files)
{
    QProcess p;
    startParse5(p, QStringList{QStringLiteral("--loose")} + Files);
    EXPECT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QHash<QString, QString> out;
    for (const QString& part :
         QString::fromUtf8(p.readAllStandardOutput()).split(QStringLiteral("#file "), Qt::SkipEmptyParts)) {
        const qsizetype nl = part.indexOf(u'\n');
        out.insert(part.left(nl), part.mid(nl + 1));
    }
    return out;
}

bool haveParse5()
{
    return !nodeProgram().isEmpty() && QFile::exists(QStringLiteral("/usr/share/nodejs/parse5/package.json"));
}

QString parse5Serialize(const QString& Page)
{
    QProcess p;
    startParse5(p, {QStringLiteral("--serialize")});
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
        fromBrowser.replace(fromBrowser.indexOf(title), title.match(fromBrowser).capturedLength(),
                            title.match(loaded).captured());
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
            EXPECT_EQ(first, source) << c.text << "\nloaded: " << loaded.toStdString()
                                     << "\nbrowser: " << fromBrowser.toStdString();
            EXPECT_EQ(roundTrip(first, Browser), first) << c.text << ": a second round trip";
        }
    }
    QString loaded, fromBrowser;
};

TEST_F(BrowserRoundTripTest, ThroughTheBrowserControlStandIn) { checkCorpus(legacyBrowser, false); }

// Text whose continued lines start with blanks loses those blanks and its
// line breaks on the load road (all but the last line's blanks), as the
// builder has it, yet no words run together: the page that comes back is
// the expected one, and it stays so on a second round trip.
TEST_F(BrowserRoundTripTest, ContinuedLinesLoseTheirLeadingBlanks)
{
    const QString page = QStringLiteral("<html>\n<head><title>t</title></head>\n<body>\n%1\n</body>\n</html>");
    const QString first = roundTrip(page.arg(QStringLiteral("<p>one\n  two\n  three</p>")), legacyBrowser);
    EXPECT_EQ(first, page.arg(QStringLiteral("<p>one two  three</p>")));
    EXPECT_EQ(roundTrip(first, legacyBrowser), first);
}

TEST_F(BrowserRoundTripTest, ThroughParse5)
{
    if (!haveParse5()) GTEST_SKIP() << "node or node-parse5 is not installed (scripts/install-deps.sh)";
    checkCorpus(parse5Serialize, true);
}

// ---- the formatter on real pages ----------------------------------------------------

const QString kSgmlExamples = QStringLiteral("/usr/share/doc/sgml-data/examples");
const QString kPythonPages = QStringLiteral("/usr/share/doc/python3.11/html");

// sgml-data's HTML 4.01 examples and every fourth top-level Python page.
// Not the frameset example: an HTML5 parser reads the content of its
// noframes element as text.
QStringList realPages()
{
    QStringList pages;
    for (const QString& f : QDir(kSgmlExamples).entryList({QStringLiteral("html-4.01*.html")}, QDir::Files, QDir::Name))
        if (!f.contains(QStringLiteral("frameset"))) pages << kSgmlExamples + u'/' + f;
    const QStringList python = QDir(kPythonPages).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i < python.size(); i += 4) pages << kPythonPages + u'/' + python[i];
    return pages;
}

class FormatterPeerTest : public BuilderTest {
protected:
    QByteArray formatFile(const QString& Path)
    {
        QFile f(Path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        builder.BuildDOM(&f, Path);
        THTMLFormatter formatter(&builder.DOM());
        return formatter.GetOutput();
    }
};

TEST_F(FormatterPeerTest, Parse5ReadsTheSameTreeFromThePageAndItsFormattedText)
{
    if (!haveParse5()) GTEST_SKIP() << "node or node-parse5 is not installed (scripts/install-deps.sh)";
    const QStringList pages = realPages();
    if (pages.size() < 5) GTEST_SKIP() << "sgml-data and python3.11-doc are not installed (scripts/install-deps.sh)";
    QTemporaryDir out;
    QStringList files = pages, formatted;
    for (const QString& page : pages) {
        const QString copy = out.filePath(QString::number(formatted.size()) + QStringLiteral(".html"));
        QFile w(copy);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        const QByteArray text = formatFile(page);
        w.write(text);
        formatted << copy;
        // No line of text passes the margin where it could have been
        // broken (lines with tags or attributes are left out: a tag and an
        // attribute value are not broken).
        static const QRegularExpression attribute(QStringLiteral("^\\s*[-\\w:.]+=[\"']"));
        int over = 0;
        QString longest;
        for (const QByteArray& bytes : text.split('\n')) {
            const QString line = QString::fromUtf8(bytes).remove(u'\r');
            if (line.size() <= 80 || line.contains(u'<') || line.contains(u'>') || attribute.match(line).hasMatch())
                continue;
            qsizetype indent = 0;
            while (indent < line.size() && line[indent] == u' ') ++indent;
            const qsizetype blank = line.indexOf(u' ', indent);
            if (blank > 0 && blank <= 80) ++over, longest = line;
        }
        EXPECT_EQ(over, 0) << page.toStdString() << "\n" << longest.toStdString();
    }
    const QHash<QString, QString> dumps = parse5Loose(files + formatted);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].toStdString());
        ASSERT_TRUE(dumps.contains(pages[i]) && dumps.contains(formatted[i]));
        const QStringList a = dumps[pages[i]].split(u'\n'), b = dumps[formatted[i]].split(u'\n');
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        EXPECT_TRUE(a.size() == b.size() && at == a.size())
            << "line " << at + 1 << "\n  page:      " << a.value(at).left(200).toStdString()
            << "\n  formatted: " << b.value(at).left(200).toStdString();
    }
}

// Debian's tidy read beside the formatter for sanity: both keep the page's
// words in their order.
TEST_F(FormatterPeerTest, TidyKeepsTheWordsTheFormatterKeeps)
{
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (tidy.isEmpty()) GTEST_SKIP() << "tidy is not installed (scripts/install-deps.sh)";
    if (!haveParse5()) GTEST_SKIP() << "node or node-parse5 is not installed (scripts/install-deps.sh)";
    QTemporaryDir out;
    QStringList files;
    for (const QString& page : realPages().mid(0, 6)) {
        QProcess p;
        p.start(tidy, {QStringLiteral("-indent"), QStringLiteral("-quiet"), QStringLiteral("-utf8"),
                       QStringLiteral("--show-warnings"), QStringLiteral("no"), page});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString tidied = out.filePath(QStringLiteral("t%1.html").arg(files.size()));
        const QString ours = out.filePath(QStringLiteral("o%1.html").arg(files.size()));
        QFile t(tidied), o(ours);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly) && o.open(QIODevice::WriteOnly));
        t.write(p.readAllStandardOutput());
        o.write(formatFile(page));
        files << tidied << ours;
    }
    const QHash<QString, QString> dumps = parse5Loose(files);
    const auto words = [](const QString& Dump) {
        QString text;
        for (const QString& line : Dump.split(u'\n'))
            if (line.trimmed().startsWith(u'"')) text += line.trimmed();
        return text.remove(QRegularExpression(QStringLiteral("[\\s\"]|\\\\[nrt]")));
    };
    for (qsizetype i = 0; i < files.size(); i += 2)
        EXPECT_EQ(words(dumps[files[i]]), words(dumps[files[i + 1]])) << files[i].toStdString();
}

} // namespace
