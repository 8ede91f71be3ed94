// TMemoryStream: the class library's growable in-memory stream.  Content is
// the bytes from Memory() up to Size(); the block behind it (up to
// Capacity()) is allocated in steps of 8 KB.  No memory is allocated until
// something is written or a size or capacity is set.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>

#include <cstdint>

class RTL_EXPORT TMemoryStream {
public:
    enum TSeekOrigin { soBeginning, soCurrent, soEnd };
    static constexpr std::int64_t kMemoryDelta = 0x2000;

    TMemoryStream() = default;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;
    virtual ~TMemoryStream();

    char* Memory() const { return memory_; }
    std::int64_t Size() const { return size_; }
    std::int64_t Capacity() const { return capacity_; }
    std::int64_t Position() const { return position_; }
    void SetPosition(std::int64_t pos) { position_ = pos < 0 ? 0 : pos; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);

    // A new size keeps the content up to it (the position stays unless it
    // lay beyond the new end).
    virtual void SetSize(std::int64_t newSize);
    void SetCapacity(std::int64_t newCapacity);
    std::int64_t Read(void* buffer, std::int64_t count);
    std::int64_t Write(const void* buffer, std::int64_t count);
    // Frees the memory: size, capacity and position 0.
    void Clear();
    QByteArray ToByteArray() const { return QByteArray(memory_, static_cast<qsizetype>(size_)); }

private:
    void realloc(std::int64_t newCapacity);

    char* memory_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t capacity_ = 0;
    std::int64_t position_ = 0;
};
