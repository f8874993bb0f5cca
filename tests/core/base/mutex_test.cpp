/*
 * Exercises a recursive mutex, its scoped lock and a counting semaphore with real threads. The
 * main thread sets up a state, and a second thread tries the lock or holds it while counts, owner
 * and depth are read. Atomic flags and waiter counts order the threads where a step depends on
 * another having happened.
 */
#include "core/base/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/base/threadnumber.h"
#include "host/os/clock.h"
#include "tests/support/otherthread.h"

namespace TS50 {
namespace {

using testing_support::OnOtherThread;

TEST(Mutex, RecursiveHoldIsCountedAndOwnedByTheHolder) {
    TMutex mutex;
    const std::int32_t me = GetThreadNumber();
    ASSERT_TRUE(mutex.Lock(-1));
    ASSERT_TRUE(mutex.Lock(-1));
    EXPECT_EQ(mutex.GetLockCount(), 2);
    EXPECT_EQ(mutex.GetOwner(), me);
    EXPECT_EQ(mutex.GetHeldDepth(), 2);

    // Lock(0) tries without waiting. GetHeldDepth answers for the calling thread, so it is 0 here
    // although the lock count is 2.
    auto tryFromOther = [&] { return std::make_pair(mutex.Lock(0), mutex.GetHeldDepth()); };
    EXPECT_EQ(OnOtherThread(tryFromOther), std::make_pair(false, 0));
    EXPECT_EQ(mutex.GetLockCount(), 2);
    EXPECT_EQ(mutex.GetOwner(), me);

    mutex.Unlock();
    // One of the two holds is still left, so a single Unlock must not let others in.
    EXPECT_FALSE(OnOtherThread(tryFromOther).first);
    mutex.Unlock();
    EXPECT_EQ(mutex.GetLockCount(), 0);
    EXPECT_EQ(mutex.GetOwner(), me);  // the last holder stays named
    EXPECT_EQ(mutex.GetHeldDepth(), 0);

    std::int32_t other = -1;
    EXPECT_TRUE(OnOtherThread([&] {
        other = GetThreadNumber();
        const bool locked = mutex.Lock(0);
        if (locked) mutex.Unlock();
        return locked;
    }));
    EXPECT_EQ(mutex.GetOwner(), other);
    EXPECT_EQ(mutex.GetLockCount(), 0);
}

TEST(Mutex, UnlockWithoutHoldingChangesNothing) {
    TMutex mutex;
    // The count must stay at 0 and not drop below it.
    mutex.Unlock();
    EXPECT_EQ(mutex.GetLockCount(), 0);
    ASSERT_TRUE(mutex.Lock(-1));
    // An Unlock from a thread that does not hold the mutex must leave the holder's lock in place.
    OnOtherThread([&] {
        mutex.Unlock();
        return 0;
    });
    EXPECT_EQ(mutex.GetHeldDepth(), 1);
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(0); }));
    mutex.Unlock();
}

TEST(Mutex, AMutexLeftHeldByAnEndedThreadIsTakenOver) {
    TMutex mutex;
    std::thread([&] {
        mutex.Lock(-1);
        mutex.Lock(-1);
    }).join();
    // The timeout turns a failed takeover into a failed assertion instead of a hang.
    ASSERT_TRUE(mutex.Lock(1000));
    // The two holds of the ended thread are discarded, so the depth is 1, not 3, and one Unlock
    // frees the mutex.
    EXPECT_EQ(mutex.GetHeldDepth(), 1);
    mutex.Unlock();
    EXPECT_TRUE(OnOtherThread([&] {
        const bool locked = mutex.Lock(0);
        if (locked) mutex.Unlock();
        return locked;
    }));
}

TEST(Mutex, NamesCarryTheWholeAddress) {
    TMutex first, second;
    const TString a = first.GetName(), b = second.GetName();
    EXPECT_NE(std::strcmp(a.CStr(), b.CStr()), 0);
    const char prefix[] = "TessaryMutex.";
    ASSERT_EQ(std::strncmp(a.CStr(), prefix, sizeof prefix - 1), 0) << a.CStr();
    char* end = nullptr;
    const unsigned long long address = std::strtoull(a.CStr() + sizeof prefix - 1, &end, 16);
    // Parsing in base 16 must reach the terminator, so nothing but the number follows the prefix.
    EXPECT_EQ(*end, '\0');
    // Heap addresses of a 64-bit process lie above 4 GB: a name cut to 32 bits would read lower.
    if (sizeof(void*) == 8) {
        EXPECT_GT(address, 0xFFFFFFFFull) << a.CStr();
    }
}

TEST(MutexLock, HoldsForOneScopeAndReleasesOnlyWhatItTook) {
    TMutex mutex;
    {
        TMutexLock outer(mutex, -1);
        TMutexLock inner(mutex, -1);
        EXPECT_EQ(mutex.GetHeldDepth(), 2);
    }
    EXPECT_EQ(mutex.GetLockCount(), 0);

    // A lock that timed out must not release the other thread's hold.
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        TMutexLock lock(mutex, -1);
        held = true;
        while (!done) host::SleepMs(1);
    });
    while (!held) host::SleepMs(1);
    { TMutexLock failed(mutex, 0); }
    // The failed lock's destructor has already run, and the holder's count is still 1.
    EXPECT_EQ(mutex.GetLockCount(), 1);
    EXPECT_FALSE(mutex.Lock(0));
    // Must come before the join, since the holder loops until it sees this.
    done = true;
    holder.join();
    EXPECT_EQ(mutex.GetLockCount(), 0);
}

TEST(MutexLock, KeepsSharedStateConsistentAcrossThreads) {
    TMutex mutex;
    // A plain variable, so without mutual exclusion increments could be lost and the total fall
    // short of 4 * 1000.
    long long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                TMutexLock lock(mutex, -1);
                TMutexLock again(mutex, -1);
                EXPECT_EQ(mutex.GetHeldDepth(), 2);
                ++total;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(total, 4000);
    EXPECT_EQ(mutex.GetLockCount(), 0);
}

// The renderer lock's case: a holder that releases it for a moment and takes it again at once (a loader copying
// picture after picture) must not keep a waiting thread (the frame loop) out.
TEST(Mutex, HandsOffToAWaitingThreadBeforeItsHolderTakesItAgain) {
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock(-1));
    std::atomic<int> round{0};
    // Stays -1 until the waiter gets in, then holds the round in which that happened.
    std::atomic<int> waiterGotItIn{-1};
    std::thread waiter([&] {
        if (!mutex.Lock(-1)) return;
        waiterGotItIn = round.load();
        mutex.Unlock();
    });
    while (mutex.GetWaiterCount() == 0) std::this_thread::yield();
    for (int i = 1; i <= 100 && waiterGotItIn < 0; ++i) {
        // Set before the release, so a waiter let in by this Unlock records this round. If the
        // holder won the lock back first, the waiter would record a later one.
        round = i;
        mutex.Unlock();
        ASSERT_TRUE(mutex.Lock(-1));
    }
    // Also lets a waiter that never got in during the loop finish, so the join can return.
    mutex.Unlock();
    waiter.join();
    EXPECT_EQ(waiterGotItIn, 1) << "the waiter gets the lock at the holder's first release";
    EXPECT_EQ(mutex.GetWaiterCount(), 0);
}

TEST(VtSemaphore, EachReleaseLetsOneAcquireThrough) {
    TVtSemaphore semaphore;
    // Releases made before any Acquire are stored, so the three calls below return without
    // blocking.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(semaphore.Release());
    for (int i = 0; i < 3; ++i) semaphore.Acquire();

    std::atomic<bool> through{false};
    std::thread fourth([&] {
        semaphore.Acquire();
        through = true;
    });
    // Gives the fourth thread time to slip through wrongly. A slow start can hide an error but
    // cannot fail a correct semaphore.
    host::SleepMs(30);
    EXPECT_FALSE(through);
    EXPECT_TRUE(semaphore.Release());
    fourth.join();
    EXPECT_TRUE(through);
}

}  // namespace
}  // namespace TS50
