/*
 * Builds waitable objects on one pattern: each has a state lock and a condition variable, and
 * WaitForSingleObject tests Ready and calls Take under that same lock, so no other thread can slip
 * in between. Setting an event or releasing a mutex or semaphore changes the state under the lock
 * and wakes waiters, who then test again. Mutexes add ownership: a per-thread list serves both as
 * the owner's identity and as the record of what to abandon when the thread ends. Bad handles and
 * refused releases leave an errno value through SetLastError.
 */
#include "host/os/sync.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "host/os/thread.h"

namespace host {

// The wait function knows objects only through this interface. Ready must not change anything,
// since it may run many times for one wait, while Take runs once per successful wait.
class SyncObject {
public:
    virtual ~SyncObject() = default;

    // Called with lock held once Ready() is true; takes the object and returns the wait's result.
    virtual bool Ready() const = 0;
    virtual std::uint32_t Take() = 0;
    // The state lock and condition that guard this object.
    virtual std::mutex& Lock() = 0;
    virtual std::condition_variable& Changed() = 0;
    // Called with lock held when the calling thread starts to wait, and when it gives up waiting.
    virtual void Enqueue() {}
    virtual void Dequeue() {}
};

namespace {

// Kept apart from the handle's object and shared with the holder's list, so it survives the
// closing of the handle while a thread still owns the mutex.
struct MutexState {
    std::mutex lock;
    std::condition_variable changed;
    const void* owner = nullptr;  // the holding thread's HeldMutexes, null when free
    // Waits by the owner not yet matched by a release: three waits need three releases.
    std::uint32_t depth = 0;
    // Set when the owner's thread ends, and cleared by the next Take, so one waiter alone learns
    // of it.
    bool abandoned = false;
    // Threads waiting for the mutex, in arrival order. A free mutex goes to the first of them, so a holder that
    // releases and takes it again at once queues behind a thread already waiting instead of starving it.
    std::deque<const void*> waiters;
};

// The mutexes the calling thread holds; when the thread ends they are released as abandoned.
class HeldMutexes {
public:
    // Wakes every waiter, because only the first in the queue may proceed and a single notify
    // could reach another. The list's own reference keeps each state alive until its lock is
    // released.
    ~HeldMutexes() {
        for (auto& state : mHeld) {
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->owner != this) continue;
            state->owner = nullptr;
            state->depth = 0;
            state->abandoned = true;
            state->changed.notify_all();
        }
    }
    void Add(const std::shared_ptr<MutexState>& state) { mHeld.push_back(state); }
    // The list has one entry per mutex however deep the recursion, because Take adds it only on
    // the first acquisition.
    void Remove(const MutexState* state) {
        auto it = std::find_if(mHeld.begin(), mHeld.end(), [state](const auto& held) { return held.get() == state; });
        if (it != mHeld.end()) mHeld.erase(it);
    }

private:
    std::vector<std::shared_ptr<MutexState>> mHeld;
};

// Held in a key rather than a thread_local object so that the main thread's list outlives static destructors
// that still lock.
thread_local HeldMutexes* tHeld = nullptr;

// Creates the thread's list on first use. The thread_local pointer gives quick access; the key's
// destructor is what deletes the list, and so abandons its mutexes, at thread end.
HeldMutexes* CurrentHeld() {
    static const pthread_key_t key = [] {
        pthread_key_t made;
        pthread_key_create(&made, [](void* held) { delete static_cast<HeldMutexes*>(held); });
        return made;
    }();
    if (!tHeld) {
        tHeld = new HeldMutexes;
        pthread_setspecific(key, tHeld);
    }
    return tHeld;
}

class MutexObject : public SyncObject {
public:
    MutexObject() : mState(std::make_shared<MutexState>()) {}

    bool Ready() const override {
        const void* me = CurrentHeld();
        if (mState->owner == me) return true;
        // A free mutex with a queue counts as taken for anyone but the first waiter. A newcomer
        // with a zero time-out therefore gets WAIT_TIMEOUT even though nobody owns it at that
        // moment.
        return mState->owner == nullptr && (mState->waiters.empty() || mState->waiters.front() == me);
    }
    std::uint32_t Take() override {
        if (mState->owner == CurrentHeld()) {
            ++mState->depth;
            return WAIT_OBJECT_0;
        }
        auto& waiters = mState->waiters;
        // Leaves the queue after a real wait; does nothing when the mutex was free at once and the
        // thread never queued.
        waiters.erase(std::remove(waiters.begin(), waiters.end(), CurrentHeld()), waiters.end());
        mState->owner = CurrentHeld();
        mState->depth = 1;
        CurrentHeld()->Add(mState);
        const bool abandoned = mState->abandoned;
        mState->abandoned = false;
        return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
    }
    std::mutex& Lock() override { return mState->lock; }
    std::condition_variable& Changed() override { return mState->changed; }
    void Enqueue() override { mState->waiters.push_back(CurrentHeld()); }
    // Runs after a time-out. Without it the stale entry would stay at the front and block every
    // later waiter.
    void Dequeue() override {
        auto& waiters = mState->waiters;
        const auto it = std::find(waiters.begin(), waiters.end(), CurrentHeld());
        if (it == waiters.end()) return;
        const bool wasFirst = it == waiters.begin();
        waiters.erase(it);
        // A first waiter that gives up passes its turn on.
        if (wasFirst && mState->owner == nullptr) mState->changed.notify_all();
    }

    std::int32_t WaiterCount() {
        std::lock_guard<std::mutex> guard(mState->lock);
        return static_cast<std::int32_t>(mState->waiters.size());
    }

    bool Release() {
        std::lock_guard<std::mutex> guard(mState->lock);
        // Also refuses a free mutex, whose owner is null while CurrentHeld never is.
        if (mState->owner != CurrentHeld()) return false;
        if (--mState->depth == 0) {
            mState->owner = nullptr;
            CurrentHeld()->Remove(mState.get());
            // Only the first waiter may take it, and any of them may be the one a single notify would wake.
            if (!mState->waiters.empty()) mState->changed.notify_all();
        }
        return true;
    }

private:
    std::shared_ptr<MutexState> mState;
};

// One flag under a lock. Setting an event that is already set adds nothing, so two SetEvent calls
// before a wait let a single auto-reset waiter through.
class EventObject : public SyncObject {
public:
    EventObject(bool manualReset, bool signalled) : mManualReset(manualReset), mSignalled(signalled) {}

    bool Ready() const override { return mSignalled; }
    std::uint32_t Take() override {
        if (!mManualReset) mSignalled = false;
        return WAIT_OBJECT_0;
    }
    std::mutex& Lock() override { return mLock; }
    std::condition_variable& Changed() override { return mChanged; }

    void Set(bool signalled) {
        std::lock_guard<std::mutex> guard(mLock);
        mSignalled = signalled;
        // All waiters wake in both modes. With auto-reset the first to get the lock clears the
        // flag in Take, and the others find Ready false and sleep on.
        if (signalled) mChanged.notify_all();
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    const bool mManualReset;
    bool mSignalled;
};

// Keeps its count between 0 and the maximum: Take runs only when the count is above 0, and Release
// checks the room left.
class SemaphoreObject : public SyncObject {
public:
    SemaphoreObject(std::int32_t count, std::int32_t maximum) : mCount(count), mMaximum(maximum) {}

    bool Ready() const override { return mCount > 0; }
    std::uint32_t Take() override {
        --mCount;
        return WAIT_OBJECT_0;
    }
    std::mutex& Lock() override { return mLock; }
    std::condition_variable& Changed() override { return mChanged; }

    bool Release(std::int32_t count, std::int32_t* previous) {
        std::lock_guard<std::mutex> guard(mLock);
        // Comparing with the room left avoids overflow in the sum. With maximum 5 and count 3, a
        // release of 2 passes and one of 3 fails, leaving *previous untouched.
        if (count <= 0 || count > mMaximum - mCount) return false;
        if (previous) *previous = mCount;
        mCount += count;
        // One unit can admit only one waiter, and semaphore waiters have no order, so waking any
        // single one is enough.
        if (count == 1)
            mChanged.notify_one();
        else
            mChanged.notify_all();
        return true;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::int32_t mCount;
    const std::int32_t mMaximum;
};

// Turns a handle into the expected kind. A null handle and one of another kind both give null,
// with EINVAL as the last error.
template <typename T>
T* As(SyncHandle object) {
    T* typed = dynamic_cast<T*>(object);
    if (!typed) SetLastError(EINVAL);
    return typed;
}

}  // namespace

SyncHandle CreateMutex(bool initiallyOwned) {
    auto* mutex = new MutexObject;
    // Cannot time out: the new mutex is free and has no queue. Going through the wait also enters
    // it in the caller's list.
    if (initiallyOwned) WaitForSingleObject(mutex, 0);
    return mutex;
}

std::int32_t GetMutexWaiterCount(SyncHandle mutex) {
    MutexObject* typed = As<MutexObject>(mutex);
    return typed ? typed->WaiterCount() : 0;
}

bool ReleaseMutex(SyncHandle mutex) {
    MutexObject* typed = As<MutexObject>(mutex);
    if (!typed) return false;
    if (typed->Release()) return true;
    SetLastError(EPERM);
    return false;
}

SyncHandle CreateEvent(bool manualReset, bool initiallySignalled) {
    return new EventObject(manualReset, initiallySignalled);
}

bool SetEvent(SyncHandle event) {
    EventObject* typed = As<EventObject>(event);
    if (typed) typed->Set(true);
    return typed != nullptr;
}

bool ResetEvent(SyncHandle event) {
    EventObject* typed = As<EventObject>(event);
    if (typed) typed->Set(false);
    return typed != nullptr;
}

SyncHandle CreateSemaphore(std::int32_t initialCount, std::int32_t maximumCount) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(EINVAL);
        return nullptr;
    }
    return new SemaphoreObject(initialCount, maximumCount);
}

bool ReleaseSemaphore(SyncHandle semaphore, std::int32_t count, std::int32_t* previousCount) {
    SemaphoreObject* typed = As<SemaphoreObject>(semaphore);
    if (!typed) return false;
    if (typed->Release(count, previousCount)) return true;
    SetLastError(EOVERFLOW);
    return false;
}

std::uint32_t WaitForSingleObject(SyncHandle object, std::uint32_t timeoutMs) {
    if (!object) {
        SetLastError(EINVAL);
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> guard(object->Lock());
    auto ready = [object] { return object->Ready(); };
    // Tested before the time-out, so a zero time-out is a poll that still takes a ready object.
    if (ready()) return object->Take();
    if (timeoutMs == 0) return WAIT_TIMEOUT;
    // Still under the lock, so the place in the queue is fixed before the condition lets go of it.
    object->Enqueue();
    if (timeoutMs == INFINITE) {
        object->Changed().wait(guard, ready);
    } else {
        // A fixed deadline on the steady clock: wake-ups that find the object not ready do not
        // extend the wait, and changes to the wall clock do not matter.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!object->Changed().wait_until(guard, deadline, ready)) {
            object->Dequeue();
            return WAIT_TIMEOUT;
        }
    }
    return object->Take();
}

// No thread may still be waiting on the object, because a waiter keeps using it until its wait
// returns.
bool CloseHandle(SyncHandle object) {
    if (!object) {
        SetLastError(EINVAL);
        return false;
    }
    delete object;
    return true;
}

std::int32_t InterlockedIncrement(volatile std::int32_t* value) {
    // Gives the sum of this very addition, so two threads raising 0 get 1 and 2 between them,
    // never the same number.
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

std::int32_t InterlockedDecrement(volatile std::int32_t* value) {
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

std::int32_t InterlockedExchange(volatile std::int32_t* value, std::int32_t newValue) {
    return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

std::int32_t InterlockedRead(const volatile std::int32_t* value) { return __atomic_load_n(value, __ATOMIC_SEQ_CST); }

}  // namespace host
