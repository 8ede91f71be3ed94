// The XML functions the deployment readers and writers use on the project
// file's elements: direct children by name, required attributes, Boolean
// and number texts, and child elements whose text is set once.
#pragma once

#include "hostdesign/DeploymentIntf.h"
#include "rtl/Exceptions.h"

#include <QDomElement>
#include <QList>
#include <QString>

// A required attribute that is missing ("Attribute \"Name\" of element
// \"Platform\" is missing").
class EXmlMissingAttribute : public Exception {
public:
    explicit EXmlMissingAttribute(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EXmlMissingAttribute"); }
};

namespace deployxml {

// Every direct child element of that name, in document order.
QList<QDomElement> GetElementsByTagName(const QDomElement& parent, const QString& name);
// The first direct child element of that name; null when there is none.
QDomElement FindNode(const QDomElement& parent, const QString& name);
// The attribute's value; raises EXmlMissingAttribute when it is missing.
QString ExpectAttributeNode(const QDomElement& e, const QString& name);
// "true" in any case is true; anything else false.
bool boolValue(const QString& text);
// The decimal operation code of an element; raises EConvertError naming the
// element for a text that is no number from 0 to 255.
TDeployOperation operationValue(const QDomElement& e);
// Sets the text of the child of that name (made when missing).
void setChildText(QDomElement parent, const QString& name, const QString& text);
// Appends a new child with that text.
void appendChildText(QDomElement parent, const QString& name, const QString& text);

} // namespace deployxml
