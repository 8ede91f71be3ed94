// A bounded reader of the binary object stream ("TPF0"): every length is
// checked against the data, nesting stops at kMaxObjectNesting and an
// unknown value code is a format error (EReadError).  The conversions, the
// filers, the component reader and the form translator all read through it.
#pragma once

#include "rtl/ObjectStream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

namespace kx::objstream {

[[noreturn]] inline void readError(const char* what) { throw EReadError(QString::fromLatin1(what)); }
[[noreturn]] inline void readError(const QString& what) { throw EReadError(what); }

class BinaryFormReader {
public:
    explicit BinaryFormReader(const QByteArray& data, qsizetype pos = 0) : d_(data), pos_(pos) {}

    qsizetype pos() const { return pos_; }
    // The bytes from `from` up to the position (a value just read or skipped).
    QByteArray readSince(qsizetype from) const { return d_.mid(from, pos_ - from); }
    // Moves to a position inside the data (or its end).
    void seek(qsizetype pos)
    {
        if (pos < 0 || pos > d_.size()) readError("Stream read error");
        pos_ = pos;
    }
    bool atEnd() const { return pos_ >= d_.size(); }
    void need(qint64 n) const
    {
        if (n < 0 || n > d_.size() - pos_) readError("Stream read error");
    }
    std::uint8_t peek() const
    {
        need(1);
        return static_cast<std::uint8_t>(d_[pos_]);
    }
    std::uint8_t byte()
    {
        need(1);
        return static_cast<std::uint8_t>(d_[pos_++]);
    }
    template <class T>
    T fixed()
    {
        need(sizeof(T));
        T v;
        std::memcpy(&v, d_.constData() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    QByteArray bytes(qint64 n)
    {
        need(n);
        QByteArray r = d_.mid(pos_, n);
        pos_ += n;
        return r;
    }
    void skip(qint64 n)
    {
        need(n);
        pos_ += n;
    }
    QByteArray shortStr() { return bytes(byte()); }
    // The same without a copy: valid while the reader's data lives.
    QByteArrayView shortStrView()
    {
        const qint64 n = byte();
        need(n);
        QByteArrayView r(d_.constData() + pos_, n);
        pos_ += n;
        return r;
    }
    // A 32-bit length that is not negative and fits in the data behind it.
    qint32 length32()
    {
        const qint32 n = fixed<qint32>();
        if (n < 0) readError("Stream read error");
        need(n);
        return n;
    }
    // A name as form text can hold it: letters, digits, "_", "." and the
    // bytes of UTF-8 names, not starting with a digit or ".".
    QByteArray name(bool allowEmpty)
    {
        QByteArray s = shortStr();
        if (s.isEmpty()) {
            if (!allowEmpty) readError("Invalid name");
            return s;
        }
        const auto ok = [](unsigned char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
                   || c >= 0x80;
        };
        for (const char c : s)
            if (!ok(static_cast<unsigned char>(c))) readError("Invalid name");
        if ((s[0] >= '0' && s[0] <= '9') || s[0] == '.') readError("Invalid name");
        return s;
    }
    void signature()
    {
        need(4);
        if (std::memcmp(d_.constData() + pos_, kFilerSignature, 4) != 0) readError("Invalid stream format");
        pos_ += 4;
    }
    void listEnd()
    {
        if (byte() != vaNull) readError("Invalid stream format");
    }
    static bool isInteger(std::uint8_t t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }
    // An integer value with its type byte (child positions, order values).
    qint64 intValue()
    {
        switch (byte()) {
        case vaInt8: return fixed<std::int8_t>();
        case vaInt16: return fixed<std::int16_t>();
        case vaInt32: return fixed<std::int32_t>();
        case vaInt64: return fixed<std::int64_t>();
        default: readError("Invalid integer value");
        }
    }

    // An object's prefix: its flags (0 without a prefix) and, with
    // ffChildPos, its child position.
    int prefix(qint64* childPos)
    {
        int flags = 0;
        if ((peek() & 0xF0) == 0xF0) {
            flags = byte() & 0x0F;
            if (flags & ffChildPos) *childPos = intValue();
        }
        return flags;
    }
    // Passes over one value of any known type; nesting deeper than
    // kMaxObjectNesting is a format error.
    void skipValue(int depth = 0)
    {
        if (depth > kMaxObjectNesting) readError("Form nesting too deep");
        const std::uint8_t t = byte() & 0x7F;
        switch (t) {
        case vaNull:
        case vaFalse:
        case vaTrue:
        case vaNil: break;
        case vaList:
            while (peek() != vaNull) skipValue(depth + 1);
            byte();
            break;
        case vaInt8: skip(1); break;
        case vaInt16: skip(2); break;
        case vaInt32:
        case vaSingle: skip(4); break;
        case vaInt64:
        case vaCurrency:
        case vaDate:
        case vaQWord: skip(8); break;
        case vaExtended: skip(10); break;
        case vaString:
        case vaIdent: skip(byte()); break;
        case vaLString:
        case vaBinary:
        case vaUTF8String: skip(length32()); break;
        case vaWString:
        case vaUString: skip(static_cast<qint64>(length32()) * 2); break;
        case vaSet:
            while (!shortStr().isEmpty()) {
            }
            break;
        case vaCollection:
            while (peek() != vaNull) {
                if (isInteger(peek())) intValue();
                if (byte() != vaList) readError("Invalid collection item");
                while (peek() != vaNull) {
                    skip(byte());
                    skipValue(depth + 1);
                }
                byte();
            }
            byte();
            break;
        default: throw EReadError(QStringLiteral("Invalid property type from streamed property: %1").arg(t));
        }
    }

private:
    const QByteArray& d_;
    qsizetype pos_;
};

// A wide string value's count and UTF-16 units (after its type byte).
inline QString readWide(BinaryFormReader& r)
{
    const std::int32_t n = r.fixed<std::int32_t>();
    if (n < 0) readError("Stream read error");
    r.need(static_cast<qint64>(n) * 2);
    QString s(n, Qt::Uninitialized);
    for (std::int32_t i = 0; i < n; ++i) s[i] = QChar(r.fixed<std::uint16_t>());
    return s;
}

} // namespace kx::objstream
