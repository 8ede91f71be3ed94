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

ERemotableException::ERemotableException(const QString& faultCode, const QString& faultString,
                                         const QString& faultDetail)
    : ::Exception(faultString), FaultCode(faultCode), FaultDetail(faultDetail)
{
}

namespace {

constexpr int kMaxDepth = 64;
const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Writes the envelope around one inquiry element; `body` writes its content.
QByteArray envelope(const QString& call, const std::function<void(QXmlStreamWriter&)>& attributes,
                    const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kEnvelopeNs, QStringLiteral("SOAP-ENV"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    w.writeDefaultNamespace(kUddiNamespace);
    w.writeStartElement(kUddiNamespace, call);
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
    if (qualifiers.isEmpty()) return;
    w.writeStartElement(kUddiNamespace, QStringLiteral("findQualifiers"));
    for (const QString& q : qualifiers)
        w.writeTextElement(kUddiNamespace, QStringLiteral("findQualifier"), q);
    w.writeEndElement();
}

// --- reply reading ---------------------------------------------------------

QList<Element> children(const Element& parent, const QString& localName)
{
    QList<Element> out;
    for (Element e = parent.firstChildElement(); e; e = e.nextSiblingElement())
        if (e.localName() == localName) out << e;
    return out;
}

Element child(const Element& parent, const QString& localName)
{
    for (Element e = parent.firstChildElement(); e; e = e.nextSiblingElement())
        if (e.localName() == localName) return e;
    return {};
}

QString childText(const Element& parent, const QString& localName)
{
    const Element e = child(parent, localName);
    return e ? e.text() : QString();
}

bool isTrue(const QString& v)
{
    return v.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || v == QStringLiteral("1");
}

// The body's one inquiry result named `resultName`; a fault is raised as
// ERemotableException, anything else as EUddiError.
Element resultElement(Tree* tree, const QString& resultName)
{
    Element root = tree->documentElement();
    if (!root || root.localName() != QStringLiteral("Envelope") || root.namespaceURI() != kEnvelopeNs)
        throw EUddiError(QStringLiteral("The registry's reply is not a SOAP envelope"));
    const Element body = child(root, QStringLiteral("Body"));
    if (!body || body.namespaceURI() != kEnvelopeNs)
        throw EUddiError(QStringLiteral("The registry's reply has no SOAP body"));
    const Element first = body.firstChildElement();
    if (!first) throw EUddiError(QStringLiteral("The registry's reply has an empty SOAP body"));
    if (first.localName() == QStringLiteral("Fault") && first.namespaceURI() == kEnvelopeNs) {
        const Element detail = child(first, QStringLiteral("detail"));
        QString detailText;
        if (detail) {
            // A disposition report: its error text; else the detail's text.
            const Element report = child(detail, QStringLiteral("dispositionReport"));
            const Element result = report ? child(report, QStringLiteral("result")) : Element();
            const Element errInfo = result ? child(result, QStringLiteral("errInfo")) : Element();
            detailText = errInfo ? errInfo.text().trimmed() : detail.text().trimmed();
            if (errInfo && errInfo.hasAttribute(QStringLiteral("errCode")))
                detailText = errInfo.attribute(QStringLiteral("errCode")) + QStringLiteral(": ") + detailText;
        }
        QString faultString = childText(first, QStringLiteral("faultstring")).trimmed();
        if (faultString.isEmpty()) faultString = QStringLiteral("The registry answered a SOAP fault");
        throw ERemotableException(childText(first, QStringLiteral("faultcode")).trimmed(), faultString, detailText);
    }
    if (first.localName() != resultName || first.namespaceURI() != kUddiNamespace)
        throw EUddiError(QStringLiteral("The registry answered \"%1\" where \"%2\" was expected")
                             .arg(first.localName().left(80), resultName));
    return first;
}

template <typename Result, typename Read>
Result parseReply(const QByteArray& reply, const QString& resultName, Read read)
{
    QString error;
    bool tooDeep = false;
    std::unique_ptr<Tree> tree = Tree::parse(reply, kMaxDepth, &error, &tooDeep);
    if (!tree)
        throw EUddiError(QStringLiteral("The registry's reply is not readable XML: %1").arg(error));
    Result result;
    const Element e = resultElement(tree.get(), resultName);
    result.truncated = isTrue(e.attribute(QStringLiteral("truncated")));
    read(e, result);
    return result;
}

QList<KeyedReference> readKeyedReferences(const Element& bag)
{
    QList<KeyedReference> out;
    if (!bag) return out;
    for (const Element& k : children(bag, QStringLiteral("keyedReference")))
        out << KeyedReference{k.attribute(QStringLiteral("tModelKey")), k.attribute(QStringLiteral("keyName")),
                              k.attribute(QStringLiteral("keyValue"))};
    return out;
}

BusinessServiceInfo readServiceInfo(const Element& e)
{
    return {e.attribute(QStringLiteral("serviceKey")), e.attribute(QStringLiteral("businessKey")),
            childText(e, QStringLiteral("name"))};
}

BindingTemplate readBindingTemplate(const Element& e)
{
    BindingTemplate t;
    t.bindingKey = e.attribute(QStringLiteral("bindingKey"));
    t.serviceKey = e.attribute(QStringLiteral("serviceKey"));
    t.description = childText(e, QStringLiteral("description"));
    if (const Element ap = child(e, QStringLiteral("accessPoint"))) {
        t.hasAccessPoint = true;
        t.accessPoint = ap.text().trimmed();
        t.urlType = ap.attribute(QStringLiteral("URLType"));
    }
    if (const Element hr = child(e, QStringLiteral("hostingRedirector")))
        t.hostingRedirector = hr.attribute(QStringLiteral("bindingKey"));
    if (const Element details = child(e, QStringLiteral("tModelInstanceDetails")))
        for (const Element& i : children(details, QStringLiteral("tModelInstanceInfo")))
            t.tModelInstanceDetails << TModelInstanceInfo{i.attribute(QStringLiteral("tModelKey")),
                                                          childText(i, QStringLiteral("description"))};
    return t;
}

BusinessService readBusinessService(const Element& e)
{
    BusinessService s;
    s.serviceKey = e.attribute(QStringLiteral("serviceKey"));
    s.businessKey = e.attribute(QStringLiteral("businessKey"));
    s.name = childText(e, QStringLiteral("name"));
    s.description = childText(e, QStringLiteral("description"));
    if (const Element templates = child(e, QStringLiteral("bindingTemplates")))
        for (const Element& t : children(templates, QStringLiteral("bindingTemplate")))
            s.bindingTemplates << readBindingTemplate(t);
    s.categoryBag = readKeyedReferences(child(e, QStringLiteral("categoryBag")));
    return s;
}

} // namespace

QByteArray findBusinessRequest(const FindBusiness& r)
{
    return envelope(
        QStringLiteral("find_business"),
        [&](QXmlStreamWriter& w) {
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
            w.writeAttribute(QStringLiteral("businessKey"), r.businessKey);
            if (r.maxRows > 0) w.writeAttribute(QStringLiteral("maxRows"), QString::number(r.maxRows));
        },
        [&](QXmlStreamWriter& w) {
            writeQualifiers(w, r.findQualifiers);
            w.writeTextElement(kUddiNamespace, QStringLiteral("name"), r.name);
        });
}

QByteArray getDetailRequest(const QString& call, const QString& keyElement, const QStringList& keys)
{
    return envelope(call, {}, [&](QXmlStreamWriter& w) {
        for (const QString& k : keys) w.writeTextElement(kUddiNamespace, keyElement, k);
    });
}

BusinessList parseBusinessList(const QByteArray& reply)
{
    return parseReply<BusinessList>(reply, QStringLiteral("businessList"), [](const Element& e, BusinessList& out) {
        const Element infos = child(e, QStringLiteral("businessInfos"));
        if (!infos) return;
        for (const Element& b : children(infos, QStringLiteral("businessInfo"))) {
            BusinessInfo info;
            info.businessKey = b.attribute(QStringLiteral("businessKey"));
            info.name = childText(b, QStringLiteral("name"));
            info.description = childText(b, QStringLiteral("description"));
            if (const Element services = child(b, QStringLiteral("serviceInfos")))
                for (const Element& s : children(services, QStringLiteral("serviceInfo")))
                    info.serviceInfos << readServiceInfo(s);
            out.businessInfos << info;
        }
    });
}

ServiceList parseServiceList(const QByteArray& reply)
{
    return parseReply<ServiceList>(reply, QStringLiteral("serviceList"), [](const Element& e, ServiceList& out) {
        if (const Element infos = child(e, QStringLiteral("serviceInfos")))
            for (const Element& s : children(infos, QStringLiteral("serviceInfo")))
                out.serviceInfos << readServiceInfo(s);
    });
}

BusinessDetail parseBusinessDetail(const QByteArray& reply)
{
    return parseReply<BusinessDetail>(reply, QStringLiteral("businessDetail"),
                                      [](const Element& e, BusinessDetail& out) {
        out.operatorName = e.attribute(QStringLiteral("operator"));
        for (const Element& b : children(e, QStringLiteral("businessEntity"))) {
            BusinessEntity be;
            be.businessKey = b.attribute(QStringLiteral("businessKey"));
            be.authorizedName = b.attribute(QStringLiteral("authorizedName"));
            be.operatorName = b.attribute(QStringLiteral("operator"));
            be.name = childText(b, QStringLiteral("name"));
            be.description = childText(b, QStringLiteral("description"));
            if (const Element urls = child(b, QStringLiteral("discoveryURLs")))
                for (const Element& u : children(urls, QStringLiteral("discoveryURL"))) be.discoveryURLs << u.text().trimmed();
            if (const Element services = child(b, QStringLiteral("businessServices")))
                for (const Element& s : children(services, QStringLiteral("businessService")))
                    be.businessServices << readBusinessService(s);
            be.identifierBag = readKeyedReferences(child(b, QStringLiteral("identifierBag")));
            be.categoryBag = readKeyedReferences(child(b, QStringLiteral("categoryBag")));
            out.businessEntities << be;
        }
    });
}

ServiceDetail parseServiceDetail(const QByteArray& reply)
{
    return parseReply<ServiceDetail>(reply, QStringLiteral("serviceDetail"), [](const Element& e, ServiceDetail& out) {
        for (const Element& s : children(e, QStringLiteral("businessService"))) out.businessServices << readBusinessService(s);
    });
}

BindingDetail parseBindingDetail(const QByteArray& reply)
{
    return parseReply<BindingDetail>(reply, QStringLiteral("bindingDetail"), [](const Element& e, BindingDetail& out) {
        for (const Element& t : children(e, QStringLiteral("bindingTemplate"))) out.bindingTemplates << readBindingTemplate(t);
    });
}

TModelDetail parseTModelDetail(const QByteArray& reply)
{
    return parseReply<TModelDetail>(reply, QStringLiteral("tModelDetail"), [](const Element& e, TModelDetail& out) {
        for (const Element& t : children(e, QStringLiteral("tModel"))) {
            TModel m;
            m.tModelKey = t.attribute(QStringLiteral("tModelKey"));
            m.authorizedName = t.attribute(QStringLiteral("authorizedName"));
            m.name = childText(t, QStringLiteral("name"));
            m.description = childText(t, QStringLiteral("description"));
            if (const Element doc = child(t, QStringLiteral("overviewDoc"))) {
                m.hasOverviewDoc = true;
                m.overviewURL = childText(doc, QStringLiteral("overviewURL")).trimmed();
                m.overviewDescription = childText(doc, QStringLiteral("description"));
            }
            if (const Element bag = child(t, QStringLiteral("categoryBag"))) {
                m.hasCategoryBag = true;
                m.categoryBag = readKeyedReferences(bag);
            }
            out.tModels << m;
        }
    });
}

QByteArray InquireSoap::post(const QByteArray& requestText)
{
    QUrl target(URL);
    if (!target.isValid() || target.host().isEmpty()
        || (target.scheme() != QStringLiteral("http") && target.scheme() != QStringLiteral("https")))
        throw EUddiError(QStringLiteral("Not a registry URL: %1").arg(target.toDisplayString(QUrl::RemoveUserInfo)));
    QString user = UserName, password = Password;
    if (!target.userName().isEmpty() && user.isEmpty()) {
        user = target.userName();
        password = target.password();
    }
    target.setUserInfo(QString());
    const QString shown = target.toDisplayString();
    if (BeforeExecute) BeforeExecute(requestText);

    QNetworkAccessManager manager;
    if (!Proxy.isEmpty()) {
        const QUrl p = QUrl::fromUserInput(Proxy);
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, p.host(), quint16(p.port(8080))));
    } else {
        manager.setProxy(QNetworkProxy::NoProxy);
    }
    detail::offerLoginOnce(manager, user, password);
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=\"utf-8\""));
    request.setHeader(QNetworkRequest::UserAgentHeader, Agent);
    request.setRawHeader("SOAPAction", "\"\"");
    const int timeout = (ConnectTimeout > 0 ? ConnectTimeout : 30000) + (ReceiveTimeout > 0 ? ReceiveTimeout : 30000);
    request.setTransferTimeout(ReceiveTimeout > 0 ? ReceiveTimeout : 30000);
    const detail::HttpOutcome got = detail::awaitReply(manager.post(request, requestText), timeout, MaxReplyBytes);
    if (got.noAnswer) throw EUddiError(QStringLiteral("%1: no answer within %2 ms").arg(shown).arg(timeout));
    const QByteArray& data = got.data;
    const int status = got.status;
    const QNetworkReply::NetworkError error = got.error;
    const QString& errorText = got.errorText;
    if (got.tooLarge) throw EUddiError(QStringLiteral("%1: the reply is larger than %2 bytes").arg(shown).arg(MaxReplyBytes));
    if (error == QNetworkReply::AuthenticationRequiredError || status == 401)
        throw EUddiError(QStringLiteral("%1: the registry refused the login (HTTP 401)").arg(shown));
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw EUddiError(QStringLiteral("%1: no answer within %2 ms").arg(shown).arg(timeout));
    // A SOAP fault comes with status 500 and a body: the body is read.
    if (data.isEmpty() && error != QNetworkReply::NoError)
        throw EUddiError(QStringLiteral("%1: %2").arg(shown, errorText));
    if (AfterExecute) AfterExecute(data);
    return data;
}

BusinessList InquireSoap::find_business(const FindBusiness& r) { return parseBusinessList(post(findBusinessRequest(r))); }
ServiceList InquireSoap::find_service(const FindService& r) { return parseServiceList(post(findServiceRequest(r))); }
BusinessDetail InquireSoap::get_businessDetail(const QStringList& keys)
{
    return parseBusinessDetail(post(getDetailRequest(QStringLiteral("get_businessDetail"), QStringLiteral("businessKey"), keys)));
}
ServiceDetail InquireSoap::get_serviceDetail(const QStringList& keys)
{
    return parseServiceDetail(post(getDetailRequest(QStringLiteral("get_serviceDetail"), QStringLiteral("serviceKey"), keys)));
}
BindingDetail InquireSoap::get_bindingDetail(const QStringList& keys)
{
    return parseBindingDetail(post(getDetailRequest(QStringLiteral("get_bindingDetail"), QStringLiteral("bindingKey"), keys)));
}
TModelDetail InquireSoap::get_tModelDetail(const QStringList& keys)
{
    return parseTModelDetail(post(getDetailRequest(QStringLiteral("get_tModelDetail"), QStringLiteral("tModelKey"), keys)));
}

} // namespace soap::uddi
