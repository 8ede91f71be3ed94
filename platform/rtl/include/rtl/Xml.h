// XML documents on QDomDocument.
//
// Parsing never loads anything from outside the document: no external DTD
// subset, no external entities (a reference to one stays unexpanded).
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace kx {

// Parses `data` into *doc.  False on malformed XML with *error as
// "message (line L, column C)".
RTL_EXPORT bool xmlParse(const QByteArray& data, QDomDocument* doc, QString* error = nullptr,
                         bool namespaceProcessing = true);
// Reads and parses a file; false when it cannot be read or parsed.
RTL_EXPORT bool xmlLoadFromFile(const QString& fileName, QDomDocument* doc, QString* error = nullptr,
                                bool namespaceProcessing = true);
// Writes the document as UTF-8 (indent spaces per level) through a temporary
// file and a rename; false with *error when it cannot be written (the old
// file is then kept).
RTL_EXPORT bool xmlSaveToFile(const QDomDocument& doc, const QString& fileName, int indent = 2,
                              QString* error = nullptr);

// The first child element whose name (qualified or local) is `name`; null
// when there is none.
RTL_EXPORT QDomElement childElement(const QDomNode& parent, const QString& name);
// The text of that child, or `defaultValue` when there is no such child.
RTL_EXPORT QString childText(const QDomNode& parent, const QString& name, const QString& defaultValue = QString());
// Appends a new element `name` holding `text` (no text node when empty).
RTL_EXPORT QDomElement addChildWithText(QDomNode parent, const QString& name, const QString& text);

// For an attribute with a default use QDomElement::attribute(name, default).

} // namespace kx
