#include "hostcore/Cryptutils.h"
#include "hostcore/Settings.h"

#include "rtl/Pc1Cipher.h"

#include <cctype>

namespace Cryptutils {
namespace {

// Chosen once; a setting may replace it.
constexpr char kDefaultPasswordKey[] = "w7Lq#Zr2vN!d9KpB4xT@cY6mGh1sFj3e";

QString passwordKey()
{
    const QString k = AppIniFile()->ReadString(QStringLiteral("Security"), QStringLiteral("PasswordKey"), QString());
    return k.isEmpty() ? QString::fromLatin1(kDefaultPasswordKey) : k;
}

} // namespace

QString EncryptPassword(const QString& Password)
{
    TPC1Cipher cipher(passwordKey());
    return QString::fromLatin1(cipher.Encipher(Password.toUtf8()).toHex().toUpper());
}

QString DecryptPassword(const QString& Encoded)
{
    if (Encoded.size() % 2 != 0) return Encoded;
    const QByteArray hex = Encoded.toLatin1();
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return Encoded;
    TPC1Cipher cipher(passwordKey());
    return QString::fromUtf8(cipher.Decipher(QByteArray::fromHex(hex)));
}

} // namespace Cryptutils
