#pragma once

// The PNG the image benchmarks decode, and libpng's own decoding of it: the floor they are measured against.
// Each benchmark file is its own program, so the benchmark registered here runs once in each.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "core/image/imagecodec.h"

namespace TS50 {
namespace bench {

constexpr std::uint32_t kWidth = 1024, kHeight = 768;

// A 1024 x 768 RGBA picture with smooth gradients and some noise, so it compresses like real artwork.
inline const std::vector<std::uint8_t>& TestFile() {
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
        std::uint32_t noise = 12345;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                noise = noise * 1103515245u + 12345u;
                std::uint8_t* p = &pixels[(std::size_t{y} * kWidth + x) * 4];
                p[0] = static_cast<std::uint8_t>(x / 4 + (noise >> 28));
                p[1] = static_cast<std::uint8_t>(y / 3);
                p[2] = static_cast<std::uint8_t>((x + y) / 7);
                p[3] = static_cast<std::uint8_t>(255 - y / 3);
            }
        TMemoryImageSink sink;
        EncodePng(sink, "bench.png", kWidth, kHeight, kWidth * 4, pixels.data());
        return sink.Bytes();
    }();
    return file;
}

// libpng's own memory reader into a BGRA buffer: the floor the engine's reader is measured against.
inline void PlainLibpng(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = TestFile();
    std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) state.SkipWithError("begin failed");
        image.format = PNG_FORMAT_BGRA;
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(PlainLibpng)->Unit(benchmark::kMillisecond);

}  // namespace bench
}  // namespace TS50
