#include "game/effects/fxsprite.h"

#include <algorithm>
#include <utility>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/render/drawspec.h"
#include "core/script/luahandle.h"
#include "core/script/script.h"
#include "core/system/platform.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::GetPlatform;
using TS50::LuaRawGetField;
using TS50::LuaRawSetGlobal;
using TS50::TAnimTask;
using TS50::TClockPtr;
using TS50::TDrawSpec;
using TS50::TLuaArg;
using TS50::TLuaParticleSystem;
using TS50::TLuaStackGuard;
using TS50::TMat3;
using TS50::TParticleContext;
using TS50::TParticleValueStack;
using TS50::TPlatform;
using TS50::TScript;
using TS50::TString;
using TS50::TVec2;
using TS50::TVec3;

namespace {

TFxSpriteAnimTask* gFxAnimTask = nullptr;

// A script that makes itself again while it loads would otherwise nest until the stack runs out.
constexpr int kMostNestedLoads = 8;
int gNestedLoads = 0;

// Effects made by effect scripts (CreateFx) that still live, over the program: each runs a Lua state of its own,
// and a script that makes them in a loop, or on every update, would fill memory with them. Scenes show a few
// dozen effects; their scripts make no more children than these.
constexpr int kMostMadeByScripts = 256;
int gMadeByScripts = 0;
bool gMadeByScriptsReported = false;

class TNestedLoad {
public:
    TNestedLoad() { ++gNestedLoads; }
    ~TNestedLoad() { --gNestedLoads; }
    TNestedLoad(const TNestedLoad&) = delete;
    TNestedLoad& operator=(const TNestedLoad&) = delete;
};

// The part of the path before its first "/"; empty when there is no folder to look in.
TString FolderOf(const TString& path) {
    const std::int32_t slash = path.FindChar('/');
    return slash >= 0 ? path.Substring(0, slash) : TString();
}

// Reads field name of the table at index 1, leaving the stack as it was.
template <class T>
T Field(lua_State* L, const char* name, T fallback) {
    TLuaStackGuard guard(L);
    // Raw: the table is the script's, and may carry a metatable of its own.
    LuaRawGetField(L, 1, name);
    return lua_isnil(L, -1) ? fallback : TLuaArg<T>::Get(L, -1);
}

// The file of an effect named path: itself, or the file of that name in fx/ (none for no path).
TString EffectFile(const TString& path) {
    if (path.IsEmpty()) return path;
    const TString inFx = TString("fx/") + path;
    return !FileExists(path) && FileExists(inFx) ? inFx : path;
}

}  // namespace

bool TEmitterValue::Evaluate(TParticleContext& /*context*/, TParticleValueStack& stack) {
    const float values[2] = {value.x, value.y};
    return stack.Push(values, 2);
}

TFxSprite::TFxSprite(std::int32_t layer, const TString& file)
    : TSprite(layer),
      mLocus(std::make_shared<TEmitterLocus>()),
      mUp(std::make_shared<TEmitterUp>()),
      mSystem(nullptr, file) {
    BindScript();
}

TFxSprite::~TFxSprite() {
    if (mMadeByScript) --gMadeByScripts;
}

void TFxSprite::BindScript() {
    TScript* script = mSystem.GetScript();
    mBindings.Bind(*script, "CreateFx", this, &TFxSprite::CreateFx);
    lua_State* L = script->GetOwnLuaState();
    lua_pushlightuserdata(L, this);
    LuaRawSetGlobal(L, "gParent");
}

void TFxSprite::Draw(const TDrawSpec& parentSpec, std::int32_t levels) {
    if (!IsVisible()) return;
    const TMat3 placed = TDrawSpec::Combine(spec, parentSpec).transform;
    mLocus->value = TVec2(placed.m[2].x, placed.m[2].y);
    // The sprite's top is its local (0, -1): minus the y axis row.
    mUp->value = TVec2(-placed.m[1].x, -placed.m[1].y);
    mDrawn = true;
    TSprite::Draw(parentSpec, levels);
}

void TFxSprite::Render(const TDrawSpec& combined) {
    TSprite::Render(combined);
    mSystem.Render(particleOffset);
}

bool TFxSprite::LoadSpec(TFxSpriteAnimTask* task, const TString& path, bool restart) {
    if (restart) {
        mDrawn = false;
        mSystem.InitScript();
        BindScript();
    }
    if (path.IsEmpty()) return true;
    return LoadFile(task, path, EffectFile(path));
}

bool TFxSprite::LoadFile(TFxSpriteAnimTask* task, const TString& path, const TString& file) {
    mSystem.RegisterFunction("dLocus", mLocus);
    mSystem.RegisterFunction("dUp", mUp);
    bool loaded = false;
    if (gNestedLoads >= kMostNestedLoads) {
        DebugOut(
            TString::Format("TFxSprite: effect script %s not loaded: effects made while loading nest deeper than %d",
                            path, kMostNestedLoads));
    } else {
        TNestedLoad nested;
        loaded = mSystem.Load(file);
        if (!loaded) DebugOut(TString::Format("TFxSprite: effect script %s could not be loaded", path));
    }
    if (!loaded) return false;
    mSpecPath = path;
    TFxSpriteAnimTask* animTask = task ? task : GetFxAnimTask();
    animTask->Add(std::static_pointer_cast<TFxSprite>(shared_from_this()));
    return true;
}

void TFxSprite::SetActive(double value) { mSystem.GetScript()->SetGlobalNumber("gActive", value); }

// CreateFx{x = 0, y = 0, layer = 0, spec = ""}. The child belongs to the sprite this closure was bound for:
// gParent is only a value of the script, which the script may have changed.
int TFxSprite::CreateFx(lua_State* L) {
    if (!lua_istable(L, 1)) {
        DebugOut(TString::Format("CreateFx (effect %s): the argument is not a table; no effect made", mSpecPath));
        return 0;
    }
    if (gMadeByScripts >= kMostMadeByScripts) {
        if (!gMadeByScriptsReported) {
            DebugOut(
                TString::Format("CreateFx (effect %s): %d effects made by effect scripts live; no more are made "
                                "until some end",
                                mSpecPath, kMostMadeByScripts));
        }
        gMadeByScriptsReported = true;
        return 0;
    }
    gMadeByScriptsReported = false;
    const float x = Field<float>(L, "x", 0.0f);
    const float y = Field<float>(L, "y", 0.0f);
    const std::int32_t layer = Field<int>(L, "layer", 0);
    TString childPath = Field<TString>(L, "spec", TString());
    if (mSpecFolder.IsNotEmpty()) childPath = mSpecFolder + "/" + childPath;
    // Counted before it loads: its own script may make effects while it loads.
    ++gMadeByScripts;
    const TString childFile = EffectFile(childPath);
    std::shared_ptr<TFxSprite> child(new TFxSprite(layer, childFile));
    child->mMadeByScript = true;
    child->mSpecFolder = FolderOf(childPath);
    if (childPath.IsNotEmpty()) child->LoadFile(nullptr, childPath, childFile);
    child->spec.transform.m[2] = TVec3(x, y, 1.0f);
    AddChild(child);
    return 0;
}

std::shared_ptr<TFxSprite> CreateFxSprite(std::int32_t layer, const TString& path, TFxSpriteAnimTask* task) {
    // Found once: the sprite is made for the file and loads it.
    const TString file = EffectFile(path);
    std::shared_ptr<TFxSprite> sprite(new TFxSprite(layer, file));
    sprite->mSpecFolder = FolderOf(path);
    if (path.IsNotEmpty()) sprite->LoadFile(task, path, file);
    return sprite;
}

TFxSpriteAnimTask::TFxSpriteAnimTask(TClockPtr clock) : TAnimTask(std::move(clock)), mLastTime(GetTime()) {}

TFxSpriteAnimTask::~TFxSpriteAnimTask() {
    if (gFxAnimTask == this) gFxAnimTask = nullptr;
}

void TFxSpriteAnimTask::Add(const std::shared_ptr<TFxSprite>& sprite) { mSprites.insert(sprite); }

bool TFxSpriteAnimTask::Step() {
    const std::uint32_t now = GetTime();
    const std::uint32_t steps = std::min((now - mLastTime) / kStepMs, kMostSteps);
    const std::int64_t stops = TLuaParticleSystem::GetUpdateStopCount();
    for (auto it = mSprites.begin(); it != mSprites.end();) {
        const std::shared_ptr<TFxSprite> sprite = it->lock();
        if (!sprite || sprite->GetParticleSystem().IsDone()) {
            it = mSprites.erase(it);
            if (sprite && sprite->GetParent()) sprite->GetParent()->RemoveChild(sprite);
            continue;
        }
        // One Update stopped by its budget is what a run may cost: the effects after it wait for the next run, where
        // another runaway among them costs that run's budget, and the frames between them are drawn.
        if (TLuaParticleSystem::GetUpdateStopCount() != stops) {
            ++it;
            continue;
        }
        // A script that makes effects may add entries; they sort anywhere, and the iterator stays valid.
        for (std::uint32_t i = 0; i < steps && sprite->WasDrawn(); ++i) sprite->GetParticleSystem().Update(kStepMs);
        ++it;
    }
    mLastTime = now;
    return !mSprites.empty();
}

TFxSpriteAnimTask* GetFxAnimTask() {
    if (gFxAnimTask) return gFxAnimTask;
    gFxAnimTask = new TFxSpriteAnimTask();
    gFxAnimTask->SetPeriod(15, TAnimTask::kFromNow);
    if (TPlatform* platform = GetPlatform()) {
        platform->AddFrameTask(gFxAnimTask);
    } else {
        // Nobody runs it without a platform; kept here so that it is not lost.
        static std::unique_ptr<TFxSpriteAnimTask> kept;
        kept.reset(gFxAnimTask);
    }
    return gFxAnimTask;
}

}  // namespace Brassmoor
