#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/settings.h"
#include "core/online/gamestate.h"
#include "core/prefs/prefsdb.h"
#include "core/sound/soundmanager.h"
#include "core/system/platform.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/app/startgame.h"
#include "game/player/playclock.h"
#include "game/player/playermanager.h"
#include "host/framework/framework.h"
#include "host/win/window.h"
#include "samples/samplewindows.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/fulldisk.h"
#include "tests/support/testpaths.h"

namespace {

namespace fs = std::filesystem;
using Brassmoor::gPlayerManager;
using TS50::TPrefsDB;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Sees every game-state write, takes none.
class RecordingHandler : public TS50::TGameStateHandler {
public:
    explicit RecordingHandler(Pairs* out) : mOut(out) {}
    bool SetValue(const char* key, const char* value) override {
        mOut->emplace_back(key, value);
        return false;
    }

private:
    Pairs* mOut;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsDataKeyShaped(const std::string& key) {
    if (key.size() != 12) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (i < 9 ? !std::islower(c) : !std::isupper(c)) return false;
    }
    return true;
}

// The program's start-up settings, written over what "settings.xml" set under the same keys, in their order.
TEST(GameEntry, StartUpSettingsAreWrittenInOrderOverTheSettingsFile) {
    static Pairs written;
    written.clear();
    TS50::ClearSettings();
    TS50::SetSetting("gamename", "From the settings file");
    TS50::SetSetting("encryptionkey", "fromthefileX");
    const TS50::TSettingListener record = [](const TS50::TString& key, const TS50::TString& value) {
        written.emplace_back(key.CStr(), value.CStr());
    };
    TS50::AddSettingListener(record);
    Brassmoor::ApplyStartupSettings();
    TS50::RemoveSettingListener(record);

    ASSERT_EQ(written.size(), 10u);
    const std::string key = written[4].second;
    EXPECT_TRUE(IsDataKeyShaped(key)) << "nine lower-case letters, then three capitals";
    written[4].second = "<key>";
    EXPECT_EQ(written, (Pairs{{"gamename", "Brassmoor"},
                              {"publisher", "Wrenfield Games"},
                              {"verbosedebug", "1"},
                              {"vsyncwinmode", "1"},
                              {"encryptionkey", "<key>"},
                              {"vtgamehandle", "tessary-skeleton"},
                              {"vtgamemodename1", "tessary-skeleton_gamemode1"},
                              {"vtgamemodename2", "tessary-skeleton_gamemode2"},
                              {"vtgamemedalname1", "tessary-skeleton_medal1"},
                              {"vtgamemedalname2", "tessary-skeleton_medal2"}}));
    EXPECT_EQ(TS50::GetSetting("gamename"), TS50::TString("Brassmoor"));
    EXPECT_EQ(TS50::GetSetting("encryptionkey"), TS50::TString(key.c_str()));
    TS50::ClearSettings();
}

// Spoils a copy of the sample data.
using Spoil = void (*)(const fs::path& assets);

// The game run in this process through its real entry, headless, with its user data below a folder of the test's
// own. Each frame the frame clock calls onFrame (until the test ends the run); after lastFrame frames the test
// ends the run itself. The user may be asked to act through SDL's event queue, where the shell reads real input.
struct GameRun {
    std::string options = "headlessseconds=0.1&headlessuntilclosed=1&vsyncwinmode=0&sample=1";
    Spoil spoil = nullptr;
    std::function<void(GameRun&)> onFrame;
    int lastFrame = 100;

    int frame = 0;
    bool endedByTest = false;
    int exitCode = -1;
    std::string log;

    void EndByTest() {
        if (endedByTest) return;
        endedByTest = true;
        TS50::GetPlatform()->Quit(0);
    }
};

class GameEntryRun : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<host_test::TempFolder>();
        ASSERT_FALSE(temp_->path().empty());
        folder_ = temp_->path();
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        workingFolder_ = fs::current_path();
    }
    // A run on spoiled data moves the working folder into the folder this removes; the next suite in the process
    // must not find itself in a deleted folder.
    void TearDown() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        fs::current_path(workingFolder_);
        temp_.reset();
    }

    fs::path UserFolder() const { return fs::path(folder_) / "Wrenfield Games/Brassmoor"; }

    void Play(GameRun& run) {
        std::string line = "--multiple options=" + run.options;
        if (run.spoil) {
            const fs::path data = fs::path(folder_) / "data";
            fs::remove_all(data);
            fs::create_directories(data);
            fs::copy(BRASSMOOR_ASSETS, data / "assets", fs::copy_options::recursive);
            run.spoil(data / "assets");
            line += " -wd=" + data.string();
        }
        sRun = &run;
        host::framework::SetFrameClock(Clock);
        run.exitCode = Brassmoor::BrassmoorMain(line.c_str(), Brassmoor::SampleWindowTypes());
        host::framework::SetFrameClock(nullptr);
        sRun = nullptr;
        run.log = ReadText(UserFolder() / "logfile.txt");
    }

    static double Clock() {
        GameRun& run = *sRun;
        ++run.frame;
        if (!run.endedByTest && TS50::GetPlatform()) {
            if (run.onFrame) run.onFrame(run);
            if (run.frame >= run.lastFrame) run.EndByTest();
        }
        return run.frame / 60.0;
    }

    // The value of a Lua expression in the window script, as tostring makes it. ReadText through a global: while the
    // main loop's coroutine waits, values asked of DoLuaString do not come back on the stack the caller reads.
    static std::string Lua(const std::string& expression) {
        Run("gEntryTestValue = tostring(" + expression + ")");
        lua_State* L = TS50::GetWindowManager()->GetScript()->GetLuaState();
        lua_getglobal(L, "gEntryTestValue");
        const char* value = lua_tostring(L, -1);
        const std::string out = value ? value : "<none>";
        lua_pop(L, 1);
        return out;
    }

    static void Run(const std::string& code) {
        EXPECT_TRUE(TS50::GetWindowManager()->GetScript()->DoLuaString(code.c_str())) << code;
    }

    static inline GameRun* sRun = nullptr;
    std::unique_ptr<host_test::TempFolder> temp_;
    std::string folder_;
    fs::path workingFolder_;
};

// The statistics sessions as a game-state handler sees them.
TEST_F(GameEntryRun, MetricsSessionsReachTheGameStateInOrder) {
    Pairs seen;
    std::string version;
    GameRun run;
    run.onFrame = [&](GameRun& r) {
        TS50::AddGameStateHandler(new RecordingHandler(&seen));
        version = TS50::GetSetting("version").CStr();
        Brassmoor::DefineMetricsSessions();
        r.EndByTest();
    };
    Play(run);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    Pairs expected = {
        {"SessionTime", "1"},          {"begin-session", "SessionData"}, {"add-value", version},
        {"add-timer", "SessionTime"},  {"add-state", "LastGameHiScore"}, {"add-state", "HighestSwarmLevel"},
        {"end-session", "SessionData"}};
    for (const char* minutes : {"15", "30", "45", "59"}) {
        const std::string progress = std::string("Progress-") + minutes;
        expected.emplace_back(std::string("begin-elapsed(") + minutes + ")", progress);
        expected.emplace_back("add-state", "PlayedSimpleGame");
        expected.emplace_back(std::string("end-elapsed(") + minutes + ")", progress);
    }
    EXPECT_EQ(seen, expected);
}

struct FailingInit {
    const char* what;
    Spoil spoil;
    const char* logged;
};

class GameInitFails : public GameEntryRun, public ::testing::WithParamInterface<FailingInit> {};

// A main loop script that cannot run stops the program with a non-zero exit code and says why (a display that
// cannot be made: HostileStart, which needs a process of its own).
TEST_P(GameInitFails, TheProgramEndsNonZeroAndSaysWhy) {
    const FailingInit& c = GetParam();
    GameRun run;
    run.spoil = c.spoil;
    Play(run);
    EXPECT_EQ(run.exitCode, Brassmoor::kExitInitFailed) << run.log;
    EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("vtInit returned FALSE"), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(UserFolder() / "screenshot.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GameInitFails,
    ::testing::Values(
        FailingInit{"missing", [](const fs::path& a) { fs::remove(a / "scripts/mainloop.lua"); },
                    "Game init: scripts/mainloop.lua is missing"},
        FailingInit{"syntax",
                    [](const fs::path& a) { std::ofstream(a / "scripts/mainloop.lua") << "return function("; },
                    "Game init: scripts/mainloop.lua did not run"},
        FailingInit{"error",
                    [](const fs::path& a) { std::ofstream(a / "scripts/mainloop.lua") << "error('no main loop')"; },
                    "Game init: scripts/mainloop.lua did not run"}),
    [](const ::testing::TestParamInfo<FailingInit>& info) { return std::string(info.param.what); });

// Input as the user gives it, into SDL's queue.
std::uint32_t WindowId() {
    SDL_Window* window = host::GetSDLWindow(host::framework::GetHWND());
    return window ? SDL_GetWindowID(window) : 0;
}
void PushClick(int x, int y) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = WindowId();
    move.motion.x = x;
    move.motion.y = y;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = WindowId();
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.clicks = 1;
    down.button.x = x;
    down.button.y = y;
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    for (SDL_Event* event : {&move, &down, &up}) SDL_PushEvent(event);
}
void PushKey(SDL_Scancode scancode, SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}
// The window's close button (or a window manager's close key).
void PushCloseRequest() {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = WindowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
}
// The named window in the top modal window, or null.
TS50::TWindow* TopWindowNamed(const char* name) {
    TS50::TModalWindow* top = TS50::GetWindowManager()->GetTopModal();
    return top ? top->FindChild(name) : nullptr;
}

struct CloseCase {
    const char* what;
    const char* answer;  // the button clicked in the question; null: none is expected
    Spoil spoil;
    bool quits;
    const char* logged;
};

class CloseRequest : public GameEntryRun, public ::testing::WithParamInterface<CloseCase> {};

// A close request runs "scripts/quitverify.lua", which asks before quitting, and still reaches the window manager,
// which wakes the main loop's script to show the question.
TEST_P(CloseRequest, AsksBeforeQuitting) {
    const CloseCase& c = GetParam();
    GameRun run;
    // Headless runs quit without asking: this one has nobody's screenshot to take, so it asks.
    run.options += "&headlessscreenshot=0";
    run.spoil = c.spoil;
    int askedAt = -1, answeredAt = -1;
    bool sampleBack = false;
    run.onFrame = [&](GameRun& r) {
        if (r.frame == 3) PushCloseRequest();
        if (!c.answer || r.frame <= 3) return;
        TS50::TWindow* button = TopWindowNamed(c.answer);
        if (askedAt < 0 && button) {
            askedAt = r.frame;
            const TS50::TRect rect = button->GetScreenRect();
            PushClick((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        } else if (askedAt >= 0 && answeredAt < 0 && !TopWindowNamed("quitverify")) {
            answeredAt = r.frame;
        } else if (answeredAt >= 0 && r.frame > answeredAt + 3) {
            sampleBack = TopWindowNamed("picture") != nullptr;
            r.EndByTest();
        }
    };
    Play(run);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.endedByTest, !c.quits) << run.log;
    if (c.answer) {
        EXPECT_GT(askedAt, 3) << "the question was never shown\n" << run.log;
        if (!c.quits) {
            EXPECT_TRUE(sampleBack) << "the game goes on under the closed question";
        }
    }
    if (c.logged) {
        EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseRequest,
                         ::testing::Values(CloseCase{"Quit", "yes", nullptr, true, nullptr},
                                           CloseCase{"Stay", "no", nullptr, false, nullptr},
                                           CloseCase{
                                               "NoQuestionFile", nullptr,
                                               [](const fs::path& a) { fs::remove(a / "scripts/quitverify.lua"); },
                                               true, "scripts/quitverify.lua is missing: quitting without asking."}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.what); });

// True when the signal has a handler: sent to a process left at the default, it would end the test program.
bool Handled(int number) {
    struct sigaction now {};
    return sigaction(number, nullptr, &now) == 0 && now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

struct QuitSignalCase {
    const char* what;
    int signal;
};

class QuitSignal : public GameEntryRun, public ::testing::WithParamInterface<QuitSignalCase> {};

// A quit signal comes from a logout, a shutdown or a stop, which kill the program a few seconds later: nobody is
// there to answer, so the game quits without asking (once it has committed the player's progress), where a close
// request would have asked. The signal is sent to this process, as the system sends it: SDL's handler takes SIGTERM
// once video has started, and the game's own takes a hang-up as SIGTERM.
TEST_P(QuitSignal, QuitsWithoutAsking) {
    const QuitSignalCase& c = GetParam();
    struct sigaction atStart {};
    ASSERT_EQ(sigaction(c.signal, nullptr, &atStart), 0);
    // A signal ignored when the program starts stays ignored (nohup leaves hang-ups so): nothing is there to test.
    if (atStart.sa_handler == SIG_IGN) GTEST_SKIP() << c.what << " is ignored in this test program";
    GameRun run;
    run.options += "&headlessscreenshot=0";
    bool asked = false, sent = false;
    run.onFrame = [&](GameRun& r) {
        // A hang-up is handed on as SIGTERM, which needs a handler too.
        if (r.frame == 3 && Handled(c.signal) && Handled(SIGTERM)) sent = kill(getpid(), c.signal) == 0;
        asked = asked || TopWindowNamed("quitverify") != nullptr;
    };
    Play(run);
    ASSERT_TRUE(sent) << c.what << " or SIGTERM had no handler once video had started\n" << run.log;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_FALSE(run.endedByTest) << "the signal did not end the game\n" << run.log;
    EXPECT_FALSE(asked) << "the question was shown\n" << run.log;
    EXPECT_NE(run.log.find("The session ends (a quit signal)"), std::string::npos) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal,
                         ::testing::Values(QuitSignalCase{"Terminate", SIGTERM}, QuitSignalCase{"HangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<QuitSignalCase>& info) {
                             return std::string(info.param.what);
                         });

// Alt+Enter switches the display; the new state is stored as the global "fullscreen" at once, so that the next
// start uses it.
TEST_F(GameEntryRun, AFullScreenSwitchIsStoredAtOnce) {
    GameRun run;
    std::vector<std::pair<bool, int>> seen;  // (platform full screen, stored value) after each switch
    run.onFrame = [&](GameRun& r) {
        if (r.frame == 2 || r.frame == 8) {
            PushKey(SDL_SCANCODE_LALT, SDLK_LALT, true);
            PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
            PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
            PushKey(SDL_SCANCODE_LALT, SDLK_LALT, false);
        }
        if (r.frame == 6 || r.frame == 12) {
            seen.emplace_back(TS50::GetPlatform()->IsFullscreen(),
                              gPlayerManager->prefs->GetInt("fullscreen", -1, TPrefsDB::kGlobal));
        }
        if (r.frame == 12) r.EndByTest();
    };
    Play(run);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 0}})) << run.log;
}

// The play clock goes on from where the last run left it: the time is the current player's, kept across runs.
TEST_F(GameEntryRun, PlayTimeIsCarriedAcrossRuns) {
    int firstStart = -1, firstEnd = -1;
    GameRun first;
    first.lastFrame = 5;
    first.onFrame = [&](GameRun& r) {
        if (r.frame == 1) {
            firstStart = Brassmoor::gPlayClock->GetTime();
            Run("CreateNewUser('Ada')");
        }
        firstEnd = Brassmoor::gPlayClock->GetTime();
    };
    Play(first);
    ASSERT_EQ(first.exitCode, 0) << first.log;

    int saved = -1, secondStart = -1;
    GameRun second;
    second.onFrame = [&](GameRun& r) {
        saved = gPlayerManager->prefs->GetInt("globalTime", -1, TPrefsDB::kCurrentUser);
        secondStart = Brassmoor::gPlayClock->GetTime();
        EXPECT_EQ(gPlayerManager->GetCurrentUserName(), TS50::TString("Ada"));
        r.EndByTest();
    };
    Play(second);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_LT(firstStart, firstEnd);
    EXPECT_GE(saved, firstEnd);
    EXPECT_GE(secondStart, saved);
}

// A start on a full disk, where even the first read of the saved file needs room: the session has the saved player,
// the log says the disk is full (not that the file is damaged), the player is told in the notice, and the file is
// as it was, so that the next start with room finds the player.
TEST_F(GameEntryRun, AStartOnAFullDiskKeepsTheSavedPlayerAndTellsThePlayer) {
    GameRun first;
    first.lastFrame = 5;
    first.onFrame = [&](GameRun& r) {
        if (r.frame == 1) Run("CreateNewUser('Ada')");
    };
    Play(first);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const fs::path file = UserFolder() / "prefsdb.dat";
    const std::string saved = ReadText(file);
    ASSERT_FALSE(saved.empty());

    GameRun full;
    std::string player;
    std::string notice;
    {
        test_support::FullDisk disk;
        disk.SetFull(true);
        full.lastFrame = 120;
        full.onFrame = [&](GameRun& r) {
            if (r.frame == 1) player = gPlayerManager->GetCurrentUserName().CStr();
            if (TS50::TWindow* words = TopWindowNamed("words"); words && TopWindowNamed("savenotice")) {
                notice = Lua("GetString('SAVE_DISKFULL')");
                r.EndByTest();
            }
        };
        Play(full);
    }
    EXPECT_EQ(full.exitCode, 0) << full.log;
    EXPECT_EQ(player, "Ada");
    EXPECT_EQ(notice, "Brassmoor cannot save your progress: the disk is full.") << full.log;
    EXPECT_NE(full.log.find("cannot be written (the disk is full); it is left as it is"), std::string::npos)
        << full.log;
    EXPECT_EQ(full.log.find("damaged"), std::string::npos) << full.log;
    EXPECT_EQ(ReadText(file), saved);

    GameRun again;
    again.onFrame = [&](GameRun& r) {
        player = gPlayerManager->GetCurrentUserName().CStr();
        r.EndByTest();
    };
    Play(again);
    EXPECT_EQ(again.exitCode, 0) << again.log;
    EXPECT_EQ(player, "Ada");
}

// The play clock is the current player's from the start-up to the exit save: a player chosen in a run (the call
// the player choice makes) takes the clock over from her own stored time, a new one (the new-player dialog's call)
// from none, the player before keeps hers, and the exit stores the clock for the player current then.
TEST_F(GameEntryRun, EachPlayerKeepsHerOwnPlayTimeAcrossRuns) {
    constexpr int kTenHours = 10 * 3600 * 1000;
    constexpr int kMinute = 60 * 1000;
    const auto stored = [](int player) { return gPlayerManager->prefs->GetInt("globalTime", -1, player); };
    int beaMade = -1, adaChosen = -1, adaLeft = -1;
    GameRun first;
    first.lastFrame = 8;
    first.onFrame = [&](GameRun& r) {
        if (r.frame == 1) {
            Run("CreateNewUser('Ada')");
            Run("CreateNewUser('Bea')");
            beaMade = Brassmoor::gPlayClock->GetTime();
            // Ada's earlier runs.
            gPlayerManager->prefs->SetInt("globalTime", kTenHours, 0, true);
        } else if (r.frame == 4) {
            Run("SetCurrentUser(0)");
            adaChosen = Brassmoor::gPlayClock->GetTime();
        }
        adaLeft = Brassmoor::gPlayClock->GetTime();
    };
    Play(first);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_LT(beaMade, kMinute) << "a new player starts from no time";
    EXPECT_GE(adaChosen, kTenHours) << "Ada's clock goes on from her time";
    EXPECT_LT(adaChosen, kTenHours + kMinute);

    int adaAtStart = -1, beaChosen = -1, beaPlayTime = -1;
    GameRun second;
    second.onFrame = [&](GameRun& r) {
        adaAtStart = Brassmoor::gPlayClock->GetTime();
        EXPECT_GE(stored(0), adaLeft) << "the exit saved Ada's clock";
        EXPECT_LT(stored(1), kMinute) << "Bea's time, stored when Ada was chosen";
        Run("SetCurrentUser(1)");
        beaChosen = Brassmoor::gPlayClock->GetTime();
        beaPlayTime = std::stoi(Lua("GetPlayTime()"));
        r.EndByTest();
    };
    Play(second);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_GE(adaAtStart, adaLeft) << "the start-up's player, Ada, goes on from her time";
    EXPECT_LT(beaChosen, kMinute) << "Bea's clock is hers, not Ada's";
    EXPECT_LT(beaPlayTime, 60);

    int adaStored = -1, beaStored = -1;
    GameRun third;
    third.onFrame = [&](GameRun& r) {
        EXPECT_EQ(gPlayerManager->GetCurrentUserName(), TS50::TString("Bea"));
        adaStored = stored(0);
        beaStored = stored(1);
        r.EndByTest();
    };
    Play(third);
    ASSERT_EQ(third.exitCode, 0) << third.log;
    EXPECT_GE(adaStored, adaLeft) << "Ada's time stays hers";
    EXPECT_GE(beaStored, beaChosen) << "the exit saved Bea's clock";
    EXPECT_LT(beaStored, kMinute) << "and only hers";
}

// The player's volumes reach the sound manager when the game starts, and the player manager's Lua functions reach
// the game state.
TEST_F(GameEntryRun, ThePlayersChoicesReachTheSoundAndTheGameState) {
    GameRun first;
    first.onFrame = [&](GameRun& r) {
        Run("CreateNewUser('Ada')");
        gPlayerManager->prefs->SetInt("soundlevel", 300, TPrefsDB::kCurrentUser, true);
        gPlayerManager->prefs->SetInt("musiclevel", 600, TPrefsDB::kCurrentUser, true);
        r.EndByTest();
    };
    Play(first);
    ASSERT_EQ(first.exitCode, 0) << first.log;

    Pairs states;
    float effects = -1.0f, music = -1.0f, mutedEffects = -1.0f;
    GameRun second;
    second.onFrame = [&](GameRun& r) {
        TS50::TSoundManager* sound = TS50::TSoundManager::Instance();
        effects = sound->GetVolume(0) / sound->GetVolume(-1);
        music = sound->GetVolume(1) / sound->GetVolume(-1);
        TS50::AddGameStateHandler(new RecordingHandler(&states));
        Run("ToggleSoundMute()");
        mutedEffects = sound->GetGroupVolume(0);
        Run("LogHighScore(1234, false, false)");
        r.EndByTest();
    };
    Play(second);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_FLOAT_EQ(effects, 0.3f);
    EXPECT_FLOAT_EQ(music, 0.6f);
    EXPECT_FLOAT_EQ(mutedEffects, 0.0f);
    EXPECT_EQ(states, (Pairs{{"mute", "1"}, {"LastGameHiScore", "1234"}}));
}

// The window carries the string table's "windowtitle"; the data key is the build's, and it reaches neither Lua nor
// the log.
TEST_F(GameEntryRun, TitleFromTheStringTableAndTheDataKeyKeptOutOfSight) {
    std::string title, key, fromLua;
    GameRun run;
    run.spoil = [](const fs::path& assets) {
        std::string strings = ReadText(assets / "strings.xml");
        const std::string row = "windowtitle</Data></Cell><Cell><Data ss:Type=\"String\">Brassmoor";
        const std::size_t at = strings.find(row);
        if (at != std::string::npos) strings.insert(at + row.size(), " of the string table");
        std::ofstream(assets / "strings.xml", std::ios::binary) << strings;
    };
    run.onFrame = [&](GameRun& r) {
        SDL_Window* window = host::GetSDLWindow(host::framework::GetHWND());
        title = window ? SDL_GetWindowTitle(window) : "";
        key = TS50::GetSetting("encryptionkey").CStr();
        fromLua = Lua("GetConfig(kEncryptionKey, 'refused')");
        r.EndByTest();
    };
    Play(run);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(title, "Brassmoor of the string table") << run.log;
    EXPECT_TRUE(IsDataKeyShaped(key));
    EXPECT_EQ(fromLua, "refused");
    EXPECT_EQ(run.log.find(key), std::string::npos);
}

}  // namespace
