/*
 * Keeps a Win32-style open state in front of SDL's clipboard text. One flag, guarded by a mutex,
 * spans the calls from open to close; the mutex itself is held only within each call.
 */
#include "host/win/clipboard.h"

#include <SDL2/SDL.h>

#include <mutex>

#include "host/win/sdlvideo.h"

namespace host {
namespace {

std::mutex clipboardLock;
// Belongs to the whole process: the owner passed to OpenClipboard is not recorded, so a close from
// another thread also ends it.
bool open = false;

bool IsText(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

}  // namespace

BOOL OpenClipboard(HWND owner) {
    if (!EnsureVideo()) return 0;
    std::lock_guard<std::mutex> hold(clipboardLock);
    // A second opener fails at once instead of waiting, so a caller that wants the clipboard must
    // try again.
    if (open) return 0;
    open = true;
    return 1;
}

BOOL CloseClipboard() {
    std::lock_guard<std::mutex> hold(clipboardLock);
    if (!open) return 0;
    open = false;
    return 1;
}

BOOL EmptyClipboard() {
    std::lock_guard<std::mutex> hold(clipboardLock);
    if (!open) return 0;
    return SDL_SetClipboardText("") == 0 ? 1 : 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (!IsText(format) || !EnsureVideo()) return 0;
    return SDL_HasClipboardText() ? 1 : 0;
}

BOOL SetClipboardData(UINT format, const std::string& text) {
    std::lock_guard<std::mutex> hold(clipboardLock);
    if (!open || !IsText(format)) return 0;
    return SDL_SetClipboardText(text.c_str()) == 0 ? 1 : 0;
}

BOOL GetClipboardData(UINT format, std::string* text) {
    std::lock_guard<std::mutex> hold(clipboardLock);
    if (!open || !IsText(format) || text == nullptr || !SDL_HasClipboardText()) return 0;
    // SDL returns an allocated copy, which must go back through SDL_free.
    char* copy = SDL_GetClipboardText();
    if (copy == nullptr) return 0;
    text->assign(copy);
    SDL_free(copy);
    return 1;
}

}  // namespace host
