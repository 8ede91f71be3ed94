// Registry queries of the UDDI browser over the UDDI version 1 inquiry
// client: searches, details, the WSDL document a binding template points
// to, the import information of a binding, and the cache of the last
// results.
#pragma once

#include "webserviceeditors/Export.h"

#include "soap/UddiInquire.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace uddi = soap::uddi;

// What the browser hands back to whoever opened it.
class WEBSERVICEEDITORS_EXPORT TImportBindingInfo {
public:
    QString GetWSDLLocation() const { return FWSDLLocation; }
    void SetWSDLLocation(const QString& v) { FWSDLLocation = v; }
    QString GetUDDIOperator() const { return FUDDIOperator; }
    void SetUDDIOperator(const QString& v) { FUDDIOperator = v; }
    QString GetHostingRedirector() const { return FHostingRedirector; }
    void SetHostingRedirector(const QString& v) { FHostingRedirector = v; }
    QString GetBindingKey() const { return FBindingKey; }
    void SetBindingKey(const QString& v) { FBindingKey = v; }
    QString GetSOAPEndpoint() const { return FSOAPEndpoint; }
    void SetSOAPEndpoint(const QString& v) { FSOAPEndpoint = v; }

private:
    QString FWSDLLocation, FUDDIOperator, FHostingRedirector, FBindingKey, FSOAPEndpoint;
};
using IImportBindingInfo = std::shared_ptr<TImportBindingInfo>;
WEBSERVICEEDITORS_EXPORT IImportBindingInfo GetImportBindingInfo();

// The last search result, the last business detail, and every service and
// tModel detail fetched since the last Clear.
class WEBSERVICEEDITORS_EXPORT TUDDIResultCache {
public:
    const uddi::BusinessList* GetBusinessList() const { return FBusinessList.get(); }
    void SetBusinessList(const uddi::BusinessList& list) { FBusinessList = std::make_unique<uddi::BusinessList>(list); }
    const uddi::BusinessDetail* GetBusinessDetail() const { return FBusinessDetail.get(); }
    void SetBusinessDetail(const uddi::BusinessDetail& d)
    {
        FBusinessDetail = std::make_unique<uddi::BusinessDetail>(d);
    }
    // The first cached detail whose first business service has that key
    // (exact comparison); null when none.
    const uddi::ServiceDetail* FindServiceDetail(const QString& serviceKey) const;
    void SetServiceDetail(const QString& serviceKey, const uddi::ServiceDetail& detail);
    // The first cached detail with any tModel of that key; null when none.
    const uddi::TModelDetail* FindTModelDetail(const QString& tModelKey) const;
    void SetTModelDetail(const QString& tModelKey, const uddi::TModelDetail& detail);
    void Clear();

private:
    std::unique_ptr<uddi::BusinessList> FBusinessList;
    std::unique_ptr<uddi::BusinessDetail> FBusinessDetail;
    QList<std::shared_ptr<uddi::ServiceDetail>> FServiceDetailList;
    QList<std::shared_ptr<uddi::TModelDetail>> FTModelDetailList;
};
using IUDDIResultCache = std::shared_ptr<TUDDIResultCache>;
WEBSERVICEEDITORS_EXPORT IUDDIResultCache GetUDDIResultCache();

// The key and classification that mark a tModel as a WSDL description.
inline const QString sWSDLTModelKey = QStringLiteral("uuid:C1ACF26D-9672-4404-9D70-39B756E62AB4");
inline const QString sWSDLSpec = QStringLiteral("wsdlSpec");

WEBSERVICEEDITORS_EXPORT uddi::BusinessList FindBus(uddi::InquireSoap& service, const QString& name, int maxRows,
                                                    bool exactMatch, bool caseSensitive);
WEBSERVICEEDITORS_EXPORT uddi::BusinessList FindBus(uddi::InquireSoap& service, const QStringList& discoveryURLs,
                                                    int maxRows);
WEBSERVICEEDITORS_EXPORT uddi::ServiceList FindSvc(uddi::InquireSoap& service, const QString& name, int maxRows,
                                                   bool exactMatch, bool caseSensitive);
WEBSERVICEEDITORS_EXPORT uddi::BusinessDetail GetBusDetail(uddi::InquireSoap& service, const uddi::BusinessInfo& info);
WEBSERVICEEDITORS_EXPORT uddi::ServiceDetail GetSvcDetail(uddi::InquireSoap& service, const QString& serviceKey);
WEBSERVICEEDITORS_EXPORT uddi::TModelDetail GetTModDetail(uddi::InquireSoap& service, const QString& tModelKey);
WEBSERVICEEDITORS_EXPORT uddi::BindingDetail GetBindingkeyDetail(uddi::InquireSoap& service, const QString& bindingKey);
WEBSERVICEEDITORS_EXPORT uddi::BindingDetail GetBindingkeyDetail(const QString& registryURL, const QString& bindingKey);

// The WSDL tModel of a detail: among the tModels with an overview document
// and a category bag, the last one classified by the WSDL tModel key or
// "wsdlSpec"; none when no tModel qualifies.
WEBSERVICEEDITORS_EXPORT std::optional<uddi::TModel> GetTModelOfWSDL(const uddi::TModelDetail& detail);

// The WSDL location a binding template (or detail, key, registry and key)
// points to; empty and false when there is none.
WEBSERVICEEDITORS_EXPORT bool GetWSDL(uddi::InquireSoap& service, const uddi::BindingTemplate& binding,
                                      QString& location);
WEBSERVICEEDITORS_EXPORT bool GetWSDL(uddi::InquireSoap& service, const uddi::BindingDetail& detail, QString& location);
WEBSERVICEEDITORS_EXPORT bool GetWSDL(uddi::InquireSoap& service, const QString& bindingKey, QString& location);
WEBSERVICEEDITORS_EXPORT bool GetWSDL(const QString& registryURL, const QString& bindingKey, QString& location);

// The import information of a binding: null when its detail has no
// template.
WEBSERVICEEDITORS_EXPORT IImportBindingInfo GetBindingkeyImportInfo(uddi::InquireSoap& service,
                                                                    const QString& registryURL,
                                                                    const QString& bindingKey);
WEBSERVICEEDITORS_EXPORT IImportBindingInfo GetBindingkeyImportInfo(const QString& registryURL,
                                                                    const QString& bindingKey);
