#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/base/tstring.h"
#include "core/script/luabind.h"

struct lua_State;

namespace TS50 {

class TPrefsDB;
class TScript;

// What switches the scripted playthrough ("the walk") on, from the command line's "options=" pairs only (never from
// game data): "playthrough" (a walkthrough file, a disk path), "playthroughdir" (screenshots, trace and statistics;
// the user folder's "playthrough" when unset), "fixedstep" (milliseconds per frame, 20 when unset or not above 0),
// "seed" (1 when unset), "pace" (1: real speed, for a person watching), "dryframes" (0: every frame is drawn, to
// measure what dry frames save), "sampleindex" (the sample content's index that Probe reads, a disk path; the
// platform puts the one beside the mounted sample archive when unset), "frametimes" (1: each frame's wall time
// and the main thread's waits for the loader in it go to "frames.txt" in the walk's folder, for the benchmarks) and
// "checks" (1: the game's checks of what a player sees run while the walk plays, their findings in "checks.txt" in
// the walk's folder).
struct TWalkOptions {
    TString file;
    TString folder;
    std::uint32_t stepMs = 20;
    std::uint32_t seed = 1;
    bool pace = false;
    bool dryFrames = true;
    TString sampleIndex;
    bool frameTimes = false;
    bool checks = false;

    // Empty file when the walk is off. The last pair of a key counts; relative paths are taken from startFolder.
    static TWalkOptions FromPairs(const std::vector<std::pair<TString, TString>>& pairs, const TString& userFolder,
                                  const TString& startFolder);
    bool IsOn() const { return file.IsNotEmpty(); }
};

// The ways a walk ends, as the program's exit code.
enum TWalkExit : int {
    kWalkPassed = 0,
    kWalkExpectationFailed = 20,
    kWalkWaitTimedOut = 21,
    kWalkScriptError = 22,
};

// What the walk acts through, given by the platform: input entering where the main window's messages enter, in
// game coordinates, the screenshot of a frame, and the end of the program.
class TWalkInput {
public:
    virtual ~TWalkInput() = default;
    virtual void MouseMove(int x, int y) = 0;
    // button 0 left, 1 right, 2 middle; at the last position moved to.
    virtual void MouseButton(int button, bool down) = 0;
    virtual void MouseLeave() = 0;
    // A key by name ("Enter", "Escape", "Tab", "Backspace", "Delete", "Space", "Left", "Right", "Up", "Down",
    // "Home", "End", "F1".."F12") or one character (typed as well as pressed; one beyond ASCII, up to U+FFFF, is
    // typed only, as a keyboard layout's own letter is); false for a name it does not know.
    virtual bool Key(const TString& key) = 0;
    // The next frame is drawn for real and saved as a PNG at the disk path; with an empty path it is only kept for
    // ShotPixel.
    virtual void RequestShot(const TString& path) = 0;
    virtual bool IsShotPending() const = 0;
    // A pixel (0xAARRGGBB) of the last frame drawn for a shot, in game coordinates; false outside it or before one.
    virtual bool ShotPixel(int x, int y, std::uint32_t* argb) const = 0;
    // Ends the main loop with exit code 0.
    virtual void EndProgram() = 0;
};

// Runs a walkthrough: a Lua file in a Lua state of its own (the game cannot see it), as a coroutine resumed once
// per frame, so it reads as a straight story. It acts only through TWalkInput and what the game already offers
// scripts, reads the current player's values, settings, game-state keys, the shown texts and the log, and writes a
// trace file (frame, call, values written, game-state keys, error-class log lines) to the walk's folder. Between
// frames it waits for the loader's work it asks about and for high-score replies, so that wall time moves no frame.
// Main thread only, apart from the log, which may be written from any thread.
//
// The log must stay clean: a Lua error or a missing picture, sound or file fails the walk at the frame it is heard,
// naming the walk's line, unless the running step declared it with ExpectLog(text, step) (plain text of the line).
// A step may declare a line that tells of no fault as well (a refusal it causes): it fails when the line is not heard.
class TWalkRunner {
public:
    TWalkRunner(const TWalkOptions& options, TWalkInput& input);
    ~TWalkRunner();
    TWalkRunner(const TWalkRunner&) = delete;
    TWalkRunner& operator=(const TWalkRunner&) = delete;

    // The current walk, or null.
    static TWalkRunner* Current();

    // Loads the file and runs it up to its first frame (where Begin may seed a player's values). Afterwards the
    // walk may already have ended: a file that cannot be read or compiled ends it as a script error.
    void Start();
    // Once per frame, before the game's input and update: resumes the walk for one frame.
    void Frame();
    // The main loop has ended: a walk still waiting is resumed once more with the game still standing, and
    // fails unless that finishes it.
    void ProgramEnded();
    bool IsDone() const { return mDone; }
    // kWalkPassed or the code of the failure; the walk has ended.
    int GetExitCode() const { return mExitCode; }
    std::uint32_t GetFrame() const { return mFrame; }
    const TWalkOptions& GetOptions() const { return mOptions; }

    // Writes the run's statistics (game time, ticks, frames drawn, wall time, ...) beside the trace.
    void WriteStatistics(const TString& text);

    // Where Value reads the current player's values while the game has its database open; without one, the
    // walk reads a snapshot of "user:prefsdb.dat".
    using TPrefsSource = TPrefsDB* (*)();
    static void SetPrefsSource(TPrefsSource source);
    // The scene name in screenshot names; "screen" without one.
    using TSceneQuery = TString (*)();
    static void SetSceneQuery(TSceneQuery query);
    // The game's own calls (its scene questions and actions), bound into each walk's Lua state after the library.
    using TGameCalls = void (*)(TScript& script, TLuaBindings& bindings);
    static void SetGameCalls(TGameCalls calls);

    // Lines of the trace; also the game-state handler's and the listeners' way in.
    void Trace(const TString& line);
    // "<walk file>:<line>: " of the walk's innermost line on the coroutine's stack, or empty.
    TString WalkLine();

private:
    class TStateListener;

    void Resume();
    void Finish(int exitCode, const TString& message);
    // "<folder>/<n>-<scene>-<label>.png", counting the walk's screenshots.
    TString ShotPath(const TString& label);
    void TakeLogLines();
    // The first log line the walk did not declare that tells of a Lua error or of something missing, or empty.
    const TString& FirstUndeclared() const { return mUndeclared; }
    static void HearLog(const TString& message);
    static void HearValue(const TString& key, const TString& value, int userIndex);

    // The calls; each takes the arguments from the Lua stack.
    int LuaFail(lua_State* L);
    int LuaTrace(lua_State* L);
    int LuaFrame(lua_State* L);
    int LuaMove(lua_State* L);
    int LuaButtonEvent(lua_State* L);
    int LuaKey(lua_State* L);
    int LuaLeave(lua_State* L);
    int LuaWindowCentre(lua_State* L);
    int LuaLabel(lua_State* L);
    int LuaValue(lua_State* L);
    int LuaState(lua_State* L);
    int LuaSetting(lua_State* L);
    int LuaLogCount(lua_State* L);
    int LuaLogLine(lua_State* L);
    int LuaLoaderIdle(lua_State* L);
    int LuaShot(lua_State* L);
    int LuaShotPending(lua_State* L);
    int LuaCapture(lua_State* L);
    int LuaPixel(lua_State* L);
    int LuaQuit(lua_State* L);
    int LuaBegin(lua_State* L);
    // Seeds a fresh player from "<walk file's folder>/states/<name>.txt".
    int LuaBeginFrom(lua_State* L);
    // Writes the current player's values to "<walk folder>/<name>.txt", in BeginFrom's form.
    int LuaSaveState(lua_State* L);
    // Fails the walk as a script error naming the walk's line; call as "return RaiseScriptError(...)".
    int RaiseScriptError(lua_State* L, const TString& message);
    // The current player's values (a new player when there is none), written in key order.
    void Seed(std::vector<std::pair<TString, TString>> values);
    int LuaDeclare(lua_State* L);
    int LuaUndeclare(lua_State* L);

    TWalkOptions mOptions;
    TWalkInput& mInput;
    std::unique_ptr<TScript> mScript;
    TLuaBindings mBindings;
    lua_State* mThread = nullptr;
    int mThreadRef = -1;
    std::FILE* mTrace = nullptr;
    std::uint32_t mFrame = 0;
    std::uint32_t mShots = 0;
    bool mStarted = false;
    bool mDone = false;
    bool mQuitting = false;
    bool mProgramEnded = false;
    bool mEndAfterShot = false;
    int mExitCode = kWalkPassed;
    // The failure raised by a call, told apart from a plain Lua error when the coroutine stops.
    int mRaised = kWalkPassed;
    TString mRaisedMessage;
    std::vector<TString> mLog;
    // The texts the running steps declared (innermost last), with how many lines each has met.
    std::vector<std::pair<TString, int>> mDeclared;
    TString mUndeclared;
    TString mScene;  // the last scene the trace named
    std::mutex mPendingLock;
    std::vector<TString> mPendingLog;
};

}  // namespace TS50
