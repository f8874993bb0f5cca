/*
 * Shows one frame of an animated texture, chosen by hand or by a running animation instance. A
 * frame travels from the instance to mFrame and from there to the texture's current frame. Texture
 * objects are held by shared pointer and carry a current frame of their own, so drawing, bounds
 * and hit tests set mFrame on the texture first instead of relying on what it last showed.
 */
#include "core/sprite/animatedsprite.h"

namespace TS50 {

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(std::int32_t order) {
    return std::make_shared<TAnimatedSprite>(order);
}

// GetInstance hands the instance out by shared pointer, so it can outlive the sprite and is
// stopped here, not just released.
TAnimatedSprite::~TAnimatedSprite() { StopAnimation(); }

void TAnimatedSprite::TakeTexture(const std::shared_ptr<TTexture>& texture) {
    TSprite::SetTexture(texture);
    mAnimatedTexture = AssetCast<TAnimatedTexture>(texture);
}

void TAnimatedSprite::SetTexture(const std::shared_ptr<TTexture>& texture) {
    TakeTexture(texture);
    if (texture) SetFrame(0);
}

void TAnimatedSprite::ShowFrame(std::int32_t frame) {
    if (frame < -1) return;
    mFrame = frame;
    // Frame -1 passes both tests. With four frames, 6 is stored in mFrame but not handed to the
    // texture here.
    if (mAnimatedTexture && frame < mAnimatedTexture->GetFrameCount()) mAnimatedTexture->SetCurrentFrame(frame);
}

void TAnimatedSprite::SetFrame(std::int32_t frame) {
    if (frame < -1) return;
    ShowFrame(frame);
    if (mInstance && mAnimatedTexture && frame < mAnimatedTexture->GetFrameCount()) mInstance->SetTextureFrame(frame);
}

std::int32_t TAnimatedSprite::GetFrameCount() { return mAnimatedTexture ? mAnimatedTexture->GetFrameCount() : 1; }

void TAnimatedSprite::Advance() {
    if (!mInstance) return;
    mInstance->Update();
    // A texture switched to shows the frame the instance chose, not the first one.
    if (std::shared_ptr<TAnimatedTexture> switched = mInstance->TakeSwitchedTexture()) TakeTexture(switched);
    // Comes after the texture switch, so the frame is checked against the new texture's count and
    // set on it.
    ShowFrame(mInstance->GetFrame());
}

void TAnimatedSprite::Draw(const TDrawSpec& parentSpec, std::int32_t levels) {
    Advance();
    if (mAnimatedTexture) mAnimatedTexture->SetCurrentFrame(mFrame);
    TSprite::Draw(parentSpec, levels);
}

TRect TAnimatedSprite::GetBounds(const TDrawSpec& parentSpec, std::int32_t levels) {
    if (!mAnimatedTexture) return TSprite::GetBounds(parentSpec, levels);
    mAnimatedTexture->SetCurrentFrame(mFrame);
    // The frame's placement goes into the parent's spec of this call: the owner's anchor is left alone.
    TDrawSpec copy = parentSpec;
    const TAnimationFrame* frame = mAnimatedTexture->GetFrameInfo(mFrame);
    if (frame && frame->HasTransform()) copy.transform = Mat3Multiply(FrameTransform(*frame), copy.transform);
    // An anchor of the sprite's own wins over the frame's registration point.
    if (spec.flags & TDrawSpec::kAnchor) return TSprite::GetBounds(copy, levels);
    // The base class gets the registration point through the member spec, which is put back whole
    // before returning.
    const TDrawSpec saved = spec;
    spec.flags |= TDrawSpec::kAnchor;
    std::int32_t rx = 0, ry = 0;
    mAnimatedTexture->GetFrameRegistration(mFrame, &rx, &ry);
    spec.anchor = TVec2(static_cast<float>(rx), static_cast<float>(ry));
    const TRect bounds = TSprite::GetBounds(copy, levels);
    spec = saved;
    return bounds;
}

bool TAnimatedSprite::HitTest(std::int32_t x, std::int32_t y, const TDrawSpec& parentSpec, std::int32_t alphaThreshold,
                              std::int32_t levels) {
    if (mAnimatedTexture) mAnimatedTexture->SetCurrentFrame(mFrame);
    return TSprite::HitTest(x, y, parentSpec, alphaThreshold, levels);
}

std::int32_t TAnimatedSprite::TextureAlphaAt(float x, float y, const TDrawSpec& drawSpec) {
    if (!mAnimatedTexture) return TSprite::TextureAlphaAt(x, y, drawSpec);
    mAnimatedTexture->SetCurrentFrame(mFrame);
    const TAnimationFrame* frame = mAnimatedTexture->GetFrameInfo(mFrame);
    if (!frame) return -1;
    return PictureAlphaAt(mAnimatedTexture->GetFrameTexture(mFrame), x, y, PlaceFrame(*frame, drawSpec));
}

void TAnimatedSprite::SetClock(const TClockPtr& clock) {
    // Kept for instances started later; a running one also rewinds its timeline.
    mClock = clock;
    if (mInstance) mInstance->SetClock(clock);
}

void TAnimatedSprite::PlayAnimation(const TString& name) {
    if (mAnimatedTexture) StartAnimation(mAnimatedTexture->FindAnimation(name));
}

void TAnimatedSprite::StartAnimation(const TAnimationPtr& animation) {
    if (!animation) {
        StopAnimation();
        return;
    }
    mInstance = T2dAnimationInstance::Create(animation, mClock);
}

// mFrame is left alone, so the sprite keeps its last frame.
void TAnimatedSprite::StopAnimation() {
    if (!mInstance) return;
    mInstance->Stop();
    mInstance.reset();
}

}  // namespace TS50
