#include "remoteagentclient/RACipher.h"
#include "RACipherSettings.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace RACipher;

namespace {

// Sets a cipher setting in the host's settings for the life of the object.
class SettingGuard {
public:
    SettingGuard(const char* name, const QString& value) : name_(QLatin1String(name))
    {
        AppIniFile()->WriteString(QLatin1String(CipherSettingsSection), name_, value);
    }
    ~SettingGuard() { AppIniFile()->DeleteKey(QLatin1String(CipherSettingsSection), name_); }

private:
    QString name_;
};

bool IsUpperHex(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]*$"));
    return re.match(s).hasMatch();
}

QByteArray Hex(const QByteArray& b) { return b.toHex().toUpper(); }

} // namespace

TEST(RACipherMd5, Rfc1321Vectors)
{
    const struct {
        const char* in;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QCryptographicHash::hash(c.in, QCryptographicHash::Md5).toHex(), QByteArray(c.digest)) << c.in;
}

TEST(RACipherPC1, RoundTripsAndKeepsLength)
{
    const QByteArray keys[] = {"abcdefghijklmnop", "", "k", DefaultCipherKey, QByteArray(40, '\xff')};
    QByteArray binary;
    for (int i = 0; i < 600; ++i) binary.append(char(i * 7));
    const QByteArray texts[] = {"", "x", "The quick brown fox", binary};
    for (const auto& key : keys) {
        for (const auto& text : texts) {
            const QByteArray enc = TPC1Cipher(key).Encipher(text);
            EXPECT_EQ(enc.size(), text.size());
            EXPECT_EQ(TPC1Cipher(key).Decipher(enc), text) << key.constData();
            if (text.size() > 4) {
                EXPECT_NE(enc, text);
            }
        }
    }
}

TEST(RACipherPC1, EveryKeyByteAndEveryPlainByteMatters)
{
    const QByteArray key = DefaultCipherKey;
    const QByteArray text(24, 'a');
    const QByteArray base = TPC1Cipher(key).Encipher(text);
    // A repeated plain byte does not give a repeated cipher byte.
    EXPECT_NE(base.count(base[0]), base.size());
    for (int i = 0; i < key.size(); ++i) {
        QByteArray other = key;
        other[i] = char(other[i] ^ 1);
        EXPECT_NE(TPC1Cipher(other).Encipher(text), base) << "key byte " << i;
    }
    // A changed byte changes what follows it (the plain text feeds the key).
    QByteArray changed = text;
    changed[3] = 'b';
    const QByteArray enc = TPC1Cipher(key).Encipher(changed);
    EXPECT_EQ(enc.left(3), base.left(3));
    EXPECT_NE(enc.mid(4), base.mid(4));
}

TEST(RACipherPC1, RegressionVector)
{
    // Key "abcdefghijklmnop" fills the 16 key bytes exactly.  The bytes were
    // checked against a second, independent transcription of the published
    // algorithm; the agent's side must produce the same bytes, so any change
    // here breaks every stored encoding.
    EXPECT_EQ(Hex(TPC1Cipher(QByteArray("abcdefghijklmnop")).Encipher("This is a test.")),
              QByteArray("0ABE8D840B297DF5689BFBC970F42C"));
}

TEST(RACipherEncrypt, Gives32UpperHexDigitsDeterministically)
{
    const QString texts[] = {QString(), QStringLiteral("secret"), QStringLiteral("p\u00e4ss w\u00f6rd")};
    QStringList seen;
    for (const QString& t : texts) {
        const QString e = Encrypt(t);
        EXPECT_EQ(e.size(), 32);
        EXPECT_TRUE(IsUpperHex(e)) << qPrintable(e);
        EXPECT_EQ(Encrypt(t), e);
        EXPECT_FALSE(seen.contains(e));
        seen << e;
    }
}

TEST(RACipherEncrypt, MatchesTheDefinitionWithTheDefaultKeyAndSuffix)
{
    // MD5 over PC1 of the text and the suffix in the ANSI code page.
    const QString pw = QStringLiteral("caf\u00e9");
    const QByteArray enc =
        TPC1Cipher(QByteArray(DefaultCipherKey)).Encipher(QByteArray("caf\xe9") + DefaultCipherSuffix);
    EXPECT_EQ(Encrypt(pw),
              QString::fromLatin1(QCryptographicHash::hash(enc, QCryptographicHash::Md5).toHex().toUpper()));
    EXPECT_EQ(Encrypt(QStringLiteral("secret")), QStringLiteral("94848549CD02C4156C468F1DC7ADD8AE"));
    // One byte per character in the ANSI code page (Windows-1252 here):
    // characters outside it count as "?".
    EXPECT_EQ(Encrypt(QStringLiteral("a\u0101")), Encrypt(QStringLiteral("a?")));
    EXPECT_NE(Encrypt(QStringLiteral("\u20ac")), Encrypt(QStringLiteral("?")));
}

TEST(RACipherEncryptPassword, FourDigitsPerUtf8Byte)
{
    const QString e = EncryptPassword(QStringLiteral("abc"));
    EXPECT_EQ(e.size(), 140); // (3 + 32) bytes, 4 digits each
    EXPECT_TRUE(IsUpperHex(e));
    for (int i = 0; i < e.size(); i += 4) EXPECT_EQ(e.mid(i, 2), QStringLiteral("00")) << i;
    // Non-ASCII letters are encoded as their UTF-8 bytes.
    EXPECT_EQ(EncryptPassword(QStringLiteral("\u00e4\u65e5")).size(), (2 + 3 + 32) * 4);
    EXPECT_EQ(EncryptPassword(QStringLiteral("abc")), e);
}

TEST(RACipherDecryptPassword, Table)
{
    const QString abc = EncryptPassword(QStringLiteral("abc"));
    const QString umlaut = QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c ") + QString::fromUcs4(U"\U0001F511");
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {abc, QStringLiteral("abc")},
        {EncryptPassword(QString()), QString()},
        {EncryptPassword(umlaut), umlaut},
        {abc.toLower(), QStringLiteral("abc")},               // hex digits in any case
        {abc + QStringLiteral("12"), QStringLiteral("abc")},  // a remainder is ignored
        {abc + QStringLiteral("zz!"), QStringLiteral("abc")}, // even when not hexadecimal
        {QStringLiteral("not hex at all!"), QStringLiteral("not hex at all!")},
        {abc.left(8) + QStringLiteral("00G0") + abc.mid(12), abc.left(8) + QStringLiteral("00G0") + abc.mid(12)},
        {QString(), QString()},
        {QStringLiteral("00410042"), QString()}, // shorter than the suffix
    };
    for (const auto& c : cases) EXPECT_EQ(DecryptPassword(c.in), c.out) << qPrintable(c.in);
}

TEST(RACipherSettings, KeyAndSuffixComeFromTheSettings)
{
    const QString defaultEnc = EncryptPassword(QStringLiteral("pw"));
    const QString defaultHash = Encrypt(QStringLiteral("pw"));
    EXPECT_EQ(RACipherKey(), QLatin1String(DefaultCipherKey));
    EXPECT_EQ(RACipherSuffix(), QLatin1String(DefaultCipherSuffix));
    {
        SettingGuard key(CipherKeySetting, QStringLiteral("0123456789abcdefghijABCDEFGHIJ#!"));
        EXPECT_EQ(RACipherKey(), QStringLiteral("0123456789abcdefghijABCDEFGHIJ#!"));
        // Read from the settings file, as another program would read it.
        kx::SettingsStore::instance().reset();
        EXPECT_EQ(RACipherKey(), QStringLiteral("0123456789abcdefghijABCDEFGHIJ#!"));
        const QString enc = EncryptPassword(QStringLiteral("pw"));
        EXPECT_NE(enc, defaultEnc);
        EXPECT_NE(Encrypt(QStringLiteral("pw")), defaultHash);
        EXPECT_EQ(DecryptPassword(enc), QStringLiteral("pw"));
    }
    {
        SettingGuard suffix(CipherSuffixSetting, QStringLiteral("ZYXWVUTSRQPONMLKJIHGFEDCBA987654"));
        EXPECT_NE(Encrypt(QStringLiteral("pw")), defaultHash);
        EXPECT_EQ(DecryptPassword(EncryptPassword(QStringLiteral("pw"))), QStringLiteral("pw"));
    }
    // A value that is not 32 printable ASCII characters is not used.
    const QString bad[] = {QString(), QStringLiteral("short"), QStringLiteral("0123456789abcdefghijABCDEFGHIJ#!x"),
                           QStringLiteral("0123456789abcdefghijABCDEFGHIJ#\t"),
                           QStringLiteral("0123456789abcdefghijABCDEFGHIJ#\u00e9")};
    for (const QString& b : bad) {
        SettingGuard key(CipherKeySetting, b);
        EXPECT_EQ(RACipherKey(), QLatin1String(DefaultCipherKey)) << qPrintable(b);
    }
    EXPECT_EQ(EncryptPassword(QStringLiteral("pw")), defaultEnc);
}
