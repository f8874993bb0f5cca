#pragma once

#include <array>
#include <memory>

#include "core/base/tstring.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A three-wheel combination lock: a click on a wheel's sector ("_num1" to "_num3") rolls it on by one digit, the
// button "but" tries the code. Wheels show (v + 1) mod 10 for their value v and start rolling from 0 to 1, so the
// lock comes to rest at 111. Small frame, inventory shown.
//
// Pictures: "bg", "box", "glass", "inum0" to "inum9" (drawn by the lock itself, so the set keeps them hidden),
// "bg2" and "bg3" (only their x: the second and third wheel's column; the first is that of "inum1"); the set's own
// visible pictures lie over the wheels.
class MinigameCode : public MinigameBase {
public:
    static constexpr int kWheels = 3;

    // What a player sees of the lock, for the solver.
    struct View {
        std::array<int, kWheels> digits{};  // shown once the wheel is at rest
        std::array<bool, kWheels> rolling{};
        int target = 0;
        bool done = false;
    };

    MinigameCode(const TS50::TString& dir, int code);
    ~MinigameCode() override;

    void OnButton(TS50::TString name) override;
    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;
    // The digit a wheel shows at rest.
    int Digit(int wheel) const { return (value[wheel] + 1) % 10; }

protected:
    bool OnPress(int x, int y) override;

private:
    void Turn(int wheel);
    void RollStep(int wheel);

    std::array<int, kWheels> value{};
    int target = 0;
    std::array<float, kWheels> progress{};
    std::array<float, kWheels> rollOffset{};
    LevelImages::Image* bg = nullptr;
    LevelImages::Image* box = nullptr;
    LevelImages::Image* glass = nullptr;
    std::array<LevelImages::Image*, kWheels> upper{};
    std::array<LevelImages::Image*, kWheels> lower{};
    std::array<LevelImages::Image*, 10> digitPictures{};
    float yTop = 0.0f;
    float y0 = 0.0f;
    std::array<float, kWheels> columnX{};
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameCode(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
