/*
 * Carries out the renderer's device work on Direct3D 9: scenes, render targets, captures,
 * viewport, transforms and cursor. The device is asked of the render host at each use, and may be
 * null. BeginRenderTarget and EndRenderTarget form a pair that swaps the target, the depth surface
 * and mScreen, with mRenderTargetOpen switching off letterbox and display scale in between.
 * EndDraw closes a scene and then serves a capture. Surfaces obtained from the device carry a
 * reference that has to be released.
 */
#include "platform/render/dxrendererimpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/render/surfacetexture.h"
#include "core/render/texture.h"
#include "platform/render/devicetexture.h"
#include "platform/render/dxerror.h"
#include "platform/render/dxtexturedata.h"
#include "platform/render/renderhost.h"

namespace TS50 {

using namespace host;

namespace {

// Not owned: nothing here deletes it, and it stays null until SetRenderHost is called, so users
// test it first.
TRenderHost* gRenderHost = nullptr;

// Both matrices are indexed by row, then column, so elements are copied without transposing.
D3DMATRIX ToD3D(const TMat4& m) {
    D3DMATRIX d;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) d.m[r][c] = m.m[r][c];
    return d;
}

D3DTRANSFORMSTATETYPE ToD3D(TTransformKind kind) {
    switch (kind) {
        case TTransformKind::kWorld:
            return D3DTS_WORLD;
        case TTransformKind::kView:
            return D3DTS_VIEW;
        default:
            return D3DTS_PROJECTION;
    }
}

TMat4 FromD3D(const D3DMATRIX& d) {
    TMat4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = d.m[r][c];
    return m;
}

}  // namespace

void SetRenderHost(TRenderHost* host) { gRenderHost = host; }
TRenderHost* GetRenderHost() { return gRenderHost; }

TDeviceTexture* ResolveDeviceTexture(const std::shared_ptr<TTexture>& texture) {
    std::shared_ptr<TTexture> t = texture;
    // The local pointer keeps each target alive while it is examined. Eight rounds allow up to
    // seven proxies before the storage; a longer chain, or proxies that point at each other, ends
    // in null instead of looping forever. The returned pointer is not owned, so the caller must
    // keep the texture alive.
    for (int depth = 0; t && depth < 8; ++depth) {
        if (auto* proxy = CheckedCast<TProxyTexture>(t.get())) {
            t = proxy->GetTarget();
            continue;
        }
        if (auto* surface = CheckedCast<TSurfaceTexture>(t.get()))
            return dynamic_cast<TDeviceTexture*>(surface->GetData());
        return dynamic_cast<TDeviceTexture*>(t.get());
    }
    return nullptr;
}

// The host has to be set before a renderer is constructed, or the framework is not initialised.
TDxRendererImpl::TDxRendererImpl() {
    InvalidateDeviceCaches();
    if (gRenderHost) gRenderHost->InitFramework();
}

// Device objects are released before the framework shuts down, and a paused loader is resumed so
// that its lock is not left held.
TDxRendererImpl::~TDxRendererImpl() {
    if (mResourceQuery) {
        mResourceQuery->Release();
        mResourceQuery = nullptr;
    }
    if (mLoaderPaused) {
        ResumeLoader();
        mLoaderPaused = false;
    }
    SetCursorTexture(nullptr, 0, 0);
    ReleaseDeviceObjects(true);
    if (gRenderHost) gRenderHost->ShutdownFramework(0);
}

void InstallDxRenderer() {
    SetRendererImplFactory([]() -> std::unique_ptr<TRendererImpl> { return std::make_unique<TDxRendererImpl>(); });
    SetTextureDataFactory([]() -> std::unique_ptr<TTextureData> { return std::make_unique<TDxTextureData>(); });
}

IDirect3DDevice9* TDxRendererImpl::Device() const { return gRenderHost ? gRenderHost->GetDevice() : nullptr; }

bool TDxRendererImpl::RequiresSquareTextures() {
    D3DCAPS9 caps{};
    IDirect3DDevice9* device = Device();
    return device && device->GetDeviceCaps(&caps) >= 0 && (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
}

// Devices that take other sizes only under conditions also set this flag, so they count as
// requiring powers of two. Without a device or its capabilities the answer is false.
bool TDxRendererImpl::RequiresPow2Textures() {
    D3DCAPS9 caps{};
    IDirect3DDevice9* device = Device();
    return device && device->GetDeviceCaps(&caps) >= 0 && (caps.TextureCaps & D3DPTEXTURECAPS_POW2);
}

// Zero means the limit could not be read, not that nothing can be drawn.
std::uint32_t TDxRendererImpl::GetMaxPrimitiveCount() {
    D3DCAPS9 caps{};
    IDirect3DDevice9* device = Device();
    if (!device || device->GetDeviceCaps(&caps) < 0) return 0;
    return caps.MaxPrimitiveCount;
}

// False means no scene was opened, so EndScene must not follow. Once a loss is seen, further calls
// refuse without asking the device until OnDeviceEvent clears mDeviceLost.
bool TDxRendererImpl::BeginDraw() {
    IDirect3DDevice9* device = Device();
    if (!device || mDeviceLost) return false;
    HRESULT hr = device->BeginScene();
    if (hr == D3DERR_DEVICELOST) {
        DebugOut("TRenderer::BeginDraw: D3DERR_DEVICELOST on BeginScene");
        mDeviceLost = true;
        return false;
    }
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    return true;
}

// The capture is taken after the scene is closed, when the frame is complete. The result is true
// only when a capture was given and ServeCapture is finished with it.
bool TDxRendererImpl::EndDraw(int, const std::shared_ptr<TTexture>& capture) {
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    EndScene(device);
    return capture && ServeCapture(device, capture);
}

void TDxRendererImpl::EndScene(IDirect3DDevice9* device) {
    HRESULT hr = device->EndScene();
    if (hr < 0) REPORT_DX_ERROR(hr);
}

// Goes through a system memory surface, since an ordinary back buffer cannot be locked directly.
// False leaves the request for a later frame; true ends it, also when the back buffer or a lock
// could not be had.
bool TDxRendererImpl::ServeCapture(IDirect3DDevice9* device, const std::shared_ptr<TTexture>& capture) {
    TDeviceTexture* storage = ResolveDeviceTexture(capture);
    IDirect3DTexture9* captureTexture = storage ? storage->GetD3DTexture() : nullptr;
    IDirect3DSurface9* captureSurface = nullptr;
    if (!captureTexture || captureTexture->GetSurfaceLevel(0, &captureSurface) < 0 || !captureSurface) {
        DebugOut("Error getting the DX surface for a capture texture!");
        return false;
    }
    IDirect3DSurface9* backBuffer = nullptr;
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    if (hr < 0 || !backBuffer) {
        REPORT_DX_ERROR(hr);
        DebugOut("Failed to get a back buffer surface from DirectX");
    } else {
        D3DSURFACE_DESC backDesc{};
        if ((hr = backBuffer->GetDesc(&backDesc)) < 0) REPORT_DX_ERROR(hr);
        // The read-back surface is kept for the next capture of a back buffer like this one: a walk captures
        // hundreds of frames, and a fresh frame-sized surface each time is mostly page faults.
        D3DSURFACE_DESC copyDesc{};
        // GetRenderTargetData needs a destination of the same size and format as its source, so a
        // copy that differs, as after a resize, is replaced.
        if (mCaptureCopy && (mCaptureCopy->GetDesc(&copyDesc) < 0 || copyDesc.Width != backDesc.Width ||
                             copyDesc.Height != backDesc.Height || copyDesc.Format != backDesc.Format)) {
            mCaptureCopy->Release();
            mCaptureCopy = nullptr;
        }
        if (!mCaptureCopy) {
            hr = device->CreateOffscreenPlainSurface(backDesc.Width, backDesc.Height, backDesc.Format,
                                                     D3DPOOL_SYSTEMMEM, &mCaptureCopy, nullptr);
            if (hr < 0 || !mCaptureCopy) {
                // Left pending: tried again at the next frame's end.
                REPORT_DX_ERROR(hr);
                mCaptureCopy = nullptr;
                backBuffer->Release();
                captureSurface->Release();
                return false;
            }
        }
        IDirect3DSurface9* copy = mCaptureCopy;
        if ((hr = device->GetRenderTargetData(backBuffer, copy)) < 0) REPORT_DX_ERROR(hr);
        backBuffer->Release();
        D3DSURFACE_DESC captureDesc{};
        if ((hr = captureSurface->GetDesc(&captureDesc)) < 0) REPORT_DX_ERROR(hr);
        // Never read past the back buffer nor write past the capture surface.
        const std::uint32_t width = std::min({capture->GetWidth(), backDesc.Width, captureDesc.Width});
        const std::uint32_t height = std::min({capture->GetHeight(), backDesc.Height, captureDesc.Height});
        D3DLOCKED_RECT source{};
        if ((hr = copy->LockRect(&source, nullptr, D3DLOCK_READONLY)) < 0) {
            REPORT_DX_ERROR(hr);
        } else {
            D3DLOCKED_RECT target{};
            if ((hr = captureSurface->LockRect(&target, nullptr, 0)) < 0) {
                REPORT_DX_ERROR(hr);
            } else {
                for (std::uint32_t y = 0; y < height; ++y) {
                    const auto* from = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const std::uint8_t*>(source.pBits) + y * source.Pitch);
                    auto* to =
                        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pBits) + y * target.Pitch);
                    // Setting the top byte makes each copied pixel opaque, whatever the back
                    // buffer held there.
                    for (std::uint32_t x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
                }
                // A capture texture may serve many captures: what the back buffer does not cover is cleared, as a
                // fresh one would be, rather than left from an earlier frame.
                for (std::uint32_t y = 0; y < captureDesc.Height; ++y) {
                    auto* row =
                        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pBits) + y * target.Pitch);
                    // With 640 by 480 copied into a 1024 by 512 surface, row 479 is cleared from
                    // column 640 and row 480 from column 0.
                    const std::uint32_t from = y < height ? width : 0;
                    if (from < captureDesc.Width) std::fill(row + from, row + captureDesc.Width, 0u);
                }
                if ((hr = captureSurface->UnlockRect()) < 0) REPORT_DX_ERROR(hr);
            }
            copy->UnlockRect();
        }
    }
    captureSurface->Release();
    return true;
}

bool TDxRendererImpl::BeginRenderTarget(const std::shared_ptr<TTexture>& texture) {
    TDeviceTexture* storage = ResolveDeviceTexture(texture);
    if (!storage || !storage->IsRenderTargetStorage() || !storage->GetD3DTexture()) return false;
    IDirect3DDevice9* device = Device();
    if (!device) {
        DebugOut("BeginRenderTarget called with no D3D device active.");
        return false;
    }
    if (mSavedRenderTarget) {
        mSavedRenderTarget->Release();
        mSavedRenderTarget = nullptr;
    }
    HRESULT hr = device->GetRenderTarget(0, &mSavedRenderTarget);
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    IDirect3DSurface9* surface = nullptr;
    hr = storage->GetD3DTexture()->GetSurfaceLevel(0, &surface);
    if (hr < 0 || !surface) {
        REPORT_DX_ERROR(hr);
        mSavedRenderTarget->Release();
        mSavedRenderTarget = nullptr;
        return false;
    }
    const int width = static_cast<int>(texture->GetWidth());
    const int height = static_cast<int>(texture->GetHeight());
    // mScreen takes the texture's size so that viewport and clip work in its pixels; the open flag
    // makes LetterboxOffset, ApplyViewport and FillRect ignore the window's offset and scale.
    mSavedScreen = mScreen;
    mScreen.right = width;
    mScreen.bottom = height;
    mRenderTargetOpen = true;

    // A depth surface must be no smaller than the target and match its multisampling. mScreen
    // already holds the texture's size here, so a 300 by 200 texture stored as 512 by 256 gets a
    // depth surface of its own, sized by the storage.
    if (storage->GetAllocatedWidth() > static_cast<std::uint32_t>(mScreen.right - mScreen.left) ||
        storage->GetAllocatedHeight() > static_cast<std::uint32_t>(mScreen.bottom - mScreen.top) ||
        (gRenderHost && gRenderHost->GetMultiSampleCount() != 0)) {
        if ((hr = device->GetDepthStencilSurface(&mSavedDepthSurface)) < 0) REPORT_DX_ERROR(hr);
        IDirect3DSurface9* depth = nullptr;
        hr = device->CreateDepthStencilSurface(storage->GetAllocatedWidth(), storage->GetAllocatedHeight(), D3DFMT_D16,
                                               D3DMULTISAMPLE_NONE, 0, true, &depth, nullptr);
        if (hr < 0) REPORT_DX_ERROR(hr);
        // A second format is tried when the 16-bit one is refused; if both fail, the block goes on
        // with the current depth surface.
        if (!depth) {
            hr = device->CreateDepthStencilSurface(storage->GetAllocatedWidth(), storage->GetAllocatedHeight(),
                                                   D3DFMT_D32, D3DMULTISAMPLE_NONE, 0, true, &depth, nullptr);
            if (hr < 0) REPORT_DX_ERROR(hr);
        }
        if (depth) {
            // The flag is raised only on success, so RestoreDepthSurface leaves the device's
            // surface alone when it was never changed. The device keeps its own reference, which
            // allows the release below.
            if ((hr = device->SetDepthStencilSurface(depth)) < 0)
                REPORT_DX_ERROR(hr);
            else
                mDepthSurfaceReplaced = true;
            depth->Release();
        }
    }
    if ((hr = device->SetRenderTarget(0, surface)) < 0) REPORT_DX_ERROR(hr);
    surface->Release();
    if (BeginDraw()) return true;

    // The facade will not end a refused block: put the back buffer, depth surface and screen back, and the
    // viewport, which switching targets reset on the device.
    RestoreDepthSurface(device);
    if (mSavedRenderTarget) {
        if ((hr = device->SetRenderTarget(0, mSavedRenderTarget)) < 0) REPORT_DX_ERROR(hr);
        mSavedRenderTarget->Release();
        mSavedRenderTarget = nullptr;
    }
    mScreen = mSavedScreen;
    mRenderTargetOpen = false;
    // Comes after mScreen and the open flag are restored, because ApplyViewport computes with
    // both.
    SetViewport(mViewport.left, mViewport.top, mViewport.right, mViewport.bottom);
    return false;
}

// Puts back the depth surface a target block replaced; a device that had none gets none again.
void TDxRendererImpl::RestoreDepthSurface(IDirect3DDevice9* device) {
    HRESULT hr;
    if (mDepthSurfaceReplaced && (hr = device->SetDepthStencilSurface(mSavedDepthSurface)) < 0) REPORT_DX_ERROR(hr);
    mDepthSurfaceReplaced = false;
    // The reference taken by GetDepthStencilSurface is dropped even when no replacement was set.
    if (mSavedDepthSurface) {
        mSavedDepthSurface->Release();
        mSavedDepthSurface = nullptr;
    }
}

void TDxRendererImpl::EndRenderTarget() {
    IDirect3DDevice9* device = Device();
    if (!device) {
        DebugOut("EndRenderTarget called with no D3D device active.");
        return;
    }
    // A target block is no frame of the screen: a pending capture waits for the next real frame's end.
    EndScene(device);
    HRESULT hr;
    RestoreDepthSurface(device);
    if (mSavedRenderTarget) {
        if ((hr = device->SetRenderTarget(0, mSavedRenderTarget)) < 0) REPORT_DX_ERROR(hr);
        mSavedRenderTarget->Release();
        mSavedRenderTarget = nullptr;
    }
    // mSavedScreen is meaningful only while a block is open; an extra call must not overwrite
    // mScreen with it.
    if (!mRenderTargetOpen) return;
    mRenderTargetOpen = false;
    mScreen = mSavedScreen;
}

// Begin3dStates leaves both of these states on, so they are set explicitly at each change of mode.
bool TDxRendererImpl::Begin2dStates() {
    SetRenderStateCached(D3DRS_SPECULARENABLE, 0);
    SetRenderStateCached(D3DRS_CLIPPING, 0);
    return true;
}

bool TDxRendererImpl::Begin3dStates() {
    SetRenderStateCached(D3DRS_SPECULARENABLE, 1);
    SetRenderStateCached(D3DRS_CLIPPING, 1);
    return true;
}

// A render target has no letterbox bars, so its offset is zero even when the window's is not.
void TDxRendererImpl::LetterboxOffset(int* x, int* y) const {
    *x = *y = 0;
    if (!mRenderTargetOpen && gRenderHost) gRenderHost->GetLetterboxOffset(x, y);
}

// Clamps to the screen, shifts by the letterbox, scales, then cuts to the client area. On an 800
// by 600 screen the rectangle (-10, -10, 900, 700) clamps to (0, 0, 800, 600); with no offset and
// a scale of 1.5 it becomes 1200 by 900.
HRESULT TDxRendererImpl::ApplyViewport(IDirect3DDevice9* device, const TRect& rect) {
    int ox, oy;
    LetterboxOffset(&ox, &oy);
    const int w = mScreen.right - mScreen.left, h = mScreen.bottom - mScreen.top;
    int x0 = std::max(rect.left, 0), y0 = std::max(rect.top, 0);
    // A left edge past the screen moves to the last column: 900 on a width of 800 becomes 799, and
    // with a right edge of 950 the width is 1.
    if (x0 >= w) x0 = std::max(w - 1, 0);
    if (y0 >= h) y0 = std::max(h - 1, 0);
    int x1 = std::min(rect.right, w), y1 = std::min(rect.bottom, h);
    // An inverted rectangle collapses to zero size instead of a negative one.
    x1 = std::max(x1, x0);
    y1 = std::max(y1, y0);
    D3DVIEWPORT9 vp{};
    double X = x0 + ox, Y = y0 + oy, W = x1 - x0, H = y1 - y0;
    const float s = (!mRenderTargetOpen && gRenderHost) ? gRenderHost->GetDisplayScale() : 0.0f;
    if (s != 0.0f) {
        X = std::floor(X * s + 0.5);
        Y = std::floor(Y * s + 0.5);
        W = std::floor(W * s + 0.5);
        H = std::floor(H * s + 0.5);
        int cw = 0, ch = 0;
        gRenderHost->GetClientSize(&cw, &ch);
        // The client size is compared in unscaled units. At scale 1.5 with X at 0 and W at 1200, a
        // client width of 700 is less than 800, so W becomes 1050.
        if (cw < (X + W) / s) W = std::floor(cw * s + 0.5) - X;
        if (ch < (Y + H) / s) H = std::floor(ch * s + 0.5) - Y;
    }
    vp.X = static_cast<std::uint32_t>(std::max(X, 0.0));
    vp.Y = static_cast<std::uint32_t>(std::max(Y, 0.0));
    vp.Width = static_cast<std::uint32_t>(std::max(W, 0.0));
    vp.Height = static_cast<std::uint32_t>(std::max(H, 0.0));
    vp.MinZ = 0.0f;
    vp.MaxZ = 1.0f;
    return device->SetViewport(&vp);
}

// mViewport keeps the rectangle as asked, not as clamped, and goes back to the previous one if the
// device refuses, so it describes the viewport in force.
void TDxRendererImpl::SetViewport(int x0, int y0, int x1, int y1) {
    IDirect3DDevice9* device = Device();
    if (!device) return;
    const TRect previous = mViewport;
    mViewport = TRect(x0, y0, x1, y1);
    HRESULT hr = ApplyViewport(device, mViewport);
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        mViewport = previous;
    }
}

void TDxRendererImpl::SetClipRect(const TRect& rect) {
    mClip = rect;
    IDirect3DDevice9* device = Device();
    if (!device) return;
    int ox, oy;
    LetterboxOffset(&ox, &oy);
    RECT r{mClip.left + ox, mClip.top + oy, mClip.right + ox, mClip.bottom + oy};
    HRESULT hr = device->SetScissorRect(&r);
    if (hr < 0) REPORT_DX_ERROR(hr);
    // A clip that covers the whole screen cuts nothing, so the scissor test is switched off for
    // it.
    const bool whole = mClip.left <= mScreen.left && mClip.right >= mScreen.right && mClip.top <= mScreen.top &&
                       mClip.bottom >= mScreen.bottom;
    SetRenderStateCached(D3DRS_SCISSORTESTENABLE, whole ? 0 : 1);
}

void TDxRendererImpl::ClearZBuffer(float depth) {
    IDirect3DDevice9* device = Device();
    if (!device) return;
    // Clear is confined to the viewport, so the viewport is widened to the whole screen for the
    // call and then put back. Its depth range is kept.
    D3DVIEWPORT9 saved{};
    device->GetViewport(&saved);
    D3DVIEWPORT9 whole{0,
                       0,
                       static_cast<std::uint32_t>(std::max(mScreen.right - mScreen.left, 0)),
                       static_cast<std::uint32_t>(std::max(mScreen.bottom - mScreen.top, 0)),
                       saved.MinZ,
                       saved.MaxZ};
    device->SetViewport(&whole);
    HRESULT hr = device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, depth, 0);
    if (hr < 0) REPORT_DX_ERROR(hr);
    device->SetViewport(&saved);
}

// Without a device or on failure m is left as it was, so callers should pass in an initialised
// matrix.
void TDxRendererImpl::GetTransform(TTransformKind kind, TMat4& m) {
    IDirect3DDevice9* device = Device();
    D3DMATRIX d;
    if (!device) return;
    HRESULT hr = device->GetTransform(ToD3D(kind), &d);
    if (hr < 0)
        REPORT_DX_ERROR(hr);
    else
        m = FromD3D(d);
}

void TDxRendererImpl::SetTransform(TTransformKind kind, const TMat4& m) {
    IDirect3DDevice9* device = Device();
    if (!device) return;
    D3DMATRIX d = ToD3D(m);
    HRESULT hr = device->SetTransform(ToD3D(kind), &d);
    if (hr < 0) REPORT_DX_ERROR(hr);
}

// Moves the position into picture coordinates: client x 110 with an offset of 10 gives 100. Over
// the left or top bar the result is negative.
void TDxRendererImpl::GetCursorPosition(int* x, int* y) {
    *x = *y = 0;
    if (gRenderHost) gRenderHost->GetClientCursor(x, y);
    int ox, oy;
    LetterboxOffset(&ox, &oy);
    *x -= ox;
    *y -= oy;
}

// An x of -1 asks for the position only, without moving the cursor. The outputs are read back
// after any move.
void TDxRendererImpl::SetCursorPosition(int x, int y, int* outX, int* outY) {
    IDirect3DDevice9* device = Device();
    if (x != -1 && device) device->SetCursorPosition(x, y, 0);
    GetCursorPosition(outX, outY);
}

void TDxRendererImpl::SetCursorTexture(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) {
    if (!texture) return;
    // A picture still queued in the loader has no pixels on the device yet.
    if (const std::shared_ptr<TSurfaceTexture> surface = ResolveSurfaceTexture(texture)) {
        if (surface->GetLoadState() == kAssetNotLoaded) surface->LoadNow();
    }
    IDirect3DDevice9* device = Device();
    TDeviceTexture* storage = ResolveDeviceTexture(texture);
    IDirect3DTexture9* d3dTexture = storage ? storage->GetD3DTexture() : nullptr;
    if (!d3dTexture) {
        DebugOut("ERROR setting cursor: Cursor surface null.");
        return;
    }
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = d3dTexture->GetSurfaceLevel(0, &surface);
    if (hr < 0 || !surface) {
        DebugOut("ERROR setting cursor: GetSurfaceLevel failed.");
        REPORT_DX_ERROR(hr);
        return;
    }
    // SetCursorProperties copies the picture, so the surface can be released right after.
    if (device && (hr = device->SetCursorProperties(hotX, hotY, surface)) < 0) REPORT_DX_ERROR(hr);
    surface->Release();
}

// The key "gfxnull" answers "1" while there is no Direct3D or the shutdown setting is "1"; an
// unknown key gives an empty string.
TString TDxRendererImpl::GetOption(const TString& key) {
    if (key == TString("gfxnull")) {
        const bool none = !gRenderHost || !gRenderHost->GetDirect3D() || GetSetting("shutdown") == TString("1");
        return none ? TString("1") : TString("0");
    }
    return TString();
}

void TDxRendererImpl::SetOption(const TString& key, const TString& value) {
    if (key == TString("failure")) DebugOut(TString::Format("DirectX Failure: %s", value));
}

// Switching on again keeps an existing query. Device events 3 and 4 drop it, so statistics have to
// be enabled again after them.
void TDxRendererImpl::EnableResourceStats(bool on) {
    if (!on) {
        if (mResourceQuery) mResourceQuery->Release();
        mResourceQuery = nullptr;
        return;
    }
    IDirect3DDevice9* device = Device();
    if (!mResourceQuery && device) {
        HRESULT hr = device->CreateQuery(D3DQUERYTYPE_RESOURCEMANAGER, &mResourceQuery);
        if (hr < 0) REPORT_DX_ERROR(hr);
    }
    if (!mResourceQuery)
        DebugOut(
            "Error creating D3DQUERYTYPE_RESOURCEMANAGER query: This requires that you're running the debug DX "
            "libs.");
}

void TDxRendererImpl::ReportResourceStats() {
    if (!mResourceQuery) return;
    mResourceQuery->Issue(D3DISSUE_END);
    std::uint32_t data[88] = {};  // eight records of eleven values, by resource type
    HRESULT hr;
    int tries = 0;
    // S_FALSE means the result is not ready yet. The flush pushes the query to the device, and the
    // limit on tries keeps a query that never finishes from hanging the program.
    while ((hr = mResourceQuery->GetData(data, sizeof data, D3DGETDATA_FLUSH)) == S_FALSE && ++tries < 100000) {
    }
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return;
    }
    // Records are indexed by resource type, so skipping three of eleven values each reaches index
    // 3, D3DRTYPE_TEXTURE; the report covers textures only.
    const std::uint32_t* t = data + 3 * 11;
    DebugOut(TString::Format(
        "This frame:\nThrashing                           %9s\nApprox bytes downloaded by DX       %9d\nNumber of "
        "objects evicted           %9d\nNumber of objects created in VRAM   %9d\nPriority of last object evicted     "
        "%9d\nNumber of objects on device         %9d\nNumber of objects on device in VRAM %9d\nPersistent "
        "data:\nNumber of objects in video memory   %9d\nNumber of bytes in video memory     %9d\nTotal managed "
        "objects               %9d\nTotal bytes of managed objects      %9d\n",
        t[0] ? "true" : "false", static_cast<int>(t[1]), static_cast<int>(t[2]), static_cast<int>(t[3]),
        static_cast<int>(t[4]), static_cast<int>(t[5]), static_cast<int>(t[6]), static_cast<int>(t[7]),
        static_cast<int>(t[8]), static_cast<int>(t[9]), static_cast<int>(t[10])));
}

}  // namespace TS50
