// The classic explorer's script scanner and its small text routines.
//
// TScanner walks an 8-bit (ANSI) text with 1-based positions: it splits SQL
// scripts into statements (a statement delimiter character, or a line that
// holds only the line delimiter, such as "GO"), steps over quoted strings
// (with an escape character or doubled quotes) and configurable comments,
// and reads tokens.  It is the classic explorer's own class; the host's code
// scanner is another.  The list and name routines work on Unicode strings.
#pragma once

#include "classicdbbrowser/Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <bitset>

namespace ExplMisc {

using TCharSet = std::bitset<256>;

// A set of the given characters.
CLASSICDBBROWSER_EXPORT TCharSet CharSet(const QByteArray& chars);

inline const QString SErrorMissingStringAt = QStringLiteral("A closing %1 is missing after character %2");

class CLASSICDBBROWSER_EXPORT TScanner {
public:
    TScanner() = default;

    const QByteArray& Text() const { return text_; }
    // Stores the text and moves to its first character.
    void SetText(const QByteArray& text);
    int Location() const { return location_; }
    void SetLocation(int location) { location_ = location; }
    const QByteArray& LineDelimit() const { return lineDelimit_; }
    void SetLineDelimit(const QByteArray& delimit) { lineDelimit_ = delimit; }
    char StmtDelimit() const { return stmtDelimit_; }
    void SetStmtDelimit(char c) { stmtDelimit_ = c; }
    char Escape() const { return escape_; }
    void SetEscape(char c) { escape_ = c; }
    bool EscapeQuote() const { return escapeQuote_; }
    void SetEscapeQuote(bool on) { escapeQuote_ = on; }
    // Comment definitions, one "start,end" a line; an empty end runs to the
    // end of the line.
    const QStringList& Comments() const { return comments_; }
    void SetComments(const QStringList& comments);

    bool Within(int offset = 0) const;
    bool IsChars(int offset, const TCharSet& set) const;
    bool IsChar(int offset, char c) const;
    bool MatchChars(const TCharSet& set);
    bool IsEscaped() const;
    bool IsQuoted() const;
    bool IsLineEnd(int offset) const;
    void Previous() { --location_; }
    void Next() { ++location_; }
    char GetChar(bool advance);
    int CommentType() const;

    void ScanQuoted();
    void ScanComment(int index);
    void ScanUntil(const TCharSet& set);
    QByteArray GetText(const TCharSet& endSet);
    QByteArray GetToken(const TCharSet& endSet);
    QByteArray GetQuoted();
    // The next statement, trimmed; after the last one Location is -1.
    QByteArray GetStmt();

private:
    char at(int offset) const { return text_.at(location_ - 1 + offset); }

    int location_ = 1;
    QByteArray lineDelimit_;
    QByteArray text_;
    char escape_ = 0;
    char stmtDelimit_ = 0;
    bool escapeQuote_ = false;
    QStringList comments_;
    QList<QByteArray> commentStarts_;
    QList<QByteArray> commentEnds_;
};

// Each piece of the text between characters of the set, in order; empty
// pieces count, except after a delimiter at the very end.
CLASSICDBBROWSER_EXPORT QStringList DelimList(const QString& text, const QString& delimiters);
CLASSICDBBROWSER_EXPORT QString UnDelimList(const QStringList& list, QChar delimiter);
// The first index whose entry equals the text without regard to case, or -1.
CLASSICDBBROWSER_EXPORT int FindString(const QString& text, const QStringList& entries);
// FindString, raising "Mapping error: <text> not found in AnsiString list".
CLASSICDBBROWSER_EXPORT int StringOrd(const QString& text, const QStringList& entries);
// "#32" and "#$20" give the space; "'x'" gives x; "" gives #0.
CLASSICDBBROWSER_EXPORT QChar StrToChar(const QString& text);
// "#0", "#9", "#32"; characters above the space as themselves.
CLASSICDBBROWSER_EXPORT QString CharToStr(QChar c);
CLASSICDBBROWSER_EXPORT QString DQuote(const QString& text);
CLASSICDBBROWSER_EXPORT QString DeDQuote(const QString& text);
CLASSICDBBROWSER_EXPORT QString LeftOfFirst(const QString& text, QChar c);
CLASSICDBBROWSER_EXPORT QString RightOfFirst(const QString& text, QChar c);
CLASSICDBBROWSER_EXPORT QString LeftOfLast(const QString& text, QChar c);
CLASSICDBBROWSER_EXPORT QString RightOfLast(const QString& text, QChar c);
inline QString NameOf(const QString& text) { return LeftOfFirst(text, QLatin1Char('=')); }
inline QString ValueOf(const QString& text) { return RightOfFirst(text, QLatin1Char('=')); }
inline QString TableOf(const QString& text) { return LeftOfLast(text, QLatin1Char('.')); }
inline QString ColumnOf(const QString& text) { return RightOfLast(text, QLatin1Char('.')); }
inline QString ArgOf(const QString& text) { return LeftOfFirst(text, QLatin1Char(':')); }
// ArgOf the text; the text keeps what follows the first ":" (empty without one).
CLASSICDBBROWSER_EXPORT QString NextArgOf(QString& text);
// The text at the 1-based position starts with the pattern (letters a to z
// equal to their capitals when ignoreCase).
CLASSICDBBROWSER_EXPORT bool Match(const QByteArray& pattern, const QByteArray& text, int position, bool ignoreCase);

} // namespace ExplMisc
