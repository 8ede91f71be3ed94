// Fuzz harness of the compiler stand-in's symbols: the first line is a
// compiler command line (its " -U" folders read back, and a folder
// appended to it comes back unchanged); the rest is a unit read through
// " -U" and walked: every member's flags, type and result symbols, type
// codes, object types and ancestors, and each name found again.  Nothing
// may crash or hang (type and ancestor cycles are bounded).
#include "ornithhostcore/PascalSymbolCompiler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static QTemporaryDir dir;
    if (!dir.isValid()) return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const qsizetype nl = input.indexOf(u'\n');
    const QString line = nl < 0 ? input : input.left(nl);
    const QString unit = nl < 0 ? QString() : input.mid(nl + 1);

    (void)UnitFoldersOfCommandLine(line);
    const QString folder = line.left(64);
    if (!folder.isEmpty() && UnitFoldersOfCommandLine(AppendUnitFolder(QString(), folder)) != QStringList{folder})
        std::abort();

    {
        QFile f(dir.filePath(QStringLiteral("Fuzzed.pas")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(unit.toUtf8());
    }
    IPtr<TPasSymbolCompiler> c(new TPasSymbolCompiler);
    PSymbol scope = c->LoadUnit(AppendUnitFolder(line, dir.path()), QString(), QStringLiteral("Fuzzed"));
    if (!scope) return 0;
    auto list = std::make_unique<TSymList>();
    QList<PSymbol> work{scope};
    for (int steps = 0; !work.isEmpty() && steps < 4096; ++steps) {
        PSymbol s = work.takeFirst();
        (void)c->GetSymbolFlags(s);
        (void)c->GetTypeCode(s);
        (void)c->GetTypeSymbol(s);
        (void)c->GetResultType(s);
        (void)c->GetObjectType(s, 0);
        (void)c->GetObjectType(s, otAncestor);
        QString text;
        c->GetSymbolText(s, text, stQualified);
        if (!s->Name.isEmpty() && !c->FindSymbol(s->Name.toUtf8().constData(), s->Owner ? s->Owner : s, 0)
            && (s->Flags & sfClassMask) != pscParameter && s != scope)
            std::abort();
        const int n = c->GetSymbols(s, 0, list.get());
        for (int i = 0; i < n; ++i) work << (*list)[i];
    }
    return 0;
}
