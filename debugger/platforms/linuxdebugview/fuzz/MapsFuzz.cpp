// Fuzz harness: /proc/<pid>/maps texts as the local Linux process reads
// them for its modules' load bases.
#include "linuxdebugview/LinuxDebugger.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray maps(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    MappedBase(maps, QStringLiteral("/usr/lib/x86_64-linux-gnu/lib c.so.6"));
    MappedBase(maps, QString());
    return 0;
}
