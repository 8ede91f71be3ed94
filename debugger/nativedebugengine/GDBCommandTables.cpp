// Text tables of the request builder: command texts (the naming rule and
// its exceptions), value-format texts, the engine's register lists and the
// argument quoting of MI requests.
#include "nativedebugengine/GDBCommand.h"

#include <array>
#include <cstring>

namespace {

// Maps command and format enum values to the texts the debugger front end reads. Command texts are
// built once, on first use: each is derived from the spelling of its enum name, then the exception
// table overwrites those the rule gets wrong. Lookups index the tables by enum value, so table
// order must follow enum order, and a value past the end yields an empty string. Argument quoting
// is separate and keeps no state.
#define NDE_MI_NAME(name) #name,
constexpr const char* kNames[] = {NDE_MI_COMMANDS(NDE_MI_NAME)};
#undef NDE_MI_NAME
// Catches a difference in count, not in order; a name belongs to its value only while the enum
// follows the same list.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == MiCommandCount);

// Needed where the naming rule fails: ctEnableDebugHook would give "-enable-debug-hook", and
// ctCLKill would give "-c-l-kill" instead of the console command "kill".
struct Exception {
    TMiCommand Command;
    const char* Text;
};
constexpr Exception kExceptions[] = {
    {ctUnknown, ""},
    {ctDataListXMMRegisterValues, "-data-list-register-values"},
    {ctDataWriteXMMRegisterValues, "-data-write-register-values"},
    {ctEnableDebugHook, "-enable-debughook"},
    {ctCLInfoLineAddress, "info line"},
    {ctCLSetVariable, "set variable"},
    {ctCLSetEnvironment, "set environment"},
    {ctCLKill, "kill"},
    {ctCLHandle, "handle"},
    {ctCLSetTargetEnvironment, "settings set target.env-vars"},
    {ctCLRegisterWrite, "register write"},
    {ctCLSettingsSet, "settings set"},
    {ctCLSettingsShow, "settings show"},
    {ctCLProcessHandle, "process handle"},
};

// "ctBreakInsert" -> "-break-insert": the words after "ct", lower case,
// joined by "-".
QString RuleText(const char* name)
{
    QString out;
    // Each capital starts a word, so the first one after "ct" also yields the leading "-". A run
    // of capitals is split up: "XMM" gives "-x-m-m".
    for (const char* p = name + 2; *p; ++p) {
        if (*p >= 'A' && *p <= 'Z') {
            out += QLatin1Char('-');
            out += QLatin1Char(char(*p - 'A' + 'a'));
        } else {
            out += QLatin1Char(*p);
        }
    }
    return out;
}

const std::array<QString, MiCommandCount>& Texts()
{
    static const std::array<QString, MiCommandCount> texts = [] {
        std::array<QString, MiCommandCount> t;
        for (int i = 0; i < MiCommandCount; ++i) t[i] = RuleText(kNames[i]);
        // Must run after the rule has filled the array, or the rule would overwrite the
        // exceptions.
        for (const auto& e : kExceptions) t[e.Command] = QString::fromLatin1(e.Text);
        return t;
    }();
    return texts;
}

TStringArray Numbered(const char* prefix, int from, int to)
{
    TStringArray out;
    for (int i = from; i <= to; ++i) out << QString::fromLatin1(prefix) + QString::number(i);
    return out;
}

TStringArray Join(std::initializer_list<TStringArray> parts)
{
    TStringArray out;
    for (const auto& p : parts) out += p;
    return out;
}

// Characters that let an argument stand unquoted: anything but blanks,
// control characters, quotes, backslashes and MI's structural characters.
bool IsPlainChar(QChar c)
{
    const char16_t u = c.unicode();
    // 0x20 is the space, so this test also covers tabs and line breaks. Characters above 0x7F
    // count as plain.
    if (u <= 0x20 || u == 0x7F) return false;
    switch (u) {
    case '"':
    case '\\':
    case '\'':
    case '{':
    case '}':
    case '[':
    case ']':
    case ',':
    case '=': return false;
    default: return true;
    }
}

} // namespace

QString MiCommandText(TMiCommand Command)
{
    if (int(Command) >= MiCommandCount) return {};
    return Texts()[Command];
}

QString MiCommandName(TMiCommand Command)
{
    if (int(Command) >= MiCommandCount) return {};
    return QString::fromLatin1(kNames[Command]);
}

// Relies on enum order: ctCLInfoLineAddress must stay the first console command, with no MI
// command placed after it.
bool IsConsoleCommand(TMiCommand Command) { return Command >= ctCLInfoLineAddress && int(Command) < MiCommandCount; }

QString DataValueFormatLetter(TDataValueFormat Format)
{
    static const char* const letters[] = {"x", "o", "t", "d", "r", "N"};
    return int(Format) < 6 ? QString::fromLatin1(letters[Format]) : QString();
}

QString VarFormatName(TDataValueFormat Format)
{
    static const char* const names[] = {"hexadecimal", "octal", "binary", "decimal", "natural", "natural"};
    return int(Format) < 6 ? QString::fromLatin1(names[Format]) : QString();
}

QString PrintValuesText(TPrintValuesFormat Format)
{
    static const char* const texts[] = {"--no-values", "--all-values", "--simple-values"};
    return int(Format) < 3 ? QString::fromLatin1(texts[Format]) : QString();
}

const TStringArray IA32Registers = {"eax", "ebx",    "ecx", "edx", "esi", "edi", "ebp", "esp",
                                    "eip", "eflags", "cs",  "ss",  "ds",  "es",  "gs",  "fs"};
const TStringArray ARM32Registers = Join({Numbered("r", 0, 12), {"sp", "lr", "pc", "cpsr"}});
// Numbering stops at x28 because x29 and x30 appear under their role names, fp and lr.
const TStringArray ARM64Registers = Join({Numbered("x", 0, 28), {"fp", "lr", "sp", "pc", "cpsr"}});
const TStringArray AMD64Registers = Join({{"rax", "rbx", "rcx", "rdx", "rsi", "rdi"},
                                          Numbered("r", 8, 15),
                                          {"rbp", "rsp", "rip", "eflags", "cs", "ss", "ds", "es", "gs", "fs"}});
const TStringArray AMD64FPURegisters =
    Join({Numbered("st", 0, 7), {"fctrl", "fstat", "ftag", "fiseg", "fioff", "foseg", "fooff", "fop"}});
const TStringArray AMD64XMMRegisters = Join({Numbered("xmm", 0, 15), {"mxcsr"}});

const TStringArray& GeneralRegisters(TGDBCPU CPU)
{
    switch (CPU) {
    case gcIA32: return IA32Registers;
    case gcARM32: return ARM32Registers;
    case gcARM64: return ARM64Registers;
    case gcAMD64:
    default: return AMD64Registers;
    }
}

bool XMMRegisterEqual(const TXMMRegValue& A, const TXMMRegValue& B)
{
    // Compares raw bytes, not numbers: 0.0 and -0.0 differ, while two NaNs with the same bits are
    // equal.
    return std::memcmp(A.ByteReg, B.ByteReg, 16) == 0;
}

QString MiQuoted(const QString& Text)
{
    QString out;
    out.reserve(Text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : Text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString MiArgument(const QString& Text)
{
    // An empty argument is sent as a pair of quotes, since it would otherwise vanish from the
    // command.
    if (Text.isEmpty()) return MiQuoted(Text);
    // One character that is not plain gets the whole text quoted: a=b is sent as "a=b", while
    // main.cpp:12 stays unchanged.
    for (QChar c : Text)
        if (!IsPlainChar(c)) return MiQuoted(Text);
    return Text;
}
