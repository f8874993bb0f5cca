#pragma once

#include <cstdint>
#include <luajit-2.1/lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "core/particle/particlecollection.h"
#include "core/particle/particlefunction.h"
#include "core/particle/particlerenderer.h"
#include "core/script/luabind.h"

namespace TS50 {

class TScript;
class TScriptCode;

// A particle effect described by a Lua script. The script allocates the members of the particle record (after
// the renderer's own), writes expressions over them that compile into native programs (an init stream run on
// each new particle, an animation stream run on every particle at every update), and emits particles from its
// Update function. The Lua state is the system's own, or one shared by all systems while the setting
// "lpsonescript" is on. Main thread only.
class TLuaParticleSystem {
public:
    // The most floats a particle record holds.
    static constexpr int kMaxRecordFloats = 255;

    // Without a renderer the system makes and owns a 2D particle renderer. forFile names the effect file the
    // Lua side is set up for, in the lines of a budget that stops the set-up.
    explicit TLuaParticleSystem(std::unique_ptr<TParticleRenderer> renderer = nullptr,
                                const TString& forFile = TString());
    // A renderer that the caller keeps alive for as long as the system.
    explicit TLuaParticleSystem(TParticleRenderer* renderer);
    virtual ~TLuaParticleSystem();
    TLuaParticleSystem(const TLuaParticleSystem&) = delete;
    TLuaParticleSystem& operator=(const TLuaParticleSystem&) = delete;

    // Loads and runs an effect script file, whose name must end in ".lua"; its own folder, then "fx/", is where
    // the script's textures are looked for. False for another name, a missing file, code that does not compile or
    // a Lua side whose setting up a budget stopped (InitScript); errors while the script runs are logged and do not
    // change the answer.
    virtual bool Load(const TString& name);
    // Runs Lua text as the effect script (for effects made by code rather than read from a file).
    bool LoadSource(const TString& source);
    // One frame: the script's Update (seconds), then the animation pass. An Update whose run is stopped for going
    // past its budget, or fails with a Lua error, is run no more (logged once) until the script is loaded again: a
    // runaway Update would otherwise cost its whole budget every frame, and a failing one log its error every frame.
    // A stopped Update is dropped at once, unrun, by every other system running the same script file (or source).
    // The particles it made live on. The animation pass runs outside the script's runs, on the frame's account of
    // such work (TLuaBudget::TakeFrameWork): a pass past what the account leaves is not made (logged once).
    virtual void Update(std::int32_t milliseconds);
    // The Updates stopped by their budget so far, over all systems.
    static std::int64_t GetUpdateStopCount();
    // Draws the living particles offset by origin.
    void Render(const TVec3& origin);
    bool IsDone() const { return mDone; }
    bool IsUpdateDropped() const { return mUpdateDropped; }

    // Discards every compiled program, allocated member and particle, and (re)builds the Lua side.
    void InitScript();
    // Makes the function reachable from scripts as the global name (a member handle with a negative offset);
    // answers that offset.
    int RegisterFunction(const TString& name, const std::shared_ptr<TParticleFunction>& function);
    // A named function object that commands of that name compile to.
    void AddNamedValue(const TString& name, const std::shared_ptr<TParticleFunction>& function);

    TParticleRenderer* GetRenderer() const { return mRenderer; }
    TScript* GetScript() const { return mScript; }
    int GetScriptId() const { return mScriptId; }
    int GetLivingCount() const { return mCollection.GetLivingCount(); }
    int GetCapacity() const { return mCollection.GetCapacity(); }
    int GetRecordFloats() const { return mRecordFloats; }
    float GetEmissionAccumulator() const { return mAccumulator; }
    const std::vector<TParticleInstruction>& GetInitStream() const { return mInitStream; }
    const std::vector<TParticleInstruction>& GetAnimStream() const { return mAnimStream; }
    const std::vector<TParticleInstruction>& GetPendingProgram() const { return mPending; }

    // The script's native functions. The particles' storage is drawn from the script state's memory budget
    // (TLuaBudget::Hold): storage past it is refused and the script stopped with the budget's line. Each particle
    // made runs the init stream, counted as the running script's instructions: past its budget no more are made.
    // Each stream holds at most 65,536 steps: programs past them are dropped (logged once).
    void SetNumParticles(int count);
    void CreateParticles(float count);
    void SetTextureByName(const TString& name);
    int GetParticleCount() { return mCollection.GetLivingCount(); }
    void AccumulateInitStream();
    void AccumulateAnimStream();
    void Done() { mDone = true; }
    int Allocate(lua_State* L);
    int CompileParam(lua_State* L);
    int GetParticleMemberParts(lua_State* L);
    template <int N>
    int SetRendererOption(lua_State* L);

private:
    class TActiveScope;

    void Construct();
    void SetUpScript();
    void CloseMemberMetatable();
    // Frees the particles' storage and gives its bytes back to the budget they were drawn from.
    void ReleaseStorage();
    void AnimateParticles(std::int32_t milliseconds);
    // Appends the pending program to the stream, or drops it with one line once the stream would pass its bound.
    void Accumulate(std::vector<TParticleInstruction>& stream, const char* which);
    bool FinishLoad();
    // Runs a text of the set-up under a chunk name that says which effect it sets up.
    void RunSetUpChunk(const TString& code, const char* what);
    // Appends the value at index (and, first, its arguments) to the pending program; false with a message.
    bool Compile(lua_State* L, int index, int depth, int* width, TString* error);
    bool CompileMember(lua_State* L, int index, int* width, TString* error);
    bool CompileTable(lua_State* L, int index, int depth, int* width, TString* error);
    std::shared_ptr<TParticleFunction> FindFunction(const TString& kind);

    std::unique_ptr<TParticleRenderer> mOwnedRenderer;
    TParticleRenderer* mRenderer;
    TParticleCollection mCollection;
    std::int64_t mStorageHeld = 0;  // the bytes of the storage drawn from mScript's budget
    std::unique_ptr<TScript> mOwnScript;
    TScript* mScript = nullptr;
    int mScriptId = 0;
    bool mSharedScript = false;
    // The global that holds this effect's Update: "Update", or "Update<id>" in a shared state.
    TString mUpdateName = "Update";
    std::shared_ptr<TScriptCode> mCode;
    TString mFolder;
    TString mSourceName;  // the script file loaded, for log lines
    TString mSetUpFor;    // the effect file named at making, which the Lua side is set up for
    bool mUpdateDropped = false;
    bool mSetUpStopped = false;   // InitScript was stopped by a budget: nothing is loaded
    bool mStreamRefused = false;  // a program past a stream's bound was dropped (logged once)
    bool mPassRefused = false;    // an animation pass past the frame's account was left undone (logged once)
    std::string mRunawayKey;      // the file and code loaded, the key of RunawayUpdates
    int mRecordFloats = 0;
    std::vector<std::uint8_t> mMemberWidths;
    std::vector<std::shared_ptr<TParticleFunction>> mRegistered;
    std::map<TString, std::shared_ptr<TParticleFunction>, TByteOrder> mNamedValues;
    std::vector<TParticleInstruction> mInitStream;
    std::vector<TParticleInstruction> mAnimStream;
    std::vector<TParticleInstruction> mPending;
    float mRenderAlpha = 1.0f;
    bool mDone = false;
    float mAccumulator = 0.0f;
    TLuaBindings mBindings;
};

}  // namespace TS50
