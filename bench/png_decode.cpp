/*
 * Times DecodePng on the in-memory picture from TestFile, with a new source and pixel buffer each
 * pass, beside the libpng benchmark that the included header registers.
 */
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <vector>

#include "bench/pngbench.h"
#include "core/image/imagecodec.h"

namespace {

using namespace TS50;
using namespace TS50::bench;

void EngineReader(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = TestFile();
    for (auto _ : state) {
        TMemoryImageSource source(file);
        std::uint8_t* pixels = nullptr;
        std::uint32_t width = 0, height = 0;
        bool alpha = false;
        if (!DecodePng(source, "bench.png", &pixels, &width, &height, &alpha)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    // Counts decoded pixels, 1024 * 768 * 4 = 3145728 bytes a pass, not the compressed size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(EngineReader)->Unit(benchmark::kMillisecond);

}  // namespace
