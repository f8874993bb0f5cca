/*
 * Implements the part of a Direct3D 9 device that needs no graphics API of its own: it checks
 * arguments, keeps the bound objects and states, and passes accepted work on to hooks such as
 * OnDraw, OnClear and OnPresent. InitSwapChain has to succeed first, because it makes the back
 * buffer that the other calls rely on. A frame then runs BeginScene, state changes and draws,
 * EndScene, Present. Loss of the device is a state of its own, which TestCooperativeLevel reports
 * and a successful Reset ends. The core shared with surfaces and textures carries the owner
 * thread, the injected faults and the count of default-pool objects.
 */
#include "host/d3d9/devicebase.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "host/d3d9/names.h"
#include "host/d3d9/toonprograms.h"
#include "host/os/log.h"

namespace host {
namespace {

D3DMATRIX Identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Texture stores and decoded images are megabytes each and come and go on every load. Left to the allocator's
// defaults each one is a fresh mapping whose first touch faults in every page, which costs more than decoding;
// kept in the heap, the next load reuses pages already in memory.
void KeepImageBlocksInHeap() {
#ifdef __GLIBC__
    // mallopt changes the whole process, so one call serves however many devices are made.
    static std::once_flag once;
    std::call_once(once, [] {
        // Blocks below 32 MiB now come from the heap instead of a mapping of their own. Setting
        // the value also stops glibc from adjusting the threshold by itself.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        // Freed memory at the top of the heap goes back to the system only once it exceeds 64 MiB,
        // so the pages of one load are still there for the next.
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
}

std::string PointerText(const void* p) {
    // What %p prints for null differs between C libraries, so null gets a fixed text.
    if (p == nullptr) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Values without a name appear in the log as plain decimal numbers.
std::string NameOr(const char* name, std::uint32_t value) {
    if (name != nullptr) return name;
    return std::to_string(value);
}

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, while 12 & 11 leaves 8. Zero would pass that
// test too and is excluded by hand.
bool IsPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Holds or drops the device's own reference to a surface; the device's own surfaces need none.
void Hold(Surface* surface) {
    if (surface != nullptr && surface->GetKind() != Surface::Kind::kDeviceOwned) surface->AddRef();
}
// The release can end the surface's life, so callers overwrite their pointer straight afterwards.
void Drop(Surface* surface) {
    if (surface != nullptr && surface->GetKind() != Surface::Kind::kDeviceOwned) surface->Release();
}

// The stride is where the furthest element ends, so neither the order of the elements nor gaps
// between them matter. Three floats at 0, a colour at 12 and two floats at 16 end at 12, 16 and
// 24, which gives 24. An empty list gives 0, which Draw refuses.
std::uint32_t DeclarationStride(const std::vector<D3DVERTEXELEMENT9>& elements) {
    std::uint32_t end = 0;
    for (const auto& e : elements) {
        // The float types run from 0 for one float to 3 for four, so type 2 takes 4 * 3 = 12
        // bytes. The packed colour is the next type and would come out as 20, hence its own case.
        // CreateVertexDeclaration lets no higher type through.
        std::uint32_t size = e.Type == D3DDECLTYPE_D3DCOLOR ? 4u : 4u * (e.Type + 1u);
        end = std::max<std::uint32_t>(end, e.Offset + size);
    }
    return end;
}

}  // namespace

// Returns the bytes of one vertex in the given format, or 0 for a format this device does not
// take; SetFVF and Draw both rely on that 0. Position, diffuse colour and one texture coordinate
// pair make 12 + 4 + 8 = 24.
std::uint32_t FvfStride(std::uint32_t fvf) {
    constexpr std::uint32_t known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK;
    // Refuses bits such as specular colour or point size instead of ignoring them, since they
    // would make the real vertex longer than the computed one. Texture coordinate size bits fall
    // out here too, so a coordinate set is two floats below.
    if ((fvf & ~known) != 0) return 0;
    std::uint32_t stride;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case D3DFVF_XYZ:
            stride = 12;
            break;
        case D3DFVF_XYZRHW:
            // Vertices already in screen space are not lit, so a normal makes no sense with them.
            if ((fvf & D3DFVF_NORMAL) != 0) return 0;
            stride = 16;
            break;
        default:
            return 0;
    }
    if ((fvf & D3DFVF_NORMAL) != 0) stride += 12;
    if ((fvf & D3DFVF_DIFFUSE) != 0) stride += 4;
    switch (fvf & D3DFVF_TEXCOUNT_MASK) {
        case 0:
            break;
        case D3DFVF_TEX1:
            stride += 8;
            break;
        default:
            return 0;
    }
    return stride;
}

// Gives the number of vertices a draw reads, or of indices when it is indexed. Strips and fans
// share corners: four triangles need 12 vertices as a list but 6 as a strip. An unknown type gives
// 0. The callers refuse a primitive count of 0 themselves, because a strip would still give 2
// here.
std::uint32_t VerticesForPrimitives(D3DPRIMITIVETYPE type, std::uint32_t count) {
    switch (type) {
        case D3DPT_POINTLIST:
            return count;
        case D3DPT_LINELIST:
            return count * 2;
        case D3DPT_LINESTRIP:
            return count + 1;
        case D3DPT_TRIANGLELIST:
            return count * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return count + 2;
    }
    return 0;
}

// Only stores its arguments. There is no back buffer or render target until InitSwapChain has run.
DeviceBase::DeviceBase(std::shared_ptr<Adapter> adapter, const D3DPRESENT_PARAMETERS& params)
    : adapter_(std::move(adapter)), core_(std::make_shared<DeviceCore>()), params_(params) {
    KeepImageBlocksInHeap();
}

// The destructor's body runs before the members go, so the back buffer and the automatic depth
// surface still exist while Drop asks for their kind.
DeviceBase::~DeviceBase() { ReleaseBindings(); }

// Records a call. The arguments (name look-ups, pointer texts) are worked out only while recording, since state sets
// and draws come many times a frame.
#define HOST_NOTE(...)                                                     \
    do {                                                                   \
        if (recording_.load(std::memory_order_relaxed)) Note(__VA_ARGS__); \
    } while (false)

// Formats into a local buffer before taking the lock, so the lock is held only while the entry is
// built and appended. Arguments longer than 511 characters are cut off.
void DeviceBase::Note(const char* name, const char* format, ...) {
    if (!recording_.load(std::memory_order_relaxed)) return;
    char args[512];
    va_list list;
    va_start(list, format);
    std::vsnprintf(args, sizeof args, format, list);
    va_end(list);
    // The asset loader makes textures while the main thread draws.
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.push_back({name, std::string(name) + "(" + args + ")"});
}

// Guards the calls that draw, present, reset, or switch the render target or depth surface.
// Texture creation does not ask, since a loader thread may do it.
bool DeviceBase::OnOwnerThread(const char* call) {
    if (core_->IsOwnerThread()) return true;
    Log("%s: called from a thread other than the device's own", call);
    return false;
}

std::uint32_t DeviceBase::AddRef() { return ++refs_; }

std::uint32_t DeviceBase::Release() {
    // The count is copied first, because refs_ no longer exists once the object has deleted
    // itself.
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Puts the device into a lost state on request. A resettable loss lets Reset go ahead at once; the
// other kind makes Reset answer D3DERR_DEVICELOST until AllowReset is called.
void DeviceBase::InjectDeviceLost(bool resettable) { loss_ = resettable ? Loss::kNotReset : Loss::kLost; }

void DeviceBase::AllowReset() {
    // Only a full loss moves on, so a call on a working device does not make it look lost.
    if (loss_ == Loss::kLost) loss_ = Loss::kNotReset;
}

// Gives back the references the device holds on bound objects. Each pointer is cleared after its
// release, so a second call finds nothing to do. The render target is null afterwards, and the
// caller has to bind one again before calls such as SetViewport or GetRenderTarget, which read
// through it.
void DeviceBase::ReleaseBindings() {
    for (auto& texture : textures_) {
        if (texture != nullptr) texture->Release();
        texture = nullptr;
    }
    Drop(renderTarget_);
    renderTarget_ = nullptr;
    Drop(depthStencil_);
    depthStencil_ = nullptr;
    if (declaration_ != nullptr) declaration_->Release();
    declaration_ = nullptr;
    if (vertexShader_ != nullptr) vertexShader_->Release();
    vertexShader_ = nullptr;
    if (pixelShader_ != nullptr) pixelShader_->Release();
    pixelShader_ = nullptr;
}

HRESULT DeviceBase::InitSwapChain(const D3DPRESENT_PARAMETERS& params) {
    // All checks come before the first change, so refused parameters leave params_ and the present
    // surfaces as they were.
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0 ||
        !adapter_->SupportsMultiSample(params.MultiSampleType) ||
        (params.BackBufferFormat != D3DFMT_X8R8G8B8 && params.BackBufferFormat != D3DFMT_A8R8G8B8) ||
        (params.EnableAutoDepthStencil && !IsDepthFormat(params.AutoDepthStencilFormat))) {
        Log("Device: unsupported presentation parameters (%ux%u, format %u, multisample %u)", params.BackBufferWidth,
            params.BackBufferHeight, params.BackBufferFormat, params.MultiSampleType);
        return D3DERR_INVALIDCALL;
    }
    params_ = params;
    D3DSURFACE_DESC desc{};
    desc.Format = params.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = params.BackBufferWidth;
    desc.Height = params.BackBufferHeight;
    // This destroys the previous back buffer. Reset has made sure by then that neither the
    // device's bindings nor an outside holder still point to it.
    backBuffer_ = std::make_unique<Surface>(core_, Surface::Kind::kDeviceOwned, desc, false);
    // Without this, a depth surface from earlier parameters would live on when the new ones ask
    // for none.
    autoDepth_.reset();
    if (params.EnableAutoDepthStencil) {
        desc.Format = params.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        autoDepth_ = std::make_unique<Surface>(core_, Surface::Kind::kDeviceOwned, desc, false);
    }
    // The defaults depend on params_ and on both surfaces, so they come after those are set and
    // before the hook hears of the new swap chain.
    SetDefaultStates();
    return OnSwapChainChanged();
}

// Puts the device into the state Direct3D 9 gives a new or freshly reset one: nothing bound except
// the swap chain's own surfaces, no lights, identity transforms and zeroed shader constants.
void DeviceBase::SetDefaultStates() {
    ReleaseBindings();
    // These two are plain pointers to surfaces the device owns. Hold and Drop leave that kind
    // uncounted, so no AddRef belongs here.
    renderTarget_ = backBuffer_.get();
    depthStencil_ = autoDepth_.get();

    // States not named below start at 0, which for switches such as alpha blending means off.
    renderStates_.fill(0);
    auto rs = [this](D3DRENDERSTATETYPE state, std::uint32_t value) { renderStates_[state] = value; };
    // Depth testing starts switched on only when the swap chain brings its own depth surface.
    rs(D3DRS_ZENABLE, params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
    rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_ZWRITEENABLE, 1);
    rs(D3DRS_LASTPIXEL, 1);
    // One and zero let the source replace what is in the target, so blending changes nothing until
    // other factors are set.
    rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_CLIPPING, 1);
    rs(D3DRS_LIGHTING, 1);
    rs(D3DRS_COLORVERTEX, 1);
    rs(D3DRS_LOCALVIEWER, 1);
    rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    rs(D3DRS_MULTISAMPLEANTIALIAS, 1);
    rs(D3DRS_COLORWRITEENABLE, 0xF);
    rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    rs(D3DRS_BLENDFACTOR, 0xFFFFFFFFu);
    rs(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    rs(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
    rs(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);

    for (std::uint32_t stage = 0; stage < kStages; ++stage) {
        auto& s = stageStates_[stage];
        s.fill(0);
        // Stage 0 multiplies the texture with the incoming colour. The later stages start
        // disabled, so a texture bound there has no effect until its operation is set.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number.
        s[D3DTSS_TEXCOORDINDEX] = stage;
        auto& samp = samplerStates_[stage];
        samp.fill(0);
        samp[D3DSAMP_ADDRESSU] = samp[D3DSAMP_ADDRESSV] = samp[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        samp[D3DSAMP_MAGFILTER] = samp[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        samp[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        samp[D3DSAMP_MAXANISOTROPY] = 1;
    }
    world_ = view_ = projection_ = Identity();
    // The viewport and the scissor rectangle both cover the whole back buffer, with the full depth
    // range from 0 to 1.
    viewport_ = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
    scissor_ = {0, 0, static_cast<std::int32_t>(params_.BackBufferWidth),
                static_cast<std::int32_t>(params_.BackBufferHeight)};
    lights_.clear();
    material_ = D3DMATERIAL9{};
    fvf_ = 0;
    for (auto& c : vertexConstants_) c.fill(0.0f);
    for (auto& c : pixelConstants_) c.fill(0.0f);
}

HRESULT DeviceBase::TestCooperativeLevel() {
    HOST_NOTE("TestCooperativeLevel", "%s", "");
    // A caller polls this after a loss: D3DERR_DEVICELOST means wait, D3DERR_DEVICENOTRESET means
    // that Reset may now be tried.
    switch (loss_) {
        case Loss::kNone:
            return D3D_OK;
        case Loss::kLost:
            return D3DERR_DEVICELOST;
        case Loss::kNotReset:
            return D3DERR_DEVICENOTRESET;
    }
    return D3D_OK;
}

// Rebuilds the swap chain with new parameters and returns to the default state. As in Direct3D 9,
// it works only once the program has let go of its default-pool objects and of any back buffer or
// depth surface it fetched.
HRESULT DeviceBase::Reset(D3DPRESENT_PARAMETERS* params) {
    HOST_NOTE("Reset", "%ux%u", params ? params->BackBufferWidth : 0, params ? params->BackBufferHeight : 0);
    if (params == nullptr || !OnOwnerThread("Reset")) return D3DERR_INVALIDCALL;
    if (loss_ == Loss::kLost) return D3DERR_DEVICELOST;
    // An injected fault ends the call here, before any binding has been touched.
    HRESULT fault = core_->TakeFault(DeviceFault::kReset);
    if (FAILED(fault)) return fault;
    // The device's own references go first; otherwise a default-pool texture that is merely still
    // bound would count as held by the program.
    ReleaseBindings();
    int defaultObjects = core_->defaultPoolObjects;
    std::uint32_t heldSwapChain = backBuffer_->OutsideReferences() + (autoDepth_ ? autoDepth_->OutsideReferences() : 0);
    if (defaultObjects != 0 || heldSwapChain != 0) {
        Log("Reset: %d default-pool objects and %u back-buffer or depth references are still held", defaultObjects,
            heldSwapChain);
        // ReleaseBindings has cleared both pointers. The old surfaces still exist, so they are
        // bound again and later calls have a target to work with.
        renderTarget_ = backBuffer_.get();
        depthStencil_ = autoDepth_.get();
        // The device stays unusable but may be reset again, so the program can release what it
        // holds and retry.
        loss_ = Loss::kNotReset;
        return D3DERR_INVALIDCALL;
    }
    HRESULT hr = InitSwapChain(*params);
    if (FAILED(hr)) {
        loss_ = Loss::kNotReset;
        return hr;
    }
    // A scene left open before the reset does not carry over; the next frame starts with
    // BeginScene.
    inScene_ = false;
    loss_ = Loss::kNone;
    return D3D_OK;
}

// Shows the finished frame through OnPresent. The window and rectangle arguments are not passed
// on, so it is the whole frame that is presented.
HRESULT DeviceBase::Present(const RECT* source, const RECT* dest, void* overrideWindow, const void* dirtyRegion) {
    HOST_NOTE("Present", "%s", "");
    if (!OnOwnerThread("Present")) return D3DERR_INVALIDCALL;
    // Unlike Clear and the draws, Present reports a loss, which is where a running program learns
    // of it.
    if (!IsOperational()) return D3DERR_DEVICELOST;
    if (inScene_) {
        Log("Present: called inside BeginScene/EndScene");
        return D3DERR_INVALIDCALL;
    }
    HRESULT fault = core_->TakeFault(DeviceFault::kPresent);
    if (FAILED(fault)) return fault;
    // Comes after the checks and the fault, so a dry device still reports wrong use and injected
    // failures.
    if (dry_) return D3D_OK;
    return OnPresent();
}

HRESULT DeviceBase::GetDeviceCaps(D3DCAPS9* caps) {
    if (caps == nullptr) return D3DERR_INVALIDCALL;
    *caps = adapter_->Caps();
    return D3D_OK;
}

HRESULT DeviceBase::BeginScene() {
    HOST_NOTE("BeginScene", "%s", "");
    if (!OnOwnerThread("BeginScene")) return D3DERR_INVALIDCALL;
    if (!IsOperational()) return D3DERR_DEVICELOST;
    if (inScene_) {
        Log("BeginScene: a scene is already open");
        return D3DERR_INVALIDCALL;
    }
    // The fault comes before the scene is marked open, so a failed BeginScene needs no EndScene.
    HRESULT fault = core_->TakeFault(DeviceFault::kBeginScene);
    if (FAILED(fault)) return fault;
    inScene_ = true;
    return D3D_OK;
}

HRESULT DeviceBase::EndScene() {
    HOST_NOTE("EndScene", "%s", "");
    if (!OnOwnerThread("EndScene")) return D3DERR_INVALIDCALL;
    // There is no check for a lost device here, so a scene opened before the loss can still be
    // closed.
    if (!inScene_) {
        Log("EndScene: no scene is open");
        return D3DERR_INVALIDCALL;
    }
    inScene_ = false;
    return D3D_OK;
}

HRESULT DeviceBase::Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                          std::uint32_t stencil) {
    HOST_NOTE("Clear", "%u, 0x%x, 0x%08x, %g, %u", count, flags, color, z, stencil);
    if (!OnOwnerThread("Clear")) return D3DERR_INVALIDCALL;
    // A count of 0 clears without rectangles and then accepts a null pointer. At least one of the
    // target, depth and stencil flags has to be set.
    if ((count > 0 && rects == nullptr) || (flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0) {
        Log("Clear: invalid rectangles or flags 0x%x", flags);
        return D3DERR_INVALIDCALL;
    }
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && depthStencil_ == nullptr) {
        Log("Clear: depth or stencil cleared without a depth-stencil surface");
        return D3DERR_INVALIDCALL;
    }
    // On a lost device the clear counts as done although nothing happens, so a frame under way can
    // run on to Present.
    if (!IsOperational() || SkipsPixels()) return D3D_OK;
    return OnClear(count, rects, flags, color, z, stencil);
}

HRESULT DeviceBase::GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface) {
    HOST_NOTE("GetBackBuffer", "%u, %u", swapChain, index);
    // There is one swap chain with one back buffer, so both numbers have to be 0.
    if (surface == nullptr || swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) {
        return D3DERR_INVALIDCALL;
    }
    // The caller receives a reference of its own and has to release it, or a later Reset will
    // count it and refuse.
    backBuffer_->AddRef();
    *surface = backBuffer_.get();
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderTarget(std::uint32_t index, IDirect3DSurface9** surface) {
    HOST_NOTE("GetRenderTarget", "%u", index);
    if (surface == nullptr || index != 0) return D3DERR_INVALIDCALL;
    // As with GetBackBuffer, the added reference belongs to the caller.
    renderTarget_->AddRef();
    *surface = renderTarget_;
    return D3D_OK;
}

HRESULT DeviceBase::SetRenderTarget(std::uint32_t index, IDirect3DSurface9* surface) {
    HOST_NOTE("SetRenderTarget", "%u, %s", index, PointerText(surface).c_str());
    if (!OnOwnerThread("SetRenderTarget")) return D3DERR_INVALIDCALL;
    // The cast gives null both for a null argument and for a surface of another implementation; a
    // render target cannot be unbound, so both are refused.
    auto* target = dynamic_cast<Surface*>(surface);
    if (index != 0 || target == nullptr || !target->IsRenderTarget()) {
        Log("SetRenderTarget: target %u must be a render-target surface", index);
        return D3DERR_INVALIDCALL;
    }
    HRESULT fault = core_->TakeFault(DeviceFault::kSetRenderTarget);
    if (FAILED(fault)) return fault;
    // The new surface is held before the old one is dropped. If both are the same, dropping first
    // could destroy it just before it is bound again.
    Hold(target);
    Drop(renderTarget_);
    renderTarget_ = target;
    const auto& desc = target->Desc();
    // A new target resets the viewport and the scissor rectangle to its full size, so a caller who
    // wants a smaller area has to set it after this call.
    viewport_ = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    scissor_ = {0, 0, static_cast<std::int32_t>(desc.Width), static_cast<std::int32_t>(desc.Height)};
    return D3D_OK;
}

HRESULT DeviceBase::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    HOST_NOTE("GetDepthStencilSurface", "%s", "");
    if (surface == nullptr) return D3DERR_INVALIDCALL;
    // No bound depth surface is an ordinary state, reported with D3DERR_NOTFOUND and a null
    // result.
    if (depthStencil_ == nullptr) {
        *surface = nullptr;
        return D3DERR_NOTFOUND;
    }
    depthStencil_->AddRef();
    *surface = depthStencil_;
    return D3D_OK;
}

HRESULT DeviceBase::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    HOST_NOTE("SetDepthStencilSurface", "%s", PointerText(surface).c_str());
    if (!OnOwnerThread("SetDepthStencilSurface")) return D3DERR_INVALIDCALL;
    auto* depth = dynamic_cast<Surface*>(surface);
    // Null is allowed and unbinds the depth surface. A surface that is not null but fails the cast
    // comes from elsewhere and is refused.
    if (surface != nullptr && (depth == nullptr || !depth->IsDepthStencil())) {
        Log("SetDepthStencilSurface: not a depth-stencil surface");
        return D3DERR_INVALIDCALL;
    }
    // Hold and Drop both ignore null, so binding and unbinding take the same path.
    Hold(depth);
    Drop(depthStencil_);
    depthStencil_ = depth;
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
    HOST_NOTE("GetRenderTargetData", "%s, %s", PointerText(renderTarget).c_str(), PointerText(destination).c_str());
    if (!OnOwnerThread("GetRenderTargetData")) return D3DERR_INVALIDCALL;
    auto* source = dynamic_cast<Surface*>(renderTarget);
    auto* target = dynamic_cast<Surface*>(destination);
    // The copy neither scales nor converts, so size and format have to match, and the destination
    // needs pixels in memory to receive the data.
    if (source == nullptr || target == nullptr || !source->IsRenderTarget() || target->Pixels() == nullptr ||
        source->Desc().Width != target->Desc().Width || source->Desc().Height != target->Desc().Height ||
        source->Desc().Format != target->Desc().Format) {
        Log("GetRenderTargetData: needs a render target and a lockable surface of the same size and format");
        return D3DERR_INVALIDCALL;
    }
    HRESULT fault = core_->TakeFault(DeviceFault::kGetRenderTargetData);
    if (FAILED(fault)) return fault;
    if (!IsOperational()) return D3DERR_DEVICELOST;
    return OnReadBack(source, target);
}

// Gives the number of mipmap levels to create. The longer side sets the full chain: 256x64 halves
// eight times down to 1, so it has 9 levels. A request for 0 means the full chain, 4 gives 4, and
// 20 is cut to 9.
std::uint32_t DeviceBase::LevelsFor(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                    std::uint32_t usage) {
    // With automatic mipmaps the texture shows only its top level to the program.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) != 0) return 1;
    std::uint32_t chain = 1;
    for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1) ++chain;
    return levels == 0 ? chain : std::min(levels, chain);
}

// Shared by CreateTexture and CreateCubeTexture. The first rule that fails names the problem for
// the log; the cube flag adds a capability check and picks the call's name in the message.
HRESULT DeviceBase::CheckTextureArguments(std::uint32_t width, std::uint32_t height, std::uint32_t usage,
                                          D3DFORMAT format, D3DPOOL pool, bool cube) {
    const D3DCAPS9 caps = adapter_->Caps();
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    const char* problem = nullptr;
    if (width == 0 || height == 0 || FormatBytesPerPixel(format) == 0 || IsDepthFormat(format)) {
        problem = "size or format";
    } else if ((usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP)) != 0) {
        problem = "usage";
    } else if ((renderTarget && pool != D3DPOOL_DEFAULT) ||
               ((usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED)) {
        // Render targets have to live in the default pool, and a dynamic texture cannot be in the
        // managed one.
        problem = "usage for the pool";
    } else if (pool != D3DPOOL_SCRATCH) {
        // The scratch pool is never drawn from, so the device's limits do not apply to it.
        const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 &&
                          (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) == 0;
        // Of the limits below, the power-of-two rule counts only when the device has it without
        // the conditional exception for other sizes.
        if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight) {
            problem = "size above the device's maximum";
        } else if (pow2 && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))) {
            // With that rule in force 640x480 ends here, since 640 & 639 is 512 and not 0.
            problem = "size not a power of two";
        } else if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0 && width != height) {
            problem = "size not square";
        } else if (cube && (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) == 0) {
            problem = "cube textures unsupported";
        } else if (!adapter_->Supports(renderTarget ? Adapter::Use::kRenderTarget : Adapter::Use::kTexture, format)) {
            problem = "format unsupported";
        }
    }
    if (problem == nullptr) return D3D_OK;
    Log("%s: %ux%u %s, usage 0x%x, pool %u refused (%s)", cube ? "CreateCubeTexture" : "CreateTexture", width, height,
        NameOr(FormatName(format), format).c_str(), usage, pool, problem);
    return D3DERR_INVALIDCALL;
}

HRESULT DeviceBase::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle) {
    HOST_NOTE("CreateTexture", "%u, %u, %u, 0x%x, %s, %u", width, height, levels, usage,
              NameOr(FormatName(format), format).c_str(), pool);
    // Sharing between devices is not offered, so a shared handle is refused.
    if (texture == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Arguments are checked before the fault is taken, so a refused call does not reach TakeFault.
    HRESULT hr = CheckTextureArguments(width, height, usage, format, pool, false);
    if (FAILED(hr)) return hr;
    HRESULT fault = core_->TakeFault(DeviceFault::kCreateTexture);
    if (FAILED(fault)) return fault;
    *texture = new Texture(core_, width, height, LevelsFor(width, height, levels, usage), usage, format, pool);
    return D3D_OK;
}

HRESULT DeviceBase::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DCubeTexture9** texture, void* sharedHandle) {
    HOST_NOTE("CreateCubeTexture", "%u, %u, 0x%x, %s, %u", edge, levels, usage,
              NameOr(FormatName(format), format).c_str(), pool);
    if (texture == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The edge stands for both width and height, so a cube face passes the square rule by itself.
    HRESULT hr = CheckTextureArguments(edge, edge, usage, format, pool, true);
    if (FAILED(hr)) return hr;
    HRESULT fault = core_->TakeFault(DeviceFault::kCreateCubeTexture);
    if (FAILED(fault)) return fault;
    *texture = new CubeTexture(core_, edge, LevelsFor(edge, edge, levels, usage), usage, format, pool);
    return D3D_OK;
}

HRESULT DeviceBase::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, std::uint32_t quality, bool discard,
                                              IDirect3DSurface9** surface, void* sharedHandle) {
    HOST_NOTE("CreateDepthStencilSurface", "%u, %u, %s, %u", width, height, NameOr(FormatName(format), format).c_str(),
              multiSample);
    if (surface == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const D3DCAPS9 caps = adapter_->Caps();
    // The largest texture size also limits depth surfaces, and multisampled ones are not made
    // here.
    if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight ||
        !IsDepthFormat(format) || multiSample != D3DMULTISAMPLE_NONE ||
        !adapter_->Supports(Adapter::Use::kDepthStencil, format)) {
        Log("CreateDepthStencilSurface: %ux%u %s refused", width, height, NameOr(FormatName(format), format).c_str());
        return D3DERR_INVALIDCALL;
    }
    HRESULT fault = core_->TakeFault(DeviceFault::kCreateDepthStencilSurface);
    if (FAILED(fault)) return fault;
    D3DSURFACE_DESC desc{
        format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, width, height};
    *surface = new Surface(core_, Surface::Kind::kStandalone, desc, false);
    return D3D_OK;
}

HRESULT DeviceBase::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DSurface9** surface, void* sharedHandle) {
    HOST_NOTE("CreateOffscreenPlainSurface", "%u, %u, %s, %u", width, height,
              NameOr(FormatName(format), format).c_str(), pool);
    if (surface == nullptr || sharedHandle != nullptr) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // The limit of 16384 is fixed and does not come from the adapter's capabilities. Plain
    // surfaces cannot be in the managed pool.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || FormatBytesPerPixel(format) == 0 ||
        IsDepthFormat(format) || pool == D3DPOOL_MANAGED) {
        Log("CreateOffscreenPlainSurface: %ux%u %s in pool %u refused", width, height,
            NameOr(FormatName(format), format).c_str(), pool);
        return D3DERR_INVALIDCALL;
    }
    HRESULT fault = core_->TakeFault(DeviceFault::kCreateOffscreenPlainSurface);
    if (FAILED(fault)) return fault;
    D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    *surface = new Surface(core_, Surface::Kind::kStandalone, desc, true);
    return D3D_OK;
}

// Makes event queries for any adapter and resource manager queries where the adapter offers them.
// A null pointer only asks whether the type is available, and nothing is created.
HRESULT DeviceBase::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
    HOST_NOTE("CreateQuery", "%u", type);
    const bool available =
        type == D3DQUERYTYPE_EVENT || (type == D3DQUERYTYPE_RESOURCEMANAGER && adapter_->ResourceManagerQuery());
    if (!available) {
        if (query != nullptr) *query = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
    if (query != nullptr) *query = new Query(type);
    return D3D_OK;
}

HRESULT DeviceBase::SetViewport(const D3DVIEWPORT9* viewport) {
    // Checked before the call is noted, because the note reads the structure's fields.
    if (viewport == nullptr) return D3DERR_INVALIDCALL;
    HOST_NOTE("SetViewport", "%u, %u, %u, %u, %g, %g", viewport->X, viewport->Y, viewport->Width, viewport->Height,
              viewport->MinZ, viewport->MaxZ);
    const auto& target = renderTarget_->Desc();
    // The sums are taken in 64 bits. With X at 4294967295 and Width 2, a 32-bit sum would wrap to
    // 1 and pass as fitting the target.
    if (viewport->Width == 0 || viewport->Height == 0 ||
        static_cast<std::uint64_t>(viewport->X) + viewport->Width > target.Width ||
        static_cast<std::uint64_t>(viewport->Y) + viewport->Height > target.Height || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ) {
        Log("SetViewport: (%u,%u %ux%u) does not fit the %ux%u render target", viewport->X, viewport->Y,
            viewport->Width, viewport->Height, target.Width, target.Height);
        return D3DERR_INVALIDCALL;
    }
    viewport_ = *viewport;
    return D3D_OK;
}

HRESULT DeviceBase::GetViewport(D3DVIEWPORT9* viewport) {
    if (viewport == nullptr) return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

HRESULT DeviceBase::SetScissorRect(const RECT* rect) {
    if (rect == nullptr) return D3DERR_INVALIDCALL;
    HOST_NOTE("SetScissorRect", "%d, %d, %d, %d", rect->left, rect->top, rect->right, rect->bottom);
    // An empty rectangle passes, and the target's size is not looked at; only negative origins and
    // reversed edges are refused.
    if (rect->left < 0 || rect->top < 0 || rect->right < rect->left || rect->bottom < rect->top) {
        Log("SetScissorRect: invalid rectangle (%d,%d)-(%d,%d)", rect->left, rect->top, rect->right, rect->bottom);
        return D3DERR_INVALIDCALL;
    }
    scissor_ = *rect;
    return D3D_OK;
}

HRESULT DeviceBase::GetScissorRect(RECT* rect) {
    if (rect == nullptr) return D3DERR_INVALIDCALL;
    *rect = scissor_;
    return D3D_OK;
}

HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (matrix == nullptr) return D3DERR_INVALIDCALL;
    const float* m = &matrix->m[0][0];
    HOST_NOTE("SetTransform", "%s, [%g %g %g %g | %g %g %g %g | %g %g %g %g | %g %g %g %g]",
              NameOr(TransformStateName(state), state).c_str(), m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
              m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
    // Only one world matrix, the view and the projection are kept. Other transforms, such as
    // texture matrices, are refused.
    switch (state) {
        case D3DTS_WORLD:
            world_ = *matrix;
            return D3D_OK;
        case D3DTS_VIEW:
            view_ = *matrix;
            return D3D_OK;
        case D3DTS_PROJECTION:
            projection_ = *matrix;
            return D3D_OK;
    }
    Log("SetTransform: unsupported transform %u", state);
    return D3DERR_INVALIDCALL;
}

HRESULT DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (matrix == nullptr) return D3DERR_INVALIDCALL;
    switch (state) {
        case D3DTS_WORLD:
            *matrix = world_;
            return D3D_OK;
        case D3DTS_VIEW:
            *matrix = view_;
            return D3D_OK;
        case D3DTS_PROJECTION:
            *matrix = projection_;
            return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) {
    HOST_NOTE("SetRenderState", "%s, %u", NameOr(RenderStateName(state), state).c_str(), value);
    // The state number is used directly as the array index, so this check keeps the write inside
    // renderStates_. The value itself is stored unchecked.
    if (state >= kRenderStateCount) {
        Log("SetRenderState: unknown state %u", state);
        return D3DERR_INVALIDCALL;
    }
    renderStates_[state] = value;
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) {
    if (value == nullptr || state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT DeviceBase::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) {
    HOST_NOTE("SetTextureStageState", "%u, %s, %u", stage, NameOr(TextureStageStateName(type), type).c_str(), value);
    // Both numbers index stageStates_, so both are checked.
    if (stage >= kStages || type >= kTextureStageStateCount) {
        Log("SetTextureStageState: stage %u state %u out of range", stage, type);
        return D3DERR_INVALIDCALL;
    }
    stageStates_[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceBase::GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) {
    if (value == nullptr || stage >= kStages || type >= kTextureStageStateCount) return D3DERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

HRESULT DeviceBase::SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) {
    HOST_NOTE("SetSamplerState", "%u, %s, %u", sampler, NameOr(SamplerStateName(type), type).c_str(), value);
    // There are as many samplers as texture stages, so kStages is the limit here as well.
    if (sampler >= kStages || type >= kSamplerStateCount) {
        Log("SetSamplerState: sampler %u state %u out of range", sampler, type);
        return D3DERR_INVALIDCALL;
    }
    samplerStates_[sampler][type] = value;
    return D3D_OK;
}

HRESULT DeviceBase::GetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t* value) {
    if (value == nullptr || sampler >= kStages || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    *value = samplerStates_[sampler][type];
    return D3D_OK;
}

HRESULT DeviceBase::SetTexture(std::uint32_t stage, IDirect3DBaseTexture9* texture) {
    HOST_NOTE("SetTexture", "%u, %s", stage, PointerText(texture).c_str());
    // Null unbinds the stage. Any other pointer needs a texture store of this layer behind it.
    if (stage >= kStages || (texture != nullptr && StoreOf(texture) == nullptr)) {
        Log("SetTexture: stage %u out of range or not a texture of this layer", stage);
        return D3DERR_INVALIDCALL;
    }
    // Counting the new texture up first keeps it alive when the same one is set again and the
    // device held its last reference.
    if (texture != nullptr) texture->AddRef();
    if (textures_[stage] != nullptr) textures_[stage]->Release();
    textures_[stage] = texture;
    return D3D_OK;
}

HRESULT DeviceBase::GetTexture(std::uint32_t stage, IDirect3DBaseTexture9** texture) {
    if (texture == nullptr || stage >= kStages) return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    // The caller gets a counted reference and has to release it; an empty stage gives null with
    // success.
    if (*texture != nullptr) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceBase::SetLight(std::uint32_t index, const D3DLIGHT9* light) {
    if (light == nullptr) return D3DERR_INVALIDCALL;
    HOST_NOTE("SetLight", "%u, type %u, diffuse (%g %g %g %g), direction (%g %g %g)", index, light->Type,
              light->Diffuse.r, light->Diffuse.g, light->Diffuse.b, light->Diffuse.a, light->Direction.x,
              light->Direction.y, light->Direction.z);
    // Point, spot and directional are consecutive numbers, so two comparisons cover the known
    // types.
    if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) {
        Log("SetLight: unknown light type %u", light->Type);
        return D3DERR_INVALIDCALL;
    }
    // An index not seen before gets a new slot here. For a known one only the light changes, so a
    // light that is on stays on.
    lights_[index].light = *light;
    return D3D_OK;
}

HRESULT DeviceBase::GetLight(std::uint32_t index, D3DLIGHT9* light) {
    auto it = lights_.find(index);
    if (light == nullptr || it == lights_.end()) return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT DeviceBase::LightEnable(std::uint32_t index, bool enable) {
    HOST_NOTE("LightEnable", "%u, %d", index, enable ? 1 : 0);
    auto it = lights_.find(index);
    if (it == lights_.end()) {
        // An index never set gets the default light: white, directional along +z.
        LightSlot slot{};
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.Direction = {0.0f, 0.0f, 1.0f};
        // The slot is added even when the call switches the light off or the limit below refuses
        // it, so GetLight finds the index from then on.
        it = lights_.emplace(index, slot).first;
    }
    // Only a light that is off now is counted against the limit; enabling one that is already on
    // succeeds even when all places are taken.
    if (enable && !it->second.enabled) {
        std::uint32_t enabled = 0;
        for (const auto& entry : lights_) enabled += entry.second.enabled ? 1 : 0;
        if (enabled >= kMaxLights) {
            Log("LightEnable: more than %u lights enabled", kMaxLights);
            return D3DERR_INVALIDCALL;
        }
    }
    it->second.enabled = enable;
    return D3D_OK;
}

HRESULT DeviceBase::GetLightEnable(std::uint32_t index, bool* enable) {
    auto it = lights_.find(index);
    if (enable == nullptr || it == lights_.end()) return D3DERR_INVALIDCALL;
    *enable = it->second.enabled;
    return D3D_OK;
}

HRESULT DeviceBase::SetMaterial(const D3DMATERIAL9* material) {
    if (material == nullptr) return D3DERR_INVALIDCALL;
    HOST_NOTE("SetMaterial", "diffuse (%g %g %g %g), power %g", material->Diffuse.r, material->Diffuse.g,
              material->Diffuse.b, material->Diffuse.a, material->Power);
    material_ = *material;
    return D3D_OK;
}

HRESULT DeviceBase::GetMaterial(D3DMATERIAL9* material) {
    if (material == nullptr) return D3DERR_INVALIDCALL;
    *material = material_;
    return D3D_OK;
}

HRESULT DeviceBase::SetFVF(std::uint32_t fvf) {
    HOST_NOTE("SetFVF", "0x%x", fvf);
    // Zero is accepted and means no fixed format. For other values a stride of 0 marks a format
    // this device cannot read.
    if (fvf != 0 && FvfStride(fvf) == 0) {
        Log("SetFVF: unsupported vertex format 0x%x", fvf);
        return D3DERR_INVALIDCALL;
    }
    fvf_ = fvf;
    // A vertex format and a declaration describe the same thing, so setting the format ends the
    // declaration. Draws with programs need a declaration set again afterwards.
    if (declaration_ != nullptr) declaration_->Release();
    declaration_ = nullptr;
    return D3D_OK;
}

HRESULT DeviceBase::GetFVF(std::uint32_t* fvf) {
    if (fvf == nullptr) return D3DERR_INVALIDCALL;
    *fvf = fvf_;
    return D3D_OK;
}

HRESULT DeviceBase::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) {
    HOST_NOTE("CreateVertexDeclaration", "%s", "");
    if (elements == nullptr || declaration == nullptr) return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    std::vector<D3DVERTEXELEMENT9> list;
    // The list carries no length; as in Direct3D 9, an element with stream 0xFF closes it.
    for (int i = 0; elements[i].Stream != 0xFF; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        const bool knownType = e.Type <= D3DDECLTYPE_D3DCOLOR;
        const bool knownUsage = e.Usage == D3DDECLUSAGE_POSITION || e.Usage == D3DDECLUSAGE_NORMAL ||
                                e.Usage == D3DDECLUSAGE_TEXCOORD || e.Usage == D3DDECLUSAGE_COLOR;
        // At most 16 elements are taken, which also ends the walk over a list without its closing
        // element. Only stream 0 is allowed, because a draw here brings one block of vertices.
        if (i >= 16 || e.Stream != 0 || !knownType || !knownUsage || e.UsageIndex != 0) {
            Log("CreateVertexDeclaration: unsupported element %d", i);
            return D3DERR_INVALIDCALL;
        }
        list.push_back(e);
    }
    *declaration = new VertexDeclaration(std::move(list));
    return D3D_OK;
}

HRESULT DeviceBase::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    HOST_NOTE("SetVertexDeclaration", "%s", PointerText(declaration).c_str());
    auto* decl = dynamic_cast<VertexDeclaration*>(declaration);
    // Null clears the declaration, while one made by another implementation is refused and leaves
    // the present one bound.
    if (declaration != nullptr && decl == nullptr) return D3DERR_INVALIDCALL;
    // Raised before the old one is released, as in SetTexture, in case both are the same object.
    if (decl != nullptr) decl->AddRef();
    if (declaration_ != nullptr) declaration_->Release();
    declaration_ = decl;
    return D3D_OK;
}

HRESULT DeviceBase::CreateVertexShader(const std::uint32_t* tokens, IDirect3DVertexShader9** shader) {
    HOST_NOTE("CreateVertexShader", "%s", "");
    if (shader == nullptr) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    ShaderProgram program;
    // The tokens are matched against programs the device already knows rather than compiled, and
    // the shader object keeps only the program found. An unknown one fails here, not at the first
    // draw.
    if (!IdentifyVertexProgram(tokens, &program)) {
        Log("CreateVertexShader: not a vertex program this device knows");
        return D3DERR_INVALIDCALL;
    }
    *shader = new VertexShader(program);
    return D3D_OK;
}

HRESULT DeviceBase::SetVertexShader(IDirect3DVertexShader9* shader) {
    HOST_NOTE("SetVertexShader", "%s", PointerText(shader).c_str());
    auto* vs = dynamic_cast<VertexShader*>(shader);
    if (shader != nullptr && vs == nullptr) return D3DERR_INVALIDCALL;
    // The new shader is counted up before the old one is released, so setting the bound shader
    // again does not destroy it.
    if (vs != nullptr) vs->AddRef();
    if (vertexShader_ != nullptr) vertexShader_->Release();
    vertexShader_ = vs;
    return D3D_OK;
}

HRESULT DeviceBase::CreatePixelShader(const std::uint32_t* tokens, IDirect3DPixelShader9** shader) {
    HOST_NOTE("CreatePixelShader", "%s", "");
    if (shader == nullptr) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    ShaderProgram program;
    // As for vertex programs, only known token streams give a shader, and *shader stays null for
    // the rest.
    if (!IdentifyPixelProgram(tokens, &program)) {
        Log("CreatePixelShader: not a pixel program this device knows");
        return D3DERR_INVALIDCALL;
    }
    *shader = new PixelShader(program);
    return D3D_OK;
}

HRESULT DeviceBase::SetPixelShader(IDirect3DPixelShader9* shader) {
    HOST_NOTE("SetPixelShader", "%s", PointerText(shader).c_str());
    auto* ps = dynamic_cast<PixelShader*>(shader);
    if (shader != nullptr && ps == nullptr) return D3DERR_INVALIDCALL;
    // The same order as in SetVertexShader, for the same reason.
    if (ps != nullptr) ps->AddRef();
    if (pixelShader_ != nullptr) pixelShader_->Release();
    pixelShader_ = ps;
    return D3D_OK;
}

HRESULT DeviceBase::SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) {
    HOST_NOTE("SetVertexShaderConstantF", "%u, %u", start, count);
    // Comparing count with the room left avoids a sum that could wrap: start 10 with count
    // 4294967295 would add up to 9. The test on start comes first, so the subtraction cannot go
    // below zero.
    if (data == nullptr || start >= kVertexConstants || count > kVertexConstants - start) return D3DERR_INVALIDCALL;
    // A register is four floats, so a count of 3 copies 48 bytes across neighbouring registers.
    std::memcpy(vertexConstants_[start].data(), data, count * 4 * sizeof(float));
    return D3D_OK;
}

HRESULT DeviceBase::SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) {
    HOST_NOTE("SetPixelShaderConstantF", "%u, %u", start, count);
    // The same wrap-proof test as for the vertex constants, with the pixel limit.
    if (data == nullptr || start >= kPixelConstants || count > kPixelConstants - start) return D3DERR_INVALIDCALL;
    std::memcpy(pixelConstants_[start].data(), data, count * 4 * sizeof(float));
    return D3D_OK;
}

// The common end of both draw calls. It checks thread, scene and vertex layout before it looks at
// the device's state, so a wrong call is reported even while the device is lost or skips pixels.
HRESULT DeviceBase::Draw(const char* call, const DrawRequest& draw) {
    if (!OnOwnerThread(call)) return D3DERR_INVALIDCALL;
    if (!inScene_) {
        Log("%s: called outside BeginScene/EndScene", call);
        return D3DERR_INVALIDCALL;
    }
    std::uint32_t need;
    // Programs come as a pair and take their layout from the declaration. Without any program the
    // fixed-function path uses the format from SetFVF, even if a declaration is bound.
    if (vertexShader_ != nullptr || pixelShader_ != nullptr) {
        if (vertexShader_ == nullptr || pixelShader_ == nullptr || declaration_ == nullptr) {
            Log("%s: programs need both a vertex and a pixel program and a vertex declaration", call);
            return D3DERR_INVALIDCALL;
        }
        need = DeclarationStride(declaration_->elements);
    } else {
        need = FvfStride(fvf_);
    }
    // A stride larger than needed is fine and skips extra data in each vertex; a smaller one would
    // make vertices overlap. A need of 0 means that no usable layout is set.
    if (need == 0 || draw.stride < need) {
        Log("%s: stride %u does not hold the vertex format (0x%x)", call, draw.stride, fvf_);
        return D3DERR_INVALIDCALL;
    }
    // A draw on a lost device reports success and does nothing, as Clear does.
    if (!IsOperational()) return D3D_OK;
    HRESULT fault = core_->TakeFault(DeviceFault::kDraw);
    if (FAILED(fault)) return fault;
    if (SkipsPixels()) return D3D_OK;
    return OnDraw(draw);
}

HRESULT DeviceBase::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                    std::uint32_t stride) {
    HOST_NOTE("DrawPrimitiveUP", "%s, %u, %u", NameOr(PrimitiveTypeName(type), type).c_str(), primitiveCount, stride);
    const std::uint32_t count = VerticesForPrimitives(type, primitiveCount);
    // A count within the adapter's maximum also bounds the vertex count worked out above, which is
    // not used before this check.
    if (vertices == nullptr || primitiveCount == 0 || primitiveCount > adapter_->Caps().MaxPrimitiveCount) {
        Log("DrawPrimitiveUP: %u primitives of type %u refused", primitiveCount, type);
        return D3DERR_INVALIDCALL;
    }
    // The null index pointer marks a draw that takes its vertices in order, so as many vertices
    // are supplied as are read.
    DrawRequest draw{type,  primitiveCount, count,   static_cast<const std::uint8_t*>(vertices),
                     count, stride,         nullptr, 0};
    return Draw("DrawPrimitiveUP", draw);
}

HRESULT DeviceBase::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t minVertexIndex,
                                           std::uint32_t vertexCount, std::uint32_t primitiveCount, const void* indices,
                                           D3DFORMAT indexFormat, const void* vertices, std::uint32_t stride) {
    HOST_NOTE("DrawIndexedPrimitiveUP", "%s, %u, %u, %u, %s, %u", NameOr(PrimitiveTypeName(type), type).c_str(),
              minVertexIndex, vertexCount, primitiveCount, NameOr(FormatName(indexFormat), indexFormat).c_str(),
              stride);
    // Here the result is the number of indices to read, not of vertices.
    const std::uint32_t count = VerticesForPrimitives(type, primitiveCount);
    // Only 16-bit indices are accepted, which lets the loop below read them as such.
    if (vertices == nullptr || indices == nullptr || indexFormat != D3DFMT_INDEX16 || primitiveCount == 0 ||
        vertexCount == 0 || primitiveCount > adapter_->Caps().MaxPrimitiveCount) {
        Log("DrawIndexedPrimitiveUP: %u primitives of type %u (index format %u) refused", primitiveCount, type,
            indexFormat);
        return D3DERR_INVALIDCALL;
    }
    // An index outside the vertex range would read past the caller's vertices.
    const auto* index = static_cast<const std::uint16_t*>(indices);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (index[i] < minVertexIndex || index[i] - minVertexIndex >= vertexCount) {
            Log("DrawIndexedPrimitiveUP: index %u outside vertices %u..%u", index[i], minVertexIndex,
                minVertexIndex + vertexCount - 1);
            return D3DERR_INVALIDCALL;
        }
    }
    // The vertex pointer moves to the first used vertex and the negative offset makes up for it.
    // With a minimum of 100 and a stride of 24 it moves on by 2400 bytes, and index 103 becomes
    // vertex 3 from there, the same vertex as before.
    DrawRequest draw{
        type,        primitiveCount,
        count,       static_cast<const std::uint8_t*>(vertices) + static_cast<std::size_t>(minVertexIndex) * stride,
        vertexCount, stride,
        index,       -static_cast<std::int32_t>(minVertexIndex)};
    return Draw("DrawIndexedPrimitiveUP", draw);
}

HRESULT DeviceBase::SetCursorProperties(std::uint32_t hotX, std::uint32_t hotY, IDirect3DSurface9* image) {
    HOST_NOTE("SetCursorProperties", "%u, %u, %s", hotX, hotY, PointerText(image).c_str());
    if (image == nullptr) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    image->GetDesc(&desc);
    // The copy below moves four bytes per pixel, which fits this format. The hot spot counts from
    // 0, so in a 32-pixel-wide image its x can be 31 at most.
    if (desc.Format != D3DFMT_A8R8G8B8 || hotX >= desc.Width || hotY >= desc.Height) {
        Log("SetCursorProperties: the cursor must be A8R8G8B8 with its hot spot inside");
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked;
    HRESULT hr = image->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(desc.Width) * desc.Height);
    // Rows are copied one by one because the surface's pitch may be wider than its pixels. A
    // 32-pixel row fills 128 bytes in the copy, whatever the pitch.
    for (std::uint32_t y = 0; y < desc.Height; ++y) {
        std::memcpy(&pixels[static_cast<std::size_t>(y) * desc.Width],
                    static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                    desc.Width * 4);
    }
    // The pixels are in the device's own vector by now, so the image can be unlocked and the
    // cursor no longer depends on it.
    image->UnlockRect();
    cursorImage_ = {std::move(pixels), static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                    static_cast<int>(hotX), static_cast<int>(hotY)};
    // The hook gets a pointer into cursorImage_, which stays good until the next call replaces the
    // image.
    OnCursorImage(cursorImage_.pixels.data(), cursorImage_.width, cursorImage_.height, cursorImage_.hotX,
                  cursorImage_.hotY);
    return D3D_OK;
}

void DeviceBase::SetCursorPosition(int x, int y, std::uint32_t flags) {
    HOST_NOTE("SetCursorPosition", "%d, %d, %u", x, y, flags);
    // The position is stored before the hook runs, so code called from there already finds the new
    // one. The flags go only into the call record.
    cursorX_ = x;
    cursorY_ = y;
    OnCursorPosition(x, y);
}

}  // namespace host
