// A bare schema walked into the type model; the importer's resolver; the
// model written out as text.
#include "webserviceeditors/SchemaImport.h"

#include "webserviceeditors/WSDLModel.h"
#include "webserviceeditors/WSDLTypeImporter.h"
#include "webserviceeditors/XMLSchemaHelper.h"

using namespace kx::xsd;

namespace {

// Imports a single schema into the type model and writes such a model out as text.
// ImportSchemaFile and ImportSchemaData differ only in how the schema is loaded; both hand it to
// importSchema, which fills a new type list and returns it with the options. AppendWSDLTypes
// writes the types one after another into a string that a callback can drain, and DumpWSDLTypes
// calls it without one to get the whole text.
TSchemaImportResult importSchema(const Schema& schema, TWriteProc onWrite)
{
    TSchemaImportResult result;
    result.Types = IPtr<IWSDLTypes>(new TWSDLTypes);
    IPtr<IWSDLImporterOptions> options(new TWSDLImporterOptionsHolder);
    auto* importer = new TWSDLTypeImporter(options);
    // The holder keeps the importer alive; the raw pointer serves only to set FOnWrite, which has
    // to be in place before GetTypes runs.
    IPtr<ISchemaTypeImporter> holder(importer);
    importer->FOnWrite = onWrite;
    try {
        holder->GetTypes(schema, result.Types, XMLSchemaHelper::GetProcessedTracker(), schema.location());
    } catch (...) {
        // On failure the caller never receives the list, so it is cleaned up here. On success
        // Cleanup is not called, and that is left to whoever takes the result.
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

namespace {

// Appends the pieces in turn (no formatting pass, no temporaries).
void put(QString* out, std::initializer_list<QStringView> pieces)
{
    // The views may point into temporaries such as the result of infoText; these live until the
    // full put expression ends, so the text must be copied here and no view kept.
    for (const QStringView p : pieces) out->append(p);
}

constexpr qsizetype kFlushSize = 1 << 15;

void putTypeRef(QString* out, const IPtr<IWSDLType>& t)
{
    if (t) put(out, {t->GetName(), u" {", t->GetNamespace(), u"}"});
    else out->append(QLatin1Char('-'));
}

} // namespace

void AppendWSDLTypes(QString* out, const IPtr<IWSDLTypes>& types, const std::function<void(QString*)>& flush)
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
    for (const auto& t : types->GetTypes()) {
        putTypeRef(out, t);
        put(out, {u" ", WSDLTypeKindStr(t->GetDataKind()), u" [", infoText(t->GetXMLItemInfo()), u"]"});
        if (t->GetBaseType()) {
            out->append(QLatin1String(" : "));
            putTypeRef(out, t->GetBaseType());
        }
        if (t->GetDataKind() == WSDLTypeKind::wtArray) put(out, {u" dims=", QString::number(t->GetDimensions())});
        out->append(QLatin1Char('\n'));
        for (const auto& m : t->GetMembers()) {
            put(out, {u"  ", m->GetName(), u" {", m->GetNamespace(), u"} : "});
            putTypeRef(out, m->GetDataType());
            if (m->GetPartKind() != PartType::pUnknown) put(out, {u" ", PartTypeStr(m->GetPartKind())});
            if (!m->GetPartFlags().isEmpty()) put(out, {u" [", flagText(m->GetPartFlags()), u"]"});
            if (!m->GetDefaultValue().isEmpty()) put(out, {u" default=", m->GetDefaultValue()});
            out->append(QLatin1Char('\n'));
        }
        for (const auto& v : t->GetEnumValues()) put(out, {u"  = ", v->GetName(), u"\n"});
        for (const QString& n : t->GetNotes()) put(out, {u"  // ", n, u"\n"});
        // Tested after each whole type, so the text can grow past 32768 characters. The callback
        // has to empty the string, or it runs again after every further type; what remains at the
        // end is left to the caller.
        if (flush && out->size() > kFlushSize) flush(out);
    }
}

QString DumpWSDLTypes(const IPtr<IWSDLTypes>& types)
{
    QString out;
    AppendWSDLTypes(&out, types);
    return out;
}
