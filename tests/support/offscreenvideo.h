#pragma once

// A hidden GL device on SDL's offscreen driver (Mesa's software renderer), for the tests and benchmarks that draw
// for real.
#include <memory>

#include "host/video/glwindow.h"

namespace host::testing {

// Immediate presentation of the given back-buffer size.
video::PresentationParameters OffscreenParameters(int width, int height);

// Null when no offscreen GL device can be made. A video driver chosen in the environment is kept.
std::unique_ptr<video::VideoHost> OpenOffscreenVideo(const char* title, int width, int height);

// The device's glFinish, to end a frame only when its rasterising is done.
void (*GlFinish(video::VideoHost& video))();

}  // namespace host::testing
