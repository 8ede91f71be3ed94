// The WSDL items: readers of a WSDL 1.1 document and its import iteration.
#include "soap/WSDLItems.h"

#include <QXmlStreamReader>

namespace soap {

namespace {

constexpr int kMaxDepth = 256;

QString prefixOf(const QString& qname)
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qname.left(colon);
}

bool isSoapNamespace(const QString& ns, int version)
{
    if (version == 1) return ns == SSoapNameSpace;
    if (version == 2) return ns == SSoap12NameSpace;
    return ns == SSoapNameSpace || ns == SSoap12NameSpace;
}

} // namespace

bool CompareName(const QString& a, const QString& b) { return LocalNameOf(a) == LocalNameOf(b); }

QString LocalNameOf(const QString& qname)
{
    const int colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? qname : qname.mid(colon + 1);
}

bool LookupNamespace(const QDomElement& at, const QString& prefix, QString* ns)
{
    const QString attr = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
    for (QDomNode n = at; !n.isNull() && n.isElement(); n = n.parentNode()) {
        const QDomElement e = n.toElement();
        if (e.hasAttribute(attr)) {
            *ns = e.attribute(attr);
            return true;
        }
    }
    if (prefix == QLatin1String("xml")) {
        *ns = QStringLiteral("http://www.w3.org/XML/1998/namespace");
        return true;
    }
    if (prefix.isEmpty()) {
        ns->clear();
        return true;
    }
    return false;
}

QString ElementNamespace(const QDomElement& e)
{
    QString ns;
    return LookupNamespace(e, prefixOf(e.tagName()), &ns) ? ns : QString();
}

QString ElementLocalName(const QDomElement& e) { return LocalNameOf(e.tagName()); }

QList<QDomElement> ChildElements(const QDomElement& parent, const QString& ns, const QString& localName)
{
    QList<QDomElement> r;
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (ElementLocalName(c) == localName && (ns.isEmpty() || ElementNamespace(c) == ns)) r << c;
    return r;
}

TWSDLItems::TWSDLItems(std::shared_ptr<TDocumentLoader> loader)
    : loader_(loader ? std::move(loader) : std::make_shared<TDocumentLoader>()),
      schemas_(std::make_shared<kx::xsd::SchemaSet>(loader_.get())),
      related_(std::make_shared<QList<QDomDocument>>())
{
}

QList<QDomElement> TWSDLItems::allDefinitions() const
{
    QList<QDomElement> r;
    if (HasDefinitions()) r << doc_.documentElement();
    for (const QDomDocument& d : *related_) {
        const QDomElement root = d.documentElement();
        if (root != doc_.documentElement() && ElementLocalName(root) == QLatin1String("definitions")
            && ElementNamespace(root) == Wsdlns)
            r << root;
    }
    return r;
}

TWSDLItems::~TWSDLItems() = default;

void TWSDLItems::Load(const QString& location, const QString& referrer)
{
    LoadFromData(loader_->fetch(location, referrer), location);
}

void TWSDLItems::LoadFromData(const QByteArray& data, const QString& location)
{
    fileName_ = location;
    encoding_.clear();
    version_.clear();
    embedded_.clear();
    embeddedRead_ = false;
    if (data.size() > loader_->MaxBytes)
        throw EDocumentLoadError(
            QStringLiteral("%1: the document is larger than %2 bytes").arg(DisplayLocation(location)).arg(loader_->MaxBytes));
    // A first pass bounds the nesting, so that no walk over the tree recurses deeply.
    {
        QXmlStreamReader scan(data);
        int depth = 0;
        while (!scan.atEnd()) {
            const QXmlStreamReader::TokenType token = scan.readNext();
            if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth)
                throw kx::xsd::EXmlSchemaError(
                    QStringLiteral("%1: elements nested deeper than %2 levels").arg(DisplayLocation(location)).arg(kMaxDepth));
            if (token == QXmlStreamReader::EndElement) --depth;
            if (token == QXmlStreamReader::StartDocument) {
                encoding_ = scan.documentEncoding().toString();
                version_ = scan.documentVersion().toString();
            }
        }
    }
    // Namespace processing off: the declarations stay as attributes.  The
    // reader reads the internal DTD subset only, fetches no external subset
    // or entity, and limits entity expansion.
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(&reader, false, &message, &line, &column))
        throw kx::xsd::EXmlSchemaError(QStringLiteral("%1: %2 (line %3, column %4)")
                                           .arg(DisplayLocation(location), message)
                                           .arg(line)
                                           .arg(column));
    doc_ = doc;
    related_->append(doc_);
}

bool TWSDLItems::HasDefinitions() const
{
    const QDomElement root = doc_.documentElement();
    return !root.isNull() && ElementLocalName(root) == QLatin1String("definitions") && ElementNamespace(root) == Wsdlns;
}

QDomElement TWSDLItems::Definitions() const
{
    if (!HasDefinitions()) throw EWSDLNotDefinitions(QStringLiteral("Interface not supported"));
    return doc_.documentElement();
}

QString TWSDLItems::DefinitionsName() const
{
    return HasDefinitions() ? doc_.documentElement().attribute(QStringLiteral("name")) : QString();
}

QString TWSDLItems::TargetNamespace() const
{
    return HasDefinitions() ? doc_.documentElement().attribute(QStringLiteral("targetNamespace")) : QString();
}

bool TWSDLItems::ResolveQName(const QDomElement& at, const QString& value, QString* ns, QString* local) const
{
    *local = LocalNameOf(value);
    const QString prefix = prefixOf(value);
    if (prefix.isEmpty()) {
        LookupNamespace(at, QString(), ns);
        if (ns->isEmpty()) *ns = at.ownerDocument().documentElement().attribute(QStringLiteral("targetNamespace"));
        return true;
    }
    return LookupNamespace(at, prefix, ns);
}

QList<TWSDLMessage> TWSDLItems::Messages() const
{
    QList<TWSDLMessage> r;
    for (const QDomElement& root : allDefinitions())
    for (const QDomElement& m : ChildElements(root, Wsdlns, QStringLiteral("message"))) {
        TWSDLMessage msg{m.attribute(QStringLiteral("name")), {}};
        for (const QDomElement& p : ChildElements(m, Wsdlns, QStringLiteral("part")))
            msg.Parts << TWSDLMessagePart{p.attribute(QStringLiteral("name")), p.attribute(QStringLiteral("element")),
                                          p.attribute(QStringLiteral("type")), p};
        r << msg;
    }
    return r;
}

QList<TWSDLPortTypeItem> TWSDLItems::PortTypes() const
{
    QList<TWSDLPortTypeItem> r;
    if (!HasDefinitions()) return r;
    for (const QDomElement& pt : ChildElements(doc_.documentElement(), Wsdlns, QStringLiteral("portType"))) {
        TWSDLPortTypeItem item{pt.attribute(QStringLiteral("name")), {}};
        for (const QDomElement& op : ChildElements(pt, Wsdlns, QStringLiteral("operation"))) {
            TWSDLPortTypeOperation o;
            o.Name = op.attribute(QStringLiteral("name"));
            o.Node = op;
            const QList<QDomElement> in = ChildElements(op, Wsdlns, QStringLiteral("input"));
            const QList<QDomElement> out = ChildElements(op, Wsdlns, QStringLiteral("output"));
            if (!in.isEmpty()) o.Input = in.first().attribute(QStringLiteral("message"));
            if (!out.isEmpty()) o.Output = out.first().attribute(QStringLiteral("message"));
            for (const QDomElement& f : ChildElements(op, Wsdlns, QStringLiteral("fault")))
                o.Faults << TWSDLFault{f.attribute(QStringLiteral("name")), f.attribute(QStringLiteral("message"))};
            item.Operations << o;
        }
        r << item;
    }
    return r;
}

QList<QDomElement> TWSDLItems::Bindings(const QString& name) const
{
    QList<QDomElement> r;
    for (const QDomElement& root : allDefinitions())
        for (const QDomElement& b : ChildElements(root, Wsdlns, QStringLiteral("binding")))
            if (CompareName(b.attribute(QStringLiteral("name")), name)) r << b;
    return r;
}

QList<QDomElement> TWSDLItems::BindingOperations(const QDomElement& binding) const
{
    return ChildElements(binding, Wsdlns, QStringLiteral("operation"));
}

QDomElement TWSDLItems::binding(const QString& name) const
{
    const QList<QDomElement> all = Bindings(name);
    return all.isEmpty() ? QDomElement() : all.first();
}

QStringList TWSDLItems::GetBindingsForPortType(const QString& portType, const QString& ns) const
{
    QStringList r;
    for (const QDomElement& root : allDefinitions())
    for (const QDomElement& b : ChildElements(root, Wsdlns, QStringLiteral("binding"))) {
        QString typeNs, local;
        if (!ResolveQName(b, b.attribute(QStringLiteral("type")), &typeNs, &local)) continue;
        if (local == portType && typeNs == ns) r << b.attribute(QStringLiteral("name"));
    }
    return r;
}

bool TWSDLItems::GetServiceAndPortOfBinding(const QString& bindingName, QString* service, QString* port) const
{
    for (const QDomElement& root : allDefinitions())
    for (const QDomElement& s : ChildElements(root, Wsdlns, QStringLiteral("service")))
        for (const QDomElement& p : ChildElements(s, Wsdlns, QStringLiteral("port")))
            if (CompareName(p.attribute(QStringLiteral("binding")), bindingName)) {
                *service = s.attribute(QStringLiteral("name"));
                *port = p.attribute(QStringLiteral("name"));
                return true;
            }
    return false;
}

QString TWSDLItems::GetSoapAddressForServicePort(const QString& service, const QString& port, int version) const
{
    for (const QDomElement& root : allDefinitions())
    for (const QDomElement& s : ChildElements(root, Wsdlns, QStringLiteral("service"))) {
        if (s.attribute(QStringLiteral("name")) != service) continue;
        for (const QDomElement& p : ChildElements(s, Wsdlns, QStringLiteral("port"))) {
            if (p.attribute(QStringLiteral("name")) != port) continue;
            const QDomElement address = soapChild(p, QStringLiteral("address"), version);
            if (!address.isNull()) return address.attribute(QStringLiteral("location"));
        }
    }
    return {};
}

QDomElement TWSDLItems::soapChild(const QDomElement& parent, const QString& localName, int version) const
{
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (ElementLocalName(c) == localName && isSoapNamespace(ElementNamespace(c), version)) return c;
    return {};
}

QString TWSDLItems::GetSoapBindingAttribute(const QString& bindingName, const QString& attribute) const
{
    const QDomElement b = binding(bindingName);
    if (b.isNull()) return {};
    const QDomElement sb = soapChild(b, QStringLiteral("binding"), 0);
    if (!sb.isNull() && sb.hasAttribute(attribute)) return sb.attribute(attribute);
    if (attribute == QLatin1String("use")) {
        for (const QDomElement& op : BindingOperations(b))
            for (const QDomElement& in : ChildElements(op, Wsdlns, QStringLiteral("input"))) {
                const QDomElement body = soapChild(in, QStringLiteral("body"), 0);
                if (!body.isNull()) return body.attribute(QStringLiteral("use"));
            }
    }
    return {};
}

QDomElement TWSDLItems::bindingOperation(const QString& bindingName, const QString& operation, int overloadIndex) const
{
    // The operations of the last binding asked, by name (a binding is asked
    // for each of its operations in turn).
    const QString key = bindingName + QLatin1Char('\n') + QString::number(related_->size());
    if (operationsKey_ != key) {
        operations_.clear();
        for (const QDomElement& b : Bindings(bindingName))
            for (const QDomElement& op : BindingOperations(b)) operations_[op.attribute(QStringLiteral("name"))].append(op);
        operationsKey_ = key;
    }
    const QList<QDomElement> list = operations_.value(operation);
    return overloadIndex >= 0 && overloadIndex < list.size() ? list[overloadIndex] : QDomElement();
}

QString TWSDLItems::GetSoapOperationAttribute(const QString& bindingName, const QString& operation, int overloadIndex,
                                              const QString& attribute, int version) const
{
    const QDomElement op = bindingOperation(bindingName, operation, overloadIndex);
    if (op.isNull()) return {};
    const QDomElement so = soapChild(op, QStringLiteral("operation"), version);
    const QString value = so.isNull() ? QString() : so.attribute(attribute);
    // An operation without its own style has the binding's.
    if (value.isEmpty() && attribute == QLatin1String("style"))
        return GetSoapBindingAttribute(bindingName, attribute);
    return value;
}

QString TWSDLItems::GetSoapBodyAttribute(const QString& bindingName, const QString& operation, int overloadIndex,
                                         bool input, const QString& attribute, int version) const
{
    const QDomElement op = bindingOperation(bindingName, operation, overloadIndex);
    if (op.isNull()) return {};
    for (const QDomElement& io : ChildElements(op, Wsdlns, input ? QStringLiteral("input") : QStringLiteral("output"))) {
        QDomElement body = soapChild(io, QStringLiteral("body"), version);
        if (body.isNull()) {
            // A body inside a MIME multipart: the first part holding one.
            for (const QDomElement& mp : ChildElements(io, SWSDLMIMENamespace, QStringLiteral("multipartRelated")))
                for (const QDomElement& part : ChildElements(mp, SWSDLMIMENamespace, QStringLiteral("part")))
                    if (body.isNull()) body = soapChild(part, QStringLiteral("body"), version);
        }
        if (!body.isNull()) return body.attribute(attribute);
    }
    return {};
}

QList<TSOAPHeader> TWSDLItems::GetSoapHeaders(const QString& bindingName, const QString& operation, bool input,
                                              int overloadIndex, const QString&, int version) const
{
    QList<TSOAPHeader> r;
    const QDomElement op = bindingOperation(bindingName, operation, overloadIndex);
    if (op.isNull()) return r;
    for (const QDomElement& io : ChildElements(op, Wsdlns, input ? QStringLiteral("input") : QStringLiteral("output")))
        for (QDomElement h = io.firstChildElement(); !h.isNull(); h = h.nextSiblingElement()) {
            if (ElementLocalName(h) != QLatin1String("header") || !isSoapNamespace(ElementNamespace(h), version)) continue;
            TSOAPHeader header;
            header.Message = h.attribute(QStringLiteral("message"));
            header.Part = h.attribute(QStringLiteral("part"));
            header.Use = h.attribute(QStringLiteral("use"));
            header.Namespace = h.attribute(QStringLiteral("namespace"));
            const QString required = h.attribute(QStringLiteral("required"));
            header.Required = required == QLatin1String("true") || required == QLatin1String("1");
            r << header;
        }
    return r;
}

QList<kx::xsd::Schema> TWSDLItems::EmbeddedSchemas()
{
    if (embeddedRead_) return embedded_;
    embeddedRead_ = true;
    if (!HasDefinitions()) return embedded_;
    QList<QDomElement> elements;
    for (const QDomElement& types : ChildElements(doc_.documentElement(), Wsdlns, QStringLiteral("types")))
        for (const QDomElement& s : ChildElements(types, kx::xsd::kXsdNamespace, QStringLiteral("schema"))) elements << s;
    for (int i = 0; i < elements.size(); ++i) {
        // The schema as a document of its own, with the namespace
        // declarations of its ancestors.
        QDomDocument standalone;
        QDomElement copy = standalone.importNode(elements[i], true).toElement();
        for (QDomNode n = elements[i].parentNode(); !n.isNull() && n.isElement(); n = n.parentNode()) {
            const QDomNamedNodeMap attrs = n.toElement().attributes();
            for (int a = 0; a < attrs.count(); ++a) {
                const QDomAttr attr = attrs.item(a).toAttr();
                const QString name = attr.name();
                if ((name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"))) && !copy.hasAttribute(name))
                    copy.setAttribute(name, attr.value());
            }
        }
        standalone.appendChild(copy);
        const QString location = i == 0 ? fileName_ : QStringLiteral("%1#schema%2").arg(fileName_).arg(i + 1);
        kx::xsd::Schema s = schemas_->find(location);
        if (s.isNull()) s = schemas_->loadFromData(standalone.toByteArray(-1), location);
        embedded_ << s;
    }
    // An import by namespace alone names a sibling schema of the types section.
    for (const kx::xsd::Schema& s : embedded_)
        for (kx::xsd::SchemaRef ref : s.imports()) {
            if (!ref.schemaLocation().isEmpty()) continue;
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
    QStringList visited{fileName_};
    iterate(proc, &visited);
}

void TWSDLItems::iterate(const TWSDLImportProc& proc, QStringList* visited)
{
    if (!HasDefinitions()) return;
    for (const QDomElement& imp : ChildElements(doc_.documentElement(), Wsdlns, QStringLiteral("import"))) {
        const QString given = imp.attribute(QStringLiteral("location"));
        if (given.isEmpty()) continue;
        const QString location = kx::xsd::resolveLocation(fileName_, given);
        proc(0, nullptr, location, nullptr);
        if (visited->contains(location, Qt::CaseInsensitive)) continue;
        visited->append(location);
        const QByteArray data = loader_->fetch(location, fileName_);
        auto items = std::make_unique<TWSDLItems>(loader_);
        items->schemas_ = schemas_;
        items->related_ = related_;
        items->LoadFromData(data, location);
        if (items->HasDefinitions()) {
            // Its own imports first, so that what it refers to is there.
            items->iterate(proc, visited);
            proc(1, items.get(), location, nullptr);
        } else {
            kx::xsd::Schema s = schemas_->find(location);
            if (s.isNull()) s = schemas_->loadFromData(data, location);
            proc(1, nullptr, location, &s);
        }
    }
}

} // namespace soap

namespace soap {

void TWSDLItems::CheckReferences() const
{
    if (!HasDefinitions()) return;
    const QString where = DisplayLocation(fileName_);
    const QList<TWSDLMessage> messages = Messages();
    auto hasMessage = [&](const QString& name) {
        for (const TWSDLMessage& m : messages)
            if (CompareName(m.Name, name)) return true;
        return false;
    };
    for (const TWSDLPortTypeItem& pt : PortTypes())
        for (const TWSDLPortTypeOperation& op : pt.Operations) {
            QStringList names{op.Input, op.Output};
            for (const TWSDLFault& f : op.Faults) names << f.Message;
            for (const QString& name : names)
                if (!name.isEmpty() && !hasMessage(name))
                    throw EWSDLReferenceError(QStringLiteral("%1: the message \"%2\" of operation \"%3\" of port type \"%4\" is not defined")
                                                  .arg(where, name, op.Name, pt.Name));
        }
    const QList<QDomElement> roots = allDefinitions();
    auto hasPortType = [&](const QString& ns, const QString& local) {
        for (const QDomElement& root : roots) {
            if (root.attribute(QStringLiteral("targetNamespace")) != ns) continue;
            for (const QDomElement& pt : ChildElements(root, Wsdlns, QStringLiteral("portType")))
                if (pt.attribute(QStringLiteral("name")) == local) return true;
        }
        return false;
    };
    for (const QDomElement& b : ChildElements(doc_.documentElement(), Wsdlns, QStringLiteral("binding"))) {
        QString ns, local;
        const QString type = b.attribute(QStringLiteral("type"));
        if (!ResolveQName(b, type, &ns, &local) || !hasPortType(ns, local))
            throw EWSDLReferenceError(QStringLiteral("%1: the port type \"%2\" of binding \"%3\" is not defined")
                                          .arg(where, type, b.attribute(QStringLiteral("name"))));
    }
    for (const QDomElement& s : ChildElements(doc_.documentElement(), Wsdlns, QStringLiteral("service")))
        for (const QDomElement& p : ChildElements(s, Wsdlns, QStringLiteral("port")))
            if (Bindings(p.attribute(QStringLiteral("binding"))).isEmpty())
                throw EWSDLReferenceError(QStringLiteral("%1: the binding \"%2\" of port \"%3\" is not defined")
                                              .arg(where, p.attribute(QStringLiteral("binding")), p.attribute(QStringLiteral("name"))));
}

} // namespace soap
