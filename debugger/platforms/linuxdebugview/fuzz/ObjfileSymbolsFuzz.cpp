// Fuzz harness: an object file's plain-symbol listing as the debug
// session's front end writes it, read for the module's entry points.
#include "linuxdebugview/LinuxDebugger.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    ObjfileEntryPoints(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    return 0;
}
