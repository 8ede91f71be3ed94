// The import entry, the importer and its services.
#include "webserviceeditors/WSDLImporter.h"

#include "rtl/Format.h"
#include "soap/InvokeRegistry.h"
#include "webserviceeditors/SchemaImport.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLTypeImporter.h"
#include "webserviceeditors/XMLSchemaHelper.h"

#include <QFileInfo>

namespace {

// Reads a WSDL document, or a bare XML schema where the flags allow it, into lists of types and
// port types, and can print that model as text. ImportWSDL sets up an importer and calls Import,
// which loads the data, reads the embedded schemas, lets ImportsCallback take in the imported
// documents, and reads the main document's interfaces last. Four closing passes then work on the
// complete model. Two trackers, one for WSDL documents and one for schemas, hold the names already
// read, so that repeats and circular imports end there. Quiet mode and the type filters come from
// the global generator flags, which must be set before the import.
bool quiet() { return Global_WSDLGenFlags.contains(WSDLGenFlags::wfQuietMode); }

// The SOAP runtime's remotable type registry as the type model asks it.
class TRuntimeTypeRegistry : public IRemotableTypeRegistry {
public:
    PTypeInfo URIToInfo(const QString& uri, const QString& name) const override
    {
        return soap::RemClassRegistry().URIToInfo(uri, name);
    }
    // The handle is cast back without a check, so it has to be one that came out of the SOAP
    // registry, as those from URIToInfo and URIMap do.
    bool IsClass(PTypeInfo info) const override
    {
        return soap::RemClassRegistry().IsClass(static_cast<const soap::TTypeInfo*>(info));
    }
    std::vector<RemotableTypeEntry> URIMap() const override
    {
        // The entries are copied into the model's own entry type, so the caller's list does not
        // follow later registrations.
        std::vector<RemotableTypeEntry> r;
        for (const soap::TRemRegEntry& e : soap::RemClassRegistry().URIMap())
            r.push_back(RemotableTypeEntry{e.URI, e.Name, e.Info, e.DerivesFromRemotableXS, e.IsAlternate});
        return r;
    }
};

// The runtime's registry answers the model for the length of one import,
// unless the caller has set one.
class TRegistryScope {
public:
    TRegistryScope() : previous_(RemotableTypeRegistry())
    {
        // Static, because its address goes into a global setting and has to stay valid beyond this
        // constructor.
        static const TRuntimeTypeRegistry runtime;
        if (!previous_) SetRemotableTypeRegistry(&runtime);
    }
    // Puts back what was set before, null included, and does so too when the import ends in an
    // exception.
    ~TRegistryScope() { SetRemotableTypeRegistry(previous_); }

private:
    const IRemotableTypeRegistry* previous_;
};

} // namespace

TWSDLImporter::TWSDLImporter(TImporterFlags flags, std::shared_ptr<soap::TDocumentLoader> loader)
    : soap::TWSDLItems(std::move(loader)), FWSDLTypes(new TWSDLTypes), FWSDLPortTypes(new TWSDLPortTypes),
      FImportList(new TProcessedTracker), FSchemaImportList(new TProcessedTracker), FImporterFlags(flags)
{
    // The callback holds this object while the loader is shared and may live longer, which is why
    // the destructor takes the callback away again. Quiet mode is asked at each fetch, and local
    // files are not reported.
    Loader().OnFetch = [this](const QString& location) {
        if (soap::IsHttpLocation(location) && !quiet()) WriteFeedback(QStringLiteral("Fetch  : %s\r\n"), {location});
    };
}

TWSDLImporter::~TWSDLImporter()
{
    Loader().OnFetch = nullptr;
    // This runs while the type list still exists; the members themselves are released after the
    // destructor's body.
    for (const auto& t : FWSDLTypes->GetTypes()) t->Cleanup();
}

void TWSDLImporter::WriteFeedback(const QString& format, const QStringList& args)
{
    if (FOnWrite) FOnWrite(format, args);
}

// Format takes its own argument type, so the strings are converted first. The placeholders are of
// the %s kind, not Qt's %1.
void TWSDLImporter::AddWarning(const QString& format, const QStringList& args)
{
    std::vector<TVarRec> values(args.begin(), args.end());
    FWarningList << Format(format, values);
}

// Clearing everything first leaves at most one selected item among types, port types and
// operations. A null item just clears the selection.
void TWSDLImporter::SelectItem(const IPtr<IWSDLItem>& item)
{
    for (const auto& t : FWSDLTypes->GetTypes()) t->SetSelected(false);
    for (const auto& pt : FWSDLPortTypes->GetPortTypes()) {
        pt->SetSelected(false);
        for (const auto& op : pt->GetOperations()) op->SetSelected(false);
    }
    if (item) item->SetSelected(true);
}

// Builds a new merged list at each call: the WSDL documents first, then the schemas that came from
// elsewhere. With the document "/w/a.wsdl", the schema names "/w/a.wsdl" and "/w/a.wsdl#schema2"
// are left out and "/w/types.xsd" stays. After a schema-only import the document list is empty, so
// the schema itself is listed.
IPtr<IProcessedTracker> TWSDLImporter::GetImportList()
{
    IPtr<IProcessedTracker> all(new TProcessedTracker);
    QStringList documents;
    for (int i = 0; i < FImportList->GetCount(); ++i) {
        documents << FImportList->GetItem(i);
        all->AddProcessed(FImportList->GetItem(i));
    }
    // The schemas of a document's types section are known by the document's
    // location (the first) or by it and "#schemaN": they are no imports.
    auto embedded = [&](const QString& name) {
        for (const QString& d : documents)
            if (name.compare(d, Qt::CaseInsensitive) == 0
                || name.startsWith(d + QStringLiteral("#schema"), Qt::CaseInsensitive))
                return true;
        return false;
    };
    for (int i = 0; i < FSchemaImportList->GetCount(); ++i)
        if (!embedded(FSchemaImportList->GetItem(i))) all->AddProcessed(FSchemaImportList->GetItem(i));
    return all;
}

void TWSDLImporter::SetWSDLImportInfo(PWSDLImportInfo info)
{
    FWSDLImportInfo = info;
    if (!info) return;
    // Entering the addresses as already processed is what makes ImportsCallback pass over those
    // schemas. It has to happen before Import, which clears the document list but not this one.
    for (const QString& url : info->SkipURLs)
        if (!FSchemaImportList->ProcessedAlready(url)) FSchemaImportList->AddProcessed(url);
}

// Decides whether a type is left out. skipAll additionally drops types that are undefined or
// duplicates.
bool TWSDLImporter::SkipType(const IPtr<IWSDLType>& type, bool skipAll)
{
    const WSDLTypeKind kind = type->GetDataKind();
    const bool undefinedOrDuplicate = kind == WSDLTypeKind::wtNotDefined || kind == WSDLTypeKind::wtDuplicate;
    // Without port types, as after a schema-only import, usage is not asked and the type is kept.
    // Only an undefined or duplicate type with skipAll set gets past this line, and it ends in
    // true below: wtDuplicate gives true with skipAll and false without it.
    if (FWSDLPortTypes->GetPortTypes().empty() && (!skipAll || !undefinedOrDuplicate)) return false;
    if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfSkipUnusedTypes) && !type->GetIsUsed()) return true;
    if (type->GetTypeFlag() == WSDLTypeFlag::wfLiteralParam && !type->GetIsUsed()
        && !Global_WSDLGenFlags.contains(WSDLGenFlags::wfOutputLiteralTypes))
        return true;
    return skipAll && undefinedOrDuplicate;
}

// Finds or makes a class type whose single member is of baseType, and on request puts it in
// baseType's place throughout the model.
IPtr<IWSDLType> TWSDLImporter::CreateSerializer(const IPtr<IWSDLType>& baseType, const QString& newTypeName,
                                                const QString& newTypeNamespace, const QString& memberName,
                                                TSerializationOptions serialOpts, bool updateReferences)
{
    using X = XMLItemInfo;
    // The lookup makes repeated calls share one type. For a type that is found, memberName and
    // serialOpts have no effect, since they are applied only on creation.
    IPtr<IWSDLType> type =
        FWSDLTypes->FindType(newTypeName, newTypeNamespace, {X::xtiFakeAliasType},
                             {X::xtiGlobal, X::xtiElement, X::xtiComplex, X::xtiSimple, X::xtiAttribute}, false);
    if (!type) {
        type = FWSDLTypes->AddType(newTypeName, newTypeNamespace, {X::xtiFakeAliasType});
        type->SetDataKind(WSDLTypeKind::wtClass);
        type->SetSerializerOpt(serialOpts);
        type->SetTypeFlag(baseType->GetTypeFlag());
        IPtr<IWSDLPart> member(new TWSDLPart(memberName, newTypeNamespace));
        member->SetDataType(baseType);
        type->AddMember(member);
    }
    if (updateReferences) {
        for (const auto& t : FWSDLTypes->GetTypes()) {
            // The new type must be left alone: its own member refers to baseType, and redirecting
            // that would make the type contain itself.
            if (t == type) continue;
            if (t->GetBaseType() == baseType) t->SetBaseType(type);
            for (const auto& m : t->GetMembers())
                if (m->GetDataType() == baseType) m->SetDataType(type);
        }
        for (const auto& pt : FWSDLPortTypes->GetPortTypes())
            for (const auto& op : pt->GetOperations())
                for (const auto& p : op->GetParts())
                    if (p->GetDataType() == baseType) p->SetDataType(type);
    }
    return type;
}

// ---- the import

void TWSDLImporter::Import(const QString& location, QIODevice* stream)
{
    // Declared first so that the registry is in place for the closing passes too.
    const TRegistryScope registry;
    FFileName = location;
    // An existing local file goes by its absolute path from here on, since this name is the key in
    // the trackers. Web addresses and names not found on disk stay as given.
    if (!soap::IsHttpLocation(location) && QFileInfo::exists(location)) {
        const QString full = QFileInfo(location).absoluteFilePath();
        if (!full.isEmpty()) FFileName = full;
    }
    QByteArray data;
    // A stream supplies the content itself, and the location then merely names it.
    if (stream) {
        data = stream->readAll();
        LoadFromData(data, FFileName);
    } else {
        data = Loader().fetch(FFileName, QString());
        LoadFromData(data, FFileName);
    }

    if (!HasDefinitions() && FImporterFlags.contains(ImporterFlag::ifImportXMLSchema)) {
        // Set before the schema is read, because the type importer gets this object as its
        // options.
        FWSDLImporterOpts << WSDLImporterOpts::woHasLiteralUse;
        // Loading may already have put the schema in the pool; the bytes are parsed again only if
        // it is not there.
        kx::xsd::Schema schema = Schemas().find(FFileName);
        if (schema.isNull()) schema = Schemas().loadFromData(data, FFileName);
        // Goes through the callback like an imported schema, so the name is checked and entered in
        // the tracker in the same way.
        ImportsCallback(1, nullptr, FFileName, &schema);
    } else {
        if (!HasDefinitions())
            throw Exception(QStringLiteral("*Error*: '%1' - Missing <definition> node of namespace \"%2\"")
                                .arg(soap::DisplayLocation(FFileName), soap::Wsdlns));
        FDefName = DefinitionsName();
        // The fallback takes the last segment of the location as passed in, not of the expanded
        // path.
        if (FDefName.isEmpty()) FDefName = WSDLImpWriter::LastSegmentOf(location);
        FImportList->Clear();
        // The name the imports announce it by (the expanded path of a local file).
        FImportList->AddProcessed(FFileName);
        // Only this call clears the type list. It must come before the imports, whose types are
        // added to the same list.
        ImportTypes(*this, true);
        IterateImports([this](int option, soap::TWSDLItems* items, const QString& name, const kx::xsd::Schema* schema) {
            ImportsCallback(option, items, name, schema);
        });
        // By now the imports have added their types to the model.
        ImportInterfaces(*this);
    }
    // Both branches meet here, so the passes see the types of imported documents as well as the
    // main document's own.
    ValidateModel();
    MungeTypes();
    MarkTypes();
    SortTypes();
}

// Option 0 only reports a name, and option 1 delivers a schema or a WSDL document to be read.
// Other values have no effect.
void TWSDLImporter::ImportsCallback(int option, soap::TWSDLItems* items, const QString& name,
                                    const kx::xsd::Schema* schemaDoc)
{
    // An announcement carries no document yet: either list counts.
    const bool already = option == 0 ? FSchemaImportList->ProcessedAlready(name) || FImportList->ProcessedAlready(name)
                         : schemaDoc ? FSchemaImportList->ProcessedAlready(name)
                                     : FImportList->ProcessedAlready(name);
    if (option == 0) {
        if (!quiet())
            WriteFeedback(already ? QStringLiteral("(Skip) : %s\r\n") : QStringLiteral("Import : %s\r\n"),
                          {soap::DisplayLocation(name)});
        return;
    }
    if (option != 1 || already) return;
    if (schemaDoc) {
        ImportSchema(*schemaDoc, name);
        // The type importer was given this same tracker and may have entered the name already, so
        // it is checked again to avoid a second entry.
        if (!FSchemaImportList->ProcessedAlready(name)) FSchemaImportList->AddProcessed(name);
    } else if (items) {
        ImportTypes(*items, false);
        ImportInterfaces(*items);
        FImportList->AddProcessed(name);
    }
}

// Each schema gets a type importer of its own, but all of them write into the same type list,
// tracker, warnings and errors, so the results add up over the import.
void TWSDLImporter::ImportSchema(const kx::xsd::Schema& schema, const QString& name)
{
    auto* importer = new TWSDLTypeImporter(IPtr<IWSDLImporterOptions>(this));
    IPtr<ISchemaTypeImporter> holder(importer);
    importer->FOnWrite = quiet() ? nullptr : FOnWrite;
    importer->FWarningList = &FWarningList;
    importer->FErrorList = &FImportErrors;
    holder->GetTypes(schema, FWSDLTypes, FSchemaImportList, name);
}

void TWSDLImporter::ImportTypes(soap::TWSDLItems& items, bool clear)
{
    if (clear) FWSDLTypes->Clear();
    for (const kx::xsd::Schema& schema : items.EmbeddedSchemas()) ImportSchema(schema, schema.location());
}

// References are checked before the interfaces are read. For the main document, the importer and
// the items are the same object.
void TWSDLImporter::ImportInterfaces(soap::TWSDLItems& items)
{
    items.CheckReferences();
    GetInterfaces(*this, items, FWSDLPortTypes);
}

IPtr<IWSDLImporter> ImportWSDL(const QString& location, QIODevice* stream, TWriteProc writeProc, TImporterFlags flags,
                               const QString& outFile, const QString& proxy, const QString& userName,
                               const QString& password, int timeout, PWSDLImportInfo importInfo,
                               std::shared_ptr<soap::TDocumentLoader> loader)
{
    auto* importer = new TWSDLImporter(flags, std::move(loader));
    // The interface pointer takes hold before anything can throw, so a failed import does not leak
    // the importer.
    IPtr<IWSDLImporter> result(importer);
    importer->SetOnWrite(writeProc);
    importer->SetOutFile(outFile);
    // Proxy, login, timeout and skip list all have to be set before Import, which starts fetching
    // at once.
    importer->Loader().Proxy = proxy;
    importer->Loader().UserName = userName;
    importer->Loader().Password = password;
    importer->Loader().Timeout = timeout;
    importer->SetWSDLImportInfo(importInfo);
    importer->Import(location, stream);
    return result;
}

QString DumpWSDLImport(const IPtr<IWSDLImporter>& importer)
{
    QString all;
    WriteWSDLImport(importer, [&](QString* piece) {
        all += *piece;
        // The callback has to empty the piece: the writer goes on appending to the same string,
        // and text left in it would be handed over twice.
        piece->resize(0);
    });
    return all;
}

void WriteWSDLImport(const IPtr<IWSDLImporter>& importer, const std::function<void(QString*)>& flush)
{
    // A missing type prints as "-", so the part's line keeps its shape.
    auto typeRef = [](const IPtr<IWSDLType>& t) {
        return t ? QStringLiteral("%1 {%2}").arg(t->GetName(), t->GetNamespace()) : QStringLiteral("-");
    };
    auto parts = [&](const QString& heading, const IWSDLPartArray& list) {
        QString out;
        for (const auto& p : list)
            out += QStringLiteral("    %1%2 : %3 %4%5\n")
                       .arg(heading, p->GetName(), typeRef(p->GetDataType()), PartTypeStr(p->GetPartKind()),
                            p->GetRequired() ? QString() : QStringLiteral(" optional"));
        return out;
    };
    QString out;
    for (const auto& pt : importer->GetPortTypes()) {
        out += QStringLiteral("portType %1 {%2} : %3\n")
                   .arg(pt->GetName(), pt->GetNamespace(), pt->GetBaseInterfaceName());
        out += QStringLiteral("  binding=%1 service=%2 port=%3 url=%4\n")
                   .arg(pt->GetBinding(), pt->GetService(), pt->GetPort(), pt->GetURL());
        // The invoke options are printed in hexadecimal without a prefix: 18 appears as 12.
        out += QStringLiteral("  style=%1 use=%2 transport=%3 options=%4%5 guid=%6\n")
                   .arg(pt->GetStyle(), pt->GetUse(), pt->GetTransport(), QString::number(pt->GetInvokeOptions(), 16),
                        pt->GetPortTypeFlags().contains(PortTypeFlags::ptfWasUnwrapped) ? QStringLiteral(" unwrapped")
                                                                                        : QString(),
                        pt->GetGUID().toString());
        out += QStringLiteral("  action=%1\n").arg(pt->GetSOAPAction());
        for (const auto& op : pt->GetOperations()) {
            out += QStringLiteral("  operation %1 action=%2 style=%3 in=%4 out=%5\n")
                       .arg(op->GetName(), op->GetSOAPAction(), op->GetStyle(), op->GetInputUse(), op->GetOutputUse());
            // The reasons follow the order of the enumeration, and an operation without any gets
            // no such line.
            QStringList reasons;
            for (int i = 0; i < CannotUnwrapCount; ++i)
                if (op->GetCannotUnwrap().contains(CannotUnwrap(i))) reasons << CannotUnwrapStr(CannotUnwrap(i));
            if (!reasons.isEmpty())
                out += QStringLiteral("    %1: %2\n").arg(CannotUnwrapHeading(), reasons.join(QStringLiteral(", ")));
            out += parts(QString(), op->GetParts());
            out += parts(QStringLiteral("header "), op->GetHeaders());
            out += parts(QStringLiteral("fault "), op->GetFaults());
        }
    }
    out += QLatin1String("types:\n");
    // The type writer shares both the string and the callback, so long type lists can go out in
    // pieces.
    AppendWSDLTypes(&out, importer->GetWSDLTypes(), flush);
    for (const QString& w : importer->GetWarningList()) out += QStringLiteral("warning: %1\n").arg(w);
    // Hands over whatever has gathered since the last piece, the warnings included.
    flush(&out);
}
