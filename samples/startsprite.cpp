/*
 * Loads an animation, places it at a fixed point and replays its "main" sequence for as long as it
 * is drawn.
 */
#include "samples/startsprite.h"

#include "core/render/animatedtexture.h"
#include "core/render/renderer.h"
#include "core/sprite/animatedsprite.h"

namespace Brassmoor {

using namespace TS50;

std::unique_ptr<TStartSprite> TStartSprite::Load(const char* animationName, float x, float y) {
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(animationName, true);
    // An animation that is missing or not fully loaded gives null, which callers must check before
    // drawing.
    if (!texture || texture->GetLoadState() != kAssetLoaded) return nullptr;
    std::unique_ptr<TStartSprite> start(new TStartSprite());
    start->mSprite = TAnimatedSprite::Create(0);
    start->mSprite->SetTexture(texture);
    start->mSprite->spec = TDrawSpec(TVec2(x, y), 1.0f, 1.0f, 0);
    start->mSprite->PlayAnimation("main");
    return start;
}

TStartSprite::~TStartSprite() = default;

void TStartSprite::Draw() {
    TRenderer* renderer = TRenderer::Instance();
    TBegin2dGuard block(renderer->Begin2d());
    if (!renderer->Is2d()) return;
    const std::shared_ptr<T2dAnimationInstance>& instance = mSprite->GetInstance();
    // This makes the loop: once the sequence has finished, the next draw starts it again. Outside
    // a 2D block the method has already returned, so nothing restarts.
    if (!instance || !instance->IsActive()) mSprite->PlayAnimation("main");
    mSprite->Draw(TDrawSpec(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0), -1);
}

}  // namespace Brassmoor
