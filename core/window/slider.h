#pragma once

#include <memory>

#include "core/script/luahandle.h"
#include "core/window/message.h"
#include "core/window/window.h"

namespace TS50 {

class TImage;
class TTexture;

// A slider: a rail of three images (an end, a stretched middle, the other end) and a thumb image window that the
// user drags. Its value, 0 to 1, places the thumb along the rail. Every change that is not quiet and every release
// of a drag are sent up from the parent as window messages, as is a click on the rail beside the thumb (a page
// step); a change that is not quiet also runs the style's Lua "command" with the new value, as a button runs
// its command. The rail images are drawn for a vertical rail and laid across transposed when the slider is
// horizontal. The thumb belongs to the window tree once the slider is set up, so the slider finds it by id each
// time and does without it once it is gone. Made by dialog scripts as Slider{...}. Main thread only.
class TSlider : public TWindow {
    TS_DECLARE_CLASS_FACTORY(TSlider, TWindow, TSlider::Create)

public:
    static TWindow* Create();

    TSlider();
    ~TSlider() override;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnMouseDown(const TWindowPoint& point) override;
    bool OnMouseUp(const TWindowPoint& point) override;
    bool OnMouseMove(const TWindowPoint& point) override;
    bool OnMouseLeave() override;

    float GetValue() const { return mValue; }
    // Clamped to 0..1; unless quiet, sends kSliderValChanged (even for the same value).
    void SetValue(float value, bool quiet);
    void SetRailImages(const std::shared_ptr<TTexture>& top, const std::shared_ptr<TTexture>& middle,
                       const std::shared_ptr<TTexture>& bottom);
    void SetThumbImages(const std::shared_ptr<TTexture>& normal, const std::shared_ptr<TTexture>& hover);
    bool IsHorizontal() const { return mHorizontal; }
    void SetHorizontal(bool horizontal) { mHorizontal = horizontal; }
    // The thumb while it is the slider's own or its child; null once it has been taken away.
    TImage* GetThumb() const;

    // The value a drag gives: the pointer's offset from the grab point over the thumb's travel, in 0..1; 0 when
    // the thumb is as long as the rail or longer.
    static float DragValue(std::int32_t offset, std::int32_t length, std::int32_t thumbLength);

private:
    void UpdateThumbPosition();
    void FitThickness();
    int DrawRailPiece(const std::shared_ptr<TTexture>& image, int along, bool stretch, struct TVertexColored* quad);
    TRect ThumbRect() const;
    std::int32_t Length() const { return mHorizontal ? GetWidth() : GetHeight(); }
    std::int32_t Across() const { return mHorizontal ? GetHeight() : GetWidth(); }
    void Send(std::int32_t kind);
    void RunCommand();
    void ShowThumb(bool hover);

    int mDragging = 0;
    bool mStylesRead = false;
    // The thumb until it becomes a child; from then on the tree owns it and it is known by id alone.
    std::unique_ptr<TImage> mOwnThumb;
    TWindowId mThumbId = kNoWindowId;
    std::unique_ptr<TLuaFunction> mCommand;
    std::shared_ptr<TTexture> mThumbImages[2];
    std::shared_ptr<TTexture> mRailImages[3];
    float mValue = 0.0f;
    float mScale = 1.0f;
    float mOpacity = 1.0f;
    std::int32_t mCrossOffset = 0;
    std::int32_t mThickness = 0;
    TWindowPoint mGrab;
    bool mHorizontal = false;
};

}  // namespace TS50
