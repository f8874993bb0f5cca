// A scene's Lua runs on the budgets of every script run: a runaway run of the logic, its start or a callback is
// stopped with one line, and the scene answers the next event.

#include <gtest/gtest.h>

#include <string>

#include "core/base/settings.h"
#include "tests/game/scene/levellogictest.h"

namespace game_test {
namespace {

class SceneBudgetTest : public LevelLogicTest {
protected:
    void SetUp() override {
        LevelLogicTest::SetUp();
        TS50::SetSetting("luainstructions", "2000000");
        TS50::SetSetting("luamemory", "32");
    }
    void TearDown() override {
        LevelLogicTest::TearDown();
        TS50::SetSetting("luainstructions", "");
        TS50::SetSetting("luamemory", "");
    }

    static int Count(const std::string& text) {
        const std::string log = LogText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
};

TEST_F(SceneBudgetTest, ARunawayClickStartOrTimerRunIsStoppedAndTheSceneAnswersTheNextEvent) {
    const struct {
        const char* runaway;
        const char* line;
    } runaways[] = {
        {"while true do end", "ran past its budget of 2000000 Lua instructions; it was stopped"},
        {"local s = 'xx' while true do s = s .. s end",
         "needed more than its budget of 32768 KB of Lua memory; it was stopped"},
    };
    enum class Where { kClick, kStart, kTimer };
    for (const auto& runaway : runaways) {
        for (Where where : {Where::kClick, Where::kStart, Where::kTimer}) {
            const std::string code = runaway.runaway;
            std::string logic = "runs = (runs or 0) + 1\n";
            std::string start;
            const char* file = "logic.lua";
            switch (where) {
                case Where::kClick:
                    logic += "if logicImageClick('lamp') then " + code + " end";
                    break;
                case Where::kStart:
                    start = "started = 1 " + code;
                    file = "start.lua";
                    break;
                case Where::kTimer:
                    start = "function timerFinished(name) " + code + " end actionTimer('t', 0)";
                    file = "start.lua";
                    break;
            }
            const int stopsBefore = Count("its budget of");
            Build(logic.c_str(), start.c_str());
            const std::string what = std::string(file) + " " + code;
            if (where == Where::kStart) {
                EXPECT_EQ(Global("started"), "1") << what;
            } else if (where == Where::kClick) {
                logic_->OnClick(kLamp);
            } else {
                logic_->UpdateTimers();
            }
            const std::string line = "Lua: " + dir_ + "/" + file + " " + runaway.line;
            EXPECT_EQ(Count(line), 1) << what << "\n" << LogText();
            EXPECT_EQ(Count("its budget of"), stopsBefore + 1) << what;

            const std::string runsBefore = Global("runs");
            logic_->OnMouseMove(kDoor);
            logic_->OnClick(kDoor);
            EXPECT_EQ(std::stoi(Global("runs")), std::stoi(runsBefore) + 2) << what;
            EXPECT_TRUE(logic_->GetTimerNames().empty()) << what;
            logic_.reset();
        }
    }
}

}  // namespace
}  // namespace game_test
