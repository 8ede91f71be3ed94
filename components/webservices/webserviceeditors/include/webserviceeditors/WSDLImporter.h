// The WSDL importer: the entry point that turns a WSDL document (or a bare
// schema) into the type model, the importer object the writers read, and
// the type preparation that runs at the end of every import.
#pragma once

#include "soap/WSDLItems.h"
#include "webserviceeditors/Export.h"
#include "webserviceeditors/WSDLImpConst.h"
#include "webserviceeditors/WSDLModel.h"

#include <QIODevice>

#include <functional>

struct IWSDLImporter : IWSDLImporterOptions {
    KX_INTERFACE(IWSDLImporter, IWSDLImporterOptions, "{0C2B7C45-2E87-4C0A-9A5B-3E0F6D1C8B52}");
    virtual QString GetFileName() = 0;
    virtual QString GetEncoding() = 0;
    virtual QString GetVersion() = 0;
    virtual void Import(const QString& location, QIODevice* stream) = 0;
    virtual QString GetOutFile() = 0;
    virtual void SetOutFile(const QString& outFile) = 0;
    virtual QString GetDefName() = 0;
    virtual void SetDefName(const QString& name) = 0;
    virtual TWriteProc GetOnWrite() = 0;
    virtual void SetOnWrite(TWriteProc onWrite) = 0;
    virtual QStringList GetWarningList() = 0;
    virtual soap::TWSDLItems* GetWSDLItems() = 0;
    virtual IWSDLTypeArray GetTypes() = 0;
    virtual IWSDLPortTypeArray GetPortTypes() = 0;
    virtual IPtr<IWSDLTypes> GetWSDLTypes() = 0;
    virtual IPtr<IWSDLPortTypes> GetWSDLPortTypes() = 0;
    virtual void SelectItem(const IPtr<IWSDLItem>& item) = 0;
    virtual IPtr<IWSDLType> FindType(const QString& name, const QString& ns, TXMLItemInfo required,
                                     TXMLItemInfo excluded, bool create) = 0;
    virtual bool SkipType(const IPtr<IWSDLType>& type, bool skipAll) = 0;
    virtual IPtr<IWSDLType> CreateSerializer(const IPtr<IWSDLType>& baseType, const QString& newTypeName,
                                             const QString& newTypeNamespace, const QString& memberName,
                                             TSerializationOptions serialOpts, bool updateReferences) = 0;
    virtual void AddWarning(const QString& text) = 0;
    virtual void AddWarning(const QString& format, const QStringList& args) = 0;
    virtual IPtr<IProcessedTracker> GetImportList() = 0;
    virtual PWSDLImportInfo GetWSDLImportInfo() = 0;
    virtual void SetWSDLImportInfo(PWSDLImportInfo info) = 0;
    virtual IPtr<IMIMEPart> FindMimePart(const QString& partName, const QString& operationName,
                                         const QString& messageName, ArgumentType argType) = 0;
    virtual void GetMIMEParts(const QString& bindingName) = 0;
    virtual void ClearMIMEParts() = 0;
    // The type preparation, kept callable for tests and tools.
    virtual void DumpTypes() = 0;
};

class WEBSERVICEEDITORS_EXPORT TWSDLImporter : public TInterfacedObject, public soap::TWSDLItems, public IWSDLImporter {
public:
    explicit TWSDLImporter(TImporterFlags flags, std::shared_ptr<soap::TDocumentLoader> loader = nullptr);
    ~TWSDLImporter() override;
    KX_INTERFACES(IWSDLImporter)

    TWSDLImporterOpts GetOptions() override { return FWSDLImporterOpts; }
    void SetOptions(TWSDLImporterOpts options) override { FWSDLImporterOpts = options; }
    QString GetFileName() override { return FFileName; }
    QString GetEncoding() override { return Encoding(); }
    QString GetVersion() override { return Version(); }
    void Import(const QString& location, QIODevice* stream) override;
    QString GetOutFile() override { return FOutFile; }
    void SetOutFile(const QString& outFile) override { FOutFile = outFile; }
    QString GetDefName() override { return FDefName; }
    void SetDefName(const QString& name) override { FDefName = name; }
    TWriteProc GetOnWrite() override { return FOnWrite; }
    void SetOnWrite(TWriteProc onWrite) override { FOnWrite = onWrite; }
    QStringList GetWarningList() override { return FWarningList; }
    soap::TWSDLItems* GetWSDLItems() override { return this; }
    IWSDLTypeArray GetTypes() override { return FWSDLTypes->GetTypes(); }
    IWSDLPortTypeArray GetPortTypes() override { return FWSDLPortTypes->GetPortTypes(); }
    IPtr<IWSDLTypes> GetWSDLTypes() override { return FWSDLTypes; }
    IPtr<IWSDLPortTypes> GetWSDLPortTypes() override { return FWSDLPortTypes; }
    void SelectItem(const IPtr<IWSDLItem>& item) override;
    IPtr<IWSDLType> FindType(const QString& name, const QString& ns, TXMLItemInfo required, TXMLItemInfo excluded,
                             bool create) override
    {
        return FWSDLTypes->FindType(name, ns, required, excluded, create);
    }
    bool SkipType(const IPtr<IWSDLType>& type, bool skipAll) override;
    IPtr<IWSDLType> CreateSerializer(const IPtr<IWSDLType>& baseType, const QString& newTypeName,
                                     const QString& newTypeNamespace, const QString& memberName,
                                     TSerializationOptions serialOpts, bool updateReferences) override;
    void AddWarning(const QString& text) override { FWarningList << text; }
    void AddWarning(const QString& format, const QStringList& args) override;
    IPtr<IProcessedTracker> GetImportList() override;
    PWSDLImportInfo GetWSDLImportInfo() override { return FWSDLImportInfo; }
    void SetWSDLImportInfo(PWSDLImportInfo info) override;
    IPtr<IMIMEPart> FindMimePart(const QString& partName, const QString& operationName, const QString& messageName,
                                 ArgumentType argType) override;
    void GetMIMEParts(const QString& bindingName) override;
    void ClearMIMEParts() override { FMIMEParts.clear(); }
    void DumpTypes() override;

    // Feedback through the feedback procedure, when one is set.
    void WriteFeedback(const QString& format, const QStringList& args);
    TImporterFlags ImporterFlags() const { return FImporterFlags; }

    // The type preparation, in the order the import runs it.
    void ValidateModel();
    void MungeTypes();
    void MarkTypes();
    void SortTypes();

private:
    void ImportsCallback(int option, soap::TWSDLItems* items, const QString& name, const kx::xsd::Schema* schemaDoc);
    void ImportTypes(soap::TWSDLItems& items, bool clear);
    void ImportSchema(const kx::xsd::Schema& schema, const QString& name);
    void ImportInterfaces(soap::TWSDLItems& items);
    void flattenAttributeGroups();

    IMIMEPartArray FMIMEParts;
    QString FDefName;
    QString FFileName;
    QString FOutFile;
    TWriteProc FOnWrite = nullptr;
    IPtr<IWSDLTypes> FWSDLTypes;
    IPtr<IWSDLPortTypes> FWSDLPortTypes;
    IPtr<IProcessedTracker> FImportList;
    IPtr<IProcessedTracker> FSchemaImportList;
    QStringList FWarningList;
    // Schemas that could not be read (ValidateModel refuses the import).
    QStringList FImportErrors;
    TWSDLImporterOpts FWSDLImporterOpts;
    PWSDLImportInfo FWSDLImportInfo = nullptr;
    TImporterFlags FImporterFlags;
};

// The one entry point: reads `location` (or `stream`, which `location` then
// only names) through a loader with the proxy, user name, password and
// time-out (milliseconds), imports it and prepares the model.  Raises the
// loader's and the XML reader's errors, and "*Error*: '%s' - Missing
// <definition> node of namespace \"%s\"" for a document that is no WSDL
// document (unless `flags` holds ifImportXMLSchema).
WEBSERVICEEDITORS_EXPORT IPtr<IWSDLImporter>
ImportWSDL(const QString& location, QIODevice* stream, TWriteProc writeProc, TImporterFlags flags,
           const QString& outFile, const QString& proxy, const QString& userName, const QString& password, int timeout,
           PWSDLImportInfo importInfo, std::shared_ptr<soap::TDocumentLoader> loader = nullptr);

// The model as text: each port type with its binding data and operations
// (parts, headers, faults), then the types (DumpWSDLTypes) and the warnings.
WEBSERVICEEDITORS_EXPORT QString DumpWSDLImport(const IPtr<IWSDLImporter>& importer);
// The same text in pieces: `flush` is handed the text gathered so far
// whenever it has grown past a few ten thousand characters, and at the end;
// it takes what it wants and empties the string.
WEBSERVICEEDITORS_EXPORT void WriteWSDLImport(const IPtr<IWSDLImporter>& importer,
                                              const std::function<void(QString*)>& flush);

// The interface importer's routines.
enum class FactProcType : std::uint8_t { ftNone, ftWSDLURL, ftURL, ftNoURL };
// Reads every port type of `items` into `portTypes`.
WEBSERVICEEDITORS_EXPORT void GetInterfaces(TWSDLImporter& importer, soap::TWSDLItems& items,
                                            const IPtr<IWSDLPortTypes>& portTypes);
WEBSERVICEEDITORS_EXPORT void UpdatePortTypeInfo(const IPtr<IWSDLPortType>& portType, TIntfInvokeOptions invokeOptions,
                                                 int soapVersion);
WEBSERVICEEDITORS_EXPORT bool IsPortTypeDerivedFromIAppServerSOAP(const soap::TWSDLPortTypeItem& portType);
WEBSERVICEEDITORS_EXPORT FactProcType WriteFactory(const IPtr<IWSDLPortType>& portType);
WEBSERVICEEDITORS_EXPORT QString SubstituteStrings(const QString& text, const QString& find,
                                                   const QString& replacement);
// The per-port-type unwrapping decision; answers the invoke options to add.
WEBSERVICEEDITORS_EXPORT TIntfInvokeOptions DecideUnwrap(const IPtr<IWSDLPortType>& portType, TWSDLImporter& importer);

// Invoke options the importer sets (ordinals of the runtime's set).
namespace InvokeOption {
inline constexpr TIntfInvokeOptions ioDocument = 1u << 0;
inline constexpr TIntfInvokeOptions ioLiteral = 1u << 1;
inline constexpr TIntfInvokeOptions ioHasAppServer = 1u << 6; // the application-server interface
inline constexpr TIntfInvokeOptions ioSOAP12 = 1u << 9;
} // namespace InvokeOption

// The application-server interface's operations, in order.
WEBSERVICEEDITORS_EXPORT const QStringList& AppServerSOAPOperations();
