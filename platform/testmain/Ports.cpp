// Loopback ports for tests (kxtest/Ports.h).
#include "kxtest/Ports.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kxtest {
namespace {

int BindTcp(int port, in_addr_t address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The first port of the kernel's ephemeral range.
int EphemeralLow()
{
    int low = 32768, high = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%d %d", &low, &high) != 2) low = 32768;
        std::fclose(f);
    }
    return low;
}

// Holds the abstract socket "kxtest-port-<port>"; -1 when another test
// process holds it.
int LockPort(int port)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const int n = std::snprintf(a.sun_path + 1, sizeof a.sun_path - 1, "kxtest-port-%d", port);
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

RefusingPort::RefusingPort()
{
    fd_ = BindTcp(0, INADDR_LOOPBACK);
    if (fd_ < 0) return;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) port_ = ntohs(a.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (fd_ >= 0) ::close(fd_);
}

ReservedPort::ReservedPort()
{
    const int high = EphemeralLow() - 1;
    const int low = high > 20000 ? high - 12000 : 1024;
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(low, high);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = pick(random);
        const int lock = LockPort(port);
        if (lock < 0) continue;
        // Free on every address (a bind to the wildcard fails otherwise).
        const int probe = BindTcp(port, INADDR_ANY);
        if (probe >= 0) {
            ::close(probe);
            lockFd_ = lock;
            port_ = port;
            return;
        }
        ::close(lock);
    }
}

ReservedPort::~ReservedPort()
{
    if (lockFd_ >= 0) ::close(lockFd_);
}

} // namespace kxtest
