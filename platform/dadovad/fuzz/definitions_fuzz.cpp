// Any bytes as the DadoVAD definitions file.  A file that loads is saved
// and loaded again to the same definitions.
#include "dadovad/Definitions.h"
#include "dadovad/ObjectNames.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

bool same(const TDVConnectionDefs& a, const TDVConnectionDefs& b)
{
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a.Items(i)->Name() != b.Items(i)->Name() || a.Items(i)->Params() != b.Items(i)->Params()) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TDVConnectionDefs defs;
    try {
        defs.Parse(bytes, QStringLiteral("fuzz.dvdef"));
    } catch (const EDVException&) {
        if (defs.Count() != 0) std::abort(); // a damaged file leaves the definitions as they were
        return 0;
    }
    QByteArray saved;
    try {
        saved = defs.Serialize();
    } catch (const EDVException&) {
        return 0; // a value that cannot be written is refused, not written wrong
    }
    TDVConnectionDefs again;
    again.Parse(saved, QStringLiteral("fuzz.dvdef"));
    if (!same(defs, again)) std::abort();
    return 0;
}
