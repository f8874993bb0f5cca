/*
 * Checks a mouse cursor drawn as a window of its own, by sending mouse events through the window
 * manager and reading back the pixels. The fixture puts a move-counting window inside the dialog,
 * adds the cursor at the top level and paints a small picture for it. The single test then walks
 * one cursor through a table of steps, drawing after each, and compares the picture's place, the
 * mouse capture and the count of moves that got through to the window below.
 */
#include "game/player/customcursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/render/texture.h"
#include "core/system/engineevent.h"
#include "tests/support/rgbnear.h"
#include "tests/support/windowdrawtest.h"

namespace Brassmoor {
namespace customcursor_test {

using namespace TS50;

using TS50::testing::kGreen;
using TS50::testing::kRed;

constexpr int kCursorWidth = 128, kCursorHeight = 96;
constexpr int kPictureWidth = 20, kPictureHeight = 10;
const TVec2 kHotSpot(13.0f, 4.0f);

// Counts the mouse moves that reach it.
class MoveCounter : public TWindow {
public:
    bool OnMouseMove(const TWindowPoint&) override {
        ++moves;
        return true;
    }
    int moves = 0;
};

// The cursor as a top-level window over a dialog that fills the screen, with a green 20 x 10 picture whose pixel
// at the hot spot (13, 4) is red.
class CustomCursorTest : public TS50::testing::WindowDrawTest {
protected:
    CustomCursorTest() : WindowDrawTest(kCursorWidth, kCursorHeight) {}
    void SetUp() override {
        WindowDrawTest::SetUp();
        below_ = new MoveCounter();
        below_->SetSize(kCursorWidth, kCursorHeight);
        dialog_->AddChild(below_, false);
        cursor_ = new TCustomCursor();
        manager_->AddTopLevelWindow(cursor_);
        std::shared_ptr<TTexture> picture = TTexture::Create(kPictureWidth, kPictureHeight, true, 0);
        // A fatal failure in SetUp makes gtest skip the test body, so the steps never run without
        // a picture.
        ASSERT_TRUE(picture);
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(picture->Lock(&pixels, &pitch, 2));
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) pixels[y * pitch + x] = kGreen;
        // The index is counted in whole pixels, row times pitch plus column, here 4 * pitch + 13.
        // It must follow the green fill, which would paint over it.
        pixels[static_cast<int>(kHotSpot.y) * pitch + static_cast<int>(kHotSpot.x)] = kRed;
        picture->Unlock();
        sprite_ = TSprite::Create(0, picture);
    }

    void Send(int kind, int x, int y) {
        TEngineEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        manager_->HandleEvent(event);
    }
    int Lit() const {
        // The mask drops the alpha byte, so a black pixel counts as unlit whatever its alpha.
        return Count(TRect(0, 0, kCursorWidth, kCursorHeight), [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0; });
    }

    MoveCounter* below_ = nullptr;
    TCustomCursor* cursor_ = nullptr;
    std::shared_ptr<TSprite> sprite_;
};

TEST_F(CustomCursorTest, PictureFollowsTheMouseWithItsHotSpotUnderThePointer) {
    // The fixture gives the cursor no size, so it has to arrive at the full screen size without
    // the test's help.
    EXPECT_EQ(cursor_->GetWidth(), kCursorWidth);
    EXPECT_EQ(cursor_->GetHeight(), kCursorHeight);
    enum Action { kGiveSprite, kTakeSprite, kMove, kLeave };
    // The rows share one cursor, so their order matters: each expects the state the rows before it
    // left. Leaving the window ends both drawing and capture, while taking the sprite away ends
    // only the drawing.
    const struct {
        const char* what;
        Action action;
        int x, y;
        bool drawn;
        bool captured;
    } steps[] = {
        {"a sprite before any movement", kGiveSprite, 0, 0, false, false},
        {"the mouse moves in", kMove, 50, 40, true, true},
        {"the mouse moves on", kMove, 70, 20, true, true},
        {"the mouse leaves the window", kLeave, 0, 0, false, false},
        {"the mouse comes back", kMove, 30, 60, true, true},
        {"the sprite is taken away", kTakeSprite, 0, 0, false, true},
        {"a move without a sprite", kMove, 60, 50, false, true},
    };
    int x = 0, y = 0, moves = 0;
    for (const auto& step : steps) {
        switch (step.action) {
            case kGiveSprite:
                cursor_->SetSprite(kHotSpot, sprite_);
                break;
            case kTakeSprite:
                cursor_->SetSprite(kHotSpot, nullptr);
                break;
            case kMove:
                Send(kEventMouseMove, step.x, step.y);
                x = step.x;
                y = step.y;
                ++moves;
                break;
            case kLeave:
                Send(kEventMouseLeave, 0, 0);
                break;
        }
        Draw();
        EXPECT_EQ(below_->moves, moves) << step.what << ": the cursor consumes no movement";
        EXPECT_EQ(dialog_->IsCaptured(cursor_), step.captured) << step.what;
        if (!step.drawn) {
            EXPECT_EQ(Lit(), 0) << step.what;
            continue;
        }
        EXPECT_EQ(At(x, y), kRed) << step.what;
        // For the move to (50, 40) the corner is (37, 36), and the opposite one checked below is
        // (56, 45).
        const int left = x - static_cast<int>(kHotSpot.x), top = y - static_cast<int>(kHotSpot.y);
        EXPECT_EQ(At(left, top), kGreen) << step.what;
        EXPECT_EQ(At(left + kPictureWidth - 1, top + kPictureHeight - 1), kGreen) << step.what;
        // Exactly 200 lit pixels rules out a leftover copy at an earlier position; each drawn step
        // keeps the picture wholly on the screen, so none are clipped.
        EXPECT_EQ(Lit(), kPictureWidth * kPictureHeight) << step.what;
    }
}

}  // namespace customcursor_test
}  // namespace Brassmoor
