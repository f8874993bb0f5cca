#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/items/gameitems.h"
#include "game/sound/gamesound.h"
#include "tests/core/base/fake_time.h"
#include "tests/game/scene/levelimagestest.h"
#include "tests/support/game/gametest.h"
#include "tests/support/testpaths.h"

namespace game_test {

// A puzzle's folder over in-memory pictures (one colour each, full alpha) and description files, the game's task
// list on the current player's values, and an engine time that only the test advances. Sounds are heard through the
// log: the effect table is empty, so every effect played leaves its "Sound not found" line.
class PuzzleTest : public LevelImagesTest {
protected:
    void SetUp() override {
        LevelImagesTest::SetUp();
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
        Brassmoor::gGameSound = new Brassmoor::GameSound();
    }
    void TearDown() override {
        delete Brassmoor::gGameSound;
        Brassmoor::gGameSound = nullptr;
        items_.reset();
        LevelImagesTest::TearDown();
    }

    // A fresh folder name, since compiled description files are cached by name.
    static std::string NewDir(const char* stem) { return "levels/" + std::string(stem) + std::to_string(++sFolder); }

    // How often the effect has been played so far.
    static int Heard(const std::string& sound) { return LogCount("Sound not found \"" + sound + "\""); }
    // How many times the text stands in the log.
    static int LogCount(const std::string& text) {
        const std::string log = LogText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    // The task list as the game window would have it after a reload from the player's values.
    std::unique_ptr<Brassmoor::GameItems> ReloadedItems() { return std::make_unique<Brassmoor::GameItems>(*prefs_); }

    static inline int sFolder = 0;
    TS50::TFakeEngineTime time_{50000};
    std::unique_ptr<Brassmoor::GameItems> items_;
};

// A puzzle on the offscreen GL device at the game's screen size, its files in memory; frames worth a look are
// saved under the test shots folder.
class PuzzleGlTest : public GameTest {
protected:
    static constexpr std::uint32_t kBackground = 0xFF000000u;

    PuzzleGlTest() : GameTest({Device::kGl, 1024, 768, kBackground}) {}

    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
    }
    void TearDown() override {
        items_.reset();
        GameTest::TearDown();
    }

    // A picture of one colour, as dir/name.png.
    void PutPicture(const std::string& path, std::uint32_t width, std::uint32_t height, std::uint32_t colour) {
        Put(path + ".png", Png(width, height, std::vector<std::uint32_t>(std::size_t{width} * height, colour)));
    }

    void SaveShot(const std::vector<std::uint32_t>& pixels, const std::string& name) {
        const std::string folder = BRASSMOOR_TEST_SHOTS;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << Png(static_cast<std::uint32_t>(screen_.width), static_cast<std::uint32_t>(screen_.height), pixels);
        EXPECT_TRUE(out.good()) << folder << "/" << name;
    }

    std::unique_ptr<Brassmoor::GameItems> items_;
};

}  // namespace game_test
