// Any bytes as a WSDL document through the SOAP runtime's loader, the
// import and the type preparation; its imports are answered from memory and
// nothing else is read.  The import either ends with a model or refuses
// with the class library's Exception; every walk ends.
#include "webserviceeditors/SchemaImport.h"
#include "webserviceeditors/WSDLImporter.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

class FixedLoader : public soap::TDocumentLoader {
public:
    QByteArray fetch(const QString& location, const QString& referrer) override
    {
        // Both ends must be absolute: a location still relative, such as "types.xsd", is refused
        // here.
        if (!location.startsWith(QLatin1String("http://h/")) || !referrer.startsWith(QLatin1String("http://h/")))
            throw soap::EDocumentLoadError(location + QStringLiteral(": outside the fixed documents"));
        // Item refers to itself through "next", which puts a cycle into the type model.
        if (location == QLatin1String("http://h/types.xsd"))
            return R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:t" xmlns:t="urn:t">
                <xs:complexType name="Item"><xs:sequence><xs:element name="next" type="t:Item" minOccurs="0"/>
                <xs:element name="v" type="xs:string" maxOccurs="unbounded"/></xs:sequence></xs:complexType>
                <xs:element name="Op"><xs:complexType><xs:sequence><xs:element name="a" type="xs:int"/></xs:sequence></xs:complexType></xs:element>
                </xs:schema>)";
        // Imports the main document back, so the import walk meets a cycle of documents; its
        // part's element t:Op is declared in types.xsd.
        if (location == QLatin1String("http://h/other.wsdl"))
            return R"(<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:t="urn:t" targetNamespace="urn:t">
                <import namespace="urn:m" location="main.wsdl"/><import namespace="urn:t" location="types.xsd"/>
                <message name="M"><part name="p" element="t:Op"/></message>
                <portType name="Other"><operation name="Op"><input message="t:M"/><output message="t:M"/></operation></portType>
                </definitions>)";
        throw soap::EDocumentLoadError(location + QStringLiteral(": not found"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QBuffer buffer;
    // Must precede open(), since QBuffer ignores setData while open.
    buffer.setData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    buffer.open(QIODevice::ReadOnly);
    try {
        IPtr<IWSDLImporter> importer =
            ImportWSDL(QStringLiteral("http://h/main.wsdl"), &buffer, nullptr, {ImporterFlag::ifImportXMLSchema},
                       QStringLiteral("main"), {}, {}, {}, 1000, nullptr, std::make_shared<FixedLoader>());
        const QString text = DumpWSDLImport(importer);
        if (text.isEmpty()) std::abort();
        // Comes after the dump, which needs the links intact; types in a cycle would otherwise
        // keep one another alive.
        CleanupTypes(importer->GetWSDLTypes());
    } catch (const Exception&) {
    }
    // A refused input also returns 0, so libFuzzer may keep it in the corpus; exceptions of other
    // types escape and count as crashes.
    return 0;
}
