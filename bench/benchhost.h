#pragma once

// What the engine benchmarks stand on: a hidden GL device on SDL's offscreen driver (Mesa's software renderer),
// and a render host that points the engine's renderer at a device while it lives.
#include "host/video/glwindow.h"
#include "platform/render/renderhost.h"
#include "tests/support/offscreenvideo.h"

namespace TS50::bench {

using host::testing::OpenOffscreenVideo;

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
