// libFuzzer harness of the style-sheet scanner and parser: the first four
// bytes give the completion point (little-endian; 0xFFFFFFFF: the whole
// text), the rest is the text, read in the producer's fills.  The parse
// must end, its context must be one of the five, and a second parse of the
// same text must give the same context and the same number of nodes.
#include "markupcompletion/CSSParser.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
TStyleSheetParser* gParser = nullptr;

std::pair<TKibitzPos, int> parse(const QByteArray& Text, int Point)
{
    QByteArray copy = Text;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    gParser->SetBufferAndPoint(IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer, 0, QStringLiteral("f.css"))),
                               Point);
    if (!gParser->Parse()) std::abort();
    return {gParser->KibitzPos(), gParser->NodeCount()};
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gParser = new TStyleSheetParser;
    for (const char* p : {"color", "margin", "background", "font-family"}) gParser->SymbolTable()->NewProperty(p);
    gParser->SymbolTable()->AlphaSort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 4) return 0;
    std::uint32_t raw = 0;
    std::memcpy(&raw, Data, 4);
    const int point = raw == 0xFFFFFFFFu ? INT32_MAX : int(raw % (Size + 1));
    const QByteArray text(reinterpret_cast<const char*>(Data) + 4, qsizetype(Size - 4));
    const auto first = parse(text, point);
    if (first.first < kpNone || first.first > kpComment) std::abort();
    const auto second = parse(text, point);
    if (first != second) std::abort();
    // The lists of the context stay within their symbols.
    TCSSSymbolTable* t = gParser->SymbolTable();
    t->SetFilter(text.left(2));
    if (t->KibitzPropCount() > t->PropCount() || t->FindIdent(text.left(3)) >= t->PropCount()) std::abort();
    return 0;
}
