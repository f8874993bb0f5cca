/*
 * Sizes a window to its texture and draws the texture with the window's scale, opacity, flips and
 * quarter turn. Init reads the style, loads the texture and passes it to SetImage, which stores it
 * and fits the window through FitToTexture. Draw applies the same scale and turn that the fit
 * used.
 */
#include "core/window/image.h"

#include <algorithm>
#include <cmath>

#include "core/base/numbers.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/system/platform.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"

namespace TS50 {

namespace {

// The header writes these flags as plain numbers and does not include drawspec.h; the build stops
// here if the two drift apart.
static_assert(TImage::kHFlip == (TDrawSpec::kFlipX | TDrawSpec::kFlipInPlace), "hflip draw flags");
static_assert(TImage::kVFlip == (TDrawSpec::kFlipY | TDrawSpec::kFlipInPlace), "vflip draw flags");

}  // namespace

TWindow* TImage::Create() { return new TImage(true); }

TImage::TImage(bool textLike) {
    if (textLike) SetFixedFlags(kWindowTextLike);
    SetFlags(GetFlags() | kWindowOpaque);
}

void TImage::SetImage(const std::shared_ptr<TTexture>& texture, float scale) {
    mTexture = texture;
    mScale = scale;
    FitToTexture();
    InvalidateWindows();
}

void TImage::SetRotate(bool rotate) {
    // Fits only on a real change, so repeating the same value does not overwrite a size set since.
    if (rotate != mRotate) {
        mRotate = rotate;
        FitToTexture();
    }
    InvalidateWindows();
}

void TImage::SetOpacity(float opacity) {
    mOpacity = std::clamp(opacity, 0.0f, 1.0f);
    InvalidateWindows();
}

void TImage::SetDrawFlags(std::int32_t flags) {
    mDrawFlags = flags;
    InvalidateWindows();
}

void TImage::FitToTexture() {
    if (!mTexture) return;
    // Adding 0.5 before the cast rounds to the nearest pixel: 101 * 0.5 + 0.5 = 51. The limit is
    // applied while the value is still a double, as casting one too large for the integer is
    // undefined.
    const double w = static_cast<double>(mTexture->GetWidth()) * mScale + 0.5;
    const double h = static_cast<double>(mTexture->GetHeight()) * mScale + 0.5;
    const auto iw = static_cast<std::int32_t>(std::min(w, double(kWindowCoordinateLimit)));
    const auto ih = static_cast<std::int32_t>(std::min(h, double(kWindowCoordinateLimit)));
    if (mRotate) {
        SetSize(ih, iw);
    } else {
        SetSize(iw, ih);
    }
}

float TImage::AutoScale(std::uint32_t textureWidth, std::uint32_t textureHeight, int screenWidth, int screenHeight) {
    // An empty texture side gives factor 1 instead of a division by zero. An 800x600 texture gets
    // 2 on a 1600x1200 screen, from the height, and 0.5 on 400x300, from the width.
    const float sx = textureWidth ? static_cast<float>(screenWidth) / static_cast<float>(textureWidth) : 1.0f;
    const float sy = textureHeight ? static_cast<float>(screenHeight) / static_cast<float>(textureHeight) : 1.0f;
    return sy > 1.0f ? sy : sx;
}

TString TImage::TextureName(const TString& image, bool alpha, bool mipmap) {
    TString name = image;
    if (alpha) name += "?alpha,";
    if (mipmap) {
        // The question mark goes in once, before the first option: mipmap alone gives
        // "bg.png?mipmap,".
        if (!alpha) name += "?";
        name += "mipmap,";
    }
    return name;
}

void TImage::Init(TWindowStyle& style) {
    const TString image = style.GetString("image", "");
    const TString mask = style.GetString("mask", "");
    float scale = static_cast<float>(style.GetNumber("scale", 1.0));
    const bool alpha = style.GetBool("alpha", false);
    const bool mipmap = style.GetBool("mipmap", false);
    if (style.GetBool("hflip", false)) mDrawFlags |= kHFlip;
    if (style.GetBool("vflip", false)) mDrawFlags |= kVFlip;
    if (style.GetBool("rotate", false)) mRotate = true;
    if (alpha) SetFlags(GetFlags() & ~kWindowOpaque);

    const TString name = TextureName(image, alpha, mipmap);
    std::shared_ptr<TTexture> texture;
    if (image.IsNotEmpty() && mask.IsNotEmpty()) {
        texture = TTexture::GetWithMask(name, mask, TAssetNameSource::kData);
    } else if (image.IsNotEmpty()) {
        texture = TTexture::Get(name, TAssetNameSource::kData);
        if (texture && texture->HasAlpha()) SetFlags(GetFlags() & ~kWindowOpaque);
    }
    // An explicit scale other than 1 wins over autoscale.
    if (texture && scale == 1.0f && style.GetBool("autoscale", false)) {
        int width = 0, height = 0;
        if (const TPlatform* platform = GetPlatform()) {
            platform->GetDisplayState(&width, &height, nullptr, nullptr, nullptr);
        } else if (TWindowManager* manager = GetWindowManager(); manager && manager->GetScreen()) {
            width = manager->GetScreen()->GetWidth();
            height = manager->GetScreen()->GetHeight();
        }
        scale = AutoScale(texture->GetWidth(), texture->GetHeight(), width, height);
    }
    // Runs after the flips and the turn are read, since the fit depends on mRotate, and before
    // TWindow::Init, which thus starts with the window already fitted.
    SetImage(texture, scale);
    TWindow::Init(style);
}

void TImage::Draw() {
    if (!mTexture) return;
    TRenderer* renderer = TRenderer::Instance();
    TBegin2dGuard block(renderer->Begin2d());
    TDrawSpec spec(TVec2(0.0f, 0.0f), mOpacity, mScale, 0);
    spec.flags |= mDrawFlags | TDrawSpec::kAnchor;
    if (mRotate) {
        // The anchor is the bottom-left corner in unscaled texture pixels. For a 100x40 texture,
        // offsets from it run over 0..100 and -40..0; a turn taking (x, y) to (-y, x) makes them
        // 0..40 and 0..100, the swapped size that FitToTexture set.
        spec.anchor = TVec2(0.0f, static_cast<float>(mTexture->GetHeight()));
        spec.transform.Rotate(kPi / 2.0f);
    }
    mTexture->Draw(spec);
}

}  // namespace TS50
