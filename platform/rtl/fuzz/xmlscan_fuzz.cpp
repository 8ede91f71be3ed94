// Fuzz harness of the hand-written scanner of plain XML: whatever it takes
// in full, the scan over libxml2 takes too, with the same events.
#include "rtl/XmlScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class EventLog : public kx::xml::ScanHandler {
public:
    std::string log;
    void startElement(const char* prefix, const char* name, const Attribute* attributes, int count) override
    {
        log += '<';
        if (prefix) log.append(prefix).append(1, ':');
        log.append(name);
        for (int i = 0; i < count; ++i) {
            log += ' ';
            if (attributes[i].prefix) log.append(attributes[i].prefix).append(1, ':');
            log.append(attributes[i].name).append(1, '=');
            log.append(std::to_string(attributes[i].size)).append(1, ':');
            log.append(attributes[i].value, static_cast<std::size_t>(attributes[i].size));
        }
        log += '>';
    }
    void endElement() override { log += "</>"; }
    void text(const char* s, int size) override
    {
        log.append("T").append(std::to_string(size)).append(1, ':').append(s, static_cast<std::size_t>(size));
    }
    void otherNode() override { log += "<o>"; }
    void namespaced() override { log += "<ns>"; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    EventLog plain;
    const kx::xml::PlainScan result = kx::xml::scanPlain(bytes, plain);
    if (result == kx::xml::PlainScan::Failed) std::abort();
    if (result == kx::xml::PlainScan::Done) {
        EventLog scanned;
        if (!kx::xml::scan(bytes, scanned)) std::abort();
        if (plain.log != scanned.log) std::abort();
    }
    return 0;
}
