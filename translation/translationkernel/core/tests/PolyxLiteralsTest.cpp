// The literal codecs: tables of literals with their raw texts and of
// malformed literals with their error positions and messages.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxLiterals.h"

namespace {

// Tests the codecs between raw text and Pascal, C++ and RC string literals, in both directions.
// Each table pairs inputs with expected results, and the error tables add the position and message
// of the first fault. Positions count from 1, and failed decoding gives empty text. This helper
// turns the table entries into QString but stops at the first NUL, so cases with a NUL inside are
// rebuilt in the loops.
QString U(const char16_t* s) { return QString::fromUtf16(s); }

TEST(PascalLiterals, DecodeTable)
{
    // Codes above 65535 wrap instead of failing: 65600 - 65536 = 64 is "@", and $10041 leaves $41,
    // the letter A. Empty input counts as valid, so an empty result alone does not tell an error.
    const struct {
        const char16_t* literal;
        const char16_t* raw;
    } cases[] = {
        {u"'abc'", u"abc"},  {u"''", u""},         {u"'It''s'", u"It's"},  {u"'a'#13#10'b'", u"a\r\nb"},
        {u"#$41#66", u"AB"}, {u"#$4a#$4A", u"JJ"}, {u"#65600", u"@"}, // modulo 65536
        {u"#65601", u"A"},   {u"#$10041", u"A"},   {u"'x'#39's'", u"x's"}, {u"'\u00E4\u4E00'", u"\u00E4\u4E00"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U(c.literal).toStdString());
        EXPECT_EQ(PasStringToRaw(U(c.literal)), U(c.raw));
        // Both outputs start with wrong values, so success has to reset them and not just leave
        // them untouched.
        int pos = -1;
        QString msg = QStringLiteral("x");
        EXPECT_TRUE(IsValidPasString(U(c.literal), pos, msg));
        EXPECT_EQ(pos, 0);
        EXPECT_TRUE(msg.isEmpty());
    }
}

TEST(PascalLiterals, ErrorTable)
{
    // A fault at the end is reported one past the text: 'abc without its closing quote has 4
    // characters and gives 5. Blanks between the parts are not allowed, so 'a' 'b' fails at 4.
    const struct {
        const char16_t* literal;
        int pos;
        const QString* message;
    } cases[] = {
        {u"'abc", 5, &SInvalidCharacter},       {u"'a\rb'", 3, &SInvalidCharacter}, {u"'a\nb'", 3, &SInvalidCharacter},
        {u"'a\u0000b'", 3, &SInvalidCharacter}, {u"#", 2, &SNumberExpected},        {u"#$", 3, &SNumberExpected},
        {u"#$G1", 3, &SNumberExpected},         {u"'a'#x", 5, &SNumberExpected},    {u"'a' 'b'", 4, &SInvalidCharacter},
        {u"abc", 1, &SInvalidCharacter},
    };
    for (const auto& c : cases) {
        // Literals with an embedded NUL are built by hand.
        QString literal = U(c.literal);
        // The entry with the NUL arrives here as just 'a without a closing quote. No other row has
        // that text, so the comparison picks exactly this one.
        if (literal == QLatin1String("'a")) literal = QStringLiteral("'a") + QChar(0) + QStringLiteral("b'");
        SCOPED_TRACE(literal.toStdString());
        int pos = 0;
        QString msg;
        EXPECT_FALSE(IsValidPasString(literal, pos, msg));
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(msg, *c.message);
        EXPECT_TRUE(PasStringToRaw(literal).isEmpty());
        // The in-place form clears its argument on failure, so a caller that still needs the
        // literal must keep a copy.
        QString inPlace = literal;
        EXPECT_FALSE(TryPasStringToRaw(inPlace));
        EXPECT_TRUE(inPlace.isEmpty());
    }
}

TEST(PascalLiterals, EncodeTable)
{
    const struct {
        const char16_t* raw;
        const char16_t* literal;
    } cases[] = {
        {u"", u"''"},   {u"It's", u"'It'#39's'"}, {u"a\r\nb", u"'a'#13#10'b'"},
        {u"'", u"#39"}, {u"\u0001", u"#1"},       {u"\u00E4x", u"'\u00E4x'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RawToPasString(U(c.raw)), U(c.literal));
        EXPECT_EQ(PasStringToRaw(RawToPasString(U(c.raw))), U(c.raw));
    }
}

TEST(CLiterals, DecodeTable)
{
    // Adjacent literals are joined across white space. A \n gives CR LF, but \r\n gives a single
    // pair and not a second CR. Octal 177777 is 65535, the largest value that fits.
    const struct {
        const char16_t* literal;
        const char16_t* raw;
    } cases[] = {
        {u"\"ab\" \"cd\"", u"abcd"},
        {u"\"ab\"\t\r\n\"cd\"", u"abcd"},
        {u"\"a\\x41\"", u"aA"},
        {u"\"\\101\"", u"A"},
        {u"\"\\u00e4\\U4E00\"", u"\u00E4\u4E00"},
        {u"\"\\n\"", u"\r\n"}, // kept as the notes need it
        {u"\"\\r\\n\"", u"\r\n"},
        {u"\"\\r\"", u"\r"},
        {u"\"\\r\\t\"", u"\r\t"},
        {u"\"\\a\\b\\f\\t\\v\\\\\\'\\\"\"", u"\a\b\f\t\v\\'\""},
        {u"\"\\0\"", u"\u0000"},
        {u"\"\\xFFFF\"", u"\uFFFF"},
        {u"\"\\177777\"", u"\uFFFF"},
        {u"\"\"", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U(c.literal).toStdString());
        QString raw = U(c.raw);
        // The raw text of this case is one NUL, which U() turns into an empty string, so the
        // expected value is made by hand.
        if (QStringView(c.literal) == u"\"\\0\"") raw = QString(QChar(0));
        EXPECT_EQ(CPPStringToRaw(U(c.literal)), raw);
        EXPECT_EQ(RCStringToRaw(U(c.literal)), raw);
        EXPECT_TRUE(IsValidCPPString(U(c.literal)));
    }
}

TEST(CLiterals, ErrorTable)
{
    // Unlike the Pascal codes, a number that is too large is an error: hex 10000 and octal 200000
    // are both 65536, one too many, and are reported at 9, right behind the digits. Text that ends
    // within an escape counts as unterminated.
    const struct {
        const char16_t* literal;
        int pos;
        const QString* message;
    } cases[] = {
        {u"\"a\\q\"", 4, &SInvalidEscapeSequence},
        {u"\"\\xg\"", 4, &SInvalidEscapeSequence},
        {u"\"\\x10000\"", 9, &SNumericConstantTooLarge},
        {u"\"\\200000\"", 9, &SNumericConstantTooLarge},
        {u"\"abc", 5, &SUnterminatedString},
        {u"\"abc\\", 6, &SUnterminatedString},
        {u"\"\\x", 4, &SUnterminatedString},
        {u"\"a\" x \"b\"", 5, &SInvalidCharacter},
        {u"'a'", 1, &SInvalidCharacter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U(c.literal).toStdString());
        int pos = 0;
        QString msg;
        EXPECT_FALSE(IsValidCPPString(U(c.literal), pos, msg));
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(msg, *c.message);
        EXPECT_TRUE(CPPStringToRaw(U(c.literal)).isEmpty());
        QString inPlace = U(c.literal);
        EXPECT_FALSE(TryCPPStringToRaw(inPlace));
        EXPECT_TRUE(inPlace.isEmpty());
    }
}

TEST(CLiterals, EncodeTable)
{
    // The C++ form shortens CR LF to \n, while the RC form keeps both escapes. After \x1 a
    // following A would be read as another hex digit, so the literal is closed and reopened; g is
    // no hex digit and needs no split.
    const struct {
        const char16_t* raw;
        const char16_t* cpp;
        const char16_t* rc;
    } cases[] = {
        {u"a\r\nb", u"\"a\\nb\"", u"\"a\\r\\nb\""},
        {u"a\nb", u"\"a\\nb\"", u"\"a\\nb\""},
        {u"\u0001A", u"\"\\x1\"\"A\"", u"\"\\x1\"\"A\""},
        {u"\u0001g", u"\"\\x1g\"", u"\"\\x1g\""},
        {u"q\"\\", u"\"q\\\"\\\\\"", u"\"q\\\"\\\\\""},
        {u"\u00E4\u4E00", u"\"\u00E4\u4E00\"", u"\"\u00E4\u4E00\""},
        {u"\a\b\f\t\v\r", u"\"\\a\\b\\f\\t\\v\\r\"", u"\"\\a\\b\\f\\t\\v\\r\""},
        {u"", u"\"\"", u"\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U(c.raw).toStdString());
        EXPECT_EQ(RawToCPPString(U(c.raw)), U(c.cpp));
        EXPECT_EQ(RawToRCString(U(c.raw)), U(c.rc));
    }
    // Both decode back; a lone line feed comes back as CR LF.
    EXPECT_EQ(CPPStringToRaw(RawToCPPString(QStringLiteral("a\r\nb"))), QStringLiteral("a\r\nb"));
    EXPECT_EQ(CPPStringToRaw(RawToRCString(QStringLiteral("a\r\nb"))), QStringLiteral("a\r\nb"));
    // This direction is not symmetric: a lone LF is written as \n, and decoding always makes CR LF
    // of that.
    EXPECT_EQ(CPPStringToRaw(RawToRCString(QStringLiteral("a\nb"))), QStringLiteral("a\r\nb"));
    EXPECT_EQ(PasStringToCPPString(QStringLiteral("'It''s'#13#10")), QStringLiteral("\"It's\\n\""));
    EXPECT_EQ(CPPStringToPasString(QStringLiteral("\"It's\\n\"")), QStringLiteral("'It'#39's'#13#10"));
    // The digit 1 would extend \x0 to \x01, hence the split.
    EXPECT_EQ(RawToCPPString(QString(QChar(0)) + QStringLiteral("1")), QStringLiteral("\"\\x0\"\"1\""));
    // A lone CR before a CR LF pair keeps its own escape: nothing is lost.
    EXPECT_EQ(RawToCPPString(QStringLiteral("\r\r\n")), QStringLiteral("\"\\r\"\"\\n\""));
    // Without the split the C++ form would read \r\n, which decodes to one CR LF and loses the
    // first CR. The RC form needs none, as it writes \r\r\n.
    EXPECT_EQ(CPPStringToRaw(RawToCPPString(QStringLiteral("a\r\r\nb"))), QStringLiteral("a\r\r\nb"));
    EXPECT_EQ(CPPStringToRaw(RawToRCString(QStringLiteral("a\r\r\nb"))), QStringLiteral("a\r\r\nb"));
}

} // namespace
