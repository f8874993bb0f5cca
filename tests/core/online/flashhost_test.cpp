/*
 * Starts Flash movies through a fake player and checks when the host agrees to play and what it
 * hands over. Start takes the movie name, resolves it to a path under the assets folder, weighs
 * the player's version against the settings, passes the FlashVars if asked and then calls Play.
 * The fake player keeps what it got in globals, which the fixture resets along with a temporary
 * working folder. The last test builds FlashVars text from a string table without any host.
 */
#include "core/online/flashhost.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/text/stringtable.h"
#include "tests/host/os/tempfolder.h"

namespace TS50 {
namespace {

namespace fs = std::filesystem;

// A player that plays whatever it is given, of a version the test picks.
int gVersion = 10;
TString gPlayed;
// "none" means SetFlashVars was not called, which an empty string could not show, since empty
// FlashVars are a real value.
TString gFlashVars = "none";
bool gTakesFlashVars = true;
class FakePlayer final : public TFlashPlayer {
public:
    int GetMajorVersion() override { return gVersion; }
    // Stores the text before giving the answer, so a test can see what was offered even when the
    // player refuses it.
    bool SetFlashVars(const TString& vars) override { return gFlashVars = vars, gTakesFlashVars; }
    bool Play(const TString& path, bool) override { return gPlayed = path, true; }
    bool IsPlaying() override { return true; }
    bool GetVariable(const TString& name, TString& value) override {
        // The player reports success even for a name it does not know and gives the text
        // "undefined"; the host has to turn that into the caller's default.
        value = name == "known" ? "42" : "undefined";
        return true;
    }
    void SetVariable(const TString&, const TString&) override {}
    void Stop() override {}
};
std::unique_ptr<TFlashPlayer> MakeFakePlayer() { return std::make_unique<FakePlayer>(); }

// Runs in a folder of its own holding "assets/movies/intro.swf", a movie beside the assets and a link out of them.
class FlashHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        // Kept before the change of folder, because TearDown has to leave the temporary folder
        // before folder_ goes.
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        fs::create_directories("assets/movies");
        std::ofstream("assets/movies/intro.swf") << "movie";
        std::ofstream("outside.swf") << "movie";
        // The target is made absolute because a relative one would be looked up from
        // assets/movies, where the link stands, and would lead nowhere.
        fs::create_symlink(fs::absolute("outside.swf"), "assets/movies/link.swf");
        // Globals live on between tests, so each test starts from these values.
        gVersion = 10;
        gPlayed = TString();
        gFlashVars = "none";
        gTakesFlashVars = true;
    }
    void TearDown() override {
        SetSetting("flashmajorversion", "");
        SetSetting("dxbroken", "");
        fs::current_path(previous_);
    }

    host_test::TempFolder folder_;
    fs::path previous_;
};

// No player factory is given, so Start fails, reads answer their default, and SetVariable and Stop
// do nothing. IsReady is still true, so code that waits for it goes on.
TEST_F(FlashHostTest, WithoutAPlayerStartingFailsCleanly) {
    EXPECT_FALSE(IsFlashInstalled());
    TFlashHost host("movies/intro.swf");
    EXPECT_FALSE(host.Start(false, true, true));
    EXPECT_FALSE(host.IsPlaying());
    EXPECT_TRUE(host.IsReady());
    EXPECT_EQ(std::string(host.GetVariable("known", "fallback").CStr()), "fallback");
    host.SetVariable("known", "1");
    host.Stop();
}

TEST_F(FlashHostTest, MoviePathsStayInsideTheAssets) {
    struct Case {
        const char* name;
        bool found;
    };
    // A name with ".." is refused even where it would lead back to the movie, and the link is
    // refused for its target outside the assets. Plain "outside.swf" fails because names are
    // looked up under assets, not in the working folder.
    const Case cases[] = {
        {"movies/intro.swf", true},   {"movies/../movies/intro.swf", false},
        {"../outside.swf", false},    {"outside.swf", false},
        {"movies/link.swf", false},   {"/etc/passwd", false},
        {"::outside.swf", false},     {"movies\\intro.swf", false},
        {"movies/absent.swf", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TString path = ResolveFlashMoviePath(c.name);
        EXPECT_EQ(path.IsNotEmpty(), c.found);
        TFlashHost host(c.name, &MakeFakePlayer);
        // Start has to agree with the resolver: a name that resolves to nothing never gets a movie
        // playing.
        EXPECT_EQ(host.Start(false, false, false), c.found);
        if (c.found) {
            EXPECT_EQ(std::string(gPlayed.CStr()), (fs::current_path() / "assets/movies/intro.swf").string());
        }
    }
}

TEST_F(FlashHostTest, PlayerVersionAndSettingsDecide) {
    struct Case {
        int version;
        bool flashVars;
        const char* required;
        const char* dxbroken;
        bool starts;
    };
    // Version 5 plays without FlashVars but not with them, while 6 does both. A required version
    // of 9 turns 8 away and lets 9 in, so the limit itself is enough. With dxbroken set, not even
    // version 10 starts.
    const Case cases[] = {
        {5, true, "", "", false},   {5, false, "", "", true},  {6, true, "", "", true},
        {8, false, "9", "", false}, {9, false, "9", "", true}, {10, false, "", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " " << c.flashVars << " " << c.required << " " << c.dxbroken);
        gVersion = c.version;
        SetSetting("flashmajorversion", c.required);
        SetSetting("dxbroken", c.dxbroken);
        TFlashHost host("movies/intro.swf", &MakeFakePlayer);
        EXPECT_EQ(host.Start(false, c.flashVars, false), c.starts);
        EXPECT_EQ(host.IsPlaying(), c.starts);
        EXPECT_EQ(std::string(host.GetVariable("known", "d").CStr()), c.starts ? "42" : "d");
        // The player answers "undefined" here when it runs, so the default comes back whether or
        // not the movie started.
        EXPECT_EQ(std::string(host.GetVariable("other", "d").CStr()), "d");
    }
}

// FlashVars reach the player only when asked for, and a player that refuses them does not start the movie.
TEST_F(FlashHostTest, FlashVarsAreHandedOverWhenAskedFor) {
    const struct {
        bool passFlashVars, takes, starts;
        const char* vars;
    } cases[] = {{false, true, true, "none"}, {true, true, true, ""}, {true, false, false, ""}};
    // The third case still records an empty text: the FlashVars were offered and refused, and the
    // refusal stopped the start before Play.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.passFlashVars << " " << c.takes);
        gFlashVars = "none";
        gTakesFlashVars = c.takes;
        TFlashHost host("movies/intro.swf", &MakeFakePlayer);
        EXPECT_EQ(host.Start(false, c.passFlashVars, false), c.starts);
        EXPECT_EQ(std::string(gFlashVars.CStr()), c.vars);
    }
}

// Labels with the prefix FLASH_ lose it and are written by name, so Play comes before Title
// although the sheet lists it after. Where there are such labels, flash01_02 is passed over;
// without them, labels of that numbered form are used whole. "flashy" fits neither form. The table
// decodes &amp;amp; to a plain ampersand, which is then escaped as %26.
TEST(BuildFlashVars, NamesAndEscapedTextsOfTheFlashStrings) {
    const auto sheet = [](const std::vector<std::pair<std::string, std::string>>& rows) {
        std::string xml = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n";
        for (const auto& [label, text] : rows) {
            xml += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>\n";
        }
        return xml + "</Table></Worksheet></Workbook>\n";
    };
    const struct {
        std::string xml;
        const char* vars;
    } cases[] = {
        {sheet({{"FLASH_Title", "Brass &amp; Steam"},
                {"FLASH_Play", "Play now?"},
                {"flash01_02", "x"},
                {"MENU", "Menu"}}),
         "Play=Play%20now%3F&Title=Brass%20%26%20Steam"},
        {sheet({{"flash01_02", "a=b"}, {"flash03_04", "100%"}, {"flashy", "no"}}),
         "flash01_02=a%3Db&flash03_04=100%25"},
        {sheet({{"MENU", "Menu"}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vars);
        RegisterMemoryFile("flashstrings.xml", c.xml.data(), static_cast<std::uint32_t>(c.xml.size()));
        TStringTable table;
        ASSERT_TRUE(table.Load("flashstrings.xml"));
        EXPECT_EQ(std::string(BuildFlashVars(&table).CStr()), c.vars);
        // Clears the entry once the table has been read, so the next case registers its own sheet
        // under the same name.
        RegisterMemoryFile("flashstrings.xml", nullptr, 0);
    }
    EXPECT_EQ(std::string(BuildFlashVars(nullptr).CStr()), "");
}

}  // namespace
}  // namespace TS50
