// The host's x86-64 thread context: the byte layout of the Windows x64
// CONTEXT record (1232 bytes) with its FXSAVE area, as the CPU views read it.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace ctx64 {
inline constexpr int kSize = 1232;
inline constexpr int ContextFlags = 0x30, MxCsr = 0x34;
inline constexpr int SegCs = 0x38, SegDs = 0x3A, SegEs = 0x3C, SegFs = 0x3E, SegGs = 0x40, SegSs = 0x42;
inline constexpr int EFlags = 0x44;
inline constexpr int Rax = 0x78, Rcx = 0x80, Rdx = 0x88, Rbx = 0x90, Rsp = 0x98, Rbp = 0xA0, Rsi = 0xA8, Rdi = 0xB0,
                     R8 = 0xB8, Rip = 0xF8; // R8 to R15 follow one another
// The FXSAVE area (512 bytes) and its fields.
inline constexpr int FltSave = 0x100, FltSaveSize = 512;
inline constexpr int ControlWord = FltSave + 0, StatusWord = FltSave + 2, TagWord = FltSave + 4,
                     ErrorOpcode = FltSave + 6, ErrorOffset = FltSave + 8, ErrorSelector = FltSave + 12,
                     DataOffset = FltSave + 16, DataSelector = FltSave + 20, FltMxCsr = FltSave + 24,
                     FloatRegisters = FltSave + 32, XmmRegisters = FltSave + 160; // 16 bytes each

template <class T>
inline T Get(const QByteArray& C, int Offset)
{
    T v{};
    if (Offset >= 0 && Offset + static_cast<int>(sizeof(T)) <= C.size())
        std::memcpy(&v, C.constData() + Offset, sizeof(T));
    return v;
}
template <class T>
inline void Put(QByteArray& C, int Offset, T Value)
{
    if (Offset >= 0 && Offset + static_cast<int>(sizeof(T)) <= C.size())
        std::memcpy(C.data() + Offset, &Value, sizeof(T));
}
} // namespace ctx64
