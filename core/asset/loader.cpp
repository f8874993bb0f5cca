#include "core/asset/loader.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/base/debuglog.h"
#include "core/base/threadnumber.h"
#include "host/os/thread.h"

namespace TS50 {

namespace {

std::atomic<TLoader*> gInstance{nullptr};
std::atomic<TMutex*> gRendererLock{nullptr};
std::atomic<TLoader::TGraphicsNullQuery> gGraphicsNull{nullptr};

std::mutex gHookMutex;
TLoader::TTestHook gHook;

void Notify(TLoader::TEvent event, const TAsset* asset) {
    TLoader::TTestHook hook;
    {
        std::lock_guard<std::mutex> guard(gHookMutex);
        if (!gHook) return;
        hook = gHook;
    }
    hook(event, asset);
}

bool IsGraphicsNull() {
    const TLoader::TGraphicsNullQuery query = gGraphicsNull.load();
    return query && query();
}

}  // namespace

TLoader::TLoader() {
    gInstance.store(this);
    Start(host::THREAD_PRIORITY_BELOW_NORMAL);
}

TLoader::~TLoader() {
    // A loader left disabled by this thread would never get the work lock, and Stop would wait for good.
    if (!mEnabled.load() && mWorkLock.GetHeldDepth() > 0) Enable();
    // The base destructor's Stop would run after this part is gone and without our wake-up.
    Stop();
    TLoader* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

TLoader* TLoader::GetInstance() { return gInstance.load(); }

void TLoader::SetTestHook(TTestHook hook) {
    std::lock_guard<std::mutex> guard(gHookMutex);
    gHook = std::move(hook);
}

bool TLoader::InHandLocked(const TAssetPtr& asset) const {
    return std::find(mInHand.begin(), mInHand.end(), asset) != mInHand.end();
}

void TLoader::SetRendererLock(TMutex* rendererLock) { gRendererLock.store(rendererLock); }

void TLoader::SetGraphicsNullQuery(TGraphicsNullQuery query) { gGraphicsNull.store(query); }

void TLoader::WakeLocked() {
    if (mBroken.load()) return;
    ++mPendingWakes;
    if (!mWake.Release()) {
        --mPendingWakes;
        MarkBrokenLocked("release");
    }
}

void TLoader::WakeRequeuedLocked() {
    if (mPaused || !mEnabled.load()) return;
    for (; mRequeued > 0; --mRequeued) WakeLocked();
}

void TLoader::MarkBrokenLocked(const char* what) {
    if (mBroken.exchange(true)) return;
    DebugOut(TString::Format("TLoader: wake-up semaphore %s failed; background loading stops", what));
    WakeWaiters();
}

void TLoader::QueueAsset(const TAssetPtr& asset, bool wait) {
    if (!asset) return;
    // The loader cannot wait for itself; queued, the asset still loads instead of staying unloaded for good.
    if (wait && GetThreadNumber() == mLoaderThread.load()) wait = false;
    {
        TMutexLock lock(mQueueLock, -1);
        mPaused = false;
        if (!wait) {
            mQueue.push_back(asset);
        } else if (!InHandLocked(asset)) {
            mQueue.erase(std::remove(mQueue.begin(), mQueue.end(), asset), mQueue.end());
            // A waiter already in the slot keeps its place ahead of the queue.
            if (mUrgent && mUrgent != asset) mQueue.push_front(mUrgent);
            mUrgent = asset;
        }
        WakeLocked();
        WakeRequeuedLocked();
    }
    if (!wait) return;
    Notify(TEvent::kWaitStarted, asset.get());

    TMutex* renderer = gRendererLock.load();
    const std::int32_t depth = renderer ? renderer->GetHeldDepth() : 0;
    for (std::int32_t i = 0; i < depth; ++i) renderer->Unlock();
    const bool mainThread = GetThreadNumber() == 0;
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> guard(mWaitMutex);
            seen = mChanges;
        }
        // Checked after taking the count, so a change from here on ends the sleep below.
        ReleaseFinished();
        if (!WaitCanGoOn(asset)) break;
        if (mainThread && mWaitReserve.Step()) continue;
        Notify(TEvent::kWaitSleeps, asset.get());
        std::unique_lock<std::mutex> sleep(mWaitMutex);
        mChanged.wait(sleep, [&] { return mChanges != seen; });
    }
    if (mainThread) mWaitReserve.Release();
    for (std::int32_t i = 0; i < depth; ++i) renderer->Lock(-1);
    Notify(TEvent::kWaitEnded, asset.get());
    if (mThreadEnded.load() && asset->GetLoadState() == kAssetNotLoaded) {
        DebugOut(TString::Format("TLoader: %s [%p] not loaded: the loader thread has ended", asset->GetClassName(),
                                 static_cast<const void*>(asset.get())));
        asset->SetLoadState(kAssetFailed);
    }
}

bool TLoader::WaitCanGoOn(const TAssetPtr& asset) const {
    // A disabled, broken or ended loader would never finish the asset: waiting then would hang the main thread.
    return asset->GetLoadState() == kAssetNotLoaded && !IsGraphicsNull() && mEnabled.load() && !mBroken.load() &&
           !mThreadEnded.load();
}

void TLoader::WakeWaiters() {
    {
        std::lock_guard<std::mutex> guard(mWaitMutex);
        ++mChanges;
    }
    mChanged.notify_all();
}

void TLoader::AddFinished(const TAssetPtr& asset) {
    TMutexLock lock(mQueueLock, -1);
    mFinished.push_back(asset);
}

void TLoader::ReleaseFinished() {
    if (GetThreadNumber() == mLoaderThread.load()) return;
    std::vector<TAssetPtr> dropped;
    {
        TMutexLock lock(mQueueLock, -1);
        dropped.swap(mFinished);
    }
    // Destroyed here, outside the queue lock: a destructor may use the asset cache or the loader again.
}

void TLoader::Run(const std::atomic<bool>* stopFlag) {
    mLoaderThread.store(GetThreadNumber());
    mThreadEnded.store(false);
    while (!stopFlag->load()) {
        mWake.Acquire();
        if (stopFlag->load()) break;
        {
            TMutexLock lock(mQueueLock, -1);
            // Acquire returns on a failed wait too; without a matching release the semaphore is unusable, and
            // going on would spin.
            if (mPendingWakes == 0) {
                MarkBrokenLocked("wait");
                return;
            }
            --mPendingWakes;
        }
        if (!mWorkLock.Lock(-1)) continue;
        ProcessNext();
        mWorkLock.Unlock();
    }
    mThreadEnded.store(true);
    WakeWaiters();
}

void TLoader::RequestStop() {
    TThread::RequestStop();
    TMutexLock lock(mQueueLock, -1);
    WakeLocked();
}

void TLoader::ProcessNext() {
    TAssetPtr item;
    {
        TMutexLock lock(mQueueLock, -1);
        if (mUrgent) {
            item = std::move(mUrgent);
            mUrgent.reset();
        } else if (!mQueue.empty()) {
            item = mQueue.front();
            mQueue.pop_front();
        } else {
            return;
        }
    }
    Handle(std::move(item));
}

void TLoader::Handle(TAssetPtr item) {
    {
        TMutexLock lock(mQueueLock, -1);
        mInHand.push_back(item);
    }
    Notify(TEvent::kItemStarted, item.get());
    mYielded = false;
    const std::int32_t before = item->GetLoadState();
    std::int32_t result = before == kAssetLoaded ? kAssetLoaded : kAssetFailed;
    if (before == kAssetNotLoaded && item->Process()) result = kAssetLoaded;
    const bool yielded = mYielded;
    mYielded = false;

    Notify(TEvent::kItemFinished, item.get());
    // The loader's reference moves into the queue or the finished list: once a waiter sees the item, the main
    // thread may drop the last reference, and that must never be left to this thread.
    {
        TMutexLock lock(mQueueLock, -1);
        mInHand.pop_back();
        if (yielded) {
            // Carries on from where it stopped, ahead of what was queued after it.
            mQueue.push_front(std::move(item));
            ++mRequeued;
            WakeRequeuedLocked();
        } else if (mPaused || !mEnabled.load()) {
            // Not published: a waiter must never see a final state that is taken back and loaded again.
            mQueue.push_back(std::move(item));
            ++mRequeued;
        } else {
            item->SetLoadState(result);
            mFinished.push_back(std::move(item));
        }
    }
    WakeWaiters();
}

bool TLoader::YieldPoint() {
    TLoader* loader = gInstance.load();
    if (!loader || GetThreadNumber() != loader->mLoaderThread.load()) return true;
    return loader->Yield();
}

bool TLoader::YieldPointFor(const TAsset* asset) {
    TLoader* loader = gInstance.load();
    if (!loader || GetThreadNumber() != loader->mLoaderThread.load()) return true;
    // Only this thread changes the items in hand.
    if (loader->mInHand.empty() || loader->mInHand.back().get() != asset) return true;
    return loader->Yield();
}

bool TLoader::Yield() {
    Notify(TEvent::kYield, mInHand.empty() ? nullptr : mInHand.back().get());
    for (;;) {
        TAssetPtr urgent;
        {
            TMutexLock lock(mQueueLock, -1);
            if (mPaused || !mEnabled.load()) {
                mYielded = true;
                return false;
            }
            // A waiter for an item already in hand waits for that item to finish on its own.
            if (!mUrgent || InHandLocked(mUrgent)) return true;
            urgent = std::move(mUrgent);
            mUrgent.reset();
        }
        Handle(std::move(urgent));
    }
}

void TLoader::Pause() {
    TMutexLock lock(mQueueLock, -1);
    mPaused = true;
}

void TLoader::Resume() {
    TMutexLock lock(mQueueLock, -1);
    mPaused = false;
    WakeRequeuedLocked();
}

bool TLoader::IsPaused() {
    TMutexLock lock(mQueueLock, -1);
    return mPaused;
}

bool TLoader::IsIdle() {
    TMutexLock lock(mQueueLock, -1);
    return mQueue.empty() && !mUrgent && mInHand.empty();
}

void TLoader::Disable() {
    if (ExchangeEnabled(false)) LockWork();
}

void TLoader::Enable() {
    if (!ExchangeEnabled(true)) UnlockWork();
}

bool TLoader::ExchangeEnabled(bool enabled) {
    TMutexLock lock(mQueueLock, -1);
    const bool previous = mEnabled.exchange(enabled);
    WakeRequeuedLocked();
    if (!enabled) WakeWaiters();  // their waits end: nothing loads until Enable
    return previous;
}

void TLoader::UnlockWork() {
    if (mWorkLock.GetHeldDepth() > 0) mWorkLock.Unlock();
}

}  // namespace TS50
