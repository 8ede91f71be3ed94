// The style-sheet parser: the CSS 2 grammar from the start of the text to
// the completion point, the node chain and the completion context (see
// CSSParser.h).
#include "markupcompletion/CSSParser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {
// The tokens with which Expr goes on to another term. The signs are missing here because Expr
// tests them itself; a ";", "}" or ")" ends the expression.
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

TStyleSheetParser::~TStyleSheetParser() = default;

// Must come before each Parse, which clears the tree but does not rewind the scanner.
void TStyleSheetParser::SetBufferAndPoint(const IPtr<IMLBufferProducer>& BufferProducer, int BufferPoint)
{
    FScanner.SetBufferAndPoint(BufferProducer, BufferPoint);
}

// Gathers one node's record on top of FPending, which all open records share as a stack. A child's
// record is begun and closed while its parent's is open, so a child must be finished before the
// parent adds to its own list. The text slots start as 0, so a text that is not set reads as
// empty.
TStyleSheetParser::TRecord::TRecord(TStyleSheetParser& Parser, Id Node, int Texts, int Lists)
    : FParser(Parser), FNode(Node), FBase(Parser.FPending.size()), FLists(Lists)
{
    FParser.FPending.resize(FBase + std::size_t(Texts), 0);
}

void TStyleSheetParser::TRecord::List()
{
    // Kept as an index, since the vector may move when it grows. From here on Add and AddPart
    // count into this list.
    FCountAt = FParser.FPending.size();
    FParser.FPending.push_back(0);
    ++FOpened;
}

void TStyleSheetParser::TRecord::Add(Id Item)
{
    // Lets callers pass on the result of a rule that found nothing, such as an empty declaration,
    // without a test of their own.
    if (Item == kNoNode) return;
    FParser.FPending.push_back(Item);
    ++FParser.FPending[FCountAt];
}

// Two words but one count, which is the layout that the index operator for selector values reads.
void TStyleSheetParser::TRecord::AddPart(TSelectorType Type, Id Word)
{
    FParser.FPending.push_back(std::uint32_t(Type));
    FParser.FPending.push_back(Word);
    ++FParser.FPending[FCountAt];
}

// Writes the record on every way out of a rule, so the early returns at the completion point still
// leave a readable node. Lists not yet opened are added with a count of 0, because the readers
// step over one list to find the next.
TStyleSheetParser::TRecord::~TRecord()
{
    while (FOpened < FLists) List();
    std::vector<std::uint32_t>& pending = FParser.FPending;
    FParser.FStore.SetWord(FNode, FParser.FStore.AddListWords(pending.data() + FBase, pending.size() - FBase));
    // Drops this record's words, so that the enclosing record is on top again.
    pending.resize(FBase);
}

// Reports a full store once per parse. The node is still added, so the rule in progress can finish
// its work.
TStyleSheetParser::Id TStyleSheetParser::NewNode(TNodeKind Kind, unsigned Small)
{
    if (!FFull && FStore.NearlyFull()) {
        // The rules end as at the end of the text.
        FFull = true;
        ParseError(ekError, QStringLiteral("The style sheet is too large: it is read up to here"));
    }
    return FStore.Add(Kind, Small, 0);
}

// Clears the store first, so handles from an earlier parse must not be used after this. The tree
// is then built in one pass, each rule looking at the current token and leaving the next one for
// its caller.
TStyleSheet TStyleSheetParser::Parse()
{
    FKibitzPos = kpNone;
    FDepth = 0;
    FFull = false;
    FStore.Clear();
    FPending.clear();
    FSymbolTable->ResetKibitz();
    const Id sheet = NewNode(nkStyleSheet);
    StyleSheet(sheet);
    if (FKibitzPos == kpExpr || FKibitzPos == kpProperty) {
        // Nodes are numbered in the order they are made, so the last declaration is the one the
        // point is in or follows. n stays one above the node looked at, and 0 means that there is
        // none.
        Id n = FStore.Count();
        while (n > 0 && FStore.Kind(n - 1) != nkDeclaration) --n;
        FSymbolTable->SetKibitzProperty(
            n > 0 ? FSymbolTable->LookupProperty(FStore.Text(FStore.Word(n - 1)).toByteArray()) : nullptr);
    }
    return TStyleSheet(TCSSNode(&FStore, sheet));
}

// Tells whether the completion point is reached and notes the context. The first note wins, so the
// innermost rule decides and the callers it returns to cannot change it. Some callers drop the
// result and want only the note.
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
    // The scanner counts lines from 0. It has already read the current token, so the line is the
    // one where that token ended.
    OnParseError(this, QStringLiteral("%1 (line %2): %3").arg(word).arg(FScanner.LineNumber + 1).arg(Msg));
}

// Takes Token, or reports an error and skips ahead. Classes says where skipping stops: 1 at ";", 2
// at "}", while the end of the text and the completion point stop it in any case. In "a { color
// red; }" the missing ":" skips "red" and ";" and stops at "}", which is left for the block to
// take.
void TStyleSheetParser::Expect(std::uint8_t Token, std::uint8_t Classes)
{
    if (Tok() == Token) {
        Next();
        return;
    }
    // Text that breaks off at the completion point is unfinished, not wrong, so no error is
    // reported.
    if (Tok() == ctKibitz) return;
    const QString found =
        Tok() == ctIdent ? QString::fromUtf8(FScanner.TokenStr) : TStyleSheetScanner::TokenToStr(Tok());
    ParseError(ekError, sExpected.arg(TStyleSheetScanner::TokenToStr(Token), found));
    while (!(TokenClass[Tok()] & (Classes | 4)) && Tok() != Token) Next();
    // Recovery that reaches the expected token takes it, so that the
    // block ends there and what follows it is parsed.
    if (Tok() == Token) Next();
}

// Also used by Selector, where such a token after a simple selector means that another one
// follows.
bool TStyleSheetParser::StartsRuleSet() const
{
    const std::uint8_t t = Tok();
    return t == '*' || t == '.' || t == ':' || t == '[' || t == ctIdent || t == ctHash;
}

// ---- the rules -------------------------------------------------------------------------------------

void TStyleSheetParser::StyleSheet(Id Sheet)
{
    TRecord record(*this, Sheet, 1, 1);
    Next();
    if (AtPoint(kpExpr)) return;
    if (Tok() == ctCharset) {
        Next();
        if (AtPoint(kpExpr)) return;
        if (Tok() == ctString) {
            record.SetText(0, TokenText());
            Next();
            if (AtPoint(kpExpr)) return;
        }
        Expect(';', 2);
    }
    // Opened only now, since the @charset part returns early; the record then supplies an empty
    // list.
    record.List();
    record.Add(SGMLComment());
    while (Tok() == ctImport) {
        record.Add(Import());
        record.Add(SGMLComment());
    }
    // Every branch takes at least one token, so the loop moves on. A token that starts no rule
    // ends it.
    for (;;) {
        if (AtPoint(kpComment)) return;
        if (StartsRuleSet()) record.Add(RuleSet());
        else if (Tok() == ctPage) record.Add(Page());
        else if (Tok() == ctMedia) record.Add(Media());
        else if (Tok() == ctFontFace) record.Add(FontFace());
        else if (Tok() == ctAtKeyword || Tok() == ctImport || Tok() == ctCharset) SkipAtRule();
        else break;
        record.Add(SGMLComment());
    }
    record.Add(SGMLComment());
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
        // A "}" outside any bracket belongs to the enclosing @media block, so it is left for Media
        // to take.
        if (depth == 0 && (t == ';' || t == '}')) {
            if (t == ';') Next();
            return;
        }
        // A function token has its "(" in it, so it opens a level too.
        if (t == '{' || t == '(' || t == '[' || t == ctFunction) {
            ++depth;
        } else if (t == '}' || t == ')' || t == ']') {
            // Only a "}" ends the rule here. In "@x (a) { p { } }" the ")" brings the depth back
            // to 0 but the skip goes on, and the second "}" ends it.
            if (--depth == 0 && t == '}') {
                Next();
                return;
            }
        }
    }
}

// Takes one "<!--" to "-->" stretch as a node, or returns kNoNode if none starts here. Its text is
// the token texts joined, so the blanks between them are lost.
TStyleSheetParser::Id TStyleSheetParser::SGMLComment()
{
    if (AtPoint(kpComment) || Tok() != ctCDO) return kNoNode;
    const Id node = NewNode(nkSGMLComment);
    QByteArray text;
    for (Next(); Tok() != ctCDC && Tok() != ctEOF; Next()) {
        if (AtPoint(kpComment)) {
            FStore.SetWord(node, FStore.Keep(text));
            return node;
        }
        text += FScanner.TokenStr;
    }
    FStore.SetWord(node, FStore.Keep(text));
    if (Tok() == ctCDC) Next();
    // Notes a point that directly follows the comment; the node is returned either way.
    AtPoint(kpComment);
    return node;
}

TStyleSheetParser::Id TStyleSheetParser::Import()
{
    const Id node = NewNode(nkImport);
    TRecord record(*this, node, 1, 1);
    Next();
    if (AtPoint(kpRule)) return node;
    if (Tok() == ctString || Tok() == ctURI) {
        record.SetText(0, TokenText());
        Next();
    }
    if (AtPoint(kpExpr)) return node;
    // With no medium named the list is not opened here, and the record adds an empty one when it
    // closes.
    if (Tok() == ctIdent) MediumList(record);
    if (AtPoint(kpExpr)) return node;
    Expect(';', 1);
    return node;
}

// Starts the record's next list with the media named, each once.
void TStyleSheetParser::MediumList(TRecord& Record)
{
    // Collected first because this list drops repeats: "print, screen, print" gives two entries.
    TCSSStringList list;
    while (Tok() == ctIdent) {
        list.Add(FScanner.TokenStr);
        Next();
        if (Tok() != ',') break;
        Next();
    }
    Record.List();
    for (int i = 0; i < list.Count(); ++i) Record.Add(FStore.Keep(list.GetItem(i)));
}

TStyleSheetParser::Id TStyleSheetParser::Media()
{
    const Id node = NewNode(nkMedia);
    TRecord record(*this, node, 0, 2);
    Next();
    if (AtPoint(kpExpr)) return node;
    MediumList(record);
    if (AtPoint(kpExpr)) return node;
    Expect('{', 1);
    // The second list. MediumList has opened the first even if no medium was named, so the order
    // holds.
    record.List();
    for (;;) {
        if (AtPoint(kpExpr)) return node;
        // An at-rule inside @media (@page, nested @media of later syntax)
        // is skipped whole, so that the @media block ends at its own "}".
        if (Tok() >= ctImport && Tok() <= ctAtKeyword) {
            // The test relies on the at-keyword tokens being numbered in one run from ctImport to
            // ctAtKeyword; a new one has to go inside that run.
            SkipAtRule();
            continue;
        }
        if (!StartsRuleSet()) break;
        record.Add(RuleSet());
    }
    Expect('}', 2);
    return node;
}

// "{", the declarations as the record's next list, "}".
void TStyleSheetParser::DeclarationBlock(TRecord& Record)
{
    if (AtPoint(kpRule)) return;
    Expect('{', 2);
    if (AtPoint(kpProperty)) return;
    Record.List();
    // Declaration returns kNoNode when no name is there, so "{}" and "a: b;;" pass without an
    // error.
    Record.Add(Declaration());
    while (Tok() == ';') {
        Next();
        if (AtPoint(kpProperty)) return;
        Record.Add(Declaration());
    }
    if (AtPoint(kpProperty)) return;
    Expect('}', 2);
}

TStyleSheetParser::Id TStyleSheetParser::Page()
{
    const Id node = NewNode(nkPage);
    // Two texts: the page's name, then the name after the ":". Either may be missing and then
    // reads as empty.
    TRecord record(*this, node, 2, 1);
    Next();
    if (AtPoint(kpRule)) return node;
    if (Tok() == ctIdent) {
        record.SetText(0, TokenText());
        Next();
    }
    if (Tok() == ':') {
        Next();
        if (AtPoint(kpRule)) return node;
        if (Tok() == ctIdent) {
            record.SetText(1, TokenText());
            Next();
        }
    }
    DeclarationBlock(record);
    return node;
}

TStyleSheetParser::Id TStyleSheetParser::FontFace()
{
    const Id node = NewNode(nkFontFace);
    TRecord record(*this, node, 0, 1);
    Next();
    DeclarationBlock(record);
    return node;
}

TStyleSheetParser::Id TStyleSheetParser::RuleSet()
{
    const Id node = NewNode(nkRuleSet);
    TRecord record(*this, node, 0, 2);
    record.List();
    record.Add(Selector());
    while (Tok() == ',') {
        Next();
        if (Tok() == ctKibitz) break;
        record.Add(Selector());
    }
    // The selector methods return at the point without noting a context, so it is noted here for
    // all of them.
    if (Tok() == ctKibitz) {
        FKibitzPos = kpRule;
        return node;
    }
    Expect('{', 2);
    if (AtPoint(kpProperty)) return node;
    record.List();
    record.Add(Declaration());
    while (Tok() == ';') {
        Next();
        if (AtPoint(kpProperty)) return node;
        record.Add(Declaration());
    }
    if (AtPoint(kpProperty)) return node;
    Expect('}', 2);
    return node;
}

// Builds a chain that leans to the right, each node holding one simple selector on its left. "a >
// b c" gives the selector node with a, ">" and a right node, which has b and a further right node
// with c.
TStyleSheetParser::Id TStyleSheetParser::Selector()
{
    const Id sel = NewNode(nkSelector);
    SimpleSelector();
    // SetLeft is given no number for the left side: it is the node made directly after this one.
    // No other node may be made between NewNode and the one meant as its left side.
    SetLeft(sel);
    Id op = sel;
    for (;;) {
        if (Tok() == ctKibitz) return sel;
        if (Tok() == '+' || Tok() == '>') {
            // The sign goes into the node already made, which joins its left side to what comes
            // next. Between selectors with no sign the field stays 0.
            FStore.SetSmall(op, Tok() == '+' ? OpPlus : OpGreaterThan);
            Next();
            if (Tok() == ctKibitz) return sel;
        }
        if (!StartsRuleSet()) return sel;
        const Id right = NewNode(nkOp);
        SetRight(op, right);
        SimpleSelector();
        SetLeft(right);
        op = right;
    }
}

TStyleSheetParser::Id TStyleSheetParser::SimpleSelector()
{
    const Id node = NewNode(nkSimpleSelector);
    TRecord record(*this, node, 1, 1);
    if (Tok() == ctIdent || Tok() == '*') {
        record.SetText(0, TokenText());
        Next();
    }
    record.List();
    for (;;) {
        if (Tok() == '.') {
            Next();
            if (Tok() != ctIdent) return node;
            record.AddPart(stClass, TokenText());
            Next();
        } else if (Tok() == ':') {
            Next();
            if (Tok() == ctIdent) {
                record.AddPart(stPseudo, TokenText());
                Next();
            } else if (Tok() == ctFunction) {
                // The token text ends in "(", as in "lang(", which is cut off. The name has to be
                // kept before Next replaces the token.
                const Id name = FStore.Keep(QByteArrayView(FScanner.TokenStr).chopped(1));
                Next();
                if (Tok() == ctIdent) Next();
                if (Tok() == ctKibitz) return node;
                Expect(')', 2);
                // Added only after the ")", so a point inside the brackets leaves the part out.
                // The argument itself is not kept.
                record.AddPart(stPseudo, name);
            } else {
                return node;
            }
        } else if (Tok() == '[') {
            record.AddPart(stAttribute, Attrib());
        } else if (Tok() == ctHash) {
            record.AddPart(stHash, TokenText());
            Next();
        } else {
            return node;
        }
    }
}

// Makes an operator node with the attribute's name on the left and the value, if there is one, on
// the right. "[a]" has no operator and no right side.
TStyleSheetParser::Id TStyleSheetParser::Attrib()
{
    const Id op = NewNode(nkOp);
    Expect('[', 1);
    if (Tok() == ctKibitz) return op;
    if (Tok() == ctIdent) {
        Value(vkIdent);
        SetLeft(op);
    } else {
        Expect(ctIdent, 1);
    }
    if (Tok() == '=' || Tok() == ctIncludes || Tok() == ctDashMatch) {
        FStore.SetSmall(op, Tok() == '=' ? OpEquals : Tok() == ctIncludes ? OpIncludes : OpDashMatch);
        Next();
        if (Tok() == ctIdent) SetRight(op, Value(vkIdent));
        else if (Tok() == ctString) SetRight(op, Value(vkString));
    }
    if (Tok() == ctKibitz) return op;
    Expect(']', 1);
    return op;
}

TStyleSheetParser::Id TStyleSheetParser::Declaration()
{
    if (Tok() != ctIdent) return kNoNode;
    const Id decl = NewNode(nkDeclaration);
    // The word of a declaration is its property name, which Parse reads back to find the property
    // at the point.
    FStore.SetWord(decl, TokenText());
    // The small field: the priority (bit 0) and whether the expression,
    // the next node, is there (bit 1).
    Next();
    if (AtPoint(kpProperty)) return decl;
    Expect(':', 2);
    if (AtPoint(kpExpr)) return decl;
    Expr();
    // Set once there is an expression. The returns above leave it clear, so a reader does not take
    // some other node for the value.
    FStore.SetSmall(decl, 2);
    if (AtPoint(kpExpr)) return decl;
    if (Tok() == ctImportant) {
        FStore.SetSmall(decl, 2 | cpImportant);
        Next();
    } else if (Tok() == '!') {
        Next();
    }
    AtPoint(kpExpr);
    return decl;
}

// Builds the same kind of chain as Selector. "0 -1px" gives a node with the term 0 and a right
// node with the term -1px. The first node is made before anything else, as Declaration and Term
// count on finding it next.
TStyleSheetParser::Id TStyleSheetParser::Expr()
{
    const Id first = NewNode(nkOp);
    // Term returns kNoNode only at the completion point; the node then has no left side.
    if (Term() != kNoNode) SetLeft(first);
    Id op = first;
    // A term with a sign continues the expression too ("margin: 0 -1px"),
    // as in CSS 2.1's grammar.
    while (Tok() != ctKibitz && (isTermToken(Tok()) || Tok() == '-' || Tok() == '+')) {
        if (Tok() == '/' || Tok() == ',') {
            // A "/" or "," is stored in the node before it. Terms with only a blank between them
            // leave the field at 0.
            FStore.SetSmall(op, Tok() == '/' ? OpSlash : OpComma);
            Next();
            if (Tok() == ctKibitz) break;
        }
        const Id right = NewNode(nkOp);
        SetRight(op, right);
        if (Term() != kNoNode) SetLeft(right);
        op = right;
    }
    return first;
}

TStyleSheetParser::Id TStyleSheetParser::Value(TValueKind Kind)
{
    const Id v = NewNode(nkValue, Kind);
    // The text has to be kept before Next, which replaces the token.
    FStore.SetWord(v, TokenText());
    Next();
    return v;
}

// Strings, names, hashes, addresses and unicode ranges come back as plain value nodes. Numbers and
// functions get an operator node around them, which has room for a sign.
TStyleSheetParser::Id TStyleSheetParser::Term()
{
    switch (Tok()) {
    case ctString: return Value(vkString);
    case ctIdent: return Value(vkIdent);
    case ctHash: return Value(vkHash);
    case ctURI: return Value(vkURI);
    case ctUnicodeRange: return Value(vkUnicodeRange);
    case ctKibitz: return kNoNode;
    default: break;
    }
    const Id op = NewNode(nkOp);
    if (Tok() == '-' || Tok() == '+') {
        FStore.SetSmall(op, Tok() == '-' ? OpMinus : OpPlus);
        Next();
    }
    // Each case that makes the left node makes it next.
    switch (Tok()) {
    case ctEms: Value(vkEms); break;
    case ctExs: Value(vkExs); break;
    case ctLength: Value(vkLength); break;
    case ctAngle: Value(vkAngle); break;
    case ctTime: Value(vkTime); break;
    case ctFrequency: Value(vkFrequency); break;
    case ctPercentage: Value(vkPercentage); break;
    case ctNumber: Value(vkNumber); break;
    case ctKibitz: return op;
    case ctFunction:
        Next();
        if (Tok() == ctKibitz) return op;
        // Functions nested deeper than any real sheet takes their
        // arguments as terms of the enclosing expression, so that the
        // parse never runs out of stack.
        if (FDepth >= kMaxFunctionDepth) {
            NewNode(nkValue);
            break;
        }
        // Counts the recursion from Expr through Term and back. Nothing may return between the two
        // steps, or the count would stay too high for the rest of the parse.
        ++FDepth;
        Expr();
        --FDepth;
        SetLeft(op);
        if (Tok() == ctKibitz) return op;
        Expect(')', 2);
        return op;
    default:
        // A stray token is taken as an empty term, but never one that ends
        // the declaration or the block.
        if (!TokenClass[Tok()]) Next();
        NewNode(nkValue);
        break;
    }
    SetLeft(op);
    return op;
}
