// Whole-file buffers backed by huge pages (see PolyxLargeBuffers.h).
#include "PolyxLargeBuffers.h"

#include <QIODevice>

#include <cstdint>

#include <sys/mman.h>

namespace polyxlargebuffers {

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// Smaller files are read as ever.
constexpr qint64 kLargeFile = qint64(8) << 20;
} // namespace

void AdviseHugePages(void* data, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (from + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (from + size) & ~(kHugePage - 1);
    // Only advice: a refusal leaves the pages as they were.
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

QByteArray ReadAll(QIODevice& device)
{
    if (device.isSequential()) return device.readAll();
    const qint64 left = device.size() - device.pos();
    if (left < kLargeFile || left >= qint64(INT32_MAX)) return device.readAll();
    QByteArray out(left, Qt::Uninitialized);
    AdviseHugePages(out.data(), static_cast<std::size_t>(out.size()));
    qint64 got = 0;
    while (got < left) {
        const qint64 n = device.read(out.data() + got, left - got);
        if (n <= 0) break;
        got += n;
    }
    if (got < left) {
        // Cut short, as readAll leaves it.
        out.truncate(got);
        return out;
    }
    // A file that grew meanwhile: the rest as well.
    const QByteArray more = device.readAll();
    if (!more.isEmpty()) out += more;
    return out;
}

} // namespace polyxlargebuffers
