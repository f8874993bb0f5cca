#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "core/render/texture.h"
#include "game/effects/fxsprite.h"
#include "game/gamewindow/frameoverlay.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/leveltips.h"
#include "game/sound/gamesound.h"
#include "tests/support/game/sampletest.h"
#include "tests/support/rgbnear.h"

namespace sample_test {
namespace {

using Brassmoor::LevelTips;
using TS50::TVec2;

using SampleTipsTest = SampleTest;

// The hint system on the sample's flyers, meter, effects and sounds, run as a scene runs it for 300 frames of
// 20 ms: two flyers wander, one is caught and fills the meter, a hint is shown and circled, then ended.
TEST_F(SampleTipsTest, TheHintSystemRunsOnTheSampleWithoutAnErrorLine) {
    Brassmoor::gGameSound = new Brassmoor::GameSound();
    prefs_->SetInt("gameTips", 29, TS50::TPrefsDB::kCurrentUser, false);
    LevelTips tips(*prefs_);
    ASSERT_TRUE(tips.tipTexture);
    ASSERT_TRUE(tips.glassTexture);
    ASSERT_TRUE(tips.meterTexture);
    EXPECT_LE(tips.meterTexture->GetHeight(), tips.tipTexture->GetHeight() * 3 / 4) << "one short stops well short";
    EXPECT_FALSE(tips.flyAnim->layers.empty());
    EXPECT_FALSE(tips.fly2Anim->layers.empty());
    EXPECT_FALSE(tips.flyRedAnim->layers.empty());
    tips.AddFlyer(TVec2(512.0f, 400.0f), 250.0f);
    tips.AddFlyer(TVec2(512.0f, 400.0f), 250.0f);

    int mostTrail = 0;
    for (int frame = 0; frame < 300; ++frame) {
        Step(20);
        tips.Update();
        if (frame == 40) {
            const TVec2 at(tips.flyers[0].base.x + tips.flyers[0].offset.x,
                           tips.flyers[0].base.y + tips.flyers[0].offset.y);
            const int point[2] = {static_cast<int>(at.x), static_cast<int>(at.y)};
            EXPECT_TRUE(tips.OnClick(point));
        }
        if (frame == 120) tips.ShowTip(TVec2(300.0f, 300.0f));
        if (frame == 260) tips.EndTip();
        if (frame == 200) {
            Keep(Frame([&] { tips.Draw(); }), "tips_hint");
        } else {
            DrawFrame([&] { tips.Draw(); });
        }
        if (frame > 120 && frame < 260)
            mostTrail = std::max(mostTrail, tips.helpFx->GetParticleSystem().GetLivingCount());
    }
    EXPECT_EQ(tips.count, 30);
    EXPECT_EQ(tips.flyers.size(), 2u);
    EXPECT_GT(mostTrail, 0) << "the marker leaves its trail while a hint is shown";
    const std::vector<std::uint32_t> full = Frame([&] { tips.Draw(); });
    Keep(full, "tips_full");
    EXPECT_FALSE(TS50::testing::RgbNear(At(full, 983, 20), screen_.background)) << "the full meter is drawn";
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// The meter's glass lies whole in the frame: drawn as the game window draws them (the sample's frame over the scene,
// the hint system over the frame), the frame puts no pixel of its own inside the glass. The frame's top right
// corner once reached into the glass, whose see-through middle then showed the brass as if the glass lay under it.
TEST_F(SampleTipsTest, TheMeterGlassLiesWholeInASocketOfTheFrame) {
    Brassmoor::gGameSound = new Brassmoor::GameSound();
    LevelTips tips(*prefs_);
    ASSERT_TRUE(tips.glassTexture);
    std::shared_ptr<TS50::TTexture> picture = TS50::TTexture::Get("qen/main_ui");
    ASSERT_TRUE(picture);
    Brassmoor::FrameOverlay frame(picture);
    frame.Measure();
    const std::vector<std::uint32_t> framed = Frame([&] {
        frame.Draw(512.0f, 384.0f);
        tips.Draw();
    });
    const std::vector<std::uint32_t> bare = Frame([&] { tips.Draw(); });
    Keep(framed, "tips_in_frame");

    // The glass is a capsule round the meter point (983.5, 40.5); its inside, 2 pixels in from its rim.
    const float w = static_cast<float>(tips.glassTexture->GetWidth());
    const float h = static_cast<float>(tips.glassTexture->GetHeight());
    const float radius = (w - 6.0f) / 2.0f - 2.0f, top = 40.5f - h / 2.0f + 1.0f + (w - 6.0f) / 2.0f;
    const float bottom = 40.5f + h / 2.0f - 1.0f - (w - 6.0f) / 2.0f;
    int inside = 0, differing = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 950; x < 1024; ++x) {
            const float cy = std::clamp(y + 0.5f, top, bottom);
            if (std::hypot(x + 0.5f - 983.5f, y + 0.5f - cy) > radius) continue;
            ++inside;
            differing += At(framed, x, y) != At(bare, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(differing, 0) << "of " << inside << " pixels inside the glass";
    EXPECT_FALSE(TS50::testing::RgbNear(At(framed, 1018, 6), At(bare, 1018, 6))) << "the frame's corner is drawn";
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
