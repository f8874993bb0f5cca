#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/online/hiscores.h"
#include "core/script/luahandle.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sound.h"
#include "core/sound/soundmanager.h"
#include "core/system/engineevent.h"
#include "core/window/modalwindow.h"
#include "core/window/text.h"
#include "game/player/playclock.h"
#include "game/player/playermanager.h"
#include "game/scene/scenename.h"
#include "game/screens/mainmenu.h"
#include "platform/sound/dssoundmanagerdata.h"
#include "tests/game/screens/menutest.h"
#include "tests/platform/sound/soundtestsupport.h"
#include "tests/support/rgbnear.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;

// The game's own menu scripts (main loop, intro, menu, new player, player choice) and button pictures over the
// menu test's pictures, run by the window script as the game runs them.
class MenuRoadsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (const char* script : {"mainloop", "intro", "mainmenu", "newplayer", "chooseplayer", "deleteplayer",
                                   "transition", "extras", "hiscores", "submit", "credits", "movie", "swarm",
                                   "chesspiece", "pause", "gameend", "options", "dialogframe"})
            Copy(std::string("scripts/") + script + ".lua");
        for (const char* file : {"credits/credits.txt", "movies/testpattern.ogv"}) Copy(file);
        for (const auto& entry : fs::directory_iterator(fs::path(BRASSMOOR_ASSETS) / "pictures/ui"))
            Copy("pictures/ui/" + entry.path().filename().string());
        Mount();
        // The player functions in the window script, as the game has them.
        players_ = std::make_unique<Brassmoor::PlayerManager>(
            OpenPlayerPrefs(UserFolder() + "/roads.dat"), std::make_unique<TS50::TVtHiscores>(false), script_.get());
        Brassmoor::gPlayerManager = players_.get();
        prefs_ = players_->prefs.get();
        // The scene-name call that the game's start binds beside them.
        sceneCalls_.Bind(*script_, "GetPlayerScene", &Brassmoor::GetPlayerScene);
    }
    void TearDown() override {
        manager_.reset();
        Brassmoor::gPlayClock.reset();
        Brassmoor::gPlayerManager = &player_->Manager();
        players_.reset();
        sceneCalls_.Unbind();
        MenuTest::TearDown();
    }
    void Copy(const std::string& name) {
        std::ifstream in(fs::path(BRASSMOOR_ASSETS) / name, std::ios::binary);
        Write("assets/" + name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Starts the Lua text as the window script's coroutine, as the main loop is started.
    void Start(const std::string& code) { ASSERT_TRUE(script_->DoLuaString(code.c_str())); }
    // The game's main loop, started and its intro skipped.
    void RunMainLoopPastTheIntro() {
        Brassmoor::gFirstMenu = false;
        std::ifstream in(fs::path(BRASSMOOR_ASSETS) / "scripts/mainloop.lua", std::ios::binary);
        Start(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        Frames(2);
        ClickOn("skip");
        Frames(3);
    }
    // The game's main loop, through the intro to the menu with its buttons shown.
    void StartMainLoop() {
        RunMainLoopPastTheIntro();
        ASSERT_NE(TopWindow("menu"), nullptr) << LogText();
    }
    // The rows the high scores show, "name:score", top first.
    std::vector<std::string> ShownRows() {
        std::vector<std::string> rows;
        for (int i = 1; i <= 10; ++i) {
            auto* name = TS50::CheckedCast<TS50::TText>(TopWindow(("name" + std::to_string(i)).c_str()));
            auto* score = TS50::CheckedCast<TS50::TText>(TopWindow(("score" + std::to_string(i)).c_str()));
            if (!name || !score || !name->HasFlag(TS50::kWindowVisible)) break;
            rows.push_back(std::string(name->GetText().CStr()) + ":" + score->GetText().CStr());
        }
        return rows;
    }
    int LogCount(const std::string& text) {
        const std::string log = LogText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
    void Frames(int count, int ms = 20) {
        for (int i = 0; i < count; ++i) Step(ms);
    }
    std::string Global(const char* name) {
        lua_State* L = script_->GetOwnLuaState();
        TS50::TLuaStackGuard guard(L);
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        return lua_tostring(L, -1);
    }
    TS50::TWindow* TopWindow(const char* name) {
        TS50::TModalWindow* top = manager_->GetTopModal();
        return top ? top->FindChild(name, -1) : nullptr;
    }
    void ClickOn(const char* name) {
        TS50::TWindow* window = TopWindow(name);
        ASSERT_NE(window, nullptr) << name;
        const TS50::TRect r = window->GetScreenRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A key pressed and typed, as the keyboard sends Enter and Escape.
    void Key(int code) {
        for (const int kind : {TS50::kEventKeyDown, TS50::kEventCharacter}) {
            TS50::TEngineEvent event;
            event.kind = kind;
            event.code = code;
            manager_->HandleEvent(event);
        }
    }

    std::unique_ptr<Brassmoor::PlayerManager> players_;
    TS50::TLuaBindings sceneCalls_;
};

// Each button of the menu that leaves it, Enter and Escape close it with the road the main loop follows.
TEST_F(MenuRoadsTest, EachButtonAndKeyThatLeavesTheMenuClosesItWithItsRoad) {
    struct Case {
        const char* button;  // null: the key
        int key;
        const char* road;
    };
    const Case cases[] = {
        {"gamemode2", 0, "gamemode2"},
        {"quit", 0, "quit"},
        {nullptr, TS50::kKeyEscape, "quit"},
        {nullptr, TS50::kKeyEnter, "gamemode2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        Brassmoor::gFirstMenu = false;
        Start("return function() road = DoModal('scripts/mainmenu.lua') end");
        Frames(2);
        ASSERT_NE(TopWindow("menu"), nullptr);
        if (c.button) {
            ClickOn(c.button);
        } else {
            Key(c.key);
        }
        Frames(3);
        EXPECT_EQ(Global("road"), c.road);
        EXPECT_EQ(Brassmoor::TMainMenu::Current(), nullptr);
    }
}

// The main loop: the intro (a click skips it), the first menu, and its roads: a new game without a player asks for
// one (Escape makes none and comes back to the menu), the player choice, and quit, which ends the loop.
TEST_F(MenuRoadsTest, TheMainLoopRunsFromTheIntroThroughTheMenusRoads) {
    while (prefs_->GetUserCount() > 0) players_->DeleteUser(0);
    std::ifstream in(fs::path(BRASSMOOR_ASSETS) / "scripts/mainloop.lua", std::ios::binary);
    Start(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    Frames(2);
    ASSERT_NE(TopWindow("intro"), nullptr);
    ClickOn("skip");
    Frames(3);
    ASSERT_NE(TopWindow("menu"), nullptr) << "the intro leads to the menu";
    EXPECT_FALSE(TopWindow("gamemode2")->HasFlag(TS50::kWindowVisible)) << "the first start's opening";
    EXPECT_FALSE(TopWindow("extras")->HasFlag(TS50::kWindowVisible)) << "hidden with the other buttons";
    Frames(1, 70000);
    Frames(2);
    ASSERT_TRUE(TopWindow("gamemode2")->HasFlag(TS50::kWindowVisible));
    EXPECT_TRUE(TopWindow("extras")->HasFlag(TS50::kWindowVisible));

    ClickOn("gamemode2");
    Frames(3);
    ASSERT_NE(TopWindow("playername"), nullptr) << "a new game without a player asks for one";
    Key(TS50::kKeyEscape);
    Frames(3);
    EXPECT_EQ(prefs_->GetUserCount(), 0) << "Escape makes no player";
    ASSERT_NE(TopWindow("menu"), nullptr);
    EXPECT_TRUE(TopWindow("gamemode2")->HasFlag(TS50::kWindowVisible)) << "a later menu shows its buttons at once";

    ClickOn("quit");
    Frames(3);
    EXPECT_EQ(TopWindow("menu"), nullptr) << "quit ends the loop";
}

// The intro says at its foot what it is and how to leave it, and a click (on its words too), Enter, Escape or any
// other key that types something skips it to the menu. The menu's opening after it, which looks like more of the intro,
// says meanwhile that the menu comes when it ends, and its buttons still come at 20 seconds.
TEST_F(MenuRoadsTest, AClickOrAnyKeySkipsTheIntroWhoseWordsSaySoAndTheMenusOpeningSaysWhatComes) {
    struct Case {
        const char* what;
        int key;    // 0: a click on the intro's words
        int typed;  // the character the key types
    };
    const Case cases[] = {
        {"a click on the words", 0, 0},
        {"Escape", TS50::kKeyEscape, TS50::kKeyEscape},
        {"Enter", TS50::kKeyEnter, TS50::kKeyEnter},
        {"a letter", 'A', 'a'},
        {"the space bar", ' ', ' '},
        {"a digit", '7', '7'},
        {"Tab", TS50::kKeyTab, 9},
    };
    std::ifstream in(fs::path(BRASSMOOR_ASSETS) / "scripts/mainloop.lua", std::ios::binary);
    const std::string mainLoop((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(prefs_->GetUserCount(), 0);
    const auto shown = [&](const char* name) {
        TS50::TWindow* window = TopWindow(name);
        return window && window->HasFlag(TS50::kWindowVisible);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Brassmoor::gFirstMenu = true;
        Start(mainLoop);
        Frames(2);
        ASSERT_NE(TopWindow("intro"), nullptr);
        const auto* words = TS50::CheckedCast<TS50::TText>(TopWindow("introtext"));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(std::string(words->GetText().CStr()), "INTRO_SKIP") << "the string table's words";
        EXPECT_TRUE(shown("introwords"));
        if (c.key == 0) {
            ClickOn("introtext");
        } else {
            for (const int kind : {TS50::kEventKeyDown, TS50::kEventCharacter, TS50::kEventKeyUp}) {
                TS50::TEngineEvent event;
                event.kind = kind;
                event.code = kind == TS50::kEventCharacter ? c.typed : c.key;
                manager_->HandleEvent(event);
            }
        }
        Frames(3);
        EXPECT_EQ(TopWindow("intro"), nullptr) << "the intro was skipped";
        ASSERT_NE(TopWindow("menu"), nullptr) << LogText();
        EXPECT_TRUE(shown("opening")) << "the menu's opening says what comes";
        EXPECT_FALSE(shown("quit"));
        Frames(1, Brassmoor::TMainMenu::kRevealMs);
        Frames(2);
        EXPECT_FALSE(shown("opening"));
        ASSERT_TRUE(shown("quit")) << "the buttons come at 20 seconds";
        ClickOn("quit");
        Frames(3);
        ASSERT_EQ(TopWindow("menu"), nullptr) << "quit ends the loop";
    }
}

// A dialog over the menu whose file fails (an error, a run stopped past its budget) is closed with one line, the
// error's or the budget's: the menu stays, takes the next click and the main loop goes on to its end.
TEST_F(MenuRoadsTest, ADialogOverTheMenuWhoseFileFailsIsClosedAndTheMenuGoesOn) {
    for (const char* broken : {"MakeDialog{ Text{ name = 'half' } } error('boom')", "while true do end"}) {
        SCOPED_TRACE(broken);
        Write("assets/scripts/options.lua", broken);
        Mount();
        const auto lines = [this] {
            return LogCount("the dialog scripts/options.lua failed and is closed") +
                   LogCount("scripts/options.lua ran past its budget");
        };
        const int before = lines();
        ASSERT_NO_FATAL_FAILURE(StartMainLoop());
        ClickOn("options");
        Frames(3);
        EXPECT_EQ(lines(), before + 1) << LogText();
        ASSERT_NE(TopWindow("menu"), nullptr) << LogText();
        ClickOn("quit");
        Frames(3);
        EXPECT_EQ(TopWindow("menu"), nullptr) << "quit ends the loop";
        EXPECT_FALSE(script_->IsYielded());
    }
}

// Without its menu the main loop cannot go on: it says why through "_MainLoopFailed", which ends the program,
// rather than leave the intro's last frame waiting for ever.
TEST_F(MenuRoadsTest, AMainMenuWhoseFileFailsEndsTheMainLoopSayingWhy) {
    static std::string failure;
    sceneCalls_.Bind(
        *script_, "_MainLoopFailed", +[](TS50::TString reason) { failure = reason.CStr(); });
    const struct {
        const char* menu;
        const char* reason;
    } cases[] = {
        {"MakeDialog{ Text{ name = 'half' } } error('boom')", "boom"},
        {"while true do end", "the run was stopped: it went past its budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        failure.clear();
        Write("assets/scripts/mainmenu.lua", c.menu);
        Mount();
        RunMainLoopPastTheIntro();
        EXPECT_NE(failure.find("the main menu (scripts/mainmenu.lua) cannot be built: "), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        EXPECT_FALSE(script_->IsYielded()) << "the main loop has ended";
        EXPECT_EQ(TopWindow("half"), nullptr);
        EXPECT_EQ(TopWindow("intro"), nullptr);
    }
}

// The extras: from the menu's "extras" button each screen opens and its close comes back to the extras; the movie's
// Skip comes back too; Back (and Escape) returns to the menu.
TEST_F(MenuRoadsTest, TheExtrasOpenEveryScreenAndComeBack) {
    StartMainLoop();
    ClickOn("extras");
    Frames(3);
    ASSERT_NE(TopWindow("back"), nullptr) << "the extras";
    struct Case {
        const char* button;
        const char* screen;  // a window only that screen has
        const char* close;
    };
    for (const Case& c :
         {Case{"hiscores", "hiscores", "close"}, Case{"credits", "credits", "close"}, Case{"movie", "movie", "skip"},
          Case{"swarm", "swarm", "close"}, Case{"chesspiece", "chesspiece", "close"}}) {
        SCOPED_TRACE(c.button);
        ClickOn(c.button);
        Frames(3);
        ASSERT_NE(TopWindow(c.screen), nullptr) << LogText();
        ClickOn(c.close);
        Frames(3);
        ASSERT_NE(TopWindow("back"), nullptr) << "the extras again";
    }
    ClickOn("back");
    Frames(3);
    ASSERT_NE(TopWindow("menu"), nullptr) << "Back returns to the menu";
    ClickOn("extras");
    Frames(3);
    ASSERT_NE(TopWindow("back"), nullptr);
    Key(TS50::kKeyEscape);
    Frames(3);
    ASSERT_NE(TopWindow("menu"), nullptr) << "so does Escape";
}

// The swarm stands alone, without a game or the menu behind it: Escape opens the pause dialog, whose "Main menu"
// leads to the menu (not back to the swarm nor to the extras) without a Lua error.
TEST_F(MenuRoadsTest, TheSwarmsPauseLeadsToTheMenu) {
    StartMainLoop();
    const std::size_t depth = manager_->GetModalStack().size();
    ClickOn("extras");
    Frames(3);
    ClickOn("swarm");
    Frames(3);
    ASSERT_NE(TopWindow("swarm"), nullptr) << LogText();
    Key(TS50::kKeyEscape);
    Frames(3);
    ASSERT_NE(TopWindow("continue"), nullptr) << "the pause dialog";
    ClickOn("menu");
    Frames(5);
    EXPECT_NE(TopWindow("menu"), nullptr) << "the main menu";
    EXPECT_EQ(manager_->GetModalStack().size(), depth) << "the menu alone, as before the extras";
    EXPECT_EQ(LogText().find("command failed"), std::string::npos) << LogText();
}

// The story's end: a player whose scene is the finale (the last stage laid) has a score logged as the menu closes,
// by the content's rule (50,000 less 100 for each minute of play; the first medal always, the second within two
// hours), once: the next menu logs nothing more. The score goes under the story's game mode also when the player
// switched the high scores to the timed table before, which stays the table they open on.
TEST_F(MenuRoadsTest, TheStorysEndLogsItsScoreOnceUnderTheStoryWhicheverTableWasLookedAt) {
    const std::vector<std::string> story = {"Ada:37500"};
    for (const bool looksAtTimed : {false, true}) {
        SCOPED_TRACE(looksAtTimed ? "the timed table looked at" : "the story's table looked at");
        players_ = std::make_unique<Brassmoor::PlayerManager>(
            OpenPlayerPrefs(UserFolder() + "/end" + std::to_string(looksAtTimed) + ".dat"),
            std::make_unique<TS50::TVtHiscores>(false), script_.get());
        Brassmoor::gPlayerManager = players_.get();
        prefs_ = players_->prefs.get();
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->SetTime(125 * 60000);
        prefs_->SetString("CurLevel", "53", TS50::TPrefsDB::kCurrentUser, true);
        const auto openHighScores = [this] {
            ASSERT_NE(TopWindow("menu"), nullptr);
            ClickOn("extras");
            Frames(3);
            ClickOn("hiscores");
            Frames(3);
            ASSERT_NE(TopWindow("hiscores"), nullptr) << LogText();
        };
        const auto closeHighScores = [this] {
            ClickOn("close");
            Frames(3);
            ClickOn("back");
            Frames(3);
        };

        StartMainLoop();
        openHighScores();
        EXPECT_EQ(players_->gameMode, 0);
        if (looksAtTimed) {
            ClickOn("gamemoderight");
            Frames(1);
            EXPECT_EQ(players_->gameMode, 1);
        }
        closeHighScores();
        EXPECT_EQ(players_->NumEarnedMedals(), 0) << "the story goes on in scene 53";

        // The last stage laid: the finale is the player's scene.
        prefs_->SetString("CurLevel", "61", TS50::TPrefsDB::kCurrentUser, true);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            openHighScores();
            if (players_->gameMode == 1) {
                EXPECT_TRUE(looksAtTimed && pass == 0) << "the table last looked at";
                EXPECT_EQ(ShownRows(), std::vector<std::string>{}) << "nothing under the timed mode";
                ClickOn("gamemodeleft");
                Frames(1);
            }
            EXPECT_EQ(ShownRows(), story);
            EXPECT_EQ(players_->NumEarnedMedals(), 1);
            EXPECT_EQ(std::string(players_->GetMedalName(0).CStr()), "tessary-skeleton_medal1");
            EXPECT_EQ(std::string(players_->GetMedalGameMode(0).CStr()), "tessary-skeleton_gamemode1");
            closeHighScores();
        }
        ClickOn("quit");
        Frames(3);
        ASSERT_EQ(TopWindow("menu"), nullptr);
    }
}

// Two players as the chooser lists them: Ada, in a game, and Bea, current, with none; each with the play time
// stored for her. The play clock stands still: it reads the player's time as it was set.
class MenuPlayersTest : public MenuRoadsTest {
protected:
    static constexpr int kAdasTime = 10 * 3600 * 1000;
    static constexpr int kBeasTime = 5 * 60 * 1000;

    void SetUp() override {
        MenuRoadsTest::SetUp();
        prefs_->SetInt("logicScript_PlayerInGame", 1, 0, true);
        prefs_->SetInt("globalTime", kAdasTime, 0, true);
        players_->CreateNewUser("Bea");
        prefs_->SetInt("globalTime", kBeasTime, 1, true);
        Brassmoor::gPlayClock = TS50::MakeClock();
        players_->LoadPlayTime();
    }
    std::string Welcome() {
        auto* welcome = TS50::CheckedCast<TS50::TText>(TopWindow("welcome"));
        return welcome ? welcome->GetText().CStr() : "<none>";
    }
    bool Shown(const char* name) {
        TS50::TWindow* window = TopWindow(name);
        return window && window->HasFlag(TS50::kWindowVisible);
    }
    std::string Label(const char* name) {
        auto* text = TS50::CheckedCast<TS50::TText>(TopWindow(name));
        return text ? text->GetText().CStr() : "<none>";
    }
    int StoredTime(int player) { return prefs_->GetInt("globalTime", -1, player); }
    // The player choice, and in it the new-player dialog.
    void OpenNewPlayer() {
        ClickOn("changeplayer");
        Frames(3);
        ClickOn("new");
        Frames(3);
        ASSERT_NE(TopWindow("playername"), nullptr) << LogText();
    }
    void Type(const std::string& text) {
        for (const char c : text) Key(static_cast<unsigned char>(c));
    }
};

// The menu's buttons and welcome line follow a player chosen in the player choice, or made in the new-player
// dialog, in the frame the dialog closes: one frame after the click, the dialog is gone and the menu is the new
// player's.
TEST_F(MenuPlayersTest, TheMenuFollowsAChangeOfPlayerInTheFrameTheDialogCloses) {
    StartMainLoop();
    ASSERT_NE(Welcome().find("Bea"), std::string::npos) << Welcome();
    ASSERT_TRUE(Shown("gamemode2") && !Shown("continue"));

    ClickOn("changeplayer");
    Frames(3);
    ClickOn("button0");
    ClickOn("ok");
    Frames(1);
    EXPECT_EQ(TopWindow("new"), nullptr) << "the player choice closed";
    EXPECT_NE(Welcome().find("Ada"), std::string::npos) << Welcome();
    EXPECT_TRUE(Shown("continue") && !Shown("gamemode2")) << "Ada's game goes on";

    OpenNewPlayer();
    ClickOn("playername");
    Type("Cy");
    ClickOn("ok");
    Frames(1);
    EXPECT_EQ(TopWindow("playername"), nullptr) << "the new-player dialog closed";
    EXPECT_NE(Welcome().find("Cy"), std::string::npos) << Welcome();
    EXPECT_TRUE(Shown("gamemode2") && !Shown("continue")) << "Cy starts a new game";
}

// A player stored without a name (a save from before names were asked, or damaged) is welcomed without one: the
// line never reads "Welcome, !". A named player chosen next is welcomed by name again.
TEST_F(MenuPlayersTest, APlayerStoredWithoutANameIsWelcomedWithoutAnEmptyName) {
    const int nameless = prefs_->GetUserCount();
    prefs_->SetInt("globalTime", 0, nameless, true);
    ASSERT_EQ(prefs_->GetUserCount(), nameless + 1);
    players_->SetCurrentUser(nameless);
    ASSERT_EQ(std::string(players_->GetCurrentUserName().CStr()), "");
    StartMainLoop();
    EXPECT_EQ(Welcome(), "Welcome!") << "the words without a table loaded";
    EXPECT_TRUE(Shown("welcome"));

    players_->SetCurrentUser(1);
    Frames(1);
    EXPECT_NE(Welcome().find("Bea"), std::string::npos) << Welcome();
}

// The play clock is the current player's through the player choice and the new-player dialog: each change stores
// the time so far for the player it ran for, and the clock goes on from the new player's.
TEST_F(MenuPlayersTest, ThePlayClockGoesOverToThePlayerChosenOrMade) {
    StartMainLoop();
    ASSERT_EQ(Brassmoor::gPlayClock->GetTime(), kBeasTime);
    Brassmoor::gPlayClock->SetTime(kBeasTime + 1000);
    ClickOn("changeplayer");
    Frames(3);
    ClickOn("button0");
    ClickOn("ok");
    Frames(3);
    ASSERT_EQ(players_->GetCurrentUserName(), TS50::TString("Ada"));
    EXPECT_EQ(Brassmoor::gPlayClock->GetTime(), kAdasTime);
    EXPECT_EQ(StoredTime(1), kBeasTime + 1000);

    Brassmoor::gPlayClock->SetTime(kAdasTime + 2000);
    OpenNewPlayer();
    ClickOn("playername");
    Type("Cy");
    ClickOn("ok");
    Frames(3);
    ASSERT_EQ(players_->GetCurrentUserName(), TS50::TString("Cy"));
    EXPECT_EQ(Brassmoor::gPlayClock->GetTime(), 0) << "a new player starts from no time";
    EXPECT_EQ(players_->GetPlayTime(), 0);
    EXPECT_EQ(StoredTime(0), kAdasTime + 2000);
    EXPECT_EQ(StoredTime(1), kBeasTime + 1000);
}

// The new-player dialog's name field has the keyboard when it opens: what is typed at once is the name. An empty
// name and one another player has are refused: the dialog says why under the field and stays open, and no player
// is made; a free name then makes the player and closes it.
TEST_F(MenuPlayersTest, TheNewPlayerDialogTakesTypingAtOnceAndSaysWhyItRefusesAName) {
    StartMainLoop();
    OpenNewPlayer();
    EXPECT_FALSE(Shown("refusal"));
    ClickOn("ok");
    Frames(3);
    ASSERT_NE(TopWindow("playername"), nullptr) << "an empty name keeps the dialog open";
    EXPECT_TRUE(Shown("refusal"));
    EXPECT_EQ(Label("refusal"), "NEWPLAYER_EMPTY") << "the string table's text";

    Type("Ada");
    EXPECT_EQ(Label("playername"), "Ada") << "typed without a click into the field";
    Key(TS50::kKeyEnter);
    Frames(3);
    ASSERT_NE(TopWindow("playername"), nullptr) << "a name in use keeps the dialog open";
    EXPECT_TRUE(Shown("refusal"));
    EXPECT_EQ(Label("refusal"), "NEWPLAYER_TAKEN");
    EXPECT_EQ(prefs_->GetUserCount(), 2) << "no player was made";
    EXPECT_EQ(players_->GetCurrentUserName(), TS50::TString("Bea"));

    Key(TS50::kKeyBackspace);
    Type("l");
    Key(TS50::kKeyEnter);
    Frames(3);
    EXPECT_EQ(TopWindow("playername"), nullptr);
    ASSERT_NE(TopWindow("menu"), nullptr);
    EXPECT_EQ(prefs_->GetUserCount(), 3);
    EXPECT_EQ(players_->GetCurrentUserName(), TS50::TString("Adl"));
    EXPECT_EQ(LogText().find("exists already"), std::string::npos) << "refused by the dialog, not only logged";
}

// A movie that plays to its end closes every dialog above the root, the standing menu with the extras: the main loop
// then builds a new menu, which takes the clicks.
TEST_F(MenuRoadsTest, TheMoviesEndLeavesTheExtrasForANewMenu) {
    StartMainLoop();
    ClickOn("extras");
    Frames(3);
    ClickOn("movie");
    Frames(3);
    ASSERT_NE(TopWindow("movie"), nullptr);
    for (int i = 0; i < 2000 && TopWindow("movie"); ++i) Step(40);
    Frames(3);
    ASSERT_NE(TopWindow("menu"), nullptr) << LogText();
    EXPECT_NE(Brassmoor::TMainMenu::Current(), nullptr);
    ClickOn("options");
    Frames(3);
    EXPECT_NE(TopWindow("mutebox"), nullptr) << "the new menu takes the clicks";
}

// The menu's roads with its tune: a sound manager on the null output whose passes the test runs, and a menu tune of
// a constant level.
class MenuStandsTest : public MenuRoadsTest {
protected:
    static constexpr std::int16_t kTuneLevel = 6000;

    void SetUp() override {
        host::dsound::SelectOutput(host::dsound::OutputKind::kNull);
        TS50::InstallDsSound();
        TS50::RegisterSoundDataSourceBuilder("ogg", &music_);
        MenuRoadsTest::SetUp();
        Write("assets/audio/music/mainmenumusic.ogg", "pcm");
        Mount();
        music_.sources["audio/music/mainmenumusic.ogg"] = sound_test::Level(600.0, kTuneLevel);
        TS50::RegisterSoundFactories(*assets_);
        sound_ = std::make_unique<TS50::TSoundManager>(false);
        output_ = host::dsound::GetNullOutput();
        ASSERT_NE(output_, nullptr);
    }
    void TearDown() override {
        manager_.reset();
        sound_.reset();
        TS50::RegisterOggDataSource();
        TS50::SetSoundManagerDataFactory(nullptr);
        host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
        MenuRoadsTest::TearDown();
    }
    // Frames of 30 ms with the sound passes of that time; answers the mix (interleaved stereo).
    std::vector<std::int16_t> Play(int ms) {
        std::vector<std::int16_t> mix;
        for (int done = 0; done < ms; done += 30) {
            Step(30);
            const std::vector<std::int16_t> part = sound_test::RunSound(*sound_, *output_, 30);
            mix.insert(mix.end(), part.begin(), part.end());
        }
        return mix;
    }

    // The pixel the windows put at (x, y). A frame of the window manager's own comes first, as in the game's loop: it
    // ends the draw a closed dialog cut short.
    std::uint32_t Drawn(int x, int y) {
        manager_->Draw();
        return At(DrawWindows(), x, y);
    }

    sound_test::TNamedSourceBuilder music_;
    std::unique_ptr<TS50::TSoundManager> sound_;
    host::dsound::NullOutput* output_ = nullptr;
};

// The player choice, the options and the extras open over the menu: the same menu stands under each, drawn (its
// board's plate shows beside the dialog) with its tune going on, and takes the clicks again when the dialog closes,
// without having closed.
TEST_F(MenuStandsTest, ThePlayerChoiceOptionsAndExtrasOpenOverTheStandingMenu) {
    constexpr std::uint32_t kPlate = 0xFF2040A0u;                          // menutest.h's "qen/pstart"
    constexpr int kPlateX = 60 + 56 * 1 + 28, kPlateY = 52 + 56 * 6 + 28;  // a cell of stage 3, left of every dialog
    Brassmoor::gFirstMenu = false;
    Start("return function() road = DoModal('scripts/mainmenu.lua') end");
    Frames(2);
    Brassmoor::TMainMenu* menu = Brassmoor::TMainMenu::Current();
    ASSERT_NE(menu, nullptr);
    const std::shared_ptr<TS50::TSoundInstance> tune = menu->GetMusic();
    ASSERT_NE(tune, nullptr);
    Play(2100);  // past the tune's fade-in
    ASSERT_TRUE(TS50::testing::RgbNear(Drawn(kPlateX, kPlateY), kPlate));

    struct Case {
        const char* button;
        const char* dialog;  // a window only the dialog has
        const char* close;
    };
    for (const Case& c : {Case{"options", "mutebox", "cancel"}, Case{"changeplayer", "new", "cancel"},
                          Case{"extras", "hiscores", "back"}}) {
        SCOPED_TRACE(c.button);
        ClickOn(c.button);
        Frames(3);
        ASSERT_NE(TopWindow(c.dialog), nullptr) << LogText();
        EXPECT_EQ(Brassmoor::TMainMenu::Current(), menu);
        EXPECT_TRUE(TS50::testing::RgbNear(Drawn(kPlateX, kPlateY), kPlate)) << "the menu is drawn under the dialog";
        const std::vector<std::int16_t> mix = Play(300);
        EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](std::int16_t s) { return s > 0; }))
            << "the tune is heard throughout";
        EXPECT_EQ(menu->GetMusic(), tune);
        EXPECT_FALSE(tune->IsDonePlaying());

        ClickOn(c.close);
        Frames(3);
        EXPECT_EQ(TopWindow(c.dialog), nullptr);
        ASSERT_NE(TopWindow("menu"), nullptr);
        EXPECT_EQ(Brassmoor::TMainMenu::Current(), menu) << "the same menu, not a new one";
        EXPECT_EQ(Global("road"), "nil") << "the menu did not close";
        EXPECT_TRUE(menu->ButtonsShown());
        EXPECT_TRUE(TS50::testing::RgbNear(Drawn(kPlateX, kPlateY), kPlate)) << "the menu is drawn again";
    }
    EXPECT_FALSE(tune->IsDonePlaying());
    ClickOn("quit");
    Frames(3);
    EXPECT_EQ(Global("road"), "quit");
}

}  // namespace
}  // namespace game_test
