/*
 * Turns raw bytes into form-encoded text and back. Encoding keeps a small ASCII set, writes a
 * space as a plus, and turns other bytes into a percent sign with two upper-case hex digits.
 * Decoding reverses this and lets a percent sign without two hex digits after it through as plain
 * text.
 */
#include "rtl/UrlEncoding.h"

namespace kx {

namespace {

bool keptAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
           || c == '.' || c == '_';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

QByteArray urlFormEncode(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    appendUrlFormEncoded(out, bytes);
    return out;
}

void appendUrlFormEncoded(QByteArray& out, QByteArrayView bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        // Unsigned, so that a byte from 0x80 up shifts to an index of 8 to 15 and not to a
        // negative one.
        const auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

QByteArray urlFormDecode(const QByteArray& text)
{
    // Text with nothing to decode is answered as it is, without a copy.
    if (!text.contains('%') && !text.contains('+')) return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, the slash.
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace kx
