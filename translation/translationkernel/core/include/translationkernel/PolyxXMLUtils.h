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
#include <QStringView>

using kx::xml::Document;
using kx::xml::Node;

// Two blanks.
TRANSLATIONKERNEL_EXPORT extern QString DefaultIndentStr;

TRANSLATIONKERNEL_EXPORT Document CreateNewDocument();
// Reads the rest of the stream and loads it; false on text that is not
// well-formed (ParseError then says why, with line and column).
TRANSLATIONKERNEL_EXPORT bool LoadFromStream(Document& doc, QIODevice& stream);
TRANSLATIONKERNEL_EXPORT bool LoadFromString(Document& doc, const QString& s);
// The parser's message of the last failed load on this thread.
TRANSLATIONKERNEL_EXPORT QString ParseError();
TRANSLATIONKERNEL_EXPORT void SaveToStream(const Document& doc, QIODevice& stream);
// Doc re-indented below the declaration and root element of Header.
TRANSLATIONKERNEL_EXPORT void SaveFormattedDocument(const Document& doc, QIODevice& stream, const QString& header);
// XML 1.0 cannot carry the control characters other than tab and the line
// breaks, nor U+FFFE and U+FFFF, not even as references: raises Exception
// naming the first such character of the written bytes.
TRANSLATIONKERNEL_EXPORT void CheckXmlCharacters(const QByteArray& bytes);
TRANSLATIONKERNEL_EXPORT Node CreateNewElement(const Node& node, const QString& name, bool formatted);
TRANSLATIONKERNEL_EXPORT Node CreateNewTextElement(const Node& node, const QString& name, bool formatted);
TRANSLATIONKERNEL_EXPORT Node FindChildElement(const Node& node, const QString& name);
TRANSLATIONKERNEL_EXPORT bool IsElement(const Node& node, const QString& name, Node& element);
TRANSLATIONKERNEL_EXPORT QString GetAttribute(const Node& element, const QString& name);
// The node's text (an element's: its own text nodes) with every line break
// (CR LF, CR or LF) as CR LF.
TRANSLATIONKERNEL_EXPORT QString GetTextFromNode(const Node& node);
TRANSLATIONKERNEL_EXPORT QString LineBreaksToCRLF(const QString& text);
// The place of the first `a` or `b` in `text`, -1 when there is neither.
TRANSLATIONKERNEL_EXPORT qsizetype IndexOfEither(QStringView text, char16_t a, char16_t b);
TRANSLATIONKERNEL_EXPORT void SetTextToNode(const Node& node, const QString& text);
