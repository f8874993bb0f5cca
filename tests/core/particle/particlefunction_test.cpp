/*
 * Builds small particle programs, runs them against a six-float record and checks the value left
 * on top of the stack, or that the program stopped. Run turns its arguments into constant
 * instructions followed by one operation and hands them to RunProgram, which resets the context,
 * executes and reads the result. The record, context and stack belong to the fixture, so a test
 * can inspect a run's side effects afterwards. Stateless operations are covered by a table; those
 * that depend on time, a counter, the log or the record have tests of their own.
 */
#include "core/particle/particlefunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/core/script/scripttestsupport.h"

namespace TS50 {
namespace {

using Floats = std::vector<float>;
// NaN compares false with every number, so a range check that looks for values too low or too high
// lets it through. The NaN rows below pin down what happens instead: selection and indexing stop,
// fLess gives 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A particle record and a program that pushes constants and then runs one operation on them.
class ParticleOperationTest : public script_test::ScriptTest {
protected:
    // Runs the operation over the arguments; the result's floats, or nothing when the program stopped.
    bool Run(const char* name, const std::vector<Floats>& arguments, Floats* result, std::uint32_t elapsed = 0) {
        std::vector<TParticleInstruction> program;
        for (const Floats& argument : arguments) {
            // The last field is the number of arguments an instruction takes off the stack; a
            // constant takes none and pushes its floats as one value.
            program.push_back({MakeParticleConstant(argument.data(), static_cast<int>(argument.size())), {}, 0});
        }
        std::shared_ptr<TParticleFunction> operation = MakeParticleOperation(name);
        EXPECT_TRUE(operation) << name;
        // EXPECT_TRUE records a failure but does not leave the function, and an unknown name gives
        // a null operation, so this return keeps it out of the program.
        if (!operation) return false;
        program.push_back({operation, {}, static_cast<std::uint8_t>(arguments.size())});
        return RunProgram(program, result, elapsed);
    }

    bool RunProgram(const std::vector<TParticleInstruction>& program, Floats* result, std::uint32_t elapsed = 0) {
        // Set on each run because a test may assign a new vector to record_, which can move its
        // storage.
        context_.record = record_.data();
        context_.recordFloats = static_cast<int>(record_.size());
        context_.elapsed = elapsed;
        // An earlier fExpire may have cleared this. Without the reset, a second expiry check in
        // the same test would pass on the first one's outcome.
        context_.alive = true;
        // A stopped program returns before the result is cleared, so the caller's vector still
        // holds the previous run's floats and must not be read.
        if (!RunParticleProgram(program, context_, stack_)) return false;
        result->clear();
        // Takes the topmost value alone, whatever lies beneath it. An operation that pushes
        // nothing, such as fDebug, leaves the result empty, which still counts as a successful
        // run.
        if (stack_.Top() > 0 && stack_.TakeArguments(1)) result->assign(stack_.Arg(0), stack_.Arg(0) + stack_.Width(0));
        return true;
    }

    // The parentheses matter: with braces this would be a vector of the two floats 6 and 0 instead
    // of six zeros.
    Floats record_ = Floats(6, 0.0f);
    TParticleContext context_;
    TParticleValueStack stack_;
};

// One table row. When runs is false the program must stop, and expected is not looked at.
struct OperationCase {
    const char* label;
    const char* name;
    std::vector<Floats> arguments;
    bool runs;
    Floats expected;
    float tolerance = 0.0f;  // exact unless given
};

// These must stay above the table: objects in one source file are initialized in order of
// definition, and the rows copy these vectors.
const Floats kA{1.0f, 2.0f}, kB{5.0f, 10.0f}, kC{-3.0f, 7.0f};

const OperationCase kOperationCases[] = {
    {"fVec builds a vector from scalars", "fVec", {{1}, {2}, {3}}, true, {1, 2, 3}},
    {"fVec takes at most four", "fVec", {{1}, {2}, {3}, {4}, {5}}, false, {}},
    {"add adds components", "add", {kA, kB}, true, {6, 12}},
    {"add refuses a narrower second value", "add", {kA, {5}}, false, {}},
    {"sub subtracts components", "sub", {kB, kA}, true, {4, 8}},
    {"mul scales by a scalar", "mul", {kA, {3}}, true, {3, 6}},
    {"mul refuses a vector factor", "mul", {kA, kB}, false, {}},
    {"div divides by a scalar", "div", {kB, {5}}, true, {1, 2}},
    {"unm negates", "unm", {kC}, true, {3, -7}},
    {"unm takes one argument", "unm", {kC, kC}, false, {}},
    {"fLess below", "fLess", {{1}, {2}}, true, {1}},
    {"fLess equal", "fLess", {{2}, {2}}, true, {0}},
    {"fLess with NaN", "fLess", {{kNaN}, {2}}, true, {0}},
    {"fLessEqual equal", "fLessEqual", {{2}, {2}}, true, {1}},
    {"lt refuses vectors", "lt", {kA, kB}, false, {}},
    {"fSelect 1.7 picks the second", "fSelect", {{1.7f}, kA, kB, kC}, true, kB},
    {"fSelect 0 picks the first", "fSelect", {{0}, kA, kB}, true, kA},
    {"fSelect past the candidates stops", "fSelect", {{2}, kA, kB}, false, {}},
    {"fSelect NaN stops", "fSelect", {{kNaN}, kA, kB}, false, {}},
    {"fFade before the start", "fFade", {{-1}, kA, {2}, kB}, true, kA},
    {"fFade midway", "fFade", {{1}, kA, {2}, kB}, true, {3, 6}},
    {"fFade past the end", "fFade", {{5}, kA, {2}, kB}, true, kB},
    {"fFade of one value", "fFade", {{0.5f}, kA}, true, kA},
    {"fFade through three values", "fFade", {{2.5f}, {0}, {2}, {10}, {1}, {0}}, true, {5}},
    {"fFade with NaN gives the last", "fFade", {{kNaN}, kA, {2}, kB}, true, kB},
    {"fFade refuses values of unequal widths", "fFade", {{1}, kA, {2}, {1, 2, 3}}, false, {}},
    {"fHsl of pure red", "fHsl", {{0, 1, 0.5f, 1}}, true, {1, 0, 0, 1}, 1e-6f},
    {"fHsl refuses a Vec3", "fHsl", {{0, 1, 0.5f}}, false, {}},
    {"fDistance of a 3-4-5 triangle", "fDistance", {{0, 0}, {3, 4}}, true, {5}},
    {"fDistance refuses a narrower second", "fDistance", {{0, 0}, {3}}, false, {}},
    {"vindex 1 is the first component", "vindex", {{4, 5, 6}, {1}}, true, {4}},
    {"vindex 3 is the last component", "vindex", {{4, 5, 6}, {3}}, true, {6}},
    {"vindex 0 is out of range", "vindex", {{4, 5, 6}, {0}}, false, {}},
    {"vindex w+1 is out of range", "vindex", {{4, 5, 6}, {4}}, false, {}},
    {"vindex NaN is out of range", "vindex", {{4, 5, 6}, {kNaN}}, false, {}},
    {"fAlpha replaces the alpha", "fAlpha", {{0.1f, 0.2f, 0.3f, 1}, {0.5f}}, true, {0.1f, 0.2f, 0.3f, 0.5f}},
    {"fAlpha refuses a Vec2", "fAlpha", {kA, {1}}, false, {}},
    {"fAlpha needs its alpha", "fAlpha", {{0.1f, 0.2f, 0.3f}}, false, {}},
    {"f2dRotation of 0", "f2dRotation", {{0}}, true, {1, 0}},
    {"fRange between equal ends", "fRange", {kA, kA}, true, kA},
    {"fRange refuses unequal widths", "fRange", {kA, {1}}, false, {}},
    {"fPick of one value", "fPick", {kB}, true, kB},
    {"fPick of nothing stops", "fPick", {}, false, {}},
    {"fExpire of 0 keeps the particle", "fExpire", {{0}}, true, {0}},
    {"fExpire refuses a vector", "fExpire", {kA}, false, {}},
    {"fAge in the init stream", "fAge", {}, true, {0}},
    {"fTimeScale in the init stream", "fTimeScale", {{0, 98}}, true, {0, 0}},
    {"fDebug pushes nothing", "fDebug", {{1}}, true, {}},
};

TEST_F(ParticleOperationTest, TableOfOperationsGivesExactResults) {
    for (const OperationCase& c : kOperationCases) {
        Floats result;
        const bool ran = Run(c.name, c.arguments, &result);
        EXPECT_EQ(ran, c.runs) << c.label;
        if (!ran || !c.runs) continue;
        // An assertion, not an expectation: the loop below indexes expected by the result's size
        // and would run past its end if the sizes differed. A mismatch ends the whole table.
        ASSERT_EQ(result.size(), c.expected.size()) << c.label;
        for (std::size_t i = 0; i < result.size(); ++i) {
            if (c.tolerance > 0.0f) {
                EXPECT_NEAR(result[i], c.expected[i], c.tolerance) << c.label << " [" << i << "]";
            } else {
                EXPECT_EQ(result[i], c.expected[i]) << c.label << " [" << i << "]";
            }
        }
    }
}

TEST_F(ParticleOperationTest, ResultWidthsFollowTheArguments) {
    // With these widths, fSelect gives the 2 of its first candidate, not the 3 of its selector;
    // add follows its first argument; fAlpha gives 4 whatever comes in; assign gives 0 because it
    // leaves no value.
    const std::uint8_t widths[] = {3, 2, 1};
    EXPECT_EQ(MakeParticleOperation("fVec")->ResultWidth(3, widths), 3);
    EXPECT_EQ(MakeParticleOperation("fSelect")->ResultWidth(3, widths), 2);
    EXPECT_EQ(MakeParticleOperation("add")->ResultWidth(2, widths), 3);
    EXPECT_EQ(MakeParticleOperation("fAlpha")->ResultWidth(2, widths), 4);
    EXPECT_EQ(MakeParticleOperation("assign")->ResultWidth(3, widths), 0);
    EXPECT_FALSE(MakeParticleOperation("nosuch"));
}

TEST_F(ParticleOperationTest, ExpireAndTimeDependOnTheParticleContext) {
    Floats result;
    ASSERT_TRUE(Run("fExpire", {{0.5f}}, &result));
    EXPECT_EQ(result, Floats{1});
    EXPECT_FALSE(context_.alive);
    ASSERT_TRUE(Run("fExpire", {{kNaN}}, &result));
    EXPECT_FALSE(context_.alive);
    ASSERT_TRUE(Run("fTimeScale", {{0, 98}}, &result, 20));
    // The comparison is exact, so the order of operations counts: 98 * 20 / 1000 is about 1.96,
    // and another order could round differently.
    EXPECT_EQ(result, (Floats{0, 98.0f * 20.0f / 1000.0f}));
    ASSERT_TRUE(Run("fAge", {}, &result, 20));
    EXPECT_EQ(result, Floats{20});
}

// The counter belongs to the program entry, so it advances once per evaluation whatever particle runs it.
TEST_F(ParticleOperationTest, CyclesStepThroughTheirRangeAndWrap) {
    // Both cases step by a quarter. The open cycle divides by n = 4 and wraps before reaching 1;
    // the closed one divides by n - 1 = 4 and includes 1. Quarters are exact in binary, so
    // equality holds.
    const struct {
        const char* name;
        float n;
        Floats sequence;
    } cases[] = {
        {"fOpenCycle", 4, {0, 0.25f, 0.5f, 0.75f, 0, 0.25f}},
        {"fClosedCycle", 5, {0, 0.25f, 0.5f, 0.75f, 1, 0}},
    };
    for (const auto& c : cases) {
        const float zero = 0, one = 1;
        // Built once and run for the whole sequence. Calling Run instead would make a new
        // operation each time, and its counter would start over.
        std::vector<TParticleInstruction> program = {{MakeParticleConstant(&zero, 1), {}, 0},
                                                     {MakeParticleConstant(&one, 1), {}, 0},
                                                     {MakeParticleConstant(&c.n, 1), {}, 0},
                                                     {MakeParticleOperation(c.name), {}, 3}};
        for (float expected : c.sequence) {
            Floats result;
            ASSERT_TRUE(RunProgram(program, &result));
            EXPECT_EQ(result, Floats{expected}) << c.name;
        }
    }
    Floats result;
    // A closed cycle of one step divides 0 by n - 1 = 0, so it runs but yields NaN, which needs
    // isnan because NaN does not equal itself.
    ASSERT_TRUE(Run("fClosedCycle", {{0}, {1}, {1}}, &result));
    EXPECT_TRUE(std::isnan(result[0]));
    EXPECT_FALSE(Run("fOpenCycle", {kA, {1}, {4}}, &result));
}

TEST_F(ParticleOperationTest, HslWithTheWrongArgumentIsReported) {
    Floats result;
    EXPECT_FALSE(Run("fHsl", {{0, 1, 0.5f}}, &result));
    EXPECT_EQ(CountInLog("fHsl: Parameter not a Color() value"), 1);
    // Here the first argument is a valid four-float colour, so the count alone is at fault and
    // gets its own message.
    EXPECT_FALSE(Run("fHsl", {{0, 1, 0.5f, 1}, {1}}, &result));
    EXPECT_EQ(CountInLog("fHsl: Wrong number of parameters. Expecting 1, found 2"), 1);
}

TEST_F(ParticleOperationTest, DebugLogsEveryArgument) {
    Floats result;
    ASSERT_TRUE(Run("fDebug", {{1}, {2, 3}}, &result));
    // Arguments appear first to last, each in its own parentheses with six decimals and followed
    // by a space, including the last.
    EXPECT_EQ(CountInLog("Particle Values: (1.000000) (2.000000,3.000000) "), 1);
}

// index, newindex and assign reach into the particle record; none may read or write outside it.
TEST_F(ParticleOperationTest, RecordAccessStaysInsideTheRecord) {
    // Each value is 10 plus its offset, so a result shows which float was read.
    record_ = {10, 11, 12, 13, 14, 15};
    Floats result;
    // The first argument is the member's offset and the second a 1-based index: 2 + 2 - 1 = 3,
    // which holds 13. In the next call 5 + 2 - 1 = 6 is one past the end, and the log names the
    // index, not the offset.
    ASSERT_TRUE(Run("index", {{2}, {2}}, &result));
    EXPECT_EQ(result, Floats{13});
    EXPECT_FALSE(Run("index", {{5}, {2}}, &result));
    EXPECT_EQ(CountInLog("Out of range parameter index [2]"), 1);
    EXPECT_FALSE(Run("index", {{0}, {-300}}, &result));

    // Writes at 1 + 2 - 1 = 2 and leaves the written value as the result. The refused writes after
    // it aim at offsets 6 and -1.
    ASSERT_TRUE(Run("newindex", {{1}, {2}, {7}}, &result));
    EXPECT_EQ(result, Floats{7});
    EXPECT_EQ(record_[2], 7);
    EXPECT_FALSE(Run("newindex", {{5}, {2}, {9}}, &result));
    EXPECT_FALSE(Run("newindex", {{-1}, {1}, {9}}, &result));

    // The arguments are value, offset and width, so 8 and 9 land at offsets 4 and 5. A width of 2
    // at offset 5 would need a seventh float.
    ASSERT_TRUE(Run("assign", {{8, 9}, {4}, {2}}, &result));
    EXPECT_EQ(record_, (Floats{10, 11, 7, 13, 8, 9}));
    EXPECT_FALSE(Run("assign", {{1, 1}, {5}, {2}}, &result));
    EXPECT_FALSE(Run("assign", {{1}, {-1}, {1}}, &result));
    // A value wider than its member fills the member only.
    ASSERT_TRUE(Run("assign", {{1, 2, 3, 4}, {0}, {2}}, &result));
    // The 7 and 13 show that the surplus 3 and 4 did not spill over, and the 9 that the refused
    // assign at offset 5 wrote nothing, not even the float that would have fitted.
    EXPECT_EQ(record_, (Floats{1, 2, 7, 13, 8, 9}));

    // Four floats from offset 4 would end at 8 in a record of six. The negative offset below must
    // stop the program in the same way.
    std::vector<TParticleInstruction> past = {{MakeParticleMember(4, 4), {}, 0}};
    EXPECT_FALSE(RunProgram(past, &result));
    std::vector<TParticleInstruction> unregistered = {{MakeParticleMember(-1, 2), {}, 0}};
    EXPECT_FALSE(RunProgram(unregistered, &result));
}

TEST_F(ParticleOperationTest, AFullStackStopsTheProgram) {
    const float one = 1;
    // Exactly kMaxValues pushes fit and one more must stop. The entries are copies that share a
    // single constant.
    std::vector<TParticleInstruction> program(TParticleValueStack::kMaxValues,
                                              TParticleInstruction{MakeParticleConstant(&one, 1), {}, 0});
    Floats result;
    EXPECT_TRUE(RunProgram(program, &result));
    program.push_back(program.back());
    EXPECT_FALSE(RunProgram(program, &result));
}

TEST_F(ParticleOperationTest, TakingMoreArgumentsThanThereAreChangesNothing) {
    const float one = 1;
    // A finished step comes first, so that the mark and arity compared below come from an earlier
    // take and not from a fresh stack.
    ASSERT_TRUE(stack_.Push(&one, 1));
    ASSERT_TRUE(stack_.TakeArguments(1));
    stack_.EndStep();
    const int top = stack_.Top(), mark = stack_.Mark(), arity = stack_.Arity();
    EXPECT_FALSE(stack_.TakeArguments(2));
    EXPECT_EQ(stack_.Top(), top);
    EXPECT_EQ(stack_.Mark(), mark);
    EXPECT_EQ(stack_.Arity(), arity);
    // A program entry that asks for arguments that are not there stops instead of running on the arguments the
    // entry before it took.
    const float a[2] = {1, 2};
    const TParticleInstruction push{MakeParticleConstant(a, 2), {}, 0};
    // Four pushes and two adds leave two values, (3, 6) on top of (1, 2) or the reverse in sum
    // order, so the last entry's request for three cannot be met.
    std::vector<TParticleInstruction> program = {push,
                                                 push,
                                                 push,
                                                 push,
                                                 {MakeParticleOperation("add"), {}, 2},
                                                 {MakeParticleOperation("add"), {}, 2},
                                                 {MakeParticleOperation("add"), {}, 3}};
    Floats result;
    EXPECT_FALSE(RunProgram(program, &result));
}

}  // namespace
}  // namespace TS50
