#pragma once

#include <cstdint>
#include <memory>

#include "core/render/texture.h"
#include "core/render/texturedata.h"

namespace TS50 {

class TAssetManager;
class TMutex;

// The texture that owns real pixels: an image file (PNG, JPEG, JPEG-2000) decoded into its storage, or an empty
// texture made at a size (render targets, atlas pages, dynamic textures). Textures by name load on the asset
// loader thread; accessors that need the pixels or flags load an unloaded texture first.
//
// Texture names: a file name, optionally with an extension (".pvr", ".jpg", ".png", ".jp2" are probed in this
// order when it has none), then options after '?': "slow" or "simple" (copy source only, never drawn),
// "norotate", "noalpha", "alpha", "mipmap", "mask=<file>" (alpha from the mask's red channel), "noqueue" (loads on
// first use). A ".jpg" with a ".mask.png" beside it takes its alpha from that companion.
class TSurfaceTexture : public TTexture {
    TS_DECLARE_CLASS(TSurfaceTexture, TTexture)
public:
    TSurfaceTexture();
    ~TSurfaceTexture() override;

    // A new empty texture of the kind (see TTexture::Create); registered under MakeCacheKey unless noRegister.
    // Empty when the storage cannot be made.
    static std::shared_ptr<TTexture> Create(std::uint32_t width, std::uint32_t height, bool alpha, int kind,
                                            bool noRegister, bool clear);
    // A new texture in load state 0 with empty data, cached under the name (or MakeCacheKey when it is empty)
    // unless noRegister.
    static std::shared_ptr<TSurfaceTexture> NewRegistered(const TString& name, bool noRegister);
    // The texture for a texture name, cached or new; queued for loading unless "noqueue", waited for with
    // loadNow (then empty when the load failed). Empty when no file exists for the name.
    static std::shared_ptr<TTexture> LoadFromFile(const TString& name, bool loadNow);
    // The texture whose colour comes from the image and whose alpha from the mask, cached under
    // image + "?mask=" + mask. Loads only with loadNow, else on first use.
    static std::shared_ptr<TTexture> LoadWithMask(const TString& imageName, const TString& maskName, bool loadNow);
    // The cache key of a texture made in memory: the whole address in hexadecimal, then ":tex:r".
    TString MakeCacheKey() const;

    void Release() override;
    void Restore() override;
    bool Process() override;
    void Draw(const TDrawSpec& spec) override;
    void CopyPixels(std::int32_t x, std::int32_t y, const TRect* sourceRect,
                    const std::shared_ptr<TTexture>& destination) override;
    // Refused while locked, without data, and for render targets unless read-only. Holds the renderer lock from
    // a successful Lock to its Unlock. Only the main thread loads an unloaded texture here. The Unlock of a
    // writing lock refreshes the kept copy of a texture that keeps its pixels, which a device reset writes back.
    bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) override;
    void Unlock() override;
    bool IsLocked() const override;
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;
    TString GetName() const override;
    bool IsSlow() const override;
    bool IsRenderTarget() const override;
    bool HasAlpha() const override;
    void Clear() override;
    bool Save(const TString& fileName, float quality) override;
    bool IsNoRotate() const override;
    bool GetSourceRect(float uvRect[4], bool* rotated) const override;
    // Loads first; the storage size, or 0 x 0 without data.
    virtual void GetStorageSize(std::uint32_t* width, std::uint32_t* height) const;
    // Called after a load or a creation has set up the pixels.
    virtual void OnLoaded() {}

    // Recomputes the scaled flag and the texture-coordinate scale from the image and storage sizes.
    void UpdateScale();
    // Pixels written off the main thread would otherwise reach the device in the texture's first draw, which
    // then pays the upload. Queued here (any thread), they are uploaded at the start of frames instead, in bands
    // of rows, at most about the byte budget a frame (main thread, renderer lock held): a large texture takes
    // several frames, and a draw meanwhile sends the rest of it first.
    static void QueueUpload(const std::shared_ptr<TSurfaceTexture>& texture);
    static void UploadQueued(std::size_t byteBudget);
    // A frame's share: a band this size is a small part of what a frame draws, even on a software renderer. The
    // device storage is made whole (and filled at once), which cannot spread: it counts as its size, so the frame
    // that makes a 1024x768 picture's storage sends none of its rows, and the rows follow in three frames.
    static constexpr std::size_t kUploadBytesPerFrame = std::size_t{1} << 20;
    TTextureData* GetData() const { return mData.get(); }

private:
    // Loads an unloaded texture before an answer that needs its pixels or flags.
    void LoadIfNeeded() const;
    void LoadBeforeSizes() const;
    void KeepLockedPixels();

    std::unique_ptr<TTextureData> mData;
    TMutex* mHeldLock = nullptr;  // the renderer lock held from Lock to Unlock
    std::uint32_t* mLockedPixels = nullptr;
    std::int32_t mLockedPitch = 0;
    bool mLockedForWriting = false;
};

// The surface texture holding a texture's pixels: the texture itself, or behind proxies the page they stand for;
// empty for anything else.
std::shared_ptr<TSurfaceTexture> ResolveSurfaceTexture(const std::shared_ptr<TTexture>& texture);

// Makes the asset manager turn ".png", ".jpg", ".jp2" and ".pvr" names into surface textures.
void RegisterTextureFactories(TAssetManager& manager);

}  // namespace TS50
