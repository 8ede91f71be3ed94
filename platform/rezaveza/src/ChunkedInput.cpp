// The reading end of a stream of a call (rezaveza/ChunkedInput.h).
#include "rezaveza/ChunkedInput.h"

#include <algorithm>
#include <cstring>

namespace rezaveza {

// Turns a sequence of chunks from nextChunk() into a read-only QIODevice: readData() serves one
// chunk at a time and asks for another once it is used up, until an empty chunk ends the stream.
TRUDChunkedInput::TRUDChunkedInput(std::int64_t size) : size_(size) { QIODevice::open(QIODevice::ReadOnly); }

TRUDChunkedInput::~TRUDChunkedInput() = default;

qint64 TRUDChunkedInput::readData(char* data, qint64 maxlen)
{
    if (maxlen <= 0) return 0;
    if (pos_ >= chunk_.size()) {
        beforeNextChunk();
        if (ended_) return 0;
        chunk_ = nextChunk();
        pos_ = 0;
        if (chunk_.isEmpty()) {
            ended_ = true;
            return 0;
        }
    }
    // May give less than maxlen: with 10 bytes left and 100 asked for it returns 10, and the next
    // call fetches the next chunk.
    const qint64 n = std::min<qint64>(maxlen, chunk_.size() - pos_);
    std::memcpy(data, chunk_.constData() + pos_, std::size_t(n));
    pos_ += n;
    if (pos_ >= chunk_.size()) {
        chunk_.clear();
        pos_ = 0;
    }
    return n;
}

} // namespace rezaveza
