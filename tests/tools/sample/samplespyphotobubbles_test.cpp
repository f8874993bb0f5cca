#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/harness/solver.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigamebase.h"
#include "game/minigames/minigamebubbles.h"
#include "game/minigames/minigameclasses.h"
#include "game/minigames/minigamephoto.h"
#include "game/minigames/minigamespy.h"
#include "game/sound/gamesound.h"
#include "tests/tools/sample/sampletest.h"

namespace sample_test {
namespace {

// The peep view of scene 11, the jigsaw of scene 13 and the bubbles of scene 14 opened on the generated sample by
// their class names, as the game window opens them, and played by their solvers while every frame is drawn. The
// frame sets and help pages are not part of these folders and are left out of the log check.
class SamplePuzzlesTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        if (HasFatalFailure()) return;
        Brassmoor::gGameSound = new Brassmoor::GameSound();
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
    }
    void TearDown() override {
        items_.reset();
        SampleTest::TearDown();
    }

    std::unique_ptr<Brassmoor::MinigameBase> OpenPuzzle(const char* puzzleClass, const char* name,
                                                        const char* item = "") {
        const Brassmoor::MinigameFactory factory = Brassmoor::FindMinigameClass(puzzleClass);
        EXPECT_NE(factory, nullptr) << puzzleClass;
        if (!factory) return nullptr;
        Brassmoor::MinigameArgs args;
        args.name = name;
        args.item = item;
        args.items = items_.get();
        return factory(TS50::TString("levels/") + name, args);
    }
    // Plays it with its solver through its mouse slots, a tick and a drawn frame after every event, as the walk
    // does; the steps taken until the solver reports it finished, -1 when it is stuck or runs out of steps.
    int Solve(Brassmoor::MinigameBase& puzzle, const char* puzzleClass) {
        using Brassmoor::SolverStep;
        auto solver = Brassmoor::MakeSolver(puzzleClass);
        EXPECT_TRUE(solver) << puzzleClass;
        if (!solver) return -1;
        const auto tick = [&] {
            Step(20);
            puzzle.Update();
            DrawFrame([&] { puzzle.Draw(); });
        };
        constexpr int kMoves = 8;
        for (int step = 0; step < 5000; ++step) {
            const SolverStep next = solver->Next(puzzle);
            switch (next.kind) {
                case SolverStep::kFinished:
                    return puzzle.IsDone() ? step : -1;
                case SolverStep::kStuck:
                    ADD_FAILURE() << next.why.CStr();
                    return -1;
                case SolverStep::kWait:
                    for (int i = 0; i < next.frames; ++i) tick();
                    break;
                case SolverStep::kClick:
                case SolverStep::kDrag: {
                    const bool drag = next.kind == SolverStep::kDrag;
                    puzzle.OnMouseMove(next.x, next.y);
                    puzzle.OnMouseDown(next.x, next.y);
                    tick();
                    for (int i = 1; drag && i <= kMoves; ++i) {
                        puzzle.OnMouseMove(next.x + (next.toX - next.x) * i / kMoves,
                                           next.y + (next.toY - next.y) * i / kMoves);
                        tick();
                    }
                    puzzle.OnMouseUp(drag ? next.toX : next.x, drag ? next.toY : next.y);
                    tick();
                    break;
                }
            }
        }
        return -1;
    }
    // The log's fault lines but those of the frame sets and help pages, which other folders provide.
    static std::vector<std::string> PuzzleErrorLines() {
        std::vector<std::string> lines = ErrorLines();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line) {
                                       return line.find("levels/mgmini") != std::string::npos ||
                                              line.find("levels/mgbig") != std::string::npos ||
                                              line.find("help/") != std::string::npos ||
                                              line.find("Image not found: \"bclose") != std::string::npos ||
                                              line.find("Image not found: \"bdone") != std::string::npos ||
                                              line.find("sfxMgButton") != std::string::npos;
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
    const PictureRecord* Picture(const std::string& name) const {
        for (const PictureRecord& p : index_.pictures) {
            if (p.name == name) return &p;
        }
        ADD_FAILURE() << "no picture " << name;
        return nullptr;
    }

    std::unique_ptr<Brassmoor::GameItems> items_;
};

TEST_F(SamplePuzzlesTest, ThePeepViewOfSceneElevenGivesItsPieceOnceTheEngineAsksForIt) {
    PutAsset("levels/11spy/start.lua");
    PutAsset("levels/11spy/logic.lua");
    items_->actionTaskAdd("tengine02", "truba11", 8, "e11", 7);
    auto spy = OpenPuzzle("MinigameSpy", "11spy");
    ASSERT_TRUE(spy);
    ASSERT_NE(spy->GetImages().FindAnimation("fan"), nullptr);
    EXPECT_TRUE(spy->GetImages().FindAnimation("fan")->playing);
    EXPECT_GT(Solve(*spy, "MinigameSpy"), 0);
    EXPECT_TRUE(spy->GetImages().logicImageVisible("lampon")) << "the lamp was switched on";
    EXPECT_FALSE(spy->IsSolved());
    spy.reset();
    EXPECT_EQ(items_->GetItemCount("e11"), 1);
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

TEST_F(SamplePuzzlesTest, TheJigsawOfSceneThirteenTilesItsPictureAndIsSolvedWithAllOrSomePieces) {
    const PictureRecord* final = Picture("levels/13photo/final");
    ASSERT_NE(final, nullptr);
    int area = 0;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/13photo")) {
        if (LeafOf(p.name)[0] != 'p') continue;
        SCOPED_TRACE(p.name);
        EXPECT_LE(p.w, Brassmoor::MinigamePhoto::kScatterWidth);
        EXPECT_LE(p.h, Brassmoor::MinigamePhoto::kScatterHeight);
        EXPECT_GE(p.x, final->x);
        EXPECT_GE(p.y, final->y);
        EXPECT_LE(p.x + p.w, final->x + final->w);
        EXPECT_LE(p.y + p.h, final->y + final->h);
        area += p.w * p.h;
    }
    EXPECT_EQ(area, final->w * final->h) << "the pieces cover the finished picture";

    items_->actionTaskAdd("photo", "photo13", 12, "", 0);
    for (int collected : {0, 5}) {
        SCOPED_TRACE(testing::Message() << collected << " collected");
        while (items_->GetItemCount("photo13") < collected) items_->actionItemAdd("photo13");
        auto photo = OpenPuzzle("MinigamePhoto", "13photo", "photo13");
        ASSERT_TRUE(photo);
        EXPECT_EQ(dynamic_cast<Brassmoor::MinigamePhoto&>(*photo).GetLooseNames().size(), collected ? 5u : 12u);
        EXPECT_GT(Solve(*photo, "MinigamePhoto"), 0);
        EXPECT_TRUE(photo->IsSolved());
    }
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

TEST_F(SamplePuzzlesTest, TheBubblesOfSceneFourteenCarryTheirContentsInsideTheBubbleAndFillTheItem) {
    const PictureRecord* bubble = Picture("levels/14bubbles/bubble");
    ASSERT_NE(bubble, nullptr);
    int pieces = 0, decorations = 0;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/14bubbles")) {
        const char first = LeafOf(p.name)[0];
        if (first != 'e' && first != 'i') continue;
        SCOPED_TRACE(p.name);
        (first == 'i' ? pieces : decorations) += 1;
        EXPECT_GE(p.x, bubble->x);
        EXPECT_GE(p.y, bubble->y);
        EXPECT_LE(p.x + p.w, bubble->x + bubble->w);
        EXPECT_LE(p.y + p.h, bubble->y + bubble->h);
    }
    EXPECT_GT(pieces, 0);
    EXPECT_GT(decorations, 0);

    items_->actionTaskAdd("diver", "scoba14", 3, "", 0);
    auto bubbles = OpenPuzzle("MinigameBubbles", "14bubbles", "scoba14");
    ASSERT_TRUE(bubbles);
    EXPECT_GT(Solve(*bubbles, "MinigameBubbles"), 0);
    EXPECT_TRUE(bubbles->IsSolved());
    EXPECT_EQ(items_->GetItemCount("scoba14"), 3);
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

}  // namespace
}  // namespace sample_test
