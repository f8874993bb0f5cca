#pragma once

// What the engine benchmarks stand on: a hidden GL device on SDL's offscreen driver (Mesa's software renderer),
// and a render host that points the engine's renderer at a device while it lives.
#include <cstdlib>
#include <memory>

#include "host/video/glwindow.h"
#include "platform/render/renderhost.h"

namespace TS50::bench {

// Null when no offscreen GL device can be made.
inline std::unique_ptr<host::video::VideoHost> OpenOffscreenVideo(const char* title, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    host::video::PresentationParameters parameters;
    parameters.width = width;
    parameters.height = height;
    parameters.vsync = false;
    return host::video::VideoHost::Create(title, parameters, true);
}

// The device's glFinish, to end a frame only when its rasterising is done.
inline void (*GlFinish(host::video::VideoHost& video))() {
    return reinterpret_cast<void (*)()>(video.Window().GetProcAddress("glFinish"));
}

class TBenchRenderHost final : public TRenderHost {
public:
    TBenchRenderHost(host::IDirect3D9* d3d, host::IDirect3DDevice9* device) : mD3d(d3d), mDevice(device) {
        SetRenderHost(this);
    }
    ~TBenchRenderHost() override { SetRenderHost(nullptr); }
    TBenchRenderHost(const TBenchRenderHost&) = delete;
    TBenchRenderHost& operator=(const TBenchRenderHost&) = delete;

    host::IDirect3D9* GetDirect3D() override { return mD3d; }
    host::IDirect3DDevice9* GetDevice() override { return mDevice; }

private:
    host::IDirect3D9* mD3d;
    host::IDirect3DDevice9* mDevice;
};

}  // namespace TS50::bench
