// Fuzz harness: the kernel's reply framing over arbitrary front-end output.
// The first byte picks the marker (gdb LF, gdb CR LF, LLDB CR LF) and where
// the search starts; the answer must be a prompt line at a line start, and
// no prompt line may start after it.
#include "GDBReplyFrame.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0) return 0;
    static const QByteArray markers[] = {"(gdb) \n", "(gdb) \r\n", "(gdb)\r\n"};
    const QByteArray& marker = markers[Data[0] % 3];
    const QByteArrayView bytes(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    const qsizetype from = (Data[0] >> 2) % (bytes.size() + 1);
    const qsizetype at = FindLastPrompt(bytes, marker, from);
    auto isPrompt = [&](qsizetype i) {
        return i >= 0 && i + marker.size() <= bytes.size() && bytes.sliced(i, marker.size()) == QByteArrayView(marker)
               && (i == 0 || bytes.at(i - 1) == '\n');
    };
    if (at != -1 && (at < from || !isPrompt(at))) std::abort();
    for (qsizetype i = std::max(from, at + 1); i + marker.size() <= bytes.size(); ++i)
        if (isPrompt(i)) std::abort();
    return 0;
}
