// A 1024x768 RGBA PNG decoded into a surface texture on the GL device, against libpng's own memory reader
// decoding the same file into a buffer.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/file/filenames.h"
#include "bench/pngbench.h"
#include "core/image/imagecodec.h"
#include "core/render/surfacetexture.h"
#include "host/video/glwindow.h"
#include "platform/render/renderhost.h"

namespace {

using namespace TS50;
using namespace TS50::bench;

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



}  // namespace
