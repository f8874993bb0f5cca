#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/particle/luaparticlesystem.h"
#include "core/particle/particlecollection.h"
#include "core/particle/particlerenderer.h"
#include "core/render/animatedtexture.h"
#include "core/render/textureatlas.h"
#include "core/script/script.h"
#include "tests/platform/render/texturetest.h"
#include "tests/support/rgbnear.h"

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

// Texel (x, y) of an eight-pixel frame: frame 0 red; frame 1 upright bands two texels wide, green first.
std::uint32_t SparkTexel(std::uint32_t frame, std::uint32_t x) {
    return frame == 0 ? kRed : x / 2 % 2 ? kBlue : kGreen;
}

// Frames 0 and 1 side by side on the sheet; frame 2 is empty.
std::vector<std::uint32_t> SparkTexels() {
    std::vector<std::uint32_t> texels;
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 24; ++x) texels.push_back(SparkTexel(x / 8, x % 8));
    return texels;
}

constexpr const char kSparks[] = R"(<sprite><img name="sparks.png" w="24" h="8"/><framelist>
  <frame x="0" y="0" w="8" h="8"/><frame x="8" y="0" w="8" h="8"/><frame x="16" y="0" w="0" h="8"/>
</framelist></sprite>)";

// Particles of an animated texture show their own frame, upright, wherever the frame's pixels are kept: on the
// animation's sheet, on an atlas page, or turned a quarter on a page. A frame without a picture draws nothing.
TEST_F(ParticleTextureTest, ParticlesShowTheirAnimationFrame) {
    TAnimatedTexture::RegisterFactories(*manager_);
    // One copy of the animation per case, so that no case finds another's frames by name.
    WritePngFile("assets/anim/sparks.png", 24, 8, SparkTexels());
    for (const char* copy : {"sheet", "atlas", "turned"}) Write(std::string("assets/anim/") + copy + ".xml", kSparks);
    Mount();

    const struct {
        const char* name;                                               // of the case and of its animation file
        std::function<std::vector<std::shared_ptr<TAsset>>()> prepare;  // what must live while the frames draw
        bool fromPage;
    } cases[] = {
        {"sheet", [] { return std::vector<std::shared_ptr<TAsset>>(); }, false},
        {"atlas",
         [] {
             std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create("");
             atlas->AddImage("anim/atlas.xml?norotate");
             atlas->FinishAdding(true);
             EXPECT_EQ(atlas->GetLoadState(), kAssetLoaded);
             return std::vector<std::shared_ptr<TAsset>>{atlas};
         },
         true},
        {"turned",
         [] {
             // The frames stored turned, as the atlas turns them: a frame's top row is the page's left column,
             // read bottom to top.
             std::shared_ptr<TTexture> page = TTexture::Create(8, 16, true, 4);
             std::vector<std::uint32_t> texels;
             for (std::uint32_t y = 0; y < 16; ++y)
                 for (std::uint32_t x = 0; x < 8; ++x) texels.push_back(SparkTexel(y / 8, 7 - y % 8));
             FillTexels(*page, texels);
             std::vector<std::shared_ptr<TAsset>> kept{page};
             for (int i = 0; i < 2; ++i)
                 kept.push_back(TProxyTexture::Create(TString::Format("anim/turned.xml[%d]", i),
                                                      TRect(0, 8 * i, 8, 8 * i + 8), page, true));
             return kept;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::shared_ptr<TAsset>> kept = c.prepare();
        std::shared_ptr<TAnimatedTexture> sparks = TAnimatedTexture::Get(TString("anim/") + c.name + ".xml", true);
        ASSERT_TRUE(sparks);
        ASSERT_EQ(sparks->GetFrameCount(), 3);
        auto* proxy = CheckedCast<TProxyTexture>(sparks->GetFrameTexture(1).get());
        ASSERT_TRUE(proxy);
        EXPECT_EQ(proxy->GetTarget() != sparks->GetSheet(), c.fromPage);

        T2dParticleRenderer renderer;
        renderer.SetTexture(sparks);
        TParticleCollection particles;
        ASSERT_TRUE(particles.SetStorage(4, T2dParticleRenderer::kRecordFloats));
        // At scale 2, 16 pixels square: frame 0, 1, 2 along a row, and frame 0 again below the second.
        const float records[4][10] = {{20, 20, 0, -1, 2, 1, 1, 1, 1, 0},
                                      {60, 20, 0, -1, 2, 1, 1, 1, 1, 1},
                                      {100, 20, 0, -1, 2, 1, 1, 1, 1, 2},
                                      {60, 60, 0, -1, 2, 1, 1, 1, 1, 0}};
        for (const auto& record : records) std::copy(record, record + 10, particles.Spawn());
        BeginFrame();
        renderer_->Get2dEffect()->SetTextureFilter(0);
        renderer.Render(TVec3(0, 0, 0), 1.0f, particles);
        const std::vector<std::uint32_t> pixels = EndFrame();

        EXPECT_EQ(At(pixels, 15, 20), kRed);
        EXPECT_EQ(At(pixels, 25, 20), kRed);
        // Frame 1's bands, upright, at both its top and its bottom: each band is four pixels wide at scale 2.
        for (int y : {15, 25}) {
            std::vector<std::uint32_t> bands;
            for (int x : {53, 57, 61, 65}) bands.push_back(At(pixels, x, y));
            EXPECT_EQ(bands, (std::vector<std::uint32_t>{kGreen, kBlue, kGreen, kBlue})) << "row " << y;
        }
        EXPECT_EQ(At(pixels, 100, 20), kBackground) << "the empty frame draws nothing";
        EXPECT_EQ(At(pixels, 55, 60), kRed);
        EXPECT_EQ(At(pixels, 65, 60), kRed);
    }
}

}  // namespace
}  // namespace TS50::testing
