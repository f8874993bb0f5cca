#include "game/screens/hiscore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/settings.h"
#include "core/text/textgraphic.h"
#include "core/window/text.h"
#include "tests/game/screens/screentest.h"

namespace game_test {
namespace {

using Brassmoor::THiscore;

constexpr char kHiscoreLayout[] = "scripts/hiscores.lua";

// The high-score screen of the sample assets over the GL screen, its server lists from the test server.
class HiscoreTest : public OnlineScreenTest {
protected:
    THiscore* OpenScreen() {
        dialog_ = Open(kHiscoreLayout);
        return dialog_ ? TS50::CheckedCast<THiscore>(dialog_->FindChild("hiscores", -1)) : nullptr;
    }
    bool Shown(const char* name) {
        TS50::TWindow* window = dialog_->FindChild(name, -1);
        return window && window->HasFlag(TS50::kWindowVisible);
    }
    std::string TextOf(const std::string& name) {
        auto* text = TS50::CheckedCast<TS50::TText>(dialog_->FindChild(name.c_str(), -1));
        return text ? text->GetText().CStr() : "<none>";
    }
    // The rows shown, as "rank name score".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 1; i <= THiscore::kRows; ++i) {
            const std::string n = std::to_string(i);
            if (!Shown(("name" + n).c_str())) continue;
            rows.push_back(TextOf(n) + " " + TextOf("name" + n) + " " + TextOf("score" + n));
        }
        return rows;
    }
    // Lets the screen's timer poll until its requests have ended.
    void Settle() {
        for (int i = 0; i < 5; ++i) Step(20);
    }
    void AddServerRows(const char* mode, int count) {
        for (int i = 0; i < count; ++i) {
            HiscoreServerRow row;
            row.name = "p" + std::to_string(i);
            row.score = 1000 - i;
            row.anonymous = i % 2 == 0;
            server_.AddRow(mode, row);
        }
    }
    using HiscoreServerRow = hiscore_test::HiscoreServer::Row;

    TS50::TModalWindow* dialog_ = nullptr;
};

// The screen's roads: the local table, the server list by "view", back by "viewlocal", a failed request, the
// game-mode buttons (only with a table shown), the category buttons, and the ways out.
TEST_F(HiscoreTest, EveryButtonLeadsToItsState) {
    server_.AddCategory("all", "All time");
    server_.AddCategory("week", "This week");
    AddServerRows(kStoryMode, 3);
    players_->LogHighScore(420, false, false);

    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetState(), THiscore::kLocal);
    EXPECT_EQ(Rows(), std::vector<std::string>({"1. Ada 420"}));
    EXPECT_TRUE(Shown("eligible"));
    EXPECT_TRUE(Shown("local"));
    EXPECT_TRUE(Shown("rightpanel"));
    EXPECT_FALSE(Shown("rightpanelsmall"));
    EXPECT_TRUE(Shown("submit")) << "UpdateButtons offers the unsubmitted score";

    struct Press {
        const char* button;
        int state;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    const Press presses[] = {
        {"view",
         THiscore::kServerList,
         {"global", "category", "yourrankglobalinfo", "rightpanelsmall", "viewlocal"},
         {"local", "eligible", "error", "server", "rightpanel", "view"}},
        {"categoryright", THiscore::kServerList, {"category"}, {}},
        {"gamemoderight", THiscore::kServerList, {"global"}, {}},
        {"viewlocal", THiscore::kLocal, {"local", "rightpanel", "view"}, {"global", "category", "viewlocal"}},
        {"gamemodeleft", THiscore::kLocal, {"local"}, {}},
    };
    for (const Press& s : presses) {
        SCOPED_TRACE(s.button);
        ClickOn(dialog_, s.button);
        Settle();
        EXPECT_EQ(screen->GetState(), s.state);
        for (const char* name : s.shown) EXPECT_TRUE(Shown(name)) << name;
        for (const char* name : s.hidden) EXPECT_FALSE(Shown(name)) << name;
    }
    EXPECT_EQ(players_->gameMode, 0) << "right then left is the same mode";

    // The server list of the story mode, second category.
    ClickOn(dialog_, "view");
    Settle();
    EXPECT_EQ(Rows(), std::vector<std::string>({"1. p0 1000", "2. p1 999", "3. p2 998"}));
    EXPECT_EQ(TextOf("category"), "This week");
    ClickOn(dialog_, "categoryright");
    Settle();
    EXPECT_EQ(TextOf("category"), "All time") << "past the last category comes the first";
    EXPECT_EQ(screen->GetCategory(), 0);
    // Row icons mark the rows of players with an account.
    EXPECT_FALSE(Shown("p1_1"));
    EXPECT_TRUE(Shown("p1_2"));

    // A failed request shows the server's message; the game-mode buttons do nothing there.
    server_.SetNextReply("<?xml version=\"1.0\"?><hiscore><protocolError>Down for repairs</protocolError></hiscore>");
    ClickOn(dialog_, "categoryleft");
    Settle();
    EXPECT_EQ(screen->GetState(), THiscore::kFailed);
    EXPECT_TRUE(Shown("error"));
    EXPECT_FALSE(TextOf("error").empty());
    EXPECT_TRUE(Shown("view"));
    const int mode = players_->gameMode;
    ClickOn(dialog_, "gamemodeleft");
    EXPECT_EQ(players_->gameMode, mode);
    EXPECT_EQ(screen->GetState(), THiscore::kFailed);

    // An unreachable server fails the same way.
    ClickOn(dialog_, "viewlocal");
    server_.Stop();
    ClickOn(dialog_, "view");
    Settle();
    EXPECT_EQ(screen->GetState(), THiscore::kFailed);
    EXPECT_FALSE(TextOf("error").empty());

    // Escape closes the screen; its functions go with it.
    Key(TS50::kKeyEscape);
    Step(20);
    manager_->DestroyPendingWindows();
    EXPECT_FALSE(IsOpen(dialog_));
    for (const char* call : {"HSGetState()", "UpdateText()", "SubmissionDone(true)", "ScoreAvailable()"}) {
        SCOPED_TRACE(call);
        EXPECT_FALSE(Run(call));
    }
}

// The server list pages ten rows at a time; the last page is pulled back to show five or more rows, and the
// arrows show only where there is more.
TEST_F(HiscoreTest, TheServerListPagesByTenRows) {
    struct Case {
        int rows;
        std::vector<const char*> presses;
        int scroll;
        int first, shown;
        bool up, down;
    };
    const Case cases[] = {
        {23, {}, 0, 0, 10, false, true},
        {23, {"scrolldown"}, 10, 10, 10, true, true},
        {23, {"scrolldown", "scrolldown"}, 18, 18, 5, true, false},
        {23, {"scrolldown", "scrolldown", "scrollup"}, 8, 8, 10, true, true},
        {3, {}, 0, 0, 3, false, false},
        {0, {}, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.presses.size()) + " presses");
        const std::string mode = "mode" + std::to_string(&c - cases);
        server_.AddCategory("all", "All");
        THiscore* screen = OpenScreen();
        ASSERT_NE(screen, nullptr);
        players_->hiscores->SetParameter(2, mode.c_str());
        AddServerRows(mode.c_str(), c.rows);
        ClickOn(dialog_, "view");
        Settle();
        ASSERT_EQ(screen->GetState(), THiscore::kServerList);
        for (const char* press : c.presses) ClickOn(dialog_, press);
        EXPECT_EQ(screen->GetScroll(), c.scroll);
        const std::vector<std::string> rows = Rows();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.shown));
        if (c.shown > 0) {
            EXPECT_EQ(rows[0], std::to_string(c.first + 1) + ". p" + std::to_string(c.first) + " " +
                                   std::to_string(1000 - c.first));
        }
        EXPECT_EQ(Shown("scrollup"), c.up);
        EXPECT_EQ(Shown("scrolldown"), c.down);
        Key(TS50::kKeyEscape);
    }
}

// After a failed request "Everywhere" asks again and "This computer" goes back to the local table: both are shown
// apart, and a click on each reaches it.
TEST_F(HiscoreTest, AfterAFailedRequestEverywhereAsksAgainAndThisComputerGoesBack) {
    struct Case {
        const char* button;
        int state;
        const char* firstRow;
    };
    server_.AddCategory("all", "All");
    AddServerRows(kStoryMode, 3);
    players_->LogHighScore(420, false, false);
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    for (const Case& c :
         {Case{"view", THiscore::kServerList, "1. p0 1000"}, Case{"viewlocal", THiscore::kLocal, "1. Ada 420"}}) {
        SCOPED_TRACE(c.button);
        if (screen->GetState() != THiscore::kLocal) ClickOn(dialog_, "viewlocal");
        server_.SetNextReply("<?xml version=\"1.0\"?><hiscore><protocolError>Down</protocolError></hiscore>");
        ClickOn(dialog_, "view");
        Settle();
        ASSERT_EQ(screen->GetState(), THiscore::kFailed);
        ASSERT_TRUE(Shown("view") && Shown("viewlocal"));
        TS50::TRect overlap;
        overlap.Intersect(dialog_->FindChild("view", -1)->GetScreenRect(),
                          dialog_->FindChild("viewlocal", -1)->GetScreenRect());
        EXPECT_TRUE(overlap.left >= overlap.right || overlap.top >= overlap.bottom) << "they lie apart";
        ClickOn(dialog_, c.button);
        Settle();
        EXPECT_EQ(screen->GetState(), c.state);
        const std::vector<std::string> rows = Rows();
        EXPECT_TRUE(!rows.empty() && rows[0] == c.firstRow) << (rows.empty() ? "no rows" : rows[0]);
    }
}

// The game-mode, category and page buttons are arrows, drawn pointing their way: across the way they point, the
// arrow is narrower a quarter of its length from its tip than a quarter from its back.
TEST_F(HiscoreTest, TheArrowsPointTheirWay) {
    server_.AddCategory("all", "All");
    AddServerRows(kStoryMode, 23);
    ASSERT_NE(OpenScreen(), nullptr);
    ClickOn(dialog_, "view");
    Settle();
    ClickOn(dialog_, "scrolldown");
    ASSERT_TRUE(Shown("scrollup") && Shown("scrolldown"));
    const std::vector<std::uint32_t> pixels = DrawWindows();
    SaveShot("hiscores-arrows.png", pixels);
    // Arrow pixels: brass and its dark outline, against the panel's blue-grey.
    const auto arrow = [](std::uint32_t p) {
        const int r = (p >> 16) & 0xFF, b = p & 0xFF;
        return r > 50 && r > b + 10;
    };
    struct Case {
        const char* button;
        int dx, dy;  // the way it points
    };
    const Case cases[] = {{"gamemodeleft", -1, 0}, {"gamemoderight", 1, 0}, {"categoryleft", -1, 0},
                          {"categoryright", 1, 0}, {"scrollup", 0, -1},     {"scrolldown", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const TS50::TRect r = dialog_->FindChild(c.button, -1)->GetScreenRect();
        const int length = c.dx != 0 ? r.right - r.left : r.bottom - r.top;
        // The width of the arrow across the way it points, at a distance along it from the back.
        const auto across = [&](int along) {
            int count = 0;
            for (int t = 0; t < (c.dx != 0 ? r.bottom - r.top : r.right - r.left); ++t) {
                int x = 0, y = 0;
                if (c.dx != 0) {
                    x = c.dx > 0 ? r.left + along : r.right - 1 - along;
                    y = r.top + t;
                } else {
                    x = r.left + t;
                    y = c.dy > 0 ? r.top + along : r.bottom - 1 - along;
                }
                count += arrow(At(pixels, x, y)) ? 1 : 0;
            }
            return count;
        };
        const int back = across(length / 4), tip = across(length * 3 / 4);
        EXPECT_GT(tip, 0) << "the arrow reaches towards its tip";
        EXPECT_GE(back, tip + 6) << "back " << back << ", tip " << tip;
    }
}

// Names and category names from the server are shown as they are: markup in them is text, not layout or links.
TEST_F(HiscoreTest, ServerTextIsShownLiterally) {
    server_.AddCategory("all", "<b>Best</b>");
    HiscoreServerRow row;
    row.name = "<i></i>";
    row.score = 5;
    server_.AddRow(kStoryMode, row);
    row.name = "<a id='close'>x</a>";
    server_.AddRow(kStoryMode, row);
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    ClickOn(dialog_, "view");
    Settle();
    ASSERT_EQ(screen->GetState(), THiscore::kServerList);
    auto* name = TS50::CheckedCast<TS50::TText>(dialog_->FindChild("name1", -1));
    ASSERT_NE(name, nullptr);
    const TS50::TRect bounds = name->GetTextBounds();
    EXPECT_GT(bounds.right - bounds.left, 20) << "the tags are drawn as characters";
    EXPECT_EQ(name->GetGraphic()->GetLines().size(), 1u);
    // A click on the second name is a click on text, not on a link that presses "close".
    ClickOn(dialog_, "name2");
    Step(20);
    EXPECT_TRUE(IsOpen(dialog_));
    EXPECT_EQ(TextOf("category"), TS50::TText::EscapeMarkup("<b>Best</b>").CStr());
}

// With local-only high scores the server parts never show and the table moves to the middle.
TEST_F(HiscoreTest, LocalOnlyScoresShowNoServerParts) {
    TS50::SetSetting("hiscorelocal", "1");
    players_->LogHighScore(420, false, false);
    const TS50::TRect before = [&] {
        TS50::SetSetting("hiscorelocal", "0");
        OpenScreen();
        const TS50::TRect r = dialog_->FindChild("leftpanel", -1)->GetScreenRect();
        Key(TS50::kKeyEscape);
        TS50::SetSetting("hiscorelocal", "1");
        return r;
    }();
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(dialog_->FindChild("leftpanel", -1)->GetScreenRect().left, before.left + 130);
    EXPECT_EQ(dialog_->FindChild("leftpanel", -1)->GetScreenRect().top, before.top);
    EXPECT_TRUE(Shown("topplayers"));
    for (const char* hidden : {"local", "rightpanel", "rightpanelsmall", "eligible", "info", "view", "submit"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_EQ(Rows(), std::vector<std::string>({"1. Ada 420"}));
}

// A long name is drawn smaller until it fits its row; a short name on the same row afterwards is drawn at the
// row's own size again.
TEST_F(HiscoreTest, ALongNameShrinksAndTheNextShortNameDoesNot) {
    server_.AddCategory("all", "All");
    HiscoreServerRow row;
    row.name = std::string(60, 'W');
    row.score = 9;
    server_.AddRow(kStoryMode, row);
    row.name = "Bo";
    row.score = 8;
    server_.AddRow(kTimedMode, row);
    THiscore* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    auto* name = TS50::CheckedCast<TS50::TText>(dialog_->FindChild("name1", -1));
    const int layoutSize = name->GetGraphic()->GetFontSize();
    ClickOn(dialog_, "view");
    Settle();
    ASSERT_EQ(screen->GetState(), THiscore::kServerList);
    const int shrunk = name->GetGraphic()->GetFontSize();
    EXPECT_LT(shrunk, layoutSize);
    EXPECT_GE(shrunk, 1);
    EXPECT_TRUE(shrunk == 1 || name->GetTextBounds().right < name->GetWidth());
    ClickOn(dialog_, "gamemoderight");
    Settle();
    ASSERT_EQ(TextOf("name1"), "Bo");
    EXPECT_EQ(name->GetGraphic()->GetFontSize(), layoutSize);
}

// On the GL device the local table shows its rows: the scores in gold in their column, nothing below the last row.
TEST_F(HiscoreTest, TheTableIsDrawn) {
    players_->LogHighScore(420, false, false);
    players_->CreateNewUser("Bert");
    players_->LogHighScore(990, false, false);
    ASSERT_NE(OpenScreen(), nullptr);
    const std::vector<std::uint32_t> pixels = DrawWindows();
    SaveShot("hiscores.png", pixels);
    const auto gold = [&](const char* name) {
        const TS50::TRect r = dialog_->FindChild(name, -1)->GetScreenRect();
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = At(pixels, x, y);
                count += ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 110 && (p & 0xFF) < 130 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(Rows(), std::vector<std::string>({"1. Bert 990", "2. Ada 420"}));
    EXPECT_GT(gold("score1"), 20);
    EXPECT_GT(gold("score2"), 20);
    EXPECT_EQ(gold("score3"), 0);
}

}  // namespace
}  // namespace game_test
