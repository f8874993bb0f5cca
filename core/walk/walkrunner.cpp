/*
 * Runs a Lua walkthrough as a coroutine beside the game: the script yields when it wants a frame
 * to pass, and the next frame resumes it. Start binds the primitives, loads the Lua library over
 * them and then the walk, and runs it to its first yield; Frame takes the log lines heard since,
 * checks them for faults and resumes. The ways of ending meet in Finish, which records one exit
 * code and asks the program to end. Log lines may come from another thread and pass through
 * mPendingLog under its lock; the rest is used without one.
 */
#include "core/walk/walkrunner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/online/gamestate.h"
#include "core/online/hiscoretransport.h"
#include "core/prefs/prefsdb.h"
#include "core/script/script.h"
#include "core/window/modalwindow.h"
#include "core/window/text.h"
#include "core/window/windowmanager.h"
#include "host/os/clock.h"
#include "host/os/files.h"

namespace TS50 {

namespace {

TWalkRunner* gCurrent = nullptr;
TWalkRunner::TPrefsSource gPrefsSource = nullptr;
TWalkRunner::TSceneQuery gSceneQuery = nullptr;
TWalkRunner::TGameCalls gGameCalls = nullptr;

// The calls written in Lua over the runner's primitives. A failure names the walk's line: _Fail's level counts
// from the function that calls it.
constexpr const char* kWalkLibrary = R"lua(
function Ticks(n)
  n = math.floor(tonumber(n) or 1)
  _Trace("call Ticks " .. n)
  for _ = 1, n do _Frame() end
end

local function wait(test, limit, what, level)
  limit = math.floor(tonumber(limit) or 0)
  if limit <= 0 then _Fail("script", "a wait needs a limit above 0 frames", level + 1) end
  _Trace("call Until " .. tostring(what) .. " " .. limit)
  for waited = 0, limit do
    if test() then
      _Trace("met " .. tostring(what) .. " after " .. waited)
      return waited
    end
    if waited < limit then _Frame() end
  end
  _Fail("limit", "waited " .. limit .. " frames for " .. tostring(what), level + 1)
end

function Until(test, limit, what)
  if type(test) ~= "function" then _Fail("script", "Until needs a test function", 2) end
  -- Not a tail call: the failure's level counts this function.
  local waited = wait(test, limit, what or "a condition", 2)
  return waited
end

function Move(x, y)
  _Move(x, y)
  _Frame()
end

function Click(x, y, button)
  _Move(x, y)
  _Frame()
  _ButtonEvent(button or 0, true)
  _Frame()
  _ButtonEvent(button or 0, false)
  _Frame()
end

function Drag(x0, y0, x1, y1, frames)
  frames = math.max(1, math.floor(tonumber(frames) or 10))
  _Move(x0, y0)
  _Frame()
  _ButtonEvent(0, true)
  _Frame()
  for i = 1, frames do
    _Move(x0 + (x1 - x0) * i / frames, y0 + (y1 - y0) * i / frames)
    _Frame()
  end
  _ButtonEvent(0, false)
  _Frame()
end

function Key(key)
  _Key(key)
  _Frame()
end

function Leave()
  _Leave()
  _Frame()
end

function Window(name)
  return _WindowCentre(name) ~= nil
end

function Button(name)
  local x, y = _WindowCentre(name)
  if not x then _Fail("expect", "no shown window named " .. tostring(name) .. " in the top modal window", 2) end
  Click(x, y)
end

function Expect(condition, message)
  if not condition then _Fail("expect", tostring(message or "an expectation failed"), 2) end
  return condition
end

function Log(pattern)
  for i = 1, _LogCount() do
    local line = _LogLine(i)
    if string.find(line, pattern) then return line end
  end
  return nil
end

function Shot(label)
  if not _LoaderIdle() then _Fail("limit", "the loader stayed busy for 60 s", 2) end
  local path = _Shot(tostring(label or "shot"))
  while _ShotPending() do _Frame() end
  return path
end

function Quit()
  _Quit()
end

-- Draws the next frame for real once the loader is idle and keeps it for _Pixel.
function _CaptureFrame(level)
  wait(_LoaderIdle, 3000, "the loader to be idle", level + 1)
  _Capture()
  while _ShotPending() do _Frame() end
end

function ExpectLog(text, step)
  if type(step) ~= "function" then _Fail("script", "ExpectLog needs the step as a function", 2) end
  text = tostring(text)
  _Declare(text)
  step()
  -- Lines written on the loader thread are heard at the next frame.
  _Frame()
  if _Undeclare() == 0 then _Fail("expect", "the step expected the log line \"" .. text .. "\"", 2) end
end
)lua";

const char* KindName(int exitCode) {
    switch (exitCode) {
        case kWalkExpectationFailed:
            return "failed";
        case kWalkWaitTimedOut:
            return "timed out";
        case kWalkScriptError:
            return "script error";
        default:
            return "passed";
    }
}

// A screenshot's file name keeps to letters, digits, '-' and '_'.
TString FileSafe(const TString& text) {
    // Works byte by byte, so "main menu" becomes "main_menu" and a two-byte UTF-8 letter becomes
    // two underscores.
    std::string out;
    for (const char* c = text.CStr(); *c; ++c) {
        const char ch = *c;
        const bool plain =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
        out += plain ? ch : '_';
    }
    return TString(out.c_str());
}

// Log lines a trace keeps: the error class. Paths and times in other lines differ between runs.
bool IsErrorLine(const TString& line) {
    // Searches the lowered line for parts of words too, so "0 errors" counts. This decides what
    // the trace shows, not whether the walk fails.
    TString lower = line;
    lower.ToLower();
    for (const char* word : {"error", "failed", "missing", "not found", "could not", "cannot"})
        if (lower.Find(word) >= 0) return true;
    return false;
}

// Lines a clean walk never writes: a Lua error, or a picture, sound or file the game looked for and did not find.
bool IsFaultLine(const TString& line) {
    // Each mark contains one of IsErrorLine's words, so a line that can fail the walk also stands
    // in the trace.
    TString lower = line;
    lower.ToLower();
    for (const char* mark :
         {"lua error", "cannot compile", "failed to run script", "not found", "failed to find", "is missing",
          "could not be opened", "cannot be opened", "failed to open", "could not be loaded", "failed to load"})
        if (lower.Find(mark) >= 0) return true;
    return false;
}

}  // namespace

// Hears the game-state writes for the trace and consumes none.
class TWalkRunner::TStateListener final : public TGameStateHandler {
public:
    bool SetValue(const char* key, const char* value) override {
        // The game state is handed this listener and the runner keeps no pointer to it, so the
        // runner is looked up on each call and may be gone.
        if (TWalkRunner* walk = Current()) walk->Trace(TString::Format("state %s=%s", key, value));
        return false;
    }
};

TWalkOptions TWalkOptions::FromPairs(const std::vector<std::pair<TString, TString>>& pairs, const TString& userFolder,
                                     const TString& startFolder) {
    TWalkOptions options;
    // The last pair with a key wins: seed=1 followed by seed=5 gives 5.
    auto value = [&pairs](const char* key, const char* fallback) {
        TString found(fallback);
        for (const auto& pair : pairs)
            if (pair.first == key) found = pair.second;
        return found;
    };
    // The program works in its own folder: paths given relative mean the folder it was started in.
    auto fromStart = [&startFolder](const TString& path) {
        // Started in /games, "walks/a.lua" becomes "/games/walks/a.lua"; an absolute or empty path
        // stays as it is.
        return path.IsEmpty() || path.CStr()[0] == '/' || startFolder.IsEmpty() ? path : startFolder + "/" + path;
    };
    options.file = fromStart(value("playthrough", ""));
    if (options.file.IsEmpty()) return options;
    options.folder = fromStart(value("playthroughdir", ""));
    if (options.folder.IsEmpty()) options.folder = userFolder + "/playthrough";
    const int step = value("fixedstep", "20").ToInt();
    if (step > 0) options.stepMs = static_cast<std::uint32_t>(step);
    const TString seed = value("seed", "");
    if (seed.IsNotEmpty()) options.seed = seed.ToULong();
    // pace, frametimes and checks need exactly 1 to be on, while dryframes is on for anything but
    // 0.
    options.pace = value("pace", "0").ToInt() == 1;
    options.dryFrames = value("dryframes", "1").ToInt() != 0;
    options.sampleIndex = fromStart(value("sampleindex", ""));
    options.frameTimes = value("frametimes", "0").ToInt() == 1;
    options.checks = value("checks", "0").ToInt() == 1;
    return options;
}

TWalkRunner::TWalkRunner(const TWalkOptions& options, TWalkInput& input) : mOptions(options), mInput(input) {
    gCurrent = this;
}

// The listeners go first because they write into this object. The bindings hold a pointer to it
// and are undone while the script still exists; the trace is closed last, when the script can no
// longer write to it.
TWalkRunner::~TWalkRunner() {
    SetDebugOutListener(nullptr);
    TPrefsDB::SetWriteListener(nullptr);
    mBindings.Unbind();
    mScript.reset();
    if (mTrace) std::fclose(mTrace);
    if (gCurrent == this) gCurrent = nullptr;
}

TWalkRunner* TWalkRunner::Current() { return gCurrent; }

void TWalkRunner::SetPrefsSource(TPrefsSource source) { gPrefsSource = source; }

void TWalkRunner::SetSceneQuery(TSceneQuery query) { gSceneQuery = query; }

void TWalkRunner::SetGameCalls(TGameCalls calls) { gGameCalls = calls; }

// Lines written before the first Frame call carry frame 0. Without an open trace the walk runs on
// unrecorded.
void TWalkRunner::Trace(const TString& line) {
    if (mTrace) std::fprintf(mTrace, "%u %s\n", mFrame, line.CStr());
}

// May run on the loader thread, so it just queues the line; matching and tracing wait for
// TakeLogLines.
void TWalkRunner::HearLog(const TString& message) {
    TWalkRunner* walk = gCurrent;
    if (!walk) return;
    std::lock_guard<std::mutex> hold(walk->mPendingLock);
    walk->mPendingLog.push_back(message);
}

void TWalkRunner::HearValue(const TString& key, const TString& value, int userIndex) {
    if (TWalkRunner* walk = gCurrent) walk->Trace(TString::Format("value %d %s=%s", userIndex, key, value));
}

// Sorts the lines heard since the last call: error lines go to the trace, a line is counted for a
// declaration or, if a fault, held against the walk, and each is kept for Log. A fault is only
// noted here; Frame or Finish ends the walk over it.
void TWalkRunner::TakeLogLines() {
    std::vector<TString> lines;
    {
        // The lock covers just the swap, so other threads are not held up and a line logged during
        // the work below does not lock the mutex twice.
        std::lock_guard<std::mutex> hold(mPendingLock);
        lines.swap(mPendingLog);
    }
    for (TString& line : lines) {
        if (IsErrorLine(line)) Trace(TString("log ") + line);
        // A step may declare any line it causes, a fault or a plain one (a refusal); only a fault must be declared.
        auto declared = std::find_if(mDeclared.rbegin(), mDeclared.rend(),
                                     [&line](const auto& text) { return line.Find(text.first) >= 0; });
        // The newest declaration is tried first and one line counts once: with "failed" declared
        // outside and "failed to load" inside, the line "failed to load x" goes to the inner one.
        if (declared != mDeclared.rend()) {
            ++declared->second;
        } else if (IsFaultLine(line) && mUndeclared.IsEmpty()) {
            mUndeclared = line;
        }
        mLog.push_back(std::move(line));
    }
}

// Walks the Lua stack outwards to the first function from the walk's own file, passing C functions
// and the library, so a fault heard during Ticks is reported at the walk's line that called Ticks.
// Empty when the walk is not on the stack, as after its last statement.
TString TWalkRunner::WalkLine() {
    if (!mThread) return TString();
    const TString source = TString("@") + mOptions.file;
    lua_Debug ar;
    for (int level = 0; lua_getstack(mThread, level, &ar); ++level) {
        if (!lua_getinfo(mThread, "Sl", &ar) || ar.currentline <= 0) continue;
        if (source == ar.source) return TString::Format("%s:%d: ", ar.short_src, ar.currentline);
    }
    return TString();
}

void TWalkRunner::Start() {
    if (mStarted) return;
    mStarted = true;
    host::CreateFolders(mOptions.folder.CStr());
    mTrace = std::fopen((mOptions.folder + "/trace.txt").CStr(), "w");
    if (!mTrace) DebugOut(TString::Format("Walk: the trace %s/trace.txt cannot be written.", mOptions.folder));
    SetDebugOutListener(&TWalkRunner::HearLog);
    TPrefsDB::SetWriteListener(&TWalkRunner::HearValue);
    if (TGameState* state = GetGameState()) state->AddHandler(new TStateListener());
    Trace(TString("walk ") + mOptions.file);

    mScript = std::make_unique<TScript>(TScript::kUnbudgeted);
    TScript& script = *mScript;
    lua_State* L = script.GetOwnLuaState();
    // Opens math here and seeds it before any walk code runs, so math.random repeats for the same
    // seed.
    lua_pushcfunction(L, luaopen_math);
    lua_pushstring(L, LUA_MATHLIBNAME);
    lua_call(L, 1, 0);
    LuaRawGetGlobal(L, LUA_MATHLIBNAME);
    LuaRawGetField(L, -1, "randomseed");
    lua_pushnumber(L, mOptions.seed);
    lua_call(L, 1, 0);
    lua_pop(L, 1);

    // Primitives such as _Move and _ButtonEvent let no frame pass; the library adds the frames,
    // three of them in Click.
    const struct {
        const char* name;
        int (TWalkRunner::*call)(lua_State*);
    } calls[] = {
        {"_Fail", &TWalkRunner::LuaFail},
        {"_Trace", &TWalkRunner::LuaTrace},
        {"_Frame", &TWalkRunner::LuaFrame},
        {"_Move", &TWalkRunner::LuaMove},
        {"_ButtonEvent", &TWalkRunner::LuaButtonEvent},
        {"_Key", &TWalkRunner::LuaKey},
        {"_Leave", &TWalkRunner::LuaLeave},
        {"_WindowCentre", &TWalkRunner::LuaWindowCentre},
        {"Label", &TWalkRunner::LuaLabel},
        {"Value", &TWalkRunner::LuaValue},
        {"State", &TWalkRunner::LuaState},
        {"Setting", &TWalkRunner::LuaSetting},
        {"_LogCount", &TWalkRunner::LuaLogCount},
        {"_LogLine", &TWalkRunner::LuaLogLine},
        {"_LoaderIdle", &TWalkRunner::LuaLoaderIdle},
        {"_Shot", &TWalkRunner::LuaShot},
        {"_ShotPending", &TWalkRunner::LuaShotPending},
        {"_Capture", &TWalkRunner::LuaCapture},
        {"_Pixel", &TWalkRunner::LuaPixel},
        {"_Quit", &TWalkRunner::LuaQuit},
        {"Begin", &TWalkRunner::LuaBegin},
        {"BeginFrom", &TWalkRunner::LuaBeginFrom},
        {"SaveState", &TWalkRunner::LuaSaveState},
        {"_Declare", &TWalkRunner::LuaDeclare},
        {"_Undeclare", &TWalkRunner::LuaUndeclare},
    };
    for (const auto& call : calls) mBindings.Bind(script, call.name, this, call.call);
    // The chunk name differs from the walk's, so WalkLine passes over library functions.
    if (luaL_loadbufferx(L, kWalkLibrary, std::char_traits<char>::length(kWalkLibrary), "=walk library", "t") != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
        Finish(kWalkScriptError, TString::Format("the walk library did not load: %s", LuaToString(L, -1)));
        lua_pop(L, 1);
        return;
    }
    // Comes after the library and before the walk, so game calls can replace library functions and
    // the walk sees them.
    if (gGameCalls) gGameCalls(script, mBindings);

    // The coroutine shares the globals of L, and with them the bindings and the library. The
    // registry reference keeps it from being collected once it is off the stack of L.
    mThread = lua_newthread(L);
    mThreadRef = luaL_ref(L, LUA_REGISTRYINDEX);
    const TString chunk = TString("@") + mOptions.file;
    const std::string path(mOptions.file.CStr());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string source;
    if (file) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) source.append(buffer, got);
        std::fclose(file);
    }
    if (!file) {
        Finish(kWalkScriptError, TString::Format("%s: the walkthrough cannot be read", mOptions.file));
        return;
    }
    // Source only, as every script: the runtime does not check compiled chunks.
    if (luaL_loadbufferx(mThread, source.data(), source.size(), chunk.CStr(), "t") != 0) {
        Finish(kWalkScriptError, LuaToString(mThread, -1));
        lua_pop(mThread, 1);
        return;
    }
    // Runs with mFrame still 0, which is what lets Begin and BeginFrom work at the top of the
    // walk.
    Resume();
}

void TWalkRunner::Frame() {
    // Stands before the test for mDone, which Finish has set by the time a failure's picture is
    // pending.
    if (mEndAfterShot && !mInput.IsShotPending()) {
        mEndAfterShot = false;
        mInput.EndProgram();
    }
    if (!mStarted || mDone) return;
    // Raised before the log is taken, so lines heard since the last frame are traced under the new
    // number.
    ++mFrame;
    TakeLogLines();
    if (mUndeclared.IsNotEmpty() && !mQuitting) {
        Finish(kWalkExpectationFailed,
               WalkLine() + TString("the log tells of a fault no step declared: ") + mUndeclared);
        return;
    }
    if (mQuitting) return;
    // A high-score request's reply comes in real time: the walk waits for it, without letting a frame pass, so
    // that the game's polls find it on the same frame in every run. Counted sleeps, as for the loader.
    constexpr int kRequestLimitMs = 60000;
    // After 60,000 sleeps of 1 ms the walk goes on even with a request still running.
    for (int waited = 0; waited < kRequestLimitMs && HiscoreHttpRequestsRunning(); ++waited) host::SleepMs(1);
    // Every scene the walk enters is in the trace: the whole game's run checks them against the sample's scenes.
    const TString scene = gSceneQuery ? gSceneQuery() : TString();
    // An empty name leaves mScene alone: A, nothing, A gives one trace line, while A, B, A gives
    // three.
    if (scene.IsNotEmpty() && scene != mScene) {
        mScene = scene;
        Trace(TString("scene ") + scene);
    }
    Resume();
}

// Gives the walk one last resume, so one that was waiting for its final frame can still pass. If
// it yields again the program went away under it, and that is a failure.
void TWalkRunner::ProgramEnded() {
    if (!mStarted || mDone) return;
    mProgramEnded = true;
    TakeLogLines();
    Trace("program ended");
    if (!mQuitting) Resume();
    if (mDone) return;
    Finish(kWalkExpectationFailed,
           TString::Format("the program ended at frame %u while the walk was still going", mFrame));
}

void TWalkRunner::Resume() {
    // Cleared so that a _Fail caught by pcall in an earlier frame does not give its exit code to a
    // later plain error.
    mRaised = kWalkPassed;
    const int status = lua_resume(mThread, 0);
    if (status == LUA_YIELD) {
        lua_settop(mThread, 0);
        // LuaQuit yields after setting mQuitting, so the walk's lines after Quit do not run.
        if (mQuitting) Finish(kWalkPassed, "Quit");
        return;
    }
    if (status == 0) {
        Finish(kWalkPassed, "the walk is over");
        return;
    }
    if (mRaised != kWalkPassed) {
        Finish(mRaised, mRaisedMessage);
    } else {
        // A plain Lua error: its message starts with the walk's file and line.
        Finish(kWalkScriptError, LuaToString(mThread, -1));
    }
}

// The first end counts; later calls return at once. It writes the result to the trace, the log
// and, for a failure, stderr, then asks the program to end.
void TWalkRunner::Finish(int exitCode, const TString& message) {
    if (mDone) return;
    if (exitCode == kWalkPassed) {
        // Lines from the walk's last step have not been through Frame yet, so a pass is turned
        // into a failure here if they hold an undeclared fault. The inner call carries a failure
        // code and so does not come back here.
        TakeLogLines();
        if (mUndeclared.IsNotEmpty())
            return Finish(kWalkExpectationFailed,
                          WalkLine() + TString("the log tells of a fault no step declared: ") + mUndeclared);
    }
    mDone = true;
    mExitCode = exitCode;
    Trace(TString::Format("end %s: %s", KindName(exitCode), message));
    if (mTrace) std::fflush(mTrace);
    const TString line = TString::Format("Walk %s %s: %s", mOptions.file, KindName(exitCode), message);
    DebugOut(line);
    if (exitCode != kWalkPassed) std::fprintf(stderr, "%s\n", line.CStr());
    // ProgramEnded set this: there is no frame left for a picture and nothing to ask to end.
    if (mProgramEnded) return;
    if (exitCode != kWalkPassed && mFrame > 0) {
        // A failure leaves the picture of where it happened; the program ends once it is saved.
        mInput.RequestShot(ShotPath("failed"));
        mEndAfterShot = true;
        return;
    }
    mInput.EndProgram();
}

void TWalkRunner::WriteStatistics(const TString& text) {
    if (std::FILE* file = std::fopen((mOptions.folder + "/statistics.txt").CStr(), "w")) {
        std::fputs(text.CStr(), file);
        std::fclose(file);
    }
}

// ---- The calls ---------------------------------------------------------------------------------------------

int TWalkRunner::LuaFail(lua_State* L) {
    // Takes the kind, the message and the level. The raised Lua error carries just the text, so
    // kind and message are also kept in the runner, where Resume finds the exit code.
    const TString kind = LuaToString(L, 1);
    const int level = static_cast<int>(luaL_optinteger(L, 3, 1));
    mRaised = kind == "limit" ? kWalkWaitTimedOut : kind == "expect" ? kWalkExpectationFailed : kWalkScriptError;
    // Level 1 is the function that called _Fail, 2 its caller: Button passes 2, so the message
    // names the walk's line with Button in it.
    luaL_where(L, level);
    mRaisedMessage = LuaToString(L, -1) + LuaToString(L, 2);
    lua_pop(L, 1);
    LuaPushString(L, mRaisedMessage);
    return lua_error(L);
}

int TWalkRunner::LuaTrace(lua_State* L) {
    Trace(LuaToString(L, 1));
    return 0;
}

// The yield returns control to Resume; the walk goes on after it at the next resume.
int TWalkRunner::LuaFrame(lua_State* L) { return lua_yield(L, 0); }

int TWalkRunner::LuaMove(lua_State* L) {
    const int x = TLuaArg<int>::Get(L, 1), y = TLuaArg<int>::Get(L, 2);
    Trace(TString::Format("call Move %d %d", x, y));
    mInput.MouseMove(x, y);
    return 0;
}

int TWalkRunner::LuaButtonEvent(lua_State* L) {
    const int button = TLuaArg<int>::Get(L, 1);
    const bool down = lua_toboolean(L, 2) != 0;
    Trace(TString::Format("call Button%s %d", down ? "Down" : "Up", button));
    mInput.MouseButton(button, down);
    return 0;
}

int TWalkRunner::LuaKey(lua_State* L) {
    const TString key = LuaToString(L, 1);
    Trace(TString("call Key ") + key);
    if (mInput.Key(key)) return 0;
    // Rebuilds the stack as LuaFail expects it. Level 2 passes over the library's Key and names
    // the walk's line.
    lua_settop(L, 0);
    lua_pushstring(L, "script");
    LuaPushString(L, TString("Key does not know the key ") + key);
    lua_pushinteger(L, 2);
    return LuaFail(L);
}

int TWalkRunner::LuaLeave(lua_State*) {
    Trace("call Leave");
    mInput.MouseLeave();
    return 0;
}

// Looks in the top modal window alone, so a window behind a dialog counts as absent. Returning no
// values gives Lua nil, which Window and Button test for.
int TWalkRunner::LuaWindowCentre(lua_State* L) {
    const TString name = LuaToString(L, 1);
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    TWindow* window = top ? top->FindChild(name) : nullptr;
    if (!window || !window->IsShownAndEnabled()) return 0;
    const TRect rect = window->GetScreenRect();
    lua_pushinteger(L, (rect.left + rect.right) / 2);
    lua_pushinteger(L, (rect.top + rect.bottom) / 2);
    return 2;
}

// What a shown text says, as the player reads it: the top modal window's shown text window of that name (an edit
// field too), or nil.
int TWalkRunner::LuaLabel(lua_State* L) {
    const TString name = LuaToString(L, 1);
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
    const auto* text = CheckedCast<TText>(top ? top->FindChild(name) : nullptr);
    if (text && text->IsShownAndEnabled()) {
        LuaPushString(L, text->GetText());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int TWalkRunner::LuaValue(lua_State* L) {
    const TString key = LuaToString(L, 1);
    // Used as the default, so that a stored empty value comes back as an empty string while a
    // missing key gives nil.
    const TString missing("\x01");
    TString value;
    if (TPrefsDB* prefs = gPrefsSource ? gPrefsSource() : nullptr) {
        value = prefs->GetString(key, missing, TPrefsDB::kCurrentUser);
    } else {
        TPrefsDB snapshot(false);
        value = snapshot.GetString(key, missing, TPrefsDB::kCurrentUser);
    }
    if (value == missing) return 0;
    LuaPushString(L, value);
    return 1;
}

int TWalkRunner::LuaState(lua_State* L) {
    TGameState* state = GetGameState();
    LuaPushString(L, state ? state->GetState(LuaToString(L, 1)) : TString());
    return 1;
}

int TWalkRunner::LuaSetting(lua_State* L) {
    LuaPushString(L, GetSetting(LuaToString(L, 1)));
    return 1;
}

int TWalkRunner::LuaLogCount(lua_State* L) {
    // Takes pending lines first, so Log also sees what was written since the frame began.
    TakeLogLines();
    lua_pushinteger(L, static_cast<lua_Integer>(mLog.size()));
    return 1;
}

int TWalkRunner::LuaLogLine(lua_State* L) {
    const lua_Integer index = luaL_checkinteger(L, 1);
    if (index < 1 || static_cast<std::size_t>(index) > mLog.size()) return 0;
    LuaPushString(L, mLog[static_cast<std::size_t>(index - 1)]);
    return 1;
}

int TWalkRunner::LuaLoaderIdle(lua_State* L) {
    // Waits in real time without letting a frame pass: how long the loader thread takes must not move the game's
    // frames, or two runs of one walk would differ. Counted sleeps, since the walk reads no clock of its own.
    constexpr int kLimitMs = 60000;
    TLoader* loader = TLoader::GetInstance();
    // No loader counts as idle. After 60,000 sleeps the answer is false, which Shot turns into a
    // failure.
    bool idle = !loader || loader->IsIdle();
    for (int waited = 0; !idle && waited < kLimitMs; ++waited) {
        host::SleepMs(1);
        idle = loader->IsIdle();
    }
    lua_pushboolean(L, idle);
    return 1;
}

// The running number keeps equal labels apart: the third picture, labelled "main menu" with no
// scene known, is "3-screen-main_menu.png".
TString TWalkRunner::ShotPath(const TString& label) {
    TString scene = gSceneQuery ? gSceneQuery() : TString();
    if (scene.IsEmpty()) scene = "screen";
    return mOptions.folder + "/" + TString::Format("%u-%s-%s.png", ++mShots, FileSafe(scene), FileSafe(label));
}

int TWalkRunner::LuaShot(lua_State* L) {
    const TString path = ShotPath(LuaToString(L, 1));
    // The folder and its slash are cut off, so runs into different folders trace the same line.
    Trace(TString("call Shot ") + path.Substring(mOptions.folder.Length() + 1, -1));
    mInput.RequestShot(path);
    LuaPushString(L, path);
    return 1;
}

int TWalkRunner::LuaShotPending(lua_State* L) {
    lua_pushboolean(L, mInput.IsShotPending());
    return 1;
}

int TWalkRunner::LuaCapture(lua_State*) {
    mInput.RequestShot(TString());
    return 0;
}

int TWalkRunner::LuaPixel(lua_State* L) {
    std::uint32_t argb = 0;
    if (!mInput.ShotPixel(TLuaArg<int>::Get(L, 1), TLuaArg<int>::Get(L, 2), &argb)) return 0;
    // Drops the alpha: 0xFF102030 comes back as 0x102030, which is 1056816.
    lua_pushinteger(L, static_cast<lua_Integer>(argb & 0xFFFFFFu));
    return 1;
}

int TWalkRunner::LuaQuit(lua_State* L) {
    Trace("call Quit");
    mQuitting = true;
    return lua_yield(L, 0);
}

namespace {

// A chapter state's name becomes a file name: letters, digits, '-' and '_' only.
bool IsStateName(const TString& name) {
    // Refuses where FileSafe replaces: "chapter/2" is no name at all, so the file stays in the
    // folder it is joined to.
    if (name.IsEmpty()) return false;
    for (const char* c = name.CStr(); *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '-' && *c != '_') return false;
    }
    return true;
}

// One "key=value" line per value; '\\', line feeds and carriage returns in either are escaped.
std::string EscapeStateText(const TString& text) {
    std::string out;
    for (const char* c = text.CStr(); *c; ++c) {
        switch (*c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += *c;
        }
    }
    return out;
}

// Reads left to right and takes the character after a backslash with it, so an escaped backslash
// followed by n gives a backslash and n, not a line feed. A lone backslash at the end is kept.
std::string UnescapeStateText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

}  // namespace

void TWalkRunner::Seed(std::vector<std::pair<TString, TString>> values) {
    TPrefsDB prefs(true);
    // With no current player, picks the index after the last: with two players, 0 and 1, that is
    // 2.
    if (prefs.GetCurrentUser() < 0) prefs.SetCurrentUser(prefs.GetUserCount());
    const int user = prefs.GetCurrentUser();
    // In key order, so the trace is the same every run.
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.first.CStr(), b.first.CStr()) < 0; });
    for (const auto& [key, value] : values) prefs.SetString(key, value, user, false);
    prefs.Commit();
}

int TWalkRunner::LuaBegin(lua_State* L) {
    if (mFrame != 0) return RaiseScriptError(L, "Begin must come before the walk's first frame");
    luaL_checktype(L, 1, LUA_TTABLE);
    Trace("call Begin");
    std::vector<std::pair<TString, TString>> values;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        // Converts a copy of the key: turning a number key into a string in place would confuse
        // lua_next. Popping two leaves the key for the next round.
        lua_pushvalue(L, -2);
        values.emplace_back(LuaToString(L, -1), LuaToString(L, -2));
        lua_pop(L, 2);
    }
    Seed(std::move(values));
    return 0;
}

int TWalkRunner::LuaBeginFrom(lua_State* L) {
    if (mFrame != 0) return RaiseScriptError(L, "BeginFrom must come before the walk's first frame");
    const TString name = LuaToString(L, 1);
    const std::string file(mOptions.file.CStr());
    // The walk "walks/full.lua" finds state "ch2" in "walks/states/ch2.txt". SaveState writes to
    // the output folder instead, so its file has to be copied there before use.
    const std::string folder = file.find('/') == std::string::npos ? "." : file.substr(0, file.rfind('/'));
    const std::string path = folder + "/states/" + name.CStr() + ".txt";
    std::vector<std::pair<TString, TString>> values;
    std::FILE* in = IsStateName(name) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!in)
        return RaiseScriptError(L, TString::Format("the start state \"%s\" (%s) cannot be read", name, path.c_str()));
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
    std::fclose(in);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        // Splits at the first equals sign, so "a=b=c" gives the key a and the value b=c.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            return RaiseScriptError(
                L, TString::Format("the start state \"%s\" has a line without a name: %s", name, line.c_str()));
        }
        values.emplace_back(TString(UnescapeStateText(line.substr(0, equals)).c_str()),
                            TString(UnescapeStateText(line.substr(equals + 1)).c_str()));
    }
    Trace(TString("call BeginFrom ") + name);
    // Stored after the whole file has parsed, so a bad line changes no value.
    Seed(std::move(values));
    return 0;
}

int TWalkRunner::LuaSaveState(lua_State* L) {
    const TString name = LuaToString(L, 1);
    if (!IsStateName(name)) return RaiseScriptError(L, TString::Format("\"%s\" is not a state's name", name));
    std::vector<std::pair<TString, TString>> values;
    if (TPrefsDB* prefs = gPrefsSource ? gPrefsSource() : nullptr) {
        values = prefs->GetValues(TPrefsDB::kCurrentUser);
    } else {
        TPrefsDB snapshot(false);
        values = snapshot.GetValues(TPrefsDB::kCurrentUser);
    }
    std::string text;
    for (const auto& [key, value] : values) text += EscapeStateText(key) + "=" + EscapeStateText(value) + "\n";
    const TString path = mOptions.folder + "/" + name + ".txt";
    std::FILE* out = std::fopen(path.CStr(), "wb");
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose runs even after a short write, so the file is closed either way, and its result
    // counts because buffered data is written out there.
    if ((out && std::fclose(out) != 0) || !written)
        return RaiseScriptError(L, TString::Format("%s cannot be written", path));
    Trace(TString::Format("call SaveState %s (%d values)", name, static_cast<int>(values.size())));
    return 0;
}

// Level 1 is enough here: the walk calls Begin, BeginFrom and SaveState directly, without a
// library function between.
int TWalkRunner::RaiseScriptError(lua_State* L, const TString& message) {
    lua_settop(L, 0);
    lua_pushstring(L, "script");
    LuaPushString(L, message);
    lua_pushinteger(L, 1);
    return LuaFail(L);
}

// Opens a count of 0 for the text; TakeLogLines raises it and LuaUndeclare closes it.
int TWalkRunner::LuaDeclare(lua_State* L) {
    const TString text = LuaToString(L, 1);
    Trace(TString("call ExpectLog ") + text);
    mDeclared.emplace_back(text, 0);
    return 0;
}

// Takes pending lines first, so the step's last ones still count, then closes the newest
// declaration. A result of 0 makes ExpectLog fail.
int TWalkRunner::LuaUndeclare(lua_State* L) {
    TakeLogLines();
    const int met = mDeclared.empty() ? 0 : mDeclared.back().second;
    if (!mDeclared.empty()) mDeclared.pop_back();
    lua_pushinteger(L, met);
    return 1;
}

}  // namespace TS50
