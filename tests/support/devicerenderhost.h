#pragma once

#include <string>
#include <vector>

#include "platform/render/renderhost.h"

namespace TS50::testing {

// A render host over one device for tests and benchmarks, recording the loader and restore hooks in order. It
// stops being the render host when it dies.
class DeviceRenderHost : public TRenderHost {
public:
    DeviceRenderHost() = default;
    DeviceRenderHost(host::IDirect3D9* d3d, host::IDirect3DDevice9* device) : d3d(d3d), device(device) {}
    ~DeviceRenderHost() override;
    DeviceRenderHost(const DeviceRenderHost&) = delete;
    DeviceRenderHost& operator=(const DeviceRenderHost&) = delete;

    // Makes this the engine's render host.
    void Install();

    host::IDirect3D9* GetDirect3D() override { return d3d; }
    host::IDirect3DDevice9* GetDevice() override { return device; }
    bool ExchangeLoaderEnabled(bool enabled) override;
    void LockLoaderWork() override { events.push_back("work locked"); }
    void UnlockLoaderWork() override { events.push_back("work unlocked"); }
    void OnDeviceRestored() override { events.push_back("restored"); }

    host::IDirect3D9* d3d = nullptr;
    host::IDirect3DDevice9* device = nullptr;
    bool loaderEnabled = true;
    std::vector<std::string> events;
};

}  // namespace TS50::testing
