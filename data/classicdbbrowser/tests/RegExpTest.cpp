/*
 * Checks the regular expression class with tables of patterns, texts and expected results: error
 * messages when compiling, positions and lengths when matching, character classes, replacing of
 * sub-matches and very long texts. A pattern is compiled explicitly or by the first match, and the
 * results are then read by group number, with 0 for the whole match. Positions are byte offsets,
 * since patterns and texts are byte arrays. Where PCRE2 is available, the last test compares both
 * engines on the syntax they share.
 */
#include "classicdbbrowser/RegExp.h"

#include "kxtest/QtPrinters.h"
#include "rtl/CodePages.h"

#include <gtest/gtest.h>

#ifdef KX_HAVE_PCRE2
// The header needs this before it is included, because it picks the function variants by it. 8
// means byte units, which fits QByteArray.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

using namespace RegExp;

namespace {

// Returns the message of the compile error, or a marker that equals no message, so both outcomes
// can be compared as text.
QString compileError(const QByteArray& pattern, TREOptions options = 0)
{
    try {
        TRegularExpression re(pattern, options);
        re.Compile();
    } catch (const EREError& e) {
        return e.Message();
    }
    return QStringLiteral("<compiled>");
}

TEST(RegExpTest, ErrorTable)
{
    struct Case {
        const char* pattern;
        const char* message;
    };
    // Nine groups are the limit, so the tenth fails. "*" and "+" are refused on a group that can
    // match nothing, such as (a*) or (a|b?), because the repeat could go on without using up any
    // text. "?" tries the group only once, so (a*)? compiles.
    const Case cases[] = {
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "Too many sub-expressions"},
        {"(ab", "Unmatched \"(\""},
        {"ab)", "Unmatched \"(\""},
        {"*a", "Invalid use of a repeat"},
        {"a|*b", "Invalid use of a repeat"},
        {"(*a)", "Invalid use of a repeat"},
        {"(a*)*", "Invalid use of a repeat"},
        {"(a|b?)+", "Invalid use of a repeat"},
        {"^*", "Invalid use of a repeat"},
        {"a**", "Nested repeats not allowed"},
        {"a+?", "Nested repeats not allowed"},
        {"[z-a]", "Invalid range specifier"},
        {"[ab", "Unmatched \"[\""},
        {"ab\\", "Trailing \"\\\" not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(compileError(c.pattern), c.message);
    }
    EXPECT_EQ(compileError("(a*)?"), "<compiled>");
    EXPECT_EQ(compileError("(a)(b)(c)(d)(e)(f)(g)(h)(i)"), "<compiled>");
    // A range from Z to a becomes Z to A when upper-cased.
    EXPECT_EQ(compileError("[Z-a]", reCaseInsensitive), "Invalid range specifier");
    // As plain bytes the range is valid: 'Z' is 90 and 'a' is 97.
    EXPECT_EQ(compileError("[Z-a]"), "<compiled>");
}

struct MatchCase {
    const char* pattern;
    QByteArray text;
    bool matches;
    int pos0, len0; // sub-match 0
    int pos1, len1; // sub-match 1 when the pattern has a group
};

TEST(RegExpTest, MatchingRules)
{
    // In the CHECK row the match starts at 2 and covers "CHECK (a > 0)", 13 bytes. The group
    // starts after "CHECK (", at 2 + 7 = 9, and "a > 0" is 5 long. A group that takes no part, as
    // in (x)?y, has position -1 and length 0.
    const MatchCase cases[] = {
        {"a|ab", "ab", true, 0, 1, -1, 0}, // the first alternative wins
        {"(a)*", "aaa", true, 0, 3, 2, 1}, // the last iteration
        {"abc*", "ab", true, 0, 2, -1, 0}, // "*" applies to c alone
        {"abc*", "abccc", true, 0, 5, -1, 0},
        {"^b", "a\nb", false, 0, 0, -1, 0}, // anchors are the whole text
        {"a$", "a\n", false, 0, 0, -1, 0},
        {"a.b", "a\nb", true, 0, 3, -1, 0},               // "." matches a line feed
        {"b", QByteArray("a\0b", 3), false, 0, 0, -1, 0}, // the text ends at zero
        {"[]a]+", "x]a]", true, 1, 3, -1, 0},
        {"[a-]+", "x-a-", true, 1, 3, -1, 0},
        {"[^a-c]", "abcd", true, 3, 1, -1, 0},
        {"\\n", "\nn", true, 1, 1, -1, 0}, // the letter n
        {"x*", "", true, 0, 0, -1, 0},
        {"x*", "abc", true, 0, 0, -1, 0},
        {"a{2}", "a{2}", true, 0, 4, -1, 0}, // braces are literals
        {"(b+)", "abbbc", true, 1, 3, 1, 3},
        {"(a|b)c", "xbc", true, 1, 2, 1, 1},
        {"CHECK *\\((.*)\\)", "x CHECK (a > 0) y", true, 2, 13, 9, 5},
        {"(x)?y", "y", true, 0, 1, -1, 0},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        TRegularExpression re(c.pattern);
        ASSERT_EQ(re.Match(c.text), c.matches);
        // Without a match there are no positions to read, and asking for them would raise.
        if (!c.matches) continue;
        EXPECT_EQ(re.GetMatchPos(0), c.pos0);
        EXPECT_EQ(re.GetMatchLen(0), c.len0);
        if (re.MatchCount() > 1) {
            EXPECT_EQ(re.GetMatchPos(1), c.pos1);
            EXPECT_EQ(re.GetMatchLen(1), c.len1);
        }
    }
}

TEST(RegExpTest, ClassesAndCaseInsensitivity)
{
    TRegularExpression word("\\w");
    // The default word class takes in a tab but no space, carriage return or line feed. The blank
    // class below is the other way round for the tab: it matches the space only.
    EXPECT_TRUE(word.Match("\t"));
    EXPECT_FALSE(word.Match(" \r\n"));
    TRegularExpression blank("\\_");
    EXPECT_FALSE(blank.Match("\t"));
    EXPECT_TRUE(blank.Match("a b"));
    EXPECT_EQ(blank.GetMatchPos(0), 1);
    TCharSet digits;
    for (char c = '0'; c <= '9'; ++c) digits.set(static_cast<unsigned char>(c));
    word.SetWordChars(digits);
    // The ten digits replace the default set and are not added to it, so "ab7" now matches first
    // at 2.
    EXPECT_EQ(word.CharCount(1), 10);
    EXPECT_FALSE(word.Compiled()); // changing a class discards the program
    EXPECT_TRUE(word.Match("ab7"));
    EXPECT_EQ(word.GetMatchPos(0), 2);
    TRegularExpression upperW("\\W+", reCaseInsensitive); // \W is \w
    upperW.SetWordChars(digits);
    EXPECT_TRUE(upperW.Match("x12y"));
    EXPECT_EQ(upperW.GetMatch(0), "12");

    TRegularExpression ci("abc", reCaseInsensitive);
    ASSERT_TRUE(ci.Match("xAbCx"));
    EXPECT_EQ(ci.GetMatchPos(0), 1);
    EXPECT_EQ(ci.GetMatchLen(0), 3);
    EXPECT_EQ(ci.GetMatch(0), "AbC");
    // ANSI upper-casing in the code page: e-acute meets E-acute.
    TRegularExpression accented(kx::toAnsi(QStringLiteral("caf\u00e9")), reCaseInsensitive);
    EXPECT_TRUE(accented.Match(kx::toAnsi(QStringLiteral("CAF\u00c9"))));
    TRegularExpression plain(kx::toAnsi(QStringLiteral("caf\u00e9")));
    EXPECT_FALSE(plain.Match(kx::toAnsi(QStringLiteral("CAF\u00c9"))));

    // A required run found from the end, one case of its first letter only,
    // far from the end (across the search's blocks), or behind a zero byte.
    struct Case {
        QByteArray text;
        bool found;
        int pos;
    };
    // The long filler keeps the wanted run far from the start or the end of the text. "not nul"
    // followed later by more n's offers many beginnings but never the whole run, and must not be
    // found.
    const QByteArray filler(70000, 'x');
    const Case cases[] = {
        {"not null" + filler, true, 0},
        {"Not null" + filler + "n", true, 0},
        {filler + "NoT nUlL" + filler, true, 70000},
        {"not nul" + filler + "nnn", false, -1},
        {filler + '\0' + "not null", false, -1},
    };
    TRegularExpression notNull(".*NOT NULL.*", reCaseInsensitive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(10).toStdString());
        EXPECT_EQ(notNull.Match(c.text), c.found);
        if (c.found) {
            // A match of the pattern with ".*" in front starts before the run, so a second
            // expression without it is needed to get the position of the run itself.
            TRegularExpression run("NOT NULL", reCaseInsensitive);
            ASSERT_TRUE(run.Match(c.text));
            EXPECT_EQ(run.GetMatchPos(0), c.pos);
        }
    }
}

TEST(RegExpTest, SubMatchOperationsAndLifecycle)
{
    TRegularExpression re("(b+)");
    re.SetText("abbbc");
    EXPECT_EQ(re.MatchCount(), 2);
    // Replacing group 1 changes the text from "abbbc" to "aXc". The stored lengths follow, so
    // groups 0 and 1 both read "X" without a new match.
    re.SetMatch(1, "X");
    EXPECT_EQ(re.Text(), "aXc");
    EXPECT_EQ(re.GetMatch(0), "X");
    EXPECT_EQ(re.GetMatch(1), "X");
    // The pattern has one group, so 1 is the highest valid number.
    EXPECT_THROW(re.GetMatch(2), EREError);
    try {
        re.GetMatch(2);
    } catch (const EREError& e) {
        EXPECT_EQ(e.Message(), "No match found for regular expression");
    }
    re.SetText("ccc");
    EXPECT_FALSE(re.IsMatch());
    EXPECT_THROW(re.GetMatchPos(0), EREError);

    // Auto-match: every change matches again at once.
    TRegularExpression automatic("a(b)", reAutoMatch);
    automatic.SetText("xab");
    EXPECT_TRUE(automatic.IsMatch());
    // The replacement gives "xaBB", and the match that follows at once fails because "b" does not
    // match "B".
    automatic.SetMatch(1, "BB");
    EXPECT_EQ(automatic.Text(), "xaBB");
    EXPECT_FALSE(automatic.IsMatch());
    // In this mode SetPattern compiles at once, so the error comes from the setter and not from a
    // later Match.
    EXPECT_THROW(automatic.SetPattern("(("), EREError);

    // A failed compile leaves no program and fails again on the next use.
    TRegularExpression bad("a(");
    EXPECT_THROW(bad.Compile(), EREError);
    EXPECT_FALSE(bad.Compiled());
    EXPECT_THROW(bad.Match("a"), EREError);
    EXPECT_FALSE(bad.Compiled());
    // A new pattern makes the object usable again after the failure.
    bad.SetPattern("a");
    EXPECT_TRUE(bad.Match("a"));
}

TEST(RegExpTest, DeepBacktrackingRaisesInsteadOfOverflowing)
{
    // Over a million letters: the repeated group needs another level of backtracking for each one
    // and reaches the limit, which has to end in an exception and not in a stack overflow.
    const QByteArray big = QByteArray(1 << 20, 'a') + "c";
    TRegularExpression re("(a|b)*c");
    EXPECT_THROW(re.Match(big), EREError);
    TRegularExpression simple("a*c");
    EXPECT_TRUE(simple.Match(big)); // simple repeats need no depth per character
    EXPECT_EQ(simple.GetMatchLen(0), big.size());
    TRegularExpression absent("(a|b)*d");
    EXPECT_FALSE(absent.Match(big)); // the required literal is missing: nothing is tried
    TRegularExpression group("(ab)+");
    EXPECT_TRUE(group.Match("xababab"));
    EXPECT_EQ(group.GetMatchLen(0), 6);
}

#ifdef KX_HAVE_PCRE2
// PCRE2 with the options mapped: "." matches a line feed, "$" only at the
// very end, caseless for the case-insensitive rows (ASCII texts).
struct PcreResult {
    bool matches = false;
    std::vector<int> starts, lens;
};

// Runs the same pattern and text through PCRE2 and returns the start and length of each group. A
// pattern that PCRE2 cannot compile gives the same result as one that does not match.
PcreResult pcreMatch(const QByteArray& pattern, const QByteArray& text, bool caseless)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    const uint32_t options = PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | (caseless ? PCRE2_CASELESS : 0);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                                     options, &error, &offset, nullptr);
    PcreResult result;
    if (!code) return result;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    const int rc =
        pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.constData()), PCRE2_SIZE(text.size()), 0, 0, data, nullptr);
    // A positive result means a match, a negative one no match or an error. Zero would mean too
    // little room for the groups, which cannot happen with match data created from the pattern.
    if (rc > 0) {
        result.matches = true;
        uint32_t groups = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        // The loop goes by the number of groups in the pattern, because the return value counts
        // only up to the last group that was set. Unset groups become -1 and 0, the form that the
        // class under test reports.
        for (uint32_t i = 0; i <= groups; ++i) {
            if (ov[2 * i] == PCRE2_UNSET) {
                result.starts.push_back(-1);
                result.lens.push_back(0);
            } else {
                // PCRE2 stores start and end offsets, so the length is their difference: 3 and 7
                // give position 3 and length 4.
                result.starts.push_back(int(ov[2 * i]));
                result.lens.push_back(int(ov[2 * i + 1] - ov[2 * i]));
            }
        }
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return result;
}
#endif

TEST(RegExpTest, AgreesWithPcre2OnTheSharedSubset)
{
#ifndef KX_HAVE_PCRE2
    GTEST_SKIP() << "PCRE2 (libpcre2-dev) is not installed: the differential table needs it";
#else
    struct Case {
        const char* pattern;
        const char* text;
        bool caseless;
    };
    // The rows keep to syntax that means the same in both engines, including groups that stay
    // unset: (a)(b)?(c) on "ac" must report group 2 as -1 and 0.
    const Case cases[] = {
        {"CHECK *\\((.*)\\)", "CONSTRAINT C1 CHECK (VALUE > 0 AND (VALUE < 10))", false},
        {"DEFAULT *(.*)", "INTEGER DEFAULT 42 NOT NULL", false},
        {".*NOT NULL.*", "VARCHAR(10) NOT NULL", false},
        {".*not null.*", "VARCHAR(10) NOT NULL", true},
        {"default *(.*)", "x Default 'a'", true},
        {"a|ab|abc", "abc", false},
        {"(a|ab)(c|bcd)", "abcd", false},
        {"(a+)(b*)", "xaaabbb", false},
        {"(ab|a)+b", "ababab", false},
        {"^(x|y)+$", "xyyx", false},
        {"^(x|y)+$", "xyzx", false},
        {"[0-9]+\\.[0-9]*", "v 12.5.1", false},
        {"[^ ]+ ", "word1 word2", false},
        {"(a)(b)?(c)", "ac", false},
        {"(a*)b", "aaab", false},
        {"x.*y", "x\ny\nz", false},
        {"[a-c]+", "ABCabc", true},
        {"(([a-z]+)[0-9])+", "ab1cd2!", false},
        {"a?b?c?$", "abcx", false},
        {"", "abc", false},
        {"(b|)c", "bc", false},
        {"((a)|b)+", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        const PcreResult peer = pcreMatch(c.pattern, c.text, c.caseless);
        TRegularExpression re(c.pattern, c.caseless ? reCaseInsensitive : 0);
        // Both sides must agree on whether there is a match before any position is read. The
        // number of groups is compared next, which keeps the index into the peer's vectors in
        // range.
        ASSERT_EQ(re.Match(c.text), peer.matches);
        if (!peer.matches) continue;
        ASSERT_EQ(re.MatchCount(), int(peer.starts.size()));
        for (int i = 0; i < re.MatchCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(re.GetMatchPos(i), peer.starts[std::size_t(i)]);
            EXPECT_EQ(re.GetMatchLen(i), peer.lens[std::size_t(i)]);
        }
    }
#endif
}

} // namespace
