// Literal codecs: raw text (the characters themselves) to and from Pascal
// and C string literals, with validity tests that report the 1-based
// position and the reason of the first error.  Texts are UTF-16; a
// character is one 16-bit unit.  Decoding never raises.
//
// The C decoder reads "\n" as CR LF (the notes keep Windows line breaks),
// and an octal escape takes every octal digit that follows; see
// PolyxLiterals.cpp.
#pragma once

#include "translationkernel/Export.h"

#include <QString>

// The messages of the validity tests.
TRANSLATIONKERNEL_EXPORT extern const QString SInvalidCharacter;        // "Invalid character"
TRANSLATIONKERNEL_EXPORT extern const QString SNumberExpected;          // "Number expected"
TRANSLATIONKERNEL_EXPORT extern const QString SInvalidEscapeSequence;   // "Invalid escape sequence"
TRANSLATIONKERNEL_EXPORT extern const QString SNumericConstantTooLarge; // "Numeric constant too large"
TRANSLATIONKERNEL_EXPORT extern const QString SUnterminatedString;      // "Unterminated string"

// Pascal: 'quoted' parts ('' for a quote), #decimal and #$hex codes.
TRANSLATIONKERNEL_EXPORT QString PasStringToRaw(const QString& literal);
TRANSLATIONKERNEL_EXPORT bool TryPasStringToRaw(QString& text);
TRANSLATIONKERNEL_EXPORT bool IsValidPasString(const QString& literal);
TRANSLATIONKERNEL_EXPORT bool IsValidPasString(const QString& literal, int& errorPos, QString& errorMessage);
TRANSLATIONKERNEL_EXPORT QString RawToPasString(const QString& raw);

// C: "quoted" parts (concatenated, white space between them) with escapes.
TRANSLATIONKERNEL_EXPORT QString CPPStringToRaw(const QString& literal);
inline QString RCStringToRaw(const QString& literal) { return CPPStringToRaw(literal); }
TRANSLATIONKERNEL_EXPORT bool TryCPPStringToRaw(QString& text);
TRANSLATIONKERNEL_EXPORT bool IsValidCPPString(const QString& literal);
TRANSLATIONKERNEL_EXPORT bool IsValidCPPString(const QString& literal, int& errorPos, QString& errorMessage);
// A CR LF pair written as one \n.
TRANSLATIONKERNEL_EXPORT QString RawToCPPString(const QString& raw);
// CR and LF escaped separately (\r\n).
TRANSLATIONKERNEL_EXPORT QString RawToRCString(const QString& raw);

TRANSLATIONKERNEL_EXPORT QString PasStringToCPPString(const QString& literal);
TRANSLATIONKERNEL_EXPORT QString CPPStringToPasString(const QString& literal);
