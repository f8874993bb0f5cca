/*
 * Wraps the host's mutex and semaphore objects for the engine's threads. After a successful wait
 * TMutex records the calling thread and counts its holds; Unlock consults that record before it
 * touches the host object. TMutexLock ties one hold to a scope, and TVtSemaphore counts wake-ups
 * for a sleeping thread.
 */
#include "core/base/mutex.h"

#include <atomic>
#include <cstdint>

#include "core/base/debuglog.h"
#include "core/base/threadnumber.h"
#include "host/os/sync.h"
#include "host/os/thread.h"

namespace TS50 {

class TMutexData {
public:
    TString mName;
    host::SyncHandle mHandle = nullptr;
    std::atomic<std::uint32_t> mLastWait{host::WAIT_OBJECT_0};  // written by every waiter
};

namespace {

constexpr std::int32_t kSemaphoreMaximum = 10000000;

}  // namespace

TMutex::TMutex() : mData(new TMutexData), mLockCount(0), mOwner(0) {
    // The whole address, so that no two live mutexes share a name on a 64-bit system.
    mData->mName =
        TString::Format("TessaryMutex.%08x", static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(mData)));
    mData->mHandle = host::CreateMutex(false);
}

// No thread may still be in Lock or Unlock here, as both use mData, which is deleted.
TMutex::~TMutex() {
    if (mData->mHandle) host::CloseHandle(mData->mHandle);
    delete mData;
}

bool TMutex::Lock(int timeoutMs) {
    if (!mData->mHandle) return false;
    const std::uint32_t wait = host::WaitForSingleObject(
        mData->mHandle, timeoutMs < 0 ? host::INFINITE : static_cast<std::uint32_t>(timeoutMs));
    mData->mLastWait = wait;
    // Nested locks come this way too: the holder's wait succeeds at once, the owner is rewritten
    // unchanged and the count goes from 1 to 2.
    if (wait == host::WAIT_OBJECT_0) {
        host::InterlockedExchange(&mOwner, GetThreadNumber());
        host::InterlockedIncrement(&mLockCount);
        return true;
    }
    if (wait == host::WAIT_ABANDONED) {
        // The system handed us the mutex; refusing it would leave it held by nobody who knows.
        const std::int32_t previous = host::InterlockedRead(&mOwner);
        host::InterlockedExchange(&mOwner, GetThreadNumber());
        // Set rather than incremented: the ended thread may have left a count of, say, 2, while
        // this thread holds the mutex once.
        host::InterlockedExchange(&mLockCount, 1);
        DebugOut(TString::Format("%s was abandoned by thread %d; taken over by thread %d", mData->mName, previous,
                                 GetThreadNumber()));
        return true;
    }
    return false;
}

void TMutex::Unlock() {
    if (GetHeldDepth() == 0) {
        DebugOut(TString::Format("%s unlocked by thread %d, which does not hold it", mData->mName, GetThreadNumber()));
        return;
    }
    // Counted down before the release, because another thread can take the mutex and change the
    // count as soon as it is free.
    host::InterlockedDecrement(&mLockCount);
    host::ReleaseMutex(mData->mHandle);
}

std::int32_t TMutex::GetLockCount() const { return host::InterlockedRead(&mLockCount); }

std::int32_t TMutex::GetOwner() const { return host::InterlockedRead(&mOwner); }

std::int32_t TMutex::GetHeldDepth() const {
    // Owner first: only the holder writes both, owner before count, so our own number means the count is ours.
    if (GetOwner() != GetThreadNumber()) return 0;
    return GetLockCount();
}

std::int32_t TMutex::GetWaiterCount() const { return host::GetMutexWaiterCount(mData->mHandle); }

TString TMutex::GetName() const { return mData->mName; }

// Must be destroyed on the thread that built it, since Unlock goes by the calling thread.
TMutexLock::TMutexLock(TMutex& mutex, int timeoutMs) : mMutex(&mutex), mLocked(mutex.Lock(timeoutMs)) {}

TMutexLock::~TMutexLock() {
    if (mLocked) mMutex->Unlock();
    mLocked = false;
}

TVtSemaphore::TVtSemaphore() : mHandle(host::CreateSemaphore(0, kSemaphoreMaximum)) {}

TVtSemaphore::~TVtSemaphore() {
    if (mHandle) host::CloseHandle(mHandle);
}

bool TVtSemaphore::Release() { return host::ReleaseSemaphore(mHandle, 1, nullptr); }

void TVtSemaphore::Acquire() {
    if (host::WaitForSingleObject(mHandle, host::INFINITE) == host::WAIT_OBJECT_0) return;
    // Read before anything else, as later calls could overwrite the thread's last error.
    const std::uint32_t error = host::GetLastError();
    DebugOut(TString::Format("Acquire error # %d: %s", static_cast<int>(error), host::ErrorText(error).c_str()));
}

}  // namespace TS50
