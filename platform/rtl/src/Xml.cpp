/*
 * Reads and writes QDom documents and gives short access to child elements and their text. Loading
 * takes the bytes of a file through the same parse that in-memory data uses, and failures come
 * back as false with an optional message.
 */
#include "rtl/Xml.h"

#include "rtl/FileUtils.h"

#include <QXmlStreamReader>

namespace kx {

bool xmlParse(const QByteArray& data, QDomDocument* doc, QString* error, bool namespaceProcessing)
{
    // QXmlStreamReader reads the internal DTD subset only: it neither
    // fetches an external subset nor resolves external entities, and it
    // limits the expansion of internal ones.
    QXmlStreamReader reader(data);
    // Parsed into a local document, so the caller's one stays as it was when the text is faulty.
    QDomDocument parsed;
    QString msg;
    int line = 0;
    int column = 0;
    if (!parsed.setContent(&reader, namespaceProcessing, &msg, &line, &column)) {
        if (error) *error = QStringLiteral("%1 (line %2, column %3)").arg(msg).arg(line).arg(column);
        return false;
    }
    if (doc) *doc = parsed;
    return true;
}

bool xmlLoadFromFile(const QString& fileName, QDomDocument* doc, QString* error, bool namespaceProcessing)
{
    QByteArray bytes;
    if (!readFileBytes(fileName, &bytes, error)) return false;
    QString msg;
    if (!xmlParse(bytes, doc, &msg, namespaceProcessing)) {
        if (error) *error = QStringLiteral("%1: %2").arg(fileName, msg);
        return false;
    }
    return true;
}

bool xmlSaveToFile(const QDomDocument& doc, const QString& fileName, int indent, QString* error)
{
    return writeFileAtomically(fileName, doc.toByteArray(indent), std::nullopt, error);
}

QDomElement childElement(const QDomNode& parent, const QString& name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == name || e.nodeName() == name) return e;
        // With namespace processing on, "item" also finds <x:item>. Without it there is no local
        // name, and only the name as written matches.
        if (!e.localName().isEmpty()
            && (e.localName() == name || e.prefix() + QLatin1Char(':') + e.localName() == name))
            return e;
    }
    return QDomElement();
}

QString childText(const QDomNode& parent, const QString& name, const QString& defaultValue)
{
    const QDomElement e = childElement(parent, name);
    // The default stands for a missing element only; one that is present but empty gives an empty
    // text.
    return e.isNull() ? defaultValue : e.text();
}

QDomElement addChildWithText(QDomNode parent, const QString& name, const QString& text)
{
    QDomDocument doc = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    QDomElement e = doc.createElement(name);
    // Empty text adds no text node, which leaves the element without children.
    if (!text.isEmpty()) e.appendChild(doc.createTextNode(text));
    parent.appendChild(e);
    return e;
}

} // namespace kx
