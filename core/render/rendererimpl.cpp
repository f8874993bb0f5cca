/*
 * Keeps the device-independent half of the renderer's device side: settings are recorded in
 * mPending for the platform's subclass to send, and the pixel projection is worked out from
 * mScreen and mViewport. Constructing an implementation makes it the live one, which the static
 * calls reach through gCurrent. NewRendererImpl gets its object from gFactory, so the factory has
 * to be installed first.
 */
#include "core/render/rendererimpl.h"

#include "core/base/debuglog.h"
#include "core/base/failure.h"
#include "core/render/texture.h"

namespace TS50 {

namespace {

TRendererImpl* gCurrent = nullptr;
TRendererImplFactory gFactory = nullptr;

}  // namespace

TRendererImpl::TRendererImpl() { gCurrent = this; }

TRendererImpl::~TRendererImpl() {
    // A newer implementation may have registered itself already; its pointer must survive the
    // older one's destruction.
    if (gCurrent == this) gCurrent = nullptr;
}

TRendererImpl* TRendererImpl::GetCurrent() { return gCurrent; }

void TRendererImpl::InvalidateStateCaches() {
    // A later implementation starts with clean caches anyway.
    if (gCurrent) gCurrent->InvalidateDeviceCaches();
}

// Also asks for a full-screen viewport, so a smaller one has to be set after this call.
void TRendererImpl::SetScreenSize(int width, int height) {
    mScreen = TRect(0, 0, width, height);
    SetViewport(0, 0, width, height);
}

void TRendererImpl::SetOrthoProjection(float zNear, float zFar) {
    float left = 0.0f, top = 0.0f;
    float right = static_cast<float>(mViewport.right - mViewport.left);
    float bottom = static_cast<float>(mViewport.bottom - mViewport.top);
    // Edges outside the screen are cut off, in viewport-relative pixels: with screen 0..800, a
    // viewport of -50..900 starts at left 50 and ends at right 950 - 100 = 850.
    if (mViewport.left < mScreen.left) left = static_cast<float>(mScreen.left - mViewport.left);
    if (mViewport.top < mScreen.top) top = static_cast<float>(mScreen.top - mViewport.top);
    if (mViewport.right > mScreen.right) right += static_cast<float>(mScreen.right - mViewport.right);
    if (mViewport.bottom > mScreen.bottom) bottom += static_cast<float>(mScreen.bottom - mViewport.bottom);
    TMat4 m;
    m.SetOrthographic(left + 0.5f, right + 0.5f, bottom + 0.5f, top + 0.5f, zNear, zFar);
    SetTransform(TTransformKind::kProjection, m);
}

void TRendererImpl::SetTextureAddressMode(int u, int v, int stage) {
    if (stage < 0 || stage >= TRenderStateBlock::kAddressStages) {
        DebugOut(TString::Format("SetTextureAddressMode: no texture stage %d", stage));
        return;
    }
    mPending.addressModes[stage][0] = u;
    mPending.addressModes[stage][1] = v;
}

void TRendererImpl::SetShadingTexture(const std::shared_ptr<TTexture>& texture) {
    // Null becomes the null texture, the same unset value Reset stores.
    mPending.shadingTexture = texture ? texture : TNullTexture::Instance();
}

void TRendererImpl::SetLight(std::uint32_t index, const TLight& light) {
    if (index >= mPending.lights.size()) mPending.lights.resize(index + 1);
    mPending.lights[index] = light;
}

void SetRendererImplFactory(TRendererImplFactory factory) { gFactory = factory; }

std::unique_ptr<TRendererImpl> NewRendererImpl() {
    // A program or test that draws without installing the platform's renderer: nothing sensible can follow.
    if (!gFactory) AbortMissingPart("No renderer implementation installed: call SetRendererImplFactory first.");
    return gFactory();
}

}  // namespace TS50
