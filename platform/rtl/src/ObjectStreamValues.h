// The value layer of the binary object stream, shared by the conversions
// to and from form text and by the defined-property filers: the wide-string
// reader and the writers of integer and string values over the bounded
// reader of rtl/BinaryFormReader.h.
#pragma once

#include "rtl/BinaryFormReader.h"
#include "rtl/ObjectStream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <limits>

namespace kx::objstream {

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
