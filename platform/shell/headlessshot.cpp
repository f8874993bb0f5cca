/*
 * Counts frame time until the configured delay has passed, then takes one screenshot over two
 * calls of Step. The first call hands the renderer a texture to fill; a later one finds that the
 * renderer has let go of it, saves it and finishes. The shot keeps its own reference to the
 * texture, so the picture outlives the renderer's.
 */
#include "platform/shell/headlessshot.h"

#include <cstdio>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/system/platform.h"

namespace TS50 {

std::unique_ptr<THeadlessShot> THeadlessShot::FromSettings() {
    if (GetSetting("headlessscreenshot", "0").ToInt() != 1) return nullptr;
    std::unique_ptr<THeadlessShot> shot(new THeadlessShot());
    const float seconds = GetSetting("headlessseconds", "3").ToFloat();
    // Zero, negative or non-numeric text that reads as 0 keeps the default delay.
    if (seconds > 0.0f) shot->mSeconds = seconds;
    shot->mUntilClosed = GetSetting("headlessuntilclosed", "0").ToInt() != 0;
    return shot;
}

THeadlessShot::~THeadlessShot() = default;

void THeadlessShot::Step(float elapsedSeconds, int width, int height) {
    if (mDone) return;
    mElapsed += elapsedSeconds;
    TRenderer* renderer = TRenderer::Instance();
    if (mCapture && !renderer->GetCaptureTexture()) {
        // The capture was served at the end of the last frame.
        if (mCapture->Save(kFileName, 1.0f)) {
            const TString path = GetSetting("userdata") + "/screenshot.png";
            std::printf("Screenshot saved to %s\n", path.CStr());
            DebugOut(TString::Format("Screenshot saved to %s", path));
        } else {
            DebugOut("The screenshot could not be saved.");
        }
        // A failed save finishes too, so an unattended run still ends.
        Finish();
    } else if (!mCapture && mElapsed >= mSeconds) {
        mCapture = TTexture::Create(width, height, false, 0);
        if (!mCapture) {
            Finish();
            return;
        }
        renderer->SetCaptureTexture(mCapture);
    }
}

void THeadlessShot::Finish() {
    mDone = true;
    mCapture.reset();
    // With mUntilClosed set only the capture ends; mDone makes later Step calls return at once.
    if (mUntilClosed) return;
    if (TPlatform* platform = GetPlatform()) platform->RequestClose();
}

}  // namespace TS50
