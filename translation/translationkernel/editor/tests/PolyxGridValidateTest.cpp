// The checks of one translation against its original, without widgets:
// numbers, format specifiers, escapes, spaces in quotes, quotes, brackets
// and comments.  Questions are answered through the dialog script.
#include "translationkernel/PolyxGridValidate.h"

#include "translationkernel/PolyxConst.h"

#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/KernelTestSupport.h"

using kx::DialogScript;

namespace {

// The dialog script is static and outlives a test, so it is emptied on both sides of each one. An
// answer left queued would otherwise be given to the first question of the next test.
class GridValidateTest : public ::testing::Test {
protected:
    void SetUp() override { DialogScript::clear(); }
    void TearDown() override { DialogScript::clear(); }
};

struct NumericCase {
    const char* text;
    TNumericType expected;
};

} // namespace

// The whole text has to be a number: blanks around it are accepted (" 42 "), but a blank after the
// sign ("- 3") or trailing text ("42 apples", "1.5d") gives ntNone. The notation decides between
// the two number types, not the value, so "1E3" is ntFloat although it equals 1000.
TEST_F(GridValidateTest, NumericTypeOfTellsIntegersFloatsAndText)
{
    const std::vector<NumericCase> cases = {
        {"42", ntInteger}, {" 42 ", ntInteger}, {"-7", ntInteger},     {"-3.5", ntFloat},
        {"1E3", ntFloat},  {"2.5e-3", ntFloat}, {"42 apples", ntNone}, {"1.5d", ntNone},
        {"abc", ntNone},   {"", ntNone},        {"- 3", ntNone},       {"%d", ntNone},
    };
    for (const auto& c : cases) EXPECT_EQ(NumericTypeOf(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST_F(GridValidateTest, HasOpenAndCloseCharsWantsTwoCharactersAtLeast)
{
    EXPECT_TRUE(HasOpenAndCloseChars(QStringLiteral("[a]"), u'[', u']'));
    EXPECT_TRUE(HasOpenAndCloseChars(QStringLiteral("''"), u'\'', u'\''));
    // A lone quote is the first and the last character at once, so comparing both ends without
    // looking at the length would accept it.
    EXPECT_FALSE(HasOpenAndCloseChars(QStringLiteral("'"), u'\'', u'\''));
    EXPECT_FALSE(HasOpenAndCloseChars(QStringLiteral("[a"), u'[', u']'));
}

namespace {
struct LiteralCase {
    const char* text;
    char quote;
    bool escapes;
    bool autoQuote;
    // Points at the message constant itself; IsValidString reports a valid literal with an empty
    // string.
    const QString* error; // nullptr: valid
    const char* newString;
};
} // namespace

// A literal is a run of quoted pieces and # codes, and a code too large for an integer
// (#99999999999) fails like one without digits (#x). Auto-quoting wraps abc into 'abc', but
// repairs neither the half-quoted 'abc nor an empty text. With escapes on, \" stays inside the
// literal; with escapes off that quote ends it and the rest, b", is an error. The double-quoted
// literal takes no # code after it.
TEST_F(GridValidateTest, IsValidStringChecksLiterals)
{
    const std::vector<LiteralCase> cases = {
        {"'abc'", '\'', false, false, nullptr, "'abc'"},
        {"'ab'#13#10'cd'", '\'', false, false, nullptr, "'ab'#13#10'cd'"},
        {"'it''s'", '\'', false, false, nullptr, "'it''s'"},
        {"'abc' + x", '\'', false, true, &SValidateQuotesError, "'abc' + x"},
        {"abc", '\'', false, false, &SValidateQuotesError, "abc"},
        {"abc", '\'', false, true, nullptr, "'abc'"},
        {"'abc", '\'', false, true, &SValidateQuotesError, "'abc"},
        {"", '\'', false, true, &SValidateQuotesError, ""},
        {"'a'#x", '\'', false, false, &SValidateAsciiValueError, "'a'#x"},
        {"'a'#99999999999", '\'', false, false, &SValidateAsciiValueError, "'a'#99999999999"},
        {"\"a\\\"b\"", '"', true, false, nullptr, "\"a\\\"b\""},
        {"\"a\\\"b\"", '"', false, false, &SValidateQuotesError, "\"a\\\"b\""},
        {"\"a\"#13", '"', false, false, &SValidateQuotesError, "\"a\"#13"},
    };
    for (const auto& c : cases) {
        QString out;
        const QString error =
            IsValidString(QString::fromLatin1(c.text), QLatin1Char(c.quote), c.escapes, c.autoQuote, out);
        EXPECT_EQ(error, c.error ? *c.error : QString()) << c.text;
        // Checked on failing rows too: the output then has to hold the text as it was given, not
        // be left empty.
        EXPECT_EQ(out, QString::fromLatin1(c.newString)) << c.text;
    }
}

// Besides dropping the index ("1:"), the list lowers the type letter, so %D and %d compare equal.
// It keeps width and precision and skips the literal %%.
TEST_F(GridValidateTest, FormatSpecifierListsLeaveTheIndexOut)
{
    EXPECT_EQ(PolyxFormatSpecifierList(QStringLiteral("%s of %D")), (QStringList{"[%s]", "[%d]"}));
    EXPECT_EQ(PolyxFormatSpecifierList(QStringLiteral("%1:s and %10.2f, 100%%")), (QStringList{"[%s]", "[%10.2f]"}));
}

namespace {

struct EntryCase {
    const char* name;
    const char* orig;
    const char* curr;
    bool checkFormat;
    bool checkEscapes;
    char quote; // 0: none
    bool autoQuote;
    std::vector<TModalResult> answers; // to the questions, in order
    bool expected;
    // ValidateEntry changes the translation in place, and a change can remain even when the result
    // is false.
    const char* after;                  // the translation afterwards
    // Without a value the row demands that no dialog appears at all.
    std::optional<QString> lastMessage; // the last dialog's text, when one is expected
};

} // namespace

TEST_F(GridValidateTest, ValidateEntryRunsTheChecksInOrder)
{
    const QString numeric = QStringLiteral("Numeric type mismatch: Integer expected but '42.0' found.");
    // Only the set of specifiers is compared, so "%d von %s" passes for "%s of %d" without a
    // question, while a missing %d asks. Yes means ignore and lets the entry pass.
    const QString formats =
        QStringLiteral("Format specifiers do not match\r\n- Original string: [%s][%d]\r\n- Current string: [%s]\r\n\r\n"
                       "Do you want to ignore the problem?");
    // The leading bracket is the character being complained about; the message starts with it.
    const QString closing = QStringLiteral("] is either missing or incorrectly placed in string");
    // For spaces, Yes copies the original's count ("'xyz  '" becomes "'xyz '"), No keeps the
    // translation and goes on, and Cancel fails the entry. Leading spaces come first, so a Cancel
    // at the trailing question leaves the leading fix in place: "' xyz'". An empty translation of
    // a quoted original becomes '' even with auto-quoting off. Brackets are added only when the
    // translation has none: "Texte" becomes "[Texte]", but "Te]xte" is refused.
    const std::vector<EntryCase> cases = {
        {"integer wanted", "42", "42.0", false, false, 0, false, {}, false, "42.0", numeric},
        {"integer given", "42", "17", true, true, '\'', true, {}, true, "17", std::nullopt},
        {"float given", "1.5", "2E3", false, false, 0, false, {}, true, "2E3", std::nullopt},
        {"order free", "%s of %d", "%d von %s", true, false, 0, false, {}, true, "%d von %s", std::nullopt},
        {"count matters, No", "%s of %d", "%s von", true, false, 0, false, {mrNo}, false, "%s von", formats},
        {"count matters, Yes", "%s of %d", "%s von", true, false, 0, false, {mrYes}, true, "%s von", formats},
        {"format unchecked", "%s of %d", "%s von", false, false, 0, false, {}, true, "%s von", std::nullopt},
        {"bad escape", "'a\\n'", "'b\\q'", false, true, 0, false, {}, false, "'b\\q'", SValidateEscapeSequencesError},
        {"good escape", "'a\\n'", "'b\\n'", false, true, 0, false, {}, true, "'b\\n'", std::nullopt},
        {"escape at the end", "x", "ab\\", false, true, 0, false, {}, true, "ab\\", std::nullopt},
        {"escape before the end", "x", "a\\n", false, true, 0, false, {}, false, "a\\n", SValidateEscapeSequencesError},
        {"leading Yes",
         "'  abc'",
         "'xyz'",
         false,
         false,
         '\'',
         false,
         {mrYes},
         true,
         "'  xyz'",
         SValidateLeadingSpacesError},
        {"leading No",
         "'  abc'",
         "'xyz'",
         false,
         false,
         '\'',
         false,
         {mrNo},
         true,
         "'xyz'",
         SValidateLeadingSpacesError},
        {"leading Cancel",
         "'  abc'",
         "'xyz'",
         false,
         false,
         '\'',
         false,
         {mrCancel},
         false,
         "'xyz'",
         SValidateLeadingSpacesError},
        {"trailing Yes",
         "'abc '",
         "'xyz  '",
         false,
         false,
         '\'',
         false,
         {mrYes},
         true,
         "'xyz '",
         SValidateTrailingSpacesError},
        {"trailing Cancel keeps leading",
         "' abc '",
         "'xyz'",
         false,
         false,
         '\'',
         false,
         {mrYes, mrCancel},
         false,
         "' xyz'",
         SValidateTrailingSpacesError},
        {"auto quote on", "'Pascal'", "Paskal", false, false, '\'', true, {}, true, "'Paskal'", std::nullopt},
        {"auto quote off", "'Pascal'", "Paskal", false, false, '\'', false, {}, false, "Paskal", SValidateQuotesError},
        {"empty gets quotes", "'Pascal'", "", false, false, '\'', false, {}, true, "''", std::nullopt},
        {"unquoted original", "Pascal", "Paskal", false, false, '\'', false, {}, true, "Paskal", std::nullopt},
        {"bracket completed", "[Text]", "Texte", false, false, 0, false, {}, true, "[Texte]", std::nullopt},
        {"bracket misplaced", "[Text]", "Te]xte", false, false, 0, false, {}, false, "Te]xte", closing},
        {"opening named first",
         "(a)",
         "x(y)z",
         false,
         false,
         0,
         false,
         {},
         false,
         "x(y)z",
         QStringLiteral("( is either missing or incorrectly placed in string")},
        {"trimmed at the end", "{a}", " {b} ", false, false, 0, false, {}, true, "{b}", std::nullopt},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole table, so each row has to drop the answers and the dialog
        // log of the row before.
        DialogScript::clear();
        for (TModalResult r : c.answers) DialogScript::push(r);
        QString curr = QString::fromLatin1(c.curr);
        // A quote of 0 is passed as a null QChar, which turns the quote and space checks off.
        const bool ok = ValidateEntry(QString::fromLatin1(c.orig), curr, c.checkFormat, c.checkEscapes,
                                      c.quote ? QChar(QLatin1Char(c.quote)) : QChar(), c.autoQuote);
        EXPECT_EQ(ok, c.expected) << c.name;
        EXPECT_EQ(curr, QString::fromLatin1(c.after)) << c.name;
        // An answer still queued means the entry passed or failed before reaching the expected
        // question.
        EXPECT_EQ(DialogScript::pending(), 0) << c.name << ": a question was not asked";
        const auto asked = DialogScript::asked();
        if (c.lastMessage) {
            // Has to be an ASSERT: back() on an empty list is undefined, so the test stops here.
            ASSERT_FALSE(asked.isEmpty()) << c.name;
            EXPECT_EQ(asked.back().text, *c.lastMessage) << c.name;
        } else {
            // The streamed part is evaluated only on failure, when the list has an entry, so
            // front() is valid there.
            EXPECT_TRUE(asked.isEmpty()) << c.name << ": " << asked.front().text.toStdString();
        }
    }
}

TEST_F(GridValidateTest, ValidateCommentMatchesOpenersAndClosers)
{
    struct C {
        const char* orig;
        const char* comment;
        bool expected;
        std::optional<QString> message;
    };
    const std::vector<C> cases = {
        {"// note", "// Notiz", true, std::nullopt},         {"{ a }", "{ b }", true, std::nullopt},
        {"(* a *)", "(* b *)", true, std::nullopt},          {"/* a */", "/* b */ x", false, SValidateCommentClosing},
        {"/* a */", "// b", false, SValidateCommentOpening}, {"(* a *)", "(*)", false, SValidateCommentClosing},
        {"plain", "anything", false, std::nullopt},
    };
    for (const auto& c : cases) {
        DialogScript::clear();
        EXPECT_EQ(ValidateComment(QString::fromLatin1(c.orig), QString::fromLatin1(c.comment)), c.expected) << c.orig;
        const auto asked = DialogScript::asked();
        if (c.message) {
            ASSERT_EQ(asked.size(), 1) << c.orig;
            EXPECT_EQ(asked.front().text, *c.message);
        } else {
            EXPECT_TRUE(asked.isEmpty()) << c.orig;
        }
    }
}

// Kinds are compared, not values: True matches false in any case, and bracketed texts match
// whatever they contain, provided the brackets are the same pair. Quoted texts need the same quote
// and a valid literal on both sides, so 'x'#13 matches 'abc' but 'c'd matches nothing. Two plain
// texts have no kind in common and give false.
TEST_F(GridValidateTest, SameValueKindComparesNumbersBooleansBracketsAndQuotes)
{
    struct C {
        const char* first;
        const char* second;
        bool expected;
    };
    const std::vector<C> cases = {
        {"42", "7", true},
        {"42", "7.5", false},
        {"1.5", "2E3", true},
        {"True", "false", true},
        {"True", "1", false},
        {"[a]", "[b, c]", true},
        {"[a]", "(b)", false},
        {"{x}", "{}", true},
        {"'abc'", "'x'#13", true},
        {"'abc'", "\"x\"", false},
        {"'abc'", "42", false},
        {"\"a\\\"b\"", "\"c\"", true},
        {"\"a\\\"b\"", "'c'd", false},
        {"abc", "def", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PolyxSameValueKind(QString::fromLatin1(c.first), QString::fromLatin1(c.second)), c.expected)
            << c.first << " / " << c.second;
    EXPECT_TRUE(DialogScript::asked().isEmpty()); // asks nobody
}
