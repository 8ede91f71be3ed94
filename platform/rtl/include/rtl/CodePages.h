// Conversions between QString and 8-bit code pages.
//
// The "system's ANSI code page" is Windows-1252 unless the host's settings
// name another (the host calls setAnsiCodePage at start-up).  1252 is built
// in; the other Windows ANSI code pages (874, 932, 936, 949, 950 and
// 1250..1258) are converted by the C library's iconv; further code pages use
// Qt's converters where they know them.
//
// Conversion never fails: a character the code page lacks is written as
// "?", and a byte (or byte pair) that the code page does not define is read
// as "?".
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringConverter>

namespace kx {

inline constexpr int CP_WINDOWS_1252 = 1252;
inline constexpr int CP_UTF8 = 65001;
inline constexpr int CP_LATIN1 = 28591;
inline constexpr int CP_ASCII = 20127;

// The code page that toAnsi/fromAnsi use.
RTL_EXPORT int ansiCodePage();
// Sets it; false (and no change) for a code page that cannot be converted.
RTL_EXPORT bool setAnsiCodePage(int codePage);
// True when text can be converted to and from the code page.
RTL_EXPORT bool isCodePageSupported(int codePage);

// Text to bytes of the code page; characters the code page lacks become "?".
// An unsupported code page is treated as 1252.
RTL_EXPORT QByteArray encodeCodePage(const QString& text, int codePage);
// Bytes of the code page to text.  An unsupported code page is treated as
// 1252.  In 1252 every byte has a character (the five unassigned bytes map
// to the control characters of the same number), so decoding never fails.
RTL_EXPORT QString decodeCodePage(const QByteArray& bytes, int codePage);

inline QByteArray toAnsi(const QString& text) { return encodeCodePage(text, ansiCodePage()); }
inline QString fromAnsi(const QByteArray& bytes) { return decodeCodePage(bytes, ansiCodePage()); }

// True for the Windows ANSI code pages converted by iconv (see above).
RTL_EXPORT bool isWindowsAnsiCodePage(int codePage);
// True when `b` begins a double-byte character in the code page: the lead
// bytes of 932 (81..9F, E0..FC) and of 936, 949 and 950 (81..FE); false for
// every byte of the single-byte code pages.
RTL_EXPORT bool isDBCSLeadByte(int codePage, unsigned char b);

// True when the bytes are well-formed UTF-8.
RTL_EXPORT bool isValidUtf8(const QByteArray& bytes);

// The encoding a byte-order mark at the start of some bytes names, and the
// mark's length: UTF-8 (3 bytes), UTF-16 little or big endian (2).  Without
// a mark: found false, length 0.
struct ByteOrderMark {
    bool found = false;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    int length = 0;
};
RTL_EXPORT ByteOrderMark byteOrderMark(const QByteArray& bytes);
// The mark at a stream's current position, read without moving it.
RTL_EXPORT ByteOrderMark byteOrderMark(QIODevice* stream);

// Text of a file's bytes: a UTF-8 or UTF-16 byte-order mark decides (and is
// dropped); without one the bytes are read as UTF-8 when they are valid
// UTF-8, else in the ANSI code page (files written on Windows).
RTL_EXPORT QString decodeTextFile(const QByteArray& bytes);

} // namespace kx
