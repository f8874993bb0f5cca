#pragma once

#include <cstdint>
#include <memory>

#include "core/base/clock.h"
#include "core/render/animatedtexture.h"
#include "core/sprite/instance2d.h"
#include "core/sprite/sprite.h"

namespace TS50 {

// A sprite that shows the frames of an animated texture: set by hand (SetFrame), or played by a 2D animation
// instance against the sprite's clock, advanced each time the sprite is drawn.
class TAnimatedSprite : public TSprite {
    TS_DECLARE_CLASS(TAnimatedSprite, TSprite)
public:
    static std::shared_ptr<TAnimatedSprite> Create(std::int32_t order);
    explicit TAnimatedSprite(std::int32_t order) : TSprite(order) {}
    ~TAnimatedSprite() override;

    void Draw(const TDrawSpec& parentSpec, std::int32_t levels) override;
    // The frame's own transform and registration point apply to this call only; the sprite's spec is unchanged.
    TRect GetBounds(const TDrawSpec& parentSpec, std::int32_t levels) override;
    bool HitTest(std::int32_t x, std::int32_t y, const TDrawSpec& parentSpec, std::int32_t alphaThreshold,
                 std::int32_t levels) override;
    void SetTexture(const std::shared_ptr<TTexture>& texture) override;

    // Below -1: ignored. Also moves a running animation to that frame.
    virtual void SetFrame(std::int32_t frame);
    virtual std::int32_t GetFrame() const { return mFrame; }
    // The animated texture's frame count, 1 without one.
    virtual std::int32_t GetFrameCount();

    // Brings a running animation up to its clock and shows its frame (and a texture it switched to). Draw does
    // this first; an update pass may do it instead.
    void Advance();
    void SetClock(const TClockPtr& clock);
    const TClockPtr& GetClock() const { return mClock; }
    // Plays the animated texture's timeline of that name.
    void PlayAnimation(const TString& name);
    // An empty animation stops.
    void StartAnimation(const TAnimationPtr& animation);
    void StopAnimation();
    const std::shared_ptr<TAnimatedTexture>& GetAnimatedTexture() const { return mAnimatedTexture; }
    const std::shared_ptr<T2dAnimationInstance>& GetInstance() const { return mInstance; }

protected:
    std::int32_t TextureAlphaAt(float x, float y, const TDrawSpec& spec) override;

private:
    // Takes the texture (an animated one or not) without touching the frame.
    void TakeTexture(const std::shared_ptr<TTexture>& texture);
    // Stores the frame and shows it on the animated texture.
    void ShowFrame(std::int32_t frame);

    std::int32_t mFrame = 0;
    std::shared_ptr<TAnimatedTexture> mAnimatedTexture;
    std::shared_ptr<T2dAnimationInstance> mInstance;
    TClockPtr mClock;
};

}  // namespace TS50
