// The WSDL items: readers of a WSDL 1.1 document and its import iteration.
#include "soap/WSDLItems.h"

#include <QSet>

namespace soap {

namespace {

// Parses a WSDL 1.1 document into an XML tree and answers queries on its messages, port types,
// bindings, services, SOAP extension elements and embedded schemas. LoadFromData() has to run
// first: it keeps the tree and appends it to a list that the items of imported documents share.
// Many lookups go through allDefinitions(), so they search this document first and then the others
// read so far, while port types and embedded schemas come from this document alone.
// IterateImports() fills the shared list by loading imports recursively, and CheckReferences() is
// useful only after that, since a name defined in an unread import counts as undefined.
constexpr int kMaxDepth = 256;

// Gives "tns" for "tns:Quote" and an empty string for "Quote", which LookupNamespace() takes as a
// request for the default namespace.
QString prefixOf(const QString& qname)
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qname.left(colon);
}

// Version 1 or 2 accepts just its own namespace; another value, such as the 0 passed by
// GetSoapBindingAttribute(), accepts both.
bool isSoapNamespace(const QString& ns, int version)
{
    if (version == 1) return ns == SSoapNameSpace;
    if (version == 2) return ns == SSoap12NameSpace;
    return ns == SSoapNameSpace || ns == SSoap12NameSpace;
}

} // namespace

// Prefixes are ignored, so "a:Quote", "b:Quote" and "Quote" are all equal here, even where the
// prefixes stand for different namespaces. Without a colon indexOf() gives -1, and mid(0) is the
// whole name.
bool CompareName(const QString& a, const QString& b)
{
    // The local parts compared in place.
    const qsizetype ca = a.indexOf(QLatin1Char(':'));
    const qsizetype cb = b.indexOf(QLatin1Char(':'));
    return QStringView(a).mid(ca + 1) == QStringView(b).mid(cb + 1);
}

QString LocalNameOf(const QString& qname)
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? qname : qname.mid(colon + 1);
}

// Walks from the element up through its ancestors, so the nearest declaration wins. This works on
// plain xmlns attributes because LoadFromData() parses with namespace processing off. The result
// is false only for a non-empty prefix that nothing declares, and then *ns is left untouched.
bool LookupNamespace(const XmlElement& at, const QString& prefix, QString* ns)
{
    const QString attr = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
    for (XmlElement e = at; !e.isNull(); e = e.parentElement()) {
        if (e.hasAttribute(attr)) {
            *ns = e.attribute(attr);
            return true;
        }
    }
    if (prefix == QLatin1String("xml")) {
        *ns = QStringLiteral("http://www.w3.org/XML/1998/namespace");
        return true;
    }
    // No default declaration in scope is a valid state, not a failure: the name is simply in no
    // namespace.
    if (prefix.isEmpty()) {
        ns->clear();
        return true;
    }
    return false;
}

// An undeclared prefix gives the same empty string as an element in no namespace; callers can't
// tell the two apart.
QString ElementNamespace(const XmlElement& e)
{
    QString ns;
    return LookupNamespace(e, prefixOf(e.tagName()), &ns) ? ns : QString();
}

QString ElementLocalName(const XmlElement& e) { return LocalNameOf(e.tagName()); }

// Looks at direct children only and keeps document order. An empty ns matches any namespace. The
// local name is tested first, which spares the walk up the ancestors for elements of another name.
QList<XmlElement> ChildElements(const XmlElement& parent, const QString& ns, const QString& localName)
{
    QList<XmlElement> r;
    for (XmlElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (ElementLocalName(c) == localName && (ns.isEmpty() || ElementNamespace(c) == ns)) r << c;
    return r;
}

// A null loader is replaced by a default one. schemas_ is built from loader_.get(), so loader_
// must be declared before schemas_ in the class: members are initialised in declaration order, not
// in the order written here.
TWSDLItems::TWSDLItems(std::shared_ptr<TDocumentLoader> loader)
    : loader_(loader ? std::move(loader) : std::make_shared<TDocumentLoader>()),
      schemas_(std::make_shared<kx::xsd::SchemaSet>(loader_.get())),
      related_(std::make_shared<QList<std::shared_ptr<kx::xtree::Tree>>>())
{}

// The order matters to callers that take the first match: this document's definitions come before
// those of the related documents.
QList<XmlElement> TWSDLItems::allDefinitions() const
{
    QList<XmlElement> r;
    if (HasDefinitions()) r << root();
    for (const std::shared_ptr<kx::xtree::Tree>& d : *related_) {
        const XmlElement other = d->documentElement();
        // This document is in the shared list too, so it is skipped here to avoid listing its
        // items twice. The root test drops imported schemas, whose trees are also in the list.
        if (d != doc_ && ElementLocalName(other) == QLatin1String("definitions") && ElementNamespace(other) == Wsdlns)
            r << other;
    }
    return r;
}

TWSDLItems::~TWSDLItems() = default;

// The location is recorded as passed, not resolved against the referrer. Import locations are
// later resolved against that recorded value.
void TWSDLItems::Load(const QString& location, const QString& referrer)
{
    LoadFromData(loader_->fetch(location, referrer), location);
}

// An oversized document throws EDocumentLoadError; one that is nested too deeply or can't be
// parsed throws EXmlSchemaError. Each throw comes before the shared list is touched, so a rejected
// document never becomes visible to the other items.
void TWSDLItems::LoadFromData(const QByteArray& data, const QString& location)
{
    fileName_ = location;
    encoding_.clear();
    version_.clear();
    embedded_.clear();
    // Makes EmbeddedSchemas() read the schemas again for the new document.
    embeddedRead_ = false;
    // Applies to data handed in directly as well as to fetched data. A document of exactly
    // MaxBytes is still accepted.
    if (data.size() > loader_->MaxBytes)
        throw EDocumentLoadError(QStringLiteral("%1: the document is larger than %2 bytes")
                                     .arg(DisplayLocation(location))
                                     .arg(loader_->MaxBytes));
    // The reader reads the internal DTD subset only, fetches no external
    // subset or entity, and limits entity expansion; the nesting is bounded,
    // so that no walk over the tree recurses deeply.  Namespace processing
    // off: the declarations stay as attributes.
    QString message;
    bool tooDeep = false;
    std::shared_ptr<kx::xtree::Tree> tree = kx::xtree::Tree::parse(data, kMaxDepth, &message, &tooDeep, false);
    // Tested before the null tree, so that the depth limit is reported with its own message
    // instead of the parser's.
    if (tooDeep)
        throw kx::xsd::EXmlSchemaError(
            QStringLiteral("%1: elements nested deeper than %2 levels").arg(DisplayLocation(location)).arg(kMaxDepth));
    if (!tree) throw kx::xsd::EXmlSchemaError(QStringLiteral("%1: %2").arg(DisplayLocation(location), message));
    encoding_ = tree->documentEncoding();
    version_ = tree->documentVersion();
    doc_ = std::move(tree);
    // The same pointer goes into the list, which lets allDefinitions() recognise its own document.
    // The longer list also changes the key in cacheBinding(), so bindings cached before this load
    // are not used again.
    related_->append(doc_);
}

// Both the local name and the namespace must match. iterate() relies on this to tell an imported
// WSDL document from an imported schema.
bool TWSDLItems::HasDefinitions() const
{
    const XmlElement definitions = root();
    return !definitions.isNull() && ElementLocalName(definitions) == QLatin1String("definitions")
           && ElementNamespace(definitions) == Wsdlns;
}

// Throws for a root that isn't a WSDL definitions element, where DefinitionsName() and
// TargetNamespace() return an empty string.
XmlElement TWSDLItems::Definitions() const
{
    if (!HasDefinitions()) throw EWSDLNotDefinitions(QStringLiteral("Interface not supported"));
    return root();
}

QString TWSDLItems::DefinitionsName() const
{
    return HasDefinitions() ? root().attribute(QStringLiteral("name")) : QString();
}

QString TWSDLItems::TargetNamespace() const
{
    return HasDefinitions() ? root().attribute(QStringLiteral("targetNamespace")) : QString();
}

// The prefix is resolved in the scope of the element that carries the value, so pass that element
// and not the root. The result is false only for an undeclared prefix; *local is set even then.
bool TWSDLItems::ResolveQName(const XmlElement& at, const QString& value, QString* ns, QString* local) const
{
    *local = LocalNameOf(value);
    const QString prefix = prefixOf(value);
    if (prefix.isEmpty()) {
        LookupNamespace(at, QString(), ns);
        // An unprefixed name takes the default namespace if one is in scope, and the target
        // namespace otherwise. With targetNamespace "urn:q" and no xmlns, "Quote" resolves to
        // "urn:q".
        if (ns->isEmpty()) *ns = at.rootElement().attribute(QStringLiteral("targetNamespace"));
        return true;
    }
    return LookupNamespace(at, prefix, ns);
}

// Covers the related documents too. The element and type of a part stay as written, prefix
// included; the part's node is kept with them and gives the scope needed to resolve those
// prefixes.
QList<TWSDLMessage> TWSDLItems::Messages() const
{
    QList<TWSDLMessage> r;
    for (const XmlElement& root : allDefinitions())
        for (const XmlElement& m : ChildElements(root, Wsdlns, QStringLiteral("message"))) {
            TWSDLMessage msg{m.attribute(QStringLiteral("name")), {}};
            for (const XmlElement& p : ChildElements(m, Wsdlns, QStringLiteral("part")))
                msg.Parts << TWSDLMessagePart{p.attribute(QStringLiteral("name")),
                                              p.attribute(QStringLiteral("element")),
                                              p.attribute(QStringLiteral("type")), p};
            r << msg;
        }
    return r;
}

// Reads this document only, unlike Messages(). Overloaded operations stay separate entries, in
// document order.
QList<TWSDLPortTypeItem> TWSDLItems::PortTypes() const
{
    QList<TWSDLPortTypeItem> r;
    if (!HasDefinitions()) return r;
    for (const XmlElement& pt : ChildElements(root(), Wsdlns, QStringLiteral("portType"))) {
        TWSDLPortTypeItem item{pt.attribute(QStringLiteral("name")), {}};
        for (const XmlElement& op : ChildElements(pt, Wsdlns, QStringLiteral("operation"))) {
            TWSDLPortTypeOperation o;
            o.Name = op.attribute(QStringLiteral("name"));
            o.Node = op;
            const QList<XmlElement> in = ChildElements(op, Wsdlns, QStringLiteral("input"));
            const QList<XmlElement> out = ChildElements(op, Wsdlns, QStringLiteral("output"));
            // Only the first input and output count. A one-way operation leaves Output empty,
            // which CheckReferences() skips.
            if (!in.isEmpty()) o.Input = in.first().attribute(QStringLiteral("message"));
            if (!out.isEmpty()) o.Output = out.first().attribute(QStringLiteral("message"));
            for (const XmlElement& f : ChildElements(op, Wsdlns, QStringLiteral("fault")))
                o.Faults << TWSDLFault{f.attribute(QStringLiteral("name")), f.attribute(QStringLiteral("message"))};
            item.Operations << o;
        }
        r << item;
    }
    return r;
}

// Matches on the local name alone, so bindings of the same name from several documents or
// namespaces are all returned, this document's first.
QList<XmlElement> TWSDLItems::Bindings(const QString& name) const
{
    QList<XmlElement> r;
    for (const XmlElement& root : allDefinitions())
        for (const XmlElement& b : ChildElements(root, Wsdlns, QStringLiteral("binding")))
            if (CompareName(b.attribute(QStringLiteral("name")), name)) r << b;
    return r;
}

QList<XmlElement> TWSDLItems::BindingOperations(const XmlElement& binding) const
{
    return ChildElements(binding, Wsdlns, QStringLiteral("operation"));
}

XmlElement TWSDLItems::binding(const QString& name) const
{
    cacheBinding(name);
    return bindings_.isEmpty() ? XmlElement() : bindings_.first();
}

// Remembers the bindings and operations of one name at a time; asking for another name replaces
// them. For "QuoteSoap" with three documents read the key is "QuoteSoap", a line feed and "3", and
// reading a fourth document makes it stale.
void TWSDLItems::cacheBinding(const QString& bindingName) const
{
    // Keyed on the documents read too: a document read later may add a
    // binding of the name.
    const QString key = bindingName + QLatin1Char('\n') + QString::number(related_->size());
    if (operationsKey_ == key) return;
    operations_.clear();
    bindings_ = Bindings(bindingName);
    // Operations of the same name collect in one list, across every binding found. An overload
    // index therefore counts through all of these bindings in order, not within one.
    for (const XmlElement& b : std::as_const(bindings_))
        for (const XmlElement& op : BindingOperations(b)) operations_[op.attribute(QStringLiteral("name"))].append(op);
    operationsKey_ = key;
}

// Compares the resolved namespace and the local name, so the prefix used in the document doesn't
// matter: type "tns:QuotePT" with tns bound to "urn:q" matches "QuotePT" and "urn:q". A binding
// whose type has an undeclared prefix is passed over.
QStringList TWSDLItems::GetBindingsForPortType(const QString& portType, const QString& ns) const
{
    QStringList r;
    for (const XmlElement& root : allDefinitions())
        for (const XmlElement& b : ChildElements(root, Wsdlns, QStringLiteral("binding"))) {
            QString typeNs, local;
            if (!ResolveQName(b, b.attribute(QStringLiteral("type")), &typeNs, &local)) continue;
            if (local == portType && typeNs == ns) r << b.attribute(QStringLiteral("name"));
        }
    return r;
}

// The first port that refers to the binding wins. When none does, the outputs are left unchanged.
bool TWSDLItems::GetServiceAndPortOfBinding(const QString& bindingName, QString* service, QString* port) const
{
    for (const XmlElement& root : allDefinitions())
        for (const XmlElement& s : ChildElements(root, Wsdlns, QStringLiteral("service")))
            for (const XmlElement& p : ChildElements(s, Wsdlns, QStringLiteral("port")))
                if (CompareName(p.attribute(QStringLiteral("binding")), bindingName)) {
                    *service = s.attribute(QStringLiteral("name"));
                    *port = p.attribute(QStringLiteral("name"));
                    return true;
                }
    return false;
}

QStringList TWSDLItems::GetServices() const
{
    QStringList names;
    for (const XmlElement& root : allDefinitions())
        for (const XmlElement& s : ChildElements(root, Wsdlns, QStringLiteral("service")))
            names << s.attribute(QStringLiteral("name"));
    return names;
}

// Services of the same name in several documents are treated as one: the ports of each are listed.
QStringList TWSDLItems::GetPortsForService(const QString& service) const
{
    QStringList names;
    for (const XmlElement& root : allDefinitions())
        for (const XmlElement& s : ChildElements(root, Wsdlns, QStringLiteral("service")))
            if (s.attribute(QStringLiteral("name")) == service)
                for (const XmlElement& p : ChildElements(s, Wsdlns, QStringLiteral("port")))
                    names << p.attribute(QStringLiteral("name"));
    return names;
}

QString TWSDLItems::GetSoapAddressForServicePort(const QString& service, const QString& port, int version) const
{
    for (const XmlElement& root : allDefinitions())
        for (const XmlElement& s : ChildElements(root, Wsdlns, QStringLiteral("service"))) {
            if (s.attribute(QStringLiteral("name")) != service) continue;
            for (const XmlElement& p : ChildElements(s, Wsdlns, QStringLiteral("port"))) {
                if (p.attribute(QStringLiteral("name")) != port) continue;
                // A port without an address for the requested SOAP version doesn't end the search;
                // a later port of the same names may still supply one.
                const XmlElement address = soapChild(p, QStringLiteral("address"), version);
                if (!address.isNull()) return address.attribute(QStringLiteral("location"));
            }
        }
    return {};
}

XmlElement TWSDLItems::soapChild(const XmlElement& parent, const QString& localName, int version) const
{
    for (XmlElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (ElementLocalName(c) == localName && isSoapNamespace(ElementNamespace(c), version)) return c;
    return {};
}

// Reads the first binding of the name and accepts either SOAP version.
QString TWSDLItems::GetSoapBindingAttribute(const QString& bindingName, const QString& attribute) const
{
    const XmlElement b = binding(bindingName);
    if (b.isNull()) return {};
    const XmlElement sb = soapChild(b, QStringLiteral("binding"), 0);
    if (!sb.isNull() && sb.hasAttribute(attribute)) return sb.attribute(attribute);
    // When the SOAP binding element has no use attribute, the value comes from the first input
    // body found among the operations. That body decides even if its own use is missing, which
    // gives an empty result.
    if (attribute == QLatin1String("use")) {
        for (const XmlElement& op : BindingOperations(b))
            for (const XmlElement& in : ChildElements(op, Wsdlns, QStringLiteral("input"))) {
                const XmlElement body = soapChild(in, QStringLiteral("body"), 0);
                if (!body.isNull()) return body.attribute(QStringLiteral("use"));
            }
    }
    return {};
}

// The index starts at 0 in the merged list of cacheBinding(). A negative or too large index, or an
// unknown operation, gives a null element, which the callers turn into an empty result.
XmlElement TWSDLItems::bindingOperation(const QString& bindingName, const QString& operation, int overloadIndex) const
{
    cacheBinding(bindingName);
    // value() returns an empty list for an unknown name without adding an entry to the cache, as
    // operator[] would.
    const QList<XmlElement> list = operations_.value(operation);
    return overloadIndex >= 0 && overloadIndex < list.size() ? list[overloadIndex] : XmlElement();
}

// The fallback for style goes through GetSoapBindingAttribute(), which ignores the version asked
// for here.
QString TWSDLItems::GetSoapOperationAttribute(const QString& bindingName, const QString& operation, int overloadIndex,
                                              const QString& attribute, int version) const
{
    const XmlElement op = bindingOperation(bindingName, operation, overloadIndex);
    if (op.isNull()) return {};
    const XmlElement so = soapChild(op, QStringLiteral("operation"), version);
    const QString value = so.isNull() ? QString() : so.attribute(attribute);
    // An operation without its own style has the binding's.
    if (value.isEmpty() && attribute == QLatin1String("style")) return GetSoapBindingAttribute(bindingName, attribute);
    return value;
}

QString TWSDLItems::GetSoapBodyAttribute(const QString& bindingName, const QString& operation, int overloadIndex,
                                         bool input, const QString& attribute, int version) const
{
    const XmlElement op = bindingOperation(bindingName, operation, overloadIndex);
    if (op.isNull()) return {};
    for (const XmlElement& io : ChildElements(op, Wsdlns, input ? QStringLiteral("input") : QStringLiteral("output"))) {
        XmlElement body = soapChild(io, QStringLiteral("body"), version);
        if (body.isNull()) {
            // A body inside a MIME multipart: the first part holding one.
            for (const XmlElement& mp : ChildElements(io, SWSDLMIMENamespace, QStringLiteral("multipartRelated")))
                for (const XmlElement& part : ChildElements(mp, SWSDLMIMENamespace, QStringLiteral("part")))
                    if (body.isNull()) body = soapChild(part, QStringLiteral("body"), version);
        }
        // The first input or output with a body settles the answer, even when the attribute is
        // absent from it.
        if (!body.isNull()) return body.attribute(attribute);
    }
    return {};
}

// Takes headers that are direct children of the input or output, in document order. The unnamed
// string parameter has no effect.
QList<TSOAPHeader> TWSDLItems::GetSoapHeaders(const QString& bindingName, const QString& operation, bool input,
                                              int overloadIndex, const QString&, int version) const
{
    QList<TSOAPHeader> r;
    const XmlElement op = bindingOperation(bindingName, operation, overloadIndex);
    if (op.isNull()) return r;
    for (const XmlElement& io : ChildElements(op, Wsdlns, input ? QStringLiteral("input") : QStringLiteral("output")))
        for (XmlElement h = io.firstChildElement(); !h.isNull(); h = h.nextSiblingElement()) {
            if (ElementLocalName(h) != QLatin1String("header") || !isSoapNamespace(ElementNamespace(h), version))
                continue;
            TSOAPHeader header;
            header.Message = h.attribute(QStringLiteral("message"));
            header.Part = h.attribute(QStringLiteral("part"));
            header.Use = h.attribute(QStringLiteral("use"));
            header.Namespace = h.attribute(QStringLiteral("namespace"));
            const QString required = h.attribute(QStringLiteral("required"));
            // These are the two true forms of an XML Schema boolean; a missing attribute means not
            // required.
            header.Required = required == QLatin1String("true") || required == QLatin1String("1");
            r << header;
        }
    return r;
}

// The schemas are read on the first call and kept until the next LoadFromData().
QList<kx::xsd::Schema> TWSDLItems::EmbeddedSchemas()
{
    if (embeddedRead_) return embedded_;
    embeddedRead_ = true;
    if (!HasDefinitions()) return embedded_;
    QList<XmlElement> elements;
    for (const XmlElement& types : ChildElements(root(), Wsdlns, QStringLiteral("types")))
        for (const XmlElement& s : ChildElements(types, kx::xsd::kXsdNamespace, QStringLiteral("schema")))
            elements << s;
    for (int i = 0; i < elements.size(); ++i) {
        // The schema as a document of its own, with the namespace
        // declarations of its ancestors.
        QList<QPair<QString, QString>> inherited;
        // Seeded with the schema's own attributes and filled while walking outwards, so an inner
        // declaration hides an outer one of the same prefix. If both types and definitions declare
        // xmlns:s, the one on types is kept. Without the inherited declarations, prefixes used in
        // the schema would be unbound once it stands alone.
        QSet<QString> declared;
        for (const auto& a : elements[i].attributes()) declared.insert(a.first);
        for (XmlElement e = elements[i].parentElement(); !e.isNull(); e = e.parentElement())
            for (const auto& a : e.attributes())
                if ((a.first == QLatin1String("xmlns") || a.first.startsWith(QLatin1String("xmlns:")))
                    && !declared.contains(a.first)) {
                    declared.insert(a.first);
                    inherited.append(a);
                }
        // Each schema needs a location of its own as its key in the set. For "a.wsdl" the first
        // gets "a.wsdl", the second "a.wsdl#schema2" and the third "a.wsdl#schema3".
        const QString location = i == 0 ? fileName_ : QStringLiteral("%1#schema%2").arg(fileName_).arg(i + 1);
        // The set is shared with the importing items, so a schema already loaded under this
        // location is reused.
        kx::xsd::Schema s = schemas_->find(location);
        if (s.isNull()) s = schemas_->loadFromData(elements[i].toXml(inherited), location);
        embedded_ << s;
    }
    // An import by namespace alone names a sibling schema of the types section.
    for (const kx::xsd::Schema& s : embedded_)
        for (kx::xsd::SchemaRef ref : s.imports()) {
            if (!ref.schemaLocation().isEmpty()) continue;
            // Runs after all schemas are loaded, since an import may name a sibling that comes
            // later. The first other schema with the namespace is taken; an import with no match
            // keeps its empty location.
            for (const kx::xsd::Schema& other : embedded_)
                if (!(other == s) && other.targetNamespace() == ref.attribute(QStringLiteral("namespace"))) {
                    ref.setSchemaLocation(other.location());
                    break;
                }
        }
    return embedded_;
}

void TWSDLItems::IterateImports(const TWSDLImportProc& proc)
{
    // Starts with this document's own location, so an import leading back to it isn't loaded
    // again.
    QStringList visited{fileName_};
    iterate(proc, &visited);
}

// Calls proc with 0 when an import is met and with 1 once it is loaded. If A imports B and B
// imports C, the calls are 0 for B, 0 for C, 1 for C, 1 for B. The items pointer passed with 1 is
// valid only during the call, because the object is destroyed at the end of the loop step; its
// tree lives on in the shared list.
void TWSDLItems::iterate(const TWSDLImportProc& proc, QStringList* visited)
{
    if (!HasDefinitions()) return;
    for (const XmlElement& imp : ChildElements(root(), Wsdlns, QStringLiteral("import"))) {
        const QString given = imp.attribute(QStringLiteral("location"));
        if (given.isEmpty()) continue;
        // Relative locations are resolved against the document holding the import, which in a
        // nested import isn't the one the iteration began with.
        const QString location = kx::xsd::resolveLocation(fileName_, given);
        proc(0, nullptr, location, nullptr);
        // A repeated import is still announced with 0 above, but gets no second load and no call
        // with 1. Locations differing only in case count as the same.
        if (visited->contains(location, Qt::CaseInsensitive)) continue;
        // Recorded before the nested iteration, so that documents importing each other don't
        // recurse without end.
        visited->append(location);
        const QByteArray data = loader_->fetch(location, fileName_);
        auto items = std::make_unique<TWSDLItems>(loader_);
        // Replaces the set and list made by the constructor. This has to precede LoadFromData(),
        // which appends to related_; otherwise the imported document would be invisible to this
        // one.
        items->schemas_ = schemas_;
        items->related_ = related_;
        items->LoadFromData(data, location);
        if (items->HasDefinitions()) {
            // Its own imports first, so that what it refers to is there.
            items->iterate(proc, visited);
            proc(1, items.get(), location, nullptr);
        } else {
            // A document with another root is taken as a schema and loaded from the same bytes,
            // unless the set already has it.
            kx::xsd::Schema s = schemas_->find(location);
            if (s.isNull()) s = schemas_->loadFromData(data, location);
            proc(1, nullptr, location, &s);
        }
    }
}

} // namespace soap

namespace soap {

// Checks the references made by this document against the definitions in all documents read, and
// throws at the first one that fails. Imported documents aren't checked themselves; each needs a
// call on its own items.
void TWSDLItems::CheckReferences() const
{
    if (!HasDefinitions()) return;
    const QString where = DisplayLocation(fileName_);
    // The messages' local names hashed once (as CompareName compares them):
    // each operation's messages are looked up, not searched for.
    auto localPart = [](const QString& name) { return name.mid(name.indexOf(QLatin1Char(':')) + 1); };
    QSet<QString> messageNames;
    for (const TWSDLMessage& m : Messages()) messageNames.insert(localPart(m.Name));
    auto hasMessage = [&](const QString& name) { return messageNames.contains(localPart(name)); };
    for (const TWSDLPortTypeItem& pt : PortTypes())
        for (const TWSDLPortTypeOperation& op : pt.Operations) {
            // Absent inputs and outputs are empty strings here and are passed over below, so
            // one-way operations are accepted.
            QStringList names{op.Input, op.Output};
            for (const TWSDLFault& f : op.Faults) names << f.Message;
            for (const QString& name : names)
                if (!name.isEmpty() && !hasMessage(name))
                    throw EWSDLReferenceError(
                        QStringLiteral("%1: the message \"%2\" of operation \"%3\" of port type \"%4\" is not defined")
                            .arg(where, name, op.Name, pt.Name));
        }
    // Gathered once, because the port type lookup runs for each binding.
    const QList<XmlElement> roots = allDefinitions();
    auto hasPortType = [&](const QString& ns, const QString& local) {
        for (const XmlElement& root : roots) {
            // Stricter than the message check: a port type must match in namespace as well as
            // local name. With two documents of different target namespaces, a QuotePT in the
            // wrong one doesn't satisfy the binding.
            if (root.attribute(QStringLiteral("targetNamespace")) != ns) continue;
            for (const XmlElement& pt : ChildElements(root, Wsdlns, QStringLiteral("portType")))
                if (pt.attribute(QStringLiteral("name")) == local) return true;
        }
        return false;
    };
    for (const XmlElement& b : ChildElements(root(), Wsdlns, QStringLiteral("binding"))) {
        QString ns, local;
        const QString type = b.attribute(QStringLiteral("type"));
        // A type with an undeclared prefix can't be resolved and is reported as an undefined port
        // type.
        if (!ResolveQName(b, type, &ns, &local) || !hasPortType(ns, local))
            throw EWSDLReferenceError(QStringLiteral("%1: the port type \"%2\" of binding \"%3\" is not defined")
                                          .arg(where, type, b.attribute(QStringLiteral("name"))));
    }
    // The binding of a port is looked up by local name through Bindings(), so its prefix plays no
    // part and a related document may define it.
    for (const XmlElement& s : ChildElements(root(), Wsdlns, QStringLiteral("service")))
        for (const XmlElement& p : ChildElements(s, Wsdlns, QStringLiteral("port")))
            if (Bindings(p.attribute(QStringLiteral("binding"))).isEmpty())
                throw EWSDLReferenceError(
                    QStringLiteral("%1: the binding \"%2\" of port \"%3\" is not defined")
                        .arg(where, p.attribute(QStringLiteral("binding")), p.attribute(QStringLiteral("name"))));
}

} // namespace soap
