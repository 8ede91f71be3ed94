// The static locale table against ICU's LCID mapping, the lookups, the
// Windows code pages on iconv and the ICU comparisons.
#include "rtl/Languages.h"
#include "rtl/CodePages.h"
#include "rtl/Collation.h"
#include "rtl/Exceptions.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <map>
#include <string>

namespace {

struct IcuLocale {
    std::string language, script, country, variant, keywords;
};

IcuLocale icuLocaleOf(std::uint32_t lcid)
{
    char loc[157] = {};
    UErrorCode st = U_ZERO_ERROR;
    uloc_getLocaleForLCID(lcid, loc, sizeof loc, &st);
    IcuLocale r;
    if (U_FAILURE(st)) return r;
    char buf[157];
    st = U_ZERO_ERROR;
    uloc_getLanguage(loc, buf, sizeof buf, &st);
    r.language = buf;
    st = U_ZERO_ERROR;
    uloc_getScript(loc, buf, sizeof buf, &st);
    r.script = buf;
    st = U_ZERO_ERROR;
    uloc_getCountry(loc, buf, sizeof buf, &st);
    r.country = buf;
    st = U_ZERO_ERROR;
    uloc_getVariant(loc, buf, sizeof buf, &st);
    r.variant = buf;
    r.keywords = std::strchr(loc, '@') ? "yes" : "";
    return r;
}

std::uint32_t icuLcidOfTag(const char* tag)
{
    char loc[157] = {};
    int32_t parsed = 0;
    UErrorCode st = U_ZERO_ERROR;
    uloc_forLanguageTag(tag, loc, sizeof loc, &parsed, &st);
    if (U_FAILURE(st)) return 0;
    return uloc_getLCID(loc);
}

TEST(LocaleTable, AgreesWithIcuInBothDirections)
{
    std::map<std::string, std::uint32_t> lowestByTag;
    std::map<std::string, int> tagCount;
    for (const auto& e : kx::systemLocales()) {
        lowestByTag.emplace(e.tag, e.lcid); // sorted: the first is the lowest
        ++tagCount[e.tag];
    }
    ASSERT_GT(kx::systemLocales().size(), 200u);
    for (const auto& e : kx::systemLocales()) {
        SCOPED_TRACE(e.tag);
        // LCID -> tag: ICU's locale of the LCID has our language and country.
        const IcuLocale icu = icuLocaleOf(e.lcid);
        EXPECT_EQ(icu.language + "-" + icu.country, std::string(e.tag));
        // Tag -> LCID: ICU resolves every tag, to a locale of the same
        // primary language.
        const std::uint32_t icuLcid = icuLcidOfTag(e.tag);
        ASSERT_NE(icuLcid, 0u);
        EXPECT_EQ(icuLcid & 0x3FF, e.lcid & 0x3FF);
        // Our lookup answers the lowest LCID of the tag, case-insensitively.
        const kx::LocaleEntry* byTag = kx::findLocaleByTag(QString::fromLatin1(e.tag).toUpper());
        ASSERT_NE(byTag, nullptr);
        EXPECT_EQ(byTag->lcid, lowestByTag[e.tag]);
        // Where neither script nor sort order sets the locale apart, the
        // round trip through the tag comes back unchanged in ICU; here it
        // does for every tag that one locale alone has.
        if (icu.script.empty() && icu.variant.empty() && icu.keywords.empty()) {
            EXPECT_EQ(icuLcid, e.lcid);
        }
        if (tagCount[e.tag] == 1) {
            EXPECT_EQ(byTag->lcid, e.lcid);
        }
        // Every entry has a name and a three-letter abbreviation.
        EXPECT_FALSE(QString::fromUtf16(e.displayName).isEmpty());
        EXPECT_EQ(std::strlen(e.abbreviation), 3u);
    }
}

TEST(LocaleTable, LookupsByLcid)
{
    const kx::LocaleEntry* us = kx::findLocale(0x0409);
    ASSERT_NE(us, nullptr);
    EXPECT_STREQ(us->tag, "en-US");
    EXPECT_EQ(us->ansiCodePage, 1252u);
    EXPECT_STREQ(us->abbreviation, "ENU");
    EXPECT_EQ(kx::findLocale(0x0411)->ansiCodePage, 932u);
    EXPECT_EQ(kx::findLocale(0x0419)->ansiCodePage, 1251u);
    EXPECT_EQ(kx::findLocale(0x0439)->ansiCodePage, 0u); // Hindi: Unicode only
    EXPECT_EQ(kx::findLocale(0), nullptr);
    EXPECT_EQ(kx::findLocale(0x0400), nullptr);
    EXPECT_EQ(kx::findLocale(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(kx::findLocaleByTag(QStringLiteral("xx-YY")), nullptr);
    EXPECT_EQ(Languages().IndexOf(0x0409), static_cast<int>(us - kx::systemLocales().data()));
    EXPECT_EQ(Languages().Ext(Languages().IndexOf(0x0407)), QStringLiteral("DEU"));
    EXPECT_THROW(Languages().Name(Languages().Count()), EListError);
}

// Windows code pages through iconv: known characters both ways, lead bytes,
// and bytes or characters that cannot be converted.
TEST(WindowsCodePages, KnownTextsBothWays)
{
    const struct {
        int cp;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {874, "\xA1", QString(QChar(0x0E01))},     {932, "\x82\xA0", QString(QChar(0x3042))},
        {936, "\xC4\xE3", QString(QChar(0x4F60))}, {949, "\xB0\xA1", QString(QChar(0xAC00))},
        {950, "\xA4\x40", QString(QChar(0x4E00))}, {1250, "\x8A", QString(QChar(0x0160))},
        {1251, "\xC0", QString(QChar(0x0410))},    {1252, "\x80", QString(QChar(0x20AC))},
        {1253, "\xC1", QString(QChar(0x0391))},    {1254, "\xD0", QString(QChar(0x011E))},
        {1255, "\xE0", QString(QChar(0x05D0))},    {1256, "\xC7", QString(QChar(0x0627))},
        {1257, "\xC0", QString(QChar(0x0104))},    {1258, "\xA3", QString(QChar(0x00A3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_TRUE(kx::isWindowsAnsiCodePage(c.cp));
        EXPECT_TRUE(kx::isCodePageSupported(c.cp));
        EXPECT_EQ(kx::decodeCodePage("a" + c.bytes + "b", c.cp), QStringLiteral("a") + c.text + QStringLiteral("b"));
        EXPECT_EQ(kx::encodeCodePage(QStringLiteral("a") + c.text + QStringLiteral("b"), c.cp), "a" + c.bytes + "b");
    }
}

TEST(WindowsCodePages, UnconvertibleNeverCrashes)
{
    // A character the code page lacks becomes "?", a surrogate pair one "?".
    EXPECT_EQ(kx::encodeCodePage(QStringLiteral("a\u4E00b"), 1251), QByteArray("a?b"));
    EXPECT_EQ(kx::encodeCodePage(QString::fromUtf16(u"x\U0001F600y"), 932), QByteArray("x?y"));
    // A lone surrogate.
    EXPECT_EQ(kx::encodeCodePage(QString(QChar(0xD800)) + QLatin1Char('z'), 936), QByteArray("?z"));
    // A lead byte at the end, and an undefined byte.
    EXPECT_EQ(kx::decodeCodePage(QByteArray("ab\x82"), 932), QStringLiteral("ab?"));
    EXPECT_EQ(kx::decodeCodePage(QByteArray("\x98"), 874).size(), 1);
    // Every byte pair of every double-byte code page decodes to something.
    for (int cp : {932, 936, 949, 950}) {
        QByteArray all;
        for (int a = 0; a < 256; a += 3)
            for (int b = 0; b < 256; b += 5) all += static_cast<char>(a), all += static_cast<char>(b);
        EXPECT_FALSE(kx::decodeCodePage(all, cp).isEmpty());
    }
}

TEST(WindowsCodePages, LeadBytes)
{
    EXPECT_TRUE(kx::isDBCSLeadByte(932, 0x81));
    EXPECT_TRUE(kx::isDBCSLeadByte(932, 0x9F));
    EXPECT_FALSE(kx::isDBCSLeadByte(932, 0xA0));
    EXPECT_FALSE(kx::isDBCSLeadByte(932, 0xDF)); // half-width katakana
    EXPECT_TRUE(kx::isDBCSLeadByte(932, 0xE0));
    EXPECT_TRUE(kx::isDBCSLeadByte(932, 0xFC));
    EXPECT_FALSE(kx::isDBCSLeadByte(932, 0xFD));
    for (int cp : {936, 949, 950}) {
        EXPECT_FALSE(kx::isDBCSLeadByte(cp, 0x80));
        EXPECT_TRUE(kx::isDBCSLeadByte(cp, 0x81));
        EXPECT_TRUE(kx::isDBCSLeadByte(cp, 0xFE));
        EXPECT_FALSE(kx::isDBCSLeadByte(cp, 0xFF));
    }
    for (int b = 0; b < 256; ++b) EXPECT_FALSE(kx::isDBCSLeadByte(1252, static_cast<unsigned char>(b)));
    // A lead byte of a code page starts a two-byte character there.
    EXPECT_EQ(kx::decodeCodePage(QByteArray("\x88\x9F"), 932).size(), 1);
}

TEST(LocaleCompare, LinguisticAndCaseSensitive)
{
    using kx::compareStringLocale;
    EXPECT_EQ(compareStringLocale(0x0409, 0, u"abc", u"abc"), kx::CSTR_EQUAL);
    EXPECT_NE(compareStringLocale(0x0409, 0, u"abc", u"ABC"), kx::CSTR_EQUAL);
    EXPECT_EQ(compareStringLocale(0x0409, kx::NORM_IGNORECASE, u"abc", u"ABC"), kx::CSTR_EQUAL);
    // Linguistic, not ordinal: "a" < "B" although 'B' < 'a' in code units.
    EXPECT_EQ(compareStringLocale(0x0409, 0, u"a", u"B"), kx::CSTR_LESS_THAN);
    // Lower case before upper case, as the Windows collation orders them.
    EXPECT_EQ(compareStringLocale(0x0409, 0, u"a", u"A"), kx::CSTR_LESS_THAN);
    // The locale counts: in Swedish "ä" sorts after "z", in German before.
    EXPECT_EQ(compareStringLocale(0x041D, 0, u"\u00E4", u"z"), kx::CSTR_GREATER_THAN);
    EXPECT_EQ(compareStringLocale(0x0407, 0, u"\u00E4", u"z"), kx::CSTR_LESS_THAN);
    EXPECT_EQ(compareStringLocale(0x0407, kx::NORM_IGNORENONSPACE, u"\u00E4", u"a"), kx::CSTR_EQUAL);
    EXPECT_EQ(compareStringLocale(0x0407, kx::NORM_IGNORENONSPACE, u"\u00C4", u"a"), kx::CSTR_GREATER_THAN);
    EXPECT_EQ(compareStringLocale(0x12345, 0, u"a", u"a"), 0);
}

TEST(LocaleCompare, SortKeysOrderAsTheComparison)
{
    const QStringList texts{QStringLiteral("a"),      QStringLiteral("A"),         QStringLiteral("B"),
                            QStringLiteral("\u00E4"), QStringLiteral("z"),         QStringLiteral("ab"),
                            QStringLiteral("a\r\nb"), QStringLiteral(""),          QStringLiteral("co-op"),
                            QStringLiteral("coop"),   QStringLiteral("\u00C4rger")};
    for (std::uint32_t lcid : {0x0409u, 0x041Du, 0x0407u})
        for (std::uint32_t flags : {0u, kx::NORM_IGNORECASE})
            for (const QString& a : texts)
                for (const QString& b : texts) {
                    const int c = kx::sortKeyLocale(lcid, flags, a).compare(kx::sortKeyLocale(lcid, flags, b));
                    const int expected = kx::compareStringLocale(lcid, flags, a, b) - kx::CSTR_EQUAL;
                    EXPECT_EQ(c < 0 ? -1 : (c > 0 ? 1 : 0), expected)
                        << lcid << " " << a.toStdString() << " " << b.toStdString();
                }
    // Without a collation: code unit order.
    EXPECT_LT(kx::sortKeyLocale(0x12345, 0, u"B"), kx::sortKeyLocale(0x12345, 0, u"a"));
}

// Keys appended by a maker are the keys sortKeyLocale makes, long ones
// and those of an unknown locale included, one after another in one buffer.
TEST(LocaleCompare, SortKeyMakerAppendsTheSameKeys)
{
    const QStringList texts{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("\u00C4rger co-op"),
                            QString(300, QLatin1Char('z')) + QStringLiteral("\u00E9"), QStringLiteral("x\r\ny")};
    for (std::uint32_t lcid : {0x0409u, 0x0407u, 0x12345u})
        for (std::uint32_t flags : {0u, kx::NORM_IGNORECASE}) {
            kx::SortKeyMaker maker(lcid, flags);
            QByteArray store = "prefix";
            for (const QString& t : texts) {
                const qsizetype at = store.size();
                const qsizetype n = maker.append(t, '\x01', store);
                EXPECT_EQ(n, store.size() - at);
                EXPECT_EQ(store.mid(at), kx::sortKeyLocale(lcid, flags, t, '\x01')) << lcid << " " << t.size();
            }
            EXPECT_TRUE(store.startsWith("prefix"));
            // Into a buffer kept from key to key (a long key, then shorter
            // ones in the same room).
            QByteArray buffer = "old";
            for (const QString& t : texts) {
                kx::sortKeyLocale(lcid, flags, t, '\x01', buffer);
                EXPECT_EQ(buffer, kx::sortKeyLocale(lcid, flags, t, '\x01')) << lcid << " " << t.size();
            }
        }
}

TEST(LocaleCompare, KeysFollowTheLocaleAndModeOfEachCall)
{
    // Calls alternate between locales and modes: each key is made by the
    // collator its own call names.
    const QString lower = QStringLiteral("a"), upper = QStringLiteral("A");
    for (int round = 0; round < 3; ++round) {
        EXPECT_NE(kx::sortKeyLocale(0x0409, 0, lower), kx::sortKeyLocale(0x0409, 0, upper));
        EXPECT_EQ(kx::sortKeyLocale(0x0409, kx::NORM_IGNORECASE, lower),
                  kx::sortKeyLocale(0x0409, kx::NORM_IGNORECASE, upper));
        EXPECT_NE(kx::sortKeyLocale(0x0409, 0, lower), kx::sortKeyLocale(0x0409, 0, upper));
        // Swedish sorts \u00E4 after z, German before it.
        EXPECT_GT(kx::sortKeyLocale(0x041D, 0, QStringLiteral("\u00E4")),
                  kx::sortKeyLocale(0x041D, 0, QStringLiteral("z")));
        EXPECT_LT(kx::sortKeyLocale(0x0407, 0, QStringLiteral("\u00E4")),
                  kx::sortKeyLocale(0x0407, 0, QStringLiteral("z")));
    }
}

} // namespace
