#pragma once

#include <cstdint>

#include "core/base/tstring.h"

namespace host {
class SyncObject;
}

namespace TS50 {

class TMutexData;

// A recursive lock that remembers which engine thread took it last and how deep. Each Lock that returned true is
// matched by one Unlock on the same thread. Not copyable.
class TMutex {
public:
    TMutex();
    virtual ~TMutex();
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    // Waits up to timeoutMs (a negative value waits for good); true when the calling thread now holds the mutex.
    // A mutex left behind by a thread that ended while holding it is taken over with a log line.
    bool Lock(int timeoutMs);
    // Releases one hold of the calling thread; a thread that holds nothing is logged and changes nothing.
    void Unlock();

    // Acquisitions minus releases: the holder's depth while held, else 0.
    std::int32_t GetLockCount() const;
    // Engine thread number of the thread that locked last; not cleared on release.
    std::int32_t GetOwner() const;
    // How deep the calling thread holds the mutex (0 when it does not).
    std::int32_t GetHeldDepth() const;
    // How many threads wait for the mutex. A released mutex goes to the one that has waited longest, even when
    // the releasing thread asks for it again at once.
    std::int32_t GetWaiterCount() const;
    // A label unique among the mutexes alive in the process.
    TString GetName() const;

private:
    TMutexData* mData;
    std::int32_t mLockCount;  // changed and read only with the host's interlocked calls
    std::int32_t mOwner;
};

// Holds a TMutex for one scope; releases it only when the constructor's lock succeeded.
class TMutexLock {
public:
    TMutexLock(TMutex& mutex, int timeoutMs);
    ~TMutexLock();
    TMutexLock(const TMutexLock&) = delete;
    TMutexLock& operator=(const TMutexLock&) = delete;

private:
    TMutex* mMutex;
    bool mLocked;
};

// A counting semaphore (start count 0, maximum 10000000). Release may be called from any thread; Acquire by the
// one thread that sleeps on it.
class TVtSemaphore {
public:
    TVtSemaphore();
    virtual ~TVtSemaphore();
    TVtSemaphore(const TVtSemaphore&) = delete;
    TVtSemaphore& operator=(const TVtSemaphore&) = delete;

    // Adds 1 and wakes one waiter; false (count unchanged) when the count is at its maximum.
    bool Release();
    // Waits until the count is above 0 and takes 1. A failed wait is logged and returns as if woken, so callers
    // re-check their own state.
    void Acquire();

private:
    host::SyncObject* mHandle;
};

}  // namespace TS50
