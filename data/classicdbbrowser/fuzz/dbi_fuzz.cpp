// Any bytes as the object-definition file: the first byte chooses how the
// rest is presented (as it stands: UTF-8 when valid, else the ANSI code
// page; after a UTF-8 byte-order mark; after a UTF-16 little- or big-endian
// mark).  Every section and every line name is walked through the readers,
// the numbered keys and the per-root lookups.  Sections are at most as many
// as the text has "[", a value read by name is the value part of a line of
// its section, and numbered keys stop at 256.
#include "classicdbbrowser/RudCtrl.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

struct FuzzIds : RudCtrl::TMDRootIds {
    QString specific, base;
    QString RootId(bool b) const override { return b ? base : specific; }
};

void check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 64 * 1024) return 0;
    static const QByteArray marks[] = {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"),
                                       QByteArray("\xFE\xFF")};
    const QByteArray bytes =
        marks[data[0] % 4] + QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // One manager for the run (making one reads the package's own file);
    // each input replaces its sections.
    static RudCtrl::TMDManager& manager = *new RudCtrl::TMDManager;
    manager.LoadFromBytes(bytes);
    const QStringList sections = manager.ReadSections();
    // The text as the reader saw it is not kept; the byte count bounds the
    // sections (each needs "[" and "]").
    check(sections.size() <= bytes.size() / 2 + 1);
    for (const QString& section : sections) {
        const QStringList lines = manager.ReadSectionValues(section);
        const QStringList names = manager.ReadSection(section);
        check(names.size() == lines.size());
        for (const QString& name : names) {
            if (name.isEmpty()) continue;
            // The value of the first line of that name, in any case.
            QString expected;
            bool found = false;
            for (const QString& line : lines) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
                    expected = line.mid(eq + 1);
                    found = true;
                    break;
                }
            }
            check(found && manager.ReadString(section, name, QStringLiteral("\x01")) == expected);
            manager.ReadInteger(section, name, 0);
            manager.ReadBool(section, name, false);
            QString stem = name;
            while (!stem.isEmpty() && stem.back().isDigit()) stem.chop(1);
            check(manager.ReadStringList(section, stem).size() <= RudCtrl::MaxNumberedKeys);

            // The section as a root's section: "<id> <kind>".
            FuzzIds ids;
            const qsizetype blank = section.indexOf(QLatin1Char(' '));
            ids.specific = blank < 0 ? section : section.left(blank);
            ids.base = ids.specific + QLatin1Char('_');
            const QString kind = blank < 0 ? QString() : section.mid(blank + 1);
            check(manager.GetSection(&ids, kind).size() <= lines.size() || blank < 0);
            const QStringList items = manager.GetItems(&ids, stem);
            check(items.size() <= (RudCtrl::MaxNumberedKeys + 1) * (bytes.count(',') + 1));
            manager.GetItem(&ids, stem);
        }
    }
    return 0;
}
