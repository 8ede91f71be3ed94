// The region parser on the Python documentation pages against libxml2: the
// folding regions of the elements are the extents of libxml2's elements
// that the page closes with an end tag, from just after the start tag to
// just before the end tag.
#include "webpagedesigner/HtmlRegions.h"

#include "hostdesign/DocumentModules.h"

#include "MarkupFixture.h"

#include <QDir>

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace {

const QString kPythonDocs = QStringLiteral("/usr/share/doc/python3.11/html");

struct Lines {
    explicit Lines(const QByteArray& Text)
    {
        for (qsizetype i = Text.indexOf('\n'); i >= 0; i = Text.indexOf('\n', i + 1)) starts.push_back(int(i + 1));
    }
    int line(int Offset) const { return int(std::upper_bound(starts.begin(), starts.end(), Offset) - starts.begin()); }
    QString at(int Offset) const
    {
        const auto it = std::upper_bound(starts.begin(), starts.end(), Offset);
        return QStringLiteral("%1:%2").arg(it - starts.begin()).arg(Offset - it[-1]);
    }
    std::vector<int> starts{0};
};

// Where the start tag at Begin ends (just past its ">"), quotes respected.
int startTagEnd(const QByteArray& Text, int Begin)
{
    char quote = 0;
    for (int i = Begin; i < Text.size(); ++i) {
        const char c = Text[i];
        if (quote) quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'') quote = c;
        else if (c == '>') return i + 1;
    }
    return -1;
}

// Where the element's end tag starts when the element ends with "</name>"
// (any case, blanks before ">"); -1 when it was closed by implication.
int endTagStart(const QByteArray& Text, int End, const QByteArray& Name)
{
    int i = End - 1;
    if (i < 0 || Text[i] != '>') return -1;
    while (i > 0 && QByteArrayView(" \t\r\n").contains(Text[i - 1])) --i;
    const int start = i - int(Name.size()) - 2;
    if (start < 0 || Text.mid(start, 2) != "</"
        || Text.mid(start + 2, Name.size()).compare(Name, Qt::CaseInsensitive) != 0)
        return -1;
    return start;
}

// The extents of libxml2's elements closed by an end tag; Unrecorded gets
// the start-tag ends of elements whose end libxml2 did not record (it
// leaves the end of the elements still open at the end of the page at 0
// or at a place that is not on its own end line).
QStringList libxml2Extents(const QByteArray& Text, QStringList& Unrecorded)
{
    QStringList out;
    htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(Text.constData(), int(Text.size()));
    if (!ctxt) return out;
    ctxt->record_info = 1;
    htmlCtxtUseOptions(ctxt, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    htmlParseDocument(ctxt);
    const Lines lines(Text);
    std::vector<xmlNodePtr> stack;
    if (ctxt->myDoc) stack.push_back(xmlDocGetRootElement(ctxt->myDoc));
    while (!stack.empty()) {
        xmlNodePtr n = stack.back();
        stack.pop_back();
        if (!n) continue;
        for (xmlNodePtr c = n->last; c; c = c->prev)
            if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
        const xmlParserNodeInfo* info = xmlParserFindNodeInfo(ctxt, n);
        if (!info) continue;
        const int begin = startTagEnd(Text, int(info->begin_pos));
        if (begin >= 0
            && (info->end_pos <= info->begin_pos || lines.line(int(info->end_pos) - 1) != int(info->end_line))) {
            Unrecorded << lines.at(begin);
            continue;
        }
        const int end = endTagStart(Text, int(info->end_pos), QByteArray(reinterpret_cast<const char*>(n->name)));
        if (begin < 0 || end < 0 || lines.at(begin) == lines.at(end)) continue;
        out << lines.at(begin) + u'-' + lines.at(end);
    }
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    xmlClearNodeInfoSeq(&ctxt->node_seq);
    htmlFreeParserCtxt(ctxt);
    return out;
}

TEST(RegionParserPeerTest, ElementRegionsAreLibxml2sElementExtentsOnThePythonPages)
{
    const QStringList pages = QDir(kPythonDocs).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    if (pages.isEmpty()) GTEST_SKIP() << "python3.11-doc is not installed (" << kPythonDocs.toStdString() << ")";
    SchemaFolder folder;
    folder.linkBuildSchemas();
    IPtr<THtmlRegionParser> parser(new THtmlRegionParser);
    int compared = 0;
    for (const QString& name : pages) {
        const QString path = kPythonDocs + u'/' + name;
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        if (text.size() > 400 * 1024) continue; // the large indexes only cost time
        kx::openModule(path);
        QStringList ours;
        for (const TOTARegion& r : parser->GetRegions(path))
            if (r.Name.isEmpty())
                ours << QStringLiteral("%1:%2-%3:%4")
                            .arg(r.Start.Line)
                            .arg(r.Start.CharIndex)
                            .arg(r.Stop.Line)
                            .arg(r.Stop.CharIndex);
        kx::closeAllModules();
        QStringList unrecorded;
        QStringList theirs = libxml2Extents(text, unrecorded);
        ours.removeIf([&](const QString& r) { return unrecorded.contains(r.section(u'-', 0, 0)); });
        EXPECT_LT(unrecorded.size(), 20);
        ours.sort();
        theirs.sort();
        QStringList onlyOurs, onlyTheirs;
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(onlyTheirs));
        EXPECT_TRUE(onlyOurs.isEmpty() && onlyTheirs.isEmpty())
            << "only ours: " << onlyOurs.join(u' ').toStdString()
            << "\nonly libxml2's: " << onlyTheirs.join(u' ').toStdString();
        EXPECT_GT(ours.size(), 10);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

} // namespace
