/*
 * Finds the see-through middle of a picture once, then draws the picture without it. Measure reads
 * the pixels through a short-lived lock and leaves its result in mHole. Draw uses only mHole to
 * choose between the whole picture and the strips, so a measurement that gives up early just
 * leaves the whole picture drawn.
 */
#include "game/gamewindow/frameoverlay.h"

#include <cstdint>

#include "core/asset/asset.h"
#include "core/base/settings.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace Brassmoor {

namespace {

// Reads a locked picture's alpha; the lock is released with the view.
class AlphaView {
public:
    explicit AlphaView(TS50::TTexture& picture) : mPicture(picture) { mLocked = picture.Lock(&mPixels, &mPitch, 1); }
    ~AlphaView() {
        if (mLocked) mPicture.Unlock();
    }
    // A copy would unlock the same picture a second time.
    AlphaView(const AlphaView&) = delete;
    AlphaView& operator=(const AlphaView&) = delete;

    bool IsLocked() const { return mLocked; }
    // The pitch counts 32-bit texels, not bytes, and alpha is the top byte. Nothing is checked
    // here: ask IsLocked first and keep x and y inside the picture.
    bool Clear(int x, int y) const { return (mPixels[static_cast<std::ptrdiff_t>(y) * mPitch + x] >> 24) == 0; }
    bool RowClear(int y, int left, int right) const {
        for (int x = left; x < right; ++x)
            if (!Clear(x, y)) return false;
        return true;
    }
    bool ColumnClear(int x, int top, int bottom) const {
        for (int y = top; y < bottom; ++y)
            if (!Clear(x, y)) return false;
        return true;
    }

private:
    TS50::TTexture& mPicture;
    std::uint32_t* mPixels = nullptr;
    std::int32_t mPitch = 0;
    bool mLocked = false;
};

}  // namespace

void FrameOverlay::Measure() {
    if (mMeasured || !mPicture) return;
    const std::int32_t state = mPicture->GetLoadState();
    // Returns with mMeasured still false, so a later call tries again; past this point one attempt
    // settles it, even a failed one.
    if (state == TS50::kAssetNotLoaded) return;
    mMeasured = true;
    const int width = static_cast<int>(mPicture->GetWidth()), height = static_cast<int>(mPicture->GetHeight());
    // A picture inside a shared page (not its own storage) would need its page's coordinates: drawn whole.
    float uv[4];
    bool turned = false;
    if (state != TS50::kAssetLoaded || width <= 0 || height <= 0 || mPicture->GetSourceRect(uv, &turned)) return;
    const AlphaView alpha(*mPicture);
    if (!alpha.IsLocked() || !alpha.Clear(width / 2, height / 2)) return;
    // Grown a row or column at a time on each side while the new one is see-through all along.
    int left = width / 2, top = height / 2, right = left + 1, bottom = top + 1;
    // Every texel inside the half-open rectangle stays clear, since each side is tested against
    // the edges already moved in this pass. In an 8 by 6 picture clear over x 2 to 5 and y 1 to 4,
    // it starts at (4, 3, 5, 4), becomes (3, 2, 6, 5), then (2, 1, 6, 5), and a third pass adds
    // nothing.
    for (bool grew = true; grew;) {
        grew = false;
        if (top > 0 && alpha.RowClear(top - 1, left, right)) grew = (--top, true);
        if (bottom < height && alpha.RowClear(bottom, left, right)) grew = (++bottom, true);
        if (left > 0 && alpha.ColumnClear(left - 1, top, bottom)) grew = (--left, true);
        if (right < width && alpha.ColumnClear(right, top, bottom)) grew = (++right, true);
    }
    mHole = TS50::TRect(left, top, right, bottom);
}

void FrameOverlay::Draw(float x, float y) const {
    if (!mPicture) return;
    if (mHole.right <= mHole.left || mHole.bottom <= mHole.top) {
        mPicture->DrawSprite(x, y, 1.0f, 1.0f, 0.0f, 0);
        return;
    }
    if (!TS50::GetRendererData() || !TS50::TRenderer::Instance()->Is2d()) return;
    const int width = static_cast<int>(mPicture->GetWidth()), height = static_cast<int>(mPicture->GetHeight());
    // Where the whole picture's top left corner would be.
    const float x0 = x - static_cast<float>(width) * 0.5f, y0 = y - static_cast<float>(height) * 0.5f;
    // The strips don't overlap, so no texel is blended twice.
    const TS50::TRect strips[4] = {
        {0, 0, width, mHole.top},
        {0, mHole.top, mHole.left, mHole.bottom},
        {mHole.right, mHole.top, width, mHole.bottom},
        {0, mHole.bottom, width, height},
    };
    const bool fixedBlend = TS50::GetSettingBool("fixdrawsprite");
    for (const TS50::TRect& strip : strips) {
        // A hole that reaches the picture's edge leaves no strip on that side.
        if (strip.right <= strip.left || strip.bottom <= strip.top) continue;
        // An 8 by 6 picture centred at (512, 384) has its corner at (508, 381); with the hole (2,
        // 1, 6, 5) its right strip goes to (514, 382).
        TS50::TDrawSpec spec(TS50::TVec2(x0 + static_cast<float>(strip.left), y0 + static_cast<float>(strip.top)), 1.0f,
                             1.0f, TS50::TDrawSpec::kSourceRect | TS50::TDrawSpec::kAnchor);
        spec.sourceLeft = strip.left;
        spec.sourceTop = strip.top;
        spec.sourceRight = strip.right;
        spec.sourceBottom = strip.bottom;
        if (fixedBlend) spec.blendMode = 0;
        mPicture->Draw(spec);
    }
}

}  // namespace Brassmoor
