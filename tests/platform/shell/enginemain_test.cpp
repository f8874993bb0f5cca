#include "platform/shell/enginemain.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/app/commandline.h"
#include "core/app/gamestate.h"
#include "core/app/platform.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "host/framework/framework.h"
#include "host/os/instance.h"
#include "host/win/messages.h"
#include "host/win/window.h"
#include "platform/shell/hostplatformdata.h"

namespace TS50 {
namespace {

using namespace host;

// One EngineMain run with recording callbacks; the test's own steps run from the update callback.
struct ShellRun {
    std::vector<TEngineEvent> events;
    std::vector<std::string> calls;
    int frames = 0;
    bool initResult = true;
    std::function<void(ShellRun&)> onInit;
    std::function<void(ShellRun&)> onFrame;
};
ShellRun* gRun = nullptr;

bool Init(const char*) {
    gRun->calls.push_back("init");
    if (!gRun->initResult) return false;
    if (!GetPlatform()->SetDisplayMode(320, 240, false, false, 0)) return false;
    if (gRun->onInit) gRun->onInit(*gRun);
    return true;
}
bool Event(TEngineEvent* event) {
    gRun->events.push_back(*event);
    if (event->kind == kEventCloseRequest) GetPlatform()->Quit(0);
    return true;
}
void Draw() { ++gRun->frames; }
void Update(float) {
    if (gRun->onFrame) gRun->onFrame(*gRun);
}
void Shutdown() { gRun->calls.push_back("shutdown"); }

class EngineMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_NE(mkdtemp(mFolder), nullptr);
        setenv("XDG_DATA_HOME", mFolder, 1);
        setenv("XDG_RUNTIME_DIR", mFolder, 1);
        gRun = &run;
    }
    void TearDown() override { gRun = nullptr; }

    int Start(const char* line, bool allowMultiple = true) {
        std::string text = line;
        return EngineMain(nullptr, nullptr, text.data(), 1, Init, Event, Draw, Update, Shutdown, allowMultiple);
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(std::string(mFolder) + "/Vantrell/Tessary Application/logfile.txt");
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t colon = line.find(": ");
            lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
        }
        return lines;
    }
    // Index of the first log line containing text at or after from; -1 when none.
    static int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[i].find(text) != std::string::npos) return i;
        return -1;
    }

    ShellRun run;
    char mFolder[40] = "/tmp/brassmoor-shell-XXXXXX";
};

TEST_F(EngineMainTest, StartUpAndShutdownRunInOrder) {
    run.onFrame = [](ShellRun& r) {
        if (r.frames == 3) PostMessage(framework::GetHWND(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "shutdown"}));
    EXPECT_GE(run.frames, 3);
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back().kind, kEventCloseRequest);
    EXPECT_EQ(GetPlatform(), nullptr);

    const std::vector<std::string> log = LogLines();
    int at = 0;
    for (const char* step :
         {"Start-up: platform data", "Start-up: platform facade", "Start-up: renderer", "Start-up: sound manager",
          "Start-up: settings, handler modules", "Start-up: device framework callbacks", "Start-up: game init done",
          "Shutdown: game", "Shutdown: game state", "Shutdown: platform"}) {
        const int found = Find(log, step, at);
        EXPECT_GE(found, at) << step;
        if (found >= 0) at = found + 1;
    }
}

TEST_F(EngineMainTest, FailedInitStillShutsDown) {
    run.initResult = false;
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "shutdown"}));
    EXPECT_EQ(run.frames, 0);
    const std::vector<std::string> log = LogLines();
    const int refused = Find(log, "vtInit returned FALSE: going to immediate shutdown.");
    EXPECT_GE(refused, 0);
    EXPECT_GT(Find(log, "Shutdown: platform", refused), refused);
}

TEST_F(EngineMainTest, SecondInstanceIsRefused) {
    InstanceLock first;
    ASSERT_EQ(first.Acquire(THostPlatformData::GetInstanceName().CStr()), InstanceLock::Status::kAcquired);
    EXPECT_NE(Start("", false), 0);
    EXPECT_TRUE(run.calls.empty()) << "init must not run";
    first.Release();
}

TEST_F(EngineMainTest, BadHostWindowEndsWithMinusOne) {
    EXPECT_EQ(Start("-wnd=0"), -1);
    EXPECT_EQ(Start("-wnd=7fff1234"), -1);
    EXPECT_TRUE(run.calls.empty());
}

// The line belongs to the caller: no way out of EngineMain leaves the kept pointer on it.
TEST_F(EngineMainTest, EveryWayOutForgetsTheCommandLine) {
    char badWindow[] = "-wnd=0";
    EXPECT_EQ(EngineMain(nullptr, nullptr, badWindow, 1, Init, Event, Draw, Update, Shutdown, true), -1);
    EXPECT_STREQ(GetCommandLineText(), "");

    InstanceLock first;
    ASSERT_EQ(first.Acquire(THostPlatformData::GetInstanceName().CStr()), InstanceLock::Status::kAcquired);
    char single[] = "-single";
    EXPECT_EQ(EngineMain(nullptr, nullptr, single, 1, Init, Event, Draw, Update, Shutdown, false), 1);
    EXPECT_STREQ(GetCommandLineText(), "");
    first.Release();

    run.initResult = false;
    char failing[] = "--multiple";
    EXPECT_EQ(EngineMain(nullptr, nullptr, failing, 1, Init, Event, Draw, Update, Shutdown, false), 0);
    EXPECT_STREQ(GetCommandLineText(), "");
}

TEST_F(EngineMainTest, RefusedCommandLineOptions) {
    run.onInit = [](ShellRun& r) {
        r.calls.push_back("nojit=" + std::string(GetSetting("nojit").CStr()));
        r.calls.push_back("cheatmode=" + std::string(GetSetting("cheatmode").CStr()));
        r.calls.push_back("encryptionkey=" + std::string(GetSetting("encryptionkey").CStr()));
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple options=nojit=1&cheatmode=1&encryptionkey=abc"), 0);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "nojit=1", "cheatmode=0", "encryptionkey=", "shutdown"}));
    EXPECT_GE(Find(LogLines(), "Command-line option cheatmode refused"), 0);
}

// The platform's generator gives 0xFFFFFFC9 as the 36th draw after this seed: scaled by 2^-32 to a float it would
// round up to 1.
TEST_F(EngineMainTest, RandFloatStaysBelowOneForTheTopDraws) {
    static float drawn = -1.0f;
    run.onInit = [](ShellRun&) {
        TPlatform* platform = GetPlatform();
        platform->GetData()->random.InitGenRand(508205);
        for (int i = 0; i < 35; ++i) platform->Random();
        drawn = platform->RandFloat();
        platform->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_GE(drawn, 0.999999f);
    EXPECT_LT(drawn, 1.0f);
}

// The host layer's diagnostics reach the debug log, not only stderr.
TEST_F(EngineMainTest, HostErrorsReachTheDebugLog) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_NE(Start("--multiple"), 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"init", "shutdown"}));
    const std::vector<std::string> log = LogLines();
    EXPECT_GE(Find(log, "Framework: the main window could not be made"), 0);
    EXPECT_GE(Find(log, "vtInit returned FALSE"), 0);
}

// Asks for the store while the store is being deleted, as a handler's teardown may.
class LateAskingHandler : public TGameStateHandler {
public:
    explicit LateAskingHandler(std::vector<std::string>* out) : mOut(out) {}
    ~LateAskingHandler() override {
        mOut->push_back(GetGameState() ? "store made again" : "no store");
        mOut->push_back(GetPlatform() ? "facade stands" : "no facade");
    }
    bool SetValue(const char*, const char*) override { return false; }

private:
    std::vector<std::string>* mOut;
};

// The store lives from the first request under the facade until the shutdown deletes it, and is not made again
// while the facade is still being torn down.
TEST_F(EngineMainTest, GameStateIsNotMadeAgainAfterItsDeletion) {
    static std::vector<std::string> seen;
    seen.clear();
    run.onInit = [](ShellRun&) {
        TGameState* state = GetGameState();
        seen.push_back(state && state == GetGameState() ? "one store" : "no store");
        if (state) seen.push_back(state->GetState("cmdline").CStr());
        AddGameStateHandler(new LateAskingHandler(&seen));
        GetPlatform()->Quit(0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"one store", "--multiple", "no store", "facade stands"}));
    EXPECT_EQ(GetGameState(), nullptr);
}

// A forced loss runs lost, then reset (loader paused, renderer told "reset begins" before the reset tasks run),
// and drawing goes on afterwards.
class RecordTask : public TTask {
public:
    explicit RecordTask(std::vector<std::string>* out) : mOut(out) {}
    bool Run() override {
        mOut->push_back("reset tasks, renderer event " +
                        std::to_string(TRendererImpl::GetCurrent()->GetLastDeviceEvent()));
        return true;
    }

private:
    std::vector<std::string>* mOut;
};

TEST_F(EngineMainTest, ForcedDeviceLossResetsInOrder) {
    static std::vector<std::string> steps;
    steps.clear();
    static int lostAt = 0;
    run.onInit = [](ShellRun&) { GetPlatform()->AddDeviceResetTask(new RecordTask(&steps)); };
    run.onFrame = [](ShellRun& r) {
        if (r.frames == 2 && lostAt == 0) {
            lostAt = r.frames;
            steps.push_back("lost");
            framework::ForceDeviceLost(true);
        }
        if (lostAt && r.frames >= lostAt + 3) PostMessage(framework::GetHWND(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(Start("--multiple"), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"lost", "reset tasks, renderer event 1"}));
    EXPECT_GE(run.frames, lostAt + 3);
}

}  // namespace
}  // namespace TS50
