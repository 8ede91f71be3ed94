// Whole-file buffers backed by huge pages (see PolyxLargeBuffers.h).
#include "PolyxLargeBuffers.h"

#include "rtl/LargePages.h"

#include <QFileDevice>
#include <QIODevice>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace polyxlargebuffers {

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// Smaller files are read as ever.
constexpr qint64 kLargeFile = qint64(8) << 20;
// A large file's blocks read side by side: the first touch of the buffer's
// pages (the kernel clears each) and the copy are spread over the pool's
// threads.  False, with the device where it was, when any read falls short
// (the caller reads as ever).
bool readInBlocks(QIODevice& device, QByteArray& out)
{
    auto* file = qobject_cast<QFileDevice*>(&device);
    const int fd = file ? file->handle() : -1;
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    if (fd < 0 || threads < 2) return false;
    const qint64 from = device.pos();
    const qint64 size = out.size();
    // Blocks of whole huge pages of the buffer, a few per thread.
    const auto page = qint64(kHugePage);
    const qint64 block = std::max(page, (size / (threads * 2) + page - 1) & ~(page - 1));
    std::vector<qint64> starts;
    for (qint64 at = 0; at < size; at += block) starts.push_back(at);
    std::atomic<bool> shortRead{false};
    char* data = out.data();
    QtConcurrent::blockingMap(starts, [&](qint64 at) {
        const qint64 end = std::min(size, at + block);
        while (at < end && !shortRead.load(std::memory_order_relaxed)) {
            const ssize_t n = ::pread(fd, data + at, static_cast<std::size_t>(end - at), static_cast<off_t>(from + at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                shortRead = true;
                return;
            }
            at += n;
        }
    });
    if (shortRead) return false;
    return device.seek(from + size);
}

} // namespace

void AdviseHugePages(void* data, std::size_t size) { kx::AdviseLargePages(data, size); }

QByteArray ReadAll(QIODevice& device)
{
    if (device.isSequential()) return device.readAll();
    const qint64 left = device.size() - device.pos();
    if (left < kLargeFile || left >= qint64(INT32_MAX)) return device.readAll();
    QByteArray out(left, Qt::Uninitialized);
    AdviseHugePages(out.data(), static_cast<std::size_t>(out.size()));
    if (readInBlocks(device, out)) {
        // A file that grew meanwhile: the rest as well.
        const QByteArray more = device.readAll();
        if (!more.isEmpty()) out += more;
        return out;
    }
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
