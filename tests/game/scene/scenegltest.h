#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "game/effects/fxsprite.h"
#include "game/scene/levelimages.h"
#include "tests/core/base/fake_time.h"
#include "tests/platform/render/texturetest.h"

namespace game_test {

// Picture sets of "levels/t" drawn on the offscreen GL device, under an engine time that only the test advances:
// the sets' clocks and the program-wide effect task read it.
class SceneGlTest : public TS50::testing::TextureGlTest {
protected:
    void SetUp() override {
        TextureGlTest::SetUp();
        Brassmoor::GetFxAnimTask()->Step();
    }

    void WritePicture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t color) {
        WritePngFile(std::string("assets/levels/t/") + name + ".png", width, height,
                     std::vector<std::uint32_t>(std::size_t{width} * height, color));
    }
    void WriteSceneFile(const char* name, const std::string& text) {
        Write(std::string("assets/levels/t/") + name, text);
    }

    // The time runs ms further; the effects and then the set update.
    void Run(Brassmoor::LevelImages& set, int ms) {
        time_.Advance(static_cast<std::uint32_t>(ms));
        Brassmoor::GetFxAnimTask()->Step();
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

    TS50::TFakeEngineTime time_{70000};
};

}  // namespace game_test
