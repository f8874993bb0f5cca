#include "core/asset/loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/threadnumber.h"
#include "host/os/clock.h"
#include "tests/core/asset/assettestsupport.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/host/os/tempfolder.h"

namespace TS50 {
namespace {

using asset_test::ProcessLog;
using asset_test::TSlowAsset;
using asset_test::WaitForState;
using Names = std::vector<std::string>;

// What the graphics-null hook does while a main-thread wait polls: it runs on the waiting thread.
std::atomic<TSlowAsset*> gOpenOnPoll{nullptr};
std::atomic<bool> gGraphicsNull{false};

bool PollHook() {
    if (TSlowAsset* asset = gOpenOnPoll.exchange(nullptr)) asset->gate = true;
    return gGraphicsNull.load();
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        gOpenOnPoll = nullptr;
        gGraphicsNull = false;
        TLoader::SetGraphicsNullQuery(&PollHook);
    }
    void TearDown() override {
        TLoader::SetGraphicsNullQuery(nullptr);
        TLoader::SetRendererLock(nullptr);
    }

    std::shared_ptr<TSlowAsset> Make(const std::string& name, bool open = true, bool result = true) {
        auto asset = std::make_shared<TSlowAsset>(name, &log, result);
        asset->gate = open;
        return asset;
    }

    ProcessLog log;
};

TEST_F(LoaderTest, LoadsQueuedAssetsInOrderAndParksThemForTheMainThread) {
    TLoader loader;
    EXPECT_EQ(TLoader::GetInstance(), &loader);
    auto a = Make("a");
    auto b = Make("b", true, false);
    auto c = Make("c");
    for (const auto& asset : {a, b, c}) loader.QueueAsset(asset, false);
    ASSERT_TRUE(WaitForState(*c, kAssetLoaded));
    EXPECT_EQ(a->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(b->GetLoadState(), kAssetFailed);
    EXPECT_EQ(log.Names(), (Names{"a", "b", "c"}));
    EXPECT_GT(loader.GetLoaderThreadNumber(), 0);

    // The failed one was parked too: its last reference goes when the main thread releases the finished list.
    std::weak_ptr<TAsset> weak = b;
    b.reset();
    EXPECT_FALSE(weak.expired());
    loader.ReleaseFinished();
    EXPECT_TRUE(weak.expired());
}

TEST_F(LoaderTest, WaitedAssetJumpsTheQueue) {
    TLoader loader;
    auto a = Make("a", false);
    auto b = Make("b");
    auto c = Make("c");
    for (const auto& asset : {a, b, c}) loader.QueueAsset(asset, false);
    a->WaitUntilStarted();
    gOpenOnPoll = a.get();  // the first poll of the wait lets "a" finish
    loader.QueueAsset(c, true);
    EXPECT_EQ(c->GetLoadState(), kAssetLoaded);
    ASSERT_TRUE(WaitForState(*b, kAssetLoaded));
    EXPECT_EQ(log.Names(), (Names{"a", "c", "b"}));
}

TEST_F(LoaderTest, WaitingForTheItemInHandDoesNotQueueItAgain) {
    TLoader loader;
    auto a = Make("a", false);
    loader.QueueAsset(a, false);
    a->WaitUntilStarted();
    gOpenOnPoll = a.get();
    loader.QueueAsset(a, true);
    EXPECT_EQ(a->GetLoadState(), kAssetLoaded);

    // Queued again once loaded, it keeps its published state and is not loaded a second time.
    auto b = Make("b");
    loader.QueueAsset(a, false);
    loader.QueueAsset(b, false);
    ASSERT_TRUE(WaitForState(*b, kAssetLoaded));
    EXPECT_EQ(a->processCount, 1);
    EXPECT_EQ(a->GetLoadState(), kAssetLoaded);
}

TEST_F(LoaderTest, WaitReleasesTheRendererLockAtEveryDepth) {
    TLoader loader;
    TMutex renderer;
    TLoader::SetRendererLock(&renderer);
    ASSERT_TRUE(renderer.Lock(-1));
    ASSERT_TRUE(renderer.Lock(-1));
    std::atomic<bool> tookLock{false};
    auto a = Make("a");
    a->onProcess = [&] {
        if (renderer.Lock(1000)) {
            tookLock = true;
            renderer.Unlock();
        }
    };
    loader.QueueAsset(a, true);
    EXPECT_EQ(a->GetLoadState(), kAssetLoaded);
    EXPECT_TRUE(tookLock);
    EXPECT_EQ(renderer.GetHeldDepth(), 2);
    renderer.Unlock();
    renderer.Unlock();
}

// A wait that cannot be served ends at once; the asset loads once the loader can serve it again.
TEST_F(LoaderTest, WaitEndsUnderTheNullDeviceAndWhileDisabled) {
    {
        TLoader loader;
        auto a = Make("a", false);
        gGraphicsNull = true;
        loader.QueueAsset(a, true);
        EXPECT_EQ(a->GetLoadState(), kAssetNotLoaded);
        a->gate = true;
        EXPECT_TRUE(WaitForState(*a, kAssetLoaded));
        gGraphicsNull = false;
    }
    {
        TLoader loader;
        auto a = Make("a");
        loader.Disable();
        EXPECT_FALSE(loader.IsEnabled());
        loader.QueueAsset(a, true);
        EXPECT_EQ(a->GetLoadState(), kAssetNotLoaded);
        loader.Enable();
        EXPECT_TRUE(WaitForState(*a, kAssetLoaded));
    }
}

// Nothing serves a loader whose thread has ended: a wait already polling ends with the thread, a later one at once.
TEST_F(LoaderTest, WaitAfterTheLoaderThreadEndedFailsWithALogLine) {
    const host_test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    InitDebugLog(folder.path().c_str());
    TLoader loader;
    auto inHand = Make("in hand", false);
    loader.QueueAsset(inHand, false);
    inHand->WaitUntilStarted();
    loader.RequestStop();
    gOpenOnPoll = inHand.get();  // the loader finishes it once the wait below polls, then its thread ends

    auto waited = Make("waited");
    loader.QueueAsset(waited, true);
    auto late = Make("late");
    loader.QueueAsset(late, true);
    for (const auto& asset : {waited, late}) {
        SCOPED_TRACE(asset->name);
        EXPECT_EQ(asset->GetLoadState(), kAssetFailed);
        EXPECT_EQ(asset->processCount, 0);
    }
    EXPECT_TRUE(file_test::LogContains("not loaded: the loader thread has ended"));
    InitDebugLog(nullptr);
}

// A sleeping wait is woken by what it waits on: its asset put down, or the loader disabled with the asset in
// hand. The hook makes the change only once the waiting thread is about to sleep; should the wake-up be missed,
// the wait is ended after a while by a change of its own and the test fails instead of hanging.
TEST_F(LoaderTest, ASleepingWaitIsWokenByItsAssetOrByDisabling) {
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled" : "asset put down");
        TLoader loader;
        auto a = Make("a", false);
        loader.QueueAsset(a, false);
        a->WaitUntilStarted();
        std::atomic<int> sleeps{0};
        TLoader::SetTestHook([&](TLoader::TEvent event, const TAsset*) {
            if (event != TLoader::TEvent::kWaitSleeps || sleeps++ > 0) return;
            if (disable)
                loader.ExchangeEnabled(false);
            else
                a->gate = true;
        });
        std::atomic<bool> returned{false}, rescued{false};
        std::thread safety([&] {
            for (int i = 0; i < 5000 && !returned; ++i) host::SleepMs(1);
            if (returned) return;
            rescued = true;
            a->gate = true;
            loader.ExchangeEnabled(false);
        });
        loader.QueueAsset(a, true);
        returned = true;
        safety.join();
        TLoader::SetTestHook(nullptr);
        EXPECT_FALSE(rescued) << "the wait missed its wake-up";
        EXPECT_EQ(sleeps, 1) << "woken once, by the change";
        if (!rescued) {
            EXPECT_EQ(a->GetLoadState(), disable ? kAssetNotLoaded : kAssetLoaded);
        }
        a->gate = true;
        if (disable || rescued) loader.ExchangeEnabled(true);
        EXPECT_TRUE(WaitForState(*a, kAssetLoaded));
    }
}

TEST_F(LoaderTest, WaitOnTheLoaderThreadQueuesInstead) {
    TLoader loader;
    auto inner = Make("inner");
    auto outer = Make("outer");
    std::atomic<int> stateRightAfter{-1};
    outer->onProcess = [&] {
        loader.QueueAsset(inner, true);
        stateRightAfter = inner->GetLoadState();
    };
    loader.QueueAsset(outer, false);
    ASSERT_TRUE(WaitForState(*inner, kAssetLoaded));
    EXPECT_EQ(stateRightAfter, kAssetNotLoaded);
    EXPECT_EQ(log.Names(), (Names{"outer", "inner"}));
}

// While paused, a handled item goes back to the queue unpublished; both ways of resuming wake it.
TEST_F(LoaderTest, PausedItemsAreHandledAgainAfterResuming) {
    for (const bool byQueueing : {false, true}) {
        SCOPED_TRACE(byQueueing ? "resumed by QueueAsset" : "resumed by Resume");
        TLoader loader;
        auto a = Make("a", false);
        loader.QueueAsset(a, false);
        a->WaitUntilStarted();
        loader.Pause();
        a->gate = true;
        while (a->processCount == 0) host::SleepMs(1);
        host::SleepMs(30);
        EXPECT_EQ(a->GetLoadState(), kAssetNotLoaded);
        EXPECT_TRUE(loader.IsPaused());

        auto b = Make("b");
        if (byQueueing) {
            loader.QueueAsset(b, false);
        } else {
            loader.Resume();
        }
        EXPECT_FALSE(loader.IsPaused());
        ASSERT_TRUE(WaitForState(*a, kAssetLoaded));
        EXPECT_EQ(a->processCount, 2);
        if (byQueueing) {
            EXPECT_TRUE(WaitForState(*b, kAssetLoaded));
        }
    }
}

TEST_F(LoaderTest, DisablingWaitsForTheItemInHandAndHoldsBackNewOnes) {
    TLoader loader;
    auto a = Make("a", false);
    loader.QueueAsset(a, false);
    a->WaitUntilStarted();
    std::thread opener([&] {
        while (loader.IsEnabled()) host::SleepMs(1);
        a->gate = true;
    });
    loader.Disable();  // returns once "a" is handled
    opener.join();
    EXPECT_EQ(a->processCount, 1);
    EXPECT_EQ(a->GetLoadState(), kAssetNotLoaded);

    auto b = Make("b");
    loader.QueueAsset(b, false);
    host::SleepMs(30);
    EXPECT_EQ(b->processCount, 0);

    loader.Enable();
    EXPECT_TRUE(WaitForState(*a, kAssetLoaded));
    EXPECT_TRUE(WaitForState(*b, kAssetLoaded));
    EXPECT_EQ(a->processCount, 2);
}

TEST_F(LoaderTest, DestructorStopsTheThread) {
    std::weak_ptr<TAsset> queued;
    {
        auto loader = std::make_unique<TLoader>();
        auto a = Make("a", false);
        auto b = Make("b");
        loader->QueueAsset(a, false);
        loader->QueueAsset(b, false);
        queued = b;
        a->WaitUntilStarted();
        std::thread opener([&] {
            host::SleepMs(20);
            a->gate = true;
        });
        loader.reset();  // the item in hand finishes, then the thread leaves
        opener.join();
        EXPECT_EQ(TLoader::GetInstance(), nullptr);
        EXPECT_EQ(b->processCount, 0);
    }
    EXPECT_TRUE(queued.expired());

    // An idle loader sleeps on its semaphore: the destructor has to wake it.
    auto idle = std::make_unique<TLoader>();
    while (idle->GetLoaderThreadNumber() < 0) host::SleepMs(1);
    idle.reset();

    // A loader left disabled by this thread does not keep the destructor waiting.
    auto disabled = std::make_unique<TLoader>();
    disabled->Disable();
    disabled.reset();
    EXPECT_EQ(TLoader::GetInstance(), nullptr);
}

}  // namespace
}  // namespace TS50
