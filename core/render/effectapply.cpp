/*
 * Turns the settings an effect holds into calls on the renderer implementation, with one Apply per
 * effect class that adds settings. Each override calls its base's Apply, so the common render
 * states go out through TEffect in every case, and the result tells whether the renderer batches
 * the vertices. The inking effect answers false and draws the mesh's outline itself: it builds
 * ribbons from the current camera, draws them in pixel space and then puts the camera's transforms
 * back.
 */
#include <algorithm>
#include <vector>

#include "core/base/debuglog.h"
#include "core/render/drawcache.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "core/render/silhouette.h"
#include "core/render/vertexset.h"

namespace TS50 {

namespace {

// Sends the enabled lights of own (in order), then the enabled scene lights, as
// device lights 0, 1, ... until limit lights went out. A disabled light takes
// no index. Device lights past the last one sent are switched off, so a
// previous draw's extra lights do not light this one.
template <int N>
void SendLights(TRendererImpl& impl, const TLight (&own)[N], const std::vector<TLight>& scene, std::uint32_t limit) {
    // With limit 4, own lights 1 and 3 enabled and three enabled scene lights, the own ones become
    // device lights 0 and 1, the first two scene lights 2 and 3, and the last is dropped.
    std::uint32_t index = 0;
    for (const TLight& light : own) {
        if (index < limit && light.enabled) impl.SetLight(index++, light);
    }
    for (const TLight& light : scene) {
        if (index >= limit) break;
        if (light.enabled) impl.SetLight(index++, light);
    }
    // index now equals the number of lights sent, so the scan starts at the first slot this draw
    // did not fill.
    const std::vector<TLight>& pending = impl.GetPending().lights;
    for (; index < pending.size(); ++index) {
        if (!pending[index].enabled) continue;
        TLight off = pending[index];
        off.enabled = false;
        impl.SetLight(index, off);
    }
}

}  // namespace

bool TEffect::Apply(TRendererImpl& impl, TRendererData&) {
    impl.SetBlendMode(mBlendMode);
    impl.SetColorWrite(mColorWrite);
    impl.SetAlphaWrite(mAlphaWrite);
    impl.SetAlphaTestRef(mAlphaRef);
    impl.SetCullMode(mCullMode);
    impl.SetDepthTest(mDepthTest);
    impl.SetDepthWrite(mDepthWrite);
    return true;
}

bool TBasicEffect::Apply(TRendererImpl& impl, TRendererData& state) {
    impl.SetTextureFilter(mFilter);
    impl.SetTextureAddressMode(mAddressU, mAddressV, 0);
    return TEffect::Apply(impl, state);
}

bool T3dEffect::Apply(TRendererImpl& impl, TRendererData& state) {
    const bool result = TBasicEffect::Apply(impl, state);
    impl.SetMaterial(mMaterial);
    impl.SetShadeMode(mShadeMode);
    impl.SetAmbientColor(mUseOwnAmbient ? mAmbient : state.sceneState.ambient);
    SendLights(impl, mLights, state.GetLights(), kOwnLights);
    return result;
}

// The ink replaces the stored material and ambient, so values a caller set there do not survive a
// draw. The setters compare first, so repeated draws with one ink colour do not mark the effect
// changed again.
bool TInkingEffect::Apply(TRendererImpl& impl, TRendererData& state) {
    TMaterial ink;
    ink.diffuse = ink.ambient = ink.specular = ink.emissive = mInkColor;
    ink.power = 0.0f;
    SetMaterial(ink);
    SetAmbient(mInkColor);
    SetUseOwnAmbient(true);
    T3dEffect::Apply(impl, state);
    // Must follow T3dEffect::Apply, which sends the stored shade and cull modes and would
    // overwrite these. The stored modes stay untouched.
    impl.SetShadeMode(1);
    impl.SetCullMode(1);
    return false;
}

void TInkingEffect::DrawGeometry(TRendererData& state, int, const TVertexSet& vertices, const std::uint16_t* indices,
                                 int indexCount) {
    if (TVertexSet::Stride(vertices.GetKind()) != sizeof(TVertex3d)) {
        DebugOut(TString::Format("TInkingEffect::DrawGeometry: vertex kind %d has no normals; not outlined.",
                                 vertices.GetKind()));
        return;
    }
    // Taken before the transforms are replaced below, because they are restored from this copy.
    const TSilhouette::TCamera camera = TSilhouette::TCamera::Current();
    TSilhouette silhouette(mInkWidth, mInkColor, camera);
    std::uint32_t count = 0;
    // Negative counts become 0 before the unsigned cast, where -1 would turn into 4294967295.
    const TVertexColored* ribbons = silhouette.Build(
        static_cast<const TVertex3d*>(vertices.GetData()), static_cast<std::uint32_t>(std::max(vertices.GetCount(), 0)),
        indices, static_cast<std::uint32_t>(std::max(indexCount, 0)), count);
    if (count == 0) return;

    TRenderer& renderer = *TRenderer::Instance();
    TMat4 pixels;
    pixels.SetOrthographic(0.0f, camera.viewportWidth, camera.viewportHeight, 0.0f, 0.0f, 1.0f);
    renderer.SetWorldMatrix(TMat4());
    renderer.SetViewMatrix(TMat4());
    renderer.SetProjectionMatrix(pixels);
    TVertexSet set;
    set.InitKind2(ribbons, static_cast<std::int32_t>(count));
    state.GetDrawCache()->AddVertices(kPrimTriangleList, set);
    // Each setter flushes the cache first, so the ribbons go out under the pixel transforms.
    renderer.SetWorldMatrix(camera.world);
    renderer.SetViewMatrix(camera.view);
    renderer.SetProjectionMatrix(camera.projection);
}

// The light limit is three here, so two enabled own lights leave room for one scene light.
bool TToonShadingEffect::Apply(TRendererImpl& impl, TRendererData& state) {
    impl.SetShadingTexture(mShadingTexture);
    impl.SetTexture(state.BindTexture(mTexture));
    SendLights(impl, mLights, state.GetLights(), kOwnLights);
    if (mUseOwnAmbient) impl.SetAmbientColor(mAmbient);
    impl.SetMaterial(mMaterial);
    impl.SetShadeMode(3);
    return TEffect::Apply(impl, state);
}

}  // namespace TS50
