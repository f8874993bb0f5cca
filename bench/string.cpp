#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/base/tstring.h"

namespace {

using TS50::TString;

TString TextOfBytes(std::int64_t bytes) { return TString(std::string(static_cast<std::size_t>(bytes), 'x').c_str()); }

// Copying a handle only adds a reference, whatever the text's length.
void BM_CopyString(benchmark::State& state) {
    const TString text = TextOfBytes(state.range(0));
    for (auto _ : state) {
        TString copy(text);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyString)->Arg(16)->Arg(1024)->Arg(100 * 1024);

// Walking a non-ASCII text by index is linear thanks to the cached (index, offset) pair.
void BM_GetCharWalk(benchmark::State& state) {
    TString text;
    for (std::int64_t i = 0; i < state.range(0); ++i) text.AppendChar(i % 2 ? 0x20AC : 0xE9);
    for (auto _ : state) {
        std::uint32_t sum = 0;
        const std::int32_t length = text.Length();
        for (std::int32_t i = 0; i < length; ++i) sum += text.GetChar(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetCharWalk)->Arg(10 * 1000)->Arg(100 * 1000);

const char kLogFormat[] = "DX Error: %s (0x%x), File %s, Line %d";
const char kErrorText[] = "D3DERR_INVALIDCALL: Invalid call";
const char kFile[] = "rendererimpl";

void BM_FormatLogLine(benchmark::State& state) {
    const TString error(kErrorText);
    for (auto _ : state) {
        TString line = TString::Format(kLogFormat, error, 0x8876086Cu, kFile, 1234);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatLogLine);

void BM_SnprintfLogLine(benchmark::State& state) {
    char line[256];
    for (auto _ : state) {
        std::snprintf(line, sizeof line, kLogFormat, kErrorText, 0x8876086Cu, kFile, 1234);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_SnprintfLogLine);

// The same line kept as a string, as the engine's log does with its result.
void BM_SnprintfLogLineToString(benchmark::State& state) {
    char line[256];
    for (auto _ : state) {
        std::snprintf(line, sizeof line, kLogFormat, kErrorText, 0x8876086Cu, kFile, 1234);
        TString kept(line);
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_SnprintfLogLineToString);

}  // namespace
