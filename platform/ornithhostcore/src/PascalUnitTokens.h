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
    kw_and, kw_array, kw_as, kw_asm, kw_begin, kw_case, kw_class, kw_const, kw_constructor, kw_destructor,
    kw_dispinterface, kw_div, kw_do, kw_downto, kw_else, kw_end, kw_except, kw_exports, kw_file, kw_finalization,
    kw_finally, kw_for, kw_function, kw_goto, kw_if, kw_implementation, kw_in, kw_inherited, kw_initialization,
    kw_inline, kw_interface, kw_is, kw_label, kw_library, kw_mod, kw_nil, kw_not, kw_object, kw_of, kw_or,
    kw_packed, kw_procedure, kw_program, kw_property, kw_raise, kw_record, kw_repeat, kw_resourcestring, kw_set,
    kw_shl, kw_shr, kw_string, kw_then, kw_threadvar, kw_to, kw_try, kw_type, kw_unit, kw_until, kw_uses, kw_var,
    kw_while, kw_with, kw_xor,
    // other words
    kw_abstract, kw_automated, kw_constref, kw_default, kw_generic, kw_helper, kw_implements, kw_index,
    kw_nodefault, kw_operator, kw_out, kw_package, kw_private, kw_protected, kw_public, kw_published, kw_read,
    kw_sealed, kw_static, kw_stored, kw_strict, kw_write, kw_name,
    // routine directives (besides those above)
    kw_virtual, kw_override, kw_overload, kw_reintroduce, kw_dynamic, kw_message, kw_stdcall, kw_cdecl,
    kw_pascal, kw_register, kw_safecall, kw_deprecated, kw_platform, kw_experimental, kw_final, kw_dispid,
    kw_forward, kw_external, kw_assembler, kw_export, kw_far, kw_near, kw_varargs, kw_alias, kw_compilerproc,
    kw_internproc, kw_nostackframe, kw_interrupt, kw_local, kw_noreturn, kw_iocheck, kw_winapi, kw_mwpascal,
    kw_unimplemented, kw_hardfloat, kw_softfloat, kw_ms_abi_default, kw_sysv_abi_default, kw_vectorcall,
    kw_enumerator, kw_rtlproc, kw_oldfpccall, kw_cppdecl, kw_syscall, kw_weakexternal, kw_noinline,
    kw_saveregisters,
    kwCount
};

// What a word is besides itself.
enum : uint8_t { kfReserved = 1, kfSection = 2, kfDirective = 4, kfRoutine = 8 };

// The flags of each word (kwNone has none).
extern const std::array<uint8_t, kwCount> kKwFlags;

struct TTok {
    uint32_t Position = 0;  // character offset of the first character
    uint32_t Length = 0;
    int32_t Line = 1;       // 1-based
    uint16_t Kind = ptkEnd; // a TPascalTokenKind or the character of a one-character token
    uint8_t Kw = kwNone;    // an unescaped identifier spelled as one of the words
    uint8_t Escaped = 0;    // an identifier written "&name"
};
static_assert(sizeof(TTok) == 16);

// The code tokens of a text, ending with an end token.  Texts of 4G
// characters or more are read up to there.
class TTokenList {
public:
    explicit TTokenList(const QString& Text);
    ~TTokenList();
    TTokenList(const TTokenList&) = delete;
    TTokenList& operator=(const TTokenList&) = delete;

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
    std::vector<uint32_t> FLineStarts; // by line number, for the lines that hold a token
};

// Reads the tokens as ParsePascalUnit reads the text they came from.
TPasUnit ParseTokens(const TTokenList& Tokens);

} // namespace Pup
