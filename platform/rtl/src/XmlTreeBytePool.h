// The light element tree's scanner pools the names and values it meets by
// their bytes (XmlTreeScan.cpp).
#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <cstring>
#include <vector>

namespace kx::xtree {

// The texts met so far by their bytes in the document: the string number
// of each (-1 until known), and for a prefixed name those of its prefix and
// local part.  Open addressing on a hash seeded per process, a quarter full
// at most; should a probe still run long (bytes made to collide), the pool
// gives up and with it the scanner, and the reader reads the document.
class BytePool {
public:
    struct Entry {
        const uchar* s;
        qsizetype len;
        int index = -1;
        int prefix = -1;
        int local = -1;
    };

    // `end`: where the document's bytes end (every text pooled lies in them).
    explicit BytePool(const uchar* end) : end_(end), seed_(QHashSeed::globalSeed()) { slots_.resize(1024); }

    Entry* find(const uchar* s, qsizetype n)
    {
        const quint64 h = hash(s, n);
        const quint32 check = quint32(h >> 32);
        const size_t mask = slots_.size() - 1;
        for (size_t i = size_t(h) & mask, probes = 0; probes < kMaxProbes; i = (i + 1) & mask, ++probes) {
            Slot& slot = slots_[i];
            if (slot.entry == 0) {
                entries_.push_back({s, n});
                slot = {check, quint32(entries_.size())};
                if (entries_.size() * 4 > slots_.size()) {
                    grow();
                }
                return &entries_.back();
            }
            Entry& e = entries_[slot.entry - 1];
            if (slot.check == check && e.len == n && std::memcmp(e.s, s, size_t(n)) == 0) return &e;
        }
        return nullptr;
    }

private:
    static constexpr size_t kMaxProbes = 64;
    struct Slot {
        quint32 check = 0;
        quint32 entry = 0; // 1-based; 0 for a free slot
    };

    quint64 hash(const uchar* s, qsizetype n) const
    {
        constexpr quint64 k = 0x9E3779B97F4A7C15ULL;
        quint64 h = seed_ ^ (quint64(n) * k);
        for (; n >= 8; s += 8, n -= 8) {
            quint64 w;
            std::memcpy(&w, s, 8);
            h = (h ^ w) * k;
            h = (h << 29) | (h >> 35);
        }
        quint64 w = 0;
        if (n > 0) {
            if (s + 8 <= end_) {
                // The tail's bytes and the next ones in one load, the next
                // ones masked out.
                std::memcpy(&w, s, 8);
                w &= ~quint64(0) >> (64 - 8 * n);
            } else {
                for (qsizetype i = 0; i < n; ++i) w |= quint64(s[i]) << (8 * i);
            }
        }
        h = (h ^ w) * k;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }

    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry == 0) continue;
            const Entry& e = entries_[slot.entry - 1];
            size_t i = size_t(hash(e.s, e.len)) & mask;
            while (slots_[i].entry != 0) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    const uchar* const end_;
    const quint64 seed_;
    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
};

} // namespace kx::xtree
