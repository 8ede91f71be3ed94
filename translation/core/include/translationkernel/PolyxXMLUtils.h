// The XML layer of the notes files and the repository: creating and loading
// documents (no DTD, no external entity, white-space-only text dropped),
// and the two indentation schemes this system writes with, both byte-exact:
// line breaks are CR LF text nodes, two blanks per level.
//
// The document model is libxml2's (rtl/XmlDom.h): loading a large notes
// file takes about as long as `xmllint --stream` reading it, where the Qt
// document model takes about ten times as long (bench/translation).
#pragma once

#include "translationkernel/Export.h"

#include "rtl/XmlDom.h"

#include <QIODevice>
#include <QString>

using kx::xml::Document;
using kx::xml::Node;

// Two blanks.
TK_EXPORT extern QString DefaultIndentStr;

TK_EXPORT Document CreateNewDocument();
// Reads the rest of the stream and loads it; false on text that is not
// well-formed (ParseError then says why, with line and column).
TK_EXPORT bool LoadFromStream(Document& doc, QIODevice& stream);
TK_EXPORT bool LoadFromString(Document& doc, const QString& s);
// The parser's message of the last failed load on this thread.
TK_EXPORT QString ParseError();
TK_EXPORT void SaveToStream(const Document& doc, QIODevice& stream);
// Doc re-indented below the declaration and root element of Header.
TK_EXPORT void SaveFormattedDocument(const Document& doc, QIODevice& stream, const QString& header);
TK_EXPORT Node CreateNewElement(const Node& node, const QString& name, bool formatted);
TK_EXPORT Node CreateNewTextElement(const Node& node, const QString& name, bool formatted);
TK_EXPORT Node FindChildElement(const Node& node, const QString& name);
TK_EXPORT bool IsElement(const Node& node, const QString& name, Node& element);
TK_EXPORT QString GetAttribute(const Node& element, const QString& name);
TK_EXPORT QString GetTextFromNode(const Node& node);
TK_EXPORT void SetTextToNode(const Node& node, const QString& text);
