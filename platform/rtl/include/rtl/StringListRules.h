// The class library's string-list rules, written once for every kind of
// string list: the line form (Text), the delimited and comma forms, quoting,
// the bisection of a sorted list and its quick sort.  TStringList (QString
// items) and the 8-bit lists of the translation tools (QByteArray items) both
// use these templates, so the two kinds cannot drift apart.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace kx::listrules {

inline unsigned charCode(QChar c) { return c.unicode(); }
inline unsigned charCode(char c) { return static_cast<unsigned char>(c); }

// Bytes and characters 1 to 32: blanks and control characters.
template <class C>
bool isBlankOrControl(C c)
{
    const unsigned u = charCode(c);
    return u >= 1 && u <= 0x20;
}

// Calls add(line) for every line of text; a line ends at CR, LF or CR LF.  A
// text that ends with a line break gives no empty last line; an empty text
// gives none.
template <class S, class Add>
void splitLines(const S& text, Add&& add)
{
    using C = typename S::value_type;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text[i] != C('\n') && text[i] != C('\r')) ++i;
        add(text.mid(start, i - start));
        if (i < n && text[i] == C('\r')) ++i;
        if (i < n && text[i] == C('\n')) ++i;
    }
}

// The items joined, each followed by lineBreak (the last one only when
// trailing is set).
template <class S, class Get>
S joinLines(int count, Get&& item, const S& lineBreak, bool trailing)
{
    S r;
    for (int i = 0; i < count; ++i) {
        r += item(i);
        if (trailing || i + 1 < count) r += lineBreak;
    }
    return r;
}

// s in quote characters, the quote character inside doubled.
template <class S, class C>
S quotedStr(const S& s, C quote)
{
    S r;
    r.reserve(s.size() + 2);
    r += quote;
    for (const auto c : s) {
        r += c;
        if (c == quote) r += quote;
    }
    r += quote;
    return r;
}

// Reads the quoted string that starts at pos (doubled quotes stand for one)
// and leaves pos behind its closing quote (or at the end of s).
template <class S, class C>
S extractQuotedStr(const S& s, qsizetype& pos, C quote)
{
    if (pos < 0 || pos >= s.size() || s[pos] != quote) return S();
    S r;
    qsizetype i = pos + 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                r += quote;
                i += 2;
                continue;
            }
            pos = i + 1;
            return r;
        }
        r += s[i++];
    }
    pos = i;
    return r;
}

// The delimited form of count items.  An item is quoted when it holds the
// quote character, the delimiter, a zero character or (unless strict) a
// blank or control character.  isLead(c) tells whether c begins a two-byte
// character, whose second byte is then not looked at.  A list of exactly one
// empty item gives two quote characters.
template <class S, class C, class Get, class IsLead>
S delimitedText(int count, Get&& item, C delimiter, C quote, bool strict, IsLead&& isLead)
{
    if (count == 1 && item(0).isEmpty()) return S(2, quote);
    S r;
    for (int i = 0; i < count; ++i) {
        const S& s = item(i);
        bool needsQuotes = false;
        for (qsizetype k = 0; k < s.size(); ++k) {
            const C c = s[k];
            if (c == quote || c == delimiter || charCode(c) == 0 || (!strict && isBlankOrControl(c))) {
                needsQuotes = true;
                break;
            }
            if (isLead(c)) ++k;
        }
        if (i > 0) r += delimiter;
        r += needsQuotes ? quotedStr(s, quote) : s;
    }
    return r;
}

// Reads the delimited form and calls add(item) for every item.  A zero
// character ends the text.  Unless strict, blanks and control characters
// around items are skipped and separate items too.  A delimiter that is the
// last character adds one more empty item.
template <class S, class C, class Add>
void parseDelimitedText(const S& value, C delimiter, C quote, bool strict, Add&& add)
{
    const qsizetype nul = value.indexOf(C(0));
    const S text = nul >= 0 ? value.left(nul) : value;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (i < n && isBlankOrControl(text[i])) ++i;
    };
    skipBlanks();
    while (i < n) {
        S item;
        if (text[i] == quote) {
            item = extractQuotedStr(text, i, quote);
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != delimiter && (strict || !isBlankOrControl(text[i]))) ++i;
            item = text.mid(start, i - start);
        }
        add(item);
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            if (i + 1 == n) add(S());
            ++i;
            skipBlanks();
        }
    }
}

// Bisection over count sorted items: compareAt(i) compares item i with the
// wanted value.  True when an equal item exists; index is then the first
// equal item, else the place where the value belongs.
template <class Compare>
bool bisect(int count, Compare&& compareAt, int& index)
{
    int lo = 0;
    int hi = count - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = compareAt(mid);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;
        }
    }
    index = lo;
    return found;
}

// The class library's quick sort: the middle item is the pivot (followed as
// items are exchanged), the smaller part is sorted recursively and the larger
// one in the same loop.  Equal items may change order.
template <class Compare, class Exchange>
void quickSort(int lo, int hi, Compare&& compare, Exchange&& exchange)
{
    while (lo < hi) {
        int i = lo;
        int j = hi;
        int p = lo + (hi - lo) / 2;
        while (i <= j) {
            while (i != p && compare(i, p) < 0) ++i;
            while (j != p && compare(j, p) > 0) --j;
            if (i <= j) {
                if (i != j) {
                    exchange(i, j);
                    if (p == i) p = j;
                    else if (p == j) p = i;
                }
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            if (lo < j) quickSort(lo, j, compare, exchange);
            lo = i;
        } else {
            if (i < hi) quickSort(i, hi, compare, exchange);
            hi = j;
        }
    }
}

} // namespace kx::listrules
