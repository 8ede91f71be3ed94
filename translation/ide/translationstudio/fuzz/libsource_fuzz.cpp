// Any bytes as a resource-module library source: reading its marker
// comments in the Pascal and the C++ form must give a list (every entry
// taken from the text) and never crash or hang.
#include "translationstudio/PolyxProjContainer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool pascal : {true, false}) {
        const QList<TPolyxLibraryEntry> entries = PolyxReadLibraryEntries(text, pascal);
        // Each marker needs at least its own bytes.
        if (qsizetype(entries.size()) * 7 > text.size()) __builtin_trap();
    }
    return 0;
}
