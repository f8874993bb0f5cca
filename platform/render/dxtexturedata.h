#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/render/texturedata.h"
#include "host/d3d9/interfaces.h"
#include "platform/render/devicetexture.h"

namespace TS50 {

// Texture storage on the Direct3D 9 device: one texture (level 0 holds the pixels), sized as the device needs
// (powers of two, square), in one of three process-wide formats chosen per device. Gives 32-bit access to the
// pixels whatever the device format, and re-creates the texture after a reset. Pixel operations take the
// renderer lock, so the loader thread can fill textures while the main thread draws; uploads into managed
// storage, which the device guards itself, skip it, so a loader converting a large image does not hold up
// drawing. On the loader thread while the loader is paused for a device reset they do nothing and answer false.
class TDxTextureData : public TTextureData, public TDeviceTexture {
public:
    TDxTextureData() = default;
    ~TDxTextureData() override;
    TDxTextureData(const TDxTextureData&) = delete;
    TDxTextureData& operator=(const TDxTextureData&) = delete;

    // Picks the alpha, render-target and opaque formats the device accepts; true when all three were found.
    // Runs when a device is created and after a reset, and on the first storage made before either.
    static bool ChooseFormats(host::IDirect3D9* d3d, std::uint32_t adapter, host::D3DDEVTYPE type,
                              host::D3DFORMAT adapterFormat);
    static host::D3DFORMAT GetAlphaFormat();
    static host::D3DFORMAT GetRenderTargetFormat();
    static host::D3DFORMAT GetOpaqueFormat();

    void ReleaseDeviceObjects() override;
    void Restore() override;
    bool WritePixels(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) override;
    bool Create(std::uint32_t width, std::uint32_t height, bool clear) override;
    void CopyPixelsTo(std::int32_t x, std::int32_t y, const TRect* rect,
                      const std::shared_ptr<TTexture>& target) override;
    void Clear() override;
    bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) override;
    void Unlock() override;
    void PreLoad() override;
    std::size_t PreLoadPart(std::size_t byteBudget, bool* pending) override;
    bool HasStorage() const override { return mTexture != nullptr; }

    // The level-0 surface (a new reference), or null with the failure reported.
    host::IDirect3DSurface9* GetSurface();
    std::uint32_t GetLevelCount() const { return mLevelCount; }

    // TDeviceTexture
    host::IDirect3DTexture9* GetD3DTexture() override { return mTexture; }
    bool IsRenderTargetStorage() const override { return (flags & kRenderTarget) != 0; }
    std::uint32_t GetAllocatedWidth() const override { return storageWidth; }
    std::uint32_t GetAllocatedHeight() const override { return storageHeight; }

private:
    static bool IsFormatSupported(host::IDirect3D9* d3d, std::uint32_t adapter, host::D3DDEVTYPE type,
                                  host::D3DFORMAT adapterFormat, host::D3DFORMAT format, bool renderTarget);
    bool CreateDeviceTexture(host::IDirect3DDevice9* device, host::D3DFORMAT format);
    // Dynamic textures and render targets, which a device reset must release first.
    bool UsesDefaultPool() const;
    // The caller holds the renderer lock for default-pool storage.
    bool UploadPixels(host::IDirect3DTexture9* texture, std::uint32_t width, std::uint32_t height, bool alpha,
                      bool dynamic, const std::uint8_t* pixels);
    bool LockRenderTarget(std::uint32_t** pixels, std::int32_t* pitch);

    host::IDirect3DTexture9* mTexture = nullptr;
    std::uint32_t mLevelCount = 0;
    std::vector<std::uint32_t> mLockCopy;
    bool mHasLockCopy = false;
    bool mLockReadOnly = false;
    host::IDirect3DSurface9* mSystemSurface = nullptr;
    bool mSystemSurfaceLocked = false;
};

}  // namespace TS50
