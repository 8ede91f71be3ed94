// JSON values read from their text (rezaveza/JsonText.h): the check of a
// value as a message carries it, and the element-wise reading of flat
// arrays.
#include "rezaveza/JsonText.h"

#include "rezaveza/Wire.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstring>

namespace rezaveza {

namespace {

// Just the four blanks JSON allows. The library's isspace would also accept a vertical tab or form
// feed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the UTF-8 sequence at p (a lead byte of 0x80 or more): 2 to
// 4, or 0 for a malformed, overlong or surrogate sequence.
int utf8Length(const char* p, const char* end)
{
    const auto c = static_cast<unsigned char>(*p);
    int n = 0;
    std::uint32_t cp = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. With C2 as the
    // lowest lead, a two-byte sequence needs no range test below.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    if (end - p < n) return 0;
    for (int k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(p[k]);
        if ((d & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (d & 0x3Fu);
    }
    // Refuses values a shorter form could hold, surrogates and values past the Unicode range: ED
    // A0 80 gives 0xD800, F4 90 80 80 gives 0x110000.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// A forward-only cursor over text it does not own; the bytes must outlive the scanner and the
// scalars it fills in. Parsing methods leave the cursor just past what they accepted.
class Scanner {
public:
    explicit Scanner(QByteArrayView text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // Written only by fail(). A take() that does not match leaves it untouched, so its caller has
    // to supply the reason.
    QString why;

    qsizetype pos() const { return p_ - begin_; }
    bool atEnd() const { return p_ >= end_; }
    void skipSpace()
    {
        while (p_ < end_ && isSpace(*p_)) ++p_;
    }
    bool take(char c)
    {
        if (p_ >= end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool next(char c) const { return p_ < end_ && *p_ == c; }
    bool fail(const char* what)
    {
        why = QStringLiteral("%1 at offset %2").arg(QLatin1String(what)).arg(pos());
        return false;
    }

    // One value at `depth`; a scalar's element goes to `scalar` when given.
    bool value(int depth, JsonScalar* scalar)
    {
        skipSpace();
        if (atEnd()) return fail("a value is missing");
        switch (*p_) {
        case '[': return array(depth);
        case '{': return object(depth);
        case '"': return string(scalar);
        case 't': return literal("true", scalar);
        case 'f': return literal("false", scalar);
        case 'n': return literal("null", scalar);
        // Anything else goes to number(), which also reports stray characters, such as the ']' in
        // "[1,]".
        default: return number(scalar);
        }
    }

private:
    bool array(int depth)
    {
        // Checked before descending, so the recursion through value() is bounded however deeply
        // the input nests.
        if (depth >= kMaxJsonDepth) return fail("arrays and objects nested too deep");
        ++p_;
        skipSpace();
        if (take(']')) return true;
        for (;;) {
            if (!value(depth + 1, nullptr)) return false;
            skipSpace();
            if (take(']')) return true;
            if (!take(',')) return fail("',' or ']' expected");
        }
    }

    bool object(int depth)
    {
        if (depth >= kMaxJsonDepth) return fail("arrays and objects nested too deep");
        ++p_;
        skipSpace();
        if (take('}')) return true;
        for (;;) {
            skipSpace();
            if (!next('"')) return fail("a member name expected");
            // Member names are checked for form only and not collected, so a repeated name is
            // accepted.
            if (!string(nullptr)) return false;
            skipSpace();
            if (!take(':')) return fail("':' expected");
            if (!value(depth + 1, nullptr)) return false;
            skipSpace();
            if (take('}')) return true;
            if (!take(',')) return fail("',' or '}' expected");
        }
    }

    bool string(JsonScalar* scalar)
    {
        ++p_;
        const char* start = p_;
        bool escapes = false;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                // The view covers the bytes between the quotes, without a copy. The escapes flag
                // tells JsonScalar::text() whether they need unescaping.
                if (scalar) *scalar = {QByteArrayView(start, p_ - start), true, escapes};
                ++p_;
                return true;
            }
            if (c < 0x20) return fail("a control character in a string");
            if (c == '\\') {
                escapes = true;
                // Leaves the loop when the text ends right after a backslash, which is then
                // reported as an unterminated string.
                if (++p_ >= end_) break;
                switch (*p_) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't': ++p_; break;
                case 'u':
                    // The cursor is on the 'u', so five bytes are needed: the letter and its four
                    // digits.
                    if (end_ - p_ < 5) return fail("a cut \\u escape");
                    for (int k = 1; k <= 4; ++k)
                        if (hexValue(p_[k]) < 0) return fail("a \\u escape without four hex digits");
                    p_ += 5;
                    break;
                default: return fail("an unknown escape");
                }
                continue;
            }
            if (c < 0x80) {
                ++p_;
                continue;
            }
            const int n = utf8Length(p_, end_);
            if (n == 0) return fail("a string that is not UTF-8");
            p_ += n;
        }
        return fail("an unterminated string");
    }

    bool digits()
    {
        if (atEnd() || !isDigit(*p_)) return false;
        while (p_ < end_ && isDigit(*p_)) ++p_;
        return true;
    }

    bool number(JsonScalar* scalar)
    {
        const char* start = p_;
        take('-');
        // A leading zero stands alone. For "01" the number ends after the 0, and the caller then
        // fails on the 1, where it wants a comma or a closing bracket.
        if (take('0')) {
        } else if (!atEnd() && *p_ >= '1' && *p_ <= '9') {
            digits();
        } else {
            return fail("an unexpected character");
        }
        if (take('.') && !digits()) return fail("a number without digits after its point");
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return fail("a number without exponent digits");
        }
        if (scalar) *scalar = {QByteArrayView(start, p_ - start), false, false};
        return true;
    }

    bool literal(const char* word, JsonScalar* scalar)
    {
        const qsizetype n = qsizetype(std::strlen(word));
        // The length test comes first so that memcmp cannot read past the end of the text.
        if (end_ - p_ < n || std::memcmp(p_, word, size_t(n)) != 0) return fail("an unexpected character");
        if (scalar) *scalar = {QByteArrayView(p_, n), false, false};
        p_ += n;
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
};

// A string's text with its escapes undone.
QString unescaped(QByteArrayView raw)
{
    QString out;
    out.reserve(raw.size());
    // Start of the stretch not yet copied. Plain text is converted a whole stretch at a time, so
    // multi-byte characters are not split.
    qsizetype run = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') continue;
        out += QString::fromUtf8(raw.sliced(run, i - run));
        const char e = raw[++i];
        switch (e) {
        case 'b': out += QLatin1Char('\b'); break;
        case 'f': out += QLatin1Char('\f'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'u': {
            char16_t u = 0;
            for (int k = 1; k <= 4; ++k) u = char16_t((u << 4) | hexValue(raw[i + k]));
            out += QChar(u);
            i += 4;
            break;
        }
        default: out += QLatin1Char(e); break; // '"', '\\', '/'
        }
        run = i + 1;
    }
    out += QString::fromUtf8(raw.sliced(run));
    return out;
}

// Walks the elements of a flat wrapped array; false (having called nothing
// for the element that is not a scalar) when it is not one.
template <class F>
bool walkFlat(QByteArrayView wrapped, F&& element)
{
    Scanner s(wrapped);
    s.skipSpace();
    if (!s.take('[')) return false;
    s.skipSpace();
    if (!s.take('[')) return false;
    s.skipSpace();
    if (s.take(']')) return true;
    for (;;) {
        s.skipSpace();
        // Elements before a nested array or object have already been handed over: [[1,[2]]] calls
        // element for 1, then returns false.
        if (s.next('[') || s.next('{')) return false;
        JsonScalar scalar;
        if (!s.value(2, &scalar)) return false;
        element(scalar);
        s.skipSpace();
        // Stops at the inner bracket; the outer one and what follows are not looked at.
        // checkWrappedJson() is the one that verifies the whole text.
        if (s.take(']')) return true;
        if (!s.take(',')) return false;
    }
}

} // namespace

// The output pointers may be null. The positions are written only on success, the reason only on
// failure.
bool checkWrappedJson(QByteArrayView text, qsizetype* valueStart, qsizetype* valueEnd, QString* why)
{
    Scanner s(text);
    const auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    s.skipSpace();
    if (!s.take('[')) return refuse(QStringLiteral("JSON text is not a one-element array"));
    s.skipSpace();
    // Taken after the blanks, while the end is taken before the trailing ones, so the range is the
    // bare value: "[ 12 ]" gives 2 and 4, the end being exclusive.
    const qsizetype start = s.pos();
    if (!s.value(1, nullptr)) return refuse(s.why);
    const qsizetype end = s.pos();
    s.skipSpace();
    if (!s.take(']')) return refuse(QStringLiteral("JSON text is not a one-element array"));
    s.skipSpace();
    if (!s.atEnd()) return refuse(QStringLiteral("text after the JSON value at offset %1").arg(s.pos()));
    if (valueStart) *valueStart = start;
    if (valueEnd) *valueEnd = end;
    return true;
}

QString JsonScalar::text() const
{
    if (isString) return hasEscapes ? unescaped(raw) : QString::fromUtf8(raw);
    // The literals are returned as spelled, so null gives the text "null", the same as the string
    // "null" would.
    if (raw == "true" || raw == "false" || raw == "null") return QString::fromLatin1(raw);
    // A number: as Qt reads it.
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray("[") + raw.toByteArray() + ']');
    // The brackets were added because a Qt JSON document holds an array or an object, so the
    // number is read back as element 0.
    return jsonValueText(d.array().at(0));
}

QByteArray JsonScalar::utf8() const
{
    // Without escapes the raw bytes are already the UTF-8 wanted, which saves the way through
    // QString.
    if (isString && !hasEscapes) return raw.toByteArray();
    return text().toUtf8();
}

qsizetype flatJsonArrayCount(QByteArrayView wrapped)
{
    qsizetype n = 0;
    // An empty array counts 0, while -1 means not a flat array; a count begun before the failure
    // is dropped.
    return walkFlat(wrapped, [&](const JsonScalar&) { ++n; }) ? n : -1;
}

void forEachFlatJsonElement(QByteArrayView wrapped, const std::function<void(const JsonScalar&)>& element)
{
    // The result is dropped, so a caller is not told of an early stop. flatJsonArrayCount()
    // beforehand shows whether the walk will reach the end.
    walkFlat(wrapped, element);
}

} // namespace rezaveza
