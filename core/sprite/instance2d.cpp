/*
 * Plays a timeline of keyframes against a clock, in whole milliseconds. Update turns the time
 * since mLastUpdate into steps; RunSteps calls Step until a keyframe takes time, and mRemaining
 * holds that time as a negative number that counts up to zero. Lua keyframes leave their commands
 * in the table thisAnim, which RunLua reads once the code has run. A switch of timeline sets
 * markers of -1 that make Update start the new timeline. The Lua helpers must be installed in the
 * script before keyframes call them.
 */
#include "core/sprite/instance2d.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>

#include "core/base/debuglog.h"
#include "core/script/luabudget.h"
#include "core/script/luahandle.h"
#include "core/script/script.h"

namespace TS50 {

namespace {

TAnimationScriptSource& ScriptSource() {
    static TAnimationScriptSource source;
    return source;
}

TScript* AnimationScript() {
    const TAnimationScriptSource& source = ScriptSource();
    return source ? source() : nullptr;
}

// Gosub pushes thisAnim.current, the calling timeline and keyframe index, and Returnsub resumes
// one past it. Called from keyframe 4 it pushes kf = 4, and the return switches to the caller's
// timeline with jumpto 5. Running this text again keeps an existing gAnimData.
const char kAnimationLua[] = R"(
gAnimData = gAnimData or {}
kTimePause, kTimeDefault = -1, -2
function GotoFrame(keyframe) thisAnim.jumpto = keyframe end
function GotoTimeline(timeline, keyframe)
  thisAnim.switchtotimeline = timeline
  if keyframe ~= nil then thisAnim.jumpto = keyframe end
end
function Gosub(timeline, keyframe)
  thisAnim.stack = thisAnim.stack or {}
  table.insert(thisAnim.stack, thisAnim.current)
  thisAnim.switchtotimeline = timeline
  if keyframe ~= nil then thisAnim.jumpto = keyframe end
end
function Returnsub()
  local stack = thisAnim.stack
  if stack == nil or #stack == 0 then
    _ALERT("Error! Animation stack empty, but Returnsub() was called!")
    return
  end
  local caller = table.remove(stack)
  thisAnim.switchtotimeline = caller.a
  thisAnim.jumpto = caller.kf + 1
end
)";

// Looks through at most eight objects, so proxies that lead back to themselves end in null rather
// than an endless loop.
std::shared_ptr<T2dAnimation> AsTimeline(TAnimationPtr animation) {
    // Proxies answer kind-of questions for what they stand for, so the cast is checked on the object itself.
    for (int depth = 0; animation && depth < 8; ++depth) {
        if (auto timeline = std::dynamic_pointer_cast<T2dAnimation>(animation)) return timeline;
        animation = animation->GetRealAnimation();
    }
    return nullptr;
}

// The Lua keyframes stopped by their budget or failed, by timeline and code, kept in the registry of the script they
// run in (and gone with it). Every instance that plays one runs it as a keyframe without commands from then on: a
// runaway keyframe would otherwise cost its whole budget on every pass, and again for every sprite that plays the
// timeline.
constexpr char kDroppedKeyFrames[] = "TS50.DroppedKeyFrames";

bool IsKeyFrameDropped(lua_State* L, const std::string& key) {
    TLuaStackGuard guard(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kDroppedKeyFrames);
    if (!lua_istable(L, -1)) return false;
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    return lua_toboolean(L, -1) != 0;
}

void DropKeyFrame(lua_State* L, const std::string& key) {
    TLuaStackGuard guard(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kDroppedKeyFrames);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kDroppedKeyFrames);
    }
    lua_pushlstring(L, key.data(), key.size());
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
}

const T2dKeyFrame& DefaultKeyFrame() {
    static const T2dKeyFrame pause;
    return pause;
}

// Reads and clears a field of the table on top of the stack.
TString TakeString(lua_State* L, const char* field) {
    LuaRawGetField(L, -1, field);
    // lua_isstring also accepts numbers, so GotoFrame(5) arrives as the text 5.
    TString value = lua_isstring(L, -1) ? LuaToString(L, -1) : TString();
    lua_pop(L, 1);
    if (value.IsNotEmpty()) {
        // The table lives on between keyframes; a command left in it would be carried out again by
        // the next Lua keyframe.
        lua_pushnil(L);
        LuaRawSetField(L, -2, field);
    }
    return value;
}

// What TakeNumber answers for a field that holds no number.
constexpr double kUnset = -100.0;

double TakeNumber(lua_State* L, const char* field) {
    LuaRawGetField(L, -1, field);
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : kUnset;
    lua_pop(L, 1);
    // A field holding exactly -100 reads as unset. The script's kTimePause and kTimeDefault, -1
    // and -2, stay clear of it.
    if (value != kUnset) {
        lua_pushnil(L);
        LuaRawSetField(L, -2, field);
    }
    return value;
}

}  // namespace

void SetAnimationScriptSource(TAnimationScriptSource source) { ScriptSource() = std::move(source); }

bool InstallAnimationLua(TScript& script) { return script.DoLuaString(kAnimationLua); }

std::shared_ptr<T2dAnimationInstance> T2dAnimationInstance::Create(const TAnimationPtr& animation,
                                                                   const TClockPtr& clock) {
    return std::make_shared<T2dAnimationInstance>(animation, clock);
}

T2dAnimationInstance::T2dAnimationInstance(const TAnimationPtr& animation, const TClockPtr& clock)
    : TAnimationInstance(animation, clock), mTimeline(AsTimeline(animation)) {
    mLastUpdate = static_cast<std::int32_t>(GetElapsed() * 1000.0f);
    char key[2 + 2 * sizeof(std::uintptr_t) + 1];
    // The address is unique among living instances, which makes it a key in gAnimData. With 8-byte
    // pointers it is 0x and 16 digits.
    std::snprintf(key, sizeof key, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof(std::uintptr_t)),
                  reinterpret_cast<std::uintptr_t>(this));
    mLuaKey = key;
}

T2dAnimationInstance::~T2dAnimationInstance() {
    if (!mLuaDataMade) return;
    TScript* script = AnimationScript();
    if (!script) return;
    lua_State* L = script->GetLuaState();
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "gAnimData");
    if (!lua_istable(L, -1)) return;
    lua_pushnil(L);
    LuaRawSetField(L, -2, mLuaKey.CStr());
}

const T2dKeyFrame& T2dAnimationInstance::KeyFrame(std::int32_t index) const {
    if (!mTimeline || index < 0 || index >= KeyFrameCount()) return DefaultKeyFrame();
    return mTimeline->GetKeyFrames()[static_cast<std::size_t>(index)];
}

std::int32_t T2dAnimationInstance::KeyFrameCount() const {
    return mTimeline ? static_cast<std::int32_t>(mTimeline->GetKeyFrames().size()) : 0;
}

std::int32_t T2dAnimationInstance::KeyFrameDuration(const T2dKeyFrame& keyFrame) const {
    if (mTimeline) return mTimeline->KeyFrameDuration(keyFrame, mDefaultFrameTime);
    return keyFrame.time == kKeyFramePause ? 0 : keyFrame.time;
}

// One past the last keyframe ends playback on the last one: with 5 keyframes, index 5 becomes 4
// and mActive goes false. Other indexes pass unchanged, among them the -1 of a fresh switch.
bool T2dAnimationInstance::CheckEnd() {
    if (mKeyFrameIndex != KeyFrameCount()) return false;
    mKeyFrameIndex = KeyFrameCount() - 1;
    mActive = false;
    return true;
}

// Runs the current keyframe. A result of 0 means go on at mKeyFrameIndex at once; anything else
// ends the run and is the time in milliseconds the keyframe lasts, with 1 also standing for a
// pause, a switch or the end.
std::int32_t T2dAnimationInstance::Step() {
    const T2dKeyFrame& keyFrame = KeyFrame(mKeyFrameIndex);
    switch (keyFrame.kind) {
        case T2dKeyFrame::kFrame:
        case T2dKeyFrame::kWait: {
            if (keyFrame.kind == T2dKeyFrame::kFrame) mTextureFrame = keyFrame.frame;
            if (keyFrame.time == kKeyFramePause) {
                Pause(true);
                return 1;
            }
            const std::int32_t d = KeyFrameDuration(keyFrame);
            return d != 0 ? d : 1;
        }
        case T2dKeyFrame::kJumpTo: {
            mKeyFrameIndex = keyFrame.argument.ToInt();
            if (mKeyFrameIndex < 0 || mKeyFrameIndex >= KeyFrameCount()) {
                DebugOut(TString::Format(
                    "Animation failure: Timeline %s has a jumpto command that references an illegal keyframe %d",
                    mTimeline ? mTimeline->GetName() : TString(), mKeyFrameIndex));
                mKeyFrameIndex = 0;
            }
            return CheckEnd() ? 1 : 0;
        }
        case T2dKeyFrame::kSwitch: {
            // Copied, because the switch can release the timeline that owns the keyframe.
            const TString target = keyFrame.argument;
            if (SwitchToTimeline(target)) return 1;
            DebugOut(TString::Format("Animation switch-to command has invalid target animation %s", target));
            ++mKeyFrameIndex;
            return CheckEnd() ? 1 : 0;
        }
        case T2dKeyFrame::kLua:
            return RunLua(keyFrame);
        default:
            ++mKeyFrameIndex;
            return CheckEnd() ? 1 : 0;
    }
}

// mInstantSteps lives across calls, because a switch returns to the caller before the new timeline
// runs. It goes back to 0 when a keyframe takes time, so two timelines that only switch to each
// other are still caught.
std::int32_t T2dAnimationInstance::RunSteps() {
    for (;;) {
        const bool switchedBefore = mSwitched;
        const std::int32_t r = Step();
        // A switch ends the run like a wait does, but takes no time: a ring of switches is a cycle too.
        if (r != 0 && !(mSwitched && !switchedBefore)) {
            mInstantSteps = 0;
            return r;
        }
        if (++mInstantSteps > kMaxInstantSteps) {
            DebugOut(
                TString::Format("Animation failure: timeline %s runs its keyframes in a cycle without waiting; "
                                "playback stopped",
                                mTimeline ? mTimeline->GetName() : TString()));
            mActive = false;
            mSwitched = false;
            mInstantSteps = 0;
            return 1;
        }
        if (r != 0) return r;
    }
}

void T2dAnimationInstance::Update() {
    TAnimationInstance::Update();
    const auto now = static_cast<std::int32_t>(GetElapsed() * 1000.0f);
    if (now == mLastUpdate && mKeyFrameIndex != -1) return;
    while (mActive) {
        if (IsPaused()) return;
        bool switched = false;
        // Either marker starts a timeline. After a switch with a jump the index already names the
        // target keyframe, and only mTextureFrame is still -1.
        if (mKeyFrameIndex == -1 || mTextureFrame == -1) {
            if (mKeyFrameIndex == -1) mKeyFrameIndex = 0;
            mTextureFrame = 0;
            mRemaining = 0;
            mRemaining -= RunSteps();
            switched = mSwitched;
        }
        if (!switched) {
            // After a stall at most 200 ms are played and the rest is dropped: after 5000 ms,
            // frames of 100 ms move on by about two, not fifty.
            std::int32_t delta = std::min(now - mLastUpdate, 200);
            do {
                if (!mActive || mRemaining + delta < 0) {
                    mRemaining += delta;
                    mLastUpdate = now;
                    return;
                }
                // With duration 0 the index stays and the same keyframe is stepped again, which
                // lets such a Lua keyframe return to RunLua after its delay and go on from
                // mResumeIndex.
                if (KeyFrameDuration(KeyFrame(mKeyFrameIndex)) != 0) {
                    ++mKeyFrameIndex;
                    if (CheckEnd()) return;
                }
                // The overshoot carries over. With 100 ms frames and 130 ms passed, mRemaining is
                // -100, delta becomes 30, the next frame sets -100 again, and the loop leaves -70.
                delta += mRemaining;
                mRemaining = 0;
                mRemaining -= RunSteps();
                if (IsPaused()) {
                    mSwitched = false;
                    return;
                }
            } while (!mSwitched);
            // The new timeline starts where the old one stopped, so the time already played is not played again.
            mLastUpdate = now - std::max(delta, 0);
        }
        // Cleared so that the next round sees only a switch made by its own run.
        mSwitched = false;
    }
}

void T2dAnimationInstance::SetAnimation(const TAnimationPtr& animation) {
    mTimeline = AsTimeline(animation);
    TAnimationInstance::SetAnimation(animation);
}

void T2dAnimationInstance::SetClock(const TClockPtr& clock) {
    const float elapsed = GetElapsed();
    TAnimationInstance::SetClock(clock);
    Seek(elapsed);
}

void T2dAnimationInstance::Pause(bool pause) {
    const bool resumes = !pause && IsPaused();
    TAnimationInstance::Pause(pause);
    // Only a pause keyframe is stepped past, since running it again would pause again at once. A
    // pause made during another keyframe resumes with mRemaining as it stood.
    if (!resumes || KeyFrame(mKeyFrameIndex).time != kKeyFramePause) return;
    ++mKeyFrameIndex;
    if (mKeyFrameIndex == KeyFrameCount()) {
        mKeyFrameIndex = KeyFrameCount() - 1;
        mActive = false;
        return;
    }
    mRemaining = -RunSteps();
    // The keyframe after the pause runs from now, for its full time.
    mLastUpdate = static_cast<std::int32_t>(GetElapsed() * 1000.0f);
}

void T2dAnimationInstance::Seek(float seconds) {
    TAnimationInstance::Seek(seconds);
    mActive = true;
    mKeyFrameIndex = 0;
    mRemaining = 0;
    mLastUpdate = static_cast<std::int32_t>(GetElapsed() * 1000.0f);
    if (seconds != 0.0f)
        DebugOut("Tessary doesn't support arbitrary time offsets within a keyframed animation; rewinding.");
}

// Takes the name of a timeline in the current texture, or a texture name with the timeline in
// angle brackets behind it. For texture hero and timeline run the brackets are at 4 and 8, so
// three characters are taken from 5. On failure nothing in the instance changes. A texture from
// the second form waits in mSwitchedTexture for the sprite to take.
bool T2dAnimationInstance::SwitchToTimeline(const TString& name) {
    std::shared_ptr<T2dAnimation> timeline;
    const std::int32_t open = name.FindChar('<');
    if (open < 0) {
        std::shared_ptr<TAnimatedTexture> owner = mTimeline ? mTimeline->GetOwner() : nullptr;
        if (owner) timeline = owner->FindAnimation(name);
    } else {
        // The file name comes from data: it must name a file inside the asset tree.
        std::shared_ptr<TAnimatedTexture> texture =
            TAnimatedTexture::Get(name.Substring(0, open), false, TAssetNameSource::kData);
        const std::int32_t close = name.FindChar('>', TStringFlags(), open);
        if (texture && close > open) {
            timeline = texture->FindAnimation(name.Substring(open + 1, close - open - 1));
            if (timeline) mSwitchedTexture = texture;
        }
    }
    if (!timeline) return false;
    SetAnimation(timeline);
    mKeyFrameIndex = -1;
    mTextureFrame = -1;
    mSwitched = true;
    return true;
}

TScript* T2dAnimationInstance::MakeLuaData() {
    TScript* script = AnimationScript();
    if (!script) return nullptr;
    lua_State* L = script->GetLuaState();
    TLuaStackGuard guard(L);
    // Raw throughout: the keyframes' tables are read and written outside any protected call, where a metamethod of
    // the script's that raised would end the game.
    LuaRawGetGlobal(L, "gAnimData");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        LuaRawSetGlobal(L, "gAnimData");
    }
    if (!mLuaDataMade) {
        lua_newtable(L);
        lua_pushnumber(L, mDefaultFrameTime);
        LuaRawSetField(L, -2, "defaultframetime");
        lua_newtable(L);
        LuaRawSetField(L, -2, "stack");
        LuaRawSetField(L, -2, mLuaKey.CStr());
        mLuaDataMade = true;
    }
    return script;
}

// Runs the keyframe's code, then turns the fields it left in thisAnim into a next index and a
// waiting time. They are applied in a fixed order, default time, switch, jump, delay, texture
// frame, because later ones build on earlier ones.
std::int32_t T2dAnimationInstance::RunLua(const T2dKeyFrame& keyFrame) {
    if (mDelayed) {
        mDelayed = false;
        mKeyFrameIndex = mResumeIndex;
        return Step();
    }
    std::int32_t next = mKeyFrameIndex + 1;
    std::int32_t result = 0;
    const TString code = keyFrame.argument;  // the keyframe may go with a timeline switch
    TScript* script = MakeLuaData();
    if (!script) {
        static bool told = false;
        if (!std::exchange(told, true))
            DebugOut("Animation Lua keyframes run without commands: there is no window script to run them in");
        mKeyFrameIndex = next;
        return CheckEnd() ? 1 : 0;
    }
    // The name gets the form SwitchToTimeline reads, texture first, so Returnsub can come back
    // from a timeline of another texture.
    TString name = mTimeline ? mTimeline->GetName() : TString();
    if (std::shared_ptr<TAnimatedTexture> owner = mTimeline ? mTimeline->GetOwner() : nullptr)
        name = TString::Format("%s<%s>", owner->GetName(), name);

    // Made of name and code, so equal code in the same timeline shares one entry, and dropping it
    // drops both.
    const std::string key = std::string(name.CStr()) + '\n' + code.CStr();
    if (IsKeyFrameDropped(script->GetOwnLuaState(), key)) {
        mKeyFrameIndex = next;
        return CheckEnd() ? 1 : 0;
    }

    lua_State* L = script->GetLuaState();
    {
        // Names are handed over as values, never pasted into source text.
        TLuaStackGuard guard(L);
        LuaRawGetGlobal(L, "gAnimData");
        LuaRawGetField(L, -1, mLuaKey.CStr());
        // thisAnim is the instance's own table, not a copy, so its Gosub stack survives from
        // keyframe to keyframe.
        lua_pushvalue(L, -1);
        LuaRawSetGlobal(L, "thisAnim");
        // A new table for each run: Gosub keeps a reference to it on the stack, and writing into a
        // reused one would change calls already recorded.
        lua_newtable(L);
        lua_pushstring(L, name.CStr());
        LuaRawSetField(L, -2, "a");
        lua_pushnumber(L, mKeyFrameIndex);
        LuaRawSetField(L, -2, "kf");
        LuaRawSetField(L, -2, "current");
    }
    const TLuaBudget* budget = TLuaBudget::Of(script->GetOwnLuaState());
    const std::int64_t stops = budget ? budget->GetStopCount() : 0;
    bool ran = false;
    {
        // The keyframe's commands are read right after it runs, so it runs now, beside any waiting dialog script
        // rather than inside it (which could run that script on, or leave the keyframe queued).
        TScript::TOutsideCoroutine outside(*script);
        ran = script->DoLuaString(code);
    }
    // Its line is logged (the budget's or the error's); run again, it would cost the same on every pass.
    const bool overBudget = budget && budget->GetStopCount() != stops;
    const bool stopped = overBudget || !ran;
    if (stopped) {
        DropKeyFrame(script->GetOwnLuaState(), key);
        DebugOut(TString::Format("Animation Lua keyframe %d of %s %s; it runs no more", mKeyFrameIndex, name,
                                 overBudget ? "went past its budget" : "failed"));
    }

    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "thisAnim");
    if (!lua_istable(L, -1)) {
        if (!stopped) {
            DebugOut(TString::Format("Animation Lua keyframe %d of %s left no thisAnim table; no commands taken",
                                     mKeyFrameIndex, name));
        }
        mKeyFrameIndex = next;
        return CheckEnd() ? 1 : 0;
    }
    // All five fields are taken off before any is acted on, so the early return below leaves no
    // command behind for the next keyframe.
    const TString jumpTo = TakeString(L, "jumpto");
    const TString switchTo = TakeString(L, "switchtotimeline");
    const double delay = TakeNumber(L, "delay");
    const double textureFrame = TakeNumber(L, "textureframe");
    const double defaultTime = TakeNumber(L, "defaulttime");
    // A stopped or failed run's commands are taken off and dropped: it ran only part of its way.
    if (stopped) {
        mKeyFrameIndex = next;
        return CheckEnd() ? 1 : 0;
    }

    // Set first, so a default delay in the same run uses the new value.
    if (defaultTime != kUnset) mDefaultFrameTime = static_cast<std::int32_t>(defaultTime);
    if (switchTo.IsNotEmpty()) {
        if (SwitchToTimeline(switchTo)) {
            result = 1;
            next = -1;
        } else {
            DebugOut(TString::Format("Animation Lua command failed: switchtotimeline target timeline [%s] not found.",
                                     switchTo));
        }
    }
    // Comes after the switch, so a label is looked up in the new timeline and replaces its start
    // at the first keyframe.
    if (jumpTo.IsNotEmpty()) {
        next = jumpTo.ToInt();
        // Text that is no number converts to 0: 0 itself is an index, while walk is looked up as a
        // label.
        if (next == 0 && jumpTo.GetChar(0) != '0') next = mTimeline ? mTimeline->FindKeyFrame(jumpTo) : -1;
    }
    // The keyframe stays current during the wait. At keyframe 3 with delay 500 and no jump,
    // mResumeIndex is 4, the index stays 3, and the next step of 3 goes on at 4.
    if (delay != kUnset) {
        mResumeIndex = next;
        next = mKeyFrameIndex;
        mDelayed = true;
        if (static_cast<std::int32_t>(delay) == kKeyFramePause) {
            Pause(true);
            result = 1;
        } else {
            result = mTimeline ? mTimeline->ResolveTime(static_cast<std::int32_t>(delay), mDefaultFrameTime)
                               : static_cast<std::int32_t>(delay);
        }
    }
    if (textureFrame != kUnset) {
        // With a delay, mResumeIndex already holds the target and next is only the current index.
        // Without one, the texture frame is held for the default frame time.
        const bool hadDelay = mDelayed;
        if (!hadDelay) mResumeIndex = next;
        next = mKeyFrameIndex;
        mDelayed = true;
        mTextureFrame = static_cast<std::int32_t>(textureFrame);
        if (delay == kUnset && mTimeline) result = mTimeline->ResolveTime(kKeyFrameDefaultTime, mDefaultFrameTime);
    }
    mKeyFrameIndex = next;
    // A last keyframe that gave no commands has set the index to the count, which ends playback
    // here.
    return CheckEnd() ? 1 : result;
}

}  // namespace TS50
