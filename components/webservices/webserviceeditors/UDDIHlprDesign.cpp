/*
 * Asks a UDDI registry about businesses, services, bindings and tModels, and turns a binding key
 * into the data an import needs. Small functions wrap one inquiry call each; the overloads that
 * take a registry URL make a client for the call and hand on to those that take a client. The WSDL
 * search goes from binding key to binding detail, to each template's tModel instances, to each
 * tModel's detail, and stops at the first WSDL tModel. The result cache stands apart: the query
 * functions neither fill nor read it, so a caller stores a reply and looks it up later.
 */
#include "webserviceeditors/UDDIHlprDesign.h"

IImportBindingInfo GetImportBindingInfo() { return std::make_shared<TImportBindingInfo>(); }

IUDDIResultCache GetUDDIResultCache() { return std::make_shared<TUDDIResultCache>(); }

const uddi::ServiceDetail* TUDDIResultCache::FindServiceDetail(const QString& serviceKey) const
{
    // A reply is recognised by its first service alone, which fits replies fetched for one key.
    // The pointer belongs to the cache: it survives later additions, since the list holds shared
    // pointers, but must not be used after Clear.
    for (const auto& d : FServiceDetailList)
        if (!d->businessServices.isEmpty() && d->businessServices.first().serviceKey == serviceKey) return d.get();
    return nullptr;
}

// The key is ignored, as the lookup reads it from the stored copy. Storing a second reply for the
// same key adds an entry, and the earlier one keeps being found until Clear.
void TUDDIResultCache::SetServiceDetail(const QString&, const uddi::ServiceDetail& detail)
{
    FServiceDetailList << std::make_shared<uddi::ServiceDetail>(detail);
}

const uddi::TModelDetail* TUDDIResultCache::FindTModelDetail(const QString& tModelKey) const
{
    // Unlike the service lookup, any tModel in a reply may match, and the answer is the whole
    // reply, not the matching tModel.
    for (const auto& d : FTModelDetailList)
        for (const uddi::TModel& m : d->tModels)
            if (m.tModelKey == tModelKey) return d.get();
    return nullptr;
}

void TUDDIResultCache::SetTModelDetail(const QString&, const uddi::TModelDetail& detail)
{
    FTModelDetailList << std::make_shared<uddi::TModelDetail>(detail);
}

void TUDDIResultCache::Clear()
{
    FServiceDetailList.clear();
    FTModelDetailList.clear();
    FBusinessList.reset();
    FBusinessDetail.reset();
}

namespace {

QStringList qualifiers(bool exactMatch, bool caseSensitive)
{
    QStringList q;
    if (exactMatch) q << QStringLiteral("exactNameMatch");
    if (caseSensitive) q << QStringLiteral("caseSensitiveMatch");
    return q;
}

// A search by name: qualifiers only when they apply, exact matching first.
template <typename Request>
Request byName(const QString& name, int maxRows, bool exactMatch, bool caseSensitive)
{
    Request r;
    r.maxRows = maxRows;
    r.name = name;
    r.findQualifiers = qualifiers(exactMatch, caseSensitive);
    return r;
}

uddi::InquireSoap clientFor(const QString& registryURL) { return uddi::InquireSoap(registryURL); }

} // namespace

uddi::BusinessList FindBus(uddi::InquireSoap& service, const QString& name, int maxRows, bool exactMatch,
                           bool caseSensitive)
{
    return service.find_business(byName<uddi::FindBusiness>(name, maxRows, exactMatch, caseSensitive));
}

uddi::BusinessList FindBus(uddi::InquireSoap& service, const QStringList& discoveryURLs, int maxRows)
{
    uddi::FindBusiness r;
    r.maxRows = maxRows;
    // The list { " a ", "" } sends the single entry "a". A list of blanks still sends a request,
    // with no URL in it.
    for (const QString& line : discoveryURLs)
        if (!line.trimmed().isEmpty()) r.discoveryURLs << line.trimmed();
    return service.find_business(r);
}

uddi::ServiceList FindSvc(uddi::InquireSoap& service, const QString& name, int maxRows, bool exactMatch,
                          bool caseSensitive)
{
    return service.find_service(byName<uddi::FindService>(name, maxRows, exactMatch, caseSensitive));
}

uddi::BusinessDetail GetBusDetail(uddi::InquireSoap& service, const uddi::BusinessInfo& info)
{
    return service.get_businessDetail({info.businessKey});
}

uddi::ServiceDetail GetSvcDetail(uddi::InquireSoap& service, const QString& serviceKey)
{
    return service.get_serviceDetail({serviceKey});
}

uddi::TModelDetail GetTModDetail(uddi::InquireSoap& service, const QString& tModelKey)
{
    return service.get_tModelDetail({tModelKey});
}

uddi::BindingDetail GetBindingkeyDetail(uddi::InquireSoap& service, const QString& bindingKey)
{
    return service.get_bindingDetail({bindingKey});
}

uddi::BindingDetail GetBindingkeyDetail(const QString& registryURL, const QString& bindingKey)
{
    // The overload takes a non-const reference, so the client needs a name and cannot be a
    // temporary.
    uddi::InquireSoap client = clientFor(registryURL);
    return GetBindingkeyDetail(client, bindingKey);
}

std::optional<uddi::TModel> GetTModelOfWSDL(const uddi::TModelDetail& detail)
{
    std::optional<uddi::TModel> found;
    for (const uddi::TModel& m : detail.tModels) {
        // Both parts are required: the category bag identifies a WSDL tModel, and the overview
        // document goes with the URL that GetWSDL reads.
        if (!m.hasOverviewDoc || !m.hasCategoryBag) continue;
        for (const uddi::KeyedReference& k : m.categoryBag)
            if (k.tModelKey == sWSDLTModelKey || k.keyValue == sWSDLSpec) {
                found = m; // the last qualifying one wins
                // This leaves the category bag, not the tModel loop, so a later qualifying tModel
                // still replaces this one.
                break;
            }
    }
    return found;
}

bool GetWSDL(uddi::InquireSoap& service, const uddi::BindingTemplate& binding, QString& location)
{
    location.clear();
    for (const uddi::TModelInstanceInfo& info : binding.tModelInstanceDetails) {
        // Costs one registry request per tModel instance until one qualifies. A true result means
        // that a WSDL tModel was found; its overview URL is copied as it is and may be empty.
        const std::optional<uddi::TModel> wsdl = GetTModelOfWSDL(GetTModDetail(service, info.tModelKey));
        if (wsdl) {
            location = wsdl->overviewURL;
            return true;
        }
    }
    return false;
}

bool GetWSDL(uddi::InquireSoap& service, const uddi::BindingDetail& detail, QString& location)
{
    location.clear();
    for (const uddi::BindingTemplate& t : detail.bindingTemplates)
        if (GetWSDL(service, t, location)) return true;
    return false;
}

bool GetWSDL(uddi::InquireSoap& service, const QString& bindingKey, QString& location)
{
    return GetWSDL(service, GetBindingkeyDetail(service, bindingKey), location);
}

bool GetWSDL(const QString& registryURL, const QString& bindingKey, QString& location)
{
    uddi::InquireSoap client = clientFor(registryURL);
    return GetWSDL(client, bindingKey, location);
}

IImportBindingInfo GetBindingkeyImportInfo(uddi::InquireSoap& service, const QString& registryURL,
                                           const QString& bindingKey)
{
    const uddi::BindingDetail detail = GetBindingkeyDetail(service, bindingKey);
    // A reply without templates gives a null result, which callers must test for.
    if (detail.bindingTemplates.isEmpty()) return nullptr;
    IImportBindingInfo info = GetImportBindingInfo();
    const uddi::BindingTemplate& first = detail.bindingTemplates.first();
    if (first.hasAccessPoint) info->SetSOAPEndpoint(first.accessPoint);
    info->SetUDDIOperator(registryURL);
    info->SetBindingKey(bindingKey);
    QString location;
    // The result is not needed: GetWSDL empties the location before it searches, so a failed
    // search records an empty WSDL location. The search covers all templates, while the endpoint
    // above comes from the first.
    GetWSDL(service, detail, location);
    info->SetWSDLLocation(location);
    return info;
}

IImportBindingInfo GetBindingkeyImportInfo(const QString& registryURL, const QString& bindingKey)
{
    uddi::InquireSoap client = clientFor(registryURL);
    return GetBindingkeyImportInfo(client, registryURL, bindingKey);
}
