// The DTD reader's parser: declarations, marked sections, expressions and
// the symbol tables (see DTDParser.h).
#include "markupcompletion/DTDParser.h"

#include "hostcore/MessageView.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QThread>

#include <climits>

namespace {

// Limits the mutual recursion of ParseExpr and ParseExprBody, so that deeply nested parentheses
// can't exhaust the stack.
constexpr int MaxExprDepth = 64;

// False as well when there is no application object. Parse uses it to leave the message view alone
// on worker threads.
bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// ---- symbols --------------------------------------------------------------------

void TDTDAttribute::SetAttr(const QByteArray& FixedValue, bool Required, bool Fixed)
{
    // The record is created at the first call; a later call overwrites all three fields.
    if (!FAttrAttributes) FAttrAttributes = std::make_unique<TAttrAttributes>();
    FAttrAttributes->Fixed = Fixed;
    FAttrAttributes->Required = Required;
    FAttrAttributes->FixedValue = FixedValue;
}

// Added at the front, so LookupSymbol finds the attribute entered last when a name occurs twice.
// The element does not own the attribute; the parser's symbol stack does.
void TDTDElement::EnterSymbol(TDTDAttribute* Attribute)
{
    if (Attribute) FAttributes[Hash(QByteArrayView(Attribute->Name()))].prepend(Attribute);
}

// The comparison is exact, so names differing in case are different attributes.
TDTDAttribute* TDTDElement::LookupSymbol(const QByteArray& Name) const
{
    for (TDTDAttribute* a : FAttributes[Hash(QByteArrayView(Name))])
        if (a->Name() == Name) return a;
    return nullptr;
}

// The order follows the hash buckets, not the order of declaration.
QList<TDTDAttribute*> TDTDElement::Attributes() const
{
    QList<TDTDAttribute*> all;
    for (const auto& chain : FAttributes) all += chain;
    return all;
}

// ---- TDTDParser -----------------------------------------------------------------

TDTDParser::TDTDParser() : FScanner(std::make_unique<TDTDScanner>(this)) {}

TDTDParser::~TDTDParser() = default;

void TDTDParser::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    FScanner->LoadFromStream(&file, FileName);
    Parse();
}

void TDTDParser::LoadFromStream(QIODevice* Stream)
{
    FScanner->LoadFromStream(Stream, QString());
    Parse();
}

// Reads the buffer and the first token before ParseDocument, which expects a current token. Errors
// in the DTD text go through ParseError and parsing goes on. After an exception the symbols
// entered so far remain, but the index array is not rebuilt.
void TDTDParser::Parse()
{
    if (onMainThread()) kx::MessageView().ClearToolMessages(0);
    FScanner->SetLineNumber(1);
    FDeclType = dtNone;
    try {
        FScanner->FillBuffer();
        next();
        ParseDocument(0);
    } catch (...) {
        FDeclType = dtNone;
        throw;
    }
    FDeclType = dtNone;
    // The array is filled from the stack backwards, so GetSymbol(0) is the symbol entered last.
    FSymArray.clear();
    for (auto it = FSymbolStack.rbegin(); it != FSymbolStack.rend(); ++it) FSymArray.push_back(it->get());
}

// Attributes have no table of their own, because the same name may be declared for many elements
// with different types and defaults. They are found through their element.
TDTDParser::Table* TDTDParser::tableOf(TDeclType Kind)
{
    switch (Kind) {
    case dtElement: return &FElementSymTab;
    case dtEntity: return &FEntitySymTab;
    case dtParameterizedEntity: return &FParameterizedEntitySymTab;
    case dtNone: return &FSymTab;
    case dtAttribute: break;
    }
    return nullptr;
}

const TDTDParser::Table* TDTDParser::tableOf(TDeclType Kind) const
{
    return const_cast<TDTDParser*>(this)->tableOf(Kind);
}

// Returns null for dtAttribute, which makes nameSymbol create a new attribute object for each
// declaration.
TDTDSymbol* TDTDParser::LookupSymbol(const QByteArray& Name, TDeclType Kind) const
{
    const Table* t = tableOf(Kind);
    if (!t) return nullptr;
    for (TDTDSymbol* s = (*t)[Hash(QByteArrayView(Name))]; s; s = s->FNextInHash)
        if (s->Name() == Name) return s;
    return nullptr;
}

// Does not check for an existing name; nameSymbol does that first. The symbol stack owns the
// object, while the tables hold plain pointers into it.
TDTDSymbol* TDTDParser::EnterSymbol(const QByteArray& Name, TDeclType Kind)
{
    std::unique_ptr<TDTDSymbol> sym;
    switch (Kind) {
    // An element receives the names of the parameterized entities the scanner reports at the
    // moment it is first named, which may be before its own declaration.
    case dtElement: sym = std::make_unique<TDTDElement>(Name, FScanner->GetParameterizedEntityNames()); break;
    case dtEntity: sym = std::make_unique<TDTDEntity>(Name); break;
    case dtParameterizedEntity: sym = std::make_unique<TDTDParameterizedEntity>(Name); break;
    case dtAttribute: sym = std::make_unique<TDTDAttribute>(Name); break;
    case dtNone: sym = std::make_unique<TDTDSymbol>(Name); break;
    }
    TDTDSymbol* s = sym.get();
    if (Table* t = tableOf(Kind)) {
        TDTDSymbol*& head = (*t)[Hash(QByteArrayView(Name))];
        s->FNextInHash = head;
        head = s;
    }
    FSymbolStack.push_back(std::move(sym));
    return s;
}

// The array is filled at the end of a successful Parse; an index outside it gives null.
TDTDSymbol* TDTDParser::GetSymbol(int Index) const
{
    return Index >= 0 && Index < int(FSymArray.size()) ? FSymArray[size_t(Index)] : nullptr;
}

TDTDElement* TDTDParser::FindElement(const QByteArray& Name) const
{
    return static_cast<TDTDElement*>(LookupSymbol(Name, dtElement));
}

// Nodes belong to the parser, so elements and attributes can share them freely, but none may be
// used after the parser is gone.
TDTDExprNode* TDTDParser::CreateExpr()
{
    FExprStack.push_back(std::make_unique<TDTDExprNode>());
    return FExprStack.back().get();
}

// Reports and returns without throwing, so callers must bring the token stream forward themselves.
// Without a handler the message is dropped.
void TDTDParser::ParseError(TParseError Kind, const QString& Msg)
{
    if (FOnError) FOnError(this, Kind, Msg, FScanner->LineNumber(), FScanner->FileName());
}

void TDTDParser::ParseErrorExpected(const QString& Expected, const QString& Found)
{
    ParseError(peError, QStringLiteral("Expected %1 but found %2").arg(Expected, Found));
}

// FDeclType selects both the table searched and the class created, so it must be set before any
// expression is parsed.
TDTDSymbol* TDTDParser::nameSymbol(const QByteArray& Name)
{
    if (TDTDSymbol* s = LookupSymbol(Name, FDeclType)) return s;
    return EnterSymbol(Name, FDeclType);
}

// ---- documents ------------------------------------------------------------------

void TDTDParser::ExpectGreaterThan()
{
    // The token is consumed even when it is the wrong one. ParseDocument relies on this to move
    // past unexpected input instead of looping on it.
    if (tk() != tkGreaterThan) ParseErrorExpected(QStringLiteral(">"), tokenText());
    next();
}

// Reads declarations until the end of input or a "]]>". That token is left current, and the call
// that opened the section checks and consumes it.
void TDTDParser::ParseDocument(int Depth)
{
    static const QString declarations = QStringLiteral("<!ELEMENT, <!ATTLIST, <!ENTITY");
    for (;;) {
        switch (tk()) {
        case tkEof: return;
        case tkConditionalSectionEnd:
            // A stray "]]>" ends the parse.
            if (Depth == 0) ParseErrorExpected(declarations, tokenText());
            return;
        case tkElement:
        case tkAttList:
        case tkEntity: {
            const TTokenKind kind = tk();
            try {
                if (kind == tkElement) ParseElement();
                else if (kind == tkAttList) ParseAttList();
                else ParseEntity();
            } catch (...) {
                FDeclType = dtNone;
                throw;
            }
            // Names read outside a declaration then go to the general table again.
            FDeclType = dtNone;
            ExpectGreaterThan();
            break;
        }
        case tkConditionalSectionStart:
            next();
            if (tk() == tkIdentifier && FScanner->Token().compare("IGNORE", Qt::CaseInsensitive) == 0) {
                next();
                // The current token is the "[" after the keyword, and it is skipped together with
                // the contents.
                SkipIgnoredSection();
                break;
            }
            // Any other keyword, or none, makes the section an included one whose declarations are
            // read normally.
            if (tk() == tkIdentifier) next();
            if (tk() != tkLBracket) {
                ParseErrorExpected(QStringLiteral("["), tokenText());
                ExpectGreaterThan();
                break;
            }
            next();
            // Each included section costs one level of recursion. Beyond the limit the section is
            // passed over up to its matching end, and parsing continues after it.
            if (Depth >= TDTDScanner::MaxNesting) {
                ParseError(peFailure, QStringLiteral("Marked sections nested too deeply"));
                SkipIgnoredSection();
                break;
            }
            ParseDocument(Depth + 1);
            if (tk() != tkConditionalSectionEnd) ParseErrorExpected(QStringLiteral("]]>"), tokenText());
            else next();
            break;
        default:
            ParseErrorExpected(declarations, tokenText());
            ExpectGreaterThan();
            break;
        }
    }
}

// Starts inside one open section and counts nested ones, so the count may go 1, 2, 1, 0. The
// closing "]]>" is consumed too. The end of input is reported and ends the loop.
void TDTDParser::SkipIgnoredSection()
{
    int count = 1;
    while (count > 0) {
        if (tk() == tkEof) {
            ParseErrorExpected(QStringLiteral("]]>"), tokenText());
            return;
        }
        if (tk() == tkConditionalSectionStart) ++count;
        else if (tk() == tkConditionalSectionEnd) --count;
        next();
    }
}

// The element symbols an element expression names.
static QList<TDTDElement*> elementsOf(const TDTDExprNode* Node)
{
    QList<TDTDElement*> elements;
    for (TDTDSymbol* s : kx::markup::exprSymbols(Node))
        if (auto* e = dynamic_cast<TDTDElement*>(s)) elements.append(e);
    return elements;
}

void TDTDParser::ParseElement()
{
    // Must be set before ParseExpr, so that the names become TDTDElement symbols; elementsOf drops
    // symbols of other classes.
    FDeclType = dtElement;
    next();
    const QList<TDTDElement*> elements = elementsOf(ParseExpr());
    // Two optional marks, first for the start tag and then for the end tag. "- O" requires the
    // start tag but not the end tag; a missing mark counts as required.
    bool requiresOpen = true, requiresClose = true;
    for (bool* flag : {&requiresOpen, &requiresClose}) {
        if (tk() == tkMinus) {
            *flag = true;
            next();
        } else if (tk() == tkIdentifier && FScanner->Token() == "O") {
            *flag = false;
            next();
        }
    }
    TDTDExprNode* content = ParseExpr();
    TDTDExprNode* add = nullptr;
    TDTDExprNode* sub = nullptr;
    // The added and the excluded group may come in either order, and each is optional.
    for (int i = 0; i < 2 && (tk() == tkPlus || tk() == tkMinus); ++i) {
        const bool plus = tk() == tkPlus;
        next();
        (plus ? add : sub) = ParseExpr();
    }
    // EMPTY and ANY are parsed like ordinary element names and are recognised here by the symbol
    // of the first content node. A nested group in first place has no symbol, which gives an empty
    // name.
    const QByteArray contentName = content && content->Sym ? content->Sym->Name() : QByteArray();
    for (TDTDElement* e : elements) {
        if (!contentName.isEmpty()) {
            if (contentName.compare("EMPTY", Qt::CaseInsensitive) == 0) e->FEmpty = true;
            if (contentName.compare("ANY", Qt::CaseInsensitive) == 0) e->FAny = true;
        }
        e->FRequiresOpen = requiresOpen;
        e->FRequiresClose = requiresClose;
        // An absent group leaves the element's earlier expansion in place.
        if (add) e->FAddExpansion = add;
        if (sub) e->FSubExpansion = sub;
        // With a group such as (A|B) the elements listed share one content node, so a change to it
        // would show in both.
        e->GetExprList().AddExpr(content);
    }
}

void TDTDParser::ParseAttList()
{
    FDeclType = dtElement;
    next();
    const QList<TDTDElement*> elements = elementsOf(ParseExpr());
    QList<TDTDExprNode*> attributes;
    while (tk() == tkIdentifier) {
        // The declaration kind changes within each attribute: the name must create a new
        // TDTDAttribute, while the words of its type belong in the general table.
        FDeclType = dtAttribute;
        TDTDExprNode* node = ParseExpr();
        FDeclType = dtNone;
        TDTDExprNode* type = ParseExpr();
        // The name stands alone without an operator, so its Right link is free to carry the type
        // expression.
        node->Right = type;
        ParseAttribute(dynamic_cast<TDTDAttribute*>(node->Sym));
        attributes.append(node);
    }
    // The attributes are read once and then entered in each listed element, which therefore share
    // the same objects.
    for (TDTDElement* e : elements)
        for (TDTDExprNode* a : attributes) {
            e->GetExprList().AddExpr(a);
            e->EnterSymbol(dynamic_cast<TDTDAttribute*>(a->Sym));
        }
}

// Reads the default part of an attribute. ParseExprBody also calls it, with null, to consume a
// "#PCDATA" inside a content model; nothing is stored then, which is why PCDATA is accepted here.
void TDTDParser::ParseAttribute(TDTDAttribute* Attribute)
{
    bool required = false, fixed = false;
    QByteArray fixedValue;
    if (tk() == tkPound) {
        next();
        if (tk() == tkIdentifier) {
            const QByteArray word = FScanner->Token().toUpper();
            if (word == "IMPLIED" || word == "PCDATA") {
                next();
            } else if (word == "REQUIRED") {
                required = true;
                next();
            } else if (word == "FIXED") {
                fixed = true;
                next();
                if (tk() == tkStringLiteral) fixedValue = FScanner->Token();
                next();
            } else {
                ParseErrorExpected(QStringLiteral("IMPLIED, REQUIRED, FIXED, PCDATA"), tokenText());
            }
        } else {
            ParseErrorExpected(QStringLiteral("identifier"), tokenText());
        }
    } else if (tk() == tkNumber || tk() == tkIdentifier || tk() == tkLParen) {
        // The words of a default value are plain names and must not be entered as symbols of the
        // current declaration kind, which is restored afterwards.
        const TDeclType kind = FDeclType;
        FDeclType = dtNone;
        ParseExpr(); // a plain default value is not kept
        FDeclType = kind;
    } else if (tk() == tkStringLiteral) {
        // A quoted default is passed over without being kept; only the value after FIXED is
        // stored.
        next();
    }
    if (Attribute) Attribute->SetAttr(fixedValue, required, fixed);
}

// A "%" before the name marks a parameterized entity, which keeps text or a file reference. Any
// other entity keeps an expression and character codes.
void TDTDParser::ParseEntity()
{
    next();
    const bool parameter = tk() == tkPercent && FScanner->Token() == "%";
    if (parameter) next();
    FDeclType = parameter ? dtParameterizedEntity : dtEntity;
    if (tk() != tkIdentifier) {
        ParseErrorExpected(QStringLiteral("identifier"), tokenText());
        // The offending token stays current, and ParseDocument deals with it when it expects the
        // closing ">".
        return;
    }
    TDTDSymbol* symbol = nameSymbol(FScanner->Token());
    next();
    if (parameter) {
        auto* entity = static_cast<TDTDParameterizedEntity*>(symbol);
        if (tk() == tkIdentifier && FScanner->Token() == "PUBLIC") {
            next();
            QByteArray publicId, systemId;
            if (tk() == tkStringLiteral) {
                publicId = FScanner->Token();
                // The fields are filled only while empty, so the first declaration of an entity
                // wins over later ones.
                if (entity->FFPI.isEmpty()) entity->FFPI = publicId;
                next();
                if (tk() == tkStringLiteral) {
                    systemId = FScanner->Token();
                    next();
                }
            }
            // The system identifier is preferred as the file reference, and the public one serves
            // when there is no other.
            if (entity->FFileReference.isEmpty()) entity->FFileReference = systemId.isEmpty() ? publicId : systemId;
        }
        if (tk() == tkStringLiteral) {
            if (entity->FExpandedText.isEmpty()) entity->FExpandedText = FScanner->Token();
            next();
        }
        return;
    }
    auto* entity = static_cast<TDTDEntity*>(symbol);
    // A word such as CDATA before the literal then becomes a general symbol instead of another
    // entity. If the literal follows directly, ParseExpr adds an empty node and consumes nothing.
    FDeclType = dtNone;
    entity->GetExprList().AddExpr(ParseExpr());
    if (tk() == tkStringLiteral) {
        // Codes are taken from the first literal that yields any; later declarations add none.
        if (entity->ValueCount() == 0) ParseCharRefs(entity, FScanner->Token());
        next();
    }
}

// Collects runs of digits and ignores the characters between them, so "&#38;#60;" gives 38 and 60.
// An x starts a hexadecimal run: "&#x3C;" gives 3 * 16 + 12 = 60.
void TDTDParser::ParseCharRefs(TDTDEntity* Entity, const QByteArray& Literal)
{
    const auto hexValue = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    const qsizetype n = Literal.size();
    for (qsizetype i = 0; i < n;) {
        const char c = Literal[i];
        if (c == 'x' || c == 'X') {
            // The wider type leaves room to multiply before the result is capped at INT_MAX, so
            // long runs of digits can't overflow.
            long long v = 0;
            for (++i; i < n && hexValue(Literal[i]) >= 0; ++i)
                v = std::min<long long>(v * 16 + hexValue(Literal[i]), INT_MAX);
            Entity->AddValue(int(v));
        } else if (c >= '0' && c <= '9') {
            long long v = 0;
            for (; i < n && Literal[i] >= '0' && Literal[i] <= '9'; ++i)
                v = std::min<long long>(v * 10 + (Literal[i] - '0'), INT_MAX);
            Entity->AddValue(int(v));
        } else {
            ++i;
        }
    }
}

// ---- expressions ----------------------------------------------------------------

TDTDExprNode* TDTDParser::ParseExpr(int Depth)
{
    // The result is never null: a token that can't start an expression yields an empty node and is
    // not consumed.
    switch (tk()) {
    case tkIdentifier:
    case tkNumber:
    case tkPound: return ParseExprBody(Depth);
    case tkLParen: {
        next();
        // The "(" has already been consumed, so input still moves forward; the rest of the group
        // is left to the callers to report.
        if (Depth >= MaxExprDepth) {
            ParseError(peFailure, QStringLiteral("Groups nested too deeply"));
            return CreateExpr();
        }
        // Depth rises only here, as ParseExprBody passes it on unchanged, so it counts open
        // parentheses.
        TDTDExprNode* body = ParseExprBody(Depth + 1);
        // A joined ")+" is a token of its own. A separate "+" after ")" is left unread, so that
        // ParseElement can take it as the start of the added group.
        if (tk() == tkRParenPlus) {
            body->Attributes = eaOneOrMore;
            next();
        } else if (tk() == tkRParen) {
            next();
            if (tk() == tkAsterisk) {
                body->Attributes = eaZeroOrMore;
                next();
            }
        } else {
            ParseErrorExpected(QStringLiteral(")"), tokenText());
        }
        return body;
    }
    default: return CreateExpr();
    }
}

// Builds a chain through Right, with each operator stored on its left operand. For "A, B?" node A
// gets eoSequence and Right points to B, which gets eaZeroOrOne. The first node stands for the
// whole chain.
TDTDExprNode* TDTDParser::ParseExprBody(int Depth)
{
    TDTDExprNode* first = nullptr;
    TDTDExprNode* prev = nullptr;
    for (;;) {
        TDTDExprNode* cur = CreateExpr();
        if (!first) first = cur;
        if (tk() == tkIdentifier || tk() == tkNumber) {
            cur->Sym = nameSymbol(FScanner->Token());
            next();
        } else if (tk() == tkPound) {
            ParseAttribute(nullptr);
        } else if (tk() == tkLParen) {
            // A nested group hangs on Left, which leaves Right for the next operand. The node
            // itself then has no symbol.
            cur->Left = ParseExpr(Depth);
        }
        if (tk() == tkPlus) cur->Attributes = eaOneOrMore;
        else if (tk() == tkQuestionMark) cur->Attributes = eaZeroOrOne;
        else if (tk() == tkAsterisk) cur->Attributes = eaZeroOrMore;
        if (tk() == tkPlus || tk() == tkQuestionMark || tk() == tkAsterisk) next();
        if (prev) prev->Right = cur;
        TExprOp op = eoNull;
        if (tk() == tkLogicalOr) op = eoLogicalOr;
        else if (tk() == tkLogicalAnd) op = eoLogicalAnd;
        else if (tk() == tkComma) op = eoSequence;
        // The last operand has no operator, and without one the next token belongs to the caller.
        if (op == eoNull) return first;
        cur->Operation = op;
        next();
        prev = cur;
    }
}

// ---- helpers --------------------------------------------------------------------

namespace kx::markup {

// Walks the tree with its own stack, so a long chain of operands costs no recursion. Each symbol
// appears once, in order of first occurrence: "A|B|A" gives A and B. A null node gives an empty
// list.
QList<TDTDSymbol*> exprSymbols(const TDTDExprNode* Node)
{
    QList<TDTDSymbol*> symbols;
    // Guards against visiting a node twice when expressions share it.
    QSet<const TDTDExprNode*> seen;
    QList<const TDTDExprNode*> stack{Node};
    while (!stack.isEmpty()) {
        const TDTDExprNode* n = stack.takeLast();
        if (!n || seen.contains(n)) continue;
        seen.insert(n);
        if (n->Sym && !symbols.contains(n->Sym)) symbols.append(n->Sym);
        // Right goes on the stack before Left, so Left is taken first and the symbols keep the
        // order of the text.
        stack.append(n->Right);
        stack.append(n->Left);
    }
    return symbols;
}

void reportDTDError(TParseError Kind, const QString& Msg, int LineNumber, const QString& FileName)
{
    // Indexed by the error kind, so the texts must stay in the order of TParseError, and a new
    // kind needs an entry here.
    static const char* const prefixes[] = {"Fatal", "Error", "Warning", "Hint"};
    kx::MessageView().AddToolMessage(FileName, Msg, QString::fromLatin1(prefixes[Kind]), LineNumber, 0);
}

} // namespace kx::markup
