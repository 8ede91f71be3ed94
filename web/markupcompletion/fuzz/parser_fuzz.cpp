// libFuzzer harness of the markup parser: the first byte picks the file kind
// (".html", ".aspx", ".xsl", ".xml"), the second the caret's column and the
// next two its line (0xFFFF: the whole text); the rest is the text, read
// whole from a buffer, then in the producer's fills from another device.
// Every reported construct must lie inside the text (its end at or after its
// start less one, for an empty text run), and the second parse of the same
// text reports the same constructs.
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Checker : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    int size = 0;
    QList<std::array<int, 3>> events;
    void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>& E, TTagType T, int S, int End, bool&) override
    {
        if (!E || S < 0 || End > size || End < S - 1 || T == ttEntity) std::abort();
        events.append({int(T), S, End});
    }
    void InvalidateElements() override {}
};

// The harness's vocabulary stays: no schema file is loaded over it.
class FixedVocabulary : public TMLSymbolManager {
public:
    void SetSchemaFile(const QString&) override {}
};

// A device over bytes that is not a buffer: the producer reads it in fills.
class FillDevice : public QIODevice {
public:
    explicit FillDevice(const QByteArray& Bytes) : bytes(Bytes) {}
    qint64 size() const override { return bytes.size(); }

protected:
    qint64 readData(char* Data, qint64 Max) override
    {
        const qint64 n = std::min<qint64>(Max, bytes.size() - pos());
        if (n <= 0) return 0;
        std::memcpy(Data, bytes.constData() + pos(), std::size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes;
};

TMLSymbolManager* gManager = nullptr;

IPtr<THTMLTag> addTag(const char* Name, bool Closing, bool Empty)
{
    IPtr<THTMLTag> t(new THTMLTag(QString::fromLatin1(Name), -1, gManager));
    t->SetRequiresClosingTag(Closing);
    t->SetEmpty(Empty);
    gManager->RegisterTag(IPtr<IOTAMLTag>(t.get()));
    return t;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gManager = new FixedVocabulary;
    IPtr<THTMLTag> root(new THTMLTag(QStringLiteral("<!--root-->"), -1, gManager));
    gManager->SetHiddenRootNode(IPtr<IOTAMLTag>(root.get()));
    auto html = addTag("html", true, false), body = addTag("body", true, false), p = addTag("p", false, false);
    auto b = addTag("b", true, false), br = addTag("br", false, true), input = addTag("input", false, true);
    for (const char* n : {"script", "style", "textarea", "div", "td", "tr", "table", "xsl:template", "@ Page"})
        addTag(n, true, false);
    root->AddTag(IPtr<IOTAMLTag>(html.get()));
    html->AddTag(IPtr<IOTAMLTag>(body.get()));
    body->AddTag(IPtr<IOTAMLTag>(p.get()));
    p->AddTag(IPtr<IOTAMLTag>(b.get()));
    IPtr<THTMLAttribute> checked(new THTMLAttribute(QStringLiteral("checked"), NewID()));
    checked->AddValue(QStringLiteral("false"));
    checked->AddValue(QStringLiteral("true"));
    input->AddAttribute(IPtr<IOTAMLTagAttribute>(checked.get()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    static const char* const names[] = {"f.html", "f.aspx", "f.xsl", "f.xml"};
    const QString fileName = QString::fromLatin1(names[data[0] & 3]);
    const int line = data[2] | (data[3] << 8);
    const TOTAEditPos caret = line == 0xFFFF ? TMLParser::WholeText : TOTAEditPos{data[1], line};
    const QByteArray text(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    QList<std::array<int, 3>> first;
    for (int round = 0; round < 2; ++round) {
        QBuffer buffer;
        buffer.setData(text);
        FillDevice device(text);
        QIODevice& stream = round == 0 ? static_cast<QIODevice&>(buffer) : device;
        stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        IPtr<Checker> c(new Checker);
        c->size = int(text.size());
        TMLParser& parser = *gManager->Parser();
        parser.AddCallback(c.get());
        parser.Parse(caret, IPtr<IMLBufferProducer>(new TMLBufferProducer(&stream, 0, fileName)), nullptr);
        parser.RemoveCallback(c.get());
        if (parser.GetParserState() != mlpsNone) std::abort();
        if (parser.GetCurrentTagAttrCount() < 0) std::abort();
        for (int i = 0; i < parser.GetCurrentTagAttrCount(); ++i)
            if (!parser.GetCurrentTagAttrs(i)) std::abort();
        if (round == 0) first = c->events;
        else if (c->events != first) std::abort();
    }
    return 0;
}
