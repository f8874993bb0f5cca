/*
 * Exercises mutexes, events, semaphores and the interlocked counters. The first three share one
 * handle type and one wait function, whose result tells success, timeout, abandonment or failure.
 * A mutex belongs to a thread, so contention has to be tested from a second thread; OnOtherThread
 * runs a single call there, and longer cases start their own threads and join them before the
 * handle is closed.
 */
#include "host/os/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/os/clock.h"
#include "host/os/thread.h"
#include "tests/support/otherthread.h"

namespace host {
namespace {

using testing_support::OnOtherThread;

TEST(HostMutex, IsRecursiveAndFreeOnlyAfterTheLastRelease) {
    SyncHandle mutex = CreateMutex(false);
    ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    // The owner may wait again without blocking, but each successful wait needs its own release:
    // two here.
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);

    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
    // Only the owning thread can release, and the refused call leaves the count at two.
    EXPECT_FALSE(OnOtherThread([&] { return ReleaseMutex(mutex); }));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Both holds are already given back, so a third release is refused.
    EXPECT_FALSE(ReleaseMutex(mutex));

    // Wait and release share one lambda because the thread that took the mutex must also release
    // it; ending while still holding it would leave it abandoned.
    EXPECT_TRUE(OnOtherThread([&] { return WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0 && ReleaseMutex(mutex); }));
    CloseHandle(mutex);
}

TEST(HostMutex, TimedWaitGivesUpAndAWaiterGetsItOnRelease) {
    // True makes the creating thread the owner from the start.
    SyncHandle mutex = CreateMutex(true);
    EXPECT_EQ(OnOtherThread([&] { return WaitForSingleObject(mutex, 30); }), WAIT_TIMEOUT);

    // WAIT_FAILED stands for "the wait has not returned yet", as neither outcome expected here has
    // that value.
    std::atomic<std::uint32_t> result{WAIT_FAILED};
    std::thread waiter([&] {
        result = WaitForSingleObject(mutex, INFINITE);
        ReleaseMutex(mutex);
    });
    // Gives the waiter time to block. If it starts late the check below still holds, so a slow
    // machine cannot fail it.
    SleepMs(20);
    EXPECT_EQ(result.load(), WAIT_FAILED);
    ReleaseMutex(mutex);
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    CloseHandle(mutex);
}

// Waiters are served in arrival order; one that gives up leaves its turn to the next.
TEST(HostMutex, WaitersGetItInTurnAndOneThatGivesUpPassesItsTurnOn) {
    SyncHandle mutex = CreateMutex(true);
    std::atomic<std::uint32_t> first{WAIT_FAILED};
    std::atomic<bool> impatientDone{false};
    std::thread impatient([&] {
        // Long enough for the second thread to queue behind this one as a rule, yet it must run
        // out while the main thread still holds the mutex.
        first = WaitForSingleObject(mutex, 100);
        impatientDone = true;
    });
    while (GetMutexWaiterCount(mutex) < 1) SleepMs(1);
    std::atomic<bool> secondGotIt{false};
    std::thread patient([&] {
        secondGotIt = WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0;
        ReleaseMutex(mutex);
    });
    // On a loaded machine the first may give up before the second queues; it must not hang the test then.
    while (GetMutexWaiterCount(mutex) < 2 && !impatientDone) SleepMs(1);
    while (GetMutexWaiterCount(mutex) < 1) SleepMs(1);
    // After the join the first waiter has left the queue, so exactly the second one is counted.
    impatient.join();
    EXPECT_EQ(first.load(), WAIT_TIMEOUT);
    EXPECT_EQ(GetMutexWaiterCount(mutex), 1);

    // The holder asks again at once: the waiting thread has the first claim.
    ReleaseMutex(mutex);
    // Returns only after the second thread has had its turn. That thread sets its flag before it
    // releases, so the flag is sure to be true on the next line.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(secondGotIt);
    ReleaseMutex(mutex);
    patient.join();
    EXPECT_EQ(GetMutexWaiterCount(mutex), 0);
    CloseHandle(mutex);
}

TEST(HostMutex, AThreadEndingWhileHoldingItLeavesItAbandoned) {
    SyncHandle mutex = CreateMutex(false);
    // The thread takes the mutex twice and ends without any release; the join makes sure it is
    // gone before the main thread waits.
    std::thread([&] {
        WaitForSingleObject(mutex, INFINITE);
        WaitForSingleObject(mutex, INFINITE);
    }).join();
    // WAIT_ABANDONED still makes the caller the owner, so a release must follow. The mark is
    // reported once: the next wait gives plain WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(HostMutex, GuardsSharedDataAcrossThreads) {
    SyncHandle mutex = CreateMutex(false);
    // Deliberately a plain int: only the mutex keeps the 4 x 2000 increments from getting lost.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                WaitForSingleObject(mutex, INFINITE);
                ++counter;
                ReleaseMutex(mutex);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 8000);
    CloseHandle(mutex);
}

TEST(HostEvent, ManualResetStaysSetAutoResetLetsOneThrough) {
    struct Case {
        bool manual;
        std::uint32_t secondWait;
    };
    for (const Case& c : {Case{true, WAIT_OBJECT_0}, Case{false, WAIT_TIMEOUT}}) {
        SCOPED_TRACE(c.manual ? "manual" : "auto");
        SyncHandle event = CreateEvent(c.manual, false);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(SetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        // The first successful wait clears an auto-reset event, so this one times out; a
        // manual-reset event stays set.
        EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait);
        // Succeeds for the auto-reset event too, although it is already clear.
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

TEST(HostSemaphore, CountsAndRefusesToPassItsMaximum) {
    SyncHandle semaphore = CreateSemaphore(0, 2);
    std::int32_t previous = -1;
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    // The count is 2 of 2, so adding 1 is refused as a whole, and previous keeps the 0 from the
    // call before.
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    // One wait brought the count from 2 to 1, so there is room again: previous becomes 1 and the
    // count 2, enough for exactly two more waits.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 10), WAIT_TIMEOUT);
    CloseHandle(semaphore);

    // An initial count above the maximum and a maximum of zero are both rejected with null.
    EXPECT_EQ(CreateSemaphore(3, 2), nullptr);
    EXPECT_EQ(CreateSemaphore(0, 0), nullptr);
}

TEST(HostSemaphore, ReleaseWakesAWaiter) {
    SyncHandle semaphore = CreateSemaphore(0, 10);
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = WaitForSingleObject(semaphore, INFINITE) == WAIT_OBJECT_0; });
    SleepMs(20);
    EXPECT_FALSE(woke);
    // The previous count is optional, so null may be passed.
    ReleaseSemaphore(semaphore, 1, nullptr);
    waiter.join();
    EXPECT_TRUE(woke);
    CloseHandle(semaphore);
}

TEST(HostSync, WrongOrNullHandlesFail) {
    SyncHandle event = CreateEvent(false, false);
    // Clears any older error, so a nonzero value afterwards must come from the failed call.
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(event));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(nullptr));
    CloseHandle(event);
}

TEST(HostInterlocked, ChangesAreAtomicAndReturnTheDocumentedValue) {
    std::int32_t value = 5;
    // Increment and decrement return the new value, while exchange returns the one it replaced.
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedRead(&value), 9);

    std::int32_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each round adds 1 net, so four threads of 10000 rounds reach 40000 if no update is
            // lost.
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(&counter);
                InterlockedDecrement(&counter);
                InterlockedIncrement(&counter);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(InterlockedRead(&counter), 40000);
}

}  // namespace
}  // namespace host
