// Fuzz harness of the Code Explorer's unit symbols: any bytes (read as
// UTF-8) give a symbol tree whose positions lie inside the text, whose
// overload lists hold their own symbol, and whose method headers are made.
#include "ornithhostcore/PascalUnitSymbols.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const auto unit = Symbols::BuildUnitSymbols(text);
    for (const Symbols::TProcSymbol* p : unit->AllRoutines) {
        for (qsizetype at : {p->DeclStart, p->DeclEnd, p->ImplStart, p->ImplEnd, p->CodePos})
            if (at > text.size()) std::abort();
        if (p->ImplStart >= 0 && p->ImplEnd < p->ImplStart) std::abort();
        if (!p->OverloadList.isEmpty() && !p->OverloadList.contains(const_cast<Symbols::TProcSymbol*>(p))) std::abort();
        (void)Symbols::MethodHeader(*p);
    }
    for (Parsernodes::TBaseSymbol* v : unit->Variables)
        if (v->Offset < 0 || v->Offset >= text.size()) std::abort();
    return 0;
}
