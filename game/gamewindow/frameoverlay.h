#pragma once

#include <memory>

#include "core/base/rect.h"

namespace TS50 {
class TTexture;
}  // namespace TS50

namespace Brassmoor {

// The frame drawn over the whole scene: a picture whose middle is see-through. Once its pixels are known it is
// drawn as the strips around the largest fully see-through rectangle grown from its centre, so the renderer
// shades the strips only (in software the see-through middle cost as much as the rest of the frame). The pixels
// are the same: a texel of alpha zero leaves the pixel beneath as it was. Main thread only.
class FrameOverlay {
public:
    explicit FrameOverlay(std::shared_ptr<TS50::TTexture> picture) : mPicture(std::move(picture)) {}

    // Finds the see-through middle once the picture has loaded; outside the draw pass (it reads the pixels).
    void Measure();
    // Centred at (x, y), unscaled and unturned, as the whole picture would be; the whole picture until measured
    // or when its centre is not see-through. Inside a 2D block only.
    void Draw(float x, float y) const;
    // The see-through middle in texels; empty until measured and when there is none.
    const TS50::TRect& GetHole() const { return mHole; }
    bool IsMeasured() const { return mMeasured; }

private:
    std::shared_ptr<TS50::TTexture> mPicture;
    TS50::TRect mHole;
    bool mMeasured = false;
};

}  // namespace Brassmoor
