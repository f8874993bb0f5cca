#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/color.h"
#include "core/render/light.h"
#include "core/window/window.h"

namespace TS50 {
class TEffect;
class TModelInstance;
class TTexture;
class TToonShadingEffect;
}  // namespace TS50

namespace Brassmoor {

// The chess-piece sample (window type "ChessPiece"): two generated pieces, the pawn of "models/chess/pawn.p3d"
// and the tower of "models/chess/tower.dae", turn slowly in opposite directions about the vertical axis while each
// plays its file's walk (looping, on the modal parent's clock); the pawn is toon-shaded ("mesh/lum" gives the
// bands) and inked along its outline. A red border and a diagonal row of five thumbs ("cursor/thumb") are drawn
// over them. The left button drags the window; the extra buttons and the wheel nudge it by five pixels.
//
// Each textured part of the pawn gets a toon effect that carries its own texture (parts sharing a texture share
// the effect); a part without a texture keeps the effect it came with.
class TChessPiece : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TChessPiece, TS50::TWindow, TChessPiece::Create)

public:
    static constexpr char kModel1[] = "models/chess/pawn.p3d<Pawn>";
    static constexpr char kModel2[] = "models/chess/tower.dae<TowerScene>";
    // The walks: the first poses the second model, the second the first.
    static constexpr char kWalk1[] = "models/chess/tower.dae<animation>";
    static constexpr char kWalk2[] = "models/chess/pawn.p3d<walk>";
    static constexpr float kTurnSpeed = 0.7f;  // radians a second
    static constexpr int kNudge = 5;

    static TS50::TWindow* Create();

    TChessPiece();
    ~TChessPiece() override;

    void Init(TS50::TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;
    bool OnMouseDown(const TS50::TWindowPoint& point) override;
    bool OnMouseButton(const TS50::TWindowPoint& point, int code) override;
    bool OnMouseUp(const TS50::TWindowPoint& point) override;
    bool OnMouseMove(const TS50::TWindowPoint& point) override;
    bool OnMouseLeave() override;

    float GetAngle() const { return mAngle; }
    void SetAngle(float angle) { mAngle = angle; }
    bool IsDragging() const { return mDragging; }
    const std::shared_ptr<TS50::TModelInstance>& GetModel1() const { return mModel1; }
    const std::shared_ptr<TS50::TModelInstance>& GetModel2() const { return mModel2; }
    // The toon effects of the pawn's parts, one per texture, in the order of the parts that first used them.
    const std::vector<std::shared_ptr<TS50::TToonShadingEffect>>& GetToonEffects() const { return mToons; }

private:
    std::uint32_t ClockNow();
    void ShadeModel1();

    std::shared_ptr<TS50::TModelInstance> mModel1, mModel2;
    TS50::TColor mMaterialColors[2];
    TS50::TLight mLight;
    std::shared_ptr<TS50::TTexture> mThumb;
    float mAngle = 0.0f;
    float mZoom = 1.5f;
    std::uint32_t mLastTime = 0;
    bool mDragging = false;
    int mDragStartX = 0, mDragStartY = 0;
    std::shared_ptr<TS50::TToonShadingEffect> mToon;
    std::vector<std::shared_ptr<TS50::TToonShadingEffect>> mToons;
};

}  // namespace Brassmoor
