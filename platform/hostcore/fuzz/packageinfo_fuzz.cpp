// libFuzzer harness of the package-information reader: the input is taken
// as a whole package file.  The reader must answer every input with
// information or a cause, never read outside it.
#include "hostcore/PackageInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kx::PackageInfo info;
    QString error;
    const bool read = kx::parsePackageInfo(reinterpret_cast<const char*>(data), size, &info, &error);
    // A refusal names its cause; an answer names its package.
    if (read ? info.name.isEmpty() : error.isEmpty()) std::abort();
    return 0;
}
