// Fuzz harness of the CPU views' value parser: the first byte picks the
// options and the display type, the rest is the typed text.
#include "hostdebugkernel/CPUParse.h"
#include "hostdebugkernel/Discomp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1) return 0;
    static const int types[] = {vtBytes, vtWords, vtDWords, vtQWords, vtSingles, vtDoubles, vtLongDoubles, vtDQWords};
    const std::uint32_t options = Data[0] & 7u;
    const int type = types[(Data[0] >> 3) & 7u];
    const int max = (Data[0] & 0x40) ? 16 : 1024;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1));
    QString error;
    const QByteArray out = CPUParse(text, options, type, max, &error);
    // Whatever is read fits the limit and whole elements; a refusal says why.
    if (out.size() > max || out.size() % ViewTypeSize(type) != 0 || (out.isEmpty() == error.isEmpty())) std::abort();
    return 0;
}
