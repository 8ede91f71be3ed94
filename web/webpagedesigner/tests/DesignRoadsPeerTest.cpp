// Real pages through the designer frame: sgml-data's HTML 4.01 examples,
// Python's documentation pages and our own corpus are each loaded from a
// page module, edited through the control's markup services and written
// back.  Everything before the html start tag stays byte for byte (less
// trailing white space), the edit is there, parse5 reads the same tree from
// the written text as from the control's page, a second write-back without
// an edit writes nothing, and a second round trip gives the same bytes.
#include "DesignFrameFixture.h"

#include "webbrowser/MarkupServices.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

// A using-directive of its own keeps this unit out of the parser tests'
// unity batches: the browser control and the markup parser share names.
using namespace Qt::Literals::StringLiterals;

namespace {

QString nodeForPeer()
{
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    return node.isEmpty() ? QStandardPaths::findExecutable(u"nodejs"_s) : node;
}

bool parse5Installed() { return !nodeForPeer().isEmpty() && QFile::exists(u"/usr/share/nodejs/parse5/package.json"_s); }

// parse5's loose dumps of the files, by file name.
QHash<QString, QString> parse5Dumps(const QStringList& Files)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"NODE_PATH"_s, u"/usr/share/nodejs"_s);
    p.setProcessEnvironment(env);
    p.start(nodeForPeer(),
            QStringList{qEnvironmentVariable("WEBPAGEDESIGNER_TEST_DIR") + u"/parse5_peer.js"_s, u"--loose"_s} + Files);
    EXPECT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QHash<QString, QString> out;
    for (const QString& part : QString::fromUtf8(p.readAllStandardOutput()).split(u"#file "_s, Qt::SkipEmptyParts)) {
        const qsizetype nl = part.indexOf(u'\n');
        out.insert(part.left(nl), part.mid(nl + 1));
    }
    return out;
}

// A dump without what only one side has: the document type, the
// designer's markers (kest_ attributes and elements, which the control
// holds and the written text decodes) and the generator meta element the
// writer leaves out.
QStringList comparable(const QString& Dump)
{
    static const QRegularExpression marker(uR"( kest_\w+="(?:[^"\\]|\\.)*")"_s);
    QStringList lines;
    for (QString line : Dump.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.trimmed().startsWith(u"<!DOCTYPE"_s) || line.trimmed().startsWith(u"<kest_"_s)) continue;
        if (line.contains(u"name=\"generator\""_s, Qt::CaseInsensitive)) continue;
        // The control's markup leaves the title element's attributes out;
        // the written text keeps them.
        static const QRegularExpression title(uR"(^(\s*)<title [^>]*>$)"_s);
        line.replace(title, u"\\1<title>"_s);
        lines << line.remove(marker);
    }
    return lines;
}

const QString kSgmlPages = u"/usr/share/doc/sgml-data/examples"_s;
const QString kPythonDocPages = u"/usr/share/doc/python3.11/html"_s;

QStringList peerPages()
{
    QStringList pages;
    // Not the frameset example (an HTML5 parser reads its noframes content
    // as text).
    for (const QString& f : QDir(kSgmlPages).entryList({u"html-4.01*.html"_s}, QDir::Files, QDir::Name))
        if (!f.contains(u"frameset"_s)) pages << kSgmlPages + u'/' + f;
    const QStringList python = QDir(kPythonDocPages).entryList({u"*.html"_s}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i < python.size(); i += 6) pages << kPythonDocPages + u'/' + python[i];
    return pages;
}

// Our corpus: what stands before the html start tag, server script and
// formatting that the roads must carry.
const char* const kCorpus[] = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head><title>t</title></head>\n"
    "<body>\n<div>\n  <p>one</p>\n\n\t<p>two</p>\n</div>\n</body>\n</html>\n",
    "<%@ Page Language=\"C#\" %>\n<!DOCTYPE html>\n<html>\n<head><title lang=\"en\">t</title></head>\n"
    "<body>\n<p><% if (a) { %>x<% } %></p>\n<ul><li>one<li>two</ul>\n</body>\n</html>\n",
    "<html><body><table><tr><td>x</td></tr></table><p>a<br />b</p></body></html>",
};

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DesignRoadsPeerTest : public DesignFrameTest {
protected:
    struct Result {
        QString written;
        QString controlPage;
    };
    // One page through the frame: loaded, " designed" appended to its
    // first paragraph (or its body), written back.
    Result roadTrip(const QByteArray& Source, const QString& Name)
    {
        Result r;
        const IPtr<TPageContext> ctx = open(Source, Name);
        THTMLBaseFrameWindow* frame = load(ctx);
        EXPECT_TRUE(frame->IsValidHTML()) << Name.toStdString();
        if (!frame->IsValidHTML()) return r;
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        // The edit goes to the end of the first paragraph (or heading, list
        // item, cell), where words stand: text of its own between blocks
        // loses blanks on the next load, as specified.
        THTMLElement* target = nullptr;
        for (const char* tag : {"p", "h1", "li", "dd", "td"})
            if (const auto found = b->Document()->getElementsByTagName(QString::fromLatin1(tag));
                !target && !found.empty())
                target = found.front();
        if (!target) target = b->Document()->body();
        TMarkupPointer::Ptr at = b->MarkupServices().CreateMarkupPointer();
        EXPECT_EQ(at->MoveAdjacentToElement(target, ELEM_ADJ_BeforeEnd), kx::web::S_OK);
        EXPECT_EQ(b->MarkupServices().InsertText(u"designed"_s, at.get()), kx::web::S_OK);
        r.controlPage = b->Document()->documentElement()->outerHTML();
        frame->ViewClosed(nullptr, context(ctx), nullptr);
        r.written = text(ctx);
        EXPECT_EQ(ctx->writers, 1) << Name.toStdString();
        frame->ViewClosed(nullptr, context(ctx), nullptr);
        EXPECT_EQ(ctx->writers, 1) << "a second write-back without an edit writes nothing: " << Name.toStdString();
        // A second round trip (no edit, forced) gives the same bytes.
        load(ctx);
        frame->LoadHTMLIntoCodeEditor(context(ctx), true, 0);
        EXPECT_EQ(text(ctx), r.written) << "a second round trip: " << Name.toStdString();
        kx::closeAllModules();
        return r;
    }
};

} // namespace

TEST_F(DesignRoadsPeerTest, RealPagesAndOurCorpusThroughTheFrame)
{
    QList<QPair<QString, QByteArray>> pages;
    for (int i = 0; i < int(std::size(kCorpus)); ++i)
        pages << qMakePair(u"corpus%1.aspx"_s.arg(i), QByteArray(kCorpus[i]));
    for (const QString& p : peerPages()) pages << qMakePair(p, readFile(p));
    QTemporaryDir out;
    QStringList writtenFiles, controlFiles;
    for (const auto& [name, source] : pages) {
        SCOPED_TRACE(name.toStdString());
        const Result r = roadTrip(source, QFileInfo(name).fileName());
        if (r.written.isEmpty()) continue;
        // Everything before the html start tag, less trailing white space.
        const qsizetype html = source.toLower().indexOf("<html");
        ASSERT_GE(html, 0);
        QByteArray prefix = source.left(html);
        while (!prefix.isEmpty() && QChar::isSpace(prefix.back())) prefix.chop(1);
        EXPECT_TRUE(r.written.toUtf8().startsWith(prefix));
        EXPECT_TRUE(r.written.contains(u"designed"_s));
        const QString w = out.filePath(u"w%1.html"_s.arg(writtenFiles.size()));
        const QString c = out.filePath(u"c%1.html"_s.arg(controlFiles.size()));
        QFile wf(w), cf(c);
        ASSERT_TRUE(wf.open(QIODevice::WriteOnly) && cf.open(QIODevice::WriteOnly));
        wf.write(r.written.toUtf8());
        // The control's page behind the same prefix: the document type
        // decides parse5's mode (a table closes a paragraph only outside
        // quirks mode).
        // The designer's white-space markers are written self-closed, which
        // an HTML5 parser reads as start tags: the nodes after one would
        // nest in it.  They stand for white space the written text has.
        static const QRegularExpression whitespaceMarker(uR"(<KEST_WHITESPACE\b[^>]*/>)"_s,
                                                         QRegularExpression::CaseInsensitiveOption);
        cf.write(prefix + QString(r.controlPage).remove(whitespaceMarker).toUtf8());
        writtenFiles << w;
        controlFiles << c;
    }
    EXPECT_EQ(writtenFiles.size(), pages.size());
    if (!parse5Installed()) GTEST_SKIP() << "node or node-parse5 is not installed (scripts/install-deps.sh)";
    if (pages.size() < int(std::size(kCorpus)) + 5)
        GTEST_SKIP() << "sgml-data and python3.11-doc are not installed (scripts/install-deps.sh)";
    const QHash<QString, QString> dumps = parse5Dumps(writtenFiles + controlFiles);
    for (qsizetype i = 0; i < writtenFiles.size(); ++i) {
        SCOPED_TRACE(pages[i].first.toStdString());
        const QStringList a = comparable(dumps.value(controlFiles[i])), b = comparable(dumps.value(writtenFiles[i]));
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        EXPECT_TRUE(!a.isEmpty() && a.size() == b.size() && at == a.size())
            << "line " << at + 1 << "\n  control: " << a.value(at).left(200).toStdString()
            << "\n  written: " << b.value(at).left(200).toStdString();
    }
}
