#include "hostcore/Cryptutils.h"
#include "hostcore/Settings.h"

#include <gtest/gtest.h>

TEST(Cryptutils, RoundTripsAndHidesThePassword)
{
    for (const QString& p : {QString(), QStringLiteral("s3cret"), QStringLiteral("Grüße, 密码")}) {
        const QString enc = Cryptutils::EncryptPassword(p);
        EXPECT_EQ(Cryptutils::DecryptPassword(enc), p);
        if (!p.isEmpty()) {
            EXPECT_FALSE(enc.contains(p));
        }
    }
    EXPECT_NE(Cryptutils::EncryptPassword(QStringLiteral("a")), Cryptutils::EncryptPassword(QStringLiteral("b")));
}

TEST(Cryptutils, TextThatIsNoEncodingComesBackAsItIs)
{
    EXPECT_EQ(Cryptutils::DecryptPassword(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(Cryptutils::DecryptPassword(QStringLiteral("zz")), QStringLiteral("zz"));
}

TEST(Cryptutils, TheKeyIsASetting)
{
    const QString before = Cryptutils::EncryptPassword(QStringLiteral("pw"));
    AppIniFile()->WriteString(QStringLiteral("Security"), QStringLiteral("PasswordKey"),
                              QStringLiteral("another key of our own"));
    const QString after = Cryptutils::EncryptPassword(QStringLiteral("pw"));
    EXPECT_NE(before, after);
    EXPECT_EQ(Cryptutils::DecryptPassword(after), QStringLiteral("pw"));
}
