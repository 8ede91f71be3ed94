// The parser side of FormatMarkup (HTMLFormatMarkup.cpp): no unit sees the
// markup parser's and the browser control's headers together.
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/EditorIntf.h"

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
// The trees the roads are done with (the load's, the write-back's) are freed
// on a thread of their own: this waits until the tree in hand is freed and
// answers how many were freed so far.
WEBPAGEDESIGNER_EXPORT int treesFreedApart();
// Frees the unit's builder and writer (after the tree in hand).
void freeFormatMarkup();
// Format Document: the source built and formatted with the indent size,
// wrap margin and the two case options; false (with the parse errors) when
// the parse does not end cleanly, and then nothing is to be replaced.
WEBPAGEDESIGNER_EXPORT bool formatDocumentText(const IPtr<IOTASourceEditor>& Source, QString& Text,
                                               QStringList& Errors);
// The caret hand-over: the shared symbol manager parses the view's text up
// to its caret; true when that leaves a current tag.
bool parseToCaret(const IPtr<IOTAEditView>& View);
// Whether the first opening tag of the markup is a server control (its
// name holds ":"), as the shared markup parser reads it for FileName.
WEBPAGEDESIGNER_EXPORT bool firstOpenTagIsServerControl(const QString& Markup, const QString& FileName);
// A text area's text as it is written after its start tag: "&" and "<"
// as character references, and a line break in front of one that starts
// with a line break (a reader drops the first one after the tag).
WEBPAGEDESIGNER_EXPORT QString escapeTextAreaText(const QString& Text);
} // namespace kx::designer
