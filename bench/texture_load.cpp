// A 1024x768 RGBA PNG decoded into a surface texture on the GL device, against libpng's own memory reader
// decoding the same file into a buffer.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/pngbench.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
#include "core/render/surfacetexture.h"
#include "platform/render/dxrendererimpl.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"

namespace {

using namespace TS50;
using namespace TS50::bench;

// The texture's own load step: decode through the file layer, make the device texture, convert the pixels in.
void TextureFromPng(benchmark::State& state) {
    auto video =
        host::testing::OpenOffscreenVideo("texture bench", static_cast<int>(kWidth), static_cast<int>(kHeight));
    if (!video) {
        state.SkipWithError("no GL device");
        return;
    }
    testing::DeviceRenderHost renderHost(video->Direct3D(), video->Device());
    renderHost.Install();
    InstallDxRenderer();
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
}
BENCHMARK(TextureFromPng)->Unit(benchmark::kMillisecond);

}  // namespace
