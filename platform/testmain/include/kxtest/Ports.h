// Loopback ports for tests that never meet another process's ports: a port
// that refuses connections and stays taken, and a port reserved for a
// program that binds it itself (an adb server, ...).
#pragma once

namespace kxtest {

// A loopback port that refuses connections for as long as this object
// lives: bound but never listening, so no other program can take it.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A free port for a program that must bind it itself.  It lies below the
// kernel's range of ephemeral ports, so no outgoing connection and no
// "port 0" listener takes it, and it is reserved among test processes (an
// abstract socket named after it) for as long as this object lives.
// port() is 0 when none could be found.
class ReservedPort {
public:
    ReservedPort();
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;
    int port() const { return port_; }

private:
    int lockFd_ = -1;
    int port_ = 0;
};

} // namespace kxtest
