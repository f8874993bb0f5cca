#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/walk/walkrunner.h"
#include "tests/game/walk/walkfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/testpaths.h"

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

    // The point in the window a walk's screenshot named "<n>-screen-<step>-<x>-<y>.png" tells; false until it is
    // there.
    bool Told(const std::string& step, int* x, int* y) const {
        const std::regex name(".*-" + step + "-([0-9]+)-([0-9]+)\\.png");
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Output("home"), error)) {
            std::smatch match;
            const std::string file = entry.path().filename().string();
            if (!std::regex_match(file, match, name)) continue;
            *x = std::stoi(match[1]);
            *y = std::stoi(match[2]);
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

    std::string Why() {
        return "\nexit " + std::to_string(exitCode_) + "\n" + Read(root_ / "home-stderr.txt") + Trace();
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
};

constexpr const char* kWalk = R"lua(
local function Tell(step, name)
  local x, y = _WindowCentre(name)
  Shot(string.format("%s-%d-%d", step, x, y))
end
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

// The window opens whole on the screen, centred; a click skips the intro, a click on New game opens the new
// player's name dialog, a click puts the caret in its field, the typed name goes in and a click on OK makes the
// player.
TEST_F(XWindow, TheGameOpensWholeOnTheScreenAndTakesClicksAndTypingThroughX) {
    const std::string why = server_.Start(root_ / "xvfb.txt");
    if (!why.empty()) GTEST_SKIP() << "the X server Xvfb could not start, so no real window can be tried: " << why;
    ASSERT_TRUE(X("command -v xdotool").first) << "xdotool is missing (scripts/install-deps.sh installs it)";

    const fs::path walk = WriteWalk("xwindow.lua", kWalk);
    game_ = test_support::StartChild(BRASSMOOR_EXECUTABLE, {"--multiple", WalkOptions(walk, "home") + "&fixedstep=100"},
                                     Environment("home", {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server_.Display()}),
                                     {"BRASSMOOR_HARNESS_OPTIONS"}, (root_ / "home-stderr.txt").string());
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

    // Without a window manager the window stands where the game put it.
    const auto shell = X("xdotool getwindowgeometry --shell " + window_);
    ASSERT_TRUE(shell.first) << shell.second;
    std::map<std::string, int> geometry;
    const std::regex line("([A-Z]+)=([0-9-]+)");
    for (auto it = std::sregex_iterator(shell.second.begin(), shell.second.end(), line); it != std::sregex_iterator();
         ++it)
        geometry[(*it)[1]] = std::stoi((*it)[2]);
    const int left = geometry["X"], top = geometry["Y"], width = geometry["WIDTH"], height = geometry["HEIGHT"];
    EXPECT_EQ(width, 1024) << shell.second;
    EXPECT_EQ(height, 768) << shell.second;
    EXPECT_TRUE(left >= 0 && top >= 0 && left + width <= kScreenWidth && top + height <= kScreenHeight)
        << "the window reaches past the screen: " << shell.second;
    EXPECT_EQ(left, (kScreenWidth - width) / 2) << shell.second;
    EXPECT_EQ(top, (kScreenHeight - height) / 2) << shell.second;

    ClickWhereTold("intro");
    ClickWhereTold("newgame");
    ClickWhereTold("field");
    const auto typed = X("xdotool type --delay 20 Xena");
    ASSERT_TRUE(typed.first) << typed.second;
    ClickWhereTold("ok");

    ASSERT_TRUE(WaitFor([this] { return game_ < 0; }, 120)) << "the game did not end" << Why();
    EXPECT_EQ(exitCode_, TS50::kWalkPassed) << Why();
    EXPECT_NE(Trace().find("name=Xena"), std::string::npos) << "the typed name is the player's" << Trace();
}

}  // namespace
