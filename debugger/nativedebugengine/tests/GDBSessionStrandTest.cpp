// The session's strand: work runs one piece at a time in the order it came,
// on whichever thread holds the strand; a caller whose work waits longer
// than its deadline leaves without it, and its work never runs; work that
// has begun is waited for; work calling back in runs at once.
#include "GDBSessionStrand.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sessionstrand {

using namespace std::chrono_literals;

// Holds the strand on a thread of its own until Release.
class THolder {
public:
    explicit THolder(TSessionStrand& Strand)
    {
        FThread = std::thread([this, &Strand] {
            Strand.Call(
                [this] {
                    FHeld.set_value();
                    FRelease.get_future().wait();
                },
                60s);
        });
        FHeld.get_future().wait();
    }
    ~THolder()
    {
        Release();
        FThread.join();
    }
    void Release()
    {
        if (!FReleased.exchange(true)) FRelease.set_value();
    }
    std::thread::id Id() const { return FThread.get_id(); }

private:
    std::promise<void> FHeld, FRelease;
    std::atomic<bool> FReleased{false};
    std::thread FThread;
};

TEST(SessionStrand, AFreeStrandRunsTheWorkOnTheCallersThreadAndCallsBackInAtOnce)
{
    TSessionStrand s;
    EXPECT_FALSE(s.IsCurrent());
    std::thread::id ranOn;
    bool inner = false, current = false;
    EXPECT_TRUE(s.Call(
        [&] {
            ranOn = std::this_thread::get_id();
            current = s.IsCurrent();
            // Work calling back in is not queued behind itself.
            EXPECT_TRUE(s.Call([&] { inner = true; }, 0ms));
        },
        1s));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(current);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(s.IsCurrent());
}

TEST(SessionStrand, WorkHandedInWhileHeldRunsInOrderOnTheHoldersThread)
{
    TSessionStrand s;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::thread> callers;
    {
        THolder holder(s);
        // Posts and calls from several threads, queued in a known order.
        for (int i = 0; i < 3; ++i) {
            s.Post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
        callers.emplace_back([&] {
            EXPECT_TRUE(s.Call(
                [&] {
                    order.push_back(3);
                    threads.push_back(std::this_thread::get_id());
                },
                60s));
        });
        while (s.Pending() < 4) std::this_thread::yield();
        EXPECT_TRUE(order.empty());
        const std::thread::id holderId = holder.Id();
        holder.Release();
        callers.back().join();
        ASSERT_EQ(threads.size(), 4u);
        for (const auto& t : threads) EXPECT_EQ(t, holderId);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(s.Pending(), 0);
}

TEST(SessionStrand, WorkWhoseDeadlinePassesBeforeItsTurnNeverRuns)
{
    TSessionStrand s;
    bool ran = false;
    {
        THolder holder(s);
        EXPECT_FALSE(s.Call([&] { ran = true; }, 50ms));
        EXPECT_EQ(s.Pending(), 0);
    }
    EXPECT_FALSE(ran);
    // The strand is free again and takes new work.
    EXPECT_TRUE(s.Call([&] { ran = true; }, 1s));
    EXPECT_TRUE(ran);
}

TEST(SessionStrand, WorkThatHasBegunIsWaitedForPastTheDeadline)
{
    TSessionStrand s;
    std::atomic<bool> done{false};
    std::thread caller;
    const auto start = std::chrono::steady_clock::now();
    {
        THolder holder(s);
        // Handed in behind the holder's work, begun when the holder lets
        // go (well within the deadline), and still running when the
        // deadline passes: the caller waits for it all the same.
        caller = std::thread([&] {
            EXPECT_TRUE(s.Call(
                [&] {
                    std::this_thread::sleep_until(start + 2500ms);
                    done = true;
                },
                2s));
            EXPECT_TRUE(done.load());
        });
        while (s.Pending() < 1) std::this_thread::yield();
    }
    caller.join();
    EXPECT_TRUE(done.load());
}

TEST(SessionStrand, AnErrorOfTheWorkReachesItsCallerAndTheStrandGoesOn)
{
    TSessionStrand s;
    EXPECT_THROW(s.Call([] { throw std::runtime_error("broken"); }, 1s), std::runtime_error);
    EXPECT_FALSE(s.IsCurrent());
    // A posted failure is dropped (logged); later work runs.
    s.Post([] { throw std::runtime_error("dropped"); });
    int n = 0;
    EXPECT_TRUE(s.Call([&] { ++n; }, 1s));
    EXPECT_EQ(n, 1);
    // Handed in while held: the error comes out on the waiting caller's thread.
    {
        THolder holder(s);
        std::thread caller(
            [&] { EXPECT_THROW(s.Call([] { throw std::logic_error("late"); }, 60s), std::logic_error); });
        while (s.Pending() < 1) std::this_thread::yield();
        holder.Release();
        caller.join();
    }
    EXPECT_TRUE(s.Call([&] { ++n; }, 1s));
    EXPECT_EQ(n, 2);
}

TEST(SessionStrand, RunAnswersTheWorksValueOrADefaultOneWhenTheDeadlinePassesFirst)
{
    TSessionStrand s;
    EXPECT_EQ(s.Deadline(), 60s);
    int dropped = 0;
    EXPECT_EQ(s.Run([] { return 7; }, [&] { ++dropped; }), 7);
    s.SetDeadline(50);
    EXPECT_EQ(s.Deadline(), 50ms);
    bool ran = false;
    {
        THolder holder(s);
        EXPECT_EQ(s.Run(
                      [&] {
                          ran = true;
                          return 7;
                      },
                      [&] { ++dropped; }),
                  0);
        s.Run([&] { ran = true; }, [&] { ++dropped; });
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(s.Run([] { return QStringLiteral("free again"); }, [&] { ++dropped; }), QStringLiteral("free again"));
    EXPECT_EQ(dropped, 2);
}

} // namespace sessionstrand
