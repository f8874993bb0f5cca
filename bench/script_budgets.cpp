// What the scripts' budgets cost the frames a player sees: the same frames run with the budgets as shipped and with
// them switched off by their settings (luainstructions and luamemory 0: no state gets budgets, and its compiler
// stays on, as in a game so set), in blocks that alternate within one run so that the machine's load falls on both.
// Each variant reports the frames timed, their mean, 99th percentile and longest time and the mean CPU time of the
// thread that runs the scripts, and the shipped variant's over the other's. BENCH_NOJIT=1 runs every state without
// the compiler (the setting nojit), so that the variants differ by the budgets alone.
//   The game window on the GL device with the staged sample data, each frame a tick, the pointer moved and the frame
// drawn and rasterised, its runs in one frame account as in the game's frame. Scene 11 with its engine mended runs
// the most effects of any scene (its engine's, the steam, the chimney and five flowers), each effect's Update every
// frame; scene 12 has the largest scene logic in Lua, run on every move of the pointer.
//   Thirty effects whose Update does real Lua work (arithmetic, table reads and writes, small tables and strings
// made), updated as the game updates a frame's effects, with nothing drawn: the count hook's cost shows here. A
// third variant runs without budgets with the compiler switched off by the effect itself, so that the shipped
// variant's ratio to it is the budgets' own cost, apart from the compiler they take off.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/gameongl.h"
#include "core/base/settings.h"
#include "core/particle/luaparticlesystem.h"
#include "core/script/luabudget.h"
#include "game/scene/levelimages.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whether every state runs without the compiler: BENCH_NOJIT=1 sets "nojit" before the first state is made, which
// the game reads once.
bool NoCompiler() {
    static const bool noJit = [] {
        const char* asked = getenv("BENCH_NOJIT");
        const bool on = asked && std::string(asked) == "1";
        if (on) TS50::SetSetting("nojit", "1");
        return on;
    }();
    return noJit;
}

// The budgets as the settings give them to every state made from here on.
void SetBudgets(bool on) {
    TS50::SetSetting("luainstructions", on ? "" : "0");
    TS50::SetSetting("luamemory", on ? "" : "0");
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Each frame's time, and the CPU time the thread that runs the scripts spent in it: the rasteriser's threads, which
// the machine's other load slows most, are not in the latter.
struct FrameTimes {
    explicit FrameTimes(std::string variant) : name(std::move(variant)) {}

    std::string name;
    std::vector<double> ms;
    std::vector<double> cpuMs;

    template <typename Frame>
    void Time(Frame&& frame) {
        const double cpu = ThreadCpuMs();
        const Clock::time_point start = Clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpuMs.push_back(ThreadCpuMs() - cpu);
    }
};

double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double value : values) sum += value;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// Frames, mean, 99th percentile and longest frame of each variant, and the mean CPU time of its script thread, in
// milliseconds; the first variant's mean, 99th percentile and CPU time over each other's.
void Report(benchmark::State& state, std::vector<FrameTimes> variants) {
    struct Summary {
        double mean, p99, cpu;
    };
    std::vector<Summary> summaries;
    for (FrameTimes& variant : variants) {
        std::vector<double>& ms = variant.ms;
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        const std::size_t n = ms.size();
        const Summary summary{Mean(ms), ms[std::min(n - 1, static_cast<std::size_t>(std::ceil(n * 0.99)) - 1)],
                              Mean(variant.cpuMs)};
        state.counters[variant.name + "_frames"] = static_cast<double>(n);
        state.counters[variant.name + "_mean_ms"] = summary.mean;
        state.counters[variant.name + "_p99_ms"] = summary.p99;
        state.counters[variant.name + "_max_ms"] = ms.back();
        state.counters[variant.name + "_cpu_mean_ms"] = summary.cpu;
        summaries.push_back(summary);
    }
    for (std::size_t i = 1; i < variants.size(); ++i) {
        const std::string per = variants[0].name + "_per_" + variants[i].name;
        state.counters[per + "_mean"] = summaries[0].mean / summaries[i].mean;
        state.counters[per + "_p99"] = summaries[0].p99 / summaries[i].p99;
        state.counters[per + "_cpu"] = summaries[0].cpu / summaries[i].cpu;
    }
}

// --- The game window ---

struct BudgetScene {
    const char* level;
    std::vector<std::pair<std::string, int>> globals;
};

const BudgetScene kScenes[] = {
    // The engine mended and the tutorial over, so that its effects run and no card waits for the player.
    {"11", {{"bolt11", -1}, {"tutor", 7}}},
    {"12", {}},
};

constexpr int kRounds = 10;
constexpr int kBlockFrames = 100;
// Untimed frames after the scene's pictures are in, so that the effects' first bursts are over.
constexpr int kSettleFrames = 60;

// One block of the scene's frames in a game made with the budgets on or off, counting the scene's effects that run at
// its end; false when the game could not be made or its states' budgets were not as asked.
bool TimeGameBlock(const BudgetScene& scene, bool budgets, FrameTimes* times, int* effects) {
    SetBudgets(budgets);
    benchgame::GameOnGl game(scene.level, scene.globals);
    if (!game.Ready() || (TS50::TLuaBudget::GetSharedMemoryUsed() > 0) != budgets) return false;
    int step = 0;
    const auto frame = [&] {
        // The game's frame opens the account the runs of its update share.
        TS50::TLuaBudget::BeginFrame();
        // The pointer sweeps the screen, over and between the scene's pictures and sectors.
        game.Game().OnMouseMove({(step * 37) % 1024, (step * 53) % 768});
        ++step;
        game.Frame();
    };
    for (int i = 0; i < kSettleFrames; ++i) frame();
    for (int i = 0; i < kBlockFrames; ++i) times->Time(frame);
    TS50::TLuaBudget::EndFrame();
    if (!game.Ready()) return false;
    const std::vector<Brassmoor::LevelImages::Fx>& all = game.Game().GetImages()->GetEffects();
    *effects = static_cast<int>(std::count_if(all.begin(), all.end(), [](const auto& fx) { return fx.active; }));
    return true;
}

void BM_SceneFramesUnderTheBudgets(benchmark::State& state) {
    NoCompiler();
    const BudgetScene& scene = kScenes[state.range(0)];
    state.SetLabel(std::string("scene ") + scene.level);
    FrameTimes shipped("shipped"), off("off");
    int effects = 0;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool budgets = (round + k) % 2 == 0;
            if (!TimeGameBlock(scene, budgets, budgets ? &shipped : &off, &effects)) {
                state.SkipWithError(budgets ? "the scene with the budgets could not be made, or had none"
                                            : "the scene without the budgets could not be made, or had some");
                SetBudgets(true);
                return;
            }
        }
        ++round;
    }
    SetBudgets(true);
    state.counters["effects"] = effects;
    Report(state, {shipped, off});
}
BENCHMARK(BM_SceneFramesUnderTheBudgets)
    ->DenseRange(0, static_cast<int>(std::size(kScenes)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);

// --- Effects' scripts alone ---

constexpr int kEffects = 30;
constexpr int kFrameMilliseconds = 16;
constexpr int kEffectRounds = 10;

// An effect that steers its own points in Lua: each Update relaxes 256 values towards their neighbours' mean eight
// times, keeping the crossings it finds as small tables and naming the frame's sum in a string, about thirty
// thousand instructions.
constexpr char kWorkingEffect[] = R"(
SetNumParticles(64)
pPosition:Init(Vec2(fRange(0, 1024), fRange(0, 768)))
local values, crossings, label = {}, {}, ""
for i = 1, 256 do values[i] = (i * 7919) % 101 end
function Update(seconds)
    local sum = 0
    for pass = 1, 8 do
        for i = 2, 255 do
            local target = (values[i - 1] + values[i + 1]) * 0.5
            local was = values[i]
            values[i] = was + (target - was) * 0.25
            if (was < 50) ~= (values[i] < 50) then crossings[#crossings + 1] = { i, pass } end
            sum = sum + values[i]
        end
    end
    if #crossings > 512 then crossings = {} end
    label = "sum " .. (sum - sum % 1)
    if GetParticleCount() < 32 then CreateParticles(8) end
end
)";

// prelude: put before the effect's text; the interpreted variant's ends the effect when there is no compiler to
// switch off.
struct EffectVariant {
    const char* name;
    bool budgets;
    const char* prelude;
};

const EffectVariant kEffectVariants[] = {
    {"shipped", true, ""},
    {"off", false, ""},
    {"off_interpreted", false, "if jit then jit.off() else Done() end\n"},
};

// A block of frames of the thirty effects made with the variant's budgets; false when an effect did not load or
// ended, or the states' budgets were not as the variant asks.
bool TimeEffectBlock(const EffectVariant& variant, FrameTimes* times) {
    SetBudgets(variant.budgets);
    std::vector<std::unique_ptr<TS50::TLuaParticleSystem>> effects;
    for (int i = 0; i < kEffects; ++i) {
        auto effect = std::make_unique<TS50::TLuaParticleSystem>();
        if (!effect->LoadSource(TS50::TString(variant.prelude) + kWorkingEffect) || effect->IsDone()) return false;
        effects.push_back(std::move(effect));
    }
    if ((TS50::TLuaBudget::GetSharedMemoryUsed() > 0) != variant.budgets) return false;
    const auto frame = [&] {
        TS50::TLuaBudget::BeginFrame();
        for (const auto& effect : effects) effect->Update(kFrameMilliseconds);
    };
    for (int i = 0; i < kSettleFrames; ++i) frame();
    for (int i = 0; i < kBlockFrames; ++i) times->Time(frame);
    TS50::TLuaBudget::EndFrame();
    return std::none_of(effects.begin(), effects.end(), [](const auto& effect) { return effect->IsDone(); });
}

void BM_EffectScriptsUnderTheBudgets(benchmark::State& state) {
    // Without any compiler the interpreted variant is "off" again.
    const std::size_t count = NoCompiler() ? 2 : std::size(kEffectVariants);
    std::vector<FrameTimes> times;
    for (std::size_t i = 0; i < count; ++i) times.emplace_back(kEffectVariants[i].name);
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = (round + k) % count;
            if (!TimeEffectBlock(kEffectVariants[i], &times[i])) {
                state.SkipWithError((std::string("the effects of the variant ") + kEffectVariants[i].name +
                                     " did not load or ended, or their budgets were not as it asks")
                                        .c_str());
                SetBudgets(true);
                return;
            }
        }
        ++round;
    }
    SetBudgets(true);
    Report(state, std::move(times));
}
BENCHMARK(BM_EffectScriptsUnderTheBudgets)->Unit(benchmark::kMillisecond)->Iterations(kEffectRounds);

}  // namespace
