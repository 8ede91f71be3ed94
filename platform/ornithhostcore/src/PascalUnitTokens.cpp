// The declaration parser's token list (see PascalUnitTokens.h): the words'
// table, the lookup by the scanner's case-blind hash, and the per-thread
// storage used again from parse to parse.
#include "PascalUnitTokens.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace Pup {

namespace {

struct PutWord {
    const char16_t* Text;
    uint8_t Flags;
};

constexpr uint8_t R = kfReserved, S = kfSection, D = kfDirective, P = kfRoutine;

// In the order of TKw, from kw_and.
constexpr PutWord kPutWords[] = {
    {u"and", R},
    {u"array", R},
    {u"as", R},
    {u"asm", R | S},
    {u"begin", R | S},
    {u"case", R},
    {u"class", R | S},
    {u"const", R | S},
    {u"constructor", R | S | P},
    {u"destructor", R | S | P},
    {u"dispinterface", R},
    {u"div", R},
    {u"do", R},
    {u"downto", R},
    {u"else", R},
    {u"end", R | S},
    {u"except", R},
    {u"exports", R | S},
    {u"file", R},
    {u"finalization", R | S},
    {u"finally", R},
    {u"for", R},
    {u"function", R | S | P},
    {u"goto", R},
    {u"if", R},
    {u"implementation", R | S},
    {u"in", R},
    {u"inherited", R},
    {u"initialization", R | S},
    {u"inline", R | D},
    {u"interface", R | S},
    {u"is", R},
    {u"label", R | S},
    {u"library", R | D},
    {u"mod", R},
    {u"nil", R},
    {u"not", R},
    {u"object", R},
    {u"of", R},
    {u"or", R},
    {u"packed", R},
    {u"procedure", R | S | P},
    {u"program", R},
    {u"property", R},
    {u"raise", R},
    {u"record", R},
    {u"repeat", R},
    {u"resourcestring", R | S},
    {u"set", R},
    {u"shl", R},
    {u"shr", R},
    {u"string", R},
    {u"then", R},
    {u"threadvar", R | S},
    {u"to", R},
    {u"try", R},
    {u"type", R | S},
    {u"unit", R},
    {u"until", R},
    {u"uses", R | S},
    {u"var", R | S},
    {u"while", R},
    {u"with", R},
    {u"xor", R},
    {u"abstract", D},
    {u"automated", 0},
    {u"constref", 0},
    {u"default", 0},
    {u"generic", 0},
    {u"helper", 0},
    {u"implements", 0},
    {u"index", 0},
    {u"nodefault", D},
    {u"operator", S | P},
    {u"out", 0},
    {u"package", 0},
    {u"private", 0},
    {u"protected", 0},
    {u"public", D},
    {u"published", 0},
    {u"read", 0},
    {u"sealed", 0},
    {u"static", D},
    {u"stored", 0},
    {u"strict", 0},
    {u"write", 0},
    {u"name", 0},
    {u"virtual", D},
    {u"override", D},
    {u"overload", D},
    {u"reintroduce", D},
    {u"dynamic", D},
    {u"message", D},
    {u"stdcall", D},
    {u"cdecl", D},
    {u"pascal", D},
    {u"register", D},
    {u"safecall", D},
    {u"deprecated", D},
    {u"platform", D},
    {u"experimental", D},
    {u"final", D},
    {u"dispid", D},
    {u"forward", D},
    {u"external", D},
    {u"assembler", D},
    {u"export", D},
    {u"far", D},
    {u"near", D},
    {u"varargs", D},
    {u"alias", D},
    {u"compilerproc", D},
    {u"internproc", D},
    {u"nostackframe", D},
    {u"interrupt", D},
    {u"local", D},
    {u"noreturn", D},
    {u"iocheck", D},
    {u"winapi", D},
    {u"mwpascal", D},
    {u"unimplemented", D},
    {u"hardfloat", D},
    {u"softfloat", D},
    {u"ms_abi_default", D},
    {u"sysv_abi_default", D},
    {u"vectorcall", D},
    {u"enumerator", D},
    {u"rtlproc", D},
    {u"oldfpccall", D},
    {u"cppdecl", D},
    {u"syscall", D},
    {u"weakexternal", D},
    {u"noinline", D},
    {u"saveregisters", D},
};
static_assert(std::size(kPutWords) + 1 == kwCount, "the words' table and TKw differ");

constexpr size_t kPutSlots = 1024; // a power of two, well above the number of words

// The words by hash: open addressing, a slot holds a TKw (kwNone: free).
struct PutTable {
    std::array<uint8_t, kPutSlots> Slots{};
    std::array<uint32_t, kwCount> Hashes{};
    std::array<QStringView, kwCount> Texts{};
    PutTable()
    {
        for (size_t i = 0; i < std::size(kPutWords); ++i) {
            const uint8_t kw = uint8_t(i + 1);
            Texts[kw] = QStringView(kPutWords[i].Text);
            Hashes[kw] = TPascalScanner::HashOf(Texts[kw]);
            size_t s = Hashes[kw] & (kPutSlots - 1);
            while (Slots[s] != kwNone) s = (s + 1) & (kPutSlots - 1);
            Slots[s] = kw;
        }
    }
    uint8_t Find(QStringView Word, uint32_t Hash) const
    {
        for (size_t s = Hash & (kPutSlots - 1); Slots[s] != kwNone; s = (s + 1) & (kPutSlots - 1)) {
            const uint8_t kw = Slots[s];
            // As TPascalScanner::IsKeyword compares: length, hash, then the text without regard to case.
            if (Hashes[kw] == Hash && Texts[kw].size() == Word.size()
                && Word.compare(Texts[kw], Qt::CaseInsensitive) == 0)
                return kw;
        }
        return kwNone;
    }
};

const PutTable& putTable()
{
    static const PutTable table;
    return table;
}

// One scanned token as the list keeps it, keyword looked up.
TTok putToken(const TPascalToken& t, const PutTable& table, const QString& text)
{
    TTok k;
    k.Position = uint32_t(t.Position);
    k.Length = uint32_t(t.Length);
    k.Line = t.Line;
    k.Kind = uint16_t(t.Kind);
    k.Escaped = t.Escaped;
    if (t.Kind == ptkIdentifier && !t.Escaped && t.Length <= 16)
        k.Kw = table.Find(QStringView(text).mid(t.Position, t.Length), t.Hash);
    return k;
}

// Token storage handed back by finished lists, kept for the next parse on the thread.
thread_local std::vector<std::unique_ptr<std::vector<TTok>>> tPutFree;

} // namespace

constexpr std::array<uint8_t, kwCount> putFlags()
{
    std::array<uint8_t, kwCount> f{};
    for (size_t i = 0; i < std::size(kPutWords); ++i) f[i + 1] = kPutWords[i].Flags;
    return f;
}

const std::array<uint8_t, kwCount> kKwFlags = putFlags();

TTokenList::TTokenList(const QString& Text, bool Pooled)
    : FText(Text.size() < qsizetype(UINT32_MAX) ? Text : Text.left(qsizetype(UINT32_MAX) - 1)), FPooled(Pooled)
{
    if (FPooled && !tPutFree.empty()) {
        FToks = tPutFree.back().release();
        tPutFree.pop_back();
        FToks->clear();
    } else FToks = new std::vector<TTok>;
    // About one token per four to six characters in Pascal source: one
    // allocation in most texts (none when a list as long came before).
    const size_t expect = size_t(FText.size() / 4) + 16;
    if (FToks->capacity() < expect) FToks->reserve(expect);
    const PutTable& table = putTable();
    TPascalScanner scanner(FText);
    int32_t line = 0;
    for (;;) {
        const TPascalToken& t = scanner.Next();
        if (t.Kind == ptkDirective) continue;
        const TTok k = putToken(t, table, FText);
        if (t.Line != line) {
            line = t.Line;
            if (FLineStarts.size() <= size_t(line)) FLineStarts.resize(size_t(line) + 1 + FLineStarts.size() / 2);
            FLineStarts[size_t(line)] = uint32_t(t.Position - t.Column);
        }
        FToks->push_back(k);
        if (t.Kind == ptkEnd) break;
    }
}

namespace {

// The length of the common start of two texts (compared in blocks first).
qsizetype putCommonStart(const QChar* A, const QChar* B, qsizetype N)
{
    qsizetype i = 0;
    while (i + 256 <= N && std::memcmp(A + i, B + i, 256 * sizeof(QChar)) == 0) i += 256;
    while (i < N && A[i] == B[i]) ++i;
    return i;
}

// The length of the common end of two texts of lengths NA and NB, at most N.
qsizetype putCommonEnd(const QChar* A, qsizetype NA, const QChar* B, qsizetype NB, qsizetype N)
{
    qsizetype i = 0;
    while (i + 256 <= N && std::memcmp(A + NA - i - 256, B + NB - i - 256, 256 * sizeof(QChar)) == 0) i += 256;
    while (i < N && A[NA - 1 - i] == B[NB - 1 - i]) ++i;
    return i;
}

// The same token in two texts: same place, kind and characters.
bool putSame(const TTok& A, const QString& TextA, const TTok& B, const QString& TextB)
{
    return A.Position == B.Position && A.Length == B.Length && A.Line == B.Line && A.Kind == B.Kind && A.Kw == B.Kw
           && A.Escaped == B.Escaped
           && QStringView(TextA).mid(A.Position, A.Length) == QStringView(TextB).mid(B.Position, B.Length);
}

} // namespace

bool TTokenList::Update(const QString& NewText, TTokenEdit& E)
{
    E = TTokenEdit();
    if (NewText.size() >= qsizetype(UINT32_MAX) || FText.size() >= qsizetype(UINT32_MAX) - 1) return false;
    std::vector<TTok>& toks = *FToks;
    const QString oldText = FText;
    const qsizetype n0 = oldText.size(), n1 = NewText.size();
    const qsizetype p = putCommonStart(oldText.constData(), NewText.constData(), std::min(n0, n1));
    const qsizetype s = putCommonEnd(oldText.constData(), n0, NewText.constData(), n1, std::min(n0, n1) - p);
    FText = NewText;
    const size_t last = toks.size() - 1; // the end token
    E.From = p;
    E.OldTo = n0 - s;
    E.NewTo = n1 - s;
    E.Delta = n1 - n0;
    if (p == n0 && p == n1) {
        // Nothing changed: every place stays.
        E.First = E.OldSync = E.NewSync = last + 1;
        E.PrefixEnd = n0;
        E.OldSuffixStart = n0 + 1;
        E.SyncLine = toks[last].Line + 1;
        return true;
    }
    E.Changed = true;
    // Scanning starts at the last token that neither the change nor the
    // scanner's look ahead (two characters past a token) reaches.
    const size_t kept =
        size_t(std::partition_point(toks.begin(), toks.begin() + qsizetype(last),
                                    [&](const TTok& t) { return qsizetype(t.Position) + qsizetype(t.Length) + 2 < p; })
               - toks.begin());
    const size_t i0 = kept > 0 ? kept - 1 : 0;
    qsizetype from = 0, lineStart = 0;
    int line = 1;
    if (kept > 0) {
        from = qsizetype(toks[i0].Position) - toks[i0].Escaped;
        line = toks[i0].Line;
        lineStart = FLineStarts[size_t(line)];
    }
    const PutTable& table = putTable();
    TPascalScanner scanner(FText);
    scanner.StartAt(from, line, lineStart);
    std::vector<TTok> mid;
    std::vector<std::pair<int32_t, uint32_t>> midLines;
    size_t o = i0;
    size_t oldSync = SIZE_MAX;
    uint32_t syncLineStart = 0;
    for (;;) {
        const TPascalToken& t = scanner.Next();
        if (t.Kind == ptkDirective) continue;
        const qsizetype start = t.Position - (t.Escaped ? 1 : 0);
        if (start >= E.NewTo) {
            // The old token that starts where this one does, past the change:
            // from there on both scans read the same text alike.
            const qsizetype want = start - E.Delta;
            while (o < last && qsizetype(toks[o].Position) - toks[o].Escaped < want) ++o;
            const TTok& ot = toks[o];
            if (qsizetype(ot.Position) - ot.Escaped == want && ot.Kind == uint16_t(t.Kind)
                && ot.Length == uint32_t(t.Length) && bool(ot.Escaped) == t.Escaped) {
                oldSync = o;
                E.SyncLine = ot.Line;
                E.LineDelta = t.Line - ot.Line;
                E.ColumnDelta = t.Column - int(ot.Position - FLineStarts[size_t(ot.Line)]);
                syncLineStart = uint32_t(t.Position - t.Column);
                break;
            }
        }
        if (t.Kind == ptkEnd) return false; // cannot happen: the end tokens meet
        const TTok k = putToken(t, table, FText);
        if (midLines.empty() || midLines.back().first != t.Line)
            midLines.emplace_back(t.Line, uint32_t(t.Position - t.Column));
        mid.push_back(k);
    }
    const size_t oldMid = oldSync - i0, newMid = mid.size();
    size_t first = i0;
    while (first - i0 < std::min(oldMid, newMid) && putSame(toks[first], oldText, mid[first - i0], FText)) ++first;
    E.First = first;
    E.OldSync = oldSync;
    E.NewSync = i0 + newMid;
    E.PrefixEnd = first > 0 ? qsizetype(toks[first - 1].Position + toks[first - 1].Length) : -1;
    E.OldSuffixStart = qsizetype(toks[oldSync].Position);
    if (first < oldSync) {
        E.OldTokFrom = toks[first].Position;
        E.OldTokTo = qsizetype(toks[oldSync - 1].Position + toks[oldSync - 1].Length);
    }
    if (first < E.NewSync) {
        E.NewTokFrom = mid[first - i0].Position;
        E.NewTokTo = qsizetype(mid.back().Position + mid.back().Length);
    }
    const int oldLastLine = toks[last].Line;
    // The tokens: the new middle in place of the old one, the rest moved.
    if (newMid > oldMid) toks.insert(toks.begin() + qsizetype(oldSync), newMid - oldMid, TTok());
    else if (newMid < oldMid) toks.erase(toks.begin() + qsizetype(i0 + newMid), toks.begin() + qsizetype(oldSync));
    std::copy(mid.begin(), mid.end(), toks.begin() + qsizetype(i0));
    if (E.Delta != 0 || E.LineDelta != 0)
        for (size_t i = i0 + newMid; i < toks.size(); ++i) {
            toks[i].Position = uint32_t(qsizetype(toks[i].Position) + E.Delta);
            toks[i].Line += E.LineDelta;
        }
    // The line starts: those of the moved lines moved, the middle's anew.
    const int newLastLine = oldLastLine + E.LineDelta;
    if (FLineStarts.size() <= size_t(newLastLine)) FLineStarts.resize(size_t(newLastLine) + 1);
    if (E.LineDelta > 0)
        for (int l = oldLastLine; l > E.SyncLine; --l)
            FLineStarts[size_t(l + E.LineDelta)] = uint32_t(FLineStarts[size_t(l)] + E.Delta);
    else if (E.LineDelta < 0 || E.Delta != 0)
        for (int l = E.SyncLine + 1; l <= oldLastLine; ++l)
            FLineStarts[size_t(l + E.LineDelta)] = uint32_t(FLineStarts[size_t(l)] + E.Delta);
    FLineStarts[size_t(E.SyncLine + E.LineDelta)] = syncLineStart;
    for (const auto& [l, st] : midLines) FLineStarts[size_t(l)] = st;
    return true;
}

TTokenList::~TTokenList()
{
    // Kept for the next list of the thread (so a thread holds about twice
    // the largest text it read, in at most a few lists).
    if (!FPooled || tPutFree.size() >= 4) {
        delete FToks;
        return;
    }
    tPutFree.emplace_back(FToks);
}

} // namespace Pup
