#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/random.h"
#include "core/render/texture.h"
#include "game/scene/levelimages.h"
#include "game/screens/menupuzzleboard.h"
#include "tests/support/game/gametest.h"
#include "tests/support/rgbnear.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

using Brassmoor::MenuPuzzleBoard;
using TS50::testing::RgbNear;

constexpr std::uint32_t kBoardBackground = 0xFF404040u;
constexpr std::uint32_t kBoardStart = 0xFF2040A0u;  // the empty plate
constexpr std::uint32_t kBoardFinal = 0xFFC08040u;  // the finished picture

// A mask of width x height: alpha 255 inside the rectangle [inset, size - inset), 0 outside; black.
std::vector<std::uint32_t> Mask(int width, int height, int inset) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0u);
    for (int y = inset; y < height - inset; ++y)
        for (int x = inset; x < width - inset; ++x) pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u;
    return pixels;
}

// The board on the GL device over pictures on disk: a blue plate, a brown finished picture, piece masks of the
// piece's size that leave the piece's first 10 columns out, cut masks opaque over the piece (5 pixels in), clear
// rims, and the fall animations of "levels/menu", which carry a piece 2000 pixels down in one second.
class MenuBoardGlTest : public GameTest {
protected:
    MenuBoardGlTest() : GameTest({Device::kGl, 1024, 768, kBoardBackground}) {}

    void SetUp() override {
        GameTest::SetUp();
        WritePngFile("assets/qen/pstart.png", 1024, 768, std::vector<std::uint32_t>(1024 * 768, kBoardStart));
        WritePngFile("assets/qen/pfinal.png", 1024, 768, std::vector<std::uint32_t>(1024 * 768, kBoardFinal));
        WritePieceMasks(88, 56);
        for (const auto& [name, w, h, inset] : {std::tuple{"ps_hor", 98, 66, 5}, std::tuple{"ps_vert", 66, 98, 5},
                                                std::tuple{"pa_hor", 98, 66, 99}, std::tuple{"pa_vert", 66, 98, 99}})
            WritePngFile(std::string("assets/qen/") + name + ".png", w, h, Mask(w, h, inset));
        for (const char* fall : {"down1", "down2"}) {
            Write(std::string("assets/levels/menu/") + fall + ".ani",
                  "addLayer('f', false, 0) addKeyPos(0, 0, 0) addKeyPos(1000, 0, 2000) addKeyRot(0, 0)"
                  " addKeyRot(1000, 90)\n");
        }
        Write("assets/levels/menu/images.lua", "");
        TS50::srand(1);
    }
    // Piece masks of the given size for a horizontal piece (turned for a vertical one), clear in the first 10
    // columns.
    void WritePieceMasks(int longSide, int shortSide) {
        for (const bool horizontal : {true, false}) {
            const int w = horizontal ? longSide : shortSide, h = horizontal ? shortSide : longSide;
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0xFFFFFFFFu);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 10; ++x) pixels[static_cast<std::size_t>(y) * w + x] = 0x00FFFFFFu;
            WritePngFile(std::string("assets/qen/") + (horizontal ? "p_hor" : "p_vert") + ".png", w, h, pixels);
        }
    }
    std::vector<std::uint32_t> DrawBoard(MenuPuzzleBoard& board) {
        return Frame([&] { board.Draw(); });
    }
    void SaveShot(const std::vector<std::uint32_t>& pixels, const std::string& name) {
        const std::string folder = BRASSMOOR_TEST_SHOTS;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << Png(1024, 768, pixels);
        EXPECT_TRUE(out.good()) << folder << "/" << name;
    }
    static int CentreX(int col) { return 60 + 56 * col + 28; }
    static int CentreY(int row) { return 52 + 56 * row + 28; }
};

// Stages below the number are cut out of the plate (the set beneath shows through), the stage of the number is
// cut too unless it is pending, when its pieces lie loose, and the stages above stay plate.
TEST_F(MenuBoardGlTest, FixedStagesAreCutOutOfThePlateAndAPendingStageLiesLoose) {
    Mount();
    struct Case {
        const char* shot;
        int number;
        bool pending;
        std::size_t loose;
        bool stage1Cut, stage2Cut, stage3Cut;
    };
    const Case cases[] = {
        {"board-0.png", 0, false, 0, false, false, false},
        {"board-0-pending.png", 0, true, 0, false, false, false},
        {"board-2.png", 2, false, 0, true, true, false},
        {"board-3-pending.png", 3, true, 37, true, true, false},
        {"board-6-pending.png", 6, true, 0, true, true, true},
        {"board-99.png", 99, true, 0, true, true, true},
        {"board-negative.png", -4, false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        MenuPuzzleBoard board(0, c.number, c.pending);
        EXPECT_EQ(board.LooseCount(), c.loose);
        for (Brassmoor::MenuPuzzleBoard::Piece& piece : board.GetPieces()) piece.position = {980.0f, 720.0f};
        const std::vector<std::uint32_t> frame = DrawBoard(board);
        SaveShot(frame, c.shot);
        EXPECT_TRUE(RgbNear(At(frame, 5, 5), kBoardBackground, 8)) << "outside the overlay";
        EXPECT_TRUE(RgbNear(At(frame, CentreX(15), CentreY(0)), kBoardBackground, 8)) << "stage 0 is always cut";
        EXPECT_TRUE(RgbNear(At(frame, CentreX(0), CentreY(2)), kBoardBackground, 8)) << "stage 0 is always cut";
        for (const auto& [stage, cut, col, row] :
             {std::tuple{1, c.stage1Cut, 9, 3}, std::tuple{2, c.stage2Cut, 10, 9}, std::tuple{3, c.stage3Cut, 3, 7}}) {
            EXPECT_EQ(MenuPuzzleBoard::StageOf(col, row), stage);
            EXPECT_TRUE(RgbNear(At(frame, CentreX(col), CentreY(row)), cut ? kBoardBackground : kBoardStart, 8))
                << "stage " << stage;
        }
    }
}

// A pending stage's loose pieces start apart from one another and off the empty slots they go to, inside the
// scatter area, for every stage and however the random numbers fall: none hides another or a slot.
TEST_F(MenuBoardGlTest, APendingStagesLoosePiecesStartApartAndOffTheEmptySlots) {
    Mount();
    const auto rectOf = [](const Brassmoor::MenuPuzzleBoard::Piece& piece, const TS50::TVec2& centre) {
        const float w = piece.horizontal ? 44.0f : 28.0f, h = piece.horizontal ? 28.0f : 44.0f;
        return std::array<float, 4>{centre.x - w, centre.y - h, centre.x + w, centre.y + h};
    };
    const auto meet = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
        return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    };
    for (int stage = 1; stage < MenuPuzzleBoard::kStages; ++stage) {
        for (const unsigned seed : {1u, 7u, 4242u}) {
            SCOPED_TRACE("stage " + std::to_string(stage) + ", seed " + std::to_string(seed));
            TS50::srand(seed);
            MenuPuzzleBoard board(0, stage, true);
            const auto& pieces = board.GetPieces();
            ASSERT_GT(pieces.size(), 19u);
            for (auto a = pieces.begin(); a != pieces.end(); ++a) {
                const auto ra = rectOf(*a, a->position);
                EXPECT_GE(a->position.x, MenuPuzzleBoard::kScatterLeft);
                EXPECT_LT(a->position.x, MenuPuzzleBoard::kScatterLeft + MenuPuzzleBoard::kScatterWidth);
                EXPECT_GE(a->position.y, MenuPuzzleBoard::kScatterTop);
                EXPECT_LT(a->position.y, MenuPuzzleBoard::kScatterTop + MenuPuzzleBoard::kScatterHeight);
                for (auto b = pieces.begin(); b != pieces.end(); ++b) {
                    EXPECT_FALSE(meet(ra, rectOf(*b, b->home)))
                        << "piece (" << a->col << ", " << a->row << ") lies on the slot of (" << b->col << ", "
                        << b->row << ")";
                    if (b != a) {
                        EXPECT_FALSE(meet(ra, rectOf(*b, b->position)))
                            << "pieces (" << a->col << ", " << a->row << ") and (" << b->col << ", " << b->row
                            << ") overlap";
                    }
                }
            }
        }
    }
}

// A loose piece is cut out of the finished picture and shaped by its mask: drawn at its place it shows the
// picture, with the mask's clear columns letting the plate through.
TEST_F(MenuBoardGlTest, ALoosePieceShowsTheFinishedPictureShapedByItsMask) {
    Mount();
    MenuPuzzleBoard board(0, 1, true);
    ASSERT_EQ(board.LooseCount(), 29u);
    Brassmoor::MenuPuzzleBoard::Piece& piece = board.GetPieces().back();
    ASSERT_TRUE(piece.horizontal == MenuPuzzleBoard::IsHorizontal(piece.col, piece.row));
    piece.position = {500.0f, 700.0f};
    const std::vector<std::uint32_t> frame = DrawBoard(board);
    SaveShot(frame, "board-loose-piece.png");
    const int halfW = piece.horizontal ? 44 : 28;
    EXPECT_TRUE(RgbNear(At(frame, 500, 700), kBoardFinal, 8));
    EXPECT_TRUE(RgbNear(At(frame, 500 - halfW + 15, 700), kBoardFinal, 8));
    // The clear columns of the mask: the cut mask under the piece is black there.
    EXPECT_TRUE(RgbNear(At(frame, 500 - halfW + 4, 700), 0xFF000000u, 8));
}

// The first-start board: every piece of stages 1 to 5 at home, falling along its animation once its delay has
// passed on the fall clock, which starts with the board; no piece is removed.
TEST_F(MenuBoardGlTest, TheFirstStartBoardIsCompleteAndItsPiecesFallAwayAfterTheirDelays) {
    Mount();
    MenuPuzzleBoard board(1, 5, false);
    EXPECT_EQ(board.LooseCount(), 142u);
    for (const Brassmoor::MenuPuzzleBoard::Piece& piece : board.GetPieces()) {
        // 59 s plus up to 1.5 s, 0.1 s earlier a row; one time in ten plus up to 3 s, 0.3 s earlier a row.
        EXPECT_GE(piece.delay, 59000 - 300 * piece.row);
        EXPECT_LT(piece.delay, 62000 - 100 * piece.row);
    }
    std::vector<std::uint32_t> frame = DrawBoard(board);
    SaveShot(frame, "board-first-start.png");
    EXPECT_TRUE(RgbNear(At(frame, CentreX(9), CentreY(3)), kBoardFinal, 8)) << "the piece at home";
    EXPECT_TRUE(RgbNear(At(frame, CentreX(15), CentreY(0)), kBoardBackground, 8)) << "stage 0 is cut";

    time_.Advance(50000);
    frame = DrawBoard(board);
    EXPECT_TRUE(RgbNear(At(frame, CentreX(9), CentreY(3)), kBoardFinal, 8)) << "no piece falls before 57 seconds";
    time_.Advance(14000);
    frame = DrawBoard(board);
    SaveShot(frame, "board-fallen.png");
    EXPECT_TRUE(RgbNear(At(frame, CentreX(9), CentreY(3)), kBoardStart, 8)) << "the piece has fallen off its place";
    EXPECT_EQ(board.LooseCount(), 142u);
    EXPECT_GT(board.GetPieces().front().position.y, 768.0f);
}

// A drop snaps home only closer than 10 pixels to the piece's own cell centre (truncated toward zero).
TEST_F(MenuBoardGlTest, ADropSnapsHomeOnlyNearItsOwnCell) {
    Mount();
    struct Case {
        const char* what;
        float dx, dy;
        bool snaps;
    };
    const Case cases[] = {
        {"on the centre", 0.0f, 0.0f, true},         {"9.9 pixels right", 9.9f, 0.0f, true},
        {"10 pixels right", 10.0f, 0.0f, false},     {"7 and 7", 7.0f, 7.0f, true},
        {"8 and 6 (exactly 10)", 8.0f, 6.0f, false}, {"9.9 pixels up", 0.0f, -9.9f, true},
        {"one cell right", 56.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuPuzzleBoard board(0, 1, true);
        Brassmoor::MenuPuzzleBoard::Piece& piece = board.GetPieces().front();
        const float homeX = static_cast<float>(CentreX(piece.col)), homeY = static_cast<float>(CentreY(piece.row));
        piece.position = {300.0f, 600.0f};
        for (auto it = std::next(board.GetPieces().begin()); it != board.GetPieces().end(); ++it)
            it->position = {980.0f, 720.0f};
        board.SetHeld(board.GrabPiece(300, 600));
        ASSERT_EQ(board.GetHeld(), &piece);
        board.SetLastMouse(300, 600);
        board.DragPiece(static_cast<int>(homeX) + 1, static_cast<int>(homeY));
        piece.position = {homeX + c.dx, homeY + c.dy};
        board.PlacePiece();
        EXPECT_EQ(board.GetHeld(), nullptr);
        EXPECT_EQ(board.LooseCount(), c.snaps ? 28u : 29u);
    }
}

// Where loose pieces overlap, the one drawn on top is the one a press takes; the taken piece is drawn over the
// others while held and stays on top where it is dropped. The finished picture is a gradient here, so that two
// pieces cut from far apart show different colours at one point of the screen.
TEST_F(MenuBoardGlTest, APressTakesThePieceOnTopAndTheHeldPieceIsDrawnOverTheOthers) {
    const auto finalAt = [](int x, int y) {
        return 0xFF000040u | static_cast<std::uint32_t>(x / 8) << 16 | static_cast<std::uint32_t>(y / 8) << 8;
    };
    std::vector<std::uint32_t> gradient(1024 * 768);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) gradient[static_cast<std::size_t>(y) * 1024 + x] = finalAt(x, y);
    WritePngFile("assets/qen/pfinal.png", 1024, 768, gradient);
    Mount();
    MenuPuzzleBoard board(0, 1, true);
    for (Brassmoor::MenuPuzzleBoard::Piece& piece : board.GetPieces()) piece.position = {980.0f, 720.0f};
    // Stage 1 begins with cell (9, 3), a horizontal piece, and ends with (14, 3), a vertical one drawn after it.
    Brassmoor::MenuPuzzleBoard::Piece& lower = board.GetPieces().front();
    Brassmoor::MenuPuzzleBoard::Piece& upper = board.GetPieces().back();
    ASSERT_TRUE(lower.horizontal && !upper.horizontal);
    lower.position = {400.0f, 400.0f};  // covers x 356..444 (its first 10 columns clear)
    upper.position = {430.0f, 400.0f};  // covers x 402..458 (clear up to 412)
    // What a piece shows at a point of the screen: its cell's part of the finished picture.
    const auto shows = [&](const Brassmoor::MenuPuzzleBoard::Piece& piece, int x, int y) {
        return finalAt(static_cast<int>(piece.home.x - piece.position.x) + x,
                       static_cast<int>(piece.home.y - piece.position.y) + y);
    };
    std::vector<std::uint32_t> frame = DrawBoard(board);
    ASSERT_TRUE(RgbNear(At(frame, 415, 400), shows(upper, 415, 400), 2)) << "the later piece is drawn on top";
    ASSERT_FALSE(RgbNear(shows(upper, 415, 400), shows(lower, 415, 400), 8));

    EXPECT_EQ(board.GrabPiece(415, 400), &upper) << "a press on the overlap takes the piece on top";
    EXPECT_EQ(board.GrabPiece(10, 10), nullptr);

    // The lower piece taken where it shows and moved 5 pixels right, under the other's edge.
    board.SetHeld(board.GrabPiece(380, 400));
    ASSERT_EQ(board.GetHeld(), &lower);
    EXPECT_EQ(&board.GetPieces().back(), &lower) << "the held piece is drawn last";
    board.SetLastMouse(380, 400);
    board.DragPiece(385, 400);
    frame = DrawBoard(board);
    SaveShot(frame, "board-held-on-top.png");
    EXPECT_TRUE(RgbNear(At(frame, 415, 400), shows(lower, 415, 400), 2)) << "the held piece is drawn over the other";
    board.PlacePiece();
    EXPECT_EQ(board.LooseCount(), 29u);
    frame = DrawBoard(board);
    EXPECT_TRUE(RgbNear(At(frame, 415, 400), shows(lower, 415, 400), 2)) << "the dropped piece stays on top";
    EXPECT_EQ(board.GrabPiece(415, 400), &lower);
}

// Masks larger than the pieces are walked only over the piece's pixels, and a mask whose pixels cannot be had
// costs its cuts, logged, instead of a lock retried for ever.
TEST_F(MenuBoardGlTest, OversizedOrUnreadableMasksLeaveTheBoardWhole) {
    WritePieceMasks(180, 120);
    Write("assets/qen/ps_vert.png", "not a picture");
    Mount();
    MenuPuzzleBoard board(0, 1, true);
    EXPECT_TRUE(LogHas("could not be locked"));
    Brassmoor::MenuPuzzleBoard::Piece& piece = board.GetPieces().front();
    ASSERT_TRUE(piece.texture);
    EXPECT_EQ(piece.texture->GetWidth(), piece.horizontal ? 88u : 56u);
    for (Brassmoor::MenuPuzzleBoard::Piece& other : board.GetPieces()) other.position = {980.0f, 720.0f};
    piece.position = {500.0f, 600.0f};
    const std::vector<std::uint32_t> frame = DrawBoard(board);
    EXPECT_TRUE(RgbNear(At(frame, 500, 600), kBoardFinal, 8));
}

}  // namespace
}  // namespace game_test
