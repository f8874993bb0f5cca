/*
 * Tests how TRenderer behaves when its implementation refuses a render target and when no
 * implementation is installed at all.
 */
#include "core/render/renderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/nullrendererimpl.h"
#include "tests/support/stubtexture.h"

namespace TS50::testing {
namespace {

// The facade over the null implementation, which refuses every frame and render target.
class NullRendererTest : public ::testing::Test {
protected:
    // The factory has to be installed before Instance(), which ends the process without one.
    void SetUp() override {
        NullRendererImpl::Install();
        renderer_ = TRenderer::Instance();
        renderer_->GetImpl()->SetScreenSize(64, 48);
    }
    // Removes both the singleton and the factory, so that the next test starts with neither.
    void TearDown() override {
        TRenderer::DestroyInstance();
        SetRendererImplFactory(nullptr);
    }

    TRenderer* renderer_ = nullptr;
};

TEST_F(NullRendererTest, RefusedRenderTargetLeavesTheViewportStackAlone) {
    // Differs from the 64 x 48 screen, so a right edge of 40 afterwards can be told from a reset
    // to full size.
    renderer_->SetViewport(TRect(4, 4, 40, 30));
    const std::size_t depth = renderer_->GetData()->viewportStack.size();
    auto target = std::make_shared<StubTexture>(16, 16, "target", true);
    EXPECT_FALSE(renderer_->BeginRenderTarget(target));
    EXPECT_FALSE(renderer_->IsDrawing());
    EXPECT_EQ(renderer_->GetData()->viewportStack.size(), depth);
    EXPECT_EQ(renderer_->GetViewport().right, 40);
}

TEST(RendererFactory, RendererWithoutAnInstalledImplementationStopsWithALogLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetRendererImplFactory(nullptr);
    EXPECT_DEATH(TRenderer::Instance(), "No renderer implementation installed");
}

}  // namespace
}  // namespace TS50::testing
