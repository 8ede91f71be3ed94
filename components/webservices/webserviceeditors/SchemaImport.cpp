// A bare schema walked into the type model; the importer's resolver; the
// model written out as text.
#include "webserviceeditors/SchemaImport.h"

#include "webserviceeditors/WSDLModel.h"
#include "webserviceeditors/WSDLTypeImporter.h"
#include "webserviceeditors/XMLSchemaHelper.h"

using namespace kx::xsd;

namespace {

TSchemaImportResult importSchema(const Schema& schema, TWriteProc onWrite)
{
    TSchemaImportResult result;
    result.Types = IPtr<IWSDLTypes>(new TWSDLTypes);
    IPtr<IWSDLImporterOptions> options(new TWSDLImporterOptionsHolder);
    auto* importer = new TWSDLTypeImporter(options);
    IPtr<ISchemaTypeImporter> holder(importer);
    importer->FOnWrite = onWrite;
    try {
        holder->GetTypes(schema, result.Types, XMLSchemaHelper::GetProcessedTracker(), schema.location());
    } catch (...) {
        CleanupTypes(result.Types);
        throw;
    }
    result.Options = options->GetOptions();
    return result;
}

} // namespace

TSchemaImportResult ImportSchemaFile(const QString& location, XmlSchemaResolver* resolver, TWriteProc onWrite)
{
    SchemaSet set(resolver);
    return importSchema(set.load(location), onWrite);
}

TSchemaImportResult ImportSchemaData(const QByteArray& data, const QString& location, XmlSchemaResolver* resolver,
                                     TWriteProc onWrite)
{
    SchemaSet set(resolver);
    return importSchema(set.loadFromData(data, location), onWrite);
}

void CleanupTypes(const IPtr<IWSDLTypes>& types)
{
    if (!types) return;
    for (const auto& t : types->GetTypes()) t->Cleanup();
}

QString DumpWSDLTypes(const IPtr<IWSDLTypes>& types)
{
    auto infoText = [](TXMLItemInfo info) {
        QStringList parts;
        for (int i = 0; i < 12; ++i)
            if (info.contains(XMLItemInfo(i))) parts << XMLItemInfoStr(XMLItemInfo(i));
        return parts.join(QLatin1Char(','));
    };
    auto flagText = [](TPartFlag flags) {
        QStringList parts;
        for (int i = 0; i < 8; ++i)
            if (flags.contains(PartFlag(i))) parts << PartFlagStr(PartFlag(i));
        return parts.join(QLatin1Char(','));
    };
    auto typeRef = [](const IPtr<IWSDLType>& t) {
        return t ? QStringLiteral("%1 {%2}").arg(t->GetName(), t->GetNamespace()) : QStringLiteral("-");
    };
    QString out;
    for (const auto& t : types->GetTypes()) {
        out += QStringLiteral("%1 %2 [%3]").arg(typeRef(t), WSDLTypeKindStr(t->GetDataKind()), infoText(t->GetXMLItemInfo()));
        if (t->GetBaseType()) out += QStringLiteral(" : ") + typeRef(t->GetBaseType());
        if (t->GetDataKind() == WSDLTypeKind::wtArray) out += QStringLiteral(" dims=%1").arg(t->GetDimensions());
        out += QLatin1Char('\n');
        for (const auto& m : t->GetMembers()) {
            out += QStringLiteral("  %1 {%2} : %3").arg(m->GetName(), m->GetNamespace(), typeRef(m->GetDataType()));
            if (m->GetPartKind() != PartType::pUnknown) out += QLatin1Char(' ') + PartTypeStr(m->GetPartKind());
            if (!m->GetPartFlags().isEmpty()) out += QStringLiteral(" [%1]").arg(flagText(m->GetPartFlags()));
            if (!m->GetDefaultValue().isEmpty()) out += QStringLiteral(" default=%1").arg(m->GetDefaultValue());
            out += QLatin1Char('\n');
        }
        for (const auto& v : t->GetEnumValues()) out += QStringLiteral("  = %1\n").arg(v->GetName());
        for (const QString& n : t->GetNotes()) out += QStringLiteral("  // %1\n").arg(n);
    }
    return out;
}
