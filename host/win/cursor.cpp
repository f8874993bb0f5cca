/*
 * Maps Win32-style cursor handles, the display counter and pointer positions onto SDL. Handles
 * point into a fixed table whose SDL images are made on first load. The selected cursor and the
 * counter share one mutex, and Apply combines them into SDL's single visible or hidden state after
 * each change. The position calls convert between screen and window coordinates and do not take
 * that mutex.
 */
#include "host/win/cursor.h"

#include <SDL2/SDL.h>

#include <mutex>

#include "host/win/sdlvideo.h"

namespace host {

struct HCURSOR__ {
    int id;
    SDL_SystemCursor system;
    SDL_Cursor* image;
    // Set once creation has been tried, even if image stayed null, so a driver without system
    // cursors is not asked again.
    bool loaded;
};
namespace {

std::mutex cursorLock;
HCURSOR__ cursors[] = {
    {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW, nullptr, false},
    {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM, nullptr, false},
    {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT, nullptr, false},
    {IDC_HAND, SDL_SYSTEM_CURSOR_HAND, nullptr, false},
};
HCURSOR current = &cursors[0];
int displayCount = 0;

// Callers hold cursorLock. Showing needs both a cursor and a count of 0 or more, so neither
// SetCursor nor ShowCursor can override the other.
void Apply() { SDL_ShowCursor(current != nullptr && displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, int cursorId) {
    std::lock_guard<std::mutex> hold(cursorLock);
    for (HCURSOR__& cursor : cursors) {
        if (cursor.id != cursorId) continue;
        // If video cannot start, loaded stays false and a later LoadCursor tries again; the handle
        // is returned either way.
        if (!cursor.loaded && EnsureVideo()) {
            // Null when the video driver has no system cursors; the default cursor stands in.
            cursor.image = SDL_CreateSystemCursor(cursor.system);
            cursor.loaded = true;
        }
        return &cursor;
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard<std::mutex> hold(cursorLock);
    HCURSOR previous = current;
    current = cursor;
    if (cursor != nullptr) SDL_SetCursor(cursor->image != nullptr ? cursor->image : SDL_GetDefaultCursor());
    Apply();
    return previous;
}

HCURSOR GetCursor() {
    std::lock_guard<std::mutex> hold(cursorLock);
    return current;
}

int ShowCursor(BOOL show) {
    std::lock_guard<std::mutex> hold(cursorLock);
    // Hides and shows must balance: two hides from 0 give -2, one show gives -1 and the cursor
    // stays hidden, and a second show brings it back.
    displayCount += show ? 1 : -1;
    Apply();
    return displayCount;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return 0;
    // The program's own input moves the pointer that the rest of the program sees, as a device's would.
    if (PlacedPointer(point)) return 1;
    if (!EnsureVideo()) return 0;
    int x = 0;
    int y = 0;
    SDL_Window* focus = SDL_GetMouseFocus();
    if (focus != nullptr) {
        // Window-relative state is known on every driver; the global one is not.
        int left = 0;
        int top = 0;
        SDL_GetMouseState(&x, &y);
        SDL_GetWindowPosition(focus, &left, &top);
        // Adds the window's origin to get screen coordinates: a pointer at 20,30 in a window at
        // 100,50 is reported as 120,80.
        x += left;
        y += top;
    } else {
        SDL_GetGlobalMouseState(&x, &y);
    }
    *point = POINT{x, y};
    return 1;
}

BOOL SetCursorPos(int x, int y) {
    if (!EnsureVideo()) return 0;
    // Some drivers cannot warp globally; the fallback moves the pointer relative to the window
    // with mouse focus, or else keyboard focus, and fails when there is neither.
    if (SDL_WarpMouseGlobal(x, y) == 0) return 1;
    SDL_Window* focus = SDL_GetMouseFocus();
    if (focus == nullptr) focus = SDL_GetKeyboardFocus();
    if (focus == nullptr) return 0;
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(focus, &left, &top);
    SDL_WarpMouseInWindow(focus, x - left, y - top);
    return 1;
}

}  // namespace host
