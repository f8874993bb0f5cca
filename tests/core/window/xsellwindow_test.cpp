/*
 * Runs a cross-sell page from its XML file to what the player would see. Each page test writes the
 * file, has a Lua script lay out named windows in a dialog and call SetupXSell, then reads the
 * result back from the windows, the page object, the log or Lua. The layout script and the checks
 * share the window names, so a name changed in one must change in the other. The colour check is
 * tested by itself, without a window manager.
 */
#include "core/window/xsellwindow.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file/filenames.h"
#include "core/window/textholder.h"
#include "core/window/windowscript.h"
#include "tests/core/window/windowtestsupport.h"

namespace window_test {
namespace {

// A text window as the page's descriptions are: it only keeps its text.
class TextProbe : public TWindow, public TTextHolder {
public:
    static TWindow* Create() { return new TextProbe(); }
    void SetText(const TString& text) override { mText = text; }
    TString GetText() const override { return mText; }

private:
    TString mText;
};

// A cross-sell page laid out by a script in a dialog of the stand-alone window manager: eight descriptions,
// seven link buttons at (400, 300) of 100 x 40, the site button, and the two centre texts.
class XSellWindowTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        // The manager gets a plain pointer while script_ stays the owner, so the replacement must
        // be in place before SetScript. The text type must be registered before a layout script
        // names it.
        script_.reset(new TWindowScript());
        manager_->SetScript(Script());
        manager_->AddWindowType("TestText", &TextProbe::Create);
        dialog_ = PushDialog("page", TRect(0, 0, 800, 600));
    }
    TWindowScript* Script() const { return static_cast<TWindowScript*>(script_.get()); }

    // Lays the page out with the cross-sell file and fills it.
    TXSellWindow* Page(const std::string& xml, const char* name = "xsell") {
        // Empty text writes nothing, which is how a test asks for a missing file; a file from an
        // earlier call would still be there.
        if (!xml.empty()) Write("assets/xsell/page.xml", xml);
        InitFileSystem();
        // The name goes between single quotes in Lua, so it must not hold one. SetupXSell comes
        // last, when the windows it fills exist. The descriptions stand at y = 40 to 320 in steps
        // of 40; the seven buttons share one place, as only their flags and position are checked.
        const std::string code = std::string("local page = { name = '") + name +
                                 "', config = 'xsell/page.xml', x = 0, y = 0, w = 800, h = 600 }\n"
                                 "for n = 1, 8 do table.insert(page, TestText{ name = 'descrip' .. n, x = 10, "
                                 "y = n * 40, w = 300, h = 30 }) end\n"
                                 "for n = 1, 7 do table.insert(page, Window{ name = 'xsellbutton' .. n, x = 400, "
                                 "y = 300, w = 100, h = 40 }) end\n"
                                 "table.insert(page, Window{ name = 'gamesite', x = 600, y = 500, w = 60, h = 20 })\n"
                                 "table.insert(page, TestText{ name = 'centertext1', x = 0, y = 0, w = 9, h = 9 })\n"
                                 "table.insert(page, TestText{ name = 'centertext2', x = 0, y = 0, w = 9, h = 9 })\n"
                                 "XSellWindow(page)()\n"
                                 "SetupXSell()";
        manager_->RunScriptWithWindow(dialog_, code.c_str());
        return CheckedCast<TXSellWindow>(dialog_->FindChild(name, 1));
    }
    std::string Text(const char* name) const {
        auto* holder = dynamic_cast<TTextHolder*>(dialog_->FindChild(name, -1));
        return holder ? holder->GetText().CStr() : "<none>";
    }
    bool Visible(const std::string& name) const {
        // A missing window counts as hidden.
        TWindow* window = dialog_->FindChild(name.c_str(), -1);
        return window && window->HasFlag(kWindowVisible);
    }
    // With 3, descriptions and buttons 1 to 3 must be visible and the others hidden. With 8, all
    // eight descriptions and all seven buttons show: the eighth entry has no button of its own.
    void ExpectShown(int entries) const {
        for (int n = 1; n <= 8; ++n) {
            EXPECT_EQ(Visible("descrip" + std::to_string(n)), n <= entries) << n;
            if (n <= 7) {
                EXPECT_EQ(Visible("xsellbutton" + std::to_string(n)), n <= entries) << n;
            }
        }
    }

    TModalWindow* dialog_ = nullptr;
};

// The entries differ on purpose: the first is complete, the second has no link text or colour and
// an upper-case scheme, the third has a colour name and a link that is not a web address. There is
// no sitelink.
const char* const kThreeGames =
    "<xsell>"
    "<gameinfo description='First game' linktext='Play' color='ff0000' link='https://example.com/one'/>"
    "<gameinfo description='Second game' link='HTTP://example.com/two'/>"
    "<gameinfo description='Third' linktext='Get it' color='red' link='file:///etc/passwd'/>"
    "<centertext text1='Top' text2='Bottom'/>"
    "</xsell>";

TEST_F(XSellWindowTest, ThePageShowsItsEntriesAndHidesTheRest) {
    ASSERT_NE(Page(kThreeGames), nullptr);
    EXPECT_EQ(Text("descrip1"), "First game <u><font color=\"ff0000\"><a id='xsellbutton1'>Play</a></font></u>");
    EXPECT_EQ(Text("descrip2"), "Second game");
    EXPECT_EQ(Text("descrip3"), "Third <u><font color=\"003cff\"><a id='xsellbutton3'>Get it</a></font></u>");
    EXPECT_EQ(Text("centertext1"), "Top");
    EXPECT_EQ(Text("centertext2"), "Bottom");
    ExpectShown(3);
    EXPECT_FALSE(Visible("gamesite")) << "no site link";
    // The script's positions are the buttons' centres.
    for (const char* name : {"xsellbutton1", "xsellbutton7", "gamesite"}) {
        // Half the size is taken off the centre: 400 - 100 / 2 = 350 and 300 - 40 / 2 = 280; for
        // the site button 600 - 60 / 2 = 570 and 500 - 20 / 2 = 490.
        const TRect r = dialog_->FindChild(name, -1)->GetRect();
        EXPECT_EQ(r.left, std::string(name) == "gamesite" ? 570 : 350) << name;
        EXPECT_EQ(r.top, std::string(name) == "gamesite" ? 490 : 280) << name;
    }
}

// Only game numbers 0 to 8 name a link, and only web addresses open (here the missing platform is as far as an
// accepted one gets).
TEST_F(XSellWindowTest, OnlyWebLinksOfExistingNumbersAreOpened) {
    ASSERT_NE(Page(kThreeGames), nullptr);
    const struct {
        // A double, as Lua passes it: 2147483648 is one more than an int holds and must be logged
        // as the largest int, not wrap to a negative number.
        double index;
        const char* logged;
    } cases[] = {
        {1, "no platform to open link 1 ('https://example.com/one')"},
        {2, "no platform to open link 2 ('HTTP://example.com/two')"},
        {3, "link 3 ('file:///etc/passwd') is not an http or https address"},
        {0, "link 0 ('') is not an http or https address"},
        {8, "link 8 ('') is not an http or https address"},
        {9, "there is no link 9."},
        {-1, "there is no link -1."},
        {2147483648.0, "there is no link 2147483647."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        lua_State* L = script_->GetOwnLuaState();
        TLuaStackGuard guard(L);
        lua_getglobal(L, "LaunchGameLink");
        lua_pushnumber(L, c.index);
        ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
        EXPECT_FALSE(lua_toboolean(L, -1));
        // The log grows over the loop, but each message names its own link number, so one match
        // per case still holds.
        EXPECT_EQ(CountInLog(std::string("LaunchGameLink: ") + c.logged), 1) << Log();
    }
}

TEST_F(XSellWindowTest, TheEighthEntryIsTheSiteUnlessTheFileNamesOne) {
    std::string games;
    // One entry more than the page has descriptions: the ninth must be dropped, not take the
    // eighth's place as the site.
    for (int n = 1; n <= 9; ++n) {
        games += "<gameinfo description='Game " + std::to_string(n) + "' link='https://example.com/" +
                 std::to_string(n) + "'/>";
    }
    TXSellWindow* page = Page("<xsell>" + games + "</xsell>");
    ASSERT_NE(page, nullptr);
    ExpectShown(8);
    EXPECT_EQ(std::string(page->GetGameLink(7).CStr()), "https://example.com/7");
    EXPECT_EQ(std::string(page->GetSiteLink().CStr()), "https://example.com/8");

    // The first page is still in the dialog, so this one needs its own name to be found.
    page = Page("<xsell>" + games + "<sitelink link='https://example.com/site'/></xsell>", "second");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(page->GetSiteLink().CStr()), "https://example.com/site");
}

TEST_F(XSellWindowTest, ABadFileHidesEveryEntryWithALogLine) {
    const struct {
        const char* label;
        std::string xml;
        const char* logged;
    } cases[] = {
        {"missing", "", "Cross-sell page xsell/page.xml cannot be read"},
        {"not XML", "<xsell><gameinfo description='x'", "Cross-sell page xsell/page.xml is not XML"},
        {"no xsell", "<other><gameinfo description='x'/></other>", "Cross-sell page xsell/page.xml has no xsell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove("assets/xsell/page.xml");
        ASSERT_NE(Page(c.xml, c.label), nullptr);
        ExpectShown(0);
        EXPECT_EQ(Text("descrip1"), "");
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        // The next case lays out the same child names, and a window left over could be found in
        // place of the new one.
        dialog_->DeleteChildren();
        manager_->DestroyPendingWindows();
    }
}

// Length alone is not enough: "12345g", "#12345" and the piece of markup all have six characters.
// The colour ends up inside a quoted attribute of the description, where a quote would close it.
// Upper and lower case pass unchanged.
TEST(CheckedLinkColour, OnlySixHexDigitsPass) {
    const struct {
        const char* colour;
        const char* result;
    } cases[] = {{"ff0000", "ff0000"},  {"0A0b0C", "0A0b0C"}, {"red", "003cff"},     {"12345g", "003cff"},
                 {"x\"><b>", "003cff"}, {"", "003cff"},       {"1234567", "003cff"}, {"#12345", "003cff"}};
    for (const auto& c : cases) EXPECT_EQ(std::string(CheckedLinkColour(c.colour).CStr()), c.result) << c.colour;
}

// The globals follow the newest page and go with it; a function kept from a page that is gone reaches nothing.
TEST_F(XSellWindowTest, TheLuaFunctionsGoWithTheirPage) {
    TXSellWindow* first = Page(kThreeGames, "first");
    ASSERT_NE(first, nullptr);
    // Taken before the second page exists, so this is the first page's function.
    script_->DoLuaString("kept = LaunchGameLink");
    TXSellWindow* second = Page(kThreeGames, "second");
    ASSERT_NE(second, nullptr);
    dialog_->RemoveChild(first);
    manager_->SafeDestroyWindow(first);
    // Only now is the first page surely gone; the globals must still be functions, as they belong
    // to the second.
    manager_->DestroyPendingWindows();
    EXPECT_EQ(Eval("type(LaunchGameLink) .. type(SetupXSell)"), "functionfunction");

    dialog_->RemoveChild(second);
    manager_->SafeDestroyWindow(second);
    manager_->DestroyPendingWindows();
    EXPECT_EQ(Eval("type(LaunchGameLink) .. type(SetupXSell)"), "nilnil");
    // The Lua value outlives its page; calling it must raise an error, which pcall turns into
    // false.
    EXPECT_EQ(Eval("pcall(kept, 1)"), "false");
}

}  // namespace
}  // namespace window_test
