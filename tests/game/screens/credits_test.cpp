#include "game/screens/credits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/textgraphic.h"
#include "tests/game/screens/screentest.h"

namespace game_test {
namespace {

using Brassmoor::TCredits;

// The credits window made by a script over the GL screen, from a credits file of the test's.
class CreditsTest : public ScreenTest {
protected:
    TCredits* Make(const std::string& file, const std::string& style) {
        if (!file.empty()) {
            Write("assets/credits/test.txt", file);
            Mount();
        }
        manager_->RunScriptWithWindow(gameWindow_, ("CreditsWindow{ name = 'test', x = 0, y = 0, w = 600, h = 200, "
                                                    "file = 'credits/test.txt', fontsize = 20, columnwidth = 200, "
                                                    "columngap = 40, headercolor = Color(255, 0, 0)" +
                                                    style + " }()")
                                                       .c_str());
        return TS50::CheckedCast<TCredits>(gameWindow_->FindChild("test", -1));
    }
    static std::string Text(const TCredits* credits, int column) {
        return credits->GetColumn(column) ? credits->GetColumn(column)->GetText().CStr() : "<none>";
    }
    static std::string Tail(int lines) { return std::string(static_cast<std::size_t>(lines), '\n'); }
};

// Each line is trimmed at both ends and its brackets become the header colour.
TEST_F(CreditsTest, ALineIsTrimmedAndItsBracketsAreTheHeaderColour) {
    TCredits* credits = Make("", "");
    ASSERT_NE(credits, nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"Ada", "Ada\n"},
        {"\t\t  Ada  \t ", "Ada\n"},
        {"    ", "\n"},
        {"", "\n"},
        {"[Music]", "<font color='ff0000ff'>Music</font>\n"},
        {"a [b] c", "a <font color='ff0000ff'>b</font> c\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(std::string(credits->FormatCreditLine(c.first).CStr()), c.second);
    }
}

// Two-column lines fill the left and right columns and leave a blank line across; other lines the reverse. Each
// column ends with a window's height of blank lines; a last line without a line ending keeps every character.
TEST_F(CreditsTest, LinesGoToTheirColumns) {
    TCredits* credits = Make("[Brassmoor]\r\nStory|[Ada]\nPictures | Bert\nthe end", "");
    ASSERT_NE(credits, nullptr);
    const std::string tail = Tail(200 / 20);
    EXPECT_EQ(Text(credits, 0), "\nStory\nPictures\n\n" + tail);
    EXPECT_EQ(Text(credits, 1), "\n<font color='ff0000ff'>Ada</font>\nBert\n\n" + tail);
    EXPECT_EQ(Text(credits, 2), "<font color='ff0000ff'>Brassmoor</font>\n\n\nthe end\n" + tail);
}

// The scroll: still during the intro pause from the first draw, then half the text's height per period, again
// from the top each period; without a period or without the file the credits stand still, with a log line.
TEST_F(CreditsTest, TheScrollFollowsThePeriodAndThePause) {
    std::string file;
    for (int i = 0; i < 40; ++i) file += "Role " + std::to_string(i) + "|Name " + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string file;
        std::string style;
        std::vector<std::pair<std::uint32_t, float>>
            offsets;  // ms after the first draw (the first), share of the range
        const char* logged;
    };
    const Case cases[] = {
        {"a pause, then the period",
         file,
         ", time = 1000, intropause = 500",
         {{0, 0.0f}, {499, 0.0f}, {500, 0.0f}, {750, 0.25f}, {1000, 0.5f}, {1499, 0.999f}, {1500, 0.0f}},
         nullptr},
        {"a period long enough to pass 32 bits in the product",
         file,
         ", time = 2000000000",
         {{0, 0.0f}, {1000000000, 0.5f}, {1500000000, 0.75f}},
         nullptr},
        {"no period", file, "", {{0, 0.0f}, {5000, 0.0f}}, "no scroll period"},
        {"no file", "", ", file = 'credits/missing.txt', time = 1000", {}, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCredits* credits = Make(c.file, c.style);
        ASSERT_NE(credits, nullptr);
        const std::uint32_t start = 1000;
        for (const auto& at : c.offsets) {
            SCOPED_TRACE(at.first);
            EXPECT_NEAR(credits->ScrollOffset(start + at.first),
                        at.second * static_cast<float>(credits->GetScrollRange()), 1.0f);
        }
        if (c.logged) {
            EXPECT_TRUE(LogHas(c.logged));
        }
        if (c.file.empty()) {
            EXPECT_EQ(Text(credits, 2), Tail(200 / 20)) << "blank lines only";
        }
        gameWindow_->DeleteChildren();
        manager_->DestroyPendingWindows();
    }
}

// The sample credits as the menu opens them: a heading in the header colour across the middle, roles left and
// names right of the middle; the text moves up once the pause is over; Close, Enter and Escape end them.
TEST_F(CreditsTest, TheSampleCreditsScrollAndClose) {
    const auto gold = [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 110 && (p & 0xFF) < 130;
    };
    const auto firstRowWith = [&](const std::vector<std::uint32_t>& pixels, const TS50::TRect& r, auto test) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (test(At(pixels, x, y))) return y;
        return -1;
    };
    TS50::TModalWindow* dialog = Open("scripts/credits.lua");
    ASSERT_NE(dialog, nullptr);
    const TS50::TRect area = dialog->FindChild("credits", -1)->GetScreenRect();
    const int middle = (area.left + area.right) / 2;
    const std::vector<std::uint32_t> first = DrawWindows();
    SaveShot("credits.png", first);
    const int heading = firstRowWith(first, area, gold);
    ASSERT_GE(heading, 0) << "the heading in the header colour";
    EXPECT_LT(heading, area.top + 40);
    const auto cream = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 200 && (p & 0xFF) > 150; };
    const int roles = firstRowWith(first, TS50::TRect(area.left, area.top, middle - 10, area.bottom), cream);
    const int names = firstRowWith(first, TS50::TRect(middle + 10, area.top, area.right, area.bottom), cream);
    ASSERT_GE(roles, 0);
    EXPECT_NEAR(roles, names, 4) << "a role and its name on one line";

    Step(1000);
    EXPECT_EQ(firstRowWith(DrawWindows(), area, gold), heading) << "still in the pause";
    Step(3000);
    const int moved = firstRowWith(DrawWindows(), area, cream);
    EXPECT_LT(moved, roles) << "the text moved up";

    Key(TS50::kKeyEscape);
    struct Way {
        int key;
        bool closes;
    };
    for (const Way way : {Way{'a', false}, Way{TS50::kKeyEscape, true}, Way{TS50::kKeyEnter, true}, Way{0, true}}) {
        SCOPED_TRACE(way.key);
        TS50::TModalWindow* open = Open("scripts/credits.lua");
        ASSERT_NE(open, nullptr);
        if (way.key) {
            Key(way.key);
        } else {
            ClickOn(open, "close");
        }
        Step(20);
        manager_->DestroyPendingWindows();
        EXPECT_EQ(IsOpen(open), !way.closes);
        if (!way.closes) Key(TS50::kKeyEscape);
    }
}

}  // namespace
}  // namespace game_test
