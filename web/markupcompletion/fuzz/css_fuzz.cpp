// libFuzzer harness of the style-sheet scanner and parser: the first four
// bytes give the completion point (little-endian; 0xFFFFFFFF: the whole
// text), the rest is the text, read in the producer's fills.  The parse
// must end, its context must be one of the five, every node of the chain
// must read back whole (each list item, link and expression a node of its
// kind, every text NUL-terminated), and a second parse of the same text
// must give the same context and the same number of nodes.
#include "markupcompletion/CSSParser.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
TStyleSheetParser* gParser = nullptr;

void check(bool Holds)
{
    if (!Holds) std::abort();
}

void readText(const TCSSText& T) { check(T.constData()[T.size()] == '\0'); }

template <class T>
void readList(const TCSSNodeRefs<T>& List)
{
    for (int i = 0; i < List.Count(); ++i) check(bool(List[i]));
    check(!List[List.Count()]);
}

// Reads every field of every node of the chain.
void readTree(const TStyleSheetParser& Parser)
{
    int n = 0;
    for (TCSSNode node = Parser.KibitzNode(); node; node = node.Next(), ++n) {
        switch (node.Kind()) {
        case nkStyleSheet:
            readText(TStyleSheet(node).CharSet());
            readList(TStyleSheet(node).NodeList());
            check(!node.Next());
            break;
        case nkSGMLComment: readText(TSGMLComment(node).Text()); break;
        case nkImport:
            readText(TImport(node).URI());
            check(TImport(node).MediumList().Count() >= 0);
            break;
        case nkMedia:
            check(TMedia(node).MediumList().Count() >= 0);
            readList(TMedia(node).RuleList());
            break;
        case nkPage:
            readText(TPage(node).Ident());
            readText(TPage(node).PseudoPage());
            readList(TPage(node).Declarations());
            break;
        case nkFontFace: readList(TFontFace(node).Declarations()); break;
        case nkRuleSet:
            readList(TRuleSet(node).Selectors());
            readList(TRuleSet(node).Declarations());
            break;
        case nkOp:
        case nkSelector: {
            const TNodeOp op(node);
            check(bool(op));
            check(op.Op() <= OpDashMatch);
            // The left node is the next one made: never after the newest.
            if (op.Left()) check(!(node == Parser.KibitzNode()) && op.Left().Next() == node);
            if (node.Kind() == nkSelector) check(op.Left().Kind() == nkSimpleSelector);
            break;
        }
        case nkSimpleSelector: {
            const TSimpleSelector s(node);
            readText(s.Name());
            for (int i = 0; i < int(s.Values().size()); ++i) {
                const TSimpleSelectorValue v = s.Values()[i];
                if (v.SelectorType == stAttribute) check(v.Attrib().Kind() == nkOp);
                else
                    readText(v.SelectorType == stHash ? v.Hash() : v.SelectorType == stClass ? v.Class_() : v.Pseudo());
            }
            break;
        }
        case nkDeclaration:
            readText(TDeclaration(node).Property_());
            check(TDeclaration(node).Priority() <= cpImportant);
            if (TDeclaration(node).Expr())
                check(!(node == Parser.KibitzNode()) && TDeclaration(node).Expr().Kind() == nkOp);
            break;
        case nkValue:
            readText(TCSSValueNode(node).Value());
            check(TCSSValueNode(node).ValueKind() <= vkUnicodeRange);
            break;
        }
    }
    check(n == Parser.NodeCount());
}

std::pair<TKibitzPos, int> parse(const QByteArray& Text, int Point)
{
    QByteArray copy = Text;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    gParser->SetBufferAndPoint(IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer, 0, QStringLiteral("f.css"))),
                               Point);
    if (!gParser->Parse()) std::abort();
    readTree(*gParser);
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
