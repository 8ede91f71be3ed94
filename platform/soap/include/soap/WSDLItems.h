// The WSDL items: a WSDL 1.1 document with the readers the importer asks
// (definitions, messages, port types, bindings with their SOAP 1.1 and 1.2
// extensions, MIME multipart parts, services and ports), its embedded
// schemas, and the iteration over its imports.
//
// The document is parsed into the light element tree (rtl/XmlTree.h: no
// external DTD or entity) without namespace processing, so that the
// namespace declarations stay on the elements as attributes; element names
// and QName values resolve through them.  Elements stay valid while the
// TWSDLItems that read them, or one that shares its related documents, lives.
#pragma once

#include "rtl/XmlSchema.h"
#include "soap/DocumentLoader.h"
#include "soap/Export.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace soap {

using XmlElement = kx::xsd::XmlElement;

inline const QString Wsdlns = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
inline const QString SSoapNameSpace = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
inline const QString SSoap12NameSpace = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap12/");
inline const QString SWSDLMIMENamespace = QStringLiteral("http://schemas.xmlsoap.org/wsdl/mime/");

// A WSDL document that has no definitions element.
class SOAP_EXPORT EWSDLNotDefinitions : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EWSDLNotDefinitions"); }
};

// A reference to a message, port type or binding that no document of the
// import defines.
class SOAP_EXPORT EWSDLReferenceError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EWSDLReferenceError"); }
};

// The runtime's name comparison: the local parts of both names (after any
// prefix) compared exactly.
SOAP_EXPORT bool CompareName(const QString& a, const QString& b);
// The local part of a prefixed name.
SOAP_EXPORT QString LocalNameOf(const QString& qname);

// An element's namespace and local name, and the namespace bound to a
// prefix at the element ("" for the default namespace); false when unbound.
SOAP_EXPORT QString ElementNamespace(const XmlElement& e);
SOAP_EXPORT QString ElementLocalName(const XmlElement& e);
SOAP_EXPORT bool LookupNamespace(const XmlElement& at, const QString& prefix, QString* ns);
// Child elements with that namespace and local name (any namespace when empty).
SOAP_EXPORT QList<XmlElement> ChildElements(const XmlElement& parent, const QString& ns, const QString& localName);

struct TWSDLMessagePart {
    QString Name;
    QString Element; // the "element" attribute as written
    QString Type;    // the "type" attribute as written
    XmlElement Node;
};
struct TWSDLMessage {
    QString Name;
    QList<TWSDLMessagePart> Parts;
};
struct TWSDLFault {
    QString Name;
    QString Message;
};
struct TWSDLPortTypeOperation {
    QString Name;
    QString Input;  // message QName ("" when none)
    QString Output; // message QName ("" when none)
    QList<TWSDLFault> Faults;
    XmlElement Node;
};
struct TWSDLPortTypeItem {
    QString Name;
    QList<TWSDLPortTypeOperation> Operations;
};
struct TSOAPHeader {
    QString Message;
    QString Part;
    QString Use;
    QString Namespace;
    bool Required = false;
};

class TWSDLItems;
// The import iteration's callback: option 0 announces an import (the
// document is not read yet), option 1 hands over the loaded document: a WSDL
// document as `items`, a schema as `schema` (the other null).
using TWSDLImportProc =
    std::function<void(int option, TWSDLItems* items, const QString& name, const kx::xsd::Schema* schema)>;

class SOAP_EXPORT TWSDLItems {
public:
    // `loader` serves this document and its imports (a default loader when null).
    explicit TWSDLItems(std::shared_ptr<TDocumentLoader> loader = nullptr);
    virtual ~TWSDLItems();
    TWSDLItems(const TWSDLItems&) = delete;
    TWSDLItems& operator=(const TWSDLItems&) = delete;

    TDocumentLoader& Loader() { return *loader_; }
    std::shared_ptr<TDocumentLoader> LoaderRef() const { return loader_; }
    // Reads the document through the loader, or from bytes; raises
    // EDocumentLoadError when it cannot be read and EXmlSchemaError when it is
    // not well-formed XML (naming the location).
    void Load(const QString& location, const QString& referrer = QString());
    void LoadFromData(const QByteArray& data, const QString& location);
    QString FileName() const { return fileName_; }
    // The XML declaration's encoding and version (empty when not declared).
    QString Encoding() const { return encoding_; }
    QString Version() const { return version_; }

    bool HasDefinitions() const;
    // Raises EWSDLNotDefinitions when the document is not a WSDL document.
    XmlElement Definitions() const;
    QString DefinitionsName() const;
    QString TargetNamespace() const;

    QList<TWSDLMessage> Messages() const;
    QList<TWSDLPortTypeItem> PortTypes() const;
    // The names of the bindings whose type is the port type (name, namespace).
    QStringList GetBindingsForPortType(const QString& portType, const QString& ns) const;
    // The first service port that uses the binding; false when none.
    bool GetServiceAndPortOfBinding(const QString& binding, QString* service, QString* port) const;
    // The names of the services, and of the ports of one service, in
    // document order (this document, then the others read with it).
    QStringList GetServices() const;
    QStringList GetPortsForService(const QString& service) const;
    // The SOAP address of that service port in the version (1: SOAP 1.1,
    // 2: SOAP 1.2, 0: either); empty when there is none.
    QString GetSoapAddressForServicePort(const QString& service, const QString& port, int version) const;
    // "style" and "transport" of the binding's SOAP binding element; "use" is
    // the binding element's own attribute when given, else the body use of
    // the binding's first operation.
    QString GetSoapBindingAttribute(const QString& binding, const QString& attribute) const;
    // "soapAction" or "style" of the operation's SOAP operation element; the
    // operation is the `overloadIndex`-th of that name in the binding.
    QString GetSoapOperationAttribute(const QString& binding, const QString& operation, int overloadIndex,
                                      const QString& attribute, int version) const;
    // "use" or "namespace" of the operation's input or output SOAP body.
    QString GetSoapBodyAttribute(const QString& binding, const QString& operation, int overloadIndex, bool input,
                                 const QString& attribute, int version) const;
    QList<TSOAPHeader> GetSoapHeaders(const QString& binding, const QString& operation, bool input, int overloadIndex,
                                      const QString& messageName, int version) const;
    // The binding elements of that name (in this document, then in the
    // others read with it) and their operation elements.  Messages, bindings
    // and services are looked up the same way; port types are this
    // document's own.
    QList<XmlElement> Bindings(const QString& name) const;
    QList<XmlElement> BindingOperations(const XmlElement& binding) const;

    // The namespace and local name of a QName value at `at`; an unprefixed
    // value takes the default namespace, else the target namespace.  False
    // for an unbound prefix.
    bool ResolveQName(const XmlElement& at, const QString& value, QString* ns, QString* local) const;

    // The schemas of the types section, each a document of its own (with
    // the namespace declarations in scope), in the shared schema set.
    QList<kx::xsd::Schema> EmbeddedSchemas();
    // The schema set shared by this document and the documents it imports.
    kx::xsd::SchemaSet& Schemas() { return *schemas_; }

    // Raises EWSDLReferenceError, naming the document, for an operation's
    // message, a binding's port type or a port's binding that neither this
    // document nor one read with it (its importers and imports read so far)
    // defines.
    void CheckReferences() const;

    // Walks the imports (wsdl:import) depth first: option 0 before reading a
    // location, option 1 with the loaded WSDL document (after its own
    // imports) or schema.  Each
    // location is read once per walk, so an import cycle ends.  A document
    // that cannot be read raises.
    void IterateImports(const TWSDLImportProc& proc);

private:
    void iterate(const TWSDLImportProc& proc, QStringList* visited);
    XmlElement binding(const QString& name) const;
    // Fills the cache above for `bindingName` unless it holds it already.
    void cacheBinding(const QString& bindingName) const;
    // The definitions of this document first, then of the others read with it.
    QList<XmlElement> allDefinitions() const;
    XmlElement bindingOperation(const QString& binding, const QString& operation, int overloadIndex) const;
    XmlElement soapChild(const XmlElement& parent, const QString& localName, int version) const;

    std::shared_ptr<TDocumentLoader> loader_;
    std::shared_ptr<kx::xsd::SchemaSet> schemas_;
    XmlElement root() const { return doc_ ? doc_->documentElement() : XmlElement(); }

    std::shared_ptr<kx::xtree::Tree> doc_;
    QString fileName_;
    QString encoding_;
    QString version_;
    std::shared_ptr<QList<std::shared_ptr<kx::xtree::Tree>>> related_;
    QList<kx::xsd::Schema> embedded_;
    // The last binding asked for by name: its elements and its operations
    // by name (a binding is asked for each of its operations in turn).
    mutable QString operationsKey_;
    mutable QList<XmlElement> bindings_;
    mutable QHash<QString, QList<XmlElement>> operations_;
    bool embeddedRead_ = false;
};

} // namespace soap
