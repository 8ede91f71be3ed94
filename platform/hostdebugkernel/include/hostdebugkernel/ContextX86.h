// The host's 32-bit x86 thread context: the byte layout of the Win32
// CONTEXT record (716 bytes) with its x87 save area, as the CPU views read it.
#pragma once

namespace ctx86 {
inline constexpr int kSize = 716;
inline constexpr int ContextFlags = 0x00;
// The x87 save area: control, status and tag words in 32-bit slots, the
// instruction and operand pointers, then ST(0)..ST(7), 10 bytes each.
inline constexpr int FloatSave = 0x1C;
inline constexpr int ControlWord = FloatSave + 0, StatusWord = FloatSave + 4, TagWord = FloatSave + 8,
                     ErrorOffset = FloatSave + 12, ErrorSelector = FloatSave + 16, DataOffset = FloatSave + 20,
                     DataSelector = FloatSave + 24, RegisterArea = FloatSave + 28, Cr0NpxState = FloatSave + 108;
inline constexpr int Edi = 0x9C, Esi = 0xA0, Ebx = 0xA4, Edx = 0xA8, Ecx = 0xAC, Eax = 0xB0, Ebp = 0xB4, Eip = 0xB8,
                     SegCs = 0xBC, EFlags = 0xC0, Esp = 0xC4, SegSs = 0xC8;
inline constexpr int ExtendedRegisters = 0xCC; // 512 bytes (FXSAVE)
} // namespace ctx86
