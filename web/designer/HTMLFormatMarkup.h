// The parser side of FormatMarkup (HTMLFormatMarkup.cpp): no unit sees the
// markup parser's and the browser control's headers together.
#pragma once

#include "webpagedesigner/Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kx::designer {
// Builds the markup (decoding the designer's markers) with the unit's
// builder, puts the browser's text-area texts into the text areas (by
// index, escaped), and writes it with the unit's writer under the current
// formatter options.  TextAreaTexts null: the markup's own text areas.
WEBPAGEDESIGNER_EXPORT QByteArray formatMarkupText(const QString& FileName, const QString& Markup,
                                                   const QStringList* TextAreaTexts, int& CaretPos);
// How many builders and writers the unit made so far (each is made once).
WEBPAGEDESIGNER_EXPORT int formatMarkupInstances();
// Frees the unit's builder and writer.
void freeFormatMarkup();
// "&" and "<" of a text area's text as character references.
WEBPAGEDESIGNER_EXPORT QString escapeTextAreaText(const QString& Text);
} // namespace kx::designer
