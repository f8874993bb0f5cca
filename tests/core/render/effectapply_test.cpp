/*
 * Checks what Apply() hands to the renderer for each kind of effect. Each test sets up an effect,
 * applies it with a NullRendererImpl and a TRendererData, and reads the outcome from the pending
 * render state block. That block persists between Apply() calls within a test, which is what lets
 * the tests see whether one effect cleans up after another. The scene's lights and ambient come in
 * through mState and are merged with the effect's own.
 */
#include <gtest/gtest.h>

#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "tests/support/nullrendererimpl.h"

namespace effectapply_test {

using namespace TS50;

namespace {

// The red component serves as a tag, so a test can tell which light ended up in which slot.
TLight Light(float red, bool enabled = true) {
    TLight light;
    light.diffuse = TColor(red, 0, 0, 1);
    light.enabled = enabled;
    return light;
}

// A device side without a device: setters only record into its pending settings.
class EffectApply : public ::testing::Test {
protected:
    const TRenderStateBlock& Pending() const { return mImpl.GetPending(); }

    TS50::testing::NullRendererImpl mImpl;
    TRendererData mState;
};

TEST_F(EffectApply, BaseAndBasicSettingsReachThePendingRecord) {
    auto effect = std::static_pointer_cast<TBasicEffect>(std::shared_ptr<TEffect>(T2dEffect::Create()));
    effect->SetBlendMode(5);
    effect->SetColorWrite(false);
    effect->SetCullMode(2);
    effect->SetDepthTest(true);
    effect->SetTextureFilter(0);
    effect->SetAddressModes(2, 1);
    EXPECT_TRUE(effect->Apply(mImpl, mState));
    EXPECT_EQ(Pending().blendMode, 5);
    // Not set directly: mode 5 brought the alpha-test reference down to 0.
    EXPECT_EQ(Pending().alphaRef, 0);
    EXPECT_EQ(Pending().colorWrite, 0);
    EXPECT_EQ(Pending().alphaWrite, 1);
    EXPECT_EQ(Pending().cullMode, 2);
    EXPECT_EQ(Pending().depthTest, 1);
    EXPECT_EQ(Pending().depthWrite, 0);
    EXPECT_EQ(Pending().filter, 0);
    EXPECT_EQ(Pending().addressModes[0][0], 2);
    EXPECT_EQ(Pending().addressModes[0][1], 1);
}

TEST_F(EffectApply, OwnLightsComeFirstAndAtMostFourReachTheDevice) {
    auto effect = std::static_pointer_cast<T3dEffect>(T3dEffect::Create());
    effect->SetLight(0, Light(0.1f));
    effect->SetLight(1, Light(0.2f, false));  // takes no index
    // Slot 2 is never set and stays disabled, so the own lights have gaps at 1 and 2 that must
    // close up.
    effect->SetLight(3, Light(0.4f));
    mState.sceneState.lights = {Light(0.5f), Light(0.6f, false), Light(0.7f), Light(0.8f)};
    mState.sceneState.ambient = TColor(0.25f, 0.25f, 0.25f, 1);
    EXPECT_TRUE(effect->Apply(mImpl, mState));
    const std::vector<TLight>& lights = Pending().lights;
    ASSERT_EQ(lights.size(), 4u);
    // Own lights 0.1 and 0.4 come first, then 0.5 and 0.7 from the scene, with the disabled 0.2
    // and 0.6 skipped. That fills four places, so 0.8 is dropped.
    const float expected[] = {0.1f, 0.4f, 0.5f, 0.7f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lights[i].diffuse.r, expected[i]) << i;
    EXPECT_EQ(Pending().ambient, mState.sceneState.ambient);
    EXPECT_EQ(Pending().shadeMode, 2);

    // An own ambient colour replaces the scene's only once SetUseOwnAmbient is on.
    effect->SetAmbient(TColor(0, 1, 0, 1));
    effect->SetUseOwnAmbient(true);
    effect->Apply(mImpl, mState);
    EXPECT_EQ(Pending().ambient, TColor(0, 1, 0, 1));
}

TEST_F(EffectApply, FewerLightsSwitchOffThoseTheLastEffectLeftOn) {
    auto four = std::static_pointer_cast<T3dEffect>(T3dEffect::Create());
    for (int i = 0; i < 4; ++i) four->SetLight(i, Light(0.1f * (i + 1)));
    auto one = std::static_pointer_cast<T3dEffect>(T3dEffect::Create());
    one->SetLight(0, Light(0.9f));
    auto toon = std::static_pointer_cast<TToonShadingEffect>(TToonShadingEffect::Create());

    four->Apply(mImpl, mState);
    one->Apply(mImpl, mState);
    // The list keeps its four entries; the unused ones are marked disabled and not removed, so the
    // device is told to turn them off.
    ASSERT_EQ(Pending().lights.size(), 4u);
    EXPECT_TRUE(Pending().lights[0].enabled);
    EXPECT_EQ(Pending().lights[0].diffuse.r, 0.9f);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(Pending().lights[i].enabled) << i;

    // Turns all four on again, since the toon effect would otherwise have only one light to switch
    // off.
    four->Apply(mImpl, mState);
    toon->Apply(mImpl, mState);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Pending().lights[i].enabled) << "toon, light " << i;
}

TEST_F(EffectApply, InkingSetsFlatUnculledInkStateAndLeavesTheDrawingToItself) {
    auto ink = std::static_pointer_cast<TInkingEffect>(TInkingEffect::Create());
    ink->SetInkColor(TColor(1, 0, 1, 1));
    // Drains the flags raised by the setup, so a change seen after Apply comes from Apply itself.
    while (ink->ConsumeChanged()) {
    }
    // False here, where the other effects return true: the caller is not to go on with the
    // ordinary drawing.
    EXPECT_FALSE(ink->Apply(mImpl, mState));
    EXPECT_TRUE(ink->ConsumeChanged());
    EXPECT_EQ(Pending().shadeMode, 1);
    EXPECT_EQ(Pending().cullMode, 1);
    // The ink colour goes into both ambient and emissive, so the result does not depend on the
    // scene's lights.
    EXPECT_EQ(Pending().ambient, TColor(1, 0, 1, 1));
    EXPECT_EQ(Pending().material.emissive, TColor(1, 0, 1, 1));
    EXPECT_EQ(Pending().material.power, 0.0f);

    EXPECT_FALSE(ink->Apply(mImpl, mState));
    EXPECT_FALSE(ink->ConsumeChanged());  // same ink: nothing changed
}

}  // namespace

}  // namespace effectapply_test
