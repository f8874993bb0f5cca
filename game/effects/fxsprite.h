#pragma once

#include <cstdint>
#include <luajit-2.1/lua.hpp>
#include <memory>
#include <set>

#include "core/base/clock.h"
#include "core/base/rtti.h"
#include "core/base/task.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "core/particle/luaparticlesystem.h"
#include "core/particle/particlefunction.h"
#include "core/script/luabind.h"
#include "core/sprite/sprite.h"

namespace Brassmoor {

class TFxSpriteAnimTask;

// A particle function that pushes one 2D value the effect sprite keeps up to date.
class TEmitterValue : public TS50::TParticleFunction {
    TS_DECLARE_CLASS(TEmitterValue, TS50::TParticleFunction)

public:
    explicit TEmitterValue(const TS50::TVec2& initial) : value(initial) {}
    int ResultWidth(int, const std::uint8_t*) const override { return 2; }
    bool Evaluate(TS50::TParticleContext& context, TS50::TParticleValueStack& stack) override;

    TS50::TVec2 value;
};

// "dLocus" of effect scripts: where the sprite was last drawn, on the target.
class TEmitterLocus : public TEmitterValue {
    TS_DECLARE_CLASS(TEmitterLocus, TEmitterValue)

public:
    TEmitterLocus() : TEmitterValue(TS50::TVec2(400.0f, 300.0f)) {}
};

// "dUp" of effect scripts: the unit direction the sprite's top faced when last drawn.
class TEmitterUp : public TEmitterValue {
    TS_DECLARE_CLASS(TEmitterUp, TEmitterValue)

public:
    TEmitterUp() : TEmitterValue(TS50::TVec2(0.0f, -1.0f)) {}
};

// A sprite that carries a particle effect scripted in Lua (an effect script under "fx/"). Every draw hands the
// sprite's place and up direction on the target to the script as "dLocus" and "dUp", so the particles follow the
// sprite through its parents. The script reads the global "gActive" as its switch (SetActive) and may make child
// effects with CreateFx{x =, y =, layer =, spec =}: the child is placed at (x, y) in this sprite and its script is
// looked up in this sprite's folder; at most 256 effects made so live at once in the program (more are refused with
// a log line). An animation task (GetFxAnimTask unless another is given) advances the
// particles of drawn effects and drops the ones whose script has called Done. Made only by CreateFxSprite, held
// by shared pointers. Main thread only.
class TFxSprite : public TS50::TSprite {
    TS_DECLARE_CLASS(TFxSprite, TS50::TSprite)

public:
    ~TFxSprite() override;

    void Draw(const TS50::TDrawSpec& parentSpec, std::int32_t levels) override;
    // The sprite's own picture, then its particles.
    void Render(const TS50::TDrawSpec& spec) override;

    // Loads the effect script (path, or else "fx/" + path) and enrols the sprite with the task (null: the
    // program-wide one). With restart, the effect's Lua side is made anew first and the sprite counts as not yet
    // drawn. An empty path loads nothing and answers true. False, logged, when the script cannot be loaded: the
    // sprite then shows no particles and is not enrolled.
    bool LoadSpec(TFxSpriteAnimTask* task, const TS50::TString& path, bool restart);

    // Sets the effect script's switch "gActive".
    void SetActive(double value);

    TS50::TLuaParticleSystem& GetParticleSystem() { return mSystem; }
    // The script loaded last, and the folder (the part of the creating path before its first "/") in which
    // CreateFx looks for child effects.
    const TS50::TString& GetSpecPath() const { return mSpecPath; }
    const TS50::TString& GetSpecFolder() const { return mSpecFolder; }
    bool WasDrawn() const { return mDrawn; }
    TS50::TVec2 GetLocus() const { return mLocus->value; }
    TS50::TVec2 GetUp() const { return mUp->value; }

    // Where the particles are drawn relative to the target.
    TS50::TVec3 particleOffset;

private:
    friend std::shared_ptr<TFxSprite> CreateFxSprite(std::int32_t layer, const TS50::TString& path,
                                                     TFxSpriteAnimTask* task);

    // file: the effect file the sprite is made for (the path, or else "fx/" + path, as found), named in the lines of
    // its Lua side's set-up.
    TFxSprite(std::int32_t layer, const TS50::TString& file);
    // Binds CreateFx and sets gParent in the effect's (current) Lua state.
    void BindScript();
    int CreateFx(lua_State* L);
    // LoadSpec's load of the effect named path, from file, the one found for it.
    bool LoadFile(TFxSpriteAnimTask* task, const TS50::TString& path, const TS50::TString& file);

    std::shared_ptr<TEmitterLocus> mLocus;
    std::shared_ptr<TEmitterUp> mUp;
    TS50::TLuaParticleSystem mSystem;
    TS50::TString mSpecPath;
    TS50::TString mSpecFolder;
    bool mDrawn = false;
    bool mMadeByScript = false;  // by CreateFx: counted against the effects scripts may make
    TS50::TLuaBindings mBindings;
};

// A new effect sprite at draw index layer, running the effect script at path (none when empty) under the task
// (null: the program-wide one). A script that cannot be loaded leaves a sprite without particles.
std::shared_ptr<TFxSprite> CreateFxSprite(std::int32_t layer, const TS50::TString& path,
                                          TFxSpriteAnimTask* task = nullptr);

// Advances the particles of its effect sprites in whole 12 ms steps of its time, at most four steps a run, and
// only for effects that have been drawn; drops effects that are gone or done, taking a finished effect from its
// parent sprite. Once an effect's Update has been stopped by its budget in a run, the other effects are not advanced
// until the next run, so that a run costs at most one budget. Holds the sprites weakly. Ends (answers false) once it
// holds none.
class TFxSpriteAnimTask : public TS50::TAnimTask {
public:
    static constexpr std::uint32_t kStepMs = 12;
    static constexpr std::uint32_t kMostSteps = 4;

    explicit TFxSpriteAnimTask(TS50::TClockPtr clock = nullptr);
    // Clears the program-wide pointer when it is this task.
    ~TFxSpriteAnimTask() override;

    bool Step() override;
    void Add(const std::shared_ptr<TFxSprite>& sprite);
    std::size_t GetCount() const { return mSprites.size(); }

private:
    std::set<std::weak_ptr<TFxSprite>, std::owner_less<std::weak_ptr<TFxSprite>>> mSprites;
    std::uint32_t mLastTime;
};

// The program-wide effect task, made on first use: a 15 ms task in the platform's frame tasks, which own it (the
// module keeps it while there is no platform). A task that ended is replaced by a new one.
TFxSpriteAnimTask* GetFxAnimTask();

}  // namespace Brassmoor
