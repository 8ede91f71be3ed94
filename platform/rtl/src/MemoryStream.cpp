// TMemoryStream: growable in-memory stream.
#include "rtl/MemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

TMemoryStream::~TMemoryStream() { std::free(memory_); }

void TMemoryStream::realloc(std::int64_t newCapacity)
{
    if (newCapacity > 0 && newCapacity != size_) newCapacity = (newCapacity + (kMemoryDelta - 1)) & ~(kMemoryDelta - 1);
    if (newCapacity == capacity_) return;
    if (newCapacity == 0) {
        std::free(memory_);
        memory_ = nullptr;
    } else {
        void* p = std::realloc(memory_, static_cast<size_t>(newCapacity));
        if (!p) throw std::bad_alloc();
        memory_ = static_cast<char*>(p);
    }
    capacity_ = newCapacity;
}

void TMemoryStream::SetCapacity(std::int64_t newCapacity) { realloc(newCapacity); }

void TMemoryStream::SetSize(std::int64_t newSize)
{
    if (newSize < 0) newSize = 0;
    const std::int64_t oldPosition = position_;
    if (newSize > capacity_) realloc(newSize);
    size_ = newSize;
    if (oldPosition > newSize) position_ = newSize;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = size_ + offset; break;
    }
    if (position_ < 0) position_ = 0;
    return position_;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0 || position_ >= size_) return 0;
    const std::int64_t n = count < size_ - position_ ? count : size_ - position_;
    std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0) return 0;
    const std::int64_t end = position_ + count;
    if (end > size_) {
        if (end > capacity_) realloc(end);
        size_ = end;
    }
    std::memmove(memory_ + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::Clear()
{
    realloc(0);
    size_ = 0;
    position_ = 0;
}
