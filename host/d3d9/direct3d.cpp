/*
 * Answers questions about a single adapter and creates devices on it. The adapter is a table of
 * capabilities and of formats allowed per use, given defaults by its constructor and changeable
 * later under one mutex. The Direct3D object passes its shared_ptr to the devices it creates, so
 * queries and devices read the same table, and a limit lowered by a device shows in later queries.
 */
#include "host/d3d9/direct3d.h"

#include <cstdio>
#include <cstring>

#include "host/d3d9/gldevice.h"
#include "host/os/log.h"

namespace host {

// Starting values only: GlDevice::InitGl lowers the texture size if GL's limit is smaller. caps_
// is value-initialised, so fields not set here read as zero.
Adapter::Adapter() {
    caps_.DeviceType = D3DDEVTYPE_HAL;
    caps_.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps_.TextureCaps = D3DPTEXTURECAPS_CUBEMAP;
    caps_.AlphaCmpCaps = D3DPCMPCAPS_ALL;
    caps_.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND;
    caps_.MaxTextureWidth = caps_.MaxTextureHeight = 8192;
    caps_.MaxPrimitiveCount = 0xFFFFF;
    caps_.MaxVertexIndex = 0xFFFFFF;
    caps_.MaxActiveLights = 8;
    caps_.MaxTextureBlendStages = 8;
    caps_.MaxSimultaneousTextures = 8;
    caps_.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps_.PixelShaderVersion = D3DPS_VERSION(2, 0);
    caps_.MaxVertexShaderConst = 256;
    description_ = "OpenGL adapter";

    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5,
                             D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10}) {
        support_[{Use::kTexture, format}] = true;
        support_[{Use::kRenderTarget, format}] = true;
        support_[{Use::kBlending, format}] = true;
        support_[{Use::kWrapAndMip, format}] = true;
    }
    // These three can only be sampled: a render-target, blending or wrap-and-mip query finds no
    // entry for them and gets false.
    for (D3DFORMAT format : {D3DFMT_R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4}) {
        support_[{Use::kTexture, format}] = true;
    }
    for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32}) {
        support_[{Use::kDepthStencil, format}] = true;
    }
}

D3DCAPS9 Adapter::Caps() const {
    // The copy is made under the lock, so a caller cannot see a half-written SetCaps.
    std::lock_guard<std::mutex> lock(mutex_);
    return caps_;
}

void Adapter::SetCaps(const D3DCAPS9& caps) {
    std::lock_guard<std::mutex> lock(mutex_);
    caps_ = caps;
}

std::string Adapter::Description() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return description_;
}

void Adapter::SetDescription(const std::string& description) {
    std::lock_guard<std::mutex> lock(mutex_);
    description_ = description;
}

bool Adapter::Supports(Use use, D3DFORMAT format) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A pair without an entry counts as unsupported. The lookup uses find because operator[] would
    // add an entry and cannot be called on a const map.
    auto it = support_.find({use, format});
    return it != support_.end() && it->second;
}

void Adapter::SetSupport(Use use, D3DFORMAT format, bool supported) {
    std::lock_guard<std::mutex> lock(mutex_);
    support_[{use, format}] = supported;
}

bool Adapter::SupportsMultiSample(D3DMULTISAMPLE_TYPE type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // None is accepted before the set is looked at, so SetMultiSampleSupport cannot take it away.
    return type == D3DMULTISAMPLE_NONE || multiSample_.count(type) != 0;
}

void Adapter::SetMultiSampleSupport(D3DMULTISAMPLE_TYPE type, bool supported) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (supported)
        multiSample_.insert(type);
    else
        multiSample_.erase(type);
}

Direct3D9::Direct3D9() : adapter_(std::make_shared<Adapter>()) {}

Direct3D9* Direct3DCreate9() { return new Direct3D9(); }

std::uint32_t Direct3D9::AddRef() { return ++refs_; }

std::uint32_t Direct3D9::Release() {
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT Direct3D9::GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags,
                                        D3DADAPTER_IDENTIFIER9* identifier) {
    if (adapter != 0 || identifier == nullptr) return D3DERR_INVALIDCALL;
    // Zeroed first so that the fields not filled below hold zeros. snprintf then cuts an overlong
    // description to the field and still terminates it.
    std::memset(identifier, 0, sizeof *identifier);
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", "host-gl");
    std::snprintf(identifier->Description, sizeof identifier->Description, "%s", adapter_->Description().c_str());
    return D3D_OK;
}

HRESULT Direct3D9::GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (adapter != 0 || caps == nullptr) return D3DERR_INVALIDCALL;
    *caps = adapter_->Caps();
    return D3D_OK;
}

HRESULT Direct3D9::CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                     std::uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT format) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    // The usage bits pick one table to look in, with depth-stencil winning if both bits are set.
    // By default D3DFMT_R8G8B8 passes with usage 0 but gets D3DERR_NOTAVAILABLE with
    // D3DUSAGE_RENDERTARGET.
    Adapter::Use use = Adapter::Use::kTexture;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0) {
        use = Adapter::Use::kDepthStencil;
    } else if ((usage & D3DUSAGE_RENDERTARGET) != 0) {
        use = Adapter::Use::kRenderTarget;
    }
    if (resourceType == D3DRTYPE_CUBETEXTURE && (adapter_->Caps().TextureCaps & D3DPTEXTURECAPS_CUBEMAP) == 0) {
        return D3DERR_NOTAVAILABLE;
    }
    // The two query bits add conditions to the main use rather than replace it: the format must
    // pass each query asked for and the lookup at the end.
    if ((usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) != 0 &&
        !adapter_->Supports(Adapter::Use::kBlending, format)) {
        return D3DERR_NOTAVAILABLE;
    }
    if ((usage & D3DUSAGE_QUERY_WRAPANDMIP) != 0 && !adapter_->Supports(Adapter::Use::kWrapAndMip, format)) {
        return D3DERR_NOTAVAILABLE;
    }
    return adapter_->Supports(use, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, DeviceWindow* window,
                                std::uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (device == nullptr) return D3DERR_INVALIDCALL;
    *device = nullptr;
    // The output pointer is already null here, so a caller that ignores the error does not keep a
    // stale device.
    if (adapter != 0 || window == nullptr || params == nullptr) {
        Log("CreateDevice: needs adapter 0, a window and presentation parameters");
        return D3DERR_INVALIDCALL;
    }
    HRESULT hr = D3D_OK;
    *device = GlDevice::Create(adapter_, window, *params, &hr);
    return hr;
}

}  // namespace host
