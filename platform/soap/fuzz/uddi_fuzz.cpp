// Any bytes as a registry's reply to one of the six UDDI inquiry calls (the
// first byte chooses which): the parser answers a result, a SOAP fault
// (ERemotableException) or the client's error (EUddiError), nothing else.
#include "soap/UddiInquire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace soap::uddi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const QByteArray reply(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        switch (data[0] % 6) {
        case 0: {
            const BusinessList r = parseBusinessList(reply);
            for (const BusinessInfo& b : r.businessInfos)
                for (const BusinessServiceInfo& s : b.serviceInfos) (void)s.serviceKey.size();
            break;
        }
        case 1: (void)parseServiceList(reply); break;
        case 2: (void)parseBusinessDetail(reply); break;
        case 3: (void)parseServiceDetail(reply); break;
        case 4: (void)parseBindingDetail(reply); break;
        default: {
            const TModelDetail r = parseTModelDetail(reply);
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
