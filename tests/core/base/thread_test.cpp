/*
 * Checks the life of a TThread: start, number, priority, stop and reuse. A probe thread records
 * what it sees from inside its body, sets a started flag and then polls the stop flag; the tests
 * wait for started before they read the records. Stop returns only after the body has ended, so
 * later reads see its final values.
 */
#include "core/base/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/base/threadnumber.h"
#include "host/os/clock.h"
#include "host/os/thread.h"

namespace TS50 {
namespace {

// A worker whose body is given by the test; it polls the flag every millisecond like the engine's workers.
class TProbeThread : public TThread {
public:
    explicit TProbeThread(std::atomic<int>* finished = nullptr) : mFinished(finished) {}
    // Stopping has to happen in this class, since Run uses its members; by the time the base
    // destructor runs they are already destroyed.
    ~TProbeThread() override { Stop(); }

    void Run(const std::atomic<bool>* stopFlag) override {
        number = GetThreadNumber();
        priority = host::GetThreadPriority(host::GetCurrentThread());
        ++runs;
        // Set after the number, priority and run count, so that whoever sees it true can read
        // those.
        started = true;
        while (!*stopFlag) host::SleepMs(1);
        stopSeenByObject = IsStopRequested();
        if (mFinished) ++*mFinished;
    }

    void WaitUntilStarted() {
        while (!started) host::SleepMs(1);
    }

    std::atomic<int> number{-1};
    std::atomic<int> priority{-100};
    std::atomic<int> runs{0};
    std::atomic<bool> started{false};
    std::atomic<bool> stopSeenByObject{false};

private:
    std::atomic<int>* mFinished;
};

TEST(Thread, StartedThreadsTakeTheNextNumbers) {
    const std::int32_t mine = GetThreadNumber();
    TProbeThread first, second;
    first.Start(host::THREAD_PRIORITY_NORMAL);
    // The first thread must hold its number before the second starts, otherwise the two could take
    // theirs in either order.
    first.WaitUntilStarted();
    second.Start(host::THREAD_PRIORITY_NORMAL);
    second.WaitUntilStarted();
    EXPECT_GT(first.number, mine);
    EXPECT_EQ(second.number, first.number + 1);
}

TEST(Thread, StopEndsTheBodyAndLeavesTheObjectReusable) {
    TProbeThread thread;
    thread.Stop();  // never started
    EXPECT_FALSE(thread.IsStopRequested());

    thread.Start(host::THREAD_PRIORITY_NORMAL);
    thread.WaitUntilStarted();
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Stop();
    EXPECT_EQ(thread.runs, 1);
    EXPECT_TRUE(thread.stopSeenByObject);
    EXPECT_FALSE(thread.IsStopRequested());

    // Start does not reset this flag of the probe; left true, it would let the wait below return
    // before the second run begins.
    thread.started = false;
    thread.Start(host::THREAD_PRIORITY_NORMAL);
    thread.WaitUntilStarted();
    thread.RequestStop();
    EXPECT_TRUE(thread.IsStopRequested());
    thread.Stop();
    EXPECT_EQ(thread.runs, 2);
    EXPECT_FALSE(thread.IsStopRequested());
}

TEST(Thread, PriorityIsMappedOntoTheThreeSupportedLevels) {
    struct Case {
        int asked;
        int applied;
    };
    // Only three requests have a level of their own: above normal, below normal and lowest, the
    // last applied as idle. The others listed, idle itself among them, run at normal priority.
    const Case cases[] = {
        {host::THREAD_PRIORITY_ABOVE_NORMAL, host::THREAD_PRIORITY_ABOVE_NORMAL},
        {host::THREAD_PRIORITY_BELOW_NORMAL, host::THREAD_PRIORITY_BELOW_NORMAL},
        {host::THREAD_PRIORITY_LOWEST, host::THREAD_PRIORITY_IDLE},
        {host::THREAD_PRIORITY_HIGHEST, host::THREAD_PRIORITY_NORMAL},
        {host::THREAD_PRIORITY_NORMAL, host::THREAD_PRIORITY_NORMAL},
        {host::THREAD_PRIORITY_IDLE, host::THREAD_PRIORITY_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        TProbeThread thread;
        thread.Start(c.asked);
        thread.WaitUntilStarted();
        EXPECT_EQ(thread.priority, c.applied);
    }
}

TEST(Thread, DestroyingARunningThreadStopsIt) {
    // Outlives the thread in the inner scope, whose body counts it up as its last act.
    std::atomic<int> finished{0};
    {
        TProbeThread thread(&finished);
        thread.Start(host::THREAD_PRIORITY_NORMAL);
        thread.WaitUntilStarted();
    }
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace TS50
