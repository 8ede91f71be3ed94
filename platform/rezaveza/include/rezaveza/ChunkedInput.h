// The reading end of a stream of a call, at either end of a connection: a
// read-only sequential device over data that arrive in chunks.  Reads take
// from the current chunk and ask for the next one only when it is used up;
// a used chunk is let go at once, so at most one chunk is held.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

namespace rezaveza {

class REZAVEZA_EXPORT TRUDChunkedInput : public QIODevice {
public:
    // size: the size announced for the stream (-1 unknown).
    explicit TRUDChunkedInput(std::int64_t size);
    ~TRUDChunkedInput() override;

    bool isSequential() const override { return true; }
    qint64 size() const override { return size_ >= 0 ? size_ : QIODevice::size(); }
    qint64 bytesAvailable() const override { return qint64(chunk_.size() - pos_) + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return ended_ && pos_ >= chunk_.size() && QIODevice::bytesAvailable() == 0; }

protected:
    // Before the next chunk is asked for (the current one is used up); may
    // raise to refuse further reads.
    virtual void beforeNextChunk() {}
    // The next chunk of the stream; empty at its end.  May raise.
    virtual QByteArray nextChunk() = 0;
    void markInputEnded() { ended_ = true; }
    bool inputEnded() const { return ended_; }

    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::int64_t size_;
    QByteArray chunk_;
    qsizetype pos_ = 0;
    bool ended_ = false;
};

} // namespace rezaveza
