// Fuzz harness of the Pascal declaration parser: any bytes (read as UTF-8)
// parse to an end, and every position the model holds lies inside the text,
// with each span's end at or after its start.
#include "ornithhostcore/PascalUnit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

qsizetype ufzSize = 0;

void ufzCheck(const TPasPos& P)
{
    if (P.IsValid() && (P.Offset > ufzSize || P.Line < 1 || P.Column < 0)) std::abort();
}

void ufzCheck(const TPasSpan& S)
{
    ufzCheck(S.Start);
    ufzCheck(S.End);
    if (S.IsValid() && S.End.Offset < S.Start.Offset) std::abort();
}

void ufzCheck(const TPasRoutine& R)
{
    ufzCheck(R.Span);
    ufzCheck(R.ParamsSpan);
    ufzCheck(R.ResultSpan);
    ufzCheck(R.Body);
    if (R.HasBody && !R.Body.Start.IsValid()) std::abort();
    for (const TPasRoutine& n : R.Nested) ufzCheck(n);
}

void ufzCheck(const TPasType& T)
{
    ufzCheck(T.Span);
    for (const TPasRoutine& r : T.Methods) ufzCheck(r);
    for (const TPasProperty& p : T.Properties) ufzCheck(p.Span);
    for (const TPasField& f : T.Fields) ufzCheck(f.Span);
    for (const TPasType& n : T.NestedTypes) ufzCheck(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    ufzSize = text.size();
    const TPasUnit u = ParsePascalUnit(text);
    ufzCheck(u.NameSpan);
    ufzCheck(u.InterfaceUses.Span);
    ufzCheck(u.ImplementationUses.Span);
    ufzCheck(u.MainBlock);
    for (const TPasType& t : u.Types) ufzCheck(t);
    for (const TPasRoutine& r : u.Routines) ufzCheck(r);
    return 0;
}
