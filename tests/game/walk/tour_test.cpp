#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/walk/walkrunner.h"
#include "tests/game/walk/walkfixture.h"
#include "tests/support/testpaths.h"

namespace {

namespace fs = std::filesystem;
using walk_test::Walk;

// The walk scripts/run.sh plays when there is no display passes from an empty user folder and keeps a screenshot of
// each stop: the intro, the menu, the name dialog, the first scene, its pieces, the puzzle and the puzzle solved.
TEST_F(Walk, TheTourWalkGoesFromTheIntroToTheFirstSolvedPuzzle) {
    ASSERT_EQ(Run(fs::path(BRASSMOOR_WALKS) / "tour.lua"), TS50::kWalkPassed) << stderr_ << Trace();
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(Output("home")))
        if (entry.path().extension() == ".png") ++shots;
    EXPECT_EQ(shots, 7);
    EXPECT_NE(Trace().find("solver"), std::string::npos) << "the puzzle was solved through its solver's clicks";
}

}  // namespace
