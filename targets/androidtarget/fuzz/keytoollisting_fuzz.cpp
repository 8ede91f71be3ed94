// The key tool's verbose listing as the wrapper reads it: any bytes, decoded
// as the tool's output is; every alias found has a name, and no name is
// listed twice.
#include "KeyToolsWrapper.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<KeyToolsWrapper::TAliasRec> list = KeyToolsWrapper::ParseAliasListing(text);
    QSet<QString> names;
    for (const KeyToolsWrapper::TAliasRec& r : list) {
        if (r.name.isEmpty() || names.contains(r.name)) std::abort();
        names.insert(r.name);
    }
    (void)KeyToolsWrapper::FirstLine(text);
    return 0;
}
