#pragma once

#include <cstdint>

namespace host {

// Waitable objects of the process, shaped like the Windows ones: recursive mutexes that know their owner,
// events and counting semaphores, all unnamed and private to the process. Time-outs are in milliseconds;
// INFINITE waits for good.

constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;

// Results of a wait.
constexpr std::uint32_t WAIT_OBJECT_0 = 0;
constexpr std::uint32_t WAIT_ABANDONED = 0x80;
constexpr std::uint32_t WAIT_TIMEOUT = 258;
constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFFu;

class SyncObject;
using SyncHandle = SyncObject*;

// A recursive mutex, unowned when initiallyOwned is false. The owning thread may wait on it again at once; each
// successful wait needs one ReleaseMutex. A thread that ends while holding it leaves it abandoned: the next
// waiter gets it with WAIT_ABANDONED. Waiters get it in the order they came: a released mutex goes to the
// longest waiter, even when the releasing thread asks for it again at once.
SyncHandle CreateMutex(bool initiallyOwned);
// False when the calling thread does not hold the mutex.
bool ReleaseMutex(SyncHandle mutex);
// How many threads are waiting for the mutex (0 for anything else).
std::int32_t GetMutexWaiterCount(SyncHandle mutex);

// An event: a manual-reset event stays signalled until ResetEvent; an auto-reset one lets one waiter through
// and resets itself.
SyncHandle CreateEvent(bool manualReset, bool initiallySignalled);
bool SetEvent(SyncHandle event);
bool ResetEvent(SyncHandle event);

// A counting semaphore. Release adds count; it fails, leaving the count alone, when that would pass the maximum.
// The count before the release goes to *previousCount when given.
SyncHandle CreateSemaphore(std::int32_t initialCount, std::int32_t maximumCount);
bool ReleaseSemaphore(SyncHandle semaphore, std::int32_t count, std::int32_t* previousCount);

// Waits until the object is signalled (mutex free or held by the caller, event set, semaphore count above 0)
// and takes it. WAIT_FAILED for a null handle, with GetLastError set.
std::uint32_t WaitForSingleObject(SyncHandle object, std::uint32_t timeoutMs);

// Gives the handle up. A mutex still held stays valid for its holder until released or abandoned.
bool CloseHandle(SyncHandle object);

// Atomic operations on plain 32-bit values, full barriers; each returns the value after (Increment,
// Decrement) or before (Exchange) the change.
std::int32_t InterlockedIncrement(volatile std::int32_t* value);
std::int32_t InterlockedDecrement(volatile std::int32_t* value);
std::int32_t InterlockedExchange(volatile std::int32_t* value, std::int32_t newValue);
// An atomic read of a value that other threads change with the calls above.
std::int32_t InterlockedRead(const volatile std::int32_t* value);

}  // namespace host
