#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameargs.h"
#include "game/minigames/minigamebase.h"
#include "game/minigames/minigameclasses.h"
#include "tests/support/rgbnear.h"
#include "tests/tools/sample/sampletest.h"

namespace sample_test {

// A puzzle class opened on its generated folder, drawn on the game tests' GL screen and read back.
class PuzzleSampleTest : public SampleTest {
protected:
    std::unique_ptr<Brassmoor::MinigameBase> Open(const char* puzzleClass, const std::string& instance, int code = 0) {
        const Brassmoor::MinigameFactory factory = Brassmoor::FindMinigameClass(puzzleClass);
        EXPECT_NE(factory, nullptr) << puzzleClass;
        if (!factory) return nullptr;
        Brassmoor::MinigameArgs args;
        args.name = instance.c_str();
        args.code = code;
        return factory(("levels/" + instance).c_str(), args);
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
    const PictureRecord& Record(const std::string& name) const {
        for (const PictureRecord& p : index_.pictures)
            if (p.name == name) return p;
        ADD_FAILURE() << "no picture " << name << " in the sample";
        static const PictureRecord none;
        return none;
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
};

}  // namespace sample_test
