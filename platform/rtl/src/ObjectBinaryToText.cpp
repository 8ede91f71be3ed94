// Binary object stream to form text, the form resource header and the
// layout test.  The reader checks every length against the data and limits
// nesting.
#include "rtl/ObjectStream.h"

#include "ObjectStreamValues.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using kx::objstream::BinaryFormReader;
using kx::objstream::readError;
using kx::objstream::readWide;

const QByteArray kLineBreak = QByteArrayLiteral("\r\n");

// The 80-bit float as the class library writes it: sign (blank or "-"), one
// digit, 20 decimals and a four-digit exponent; infinities and NaN right
// aligned in the same width.
QByteArray formatExtended(long double v)
{
    if (std::isnan(v)) return QByteArray(26, ' ') + "Nan";
    if (std::isinf(v)) return QByteArray(25, ' ') + (v < 0 ? "-Inf" : "+Inf");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.20Le", v);
    QByteArray s(buf);
    const qsizetype e = s.indexOf('e');
    QByteArray mant = s.left(e);
    const char expSign = s[e + 1];
    QByteArray digits = s.mid(e + 2);
    while (digits.size() < 4) digits.prepend('0');
    if (!mant.startsWith('-')) mant.prepend(' ');
    return mant + 'E' + expSign + digits;
}

long double readExtended(BinaryFormReader& r)
{
    r.need(10);
    unsigned char raw[16] = {};
    for (int i = 0; i < 10; ++i) raw[i] = r.byte();
    long double v;
    static_assert(sizeof(long double) >= 10);
    std::memcpy(&v, raw, sizeof v < sizeof raw ? sizeof v : sizeof raw);
    return v;
}

// Quoted form text of a string: characters 32..126 inside quotes (a quote
// doubled), every other one as "#" and its code.
template <class Units>
QByteArray quoteUnits(const Units& units)
{
    if (units.isEmpty()) return QByteArrayLiteral("''");
    QByteArray r;
    bool inQuotes = false;
    for (const auto u : units) {
        const unsigned c = static_cast<unsigned>(u);
        if (c >= 32 && c <= 126) {
            if (!inQuotes) r += '\'';
            inQuotes = true;
            r += static_cast<char>(c);
            if (c == '\'') r += '\'';
        } else {
            if (inQuotes) r += '\'';
            inQuotes = false;
            r += '#';
            r += QByteArray::number(c);
        }
    }
    if (inQuotes) r += '\'';
    return r;
}

QByteArray quoteBytes(const QByteArray& s)
{
    QList<unsigned char> units;
    units.reserve(s.size());
    for (const char c : s) units.append(static_cast<unsigned char>(c));
    return quoteUnits(units);
}

QByteArray quoteWide(const QString& s)
{
    QList<char16_t> units;
    units.reserve(s.size());
    for (const QChar c : s) units.append(c.unicode());
    return quoteUnits(units);
}

class TextFormWriter {
public:
    explicit TextFormWriter(BinaryFormReader& r) : r_(r) {}

    void object(int indent, int depth)
    {
        if (depth > kMaxObjectNesting) readError("Objects nested too deeply");
        unsigned flags = 0;
        qint64 childPos = 0;
        if ((r_.peek() & 0xF0) == 0xF0) {
            flags = r_.byte() & 0x0F;
            if (flags & ffChildPos) childPos = r_.intValue();
        }
        const QByteArray className = r_.name(false);
        const QByteArray name = r_.name(true);
        out_ += QByteArray(indent, ' ');
        out_ += (flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ";
        if (!name.isEmpty()) out_ += name + ": ";
        out_ += className;
        if (flags & ffChildPos) out_ += '[' + QByteArray::number(childPos) + ']';
        out_ += kLineBreak;
        while (r_.peek() != vaNull) property(indent + 2, depth);
        r_.byte();
        while (r_.peek() != vaNull) object(indent + 2, depth + 1);
        r_.byte();
        out_ += QByteArray(indent, ' ') + "end" + kLineBreak;
    }

    QByteArray take() { return std::move(out_); }

private:
    void property(int indent, int depth)
    {
        const QByteArray name = r_.name(false);
        out_ += QByteArray(indent, ' ') + name + " = ";
        value(indent, depth);
        out_ += kLineBreak;
    }

    void value(int indent, int depth)
    {
        if (depth > kMaxObjectNesting) readError("Values nested too deeply");
        const std::uint8_t type = r_.byte();
        switch (type) {
        case vaList: {
            if (r_.peek() == vaNull) {
                r_.byte();
                out_ += '(' + QByteArray(indent, ' ') + ')';
                break;
            }
            out_ += '(' + kLineBreak;
            while (r_.peek() != vaNull) {
                out_ += QByteArray(indent + 2, ' ');
                value(indent + 2, depth + 1);
                out_ += kLineBreak;
            }
            r_.byte();
            out_ += QByteArray(indent, ' ') + ')';
            break;
        }
        case vaInt8: out_ += QByteArray::number(r_.fixed<std::int8_t>()); break;
        case vaInt16: out_ += QByteArray::number(r_.fixed<std::int16_t>()); break;
        case vaInt32: out_ += QByteArray::number(r_.fixed<std::int32_t>()); break;
        case vaInt64: out_ += QByteArray::number(static_cast<qlonglong>(r_.fixed<std::int64_t>())); break;
        case vaQWord: out_ += QByteArray::number(static_cast<qulonglong>(r_.fixed<std::uint64_t>())); break;
        case vaExtended: out_ += formatExtended(readExtended(r_)); break;
        case vaSingle: out_ += formatExtended(r_.fixed<float>()) + 's'; break;
        case vaCurrency:
            out_ += formatExtended(static_cast<long double>(r_.fixed<std::int64_t>()) / 10000) + 'c';
            break;
        case vaDate: out_ += formatExtended(r_.fixed<double>()) + 'd'; break;
        case vaString: out_ += quoteBytes(r_.shortStr()); break;
        case vaLString: {
            const std::int32_t n = r_.fixed<std::int32_t>();
            out_ += quoteBytes(r_.bytes(n));
            break;
        }
        case vaWString:
        case vaUString: out_ += quoteWide(readWide(r_)); break;
        case vaUTF8String: {
            const std::int32_t n = r_.fixed<std::int32_t>();
            out_ += quoteWide(QString::fromUtf8(r_.bytes(n)));
            break;
        }
        case vaIdent: out_ += r_.name(false); break;
        case vaFalse: out_ += "False"; break;
        case vaTrue: out_ += "True"; break;
        case vaNil: out_ += "nil"; break;
        case vaNull: out_ += "Null"; break;
        case vaBinary: {
            const std::int32_t n = r_.fixed<std::int32_t>();
            const QByteArray data = r_.bytes(n);
            out_ += '{' + kLineBreak;
            for (qsizetype i = 0; i < data.size(); i += 32)
                out_ += QByteArray(indent + 2, ' ') + data.mid(i, 32).toHex().toUpper() + kLineBreak;
            out_ += QByteArray(indent, ' ') + '}';
            break;
        }
        case vaSet: {
            out_ += '[';
            bool first = true;
            for (;;) {
                const QByteArray item = r_.name(true);
                if (item.isEmpty()) break;
                if (!first) out_ += ", ";
                first = false;
                out_ += item;
            }
            out_ += ']';
            break;
        }
        case vaCollection: {
            if (r_.peek() == vaNull) {
                r_.byte();
                out_ += "<>";
                break;
            }
            out_ += '<' + QByteArray(indent, ' ') + kLineBreak;
            bool first = true;
            while (r_.peek() != vaNull) {
                if (!first) out_ += QByteArray(indent, ' ') + kLineBreak;
                first = false;
                out_ += QByteArray(indent + 2, ' ') + "item";
                const std::uint8_t next = r_.peek();
                if (next == vaInt8 || next == vaInt16 || next == vaInt32 || next == vaInt64)
                    out_ += " [" + QByteArray::number(r_.intValue()) + ']';
                if (r_.byte() != vaList) readError("Invalid collection item");
                out_ += kLineBreak;
                while (r_.peek() != vaNull) property(indent + 4, depth + 1);
                r_.byte();
                out_ += QByteArray(indent + 2, ' ') + "end";
            }
            r_.byte();
            out_ += '>';
            break;
        }
        default: throw EReadError(QStringLiteral("Invalid property type from streamed property: %1").arg(type));
        }
    }

    BinaryFormReader& r_;
    QByteArray out_;
};

} // namespace

QByteArray ObjectBinaryToText(const QByteArray& binary, qsizetype& pos)
{
    if (pos < 0 || pos > binary.size()) readError("Stream read error");
    BinaryFormReader r(binary, pos);
    r.signature();
    TextFormWriter w(r);
    w.object(0, 0);
    pos = r.pos();
    return w.take();
}

QByteArray ObjectBinaryToText(const QByteArray& binary)
{
    BinaryFormReader r(binary);
    r.signature();
    TextFormWriter w(r);
    w.object(0, 0);
    return w.take();
}

QByteArray ReadRootClassName(const QByteArray& binary)
{
    BinaryFormReader r(binary);
    r.signature();
    if ((r.peek() & 0xF0) == 0xF0 && (r.byte() & ffChildPos)) r.intValue();
    return r.shortStr();
}

QByteArray WriteResourceHeader(const QByteArray& name, std::uint32_t dataSize)
{
    QByteArray h;
    h += '\xFF';
    h += '\x0A';
    h += '\x00';
    h += name.toUpper();
    h += '\x00';
    h += '\x30';
    h += '\x10';
    for (int i = 0; i < 4; ++i) h += static_cast<char>((dataSize >> (8 * i)) & 0xFF);
    return h;
}

void ReadResHeader(const QByteArray& data, qsizetype& pos, std::uint32_t* dataSize)
{
    BinaryFormReader r(data, pos);
    try {
        if (r.byte() != 0xFF || r.fixed<std::uint16_t>() != 10)
            throw EInvalidImage(QStringLiteral("Invalid stream format"));
        if (r.peek() == 0xFF) {
            r.byte();
            r.fixed<std::uint16_t>();
        } else {
            while (r.byte() != 0) {
            }
        }
        r.fixed<std::uint16_t>(); // memory flags
        const std::uint32_t size = r.fixed<std::uint32_t>();
        if (size > static_cast<std::uint64_t>(data.size() - r.pos()))
            throw EInvalidImage(QStringLiteral("Invalid stream format"));
        if (dataSize) *dataSize = size;
    } catch (const EReadError&) {
        throw EInvalidImage(QStringLiteral("Invalid stream format"));
    }
    pos = r.pos();
}

TStreamOriginalFormat TestStreamFormat(const QByteArray& data)
{
    if (data.startsWith('\xFF') || data.startsWith(kFilerSignature)) return sofBinary;
    if (data.startsWith("\xEF\xBB\xBF")) return sofUTF8Text;
    for (const char c : data) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v') continue;
        return (c == 'o' || c == 'O' || c == 'i' || c == 'I') ? sofText : sofUnknown;
    }
    return sofUnknown;
}

QByteArray ObjectResourceToText(const QByteArray& resource)
{
    qsizetype pos = 0;
    std::uint32_t size = 0;
    ReadResHeader(resource, pos, &size);
    return ObjectBinaryToText(resource.mid(pos, size));
}

QByteArray ObjectResourceToText(const QByteArray& data, TStreamOriginalFormat& originalFormat)
{
    originalFormat = TestStreamFormat(data);
    switch (originalFormat) {
    case sofBinary: return data.startsWith('\xFF') ? ObjectResourceToText(data) : ObjectBinaryToText(data);
    case sofText:
    case sofUTF8Text: return data;
    case sofUnknown: break;
    }
    throw EInvalidImage(QStringLiteral("Invalid stream format"));
}

QByteArray ObjectTextToResource(const QByteArray& text)
{
    const QByteArray binary = ObjectTextToBinary(text);
    return WriteResourceHeader(ReadRootClassName(binary), static_cast<std::uint32_t>(binary.size())) + binary;
}

QByteArray ObjectTextToResource(const QByteArray& text, TStreamOriginalFormat originalFormat)
{
    if (originalFormat == sofText || originalFormat == sofUTF8Text) return text;
    return ObjectTextToResource(text);
}
