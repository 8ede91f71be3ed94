// The declaration parser's token list (see PascalUnitTokens.h): the words'
// table, the lookup by the scanner's case-blind hash, and the per-thread
// storage used again from parse to parse.
#include "PascalUnitTokens.h"

#include <array>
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
    {u"and", R}, {u"array", R}, {u"as", R}, {u"asm", R | S}, {u"begin", R | S}, {u"case", R}, {u"class", R | S},
    {u"const", R | S}, {u"constructor", R | S | P}, {u"destructor", R | S | P}, {u"dispinterface", R}, {u"div", R},
    {u"do", R}, {u"downto", R}, {u"else", R}, {u"end", R | S}, {u"except", R}, {u"exports", R | S}, {u"file", R},
    {u"finalization", R | S}, {u"finally", R}, {u"for", R}, {u"function", R | S | P}, {u"goto", R}, {u"if", R},
    {u"implementation", R | S}, {u"in", R}, {u"inherited", R}, {u"initialization", R | S}, {u"inline", R | D},
    {u"interface", R | S}, {u"is", R}, {u"label", R | S}, {u"library", R | D}, {u"mod", R}, {u"nil", R},
    {u"not", R}, {u"object", R}, {u"of", R}, {u"or", R}, {u"packed", R}, {u"procedure", R | S | P},
    {u"program", R}, {u"property", R}, {u"raise", R}, {u"record", R}, {u"repeat", R},
    {u"resourcestring", R | S}, {u"set", R}, {u"shl", R}, {u"shr", R}, {u"string", R}, {u"then", R},
    {u"threadvar", R | S}, {u"to", R}, {u"try", R}, {u"type", R | S}, {u"unit", R}, {u"until", R},
    {u"uses", R | S}, {u"var", R | S}, {u"while", R}, {u"with", R}, {u"xor", R},
    {u"abstract", D}, {u"automated", 0}, {u"constref", 0}, {u"default", 0}, {u"generic", 0}, {u"helper", 0},
    {u"implements", 0}, {u"index", 0}, {u"nodefault", D}, {u"operator", S | P}, {u"out", 0}, {u"package", 0},
    {u"private", 0}, {u"protected", 0}, {u"public", D}, {u"published", 0}, {u"read", 0}, {u"sealed", 0},
    {u"static", D}, {u"stored", 0}, {u"strict", 0}, {u"write", 0}, {u"name", 0},
    {u"virtual", D}, {u"override", D}, {u"overload", D}, {u"reintroduce", D}, {u"dynamic", D}, {u"message", D},
    {u"stdcall", D}, {u"cdecl", D}, {u"pascal", D}, {u"register", D}, {u"safecall", D}, {u"deprecated", D},
    {u"platform", D}, {u"experimental", D}, {u"final", D}, {u"dispid", D}, {u"forward", D}, {u"external", D},
    {u"assembler", D}, {u"export", D}, {u"far", D}, {u"near", D}, {u"varargs", D}, {u"alias", D},
    {u"compilerproc", D}, {u"internproc", D}, {u"nostackframe", D}, {u"interrupt", D}, {u"local", D},
    {u"noreturn", D}, {u"iocheck", D}, {u"winapi", D}, {u"mwpascal", D}, {u"unimplemented", D}, {u"hardfloat", D},
    {u"softfloat", D}, {u"ms_abi_default", D}, {u"sysv_abi_default", D}, {u"vectorcall", D}, {u"enumerator", D},
    {u"rtlproc", D}, {u"oldfpccall", D}, {u"cppdecl", D}, {u"syscall", D}, {u"weakexternal", D}, {u"noinline", D},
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
            if (Hashes[kw] == Hash && Texts[kw].size() == Word.size() && Word.compare(Texts[kw], Qt::CaseInsensitive) == 0)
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

TTokenList::TTokenList(const QString& Text)
    : FText(Text.size() < qsizetype(UINT32_MAX) ? Text : Text.left(qsizetype(UINT32_MAX) - 1))
{
    if (!tPutFree.empty()) {
        FToks = tPutFree.back().release();
        tPutFree.pop_back();
        FToks->clear();
    } else
        FToks = new std::vector<TTok>;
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
        TTok k;
        k.Position = uint32_t(t.Position);
        k.Length = uint32_t(t.Length);
        k.Line = t.Line;
        k.Kind = uint16_t(t.Kind);
        k.Escaped = t.Escaped;
        if (t.Kind == ptkIdentifier && !t.Escaped && t.Length <= 16)
            k.Kw = table.Find(QStringView(FText).mid(t.Position, t.Length), t.Hash);
        if (t.Line != line) {
            line = t.Line;
            if (FLineStarts.size() <= size_t(line)) FLineStarts.resize(size_t(line) + 1 + FLineStarts.size() / 2);
            FLineStarts[size_t(line)] = uint32_t(t.Position - t.Column);
        }
        FToks->push_back(k);
        if (t.Kind == ptkEnd) break;
    }
}

TTokenList::~TTokenList()
{
    // Kept for the next list of the thread (so a thread holds about twice
    // the largest text it read, in at most a few lists).
    if (tPutFree.size() >= 4) {
        delete FToks;
        return;
    }
    tPutFree.emplace_back(FToks);
}

} // namespace Pup
