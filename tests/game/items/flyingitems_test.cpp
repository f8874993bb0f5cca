/*
 * Tests the flights that carry a taken item's picture to its slot in the item panel.
 * FlyingItems::Add credits the item in GameItems and starts a flight, Update moves the flights on
 * by one step, and Draw draws them and then ends those that have arrived. Fly() repeats that pair
 * as frames would, so the tests measure a flight's life in steps and read positions from the
 * sprites recorded in drawn_. Counts and the slot's pulse are read back from the GameItems the
 * flights were built on.
 */
#include "game/items/flyingitems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/items/gameitems.h"
#include "tests/game/items/inventorypaneltest.h"

namespace {

using Brassmoor::FlyingItems;
using Brassmoor::GameItems;
using TS50::TString;
using TS50::TVec2;

constexpr float kNear = 0.02f;

class FlyingItemsTest : public game_test::InventoryPanelTest {
protected:
    // The item "gear" (0 of 3) with its slot from a hidden panel's drawing at (979, 244), and the picture "coin".
    void SetUp() override {
        InventoryPanelTest::SetUp();
        items_ = std::make_unique<GameItems>(*prefs_);
        // After the task's name come name, need and count for each of its two items, so the second
        // item is empty here.
        items_->loadTask("chest", "gear", 3, 0, "", 0, 0);
        Pictures(*items_);
        // A flight to "gear" takes its target from the slot this draw places.
        items_->DrawPanel(900, 500);
        coin_ = Picture("coin");
        // The panel's own sprites are dropped, so that drawn_ holds only what the flights draw.
        drawn_.clear();
    }
    void TearDown() override {
        // The items were built on prefs_, so they go before the base fixture is torn down.
        items_.reset();
        InventoryPanelTest::TearDown();
    }

    // Steps every flight n times, drawing after each step as the owner's frames do; answers the sprites of the
    // last draw.
    std::vector<game_test::Sprite> Fly(FlyingItems& flying, int steps) {
        for (int i = 0; i < steps; ++i) {
            flying.Update();
            // Emptied between step and draw, so that only the last draw is answered; the result is
            // a copy, which later calls leave alone.
            drawn_.clear();
            flying.Draw();
        }
        return drawn_;
    }

    std::unique_ptr<GameItems> items_;
    std::shared_ptr<game_test::RecordingTexture> coin_;
};

// An eased straight way and a hop add up. At step 25 the way is only 0.046 % done, 0.177 of 384
// sideways, while the hop gives 25. At step 35 it is 5.5 % done and the hop gives about 50: 400 -
// 5.8 - 49.95 is 344.27. From y = 50 the same hop is added downwards: 50 + 0.11 + 25 = 75.11.
TEST_F(FlyingItemsTest, AFlightFollowsItsEasedHopAndEndsOnTheDrawAfterItsFiftyFirstStep) {
    const struct {
        const char* what;
        TVec2 from, to;
        int steps;
        float x, y;  // where the picture is drawn after that many steps
    } cases[] = {
        {"first step: still at the start", {500, 400}, {884, 295}, 1, 500.0f, 400.0f},
        {"halfway in time: 25 up, barely sideways", {500, 400}, {884, 295}, 25, 500.177f, 374.952f},
        {"the top of the hop", {500, 400}, {884, 295}, 35, 521.124f, 344.273f},
        {"step 50: on the target, not yet arrived", {500, 400}, {884, 295}, 50, 884.0f, 295.0f},
        {"step 51: drawn 1.6 % short, then ended", {500, 400}, {884, 295}, 51, 877.860f, 295.878f},
        {"a start near the top dips downwards", {300, 50}, {884, 295}, 25, 300.269f, 75.113f},
        {"and keeps below its start", {300, 50}, {884, 295}, 35, 332.126f, 113.428f},
    };
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        items.loadTask("chest", "gear", 3, 0, "", 0, 0);
        items.clickX = static_cast<int>(c.to.x) - 40;  // no slot drawn: the flight aims at the last click + (40, 60)
        items.clickY = static_cast<int>(c.to.y) - 60;
        FlyingItems flying(items);
        flying.Add("nut", coin_, c.from);
        const std::vector<game_test::Sprite> last = Fly(flying, c.steps);
        ASSERT_EQ(last.size(), 1u) << c.what;
        EXPECT_EQ(last[0].name, "coin") << c.what;
        EXPECT_NEAR(last[0].x, c.x, kNear) << c.what;
        EXPECT_NEAR(last[0].y, c.y, kNear) << c.what;
        EXPECT_EQ(last[0].alpha, 1.0f) << c.what;
        EXPECT_EQ(last[0].scale, 1.0f) << c.what;
        EXPECT_EQ(flying.GetFlights().size(), c.steps < 51 ? 1u : 0u) << c.what;
    }
}

// The count is saved as the flight starts, so that a commit during the flight keeps it; the arrival only shows it.
TEST_F(FlyingItemsTest, AnItemCountsAndIsSavedAsItStartsFlyingToItsPanelSlotAndItsArrivalPulsesTheSlot) {
    FlyingItems flying(*items_);
    flying.Add("gear", coin_, TVec2(500, 400));
    ASSERT_EQ(flying.GetFlights().size(), 1u);
    EXPECT_EQ(flying.GetFlights()[0].to.x, 979.0f);
    EXPECT_EQ(flying.GetFlights()[0].to.y, 244.0f);
    EXPECT_EQ(flying.GetFlights()[0].current.x, 0.0f) << "not placed before its first step";
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
    EXPECT_EQ(prefs_->GetString("Tasks", "", TS50::TPrefsDB::kCurrentUser), items_->FormatTasks());
    EXPECT_EQ(items_->tasks[0].item1.pulse, 0.0f) << "the slot waits for the picture";
    Fly(flying, 50);
    EXPECT_EQ(flying.GetFlights().size(), 1u);
    // The 51st step is taken by hand, to look at the slot between the step and the draw that ends
    // the flight.
    flying.Update();
    EXPECT_EQ(items_->tasks[0].item1.pulse, 0.0f) << "arrival is shown by the draw";
    drawn_.clear();
    flying.Draw();
    EXPECT_EQ(drawn_.size(), 1u) << "drawn once more on arrival";
    EXPECT_EQ(items_->GetItemCount("gear"), 1) << "not counted again";
    EXPECT_EQ(items_->tasks[0].item1.pulse, 1.0f);
    EXPECT_TRUE(flying.GetFlights().empty());
}

// The flight returns to its own start, so x stays 200. The steps add up to 25, 35 and 51: the
// picture is 25 up, then about 50 up, and 0.8 short of its start in the draw that ends it.
TEST_F(FlyingItemsTest, AFinalFlightHopsInPlaceAndItsCreditMatchesNoItem) {
    FlyingItems flying(*items_);
    flying.Add("final", coin_, TVec2(200, 300));
    const float ys[] = {274.999f, 250.049f, 299.199f};
    const int steps[] = {25, 10, 16};
    for (int i = 0; i < 3; ++i) {
        const std::vector<game_test::Sprite> last = Fly(flying, steps[i]);
        ASSERT_EQ(last.size(), 1u);
        EXPECT_NEAR(last[0].x, 200.0f, kNear);
        EXPECT_NEAR(last[0].y, ys[i], kNear);
    }
    EXPECT_TRUE(flying.GetFlights().empty());
    EXPECT_EQ(items_->GetItemCount("gear"), 0);
}

TEST_F(FlyingItemsTest, FinishAllEndsEveryFlightStillUnderWayWithoutCountingItAgain) {
    FlyingItems flying(*items_);
    flying.Add("gear", coin_, TVec2(500, 400));
    Fly(flying, 10);
    flying.Add("gear", coin_, TVec2(100, 100));
    flying.Add("nut", coin_, TVec2(100, 100));
    EXPECT_EQ(items_->GetItemCount("gear"), 2);
    // Both gears were counted by their Add, so ending them early has to leave 2, not 4.
    flying.FinishAll();
    EXPECT_TRUE(flying.GetFlights().empty());
    EXPECT_EQ(items_->GetItemCount("gear"), 2);
    drawn_.clear();
    flying.Draw();
    EXPECT_TRUE(drawn_.empty());
}

TEST_F(FlyingItemsTest, FlightsAreDrawnInOrderOfStartAndArriveOneByOne) {
    FlyingItems flying(*items_);
    const auto bolt = Picture("bolt");
    flying.Add("gear", coin_, TVec2(500, 400));
    Fly(flying, 5);
    flying.Add("gear", bolt, TVec2(500, 400));
    // These 46 steps make 51 for "coin" but 46 for "bolt": the last draw still shows both, then
    // ends the first. Five more bring "bolt" to its own 51st.
    std::vector<game_test::Sprite> last = Fly(flying, 46);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].name, "coin");
    EXPECT_EQ(last[1].name, "bolt");
    EXPECT_EQ(flying.GetFlights().size(), 1u);
    last = Fly(flying, 5);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].name, "bolt");
    EXPECT_TRUE(flying.GetFlights().empty());
    EXPECT_EQ(items_->GetItemCount("gear"), 2);
}

TEST_F(FlyingItemsTest, AFlightWithoutAPictureIsLoggedFliesUnseenAndIsCounted) {
    FlyingItems flying(*items_);
    flying.Add("gear", nullptr, TVec2(500, 400));
    EXPECT_TRUE(LogHas("FlyingItems: \"gear\" has no picture; it flies unseen and is counted"));
    // The flight lasts its full 51 steps with nothing recorded, and the count made by Add stands.
    EXPECT_TRUE(Fly(flying, 51).empty());
    EXPECT_EQ(items_->GetItemCount("gear"), 1);
}

}  // namespace
