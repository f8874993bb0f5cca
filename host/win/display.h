#pragma once

#include "host/win/types.h"

// Screen metrics and display modes, shaped like Win32, over SDL2's first display.
namespace host {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;

// The screen size is the first display's desktop mode (0 when there is no video); the frame metrics are fixed
// values of this layer, since window decorations belong to the window manager; unknown indices give 0.
int GetSystemMetrics(int index);

// A display mode. dmBitsPerPel is bytes per pixel times 8 (32 for the usual 24-bit colour modes).
struct DEVMODE {
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFrequency;
};

constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
constexpr DWORD ENUM_REGISTRY_SETTINGS = static_cast<DWORD>(-2);  // the desktop mode

// Mode modeNumber (0, 1, ... until FALSE) of the first display, or the current or desktop mode. The device name is
// ignored: there is one display here.
BOOL EnumDisplaySettings(const char* deviceName, DWORD modeNumber, DEVMODE* mode);

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;

// Full screen belongs to a window under SDL: the window takes the display mode closest to the asked size and covers
// the display; a null mode returns it to the desktop as a window.
LONG ChangeWindowDisplaySettings(HWND window, const DEVMODE* mode);
BOOL IsWindowFullscreen(HWND window);

}  // namespace host
