#pragma once

// A hidden GL device on SDL's offscreen driver (Mesa's software renderer), for the tests and benchmarks that draw
// for real.
#include <cstdlib>
#include <memory>

#include "host/video/glwindow.h"

namespace host::testing {

// Immediate presentation of the given back-buffer size.
inline video::PresentationParameters OffscreenParameters(int width, int height) {
    video::PresentationParameters parameters;
    parameters.width = width;
    parameters.height = height;
    parameters.vsync = false;
    return parameters;
}

// Null when no offscreen GL device can be made. A video driver chosen in the environment is kept.
inline std::unique_ptr<video::VideoHost> OpenOffscreenVideo(const char* title, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return video::VideoHost::Create(title, OffscreenParameters(width, height), true);
}

}  // namespace host::testing
