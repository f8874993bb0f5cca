/*
 * Keeps a texture's pixels in a Direct3D 9 texture and moves them between device formats and the
 * 32-bit pixels callers work with. Create fixes the storage size, picks a format from the
 * process-wide choice and makes the device texture; Lock and Unlock hand pixels out, through a
 * converted copy where the device format differs, and WritePixels and Restore put pixels in. Each
 * successful Lock needs one Unlock, which tells from the members what was handed out. Default-pool
 * storage is lost with a device reset, so work on it runs under the renderer lock, and a paused
 * loader thread backs out after taking that lock.
 */
#include "platform/render/dxtexturedata.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/threadnumber.h"
#include "core/image/imagefile.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "core/render/texture.h"
#include "platform/render/dxerror.h"
#include "platform/render/pixelformat.h"
#include "platform/render/renderhost.h"

namespace TS50 {

using namespace host;

namespace {

// 0 means not chosen yet. Atomic because the loader thread can create textures while the main
// thread does.
std::atomic<int> gAlphaFormat{0};
std::atomic<int> gRenderTargetFormat{0};
std::atomic<int> gOpaqueFormat{0};

// In order of preference: the first format the adapter supports wins, so 32-bit layouts come
// before the 16-bit ones.
constexpr D3DFORMAT kAlphaCandidates[] = {D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8,    D3DFMT_A1R5G5B5,   D3DFMT_A4R4G4B4,
                                          D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10, D3DFMT_A2R10G10B10};
constexpr D3DFORMAT kOpaqueCandidates[] = {D3DFMT_X8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_R8G8B8,
                                           D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4};

IDirect3DDevice9* Device() {
    TRenderHost* host = GetRenderHost();
    return host ? host->GetDevice() : nullptr;
}

bool DeviceCaps(std::uint32_t bits) {
    IDirect3DDevice9* device = Device();
    D3DCAPS9 caps{};
    // Without a device the answer is false, so Create then applies no size restriction.
    return device && device->GetDeviceCaps(&caps) >= 0 && (caps.TextureCaps & bits) != 0;
}

bool IsDeviceOk() {
    TRendererImpl* impl = TRendererImpl::GetCurrent();
    // No renderer yet counts as a working device, so textures can be made before one exists.
    return impl == nullptr || impl->IsDeviceOk();
}

// The loader thread keeps away from the device while the renderer has paused it for a reset.
bool IsPausedLoaderThread() {
    TLoader* loader = TLoader::GetInstance();
    // The thread check matters: while the loader is paused, the main thread must still get through
    // to the textures.
    return loader && !loader->IsEnabled() && GetThreadNumber() == loader->GetLoaderThreadNumber();
}

std::uint32_t PowerOfTwoAtLeast(std::uint32_t side) {
    // Starts at 2, so a side of 0 or 1 becomes 2; 256 stays 256 and 300 becomes 512. The bound in
    // the loop stops before the shift would overflow to 0 and never end.
    std::uint32_t p = 2;
    while (p < side && p < 0x80000000u) p <<= 1;
    return p;
}

}  // namespace

D3DFORMAT TDxTextureData::GetAlphaFormat() { return static_cast<D3DFORMAT>(gAlphaFormat.load()); }
D3DFORMAT TDxTextureData::GetRenderTargetFormat() { return static_cast<D3DFORMAT>(gRenderTargetFormat.load()); }
D3DFORMAT TDxTextureData::GetOpaqueFormat() { return static_cast<D3DFORMAT>(gOpaqueFormat.load()); }

bool TDxTextureData::IsFormatSupported(IDirect3D9* d3d, std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                       D3DFORMAT format, bool renderTarget) {
    return d3d->CheckDeviceFormat(adapter, type, adapterFormat, renderTarget ? D3DUSAGE_RENDERTARGET : 0,
                                  D3DRTYPE_TEXTURE, format) >= 0;
}

// Settles the three formats by asking the adapter. Without a Direct3D object, or where no
// candidate fits, a format becomes 0 and the result is false.
bool TDxTextureData::ChooseFormats(IDirect3D9* d3d, std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat) {
    int alpha = 0, target = 0, opaque = 0;
    if (d3d) {
        for (D3DFORMAT f : kAlphaCandidates) {
            // One pass serves two searches that may end on different formats, since a format can
            // be fit for sampling and not for drawing into. That is why the loop does not stop at
            // the first hit.
            if (!alpha && IsFormatSupported(d3d, adapter, type, adapterFormat, f, false)) alpha = f;
            if (!target && IsFormatSupported(d3d, adapter, type, adapterFormat, f, true)) target = f;
        }
        for (D3DFORMAT f : kOpaqueCandidates) {
            if (IsFormatSupported(d3d, adapter, type, adapterFormat, f, false)) {
                opaque = f;
                break;
            }
        }
    }
    gAlphaFormat.store(alpha);
    gRenderTargetFormat.store(target);
    // Stored last because Create tests this one: a thread that sees it set also finds the other
    // two stored.
    gOpaqueFormat.store(opaque);
    return alpha && target && opaque;
}

TDxTextureData::~TDxTextureData() {
    if (mSystemSurfaceLocked && mSystemSurface) mSystemSurface->UnlockRect();
    ReleaseDeviceObjects();
    // The kept pixels belong to this object and outlive its device objects, so they are freed here
    // and not in ReleaseDeviceObjects.
    if (keptPixels) {
        FreeDecodedPixels(keptPixels, name);
        keptPixels = nullptr;
    }
}

// The image size stays as asked while the storage may be larger. On a device that needs powers of
// two and squares, 300x100 is stored as 512x128 and then 512x512.
bool TDxTextureData::Create(std::uint32_t w, std::uint32_t h, bool clear) {
    width = w;
    height = h;
    storageWidth = w;
    storageHeight = h;
    // Scratch textures are not bound by the device's size limits, so they keep the exact size.
    if (!(flags & kSlow)) {
        if (DeviceCaps(D3DPTEXTURECAPS_POW2)) {
            storageWidth = PowerOfTwoAtLeast(w);
            storageHeight = PowerOfTwoAtLeast(h);
        }
        if (storageWidth != storageHeight && DeviceCaps(D3DPTEXTURECAPS_SQUAREONLY))
            storageWidth = storageHeight = std::max(storageWidth, storageHeight);
    }
    // Success without a texture: the sizes are recorded and mTexture stays null, which the other
    // methods check, and Restore can make the texture later.
    if (!IsDeviceOk()) return true;

    // Formats are chosen on first use, and again on later calls as long as no opaque format was
    // found.
    if (!gOpaqueFormat.load()) {
        TRenderHost* host = GetRenderHost();
        ChooseFormats(host ? host->GetDirect3D() : nullptr, 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8);
    }
    // The render target flag wins over alpha, because its format has to be one the device can draw
    // into.
    const D3DFORMAT format = (flags & kRenderTarget) ? GetRenderTargetFormat()
                             : (flags & kAlpha)      ? GetAlphaFormat()
                                                     : GetOpaqueFormat();
    IDirect3DDevice9* device = Device();
    if (!device) {
        DebugOut("TDxTextureData::Create: no device");
        return false;
    }
    // Managed and scratch textures live in memory the device guards itself, so the loader makes them while the
    // main thread draws; default-pool ones count against a device reset and are made under the renderer lock.
    if (UsesDefaultPool()) {
        TRendererLockScope lock;
        if (!CreateDeviceTexture(device, format)) return false;
    } else if (!CreateDeviceTexture(device, format)) {
        return false;
    }
    mLevelCount = mTexture->GetLevelCount();
    // Render targets are left out because they cannot be written through a lock; their first
    // contents come from drawing.
    if (clear && !(flags & kRenderTarget)) Clear();
    return true;
}

// Maps the flags to usage and pool. Render target goes before dynamic, and scratch before both; a
// mipmapped texture asks for 0 levels, which means the full chain.
bool TDxTextureData::CreateDeviceTexture(IDirect3DDevice9* device, D3DFORMAT format) {
    std::uint32_t usage = (flags & kMipmaps) ? D3DUSAGE_AUTOGENMIPMAP : 0;
    if (flags & kRenderTarget)
        usage |= D3DUSAGE_RENDERTARGET;
    else if (flags & kDynamic)
        usage |= D3DUSAGE_DYNAMIC;
    const D3DPOOL pool = (flags & kSlow) ? D3DPOOL_SCRATCH : UsesDefaultPool() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    // CreateTexture overwrites the pointer, so an older texture has to be released first or its
    // reference would be lost.
    ReleaseDeviceObjects();
    const HRESULT hr = device->CreateTexture(storageWidth, storageHeight, (flags & kMipmaps) ? 0 : 1, usage, format,
                                             pool, &mTexture, nullptr);
    if (hr < 0 || !mTexture) {
        // A success code without a texture is reported as an invalid call, so the failure still
        // shows up as an error.
        REPORT_DX_ERROR(hr < 0 ? hr : D3DERR_INVALIDCALL);
        mTexture = nullptr;
        return false;
    }
    return true;
}

bool TDxTextureData::UsesDefaultPool() const { return !(flags & kSlow) && (flags & (kDynamic | kRenderTarget)) != 0; }

// The returned surface carries a reference that the caller must release.
IDirect3DSurface9* TDxTextureData::GetSurface() {
    if (!mTexture) return nullptr;
    IDirect3DSurface9* surface = nullptr;
    const HRESULT hr = mTexture->GetSurfaceLevel(0, &surface);
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return nullptr;
    }
    return surface;
}

// Reads a render target back through a system-memory surface, because default-pool targets cannot
// be locked directly. Lock calls it after checking that the texture exists.
bool TDxTextureData::LockRenderTarget(std::uint32_t** pixels, std::int32_t* pitch) {
    D3DSURFACE_DESC desc{};
    HRESULT hr = mTexture->GetLevelDesc(0, &desc);
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    // Size and format must equal the target's for GetRenderTargetData. The surface is kept for
    // later locks until ReleaseDeviceObjects.
    if (!mSystemSurface) {
        hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                 &mSystemSurface, nullptr);
        if (hr < 0 || !mSystemSurface) {
            REPORT_DX_ERROR(hr);
            mSystemSurface = nullptr;
            return false;
        }
        D3DLOCKED_RECT locked{};
        if ((hr = mSystemSurface->LockRect(&locked, nullptr, 0)) < 0) {
            REPORT_DX_ERROR(hr);
        } else {
            // Goes row by row with the pitch, which may be wider than the pixels of a row.
            for (std::uint32_t row = 0; row < desc.Height; ++row)
                std::memset(static_cast<std::uint8_t*>(locked.pBits) + std::size_t{row} * locked.Pitch, 0,
                            static_cast<std::size_t>(locked.Pitch));
            mSystemSurface->UnlockRect();
        }
    }
    IDirect3DSurface9* target = GetSurface();
    if (!target) return false;
    hr = device->GetRenderTargetData(target, mSystemSurface);
    // Gives back the reference from GetSurface, before the error check so that both outcomes
    // release it.
    target->Release();
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    TRendererLockScope lock;
    // Tested after the lock is taken, since the loader may have been paused while it waited for
    // it.
    if (IsPausedLoaderThread()) return false;
    D3DLOCKED_RECT locked{};
    if ((hr = mSystemSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    if (desc.Format == D3DFMT_A8R8G8B8) {
        *pixels = static_cast<std::uint32_t*>(locked.pBits);
        *pitch = locked.Pitch / 4;
        // The caller reads straight from the system surface, which stays locked until Unlock sees
        // this flag.
        mSystemSurfaceLocked = true;
        mLockReadOnly = true;
        return true;
    }
    // Other formats are converted to tightly packed 32-bit pixels, so the pitch is the storage
    // width and the surface can be unlocked at once.
    mLockCopy.assign(std::size_t{storageWidth} * storageHeight, 0);
    const bool converted = ExtractSurface(desc, storageWidth, storageHeight, (flags & kAlpha) != 0,
                                          reinterpret_cast<std::uint8_t*>(mLockCopy.data()), locked);
    mSystemSurface->UnlockRect();
    if (!converted) {
        mLockCopy.clear();
        return false;
    }
    mHasLockCopy = true;
    // Changes through a lock of a render target are not written back.
    mLockReadOnly = true;
    *pixels = mLockCopy.data();
    *pitch = static_cast<std::int32_t>(storageWidth);
    return true;
}

// Mode 0 reads and writes, 1 only reads, and 2 overwrites without getting the old pixels. The
// pitch handed out counts 32-bit pixels, not bytes: 2048 bytes per row come out as 512. On false
// the caller must not call Unlock.
bool TDxTextureData::Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) {
    if (!mTexture) return false;
    mLockReadOnly = false;
    if (flags & kRenderTarget) return LockRenderTarget(pixels, pitch);

    D3DSURFACE_DESC desc{};
    HRESULT hr = mTexture->GetLevelDesc(0, &desc);
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    std::uint32_t lockFlags = 0;
    switch (mode) {
        case 0:
            break;
        case 1:
            lockFlags = D3DLOCK_READONLY;
            mLockReadOnly = true;
            break;
        case 2:
            // Discarding hands out fresh memory, so the device need not finish with the old
            // contents; Direct3D allows it for dynamic textures.
            lockFlags = (flags & kDynamic) ? D3DLOCK_DISCARD : 0;
            break;
        default:
            return false;
    }
    D3DLOCKED_RECT locked{};
    if ((hr = mTexture->LockRect(0, &locked, nullptr, lockFlags)) < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    if (desc.Format == D3DFMT_A8R8G8B8) {
        *pixels = static_cast<std::uint32_t*>(locked.pBits);
        *pitch = locked.Pitch / 4;
        return true;
    }
    mLockCopy.assign(std::size_t{storageWidth} * storageHeight, 0);
    // Mode 2 skips the conversion and starts from zeros, so pixels the caller does not write
    // become 0 when the copy goes back.
    if (mode != 2 && !ExtractSurface(desc, storageWidth, storageHeight, (flags & kAlpha) != 0,
                                     reinterpret_cast<std::uint8_t*>(mLockCopy.data()), locked)) {
        mLockCopy.clear();
        mTexture->UnlockRect(0);
        return false;
    }
    // The caller works on the copy, so the level need not stay locked; Unlock locks it again to
    // write back.
    mTexture->UnlockRect(0);
    mHasLockCopy = true;
    *pixels = mLockCopy.data();
    *pitch = static_cast<std::int32_t>(storageWidth);
    return true;
}

// Undoes whichever kind of Lock came before: a converted copy is written back unless it was
// read-only, a read-back surface is unlocked, and otherwise the texture level itself was locked.
void TDxTextureData::Unlock() {
    if (mHasLockCopy) {
        mHasLockCopy = false;
        if (!mLockReadOnly && mTexture)
            WritePixels(storageWidth, storageHeight, reinterpret_cast<const std::uint8_t*>(mLockCopy.data()));
        mLockCopy.clear();
        // A render target is locked to read it back, often again and again (a capture for every screenshot): its
        // copy's storage stays for the next lock. Other textures are locked once or seldom.
        if (!(flags & kRenderTarget)) mLockCopy.shrink_to_fit();
    } else if (mSystemSurfaceLocked) {
        mSystemSurfaceLocked = false;
        mSystemSurface->UnlockRect();
    } else if (mTexture) {
        const HRESULT hr = mTexture->UnlockRect(0);
        if (hr < 0) REPORT_DX_ERROR(hr);
    }
}

bool TDxTextureData::WritePixels(std::uint32_t w, std::uint32_t h, const std::uint8_t* pixels) {
    // As in Create: only default-pool storage, which a device reset releases, needs the renderer lock; managed
    // storage is guarded by the device, so a loader converting a large image does not hold up drawing.
    std::optional<TRendererLockScope> lock;
    // Taken before the texture is tested, so a reset on another thread cannot release it between
    // the test and the upload.
    if (UsesDefaultPool()) lock.emplace();
    if (!mTexture || !pixels) return false;
    return UploadPixels(mTexture, w, h, (flags & kAlpha) != 0, (flags & kDynamic) != 0, pixels);
}

// Converts 32-bit pixels into level 0 of the texture. It takes no renderer lock itself; callers
// with default-pool storage must hold it.
bool TDxTextureData::UploadPixels(IDirect3DTexture9* texture, std::uint32_t w, std::uint32_t h, bool alpha,
                                  bool dynamic, const std::uint8_t* pixels) {
    if (IsPausedLoaderThread()) return false;
    D3DLOCKED_RECT locked{};
    HRESULT hr = texture->LockRect(0, &locked, nullptr, dynamic ? D3DLOCK_DISCARD : 0);
    if (hr < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    D3DSURFACE_DESC desc{};
    // A failure here does not return, because the level is locked and has to reach the unlock
    // below.
    if ((hr = texture->GetLevelDesc(0, &desc)) < 0) REPORT_DX_ERROR(hr);
    const bool result = ConvertToDeviceFormat(locked, desc, w, h, alpha, pixels);
    if ((hr = texture->UnlockRect(0)) < 0) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    return result;
}

void TDxTextureData::Clear() {
    if (!mTexture || (flags & kRenderTarget)) return;
    // Unlock may take this lock again on the same thread, through WritePixels for a converted
    // dynamic texture, so the lock must allow nesting.
    TRendererLockScope lock;
    if (IsPausedLoaderThread()) return;
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!Lock(&pixels, &pitch, 2)) {
        DebugOut("TDxTextureData::Clear failed to lock");
        return;
    }
    // Clears the image area, stepping by the pitch; storage beyond the image's width is skipped.
    for (std::uint32_t row = 0; row < height; ++row)
        std::memset(pixels + std::size_t{row} * static_cast<std::uint32_t>(pitch), 0, std::size_t{width} * 4);
    Unlock();
}

void TDxTextureData::CopyPixelsTo(std::int32_t x, std::int32_t y, const TRect* rect,
                                  const std::shared_ptr<TTexture>& target) {
    if (!target) return;
    // A render target's pixels live on the device: a lock only reads them, and what is written there is dropped.
    if (target->IsRenderTarget()) {
        DebugOut(
            TString::Format("TDxTextureData::CopyPixelsTo: %s is a render target, drawn into and never written "
                            "by a copy; nothing is copied",
                            target->GetName()));
        return;
    }
    TRendererLockScope lock;
    if (IsPausedLoaderThread()) return;
    std::uint32_t* source = nullptr;
    std::int32_t sourcePitch = 0;
    // A read-only lock, so releasing it does not write this image back.
    if (!Lock(&source, &sourcePitch, 1)) {
        DebugOut(
            TString::Format("TDxTextureData::CopyPixelsTo: the pixels of %s cannot be read; nothing is copied", name));
        return;
    }
    std::uint32_t* dest = nullptr;
    std::int32_t destPitch = 0;
    // Mode 0 keeps the target's other pixels, since the copy may cover just a part of it.
    if (!target->Lock(&dest, &destPitch, 0)) {
        Unlock();
        DebugOut(TString::Format("TDxTextureData::CopyPixelsTo: %s cannot be written; nothing is copied",
                                 target->GetName()));
        return;
    }
    const TRect r = rect ? *rect : TRect(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    // Writes stay inside the target and reads inside this image.
    const auto targetWidth = static_cast<std::int32_t>(target->GetWidth());
    const auto targetHeight = static_cast<std::int32_t>(target->GetHeight());
    for (std::int32_t j = std::max(r.top, 0); j < std::min<std::int32_t>(r.bottom, height); ++j) {
        // Positions are measured from the unclipped rectangle, so clipping does not shift the
        // image: with x 10 and left -3, the first column read is 0 and lands at 13.
        const std::int32_t ty = y + j - r.top;
        if (ty < 0 || ty >= targetHeight) continue;
        for (std::int32_t i = std::max(r.left, 0); i < std::min<std::int32_t>(r.right, width); ++i) {
            const std::int32_t tx = x + i - r.left;
            if (tx < 0 || tx >= targetWidth) continue;
            // The whole 32-bit value is copied, alpha included, without blending.
            dest[std::size_t(ty) * destPitch + tx] = source[std::size_t(j) * sourcePitch + i];
        }
    }
    target->Unlock();
    Unlock();
}

void TDxTextureData::Restore() {
    // A named texture without kept pixels has nothing here to refill it from, so it is left alone.
    // Unnamed ones come back cleared, and those with kept pixels get them again below.
    if (name.IsNotEmpty() && !(flags & kKeepPixels)) return;
    if (!mTexture) {
        if (!Create(width, height, true)) {
            DebugOut(TString::Format("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)", width, height,
                                     width, height));
            if (TRendererImpl* impl = TRendererImpl::GetCurrent()) impl->SetOption("failure", "texture:create");
            return;
        }
    }
    // The texture is tested again because Create also succeeds without making one while the device
    // is not ready.
    if ((flags & kKeepPixels) && keptPixels && mTexture) {
        std::optional<TRendererLockScope> lock;
        if (UsesDefaultPool()) lock.emplace();
        UploadPixels(mTexture, width, height, (flags & kAlpha) != 0, (flags & kDynamic) != 0, keptPixels);
    }
}

// Drops the device side and leaves sizes, flags and kept pixels, from which Restore can rebuild.
// The pointers become null, so a second call does nothing.
void TDxTextureData::ReleaseDeviceObjects() {
    if (mSystemSurface) {
        // A read-back still handed out is ended here; its pixel pointer is invalid afterwards.
        if (mSystemSurfaceLocked) mSystemSurface->UnlockRect();
        mSystemSurfaceLocked = false;
        mSystemSurface->Release();
        mSystemSurface = nullptr;
    }
    if (mTexture) {
        mTexture->Release();
        mTexture = nullptr;
    }
}

void TDxTextureData::PreLoad() {
    if (mTexture) mTexture->PreLoad();
}

std::size_t TDxTextureData::PreLoadPart(std::size_t byteBudget, bool* pending) {
    *pending = false;
    // Without a texture nothing is loaded and nothing stays pending, so a caller that repeats
    // until done can stop.
    return mTexture ? mTexture->PreLoadPart(byteBudget, pending) : 0;
}

}  // namespace TS50
