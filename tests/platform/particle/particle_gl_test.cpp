#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/particle/luaparticlesystem.h"
#include "core/particle/particlecollection.h"
#include "core/particle/particlerenderer.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "tests/host/d3d9/readback.h"
#include "tests/platform/render/rendertest.h"
#include "tests/support/offscreenvideo.h"

namespace TS50::testing {
namespace {

constexpr int kParticleWidth = 128, kParticleHeight = 96;
constexpr std::uint32_t kParticleBackground = 0xFF000000u;
constexpr std::uint32_t kWater = 0x3399FFu;

// A fountain with no randomness: seven jets fanned out by a cycle, thrown up from (64, 80) at 80 pixels a second
// under a gravity of 200, each particle a 4x4 opaque square in the water colour that lives 1.2 seconds.
constexpr const char* kFountain = R"(
    RequireVelocity()
    pAge = Allocate(1)
    SetNumParticles(600)
    pPosition:Init(Vec2(64, 80))
    pVelocity:Init(Vec2(fClosedCycle(-30, 30, 7), -80))
    pColor:Init(Color(0.2, 0.6, 1, 1))
    pAge:Init(0)
    SetUpGravity(200)
    pPosition:Anim(pPosition + fTimeScale(pVelocity))
    pAge:Anim(pAge + fAge())
    Anim(fExpire(fLessEqual(1200, pAge)))
    function Update(seconds) CreateParticles(7) end
)";

class ParticleGlTest : public GlRenderTest {
protected:
    ParticleGlTest() : GlRenderTest("particle test", kParticleWidth, kParticleHeight) {}
    void SetUp() override {
        GlRenderTest::SetUp();
        if (!device_) return;
        texture_ = std::make_shared<TestTexture>(device_, 4, 4, false);
        texture_->Fill(std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
    }
    void TearDown() override {
        system_.reset();
        texture_.reset();
        GlRenderTest::TearDown();
    }

    std::vector<std::uint32_t> DrawFrame(const TVec3& origin) {
        EXPECT_TRUE(renderer_->BeginDraw());
        device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kParticleBackground, 1.0f, 0);
        renderer_->ClearZBuffer(1.0f);
        EXPECT_TRUE(renderer_->Begin2d());
        renderer_->Get2dEffect()->SetTextureFilter(0);
        system_->Render(origin);
        renderer_->End2d();
        renderer_->EndDraw(1);
        return ReadBackBuffer();
    }
    // The colour without its alpha.
    std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) const {
        return GlRenderTest::At(pixels, x, y) & 0xFFFFFFu;
    }

    std::shared_ptr<TestTexture> texture_;
    std::unique_ptr<TLuaParticleSystem> system_;
};

void SavePng(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height, const char* name) {
    TMemoryImageSink sink;
    ASSERT_TRUE(EncodePng(sink, name, width, height, width * 4, reinterpret_cast<const std::uint8_t*>(pixels.data())));
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(sink.Bytes().data()), static_cast<std::streamsize>(sink.Bytes().size()));
    std::cout << "fountain frame saved as " << (std::filesystem::current_path() / name).string() << "\n";
}

TEST_F(ParticleGlTest, FountainFrameLandsWhereTheParticlesAre) {
    system_ = std::make_unique<TLuaParticleSystem>();
    ASSERT_TRUE(system_->LoadSource(kFountain));
    system_->GetRenderer()->SetTexture(texture_);
    for (int frame = 0; frame < 60; ++frame) system_->Update(20);
    ASSERT_GT(system_->GetLivingCount(), 300);
    const auto pixels = DrawFrame(TVec3(0, 0, 0));
    SavePng(pixels, readWidth_, kParticleHeight, "particles_fountain.png");

    // The middle jet rises straight up to 16 pixels above the nozzle and falls back along the same column.
    EXPECT_EQ(At(pixels, 64, 80), kWater);
    EXPECT_EQ(At(pixels, 64, 70), kWater);
    EXPECT_EQ(At(pixels, 64, 66), kWater);
    EXPECT_EQ(At(pixels, 64, 60), 0u);
    // The outer jets spread sideways; nothing reaches the corners.
    EXPECT_EQ(At(pixels, 2, 2), 0u);
    EXPECT_EQ(At(pixels, 125, 2), 0u);
    EXPECT_EQ(At(pixels, 64, 20), 0u);

    // The origin moves the whole effect.
    const auto moved = DrawFrame(TVec3(-40, 0, 0));
    EXPECT_EQ(At(moved, 24, 70), kWater);
    EXPECT_EQ(At(moved, 64, 70), 0u);
}

TEST_F(ParticleGlTest, BlendModesAndSystemAlphaReachThePixels) {
    const struct {
        int mode;
        std::uint32_t expected;  // the water colour at alpha 0.5 over a black background
    } cases[] = {{0, 0x194C7F}, {1, kWater}, {2, 0x194C7F}, {4, 0x000000}};
    for (const auto& c : cases) {
        system_ = std::make_unique<TLuaParticleSystem>();
        ASSERT_TRUE(
            system_->LoadSource(TString::Format("SetNumParticles(1)\nSetBlendMode(%d)\npPosition:Init(Vec2(20, 20))\n"
                                                "pColor:Init(Color(0.2, 0.6, 1, 0.5))",
                                                c.mode)));
        system_->GetRenderer()->SetTexture(texture_);
        system_->CreateParticles(1);
        const auto pixels = DrawFrame(TVec3(0, 0, 0));
        EXPECT_TRUE(RgbNear(At(pixels, 20, 20), c.expected)) << "blend mode " << c.mode;
        EXPECT_EQ(At(pixels, 24, 20), 0u) << "blend mode " << c.mode;
    }
}

// A quad is the texture's size times the particle's scale, centred on the particle and turned so that its top
// faces the particle's up vector; the system's alpha scales every particle's.
TEST_F(ParticleGlTest, QuadsTurnWithTheirUpVectorAndFadeWithTheSystemAlpha) {
    auto bar = std::make_shared<TestTexture>(device_, 8, 2, false);
    bar->Fill(std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
    T2dParticleRenderer renderer;
    renderer.SetTexture(bar);
    TParticleCollection particles;
    ASSERT_TRUE(particles.SetStorage(2, T2dParticleRenderer::kRecordFloats));
    const float upright[10] = {20, 20, 0, -1, 2, 1, 1, 1, 1, 0};
    const float turned[10] = {60, 40, 1, 0, 1, 1, 1, 1, 1, 0};
    std::copy(upright, upright + 10, particles.Spawn());
    std::copy(turned, turned + 10, particles.Spawn());
    auto draw = [&](float alpha) {
        EXPECT_TRUE(renderer_->BeginDraw());
        device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kParticleBackground, 1.0f, 0);
        EXPECT_TRUE(renderer_->Begin2d());
        renderer_->Get2dEffect()->SetTextureFilter(0);
        renderer.Render(TVec3(0, 0, 0), alpha, particles);
        renderer_->End2d();
        renderer_->EndDraw(1);
        return host::testing::ReadRenderTarget(device_, &readWidth_);
    };
    const auto pixels = draw(1.0f);
    // Upright at scale 2: 16 wide and 4 high about (20, 20). The checks keep a pixel away from the edges, which
    // the half-pixel base offset puts between pixel centres.
    EXPECT_EQ(At(pixels, 13, 19), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 25, 19), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 9, 19), 0u);
    EXPECT_EQ(At(pixels, 30, 19), 0u);
    EXPECT_EQ(At(pixels, 20, 15), 0u);
    EXPECT_EQ(At(pixels, 20, 23), 0u);
    // Turned by a quarter: 2 wide and 8 high about (60, 40).
    EXPECT_EQ(At(pixels, 59, 37), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 59, 41), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 56, 39), 0u);
    EXPECT_EQ(At(pixels, 62, 39), 0u);
    EXPECT_EQ(At(pixels, 59, 33), 0u);
    EXPECT_EQ(At(pixels, 59, 46), 0u);

    const auto faded = draw(0.0f);
    EXPECT_EQ(At(faded, 20, 20), 0u);
    EXPECT_EQ(At(faded, 60, 40), 0u);
}

}  // namespace
}  // namespace TS50::testing
