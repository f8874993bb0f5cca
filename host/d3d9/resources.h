#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/d3d9/interfaces.h"
#include "host/dx/refcounted.h"
#include "host/os/zeroedbuffer.h"

namespace host {

// Calls whose result tests can force, to stand for failures a real device reports.
enum class DeviceFault {
    kCreateTexture,
    kCreateCubeTexture,
    kCreateDepthStencilSurface,
    kCreateOffscreenPlainSurface,
    kDraw,
    kBeginScene,
    kPresent,
    kGetRenderTargetData,
    kSetRenderTarget,
    kLockRect,
    kReset,
    kCount,
};

class TextureStore;

// What a device shares with the objects it made: the owning thread, pending failures, the count of default-pool
// objects (which must be gone before a reset), and the GL names of objects released on other threads, which the
// device deletes on its own thread.
class DeviceCore {
public:
    DeviceCore() : ownerThread_(std::this_thread::get_id()) {}

    bool IsOwnerThread() const { return std::this_thread::get_id() == ownerThread_; }

    void FailNext(DeviceFault fault, HRESULT result, int count);
    HRESULT TakeFault(DeviceFault fault);  // D3D_OK when no failure is pending

    // Set by a device that can upload a texture's changed pixels ahead of its first draw, for at most about the
    // budget's bytes (see UploadChanged), answering the bytes spent; PreLoad runs it on the owning thread only
    // (elsewhere the draw uploads) and answers 0 where it does not run.
    using Uploader = std::function<std::size_t(TextureStore* store, std::size_t byteBudget)>;
    void SetUploader(Uploader uploader) { uploader_ = std::move(uploader); }
    std::size_t PreLoad(TextureStore* store, std::size_t byteBudget) {
        return IsOwnerThread() && uploader_ ? uploader_(store, byteBudget) : 0;
    }
    bool CanPreLoad() const { return IsOwnerThread() && uploader_ != nullptr; }

    void RetireTexture(std::uint32_t name);
    void RetireRenderbuffer(std::uint32_t name);
    void TakeRetired(std::vector<std::uint32_t>* textures, std::vector<std::uint32_t>* renderbuffers);

    std::atomic<int> defaultPoolObjects{0};

private:
    std::thread::id ownerThread_;
    Uploader uploader_;  // owning thread only
    std::mutex mutex_;
    HRESULT faultResult_[static_cast<int>(DeviceFault::kCount)] = {};
    int faultCount_[static_cast<int>(DeviceFault::kCount)] = {};
    std::vector<std::uint32_t> retiredTextures_;
    std::vector<std::uint32_t> retiredRenderbuffers_;
};

// Pixels of one surface in memory, in the surface's format, rows of pitch bytes.
struct PixelLevel {
    std::uint32_t width = 0, height = 0, pitch = 0;
    ZeroedBytes bytes;
    bool locked = false;
    bool lockedReadOnly = false;
    bool dirty = false;          // changed since the last upload
    std::uint32_t sentRows = 0;  // of a dirty level, the rows from the top already uploaded since the change
    // Every alpha is full: in the rows uploaded since the change, and in the level as last uploaded whole.
    bool sentOpaque = true;
    bool opaque = false;
};

class Surface;

// Storage shared by 2D and cube textures: faces x levels of pixels in memory (none for render targets), and the GL
// texture that the device keeps in step with them.
class TextureStore {
public:
    TextureStore(std::shared_ptr<DeviceCore> core, D3DRESOURCETYPE type, std::uint32_t width, std::uint32_t height,
                 std::uint32_t levels, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool);
    ~TextureStore();

    D3DRESOURCETYPE Type() const { return type_; }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    std::uint32_t LevelCount() const { return levelCount_; }
    std::uint32_t Faces() const { return type_ == D3DRTYPE_CUBETEXTURE ? 6 : 1; }
    std::uint32_t Usage() const { return usage_; }
    D3DFORMAT Format() const { return format_; }
    D3DPOOL Pool() const { return pool_; }
    bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
    std::uint32_t LevelWidth(std::uint32_t level) const;
    std::uint32_t LevelHeight(std::uint32_t level) const;

    HRESULT LevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const;
    HRESULT Lock(std::uint32_t face, std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                 std::uint32_t flags);
    HRESULT Unlock(std::uint32_t face, std::uint32_t level);
    HRESULT GetSurface(IDirect3DBaseTexture9* container, std::uint32_t face, std::uint32_t level,
                       IDirect3DSurface9** surface);

    // Device thread: hands the rows not yet sent of every changed, unlocked level to the upload function,
    // upload(face, level, pixels, firstRow, rowCount), in bands of at most byteBudget bytes in all (but at least
    // one row), and marks a level clean once its last row is sent. Answers the bytes handed over.
    template <class Upload>
    std::size_t UploadChanged(std::size_t byteBudget, Upload upload) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t sent = 0;
        for (std::uint32_t face = 0; face < Faces(); ++face) {
            for (std::uint32_t level = 0; level < levelCount_ && !pixels_.empty(); ++level) {
                PixelLevel& pixels = pixels_[face * levelCount_ + level];
                if (!pixels.dirty || pixels.locked) continue;
                const std::size_t left = byteBudget > sent ? byteBudget - sent : 0;
                const std::uint32_t fit =
                    static_cast<std::uint32_t>(std::min<std::size_t>(left / std::max(pixels.pitch, 1u), pixels.height));
                const std::uint32_t rows = std::min(pixels.height - pixels.sentRows, std::max(fit, sent ? 0u : 1u));
                if (rows == 0) return sent;
                upload(face, level, pixels, pixels.sentRows, rows);
                NoteSentRows(pixels, rows);
                sent += std::size_t{rows} * pixels.pitch;
                pixels.sentRows += rows;
                if (pixels.sentRows < pixels.height) return sent;
                pixels.dirty = false;
                pixels.sentRows = 0;
                pixels.opaque = pixels.sentOpaque;
            }
        }
        return sent;
    }
    // True while a changed, unlocked level has rows not yet uploaded.
    bool HasPendingUpload() const;
    // True when every level is uploaded as it is in memory and all its alpha is full, so that sampling gives alpha
    // one everywhere; false whenever that is not known (render targets, formats other than A8R8G8B8).
    bool IsOpaque() const;
    void MarkAllDirty();
    void PreLoad() { core_->PreLoad(this, SIZE_MAX); }
    std::size_t PreLoadPart(std::size_t byteBudget, bool* pending) {
        const std::size_t spent = core_->PreLoad(this, byteBudget);
        if (pending) *pending = core_->CanPreLoad() && HasPendingUpload();
        return spent;
    }

    // GL texture, device thread only.
    std::uint32_t glName = 0;
    bool glAllocated = false;
    std::uint32_t glLevels = 0;  // levels GL holds, mipmaps made by GL included
    bool glMipsStale = false;    // rendered into since mipmaps were last made

private:
    // Takes the rows about to be marked sent, from pixels.sentRows on, into pixels.sentOpaque.
    void NoteSentRows(PixelLevel& pixels, std::uint32_t rows) const;

    std::shared_ptr<DeviceCore> core_;
    D3DRESOURCETYPE type_;
    std::uint32_t width_, height_, levelCount_, usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    mutable std::mutex mutex_;
    std::vector<PixelLevel> pixels_;  // face * levelCount + level
    std::vector<std::unique_ptr<Surface>> surfaces_;
};

class Texture final : public RefCounted<IDirect3DTexture9> {
public:
    Texture(std::shared_ptr<DeviceCore> core, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
            std::uint32_t usage, D3DFORMAT format, D3DPOOL pool)
        : store_(std::move(core), D3DRTYPE_TEXTURE, width, height, levels, usage, format, pool) {}

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    void PreLoad() override { store_.PreLoad(); }
    std::size_t PreLoadPart(std::size_t byteBudget, bool* pending) override {
        return store_.PreLoadPart(byteBudget, pending);
    }
    std::uint32_t GetLevelCount() override { return store_.LevelCount(); }
    HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) override { return store_.LevelDesc(level, desc); }
    HRESULT GetSurfaceLevel(std::uint32_t level, IDirect3DSurface9** surface) override {
        return store_.GetSurface(this, 0, level, surface);
    }
    HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags) override {
        return store_.Lock(0, level, locked, rect, flags);
    }
    HRESULT UnlockRect(std::uint32_t level) override { return store_.Unlock(0, level); }

    TextureStore& Store() { return store_; }

private:
    TextureStore store_;
};

class CubeTexture final : public RefCounted<IDirect3DCubeTexture9> {
public:
    CubeTexture(std::shared_ptr<DeviceCore> core, std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                D3DFORMAT format, D3DPOOL pool)
        : store_(std::move(core), D3DRTYPE_CUBETEXTURE, edge, edge, levels, usage, format, pool) {}

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    void PreLoad() override { store_.PreLoad(); }
    std::size_t PreLoadPart(std::size_t byteBudget, bool* pending) override {
        return store_.PreLoadPart(byteBudget, pending);
    }
    std::uint32_t GetLevelCount() override { return store_.LevelCount(); }
    HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) override { return store_.LevelDesc(level, desc); }
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, std::uint32_t level, IDirect3DSurface9** surface) override {
        return store_.GetSurface(this, face, level, surface);
    }
    HRESULT LockRect(D3DCUBEMAP_FACES face, std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                     std::uint32_t flags) override {
        return store_.Lock(face, level, locked, rect, flags);
    }
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, std::uint32_t level) override { return store_.Unlock(face, level); }

    TextureStore& Store() { return store_; }

private:
    TextureStore store_;
};

// The texture storage behind a bound texture, or null.
TextureStore* StoreOf(IDirect3DBaseTexture9* texture);

// A surface: a level of a texture (sharing the texture's references), a plain surface of its own (offscreen or
// depth-stencil), or one of the device's own (back buffer, automatic depth buffer), which outlives its references.
class Surface final : public IDirect3DSurface9 {
public:
    enum class Kind { kTextureLevel, kStandalone, kDeviceOwned };

    // A level of a texture.
    Surface(IDirect3DBaseTexture9* container, TextureStore* store, std::uint32_t face, std::uint32_t level);
    // A surface of its own or of the device; lockable ones keep their pixels in memory.
    Surface(std::shared_ptr<DeviceCore> core, Kind kind, const D3DSURFACE_DESC& desc, bool lockable);
    ~Surface() override;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    void PreLoad() override {}
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags) override;
    HRESULT UnlockRect() override;

    Kind GetKind() const { return kind_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    TextureStore* Store() const { return store_; }
    std::uint32_t Face() const { return face_; }
    std::uint32_t Level() const { return level_; }
    bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }
    bool IsDepthStencil() const { return (desc_.Usage & D3DUSAGE_DEPTHSTENCIL) != 0; }
    // References held outside the device (device-owned surfaces only).
    std::uint32_t OutsideReferences() const { return refs_; }
    // Memory pixels of a lockable plain surface, or null.
    PixelLevel* Pixels() { return lockable_ ? &pixels_ : nullptr; }
    std::mutex& PixelMutex() { return mutex_; }

    // GL storage behind a surface of its own or of the device, device thread only: a renderbuffer for depth and
    // stencil, a texture for colour (so that it can have the BGRA layout renderbuffers cannot ask for).
    std::uint32_t glRenderbuffer = 0;
    std::uint32_t glTexture = 0;
    // What a depth-stencil surface holds everywhere, when it was last cleared whole and no draw has written it since
    // (device thread only): clearing it to the same values again changes nothing.
    std::optional<float> glClearedDepth;
    std::optional<std::uint32_t> glClearedStencil;

private:
    Kind kind_;
    std::shared_ptr<DeviceCore> core_;
    IDirect3DBaseTexture9* container_ = nullptr;
    TextureStore* store_ = nullptr;
    std::uint32_t face_ = 0, level_ = 0;
    D3DSURFACE_DESC desc_{};
    bool lockable_ = false;
    std::mutex mutex_;
    PixelLevel pixels_;
    std::atomic<std::uint32_t> refs_{0};
};

class Query final : public RefCounted<IDirect3DQuery9> {
public:
    explicit Query(D3DQUERYTYPE type) : type_(type) {}
    D3DQUERYTYPE GetType() override { return type_; }
    std::uint32_t GetDataSize() override;
    HRESULT Issue(std::uint32_t flags) override;
    HRESULT GetData(void* data, std::uint32_t size, std::uint32_t flags) override;

private:
    D3DQUERYTYPE type_;
    bool issued_ = false;
};

// The built-in programs a shader object can stand for.
enum class ShaderProgram { kToonVertex, kToonPixel };

class VertexShader final : public RefCounted<IDirect3DVertexShader9> {
public:
    explicit VertexShader(ShaderProgram program) : program(program) {}
    const ShaderProgram program;
};

class PixelShader final : public RefCounted<IDirect3DPixelShader9> {
public:
    explicit PixelShader(ShaderProgram program) : program(program) {}
    const ShaderProgram program;
};

class VertexDeclaration final : public RefCounted<IDirect3DVertexDeclaration9> {
public:
    explicit VertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : elements(std::move(elements)) {}
    const std::vector<D3DVERTEXELEMENT9> elements;  // without the end marker
};

}  // namespace host
