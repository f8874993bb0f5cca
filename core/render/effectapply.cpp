#include <vector>

#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"

namespace TS50 {

namespace {

// Sends the enabled lights of own (in order), then the enabled scene lights, as
// device lights 0, 1, ... until limit lights went out. A disabled light takes
// no index. Device lights past the last one sent are switched off, so a
// previous draw's extra lights do not light this one.
template <int N>
void SendLights(TRendererImpl& impl, const TLight (&own)[N], const std::vector<TLight>& scene, std::uint32_t limit) {
    std::uint32_t index = 0;
    for (const TLight& light : own) {
        if (index < limit && light.enabled) impl.SetLight(index++, light);
    }
    for (const TLight& light : scene) {
        if (index >= limit) break;
        if (light.enabled) impl.SetLight(index++, light);
    }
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

bool TInkingEffect::Apply(TRendererImpl& impl, TRendererData& state) {
    TMaterial ink;
    ink.diffuse = ink.ambient = ink.specular = ink.emissive = mInkColor;
    ink.power = 0.0f;
    SetMaterial(ink);
    SetAmbient(mInkColor);
    SetUseOwnAmbient(true);
    T3dEffect::Apply(impl, state);
    impl.SetShadeMode(1);
    impl.SetCullMode(1);
    return false;
}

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
