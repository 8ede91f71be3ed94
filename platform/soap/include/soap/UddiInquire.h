// The UDDI version 1 inquiry client: the six inquiry calls a registry
// browser needs (find_business, find_service, get_businessDetail,
// get_serviceDetail, get_bindingDetail, get_tModelDetail), each sent as a
// SOAP 1.1 request with the generic attribute "1.0" over HTTP(S), and the
// parsers of the registry's replies.
//
// A reply is a result, a SOAP fault (ERemotableException, with the fault's
// detail text, e.g. a UDDI disposition report) or the client's own error
// (EUddiError: no answer, a transport failure, a reply that is no inquiry
// result).  The parsers are public so that a reply can be read without a
// registry (tests, the fuzz harness).
#pragma once

#include "soap/Export.h"

#include "rtl/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace soap::uddi {

inline const QString kUddiNamespace = QStringLiteral("urn:uddi-org:api");
inline const QString kGeneric = QStringLiteral("1.0");

// The client's own failures: transport, time-out, a reply it cannot read.
class SOAP_EXPORT EUddiError : public ::Exception {
public:
    using ::Exception::Exception;
};

// A SOAP fault answered by the registry.
class SOAP_EXPORT ERemotableException : public ::Exception {
public:
    ERemotableException(const QString& faultCode, const QString& faultString, const QString& faultDetail);
    QString FaultCode;
    QString FaultDetail; // the detail element's text (a disposition report's error text)
};

struct KeyedReference {
    QString tModelKey, keyName, keyValue;
};

struct BusinessServiceInfo { // serviceInfo
    QString serviceKey, businessKey, name;
};

struct BusinessInfo {
    QString businessKey, name, description;
    QList<BusinessServiceInfo> serviceInfos;
};

struct BusinessList {
    bool truncated = false;
    QList<BusinessInfo> businessInfos;
};

struct ServiceList {
    bool truncated = false;
    QList<BusinessServiceInfo> serviceInfos;
};

struct TModelInstanceInfo {
    QString tModelKey, description;
};

struct BindingTemplate {
    QString bindingKey, serviceKey, description;
    bool hasAccessPoint = false;
    QString accessPoint, urlType;
    QString hostingRedirector; // bindingKey of a hosting redirector, when given
    QList<TModelInstanceInfo> tModelInstanceDetails;
};

struct BusinessService {
    QString serviceKey, businessKey, name, description;
    QList<BindingTemplate> bindingTemplates;
    QList<KeyedReference> categoryBag;
};

struct BusinessEntity {
    QString businessKey, authorizedName, operatorName, name, description;
    QStringList discoveryURLs;
    QList<BusinessService> businessServices;
    QList<KeyedReference> identifierBag, categoryBag;
};

struct BusinessDetail {
    bool truncated = false;
    QString operatorName;
    QList<BusinessEntity> businessEntities;
};

struct ServiceDetail {
    bool truncated = false;
    QList<BusinessService> businessServices;
};

struct BindingDetail {
    bool truncated = false;
    QList<BindingTemplate> bindingTemplates;
};

struct TModel {
    QString tModelKey, authorizedName, name, description;
    bool hasOverviewDoc = false;
    QString overviewURL, overviewDescription;
    bool hasCategoryBag = false;
    QList<KeyedReference> categoryBag;
};

struct TModelDetail {
    bool truncated = false;
    QList<TModel> tModels;
};

// find_business: by name (with qualifiers) or by discovery URLs.
struct FindBusiness {
    int maxRows = 0; // 0: no maxRows attribute
    QString name;
    QStringList findQualifiers; // "exactNameMatch", "caseSensitiveMatch", ...
    QStringList discoveryURLs;
};

struct FindService {
    int maxRows = 0;
    QString businessKey; // may be empty: every business
    QString name;
    QStringList findQualifiers;
};

// What a reply lacked or held beyond what the client reads, reported while
// it is read: a member of a result class that no attribute or element gave
// (class "businessInfo", member "description"), and an element the client
// does not know (its local name and its XML).  A browser's trace shows them.
// Members of the list wrappers ("businessInfos", "categoryBag", ...) are
// lists: an empty one is not missing.
struct ReadEvents {
    std::function<void(const QString& className, const QString& memberName)> OnMemberDataNotReceived;
    std::function<void(const QString& nodeName, const QString& nodeXml)> OnUnhandledNode;
};

// Request bodies (the envelope included), as sent.
SOAP_EXPORT QByteArray findBusinessRequest(const FindBusiness& request);
SOAP_EXPORT QByteArray findServiceRequest(const FindService& request);
// get_businessDetail, get_serviceDetail, get_bindingDetail, get_tModelDetail
// with their key element ("businessKey", ...).
SOAP_EXPORT QByteArray getDetailRequest(const QString& call, const QString& keyElement, const QStringList& keys);

// Reply parsers: the result, or ERemotableException / EUddiError.  The
// events hear of missing members and unknown elements of a result.
SOAP_EXPORT BusinessList parseBusinessList(const QByteArray& reply, const ReadEvents& events = {});
SOAP_EXPORT ServiceList parseServiceList(const QByteArray& reply, const ReadEvents& events = {});
SOAP_EXPORT BusinessDetail parseBusinessDetail(const QByteArray& reply, const ReadEvents& events = {});
SOAP_EXPORT ServiceDetail parseServiceDetail(const QByteArray& reply, const ReadEvents& events = {});
SOAP_EXPORT BindingDetail parseBindingDetail(const QByteArray& reply, const ReadEvents& events = {});
SOAP_EXPORT TModelDetail parseTModelDetail(const QByteArray& reply, const ReadEvents& events = {});

// The inquiry client (the registry's `InquireSoap` port), reached over
// HTTP(S) with a POST per call.
class SOAP_EXPORT InquireSoap {
public:
    InquireSoap() = default;
    explicit InquireSoap(QString url) : URL(std::move(url)) {}

    QString URL;
    int ConnectTimeout = 30000; // ms
    int ReceiveTimeout = 30000; // ms
    QString Agent = QStringLiteral("Kestrix SOAP 1.1");
    QString UserName, Password, Proxy; // never logged or traced
    qint64 MaxReplyBytes = 16 * 1024 * 1024;

    // Called with the request text before it is sent and with the reply
    // text after it came (the trace of a browser).
    std::function<void(const QByteArray&)> BeforeExecute;
    std::function<void(const QByteArray&)> AfterExecute;
    // Missing members and unknown elements of each reply read.
    ReadEvents Events;

    BusinessList find_business(const FindBusiness& request);
    ServiceList find_service(const FindService& request);
    BusinessDetail get_businessDetail(const QStringList& businessKeys);
    ServiceDetail get_serviceDetail(const QStringList& serviceKeys);
    BindingDetail get_bindingDetail(const QStringList& bindingKeys);
    TModelDetail get_tModelDetail(const QStringList& tModelKeys);

    // Sends one request and answers the reply's text (any HTTP status that
    // carries a body: a fault comes with 500).
    QByteArray post(const QByteArray& request);
};

} // namespace soap::uddi
