// The deployment XML functions on QDom elements.
#include "DeploymentXml.h"

namespace deployxml {

// Reads and writes the small values of deployment elements. Lookups see direct children only, so
// an element of the same name deeper down is not picked up. Missing attributes and bad operation
// codes raise exceptions, while Boolean texts fall back to false.
QList<QDomElement> GetElementsByTagName(const QDomElement& parent, const QString& name)
{
    QList<QDomElement> r;
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name)) r.append(e);
    return r;
}

QDomElement FindNode(const QDomElement& parent, const QString& name) { return parent.firstChildElement(name); }

QString ExpectAttributeNode(const QDomElement& e, const QString& name)
{
    // Only absence raises; an attribute that is present but empty returns an empty text.
    if (!e.hasAttribute(name))
        throw EXmlMissingAttribute(
            QStringLiteral("Attribute \"%1\" of element \"%2\" is missing").arg(name, e.tagName()));
    return e.attribute(name);
}

bool boolValue(const QString& text) { return text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

TDeployOperation operationValue(const QDomElement& e)
{
    bool ok = false;
    const int v = e.text().trimmed().toInt(&ok);
    // " 6 " is read as 6, while an empty text, "-1" and "256" are refused.
    if (!ok || v < 0 || v > 255)
        throw EConvertError(
            QStringLiteral("'%1' is not a valid operation code (element \"%2\")").arg(e.text(), e.tagName()));
    return TDeployOperation(v);
}

// The element is passed by value, but QDom copies share the node, so the caller's tree changes.
void setChildText(QDomElement parent, const QString& name, const QString& text)
{
    QDomElement c = parent.firstChildElement(name);
    if (c.isNull()) {
        c = parent.ownerDocument().createElement(name);
        parent.appendChild(c);
    }
    while (c.hasChildNodes()) c.removeChild(c.firstChild());
    // An empty text leaves the element without a text node.
    if (!text.isEmpty()) c.appendChild(parent.ownerDocument().createTextNode(text));
}

// Adds another child even when one of that name exists, which suits repeated elements.
void appendChildText(QDomElement parent, const QString& name, const QString& text)
{
    QDomElement c = parent.ownerDocument().createElement(name);
    if (!text.isEmpty()) c.appendChild(parent.ownerDocument().createTextNode(text));
    parent.appendChild(c);
}

} // namespace deployxml
