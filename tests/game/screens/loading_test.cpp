#include "game/screens/loading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/asset/loader.h"
#include "core/base/settings.h"
#include "core/render/texture.h"
#include "tests/game/screens/menutest.h"

namespace game_test {
namespace {

using Brassmoor::TLoading;

// The loading bar in a dialog of the window script, over the loader group "pictures" of six pictures.
class LoadingTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (int i = 0; i < 6; ++i) {
            WritePngFile("assets/pictures/p" + std::to_string(i) + ".png", 256, 256,
                         std::vector<std::uint32_t>(256 * 256, 0xFF000000u + static_cast<std::uint32_t>(i)));
        }
        Write("assets/scripts/group.lua", "pictures = { \"pictures/*\" }\n");
        Mount();
    }
    TLoading* OpenLoading() {
        manager_->RunScriptWithWindow(gameWindow_,
                                      "Loading{ name = 'bar', x = 100, y = 300, w = 400, h = 20,"
                                      " loadingbar = { x = 0, y = 0, w = kMax, h = kMax } }()");
        return TS50::CheckedCast<TLoading>(gameWindow_->FindChild("bar", -1));
    }
    int QueuedCommands() {
        EXPECT_TRUE(script_->DoLuaString("return #gCommandQueue", -1, 1));
        return static_cast<int>(script_->PopNumber());
    }
};

TEST_F(LoadingTest, TheBarRunsFromOnePixelToItsFullWidth) {
    // Nothing loads while the loader is disabled: the screen stays up.
    // The first picture asked for starts the loader.
    ASSERT_TRUE(TS50::TTexture::Get("qen/pstart"));
    TS50::TLoader& loader = *TS50::TLoader::GetInstance();
    loader.Disable();
    ASSERT_TRUE(script_->DoLuaString("LoaderReset() Load('scripts/group.lua', 'pictures')"));
    TLoading* loading = OpenLoading();
    loader.Enable();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetBar().left, 0);
    EXPECT_EQ(loading->GetBar().right, 400);
    EXPECT_EQ(loading->GetBar().bottom, 20);
    EXPECT_EQ(loading->BarRight(0.0f), 1);
    EXPECT_EQ(loading->BarRight(0.5f), 200);
    EXPECT_EQ(loading->BarRight(1.0f), 400);
}

// The bar follows the loader's own count, is never full while a picture is still loading, and closes its dialog
// with exactly one queued command once every picture has loaded.
TEST_F(LoadingTest, TheBarFollowsTheLoaderAndClosesOnceWhenEverythingHasLoaded) {
    TS50::SetSetting("assetloaderdelay", "2");
    ASSERT_TRUE(TS50::TTexture::Get("qen/pstart"));
    TS50::TLoader& loader = *TS50::TLoader::GetInstance();
    loader.Disable();
    ASSERT_TRUE(script_->DoLuaString("LoaderReset() Load('scripts/group.lua', 'pictures')"));
    TLoading* loading = OpenLoading();
    ASSERT_NE(loading, nullptr);
    for (int tick = 0; tick < 3; ++tick) {
        time_.Advance(10);
        loading->OnTimer();
    }
    EXPECT_FLOAT_EQ(loading->GetProgress(), 0.0f) << "nothing loads while the loader is disabled";
    EXPECT_FALSE(loading->IsClosing());
    EXPECT_EQ(QueuedCommands(), 0);
    loader.Enable();
    for (int tick = 0; tick < 2000 && !loading->IsClosing(); ++tick) {
        time_.Advance(10);
        loading->OnTimer();
        const float own = manager_->GetLoadProgress(false);
        EXPECT_GE(own + 1e-6f, loading->GetProgress());
        if (!loading->IsClosing()) {
            EXPECT_LT(loading->BarRight(loading->GetProgress()), 400);
        }
        Frame([&] { loading->Draw(); });
    }
    ASSERT_TRUE(loading->IsClosing());
    EXPECT_FLOAT_EQ(manager_->GetLoadProgress(false), 1.0f);
    for (int i = 0; i < 6; ++i) {
        const auto texture = TS50::FindCachedTexture(("pictures/p" + std::to_string(i) + ".png").c_str());
        if (texture) {
            EXPECT_NE(texture->GetLoadState(), TS50::kAssetNotLoaded) << i;
        }
    }
    for (int i = 0; i < 5; ++i) {
        loading->OnTimer();
        Frame([&] { loading->Draw(); });
    }
    EXPECT_EQ(QueuedCommands(), 1);
}

// Opened with everything loaded, the loading screen hides its dialog at once and queues its close.
TEST_F(LoadingTest, OpenedWithEverythingLoadedTheScreenHidesAtOnce) {
    EXPECT_EQ(OpenLoading(), nullptr) << "refused its activation";
    EXPECT_FALSE(gameWindow_->HasFlag(TS50::kWindowVisible));
    EXPECT_EQ(QueuedCommands(), 1);
}

}  // namespace
}  // namespace game_test
