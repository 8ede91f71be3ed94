// The schema type importer: the visitor of the XML-schema walker that turns
// declarations into the types and members of the WSDL type model, and
// records the kinds of schema constructs it met as importer options.
#pragma once

#include "webserviceeditors/Export.h"
#include "webserviceeditors/WSDLModelIntf.h"
#include "webserviceeditors/XMLSchemaHelper.h"

struct ISchemaTypeImporter : IInterface {
    KX_INTERFACE(ISchemaTypeImporter, IInterface, "{6E1C3F0A-4B7D-4C55-9D2E-7A1B8C0F3E21}");
    // Walks one schema into `types`; `tracker` holds the locations already
    // processed.  (Reading the types section of a WSDL document belongs to
    // the document importer.)
    virtual void GetTypes(const kx::xsd::Schema& schemaDef, const IPtr<IWSDLTypes>& types,
                          const IPtr<IProcessedTracker>& tracker, const QString& name) = 0;
};

class WEBSERVICEEDITORS_EXPORT TWSDLBaseImporter : public TInterfacedObject {
public:
    TWriteProc FOnWrite = nullptr;
    QStringList* FWarningList = nullptr;
    // Where a schema that could not be read is recorded ("location: message").
    QStringList* FErrorList = nullptr;

protected:
    // Writes one feedback line (format, then CR LF) when feedback is wanted.
    void write(const QString& format, const QStringList& args) const;
};

class WEBSERVICEEDITORS_EXPORT TWSDLTypeImporter : public TWSDLBaseImporter,
                                                   public IXMLSchemaVisitor,
                                                   public ISchemaTypeImporter {
public:
    explicit TWSDLTypeImporter(const IPtr<IWSDLImporterOptions>& options);
    KX_INTERFACES(IXMLSchemaVisitor, ISchemaTypeImporter)

    void GetTypes(const kx::xsd::Schema& schemaDef, const IPtr<IWSDLTypes>& types,
                  const IPtr<IProcessedTracker>& tracker, const QString& name) override;

    IPtr<IWSDLType> Start(const kx::xsd::Schema& schemaDef, const QString& schemaLoc) override;
    IPtr<IWSDLType> Visit(const kx::xsd::AttributeDef& attribute, const IPtr<IWSDLType>& context) override;
    IPtr<IWSDLType> Visit(const kx::xsd::ElementDef& element, TElementTypes elementTypes,
                          const IPtr<IWSDLType>& context, int compositorNumber) override;
    IPtr<IWSDLType> Visit(const kx::xsd::SimpleTypeDef& simpleType, const IPtr<IWSDLType>& context) override;
    IPtr<IWSDLType> Visit(const kx::xsd::ComplexTypeDef& complexType, const IPtr<IWSDLType>& context) override;
    IPtr<IWSDLType> Visit(const kx::xsd::AttributeGroupDef& group, const IPtr<IWSDLType>& context) override;
    IPtr<IWSDLType> Visit(const kx::xsd::ElementGroupDef& group, const IPtr<IWSDLType>& context) override;
    IPtr<IWSDLType> VisitAny(const kx::xsd::SchemaItem& any, const IPtr<IWSDLType>& context) override;
    void Skipping(const QString& schemaLoc) override;
    void Done(const QString& schemaLoc) override;
    void Error(const QString& schemaLoc, const QString& message) override;

private:
    IPtr<IWSDLType> lookup(const QString& name, const QString& ns, TXMLItemInfo required, TXMLItemInfo excluded);
    IPtr<IWSDLType> globalLookup(const QString& name, const QString& ns, TXMLItemInfo excluded = {});
    void addOption(WSDLImporterOpts option);
    void addFlagOptions(TPartFlag flags);
    bool baseFromDocument(const kx::xsd::ComplexTypeDef& type, const IPtr<IWSDLType>& cls);

    IPtr<IWSDLTypes> FWSDLTypes;
    IPtr<IWSDLImporterOptions> FWSDLOptions;
};

// Importer options held by themselves (for a schema import without a WSDL importer).
class WEBSERVICEEDITORS_EXPORT TWSDLImporterOptionsHolder : public TInterfacedObject, public IWSDLImporterOptions {
public:
    KX_INTERFACES(IWSDLImporterOptions)
    TWSDLImporterOpts GetOptions() override { return options_; }
    void SetOptions(TWSDLImporterOpts options) override { options_ = options; }

private:
    TWSDLImporterOpts options_;
};
