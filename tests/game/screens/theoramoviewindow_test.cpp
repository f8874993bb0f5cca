#include "game/screens/theoramoviewindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file/filenames.h"
#include "core/video/theorastream.h"
#include "game/app/windowtypes.h"
#include "tests/support/rgbnear.h"
#include "tests/support/testpaths.h"
#include "tests/support/windowdrawtest.h"
#include "tools/samplemovie/samplemovie.h"

namespace Brassmoor {
namespace theoramoviewindow_test {

using namespace TS50;

constexpr int kWindowWidth = 320, kWindowHeight = 240;
constexpr int kMovieWidth = 160, kMovieHeight = 120;

using TS50::testing::RgbNear;

// The game's movie window on the GL device, made by a dialog script through its window type, over a screen of
// 320 x 240. The sample movie is the one of the game data.
class TheoraMovieWindowTest : public TS50::testing::WindowDrawTest {
protected:
    TheoraMovieWindowTest() : WindowDrawTest(kWindowWidth, kWindowHeight) {}
    void SetUp() override {
        WindowDrawTest::SetUp();
        std::filesystem::create_directories("assets/movies");
        std::filesystem::copy_file(std::string(BRASSMOOR_ASSETS) + "/movies/testpattern.ogv",
                                   "assets/movies/testpattern.ogv");
        InitFileSystem();
        RegisterWindowTypes(*manager_, GameWindowTypes());
    }
    void TearDown() override {
        WindowDrawTest::TearDown();
        for (const std::string& name : memoryFiles_) RegisterMemoryFile(name.c_str(), nullptr, 0);
    }

    // Makes the movie window through the script, as a dialog does.
    TTheoraMovieWindow* Open(const std::string& movie, const std::string& size) {
        const std::string code =
            "TheoraMovieWindow{ name = 'movie', x = 0, y = 0, w = " + std::to_string(kWindowWidth) +
            ", h = " + std::to_string(kWindowHeight) + ", moviename = '" + movie + "'" + size + " }()";
        manager_->RunScriptWithWindow(dialog_, code.c_str());
        return static_cast<TTheoraMovieWindow*>(CheckedCast<TVideoWindow>(dialog_->FindChild("movie", -1)));
    }
    // A movie made for the test, registered under a name of its own.
    std::string Movie(std::string bytes) {
        movies_.push_back(std::move(bytes));
        memoryFiles_.push_back("movies/made" + std::to_string(memoryFiles_.size()) + ".ogv");
        RegisterMemoryFile(memoryFiles_.back().c_str(), movies_.back().data(),
                           static_cast<std::uint32_t>(movies_.back().size()));
        return memoryFiles_.back();
    }

    // Names of the messages that reached the script, oldest first.
    std::vector<std::string> ScriptMessages() {
        manager_->ProcessMessages();
        std::vector<std::string> names;
        lua_State* L = script_->GetOwnLuaState();
        TLuaStackGuard guard(L);
        lua_getglobal(L, "gMessageQueue");
        for (int i = 1; lua_istable(L, 1) && i <= static_cast<int>(lua_objlen(L, 1)); ++i) {
            lua_rawgeti(L, 1, i);
            lua_getfield(L, -1, "name");
            names.emplace_back(lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
            lua_pop(L, 2);
        }
        return names;
    }

    std::vector<std::string> movies_, memoryFiles_;
};

// The quadrants of the pattern at their centres, in a picture of the given place and size on the screen; the
// first frames of the sample keep its walking band clear of them.
TEST_F(TheoraMovieWindowTest, PlaysTheSampleCentredOrStretchedAsSizeAsks) {
    struct Case {
        const char* size;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"", 80, 60, kMovieWidth, kMovieHeight},
        {", size = kCenter", 80, 60, kMovieWidth, kMovieHeight},
        {", size = kMax", 0, 0, kWindowWidth, kWindowHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TTheoraMovieWindow* movie = Open("movies/testpattern.ogv", c.size);
        ASSERT_NE(movie, nullptr);
        EXPECT_TRUE(movie->IsPlaying());
        EXPECT_TRUE(manager_->IsInputBlocked()) << "the mouse stays with the movie while it plays";
        EXPECT_EQ(dialog_->GetFocusWindow(), movie);
        for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(movie->OnTimer());
        Draw();
        for (int q = 0; q < 4; ++q) {
            const samplemovie::Colour& colour = samplemovie::kQuadrants[q];
            const int x = c.left + c.width * (1 + 2 * (q % 2)) / 4, y = c.top + c.height * (1 + 2 * (q / 2)) / 4;
            EXPECT_TRUE(RgbNear(At(x, y), YuvToRgb(colour.y, colour.cb, colour.cr), 16))
                << "quadrant " << q << " at " << x << "," << y << ": " << std::hex << At(x, y);
        }
        if (c.left > 0) {
            EXPECT_TRUE(RgbNear(At(c.left - 4, c.top + 4), At(2, 2), 2)) << "nothing drawn left of the movie";
            EXPECT_FALSE(RgbNear(At(c.left - 4, c.top + 4), YuvToRgb(235, 128, 128), 16));
        }
        dialog_->RemoveChild(movie);
        delete movie;
        EXPECT_FALSE(manager_->IsInputBlocked()) << "a movie window that goes gives the mouse back";
    }
}

// A movie that is only part of a dialog can leave the mouse to it.
TEST_F(TheoraMovieWindowTest, AMovieCanLeaveTheMouseToItsDialog) {
    TTheoraMovieWindow* movie = Open("movies/testpattern.ogv", ", blockinput = false");
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_FALSE(manager_->IsInputBlocked());
}

// The end of the movie, or a movie that turns out damaged or cannot be read at all, ends the window: it draws
// nothing more, gives the mouse back, and tells the dialog once.
TEST_F(TheoraMovieWindowTest, EveryWayAMovieEndsTellsTheDialogOnce) {
    samplemovie::Options damaged;
    damaged.frames = 6;
    damaged.damagedFrame = 2;
    samplemovie::Options whole;
    whole.frames = 4;
    struct Case {
        const char* label;
        std::string movie;
        int frames;
        const char* logged;
    };
    const Case cases[] = {
        {"whole", Movie(samplemovie::Make(whole)), 4, "is Theora 64x48"},
        {"damaged frame", Movie(samplemovie::Make(damaged)), 2, "a frame does not decode"},
        {"not a movie", Movie(std::string(3000, 'x')), 0, "no Theora stream"},
        {"missing", "movies/absent.ogv", 0, "movies/absent.ogv cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TTheoraMovieWindow* movie = Open(c.movie, "");
        ASSERT_NE(movie, nullptr);
        int frames = 0;
        while (frames < 100 && movie->OnTimer()) ++frames;
        EXPECT_EQ(frames, c.frames);
        EXPECT_FALSE(movie->IsPlaying());
        EXPECT_FALSE(movie->OnTimer());
        EXPECT_FALSE(manager_->IsInputBlocked());
        EXPECT_EQ(ScriptMessages(), std::vector<std::string>{TTheoraMovieWindow::kMovieEndedMessage});
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        Draw();
        EXPECT_TRUE(RgbNear(At(kWindowWidth / 2, kWindowHeight / 2), At(2, 2), 2)) << "an ended movie draws nothing";
        script_->DoLuaString("gMessageQueue = {}");
        dialog_->RemoveChild(movie);
        delete movie;
    }
}

// The path of the game: DoModal runs a dialog script that makes the movie inside a panel, and the dialog's clock
// paces it through the window manager's updates; each frame drawn shows the band a step further down.
TEST_F(TheoraMovieWindowTest, AMovieInADialogScriptPlaysOnTheDialogsClock) {
    static std::uint32_t now = 100000;
    struct TimeSource {
        TTimeSource previous = SetEngineTimeSource([] { return now; });
        ~TimeSource() { SetEngineTimeSource(previous); }
    } timeSource;
    Write("assets/scripts/moviedialog.lua",
          "MakeDialog{ Window{ name = 'panel', x = 0, y = 0, w = 320, h = 240,"
          "  TheoraMovieWindow{ name = 'movie', x = kMax - 180, y = 52, w = 160, h = 120,"
          "                     moviename = 'movies/testpattern.ogv', blockinput = false } } }");
    InitFileSystem();
    ASSERT_TRUE(script_->DoLuaString("return function() DoModal('scripts/moviedialog.lua') end"));
    auto* movie = CheckedCast<TVideoWindow>(manager_->GetTopModal()->FindChild("movie", -1));
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(manager_->GetTopModal(), dialog_) << "DoModal pushed a dialog of its own";
    const TRect place = movie->GetScreenRect();
    ASSERT_EQ(place.left, 140);
    ASSERT_EQ(place.top, 52);

    // The first row of the picture that the band brightens in the top right quadrant; -1 when there is none.
    const samplemovie::Colour& red = samplemovie::kQuadrants[1];
    auto bandRow = [&] {
        for (int y = 0; y < kMovieHeight / 2; ++y) {
            if (RgbNear(At(place.left + 120, place.top + y), YuvToRgb(235, red.cb, red.cr), 24)) return y;
        }
        return -1;
    };
    int lastRow = -1;
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        now += 40;
        manager_->Update(0.04f);
        Draw();
        const samplemovie::Colour& green = samplemovie::kQuadrants[2];
        EXPECT_TRUE(RgbNear(At(place.left + 40, place.top + 90), YuvToRgb(green.y, green.cb, green.cr), 16))
            << "the movie is drawn: " << std::hex << At(place.left + 40, place.top + 90);
        const int row = bandRow();
        EXPECT_GT(row, lastRow) << "a new frame with the band further down";
        lastRow = row;
    }
}

}  // namespace theoramoviewindow_test
}  // namespace Brassmoor
