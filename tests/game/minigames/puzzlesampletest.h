#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/minigames/minigamebase.h"
#include "game/minigames/minigameclasses.h"
#include "game/scene/minigameargs.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/solverloop.h"
#include "tests/support/game/sampletest.h"
#include "tests/support/rgbnear.h"
#include "tests/support/testpaths.h"

namespace sample_test {

// A puzzle class opened on its generated folder by its class name, as the game window opens it: drawn on the game
// tests' GL screen and read back, or played by its solver.
class PuzzleSampleTest : public SampleTest {
protected:
    std::unique_ptr<Brassmoor::MinigameBase> Open(const char* puzzleClass, const std::string& instance, int code = 0) {
        Brassmoor::MinigameArgs args;
        args.name = instance.c_str();
        args.code = code;
        return Open(puzzleClass, args);
    }
    // On "levels/" + args.name.
    std::unique_ptr<Brassmoor::MinigameBase> Open(const char* puzzleClass, const Brassmoor::MinigameArgs& args) {
        const Brassmoor::MinigameFactory factory = Brassmoor::FindMinigameClass(puzzleClass);
        EXPECT_NE(factory, nullptr) << puzzleClass;
        if (!factory) return nullptr;
        return factory(TS50::TString("levels/") + args.name, args);
    }
    // Plays it with its solver through its mouse slots, a tick after every event and a drawn frame after every
    // drawEvery-th tick (long runs draw fewer); the steps taken until the solver reports it finished, -1 when it is
    // stuck or runs out of steps.
    int Solve(Brassmoor::MinigameBase& puzzle, const char* puzzleClass, int drawEvery = 1) {
        auto solver = Brassmoor::MakeSolver(puzzleClass);
        EXPECT_TRUE(solver) << puzzleClass;
        if (!solver) return -1;
        int ticks = 0;
        TS50::TString stuck;
        const int steps = game_test::RunSolver(
            puzzle, *solver,
            [&] {
                Step(20);
                puzzle.Update();
                if (++ticks % drawEvery == 0) DrawFrame([&] { puzzle.Draw(); });
            },
            5000, &stuck);
        if (stuck.IsNotEmpty()) ADD_FAILURE() << stuck.CStr();
        return steps;
    }
    // One frame: the puzzle's own draw, frame and help included.
    std::vector<std::uint32_t> Draw(Brassmoor::MinigameBase& puzzle) {
        return Frame([&] { puzzle.Draw(); });
    }
    // A tick of the game window: 20 ms of time, then the puzzle's update.
    void Tick(Brassmoor::MinigameBase& puzzle, int n = 1) {
        for (int i = 0; i < n; ++i) {
            Step(20);
            puzzle.Update();
        }
    }
    // The sample's record of the picture; null, failing the test, when it has none.
    const PictureRecord* Picture(const std::string& name) const {
        for (const PictureRecord& p : index_.pictures)
            if (p.name == name) return &p;
        ADD_FAILURE() << "no picture " << name << " in the sample";
        return nullptr;
    }
    const PictureRecord& Record(const std::string& name) const {
        static const PictureRecord none;
        const PictureRecord* found = Picture(name);
        return found ? *found : none;
    }
    // The colour at (x, y) is the key colour of the picture.
    ::testing::AssertionResult Shows(const std::vector<std::uint32_t>& frame, int x, int y,
                                     const std::string& picture) const {
        return TS50::testing::RgbNear(At(frame, x, y), Record(picture).colour, 6)
               << " at (" << x << ", " << y << "), wanted " << picture;
    }
    // The log lines since the start that tell of something missing, leaving out the frame sets, which the puzzle
    // hosting provides.
    static std::vector<std::string> PuzzleErrors() {
        std::vector<std::string> lines;
        for (const std::string& line : ErrorLines()) {
            if (line.find("mgmini") != std::string::npos || line.find("mgbig") != std::string::npos ||
                line.find("\"bclose") != std::string::npos || line.find("\"bdone") != std::string::npos)
                continue;
            lines.push_back(line);
        }
        return lines;
    }
    // PuzzleErrors without the help pages and the hosting's button sounds, which other folders provide too.
    static std::vector<std::string> PuzzleErrorLines() {
        std::vector<std::string> lines = PuzzleErrors();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line) {
                                       return line.find("help/") != std::string::npos ||
                                              line.find("sfxMgButton") != std::string::npos ||
                                              line.find("sfxMgDone") != std::string::npos;
                                   }),
                    lines.end());
        return lines;
    }
    // A hand-written file of the game's assets, put where the game reads it (the sample holds only what it makes).
    void PutAsset(const std::string& name) {
        std::ifstream in(std::string(BRASSMOOR_ASSETS) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::ostringstream text;
        text << in.rdbuf();
        Put(name, text.str());
    }
};

}  // namespace sample_test
