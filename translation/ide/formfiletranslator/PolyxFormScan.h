// A bounded reader of the binary object stream for the form walker and the
// root-property operations: every length is checked against the data, an
// unknown value code is a format error, nesting stops at kMaxObjectNesting.
#pragma once

#include "rtl/ObjectStream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

namespace polyxform {

// Walks a binary object stream with one forward cursor over bytes owned by the caller. The small
// readers take a field and move the cursor past it, while peek leaves it in place so that loops
// can test for a terminator. They rest on need, which throws EReadError through scanError before
// data is touched. skipValue builds on them to step over a whole value without decoding it, so a
// caller can go from one property to the next.
[[noreturn]] inline void scanError(const QString& what) { throw EReadError(what); }
[[noreturn]] inline void scanError(const char* what) { throw EReadError(QString::fromLatin1(what)); }

class FormScan {
public:
    explicit FormScan(const QByteArray& data, qsizetype pos = 0) : d_(data), pos_(pos) { }

    qsizetype pos() const { return pos_; }
    void need(qint64 n) const
    {
        // Compares with the bytes left instead of adding n to pos_, so a huge n cannot overflow
        // the sum. With 10 bytes and pos_ 8, n of 2 passes and 3 throws.
        if (n < 0 || n > d_.size() - pos_) scanError("Stream read error");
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
    template<class T> T fixed()
    {
        need(sizeof(T));
        T v;
        // memcpy because pos_ may be unaligned for T; the bytes are taken in the host's order.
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
    qint32 length32()
    {
        const qint32 n = fixed<qint32>();
        if (n < 0) scanError("Stream read error");
        // Counts n as bytes. For wide strings n is a number of characters, so skipValue doubles it
        // in 64 bits and skip checks again.
        need(n);
        return n;
    }
    void signature()
    {
        need(4);
        if (std::memcmp(d_.constData() + pos_, kFilerSignature, 4) != 0) scanError("Invalid stream format");
        pos_ += 4;
    }
    void listEnd()
    {
        if (byte() != vaNull) scanError("Invalid stream format");
    }
    static bool isInteger(std::uint8_t t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }
    qint64 intValue()
    {
        switch (byte()) {
        case vaInt8: return fixed<std::int8_t>();
        case vaInt16: return fixed<std::int16_t>();
        case vaInt32: return fixed<std::int32_t>();
        case vaInt64: return fixed<std::int64_t>();
        default: scanError("Invalid integer value");
        }
    }
    // The object prefix: flags (0 without a prefix) and the child position.
    int prefix(qint64* childPos)
    {
        int flags = 0;
        // A high nibble of F marks a prefix, otherwise the byte is left to be read as the class
        // name's length. 0xF2 gives flags 2. childPos is written only when ffChildPos is set, so
        // callers set it beforehand.
        if ((peek() & 0xF0) == 0xF0) {
            flags = byte() & 0x0F;
            if (flags & ffChildPos) *childPos = intValue();
        }
        return flags;
    }
    // Passes over one value of any known type.
    void skipValue(int depth)
    {
        if (depth > kMaxObjectNesting) scanError("Form nesting too deep");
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
            // A set is a run of short strings closed by an empty one, which this loop also
            // consumes.
            while (!shortStr().isEmpty()) {
            }
            break;
        case vaCollection:
            while (peek() != vaNull) {
                // An item may start with an integer order value; then comes vaList, name and value
                // pairs up to a vaNull, and after the last item one more vaNull for the
                // collection.
                if (isInteger(peek())) intValue();
                if (byte() != vaList) scanError("Invalid collection item");
                while (peek() != vaNull) {
                    skip(byte());
                    skipValue(depth + 1);
                }
                byte();
            }
            byte();
            break;
        default: scanError(QStringLiteral("Invalid property type from streamed property: %1").arg(t));
        }
    }

private:
    // A reference, not a copy: the array must outlive the scanner, so a temporary must not be
    // passed.
    const QByteArray& d_;
    qsizetype pos_;
};

} // namespace polyxform
