/*
 * Keeps the pixels of textures and plain surfaces in memory behind LockRect and UnlockRect, and
 * tracks which rows GL still lacks. Unlocking after a writable lock marks the level dirty;
 * TextureStore::UploadChanged then hands its rows over in bands, and NoteSentRows gathers from
 * them what IsOpaque later answers. GL names are not deleted here: destructors retire them to
 * DeviceCore, and the device collects them with TakeRetired. DeviceCore's mutex guards the forced
 * faults and retired names, while each store and each surface guards its own pixels with its own
 * mutex.
 */
#include "host/d3d9/resources.h"

#include <algorithm>
#include <cstring>

#include "host/d3d9/names.h"
#include "host/os/log.h"

namespace host {
namespace {

// Opens a lock on pixels in memory; the caller holds the mutex that guards them.
HRESULT LockPixels(PixelLevel& pixels, std::uint32_t bytesPerPixel, D3DLOCKED_RECT* locked, const RECT* rect,
                   std::uint32_t flags) {
    if (locked == nullptr) return D3DERR_INVALIDCALL;
    // One lock at a time per level, even for rectangles that do not overlap, because the two flags
    // can describe only one lock.
    if (pixels.locked) {
        Log("LockRect: the surface is already locked");
        return D3DERR_INVALIDCALL;
    }
    std::size_t offset = 0;
    if (rect != nullptr) {
        // Right and bottom are exclusive, so they may equal the size, and an empty rectangle is
        // refused. The tests against left and top come first and leave right and bottom positive
        // for the unsigned casts.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<std::uint32_t>(rect->right) > pixels.width ||
            static_cast<std::uint32_t>(rect->bottom) > pixels.height) {
            Log("LockRect: rectangle (%d,%d)-(%d,%d) lies outside the %ux%u surface", rect->left, rect->top,
                rect->right, rect->bottom, pixels.width, pixels.height);
            return D3DERR_INVALIDCALL;
        }
        // With 4 bytes per pixel and a width of 64 the pitch is 256, so a rectangle starting at
        // (3,2) begins at byte 2 * 256 + 3 * 4 = 524.
        offset = static_cast<std::size_t>(rect->top) * pixels.pitch + rect->left * bytesPerPixel;
    }
    pixels.locked = true;
    // Remembered here because UnlockPixels is given no flags.
    pixels.lockedReadOnly = (flags & D3DLOCK_READONLY) != 0;
    locked->Pitch = static_cast<std::int32_t>(pixels.pitch);
    locked->pBits = pixels.bytes.data() + offset;
    return D3D_OK;
}

HRESULT UnlockPixels(PixelLevel& pixels) {
    if (!pixels.locked) {
        Log("UnlockRect: the surface is not locked");
        return D3DERR_INVALIDCALL;
    }
    pixels.locked = false;
    // After a writable lock the level is sent again from row 0, whichever rectangle was locked,
    // since rows already sent may have changed. A read-only lock leaves the upload progress alone.
    if (!pixels.lockedReadOnly) {
        pixels.dirty = true;
        pixels.sentRows = 0;
    }
    return D3D_OK;
}

void AllocatePixels(PixelLevel& pixels, std::uint32_t width, std::uint32_t height, D3DFORMAT format) {
    pixels.width = width;
    pixels.height = height;
    pixels.pitch = width * FormatBytesPerPixel(format);
    pixels.bytes = ZeroedBytes(static_cast<std::size_t>(pixels.pitch) * height);
    // Dirty from the start, so the first upload sends the level even if nobody ever locked it.
    pixels.dirty = true;
    pixels.sentRows = 0;
}

bool InDefaultPool(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT; }

}  // namespace

// Each kind of fault has a single slot, so a second call replaces the pending result and count.
// With a count of 2, the next two TakeFault calls for that fault return the result and the third
// returns D3D_OK.
void DeviceCore::FailNext(DeviceFault fault, HRESULT result, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    faultResult_[static_cast<int>(fault)] = result;
    faultCount_[static_cast<int>(fault)] = count;
}

HRESULT DeviceCore::TakeFault(DeviceFault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    int& count = faultCount_[static_cast<int>(fault)];
    if (count <= 0) return D3D_OK;
    --count;
    return faultResult_[static_cast<int>(fault)];
}

void DeviceCore::RetireTexture(std::uint32_t name) {
    std::lock_guard<std::mutex> lock(mutex_);
    retiredTextures_.push_back(name);
}

void DeviceCore::RetireRenderbuffer(std::uint32_t name) {
    std::lock_guard<std::mutex> lock(mutex_);
    retiredRenderbuffers_.push_back(name);
}

void DeviceCore::TakeRetired(std::vector<std::uint32_t>* textures, std::vector<std::uint32_t>* renderbuffers) {
    std::lock_guard<std::mutex> lock(mutex_);
    textures->swap(retiredTextures_);
    renderbuffers->swap(retiredRenderbuffers_);
    // The swap put whatever the caller's vectors held into the members; without clearing, the next
    // call would hand those names out as retired.
    retiredTextures_.clear();
    retiredRenderbuffers_.clear();
}

TextureStore::TextureStore(std::shared_ptr<DeviceCore> core, D3DRESOURCETYPE type, std::uint32_t width,
                           std::uint32_t height, std::uint32_t levels, std::uint32_t usage, D3DFORMAT format,
                           D3DPOOL pool)
    : core_(std::move(core)),
      type_(type),
      width_(width),
      height_(height),
      levelCount_(levels),
      usage_(usage),
      format_(format),
      pool_(pool) {
    // Render targets leave pixels_ empty, which Unlock and IsOpaque test for. Otherwise levels lie
    // face by face: with 3 levels, level 1 of face 2 is entry 2 * 3 + 1 = 7.
    if (!IsRenderTarget()) {
        pixels_.resize(static_cast<std::size_t>(Faces()) * levelCount_);
        for (std::uint32_t face = 0; face < Faces(); ++face) {
            for (std::uint32_t level = 0; level < levelCount_; ++level) {
                AllocatePixels(pixels_[face * levelCount_ + level], LevelWidth(level), LevelHeight(level), format);
            }
        }
    }
    // The slots start null; GetSurface fills them on demand.
    surfaces_.resize(static_cast<std::size_t>(Faces()) * levelCount_);
    if (InDefaultPool(pool_)) ++core_->defaultPoolObjects;
}

TextureStore::~TextureStore() {
    if (glName != 0) core_->RetireTexture(glName);
    // Balances the increment in the constructor; pool_ must not change in between, or the count of
    // objects blocking a reset would drift.
    if (InDefaultPool(pool_)) --core_->defaultPoolObjects;
}

// Sides halve per level but stop at 1: level 7 of a 256x64 texture is 2x1, as 64 >> 7 gives 0.
std::uint32_t TextureStore::LevelWidth(std::uint32_t level) const { return std::max(1u, width_ >> level); }
std::uint32_t TextureStore::LevelHeight(std::uint32_t level) const { return std::max(1u, height_ >> level); }

HRESULT TextureStore::LevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const {
    if (desc == nullptr || level >= levelCount_) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = LevelWidth(level);
    desc->Height = LevelHeight(level);
    return D3D_OK;
}

HRESULT TextureStore::Lock(std::uint32_t face, std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                           std::uint32_t flags) {
    if (face >= Faces() || level >= levelCount_) return D3DERR_INVALIDCALL;
    // Default-pool textures need D3DUSAGE_DYNAMIC to be locked; the other pools do not. Turning
    // render targets away here also keeps the index below off their empty pixels_.
    if (IsRenderTarget() || (pool_ == D3DPOOL_DEFAULT && (usage_ & D3DUSAGE_DYNAMIC) == 0)) {
        Log("LockRect: a render target or static default-pool texture cannot be locked");
        return D3DERR_INVALIDCALL;
    }
    // Taken only after the checks above, so a call refused by them does not use up a forced
    // failure.
    HRESULT fault = core_->TakeFault(DeviceFault::kLockRect);
    if (FAILED(fault)) return fault;
    std::lock_guard<std::mutex> lock(mutex_);
    return LockPixels(pixels_[face * levelCount_ + level], FormatBytesPerPixel(format_), locked, rect, flags);
}

HRESULT TextureStore::Unlock(std::uint32_t face, std::uint32_t level) {
    if (face >= Faces() || level >= levelCount_ || pixels_.empty()) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(mutex_);
    return UnlockPixels(pixels_[face * levelCount_ + level]);
}

HRESULT TextureStore::GetSurface(IDirect3DBaseTexture9* container, std::uint32_t face, std::uint32_t level,
                                 IDirect3DSurface9** surface) {
    if (surface == nullptr || face >= Faces() || level >= levelCount_) return D3DERR_INVALIDCALL;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = surfaces_[face * levelCount_ + level];
        // Made once per face and level and kept as long as the store, so repeated calls give the
        // same pointer. The surface forwards its references to the container, so the slot itself
        // holds none.
        if (!slot) slot = std::make_unique<Surface>(container, this, face, level);
        *surface = slot.get();
    }
    (*surface)->AddRef();
    return D3D_OK;
}

// Makes every level in memory upload again from its first row, including one that was partly sent.
void TextureStore::MarkAllDirty() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (PixelLevel& pixels : pixels_) {
        pixels.dirty = true;
        pixels.sentRows = 0;
    }
}

// UploadChanged calls this with mutex_ held and before it advances sentRows, which still marks the
// first row of the band.
void TextureStore::NoteSentRows(PixelLevel& pixels, std::uint32_t rows) const {
    // The first band starts the verdict afresh and later bands can only turn it false. Other
    // formats start false, which skips the loop and its 4-byte pixel reads.
    if (pixels.sentRows == 0) pixels.sentOpaque = format_ == D3DFMT_A8R8G8B8;
    // Whole words ANDed together: the alpha bytes of the result are full only when every pixel's are.
    for (std::uint32_t y = pixels.sentRows; y < pixels.sentRows + rows && pixels.sentOpaque; ++y) {
        const std::uint8_t* row = pixels.bytes.data() + std::size_t{y} * pixels.pitch;
        std::uint32_t all = 0xFFFFFFFFu;
        for (std::uint32_t x = 0; x < pixels.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + std::size_t{x} * 4, sizeof pixel);
            all &= pixel;
        }
        // Pixels 0xFF102030 and 0x80FFFFFF AND to 0x80102030; the top byte is not FF, so the level
        // is not opaque and the remaining rows go unread.
        pixels.sentOpaque = (all & 0xFF000000u) == 0xFF000000u;
    }
}

bool TextureStore::IsOpaque() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pixels_.empty()) return false;
    for (const PixelLevel& pixels : pixels_) {
        // The opaque flag describes the last whole upload, so it says nothing about a level that
        // has changed since or may be changing under a lock.
        if (pixels.dirty || pixels.locked || !pixels.opaque) return false;
    }
    return true;
}

bool TextureStore::HasPendingUpload() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Locked levels are left out because UploadChanged skips them; counting them would have
    // PreLoadPart report rows that it cannot send yet.
    return std::any_of(pixels_.begin(), pixels_.end(),
                       [](const PixelLevel& pixels) { return pixels.dirty && !pixels.locked; });
}

TextureStore* StoreOf(IDirect3DBaseTexture9* texture) {
    if (texture == nullptr) return nullptr;
    if (auto* plain = dynamic_cast<Texture*>(texture)) return &plain->Store();
    if (auto* cube = dynamic_cast<CubeTexture*>(texture)) return &cube->Store();
    return nullptr;
}

// core_ stays null and lockable_ false for a texture level, so methods that use either must deal
// with this kind first.
Surface::Surface(IDirect3DBaseTexture9* container, TextureStore* store, std::uint32_t face, std::uint32_t level)
    : kind_(Kind::kTextureLevel), container_(container), store_(store), face_(face), level_(level) {
    store->LevelDesc(level, &desc_);
}

Surface::Surface(std::shared_ptr<DeviceCore> core, Kind kind, const D3DSURFACE_DESC& desc, bool lockable)
    : kind_(kind), core_(std::move(core)), desc_(desc), lockable_(lockable) {
    if (lockable_) AllocatePixels(pixels_, desc.Width, desc.Height, desc.Format);
    if (kind_ == Kind::kStandalone) {
        // The creator's reference. A device-owned surface starts at 0 instead and counts only the
        // references handed out.
        refs_ = 1;
        if (desc_.Pool == D3DPOOL_DEFAULT) ++core_->defaultPoolObjects;
    }
}

Surface::~Surface() {
    // A texture level has no core_, and its GL texture belongs to the store, which retires it.
    if (core_ && glRenderbuffer != 0) core_->RetireRenderbuffer(glRenderbuffer);
    if (core_ && glTexture != 0) core_->RetireTexture(glTexture);
    if (kind_ == Kind::kStandalone && desc_.Pool == D3DPOOL_DEFAULT) --core_->defaultPoolObjects;
}

std::uint32_t Surface::AddRef() {
    if (kind_ == Kind::kTextureLevel) return container_->AddRef();
    return ++refs_;
}

std::uint32_t Surface::Release() {
    if (kind_ == Kind::kTextureLevel) return container_->Release();
    // Stops the unsigned count from wrapping around when a device-owned surface is released once
    // too often.
    if (refs_ == 0) {
        Log("Release: surface has no references left");
        return 0;
    }
    std::uint32_t left = --refs_;
    // A device-owned surface survives reaching 0 and can be referenced again.
    if (left == 0 && kind_ == Kind::kStandalone) delete this;
    return left;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (desc == nullptr) return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags) {
    if (kind_ == Kind::kTextureLevel) return store_->Lock(face_, level_, locked, rect, flags);
    if (!lockable_) {
        Log("LockRect: render targets and depth buffers cannot be locked");
        return D3DERR_INVALIDCALL;
    }
    HRESULT fault = core_->TakeFault(DeviceFault::kLockRect);
    if (FAILED(fault)) return fault;
    std::lock_guard<std::mutex> lock(mutex_);
    return LockPixels(pixels_, FormatBytesPerPixel(desc_.Format), locked, rect, flags);
}

HRESULT Surface::UnlockRect() {
    if (kind_ == Kind::kTextureLevel) return store_->Unlock(face_, level_);
    if (!lockable_) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(mutex_);
    return UnlockPixels(pixels_);
}

std::uint32_t Query::GetDataSize() { return type_ == D3DQUERYTYPE_RESOURCEMANAGER ? 352 : sizeof(std::uint32_t); }

HRESULT Query::Issue(std::uint32_t flags) {
    // Other flags are accepted without effect. Once set, issued_ stays set, so later GetData calls
    // keep answering S_OK.
    if ((flags & D3DISSUE_END) != 0) issued_ = true;
    return D3D_OK;
}

HRESULT Query::GetData(void* data, std::uint32_t size, std::uint32_t flags) {
    if (!issued_) return S_FALSE;
    // A null pointer only asks whether the answer is ready.
    if (data == nullptr) return S_OK;
    if (size > 0) std::memset(data, 0, size);
    // An event query reports 1 in its first four bytes; other types, and buffers shorter than
    // that, get only zeros.
    if (type_ == D3DQUERYTYPE_EVENT && size >= sizeof(std::uint32_t)) {
        const std::uint32_t done = 1;
        std::memcpy(data, &done, sizeof done);
    }
    return S_OK;
}

}  // namespace host
