#include "rtl/CodePages.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace kx {
namespace {

// Characters of bytes 0x80..0x9F in Windows-1252; the rest of the code page
// is the same as ISO 8859-1.  Unassigned bytes map to the C1 control of the
// same number, so every byte round-trips.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

std::atomic<int> currentAnsi{CP_WINDOWS_1252};

QString decode1252(const QByteArray& bytes)
{
    QString r(bytes.size(), Qt::Uninitialized);
    QChar* out = r.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(cp1252High[b - 0x80]) : QChar(b);
    }
    return r;
}

QByteArray encode1252(const QString& text)
{
    static const QHash<char16_t, char> high = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 32; ++i) h.insert(cp1252High[i], static_cast<char>(0x80 + i));
        return h;
    }();
    QByteArray r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            r += static_cast<char>(c);
            continue;
        }
        const auto it = high.constFind(c);
        if (it != high.constEnd()) {
            r += *it;
            continue;
        }
        // A surrogate pair stands for one character: one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        r += '?';
    }
    return r;
}

// Qt's name of a code page, or empty when Qt has no converter for it.
QByteArray qtName(int codePage)
{
    switch (codePage) {
    case CP_UTF8: return "UTF-8";
    case CP_LATIN1: return "ISO-8859-1";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    default: break;
    }
    for (const QByteArray& name :
         {QByteArray("windows-") + QByteArray::number(codePage), QByteArray("cp") + QByteArray::number(codePage),
          QByteArray("ibm-") + QByteArray::number(codePage)}) {
        QStringDecoder d(name.constData());
        if (d.isValid()) return name;
    }
    return {};
}

QByteArray encodeAscii(const QString& text)
{
    QByteArray r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        r += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return r;
}

// iconv's name of a Windows ANSI code page, or null.
const char* iconvName(int codePage)
{
    switch (codePage) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return nullptr;
    }
}

// One iconv conversion descriptor for the length of a call.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (valid()) iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

// Runs `cd` over the input; on a sequence it cannot convert, appends the
// substitute to `out` and skips `skip(position)` input bytes.
template <class Skip>
void runIconv(IconvHandle& cd, const char* in, std::size_t inLeft, QByteArray& out, const QByteArray& substitute,
              Skip skip)
{
    char buffer[4096];
    const char* start = in;
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        char* src = const_cast<char*>(in);
        const std::size_t r = iconv(cd.get(), &src, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<qsizetype>(dst - buffer));
        in = src;
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (an incomplete sequence at the end).
        const std::size_t n = std::min<std::size_t>(inLeft, skip(static_cast<std::size_t>(in - start)));
        in += n;
        inLeft -= n;
        cd.reset();
        // The substitute in the target encoding.
        out += substitute;
    }
    // Flush a stateful converter's pending output.
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    iconv(cd.get(), nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<qsizetype>(dst - buffer));
}

QString decodeIconv(const QByteArray& bytes, const char* name)
{
    IconvHandle cd("UTF-16LE", name);
    if (!cd.valid()) return decode1252(bytes);
    QByteArray out;
    out.reserve(bytes.size() * 2);
    static const QByteArray question("?\0", 2);
    runIconv(cd, bytes.constData(), static_cast<std::size_t>(bytes.size()), out, question,
             [](std::size_t) { return std::size_t(1); });
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

QByteArray encodeIconv(const QString& text, const char* name)
{
    IconvHandle cd(name, "UTF-16LE");
    if (!cd.valid()) return encode1252(text);
    QByteArray out;
    out.reserve(text.size());
    const char* in = reinterpret_cast<const char*>(text.utf16());
    runIconv(cd, in, static_cast<std::size_t>(text.size()) * 2, out, QByteArray("?"), [&text](std::size_t pos) {
        // One character: a surrogate pair is two units.
        const qsizetype i = static_cast<qsizetype>(pos / 2);
        if (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) return std::size_t(4);
        return std::size_t(2);
    });
    return out;
}

} // namespace

bool isWindowsAnsiCodePage(int codePage) { return codePage == CP_WINDOWS_1252 || iconvName(codePage) != nullptr; }

bool isDBCSLeadByte(int codePage, unsigned char b)
{
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

int ansiCodePage() { return currentAnsi.load(); }

bool isCodePageSupported(int codePage)
{
    return codePage == CP_WINDOWS_1252 || codePage == CP_ASCII || iconvName(codePage) || !qtName(codePage).isEmpty();
}

bool setAnsiCodePage(int codePage)
{
    if (!isCodePageSupported(codePage)) return false;
    currentAnsi.store(codePage);
    return true;
}

QByteArray encodeCodePage(const QString& text, int codePage)
{
    if (codePage == CP_WINDOWS_1252) return encode1252(text);
    if (codePage == CP_ASCII) return encodeAscii(text);
    if (codePage == CP_UTF8) return text.toUtf8();
    if (const char* ic = iconvName(codePage)) return encodeIconv(text, ic);
    const QByteArray name = qtName(codePage);
    if (name.isEmpty()) return encode1252(text);
    if (codePage == CP_LATIN1) {
        QByteArray r;
        r.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
            r += c <= 0xFF ? static_cast<char>(c) : '?';
        }
        return r;
    }
    // Qt's converters put their own substitute for a character the code
    // page lacks; when the text does not come back unchanged, encode
    // character by character and put "?" for those.
    QStringEncoder enc(name.constData(), QStringConverter::Flag::Stateless);
    QStringDecoder dec(name.constData(), QStringConverter::Flag::Stateless);
    const QByteArray whole = enc.encode(text);
    if (!enc.hasError() && QString(dec.decode(whole)) == text) return whole;
    QByteArray r;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView ch = QStringView(text).mid(i, len);
        QStringEncoder e(name.constData(), QStringConverter::Flag::Stateless);
        QStringDecoder d(name.constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = e.encode(ch);
        r += (!e.hasError() && !bytes.isEmpty() && QString(d.decode(bytes)) == ch) ? bytes : QByteArray("?");
        i += len - 1;
    }
    return r;
}

QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == CP_WINDOWS_1252) return decode1252(bytes);
    if (codePage == CP_UTF8) return QString::fromUtf8(bytes);
    if (codePage == CP_LATIN1) return QString::fromLatin1(bytes);
    if (codePage == CP_ASCII) return QString::fromLatin1(bytes);
    if (const char* ic = iconvName(codePage)) return decodeIconv(bytes, ic);
    const QByteArray name = qtName(codePage);
    if (name.isEmpty()) return decode1252(bytes);
    QStringDecoder dec(name.constData(), QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString s = dec.decode(bytes);
    return !dec.hasError();
}

ByteOrderMark byteOrderMark(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return {true, QStringConverter::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE")) return {true, QStringConverter::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF")) return {true, QStringConverter::Utf16BE, 2};
    return {};
}

ByteOrderMark byteOrderMark(QIODevice* stream)
{
    if (!stream || !stream->isReadable()) return {};
    return byteOrderMark(stream->peek(3));
}

QString decodeTextFile(const QByteArray& bytes)
{
    const ByteOrderMark mark = byteOrderMark(bytes);
    if (mark.found) {
        QStringDecoder dec(mark.encoding);
        return dec.decode(bytes.mid(mark.length));
    }
    if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return fromAnsi(bytes);
}

} // namespace kx
