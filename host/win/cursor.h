#pragma once

#include "host/win/types.h"

// The mouse cursor, shaped like Win32, over SDL2's cursor.
namespace host {

constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_HAND = 32649;

// One of the standard cursors above (the instance is ignored); null for other ids. The handle stays valid for the
// process even when the video driver has no such cursor image (it then shows the default cursor).
HCURSOR LoadCursor(HINSTANCE instance, int cursorId);
// Shows that cursor; null hides the cursor until a cursor is set again. Returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: the cursor shows while it is 0 or more (it starts at 0). Returns the new count.
int ShowCursor(BOOL show);
// The pointer in screen coordinates: where the program's own input (SendPointerMove, window.h) put it last, until
// the device's pointer moves.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

}  // namespace host
