// The host's Pascal tokenizer (see PascalScanner.h): one pass over the text,
// constant memory, every step moves forward, so any input ends.
#include "ornithhostcore/PascalScanner.h"
#include "hostdesign/EditorAPI.h"

#include <QSet>

#include <algorithm>

namespace {

bool pscIsIdentStart(QChar C)
{
    const char16_t u = C.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_') return true;
    return u >= 0x80 && C.isLetter();
}

// Beyond ASCII this also accepts digits and combining marks, which cannot start an identifier but
// may continue one.
bool pscIsIdentChar(QChar C)
{
    const char16_t u = C.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_') return true;
    return u >= 0x80 && (C.isLetterOrNumber() || C.isMark());
}

bool pscIsDigit(QChar C) { return C.unicode() >= '0' && C.unicode() <= '9'; }

bool pscIsHexDigit(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

TPascalScanner::TPascalScanner(const QString& Text, bool ReportComments) { Start(Text, ReportComments); }

void TPascalScanner::Start(const QString& Text, bool ReportComments)
{
    FText = Text;
    FReportComments = ReportComments;
    FPos = 0;
    FLineStart = 0;
    FLine = 1;
    FToken = TPascalToken();
}

// Counts the breaks in [From, To) and leaves FPos alone. In "a\r\nb" the "\r" at 1 is passed over
// because "\n" follows; the "\n" at 2 counts and sets FLineStart to 3. A lone "\r" counts by
// itself.
void TPascalScanner::CountLines(qsizetype From, qsizetype To)
{
    const QChar* d = FText.constData();
    for (qsizetype i = From; i < To; ++i) {
        const char16_t u = d[i].unicode();
        if (u == '\n' || (u == '\r' && (i + 1 >= FText.size() || d[i + 1].unicode() != '\n'))) {
            ++FLine;
            FLineStart = i + 1;
        }
    }
}

// Going forward counts just the lines between the old and new place; going back has no line record
// to use and counts again from the start of the text. The current token becomes an empty one at
// the new place, so call Next to read on.
void TPascalScanner::SkipTo(qsizetype Position)
{
    Position = std::clamp<qsizetype>(Position, 0, FText.size());
    if (Position < FPos) {
        FPos = 0;
        FLineStart = 0;
        FLine = 1;
    }
    CountLines(FPos, Position);
    FPos = Position;
    FToken = TPascalToken();
    FToken.Line = FLine;
    FToken.Column = Column();
    FToken.Position = FPos;
}

// Resumes at a known place without counting lines. Line and LineStart must belong to Position:
// offsets are clamped into the text, but Line is taken as given, and a wrong one shifts the line
// of the tokens that follow.
void TPascalScanner::StartAt(qsizetype Position, int Line, qsizetype LineStart)
{
    FPos = std::clamp<qsizetype>(Position, 0, FText.size());
    FLineStart = std::clamp<qsizetype>(LineStart, 0, FPos);
    FLine = Line;
    FToken = TPascalToken();
    FToken.Line = FLine;
    FToken.Column = Column();
    FToken.Position = FPos;
}

// With the text gone, the following Next finds the end at once. FLine is kept, so that end token
// still reports the line where scanning stopped.
void TPascalScanner::Stop()
{
    FText.clear();
    FPos = 0;
    FLineStart = 0;
    FToken = TPascalToken();
    FToken.Line = FLine;
}

void TPascalScanner::StepLineBreak()
{
    // At FPos lies "\r" or "\n": one line break ("\r\n" counts once).
    const char16_t u = FText.at(FPos).unicode();
    ++FPos;
    // Taking "\r\n" in one step keeps the line count equal to that of CountLines.
    if (u == '\r' && FPos < FText.size() && FText.at(FPos).unicode() == '\n') ++FPos;
    ++FLine;
    FLineStart = FPos;
}

// Control characters count as blanks, as do the no-break space and the byte order mark, so a mark
// at the start of a text yields no token.
void TPascalScanner::SkipBlanks()
{
    const qsizetype n = FText.size();
    while (FPos < n) {
        const char16_t u = FText.at(FPos).unicode();
        if (u == '\r' || u == '\n') StepLineBreak();
        else if (u <= ' ' || u == 0xFEFF || u == 0xA0) ++FPos;
        else break;
    }
}

// Open tells which closing sign ends the comment: a "}" inside "(*" is plain text, and so is "*)"
// inside "{". Line breaks go through StepLineBreak, so the tokens after a long comment have the
// right line.
void TPascalScanner::ReadBlockComment(TPascalToken& Tok, QChar Open)
{
    // FPos is just past the opening "{" or "(*"; a comment does not nest.
    const qsizetype n = FText.size();
    const QChar* d = FText.constData();
    while (FPos < n) {
        const char16_t u = d[FPos].unicode();
        if (Open == u'{' && u == '}') {
            ++FPos;
            return;
        }
        if (Open == u'(' && u == '*' && FPos + 1 < n && d[FPos + 1].unicode() == ')') {
            FPos += 2;
            return;
        }
        if (u == '\r' || u == '\n') StepLineBreak();
        else ++FPos;
    }
    // The text ended before the closing sign; the token then reaches to the end of the text.
    Tok.Unterminated = true;
}

void TPascalScanner::ReadString(TPascalToken& Tok)
{
    // FPos is on the opening quote; a literal ends at its closing quote or,
    // cut short, before the line break.
    const qsizetype n = FText.size();
    const QChar* d = FText.constData();
    ++FPos;
    while (FPos < n) {
        const char16_t u = d[FPos].unicode();
        if (u == '\'') {
            // Two quotes in a row stand for one quote inside the literal, so 'it''s' is a single
            // token.
            if (FPos + 1 < n && d[FPos + 1].unicode() == '\'') {
                FPos += 2;
                continue;
            }
            ++FPos;
            return;
        }
        // The break is left unread for SkipBlanks, which counts the line, and a missing quote
        // spoils no more than its own line.
        if (u == '\r' || u == '\n') break;
        ++FPos;
    }
    Tok.Unterminated = true;
}

void TPascalScanner::ReadNumber(TPascalToken& /*Tok*/)
{
    // FPos is on a decimal digit: digits, a fraction when a digit follows
    // the point (so "1..2" stays a range) and an exponent.
    const qsizetype n = FText.size();
    const QChar* d = FText.constData();
    while (FPos < n && (pscIsDigit(d[FPos]) || d[FPos] == u'_')) ++FPos;
    // In "1..2" the character after the first point is no digit, so the number ends at "1" and
    // Next then reads ".." as a pair.
    if (FPos + 1 < n && d[FPos] == u'.' && pscIsDigit(d[FPos + 1])) {
        ++FPos;
        while (FPos < n && pscIsDigit(d[FPos])) ++FPos;
    }
    if (FPos < n && (d[FPos] == u'e' || d[FPos] == u'E')) {
        // Looks ahead with its own index and moves FPos only once a digit is found. "1e+5" is one
        // number, while "1e+x" gives the number "1" and leaves "e" to start an identifier.
        qsizetype p = FPos + 1;
        if (p < n && (d[p] == u'+' || d[p] == u'-')) ++p;
        if (p < n && pscIsDigit(d[p])) {
            FPos = p;
            while (FPos < n && pscIsDigit(d[FPos])) ++FPos;
        }
    }
}

void TPascalScanner::ReadIdentifier(TPascalToken& Tok)
{
    const qsizetype n = FText.size();
    const QChar* d = FText.constData();
    const qsizetype start = FPos;
    while (FPos < n && pscIsIdentChar(d[FPos])) ++FPos;
    // The hash is taken while the name is at hand, so that IsKeyword can turn down most other
    // words without comparing text.
    Tok.Hash = HashOf(QStringView(d + start, FPos - start));
}

// Returns a reference to FToken, which the next call overwrites; copy the token to keep it. At the
// end of the text, further calls go on returning ptkEnd.
const TPascalToken& TPascalScanner::Next()
{
    const qsizetype n = FText.size();
    const QChar* d = FText.constData();
    for (;;) {
        SkipBlanks();
        TPascalToken tok;
        // The place is noted before the token is read, so a comment or directive over several
        // lines reports the line it starts on.
        tok.Line = FLine;
        tok.Column = Column();
        tok.Position = FPos;
        if (FPos >= n) {
            tok.Kind = ptkEnd;
            FToken = tok;
            return FToken;
        }
        const QChar c = d[FPos];
        // A null character stands in at the end of the text. It matches none of the second
        // characters tested below, so the last character is not taken for half of a pair.
        const QChar c1 = FPos + 1 < n ? d[FPos + 1] : QChar();
        const char16_t u = c.unicode();
        bool isComment = false;
        if (u == '{') {
            ++FPos;
            // The "$" must directly follow the opening sign: "{$R+}" is a directive, "{ $R+}" a
            // comment. It is tested before the body is read, because that moves FPos to the end.
            const bool directive = FPos < n && d[FPos] == u'$';
            ReadBlockComment(tok, c);
            tok.Kind = directive ? ptkDirective : ptkComment;
            isComment = !directive;
        } else if (u == '(' && c1 == u'*') {
            FPos += 2;
            const bool directive = FPos < n && d[FPos] == u'$';
            ReadBlockComment(tok, c);
            tok.Kind = directive ? ptkDirective : ptkComment;
            isComment = !directive;
        } else if (u == '/' && c1 == u'/') {
            while (FPos < n && d[FPos] != u'\n' && d[FPos] != u'\r') ++FPos;
            tok.Kind = ptkComment;
            isComment = true;
        } else if (pscIsIdentStart(c)) {
            tok.Kind = ptkIdentifier;
            ReadIdentifier(tok);
        } else if (u == '&' && pscIsIdentStart(c1)) {
            // The token is the name after the "&".
            ++FPos;
            // Position and column move past the "&" so that the token's text and hash are those of
            // the bare name; Escaped is what keeps IsKeyword from taking "&begin" for "begin".
            ++tok.Position;
            ++tok.Column;
            tok.Kind = ptkIdentifier;
            tok.Escaped = true;
            ReadIdentifier(tok);
        } else if (pscIsDigit(c)) {
            tok.Kind = ptkNumber;
            ReadNumber(tok);
        } else if (u == '$' && pscIsHexDigit(c1)) {
            ++FPos;
            while (FPos < n && pscIsHexDigit(d[FPos])) ++FPos;
            tok.Kind = ptkNumber;
        } else if (u == '&' && c1.unicode() >= '0' && c1.unicode() <= '7') {
            ++FPos;
            while (FPos < n && d[FPos].unicode() >= '0' && d[FPos].unicode() <= '7') ++FPos;
            tok.Kind = ptkNumber;
        } else if (u == '%' && (c1 == u'0' || c1 == u'1')) {
            ++FPos;
            while (FPos < n && (d[FPos] == u'0' || d[FPos] == u'1')) ++FPos;
            tok.Kind = ptkNumber;
        } else if (u == '\'') {
            tok.Kind = ptkString;
            ReadString(tok);
        } else if (u == '#' && (pscIsDigit(c1) || (c1 == u'$' && FPos + 2 < n && pscIsHexDigit(d[FPos + 2])))) {
            // Each character code is a string token of its own: "#13#10" gives two tokens, and
            // 'a'#$0D gives a quoted one followed by a code.
            FPos += c1 == u'$' ? 2 : 1;
            if (c1 == u'$')
                while (FPos < n && pscIsHexDigit(d[FPos])) ++FPos;
            else
                while (FPos < n && pscIsDigit(d[FPos])) ++FPos;
            tok.Kind = ptkString;
        } else {
            // Comment openers need no place in this table, since "(*" and "//" were handled above.
            static const char16_t pairs[][2] = {{':', '='}, {'.', '.'}, {'<', '='}, {'>', '='}, {'<', '>'},
                                                {'>', '<'}, {'*', '*'}, {'+', '='}, {'-', '='}, {'*', '='},
                                                {'/', '='}, {'(', '.'}, {'.', ')'}};
            // A single symbol has its own character code as its kind, so callers can compare Kind
            // with ';' or '('. The pairs share ptkSymbol2 and are told apart by their text.
            tok.Kind = u;
            for (const auto& p : pairs) {
                if (p[0] == u && p[1] == c1.unicode()) {
                    tok.Kind = ptkSymbol2;
                    break;
                }
            }
            FPos += tok.Kind == ptkSymbol2 ? 2 : 1;
        }
        tok.Length = FPos - tok.Position;
        // Directives are returned even when comments are not wanted; a dropped comment sends the
        // loop on to the token after it.
        if (isComment && !FReportComments) continue;
        FToken = tok;
        return FToken;
    }
}

// The result is a view into FText, not a copy, so it must not be used after Start or Stop has
// changed the text.
QStringView TPascalScanner::TokenText(const TPascalToken& Token) const
{
    // A token from an earlier, longer text may reach past the present one; it gives an empty view
    // instead of reading outside.
    if (Token.Position < 0 || Token.Position + Token.Length > FText.size()) return {};
    return QStringView(FText).mid(Token.Position, Token.Length);
}

QString TPascalScanner::DirectiveName(const TPascalToken& Token) const
{
    if (Token.Kind != ptkDirective) return {};
    QStringView t = TokenText(Token);
    // Skips "{$" (2 characters) or "(*$" (3). From "{$ifdef X}" the loop below then takes "ifdef"
    // and stops at the blank, giving "IFDEF".
    t = t.mid(t.startsWith(u'{') ? 2 : 3);
    qsizetype i = 0;
    while (i < t.size() && pscIsIdentChar(t.at(i))) ++i;
    return t.left(i).toString().toUpper();
}

// The cheap tests come first: kind, length, then hash. Different words can share a hash, so the
// text comparison has the last word.
bool TPascalScanner::IsKeyword(const TPascalToken& Token, QStringView Keyword) const
{
    if (Token.Kind != ptkIdentifier || Token.Escaped || Token.Length != Keyword.size()) return false;
    if (Token.Hash != HashOf(Keyword)) return false;
    return TokenText(Token).compare(Keyword, Qt::CaseInsensitive) == 0;
}

uint32_t TPascalScanner::HashOf(QStringView Identifier)
{
    // FNV-1a over the case-folded characters.
    uint32_t h = 2166136261u;
    for (const QChar c : Identifier) {
        char16_t u = c.unicode();
        // Folding must treat both cases alike, or "BEGIN" and "begin" would hash apart and
        // IsKeyword would miss one. ASCII letters are folded by adding 32, which saves the Unicode
        // lookup for common names.
        if (u >= 'A' && u <= 'Z') u = char16_t(u + 32);
        else if (u >= 0x80) u = c.toCaseFolded().unicode();
        // The product wraps at 32 bits, which unsigned arithmetic defines. Whole 16-bit units are
        // mixed in, not bytes, so the values differ from a byte-wise hash of the same text.
        h = (h ^ u) * 16777619u;
    }
    return h;
}

bool TPascalScanner::IsReservedWord(QStringView Word)
{
    // Filled once, on the first call. Entries must be lower case, because the word is lowered
    // before the lookup. Words such as "private" or "virtual" are not in the set and give false.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"and",
                              "array",
                              "as",
                              "asm",
                              "begin",
                              "case",
                              "class",
                              "const",
                              "constructor",
                              "destructor",
                              "dispinterface",
                              "div",
                              "do",
                              "downto",
                              "else",
                              "end",
                              "except",
                              "exports",
                              "file",
                              "finalization",
                              "finally",
                              "for",
                              "function",
                              "goto",
                              "if",
                              "implementation",
                              "in",
                              "inherited",
                              "initialization",
                              "inline",
                              "interface",
                              "is",
                              "label",
                              "library",
                              "mod",
                              "nil",
                              "not",
                              "object",
                              "of",
                              "or",
                              "packed",
                              "procedure",
                              "program",
                              "property",
                              "raise",
                              "record",
                              "repeat",
                              "resourcestring",
                              "set",
                              "shl",
                              "shr",
                              "string",
                              "then",
                              "threadvar",
                              "to",
                              "try",
                              "type",
                              "unit",
                              "until",
                              "uses",
                              "var",
                              "while",
                              "with",
                              "xor"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(Word.toString().toLower());
}

// ---- the editor's syntax elements of Pascal text -------------------------------------------------

namespace {

// Scans from the start of the text on each call, because whether an offset lies in a comment or
// string depends on what comes before it. The cost therefore grows with the offset.
int pascalSyntaxElement(const QString& Text, qsizetype Offset)
{
    // Comments must be reported here; otherwise the scanner would drop them and their offsets
    // would look like blanks.
    TPascalScanner scanner(Text, true);
    for (;;) {
        const TPascalToken& t = scanner.Next();
        // Tokens come in text order, so an offset before the current token lies in the gap after
        // the previous one. An offset at or past the end of the text also ends here.
        if (t.Kind == ptkEnd || Offset < t.Position) return atWhiteSpace;
        // A token covers its start but not its end: with one at 4 of length 3, offsets 4 to 6
        // belong to it and 7 goes on to the next token.
        if (Offset >= t.Position + t.Length) continue;
        switch (t.Kind) {
        case ptkComment: return atComment;
        case ptkString: return atString;
        case ptkDirective: return atPreproc;
        default: return atWhiteSpace;
        }
    }
}

// Lives while the library is loaded: the editor asks the Pascal scanner
// about Pascal files.
const kx::RegistrationHandle gPascalSyntaxElements =
    kx::addSyntaxElementSource(QStringLiteral("Kestrix.EditOptions.Pascal"), pascalSyntaxElement);

} // namespace
