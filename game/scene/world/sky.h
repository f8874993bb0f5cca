#pragma once

#include <memory>

#include "core/base/vec.h"

namespace TS50 {
class TPrefsDB;
class TTexture;
}  // namespace TS50

namespace Brassmoor {

// The sky behind every scene: one picture, "qen/sky", 1024 pixels wide and repeating sideways, drawn centred at
// its position. A scene change scrolls it by half of the scene's slide, so it seems far away; its position is
// kept as the current player's "SkyPosX" and "SkyPosY" so that the player finds it where it was left. A member of
// the game window. Main thread only.
class Sky {
public:
    static constexpr const char* kPicture = "qen/sky";
    static constexpr float kWidth = 1024.0f;

    // Takes the current player's saved position (default (512, -192)). The prefs outlive the sky.
    explicit Sky(TS50::TPrefsDB& prefs);
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    // Asks the loader for the picture. Apart from the constructor, so that the game window can ask for its first
    // scene's pictures first: the scene's build waits for those on a schedule, while the sky is drawn only once the
    // scene stands.
    void AskPicture();
    // Draws the picture at its position plus the slide offset, with a second copy beside it wherever the first
    // leaves the 1024-pixel screen uncovered. Inside a 2D block only.
    void Draw();
    // At the start of a scene change, v being minus the scene's slide vector: saves where the change will leave the
    // sky (half of v further), plus a half and truncated toward zero. The position itself moves only with the slide
    // offset.
    void Scroll(TS50::TVec2 v);
    // The game window's slide offset on each tick of a scene change.
    void SetSlide(TS50::TVec2 offset) {
        slideX = offset.x;
        slideY = offset.y;
    }
    // At the end of a scene change: takes the slide offset into the position, rounds x to a whole pixel and wraps it
    // back by a picture width once it has left (-511, 1535), then saves the position (y to the nearest pixel), so
    // that the sky is found again where it was left.
    void Commit();

    float y = -192.0f;
    float x = 512.0f;
    float slideY = 0.0f;
    float slideX = 0.0f;
    std::shared_ptr<TS50::TTexture> picture;

private:
    TS50::TPrefsDB& mPrefs;
};

}  // namespace Brassmoor
