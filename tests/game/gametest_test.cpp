// The game tests' fixture on both devices: what the game window's tests will rely on.
#include "tests/support/game/gametest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/task.h"
#include "core/render/renderer.h"
#include "core/window/window.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using TS50::testing::kBlack;
using TS50::testing::kRed;

using TS50::TWindowPoint;

// A red window in the game window that notes its clicks and timer ticks.
class Probe : public TS50::TWindow {
public:
    bool OnMouseDown(const TWindowPoint& point) override {
        downs.push_back(point);
        return true;
    }
    bool OnMouseUp(const TWindowPoint&) override {
        ++ups;
        return true;
    }
    bool OnTimer() override {
        ++ticks;
        return true;
    }
    void Draw() override { TS50::TRenderer::Instance()->FillRect(GetClientRect(), TS50::TColor(1, 0, 0, 1), nullptr); }

    std::vector<TWindowPoint> downs;
    int ups = 0;
    int ticks = 0;
};

class GameFixtureTest : public GameTest, public ::testing::WithParamInterface<Device> {
protected:
    GameFixtureTest() : GameTest({GetParam(), 320, 240, kBlack}) {}
    void SetUp() override {
        GameTest::SetUp();
        probe_ = new Probe();
        gameWindow_->AddChild(probe_, false);
        probe_->SetPosition(100, 60);
        probe_->SetSize(80, 40);
    }

    std::size_t DrawCalls() const {
        std::size_t draws = 0;
        for (const host::DeviceCall& call : Calls()) draws += call.name.rfind("Draw", 0) == 0;
        return draws;
    }

    Probe* probe_ = nullptr;  // owned by the game window
};

TEST_P(GameFixtureTest, AClickReachesTheWindowUnderItOnly) {
    Click(20, 20);
    EXPECT_TRUE(probe_->downs.empty());
    Click(110, 75);
    ASSERT_EQ(probe_->downs.size(), 1u);
    EXPECT_EQ(probe_->downs[0].x, 10);
    EXPECT_EQ(probe_->downs[0].y, 15);
    EXPECT_EQ(probe_->ups, 1);
}

TEST_P(GameFixtureTest, StepRunsTheWindowsOnTheTestsEngineTime) {
    // The timer ticks every 100 ms of engine time, from its start.
    probe_->StartTimer(100, TS50::TAnimTask::kFixedRate);
    Step(90);
    EXPECT_EQ(probe_->ticks, 0);
    Step(20);
    EXPECT_EQ(probe_->ticks, 1);
    Step(100);
    EXPECT_EQ(probe_->ticks, 2);
}

TEST_P(GameFixtureTest, TheWindowsFrameReachesTheDevice) {
    const std::vector<std::uint32_t> frame = DrawWindows();
    if (GetParam() == Device::kGl) {
        EXPECT_EQ(At(frame, 100, 60), kRed);
        EXPECT_EQ(At(frame, 179, 99), kRed);
        EXPECT_EQ(At(frame, 99, 60), kBlack);
        EXPECT_EQ(At(frame, 180, 99), kBlack);
    } else {
        // The screen below the game window fills itself with one draw; the window adds its own.
        EXPECT_TRUE(frame.empty());
        const std::size_t withProbe = DrawCalls();
        probe_->SetVisible(false);
        DrawWindows();
        EXPECT_EQ(DrawCalls(), withProbe - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, GameFixtureTest, ::testing::Values(Device::kRecording, Device::kGl),
                         [](const ::testing::TestParamInfo<Device>& info) {
                             return info.param == Device::kGl ? std::string("Gl") : std::string("Recording");
                         });

}  // namespace
}  // namespace game_test
