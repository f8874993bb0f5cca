/*
 * Counts what particle rendering sends to the device by reading the text of recorded calls, so no
 * pixels are compared. SetUp puts a recording device behind a render host and starts the renderer
 * on it. A test usually fills a system through SystemWith, hands it to Render and compares the
 * totals it returns. Recording is on just for that one frame, so calls made during setup don't
 * enter the sums. Two tests also look at state around a draw: the capacity of the shared arrays
 * and the blend mode left on the 2D effect.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/base/settings.h"
#include "core/particle/luaparticlesystem.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "tests/platform/render/rendertest.h"

namespace TS50::testing {
namespace {

// The draws that particle systems send to a recording device.
class ParticleRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        d3d_ = host::Direct3DCreate9();
        host::D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = 1024;
        params.BackBufferHeight = 768;
        device_ = host::RecordingDevice::Create(d3d_->GetAdapter(), params);
        ASSERT_NE(device_, nullptr);
        host_.d3d = d3d_;
        host_.device = device_;
        SetRenderHost(&host_);
        renderer_ = StartRenderer(1024, 768);
    }
    void TearDown() override {
        // The renderer goes first, while its host and device still exist; the device and the
        // Direct3D object are released last.
        TRenderer::DestroyInstance();
        SetRenderHost(nullptr);
        device_->Release();
        d3d_->Release();
        // Settings outlive a test, so "brokenindexedverts" would otherwise carry over and switch
        // later tests to plain draws.
        ClearSettings();
    }

    // Totals of one frame. A quad counts as two primitives, and largestVertexCount comes from
    // indexed calls alone.
    struct Draws {
        int indexedCalls = 0, plainCalls = 0;
        long primitives = 0;
        unsigned largestVertexCount = 0;
    };

    // Renders count particles of the system and sums up the draws the device received.
    Draws Render(TLuaParticleSystem& system) {
        device_->ClearCalls();
        device_->SetRecording(true);
        renderer_->BeginDraw();
        renderer_->Begin2d();
        system.Render(TVec3(0, 0, 0));
        renderer_->End2d();
        renderer_->EndDraw(1);
        device_->SetRecording(false);
        Draws draws;
        for (const auto& call : device_->Calls()) {
            unsigned minIndex = 0, vertices = 0, primitives = 0;
            // A call counts when its name matches and all of its numbers parse, so a draw with
            // another primitive type is left out.
            if (call.name == "DrawIndexedPrimitiveUP" &&
                std::sscanf(call.text.c_str(), "DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, %u, %u, %u", &minIndex,
                            &vertices, &primitives) == 3) {
                ++draws.indexedCalls;
                draws.primitives += primitives;
                if (vertices > draws.largestVertexCount) draws.largestVertexCount = vertices;
            } else if (call.name == "DrawPrimitiveUP" &&
                       std::sscanf(call.text.c_str(), "DrawPrimitiveUP(D3DPT_TRIANGLELIST, %u", &primitives) == 1) {
                ++draws.plainCalls;
                draws.primitives += primitives;
            }
        }
        return draws;
    }

    static std::unique_ptr<TLuaParticleSystem> SystemWith(int particles) {
        auto system = std::make_unique<TLuaParticleSystem>();
        EXPECT_TRUE(system->LoadSource(TString::Format("SetNumParticles(%d)", particles)));
        system->CreateParticles(static_cast<float>(particles));
        EXPECT_EQ(system->GetLivingCount(), particles);
        return system;
    }

    host::Direct3D9* d3d_ = nullptr;
    host::RecordingDevice* device_ = nullptr;
    DeviceRenderHost host_;
    TRenderer* renderer_ = nullptr;
};

// One draw takes at most 65,535 indices (10,922 quads); more particles go out in several draws, all of them drawn.
TEST_F(ParticleRecordingTest, ManyParticlesAreDrawnInBatchesThatIndicesReach) {
    auto system = SystemWith(20000);
    const Draws draws = Render(*system);
    // Two triangles for each of the 20,000 quads. One draw holds at most 10,922 quads, so at least
    // two are needed.
    EXPECT_EQ(draws.primitives, 40000);
    EXPECT_GE(draws.indexedCalls, 2);
    EXPECT_LE(draws.largestVertexCount, 65536u);
    EXPECT_EQ(draws.plainCalls, 0);
}

TEST_F(ParticleRecordingTest, WithoutIndexedVerticesEachParticleIsSixVertices) {
    SetSetting("brokenindexedverts", "1");
    auto system = SystemWith(300);
    const Draws draws = Render(*system);
    EXPECT_EQ(draws.indexedCalls, 0);
    // 300 particles make 600 triangles, which is 1,800 vertices without shared corners.
    EXPECT_EQ(draws.primitives, 600);
}

TEST_F(ParticleRecordingTest, SharedArraysGrowToTwiceTheLargestCapacity) {
    const struct {
        int capacity;
        int quads;
    } steps[] = {{20, 40}, {30, 40}, {50, 100}};
    // Holding the previous system until the next one has rendered keeps the arrays alive between
    // steps. That is why capacity 30 still finds the 40 quads made for 20, while 50 exceeds them
    // and gives 100.
    std::unique_ptr<TLuaParticleSystem> keep;  // the arrays live while a 2D particle renderer does
    for (const auto& step : steps) {
        auto system = SystemWith(step.capacity);
        Render(*system);
        EXPECT_EQ(T2dParticleRenderer::GetSharedQuadCapacity(), step.quads) << step.capacity;
        keep = std::move(system);
    }
}

TEST_F(ParticleRecordingTest, BlendModeOptionIsTruncatedAndRestoredAfterTheDraw) {
    T2dParticleRenderer renderer;
    const float value = 2.7f;
    renderer.SetOption("blendmode", &value, 1);
    EXPECT_EQ(renderer.GetBlendMode(), 2);
    const float other = 4;
    // An option name that doesn't match leaves the mode at 2, the truncated 2.7.
    renderer.SetOption("blendmod", &other, 1);
    EXPECT_EQ(renderer.GetBlendMode(), 2);

    auto system = SystemWith(3);
    ASSERT_TRUE(system->LoadSource("SetBlendMode(kBlendAdditiveAlpha)"));
    EXPECT_EQ(static_cast<T2dParticleRenderer*>(system->GetRenderer())->GetBlendMode(), kBlendAdditiveAlpha);
    Render(*system);
    EXPECT_EQ(renderer_->Get2dEffect()->GetBlendMode(), 0);
}

}  // namespace
}  // namespace TS50::testing
