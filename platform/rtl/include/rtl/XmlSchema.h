// The XML-schema document model: schemas with their includes and imports,
// global, local and anonymous declarations, groups, compositors, derivations,
// facets and built-in types, over the light element tree of rtl/XmlTree.h.
//
// Items are light handles (a schema and an element of its document); a handle
// keeps its schema's document alive.  Names in "type", "ref" and "base"
// values are resolved through the namespace declarations in scope at the
// item.  A reference that cannot be resolved raises EXmlSchemaError.
//
// Documents come from the caller's resolver (XmlSchemaResolver): the schema
// set never opens a file or a connection by itself.  A set loads each
// location once; a document larger than the set's size limit or nested
// deeper than its depth limit is refused, and so is any document that is not
// well-formed (no external DTD or entity is ever loaded; entity expansion is
// capped).
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"
#include "rtl/XmlTree.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace kx::xsd {

// An element of a schema document; it lives as long as its schema's document.
using XmlElement = kx::xtree::Element;

inline const QString kXsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// A schema that cannot be loaded, or a name in it that cannot be resolved.
class RTL_EXPORT EXmlSchemaError : public Exception {
public:
    explicit EXmlSchemaError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EXmlSchemaError"); }
};

// Fetches the bytes of a schema document.  `location` is absolute (a URL or
// a local path) as the caller of Schema/SchemaRef::load made it; `referrer`
// is the location of the document that refers to it (empty for the first).
// Raises EXmlSchemaError naming the location and the cause.
class RTL_EXPORT XmlSchemaResolver {
public:
    virtual ~XmlSchemaResolver();
    virtual QByteArray fetch(const QString& location, const QString& referrer) = 0;
};

// Local files below the given folders only (after following links); every
// other location is refused.
class RTL_EXPORT LocalSchemaResolver : public XmlSchemaResolver {
public:
    explicit LocalSchemaResolver(QStringList folders);
    QByteArray fetch(const QString& location, const QString& referrer) override;

private:
    QStringList folders_;
};

enum class DerivationMethod {
    dmNone,
    dmComplexExtension,
    dmComplexRestriction,
    dmSimpleExtension,
    dmSimpleRestriction
};
enum class CompositorKind { None, All, Choice, Sequence };

struct QualifiedName {
    QString ns;
    QString local;
    bool operator==(const QualifiedName&) const = default;
};

struct SchemaDoc;
class Schema;
class SchemaSet;
class TypeDef;
class ElementDef;
class AttributeDef;
class ComplexTypeDef;
class SimpleTypeDef;
class Compositor;
class ElementGroupDef;
class AttributeGroupDef;

// An element of a schema document.
class RTL_EXPORT SchemaItem {
public:
    SchemaItem() = default;
    SchemaItem(std::shared_ptr<SchemaDoc> doc, XmlElement node);
    bool isNull() const { return node_.isNull(); }
    const XmlElement& node() const { return node_; }
    Schema schema() const;
    // The element's local name ("element", "complexType", ...).
    QString kind() const;
    // The namespace of the element's own name.
    QString elementNamespace() const;
    bool hasAttribute(const QString& name) const { return node_.hasAttribute(name); }
    QString attribute(const QString& name, const QString& defaultValue = QString()) const
    {
        return node_.attribute(name, defaultValue);
    }
    // "name".
    QString name() const { return node_.attribute(QStringLiteral("name")); }
    // A child of the schema element (or of a redefine).
    bool isGlobal() const;
    // The target namespace of the schema that holds the item.
    QString targetNamespace() const;
    // The namespace bound to `prefix` at the item ("" for the default
    // namespace); false when the prefix is not bound.
    bool lookupNamespace(const QString& prefix, QString* ns) const;
    // Resolves a QName value ("p:local" or "local") at the item; raises
    // EXmlSchemaError for an unbound prefix.  An unprefixed value without a
    // default namespace takes the target namespace of a schema that took its
    // includer's namespace.
    QualifiedName resolveQName(const QString& value) const;
    // The texts of annotation/documentation children.
    QString documentation() const;
    // XML-schema children of the element, in order (all, or of one kind).
    QList<XmlElement> children(const QString& kind = QString()) const;

protected:
    std::shared_ptr<SchemaDoc> doc_;
    XmlElement node_;
};

// A type: a declared complex or simple type, anonymous or named, or a
// built-in type of the XML Schema namespace (which has no element).
class RTL_EXPORT TypeDef : public SchemaItem {
public:
    TypeDef() = default;
    TypeDef(std::shared_ptr<SchemaDoc> doc, XmlElement node) : SchemaItem(std::move(doc), std::move(node)) {}
    static TypeDef builtIn(const QString& localName);
    bool isNull() const { return node_.isNull() && builtIn_.isEmpty(); }
    bool isBuiltIn() const { return !builtIn_.isEmpty(); }
    bool isComplex() const;
    bool isSimple() const { return !isNull() && !isComplex(); }
    bool isAnonymous() const { return !isBuiltIn() && name().isEmpty(); }
    QString name() const { return isBuiltIn() ? builtIn_ : SchemaItem::name(); }
    // For built-ins the XML Schema namespace, else the schema's target namespace.
    QString typeNamespace() const;
    ComplexTypeDef asComplex() const;
    SimpleTypeDef asSimple() const;
    DerivationMethod derivationMethod() const;
    // The type this one derives from; null when there is none or it cannot
    // be resolved.
    TypeDef baseType() const;
    friend bool operator==(const TypeDef& a, const TypeDef& b)
    {
        return a.node_ == b.node_ && a.builtIn_ == b.builtIn_;
    }

private:
    QString builtIn_;
};

// The names of the XML Schema built-in types.
RTL_EXPORT bool isBuiltInTypeName(const QString& localName);
RTL_EXPORT bool isXsdNamespace(const QString& ns);

class RTL_EXPORT SimpleTypeDef : public TypeDef {
public:
    using TypeDef::TypeDef;
    bool isList() const;
    bool isUnion() const;
    // The enumeration facets of a restriction, in document order.
    QStringList enumerations() const;
    // A list's item type; null when not a list.
    TypeDef itemType() const;
    // A union's member types, named and inline, in order.
    QList<TypeDef> memberTypes() const;
};

class RTL_EXPORT ComplexTypeDef : public TypeDef {
public:
    using TypeDef::TypeDef;
    // A "mixed" attribute on the type or its complex content, and its value.
    bool hasMixedAttribute() const;
    bool isMixed() const;
    // Local attributes (declared or referenced), then attribute groups, of
    // the type or its derivation, in document order.
    QList<AttributeDef> attributeDefs() const;
    QList<AttributeGroupDef> attributeGroups() const;
    // The top compositor of the content (of the derivation when derived, of
    // the group when the content is a group reference); null when there is
    // none or the group is not declared.
    Compositor contentModel() const;
    // Every element declaration of the content, nested compositors and
    // referenced groups included, in document order.
    QList<ElementDef> elementDefs() const;
    bool hasAny() const;
};

class RTL_EXPORT ElementDef : public SchemaItem {
public:
    using SchemaItem::SchemaItem;
    QString ref() const { return attribute(QStringLiteral("ref")); }
    QString typeName() const { return attribute(QStringLiteral("type")); }
    // The global element a "ref" names; raises when it cannot be resolved.
    ElementDef refTarget() const;
    // The declared, referenced or inline type; anyType when none is given.
    // Raises EXmlSchemaError when a name cannot be resolved.
    TypeDef dataType() const;
    // An inline complexType or simpleType child; null otherwise.
    TypeDef inlineType() const;
    int minOccurs() const;
    // -1 for "unbounded".
    int maxOccurs() const;
    // The element, or a compositor between it and its type, may occur more
    // than once.
    bool isRepeating() const;
    bool isNillable() const { return attribute(QStringLiteral("nillable")) == QLatin1String("true"); }
    // The form attribute, else the schema's elementFormDefault (globals are qualified).
    bool isQualified() const;
    // The compositors from the type down to the element (outermost first).
    QList<Compositor> compositorPath() const;
};

class RTL_EXPORT AttributeDef : public SchemaItem {
public:
    using SchemaItem::SchemaItem;
    QString ref() const { return attribute(QStringLiteral("ref")); }
    QString typeName() const { return attribute(QStringLiteral("type")); }
    AttributeDef refTarget() const;
    // The declared, referenced or inline type; anySimpleType when none.
    TypeDef dataType() const;
    TypeDef inlineType() const;
    QString use() const { return attribute(QStringLiteral("use"), QStringLiteral("optional")); }
    bool isQualified() const;
};

// all, choice or sequence.
class RTL_EXPORT Compositor : public SchemaItem {
public:
    using SchemaItem::SchemaItem;
    CompositorKind compositorKind() const;
    int minOccurs() const;
    int maxOccurs() const;
    // The particles in order: element declarations, nested compositors,
    // group references and any.
    QList<SchemaItem> particles() const;
    QList<ElementDef> elementDefs() const; // direct children only
    bool hasCompositorsOrGroups() const;
};

class RTL_EXPORT ElementGroupDef : public SchemaItem {
public:
    using SchemaItem::SchemaItem;
    QString ref() const { return attribute(QStringLiteral("ref")); }
    ElementGroupDef refTarget() const;
    // The group's compositor (of the referenced group for a reference);
    // raises EXmlSchemaError when the reference cannot be resolved.
    Compositor contentModel() const;
    QList<ElementDef> elementDefs() const;
};

class RTL_EXPORT AttributeGroupDef : public SchemaItem {
public:
    using SchemaItem::SchemaItem;
    QString ref() const { return attribute(QStringLiteral("ref")); }
    AttributeGroupDef refTarget() const;
    QList<AttributeDef> attributeDefs() const;
    QList<AttributeGroupDef> attributeGroups() const;
};

// An include or import element.
class RTL_EXPORT SchemaRef : public SchemaItem {
public:
    using SchemaItem::SchemaItem;
    bool isImport() const { return kind() == QLatin1String("import"); }
    QString schemaLocation() const { return attribute(QStringLiteral("schemaLocation")); }
    void setSchemaLocation(const QString& location);
    QString importNamespace() const { return attribute(QStringLiteral("namespace")); }
    // Loads the referenced schema through the set's resolver; a relative
    // location is taken relative to the referring schema's.  Raises
    // EXmlSchemaError.  The schema then takes part in name resolution.  An
    // included schema without a target namespace takes the includer's,
    // declared under the prefix "tns".
    Schema load() const;
    // The schema loaded for this reference; null when not loaded.
    Schema loaded() const;
};

class RTL_EXPORT Schema {
public:
    Schema() = default;
    explicit Schema(std::shared_ptr<SchemaDoc> doc) : doc_(std::move(doc)) {}
    bool isNull() const { return !doc_; }
    QString location() const;
    XmlElement documentElement() const;
    QString targetNamespace() const;
    // Gives a schema without a target namespace the includer's, declared
    // under `prefix`.
    void setTargetNamespace(const QString& ns, const QString& prefix) const;
    // The schema took its target namespace from an includer.
    bool isChameleon() const;
    bool elementFormQualified() const;
    bool attributeFormQualified() const;
    QList<SchemaRef> includes() const;
    QList<SchemaRef> imports() const;
    QList<ElementGroupDef> elementGroups() const;
    QList<AttributeGroupDef> attributeGroups() const;
    QList<ComplexTypeDef> complexTypes() const;
    QList<SimpleTypeDef> simpleTypes() const;
    QList<ElementDef> elementDefs() const;
    QList<AttributeDef> attributeDefs() const;
    // Global declarations by name, in this schema and the schemas it loaded
    // (includes and imports, transitively); null when none.
    TypeDef findType(const QualifiedName& name) const;
    ElementDef findElement(const QualifiedName& name) const;
    AttributeDef findAttribute(const QualifiedName& name) const;
    ElementGroupDef findElementGroup(const QualifiedName& name) const;
    AttributeGroupDef findAttributeGroup(const QualifiedName& name) const;
    SchemaSet* set() const;
    friend bool operator==(const Schema& a, const Schema& b) { return a.doc_ == b.doc_; }
    const std::shared_ptr<SchemaDoc>& doc() const { return doc_; }

private:
    std::shared_ptr<SchemaDoc> doc_;
};

// The documents loaded together, each location once.
class RTL_EXPORT SchemaSet {
public:
    explicit SchemaSet(XmlSchemaResolver* resolver = nullptr);
    ~SchemaSet();
    SchemaSet(const SchemaSet&) = delete;
    SchemaSet& operator=(const SchemaSet&) = delete;

    XmlSchemaResolver* resolver() const { return resolver_; }
    void setResolver(XmlSchemaResolver* resolver) { resolver_ = resolver; }
    // Documents beyond these are refused (defaults: 64 MB, 256 levels).
    void setLimits(qint64 maxBytes, int maxDepth);
    qint64 maxBytes() const { return maxBytes_; }
    int maxDepth() const { return maxDepth_; }

    // Parses a schema document held in memory; raises EXmlSchemaError when it
    // is not well-formed XML or its root is not an XML Schema "schema".
    Schema loadFromData(const QByteArray& data, const QString& location);
    // The schema at `location` (fetched through the resolver the first time).
    Schema load(const QString& location, const QString& referrer = QString());
    // A schema already loaded from `location`; null otherwise.
    Schema find(const QString& location) const;
    QList<Schema> schemas() const;

private:
    XmlSchemaResolver* resolver_;
    qint64 maxBytes_ = 64ll << 20;
    int maxDepth_ = 256;
    QList<std::shared_ptr<SchemaDoc>> docs_;
};

// "dmNone", "dmComplexExtension", ... in ordinal order.
RTL_EXPORT QString derivationMethodText(DerivationMethod method);
// Resolves `location` relative to `base` (a URL or a path); absolute URLs and
// paths stay as they are.
RTL_EXPORT QString resolveLocation(const QString& base, const QString& location);

} // namespace kx::xsd
