// The Pascal and C literal decoders and encoders (unit PolyxUtils).
#include "translationkernel/PolyxLiterals.h"

#include <cstdint>

// Turns Pascal and C string literals into the raw text they stand for, and raw text back into
// literals. The two decoders share one signature, so three small wrappers make the public forms
// from either: the plain text, the change in place, and the check with an error position.
// RawToPasString and encodeC go the other way, each in one walk over the raw text. Conversion from
// one language to the other passes through the raw text.
const QString SInvalidCharacter = QStringLiteral("Invalid character");
const QString SNumberExpected = QStringLiteral("Number expected");
const QString SInvalidEscapeSequence = QStringLiteral("Invalid escape sequence");
const QString SNumericConstantTooLarge = QStringLiteral("Numeric constant too large");
const QString SUnterminatedString = QStringLiteral("Unterminated string");

namespace {

// Filled in when a decoder fails. message points at one of the constants above, which outlive the
// call; pos is one past the end when the literal stops too early.
struct DecodeError {
    int pos = 0; // 1-based
    const QString* message = nullptr;
};

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isOctal(QChar c) { return c.unicode() >= '0' && c.unicode() <= '7'; }

// ---- Pascal ------------------------------------------------------------------------

bool decodePas(const QString& s, QString& out, DecodeError& err)
{
    out.clear();
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Failures go through here: the place is noted, the text decoded so far is dropped and false
    // is returned, so a caller never sees half a result. The address of msg is kept, so it must be
    // one of the constants.
    auto fail = [&](qsizetype pos1, const QString& msg) {
        err.pos = static_cast<int>(pos1);
        err.message = &msg;
        out.clear();
        return false;
    };
    // A literal is a run of quoted parts and # codes with nothing between them, not even blanks:
    // 'a'#13#10'b' gives a, CR, LF, b. An empty literal has no parts and decodes to an empty text
    // with success.
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n) return fail(n + 1, SInvalidCharacter);
                const QChar ch = s[i];
                if (ch == QLatin1Char('\'')) {
                    // Two quotes in a row inside a part stand for one, so 'it''s' gives it's; a
                    // single one closes the part. The closing quote may be the last character,
                    // hence the bound first.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        out += ch;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch.unicode() == 0)
                    return fail(i + 1, SInvalidCharacter);
                out += ch;
                ++i;
            }
        } else if (c == QLatin1Char('#')) {
            ++i;
            std::uint32_t v = 0;
            if (i < n && s[i] == QLatin1Char('$')) {
                ++i;
                if (i >= n || hexValue(s[i]) < 0) return fail(i + 1, SNumberExpected);
                // Codes past 16 bits wrap: #$12345 gives $2345 and, in the decimal branch, #65537
                // gives 1. Reducing at each digit keeps v small, so a long run of digits cannot
                // overflow it.
                while (i < n && hexValue(s[i]) >= 0)
                    v = (v * 16 + static_cast<std::uint32_t>(hexValue(s[i++]))) & 0xFFFF;
            } else {
                if (i >= n || !isDigit(s[i])) return fail(i + 1, SNumberExpected);
                while (i < n && isDigit(s[i]))
                    v = (v * 10 + static_cast<std::uint32_t>(s[i++].unicode() - '0')) % 65536;
            }
            out += QChar(static_cast<char16_t>(v));
        } else {
            return fail(i + 1, SInvalidCharacter);
        }
    }
    return true;
}

// ---- C -----------------------------------------------------------------------------

bool decodeC(const QString& s, QString& out, DecodeError& err)
{
    out.clear();
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto fail = [&](qsizetype pos1, const QString& msg) {
        err.pos = static_cast<int>(pos1);
        err.message = &msg;
        out.clear();
        return false;
    };
    while (i < n) {
        const QChar c = s[i];
        // Blanks and line breaks may stand between quoted parts, and the parts are joined: "ab"
        // "cd" gives abcd.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++i;
            continue;
        }
        if (c != QLatin1Char('"')) return fail(i + 1, SInvalidCharacter);
        ++i;
        for (;;) {
            if (i >= n) return fail(n + 1, SUnterminatedString);
            const QChar ch = s[i];
            if (ch == QLatin1Char('"')) {
                ++i;
                break;
            }
            if (ch != QLatin1Char('\\')) {
                out += ch;
                ++i;
                continue;
            }
            ++i; // the backslash
            if (i >= n) return fail(n + 1, SUnterminatedString);
            const char16_t e = s[i].unicode();
            if (e >= '0' && e <= '7') {
                std::uint32_t v = 0;
                // Takes as many octal digits as follow, not just three. The check at each digit
                // keeps v at 65535 or less before the next step, so the sum fits in 32 bits.
                while (i < n && isOctal(s[i])) {
                    v = v * 8 + static_cast<std::uint32_t>(s[i].unicode() - '0');
                    if (v > 65535) return fail(i + 2, SNumericConstantTooLarge);
                    ++i;
                }
                out += QChar(static_cast<char16_t>(v));
            } else if (e == 'x' || e == 'u' || e == 'U') {
                ++i;
                if (i >= n) return fail(n + 1, SUnterminatedString);
                if (hexValue(s[i]) < 0) return fail(i + 1, SInvalidEscapeSequence);
                std::uint32_t v = 0;
                while (i < n && hexValue(s[i]) >= 0) {
                    v = v * 16 + static_cast<std::uint32_t>(hexValue(s[i]));
                    // The position is one past the digit that went over the limit: in "\x12345"
                    // the 5 is the eighth character and the error says 9.
                    if (v > 65535) return fail(i + 2, SNumericConstantTooLarge);
                    ++i;
                }
                out += QChar(static_cast<char16_t>(v));
            } else if (e == 'n') {
                out += QLatin1String("\r\n");
                ++i;
            } else if (e == 'r') {
                // \n alone already gives CR LF, so \r\n is taken as one line break; read
                // separately, the two escapes would give CR CR LF. i stands on the r, with the
                // backslash and the n after it.
                if (i + 2 < n && s[i + 1] == QLatin1Char('\\') && s[i + 2] == QLatin1Char('n')) {
                    out += QLatin1String("\r\n");
                    i += 3;
                } else {
                    out += QLatin1Char('\r');
                    ++i;
                }
            } else {
                char16_t v = 0;
                switch (e) {
                case 'a': v = 7; break;
                case 'b': v = 8; break;
                case 'f': v = 12; break;
                case 't': v = 9; break;
                case 'v': v = 11; break;
                case '\\': v = 92; break;
                case '\'': v = 39; break;
                case '"': v = 34; break;
                default: return fail(i + 1, SInvalidEscapeSequence);
                }
                out += QChar(v);
                ++i;
            }
        }
    }
    return true;
}

// cpp chooses how a CR LF pair is written: as \n when set, as \r\n otherwise. decodeC reads both
// back as CR LF.
QString encodeC(const QString& raw, bool cpp)
{
    QString out;
    out.reserve(raw.size() + 2);
    out += QLatin1Char('"');
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = raw[i].unicode();
        if (c >= 32 && c != '"' && c != '\\') {
            out += QChar(c);
            continue;
        }
        if (cpp && c == 13 && i + 1 < n && raw[i + 1].unicode() == 10) {
            out += QLatin1String("\\n");
            ++i;
            continue;
        }
        char letter = 0;
        switch (c) {
        case 7: letter = 'a'; break;
        case 8: letter = 'b'; break;
        case 12: letter = 'f'; break;
        case 10: letter = 'n'; break;
        case 13: letter = 'r'; break;
        case 9: letter = 't'; break;
        case 11: letter = 'v'; break;
        case 92: letter = '\\'; break;
        case 34: letter = '"'; break;
        default: break;
        }
        if (letter) {
            out += QLatin1Char('\\');
            out += QLatin1Char(letter);
            // A lone CR before a CR LF pair: "\r\n" would read back as one
            // pair, so the literal is closed and reopened between them.
            if (cpp && c == 13 && i + 2 < n && raw[i + 1].unicode() == 13 && raw[i + 2].unicode() == 10)
                out += QLatin1String("\"\"");
            continue;
        }
        out += QLatin1String("\\x");
        out += QString::number(c, 16).toUpper();
        // decodeC reads hex digits as far as they go, so the literal is split before a following
        // one: character 1 and then A is written \x1""A, since \x1A would read back as a single
        // character.
        if (i + 1 < n && hexValue(raw[i + 1]) >= 0) out += QLatin1String("\"\"");
    }
    out += QLatin1Char('"');
    return out;
}

// What every public decoder answers, whichever literal kind it reads: the
// text as far as it decodes, whether it decoded, and where it failed.
using Decoder = bool (*)(const QString&, QString&, DecodeError&);

// A literal that fails gives an empty string, because the decoders clear their output; the result
// alone does not tell it from an empty literal.
QString decodeAsFarAsItGoes(Decoder decode, const QString& literal)
{
    QString out;
    DecodeError e;
    decode(literal, out, e);
    return out;
}

// On failure text ends up empty, not unchanged. The decoder needs a separate output, since it
// clears that before reading its input.
bool decodeInPlace(Decoder decode, QString& text)
{
    QString out;
    DecodeError e;
    const bool ok = decode(text, out, e);
    text = out;
    return ok;
}

// Both outputs are set either way: to 0 and an empty message on success. On failure e.message can
// be followed, because each failing path in the decoders sets it.
bool decodesWithError(Decoder decode, const QString& literal, int& errorPos, QString& errorMessage)
{
    QString out;
    DecodeError e;
    const bool ok = decode(literal, out, e);
    errorPos = ok ? 0 : e.pos;
    errorMessage = ok ? QString() : *e.message;
    return ok;
}

} // namespace

QString PasStringToRaw(const QString& literal) { return decodeAsFarAsItGoes(decodePas, literal); }
bool TryPasStringToRaw(QString& text) { return decodeInPlace(decodePas, text); }
bool IsValidPasString(const QString& literal)
{
    int pos;
    QString message;
    return decodesWithError(decodePas, literal, pos, message);
}
bool IsValidPasString(const QString& literal, int& errorPos, QString& errorMessage)
{
    return decodesWithError(decodePas, literal, errorPos, errorMessage);
}

// Moves between quoted parts and # codes, inQuotes telling whether a part is open: a tab, 5, an
// apostrophe and x give #9'5'#39'x'. A digit after a code always has a quote before it, so it
// cannot be read as part of the number.
QString RawToPasString(const QString& raw)
{
    if (raw.isEmpty()) return QStringLiteral("''");
    QString out;
    bool inQuotes = false;
    for (const QChar c : raw) {
        const char16_t u = c.unicode();
        if (u >= 32 && u != '\'') {
            if (!inQuotes) out += QLatin1Char('\'');
            inQuotes = true;
            out += c;
        } else {
            if (inQuotes) out += QLatin1Char('\'');
            inQuotes = false;
            out += QLatin1Char('#') + QString::number(u);
        }
    }
    if (inQuotes) out += QLatin1Char('\'');
    return out;
}

QString CPPStringToRaw(const QString& literal) { return decodeAsFarAsItGoes(decodeC, literal); }
bool TryCPPStringToRaw(QString& text) { return decodeInPlace(decodeC, text); }
bool IsValidCPPString(const QString& literal)
{
    int pos;
    QString message;
    return decodesWithError(decodeC, literal, pos, message);
}
bool IsValidCPPString(const QString& literal, int& errorPos, QString& errorMessage)
{
    return decodesWithError(decodeC, literal, errorPos, errorMessage);
}

QString RawToCPPString(const QString& raw) { return encodeC(raw, true); }
QString RawToRCString(const QString& raw) { return encodeC(raw, false); }
// A literal that does not decode comes out as "" here and as '' in the function below, because the
// raw text in between is then empty.
QString PasStringToCPPString(const QString& literal) { return RawToCPPString(PasStringToRaw(literal)); }
QString CPPStringToPasString(const QString& literal) { return RawToPasString(CPPStringToRaw(literal)); }
