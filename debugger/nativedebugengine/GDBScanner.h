// The scanner of MI replies: the primitives the reply parser and the result
// readers use (characters, digits, words, names, C-strings, tuples, lists,
// values, fields found in any order, nested parses).
//
// Positions are 0-based here; the current character of a position past the
// end is the null character, which ends every scan.  Values are copies of
// part of the text.  Nothing here raises: an unterminated C-string, tuple or
// list gives an empty value and the scan goes on from where it stopped.  A
// C-string, tuple or list never runs past the end of its line, so one cut
// record cannot swallow the records after it.
#pragma once

#include "nativedebugengine/Export.h"

#include <QString>
#include <QStringView>

#include <cstdint>

class NATIVEDEBUGENGINE_EXPORT TGDBScanner {
public:
    TGDBScanner() = default;
    explicit TGDBScanner(const QString& Text) { Reset(Text); }

    void Reset(const QString& Text);

    QChar Current() const { return FCur; }
    bool AtEnd() const { return FPos >= FText.size(); }
    qsizetype Position() const { return FPos; }
    const QString& Text() const { return FText; }

    void Next();
    QChar Peek() const;
    // Advances past the next line feed (or to the end).
    void SkipLine();
    // The text from here through the line feed, consumed; empty when it
    // equals Marker.
    QString RestOfLine(const QString& Marker = QString());
    // As RestOfLine, but ends before an execution stop or a module/thread
    // notification that follows on the same line.
    QString RestOfLineStoppingAtNotifications(const QString& Marker = QString());
    QString Digits();
    QString Word();
    QString Name();
    QString CString();
    // The raw text between the braces or brackets (empty when unterminated).
    QString Tuple();
    QString List();
    QString Value();
    // The value of the result named Name, found in any order (see the .cpp).
    QString Field(QStringView Name);
    // True when a result named Name follows (in any order); nothing consumed.
    bool HasField(QStringView Name);

    // False when the last value read (C-string, tuple, list, or a field's
    // value) was unterminated or malformed; an absent field is not.
    bool LastValueOk() const { return FValueOk; }

    std::int32_t IntField(QStringView Name, std::int32_t Default = -1);
    std::uint64_t AddressField(QStringView Name, std::uint64_t Default = 0);

    // Values of a list, or results of a list or tuple, one at a time: at the
    // start of the (nested) text, or after a comma.
    bool NextValue(QString& Value);
    bool NextResult(QString& Name, QString& Value);

    // Parses Text (a tuple or list value) with this scanner and restores the
    // position afterwards; returns what Fn returns.
    template <class Fn>
    auto Nested(const QString& Text, Fn&& fn)
    {
        const QString savedText = FText;
        const qsizetype savedPos = FPos;
        Reset(Text);
        struct Restore {
            TGDBScanner* s;
            QString t;
            qsizetype p;
            ~Restore()
            {
                s->FText = t;
                s->SetPos(p);
            }
        } restore{this, savedText, savedPos};
        return fn(*this);
    }

    static std::int32_t ToInt(const QString& Text, std::int32_t Default = -1);
    static std::uint64_t ToAddress(const QString& Text, std::uint64_t Default = 0);

private:
    void SetPos(qsizetype p)
    {
        FPos = p;
        FCur = p < FText.size() ? FText.at(p) : QChar();
    }
    // Skips one value without copying it; false when it was malformed.
    bool SkipValue();
    bool SkipCString();
    bool SkipGroup(char16_t Open, char16_t Close);
    // Reads the name of the result at the current position without moving.
    qsizetype NameEnd() const;

    QString FText;
    qsizetype FPos = 0;
    QChar FCur;
    bool FValueOk = true;
    bool FEscapedQuote = false; // the last C-string held backslash-quote
    int FDepth = 0;             // nesting of the group being skipped
};
