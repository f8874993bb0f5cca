/*
 * Reacts to the device's life cycle, given as numeric event codes, and builds the cube map that
 * toon shading reads. Codes 3 and 4 release device objects, and 4 also pauses the loader; code 1
 * resumes it and forgets cached state; a 0 straight after a 1 rebuilds the objects and tells the
 * host. The last code is kept because some steps depend on the pair of codes, not on one alone.
 */
#include <cmath>

#include "core/base/debuglog.h"
#include "core/render/renderer.h"
#include "platform/render/dxerror.h"
#include "platform/render/dxrendererimpl.h"
#include "platform/render/dxtexturedata.h"
#include "platform/render/renderhost.h"

namespace TS50 {

using namespace host;

namespace {

constexpr std::uint32_t kCubeEdge = 128;

std::uint8_t Biased(float c) { return static_cast<std::uint8_t>(std::lround(126.0f + 127.0f * c)); }

// The unit vector through texel (s, t) of a face, in the device's face orientation.
void FaceDirection(int face, float s, float t, float* x, float* y, float* z) {
    switch (face) {
        case 0:
            *x = 1.0f, *y = -t, *z = -s;
            break;
        case 1:
            *x = -1.0f, *y = -t, *z = s;
            break;
        case 2:
            *x = s, *y = 1.0f, *z = t;
            break;
        case 3:
            *x = s, *y = -1.0f, *z = -t;
            break;
        case 4:
            *x = s, *y = -t, *z = 1.0f;
            break;
        default:
            *x = -s, *y = -t, *z = -1.0f;
            break;
    }
    // One component is always plus or minus 1 here, so the length is at least 1 and the divisions
    // below never meet zero.
    const float length = std::sqrt(*x * *x + *y * *y + *z * *z);
    *x /= length;
    *y /= length;
    *z /= length;
}

}  // namespace

// The exchange's result guards the lock, so a loader that was already disabled is not locked a
// second time. ResumeLoader mirrors this, but leaves mLoaderPaused for its callers to clear.
void TDxRendererImpl::PauseLoader() {
    TRenderHost* host = GetRenderHost();
    if (host && host->ExchangeLoaderEnabled(false)) host->LockLoaderWork();
    mLoaderPaused = true;
}

void TDxRendererImpl::ResumeLoader() {
    TRenderHost* host = GetRenderHost();
    if (host && !host->ExchangeLoaderEnabled(true)) host->UnlockLoaderWork();
}

// With false, only the saved render target and the capture copy go; the cube map, shaders and
// declaration stay for reuse. Released pointers are nulled, so a repeated call does nothing and
// the creating methods can see what is missing.
void TDxRendererImpl::ReleaseDeviceObjects(bool includingCubeMap) {
    if (mSavedRenderTarget) {
        mSavedRenderTarget->Release();
        mSavedRenderTarget = nullptr;
    }
    if (mCaptureCopy) {
        mCaptureCopy->Release();
        mCaptureCopy = nullptr;
    }
    if (includingCubeMap && mNormalizationCubeMap) {
        mNormalizationCubeMap->Release();
        mNormalizationCubeMap = nullptr;
    }
    if (includingCubeMap) {
        if (mToonPixelShader) mToonPixelShader->Release();
        if (mToonVertexShader) mToonVertexShader->Release();
        if (mToonDeclaration) mToonDeclaration->Release();
        mToonPixelShader = nullptr;
        mToonVertexShader = nullptr;
        mToonDeclaration = nullptr;
    }
}

void TDxRendererImpl::BuildNormalizationCubeMap(IDirect3DDevice9* device) {
    // The managed pool lets the processor lock the faces and keeps their contents across a device
    // reset.
    HRESULT hr =
        device->CreateCubeTexture(kCubeEdge, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &mNormalizationCubeMap, nullptr);
    if (hr < 0) REPORT_DX_ERROR(hr);
    if (!mNormalizationCubeMap) return;
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        const auto cubeFace = static_cast<D3DCUBEMAP_FACES>(face);
        if ((hr = mNormalizationCubeMap->LockRect(cubeFace, 0, &locked, nullptr, 0)) < 0) {
            REPORT_DX_ERROR(hr);
            continue;
        }
        for (std::uint32_t row = 0; row < kCubeEdge; ++row) {
            // Pitch is in bytes and may exceed the 512 bytes that 128 texels take, so rows are
            // stepped as bytes.
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + row * locked.Pitch);
            for (std::uint32_t col = 0; col < kCubeEdge; ++col) {
                // Sampling at texel centres keeps the face symmetric: column 0 gives -0.99609375
                // and column 127 gives 0.99609375.
                const float s = (col + 0.5f) / kCubeEdge * 2.0f - 1.0f;
                const float t = (row + 0.5f) / kCubeEdge * 2.0f - 1.0f;
                float x, y, z;
                FaceDirection(face, s, t, &x, &y, &z);
                out[col] = 0xFF000000u | std::uint32_t(Biased(x)) << 16 | std::uint32_t(Biased(y)) << 8 | Biased(z);
            }
        }
        if ((hr = mNormalizationCubeMap->UnlockRect(cubeFace, 0)) < 0) REPORT_DX_ERROR(hr);
    }
}

void TDxRendererImpl::OnDeviceEvent(int code) {
    const int previous = mLastDeviceEvent;
    IDirect3DDevice9* device = Device();
    // The framework reports the reset once the device has taken it: the restores that follow make device storage
    // again, which a renderer still marked lost would refuse.
    if (code == 1) mDeviceLost = false;
    // A new or reset device holds none of the pixels of default-pool textures from before.
    if (code == 1 || code == 2) TRenderer::AdvanceDeviceGeneration();
    if (code == 1 && mLoaderPaused) {
        mLoaderPaused = false;
        ResumeLoader();
    }
    if (previous == 1 && code == 0) {
        if (!mNormalizationCubeMap && device) BuildNormalizationCubeMap(device);
        if (device) CreateToonObjects(device);
        // The reset is complete: drawing may start again.
        mDeviceLost = false;
    }
    if ((code == 3 || code == 4) && mResourceQuery) {
        mResourceQuery->Release();
        mResourceQuery = nullptr;
    }
    // Repeated 4 events pause the loader once, so the single resume at the next 1 is enough.
    if (code == 4 && previous != 4 && !mLoaderPaused) PauseLoader();
    mLastDeviceEvent = code;
    if (code == 1) {
        SetViewport(0, 0, mScreen.right - mScreen.left, mScreen.bottom - mScreen.top);
        for (std::size_t i = 0; device && i < mPending.lights.size(); ++i) {
            HRESULT hr = device->LightEnable(static_cast<std::uint32_t>(i), false);
            if (hr < 0) REPORT_DX_ERROR(hr);
        }
        mApplied.Reset();
        InvalidateDeviceCaches();
        // The reset put the device's transforms and states back to their defaults, so the next Begin2d must send
        // the 2D projection, identity matrices and 2D states again.
        if (TRendererData* data = GetRendererData()) {
            data->projectionIs2d = data->viewIsIdentity = data->worldIsIdentity = false;
            data->implementationIn2d = false;
        }
    }
    if (code == 2 || code == 3 || code == 4) ReleaseDeviceObjects(code != 2);
    if (code == 2) {
        if (TRenderHost* host = GetRenderHost())
            TDxTextureData::ChooseFormats(host->GetDirect3D(), 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8);
    }
    // The host hears last, after the cube map and toon objects have been attempted and the device
    // is no longer marked lost.
    if (previous == 1 && code == 0) {
        if (TRenderHost* host = GetRenderHost()) host->OnDeviceRestored();
    }
}

}  // namespace TS50
