/*
 * Exercises the textures that hold no pixels of their own, proxies and the null texture, and the
 * tracker that adds up how many bytes a frame's draws move. A proxy stands for a rectangle of a
 * page texture, so lookups, size, drawing and tracker charges are each checked against that page.
 * The tracker is one shared instance steered by the virtualvram setting, so a test sets the budget
 * first and then opens a tracker frame before touching textures. The last test fills textures on a
 * worker thread while the main thread goes on drawing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/render/texturetracker.h"
#include "tests/platform/render/texturetest.h"

namespace TS50::testing {
namespace {

using TextureFamilyTest = TextureGlTest;

TEST_F(TextureFamilyTest, ProxyMapsItsRectangleIntoThePage) {
    std::shared_ptr<TTexture> page = TTexture::Create(256, 128, true, 0);
    const TRect rect(10, 20, 74, 52);
    std::shared_ptr<TTexture> proxy = TProxyTexture::Create("pics/hero.png", rect, page, false);
    ASSERT_NE(proxy, nullptr);
    float uv[4];
    bool rotated = true;
    ASSERT_TRUE(proxy->GetSourceRect(uv, &rotated));
    EXPECT_FALSE(rotated);
    // The first two values are the rectangle's origin over the page size, 10 / 256 and 20 / 128.
    // The last two are its extent, not its far corner: 64 / 256 and 32 / 128 both give 0.25,
    // whereas the right edge would be 74 / 256 = 0.289.
    EXPECT_FLOAT_EQ(uv[0], 0.0390625f);
    EXPECT_FLOAT_EQ(uv[1], 0.15625f);
    EXPECT_FLOAT_EQ(uv[2], 0.25f);
    EXPECT_FLOAT_EQ(uv[3], 0.25f);
    EXPECT_EQ(proxy->GetWidth(), 64u);
    EXPECT_EQ(proxy->GetHeight(), 32u);
    EXPECT_TRUE(proxy->HasAlpha());
    EXPECT_EQ(proxy->GetLoadState(), kAssetLoaded);
    EXPECT_FALSE(proxy->IsNoRotate());

    // The last argument marks the image as stored turned on the page, so the 64 x 32 rectangle
    // reports itself as 32 x 64.
    std::shared_ptr<TTexture> turned = TProxyTexture::Create("anim[3]", rect, page, true);
    EXPECT_EQ(turned->GetWidth(), 32u);
    EXPECT_EQ(turned->GetHeight(), 64u);
    EXPECT_TRUE(TProxyTexture::Create("pics/other.png?norotate", rect, page, false)->IsNoRotate());

    // Cached under the name and its aliases, so lookups of the image find the proxy.
    EXPECT_EQ(TTexture::Get("pics/hero.png"), proxy);
    EXPECT_EQ(TTexture::Get("pics/hero"), proxy);
    EXPECT_EQ(FindCachedTexture("anim[3]"), turned);
    // The bracketed index belongs to the cached name, so the bare name must not find a single
    // cell.
    EXPECT_EQ(FindCachedTexture("anim"), nullptr);

    EXPECT_EQ(TProxyTexture::Create("x", rect, nullptr, false), nullptr);
    EXPECT_EQ(TProxyTexture::Create("x", rect, TNullTexture::Instance(), false), nullptr);
    EXPECT_EQ(ResolveSurfaceTexture(proxy), page);
    EXPECT_EQ(ResolveSurfaceTexture(TProxyTexture::Create("deep", rect, proxy, false)), nullptr)
        << "a proxy stands only for a surface texture";
}

TEST_F(TextureFamilyTest, ProxiesDrawTheirRectangleOfThePage) {
    // A 4 x 2 page: left half red, right half blue on the top row; green below.
    std::shared_ptr<TTexture> page = TTexture::Create(4, 2, true, 0);
    FillTexels(*page, {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u,
                       0xFF00FF00u});
    // The rectangle covers two texels by one, so at scale 8 it fills x 0 to 16 and y 0 to 8; x 20
    // lies outside.
    std::shared_ptr<TTexture> blue = TProxyTexture::Create("blue", TRect(2, 0, 4, 1), page, false);
    auto pixels = DrawAt(*blue, 0, 0, 8.0f);
    EXPECT_TRUE(RgbNear(At(pixels, 8, 4), 0x0000FF, 16));
    EXPECT_TRUE(RgbNear(At(pixels, 20, 4), kBackground)) << "16 x 8 pixels only";

    // Turned: the 1 x 2 column at x 0 is shown as a 2 x 1 image.
    std::shared_ptr<TTexture> column = TProxyTexture::Create("column", TRect(0, 0, 1, 2), page, true);
    EXPECT_EQ(column->GetWidth(), 2u);
    pixels = DrawAt(*column, 0, 0, 8.0f);
    // Either colour passes, because the test does not fix which way the column is turned, only
    // that it lies on its side.
    EXPECT_TRUE(RgbNear(At(pixels, 12, 4), 0xFF0000, 24) || RgbNear(At(pixels, 12, 4), 0x00FF00, 24));
    EXPECT_TRUE(RgbNear(At(pixels, 8, 12), kBackground)) << "drawn 16 wide and 8 high";
}

TEST_F(TextureFamilyTest, NullTextureIsHarmless) {
    std::shared_ptr<TTexture> null = TNullTexture::Instance();
    EXPECT_EQ(null, TNullTexture::Instance());
    EXPECT_EQ(null->GetWidth(), 0u);
    EXPECT_TRUE(null->GetName().IsEmpty());
    EXPECT_TRUE(null->IsNoRotate());
    EXPECT_FALSE(null->IsSlow() || null->IsRenderTarget() || null->HasAlpha() || null->IsLocked());
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    EXPECT_FALSE(null->Lock(&pixels, &pitch, 1));
    EXPECT_FALSE(null->Save("user:null.png", 1.0f));
    std::shared_ptr<TTexture> dest = TTexture::Create(2, 2, true, 0);
    FillTexels(*dest, {1, 2, 3, 4});
    // Copies from and to the null texture must both do nothing, which the unchanged texels of dest
    // show for the first.
    null->CopyPixels(0, 0, nullptr, dest);
    TTexture::Create(2, 2, true, 0)->CopyPixels(0, 0, nullptr, null);
    EXPECT_EQ(ReadTexels(*dest), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    const auto drawn = DrawAt(*null, 0, 0, 8.0f);
    EXPECT_TRUE(RgbNear(At(drawn, 4, 4), kBackground));
    EXPECT_EQ(manager_->FindAsset(""), nullptr) << "never cached";
}

TEST_F(TextureFamilyTest, TrackerChargesTexturesAgainstTheVirtualVramBudget) {
    TTextureTracker& tracker = *TTextureTracker::Instance();
    std::shared_ptr<TTexture> big = TTexture::Create(256, 256, true, 0);
    std::shared_ptr<TTexture> small = TTexture::Create(16, 16, true, 0);
    constexpr std::int32_t kBig = 256 * 256 * 4, kSmall = 16 * 16 * 4;

    SetSetting("virtualvram", "");
    tracker.BeginFrame();
    for (int batch = 0; batch < 3; ++batch) tracker.Touch(big);
    EXPECT_EQ(tracker.GetFrameBytes(), 3 * kBig) << "no budget: every draw moves the whole texture";

    // The budget is in bytes, and 10000000 holds both textures (262144 + 1024), so the second
    // touch of big adds nothing.
    SetSetting("virtualvram", "10000000");
    tracker.BeginFrame();
    tracker.Touch(big);
    tracker.Touch(small);
    tracker.Touch(big);
    EXPECT_EQ(tracker.GetFrameBytes(), kBig + kSmall);
    tracker.BeginFrame();
    tracker.Touch(big);
    EXPECT_EQ(tracker.GetFrameBytes(), 0) << "charged once while it fits";

    // Room for the big texture alone: drawing the two in turn charges every switch.
    SetSetting("virtualvram", std::to_string(kBig).c_str());
    // With 262144 bytes each touch evicts what the next one needs: 262144 + 1024 + 262144 =
    // 525312. The first touch is charged too, although big was charged under the earlier budget.
    tracker.BeginFrame();
    tracker.Touch(big);
    tracker.Touch(small);
    tracker.Touch(big);
    EXPECT_EQ(tracker.GetFrameBytes(), 2 * kBig + kSmall);

    // A proxy charges its page; the null texture nothing.
    SetSetting("virtualvram", "");
    tracker.BeginFrame();
    // The charge is the whole 16 x 16 page, 1024 bytes, not the 256 bytes of the 8 x 8 piece.
    tracker.Touch(TProxyTexture::Create("piece", TRect(0, 0, 8, 8), small, false));
    tracker.Touch(TNullTexture::Instance());
    tracker.Touch(nullptr);
    EXPECT_EQ(tracker.GetFrameBytes(), kSmall);
}

TEST_F(TextureFamilyTest, FramesReportTheBytesTheirDrawsCharged) {
    SetSetting("virtualvram", "");
    std::shared_ptr<TTexture> texture = TTexture::Create(32, 32, true, 0);
    BeginFrame();
    texture->Draw(TDrawSpec(TVec2(20, 20), 1.0f, 1.0f, 0));
    EndFrame();
    EXPECT_EQ(TTextureTracker::Instance()->GetFrameBytes(), 32 * 32 * 4);
    // The ring position has already moved past the finished frame, so its entry is one slot back.
    // Adding kRingSize - 1 before the modulo steps back without going below zero: position 0 gives
    // the last slot.
    EXPECT_EQ(renderer_->GetData()->thrashRing[(renderer_->GetData()->ringPosition + TRendererData::kRingSize - 1) %
                                               TRendererData::kRingSize],
              32u * 32u * 4u);
}

TEST_F(TextureFamilyTest, AnotherThreadFillsATextureWhileTheMainThreadDraws) {
    std::shared_ptr<TTexture> background = TTexture::Create(4, 4, false, 0);
    FillTexels(*background, std::vector<std::uint32_t>(16, 0xFF202020u));
    std::shared_ptr<TTexture> made;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            std::shared_ptr<TTexture> texture = TTexture::Create(8, 8, true, 2);
            if (!texture) continue;
            std::uint32_t* pixels = nullptr;
            std::int32_t pitch = 0;
            if (texture->Lock(&pixels, &pitch, 2)) {
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) pixels[y * pitch + x] = 0xFF00C000u + std::uint32_t(i);
                texture->Unlock();
            }
            // Only the last texture is kept; earlier ones are dropped on the worker, so
            // destruction also overlaps drawing. The main thread reads made only after join, which
            // orders the two accesses.
            if (i == 19) made = texture;
        }
        done = true;
    });
    int frames = 0;
    // Draws at least three frames even when the worker finishes first.
    while (!done || frames < 3) {
        DrawAt(*background, 0, 0, 4.0f);
        ++frames;
    }
    worker.join();
    ASSERT_NE(made, nullptr);
    const auto pixels = DrawAt(*made, 8, 8, 2.0f);
    // The last pass writes 0xFF00C000 + 19, and 19 is 0x13. The 16 x 16 pixel square starts at (8,
    // 8), so (16, 16) is its middle.
    EXPECT_TRUE(RgbNear(At(pixels, 16, 16), 0x00C013));
}

}  // namespace
}  // namespace TS50::testing
