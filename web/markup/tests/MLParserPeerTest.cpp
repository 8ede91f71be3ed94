// The markup parser against libxml2's HTML SAX on the Python documentation
// pages (python3.11-doc), parsed whole.  The mapping between the two:
//   - libxml2 reports elements it implies (a "p" around text, html/body are
//     switched off with HTML_PARSE_NOIMPLIED) that are not in the text: such
//     a start that our sequence does not have at that point is passed over;
//   - our parser reports an end tag only where the text has one; libxml2
//     also ends void and implicitly closed elements: our end tags, in order,
//     are a subsequence of libxml2's ends, except that libxml2 drops the end
//     tag of an element it had already ended by implication (a dt before a
//     pre): such an end of ours has its counterpart earlier.
// Start tags (opened and self-closed elements) are the same sequence
// otherwise, and every page ends in pcNone.
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include "MarkupFixture.h"

#include <QBuffer>
#include <QDir>

#include <libxml/HTMLparser.h>

#include <gtest/gtest.h>

namespace {

const QString kDocs = QStringLiteral("/usr/share/doc/python3.11/html");

struct Sequences {
    QStringList starts;
    QStringList ends;
};

class Collector : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    Sequences seq;
    void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>& E, TTagType T, int, int, bool&) override
    {
        if (T == ttOpen || T == ttSingleLine) seq.starts << Supports<IOTAMLTag>(E)->GetName().toLower();
        else if (T == ttClose) seq.ends << Supports<IOTAMLTag>(E)->GetName().toLower();
    }
    void InvalidateElements() override {}
};

Sequences libxml2Sequences(const QByteArray& Page)
{
    Sequences seq;
    htmlSAXHandler sax{};
    sax.startElement = [](void* ctx, const xmlChar* name, const xmlChar**) {
        static_cast<Sequences*>(ctx)->starts << QString::fromUtf8(reinterpret_cast<const char*>(name)).toLower();
    };
    sax.endElement = [](void* ctx, const xmlChar* name) {
        static_cast<Sequences*>(ctx)->ends << QString::fromUtf8(reinterpret_cast<const char*>(name)).toLower();
    };
    htmlParserCtxtPtr ctxt = htmlCreatePushParserCtxt(&sax, &seq, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    htmlCtxtUseOptions(ctxt, HTML_PARSE_NOIMPLIED | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    htmlParseChunk(ctxt, Page.constData(), int(Page.size()), 1);
    htmlFreeParserCtxt(ctxt);
    return seq;
}

TEST(MLParserPeer, PythonDocumentationPagesAgreeWithLibxml2)
{
    if (!QDir(kDocs).exists()) GTEST_SKIP() << "python3.11-doc is not installed (" << kDocs.toStdString() << ")";
    SchemaFolder folder;
    folder.linkBuildSchemas();
    QStringList pages;
    for (const QString& sub : {QString(), QStringLiteral("/library"), QStringLiteral("/tutorial")})
        for (const QString& f : QDir(kDocs + sub).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
            pages << kDocs + sub + QLatin1Char('/') + f;
    ASSERT_GT(pages.size(), 100);
    // Every fifth page: a spread of the documentation in reasonable time.
    int compared = 0;
    for (int i = 0; i < pages.size(); i += 5) {
        QFile f(pages[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray page = f.readAll();
        SCOPED_TRACE(pages[i].toStdString());
        TMLSymbolManager m;
        IPtr<Collector> c(new Collector);
        m.Parser()->AddCallback(c.get());
        QBuffer b;
        b.setData(page);
        b.open(QIODevice::ReadOnly);
        m.Parser()->Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, pages[i])), nullptr);
        m.Parser()->RemoveCallback(c.get());
        EXPECT_EQ(m.Parser()->FParserContext, ParserContext(pcNone));

        const Sequences theirs = libxml2Sequences(page);
        const Sequences& ours = c->seq;
        int t = 0;
        for (int o = 0; o < ours.starts.size(); ++o, ++t) {
            while (t < theirs.starts.size() && theirs.starts[t] != ours.starts[o] && theirs.starts[t] == u"p") ++t;
            ASSERT_LT(t, theirs.starts.size()) << "start " << o << " " << ours.starts[o].toStdString();
            ASSERT_EQ(theirs.starts[t], ours.starts[o]) << "start " << o;
        }
        for (; t < theirs.starts.size(); ++t) EXPECT_EQ(theirs.starts[t], u"p") << "a start we did not report";
        int e = 0;
        for (const QString& end : ours.ends) {
            const qsizetype next = theirs.ends.indexOf(end, e);
            if (next >= 0) {
                e = int(next) + 1;
                continue;
            }
            EXPECT_TRUE(theirs.ends.mid(0, e).contains(end)) << "end tag " << end.toStdString() << " not among libxml2's";
        }
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

} // namespace
