/*
 * Checks windows directly, without sending them events: how style values become a position and
 * size, how a style finds its values, and how a window treats its flags and children. A style
 * starts as Lua text that StyleTable evaluates and wraps, and a TWindowStyle reads through that
 * handle, which the tests keep alive beside it. Globals used by the text or by the lookup are set
 * with Run first.
 */
#include "core/window/window.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/window/windowstyle.h"
#include "tests/core/window/windowtestsupport.h"

namespace window_test {
namespace {

using WindowTest = WindowManagerTest;

// A style handle on the Lua table the text evaluates to.
std::unique_ptr<TLuaTable> StyleTable(script_test::ScriptTest& test, lua_State* L, const std::string& table) {
    // Running "return {...}" leaves the table on top of the Lua stack for TLuaTable. Globals in
    // the text, such as kCenter, are resolved here, before any layout.
    EXPECT_TRUE(luaL_dostring(L, ("return " + table).c_str()) == 0) << table;
    return std::make_unique<TLuaTable>(L);
}

// With a parent 800 wide and a width of 100, kCenter + 10 gives (800 - 100) / 2 + 10 = 360. kMax -
// 10 gives 790, or 690 when align = 2 makes x the right edge. From x = 20, a width of kMax - 10 is
// 800 - 20 - 10 = 770. A negative width reaches left from x.
TEST_F(WindowTest, LayoutValuesResolveAgainstTheParent) {
    // An offset on a centred x narrows a kMax width by twice its size, whatever its sign: 1024 -
    // 100 - 20 = 904. The left edge is then (1024 - 904) / 2 = 60, moved by the offset to 70 or
    // 50.
    const struct {
        const char* style;
        int parentWidth;
        bool final;
        int left, width;
    } cases[] = {
        {"{x = kCenter, w = 100}", 800, false, 350, 100},
        {"{x = kCenter + 10, w = 100}", 800, false, 360, 100},
        {"{x = kMax - 10, w = 100}", 800, false, 790, 100},
        {"{x = kMax - 10, w = 100, align = 2}", 800, false, 690, 100},
        {"{x = 20, w = kMax - 10}", 800, false, 20, 770},
        {"{x = kCenter, w = kMax - 100}", 1024, false, 50, 924},
        {"{x = kCenter + 10, w = kMax - 100}", 1024, false, 70, 904},
        {"{x = kCenter - 10, w = kMax - 100}", 1024, false, 50, 904},
        {"{x = 500, w = -100}", 800, false, 400, 100},
        {"{x = 200, w = 100, align = 1}", 800, false, 150, 100},
        // Nothing to centre by: the first pass waits, the final pass puts the edge at x.
        {"{x = 200, w = 0, align = 1}", 800, false, 0, 0},
        {"{x = 200, w = 0, align = 1}", 800, true, 200, 0},
        {"{x = kCenter, w = 0}", 800, false, 0, 0},
        // A parent without size leaves layout that depends on it alone.
        {"{x = kCenter, w = 100}", 0, true, 0, 0},
    };
    lua_State* L = script_->GetOwnLuaState();
    Run("kCenter = 80000; kMax = 160000");
    for (const auto& c : cases) {
        TWindow parent;
        parent.SetSize(c.parentWidth, 100);
        auto* child = new TWindow();
        parent.AddChild(child, false);
        auto table = StyleTable(*this, L, c.style);
        TWindowStyle style(table.get());
        child->LayoutX(style, c.final);
        EXPECT_EQ(child->GetRect().left, c.left) << c.style << (c.final ? " final" : "");
        EXPECT_EQ(child->GetWidth(), c.width) << c.style << (c.final ? " final" : "");
        parent.RemoveChild(child);
        delete child;
    }
}

TEST_F(WindowTest, LayoutKeepsAnEdgeOrSizeAlreadySet) {
    Run("kCenter = 80000");
    TWindow parent;
    parent.SetSize(800, 600);
    auto* child = new TWindow();
    parent.AddChild(child, false);
    child->SetPosition(30, 0);
    child->SetSize(50, 10);
    auto table = StyleTable(*this, script_->GetOwnLuaState(), "{x = 100, w = 300}");
    TWindowStyle style(table.get());
    // Even the final pass ignores the style's 100 and 300, because the edge and the width are
    // already set.
    child->LayoutX(style, true);
    EXPECT_EQ(child->GetRect().left, 30);
    EXPECT_EQ(child->GetWidth(), 50);
    parent.RemoveChild(child);
    delete child;
}

TEST_F(WindowTest, StyleLooksInTheTableThenTheDefaultStyleChain) {
    lua_State* L = script_->GetOwnLuaState();
    Run("gCurrentDefaultStyle = {x = 7, w = 20, parent = {h = 9}}");
    auto table = StyleTable(*this, L,
                            "{x = 5, parent = {y = 3}, big = 3.9, small = -3.9, zero = 0, two = 2, "
                            "text = 'true', tab = {}, tint = {0.5, 0.25}}");
    TWindowStyle style(table.get());
    // Measured after the style is built, so the check below covers the lookups alone: they must
    // leave the stack at this height.
    const int top = lua_gettop(L);
    EXPECT_EQ(style.GetInt("x", -1), 5);
    EXPECT_EQ(style.GetInt("w", -1), 20);
    EXPECT_EQ(style.GetInt("h", -1), 9);
    EXPECT_EQ(style.GetInt("y", -1), -1) << "the style's own parent is not followed";
    EXPECT_EQ(style.GetInt("big", 0), 3);
    EXPECT_EQ(style.GetInt("small", 0), -3);
    EXPECT_FALSE(style.GetBool("zero", true));
    EXPECT_TRUE(style.GetBool("two", false));
    // A value of the wrong type reads as false, not as the default given, and is logged. Type 5 is
    // Lua's number for a table.
    EXPECT_FALSE(style.GetBool("text", true));
    EXPECT_FALSE(style.GetBool("tab", true));
    const TColor tint = style.GetColor("tint", TColor(1, 1, 1, 1));
    EXPECT_EQ((std::vector<float>{tint.r, tint.g, tint.b, tint.a}), (std::vector<float>{0.5f, 0.25f, 0, 0}));
    EXPECT_EQ(style.GetColor("two", TColor(1, 1, 1, 1)).a, 0.0f) << "a value that is no table is transparent black";
    EXPECT_EQ(style.GetColor("missing", TColor(1, 1, 1, 1)).a, 1.0f);
    EXPECT_EQ(style.GetTable("missing"), nullptr);
    std::unique_ptr<TLuaTable> found(style.GetTable("tab"));
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(CountInLog("PopBool used on lua string true"), 1);
    EXPECT_EQ(CountInLog("(type: 5)"), 1);

    // The style made earlier sees the new global, so the default style is not fixed when a style
    // is built. A default style that is no table is passed over.
    Run("gCurrentDefaultStyle = 5");
    EXPECT_EQ(style.GetInt("w", -1), -1);
}

// Modifiers come out in the order shift, ctrl, alt. Key names become lower case, single letters
// upper case, and a leading @ stays.
TEST_F(WindowTest, HotKeysHaveOneCanonicalForm) {
    const struct {
        const char* text;
        const char* canonical;
    } cases[] = {{"ctrl-s", "ctrl-S"},
                 {"Control-S", "ctrl-S"},
                 {"ctrl-shift-f1", "shift-ctrl-f1"},
                 {"escape", "escape"},
                 {"@a", "@A"},
                 {"a", "A"},
                 {"alt-ctrl-x", "ctrl-alt-X"},
                 {"shift-ctrl-F1", "shift-ctrl-f1"}};
    for (const auto& c : cases) EXPECT_STREQ(ParseHotKey(c.text).CStr(), c.canonical) << c.text;
}

TEST_F(WindowTest, SetFlagsChangesOnlyChangeableBits) {
    TWindow window;
    window.SetName("w");
    const std::uint32_t before = window.GetFlags();
    // Asks for two changes at once: the modal bit is refused and logged by its mask, the visible
    // bit is cleared.
    window.SetFlags((before ^ kWindowModal) & ~kWindowVisible);
    EXPECT_FALSE(window.HasFlag(kWindowModal));
    EXPECT_FALSE(window.HasFlag(kWindowVisible));
    EXPECT_EQ(window.GetFlags() >> 24, before >> 24) << "the serial byte stays";
    EXPECT_EQ(CountInLog("unchangeable flags: 00000001"), 1);
}

TEST_F(WindowTest, AddingAChildTwiceKeepsOneEntryInPlace) {
    TWindow parent;
    auto* a = new TWindow();
    auto* b = new TWindow();
    parent.AddChild(a, false);
    parent.AddChild(b, false);
    parent.AddChild(a, false);
    EXPECT_EQ(parent.GetChildren().Size(), 2u);
    // With b at the front, the second AddChild has not put a there.
    EXPECT_EQ(parent.GetChildren().Front(), b);
}

TEST_F(WindowTest, FindChildSearchesDepthFirstFromTheTop) {
    TWindow root;
    root.SetName("root");
    auto* lower = new TWindow();
    auto* upper = new TWindow();
    auto* deep = new TWindow();
    lower->SetName("target");
    deep->SetName("target");
    root.AddChild(lower, false);
    root.AddChild(upper, false);
    upper->AddChild(deep, false);
    // The search finishes the whole subtree of upper, added last, before it looks at lower, so the
    // deeper match wins. Depth -1 sets no limit; 0 looks at the root alone.
    EXPECT_EQ(root.FindChild("target", -1), deep);
    EXPECT_EQ(root.FindChild("target", 0), nullptr);
    EXPECT_EQ(root.FindChild("root", 0), &root);
}

TEST_F(WindowTest, FitToChildrenNeverShrinks) {
    TWindow parent;
    parent.SetSize(50, 300);
    auto* child = new TWindow();
    child->SetPosition(10, 20);
    child->SetSize(100, 30);
    parent.AddChild(child, false);
    // The child ends at 10 + 100 = 110 across, past the parent's 50, but at 20 + 30 = 50 down,
    // well within 300.
    parent.FitToChildren();
    EXPECT_EQ(parent.GetWidth(), 110);
    EXPECT_EQ(parent.GetHeight(), 300);
}

}  // namespace
}  // namespace window_test
