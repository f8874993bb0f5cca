#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

namespace host {

// Shows a colour cursor made from ARGB pixels (null: the system's default cursor) and frees the one it replaces.
// *current holds the cursor this window made, or null. On failure a line prefixed with who is logged and the
// cursor stays as it was.
void ReplaceCursorImage(SDL_Cursor** current, const std::uint32_t* pixels, int width, int height, int hotX, int hotY,
                        const char* who);

}  // namespace host
