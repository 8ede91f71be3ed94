// The interface importer: port types, their bindings, operations and parts.
#include "soap/InvokeRegistry.h"
#include "webserviceeditors/MessageDigest_5.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"
#include "webserviceeditors/XMLSchemaHelper.h"

#include <QSet>

#include <unordered_set>

using soap::TWSDLItems;

namespace {

// True when the namespace is exactly one of the three XML Schema URIs. wrapSimpleTypes uses it to
// tell built-in simple types from types the document defines.
bool isXMLSchemaNamespace(const QString& ns)
{
    return ns == soap::SXMLSchemaURI_2001 || ns == soap::SXMLSchemaURI_2000_10 || ns == soap::SXMLSchemaURI_1999;
}

// Reads port types of one document one after another through read. The message list and its index
// are built once in the constructor and shared by each call, while version_ belongs to the port
// type being read. messages_ must stay unchanged for the reader's lifetime, because the index
// holds positions in it and messagesNamed hands out pointers into it.
class TInterfaceReader {
public:
    TInterfaceReader(TWSDLImporter& importer, TWSDLItems& items)
        : importer_(importer), items_(items), tns_(items.TargetNamespace()), messages_(items.Messages())
    {
        // Messages are looked up by their local name (the comparison ignores
        // the prefix), so they are indexed by it, in document order.
        for (qsizetype i = 0; i < messages_.size(); ++i)
            messagesByName_[soap::LocalNameOf(messages_[i].Name)].append(i);
    }

    void read(const soap::TWSDLPortTypeItem& item, const IPtr<IWSDLPortTypes>& portTypes);

private:
    IPtr<IWSDLPart> addPart(IWSDLPartArray& list, const soap::TWSDLMessagePart& mp, PartType dir, bool mimeCheck,
                            const QString& operation, const QString& message, bool nameByReference);
    QList<const soap::TWSDLMessage*> messagesNamed(const QString& qname) const;
    void readOperations(const soap::TWSDLPortTypeItem& item, TWSDLPortType& portType);
    void wrapSimpleTypes(IWSDLPartArray& parts);

    TWSDLImporter& importer_;
    TWSDLItems& items_;
    QString tns_;
    QList<soap::TWSDLMessage> messages_;
    // Local name to positions in messages_; a name has several positions when messages share it.
    QHash<QString, QList<qsizetype>> messagesByName_;
    // SOAP version of the port type being read: 1 for SOAP 1.1, 2 for SOAP 1.2, 0 when neither was
    // forced nor found. read sets it before readOperations, which passes it to the binding
    // queries.
    int version_ = 0;
};

// Finds messages by local name, so "tns:AddRequest" and "AddRequest" give the same result. When
// two messages share a local name, both come back in document order and callers take parts from
// both. An empty or unknown name gives an empty list.
QList<const soap::TWSDLMessage*> TInterfaceReader::messagesNamed(const QString& qname) const
{
    QList<const soap::TWSDLMessage*> r;
    if (qname.isEmpty()) return r;
    const auto found = messagesByName_.constFind(soap::LocalNameOf(qname));
    if (found == messagesByName_.constEnd()) return r;
    for (const qsizetype i : *found) r << &std::as_const(messages_)[i];
    return r;
}

// Adds a message part to the list, or merges it with an entry that has the same name and type. A
// part "id" of one type in both the input and the output message thus becomes a single pInOut
// entry. The caller gets the new or the existing part and can go on setting properties on it.
IPtr<IWSDLPart> TInterfaceReader::addPart(IWSDLPartArray& list, const soap::TWSDLMessagePart& mp, PartType dir,
                                          bool mimeCheck, const QString& operation, const QString& message,
                                          bool nameByReference)
{
    // An element reference takes precedence over a type reference when the part carries both.
    const QString ref = mp.Element.isEmpty() ? mp.Type : mp.Element;
    QString ns, local;
    // A part that the binding describes as MIME content gets the attachment type instead of the
    // one it refers to. This relies on GetMIMEParts having run for the binding; headers and faults
    // pass false and skip the test.
    if (mimeCheck
        && importer_.FindMimePart(mp.Name, operation, message,
                                  dir == PartType::pIn ? ArgumentType::argIn : ArgumentType::argOut)) {
        ns = soap::SSOAPTypesNamespace;
        local = QStringLiteral("TSOAPAttachment");
    } else {
        local = soap::LocalNameOf(ref);
        if (ref.contains(QLatin1Char(':'))) {
            // A prefix that can't be resolved leaves the namespace empty and doesn't fall back to
            // the target namespace, which is used just for references without a prefix.
            if (!soap::LookupNamespace(mp.Node, ref.section(QLatin1Char(':'), 0, 0), &ns)) ns.clear();
        } else {
            ns = tns_;
        }
    }
    using X = XMLItemInfo;
    // The lookups go from strict to loose: a global element, then a global item, then an entry
    // with no required flags. Only the last one passes true for creation, so a new type is
    // requested after both stricter lookups have failed.
    IPtr<IWSDLType> type = importer_.FindType(local, ns, {X::xtiGlobal, X::xtiElement}, {}, false);
    if (!type) type = importer_.FindType(local, ns, {X::xtiGlobal}, {}, false);
    if (!type) type = importer_.FindType(local, ns, {}, {}, true);
    // Faults are named after the element or type they refer to, the others after the message part
    // itself.
    const QString name = nameByReference ? local : mp.Name;
    for (const auto& p : list)
        if (p->GetName() == name && p->GetDataType() == type) {
            const PartType kind = p->GetPartKind();
            // Only an in and out pair is promoted. A repeat in the same direction, or a part that
            // is already pInOut, is returned with its kind unchanged.
            if ((kind == PartType::pIn && dir == PartType::pOut) || (kind == PartType::pOut && dir == PartType::pIn))
                p->SetPartKind(PartType::pInOut);
            return p;
        }
    IPtr<IWSDLPart> part(new TWSDLPart(name, ns));
    part->SetPartKind(dir);
    part->SetDataType(type);
    list.push_back(part);
    return part;
}

// Replaces the type of each part that ends in an XML Schema built-in by the one CreateSerializer
// returns. The test looks through aliases, but the namespace passed on is that of the declared
// type: for an alias in "urn:a" over a schema string, the string type is passed together with
// "urn:a".
void TInterfaceReader::wrapSimpleTypes(IWSDLPartArray& parts)
{
    for (const auto& part : parts) {
        const IPtr<IWSDLType> declared = part->GetDataType();
        const IPtr<IWSDLType> simple = UnwindType(declared);
        // A part without a type, or one whose type lies outside the XML Schema namespaces, keeps
        // what it has.
        if (!declared || !simple || !isXMLSchemaNamespace(simple->GetNamespace())) continue;
        part->SetDataType(importer_.CreateSerializer(simple, part->GetName(), declared->GetNamespace(),
                                                     QStringLiteral("Value"), TSerializationOptions(1u << 4), false));
    }
}

// Turns the operations of one port type into TWSDLOperation objects: SOAP attributes from the
// binding, then parts from the messages, then headers and faults if the flags ask for them. It
// needs the binding, version_ and the MIME parts, so read prepares these first.
void TInterfaceReader::readOperations(const soap::TWSDLPortTypeItem& item, TWSDLPortType& portType)
{
    qsizetype first = 0;
    if (IsPortTypeDerivedFromIAppServerSOAP(item)) {
        // The first seven operations matched the names in AppServerSOAPOperations and come with
        // the base interface, so reading starts at index 7.
        first = 7;
        portType.SetBaseInterfaceName(QStringLiteral("IAppServerSOAP"));
        // WriteFactory returns ftNone for a port type that carries this flag.
        portType.SetInvokeOptions(portType.GetInvokeOptions() | InvokeOption::ioHasAppServer);
        importer_.SetOptions(importer_.GetOptions() + TWSDLImporterOpts{WSDLImporterOpts::woHasSOAPDM});
    }
    const QString binding = portType.GetBinding();
    // Counts how often each operation name has occurred, to tell overloads apart.
    QHash<QString, int> seen;
    for (qsizetype i = first; i < item.Operations.size(); ++i) {
        const soap::TWSDLPortTypeOperation& wop = item.Operations[i];
        auto* op = new TWSDLOperation(wop.Name);
        IPtr<IWSDLOperation> opRef(op);
        portType.GetOperations().push_back(opRef);
        // The value before the increment is the overload's index: two operations named "Add" get 0
        // and 1, and the binding queries use it to pick the matching entry.
        const int overload = seen[wop.Name]++;
        // Without a binding there is nowhere to read SOAP attributes from, so they are left unset.
        if (!binding.isEmpty()) {
            op->SetSOAPAction(
                items_.GetSoapOperationAttribute(binding, wop.Name, overload, QStringLiteral("soapAction"), version_));
            op->SetStyle(
                items_.GetSoapOperationAttribute(binding, wop.Name, overload, QStringLiteral("style"), version_));
            op->SetInputUse(
                items_.GetSoapBodyAttribute(binding, wop.Name, overload, true, QStringLiteral("use"), version_));
            op->SetInputNamespace(
                items_.GetSoapBodyAttribute(binding, wop.Name, overload, true, QStringLiteral("namespace"), version_));
            op->SetOutputUse(
                items_.GetSoapBodyAttribute(binding, wop.Name, overload, false, QStringLiteral("use"), version_));
            op->SetOutputNamespace(
                items_.GetSoapBodyAttribute(binding, wop.Name, overload, false, QStringLiteral("namespace"), version_));
        }
        // Parts from the input and the output message.
        for (const bool input : {true, false}) {
            // Input is read before output, so input parts lead the list and an output part with
            // the same name and type turns the earlier entry into pInOut.
            const QString msg = input ? wop.Input : wop.Output;
            for (const soap::TWSDLMessage* m : messagesNamed(msg))
                for (const soap::TWSDLMessagePart& mp : m->Parts)
                    addPart(op->GetParts(), mp, input ? PartType::pIn : PartType::pOut, true, wop.Name, m->Name, false);
        }
        // Headers are declared in the binding, so a port type without one has none to process.
        if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfProcessHeaders) && !binding.isEmpty()) {
            for (const bool input : {true, false}) {
                const QString msg = input ? wop.Input : wop.Output;
                for (const soap::TSOAPHeader& h :
                     items_.GetSoapHeaders(binding, wop.Name, input, overload, soap::LocalNameOf(msg), version_)) {
                    if (h.Part.isEmpty()) continue;
                    for (const soap::TWSDLMessage* m : messagesNamed(h.Message))
                        for (const soap::TWSDLMessagePart& mp : m->Parts) {
                            // A header names one part of a message; the message's other parts are
                            // passed over.
                            if (mp.Name != h.Part) continue;
                            IPtr<IWSDLPart> part = addPart(op->GetHeaders(), mp, input ? PartType::pIn : PartType::pOut,
                                                           false, wop.Name, m->Name, false);
                            // For a header used in both directions addPart returns the same entry
                            // twice, so the output header's required setting replaces the input's.
                            part->SetRequired(h.Required);
                            // A namespace given on the header itself overrides the one derived
                            // from the part's reference.
                            if (!h.Namespace.isEmpty()) part->SetNamespace(h.Namespace);
                        }
                }
            }
            // Wrapping waits until both directions are collected. addPart merges by type, and a
            // header already wrapped would no longer match its counterpart with the plain type.
            wrapSimpleTypes(op->GetHeaders());
            for (const auto& part : op->GetHeaders()) {
                // Remembers the types met for this header, so a chain of aliases that loops back
                // ends the walk.
                std::unordered_set<IWSDLType*> walked;
                for (IPtr<IWSDLType> t = part->GetDataType(); t && walked.insert(t.get()).second;) {
                    t->SetTypeFlag(WSDLTypeFlag::wfHeader);
                    t->SetIsUsed(true);
                    // The flag goes onto each alias and onto the first type that is not an alias;
                    // the walk ends there.
                    if (t->GetDataKind() != WSDLTypeKind::wtAlias) break;
                    t = t->GetBaseType();
                    if (t && t->GetTypeFlag() == WSDLTypeFlag::wfHeader) break;
                }
            }
        }
        if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfProcessFaults)) {
            // Faults come from the port type's own messages, so unlike headers they are read even
            // when there is no binding. They are entered as pOut and named by reference.
            for (const soap::TWSDLFault& f : wop.Faults)
                for (const soap::TWSDLMessage* m : messagesNamed(f.Message))
                    for (const soap::TWSDLMessagePart& mp : m->Parts)
                        addPart(op->GetFaults(), mp, PartType::pOut, false, wop.Name, m->Name, true);
            wrapSimpleTypes(op->GetFaults());
            for (const auto& part : op->GetFaults())
                if (const IPtr<IWSDLType> t = part->GetDataType()) {
                    // Only the part's direct type gets the fault flag; aliases are not followed
                    // here as they are for headers.
                    t->SetTypeFlag(WSDLTypeFlag::wfFault);
                    t->SetIsUsed(true);
                }
        }
    }
}

// Builds one port type. The order matters: the binding is chosen first, its attributes and MIME
// parts come next, then the operations that depend on them, and last the summary that
// UpdatePortTypeInfo draws from those operations.
void TInterfaceReader::read(const soap::TWSDLPortTypeItem& item, const IPtr<IWSDLPortTypes>& portTypes)
{
    auto* portType = new TWSDLPortType(item.Name, tns_);
    IPtr<IWSDLPortType> ref(portType);
    portTypes->AddPortType(ref);
    // Runs ClearMIMEParts on each way out of read, exceptions included. GetMIMEParts appends to
    // the importer's list and FindMimePart doesn't compare bindings, so leftovers could match
    // parts of the next port type.
    struct ClearMime {
        TWSDLImporter& importer;
        ~ClearMime() { importer.ClearMIMEParts(); }
    } clearMime{importer_};

    const QStringList bindings = items_.GetBindingsForPortType(item.Name, tns_);
    // When both force flags are set, SOAP 1.2 wins.
    int version = Global_WSDLGenFlags.contains(WSDLGenFlags::wfForceSOAP12)   ? 2
                  : Global_WSDLGenFlags.contains(WSDLGenFlags::wfForceSOAP11) ? 1
                                                                              : 0;
    bool anyServicePort = false;
    // Tries the bindings in order and stops at the first whose service port has an address for
    // version v. Service, port and binding are stored before the address is known, so when none is
    // found the port type keeps those of the last binding that had a service port.
    auto walk = [&](int v) {
        for (const QString& b : bindings) {
            QString service, port;
            if (!items_.GetServiceAndPortOfBinding(b, &service, &port)) continue;
            anyServicePort = true;
            portType->SetService(service);
            portType->SetPort(port);
            portType->SetBinding(b);
            const QString url = items_.GetSoapAddressForServicePort(service, port, v);
            if (!url.isEmpty()) {
                portType->SetURL(url);
                return true;
            }
        }
        return false;
    };
    if (version != 0) {
        // A forced version stays in force even if no address was found for it.
        walk(version);
    } else if (walk(1)) {
        version = 1;
    } else if (walk(2)) {
        version = 2;
    }
    // With bindings that no service port uses, the first one is still taken, so that style, use
    // and operation attributes can be read. Service, port and URL remain unset.
    if (!bindings.isEmpty() && !anyServicePort) portType->SetBinding(bindings.first());
    version_ = version;

    if (!portType->GetBinding().isEmpty()) {
        portType->SetStyle(items_.GetSoapBindingAttribute(portType->GetBinding(), QStringLiteral("style")));
        portType->SetUse(items_.GetSoapBindingAttribute(portType->GetBinding(), QStringLiteral("use")));
        portType->SetTransport(items_.GetSoapBindingAttribute(portType->GetBinding(), QStringLiteral("transport")));
        // Must come before readOperations, where addPart looks up the MIME parts collected here.
        importer_.GetMIMEParts(portType->GetBinding());
    }
    // PortTypeGUID receives the namespace as it stands here, the target namespace.
    // UpdatePortTypeInfo may replace it below, so moving this step would change the input of the
    // GUID.
    portType->SetGUID(Global_WSDLGenFlags.contains(WSDLGenFlags::wfGenTrueGUIDs)
                          ? TGUID::create()
                          : PortTypeGUID(portType->GetName(), portType->GetNamespace(), portType->GetBinding(),
                                         portType->GetService(), portType->GetPort()));
    readOperations(item, *portType);
    const TIntfInvokeOptions options = DecideUnwrap(ref, importer_);
    UpdatePortTypeInfo(ref, options, version);
    // Fetched after readOperations, which may have added woHasSOAPDM; an earlier copy written back
    // below would drop it. Flags are only added, so they build up over the port types.
    TWSDLImporterOpts found = importer_.GetOptions();
    if (ref->GetStyle().compare(QLatin1String("document"), Qt::CaseInsensitive) == 0)
        found << WSDLImporterOpts::woHasDocStyle;
    if (ref->GetUse().compare(QLatin1String("literal"), Qt::CaseInsensitive) == 0)
        found << WSDLImporterOpts::woHasLiteralUse;
    importer_.SetOptions(found);
}

} // namespace

// The seven operation names in the order IsPortTypeDerivedFromIAppServerSOAP compares them by
// index. Changing their number also means changing the 7 there and in readOperations.
const QStringList& AppServerSOAPOperations()
{
    static const QStringList names{QStringLiteral("SAS_ApplyUpdates"), QStringLiteral("SAS_GetRecords"),
                                   QStringLiteral("SAS_DataRequest"),  QStringLiteral("SAS_GetProviderNames"),
                                   QStringLiteral("SAS_GetParams"),    QStringLiteral("SAS_RowRequest"),
                                   QStringLiteral("SAS_Execute")};
    return names;
}

// True when the first seven operations carry the expected names in that order, ignoring case;
// further operations may follow. With the same seven in another order the result is false.
bool IsPortTypeDerivedFromIAppServerSOAP(const soap::TWSDLPortTypeItem& portType)
{
    // Guards the indexed access in the loop below.
    if (portType.Operations.size() < 7) return false;
    // The base interface itself doesn't count as derived, so its own seven operations are read in
    // full.
    if (portType.Name.compare(QLatin1String("IAppServerSOAP"), Qt::CaseInsensitive) == 0) return false;
    for (int i = 0; i < 7; ++i)
        if (portType.Operations[i].Name.compare(AppServerSOAPOperations()[i], Qt::CaseInsensitive) != 0) return false;
    return true;
}

// One reader serves all port types, so messages are indexed once per call.
void GetInterfaces(TWSDLImporter& importer, TWSDLItems& items, const IPtr<IWSDLPortTypes>& portTypes)
{
    TInterfaceReader reader(importer, items);
    for (const soap::TWSDLPortTypeItem& item : items.PortTypes()) reader.read(item, portTypes);
}

// Replaces the first occurrence only, matching case. "urn:calc#Add" with "Add" replaced by
// "%operationName%" gives "urn:calc#%operationName%"; text without a match comes back unchanged.
QString SubstituteStrings(const QString& text, const QString& find, const QString& replacement)
{
    // An empty search string would be found at position 0 and put the replacement in front of the
    // text, so it counts as not found.
    const qsizetype at = find.isEmpty() ? -1 : text.indexOf(find);
    if (at < 0) return text;
    QString r = text;
    r.replace(at, find.size(), replacement);
    return r;
}

// Derives port type properties from the operations already read: the namespace, a SOAP action that
// covers them and the invoke options.
void UpdatePortTypeInfo(const IPtr<IWSDLPortType>& portType, TIntfInvokeOptions invokeOptions, int soapVersion)
{
    auto* pt = static_cast<TWSDLPortType*>(portType.get());
    for (const auto& op : pt->GetOperations()) {
        // The first operation that has a namespace decides, its input namespace before its output
        // one. If none has any, the port type keeps the namespace it had.
        const QString ns = !op->GetInputNamespace().isEmpty() ? op->GetInputNamespace() : op->GetOutputNamespace();
        if (!ns.isEmpty()) {
            pt->SetNamespace(ns);
            break;
        }
    }
    // Distinct actions as written, and distinct actions with the operation name replaced by a
    // placeholder. "urn:calc#Add" and "urn:calc#Sub" count as two actions but as one template,
    // "urn:calc#%operationName%".
    QStringList actions, templated;
    for (const auto& op : pt->GetOperations()) {
        const QString action = op->GetSOAPAction();
        if (!actions.contains(action)) actions << action;
        const QString t = SubstituteStrings(action, op->GetName(), QStringLiteral("%operationName%"));
        if (!templated.contains(t)) templated << t;
    }
    // The literal form is tested first, so a single operation keeps its action as written although
    // its template would be unique too.
    if (actions.size() == 1) {
        pt->SetSOAPAction(actions.first(), false);
    } else if (templated.size() == 1) {
        pt->SetSOAPAction(templated.first(), false);
    } else if (!actions.isEmpty()) {
        QString all;
        // Each action gets a bar in front, the first included: "|urn:a|urn:b".
        for (const QString& a : actions) all += QLatin1Char('|') + a;
        pt->SetSOAPAction(all, true);
    }
    // Starts from the options already set, so ioHasAppServer from readOperations survives.
    TIntfInvokeOptions opts = pt->GetInvokeOptions() | invokeOptions;
    const QString style = pt->GetStyle(), use = pt->GetUse();
    if (style.compare(QLatin1String("document"), Qt::CaseInsensitive) == 0
        && use.compare(QLatin1String("literal"), Qt::CaseInsensitive) == 0)
        opts |= InvokeOption::ioDocument;
    else if (style.compare(QLatin1String("rpc"), Qt::CaseInsensitive) == 0
             && use.compare(QLatin1String("literal"), Qt::CaseInsensitive) == 0)
        opts |= InvokeOption::ioLiteral;
    if (soapVersion == 2) opts |= InvokeOption::ioSOAP12;
    pt->SetInvokeOptions(opts);
}

// Chooses the factory kind. Servers and IAppServerSOAP descendants get none; after that a complete
// service and port pair goes before a plain URL, and ftNoURL is left when neither exists.
FactProcType WriteFactory(const IPtr<IWSDLPortType>& portType)
{
    if (Global_WSDLGenFlags.contains(WSDLGenFlags::wfServer)
        || (portType->GetInvokeOptions() & InvokeOption::ioHasAppServer))
        return FactProcType::ftNone;
    if (!portType->GetService().isEmpty() && !portType->GetPort().isEmpty()) return FactProcType::ftWSDLURL;
    return portType->GetURL().isEmpty() ? FactProcType::ftNoURL : FactProcType::ftURL;
}

// ---- MIME parts of a binding

void TWSDLImporter::GetMIMEParts(const QString& bindingName)
{
    // Goes down from binding to operation, to input or output, to multipartRelated, its children
    // and their content entries, and stores a record for each child that names a message part.
    // Records are appended, so the caller has to clear the list between bindings.
    for (const soap::XmlElement& b : Bindings(bindingName))
        for (const soap::XmlElement& op : BindingOperations(b))
            for (const bool input : {true, false})
                for (const soap::XmlElement& io : soap::ChildElements(
                         op, soap::Wsdlns, input ? QStringLiteral("input") : QStringLiteral("output"))) {
                    if (io.firstChildElement().isNull()) continue;
                    // When the attribute is absent the message name is empty, which FindMimePart
                    // accepts for any message.
                    const QString message = io.attribute(QStringLiteral("message"));
                    for (soap::XmlElement mr = io.firstChildElement(); !mr.isNull(); mr = mr.nextSiblingElement()) {
                        // Compared by local name, so the prefix bound to the MIME namespace
                        // doesn't matter.
                        if (soap::ElementLocalName(mr) != QLatin1String("multipartRelated")) continue;
                        for (soap::XmlElement child = mr.firstChildElement(); !child.isNull();
                             child = child.nextSiblingElement()) {
                            if (child.firstChildElement().isNull()) continue;
                            for (soap::XmlElement g = child.firstChildElement(); !g.isNull();
                                 g = g.nextSiblingElement()) {
                                if (!g.hasAttribute(QStringLiteral("part"))) continue;
                                IPtr<IMIMEPart> part(new TMIMEPart);
                                part->SetOperationName(op.attribute(QStringLiteral("name")));
                                part->SetMessageName(message);
                                part->SetName(g.attribute(QStringLiteral("part")));
                                part->SetMIMEType(g.attribute(QStringLiteral("type")));
                                part->SetArgType(input ? ArgumentType::argIn : ArgumentType::argOut);
                                FMIMEParts.push_back(part);
                                // One record per child is enough: alternatives after the first
                                // entry with a part attribute are ignored.
                                break;
                            }
                        }
                    }
                }
}

// Returns the first record with the same operation, part and direction, or a null pointer that
// addPart takes as "not an attachment". The message is compared only if the record has one.
IPtr<IMIMEPart> TWSDLImporter::FindMimePart(const QString& partName, const QString& operationName,
                                            const QString& messageName, ArgumentType argType)
{
    for (const auto& p : FMIMEParts)
        if (soap::CompareName(p->GetOperationName(), operationName) && soap::CompareName(p->GetName(), partName)
            && p->GetArgType() == argType
            && (p->GetMessageName().isEmpty() || soap::CompareName(p->GetMessageName(), messageName)))
            return p;
    return {};
}
