/*
 * Implements the steps of a compiled particle program and the value stack they run on.
 * RunParticleProgram empties the stack, then has each instruction take its arguments, evaluate and
 * end its step, so that results become arguments of later steps. Operations read the stack, reach
 * the particle's record through the context and push over their own arguments. The Make functions
 * build operations from constants, record offsets or names. Random operations share one generator,
 * made on first use.
 */
#include "core/particle/particlefunction.h"

#include <cmath>
#include <cstring>
#include <map>

#include "core/base/color.h"
#include "core/base/failure.h"
#include "core/base/guid.h"
#include "core/base/numbers.h"
#include "core/base/random.h"

namespace TS50 {

namespace {

constexpr const char* kReportFile = "core/particle/particlefunction";
constexpr int kNoIndex = INT32_MIN;

// Truncation toward zero for an index read from a float: NaN and values beyond the int range give kNoIndex,
// which every range check refuses.
int TruncIndex(float value) {
    // The negated test also catches NaN, which fails both comparisons. Converting an out-of-range
    // float to int is undefined, so the check must come before the cast.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return kNoIndex;
    return static_cast<int>(value);
}

// A base read from a float (a member offset): NaN counts as 0, as a non-negative base.
int TruncBase(float value) {
    if (value != value) return 0;
    const int base = TruncIndex(value);
    // Out-of-range bases keep their sign: 3e9 becomes 0x7fffffff and -3e9 becomes -1. INT32_MIN is
    // never returned, so FIndex can negate the result without overflow.
    return base == kNoIndex ? (value < 0 ? -1 : 0x7fffffff) : base;
}

std::unique_ptr<TRandom>& RandomSlot() {
    static std::unique_ptr<TRandom> random;
    return random;
}

// An operation class made by name, whose class id is its creator.
template <class T>
std::shared_ptr<TParticleFunction> Create() {
    return std::make_shared<T>();
}

template <int N>
class FPush final : public TParticleFunction {
    TS_DECLARE_CLASS(FPush, TParticleFunction)

public:
    explicit FPush(const float* values) { std::memcpy(mValue, values, sizeof mValue); }
    int ResultWidth(int, const std::uint8_t*) const override { return N; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override { return stack.Push(mValue, N); }

private:
    float mValue[N];
};

// A negative offset names a registered function: -1 is index 0, -3 is index 2. That function runs
// on the same stack and pushes its own result, so its failure stops the program too.
class FGetParticleParam final : public TParticleFunction {
    TS_DECLARE_CLASS(FGetParticleParam, TParticleFunction)

public:
    FGetParticleParam(int offset, int width) : mOffset(offset), mWidth(width) {}
    int ResultWidth(int, const std::uint8_t*) const override { return mWidth; }
    bool Evaluate(TParticleContext& context, TParticleValueStack& stack) override {
        if (mOffset >= 0) {
            if (mOffset + mWidth > context.recordFloats) return false;
            return stack.Push(context.record + mOffset, mWidth);
        }
        TParticleFunction* function = stack.Registered(-mOffset - 1);
        return function != nullptr && function->Evaluate(context, stack);
    }

private:
    int mOffset;
    int mWidth;
};

// The arity test matters because widths may be null when there are no arguments, as in FIndex's
// call of ResultWidth.
int FirstWidth(int arity, const std::uint8_t* widths) { return arity > 0 ? widths[0] : 0; }
int SecondWidth(int arity, const std::uint8_t* widths) { return arity > 1 ? widths[1] : 0; }

// Turns a per-second amount into the amount for this update: 10 over 16 milliseconds gives 10 * 16
// / 1000 = 0.16. In the init stream elapsed is 0, so a finite value gives 0.
class FTimeScale final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FTimeScale, TParticleFunction, Create<FTimeScale>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext& context, TParticleValueStack& stack) override {
        if (stack.Arity() != 1) return false;
        const int w = stack.Width(0);
        const float* v = stack.Arg(0);
        const float elapsed = static_cast<float>(context.elapsed);
        float r[4];
        for (int i = 0; i < w; ++i) r[i] = v[i] * elapsed / 1000.0f;
        return stack.Push(r, w);
    }
};

// Pushes the milliseconds of the current update, not a sum over the particle's life.
class FAge final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FAge, TParticleFunction, Create<FAge>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext& context, TParticleValueStack& stack) override {
        if (stack.Arity() != 0) return false;
        const float age = static_cast<float>(context.elapsed);
        return stack.Push(&age, 1);
    }
};

// Any value other than 0, NaN included, clears alive; a 0 leaves the flag as it was, so it cannot
// revive the particle. The steps after this one still run.
class FExpire final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FExpire, TParticleFunction, Create<FExpire>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext& context, TParticleValueStack& stack) override {
        if (stack.Arity() != 1 || stack.Width(0) != 1) return false;
        const float expire = *stack.Arg(0) != 0.0f ? 1.0f : 0.0f;
        if (expire != 0.0f) context.alive = false;
        return stack.Push(&expire, 1);
    }
};

// Joins n scalars into one value of width n. This works because values lie back to back: the
// scalars 1, 2, 3 are already the floats of (1, 2, 3).
class FVec final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FVec, TParticleFunction, Create<FVec>)

public:
    int ResultWidth(int arity, const std::uint8_t*) const override { return arity; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        const int n = stack.Arity();
        if (n < 1 || n > 4) return false;
        float r[4];
        std::memcpy(r, stack.Arg(0), sizeof(float) * n);
        return stack.Push(r, n);
    }
};

// a op b per component; b must be at least as wide as a, so the floats read are b's own.
template <class Op>
bool Componentwise(TParticleValueStack& stack, Op op) {
    // Extra components of b are ignored: (1, 2) + (10, 20, 30) gives (11, 22).
    if (stack.Arity() != 2 || stack.Width(1) < stack.Width(0)) return false;
    const int w = stack.Width(0);
    const float *a = stack.Arg(0), *b = stack.Arg(1);
    float r[4];
    for (int i = 0; i < w; ++i) r[i] = op(a[i], b[i]);
    return stack.Push(r, w);
}

// a op s for a scalar s.
template <class Op>
bool Scaled(TParticleValueStack& stack, Op op) {
    // The scalar must come second: (2, 4) * 3 gives (6, 12), while 3 * (2, 4) is refused.
    if (stack.Arity() != 2 || stack.Width(1) != 1) return false;
    const int w = stack.Width(0);
    const float* a = stack.Arg(0);
    const float s = *stack.Arg(1);
    float r[4];
    for (int i = 0; i < w; ++i) r[i] = op(a[i], s);
    return stack.Push(r, w);
}

class FAdd final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FAdd, TParticleFunction, Create<FAdd>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        return Componentwise(stack, [](float a, float b) { return a + b; });
    }
};

class FSub final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FSub, TParticleFunction, Create<FSub>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        return Componentwise(stack, [](float a, float b) { return a - b; });
    }
};

class FMul final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FMul, TParticleFunction, Create<FMul>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        return Scaled(stack, [](float a, float s) { return a * s; });
    }
};

class FDiv final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FDiv, TParticleFunction, Create<FDiv>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        return Scaled(stack, [](float a, float s) { return a / s; });
    }
};

class FUnm final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FUnm, TParticleFunction, Create<FUnm>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() != 1) return false;
        const int w = stack.Width(0);
        const float* a = stack.Arg(0);
        float r[4];
        for (int i = 0; i < w; ++i) r[i] = -a[i];
        return stack.Push(r, w);
    }
};

// The truth value is pushed as 1 or 0. With the two comparisons used here, a NaN on either side
// gives 0.
template <class Op>
bool Compare(TParticleValueStack& stack, Op op) {
    if (stack.Arity() != 2 || stack.Width(0) != 1 || stack.Width(1) != 1) return false;
    const float r = op(*stack.Arg(0), *stack.Arg(1)) ? 1.0f : 0.0f;
    return stack.Push(&r, 1);
}

class FLt final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FLt, TParticleFunction, Create<FLt>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        return Compare(stack, [](float a, float b) { return a < b; });
    }
};

class FLe final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FLe, TParticleFunction, Create<FLe>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        return Compare(stack, [](float a, float b) { return a <= b; });
    }
};

// Draws once per component, so the components vary independently. With a = 2, b = 6 and a draw of
// 0.25 the result is 2 + 0.25 * 4 = 3; b may also be below a.
class FRange final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FRange, TParticleFunction, Create<FRange>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() != 2 || stack.Width(0) != stack.Width(1)) return false;
        const int w = stack.Width(0);
        const float *a = stack.Arg(0), *b = stack.Arg(1);
        float r[4];
        for (int i = 0; i < w; ++i) r[i] = a[i] + ParticleRandomUnit() * (b[i] - a[i]);
        return stack.Push(r, w);
    }
};

bool PushArgument(TParticleValueStack& stack, int k) {
    float r[4];
    const int w = stack.Width(k);
    std::memcpy(r, stack.Arg(k), sizeof(float) * w);
    return stack.Push(r, w);
}

// With n = 3 a draw of 0.7 gives 2.1, so k = 2. ResultWidth reports the first argument's width,
// which matches the pushed value when the choices share one width.
class FPick final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FPick, TParticleFunction, Create<FPick>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        const int n = stack.Arity();
        if (n < 1) return false;
        const int k = static_cast<int>(GetParticleRandom().GenRandRes53() * n);
        return PushArgument(stack, k < n ? k : n - 1);
    }
};

// The first argument is a zero-based index into the rest: 0 pushes argument 1, and 1.9 truncates
// to 1 and pushes argument 2. An index outside the choices stops the program.
class FSelect final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FSelect, TParticleFunction, Create<FSelect>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return SecondWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() < 2 || stack.Width(0) != 1) return false;
        const int index = TruncIndex(*stack.Arg(0));
        if (index < 0 || index >= stack.Arity() - 1) return false;
        return PushArgument(stack, index + 1);
    }
};

// The arguments are a time, then values with durations between them: t, v0, d0, v1, d1, v2. The
// arity is therefore even, the durations are scalars and the values equally wide. Past the last
// duration the last value holds.
class FFade final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FFade, TParticleFunction, Create<FFade>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return SecondWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        const int arity = stack.Arity();
        if (arity < 2 || arity % 2 != 0 || stack.Width(0) != 1) return false;
        const int w = stack.Width(1);
        for (int k = 2; k < arity; k += 2) {
            if (stack.Width(k) != 1 || stack.Width(k + 1) != w) return false;
        }
        const float t = *stack.Arg(0);
        // Negative times count as 0. A NaN stays, makes each d > r test below false and so ends on
        // the last value.
        float r = t < 0.0f ? 0.0f : t;
        int i = 1;
        float d = 0.0f;
        // Takes each finished duration off r; i stays on the value a segment starts with. For t =
        // 150 and 0, 100, 10, 100, 20 the first segment leaves r = 50 at i = 3, and the result is
        // 10 + 0.5 * (20 - 10) = 15.
        while (i + 1 < arity) {
            d = *stack.Arg(i + 1);
            if (d > r) break;
            r -= d;
            i += 2;
        }
        // The walk reached the last value, which has no segment after it. Otherwise the loop ended
        // at the break, so d > r >= 0 and the division below cannot be by zero.
        if (i >= arity - 2) return PushArgument(stack, i);
        const float s = r / d;
        const float *p = stack.Arg(i), *q = stack.Arg(i + 2);
        float out[4];
        for (int j = 0; j < w; ++j) out[j] = p[j] + s * (q[j] - p[j]);
        return stack.Push(out, w);
    }
};

class FHSL final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FHSL, TParticleFunction, Create<FHSL>)

public:
    int ResultWidth(int arity, const std::uint8_t* widths) const override { return FirstWidth(arity, widths); }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() != 1) {
            gFailure->Report(
                TString::Format("fHsl: Wrong number of parameters. Expecting 1, found %d", stack.Arity()).CStr(),
                __LINE__, kReportFile);
            return false;
        }
        if (stack.Width(0) != 4) {
            gFailure->Report("fHsl: Parameter not a Color() value", __LINE__, kReportFile);
            return false;
        }
        const float* c = stack.Arg(0);
        const TColor color = HslToColor(c[0], c[1], c[2], c[3]);
        const float r[4] = {color.r, color.g, color.b, color.a};
        return stack.Push(r, 4);
    }
};

// Steps from a to b by a counter that every evaluation advances, whatever particle it runs for.
template <bool Closed>
class FCycle : public TParticleFunction {
public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() != 3 || stack.Width(0) != stack.Width(1)) return false;
        const float a = *stack.Arg(0), b = *stack.Arg(1), n = *stack.Arg(2);
        // An open cycle divides by n and stops short of b; a closed one divides by n - 1, so its
        // last step lands on b.
        const float steps = Closed ? n - 1.0f : n;
        const float t = static_cast<float>(mCounter) / steps;
        const float r = a + t * (b - a);
        ++mCounter;
        // The negated test resets the counter for a NaN n too. Double holds each uint32 value
        // exactly, which float does not.
        if (!(static_cast<double>(mCounter) < static_cast<double>(n))) mCounter = 0;
        return stack.Push(&r, 1);
    }

private:
    // Belongs to the operation object, so particles running the same instruction advance it
    // together.
    std::uint32_t mCounter = 0;
};

// With a = 0, b = 8 and n = 4 successive evaluations give 0, 2, 4, 6, then 0 again; the closed
// cycle needs n = 5 for 0, 2, 4, 6, 8.
class FOpenCycle final : public FCycle<false> {
    TS_DECLARE_CLASS_FACTORY(FOpenCycle, FCycle<false>, Create<FOpenCycle>)
};

class FClosedCycle final : public FCycle<true> {
    TS_DECLARE_CLASS_FACTORY(FClosedCycle, FCycle<true>, Create<FClosedCycle>)
};

// Replaces or adds the fourth float: (1, 0, 0) or (1, 0, 0, 1) with 0.5 gives (1, 0, 0, 0.5).
class FAlpha final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FAlpha, TParticleFunction, Create<FAlpha>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 4; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() != 2 || stack.Width(0) < 3) return false;
        const float* c = stack.Arg(0);
        const float r[4] = {c[0], c[1], c[2], *stack.Arg(1)};
        return stack.Push(r, 4);
    }
};

class FDebug final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FDebug, TParticleFunction, Create<FDebug>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 0; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        TString text;
        for (int k = 0; k < stack.Arity(); ++k) {
            text += "(";
            for (int i = 0; i < stack.Width(k); ++i) {
                if (i > 0) text += ",";
                text += TString::Format("%f", stack.Arg(k)[i]);
            }
            text += ") ";
        }
        gFailure->ReportMessage(TString::Format("Particle Values: %s", text).CStr());
        return true;
    }
};

class FDistance final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FDistance, TParticleFunction, Create<FDistance>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() != 2 || stack.Width(1) < stack.Width(0)) return false;
        const float *a = stack.Arg(0), *b = stack.Arg(1);
        float sum = 0.0f;
        for (int i = 0; i < stack.Width(0); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
        const float r = std::sqrt(sum);
        return stack.Push(&r, 1);
    }
};

// Picks a random angle and returns the point at the given distance from the origin, so results lie
// on the circle and do not fill it.
class F2dRadius final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(F2dRadius, TParticleFunction, Create<F2dRadius>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 2; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        const int n = stack.Arity();
        if (n < 1 || n > 2 || stack.Width(0) != 1 || (n == 2 && stack.Width(1) != 2)) return false;
        const float radius = *stack.Arg(0);
        const float theta = ParticleRandomUnit() * 2.0f * kPi;
        const float r[2] = {radius * std::cos(theta), radius * std::sin(theta)};
        return stack.Push(r, 2);
    }
};

class F2dRotation final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(F2dRotation, TParticleFunction, Create<F2dRotation>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 2; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() != 1 || stack.Width(0) != 1) return false;
        const float angle = *stack.Arg(0);
        const float r[2] = {std::cos(angle), std::sin(angle)};
        return stack.Push(r, 2);
    }
};

// The index is one-based, as in Lua: 2 on (5, 6, 7) gives 6. One outside the value's width stops
// the program.
class FVIndex final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FVIndex, TParticleFunction, Create<FVIndex>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext&, TParticleValueStack& stack) override {
        if (stack.Arity() != 2) return false;
        const int k = TruncIndex(*stack.Arg(1));
        if (k == kNoIndex || k < 1 || k > stack.Width(0)) return false;
        const float r = stack.Arg(0)[k - 1];
        return stack.Push(&r, 1);
    }
};

// Reads one float by a base and a one-based index known only at run time. A non-negative base
// addresses the record, a negative one a registered function, numbered as in FGetParticleParam.
class FIndex final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FIndex, TParticleFunction, Create<FIndex>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext& context, TParticleValueStack& stack) override {
        if (stack.Arity() != 2 || stack.Width(0) != 1 || stack.Width(1) != 1) return false;
        const int base = TruncBase(*stack.Arg(0));
        const int k = TruncIndex(*stack.Arg(1));
        // Must come before the subtraction, since k - 1 would overflow for INT32_MIN.
        if (k == kNoIndex) return false;
        const int i = k - 1;
        if (base >= 0) {
            // Only base % 256 counts as a position, so 5 and 261 address the same float; with k =
            // 2 both give j = 5 + 1 = 6. The limit is the whole record, not the width of one
            // member.
            const int j = base % 256 + i;
            if (j < 0 || j >= context.recordFloats) {
                gFailure->Report(TString::Format("Out of range parameter index [%d]", k).CStr(), __LINE__, kReportFile);
                return false;
            }
            return stack.Push(context.record + j, 1);
        }
        TParticleFunction* function = stack.Registered(-base - 1);
        if (function == nullptr) return false;
        if (i < 0 || i >= function->ResultWidth(0, nullptr)) {
            gFailure->Report(
                TString::Format("Out of range parameter index [%d] when indexing %s", k, function->GetName()).CStr(),
                __LINE__, kReportFile);
            return false;
        }
        // From here on base and k are needed only as locals, because the function may write over
        // the two arguments. Lowering the mark to the top stops TakeArguments from counting them.
        stack.SetMark(stack.Top());
        float r = 0.0f;
        // Takes the value just pushed as an argument to read one float of it; EndStep then drops
        // it, so the final Push lands where the two arguments were. A failing function does not
        // stop the program here: 0 is pushed instead.
        if (function->Evaluate(context, stack) && stack.TakeArguments(1)) {
            if (i < stack.Width(0)) r = stack.Arg(0)[i];
            stack.EndStep();
        }
        return stack.Push(&r, 1);
    }
};

// Writes one float of the record and pushes it on as the result. Base 5 and k = 2 give j = 6, as
// in FIndex, but a negative base is refused because it names a function, not record floats.
class FNewIndex final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FNewIndex, TParticleFunction, Create<FNewIndex>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 1; }
    bool Evaluate(TParticleContext& context, TParticleValueStack& stack) override {
        if (stack.Arity() != 3 || stack.Width(0) != 1 || stack.Width(1) != 1 || stack.Width(2) != 1) return false;
        const int base = TruncBase(*stack.Arg(0));
        const int k = TruncIndex(*stack.Arg(1));
        if (base < 0 || k == kNoIndex) return false;
        const int j = base % 256 + k - 1;
        if (j < 0 || j >= context.recordFloats) return false;
        const float x = *stack.Arg(2);
        context.record[j] = x;
        return stack.Push(&x, 1);
    }
};

// Copies the value into the member; never more floats than the member declares, nor past the record.
class FAssign final : public TParticleFunction {
    TS_DECLARE_CLASS_FACTORY(FAssign, TParticleFunction, Create<FAssign>)

public:
    int ResultWidth(int, const std::uint8_t*) const override { return 0; }
    bool Evaluate(TParticleContext& context, TParticleValueStack& stack) override {
        if (stack.Arity() != 3 || stack.Width(1) != 1 || stack.Width(2) != 1) return false;
        const int start = TruncIndex(*stack.Arg(1));
        const int size = TruncIndex(*stack.Arg(2));
        if (start < 0 || size < 1) return false;
        // A wider value is cut and a narrower one leaves the rest of the member untouched: (1, 2,
        // 3) into size 2 writes 1 and 2, while a scalar into size 3 changes only the first float.
        const int count = stack.Width(0) < size ? stack.Width(0) : size;
        // Written as a subtraction because start + count could overflow for a large start. If
        // count exceeds the record the right side is negative, so no start passes.
        if (start > context.recordFloats - count) return false;
        std::memmove(context.record + start, stack.Arg(0), sizeof(float) * count);
        return true;
    }
};

using TFactory = std::shared_ptr<TParticleFunction> (*)();

const std::map<TString, TFactory, TByteOrder>& Factories() {
    static const std::map<TString, TFactory, TByteOrder> factories = {
        {"assign", &Create<FAssign>},
        {"lt", &Create<FLt>},
        {"le", &Create<FLe>},
        {"add", &Create<FAdd>},
        {"unm", &Create<FUnm>},
        {"mul", &Create<FMul>},
        {"div", &Create<FDiv>},
        {"sub", &Create<FSub>},
        {"index", &Create<FIndex>},
        {"vindex", &Create<FVIndex>},
        {"newindex", &Create<FNewIndex>},
        {"fTimeScale", &Create<FTimeScale>},
        {"fAge", &Create<FAge>},
        {"fPick", &Create<FPick>},
        {"fSelect", &Create<FSelect>},
        {"fFade", &Create<FFade>},
        {"fHsl", &Create<FHSL>},
        {"fOpenCycle", &Create<FOpenCycle>},
        {"fClosedCycle", &Create<FClosedCycle>},
        {"fAlpha", &Create<FAlpha>},
        {"fDebug", &Create<FDebug>},
        {"fDistance", &Create<FDistance>},
        {"f2dRadius", &Create<F2dRadius>},
        {"f2dRotation", &Create<F2dRotation>},
        {"fVec", &Create<FVec>},
        {"fRange", &Create<FRange>},
        {"fExpire", &Create<FExpire>},
        {"fLess", &Create<FLt>},
        {"fLessEqual", &Create<FLe>},
    };
    return factories;
}

}  // namespace

// Each name here needs a key in Factories, or MakeParticleOperation returns null for it. New names
// go before the closing nullptr, which marks the end.
const char* const kParticleFunctionKinds[] = {"fTimeScale", "fAge",       "fPick",        "fSelect", "fFade",
                                              "fHsl",       "fOpenCycle", "fClosedCycle", "fAlpha",  "fDebug",
                                              "fDistance",  "f2dRadius",  "f2dRotation",  "fVec",    "fRange",
                                              "fExpire",    "fLess",      "fLessEqual",   nullptr};

// Keeps the pointer, not a copy: the vector must outlive the stack, and functions added to it
// later are found too.
TParticleValueStack::TParticleValueStack(const std::vector<std::shared_ptr<TParticleFunction>>* registered)
    : mRegistered(registered) {}

// The value goes into slot mTop, which after TakeArguments is the first argument's slot. Its end
// is stored as the next slot's start: width 3 at offset 4 makes the next value start at 7.
// Operations must read what they need of their arguments before pushing, since these get written
// over.
bool TParticleValueStack::Push(const float* values, int width) {
    if (width < 1 || width > kMaxWidth || mTop >= kMaxValues) return false;
    const std::int32_t at = mOffsets[mTop];
    mSizes[mTop] = static_cast<std::uint8_t>(width);
    mOffsets[mTop + 1] = at + width;
    std::memmove(mData + at, values, sizeof(float) * width);
    ++mTop;
    // Raising the mark already here lets FIndex take a nested function's result before the step
    // has ended.
    mMark = mTop;
    return true;
}

// Lowers the top without moving floats: with the mark at 5 and n = 2 the top becomes 3, and Arg(0)
// and Arg(1) are values 3 and 4. The next push reuses slot 3.
bool TParticleValueStack::TakeArguments(int n) {
    if (n < 0 || mMark < n) return false;
    mTop = static_cast<std::uint8_t>(mMark - n);
    mArity = static_cast<std::uint8_t>(n);
    return true;
}

TParticleFunction* TParticleValueStack::Registered(int index) const {
    if (mRegistered == nullptr || index < 0 || index >= static_cast<int>(mRegistered->size())) return nullptr;
    return (*mRegistered)[index].get();
}

std::shared_ptr<TParticleFunction> MakeParticleConstant(const float* values, int width) {
    switch (width) {
        case 1:
            return std::make_shared<FPush<1>>(values);
        case 2:
            return std::make_shared<FPush<2>>(values);
        case 3:
            return std::make_shared<FPush<3>>(values);
        case 4:
            return std::make_shared<FPush<4>>(values);
        default:
            return nullptr;
    }
}

std::shared_ptr<TParticleFunction> MakeParticleMember(int offset, int width) {
    return std::make_shared<FGetParticleParam>(offset, width);
}

// Makes a new object on each call, which keeps the counters of separate cycle instructions apart.
std::shared_ptr<TParticleFunction> MakeParticleOperation(const TString& name) {
    const auto& factories = Factories();
    const auto it = factories.find(name);
    return it == factories.end() ? nullptr : it->second();
}

TRandom& GetParticleRandom() {
    std::unique_ptr<TRandom>& random = RandomSlot();
    if (!random) {
        random = std::make_unique<TRandom>();
        TGuid guid;
        random->InitByArray(guid.words, 4);
    }
    return *random;
}

// Makes the generator if needed and replaces its GUID seeding, so the same seed repeats the same
// draws. ReleaseParticleRandom discards the seeding.
void SeedParticleRandom(std::uint32_t seed) { GetParticleRandom().InitGenRand(seed); }

void ReleaseParticleRandom() { RandomSlot().reset(); }

// Scales 32 random bits by 1 / 4294967296: 0x80000000 gives 0.5. The largest, 4294967295, stays
// below 1 as a double but rounds to 1 as a float.
float ParticleRandomUnit() {
    return static_cast<float>(static_cast<double>(GetParticleRandom().GenRandInt32()) * (1.0 / 4294967296.0));
}

// For the constants 2 and 3 followed by mul, the pushes fill slots 0 and 1, mul takes both, and 6
// lands in slot 0. On failure nothing is undone: record floats already written and a cleared alive
// flag stay. An empty program succeeds.
bool RunParticleProgram(const std::vector<TParticleInstruction>& program, TParticleContext& context,
                        TParticleValueStack& stack) {
    stack.Reset();
    for (const TParticleInstruction& entry : program) {
        if (!stack.TakeArguments(entry.arity) || !entry.function->Evaluate(context, stack)) return false;
        stack.EndStep();
    }
    return true;
}

}  // namespace TS50
