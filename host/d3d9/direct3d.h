#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "host/d3d9/interfaces.h"

namespace host {

// What the one adapter offers: capabilities, description and the formats it accepts for each use. Devices read it
// live, so a test that changes it sees the change at the next call.
class Adapter {
public:
    Adapter();

    D3DCAPS9 Caps() const;
    void SetCaps(const D3DCAPS9& caps);
    std::string Description() const;
    void SetDescription(const std::string& description);
    bool ResourceManagerQuery() const { return resourceManagerQuery_; }
    void SetResourceManagerQuery(bool available) { resourceManagerQuery_ = available; }

    // Format support by use: plain textures, render-target textures, depth-stencil surfaces, and the two format
    // queries: blending onto the format and wrap addressing with mipmaps.
    enum class Use { kTexture, kRenderTarget, kDepthStencil, kBlending, kWrapAndMip };
    bool Supports(Use use, D3DFORMAT format) const;
    void SetSupport(Use use, D3DFORMAT format, bool supported);

    // Multisample types a device's back buffer may have besides none. The GL device draws single-sampled, so none
    // is offered unless a test lists one to stand for hardware that has it.
    bool SupportsMultiSample(D3DMULTISAMPLE_TYPE type) const;
    void SetMultiSampleSupport(D3DMULTISAMPLE_TYPE type, bool supported);

private:
    mutable std::mutex mutex_;
    D3DCAPS9 caps_{};
    std::string description_;
    std::map<std::pair<Use, D3DFORMAT>, bool> support_;
    std::set<D3DMULTISAMPLE_TYPE> multiSample_;
    bool resourceManagerQuery_ = false;
};

// The Direct3D object over one adapter.
class Direct3D9 final : public IDirect3D9 {
public:
    Direct3D9();

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    std::uint32_t GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags,
                                 D3DADAPTER_IDENTIFIER9* identifier) override;
    HRESULT GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, std::uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
    HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, DeviceWindow* window, std::uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    const std::shared_ptr<Adapter>& GetAdapter() const { return adapter_; }

private:
    ~Direct3D9() override = default;
    std::atomic<std::uint32_t> refs_{1};
    std::shared_ptr<Adapter> adapter_;
};

// A new Direct3D object (one reference for the caller).
Direct3D9* Direct3DCreate9();

}  // namespace host
