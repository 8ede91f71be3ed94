// TZazaRazeer's searches: the character rules of Pascal, C and plain text,
// token searches, token steps, literals and comments.  Every search walks
// the zero-terminated buffer in place from its start position.
#include "translationkernel/PolyxZazaRaze.h"

#include "rtl/CodePages.h"

#include <cstring>

namespace {

// strchr also finds the terminating zero of its string, so a zero byte is ruled out first. Without
// that test a backslash at the buffer's end would count as a pair and the walk would step over the
// terminator.
bool zzIsEscChar(char c) { return c != 0 && std::strchr("\"0ABFNRTVX\\abfnrtvx", c) != nullptr; }
bool zzIsFmtChar(char c) { return c != 0 && std::strchr("%*+-.:DEFGMNPSXdefgmnpsx", c) != nullptr; }
// The cast keeps bytes from 0x80 up out of the blanks where char is signed. The zero byte counts
// as blank, so a caller that must tell the buffer's end from a space tests for zero itself.
bool zzIsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
char zzUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool zzIsSourceIdent(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

} // namespace

// A single quote between the digits of a C++ number (0x1'0000) separates
// digits; it opens no character literal.  The look back reaches before the
// search's start, down to lo (the buffer's start).
static bool isDigitSeparator(const char* lo, const char* p)
{
    // The quote must have something before it and a digit or letter right after it; an underscore
    // there rules the separator out.
    if (p <= lo || !zzIsSourceIdent(p[1]) || p[1] == '_') return false;
    // Walks back to the start of the whole run of digits, letters, quotes and dots, because the
    // byte next to the quote does not decide. In 0x1'0000 the run starts at 0, so it is a number;
    // in u8'a' it starts at u, so the quote opens a literal.
    const char* q = p - 1;
    while (q > lo && (zzIsSourceIdent(q[-1]) || q[-1] == '\'' || q[-1] == '.')) --q;
    if (!(zzIsSourceIdent(*q) || *q == '.')) return false;
    // A number starts with a digit, or with a dot that a digit follows, as in .5'0.
    return (*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9');
}

// A C++ raw string literal R"d(...)d" (with an encoding prefix u8, u, U or
// L before the R) starts at the quote p: the prefix stands right before.
static bool isRawStringStart(const char* lo, const char* p)
{
    if (p - lo < 1 || p[-1] != 'R') return false;
    const char* s = p - 1; // start of the prefix
    // u8 is tried before the one-letter prefixes because it is two bytes long and ends in a digit
    // that the other branch does not look for.
    if (s - lo >= 2 && s[-2] == 'u' && s[-1] == '8') s -= 2;
    else if (s - lo >= 1 && (s[-1] == 'u' || s[-1] == 'U' || s[-1] == 'L')) s -= 1;
    // An identifier character before the prefix means that the R ends a longer name: in FOOR"x"
    // the byte before R is O, so this is an ordinary string.
    return s == lo || !zzIsSourceIdent(s[-1]);
}

bool TZazaRazeer::isIdentChar(char c) const
{
    // Under plain text the underscore separates words.
    return zzIsSourceIdent(c) && (FIsSourceCode || c != '_');
}

// Returns the first index at or after i that does not start an escape or format pair. runSearch
// calls it before it looks at a byte, so with FSkipEscSequences the n of a backslash-n pair can
// neither match nor start a word. With both options off it returns i.
qsizetype TZazaRazeer::stepPairs(const char* t, qsizetype i) const
{
    for (;;) {
        if (FSkipEscSequences && t[i] == '\\' && zzIsEscChar(t[i + 1])) i += 2;
        else if (FSkipFormatSequences && t[i] == '%' && zzIsFmtChar(t[i + 1])) i += 2;
        else return i;
    }
}

// Takes the index of a line feed. It ends a // comment and a directive but leaves f.q and block
// comments as they are, since those may run over several lines. The line pointer goes to the byte
// after the line feed.
void TZazaRazeer::newLine(const char* t, qsizetype i, ScanFlags& f)
{
    if (f.c && FCurrComment == "//") {
        f.c = false;
        FCurrComment.clear();
    }
    f.d = false;
    ++FTokenLineNum;
    FPTokenLine = const_cast<char*>(t + i + 1);
}

// Finds the first marker at or after from and returns its index, or -1 at the buffer's end.
// Markers must be one or two bytes long, as no further byte is compared. Line feeds passed on the
// way are counted here; one that is itself the marker is not, so the caller's next step has to
// count it.
qsizetype TZazaRazeer::markerSearch(const char* t, qsizetype from, const QList<QByteArray>& markers,
                                    qsizetype* markerLen)
{
    qsizetype i = from;
    for (;;) {
        const char c = t[i];
        if (c == 0) return -1;
        for (const QByteArray& m : markers) {
            if (m.size() == 1 ? c == m[0] : (c == m[0] && t[i + 1] == m[1])) {
                *markerLen = m.size();
                return i;
            }
        }
        // The jump lands behind the line feed, so a line-feed marker does not match there. This is
        // how a // comment or a directive goes on over a line that ends in a backslash and CR LF.
        if (c == '\\' && t[i + 1] == '\r') {
            // A continued line: on to the next line feed.
            const char* lf = std::strchr(t + i, '\n');
            if (!lf) return -1;
            i = lf - t;
            ++FTokenLineNum;
            FPTokenLine = const_cast<char*>(t + i + 1);
            ++i;
            continue;
        }
        if (c == '\n') {
            ++FTokenLineNum;
            FPTokenLine = const_cast<char*>(t + i + 1);
        }
        // A double-byte character is passed whole, so its second byte is not taken for a marker.
        // The test of t[i + 1] keeps a lone lead byte at the end from carrying the walk over the
        // terminator.
        i += (isLead(c) && t[i + 1]) ? 2 : 1;
    }
}

// Returns the index where the scan goes on. When comments are searched, that is right behind the
// opener, with f.c and FCurrComment telling rules which closer to wait for. Otherwise the comment
// is skipped here and f.c stays clear.
qsizetype TZazaRazeer::commentBegins(const char* t, qsizetype i, const char* opener, ScanFlags& f)
{
    f.d = false;
    const qsizetype len = static_cast<qsizetype>(std::strlen(opener));
    if (FSearchInComments) {
        f.c = true;
        FCurrComment = opener;
        return i + len;
    }
    static const QList<QByteArray> lineEnd{QByteArrayLiteral("\n")};
    static const QList<QByteArray> pasBlock{QByteArrayLiteral("*)")};
    static const QList<QByteArray> cBlock{QByteArrayLiteral("*/")};
    static const QList<QByteArray> brace{QByteArrayLiteral("}")};
    const QList<QByteArray>& markers =
        opener[0] == '{' ? brace : (opener[1] == '/' ? lineEnd : (opener[0] == '(' ? pasBlock : cBlock));
    qsizetype mlen = 0;
    const qsizetype at = markerSearch(t, i + len, markers, &mlen);
    if (at < 0) return static_cast<qsizetype>(std::strlen(t));
    // A two-byte closer is passed, but a one-byte one is left for the main loop. The line feed
    // after a // comment can thus still be found by a search, and rules counts its line.
    return mlen == 1 ? at : at + mlen;
}

// Either marks the directive and walks on into it, or skips to its line end or to the first
// comment opener. The index returned is that of the marker itself, so rules then handles the line
// feed or the comment in the usual way.
qsizetype TZazaRazeer::directiveBegins(const char* t, qsizetype i, ScanFlags& f)
{
    if (FSearchInDirectives) {
        f.d = true;
        return i + 1;
    }
    static const QList<QByteArray> markers{QByteArrayLiteral("\n"), QByteArrayLiteral("/*"), QByteArrayLiteral("//")};
    qsizetype mlen = 0;
    const qsizetype at = markerSearch(t, i + 1, markers, &mlen);
    return at < 0 ? static_cast<qsizetype>(std::strlen(t)) : at;
}

// With FSearchInQuotes the literal is entered and rules looks for its end. Otherwise it is skipped
// and the index behind the closing quote is returned, or that of the terminator if the literal is
// not closed.
qsizetype TZazaRazeer::literalBegins(const char* t, qsizetype i, char q, bool isChar, ScanFlags& f)
{
    if (FSearchInQuotes) {
        QuoteCharType = q;
        f.q = true;
        return i + 1;
    }
    qsizetype k = i + 1;
    for (;;) {
        const char c = t[k];
        if (c == 0) return k;
        if (isLead(c) && t[k + 1]) {
            k += 2;
            continue;
        }
        // In a C character literal a backslash takes the next byte with it whatever the options
        // say, so '\'' does not end at its second quote. In strings and Pascal literals pairs are
        // skipped as the two options ask.
        if (!isChar) {
            if ((FSkipEscSequences && c == '\\' && zzIsEscChar(t[k + 1]))
                || (FSkipFormatSequences && c == '%' && zzIsFmtChar(t[k + 1]))) {
                k += 2;
                continue;
            }
        } else if (c == '\\' && t[k + 1]) {
            k += 2;
            continue;
        }
        if (c == q) {
            // A doubled quote stands for a quote in the text. In 'it''s' the quotes at 3 and 4 are
            // passed together, the one at 6 closes, and 7 is returned.
            if (t[k + 1] == q) {
                k += 2;
                continue;
            }
            return k + 1;
        }
        if (c == '\n') {
            if (f.d) return k; // the line feed ends the directive and the literal
            FPTokenLine = FPTokenLine ? FPTokenLine : const_cast<char*>(t);
            quoteError(false);
        }
        ++k;
    }
}

// Takes one step from i and returns the next index, always beyond i or on a position that a
// skipped construct ended at. It is what turns the flags on and off; runSearch itself just tests
// for matches between the steps.
qsizetype TZazaRazeer::rules(const char* t, qsizetype i, ScanFlags& f)
{
    const char c = t[i];
    const qsizetype step = (isLead(c) && t[i + 1]) ? 2 : 1;
    // Plain text has no quotes, comments or directives, so apart from the line count there is
    // nothing to track.
    if (!FIsSourceCode) {
        if (c == '\n') newLine(t, i, f);
        return i + step;
    }
    // Quotes, comment openers and # have their meaning only outside a literal and a comment.
    const bool free = !f.q && !f.c;
    switch (c) {
    case '\n':
        if (!f.q || FSearchInQuotes) {
            newLine(t, i, f);
            return i + 1;
        }
        quoteError(false);
    case '"':
        // The search may start in the middle of the buffer, so the look back for the prefix goes
        // from MemStart(), or from t where that is null.
        if (FIsCPP && free && !FSearchInQuotes && isRawStringStart(MemStart() ? MemStart() : t, t + i)) {
            // Skipped up to ")delimiter\"", line ends and quotes included.
            qsizetype k = i + 1;
            while (t[k] && t[k] != '(' && k - i <= 17) ++k;
            if (t[k] == '(') {
                // The closer includes the delimiter, so other quotes do not end the string: in
                // R"x(a)b")x" the text )b" is passed and )x" matches.
                const QByteArray close = ')' + QByteArray(t + i + 1, k - i - 1) + '"';
                const char* end = std::strstr(t + k, close.constData());
                const qsizetype stop = end ? (end - t) + close.size() : static_cast<qsizetype>(std::strlen(t));
                // The jump to stop bypasses newLine, so the lines inside the raw string are
                // counted here.
                for (qsizetype j = k; j < stop; ++j)
                    if (t[j] == '\n') {
                        ++FTokenLineNum;
                        FPTokenLine = const_cast<char*>(t + j + 1);
                    }
                return stop;
            }
        }
        if (FIsCPP && free) return literalBegins(t, i, '"', false, f);
        // Reached inside a literal that is being searched. A quote of the other kind does not
        // close it, as QuoteCharType holds the quote it was opened with.
        if (f.q && QuoteCharType == '"') f.q = false;
        return i + 1;
    case '\'':
        if (free && FIsCPP && isDigitSeparator(MemStart() ? MemStart() : t, t + i)) return i + 1;
        if (free) return literalBegins(t, i, '\'', FIsCPP, f);
        // A doubled quote needs no case of its own here: in Pascal's 'it''s' the first of the two
        // closes the literal and the second opens it again on the next step.
        if (f.q && QuoteCharType == '\'') f.q = false;
        return i + 1;
    case '#':
        if (FIsCPP && free) return directiveBegins(t, i, f);
        return i + 1;
    case '(':
        if (FIsPascal && free && t[i + 1] == '*') return commentBegins(t, i, "(*", f);
        return i + 1;
    case '*':
        if (f.c && ((FCurrComment == "(*" && t[i + 1] == ')') || (FCurrComment == "/*" && t[i + 1] == '/'))) {
            f.c = false;
            FCurrComment.clear();
            return i + 2;
        }
        return i + 1;
    case '/':
        if (free && FIsCPP && t[i + 1] == '*') return commentBegins(t, i, "/*", f);
        // Both languages take this branch; it does not ask for FIsCPP as the one above does.
        if (free && t[i + 1] == '/') return commentBegins(t, i, "//", f);
        return i + 1;
    case '{':
        if (FIsPascal && free) return commentBegins(t, i, "{", f);
        return i + 1;
    case '}':
        if (FIsPascal && f.c && FCurrComment == "{") {
            f.c = false;
            FCurrComment.clear();
        }
        return i + 1;
    default: return i + step;
    }
}

// Decides from the bytes on both sides whether s would stand as a word at i. A side is checked if
// s has an identifier character there, so a string such as += matches right next to a name.
// Nothing before t is looked at: a match at the search's start counts as bounded on the left.
bool TZazaRazeer::wholeWordAt(const char* t, qsizetype i, const QByteArray& s) const
{
    if (!FWholeWords || s.isEmpty()) return true;
    // If the byte at i - 2 is a lead byte, the one before i is the second half of a double-byte
    // character. It may look like a letter but is none, so it does not spoil the match.
    if (isIdentChar(s[0]) && i > 0 && isIdentChar(t[i - 1]) && !(i >= 2 && isLead(t[i - 2]))) return false;
    const qsizetype n = s.size();
    const bool lastSingle = !(n >= 2 && isLead(s[n - 2]));
    if (isIdentChar(s[n - 1]) && lastSingle && isIdentChar(t[i + n])) return false;
    return true;
}

// Compares byte by byte and stops at the buffer's terminator. Where the case does not matter and
// the bytes differ beyond ASCII, the answer is left open until both texts are decoded with
// FCodePage and compared as Unicode, since folding by bytes works for a to z alone.
bool TZazaRazeer::matchesAt(const char* p, const QByteArray& s) const
{
    bool ascii = true;
    for (qsizetype k = 0; k < s.size(); ++k) {
        const char a = p[k];
        if (a == 0) return false;
        const char b = s[k];
        if (a == b) continue;
        if (FCaseSens) return false;
        if ((static_cast<unsigned char>(a) | static_cast<unsigned char>(b)) & 0x80) {
            ascii = false;
            continue;
        }
        if (zzUpper(a) != zzUpper(b)) return false;
    }
    if (ascii) return true;
    const QByteArray here(p, s.size());
    return kx::decodeCodePage(here, FCodePage).compare(kx::decodeCodePage(s, FCodePage), Qt::CaseInsensitive) == 0;
}

// The one loop behind the token searches. It returns the match and leaves FMem there, with
// FCurrToken, FTokenIndex and the three state flags set. With an empty list the action decides
// where to stop. The inXxx arguments must describe the state at the start, because the walk does
// not look back to find out.
char* TZazaRazeer::runSearch(const QList<QByteArray>& strings, char* pSt, bool inQuotes, bool inComment,
                             bool inDirective, TEmptySetAction action, bool single)
{
    if (!checkInit()) return nullptr;
    // A token search of identifier characters steps over a whole identifier.
    if (action == esaSkipToken && strings.isEmpty() && !FCurrToken.isEmpty() && isIdentChar(FCurrToken[0]))
        action = esaSkipID;
    FTokenIndex = 0;
    const QByteArray presetToken = FCurrToken;
    FCurrToken.clear();
    // Without a start position the search goes on from FMem, the last place found.
    char* t = pSt ? pSt : FMem;
    if (!t) return nullptr;
    if (!FPTokenLine) FPTokenLine = t;
    FPTokenLineOrig = t;
    ScanFlags f{inQuotes, inComment, inDirective};
    if (!inComment) FCurrComment.clear();

    // First bytes of the strings (upper-cased unless CaseSens).
    TCharSet first;
    for (const QByteArray& s : strings) {
        if (s.isEmpty()) {
            reportException(EEmptyString(QStringLiteral("Search array contains an empty string.")));
            continue;
        }
        // This set lets the loop pass most bytes without comparing strings. Its letters are folded
        // the same way as cu below; if the two differed, matches would be missed.
        first.set(static_cast<unsigned char>(FCaseSens ? s[0] : zzUpper(s[0])));
    }
    const bool emptySet = strings.isEmpty();
    qsizetype found = -1;
    try {
        qsizetype i = 0;
        while (found < 0) {
            i = stepPairs(t, i);
            const char c = t[i];
            if (c == 0) break;
            if (emptySet) {
                bool stop = false;
                // A token starts at the first non-blank byte. esaSkipToken leaves a run of signs
                // at the next blank or identifier character, and esaSkipID leaves an identifier at
                // the first byte that is not part of one.
                switch (action) {
                case esaNextToken: stop = !zzIsBlank(c); break;
                case esaSkipToken: stop = isIdentChar(c) || zzIsBlank(c); break;
                case esaSkipID: stop = !isIdentChar(c); break;
                // Steps exactly one character, of one or two bytes, without applying the quote and
                // comment rules. It may land on the terminator; the search then still succeeds,
                // with an empty FCurrToken.
                case esaNextChar:
                    if (c == '\n') newLine(t, i, f);
                    i += (isLead(c) && t[i + 1]) ? 2 : 1;
                    stop = true;
                    break;
                }
                if (stop) {
                    found = i;
                    break;
                }
                // Going through rules makes a skipped literal or comment part of the token: from
                // the opening quote of "a b" in C the step goes behind the closing one, past the
                // blank, unless quotes are searched.
                i = rules(t, i, f);
                continue;
            }
            const unsigned char cu = static_cast<unsigned char>(FCaseSens ? c : zzUpper(c));
            if (first.test(cu)) {
                // Without this a search for the closing quote would stop at the first half of a
                // doubled one. NextString relies on it and sets QuoteCharType beforehand.
                if (f.q && c == QuoteCharType && t[i + 1] == QuoteCharType) {
                    i += 2; // a doubled quote inside the literal
                    continue;
                }
                for (qsizetype k = 0; k < strings.size(); ++k) {
                    const QByteArray& s = strings[k];
                    if (s.isEmpty() || static_cast<unsigned char>(FCaseSens ? s[0] : zzUpper(s[0])) != cu) continue;
                    if (wholeWordAt(t, i, s) && matchesAt(t + i, s)) {
                        found = i;
                        if (!single) FArrayIndex = static_cast<int>(k);
                        FCurrToken = s;
                        // The loop ends before rules sees this byte, so the line is counted here.
                        if (s == "\n") newLine(t, i, f);
                        break;
                    }
                }
                if (found >= 0) break;
            }
            i = rules(t, i, f);
        }
    } catch (const ScanFailed&) {
        found = -1;
    }
    // Set for failed searches too. NextToken feeds these back in as the state for its next step.
    FIsInQuotes = f.q;
    FIsInComment = f.c;
    FIsInDirective = f.d;
    if (found < 0) {
        if (emptySet && action == esaNextChar) FCurrToken.clear();
        // After a failed search FMem is null, so the stepping methods return at once until a
        // position is set again.
        FMem = nullptr;
        FCurrToken.clear();
        return nullptr;
    }
    // One-based, and counted from the search's start t, not from the buffer's.
    FTokenIndex = static_cast<int>(found + 1);
    FMem = t + found;
    if (emptySet) {
        switch (action) {
        case esaNextToken: {
            // The token runs to where a token step from it would stop.
            SaveState(false);
            // The first byte of the token decides how the inner call steps: an identifier
            // character turns esaSkipToken into esaSkipID. From abc+1 the token is abc, and from
            // += followed by a blank it is +=. The inner search moves the position and the flags,
            // hence the save and restore around it.
            FCurrToken = QByteArray(1, t[found]);
            char* end = runSearch({}, FMem, false, false, false, esaSkipToken, false);
            RestoreState(-1);
            FCurrToken = end ? QByteArray(t + found, end - (t + found)) : QByteArray(t + found);
            break;
        }
        case esaNextChar: FCurrToken = t[found] ? QByteArray(1, t[found]) : QByteArray(); break;
        default: FCurrToken = QByteArray(1, t[found]); break;
        }
    }
    Q_UNUSED(presetToken);
    return FMem;
}

char* TZazaRazeer::FindSingleToken(const QByteArray& findSt, char* pSt, bool inQuotes, bool inComment, bool inDirective)
{
    // An empty string counts as not found and is not passed on, so it does not reach the report in
    // runSearch.
    if (findSt.isEmpty()) {
        if (!checkInit()) return nullptr;
        FMem = nullptr;
        FCurrToken.clear();
        return nullptr;
    }
    return runSearch({findSt}, pSt, inQuotes, inComment, inDirective, esaNextToken, true);
}

char* TZazaRazeer::FindToken(const QList<QByteArray>& subSt, char* pSt, bool inQuotes, bool inComment, bool inDirective,
                             TEmptySetAction emptySetAction)
{
    // A list of one string does not touch FArrayIndex and ignores emptySetAction. Callers may read
    // FArrayIndex after longer lists, where -1 means that nothing matched.
    if (subSt.size() == 1) return FindSingleToken(subSt[0], pSt, inQuotes, inComment, inDirective);
    FArrayIndex = -1;
    return runSearch(subSt, pSt, inQuotes, inComment, inDirective, emptySetAction, false);
}

// A plain byte walk from FMem that leaves the three flags unused: quotes, comments and double-byte
// characters are not recognised. A byte at FMem that is in the set matches at once, so a repeated
// call must step on first.
char* TZazaRazeer::FindChar(const TCharSet& ch, bool, bool, bool)
{
    FBlockBegin = FBlockEnd = -1;
    if (!FMem) return nullptr;
    char* p = FMem;
    while (*p && !ch.test(static_cast<unsigned char>(*p))) {
        if (*p == '\n') {
            ++FTokenLineNum;
            FPTokenLine = p + 1;
        }
        ++p;
    }
    if (!*p) {
        FMem = nullptr;
        FCurrToken.clear();
        return nullptr;
    }
    FMem = p;
    FCurrToken = QByteArray(1, *p);
    return p;
}

char* TZazaRazeer::QuickFindCh(char ch)
{
    TCharSet set;
    set.set(static_cast<unsigned char>(ch));
    // The walk stops at the terminator before it could match a zero, so the search is answered as
    // failed right away.
    if (ch == 0) {
        FBlockBegin = FBlockEnd = -1;
        FMem = nullptr;
        FCurrToken.clear();
        return nullptr;
    }
    return FindChar(set, false, false, false);
}

char* TZazaRazeer::SkipToken(bool inQuotes, bool inComment, bool inDirective)
{
    // On a blank there is no token to leave, so the position stays. Otherwise the FCurrToken of
    // the last step tells runSearch whether to pass an identifier or a run of signs.
    if (!FMem || zzIsBlank(*FMem)) return FMem;
    return runSearch({}, FMem, inQuotes, inComment, inDirective, esaSkipToken, false);
}

char* TZazaRazeer::NextToken(int numToAdvance, bool inQuotes, bool inComment, bool inDirective)
{
    if (!FMem || numToAdvance <= 0) return FMem;
    char* r = FMem;
    ScanFlags f{inQuotes, inComment, inDirective};
    for (int n = 0; n < numToAdvance; ++n) {
        // The current token is left first, or the search would find it again. With FCurrToken
        // empty nothing has been read yet, so the first step may return the token at FMem itself.
        if (FMem && !zzIsBlank(*FMem) && !FCurrToken.isEmpty()) {
            SkipToken(f.q, f.c, f.d);
            f = {FIsInQuotes, FIsInComment, FIsInDirective};
        }
        if (!FMem) return nullptr;
        FArrayIndex = -1;
        r = runSearch({}, FMem, f.q, f.c, f.d, esaNextToken, false);
        f = {FIsInQuotes, FIsInComment, FIsInDirective};
        if (!r) return nullptr;
    }
    return r;
}

char* TZazaRazeer::SkipCurrToken()
{
    // Moves by the token's length without a search, so line feeds inside the token are not
    // counted.
    if (FMem) FMem += FCurrToken.size();
    return FMem;
}

char* TZazaRazeer::NextChar(bool inQuotes, bool inComment, bool inDirective)
{
    if (!FMem) return nullptr;
    return runSearch({}, FMem, inQuotes, inComment, inDirective, esaNextChar, false);
}

char* TZazaRazeer::NextLine(bool, bool, bool)
{
    FBlockBegin = FBlockEnd = -1;
    if (!FMem) return nullptr;
    char* lf = std::strchr(FMem, '\n');
    // A line feed that ends the buffer starts no further line, so this counts as failure.
    if (!lf || !lf[1]) {
        FMem = nullptr;
        FCurrToken.clear();
        return nullptr;
    }
    FMem = lf + 1;
    FPTokenLine = FMem;
    ++FTokenLineNum;
    FCurrToken = QByteArray(1, *FMem);
    return FMem;
}

// Returns the next literal with its quotes and its inner text undecoded, and leaves FMem behind
// the closing quote. The quote is " for C and ' otherwise.
QByteArray TZazaRazeer::NextString(bool inQuotes, bool inComment, bool inDirective)
{
    if (!FMem) return QByteArray();
    const QByteArray q = FIsCPP ? QByteArrayLiteral("\"") : QByteArrayLiteral("'");
    if (inQuotes) {
        // Out of the literal the position is in first.
        QuoteCharType = q[0];
        char* close = FindSingleToken(q, nullptr, true, inComment, inDirective);
        if (!close) return QByteArray();
        FMem = close + 1;
        inQuotes = false;
    }
    char* start = FindSingleToken(q, nullptr, inQuotes, inComment, inDirective);
    if (!start) return QByteArray();
    QuoteCharType = q[0];
    // The search starts behind the opening quote and is told that it is in a literal, so comment
    // openers and # in the text have no effect.
    char* end = FindSingleToken(q, start + 1, true, inComment, inDirective);
    if (!end) return QByteArray();
    FBlockBegin = static_cast<int>(start - MemStart());
    FBlockEnd = static_cast<int>(end - MemStart());
    FMem = end + 1;
    return QByteArray(start, end - start + 1);
}

QByteArray TZazaRazeer::NextComment(bool excludeMarkers, bool inQuotes, bool inComment, bool inDirective)
{
    FBlockBegin = FBlockEnd = -1;
    if (!FMem) return QByteArray();
    if (inComment) throw Exception(QStringLiteral("We cannot be in a comment."));
    char* start = FindToken(FComments, nullptr, inQuotes, inComment, inDirective, esaNextToken);
    // FArrayIndex below is set by lists of two or more markers; with fewer it would be left over
    // from an earlier search.
    if (!start || FComments.size() < 2) return QByteArray();
    char* end = nullptr;
    // The order of FComments counts: index 0 is taken as the line comment, 1 as the two-byte block
    // and 2 as the brace.
    switch (FArrayIndex) {
    case 0: end = FindSingleToken(QByteArrayLiteral("\n"), start + 2, inQuotes, true, inDirective); break;
    case 1:
        end = FindSingleToken(FIsPascal ? QByteArrayLiteral("*)") : QByteArrayLiteral("*/"), start + 2, inQuotes, true,
                              inDirective);
        break;
    case 2: end = FindSingleToken(QByteArrayLiteral("}"), start + 1, inQuotes, true, inDirective); break;
    default: return QByteArray();
    }
    if (!end) return QByteArray();
    const int w = FCurrToken == "}" ? 0 : 1;
    // The text from start, as far as the result can reach.
    const QByteArray text(start, static_cast<qsizetype>(strnlen(start, static_cast<size_t>(end - start) + 2)));
    const int startOfs = static_cast<int>(start - MemStart());
    const int endOfs = static_cast<int>(end - MemStart());
    const qsizetype span = end - start;
    if (excludeMarkers) {
        FBlockBegin = startOfs + w + 2;
        FBlockEnd = endOfs - w + 1;
        return text.mid(w + 1, span - 1 - w);
    }
    FBlockBegin = startOfs + 1;
    FBlockEnd = endOfs + 1 + w;
    return text.left(span + 1 + w);
}

// A separate scanner that does not use runSearch or its flags. It leaves FMem behind the token,
// not on it as NextToken does, so the next call can go on without skipping. It returns that end;
// the token itself is in FCurrToken. A count of zero or less returns null.
char* TZazaRazeer::skippingComments(int numToAdvance, bool pascal)
{
    char* r = nullptr;
    for (int n = 0; n < numToAdvance; ++n) {
        if (!FPTokenLine) FPTokenLine = FMem;
        if (FPTokenLine && *FPTokenLine == '\n') ++FPTokenLine;
        FCurrToken.clear();
        if (!FMem || !*FMem) return nullptr;
        char* p = FMem;
        for (;;) {
            if (!*p) {
                FMem = p;
                return nullptr;
            }
            if (isLead(*p) && p[1]) {
                p += 2;
                continue;
            }
            bool passed = false;
            if (zzIsBlank(*p)) {
                passed = true;
            } else {
                char* s = p;
                const char q = pascal ? '\'' : '"';
                if (zzIsSourceIdent(*p)) {
                    while (zzIsSourceIdent(*p)) ++p;
                } else if (*p == q) {
                    ++p;
                    for (;;) {
                        if (!*p) break;
                        if (isLead(*p) && p[1]) {
                            p += 2;
                            continue;
                        }
                        if (*p == '\n') {
                            FMem = p;
                            FPTokenLine = FPTokenLine ? FPTokenLine : s;
                            try {
                                quoteError(true);
                            } catch (const ScanFailed&) {
                                return nullptr;
                            }
                        }
                        if (pascal) {
                            if (p[0] == '\'' && p[1] == '\'') {
                                p += 2;
                                continue;
                            }
                            if (*p++ == '\'') break;
                        } else {
                            if ((p[0] == '"' && p[1] == '"') || (p[0] == '\\' && (p[1] == '\\' || p[1] == '"'))) {
                                p += 2;
                                continue;
                            }
                            if (*p++ == '"') break;
                        }
                    }
                } else {
                    // Signs are taken as one run up to a blank or identifier character, so an
                    // opener and what follows it can land in one token; the test for comments
                    // therefore looks at how the token starts.
                    ++p;
                    while (*p && !zzIsSourceIdent(*p) && !zzIsBlank(*p)) ++p;
                }
                FCurrToken = QByteArray(s, p - s);
                FMem = p;
                const char* endMarker = nullptr;
                if (pascal) {
                    if (FCurrToken.startsWith("(*")) endMarker = "*)";
                    else if (FCurrToken.startsWith("{")) endMarker = "}";
                    else if (FCurrToken.startsWith("//")) endMarker = "\r\n"; // either byte
                } else {
                    if (FCurrToken.startsWith("/*")) endMarker = "*/";
                    else if (FCurrToken.startsWith("//")) endMarker = "*/\r\n";
                }
                if (!endMarker) {
                    r = p;
                    break;
                }
                // A comment: skip to its end marker.
                char* from = s + 2;
                if (*s == '{') from = s + 1;
                char* e = nullptr;
                if (std::strcmp(endMarker, "\r\n") == 0) {
                    e = std::strpbrk(from, "\r\n");
                } else if (std::strcmp(endMarker, "*/\r\n") == 0) {
                    char* a = std::strstr(from, "*/");
                    char* b = std::strpbrk(from, "\r\n");
                    e = (a && (!b || a < b)) ? a + 1 : b;
                } else if (std::strlen(endMarker) == 2) {
                    e = std::strstr(from, endMarker);
                    // e points to the closer's last byte, so that the common step below passes it,
                    // as it does for one-byte closers.
                    if (e) ++e;
                } else {
                    e = std::strchr(from, endMarker[0]);
                }
                if (!e) {
                    // A comment without an end takes the rest of the buffer, and the next call
                    // finds the terminator at once.
                    FMem = p + std::strlen(p);
                    return nullptr;
                }
                // Stops before e: a line feed at e itself is counted by the step below, so none is
                // counted twice.
                for (char* k = s; k < e; ++k)
                    if (*k == '\n') {
                        ++FTokenLineNum;
                        FPTokenLine = k + 1;
                    }
                p = e;
                passed = true;
            }
            if (passed) {
                if (*p == '\n') {
                    ++FTokenLineNum;
                    FPTokenLine = p + 1;
                }
                ++p;
                // After a CR this takes its line feed along, so CR LF counts as one line.
                if (*p == '\n') {
                    ++FTokenLineNum;
                    ++p;
                    FPTokenLine = p;
                }
            }
        }
    }
    return r;
}

char* TZazaRazeer::NextToken_SkippingComments(int numToAdvance) { return skippingComments(numToAdvance, false); }

char* TZazaRazeer::NextToken_SkippingPASComments(int numToAdvance) { return skippingComments(numToAdvance, true); }
