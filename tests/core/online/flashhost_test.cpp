#include "core/online/flashhost.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/settings.h"

namespace TS50 {
namespace {

namespace fs = std::filesystem;

// A player that plays whatever it is given, of a version the test picks.
int gVersion = 10;
TString gPlayed;
class FakePlayer final : public TFlashPlayer {
public:
    int GetMajorVersion() override { return gVersion; }
    bool Play(const TString& path, bool) override { return gPlayed = path, true; }
    bool IsPlaying() override { return true; }
    bool GetVariable(const TString& name, TString& value) override {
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
        ASSERT_NE(mkdtemp(folder_), nullptr);
        previous_ = fs::current_path();
        fs::current_path(folder_);
        fs::create_directories("assets/movies");
        std::ofstream("assets/movies/intro.swf") << "movie";
        std::ofstream("outside.swf") << "movie";
        fs::create_symlink(fs::absolute("outside.swf"), "assets/movies/link.swf");
        gVersion = 10;
        gPlayed = TString();
    }
    void TearDown() override {
        SetSetting("flashmajorversion", "");
        SetSetting("dxbroken", "");
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    char folder_[32] = "/tmp/flashhostXXXXXX";
    fs::path previous_;
};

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
        EXPECT_EQ(host.Start(false, false, false), c.found);
        if (c.found) EXPECT_EQ(std::string(gPlayed.CStr()), (fs::current_path() / "assets/movies/intro.swf").string());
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
        EXPECT_EQ(std::string(host.GetVariable("other", "d").CStr()), "d");
    }
}

}  // namespace
}  // namespace TS50
