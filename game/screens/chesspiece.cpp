/*
 * Shows two chess pieces turning in opposite directions in a window that the mouse can move. The
 * constructor loads the models and sets up one toon effect as a pattern, from which the textured
 * parts of the first model get their shading. Init then gives each model its walk and starts the
 * timer. A tick turns elapsed clock time into a new angle and asks for a redraw, and Draw poses
 * both models from that one angle before laying the flat border and thumbs over them.
 */
#include "game/screens/chesspiece.h"

#include <map>

#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/base/mat.h"
#include "core/base/numbers.h"
#include "core/model/modelinstance.h"
#include "core/render/drawspec.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::GetEngineTime;
using TS50::GetWindowManager;
using TS50::kLoopWrap;
using TS50::T3dAnimationInstance;
using TS50::T3dAnimationInstancePtr;
using TS50::TBegin2dGuard;
using TS50::TClockPtr;
using TS50::TColor;
using TS50::TInkingEffect;
using TS50::TMat4;
using TS50::TMaterial;
using TS50::TModalWindow;
using TS50::TModel;
using TS50::TModelInstance;
using TS50::TRect;
using TS50::TRenderer;
using TS50::TString;
using TS50::TTexture;
using TS50::TToonShadingEffect;
using TS50::TVec3;
using TS50::TWindow;
using TS50::TWindowAnim;
using TS50::TWindowManager;
using TS50::TWindowPoint;
using TS50::TWindowStyle;

namespace {

// Sets how often the picture is refreshed, not how fast the pieces turn: OnTimer scales the turn
// by the time that has passed.
constexpr int kChessTimerMs = 16;
constexpr int kBorder = 2;
constexpr int kThumbs = 5;
constexpr float kThumbStep = 50.0f;
constexpr float kInkWidth = 3.0f;
// Mouse button codes of the extra buttons and the wheel.
constexpr int kExtraButton1 = 4, kExtraButton2 = 5, kWheelForward = 6, kWheelBack = 7;

}  // namespace

TWindow* TChessPiece::Create() { return new TChessPiece(); }

TChessPiece::TChessPiece() : mMaterialColors{TColor(1.0f, 1.0f, 1.0f, 1.0f), TColor(0.2f, 0.2f, 0.2f, 1.0f)} {
    mLight.type = 0;
    mLight.diffuse = TColor(1.0f, 1.0f, 1.0f, 1.0f);
    mLight.specular = TColor(0.1f, 0.1f, 0.1f, 1.0f);
    mLight.ambient = TColor(0.5f, 0.5f, 0.5f, 1.0f);
    mLight.direction = TVec3(0.5f, -0.5f, 1.0f);
    mLight.direction.Normalize();
    mLight.range = 0.0f;
    mLight.enabled = true;

    // Loaded at once: the parts are copied into the instance when it is made, and only loaded parts can be shaded.
    mModel1 = TModelInstance::Create(kModel1, true);
    mModel2 = TModelInstance::Create(kModel2, true);
    mThumb = TTexture::Get("cursor/thumb");

    // This effect is the pattern that ShadeModel1 clones, so its texture, material and ink parent
    // are all set before that call; a setting made later would miss the clones.
    mToon = std::static_pointer_cast<TToonShadingEffect>(TToonShadingEffect::Create());
    mToon->SetTexture(TTexture::Get("mesh/white"));
    mToon->SetShadingTexture(TTexture::Get("mesh/lum"));
    mToon->SetBlendMode(0);
    mToon->SetCullMode(3);
    // The material is a copy: changes to it reach the effect only through SetMaterial, and the
    // fields not named here keep their values.
    TMaterial material = mToon->GetMaterial();
    material.diffuse = mMaterialColors[0];
    material.ambient = mMaterialColors[1];
    mToon->SetMaterial(material);
    const auto ink = std::static_pointer_cast<TInkingEffect>(TInkingEffect::Create());
    ink->SetCullMode(2);
    ink->SetInkWidth(kInkWidth);
    mToon->SetParent(ink);
    ShadeModel1();
}

TChessPiece::~TChessPiece() = default;

void TChessPiece::ShadeModel1() {
    if (!mModel1) return;
    // One toon effect per texture: a single shared effect would carry the texture of the last part into every
    // part. A part without a texture has nothing for the toon effect to show and keeps its own effect.
    std::map<const TTexture*, std::shared_ptr<TToonShadingEffect>> byTexture;
    TModel::TMeshDataList& parts = mModel1->GetMeshDataList();
    for (auto it = parts.Begin(); it != parts.End(); ++it) {
        TModel::TModelMeshData& part = *it;
        const std::shared_ptr<TTexture> texture = part.effect ? part.effect->GetTexture() : nullptr;
        if (!texture) continue;
        // A texture met for the first time gets an empty slot, which the clone below fills through
        // the reference. Parts with textures A, B, A thus make two clones, and the third part
        // shares the first one.
        std::shared_ptr<TToonShadingEffect>& toon = byTexture[texture.get()];
        if (!toon) {
            toon = std::static_pointer_cast<TToonShadingEffect>(mToon->Clone());
            toon->SetTexture(texture);
            mToons.push_back(toon);
        }
        part.effect = toon;
    }
}

// Both the starting mark in Init and the reading on each tick come through here, since a
// difference between two unrelated clocks would mean nothing.
std::uint32_t TChessPiece::ClockNow() {
    TWindowAnim* anim = GetAnim();
    return anim ? anim->GetTime() : GetEngineTime();
}

void TChessPiece::Init(TWindowStyle& style) {
    // The walks run on the modal parent's clock from here on, whatever the turn does; a walk that cannot be found
    // leaves its piece in the bind pose.
    TModalWindow* modal = GetModalParent();
    const TClockPtr clock = modal ? modal->GetClock() : nullptr;
    const auto walk = [&](const char* reference, const std::shared_ptr<TModelInstance>& model) {
        if (!model) return;
        T3dAnimationInstancePtr instance = T3dAnimationInstance::Create(reference, kLoopWrap, 0.0f, 1.0f, clock);
        if (!instance->GetAnimation()) DebugOut(TString::Format("TChessPiece: the walk %s is not there", reference));
        model->GetAnimationInstances().PushBack(instance);
    };
    walk(kWalk1, mModel2);
    walk(kWalk2, mModel1);
    StartTimer(kChessTimerMs, 1);
    // Without this mark the first tick would measure from zero and turn the pieces by the clock's
    // whole reading.
    mLastTime = ClockNow();
    TWindow::Init(style);
}

bool TChessPiece::OnTimer() {
    const std::uint32_t now = ClockNow();
    const float dt = static_cast<float>(now - mLastTime) / 1000.0f;
    mLastTime = now;
    mAngle += dt * kTurnSpeed;
    if (mAngle > TS50::kTwoPi) mAngle -= TS50::kTwoPi;
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    return true;
}

// The solid pieces come first and the flat drawing second, so that the border and thumbs end up on
// top.
void TChessPiece::Draw() {
    TRenderer* renderer = TRenderer::Instance();
    if (!renderer) return;
    renderer->ClearZBuffer(1.0f);
    // Remembered so that End3d is called only to match a Begin3d that succeeded.
    const bool began3d = renderer->Begin3d();
    renderer->SetPerspectiveProjection(0.1f, 100.0f, TS50::kTwoPi / 4.0f, 0.0f);
    renderer->SetLight(0, &mLight);
    renderer->SetLight(1, nullptr);
    renderer->SetAmbientColor(TColor(0.1f, 0.1f, 0.1f, 1.0f));
    TMat4 view;
    // With mZoom at 1.5 the eye is at (3, 2, 0), looking along the x axis; the pieces at z -1 and
    // 1 therefore stand side by side.
    view.SetLookAt(TVec3(2.0f * mZoom, 2.0f, 0.0f), TVec3(0.0f, 1.0f, 0.0f), TVec3(0.0f, 1.0f, 0.0f));
    renderer->SetViewMatrix(view);
    renderer->SetWorldMatrix(TMat4());
    // Starts from a fresh matrix, because the model keeps its transform between frames and the
    // turns would otherwise add up. The turn comes before the shift, so that a piece spins in
    // place instead of circling the origin.
    const auto place = [](TModelInstance& model, float angle, float z) {
        TMat4& transform = model.GetTransform();
        transform = TMat4();
        transform.RotateY(angle);
        transform.Translate(TVec3(0.0f, 0.0f, z));
        model.Draw();
    };
    if (mModel1) place(*mModel1, mAngle, -1.0f);
    if (mModel2) place(*mModel2, -mAngle, 1.0f);
    if (began3d) renderer->End3d();

    TBegin2dGuard block(renderer->Begin2d());
    const TRect r = GetClientRect();
    const TColor red(1.0f, 0.0f, 0.0f, 1.0f);
    renderer->FillRect(TRect(r.left, r.top, r.left + kBorder, r.bottom), red, nullptr);
    renderer->FillRect(TRect(r.left, r.top, r.right, r.top + kBorder), red, nullptr);
    renderer->FillRect(TRect(r.right - kBorder, r.top, r.right, r.bottom), red, nullptr);
    renderer->FillRect(TRect(r.left, r.bottom - kBorder, r.right, r.bottom), red, nullptr);
    if (mThumb) {
        for (int k = 0; k < kThumbs; ++k) {
            const float at = kThumbStep * static_cast<float>(k);
            mThumb->DrawSprite(at, at, 1.0f, 1.0f, 0.0f, 0);
        }
    }
}

bool TChessPiece::OnMouseDown(const TWindowPoint& point) {
    mDragStartX = point.x;
    mDragStartY = point.y;
    mDragging = true;
    SetCapture(true);
    return true;
}

// The point is relative to the window, so the distance from the grabbed point is how far the
// window must follow. With the left edge at 100, a press at x 20 and the pointer now at 26, the
// edge moves to 106 and the pointer is over 20 again; the start point therefore stays as it is
// during the drag.
bool TChessPiece::OnMouseMove(const TWindowPoint& point) {
    if (!mDragging) return false;
    const TRect r = GetRect();
    SetPosition(r.left + point.x - mDragStartX, r.top + point.y - mDragStartY);
    return true;
}

bool TChessPiece::OnMouseUp(const TWindowPoint&) { return OnMouseLeave(); }

// Ends a drag for OnMouseUp as well, so the flag and the mouse capture are dropped together on
// both paths.
bool TChessPiece::OnMouseLeave() {
    mDragging = false;
    SetCapture(false);
    return true;
}

bool TChessPiece::OnMouseButton(const TWindowPoint&, int code) {
    const TRect r = GetRect();
    switch (code) {
        case kExtraButton1:
            SetPosition(r.left - kNudge, r.top);
            break;
        case kExtraButton2:
            SetPosition(r.left + kNudge, r.top);
            break;
        case kWheelForward:
            SetPosition(r.left, r.top - kNudge);
            break;
        case kWheelBack:
            SetPosition(r.left, r.top + kNudge);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace Brassmoor
