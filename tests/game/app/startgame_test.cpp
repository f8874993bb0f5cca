#include "game/app/startgame.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/threadnumber.h"
#include "core/image/imagefile.h"
#include "core/sound/soundmanager.h"
#include "core/video/theorastream.h"
#include "host/framework/framework.h"
#include "host/os/files.h"
#include "host/win/window.h"
#include "samples/samplewindows.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/testpaths.h"
#include "tools/samplemovie/samplemovie.h"

namespace {

// Runs the game headless with its per-user data below a fresh folder, removed with everything in it when the run
// goes out of scope. `Ok()` says the folder was made and the game ended cleanly.
class HeadlessRun {
public:
    explicit HeadlessRun(const char* commandLine) {
        if (mTemp.path().empty()) return;
        mFolder = mTemp.path();
        setenv("XDG_DATA_HOME", mFolder.c_str(), 1);
        // The drivers the shell chooses without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mOk = Brassmoor::BrassmoorMain(commandLine, Brassmoor::SampleWindowTypes()) == 0;
    }

    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    bool Ok() const { return mOk; }
    const std::string& Folder() const { return mFolder; }

private:
    host_test::TempFolder mTemp;
    std::string mFolder;
    bool mOk = false;
};

// The start-up game, headless: it opens its window, shows the sample dialog with its turning gear and its movie, saves
// a screenshot, asks to close and answers its own close request with a clean exit.
TEST(StartGame, HeadlessRunDrawsTheTestPictureAndClosesCleanly) {
    const HeadlessRun run("--multiple options=headlessseconds=0.2&vsyncwinmode=0&sample=1");
    ASSERT_TRUE(run.Ok());
    const std::string& folder = run.Folder();

    const std::string shot = folder + "/Wrenfield Games/Brassmoor/screenshot.png";
    ASSERT_TRUE(host::PathExists(shot));
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(TS50::ReadPng(("::" + shot).c_str(), &pixels, &width, &height, nullptr));
    ASSERT_EQ(width, 1024u);
    ASSERT_EQ(height, 768u);
    auto rgb = [&](int x, int y) {
        const std::uint8_t* p = pixels + (static_cast<std::uint32_t>(y) * width + x) * 4;
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > 3 || d < -3) return false;
        }
        return true;
    };
    // The sample dialog: the 128 x 128 picture in the middle (red, green / blue, white quadrants) on its 600 x 440
    // panel, a title bar with its caption and the close box, and the cleared screen around it.
    EXPECT_TRUE(near(rgb(480, 350), 0xDC2828)) << std::hex << rgb(480, 350);
    EXPECT_TRUE(near(rgb(544, 350), 0x28C83C)) << std::hex << rgb(544, 350);
    EXPECT_TRUE(near(rgb(480, 420), 0x2846DC)) << std::hex << rgb(480, 420);
    EXPECT_TRUE(near(rgb(544, 420), 0xF0F0F0)) << std::hex << rgb(544, 420);
    EXPECT_TRUE(near(rgb(10, 10), rgb(1000, 700)));
    EXPECT_FALSE(near(rgb(10, 10), 0xDC2828));
    EXPECT_TRUE(near(rgb(447, 350), 0x2E3454)) << std::hex << rgb(447, 350);
    EXPECT_TRUE(near(rgb(300, 180), 0x785C34)) << std::hex << rgb(300, 180);
    EXPECT_TRUE(near(rgb(779, 175), 0xC83C30)) << std::hex << rgb(779, 175);
    EXPECT_TRUE(near(rgb(200, 350), rgb(10, 10))) << "nothing drawn outside the dialog";
    // The captions are text in cream: the title over the title bar, "OK" on the brass OK button, "Easy" right of
    // its radio button.
    auto creamPixels = [&](int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) count += near(rgb(x, y), 0xF0E6C8) ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(creamPixels(420, 172, 606, 200), 60) << "title caption";
    EXPECT_EQ(creamPixels(240, 172, 400, 200), 0) << "the title is centred";
    EXPECT_GT(creamPixels(720, 550, 760, 574), 10) << "OK caption";
    const std::uint32_t brass = rgb(700, 552);
    EXPECT_GT(brass >> 16 & 0xFF, 150u) << std::hex << brass << ": the OK button's brass";
    EXPECT_GT(brass >> 8 & 0xFF, brass & 0xFF) << std::hex << brass << ": the OK button's brass";
    EXPECT_GT(creamPixels(264, 316, 304, 336), 10) << "radio caption";
    // The widgets: the name field's text, the level choice (Easy on, Hard off) and the volume slider at 0.75 (its
    // thumb 138 pixels along a 200-pixel rail whose groove runs across the middle).
    EXPECT_GT(creamPixels(242, 252, 300, 276), 10) << "name field text";
    EXPECT_TRUE(near(rgb(247, 325), 0xF0E6C8)) << std::hex << rgb(247, 325) << ": the lit mark of the chosen level";
    EXPECT_TRUE(near(rgb(247, 353), 0x221A12)) << std::hex << rgb(247, 353) << ": the other level's hollow";
    EXPECT_TRUE(near(rgb(300, 451), 0x221A12)) << std::hex << rgb(300, 451) << ": the slider's groove";
    const std::uint32_t thumb = rgb(382, 452);
    EXPECT_GT(thumb >> 16 & 0xFF, 150u) << std::hex << thumb << ": the slider's brass thumb";
    EXPECT_TRUE(near(rgb(370, 452), 0x221A12)) << std::hex << rgb(370, 452) << ": the groove before the thumb";
    // The sample animated sprite, a brass gear, turns right of the picture.
    const std::uint32_t gear = rgb(768, 384);
    EXPECT_GT(gear >> 16 & 0xFF, 120u) << std::hex << gear;
    EXPECT_GT(gear >> 16 & 0xFF, gear & 0xFF) << std::hex << gear;
    // The sample fountain, light blue drops rising from the middle of the dialog's bottom edge.
    int drops = 0;
    for (int y = 570; y < 602; ++y) {
        for (int x = 496; x < 528; ++x) drops += (rgb(x, y) & 0xFF) > 200 ? 1 : 0;
    }
    EXPECT_GT(drops, 0) << "no fountain drops below the picture";
    // The sample movie plays at the top right of the panel, its picture at the window's top left: the pattern's
    // quadrants down the middle of each, of which the walking band covers only a few rows.
    constexpr int kMovieLeft = 632, kMovieTop = 216, kQuadrantWidth = 80, kQuadrantHeight = 60;
    for (int q = 0; q < 4; ++q) {
        const samplemovie::Colour& c = samplemovie::kQuadrants[q];
        const std::uint32_t expected = TS50::YuvToRgb(c.y, c.cb, c.cr) & 0xFFFFFF;
        const int x = kMovieLeft + kQuadrantWidth * (q % 2) + kQuadrantWidth / 2;
        const int top = kMovieTop + kQuadrantHeight * (q / 2) + 10;
        int matching = 0;
        for (int y = top; y < top + 40; ++y) {
            const std::uint32_t got = rgb(x, y);
            bool close = true;
            for (int shift : {0, 8, 16}) {
                const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
                close = close && d <= 16 && d >= -16;
            }
            matching += close ? 1 : 0;
        }
        EXPECT_GE(matching, 30) << "movie quadrant " << q << " at x " << x << ": " << std::hex << rgb(x, top);
    }
    TS50::FreePngPixels(pixels);
}

// Texture locks and the draw guard take engine thread 0 for the main thread, so the thread that ran the start-up
// must hold number 0 however many start-up steps ask for a number.
TEST(StartGame, MainThreadHoldsEngineThreadNumberZero) {
    ASSERT_TRUE(HeadlessRun("--multiple options=headlessseconds=0.05&vsyncwinmode=0&sample=1").Ok());
    EXPECT_EQ(TS50::GetThreadNumber(), 0);
}

// A user at the headless game, run by its frame clock (60 frames a second of game time, whatever the machine's
// speed): once the screenshot shows the dialog, the user's input goes into SDL's event queue, where the shell reads
// it through its message translator like any other input. A game still running long after that is closed through
// its main window (a close request), which the test counts against it.
struct ScriptedUser {
    std::string screenshot;
    std::vector<SDL_Event> (*input)(std::uint32_t windowId) = nullptr;
    // Called every frame after the user acted, while the game still runs.
    void (*watch)(ScriptedUser& user) = nullptr;
    int frame = 0;
    int actedAt = -1;
    bool closedTheWindow = false;
    bool muted = false;
    float musicVolume = -1.0f;
};
ScriptedUser* gUser = nullptr;
constexpr int kPatienceFrames = 300;

double ScriptedUserClock() {
    ScriptedUser& user = *gUser;
    ++user.frame;
    if (user.actedAt >= 0 && !user.closedTheWindow && user.watch) user.watch(user);
    if (user.actedAt < 0 && host::PathExists(user.screenshot)) {
        SDL_Window* window = host::GetSDLWindow(host::framework::GetHWND());
        for (SDL_Event event : user.input(window ? SDL_GetWindowID(window) : 0)) SDL_PushEvent(&event);
        user.actedAt = user.frame;
    } else if (!user.closedTheWindow && user.frame > (user.actedAt < 0 ? 0 : user.actedAt) + kPatienceFrames) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        user.closedTheWindow = true;
    }
    return user.frame / 60.0;
}

std::vector<SDL_Event> Click(std::uint32_t windowId, int x, int y) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = windowId;
    move.motion.x = x;
    move.motion.y = y;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = windowId;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.clicks = 1;
    down.button.x = x;
    down.button.y = y;
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    return {move, down, up};
}

std::vector<SDL_Event> Key(std::uint32_t windowId, SDL_Scancode scancode, SDL_Keycode key) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.windowID = windowId;
    down.key.state = SDL_PRESSED;
    down.key.keysym.scancode = scancode;
    down.key.keysym.sym = key;
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    return {down, up};
}

// A copy of the sample data under the run's folder, spoiled by the case: the game reads it instead of its own.
using Spoil = void (*)(const std::filesystem::path& assets);

// Runs the headless game with the scripted user until it ends on its own or the user's patience closes it; the
// game's exit code and its log.
int RunWithUser(ScriptedUser& user, Spoil spoil, std::string* log) {
    // Removed at the end, with what the run left.
    host_test::TempFolder temp;
    if (temp.path().empty()) return -1;
    const std::string folder = temp.path();
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string line = "--multiple options=headlessseconds=0.1&headlessuntilclosed=1&vsyncwinmode=0&sample=1";
    if (spoil) {
        const std::filesystem::path data = std::filesystem::path(folder) / "data";
        std::filesystem::create_directories(data);
        std::filesystem::copy(BRASSMOOR_ASSETS, data / "assets", std::filesystem::copy_options::recursive);
        spoil(data / "assets");
        line += " -wd=" + data.string();
    }
    user.screenshot = std::string(folder) + "/Wrenfield Games/Brassmoor/screenshot.png";
    gUser = &user;
    host::framework::SetFrameClock(ScriptedUserClock);
    // A run on spoiled data moves the working folder into the folder removed below.
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    const int exitCode = Brassmoor::BrassmoorMain(line.c_str(), Brassmoor::SampleWindowTypes());
    host::framework::SetFrameClock(nullptr);
    gUser = nullptr;
    std::filesystem::current_path(workingFolder);
    std::ifstream in(std::string(folder) + "/Wrenfield Games/Brassmoor/logfile.txt", std::ios::binary);
    log->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return exitCode;
}

// Ordinary slips in the game's scripts and data.
void DestroyWindowWithoutAName(const std::filesystem::path& assets) {
    std::ofstream(assets / "scripts/sample.lua", std::ios::app) << "\nDestroyWindow(nil)\nDestroyWindow('')\n";
}

// The gear's animation as an animation file whose timeline runs the code in a Lua keyframe, then holds its frame.
void GearKeyframe(const std::filesystem::path& assets, const char* code) {
    std::ofstream(assets / "sprites/gear.xml")
        << "<sequence name=\"gear\"><img name=\"gear.png\"/><framelist><frame x=\"0\" y=\"0\" w=\"96\" h=\"96\"/>"
        << "</framelist><timeline name=\"main\"><keyframe frame=\"1\" time=\"20\"/><keyframe lua=\"" << code
        << "\"/><keyframe frame=\"1\" time=\"pause\"/></timeline></sequence>";
    std::ifstream in(assets / "scripts/sample.lua", std::ios::binary);
    std::string dialog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string::size_type at = dialog.find("sprites/gear.anm");
    if (at != std::string::npos) dialog.replace(at, 16, "sprites/gear.xml");
    std::ofstream(assets / "scripts/sample.lua", std::ios::binary) << dialog;
}
void KeyframeRemovesThePicture(const std::filesystem::path& assets) {
    GearKeyframe(assets, "DestroyWindow('picture')");
}
void KeyframeCallsAnUndefinedFunction(const std::filesystem::path& assets) { GearKeyframe(assets, "NoSuchFunction()"); }

struct StartGameCloseCase {
    const char* what;
    std::vector<SDL_Event> (*input)(std::uint32_t windowId);
    bool closesTheDialog;
    Spoil spoil = nullptr;
    // What the slip leaves in the log, showing that it happened.
    const char* logged = nullptr;
};

class SampleDialogClose : public ::testing::TestWithParam<StartGameCloseCase> {};

// The headless game runs on after its screenshot until the sample dialog closes: the dialog closes, and the game
// ends cleanly, because of the user's input alone, also when the game's data has a slip in it.
TEST_P(SampleDialogClose, TheGameEndsCleanlyWhenTheDialogCloses) {
    const StartGameCloseCase& c = GetParam();
    ScriptedUser user;
    user.input = c.input;
    std::string log;
    const int exitCode = RunWithUser(user, c.spoil, &log);

    EXPECT_EQ(exitCode, 0) << c.what << "\n" << log;
    ASSERT_GE(user.actedAt, 0) << c.what << ": the game ended before the user saw the dialog\n" << log;
    EXPECT_EQ(user.closedTheWindow, !c.closesTheDialog) << c.what << "\n" << log;
    if (c.logged) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
    }
}

// The close box: 28 x 28 at the top right of the 600 x 440 frame centred on the 1024 x 768 screen; the OK button:
// 96 x 36 at its bottom right; the name field: 190 x 24 at (242, 252).
std::vector<SDL_Event> ClickCloseBox(std::uint32_t id) { return Click(id, 790, 186); }
std::vector<SDL_Event> ClickOk(std::uint32_t id) { return Click(id, 740, 562); }
std::vector<SDL_Event> PressEscape(std::uint32_t id) { return Key(id, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
std::vector<SDL_Event> PressEnter(std::uint32_t id) { return Key(id, SDL_SCANCODE_RETURN, SDLK_RETURN); }
std::vector<SDL_Event> EnterInTheNameField(std::uint32_t id) {
    std::vector<SDL_Event> events = Click(id, 300, 264);
    for (const SDL_Event& event : PressEnter(id)) events.push_back(event);
    return events;
}

INSTANTIATE_TEST_SUITE_P(
    Input, SampleDialogClose,
    ::testing::Values(
        StartGameCloseCase{"a click on the close box", ClickCloseBox, true},
        StartGameCloseCase{"a click on OK", ClickOk, true}, StartGameCloseCase{"Escape", PressEscape, true},
        StartGameCloseCase{"Enter", PressEnter, true},
        StartGameCloseCase{"Enter in the name field", EnterInTheNameField, false},
        StartGameCloseCase{"a click on the picture", [](std::uint32_t id) { return Click(id, 512, 384); }, false},
        StartGameCloseCase{"a click just beside the close box", [](std::uint32_t id) { return Click(id, 760, 186); },
                           false},
        StartGameCloseCase{"a click on OK after DestroyWindow of no name", ClickOk, true, DestroyWindowWithoutAName},
        StartGameCloseCase{"Escape after DestroyWindow of no name", PressEscape, true, DestroyWindowWithoutAName},
        StartGameCloseCase{"a click on the close box while a keyframe removes the picture", ClickCloseBox, true,
                           KeyframeRemovesThePicture},
        StartGameCloseCase{"Escape while a keyframe removes the picture", PressEscape, true, KeyframeRemovesThePicture},
        StartGameCloseCase{"a click on OK while a keyframe calls an undefined function", ClickOk, true,
                           KeyframeCallsAnUndefinedFunction, "NoSuchFunction"},
        StartGameCloseCase{"Escape while a keyframe calls an undefined function", PressEscape, true,
                           KeyframeCallsAnUndefinedFunction, "NoSuchFunction"}),
    [](const ::testing::TestParamInfo<StartGameCloseCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// The sample dialog's Sound switch mutes the game and its Volume slider sets the music's volume: a click on the
// switch, then the slider's thumb (at 0.75 of its 200-pixel rail) dragged to the rail's left end.
TEST(StartGame, TheSoundSwitchMutesAndTheVolumeSliderSetsTheMusicVolume) {
    ScriptedUser user;
    user.input = [](std::uint32_t id) {
        std::vector<SDL_Event> events = Click(id, 246, 388);
        std::vector<SDL_Event> drag = Click(id, 382, 452);
        drag[2].button.x = 236;
        SDL_Event move = drag[0];
        move.motion.x = 236;
        move.motion.state = SDL_BUTTON_LMASK;
        events.insert(events.end(), {drag[0], drag[1], move, drag[2]});
        return events;
    };
    user.watch = [](ScriptedUser& u) {
        TS50::TSoundManager* sound = TS50::TSoundManager::Instance();
        if (!sound) return;
        u.muted = sound->IsMuted(TS50::TSoundMute::kGameState);
        u.musicVolume = sound->GetVolume(1);
    };
    std::string log;
    EXPECT_EQ(RunWithUser(user, nullptr, &log), 0) << log;
    EXPECT_TRUE(user.muted) << log;
    EXPECT_FLOAT_EQ(user.musicVolume, 0.0f) << log;
}

// Text calibration runs when the device is first made, and must find the draw cache ready: the start-up logs
// neither a set the cache refused nor a calibration that fell back to its defaults.
TEST(StartGame, TextCalibrationAtStartUpDrawsItsProbes) {
    const HeadlessRun run("--multiple options=headlessseconds=0.1&vsyncwinmode=0&sample=1");
    ASSERT_TRUE(run.Ok());
    const std::string& folder = run.Folder();
    std::ifstream in(folder + "/Wrenfield Games/Brassmoor/logfile.txt", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.find("exceeds the capacity"), std::string::npos) << log;
    EXPECT_EQ(log.find("Text calibration: no probe"), std::string::npos) << log;
}

// Headless, the shell chooses SDL's dummy audio driver (scripts/run.sh, the test preset), so nothing waits for a
// sound device, and the sample music and click load and play through it.
TEST(StartGame, HeadlessRunPlaysTheSampleSoundsOnTheShellsDummyAudioDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const HeadlessRun run("--multiple options=headlessseconds=0.1&vsyncwinmode=0&sample=1");
    ASSERT_TRUE(run.Ok());
    const std::string& folder = run.Folder();
    std::ifstream in(folder + "/Wrenfield Games/Brassmoor/logfile.txt", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("SDL audio driver dummy"), std::string::npos) << log;
    for (const char* failure : {"could not be played", "No valid sound file", "OGG", "DX Error"}) {
        EXPECT_EQ(log.find(failure), std::string::npos) << failure << "\n" << log;
    }
}

}  // namespace
