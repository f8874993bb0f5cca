#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/render/effect.h"
#include "game/scene/levelimages.h"
#include "tests/support/game/gametest.h"

namespace game_test {

// Picture sets of "levels/t" drawn on the offscreen GL device, 128 x 96 on grey, under an engine time that only the
// test advances: the sets' clocks and the program-wide effect task read it. Frames start from opaque blending.
class SceneGlTest : public GameTest {
protected:
    static constexpr int kWidth = 128, kHeight = 96;
    static constexpr std::uint32_t kBackground = 0xFF404040u;

    SceneGlTest() : GameTest({Device::kGl, kWidth, kHeight, kBackground}, "levels/t") {}

    void WritePicture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t color) {
        WriteLevelPicture(name, width, height, color);
    }
    void WriteSceneFile(const char* name, const std::string& text) { WriteLevelFile(name, text); }

    void BeginFrame() {
        GameTest::BeginFrame();
        renderer_->Get2dEffect()->SetBlendMode(TS50::kBlendOpaque);
    }
    // The time runs ms further; the effects and then the set update.
    void Run(Brassmoor::LevelImages& set, int ms) {
        Step(ms);
        set.Update();
    }
    // One frame of the set's draw sequence without ropes.
    std::vector<std::uint32_t> DrawFrame(Brassmoor::LevelImages& set) {
        BeginFrame();
        set.DrawImages();
        set.DrawAnimations();
        set.DrawFx();
        return EndFrame();
    }
};

}  // namespace game_test
