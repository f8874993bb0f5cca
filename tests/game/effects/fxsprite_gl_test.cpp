#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/base/clock.h"
#include "core/file/filenames.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/effects/fxsprite.h"
#include "tests/game/effects/glowfx.h"
#include "tests/support/game/gametest.h"
#include "tests/support/rgbnear.h"
#include "tests/support/windowdrawtest.h"

namespace Brassmoor {
namespace fxsprite_gl_test {

using namespace TS50;

constexpr int kFxWidth = 128, kFxHeight = 96;

// Draws its sprite tree placed at offset, as a scene draws its pictures.
class SpriteWindow : public TWindow {
public:
    void Draw() override {
        TBegin2dGuard block(TRenderer::Instance()->Begin2d());
        if (sprite) sprite->Draw(TDrawSpec(offset, 1.0f, 1.0f, 0), -1);
    }
    std::shared_ptr<TSprite> sprite;
    TVec2 offset;
};

class FxSpriteDrawTest : public TS50::testing::WindowDrawTest {
protected:
    FxSpriteDrawTest() : WindowDrawTest(kFxWidth, kFxHeight) {}
    void SetUp() override {
        WindowDrawTest::SetUp();
        RegisterMemoryFile("fx/glow.lua", game_test::kGlowFx, sizeof game_test::kGlowFx - 1);
        window_ = new SpriteWindow();
        window_->SetSize(kFxWidth, kFxHeight);
        dialog_->AddChild(window_, false);
        clock_ = MakeClock();
        task_ = std::make_unique<TFxSpriteAnimTask>(clock_);
    }
    void TearDown() override {
        task_.reset();
        WindowDrawTest::TearDown();
    }

    void Advance(int ms) {
        clock_->SetTime(clock_->GetTime() + ms);
        task_->Step();
    }
    bool White(int x, int y) const { return (At(x, y) & 0xFFFFFFu) == 0xFFFFFFu; }
    int Lit() const {
        return Count(TRect(0, 0, kFxWidth, kFxHeight), [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0; });
    }

    SpriteWindow* window_ = nullptr;
    TClockPtr clock_;
    std::unique_ptr<TFxSpriteAnimTask> task_;
};

TEST_F(FxSpriteDrawTest, ParticlesAppearWhereTheSpriteIsDrawnAndStopWhileGActiveIsZero) {
    std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "fx/glow.lua", task_.get());
    ASSERT_TRUE(fx->GetSpecPath().IsNotEmpty()) << Log();
    window_->sprite = fx;
    window_->offset = TVec2(10.0f, 10.0f);
    fx->spec.transform.m[2] = TVec3(30.0f, 20.0f, 1.0f);
    Draw();
    EXPECT_EQ(Lit(), 0) << "no particles before the first update";

    Advance(24);
    Draw();
    EXPECT_TRUE(White(40, 30));
    EXPECT_FALSE(White(40, 40));
    EXPECT_FALSE(White(90, 70));

    // New particles start where the sprite is now; the old ones stay where they were made.
    fx->spec.transform.m[2] = TVec3(80.0f, 60.0f, 1.0f);
    Draw();
    Advance(12);
    Draw();
    EXPECT_TRUE(White(90, 70));
    EXPECT_TRUE(White(40, 30));

    fx->SetActive(0);
    Advance(48);
    EXPECT_EQ(fx->GetParticleSystem().GetLivingCount(), 0);
    Draw();
    EXPECT_EQ(Lit(), 0);

    fx->SetActive(1);
    Advance(12);
    Draw();
    EXPECT_TRUE(White(90, 70));
    EXPECT_FALSE(White(40, 30));
}

// An effect sprite with a picture of its own, red in its top half and blue below, drawn on a turned parent: "dUp"
// must point where the red half lands on the screen.
class FxSpriteUpTest : public game_test::GameTest {
protected:
    static constexpr int kSide = 96;
    static constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

    FxSpriteUpTest() : GameTest({game_test::Device::kGl, kSide, kSide}) {}
    void SetUp() override {
        GameTest::SetUp();
        std::vector<std::uint32_t> texels(8u * 32u);
        for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = i < texels.size() / 2 ? kRed : kBlue;
        Put("fx/arrow.png", Png(8, 32, texels));
    }

    // The colour 10 pixels from the middle of the screen along the direction.
    std::uint32_t Along(const std::vector<std::uint32_t>& frame, TVec2 direction) const {
        const int x = static_cast<int>(std::lround(kSide / 2 + 10.0f * direction.x));
        const int y = static_cast<int>(std::lround(kSide / 2 + 10.0f * direction.y));
        return At(frame, x, y);
    }
};

TEST_F(FxSpriteUpTest, DUpPointsWhereTheSpritesTopLandsUnderATurnedParent) {
    const float quarter = static_cast<float>(std::acos(0.0));
    for (const float angle : {0.0f, quarter, -quarter, 2 * quarter, 0.5f * quarter}) {
        SCOPED_TRACE(angle);
        std::shared_ptr<TSprite> parent = TSprite::Create(0);
        parent->spec.transform.Rotate(angle);
        parent->spec.transform.m[2] = TVec3(kSide / 2, kSide / 2, 1.0f);
        std::shared_ptr<TFxSprite> fx = CreateFxSprite(1, "");
        fx->SetTexture(TTexture::Get("fx/arrow"));
        ASSERT_TRUE(fx->GetTexture());
        parent->AddChild(fx);
        const std::vector<std::uint32_t> frame = Frame([&] { parent->Draw(TDrawSpec(TVec2(), 1.0f, 1.0f, 0), -1); });
        EXPECT_TRUE(TS50::testing::RgbNear(Along(frame, fx->GetUp()), kRed));
        EXPECT_TRUE(TS50::testing::RgbNear(Along(frame, TVec2(-fx->GetUp().x, -fx->GetUp().y)), kBlue));
        // The form (m10, -m11) of the turned matrix mirrors the turn: on a turned parent it points elsewhere.
        const TMat3& turned = parent->spec.transform;
        const TVec2 mirrored(turned.m[1].x, -turned.m[1].y);
        if (angle != 0.0f && angle != 2 * quarter) {
            EXPECT_FALSE(TS50::testing::RgbNear(Along(frame, mirrored), kRed));
        }
    }
}

}  // namespace fxsprite_gl_test
}  // namespace Brassmoor
