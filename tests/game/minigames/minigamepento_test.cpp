/*
 * Tests the pento puzzle on sets generated from small text masks, so that pictures, click areas
 * and "shape.pdt" all come from the same cells. The fixture writes a numbered folder for each
 * opening, turns board cells into mouse drags and counts the covered squares. The tests then go
 * through snapping, overlap, lifting, picking, finishing, leaving the window, the solver and
 * damaged data. Tests that drag pieces rely on the default set, because the drag helpers take
 * their masks from kPieces and not from the set that was opened.
 */
#include "game/minigames/minigamepento.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigameclasses.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace game_test {
namespace {

using Brassmoor::MinigamePento;
using TS50::TVec2;

// A piece: its cells top row first, where it tiles the board, and its tray corner.
struct PieceDef {
    // Rows must be equally long, because the width is read from the first one. A '1' is a covered
    // square.
    std::vector<std::string> cells;
    // The board cell of the mask's top-left corner, which the piece itself need not cover: i05
    // sits at (0, 2), a square that i01 fills.
    int column, row;
    int trayX, trayY;
};

// Ten pieces cut from one tiling of the board, in name order:
//    1  2  2  2  3  3  3  4
//    1  1  2  2  3  4  4  4
//    1  5  5  6  3  4  7  7
//    5  5  6  6  6  8  9  7
//   10  5 10  6  8  8  9  7
//   10 10 10  8  8  9  9  9
const std::vector<PieceDef> kPieces = {
    {{"10", "11", "10"}, 0, 0, 90, 30},      {{"111", "011"}, 1, 0, 300, 28},
    {{"111", "100", "100"}, 4, 0, 60, 284},  {{"001", "111", "100"}, 5, 0, 60, 538},
    {{"011", "110", "010"}, 0, 2, 790, 90},  {{"010", "111", "010"}, 2, 2, 790, 320},
    {{"11", "01", "01"}, 6, 2, 820, 550},    {{"001", "011", "110"}, 3, 3, 300, 548},
    {{"010", "010", "111"}, 5, 3, 540, 548}, {{"101", "111"}, 0, 4, 540, 28},
};

// k counts from 0 and names from 1, padded to two digits so that name order is index order: 0
// gives "i01", 8 gives "i09", 9 gives "i10".
std::string PieceName(int k) { return (k < 9 ? "i0" : "i") + std::to_string(k + 1); }
std::string ShadowName(int k) { return (k < 9 ? "s0" : "s") + std::to_string(k + 1); }

// Pieces whose pictures are their cells (transparent elsewhere), shadows the same, and "shape.pdt" from the cells.
class MinigamePentoTest : public PuzzleTest {
protected:
    static constexpr int kCell = MinigamePento::kCell;

    // The puzzle has to go before the base fixture is torn down; as a member it would otherwise
    // live on until the fixture's destructor, after TearDown.
    void TearDown() override {
        pento_.reset();
        PuzzleTest::TearDown();
    }

    // Writes one record of 27 numbers per piece: a 5 x 5 mask row by row, padded with zeros, then
    // width and height in cells. Ten pieces therefore make 270 numbers, the count that the
    // damaged-data test expects in the log.
    static std::string Shapes(const std::vector<PieceDef>& pieces) {
        std::string text;
        for (const PieceDef& p : pieces) {
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    text += r < static_cast<int>(p.cells.size()) && c < static_cast<int>(p.cells[0].size()) &&
                                    p.cells[r][c] == '1'
                                ? "1, "
                                : "0, ";
            text += std::to_string(p.cells[0].size()) + ", " + std::to_string(p.cells.size()) + ",\n";
        }
        return text;
    }
    // Starts from a solid picture and clears the alpha of each pixel whose cell is not '1'.
    // Dividing a pixel coordinate by kCell gives its cell, so a click test on the picture should
    // agree with the mask.
    void CellPicture(const std::string& dir, const std::string& name, const PieceDef& p) {
        const auto w = static_cast<std::uint32_t>(p.cells[0].size() * kCell);
        const auto h = static_cast<std::uint32_t>(p.cells.size() * kCell);
        auto texture = Picture(name, w, h, 0xFF808080u, dir);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                if (p.cells[y / kCell][x / kCell] != '1')
                    SetAlpha(*texture, static_cast<int>(x), static_cast<int>(y), 0);
    }
    // The set of pieces, shadowCount shadows and the shape text (the pieces' own when empty).
    MinigamePento& Open(const std::vector<PieceDef>& pieces = kPieces, int shadowCount = -1,
                        const std::string& shapes = "", bool writeShapes = true) {
        // A new number for each opening keeps the files of an earlier set, perhaps a damaged one,
        // out of the next. The first folder of a test is "levels/44pento1".
        const std::string dir = "levels/44pento" + std::to_string(++opened_);
        std::string lua;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const PieceDef& p = pieces[k];
            const std::string at = std::to_string(p.trayX) + ", " + std::to_string(p.trayY);
            CellPicture(dir, PieceName(static_cast<int>(k)), p);
            lua += "addImage(\"" + PieceName(static_cast<int>(k)) + "\", " + at + ", false)\n";
            // A negative count gives each piece its shadow; 9 with ten pieces leaves out "s10"
            // alone.
            if (shadowCount < 0 || static_cast<int>(k) < shadowCount) {
                CellPicture(dir, ShadowName(static_cast<int>(k)), p);
                lua += "addImage(\"" + ShadowName(static_cast<int>(k)) + "\", " + at + ", true)\n";
            }
        }
        Put(dir + "/images.lua", lua);
        // An empty text stands for the pieces' own masks, so a missing file has to be asked for
        // with writeShapes false.
        if (writeShapes) Put(dir + "/shape.pdt", shapes.empty() ? Shapes(pieces) : shapes);
        // This replaces the puzzle of an earlier call, so a reference from a previous Open, or to
        // one of its images, must not be used any more.
        pento_ = std::make_unique<MinigamePento>(dir.c_str());
        Played();
        return *pento_;
    }
    // The lookup result is dereferenced unchecked, so the name must be one that the opened set
    // contains.
    Brassmoor::LevelImages::Image& Image(const std::string& name) {
        return *pento_->GetImages().LookupImage(name.c_str());
    }
    // A point on the piece's first covered cell.
    TVec2 Grip(int k) {
        // The image is looked up at each call, so the grip follows a piece that has moved to the
        // board.
        const Brassmoor::LevelImages::Image& piece = Image(PieceName(k));
        const PieceDef& p = kPieces[static_cast<std::size_t>(k)];
        const float w = static_cast<float>(p.cells[0].size() * kCell), h = static_cast<float>(p.cells.size() * kCell);
        int first = 0;
        while (p.cells[first / p.cells[0].size()][first % p.cells[0].size()] != '1') ++first;
        // pos is the centre, so half the size is taken off to reach the corner. For i05, with
        // "011" on top, first is 1 and the grip lies 90 right of and 30 below the picture's
        // corner, in the middle of its second cell.
        return TVec2(piece.pos.x - w / 2 + static_cast<float>(first % p.cells[0].size() * kCell + kCell / 2),
                     piece.pos.y - h / 2 + static_cast<float>(first / p.cells[0].size() * kCell + kCell / 2));
    }
    // Drags piece k by its grip so that its picture's top-left corner ends at (x, y).
    void DropCorner(int k, int x, int y) {
        const TVec2 grip = Grip(k);
        const PieceDef& p = kPieces[static_cast<std::size_t>(k)];
        const TVec2 corner(Image(PieceName(k)).pos.x - static_cast<float>(p.cells[0].size() * kCell) / 2,
                           Image(PieceName(k)).pos.y - static_cast<float>(p.cells.size() * kCell) / 2);
        // Pointer and picture move by the same amount, so the distance from the present corner to
        // the wanted one is added to the grip. A corner at 60 that should reach 270 moves the
        // pointer 210 to the right.
        const int fromX = static_cast<int>(grip.x), fromY = static_cast<int>(grip.y);
        const int toX = fromX + x - static_cast<int>(corner.x), toY = fromY + y - static_cast<int>(corner.y);
        Drag(*pento_, fromX, fromY, toX, toY);
    }
    // The board's first square has its corner at (270, 160); column 2, row 1 gives the corner
    // (390, 220).
    void DropOnCell(int k, int column, int row) { DropCorner(k, 270 + column * kCell, 160 + row * kCell); }
    // Board entries are 1 for a covered square and 0 for a free one, so their sum is the number of
    // covered squares.
    int Covered() const {
        int n = 0;
        for (const auto& cells : pento_->GetView().board)
            for (const int cell : cells) n += cell;
        return n;
    }

    std::unique_ptr<MinigamePento> pento_;
    int opened_ = 0;
};

TEST_F(MinigamePentoTest, OpensWithThePiecesInTheTrayAndAnEmptyBoard) {
    MinigamePento& pento = Open();
    EXPECT_FALSE(pento.closeRequested);
    EXPECT_FALSE(pento.smallFrame);
    EXPECT_FALSE(pento.showInventory);
    const MinigamePento::View view = pento.GetView();
    ASSERT_EQ(view.pieces.size(), kPieces.size());
    EXPECT_EQ(Covered(), 0);
    for (std::size_t k = 0; k < kPieces.size(); ++k) {
        // Column -1 marks a piece that is not on the board.
        EXPECT_EQ(view.pieces[k].column, -1);
        EXPECT_EQ(view.pieces[k].shape.width, static_cast<int>(kPieces[k].cells[0].size()));
        EXPECT_FALSE(Image(PieceName(static_cast<int>(k))).visible) << "the puzzle draws its pieces itself";
        EXPECT_TRUE(Image(ShadowName(static_cast<int>(k))).visible);
    }
    EXPECT_FALSE(pento.IsSolved());
}

// Piece 3 ("i03", three cells square, its corner (0, 0) covered) dropped by its top-left corner.
TEST_F(MinigamePentoTest, APieceSnapsToTheNearestCellOrGoesBackToItsTray) {
    struct Case {
        const char* what;
        int x, y;
        int column, row;  // -1: back to the tray
    };
    // A cell is 60 wide, so inside the board the change comes at half a cell, 30. At the left and
    // top edges the slack is larger, up to 89. The piece is 3 x 3, so on the 8 x 6 board its last
    // corner cell is (5, 3), since 5 + 3 = 8 and 3 + 3 = 6.
    const Case cases[] = {
        {"on cell (0, 0)", 270, 160, 0, 0},
        {"29 right of column 0", 299, 160, 0, 0},
        {"30 right: the next column", 300, 160, 1, 0},
        {"89 left of the board: still column 0", 181, 160, 0, 0},
        {"90 left of the board", 180, 160, -1, -1},
        {"89 above the board: still row 0", 270, 71, 0, 0},
        {"90 above the board", 270, 70, -1, -1},
        {"last column it fits", 270 + 5 * kCell, 160 + 3 * kCell, 5, 3},
        {"partly off the right edge", 270 + 6 * kCell, 160, -1, -1},
        {"partly off the bottom edge", 270, 160 + 4 * kCell, -1, -1},
        {"far outside the board", 1200, 900, -1, -1},
    };
    for (const Case& c : cases) {
        MinigamePento& pento = Open();
        // Copied before the drag, as the image's own position changes with it.
        const TVec2 tray = Image("i03").pos;
        DropCorner(2, c.x, c.y);
        const MinigamePento::View view = pento.GetView();
        EXPECT_EQ(view.held, -1) << c.what;
        EXPECT_EQ(view.pieces[2].column, c.column) << c.what;
        if (c.column >= 0) {
            EXPECT_EQ(view.pieces[2].row, c.row) << c.what;
            // 90 is half of the piece's 180 pixels. A placed picture sits 2 left of and 3 below
            // its exact squares, so on cell (0, 0) its centre is (358, 253).
            EXPECT_EQ(Image("i03").pos.x, 270.0f + c.column * kCell + 90.0f - 2.0f) << c.what;
            EXPECT_EQ(Image("i03").pos.y, 160.0f + c.row * kCell + 90.0f + 3.0f) << c.what;
            EXPECT_EQ(Covered(), 5) << c.what;
            EXPECT_EQ(view.board[c.row][c.column], 1) << c.what;
            EXPECT_EQ(view.board[c.row + 1][c.column + 1], 0) << c.what << ": a hole of the mask";
            EXPECT_FALSE(Image("s03").visible) << c.what;
            EXPECT_EQ(Played(), std::vector<std::string>{"sfxMgPento"}) << c.what;
        } else {
            EXPECT_EQ(Image("i03").pos.x, tray.x) << c.what;
            EXPECT_EQ(Image("i03").pos.y, tray.y) << c.what;
            EXPECT_EQ(Covered(), 0) << c.what;
            EXPECT_TRUE(Image("s03").visible) << c.what;
            // The shadow must come back fully opaque, not merely be switched on again.
            EXPECT_EQ(Image("s03").alpha, 1.0f) << c.what;
            EXPECT_TRUE(Played().empty()) << c.what;
        }
    }
}

TEST_F(MinigamePentoTest, AnOverlappingDropGoesBackAndAnInterlockingOneFits) {
    MinigamePento& pento = Open();
    DropOnCell(2, 0, 0);  // "i03" covers (0, 0), (1, 0), (2, 0), (0, 1), (0, 2)
    DropOnCell(5, 0, 0);  // the cross would cover (1, 0): back
    EXPECT_EQ(pento.GetView().pieces[5].column, -1);
    DropOnCell(5, 1, 1);  // its arms (2, 1), (1, 2), (3, 2)... misses "i03": fits in the hole
    EXPECT_EQ(pento.GetView().pieces[5].column, 1);
    // Five squares each; the refused first drop of the cross must have left none behind.
    EXPECT_EQ(Covered(), 10);
}

TEST_F(MinigamePentoTest, LiftingAPieceFreesExactlyItsSquares) {
    MinigamePento& pento = Open();
    DropOnCell(2, 0, 0);
    DropOnCell(5, 1, 1);
    const MinigamePento::Board before = pento.GetView().board;
    // Lift the cross by its middle and carry it off the board.
    const TVec2 middle = Image("i06").pos;
    // The middle of the picture is also the cross's centre square, so the press hits a covered
    // cell.
    pento.OnMouseDown(static_cast<int>(middle.x), static_cast<int>(middle.y));
    EXPECT_EQ(pento.GetView().held, 5);
    EXPECT_EQ(pento.GetView().pieces[5].column, -1);
    EXPECT_FALSE(Image("s06").visible) << "its tray shadow stays hidden while held";
    EXPECT_EQ(Covered(), 5);
    // Only y changes: with its centre near 700 the piece lies well below the board's bottom edge
    // at 520, so the release sends it back to the tray.
    pento.OnMouseMove(static_cast<int>(middle.x), 700);
    pento.OnMouseUp(static_cast<int>(middle.x), 700);
    EXPECT_EQ(Covered(), 5);
    MinigamePento::Board onlyFirst{};
    // Keeps the squares of row 0 and column 0 within the first three, which is exactly "i03". The
    // cross at (1, 1) touches neither row 0 nor column 0, so what remains is the board without it.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) onlyFirst[r][c] = before[r][c] && (r == 0 || c == 0) && c < 3 && r < 3 ? 1 : 0;
    EXPECT_EQ(pento.GetView().board, onlyFirst);
    EXPECT_TRUE(Image("s06").visible);
}

TEST_F(MinigamePentoTest, PressesPickTheFirstPieceInNameOrderUnderThePointer) {
    MinigamePento& pento = Open();
    struct Case {
        const char* what;
        int x, y;
        int held;
    };
    // i01 lies in the tray from (90, 30): (120, 60) is the middle of its first cell, and (180, 60)
    // the middle of the empty cell beside it. The cross starts at (790, 320), so (800, 330) is in
    // its open corner.
    const Case cases[] = {
        {"a covered cell of i01", 120, 60, 0},
        {"the empty cell of i01", 180, 60, -1},
        {"the empty corner of the cross", 800, 330, -1},
        {"the board", 500, 300, -1},
        {"outside everything", -20, 900, -1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(pento.OnMouseDown(c.x, c.y)) << c.what;
        EXPECT_EQ(pento.GetView().held, c.held) << c.what;
        // Only the case with nothing held is checked here: such a move must return false. For a
        // held piece the result is ignored.
        EXPECT_FALSE(pento.OnMouseMove(c.x + 1, c.y + 1) && c.held < 0) << c.what;
        // One pixel is far too little to reach the board, so i01 returns to its tray and the next
        // case starts from the same layout.
        pento.OnMouseUp(c.x + 1, c.y + 1);
    }
    // Two pieces under the pointer: the one earlier in name order.
    Image("i05").pos = Image("i01").pos;
    // Both pieces really cover this point: centred on i01, the wider i05 has its corner at (60,
    // 30), so x 120 falls in the second cell of its top row "011".
    EXPECT_TRUE(pento.OnMouseDown(120, 60));
    EXPECT_EQ(pento.GetView().held, 0);
}

TEST_F(MinigamePentoTest, CoveringEveryCellFinishesAndThenNothingLifts) {
    MinigamePento& pento = Open();
    for (std::size_t k = 0; k < kPieces.size(); ++k) {
        // Checked before each drop, so nine pieces on the board must not count as done.
        EXPECT_FALSE(pento.IsDone());
        DropOnCell(static_cast<int>(k), kPieces[k].column, kPieces[k].row);
        EXPECT_EQ(pento.GetView().pieces[k].column, kPieces[k].column) << k;
    }
    EXPECT_EQ(Covered(), 48);
    EXPECT_TRUE(pento.IsSolved());
    EXPECT_TRUE(pento.IsDone());
    EXPECT_EQ(Played().back(), "sfxMgDone");
    // The grip is taken from where i01 now lies on the board, so the press does hit the piece and
    // only the finished state can refuse it.
    const TVec2 grip = Grip(0);
    pento.OnMouseDown(static_cast<int>(grip.x), static_cast<int>(grip.y));
    EXPECT_EQ(pento.GetView().held, -1);
    EXPECT_EQ(Covered(), 48);
}

TEST_F(MinigamePentoTest, LeavingTheWindowEndsTheDrag) {
    MinigamePento& pento = Open();
    const TVec2 grip = Grip(2);
    pento.OnMouseDown(static_cast<int>(grip.x), static_cast<int>(grip.y));
    const TVec2 pos = Image("i03").pos;
    // The picture's corner is 90 left of and above pos. The move carries it to (272, 160), 2
    // pixels off column 0 and well within reach of the snap, without any release of the button.
    pento.OnMouseMove(static_cast<int>(grip.x) + 270 + 2 - static_cast<int>(pos.x - 90),
                      static_cast<int>(grip.y) + 160 - static_cast<int>(pos.y - 90));
    EXPECT_TRUE(pento.OnMouseLeave());
    EXPECT_EQ(pento.GetView().held, -1);
    EXPECT_EQ(pento.GetView().pieces[2].column, 0);
    EXPECT_EQ(Covered(), 5);
}

TEST_F(MinigamePentoTest, TheSolverTilesTheBoardFromTheTrayAndFromPiecesLyingWrong) {
    for (const bool wrong : {false, true}) {
        MinigamePento& pento = Open();
        if (wrong) {
            DropOnCell(2, 2, 2);  // not where the tiling wants it
            DropOnCell(9, 5, 0);
            DropOnCell(0, 0, 0);  // where it belongs
            // i03 and i10 cover 5 squares each and i01 covers 4. This confirms that all three
            // drops held before the solver has to deal with them.
            ASSERT_EQ(Covered(), 14);
        }
        auto solver = Brassmoor::MakeSolver("MinigamePento");
        ASSERT_NE(solver, nullptr);
        EXPECT_GT(RunSolver(pento, *solver, [&] { pento.Update(); }), 0) << wrong;
        EXPECT_TRUE(pento.IsDone()) << wrong;
        EXPECT_EQ(Covered(), 48);
    }
    // The class list must give this puzzle for its name. Folder 1, written by the first opening of
    // this test, is still there to be read.
    Brassmoor::MinigameArgs args;
    auto fromList = Brassmoor::FindMinigameClass("MinigamePento")("levels/44pento1", args);
    EXPECT_NE(dynamic_cast<MinigamePento*>(fromList.get()), nullptr);
}

// The board has 48 cells and room for 11 records; a shape is written square by square at the piece's cell, so data
// that would reach past either is refused when the puzzle opens.
TEST_F(MinigamePentoTest, DamagedDataIsRefusedAtOpenAndNeverWritesPastTheBoard) {
    // The extra single squares become "i11" and "i12". Twelve is the first count over the limit of
    // 11.
    std::vector<PieceDef> twelve = kPieces;
    twelve.push_back({{"1"}, 0, 0, 20, 700});
    twelve.push_back({{"1"}, 0, 0, 90, 700});
    std::string outside = Shapes(kPieces);
    // Both texts are 14 characters long, and the first match is the top row "10" of i01.
    outside.replace(outside.find("1, 0, 0, 0, 0,"), 14, "1, 0, 0, 0, 1,");  // i01 is 2 wide: a square in column 4
    std::string widthZero = Shapes(kPieces);
    // Masks hold only 0 and 1, so the first "2, 3," is the width and height that close the record
    // of i01.
    widthZero.replace(widthZero.find("2, 3,"), 5, "0, 3,");
    std::string tooWide = Shapes(kPieces);
    tooWide.replace(tooWide.find("2, 3,"), 5, "9, 3,");
    std::string twos = Shapes(kPieces);
    twos.replace(0, 1, "2");
    // Each record takes 81 characters, so half of the text is five whole records: 135 numbers
    // where 270 are needed.
    const std::string shortFile = Shapes(kPieces).substr(0, Shapes(kPieces).size() / 2);
    struct Case {
        const char* what;
        std::vector<PieceDef> pieces;
        int shadows;
        std::string shapes;
        bool write;
        const char* log;
    };
    const Case cases[] = {
        {"twelve pieces", twelve, -1, "", true, "the board takes 1 to 11 pieces ('i' pictures), the set has 12"},
        {"no pieces", {}, -1, "", true, "the board takes 1 to 11 pieces ('i' pictures), the set has 0"},
        {"a shadow missing", kPieces, 9, "", true, "10 pieces but only 9 tray shadows ('s' pictures)"},
        {"no shape file", kPieces, -1, "", false, "\"shape.pdt\" holds 0 numbers, 10 pieces need 270"},
        {"a short shape file", kPieces, -1, shortFile, true, "10 pieces need 270"},
        {"a square outside the stated width", kPieces, -1, outside, true,
         "the shape of \"i01\" in \"shape.pdt\" does not fit its 2 x 3 cells"},
        {"width 0", kPieces, -1, widthZero, true, "the shape of \"i01\" in \"shape.pdt\" does not fit its 0 x 3 cells"},
        {"width 9", kPieces, -1, tooWide, true, "the shape of \"i01\" in \"shape.pdt\" does not fit its 9 x 3 cells"},
        {"a mask value of 2", kPieces, -1, twos, true, "the shape of \"i01\""},
    };
    for (const Case& c : cases) {
        // Only the text logged after this mark is searched, so a message from an earlier case
        // cannot satisfy a later one.
        const std::size_t mark = LogText().size();
        MinigamePento& pento = Open(c.pieces, c.shadows, c.shapes, c.write);
        EXPECT_TRUE(pento.closeRequested) << c.what;
        EXPECT_TRUE(pento.HasFailed()) << c.what;
        const std::string log = LogText().substr(mark);
        EXPECT_NE(log.find(c.log), std::string::npos) << c.what << "\n" << log;
        EXPECT_TRUE(pento.GetView().broken) << c.what;
        // The puzzle object still exists after the refusal, so mouse input may reach it. None of
        // these calls may make it count as solved, not even for the set with no pieces.
        pento.OnMouseDown(120, 60);
        pento.OnMouseMove(300, 200);
        pento.OnMouseUp(300, 200);
        pento.OnMouseLeave();
        EXPECT_FALSE(pento.IsSolved()) << c.what;
        EXPECT_FALSE(pento.IsDone()) << c.what;
    }
}

}  // namespace
}  // namespace game_test
