// Where a thread's wall time went, from the kernel's scheduler statistics
// (/proc/<tid>/schedstat: time on a processor, time runnable but waiting
// for one) and its resource usage (context switches, page faults).  Taken
// before and after a timed piece of work, the difference splits the wall
// time into the thread's own work, its wait for a processor and the rest
// (time it slept: a wait on a lock, another thread, the disk).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kx::bench {

struct TSchedSample {
    double RunMs = 0;     // on a processor
    double WaitMs = 0;    // runnable, waiting for a processor
    long Voluntary = 0;   // switches: the thread went to sleep
    long Involuntary = 0; // switches: the thread was taken off its processor
    long MinorFaults = 0, MajorFaults = 0;

    TSchedSample operator-(const TSchedSample& B) const
    {
        return {RunMs - B.RunMs,
                WaitMs - B.WaitMs,
                Voluntary - B.Voluntary,
                Involuntary - B.Involuntary,
                MinorFaults - B.MinorFaults,
                MajorFaults - B.MajorFaults};
    }
};

// The calling thread's figures so far.  The schedstat file stays open (one
// read a sample); a kernel without it leaves RunMs and WaitMs at 0.
class TThreadSched {
public:
    TThreadSched() : Fd(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~TThreadSched()
    {
        if (Fd >= 0) ::close(Fd);
    }
    TThreadSched(const TThreadSched&) = delete;
    TThreadSched& operator=(const TThreadSched&) = delete;

    bool Available() const { return Fd >= 0; }

    TSchedSample Now() const
    {
        TSchedSample s;
        if (Fd >= 0) {
            char text[128];
            const ssize_t n = ::pread(Fd, text, sizeof text - 1, 0);
            if (n > 0) {
                text[n] = 0;
                char* end = nullptr;
                const unsigned long long run = std::strtoull(text, &end, 10);
                const unsigned long long wait = std::strtoull(end, nullptr, 10);
                s.RunMs = double(run) / 1e6;
                s.WaitMs = double(wait) / 1e6;
            }
        }
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        s.Voluntary = u.ru_nvcsw;
        s.Involuntary = u.ru_nivcsw;
        s.MinorFaults = u.ru_minflt;
        s.MajorFaults = u.ru_majflt;
        return s;
    }

private:
    int Fd;
};

} // namespace kx::bench
