/*
 * Opens a hidden GL video host through SDL's offscreen driver, with vsync off so that presenting
 * doesn't wait for a display.
 */
#include "tests/support/offscreenvideo.h"

#include <cstdlib>

namespace host::testing {

video::PresentationParameters OffscreenParameters(int width, int height) {
    video::PresentationParameters parameters;
    parameters.width = width;
    parameters.height = height;
    parameters.vsync = false;
    return parameters;
}

std::unique_ptr<video::VideoHost> OpenOffscreenVideo(const char* title, int width, int height) {
    // Must come before Create, since SDL reads the driver name when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return video::VideoHost::Create(title, OffscreenParameters(width, height), true);
}

void (*GlFinish(video::VideoHost& video))() {
    return reinterpret_cast<void (*)()>(video.Window().GetProcAddress("glFinish"));
}

}  // namespace host::testing
