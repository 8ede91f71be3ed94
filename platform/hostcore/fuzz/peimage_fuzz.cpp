// libFuzzer harness of the PE header reader behind the host's image test:
// the input is taken as a whole file.  The reader must answer every input
// with a kind, never read outside it.
#include "hostcore/PEImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kx::PEImageKind kind = kx::parsePEImageKind(reinterpret_cast<const char*>(data), size);
    // An image has at least its DOS header and the "MZ" mark.
    if (kind != kx::PEImageKind::None && (size < 64 || data[0] != 'M' || data[1] != 'Z')) std::abort();
    return 0;
}
