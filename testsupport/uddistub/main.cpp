// uddistub --port N: a UDDI version 1 inquiry registry on 127.0.0.1:N.
// Prints "N" on a line of its own once it listens, then serves POSTs of
// SOAP 1.1 inquiry requests until it is terminated.  GET of "/<name>.wsdl"
// answers a small WSDL document, so that an overview URL can be fetched.
//
// Canned data (keys are the registry's):
//   "Kestrix Weather"          two services: "Forecast" (a binding whose
//                              tModel is classified "wsdlSpec", one without
//                              description whose tModel is not) and "Alerts"
//                              (a binding whose tModel is classified by the
//                              WSDL tModel key only);
//   "Kestrix Weather Archive"  no services; its business entity carries an
//                              element of the stub's own ("lastAudit", in
//                              namespace "urn:kestrix-stub:extensions")
//                              that no UDDI client knows;
//   "kestrix tools"            one service without binding templates;
//   "Paging Co 01" .. "30"     for maxRows truncation.
// A name starting with "Fault" answers E_fatalError as a SOAP fault, one
// starting with "Garbage" a reply that is no XML; an unknown key answers
// E_invalidKeyPassed; a request without generic="1.0" E_unrecognizedVersion.
#include <QCoreApplication>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <functional>

namespace {

// Default namespace of the reply elements. readRequest compares local names only, so a request's
// own namespace is not checked against this.
const QString kApi = QStringLiteral("urn:uddi-org:api");
const QString kEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
// The same key classifies both the forecast and the alerts tModel. What separates them is the
// keyValue, so a client that accepts only "wsdlSpec" finds the first and passes over the second.
const QString kWsdlTModel = QStringLiteral("uuid:C1ACF26D-9672-4404-9D70-39B756E62AB4");
const QString kOperator = QStringLiteral("kestrix-stub");

// One category of a tModel, written out as a keyedReference. An empty keyName is still written, as
// an empty attribute.
struct KeyRef {
    QString tModelKey, keyName, keyValue;
};
struct TModel {
    QString key, name, description, overviewURL;
    QList<KeyRef> categories;
};
// serviceKey repeats the key of the Service that holds the binding. Nothing derives it, so
// makeData must keep the two in step; replies print this copy. Service::businessKey follows the
// same rule.
struct Binding {
    QString key, serviceKey, description, accessPoint;
    QStringList tModelKeys;
};
struct Service {
    QString key, businessKey, name, description;
    QList<Binding> bindings;
};
struct Business {
    QString key, name, description, authorizedName;
    QList<Service> services;
    // Last and defaulted, so that initializers which stop at the services leave it off. When set,
    // get_businessDetail adds the lastAudit element.
    bool audited = false;
};

// Filled by makeData before the event loop starts and only read afterwards. The find functions
// hand out pointers into this list and the lists nested in it, so adding an entry while a reply is
// being built could leave them dangling.
QList<Business> businesses;
// Looked up by exact key, letter case included, whereas business, service and binding keys are
// compared without regard to case.
QMap<QString, TModel> tModels;

// Root of the URLs in the data and the replies. It depends on the port, so it is empty until
// makeData runs.
QString base;

// Must run once, before the first request is served: a second call would append every business
// again, while the tModels would merely be replaced under their keys.
void makeData(int port)
{
    // Has to come first, because the overview URLs and access points below copy its value when
    // they are built.
    base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    tModels.insert(QStringLiteral("uuid:10000000-0000-0000-0000-00000000f0ca"),
                   {QStringLiteral("uuid:10000000-0000-0000-0000-00000000f0ca"),
                    QStringLiteral("kestrix-org:forecast-wsdl"),
                    QStringLiteral("Forecast interface"),
                    base + QStringLiteral("/forecast.wsdl"),
                    {{kWsdlTModel, QStringLiteral("uddi-org:types"), QStringLiteral("wsdlSpec")}}});
    tModels.insert(QStringLiteral("uuid:10000000-0000-0000-0000-0000000000aa"),
                   {QStringLiteral("uuid:10000000-0000-0000-0000-0000000000aa"),
                    QStringLiteral("kestrix-org:plain"),
                    QStringLiteral("A plain-text interface without WSDL"),
                    base + QStringLiteral("/plain.html"),
                    {{QStringLiteral("uuid:10000000-0000-0000-0000-0000000000ee"), QStringLiteral("kestrix-org:kind"),
                      QStringLiteral("plaintext")}}});
    tModels.insert(QStringLiteral("uuid:10000000-0000-0000-0000-00000000a1e7"),
                   {QStringLiteral("uuid:10000000-0000-0000-0000-00000000a1e7"),
                    QStringLiteral("kestrix-org:alerts-wsdl"),
                    QStringLiteral("Alerts interface"),
                    base + QStringLiteral("/alerts.wsdl"),
                    {{kWsdlTModel, QString(), QStringLiteral("other")}}});

    Business weather{QStringLiteral("10000000-0000-0000-0000-0000000000b1"),
                     QStringLiteral("Kestrix Weather"),
                     QStringLiteral("Weather services"),
                     QStringLiteral("Weather Admin"),
                     {}};
    Service forecast{QStringLiteral("10000000-0000-0000-0000-0000000000c1"),
                     weather.key,
                     QStringLiteral("Forecast"),
                     QStringLiteral("Forecasts by city"),
                     {}};
    // Names two tModels with the plain one first, so a client that looks only at the first tModel
    // of a binding misses the WSDL one.
    forecast.bindings << Binding{QStringLiteral("10000000-0000-0000-0000-0000000000d1"),
                                 forecast.key,
                                 QStringLiteral("Forecast over SOAP"),
                                 base + QStringLiteral("/forecast"),
                                 {QStringLiteral("uuid:10000000-0000-0000-0000-0000000000aa"),
                                  QStringLiteral("uuid:10000000-0000-0000-0000-00000000f0ca")}};
    forecast.bindings << Binding{QStringLiteral("10000000-0000-0000-0000-0000000000d2"),
                                 forecast.key,
                                 QString(),
                                 base + QStringLiteral("/forecast-plain"),
                                 {QStringLiteral("uuid:10000000-0000-0000-0000-0000000000aa")}};
    Service alerts{QStringLiteral("10000000-0000-0000-0000-0000000000c2"),
                   weather.key,
                   QStringLiteral("Alerts"),
                   QStringLiteral("Weather alerts"),
                   {}};
    alerts.bindings << Binding{QStringLiteral("10000000-0000-0000-0000-0000000000d3"),
                               alerts.key,
                               QStringLiteral("Alerts over SOAP"),
                               base + QStringLiteral("/alerts"),
                               {QStringLiteral("uuid:10000000-0000-0000-0000-00000000a1e7")}};
    // The lists store copies, so a service needs its bindings before this line and a business its
    // services before it joins businesses. Later changes to the locals would not reach the
    // replies.
    weather.services << forecast << alerts;
    businesses << weather;
    // The only entry that gives the sixth value, audited.
    businesses << Business{QStringLiteral("10000000-0000-0000-0000-0000000000b2"),
                           QStringLiteral("Kestrix Weather Archive"),
                           QStringLiteral("Old forecasts"),
                           QStringLiteral("Archive Admin"),
                           {},
                           true};
    Business tools{QStringLiteral("10000000-0000-0000-0000-0000000000b3"),
                   QStringLiteral("kestrix tools"),
                   QString(),
                   QStringLiteral("Tools Admin"),
                   {}};
    tools.services << Service{
        QStringLiteral("10000000-0000-0000-0000-0000000000c3"), tools.key, QStringLiteral("Toolbox"), QString(), {}};
    businesses << tools;
    // The number is padded to two digits: i = 7 gives "Paging Co 07" and a key ending in 07. The
    // padding makes name order equal number order, so a search for "Paging" with maxRows 10
    // returns 01 to 10 and is marked truncated.
    for (int i = 1; i <= 30; ++i)
        businesses << Business{QStringLiteral("20000000-0000-0000-0000-0000000000%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("Paging Co %1").arg(i, 2, 10, QLatin1Char('0')),
                               QString(),
                               QStringLiteral("Paging Admin"),
                               {}};
}

// --- the request --------------------------------------------------------

struct Request {
    // All three come from the call element itself: its local name and two of its attributes. An
    // absent attribute leaves an empty string.
    QString call, generic, businessKey;
    // 0 means no limit. An absent or non-numeric attribute also ends up as 0, since toInt returns
    // that on failure.
    int maxRows = 0;
    QString name;
    // keys collects the text of all nested elements whose name ends in "Key", whatever their kind;
    // the get_ calls decide which table to look them up in.
    QStringList qualifiers, keys, discoveryURLs;
    bool ok = false;
};

// Finds the call by nesting depth: the envelope is depth 1, its body 2 and the call element 3.
// Deeper elements are picked by name wherever they stand, so wrappers such as findQualifiers need
// no handling of their own. Repeated qualifiers, keys and URLs accumulate, while a repeated name
// replaces the previous one.
Request readRequest(const QByteArray& body)
{
    Request r;
    QXmlStreamReader x(body);
    int depth = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            if (depth == 3) {
                r.call = x.name().toString();
                r.generic = x.attributes().value(QStringLiteral("generic")).toString();
                r.businessKey = x.attributes().value(QStringLiteral("businessKey")).toString();
                r.maxRows = x.attributes().value(QStringLiteral("maxRows")).toInt();
            } else if (depth > 3) {
                const QString n = x.name().toString();
                if (n == QStringLiteral("name")) r.name = x.readElementText();
                else if (n == QStringLiteral("findQualifier")) r.qualifiers << x.readElementText();
                else if (n == QStringLiteral("discoveryURL")) r.discoveryURLs << x.readElementText();
                else if (n.endsWith(QStringLiteral("Key"))) r.keys << x.readElementText().trimmed();
                // readElementText stops on the element's end tag, and the next readNext moves past
                // it, so the branch below never sees that end. The depth is therefore lowered
                // here: a name inside find_business raises it from 3 to 4 and this brings it back
                // to 3. For an element not read as text the reader is still on the start tag, and
                // its end is counted below.
                if (x.isEndElement()) --depth;
            }
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    // An empty body, malformed XML, or a document with nothing at depth 3 leaves ok false, which
    // answer turns into a fault. So does a child element inside one of the text elements, as
    // readElementText raises an error on it by default.
    r.ok = !x.hasError() && !r.call.isEmpty();
    return r;
}

// --- replies -------------------------------------------------------------

QByteArray envelope(const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Declared before Envelope is opened, so the writer uses the prefix "soap" instead of
    // generating one. The text "soap:Client" in fault relies on that prefix being bound.
    w.writeNamespace(kEnv, QStringLiteral("soap"));
    w.writeStartElement(kEnv, QStringLiteral("Envelope"));
    w.writeStartElement(kEnv, QStringLiteral("Body"));
    body(w);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// status holds the code and the reason phrase, as serve copies it unchanged into the HTTP status
// line. The default suits replies that only set a body.
struct Reply {
    QByteArray status = "200 OK";
    QByteArray body;
};

// Builds a SOAP fault whose detail carries a UDDI dispositionReport. It goes out with HTTP status
// 500, as SOAP 1.1 prescribes for faults over HTTP. The parameter is called errno_ because errno
// is a macro in the C library.
Reply fault(const QString& errCode, int errno_, const QString& text)
{
    Reply r;
    r.status = "500 Internal Server Error";
    r.body = envelope([&](QXmlStreamWriter& w) {
        w.writeStartElement(kEnv, QStringLiteral("Fault"));
        w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Client"));
        w.writeTextElement(QStringLiteral("faultstring"), QStringLiteral("Client Error"));
        w.writeStartElement(QStringLiteral("detail"));
        w.writeDefaultNamespace(kApi);
        w.writeStartElement(kApi, QStringLiteral("dispositionReport"));
        w.writeAttribute(QStringLiteral("generic"), QStringLiteral("1.0"));
        w.writeAttribute(QStringLiteral("operator"), kOperator);
        w.writeStartElement(kApi, QStringLiteral("result"));
        w.writeAttribute(QStringLiteral("errno"), QString::number(errno_));
        w.writeStartElement(kApi, QStringLiteral("errInfo"));
        w.writeAttribute(QStringLiteral("errCode"), errCode);
        w.writeCharacters(text);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
    return r;
}

// Leaves the element open for the caller to fill, so each caller needs one more writeEndElement
// than its own elements call for. The truncated attribute is left out entirely when false, not
// written as "false".
void startResult(QXmlStreamWriter& w, const QString& name, bool truncated = false)
{
    // Has to precede the start element: with kApi already bound as default namespace the writer
    // emits plain names, otherwise it would make up a prefix.
    w.writeDefaultNamespace(kApi);
    w.writeStartElement(kApi, name);
    w.writeAttribute(QStringLiteral("generic"), QStringLiteral("1.0"));
    w.writeAttribute(QStringLiteral("operator"), kOperator);
    if (truncated) w.writeAttribute(QStringLiteral("truncated"), QStringLiteral("true"));
}

// The short form used in both find_ lists. It carries no description or bindings, so a client has
// to follow up with get_serviceDetail to get them.
void writeServiceInfo(QXmlStreamWriter& w, const Service& s)
{
    w.writeStartElement(kApi, QStringLiteral("serviceInfo"));
    w.writeAttribute(QStringLiteral("serviceKey"), s.key);
    w.writeAttribute(QStringLiteral("businessKey"), s.businessKey);
    w.writeTextElement(kApi, QStringLiteral("name"), s.name);
    w.writeEndElement();
}

// Shared by get_bindingDetail and, through writeService, by the service and business details, so a
// binding looks the same in all three.
void writeBinding(QXmlStreamWriter& w, const Binding& b)
{
    w.writeStartElement(kApi, QStringLiteral("bindingTemplate"));
    w.writeAttribute(QStringLiteral("bindingKey"), b.key);
    w.writeAttribute(QStringLiteral("serviceKey"), b.serviceKey);
    // An empty description drops the element instead of writing an empty one; the second forecast
    // binding exercises this.
    if (!b.description.isEmpty()) w.writeTextElement(kApi, QStringLiteral("description"), b.description);
    w.writeStartElement(kApi, QStringLiteral("accessPoint"));
    w.writeAttribute(QStringLiteral("URLType"), QStringLiteral("http"));
    w.writeCharacters(b.accessPoint);
    w.writeEndElement();
    // Refers to tModels by key only, in the order of the list. Their names and overview URLs have
    // to be fetched with get_tModelDetail.
    w.writeStartElement(kApi, QStringLiteral("tModelInstanceDetails"));
    for (const QString& k : b.tModelKeys) {
        w.writeStartElement(kApi, QStringLiteral("tModelInstanceInfo"));
        w.writeAttribute(QStringLiteral("tModelKey"), k);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
}

void writeService(QXmlStreamWriter& w, const Service& s)
{
    w.writeStartElement(kApi, QStringLiteral("businessService"));
    w.writeAttribute(QStringLiteral("serviceKey"), s.key);
    w.writeAttribute(QStringLiteral("businessKey"), s.businessKey);
    w.writeTextElement(kApi, QStringLiteral("name"), s.name);
    if (!s.description.isEmpty()) w.writeTextElement(kApi, QStringLiteral("description"), s.description);
    // Written even when there are no bindings, so "Toolbox" yields an empty bindingTemplates
    // element.
    w.writeStartElement(kApi, QStringLiteral("bindingTemplates"));
    for (const Binding& b : s.bindings) writeBinding(w, b);
    w.writeEndElement();
    w.writeEndElement();
}

// Matches by prefix and ignores case unless the qualifiers say otherwise. "kestrix" finds "Kestrix
// Weather", "Kestrix Weather Archive" and "kestrix tools"; with caseSensitiveMatch only the last
// remains. "Kestrix Weather" with exactNameMatch drops the archive. An empty name is a prefix of
// everything, so a search without a name matches all entries.
bool nameMatches(const QString& name, const Request& r)
{
    const Qt::CaseSensitivity cs =
        r.qualifiers.contains(QStringLiteral("caseSensitiveMatch")) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (r.qualifiers.contains(QStringLiteral("exactNameMatch"))) return name.compare(r.name, cs) == 0;
    return name.startsWith(r.name, cs);
}

// Returns a pointer into businesses, not a copy, or null for an unknown key. The caller must not
// delete or keep it beyond the reply.
const Business* findBusiness(const QString& key)
{
    for (const Business& b : businesses)
        if (b.key.compare(key, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

// Service keys are looked up across all businesses, as get_serviceDetail does not say which
// business owns the service.
const Service* findServiceByKey(const QString& key)
{
    for (const Business& b : businesses)
        for (const Service& s : b.services)
            if (s.key.compare(key, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const Binding* findBinding(const QString& key)
{
    for (const Business& b : businesses)
        for (const Service& s : b.services)
            for (const Binding& t : s.bindings)
                if (t.key.compare(key, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// The get_ calls return this for the first key they cannot resolve, so one bad key among several
// fails the whole request and no partial result is sent.
Reply invalidKey(const QString& key)
{
    return fault(QStringLiteral("E_invalidKeyPassed"), 10210, QStringLiteral("The key '%1' is not known").arg(key));
}

// The checks run in a fixed order: readable message, version, trigger names, then the call itself.
// A request without generic="1.0" is thus refused for its version even if its name starts with
// "Fault".
Reply answer(const Request& r)
{
    if (!r.ok) return fault(QStringLiteral("E_fatalError"), 10500, QStringLiteral("The request is not a UDDI message"));
    if (r.generic != QStringLiteral("1.0"))
        return fault(QStringLiteral("E_unrecognizedVersion"), 10040,
                     QStringLiteral("generic '%1' is not supported").arg(r.generic));
    // Both trigger names are compared with case, unlike ordinary searches, and apply before the
    // call is looked at. "fault" in lower case is just a name that finds nothing.
    if (r.name.startsWith(QStringLiteral("Fault")))
        return fault(QStringLiteral("E_fatalError"), 10500, QStringLiteral("The registry failed"));
    // Sent with status 200, so a client gets past the HTTP status and fails only when it parses
    // the body.
    if (r.name.startsWith(QStringLiteral("Garbage"))) return {"200 OK", "<<<this is no reply"};
    Reply reply;
    if (r.call == QStringLiteral("find_business")) {
        QList<const Business*> hits;
        for (const Business& b : businesses) {
            bool match = false;
            // Discovery URLs take the place of the name: when at least one is given, the name is
            // not compared. A business matches if any of the URLs equals the one that
            // get_businessDetail writes for it, so the two places must build it alike.
            if (!r.discoveryURLs.isEmpty()) {
                for (const QString& u : r.discoveryURLs)
                    match = match || u.trimmed() == base + QStringLiteral("/discovery?businessKey=") + b.key;
            } else {
                match = nameMatches(b.name, r);
            }
            if (match) hits << &b;
        }
        // Sorting comes before the cut below, so a truncated list holds the first names in order.
        // Case is ignored, which puts "kestrix tools" ahead of "Kestrix Weather"; businesses with
        // equal names would keep their order in the data.
        std::stable_sort(hits.begin(), hits.end(), [](const Business* a, const Business* b) {
            return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
        });
        // True only if rows are really dropped: 30 hits with maxRows 30 are complete, with maxRows
        // 29 they are truncated.
        const bool truncated = r.maxRows > 0 && hits.size() > r.maxRows;
        if (truncated) hits = hits.mid(0, r.maxRows);
        reply.body = envelope([&](QXmlStreamWriter& w) {
            startResult(w, QStringLiteral("businessList"), truncated);
            w.writeStartElement(kApi, QStringLiteral("businessInfos"));
            for (const Business* b : hits) {
                w.writeStartElement(kApi, QStringLiteral("businessInfo"));
                w.writeAttribute(QStringLiteral("businessKey"), b->key);
                w.writeTextElement(kApi, QStringLiteral("name"), b->name);
                if (!b->description.isEmpty()) w.writeTextElement(kApi, QStringLiteral("description"), b->description);
                w.writeStartElement(kApi, QStringLiteral("serviceInfos"));
                for (const Service& s : b->services) writeServiceInfo(w, s);
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndElement();
        });
    } else if (r.call == QStringLiteral("find_service")) {
        // An unknown businessKey is a fault, whereas a known business without matching services
        // gives an empty serviceList. Without a businessKey the services of all businesses are
        // searched.
        if (!r.businessKey.isEmpty() && !findBusiness(r.businessKey)) return invalidKey(r.businessKey);
        QList<const Service*> hits;
        for (const Business& b : businesses)
            if (r.businessKey.isEmpty() || b.key.compare(r.businessKey, Qt::CaseInsensitive) == 0)
                for (const Service& s : b.services)
                    if (nameMatches(s.name, r)) hits << &s;
        // Hits are cut in data order here, as services are not sorted by name.
        const bool truncated = r.maxRows > 0 && hits.size() > r.maxRows;
        if (truncated) hits = hits.mid(0, r.maxRows);
        reply.body = envelope([&](QXmlStreamWriter& w) {
            startResult(w, QStringLiteral("serviceList"), truncated);
            w.writeStartElement(kApi, QStringLiteral("serviceInfos"));
            for (const Service* s : hits) writeServiceInfo(w, *s);
            w.writeEndElement();
            w.writeEndElement();
        });
    } else if (r.call == QStringLiteral("get_businessDetail")) {
        // Every key is resolved before any XML is written, so a fault can still replace the whole
        // reply. Results follow the order of the keys, a repeated key is answered twice, and a
        // request without keys gets an empty businessDetail. The other get_ calls work the same
        // way.
        QList<const Business*> found;
        for (const QString& k : r.keys) {
            const Business* b = findBusiness(k);
            if (!b) return invalidKey(k);
            found << b;
        }
        reply.body = envelope([&](QXmlStreamWriter& w) {
            startResult(w, QStringLiteral("businessDetail"));
            for (const Business* b : found) {
                w.writeStartElement(kApi, QStringLiteral("businessEntity"));
                w.writeAttribute(QStringLiteral("businessKey"), b->key);
                w.writeAttribute(QStringLiteral("operator"), kOperator);
                w.writeAttribute(QStringLiteral("authorizedName"), b->authorizedName);
                w.writeStartElement(kApi, QStringLiteral("discoveryURLs"));
                w.writeStartElement(kApi, QStringLiteral("discoveryURL"));
                w.writeAttribute(QStringLiteral("useType"), QStringLiteral("businessEntity"));
                // The same string that find_business compares with; a change to either must be
                // made to both.
                w.writeCharacters(base + QStringLiteral("/discovery?businessKey=") + b->key);
                w.writeEndElement();
                w.writeEndElement();
                w.writeTextElement(kApi, QStringLiteral("name"), b->name);
                if (!b->description.isEmpty()) w.writeTextElement(kApi, QStringLiteral("description"), b->description);
                w.writeStartElement(kApi, QStringLiteral("businessServices"));
                for (const Service& s : b->services) writeService(w, s);
                w.writeEndElement();
                if (b->audited) {
                    const QString ext = QStringLiteral("urn:kestrix-stub:extensions");
                    w.writeStartElement(QStringLiteral("lastAudit"));
                    // Called after the start element, so the declaration lands on lastAudit's own
                    // tag. That moves lastAudit and its unprefixed children out of the UDDI
                    // namespace, and the previous default applies again once the element ends.
                    w.writeDefaultNamespace(ext);
                    w.writeTextElement(QStringLiteral("by"), b->authorizedName);
                    w.writeTextElement(QStringLiteral("on"), QStringLiteral("2026-01-01"));
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        });
    } else if (r.call == QStringLiteral("get_serviceDetail")) {
        QList<const Service*> found;
        for (const QString& k : r.keys) {
            const Service* s = findServiceByKey(k);
            if (!s) return invalidKey(k);
            found << s;
        }
        reply.body = envelope([&](QXmlStreamWriter& w) {
            startResult(w, QStringLiteral("serviceDetail"));
            for (const Service* s : found) writeService(w, *s);
            w.writeEndElement();
        });
    } else if (r.call == QStringLiteral("get_bindingDetail")) {
        QList<const Binding*> found;
        for (const QString& k : r.keys) {
            const Binding* b = findBinding(k);
            if (!b) return invalidKey(k);
            found << b;
        }
        reply.body = envelope([&](QXmlStreamWriter& w) {
            startResult(w, QStringLiteral("bindingDetail"));
            for (const Binding* b : found) writeBinding(w, *b);
            w.writeEndElement();
        });
    } else if (r.call == QStringLiteral("get_tModelDetail")) {
        QList<TModel> found;
        for (const QString& k : r.keys) {
            // Unlike the other get_ calls this needs the key in its exact case: one ending in
            // "F0CA" is unknown here, while "f0ca" is found.
            if (!tModels.contains(k)) return invalidKey(k);
            found << tModels.value(k);
        }
        reply.body = envelope([&](QXmlStreamWriter& w) {
            startResult(w, QStringLiteral("tModelDetail"));
            for (const TModel& m : found) {
                w.writeStartElement(kApi, QStringLiteral("tModel"));
                w.writeAttribute(QStringLiteral("tModelKey"), m.key);
                w.writeAttribute(QStringLiteral("operator"), kOperator);
                // A literal, since TModel has no field for it.
                w.writeAttribute(QStringLiteral("authorizedName"), QStringLiteral("Weather Admin"));
                w.writeTextElement(kApi, QStringLiteral("name"), m.name);
                w.writeTextElement(kApi, QStringLiteral("description"), m.description);
                w.writeStartElement(kApi, QStringLiteral("overviewDoc"));
                w.writeTextElement(kApi, QStringLiteral("overviewURL"), m.overviewURL);
                w.writeEndElement();
                w.writeStartElement(kApi, QStringLiteral("categoryBag"));
                for (const KeyRef& k : m.categories) {
                    w.writeStartElement(kApi, QStringLiteral("keyedReference"));
                    w.writeAttribute(QStringLiteral("tModelKey"), k.tModelKey);
                    w.writeAttribute(QStringLiteral("keyName"), k.keyName);
                    w.writeAttribute(QStringLiteral("keyValue"), k.keyValue);
                    w.writeEndElement();
                }
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
        });
    } else {
        // Reached by any call name other than the six handled above; the name is echoed in the
        // text.
        return fault(QStringLiteral("E_unsupported"), 10050, QStringLiteral("'%1' is not an inquiry call").arg(r.call));
    }
    return reply;
}

// Both %1 are filled by the single arg call, so "forecast" gives the name "forecast" and the
// namespace "urn:forecast". The name is not looked up in the data: any works.
QByteArray wsdl(const QString& name)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<definitions name=\"%1\" targetNamespace=\"urn:%1\" "
                          "xmlns=\"http://schemas.xmlsoap.org/wsdl/\"/>\n")
        .arg(name)
        .toUtf8();
}

// Runs whenever a socket has new bytes. TCP may split a request or join several, so the bytes go
// into the connection's buffer and the loop answers as many complete requests as it holds. An
// incomplete one stays there until the next call.
void serve(QTcpSocket* socket, QByteArray& buffer)
{
    buffer += socket->readAll();
    for (;;) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // Stays 0 if there is no such header, as is usual for a GET, which is then complete at the
        // blank line. The 15 below is the length of "content-length:"; trimmed also drops the
        // carriage return left by splitting at the line feed.
        qsizetype length = 0;
        for (const QByteArray& l : lines)
            if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
        // end is where the header stops and 4 the length of the separator: a header of 100 bytes
        // with a length of 50 needs 154 bytes in the buffer.
        if (buffer.size() < end + 4 + length) return;
        const QByteArray body = buffer.mid(end + 4, length);
        // Takes out exactly this request, so the next pass starts at the first byte of the
        // following one. body is a copy made beforehand and is not affected.
        buffer.remove(0, end + 4 + length);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Reply reply;
        if (requestLine.value(0) == "GET") {
            const QString path = QString::fromLatin1(requestLine.value(1));
            // "/forecast.wsdl" loses its leading slash and its last five characters and becomes
            // "forecast". Other GET paths, including the plain tModel's overview URL, answer 404.
            if (path.endsWith(QStringLiteral(".wsdl"))) reply.body = wsdl(path.mid(1).chopped(5));
            else reply = {"404 Not Found", "none"};
        } else {
            // Any method but GET is taken as an inquiry, and its path is not looked at.
            reply = answer(readRequest(body));
        }
        // The connection is left open after the reply, so the client depends on Content-Length to
        // find the end of the body. The size is taken from the encoded bytes, not from characters.
        socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: "
                      + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing option, a missing value and one that is no number all give port 0 and so the usage
    // message: value returns an empty string beyond the end of the list, and toInt turns that into
    // 0.
    const int at = args.indexOf(QStringLiteral("--port"));
    const int port = at >= 0 ? args.value(at + 1).toInt() : 0;
    if (port <= 0) {
        std::fprintf(stderr, "usage: uddistub --port N\n");
        return 2;
    }
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, quint16(port))) {
        std::fprintf(stderr, "uddistub: cannot listen on %d: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    // Clients may connect as soon as listen succeeds, but no request is read before exec runs the
    // event loop, so the data are in place in time.
    makeData(port);
    // Unanswered bytes per connection. An entry appears on a socket's first readyRead and goes
    // when it disconnects.
    QMap<QTcpSocket*, QByteArray> pending;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // Takes all waiting connections in one go, until nextPendingConnection returns null.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            // The socket pointer is captured by value because the loop variable is gone when the
            // signal arrives; pending is captured by reference and lives in main until exec
            // returns.
            QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] { serve(socket, pending[socket]); });
            QObject::connect(socket, &QTcpSocket::disconnected, [&, socket] {
                // Dropped along with the socket, or a later socket at the same address would start
                // with this one's leftover bytes. deleteLater is used because the socket is still
                // emitting its signal here.
                pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
    // The parent test waits for this line and compares it with its port, so it must come after
    // listen and makeData. Without the flush the text would sit in the buffer, as stdout to a pipe
    // is not line-buffered, and the parent would wait until it times out.
    std::printf("%d\n", port);
    std::fflush(stdout);
    return app.exec();
}
