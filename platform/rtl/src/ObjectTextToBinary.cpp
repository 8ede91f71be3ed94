// Form text to the binary object stream: a tokenizer over the 8-bit text
// and a recursive reader of objects and values with a nesting limit.
#include "rtl/ObjectStream.h"

#include "ObjectStreamValues.h"

#include <QString>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Number tokens keep their spelling and are converted later by BinaryFormWriter. A string token
// leaves text() empty and hands over its characters through units() and wide().
enum class Tok { End, Symbol, Ident, Integer, Float, String, HexDigits };

// Identifiers are ASCII letters, digits and "_" (and "." inside), and the
// bytes of UTF-8 names.
bool isIdentStart(char c)
{
    // The cast is needed where char is signed: the UTF-8 byte 0xC3 would be negative there and
    // fail the comparison.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9') || c == '.'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Tokenizer with one token of lookahead: the constructor reads the first token, and p_ then always
// stands behind the current one. The text is held by reference, so the byte array must outlive the
// parser.
class FormTextParser {
public:
    explicit FormTextParser(const QByteArray& text, qsizetype start = 0) : t_(text), p_(start) { next(); }
    // Where the text behind the current token begins.
    qsizetype pos() const { return p_; }

    Tok tok() const { return tok_; }
    const QByteArray& text() const { return text_; }
    bool wide() const { return wide_; }
    const QList<char32_t>& units() const { return units_; }
    char suffix() const { return suffix_; }
    char symbol() const { return tok_ == Tok::Symbol ? text_[0] : '\0'; }

    [[noreturn]] void error(const QString& what) const
    {
        throw EParserError(QStringLiteral("%1 (at line %2)").arg(what).arg(line_));
    }
    bool isSymbol(char c) const { return tok_ == Tok::Symbol && text_[0] == c; }
    // Keywords match in any letter case, so "END" closes an object as "end" does. A quoted 'end'
    // does not match, since its kind is Tok::String.
    bool isIdent(const char* word) const { return tok_ == Tok::Ident && text_.compare(word, Qt::CaseInsensitive) == 0; }
    void expectSymbol(char c)
    {
        if (!isSymbol(c)) error(QStringLiteral("Wrong token type: %1 expected").arg(QLatin1Char(c)));
        next();
    }
    QByteArray expectIdent()
    {
        if (tok_ != Tok::Ident) error(QStringLiteral("Wrong token type: Identifier expected"));
        // Copied first, because next() overwrites text_.
        QByteArray r = text_;
        next();
        return r;
    }

    void next()
    {
        skipBlanks();
        // Only number() sets a suffix. One left over from the token before would turn a following
        // plain float into a currency, single or date value.
        suffix_ = 0;
        if (p_ >= t_.size()) {
            tok_ = Tok::End;
            text_.clear();
            return;
        }
        const char c = t_[p_];
        if (isIdentStart(c)) {
            const qsizetype s = p_;
            while (p_ < t_.size() && isIdentChar(t_[p_])) ++p_;
            tok_ = Tok::Ident;
            text_ = t_.mid(s, p_ - s);
        } else if (isDigit(c) || (c == '-' && p_ + 1 < t_.size() && (isDigit(t_[p_ + 1]) || t_[p_ + 1] == '$'))) {
            // A minus belongs to the number only when a digit or "$" follows; any other minus
            // becomes a symbol. "-$1F" is sent here too, so that number() can refuse it with its
            // own message.
            number();
        } else if (c == '$') {
            number();
        } else if (c == '\'' || c == '#') {
            stringExpr();
        } else {
            tok_ = Tok::Symbol;
            text_ = QByteArray(1, c);
            ++p_;
        }
    }

    // Hexadecimal digits of a binary value up to "}" (blanks and line
    // breaks between them are skipped).
    QByteArray hexData()
    {
        // Works on the raw text, so "{" must be the current token with p_ right behind it. The
        // tokenizer would split "0A1F" into the integer 0 and the identifier A1F.
        QByteArray digits;
        for (;;) {
            skipBlanks();
            if (p_ >= t_.size()) error(QStringLiteral("Unterminated byte value"));
            const char c = t_[p_];
            // The "}" stays unread, so the caller's next() makes it the current token.
            if (c == '}') break;
            if (!std::isxdigit(static_cast<unsigned char>(c))) error(QStringLiteral("Invalid binary value"));
            digits += c;
            ++p_;
        }
        // Two digits make one byte: "0A1F" gives 2 bytes, while "0A1" is refused.
        if (digits.size() % 2) error(QStringLiteral("Unterminated byte value"));
        return QByteArray::fromHex(digits);
    }

private:
    void skipBlanks()
    {
        while (p_ < t_.size()) {
            const char c = t_[p_];
            if (c == '\n') {
                // Only the line feed counts, so a CR LF pair is one line.
                ++line_;
                ++p_;
            } else if (static_cast<unsigned char>(c) <= ' ') {
                ++p_;
            } else {
                break;
            }
        }
    }

    void number()
    {
        const qsizetype s = p_;
        bool negative = false;
        if (t_[p_] == '-') {
            negative = true;
            ++p_;
        }
        if (p_ < t_.size() && t_[p_] == '$') {
            if (negative) error(QStringLiteral("Invalid property value"));
            ++p_;
            const qsizetype h = p_;
            while (p_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
            // Sixteen digits fill 64 bits, the most that integer() can take in. A "$" without
            // digits is refused here as well.
            if (p_ == h || p_ - h > 16) error(QStringLiteral("Invalid integer value"));
            tok_ = Tok::Integer;
            // The "$" stays in the text; integer() recognizes a hexadecimal number by it.
            text_ = t_.mid(s, p_ - s);
            return;
        }
        while (p_ < t_.size() && isDigit(t_[p_])) ++p_;
        bool isFloat = false;
        if (p_ < t_.size() && t_[p_] == '.') {
            isFloat = true;
            ++p_;
            while (p_ < t_.size() && isDigit(t_[p_])) ++p_;
        }
        if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
            // The exponent is tried with q, and p_ moves only once a digit is found. "1e5" is a
            // float, while "1e" stays the integer 1 followed by the identifier "e".
            qsizetype q = p_ + 1;
            if (q < t_.size() && (t_[q] == '+' || t_[q] == '-')) ++q;
            if (q < t_.size() && isDigit(t_[q])) {
                isFloat = true;
                p_ = q;
                while (p_ < t_.size() && isDigit(t_[p_])) ++p_;
            }
        }
        tok_ = isFloat ? Tok::Float : Tok::Integer;
        text_ = t_.mid(s, p_ - s);
        // A float may carry the single, currency or date letter.
        if (isFloat && p_ < t_.size()
            && (t_[p_] == 's' || t_[p_] == 'c' || t_[p_] == 'd' || t_[p_] == 'S' || t_[p_] == 'C' || t_[p_] == 'D')) {
            // The letter counts only when no identifier character follows it. Setting bit 0x20
            // lowers its case, 'C' (0x43) to 'c' (0x63), so floatValue() has to compare with small
            // letters only.
            if (p_ + 1 >= t_.size() || !isIdentChar(t_[p_ + 1])) suffix_ = static_cast<char>(t_[p_++] | 0x20);
        }
    }

    // Quoted runs and "#" codes, joined directly or by "+" (across lines).
    void stringExpr()
    {
        units_.clear();
        wide_ = false;
        for (;;) {
            if (p_ < t_.size() && t_[p_] == '\'') {
                ++p_;
                for (;;) {
                    if (p_ >= t_.size() || t_[p_] == '\n' || t_[p_] == '\r')
                        error(QStringLiteral("Unterminated string"));
                    if (t_[p_] == '\'') {
                        // A doubled quote stands for one quote inside the run: 'It''s' yields
                        // It's.
                        if (p_ + 1 < t_.size() && t_[p_ + 1] == '\'') {
                            units_.append('\'');
                            p_ += 2;
                            continue;
                        }
                        ++p_;
                        break;
                    }
                    units_.append(static_cast<unsigned char>(t_[p_++]));
                }
            } else if (p_ < t_.size() && t_[p_] == '#') {
                ++p_;
                const qsizetype s = p_;
                while (p_ < t_.size() && isDigit(t_[p_])) ++p_;
                // Seven digits are enough for the highest code, 1114111 (0x10FFFF), and keep the
                // number within unsigned, so the range check below sees the true value.
                if (p_ == s || p_ - s > 7) error(QStringLiteral("Invalid character code"));
                const unsigned code = t_.mid(s, p_ - s).toUInt();
                if (code > 0x10FFFF) error(QStringLiteral("Invalid character code"));
                // Only a "#" code above 127 makes the string wide. Quoted bytes become one unit
                // each and leave the flag alone, even those of 0x80 and above.
                if (code > 127) wide_ = true;
                units_.append(code);
            } else {
                // A "+" joins the next run, possibly on a later line.
                const qsizetype save = p_;
                const int saveLine = line_;
                skipBlanks();
                if (p_ < t_.size() && t_[p_] == '+') {
                    ++p_;
                    skipBlanks();
                    if (p_ < t_.size() && (t_[p_] == '\'' || t_[p_] == '#')) continue;
                    error(QStringLiteral("Wrong token type: String expected"));
                }
                // Without a "+" the skipped blanks are given back, so pos() and the line count
                // stay at the end of the string.
                p_ = save;
                line_ = saveLine;
                break;
            }
        }
        tok_ = Tok::String;
        text_.clear();
    }

    const QByteArray& t_;
    qsizetype p_ = 0;
    int line_ = 1;
    Tok tok_ = Tok::End;
    QByteArray text_;
    QList<char32_t> units_;
    bool wide_ = false;
    char suffix_ = 0;
};

// Recursive descent over the parser's tokens. object(), property() and value() start with the
// first token of their construct as the current one and leave the token behind it current;
// stopAfterRoot is the exception. Output is only appended, in stream order, so whatever the stream
// wants earlier than the text gives it must be held back.
class BinaryFormWriter {
public:
    // stopAfterRoot: the token after the root's "end" is not read.
    explicit BinaryFormWriter(FormTextParser& p, bool stopAfterRoot = false) : p_(p), stopAfterRoot_(stopAfterRoot) {}

    // Moves the buffer out, so it is called once, after object(0) has returned.
    QByteArray take() { return std::move(out_); }

    void object(int depth)
    {
        // The root has depth 0 and a depth equal to the limit still passes. The check bounds the
        // recursion, and with it the stack that nested text can use.
        if (depth > kMaxObjectNesting) p_.error(QStringLiteral("Objects nested too deeply"));
        unsigned flags = 0;
        if (p_.isIdent("inherited")) flags = ffInherited;
        else if (p_.isIdent("inline")) flags = ffInline;
        else if (!p_.isIdent("object")) p_.error(QStringLiteral("Wrong token type: object expected"));
        p_.next();
        QByteArray name;
        // What the first identifier means shows only at the colon: "Button1: TButton" gives name
        // and class, while "TButton" alone is a class whose name is written as a zero length.
        QByteArray className = p_.expectIdent();
        if (p_.isSymbol(':')) {
            p_.next();
            name = className;
            className = p_.expectIdent();
        }
        // The position follows the class in the text but precedes it in the stream, so it is kept
        // until the prefix byte is out.
        QByteArray childPos;
        if (p_.isSymbol('[')) {
            p_.next();
            if (p_.tok() != Tok::Integer) p_.error(QStringLiteral("Wrong token type: Integer expected"));
            flags |= ffChildPos;
            // Converted before next() replaces the token text.
            childPos = integer(p_.text());
            p_.next();
            p_.expectSymbol(']');
        }
        // A class name of 240 bytes or more would read as a prefix: such a
        // name always gets one (with no flags when there are none).
        if (flags || className.size() >= 0xF0) out_ += static_cast<char>(0xF0 | flags);
        out_ += childPos;
        shortStr(className);
        shortStr(name);
        // Any other identifier starts a property, so properties must come before child objects. At
        // the end of the text expectIdent() in property() throws, which keeps an unclosed object
        // from looping.
        while (!p_.isIdent("end") && !p_.isIdent("object") && !p_.isIdent("inherited") && !p_.isIdent("inline"))
            property(depth);
        // Ends the property list. It reads as a name of length 0, which no property can have,
        // because expectIdent() returns at least one character.
        out_ += '\0';
        while (!p_.isIdent("end")) object(depth + 1);
        // Ends the child list. The loop above accepts nothing but objects, so a property placed
        // after a child is refused by object().
        out_ += '\0';
        // With stopAfterRoot the root's "end" stays current: pos() then lies right behind it, and
        // the text that follows is not tokenized at all.
        if (depth > 0 || !stopAfterRoot_) p_.next();
    }

private:
    void shortStr(const QByteArray& s)
    {
        // The length is written as a single byte, so 255 is the longest name possible.
        if (s.size() > 255) p_.error(QStringLiteral("Name too long"));
        out_ += static_cast<char>(s.size());
        out_ += s;
    }

    template <class T>
    void fixed(T v)
    {
        kx::objstream::appendFixed(out_, v);
    }

    // The smallest integer value that holds the number.
    static QByteArray integer(const QByteArray& text)
    {
        qint64 v = 0;
        bool ok = false;
        if (text.startsWith('$')) {
            // Read as unsigned and then reinterpreted: $FFFFFFFFFFFFFFFF becomes -1. Hexadecimal
            // numbers therefore do not take the vaQWord branch below.
            v = static_cast<qint64>(text.mid(1).toULongLong(&ok, 16));
        } else {
            v = text.toLongLong(&ok);
            if (!ok && !text.startsWith('-')) {
                // Beyond the 64-bit signed range: an unsigned 64-bit value.
                const quint64 u = text.toULongLong(&ok);
                if (ok) {
                    QByteArray r(1, static_cast<char>(vaQWord));
                    kx::objstream::appendFixed(r, static_cast<std::uint64_t>(u));
                    return r;
                }
            }
        }
        if (!ok) throw EConvertError(QStringLiteral("\"%1\" is an invalid integer").arg(QString::fromLatin1(text)));
        QByteArray r;
        kx::objstream::appendInteger(r, v);
        return r;
    }

    void property(int depth)
    {
        const QByteArray name = p_.expectIdent();
        shortStr(name);
        p_.expectSymbol('=');
        // The value starts at the depth of its owner; only lists, collection items and child
        // objects add a level.
        value(depth);
    }

    void floatValue()
    {
        // Refers to the parser's own token text, so next() may be called only after this method is
        // done. std::from_chars ignores the locale: the decimal separator is always a point.
        const QByteArray& s = p_.text();
        long double v = 0;
        const auto res = std::from_chars(s.constData(), s.constData() + s.size(), v, std::chars_format::general);
        if (res.ec == std::errc::result_out_of_range) {
            // Too small a value is 0; too large a one fits no float.
            qsizetype e = s.indexOf('E');
            if (e < 0) e = s.indexOf('e');
            // The sign of the exponent tells the two cases apart: 1e-5000 becomes 0, 1e5000 is an
            // error.
            const bool tiny = e >= 0 && e + 1 < s.size() && s[e + 1] == '-';
            if (!tiny) p_.error(QStringLiteral("Floating point overflow"));
            v = 0;
        } else if (res.ec != std::errc()) {
            p_.error(QStringLiteral("Invalid float value"));
        }
        // A value its type cannot hold is refused, as the class library's
        // conversion raises: written back it would read as another value.
        const char suffix = p_.suffix();
        // Currency is a 64-bit count of ten-thousandths, so the scaled and rounded value must stay
        // below 2^63. It is rounded before the test, since rounding could itself reach the limit.
        const bool overflows = (suffix == 's' && std::isinf(static_cast<float>(v)))
                               || (suffix == 'd' && std::isinf(static_cast<double>(v)))
                               || (suffix == 'c' && !(std::fabs(std::roundl(v * 10000)) < 0x1p63L));
        if (overflows) p_.error(QStringLiteral("Floating point overflow"));
        switch (suffix) {
        case 's':
            out_ += static_cast<char>(vaSingle);
            fixed(static_cast<float>(v));
            break;
        case 'c':
            out_ += static_cast<char>(vaCurrency);
            // 12.5c is stored as 125000. llroundl rounds as roundl does in the test above, so the
            // number tested is the number written.
            fixed(static_cast<std::int64_t>(std::llroundl(v * 10000)));
            break;
        case 'd':
            out_ += static_cast<char>(vaDate);
            fixed(static_cast<double>(v));
            break;
        default: {
            out_ += static_cast<char>(vaExtended);
            // Relies on the x86 long double, whose value fills the first 10 bytes; the rest is
            // padding and is not written.
            unsigned char raw[sizeof(long double)] = {};
            std::memcpy(raw, &v, sizeof v);
            out_.append(reinterpret_cast<const char*>(raw), 10);
        }
        }
    }

    void stringValue()
    {
        const QList<char32_t>& u = p_.units();
        if (p_.wide()) {
            QString s;
            s.reserve(u.size());
            for (const char32_t c : u) {
                // A code beyond 16 bits becomes a surrogate pair: #128512 gives D83D DE00. Smaller
                // codes pass unchanged, so a pair spelled out as #55357#56832 gives the same two
                // units.
                if (c > 0xFFFF) s += QString::fromUcs4(&c, 1);
                else s += QChar(static_cast<char16_t>(c));
            }
            kx::objstream::appendWideString(out_, s);
            return;
        }
        QByteArray b;
        b.reserve(u.size());
        // The cast loses nothing: without wide() the units are quoted bytes up to 255 or codes up
        // to 127.
        for (const char32_t c : u) b += static_cast<char>(c);
        kx::objstream::appendString8(out_, b);
    }

    void value(int depth)
    {
        // Lists and items count against the same limit as objects, continuing from the depth of
        // the object they belong to.
        if (depth > kMaxObjectNesting) p_.error(QStringLiteral("Values nested too deeply"));
        switch (p_.tok()) {
        case Tok::Integer:
            out_ += integer(p_.text());
            p_.next();
            return;
        case Tok::Float:
            floatValue();
            p_.next();
            return;
        case Tok::String:
            stringValue();
            p_.next();
            return;
        case Tok::Ident:
            if (p_.isIdent("False")) out_ += static_cast<char>(vaFalse);
            else if (p_.isIdent("True")) out_ += static_cast<char>(vaTrue);
            else if (p_.isIdent("nil")) out_ += static_cast<char>(vaNil);
            else {
                // Any other word is kept as a name, including a dotted one such as Form1.Button1,
                // which the tokenizer delivers as one token.
                out_ += static_cast<char>(vaIdent);
                shortStr(p_.text());
            }
            p_.next();
            return;
        case Tok::Symbol: break;
        default: p_.error(QStringLiteral("Invalid property value"));
        }
        switch (p_.symbol()) {
        case '[':
            p_.next();
            out_ += static_cast<char>(vaSet);
            if (!p_.isSymbol(']')) {
                for (;;) {
                    // "[akLeft, akTop]" becomes the tag, two short strings and a zero byte. After
                    // a comma a name is required, so "[akLeft,]" is refused.
                    shortStr(p_.expectIdent());
                    if (p_.isSymbol(']')) break;
                    p_.expectSymbol(',');
                }
            }
            out_ += '\0';
            p_.next();
            return;
        case '(':
            p_.next();
            out_ += static_cast<char>(vaList);
            while (!p_.isSymbol(')')) {
                // List values follow each other without a separator, as in "(1 2 3)". Testing for
                // the end here names the missing ")" instead of reporting an invalid value.
                if (p_.tok() == Tok::End) p_.error(QStringLiteral("Wrong token type: ) expected"));
                value(depth + 1);
            }
            out_ += '\0';
            p_.next();
            return;
        case '{': {
            // No next() may come before this call: hexData() continues right behind the "{".
            const QByteArray data = p_.hexData();
            out_ += static_cast<char>(vaBinary);
            fixed(static_cast<std::int32_t>(data.size()));
            out_ += data;
            p_.next(); // the "}"
            p_.expectSymbol('}');
            return;
        }
        case '<':
            p_.next();
            out_ += static_cast<char>(vaCollection);
            while (!p_.isSymbol('>')) {
                if (!p_.isIdent("item")) p_.error(QStringLiteral("Wrong token type: item expected"));
                p_.next();
                if (p_.isSymbol('[')) {
                    p_.next();
                    if (p_.tok() != Tok::Integer) p_.error(QStringLiteral("Wrong token type: Integer expected"));
                    // The index in brackets is optional and goes in front of the item's vaList
                    // byte.
                    out_ += integer(p_.text());
                    p_.next();
                    p_.expectSymbol(']');
                }
                out_ += static_cast<char>(vaList);
                while (!p_.isIdent("end")) property(depth + 1);
                // This zero ends the item's properties; the one after the loop ends the
                // collection.
                out_ += '\0';
                p_.next();
            }
            out_ += '\0';
            p_.next();
            return;
        default: p_.error(QStringLiteral("Invalid property value"));
        }
    }

    FormTextParser& p_;
    QByteArray out_;
    bool stopAfterRoot_ = false;
};

} // namespace

QByteArray ObjectTextToBinary(const QByteArray& text, qsizetype& pos)
{
    // A position equal to the size is let through; object() then reports the missing keyword.
    if (pos < 0 || pos > text.size()) throw EParserError(QStringLiteral("Wrong token type: object expected"));
    FormTextParser p(text, pos);
    BinaryFormWriter w(p, true);
    w.object(0);
    // Set only after the root was read completely, so the caller's position is unchanged when an
    // exception leaves this function.
    pos = p.pos();
    return QByteArray(kFilerSignature) + w.take();
}

QByteArray ObjectTextToBinary(const QByteArray& text)
{
    FormTextParser p(text);
    BinaryFormWriter w(p);
    w.object(0);
    return QByteArray(kFilerSignature) + w.take();
}
