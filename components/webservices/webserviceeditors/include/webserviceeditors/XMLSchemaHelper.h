// The XML-schema walker: shows a schema's declarations to a visitor in a
// fixed order, following includes and imports (each location once), and the
// small rules for reading names, namespaces and data types out of schema
// items, spotting inline definitions, SOAP-encoded arrays and pure
// collections.
#pragma once

#include "rtl/EnumSet.h"
#include "rtl/XmlSchema.h"
#include "webserviceeditors/Export.h"
#include "webserviceeditors/WSDLModelIntf.h"

#include <QList>

enum class TElementType : std::uint8_t { etGlobal, etAll, etChoice, etSequence, etElementGroup };
using TElementTypes = kx::EnumSet<TElementType>;

enum class TDataTypeTie : std::uint8_t { dtUnknown, dtRef, dtType };

using ArrayOfXMLNode = QList<kx::xsd::XmlElement>;

// The visitor of a schema walk.  Each Visit gets the item and the current
// context type and answers the type it produced, the context of the item's
// children (null for none).
struct IXMLSchemaVisitor : IInterface {
    KX_INTERFACE(IXMLSchemaVisitor, IInterface, "{BA640BF8-8364-49FF-829E-81B74A3394F9}");
    virtual IPtr<IWSDLType> Start(const kx::xsd::Schema& schemaDef, const QString& schemaLoc) = 0;
    virtual IPtr<IWSDLType> Visit(const kx::xsd::AttributeDef& attribute, const IPtr<IWSDLType>& context) = 0;
    virtual IPtr<IWSDLType> Visit(const kx::xsd::ElementDef& element, TElementTypes elementTypes,
                                  const IPtr<IWSDLType>& context, int compositorNumber) = 0;
    virtual IPtr<IWSDLType> Visit(const kx::xsd::SimpleTypeDef& simpleType, const IPtr<IWSDLType>& context) = 0;
    virtual IPtr<IWSDLType> Visit(const kx::xsd::ComplexTypeDef& complexType, const IPtr<IWSDLType>& context) = 0;
    virtual IPtr<IWSDLType> Visit(const kx::xsd::AttributeGroupDef& group, const IPtr<IWSDLType>& context) = 0;
    virtual IPtr<IWSDLType> Visit(const kx::xsd::ElementGroupDef& group, const IPtr<IWSDLType>& context) = 0;
    virtual IPtr<IWSDLType> VisitAny(const kx::xsd::SchemaItem& any, const IPtr<IWSDLType>& context) = 0;
    virtual void Skipping(const QString& schemaLoc) = 0;
    virtual void Done(const QString& schemaLoc) = 0;
    virtual void Error(const QString& schemaLoc, const QString& message) = 0;
};

struct IXMLSchemaGuide : IInterface {
    KX_INTERFACE(IXMLSchemaGuide, IInterface, "{B8037BC1-EAC0-45D6-B6B2-207AC2D347B9}");
    virtual void ShowSchema(const kx::xsd::Schema& schemaDef, const QString& schemaLoc, const QString& outerTNS,
                            const IPtr<IProcessedTracker>& tracker) = 0;
};

class WEBSERVICEEDITORS_EXPORT TXMLSchemaGuide : public TInterfacedObject, public IXMLSchemaGuide {
public:
    explicit TXMLSchemaGuide(const IPtr<IXMLSchemaVisitor>& visitor) : FXMLVisitor(visitor) {}
    KX_INTERFACES(IXMLSchemaGuide)
    void ShowSchema(const kx::xsd::Schema& schemaDef, const QString& schemaLoc, const QString& outerTNS,
                    const IPtr<IProcessedTracker>& tracker) override;

private:
    void showElementGroup(const kx::xsd::ElementGroupDef& group, TElementTypes types, const IPtr<IWSDLType>& context);
    void showAttributeGroup(const kx::xsd::AttributeGroupDef& group, const IPtr<IWSDLType>& context);
    void showComplexType(const kx::xsd::ComplexTypeDef& type, const IPtr<IWSDLType>& context);
    void showCompositor(const kx::xsd::Compositor& compositor, const IPtr<IWSDLType>& context, int number);
    void showElement(const kx::xsd::ElementDef& element, TElementTypes types, const IPtr<IWSDLType>& context,
                     int number);
    void showReferences(const QList<kx::xsd::SchemaRef>& refs, const QString& schemaLoc, const QString& outerTNS,
                        const IPtr<IProcessedTracker>& tracker);
    IPtr<IXMLSchemaVisitor> FXMLVisitor;
};

namespace XMLSchemaHelper {

WEBSERVICEEDITORS_EXPORT extern const QString XMLSchemaNamespace;
WEBSERVICEEDITORS_EXPORT QString DerivationMethodStr(kx::xsd::DerivationMethod method);
// The prefix ("" when none) and the local name of a QName value.
WEBSERVICEEDITORS_EXPORT QString QNamePrefix(const QString& qname);
WEBSERVICEEDITORS_EXPORT QString QNameLocal(const QString& qname);

// Shows the schema to the visitor with no outer target namespace; answers true.
WEBSERVICEEDITORS_EXPORT bool VisitSchema(const kx::xsd::Schema& schemaDef, const QString& schemaLoc,
                                          const IPtr<IXMLSchemaVisitor>& visitor,
                                          const IPtr<IProcessedTracker>& tracker);
WEBSERVICEEDITORS_EXPORT IPtr<IProcessedTracker> GetProcessedTracker();

// Where an include or import names `location`, from the schema at `referring`.
WEBSERVICEEDITORS_EXPORT QString ResolveSchemaLocation(const QString& location, const QString& referring);

// The local name of the item's "ref" when it has one, else its name.
WEBSERVICEEDITORS_EXPORT QString GetNameOf(const kx::xsd::SchemaItem& item);
// A type's name, or `defaultText` when it has none.
WEBSERVICEEDITORS_EXPORT QString GetNameOf(const kx::xsd::TypeDef& type, const QString& defaultText);
// The target namespace of the item's schema, else the nearest default
// namespace declaration; the XML Schema namespace for built-in types.
WEBSERVICEEDITORS_EXPORT QString GetNamespaceOf(const kx::xsd::SchemaItem& item);
WEBSERVICEEDITORS_EXPORT QString GetNamespaceOf(const kx::xsd::TypeDef& type);
WEBSERVICEEDITORS_EXPORT TDataTypeTie GetDataTypeTie(const kx::xsd::SchemaItem& item);
// The item's data type; raises EXmlSchemaError "Unable to resolve DataType
// of \"name\"\r\nError 'cause'" when it cannot be resolved.
WEBSERVICEEDITORS_EXPORT kx::xsd::TypeDef GetDataType(const kx::xsd::SchemaItem& item);
WEBSERVICEEDITORS_EXPORT QString GetDataTypeName(const kx::xsd::SchemaItem& item);
WEBSERVICEEDITORS_EXPORT QString GetDataTypeNamespace(const kx::xsd::SchemaItem& item);
WEBSERVICEEDITORS_EXPORT bool HasRefAttr(const kx::xsd::SchemaItem& item);
WEBSERVICEEDITORS_EXPORT bool IsKnownType(const kx::xsd::TypeDef& type);
WEBSERVICEEDITORS_EXPORT bool ElementDefinedInline(const kx::xsd::ElementDef& element);
WEBSERVICEEDITORS_EXPORT bool AttributeDefinedInline(const kx::xsd::AttributeDef& attribute);
WEBSERVICEEDITORS_EXPORT bool AttributeGroupDefinedInline(const kx::xsd::AttributeGroupDef& group);
WEBSERVICEEDITORS_EXPORT QString GetDocumentation(const kx::xsd::ComplexTypeDef& type);
WEBSERVICEEDITORS_EXPORT ArrayOfXMLNode GetChildNodesOfName(const kx::xsd::XmlElement& node, const QString& name);
// A SOAP-encoded array: its item type, namespace and dimensions.
WEBSERVICEEDITORS_EXPORT bool SOAPArray(const kx::xsd::ComplexTypeDef& type, QString* itemType, QString* itemNamespace,
                                        int* dimensions);
// Exactly one element declaration, and it repeats.
WEBSERVICEEDITORS_EXPORT bool IsPureCollection(const kx::xsd::ComplexTypeDef& type, QString* itemType,
                                               QString* itemNamespace);
WEBSERVICEEDITORS_EXPORT bool IsPureCollection(const kx::xsd::ComplexTypeDef& type, bool* inlineElement);

} // namespace XMLSchemaHelper
