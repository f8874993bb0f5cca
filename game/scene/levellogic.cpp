/*
 * Runs the logic of one scene, either a SceneScript object or the folder's "start.lua" and
 * "logic.lua". RunStart runs the start once; after that, pointer events and hint searches put
 * their point and mode into the members and call Run. During that run the logic asks the logic...
 * functions, which answer from the stored event and leave hover and tip results in members for the
 * caller to pick up. Timers call back into the scene by name and are written to the player's
 * preferences, one text for all folders, so that a later visit can restart them. Finish ends
 * flights and fires the remaining timers before the folder is given up.
 */
#include "game/scene/levellogic.h"

#include <algorithm>
#include <luajit-2.1/lua.hpp>
#include <set>
#include <string>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/prefs/prefsdb.h"
#include "core/script/luabudget.h"
#include "core/script/script.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "game/scene/leveltips.h"
#include "game/scene/scenescript.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;

namespace {

// The rope world takes these steps in one go during RunStart, so the ropes have already swung for
// 100 steps when they are first drawn.
constexpr int kRopeSettleSteps = 100;
const TS50::TVec2 kFlyerHome(512.0f, 400.0f);
constexpr float kFlyerRadius = 250.0f;

// The folders whose live logic keeps their timers (main thread only).
std::set<std::string>& FoldersKeepingTimers() {
    // A function-local static is made on first use, so it does not depend on the initialisation
    // order of other files. RunStart inserts a folder and Finish erases it.
    static std::set<std::string> folders;
    return folders;
}

// A text of a kept timer entry: the separators, "%" and control bytes as %XX.
std::string EscapeKept(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Without the cast, a signed char above 0x7F would be negative: it would pass the test for
        // control bytes and index kHex out of range. As it is, such bytes are copied unchanged.
        // "a:b%" becomes "a%3Ab%25".
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '%' || c == ':' || c == ';') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The digit's value from 0 to 15, or -1 for any other character. Small letters are accepted too,
// although EscapeKept writes capitals.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False for a broken %XX or a zero byte.
bool UnescapeKept(const std::string& text, std::string* out) {
    // Collected apart from the result, so that *out keeps its old value when the text turns out to
    // be broken.
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        // Both digits must exist: "%3A" has size 3 and passes at i = 0, while "%3" has size 2 and
        // is refused.
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        // A zero byte is refused because the name later passes through c_str(), which would cut it
        // off there.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        // For "%3A" this gives 3 * 16 + 10 = 58, the code of ":". The loop's own increment passes
        // the "%", the step below the two digits.
        plain += static_cast<char>(high * 16 + low);
        i += 2;
    }
    *out = std::move(plain);
    return true;
}

// Runs a Lua scene's logic chunk (its one argument) in a hint search: the globals the chunk sets land in a table of
// its own. The actions are held by the scene API itself (SceneApi), under whatever name the scene calls them.
constexpr const char* kHeldRun = R"lua(
return function(chunk)
  setfenv(chunk, setmetatable({}, { __index = _G }))
  chunk()
end
)lua";

}  // namespace

// Only references and pointers to images, items and prefs are kept, and the destructor still uses
// them, so they must outlive this object. The scene script's pointers are filled in before
// RunStart can call its Start. With any StartWhen other than kNow, nothing of the scene runs until
// the owner calls RunStart.
LevelLogic::LevelLogic(const TString& dir, LevelImages& images, LevelHost* host, GameItems* items,
                       TS50::TPrefsDB& prefs, std::unique_ptr<SceneScript> script, StartWhen when)
    : mDir(dir), mImages(images), mItems(items), mPrefs(prefs), mSceneScript(std::move(script)) {
    if (mItems) {
        mFlying = std::make_unique<FlyingItems>(*mItems);
        mItems->sceneBounds = &mImages.GetBounds();
    }
    mTips = std::make_unique<LevelTips>(mPrefs);
    if (mSceneScript) {
        mSceneScript->logic = this;
        mSceneScript->images = &mImages;
        mSceneScript->items = mItems;
        mSceneScript->host = host;
    }
    mScript = std::make_unique<TS50::TScript>();
    mLogicFile = mDir + "/logic.lua";
    BindSceneApi(host);
    if (when == StartWhen::kNow) RunStart();
}

void LevelLogic::RunStart() {
    // The flag is set before any script runs, so a repeated call, even one made from within the
    // start, does nothing.
    if (mStarted) return;
    mStarted = true;
    // The kept timers are read before the start, whose own timers would replace them.
    mOwnsFolder = FoldersKeepingTimers().insert(mDir.CStr()).second;
    // Stays empty when another live logic already holds this folder. Such a second logic neither
    // restores nor writes timers, so the two cannot overwrite each other's entries.
    std::vector<KeptTimer> kept;
    if (mOwnsFolder) kept = ReadKeptTimers(true);
    if (mSceneScript) {
        mSceneScript->Start();
    } else {
        const TString startFile = mDir + "/start.lua";
        if (!TS50::FileExists(startFile)) {
            DebugOut(TString::Format("LevelLogic: the scene has no \"%s\"", startFile));
        } else if (!mScript->RunScript(startFile) && !TS50::TLuaBudget::WasStopped(mScript->GetOwnLuaState())) {
            // A start its budget stopped has its line already.
            DebugOut(TString::Format("LevelLogic: \"%s\" failed", startFile));
        }
    }
    // Has to follow the start: it compares the kept timers with those the start has just added to
    // mTimers, and only then turns keeping on.
    if (mOwnsFolder) RestoreKeptTimers(kept);

    mTips->AddFlyer(kFlyerHome, kFlyerRadius);
    mTips->AddFlyer(kFlyerHome, kFlyerRadius);
    if (mImages.ropes) {
        for (int i = 0; i < kRopeSettleSteps; ++i) mImages.ropes->Step();
    }

    // The start may have left event state behind. Clearing it makes the first run below look like
    // a pointer resting at (0, 0) without a click.
    mClick = false;
    mTipMode = false;
    mHoverKind = kHoverNone;
    mEventPoint[0] = mEventPoint[1] = 0;
    // A SceneScript has no logic file to compile and gets no opening run here; its RunLogic is
    // first called by a later event or hint search.
    if (mSceneScript) return;

    if (!TS50::FileExists(mLogicFile)) {
        DebugOut(TString::Format("LevelLogic: the scene has no \"%s\"", mLogicFile));
        return;
    }
    TString error;
    // Compiled once and held; each Run loads this code again instead of reading the file.
    mLogicCode = TS50::LoadScriptCode(mLogicFile, mScript->GetPackagePath(), &error);
    if (!mLogicCode) {
        DebugOut(TString::Format("LevelLogic: cannot compile \"%s\": %s", mLogicFile, error));
        return;
    }
    // The opening run lets conditions in the logic take effect before the first pointer event.
    Run();
}

// An owner may have called Finish already. Keeping is off by then and the folder no longer owned,
// so the repeat leaves the kept text alone and does not erase a claim that the folder's next logic
// has made meanwhile.
LevelLogic::~LevelLogic() {
    Finish();
    // A scene changing to itself has its next logic's bounds there by now.
    if (mItems && mItems->sceneBounds == &mImages.GetBounds()) mItems->sceneBounds = nullptr;
}

void LevelLogic::Finish() {
    // Set before the timers fire, since their callbacks may still call actionImageToItem, which
    // must then count the item at once instead of starting a flight.
    mTearingDown = true;
    if (mFlying) mFlying->FinishAll();
    FireTimersAtTeardown();
    // mTimers is empty by now, so this removes the folder's entries from the kept text and leaves
    // those of other folders.
    KeepTimers();
    // A torn-down logic starts no more timers: the folder is free for the next visit's logic.
    mKeepsTimers = false;
    if (mOwnsFolder) FoldersKeepingTimers().erase(mDir.CStr());
    mOwnsFolder = false;
}

void LevelLogic::FireTimersAtTeardown() {
    // Scene chains start a timer from a timer's callback, so those fire too, in the order they were started.
    for (int round = 0; !mTimers.empty(); ++round) {
        if (round == kTeardownTimerRounds) {
            DebugOut(
                TString::Format("LevelLogic: \"%s\" still starts timers after %d rounds of its teardown; %d "
                                "left unfired",
                                mDir, kTeardownTimerRounds, static_cast<int>(mTimers.size())));
            mTimers.clear();
            return;
        }
        // The callbacks may append to mTimers, so the walk goes over a list of its own. If "a"
        // starts "b", round 0 fires "a", round 1 fires "b" and round 2 finds nothing left.
        // Durations play no part here.
        std::vector<SceneTimer> pending;
        pending.swap(mTimers);
        for (const SceneTimer& timer : pending) TimerFinished(timer.name);
    }
}

// One pass of the scene's logic over the current event state. It returns nothing: callers set the
// mode and the point before it and read the hover, tip or held-action members after it.
void LevelLogic::Run() {
    const RunScope scope(mRunDepth);
    if (mSceneScript) {
        mSceneScript->RunLogic();
        return;
    }
    if (!mLogicCode || mLogicDropped) return;
    lua_State* s = mScript->GetLuaState();
    const int top = lua_gettop(s);
    const TString code = mLogicCode->GetCode();
    const TString chunkName = TString("@") + mLogicFile;
    const TS50::TLuaBudget* budget = TS50::TLuaBudget::Of(mScript->GetOwnLuaState());
    // Compared with the count after the run, this tells whether the budget stopped this very run.
    const std::int64_t stops = budget ? budget->GetStopCount() : 0;
    // Mode "b" accepts only precompiled code and refuses source text. The size is passed because
    // such code may contain zero bytes, and the "@" makes Lua report the chunk by its file name.
    if (luaL_loadbufferx(s, code.CStr(), static_cast<size_t>(mLogicCode->GetSize()), chunkName.CStr(), "b") != 0) {
        DebugOut(TString::Format("LevelLogic: cannot load \"%s\": %s", mLogicFile, TS50::LuaToString(s, -1)));
    } else if (!mHoldActions) {
        mScript->RunFunction(0, 0);
    } else if (PushHeldRun(s)) {
        // The stack holds the chunk with the wrapper above it; the insert swaps them, so that the
        // wrapper is called with the chunk as its argument.
        lua_insert(s, -2);
        mScript->RunFunction(1, 0);
    }
    // Drops whatever the run left, be it an error message or a chunk that was never called.
    lua_settop(s, top);
    if (!budget) return;
    // A run that was not stopped sets the count back: stopped, stopped, finished gives 1, 2, 0.
    // Only an unbroken series drops the logic, and even then timer and minigame callbacks still
    // reach the scene.
    mStopsInARow = budget->GetStopCount() != stops ? mStopsInARow + 1 : 0;
    if (mStopsInARow < kMostStopsInARow) return;
    mLogicDropped = true;
    DebugOut(TString::Format("LevelLogic: \"%s\" was stopped %d runs in a row; the scene's logic runs no more",
                             mLogicFile, kMostStopsInARow));
}

// Pushes the wrapper function and answers true, or pushes nothing and answers false. mHeldRunRef
// is 0 before the first use, positive once the wrapper is in the registry, and -1 after a failure,
// which is therefore logged once and not tried again.
bool LevelLogic::PushHeldRun(lua_State* s) {
    if (mHeldRunRef == 0) {
        TS50::TLuaRun run(s);
        if (luaL_loadstring(s, kHeldRun) != 0 || lua_pcall(s, 0, 1, 0) != 0 || !lua_isfunction(s, -1)) {
            DebugOut(TString::Format("LevelLogic: cannot make the hint search: %s", TS50::LuaToString(s, -1)));
            // One pop fits every failure: an error message or a result that is no function,
            // whichever lies on top.
            lua_pop(s, 1);
            mHeldRunRef = -1;
            return false;
        }
        mHeldRunRef = luaL_ref(s, LUA_REGISTRYINDEX);
    }
    if (mHeldRunRef < 0) return false;
    lua_rawgeti(s, LUA_REGISTRYINDEX, mHeldRunRef);
    return true;
}

// A click ends a showing tip first. One that the tips take for themselves never reaches the
// scene's logic; either way the answer is true.
bool LevelLogic::OnClick(const int point[2]) {
    if (mTips->showing) mTips->EndTip();
    if (mTips->OnClick(point)) return true;
    mClick = true;
    mHoverKind = kHoverNone;
    mEventPoint[0] = point[0];
    mEventPoint[1] = point[1];
    Run();
    return true;
}

// Runs the logic as if the point had been clicked, but with its actions held, and returns the
// names of the actions held. The logic's questions overwrite the hover members during the run, so
// these are saved with the event and put back afterwards; the player's real hover and click state
// is unchanged.
std::vector<const char*> LevelLogic::TryClick(const int point[2]) {
    const int hoverKind = mHoverKind;
    const TString hoverSector = mHoverSector, hoveredSector = mHoveredSector;
    const int eventPoint[2] = {mEventPoint[0], mEventPoint[1]};
    const bool click = mClick;
    mClick = true;
    mEventPoint[0] = point[0];
    mEventPoint[1] = point[1];
    mHoldActions = true;
    mTryingClick = true;
    Run();
    mTryingClick = false;
    mHoldActions = false;
    std::vector<const char*> held;
    // The swap also empties the member, so the next try does not report this one's actions again.
    held.swap(mHeldActions);
    mClick = click;
    mEventPoint[0] = eventPoint[0];
    mEventPoint[1] = eventPoint[1];
    mHoverKind = hoverKind;
    mHoverSector = hoverSector;
    mHoveredSector = hoveredSector;
    return held;
}

// The hover results are cleared before the run, which sets them anew for the sectors under the
// pointer. Where sectors overlap, the last one the logic asks about wins.
bool LevelLogic::OnMouseMove(const int point[2]) {
    mClick = false;
    mHoverKind = kHoverNone;
    mEventPoint[0] = point[0];
    mEventPoint[1] = point[1];
    mHoveredSector = TString();
    Run();
    return true;
}

// Finds the first visible picture that the logic asks about, in the order of its questions; target
// is left as it was when there is none. With hold the run's actions are held back; without it,
// actions the logic takes outside its click conditions really happen.
bool LevelLogic::FindTip(TS50::TVec2& target, bool hold) {
    // In tip mode the logic's clicks all answer false, so a run only collects the shown pictures it asks about.
    mTipMode = true;
    mHoldActions = hold;
    Run();
    mHoldActions = false;
    mTipMode = false;
    const bool found = !mTipTargets.empty();
    if (found) target = mTipTargets.front();
    // Emptied for the next search, which would otherwise find this one's first picture again.
    mTipTargets.clear();
    return found;
}

bool LevelLogic::PeekTip(TS50::TVec2& target) { return FindTip(target, true); }

void LevelLogic::DoTip() {
    TS50::TVec2 target;
    // Without a target the count is not reset, so a search that finds nothing costs the player no
    // tip.
    if (!FindTip(target, false)) return;
    mTips->ShowTip(target);
    mTips->count = 0;
    mTips->RefreshMeter();
}

void LevelLogic::MinigameFinished(const TString& name) {
    const RunScope scope(mRunDepth);
    if (mSceneScript) {
        mSceneScript->MinigameFinished(name);
    } else {
        CallSceneFunction("minigameFinished", name);
    }
}

void LevelLogic::TimerFinished(const TString& name) {
    const RunScope scope(mRunDepth);
    if (mSceneScript) {
        mSceneScript->TimerFinished(name);
    } else {
        CallSceneFunction("timerFinished", name);
    }
}

void LevelLogic::CallSceneFunction(const char* function, const TString& name) {
    // The name goes in as a value, never as code text, so no name can change what runs.
    lua_State* s = mScript->GetLuaState();
    const int top = lua_gettop(s);
    // Raw: a metamethod of the script's on its globals would raise here outside any protected call.
    TS50::LuaRawGetGlobal(s, function);
    // A scene that does not define the function, or has another kind of value under that name,
    // ignores the event.
    if (lua_isfunction(s, -1)) {
        TS50::LuaPushString(s, name);
        mScript->RunFunction(1, 0);
    }
    lua_settop(s, top);
}

void LevelLogic::UpdateTimers() {
    // Only the timers pending when the walk began: one restarted from its own callback, even with 0 ms, waits for
    // the next walk instead of firing forever.
    const std::uint64_t limit = mNextTimerSerial;
    std::size_t i = 0;
    // AddTimer appends with rising serials, so the walk can end at the first timer from the limit
    // on. With timers 3 and 4 pending the limit is 5; a timer started by the callback of 3 gets
    // serial 5 and is left alone.
    while (i < mTimers.size() && mTimers[i].serial < limit) {
        if (mTimers[i].clock->GetTime() < mTimers[i].duration) {
            ++i;
            continue;
        }
        // The name is copied and the timer erased before the callback, which may append to mTimers
        // and move its elements. The index stays put, as the next timer has slipped into this
        // place.
        const TString name = mTimers[i].name;
        mTimers.erase(mTimers.begin() + static_cast<std::ptrdiff_t>(i));
        // Written before the callback runs, so the kept text no longer holds a timer that has
        // fired.
        KeepTimers();
        TimerFinished(name);
    }
}

std::vector<TString> LevelLogic::GetTimerNames() const {
    std::vector<TString> names;
    for (const SceneTimer& timer : mTimers) names.push_back(timer.name);
    return names;
}

// The sector is tested again because it may have been disabled since the run that set the hover;
// the stored kind alone would then show an icon for a sector that no longer reacts.
int LevelLogic::GetHoverKind() const {
    if (mHoverKind == kHoverNone || mImages.IsPointInSector(mEventPoint[0], mEventPoint[1], mHoverSector))
        return mHoverKind;
    return kHoverNone;
}

const char* LevelLogic::HoverIcon(int kind) {
    switch (kind) {
        case kHoverSector:
            return "qen/gear";
        case kHoverSectorItem:
            return "qen/gear_item";
        default:
            return nullptr;
    }
}

// ---- The scene API's logic part ----

bool LevelLogic::logicDebugClick(const TString&) { return false; }

// Answers true only in a click run, but marks the sector as hovered in a move run too; that is how
// a pointer move finds its icon. While an item is selected the sector gives neither click nor
// hover.
bool LevelLogic::logicSectorClick(const TString& sector) {
    if (mTipMode) return false;
    if (!mItems || mItems->HasSelectedItem()) return false;
    if (!mImages.IsPointInSector(mEventPoint[0], mEventPoint[1], sector)) return false;
    mHoverKind = kHoverSector;
    mHoverSector = sector;
    mHoveredSector = sector;
    return mClick;
}

bool LevelLogic::logicSectorItemClick(const TString& sector, const TString& item) {
    if (mTipMode) return false;
    if (!mImages.IsPointInSector(mEventPoint[0], mEventPoint[1], sector)) return false;
    const TString selected = mItems ? mItems->GetSelectedItem() : TString();
    // With the wanted item in hand the sector reacts to a click and sets no hover. With another
    // selection it never answers true, and the hover shows that an item is needed here.
    if (selected == item) return mClick;
    mHoverKind = kHoverSectorItem;
    mHoverSector = sector;
    return false;
}

// Unlike the two questions above, it disregards the selected item and leaves no hover.
bool LevelLogic::logicSectorAnyClick(const TString& sector) {
    if (mTipMode || !mClick) return false;
    return mImages.IsPointInSector(mEventPoint[0], mEventPoint[1], sector);
}

bool LevelLogic::logicImageClick(const TString& image) {
    if (mTipMode) {
        // LookupImage is used so that a name without a picture writes no log line at each hint
        // search. Hidden pictures are passed over, as there is nothing to point at.
        const LevelImages::Image* picture = mImages.LookupImage(image);
        if (picture && picture->visible) mTipTargets.push_back(picture->pos);
        return false;
    }
    if (!mClick) return false;
    if (!mItems || mItems->HasSelectedItem()) return false;
    return mImages.HitTestImage(image, mEventPoint[0], mEventPoint[1], true);
}

void LevelLogic::actionImageToItem(const TString& image, const TString& item) {
    LevelImages::Image* picture = mImages.FindImage(image);
    if (!picture) return;
    // The picture is hidden and its flag stored before the item is given, so the scene does not
    // offer it again when rebuilt. The record stays in the set, so the pointer remains usable for
    // the flight below. Without items the command ends up only hiding the picture.
    mImages.actionImageShow(image, false);
    if (!mItems) return;
    // Teardown has ended the flights already; a late one would never be drawn, so the count shows at once. So it does
    // past the scene's bound of flights.
    if (mTearingDown || !mFlying || !mImages.GetBounds().Room(SceneAdd::kItemFlights, mFlying->GetFlights().size())) {
        mItems->actionItemAdd(item);
        return;
    }
    mFlying->Add(item, picture->texture, picture->pos);
}

int LevelLogic::actionGetGlobal(const TString& name) {
    // A value that was never stored for the current player reads as 0.
    return mPrefs.GetInt(TString("logicScript_") + name, 0, TS50::TPrefsDB::kCurrentUser);
}

void LevelLogic::actionSetGlobal(const TString& name, int value) {
    const TString key = TString("logicScript_") + name;
    // When there is no room for the key, the value stored before, if there is one, stays as it is.
    if (!mSavedValues.Room(mImages.GetBounds(), mPrefs, key)) return;
    mPrefs.SetInt(key, value, TS50::TPrefsDB::kCurrentUser, false);
}

// Starting a name that is already running adds a second timer, and both call back. A name that is
// too long, or a timer past the bound, is not started.
void LevelLogic::actionTimer(const TString& name, int ms) {
    SceneBounds& bounds = mImages.GetBounds();
    if (!bounds.Fits(SceneAdd::kNamedBytes, name) || !bounds.Room(SceneAdd::kTimers, mTimers.size())) return;
    AddTimer(name, ms);
    KeepTimers();
}

// Checks no bounds itself; RestoreKeptTimers uses it with a limit of its own. The clock starts
// here, so the whole duration lies ahead, for a restored timer too.
void LevelLogic::AddTimer(const TString& name, int ms) {
    SceneTimer timer;
    timer.clock = TS50::MakeClock();
    timer.clock->Start();
    timer.name = name;
    timer.duration = ms;
    timer.serial = mNextTimerSerial++;
    mTimers.push_back(std::move(timer));
}

// The text is a list of folder:milliseconds:name entries separated by ";", such as
// "levels/11:1500:door;levels/12:300:bell". Each entry is judged by itself, so a damaged one is
// dropped without losing its neighbours.
std::vector<LevelLogic::KeptTimer> LevelLogic::ReadKeptTimers(bool logDamage) {
    const std::string text = mPrefs.GetString(kTimersKey, "", TS50::TPrefsDB::kCurrentUser).CStr();
    std::vector<KeptTimer> kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        const std::size_t first = entry.find(':');
        // Without a first colon this stays npos as well, so a single test below covers both and no
        // substr is given a bad position.
        const std::size_t second = first == std::string::npos ? first : entry.find(':', first + 1);
        KeptTimer timer;
        bool sound = second != std::string::npos && UnescapeKept(entry.substr(0, first), &timer.dir) &&
                     UnescapeKept(entry.substr(second + 1), &timer.name);
        const std::string ms = sound ? entry.substr(first + 1, second - first - 1) : std::string();
        // Nine digits reach at most 999999999, which fits a 32-bit int, so std::stoi cannot throw.
        // A minus sign fails the digit test.
        sound = sound && !ms.empty() && ms.size() <= 9 &&
                std::all_of(ms.begin(), ms.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (sound) timer.duration = std::stoi(ms);
        if (!sound || timer.duration > kLongestKeptTimerMs) {
            if (logDamage) {
                DebugOut(TString::Format("LevelLogic: a kept scene timer is damaged and dropped: \"%s\"",
                                         TS50::EscapeForLog(entry.data(), entry.size())));
            }
            continue;
        }
        kept.push_back(std::move(timer));
    }
    return kept;
}

void LevelLogic::RestoreKeptTimers(const std::vector<KeptTimer>& kept) {
    // The start may have started some of them itself, from the values that were kept with them.
    std::multiset<std::string> started;
    for (const SceneTimer& timer : mTimers) started.insert(timer.name.CStr());
    int restored = 0;
    for (const KeptTimer& timer : kept) {
        if (timer.dir != mDir.CStr()) continue;
        const auto same = started.find(timer.name);
        if (same != started.end()) {
            // Erased by iterator, since erasing by value would remove all timers of that name. If
            // "door" was kept twice and the start has started it once, the second kept one is
            // still restored.
            started.erase(same);
            continue;
        }
        if (restored == kMostKeptTimers) {
            DebugOut(TString::Format("LevelLogic: \"%s\" keeps more than %d timers; the rest are dropped", mDir,
                                     kMostKeptTimers));
            break;
        }
        AddTimer(TString(timer.name.c_str()), timer.duration);
        ++restored;
    }
    // Keeping must be on before the call below, which does nothing otherwise. That call rewrites
    // the text at once to match the timers now running.
    mKeepsTimers = true;
    KeepTimers();
}

// Rewrites the whole text: first the entries of other folders as read back, then this scene's
// running timers. Full durations are written, not the time left, so a restored timer waits its
// whole time again.
void LevelLogic::KeepTimers() {
    if (!mKeepsTimers) return;
    const std::string dir = mDir.CStr();
    std::string text;
    const auto add = [&text](const std::string& folder, int ms, const std::string& name) {
        if (!text.empty()) text += ';';
        text += EscapeKept(folder) + ":" + std::to_string(ms) + ":" + EscapeKept(name);
    };
    // Damage was logged when a scene read them; the write drops it.
    for (const KeptTimer& timer : ReadKeptTimers(false))
        if (timer.dir != dir) add(timer.dir, timer.duration, timer.name);
    // The clamp keeps each written duration readable: a negative one would have a minus sign and
    // an overlong one would exceed the limit, and ReadKeptTimers would drop either as damaged.
    for (const SceneTimer& timer : mTimers)
        add(dir, std::clamp(timer.duration, 0, kLongestKeptTimerMs), timer.name.CStr());
    // An unchanged text is not written again.
    if (text != mPrefs.GetString(kTimersKey, "", TS50::TPrefsDB::kCurrentUser).CStr())
        mPrefs.SetString(kTimersKey, TString(text.c_str()), TS50::TPrefsDB::kCurrentUser, false);
}

// Accepts the call and does nothing, so scripts that use it still run.
void LevelLogic::actionMsg(const TString&) {}

void LevelLogic::actionTipAdd(float x, float y, float radius) {
    // A flyer past the scene's bound is not added; those already there stay.
    if (!mImages.GetBounds().Room(SceneAdd::kTipFlyers, mTips->flyers.size())) return;
    mTips->AddFlyer(TS50::TVec2(x, y), radius);
}

void LevelLogic::actionSound(const TString& name) { PlayGameSound(name.CStr()); }

}  // namespace Brassmoor
