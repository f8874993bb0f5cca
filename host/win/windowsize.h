#pragma once

struct SDL_Window;

namespace host {

// The client size the window system gives the window now. SDL reports the asked size at once, and a full-screen
// request as the mode's size whether or not a window manager carried it out; under X the server is asked, which
// knows. Elsewhere SDL's answer stands.
void GetRealWindowSize(SDL_Window* window, int* width, int* height);

}  // namespace host
