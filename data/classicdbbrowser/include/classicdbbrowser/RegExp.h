// The classic explorer's regular expressions over 8-bit (ANSI) texts.
//
// Syntax: branches separated by "|"; pieces are atoms with an optional "*",
// "+" or "?"; atoms are groups "(...)" (at most nine, numbered by their
// opening parenthesis), "^" and "$" (start and end of the whole text, not of
// lines), "." (any character, line breaks included), sets "[...]" and
// "[^...]", "\w" (WordChars), "\_" (BlankChars), a backslash with any other
// character (that character), and runs of other characters.  The first
// match from the left wins; among alternatives the first that leads to a
// whole match wins; a group that matched several times reports its last
// iteration.  Texts and patterns end at their first zero character.
//
// Case-insensitive expressions upper-case the pattern and a copy of the
// text by the ANSI code page (one byte for one byte); offsets refer to the
// text as given.  The classes are used as given.
//
// Matching backtracks with a bounded depth: a pattern whose backtracking
// would nest deeper than MaxMatchDepth runs (a repeated group over a long
// text) raises EREError instead of exhausting the stack.
#pragma once

#include "classicdbbrowser/Export.h"
#include "rtl/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <bitset>
#include <memory>

namespace ReConst {
inline const QString SErrorTooManySubExps = QStringLiteral("Too many sub-expressions");
inline const QString SErrorUnmatchedParens = QStringLiteral("Unmatched \"(\"");
inline const QString SErrorInvalidRepeat = QStringLiteral("Invalid use of a repeat");
inline const QString SErrorNestedRepeat = QStringLiteral("Nested repeats not allowed");
inline const QString SErrorInvalidRange = QStringLiteral("Invalid range specifier");
inline const QString SErrorUnmatchedBracket = QStringLiteral("Unmatched \"[\"");
inline const QString SErrorTrailingBackslash = QStringLiteral("Trailing \"\\\" not allowed");
inline const QString SErrorInternal = QStringLiteral("*** internal RE error ***");
inline const QString SErrorNotFound = QStringLiteral("No match found for regular expression");
inline const QString SErrorInvalidParameter = QStringLiteral("Invalid parameter");
inline const QString SErrorOutOfMemory = QStringLiteral("Out of memory");
// Backtracking nested deeper than the matcher allows.
inline const QString SErrorTooDeep = QStringLiteral("Regular expression too complex for the text");
} // namespace ReConst

namespace RegExp {

class CLASSICDBBROWSER_EXPORT EREError : public Exception {
public:
    explicit EREError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EREError"); }
};

[[noreturn]] CLASSICDBBROWSER_EXPORT void REError(const QString& message);

enum TREOption { reCaseInsensitive = 1, reAutoMatch = 2 };
using TREOptions = int; // a set of TREOption bits
enum TIsMatch { imUnknown, imNo, imYes };
using TCharSet = std::bitset<256>;

// How deep backtracking may nest before a match raises EREError.
inline constexpr int MaxMatchDepth = 4000;

class TCompiledRE;

class CLASSICDBBROWSER_EXPORT TRegularExpression {
public:
    // CreateRE: stores the options, then sets the pattern.
    explicit TRegularExpression(const QByteArray& pattern = QByteArray(), TREOptions options = 0);
    ~TRegularExpression();
    TRegularExpression(const TRegularExpression&) = delete;
    TRegularExpression& operator=(const TRegularExpression&) = delete;

    const QByteArray& Pattern() const { return pattern_; }
    void SetPattern(const QByteArray& pattern);
    const QByteArray& Text() const { return text_; }
    void SetText(const QByteArray& text);
    TREOptions Options() const { return options_; }
    void SetREOptions(TREOptions options);
    // Index 0: BlankChars, index 1: WordChars.
    const TCharSet& GetCharSet(int index) const { return charSets_[std::size_t(index)]; }
    void SetCharSet(int index, const TCharSet& set);
    const TCharSet& BlankChars() const { return charSets_[0]; }
    void SetBlankChars(const TCharSet& set) { SetCharSet(0, set); }
    const TCharSet& WordChars() const { return charSets_[1]; }
    void SetWordChars(const TCharSet& set) { SetCharSet(1, set); }
    int CharCount(int index) const { return charCounts_[std::size_t(index)]; }

    void Compile();
    void UnCompile();
    bool Compiled() const { return compiled_ != nullptr; }
    bool Match(const QByteArray& text);
    bool IsMatch();
    int MatchCount();
    QByteArray GetMatch(int n);
    // The offset of sub-match n in Text; -1 for a group that took no part.
    int GetMatchPos(int n);
    int GetMatchLen(int n);
    void SetMatch(int n, const QByteArray& text);

private:
    friend class TCompiledRE;
    void clearMatches();
    void checkMatch(int n);

    QByteArray pattern_;
    QByteArray text_;
    TREOptions options_ = 0;
    std::array<int, 2> charCounts_{0, 0};
    std::array<TCharSet, 2> charSets_;
    TIsMatch isMatch_ = imUnknown;
    int matchCount_ = 1;
    std::array<int, 10> starts_{};
    std::array<int, 10> ends_{};
    std::unique_ptr<TCompiledRE> compiled_;
};

} // namespace RegExp
