// Fuzz harness of the path-data reader: any text is read as path data and
// gives a path or the reader's refusal; the text a path writes reads back
// to the same path.
#include "zuv/PathData.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Zuv::TPathData path;
    try {
        path.SetData(text);
    } catch (const Zuv::EPathDataError&) {
        if (!path.IsEmpty()) std::abort(); // a refusal changes nothing
        return 0;
    }
    Zuv::TPathData again;
    try {
        again.SetData(path.Data());
    } catch (const Zuv::EPathDataError&) {
        std::abort(); // the written form must read
    }
    if (!(again == path)) std::abort();
    (void)path.ToQPainterPath();
    return 0;
}
