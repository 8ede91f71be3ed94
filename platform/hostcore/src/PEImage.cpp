// The PE header reader behind the host's image test.
#include "hostcore/PEImage.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// Tells 32-bit from 64-bit PE images by looking at 90 bytes at most. The format rules sit in one
// function that fetches bytes through a callback, so the memory and file entry points differ only
// in how they supply a range. Failures, from an unreadable file to a wrong signature, all come
// back as None with no cause given.
constexpr std::uint64_t kDosHeaderSize = 64;
constexpr std::uint64_t kLfanewOffset = 0x3C;
// "PE\0\0", the file header (20 bytes) and the optional header's magic.
constexpr std::uint64_t kPEHeadSize = 4 + 20 + 2;
constexpr std::uint16_t kMagicPE32 = 0x10b;
constexpr std::uint16_t kMagicPE32Plus = 0x20b;

std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Reads `len` bytes at `off` into `out`; false when they do not lie wholly
// inside the input.
using PEReader = std::function<bool(std::uint64_t off, unsigned char* out, std::uint64_t len)>;

kx::PEImageKind readKind(std::uint64_t size, const PEReader& read)
{
    unsigned char dos[kDosHeaderSize];
    if (size < kDosHeaderSize || !read(0, dos, kDosHeaderSize)) return kx::PEImageKind::None;
    if (dos[0] != 'M' || dos[1] != 'Z') return kx::PEImageKind::None;
    const std::uint64_t pe = le32(dos + kLfanewOffset);
    // Subtracting only after pe <= size keeps the unsigned difference from wrapping. In a 90-byte
    // input a header at 64 just fits (26 bytes left); one at 65 does not.
    if (pe > size || kPEHeadSize > size - pe) return kx::PEImageKind::None;
    unsigned char head[kPEHeadSize];
    if (!read(pe, head, kPEHeadSize)) return kx::PEImageKind::None;
    if (std::memcmp(head, "PE\0\0", 4) != 0) return kx::PEImageKind::None;
    // The optional header must be there to hold its magic number.
    if (le16(head + 4 + 16) < 2) return kx::PEImageKind::None;
    switch (le16(head + 24)) {
    case kMagicPE32: return kx::PEImageKind::Image32;
    case kMagicPE32Plus: return kx::PEImageKind::Image64;
    default: return kx::PEImageKind::None;
    }
}

} // namespace

namespace kx {

PEImageKind parsePEImageKind(const char* data, std::size_t size)
{
    if (!data) return PEImageKind::None;
    return readKind(size, [&](std::uint64_t off, unsigned char* out, std::uint64_t len) {
        if (off > size || len > size - off) return false;
        std::memcpy(out, data + off, len);
        return true;
    });
}

PEImageKind peImageKind(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) return PEImageKind::None;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return PEImageKind::None;
    const auto size = std::uint64_t(f.size());
    return readKind(size, [&](std::uint64_t off, unsigned char* out, std::uint64_t len) {
        if (off > size || len > size - off) return false;
        // A short read counts as failure, so readKind never judges a partly filled buffer.
        return f.seek(qint64(off)) && f.read(reinterpret_cast<char*>(out), qint64(len)) == qint64(len);
    });
}

} // namespace kx

bool IsImageOfPlatform(const QString& FileName, const QString& Platform)
{
    // The platform name must match exactly, case included; other names give false without the file
    // being opened.
    if (Platform == QLatin1String("Win32")) return kx::peImageKind(FileName) == kx::PEImageKind::Image32;
    if (Platform == QLatin1String("Win64")) return kx::peImageKind(FileName) == kx::PEImageKind::Image64;
    return false;
}
