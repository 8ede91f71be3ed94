// The language table of the tools and the locale helpers.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxIntlUtils.h"

#include "rtl/Exceptions.h"
#include "rtl/Languages.h"

namespace {

// Tests the language list with its lookups between LCID, tag, locale name and code page, and the
// text helpers beside it. The plain lookups answer an unknown key with a fallback such as 0,
// "<unknown>" or the user's default LCID, while the Try forms return false and leave the output
// alone. The later tests cover sorted insertion, LCID texts, the escaped text form, line breaks,
// and conversion and comparison by code page or locale.
TEST(PolyxIntl, TableLookups)
{
    ASSERT_NE(W32Languages, nullptr);
    EXPECT_EQ(NETLanguages, nullptr);
    EXPECT_EQ(PolyxLanguages->Count(), static_cast<int>(kx::systemLocales().size()));
    // Strictly ascending, so the check also rules out an LCID that is listed twice.
    for (int i = 1; i < W32Languages->Count(); ++i)
        EXPECT_LT(W32Languages->Items(i - 1)->LocaleID, W32Languages->Items(i)->LocaleID);
    EXPECT_EQ(LCIDToLangTag(1033), QStringLiteral("en-US"));
    EXPECT_EQ(LCIDToLocaleName(1033), QStringLiteral("en_US"));
    EXPECT_EQ(LCIDToCodePage(0x0411), 932u);
    EXPECT_EQ(LCIDToCodePage(0), 0u);
    EXPECT_EQ(LCIDToCodePage(0x7777), 0u);
    EXPECT_EQ(LCIDToLangName(0x7777), QStringLiteral("<unknown>"));
    EXPECT_EQ(LCIDToLangName(0x0407), QStringLiteral("German (Germany)"));
    // Tags are matched without regard to case.
    EXPECT_EQ(LangTagToLCID(QStringLiteral("EN-us")), 1033u);
    EXPECT_EQ(LangTagToLCID(QStringLiteral("xx-YY")), kx::userDefaultLCID());
    EXPECT_EQ(LocaleNameToLCID(QStringLiteral("de_DE")), 0x0407u);
    EXPECT_EQ(LangTagToLCID(QStringLiteral("sr-RS")), 0x241Au); // the lowest LCID of a shared tag
    // The 99 is a marker: a failed lookup must not write to the output, and the successful one
    // below must replace it.
    std::uint32_t lcid = 99;
    EXPECT_FALSE(TryLangTagToLCID(QStringLiteral("zz-ZZ"), lcid));
    EXPECT_EQ(lcid, 99u);
    EXPECT_TRUE(TryLocaleNameToLCID(QStringLiteral("fr_FR"), lcid));
    EXPECT_EQ(lcid, 0x040Cu);
    QString tag = QStringLiteral("keep");
    EXPECT_FALSE(TryLCIDToLangTag(0x7777, tag));
    EXPECT_EQ(tag, QStringLiteral("keep"));
    QString name;
    EXPECT_FALSE(TryLCIDToLocaleName(0x7777, name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(IsValidLCID(0x0409));
    EXPECT_FALSE(IsValidLCID(0));
    EXPECT_EQ(PolyxLanguages->IndexOf(0x7777), -1);
    // Count() is one past the last index, the first value that has to be refused.
    EXPECT_THROW(PolyxLanguages->GetLCID(PolyxLanguages->Count()), EListError);
}

TEST(PolyxIntl, AddLanguageKeepsTheListSorted)
{
    TPolyxLanguageList list;
    // Added out of order on purpose. As a signed number 0x80000001 is negative, so the final order
    // is 0x80000001, 10, 20, 30, 50.
    for (std::uint32_t id : {50u, 10u, 30u, 0x80000001u, 20u})
        EXPECT_TRUE(AddLanguage(id, 1252, QStringLiteral("n"), QStringLiteral("t"), list));
    // LCID 30 is already there: the call is refused and the first entry stays. Items(2) below is
    // that entry, and its code page is still 1252, not 1.
    EXPECT_FALSE(AddLanguage(30, 1, QStringLiteral("other"), QStringLiteral("o"), list));
    ASSERT_EQ(list.Count(), 5);
    // Compared as signed numbers: the LCID with the high bit comes first.
    EXPECT_EQ(list.Items(0)->LocaleID, 0x80000001u);
    EXPECT_EQ(list.Items(1)->LocaleID, 10u);
    EXPECT_EQ(list.Items(4)->LocaleID, 50u);
    EXPECT_EQ(list.Items(2)->CodePage, 1252u);
}

TEST(PolyxIntl, LCIDTexts)
{
    EXPECT_EQ(LCIDToStr(1033), QStringLiteral("$00000409"));
    EXPECT_EQ(StrToLCID(QStringLiteral("$00000409")), 1033u);
    EXPECT_EQ(StrToLCID(QStringLiteral("0x409")), 1033u);
    EXPECT_EQ(StrToLCID(QStringLiteral("1033")), 1033u);
    // Empty text means 0 and is not an error, unlike the malformed texts below.
    EXPECT_EQ(StrToLCID(QString()), 0u);
    EXPECT_EQ(StrToLCID(LCIDToStr(0xFFFFFFFFu)), 0xFFFFFFFFu);
    // A missing hex prefix, a prefix without digits, an inner blank and a number beyond 32 bits.
    // The message has to quote the input unchanged.
    for (const char* bad : {"x12", "$", "12 34", "99999999999"}) {
        try {
            StrToLCID(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid LCID value").arg(QString::fromLatin1(bad)));
        }
    }
    EXPECT_EQ(OldLocaleNameToLangTag(QStringLiteral("DE de")), QStringLiteral("de-DE"));
    EXPECT_EQ(OldLocaleNameToLocaleName(QStringLiteral("DE de")), QStringLiteral("de_DE"));
    // Text that is no old locale name falls back to US English, as does empty text.
    EXPECT_EQ(OldLocaleNameToLangTag(QStringLiteral("nothing")), QStringLiteral("en-US"));
    EXPECT_EQ(OldLocaleNameToLocaleName(QString()), QStringLiteral("en_US"));
}

TEST(PolyxIntl, EscapedTextCodec)
{
    // The two forms write an inner quote differently: doubled after an L prefix in the escaped
    // form, with a backslash in the wide form.
    const QString escaped = QStringLiteral("L\"a\"\"b\"");
    const QString wide = QStringLiteral("\"a\\\"b\"");
    EXPECT_EQ(EscapedTextToWideString(escaped), wide);
    EXPECT_EQ(WideStringToEscapedText(wide), escaped);
    EXPECT_EQ(WideStringToEscapedText(QStringLiteral("\"\u00E4\u4E00\"")), QStringLiteral("L\"\\x00E4\\x4E00\""));
    EXPECT_EQ(EscapedTextToWideString(QStringLiteral("L\"\\x00E4\\x4E00\"")), QStringLiteral("\"\u00E4\u4E00\""));
    // Four characters follow the \x but are not hex digits, so the escape becomes a question mark;
    // with fewer than four, as in the next line, the text stays as it is.
    EXPECT_EQ(EscapedTextToWideString(QStringLiteral("\"\\xZZZZ\"")), QStringLiteral("\"?\""));
    EXPECT_EQ(EscapedTextToWideString(QStringLiteral("\"\\x41\"")), QStringLiteral("\"\\x41\"")); // too short
    // Samples the range in steps of 97. The limit stays far below the surrogates at 0xD800, so
    // every sample is a complete character.
    for (char16_t c = 128; c < 0x3000; c += 97) {
        const QString s = QStringLiteral("\"") + QChar(c) + QStringLiteral("\"");
        EXPECT_EQ(EscapedTextToWideString(WideStringToEscapedText(s)), s);
    }
}

TEST(PolyxIntl, LineBreaksStopAtNul)
{
    EXPECT_EQ(CRLFtoLF(QStringLiteral("a\rb\r\nc\nd")), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(LFtoCRLF(QStringLiteral("a\nb\nc\nd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
    // An existing CR LF is not doubled, and a lone CR is left alone.
    EXPECT_EQ(LFtoCRLF(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\r\nb\rc"));
    const QString withNul = QStringLiteral("a\n") + QChar(0) + QStringLiteral("\r\nb");
    // The result ends before the NUL, so the NUL and the text behind it are dropped. HasCR misses
    // the CR for the same reason.
    EXPECT_EQ(CRLFtoLF(withNul), QStringLiteral("a\n"));
    EXPECT_TRUE(HasLF(withNul));
    EXPECT_FALSE(HasCR(withNul));
    EXPECT_FALSE(HasLF(QString(QChar(0)) + QStringLiteral("\n")));
}

TEST(PolyxIntl, CodePagesAndComparisons)
{
    EXPECT_EQ(StringToWideStringCP(932, QByteArray("\x82\xA0")), QString(QChar(0x3042)));
    EXPECT_EQ(WideStringToStringCP(1251, QString(QChar(0x0410))), QByteArray("\xC0"));
    EXPECT_EQ(WideStringToStringCP(0, QStringLiteral("\u20AC")), QByteArray("\x80")); // ANSI: 1252
    // The answer is 1252 even for 0x0411, whose table entry gives 932.
    EXPECT_EQ(PolyxSetThreadLocale(0x0411), 1252u);
    // Despite the name, the comparison is case-sensitive.
    EXPECT_FALSE(PolyxWideSameText(0x0409, QStringLiteral("abc"), QStringLiteral("ABC")));
    EXPECT_TRUE(PolyxWideSameText(0x0409, QStringLiteral("abc"), QStringLiteral("abc")));
    // Ordered by language, not by code: as plain numbers "B" (66) would come before "a" (97).
    EXPECT_LT(PolyxWideCompareStr(0x0409, QStringLiteral("a"), QStringLiteral("B")), 0);
    // Swedish sorts this letter behind z, so the locale argument really takes effect.
    EXPECT_GT(PolyxWideCompareStr(0x041D, QStringLiteral("\u00E4"), QStringLiteral("z")), 0);
    // The underlying comparison reports 2 for equal and 0 for failure, and 2 is subtracted to get
    // the usual sign; an unknown locale therefore gives -2.
    EXPECT_EQ(PolyxWideCompareStr(0x7777, QStringLiteral("a"), QStringLiteral("a")), -2);
    const char16_t a[] = u"abc";
    // Flag 1 ignores case. A length of -1 means the text runs to its NUL, so counted and
    // terminated texts can be mixed.
    EXPECT_EQ(PolyxCompareStringW(0x0409, 1, a, -1, u"ABC", 3), 2);
    EXPECT_EQ(PolyxCompareStringW(0x0409, 0, a, 2, u"ab", -1), 2);
}

} // namespace
