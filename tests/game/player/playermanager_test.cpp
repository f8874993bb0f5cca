#include "game/player/playermanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/base/clock.h"
#include "core/base/settings.h"
#include "core/online/hiscores.h"
#include "core/prefs/prefsdb.h"
#include "core/sound/soundmanager.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/player/playclock.h"
#include "tests/support/game/gamedatatest.h"

namespace {

using Brassmoor::PlayerManager;
using TS50::TPrefsDB;
using TS50::TString;

// The player manager as the game makes it, over a preferences file of the test's own, with its Lua functions in a
// window script, a window manager with its root screen and a sound manager without a device (what reaches the
// game state is tested in the running game). Open (again) makes a new manager on the same file, as a new run of the
// game would.
class PlayerManagerTest : public game_test::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        TS50::SetSetting("encryptionkey", "abcdefghiJKL");
        TS50::SetSetting("installkey", "/Games/Brassmoor");
        sound_ = std::make_unique<TS50::TSoundManager>(false);
        windows_ = std::make_unique<TS50::TWindowManager>();
        windows_->SetScreen(1024, 768);
        script_ = std::make_unique<TS50::TWindowScript>();
        windows_->SetScript(script_.get());
    }
    void TearDown() override {
        Brassmoor::gPlayClock.reset();
        Close();
        windows_.reset();
        script_.reset();
        sound_.reset();
        TS50::ClearSettings();
        GameDataTest::TearDown();
    }

    std::string PrefsPath() const { return UserFolder() + "/prefsdb.dat"; }
    // Values stored before the manager starts, as an earlier run left them.
    void Store(const std::function<void(TPrefsDB&)>& store) {
        TPrefsDB prefs(true, PrefsPath().c_str());
        store(prefs);
        prefs.Commit();
    }
    void Open() {
        Close();
        manager_ = std::make_unique<PlayerManager>(std::make_unique<TPrefsDB>(true, PrefsPath().c_str()),
                                                   std::make_unique<TS50::TVtHiscores>(false), script_.get());
        Brassmoor::gPlayerManager = manager_.get();
    }
    void Close() {
        Brassmoor::gPlayerManager = nullptr;
        manager_.reset();
    }

    // Runs Lua text in the window script; the value of the expression when one is given, as tostring makes it.
    std::string Lua(const std::string& code) {
        EXPECT_TRUE(script_->DoLuaString(("return tostring(" + code + ")").c_str(), -1, 1)) << code;
        return script_->PopString().CStr();
    }
    void Run(const std::string& code) { EXPECT_TRUE(script_->DoLuaString(code.c_str())) << code; }

    // The players in row order, the current one marked with "*".
    std::string Players() {
        TPrefsDB& prefs = *manager_->prefs;
        std::string out;
        for (int i = 0; i < prefs.GetUserCount(); ++i) {
            if (i) out += ",";
            out += prefs.GetString("name", "", i).CStr();
            if (prefs.GetCurrentUser() == i) out += "*";
        }
        return out;
    }
    // The local score rows of the current game mode as "name:score".
    std::vector<std::string> Scores() {
        std::vector<std::string> rows;
        for (int i = 0; i < manager_->hiscores->GetScoreCount(true); ++i) {
            TString name;
            std::int32_t score = 0;
            manager_->hiscores->GetScore(true, i, nullptr, &name, nullptr, &score, nullptr);
            rows.push_back(std::string(name.CStr()) + ":" + std::to_string(score));
        }
        return rows;
    }

    std::unique_ptr<TS50::TSoundManager> sound_;
    std::unique_ptr<TS50::TWindowManager> windows_;
    std::unique_ptr<TS50::TWindowScript> script_;
    std::unique_ptr<PlayerManager> manager_;
};

void TwoPlayersBobCurrent(TPrefsDB& prefs) {
    prefs.SetString("name", "Ada", 0, false);
    prefs.SetString("name", "Bob", 1, false);
    prefs.SetCurrentUser(1);
}

struct PlayerCase {
    const char* what;
    void (*stored)(TPrefsDB&);
    const char* lua;
    const char* players;  // afterwards, as Players() shows them
    // Values afterwards: user index (-1 global), key, value.
    std::vector<std::tuple<int, const char*, int>> values;
};

// The player functions as the screens' Lua calls them, each on a fresh database.
TEST_F(PlayerManagerTest, PlayerFunctionsFromLua) {
    const PlayerCase cases[] = {
        {"a new player copies the current player's volumes and mute",
         [](TPrefsDB& p) {
             p.SetString("name", "Ada", 0, false);
             p.SetInt("soundlevel", 300, 0, false);
             p.SetInt("musiclevel", 200, 0, false);
             p.SetInt("soundoff", 1, 0, false);
             p.SetCurrentUser(0);
         },
         "CreateNewUser('Bob')",
         "Ada,Bob*",
         {{1, "soundlevel", 300}, {1, "musiclevel", 200}, {1, "soundoff", 1}}},
        {"with no current player a new player copies the global values or the defaults",
         [](TPrefsDB& p) { p.SetInt("soundlevel", 400, TPrefsDB::kGlobal, false); },
         "CreateNewUser('Ada')",
         "Ada*",
         {{0, "soundlevel", 400}, {0, "musiclevel", 750}, {0, "soundoff", 0}}},
        {"deleting player 0 of two makes the other current", TwoPlayersBobCurrent, "DeleteUser(0)", "Bob*", {}},
        {"deleting the only player leaves none current",
         [](TPrefsDB& p) {
             p.SetString("name", "Ada", 0, false);
             p.SetCurrentUser(0);
         },
         "DeleteUser(0)",
         "",
         {}},
        {"deleting -2 (the current player to the database) deletes nothing",
         TwoPlayersBobCurrent,
         "DeleteUser(-2)",
         "Ada,Bob*",
         {}},
        {"deleting the player count deletes nothing", TwoPlayersBobCurrent, "DeleteUser(2)", "Ada,Bob*", {}},
        {"an index of NaN is 0", TwoPlayersBobCurrent, "DeleteUser(0/0)", "Bob*", {}},
        {"a huge index is clamped and deletes nothing",
         TwoPlayersBobCurrent,
         "DeleteUser(1e300); DeleteUser(-1e300)",
         "Ada,Bob*",
         {}},
        {"selecting out of range changes nothing",
         TwoPlayersBobCurrent,
         "SetCurrentUser(2); SetCurrentUser(1e12)",
         "Ada,Bob*",
         {}},
        {"selecting -1 leaves no player current", TwoPlayersBobCurrent, "SetCurrentUser(-1)", "Ada,Bob", {}},
        {"selecting a fraction drops it", TwoPlayersBobCurrent, "SetCurrentUser(0.9)", "Ada*,Bob", {}},
        {"creating a player under a name in use is refused",
         TwoPlayersBobCurrent,
         "CreateNewUser('Ada')",
         "Ada,Bob*",
         {}},
        {"renaming to another player's name is refused",
         TwoPlayersBobCurrent,
         "ChangeCurrentUserName('Ada')",
         "Ada,Bob*",
         {}},
        {"renaming to a free name", TwoPlayersBobCurrent, "ChangeCurrentUserName('Cy')", "Ada,Cy*", {}},
    };
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        std::remove(PrefsPath().c_str());
        Store(c.stored);
        Open();
        Run(c.lua);
        EXPECT_EQ(Players(), c.players);
        EXPECT_EQ(Lua("GetNumUsers()"), std::to_string(manager_->prefs->GetUserCount()));
        for (const auto& [user, key, value] : c.values) EXPECT_EQ(manager_->prefs->GetInt(key, -1, user), value) << key;
        // Every change of players is on disk at once: a new run finds it.
        Open();
        EXPECT_EQ(Players(), c.players) << "after a restart";
    }
}

TEST_F(PlayerManagerTest, NamesAreAnsweredInRangeAndTestedForUse) {
    Store(TwoPlayersBobCurrent);
    Open();
    EXPECT_EQ(Lua("IsNameInUse('Ada')"), "true");
    EXPECT_EQ(Lua("IsNameInUse('ada')"), "false");
    EXPECT_EQ(manager_->GetCurrentUserName(), TString("Bob"));
    EXPECT_EQ(manager_->GetUserName(0), TString("Ada"));
    for (int index : {-2, -1, 2}) EXPECT_EQ(manager_->GetUserName(index), TString()) << index;
}

// A current-player index left past the players (a database written elsewhere) must not make the next per-player
// write append empty players up to it.
TEST_F(PlayerManagerTest, AStaleCurrentPlayerIndexLeavesNoPlayerCurrent) {
    Store([](TPrefsDB& p) {
        p.SetString("name", "Ada", 0, false);
        p.SetCurrentUser(5);
    });
    Open();
    EXPECT_EQ(Players(), "Ada");
    Run("ToggleSoundMute()");
    EXPECT_EQ(manager_->prefs->GetUserCount(), 1);
}

TEST_F(PlayerManagerTest, VolumesOfTheCurrentPlayerReachTheSoundGroups) {
    Store([](TPrefsDB& p) {
        p.SetString("name", "Ada", 0, false);
        p.SetInt("soundlevel", 400, 0, false);
        p.SetInt("musiclevel", 200, 0, false);
        p.SetString("name", "Bob", 1, false);
        p.SetCurrentUser(0);
    });
    Open();
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(0), 0.4f);
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(1), 0.2f);
    Run("SetCurrentUser(1)");
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(0), 0.75f);
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(1), 0.75f);
}

// Muting silences what is heard while the levels keep their values; muting again brings the sound back, and the
// choice is the player's for the next run.
TEST_F(PlayerManagerTest, MuteTwiceRestoresTheVolume) {
    Store([](TPrefsDB& p) {
        p.SetString("name", "Ada", 0, false);
        p.SetInt("soundlevel", 500, 0, false);
        p.SetCurrentUser(0);
    });
    Open();
    Run("ToggleSoundMute()");
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(0), 0.0f);
    EXPECT_FLOAT_EQ(sound_->GetVolume(0), 0.5f);
    EXPECT_EQ(manager_->prefs->GetInt("soundoff", -1, 0), 1);
    Open();
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(0), 0.0f) << "a new run starts muted";
    Run("ToggleSoundMute()");
    EXPECT_FLOAT_EQ(sound_->GetGroupVolume(0), 0.5f);
    EXPECT_EQ(manager_->prefs->GetInt("soundoff", -1, 0), 0);
}

TEST_F(PlayerManagerTest, GameModesAndTheirNames) {
    Open();
    EXPECT_EQ(manager_->gameMode, 0);
    Run("SetCurrentGameMode(1)");
    EXPECT_EQ(manager_->gameMode, 1);
    for (const char* ignored : {"SetCurrentGameMode(2)", "SetCurrentGameMode(-1)", "SetCurrentGameMode(1e300)"}) {
        Run(ignored);
        EXPECT_EQ(manager_->gameMode, 1) << ignored;
    }
    Run("SetCurrentGameMode(0/0)");
    EXPECT_EQ(manager_->gameMode, 0) << "NaN is mode 0";
    EXPECT_EQ(Lua("GetVTGameModeName(0)"), "tessary-skeleton_gamemode1");
    EXPECT_EQ(Lua("GetVTGameModeName(1)"), "tessary-skeleton_gamemode2");
    EXPECT_EQ(Lua("GetVTMedalName(0)"), "tessary-skeleton_medal1");
    EXPECT_EQ(Lua("GetVTMedalName(1)"), "tessary-skeleton_medal2");
    for (const char* outside : {"GetVTGameModeName(2)", "GetVTGameModeName(-1)", "GetVTMedalName(2)"})
        EXPECT_EQ(Lua(outside), "") << outside;
}

// The story's score goes to the story's table (game mode 0, which keeps each player's best) and its medals to the
// story's mode, whichever table the high scores were last switched to; that table stays the one shown.
TEST_F(PlayerManagerTest, LogHighScoreGoesToTheStorysTableWhicheverTableIsShown) {
    Store([](TPrefsDB& p) {
        p.SetString("name", "Ada", 0, false);
        p.SetCurrentUser(0);
    });
    Open();
    Run("LogHighScore(500, false, false); LogHighScore(300, false, false); LogHighScore(700, false, false)");
    EXPECT_EQ(Scores(), (std::vector<std::string>{"Ada:700"}));
    Run("SetCurrentGameMode(1); LogHighScore(900, false, true)");
    EXPECT_EQ(manager_->gameMode, 1);
    EXPECT_EQ(Scores(), std::vector<std::string>{}) << "nothing in the timed table";
    EXPECT_EQ(Lua("GetMedalGameMode(0)"), "tessary-skeleton_gamemode1");
    Run("SetCurrentGameMode(0)");
    EXPECT_EQ(Scores(), (std::vector<std::string>{"Ada:900"}));
}

// The play clock is the current player's: a change of player, by choice, by a new player or by a deletion, stores
// the time so far for the player it ran for and goes on from the new player's (the global values' when none is
// left); choosing the current player again changes nothing. The clock stands still here, so it reads what was set.
TEST_F(PlayerManagerTest, ThePlayClockIsTheCurrentPlayers) {
    constexpr int kTenHours = 10 * 3600 * 1000;
    constexpr int kFiveMinutes = 5 * 60 * 1000;
    Store([](TPrefsDB& p) {
        p.SetString("name", "Ada", 0, false);
        p.SetInt("globalTime", kTenHours, 0, false);
        p.SetString("name", "Bob", 1, false);
        p.SetInt("globalTime", kFiveMinutes, 1, false);
        p.SetInt("globalTime", 77, TPrefsDB::kGlobal, false);
        p.SetCurrentUser(0);
    });
    Open();
    Brassmoor::gPlayClock = TS50::MakeClock();
    manager_->LoadPlayTime();
    ASSERT_EQ(Brassmoor::gPlayClock->GetTime(), kTenHours);
    // Each player's stored "globalTime" (-1 none) in row order, the current one marked with "*".
    const auto times = [this] {
        TPrefsDB& prefs = *manager_->prefs;
        std::string out;
        for (int i = 0; i < prefs.GetUserCount(); ++i) {
            out += std::string(i ? "," : "") + prefs.GetString("name", "", i).CStr() + ":" +
                   std::to_string(prefs.GetInt("globalTime", -1, i)) + (prefs.GetCurrentUser() == i ? "*" : "");
        }
        return out;
    };
    struct Step {
        const char* lua;
        int played;  // the clock before the step
        int clock;   // and after it
        const char* stored;
    };
    const Step steps[] = {
        {"SetCurrentUser(1)", kTenHours + 1000, kFiveMinutes, "Ada:36001000,Bob:300000*"},
        {"SetCurrentUser(1)", kFiveMinutes + 7, kFiveMinutes + 7, "Ada:36001000,Bob:300000*"},
        {"CreateNewUser('Cy')", kFiveMinutes + 2000, 0, "Ada:36001000,Bob:302000,Cy:-1*"},
        {"SetCurrentUser(0)", 3000, kTenHours + 1000, "Ada:36001000*,Bob:302000,Cy:3000"},
        {"DeleteUser(0)", kTenHours + 5000, 3000, "Bob:302000,Cy:3000*"},
        {"DeleteUser(0)", 4000, 4000, "Cy:4000*"},
        {"DeleteUser(0)", 6000, 77, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.lua);
        Brassmoor::gPlayClock->SetTime(step.played);
        Run(step.lua);
        EXPECT_EQ(Brassmoor::gPlayClock->GetTime(), step.clock);
        EXPECT_EQ(times(), step.stored);
        EXPECT_EQ(Lua("GetPlayTime()"), std::to_string(step.clock / 1000));
    }
}

TEST_F(PlayerManagerTest, MedalQueries) {
    Store([](TPrefsDB& p) {
        p.SetString("name", "Ada", 0, false);
        p.SetCurrentUser(0);
    });
    Open();
    Run("LogHighScore(10, true, true)");
    EXPECT_EQ(Lua("NumEarnedMedals()"), "2");
    EXPECT_EQ(Lua("NumMedalsToSubmit()"), "2");
    EXPECT_EQ(Lua("GetMedalName(0)"), "tessary-skeleton_medal1");
    EXPECT_EQ(Lua("GetMedalType(0)"), "0");
    EXPECT_EQ(Lua("GetMedalName(1)"), "tessary-skeleton_medal2");
    EXPECT_EQ(Lua("GetMedalType(1)"), "1");
    EXPECT_EQ(Lua("GetMedalGameMode(1)"), "tessary-skeleton_gamemode1");
    EXPECT_EQ(Lua("GetMedalGameData(1)"), "12345");
    EXPECT_EQ(Lua("GetMedalName(0/0)"), "tessary-skeleton_medal1") << "NaN is index 0";
    for (const char* index : {"2", "-1", "1e300", "-1e300"}) {
        const std::string i = index;
        EXPECT_EQ(Lua("GetMedalName(" + i + ")"), "") << index;
        EXPECT_EQ(Lua("GetMedalGameMode(" + i + ")"), "") << index;
        EXPECT_EQ(Lua("GetMedalGameData(" + i + ")"), "") << index;
        EXPECT_EQ(Lua("GetMedalType(" + i + ")"), "-1") << index;
    }
}

// A rename carries the scores and medals along; deleting -2 (which the database reads as the current player) and
// the player count keep everyone's; deleting a player takes theirs.
TEST_F(PlayerManagerTest, ScoresAndMedalsFollowRenamesAndDeletions) {
    Store(TwoPlayersBobCurrent);
    Open();
    Run("LogHighScore(900, true, false)");
    Run("SetCurrentUser(0); LogHighScore(100, false, false)");
    Run("SetCurrentUser(1); ChangeCurrentUserName('Cy')");
    EXPECT_EQ(Scores(), (std::vector<std::string>{"Cy:900", "Ada:100"}));
    EXPECT_EQ(Lua("NumEarnedMedals()"), "1");
    Run("DeleteUser(-2); DeleteUser(2)");
    EXPECT_EQ(Scores(), (std::vector<std::string>{"Cy:900", "Ada:100"}));
    EXPECT_EQ(Lua("NumEarnedMedals()"), "1");
    Run("DeleteUser(1)");
    EXPECT_EQ(Scores(), (std::vector<std::string>{"Ada:100"}));
    EXPECT_EQ(Players(), "Ada*");
}

// Three modal windows above the root close at once; with the root alone nothing happens.
TEST_F(PlayerManagerTest, QuitToMainMenuClosesEveryModalAboveTheRoot) {
    Open();
    Run("QuitToMainMenu()");
    ASSERT_EQ(windows_->GetModalStack().size(), 1u);
    for (int i = 0; i < 3; ++i) {
        auto* window = new TS50::TModalWindow();
        window->SetSize(100, 100);
        ASSERT_TRUE(windows_->PushModal(window));
    }
    ASSERT_EQ(windows_->GetModalStack().size(), 4u);
    Run("QuitToMainMenu()");
    ASSERT_EQ(windows_->GetModalStack().size(), 1u);
    EXPECT_EQ(windows_->GetTopModal(), windows_->GetScreen());
    windows_->DestroyPendingWindows();
}

// The functions are the manager's only while it lives: a call afterwards raises a Lua error, never a crash.
TEST_F(PlayerManagerTest, TheLuaFunctionsGoWithTheManager) {
    Open();
    Run("keptCopy = GetNumUsers");
    Close();
    EXPECT_EQ(Lua("GetNumUsers"), "nil");
    EXPECT_FALSE(script_->DoLuaString("keptCopy()"));
}

}  // namespace
