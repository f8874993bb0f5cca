#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "core/render/texture.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "tests/support/game/gametest.h"
#include "tests/support/rgbnear.h"

namespace {

using TS50::testing::kBlue;
using TS50::testing::kGreen;
using TS50::testing::kRed;
using TS50::testing::kWhite;

using Brassmoor::GameItems;

constexpr std::uint32_t kBack = 0xFF000000u;

// The panel drawn on a GL device as wide as the game: an incomplete red gear, a complete blue key, a green task
// picture and a white badge.
class InventoryPanelGlTest : public game_test::GameTest {
protected:
    InventoryPanelGlTest() : GameTest({game_test::Device::kGl, 1024, 480, kBack}) {}
    void SetUp() override {
        GameTest::SetUp();
        PutPicture("levels/items/gearnone", 32, kRed);
        PutPicture("levels/items/key", 32, kBlue);
        PutPicture("levels/items/chest", 40, kGreen);
        PutPicture("qen/circle", 24, kWhite);
    }
    void PutPicture(const std::string& name, std::uint32_t side, std::uint32_t colour) {
        Put(name + ".png", Png(side, side, std::vector<std::uint32_t>(side * side, colour)));
    }
    // Pixels of the rectangle that are dark (the badge's number on white).
    int DarkPixels(const std::vector<std::uint32_t>& frame, int x0, int y0, int x1, int y1) const {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) dark += (At(frame, x, y) & 0xFFu) < 0x80u;
        return dark;
    }
};

TEST_F(InventoryPanelGlTest, ItemsPeekInAtTheEdgeWhenHiddenAndStandBesideTheirTaskWhenShown) {
    const struct {
        const char* what;
        float shown;
        bool open;
        struct {
            int x, y;
            std::uint32_t colour;
        } points[4];
    } cases[] = {
        {"hidden", 0.0f, false, {{982, 244, kRed}, {982, 295, kBlue}, {964, 270, kBack}, {887, 244, kBack}}},
        {"shown", 1.0f, true, {{887, 244, kRed}, {887, 295, kBlue}, {964, 270, kGreen}, {995, 244, kBack}}},
    };
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        items.loadTask("chest", "gear", 3, 1, "key", 1, 1);
        items.shown = c.shown;
        items.panelOpen = c.open;
        items.holdTimer = 1.0f;
        const std::vector<std::uint32_t> frame = Frame([&] { items.DrawPanel(900, 400); });
        for (const auto& p : c.points) {
            EXPECT_TRUE(TS50::testing::RgbNear(At(frame, p.x, p.y), p.colour, 8))
                << c.what << " at " << p.x << "," << p.y << std::hex << ": " << At(frame, p.x, p.y);
        }
    }
}

TEST_F(InventoryPanelGlTest, AnIncompleteItemsBadgeCarriesTheMissingCountAndACompleteItemHasNone) {
    for (const int got : {1, 3}) {
        GameItems items(*prefs_);
        items.loadTask("chest", "gear", 3, got, "", 0, 0);
        PutPicture("levels/items/gear", 32, kRed);
        const std::vector<std::uint32_t> frame = Frame([&] { items.DrawPanel(900, 400); });
        // The badge lies centred at (954, 254), 24 pixels square.
        if (got < 3) {
            EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 944, 244), kWhite, 8)) << "the badge";
            EXPECT_GT(DarkPixels(frame, 943, 243, 966, 266), 3) << "the number on the badge";
        } else {
            EXPECT_EQ(DarkPixels(frame, 943, 243, 966, 266), 23 * 23) << "no badge";
        }
    }
}

// A held item hangs below right of the pointer, and its slot in the panel is drawn faint while it is held, so that
// the player sees the item went to the pointer; dropped, the slot is whole again.
TEST_F(InventoryPanelGlTest, AHeldItemHangsAtThePointerAndItsSlotShowsFaint) {
    GameItems items(*prefs_);
    items.loadTask("chest", "gear", 3, 1, "key", 1, 1);
    items.shown = 1.0f;
    items.panelOpen = true;
    items.holdTimer = 1.0f;
    const auto Blue = [&](const std::vector<std::uint32_t>& frame, int x, int y) {
        return TS50::testing::RgbNear(At(frame, x, y), kBlue, 8);
    };
    std::vector<std::uint32_t> frame = Frame([&] { items.DrawPanel(900, 400); });
    ASSERT_TRUE(Blue(frame, 887, 295)) << "the key in its slot";

    items.SetSelected("key");
    ASSERT_TRUE(items.HasSelectedItem());
    frame = Frame([&] { items.DrawPanel(300, 100); });
    EXPECT_TRUE(Blue(frame, 340, 160)) << "the key at the pointer + (40, 60)";
    const std::uint32_t slot = At(frame, 887, 295);
    EXPECT_FALSE(Blue(frame, 887, 295)) << std::hex << slot;
    EXPECT_GT(slot & 0xFFu, 0x30u) << "faint, not gone: " << std::hex << slot;
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 887, 244), kRed, 8)) << "the gear, not held, as it was";

    items.SetSelected("");
    for (int i = 0; i < 30; ++i) items.Update();
    frame = Frame([&] { items.DrawPanel(300, 100); });
    EXPECT_TRUE(Blue(frame, 887, 295)) << "dropped, the slot is whole again";
    EXPECT_FALSE(Blue(frame, 340, 160));
}

TEST_F(InventoryPanelGlTest, AFlyingPictureIsDrawnCentredOnItsPathAndGoneAfterArriving) {
    GameItems items(*prefs_);
    items.loadTask("chest", "gear", 3, 1, "", 0, 0);
    PutPicture("levels/items/coin", 8, kBlue);
    Frame([&] { items.DrawPanel(900, 400); });  // the gear's slot: (979, 244)
    Brassmoor::FlyingItems flying(items);
    flying.Add("gear", TS50::TTexture::Get("levels/items/coin"), TS50::TVec2(500, 400));
    for (int i = 0; i < 25; ++i) flying.Update();
    // After 25 steps the picture is centred at (500.2, 375.0): 25 pixels up the hop.
    std::vector<std::uint32_t> frame = Frame([&] { flying.Draw(); });
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 500, 375), kBlue, 8));
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 497, 372), kBlue, 8));
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 500, 366), kBack, 8));
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 500, 400), kBack, 8)) << "no longer at the start";
    for (int i = 0; i < 26; ++i) flying.Update();
    // Step 51: centred at (971.4, 245.7), short of the slot; drawn once more, then gone (counted at the start).
    frame = Frame([&] { flying.Draw(); });
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 971, 246), kBlue, 8));
    EXPECT_EQ(items.GetItemCount("gear"), 2);
    frame = Frame([&] { flying.Draw(); });
    EXPECT_TRUE(TS50::testing::RgbNear(At(frame, 971, 246), kBack, 8));
}

}  // namespace
