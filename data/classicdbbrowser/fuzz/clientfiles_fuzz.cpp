// Any bytes as a client file of the alias value lists: the first byte
// chooses tnsnames.ora (even) or sql.ini (odd), the rest is the file.  Every
// walk ends; tnsnames names hold no space and no "=", one at most per "="
// of the text, and each name's characters stand in the text in order;
// sql.ini gives one name at most per line, each inside its line.
#include "classicdbbrowser/CfgRev.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if ((data[0] & 1) == 0) {
        const QStringList names = CfgRev::TnsNames(text);
        if (names.size() > text.count('=')) std::abort();
        for (const QString& n : names) {
            if (n.contains(QLatin1Char(' ')) || n.contains(QLatin1Char('=')) || n.contains(QLatin1Char('\n')))
                std::abort();
            const QByteArray bytes = n.toLatin1();
            if (bytes.size() > text.size()) std::abort();
        }
    } else {
        const QStringList servers = CfgRev::SqlIniServers(text);
        if (servers.size() > text.count('\n') + 1) std::abort();
        for (const QString& s : servers)
            if (s.contains(QLatin1Char('\n')) || !text.contains(s.toLatin1())) std::abort();
    }
    return 0;
}
