// One TCP connection carrying frames (Channel.h): blocking reads with a
// read time-out and a call deadline, writes that never interleave.
#include "Channel.h"

#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace rezaveza {

namespace {
// Carries framed messages over one TCP socket: connectTcp() makes the socket, the send methods
// write under writeMutex_, and receive() builds whole messages out of a read buffer. Apart from
// waitForClose(), waiting is done in poll() and not in recv() or sendmsg(), so that time-outs and
// the call deadline hold. receive() stores the deadline in deadlineMs_, where waitReadable() finds
// it. A time-out or error during a transfer sets broken_, because the place in the byte stream is
// then lost, and later sends and receives refuse at once. Reads take no lock, so one thread at a
// time may read.
constexpr std::size_t kReadBufferSize = 64 * 1024;

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// poll() for one event, retrying on EINTR with the time left.
int pollFor(int fd, short events, int timeoutMs)
{
    // The start time is kept so that signals don't lengthen the wait: with 500 ms allowed and a
    // signal after 200, the next poll() gets 300. A negative timeoutMs waits without limit.
    const auto start = Channel::nowMs();
    for (;;) {
        pollfd p{fd, events, 0};
        int left = timeoutMs;
        if (timeoutMs >= 0) {
            left = int(timeoutMs - (Channel::nowMs() - start));
            if (left < 0) left = 0;
        }
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;
        return r < 0 ? -1 : (r == 0 ? 0 : 1);
    }
}
} // namespace

// Takes ownership of fd, which the destructor closes. lastSendMs_ starts at the present time, so
// idle time counts from here and not from zero.
Channel::Channel(int fd) : fd_(fd), rbuf_(qsizetype(kReadBufferSize), Qt::Uninitialized) { lastSendMs_ = nowMs(); }

Channel::~Channel()
{
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t Channel::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Channel::connectTcp(const QString& host, int port, int timeoutMs)
{
    if (port <= 0 || port > 65535) throw EIdSocketError(QStringLiteral("Invalid port %1").arg(port));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const QByteArray h = host.toUtf8();
    const QByteArray p = QByteArray::number(port);
    const int gai = ::getaddrinfo(h.constData(), p.constData(), &hints, &res);
    if (gai != 0 || !res)
        throw EIdSocketError(
            QStringLiteral("Host not found: %1 (%2)").arg(host, QString::fromLocal8Bit(gai_strerror(gai))));
    // One allowance for the addresses together, counted from after the name lookup: if the first
    // of two fails after 4000 of 10000 ms, the second has 6000 left.
    const auto start = nowMs();
    int lastErr = ECONNREFUSED;
    bool timedOut = false;
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            int left = timeoutMs < 0 ? -1 : int(std::max<std::int64_t>(0, timeoutMs - (nowMs() - start)));
            const int pr = pollFor(fd, POLLOUT, left);
            if (pr == 0) {
                timedOut = true;
                ::close(fd);
                break;
            }
            // Writable means just that the attempt has ended; SO_ERROR tells how. An error goes
            // into errno, where the common path below picks it up.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            rc = err == 0 ? 0 : -1;
            if (err) errno = err;
        }
        if (rc == 0) {
            // Back to blocking mode, which waitForClose() needs; the other reads and the writes
            // ask for MSG_DONTWAIT themselves.
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::freeaddrinfo(res);
            return fd;
        }
        // Saved before close(), which may change errno.
        lastErr = errno;
        ::close(fd);
    }
    ::freeaddrinfo(res);
    if (timedOut)
        throw EIdConnectTimeout(
            QStringLiteral("Connect timed out (%1 ms) to %2:%3").arg(timeoutMs).arg(host).arg(port));
    throw EIdSocketError(QStringLiteral("Socket Error # %1: %2").arg(lastErr).arg(errnoText(lastErr)));
}

void Channel::socketError(const QString& text)
{
    broken_ = true;
    throw EIdSocketError(text);
}

void Channel::writeAll(const char* p1, std::size_t n1, const char* p2, std::size_t n2)
{
    // The caller must hold writeMutex_, or two messages could mix their bytes.
    if (broken_) throw EIdSocketError(QStringLiteral("Connection is closed"));
    iovec iov[2] = {{const_cast<char*>(p1), n1}, {const_cast<char*>(p2), n2}};
    int idx = 0;
    int cnt = n2 ? 2 : 1;
    while (idx < cnt) {
        msghdr msg{};
        msg.msg_iov = iov + idx;
        msg.msg_iovlen = std::size_t(cnt - idx);
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // could end the process. MSG_DONTWAIT gives EAGAIN on a full send buffer, so the wait is
        // left to pollFor() and its limit.
        const ssize_t w = ::sendmsg(fd_, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The limit holds for a single wait and starts again after progress, so a slow
                // peer that keeps taking data isn't cut off.
                const int pr = pollFor(fd_, POLLOUT, sendTimeoutMs_);
                if (pr == 0) {
                    broken_ = true;
                    throw EIdReadTimeout(QStringLiteral("Write timed out: the peer takes no data"));
                }
                if (pr < 0) socketError(QStringLiteral("Socket Error # %1: %2").arg(errno).arg(errnoText(errno)));
                continue;
            }
            socketError(QStringLiteral("Socket Error # %1: %2").arg(errno).arg(errnoText(errno)));
        }
        // Skips what the kernel took: with parts of 5 and 100 bytes and 45 sent, part one is done
        // and part two goes on at offset 40 with 60 left.
        std::size_t done = std::size_t(w);
        while (idx < cnt && done >= iov[idx].iov_len) {
            done -= iov[idx].iov_len;
            ++idx;
        }
        if (idx < cnt) {
            iov[idx].iov_base = static_cast<char*>(iov[idx].iov_base) + done;
            iov[idx].iov_len -= done;
        }
    }
    lastSendMs_ = nowMs();
}

void Channel::send(FrameType type, const QByteArray& body)
{
    std::lock_guard lock(writeMutex_);
    if (body.size() <= qsizetype(kMaxFrameBody)) {
        char h[kFrameHeaderSize];
        qToBigEndian(std::uint32_t(body.size()), h);
        h[4] = char(type);
        writeAll(h, sizeof h, body.constData(), std::size_t(body.size()));
    } else {
        const QByteArray all = encodeFrames(type, body);
        writeAll(all.constData(), std::size_t(all.size()), nullptr, 0);
    }
    ++framesSent_;
}

void Channel::sendStreamData(std::uint32_t id, const char* data, std::uint32_t size)
{
    std::lock_guard lock(writeMutex_);
    char h[kFrameHeaderSize + 4];
    // The length counts the four id bytes too: 100 bytes of data give 104, and receive() takes the
    // 4 off again.
    qToBigEndian(std::uint32_t(size + 4), h);
    h[4] = char(FrameType::StreamData);
    qToBigEndian(id, h + 5);
    writeAll(h, sizeof h, data, size);
    ++framesSent_;
}

void Channel::sendRaw(const QByteArray& bytes)
{
    std::lock_guard lock(writeMutex_);
    writeAll(bytes.constData(), std::size_t(bytes.size()), nullptr, 0);
}

void Channel::waitReadable(int timeoutMs)
{
    int wait = timeoutMs;
    bool byDeadline = false;
    if (deadlineMs_ > 0) {
        const std::int64_t left = deadlineMs_ - nowMs();
        if (left <= 0) deadlineExpired();
        // The nearer limit wins and decides the error: with a time-out of 30000 ms and 12000 left
        // to the deadline, the wait is 12000 and its end counts as the deadline.
        if (wait < 0 || left < wait) {
            wait = int(std::min<std::int64_t>(left, std::numeric_limits<int>::max()));
            byDeadline = true;
        }
    }
    const int pr = pollFor(fd_, POLLIN, wait);
    if (pr == 0) {
        if (byDeadline) deadlineExpired();
        broken_ = true;
        throw EIdReadTimeout(QStringLiteral("Read timed out: no answer from the peer within %1 ms").arg(timeoutMs));
    }
    if (pr < 0) socketError(QStringLiteral("Socket Error # %1: %2").arg(errno).arg(errnoText(errno)));
}

void Channel::deadlineExpired()
{
    broken_ = true;
    throw EIdReadTimeout(QStringLiteral("Call timed out: the peer did not finish within the call time limit of %1 ms")
                             .arg(deadlineSpanMs_));
}

std::size_t Channel::recvSome(char* dst, std::size_t n, int timeoutMs)
{
    for (;;) {
        // Tried before waiting, so data already there cost no poll(). n must not be 0, since a
        // result of 0 is taken as the peer's close.
        const ssize_t r = ::recv(fd_, dst, n, MSG_DONTWAIT);
        if (r > 0) return std::size_t(r);
        if (r == 0) socketError(QStringLiteral("Connection closed by the peer"));
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            socketError(QStringLiteral("Socket Error # %1: %2").arg(errno).arg(errnoText(errno)));
        waitReadable(timeoutMs);
    }
}

void Channel::readExact(char* dst, std::size_t n, int timeoutMs)
{
    while (n > 0) {
        if (rpos_ < rlen_) {
            const std::size_t k = std::min(n, rlen_ - rpos_);
            std::memcpy(dst, rbuf_.constData() + rpos_, k);
            rpos_ += k;
            dst += k;
            n -= k;
            continue;
        }
        // The buffer is empty here, so bypassing it can't change the order of the bytes. The
        // threshold is 32768 bytes.
        if (n >= kReadBufferSize / 2) {
            // Large reads go straight into the destination.
            const std::size_t got = recvSome(dst, n, timeoutMs);
            dst += got;
            n -= got;
            continue;
        }
        // Reset first, so a throwing recvSome() leaves an empty buffer. The call may fetch more
        // than n; the rest serves later reads.
        rpos_ = rlen_ = 0;
        rlen_ = recvSome(rbuf_.data(), kReadBufferSize, timeoutMs);
    }
}

Frame Channel::receive(int timeoutMs, std::int64_t deadlineMs)
{
    if (broken_) throw EIdSocketError(QStringLiteral("Connection is closed"));
    deadlineMs_ = deadlineMs;
    // A peer that keeps the caller busy (callbacks, frames without end)
    // meets the deadline even while data are waiting.
    if (deadlineMs_ > 0 && nowMs() >= deadlineMs_) deadlineExpired();
    try {
        for (;;) {
            char h[kFrameHeaderSize];
            readExact(h, sizeof h, timeoutMs);
            const std::uint32_t length = headerLength(h);
            const std::uint8_t rawType = std::uint8_t(h[4]);
            checkHeader(rawType, length);
            ++framesReceived_;
            if (rawType == std::uint8_t(FrameType::StreamData)) {
                if (assembler_.inMessage())
                    throw ERUDProtocolError(
                        QStringLiteral("Malformed message: StreamData frame inside a continued message"));
                char id[4];
                readExact(id, 4, timeoutMs);
                Frame f;
                f.type = FrameType::StreamData;
                f.streamId = qFromBigEndian<std::uint32_t>(id);
                f.body.resize(qsizetype(length - 4));
                readExact(f.body.data(), length - 4, timeoutMs);
                return f;
            }
            QByteArray body(qsizetype(length), Qt::Uninitialized);
            readExact(body.data(), length, timeoutMs);
            if (auto f = assembler_.add(rawType, std::move(body))) return std::move(*f);
        }
    } catch (const ERUDProtocolError&) {
        // Time-outs and socket errors set broken_ where they arise; a malformed message has to do
        // it here.
        broken_ = true;
        throw;
    }
}

bool Channel::peerClosed() const
{
    if (broken_) return true;
    pollfd p{fd_, POLLRDHUP, 0};
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool Channel::inputPending()
{
    // Bytes already in rbuf_ are invisible to poll(), so they are looked at first.
    if (rpos_ < rlen_) return true;
    return pollFor(fd_, POLLIN, 0) > 0;
}

void Channel::waitForClose()
{
    char buf[4096];
    for (;;) {
        // No MSG_DONTWAIT and no time limit: on a blocking socket this waits until the peer
        // closes, the socket fails or another thread calls shutdown().
        const ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
        if (r > 0) continue;
        if (r < 0 && errno == EINTR) continue;
        break;
    }
    broken_ = true;
}

void Channel::shutdown()
{
    // Set before the socket call, so a thread woken by it finds broken_ true. The descriptor stays
    // open until the destructor, so its number can't be reused under a thread still working on it.
    broken_ = true;
    ::shutdown(fd_, SHUT_RDWR);
}

} // namespace rezaveza
