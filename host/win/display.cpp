#include "host/win/display.h"

#include <SDL2/SDL.h>

#include "host/os/clock.h"
#include "host/os/log.h"
#include "host/win/sdlvideo.h"
#include "host/win/window.h"
#include "host/win/windowsize.h"

namespace host {
namespace {

DEVMODE ToDevMode(const SDL_DisplayMode& mode) {
    DEVMODE result{};
    result.dmBitsPerPel = static_cast<DWORD>(SDL_BYTESPERPIXEL(mode.format) * 8);
    result.dmPelsWidth = static_cast<DWORD>(mode.w);
    result.dmPelsHeight = static_cast<DWORD>(mode.h);
    result.dmDisplayFrequency = static_cast<DWORD>(mode.refresh_rate);
    return result;
}

// How long a window manager gets to carry out a full-screen request; without one the window never changes.
constexpr std::uint32_t kFullScreenWaitMs = 1000;

// Whether the window came to cover the display: the mode's size, or the display's own when the window system
// kept its mode. Read from the window system, not from SDL, which reports the mode's size taken or not.
bool CoversDisplay(SDL_Window* sdl, const SDL_DisplayMode& mode, int* width, int* height) {
    const std::uint32_t start = GetTimeMs();
    for (;;) {
        GetRealWindowSize(sdl, width, height);
        SDL_DisplayMode current;
        const int display = SDL_GetWindowDisplayIndex(sdl);
        const bool fitsCurrent = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &current) == 0 &&
                                 *width == current.w && *height == current.h;
        if ((*width == mode.w && *height == mode.h) || fitsCurrent) return true;
        if (GetTimeMs() - start >= kFullScreenWaitMs) return false;
        SleepMs(20);
    }
}

}  // namespace

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            SDL_DisplayMode mode;
            if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
            return index == SM_CXSCREEN ? mode.w : mode.h;
        }
        case SM_CYCAPTION:
            return 23;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXFIXEDFRAME:
        case SM_CYFIXEDFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        case SM_CMOUSEBUTTONS:
            return 5;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        default:
            return 0;
    }
}

BOOL EnumDisplaySettings(const char* deviceName, DWORD modeNumber, DEVMODE* mode) {
    if (mode == nullptr || !EnsureVideo()) return 0;
    SDL_DisplayMode found;
    int result = -1;
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
        result = SDL_GetCurrentDisplayMode(0, &found);
    } else if (modeNumber == ENUM_REGISTRY_SETTINGS) {
        result = SDL_GetDesktopDisplayMode(0, &found);
    } else if (static_cast<int>(modeNumber) >= 0 && static_cast<int>(modeNumber) < SDL_GetNumDisplayModes(0)) {
        result = SDL_GetDisplayMode(0, static_cast<int>(modeNumber), &found);
    }
    if (result != 0) return 0;
    *mode = ToDevMode(found);
    return 1;
}

LONG ChangeWindowDisplaySettings(HWND window, const DEVMODE* mode) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr) return DISP_CHANGE_FAILED;
    if (mode == nullptr) return SDL_SetWindowFullscreen(sdl, 0) == 0 ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
    SDL_DisplayMode wanted{};
    wanted.w = static_cast<int>(mode->dmPelsWidth);
    wanted.h = static_cast<int>(mode->dmPelsHeight);
    wanted.refresh_rate = static_cast<int>(mode->dmDisplayFrequency);
    SDL_DisplayMode closest;
    if (wanted.w <= 0 || wanted.h <= 0 || SDL_GetClosestDisplayMode(0, &wanted, &closest) == nullptr) {
        return DISP_CHANGE_BADMODE;
    }
    if (SDL_SetWindowDisplayMode(sdl, &closest) != 0) return DISP_CHANGE_BADMODE;
    // SDL switches a hidden window only when it is shown; shown now, the switch happens here and can be checked.
    if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) == 0) SDL_ShowWindow(sdl);
    int before[2] = {0, 0};
    GetRealWindowSize(sdl, &before[0], &before[1]);
    if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0) {
        Log("Display: full screen %dx%d refused: %s", closest.w, closest.h, SDL_GetError());
        return DISP_CHANGE_FAILED;
    }
    int real[2] = {0, 0};
    if (CoversDisplay(sdl, closest, &real[0], &real[1])) return DISP_CHANGE_SUCCESSFUL;
    Log("Display: full screen %dx%d did not happen: the window system left the window at %dx%d (no window manager "
        "carried the request out); it stays a window",
        closest.w, closest.h, real[0], real[1]);
    SDL_SetWindowFullscreen(sdl, 0);
    // SDL still counts the window at the mode's size; the window's own size is told back to it.
    SDL_SetWindowSize(sdl, before[0], before[1]);
    return DISP_CHANGE_FAILED;
}

BOOL IsWindowFullscreen(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0 ? 1 : 0;
}

}  // namespace host
