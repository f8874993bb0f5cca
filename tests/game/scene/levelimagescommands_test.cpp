/*
 * These tests call the commands that level scripts use on a picture set: showing and hiding
 * pictures, enabling sectors and adding ropes. A picture or sector command changes the set at once
 * and writes a flag to the player's prefs under the scene's folder and the item's name, and a
 * scene built later reads those flags. Commands that name another scene write just the flag and
 * leave the current set alone. Ropes live in a world that the first rope command makes, and the
 * last test drives it with pointer moves for many frames.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/scene/levelimages.h"
#include "tests/game/scene/levelimagestest.h"

namespace game_test {
namespace {

using Brassmoor::LevelImages;

// Scene "levels/t" with the shown picture lamp, the hidden picture key and the enabled sector _door (10 x 10 at
// (100, 100)).
class LevelImagesCommandsTest : public LevelImagesTest {
protected:
    // The leading underscore makes _door a sector, which is tested with IsPointInSector instead of
    // being looked at as a picture.
    std::unique_ptr<LevelImages> BuildScene() {
        Picture("lamp", 4, 4);
        Picture("key", 4, 4);
        Picture("_door", 10, 10);
        return Build(R"(
            addImage("lamp", 0, 0, true)
            addImage("key", 10, 0, false)
            addImage("_door", 100, 100, true)
        )");
    }
};

TEST_F(LevelImagesCommandsTest, CommandsChangeTheSetAndRememberTheFlagPerPlayer) {
    // The state expected straight after the command, before any Update. A fading command therefore
    // has its visible flag changed and its alpha still at the old value, while a fast one has both
    // changed.
    struct Look {
        bool lampVisible;
        float lampAlpha;
        bool keyVisible;
        float keyAlpha;
        bool doorEnabled;
    };
    constexpr Look kUnchanged{true, 1.0f, false, 0.0f, true};
    struct Case {
        const char* what;
        std::function<void(LevelImages&)> command;
        Look look;
        // A key is the folder, an underscore and the item's name, so _door in levels/t gives
        // levels/t__door with two underscores.
        std::vector<std::pair<std::string, int>> prefs;  // -1: not written
    };
    // An unknown name in the current scene writes no flag, but a name in another scene is written
    // without a check, as that scene's items are not at hand. In the last case "t/" makes the
    // folder levels/t/, which differs from levels/t, so the command counts as one for another
    // scene and its key becomes levels/t/_key.
    const Case cases[] = {
        {"show fades in",
         [](LevelImages& s) { s.actionImageShow("key", true); },
         {true, 1, true, 0, true},
         {{"levels/t_key", 1}}},
        {"hide fades out",
         [](LevelImages& s) { s.actionImageShow("lamp", false); },
         {false, 1, false, 0, true},
         {{"levels/t_lamp", 0}}},
        {"fast show",
         [](LevelImages& s) { s.actionImageShowFast("key", true); },
         {true, 1, true, 1, true},
         {{"levels/t_key", 1}}},
        {"fast hide",
         [](LevelImages& s) { s.actionImageShowFast("lamp", false); },
         {false, 0, false, 0, true},
         {{"levels/t_lamp", 0}}},
        {"show in this scene by level",
         [](LevelImages& s) { s.actionImageShowLevel("t", "key", true); },
         {true, 1, true, 0, true},
         {{"levels/t_key", 1}}},
        {"show in another scene",
         [](LevelImages& s) { s.actionImageShowLevel("11", "lamp", false); },
         kUnchanged,
         {{"levels/11_lamp", 0}, {"levels/t_lamp", -1}}},
        {"unknown picture",
         [](LevelImages& s) { s.actionImageShow("ghost", true); },
         kUnchanged,
         {{"levels/t_ghost", -1}}},
        {"unknown picture, fast",
         [](LevelImages& s) { s.actionImageShowFast("ghost", true); },
         kUnchanged,
         {{"levels/t_ghost", -1}}},
        {"disable sector",
         [](LevelImages& s) { s.actionSectorEnable("_door", false); },
         {true, 1, false, 0, false},
         {{"levels/t__door", 0}}},
        {"unknown sector",
         [](LevelImages& s) { s.actionSectorEnable("_window", false); },
         kUnchanged,
         {{"levels/t__window", -1}}},
        {"disable sector by level",
         [](LevelImages& s) { s.actionSectorEnableLevel("t", "_door", false); },
         {true, 1, false, 0, false},
         {{"levels/t__door", 0}}},
        {"disable in another scene",
         [](LevelImages& s) { s.actionSectorEnableLevel("34", "_door", false); },
         kUnchanged,
         {{"levels/34__door", 0}, {"levels/t__door", -1}}},
        {"the level is compared as a whole folder",
         [](LevelImages& s) { s.actionImageShowLevel("t/", "key", true); },
         kUnchanged,
         {{"levels/t/_key", 1}, {"levels/t_key", -1}}},
    };
    for (const Case& c : cases) {
        // The prefs have to start empty for each case: the last one expects levels/t_key to be
        // unwritten although earlier cases wrote it. They are opened before the scene is built
        // because building reads them.
        OpenPrefs();
        auto set = BuildScene();
        c.command(*set);
        const LevelImages::Image& lamp = *set->FindImage("lamp");
        const LevelImages::Image& key = *set->FindImage("key");
        EXPECT_EQ(lamp.visible, c.look.lampVisible) << c.what;
        EXPECT_EQ(lamp.alpha, c.look.lampAlpha) << c.what;
        EXPECT_EQ(key.visible, c.look.keyVisible) << c.what;
        EXPECT_EQ(key.alpha, c.look.keyAlpha) << c.what;
        // (105, 105) is the middle of the 10 x 10 sector, so the answer depends on the enabled
        // flag and not on an edge.
        EXPECT_EQ(set->IsPointInSector(105, 105, "_door"), c.look.doorEnabled) << c.what;
        for (const auto& pref : c.prefs) EXPECT_EQ(Pref(pref.first), pref.second) << c.what << ": " << pref.first;
    }
    EXPECT_TRUE(LogHas("LevelImages: Image not found: \"ghost\"")) << LogText();
}

TEST_F(LevelImagesCommandsTest, FastCommandOverridesAFadeOfTheSameUpdate) {
    auto set = BuildScene();
    set->actionImageShow("key", true);
    set->actionImageShowFast("key", false);
    EXPECT_EQ(set->FindImage("key")->alpha, 0.0f);
    set->actionImageShow("lamp", false);
    set->actionImageShowFast("lamp", true);
    // A fade out left over from the first command would start to lower lamp's alpha in this
    // update. It stays at 1, and the pref holds the value of the later command.
    set->Update();
    EXPECT_EQ(set->FindImage("lamp")->alpha, 1.0f);
    EXPECT_EQ(Pref("levels/t_lamp"), 1);
}

TEST_F(LevelImagesCommandsTest, VisibleFlagAnswersBeforeTheFadeEnds) {
    auto set = BuildScene();
    set->actionImageShow("key", true);
    // Scripts get the flag and not the alpha, so they see the outcome of a show or hide command at
    // once, while the picture is still fading.
    EXPECT_TRUE(set->logicImageVisible("key"));
    EXPECT_EQ(set->FindImage("key")->alpha, 0.0f) << "still to fade in";
    set->actionImageShow("lamp", false);
    EXPECT_FALSE(set->logicImageVisible("lamp"));
    // A missing picture counts as not visible and is logged, so a misspelt name in a script can be
    // found.
    EXPECT_FALSE(set->logicImageVisible("ghost"));
    EXPECT_TRUE(LogHas("LevelImages: Image not found: \"ghost\"")) << LogText();
}

TEST_F(LevelImagesCommandsTest, AnotherScenePicksUpItsFlagsWhenItIsBuilt) {
    auto scene34 = BuildScene();
    // Both flags are stored before levels/11 has any pictures or a set of its own.
    scene34->actionImageShowLevel("11", "lamp", true);
    scene34->actionSectorEnableLevel("11", "_gate", false);
    Picture("lamp", 4, 4, 0xFF808080u, "levels/11");
    Picture("_gate", 4, 4, 0xFF808080u, "levels/11");
    // The script says the opposite of each stored flag, lamp hidden and _gate enabled, so the
    // checks below show that the stored flag wins over the script's value.
    auto scene11 = Build(R"(
        addImage("lamp", 0, 0, false)
        addImage("_gate", 0, 0, true)
    )",
                         "", "levels/11");
    EXPECT_TRUE(scene11->FindImage("lamp")->visible);
    EXPECT_EQ(scene11->FindImage("lamp")->alpha, 1.0f) << "shown from the start";
    EXPECT_FALSE(scene11->IsPointInSector(2, 2, "_gate"));
}

TEST_F(LevelImagesCommandsTest, RopeCommandsShareOneRopeWorldMadeByTheFirst) {
    auto set = BuildScene();
    EXPECT_EQ(set->ropes, nullptr);
    set->actionRopeAdd(100, 100, 200, 100);
    ASSERT_NE(set->ropes, nullptr);
    const Brassmoor::RopeWorld* world = set->ropes.get();
    // Segments are 10 pixels long and a part left over makes none: the first rope's 100 pixels
    // give 10, and 95 here give 9.
    set->actionRopeVerticalAdd(300, 20, 95);
    EXPECT_EQ(set->ropes.get(), world) << "made once";
    ASSERT_EQ(world->GetRopes().size(), 2u);
    EXPECT_EQ(world->GetRopes()[0].segments.size(), 10u);
    EXPECT_TRUE(world->GetRopes()[1].vertical);
    EXPECT_EQ(world->GetRopes()[1].segments.size(), 9u);
}

// A pointer sweeping to and fro along a long rope keeps brushing its segments. Pushed segments once flew faster
// than any hinge could hold them and the rope tore: its neighbours ended up to 118 pixels apart.
TEST_F(LevelImagesCommandsTest, ARopeBrushedForManyFramesStaysWhole) {
    auto set = BuildScene();
    set->actionRopeAdd(200, 300, 800, 300);
    ASSERT_NE(set->ropes, nullptr);
    // The reference points into the rope world's own list, so the test adds no further rope while
    // it is in use.
    const std::vector<b2Body*>& segments = set->ropes->GetRopes().at(0).segments;
    // 600 pixels give 60 segments. The index sum below also needs more than 2, as it divides by
    // the size less 2.
    ASSERT_EQ(segments.size(), 60u);
    float widest = 0.0f;
    for (int frame = 0; frame < 400; ++frame) {
        // Three moves a frame, each just above or below a segment where it is now.
        for (int k = 0; k < 3; ++k) {
            // The remainder by 58 plus 1 gives 1 to 58, which leaves out both end segments. Frame
            // 0 brushes 1, 20 and 39, and frame 1 moves on by 7 to 8, 27 and 46.
            const std::size_t i = 1 + static_cast<std::size_t>(frame * 7 + k * 19) % (segments.size() - 2);
            const TS50::TVec2 at = Brassmoor::RopeWorld::SegmentPosition(*segments[i]);
            // Even frames point 3 pixels above the segment and odd ones 3 below, so the pushes
            // alternate in direction and can build up a swing.
            set->MouseMove(static_cast<int>(std::lround(at.x)),
                           static_cast<int>(std::lround(at.y)) + (frame % 2 ? 3 : -3));
        }
        set->Update();
        for (std::size_t i = 1; i < segments.size(); ++i) {
            const TS50::TVec2 a = Brassmoor::RopeWorld::SegmentPosition(*segments[i - 1]);
            const TS50::TVec2 b = Brassmoor::RopeWorld::SegmentPosition(*segments[i]);
            // The largest gap is kept over all 400 frames, so a rope that tears and closes again
            // is still caught.
            widest = std::max(widest, std::hypot(b.x - a.x, b.y - a.y));
        }
    }
    // The limit allows 2 pixels of stretch over the resting distance of 10.
    EXPECT_LT(widest, 12.0f) << "neighbouring segments rest 10 pixels apart";
}

}  // namespace
}  // namespace game_test
