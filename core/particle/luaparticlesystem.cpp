/*
 * Runs particle effects written in Lua. The script declares the members of a particle, sizes the
 * storage and compiles its expressions into two instruction streams, one run on each new particle
 * and one run on every living particle at each update. InitScript prepares a Lua state, Load or
 * LoadSource runs the effect's script, and Update calls the script's Update before moving the
 * particles. CompileParam collects steps in a pending list that the Accumulate calls then move
 * into a stream. Systems may share one Lua state, whose natives reach the system currently active.
 * Budgets bound the script's time, the particle work and the storage.
 */
#include "core/particle/luaparticlesystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/base/random.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/particle/particlechunk.h"
#include "core/particle/particlerenderer.h"
#include "core/render/texture.h"
#include "core/script/luabudget.h"
#include "core/script/script.h"

namespace TS50 {

namespace {

// The first name is a global that exists only while the library chunk loads; the second is the
// registry entry that stays as long as the state does.
constexpr const char* kMemberMetatable = "ParticleMemberMT";
constexpr const char* kMemberMetatableKey = "TS50.ParticleMemberMT";
// Bounds the recursion of Compile, so a table that contains itself ends in an error and not in a
// stack overflow.
constexpr int kMaxNesting = 64;
// Steps of one program, and of each stream all its programs make together (an effect of the game's has a few dozen):
// the animation stream runs over every particle at every update.
constexpr std::size_t kMaxProgramLength = 65536;

// What all systems share: the number of living systems and, while "lpsonescript" is on, the one Lua state with
// its users and the globals bound once for all of them.
struct TSharedState {
    // Counts systems with a state of their own as well; at zero the random source and the record
    // of runaway scripts are released.
    int living = 0;
    std::unique_ptr<TScript> script;
    std::unique_ptr<TLuaBindings> bindings;
    // The systems holding the shared state; the last one to go frees it.
    int users = 0;
    // Only ever counts up, so a new system cannot take the Update name of one still living in the
    // state.
    int nextId = 0;
    TLuaParticleSystem* active = nullptr;  // the system whose Load or Update runs in the shared state
};

TSharedState& Shared() {
    static TSharedState state;
    return state;
}

int RandomRange(int low, int high) { return GetParticleRandom().RandomInt(low, high); }

// The natives of a shared state, bound once for all systems: each reaches the system whose InitScript, Load or
// Update is running.
class TActiveSystem {
public:
    template <int N>
    int SetRendererOption(lua_State* L) {
        return Raw(L, &TLuaParticleSystem::SetRendererOption<N>);
    }
    void SetNumParticles(int count) {
        if (TLuaParticleSystem* system = Shared().active) system->SetNumParticles(count);
    }
    void SetTextureByName(const TString& name) {
        if (TLuaParticleSystem* system = Shared().active) system->SetTextureByName(name);
    }
    void CreateParticles(float count) {
        if (TLuaParticleSystem* system = Shared().active) system->CreateParticles(count);
    }
    int Allocate(lua_State* L) { return Raw(L, &TLuaParticleSystem::Allocate); }
    int CompileParam(lua_State* L) { return Raw(L, &TLuaParticleSystem::CompileParam); }
    int GetParticleMemberParts(lua_State* L) { return Raw(L, &TLuaParticleSystem::GetParticleMemberParts); }
    int GetParticleCount() {
        TLuaParticleSystem* system = Shared().active;
        return system ? system->GetParticleCount() : 0;
    }
    void AccumulateInitStream() {
        if (TLuaParticleSystem* system = Shared().active) system->AccumulateInitStream();
    }
    void AccumulateAnimStream() {
        if (TLuaParticleSystem* system = Shared().active) system->AccumulateAnimStream();
    }
    void Done() {
        if (TLuaParticleSystem* system = Shared().active) system->Done();
    }

private:
    // These natives must leave results for the script, so without an active system they raise an
    // error, while the plain ones above do nothing or answer 0.
    static int Raw(lua_State* L, int (TLuaParticleSystem::*member)(lua_State*)) {
        TLuaParticleSystem* system = Shared().active;
        if (system == nullptr) return luaL_error(L, "no particle system is running its script");
        return (system->*member)(L);
    }
};

TActiveSystem gActiveSystem;

// The script's natives, bound to a system or, in a shared state, to whichever system is running.
template <class Target>
void BindNatives(TLuaBindings& bindings, TScript& s, Target* target) {
    // One list serves both targets, so a native added here needs a member of the same name in
    // TLuaParticleSystem and in TActiveSystem.
    bindings.Bind(s, "RandomRange", &RandomRange);
    bindings.Bind(s, "RandomFloat", &ParticleRandomUnit);
    bindings.Bind(s, "SetRendererOption1", target, &Target::template SetRendererOption<1>);
    bindings.Bind(s, "SetRendererOption2", target, &Target::template SetRendererOption<2>);
    bindings.Bind(s, "SetRendererOption3", target, &Target::template SetRendererOption<3>);
    bindings.Bind(s, "SetRendererOption4", target, &Target::template SetRendererOption<4>);
    bindings.Bind(s, "SetNumParticles", target, &Target::SetNumParticles);
    bindings.Bind(s, "_SetTexture", target, &Target::SetTextureByName);
    bindings.Bind(s, "CreateParticles", target, &Target::CreateParticles);
    bindings.Bind(s, "Allocate", target, &Target::Allocate);
    bindings.Bind(s, "CompileParam", target, &Target::CompileParam);
    bindings.Bind(s, "GetParticleMemberParts", target, &Target::GetParticleMemberParts);
    bindings.Bind(s, "GetParticleCount", target, &Target::GetParticleCount);
    bindings.Bind(s, "AccumulateInitStream", target, &Target::AccumulateInitStream);
    bindings.Bind(s, "AccumulateAnimStream", target, &Target::AccumulateAnimStream);
    bindings.Bind(s, "Done", target, &Target::Done);
}

// Turns a position counted from the top into a fixed one that later pushes do not shift: with five
// values on the stack, -1 becomes 5. Pseudo-indices such as LUA_REGISTRYINDEX pass unchanged.
int AbsIndex(lua_State* L, int index) {
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Packs the signed offset into the low 16 bits and the width into the high 16. A registered
// function at offset -1 with width 3 becomes 0x0003FFFF, which ToHandle splits back into -1 and 3.
// Offsets from 0 up are places in the particle's record.
void PushHandle(lua_State* L, int offset, int width) {
    const std::uint32_t value =
        static_cast<std::uint16_t>(static_cast<std::int16_t>(offset)) | static_cast<std::uint32_t>(width) << 16;
    std::memcpy(lua_newuserdata(L, sizeof value), &value, sizeof value);
    lua_getfield(L, LUA_REGISTRYINDEX, kMemberMetatableKey);
    lua_setmetatable(L, -2);
}

// A member handle: a 4-byte userdata with the particle state's member metatable.
bool ToHandle(lua_State* L, int index, int* offset, int* width) {
    index = AbsIndex(L, index);
    // Type and size are checked before the content is read, and the metatable after them, so a
    // userdata of another kind is turned away without being interpreted.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(std::uint32_t)) return false;
    if (!lua_getmetatable(L, index)) return false;
    lua_getfield(L, LUA_REGISTRYINDEX, kMemberMetatableKey);
    // A raw comparison, so no metamethod of the script runs.
    const bool member = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!member) return false;
    std::uint32_t value;
    std::memcpy(&value, lua_touserdata(L, index), sizeof value);
    *offset = static_cast<std::int16_t>(value & 0xFFFF);
    *width = static_cast<int>(value >> 16);
    return true;
}

bool IsAssetUsable(const TAssetPtr& asset) {
    if (!asset) return false;
    if (asset->GetLoadState() == kAssetNotLoaded) asset->LoadNow();
    // After the attempt to load, only a failed asset is refused; the other states count as usable.
    return asset->GetLoadState() != kAssetFailed;
}

// The length test asks for at least one byte before the extension, so ".lua" alone is refused.
bool HasLuaExtension(const TString& name) { return name.ByteLength() > 4 && name.Lowered().EndsWith(".lua"); }

// Calls the global function name with the seconds, protected; a missing function does nothing. Answers the Lua
// status.
int CallUpdate(TScript& script, const TString& name, float seconds) {
    lua_State* L = script.GetLuaState();
    TLuaStackGuard guard(L);
    LuaPushString(L, name);
    // The raw lookup keeps a metatable on the globals from running script code outside the
    // protected call.
    lua_rawget(L, LUA_GLOBALSINDEX);
    // A missing Update answers the same 0 as a successful one, so Update does not drop the effect
    // for it.
    if (!lua_isfunction(L, -1)) return 0;
    lua_pushnumber(L, seconds);
    return script.RunFunction(1, 0);
}

// The effect scripts whose Update a budget stopped, by file and code, while any system lives: every other effect
// running the same script drops its Update before running it, so that a scene with many copies of a runaway effect
// pays one budget, not one per copy.
std::set<std::string>& RunawayUpdates() {
    static std::set<std::string> runaways;
    return runaways;
}

// The hash of the code is part of the key, so a file whose content has changed is not held to the
// earlier version's stop. LoadSource passes an empty file name, and effects made from the same
// text share a key.
std::string RunawayKey(const TString& file, std::string_view code) {
    return std::string(file.CStr()) + '\n' + std::to_string(std::hash<std::string_view>()(code));
}

// Counts the Updates a budget stopped, not those that failed or were dropped because a copy had
// been stopped before.
std::int64_t gUpdateStops = 0;

}  // namespace

// Makes the system the one that the shared state's emission globals reach, for one scope.
class TLuaParticleSystem::TActiveScope {
public:
    // The previous system is restored at the end, so scopes may nest, as when one effect is set up
    // while another one's script is running.
    explicit TActiveScope(TLuaParticleSystem* system) : mPrevious(Shared().active) { Shared().active = system; }
    ~TActiveScope() { Shared().active = mPrevious; }
    TActiveScope(const TActiveScope&) = delete;
    TActiveScope& operator=(const TActiveScope&) = delete;

private:
    TLuaParticleSystem* mPrevious;
};

TLuaParticleSystem::TLuaParticleSystem(std::unique_ptr<TParticleRenderer> renderer, const TString& forFile)
    : mOwnedRenderer(renderer ? std::move(renderer) : std::make_unique<T2dParticleRenderer>()),
      mRenderer(mOwnedRenderer.get()),
      mSetUpFor(forFile) {
    Construct();
}

// A renderer given by plain pointer stays the caller's and has to outlive the system; null is
// replaced by a 2D renderer the system owns.
TLuaParticleSystem::TLuaParticleSystem(TParticleRenderer* renderer) : mRenderer(renderer) {
    if (!mRenderer) {
        mOwnedRenderer = std::make_unique<T2dParticleRenderer>();
        mRenderer = mOwnedRenderer.get();
    }
    Construct();
}

void TLuaParticleSystem::Construct() {
    GetParticleRandom();
    ++Shared().living;
    // Read once and kept, so a later change of the setting does not move a living system between
    // its own state and the shared one.
    mSharedScript = GetSettingBool("lpsonescript");
    if (mSharedScript) {
        mScriptId = Shared().nextId++;
        // Scripts in a shared state all define the global Update, so each system keeps its own
        // under a numbered name: id 3 gives "Update3", which FinishLoad fills.
        mUpdateName = TString::Format("Update%d", mScriptId);
    }
    InitScript();
}

TLuaParticleSystem::~TLuaParticleSystem() {
    // Has to come first: it gives the held bytes back to the budget of a Lua state that must still
    // exist.
    ReleaseStorage();
    TSharedState& shared = Shared();
    if (shared.active == this) shared.active = nullptr;
    mBindings.Unbind();
    if (mSharedScript && mScript != nullptr && mScript == shared.script.get()) {
        if (--shared.users == 0) {
            // The bindings go before the state they were bound into.
            shared.bindings.reset();
            shared.script.reset();
        } else {
            // Other effects still use the state, so only this effect's Update is removed; the full
            // collection then frees what nothing else refers to.
            lua_State* L = mScript->GetOwnLuaState();
            LuaPushString(L, mUpdateName);
            lua_pushnil(L);
            lua_rawset(L, LUA_GLOBALSINDEX);
            lua_gc(L, LUA_GCCOLLECT, 0);
        }
    }
    mOwnScript.reset();
    if (--shared.living == 0) {
        ReleaseParticleRandom();
        RunawayUpdates().clear();
    }
}

void TLuaParticleSystem::InitScript() {
    // What an earlier script declared or compiled is cleared here, so the function can also start
    // a system over. The values from AddNamedValue stay.
    mStreamRefused = false;
    mPassRefused = false;
    mPending.clear();
    mAnimStream.clear();
    mInitStream.clear();
    mRegistered.clear();
    mMemberWidths.clear();
    // Called before mScript changes, so the bytes go back to the state that was charged for them.
    ReleaseStorage();
    mRecordFloats = 0;

    TSharedState& shared = Shared();
    bool created = false;
    if (!mSharedScript) {
        mBindings.Unbind();
        mOwnScript = std::make_unique<TScript>();
        mScript = mOwnScript.get();
        created = true;
    } else if (!shared.script) {
        shared.script = std::make_unique<TScript>();
        shared.bindings = std::make_unique<TLuaBindings>();
        shared.users = 1;
        mScript = shared.script.get();
        created = true;
    } else if (mScript != shared.script.get()) {
        // The comparison keeps a system that is set up again in the same state from being counted
        // as a second user.
        ++shared.users;
        mScript = shared.script.get();
    }
    // A scene holds many effects: together they leave an eighth of the memory all scripts share to the game's own
    // scripts (its windows, dialogs and scene logic), which would otherwise stop answering.
    TLuaBudget* budget = TLuaBudget::Of(mScript->GetOwnLuaState());
    if (created && budget) budget->LeaveSharedRoom(TLuaBudget::GetSharedMemoryLimit() / 8);
    TActiveScope active(this);
    // While the memory all scripts share is taken, every step of setting up would be stopped on its own, each with
    // its line and a full collection: the first stop (counted from the state's making) ends it, and the effect loads
    // nothing.
    const std::int64_t stops = budget && !created ? budget->GetStopCount() : 0;
    // For a new state the count starts from 0, so a stop during its making counts too. For a
    // shared state that already existed, only stops from here on matter.
    const auto stopped = [&] { return budget && budget->GetStopCount() != stops; };
    if (created) SetUpScript();
    for (const char* const* kind = kParticleFunctionKinds; *kind != nullptr && !stopped(); ++kind) {
        // For a kind named fVec this defines "function fVec(...) return CreateValue('fVec',{...});
        // end". CreateValue is looked up only when the constructor is called, so it need not exist
        // yet. Joining a shared state defines the constructors again, which undoes any change an
        // earlier effect made to them.
        RunSetUpChunk(TString::Format("function %s(...) return CreateValue('%s',{...}); end", *kind, *kind),
                      "constructors");
    }
    if (created) {
        if (!stopped()) RunSetUpChunk(ParticleChunkSource(), "library");
        // Done even when the set-up was stopped, and before an effect's script can run.
        CloseMemberMetatable();
    }
    // Kept so that Load and LoadSource refuse to run an effect on a half-prepared state.
    mSetUpStopped = stopped();
    if (mSetUpStopped) return;

    RunSetUpChunk(mRenderer->GetInitString(), "renderer members");
}

// A budget's line names the innermost chunk running: "@" makes it read as the effect's file, not as the text.
void TLuaParticleSystem::RunSetUpChunk(const TString& code, const char* what) {
    lua_State* L = mScript->GetLuaState();
    TLuaStackGuard guard(L);
    // For the file "fx/a.lua" and the library this gives "@fx/a.lua (the particle library)"; the
    // error line below skips the "@".
    const TString chunkName =
        TString::Format("@%s (the particle %s)", mSetUpFor.IsEmpty() ? TString("an effect") : mSetUpFor, what);
    if (luaL_loadbufferx(L, code.CStr(), static_cast<std::size_t>(code.ByteLength()), chunkName.CStr(), "t") == 0) {
        mScript->RunFunction(0, 0);
    } else if (!TLuaBudget::WasStopped(L)) {
        // A stop has its budget's line already.
        DebugOut(TString::Format("TLuaParticleSystem: %s: %s", chunkName.CStr() + 1, LuaToString(L, -1)));
    }
}

// The particle state: the script's libraries, math, and the member metatable.
void TLuaParticleSystem::SetUpScript() {
    lua_State* L = mScript->GetOwnLuaState();
    TLuaStackGuard guard(L);
    // Called with the library's name as its argument, the way Lua opens its libraries.
    lua_pushcfunction(L, luaopen_math);
    lua_pushstring(L, LUA_MATHLIBNAME);
    lua_call(L, 1, 0);
    if (IsNoJitSet()) DisableLuaJit(L);
    lua_newtable(L);
    // Both names get the same table, so the metamethods the library chunk adds through the global
    // also apply to the handles, which take theirs from the registry.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kMemberMetatableKey);
    LuaRawSetGlobal(L, kMemberMetatable);

    if (mSharedScript) {
        // A shared state outlives single systems, so its natives are bound to the global forwarder
        // and not to this object.
        BindNatives(*Shared().bindings, *mScript, &gActiveSystem);
    } else {
        BindNatives(mBindings, *mScript, this);
    }
}

// Member handles are userdata: a script that reached their metatable could give them a finaliser, which runs with
// the count hook off. So the chunk keeps the table to itself, and getmetatable answers false.
void TLuaParticleSystem::CloseMemberMetatable() {
    lua_State* L = mScript->GetOwnLuaState();
    TLuaStackGuard guard(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kMemberMetatableKey);
    if (lua_istable(L, -1)) {
        // Raw: the chunk could have given the table a metatable of its own.
        lua_pushboolean(L, 0);
        LuaRawSetField(L, -2, "__metatable");
    }
    lua_pushnil(L);
    LuaRawSetGlobal(L, kMemberMetatable);
}

int TLuaParticleSystem::RegisterFunction(const TString& name, const std::shared_ptr<TParticleFunction>& function) {
    if (!function) return 0;
    mRegistered.push_back(function);
    function->SetName(name);
    // The first function gets offset -1, the second -2, so a negative offset always means entry
    // -offset - 1 of this list. InitScript empties the list, so functions have to be registered
    // after it.
    const int offset = -static_cast<int>(mRegistered.size());
    lua_State* L = mScript->GetOwnLuaState();
    PushHandle(L, offset, function->ResultWidth(0, nullptr));
    LuaPushString(L, name);
    // The handle was pushed first, but lua_rawset wants the key below the value.
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
    return offset;
}

void TLuaParticleSystem::AddNamedValue(const TString& name, const std::shared_ptr<TParticleFunction>& function) {
    mNamedValues[name] = function;
}

bool TLuaParticleSystem::Load(const TString& name) {
    // Drops the fraction of a particle left over from the effect before.
    mAccumulator = 0.0f;
    mSourceName = name;
    if (mSetUpStopped) return false;
    if (!HasLuaExtension(name)) {
        DebugOut(TString::Format("TLuaParticleSystem::Load: %s is not a Lua script name", name));
        return false;
    }
    if (!FileExists(name)) return false;
    const std::int32_t slash = name.FindChar('/', TStringFlags::kBackwards);
    // "fx/rain.lua" gives the folder "fx/"; a name without a slash gives an empty one.
    mFolder = slash >= 0 ? name.Substring(0, slash + 1) : TString();
    TString error;
    // The effect's own folder is searched before the common "fx/".
    mCode = LoadScriptCode(name, mFolder + "?;fx/?", &error);
    if (!mCode) {
        DebugOut(TString::Format("TLuaParticleSystem::Load: cannot compile %s: %s", name, error));
        return false;
    }
    TActiveScope active(this);
    lua_State* L = mScript->GetLuaState();
    {
        TLuaStackGuard guard(L);
        const TString bytes = mCode->GetCode();
        mRunawayKey = RunawayKey(name, std::string_view(bytes.CStr(), static_cast<std::size_t>(mCode->GetSize())));
        const TString chunkName = TString("@") + name;
        // Mode "b" accepts only precompiled code, which is what LoadScriptCode is expected to have
        // delivered.
        if (luaL_loadbufferx(L, bytes.CStr(), static_cast<std::size_t>(mCode->GetSize()), chunkName.CStr(), "b") == 0) {
            mScript->RunFunction(0, 0);
        } else {
            DebugOut(TString::Format("TLuaParticleSystem::Load: %s: %s", name, LuaToString(L, -1)));
        }
    }
    // Reached also when the chunk could not be loaded or raised an error: true means that the
    // script was found and compiled, not that it ran through.
    return FinishLoad();
}

bool TLuaParticleSystem::LoadSource(const TString& source) {
    mAccumulator = 0.0f;
    mSourceName = "an effect made by code";
    if (mSetUpStopped) return false;
    mRunawayKey = RunawayKey(TString(), std::string_view(source.CStr(), static_cast<std::size_t>(source.ByteLength())));
    TActiveScope active(this);
    mScript->DoLuaString(source);
    return FinishLoad();
}

bool TLuaParticleSystem::FinishLoad() {
    if (mSharedScript) {
        // This effect's Update outlives the next effect loaded into the shared state.
        lua_State* L = mScript->GetOwnLuaState();
        TLuaStackGuard guard(L);
        // The name goes on the stack before the function, the order lua_rawset needs. The copy is
        // made at once, while the global Update is still this script's.
        LuaPushString(L, mUpdateName);
        LuaRawGetGlobal(L, "Update");
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    mDone = false;
    // A new load gives Update another chance, but one whose key is among the runaways is dropped
    // again at its first Update.
    mUpdateDropped = false;
    return true;
}

void TLuaParticleSystem::Update(std::int32_t milliseconds) {
    // Time never runs backwards for the script or the particles; a negative step counts as 0.
    if (milliseconds < 0) milliseconds = 0;
    const float seconds = static_cast<float>(milliseconds) / 1000.0f;
    if (!mUpdateDropped && !mRunawayKey.empty() && RunawayUpdates().count(mRunawayKey) != 0) mUpdateDropped = true;
    if (!mUpdateDropped) {
        TActiveScope active(this);
        const TLuaBudget* budget = TLuaBudget::Of(mScript->GetOwnLuaState());
        const std::int64_t stops = budget ? budget->GetStopCount() : 0;
        const int status = CallUpdate(*mScript, mUpdateName, seconds);
        // The change in the stop count tells a budget's stop from an ordinary script error. Only a
        // stop is recorded for other copies of the effect; an error drops the Update of this
        // system alone.
        if (budget && budget->GetStopCount() != stops) {
            mUpdateDropped = true;
            ++gUpdateStops;
            if (!mRunawayKey.empty()) RunawayUpdates().insert(mRunawayKey);
            DebugOut(TString::Format("TLuaParticleSystem: the Update of %s was stopped; the effect runs it no more",
                                     mSourceName));
        } else if (status != 0) {
            // Its error line is logged; an Update that fails would fail again every frame.
            mUpdateDropped = true;
            DebugOut(TString::Format("TLuaParticleSystem: the Update of %s failed; the effect runs it no more",
                                     mSourceName));
        }
    }
    // Runs even after the script's Update was dropped, so the particles already made go on moving
    // and can end.
    AnimateParticles(milliseconds);
}

std::int64_t TLuaParticleSystem::GetUpdateStopCount() { return gUpdateStops; }

void TLuaParticleSystem::AnimateParticles(std::int32_t milliseconds) {
    // With nothing to move, no frame work is taken from the other effects.
    if (mCollection.GetLivingCount() == 0 || mAnimStream.empty()) return;
    // The pass runs outside the script's runs, so the frame's account of such work bounds it: a program of many
    // steps over many particles would take seconds a frame, every frame.
    const std::int64_t steps =
        std::int64_t{mCollection.GetLivingCount()} * static_cast<std::int64_t>(mAnimStream.size());
    // The whole pass is paid for in advance: 2000 particles with 30 steps each ask for 60000. If
    // that is refused, not one of them moves, so the effect is never left half advanced.
    if (!TLuaBudget::TakeFrameWork(mScript ? mScript->GetOwnLuaState() : nullptr, steps)) {
        // Logged once for the effect; only InitScript clears the flag.
        if (!mPassRefused) {
            mPassRefused = true;
            DebugOut(
                TString::Format("TLuaParticleSystem: moving the %d particles of %s takes %lld program steps, past "
                                "what the frame leaves; they are not moved while it does not",
                                mCollection.GetLivingCount(), mSourceName, static_cast<long long>(steps)));
        }
        return;
    }
    TParticleValueStack stack(&mRegistered);
    TParticleContext context;
    context.recordFloats = mCollection.GetRecordFloats();
    context.elapsed = static_cast<std::uint32_t>(milliseconds);
    mCollection.Sweep([&](float* record) {
        context.record = record;
        // Set again for each record, so the end of one particle does not carry over to the next;
        // the returned flag tells Sweep whether this one lives on.
        context.alive = true;
        RunParticleProgram(mAnimStream, context, stack);
        return context.alive;
    });
}

void TLuaParticleSystem::CreateParticles(float count) {
    // The second test is true only for NaN, which would otherwise stay in the accumulator for
    // good.
    if (mCollection.GetCapacity() == 0 || count != count) return;
    mAccumulator += count;
    TParticleValueStack stack(&mRegistered);
    TParticleContext context;
    context.recordFloats = mCollection.GetRecordFloats();
    // A record narrower than the renderer's defaults takes only the part that fits.
    const int defaults = std::min(mRenderer->GetDefaultRecordSize(), context.recordFloats);
    lua_State* L = mScript ? mScript->GetOwnLuaState() : nullptr;
    // The extra step gives making a particle a cost even when the init stream is empty.
    const auto steps = static_cast<std::int64_t>(mInitStream.size()) + 1;
    // Fractions round up and the surplus is carried as a debt. A count of 2.5 makes three
    // particles and leaves -0.5, so a following 0.5 makes none. Repeated calls thus keep the
    // requested rate on average.
    while (mAccumulator > 0.0f) {
        mAccumulator -= 1.0f;
        // Each particle's init program is the running script's work: past its budget the rest are not made.
        float* record = TLuaBudget::ChargeWork(L, steps) ? mCollection.Spawn() : nullptr;
        if (record == nullptr) {
            // Particles that could not be made are forgotten; kept as a backlog, they would burst
            // out as soon as there was room again.
            mAccumulator = 0.0f;
            break;
        }
        // Zeroed first, so members beyond the renderer's defaults start at 0 and not with what the
        // storage last held.
        std::fill(record, record + context.recordFloats, 0.0f);
        std::copy(mRenderer->GetDefaultRecord(), mRenderer->GetDefaultRecord() + defaults, record);
        context.record = record;
        context.alive = true;
        RunParticleProgram(mInitStream, context, stack);
    }
}

void TLuaParticleSystem::ReleaseStorage() {
    mCollection.Clear();
    if (mScript) TLuaBudget::Release(mScript->GetOwnLuaState(), mStorageHeld);
    // Set to 0 so that a second call gives nothing back twice.
    mStorageHeld = 0;
}

// The record width is taken as it stands, so the script's Allocate calls have to come before this
// one.
void TLuaParticleSystem::SetNumParticles(int count) {
    if (count < 0 || count > TParticleCollection::kMaxRecords) {
        DebugOut(TString::Format("SetNumParticles: cannot hold %d particles of %d floats", count, mRecordFloats));
        return;
    }
    // The records, and the free and living lists of pointers to them.
    const std::int64_t bytes = std::int64_t{count} * (std::int64_t{mRecordFloats} * std::int64_t{sizeof(float)} +
                                                      2 * std::int64_t{sizeof(float*)});
    // The old storage is given back first, so a new size is not charged on top of it. With 8-byte
    // pointers, 1000 particles of 8 floats need 1000 * (32 + 16) = 48000 bytes.
    ReleaseStorage();
    lua_State* L = mScript ? mScript->GetOwnLuaState() : nullptr;
    if (!TLuaBudget::Hold(L, bytes)) return;
    // Noted before the storage is made, so the release after a failure returns these bytes.
    mStorageHeld = bytes;
    if (!mCollection.SetStorage(count, mRecordFloats)) {
        ReleaseStorage();
        DebugOut(TString::Format("SetNumParticles: cannot hold %d particles of %d floats", count, mRecordFloats));
    }
}

void TLuaParticleSystem::SetTextureByName(const TString& name) {
    TAssetManager* manager = GetAssetManager();
    if (manager == nullptr || name.IsEmpty()) return;
    // Assets already known are tried before loading, and the name as given before the one in the
    // effect's folder. If all four attempts fail, the renderer keeps the texture it had.
    TAssetPtr asset = manager->FindAsset(name);
    if (!IsAssetUsable(asset)) asset = manager->FindAsset(mFolder + name);
    if (!IsAssetUsable(asset)) asset = manager->LoadAsset(name, false, true, TAssetNameSource::kData);
    if (!IsAssetUsable(asset)) asset = manager->LoadAsset(mFolder + name, false, true, TAssetNameSource::kData);
    if (!IsAssetUsable(asset)) return;
    if (std::shared_ptr<TTexture> texture = TTexture::FromAsset(asset)) mRenderer->SetTexture(texture);
}

void TLuaParticleSystem::Render(const TVec3& origin) {
    if (mCollection.GetLivingCount() > 0) mRenderer->Render(origin, mRenderAlpha, mCollection);
}

// Compiled steps do not know their stream; this call or the next one decides where everything
// pending goes.
void TLuaParticleSystem::AccumulateInitStream() { Accumulate(mInitStream, "init"); }

void TLuaParticleSystem::AccumulateAnimStream() { Accumulate(mAnimStream, "animation"); }

void TLuaParticleSystem::Accumulate(std::vector<TParticleInstruction>& stream, const char* which) {
    // A program is taken whole or not at all, since part of one would leave its operations without
    // their arguments. A stream of 65530 steps refuses a program of 10 but still accepts one of 6.
    if (stream.size() + mPending.size() > kMaxProgramLength) {
        if (!mStreamRefused) {
            // One flag serves both streams, so at most one line is logged between set-ups.
            mStreamRefused = true;
            DebugOut(
                TString::Format("TLuaParticleSystem: the %s stream of %s would hold more than %d steps; the "
                                "programs past them are dropped",
                                which, mSourceName, static_cast<int>(kMaxProgramLength)));
        }
        mPending.clear();
        return;
    }
    stream.insert(stream.end(), std::make_move_iterator(mPending.begin()), std::make_move_iterator(mPending.end()));
    // Moving the steps out leaves emptied elements behind, which must not end up in the next
    // program.
    mPending.clear();
}

int TLuaParticleSystem::Allocate(lua_State* L) {
    const int width = TLuaArg<int>::Get(L, 1);
    if (width < 1 || width > TParticleValueStack::kMaxWidth) {
        return luaL_error(L, "Allocate: a member is 1 to 4 floats wide, not %d", width);
    }
    if (mRecordFloats + width > kMaxRecordFloats) {
        return luaL_error(L, "Allocate: a particle holds at most %d floats", kMaxRecordFloats);
    }
    // The member starts where the record ends so far: after a first member of width 3 at offset 0,
    // the next one gets offset 3.
    PushHandle(L, mRecordFloats, width);
    mRecordFloats += width;
    mMemberWidths.push_back(static_cast<std::uint8_t>(width));
    return 1;
}

int TLuaParticleSystem::GetParticleMemberParts(lua_State* L) {
    int offset = 0, width = 0;
    if (!ToHandle(L, 1, &offset, &width)) return luaL_error(L, "GetParticleMemberParts: not a particle member");
    lua_pushnumber(L, offset);
    lua_pushnumber(L, width);
    return 2;
}

template <int N>
int TLuaParticleSystem::SetRendererOption(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) return luaL_error(L, "SetRendererOption%d: the option name is a string", N);
    float values[N];
    // The values follow the name, so with N = 3 the loop reads arguments 2, 3 and 4.
    for (int i = 0; i < N; ++i) values[i] = TLuaArg<float>::Get(L, i + 2);
    mRenderer->SetOption(LuaToString(L, 1), values, N);
    return 0;
}
template int TLuaParticleSystem::SetRendererOption<1>(lua_State*);
template int TLuaParticleSystem::SetRendererOption<2>(lua_State*);
template int TLuaParticleSystem::SetRendererOption<3>(lua_State*);
template int TLuaParticleSystem::SetRendererOption<4>(lua_State*);

int TLuaParticleSystem::CompileParam(lua_State* L) {
    // Marks where this expression begins, so that a failure removes its steps and keeps those of
    // parameters compiled earlier.
    const std::size_t before = mPending.size();
    int width = 0;
    // luaL_error may leave by a long jump that skips destructors, so the text is copied from the
    // TString into this plain buffer; anything past 255 bytes is cut.
    char message[256] = {};
    bool compiled;
    {
        TString error;
        compiled = Compile(L, 1, 0, &width, &error);
        if (!compiled) {
            mPending.erase(mPending.begin() + static_cast<std::ptrdiff_t>(before), mPending.end());
            std::snprintf(message, sizeof message, "%s", error.CStr());
        }
    }
    // Raised with nothing of ours left to destroy on the way out.
    if (!compiled) return luaL_error(L, "CompileParam: %s", message);
    lua_pushnumber(L, width);
    return 1;
}

bool TLuaParticleSystem::Compile(lua_State* L, int index, int depth, int* width, TString* error) {
    // Depths 0 to 64 are allowed. The stack check reserves room for what one level pushes, since
    // nested tables keep their values there while their parameters are compiled.
    if (depth > kMaxNesting || mPending.size() >= kMaxProgramLength || !lua_checkstack(L, 4)) {
        *error = "the expression is too large";
        return false;
    }
    index = AbsIndex(L, index);
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: {
            const float value = TLuaArg<float>::Get(L, index);
            mPending.push_back({MakeParticleConstant(&value, 1), {}, 0});
            *width = 1;
            return true;
        }
        case LUA_TUSERDATA:
            return CompileMember(L, index, width, error);
        case LUA_TTABLE:
            return CompileTable(L, index, depth, width, error);
        default:
            *error = TString::Format("a %s is not a particle value", lua_typename(L, lua_type(L, index)));
            return false;
    }
}

bool TLuaParticleSystem::CompileMember(lua_State* L, int index, int* width, TString* error) {
    int offset = 0, size = 0;
    if (!ToHandle(L, index, &offset, &size)) {
        *error = "a userdata that is not a particle member";
        return false;
    }
    // In a shared state a handle may come from another effect, so it is checked against this
    // system. With 8 floats in the record, offset 6 allows width 2 but not 3; offset -2 needs two
    // registered functions.
    const bool inside =
        offset >= 0 ? offset + size <= mRecordFloats : -offset - 1 < static_cast<int>(mRegistered.size());
    if (!inside || size < 1 || size > TParticleValueStack::kMaxWidth) {
        *error = TString::Format("the member (%d, %d) is outside the particle", offset, size);
        return false;
    }
    mPending.push_back({MakeParticleMember(offset, size), {}, 0});
    *width = size;
    return true;
}

bool TLuaParticleSystem::CompileTable(lua_State* L, int index, int depth, int* width, TString* error) {
    // Restores the stack on each of the many ways out, including the parameter table left there
    // while its entries are compiled.
    TLuaStackGuard guard(L);
    lua_pushstring(L, "cmd");
    lua_rawget(L, index);
    const int cmdType = lua_type(L, -1);
    TString kind = cmdType == LUA_TSTRING ? LuaToString(L, -1) : TString();
    lua_pop(L, 1);
    if (cmdType != LUA_TNIL && cmdType != LUA_TSTRING) {
        *error = "a value's cmd is not a string";
        return false;
    }
    // A table without a kind is its own parameter list.
    int params = index;
    if (kind.IsEmpty()) {
        const int n = static_cast<int>(lua_objlen(L, index));
        float values[TParticleValueStack::kMaxWidth];
        bool numbers = true;
        // A list of numbers only becomes one constant: {1, 2, 3} is a single step of width 3. The
        // first entry that is not a number ends the loop, and the list is compiled as the
        // parameters of fVec.
        for (int k = 1; k <= n && numbers; ++k) {
            lua_rawgeti(L, index, k);
            numbers = lua_type(L, -1) == LUA_TNUMBER;
            // Numbers past the fourth are still counted but not stored, so a list that is too long
            // reaches the error below without overrunning the array.
            if (numbers && k <= TParticleValueStack::kMaxWidth) values[k - 1] = TLuaArg<float>::Get(L, -1);
            lua_pop(L, 1);
        }
        if (numbers) {
            if (n < 1 || n > TParticleValueStack::kMaxWidth) {
                *error = TString::Format("a vector of %d numbers; vectors have 1 to 4", n);
                return false;
            }
            mPending.push_back({MakeParticleConstant(values, n), {}, 0});
            *width = n;
            return true;
        }
        kind = "fVec";
    } else {
        lua_pushstring(L, "params");
        lua_rawget(L, index);
        if (!lua_istable(L, -1)) {
            *error = TString::Format("%s has no parameter table", kind);
            return false;
        }
        params = lua_gettop(L);
    }
    const int arity = static_cast<int>(lua_objlen(L, params));
    // Checked before compiling, since the value stack could not hold more arguments at once.
    if (arity > TParticleValueStack::kMaxValues) {
        *error = TString::Format("%s has %d parameters", kind, arity);
        return false;
    }
    std::vector<std::uint8_t> widths;
    widths.reserve(static_cast<std::size_t>(arity));
    for (int k = 1; k <= arity; ++k) {
        lua_rawgeti(L, params, k);
        int argumentWidth = 0;
        // Parameters are compiled before the function, so the steps come out in the order a stack
        // needs: {1, m} with a member m gives the constant 1, the member, then fVec with two
        // arguments. Steps left by a failure are removed by CompileParam.
        if (!Compile(L, -1, depth + 1, &argumentWidth, error)) return false;
        lua_pop(L, 1);
        if (argumentWidth < 1 || argumentWidth > TParticleValueStack::kMaxWidth) {
            *error = TString::Format("parameter %d of %s is %d floats wide", k, kind, argumentWidth);
            return false;
        }
        widths.push_back(static_cast<std::uint8_t>(argumentWidth));
    }
    std::shared_ptr<TParticleFunction> function = FindFunction(kind);
    if (!function) {
        *error = TString::Format("Type not found: %s", kind);
        return false;
    }
    const int result = function->ResultWidth(arity, widths.data());
    // Width 0 passes here but is refused above as a parameter, so a function that yields no value
    // can stand only at the top of an expression.
    if (result < 0 || result > TParticleValueStack::kMaxWidth) {
        *error = TString::Format("%s gives a value %d floats wide", kind, result);
        return false;
    }
    mPending.push_back({std::move(function), std::move(widths), static_cast<std::uint8_t>(arity)});
    *width = result;
    return true;
}

std::shared_ptr<TParticleFunction> TLuaParticleSystem::FindFunction(const TString& kind) {
    // Built-in operations come first, so a named value cannot replace one of the same name.
    if (std::shared_ptr<TParticleFunction> function = MakeParticleOperation(kind)) return function;
    const auto it = mNamedValues.find(kind);
    if (it == mNamedValues.end()) return nullptr;
    it->second->SetName(kind);
    return it->second;
}

}  // namespace TS50
