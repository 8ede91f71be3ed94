// The host's CPU-view models: the eight x87 registers (as floating-point or
// MMX registers), the x87 control and status words with their flag rows,
// and the XMM registers with MXCSR; each renders its rows as text.
#pragma once

#include "hostdebugkernel/Debug.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Display types of the register views.
enum TViewType : std::int32_t {
    vtBytes = 0,
    vtWords = 1,
    vtDWords = 2,
    vtQWords = 3,
    vtSingles = 4,
    vtDoubles = 5,
    vtLongDoubles = 6,
    vtDQWords = 10,
};
// The size of one element of a display type (bytes).
HOSTDEBUGKERNEL_EXPORT int ViewTypeSize(std::int32_t Type);

// Radix of integer elements.
enum TRegisterRadix : std::int32_t { rxBinary = 0, rxUnsigned = 1, rxSigned = 2, rxHex = 3 };

// One flag row: the bits of the word it shows, its short name and its hint.
struct TFlagDescriptor {
    std::uint16_t Mask;
    int Shift;
    const char* Name;
    const char* Hint;
};
HOSTDEBUGKERNEL_EXPORT extern const TFlagDescriptor FPUControlFlagDescriptors[9];
HOSTDEBUGKERNEL_EXPORT extern const TFlagDescriptor FPUStatusFlagDescriptors[14];

class HOSTDEBUGKERNEL_EXPORT TFPUFlags {
public:
    TFPUFlags(const TFlagDescriptor* Rows, int Count) : rows_(Rows), count_(Count) {}
    virtual ~TFPUFlags() = default;
    virtual void Update() {}
    std::uint16_t FlagWord = 0;
    int Count() const { return count_; }
    const TFlagDescriptor& Row(int Index) const { return rows_[Index]; }
    // The row's field value ((word and mask) shr shift); 0 out of range.
    int FieldValue(int Index) const;
    // "NAME=value" as the flag pane shows it.
    QString RowText(int Index) const;
    QString Hint(int Index) const;
    // The word with the row's field counted up by one, wrapping within its mask.
    static std::uint16_t Toggled(std::uint16_t Word, const TFlagDescriptor& Row);

private:
    const TFlagDescriptor* rows_;
    int count_;
};

class HOSTDEBUGKERNEL_EXPORT TFPUStatusFlags : public TFPUFlags {
public:
    TFPUStatusFlags() : TFPUFlags(FPUStatusFlagDescriptors, 14) {}
};
class HOSTDEBUGKERNEL_EXPORT TFPUControlFlags : public TFPUFlags {
public:
    TFPUControlFlags() : TFPUFlags(FPUControlFlagDescriptors, 9) {}
};

// The x87 registers: ST(0)..ST(7) in stack order, 10 bytes each in layout 1,
// 16-byte slots in layout 2; the tag is the two-bit tag word in layout 1 and
// the abridged byte in layout 2.
class HOSTDEBUGKERNEL_EXPORT TFPURegs {
public:
    virtual ~TFPURegs() = default;
    virtual void Update() {}
    QByteArray Registers; // at most 128 bytes
    std::int32_t Layout = 1;
    std::uint16_t ControlWord = 0, StatusWord = 0, TagWord = 0;
    std::int32_t RegisterKind = 0; // 0 floating point, 1 MMX
    std::int32_t DisplayType = vtLongDoubles;
    std::int32_t Radix = rxHex;

    int Top() const { return (StatusWord >> 11) & 7; }
    int PhysicalRegister(int St) const { return (Top() + St) & 7; }
    // The 10 bytes of ST(i).
    QByteArray RegisterBytes(int St) const;
    // The tag of ST(i): 0 valid, 1 zero, 2 special, 3 empty (layout 2 knows
    // only in use, answered as valid, and empty).
    int Tag(int St) const;
    // Rows 0..7 the registers, 8 control, 9 status, 10 tag word.
    QString RowText(int Row) const;
};

class HOSTDEBUGKERNEL_EXPORT TXMMRegs {
public:
    virtual ~TXMMRegs() = default;
    virtual void Update() {}
    TOTAXMMRegs Block;
    std::int32_t DisplayType = vtDWords;
    // Rows 0..15 the registers, 16 MXCSR.
    QString RowText(int Row) const;
};

// Elements of a register's bytes as text in a display type and radix.
HOSTDEBUGKERNEL_EXPORT QString FormatRegisterBytes(const QByteArray& Bytes, std::int32_t DisplayType,
                                                   std::int32_t Radix);
// An 80-bit extended value from and to its 10 bytes.
HOSTDEBUGKERNEL_EXPORT long double ExtendedToLongDouble(const QByteArray& TenBytes);
HOSTDEBUGKERNEL_EXPORT QByteArray LongDoubleToExtended(long double Value);
