/*
 * Turns the renderer's settings into Direct3D 9 states, textures, lights and materials.
 * ApplyPendingStates compares the pending block with the applied one, lets a helper translate each
 * difference and records it as applied; where a helper returns a result, the record waits for
 * success. Blend, filter, alpha-test, addressing and texture-stage values then pass a second
 * filter, the value caches, while depth, culling, shading, ambient, lights and material go
 * straight to the device. Texture and blend mode must be settled before the texture stages,
 * because the stage setup reads both from the applied block.
 */
#include <cstring>

#include "core/base/debuglog.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "platform/render/devicetexture.h"
#include "platform/render/dxerror.h"
#include "platform/render/dxrendererimpl.h"
#include "platform/render/renderhost.h"

namespace TS50 {

using namespace host;

namespace {

// Row length of the stage and sampler caches: an entry lives at stage * 64 + type, so type 5 of
// stage 2 is entry 133. A type of 64 or more would land in the next stage's row, hence the range
// checks in the setters.
constexpr std::uint32_t kStageStates = 64;
// Shared by all renderer instances, like the static setters that use them, so the caches describe
// one device for the whole process.
std::uint32_t gRenderStateCache[256];
std::uint32_t gStageStateCache[TDxRendererImpl::kCachedStages * kStageStates];
std::uint32_t gSamplerStateCache[TDxRendererImpl::kCachedStages * kStageStates];

IDirect3DDevice9* CurrentDevice() {
    TRenderHost* host = GetRenderHost();
    return host ? host->GetDevice() : nullptr;
}

D3DCOLORVALUE ToColorValue(const TColor& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

void TDxRendererImpl::InvalidateDeviceCaches() {
    // The byte fill makes each entry 0xCDCDCDCD, which no state here is set to, so the next write
    // of a state differs from its entry and reaches the device. This is needed whenever device
    // states change behind the caches, as a device reset does by returning them to their defaults.
    std::memset(gRenderStateCache, 0xCD, sizeof gRenderStateCache);
    std::memset(gStageStateCache, 0xCD, sizeof gStageStateCache);
    std::memset(gSamplerStateCache, 0xCD, sizeof gSamplerStateCache);
}

void TDxRendererImpl::SetRenderStateCached(D3DRENDERSTATETYPE state, std::uint32_t value) {
    IDirect3DDevice9* device = CurrentDevice();
    // Without a device the value is not recorded either, so the same value still counts as new
    // once a device exists.
    if (!device || state >= 256) return;
    if (gRenderStateCache[state] == value) return;
    gRenderStateCache[state] = value;
    HRESULT hr = device->SetRenderState(state, value);
    if (hr < 0) REPORT_DX_ERROR(hr);
}

void TDxRendererImpl::SetTextureStageStateCached(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                                 std::uint32_t value) {
    IDirect3DDevice9* device = CurrentDevice();
    if (!device) return;
    // Out-of-range states are dropped with a message, not passed on uncached; indexing with them
    // would hit another stage's entry or run past the array.
    if (stage >= kCachedStages || type >= kStageStates) {
        DebugOut(
            TString::Format("Texture stage state %d of stage %d is outside the state cache", int(type), int(stage)));
        return;
    }
    std::uint32_t& entry = gStageStateCache[stage * kStageStates + type];
    if (entry == value) return;
    entry = value;
    HRESULT hr = device->SetTextureStageState(stage, type, value);
    if (hr < 0) REPORT_DX_ERROR(hr);
}

void TDxRendererImpl::SetSamplerStateCached(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) {
    IDirect3DDevice9* device = CurrentDevice();
    if (!device) return;
    if (sampler >= kCachedStages || type >= kStageStates) {
        DebugOut(TString::Format("Sampler state %d of sampler %d is outside the state cache", int(type), int(sampler)));
        return;
    }
    // Samplers need an array of their own because sampler and stage state types reuse the same
    // small numbers.
    std::uint32_t& entry = gSamplerStateCache[sampler * kStageStates + type];
    if (entry == value) return;
    entry = value;
    HRESULT hr = device->SetSamplerState(sampler, type, value);
    if (hr < 0) REPORT_DX_ERROR(hr);
}

// Looks for the text in the name of adapter 0 and keeps the answer in the caller's state, so the
// adapter is queried once per text. A failed query leaves the state at 0: the answer is false for
// now and the next call tries again.
bool TDxRendererImpl::AdapterDescriptionContains(const char* text, std::int32_t* state) {
    if (*state != 0) return *state == 1;
    TRenderHost* host = GetRenderHost();
    IDirect3D9* d3d = host ? host->GetDirect3D() : nullptr;
    D3DADAPTER_IDENTIFIER9 id{};
    if (!d3d || d3d->GetAdapterIdentifier(0, 0, &id) < 0) return false;
    // Ends the fixed-size text inside its array, so strstr cannot read past it.
    id.Description[sizeof id.Description - 1] = '\0';
    *state = std::strstr(id.Description, text) ? 1 : 2;
    return *state == 1;
}

bool TDxRendererImpl::IsMirage3Adapter() { return AdapterDescriptionContains("Mirage 3", &mMirage3State); }
bool TDxRendererImpl::IsRadeon9600XtAdapter() {
    return AdapterDescriptionContains("Radeon 9600 XT", &mRadeon9600State);
}

// Binds the pending texture to stage 0 and keeps two records: the texture that was asked for, and
// the one really bound. They differ for a proxy, where the second is the proxy's target. The
// caller must have checked the device, since it is used here without a test.
void TDxRendererImpl::ApplyTexture() {
    IDirect3DDevice9* device = Device();
    HRESULT hr = D3D_OK;
    mApplied.texture = mPending.texture;
    const std::shared_ptr<TTexture>& texture = mPending.texture;
    const bool none = !texture || texture.get() == TNullTexture::Instance().get();
    if (none) {
        // No texture and the null texture both end up as the null texture in the records, so later
        // comparisons against it need one form.
        mApplied.texture = mApplied.boundTexture = TNullTexture::Instance();
        hr = device->SetTexture(0, nullptr);
    } else if (auto* proxy = CheckedCast<TProxyTexture>(texture.get())) {
        std::shared_ptr<TTexture> source = proxy->GetTarget();
        // Two proxies of one target, or a proxy following its own target, need no new bind.
        if (source != mApplied.boundTexture) {
            mApplied.boundTexture = source;
            TDeviceTexture* storage = ResolveDeviceTexture(source);
            hr = device->SetTexture(0, storage ? storage->GetD3DTexture() : nullptr);
        }
    } else {
        mApplied.boundTexture = texture;
        TDeviceTexture* storage = ResolveDeviceTexture(texture);
        hr = device->SetTexture(0, storage ? storage->GetD3DTexture() : nullptr);
    }
    if (hr < 0) REPORT_DX_ERROR(hr);
}

void TDxRendererImpl::ApplyPendingStates() {
    IDirect3DDevice9* device = Device();
    // Leaving before anything is recorded keeps the differences pending, so they are sent by a
    // later call when the device works again.
    if (!IsDeviceOk() || !device) return;
    TRenderStateBlock& P = mPending;
    TRenderStateBlock& A = mApplied;
    bool changed = false;
    HRESULT hr;

    if (P.colorWrite != A.colorWrite || P.alphaWrite != A.alphaWrite) {
        A.colorWrite = P.colorWrite;
        A.alphaWrite = P.alphaWrite;
        // The write mask holds in every blend mode, opaque included.
        const std::uint32_t mask =
            (P.colorWrite == 1 ? D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE : 0u) |
            (P.alphaWrite == 1 ? D3DCOLORWRITEENABLE_ALPHA : 0u);
        // Colour on and alpha off gives 1 | 2 | 4 = 7; both on gives 15; both off gives 0, which
        // still lets a draw write depth.
        SetRenderStateCached(D3DRS_COLORWRITEENABLE, mask);
    }
    if (P.ambient != A.ambient) {
        A.ambient = P.ambient;
        if ((hr = device->SetRenderState(D3DRS_AMBIENT, TColor32::FromColor(P.ambient).value)) < 0) REPORT_DX_ERROR(hr);
    }
    if (P.texture != A.texture) {
        ApplyTexture();
        changed = true;
    }
    // A helper that fails leaves the applied value as it was, so the setting still differs and is
    // tried again on the next call.
    if (P.shadeMode != A.shadeMode && ApplyShadeMode(P.shadeMode)) {
        A.shadeMode = P.shadeMode;
        changed = true;
    }
    if (P.blendMode != A.blendMode && ApplyBlendMode(P.blendMode)) {
        A.blendMode = P.blendMode;
        changed = true;
    }
    // Alpha test, filter, culling and addressing do not influence the stage setup, so they leave
    // the changed flag alone.
    if (P.alphaRef != A.alphaRef && ApplyAlphaTest(P.alphaRef)) A.alphaRef = P.alphaRef;
    if (P.filter != A.filter && ApplyFilter(P.filter)) A.filter = P.filter;
    if (P.cullMode != A.cullMode && ApplyCullMode(P.cullMode)) A.cullMode = P.cullMode;
    if (std::memcmp(P.addressModes, A.addressModes, sizeof P.addressModes) != 0) ApplyAddressModes();
    // Has to follow the texture and blend steps: it picks the alpha source from the applied blend
    // mode and the bound texture.
    if (changed) SetupTextureStages();
    if (P.depthTest != A.depthTest || P.depthWrite != A.depthWrite) {
        A.depthTest = P.depthTest;
        A.depthWrite = P.depthWrite;
        const bool test = P.depthTest == 1, write = P.depthWrite == 1;
        // Direct3D writes depth only while ZENABLE is on, so writing without testing needs it too.
        // With test 0 and write 1 the result is ZENABLE 1, ZWRITEENABLE 1 and ALWAYS: each pixel
        // passes and stores its depth.
        if ((hr = device->SetRenderState(D3DRS_ZENABLE, test || write ? 1 : 0)) < 0) REPORT_DX_ERROR(hr);
        if ((hr = device->SetRenderState(D3DRS_ZWRITEENABLE, write ? 1 : 0)) < 0) REPORT_DX_ERROR(hr);
        if ((hr = device->SetRenderState(D3DRS_ZFUNC, test ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS)) < 0)
            REPORT_DX_ERROR(hr);
    }
    ApplyLights(device);
    if (P.material != A.material) {
        A.material = P.material;
        const D3DMATERIAL9 m{ToColorValue(P.material.diffuse), ToColorValue(P.material.ambient),
                             ToColorValue(P.material.specular), ToColorValue(P.material.emissive), P.material.power};
        if ((hr = device->SetMaterial(&m)) < 0) REPORT_DX_ERROR(hr);
    }
}

// Sends the lights that differ from the applied list, with the list position as the device's light
// index.
void TDxRendererImpl::ApplyLights(IDirect3DDevice9* device) {
    TRenderStateBlock& P = mPending;
    TRenderStateBlock& A = mApplied;
    if (A.lights.size() < P.lights.size()) {
        TLight unknown;
        // A negative ambient alpha marks the new entries as unlike a real light, so that a pending
        // light in a new slot is taken as changed and sent, even one with default values.
        unknown.ambient.a = -1.0f;
        A.lights.resize(P.lights.size(), unknown);
    }
    for (std::size_t i = 0; i < P.lights.size(); ++i) {
        const TLight& light = P.lights[i];
        if (light == A.lights[i]) continue;
        A.lights[i] = light;
        const auto index = static_cast<std::uint32_t>(i);
        HRESULT hr;
        // A disabled light needs no parameters on the device; they are sent when it is enabled,
        // since that changes the light again.
        if (!light.enabled) {
            if ((hr = device->LightEnable(index, false)) < 0) REPORT_DX_ERROR(hr);
            continue;
        }
        if ((hr = device->LightEnable(index, true)) < 0) {
            REPORT_DX_ERROR(hr);
            continue;
        }
        D3DLIGHT9 d{};
        d.Type = light.type == 1 ? D3DLIGHT_POINT : light.type == 2 ? D3DLIGHT_SPOT : D3DLIGHT_DIRECTIONAL;
        d.Diffuse = ToColorValue(light.diffuse);
        d.Specular = ToColorValue(light.specular);
        d.Ambient = ToColorValue(light.ambient);
        d.Position = {light.position.x, light.position.y, light.position.z};
        d.Direction = {light.direction.x, light.direction.y, light.direction.z};
        d.Range = light.range;
        d.Falloff = 1.0f;
        d.Attenuation0 = light.attenuation0;
        d.Attenuation1 = light.attenuation1;
        d.Attenuation2 = light.attenuation2;
        d.Theta = light.theta;
        d.Phi = light.phi;
        if ((hr = device->SetLight(index, &d)) < 0) {
            REPORT_DX_ERROR(hr);
            // A light whose parameters were refused would shine with the device's previous or
            // default ones, so it is switched off.
            device->LightEnable(index, false);
        }
    }
}

bool TDxRendererImpl::ApplyShadeMode(int mode) {
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    HRESULT hr = D3D_OK;
    // Modes other than 1 and 2 leave the device's shading as it is and still count as applied.
    if (mode == 1) hr = device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    if (mode == 2) hr = device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    return true;
}

bool TDxRendererImpl::ApplyAlphaTest(int ref) {
    if (!Device()) return false;
    // A reference of 0 would let each pixel pass, so the test is switched off instead. With 128,
    // pixels of alpha 128 to 255 are kept and lower ones are dropped before they reach colour or
    // depth.
    if (ref == 0) {
        SetRenderStateCached(D3DRS_ALPHATESTENABLE, 0);
    } else {
        SetRenderStateCached(D3DRS_ALPHATESTENABLE, 1);
        SetRenderStateCached(D3DRS_ALPHAREF, static_cast<std::uint32_t>(ref));
        SetRenderStateCached(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    return true;
}

bool TDxRendererImpl::ApplyFilter(int filter) {
    if (!Device()) return false;
    // One setting drives minifying, magnifying and mip selection together: 0 is point, 1 is
    // linear. Other values change nothing and count as applied.
    if (filter == 0 || filter == 1) {
        const std::uint32_t f = filter == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        SetSamplerStateCached(0, D3DSAMP_MINFILTER, f);
        SetSamplerStateCached(0, D3DSAMP_MAGFILTER, f);
        SetSamplerStateCached(0, D3DSAMP_MIPFILTER, f);
    }
    return true;
}

bool TDxRendererImpl::ApplyCullMode(int mode) {
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    // Modes other than 2 and 3 draw both sides.
    const std::uint32_t cull = mode == 2 ? D3DCULL_CW : mode == 3 ? D3DCULL_CCW : D3DCULL_NONE;
    HRESULT hr = device->SetRenderState(D3DRS_CULLMODE, cull);
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    return true;
}

namespace {
std::uint32_t MapAddressMode(int mode) {
    // Anything but 1 and 2 clamps, so an unknown mode cannot make a texture repeat.
    return mode == 1 ? D3DTADDRESS_WRAP : mode == 2 ? D3DTADDRESS_MIRROR : D3DTADDRESS_CLAMP;
}
}  // namespace

void TDxRendererImpl::ApplyAddressModes() {
    for (int stage = 0; stage < TRenderStateBlock::kAddressStages; ++stage) {
        for (int axis = 0; axis < 2; ++axis) {
            const int wanted = mPending.addressModes[stage][axis];
            if (wanted == mApplied.addressModes[stage][axis]) continue;
            mApplied.addressModes[stage][axis] = wanted;
            // Stages past the sampler cache are kept but never sent: no effect draws with them.
            if (static_cast<std::uint32_t>(stage) >= kCachedStages) continue;
            SetSamplerStateCached(stage, axis == 0 ? D3DSAMP_ADDRESSU : D3DSAMP_ADDRESSV, MapAddressMode(wanted));
        }
    }
}

void TDxRendererImpl::SetupTextureStages() {
    // Opaque white as the constant factor: choosing its alpha below yields 1.0 whatever the
    // texture and vertices hold.
    SetRenderStateCached(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    SetTextureStageStateCached(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetTextureStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // The applied mode counts, not the pending one, because the stages must match the blending the
    // device really has.
    const int mode = mApplied.blendMode;
    if (mode == kBlendOpaque || mode == kBlendSubtractive) {
        SetTextureStageStateCached(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        SetTextureStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    } else if (mode == kBlendCopy) {
        // Without a texture the copied alpha is the vertex colour's, so fills can write any alpha.
        const bool untextured = !mApplied.boundTexture || mApplied.boundTexture == TNullTexture::Instance();
        SetTextureStageStateCached(0, D3DTSS_ALPHAARG1, untextured ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
        SetTextureStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    } else {
        SetTextureStageStateCached(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetTextureStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
}

bool TDxRendererImpl::ApplyBlendMode(int mode) {
    if (!Device()) return false;
    // Colour and alpha write are the write mask's business; the separate alpha factors only matter where a mode
    // turns separate blending on.
    SetRenderStateCached(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    // Resets what the accumulating mode changes. Without this, a copy drawn after it would add the
    // old alpha instead of replacing it.
    SetRenderStateCached(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
    auto blend = [](std::uint32_t separate, std::uint32_t src, std::uint32_t dest) {
        SetRenderStateCached(D3DRS_SEPARATEALPHABLENDENABLE, separate);
        SetRenderStateCached(D3DRS_SRCBLEND, src);
        SetRenderStateCached(D3DRS_DESTBLEND, dest);
        SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 1);
    };
    switch (mode) {
        case kBlendNormal:
            blend(0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            break;
        case kBlendOpaque:
            SetRenderStateCached(D3DRS_SEPARATEALPHABLENDENABLE, 0);
            SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 0);
            break;
        case kBlendAdditiveAlpha:
            blend(0, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
            break;
        case kBlendSubtractive:
            // Gives dest * (1 - source): a source of 0.25 over 0.8 leaves 0.6, and black leaves
            // the target unchanged.
            blend(0, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
            break;
        case kBlendMultiplicative:
            blend(0, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
            break;
        case kBlendCopy:
            // Factors of one and zero replace the target in colour and alpha alike, with the alpha
            // pair coming from the two writes at the top.
            blend(1, D3DBLEND_ONE, D3DBLEND_ZERO);
            break;
        case kBlendAccumulateAlpha:
            if (IsMirage3Adapter() || IsRadeon9600XtAdapter()) {
                // These adapters get plain addition for colour and alpha, without separate
                // factors; the colour is then not weighted by source alpha.
                blend(0, D3DBLEND_ONE, D3DBLEND_ONE);
            } else {
                blend(1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
                // Colour blends as in the normal mode while alpha adds up: 0.25 drawn over 0.5
                // stores 0.75. It must come after the reset to zero above.
                SetRenderStateCached(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
            }
            break;
        default:
            // The blend states stay as they were, yet the mode counts as applied, so the message
            // does not come back with each draw.
            DebugOut(TString::Format("Unknown blendMode %x", mode));
            break;
    }
    return true;
}

}  // namespace TS50
