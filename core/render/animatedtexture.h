#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/anim/anmfile.h"
#include "core/anim/timeline.h"
#include "core/asset/assetmanager.h"
#include "core/base/rect.h"
#include "core/render/texture.h"

namespace TS50 {

// What an animated texture is made of: the frames cut from its sheet picture, a texture per frame and the
// file's timelines. Filled by the load (loader thread), read on the main thread once loaded; not locked.
struct TAnimatedTextureData {
    TString sequenceName, source;
    TString assetName;  // options included
    TString imageName, maskName;
    TString folder;  // of the animation file, with its trailing separator; empty without one
    TString scriptText;
    std::int32_t maxFrameWidth = 0, maxFrameHeight = 0;
    std::int32_t currentFrame = 0;
    std::int32_t regx = 0, regy = 0, sheetWidth = 0, sheetHeight = 0;
    std::vector<TAnimationFrame> frames;
    std::vector<std::shared_ptr<TTexture>> frameTextures;  // an empty entry is a frame that is never drawn
    bool hasAlpha = false;
    bool noRotate = false;
    bool keepSurface = false;
    std::shared_ptr<TAsset> atlas;
    std::shared_ptr<TTexture> sheet;
    std::map<TString, std::shared_ptr<TKeyFramedAnimation>, TByteOrder> timelines;
};

// A sprite animation file (".xml", or the older binary ".anm") as a texture. To the renderer and to sprites it
// is the picture of its current frame; to the animation system it owns the file's named timelines.
//
// The current frame belongs to the texture, not to a sprite: every user sets it (SetCurrentFrame) right before
// drawing or testing with it, so that one texture serves many sprites.
//
// Frame access for other drawing code (particles): GetFrameCount, GetFrameTexture (a texture of its own per frame,
// drawn like any texture) and GetFrameUV (where the frame lies in the picture the frame texture draws from).
// They need no current frame and leave it alone.
class TAnimatedTexture final : public TTexture {
    TS_DECLARE_CLASS(TAnimatedTexture, TTexture)
public:
    TAnimatedTexture();
    ~TAnimatedTexture() override;

    // The animated texture of a name: the base (before '?') lower-cased, ".xml" appended unless it ends in
    // ".xml" or ".anm"; the cached one, else a new one queued for loading (waited for with loadNow). Empty when
    // no such file exists or a "mask=" option names no picture. Names from data files stay inside the asset
    // tree.
    static std::shared_ptr<TAnimatedTexture> Get(const TString& name, bool loadNow,
                                                 TAssetNameSource source = TAssetNameSource::kEngine);
    // Makes the texture for a resolved file name with options, not cached (the asset manager's factory).
    static std::shared_ptr<TAnimatedTexture> Make(const TString& resolvedName);
    // The asset manager's factories for ".xml" and ".anm".
    static void RegisterFactories(TAssetManager& manager);

    // The timeline of that name (loads first), or empty.
    std::shared_ptr<TKeyFramedAnimation> FindAnimation(const TString& name);
    std::int32_t GetFrameCount();
    // The frame's own texture, or empty for an index outside the frames or a frame that has none.
    std::shared_ptr<TTexture> GetFrameTexture(std::int32_t index);
    // {u, v, width, height} of the frame in the picture its frame texture draws from, and whether it lies turned
    // there; false when the frame has no texture.
    bool GetFrameUV(std::int32_t index, float uvRect[4], bool* rotated);
    // Below -1 and at or past the frame count: ignored. -1 shows nothing.
    void SetCurrentFrame(std::int32_t index);
    std::int32_t GetCurrentFrame() const { return mData->currentFrame; }
    // (regx, regy) of the frame; (0, 0) outside the frames.
    void GetFrameRegistration(std::int32_t index, std::int32_t* x, std::int32_t* y);
    // The frame's rectangle in the sheet; all zero outside the frames.
    TRect GetFrameRect(std::int32_t index);
    // The frame record, or null outside the frames.
    const TAnimationFrame* GetFrameInfo(std::int32_t index);
    std::shared_ptr<TTexture> GetCurrentFrameTexture() { return GetFrameTexture(mData->currentFrame); }
    // Loads now when not loaded, then the atlas it was packed into.
    void EnsureLoaded();
    TAnimatedTextureData& GetData() { return *mData; }

    // The texture atlas's side: packing frames, then taking the frame textures it registered ("name[i]").
    std::shared_ptr<TTexture> GetSheet() const { return mData->sheet; }
    TString GetBaseName() const { return StripAssetOptions(mData->assetName); }
    bool KeepsSurface() const { return mData->keepSurface; }
    void DropSheet() { mData->sheet.reset(); }
    void SetAtlas(const std::shared_ptr<TAsset>& atlas) { mData->atlas = atlas; }
    bool HoldsAtlas() const { return mData->atlas != nullptr; }
    void GetAtlasFrameTextures();

    std::shared_ptr<TAsset> FindAnyElement(const TString& selector) override;
    void Release() override;
    void Restore() override;
    bool Process() override;
    void Draw(const TDrawSpec& spec) override;
    void CopyPixels(std::int32_t x, std::int32_t y, const TRect* sourceRect,
                    const std::shared_ptr<TTexture>& destination) override;
    bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) override;
    void Unlock() override;
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;
    TString GetName() const override { return mData->assetName; }
    bool IsSlow() const override { return mData->sheet && mData->sheet->IsSlow(); }
    bool IsRenderTarget() const override { return mData->sheet && mData->sheet->IsRenderTarget(); }
    bool HasAlpha() const override { return mData->sheet ? mData->sheet->HasAlpha() : mData->hasAlpha; }
    void Clear() override;
    bool Save(const TString& fileName, float quality) override;
    bool IsRotated() const override;
    bool IsNoRotate() const override { return mData->noRotate; }
    bool GetSourceRect(float[4], bool*) const override { return false; }

private:
    bool LoadAnimationFile();
    bool ReadXml(const std::string& text);
    bool ReadAnm(const std::string& bytes);
    bool LoadSheet();
    void BuildFrameTextures();
    void TakeFrames(std::vector<TAnimationFrame> frames);
    void AddTimeline(const std::shared_ptr<TKeyFramedAnimation>& timeline);
    void MakeMainTimeline();
    // The texture a pixel call goes to: the sheet, else the current frame's texture.
    TTexture* PixelTarget() const;

    std::unique_ptr<TAnimatedTextureData> mData;
};

// The frame's transform as a matrix (rows m00 m01 0, m10 m11 0, m20 m21 1).
TMat3 FrameTransform(const TAnimationFrame& frame);
// The spec a frame is drawn with: placed by its registration point unless the spec has an anchor, and its
// transform applied before the spec's own.
TDrawSpec PlaceFrame(const TAnimationFrame& frame, const TDrawSpec& spec);

// The timeline of an animated texture by file and timeline name; empty when the texture cannot be had.
std::shared_ptr<TKeyFramedAnimation> GetTextureAnimation(const TString& fileName, const TString& timelineName,
                                                         bool loadNow);

}  // namespace TS50
