// The XML-schema document model over the light element tree: the items.
#include "rtl/XmlSchema.h"

#include "XmlSchemaDoc.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace kx::xsd {

using detail::isXsdElement;
using detail::wrap;
using detail::xsdChildren;

namespace {

// The two older draft namespaces. isXsdNamespace accepts them beside kXsdNamespace, so a schema
// written against a draft goes through the same code as a current one.
const QString kXsd1999 = QStringLiteral("http://www.w3.org/1999/XMLSchema");
const QString kXsd2000 = QStringLiteral("http://www.w3.org/2000/10/XMLSchema");
// The xml prefix is bound to this namespace without any declaration. lookupAt answers it directly,
// and AttributeDef::dataType uses it to recognise references such as xml:lang.
const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// The list mixes the current type names with draft ones such as timeInstant and uriReference. A
// name is not tied to the namespace it came from: any listed name counts as built in under any of
// the accepted schema namespaces.
const QStringList& builtInNames()
{
    static const QStringList names = {"anyType",
                                      "anySimpleType",
                                      "string",
                                      "boolean",
                                      "float",
                                      "double",
                                      "decimal",
                                      "duration",
                                      "dateTime",
                                      "time",
                                      "date",
                                      "gYearMonth",
                                      "gYear",
                                      "gMonthDay",
                                      "gDay",
                                      "gMonth",
                                      "hexBinary",
                                      "base64Binary",
                                      "anyURI",
                                      "QName",
                                      "NOTATION",
                                      "normalizedString",
                                      "token",
                                      "language",
                                      "NMTOKEN",
                                      "NMTOKENS",
                                      "Name",
                                      "NCName",
                                      "ID",
                                      "IDREF",
                                      "IDREFS",
                                      "ENTITY",
                                      "ENTITIES",
                                      "integer",
                                      "nonPositiveInteger",
                                      "negativeInteger",
                                      "long",
                                      "int",
                                      "short",
                                      "byte",
                                      "nonNegativeInteger",
                                      "unsignedLong",
                                      "unsignedInt",
                                      "unsignedShort",
                                      "unsignedByte",
                                      "positiveInteger",
                                      "timeInstant",
                                      "binary",
                                      "recurringDuration",
                                      "timeDuration",
                                      "uriReference",
                                      "CDATA"};
    return names;
}

// Splits at the first colon, as prefixOf does, so the two halves always fit together: "tns:Order"
// gives "tns" and "Order". A name without a colon is all local part and has an empty prefix.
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

// Walks from the start element outwards, so the nearest declaration of a prefix hides those
// further out. On failure it returns false and leaves *ns as it was; ns itself must not be null.
bool lookupAt(const XmlElement& start, const QString& prefix, QString* ns)
{
    if (prefix == QLatin1String("xml")) {
        *ns = kXmlNamespace;
        return true;
    }
    for (XmlElement e = start; !e.isNull(); e = e.parentElement())
        for (const auto& d : e.namespaceDeclarations())
            if (d.first == prefix) {
                *ns = d.second;
                return true;
            }
    // This has to come after the walk, so that a default namespace declared on any ancestor wins.
    // An empty prefix with no declaration is not an error: it means no namespace. Any other
    // unbound prefix fails.
    if (prefix.isEmpty()) {
        ns->clear();
        return true;
    }
    return false;
}

// Looks at direct children only and skips elements of other namespaces, even when their local name
// matches. The result is a null element when there is none.
XmlElement firstXsdChild(const XmlElement& parent, const QString& kind)
{
    for (XmlElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (detail::isXsdElement(e, kind)) return e;
    return {};
}

// Reads a minOccurs or maxOccurs value, with -1 standing for unbounded. With a default of 1, ""
// gives 1, "unbounded" gives -1, " 3 " gives 3 and "abc" gives 1.
int occursValue(const QString& text, int defaultValue)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return defaultValue;
    if (t == QLatin1String("unbounded")) return -1;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok) return defaultValue;
    // The comparison is made in 64 bits before narrowing. 3000000000 does not fit an int, so it is
    // reported as unbounded (-1) instead of wrapping to some other number.
    return v > 0x7fffffff ? -1 : int(v);
}

// The content holder of a complex type: the derivation element when there is
// one, else the type itself.
XmlElement contentHolder(const XmlElement& type)
{
    for (const char* c : {"complexContent", "simpleContent"}) {
        const XmlElement content = firstXsdChild(type, QString::fromLatin1(c));
        if (content.isNull()) continue;
        XmlElement d = firstXsdChild(content, QStringLiteral("extension"));
        if (d.isNull()) d = firstXsdChild(content, QStringLiteral("restriction"));
        // A content element with neither extension nor restriction below it does not end the
        // search; the loop goes on and finally falls back to the type itself.
        if (!d.isNull()) return d;
    }
    // Returning the type itself is how callers learn that there is no derivation:
    // derivationMethod() and baseType() compare the result with node_.
    return type;
}

// Marked noreturn because callers go on to use the looked-up item right after their null check.
// The message reads, for example: Type "tns:Order" is not declared.
[[noreturn]] void notDeclared(const QString& what, const QString& value)
{
    throw EXmlSchemaError(QStringLiteral("%1 \"%2\" is not declared").arg(what, value));
}

} // namespace

namespace detail {

// An empty kind matches every schema element, whatever its name. The namespace must match too, so
// a foreign element called "sequence" is not taken for a compositor.
bool isXsdElement(const XmlElement& e, const QString& kind)
{
    if (e.isNull()) return false;
    if (!kind.isEmpty() && e.localName() != kind) return false;
    return isXsdNamespace(e.namespaceURI());
}

// Gives direct children only, in document order. An empty kind selects all schema children.
QList<XmlElement> xsdChildren(const XmlElement& parent, const QString& kind)
{
    QList<XmlElement> r;
    for (XmlElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isXsdElement(e, kind)) r << e;
    return r;
}

} // namespace detail

// Tests the local name only, so callers check isXsdNamespace first; otherwise a user type named
// "token" in its own namespace would pass for the built-in one. The set is filled once, on first
// use.
bool isBuiltInTypeName(const QString& localName)
{
    static const QSet<QString> names(builtInNames().cbegin(), builtInNames().cend());
    return names.contains(localName);
}

bool isXsdNamespace(const QString& ns) { return ns == kXsdNamespace || ns == kXsd2000 || ns == kXsd1999; }

// ---- items

SchemaItem::SchemaItem(std::shared_ptr<SchemaDoc> doc, XmlElement node) : doc_(std::move(doc)), node_(std::move(node))
{}

// The Schema is a handle made on each call around the document that this item shares.
Schema SchemaItem::schema() const { return Schema(doc_); }

QString SchemaItem::kind() const { return node_.localName(); }

QString SchemaItem::elementNamespace() const { return node_.namespaceURI(); }

// Children of redefine count as global as well, since they stand for top-level declarations just
// as children of schema do.
bool SchemaItem::isGlobal() const
{
    const XmlElement p = node_.parentElement();
    return isXsdElement(p, QStringLiteral("schema")) || isXsdElement(p, QStringLiteral("redefine"));
}

QString SchemaItem::targetNamespace() const { return doc_ ? doc_->targetNamespace : QString(); }

// ns may be null when only the yes or no matters. When the prefix is unknown, *ns is still written
// and becomes empty, unlike in lookupAt.
bool SchemaItem::lookupNamespace(const QString& prefix, QString* ns) const
{
    QString out;
    const bool ok = lookupAt(node_, prefix, &out);
    if (ns) *ns = out;
    return ok;
}

// Resolves a name in the scope of this item's own element, so the same text can mean different
// things on different items. An unbound prefix throws EXmlSchemaError; whether the named item
// exists is not checked here.
QualifiedName SchemaItem::resolveQName(const QString& value) const
{
    // Trimmed first, since outer blanks would otherwise become part of the prefix or the local
    // name and no lookup would match.
    const QString v = value.trimmed();
    QualifiedName q{QString(), localOf(v)};
    const QString prefix = prefixOf(v);
    if (!lookupAt(node_, prefix, &q.ns))
        throw EXmlSchemaError(QStringLiteral("Namespace prefix \"%1\" of \"%2\" is not declared").arg(prefix, v));
    // In a document marked chameleon, a name with neither prefix nor default namespace belongs to
    // the target namespace the document has taken on. "Order" in such a document with target
    // "urn:a" becomes {urn:a, Order}. A default namespace found by lookupAt is kept.
    if (prefix.isEmpty() && q.ns.isEmpty() && doc_ && doc_->chameleon) q.ns = doc_->targetNamespace;
    return q;
}

// Joins the text of each documentation element in each annotation, one per line in document order.
// The result is empty when there are none.
QString SchemaItem::documentation() const
{
    QStringList texts;
    for (const XmlElement& a : xsdChildren(node_, QStringLiteral("annotation")))
        for (const XmlElement& d : xsdChildren(a, QStringLiteral("documentation"))) texts << d.text();
    return texts.join(QLatin1Char('\n'));
}

QList<XmlElement> SchemaItem::children(const QString& kind) const { return xsdChildren(node_, kind); }

// ---- types

TypeDef TypeDef::builtIn(const QString& localName)
{
    // A built-in type carries just its name, with neither document nor node. Methods that read
    // node_ or doc_ therefore have to deal with isBuiltIn() or a null node first.
    TypeDef t;
    t.builtIn_ = localName;
    return t;
}

bool TypeDef::isComplex() const
{
    // Of the built-in types only anyType is complex; the rest are simple.
    if (isBuiltIn()) return builtIn_ == QLatin1String("anyType");
    return kind() == QLatin1String("complexType");
}

QString TypeDef::typeNamespace() const { return isBuiltIn() ? kXsdNamespace : targetNamespace(); }

// anyType is complex but has no element behind it, so it gives a null ComplexTypeDef, as a simple
// type does.
ComplexTypeDef TypeDef::asComplex() const
{
    return isComplex() && !isBuiltIn() ? ComplexTypeDef(doc_, node_) : ComplexTypeDef();
}

SimpleTypeDef TypeDef::asSimple() const
{
    if (isBuiltIn()) {
        SimpleTypeDef s;
        // Copies the TypeDef part as a whole, because building from document and node would lose
        // the built-in name.
        static_cast<TypeDef&>(s) = *this;
        return s;
    }
    return isSimple() ? SimpleTypeDef(doc_, node_) : SimpleTypeDef();
}

// Reads the method from the shape of the element tree, without looking up the base. For example,
// complexType/simpleContent/extension gives dmSimpleExtension, and a complexType that holds a
// sequence directly gives dmNone.
DerivationMethod TypeDef::derivationMethod() const
{
    if (isBuiltIn() || node_.isNull()) return DerivationMethod::dmNone;
    // For a simple type only a restriction counts as derivation; a list or a union gives dmNone.
    if (!isComplex())
        return firstXsdChild(node_, QStringLiteral("restriction")).isNull() ? DerivationMethod::dmNone
                                                                            : DerivationMethod::dmSimpleRestriction;
    const XmlElement holder = contentHolder(node_);
    if (holder == node_) return DerivationMethod::dmNone;
    // The holder is the extension or restriction, so its parent is the content element that tells
    // simple from complex content.
    const bool simple = holder.parentElement().localName() == QLatin1String("simpleContent");
    const bool extension = holder.localName() == QLatin1String("extension");
    if (simple) return extension ? DerivationMethod::dmSimpleExtension : DerivationMethod::dmSimpleRestriction;
    return extension ? DerivationMethod::dmComplexExtension : DerivationMethod::dmComplexRestriction;
}

// Takes one step up the derivation chain. A base that cannot be resolved gives a null type, the
// same answer as no base at all, so a caller walking the chain simply stops there instead of
// handling an exception.
TypeDef TypeDef::baseType() const
{
    if (isBuiltIn() || node_.isNull()) return {};
    XmlElement derivation = isComplex() ? contentHolder(node_) : firstXsdChild(node_, QStringLiteral("restriction"));
    if (derivation.isNull() || derivation == node_) return {};
    try {
        if (derivation.hasAttribute(QStringLiteral("base"))) {
            const QualifiedName q =
                SchemaItem(doc_, derivation).resolveQName(derivation.attribute(QStringLiteral("base")));
            // Built-in names are settled before findType(), and come back without a node.
            if (isXsdNamespace(q.ns) && isBuiltInTypeName(q.local)) return builtIn(q.local);
            return schema().findType(q);
        }
        // Without a base attribute, a restriction may carry its base as a nested simpleType.
        const XmlElement inlineBase = firstXsdChild(derivation, QStringLiteral("simpleType"));
        if (!inlineBase.isNull()) return TypeDef(doc_, inlineBase);
    } catch (const EXmlSchemaError&) {
    }
    return {};
}

// Answers from the element tree, so a built-in type such as NMTOKENS, which has no node, is not
// reported as a list.
bool SimpleTypeDef::isList() const { return !node_.isNull() && !firstXsdChild(node_, QStringLiteral("list")).isNull(); }
bool SimpleTypeDef::isUnion() const
{
    return !node_.isNull() && !firstXsdChild(node_, QStringLiteral("union")).isNull();
}

// Returns the values written in this type's own restriction, in document order; those of the base
// type are not added. A complexType node is read through contentHolder, which finds the
// restriction inside its content element.
QStringList SimpleTypeDef::enumerations() const
{
    QStringList r;
    const XmlElement restriction = node_.isNull() ? XmlElement()
                                   : isComplex()  ? contentHolder(node_)
                                                  : firstXsdChild(node_, QStringLiteral("restriction"));
    if (restriction.isNull()) return r;
    for (const XmlElement& e : xsdChildren(restriction, QStringLiteral("enumeration")))
        r << e.attribute(QStringLiteral("value"));
    return r;
}

// Null means that this is not a list, or that the list names no item type. A name that is given
// but not declared throws, so the two cases stay apart.
TypeDef SimpleTypeDef::itemType() const
{
    const XmlElement list = node_.isNull() ? XmlElement() : firstXsdChild(node_, QStringLiteral("list"));
    if (list.isNull()) return {};
    if (list.hasAttribute(QStringLiteral("itemType"))) {
        const QualifiedName q = SchemaItem(doc_, list).resolveQName(list.attribute(QStringLiteral("itemType")));
        if (isXsdNamespace(q.ns) && isBuiltInTypeName(q.local)) return builtIn(q.local);
        const TypeDef t = schema().findType(q);
        if (t.isNull()) notDeclared(QStringLiteral("Type"), list.attribute(QStringLiteral("itemType")));
        return t;
    }
    const XmlElement inlineItem = firstXsdChild(list, QStringLiteral("simpleType"));
    return inlineItem.isNull() ? TypeDef() : TypeDef(doc_, inlineItem);
}

QList<TypeDef> SimpleTypeDef::memberTypes() const
{
    QList<TypeDef> r;
    const XmlElement u = node_.isNull() ? XmlElement() : firstXsdChild(node_, QStringLiteral("union"));
    if (u.isNull()) return r;
    // Names are resolved at the union element itself, so namespace declarations made there are in
    // scope.
    const SchemaItem at(doc_, u);
    // Empty parts are skipped, so repeated blanks between names do not produce an empty name,
    // which would then fail as not declared.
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
    // Nested types follow the named ones, which fixes the order of the result: memberTypes="a b"
    // with one inline simpleType gives a, b, inline.
    for (const XmlElement& e : xsdChildren(u, QStringLiteral("simpleType"))) r << TypeDef(doc_, e);
    return r;
}

// Tells whether mixed is written at all, whatever its value. This lets a caller tell mixed="false"
// from a missing attribute, for which isMixed() gives the same answer.
bool ComplexTypeDef::hasMixedAttribute() const
{
    const XmlElement content = firstXsdChild(node_, QStringLiteral("complexContent"));
    return node_.hasAttribute(QStringLiteral("mixed"))
           || (!content.isNull() && content.hasAttribute(QStringLiteral("mixed")));
}

bool ComplexTypeDef::isMixed() const
{
    const XmlElement content = firstXsdChild(node_, QStringLiteral("complexContent"));
    // The attribute on complexContent overrides the one on the type: mixed="true" on the type with
    // mixed="false" on complexContent gives false.
    const QString v = !content.isNull() && content.hasAttribute(QStringLiteral("mixed"))
                          ? content.attribute(QStringLiteral("mixed"))
                          : node_.attribute(QStringLiteral("mixed"));
    return v == QLatin1String("true") || v == QLatin1String("1");
}

// Only the attributes written in this type are returned. Those of the base type, and those that
// come through attributeGroups(), have to be gathered by the caller.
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
    // For a derived type this is the extension or restriction element, so the model covers what is
    // written there and not the content of the base type.
    const XmlElement holder = contentHolder(node_);
    for (XmlElement e = holder.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = e.localName();
        if ((k == QLatin1String("sequence") || k == QLatin1String("choice") || k == QLatin1String("all")
             || k == QLatin1String("group"))
            && isXsdElement(e)) {
            // The first compositor or group in document order decides. A group is replaced by the
            // compositor it leads to, so callers always get a sequence, choice or all, or a null
            // Compositor.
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
    // Depth first, so elements arrive in document order. The groups set holds the groups now open
    // on the path from the start down to here, not all groups seen so far.
    for (const SchemaItem& p : c.particles()) {
        const QString k = p.kind();
        if (k == QLatin1String("element")) {
            *out << ElementDef(p.schema().doc(), p.node());
        } else if (k == QLatin1String("group")) {
            ElementGroupDef g(p.schema().doc(), p.node());
            try {
                // A particle without ref is itself the definition. An undeclared target throws,
                // and the catch below drops just that group while the loop goes on with the next
                // particle.
                const ElementGroupDef target = g.ref().isEmpty() ? g : g.refTarget();
                // A group inside itself ends there; a group referenced twice
                // gives its elements twice.
                const QString key = target.schema().location() + QLatin1Char('#') + target.name();
                if (groups->contains(key)) continue;
                const Compositor inner = target.contentModel();
                if (inner.isNull()) continue;
                groups->insert(key);
                collectElements(inner, out, groups);
                // Closing the group again lets a later sibling reference be walked: a sequence
                // with two references to a group holding x gives x, x. Without the removal the
                // second would be taken for a recursion and skipped.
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

// Searches level by level with a work list instead of recursion, and stops at the first wildcard.
bool ComplexTypeDef::hasAny() const
{
    const Compositor c = contentModel();
    if (c.isNull()) return false;
    QList<Compositor> todo{c};
    // Despite its name, depth counts the compositors taken from the list, not the nesting level;
    // at most 10000 are examined.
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
    // Follows a single reference, so the result may itself have a ref. Both an unbound prefix and
    // a missing declaration throw.
    const QualifiedName q = resolveQName(ref());
    const ElementDef e = schema().findElement(q);
    if (e.isNull()) notDeclared(QStringLiteral("Element"), ref());
    return e;
}

// The first complexType or simpleType child wins; a null type means that the element has no inline
// definition.
TypeDef ElementDef::inlineType() const
{
    for (XmlElement e = node_.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = e.localName();
        if ((k == QLatin1String("complexType") || k == QLatin1String("simpleType")) && isXsdElement(e))
            return TypeDef(doc_, e);
    }
    return {};
}

namespace {

// Shared by elements and attributes. Unlike baseType(), it reports an unknown name by throwing, so
// dataType() does not quietly turn a misspelt type into anyType.
TypeDef namedType(const SchemaItem& at, const QString& value)
{
    const QualifiedName q = at.resolveQName(value);
    if (isXsdNamespace(q.ns) && isBuiltInTypeName(q.local)) return TypeDef::builtIn(q.local);
    const TypeDef t = at.schema().findType(q);
    if (t.isNull()) notDeclared(QStringLiteral("Type"), value);
    return t;
}

} // namespace

// The type attribute is tried first, then ref, then an inline definition. An element with none of
// them is anyType.
TypeDef ElementDef::dataType() const
{
    if (!typeName().isEmpty()) return namedType(*this, typeName());
    if (!ref().isEmpty()) {
        // A chain of references that comes back ends as anyType.
        ElementDef cur = *this;
        // With a referring to b and b back to a, cur still has a ref after 64 steps, and the next
        // line gives anyType. An undeclared target throws on the way.
        for (int hops = 0; hops < 64 && !cur.ref().isEmpty(); ++hops) cur = cur.refTarget();
        if (!cur.ref().isEmpty()) return TypeDef::builtIn(QStringLiteral("anyType"));
        // cur has no ref at this point, so this call cannot come back here and recurses one level
        // at most.
        return cur.dataType();
    }
    const TypeDef t = inlineType();
    return t.isNull() ? TypeDef::builtIn(QStringLiteral("anyType")) : t;
}

int ElementDef::minOccurs() const { return occursValue(attribute(QStringLiteral("minOccurs")), 1); }
// A missing attribute means 1 and unbounded is -1, so callers have to test for a negative value
// before comparing sizes.
int ElementDef::maxOccurs() const { return occursValue(attribute(QStringLiteral("maxOccurs")), 1); }

QList<Compositor> ElementDef::compositorPath() const
{
    QList<Compositor> path;
    for (XmlElement e = node_.parentElement(); !e.isNull(); e = e.parentElement()) {
        const QString k = e.localName();
        // Prepending puts the outermost compositor first: an element in a choice inside a sequence
        // gives sequence, choice. The walk ends at the first other parent, so a global element has
        // an empty path, and inside a group definition the path stops at the group.
        if (k == QLatin1String("sequence") || k == QLatin1String("choice") || k == QLatin1String("all"))
            path.prepend(Compositor(doc_, e));
        else break;
    }
    return path;
}

// An element repeats if it or any compositor around it may occur more than once. With maxOccurs 1
// inside a choice with maxOccurs="unbounded" the answer is true, because the choice gives -1.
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

// A global element is always qualified. For a local one its own form attribute takes precedence
// over the default of the schema.
bool ElementDef::isQualified() const
{
    if (isGlobal()) return true;
    if (hasAttribute(QStringLiteral("form"))) return attribute(QStringLiteral("form")) == QLatin1String("qualified");
    return schema().elementFormQualified();
}

AttributeDef AttributeDef::refTarget() const
{
    // One step only, as for elements; dataType() relies on this to notice a target that is again a
    // reference.
    const QualifiedName q = resolveQName(ref());
    const AttributeDef a = schema().findAttribute(q);
    if (a.isNull()) notDeclared(QStringLiteral("Attribute"), ref());
    return a;
}

TypeDef AttributeDef::inlineType() const
{
    const XmlElement e = firstXsdChild(node_, QStringLiteral("simpleType"));
    return e.isNull() ? TypeDef() : TypeDef(doc_, e);
}

TypeDef AttributeDef::dataType() const
{
    if (!typeName().isEmpty()) return namedType(*this, typeName());
    if (!ref().isEmpty()) {
        // xml:lang and its kin are declared by the XML namespace's own schema.
        const QualifiedName q = resolveQName(ref());
        // A declaration found in the schema wins; string is used only when there is none. The test
        // has to come before refTarget(), which would throw for the undeclared xml:lang.
        if (q.ns == kXmlNamespace && schema().findAttribute(q).isNull())
            return TypeDef::builtIn(QStringLiteral("string"));
        const AttributeDef target = refTarget();
        // Just one reference is followed. A target that refers on gives anySimpleType, which also
        // ends attributes that refer to each other.
        if (!target.ref().isEmpty()) return TypeDef::builtIn(QStringLiteral("anySimpleType"));
        return target.dataType();
    }
    const TypeDef t = inlineType();
    return t.isNull() ? TypeDef::builtIn(QStringLiteral("anySimpleType")) : t;
}

bool AttributeDef::isQualified() const
{
    // Unlike an element, a global attribute counts as qualified only when there is a target
    // namespace to qualify it with.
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
    // Reached for an item of any other kind, including a group reference.
    return CompositorKind::None;
}

int Compositor::minOccurs() const { return occursValue(attribute(QStringLiteral("minOccurs")), 1); }
int Compositor::maxOccurs() const { return occursValue(attribute(QStringLiteral("maxOccurs")), 1); }

// Returns the content particles in document order and leaves out annotations and foreign elements.
// Items are untyped, so callers branch on kind() and build the fitting class from document and
// node.
QList<SchemaItem> Compositor::particles() const
{
    QList<SchemaItem> r;
    for (XmlElement e = node_.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = e.localName();
        if ((k == QLatin1String("element") || k == QLatin1String("sequence") || k == QLatin1String("choice")
             || k == QLatin1String("all") || k == QLatin1String("group") || k == QLatin1String("any"))
            && isXsdElement(e))
            r << SchemaItem(doc_, e);
    }
    return r;
}

// Direct element children only; hasCompositorsOrGroups() tells whether more may lie below nested
// compositors or groups.
QList<ElementDef> Compositor::elementDefs() const
{
    return wrap<ElementDef>(doc_, children(QStringLiteral("element")));
}

bool Compositor::hasCompositorsOrGroups() const
{
    for (const SchemaItem& p : particles())
        if (p.kind() != QLatin1String("element") && p.kind() != QLatin1String("any")) return true;
    return false;
}

// Takes one step and throws if the group is unknown; contentModel() repeats it to reach the
// definition.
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
    // The limit ends references that lead back to each other. If g is still a reference
    // afterwards, the loop below looks for a compositor under that reference element.
    for (int hops = 0; hops < 64 && !g.ref().isEmpty(); ++hops) g = g.refTarget();
    for (XmlElement e = g.node().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString k = e.localName();
        if ((k == QLatin1String("sequence") || k == QLatin1String("choice") || k == QLatin1String("all"))
            && isXsdElement(e))
            return Compositor(g.schema().doc(), e);
    }
    return {};
}

QList<ElementDef> ElementGroupDef::elementDefs() const
{
    QList<ElementDef> r;
    const Compositor c = contentModel();
    // Starts with this group's own key in the same form as collectElements builds it, so a group
    // definition that contains itself is not entered a second time.
    QSet<QString> groups{schema().location() + QLatin1Char('#') + name()};
    if (!c.isNull()) collectElements(c, &r, &groups);
    return r;
}

AttributeGroupDef AttributeGroupDef::refTarget() const
{
    // Resolves one reference; an unbound prefix or an undeclared group throws.
    const QualifiedName q = resolveQName(ref());
    const AttributeGroupDef g = schema().findAttributeGroup(q);
    if (g.isNull()) notDeclared(QStringLiteral("Attribute group"), ref());
    return g;
}

// Lists what is written directly in this element and does not follow ref. For a reference, ask its
// refTarget().
QList<AttributeDef> AttributeGroupDef::attributeDefs() const
{
    return wrap<AttributeDef>(doc_, children(QStringLiteral("attribute")));
}

// Nested groups are returned as written and not expanded, so a caller that follows them has to
// guard against groups that refer to each other.
QList<AttributeGroupDef> AttributeGroupDef::attributeGroups() const
{
    return wrap<AttributeGroupDef>(doc_, children(QStringLiteral("attributeGroup")));
}

} // namespace kx::xsd
