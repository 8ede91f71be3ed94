// bench_transport SIZE_MIB WORK_DIR
//
// Streams a file of SIZE_MIB MiB through the remote-method transport on
// loopback (an input stream to the server and an output stream back) and
// copies the same file over a plain TCP socket, each with 512 KiB buffers
// and the receiver discarding what it gets.  Prints MiB/s, the ratio to the
// plain copy, and the process's peak resident memory after a 64 MiB run and
// after the full run (equal peaks: memory does not grow with the file).
#include "rezaveza/Client.h"
#include "rezaveza/Server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace rezaveza;
using D = TRUDParameterDirection;
using T = TRUDDataType;

namespace {

// Both copies use this one size for reads and sends, and it matches the BufferKBSize of 512 that
// transport() asks for, so the compared rates differ by the transport and not by the buffers.
// Change the two together.
constexpr qint64 kBuffer = 512 * 1024;

// Reads VmHWM, the kernel's high-water mark of resident memory in KiB. The mark does not fall when
// memory is freed, so the order of the runs in main matters. The result is -1 when the line is not
// found.
long peakKiB()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Reuses an existing file whose size already matches, without looking at its contents, so a
// repeated run skips the write.
void makeFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    if (f.exists() && f.size() == bytes) return;
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The pattern repeats every 253 bytes and starts 7, 138, 16 (2 * 131 + 7 = 269, less 253).
    for (int k = 0; k < block.size(); ++k) block[k] = char((k * 131 + 7) % 253);
    // The last write is cut to what remains, so the file gets exactly the requested size even when
    // that is no multiple of the 1 MiB block.
    for (qint64 done = 0; done < bytes; done += block.size())
        f.write(block.constData(), std::min<qint64>(block.size(), bytes - done));
}

// For example, 1024 MiB in 2000 ms gives 512. A time of zero, or the -1 of a failed plain copy,
// gives 0 instead of a division by zero or a negative rate.
double mibPerSec(qint64 bytes, qint64 ms) { return ms > 0 ? (double(bytes) / (1 << 20)) / (double(ms) / 1000.0) : 0; }

// Plain copy: file -> socket -> receiver that discards.
qint64 plainCopy(const QString& path)
{
    const int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the kernel picks a free one at bind; getsockname then writes it back
    // into this address, which the connect below uses.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(lfd, 1);
    socklen_t len = sizeof a;
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
    qint64 received = 0;
    QElapsedTimer t;
    t.start();
    // The socket already listens before this thread starts, so the connect below succeeds even if
    // accept has not been reached yet.
    std::thread server([&] {
        const int fd = ::accept(lfd, nullptr, nullptr);
        std::vector<char> buf(kBuffer);
        for (;;) {
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            // Zero means the sender closed its end and all its data was read; a negative value is
            // an error. Both end the receiver.
            if (n <= 0) break;
            received += n;
        }
        ::close(fd);
    });
    const int cfd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(cfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    std::vector<char> buf(kBuffer);
    for (;;) {
        const qint64 n = f.read(buf.data(), qint64(buf.size()));
        if (n <= 0) break;
        // send may take fewer bytes than offered, so the rest of the block is sent from the new
        // offset. MSG_NOSIGNAL turns a broken connection into an error result instead of a SIGPIPE
        // that would end the process.
        for (qint64 off = 0; off < n;) {
            const ssize_t w = ::send(cfd, buf.data() + off, size_t(n - off), MSG_NOSIGNAL);
            if (w <= 0) return -1;
            off += w;
        }
    }
    ::close(cfd);
    // The close above gives the receiver its end of stream, so it must come before this join. The
    // join also makes it valid to read the received count here, and puts the receiver's last reads
    // inside the measured time.
    server.join();
    ::close(lfd);
    const qint64 ms = t.elapsed();
    if (received != f.size()) std::fprintf(stderr, "plain copy lost data\n");
    return ms;
}

struct Timings {
    qint64 upMs;
    qint64 downMs;
};

// Runs one upload and one download over a single connection, timing each apart. The time to
// connect and to prepare the commands is left out.
Timings transport(int port, const QString& path, qint64 bytes)
{
    TRUDProperties p;
    p.Add("DriverName", "RezaVeza");
    p.Add("HostName", "127.0.0.1");
    p.Add("Port", QString::number(port));
    p.Add("BufferKBSize", "512");
    TRUDConnection c(p);
    c.Open();
    Timings r{};
    {
        auto cmd = c.CreateCommand();
        cmd->CommandType = "RezaVeza.ServerMethod";
        cmd->Text = "Bench.Sink";
        cmd->Prepare();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QElapsedTimer t;
        t.start();
        cmd->Parameter(0).SetStream(&f, false);
        cmd->ExecuteUpdate();
        r.upMs = t.elapsed();
        // Parameter 1 is the byte count that the Bench.Sink handler sets after reading the stream
        // to its end.
        if (cmd->Parameter(1).GetInt64() != bytes) std::fprintf(stderr, "upload lost data\n");
    }
    {
        auto cmd = c.CreateCommand();
        cmd->CommandType = "RezaVeza.ServerMethod";
        cmd->Text = "Bench.Source";
        cmd->Prepare();
        QElapsedTimer t;
        t.start();
        cmd->Parameter(0).SetWideString(path);
        cmd->ExecuteUpdate();
        // The stream is deleted here by the unique_ptr, at the end of this block and before the
        // connection closes.
        std::unique_ptr<QIODevice> s(cmd->Parameter(1).GetStream(true));
        std::vector<char> buf(kBuffer);
        qint64 total = 0;
        for (;;) {
            const qint64 n = s->read(buf.data(), qint64(buf.size()));
            if (n <= 0) break;
            total += n;
        }
        // The clock stops only after the stream is read to its end, so the transfer itself is
        // counted and not just the call.
        r.downMs = t.elapsed();
        if (total != bytes) std::fprintf(stderr, "download lost data\n");
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 sizeMiB = argc > 1 ? std::atoll(argv[1]) : 1024;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    const qint64 bytes = sizeMiB << 20;
    // With a size below 64 MiB both runs use the same size, and the two peaks then say nothing
    // about growth.
    const qint64 smallBytes = std::min<qint64>(64 << 20, bytes);
    const QString big = work + "/bench_transport.big";
    const QString small = work + "/bench_transport.small";
    makeFile(big, bytes);
    makeFile(small, smallBytes);

    // The handlers address parameters by position: 0 is the input and 1 the result, in the order
    // declared here. transport() relies on the same positions.
    TRUDMethodRegistry reg;
    reg.Add("Bench.Sink", {{"Stream", D::In, T::Stream}, {"Result", D::Return, T::Int64}}, [](TRUDServerCall& c) {
        QIODevice* s = c.GetStream(0);
        std::vector<char> buf(kBuffer);
        qint64 total = 0;
        for (;;) {
            const qint64 n = s->read(buf.data(), qint64(buf.size()));
            if (n <= 0) break;
            total += n;
        }
        c.SetInt64(1, total);
    });
    reg.Add("Bench.Source", {{"Path", D::In, T::WideString}, {"Result", D::Return, T::Stream}}, [](TRUDServerCall& c) {
        auto f = std::make_unique<QFile>(c.GetString(0));
        f->open(QIODevice::ReadOnly);
        c.SetStream(1, std::move(f));
    });
    TRUDServer server(reg);
    // The port is not fixed; the client runs take it from ServerPort().
    server.Listen(0);

    // Warm the page cache and measure the small run's peak.
    plainCopy(small);
    transport(server.ServerPort(), small, smallBytes);
    // Must be read before the big run: the mark only rises, so afterwards the small run's own peak
    // could no longer be told.
    const long peakSmall = peakKiB();

    const qint64 plainMs = plainCopy(big);
    const Timings t = transport(server.ServerPort(), big, bytes);
    const long peakBig = peakKiB();

    const double plain = mibPerSec(bytes, plainMs);
    const double up = mibPerSec(bytes, t.upMs);
    const double down = mibPerSec(bytes, t.downMs);
    std::printf("file: %lld MiB, buffers 512 KiB\n", (long long)sizeMiB);
    std::printf("plain socket copy:     %8.1f MiB/s\n", plain);
    // The share is printed as 0 when the plain copy gave no rate, which avoids dividing by zero.
    std::printf("transport, to server:  %8.1f MiB/s  (%.0f%% of plain)\n", up, plain > 0 ? 100 * up / plain : 0);
    std::printf("transport, from server:%8.1f MiB/s  (%.0f%% of plain)\n", down, plain > 0 ? 100 * down / plain : 0);
    std::printf("peak resident memory: %ld KiB after %lld MiB, %ld KiB after %lld MiB\n", peakSmall,
                (long long)(smallBytes >> 20), peakBig, (long long)sizeMiB);
    return 0;
}
