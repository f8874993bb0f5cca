#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/image/imagecodec.h"
#include "core/image/imagefile.h"
#include "core/image/imagestream.h"
#include "core/walk/walkrunner.h"
#include "tests/game/walk/walkfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/testpaths.h"

// Last: Xlib's macros (None, Bool, Status, ...) reach nothing but this file's own code.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using walk_test::Read;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// An X server of the test's own: Xvfb on the first free display, one screen of 1280 x 1024.
class XServer {
public:
    ~XServer() { Stop(); }

    // Empty when the server runs, else why it does not.
    std::string Start(const fs::path& log) {
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            // The server writes the display number it found free to the descriptor.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return "no process";
        }
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        pollfd readable{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
            char chunk[16];
            const ssize_t got = read(fds[0], chunk, sizeof chunk);
            if (got <= 0) break;
            number.append(chunk, static_cast<std::size_t>(got));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            Stop();
            return "no display within 20 s: " + Read(log);
        }
        display_ = ":" + number.substr(0, number.find('\n'));
        return "";
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        test_support::FinishChild(pid_, 10);
        pid_ = -1;
    }

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The shipped game in a real X window, tried as a person tries it: the input comes through the X server (XTest,
// by xdotool) and reaches the game through SDL's X11 path. A walk steps the game's clock (so the first start's
// menu shows within seconds) and tells the test where to click through its screenshots' names; it acts nothing.
class XWindow : public walk_test::Walk {
protected:
    struct Geometry {
        int left = 0, top = 0, width = 0, height = 0;
        std::string text;
    };

    // Runs an X client on the test's server: whether it exited 0, and what it printed.
    std::pair<bool, std::string> X(const std::string& command) const {
        std::FILE* pipe = popen(("DISPLAY=" + server_.Display() + " " + command + " 2>&1").c_str(), "r");
        if (!pipe) return {false, "popen failed"};
        std::string out;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe)) out += chunk;
        const int status = pclose(pipe);
        return {WIFEXITED(status) && WEXITSTATUS(status) == 0, out};
    }

    // Starts the game on the test's X server, the walk's screenshots going to the folder `out`, in the user
    // folder of that home, and finds its window.
    // The walk's fixed step: each frame moves the game's clock on by that many milliseconds.
    void StartGame(const fs::path& walk, const std::string& home, const fs::path& out, int stepMs = 100) {
        out_ = out;
        err_ = root_ / (out.filename().string() + "-stderr.txt");
        home_ = home;
        const std::string options = "options=playthrough=" + walk.string() + "&playthroughdir=" + out.string();
        game_ = test_support::StartChild(BRASSMOOR_EXECUTABLE,
                                         {"--multiple", options + "&fixedstep=" + std::to_string(stepMs)},
                                         Environment(home, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server_.Display()}),
                                         {"BRASSMOOR_HARNESS_OPTIONS"}, err_.string());
        ASSERT_GT(game_, 0);
        const std::string pid = std::to_string(game_);
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto found = X("xdotool search --onlyvisible --pid " + pid);
                window_ = found.first ? found.second.substr(0, found.second.find('\n')) : "";
                return !window_.empty();
            },
            120))
            << "no window" << Why();
    }

    // Where the game's window stands and how large it is, as the X server has it.
    Geometry WindowGeometry() const {
        Geometry g;
        const auto shell = X("xdotool getwindowgeometry --shell " + window_);
        g.text = shell.second;
        std::map<std::string, int> values;
        const std::regex line("([A-Z]+)=([0-9-]+)");
        for (auto it = std::sregex_iterator(shell.second.begin(), shell.second.end(), line);
             it != std::sregex_iterator(); ++it)
            values[(*it)[1]] = std::stoi((*it)[2]);
        g.left = values["X"];
        g.top = values["Y"];
        g.width = values["WIDTH"];
        g.height = values["HEIGHT"];
        return g;
    }

    // The window's pixels as the X server shows them (0xRRGGBB, row by row); empty when they cannot be read.
    std::vector<std::uint32_t> WindowPixels(int width, int height) const {
        std::vector<std::uint32_t> pixels;
        ::Display* display = XOpenDisplay(server_.Display().c_str());
        if (!display) return pixels;
        const ::Window window = static_cast<::Window>(std::stoul(window_));
        if (XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
            pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        return pixels;
    }

    // The window shows the frame the game drew at that step whole, at its own size: the walk's screenshot of the
    // step (the game's back buffer) has the window's size and matches what the X server shows in nearly every
    // pixel. A frame drawn for another size shows zoomed, cropped or shifted and matches in few.
    void ExpectWindowShowsFrame(const std::string& step) {
        fs::path shot;
        ASSERT_TRUE(WaitFor([&] { return Told(step, nullptr, nullptr, &shot); }, 120))
            << "the walk never reached " << step << Why();
        std::uint8_t* frame = nullptr;
        std::uint32_t width = 0, height = 0;
        // The file shows up before the game has written all of it.
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::string png = Read(shot);
                TS50::TMemoryImageSource source(png.data(), png.size());
                return TS50::DecodePng(source, "shot", &frame, &width, &height, nullptr);
            },
            20))
            << shot;
        const Geometry window = WindowGeometry();
        const std::vector<std::uint8_t> bgra(frame, frame + static_cast<std::size_t>(width) * height * 4);
        TS50::FreePngPixels(frame);
        EXPECT_EQ(static_cast<int>(width), window.width) << "the frame of " << step << " is drawn for another width";
        EXPECT_EQ(static_cast<int>(height), window.height) << "the frame of " << step << " is drawn for another height";
        if (static_cast<int>(width) != window.width || static_cast<int>(height) != window.height) return;
        const std::vector<std::uint32_t> shown = WindowPixels(window.width, window.height);
        ASSERT_EQ(shown.size(), bgra.size() / 4) << "the window's pixels could not be read";
        std::size_t same = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const int channels[3] = {bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4]};
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(static_cast<int>((shown[i] >> (16 - 8 * c)) & 0xFF) - channels[c]) <= 24;
            same += near ? 1 : 0;
        }
        // The game goes on animating between its screenshot and the server's: a few parts of the frame move.
        const double share = static_cast<double>(same) / static_cast<double>(shown.size());
        EXPECT_GT(share, 0.9) << "the window does not show the frame of " << step << " (" << share * 100
                              << "% of its pixels alike)";
    }

    // Polls until the test answers true, the game ends or the seconds run out; false unless the test answered.
    bool WaitFor(const std::function<bool()>& test, int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (test()) return true;
            int status = 0;
            if (game_ > 0 && waitpid(game_, &status, WNOHANG) == game_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                game_ = -1;
                return test();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The point in the window a walk's screenshot named "<n>-screen-<step>-<x>-<y>.png" tells, and the
    // screenshot; false until it is there.
    bool Told(const std::string& step, int* x, int* y, fs::path* shot = nullptr) const {
        const std::regex name(".*-" + step + "-([0-9]+)-([0-9]+)\\.png");
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(out_, error)) {
            std::smatch match;
            const std::string file = entry.path().filename().string();
            if (!std::regex_match(file, match, name)) continue;
            if (x) *x = std::stoi(match[1]);
            if (y) *y = std::stoi(match[2]);
            if (shot) *shot = entry.path();
            return true;
        }
        return false;
    }

    // Clicks where the walk's screenshot of that step tells, once it is there.
    void ClickWhereTold(const std::string& step) {
        int x = 0, y = 0;
        ASSERT_TRUE(WaitFor([&] { return Told(step, &x, &y); }, 120)) << "the walk never reached " << step << Why();
        const auto clicked =
            X("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        ASSERT_TRUE(clicked.first) << clicked.second;
    }

    // A later start's walk tells the intro's skip or, without an intro, New game at once: the intro is clicked
    // away when it shows.
    void ToTheMenu() {
        ASSERT_TRUE(WaitFor([&] { return Told("intro", nullptr, nullptr) || Told("newgame", nullptr, nullptr); }, 120))
            << "the walk never reached the intro or the menu" << Why();
        if (Told("intro", nullptr, nullptr)) ClickWhereTold("intro");
    }

    // The game's log ("logfile.txt" in the user folder), which every start writes anew.
    std::string Log() const {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(Home(home_) / "data", error))
            if (entry.path().filename() == "logfile.txt") return Read(entry.path());
        return "";
    }

    // The game ends and its walk passed.
    void ExpectWalkPassed() {
        ASSERT_TRUE(WaitFor([this] { return game_ < 0; }, 120)) << "the game did not end" << Why();
        EXPECT_EQ(exitCode_, TS50::kWalkPassed) << Why();
    }

    std::string Why() {
        return "\nexit " + std::to_string(exitCode_) + "\n" + Read(err_) + Log() + Read(out_ / "trace.txt");
    }

    void TearDown() override {
        if (game_ > 0) {
            kill(game_, SIGKILL);
            test_support::FinishChild(game_, 10);
        }
        server_.Stop();
        Walk::TearDown();
    }

    XServer server_;
    pid_t game_ = -1;
    int exitCode_ = -1;
    std::string window_;
    fs::path out_, err_;
    std::string home_;
};

// The walks tell each step's point by a screenshot named after it.
constexpr const char* kTell = R"lua(
local function Tell(step, name)
  local x, y = _WindowCentre(name)
  Shot(string.format("%s-%d-%d", step, x, y))
end
)lua";

constexpr const char* kWalk = R"lua(
Until(function() return Window("skip") end, 2000, "the intro")
Tell("intro", "skip")
Until(MenuReady, 20000, "the first menu, once a click skipped the intro")
Tell("newgame", "gamemode2")
Until(function() return Window("playername") end, 20000, "the name dialog, once New game was clicked")
Tell("field", "playername")
Tell("ok", "ok")
Until(function() return Value("name") == "Xena" end, 20000, "the typed name, once OK was clicked")
Quit()
)lua";

// Options, the full-screen box ticked, OK, then New game. The tick's answer is waited for in the game's log, the
// only place a refused switch shows besides the unchanged window.
constexpr const char* kTickWalk = R"lua(
Until(function() return Window("skip") end, 2000, "the intro")
Tell("intro", "skip")
Until(MenuReady, 20000, "the first menu, once a click skipped the intro")
Tell("options", "options")
Until(function() return Window("fullscreen") end, 20000, "the options, once Options was clicked")
Tell("fullscreen", "fullscreen")
Until(function() return Log("did not happen") ~= nil end, 20000, "the answer to the full-screen tick")
Tell("optionsok", "ok")
Until(MenuReady, 20000, "the menu, once OK closed the options")
Tell("newgame", "gamemode2")
Until(function() return Window("playername") end, 20000, "the name dialog, once New game was clicked")
Quit()
)lua";

// A new player in the first scene, the intro skipped; the first of the scene's puzzle pieces is taken, then the walk
// waits for the session to end, telling the quit question's Yes should it show. Each frame moves the clock on 20 ms,
// as a frame of play does: the game's own commit comes a minute of play after the scene shows, long after the piece.
constexpr const char* kTakeAPieceWalk = R"lua(
Until(function() return Window("skip") end, 2000, "the intro")
Tell("intro", "skip")
Until(MenuReady, 100000, "the first menu, once a click skipped the intro")
Tell("newgame", "gamemode2")
Until(function() return Window("playername") end, 100000, "the name dialog, once New game was clicked")
Tell("field", "playername")
Tell("ok", "ok")
Until(function() return Scene() == "11" end, 100000, "the first scene, once OK made the player")
Until(function() return Visible("t_01") end, 100000, "the first tutorial hint")
Idle()
Expect(Count("pazzle") == 0, "no piece is taken yet")
local x, y = _Where("pazzle03")
Shot(string.format("piece-%d-%d", x, y))
Until(function() return Count("pazzle") == 1 end, 100000, "the piece, once clicked")
Expect(not Visible("pazzle03"), "the taken piece is gone from the scene")
Shot(string.format("taken-%d-%d", x, y))
Until(function() return Window("yes") end, 1000000, "the end of the session")
Tell("asked", "yes")
Until(function() return false end, 1000000, "the end of the session")
)lua";

// The next start of the player of kTakeAPieceWalk, headless: the menu, Continue, the scene as the player left it.
constexpr const char* kPieceKeptWalk = R"lua(
Until(function() return Window("skip") or MenuReady() end, 2000, "the intro or the menu")
if Window("skip") then Button("skip") end
Until(MenuReady, 4000, "the menu's buttons")
Continue()
Until(function() return Scene() == "11" end, 500, "the player's scene")
Idle()
Expect(Count("pazzle") == 1 and not Visible("pazzle03"), "the piece taken before the session ended is the player's")
Quit()
)lua";

// A later start: past the intro to the menu, then New game.
constexpr const char* kRestartWalk = R"lua(
Until(function() return Window("skip") or MenuReady() end, 2000, "the intro or the menu")
if Window("skip") then Tell("intro", "skip") end
Until(MenuReady, 20000, "the menu")
Tell("newgame", "gamemode2")
Until(function() return Window("playername") end, 20000, "the name dialog, once New game was clicked")
Quit()
)lua";

// Full screen ticked in the options, on the offscreen driver, which carries it out: the choice is stored.
constexpr const char* kStoreFullScreenWalk = R"lua(
Until(function() return Window("skip") end, 2000, "the intro")
Button("skip")
Until(MenuReady, 20000, "the first menu")
Button("options")
Until(function() return Window("fullscreen") end, 20000, "the options")
Button("fullscreen")
Button("ok")
Until(MenuReady, 20000, "the menu, once OK closed the options")
Quit()
)lua";

// The window opens whole on the screen, centred; a click skips the intro, a click on New game opens the new
// player's name dialog, a click puts the caret in its field, the typed name goes in and a click on OK makes the
// player.
TEST_F(XWindow, TheGameOpensWholeOnTheScreenAndTakesClicksAndTypingThroughX) {
    const std::string why = server_.Start(root_ / "xvfb.txt");
    if (!why.empty()) GTEST_SKIP() << "the X server Xvfb could not start, so no real window can be tried: " << why;
    ASSERT_TRUE(X("command -v xdotool").first) << "xdotool is missing (scripts/install-deps.sh installs it)";

    ASSERT_NO_FATAL_FAILURE(StartGame(WriteWalk("xwindow.lua", std::string(kTell) + kWalk), "home", Output("home")));
    // Without a window manager the window stands where the game put it.
    const Geometry g = WindowGeometry();
    EXPECT_EQ(g.width, 1024) << g.text;
    EXPECT_EQ(g.height, 768) << g.text;
    EXPECT_TRUE(g.left >= 0 && g.top >= 0 && g.left + g.width <= kScreenWidth && g.top + g.height <= kScreenHeight)
        << "the window reaches past the screen: " << g.text;
    EXPECT_EQ(g.left, (kScreenWidth - g.width) / 2) << g.text;
    EXPECT_EQ(g.top, (kScreenHeight - g.height) / 2) << g.text;

    ClickWhereTold("intro");
    ClickWhereTold("newgame");
    ClickWhereTold("field");
    const auto typed = X("xdotool type --delay 20 Xena");
    ASSERT_TRUE(typed.first) << typed.second;
    ClickWhereTold("ok");

    ExpectWalkPassed();
    EXPECT_NE(Trace().find("name=Xena"), std::string::npos) << "the typed name is the player's" << Trace();
}

// Full screen ticked in the options where no window manager carries it out (X leaves the window as it was): the
// window stays 1024 x 768 where it stood, the game draws its frames for that window, the options show the mode
// it has, and the game takes clicks at the buttons it shows; a restart opens the same working window.
TEST_F(XWindow, AFullScreenTickThatXDoesNotCarryOutLeavesAWorkingWindowNowAndAfterARestart) {
    const std::string why = server_.Start(root_ / "xvfb.txt");
    if (!why.empty()) GTEST_SKIP() << "the X server Xvfb could not start, so no real window can be tried: " << why;
    ASSERT_TRUE(X("command -v xdotool").first) << "xdotool is missing (scripts/install-deps.sh installs it)";

    ASSERT_NO_FATAL_FAILURE(StartGame(WriteWalk("tick.lua", std::string(kTell) + kTickWalk), "home", Output("home")));
    const Geometry before = WindowGeometry();
    ClickWhereTold("intro");
    ClickWhereTold("options");
    ClickWhereTold("fullscreen");
    ASSERT_NO_FATAL_FAILURE(ExpectWindowShowsFrame("optionsok"));
    const Geometry after = WindowGeometry();
    EXPECT_EQ(after.width, before.width) << after.text;
    EXPECT_EQ(after.height, before.height) << after.text;
    EXPECT_EQ(after.left, before.left) << after.text;
    EXPECT_EQ(after.top, before.top) << after.text;
    ClickWhereTold("optionsok");
    ClickWhereTold("newgame");
    ExpectWalkPassed();
    EXPECT_EQ(Log().find("does not fit"), std::string::npos) << "a frame was drawn for another size" << Why();

    ASSERT_NO_FATAL_FAILURE(
        StartGame(WriteWalk("restart.lua", std::string(kTell) + kRestartWalk), "home", Output("restart")));
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());
    ASSERT_NO_FATAL_FAILURE(ExpectWindowShowsFrame("newgame"));
    const Geometry restarted = WindowGeometry();
    EXPECT_EQ(restarted.width, 1024) << restarted.text;
    EXPECT_EQ(restarted.height, 768) << restarted.text;
    ClickWhereTold("newgame");
    ExpectWalkPassed();
    EXPECT_EQ(Log().find("does not fit"), std::string::npos) << "a frame was drawn for another size" << Why();
}

// A full-screen choice stored where it was carried out (the offscreen driver), then a start under X without a
// window manager: the game asks for full screen, X leaves the window as it is, and the game opens a working
// 1024 x 768 window, centred, whose frames fit it and whose buttons take clicks.
TEST_F(XWindow, AStoredFullScreenChoiceThatXDoesNotCarryOutOpensAWorkingWindow) {
    const std::string why = server_.Start(root_ / "xvfb.txt");
    if (!why.empty()) GTEST_SKIP() << "the X server Xvfb could not start, so no real window can be tried: " << why;
    ASSERT_TRUE(X("command -v xdotool").first) << "xdotool is missing (scripts/install-deps.sh installs it)";

    ASSERT_EQ(Run(WriteWalk("store.lua", kStoreFullScreenWalk), "home"), TS50::kWalkPassed) << stderr_ << Trace();

    ASSERT_NO_FATAL_FAILURE(
        StartGame(WriteWalk("restart.lua", std::string(kTell) + kRestartWalk), "home", Output("start")));
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());
    ASSERT_NO_FATAL_FAILURE(ExpectWindowShowsFrame("newgame"));
    const Geometry g = WindowGeometry();
    EXPECT_EQ(g.width, 1024) << g.text;
    EXPECT_EQ(g.height, 768) << g.text;
    EXPECT_EQ(g.left, (kScreenWidth - g.width) / 2) << g.text;
    EXPECT_EQ(g.top, (kScreenHeight - g.height) / 2) << g.text;
    ClickWhereTold("newgame");
    ExpectWalkPassed();
    EXPECT_NE(Log().find("did not happen"), std::string::npos) << "the stored choice asked for full screen" << Why();
    EXPECT_EQ(Log().find("does not fit"), std::string::npos) << "a frame was drawn for another size" << Why();
}

// How a session ends under the game a moment after the player took an item: as a logout, a shutdown or a service
// stop ends it (SIGTERM, or SIGHUP for a lost terminal), by the X server going away, or by the window's close button
// (what a window manager sends for it, or for its close key). Whatever follows is a SIGKILL 3 s later, as the session
// manager sends to what still runs.
struct SessionEnd {
    const char* name;
    enum { kSignal, kServerGone, kCloseButton } how;
    int signal;          // for kSignal
    const char* logged;  // what the game's log says of it; null: nothing of its own
};

void PrintTo(const SessionEnd& end, std::ostream* out) { *out << end.name; }

class XWindowSessionEnd : public XWindow, public ::testing::WithParamInterface<SessionEnd> {
protected:
    // What a window manager sends a window whose close button was pressed: WM_DELETE_WINDOW.
    bool SendCloseButton() const {
        ::Display* display = XOpenDisplay(server_.Display().c_str());
        if (!display) return false;
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = static_cast<::Window>(std::stoul(window_));
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(display, close.xclient.window, False, NoEventMask, &close) != 0;
        XCloseDisplay(display);
        return sent;
    }
};

// The piece taken is committed before anything can stop the game: a quit signal commits and ends the game without a
// question nobody is there to answer, the loss of the display commits and ends it, and a close commits before it
// asks "Leave Brassmoor?". The next start has the piece.
TEST_P(XWindowSessionEnd, APieceTakenJustBeforeTheSessionEndsIsKeptPastAKill) {
    const SessionEnd& c = GetParam();
    const std::string why = server_.Start(root_ / "xvfb.txt");
    if (!why.empty()) GTEST_SKIP() << "the X server Xvfb could not start, so no real window can be tried: " << why;
    ASSERT_TRUE(X("command -v xdotool").first) << "xdotool is missing (scripts/install-deps.sh installs it)";

    ASSERT_NO_FATAL_FAILURE(
        StartGame(WriteWalk("take.lua", std::string(kTell) + kTakeAPieceWalk), "home", Output("window"), 20));
    ClickWhereTold("intro");
    ClickWhereTold("newgame");
    ClickWhereTold("field");
    const auto typed = X("xdotool type --delay 20 Xena");
    ASSERT_TRUE(typed.first) << typed.second;
    ClickWhereTold("ok");
    ClickWhereTold("piece");
    ASSERT_TRUE(WaitFor([&] { return Told("taken", nullptr, nullptr); }, 120)) << "the piece was not taken" << Why();

    switch (c.how) {
        case SessionEnd::kSignal:
            ASSERT_EQ(kill(game_, c.signal), 0);
            break;
        case SessionEnd::kServerGone:
            server_.Stop();
            break;
        case SessionEnd::kCloseButton:
            ASSERT_TRUE(SendCloseButton());
            ASSERT_TRUE(WaitFor([&] { return Told("asked", nullptr, nullptr); }, 120))
                << "the close did not ask before leaving" << Why();
            break;
    }
    WaitFor([] { return false; }, 3);
    if (game_ > 0) {
        kill(game_, SIGKILL);
        test_support::FinishChild(game_, 10);
        game_ = -1;
    }
    const std::string log = Log();
    if (c.logged) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    if (c.how != SessionEnd::kCloseButton) {
        EXPECT_FALSE(Told("asked", nullptr, nullptr)) << "the game asked a question nobody is there to answer";
    }

    EXPECT_EQ(Run(WriteWalk("kept.lua", kPieceKeptWalk), "home"), TS50::kWalkPassed) << stderr_ << Trace();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, XWindowSessionEnd,
    ::testing::Values(SessionEnd{"Terminate", SessionEnd::kSignal, SIGTERM, "The session ends (a quit signal)"},
                      SessionEnd{"HangUp", SessionEnd::kSignal, SIGHUP, "The session ends (a quit signal)"},
                      SessionEnd{"XServerGone", SessionEnd::kServerGone, 0,
                                 "is lost; the program ends once the player's progress is committed"},
                      SessionEnd{"CloseButton", SessionEnd::kCloseButton, 0, nullptr}),
    [](const ::testing::TestParamInfo<SessionEnd>& info) { return std::string(info.param.name); });

}  // namespace
