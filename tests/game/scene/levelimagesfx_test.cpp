/*
 * Checks how a picture set keeps its effect entries: adding them from fx.lua or by action, the
 * limit on their number, deletion by name, and where a draw puts them. Nothing is rendered; the
 * tests call DrawFx and read back the sprite's transform, its particle offset and its script's
 * gActive. The scripts set gActive to 7, so a 7 means that the set has not switched the effect,
 * while 1 and 0 are its on and off.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/script/script.h"
#include "game/effects/fxsprite.h"
#include "game/scene/levelimages.h"
#include "tests/game/scene/levelimagestest.h"

namespace game_test {
namespace {

using Brassmoor::LevelImages;
using Brassmoor::TFxSprite;
using TS50::TVec2;

// An effect script that only records its switch.
constexpr const char* kQuiet = "gActive = 7\n";

// The effect entries of picture sets, placed without a renderer (nothing is drawn).
class LevelImagesFxTest : public LevelImagesTest {
protected:
    void SetUp() override {
        LevelImagesTest::SetUp();
        for (const char* name : {"fx/smoke.lua", "fx/rose.lua", "fx/sparks.lua"}) Put(name, kQuiet);
    }

    // Asks the effect's own script for gActive: the chunk leaves one result on the script's stack
    // and PopNumber takes it off again.
    static double Active(TFxSprite& sprite) {
        TS50::TScript* script = sprite.GetParticleSystem().GetScript();
        EXPECT_TRUE(script->DoLuaString("return gActive", -1, 1));
        return script->PopNumber();
    }
    // The sprite's own place, from the translation row of its transform. Origin below reads the
    // separate shift given to the particles; a plain effect moves only that shift, a bound one
    // uses both.
    static TVec2 Position(const TFxSprite& sprite) {
        return TVec2(sprite.spec.transform.m[2].x, sprite.spec.transform.m[2].y);
    }
    static TVec2 Origin(const TFxSprite& sprite) { return TVec2(sprite.particleOffset.x, sprite.particleOffset.y); }
    static std::vector<std::string> Names(const LevelImages& set) {
        std::vector<std::string> names;
        for (const LevelImages::Fx& fx : set.GetEffects()) names.emplace_back(fx.name.CStr());
        return names;
    }
};

TEST_F(LevelImagesFxTest, EveryEntryRunsItsEffectScriptFromTheFxFolder) {
    auto set = Build("", R"(
        addFx("smoke", 10, 20)
        addFlower("rose", 30, 40)
        addAnimationFx("sparks", "door", "hinge")
    )");
    set->actionFxAdd("smoke", 1, 2);
    const std::vector<LevelImages::Fx>& fx = set->GetEffects();
    ASSERT_EQ(fx.size(), 4u);
    // Entries stand in script order with the one added later by action at the end, so they can be
    // compared by index.
    const char* scripts[] = {"fx/smoke.lua", "fx/rose.lua", "fx/sparks.lua", "fx/smoke.lua"};
    for (std::size_t i = 0; i < fx.size(); ++i) {
        ASSERT_TRUE(fx[i].sprite) << i;
        EXPECT_STREQ(fx[i].sprite->GetSpecPath().CStr(), scripts[i]);
        EXPECT_EQ(fx[i].sprite->GetOrder(), 1) << "effects are made at draw index 1";
    }
    EXPECT_NE(fx[0].sprite, fx[3].sprite) << "a name added twice makes two effects";
}

TEST_F(LevelImagesFxTest, AScenesDataAddsAtMostTheMostEffectsWithOneLine) {
    // Smokes and flowers alternate, so the limit of 128 is reached with 64 of each and a flower
    // comes last.
    auto set = Build("", "for i = 1, 100000 do addFx('smoke', i, 0) addFlower('rose', i, 0) end");
    EXPECT_EQ(set->GetEffects().size(), LevelImages::kMostEffects);
    set->actionAnimationFxAdd("sparks", "door", "hinge");
    EXPECT_EQ(set->GetEffects().size(), LevelImages::kMostEffects);
    const std::string full = "more than 128 effects; the rest are not added";
    EXPECT_TRUE(LogHas(full)) << LogText();
    EXPECT_EQ(LogText().find(full), LogText().rfind(full)) << "logged once";
    // Deleting one smoke makes room for one entry. The last entry was a flower, which has no name,
    // so a smoke at the back shows that the new one was added.
    set->actionFxDel("smoke");
    set->actionFxAdd("smoke", 1, 2);
    EXPECT_EQ(set->GetEffects().back().name, TS50::TString("smoke"));
}

TEST_F(LevelImagesFxTest, FlowerStartsOnceTheOffsetIsWithinTenPixelsAndThenStays) {
    auto set = Build("", "addFlower(\"rose\", 30, 40)");
    // What counts is the length of the offset, not each axis: (8, 7) is about 10.6 long and still
    // too far, while (6, 8) is exactly 10 and starts the flower. The last step moves the scene
    // away again.
    const struct {
        TVec2 offset;
        bool active;
    } steps[] = {{TVec2(-1024, 0), false}, {TVec2(8, 7), false}, {TVec2(6, 8), true}, {TVec2(-1024, 0), true}};
    for (const auto& step : steps) {
        set->offset = step.offset;
        set->DrawFx();
        EXPECT_EQ(set->GetEffects()[0].active, step.active) << step.offset.x << ", " << step.offset.y;
    }
    const LevelImages::Fx& rose = set->GetEffects()[0];
    EXPECT_FLOAT_EQ(Origin(*rose.sprite).x, -1024 + 30.0f) << "placed from the draw after it started";
    EXPECT_FLOAT_EQ(Origin(*rose.sprite).y, 40.0f);
}

TEST_F(LevelImagesFxTest, PlainEffectIsPlacedAtItsPointPlusTheOffset) {
    auto set = Build("", "addFx(\"smoke\", 10.5, 20)");
    // Point and offset are added into the particle offset: 10.5 + 100 = 110.5 and 20 - 5 = 15.
    set->offset = TVec2(100, -5);
    set->DrawFx();
    const TFxSprite& smoke = *set->GetEffects()[0].sprite;
    EXPECT_FLOAT_EQ(Origin(smoke).x, 110.5f);
    EXPECT_FLOAT_EQ(Origin(smoke).y, 15.0f);
    EXPECT_FLOAT_EQ(smoke.particleOffset.z, 1.0f);
    EXPECT_FLOAT_EQ(Position(smoke).x, 0.0f) << "the sprite itself stays where it is";
}

TEST_F(LevelImagesFxTest, DeleteRemovesTheFirstEntryOfTheNameAndReleasesItsEffect) {
    auto set = Build("", R"(
        addFx("smoke", 1, 1)
        addFlower("rose", 2, 2)
        addFx("sparks", 3, 3)
        addFx("smoke", 4, 4)
        addFlower("rose", 5, 5)
    )");
    // Held weakly so that the test does not keep the sprite alive; it expires only once the set
    // has given up the last reference.
    std::weak_ptr<TFxSprite> firstSmoke = set->GetEffects()[0].sprite;
    // The steps build on one another: each works on the list that the one before left.
    const struct {
        const char* name;
        std::vector<std::string> left;
    } steps[] = {
        {"smoke", {"", "sparks", "smoke", ""}},
        {"", {"sparks", "smoke", ""}},  // flowers have no name
        {"ghost", {"sparks", "smoke", ""}},
        {"sparks", {"smoke", ""}},
    };
    for (const auto& step : steps) {
        set->actionFxDel(step.name);
        EXPECT_EQ(Names(*set), step.left) << step.name;
    }
    EXPECT_TRUE(firstSmoke.expired());
    EXPECT_FLOAT_EQ(set->GetEffects()[0].pos.x, 4.0f) << "the later smoke stays";
}

TEST_F(LevelImagesFxTest, BoundEffectFollowsItsLayerAndIsSwitchedByTheLayersAlpha) {
    Put("levels/t/door.ani", R"(
        addLayer("frame", false, 0)
        addLayer("hinge", false, 0)
        addKeyPos(0, 100, 50)
        addKeyPos(1000, 300, 50)
        addKeyColor(0, 1, 1, 1, 0.9)
        addKeyColor(100, 1, 1, 1, 0.89)
    )");
    auto set = Build("", "addAnimationFx(\"sparks\", \"door\", \"hinge\")");
    set->offset = TVec2(-3, 4);
    set->actionAnimationAdd("door");
    // The layer goes from x 100 to 300 in 1000 ms, so it is at 120 after 100 ms and at 200 after
    // 500 ms. Alpha 0.9 still switches the effect on and 0.89 switches it off; past the last
    // colour key the alpha stays at 0.89.
    const struct {
        int time;
        double active;
        float x;
    } steps[] = {{0, 1, 100}, {100, 0, 120}, {500, 0, 200}};
    const LevelImages::Fx& sparks = set->GetEffects()[0];
    for (const auto& step : steps) {
        set->FindAnimation("door")->time = step.time;
        set->DrawFx();
        EXPECT_EQ(sparks.layerIndex, 1);
        EXPECT_EQ(Active(*sparks.sprite), step.active) << step.time;
        EXPECT_FLOAT_EQ(Position(*sparks.sprite).x, step.x) << step.time;
        EXPECT_FLOAT_EQ(Position(*sparks.sprite).y, 50.0f);
        EXPECT_FLOAT_EQ(Origin(*sparks.sprite).x, -3.0f) << "the particles are moved by the offset only";
        EXPECT_FLOAT_EQ(Origin(*sparks.sprite).y, 4.0f);
    }
}

TEST_F(LevelImagesFxTest, BoundEffectOfAStoppedAnimationStaysAtTheOffsetAndKeepsItsSwitch) {
    // The layer's alpha is 0, which would switch the effect off if the layer were consulted, so a
    // gActive still at 7 shows that it was not.
    Put("levels/t/door.ani", "addLayer('hinge', false, 0) addKeyPos(0, 100, 50) addKeyColor(0, 1, 1, 1, 0)");
    auto set = Build("", "addAnimationFx(\"sparks\", \"door\", \"hinge\")");
    const LevelImages::Fx& sparks = set->GetEffects()[0];
    set->offset = TVec2(7, 9);
    set->DrawFx();
    EXPECT_FLOAT_EQ(Origin(*sparks.sprite).x, 0.0f) << "skipped while the animation is not loaded";
    EXPECT_EQ(sparks.layerIndex, -1);

    set->LoadAnimation("door");
    set->DrawFx();
    EXPECT_FLOAT_EQ(Origin(*sparks.sprite).x, 7.0f);
    EXPECT_FLOAT_EQ(Origin(*sparks.sprite).y, 9.0f);
    EXPECT_EQ(Active(*sparks.sprite), 7) << "the switch is left alone";
    EXPECT_EQ(sparks.layerIndex, -1) << "the layer is looked up once the animation plays";
}

TEST_F(LevelImagesFxTest, BoundEffectWhoseLayerIsMissingIsLoggedOnceAndLeftAlone) {
    Put("levels/t/door.ani", "addLayer('frame', false, 0) addKeyPos(0, 100, 50)");
    auto set = Build("", "addAnimationFx(\"sparks\", \"door\", \"hinge\")");
    set->actionAnimationAdd("door");
    // The second draw would repeat the message if the failed lookup were not remembered.
    set->DrawFx();
    set->DrawFx();
    const std::string line = "LevelImages: effect \"sparks\" in levels/t: animation \"door\" has no layer \"hinge\"";
    const std::string log = LogText();
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once";
    const TFxSprite& sparks = *set->GetEffects()[0].sprite;
    EXPECT_EQ(Active(*set->GetEffects()[0].sprite), 7);
    EXPECT_FLOAT_EQ(Position(sparks).x, 0.0f);
}

TEST_F(LevelImagesFxTest, EffectWithAMissingScriptIsLoggedAndKeptHarmless) {
    // Both kinds of entry are kept though their script does not load, so drawing and deleting must
    // cope with such a sprite.
    auto set = Build("", "addFx(\"ghost\", 5, 5) addFlower(\"ghost\", 1, 1)");
    EXPECT_TRUE(LogHas("TFxSprite: effect script fx/ghost.lua could not be loaded")) << LogText();
    ASSERT_EQ(set->GetEffects().size(), 2u);
    set->DrawFx();
    set->DrawFx();
    set->actionFxDel("ghost");
    EXPECT_EQ(Names(*set), std::vector<std::string>{""});
}

}  // namespace
}  // namespace game_test
