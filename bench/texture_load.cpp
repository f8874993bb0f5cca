// A 1024x768 RGBA PNG decoded into a surface texture on the GL device, against libpng's own memory reader
// decoding the same file into a buffer.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
#include "core/render/surfacetexture.h"
#include "host/video/glwindow.h"
#include "platform/render/renderhost.h"

namespace {

using namespace TS50;

constexpr std::uint32_t kWidth = 1024, kHeight = 768;

// Smooth gradients with some noise, so it compresses like real artwork.
const std::vector<std::uint8_t>& TestFile() {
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

class BenchHost : public TRenderHost {
public:
    host::IDirect3D9* GetDirect3D() override { return d3d; }
    host::IDirect3DDevice9* GetDevice() override { return device; }
    host::IDirect3D9* d3d = nullptr;
    host::IDirect3DDevice9* device = nullptr;
};

// The texture's own load step: decode through the file layer, make the device texture, convert the pixels in.
void TextureFromPng(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    host::video::PresentationParameters parameters;
    parameters.vsync = false;
    auto video = host::video::VideoHost::Create("texture bench", parameters, true);
    if (!video) {
        state.SkipWithError("no GL device");
        return;
    }
    BenchHost benchHost;
    benchHost.d3d = video->Direct3D();
    benchHost.device = video->Device();
    SetRenderHost(&benchHost);
    const std::vector<std::uint8_t>& file = TestFile();
    RegisterMemoryFile("bench/picture.png", file.data(), static_cast<std::uint32_t>(file.size()));
    for (auto _ : state) {
        std::shared_ptr<TSurfaceTexture> texture = TSurfaceTexture::NewRegistered("bench/picture.png", true);
        texture->GetData()->name = "bench/picture.png";
        texture->GetData()->flags |= TTextureData::kAlphaFromFile;
        if (!texture->Process()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(texture->GetData());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
    RegisterMemoryFile("bench/picture.png", nullptr, 0);
    SetRenderHost(nullptr);
}
BENCHMARK(TextureFromPng)->Unit(benchmark::kMillisecond);

void PlainLibpng(benchmark::State& state) {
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

}  // namespace
