/*
 * Checks, by reading drawn pixels back, that a picture set's effects appear at their points plus
 * the set's offset, that a flower waits for the scene to come to rest, and that an effect bound to
 * an animation layer moves with it and is switched off with it. Each test writes its scene files
 * before Mount, then alternates DrawFrame, which places the effects, with Run, which lets their
 * particles live for some milliseconds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/effects/fxsprite.h"
#include "game/scene/levelimages.h"
#include "tests/game/effects/glowfx.h"
#include "tests/game/scene/scenegltest.h"

namespace Brassmoor {
namespace {

using TS50::TVec2;

// The effects of picture sets, their particles drawn where the set places them.
class FxGlTest : public game_test::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        Write("assets/fx/glow.lua", game_test::kGlowFx);
    }
    // Compares the colour only: the mask drops the top byte of the pixel.
    bool White(const std::vector<std::uint32_t>& frame, int x, int y) const {
        return (At(frame, x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    }
};

TEST_F(FxGlTest, EffectsAndFlowersDrawAtTheirPointsUntilDeleted) {
    WriteSceneFile("fx.lua", R"(
        addFx("glow", 30, 20)
        addFlower("glow", 90, 60)
    )");
    Mount();
    LevelImages set("levels/t");
    // The offset moves the effect from x 30 to 10 and the flower's point from 90 to 70. At 20
    // pixels from rest the flower has not started, so (70, 60) must not be white.
    set.offset = TVec2(-20.0f, 0.0f);
    DrawFrame(set);
    Run(set, 24);
    std::vector<std::uint32_t> frame = DrawFrame(set);
    EXPECT_TRUE(White(frame, 10, 20)) << "at its point plus the offset";
    EXPECT_FALSE(White(frame, 30, 20));
    EXPECT_FALSE(White(frame, 70, 60)) << "the flower waits while the scene is away";

    set.offset = TVec2();
    DrawFrame(set);  // the flower starts
    DrawFrame(set);  // and is drawn, so that its particles run
    Run(set, 24);
    frame = DrawFrame(set);
    EXPECT_TRUE(White(frame, 30, 20));
    EXPECT_TRUE(White(frame, 90, 60)) << "the flower once the scene is at rest";

    set.actionFxDel("glow");
    Run(set, 12);
    frame = DrawFrame(set);
    EXPECT_FALSE(White(frame, 30, 20)) << "a deleted effect is gone with its particles";
    EXPECT_TRUE(White(frame, 90, 60));

    set.actionFxDel("");
    frame = DrawFrame(set);
    EXPECT_FALSE(White(frame, 90, 60));
}

TEST_F(FxGlTest, BoundEffectFollowsItsLayerAndStopsWhileTheLayerIsFaded) {
    // The second key at full alpha holds the layer opaque up to 500 ms; without it the alpha would
    // sink gradually from the start and the effect would be off before the check at x 65.
    WriteSceneFile("swing.ani", R"(
        addLayer("hinge", false, 0)
        addKeyPos(0, 20, 30)
        addKeyPos(1000, 100, 30)
        addKeyColor(0, 1, 1, 1, 1)
        addKeyColor(500, 1, 1, 1, 1)
        addKeyColor(501, 1, 1, 1, 0)
    )");
    WriteSceneFile("fx.lua", "addAnimationFx('glow', 'swing', 'hinge')");
    Mount();
    LevelImages set("levels/t");
    set.offset = TVec2(5.0f, 10.0f);
    set.actionAnimationAdd("swing");
    DrawFrame(set);
    Run(set, 24);
    std::vector<std::uint32_t> frame = DrawFrame(set);
    EXPECT_TRUE(White(frame, 25, 40)) << "at the layer's first place plus the offset";

    Run(set, 476);  // 500 ms: the layer at (60, 30)
    DrawFrame(set);
    Run(set, 24);
    frame = DrawFrame(set);
    EXPECT_TRUE(White(frame, 65, 40)) << "new particles where the layer is now";

    Run(set, 100);  // faded out: the effect is switched off and makes no more particles
    for (int i = 0; i < 2; ++i) {
        DrawFrame(set);
        Run(set, 60);
    }
    EXPECT_EQ(set.GetEffects()[0].sprite->GetParticleSystem().GetLivingCount(), 0);
    frame = DrawFrame(set);
    EXPECT_FALSE(White(frame, 65, 40));
}

}  // namespace
}  // namespace Brassmoor
