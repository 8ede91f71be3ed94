// Host addresses and kernel texts.
#include "hostdebugkernel/Dbkhelper.h"
#include <algorithm>
#include <cstring>

// Converts between flat addresses and the word-array form, renders addresses as text, copies text
// into kernel buffers and queries inspectors. In an address, W[0] holds the form, W[1] the low 32
// bits, W[2] the next 32 and W[3] anything above. The inspection helpers prefer IDbkInspectDetails
// and fall back to the basic IDbkInspect calls with the extra outputs cleared.
TDbkObject::~TDbkObject() = default;

DbkProcAddr_t MakeDbkAddr(std::uint64_t Address, std::uint32_t Form)
{
    DbkProcAddr_t a;
    a.W[0] = Form;
    a.W[1] = static_cast<std::uint32_t>(Address & 0xFFFFFFFFu);
    // The upper half is kept for the 64-bit form alone: 0x140001000 becomes W[1] 0x40001000 and
    // W[2] 1, while another form would silently lose the 1.
    if (Form == dbkAddrForm64) a.W[2] = static_cast<std::uint32_t>(Address >> 32);
    return a;
}

std::uint32_t AddrFormOfProcType(std::uint8_t ProcType)
{
    switch (ProcType) {
    case 7:
    case 10:
    case 11:
    case 12: return dbkAddrForm64;
    default: return dbkAddrForm32;
    }
}

DbkProcAddr_t GetNativeProcAddr(std::uint64_t Address, std::uint8_t ProcType)
{
    return MakeDbkAddr(Address, AddrFormOfProcType(ProcType));
}

// Answers false and leaves Flat untouched when the address needs more than 64 bits. W[2] counts
// only in the 64-bit form and is ignored otherwise.
bool TryGetFlatAddr(const DbkProcAddr_t& Address, std::uint64_t& Flat)
{
    if (Address.W[3] != 0) return false;
    Flat =
        Address.W[0] == dbkAddrForm64 ? (static_cast<std::uint64_t>(Address.W[2]) << 32) | Address.W[1] : Address.W[1];
    return true;
}

std::uint64_t GetFlatAddr(const DbkProcAddr_t& Address)
{
    std::uint64_t flat = 0;
    if (!TryGetFlatAddr(Address, flat))
        throw EDbkError(QStringLiteral("Address %1 has more than 64 bits").arg(AddrToString(Address)));
    return flat;
}

QString AddrToString(const DbkProcAddr_t& Address)
{
    if (Address.W[3] != 0)
        return QStringLiteral("%1%2%3")
            .arg(Address.W[3], 8, 16, QLatin1Char('0'))
            .arg(Address.W[2], 8, 16, QLatin1Char('0'))
            .arg(Address.W[1], 8, 16, QLatin1Char('0'))
            .toUpper();
    if (Address.W[0] == dbkAddrForm64)
        return QStringLiteral("%1%2")
            .arg(Address.W[2], 8, 16, QLatin1Char('0'))
            .arg(Address.W[1], 8, 16, QLatin1Char('0'))
            .toUpper();
    // Each word is padded to eight digits, so a 32-bit address 0x401000 reads 00401000.
    return QStringLiteral("%1").arg(Address.W[1], 8, 16, QLatin1Char('0')).toUpper();
}

// Returns the bytes written without the terminating zero, or 0 without touching a missing or
// zero-sized buffer. With the bytes 61 C3 A9 and Size 3, n starts at 2, falls back to 1 because A9
// continues a character, and just 61 is copied.
std::int32_t DbkCopyText(const QByteArray& Utf8, char* Buffer, std::int32_t Size)
{
    if (!Buffer || Size <= 0) return 0;
    qsizetype n = std::min<qsizetype>(Utf8.size(), Size - 1);
    // Step back over continuation bytes so that no character is cut.
    if (n < Utf8.size())
        while (n > 0 && (static_cast<unsigned char>(Utf8[n]) & 0xC0) == 0x80) --n;
    std::memcpy(Buffer, Utf8.constData(), static_cast<size_t>(n));
    Buffer[n] = '\0';
    return static_cast<std::int32_t>(n);
}

QString DbkText(const char* Utf8) { return Utf8 ? QString::fromUtf8(Utf8) : QString(); }

namespace {

IPtr<IDbkInspectDetails> inspectDetails(IDbkInspect* Inspector) { return Supports<IDbkInspectDetails>(Inspector); }

} // namespace

DbkResult DbkInspectBaseInfo(IDbkInspect* Inspector, std::int32_t Index, const char*& Name, std::int32_t& MemberStart,
                             std::int32_t& MemberCount, std::int32_t& MethodStart, std::int32_t& MethodCount,
                             std::int32_t& PropertyStart, std::int32_t& PropertyCount)
{
    if (const auto details = inspectDetails(Inspector))
        return details->getBaseRanges(Index, Name, MemberStart, MemberCount, MethodStart, MethodCount, PropertyStart,
                                      PropertyCount);
    // The basic call yields a name and no ranges, so the ranges are zeroed to keep callers from
    // reading stale numbers.
    MemberStart = MemberCount = MethodStart = MethodCount = PropertyStart = PropertyCount = 0;
    return Inspector ? Inspector->getBaseInfo(Index, Name) : DbkErrorCode(dbkErrInspector);
}

DbkResult DbkInspectProperty(IDbkInspect* Inspector, std::int32_t Index, const char*& Name, const char*& Type,
                             const char*& Value, std::uint32_t& Flags, std::int32_t& Result)
{
    if (const auto details = inspectDetails(Inspector))
        return details->getPropertyDetails(Index, Name, Type, Value, Flags, Result);
    Flags = 0;
    return Inspector ? Inspector->getProperty(Index, Name, Type, Value, Result) : DbkErrorCode(dbkErrInspector);
}

DbkResult DbkInspectMethod(IDbkInspect* Inspector, std::int32_t Index, const char*& Name, const char*& Type,
                           const char*& Value, DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& Result)
{
    if (const auto details = inspectDetails(Inspector))
        return details->getMethDetails(Index, Name, Type, Value, Address, Flags, Result);
    // getMeth does not supply these three, so they get defined values first; Value is an empty
    // string, not null.
    Value = "";
    Address = {};
    Flags = 0;
    return Inspector ? Inspector->getMeth(Index, Name, Type, Result) : DbkErrorCode(dbkErrInspector);
}
