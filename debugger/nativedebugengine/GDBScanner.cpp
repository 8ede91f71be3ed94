// TGDBScanner: the scanner primitives of MI replies.
#include "GDBScanner.h"

namespace {
// Deeper nesting than this is taken as malformed (guards the stack).
constexpr int kMaxDepth = 200;

// Only ASCII letters count, unlike QChar::isLetter, so an accented letter ends a word or a bare
// value.
bool IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
// Characters that cannot be part of a result name.
bool EndsName(QChar c)
{
    // The equals sign is not listed because NameEnd tests for it first. The null and line feed
    // cases keep a name search from leaving its line.
    switch (c.unicode()) {
    case 0:
    case '\n':
    case ',':
    case '{':
    case '}':
    case '[':
    case ']':
    case '"': return true;
    default: return false;
    }
}

// Counts one level of group nesting for the lifetime of a SkipGroup call. The constructor counts
// up even when it refuses the level and the destructor always counts down, so FDepth returns to
// its old value on every early return.
struct DepthGuard {
    int& depth;
    bool ok;
    explicit DepthGuard(int& d) : depth(d), ok(++d <= kMaxDepth) {}
    ~DepthGuard() { --depth; }
};
} // namespace

void TGDBScanner::Reset(const QString& Text)
{
    FText = Text;
    // SetPos refreshes FCur along with FPos, so the position must never be changed without it.
    // FValueOk keeps its value from the previous text.
    SetPos(0);
}

void TGDBScanner::Next()
{
    // At the end this does nothing, so FPos never moves beyond the text size.
    if (FPos < FText.size()) SetPos(FPos + 1);
}

QChar TGDBScanner::Peek() const { return FPos + 1 < FText.size() ? FText.at(FPos + 1) : QChar(); }

void TGDBScanner::SkipLine()
{
    const qsizetype lf = FText.indexOf(QLatin1Char('\n'), FPos);
    SetPos(lf < 0 ? FText.size() : lf + 1);
}

QString TGDBScanner::RestOfLine(const QString& Marker)
{
    const qsizetype lf = FText.indexOf(QLatin1Char('\n'), FPos);
    const qsizetype end = lf < 0 ? FText.size() : lf + 1;
    QString line = FText.mid(FPos, end - FPos);
    SetPos(end);
    // The line still holds its line feed, so Marker must include one to match a complete line. A
    // matching line is consumed all the same.
    if (!Marker.isEmpty() && line == Marker) return {};
    return line;
}

QString TGDBScanner::RestOfLineStoppingAtNotifications(const QString& Marker)
{
    static const QLatin1String kStop("stopped,reason=");
    static const QLatin1String kStopAt("stopped,bkptno="); // a load catchpoint's stop
    static const QLatin1String kNotes[] = {
        QLatin1String("library-loaded,id="), QLatin1String("library-unloaded,id="), QLatin1String("thread-created,id="),
        QLatin1String("thread-exited,id="),  QLatin1String("thread-selected,id="),
    };
    const qsizetype lf = FText.indexOf(QLatin1Char('\n'), FPos);
    const qsizetype lineEnd = lf < 0 ? FText.size() : lf + 1;
    qsizetype end = lineEnd;
    const QStringView text(FText);
    // The search starts one character after the current one. A notification at the current
    // position is therefore returned as text instead of giving an empty result with no progress.
    for (qsizetype p = FPos + 1; p < lineEnd; ++p) {
        const QChar c = text[p];
        if (c == QLatin1Char('*') && (text.mid(p + 1).startsWith(kStop) || text.mid(p + 1).startsWith(kStopAt))) {
            // The position stays on the asterisk, so the next read begins with the record. From
            // "abc*stopped,reason=..." the caller gets "abc".
            end = p;
            break;
        }
        if (c == QLatin1Char('=')) {
            bool hit = false;
            // The whole prefix has to match after the equals sign, so ordinary output such as
            // "x=5" is not cut.
            for (const auto& n : kNotes) hit = hit || text.mid(p + 1).startsWith(n);
            if (hit) {
                end = p;
                break;
            }
        }
    }
    QString line = FText.mid(FPos, end - FPos);
    SetPos(end);
    if (!Marker.isEmpty() && line == Marker) return {};
    return line;
}

QString TGDBScanner::Digits()
{
    const qsizetype start = FPos;
    qsizetype p = FPos;
    while (p < FText.size() && IsDigit(FText.at(p))) ++p;
    SetPos(p);
    return FText.mid(start, p - start);
}

QString TGDBScanner::Word()
{
    // A hyphen is accepted inside a word but cannot start one. Without a leading letter nothing is
    // consumed.
    if (!IsLetter(FCur)) return {};
    const qsizetype start = FPos;
    qsizetype p = FPos;
    while (p < FText.size() && (IsLetter(FText.at(p)) || FText.at(p) == QLatin1Char('-'))) ++p;
    SetPos(p);
    return FText.mid(start, p - start);
}

// Returns the index of the equals sign, or -1 when a delimiter or the end comes first. At the
// start of number="1" the result is FPos + 6. It equals FPos when the name is empty.
qsizetype TGDBScanner::NameEnd() const
{
    qsizetype p = FPos;
    while (p < FText.size()) {
        const QChar c = FText.at(p);
        if (c == QLatin1Char('=')) return p;
        if (EndsName(c)) return -1;
        ++p;
    }
    return -1;
}

QString TGDBScanner::Name()
{
    const qsizetype eq = NameEnd();
    // Covers both no name (-1) and an empty one. On success the position is left on the equals
    // sign, which the caller must step over.
    if (eq <= FPos) return {};
    QString name = FText.mid(FPos, eq - FPos);
    SetPos(eq);
    return name;
}

bool TGDBScanner::SkipCString()
{
    // At the opening quote.
    qsizetype p = FPos + 1;
    const qsizetype n = FText.size();
    const QChar* d = FText.constData();
    while (p < n) {
        const char16_t u = d[p].unicode();
        if (u == '"') {
            SetPos(p + 1);
            return true;
        }
        if (u == '\n') break;
        if (u == '\\') {
            // A backslash just before the line feed or the end escapes nothing. Stopping here
            // keeps the line feed unread, so the string cannot run into the next record.
            if (p + 1 >= n || d[p + 1].unicode() == '\n') {
                ++p;
                break;
            }
            if (d[p + 1].unicode() == '"') FEscapedQuote = true;
            // Both characters of the pair are passed together, so in \\" the second backslash does
            // not escape the quote and the string closes there.
            p += 2;
            continue;
        }
        ++p;
    }
    SetPos(p);
    return false;
}

QString TGDBScanner::CString()
{
    if (FCur != QLatin1Char('"')) return {};
    const qsizetype start = FPos + 1;
    // SkipCString only ever sets this flag, so it must be cleared first or an earlier string's
    // escape would count here.
    FEscapedQuote = false;
    FValueOk = SkipCString();
    if (!FValueOk) return {};
    // FPos is now just after the closing quote. For "ab" at position 0, start is 1 and FPos is 4,
    // giving a length of 2.
    const QStringView body = QStringView(FText).mid(start, FPos - 1 - start);
    if (!FEscapedQuote) return body.toString();
    QString out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == QLatin1Char('\\') && i + 1 < body.size()) {
            if (body[i + 1] == QLatin1Char('"')) {
                out += QLatin1Char('"');
            } else {
                // Other escapes stay as written, so \n remains two characters. Copying the pair
                // whole keeps its second character from being taken as the start of a new escape.
                out += body[i];
                out += body[i + 1];
            }
            ++i;
        } else {
            out += body[i];
        }
    }
    return out;
}

bool TGDBScanner::SkipGroup(char16_t Open, char16_t Close)
{
    DepthGuard guard(FDepth);
    // SkipGroup and SkipValue call each other, so a refused level returns false through all the
    // enclosing groups and the outermost value fails.
    if (!guard.ok || FCur.unicode() != Open) return false;
    Next();
    for (;;) {
        // Testing for the closing character first accepts an empty group, and also a comma
        // directly before the close.
        if (FCur.unicode() == Close) {
            Next();
            return true;
        }
        const bool isList = Open == '[';
        const char16_t c = FCur.unicode();
        // A list may hold bare values or name=value results, even mixed, while a tuple takes only
        // results.
        if (isList && (c == '"' || c == '{' || c == '[')) {
            if (!SkipValue()) return false;
        } else {
            const qsizetype eq = NameEnd();
            // An unterminated group ends here: at a line feed or the end of the text NameEnd finds
            // no name, so the loop cannot run on.
            if (eq < 0) return false;
            SetPos(eq + 1);
            if (!SkipValue()) return false;
        }
        if (FCur == QLatin1Char(',')) Next();
        else if (FCur.unicode() != Close) return false;
    }
}

bool TGDBScanner::SkipValue()
{
    const char16_t c = FCur.unicode();
    if (c == '"') return SkipCString();
    if (c == '{') return SkipGroup('{', '}');
    if (c == '[') return SkipGroup('[', ']');
    if (c == ' ') {
        const QChar n = Peek();
        if (n == QLatin1Char('{')) {
            Next();
            // Braces after a blank hold free text, which ends at the first closing brace on the
            // line; nesting is not counted.
            qsizetype p = FPos + 1;
            while (p < FText.size() && FText.at(p) != QLatin1Char('}') && FText.at(p) != QLatin1Char('\n')) ++p;
            if (p >= FText.size() || FText.at(p) != QLatin1Char('}')) {
                SetPos(p);
                return false;
            }
            SetPos(p + 1);
            return true;
        }
        if (IsLetter(n) || IsDigit(n)) {
            Next();
            qsizetype p = FPos;
            while (p < FText.size() && (IsLetter(FText.at(p)) || IsDigit(FText.at(p)))) ++p;
            SetPos(p);
            return true;
        }
    }
    // Nothing is consumed, so the caller's check of the next character decides: a=,b="1" is
    // accepted, but a stray character after the equals sign fails the group.
    return true; // an empty value
}

QString TGDBScanner::Tuple()
{
    if (FCur != QLatin1Char('{')) return {};
    const qsizetype start = FPos;
    FValueOk = SkipGroup('{', '}');
    if (!FValueOk) return {};
    // Drops the two enclosing characters: {a="1"} at 0 leaves FPos at 7, so 5 characters are
    // copied from index 1.
    return FText.mid(start + 1, FPos - start - 2);
}

QString TGDBScanner::List()
{
    if (FCur != QLatin1Char('[')) return {};
    const qsizetype start = FPos;
    FValueOk = SkipGroup('[', ']');
    if (!FValueOk) return {};
    return FText.mid(start + 1, FPos - start - 2);
}

QString TGDBScanner::Value()
{
    // Set here because the paths for an empty value do not touch the flag.
    FValueOk = true;
    const char16_t c = FCur.unicode();
    if (c == '"') return CString();
    if (c == '{') return Tuple();
    if (c == '[') return List();
    if (c == ' ') {
        const QChar n = Peek();
        if (n == QLatin1Char('{') || IsLetter(n) || IsDigit(n)) {
            const qsizetype start = FPos + 1;
            FValueOk = SkipValue();
            if (!FValueOk) return {};
            if (n == QLatin1Char('{')) return FText.mid(start + 1, FPos - start - 2);
            return FText.mid(start, FPos - start);
        }
    }
    return {};
}

// Only a field that comes next is consumed; one found further on is read without moving. With
// a="1",b="2", asking for b gives 2 and stays at a, then asking for a gives 1 and moves to b.
// Reading fields in the order they are sent avoids repeated scans.
QString TGDBScanner::Field(QStringView Name)
{
    // The next result is the one asked for: read it and its comma.
    qsizetype eq = NameEnd();
    if (eq >= 0 && QStringView(FText).mid(FPos, eq - FPos) == Name) {
        SetPos(eq + 1);
        QString v = Value();
        if (FCur == QLatin1Char(',')) Next();
        return v;
    }
    // Else look ahead through the following results and come back.
    const qsizetype start = FPos;
    QString found;
    bool ok = true;
    while (eq >= 0) {
        SetPos(eq + 1);
        if (!SkipValue() || FCur != QLatin1Char(',')) break;
        Next();
        eq = NameEnd();
        if (eq >= 0 && QStringView(FText).mid(FPos, eq - FPos) == Name) {
            SetPos(eq + 1);
            found = Value();
            ok = FValueOk;
            break;
        }
    }
    SetPos(start);
    // An absent field sets this to true, so a failure left by an earlier read does not linger.
    FValueOk = ok;
    return found;
}

// Walks the results as Field does but reads no value, so LastValueOk keeps its earlier answer.
bool TGDBScanner::HasField(QStringView Name)
{
    const qsizetype start = FPos;
    bool found = false;
    qsizetype eq = NameEnd();
    while (eq >= 0) {
        if (QStringView(FText).mid(FPos, eq - FPos) == Name) {
            found = true;
            break;
        }
        SetPos(eq + 1);
        if (!SkipValue() || FCur != QLatin1Char(',')) break;
        Next();
        eq = NameEnd();
    }
    SetPos(start);
    return found;
}

// An absent, malformed or non-numeric field gives Default in each case; HasField and LastValueOk
// tell them apart.
std::int32_t TGDBScanner::IntField(QStringView Name, std::int32_t Default) { return ToInt(Field(Name), Default); }

std::uint64_t TGDBScanner::AddressField(QStringView Name, std::uint64_t Default)
{
    return ToAddress(Field(Name), Default);
}

bool TGDBScanner::NextValue(QString& Value)
{
    if (FCur == QLatin1Char(',')) Next();
    if (AtEnd()) return false;
    const qsizetype start = FPos;
    Value = this->Value();
    // No movement means no value could be read, which ends a caller's loop. An empty C-string
    // moves past its two quotes and so still counts as a value.
    return FPos != start;
}

bool TGDBScanner::NextResult(QString& Name, QString& Value)
{
    if (FCur == QLatin1Char(',')) Next();
    const qsizetype eq = NameEnd();
    if (eq < 0) return false;
    Name = FText.mid(FPos, eq - FPos);
    SetPos(eq + 1);
    Value = this->Value();
    // True even when the value was malformed; LastValueOk tells. On false, Name and Value are left
    // unchanged.
    return true;
}

namespace {
// Digits of a decimal or "0x"-prefixed number (with an optional minus for
// decimals), blanks around it allowed; false for anything else.
bool ParseNumber(QStringView t, std::uint64_t& Magnitude, bool& Negative, int& base)
{
    t = t.trimmed();
    Negative = false;
    base = 10;
    // A bare "0x" is too short for this branch and fails later on the x, as does a minus before a
    // hexadecimal number.
    if (t.size() > 2 && t[0] == QLatin1Char('0') && (t[1] == QLatin1Char('x') || t[1] == QLatin1Char('X'))) {
        base = 16;
        t = t.mid(2);
    } else if (!t.isEmpty() && t[0] == QLatin1Char('-')) {
        Negative = true;
        t = t.mid(1);
    }
    if (t.isEmpty()) return false;
    std::uint64_t v = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        int d;
        if (u >= '0' && u <= '9') d = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f') d = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F') d = u - 'A' + 10;
        else return false;
        // Tests before multiplying, as the product could wrap. In decimal, 1844674407370955161 may
        // be followed by 5, giving the largest 64-bit value, but not by 6.
        if (v > (~std::uint64_t(0) - std::uint64_t(d)) / std::uint64_t(base)) return false; // overflow
        v = v * std::uint64_t(base) + std::uint64_t(d);
    }
    Magnitude = v;
    return true;
}
} // namespace

std::int32_t TGDBScanner::ToInt(const QString& Text, std::int32_t Default)
{
    std::uint64_t m = 0;
    bool neg = false;
    int base = 10;
    if (!ParseNumber(Text, m, neg, base)) return Default;
    // The limit is one higher than for positive numbers, so -2147483648 is accepted. The negation
    // is done in 64 bits because 2147483648 does not fit in 32.
    if (neg) return m <= 0x80000000ull ? std::int32_t(-std::int64_t(m)) : Default;
    // Hexadecimal is taken as a 32-bit pattern, so 0xFFFFFFFF gives -1, while decimal 4294967295
    // gives Default.
    if (base == 16) return m <= 0xFFFFFFFFull ? std::int32_t(std::uint32_t(m)) : Default;
    return m <= 0x7FFFFFFFull ? std::int32_t(m) : Default;
}

std::uint64_t TGDBScanner::ToAddress(const QString& Text, std::uint64_t Default)
{
    std::uint64_t m = 0;
    bool neg = false;
    int base = 10;
    // Decimal text is accepted as well as hexadecimal, over the full 64-bit range; a minus sign
    // gives Default.
    if (!ParseNumber(Text, m, neg, base) || neg) return Default;
    return m;
}
