// Fuzz harness of the hand-written scanner of plain XML: whatever it takes
// in full, the scan over libxml2 takes too, with the same events; and
// scanned in pieces cut before the element names of the input, it gives
// the result and the events of one scan.
#include "rtl/XmlScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Turns scanner events into one string, so that two scans are compared by comparing two logs. The
// entry point scans the input whole, checks that log against the one from the second scanner, then
// scans again in pieces, each with a log of its own. The piece logs are joined with nothing
// between them, so a cut that drops, repeats or splits an event shows as a difference.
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
            // The size goes before the value, so a value holding log markup cannot pass for other
            // events: x="a>" is logged as x=2:a>.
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

class PieceLogs : public kx::xml::PieceHandlers {
public:
    std::vector<std::unique_ptr<EventLog>> logs;
    kx::xml::ScanHandler& piece(int index) override
    {
        const auto i = static_cast<std::size_t>(index);
        if (logs.size() <= i) logs.resize(i + 1);
        // Asking for an index again starts that piece afresh and drops the later ones, so events
        // of an abandoned attempt never reach joined(). The logs sit behind pointers, so growing
        // the vector leaves the handlers already handed out in place.
        for (std::size_t j = i; j < logs.size(); ++j) logs[j].reset();
        logs[i] = std::make_unique<EventLog>();
        return *logs[i];
    }
    std::string joined(int pieces) const
    {
        std::string all;
        for (int i = 0; i < pieces; ++i) {
            // An empty slot means a piece was counted but its handler was never asked for, or was
            // dropped by a later request for a lower index.
            if (!logs[static_cast<std::size_t>(i)]) std::abort();
            all += logs[static_cast<std::size_t>(i)]->log;
        }
        return all;
    }
};

// Up to three names that follow a '<' in the input.
std::set<std::string> cutNames(const QByteArray& bytes)
{
    std::set<std::string> names;
    // The set ignores repeats, so the limit is on distinct names: <a><b/><a><c><d> gives a, b and
    // c. Only bytes are looked at, so a '<' inside a comment or CDATA counts too.
    for (qsizetype i = 0; i + 1 < bytes.size() && names.size() < 3; ++i) {
        if (bytes[i] != '<') continue;
        std::string name;
        for (qsizetype j = i + 1; j < bytes.size(); ++j) {
            const char c = bytes[j];
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'
                            || (!name.empty() && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
            // A '/', '!' or '?' right after the '<' ends the name while it is empty, so end tags,
            // comments and instructions add nothing; <p:x> gives p.
            if (!ok) break;
            name += c;
        }
        if (!name.empty()) names.insert(name);
    }
    return names;
}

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
    for (const std::string& cut : cutNames(bytes)) {
        for (const qsizetype minPiece : {1, 3}) {
            PieceLogs pieces;
            int count = 0;
            const kx::xml::PlainScan cutResult = kx::xml::scanPlainPieces(bytes, cut.c_str(), minPiece, pieces, &count);
            if (cutResult != result) std::abort();
            // Logs are compared only after a full scan; for other results it is enough that both
            // scans answer the same.
            if (result == kx::xml::PlainScan::Done && pieces.joined(count) != plain.log) std::abort();
        }
    }
    return 0;
}
