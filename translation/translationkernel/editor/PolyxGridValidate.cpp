// Checks of one translation against its original: numbers, format
// specifiers, escape sequences, spaces inside quotes, quotes and brackets,
// and the opening and closing of comments.
#include "translationkernel/PolyxGridValidate.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxConst.h"

#include "loom/Dialogs.h"
#include "rtl/Format.h"
#include "rtl/SysUtils.h"

namespace polyxgridvalidate {

// Decides whether a translated text may stand in for its original, and repairs it in place by
// adding quotes, brackets or blanks. ValidateEntry runs its checks in a fixed order, each on the
// text the earlier ones left, and the first refusal ends it. ValidateComment tests comment marks,
// and PolyxSameValueKind compares two texts by kind without asking the user. ValidateEntry and
// PolyxSameValueKind share NumericTypeOf and IsValidString, which return a type or an error text
// and open no dialog themselves. Nothing is remembered between calls.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool inSet(QChar c, const char* set)
{
    for (const char* p = set; *p; ++p)
        if (c == QLatin1Char(*p)) return true;
    return false;
}

int leadingBlanks(const QString& s)
{
    int n = 0;
    while (n < s.size() && s[n] == QLatin1Char(' ')) ++n;
    return n;
}

int trailingBlanks(const QString& s)
{
    int n = 0;
    while (n < s.size() && s[s.size() - 1 - n] == QLatin1Char(' ')) ++n;
    return n;
}

// The blank-and-control trim of the run-time library: characters up to code 32.
QString trimControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    return s.mid(b, e - b);
}

} // namespace polyxgridvalidate

using namespace polyxgridvalidate;

// The scan only proposes a type; the conversion at the end decides, on the whole trimmed text.
// "12" gives ntInteger, "1.5" gives ntFloat. "12 apples" is proposed as an integer, then fails
// TryStrToInt and ends as ntNone, as does a whole number too large for int. Empty text gives
// ntNone.
TNumericType NumericTypeOf(const QString& text, const QFont*)
{
    const QString t = trimControls(text);
    TNumericType result = ntNone;
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
        const QChar c = t[i];
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            ++i;
            while (i < n && t[i] == QLatin1Char(' ')) ++i;
            continue;
        }
        if (!isAsciiDigit(c)) break;
        result = ntInteger;
        while (i < n && isAsciiDigit(t[i])) ++i;
        // The set is loose on purpose of the later check: "3-4" is taken whole and proposed as a
        // float, and TryStrToFloat then turns it down.
        if (i < n && inSet(t[i], "+-.0123456789Ee")) {
            result = ntFloat;
            while (i < n && inSet(t[i], "+-.0123456789Ee")) ++i;
        }
        if (i < n && inSet(t[i], "CDScds")) {
            result = ntFloat;
            ++i;
        }
        ++i; // the character after the number
    }
    if (result == ntInteger) {
        int v = 0;
        if (!TryStrToInt(t, v)) result = ntNone;
    } else if (result == ntFloat) {
        double v = 0;
        if (!TryStrToFloat(t, v)) result = ntNone;
    }
    return result;
}

// The size test keeps a lone quote from counting as both its own opening and closing mark. It also
// lets matchSpaces cut one character off each end.
bool HasOpenAndCloseChars(const QString& text, QChar open, QChar close, const QFont*)
{
    return text.size() >= 2 && text.front() == open && text.back() == close;
}

// Returns an empty string when the text is a valid literal, otherwise the error message, so
// callers test isEmpty() for success. A literal is a chain of quoted runs and, with the single
// quote, character codes, as in #13#10'abc'. newString receives s unchanged except when autoQuote
// wraps bare text.
QString IsValidString(const QString& s, QChar quote, bool escapes, bool autoQuote, QString& newString, const QFont*)
{
    newString = s;
    const QString t = trimControls(s);
    // Blank text is not a literal, which is why ValidateEntry handles an empty translation before
    // calling this.
    if (t.isEmpty()) return SValidateQuotesError;
    const QChar other = quote == QLatin1Char('\'') ? QLatin1Char('"') : QLatin1Char('\'');
    // Set by characters outside quotes and codes, cleared by the next complete run or code. The
    // blanks and the plus sign in 'a' + 'b' therefore pass, while loose text after the last run is
    // still marked at the end.
    bool bare = false;
    bool quotedSeen = false;
    QString result;
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (c == quote) {
            ++i;
            bool closed = false;
            while (i < n) {
                // An escaped quote or backslash is skipped as a pair, so the middle quote in
                // "a\"b" does not close the run. In "a\\" the pair is the two backslashes, and the
                // last quote closes.
                if (escapes && t[i] == QLatin1Char('\\') && i + 1 < n
                    && (t[i + 1] == QLatin1Char('"') || t[i + 1] == QLatin1Char('\\'))) {
                    i += 2;
                    continue;
                }
                // A doubled quote needs no case of its own: 'it''s' closes after "it", and the
                // next pass opens a second run.
                if (t[i] == quote) {
                    closed = true;
                    ++i;
                    break;
                }
                ++i;
            }
            if (!closed) return SValidateQuotesError;
            bare = false;
            quotedSeen = true;
        } else if (c == QLatin1Char('#')) {
            if (quote == QLatin1Char('"')) return SValidateQuotesError;
            ++i;
            const qsizetype start = i;
            while (i < n && isAsciiDigit(t[i])) ++i;
            const QString digits = t.mid(start, i - start);
            if (i < n) {
                const QChar d = t[i];
                if (d != quote && d.unicode() > 32 && d != QLatin1Char('+') && d != QLatin1Char('#'))
                    return SValidateAsciiValueError;
            }
            int code = 0;
            // Missing digits or a value too large for int set the error, but the scan goes on; an
            // unclosed quote further along returns its own message instead.
            if (!TryStrToInt(digits, code)) result = SValidateAsciiValueError;
            bare = false;
            quotedSeen = true;
            // A quote or another code right after is scanned next; any other
            // separator is passed over.
            if (i < n && t[i] != QLatin1Char('\'') && t[i] != QLatin1Char('#')) ++i;
        } else if (c == other) {
            ++i;
        } else {
            bare = true;
            ++i;
        }
    }
    if (bare) {
        // Only text without a quoted run or code is wrapped. It is the untrimmed s, so outer
        // blanks end up inside the quotes. With the single quote, don't has already failed above:
        // its quote opens a run that is not closed.
        if (quotedSeen || !autoQuote) return SValidateQuotesError;
        newString = QString(quote) + s + quote;
        return QString();
    }
    return result;
}

// Relies on ExtractFormatSpecifier putting each specifier in square brackets. Argument indexes are
// dropped and letters lowered, so "[%1:D]" and "[%d]" compare equal.
QStringList PolyxFormatSpecifierList(const QString& text)
{
    QStringList out;
    const QString all = ExtractFormatSpecifier(text);
    qsizetype i = 0;
    while (i < all.size()) {
        const qsizetype close = all.indexOf(QLatin1Char(']'), i);
        if (close < 0) break;
        QString specifier = all.mid(i, close - i + 1); // "[%0:s]"
        qsizetype j = 2;
        while (j < specifier.size() && isAsciiDigit(specifier[j])) ++j;
        // For "[%0:s]" j stops at 3, on the colon, and remove(2, 2) leaves "[%s]". Digits without
        // a colon, as in "[%5d]", stay.
        if (j > 2 && j < specifier.size() && specifier[j] == QLatin1Char(':')) specifier.remove(2, j - 1);
        out << specifier.toLower();
        i = close + 1;
    }
    return out;
}

namespace polyxgridvalidate {

bool failWith(const QString& message)
{
    ShowError(message);
    return false;
}

// Compares the lists without regard to order but with regard to number: each specifier of the
// original strikes out one equal entry of the translation, and both lists must end empty. With two
// %s against one, the second finds no partner. The user can still accept the difference with Yes.
bool checkFormat(const QString& orig, const QString& curr)
{
    const QStringList origList = PolyxFormatSpecifierList(orig);
    const QStringList currList = PolyxFormatSpecifierList(curr);
    QStringList o = origList, c = currList;
    while (!o.isEmpty()) {
        const qsizetype at = c.indexOf(o.front());
        if (at < 0) break;
        o.removeFirst();
        c.removeAt(at);
    }
    if (o.isEmpty() && c.isEmpty()) return true;
    const QString lists = QStringLiteral("- ") + SOrigString + origList.join(QString()) + QStringLiteral("\r\n")
                          + QStringLiteral("- ") + SCurrString + currList.join(QString()) + QStringLiteral("\r\n");
    return MessageDlg(Format(SValidateFormatSpecifierError, {lists}), mtWarning, mbYesNo) == mrYes;
}

bool checkEscapes(const QString& curr)
{
    const qsizetype n = curr.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (curr[i] != QLatin1Char('\\')) continue;
        // The escaped character may not be the last one. In a quoted text that is the closing
        // quote, so "abc\" would be left open.
        if (!inSet(curr[i + 1], "\"0ABFNRTVX\\abfnrtvx") || i + 1 == n - 1) return false;
        ++i; // the escaped character is not a backslash of its own
    }
    return true;
}

// Answers false on Cancel; otherwise `curr` holds the (possibly matched) text.
bool matchSpaces(const QString& orig, QString& curr, QChar q)
{
    // Both texts must have passed HasOpenAndCloseChars, since the first and last characters are
    // cut off as quotes.
    const QString o = orig.mid(1, orig.size() - 2);
    QString c = curr.mid(1, curr.size() - 2);
    const int ol = leadingBlanks(o), cl = leadingBlanks(c);
    if (ol != cl) {
        const TModalResult r = MessageDlg(SValidateLeadingSpacesError, mtConfirmation, mbYesNoCancel);
        if (r != mrYes && r != mrNo) return false;
        // Yes takes over the original's count, No keeps the translation's own. With ol = 3 and cl
        // = 1, one blank is cut and three are put in front.
        if (r == mrYes) c = QString(ol, QLatin1Char(' ')) + c.mid(cl);
        curr = QString(q) + c + q;
    }
    // Counted after the leading repair. When both texts are blanks only, that repair has already
    // evened out this end, and no second question comes up.
    const int ot = trailingBlanks(o), ct = trailingBlanks(c);
    if (ot != ct) {
        const TModalResult r = MessageDlg(SValidateTrailingSpacesError, mtConfirmation, mbYesNoCancel);
        if (r != mrYes && r != mrNo) return false;
        if (r == mrYes) c = c.left(c.size() - ct) + QString(ot, QLatin1Char(' '));
        curr = QString(q) + c + q;
    }
    return true;
}

} // namespace polyxgridvalidate

// Returns true when the translation may be kept. currText is also the output, and the order of the
// steps matters: blanks are matched inside existing quotes, then quotes are settled, then
// brackets. A false result can come after currText was already changed, for example by
// matchSpaces.
bool ValidateEntry(const QString& origText, QString& currText, bool checkFormatOn, bool checkEscapesOn, QChar quoteChar,
                   bool autoQuote)
{
    // 1. A numeric original wants a number of the same type, and nothing else.
    const TNumericType origType = NumericTypeOf(origText);
    if (origType == ntInteger || origType == ntFloat) {
        if (NumericTypeOf(currText) == origType) return true;
        return failWith(
            Format(SValidateNumericType, {origType == ntInteger ? SNumericInteger : SNumericFloat, currText}));
    }
    // 2. Format specifiers, in any order.
    if (checkFormatOn && !checkFormat(origText, currText)) return false;
    // 3. Escape sequences.
    if (checkEscapesOn && !checkEscapes(currText)) return failWith(SValidateEscapeSequencesError);
    // 4. Blanks just inside the quotes.
    if (!quoteChar.isNull() && HasOpenAndCloseChars(origText, quoteChar, quoteChar)
        && HasOpenAndCloseChars(currText, quoteChar, quoteChar) && !matchSpaces(origText, currText, quoteChar))
        return false;
    // 5. Quotes.
    if (!quoteChar.isNull()) {
        QString unused;
        // Quotes are demanded of the translation only if the original is itself a valid literal.
        if (IsValidString(origText, quoteChar, checkEscapesOn, false, unused).isEmpty()) {
            if (currText.isEmpty()) {
                currText = QString(2, quoteChar);
            } else {
                QString quoted;
                const QString error = IsValidString(currText, quoteChar, checkEscapesOn, autoQuote, quoted);
                if (!error.isEmpty()) return failWith(error);
                currText = quoted;
            }
        }
    }
    // 6. Brackets around the whole text.
    static const QChar pairs[3][2] = {{QLatin1Char('['), QLatin1Char(']')},
                                      {QLatin1Char('('), QLatin1Char(')')},
                                      {QLatin1Char('{'), QLatin1Char('}')}};
    const QString o = trimControls(origText);
    // Brackets are added to this copy, so a misplaced one refuses the entry without leaving
    // currText half bracketed.
    QString t = trimControls(currText);
    for (const auto& pair : pairs) {
        if (!HasOpenAndCloseChars(o, pair[0], pair[1])) continue;
        const qsizetype openAt = t.indexOf(pair[0]);
        if (openAt != 0) {
            if (openAt >= 0) return failWith(Format(SValidateCharPos, {QString(pair[0])}));
            t.prepend(pair[0]);
        }
        // Searched after the prepend, so positions count an added bracket. Against "[x]", "a"
        // becomes "[a]" and empty text becomes "[]", while "a[b]" and "[a]b]" are refused.
        const qsizetype closeAt = t.indexOf(pair[1]);
        if (closeAt != t.size() - 1) {
            if (closeAt >= 0) return failWith(Format(SValidateCharPos, {QString(pair[1])}));
            t.append(pair[1]);
        }
    }
    // Text without brackets is stored trimmed as well; only the numeric case returns earlier and
    // keeps the text as typed.
    currText = t;
    return true;
}

// The original picks the comment style and the translation must use the same one. An original
// without a known opener gives false with no message.
bool ValidateComment(const QString& original, const QString& comment)
{
    static const char* const openers[4][2] = {{"//", ""}, {"/*", "*/"}, {"(*", "*)"}, {"{", "}"}};
    const QString o = trimControls(original);
    int k = 0;
    while (k < 4 && !o.startsWith(QLatin1String(openers[k][0]))) ++k;
    if (k == 4) return false;
    const QString opener = QLatin1String(openers[k][0]);
    const QString closer = QLatin1String(openers[k][1]);
    const QString c = trimControls(comment);
    if (!c.startsWith(opener)) return failWith(SValidateCommentOpening);
    if (!closer.isEmpty() && c.indexOf(closer, opener.size()) != c.size() - closer.size())
        return failWith(SValidateCommentClosing);
    return true;
}

namespace polyxgridvalidate {

enum class ValueKind { None, Numeric, Boolean, Enumeration, String };

bool isBooleanText(const QString& text)
{
    const QString t = trimControls(text);
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
}

// The bracket pair (0 to 2) that encloses the trimmed text; -1 when none.
int enclosingPair(const QString& text)
{
    static const char pairs[3][2] = {{'[', ']'}, {'(', ')'}, {'{', '}'}};
    const QString t = trimControls(text);
    for (int k = 0; k < 3; ++k)
        if (t.startsWith(QLatin1Char(pairs[k][0])) && t.endsWith(QLatin1Char(pairs[k][1]))) return k;
    return -1;
}

// Runs IsValidString without auto-quoting and drops its output, so bare text does not count as a
// literal here.
bool validLiteral(const QString& text, QChar quote, bool escapes)
{
    QString normalized;
    return IsValidString(text, quote, escapes, false, normalized).isEmpty();
}

} // namespace polyxgridvalidate

// The first text is classified, then the second is tested against that kind. The order of the
// tests decides when several would fit. Integer and float count as different, so "12" and "1.5" do
// not match.
bool PolyxSameValueKind(const QString& text1, const QString& text2)
{
    const TNumericType n1 = NumericTypeOf(text1);
    const TNumericType n2 = NumericTypeOf(text2);
    ValueKind kind = ValueKind::None;
    int pair = -1;
    QChar quote;
    if (n1 != ntNone) {
        kind = ValueKind::Numeric;
    } else if (isBooleanText(text1)) {
        kind = ValueKind::Boolean;
    } else if ((pair = enclosingPair(text1)) >= 0) {
        kind = ValueKind::Enumeration;
    } else if (validLiteral(text1, QLatin1Char('\''), false)) {
        kind = ValueKind::String;
        quote = QLatin1Char('\'');
    } else if (validLiteral(text1, QLatin1Char('"'), true)) {
        kind = ValueKind::String;
        quote = QLatin1Char('"');
    }
    switch (kind) {
    case ValueKind::Numeric: return n1 == n2;
    case ValueKind::Boolean: return n2 == ntNone && isBooleanText(text2);
    // The pair itself must agree: "[a]" and "(a)" are different kinds.
    case ValueKind::Enumeration: return n2 == ntNone && enclosingPair(text2) == pair;
    // The second text has to use the first one's quote, and escapes are read only with the double
    // quote.
    case ValueKind::String: return n2 == ntNone && validLiteral(text2, quote, quote == QLatin1Char('"'));
    case ValueKind::None: break;
    }
    return n2 == ntNone && validLiteral(text2, QLatin1Char('\''), false) && validLiteral(text2, QLatin1Char('"'), true);
}
