#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamebase.h"
#include "game/sound/gamesound.h"
#include "tests/game/scene/levelimagestest.h"

namespace game_test {

// The effects the log names as played from *mark on, in order (the sound table is empty, so every effect leaves a
// "not found" line); *mark moves to the log's end.
inline std::vector<std::string> PlayedSince(const std::string& log, std::size_t* mark) {
    const std::string line = "GameSound: Sound not found \"";
    std::vector<std::string> names;
    for (std::size_t at = log.find(line, *mark); at != std::string::npos; at = log.find(line, at + 1)) {
        const std::size_t begin = at + line.size();
        names.push_back(log.substr(begin, log.find('"', begin) - begin));
    }
    *mark = log.size();
    return names;
}

// A press and release at (x, y) after a move there, with a tick after each, as the game window passes them.
inline void Click(Brassmoor::MinigameBase& puzzle, int x, int y) {
    puzzle.OnMouseMove(x, y);
    puzzle.OnMouseDown(x, y);
    puzzle.Update();
    puzzle.OnMouseUp(x, y);
    puzzle.Update();
}

// Draws for a puzzle's random source: each value in turn, then 0 for ever.
inline std::function<int()> Draws(std::vector<int> values) {
    auto next = std::make_shared<std::size_t>(0);
    return [values, next] { return *next < values.size() ? values[(*next)++] : 0; };
}

inline void Ticks(Brassmoor::MinigameBase& puzzle, int n) {
    for (int i = 0; i < n; ++i) puzzle.Update();
}

// A puzzle's folder in memory: its pictures (one colour each, placed by their top-left corner), the frame sets
// "levels/mgmini" and "levels/mgbig" with their buttons, and a sound table without entries, so that every effect
// a puzzle plays leaves the log line that names it (Played reads them back).
class MinigameTest : public LevelImagesTest {
protected:
    struct Pic {
        std::string name;
        int x = 0, y = 0, w = 8, h = 8;
        bool visible = true;
    };

    void SetUp() override {
        LevelImagesTest::SetUp();
        for (const char* frame : {Brassmoor::MinigameBase::kSmallFrameDir, Brassmoor::MinigameBase::kBigFrameDir}) {
            std::vector<Pic> pics;
            for (const char* button : {"bclose", "bdone"})
                for (const char* look : {"", "_hover", "_click"})
                    pics.push_back({std::string(button) + look, 980, 10, 30, 30, false});
            Folder(frame, pics);
        }
        Put(Brassmoor::GameSound::kTablePath, "");
        Brassmoor::gGameSound = new Brassmoor::GameSound();
        logMark_ = LogText().size();
    }
    void TearDown() override {
        delete Brassmoor::gGameSound;
        Brassmoor::gGameSound = nullptr;
        LevelImagesTest::TearDown();
    }

    // The folder's pictures and its "images.lua" listing them; sectors are pictures whose names begin with "_".
    void Folder(const std::string& dir, const std::vector<Pic>& pics, std::uint32_t fill = 0xFF808080u) {
        std::string lua;
        for (const Pic& p : pics) {
            Picture(p.name, static_cast<std::uint32_t>(p.w), static_cast<std::uint32_t>(p.h), fill, dir);
            lua += "addImage(\"" + p.name + "\", " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                   (p.visible ? "true" : "false") + ")\n";
        }
        Put(dir + "/images.lua", lua);
    }
    // A help picture for the instance, so the base finds one.
    void Help(const std::string& instance) { Picture(instance, 64, 48, 0xFF808080u, "help"); }

    // The effects played since the last call (or the set-up), in order.
    std::vector<std::string> Played() { return PlayedSince(LogText(), &logMark_); }
    // The log written since the set-up.
    std::string NewLog() const { return LogText().substr(std::min(logMark_, LogText().size())); }

    std::size_t logMark_ = 0;
};

}  // namespace game_test
