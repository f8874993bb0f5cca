/*
 * Turns caller-owned pixels into an SDL cursor, shows it, and then frees the cursor it replaces
 * and stores the new one in its place.
 */
#include "host/video/cursorimage.h"

#include "host/log.h"

namespace host {

void ReplaceCursorImage(SDL_Cursor** current, const std::uint32_t* pixels, int width, int height, int hotX, int hotY,
                        const char* who) {
    SDL_Cursor* next = nullptr;
    if (pixels != nullptr) {
        // The surface borrows the pixels, so they must stay valid until it is freed; a
        // 32-pixel-wide image has a pitch of 128 bytes.
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                                width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (image == nullptr) {
            Log("%s: cursor image could not be made: %s", who, SDL_GetError());
            return;
        }
        next = SDL_CreateColorCursor(image, hotX, hotY);
        SDL_FreeSurface(image);
    }
    SDL_SetCursor(next != nullptr ? next : SDL_GetDefaultCursor());
    if (*current != nullptr) SDL_FreeCursor(*current);
    *current = next;
}

}  // namespace host
