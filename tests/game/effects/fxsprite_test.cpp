/*
 * Runs effect sprites from small Lua scripts under a clock that the tests move by hand. A sprite
 * whose script loads enrols in an animation task, and a run of that task calls the script's Update
 * in fixed steps for the time that passed. Effects stand still until they have been drawn, so the
 * tests draw first and then advance the time. A script makes child effects through CreateFx, and
 * these belong to the program-wide task, which is why the fixture steps two tasks. Further tests
 * cover failing scripts and the limits on Lua work, on living children and on nesting.
 */
#include "game/effects/fxsprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/base/clock.h"
#include "core/base/settings.h"
#include "core/render/drawspec.h"
#include "core/script/script.h"
#include "tests/core/script/luareach.h"
#include "tests/support/game/gamedatatest.h"

namespace Brassmoor {
namespace fxsprite_test {

using namespace TS50;

// A global, because the engine takes its time source as a plain function, which cannot reach a
// fixture's members.
std::uint32_t gNow = 0;
std::uint32_t TestNow() { return gNow; }

// Counts the updates its effect gets.
constexpr const char* kTicker = "gTicks = 0\nfunction Update(seconds) gTicks = gTicks + 1 end\n";

// Effects in in-memory files under the engine time of the test, which only the test advances. Each test has an
// animation task of its own; child effects go to the program-wide one, as in the game.
class FxSpriteTest : public game_test::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        previousTime_ = SetEngineTimeSource(&TestNow);
        gNow = 100000;
        // Made after the time source and the start time are set, so that the task does not meet a
        // jump from real time to test time.
        task_ = std::make_unique<TFxSpriteAnimTask>();
        // Brings the program-wide task, which outlives tests, to the test's time.
        GetFxAnimTask()->Step();
    }
    void TearDown() override {
        // The effects are locals of the test bodies and so are already gone when their task is
        // destroyed here.
        task_.reset();
        SetEngineTimeSource(previousTime_);
        GameDataTest::TearDown();
    }

    // Both tasks run once, ms later.
    void Advance(std::uint32_t ms) {
        // Time moves before either task runs, so both see the same moment.
        gNow += ms;
        task_->Step();
        GetFxAnimTask()->Step();
    }
    static void Draw(TSprite& sprite) { sprite.Draw(TDrawSpec(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0), -1); }
    // Runs a one-line chunk that returns the global and pops the number again, so repeated calls
    // leave nothing on the script's stack.
    static double Global(TFxSprite& sprite, const char* name) {
        TScript* script = sprite.GetParticleSystem().GetScript();
        EXPECT_TRUE(script->DoLuaString(TString::Format("return %s", name), -1, 1)) << name;
        return script->PopNumber();
    }
    // Gives null for several children as well as for none, so a duplicate child fails a test just
    // as a missing one does.
    static TFxSprite* OnlyChild(TSprite& sprite) {
        return sprite.GetChildren().size() == 1 ? CheckedCast<TFxSprite>(sprite.GetChildren()[0].get()) : nullptr;
    }

    std::unique_ptr<TFxSpriteAnimTask> task_;

private:
    TTimeSource previousTime_ = nullptr;
};

TEST_F(FxSpriteTest, EffectAdvancesOnlyOnceDrawnInWholeTwelveMsStepsOfAtMostFourARun) {
    Put("fx/tick.lua", kTicker);
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "fx/tick.lua", task_.get());
    ASSERT_EQ(task_->GetCount(), 1u);
    // This time is not made up after the first draw: with it, the first run below would have 72 ms
    // and do four steps instead of three.
    Advance(36);
    EXPECT_EQ(Global(*fx, "gTicks"), 0) << "an effect never drawn stands still";

    Draw(*fx);
    // 100 ms would hold eight steps but is cut to four. What a run leaves over is dropped: 30 ms
    // gives two steps and 6 ms spare, and the next 6 ms still give none, although both together
    // would fill a step.
    const struct {
        std::uint32_t ms;
        int steps;
    } runs[] = {{36, 3}, {100, 4}, {30, 2}, {6, 0}, {12, 1}};
    for (const auto& run : runs) {
        const double before = Global(*fx, "gTicks");
        Advance(run.ms);
        EXPECT_EQ(Global(*fx, "gTicks") - before, run.steps) << run.ms << " ms";
    }
}

TEST_F(FxSpriteTest, CreateFxMakesAChildFromTheParentsFolderThatMovesWithIt) {
    // The child is named without a folder and is looked up beside its parent, which makes it
    // "fx/kid.lua".
    Put("fx/spark.lua", "CreateFx{x = 10, y = 0, layer = 2, spec = 'kid.lua'}");
    Put("fx/kid.lua", kTicker);
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "fx/spark.lua", task_.get());
    EXPECT_STREQ(fx->GetSpecFolder().CStr(), "fx");
    TFxSprite* kid = OnlyChild(*fx);
    ASSERT_NE(kid, nullptr);
    EXPECT_STREQ(kid->GetSpecPath().CStr(), "fx/kid.lua");
    EXPECT_EQ(kid->GetOrder(), 2);
    // Two places show that the offset is applied anew at a draw and not fixed when the child is
    // made: x is 110 first and 310 after the move.
    for (const TVec2& at : {TVec2(100.0f, 50.0f), TVec2(300.0f, 20.0f)}) {
        fx->spec.transform.m[2] = TVec3(at.x, at.y, 1.0f);
        Draw(*fx);
        EXPECT_FLOAT_EQ(kid->GetLocus().x, at.x + 10.0f);
        EXPECT_FLOAT_EQ(kid->GetLocus().y, at.y);
    }
}

TEST_F(FxSpriteTest, DUpIsTheWayTheSpritesTopFacesOnTheTarget) {
    const float quarter = static_cast<float>(std::acos(0.0));
    // The y axis points down on the target, so an unturned sprite's up is (0, -1), and a quarter
    // turn takes it to (1, 0).
    const struct {
        float angle;
        TVec2 up;
    } cases[] = {{0.0f, TVec2(0, -1)}, {quarter, TVec2(1, 0)}, {2 * quarter, TVec2(0, 1)}, {-quarter, TVec2(-1, 0)}};
    for (const auto& c : cases) {
        std::shared_ptr<TSprite> parent = TSprite::Create(0);
        parent->spec.transform.Rotate(c.angle);
        std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "", task_.get());
        parent->AddChild(fx);
        // The effect itself is not turned; it takes the turn from its parent in this draw, so
        // GetUp is read only afterwards.
        Draw(*parent);
        EXPECT_NEAR(fx->GetUp().x, c.up.x, 1e-5) << c.angle;
        EXPECT_NEAR(fx->GetUp().y, c.up.y, 1e-5) << c.angle;
    }
}

TEST_F(FxSpriteTest, FinishedChildLeavesItsParentOnTheNextRun) {
    Put("fx/host.lua", "CreateFx{spec = 'brief.lua'}");
    Put("fx/brief.lua", "function Update(seconds) Done() end");
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "fx/host.lua", task_.get());
    ASSERT_NE(OnlyChild(*fx), nullptr);
    // Drawing the parent draws the child too. Without this the child would stand still and never
    // reach its Done call.
    Draw(*fx);
    Advance(12);
    // The run in which the script calls Done only marks the child as finished; it is still in the
    // tree until the next run.
    EXPECT_TRUE(OnlyChild(*fx)->GetParticleSystem().IsDone());
    Advance(12);
    EXPECT_TRUE(fx->GetChildren().empty());
}

// The script can write anything to gParent; the child still belongs to the effect whose script made it.
TEST_F(FxSpriteTest, CreateFxKeepsToItsOwnEffectWhateverTheScriptDidToGParent) {
    Put("fx/kid.lua", kTicker);
    // The empty entry is the untouched case. The others overwrite gParent before CreateFx is
    // called, so a CreateFx that relied on the global would find no sprite there.
    const char* const changes[] = {"", "gParent = nil", "gParent = 42", "gParent = {}", "gParent = 'fx'"};
    int n = 0;
    for (const char* change : changes) {
        const std::string name = "fx/parent" + std::to_string(n++) + ".lua";
        Put(name, std::string(change) + "\nCreateFx{spec = 'kid.lua'}");
        std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, name.c_str(), task_.get());
        EXPECT_NE(OnlyChild(*fx), nullptr) << change;
    }
}

// Named without a folder, an effect is found under "fx/", and so are the effects it makes.
TEST_F(FxSpriteTest, EffectNamedWithoutAFolderAndItsChildrenAreFoundUnderFx) {
    Put("fx/lone.lua", "CreateFx{spec = 'kid.lua'}");
    Put("fx/kid.lua", kTicker);
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "lone.lua", task_.get());
    // The path stays as it was given, without "fx/", and the folder stays empty. The child's name
    // therefore gets no folder either and is found by the same rule.
    EXPECT_STREQ(fx->GetSpecPath().CStr(), "lone.lua");
    EXPECT_TRUE(fx->GetSpecFolder().IsEmpty());
    TFxSprite* kid = OnlyChild(*fx);
    ASSERT_NE(kid, nullptr);
    EXPECT_STREQ(kid->GetSpecPath().CStr(), "kid.lua");
}

TEST_F(FxSpriteTest, BadEffectScriptsAreLoggedAndGiveASafeSprite) {
    const struct {
        const char* name;
        const char* source;  // null: no such file
        const char* logged;
        bool enrolled;
    } cases[] = {
        {"fx/missing.lua", nullptr, "TFxSprite: effect script fx/missing.lua could not be loaded", false},
        {"fx/broken.lua", "function Update(", "TFxSprite: effect script fx/broken.lua could not be loaded", false},
        {"fx/notlua.txt", "gTicks = 0", "TFxSprite: effect script fx/notlua.txt could not be loaded", false},
        {"fx/throws.lua", "error('no sparks today')", "no sparks today", true},
        {"fx/badcall.lua", "CreateFx(7)", "the argument is not a table", true},
        {"fx/nokid.lua", "CreateFx{spec = 'absent.lua'}", "TFxSprite: effect script fx/absent.lua could not be loaded",
         true},
    };
    for (const auto& c : cases) {
        if (c.source) Put(c.name, c.source);
        const std::size_t before = task_->GetCount();
        std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, c.name, task_.get());
        ASSERT_NE(fx, nullptr) << c.name;
        EXPECT_EQ(task_->GetCount() - before, c.enrolled ? 1u : 0u) << c.name;
        EXPECT_EQ(fx->GetSpecPath().IsNotEmpty(), c.enrolled) << c.name;
        EXPECT_TRUE(LogHas(c.logged)) << c.name << "\n" << LogText();
        // Even a sprite without a script must get through a draw and a step.
        Draw(*fx);
        Advance(12);
    }
}

// A runaway effect program is stopped in that run with one line. Stopped while loading, the effect goes on ticking
// on its next steps; an Update that was stopped is run no more, so that it costs its budget once, not every step.
TEST_F(FxSpriteTest, ARunawayEffectProgramIsStoppedOnceAndAStoppedUpdateRunsNoMore) {
    SetSetting("luainstructions", "1000000");
    // The setting counts megabytes: 16 appears in the log line below as 16384 KB.
    SetSetting("luamemory", "16");
    const struct {
        const char* name;
        const char* runaway;
        const char* line;
    } cases[] = {
        {"fx/spin.lua", "while true do end", "ran past its budget of 1000000 Lua instructions; it was stopped"},
        {"fx/grow.lua", "local s = 'xx' while true do s = s .. s end",
         "needed more than its budget of 16384 KB of Lua memory; it was stopped"},
    };
    for (const auto& c : cases) {
        // While loading, the runaway code follows the ticker's definitions, so Update already
        // exists when the script is stopped. In the other variant a new Update replaces the
        // ticker's and runs away on its second call.
        for (const bool whileLoading : {true, false}) {
            const std::string name = std::string(c.name) + (whileLoading ? "" : ".update");
            const std::string code = whileLoading ? std::string(kTicker) + c.runaway
                                                  : std::string(kTicker) +
                                                        "function Update() gTicks = gTicks + 1 if gTicks == 2 then " +
                                                        c.runaway + " end end";
            Put(name + ".lua", code);
            std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, TString((name + ".lua").c_str()), task_.get());
            Draw(*fx);
            // One run does at most four steps, so eight need two runs of 48 ms. The runaway Update
            // raises gTicks before it loops, so the count stays at 2 once it is dropped.
            Advance(48);
            Advance(48);
            EXPECT_EQ(Global(*fx, "gTicks"), whileLoading ? 8 : 2) << name;
            EXPECT_EQ(fx->GetParticleSystem().IsUpdateDropped(), !whileLoading) << name;
            const std::string line = "Lua: " + name + ".lua " + c.line;
            const std::string log = LogText();
            EXPECT_NE(log.find(line), std::string::npos) << name << "\n" << log;
            // The first and the last match are the same, so the line was logged once, although
            // more steps followed.
            EXPECT_EQ(log.find(line), log.rfind(line)) << name;
            const std::string dropped = "the Update of " + name + ".lua was stopped; the effect runs it no more";
            EXPECT_EQ(log.find(dropped) != std::string::npos, !whileLoading) << name;
            EXPECT_EQ(log.find(dropped), log.rfind(dropped)) << name;
        }
    }
    SetSetting("luainstructions", "");
    SetSetting("luamemory", "");
}

TEST_F(FxSpriteTest, EffectScriptsMakeAtMostTheMostChildEffectsThatLiveAtOnce) {
    // Asks for far more children in one Update than the limit allows; 24 ms make two such calls,
    // and still only one log line may appear.
    Put("fx/swarm.lua", "function Update() for i = 1, 1000 do CreateFx{spec = 'kid.lua'} end end");
    Put("fx/kid.lua", kTicker);
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "fx/swarm.lua", task_.get());
    Draw(*fx);
    Advance(24);
    EXPECT_EQ(fx->GetChildren().size(), 256u);
    const std::string full = "CreateFx (effect fx/swarm.lua): 256 effects made by effect scripts live";
    EXPECT_TRUE(LogHas(full)) << LogText();
    EXPECT_EQ(LogText().find(full), LogText().rfind(full)) << "logged once";
    // Destroying the effect destroys its children, which must free their places in the
    // program-wide count.
    fx.reset();
    Put("fx/one.lua", "CreateFx{spec = 'kid.lua'}");
    std::shared_ptr<TFxSprite> other = CreateFxSprite(1, "fx/one.lua", task_.get());
    EXPECT_NE(OnlyChild(*other), nullptr) << "the children of the gone effect no longer count";
}

TEST_F(FxSpriteTest, EffectThatMakesItselfWhileLoadingStopsNestingWithALogLine) {
    Put("fx/loop.lua", "CreateFx{spec = 'loop.lua'}");
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "fx/loop.lua", task_.get());
    int depth = 0;
    // Follows the first child down from the outermost effect, counting one for each level below
    // it.
    for (TSprite* s = fx.get(); !s->GetChildren().empty(); s = s->GetChildren()[0].get()) ++depth;
    EXPECT_GE(depth, 1);
    EXPECT_LE(depth, 8);
    EXPECT_TRUE(LogHas("nest deeper than 8")) << LogText();
}

TEST_F(FxSpriteTest, SpriteMadeWithoutAScriptLoadsOneLaterAndCanMakeChildren) {
    Put("fx/spark.lua", "CreateFx{x = 10, spec = 'kid.lua'}");
    Put("fx/kid.lua", kTicker);
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "", task_.get());
    // With no script there is nothing to step, so the sprite joins the task only when LoadSpec
    // succeeds.
    EXPECT_EQ(task_->GetCount(), 0u);
    // Reads the global as a raw pointer, which is null if it holds no userdata, and pops it to
    // keep the Lua stack level.
    auto gParent = [&] {
        lua_State* L = fx->GetParticleSystem().GetScript()->GetOwnLuaState();
        lua_getglobal(L, "gParent");
        const void* value = lua_touserdata(L, -1);
        lua_pop(L, 1);
        return value;
    };
    EXPECT_EQ(gParent(), fx.get());
    // A restart makes the effect's Lua side anew; CreateFx and gParent come with it.
    ASSERT_TRUE(fx->LoadSpec(task_.get(), "fx/spark.lua", true));
    EXPECT_EQ(task_->GetCount(), 1u);
    EXPECT_EQ(gParent(), fx.get());
    EXPECT_NE(OnlyChild(*fx), nullptr);
}

// An effect's Lua reaches the particle state's libraries and natives and the game's CreateFx, nothing else.
TEST_F(FxSpriteTest, AnEffectReachesTheParticleStateAndCreateFxOnly) {
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "", task_.get());
    // The two lists must match in both directions for the difference to be empty, so a newly
    // exposed function has to be added to the expected names.
    EXPECT_EQ(script_test::ReachDifference(
                  script_test::ReachablePaths(fx->GetParticleSystem().GetScript()->GetOwnLuaState()),
                  std::string(script_test::kScriptStateReach) + " " + script_test::kParticleStateReach + " CreateFx"),
              "");
}

}  // namespace fxsprite_test
}  // namespace Brassmoor
