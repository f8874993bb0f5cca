#include <gtest/gtest.h>

#include <vector>

#include "core/particle/luaparticlesystem.h"
#include "core/script/script.h"
#include "tests/platform/render/texturetest.h"

namespace TS50::testing {
namespace {

using ParticleTextureTest = TextureGlTest;

const T2dParticleRenderer& RendererOf(const TLuaParticleSystem& system) {
    return *static_cast<const T2dParticleRenderer*>(system.GetRenderer());
}

// An effect names its texture relative to its own folder; a name that gives no texture keeps the one it has.
TEST_F(ParticleTextureTest, EffectTextureIsFoundBesideTheScript) {
    WritePngFile("assets/fx/fire/ember.png", 8, 4, std::vector<std::uint32_t>(32, 0xFFFF8000u));
    Write("assets/fx/fire/ember.lua", "SetTexture('ember.png')\nSetNumParticles(4)");
    Mount();
    TLuaParticleSystem system;
    ASSERT_TRUE(system.Load("fx/fire/ember.lua"));
    EXPECT_EQ(RendererOf(system).GetTextureSize().x, 8);
    EXPECT_EQ(RendererOf(system).GetTextureSize().y, 4);

    ASSERT_TRUE(system.GetScript()->DoLuaString("SetTexture('missing.png')"));
    EXPECT_EQ(RendererOf(system).GetTextureSize().x, 8);
}

}  // namespace
}  // namespace TS50::testing
