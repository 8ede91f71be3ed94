// The XML-schema document model over the Qt document model.
#include "rtl/XmlSchema.h"

#include "rtl/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

namespace kx::xsd {

struct SchemaDoc {
    QDomDocument dom;
    QDomElement root;
    QString location;
    SchemaSet* set = nullptr;
    bool chameleon = false;
    // The namespace declarations of each element that has some, by the
    // element's position in the text (Qt's document model drops them).
    QHash<quint64, QList<QPair<QString, QString>>> declarations;
    // Include and import elements loaded, with the schema each loaded (the
    // set owns the schemas).
    QList<QPair<QDomElement, std::weak_ptr<SchemaDoc>>> loaded;
};

namespace {

const QString kXsd1999 = QStringLiteral("http://www.w3.org/1999/XMLSchema");
const QString kXsd2000 = QStringLiteral("http://www.w3.org/2000/10/XMLSchema");
const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

const QStringList& builtInNames()
{
    static const QStringList names = {
        "anyType", "anySimpleType", "string", "boolean", "float", "double", "decimal", "duration", "dateTime",
        "time", "date", "gYearMonth", "gYear", "gMonthDay", "gDay", "gMonth", "hexBinary", "base64Binary",
        "anyURI", "QName", "NOTATION", "normalizedString", "token", "language", "NMTOKEN", "NMTOKENS", "Name",
        "NCName", "ID", "IDREF", "IDREFS", "ENTITY", "ENTITIES", "integer", "nonPositiveInteger",
        "negativeInteger", "long", "int", "short", "byte", "nonNegativeInteger", "unsignedLong", "unsignedInt",
        "unsignedShort", "unsignedByte", "positiveInteger", "timeInstant", "binary", "recurringDuration",
        "timeDuration", "uriReference", "CDATA"};
    return names;
}

QString localOf(const QString& qname)
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? qname : qname.mid(colon + 1);
}

QString prefixOf(const QString& qname)
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qname.left(colon);
}

quint64 positionKey(qint64 line, qint64 column) { return (quint64(line) << 24) ^ quint64(column); }

bool lookupAt(const SchemaDoc* doc, const QDomNode& start, const QString& prefix, QString* ns)
{
    if (prefix == QLatin1String("xml")) {
        *ns = kXmlNamespace;
        return true;
    }
    for (QDomNode n = start; doc && !n.isNull() && n.isElement(); n = n.parentNode()) {
        const auto it = doc->declarations.constFind(positionKey(n.lineNumber(), n.columnNumber()));
        if (it == doc->declarations.cend()) continue;
        for (const auto& d : *it)
            if (d.first == prefix) {
                *ns = d.second;
                return true;
            }
    }
    if (prefix.isEmpty()) {
        ns->clear();
        return true;
    }
    return false;
}

// An element in the XML Schema namespace (any of its versions).
bool isXsdElement(const QDomElement& e, const QString& kind = QString())
{
    if (e.isNull()) return false;
    if (!kind.isEmpty() && e.localName() != kind) return false;
    return isXsdNamespace(e.namespaceURI());
}

QList<QDomElement> xsdChildren(const QDomElement& parent, const QString& kind)
{
    QList<QDomElement> r;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isXsdElement(e, kind)) r << e;
    return r;
}

QDomElement firstXsdChild(const QDomElement& parent, const QString& kind)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isXsdElement(e, kind)) return e;
    return {};
}

int occursValue(const QString& text, int defaultValue)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return defaultValue;
    if (t == QLatin1String("unbounded")) return -1;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok) return defaultValue;
    return v > 0x7fffffff ? -1 : int(v);
}

template <class T>
QList<T> wrap(const std::shared_ptr<SchemaDoc>& doc, const QList<QDomElement>& nodes)
{
    QList<T> r;
    r.reserve(nodes.size());
    for (const QDomElement& e : nodes) r << T(doc, e);
    return r;
}

// The content holder of a complex type: the derivation element when there is
// one, else the type itself.
QDomElement contentHolder(const QDomElement& type)
{
    for (const char* c : {"complexContent", "simpleContent"}) {
        const QDomElement content = firstXsdChild(type, QString::fromLatin1(c));
        if (content.isNull()) continue;
        QDomElement d = firstXsdChild(content, QStringLiteral("extension"));
        if (d.isNull()) d = firstXsdChild(content, QStringLiteral("restriction"));
        if (!d.isNull()) return d;
    }
    return type;
}


// Visits the schema and those it loaded, each once, until `visit` answers true.
bool eachSchema(const std::shared_ptr<SchemaDoc>& start, const std::function<bool(const std::shared_ptr<SchemaDoc>&)>& visit)
{
    QSet<const SchemaDoc*> seen;
    QList<std::shared_ptr<SchemaDoc>> queue{start};
    while (!queue.isEmpty()) {
        std::shared_ptr<SchemaDoc> d = queue.takeFirst();
        if (!d || seen.contains(d.get())) continue;
        seen.insert(d.get());
        if (visit(d)) return true;
        for (const auto& entry : d->loaded)
            if (auto next = entry.second.lock()) queue << next;
    }
    return false;
}

QString schemaTns(const SchemaDoc& d) { return d.root.attribute(QStringLiteral("targetNamespace")); }

QDomElement findGlobal(const std::shared_ptr<SchemaDoc>& start, const QStringList& kinds, const QualifiedName& name,
                       std::shared_ptr<SchemaDoc>* owner)
{
    QDomElement found;
    eachSchema(start, [&](const std::shared_ptr<SchemaDoc>& d) {
        if (schemaTns(*d) != name.ns) return false;
        for (QDomElement e = d->root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (!kinds.contains(e.localName()) || e.attribute(QStringLiteral("name")) != name.local) continue;
            if (!isXsdElement(e)) continue;
            found = e;
            *owner = d;
            return true;
        }
        return false;
    });
    return found;
}

[[noreturn]] void notDeclared(const QString& what, const QString& value)
{
    throw EXmlSchemaError(QStringLiteral("%1 \"%2\" is not declared").arg(what, value));
}

// Reads the namespace declarations of every element and answers the depth
// of the deepest element (stopping beyond `limit`).
int scanDeclarations(const QByteArray& data, int limit, SchemaDoc* doc)
{
    QXmlStreamReader r(data);
    int depth = 0;
    int deepest = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
            const QXmlStreamNamespaceDeclarations decls = r.namespaceDeclarations();
            if (decls.isEmpty()) continue;
            auto& list = doc->declarations[positionKey(r.lineNumber(), r.columnNumber())];
            for (const auto& d : decls) list.append({d.prefix().toString(), d.namespaceUri().toString()});
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return deepest;
}

} // namespace

bool isBuiltInTypeName(const QString& localName) { return builtInNames().contains(localName); }

bool isXsdNamespace(const QString& ns) { return ns == kXsdNamespace || ns == kXsd2000 || ns == kXsd1999; }

XmlSchemaResolver::~XmlSchemaResolver() = default;

LocalSchemaResolver::LocalSchemaResolver(QStringList folders) : folders_(std::move(folders)) {}

QByteArray LocalSchemaResolver::fetch(const QString& location, const QString&)
{
    const QUrl url(location);
    const QString path = url.isLocalFile() ? url.toLocalFile() : location;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    bool inside = false;
    for (const QString& folder : folders_) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/'))) inside = true;
    }
    if (!inside) throw EXmlSchemaError(QStringLiteral("%1: not below the schema folders").arg(location));
    QFile f(canonical);
    if (!f.open(QIODevice::ReadOnly)) throw EXmlSchemaError(QStringLiteral("%1: %2").arg(location, f.errorString()));
    return f.readAll();
}

// ---- items

SchemaItem::SchemaItem(std::shared_ptr<SchemaDoc> doc, QDomElement node) : doc_(std::move(doc)), node_(std::move(node)) {}

Schema SchemaItem::schema() const { return Schema(doc_); }

QString SchemaItem::kind() const { return node_.localName(); }

QString SchemaItem::elementNamespace() const
{
    return node_.namespaceURI();
}

bool SchemaItem::isGlobal() const
{
    const QDomElement p = node_.parentNode().toElement();
    return isXsdElement(p, QStringLiteral("schema")) || isXsdElement(p, QStringLiteral("redefine"));
}

QString SchemaItem::targetNamespace() const { return doc_ ? schemaTns(*doc_) : QString(); }

bool SchemaItem::lookupNamespace(const QString& prefix, QString* ns) const
{
    QString out;
    const bool ok = lookupAt(doc_.get(), node_, prefix, &out);
    if (ns) *ns = out;
    return ok;
}

QualifiedName SchemaItem::resolveQName(const QString& value) const
{
    const QString v = value.trimmed();
    QualifiedName q{QString(), localOf(v)};
    const QString prefix = prefixOf(v);
    if (!lookupAt(doc_.get(), node_, prefix, &q.ns))
        throw EXmlSchemaError(QStringLiteral("Namespace prefix \"%1\" of \"%2\" is not declared").arg(prefix, v));
    if (prefix.isEmpty() && q.ns.isEmpty() && doc_ && doc_->chameleon) q.ns = schemaTns(*doc_);
    return q;
}

QString SchemaItem::documentation() const
{
    QStringList texts;
    for (const QDomElement& a : xsdChildren(node_, QStringLiteral("annotation")))
        for (const QDomElement& d : xsdChildren(a, QStringLiteral("documentation"))) texts << d.text();
    return texts.join(QLatin1Char('\n'));
}

QList<QDomElement> SchemaItem::children(const QString& kind) const { return xsdChildren(node_, kind); }

// ---- types

TypeDef TypeDef::builtIn(const QString& localName)
{
    TypeDef t;
    t.builtIn_ = localName;
    return t;
}

bool TypeDef::isComplex() const
{
    if (isBuiltIn()) return builtIn_ == QLatin1String("anyType");
    return kind() == QLatin1String("complexType");
}

QString TypeDef::typeNamespace() const { return isBuiltIn() ? kXsdNamespace : targetNamespace(); }

ComplexTypeDef TypeDef::asComplex() const
{
    return isComplex() && !isBuiltIn() ? ComplexTypeDef(doc_, node_) : ComplexTypeDef();
}

SimpleTypeDef TypeDef::asSimple() const
{
    if (isBuiltIn()) {
        SimpleTypeDef s;
        static_cast<TypeDef&>(s) = *this;
        return s;
    }
    return isSimple() ? SimpleTypeDef(doc_, node_) : SimpleTypeDef();
}

DerivationMethod TypeDef::derivationMethod() const
{
    if (isBuiltIn() || node_.isNull()) return DerivationMethod::dmNone;
    if (!isComplex())
        return firstXsdChild(node_, QStringLiteral("restriction")).isNull() ? DerivationMethod::dmNone
                                                                            : DerivationMethod::dmSimpleRestriction;
    const QDomElement holder = contentHolder(node_);
    if (holder == node_) return DerivationMethod::dmNone;
    const bool simple = holder.parentNode().toElement().localName() == QLatin1String("simpleContent");
    const bool extension = holder.localName() == QLatin1String("extension");
    if (simple) return extension ? DerivationMethod::dmSimpleExtension : DerivationMethod::dmSimpleRestriction;
    return extension ? DerivationMethod::dmComplexExtension : DerivationMethod::dmComplexRestriction;
}

TypeDef TypeDef::baseType() const
{
    if (isBuiltIn() || node_.isNull()) return {};
    QDomElement derivation = isComplex() ? contentHolder(node_) : firstXsdChild(node_, QStringLiteral("restriction"));
    if (derivation.isNull() || derivation == node_) return {};
    try {
        if (derivation.hasAttribute(QStringLiteral("base"))) {
            const QualifiedName q = SchemaItem(doc_, derivation).resolveQName(derivation.attribute(QStringLiteral("base")));
            if (isXsdNamespace(q.ns) && isBuiltInTypeName(q.local)) return builtIn(q.local);
            return schema().findType(q);
        }
        const QDomElement inlineBase = firstXsdChild(derivation, QStringLiteral("simpleType"));
        if (!inlineBase.isNull()) return TypeDef(doc_, inlineBase);
    } catch (const EXmlSchemaError&) {
    }
    return {};
}

bool SimpleTypeDef::isList() const { return !node_.isNull() && !firstXsdChild(node_, QStringLiteral("list")).isNull(); }
bool SimpleTypeDef::isUnion() const { return !node_.isNull() && !firstXsdChild(node_, QStringLiteral("union")).isNull(); }

QStringList SimpleTypeDef::enumerations() const
{
    QStringList r;
    const QDomElement restriction = node_.isNull() ? QDomElement()
                                  : isComplex()    ? contentHolder(node_)
                                                   : firstXsdChild(node_, QStringLiteral("restriction"));
    if (restriction.isNull()) return r;
    for (const QDomElement& e : xsdChildren(restriction, QStringLiteral("enumeration")))
        r << e.attribute(QStringLiteral("value"));
    return r;
}

TypeDef SimpleTypeDef::itemType() const
{
    const QDomElement list = node_.isNull() ? QDomElement() : firstXsdChild(node_, QStringLiteral("list"));
    if (list.isNull()) return {};
    if (list.hasAttribute(QStringLiteral("itemType"))) {
        const QualifiedName q = SchemaItem(doc_, list).resolveQName(list.attribute(QStringLiteral("itemType")));
        if (isXsdNamespace(q.ns) && isBuiltInTypeName(q.local)) return builtIn(q.local);
        const TypeDef t = schema().findType(q);
        if (t.isNull()) notDeclared(QStringLiteral("Type"), list.attribute(QStringLiteral("itemType")));
        return t;
    }
    const QDomElement inlineItem = firstXsdChild(list, QStringLiteral("simpleType"));
    return inlineItem.isNull() ? TypeDef() : TypeDef(doc_, inlineItem);
}

QList<TypeDef> SimpleTypeDef::memberTypes() const
{
    QList<TypeDef> r;
    const QDomElement u = node_.isNull() ? QDomElement() : firstXsdChild(node_, QStringLiteral("union"));
    if (u.isNull()) return r;
    const SchemaItem at(doc_, u);
    for (const QString& name : u.attribute(QStringLiteral("memberTypes")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QualifiedName q = at.resolveQName(name);
        if (isXsdNamespace(q.ns) && isBuiltInTypeName(q.local)) {
            r << builtIn(q.local);
            continue;
        }
        const TypeDef t = schema().findType(q);
        if (t.isNull()) notDeclared(QStringLiteral("Type"), name);
        r << t;
    }
    for (const QDomElement& e : xsdChildren(u, QStringLiteral("simpleType"))) r << TypeDef(doc_, e);
    return r;
}

bool ComplexTypeDef::hasMixedAttribute() const
{
    const QDomElement content = firstXsdChild(node_, QStringLiteral("complexContent"));
    return node_.hasAttribute(QStringLiteral("mixed")) || (!content.isNull() && content.hasAttribute(QStringLiteral("mixed")));
}

bool ComplexTypeDef::isMixed() const
{
    const QDomElement content = firstXsdChild(node_, QStringLiteral("complexContent"));
    const QString v = !content.isNull() && content.hasAttribute(QStringLiteral("mixed"))
                          ? content.attribute(QStringLiteral("mixed"))
                          : node_.attribute(QStringLiteral("mixed"));
    return v == QLatin1String("true") || v == QLatin1String("1");
}

QList<AttributeDef> ComplexTypeDef::attributeDefs() const
{
    return wrap<AttributeDef>(doc_, xsdChildren(contentHolder(node_), QStringLiteral("attribute")));
}

QList<AttributeGroupDef> ComplexTypeDef::attributeGroups() const
{
    return wrap<AttributeGroupDef>(doc_, xsdChildren(contentHolder(node_), QStringLiteral("attributeGroup")));
}

Compositor ComplexTypeDef::contentModel() const
{
    const QDomElement holder = contentHolder(node_);
    for (QDomElement e = holder.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = e.localName();
        if ((k == QLatin1String("sequence") || k == QLatin1String("choice") || k == QLatin1String("all")
             || k == QLatin1String("group"))
            && isXsdElement(e)) {
            if (k != QLatin1String("group")) return Compositor(doc_, e);
            try {
                return ElementGroupDef(doc_, e).contentModel();
            } catch (const EXmlSchemaError&) {
                return {}; // a group that is not declared: no content
            }
        }
    }
    return {};
}

namespace {

// Element declarations below a compositor, through nested compositors and
// referenced groups (each group once).
void collectElements(const Compositor& c, QList<ElementDef>* out, QSet<QString>* groups)
{
    for (const SchemaItem& p : c.particles()) {
        const QString k = p.kind();
        if (k == QLatin1String("element")) {
            *out << ElementDef(p.schema().doc(), p.node());
        } else if (k == QLatin1String("group")) {
            ElementGroupDef g(p.schema().doc(), p.node());
            try {
                const ElementGroupDef target = g.ref().isEmpty() ? g : g.refTarget();
                // A group inside itself ends there; a group referenced twice
                // gives its elements twice.
                const QString key = target.schema().location() + QLatin1Char('#') + target.name();
                if (groups->contains(key)) continue;
                const Compositor inner = target.contentModel();
                if (inner.isNull()) continue;
                groups->insert(key);
                collectElements(inner, out, groups);
                groups->remove(key);
            } catch (const EXmlSchemaError&) {
            }
        } else if (k != QLatin1String("any")) {
            collectElements(Compositor(p.schema().doc(), p.node()), out, groups);
        }
    }
}

} // namespace

QList<ElementDef> ComplexTypeDef::elementDefs() const
{
    QList<ElementDef> r;
    const Compositor c = contentModel();
    QSet<QString> groups;
    if (!c.isNull()) collectElements(c, &r, &groups);
    return r;
}

bool ComplexTypeDef::hasAny() const
{
    const Compositor c = contentModel();
    if (c.isNull()) return false;
    QList<Compositor> todo{c};
    for (int depth = 0; !todo.isEmpty() && depth < 10000; ++depth) {
        const Compositor cur = todo.takeFirst();
        for (const SchemaItem& p : cur.particles()) {
            if (p.kind() == QLatin1String("any")) return true;
            if (p.kind() != QLatin1String("element") && p.kind() != QLatin1String("group"))
                todo << Compositor(p.schema().doc(), p.node());
        }
    }
    return false;
}

// ---- elements and attributes

ElementDef ElementDef::refTarget() const
{
    const QualifiedName q = resolveQName(ref());
    const ElementDef e = schema().findElement(q);
    if (e.isNull()) notDeclared(QStringLiteral("Element"), ref());
    return e;
}

TypeDef ElementDef::inlineType() const
{
    for (QDomElement e = node_.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = e.localName();
        if ((k == QLatin1String("complexType") || k == QLatin1String("simpleType")) && isXsdElement(e))
            return TypeDef(doc_, e);
    }
    return {};
}

namespace {

TypeDef namedType(const SchemaItem& at, const QString& value)
{
    const QualifiedName q = at.resolveQName(value);
    if (isXsdNamespace(q.ns) && isBuiltInTypeName(q.local)) return TypeDef::builtIn(q.local);
    const TypeDef t = at.schema().findType(q);
    if (t.isNull()) notDeclared(QStringLiteral("Type"), value);
    return t;
}

} // namespace

TypeDef ElementDef::dataType() const
{
    if (!typeName().isEmpty()) return namedType(*this, typeName());
    if (!ref().isEmpty()) {
        // A chain of references that comes back ends as anyType.
        ElementDef cur = *this;
        for (int hops = 0; hops < 64 && !cur.ref().isEmpty(); ++hops) cur = cur.refTarget();
        if (!cur.ref().isEmpty()) return TypeDef::builtIn(QStringLiteral("anyType"));
        return cur.dataType();
    }
    const TypeDef t = inlineType();
    return t.isNull() ? TypeDef::builtIn(QStringLiteral("anyType")) : t;
}

int ElementDef::minOccurs() const { return occursValue(attribute(QStringLiteral("minOccurs")), 1); }
int ElementDef::maxOccurs() const { return occursValue(attribute(QStringLiteral("maxOccurs")), 1); }

QList<Compositor> ElementDef::compositorPath() const
{
    QList<Compositor> path;
    for (QDomNode n = node_.parentNode(); !n.isNull() && n.isElement(); n = n.parentNode()) {
        const QDomElement e = n.toElement();
        const QString k = e.localName();
        if (k == QLatin1String("sequence") || k == QLatin1String("choice") || k == QLatin1String("all"))
            path.prepend(Compositor(doc_, e));
        else
            break;
    }
    return path;
}

bool ElementDef::isRepeating() const
{
    const int max = maxOccurs();
    if (max < 0 || max > 1) return true;
    for (const Compositor& c : compositorPath()) {
        const int cmax = c.maxOccurs();
        if (cmax < 0 || cmax > 1) return true;
    }
    return false;
}

bool ElementDef::isQualified() const
{
    if (isGlobal()) return true;
    if (hasAttribute(QStringLiteral("form"))) return attribute(QStringLiteral("form")) == QLatin1String("qualified");
    return schema().elementFormQualified();
}

AttributeDef AttributeDef::refTarget() const
{
    const QualifiedName q = resolveQName(ref());
    const AttributeDef a = schema().findAttribute(q);
    if (a.isNull()) notDeclared(QStringLiteral("Attribute"), ref());
    return a;
}

TypeDef AttributeDef::inlineType() const
{
    const QDomElement e = firstXsdChild(node_, QStringLiteral("simpleType"));
    return e.isNull() ? TypeDef() : TypeDef(doc_, e);
}

TypeDef AttributeDef::dataType() const
{
    if (!typeName().isEmpty()) return namedType(*this, typeName());
    if (!ref().isEmpty()) {
        // xml:lang and its kin are declared by the XML namespace's own schema.
        const QualifiedName q = resolveQName(ref());
        if (q.ns == kXmlNamespace && schema().findAttribute(q).isNull()) return TypeDef::builtIn(QStringLiteral("string"));
        const AttributeDef target = refTarget();
        if (!target.ref().isEmpty()) return TypeDef::builtIn(QStringLiteral("anySimpleType"));
        return target.dataType();
    }
    const TypeDef t = inlineType();
    return t.isNull() ? TypeDef::builtIn(QStringLiteral("anySimpleType")) : t;
}

bool AttributeDef::isQualified() const
{
    if (isGlobal()) return !targetNamespace().isEmpty();
    if (hasAttribute(QStringLiteral("form"))) return attribute(QStringLiteral("form")) == QLatin1String("qualified");
    return schema().attributeFormQualified();
}

// ---- compositors and groups

CompositorKind Compositor::compositorKind() const
{
    const QString k = kind();
    if (k == QLatin1String("all")) return CompositorKind::All;
    if (k == QLatin1String("choice")) return CompositorKind::Choice;
    if (k == QLatin1String("sequence")) return CompositorKind::Sequence;
    return CompositorKind::None;
}

int Compositor::minOccurs() const { return occursValue(attribute(QStringLiteral("minOccurs")), 1); }
int Compositor::maxOccurs() const { return occursValue(attribute(QStringLiteral("maxOccurs")), 1); }

QList<SchemaItem> Compositor::particles() const
{
    QList<SchemaItem> r;
    for (QDomElement e = node_.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = e.localName();
        if ((k == QLatin1String("element") || k == QLatin1String("sequence") || k == QLatin1String("choice")
             || k == QLatin1String("all") || k == QLatin1String("group") || k == QLatin1String("any"))
            && isXsdElement(e))
            r << SchemaItem(doc_, e);
    }
    return r;
}

QList<ElementDef> Compositor::elementDefs() const { return wrap<ElementDef>(doc_, children(QStringLiteral("element"))); }

bool Compositor::hasCompositorsOrGroups() const
{
    for (const SchemaItem& p : particles())
        if (p.kind() != QLatin1String("element") && p.kind() != QLatin1String("any")) return true;
    return false;
}

ElementGroupDef ElementGroupDef::refTarget() const
{
    const QualifiedName q = resolveQName(ref());
    const ElementGroupDef g = schema().findElementGroup(q);
    if (g.isNull()) notDeclared(QStringLiteral("Group"), ref());
    return g;
}

Compositor ElementGroupDef::contentModel() const
{
    ElementGroupDef g = *this;
    for (int hops = 0; hops < 64 && !g.ref().isEmpty(); ++hops) g = g.refTarget();
    for (QDomElement e = g.node().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = e.localName();
        if ((k == QLatin1String("sequence") || k == QLatin1String("choice") || k == QLatin1String("all")) && isXsdElement(e))
            return Compositor(g.schema().doc(), e);
    }
    return {};
}

QList<ElementDef> ElementGroupDef::elementDefs() const
{
    QList<ElementDef> r;
    const Compositor c = contentModel();
    QSet<QString> groups{schema().location() + QLatin1Char('#') + name()};
    if (!c.isNull()) collectElements(c, &r, &groups);
    return r;
}

AttributeGroupDef AttributeGroupDef::refTarget() const
{
    const QualifiedName q = resolveQName(ref());
    const AttributeGroupDef g = schema().findAttributeGroup(q);
    if (g.isNull()) notDeclared(QStringLiteral("Attribute group"), ref());
    return g;
}

QList<AttributeDef> AttributeGroupDef::attributeDefs() const
{
    return wrap<AttributeDef>(doc_, children(QStringLiteral("attribute")));
}

QList<AttributeGroupDef> AttributeGroupDef::attributeGroups() const
{
    return wrap<AttributeGroupDef>(doc_, children(QStringLiteral("attributeGroup")));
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

Schema SchemaRef::load() const
{
    if (!doc_ || !doc_->set) throw EXmlSchemaError(QStringLiteral("The schema belongs to no schema set"));
    const QString location = resolveLocation(doc_->location, schemaLocation());
    if (location.isEmpty()) throw EXmlSchemaError(QStringLiteral("The %1 has no schema location").arg(kind()));
    Schema s = doc_->set->load(location, doc_->location);
    // An included schema without a target namespace takes the includer's.
    if (!isImport() && s.targetNamespace().isEmpty() && !schemaTns(*doc_).isEmpty())
        s.setTargetNamespace(schemaTns(*doc_), QStringLiteral("tns"));
    if (loaded().isNull()) doc_->loaded.append({node_, s.doc()});
    return s;
}

// ---- schemas

QString Schema::location() const { return doc_ ? doc_->location : QString(); }
QDomElement Schema::documentElement() const { return doc_ ? doc_->root : QDomElement(); }
QString Schema::targetNamespace() const { return doc_ ? schemaTns(*doc_) : QString(); }

void Schema::setTargetNamespace(const QString& ns, const QString& prefix) const
{
    if (!doc_) return;
    doc_->chameleon = true;
    doc_->root.setAttribute(QStringLiteral("targetNamespace"), ns);
    if (!prefix.isEmpty())
        doc_->declarations[positionKey(doc_->root.lineNumber(), doc_->root.columnNumber())].append({prefix, ns});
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

#define KX_SCHEMA_LIST(Method, Type, Kind)                                                              \
    QList<Type> Schema::Method() const                                                                  \
    {                                                                                                   \
        return doc_ ? wrap<Type>(doc_, xsdChildren(doc_->root, QStringLiteral(Kind))) : QList<Type>(); \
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
    const QDomElement e = findGlobal(doc_, {QStringLiteral("complexType"), QStringLiteral("simpleType")}, name, &owner);
    return e.isNull() ? TypeDef() : TypeDef(owner, e);
}

#define KX_SCHEMA_FIND(Method, Type, Kind)                                               \
    Type Schema::Method(const QualifiedName& name) const                                 \
    {                                                                                    \
        if (!doc_) return {};                                                            \
        std::shared_ptr<SchemaDoc> owner;                                                \
        const QDomElement e = findGlobal(doc_, {QStringLiteral(Kind)}, name, &owner);    \
        return e.isNull() ? Type() : Type(owner, e);                                     \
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
    for (const auto& d : docs_) {
        d->set = nullptr;
        d->loaded.clear();
    }
}

void SchemaSet::setLimits(qint64 maxBytes, int maxDepth)
{
    maxBytes_ = maxBytes;
    maxDepth_ = maxDepth;
}

Schema SchemaSet::loadFromData(const QByteArray& data, const QString& location)
{
    if (data.size() > maxBytes_)
        throw EXmlSchemaError(QStringLiteral("%1: the document is larger than %2 bytes").arg(location).arg(maxBytes_));
    auto doc = std::make_shared<SchemaDoc>();
    if (scanDeclarations(data, maxDepth_, doc.get()) > maxDepth_)
        throw EXmlSchemaError(QStringLiteral("%1: elements are nested deeper than %2 levels").arg(location).arg(maxDepth_));
    QString error;
    if (!kx::xmlParse(data, &doc->dom, &error, true))
        throw EXmlSchemaError(QStringLiteral("%1: %2").arg(location, error));
    doc->root = doc->dom.documentElement();
    if (!isXsdElement(doc->root, QStringLiteral("schema")))
        throw EXmlSchemaError(QStringLiteral("%1: the document element is not an XML Schema \"schema\"").arg(location));
    doc->location = location;
    doc->set = this;
    docs_ << doc;
    return Schema(doc);
}

Schema SchemaSet::load(const QString& location, const QString& referrer)
{
    if (Schema s = find(location); !s.isNull()) return s;
    if (!resolver_) throw EXmlSchemaError(QStringLiteral("%1: no resolver to fetch it").arg(location));
    return loadFromData(resolver_->fetch(location, referrer), location);
}

Schema SchemaSet::find(const QString& location) const
{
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
    static const char* const texts[] = {"dmNone", "dmComplexExtension", "dmComplexRestriction", "dmSimpleExtension",
                                        "dmSimpleRestriction"};
    return QString::fromLatin1(texts[int(method)]);
}

QString resolveLocation(const QString& base, const QString& location)
{
    if (location.isEmpty()) return location;
    const QUrl url(location);
    if (url.isValid() && url.scheme().size() > 1) return location; // a URL with a scheme
    if (QDir::isAbsolutePath(location)) return QDir::cleanPath(location);
    const QUrl baseUrl(base);
    if (baseUrl.isValid() && baseUrl.scheme().size() > 1)
        return baseUrl.resolved(QUrl(location)).toString();
    if (base.isEmpty()) return location;
    return QDir::cleanPath(QFileInfo(base).absolutePath() + QLatin1Char('/') + location);
}

} // namespace kx::xsd
