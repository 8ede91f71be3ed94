/*
 * Asks a UDDI registry over SOAP and reads its answers. A query or a list of keys becomes an
 * envelope, InquireSoap::post sends it and returns the raw reply, and a parse function turns that
 * reply into result structs. Parsing runs through parseReply, which checks the envelope, raises
 * faults and reads the truncated flag before a lambda for the call copies the members. The Shape
 * tables hold the expected members; visit compares elements with them and reports differences
 * through ReadEvents, without stopping the read. The request and parse functions do no network
 * access and can be used without InquireSoap.
 */
#include "soap/UddiInquire.h"

#include "HttpExchange.h"

#include "rtl/XmlTree.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QXmlStreamWriter>

namespace soap::uddi {

using kx::xtree::Element;
using kx::xtree::Tree;

// The fault string becomes the message of the base exception; code and detail stay apart, so that
// callers can tell faults from each other without taking the message to pieces.
ERemotableException::ERemotableException(const QString& faultCode, const QString& faultString,
                                         const QString& faultDetail)
    : ::Exception(faultString), FaultCode(faultCode), FaultDetail(faultDetail)
{}

namespace {

// The nesting limit handed to the parser. The deepest path read here, from Envelope down to the
// description of a tModelInstanceInfo in a businessDetail, has 11 levels, so ordinary replies stay
// far below it.
constexpr int kMaxDepth = 64;
const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Writes the envelope around one inquiry element; `body` writes its content.
QByteArray envelope(const QString& call, const std::function<void(QXmlStreamWriter&)>& attributes,
                    const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Declared before any element is open, so the prefix lands on the Envelope element that comes
    // next.
    w.writeNamespace(kEnvelopeNs, QStringLiteral("SOAP-ENV"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    // The start tag of Body is still open, so the default namespace is declared there and the
    // inquiry elements inside need no prefix.
    w.writeDefaultNamespace(kUddiNamespace);
    w.writeStartElement(kUddiNamespace, call);
    // Attributes have to be written before any content, because the first child or text closes the
    // start tag. `attributes` may be an empty function, as getDetailRequest passes it; `body` has
    // to be callable.
    w.writeAttribute(QStringLiteral("generic"), kGeneric);
    if (attributes) attributes(w);
    body(w);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void writeQualifiers(QXmlStreamWriter& w, const QStringList& qualifiers)
{
    // No qualifiers means no findQualifiers element at all, rather than an empty one.
    if (qualifiers.isEmpty()) return;
    w.writeStartElement(kUddiNamespace, QStringLiteral("findQualifiers"));
    for (const QString& q : qualifiers) w.writeTextElement(kUddiNamespace, QStringLiteral("findQualifier"), q);
    w.writeEndElement();
}

// --- reply reading ---------------------------------------------------------

QList<Element> children(const Element& parent, const QString& localName)
{
    QList<Element> out;
    // Looks at direct children only and keeps document order. Only the local name is compared, so
    // the namespace and prefix of a child do not matter.
    for (Element e = parent.firstChildElement(); e; e = e.nextSiblingElement())
        if (e.localName() == localName) out << e;
    return out;
}

// The first match wins. Without one the result is an empty Element that tests as false, which the
// readers use in their if conditions.
Element child(const Element& parent, const QString& localName)
{
    for (Element e = parent.firstChildElement(); e; e = e.nextSiblingElement())
        if (e.localName() == localName) return e;
    return {};
}

// A missing element and an empty one both give an empty string; callers that must tell them apart
// test child themselves. The text is not trimmed.
QString childText(const Element& parent, const QString& localName)
{
    const Element e = child(parent, localName);
    return e ? e.text() : QString();
}

// Accepts both spellings of a true XML Schema boolean, "true" in any case. Everything else, the
// empty string included, is false.
bool isTrue(const QString& v)
{
    return v.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || v == QStringLiteral("1");
}

// The body's one inquiry result named `resultName`; a fault is raised as
// ERemotableException, anything else as EUddiError.
Element resultElement(Tree* tree, const QString& resultName)
{
    Element root = tree->documentElement();
    // The namespace is that of SOAP 1.1, so an envelope of SOAP 1.2 is refused here too.
    if (!root || root.localName() != QStringLiteral("Envelope") || root.namespaceURI() != kEnvelopeNs)
        throw EUddiError(QStringLiteral("The registry's reply is not a SOAP envelope"));
    const Element body = child(root, QStringLiteral("Body"));
    if (!body || body.namespaceURI() != kEnvelopeNs)
        throw EUddiError(QStringLiteral("The registry's reply has no SOAP body"));
    // Only the first element in the body is looked at; anything after it is ignored.
    const Element first = body.firstChildElement();
    if (!first) throw EUddiError(QStringLiteral("The registry's reply has an empty SOAP body"));
    // Tested before the result name, since a fault would otherwise be reported as an unexpected
    // answer and lose its code and detail.
    if (first.localName() == QStringLiteral("Fault") && first.namespaceURI() == kEnvelopeNs) {
        const Element detail = child(first, QStringLiteral("detail"));
        QString detailText;
        if (detail) {
            // A disposition report: its error text; else the detail's text.
            const Element report = child(detail, QStringLiteral("dispositionReport"));
            // Each step goes on only when the one before found something, and a break in the chain
            // leaves errInfo empty. With errCode "E_invalidKeyPassed" and the text "bad key" the
            // detail becomes "E_invalidKeyPassed: bad key". Only the first result of a report is
            // used.
            const Element result = report ? child(report, QStringLiteral("result")) : Element();
            const Element errInfo = result ? child(result, QStringLiteral("errInfo")) : Element();
            detailText = errInfo ? errInfo.text().trimmed() : detail.text().trimmed();
            if (errInfo && errInfo.hasAttribute(QStringLiteral("errCode")))
                detailText = errInfo.attribute(QStringLiteral("errCode")) + QStringLiteral(": ") + detailText;
        }
        QString faultString = childText(first, QStringLiteral("faultstring")).trimmed();
        // Gives the exception a message even when the registry sent no fault string.
        if (faultString.isEmpty()) faultString = QStringLiteral("The registry answered a SOAP fault");
        throw ERemotableException(childText(first, QStringLiteral("faultcode")).trimmed(), faultString, detailText);
    }
    // The name in the message is cut to 80 characters, as it comes from the reply and may have any
    // length.
    if (first.localName() != resultName || first.namespaceURI() != kUddiNamespace)
        throw EUddiError(QStringLiteral("The registry answered \"%1\" where \"%2\" was expected")
                             .arg(first.localName().left(80), resultName));
    return first;
}

// The members of a result class as the registry's schema gives them: its
// attributes and its child elements.  A list wrapper only names its item.
struct Shape {
    // Used twice: as the class name in the reported events and, for the outermost shapes, as the
    // element name that parseReply demands.
    QString className;
    QStringList attributes;
    QStringList elements;
    // When true, visit reports no missing members, so an empty wrapper is accepted in silence;
    // unknown children are still reported.
    bool list = false;
};

// Takes the names as one string with spaces between them. SkipEmptyParts matters for "": without
// it the list would hold one empty name, and visit would report a missing member without a name.
Shape makeShape(const char* className, const char* attributes, const char* elements, bool list = false)
{
    const auto words = [](const char* text) {
        return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    return {QString::fromLatin1(className), words(attributes), words(elements), list};
}

// These tables are built during static initialization, so the parse functions must not be called
// from static initializers of other source files.
const Shape kBusinessList = makeShape("businessList", "generic operator truncated", "businessInfos");
const Shape kBusinessInfos = makeShape("businessInfos", "", "businessInfo", true);
const Shape kBusinessInfo = makeShape("businessInfo", "businessKey", "name description serviceInfos");
const Shape kServiceInfos = makeShape("serviceInfos", "", "serviceInfo", true);
const Shape kServiceInfo = makeShape("serviceInfo", "serviceKey businessKey", "name");
const Shape kServiceList = makeShape("serviceList", "generic operator truncated", "serviceInfos");
// The detail shapes name their item directly, with no list wrapper between. As they are not lists,
// a reply without any businessEntity is reported as a missing member.
const Shape kBusinessDetail = makeShape("businessDetail", "generic operator truncated", "businessEntity");
// A name listed here counts as known to visit even when no reader copies it, as with contacts.
const Shape kBusinessEntity =
    makeShape("businessEntity", "businessKey operator authorizedName",
              "discoveryURLs name description contacts businessServices identifierBag categoryBag");
const Shape kDiscoveryURLs = makeShape("discoveryURLs", "", "discoveryURL", true);
const Shape kBusinessServices = makeShape("businessServices", "", "businessService", true);
const Shape kBusinessService =
    makeShape("businessService", "serviceKey businessKey", "name description bindingTemplates categoryBag");
const Shape kServiceDetail = makeShape("serviceDetail", "generic operator truncated", "businessService");
const Shape kBindingTemplates = makeShape("bindingTemplates", "", "bindingTemplate", true);
const Shape kBindingTemplate = makeShape("bindingTemplate", "serviceKey bindingKey",
                                         "description accessPoint hostingRedirector tModelInstanceDetails");
const Shape kTModelInstanceDetails = makeShape("tModelInstanceDetails", "", "tModelInstanceInfo", true);
const Shape kTModelInstanceInfo = makeShape("tModelInstanceInfo", "tModelKey", "description instanceDetails");
const Shape kBindingDetail = makeShape("bindingDetail", "generic operator truncated", "bindingTemplate");
const Shape kTModelDetail = makeShape("tModelDetail", "generic operator truncated", "tModel");
const Shape kTModel =
    makeShape("tModel", "tModelKey operator authorizedName", "name description overviewDoc identifierBag categoryBag");
const Shape kOverviewDoc = makeShape("overviewDoc", "", "description overviewURL");
// Serves both identifierBag and categoryBag. That works because visit does not compare the
// element's own name with className.
const Shape kKeyedReferences = makeShape("keyedReferences", "", "keyedReference", true);

// Reports the members of `shape` that `e` lacks and the child elements it
// does not know.
void visit(const Element& e, const Shape& shape, const ReadEvents& events)
{
    // An empty Element is ignored, so callers may pass on what child returned without testing it.
    if (!e) return;
    // One event for each absent member: a serviceInfo without a businessKey attribute gives
    // ("serviceInfo", "businessKey"). An attribute that is there but empty counts as received.
    if (!shape.list && events.OnMemberDataNotReceived) {
        for (const QString& a : shape.attributes)
            if (!e.hasAttribute(a)) events.OnMemberDataNotReceived(shape.className, a);
        for (const QString& m : shape.elements)
            if (!child(e, m)) events.OnMemberDataNotReceived(shape.className, m);
    }
    // Passes on each unknown child with its whole XML text. Only direct children are compared, so
    // the readers have to call visit again on every level they go down to.
    if (events.OnUnhandledNode)
        for (Element c = e.firstChildElement(); c; c = c.nextSiblingElement())
            if (!shape.elements.contains(c.localName()))
                events.OnUnhandledNode(c.localName(), QString::fromUtf8(c.toXml()));
}

// The common frame of the parse functions. Result needs a `truncated` member, and `read` fills in
// the rest. The tree lives only until the return, so `read` has to copy texts and attributes into
// the result and keep no Element.
template <typename Result, typename Read>
Result parseReply(const QByteArray& reply, const Shape& shape, const ReadEvents& events, Read read)
{
    QString error;
    bool tooDeep = false;
    std::unique_ptr<Tree> tree = Tree::parse(reply, kMaxDepth, &error, &tooDeep);
    if (!tree) throw EUddiError(QStringLiteral("The registry's reply is not readable XML: %1").arg(error));
    Result result;
    // Throws on a fault or a wrong answer, so no event is sent for a reply that is refused.
    const Element e = resultElement(tree.get(), shape.className);
    visit(e, shape, events);
    result.truncated = isTrue(e.attribute(QStringLiteral("truncated")));
    read(e, result);
    return result;
}

QList<KeyedReference> readKeyedReferences(const Element& bag, const ReadEvents& events)
{
    QList<KeyedReference> out;
    // A missing bag gives an empty list and no event from here; the parent's visit has already
    // reported it.
    if (!bag) return out;
    visit(bag, kKeyedReferences, events);
    for (const Element& k : children(bag, QStringLiteral("keyedReference")))
        out << KeyedReference{k.attribute(QStringLiteral("tModelKey")), k.attribute(QStringLiteral("keyName")),
                              k.attribute(QStringLiteral("keyValue"))};
    return out;
}

BusinessServiceInfo readServiceInfo(const Element& e, const ReadEvents& events)
{
    visit(e, kServiceInfo, events);
    // The values are given by position, so their order has to follow the fields of
    // BusinessServiceInfo.
    return {e.attribute(QStringLiteral("serviceKey")), e.attribute(QStringLiteral("businessKey")),
            childText(e, QStringLiteral("name"))};
}

// Reads one binding for both parseBindingDetail and readBusinessService, so that a binding is read
// alike whether it was asked for directly or came inside a service.
BindingTemplate readBindingTemplate(const Element& e, const ReadEvents& events)
{
    visit(e, kBindingTemplate, events);
    BindingTemplate t;
    t.bindingKey = e.attribute(QStringLiteral("bindingKey"));
    t.serviceKey = e.attribute(QStringLiteral("serviceKey"));
    t.description = childText(e, QStringLiteral("description"));
    if (const Element ap = child(e, QStringLiteral("accessPoint"))) {
        // Tells an accessPoint that is present but empty from one that is absent; the address is
        // an empty string in both cases.
        t.hasAccessPoint = true;
        t.accessPoint = ap.text().trimmed();
        t.urlType = ap.attribute(QStringLiteral("URLType"));
    }
    // The redirector's bindingKey belongs to another binding, so it goes into a field of its own
    // and leaves t.bindingKey alone.
    if (const Element hr = child(e, QStringLiteral("hostingRedirector")))
        t.hostingRedirector = hr.attribute(QStringLiteral("bindingKey"));
    if (const Element details = child(e, QStringLiteral("tModelInstanceDetails"))) {
        visit(details, kTModelInstanceDetails, events);
        for (const Element& i : children(details, QStringLiteral("tModelInstanceInfo"))) {
            visit(i, kTModelInstanceInfo, events);
            t.tModelInstanceDetails << TModelInstanceInfo{i.attribute(QStringLiteral("tModelKey")),
                                                          childText(i, QStringLiteral("description"))};
        }
    }
    return t;
}

// Shared by the business and the service replies. It goes down through the templates to
// readBindingTemplate, sending events on each level.
BusinessService readBusinessService(const Element& e, const ReadEvents& events)
{
    visit(e, kBusinessService, events);
    BusinessService s;
    s.serviceKey = e.attribute(QStringLiteral("serviceKey"));
    s.businessKey = e.attribute(QStringLiteral("businessKey"));
    s.name = childText(e, QStringLiteral("name"));
    s.description = childText(e, QStringLiteral("description"));
    if (const Element templates = child(e, QStringLiteral("bindingTemplates"))) {
        visit(templates, kBindingTemplates, events);
        for (const Element& t : children(templates, QStringLiteral("bindingTemplate")))
            s.bindingTemplates << readBindingTemplate(t, events);
    }
    s.categoryBag = readKeyedReferences(child(e, QStringLiteral("categoryBag")), events);
    return s;
}

} // namespace

// Searches either by discovery URLs or by name: as soon as one URL is given, the name is not sent.
// With neither, an empty name element goes out.
QByteArray findBusinessRequest(const FindBusiness& r)
{
    return envelope(
        QStringLiteral("find_business"),
        [&](QXmlStreamWriter& w) {
            // Zero or less leaves the attribute out, which leaves the number of rows to the
            // registry.
            if (r.maxRows > 0) w.writeAttribute(QStringLiteral("maxRows"), QString::number(r.maxRows));
        },
        [&](QXmlStreamWriter& w) {
            writeQualifiers(w, r.findQualifiers);
            if (!r.discoveryURLs.isEmpty()) {
                w.writeStartElement(kUddiNamespace, QStringLiteral("discoveryURLs"));
                for (const QString& u : r.discoveryURLs) {
                    w.writeStartElement(kUddiNamespace, QStringLiteral("discoveryURL"));
                    w.writeAttribute(QStringLiteral("useType"), QStringLiteral("businessEntity"));
                    w.writeCharacters(u);
                    w.writeEndElement();
                }
                w.writeEndElement();
            } else {
                w.writeTextElement(kUddiNamespace, QStringLiteral("name"), r.name);
            }
        });
}

QByteArray findServiceRequest(const FindService& r)
{
    return envelope(
        QStringLiteral("find_service"),
        [&](QXmlStreamWriter& w) {
            // Written even when the key is empty, unlike maxRows, which needs a positive value.
            w.writeAttribute(QStringLiteral("businessKey"), r.businessKey);
            if (r.maxRows > 0) w.writeAttribute(QStringLiteral("maxRows"), QString::number(r.maxRows));
        },
        [&](QXmlStreamWriter& w) {
            writeQualifiers(w, r.findQualifiers);
            w.writeTextElement(kUddiNamespace, QStringLiteral("name"), r.name);
        });
}

// Builds the four get_ requests, which differ only in the names: the keys "a" and "b" with
// keyElement "businessKey" give two businessKey elements in that order. An empty list gives a call
// element without children.
QByteArray getDetailRequest(const QString& call, const QString& keyElement, const QStringList& keys)
{
    return envelope(call, {}, [&](QXmlStreamWriter& w) {
        for (const QString& k : keys) w.writeTextElement(kUddiNamespace, keyElement, k);
    });
}

BusinessList parseBusinessList(const QByteArray& reply, const ReadEvents& events)
{
    return parseReply<BusinessList>(reply, kBusinessList, events, [&](const Element& e, BusinessList& out) {
        const Element infos = child(e, QStringLiteral("businessInfos"));
        // Not an error: parseReply's visit has already reported the missing element, and the
        // result keeps an empty list.
        if (!infos) return;
        visit(infos, kBusinessInfos, events);
        for (const Element& b : children(infos, QStringLiteral("businessInfo"))) {
            visit(b, kBusinessInfo, events);
            BusinessInfo info;
            info.businessKey = b.attribute(QStringLiteral("businessKey"));
            info.name = childText(b, QStringLiteral("name"));
            info.description = childText(b, QStringLiteral("description"));
            // The services in a business list are short entries like those in a service list, so
            // both use the same reader and the same wrapper shape.
            if (const Element services = child(b, QStringLiteral("serviceInfos"))) {
                visit(services, kServiceInfos, events);
                for (const Element& s : children(services, QStringLiteral("serviceInfo")))
                    info.serviceInfos << readServiceInfo(s, events);
            }
            out.businessInfos << info;
        }
    });
}

ServiceList parseServiceList(const QByteArray& reply, const ReadEvents& events)
{
    return parseReply<ServiceList>(reply, kServiceList, events, [&](const Element& e, ServiceList& out) {
        if (const Element infos = child(e, QStringLiteral("serviceInfos"))) {
            visit(infos, kServiceInfos, events);
            for (const Element& s : children(infos, QStringLiteral("serviceInfo")))
                out.serviceInfos << readServiceInfo(s, events);
        }
    });
}

// Reads whole businesses, with their services and bindings nested inside. The operator attribute
// stands on the detail and on each entity, and both are kept, each in its own struct.
BusinessDetail parseBusinessDetail(const QByteArray& reply, const ReadEvents& events)
{
    return parseReply<BusinessDetail>(reply, kBusinessDetail, events, [&](const Element& e, BusinessDetail& out) {
        out.operatorName = e.attribute(QStringLiteral("operator"));
        for (const Element& b : children(e, QStringLiteral("businessEntity"))) {
            visit(b, kBusinessEntity, events);
            BusinessEntity be;
            be.businessKey = b.attribute(QStringLiteral("businessKey"));
            be.authorizedName = b.attribute(QStringLiteral("authorizedName"));
            be.operatorName = b.attribute(QStringLiteral("operator"));
            be.name = childText(b, QStringLiteral("name"));
            be.description = childText(b, QStringLiteral("description"));
            if (const Element urls = child(b, QStringLiteral("discoveryURLs"))) {
                visit(urls, kDiscoveryURLs, events);
                // Trimmed, since an indented reply may put line breaks around the address.
                for (const Element& u : children(urls, QStringLiteral("discoveryURL")))
                    be.discoveryURLs << u.text().trimmed();
            }
            if (const Element services = child(b, QStringLiteral("businessServices"))) {
                visit(services, kBusinessServices, events);
                for (const Element& s : children(services, QStringLiteral("businessService")))
                    be.businessServices << readBusinessService(s, events);
            }
            be.identifierBag = readKeyedReferences(child(b, QStringLiteral("identifierBag")), events);
            be.categoryBag = readKeyedReferences(child(b, QStringLiteral("categoryBag")), events);
            out.businessEntities << be;
        }
    });
}

// The services stand directly below the result element, so there is no wrapper to visit first.
ServiceDetail parseServiceDetail(const QByteArray& reply, const ReadEvents& events)
{
    return parseReply<ServiceDetail>(reply, kServiceDetail, events, [&](const Element& e, ServiceDetail& out) {
        for (const Element& s : children(e, QStringLiteral("businessService")))
            out.businessServices << readBusinessService(s, events);
    });
}

BindingDetail parseBindingDetail(const QByteArray& reply, const ReadEvents& events)
{
    return parseReply<BindingDetail>(reply, kBindingDetail, events, [&](const Element& e, BindingDetail& out) {
        for (const Element& t : children(e, QStringLiteral("bindingTemplate")))
            out.bindingTemplates << readBindingTemplate(t, events);
    });
}

TModelDetail parseTModelDetail(const QByteArray& reply, const ReadEvents& events)
{
    return parseReply<TModelDetail>(reply, kTModelDetail, events, [&](const Element& e, TModelDetail& out) {
        for (const Element& t : children(e, QStringLiteral("tModel"))) {
            visit(t, kTModel, events);
            TModel m;
            m.tModelKey = t.attribute(QStringLiteral("tModelKey"));
            m.authorizedName = t.attribute(QStringLiteral("authorizedName"));
            m.name = childText(t, QStringLiteral("name"));
            m.description = childText(t, QStringLiteral("description"));
            if (const Element doc = child(t, QStringLiteral("overviewDoc"))) {
                visit(doc, kOverviewDoc, events);
                // This flag and hasCategoryBag record that the element was there, which its
                // contents cannot show when it is empty.
                m.hasOverviewDoc = true;
                m.overviewURL = childText(doc, QStringLiteral("overviewURL")).trimmed();
                m.overviewDescription = childText(doc, QStringLiteral("description"));
            }
            if (const Element bag = child(t, QStringLiteral("categoryBag"))) {
                m.hasCategoryBag = true;
                m.categoryBag = readKeyedReferences(bag, events);
            }
            out.tModels << m;
        }
    });
}

// Sends one request and blocks, in a local event loop, until the reply is in or has failed.
// Pending events run meanwhile, so callers have to expect other code to run before this returns.
// Each failure becomes an EUddiError, and a SOAP fault is left for the parse function to raise.
QByteArray InquireSoap::post(const QByteArray& requestText)
{
    QUrl target(URL);
    if (!target.isValid() || target.host().isEmpty()
        || (target.scheme() != QStringLiteral("http") && target.scheme() != QStringLiteral("https")))
        throw EUddiError(QStringLiteral("Not a registry URL: %1").arg(target.toDisplayString(QUrl::RemoveUserInfo)));
    QString user = UserName, password = Password;
    // Name and password are taken from the URL together, and only when UserName is empty.
    if (!target.userName().isEmpty() && user.isEmpty()) {
        user = target.userName();
        password = target.password();
    }
    // Has to come before `shown` and the request are made, so that neither contains the login.
    target.setUserInfo(QString());
    const QString shown = target.toDisplayString();
    if (BeforeExecute) BeforeExecute(requestText);

    QNetworkAccessManager manager;
    if (!Proxy.isEmpty()) {
        // Accepts "proxy:3128" without a scheme; a missing port becomes 8080.
        const QUrl p = QUrl::fromUserInput(Proxy);
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, p.host(), quint16(p.port(8080))));
    } else {
        manager.setProxy(QNetworkProxy::NoProxy);
    }
    detail::offerLoginOnce(manager, user, password);
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=\"utf-8\""));
    request.setHeader(QNetworkRequest::UserAgentHeader, Agent);
    // SOAP 1.1 requires this header over HTTP. The value sent is a pair of quotation marks, an
    // empty action.
    request.setRawHeader("SOAPAction", "\"\"");
    // The overall wait is the sum of both limits, with 30000 ms for each that is not positive: a
    // ConnectTimeout of 5000 and no ReceiveTimeout give 35000. The transfer time-out below is the
    // receive limit alone and ends a request on which no data moves for that long.
    const int timeout = (ConnectTimeout > 0 ? ConnectTimeout : 30000) + (ReceiveTimeout > 0 ? ReceiveTimeout : 30000);
    request.setTransferTimeout(ReceiveTimeout > 0 ? ReceiveTimeout : 30000);
    const detail::HttpOutcome got = detail::awaitReply(manager.post(request, requestText), timeout, MaxReplyBytes);
    if (got.noAnswer) throw EUddiError(QStringLiteral("%1: no answer within %2 ms").arg(shown).arg(timeout));
    const QByteArray& data = got.data;
    const int status = got.status;
    const QNetworkReply::NetworkError error = got.error;
    const QString& errorText = got.errorText;
    // Comes before the test for a cancelled operation, as the abort for size leaves that error
    // too.
    if (got.tooLarge)
        throw EUddiError(QStringLiteral("%1: the reply is larger than %2 bytes").arg(shown).arg(MaxReplyBytes));
    if (error == QNetworkReply::AuthenticationRequiredError || status == 401)
        throw EUddiError(QStringLiteral("%1: the registry refused the login (HTTP 401)").arg(shown));
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw EUddiError(QStringLiteral("%1: no answer within %2 ms").arg(shown).arg(timeout));
    // A SOAP fault comes with status 500 and a body: the body is read.
    if (data.isEmpty() && error != QNetworkReply::NoError)
        throw EUddiError(QStringLiteral("%1: %2").arg(shown, errorText));
    // Also reached with an error status as long as there is a body, so the handler sees faults. A
    // body that is not SOAP, such as an HTML error page, is refused later by the parse function.
    if (AfterExecute) AfterExecute(data);
    return data;
}

// Runs the whole chain of request, exchange and parse in one expression. Exceptions from post and
// from the parser go straight to the caller, as in the methods below.
BusinessList InquireSoap::find_business(const FindBusiness& r)
{
    return parseBusinessList(post(findBusinessRequest(r)), Events);
}
ServiceList InquireSoap::find_service(const FindService& r)
{
    return parseServiceList(post(findServiceRequest(r)), Events);
}
// The call name, the key element and the parse function belong together; a wrong pairing would end
// in resultElement's complaint about an unexpected answer.
BusinessDetail InquireSoap::get_businessDetail(const QStringList& keys)
{
    return parseBusinessDetail(
        post(getDetailRequest(QStringLiteral("get_businessDetail"), QStringLiteral("businessKey"), keys)), Events);
}
ServiceDetail InquireSoap::get_serviceDetail(const QStringList& keys)
{
    return parseServiceDetail(
        post(getDetailRequest(QStringLiteral("get_serviceDetail"), QStringLiteral("serviceKey"), keys)), Events);
}
BindingDetail InquireSoap::get_bindingDetail(const QStringList& keys)
{
    return parseBindingDetail(
        post(getDetailRequest(QStringLiteral("get_bindingDetail"), QStringLiteral("bindingKey"), keys)), Events);
}
TModelDetail InquireSoap::get_tModelDetail(const QStringList& keys)
{
    return parseTModelDetail(
        post(getDetailRequest(QStringLiteral("get_tModelDetail"), QStringLiteral("tModelKey"), keys)), Events);
}

} // namespace soap::uddi
