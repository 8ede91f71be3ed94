// The style-sheet scanner: tokens of CSS 2 read from the producer's fills
// up to the completion point (see CSSParser.h).
#include "markupcompletion/CSSParser.h"

namespace {
bool isLetter(int C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool isDigit(int C) { return C >= '0' && C <= '9'; }
bool isAlnum(int C) { return isLetter(C) || isDigit(C); }
// Bytes from 128 up count as letters, so UTF-8 names are read whole. The -1 for the end of the
// text fails every test here.
bool startsName(int C) { return isLetter(C) || C == '\\' || C >= 128; }

// Compares without regard to case. An unknown unit is a plain dimension, which GetToken may still
// turn into a function.
std::uint8_t lookupNumToken(QByteArray Unit)
{
    Unit = Unit.toLower();
    if (Unit == "em") return ctEms;
    if (Unit == "ex") return ctExs;
    if (Unit == "cm" || Unit == "in" || Unit == "mm" || Unit == "px" || Unit == "pt" || Unit == "pc") return ctLength;
    if (Unit == "deg" || Unit == "grad" || Unit == "rad") return ctAngle;
    if (Unit == "ms" || Unit == "s") return ctTime;
    if (Unit == "hz" || Unit == "khz") return ctFrequency;
    return ctDimension;
}
} // namespace

// The classes are bits, so that Expect can combine them in one mask. 0 means that error recovery
// may skip the token; Term also uses this to leave ";" and "}" alone.
const std::array<std::uint8_t, 256> TokenClass = [] {
    std::array<std::uint8_t, 256> t{};
    t[ctEOF] = 4;
    t[ctKibitz] = 4;
    t[';'] = 1;
    t['}'] = 2;
    return t;
}();

void TStyleSheetScanner::SetBufferAndPoint(const IPtr<IMLBufferProducer>& BufferProducer, int BufferPoint)
{
    FProducer = BufferProducer;
    FPoint = BufferPoint;
    FAtPoint = false;
    // Must be cleared before Refill, which gives up at once when it is set.
    FEnded = false;
    FLexPos = FFillEnd = nullptr;
    FLineStartOffset = 0;
    LineNumber = 0;
    Token = ctEOF;
    TokenStr.clear();
    Refill();
}

bool TStyleSheetScanner::Refill()
{
    // Left null on failure, so that Cur finds the two equal, tries again and gets the same answer
    // from FEnded.
    FLexPos = FFillEnd = nullptr;
    if (FEnded || !FProducer || !FProducer->FillBuffer()) {
        FEnded = true;
        return false;
    }
    const char* start = FProducer->BufferAtOffset(0);
    if (!start) {
        FEnded = true;
        return false;
    }
    // The fill's length: the producer answers null past its end.
    int lo = 1, hi = 1;
    while (FProducer->BufferAtOffset(hi)) lo = hi, hi *= 2;
    // Halves the gap until hi is the first offset without a byte. For a fill of 100 bytes the
    // doubling stops at lo 64 and hi 128, and this ends at 99 and 100.
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        (FProducer->BufferAtOffset(mid) ? lo : hi) = mid;
    }
    FLexPos = start;
    FFillEnd = start + hi;
    return true;
}

// Returns the current byte without taking it, and fetches the next fill when this one is used up.
// The cast keeps bytes from 128 up positive, so that they are not mistaken for the -1 of the end.
int TStyleSheetScanner::Cur()
{
    while (FLexPos == FFillEnd)
        if (!Refill()) return -1;
    return static_cast<unsigned char>(*FLexPos);
}

// Looks within the present fill and returns -1 past its end. It does not refill, so pointers into
// the fill stay good.
int TStyleSheetScanner::Peek(int Ahead) const
{
    return FLexPos && FFillEnd - FLexPos > Ahead ? static_cast<unsigned char>(FLexPos[Ahead]) : -1;
}

int TStyleSheetScanner::Offset() const
{
    if (!FProducer) return 0;
    return FLexPos ? FProducer->BufferOffset(FLexPos) : FProducer->BufferOffset(nullptr);
}

void TStyleSheetScanner::NewLine()
{
    ++LineNumber;
    FLineStartOffset = Offset();
}

// After a CR or LF (consumed): a following LF or CR of the other kind
// belongs to the same line end.
void TStyleSheetScanner::SkipLineEnd(int C)
{
    // "\r\n" counts as one line end, while "\n\n" counts as two.
    const int n = Cur();
    if ((C == '\r' && n == '\n') || (C == '\n' && n == '\r')) Advance();
    NewLine();
}

// Appends to TokenStr and does not clear it, since GetToken may already have a number there.
// Escapes are kept as written, not decoded.
void TStyleSheetScanner::ReadName()
{
    for (int c = Cur(); c >= 0 && IsCSSNameChar(static_cast<unsigned char>(c)); c = Cur()) {
        if (c != '\\') {
            TokenStr += char(c);
            Advance();
            continue;
        }
        TokenStr += '\\';
        Advance();
        c = Cur();
        // Takes the whole run of letters and digits and drops the blanks after it, so "\26 B"
        // becomes "\26B" and stays one name.
        if (isAlnum(c)) {
            while (isAlnum(Cur())) TokenStr += char(Cur()), Advance();
            while (Cur() == ' ' || Cur() == '\t') Advance();
        } else if (c > ' ' && c != 127) {
            TokenStr += char(c);
            Advance();
        } else {
            // A backslash before a blank, a control character or the end closes the name, with the
            // backslash kept in it.
            return;
        }
    }
}

void TStyleSheetScanner::ReadNumber()
{
    bool dot = false;
    // A dot is taken once, and only before a digit: "1.5.2" gives 1.5 and then .2, while "1."
    // leaves the dot for the next token.
    for (int c = Cur(); isDigit(c) || (c == '.' && !dot && isDigit(Peek(1))); c = Cur()) {
        dot = dot || c == '.';
        TokenStr += char(c);
        Advance();
    }
}

// Keeps both quotes in the token. A string that is not closed runs on to the end of the text,
// across line ends.
void TStyleSheetScanner::ReadString(char Quote)
{
    TokenStr += Quote;
    Advance();
    for (int c = Cur(); c >= 0; c = Cur()) {
        Advance();
        if (c == Quote) {
            TokenStr += Quote;
            return;
        }
        TokenStr += char(c);
        if (c == '\\') {
            const int n = Cur();
            // Takes the escaped character at once, so that an escaped quote does not end the
            // string. A line end is left for the loop, which counts it.
            if (n >= ' ' || n >= 128) TokenStr += char(n), Advance();
        } else if (c == '\r' || c == '\n') {
            SkipLineEnd(c);
        }
    }
}

void TStyleSheetScanner::SkipComment()
{
    Advance(); // "/"
    Advance(); // "*"
    for (int c = Cur(); c >= 0; c = Cur()) {
        Advance();
        if (c == '*' && Cur() == '/') {
            Advance();
            return;
        }
        if (c == '\r' || c == '\n') SkipLineEnd(c);
    }
}

// A "(" counts only directly after the name. It becomes part of the token's text, which
// SimpleSelector relies on when it cuts off the last character.
std::uint8_t TStyleSheetScanner::MaybeFunction(std::uint8_t Tok)
{
    if (Cur() != '(') return Tok;
    Advance();
    if (TokenStr.compare("url", Qt::CaseInsensitive) == 0) {
        // Read as raw bytes up to the ")", because an unquoted address may hold characters that
        // would otherwise scan as other tokens or as a comment.
        for (int c = Cur(); c >= 0; c = Cur()) {
            Advance();
            if (c == ')') break;
            if (c == '\r' || c == '\n') SkipLineEnd(c);
        }
        return ctURI;
    }
    TokenStr += '(';
    return ctFunction;
}

// Skips blanks and comments, then reads one token into Token and TokenStr. The order of the tests
// matters, as the special forms have to come before the single character at the end.
std::uint8_t TStyleSheetScanner::GetToken()
{
    TokenStr.clear();
    for (;;) {
        // Once reached, the point is returned for every further call, so the parser's rules can
        // all unwind on it.
        if (FAtPoint) return Token = ctKibitz;
        const int c = Cur();
        if (c < 0) {
            // A caret at the very end of the text is still the completion point.
            if (FProducer && Offset() >= FPoint) {
                FAtPoint = true;
                return Token = ctKibitz;
            }
            return Token = ctEOF;
        }
        if (c == ' ' || c == '\t' || c == 0) { // a NUL inside the text is a blank
            Advance();
            continue;
        }
        if (c == '\r' || c == '\n') {
            Advance();
            SkipLineEnd(c);
            continue;
        }
        // Tested where a token would start. A point inside a word therefore lets the word through
        // whole, and the next call returns the point. The test comes after blanks but before
        // comments, so a comment that starts at the point is not read.
        if (Offset() >= FPoint) {
            FAtPoint = true;
            return Token = ctKibitz;
        }
        if (c == '/' && Peek(1) == '*') {
            SkipComment();
            continue;
        }
        break;
    }
    const int c = Cur();
    if (c == '\'' || c == '"') {
        ReadString(char(c));
        return Token = ctString;
    }
    if (c == '#') {
        // The "#" is not part of the token's text, and neither is the "@" below.
        Advance();
        ReadName();
        return Token = MaybeFunction(ctHash);
    }
    if (c == '@') {
        Advance();
        ReadName();
        const QByteArray k = TokenStr.toLower();
        std::uint8_t t = ctAtKeyword;
        if (k == "import") t = ctImport;
        else if (k == "page") t = ctPage;
        else if (k == "media") t = ctMedia;
        else if (k == "font-face") t = ctFontFace;
        else if (k == "charset") t = ctCharset;
        // Only an unknown keyword may become a function. After "@media(" the "(" is left as a
        // token of its own.
        return Token = t == ctAtKeyword ? MaybeFunction(t) : t;
    }
    if (c == '!') {
        Advance();
        while (Cur() == ' ' || Cur() == '\t') Advance();
        ReadName();
        if (TokenStr.compare("important", Qt::CaseInsensitive) == 0) return Token = MaybeFunction(ctImportant);
        // The name read after the "!" stays in TokenStr, though the token is just "!".
        return Token = '!';
    }
    if (isDigit(c) || (c == '.' && isDigit(Peek(1)))) {
        ReadNumber();
        const int u = Cur();
        if (u == '%') {
            TokenStr += '%';
            Advance();
            return Token = ctPercentage;
        }
        if (startsName(u)) {
            // Marks where the unit starts: for "12px" it is 2, so "px" is looked up while the
            // token's text stays "12px".
            const qsizetype numberLength = TokenStr.size();
            ReadName();
            const std::uint8_t t = lookupNumToken(TokenStr.mid(numberLength));
            return Token = t == ctDimension ? MaybeFunction(t) : t;
        }
        return Token = ctNumber;
    }
    // Has to come before the test for names, since "U" is a letter and would be read as one.
    if (c == 'U' && Peek(1) == '+') {
        TokenStr += "U+";
        Advance();
        Advance();
        while (isAlnum(Cur())) TokenStr += char(Cur()), Advance();
        if (Cur() == '-') {
            TokenStr += '-';
            Advance();
            while (isAlnum(Cur())) TokenStr += char(Cur()), Advance();
        }
        return Token = ctUnicodeRange;
    }
    // CSS 2.1 names may begin with "-" (vendor extensions such as
    // -webkit-box-sizing); "--" and "-" before a digit stay tokens.
    if (startsName(c) || (c == '-' && startsName(Peek(1)))) {
        ReadName();
        return Token = MaybeFunction(ctIdent);
    }
    // The third and fourth characters are checked too, so a "<" with anything else after it stays
    // a single character.
    if (c == '<' && Peek(1) == '!' && Peek(2) == '-' && Peek(3) == '-') {
        for (int i = 0; i < 4; ++i) TokenStr += char(Cur()), Advance();
        return Token = ctCDO;
    }
    if (c == '-' && Peek(1) == '-' && Peek(2) == '>') {
        for (int i = 0; i < 3; ++i) TokenStr += char(Cur()), Advance();
        return Token = ctCDC;
    }
    if ((c == '~' || c == '|') && Peek(1) == '=') {
        TokenStr += char(c);
        TokenStr += '=';
        Advance();
        Advance();
        return Token = c == '~' ? ctIncludes : ctDashMatch;
    }
    TokenStr += char(c);
    Advance();
    // The token's number is the character itself, which is why the parser can compare with ';' or
    // '{'. Bytes from 128 up were taken as names above, so c is below 128 here.
    return Token = std::uint8_t(c);
}

QString TStyleSheetScanner::TokenToStr(std::uint8_t Token)
{
    switch (Token) {
    case ctEOF: return QStringLiteral("End of file");
    case ctKibitz: return QString(QChar(1));
    case ctCDO: return QStringLiteral("Open SGML Comment");
    case ctCDC: return QStringLiteral("Close SGML Comment");
    case ctIncludes: return QStringLiteral("include");
    case ctDashMatch: return QStringLiteral("dash match");
    case ctString: return QStringLiteral("string");
    case ctIdent: return sIdentifier;
    case ctHash: return QStringLiteral("hash");
    case ctImport: return QStringLiteral("import");
    case ctPage: return QStringLiteral("page");
    case ctMedia: return QStringLiteral("media");
    case ctFontFace: return QStringLiteral("font-face");
    case ctCharset: return QStringLiteral("charset");
    case ctAtKeyword: return QStringLiteral("atkeyword");
    case ctImportant: return QStringLiteral("important");
    case ctEms: return QStringLiteral("ems");
    case ctExs: return QStringLiteral("exs");
    case ctLength: return QStringLiteral("length");
    case ctAngle: return QStringLiteral("angle");
    case ctTime: return QStringLiteral("time");
    case ctFrequency: return QStringLiteral("frequency");
    case ctDimension: return QStringLiteral("dimension");
    case ctPercentage: return QStringLiteral("percentage");
    case ctNumber: return QStringLiteral("number");
    case ctURI: return QStringLiteral("uri");
    case ctFunction: return QStringLiteral("function");
    case ctUnicodeRange: return QStringLiteral("unicode range");
    // Tokens that are single characters name themselves in error messages.
    default: return QString(QChar(char16_t(Token)));
    }
}
