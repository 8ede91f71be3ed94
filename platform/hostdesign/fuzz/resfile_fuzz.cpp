// libFuzzer harness of the reader of a project module's resource file
// (".res"): any bytes as a whole file.  A refusal is EResourceFileError;
// anything else is a finding.  Checked too: what was read writes out and
// reads back to the same resources.
#include "hostdesign/ResourceFiles.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool same(const TResourceEntry& a, const TResourceEntry& b)
{
    return a.Type == b.Type && a.Name == b.Name && a.Language == b.Language && a.MemoryFlags == b.MemoryFlags
           && a.DataVersion == b.DataVersion && a.Version == b.Version && a.Characteristics == b.Characteristics
           && a.Data == b.Data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<TResourceEntry> entries;
    try {
        entries = TResourceFile::Parse(bytes);
    } catch (const EResourceFileError&) {
        return 0;
    }
    const QList<TResourceEntry> again = TResourceFile::Parse(TResourceFile::Serialize(entries));
    if (again.size() != entries.size()) std::abort();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!same(entries[i], again[i])) std::abort();
    return 0;
}
