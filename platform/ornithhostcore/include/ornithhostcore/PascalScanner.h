// The host's Pascal tokenizer: identifiers and keywords, numbers, string and
// character literals, comments, compiler directives and symbols, each with
// its line, column and character offset.  Directives ("{$...}", "(*$...*)")
// are tokens the caller steps over; nothing is preprocessed.
#pragma once

#include "ornithhostcore/Export.h"

#include <QString>
#include <QStringView>

#include <cstdint>

// Token kinds.  A token of one character that starts no other kind carries
// the character's code as its kind (")" is 41, "." is 46, ";" is 59); the
// named kinds lie below 32, where no such token can fall (control
// characters are white space to the scanner).
enum TPascalTokenKind : int {
    ptkEnd = 0,        // the end of the text
    ptkIdentifier = 2, // an identifier or a keyword ("&name" is never a keyword)
    ptkNumber = 3,     // decimal, real, "$" hex, "&" octal and "%" binary numbers
    ptkString = 4,     // a quoted literal ('it''s') or a character code (#13, #$0D)
    ptkComment = 5,    // "{...}", "(*...*)" and "//..." (only when comments are reported)
    ptkDirective = 6,  // "{$...}" and "(*$...*)"
    ptkSymbol2 = 7,    // ":=", "..", "<=", ">=", "<>", "><", "**", "+=", "-=", "*=", "/=", "(.", ".)"
};

struct TPascalToken {
    int Kind = ptkEnd;
    int Line = 1;           // 1-based
    int Column = 0;         // 0-based, in characters from the start of the line
    qsizetype Position = 0; // character offset of the first character
    qsizetype Length = 0;
    uint32_t Hash = 0;         // of an identifier's text without regard to case
    bool Escaped = false;      // an identifier written "&name"
    bool Unterminated = false; // a comment, directive or string that the text or line cut short
};

class ORNITHHOSTCORE_EXPORT TPascalScanner {
public:
    TPascalScanner() = default;
    explicit TPascalScanner(const QString& Text, bool ReportComments = false);

    // Starts over on Text at its first character.
    void Start(const QString& Text, bool ReportComments = false);
    // Moves to the character offset Position (clamped to the text), line and
    // column following; the token there is read by the next call of Next.
    void SkipTo(qsizetype Position);
    // Moves to Position, which lies on line Line starting at LineStart,
    // without counting lines from the start (the caller knows them).
    void StartAt(qsizetype Position, int Line, qsizetype LineStart);
    // Stops: the text is dropped, the current token becomes the end.
    void Stop();

    // Reads the next token and returns it; at the end of the text every call
    // returns an end token.
    const TPascalToken& Next();
    const TPascalToken& Current() const { return FToken; }
    // The line and column the scanner has reached (after the current token).
    int Line() const { return FLine; }
    int Column() const { return int(FPos - FLineStart); }
    qsizetype Position() const { return FPos; }

    const QString& Text() const { return FText; }
    QStringView TokenText(const TPascalToken& Token) const;
    QStringView TokenText() const { return TokenText(FToken); }
    // A directive's name in upper case ("IFDEF", "I", "MODE"); empty for other tokens.
    QString DirectiveName(const TPascalToken& Token) const;

    // True when Token is an identifier spelled as Keyword, without regard to case.
    bool IsKeyword(const TPascalToken& Token, QStringView Keyword) const;
    bool IsKeyword(QStringView Keyword) const { return IsKeyword(FToken, Keyword); }

    // The hash of an identifier, the same for every spelling in upper and lower case.
    static uint32_t HashOf(QStringView Identifier);
    // True for the reserved words of the language (which never name anything).
    static bool IsReservedWord(QStringView Word);

private:
    void SkipBlanks();
    void ReadBlockComment(TPascalToken& Tok, QChar Open);
    void ReadString(TPascalToken& Tok);
    void ReadNumber(TPascalToken& Tok);
    void ReadIdentifier(TPascalToken& Tok);
    void StepLineBreak();
    void CountLines(qsizetype From, qsizetype To);

    QString FText;
    qsizetype FPos = 0;
    qsizetype FLineStart = 0;
    int FLine = 1;
    bool FReportComments = false;
    TPascalToken FToken;
};
