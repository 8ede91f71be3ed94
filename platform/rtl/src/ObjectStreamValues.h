// The value layer of the binary object stream, shared by the conversions
// to and from form text and by the defined-property filers: a bounded
// reader of the stream's bytes and the writers of integer and string values.
#pragma once

#include "rtl/ObjectStream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <limits>

namespace kx::objstream {

[[noreturn]] inline void readError(const char* what) { throw EReadError(QString::fromLatin1(what)); }

class BinaryFormReader {
public:
    explicit BinaryFormReader(const QByteArray& data, qsizetype pos = 0) : d_(data), pos_(pos) {}

    qsizetype pos() const { return pos_; }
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
    QByteArray shortStr() { return bytes(byte()); }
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
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                   c >= 0x80;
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

template <class T>
void appendFixed(QByteArray& out, T v)
{
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

// The smallest signed integer value that holds v, with its type byte.
inline void appendInteger(QByteArray& out, qint64 v)
{
    if (v >= -128 && v <= 127) {
        out += static_cast<char>(vaInt8);
        appendFixed(out, static_cast<std::int8_t>(v));
    } else if (v >= -32768 && v <= 32767) {
        out += static_cast<char>(vaInt16);
        appendFixed(out, static_cast<std::int16_t>(v));
    } else if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
        out += static_cast<char>(vaInt32);
        appendFixed(out, static_cast<std::int32_t>(v));
    } else {
        out += static_cast<char>(vaInt64);
        appendFixed(out, static_cast<std::int64_t>(v));
    }
}

// An 8-bit string value: short up to 255 bytes, long beyond.
inline void appendString8(QByteArray& out, const QByteArray& b)
{
    if (b.size() <= 255) {
        out += static_cast<char>(vaString);
        out += static_cast<char>(b.size());
    } else {
        out += static_cast<char>(vaLString);
        appendFixed(out, static_cast<std::int32_t>(b.size()));
    }
    out += b;
}

// A wide string value: its UTF-16 units as they are.
inline void appendWideString(QByteArray& out, const QString& s)
{
    out += static_cast<char>(vaWString);
    appendFixed(out, static_cast<std::int32_t>(s.size()));
    for (const QChar c : s) appendFixed(out, static_cast<std::uint16_t>(c.unicode()));
}

} // namespace kx::objstream
