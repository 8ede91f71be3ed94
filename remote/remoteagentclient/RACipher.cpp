// The agent password encodings (RACipher.h): the one-way challenge and
// password form, and the reversible pair for passwords the agent reads.
#include "remoteagentclient/RACipher.h"

#include "RACipherSettings.h"
#include "RALog.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"

#include <QCryptographicHash>
#include <QList>

#include <utility>

namespace RACipher {

// ---------------------------------------------------------------- helpers

namespace {

// Pads to four digits, so 0xAB becomes "00AB"; DecryptPassword relies on this fixed width.
QString HexByte4(std::uint8_t b) { return QStringLiteral("%1").arg(b, 4, 16, QLatin1Char('0')).toUpper(); }

// Gives -1 for any character that is not an ASCII hex digit; 0 is a valid result.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Thrown by DecryptPassword to leave both of its loops at once; its own catch (...) takes it.
struct NotHex {};

} // namespace

// ---------------------------------------------------------------- encodings

QString Encrypt(const QString& S)
{
    try {
        TPC1Cipher cipher(RACipherKey());
        // The suffix is joined on before the conversion, so it is enciphered and hashed with the
        // password. The MD5 step makes the result 32 hex digits for any input length and cannot be
        // undone.
        const QByteArray bytes = cipher.Encipher(kx::toAnsi(S + RACipherSuffix()));
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Enciphering failed; the text stays as it was: %s",
                  qUtf8Printable(currentExceptionText()));
        return S;
    }
}

QString PasswordEncodingError(const QString& Password)
{
    // A character missing from the code page does not survive the way to ANSI and back, so the
    // texts differ. An empty result means the password is usable.
    if (kx::fromAnsi(kx::toAnsi(Password)) == Password) return {};
    return QStringLiteral("The password holds characters that the code page %1 cannot represent; the agent could not "
                          "tell it from other passwords.  Choose a password made of characters of that code page.")
        .arg(kx::ansiCodePage());
}

QString EncryptPassword(const QString& S)
{
    try {
        QString result;
        TPC1Cipher cipher(RACipherKey());
        // UTF-8 here, unlike the ANSI bytes of Encrypt, because DecryptPassword reads the bytes
        // back as UTF-8.
        const QByteArray bytes = (S + RACipherSuffix()).toUtf8();
        result.reserve(bytes.size() * 4);
        for (char b : bytes) result += HexByte4(cipher.Encipher(static_cast<std::uint8_t>(b)));
        return result;
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Enciphering failed; the text stays as it was: %s",
                  qUtf8Printable(currentExceptionText()));
        return S;
    }
}

QString DecryptPassword(const QString& S)
{
    try {
        TPC1Cipher cipher(RACipherKey());
        // Rounds down: of 10 characters the first 8 are read as two groups and the last 2 are
        // ignored.
        const qsizetype groups = S.size() / 4;
        QByteArray bytes(groups, Qt::Uninitialized);
        for (qsizetype g = 0; g < groups; ++g) {
            unsigned value = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = HexDigit(S[g * 4 + k]);
                if (d < 0) throw NotHex{};
                // For "00AB" value runs 0, 0, 0xA, 0xAB.
                value = (value << 4) | unsigned(d);
            }
            bytes[g] = static_cast<char>(cipher.Decipher(static_cast<std::uint8_t>(value & 0xFF)));
        }
        const QString text = QString::fromUtf8(bytes);
        // Drops the suffix by length, not by content: 40 deciphered characters leave a password of
        // 8. A text shorter than the suffix gives an empty password.
        return text.left(qMax<qsizetype>(0, text.size() - CipherValueLength));
    } catch (...) {
        qCWarning(lcRemoteAgentClient, "Deciphering failed; the text stays as it was: %s",
                  qUtf8Printable(currentExceptionText()));
        return S;
    }
}

} // namespace RACipher
