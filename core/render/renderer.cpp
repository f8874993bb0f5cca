/*
 * Runs the drawing of a frame on top of a platform implementation. Drawing happens between
 * BeginDraw and EndDraw or between BeginRenderTarget and EndRenderTarget, which hold the renderer
 * lock throughout, and inside a 2d or 3d block. A draw goes through the passes of the current
 * effect; each binds its texture and hands its vertices to the draw cache or lets the effect draw
 * them. The cache holds vertices back to batch them, so state they depend on must not change
 * before a Flush. TRendererData holds the shared state, including flags that let Begin2d skip work
 * already done.
 */
#include "core/render/renderer.h"

#include <algorithm>
#include <atomic>

#include "core/asset/loader.h"
#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/render/animatedtexture.h"
#include "core/render/drawcache.h"
#include "core/render/drawwatch.h"
#include "core/render/effect.h"
#include "core/render/rendererimpl.h"
#include "core/render/surfacetexture.h"
#include "core/render/texture.h"
#include "core/render/texturetracker.h"

namespace TS50 {

namespace {

TRenderer* gRenderer = nullptr;
// Goes up both when a renderer is created and when it is destroyed, so a remembered value that
// differs belongs to an earlier device.
std::atomic<std::uint32_t> gDeviceGeneration{0};
TRendererData* gRendererData = nullptr;
// Engine time of the last averaging in UpdateFrameStatistics. It is not part of TRendererData, so
// it carries over to a new renderer.
std::uint32_t gLastRecompute = 0;
TOverlayLabelMaker gOverlayLabelMaker = nullptr;

TMat4 Identity() { return TMat4(); }

}  // namespace

void SetOverlayLabelMaker(TOverlayLabelMaker maker) { gOverlayLabelMaker = maker; }

TRendererData* GetRendererData() { return gRendererData; }

TMutex* GetRendererLock() {
    // Null while no renderer data exists; callers must allow for that.
    TRendererData* data = GetRendererData();
    return data ? &data->GetLock() : nullptr;
}

TRendererLockScope::TRendererLockScope() : mLock(GetRendererLock()) {
    // Forgetting a lock that was not obtained keeps the destructor from releasing it.
    if (mLock && !mLock->Lock(-1)) mLock = nullptr;
}

TRendererLockScope::~TRendererLockScope() {
    if (mLock) mLock->Unlock();
}

TRendererData::TRendererData() {
    sceneState.ambient = TColor();
    sceneState.material = TMaterial();
    sceneState.Reset();
    gRendererData = this;
}

TRendererData::~TRendererData() {
    overlayLabel.reset();
    delete drawCache;
    drawCache = nullptr;
    // Cleared last, so GetRendererData and GetRendererLock still work while the label and the
    // cache are being destroyed. The test leaves the pointer alone if another object has taken it
    // over.
    if (gRendererData == this) gRendererData = nullptr;
}

// Resolves a texture to what can be drawn and flushes only when the page behind it changes.
// lastTexture is the resolved texture, boundTexture the page: two pictures of one atlas page
// differ in the first but share the second, so their vertices stay in one batch. A slow texture is
// treated as none. The reference returned is to lastTexture itself and changes with the next call.
const std::shared_ptr<TTexture>& TRendererData::BindTexture(const std::shared_ptr<TTexture>& texture) {
    // The common draw binds what the one before it bound: nothing to resolve, and no count touched.
    const bool slow = texture && texture->IsSlow();
    // For an animation, lastTexture holds the frame and not the animation, so the test fails and
    // the current frame is looked up at each draw.
    if ((slow ? nullptr : texture.get()) == lastTexture.get()) return lastTexture;
    std::shared_ptr<TTexture> t = slow ? nullptr : texture;
    auto* proxy = t ? CheckedCast<TProxyTexture>(t.get()) : nullptr;
    // An animation draws as its current frame, which is a rectangle of a page like any atlas member.
    if (t && !proxy) {
        if (auto* animated = CheckedCast<TAnimatedTexture>(t.get())) {
            t = animated->GetCurrentFrameTexture();
            proxy = t ? CheckedCast<TProxyTexture>(t.get()) : nullptr;
            // A frame that is no page rectangle is dropped, and the draw goes on without a
            // texture.
            if (!proxy) t.reset();
        }
    }
    if (!proxy) {
        if (drawCache) drawCache->Flush();
        boundTexture = t;
    } else {
        std::shared_ptr<TTexture> page = proxy->GetTarget();
        if (page != boundTexture) {
            if (drawCache) drawCache->Flush();
            boundTexture = page;
        }
    }
    // Moved only now, because proxy points into the object that t keeps alive.
    lastTexture = std::move(t);
    return lastTexture;
}

std::uint32_t TRenderer::GetDeviceGeneration() { return gDeviceGeneration.load(); }

void TRenderer::AdvanceDeviceGeneration() { gDeviceGeneration.fetch_add(1); }

TRenderer* TRenderer::Instance() {
    if (!gRenderer) gRenderer = new TRenderer();
    return gRenderer;
}

// Calling it with no renderer does nothing. The next Instance call makes a new one.
void TRenderer::DestroyInstance() {
    delete gRenderer;
    gRenderer = nullptr;
}

TRenderer::TRenderer() : mData(new TRendererData()) {
    // Visible before construction ends, so that nothing the platform's start-up reaches makes a second one.
    gRenderer = this;
    mImpl = NewRendererImpl();
    // The cache is given the implementation's pointer, so the implementation must exist first.
    mData->drawCache = new TDrawCache(mData, mImpl.get());
    mData->effect2d = T2dEffect::Create();
    // A thread waiting for a load lets go of the renderer lock, so the loader can create textures meanwhile.
    TLoader::SetRendererLock(&mData->lock);
    AdvanceDeviceGeneration();
}

TRenderer::~TRenderer() {
    TTextureTracker::Instance()->Reset();
    // The lock is a member of mData, so the loader must let go of it before mData is deleted.
    TLoader::SetRendererLock(nullptr);
    mImpl.reset();
    delete mData;
    mData = nullptr;
    if (gRenderer == this) gRenderer = nullptr;
    AdvanceDeviceGeneration();
}

void TRenderer::Flush() {
    if (mData->drawCache) mData->drawCache->Flush();
}

// On success the renderer lock stays held until EndDraw. On failure it is released here, so
// EndDraw must not follow.
bool TRenderer::BeginDraw() {
    mData->lock.Lock(-1);
    TTextureTracker::Instance()->BeginFrame();
    mData->inDraw = mImpl->BeginDraw();
    if (!mData->inDraw) {
        mData->lock.Unlock();
        return false;
    }
    // Loaded textures reach the device before their first draw, a band at a time, without making any one frame
    // long.
    TSurfaceTexture::UploadQueued(TSurfaceTexture::kUploadBytesPerFrame);
    return true;
}

void TRenderer::UpdateFrameStatistics() {
    TRendererData& d = *mData;
    const std::uint32_t now = GetEngineTime();
    // The slot before ringPosition holds the previous frame's time; adding kRingSize - 1 instead
    // of subtracting one keeps the index from going below zero. At position 0 it reads slot 59.
    d.frameTime = now - d.timeRing[(d.ringPosition + TRendererData::kRingSize - 1) % TRendererData::kRingSize];
    d.timeRing[d.ringPosition] = now;
    d.thrashRing[d.ringPosition] = static_cast<std::uint32_t>(TTextureTracker::Instance()->GetFrameBytes());
    d.ringPosition = (d.ringPosition + 1) % TRendererData::kRingSize;
    // The rest runs once per turn of the ring, when its slots have all been rewritten.
    if (d.ringPosition != 0) return;
    // Slots 0..59 span 59 frame intervals.
    const std::uint32_t span = now - d.timeRing[0];
    // 59 intervals in milliseconds: a span of 1180 gives 59000 / 1180 = 50 frames per second. A
    // span of zero keeps the old figure.
    if (span != 0) d.framesPerSecond = 59000.0f / static_cast<float>(span);
    // The averages wait for more than a second. At 100 frames per second a turn takes about 600
    // ms, so they are renewed every second turn. The unsigned difference stays right when the
    // clock wraps.
    if (now - gLastRecompute <= 1000) return;
    std::uint64_t sum = 0;
    std::uint32_t maximum = 0;
    for (std::uint32_t bytes : d.thrashRing) {
        sum += bytes;
        maximum = std::max(maximum, bytes);
    }
    d.averageThrash = static_cast<float>(sum / 60.0);
    d.maximumThrash = maximum;
    gLastRecompute = now;
    if (d.statisticsLineOn) {
        d.statisticsLine = TString::Format(
            "fps: %5.2f | avg thrash: %9.1fkB  max thrash: %dkB @ virtual VRAM capacity %dMb", d.framesPerSecond,
            d.averageThrash / 1024.0f, static_cast<std::int32_t>(d.maximumThrash >> 10),
            GetSetting("virtualvram").ToInt() / 1048576);
    }
}

void TRenderer::DrawOverlay() {
    TRendererData& d = *mData;
    d.overlayText = TString::Format(
        "Tessary Version %d.%d.%d.%d %s<br>%4.1f FPS<tab pos='75'>%dms<tab pos='140'>Sprites: %d<br>Mem: "
        "%dkB<tab pos='140'>AvgTexThrash: %dkB<br>MaxMem: %dkB<tab pos='140'>MaxTexThrash: %dkB<br>",
        5, 0, 9, 0, GetSettingBool("cheatmode") ? "CHEAT" : "", d.framesPerSecond,
        static_cast<std::int32_t>(d.frameTime), GetSetting("current_sprite_count").ToInt(), GetLogStatA() / 1024,
        static_cast<std::int32_t>(d.averageThrash / 1024.0f), GetLogStatB() / 1024,
        static_cast<std::int32_t>(d.maximumThrash >> 10));
    // Made on first use. Without a maker the box is filled but no text appears.
    if (!d.overlayLabel && gOverlayLabelMaker) d.overlayLabel = gOverlayLabelMaker();
    // False when a 2d or 3d block was left open; that block is not ours to end.
    const bool began = Begin2d();
    FillRect(TRect(0, 0, 320, 64), TColor(0.0f, 0.0f, 0.0f, 0.0f), nullptr);
    if (d.overlayLabel) d.overlayLabel->Draw(d.overlayText);
    if (began) End2d();
}

// Closes a frame that BeginDraw opened, and releases the lock taken there. The overlay comes after
// the statistics it shows and while inDraw is still set, because Begin2d refuses to work outside a
// frame.
void TRenderer::EndDraw(std::int32_t flag) {
    Flush();
    UpdateFrameStatistics();
    if (mData->overlayOn) {
        DrawOverlay();
        Flush();
    }
    // The capture request is dropped only once the implementation answers true, so otherwise it
    // stays for a later frame.
    if (mImpl->EndDraw(flag, mData->captureTexture)) mData->captureTexture.reset();
    mData->inDraw = false;
    mData->lock.Unlock();
}

// Targets do not nest, and none can be opened inside a frame. On success the lock is held until
// EndRenderTarget.
bool TRenderer::BeginRenderTarget(const std::shared_ptr<TTexture>& target) {
    Flush();
    if (mData->inDraw || mData->inTarget) return false;
    mData->lock.Lock(-1);
    // Raised before the call, so that code reached from the implementation already sees a target
    // being drawn to; the result then replaces it.
    mData->inTarget = true;
    mData->inTarget = mImpl->BeginRenderTarget(target);
    mData->inDraw = mData->inTarget;
    if (!mData->inTarget) {
        // Refused: no depth buffer of the target to clear, and the screen's must stay as it is.
        mData->lock.Unlock();
        return false;
    }
    // EndRenderTarget pops this viewport, so it is pushed only once the target has been accepted.
    PushViewport(
        TRect(0, 0, static_cast<std::int32_t>(target->GetWidth()), static_cast<std::int32_t>(target->GetHeight())));
    ClearZBuffer(1.0f);
    return true;
}

void TRenderer::EndRenderTarget() {
    if (!mData->inTarget) {
        DebugOut("EndRenderTarget called outside of a BeginRenderTarget block");
        return;
    }
    // Batched vertices belong to the target and must go out while it is still the one drawn to.
    Flush();
    mImpl->EndRenderTarget();
    PopViewport();
    mData->inTarget = false;
    mData->inDraw = false;
    mData->lock.Unlock();
}

bool TRenderer::IsDrawing() const { return mData->inDraw || mData->inTarget; }
bool TRenderer::IsRenderingToBackBuffer() const { return !mData->inTarget; }
bool TRenderer::Is2d() const { return mData->in2d; }
bool TRenderer::Is3d() const { return mData->in3d; }

void TRenderer::SetCaptureTexture(const std::shared_ptr<TTexture>& texture) {
    if (!texture) {
        mData->captureTexture.reset();
        return;
    }
    // The root window covers the screen.
    const TRect& screen = mImpl->GetScreen();
    // A texture of another size is ignored, and a capture texture set earlier stays in place.
    if (texture->GetWidth() != static_cast<std::uint32_t>(screen.right - screen.left) ||
        texture->GetHeight() != static_cast<std::uint32_t>(screen.bottom - screen.top))
        return;
    mData->captureTexture = texture;
}

std::shared_ptr<TTexture> TRenderer::GetCaptureTexture() const { return mData->captureTexture; }

// Opens a 2d block and brings effect, matrices, device states and projection to their 2d values,
// skipping those whose flags say they are still in force. Answers false if a block is open,
// nothing is being drawn or the implementation refuses; End2d must then not be called.
bool TRenderer::Begin2d() {
    TRendererData& d = *mData;
    if (d.in2d) {
        DebugOut("Begin2d called when already in Begin2d state");
        return false;
    }
    if (d.in3d) {
        DebugOut("Begin2d called when already in Begin3d state");
        return false;
    }
    if (!IsDrawing()) {
        DebugOut("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
        return false;
    }
    // Has to precede the setting of in2d, since SetEffect does nothing inside a 2d block.
    SetEffect(d.effect2d);
    T2dEffect& e = *d.effect2d;
    // The effect is shared by all 2d blocks, so changes made to it in an earlier one are undone
    // here.
    e.SetColorWrite(true);
    e.SetAlphaWrite(true);
    e.SetAddressModes(0, 0);
    e.SetBlendMode(kBlendNormal);
    e.SetTextureFilter(1);
    e.SetDepthTest(false);
    e.SetDepthWrite(false);
    e.SetCullMode(1);
    if (!d.viewIsIdentity) {
        SetViewMatrix(Identity());
        // Raised after the call, because SetViewMatrix lowers it for whatever matrix it is given.
        d.viewIsIdentity = true;
    }
    if (!d.worldIsIdentity) {
        SetWorldMatrix(Identity());
        d.worldIsIdentity = true;
    }
    // Stays set after End2d, so 2d blocks in a row set the device states once. Begin3d clears it.
    if (!d.implementationIn2d) d.implementationIn2d = mImpl->Begin2dStates();
    d.in2d = d.implementationIn2d;
    if (!d.projectionIs2d) {
        SetOrthoProjection(0.0f, 1.0f);
        d.projectionIs2d = true;
    }
    return d.in2d;
}

void TRenderer::End2d() {
    TRendererData& d = *mData;
    if (!d.in2d) {
        DebugOut("End2d called when not in Begin2d state");
        return;
    }
    if (!IsDrawing()) DebugOut("ERROR: Calling End2d after EndDraw or EndRenderTarget!");
    // Only needed if the block changed the matrix. The setter leaves the flag down, so the next
    // Begin2d sets the identity once more.
    if (!d.viewIsIdentity) SetViewMatrix(Identity());
    if (!d.worldIsIdentity) SetWorldMatrix(Identity());
    d.in2d = false;
}

bool TRenderer::Begin3d() {
    TRendererData& d = *mData;
    if (d.in2d) {
        DebugOut("Begin3d called when already in Begin2d state");
        return false;
    }
    if (d.in3d) {
        DebugOut("Begin3d called when already in Begin3d state");
        return false;
    }
    if (!IsDrawing()) {
        DebugOut("ERROR: Calling Begin3d outside of a BeginDraw or BeginRenderTarget block!");
        return false;
    }
    // Makes the next Begin2d set the 2d states again, even if Begin3dStates fails below.
    d.implementationIn2d = false;
    SetViewMatrix(Identity());
    SetWorldMatrix(Identity());
    SetProjectionMatrix(Identity());
    d.in3d = mImpl->Begin3dStates();
    return d.in3d;
}

// The projection is left as it is. projectionIs2d has been down since Begin3d, so the next Begin2d
// replaces it.
void TRenderer::End3d() {
    TRendererData& d = *mData;
    if (!d.in3d) {
        DebugOut("End3d called when not in Begin3d state");
        return;
    }
    if (!IsDrawing()) DebugOut("Calling End3d after EndDraw or EndRenderTarget!");
    SetWorldMatrix(Identity());
    SetViewMatrix(Identity());
    d.in3d = false;
}

// The batched vertices were handed over under the old matrix, so they are drawn before it changes.
// The other two matrix setters follow the same order.
void TRenderer::SetWorldMatrix(const TMat4& m) {
    Flush();
    mData->worldIsIdentity = false;
    mImpl->SetTransform(TTransformKind::kWorld, m);
}

void TRenderer::SetViewMatrix(const TMat4& m) {
    Flush();
    mData->viewIsIdentity = false;
    mImpl->SetTransform(TTransformKind::kView, m);
}

void TRenderer::SetProjectionMatrix(const TMat4& m) {
    Flush();
    mData->projectionIs2d = false;
    mImpl->SetTransform(TTransformKind::kProjection, m);
}

void TRenderer::GetWorldMatrix(TMat4& m) const { mImpl->GetTransform(TTransformKind::kWorld, m); }
void TRenderer::GetViewMatrix(TMat4& m) const { mImpl->GetTransform(TTransformKind::kView, m); }
void TRenderer::GetProjectionMatrix(TMat4& m) const { mImpl->GetTransform(TTransformKind::kProjection, m); }

TMat4 TRenderer::WorldMatrix() const {
    TMat4 m;
    GetWorldMatrix(m);
    return m;
}

TMat4 TRenderer::ViewMatrix() const {
    TMat4 m;
    GetViewMatrix(m);
    return m;
}

TMat4 TRenderer::ProjectionMatrix() const {
    TMat4 m;
    GetProjectionMatrix(m);
    return m;
}

void TRenderer::SetOrthoProjection(float zNear, float zFar) {
    Flush();
    // Begin2d raises this again after its own call; with any other depth range the projection is
    // not the one 2d drawing expects.
    mData->projectionIs2d = false;
    mImpl->SetOrthoProjection(zNear, zFar);
}

void TRenderer::SetPerspectiveProjection(float zNear, float zFar, float fovY, float aspect) {
    Flush();
    mData->projectionIs2d = false;
    const TRect v = GetViewport();
    // An aspect of zero asks for that of the viewport: 800 by 600 gives about 1.33. A viewport
    // without height leaves it at zero.
    if (aspect == 0.0f && v.bottom != v.top)
        aspect = static_cast<float>(v.right - v.left) / static_cast<float>(v.bottom - v.top);
    const int sw = mData->screenWidth, sh = mData->screenHeight;
    TMat4 projection;
    if (v.left >= 0 && v.top >= 0 && v.right <= sw && v.bottom <= sh) {
        projection.SetPerspective(zNear, zFar, fovY, aspect);
    } else {
        TVec2 shift(0.0f, 0.0f);
        const float w = static_cast<float>(v.right - v.left), h = static_cast<float>(v.bottom - v.top);
        // The shift is the overhang as a share of the viewport's size. From -100 to 300 it is -100
        // / 400 = -0.25; from 600 to 1000 on a screen 800 wide it is 200 / 400 = 0.5. If both
        // sides hang over, the right or bottom one wins.
        if (v.left < 0 && w != 0.0f) shift.x = v.left / w;
        if (v.top < 0 && h != 0.0f) shift.y = v.top / h;
        if (v.right > sw && w != 0.0f) shift.x = (v.right - sw) / w;
        if (v.bottom > sh && h != 0.0f) shift.y = (v.bottom - sh) / h;
        projection.SetPerspectiveShifted(zNear, zFar, fovY, aspect, shift);
    }
    mImpl->SetTransform(TTransformKind::kProjection, projection);
}

void TRenderer::ClearZBuffer(float depth) {
    Flush();
    mImpl->ClearZBuffer(depth);
}

void TRenderer::SetEffect(const std::shared_ptr<TEffect>& effect) {
    // A 2d block keeps the effect that Begin2d chose; requests made inside it are dropped without
    // a message.
    if (mData->in2d) return;
    if (effect != mData->effect) Flush();
    mData->effect = effect;
}

std::shared_ptr<T2dEffect> TRenderer::Get2dEffect() const { return mData->effect2d; }

void TRenderer::SetAmbientColor(const TColor& color) {
    if (color == mData->sceneState.ambient) return;
    Flush();
    mData->sceneState.ambient = color;
    mImpl->SetAmbientColor(color);
}

TColor TRenderer::GetAmbientColor() const { return mData->sceneState.ambient; }

// A null light stores a disabled one instead of removing the entry, so the other lights keep their
// indices. The light is only recorded in sceneState; no implementation call is made here.
void TRenderer::SetLight(std::uint32_t index, const TLight* light) {
    TLight stored;
    if (light)
        stored = *light;
    else
        stored.enabled = false;
    std::vector<TLight>& lights = mData->sceneState.lights;
    // An equal light returns before the flush, so setting the same lights for each object does not
    // break up batches.
    if (index < lights.size() && lights[index] == stored) return;
    if (index >= lights.size()) lights.resize(index + 1);
    Flush();
    lights[index] = stored;
}

// The new rectangle replaces the one in force and is not cut to it; callers who want nested
// clipping must intersect first.
void TRenderer::PushClipRect(const TRect& r) {
    Flush();
    // The bottom entry is the whole screen, so that popping the last pushed rectangle ends the clipping.
    if (mData->clipStack.empty()) mData->clipStack.push_back(mImpl->GetScreen());
    mData->clipStack.push_back(r);
    mImpl->SetClipRect(r);
}

void TRenderer::PopClipRect() {
    // The bottom entry stays, so one pop too many has no effect.
    if (mData->clipStack.size() < 2) return;
    Flush();
    mData->clipStack.pop_back();
    mImpl->SetClipRect(mData->clipStack.back());
}

TRect TRenderer::GetClipRect() const { return mData->clipStack.empty() ? TRect() : mData->clipStack.back(); }

// Replaces the top of the stack instead of adding to it. Only a changed rectangle causes a flush
// and invalidates the 2d projection, but the implementation is told each time.
void TRenderer::SetViewport(const TRect& r) {
    std::vector<TRect>& stack = mData->viewportStack;
    if (stack.empty()) {
        stack.push_back(r);
        mData->projectionIs2d = false;
        Flush();
    } else if (stack.back() != r) {
        mData->projectionIs2d = false;
        Flush();
        stack.back() = r;
    }
    mImpl->SetViewport(r.left, r.top, r.right, r.bottom);
}

void TRenderer::PushViewport(const TRect& r) {
    std::vector<TRect>& stack = mData->viewportStack;
    // Keep the viewport in force before the first push as the bottom entry, so popping returns to it.
    if (stack.empty()) stack.push_back(mImpl->GetViewport());
    // Pushes a copy of the viewport in force, which SetViewport then compares with r and
    // overwrites. From an empty stack with viewport V, the stack goes from [V, V] to [V, r].
    stack.push_back(mImpl->GetViewport());
    SetViewport(r);
}

void TRenderer::PopViewport() {
    std::vector<TRect>& stack = mData->viewportStack;
    if (stack.size() < 2) return;
    // SetViewport overwrites the top entry, so [V, r] becomes [V, V] and the pop leaves [V]. The
    // reference into the stack stays valid because a stack that is not empty does not grow there.
    SetViewport(stack[stack.size() - 2]);
    stack.pop_back();
}

TRect TRenderer::GetViewport() const { return mImpl->GetViewport(); }

// Draws the vertices once for the current effect and once for each of its parents. Outside a 2d or
// 3d block, or without an effect, it only logs.
void TRenderer::DrawPasses(int primitive, const TVertexSet& vertices, const std::uint16_t* indices, std::int32_t count,
                           const char* outsideMessage) {
    TRendererData& d = *mData;
    if (!d.in3d && !d.in2d) {
        DebugOut(outsideMessage);
        return;
    }
    if (!d.effect) {
        DebugOut("DrawVertices called with no current effect");
        return;
    }
    // The last pass of a chain leaves its vertices batched under its own settings; the first pass is about to
    // replace them, so those vertices go out first.
    const bool changed = d.effect->ConsumeChanged();
    const bool chain = d.effect->GetParent() != nullptr;
    if (changed || chain) Flush();
    // A lone effect, the common draw, is kept by the renderer through its one pass, and the draw touches no count;
    // a chain, or any draw a watcher sees, is held here pass by pass.
    if (!chain && !GetDrawWatcher()) {
        DrawPass(*d.effect, primitive, vertices, indices, count);
        return;
    }
    for (std::shared_ptr<TEffect> e = d.effect; e;) {
        DrawPass(*e, primitive, vertices, indices, count);
        e = e->GetParent();
        // Each pass must be drawn under its own settings. For an effect A with parent B the order
        // is flush, A, flush, B, and B's vertices stay in the cache.
        if (e) Flush();
    }
}

void TRenderer::DrawPass(TEffect& e, int primitive, const TVertexSet& vertices, const std::uint16_t* indices,
                         std::int32_t count) {
    TRendererData& d = *mData;
    // A reference to lastTexture, which a nested draw would change; that is why the watcher branch
    // takes a copy.
    const std::shared_ptr<TTexture>& bound = d.BindTexture(e.GetTexture());
    if (TDrawWatcher* watcher = GetDrawWatcher()) {
        // The watcher may draw; the pass keeps the texture it bound.
        const std::shared_ptr<TTexture> kept = bound;
        TDrawNote note;
        note.effect = &e;
        note.texture = kept.get();
        note.primitive = primitive;
        note.vertices = &vertices;
        note.indices = indices;
        note.indexCount = count;
        note.clip = GetClipRect();
        note.toTexture = d.inTarget;
        watcher->OnDraw(note);
        mImpl->SetTexture(kept);
    } else {
        mImpl->SetTexture(bound);
    }
    // True means that the effect has set its states and the cache may batch the vertices;
    // otherwise the effect draws them itself.
    if (e.Apply(*mImpl, d)) {
        if (indices)
            d.drawCache->AddIndexedVertices(primitive, vertices, indices, count);
        else
            d.drawCache->AddVertices(primitive, vertices);
    } else {
        e.DrawGeometry(d, primitive, vertices, indices, count);
    }
}

void TRenderer::DrawVertices(int primitive, const TVertexSet& vertices) {
    DrawPasses(primitive, vertices, nullptr, 0, "DrawVertices called when not in Begin2d or Begin3d state");
}

void TRenderer::DrawIndexedVertices(int primitive, const TVertexSet& vertices, const std::uint16_t* indices,
                                    std::int32_t indexCount) {
    if (!indices) return;
    DrawPasses(primitive, vertices, indices, indexCount,
               "DrawIndexedVertices called when not in Begin2d or Begin3d state");
}

// Fills a rectangle of the screen, of a render target or of a texture's pixels. Without a target,
// the rectangle is relative to the current viewport and is clipped to it.
void TRenderer::FillRect(const TRect& rect, const TColor& color, const std::shared_ptr<TTexture>& target) {
    Flush();
    TRect r = rect;
    if (target && target->IsRenderTarget()) {
        const TRect whole(0, 0, static_cast<std::int32_t>(target->GetWidth()),
                          static_cast<std::int32_t>(target->GetHeight()));
        PushViewport(whole);
        PushClipRect(whole);
        if (BeginRenderTarget(target)) {
            // With the target open, a null target means the surface being drawn to. If a frame is
            // already open, BeginRenderTarget refuses and nothing is filled.
            FillRect(rect, color, nullptr);
            EndRenderTarget();
        } else {
            DebugOut("Attempt to draw to a render target texture with FillRect, and BeginRenderTarget() failed");
        }
        PopClipRect();
        PopViewport();
        return;
    }
    std::int32_t width, height;
    if (target) {
        width = static_cast<std::int32_t>(target->GetWidth());
        height = static_cast<std::int32_t>(target->GetHeight());
    } else {
        const TRect v = GetViewport();
        // With the viewport (100, 50, 300, 250), a request of (-10, 0, 50, 20) moves to (90, 50,
        // 150, 70) and is cut to (100, 50, 150, 70).
        r = TRect(r.left + v.left, r.top + v.top, r.right + v.left, r.bottom + v.top);
        r.Intersect(r, v);
        const TRect& screen = mImpl->GetScreen();
        width = screen.right - screen.left;
        height = screen.bottom - screen.top;
    }
    // Clip to the target on every side.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (target)
        FillTexture(r, color, *target);
    else
        FillScreen(r, color);
    // Makes the next Begin2d set its projection again.
    mData->projectionIs2d = false;
}

// Writes straight into the locked pixels. The rectangle must already be clipped to the texture, as
// FillRect does; a failed lock fills nothing.
void TRenderer::FillTexture(const TRect& r, const TColor& color, TTexture& target) {
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    const std::uint32_t packed = TColor32::FromColor(color).value;
    if (!target.Lock(&pixels, &pitch, 0) || !pixels) return;
    // pixels points to 32-bit values, so pitch counts pixels here, not bytes.
    for (int y = r.top; y < r.bottom; ++y) std::fill(pixels + y * pitch + r.left, pixels + y * pitch + r.right, packed);
    target.Unlock();
}

// Works in any state: it opens a frame of its own if none is open and steps out of a 3d block for
// the fill.
void TRenderer::FillScreen(const TRect& r, const TColor& color) {
    const bool openedFrame = !IsDrawing();
    if (openedFrame && !BeginDraw()) return;
    const bool was2d = Is2d(), was3d = Is3d();
    // Saved before End3d, which resets view and world, and before Begin2d, which may replace the
    // projection. They go back only after Begin3d, which sets all three to the identity.
    TMat4 view, world, projection;
    GetViewMatrix(view);
    GetWorldMatrix(world);
    GetProjectionMatrix(projection);
    if (was3d) End3d();
    if (!was2d) Begin2d();
    mImpl->FillRect(r.left, r.top, r.right, r.bottom, color);
    if (!was2d) End2d();
    if (was3d) {
        Begin3d();
        SetViewMatrix(view);
        SetWorldMatrix(world);
        SetProjectionMatrix(projection);
    }
    if (openedFrame) EndDraw(1);
}

// Only initcache ends here. The other keys reach the implementation too, even when their value is
// also kept; width and height are the screen size that SetPerspectiveProjection compares the
// viewport with.
void TRenderer::SetOption(const TString& key, const TString& value) {
    if (key == TString("initcache")) {
        mData->drawCache->InitCache();
        return;
    }
    if (key == TString("fps")) mData->statisticsLineOn = value.ToInt() != 0;
    if (key == TString("width")) mData->screenWidth = value.ToInt();
    if (key == TString("height")) mData->screenHeight = value.ToInt();
    mImpl->SetOption(key, value);
}

TString TRenderer::GetOption(const TString& key) const { return mImpl->GetOption(key); }

void TRenderer::ToggleDebugInfo() { mData->overlayOn = !mData->overlayOn; }

}  // namespace TS50
