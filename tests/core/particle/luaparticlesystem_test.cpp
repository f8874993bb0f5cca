/*
 * Runs Lua effect scripts on a particle system without drawing anything and checks what they
 * compile to and how many particles live. A script allocates members, then compiles expressions
 * into two streams of instructions: the init stream runs for a particle when it is created, the
 * anim stream on each Update. Update first calls the script's own Update function, which may
 * create particles, and then animates, so new particles get their first pass in the same frame.
 * Script mistakes show up as Lua errors or as log lines, depending on the case.
 */
#include "core/particle/luaparticlesystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "core/script/script.h"
#include "tests/core/script/scripttestsupport.h"

namespace TS50 {
namespace {

// A particle system on its own Lua state, in a temp working folder with a debug log.
class LuaParticleSystemTest : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        system_ = std::make_unique<TLuaParticleSystem>();
    }
    // The system goes before the base class takes down what it runs on. The setting is put back so
    // that the shared state one test turns on does not reach the next.
    void TearDown() override {
        system_.reset();
        SetSetting("lpsonescript", "");
        ScriptTest::TearDown();
    }

    // Runs Lua text in the system's state; false when it raised an error.
    bool Lua(const std::string& code) { return system_->GetScript()->DoLuaString(code.c_str()); }
    // Evaluates an expression by running it as a return statement with one result, then pops that
    // result so the Lua stack stays level. Booleans must be turned into numbers by the caller,
    // since lua_tonumber reads them as 0.
    double Number(const std::string& expression) {
        lua_State* L = system_->GetScript()->GetLuaState();
        EXPECT_TRUE(system_->GetScript()->DoLuaString(("return " + expression).c_str(), -1, 1)) << expression;
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    std::unique_ptr<TLuaParticleSystem> system_;
};

TEST_F(LuaParticleSystemTest, EffectMembersFollowTheRenderersMembers) {
    ASSERT_TRUE(Lua("pAge = Allocate(1)"));
    // The built-in members take floats 0 to 9, so the first one allocated starts at offset 10 with
    // width 1, and the record grows to 11 floats. Select with 1 passes on both offset and width,
    // of which only the first is kept.
    EXPECT_EQ(Number("select(1, GetParticleMemberParts(pAge))"), 10);
    EXPECT_EQ(Number("select(2, GetParticleMemberParts(pAge))"), 1);
    EXPECT_EQ(Number("select(1, GetParticleMemberParts(pPosition))"), 0);
    EXPECT_EQ(Number("select(2, GetParticleMemberParts(pColor))"), 4);
    EXPECT_EQ(system_->GetRecordFloats(), 11);
}

TEST_F(LuaParticleSystemTest, CompileParamBuildsPostfixPrograms) {
    // CompileParam returns the width of the value and leaves the instructions as the pending
    // program, which every successful call starts anew. Three plain numbers become a single
    // constant that takes no operands.
    EXPECT_EQ(Number("CompileParam({1, 2, 3})"), 3);
    ASSERT_EQ(system_->GetPendingProgram().size(), 1u);
    EXPECT_EQ(system_->GetPendingProgram()[0].arity, 0);

    EXPECT_EQ(Number("CompileParam({cmd = 'add', params = {Vec2(1, 2), pPosition}})"), 2);
    const auto& pending = system_->GetPendingProgram();
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending[3].arity, 2);
    // Each instruction knows the widths of its operands. The operands come first and the function
    // last, so it finds them on the value stack.
    EXPECT_EQ(pending[3].widths, (std::vector<std::uint8_t>{2, 2}));
    EXPECT_STREQ(pending[3].function->GetClassName(), "FAdd");

    // A table of non-numbers is a vector of its elements.
    EXPECT_EQ(Number("CompileParam({pScale, 2})"), 2);
    EXPECT_STREQ(system_->GetPendingProgram().back().function->GetClassName(), "FVec");
}

// Compilation refuses what the programs could not run safely, as a Lua error that leaves the program as it was.
TEST_F(LuaParticleSystemTest, CompileErrorsAreLuaErrors) {
    // Widths run from 1 to 4, which rules out the five-element vectors, also as a nested
    // parameter, and the allocations of 0 and 5. The table that contains itself would otherwise be
    // followed without end. The 70 allocations of 4 ask for 280 floats, more than a record may
    // have.
    const char* const refused[] = {
        "CompileParam({cmd = 'nosuch', params = {1}})",
        "CompileParam({1, 2, 3, 4, 5})",
        "CompileParam({cmd = 'add', params = {{1, 2, 3, 4, 5}, 1}})",
        "CompileParam({cmd = 'fVec', params = {fDebug(1)}})",
        "CompileParam('text')",
        "local t = {cmd = 'add'}; t.params = {t, t}; CompileParam(t)",
        "Allocate(5)",
        "Allocate(0)",
        "for i = 1, 70 do Allocate(4) end",
    };
    for (const char* code : refused) {
        EXPECT_FALSE(Lua(code)) << code;
        EXPECT_TRUE(system_->GetPendingProgram().empty()) << code;
    }
    EXPECT_GE(CountInLog("Type not found: nosuch"), 1);
}

TEST_F(LuaParticleSystemTest, MemberMethodsFillTheirStreamsAndGlobalInitTheInitStream) {
    // An assignment compiles its value, the member's offset and width, then the assign.
    ASSERT_TRUE(Lua("pScale:Init(2)"));
    EXPECT_EQ(system_->GetInitStream().size(), 4u);
    // Three of the six instructions are the assignment; the value on the right takes the other
    // three.
    ASSERT_TRUE(Lua("pScale:Anim(pScale * 2)"));
    EXPECT_EQ(system_->GetAnimStream().size(), 6u);
    // The global Init has no member to assign to, so it adds just the constant and the call. It
    // appends to what pScale:Init put there: 4 and 2 make 6.
    ASSERT_TRUE(Lua("Init(fDebug(1))"));
    EXPECT_EQ(system_->GetInitStream().size(), 6u);
    ASSERT_TRUE(Lua("Anim(fDebug(2))"));
    EXPECT_EQ(system_->GetAnimStream().size(), 8u);
}

// The whole effect, run headless on a test clock: two particles a frame for a second, each living 100 ms.
TEST_F(LuaParticleSystemTest, HundredFramesGiveTheExpectedLiveCounts) {
    // The age is advanced before the expiry test because the stream runs in the order in which it
    // was written. The 1.0001 leaves room for rounding in the summed clock, so that frame 50 at
    // one second still creates particles.
    ASSERT_TRUE(system_->LoadSource(R"(
        pAge = Allocate(1)
        SetNumParticles(50)
        pAge:Init(0)
        pPosition:Init(Vec2(100, 100))
        pAge:Anim(pAge + fAge())
        pPosition:Anim(pPosition + fTimeScale(Vec2(0, 50)))
        Anim(fExpire(fLessEqual(100, pAge)))
        local clock = 0
        function Update(seconds)
            clock = clock + seconds
            if clock <= 1.0001 then CreateParticles(2) elseif GetParticleCount() == 0 then Done() end
        end)"));
    std::vector<int> counts;
    for (int frame = 1; frame <= 100; ++frame) {
        system_->Update(20);
        counts.push_back(system_->GetLivingCount());
    }
    // Each particle is animated in the frame it is made and expires at its fifth pass.
    for (int frame = 1; frame <= 100; ++frame) {
        // In frame 5 there are 10 for a moment, then the first pair reaches 100 ms and expires,
        // which leaves 8. After frame 50 nothing is created and a pair goes each frame: 6, 4, 2,
        // 0. The script sees the zero in the next frame and calls Done.
        const int expected = frame <= 4 ? 2 * frame : frame <= 50 ? 8 : frame <= 54 ? 8 - 2 * (frame - 50) : 0;
        EXPECT_EQ(counts[frame - 1], expected) << "frame " << frame;
    }
    EXPECT_TRUE(system_->IsDone());
}

TEST_F(LuaParticleSystemTest, EmissionOwesAndRepaysFractions) {
    ASSERT_TRUE(Lua("SetNumParticles(4)"));
    // A started particle is made whole and the excess is owed: 2.5 gives 3 particles and leaves
    // -0.5. The next 0.3 only pays back part of that, so none is made.
    system_->CreateParticles(2.5f);
    EXPECT_EQ(system_->GetLivingCount(), 3);
    EXPECT_FLOAT_EQ(system_->GetEmissionAccumulator(), -0.5f);
    system_->CreateParticles(0.3f);
    EXPECT_EQ(system_->GetLivingCount(), 3);
    EXPECT_FLOAT_EQ(system_->GetEmissionAccumulator(), -0.2f);
    // 4.8 would be due, but just one slot is free. The rest is dropped, not saved up, or a full
    // system would burst as soon as slots came free.
    system_->CreateParticles(5);
    EXPECT_EQ(system_->GetLivingCount(), 4);
    EXPECT_EQ(system_->GetEmissionAccumulator(), 0);

    ASSERT_TRUE(Lua("SetNumParticles(4)"));
    // Setting the size again removes the particles. The first half makes one and owes 0.5, the
    // second only settles the debt, and the third makes the next one.
    system_->CreateParticles(0.5f);
    system_->CreateParticles(0.5f);
    EXPECT_EQ(system_->GetLivingCount(), 1);
    system_->CreateParticles(0.5f);
    EXPECT_EQ(system_->GetLivingCount(), 2);

    ASSERT_TRUE(Lua("SetNumParticles(0)"));
    // With no room at all the call changes nothing: the -0.5 is still the debt from the calls
    // above.
    system_->CreateParticles(1);
    EXPECT_EQ(system_->GetLivingCount(), 0);
    EXPECT_EQ(system_->GetEmissionAccumulator(), -0.5f);
}

// A new size is allocated before the old storage is let go: a size that cannot be had keeps the particles.
TEST_F(LuaParticleSystemTest, RefusedParticleCountKeepsTheParticles) {
    ASSERT_TRUE(Lua("SetNumParticles(10)"));
    system_->CreateParticles(3);
    for (const char* code : {"SetNumParticles(2^30)", "SetNumParticles(-1)"}) {
        // A refused size is reported in the log and not as a Lua error, so the script goes on
        // running.
        ASSERT_TRUE(Lua(code));
        EXPECT_EQ(system_->GetCapacity(), 10) << code;
        EXPECT_EQ(system_->GetLivingCount(), 3) << code;
    }
    EXPECT_GE(CountInLog("SetNumParticles: cannot hold"), 2);
}

TEST_F(LuaParticleSystemTest, ExpiredSlotsAreFreeForTheNextParticle) {
    // The scale is set to 0 at creation, so this expiry test does not fire. The expiry on 1 added
    // below fires for every particle in its first pass.
    ASSERT_TRUE(system_->LoadSource("SetNumParticles(3)\nAnim(fExpire(pScale))\npScale:Init(fPick(0, 0))"));
    system_->CreateParticles(3);
    ASSERT_TRUE(Lua("SetNumParticles(3); Anim(fExpire(1))"));
    system_->CreateParticles(3);
    system_->Update(10);
    EXPECT_EQ(system_->GetLivingCount(), 0);
    // There are just three slots, so three new particles fit only if the expired ones gave theirs
    // back.
    system_->CreateParticles(3);
    EXPECT_EQ(system_->GetLivingCount(), 3);
}

// A registered function's handle names it by a negative offset; its values reach the programs.
class Emitter final : public TParticleFunction {
public:
    // The compiler plans with this width, so it has to match the number of floats that Evaluate
    // pushes.
    int ResultWidth(int, const std::uint8_t*) const override { return 2; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        const float at[2] = {400, 300};
        return stack.Push(at, 2);
    }
};

// Copies the particle's first floats out, so a test can see what the programs wrote.
class Probe final : public TParticleFunction {
public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext& context, TParticleValueStack& stack) override {
        // Takes a copy, so the test can look at the values after the pass has ended.
        seen.assign(context.record, context.record + context.recordFloats);
        const float zero = 0;
        // A function has to push its result even when nobody needs it, here the one float that
        // ResultWidth announced.
        return stack.Push(&zero, 1);
    }
    std::vector<float> seen;
};

TEST_F(LuaParticleSystemTest, RegisteredFunctionsFeedThePrograms) {
    // Handles count down from -1 in the order of registration, which keeps them apart from member
    // offsets, since those start at 0.
    EXPECT_EQ(system_->RegisterFunction("dLocus", std::make_shared<Emitter>()), -1);
    auto probe = std::make_shared<Probe>();
    EXPECT_EQ(system_->RegisterFunction("probe", probe), -2);
    EXPECT_EQ(Number("select(1, GetParticleMemberParts(dLocus))"), -1);
    // The emitter gives (400, 300), so the position becomes (401, 302), and the negated vector is
    // (-3, 4). Indices count from 1, so the scale is 300 + 4 = 304. It reads pUp, which must
    // therefore be initialized in an earlier line.
    ASSERT_TRUE(system_->LoadSource(R"(
        SetNumParticles(2)
        pPosition:Init(dLocus + Vec2(1, 2))
        pUp:Init(-Vec2(3, -4))
        pScale:Init(dLocus[2] + pUp[2])
        Anim(probe))"));
    system_->CreateParticles(1);
    system_->Update(10);
    ASSERT_GE(probe->seen.size(), 5u);
    EXPECT_EQ(probe->seen[0], 401);
    EXPECT_EQ(probe->seen[1], 302);
    EXPECT_EQ(probe->seen[2], -3);
    EXPECT_EQ(probe->seen[3], 4);
    EXPECT_EQ(probe->seen[4], 304);

    // The emitter's value has two parts, so index 3 is out of range. The script still runs without
    // a Lua error, and the mistake is reported once in the log.
    ASSERT_TRUE(Lua("pScale:Anim(dLocus[3])"));
    system_->Update(10);
    EXPECT_EQ(CountInLog("Out of range parameter index [3] when indexing dLocus"), 1);
}

TEST_F(LuaParticleSystemTest, OnlyLuaFileNamesLoad) {
    // Load takes a file name, not source text, so this line must not run; gRan staying unset
    // proves it.
    EXPECT_FALSE(system_->Load("gRan = 1"));
    EXPECT_FALSE(system_->Load("fx/missing.lua"));
    EXPECT_EQ(Number("gRan or 0"), 0);
    Write("assets/fx/ran.lua", "gRan = 2\nDone()");
    InitFileSystem();
    EXPECT_TRUE(system_->Load("fx/ran.lua"));
    EXPECT_EQ(Number("gRan"), 2);
    EXPECT_FALSE(system_->IsDone());  // Load clears what the script set while it ran
}

// Update hands the seconds to the script as a number, not as text in Lua source.
TEST_F(LuaParticleSystemTest, UpdateReceivesTheSecondsAsANumber) {
    ASSERT_TRUE(system_->LoadSource("function Update(seconds) gSeconds = seconds end"));
    system_->Update(12);
    // The expected value is a float widened to double. It is not equal to the double 0.012, so the
    // exact comparison would notice a detour through rounded text.
    EXPECT_EQ(Number("gSeconds"), static_cast<double>(12 / 1000.0f));
}

TEST_F(LuaParticleSystemTest, SharedStateKeepsEachEffectsUpdate) {
    // The fixture's system was made before the setting changed and has a state of its own, so it
    // is dropped and two new ones are created.
    system_.reset();
    SetSetting("lpsonescript", "1");
    auto first = std::make_unique<TLuaParticleSystem>();
    auto second = std::make_unique<TLuaParticleSystem>();
    EXPECT_EQ(first->GetScript(), second->GetScript());
    EXPECT_NE(first->GetScriptId(), second->GetScriptId());
    ASSERT_TRUE(first->LoadSource("SetNumParticles(10)\nfunction Update() CreateParticles(1) end"));
    ASSERT_TRUE(second->LoadSource("SetNumParticles(10)\nfunction Update() CreateParticles(2); Done() end"));
    // Both scripts define a global named Update in the same state, so the second would replace the
    // first if each were not kept under its own name. Two updates adding 1 and one adding 2 both
    // give 2, and Done reaches only the system that called it.
    first->Update(10);
    second->Update(10);
    first->Update(10);
    EXPECT_EQ(first->GetLivingCount(), 2);
    EXPECT_EQ(second->GetLivingCount(), 2);
    EXPECT_FALSE(first->IsDone());
    EXPECT_TRUE(second->IsDone());

    TScript* shared = second->GetScript();
    // The name is built while the first system still exists, because its number is part of it. Its
    // function has to leave the shared state together with the system.
    const TString firstUpdate = TString::Format("Update%d", first->GetScriptId());
    first.reset();
    lua_State* L = shared->GetLuaState();
    LuaPushString(L, firstUpdate);
    lua_rawget(L, LUA_GLOBALSINDEX);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    // The state must outlive the first system. The second still creates two particles although it
    // is done, as Done only sets a flag.
    second->Update(10);
    EXPECT_EQ(second->GetLivingCount(), 4);
}

TEST_F(LuaParticleSystemTest, GeneratorAndTimeoutHelpers) {
    // The arguments are particles per second and milliseconds: 10 and 250 make 2.5, so 2 come out
    // and the half is carried into the next call, which gives 3.
    ASSERT_TRUE(Lua("gen = NewParticleGenerator(); a = gen(10, 250); b = gen(10, 250); c = gen(0, 1000)"));
    EXPECT_EQ(Number("a"), 2);
    EXPECT_EQ(Number("b"), 3);
    EXPECT_EQ(Number("c"), 0);
    // The timeout checks what is left before it subtracts. The second call brings the sum to 0.08,
    // past the 0.05, but still says no; the call after it says yes.
    ASSERT_TRUE(Lua("t = NewTimeout(0.05); x = t(0.04); y = t(0.04); z = t(0.01)"));
    EXPECT_EQ(Number("x and 1 or 0"), 0);
    EXPECT_EQ(Number("y and 1 or 0"), 0);
    EXPECT_EQ(Number("z and 1 or 0"), 1);
}

}  // namespace
}  // namespace TS50
