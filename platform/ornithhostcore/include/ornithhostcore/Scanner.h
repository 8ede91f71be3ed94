// The host's code scanner base: a byte scanner over UTF-8 text.  It keeps the
// source pointer, the current token's start, kind and word hash; derived
// scanners read tokens in NextToken.  Positions count bytes from 1.  The text
// is held with a 0 byte after it: a scanner stops on a 0 byte and asks
// Refill whether text follows, so 0 bytes inside the text end no scan.
//
// TPascalScanner (PascalScanner.h) stays the Pascal tokenizer over QString;
// this base serves scanners that walk raw file bytes (comments, to-do files).
#pragma once

#include "ornithhostcore/Export.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

class ORNITHHOSTCORE_EXPORT TScanner {
public:
    TScanner() = default;
    virtual ~TScanner();
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;

    // Starts over on Text at its first byte, then calls ScannerStarted.
    // A QByteArray is shared, not copied.
    void StartScannerString(const QByteArray& Text);
    void StartScannerString(QByteArrayView Text) { StartScannerString(Text.toByteArray()); }
    // Drops the text: the current token becomes the end (kind 0).
    void StopScanner();

    // Reads the next token into the base's fields.
    virtual void NextToken() = 0;

    int TokenKind() const { return FTokenKind; }
    uint16_t WordHash() const { return FWordHash; }
    // The current token's 1-based byte position.
    int GetTokenPos() const { return int(FTokenStart - FText.constData()) + 1; }
    int GetTokenLength() const { return int(FSourcePtr - FTokenStart); }
    // The current token's bytes (from its start to the source pointer).
    QByteArrayView GetTokenIdent() const { return QByteArrayView(FTokenStart, FSourcePtr - FTokenStart); }
    // True when the current token's bytes spell Word, ASCII letters compared
    // without regard to case.
    bool TokenIdentEq(QByteArrayView Word) const;
    // Moves the source pointer and the token start to the 1-based byte
    // position Pos (clamped to the text and the place just past it).
    void SkipToPos(int Pos);

    const QByteArray& Text() const { return FText; }
    int TextLength() const { return int(FText.size()); }

protected:
    // Called at the end of StartScannerString; scanners read their first token here.
    virtual void ScannerStarted() {}
    // The source pointer rests on a 0 byte: true when text follows it (the 0
    // is a byte of the text), false at the end of the text.  A scanner over
    // a whole string has nothing more to load.
    bool Refill() const { return FSourcePtr < TextEnd(); }
    const char* TextEnd() const { return FText.constData() + FText.size(); }
    // The current token becomes the bytes from Start up to End, of that kind;
    // the source pointer moves to End.
    void SetToken(const char* Start, const char* End, int Kind)
    {
        FTokenStart = Start;
        FSourcePtr = End;
        FTokenKind = Kind;
    }

    const char* FSourcePtr = nullptr;
    const char* FTokenStart = nullptr;
    int FTokenKind = 0;
    uint16_t FWordHash = 0;

private:
    QByteArray FText;
};

// Walks the comments of Pascal source bytes: "{...}", "(*...*)" and "//..."
// (the line comment without its line break).  Directives ("{$...}",
// "(*$...*)") and quoted literals are stepped over; comments do not nest;
// an unterminated comment runs to the end.  Each NextToken gives a comment
// (kind 5) or the end (kind 0).
class ORNITHHOSTCORE_EXPORT TPascalCommentWalker : public TScanner {
public:
    enum : int { tkEnd = 0, tkComment = 5 };
    void NextToken() override;
};

// Walks the comments of C and C++ source bytes: "/*...*/" and "//..." (the
// line comment without its line break).  String and character literals are
// stepped over (a backslash escapes the next byte; a line break ends a
// literal cut short); comments do not nest; an unterminated comment runs to
// the end.  Each NextToken gives a comment (kind 5) or the end (kind 0).
class ORNITHHOSTCORE_EXPORT TCCommentWalker : public TScanner {
public:
    enum : int { tkEnd = 0, tkComment = 5 };
    void NextToken() override;
};
