/*
 * Checks how a reference of the form file<element> becomes an animation, either directly or
 * through a proxy that finds the real one on demand. The fixture writes two model files and
 * registers a factory whose fake container hands out one animation by selector. The tests then ask
 * for references with and without permission to use a proxy, and compare what a proxy answers when
 * its container loads and when it fails.
 */
#include "core/anim/animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/anim/timeline.h"
#include "core/asset/assetmanager.h"
#include "tests/core/file/filetestsupport.h"

namespace TS50::testing {
namespace {

class WaveAnimation : public TAnimation {
public:
    // The id is made from this function's own address, so there is no table of numbers to keep in
    // step.
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&WaveAnimation::ClassId); }
    bool IsKindOf(TClassId id) const override { return id == ClassId() || TAnimation::IsKindOf(id); }
    using TAnimation::TAnimation;
    // Differs from the 0 that an unresolved proxy reports, so a test can tell that the call
    // reached this object.
    float GetDuration() override { return 2.5f; }
};

// A model container with one animation, "wave"; loads unless its file name says "broken".
class ModelContainer : public TAsset {
public:
    // The animation exists from construction on, whether or not Process succeeds. The empty result
    // for a failed container must therefore come from the code that resolves the reference, not
    // from here.
    explicit ModelContainer(const TString& file) : mFile(file), mWave(std::make_shared<WaveAnimation>("wave")) {}
    bool Process() override { return mFile.Find("broken") < 0; }
    // The selector arrives with its angle brackets, so "<wave>" matches while "<nothing>" and
    // "<wave><nothing>" give null.
    std::shared_ptr<TAsset> FindAnyElement(const TString& selector) override {
        return selector == "<wave>" ? mWave : nullptr;
    }

private:
    TString mFile;
    std::shared_ptr<WaveAnimation> mWave;
};

class AnimationReference : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        Write("assets/models/ship.p3d", "model");
        Write("assets/models/broken.p3d", "model");
        InitFileSystem();
        manager = std::make_unique<TAssetManager>();
        manager->RegisterFactory("p3d", [](const TString& file) { return std::make_shared<ModelContainer>(file); });
    }
    void TearDown() override {
        // The manager goes first, while the file layer it was set up on is still there.
        manager.reset();
        FileLayerTest::TearDown();
    }
    std::unique_ptr<TAssetManager> manager;
};

TEST_F(AnimationReference, AReferenceToAModelNotYetLoadedResolvesOnceItLoads) {
    std::shared_ptr<TAnimation> proxy = TAnimation::GetFromReference("models/ship.p3d<wave>", false);
    ASSERT_TRUE(proxy);
    EXPECT_STREQ(proxy->GetClassName(), "TProxyAnimation");
    EXPECT_EQ(proxy->GetName(), "models/ship.p3d<wave>");
    // Asking for the proxy has already put the container in the cache, under the name without the
    // selector, but has not loaded it.
    EXPECT_EQ(manager->FindAsset("models/ship.p3d")->GetLoadState(), kAssetNotLoaded);

    std::shared_ptr<TAnimation> real = proxy->GetRealAnimation();
    ASSERT_TRUE(real);
    EXPECT_TRUE(real->IsKindOf(WaveAnimation::ClassId()));
    EXPECT_TRUE(proxy->IsKindOf(WaveAnimation::ClassId())) << "a proxy answers for what it stands for";
    EXPECT_FLOAT_EQ(proxy->GetDuration(), 2.5f);
    // A proxy has no data of its own to load; it refuses and logs, and the loading is done on the
    // container.
    EXPECT_FALSE(proxy->Process());
    EXPECT_TRUE(file_test::LogContains("TProxyAnimations should never try to load."));

    // Once the container has loaded, a reference gives the animation itself.
    EXPECT_EQ(TAnimation::GetFromReference("models/ship.p3d<wave>", false), real);
}

TEST_F(AnimationReference, NoProxyLoadsTheContainerNow) {
    // The name leaves out ".p3d", so the container's file also has to be found by trying
    // extensions.
    std::shared_ptr<TAnimation> real = TAnimation::GetFromReference("models/ship<wave>", true);
    ASSERT_TRUE(real);
    EXPECT_TRUE(real->IsKindOf(WaveAnimation::ClassId()));
}

TEST_F(AnimationReference, AProxyOfAFailedContainerResolvesToNothing) {
    std::shared_ptr<TAnimation> proxy = TAnimation::GetFromReference("models/broken.p3d<wave>", false);
    ASSERT_TRUE(proxy);
    // The container is first needed here; its Process fails, and the proxy answers 0 instead of a
    // real duration.
    EXPECT_FLOAT_EQ(proxy->GetDuration(), 0.0f);
    EXPECT_FALSE(proxy->GetRealAnimation());
    EXPECT_FALSE(proxy->IsKindOf(WaveAnimation::ClassId()));
    // With nothing behind it, a proxy still answers for its own bases, TAnimation and TAsset, but
    // not for more specific kinds.
    EXPECT_FALSE(proxy->IsKindOf(T2dAnimation::ClassId()));
    EXPECT_TRUE(proxy->IsKindOf(TAnimation::ClassId()));
    EXPECT_TRUE(proxy->IsKindOf(TAsset::ClassId()));
}

TEST_F(AnimationReference, MalformedOrUnknownReferencesGiveNothing) {
    // In order: no selector, brackets the wrong way round, no such file, no such element, and one
    // selector too many.
    for (const char* reference : {"models/ship.p3d", "models/ship.p3d>wave<", "models/none.p3d<wave>",
                                  "models/ship.p3d<nothing>", "models/ship.p3d<wave><nothing>"}) {
        std::shared_ptr<TAnimation> animation = TAnimation::GetFromReference(reference, true);
        EXPECT_FALSE(animation) << reference;
    }
}

}  // namespace
}  // namespace TS50::testing
