// Helpers over host addresses and kernel texts: building a host address
// for a process type, flattening one, rendering it, and copying UTF-8 into
// a caller's buffer.
#pragma once

#include "hostdebugkernel/Dbk.h"
#include "rtl/Exceptions.h"

#include <QByteArray>
#include <QString>

// Address forms the host knows: 1 a 32-bit flat address, 3 a 64-bit one.
inline constexpr std::uint32_t dbkAddrForm32 = 1;
inline constexpr std::uint32_t dbkAddrForm64 = 3;

// Raised where a debugger cannot go on (a failed remote start, an address
// the host form cannot carry); the host shows its message.
class HOSTDEBUGKERNEL_EXPORT EDbkError : public Exception {
public:
    explicit EDbkError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EDbkError"); }
};

// A host address of the given form for a 64-bit address.
HOSTDEBUGKERNEL_EXPORT DbkProcAddr_t MakeDbkAddr(std::uint64_t Address, std::uint32_t Form);
// The address form of a process type: 64-bit process types (7, 10, 11, 12)
// use form 3, every other one form 1.
HOSTDEBUGKERNEL_EXPORT std::uint32_t AddrFormOfProcType(std::uint8_t ProcType);
// A host address for a native address of a process of that type.
HOSTDEBUGKERNEL_EXPORT DbkProcAddr_t GetNativeProcAddr(std::uint64_t Address, std::uint8_t ProcType);
// The 64-bit address behind a host address.  An address with bits beyond 64
// (a non-zero last word) raises EDbkError.
HOSTDEBUGKERNEL_EXPORT std::uint64_t GetFlatAddr(const DbkProcAddr_t& Address);
// The same without raising: false for an address beyond 64 bits.
HOSTDEBUGKERNEL_EXPORT bool TryGetFlatAddr(const DbkProcAddr_t& Address, std::uint64_t& Flat);
// Upper-case hexadecimal: 16 digits for form 3, else 8.
HOSTDEBUGKERNEL_EXPORT QString AddrToString(const DbkProcAddr_t& Address);

// Copies UTF-8 into a buffer of Size bytes: at most Size - 1 bytes, never
// splitting a character, then a zero; nothing when Size is 0 or less or the
// buffer is null.  Answers the bytes copied (without the zero).
HOSTDEBUGKERNEL_EXPORT std::int32_t DbkCopyText(const QByteArray& Utf8, char* Buffer, std::int32_t Size);
inline std::int32_t DbkCopyText(const QString& Text, char* Buffer, std::int32_t Size)
{
    return DbkCopyText(Text.toUtf8(), Buffer, Size);
}
// A zero-terminated UTF-8 text from the host as a string (empty for null).
HOSTDEBUGKERNEL_EXPORT QString DbkText(const char* Utf8);

// Reads of a kernel inspector that take the values IDbkInspectDetails adds
// when the inspector answers it, and otherwise IDbkInspect's own slot with
// those values empty (no ranges, flags 0, no value, address 0).
HOSTDEBUGKERNEL_EXPORT DbkResult DbkInspectBaseInfo(IDbkInspect* Inspector, std::int32_t Index, const char*& Name,
                                                    std::int32_t& MemberStart, std::int32_t& MemberCount,
                                                    std::int32_t& MethodStart, std::int32_t& MethodCount,
                                                    std::int32_t& PropertyStart, std::int32_t& PropertyCount);
HOSTDEBUGKERNEL_EXPORT DbkResult DbkInspectProperty(IDbkInspect* Inspector, std::int32_t Index, const char*& Name,
                                                    const char*& Type, const char*& Value, std::uint32_t& Flags,
                                                    std::int32_t& Result);
HOSTDEBUGKERNEL_EXPORT DbkResult DbkInspectMethod(IDbkInspect* Inspector, std::int32_t Index, const char*& Name,
                                                  const char*& Type, const char*& Value, DbkProcAddr_t& Address,
                                                  std::uint32_t& Flags, std::int32_t& Result);
