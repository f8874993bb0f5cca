#pragma once

#include <memory>

#include "core/window/window.h"

namespace TS50 {

class TTexture;

// A window that shows one texture at its top-left corner, scaled, optionally flipped or turned a quarter turn,
// and sized to the texture. Opaque unless the texture has alpha or the style asks for it: an opaque image that
// covers its dialog hides the dialogs below. Dialog scripts make it as Bitmap{...}. Main thread only.
class TImage : public TWindow {
    TS_DECLARE_CLASS_FACTORY(TImage, TWindow, TImage::Create)

public:
    // Draw flags of the styles' "hflip" and "vflip": flipped within the image's own rectangle.
    static constexpr std::int32_t kHFlip = 0x11;
    static constexpr std::int32_t kVFlip = 0x12;

    static TWindow* Create();

    // With textLike the window gets kWindowTextLike.
    explicit TImage(bool textLike);

    void Init(TWindowStyle& style) override;
    void Draw() override;

    // Stores both and sizes the window to the texture (unchanged without one).
    void SetImage(const std::shared_ptr<TTexture>& texture, float scale);
    void SetRotate(bool rotate);
    // TDrawSpec flags added to every draw.
    void SetDrawFlags(std::int32_t flags);
    // The alpha every draw is multiplied by, 0..1 (1 unless a disabled button fades its pictures).
    void SetOpacity(float opacity);
    const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
    float GetScale() const { return mScale; }
    std::int32_t GetDrawFlags() const { return mDrawFlags; }

    // The scale that fits the texture to the screen: the height's factor when it enlarges, else the width's.
    static float AutoScale(std::uint32_t textureWidth, std::uint32_t textureHeight, int screenWidth, int screenHeight);
    // The texture name with the style's options: "bg.png?alpha,mipmap,".
    static TString TextureName(const TString& image, bool alpha, bool mipmap);

private:
    void FitToTexture();

    std::shared_ptr<TTexture> mTexture;
    float mScale = 1.0f;
    float mOpacity = 1.0f;
    std::int32_t mDrawFlags = 0;
    bool mRotate = false;
};

}  // namespace TS50
