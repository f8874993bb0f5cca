#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/rtti.h"
#include "core/base/tstring.h"

namespace TS50 {

class TParticleFunction;
class TRandom;

// What a running operation knows of the particle it works on. The record is the particle's floats; recordFloats
// is how many there are, and no operation reads or writes past them.
struct TParticleContext {
    float* record = nullptr;
    int recordFloats = 0;
    std::uint32_t elapsed = 0;  // milliseconds of this update; 0 while the init stream runs
    bool alive = true;
};

// The stack one program runs on: up to 255 values of 1 to 4 floats each, laid out back to back. The arguments of
// the running operation are the values top .. top + arity - 1; because values lie back to back, the floats of
// an argument follow those of the one before. Fixed storage, so running a program allocates nothing.
class TParticleValueStack {
public:
    static constexpr int kMaxValues = 255;
    static constexpr int kMaxWidth = 4;
    static constexpr int kMaxFloats = kMaxValues * kMaxWidth;

    // registered: the functions that negative member offsets name (may be null: none).
    explicit TParticleValueStack(const std::vector<std::shared_ptr<TParticleFunction>>* registered = nullptr);

    // Empties the stack before a program runs.
    void Reset() {
        mTop = 0;
        mMark = 0;
        mArity = 0;
    }
    // Pushes a value of 1 to 4 floats over the taken arguments (the source may overlap them). False, with
    // nothing pushed, for another width or a full stack.
    bool Push(const float* values, int width);
    // Takes the n values below the mark as the next operation's arguments; false, changing nothing, when fewer
    // than n are there.
    bool TakeArguments(int n);
    // After an operation: what it left becomes the arguments of the operations that follow.
    void EndStep() { mMark = mTop; }
    void SetMark(int mark) { mMark = static_cast<std::uint8_t>(mark); }

    int Top() const { return mTop; }
    int Mark() const { return mMark; }
    int Arity() const { return mArity; }
    int Width(int k) const { return mSizes[mTop + k]; }
    const float* Arg(int k) const { return mData + mOffsets[mTop + k]; }
    // Floats from the start of argument k to the end of the last argument.
    int FloatsFrom(int k) const { return mOffsets[mTop + mArity] - mOffsets[mTop + k]; }

    // The registered function at index, or null when there is none.
    TParticleFunction* Registered(int index) const;

private:
    const std::vector<std::shared_ptr<TParticleFunction>>* mRegistered;
    std::uint8_t mTop = 0;
    std::uint8_t mMark = 0;
    std::uint8_t mArity = 0;
    std::uint8_t mSizes[kMaxValues] = {};
    std::int32_t mOffsets[kMaxValues + 1] = {};
    float mData[kMaxFloats] = {};
};

// An operation of a particle program: takes its arguments from the stack and pushes its result. Compiled
// operations have an empty name; functions registered with a particle system carry the Lua name they were
// registered under. Game code derives its own (an emitter's position, say) and registers them.
class TParticleFunction {
    TS_DECLARE_ROOT_CLASS(TParticleFunction)

public:
    TParticleFunction() = default;
    virtual ~TParticleFunction() = default;
    TParticleFunction(const TParticleFunction&) = delete;
    TParticleFunction& operator=(const TParticleFunction&) = delete;

    // Width of the pushed value given the argument widths; 0 when nothing is pushed. Registered functions are
    // asked with no arguments.
    virtual int ResultWidth(int arity, const std::uint8_t* widths) const = 0;
    // Runs on the stack's current arguments; false stops the program for this particle.
    virtual bool Evaluate(TParticleContext& context, TParticleValueStack& stack) = 0;

    void SetName(const TString& name) { mName = name; }
    const TString& GetName() const { return mName; }

private:
    TString mName;
};

// Pushes a constant of 1 to 4 floats.
std::shared_ptr<TParticleFunction> MakeParticleConstant(const float* values, int width);
// Pushes a member of the particle record (offset >= 0) or runs registered function -offset - 1.
std::shared_ptr<TParticleFunction> MakeParticleMember(int offset, int width);
// The operation of a Lua name or command ("add", "fFade", ...); null for an unknown name.
std::shared_ptr<TParticleFunction> MakeParticleOperation(const TString& name);
// The function kinds that scripts reach as global f-functions, null-terminated, in registration order.
extern const char* const kParticleFunctionKinds[];

// The generator behind every random number of particle scripts and programs, shared by all particle systems.
// Made on first use, seeded from a new GUID.
TRandom& GetParticleRandom();
void SeedParticleRandom(std::uint32_t seed);
// Frees the generator (when the last particle system goes); the next use makes a new one.
void ReleaseParticleRandom();
// A uniform float in [0, 1] from 32 random bits (1 is reachable through rounding).
float ParticleRandomUnit();

// One step of a compiled program: the operation, its argument count and the widths its arguments had when it
// was compiled.
struct TParticleInstruction {
    std::shared_ptr<TParticleFunction> function;
    std::vector<std::uint8_t> widths;
    std::uint8_t arity = 0;
};

// Runs a stream for one particle; false when an operation stopped it (the particle is kept either way).
bool RunParticleProgram(const std::vector<TParticleInstruction>& program, TParticleContext& context,
                        TParticleValueStack& stack);

}  // namespace TS50
