// A bare XML schema walked into the WSDL type model, the importer's resolver
// of schema locations, and the model written out as text.
#pragma once

#include "rtl/XmlSchema.h"
#include "soap/DocumentLoader.h"
#include "webserviceeditors/Export.h"
#include "webserviceeditors/WSDLModelIntf.h"

#include <functional>

// Fetches schema documents for the importer: the SOAP runtime's document
// loader (HTTP(S) URLs over the network and local files; a document read
// over HTTP(S) resolves its includes and imports only to HTTP(S)
// locations), each fetch waiting at most the timeout.
class WEBSERVICEEDITORS_EXPORT TImporterSchemaResolver : public soap::TDocumentLoader {
public:
    explicit TImporterSchemaResolver(int timeoutMs = 30000) { Timeout = timeoutMs; }
};

struct TSchemaImportResult {
    IPtr<IWSDLTypes> Types;
    TWSDLImporterOpts Options;
};

// Walks the schema at `location` (fetched through `resolver`) and the
// schemas it includes and imports into a new type list.  Feedback lines go
// to `onWrite` when set.  Raises EXmlSchemaError when the schema itself
// cannot be loaded, and the data-type resolution errors of the walk; errors
// of included and imported schemas are reported through the feedback.
WEBSERVICEEDITORS_EXPORT TSchemaImportResult ImportSchemaFile(const QString& location,
                                                              kx::xsd::XmlSchemaResolver* resolver,
                                                              TWriteProc onWrite = nullptr);
// The same for a schema held in memory, known by `location`.
WEBSERVICEEDITORS_EXPORT TSchemaImportResult ImportSchemaData(const QByteArray& data, const QString& location,
                                                              kx::xsd::XmlSchemaResolver* resolver,
                                                              TWriteProc onWrite = nullptr);
// Drops the member-to-type references of every type, so that recursive
// types are freed with the list.
WEBSERVICEEDITORS_EXPORT void CleanupTypes(const IPtr<IWSDLTypes>& types);

// The model as text: one line per type ("name {namespace} kind [info] base
// ..."), then its members, enumeration values and notes indented below it.
WEBSERVICEEDITORS_EXPORT QString DumpWSDLTypes(const IPtr<IWSDLTypes>& types);
// The same text appended to *out; with `flush`, handed over after each type
// once *out has grown past a few ten thousand characters.
WEBSERVICEEDITORS_EXPORT void AppendWSDLTypes(QString* out, const IPtr<IWSDLTypes>& types,
                                              const std::function<void(QString*)>& flush = {});
