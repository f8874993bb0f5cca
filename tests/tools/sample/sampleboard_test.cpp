#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/render/texture.h"
#include "game/screens/menupuzzleboard.h"
#include "tests/support/game/sampletest.h"
#include "tools/sample/pixelfont.h"

namespace sample_test {
namespace {

using Brassmoor::MenuPuzzleBoard;

// The menu board's pictures as the game loads them from the generated archive: a piece snaps only into its own
// cell, so the finished picture must tell the cells apart, and the plate's empty slots must show which piece goes
// where.
class SampleBoardTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Read("qen/pfinal", &finished_));
        ASSERT_NO_FATAL_FAILURE(Read("qen/pstart", &plate_));
    }
    static void Read(const char* name, std::vector<std::uint32_t>* out) {
        const std::shared_ptr<TS50::TTexture> texture = TS50::TTexture::Get(name);
        ASSERT_TRUE(texture) << name;
        ASSERT_EQ(texture->GetWidth(), 1024u) << name;
        ASSERT_EQ(texture->GetHeight(), 768u) << name;
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(texture->Lock(&pixels, &pitch, 1)) << name;
        out->resize(1024 * 768);
        for (int y = 0; y < 768; ++y)
            std::copy_n(pixels + static_cast<std::size_t>(y) * pitch, 1024, out->begin() + y * 1024);
        texture->Unlock();
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * 1024 + x];
    }
    // A point of a cell: (0, 0) is its top-left corner.
    static int X(int col, int dx) { return MenuPuzzleBoard::kOriginX + MenuPuzzleBoard::kCellSize * col + dx; }
    static int Y(int row, int dy) { return MenuPuzzleBoard::kOriginY + MenuPuzzleBoard::kCellSize * row + dy; }

    // The box in a cell's middle where a later chapter's slot shows that chapter's number.
    static bool InNumber(int x, int y) {
        const int col = (x - MenuPuzzleBoard::kOriginX) / MenuPuzzleBoard::kCellSize;
        const int row = (y - MenuPuzzleBoard::kOriginY) / MenuPuzzleBoard::kCellSize;
        const int dx = x - X(col, 28), dy = y - Y(row, 28);
        return MenuPuzzleBoard::StageOf(col, row) > 0 && dx >= -kNumberHalfWidth && dx <= kNumberHalfWidth &&
               dy >= -kNumberHalfHeight && dy <= kNumberHalfHeight;
    }
    static constexpr int kNumberScale = 3;
    static constexpr int kNumberHalfWidth = sample::pixelfont::kGlyphWidth * kNumberScale / 2 + 1;
    static constexpr int kNumberHalfHeight = sample::pixelfont::kGlyphHeight * kNumberScale / 2 + 1;

    std::vector<std::uint32_t> finished_, plate_;
};

struct Tone {
    double hue, saturation, lightness;  // degrees, 0..1, 0..1
};

Tone ToneOf(std::uint32_t argb) {
    const double r = (argb >> 16 & 0xFF) / 255.0, g = (argb >> 8 & 0xFF) / 255.0, b = (argb & 0xFF) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    const double lightness = (hi + lo) / 2;
    if (d == 0) return {0, 0, lightness};
    const double saturation = lightness > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    double hue = hi == r ? std::fmod((g - b) / d + 6, 6.0) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
    return {hue * 60, saturation, lightness};
}

double HueApart(const Tone& a, const Tone& b) {
    const double apart = std::fabs(a.hue - b.hue);
    return std::min(apart, 360 - apart);
}

double RgbApart(std::uint32_t a, std::uint32_t b) {
    double sum = 0;
    for (int shift : {16, 8, 0}) {
        const double d = static_cast<double>(a >> shift & 0xFF) - static_cast<double>(b >> shift & 0xFF);
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Each cell's colour (read beside its pipe) stands plainly apart from all eight neighbours', and no two cells of
// the board share a colour.
TEST_F(SampleBoardTest, EveryCellOfTheFinishedPictureLooksUnlikeItsNeighbours) {
    constexpr int kColumns = MenuPuzzleBoard::kColumns, kRows = MenuPuzzleBoard::kRows;
    const auto colour = [&](int col, int row) { return At(finished_, X(col, 8), Y(row, 8)); };
    double nearest = 1e9;
    int alike = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            for (int other = 0; other < kColumns * kRows; ++other) {
                const int oc = other % kColumns, orow = other / kColumns;
                if (oc == col && orow == row) continue;
                const double apart = RgbApart(colour(col, row), colour(oc, orow));
                if (apart < 8 && ++alike <= 5)
                    ADD_FAILURE() << "cells (" << col << ", " << row << ") and (" << oc << ", " << orow << ") alike";
                if (std::abs(oc - col) <= 1 && std::abs(orow - row) <= 1) nearest = std::min(nearest, apart);
            }
        }
    }
    EXPECT_EQ(alike, 0);
    EXPECT_GE(nearest, 36.0) << "the nearest two neighbours' colours";
}

// The plate shows in every slot its cell of the finished picture faintly: the same hue and lightness pixel for
// pixel, nearly grey, where the finished picture is plainly coloured (but for the chapter's number in the middle of
// a later chapter's slot). Matched by hue and lightness, the colour of a slot is nearest that of its own cell in the
// finished picture, of all the cells.
TEST_F(SampleBoardTest, EachEmptySlotShowsItsOwnCellFaintly) {
    constexpr int kColumns = MenuPuzzleBoard::kColumns, kRows = MenuPuzzleBoard::kRows;
    int unlike = 0;
    for (int y = Y(0, 0); y < Y(kRows, 0); ++y) {
        for (int x = X(0, 0); x < X(kColumns, 0); ++x) {
            if (InNumber(x, y)) continue;
            const Tone ghost = ToneOf(At(plate_, x, y)), finished = ToneOf(At(finished_, x, y));
            const bool like = HueApart(ghost, finished) <= 8 &&
                              std::fabs(ghost.lightness - finished.lightness) <= 0.01 && ghost.saturation < 0.25 &&
                              finished.saturation > 0.35;
            if (!like && ++unlike <= 5) ADD_FAILURE() << "(" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(unlike, 0);

    const auto centre = [](const std::vector<std::uint32_t>& pixels, int cell) {
        return ToneOf(At(pixels, X(cell % kColumns, 28), Y(cell / kColumns, 6)));
    };
    int elsewhere = 0;
    for (int cell = 0; cell < kColumns * kRows; ++cell) {
        const Tone ghost = centre(plate_, cell);
        int best = -1;
        double bestApart = 1e9;
        for (int other = 0; other < kColumns * kRows; ++other) {
            const Tone finished = centre(finished_, other);
            const double apart = HueApart(ghost, finished) / 180 + 3 * std::fabs(ghost.lightness - finished.lightness);
            if (apart < bestApart) best = other, bestApart = apart;
        }
        if (best != cell && ++elsewhere <= 5) {
            ADD_FAILURE() << "the slot of cell (" << cell % kColumns << ", " << cell / kColumns << ") looks like cell ("
                          << best % kColumns << ", " << best / kColumns << ")";
        }
    }
    EXPECT_EQ(elsewhere, 0);
}

// The slots of each later chapter's stage show that chapter's number in their middle, in the font's pixels three
// times over, plainly lighter or darker than the slot; the cells laid from the start show none. So the stage a
// finished chapter lays stands apart from the slots of the chapters still to come.
TEST_F(SampleBoardTest, EachLaterChaptersSlotsShowThatChaptersNumber) {
    int wrong = 0;
    for (int row = 0; row < MenuPuzzleBoard::kRows; ++row) {
        for (int col = 0; col < MenuPuzzleBoard::kColumns; ++col) {
            const int stage = MenuPuzzleBoard::StageOf(col, row);
            const std::uint8_t* glyph = sample::pixelfont::Glyph(static_cast<char>('0' + stage));
            const int left = X(col, 28) - (sample::pixelfont::kGlyphWidth * kNumberScale) / 2;
            const int top = Y(row, (MenuPuzzleBoard::kCellSize - sample::pixelfont::kGlyphHeight * kNumberScale) / 2);
            int unlike = 0;
            for (int gy = 0; gy < sample::pixelfont::kGlyphHeight * kNumberScale; ++gy) {
                for (int gx = 0; gx < sample::pixelfont::kGlyphWidth * kNumberScale; ++gx) {
                    const int x = left + gx, y = top + gy;
                    const bool ink =
                        std::fabs(ToneOf(At(plate_, x, y)).lightness - ToneOf(At(finished_, x, y)).lightness) > 0.2;
                    const bool wanted =
                        stage > 0 &&
                        (glyph[gy / kNumberScale] >> (sample::pixelfont::kGlyphWidth - 1 - gx / kNumberScale) & 1);
                    unlike += ink != wanted ? 1 : 0;
                }
            }
            if (unlike > 0 && ++wrong <= 5)
                ADD_FAILURE() << "cell (" << col << ", " << row << ") of stage " << stage << ": " << unlike
                              << " pixels unlike its number";
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace sample_test
