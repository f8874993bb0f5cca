#include "game/screens/swarm.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/online/gamestate.h"
#include "core/render/animatedtexture.h"
#include "core/sprite/animatedsprite.h"
#include "tests/game/screens/screentest.h"

namespace game_test {
namespace {

using Brassmoor::TSwarm;
using TS50::TVec2;

// The swarm sample over the GL screen, with the generated birds, thumb and star, and a game state.
class SwarmTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        TS50::TAnimatedTexture::RegisterFactories(*assets_);
    }
    void TearDown() override {
        manager_.reset();
        ScreenTest::TearDown();
    }
    TSwarm* OpenSwarm() {
        dialog_ = Open("scripts/swarm.lua");
        TSwarm* swarm = dialog_ ? TS50::CheckedCast<TSwarm>(dialog_->FindChild("swarm", -1)) : nullptr;
        if (swarm) swarm->UseGameState(&state_);
        return swarm;
    }
    // A click on the middle of bird i where it stands now.
    void ClickBird(TSwarm* swarm, int i) {
        const TS50::TRect field = swarm->GetScreenRect();
        const TS50::TRect bird = swarm->GetBird(i)->GetBounds(TS50::TDrawSpec(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0), -1);
        Click(field.left + (bird.left + bird.right) / 2, field.top + (bird.top + bird.bottom) / 2);
        manager_->ProcessMessages();
    }
    std::string State(const char* key) { return state_.GetState(key).CStr(); }

    TS50::TGameState state_;  // outlives the windows
    TS50::TModalWindow* dialog_ = nullptr;
};

// One update (edgebounce 0.8, damping 0.5, pull 2 and repel 60 from the layout; 0.1 s): the last bird past the
// right edge and moving out is put back and bounced, one moving in is left alone, two birds on one spot are pushed
// apart along x, and the pointer pulls. The other birds stand in a row far from the ones watched.
TEST_F(SwarmTest, AnUpdateBouncesPushesAndPulls) {
    MountSampleArchive();
    TSwarm* swarm = OpenSwarm();
    ASSERT_NE(swarm, nullptr);
    ASSERT_NE(swarm->GetBird(0), nullptr) << "the generated bird animation\n" << LogText();
    const int last = TSwarm::kBirds - 1;
    const auto place = [&](TVec2 lastAt, TVec2 lastVelocity, TVec2 pointer) {
        for (int i = 0; i < last; ++i) {
            swarm->SetPosition(i, TVec2(40.0f * static_cast<float>(i), 390.0f));
            swarm->Velocity(i) = TVec2(0.0f, 0.0f);
        }
        swarm->SetPosition(last, lastAt);
        swarm->Velocity(last) = lastVelocity;
        TS50::TWindowPoint point;
        point.x = static_cast<int>(pointer.x);
        point.y = static_cast<int>(pointer.y);
        swarm->OnMouseMove(point);
    };
    // Moving out: pull (0 - 405) * 0.1 * 2 = -81 leaves 19, which moves it on to about 407; damped to 18.05, then
    // bounced at the edge.
    place(TVec2(405.0f, 200.0f), TVec2(100.0f, 0.0f), TVec2(0.0f, 200.0f));
    swarm->Update(0.1f);
    EXPECT_FLOAT_EQ(swarm->GetPosition(last).x, TSwarm::kFieldMax);
    EXPECT_NEAR(swarm->Velocity(last).x, -18.05f * 0.8f, 1e-3);
    // Moving in: -100 - 81 = -181 moves it 18.1 to the left, and nothing is bounced.
    place(TVec2(405.0f, 200.0f), TVec2(-100.0f, 0.0f), TVec2(0.0f, 200.0f));
    swarm->Update(0.1f);
    EXPECT_NEAR(swarm->GetPosition(last).x, 405.0f - 18.1f, 1.5f);
    EXPECT_NEAR(swarm->Velocity(last).x, -181.0f * 0.95f, 1e-2);
    // Birds 0 and 1 on one spot, at rest under the pointer: apart along x by 60 * 40 * 0.1 = 240 each way (bird 1
    // then feels bird 2, far away, a little).
    place(TVec2(398.0f, 390.0f), TVec2(0.0f, 0.0f), TVec2(100.0f, 100.0f));
    swarm->SetPosition(0, TVec2(100.0f, 100.0f));
    swarm->SetPosition(1, TVec2(100.0f, 100.0f));
    swarm->Update(0.1f);
    EXPECT_NEAR(swarm->GetPosition(0).x, 340.0f, 1e-3);
    EXPECT_NEAR(swarm->GetPosition(1).x, -140.0f, 1.5f);
    EXPECT_NEAR(swarm->GetPosition(0).y, 100.0f, 1e-3);
    EXPECT_NEAR(swarm->GetPosition(1).y, 100.0f, 1.5f);
    // The pointer pulls a bird towards it.
    place(TVec2(300.0f, 300.0f), TVec2(0.0f, 0.0f), TVec2(100.0f, 300.0f));
    swarm->Update(0.1f);
    EXPECT_LT(swarm->Velocity(last).x, 0.0f);
    EXPECT_LT(swarm->GetPosition(last).x, 300.0f);
    Key(TS50::kKeyEscape);
}

// Catching: at level 2 the third bird makes 13; the tenth raises the level and leaves every bird hidden; the next
// click catches nothing, brings the birds back and is not taken. Escape opens the pause; other keys do nothing.
TEST_F(SwarmTest, CatchingBirdsCountsTheScoreAndTheLevel) {
    MountSampleArchive();
    TSwarm* swarm = OpenSwarm();
    ASSERT_NE(swarm, nullptr);
    ASSERT_NE(swarm->GetBird(0), nullptr);
    swarm->SetLevel(2);
    for (int i = 0; i < TSwarm::kBirds; ++i) {
        SCOPED_TRACE(i);
        ClickBird(swarm, i);
        EXPECT_FALSE(swarm->GetBird(i)->IsVisible());
        EXPECT_EQ(swarm->GetCaught(), i + 1);
        if (i == 2) {
            EXPECT_EQ(State("score"), "13");
        }
    }
    EXPECT_EQ(State("score"), "20");
    EXPECT_EQ(State("level"), "3");
    EXPECT_EQ(swarm->GetLevel(), 3);
    const TS50::TRect field = swarm->GetScreenRect();
    TS50::TWindowPoint point;
    point.x = 5;
    point.y = 5;
    EXPECT_FALSE(swarm->OnMouseDown(point)) << "the click after a wave is not taken";
    EXPECT_EQ(swarm->GetCaught(), 0);
    EXPECT_TRUE(swarm->GetBird(9)->IsVisible());
    EXPECT_EQ(State("breaknow"), "0");
    (void)field;

    const std::size_t depth = manager_->GetModalStack().size();
    Key('a');
    EXPECT_EQ(manager_->GetModalStack().size(), depth);
    Key(TS50::kKeyEscape);
    ASSERT_EQ(manager_->GetModalStack().size(), depth + 1);
    EXPECT_NE(manager_->GetModalStack().back()->FindChild("pause", -1), nullptr);
}

// Closing keeps the best level: a higher level is stored, a lower one leaves the stored value.
TEST_F(SwarmTest, ClosingKeepsTheBestLevel) {
    MountSampleArchive();
    struct Case {
        const char* stored;
        int level;
        const char* kept;
    };
    for (const Case& c : {Case{"", 3, "3"}, Case{"2", 3, "3"}, Case{"5", 3, "5"}}) {
        SCOPED_TRACE(c.stored);
        state_.SetState("HighestSwarmLevel", c.stored);
        TSwarm* swarm = OpenSwarm();
        ASSERT_NE(swarm, nullptr);
        swarm->SetLevel(c.level);
        ClickOn(dialog_, "close");
        Step(20);
        manager_->DestroyPendingWindows();
        ASSERT_FALSE(IsOpen(dialog_));
        EXPECT_EQ(State("HighestSwarmLevel"), c.kept);
        EXPECT_EQ(State("gameover"), "0");
    }
}

// Without the bird animation there are no birds: updates, clicks and new waves skip them, with a log line.
TEST_F(SwarmTest, WithoutTheBirdAnimationNothingBreaks) {
    std::filesystem::remove(std::filesystem::path(root_) / "assets/anim/cardinal.xml");
    Mount();
    TSwarm* swarm = OpenSwarm();
    ASSERT_NE(swarm, nullptr);
    EXPECT_EQ(swarm->GetBird(0), nullptr);
    EXPECT_TRUE(LogHas("anim/cardinal"));
    for (int i = 0; i < 5; ++i) Step(16);
    Click(300, 300);
    swarm->ResetWave();
    DrawWindows();
    Key(TS50::kKeyEscape);
}

// The first updates move the birds by what a few frames allow, from where they started: no bird is thrown to an
// edge. On the GL device the birds are drawn where they stand, inside a red border.
TEST_F(SwarmTest, TheBirdsStartCalmlyAndAreDrawn) {
    MountSampleArchive();
    Step(100000);
    TSwarm* swarm = OpenSwarm();
    ASSERT_NE(swarm, nullptr);
    ASSERT_NE(swarm->GetBird(0), nullptr);
    std::vector<TVec2> start;
    for (int i = 0; i < TSwarm::kBirds; ++i) start.push_back(swarm->GetPosition(i));
    for (int i = 0; i < 3; ++i) Step(16);
    for (int i = 0; i < TSwarm::kBirds; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(swarm->GetPosition(i).x, start[i].x, 30.0f);
        EXPECT_NEAR(swarm->GetPosition(i).y, start[i].y, 30.0f);
    }
    const std::vector<std::uint32_t> pixels = DrawWindows();
    SaveShot("swarm.png", pixels);
    const TS50::TRect field = swarm->GetScreenRect();
    EXPECT_EQ(At(pixels, field.left, field.top + 100) & 0xFFFFFF, 0xFF0000u) << "the border";
    EXPECT_EQ(At(pixels, field.right - 1, field.bottom - 50) & 0xFFFFFF, 0xFF0000u);
    int drawn = 0;
    for (int i = 0; i < TSwarm::kBirds; ++i) {
        const TVec2 at = swarm->GetPosition(i);
        const std::uint32_t p = At(pixels, field.left + static_cast<int>(at.x), field.top + static_cast<int>(at.y));
        drawn += ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 ? 1 : 0;
    }
    EXPECT_GE(drawn, 8) << "the light birds over the dark field";
}

// The portal's jump to the menu and the pause dialog's "Main menu" both end the swarm with the result "menu", which
// the main loop follows to the menu; neither is a Lua error, and the pause's own result does not stand in for it.
// With a game standing behind, the game keeps its SendGameMessage.
TEST_F(SwarmTest, TheJumpToTheMenuAndThePausesMainMenuCloseItForTheMenu) {
    class JumpToMenu : public TS50::TGameStateHandler {
    public:
        explicit JumpToMenu(bool* asked) : asked_(asked) {}
        bool SetValue(const char*, const char*) override { return false; }
        bool QueryJumpToMenu() override { return std::exchange(*asked_, false); }

    private:
        bool* asked_;
    };
    bool jump = false;
    state_.AddHandler(new JumpToMenu(&jump));
    for (const bool portal : {true, false}) {
        SCOPED_TRACE(portal ? "the portal" : "the pause");
        ASSERT_TRUE(Run("result = nil"));
        TSwarm* swarm = OpenSwarm();
        ASSERT_NE(swarm, nullptr);
        Step(16);
        if (portal) {
            jump = true;
        } else {
            Key(TS50::kKeyEscape);
            TS50::TModalWindow* pause = manager_->GetModalStack().back();
            ASSERT_NE(pause->FindChild("menu", -1), nullptr) << "the pause dialog";
            ClickOn(pause, "menu");
        }
        for (int i = 0; i < 5; ++i) Step(16);
        manager_->DestroyPendingWindows();
        EXPECT_FALSE(IsOpen(dialog_));
        EXPECT_EQ(Lua("result"), "menu");
        EXPECT_EQ(Lua("SendGameMessage"), "nil") << "gone with the swarm";
        EXPECT_FALSE(LogHas("command failed")) << LogText();
    }

    ASSERT_TRUE(Run("function SendGameMessage(text) gameMessage = text end"));
    ASSERT_NE(OpenSwarm(), nullptr);
    Key(TS50::kKeyEscape);
    ClickOn(manager_->GetModalStack().back(), "menu");
    for (int i = 0; i < 5; ++i) Step(16);
    EXPECT_EQ(Lua("gameMessage"), "quitmenu") << "the game behind answers";
    EXPECT_TRUE(IsOpen(dialog_)) << "and closes what stands above the root itself";
}

}  // namespace
}  // namespace game_test
