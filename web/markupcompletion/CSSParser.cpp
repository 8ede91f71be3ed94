// The style-sheet parser: the CSS 2 grammar from the start of the text to
// the completion point, the node chain and the completion context (see
// CSSParser.h).
#include "markupcompletion/CSSParser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace {
bool isTermToken(std::uint8_t T)
{
    switch (T) {
    case ',':
    case '/':
    case ctString:
    case ctIdent:
    case ctHash:
    case ctAtKeyword:
    case ctEms:
    case ctExs:
    case ctLength:
    case ctAngle:
    case ctTime:
    case ctFrequency:
    case ctDimension:
    case ctPercentage:
    case ctNumber:
    case ctURI:
    case ctFunction:
    case ctUnicodeRange: return true;
    default: return false;
    }
}
} // namespace

TStyleSheetParser::TStyleSheetParser() : FSymbolTable(std::make_unique<TCSSSymbolTable>(this)) {}

TStyleSheetParser::~TStyleSheetParser() { FreeNodes(); }

void TStyleSheetParser::SetBufferAndPoint(const IPtr<IMLBufferProducer>& BufferProducer, int BufferPoint)
{
    FScanner.SetBufferAndPoint(BufferProducer, BufferPoint);
}

namespace {
// A block's size; a larger text gets a block of its own.
constexpr std::size_t kRoomBlock = std::size_t(64) * 1024;
} // namespace

char* TStyleSheetParser::TNodeRoom::takeBlock(std::size_t Size)
{
    auto block = std::make_unique<char[]>(Size);
    char* start = block.get();
    FBlocks.push_back(std::move(block));
    FHeld += Size;
    return start;
}

void* TStyleSheetParser::TNodeRoom::Take(std::size_t Size, std::size_t Align)
{
    const auto aligned = [Align](char* P) {
        return (reinterpret_cast<std::uintptr_t>(P) + Align - 1) & ~(std::uintptr_t(Align) - 1);
    };
    std::uintptr_t at = FPos ? aligned(FPos) : 0;
    if (!FPos || at + Size > reinterpret_cast<std::uintptr_t>(FEnd)) {
        // A large piece has a block of its own; the block being filled
        // goes on being filled.
        if (Size + Align > kRoomBlock / 4) return reinterpret_cast<void*>(aligned(takeBlock(Size + Align)));
        FPos = takeBlock(kRoomBlock);
        FEnd = FPos + kRoomBlock;
        at = aligned(FPos);
    }
    FPos = reinterpret_cast<char*>(at + Size);
    return reinterpret_cast<void*>(at);
}

TCSSText TStyleSheetParser::TNodeRoom::Keep(QByteArrayView S)
{
    if (S.isEmpty()) return {};
    // A text is never near 4 GB: the scanner's token is one QByteArray.
    const auto n = std::uint32_t(std::min<qsizetype>(S.size(), qsizetype(UINT32_MAX)));
    auto* room = static_cast<char*>(Take(sizeof n + n + 1, 1));
    std::memcpy(room, &n, sizeof n);
    std::memcpy(room + sizeof n, S.data(), n);
    room[sizeof n + n] = '\0';
    return TCSSText::FromKept(room + sizeof n);
}

template <class T>
void TStyleSheetParser::TListMaker<T>::Done()
{
    if (std::exchange(FDone, true)) return;
    std::vector<void*>& pending = FParser.FPending;
    const std::size_t n = pending.size() - FStart;
    if (n > 0) {
        auto* items = static_cast<T**>(FParser.FRoom.Take(n * sizeof(T*), alignof(T*)));
        for (std::size_t i = 0; i < n; ++i) items[i] = static_cast<T*>(pending[FStart + i]);
        FList.FItems = items;
        FList.FCount = int(n);
    }
    pending.resize(FStart);
}

void TStyleSheetParser::TNodeRoom::Clear()
{
    FBlocks.clear();
    FPos = FEnd = nullptr;
    FHeld = 0;
}

template <class T>
T* TStyleSheetParser::NewNode()
{
    static_assert(std::is_base_of_v<TCSSNode, T>);
    T* node = new (FRoom.Take(sizeof(T), alignof(T))) T;
    node->Next = FNodes;
    FNodes = node;
    return node;
}

namespace {
template <class T>
void destroyAs(TCSSNode* Node)
{
    static_cast<T*>(Node)->~T();
}

// Destroys the node as the kind it was made as: its own lists go.
void destroyNode(TCSSNode* Node)
{
    switch (Node->Kind) {
    case nkStyleSheet: destroyAs<TStyleSheet>(Node); break;
    case nkSGMLComment: destroyAs<TSGMLComment>(Node); break;
    case nkImport: destroyAs<TImport>(Node); break;
    case nkMedia: destroyAs<TMedia>(Node); break;
    case nkPage: destroyAs<TPage>(Node); break;
    case nkFontFace: destroyAs<TFontFace>(Node); break;
    case nkRuleSet: destroyAs<TRuleSet>(Node); break;
    case nkOp: destroyAs<TNodeOp>(Node); break;
    case nkSelector: destroyAs<TSelector>(Node); break;
    case nkSimpleSelector: destroyAs<TSimpleSelector>(Node); break;
    case nkDeclaration: destroyAs<TDeclaration>(Node); break;
    case nkValue: destroyAs<TCSSValueNode>(Node); break;
    }
}
} // namespace

void TStyleSheetParser::FreeNodes()
{
    // The nodes' room and texts go together, once every node is destroyed.
    while (FNodes) destroyNode(std::exchange(FNodes, FNodes->Next));
    FRoom.Clear();
}

int TStyleSheetParser::NodeCount() const
{
    int n = 0;
    for (const TCSSNode* p = FNodes; p; p = p->Next) ++n;
    return n;
}

TStyleSheet* TStyleSheetParser::Parse()
{
    FKibitzPos = kpNone;
    FDepth = 0;
    FreeNodes();
    FPending.clear();
    FSymbolTable->ResetKibitz();
    auto* sheet = NewNode<TStyleSheet>();
    StyleSheet(sheet);
    if (FKibitzPos == kpExpr || FKibitzPos == kpProperty) {
        const TCSSNode* p = FNodes;
        while (p && p->Kind != nkDeclaration) p = p->Next;
        FSymbolTable->SetKibitzProperty(
            p ? FSymbolTable->LookupProperty(static_cast<const TDeclaration*>(p)->Property_.toByteArray()) : nullptr);
    }
    return sheet;
}

bool TStyleSheetParser::AtPoint(TKibitzPos Pos)
{
    if (Tok() != ctKibitz) return false;
    if (FKibitzPos == kpNone) FKibitzPos = Pos;
    return true;
}

void TStyleSheetParser::ParseError(TErrorKind Kind, const QString& Msg)
{
    if (!OnParseError) return;
    const QString word = Kind == ekError     ? QStringLiteral("Error")
                         : Kind == ekWarning ? QStringLiteral("Warning")
                                             : QStringLiteral("Invalid error kind");
    OnParseError(this, QStringLiteral("%1 (line %2): %3").arg(word).arg(FScanner.LineNumber + 1).arg(Msg));
}

void TStyleSheetParser::Expect(std::uint8_t Token, std::uint8_t Classes)
{
    if (Tok() == Token) {
        Next();
        return;
    }
    if (Tok() == ctKibitz) return;
    const QString found =
        Tok() == ctIdent ? QString::fromUtf8(FScanner.TokenStr) : TStyleSheetScanner::TokenToStr(Tok());
    ParseError(ekError, sExpected.arg(TStyleSheetScanner::TokenToStr(Token), found));
    while (!(TokenClass[Tok()] & (Classes | 4)) && Tok() != Token) Next();
    // Recovery that reaches the expected token takes it, so that the
    // block ends there and what follows it is parsed.
    if (Tok() == Token) Next();
}

bool TStyleSheetParser::StartsRuleSet() const
{
    const std::uint8_t t = Tok();
    return t == '*' || t == '.' || t == ':' || t == '[' || t == ctIdent || t == ctHash;
}

// ---- the rules -------------------------------------------------------------------------------------

void TStyleSheetParser::StyleSheet(TStyleSheet* Sheet)
{
    Next();
    if (AtPoint(kpExpr)) return;
    if (Tok() == ctCharset) {
        Next();
        if (AtPoint(kpExpr)) return;
        if (Tok() == ctString) {
            Sheet->CharSet = TokenText();
            Next();
            if (AtPoint(kpExpr)) return;
        }
        Expect(';', 2);
    }
    TListMaker<TCSSNode> list(*this, Sheet->NodeList);
    list.Add(SGMLComment());
    while (Tok() == ctImport) {
        list.Add(Import());
        list.Add(SGMLComment());
    }
    for (;;) {
        if (AtPoint(kpComment)) return;
        if (StartsRuleSet()) list.Add(RuleSet());
        else if (Tok() == ctPage) list.Add(Page());
        else if (Tok() == ctMedia) list.Add(Media());
        else if (Tok() == ctFontFace) list.Add(FontFace());
        else if (Tok() == ctAtKeyword || Tok() == ctImport || Tok() == ctCharset) SkipAtRule();
        else break;
        list.Add(SGMLComment());
    }
    list.Add(SGMLComment());
}

// An at-rule of an unknown name, or an @import or @charset after the
// rules, is ignored with everything up to and including the next ";" or
// its block, as CSS 2.1 has it, so that the rules after it are still
// parsed.
void TStyleSheetParser::SkipAtRule()
{
    int depth = 0;
    for (Next(); Tok() != ctEOF && Tok() != ctKibitz; Next()) {
        const std::uint8_t t = Tok();
        if (depth == 0 && (t == ';' || t == '}')) {
            if (t == ';') Next();
            return;
        }
        if (t == '{' || t == '(' || t == '[' || t == ctFunction) {
            ++depth;
        } else if (t == '}' || t == ')' || t == ']') {
            if (--depth == 0 && t == '}') {
                Next();
                return;
            }
        }
    }
}

TSGMLComment* TStyleSheetParser::SGMLComment()
{
    if (AtPoint(kpComment) || Tok() != ctCDO) return nullptr;
    auto* node = NewNode<TSGMLComment>();
    QByteArray text;
    for (Next(); Tok() != ctCDC && Tok() != ctEOF; Next()) {
        if (AtPoint(kpComment)) {
            node->Text = FRoom.Keep(text);
            return node;
        }
        text += FScanner.TokenStr;
    }
    node->Text = FRoom.Keep(text);
    if (Tok() == ctCDC) Next();
    AtPoint(kpComment);
    return node;
}

TImport* TStyleSheetParser::Import()
{
    auto* node = NewNode<TImport>();
    Next();
    if (AtPoint(kpRule)) return node;
    if (Tok() == ctString || Tok() == ctURI) {
        node->URI = TokenText();
        Next();
    }
    if (AtPoint(kpExpr)) return node;
    if (Tok() == ctIdent) MediumList(node->MediumList);
    if (AtPoint(kpExpr)) return node;
    Expect(';', 1);
    return node;
}

void TStyleSheetParser::MediumList(TCSSStringList& List)
{
    while (Tok() == ctIdent) {
        List.Add(FScanner.TokenStr);
        Next();
        if (Tok() != ',') return;
        Next();
    }
}

TMedia* TStyleSheetParser::Media()
{
    auto* node = NewNode<TMedia>();
    Next();
    if (AtPoint(kpExpr)) return node;
    MediumList(node->MediumList);
    if (AtPoint(kpExpr)) return node;
    Expect('{', 1);
    TListMaker<TCSSNode> rules(*this, node->RuleList);
    for (;;) {
        if (AtPoint(kpExpr)) return node;
        // An at-rule inside @media (@page, nested @media of later syntax)
        // is skipped whole, so that the @media block ends at its own "}".
        if (Tok() >= ctImport && Tok() <= ctAtKeyword) {
            SkipAtRule();
            continue;
        }
        if (!StartsRuleSet()) break;
        rules.Add(RuleSet());
    }
    rules.Done();
    Expect('}', 2);
    return node;
}

template <class T>
void TStyleSheetParser::DeclarationBlock(T* Owner)
{
    if (AtPoint(kpRule)) return;
    Expect('{', 2);
    if (AtPoint(kpProperty)) return;
    TListMaker<TDeclaration> decls(*this, Owner->Declarations);
    decls.Add(Declaration());
    while (Tok() == ';') {
        Next();
        if (AtPoint(kpProperty)) return;
        decls.Add(Declaration());
    }
    decls.Done();
    if (AtPoint(kpProperty)) return;
    Expect('}', 2);
}

TPage* TStyleSheetParser::Page()
{
    auto* node = NewNode<TPage>();
    Next();
    if (AtPoint(kpRule)) return node;
    if (Tok() == ctIdent) {
        node->Ident = TokenText();
        Next();
    }
    if (Tok() == ':') {
        Next();
        if (AtPoint(kpRule)) return node;
        if (Tok() == ctIdent) {
            node->PseudoPage = TokenText();
            Next();
        }
    }
    DeclarationBlock(node);
    return node;
}

TFontFace* TStyleSheetParser::FontFace()
{
    auto* node = NewNode<TFontFace>();
    Next();
    DeclarationBlock(node);
    return node;
}

TRuleSet* TStyleSheetParser::RuleSet()
{
    auto* node = NewNode<TRuleSet>();
    {
        TListMaker<TSelector> selectors(*this, node->Selectors);
        selectors.Add(Selector());
        while (Tok() == ',') {
            Next();
            if (Tok() == ctKibitz) break;
            selectors.Add(Selector());
        }
    }
    if (Tok() == ctKibitz) {
        FKibitzPos = kpRule;
        return node;
    }
    Expect('{', 2);
    if (AtPoint(kpProperty)) return node;
    TListMaker<TDeclaration> decls(*this, node->Declarations);
    decls.Add(Declaration());
    while (Tok() == ';') {
        Next();
        if (AtPoint(kpProperty)) return node;
        decls.Add(Declaration());
    }
    decls.Done();
    if (AtPoint(kpProperty)) return node;
    Expect('}', 2);
    return node;
}

TSelector* TStyleSheetParser::Selector()
{
    auto* sel = NewNode<TSelector>();
    sel->Left = SimpleSelector();
    TNodeOp* op = sel;
    for (;;) {
        if (Tok() == ctKibitz) return sel;
        if (Tok() == '+' || Tok() == '>') {
            op->Op = Tok() == '+' ? OpPlus : OpGreaterThan;
            Next();
            if (Tok() == ctKibitz) return sel;
        }
        if (!StartsRuleSet()) return sel;
        auto* right = NewNode<TNodeOp>();
        op->Right = right;
        right->Left = SimpleSelector();
        op = right;
    }
}

TSimpleSelector* TStyleSheetParser::SimpleSelector()
{
    auto* node = NewNode<TSimpleSelector>();
    if (Tok() == ctIdent || Tok() == '*') {
        node->Name = TokenText();
        Next();
    }
    TListMaker<TSimpleSelectorValue> values(*this, node->Values);
    const auto newValue = [this] {
        return new (FRoom.Take(sizeof(TSimpleSelectorValue), alignof(TSimpleSelectorValue))) TSimpleSelectorValue;
    };
    for (;;) {
        TSimpleSelectorValue* value = nullptr;
        if (Tok() == '.') {
            Next();
            if (Tok() != ctIdent) return node;
            value = newValue();
            value->SetClass(TokenText());
            Next();
        } else if (Tok() == ':') {
            Next();
            if (Tok() == ctIdent) {
                value = newValue();
                value->SetPseudo(TokenText());
                Next();
            } else if (Tok() == ctFunction) {
                const TCSSText name = FRoom.Keep(QByteArrayView(FScanner.TokenStr).chopped(1));
                Next();
                if (Tok() == ctIdent) Next();
                if (Tok() == ctKibitz) return node;
                Expect(')', 2);
                value = newValue();
                value->SetPseudo(name);
            } else {
                return node;
            }
        } else if (Tok() == '[') {
            TNodeOp* attrib = Attrib();
            value = newValue();
            value->SetAttrib(attrib);
        } else if (Tok() == ctHash) {
            value = newValue();
            value->SetHash(TokenText());
            Next();
        } else {
            return node;
        }
        values.Add(value);
    }
}

TNodeOp* TStyleSheetParser::Attrib()
{
    auto* op = NewNode<TNodeOp>();
    Expect('[', 1);
    if (Tok() == ctKibitz) return op;
    if (Tok() == ctIdent) op->Left = Value(vkIdent);
    else Expect(ctIdent, 1);
    if (Tok() == '=' || Tok() == ctIncludes || Tok() == ctDashMatch) {
        op->Op = Tok() == '=' ? OpEquals : Tok() == ctIncludes ? OpIncludes : OpDashMatch;
        Next();
        if (Tok() == ctIdent) op->Right = Value(vkIdent);
        else if (Tok() == ctString) op->Right = Value(vkString);
    }
    if (Tok() == ctKibitz) return op;
    Expect(']', 1);
    return op;
}

TDeclaration* TStyleSheetParser::Declaration()
{
    if (Tok() != ctIdent) return nullptr;
    auto* decl = NewNode<TDeclaration>();
    decl->Property_ = TokenText();
    Next();
    if (AtPoint(kpProperty)) return decl;
    Expect(':', 2);
    if (AtPoint(kpExpr)) return decl;
    decl->Expr = Expr();
    if (AtPoint(kpExpr)) return decl;
    if (Tok() == ctImportant) {
        decl->Priority = cpImportant;
        Next();
    } else if (Tok() == '!') {
        Next();
    }
    AtPoint(kpExpr);
    return decl;
}

TNodeOp* TStyleSheetParser::Expr()
{
    auto* first = NewNode<TNodeOp>();
    first->Left = Term();
    TNodeOp* op = first;
    // A term with a sign continues the expression too ("margin: 0 -1px"),
    // as in CSS 2.1's grammar.
    while (Tok() != ctKibitz && (isTermToken(Tok()) || Tok() == '-' || Tok() == '+')) {
        if (Tok() == '/' || Tok() == ',') {
            op->Op = Tok() == '/' ? OpSlash : OpComma;
            Next();
            if (Tok() == ctKibitz) break;
        }
        auto* right = NewNode<TNodeOp>();
        op->Right = right;
        right->Left = Term();
        op = right;
    }
    return first;
}

TCSSValueNode* TStyleSheetParser::Value(TValueKind Kind)
{
    auto* v = NewNode<TCSSValueNode>();
    v->ValueKind = Kind;
    v->Value = TokenText();
    Next();
    return v;
}

TCSSNode* TStyleSheetParser::Term()
{
    switch (Tok()) {
    case ctString: return Value(vkString);
    case ctIdent: return Value(vkIdent);
    case ctHash: return Value(vkHash);
    case ctURI: return Value(vkURI);
    case ctUnicodeRange: return Value(vkUnicodeRange);
    case ctKibitz: return nullptr;
    default: break;
    }
    auto* op = NewNode<TNodeOp>();
    if (Tok() == '-' || Tok() == '+') {
        op->Op = Tok() == '-' ? OpMinus : OpPlus;
        Next();
    }
    switch (Tok()) {
    case ctEms: op->Left = Value(vkEms); break;
    case ctExs: op->Left = Value(vkExs); break;
    case ctLength: op->Left = Value(vkLength); break;
    case ctAngle: op->Left = Value(vkAngle); break;
    case ctTime: op->Left = Value(vkTime); break;
    case ctFrequency: op->Left = Value(vkFrequency); break;
    case ctPercentage: op->Left = Value(vkPercentage); break;
    case ctNumber: op->Left = Value(vkNumber); break;
    case ctKibitz: break;
    case ctFunction:
        Next();
        if (Tok() == ctKibitz) break;
        // Functions nested deeper than any real sheet takes their
        // arguments as terms of the enclosing expression, so that the
        // parse never runs out of stack.
        if (FDepth >= kMaxFunctionDepth) {
            op->Left = NewNode<TCSSValueNode>();
            break;
        }
        ++FDepth;
        op->Left = Expr();
        --FDepth;
        if (Tok() == ctKibitz) break;
        Expect(')', 2);
        break;
    default:
        // A stray token is taken as an empty term, but never one that ends
        // the declaration or the block.
        if (!TokenClass[Tok()]) Next();
        op->Left = NewNode<TCSSValueNode>();
        break;
    }
    return op;
}
