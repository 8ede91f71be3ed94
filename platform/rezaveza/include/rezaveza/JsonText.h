// JSON values kept as the text that arrived.  A JSON value of a message is
// checked for well-formedness when the message is decoded and kept as its
// text; Qt's document of it is made only when someone asks for the
// QJsonValue.  A big flat list (a listing, an environment) is read element
// by element straight from the text, so that no document of it is ever
// held beside the records made from it.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace rezaveza {

// Nesting deeper than this is refused (as Qt's own reader refuses it).
inline constexpr int kMaxJsonDepth = 1024;

// Checks the JSON text of a value as a message carries it: a one-element
// array around the value.  True with the value's place in `text`; false
// with the reason otherwise.  Strict JSON: UTF-8, no control characters
// in strings, numbers and literals as the grammar has them.
REZAVEZA_EXPORT bool checkWrappedJson(QByteArrayView text, qsizetype* valueStart, qsizetype* valueEnd, QString* why);

// One element of a flat JSON array: a string, a number, true, false or
// null.
struct REZAVEZA_EXPORT JsonScalar {
    QByteArrayView raw; // a string's bytes between its quotes, or the number or literal as written
    bool isString = false;
    bool hasEscapes = false; // a string with backslash escapes (raw is then not its text)
    // The element as jsonValueText gives it.
    QString text() const;
    // The element's text in UTF-8 (raw itself for a string without escapes).
    QByteArray utf8() const;
};

// The number of elements of the wrapped value when it is an array of
// scalars; -1 when it is no array or holds an array or an object.  The
// text must have passed checkWrappedJson.
REZAVEZA_EXPORT qsizetype flatJsonArrayCount(QByteArrayView wrapped);
// Calls `element` for each element, in order, of a wrapped value for which
// flatJsonArrayCount answered a count.
REZAVEZA_EXPORT void forEachFlatJsonElement(QByteArrayView wrapped,
                                            const std::function<void(const JsonScalar&)>& element);

} // namespace rezaveza
