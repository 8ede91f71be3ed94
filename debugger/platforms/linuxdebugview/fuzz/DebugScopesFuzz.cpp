// Fuzz harness: debug symbols as the front end lists them, made into the
// scope tree.  One symbol a line, "F|name|type|file|line" (function),
// "T|..." (type), "V|..." (variable), or an object file "O|path|source,...".
// The tree must keep every method's source beside it and every scope's
// owner.
#include "linuxdebugview/LinuxDebugger.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(const TDebugScope& Scope)
{
    if (Scope.MethodSources.size() != Scope.Members[2].size()) std::abort();
    for (const auto& c : Scope.Classes) {
        if (c->Owner != &Scope || !c->IsBrowsableClass()) std::abort();
        check(*c);
    }
    for (const auto& n : Scope.Namespaces) {
        if (n->Owner != &Scope || n->IsBrowsableClass()) std::abort();
        check(*n);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    TGDBDebugSymbols symbols;
    QList<TGDBObjfileSources> objfiles;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 2) continue;
        if (f[0] == QLatin1String("O")) {
            objfiles.append({f[1], f.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts)});
            continue;
        }
        const TGDBDebugSymbol s{f[1], f.value(2), f.value(3), f.value(4).toInt()};
        if (f[0] == QLatin1String("F")) symbols.Functions << s;
        else if (f[0] == QLatin1String("T")) symbols.Types << s;
        else if (f[0] == QLatin1String("V")) symbols.Variables << s;
    }
    for (const auto& root : DebugScopes(symbols, objfiles)) {
        if (root->Owner) std::abort();
        check(*root);
    }
    return 0;
}
