#pragma once

#include <memory>

namespace TS50 {

class TTexture;

// A screenshot of a run nobody watches, to check a start-up on a machine without a display. With the setting
// "headlessscreenshot" at 1, the game runs for the seconds of "headlessseconds" (3 when unset or not above 0);
// then the back buffer is captured at the end of a frame, saved as "user:screenshot.png" (its path printed on
// stdout and logged) and the program is asked to close. With "headlessuntilclosed" at 1 it runs on after the
// screenshot until the game ends its own way. Main thread only.
class THeadlessShot {
public:
    static constexpr const char* kFileName = "user:screenshot.png";

    // Empty unless the settings ask for the screenshot.
    static std::unique_ptr<THeadlessShot> FromSettings();
    ~THeadlessShot();

    // Called every frame after the game's update, with the screen's size.
    void Step(float elapsedSeconds, int width, int height);
    bool IsDone() const { return mDone; }

private:
    THeadlessShot() = default;
    void Finish();

    float mSeconds = 3.0f;
    bool mUntilClosed = false;
    float mElapsed = 0.0f;
    bool mDone = false;
    std::shared_ptr<TTexture> mCapture;
};

}  // namespace TS50
