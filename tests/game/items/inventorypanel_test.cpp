/*
 * Checks the item panel's layout, timing and picking by comparing the sprites a frame draws with
 * lists of names, positions, alphas and scales. A typical test loads tasks into a fresh GameItems,
 * registers their pictures, then alternates Draw, Update and OnPanelClick. Update advances the
 * slide, hold timer, fade and pulses, while DrawPanel applies the pointer's open and close rule
 * and stores the slot points. Clicks are matched against those stored points, so a test has to
 * draw a frame before it can pick an item up from its slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/items/gameitems.h"
#include "tests/game/items/inventorypaneltest.h"
#include "tests/support/testlog.h"

namespace {

using Brassmoor::GameItems;
using game_test::Sprite;
using TS50::TString;
using TS50::TVec2;
using TS50::testing::Occurrences;

// Absolute tolerance in pixels, alpha and scale alike. The eased positions are computed in floats,
// so exact equality would be too strict for them.
constexpr float kPanelNear = 1e-3f;

bool Same(const Sprite& a, const Sprite& b) {
    return a.name == b.name && std::fabs(a.x - b.x) < kPanelNear && std::fabs(a.y - b.y) < kPanelNear &&
           std::fabs(a.alpha - b.alpha) < kPanelNear && std::fabs(a.scale - b.scale) < kPanelNear;
}

// The order of the sprites matters as well as their values, since entries are compared index by
// index. A size mismatch leaves this helper before the loop can index past the shorter list, but
// the calling test carries on.
void ExpectSprites(const std::vector<Sprite>& drawn, const std::vector<Sprite>& expected, const std::string& what) {
    ASSERT_EQ(drawn.size(), expected.size()) << what;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_TRUE(Same(drawn[i], expected[i]))
            << what << " #" << i << ": " << drawn[i] << ", expected " << expected[i];
    }
}

// Adds the standard four-task panel and short sprite builders to the base fixture of the same name
// in game_test. After Draw, drawn_ describes the latest frame alone.
class InventoryPanelTest : public game_test::InventoryPanelTest {
protected:
    // chest: gear 0/3 and key 1/1; clock: a done spring and bolt 2/2; the puzzle piece 4/9; lamp: bulb 1/1.
    void AddTasks(GameItems& items) {
        items.loadTask("chest", "gear", 3, 0, "key", 1, 1);
        items.loadTask("clock", "spring", 0, 0, "bolt", 2, 2);
        items.loadTask("pazzle", "piece", 9, 4, "", 0, 0);
        items.loadTask("lamp", "bulb", 1, 1, "", 0, 0);
        Pictures(items);
    }
    // One frame with the pointer where it neither opens nor closes the panel.
    void Draw(GameItems& items, int px = 900, int py = 500) {
        // Sprites of an earlier frame would otherwise count towards this one and break the size
        // checks and the uses of drawn_.back().
        drawn_.clear();
        items.DrawPanel(px, py);
    }
    // Builds an expected item or task sprite; the folder is prepended here, so callers pass the
    // bare picture name. Alpha and scale default to a sprite at rest.
    static Sprite S(const char* name, float x, float y, float alpha = 1.0f, float scale = 1.0f) {
        return {std::string("levels/items/") + name, x, y, alpha, scale};
    }
    static Sprite Badge(float x, float y) { return {"qen/circle", x, y, 1.0f, 1.0f}; }
};

// Runs the same tasks through the stages of the slide. Items sit 77 left of the panel's x and
// badges 105 left, so x 1059 gives 982 and 954, and x 964 gives 887 and 859. The puzzle piece
// keeps its place at (982, 185) at every stage and its task takes no room in the column: the other
// task pictures stand at 270, 380 and 490 when shown.
TEST_F(InventoryPanelTest, ItemsAndTaskPicturesAreLaidOutAsThePanelSlidesIn) {
    // 0.0625 is 0.5 to the fourth power, so halfway through the slide the panel is already close
    // to its final place: m is 969.9375. The heights ease the same way: the bolt goes from 346 to
    // 405 and stands at 405 - 59 * 0.0625 = 401.3125.
    const float m = 964.0f + 95.0f * 0.0625f;  // half shown: eased 0.0625 of the way back to hidden
    // Task pictures start a further 10.6 to the right, at 1069.6 when hidden, and that extra
    // shrinks with the same factor, giving 970.6 here.
    const float t = m + 10.6f * 0.0625f;
    const struct {
        const char* what;
        float shown;
        bool open;
        std::vector<Sprite> sprites;
    } cases[] = {
        {"hidden: items stack 51 apart at x 1059, no task pictures",
         0.0f,
         false,
         {S("gearnone", 982, 244), Badge(954, 254), S("key", 982, 295), S("bolt", 982, 346), S("piecenone", 982, 185),
          Badge(954, 195), S("bulb", 982, 397)}},
        {"just opened: task pictures join off the edge",
         0.0f,
         true,
         {S("gearnone", 982, 244), Badge(954, 254), S("key", 982, 295), S("chest", 1069.6f, 270), S("bolt", 982, 346),
          S("clock", 1069.6f, 321), S("piecenone", 982, 185), Badge(954, 195), S("bulb", 982, 397),
          S("lamp", 1069.6f, 423)}},
        {"half shown",
         0.5f,
         true,
         {S("gearnone", m - 77, 244), Badge(m - 105, 254), S("key", m - 77, 295), S("chest", t, 270),
          S("bolt", m - 77, 401.3125f), S("clock", t, 376.3125f), S("piecenone", 982, 185), Badge(954, 195),
          S("bulb", m - 77, 459.8125f), S("lamp", t, 485.8125f)}},
        {"closing, half shown, looks the same", 0.5f, false, {}},
        {"shown: each task takes 110 with its items left of its picture",
         1.0f,
         true,
         {S("gearnone", 887, 244), Badge(859, 254), S("key", 887, 295), S("chest", 964, 270), S("bolt", 887, 405),
          S("clock", 964, 380), S("piecenone", 982, 185), Badge(954, 195), S("bulb", 887, 464), S("lamp", 964, 490)}},
    };
    // Holds the frame of the preceding case. A case with an empty sprite list is compared with it,
    // so the closing case must stay directly after the half shown one.
    std::vector<Sprite> previous;
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        AddTasks(items);
        items.shown = c.shown;
        items.panelOpen = c.open;
        items.holdTimer = 1.0f;
        Draw(items);
        ExpectSprites(drawn_, c.sprites.empty() ? previous : c.sprites, c.what);
        previous = drawn_;
    }
}

// A slot point lies 3 left of the x at which the item's sprite is drawn, 979 against 982, at the
// same height. The spring needs nothing more and gets no slot, so its point stays at (0, 0).
TEST_F(InventoryPanelTest, DrawingSetsEachShownItemsSlotPointAndLeavesOthersAlone) {
    GameItems items(*prefs_);
    AddTasks(items);
    Draw(items);
    const struct {
        const char* item;
        TVec2 pos;
    } cases[] = {{"gear", {979, 244}}, {"key", {979, 295}},   {"spring", {0, 0}},
                 {"bolt", {979, 346}}, {"piece", {979, 185}}, {"bulb", {979, 397}}};
    for (const auto& c : cases) {
        EXPECT_EQ(items.GetItemPos(c.item).x, c.pos.x) << c.item;
        EXPECT_EQ(items.GetItemPos(c.item).y, c.pos.y) << c.item;
    }
    // The fallback for an item without a slot is the last click plus the offset at which a held
    // item hangs: 300 + 40 and 200 + 60.
    items.clickX = 300;
    items.clickY = 200;
    EXPECT_EQ(items.GetItemPos("nut").x, 340.0f) << "no slot: the last click + (40, 60)";
    EXPECT_EQ(items.GetItemPos("nut").y, 260.0f);
}

// Complete means got is at least the needed count, so 4 of 3 looks the same as 3 of 3: the full
// picture and no badge.
TEST_F(InventoryPanelTest, AnIncompleteItemShowsItsNonePictureAndBadgeUntilItIsComplete) {
    const struct {
        int got;
        std::vector<Sprite> sprites;
    } cases[] = {
        {2, {S("gearnone", 982, 244), Badge(954, 254)}},
        {3, {S("gear", 982, 244)}},
        {4, {S("gear", 982, 244)}},
    };
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        items.loadTask("chest", "gear", 3, c.got, "", 0, 0);
        Pictures(items);
        Draw(items);
        ExpectSprites(drawn_, c.sprites, "got " + std::to_string(c.got));
    }
}

// The task picture's pulse repeats with each whole unit of newPulse: at 2.75 it is halfway to its
// extreme (alpha 0.9, scale 1.05), at 2.5 and 0.5 it is at the extreme (0.8 and 1.1). Zero and
// below mean at rest. The item's swell peaks at 1.08 when its pulse is 0.5 and is back to 1 at
// both ends.
TEST_F(InventoryPanelTest, NewTasksPulseTheirPictureAndCountedItemsSwell) {
    const struct {
        float newPulse, itemPulse;
        float taskAlpha, taskScale, itemScale;
    } cases[] = {
        {3.0f, 1.0f, 1.0f, 1.0f, 1.0f},   {2.75f, 0.75f, 0.9f, 1.05f, 1.04f}, {2.5f, 0.5f, 0.8f, 1.1f, 1.08f},
        {0.5f, 0.25f, 0.8f, 1.1f, 1.04f}, {0.0f, 0.0f, 1.0f, 1.0f, 1.0f},     {-1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        items.loadTask("lamp", "bulb", 1, 1, "", 0, 0);
        Pictures(items);
        items.tasks[0].newPulse = c.newPulse;
        items.tasks[0].item1.pulse = c.itemPulse;
        items.shown = 1.0f;
        items.panelOpen = true;
        Draw(items);
        ExpectSprites(drawn_, {S("bulb", 887, 244, 1.0f, c.itemScale), S("lamp", 964, 270, c.taskAlpha, c.taskScale)},
                      "pulse " + std::to_string(c.newPulse) + " / " + std::to_string(c.itemPulse));
    }
}

// The slide, fade and item pulse stop at their limits, while the hold timer and newPulse run on
// below zero: after 101 updates newPulse is 3 - 3.03 = -0.03. A pulse that starts at 0, as item2's
// does, stays there.
TEST_F(InventoryPanelTest, UpdatesSlideThePanelRunTheHoldAndDecayFadeAndPulses) {
    const struct {
        const char* what;
        bool open;
        float shown;
        int updates;
        float expectShown;
    } cases[] = {
        {"opening 0.03 per update", true, 0.0f, 10, 0.3f},
        {"opening ends at 1", true, 0.0f, 34, 1.0f},
        {"closing 0.01 per update", false, 1.0f, 50, 0.5f},
        {"closing ends at 0", false, 1.0f, 101, 0.0f},
        {"shown stays", true, 1.0f, 5, 1.0f},
        {"hidden stays", false, 0.0f, 5, 0.0f},
    };
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        items.loadTask("chest", "gear", 3, 0, "key", 1, 1);
        items.panelOpen = c.open;
        items.shown = c.shown;
        items.holdTimer = 3.0f;
        items.fade = 1.0f;
        items.tasks[0].newPulse = 3.0f;
        items.tasks[0].item1.pulse = 1.0f;
        // No frame is drawn in between, so the pointer rule in DrawPanel cannot change panelOpen
        // during the run.
        for (int i = 0; i < c.updates; ++i) items.Update();
        EXPECT_NEAR(items.shown, c.expectShown, 1e-4) << c.what;
        EXPECT_GE(items.shown, 0.0f) << c.what;
        EXPECT_LE(items.shown, 1.0f) << c.what;
        EXPECT_NEAR(items.holdTimer, 3.0f - 0.01f * c.updates, 1e-4) << c.what;
        // One whole step of tolerance, looser than the other checks.
        EXPECT_NEAR(items.fade, std::max(1.0f - 0.05f * c.updates, 0.0f), 0.05f) << c.what;
        EXPECT_NEAR(items.tasks[0].newPulse, 3.0f - 0.03f * c.updates, 1e-4) << c.what;
        EXPECT_NEAR(items.tasks[0].item1.pulse, std::max(1.0f - 0.05f * c.updates, 0.0f), 1e-4) << c.what;
        EXPECT_GE(items.tasks[0].item1.pulse, 0.0f) << c.what;
        EXPECT_EQ(items.tasks[0].item2.pulse, 0.0f) << c.what;
    }
}

// All limits are strict: the pointer must be beyond 1000 to open, and left of 800 with the hold
// below 0 to close. Opening sets the hold to 3 and closing sets it to 1; in the remaining cases
// the timer is left as it was.
TEST_F(InventoryPanelTest, ThePointerOpensThePanelAtTheRightEdgeAndClosesItLeftOf800AfterTheHold) {
    const struct {
        bool open;
        float hold;
        int px;
        bool expectOpen;
        float expectHold;
    } cases[] = {
        {false, -5.0f, 1001, true, 3.0f}, {false, -5.0f, 1000, false, -5.0f}, {true, -1.0f, 900, true, -1.0f},
        {true, -1.0f, 800, true, -1.0f},  {true, 0.5f, 700, true, 0.5f},      {true, -0.01f, 700, false, 1.0f},
        {true, 0.0f, 700, true, 0.0f},    {false, -1.0f, 700, false, -1.0f},
    };
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        items.panelOpen = c.open;
        items.holdTimer = c.hold;
        items.DrawPanel(c.px, 300);
        EXPECT_EQ(items.panelOpen, c.expectOpen) << c.open << " " << c.hold << " " << c.px;
        EXPECT_EQ(items.holdTimer, c.expectHold) << c.open << " " << c.hold << " " << c.px;
    }
}

// The hold of 3 falls by 0.01 per update, so it is about 0 after 300 updates. It must be below 0
// to close the panel, and float rounding decides whether that takes update 300 or 301.
TEST_F(InventoryPanelTest, APanelOpenedAtTheEdgeClosesAfter300UpdatesWithThePointerAt700) {
    GameItems items(*prefs_);
    items.DrawPanel(1020, 300);
    ASSERT_TRUE(items.panelOpen);
    int updates = 0;
    // The cap of 400 ends the loop if the panel never closes, so the range checks fail instead of
    // the test hanging.
    while (items.panelOpen && updates < 400) {
        items.Update();
        ++updates;
        items.DrawPanel(700, 300);
    }
    EXPECT_GE(updates, 300);
    EXPECT_LE(updates, 301);
    EXPECT_FLOAT_EQ(items.holdTimer, 1.0f);
}

// The reach is a square: 19 pixels along either axis still hits and 20 misses. With slots 51
// apart, neighbouring squares do not overlap. An incomplete item cannot be picked up, and the
// click position is recorded whether or not it hits.
TEST_F(InventoryPanelTest, AClickWithin19PixelsOfACompleteItemsSlotPicksItUp) {
    const struct {
        const char* what;
        int x, y;
        const char* selected;
    } cases[] = {
        {"key slot", 979, 295, "key"},     {"19 left", 960, 295, "key"},        {"20 left", 959, 295, ""},
        {"19 right", 998, 295, "key"},     {"20 right", 999, 295, ""},          {"19 up", 979, 276, "key"},
        {"20 up", 979, 275, ""},           {"19 down", 979, 314, "key"},        {"20 down", 979, 315, ""},
        {"incomplete gear", 979, 244, ""}, {"complete bolt", 979, 346, "bolt"}, {"far from the panel", 500, 400, ""},
    };
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        AddTasks(items);
        Draw(items);
        items.OnPanelClick(c.x, c.y);
        EXPECT_EQ(items.GetSelectedItem(), TString(c.selected)) << c.what;
        EXPECT_EQ(items.HasSelectedItem(), *c.selected != 0) << c.what;
        EXPECT_EQ(items.clickX, c.x) << c.what;
        EXPECT_EQ(items.clickY, c.y) << c.what;
    }
}

// The pointer reaching for a hidden item anywhere a click takes it leaves the panel closed, so the item stays put
// under it; the panel opens only right of the slots' reach.
TEST_F(InventoryPanelTest, APointerWithinAHiddenItemsReachLeavesThePanelClosedForTheClick) {
    // 960 to 998 is the key's slot at 979 plus and minus 19, which ends short of the opening limit
    // at 1000. Raising the reach or lowering that limit could make the two overlap.
    for (int x = 960; x <= 998; ++x) {
        GameItems items(*prefs_);
        AddTasks(items);
        // Sets the slot points with the pointer out of the way, before it moves over the key.
        Draw(items);
        Draw(items, x, 295);
        EXPECT_FALSE(items.panelOpen) << x;
        items.OnPanelClick(x, 295);
        EXPECT_EQ(items.GetSelectedItem(), TString("key")) << x;
    }
}

// Once done, the key drops out of the drawing, but its slot point keeps the value from the last
// frame that showed it, and clicks still match against that.
TEST_F(InventoryPanelTest, ADoneItemIsNoLongerDrawnButCanBePickedUpAtItsLastSlot) {
    GameItems items(*prefs_);
    AddTasks(items);
    Draw(items);
    items.actionItemDel("key");
    Draw(items);
    for (const Sprite& s : drawn_) EXPECT_NE(s.name, "levels/items/key");
    items.OnPanelClick(979, 295);
    EXPECT_EQ(items.GetSelectedItem(), TString("key"));
}

TEST_F(InventoryPanelTest, AnItemNeverDrawnOnThePanelCannotBePickedUpAtTheScreenCorner) {
    GameItems items(*prefs_);
    AddTasks(items);  // the clock's spring is done and was never drawn: its slot point is (0, 0)
    Draw(items);
    // (5, 5) is within 19 pixels of the spring's unset point, so distance alone would count as a
    // hit.
    items.OnPanelClick(5, 5);
    EXPECT_FALSE(items.HasSelectedItem());
    items.OnPanelClick(979, 295);
    EXPECT_EQ(items.GetSelectedItem(), TString("key")) << "drawn items still are picked up";
}

// The held sprite is the last one drawn and hangs at the pointer plus (40, 60). A click while
// something is held drops it and picks nothing up, even on another complete item's slot.
TEST_F(InventoryPanelTest, AHeldItemFollowsThePointerAndFliesBackToItsSlotWhenDropped) {
    GameItems items(*prefs_);
    AddTasks(items);
    Draw(items);
    items.OnPanelClick(979, 295);
    Draw(items, 300, 200);
    EXPECT_TRUE(Same(drawn_.back(), S("key", 340, 260))) << drawn_.back();

    items.OnPanelClick(979, 346);  // on the complete bolt's slot: the click only drops the key
    EXPECT_FALSE(items.HasSelectedItem());
    EXPECT_EQ(items.previous, TString("key"));
    EXPECT_EQ(items.fade, 1.0f);
    // The flight starts where the key was hanging at the click: 979 + 40 and 346 + 60.
    EXPECT_EQ(items.fadePos.x, 1019.0f);
    EXPECT_EQ(items.fadePos.y, 406.0f);

    const struct {
        int updates;  // since the drop
        bool drawn;
        Sprite sprite;
    } cases[] = {
        {0, true, S("key", 1019, 406, 1.0f, 1.0f)},
        {10, true, S("key", 1019 - 40 * 0.0625f, 406 - 111 * 0.0625f, 0.5f, 0.5f)},
        {21, false, {}},
    };
    int done = 0;
    for (const auto& c : cases) {
        // The count carries over between cases, so 10 and 21 are totals since the drop and not
        // further updates.
        for (; done < c.updates; ++done) items.Update();
        Draw(items);
        const std::size_t slots = 7;  // the panel's own sprites come first
        ASSERT_EQ(drawn_.size(), slots + (c.drawn ? 1 : 0)) << c.updates;
        if (c.drawn) {
            EXPECT_TRUE(Same(drawn_.back(), c.sprite)) << c.updates << ": " << drawn_.back();
        }
    }
}

// With the chest gone the key has no slot to return to. It stays at the drop click plus (40, 60),
// the same point GetItemPos gives for an item without a slot, while alpha and scale still shrink.
TEST_F(InventoryPanelTest, AHeldItemWhoseTaskIsRemovedIsStillDrawnAndFadesWhereItWasDropped) {
    GameItems items(*prefs_);
    AddTasks(items);
    Draw(items);
    items.OnPanelClick(979, 295);
    items.actionTaskDel("chest");
    Draw(items, 300, 200);
    EXPECT_TRUE(Same(drawn_.back(), S("key", 340, 260))) << drawn_.back();
    items.OnPanelClick(300, 200);
    for (int i = 0; i < 10; ++i) items.Update();
    Draw(items, 300, 200);
    EXPECT_TRUE(Same(drawn_.back(), S("key", 340, 260, 0.5f, 0.5f))) << drawn_.back();
}

TEST_F(InventoryPanelTest, HoldingAnItemNoTaskHasIsLoggedAndChangesNothing) {
    GameItems items(*prefs_);
    AddTasks(items);
    items.SetSelected("key");
    items.SetSelected("nut");
    EXPECT_EQ(items.GetSelectedItem(), TString("key"));
    EXPECT_TRUE(LogHas("GameItems: cannot hold \"nut\": no task has that item"));
}

// A drop that started a fade here would add an eighth sprite, or log a lookup for a picture
// without a name.
TEST_F(InventoryPanelTest, DroppingWithNothingHeldStartsNoFlyBack) {
    GameItems items(*prefs_);
    AddTasks(items);
    items.SetSelected("");
    EXPECT_EQ(items.fade, 0.0f);
    EXPECT_TRUE(items.previous.IsEmpty());
    Draw(items);
    EXPECT_EQ(drawn_.size(), 7u) << "only the panel";
    EXPECT_FALSE(LogHas("GameItems: no picture \"levels/items/\""));
}

// The pictures are registered one by one so that ghostnone is absent. Its badge and the key keep
// their usual places, so a missing picture does not shift the layout. Three frames are drawn to
// show that neither message repeats.
TEST_F(InventoryPanelTest, AMissingPictureIsLoggedOnceAndTheRestOfThePanelIsDrawn) {
    GameItems items(*prefs_);
    items.loadTask("chest", "ghost", 2, 0, "key", 1, 1);
    Picture("qen/circle");
    Picture("levels/items/key");
    for (int frame = 0; frame < 3; ++frame) Draw(items);
    ExpectSprites(drawn_, {Badge(954, 254), S("key", 982, 295)}, "without the ghost's picture");
    EXPECT_EQ(items.GetItemPos("ghost").x, 979.0f) << "the slot is still set";
    const std::string log = LogText();
    EXPECT_EQ(Occurrences(log, "GameItems: no picture \"levels/items/ghostnone\"; the panel leaves it out"), 1u);
    EXPECT_EQ(Occurrences(log, "Texture asset not found: levels/items/ghostnone"), 1u);
}

}  // namespace
