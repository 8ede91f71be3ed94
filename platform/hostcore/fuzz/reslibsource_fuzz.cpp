// libFuzzer harness of the library-source reader of the resource-only
// library compiler: any text gives a result whose extension names no folder.
#include "hostcore/ResourceLibraryCompiler.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kx::ResourceLibrarySource r =
        kx::parseResourceLibrarySource(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (r.ext.isEmpty() || r.ext.contains(QLatin1Char('/')) || r.ext.contains(QLatin1Char('\\'))
        || r.name.contains(QLatin1Char('/')))
        std::abort();
    return 0;
}
