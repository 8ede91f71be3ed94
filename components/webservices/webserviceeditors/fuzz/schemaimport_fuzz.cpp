// Any bytes as a bare schema walked into the type model and written out as
// text; its includes and imports are answered from memory.  The import
// either ends with a model or refuses with the class library's Exception;
// the model's cycles are broken afterwards (the leak check sees the rest).
#include "webserviceeditors/SchemaImport.h"

#include <cstdint>
#include <cstdlib>

namespace {

class FixedResolver : public kx::xsd::XmlSchemaResolver {
public:
    QByteArray fetch(const QString& location, const QString&) override
    {
        if (location == QLatin1String("http://h/inc.xsd"))
            return R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:include schemaLocation="main.xsd"/>
                <xs:complexType name="Inc"><xs:sequence><xs:element name="self" type="Inc" minOccurs="0"/></xs:sequence></xs:complexType>
                </xs:schema>)";
        if (location == QLatin1String("http://h/imp.xsd"))
            return R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:imp" xmlns:i="urn:imp">
                <xs:import namespace="urn:main" schemaLocation="main.xsd"/>
                <xs:simpleType name="Code"><xs:restriction base="xs:string"><xs:enumeration value="A"/></xs:restriction></xs:simpleType>
                </xs:schema>)";
        throw kx::xsd::EXmlSchemaError(location + QStringLiteral(": not found"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FixedResolver resolver;
    try {
        TSchemaImportResult r = ImportSchemaData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                                 QStringLiteral("http://h/main.xsd"), &resolver);
        const QString text = DumpWSDLTypes(r.Types);
        if (r.Types->GetTypes().empty() != text.isEmpty()) std::abort();
        CleanupTypes(r.Types);
    } catch (const Exception&) {
    }
    return 0;
}
