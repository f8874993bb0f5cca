#pragma once

#include <cstdint>
#include <memory>

#include "core/asset/asset.h"
#include "core/asset/assetmanager.h"
#include "core/base/rect.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "core/render/drawspec.h"

namespace TS50 {

// The engine's abstract texture: an asset that can be drawn with a TDrawSpec, sized, locked for pixel access,
// copied from and saved. Everything that draws an image holds a shared pointer to one. Concrete textures are the
// surface texture (real pixels), the proxy (a rectangle of another texture) and the shared null texture.
class TTexture : public TAsset {
    TS_DECLARE_CLASS(TTexture, TAsset)
public:
    // The texture of an asset name, options after '?' included: the cached one, else a new surface texture
    // queued for loading without waiting; empty when no such file exists. Names from data files are refused
    // unless they stay inside the asset tree.
    static std::shared_ptr<TTexture> Get(const TString& name, TAssetNameSource source = TAssetNameSource::kEngine);
    // The texture whose colour comes from the image and whose alpha from the mask's red channel.
    static std::shared_ptr<TTexture> GetWithMask(const TString& imageName, const TString& maskName,
                                                 TAssetNameSource source = TAssetNameSource::kEngine);
    // A new empty texture; kind 1 is a render target, 2 dynamic, 3 slow, 4 keeps its pixels, 5 both 2 and 4.
    static std::shared_ptr<TTexture> Create(std::uint32_t width, std::uint32_t height, bool alpha, int kind);
    // The asset as a texture, or empty.
    static std::shared_ptr<TTexture> FromAsset(const TAssetPtr& asset) { return AssetCast<TTexture>(asset); }
    // Flips mirror inside the image rectangle instead of about the local origin.
    static void EnableNoFlipCenter(bool on);
    static std::uint32_t GetMaxTextureSize() { return 2048; }

    virtual void Draw(const TDrawSpec& spec) = 0;
    // Draws only inside a 2D block. Rotation in radians.
    virtual void DrawSprite(float x, float y, float alpha, float scale, float rotation, std::int32_t flags);
    // Copies the source rectangle (whole texture when null) of this texture to (x, y) of the destination.
    virtual void CopyPixels(std::int32_t x, std::int32_t y, const TRect* sourceRect,
                            const std::shared_ptr<TTexture>& destination) = 0;
    // 32-bit 0xAARRGGBB pixels and the row pitch in pixels; mode 0 read-write, 1 read-only, 2 write-only.
    // False while the pixels are not available; a true answer is matched by one Unlock.
    virtual bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) = 0;
    virtual void Unlock() = 0;
    virtual bool IsLocked() const { return false; }
    virtual std::uint32_t GetWidth() const = 0;
    virtual std::uint32_t GetHeight() const = 0;
    virtual TString GetName() const = 0;
    // Pixels kept only as a copy source: never bound for drawing.
    virtual bool IsSlow() const = 0;
    virtual bool IsRenderTarget() const = 0;
    virtual bool HasAlpha() const = 0;
    virtual void Clear() = 0;
    // Writes the pixels to a ".png" or ".jpg" file; quality 0..1 for JPEG.
    virtual bool Save(const TString& fileName, float quality) = 0;
    // The four corners of a draw (before nothing, after the draw spec's transform) and, when uv is given, the minimum
    // and maximum texture coordinates.
    virtual void BuildVertices(const TDrawSpec& spec, TVec2 corners[4], TVec2* uv) const;
    // The texture's rectangle lies turned by 90 degrees in its page.
    virtual bool IsRotated() const { return false; }
    // Must not be turned when packed into an atlas.
    virtual bool IsNoRotate() const { return false; }
    // The texture-coordinate mapping into its page, {offset u, offset v, scale u, scale v}, and whether the
    // rectangle lies turned; false for a texture that fills its own storage.
    virtual bool GetSourceRect(float uvRect[4], bool* rotated) const = 0;
};

// A texture that stands for a rectangle of a surface texture (an atlas page or an animation sheet), possibly
// stored turned by 90 degrees. Cached under its name with aliases, so a lookup of the image finds the proxy.
class TProxyTexture : public TTexture {
    TS_DECLARE_CLASS(TProxyTexture, TTexture)
public:
    // Empty (logged) when the source is empty or has no storage size.
    static std::shared_ptr<TTexture> Create(const TString& name, const TRect& rectangle,
                                            const std::shared_ptr<TTexture>& source, bool rotated);

    std::shared_ptr<TTexture> GetTarget() const { return mSource; }
    const TRect& GetRect() const { return mRect; }

    bool Process() override { return false; }
    void Draw(const TDrawSpec& spec) override;
    void CopyPixels(std::int32_t, std::int32_t, const TRect*, const std::shared_ptr<TTexture>&) override {}
    bool Lock(std::uint32_t**, std::int32_t*, int) override { return false; }
    void Unlock() override {}
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;
    TString GetName() const override { return mName; }
    bool IsSlow() const override { return mSource->IsSlow(); }
    bool IsRenderTarget() const override { return mSource->IsRenderTarget(); }
    bool HasAlpha() const override { return mSource->HasAlpha(); }
    void Clear() override {}
    bool Save(const TString&, float) override { return false; }
    void BuildVertices(const TDrawSpec& spec, TVec2 corners[4], TVec2* uv) const override;
    bool IsRotated() const override { return mRotated; }
    bool IsNoRotate() const override { return mNoRotate; }
    bool GetSourceRect(float uvRect[4], bool* rotated) const override;
    void GetStorageSize(std::uint32_t* width, std::uint32_t* height) const { *width = *height = 0; }

private:
    std::shared_ptr<TTexture> mSource;
    float mU = 0.0f, mV = 0.0f, mDu = 0.0f, mDv = 0.0f;
    TRect mRect;
    bool mRotated = false;
    bool mNoRotate = false;
    TString mName;
};

// The shared texture that stands for "no texture": size 0, empty name, draws, locks, copies and saves nothing.
class TNullTexture final : public TTexture {
    TS_DECLARE_CLASS(TNullTexture, TTexture)
public:
    static std::shared_ptr<TTexture> Instance();

    void Draw(const TDrawSpec&) override {}
    void CopyPixels(std::int32_t, std::int32_t, const TRect*, const std::shared_ptr<TTexture>&) override {}
    bool Lock(std::uint32_t**, std::int32_t*, int) override { return false; }
    void Unlock() override {}
    std::uint32_t GetWidth() const override { return 0; }
    std::uint32_t GetHeight() const override { return 0; }
    TString GetName() const override { return TString(); }
    bool IsSlow() const override { return false; }
    bool IsRenderTarget() const override { return false; }
    bool HasAlpha() const override { return false; }
    void Clear() override {}
    bool Save(const TString&, float) override { return false; }
    bool IsNoRotate() const override { return true; }
    bool GetSourceRect(float[4], bool*) const override { return false; }
};

// The texture cached under the name (any texture class), or empty.
std::shared_ptr<TTexture> FindCachedTexture(const TString& name);

}  // namespace TS50
