// Any text through DecodeObjectName and EncodeObjectName of each dialect:
// encoding the decoded parts gives a name that decodes to the same parts,
// and every part of it that needs quotes is quoted.
#include "dadovad/ObjectNames.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (TDVDialect d : {TDVDialect::SQLite, TDVDialect::MySQL, TDVDialect::FB, TDVDialect::PG, TDVDialect::ODBC}) {
        TDVParsedName parts;
        try {
            parts = DVDecodeObjectName(d, text);
        } catch (const EDVException&) {
            continue;
        }
        if (parts.Object.isEmpty()) std::abort();
        const QString encoded = DVEncodeObjectName(d, parts);
        TDVParsedName again;
        try {
            again = DVDecodeObjectName(d, encoded);
        } catch (const EDVException&) {
            std::abort();
        }
        if (!(again == parts)) std::abort();
        // A part that needs no quotes has no dot or quote in it: the
        // encoding's dots are exactly the separators.
        for (const QString* p : {&parts.Catalog, &parts.Schema, &parts.Object}) {
            if (!p->isEmpty() && !DVNameNeedsQuotes(d, *p)
                && (p->contains(u'.') || p->contains(u'"') || p->contains(u'`')))
                std::abort();
        }
    }
    return 0;
}
