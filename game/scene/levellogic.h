#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "core/script/luabind.h"
#include "game/data/scenebounds.h"
#include "game/scene/scenescript.h"

struct lua_State;

namespace TS50 {
class TPrefsDB;
class TScript;
class TScriptCode;
}  // namespace TS50

namespace Brassmoor {

class FlyingItems;
class GameItems;
class LevelHost;
class LevelImages;
class LevelTips;

// What a click, a pointer move or a hint request means in one scene. The scene's logic is not event-handler code:
// a whole routine ("logic.lua" of the scene folder, or a compiled SceneScript) runs from the top on every event and
// asks about the event through the logic* questions of the scene API, which answer from the event state set
// before the run, and acts through the action* commands. Solved minigames and expired scene timers come back as
// the Lua functions minigameFinished (name) and timerFinished (name), which a scene may leave out.
//
// The logic has a Lua state of its own holding the scene API (sceneapi.h); the game-window commands are there
// only when a host is given. It owns the scene's hint system, its flying items and its timers, which it keeps with
// the player's values (kTimersKey) until they fire. The game window makes one per scene and must not delete it
// from inside one of its runs or callbacks. Main thread only.
class LevelLogic {
public:
    // What the last run found under the pointer; the game window draws the matching icon at the pointer.
    enum HoverKind { kHoverNone = 0, kHoverSector = 1, kHoverSectorItem = 2 };
    // Teardown fires pending timers in rounds, since their callbacks may start more; no more than this many.
    static constexpr int kTeardownTimerRounds = 8;
    // A Lua logic whose runs are stopped for going past their budget this many times in a row runs no more for the
    // rest of the visit (one log line): every pointer move would otherwise cost a whole budget.
    static constexpr int kMostStopsInARow = 3;
    // The player's value that keeps every scene's pending timers, so that a step only a timer carries outlives a
    // program that ends between a commit and the timer: entries "<dir>:<ms>:<name>" joined by ";", the texts with
    // "%", ":", ";" and control bytes as %XX. A missing value keeps none.
    static constexpr const char* kTimersKey = "SceneTimers";
    // A kept timer longer than this counts as damage; a scene starts no more than kMostKeptTimers of its own again.
    static constexpr int kLongestKeptTimerMs = 24 * 60 * 60 * 1000;
    static constexpr int kMostKeptTimers = static_cast<int>(MostAdded(SceneAdd::kTimers));

    // Builds the logic of the scene folder dir ("levels/12"): binds the scene API, runs the scene's start (the
    // compiled script's Start when one is given, else dir + "/start.lua"), starts again the timers the player's values
    // keep for the scene (those the start did not start itself, each for its whole time), sends out two hint flyers,
    // lets the ropes come to rest and, for a Lua scene, compiles dir + "/logic.lua" and runs it once as a pointer move
    // at (0, 0). A missing or failing file is logged and leaves the scene without that part. images, items and prefs
    // outlive the logic; host, items and script may be null. The logic owns the script and gives it its context. While
    // another logic of the same folder lives (a scene changing to itself), this one keeps no timers.
    //
    // With StartWhen::kLater the constructor only makes the Lua state and binds the scene API, and all from the start
    // on waits for RunStart: an owner that builds the scene a step per tick spreads the two over its ticks.
    enum class StartWhen { kNow, kLater };
    LevelLogic(const TS50::TString& dir, LevelImages& images, LevelHost* host, GameItems* items, TS50::TPrefsDB& prefs,
               std::unique_ptr<SceneScript> script = nullptr, StartWhen when = StartWhen::kNow);
    // The rest of the construction of a logic made with StartWhen::kLater, from the start on; once.
    void RunStart();
    // Finish, then closes the Lua state.
    ~LevelLogic();
    // The teardown's part that the scene still sees: ends every flight (its item was counted at its start) and
    // fires every pending timer in start order, including those the callbacks start (at most kTeardownTimerRounds
    // rounds, logged when cut), leaving none kept. From then on the logic counts as torn down; a second call finds
    // nothing left to do. The owner may then keep the logic for a while before deleting it, which only releases its
    // parts.
    void Finish();
    LevelLogic(const LevelLogic&) = delete;
    LevelLogic& operator=(const LevelLogic&) = delete;

    // A click at point: ends a hint being shown, offers the click to the hint flyers and, unless one catches it,
    // runs the logic as a click. Always true.
    bool OnClick(const int point[2]);
    // Runs the logic as a pointer move to point. Always true.
    bool OnMouseMove(const int point[2]);
    // A hint run: the visible pictures the logic asks logicImageClick about become tip targets in the order asked;
    // the hint goes to the first and the meter is emptied only when there was one. The run is an event like any
    // other: the logic's rules without a click query may act in it.
    void DoTip();
    // Where a hint asked for now would point, without showing it or emptying the meter; false when nowhere. A
    // question only: the same search as DoTip's with the logic's actions held back, so it changes no state. (A
    // state step the logic has still to take, which the next event would take, may move a later hint elsewhere.)
    bool PeekTip(TS50::TVec2& target);
    // Whether the logic runs a hint search for PeekTip: the scene API's actions then do nothing (SceneApi), for a
    // Lua scene and a compiled one alike.
    bool HoldsActions() const { return mHoldActions; }
    // What a click at point would do, without doing it: the logic runs as that click with its actions held back, as
    // in a hint search, and the scene API actions it asked for come back by name in the order asked. The hint
    // flyers are not asked and the pointer's hover state stays as it was; nothing of the scene changes.
    std::vector<const char*> TryClick(const int point[2]);
    // An action held back in a run that holds them; kept while a click is tried.
    void NoteHeldAction(const char* command) {
        if (mTryingClick) mHeldActions.push_back(command);
    }
    // Hides the room's messages and notes at once when the scene shows them through scripts/scenemessages.lua: a
    // puzzle's close-up opens over the room.
    void HideMessages();
    // Calls the scene's minigameFinished / timerFinished with name as a Lua string; nothing when the scene lacks it.
    void MinigameFinished(const TS50::TString& name);
    void TimerFinished(const TS50::TString& name);
    // Fires, in start order, the timers that were pending when the walk began and have run their time. A timer a
    // callback starts waits for the next walk, even with 0 ms.
    void UpdateTimers();

    // ---- The scene API's logic part (bound as Lua globals of the same names) ----

    bool logicDebugClick(const TS50::TString& text);
    bool logicSectorClick(const TS50::TString& sector);
    bool logicSectorItemClick(const TS50::TString& sector, const TS50::TString& item);
    bool logicImageClick(const TS50::TString& image);
    // A click in the sector whatever the pointer holds, which leaves the pointer's icon as it is: for a thing that
    // only answers with words (what moves by itself), whose icon would say there is something to do.
    bool logicSectorAnyClick(const TS50::TString& sector);
    // Hides the picture and counts the item, both at once, then flies the picture to the item's panel slot (no
    // flight while the logic is being torn down, nor past the scene's bound of flights).
    void actionImageToItem(const TS50::TString& image, const TS50::TString& item);
    // The current player's "logicScript_" + name; 0 when never set.
    int actionGetGlobal(const TS50::TString& name);
    // Whether this run holds its actions back (a hint search, a tried click): a shared script keeps no count of
    // what it only seems to do.
    bool logicHoldsActions() const { return mHoldActions; }
    // Whether this run searches for the hint's target: a click rule that asks about a picture only to answer it
    // (a thing not wanted yet, one whose work is done) asks outside it, so the hint never points there.
    bool logicHintSearch() const { return mTipMode; }
    // Stores it, uncommitted: the game window commits on its own schedule.
    void actionSetGlobal(const TS50::TString& name, int value);
    // After ms milliseconds timerFinished (name) runs; several timers may share a name. The pending timers are
    // kept with the player's values (uncommitted) whenever they change, so every commit holds the timers that
    // belong with the values it holds. Past the scene's bound of pending timers (scenebounds.h) none is started.
    void actionTimer(const TS50::TString& name, int ms);
    void actionMsg(const TS50::TString& text);
    // A hint flyer wandering around (x, y) within radius, within the scene's bound of flyers.
    void actionTipAdd(float x, float y, float radius);
    void actionSound(const TS50::TString& name);

    // ---- The shared scene scripts' helpers, for a compiled scene (SceneApi's Shared rows) ----
    // Each calls the Lua function of its name in the logic's state, which runs the shared script that defines it
    // on the first call ("scripts/scenemessages.lua" or "scripts/scenehints.lua"), so a compiled scene and a Lua
    // scene share one implementation. A script that cannot run, or lacks the function, is logged once and the
    // helper does nothing (false).

    void sceneMessages(SceneApi::Names banners, SceneApi::Names holdable, const TS50::TString& refusal);
    void say(const TS50::TString& banner);
    // Says banner, what a sector wants, unless one of the items it takes is whole in the panel: then that item's
    // banner "msg_take<item>" says to take it from the panel and click here.
    void sayWants(const TS50::TString& banner, SceneApi::Names items);
    // takes: the items the sector takes; any other held item used on it is answered. True when one was.
    bool refuse(const TS50::TString& sector, SceneApi::Names takes);
    bool messageTimerFinished(const TS50::TString& timer);
    void takePieces(SceneApi::Names pieces);
    void hintAt(const TS50::TString& picture);

    // ---- Event state and parts, for the game window and the tests ----

    // What the last run found under the pointer, as long as the sector that showed it still takes the point: a
    // click that disables the sector it acts on (a bolt fastened, a hatch opened) leaves no mark that it wants
    // something, though the pointer has not moved since.
    int GetHoverKind() const;
    // The pointer icon for a hover kind ("qen/gear", "qen/gear_item"); null for none.
    static const char* HoverIcon(int kind);
    // The sector the last run found the pointer over with no item held; empty when none.
    const TS50::TString& GetHoveredSector() const { return mHoveredSector; }
    LevelTips& GetTips() { return *mTips; }
    FlyingItems* GetFlyingItems() { return mFlying.get(); }
    TS50::TScript& GetScript() { return *mScript; }
    // Whether a run or a callback of the logic is under way: the host then defers deleting it.
    bool IsRunning() const { return mRunDepth > 0; }
    // Whether the logic was stopped kMostStopsInARow times in a row and runs no more.
    bool IsLogicDropped() const { return mLogicDropped; }
    // The pending timers' names in start order.
    std::vector<TS50::TString> GetTimerNames() const;

private:
    struct SceneTimer {
        TS50::TClockPtr clock;
        TS50::TString name;
        int duration = 0;
        std::uint64_t serial = 0;  // start order
    };

    struct KeptTimer {
        std::string dir;  // byte for byte: a folder or name only collated alike is another one
        std::string name;
        int duration = 0;
    };

    void BindSceneApi(LevelHost* host);
    void AddTimer(const TS50::TString& name, int ms);
    // The entries of the player's kTimersKey; damaged ones are left out (and logged with logDamage).
    std::vector<KeptTimer> ReadKeptTimers(bool logDamage);
    // Starts the kept timers of this scene that the start left out; from then on the logic keeps its timers.
    void RestoreKeptTimers(const std::vector<KeptTimer>& kept);
    // Writes this scene's pending timers into the player's kTimersKey when they differ from what it holds.
    void KeepTimers();
    // One run of the scene's logic with the event state as it is.
    void Run();
    // The hint search of DoTip and PeekTip: one run in tip mode, its actions held back with hold; the first target.
    bool FindTip(TS50::TVec2& target, bool hold);
    // Pushes the function that runs a Lua scene's logic in a hint search, the globals it sets kept apart (kHeldRun,
    // made on first use); false and nothing pushed when it cannot be made.
    bool PushHeldRun(lua_State* s);
    // Calls the Lua global function with name as its one argument when the scene defines it.
    void CallSceneFunction(const char* function, const TS50::TString& name);
    // Pushes the shared script's function, running the script first when the state lacks the function and the
    // script has not run yet; false, nothing pushed, when it cannot be had.
    bool PushSharedFunction(const char* script, const char* function);
    // Calls the shared script's function with the arguments push leaves on the stack; its first result as a truth.
    template <class Push>
    bool CallShared(const char* script, const char* function, Push push);
    void FireTimersAtTeardown();

    // Counts a run or callback for IsRunning while it lives.
    class RunScope {
    public:
        explicit RunScope(int& depth) : mDepth(depth) { ++mDepth; }
        ~RunScope() { --mDepth; }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        int& mDepth;
    };

    int mHoverKind = kHoverNone;
    TS50::TString mHoverSector;  // the sector that gave mHoverKind
    int mEventPoint[2] = {0, 0};
    bool mClick = false;
    bool mTipMode = false;
    bool mHoldActions = false;
    bool mTryingClick = false;
    std::vector<const char*> mHeldActions;  // while a click is tried
    int mHeldRunRef = 0;  // kHeldRun's function in the Lua registry once made (above 0); -1 when it cannot be
    bool mTearingDown = false;
    int mRunDepth = 0;  // nested runs and callbacks in progress
    int mStopsInARow = 0;
    bool mLogicDropped = false;
    TS50::TString mHoveredSector;
    std::vector<TS50::TVec2> mTipTargets;
    std::vector<SceneTimer> mTimers;  // in start order
    std::uint64_t mNextTimerSerial = 0;
    bool mStarted = false;      // RunStart has run
    bool mOwnsFolder = false;   // no other live logic of the folder: this one may keep its timers
    bool mKeepsTimers = false;  // from the end of the start to the end of the teardown

    TS50::TString mDir;
    LevelImages& mImages;
    GameItems* mItems;
    TS50::TPrefsDB& mPrefs;
    SavedNames mSavedValues{SceneAdd::kSavedValues, "logicScript_"};
    std::unique_ptr<FlyingItems> mFlying;  // only with items
    std::unique_ptr<LevelTips> mTips;
    std::unique_ptr<SceneScript> mSceneScript;  // null for a scene in Lua form
    SceneApi mLuaApi;                           // what the scene's Lua globals call
    std::unique_ptr<TS50::TScript> mScript;
    TS50::TLuaBindings mBindings;  // declared after the script: unbound before its state closes
    TS50::TString mLogicFile;
    std::set<std::string> mSharedScriptsRun;        // shared scene scripts run (or tried) in the state
    std::shared_ptr<TS50::TScriptCode> mLogicCode;  // empty for a compiled scene or a missing or broken file
};

}  // namespace Brassmoor
