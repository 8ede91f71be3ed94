// The style-sheet scanner: token codes and texts, names, numbers with
// units, functions, comments and the completion point.
#include "CSSFixture.h"

#include <climits>

namespace {
// Keeps its own text for each token, since the scanner's TokenStr changes with the next GetToken.
struct Tok {
    std::uint8_t token;
    QByteArray text;
};

// The tokens of the whole text, read to its end.
std::vector<Tok> scan(const QByteArray& Text)
{
    TextProducer producer(Text);
    TStyleSheetScanner s;
    s.SetBufferAndPoint(producer.get(), INT_MAX);
    std::vector<Tok> out;
    // The bound ends the loop even if the scanner never reports an end. The last entry is then not
    // ctEOF, which the tests checking the last token or the exact count notice.
    for (int guard = 0; guard < 1000; ++guard) {
        const std::uint8_t t = s.GetToken();
        // The ending token is stored as well, so the sizes checked below count it.
        out.push_back({t, s.TokenStr});
        if (t == ctEOF || t == ctKibitz) break;
    }
    return out;
}
} // namespace

TEST(CSSScannerTest, OneTokenAndItsText)
{
    // Only the first token of each text is compared. "1.2.3" must give the number "1.2", and what
    // the scanner makes of ".3" is left open.
    const struct {
        const char* text;
        std::uint8_t token;
        // The text TokenStr must hold, which isn't always the source text: '#', '@' and '!' are
        // dropped, a URL keeps only its function name, and the blank ending a hex escape goes.
        // Strings keep their quotes, functions their parenthesis, and letters their case, although
        // keywords and units are recognised in either case.
        const char* tokenText;
    } cases[] = {
        {"12px", ctLength, "12px"},
        {"12PX", ctLength, "12PX"},
        {"12foo", ctDimension, "12foo"},
        {"50%", ctPercentage, "50%"},
        {"1.5em", ctEms, "1.5em"},
        {"2ex", ctExs, "2ex"},
        {".5in", ctLength, ".5in"},
        {"90deg", ctAngle, "90deg"},
        {"1grad", ctAngle, "1grad"},
        {"3s", ctTime, "3s"},
        {"10ms", ctTime, "10ms"},
        {"4khz", ctFrequency, "4khz"},
        {"42", ctNumber, "42"},
        {"1.2.3", ctNumber, "1.2"},
        {"U+0025-00FF", ctUnicodeRange, "U+0025-00FF"},
        {"-->", ctCDC, "-->"},
        {"<!--", ctCDO, "<!--"},
        {"~=", ctIncludes, "~="},
        {"|=", ctDashMatch, "|="},
        {"'a\\'b'", ctString, "'a\\'b'"},
        {"\"x\ny\"", ctString, "\"x\ny\""},
        {"#fff", ctHash, "fff"},
        {"@import", ctImport, "import"},
        {"@PAGE", ctPage, "PAGE"},
        {"@media", ctMedia, "media"},
        {"@font-face", ctFontFace, "font-face"},
        {"@charset", ctCharset, "charset"},
        {"@keyframes", ctAtKeyword, "keyframes"},
        {"@", ctAtKeyword, ""},
        {"! important", ctImportant, "important"},
        {"!IMPORTANT", ctImportant, "IMPORTANT"},
        {"!x", '!', "x"},
        {"url(a b.png)", ctURI, "url"},
        {"URL(x)", ctURI, "URL"},
        {"rgb(", ctFunction, "rgb("},
        {"h1", ctIdent, "h1"},
        {"caf\xc3\xa9", ctIdent, "caf\xc3\xa9"},
        {"a\\31 b", ctIdent, "a\\31b"},
        {"a\\.b", ctIdent, "a\\.b"},
        {"x\\", ctIdent, "x\\"},
        {"-moz-box", ctIdent, "-moz-box"},
        {"--x", '-', "-"},
        {"-1px", '-', "-"},
        {"{", '{', "{"},
        {"_", '_', "_"},
    };
    for (const auto& c : cases) {
        const auto toks = scan(c.text);
        ASSERT_GE(toks.size(), 1u) << c.text;
        EXPECT_EQ(toks[0].token, c.token) << c.text;
        EXPECT_EQ(toks[0].text, QByteArray(c.tokenText)) << c.text;
    }
}

TEST(CSSScannerTest, NamesStopAtUnderscoreAndUrlTakesAllToItsParenthesis)
{
    auto toks = scan("a_b url(x;y) c");
    // The six are a, _, b, the URL, c and the end of file. The semicolon inside url() must not
    // come out as a token of its own.
    ASSERT_EQ(toks.size(), 6u);
    EXPECT_EQ(toks[0].text, "a");
    EXPECT_EQ(toks[1].token, '_');
    EXPECT_EQ(toks[2].text, "b");
    EXPECT_EQ(toks[3].token, ctURI);
    EXPECT_EQ(toks[4].text, "c");
    EXPECT_EQ(toks[5].token, ctEOF);
}

TEST(CSSScannerTest, CommentsAreSkippedAndLinesCounted)
{
    const QByteArray text = "a /* x\r\n y */ b\n\rc\r\nd";
    TextProducer producer(text);
    TStyleSheetScanner s;
    // One past the size, so that the scanner meets the end of the text before the completion point
    // and answers ctEOF, not ctKibitz.
    s.SetBufferAndPoint(producer.get(), int(text.size()) + 1);
    EXPECT_EQ(s.GetToken(), ctIdent);
    EXPECT_EQ(s.GetToken(), ctIdent);
    EXPECT_EQ(s.TokenStr, "b");
    EXPECT_EQ(s.LineNumber, 1);
    EXPECT_EQ(s.GetToken(), ctIdent);
    EXPECT_EQ(s.LineNumber, 2) << "LF CR is one line end";
    EXPECT_EQ(s.GetToken(), ctIdent);
    EXPECT_EQ(s.LineNumber, 3);
    EXPECT_EQ(s.GetToken(), ctEOF);
    // Asking again after the end is allowed and gives the same answer.
    EXPECT_EQ(s.GetToken(), ctEOF);
}

TEST(CSSScannerTest, TheCompletionPointAnswersOneForEverFromThere)
{
    const QByteArray text = "h1 { col|or: red }";
    // Splits the marked text into the text without the bar and the offset of the bar: "h1 { color:
    // red }" and 8, which lies inside "color" (offsets 5 to 9).
    auto [t, caret] = withCaret(text);
    TextProducer producer(t);
    TStyleSheetScanner s;
    s.SetBufferAndPoint(producer.get(), caret);
    EXPECT_EQ(s.GetToken(), ctIdent);
    EXPECT_EQ(s.GetToken(), '{');
    EXPECT_EQ(s.GetToken(), ctIdent) << "a token begun before the point is read whole";
    EXPECT_EQ(s.TokenStr, "color");
    // The colon behind "color" is never delivered: the next token would begin past the point, so
    // ctKibitz comes in its place, and keeps coming.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.GetToken(), ctKibitz);
}

TEST(CSSScannerTest, UnterminatedConstructsEndAtTheEndOfInput)
{
    // Each text breaks off inside a construct: a string, a comment, a URL, an escape in a string
    // and an escape in a name.
    for (const char* text : {"'abc", "/* abc", "url(abc", "\"a\\", "x\\"}) {
        const auto toks = scan(text);
        EXPECT_EQ(toks.back().token, ctEOF) << text;
        // At most one token and the end of file: the open construct is taken as a whole and not
        // split up. A comment gives no token, so there the end may stand alone.
        EXPECT_LE(toks.size(), 2u) << text;
    }
}

TEST(CSSScannerTest, TokensSpanTheProducersFills)
{
    // A string longer than a fill, and a run without blanks at a fill end.
    QByteArray text = "a '" + QByteArray(TMLBufferProducer::BufferSize + 100, 'x') + "' b ";
    // A run of two fills' length has to cross a fill boundary wherever it starts, so the name must
    // be put together from several fills.
    text += QByteArray(TMLBufferProducer::BufferSize * 2, 'y') + " c";
    const auto toks = scan(text);
    ASSERT_EQ(toks.size(), 6u);
    EXPECT_EQ(toks[1].token, ctString);
    // The 100 extra characters and the two quotes, which belong to the token text.
    EXPECT_EQ(toks[1].text.size(), TMLBufferProducer::BufferSize + 102);
    EXPECT_EQ(toks[2].text, "b");
    EXPECT_EQ(toks[3].text.size(), TMLBufferProducer::BufferSize * 2);
    EXPECT_EQ(toks[4].text, "c");
}

TEST(CSSScannerTest, DisplayTexts)
{
    EXPECT_EQ(TStyleSheetScanner::TokenToStr(ctEOF), "End of file");
    // The completion point has no readable name; its display text is the single character with
    // code 1.
    EXPECT_EQ(TStyleSheetScanner::TokenToStr(ctKibitz), QString(QChar(1)));
    EXPECT_EQ(TStyleSheetScanner::TokenToStr(ctCDO), "Open SGML Comment");
    EXPECT_EQ(TStyleSheetScanner::TokenToStr(ctDashMatch), "dash match");
    EXPECT_EQ(TStyleSheetScanner::TokenToStr(ctIdent), sIdentifier);
    EXPECT_EQ(TStyleSheetScanner::TokenToStr(ctUnicodeRange), "unicode range");
    // A plain character is its own token code, so its display text is the character itself.
    EXPECT_EQ(TStyleSheetScanner::TokenToStr(';'), ";");
    // TokenClass is indexed with the codes GetToken returns, named tokens and plain characters
    // alike. Both ways of ending the input, ctEOF and ctKibitz, must share one class.
    EXPECT_EQ(TokenClass[ctEOF], 4);
    EXPECT_EQ(TokenClass[ctKibitz], 4);
    EXPECT_EQ(TokenClass[';'], 1);
    EXPECT_EQ(TokenClass['}'], 2);
    EXPECT_EQ(TokenClass['m'], 0);
}
