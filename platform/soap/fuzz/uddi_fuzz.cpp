// Any bytes as a registry's reply to one of the six UDDI inquiry calls (the
// first byte chooses which): the parser answers a result, a SOAP fault
// (ERemotableException) or the client's error (EUddiError), nothing else.
// The read events name a class and member, or an element and its XML.
#include "soap/UddiInquire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace soap::uddi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const QByteArray reply(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    ReadEvents events;
    events.OnMemberDataNotReceived = [](const QString& cls, const QString& member) {
        if (cls.isEmpty() || member.isEmpty()) std::abort();
    };
    events.OnUnhandledNode = [](const QString& node, const QString& xml) {
        if (node.isEmpty() || !xml.startsWith(QLatin1Char('<'))) std::abort();
    };
    try {
        switch (data[0] % 6) {
        case 0: {
            const BusinessList r = parseBusinessList(reply, events);
            for (const BusinessInfo& b : r.businessInfos)
                for (const BusinessServiceInfo& s : b.serviceInfos) (void)s.serviceKey.size();
            break;
        }
        case 1: (void)parseServiceList(reply, events); break;
        case 2: (void)parseBusinessDetail(reply, events); break;
        case 3: (void)parseServiceDetail(reply, events); break;
        case 4: (void)parseBindingDetail(reply, events); break;
        default: {
            const TModelDetail r = parseTModelDetail(reply, events);
            for (const TModel& m : r.tModels)
                if (!m.hasOverviewDoc && !m.overviewURL.isEmpty()) std::abort(); // a URL only comes with its document
            break;
        }
        }
    } catch (const ERemotableException&) {
    } catch (const EUddiError&) {
    }
    return 0;
}
