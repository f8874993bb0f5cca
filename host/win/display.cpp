#include "host/win/display.h"

#include <SDL2/SDL.h>

#include "host/win/sdlvideo.h"
#include "host/win/window.h"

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
    return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0 ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}

BOOL IsWindowFullscreen(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0 ? 1 : 0;
}

}  // namespace host
