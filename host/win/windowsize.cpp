/*
 * Reports a window's size, starting from SDL's figure and, on X11, replacing it with the server's.
 */
#include "host/win/windowsize.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace host {

void GetRealWindowSize(SDL_Window* window, int* width, int* height) {
    SDL_GetWindowSize(window, width, height);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in before the call.
    SDL_VERSION(&info.version);
    // On either early return the size SDL already stored stands.
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return;
    *width = attributes.width;
    *height = attributes.height;
#endif
}

}  // namespace host
