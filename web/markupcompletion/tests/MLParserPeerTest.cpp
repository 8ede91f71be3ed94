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
//
// sgml-data's HTML 4.01 examples, which opensp's onsgmls finds valid, are
// compared the same way; copies with one fault each end in the context the
// fault leaves open.  At chosen offsets of real pages the caret's open
// elements are libxml2's, read up to the caret: we also keep an element
// whose end tag may be left out when a later start tag implied its end for
// libxml2 (the Push rule closes nothing).
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include "MarkupFixture.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// Our whole parse's starts and ends against libxml2's, with the mapping
// above; the parse ends in pcNone.
void compareWithLibxml2(const QByteArray& Page, const QString& FileName)
{
    TMLSymbolManager m;
    IPtr<Collector> c(new Collector);
    m.Parser()->AddCallback(c.get());
    QBuffer b;
    b.setData(Page);
    b.open(QIODevice::ReadOnly);
    m.Parser()->Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, FileName)), nullptr);
    m.Parser()->RemoveCallback(c.get());
    EXPECT_EQ(m.Parser()->FParserContext, ParserContext(pcNone));

    const Sequences theirs = libxml2Sequences(Page);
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
}

QStringList pythonPages()
{
    QStringList pages;
    for (const QString& sub : {QString(), QStringLiteral("/library"), QStringLiteral("/tutorial")})
        for (const QString& f : QDir(kDocs + sub).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
            pages << kDocs + sub + QLatin1Char('/') + f;
    return pages;
}

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Path.toStdString();
    return f.readAll();
}

TEST(MLParserPeer, PythonDocumentationPagesAgreeWithLibxml2)
{
    if (!QDir(kDocs).exists()) GTEST_SKIP() << "python3.11-doc is not installed (" << kDocs.toStdString() << ")";
    SchemaFolder folder;
    folder.linkBuildSchemas();
    const QStringList pages = pythonPages();
    ASSERT_GT(pages.size(), 100);
    // Every fifth page: a spread of the documentation in reasonable time.
    int compared = 0;
    for (int i = 0; i < pages.size(); i += 5) {
        SCOPED_TRACE(pages[i].toStdString());
        compareWithLibxml2(readFile(pages[i]), pages[i]);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

const QString kExamples = QStringLiteral("/usr/share/doc/sgml-data/examples");

// onsgmls's errors on a page (empty for a valid one).
QString onsgmlsErrors(const QString& Path)
{
    QProcess p;
    p.start(QStringLiteral("onsgmls"), {QStringLiteral("-s"), Path});
    EXPECT_TRUE(p.waitForFinished(60000)) << "onsgmls (opensp) runs";
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode() != 0, !errors.isEmpty()) << errors.toStdString();
    return errors;
}

// The context set of a parse that leaves Open open (pcNone is always in).
TParserContext contexts(std::initializer_list<TParserContexts> Open)
{
    TParserContext c = ParserContext(pcNone);
    for (TParserContexts o : Open) c |= ParserContext(o);
    return c;
}

TParserContext wholeParseContext(const QByteArray& Page, const QString& FileName)
{
    TMLSymbolManager m;
    QBuffer b;
    b.setData(Page);
    b.open(QIODevice::ReadOnly);
    m.Parser()->Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, FileName)), nullptr);
    return m.Parser()->FParserContext;
}

// The HTML 4.01 examples of sgml-data: onsgmls finds them valid, and they
// parse to the end as libxml2 reads them.  Copies with one fault each, which
// onsgmls reports, end in the context the fault leaves open.
TEST(MLParserPeer, Html401ExamplesValidForOnsgmlsParseToTheEnd)
{
    const QStringList examples =
        QDir(kExamples).entryList({QStringLiteral("html-4.01*.html")}, QDir::Files, QDir::Name);
    if (examples.isEmpty()) GTEST_SKIP() << "sgml-data is not installed (" << kExamples.toStdString() << ")";
    if (QStandardPaths::findExecutable(QStringLiteral("onsgmls")).isEmpty()) GTEST_SKIP() << "opensp is not installed";
    SchemaFolder folder;
    folder.linkBuildSchemas();
    ASSERT_EQ(examples.size(), 3);
    for (const QString& name : examples) {
        const QString path = kExamples + QLatin1Char('/') + name;
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(onsgmlsErrors(path), QString());
        compareWithLibxml2(readFile(path), path);
    }

    const QByteArray page = readFile(kExamples + QStringLiteral("/html-4.01.html"));
    const struct {
        const char* fault;
        QByteArray text;
        std::initializer_list<TParserContexts> open;
    } faults[] = {
        {"an unclosed comment", QByteArray(page).replace("</body>", "<!-- never closed\n</body>"), {pcHTMLComment}},
        {"an unclosed attribute value", QByteArray(page).replace("<hr>", "<hr class=\"x>"), {pcElement, pcString}},
        {"a start tag cut at the end", page + "<p", {pcElement}},
        {"an unclosed processing instruction", QByteArray(page).replace("<hr>", "<hr><?pi"), {pcProcessingInstruction}},
    };
    QTemporaryDir dir;
    for (const auto& f : faults) {
        SCOPED_TRACE(f.fault);
        ASSERT_NE(f.text, page);
        const QString path = dir.path() + QStringLiteral("/faulty.html");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(f.text);
        out.close();
        EXPECT_NE(onsgmlsErrors(path), QString());
        EXPECT_EQ(wholeParseContext(f.text, path), contexts(f.open));
    }
}

// The caret (line, 1-based column of a stream) of a byte offset.
TOTAEditPos caretAt(const QByteArray& Page, int Offset)
{
    const int lineStart = int(Page.lastIndexOf('\n', Offset - 1)) + 1;
    return TOTAEditPos{Offset - lineStart + 1, int(Page.left(Offset).count('\n')) + 1};
}

// libxml2's open elements after reading Page up to Offset (innermost first).
QStringList libxml2OpenAt(const QByteArray& Page, int Offset)
{
    QStringList stack;
    htmlSAXHandler sax{};
    sax.startElement = [](void* ctx, const xmlChar* name, const xmlChar**) {
        static_cast<QStringList*>(ctx)->prepend(QString::fromUtf8(reinterpret_cast<const char*>(name)).toLower());
    };
    sax.endElement = [](void* ctx, const xmlChar* name) {
        auto* s = static_cast<QStringList*>(ctx);
        const qsizetype at = s->indexOf(QString::fromUtf8(reinterpret_cast<const char*>(name)).toLower());
        if (at >= 0) s->remove(at);
    };
    htmlParserCtxtPtr ctxt = htmlCreatePushParserCtxt(&sax, &stack, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    htmlCtxtUseOptions(ctxt, HTML_PARSE_NOIMPLIED | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    htmlParseChunk(ctxt, Page.constData(), Offset, 0);
    htmlFreeParserCtxt(ctxt);
    return stack;
}

class OpenTags : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    struct Open {
        QString name;
        int start, end;
    };
    QList<Open> opens;
    QList<int> comments;
    void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>& E, TTagType T, int S, int End, bool&) override
    {
        if (T == ttOpen) opens.append({Supports<IOTAMLTag>(E)->GetName().toLower(), S, End});
        else if (T == ttComment) comments << S;
    }
    void InvalidateElements() override {}
};

// The caret's context at chosen offsets of real pages: after start tags the
// open elements are libxml2's (its implied p elements left out); inside a
// tag's name, a quoted value, a comment, a script.
TEST(MLParserPeer, CaretContextAtChosenOffsetsOfRealPages)
{
    if (!QDir(kDocs).exists()) GTEST_SKIP() << "python3.11-doc is not installed (" << kDocs.toStdString() << ")";
    SchemaFolder folder;
    folder.linkBuildSchemas();
    const QStringList all = pythonPages();
    QStringList pages;
    for (int i = 3; i < all.size(); i += 90) pages << all[i];
    // The search page has a script with content.
    pages << kDocs + QStringLiteral("/search.html") << kExamples + QStringLiteral("/html-4.01-transitional.html");
    int starts = 0, values = 0, names = 0, comments = 0, scripts = 0;
    for (const QString& path : pages) {
        if (!QFile::exists(path)) continue;
        SCOPED_TRACE(path.toStdString());
        const QByteArray page = readFile(path);
        TMLSymbolManager m;
        TMLParser& parser = *m.Parser();
        IPtr<OpenTags> whole(new OpenTags);
        parser.AddCallback(whole.get());
        QBuffer b;
        // As completion reads it: the text up to the caret.
        auto parseTo = [&](int Offset) {
            b.close();
            b.setData(page.left(Offset));
            b.open(QIODevice::ReadOnly);
            parser.Parse(caretAt(page, Offset), IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, path)), nullptr);
        };
        parseTo(int(page.size()));
        parser.RemoveCallback(whole.get());
        ASSERT_GT(whole->opens.size(), 5);
        const QList<OpenTags::Open> opens = whole->opens;
        // About 25 start tags of each page, spread over it.
        for (int i = 0; i < opens.size(); i += std::max(1, int(opens.size()) / 25)) {
            const OpenTags::Open& o = opens[i];
            SCOPED_TRACE(QStringLiteral("<%1> at %2").arg(o.name).arg(o.start).toStdString());
            // Just after the start tag.
            parseTo(o.end);
            // libxml2 ends an element whose end tag may be left out when a
            // start tag implies its end (a p before a p); the Push rule
            // closes nothing, so we keep such an element until an end tag
            // pops it.  libxml2's implied p elements are left out.
            QStringList ours, optionalEnd;
            for (TTagEntry* e = parser.FCurTagStack.Top; e; e = e->Next) {
                ours << e->Tag->GetName().toLower();
                if (!e->Tag->GetRequiresClosingTag()) optionalEnd << ours.last();
            }
            QStringList theirs = libxml2OpenAt(page, o.end);
            if (!ours.contains(u"p")) theirs.removeAll(QStringLiteral("p"));
            qsizetype t = 0;
            for (const QString& name : ours) {
                if (t < theirs.size() && theirs[t] == name) ++t;
                else EXPECT_TRUE(optionalEnd.contains(name)) << name.toStdString() << " is open for us only";
            }
            EXPECT_EQ(t, theirs.size()) << "libxml2: " << theirs.join(' ').toStdString()
                                        << "; ours: " << ours.join(' ').toStdString();
            // An element whose end is implied at once (hr, br) is open for
            // neither.
            EXPECT_EQ(ours.value(0) == o.name, theirs.value(0) == o.name);
            EXPECT_EQ(parser.FParserContext, o.name == u"script"  ? contexts({pcScript})
                                             : o.name == u"style" ? contexts({pcStyle})
                                                                  : contexts({}));
            EXPECT_FALSE(parser.FInTag);
            ++starts;
            // In its name: the element around it is offered.
            if (o.name.size() > 1 && o.name != u"script" && o.name != u"style") {
                parseTo(o.start + 2);
                EXPECT_TRUE(parser.FInTagName);
                EXPECT_EQ(parser.FParserContext, contexts({pcElement}));
                ++names;
            }
            // In a quoted value of the tag.
            const int quote = int(page.indexOf("=\"", o.start));
            if (quote > 0 && quote + 2 < o.end) {
                parseTo(quote + 2);
                EXPECT_EQ(parser.FParserContext, contexts({pcElement, pcString}));
                ASSERT_TRUE(parser.FCurrentTag);
                EXPECT_EQ(parser.FCurrentTag->GetName().toLower(), o.name);
                ++values;
            }
        }
        // Inside scripts with content.
        for (const OpenTags::Open& o : opens)
            if (o.name == u"script" && o.end < page.size() && page.at(o.end) != '<') {
                parseTo(o.end + 1);
                EXPECT_EQ(parser.FParserContext, contexts({pcScript}));
                ++scripts;
            }
        for (int c : whole->comments) {
            parseTo(c + 5);
            EXPECT_EQ(parser.FParserContext, contexts({pcHTMLComment}));
            ++comments;
        }
    }
    EXPECT_GT(starts, 100);
    EXPECT_GT(names, 50);
    EXPECT_GT(values, 50);
    EXPECT_GT(comments, 0);
    EXPECT_GT(scripts, 0);
}

} // namespace
