// Fuzz harness of the Linux 64 Pascal compiler's readers: any bytes as
// lines of fpc's output (each read message has a known kind and no
// negative place) and as a Pascal text whose dotted unit names are mapped
// (line breaks kept, and mapping again changes nothing).
#include "ornithhostcore/FpcCompiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    static const QStringList kinds{QStringLiteral("Fatal"), QStringLiteral("Error"), QStringLiteral("Warning"),
                                   QStringLiteral("Note"), QStringLiteral("Hint")};
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const auto m = kx::parseFpcMessage(line, QStringLiteral("/base"));
        if (!m) continue;
        if (!kinds.contains(m->kind) || m->line < 0 || m->column < 0) std::abort();
    }
    bool changed = false;
    const QString mapped = kx::mapDottedUnitNames(text, &changed);
    if (mapped.count(QLatin1Char('\n')) != text.count(QLatin1Char('\n'))) std::abort();
    if (!changed && mapped != text) std::abort();
    bool again = true;
    if (kx::mapDottedUnitNames(mapped, &again) != mapped || again) std::abort();
    return 0;
}
