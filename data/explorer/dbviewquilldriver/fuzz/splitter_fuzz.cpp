// Any text as the lines of a script (split at line feeds) through the
// statement splitter: it ends, and the parts made from each line, joined
// again, give back that line.
#include "dbviewquilldriver/SQLServices.h"
#include "rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = text.split(u'\n');
    TStringList list;
    list.AddStrings(lines);
    SQLServices::TSQLUtils::FixupSQLStatements(&list);
    int next = 0;
    for (const QString& line : lines) {
        // At least one part per line; parts are added until they hold the
        // whole line.
        if (next >= list.Count()) std::abort();
        QString joined = list[next++];
        while (joined.size() < line.size() && next < list.Count()) joined += list[next++];
        if (joined != line) std::abort();
    }
    if (next != list.Count()) std::abort();
    return 0;
}
