// Readers of variable-object, evaluation, memory, disassembly and register
// results, and the register-name mapping.
#include "GDBResult.h"

#include <cstring>

#include <algorithm>

namespace {
// Limits upwards only: 12000 becomes 5000, while the -1 of a missing count passes through and
// still means unknown.
std::int32_t CapChildren(std::int32_t n) { return std::min(n, MaxChildrenCount); }

// A 64-bit value: hex with "0x", or decimal (signed or unsigned); 0 when
// the text is not a number.
std::uint64_t ParseValue64(const QString& Text)
{
    const QString t = Text.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Digits that are not hexadecimal, or more than 64 bits of them, clear ok and give 0,
        // which the caller cannot tell from a real zero.
        const std::uint64_t v = t.mid(2).toULongLong(&ok, 16);
        return ok ? v : 0;
    }
    // Unsigned first, so that values above the signed range are read whole. Qt refuses a minus
    // sign here, and "-1" goes on to the signed reading, which gives all 64 bits set.
    const std::uint64_t u = t.toULongLong(&ok, 10);
    if (ok) return u;
    const std::int64_t s = t.toLongLong(&ok, 10);
    return ok ? std::uint64_t(s) : 0;
}

// Answers -1 for anything but a hexadecimal digit; callers test for it before they combine
// nibbles.
int HexNibble(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// A register value of at most Count bytes, as "0x" and hexadecimal digits
// (leading zeros allowed) or, for a vector register, the tuple's "uint128"
// field; Bytes low first.  False, with Bytes zero, for anything else.
bool ParseWideValue(QStringView t, std::uint8_t* Bytes, int Count)
{
    // Zeroed first for two reasons: an early false leaves Bytes zero, and the digits below are
    // added with |=.
    std::memset(Bytes, 0, Count);
    t = t.trimmed();
    if (t.startsWith(u'{')) {
        // The marker is ten characters long, hence the + 10. From "{v2 = 5, uint128 = 0x1f}" the
        // text up to the next comma or brace is kept: "0x1f".
        const qsizetype at = t.indexOf(u"uint128 = ");
        if (at < 0) return false;
        t = t.mid(at + 10);
        qsizetype end = 0;
        while (end < t.size() && t[end] != u',' && t[end] != u'}') ++end;
        t = t.left(end).trimmed();
    }
    if (!t.startsWith(u"0x") && !t.startsWith(u"0X")) {
        bool ok = false;
        const std::uint64_t v = t.toULongLong(&ok, 10);
        // Decimal text carries at most 64 bits, so it fills at most eight bytes: 258 gives 2 in
        // Bytes[0] and 1 in Bytes[1]. The rest stay zero.
        for (int i = 0; ok && i < 8 && i < Count; ++i) Bytes[i] = std::uint8_t(v >> (8 * i));
        return ok;
    }
    t = t.mid(2);
    while (t.size() > 1 && t.front() == u'0') t = t.mid(1);
    // Measured after the leading zeros are gone, so a value padded beyond the register's width
    // still fits. The stripping leaves one digit, so "0x0" is a zero, while a bare "0x" fails.
    if (t.isEmpty() || t.size() > 2 * Count) return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Walks from the last digit, two to a byte: "0x1f2" puts 2 and then f into Bytes[0],
        // making 0xF2, and 1 into Bytes[1].
        const int nibble = HexNibble(t[t.size() - 1 - i]);
        if (nibble < 0) {
            // Takes back the digits already stored, so a failed value is zero rather than half
            // read.
            std::memset(Bytes, 0, Count);
            return false;
        }
        Bytes[i / 2] |= std::uint8_t(nibble << (4 * (i % 2)));
    }
    return true;
}

// Reads "register-values", one value per id asked for, in the order asked:
// an entry whose number is not the next id asked for is skipped.
template <typename Values, typename Parse>
bool ReadRegisterValues(TGDBScanner& S, const TIntegerArray& Ids, Values& values, Parse parse)
{
    const QString list = S.Field(u"register-values");
    if (!S.LastValueOk()) return false;
    S.Nested(list, [&](TGDBScanner& s) {
        QString entry;
        while (s.NextValue(entry)) {
            // Must come before the next id is looked up, since Ids[values.size()] would run past
            // the end once every id has its value.
            if (values.size() >= Ids.size()) break;
            s.Nested(entry, [&](TGDBScanner& e) {
                // The number of values stored is also the position of the id awaited. With ids 0,
                // 1, 5 and entries 0, 1, 2, 5, entry 2 is skipped. If entry 1 were missing, 5
                // would be compared with 1 and dropped, so values can end up shorter than Ids
                // while the read succeeds.
                if (e.IntField(u"number") != Ids[values.size()]) return;
                values << parse(e);
            });
        }
    });
    return true;
}
} // namespace

// --- variable objects --------------------------------------------------------

bool TVarCreateResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Name = S.Field(u"name");
    NumChild = CapChildren(S.IntField(u"numchild"));
    Value = S.Field(u"value");
    VarType = S.Field(u"type");
    // A missing value and an empty one are the same here: both leave ValueDefined false.
    ValueDefined = !Value.isEmpty();
    return true;
}

bool TVarEvaluateExpressionResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Value = S.Field(u"value");
    return true;
}

bool TVarShowAttributesResult::ReadFields(TGDBScanner& S, IGDBInternalProcess* Process)
{
    const bool lldb = Process && Process->IsLLDB();
    // The two front ends name this field differently. Without a process gdb's name is used, and
    // any text but "editable" means read-only.
    Editable = S.Field(lldb ? u"status" : u"attr") == QLatin1String("editable");
    return true;
}

bool TVarAssignResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Value = S.Field(u"value");
    return true;
}

bool TVarInfoNumChildrenResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Count = CapChildren(S.IntField(u"numchild"));
    return true;
}

bool TVarListChildrenResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    NumChild = CapChildren(S.IntField(u"numchild"));
    // No children, or an unknown count of -1, is a success with an empty list; only a positive
    // count makes "children" compulsory.
    if (NumChild <= 0) return true;
    if (!S.HasField(u"children")) return false;
    const QString children = S.Field(u"children");
    if (!S.LastValueOk()) return false;
    S.Nested(children, [this](TGDBScanner& s) {
        QString name, value;
        // The size is tested first, so no more than the capped count is read. Children can still
        // be fewer than NumChild when the front end sent fewer.
        while (Children.size() < NumChild && s.NextResult(name, value)) {
            if (name != QLatin1String("child")) continue;
            s.Nested(value, [this](TGDBScanner& c) {
                TGDBVarChild child;
                child.Name = c.Field(u"name");
                child.Expr = c.Field(u"exp");
                child.NumChild = CapChildren(c.IntField(u"numchild"));
                child.VarType = c.Field(u"type");
                Children << child;
            });
        }
    });
    return true;
}

bool TVarInfoPathExpressionResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Expr = S.Field(u"path_expr");
    return true;
}

bool TVarUpdateResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    S.Nested(S.Field(u"changelist"), [this](TGDBScanner& s) {
        auto take = [this](TGDBScanner& e) {
            // The entry is stored before its scope is looked at, so the one that went out of scope
            // is the last in Changes.
            Changes << TNameValue{e.Field(u"name"), e.Field(u"value")};
            // Anything but "true" counts as out of scope, a missing field included.
            if (e.Field(u"in_scope") != QLatin1String("true")) OutOfScope = true;
        };
        // Stops at the first variable out of scope; entries after it are not read, so Changes is
        // complete only while OutOfScope is false.
        while (!s.AtEnd() && !OutOfScope) {
            const qsizetype before = s.Position();
            if (s.Current() == QLatin1Char(',')) s.Next();
            if (s.Current() == QLatin1Char('{')) {
                s.Nested(s.Tuple(), take);
            } else {
                QString n, v; // Apple front ends: varobj={...}
                if (!s.NextResult(n, v)) break;
                s.Nested(v, take);
            }
            // Without progress in a pass the loop would not end on malformed text.
            if (s.Position() == before) break;
        }
    });
    return true;
}

bool TDataEvaluateExpressionResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Value = S.Field(u"value");
    return true;
}

bool TGdbShowResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Value = S.Field(u"value");
    return true;
}

// --- memory ------------------------------------------------------------------

bool TDataReadMemoryResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    if (IsLLDB) {
        if (!S.HasField(u"memory")) return false;
        return S.Nested(S.Field(u"memory"), [this](TGDBScanner& m) {
            QString first;
            // Only the first block is read; a reply split into several gives the bytes of the
            // first alone.
            if (!m.NextValue(first)) return false;
            const QString hex = m.Nested(first, [](TGDBScanner& e) { return e.Field(u"contents"); });
            // Two digits make a byte, "4d5a" giving 0x4D and 0x5A, so an odd length means damaged
            // text. Empty contents pass and give no bytes.
            if (hex.size() % 2 != 0) return false;
            Data.reserve(hex.size() / 2);
            for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
                const int hi = HexNibble(hex[i]), lo = HexNibble(hex[i + 1]);
                // Bytes before the bad digit stay in Data, so the requester has to go by the
                // result, not by the size.
                if (hi < 0 || lo < 0) return false;
                Data << std::uint8_t(hi * 16 + lo);
            }
            return true;
        });
    }
    const std::int32_t n = S.IntField(u"nr-bytes");
    // A count of zero, or none at all, is a successful read of nothing; Data stays empty.
    if (n <= 0) return true;
    if (!S.HasField(u"memory")) return false;
    return S.Nested(S.Field(u"memory"), [this, n](TGDBScanner& m) {
        QString first;
        if (!m.NextValue(first)) return false;
        // Only the first row of the memory list is used, so a request has to ask for its bytes in
        // a single row. Fewer than n values in it are accepted.
        return m.Nested(first, [this, n](TGDBScanner& e) {
            if (!e.HasField(u"data")) return false;
            e.Nested(e.Field(u"data"), [this, n](TGDBScanner& d) {
                QString v;
                // Debian's gdb prints format "d" as signed bytes: taken mod 256.
                while (Data.size() < n && d.NextValue(v)) Data << std::uint8_t(ParseValue64(v) & 0xFF);
            });
            return true;
        });
    });
}

// --- disassembly ---------------------------------------------------------------

namespace {
TGDBDisassembleData ReadInstruction(TGDBScanner& S)
{
    TGDBDisassembleData d;
    d.Address = S.AddressField(u"address");
    // A missing size stays -1 and marks the entry for the loop at the end of
    // TDataDisassembleResult::ReadFields.
    d.Size = S.IntField(u"size");
    d.AsmData = S.Field(u"inst");
    return d;
}

// Appends to Out without clearing it, which lets the groups of several source lines gather in one
// array.
void ReadInstructions(TGDBScanner& S, TGDBDisassembleDataArray& Out)
{
    QString entry;
    while (S.NextValue(entry)) Out << S.Nested(entry, [](TGDBScanner& i) { return ReadInstruction(i); });
}
} // namespace

bool TDataDisassembleResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    if (!S.HasField(u"asm_insns")) return false;
    const QString insns = S.Field(u"asm_insns");
    if (!S.LastValueOk()) return false;
    S.Nested(insns, [this](TGDBScanner& s) {
        // The request decides the shape of the reply: a flat list of instructions, or groups under
        // "src_and_asm_line" that pair a source line with its instructions.
        if (!IncludeSource) {
            ReadInstructions(s, Instructions);
            return;
        }
        QString name, value;
        while (s.NextResult(name, value)) {
            if (name != QLatin1String("src_and_asm_line")) continue;
            s.Nested(value, [this](TGDBScanner& g) {
                const std::int32_t line = g.IntField(u"line");
                const QString file = g.Field(u"file");
                // Remembers where this group starts, as its instructions are appended to those of
                // earlier groups.
                const qsizetype first = Instructions.size();
                g.Nested(g.Field(u"line_asm_insn"), [this](TGDBScanner& l) { ReadInstructions(l, Instructions); });
                // A source line may have no instructions; `first` would then lie past the end.
                // Only the first instruction of a group carries line and file, the others keep
                // their defaults.
                if (Instructions.size() > first) {
                    Instructions[first].Line = line < 0 ? 0 : line;
                    Instructions[first].Source = file;
                }
            });
        }
    });
    // Front ends without "size": the distance to the next instruction.
    for (qsizetype i = 0; i < Instructions.size(); ++i) {
        if (Instructions[i].Size >= 0) continue;
        const bool next = i + 1 < Instructions.size() && Instructions[i + 1].Address > Instructions[i].Address;
        // Addresses 0x1000 and 0x1003 give 3; a gap from 0x1000 to 0x2000 is cut to 64, and before
        // the narrowing to 32 bits. The last instruction, or one followed by a lower address, as
        // can happen between source groups, gets 0.
        Instructions[i].Size =
            next ? std::int32_t(std::min<std::uint64_t>(Instructions[i + 1].Address - Instructions[i].Address, 64)) : 0;
    }
    return true;
}

// --- registers -----------------------------------------------------------------

TDataListRegisterValuesResult::TDataListRegisterValuesResult(const TIntegerArray& Ids)
    : TGDBResult(ctDataListRegisterValues), Ids(Ids), Single(false), CpsrIndex(std::int32_t(Ids.size()) - 1)
{}

// CpsrIndex is a position in Ids, not a register number: 0 marks the single register, and -1
// matches no position. The list constructor above takes the last id as that register.
TDataListRegisterValuesResult::TDataListRegisterValuesResult(std::int32_t Id, bool CpsrRegister)
    : TGDBResult(ctDataListRegisterValues), Ids{Id}, Single(true), CpsrIndex(CpsrRegister ? 0 : -1)
{}

bool TDataListRegisterValuesResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    if (!ReadRegisterValues(S, Ids, Values, [this](TGDBScanner& e) {
            QString text = e.Field(u"value");
            // A value is appended only after this returns, so Values.size() is the position of the
            // one being read. At CpsrIndex "{0x60000010, N}" is cut to "0x60000010"; a tuple
            // anywhere else is no number and reads as 0.
            if (Values.size() == CpsrIndex && text.startsWith(QLatin1Char('{'))) {
                text = text.mid(1);
                if (text.endsWith(QLatin1Char('}'))) text.chop(1);
                const qsizetype comma = text.indexOf(QLatin1Char(','));
                if (comma >= 0) text = text.left(comma);
            }
            return ParseValue64(text);
        }))
        return false;
    // When the front end sent no matching entry, Value keeps its initial 0 and the read still
    // succeeds.
    if (Single && !Values.isEmpty()) Value = Values.first();
    return true;
}

TDataListXMMRegisterValuesResult::TDataListXMMRegisterValuesResult(const TIntegerArray& Ids)
    : TGDBResult(ctDataListXMMRegisterValues), Ids(Ids), Single(false)
{}

TDataListXMMRegisterValuesResult::TDataListXMMRegisterValuesResult(std::int32_t Id)
    : TGDBResult(ctDataListXMMRegisterValues), Ids{Id}, Single(true)
{}

TXMMRegValue TDataListXMMRegisterValuesResult::ParseValue(TGDBScanner& S, const QString& Text)
{
    TXMMRegValue v = DummyXMMRegValue;
    const QString t = Text.trimmed();
    // The whole register where the tuple has it (gdb's and LLDB's forms).
    if (t.startsWith(QLatin1Char('{')) && ParseWideValue(t, v.ByteReg, 16)) return v;
    if (t.startsWith(QLatin1Char('{'))) {
        // Reached when the tuple has no readable "uint128". The outer Nested reads the text, the
        // inner one what stands between its braces. The blanks belong to the field name, as the
        // tuple is written with them around its names.
        const QString words = S.Nested(t, [](TGDBScanner& s) {
            return s.Nested(s.Tuple(), [](TGDBScanner& tuple) { return tuple.Field(u" v8_int16 "); });
        });
        const QStringList parts = words.split(QStringLiteral(", "));
        // At most eight words are taken, in the order listed; each is cut to 16 bits, so a
        // negative word keeps its bit pattern.
        for (int i = 0; i < 8 && i < parts.size(); ++i) v.WordReg[i] = std::uint16_t(ParseValue64(parts[i]));
        return v;
    }
    // Text without braces is a plain number, of which only the low 32 bits are kept.
    v.LongReg[0] = std::uint32_t(ParseValue64(t));
    return v;
}

bool TDataListXMMRegisterValuesResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    if (!ReadRegisterValues(S, Ids, Values, [](TGDBScanner& e) { return ParseValue(e, e.Field(u"value")); }))
        return false;
    if (Single && !Values.isEmpty()) Value = Values.first();
    return true;
}

TDataListFPURegisterValuesResult::TDataListFPURegisterValuesResult(const TIntegerArray& Ids)
    : TGDBResult(ctDataListRegisterValues), Ids(Ids), Single(false)
{}

TDataListFPURegisterValuesResult::TDataListFPURegisterValuesResult(std::int32_t Id)
    : TGDBResult(ctDataListRegisterValues), Ids{Id}, Single(true)
{}

bool TDataListFPURegisterValuesResult::ParseValue(const QString& Text, TFPURegValue& Value)
{
    return ParseWideValue(Text, Value.Bytes, sizeof(Value.Bytes));
}

bool TDataListFPURegisterValuesResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // A value that does not parse reads as zero, as the other lists do.
    if (!ReadRegisterValues(S, Ids, Values, [](TGDBScanner& e) {
            TFPURegValue v;
            // The answer is dropped but the value is still appended: without an entry for this id
            // ReadRegisterValues would go on waiting for it and skip all registers after it.
            ParseValue(e.Field(u"value"), v);
            return v;
        }))
        return false;
    if (Single && !Values.isEmpty()) Value = Values.first();
    return true;
}

TDataListRegisterNamesResult::TDataListRegisterNamesResult(TGDBCPU CPUType)
    : TGDBResult(ctDataListRegisterNames), CPUType(CPUType), GeneralList(GeneralRegisters(CPUType))
{
    // For other processors both lists stay empty, and so do the id lists made from them.
    if (CPUType == gcAMD64) {
        FPUList = AMD64FPURegisters;
        XMMList = AMD64XMMRegisters;
    }
}

bool TDataListRegisterNamesResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // Each name is kept, empty ones too, because the position in Names is the register number;
    // leaving one out would shift all that follow.
    S.Nested(S.Field(u"register-names"), [this](TGDBScanner& s) {
        QString name;
        while (s.NextValue(name)) Names << name;
    });
    return true;
}

namespace {

// The architectural name of a register the engine knows by its role: a gdb
// stub's target description (qemu, gdbserver) names AArch64's frame pointer
// and link register x29 and x30 where Apple's debug server says fp and lr,
// and a 32-bit ARM front end may number sp, lr and pc as r13 to r15.
QString ArchitecturalRegisterName(TGDBCPU CPU, const QString& Name)
{
    if (CPU == gcARM64) {
        if (Name == QLatin1String("fp")) return QStringLiteral("x29");
        if (Name == QLatin1String("lr")) return QStringLiteral("x30");
    } else if (CPU == gcARM32) {
        if (Name == QLatin1String("sp")) return QStringLiteral("r13");
        if (Name == QLatin1String("lr")) return QStringLiteral("r14");
        if (Name == QLatin1String("pc")) return QStringLiteral("r15");
    }
    // An empty answer means there is no other name; MapIds tests for it.
    return {};
}

// A register the front end does not name as the engine does is looked up
// by its architectural name before it falls back to number 0.
TIntegerArray MapIds(TGDBCPU CPU, const TStringArray& Engine, const TStringArray& Front, qsizetype Start, bool General)
{
    TIntegerArray ids;
    // p is the place where the next name is expected, and moves only on a match there. With Engine
    // a, b, c and Front a, x, b, c: a is found at 0 and p becomes 1; b and c are then searched for
    // and found at 2 and 3, while p stays 1.
    qsizetype p = Start;
    for (const QString& name : Engine) {
        if (p < Front.size() && Front[p] == name) {
            ids << std::int32_t(p);
            ++p;
            continue;
        }
        const auto search = [&](const QString& wanted) -> std::int32_t {
            // Front may hold empty names, and an empty alternate would match the first of them.
            if (wanted.isEmpty()) return -1;
            // General registers are searched only behind p, so a name that stands earlier is not
            // found; the other lists are searched from the start.
            for (qsizetype q = General ? p + 1 : 0; q < Front.size(); ++q)
                if (Front[q] == wanted) return std::int32_t(q);
            return -1;
        };
        std::int32_t found = search(name);
        const QString alternate = ArchitecturalRegisterName(CPU, name);
        // The register's own name, found by the search, goes before the alternate. On ARM64 with
        // x29 at place 29, "fp" gives 29 and moves p to 30, where "lr" then matches x30.
        if (found < 0 && !alternate.isEmpty() && p < Front.size() && Front[p] == alternate) {
            ids << std::int32_t(p);
            ++p;
            continue;
        }
        if (found < 0) found = search(alternate);
        // Each engine name gets an id, so the result lines up with Engine. A 0 may therefore be
        // register 0 or a name not found.
        ids << (found < 0 ? 0 : found);
    }
    return ids;
}

} // namespace

TIntegerArray TDataListRegisterNamesResult::GetRegisterIds() const
{
    return MapIds(CPUType, GeneralList, Names, 0, true);
}
TIntegerArray TDataListRegisterNamesResult::GetFPURegisterIds() const
{
    // 24 is only the place where the first name is tried; if the front end numbers differently,
    // the search goes through the whole list. The 40 for the XMM registers works the same way.
    return MapIds(CPUType, FPUList, Names, 24, false);
}
TIntegerArray TDataListRegisterNamesResult::GetXMMRegisterIds() const
{
    return MapIds(CPUType, XMMList, Names, 40, false);
}
