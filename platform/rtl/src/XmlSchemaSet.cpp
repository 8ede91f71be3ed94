// The XML-schema document model: includes and imports, schemas and the set
// that loads them.
#include "rtl/XmlSchema.h"

#include "XmlSchemaDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <functional>

namespace kx::xsd {

using detail::isXsdElement;
using detail::wrap;
using detail::xsdChildren;

namespace detail {

// The kind is an element's local name and holds no newline, so the first newline in a key ends the
// kind. A complexType and a simpleType named "Money" both give "type\nMoney". Filling and
// searching `globals` must both build their keys here.
QString globalKey(const QString& kind, const QString& name)
{
    // The two type kinds share one name space.
    const bool type = kind == QLatin1String("complexType") || kind == QLatin1String("simpleType");
    return (type ? QStringLiteral("type") : kind) + QLatin1Char('\n') + name;
}

} // namespace detail

namespace {

// Visits the schema and those it loaded, each once, until `visit` answers true.
bool eachSchema(const std::shared_ptr<SchemaDoc>& start,
                const std::function<bool(const std::shared_ptr<SchemaDoc>&)>& visit)
{
    // Schemas may import each other in a circle (A loads B, B loads A). The addresses seen end the
    // walk, and the queue makes it breadth first: the start, then what it loaded itself, then what
    // those loaded.
    QSet<const SchemaDoc*> seen;
    QList<std::shared_ptr<SchemaDoc>> queue{start};
    while (!queue.isEmpty()) {
        std::shared_ptr<SchemaDoc> d = queue.takeFirst();
        if (!d || seen.contains(d.get())) continue;
        seen.insert(d.get());
        if (visit(d)) return true;
        // The links are weak, so a schema that is gone is passed over.
        for (const auto& entry : d->loaded)
            if (auto next = entry.second.lock()) queue << next;
    }
    return false;
}

// The first global declaration of `kind` and name in the schemas reached from
// `start` (the type kinds together).
XmlElement findGlobal(const std::shared_ptr<SchemaDoc>& start, const QString& kind, const QualifiedName& name,
                      std::shared_ptr<SchemaDoc>* owner)
{
    XmlElement found;
    const QString key = detail::globalKey(kind, name.local);
    eachSchema(start, [&](const std::shared_ptr<SchemaDoc>& d) {
        // Keys in `globals` carry no namespace, so it is compared here. A schema of another
        // namespace is no match, but answering false lets the walk go on to the schemas it loaded.
        if (d->targetNamespace != name.ns) return false;
        const auto it = d->globals.constFind(key);
        if (it == d->globals.cend()) return false;
        found = *it;
        *owner = d;
        return true;
    });
    // Null when nothing matched; `*owner` is then left as the caller had it.
    return found;
}

} // namespace

XmlSchemaResolver::~XmlSchemaResolver() = default;

LocalSchemaResolver::LocalSchemaResolver(QStringList folders) : folders_(std::move(folders)) {}

QByteArray LocalSchemaResolver::fetch(const QString& location, const QString&)
{
    const QUrl url(location);
    const QString path = url.isLocalFile() ? url.toLocalFile() : location;
    // The canonical path has ".." and symbolic links resolved, so the comparison is between real
    // places on disk. It is empty for a file that doesn't exist, which therefore ends in the "not
    // below" error too.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    bool inside = false;
    for (const QString& folder : folders_) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The added slash makes the match end at a folder boundary: "/data/xsd" takes
        // "/data/xsd/a.xsd" but not "/data/xsd-old/a.xsd".
        if (!root.isEmpty() && !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/'))) inside = true;
    }
    if (!inside) throw EXmlSchemaError(QStringLiteral("%1: not below the schema folders").arg(location));
    QFile f(canonical);
    if (!f.open(QIODevice::ReadOnly)) throw EXmlSchemaError(QStringLiteral("%1: %2").arg(location, f.errorString()));
    return f.readAll();
}

// ---- includes and imports

void SchemaRef::setSchemaLocation(const QString& location)
{
    node_.setAttribute(QStringLiteral("schemaLocation"), location);
}

Schema SchemaRef::loaded() const
{
    if (!doc_) return {};
    for (const auto& entry : doc_->loaded)
        if (entry.first == node_) return Schema(entry.second.lock());
    return {};
}

// Resolves the location against this schema's own, lets the set fetch or find the schema, and
// records the link. Lookups such as findType follow only recorded links, so they don't see an
// include or import before it has been loaded.
Schema SchemaRef::load() const
{
    if (!doc_ || !doc_->set) throw EXmlSchemaError(QStringLiteral("The schema belongs to no schema set"));
    const QString location = resolveLocation(doc_->location, schemaLocation());
    if (location.isEmpty()) throw EXmlSchemaError(QStringLiteral("The %1 has no schema location").arg(kind()));
    Schema s = doc_->set->load(location, doc_->location);
    // An included schema without a target namespace takes the includer's.
    if (!isImport() && s.targetNamespace().isEmpty() && !doc_->targetNamespace.isEmpty())
        s.setTargetNamespace(doc_->targetNamespace, QStringLiteral("tns"));
    // One entry for each include or import element: loading it again adds no second link.
    if (loaded().isNull()) doc_->loaded.append({node_, s.doc()});
    return s;
}

// ---- schemas

QString Schema::location() const { return doc_ ? doc_->location : QString(); }
XmlElement Schema::documentElement() const { return doc_ ? doc_->root : XmlElement(); }
QString Schema::targetNamespace() const { return doc_ ? doc_->targetNamespace : QString(); }

// Changes both the record, which lookups compare, and the tree's attribute, so that the two agree.
// `globals` needs no rebuilding, as its keys hold no namespace.
void Schema::setTargetNamespace(const QString& ns, const QString& prefix) const
{
    if (!doc_) return;
    doc_->chameleon = true;
    doc_->targetNamespace = ns;
    doc_->root.setAttribute(QStringLiteral("targetNamespace"), ns);
    if (!prefix.isEmpty()) doc_->root.addNamespaceDeclaration(prefix, ns);
}

bool Schema::isChameleon() const { return doc_ && doc_->chameleon; }

bool Schema::elementFormQualified() const
{
    return doc_ && doc_->root.attribute(QStringLiteral("elementFormDefault")) == QLatin1String("qualified");
}

bool Schema::attributeFormQualified() const
{
    return doc_ && doc_->root.attribute(QStringLiteral("attributeFormDefault")) == QLatin1String("qualified");
}

#define KX_SCHEMA_LIST(Method, Type, Kind)                                                                             \
    QList<Type> Schema::Method() const                                                                                 \
    {                                                                                                                  \
        return doc_ ? wrap<Type>(doc_, xsdChildren(doc_->root, QStringLiteral(Kind))) : QList<Type>();                 \
    }
KX_SCHEMA_LIST(includes, SchemaRef, "include")
KX_SCHEMA_LIST(imports, SchemaRef, "import")
KX_SCHEMA_LIST(elementGroups, ElementGroupDef, "group")
KX_SCHEMA_LIST(attributeGroups, AttributeGroupDef, "attributeGroup")
KX_SCHEMA_LIST(complexTypes, ComplexTypeDef, "complexType")
KX_SCHEMA_LIST(simpleTypes, SimpleTypeDef, "simpleType")
KX_SCHEMA_LIST(elementDefs, ElementDef, "element")
KX_SCHEMA_LIST(attributeDefs, AttributeDef, "attribute")
#undef KX_SCHEMA_LIST

TypeDef Schema::findType(const QualifiedName& name) const
{
    if (!doc_) return {};
    std::shared_ptr<SchemaDoc> owner;
    // Finds simple types as well, since globalKey files both type kinds under "type".
    const XmlElement e = findGlobal(doc_, QStringLiteral("complexType"), name, &owner);
    // The item is tied to the schema that declares it, which may be another than the one asked.
    return e.isNull() ? TypeDef() : TypeDef(owner, e);
}

#define KX_SCHEMA_FIND(Method, Type, Kind)                                                                             \
    Type Schema::Method(const QualifiedName& name) const                                                               \
    {                                                                                                                  \
        if (!doc_) return {};                                                                                          \
        std::shared_ptr<SchemaDoc> owner;                                                                              \
        const XmlElement e = findGlobal(doc_, QStringLiteral(Kind), name, &owner);                                     \
        return e.isNull() ? Type() : Type(owner, e);                                                                   \
    }
KX_SCHEMA_FIND(findElement, ElementDef, "element")
KX_SCHEMA_FIND(findAttribute, AttributeDef, "attribute")
KX_SCHEMA_FIND(findElementGroup, ElementGroupDef, "group")
KX_SCHEMA_FIND(findAttributeGroup, AttributeGroupDef, "attributeGroup")
#undef KX_SCHEMA_FIND

SchemaSet* Schema::set() const { return doc_ ? doc_->set : nullptr; }

// ---- the set

SchemaSet::SchemaSet(XmlSchemaResolver* resolver) : resolver_(resolver) {}

SchemaSet::~SchemaSet()
{
    // Schema handles share ownership of their documents and may outlive the set. With `set` null,
    // SchemaRef::load throws instead of following a dangling pointer.
    for (const auto& d : docs_) {
        d->set = nullptr;
        d->loaded.clear();
    }
}

// Applies to later loads; schemas already in the set are not measured again.
void SchemaSet::setLimits(qint64 maxBytes, int maxDepth)
{
    maxBytes_ = maxBytes;
    maxDepth_ = maxDepth;
}

// The document joins the set only after every check has passed, so a load that throws leaves the
// set as it was.
Schema SchemaSet::loadFromData(const QByteArray& data, const QString& location)
{
    if (data.size() > maxBytes_)
        throw EXmlSchemaError(QStringLiteral("%1: the document is larger than %2 bytes").arg(location).arg(maxBytes_));
    auto doc = std::make_shared<SchemaDoc>();
    QString error;
    bool tooDeep = false;
    doc->tree = kx::xtree::Tree::parse(data, maxDepth_, &error, &tooDeep);
    // Tested before the null tree, because parse gives no tree in this case either, and the
    // general message would hide the cause.
    if (tooDeep)
        throw EXmlSchemaError(
            QStringLiteral("%1: elements are nested deeper than %2 levels").arg(location).arg(maxDepth_));
    if (!doc->tree) throw EXmlSchemaError(QStringLiteral("%1: %2").arg(location, error));
    doc->root = doc->tree->documentElement();
    if (!isXsdElement(doc->root, QStringLiteral("schema")))
        throw EXmlSchemaError(QStringLiteral("%1: the document element is not an XML Schema \"schema\"").arg(location));
    doc->targetNamespace = doc->root.attribute(QStringLiteral("targetNamespace"));
    for (XmlElement e = doc->root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isXsdElement(e)) {
            // Children without a name, such as imports, share a key with an empty name part.
            const QString key = detail::globalKey(e.localName(), e.attribute(QStringLiteral("name")));
            if (!doc->globals.contains(key)) doc->globals.insert(key, e);
        }
    doc->location = location;
    doc->set = this;
    docs_ << doc;
    return Schema(doc);
}

Schema SchemaSet::load(const QString& location, const QString& referrer)
{
    // A location already loaded gives the same schema again, so schemas that include each other in
    // a circle share one document each and nothing is fetched twice.
    if (Schema s = find(location); !s.isNull()) return s;
    if (!resolver_) throw EXmlSchemaError(QStringLiteral("%1: no resolver to fetch it").arg(location));
    return loadFromData(resolver_->fetch(location, referrer), location);
}

Schema SchemaSet::find(const QString& location) const
{
    // Locations are compared as plain text: "a.xsd" and "./a.xsd" count as two. SchemaRef::load
    // therefore resolves its location first.
    for (const auto& d : docs_)
        if (d->location == location) return Schema(d);
    return {};
}

QList<Schema> SchemaSet::schemas() const
{
    QList<Schema> r;
    for (const auto& d : docs_) r << Schema(d);
    return r;
}

QString derivationMethodText(DerivationMethod method)
{
    // Indexed by the enumerator's value, so the order must follow DerivationMethod.
    static const char* const texts[] = {"dmNone", "dmComplexExtension", "dmComplexRestriction", "dmSimpleExtension",
                                        "dmSimpleRestriction"};
    return QString::fromLatin1(texts[int(method)]);
}

QString resolveLocation(const QString& base, const QString& location)
{
    if (location.isEmpty()) return location;
    const QUrl url(location);
    // A scheme of one letter is taken for a drive: "C:/xsd/a.xsd" goes on to the path test below.
    if (url.isValid() && url.scheme().size() > 1) return location; // a URL with a scheme
    if (QDir::isAbsolutePath(location)) return QDir::cleanPath(location);
    const QUrl baseUrl(base);
    if (baseUrl.isValid() && baseUrl.scheme().size() > 1) return baseUrl.resolved(QUrl(location)).toString();
    // With no base, as for data loaded without a location, a relative location stays as written.
    if (base.isEmpty()) return location;
    // Relative to the folder of the base file: "/s/v1/main.xsd" with "../common/a.xsd" gives
    // "/s/common/a.xsd".
    return QDir::cleanPath(QFileInfo(base).absolutePath() + QLatin1Char('/') + location);
}

} // namespace kx::xsd
