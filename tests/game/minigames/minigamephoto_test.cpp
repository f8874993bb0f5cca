/*
 * Tests the photo jigsaw's rules on a small generated set of four pieces and a finished picture.
 * The fixture writes the folder on the first opening and reuses it for later ones, while each
 * opening builds a new puzzle and scatters its pieces afresh. Tests that need a known layout
 * therefore set the image positions directly before they use the mouse. The solver gets the places
 * of the pieces from a clue, not from the puzzle.
 */
#include "game/minigames/minigamephoto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/scene/ani/anianimation.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigamePhoto;
using TS50::TVec2;

// Four 40 x 40 pieces making an 80 x 80 picture from (100, 100): p01 and p02 above, p03 and p04 below, centred
// at (120, 120), (160, 120), (120, 160) and (160, 160); "final" covers the same square.
class MinigamePhotoTest : public PuzzleTest {
protected:
    static constexpr const char* kPieces[] = {"p01", "p02", "p03", "p04"};
    static constexpr int kTargets[4][2] = {{120, 120}, {160, 120}, {120, 160}, {160, 160}};

    // Destroys the puzzle while the base fixture is still set up; left as a member it would
    // outlast TearDown.
    void TearDown() override {
        photo_.reset();
        PuzzleTest::TearDown();
    }

    // The set's folder, written once per test; further openings read the same files.
    std::string Folder(const std::string& images = "") {
        // Each direct call makes a new folder, and later openings use the latest one.
        dir_ = NewDir("photo");
        for (const char* piece : kPieces) Picture(piece, 40, 40, 0xFF808080u, dir_);
        Picture("final", 80, 80, 0xFF808080u, dir_);
        Put(dir_ + "/final.ani", R"(addLayer("glow", true, 0) addKeyImage(0, "final"))");
        // Empty text selects the standard set, so a test that wants a set without images has to
        // pass something else, such as a Lua comment.
        Build(images.empty() ? R"(
            addImage("p01", 100, 100, true)
            addImage("p02", 140, 100, true)
            addImage("p03", 100, 140, true)
            addImage("p04", 140, 140, true)
            addImage("final", 100, 100, true)
        )"
                             : images,
              "", dir_);
        return dir_;
    }
    // A pieceCount of 0 plays all the pieces. The old puzzle is destroyed before the new one is
    // built, so references from an earlier opening are dead after this call.
    MinigamePhoto& Open(int pieceCount = 0) {
        if (dir_.empty()) Folder();
        photo_.reset();
        photo_ = std::make_unique<MinigamePhoto>(dir_.c_str(), pieceCount);
        return *photo_;
    }
    Brassmoor::LevelImages::Image& Image(const char* name) { return *photo_->GetImages().LookupImage(name); }
    // Moves the loose piece so that its centre is at (x, y), as a finished drag would.
    void Move(const char* piece, float x, float y) { Image(piece).pos = TVec2(x, y); }
    // Goes by way of the halfway point, so a held piece has to follow more than one move before
    // the release.
    void Drag(int fromX, int fromY, int toX, int toY) {
        photo_->OnMouseDown(fromX, fromY);
        photo_->OnMouseMove((fromX + toX) / 2, (fromY + toY) / 2);
        photo_->OnMouseMove(toX, toY);
        photo_->OnMouseUp(toX, toY);
    }
    // Drags the piece by its centre so that it ends dx, dy from its place.
    void DropNear(const char* piece, int index, int dx, int dy) {
        // Grabbing the centre makes the release point the piece's new centre. The press takes the
        // topmost piece at that point, so the named one must not lie under another.
        const TVec2 at = Image(piece).pos;
        Drag(static_cast<int>(at.x), static_cast<int>(at.y), kTargets[index][0] + dx, kTargets[index][1] + dy);
    }
    // The numbered places the clue draws: where the set has the pieces.
    std::shared_ptr<Brassmoor::PuzzleClues> Places() const {
        auto clues = game_test::ClueOf(Brassmoor::PuzzleInstance(dir_.c_str()), "places", "p01,p02,p03,p04");
        // The clue wants a corner and a size: for p01, 120 - 20 = 100, the same corner that
        // images.lua gives it.
        for (int i = 0; i < 4; ++i)
            clues->AddPicture(dir_ + "/" + kPieces[i], {kTargets[i][0] - 20, kTargets[i][1] - 20, 40, 40});
        return clues;
    }
    int Solve(MinigamePhoto& photo) {
        auto solver = Brassmoor::MakeSolver("MinigamePhoto", Places());
        EXPECT_TRUE(solver);
        return RunSolver(photo, *solver, [&] {
            // The clock moves on with each update, so that anything timed in the puzzle can
            // progress while the solver plays.
            time_.Advance(20);
            photo.Update();
        });
    }

    std::string dir_;
    std::unique_ptr<MinigamePhoto> photo_;
};

// Several seeds are tried because a single one could happen to keep the pieces inside. The area
// runs from (300, 100) to (700, 650), and 20 is half a piece.
TEST_F(MinigamePhotoTest, OpeningScattersEveryPieceWhollyInsideTheAreaAndHidesTheFinishedPicture) {
    for (unsigned seed : {1u, 7u, 12345u}) {
        std::srand(seed);
        MinigamePhoto& photo = Open();
        EXPECT_FALSE(photo.smallFrame);
        EXPECT_FALSE(photo.showInventory);
        EXPECT_FALSE(Image("final").visible);
        EXPECT_EQ(Image("final").alpha, 0.0f);
        EXPECT_EQ(photo.GetLooseNames().size(), 4u);
        for (const char* piece : kPieces) {
            const TVec2 at = Image(piece).pos;
            EXPECT_GE(at.x - 20, 300) << piece;
            EXPECT_LE(at.x + 20, 700) << piece;
            EXPECT_GE(at.y - 20, 100) << piece;
            EXPECT_LE(at.y + 20, 650) << piece;
            EXPECT_FALSE(Image(piece).visible) << "loose pieces are drawn by the puzzle";
        }
        EXPECT_FALSE(photo.IsSolved());
    }
}

TEST_F(MinigamePhotoTest, ThePieceCountFromTheCollectedItemKeepsTheFirstPiecesInNameOrder) {
    // This test makes its puzzles through the class list and not through Open, so the folder has
    // to be written here.
    Folder();
    items_->actionTaskAdd("photo", "pazzle", 25, "", 0);
    // The collected count is used only if it lies between 1 and the size of the set. With no item
    // named, three collected ones change nothing; 0 gives all four pieces, and 9 is cut to 4.
    const struct {
        const char* item;
        int collected;
        std::size_t loose;
    } cases[] = {{"", 3, 4}, {"pazzle", 0, 4}, {"pazzle", 3, 3}, {"pazzle", 4, 4}, {"pazzle", 9, 4}, {"none", 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " x " << c.collected);
        while (items_->GetItemCount("pazzle") < c.collected) items_->actionItemAdd("pazzle");
        while (items_->GetItemCount("pazzle") > c.collected) items_->actionItemSub("pazzle");
        auto puzzle =
            Brassmoor::FindMinigameClass("MinigamePhoto")(dir_.c_str(), {"photo", c.item, 0, "", 0, items_.get()});
        const auto& photo = dynamic_cast<MinigamePhoto&>(*puzzle);
        ASSERT_EQ(photo.GetLooseNames().size(), c.loose);
        // A smaller count drops pieces from the end: with three collected, p01 to p03 stay and p04
        // is left out.
        for (std::size_t i = 0; i < c.loose; ++i) EXPECT_EQ(photo.GetLooseNames()[i], kPieces[i]);
    }
}

TEST_F(MinigamePhotoTest, APieceSnapsOnlyWhenDroppedLessThanTenPixelsFromItsPlace) {
    // The distance is measured in a straight line and must be below 10: (7, 7) is about 9.9 away
    // and snaps, while (6, 8) is exactly 10 and stays loose, as does (10, 0).
    const struct {
        int dx, dy;
        bool snaps;
    } cases[] = {{0, 0, true},   {9, 0, true},    {0, -9, true}, {7, 7, true},
                 {10, 0, false}, {0, -10, false}, {6, 8, false}, {300, 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        MinigamePhoto& photo = Open();
        Move("p02", 600, 600);  // clear of the others
        // The count runs on through all cases of the test, so each case compares it with its value
        // just before the drop.
        const int photoSounds = Heard("sfxMgPhoto");
        DropNear("p02", 1, c.dx, c.dy);
        EXPECT_EQ(photo.GetHeldIndex(), -1) << "released";
        EXPECT_EQ(photo.GetLooseNames().size(), c.snaps ? 3u : 4u);
        EXPECT_EQ(Image("p02").visible, c.snaps) << "a placed piece is the set's to draw";
        EXPECT_EQ(Heard("sfxMgPhoto"), photoSounds + (c.snaps ? 1 : 0));
        if (c.snaps) {
            EXPECT_EQ(Image("p02").pos.x, 160.0f);
            EXPECT_EQ(Image("p02").pos.y, 120.0f);
        } else {
            EXPECT_EQ(Image("p02").pos.x, 160.0f + c.dx) << "stays where it was dropped";
        }
    }
}

TEST_F(MinigamePhotoTest, TheTopmostPieceWinsAClickAndBecomesTopmostWhileClicksBesideThePiecesHoldNothing) {
    MinigamePhoto& photo = Open();
    Move("p01", 400, 300);
    Move("p03", 420, 300);  // over p01 from x 400 on
    Move("p02", 600, 500);
    Move("p04", 650, 500);
    // The order of the cases matters, because a press moves the piece to the end of the list and
    // later cases inherit that. p01 covers x 380 to 420 and p03 400 to 440, so 410 hits both, 390
    // only p01, and 377 lies 3 pixels beside it.
    const struct {
        int x, y;
        const char* held;
    } cases[] = {
        {410, 300, "p03"},                   // both cover it; p03 is later in the list
        {390, 300, "p01"},                   // only p01
        {381, 281, "p01"},                   // near p01's top-left corner
        {377, 300, ""},                      // beside p01
        {600, 477, ""},                      // above p02
        {0, 0, ""},        {1100, 900, ""},  // outside the screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        photo.OnMouseDown(c.x, c.y);
        if (*c.held) {
            // Four pieces are loose, so index 3 is the end of the list: the held piece has been
            // moved there.
            ASSERT_EQ(photo.GetHeldIndex(), 3);
            EXPECT_EQ(photo.GetLooseNames().back(), c.held) << "the held piece is drawn on top";
        } else {
            EXPECT_EQ(photo.GetHeldIndex(), -1);
        }
        photo.OnMouseUp(c.x, c.y);
    }
    // Exactly on top of each other, so only the list order can decide. The last successful press
    // above took p01, which therefore beats p03 although its name comes first.
    Move("p01", 410, 300);
    Move("p03", 410, 300);
    photo.OnMouseDown(410, 300);
    EXPECT_EQ(photo.GetLooseNames().back(), "p01") << "p01 was raised by the click before";
    photo.OnMouseUp(410, 300);
}

TEST_F(MinigamePhotoTest, ADragThatLeavesTheWindowEndsThereAndSnapsNearItsPlace) {
    MinigamePhoto& photo = Open();
    // p04 is the last piece of a fresh list and so lies topmost. Its centre is sure to hit it,
    // wherever the others were scattered.
    const TVec2 at = Image("p04").pos;
    photo.OnMouseDown(static_cast<int>(at.x), static_cast<int>(at.y));
    // 3 right of and 2 above its place, well under the limit of 10. The leave has to do what a
    // release would.
    photo.OnMouseMove(163, 158);
    photo.OnMouseLeave();
    EXPECT_EQ(photo.GetLooseNames().size(), 3u);
    EXPECT_EQ(Image("p04").pos.x, 160.0f);
    photo.OnMouseMove(500, 500);
    EXPECT_EQ(Image("p04").pos.x, 160.0f) << "nothing held after the leave";
}

TEST_F(MinigamePhotoTest, ThePlacingOfTheLastPieceShowsTheFinishedPictureAndItsAnimation) {
    MinigamePhoto& photo = Open();
    // Centres 60 apart keep the 40 pixel pieces from overlapping, so each press takes the piece it
    // means.
    for (int i = 0; i < 4; ++i) Move(kPieces[i], 400.0f + 60.0f * i, 400.0f);
    for (int i = 0; i < 4; ++i) DropNear(kPieces[i], i, 1, 1);
    EXPECT_TRUE(photo.IsDone());
    EXPECT_TRUE(photo.IsSolved());
    // Four pieces are placed, but the last one plays the finishing sound instead of its own.
    EXPECT_EQ(Heard("sfxMgPhoto"), 3) << "not for the last piece";
    EXPECT_EQ(Heard("sfxMgDone"), 1);
    EXPECT_TRUE(Image("final").visible);
    for (const char* piece : kPieces) EXPECT_FALSE(Image(piece).visible) << piece << " gives way to the picture";
    const Brassmoor::AniAnimation* animation = photo.GetImages().FindAnimation("final");
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->playing);
    EXPECT_EQ(Pref(dir_ + "_final"), 1) << "the finished picture is stored for the player";

    photo.OnMouseDown(120, 120);
    EXPECT_EQ(photo.GetHeldIndex(), -1) << "nothing to drag once done";
    photo.OnMouseUp(120, 120);

    // From here on photo refers to a destroyed puzzle and only again may be used. The stored mark
    // of the finished picture must not carry over into the new game.
    MinigamePhoto& again = Open();
    EXPECT_FALSE(Image("final").visible) << "a reopened jigsaw starts over";
    EXPECT_EQ(again.GetLooseNames().size(), 4u);
    EXPECT_FALSE(again.IsSolved());
}

TEST_F(MinigamePhotoTest, TheSolverPlacesEveryPieceFromTheStartFromAPileAndWithAPieceCount) {
    // With a count of 3 the clue still lists four places, so the solver has to cope with a place
    // whose piece is not in play.
    for (const int pieceCount : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "piece count " << pieceCount);
        std::srand(99);
        MinigamePhoto& fresh = Open(pieceCount);
        EXPECT_GT(Solve(fresh), 0);
        EXPECT_TRUE(fresh.IsSolved());
    }
    MinigamePhoto& piled = Open();
    for (const char* piece : kPieces) Move(piece, 500, 400);
    // All centres coincide, so the press takes the topmost piece, which is p04 in a fresh list. It
    // lands at (150, 160), exactly 10 from its own place, and so stays loose.
    DropNear("p03", 2, 30, 0);  // one piece lifted from the pile and dropped beside its place
    EXPECT_GT(Solve(piled), 0);
    EXPECT_TRUE(piled.IsSolved());
}

TEST_F(MinigamePhotoTest, PiecesWiderOrTallerThanTheAreaLandAtItsEdge) {
    // Setting dir_ here keeps Open from writing the standard set.
    dir_ = NewDir("photo");
    Picture("p01", 500, 40, 0xFF808080u, dir_);
    Picture("p02", 40, 600, 0xFF808080u, dir_);
    Picture("final", 80, 80, 0xFF808080u, dir_);
    Build(R"(
        addImage("p01", 0, 0, true)
        addImage("p02", 0, 0, true)
        addImage("final", 0, 0, true)
    )",
          "", dir_);
    for (unsigned seed : {3u, 4u, 5u}) {
        std::srand(seed);
        Open();
        // Half of 500 added to the area's left edge at 300: the piece starts at the edge and
        // reaches past the right side at 700. The seed must make no difference.
        EXPECT_EQ(Image("p01").pos.x, 550.0f) << "250 + 300: no room to scatter across";
        EXPECT_EQ(Image("p02").pos.y, 400.0f) << "300 + 100: no room to scatter down";
    }
}

TEST_F(MinigamePhotoTest, ASetThatCannotBeFinishedIsRefusedWithALogLineAndNeverCountsAsSolved) {
    const struct {
        const char* images;
        const char* why;
    } cases[] = {
        {R"(addImage("final", 100, 100, true))", "no pieces"},
        {R"(addImage("p01", 100, 100, true) addImage("px", 10, 10, true) addImage("final", 100, 100, true))",
         "a piece has no picture"},
        {R"(addImage("p01", 100, 100, true))", "no finished picture"},
        {"", "no pieces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Folder takes empty text as a request for the standard set, so the case without images
        // passes a Lua comment, which adds none.
        Folder(*c.images ? c.images : "-- nothing");
        // Counted before the opening, because the log grows over the cases and each refusal must
        // add exactly one line.
        const int refusals = LogCount("cannot be played");
        MinigamePhoto& photo = Open();
        EXPECT_EQ(LogCount("cannot be played"), refusals + 1);
        EXPECT_TRUE(LogHas(c.why));
        EXPECT_TRUE(photo.closeRequested);
        EXPECT_FALSE(photo.IsSolved());
        // The refused puzzle still receives input here, and this drag must do no harm even with no
        // usable pieces.
        photo.OnMouseDown(120, 120);
        photo.OnMouseMove(200, 200);
        photo.OnMouseUp(200, 200);
        auto solver = Brassmoor::MakeSolver("MinigamePhoto");
        EXPECT_EQ(RunSolver(photo, *solver, [&] { photo.Update(); }), -1) << "the solver reports it stuck";
    }
}

}  // namespace
}  // namespace game_test
