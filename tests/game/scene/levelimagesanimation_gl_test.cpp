/*
 * These tests play scripted animations in a picture set, draw them through the real renderer and
 * read single pixels back. Each test writes its pictures and .ani scripts first, then calls Mount,
 * builds a LevelImages on levels/t and adds animations by name, because the set finds its files
 * through what has been mounted. Run carries the set's time forward and DrawFrame returns the
 * finished picture, so a sampled pixel depends on the keys in force at that moment. The sample
 * points sit just inside or just outside the edges where a layer should be.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/asset/loader.h"
#include "core/render/effect.h"
#include "game/scene/levelimages.h"
#include "tests/game/scene/scenegltest.h"
#include "tests/support/rgbnear.h"

namespace Brassmoor {
namespace {

using TS50::testing::kBlue;
using TS50::testing::kRed;
using TS50::testing::kWhite;

using TS50::TVec2;
using TS50::testing::RgbNear;

using AnimationGlTest = game_test::SceneGlTest;

TEST_F(AnimationGlTest, LayerMovesFadesAndHidesAtItsKeysAtTheOffset) {
    WritePicture("red", 8, 8, kRed);
    WriteSceneFile("slide.ani", R"(
        addLayer("block", false, 0)
        addKeyImage(0, "red")
        addKeyImage(1000, "none")
        addKeyImage(2000, "red")
        addKeyPos(0, 20, 20)
        addKeyPos(1000, 80, 20)
        addKeyColor(0, 1, 1, 1, 1)
        addKeyColor(1000, 1, 1, 1, 0)
        addKeyColor(2000, 1, 1, 1, 1)
    )");
    Mount();
    LevelImages set("levels/t");
    set.offset = TVec2(2.0f, 10.0f);
    set.actionAnimationAdd("slide");

    std::vector<std::uint32_t> frame = DrawFrame(set);
    // The 8 x 8 picture centred on (22, 30) covers x 18 to 25 and y 26 to 33, so (18, 26) is its
    // first corner pixel and (27, 30) lies just past its right side.
    EXPECT_EQ(At(frame, 22, 30), kRed) << "centred on (20, 20) + offset";
    EXPECT_EQ(At(frame, 18, 26), kRed);
    EXPECT_EQ(At(frame, 27, 30), kBackground);

    Run(set, 500);
    frame = DrawFrame(set);
    EXPECT_EQ(At(frame, 22, 30), kBackground);
    // At 500 ms x is 20 + 60 / 2 = 50, plus the offset 2. Alpha 0.5 mixes red 255 with the
    // background's 64 to about 160 (0xA0), and halves the other two channels from 64 to 32 (0x20).
    EXPECT_TRUE(RgbNear(At(frame, 52, 30), 0xFFA02020u)) << "half way along and half faded";

    // At 1500 ms the colour keys have brought alpha back to one half, so a background pixel here
    // is due to the "none" key and not to the fade.
    Run(set, 1000);
    frame = DrawFrame(set);
    EXPECT_EQ(At(frame, 82, 30), kBackground) << "the picture key \"none\" shows nothing";

    // The time is now 2100 ms, past every key. Position has had no key since 1000 ms and holds at
    // 80, which the offset moves to 82.
    Run(set, 600);
    frame = DrawFrame(set);
    EXPECT_EQ(At(frame, 82, 30), kRed) << "the next picture key shows it again, at the last position";
}

// The pictures of an animation are asked for when it is added: once the loader has had them, a later key's picture
// is drawn without the main thread waiting for the loader.
TEST_F(AnimationGlTest, ALaterKeysPictureIsDrawnWithoutWaitingForTheLoader) {
    WritePicture("red", 8, 8, kRed);
    WritePicture("blue", 8, 8, kBlue);
    WriteSceneFile("turns.ani", R"(
        addLayer("block", false, 0)
        addKeyImage(0, "red")
        addKeyImage(1000, "blue")
        addKeyPos(0, 20, 20)
    )");
    Mount();
    LevelImages set("levels/t");
    set.actionAnimationAdd("turns");
    TS50::TLoader* loader = TS50::TLoader::GetInstance();
    ASSERT_NE(loader, nullptr);
    // By time, not by turns: on a busy machine the loader thread may not run for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!loader->IsIdle() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above also ends at its deadline, so this tells a loader that is done from one that
    // ran out of time.
    ASSERT_TRUE(loader->IsIdle());

    std::atomic<int> waits{0};
    // The hook goes in after loading has finished, so it counts just the waits caused by the run
    // and the draw below. It holds a reference to the local counter and has to be removed before
    // that goes out of scope.
    TS50::TLoader::SetTestHook([&waits](TS50::TLoader::TEvent event, const TS50::TAsset*) {
        if (event == TS50::TLoader::TEvent::kWaitStarted) ++waits;
    });
    Run(set, 1200);
    const std::vector<std::uint32_t> frame = DrawFrame(set);
    TS50::TLoader::SetTestHook(nullptr);
    EXPECT_EQ(At(frame, 20, 20), kBlue);
    EXPECT_EQ(waits.load(), 0);
}

TEST_F(AnimationGlTest, LayerIsScaledTurnedAndTinted) {
    WritePicture("bar", 8, 2, kWhite);
    WriteSceneFile("turn.ani", R"(
        addLayer("bar", false, 0)
        addKeyImage(0, "bar")
        addKeyPos(0, 40, 40)
        addKeyScale(0, 2, 2)
        addKeyRot(0, 90)
        addKeyColor(0, 0, 0, 1, 1)
    )");
    Mount();
    LevelImages set("levels/t");
    set.actionAnimationAdd("turn");
    // The 8 x 2 bar doubles to 16 x 4, and the quarter turn about (40, 40) makes it x 38 to 41, y
    // 32 to 47. Without the turn (46, 40) would be covered. The picture is white, so the tint
    // alone gives the blue.
    const std::vector<std::uint32_t> frame = DrawFrame(set);
    EXPECT_EQ(At(frame, 40, 32), kBlue) << "16 tall after the quarter turn";
    EXPECT_EQ(At(frame, 40, 47), kBlue);
    EXPECT_EQ(At(frame, 40, 30), kBackground);
    EXPECT_EQ(At(frame, 46, 40), kBackground) << "4 wide";
}

TEST_F(AnimationGlTest, AdditiveLayerAddsAndTheNextDrawBlendsNormallyAgain) {
    WritePicture("red", 8, 8, kRed);
    WriteSceneFile("glow.ani", R"(
        addLayer("glow", true, 1)
        addKeyImage(0, "red")
        addKeyPos(0, 20, 20)
    )");
    Mount();
    LevelImages set("levels/t");
    set.actionAnimationAdd("glow");
    BeginFrame();  // leaves the 2D effect opaque
    set.DrawAnimations();
    // The mode is read between BeginFrame and EndFrame, straight after the animations, because a
    // mode left additive would spill into whatever is drawn next.
    EXPECT_EQ(renderer_->Get2dEffect()->GetBlendMode(), TS50::kBlendNormal);
    const std::vector<std::uint32_t> frame = EndFrame();
    // Red 255 + 64 is capped at 255, while green and blue keep the background's 64 (0x40).
    EXPECT_TRUE(RgbNear(At(frame, 20, 20), 0xFFFF4040u)) << "red added to the grey background";
}

TEST_F(AnimationGlTest, AnimationsDrawInNameOrderAboveThePictures) {
    WritePicture("red", 8, 8, kRed);
    WritePicture("blue", 8, 8, kBlue);
    WritePicture("white", 8, 8, kWhite);
    Write("assets/levels/t/images.lua", "addImage(\"white\", 16, 16, true)");
    WriteSceneFile("a.ani", "addLayer('a', false, 0) addKeyImage(0, 'red') addKeyPos(0, 20, 20)");
    WriteSceneFile("b.ani", "addLayer('b', false, 0) addKeyImage(0, 'blue') addKeyPos(0, 24, 24)");
    Mount();
    LevelImages set("levels/t");
    // Adding b first makes the two possible orders differ: drawn as added, a would cover b at (22,
    // 22), where both layers and the picture overlap. The point (17, 17) lies in a and the picture
    // but outside b.
    set.actionAnimationAdd("b");
    set.actionAnimationAdd("a");
    const std::vector<std::uint32_t> frame = DrawFrame(set);
    EXPECT_EQ(At(frame, 17, 17), kRed) << "over the picture";
    EXPECT_EQ(At(frame, 22, 22), kBlue) << "b over a, whatever the order they came in";
}

TEST_F(AnimationGlTest, LayerNamingAMissingPictureIsLoggedAndDrawsNothing) {
    WritePicture("red", 8, 8, kRed);
    WriteSceneFile("gap.ani", R"(
        addLayer("ghost", false, 0)
        addKeyImage(0, "ghost")
        addKeyPos(0, 20, 20)
        addLayer("red", false, 0)
        addKeyImage(0, "red")
        addKeyPos(0, 60, 20)
    )");
    Mount();
    LevelImages set("levels/t");
    // The layer with the missing picture comes first in the script, so the red layer at (60, 20)
    // shows that drawing goes on past it.
    set.actionAnimationAdd("gap");
    const std::vector<std::uint32_t> frame = DrawFrame(set);
    EXPECT_TRUE(file_test::LogContains("Texture asset not found: levels/t/ghost"));
    EXPECT_EQ(At(frame, 20, 20), kBackground);
    EXPECT_EQ(At(frame, 60, 20), kRed) << "the other layers draw";
}

}  // namespace
}  // namespace Brassmoor
