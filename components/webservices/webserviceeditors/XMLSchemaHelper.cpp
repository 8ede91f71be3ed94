// The XML-schema walker and the rules for reading schema items.
#include "webserviceeditors/XMLSchemaHelper.h"

#include "webserviceeditors/WSDLModel.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

using namespace kx::xsd;

namespace XMLSchemaHelper {

const QString XMLSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

namespace {

// SOAPArray accepts an "Array" base type from this namespace as well as from the encoding one.
const QString kSoapBindingNS = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString kSoapEncodingNS = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kWsdlNS = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");

// Recognizes the two web schemes only; other text, a "file:" location included, is handled as a
// path.
bool isUrl(const QString& location)
{
    return location.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool hasFolderPart(const QString& location)
{
    return location.contains(QLatin1Char('/')) || location.contains(QLatin1Char('\\'));
}

// The extension or restriction element of a derived complex type.
XmlElement derivationElement(const ComplexTypeDef& type)
{
    // complexContent is searched before simpleContent, and the first derivation found is returned.
    // A type that is not derived gives a null element, which callers test for.
    for (const QString& content : {QStringLiteral("complexContent"), QStringLiteral("simpleContent")})
        for (const XmlElement& c : type.children(content))
            for (XmlElement d = c.firstChildElement(); !d.isNull(); d = d.nextSiblingElement())
                if (d.localName() == QLatin1String("extension") || d.localName() == QLatin1String("restriction"))
                    return d;
    return {};
}

// Looks at the direct children before going deeper, and compares local names, so the prefix used
// for the schema namespace does not matter.
bool hasDescendantNamed(const XmlElement& node, const QStringList& names, int depth = 0)
{
    // Bounds the recursion on deeply nested input; what lies below this depth counts as not found.
    if (depth > 512) return false;
    for (XmlElement c = node.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (names.contains(c.localName())) return true;
    for (XmlElement c = node.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (hasDescendantNamed(c, names, depth + 1)) return true;
    return false;
}

} // namespace

QString QNamePrefix(const QString& qname)
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qname.left(colon);
}

// Without a colon the index is -1, so the text is taken from position 0 and the whole name is
// returned; "xs:int" gives "int".
QString QNameLocal(const QString& qname) { return qname.mid(qname.indexOf(QLatin1Char(':')) + 1); }

QString DerivationMethodStr(DerivationMethod method) { return derivationMethodText(method); }

IPtr<IProcessedTracker> GetProcessedTracker() { return IPtr<IProcessedTracker>(new TProcessedTracker); }

// The tracker carries the locations already shown. Passing the same one to a second call makes the
// guide skip those schemas, while a new one starts afresh. The result is true whenever the walk
// returns; failures leave as exceptions.
bool VisitSchema(const Schema& schemaDef, const QString& schemaLoc, const IPtr<IXMLSchemaVisitor>& visitor,
                 const IPtr<IProcessedTracker>& tracker)
{
    IPtr<IXMLSchemaGuide> guide(new TXMLSchemaGuide(visitor));
    guide->ShowSchema(schemaDef, schemaLoc, QString(), tracker);
    return true;
}

// Makes a reference loadable from where it was found; the first rule that fits wins. For
// "types.xsd" referred to from "/schemas/main.xsd", with no such file in the current folder, the
// result is "/schemas/types.xsd".
QString ResolveSchemaLocation(const QString& location, const QString& referring)
{
    if (isUrl(location)) return location;
    // Keeps the referring URL up to its last slash and appends the location. This comes before the
    // disk test, so a local file of the same name cannot replace a schema from the web.
    if (isUrl(referring)) return referring.left(referring.lastIndexOf(QLatin1Char('/')) + 1) + location;
    // A relative name is tested against the process's current folder, ahead of the folder of the
    // referring schema.
    if (!location.isEmpty() && QFileInfo::exists(location)) return QFileInfo(location).absoluteFilePath();
    // A location with a folder of its own is left as written and not joined to the referring one.
    if (hasFolderPart(location)) return location;
    // Backslashes are turned round first, because Qt splits paths at forward slashes and reads a
    // backslash as a separator on Windows only.
    if (hasFolderPart(referring))
        return QDir::cleanPath(QFileInfo(QString(referring).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath()
                               + QLatin1Char('/') + location);
    return location;
}

// An item that is a reference has its name in the "ref" attribute: ref="tns:Item" gives "Item".
QString GetNameOf(const SchemaItem& item)
{
    const QString ref = item.attribute(QStringLiteral("ref"));
    return ref.isEmpty() ? item.name() : QNameLocal(ref);
}

QString GetNameOf(const TypeDef& type, const QString& defaultText)
{
    const QString name = type.name();
    return name.isEmpty() ? defaultText : name;
}

QString GetNamespaceOf(const SchemaItem& item)
{
    if (item.isNull()) return QString();
    QString ns = item.targetNamespace();
    // Without a target namespace, the default namespace in scope at the item is used; the result
    // stays empty if there is none.
    if (ns.isEmpty()) item.lookupNamespace(QString(), &ns);
    return ns;
}

QString GetNamespaceOf(const TypeDef& type)
{
    if (type.isBuiltIn()) return XMLSchemaNamespace;
    // A simple type with a built-in name in a namespace that isXsdNamespace accepts is reported
    // under the one constant, so callers need to compare with a single URI.
    if (type.isSimple() && isBuiltInTypeName(type.name()) && isXsdNamespace(type.targetNamespace()))
        return XMLSchemaNamespace;
    // The cast selects the SchemaItem overload; without it this function would call itself without
    // end.
    return GetNamespaceOf(static_cast<const SchemaItem&>(type));
}

// "type" is tested first, so it wins on an item that carries both attributes.
TDataTypeTie GetDataTypeTie(const SchemaItem& item)
{
    if (item.hasAttribute(QStringLiteral("type"))) return TDataTypeTie::dtType;
    if (item.hasAttribute(QStringLiteral("ref"))) return TDataTypeTie::dtRef;
    return TDataTypeTie::dtUnknown;
}

TypeDef GetDataType(const SchemaItem& item)
{
    // The error is thrown again with the item's name in front, since the resolver's message alone
    // need not tell which declaration failed.
    try {
        if (item.kind() == QLatin1String("attribute")) return AttributeDef(item.schema().doc(), item.node()).dataType();
        return ElementDef(item.schema().doc(), item.node()).dataType();
    } catch (const EXmlSchemaError& e) {
        throw EXmlSchemaError(
            QStringLiteral("Unable to resolve DataType of \"%1\"\r\nError '%2'").arg(GetNameOf(item), e.Message()));
    }
}

// Takes the name from the attribute text where it can: type="xs:string" gives "string" with
// nothing resolved. Only an item without such a name goes through GetDataType, which throws if the
// type cannot be resolved.
QString GetDataTypeName(const SchemaItem& item)
{
    QString value;
    switch (GetDataTypeTie(item)) {
    case TDataTypeTie::dtType: value = item.attribute(QStringLiteral("type")); break;
    case TDataTypeTie::dtRef: value = item.attribute(QStringLiteral("ref")); break;
    case TDataTypeTie::dtUnknown: break;
    }
    const QString local = QNameLocal(value);
    return local.isEmpty() ? GetDataType(item).name() : local;
}

// Tries the cheap sources first: the prefix of the "type" or "ref" value, then, for a reference
// without a prefix, the item's own namespace. A type without a prefix, or a prefix that is not
// declared, leads to the resolved data type.
QString GetDataTypeNamespace(const SchemaItem& item)
{
    const TDataTypeTie tie = GetDataTypeTie(item);
    const QString value = item.attribute(tie == TDataTypeTie::dtRef ? QStringLiteral("ref") : QStringLiteral("type"));
    QString ns;
    if (tie != TDataTypeTie::dtUnknown && !QNamePrefix(value).isEmpty()) item.lookupNamespace(QNamePrefix(value), &ns);
    else if (tie == TDataTypeTie::dtRef) ns = GetNamespaceOf(item);
    if (!ns.isEmpty()) return ns;
    try {
        return GetNamespaceOf(GetDataType(item));
    } catch (const EXmlSchemaError&) {
        // An element whose type cannot be resolved falls back on the default namespace in scope.
        // An attribute has no such fallback, and neither has an element without a default
        // namespace: the error goes on to the caller.
        if (item.kind() == QLatin1String("element")) {
            QString defaultNs;
            item.lookupNamespace(QString(), &defaultNs);
            if (!defaultNs.isEmpty()) return defaultNs;
        }
        throw;
    }
}

bool HasRefAttr(const SchemaItem& item) { return item.hasAttribute(QStringLiteral("ref")); }

bool IsKnownType(const TypeDef& type)
{
    return type.isBuiltIn() || (isXsdNamespace(type.targetNamespace()) && isBuiltInTypeName(type.name()));
}

// Needs a type definition somewhere below the element, so an element with no "type", no "ref" and
// no content is not inline. The match may lie deeper than the element's own type, which is why
// showElement still tests inlineType for null.
bool ElementDefinedInline(const ElementDef& element)
{
    return !HasRefAttr(element) && !element.hasAttribute(QStringLiteral("type"))
           && hasDescendantNamed(element.node(), {QStringLiteral("complexType"), QStringLiteral("simpleType")});
}

// Unlike the element test, this does not look for a type below: an attribute with neither "ref"
// nor "type" is enough.
bool AttributeDefinedInline(const AttributeDef& attribute)
{
    return !HasRefAttr(attribute) && !attribute.hasAttribute(QStringLiteral("type"));
}

bool AttributeGroupDefinedInline(const AttributeGroupDef& group)
{
    return !HasRefAttr(group)
           && hasDescendantNamed(group.node(), {QStringLiteral("attribute"), QStringLiteral("attributeGroup")});
}

QString GetDocumentation(const ComplexTypeDef& type) { return type.isNull() ? QString() : type.documentation(); }

// Compares nodeName, which includes the prefix as the document writes it, and looks at direct
// children only.
ArrayOfXMLNode GetChildNodesOfName(const XmlElement& node, const QString& name)
{
    ArrayOfXMLNode r;
    for (XmlElement c = node.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.nodeName() == name) r << c;
    return r;
}

// Recognizes two ways to write a SOAP array: a base type "Array" in a SOAP namespace with a single
// child element, or a restriction whose single attribute carries wsdl:arrayType. The three
// pointers must not be null. When the result is false, the item type and namespace are left as
// they were, but the dimensions have been set to 1.
bool SOAPArray(const ComplexTypeDef& type, QString* itemType, QString* itemNamespace, int* dimensions)
{
    *dimensions = 1;
    const XmlElement derivation = derivationElement(type);
    const QString base = type.hasAttribute(QStringLiteral("base")) ? type.attribute(QStringLiteral("base"))
                         : derivation.isNull()                     ? QString()
                                                                   : derivation.attribute(QStringLiteral("base"));
    const QList<ElementDef> elements = type.elementDefs();
    if (!QNamePrefix(base).isEmpty() && QNameLocal(base) == QLatin1String("Array") && elements.size() == 1) {
        QString ns;
        // The prefix is looked up from the derivation element where there is one, so that
        // namespace declarations made on that element are seen.
        const SchemaItem at = derivation.isNull() ? SchemaItem(type) : SchemaItem(type.schema().doc(), derivation);
        at.lookupNamespace(QNamePrefix(base), &ns);
        if (ns == kSoapBindingNS || ns == kSoapEncodingNS) {
            *itemType = GetDataTypeName(elements.front());
            *itemNamespace = GetDataTypeNamespace(elements.front());
            return true;
        }
    }
    const QList<AttributeDef> attributes = type.attributeDefs();
    // This form allows no child element or one, and exactly one attribute; a further attribute
    // makes it an ordinary complex type.
    if (type.derivationMethod() == DerivationMethod::dmComplexRestriction && elements.size() <= 1
        && attributes.size() == 1 && attributes.front().node().hasAttributeNS(kWsdlNS, QStringLiteral("arrayType"))) {
        const XmlElement attr = attributes.front().node();
        QString text = attr.attributeNS(kWsdlNS, QStringLiteral("arrayType"));
        if (!QNamePrefix(text).isEmpty()) {
            attributes.front().lookupNamespace(QNamePrefix(text), itemNamespace);
            text = QNameLocal(text);
        } else {
            *itemNamespace = kWsdlNS; // the namespace of the arrayType attribute itself
        }
        // Text without a bracket is the item type as it stands, and the dimensions keep the value
        // 1 set at the start.
        const int bracket = text.indexOf(QLatin1Char('['));
        if (bracket < 0) {
            *itemType = text;
        } else {
            *itemType = text.left(bracket);
            // Counts opening brackets and commas from the first bracket on: "int[5]" has 1
            // dimension, "int[,]" and "int[][]" have 2.
            int count = 0;
            for (int i = bracket; i < text.size(); ++i)
                if (text[i] == QLatin1Char('[') || text[i] == QLatin1Char(',')) ++count;
            *dimensions = count;
        }
        return true;
    }
    return false;
}

// A pure collection has exactly one child element, and that element repeats. Attributes are not
// considered, and the outputs are written only when the test succeeds.
bool IsPureCollection(const ComplexTypeDef& type, QString* itemType, QString* itemNamespace)
{
    const QList<ElementDef> elements = type.elementDefs();
    if (elements.size() != 1 || !elements.front().isRepeating()) return false;
    *itemType = GetDataTypeName(elements.front());
    *itemNamespace = GetDataTypeNamespace(elements.front());
    return true;
}

// Applies the same test, but reports whether the item type is written inside the element and does
// not resolve it.
bool IsPureCollection(const ComplexTypeDef& type, bool* inlineElement)
{
    const QList<ElementDef> elements = type.elementDefs();
    if (elements.size() != 1 || !elements.front().isRepeating()) return false;
    *inlineElement = ElementDefinedInline(elements.front());
    return true;
}

} // namespace XMLSchemaHelper

// ---- the guide

using namespace XMLSchemaHelper;

// Announces the schema to the visitor, walks its references and then its own declarations, and
// closes with Done. The walk is recursive through showReferences, with one tracker for the whole
// of it; the tracker must not be null.
void TXMLSchemaGuide::ShowSchema(const Schema& schemaDef, const QString& schemaLoc, const QString& outerTNS,
                                 const IPtr<IProcessedTracker>& tracker)
{
    if (tracker->ProcessedAlready(schemaLoc)) {
        FXMLVisitor->Skipping(schemaLoc);
        return;
    }
    // Recorded before the references are followed, so schemas that include each other end in
    // Skipping instead of endless recursion.
    tracker->AddProcessed(schemaLoc);
    QString tns = schemaDef.targetNamespace();
    // An included schema without a target namespace takes on that of the schema including it.
    // Imports hand in an empty outer namespace and so keep their own state.
    if (tns.isEmpty() && !outerTNS.isEmpty()) {
        schemaDef.setTargetNamespace(outerTNS, QStringLiteral("tns"));
        tns = outerTNS;
    }
    const IPtr<IWSDLType> context = FXMLVisitor->Start(schemaDef, schemaLoc);

    // An exception from the references is held back until the schema's own declarations have been
    // visited and Done has been called, then thrown on.
    std::exception_ptr early;
    try {
        showReferences(schemaDef.includes(), schemaLoc, tns, tracker);
        showReferences(schemaDef.imports(), schemaLoc, QString(), tracker);
    } catch (...) {
        early = std::current_exception();
    }
    // A failure in the declarations still gives the visitor its Done call for this schema. It is
    // thrown at once, ahead of one held back from the references.
    try {
        for (const ElementGroupDef& g : schemaDef.elementGroups())
            showElementGroup(g, {TElementType::etGlobal, TElementType::etElementGroup}, context);
        for (const AttributeGroupDef& g : schemaDef.attributeGroups()) showAttributeGroup(g, context);
        for (const ComplexTypeDef& t : schemaDef.complexTypes()) showComplexType(t, context);
        for (const SimpleTypeDef& t : schemaDef.simpleTypes()) FXMLVisitor->Visit(t, context);
        // Global elements are numbered -1, which sets them apart from the 0 given to elements
        // inside groups and types.
        for (const ElementDef& e : schemaDef.elementDefs()) showElement(e, {TElementType::etGlobal}, context, -1);
        for (const AttributeDef& a : schemaDef.attributeDefs()) FXMLVisitor->Visit(a, context);
    } catch (...) {
        FXMLVisitor->Done(schemaLoc);
        throw;
    }
    FXMLVisitor->Done(schemaLoc);
    if (early) std::rethrow_exception(early);
}

void TXMLSchemaGuide::showReferences(const QList<SchemaRef>& refs, const QString& schemaLoc, const QString& outerTNS,
                                     const IPtr<IProcessedTracker>& tracker)
{
    // Each reference is copied, since the list is constant and the resolved location is set on the
    // entry before it is loaded.
    for (SchemaRef ref : refs) {
        // An import may name just a namespace; with no location there is nothing to load.
        if (ref.schemaLocation().isEmpty()) continue;
        const QString location = ResolveSchemaLocation(ref.schemaLocation(), schemaLoc);
        ref.setSchemaLocation(location);
        // An Exception from loading or from the nested walk is reported to the visitor, and the
        // next reference is tried. Exceptions of other types end the loop and reach ShowSchema,
        // which holds them back.
        try {
            const Schema loaded = ref.load();
            // A relative local name is known by the file actually read, so
            // that the schema's own references resolve beside it.
            const QString shown = isUrl(location) || QDir::isAbsolutePath(location) ? location : loaded.location();
            ShowSchema(loaded, shown, outerTNS, tracker);
        } catch (const Exception& e) {
            FXMLVisitor->Error(location, e.Message());
        }
    }
}

void TXMLSchemaGuide::showElementGroup(const ElementGroupDef& group, TElementTypes types,
                                       const IPtr<IWSDLType>& context)
{
    // The visitor's result for the group becomes the context of its elements, which keeps the
    // nesting visible to the visitor.
    const IPtr<IWSDLType> result = FXMLVisitor->Visit(group, context);
    // The elements keep the flags handed in, such as etSequence from an enclosing compositor, and
    // gain etElementGroup.
    for (const ElementDef& e : group.elementDefs())
        showElement(e, types + TElementTypes{TElementType::etElementGroup}, result, 0);
}

void TXMLSchemaGuide::showAttributeGroup(const AttributeGroupDef& group, const IPtr<IWSDLType>& context)
{
    const IPtr<IWSDLType> result = FXMLVisitor->Visit(group, context);
    // A reference is reported by itself; the attributes are visited for the group's declaration
    // only.
    if (HasRefAttr(group)) return;
    for (const AttributeDef& a : group.attributeDefs()) FXMLVisitor->Visit(a, result);
}

// The order is fixed: the type itself, its attributes, its attribute groups, then its content. The
// type's result is the context for the parts that follow it.
void TXMLSchemaGuide::showComplexType(const ComplexTypeDef& type, const IPtr<IWSDLType>& context)
{
    const IPtr<IWSDLType> result = FXMLVisitor->Visit(type, context);
    for (const AttributeDef& a : type.attributeDefs()) FXMLVisitor->Visit(a, result);
    for (const AttributeGroupDef& g : type.attributeGroups()) showAttributeGroup(g, result);
    const Compositor c = type.contentModel();
    if (!c.isNull()) showCompositor(c, result, 0);
}

void TXMLSchemaGuide::showCompositor(const Compositor& compositor, const IPtr<IWSDLType>& context, int number)
{
    TElementTypes types;
    switch (compositor.compositorKind()) {
    case CompositorKind::All: types = {TElementType::etAll}; break;
    case CompositorKind::Choice: types = {TElementType::etChoice}; break;
    case CompositorKind::Sequence: types = {TElementType::etSequence}; break;
    // Without a compositor kind nothing is visited, wildcards included.
    case CompositorKind::None: return;
    }
    const QList<SchemaItem> particles = compositor.particles();
    // Plain elements can be taken from the list directly. With nested compositors or groups, the
    // particles are walked one by one to keep the document's order.
    if (!compositor.hasCompositorsOrGroups()) {
        for (const ElementDef& e : compositor.elementDefs()) showElement(e, types, context, number);
    } else {
        // A nested compositor sets its own flags: elements of a choice inside a sequence are shown
        // with etChoice alone. The context stays that of the enclosing type.
        for (const SchemaItem& p : particles) {
            const QString kind = p.kind();
            if (kind == QLatin1String("element"))
                showElement(ElementDef(p.schema().doc(), p.node()), types, context, number);
            else if (kind == QLatin1String("group"))
                showElementGroup(ElementGroupDef(p.schema().doc(), p.node()), types, context);
            else if (kind != QLatin1String("any"))
                showCompositor(Compositor(p.schema().doc(), p.node()), context, number);
        }
    }
    // Wildcards are visited after the other particles, wherever they stand in the document.
    for (const SchemaItem& p : particles)
        if (p.kind() == QLatin1String("any")) FXMLVisitor->VisitAny(p, context);
}

void TXMLSchemaGuide::showElement(const ElementDef& element, TElementTypes types, const IPtr<IWSDLType>& context,
                                  int number)
{
    // The element is visited before its inline type, because its result is the context that type
    // is shown under. Elements inside an inline complex type come back here through
    // showCompositor, so nesting is followed to its end.
    const IPtr<IWSDLType> result = FXMLVisitor->Visit(element, types, context, number);
    if (!ElementDefinedInline(element)) return;
    const TypeDef inlineType = element.inlineType();
    if (inlineType.isNull()) return;
    if (inlineType.isComplex()) showComplexType(inlineType.asComplex(), result);
    else FXMLVisitor->Visit(inlineType.asSimple(), result);
}
