#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "core/asset/asset.h"
#include "core/base/mutex.h"
#include "core/base/thread.h"
#include "host/os/heapreserve.h"

namespace TS50 {

// The background asset loader: one worker thread, below normal priority, that takes assets from a queue and runs
// their load work (TAsset::Process). The main thread may wait for an asset, which then jumps the queue. Handled
// assets are parked in a finished list so that their last reference is dropped on the main thread.
//
// Two locks: the work lock, held by the loader thread while it handles one item (and by the renderer while the
// device is unavailable, see Disable), and the queue lock, guarding the queue, the urgent slot, the finished
// list and the flags. The loader takes the work lock first, then the queue lock for short moments.
//
// One instance at a time (GetInstance), owned by the asset manager. The constructor starts the thread; the
// destructor stops it and waits for it to end.
class TLoader : public TThread {
public:
    // What the test hook hears: an item taken up and put down by the loader thread (put down: its work is over
    // and it is about to be published or to go back to the queue), a long item's yield point (loader thread), a waiting
    // request that has made its asset the urgent one (the waiting thread, before it starts to wait), and a waiting
    // thread about to sleep until the loader reports a change (any change from then on wakes it), and a waiting
    // thread whose wait is over (renderer lock taken back).
    enum class TEvent { kItemStarted, kItemFinished, kYield, kWaitStarted, kWaitSleeps, kWaitEnded };
    using TTestHook = std::function<void(TEvent event, const TAsset* asset)>;
    // Lets tests order their steps by what the loader does instead of by time; empty: none.
    static void SetTestHook(TTestHook hook);

    TLoader();
    ~TLoader() override;

    static TLoader* GetInstance();

    // Without wait: queues the asset and wakes the loader. With wait, on any thread but the loader's: makes the
    // asset the next one handled (unless it is being handled now), releases the renderer lock completely, and
    // sleeps until the loader reports a change (an item put down, the loader disabled, broken or ended), dropping
    // finished references at each wake-up, until the asset has loaded or failed. A wait
    // also ends at once under the null graphics device, while the loader is disabled, and when the loader has
    // become unusable. Once the loader thread has ended (stopped) a wait fails the asset, with a log line. On the
    // loader thread a wait is impossible: the asset is queued without one. Either way the loader is resumed. The main
    // thread warms heap memory while it waits, in steps short enough that the wait ends at most a step late.
    void QueueAsset(const TAssetPtr& asset, bool wait);
    // Parks a reference for the main thread to drop.
    void AddFinished(const TAssetPtr& asset);
    // Drops the finished references; does nothing on the loader thread.
    void ReleaseFinished();
    // Called by a long item (an atlas build) between its pictures on the loader thread, so that a waiting
    // thread never waits for more than one picture: an urgent item is handled at once, inside the long one.
    // False when the long item should stop now and return from Process: the loader is paused or disabled (a
    // device loss waits only for the picture in hand). The item then goes back to the front of the queue
    // unpublished and is handled again, to carry on where it stopped. True at once on other threads.
    static bool YieldPoint();
    // The same for the load work of one asset, such as the decode of a picture, which can run nested in another
    // item or on another thread: it gives way only while that asset is the loader's innermost item in hand, and
    // answers true at once otherwise.
    static bool YieldPointFor(const TAsset* asset);

    void Run(const std::atomic<bool>* stopFlag) override;
    // Sets the stop flag and wakes the sleeping loader.
    void RequestStop() override;

    // While paused, handled items go back to the queue, not yet loaded, to be handled again after Resume (or the
    // next QueueAsset, which also resumes).
    void Pause();
    void Resume();
    bool IsPaused();
    // Nothing queued, urgent or in hand: every asset asked for so far has loaded or failed. Any thread.
    bool IsIdle();
    // Used by the renderer while the device is lost: clears the enabled flag, then takes the work lock and keeps
    // it, so no new load starts; the item in hand finishes first and goes back to the queue. Enable gives the lock
    // back and wakes the items put back. Both are called on the same thread; repeated calls change nothing.
    void Disable();
    void Enable();
    // The two halves of Disable and Enable, for a caller that drives them itself: the enabled flag exchanged
    // under the queue lock (answering the old value; turning it on wakes the items put back), and the work lock.
    bool ExchangeEnabled(bool enabled);
    void LockWork() { mWorkLock.Lock(-1); }
    void UnlockWork();
    bool IsEnabled() const { return mEnabled.load(); }
    // False once the wake-up semaphore has failed; the loader thread has then ended and loads no more.
    bool IsUsable() const { return !mBroken.load(); }
    // Engine thread number of the loader thread; -1 until it runs.
    std::int32_t GetLoaderThreadNumber() const { return mLoaderThread.load(); }

    // Seams for the renderer, wired when it starts: the lock a waiting main thread releases completely while it
    // waits (null: none), and the query that tells whether the graphics device is the null device (null: never).
    using TGraphicsNullQuery = bool (*)();
    static void SetRendererLock(TMutex* rendererLock);
    static void SetGraphicsNullQuery(TGraphicsNullQuery query);

private:
    void ProcessNext();
    // Handles one item taken from the queue or the urgent slot and publishes or requeues it.
    void Handle(TAssetPtr item);
    bool Yield();
    bool InHandLocked(const TAssetPtr& asset) const;
    // The following run under the queue lock.
    void WakeLocked();
    void WakeRequeuedLocked();
    void MarkBrokenLocked(const char* what);
    // Wakes every waiting thread to look at its asset and the loader's state again.
    void WakeWaiters();
    // True while a wait for the asset can still be served; checked at the start and at every wake-up.
    bool WaitCanGoOn(const TAssetPtr& asset) const;

    TMutex mWorkLock;
    TMutex mQueueLock;
    TVtSemaphore mWake;
    std::atomic<std::int32_t> mLoaderThread{-1};
    std::atomic<bool> mEnabled{true};
    std::atomic<bool> mBroken{false};
    std::atomic<bool> mThreadEnded{false};  // the thread body has returned after a stop
    bool mPaused = false;
    std::int32_t mPendingWakes = 0;  // releases not yet taken by the loader; a wake without one is a failed wait
    std::int32_t mRequeued = 0;      // items put back without a wake-up
    // Items being handled: the one the loader took, then urgent ones handled at its yield points.
    std::vector<TAssetPtr> mInHand;
    bool mYielded = false;  // the innermost item stopped at a yield point (loader thread only)
    TAssetPtr mUrgent;
    std::deque<TAssetPtr> mQueue;
    std::vector<TAssetPtr> mFinished;
    // Waiting threads sleep on mChanged until mChanges moves on. Taken last: never held while taking another lock.
    std::mutex mWaitMutex;
    std::condition_variable mChanged;
    std::uint64_t mChanges = 0;
    // Warmed by the main thread while it waits, and given back as the wait ends: what it waited for is about to be
    // drawn, and the device storage and the renderer's working memory for it then take pages already in memory
    // instead of faulting fresh ones in during the frames that follow. About a scene's new storage.
    host::HeapReserve mWaitReserve{std::size_t{8} << 20};
};

}  // namespace TS50
