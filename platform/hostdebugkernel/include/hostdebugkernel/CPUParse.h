// The CPU views' value parser: what the user types as a new register or
// memory value, read as elements of a display type into bytes.
#pragma once

#include "hostdebugkernel/Export.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Parse options (bit numbers of the option set).
enum TCPUParseOption : std::int32_t {
    cpoHexPrefix = 0,    // "$" and "0x" start hexadecimal numbers
    cpoSigned = 1,       // a leading "-" is accepted (two's complement)
    cpoIntegersOnly = 2, // elements are integers even for the floating types (MMX)
};
inline constexpr std::uint32_t CPUParseOptions(std::initializer_list<TCPUParseOption> Options)
{
    std::uint32_t s = 0;
    for (auto o : Options) s |= 1u << o;
    return s;
}

// Reads Text, a list of values separated by blanks or commas, as elements
// of DisplayType (little endian, each of the type's size; the last value is
// the lowest element, as the views show registers) into at most
// MaxBytes bytes.  Answers the bytes (empty when nothing could be read, with
// the reason in Error): a value that does not parse or does not fit its
// element, or more values than fit MaxBytes, reads nothing.
HOSTDEBUGKERNEL_EXPORT QByteArray CPUParse(const QString& Text, std::uint32_t Options, std::int32_t DisplayType,
                                           int MaxBytes, QString* Error = nullptr);
