// Writes repository files of the older binary form ("FBMD") for tests and
// fuzz seeds: a 256-byte header (signature, version, two dates, language
// and record counts), the LCIDs, then per record one text per language as
// a 32-bit byte length and the bytes padded with a NUL to a multiple of 4.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstring>

namespace fbmd {

struct Repository {
    std::int32_t version = 0x05000000;
    double created = 45000.5;
    double modified = 45001.25;
    QList<std::uint32_t> lcids;
    // One list of 8-bit texts per record, in language order.
    QList<QList<QByteArray>> records;
    // Overrides of the counts written in the header (to write broken files).
    std::int32_t langCountOverride = -1;
    std::int32_t recCountOverride = -1;
};

inline void put32(QByteArray& out, std::int32_t v)
{
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
}

inline void putDouble(QByteArray& out, double d)
{
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline QByteArray write(const Repository& r)
{
    QByteArray out("FBMD");
    put32(out, r.version);
    putDouble(out, r.created);
    putDouble(out, r.modified);
    put32(out, r.langCountOverride >= 0 ? r.langCountOverride : static_cast<std::int32_t>(r.lcids.size()));
    put32(out, r.recCountOverride >= 0 ? r.recCountOverride : static_cast<std::int32_t>(r.records.size()));
    out.append(QByteArray(256 - out.size(), '\0'));
    for (std::uint32_t lcid : r.lcids) put32(out, static_cast<std::int32_t>(lcid));
    for (const auto& rec : r.records)
        for (const QByteArray& text : rec) {
            put32(out, static_cast<std::int32_t>(text.size()));
            QByteArray block = text;
            block.append('\0');
            while (block.size() % 4) block.append('\0');
            // (B + 4) rounded down to a multiple of 4.
            block.truncate((text.size() + 4) & ~3);
            out.append(block);
        }
    return out;
}

} // namespace fbmd
