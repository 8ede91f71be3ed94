// Checks of one translation against its original, as the translation grid
// runs them before a cell may be left: numbers, format specifiers, escape
// sequences, spaces inside quotes, quotes and brackets.  None needs a widget;
// errors go to ShowError and questions to the message dialog service.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxTypes.h"

#include <QChar>
#include <QString>

class QFont;

// ntInteger for "42", ntFloat for "-3.5" and "1E3", ntNone for "42 apples"
// and "1.5d".  The font is accepted for callers and does not change the result.
TRANSLATIONKERNEL_EXPORT TNumericType NumericTypeOf(const QString& text, const QFont* font = nullptr);

// At least two characters, the first `open` and the last `close`.
TRANSLATIONKERNEL_EXPORT bool HasOpenAndCloseChars(const QString& text, QChar open, QChar close,
                                                   const QFont* font = nullptr);

// Checks that `s` is a well-formed literal quoted with `quote` ('abc',
// 'ab'#13#10'cd', "a\"b" with escapes).  Answers the error message, empty
// when valid.  `newString` receives `s`, or `s` in quotes when `autoQuote`
// quoted bare text.
TRANSLATIONKERNEL_EXPORT QString IsValidString(const QString& s, QChar quote, bool escapes, bool autoQuote,
                                               QString& newString, const QFont* font = nullptr);

// The checks of one translation in their order; the first failing check
// shows its message and answers false.  The checks may rewrite `currText`
// (quotes, matched spaces, completed brackets).  A null `quoteChar` skips
// the quote rules; `autoQuote` is the option "Automatically Quote Strings".
TRANSLATIONKERNEL_EXPORT bool ValidateEntry(const QString& origText, QString& currText, bool checkFormat,
                                            bool checkEscapes, QChar quoteChar, bool autoQuote);

// The comment of an item must open (and close) as the original does.
TRANSLATIONKERNEL_EXPORT bool ValidateComment(const QString& original, const QString& comment);

// The format specifiers of a text, each "[%" ... "]" with its argument
// index left out and lower-cased: "[%s][%d]" for "%s of %D".
TRANSLATIONKERNEL_EXPORT QStringList PolyxFormatSpecifierList(const QString& text);

// Two cell texts hold values of the same kind: numbers of one numeric type,
// booleans, texts in the same bracket pair, or literals with the same quote
// (single without escapes, double with backslash escapes).
TRANSLATIONKERNEL_EXPORT bool PolyxSameValueKind(const QString& text1, const QString& text2);
