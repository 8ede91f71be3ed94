// Fuzz harness of the debugger relay's reply cut: the input is what the
// debugger writes (gdb/MI records and "(gdb) " prompt lines).  However the
// output arrives in pieces, the same replies must come out; with a small
// reply limit, long replies are dropped the same way.
#include "GdbReplyCut.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using standin::GdbReplyCut;
using standin::RelayReply;

namespace {

std::vector<RelayReply> cut(const QByteArray& input, qsizetype maxReply, qsizetype piece)
{
    GdbReplyCut c(maxReply);
    std::vector<RelayReply> out;
    for (qsizetype pos = 0; pos < input.size(); pos += piece) {
        for (RelayReply& r : c.feed(input.constData() + pos, std::min(piece, input.size() - pos)))
            out.push_back(std::move(r));
    }
    return out;
}

bool same(const std::vector<RelayReply>& a, const std::vector<RelayReply>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].tooLong != b[i].tooLong || a[i].size != b[i].size) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (qsizetype maxReply : {qsizetype(16) << 20, qsizetype(40)}) {
        const std::vector<RelayReply> whole = cut(input, maxReply, std::max<qsizetype>(1, input.size()));
        for (const RelayReply& r : whole) {
            // A reply kept is within the limit and holds no prompt line.
            if (!r.tooLong && r.text.size() > maxReply) std::abort();
            qsizetype length = 0;
            if (!r.tooLong && GdbReplyCut::findPrompt(r.text + "\n", true, length) >= 0) std::abort();
        }
        for (qsizetype piece : {1, 3, 64}) {
            // (Byte by byte costs time in the square of the size: small inputs only.)
            if (piece == 1 && input.size() > 1024) continue;
            if (!same(cut(input, maxReply, piece), whole)) std::abort();
        }
    }
    return 0;
}
