#include "game/gamewindow/scenechange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/scenename.h"
#include "game/scene/world/sky.h"
#include "tests/core/base/fake_time.h"
#include "tests/game/scene/levelimagestest.h"
#include "tests/support/game/recordinglevelhost.h"

namespace game_test {
namespace {

using Brassmoor::SceneChange;
using ChangePhase = SceneChange::Phase;

// A change on its own, its window played by a host that writes down what the change asks of it, over scenes of
// in-memory files: each has the picture lamp, and a start that may ask for another change. The scenes' logics
// have a game window that notes in which phase of the change their requests came.
class SceneChangeTest : public LevelImagesTest {
protected:
    // The window's part: each call written down as "<what> <scene>".
    class Host : public SceneChange::Host {
    public:
        explicit Host(SceneChangeTest& test) : mTest(test) {}
        void SwitchAmbient(const TS50::TString& level) override { calls.push_back("ambient " + Text(level)); }
        std::unique_ptr<Brassmoor::LevelLogic> MakeLogic(const TS50::TString& level, Brassmoor::LevelImages& images,
                                                         bool startLater) override {
            calls.push_back("logic " + Text(level));
            return std::make_unique<Brassmoor::LevelLogic>(
                Brassmoor::LevelFolder(level), images, &mTest.window_, nullptr, *mTest.prefs_, nullptr,
                startLater ? Brassmoor::LevelLogic::StartWhen::kLater : Brassmoor::LevelLogic::StartWhen::kNow);
        }
        void SceneDecided(const TS50::TString& level) override { calls.push_back("decided " + Text(level)); }
        void FinishLogic(Brassmoor::LevelLogic& logic) override {
            calls.push_back("finish");
            logic.Finish();
        }
        void CommitProgress() override { calls.push_back("commit"); }

        std::vector<std::string> calls;

    private:
        static std::string Text(const TS50::TString& text) { return text.CStr(); }
        SceneChangeTest& mTest;
    };

    // The scenes' game window: a change asked for notes the phase it came in.
    class Window : public RecordingLevelHost {
    public:
        void actionChangeLevel(TS50::TString level, int dx, int dy) override {
            RecordingLevelHost::actionChangeLevel(level, dx, dy);
            if (change) phases.push_back(change->GetPhase());
        }
        const SceneChange* change = nullptr;
        std::vector<ChangePhase> phases;
    };

    void SetUp() override {
        LevelImagesTest::SetUp();
        for (const char* scene : {"12", "13"}) Scene(scene, "");
        sky_ = std::make_unique<Brassmoor::Sky>(*prefs_);
        change_ = std::make_unique<SceneChange>(host_, current_, *sky_);
        window_.change = change_.get();
    }
    void TearDown() override {
        Clear();
        change_.reset();
        sky_.reset();
        LevelImagesTest::TearDown();
    }
    // No change and no scene, as before the window's first: each logic before its pictures.
    void Clear() {
        change_->Drop();
        current_.logic.reset();
        current_.images.reset();
        current_.spark.reset();
    }

    void Scene(const std::string& name, const std::string& start) {
        const std::string dir = "levels/" + name;
        Picture("lamp", 20, 20, 0xFF808080u, dir);
        Put(dir + "/images.lua", "addImage(\"lamp\", 100, 100, true)\n");
        Put(dir + "/start.lua", start);
        Put(dir + "/logic.lua", "");
    }
    // Ticks of 20 ms while the phase stays; how many.
    int TickWhile(ChangePhase phase, int most = 500) {
        int ticks = 0;
        for (; ticks < most && change_->GetPhase() == phase; ++ticks) Tick(20);
        return ticks;
    }
    // A tick that says ms have passed (the engine time moves by no less than 0).
    void Tick(int ms) {
        time_.Advance(static_cast<std::uint32_t>(std::max(ms, 0)));
        change_->Tick(ms);
    }
    // The window's first scene, built and current.
    void Arrived(const char* level) {
        change_->Arrive(level);
        TickWhile(ChangePhase::kBuilding);
        ASSERT_EQ(change_->GetPhase(), ChangePhase::kIdle);
        ASSERT_NE(current_.images, nullptr);
        host_.calls.clear();
    }
    std::string CurrentDir() const { return current_.images ? current_.images->GetDir().CStr() : ""; }

    TS50::TFakeEngineTime time_{100000};
    Window window_;
    Host host_{*this};
    Brassmoor::SceneSlots current_;
    std::unique_ptr<Brassmoor::Sky> sky_;
    std::unique_ptr<SceneChange> change_;
};

// A change goes through its phases one way, each moved on by the tick (the change asked for in the draw pass, the
// build a step per tick, the slide by the time): what each step leaves, and what it asked of the window.
TEST_F(SceneChangeTest, EachPhaseIsMovedOnByItsOwnStep) {
    Arrived("12");
    const int slideTicks = static_cast<int>(std::ceil(SceneChange::kSlideEndPhase / SceneChange::kSlideStepMost));
    struct Step {
        const char* what;
        std::function<void()> act;
        ChangePhase phase;
        std::vector<std::string> calls;  // asked of the window by the step
        std::string current;             // the window's scene after it
    };
    const Step steps[] = {
        {"asked: kept for the next tick", [&] { change_->Ask("13", 1024, 0); }, ChangePhase::kAsked, {}, "levels/12"},
        {"the tick decides it", [&] { Tick(20); }, ChangePhase::kBuilding, {"decided 13", "ambient 13"}, "levels/12"},
        {"the build's steps make the logic last and run its start",
         [&] { TickWhile(ChangePhase::kBuilding); },
         ChangePhase::kSliding,
         {"logic 13"},
         "levels/12"},
        {"the slide runs while its phase is short of the end",
         [&] {
             for (int i = 0; i < slideTicks - 1; ++i) Tick(50);
         },
         ChangePhase::kSliding,
         {},
         "levels/12"},
        {"its last step makes the next scene current and finishes the old logic",
         [&] { Tick(50); },
         ChangePhase::kIdle,
         {"finish"},
         "levels/13"},
        {"the first tick at rest commits", [&] { Tick(20); }, ChangePhase::kIdle, {"commit"}, "levels/13"},
        {"a tick at rest asks nothing", [&] { Tick(20); }, ChangePhase::kIdle, {}, "levels/13"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(change_->GetPhase(), step.phase);
        EXPECT_EQ(host_.calls, step.calls);
        EXPECT_EQ(CurrentDir(), step.current);
        host_.calls.clear();
    }
    EXPECT_EQ(change_->GetNext().images, nullptr);
    EXPECT_EQ(change_->GetNext().logic, nullptr);
}

// The slide's phase moves by the tick's time, at most by the step a tick may take, however long the tick.
TEST_F(SceneChangeTest, TheSlideMovesByTheTicksTimeUpToTheMostATickMay) {
    const struct {
        int ms;
        float step;
    } cases[] = {
        {0, 0.0f},
        {10, 10 * SceneChange::kSlideStepPerMs},
        {20, 20 * SceneChange::kSlideStepPerMs},
        {1000, SceneChange::kSlideStepMost},
        {-20, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        Clear();
        Arrived("12");
        change_->Start("13", 1024, 0);
        TickWhile(ChangePhase::kBuilding);
        ASSERT_EQ(change_->GetPhase(), ChangePhase::kSliding);
        const float before = change_->GetSlidePhase();
        Tick(c.ms);
        EXPECT_FLOAT_EQ(change_->GetSlidePhase() - before, c.step);
    }
}

// A drop, for the window's teardown, from every phase leaves no change, no next scene and nothing of the old one.
TEST_F(SceneChangeTest, ADropFromEveryPhaseLeavesNothingOfTheChange) {
    const struct {
        const char* what;
        std::function<void()> reach;
        ChangePhase phase;
        std::vector<std::string> calls;  // asked of the window by the drop
    } cases[] = {
        {"asked", [&] { change_->Ask("13", 0, 768); }, ChangePhase::kAsked, {}},
        {"building", [&] { change_->Start("13", 0, 768); }, ChangePhase::kBuilding, {}},
        {"sliding",
         [&] {
             change_->Start("13", 0, 768);
             TickWhile(ChangePhase::kBuilding);
         },
         ChangePhase::kSliding,
         {}},
        {"at rest with the old scene still going",
         [&] {
             change_->Start("13", 0, 768);
             TickWhile(ChangePhase::kBuilding);
             TickWhile(ChangePhase::kSliding);
         },
         ChangePhase::kIdle,
         {"commit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        Arrived("12");
        c.reach();
        ASSERT_EQ(change_->GetPhase(), c.phase);
        host_.calls.clear();
        change_->Drop();
        EXPECT_EQ(change_->GetPhase(), ChangePhase::kIdle);
        EXPECT_EQ(host_.calls, c.calls);
        EXPECT_EQ(change_->GetNext().images, nullptr);
        EXPECT_EQ(change_->GetNext().logic, nullptr);
        EXPECT_EQ(change_->GetNext().spark, nullptr);
        EXPECT_EQ(change_->GetRetiredImages(), nullptr);
    }
}

// The next scene's start runs in a phase of its own, which the window reads to refuse a change the start asks for.
TEST_F(SceneChangeTest, TheNextScenesStartRunsInThePhaseOfItsOwn) {
    Scene("13", "actionChangeLevel('14', 0, 0)");
    Arrived("12");
    change_->Start("13", 1024, 0);
    TickWhile(ChangePhase::kBuilding);
    EXPECT_EQ(window_.phases, std::vector<ChangePhase>{ChangePhase::kStarting});
    EXPECT_EQ(change_->GetPhase(), ChangePhase::kSliding);
}

}  // namespace
}  // namespace game_test
