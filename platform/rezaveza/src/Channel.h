// One TCP connection carrying frames (see rezaveza/Wire.h), on a blocking
// socket: reads wait at most a given time for the peer, writes may come
// from several threads (the keep-alive ticker of the server) and never
// interleave inside a message.
#pragma once

#include "rezaveza/Wire.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace rezaveza {

class Channel {
public:
    explicit Channel(int fd);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Opens a TCP connection; raises EIdSocketError or EIdConnectTimeout.
    static int connectTcp(const QString& host, int port, int timeoutMs);

    // Time a write may wait for the peer to take data (-1: no limit).
    void setSendTimeout(int ms) { sendTimeoutMs_ = ms; }

    void send(FrameType type, const QByteArray& body);
    void sendStreamData(std::uint32_t id, const char* data, std::uint32_t size);
    // Bytes as they stand (tests and failure injection).
    void sendRaw(const QByteArray& bytes);

    // The next whole message; waits at most timeoutMs (-1: no limit) for
    // each piece of it, and raises EIdReadTimeout once the monotonic time
    // deadlineMs (0: none; see setDeadlineSpan) has passed, even while
    // data keep arriving.  Raises EIdReadTimeout, EIdSocketError or
    // ERUDProtocolError.
    Frame receive(int timeoutMs, std::int64_t deadlineMs = 0);
    // The length of the call time limit that deadlines come from (for the
    // error text only).
    void setDeadlineSpan(std::int64_t ms) { deadlineSpanMs_ = ms; }
    // True when a frame has (partly) arrived and can be read without waiting.
    bool inputPending();
    // Waits until the peer closes the connection (or it fails), reading and
    // dropping whatever arrives.
    void waitForClose();

    // Ends the connection in both directions; safe from any thread.
    void shutdown();
    bool isBroken() const { return broken_.load(); }
    // True when the connection failed or the peer has closed its side
    // (looked at without reading or waiting).
    bool peerClosed() const;
    void markBroken() { broken_ = true; }

    std::int64_t framesSent() const { return framesSent_.load(); }
    std::int64_t framesReceived() const { return framesReceived_.load(); }
    // Monotonic milliseconds of the last write.
    std::int64_t lastSendMs() const { return lastSendMs_.load(); }
    static std::int64_t nowMs();

private:
    void writeAll(const char* p1, std::size_t n1, const char* p2, std::size_t n2);
    void readExact(char* dst, std::size_t n, int timeoutMs);
    // Receives at least one byte (at most n) into dst, waiting as
    // waitReadable does.
    std::size_t recvSome(char* dst, std::size_t n, int timeoutMs);
    // Waits for input at most timeoutMs and until the deadline.
    void waitReadable(int timeoutMs);
    [[noreturn]] void deadlineExpired();
    [[noreturn]] void socketError(const QString& text);

    int fd_;
    int sendTimeoutMs_ = -1;
    std::mutex writeMutex_;
    QByteArray rbuf_;
    std::size_t rpos_ = 0;
    std::size_t rlen_ = 0;
    std::int64_t deadlineMs_ = 0;
    std::int64_t deadlineSpanMs_ = 0;
    MessageAssembler assembler_;
    std::atomic<bool> broken_{false};
    std::atomic<std::int64_t> framesSent_{0};
    std::atomic<std::int64_t> framesReceived_{0};
    std::atomic<std::int64_t> lastSendMs_{0};
};

} // namespace rezaveza
