#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/render/drawspec.h"
#include "core/text/fontcache.h"
#include "core/text/textgraphic.h"
#include "core/text/vecdraw.h"
#include "core/window/textholder.h"
#include "core/window/windowstyle.h"
#include "core/window/xsellwindow.h"
#include "tests/support/testpaths.h"
#include "tests/support/windowdrawtest.h"

namespace TS50 {
namespace {

bool Lit(std::uint32_t p) { return (p >> 16 & 255) + (p >> 8 & 255) + (p & 255) > 300; }
bool Red(std::uint32_t p) { return (p >> 16 & 255) > 160 && (p >> 8 & 255) < 90 && (p & 255) < 90; }
// The default link colour 003cff.
bool Blue(std::uint32_t p) { return (p & 255) > 180 && (p >> 16 & 255) < 60 && (p >> 8 & 255) < 110; }

// The sample cross-sell page of the game data, laid out by its script with the engine's own text windows on a
// 640 x 480 screen and drawn on the GL device.
class XSellPageTest : public testing::WindowDrawTest {
protected:
    XSellPageTest() : WindowDrawTest(640, 480) {}
    void SetUp() override {
        WindowDrawTest::SetUp();
        std::filesystem::create_directories("assets/scripts");
        std::filesystem::create_directories("assets/xsell");
        for (const char* name : {"scripts/xsell.lua", "xsell/xsell.xml"}) {
            std::filesystem::copy_file(std::string(BRASSMOOR_ASSETS) + "/" + name, std::string("assets/") + name);
        }
        InitFileSystem();
        TVtMiniVecDraw::Instance();
    }
    void TearDown() override {
        WindowDrawTest::TearDown();
        TVtMiniVecDraw::DestroyInstance();
        ClearFontCache();
    }

    // The line of description n on the screen.
    static TRect Description(int n) { return TRect(20, 30 + n * 44, 480, 30 + n * 44 + 36); }
};

TEST_F(XSellPageTest, TheSamplePageShowsItsGamesAndHidesTheEmptyLines) {
    manager_->RunScriptWithWindow(dialog_, "ReadFile('scripts/xsell.lua')");
    TWindow* page = dialog_->FindChild("xsell", -1);
    ASSERT_NE(CheckedCast<TXSellWindow>(page), nullptr) << Log();
    ASSERT_EQ(page->GetScreenRect().left, 0);
    Draw();
    // Lines 4 to 8 keep the script's text but are hidden.
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(Count(Description(n), Lit) > 40, n <= 3) << "description " << n;
        EXPECT_EQ(dynamic_cast<TTextHolder*>(page->FindChild(TString::Format("descrip%d", n), -1))->GetText() ==
                      "More to come",
                  n > 3);
    }
    EXPECT_GT(Count(TRect(20, 8, 620, 60), Lit), 40) << "the centre lines";
    // The first game's link in its own colour; the third's colour is no colour, so its link is the default blue.
    EXPECT_GT(Count(Description(1), Red), 10);
    EXPECT_EQ(Count(Description(1), Blue), 0);
    EXPECT_GT(Count(Description(3), Blue), 10);
    EXPECT_EQ(Count(Description(3), Red), 0);
    EXPECT_EQ(Count(Description(2), Blue) + Count(Description(2), Red), 0) << "a game without a link text";
}

}  // namespace
}  // namespace TS50
