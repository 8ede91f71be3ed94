// The declaration parser's token list (private to the library): the code
// tokens of a text (directives and comments left out) in 16 bytes each, with
// the words the parser asks about already told apart, so that a keyword test
// is one comparison.  The list's storage is kept per thread and used again by
// the next parse.
#pragma once

#include "ornithhostcore/PascalScanner.h"
#include "ornithhostcore/PascalUnit.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

namespace Pup {

// The words the parser and the symbol reader look for.  Keep in the order of
// the table in PascalUnitTokens.cpp.
enum TKw : uint8_t {
    kwNone,
    // reserved words
    kw_and,
    kw_array,
    kw_as,
    kw_asm,
    kw_begin,
    kw_case,
    kw_class,
    kw_const,
    kw_constructor,
    kw_destructor,
    kw_dispinterface,
    kw_div,
    kw_do,
    kw_downto,
    kw_else,
    kw_end,
    kw_except,
    kw_exports,
    kw_file,
    kw_finalization,
    kw_finally,
    kw_for,
    kw_function,
    kw_goto,
    kw_if,
    kw_implementation,
    kw_in,
    kw_inherited,
    kw_initialization,
    kw_inline,
    kw_interface,
    kw_is,
    kw_label,
    kw_library,
    kw_mod,
    kw_nil,
    kw_not,
    kw_object,
    kw_of,
    kw_or,
    kw_packed,
    kw_procedure,
    kw_program,
    kw_property,
    kw_raise,
    kw_record,
    kw_repeat,
    kw_resourcestring,
    kw_set,
    kw_shl,
    kw_shr,
    kw_string,
    kw_then,
    kw_threadvar,
    kw_to,
    kw_try,
    kw_type,
    kw_unit,
    kw_until,
    kw_uses,
    kw_var,
    kw_while,
    kw_with,
    kw_xor,
    // other words
    kw_abstract,
    kw_automated,
    kw_constref,
    kw_default,
    kw_generic,
    kw_helper,
    kw_implements,
    kw_index,
    kw_nodefault,
    kw_operator,
    kw_out,
    kw_package,
    kw_private,
    kw_protected,
    kw_public,
    kw_published,
    kw_read,
    kw_sealed,
    kw_static,
    kw_stored,
    kw_strict,
    kw_write,
    kw_name,
    // routine directives (besides those above)
    kw_virtual,
    kw_override,
    kw_overload,
    kw_reintroduce,
    kw_dynamic,
    kw_message,
    kw_stdcall,
    kw_cdecl,
    kw_pascal,
    kw_register,
    kw_safecall,
    kw_deprecated,
    kw_platform,
    kw_experimental,
    kw_final,
    kw_dispid,
    kw_forward,
    kw_external,
    kw_assembler,
    kw_export,
    kw_far,
    kw_near,
    kw_varargs,
    kw_alias,
    kw_compilerproc,
    kw_internproc,
    kw_nostackframe,
    kw_interrupt,
    kw_local,
    kw_noreturn,
    kw_iocheck,
    kw_winapi,
    kw_mwpascal,
    kw_unimplemented,
    kw_hardfloat,
    kw_softfloat,
    kw_ms_abi_default,
    kw_sysv_abi_default,
    kw_vectorcall,
    kw_enumerator,
    kw_rtlproc,
    kw_oldfpccall,
    kw_cppdecl,
    kw_syscall,
    kw_weakexternal,
    kw_noinline,
    kw_saveregisters,
    kwCount
};

// What a word is besides itself.
enum : uint8_t { kfReserved = 1, kfSection = 2, kfDirective = 4, kfRoutine = 8 };

// The flags of each word (kwNone has none).
extern const std::array<uint8_t, kwCount> kKwFlags;

struct TTok {
    uint32_t Position = 0; // character offset of the first character
    uint32_t Length = 0;
    int32_t Line = 1;       // 1-based
    uint16_t Kind = ptkEnd; // a TPascalTokenKind or the character of a one-character token
    uint8_t Kw = kwNone;    // an unescaped identifier spelled as one of the words
    uint8_t Escaped = 0;    // an identifier written "&name"
};
static_assert(sizeof(TTok) == 16);

// What an update of a token list to a new text changed.  The characters
// [From, OldTo) of the old text became [From, NewTo) of the new one.  The
// tokens before First are the same in both lists, at the same places; the
// old tokens from OldSync on are the new ones from NewSync on, moved by
// Delta characters and LineDelta lines (and by ColumnDelta columns on the
// old line SyncLine, where the moved tokens start).
struct TTokenEdit {
    bool Changed = false;
    qsizetype From = 0, OldTo = 0, NewTo = 0, Delta = 0;
    int LineDelta = 0, ColumnDelta = 0, SyncLine = 0;
    size_t First = 0, OldSync = 0, NewSync = 0;
    // The end of the last token before First (-1 without one) and the old
    // start of token OldSync.
    qsizetype PrefixEnd = -1, OldSuffixStart = 0;
    // From the start of the first changed token to the end of the last one,
    // in the old and in the new text (-1: no such token).
    qsizetype OldTokFrom = -1, OldTokTo = -1, NewTokFrom = -1, NewTokTo = -1;

    // An old place (a token's start or end) in the new text: kept before
    // the changed tokens, moved after them; -2 among them (and for every
    // place when the two sides touch, so that a place could be either).
    qsizetype Map(qsizetype Offset) const
    {
        if (Offset < 0) return Offset;
        if (PrefixEnd >= OldSuffixStart) return -2;
        if (Offset <= PrefixEnd) return Offset;
        if (Offset >= OldSuffixStart) return Offset + Delta;
        return -2;
    }
    int MapLine(int Line, qsizetype Offset) const { return Offset >= OldSuffixStart ? Line + LineDelta : Line; }
    // Moves a place of a moved token (or of what was read from them).
    void Move(TPasPos& P) const
    {
        if (!P.IsValid()) return;
        if (P.Line == SyncLine) P.Column += ColumnDelta;
        P.Offset += Delta;
        P.Line += LineDelta;
    }
    bool MovesNothing() const { return Delta == 0 && LineDelta == 0 && ColumnDelta == 0; }
};

// The code tokens of a text, ending with an end token.  Texts of 4G
// characters or more are read up to there.
class TTokenList {
public:
    // A list kept beyond the parse (Pooled false) has storage of its own,
    // never handed back to the thread's (which may be gone when it goes).
    explicit TTokenList(const QString& Text, bool Pooled = true);
    ~TTokenList();
    TTokenList(const TTokenList&) = delete;
    TTokenList& operator=(const TTokenList&) = delete;

    // Becomes the list of NewText, scanning again only from shortly before
    // the first changed character to where the old tokens resume; false
    // (the list unusable) when NewText is too long.
    bool Update(const QString& NewText, TTokenEdit& Edit);

    size_t size() const { return FToks->size(); }
    const TTok& operator[](size_t I) const { return (*FToks)[I]; }
    const TTok& back() const { return FToks->back(); }
    // The column (0-based) of a token: its offset from the start of its line.
    int Column(const TTok& T) const { return int(T.Position - FLineStarts[size_t(T.Line)]); }
    QStringView TokenText(const TTok& T) const { return QStringView(FText).mid(T.Position, T.Length); }
    const QString& Text() const { return FText; }

private:
    QString FText;
    std::vector<TTok>* FToks;
    bool FPooled;
    std::vector<uint32_t> FLineStarts; // by line number, for the lines that hold a token
};

// Where the parser can take up its work again: at each step of the unit's
// own loop and at each declaration of a type section of the unit (not of
// a class or a routine), with what it had read by then.
enum : uint8_t { cpUnit = 0, cpTypes = 1 };
struct TCheckpoint {
    uint32_t Tok = 0;
    uint8_t Mode = cpUnit;
    uint8_t InImplementation = 0;
    uint32_t Types = 0, Routines = 0;
    int32_t Unclosed = 0;
    uint32_t Head = 0; // the unit's parts read outside its lists by then (an index into Heads)
};
// The parts of the unit read outside its lists: the uses clauses, the
// section starts, the main block and the final "end" (a unit without
// types and routines); a new one each time one of them was read.
inline constexpr int kHeadParts = 8;
struct TParseTrail {
    std::vector<TCheckpoint> Points;
    std::vector<TPasUnit> Heads;
};

// Reads the tokens as ParsePascalUnit reads the text they came from; with
// a trail, records where the parse can be taken up.
TPasUnit ParseTokens(const TTokenList& Tokens, TParseTrail* Trail = nullptr);

// The parse of Tokens when Edit changed no token, only moved the later
// ones (white space or comments edited between two tokens that stay
// apart): Old with its later places moved.  False when Edit is no such edit.
bool MoveParse(const TTokenEdit& Edit, const TPasUnit& Old, const TParseTrail& OldTrail, TPasUnit& New,
               TParseTrail& NewTrail);

// What a parse taken up again read anew: the items [From, OldEnd) of the
// old lists became [From, NewEnd) of the new ones; those before are the old
// ones, those after the old ones moved.
struct TReparse {
    qsizetype FromTypes = 0, OldTypesEnd = 0, NewTypesEnd = 0;
    qsizetype FromRoutines = 0, OldRoutinesEnd = 0, NewRoutinesEnd = 0;
};
// The parse of Tokens (updated by Edit from the tokens Old was read from,
// with OldTrail): from the last place of the trail before the first changed
// token to the first one after the edit where the old parse was in the same
// state; the rest is the old parse moved.  Answers the same as
// ParseTokens(Tokens); false when the trail cannot be taken up there.
bool Reparse(const TTokenList& Tokens, const TTokenEdit& Edit, const TPasUnit& Old, const TParseTrail& OldTrail,
             TPasUnit& New, TParseTrail& NewTrail, TReparse& Info);

} // namespace Pup
