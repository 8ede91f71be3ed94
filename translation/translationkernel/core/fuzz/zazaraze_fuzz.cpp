// Fuzz harness of the source tokenizer: the first byte picks the language
// (Pascal, C, plain text) and the search options, the rest is the text.
// Token walks, searches, literals and comments must stay inside the buffer
// and end; the only errors allowed are the tokenizer's own.
#include "translationkernel/PolyxZazaRaze.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void zzfCheck(bool ok)
{
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    QByteArray text(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);
    static const char* const names[] = {"x.pas", "x.c", "x.txt", "x.rc"};
    TZazaRazeer z;
    if (mode & 0x80) z.SetCodePage(932);
    if (!z.InitParser(QString::fromLatin1(names[mode & 3]), (mode & 4) != 0, text.constData())) return 0;
    z.SetShowErrors((mode & 0x40) != 0);
    z.SetSearchInComments((mode & 8) != 0);
    z.SetSearchInQuotes((mode & 16) != 0);
    z.SetSearchInDirectives((mode & 32) != 0);
    const auto inside = [&](const char* p) { return !p || (p >= z.MemStart() && p <= z.MemEnd()); };
    try {
        int guard = 0;
        while (z.NextToken(1, false, false, false) && ++guard < 1000000) zzfCheck(inside(z.TokenLoc()));
        z.RestoreDefaults();
        zzfCheck(inside(z.FindToken({"begin", "end", "\"", "'"}, nullptr, false, false, false)));
        z.RestoreDefaults();
        for (int i = 0; i < 100000 && !z.NextString(false, false, false).isEmpty(); ++i) zzfCheck(inside(z.TokenLoc()));
        z.RestoreDefaults();
        for (int i = 0; i < 100000 && !z.NextComment(i & 1, false, false, false).isEmpty(); ++i)
            zzfCheck(inside(z.TokenLoc()));
        z.RestoreDefaults();
        while (z.NextToken_SkippingComments(1)) zzfCheck(inside(z.TokenLoc()));
        z.RestoreDefaults();
        while (z.NextToken_SkippingPASComments(1)) zzfCheck(inside(z.TokenLoc()));
        z.RestoreDefaults();
        while (z.NextLine(false, false, false)) zzfCheck(inside(z.TokenLoc()));
        z.RestoreDefaults();
        if (z.MemSize() > 2) {
            z.Replace(1, 1, "xyz");
            z.Insert(z.MemSize(), "tail");
            z.Delete(0, 1);
            zzfCheck(z.MemStart()[z.MemSize()] == 0);
        }
    } catch (const EQuoteError&) {
    } catch (const EEmptyString&) {
    } catch (const EInitNotCalled&) {
    }
    return 0;
}
