// The schema model's document record and the helpers its two source files
// share (items in XmlSchema.cpp, schemas and the set in XmlSchemaSet.cpp).
#pragma once

#include "rtl/XmlSchema.h"
#include "rtl/XmlTree.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace kx::xsd {

struct SchemaDoc {
    std::unique_ptr<kx::xtree::Tree> tree;
    XmlElement root;
    QString location;
    // The schema element's targetNamespace (kept when a chameleon takes its
    // includer's).
    QString targetNamespace;
    SchemaSet* set = nullptr;
    bool chameleon = false;
    // The XML Schema children of the schema element by kind and name (the
    // first of a name), for the lookups of global declarations.
    QHash<QString, XmlElement> globals;
    // Include and import elements loaded, with the schema each loaded (the
    // set owns the schemas).
    QList<QPair<XmlElement, std::weak_ptr<SchemaDoc>>> loaded;
};

namespace detail {

// An element in the XML Schema namespace (any of its versions), of `kind`
// when one is given.
bool isXsdElement(const XmlElement& e, const QString& kind = QString());
QList<XmlElement> xsdChildren(const XmlElement& parent, const QString& kind);
QString globalKey(const QString& kind, const QString& name);

template <class T>
QList<T> wrap(const std::shared_ptr<SchemaDoc>& doc, const QList<XmlElement>& nodes)
{
    QList<T> r;
    r.reserve(nodes.size());
    for (const XmlElement& e : nodes) r << T(doc, e);
    return r;
}

} // namespace detail

} // namespace kx::xsd
