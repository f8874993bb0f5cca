/*
 * Translates keyboard, text, mouse, window and quit events from SDL into Windows-style messages,
 * which are appended in order to a vector the caller owns. Translate picks a handler by event
 * type; each handler updates the translator's state and builds its messages from that state, so
 * the order of the two steps inside a handler matters. Key presses also leave their lParam behind
 * for the text event that follows. Hover is the one message that no event makes: TrackMouse arms
 * it, pointer movement restarts it, and Poll delivers it, so the caller has to poll again when
 * NextDeadline says. Lookup tables and free functions map keys and buttons between the two
 * vocabularies.
 */
#include "host/win/translator.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/win/keys.h"

namespace host {
namespace {

// The two extra buttons share one press message and differ only in their XBUTTON word, so a lookup
// by message has to compare that word too.
constexpr MouseButtonInfo kMouseButtons[] = {
    {SDL_BUTTON_LEFT, VK_LBUTTON, WM_LBUTTONDOWN, 0, MK_LBUTTON},
    {SDL_BUTTON_RIGHT, VK_RBUTTON, WM_RBUTTONDOWN, 0, MK_RBUTTON},
    {SDL_BUTTON_MIDDLE, VK_MBUTTON, WM_MBUTTONDOWN, 0, MK_MBUTTON},
    {SDL_BUTTON_X1, VK_XBUTTON1, WM_XBUTTONDOWN, XBUTTON1, MK_XBUTTON1},
    {SDL_BUTTON_X2, VK_XBUTTON2, WM_XBUTTONDOWN, XBUTTON2, MK_XBUTTON2},
};

// A scan code alone does not name a key: Enter and keypad Enter are both 0x1C, Pause and Num Lock
// both 0x45. The extended flag tells such pairs apart.
struct ScanEntry {
    SDL_Scancode sdl;
    int vk;
    int scan;
    bool extended;
};

// Keys whose virtual key does not depend on the layout, with their set-1 scan codes.
constexpr ScanEntry kScanTable[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR, 0x7E, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

// The numeric pad from 1 to 9, then 0 and the decimal point, in SDL's scancode order.
struct PadEntry {
    // Num Lock chooses between the two virtual keys; the scan code is the same for both.
    int digitVk;
    int navigationVk;
    int scan;
};
// Indexed by the distance from SDL_SCANCODE_KP_1, so the order of the entries must stay that of
// SDL's scancodes: the 0 key is at index 9 and the decimal point at index 10.
constexpr PadEntry kPad[] = {
    {VK_NUMPAD0 + 1, VK_END, 0x4F},  {VK_NUMPAD0 + 2, VK_DOWN, 0x50},  {VK_NUMPAD0 + 3, VK_NEXT, 0x51},
    {VK_NUMPAD0 + 4, VK_LEFT, 0x4B}, {VK_NUMPAD0 + 5, VK_CLEAR, 0x4C}, {VK_NUMPAD0 + 6, VK_RIGHT, 0x4D},
    {VK_NUMPAD0 + 7, VK_HOME, 0x47}, {VK_NUMPAD0 + 8, VK_UP, 0x48},    {VK_NUMPAD0 + 9, VK_PRIOR, 0x49},
    {VK_NUMPAD0, VK_INSERT, 0x52},   {VK_DECIMAL, VK_DELETE, 0x53},
};

// Set-1 scan codes of the letters, a to z.
constexpr unsigned char kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Layout-dependent keys take their virtual key from the character the layout gives them.
int VkForCharacter(int keycode) {
    // Virtual keys of letters and digits equal their upper-case ASCII codes, while SDL's keycodes
    // are lower case: 'q' (0x71) gives 0x51. A character with no entry below gives 0, which tells
    // the caller to fall back on the key's position.
    if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
    if (keycode >= '0' && keycode <= '9') return keycode;
    switch (keycode) {
        case ';':
            return VK_OEM_1;
        case '=':
            return VK_OEM_PLUS;
        case ',':
            return VK_OEM_COMMA;
        case '-':
            return VK_OEM_MINUS;
        case '.':
            return VK_OEM_PERIOD;
        case '/':
            return VK_OEM_2;
        case '`':
            return VK_OEM_3;
        case '[':
            return VK_OEM_4;
        case '\\':
            return VK_OEM_5;
        case ']':
            return VK_OEM_6;
        case '\'':
            return VK_OEM_7;
        default:
            return 0;
    }
}

// The right and bottom edges are outside: in a client area 640 wide, x 639 is inside and 640 is
// not. An empty area contains no point.
bool Inside(SIZE size, int x, int y) { return x >= 0 && y >= 0 && x < size.cx && y < size.cy; }

MSG Make(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD now) {
    return MSG{window, message, wParam, lParam, now};
}

// Appends the UTF-16 units of a UTF-8 text; broken sequences are skipped.
void Utf16Units(const char* text, std::vector<std::uint16_t>& units) {
    // Read as unsigned, so that bytes from 0x80 up keep their value in the comparisons and shifts
    // below whatever the sign of char.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        std::uint32_t c = *p;
        // The number of continuation bytes the lead byte announces; -1 for a byte that cannot
        // start a sequence, such as a stray continuation byte, which is skipped alone.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three continuation bytes.
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        int i = 1;
        // The terminating zero is not a continuation byte, so a sequence cut short by the end of
        // the text stops the loop there and nothing past the end is read.
        for (; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) break;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Resumes at the byte that broke the sequence, not after it, since that byte may start a
        // valid character of its own.
        if (i <= extra) {
            p += i;
            continue;
        }
        p += extra + 1;
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Drops overlong forms, values beyond Unicode's range and encoded surrogates. The bytes C0
        // 80, for example, decode to 0, below the 0x80 that a two-byte form must reach.
        if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
        if (c >= 0x10000) {
            // Splits the character into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
            // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            c -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(c));
        }
    }
}

}  // namespace

// The scancode says where the key is and fixes the scan code; the keycode says what the layout
// puts there and, for letters, digits and punctuation, decides the virtual key. The range tests
// rely on SDL numbering these groups consecutively.
KeyInfo KeyInfoFor(int sdlScancode, int sdlKeycode, bool numLock) {
    if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z) {
        // On a French layout the key in the Q position has keycode 'a': the result is virtual key
        // 'A' with scan code 0x10, that of the position. A layout whose character is not known
        // here, such as a Cyrillic one, gets the letter of the position.
        int vk = VkForCharacter(sdlKeycode);
        return {vk != 0 ? vk : 'A' + (sdlScancode - SDL_SCANCODE_A), kLetterScan[sdlScancode - SDL_SCANCODE_A], false};
    }
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_0) {
        int index = sdlScancode - SDL_SCANCODE_1;  // 1..9 then 0
        int vk = VkForCharacter(sdlKeycode);
        // SDL puts 0 after 9, as the scan codes do: the 1 key has index 0 and scan code 0x02, the
        // 0 key index 9 and 0x0B. The position's digit is used when the layout puts an unlisted
        // character on the key.
        return {vk != 0 ? vk : (index == 9 ? '0' : '1' + index), 0x02 + index, false};
    }
    if (sdlScancode >= SDL_SCANCODE_F1 && sdlScancode <= SDL_SCANCODE_F12) {
        int index = sdlScancode - SDL_SCANCODE_F1;
        // The scan codes are not contiguous: F1 to F10 run from 0x3B to 0x44, then F11 and F12 are
        // 0x57 and 0x58.
        return {VK_F1 + index, index < 10 ? 0x3B + index : 0x57 + (index - 10), false};
    }
    if (sdlScancode >= SDL_SCANCODE_F13 && sdlScancode <= SDL_SCANCODE_F24) {
        int index = sdlScancode - SDL_SCANCODE_F13;
        return {VK_F13 + index, 0x64 + index, false};
    }
    if (sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_PERIOD) {
        const PadEntry& pad = kPad[sdlScancode - SDL_SCANCODE_KP_1];
        // Not extended even with Num Lock off. This is how a program tells the pad's Left (0x4B)
        // from the arrow key, which has the same virtual key and scan code but is extended.
        return {numLock ? pad.digitVk : pad.navigationVk, pad.scan, false};
    }
    for (const ScanEntry& entry : kScanTable) {
        if (entry.sdl == sdlScancode) {
            int vk = entry.vk;
            // Punctuation follows the layout when the layout puts a known character there.
            if (vk >= VK_OEM_1 && vk <= VK_OEM_7) {
                // A key in the semicolon position that types 's' becomes virtual key 'S' and keeps
                // scan code 0x27; one that types a character without an entry keeps the table's
                // VK_OEM_1.
                int byCharacter = VkForCharacter(sdlKeycode);
                if (byCharacter != 0) vk = byCharacter;
            }
            return {vk, entry.scan, entry.extended};
        }
    }
    // Virtual key 0 makes Key drop the event before it touches any state.
    return {0, 0, false};
}

// There is no range check, so vk must lie from 0 to 255, the bounds of down_.
void InputTranslator::SetDown(int vk, bool down) { down_[static_cast<std::size_t>(vk)] = down; }

bool InputTranslator::IsMinimised(HWND window) const {
    return std::find(minimised_.begin(), minimised_.end(), window) != minimised_.end();
}

// Reads the state as it stands now, so a handler that changes a button must call SetDown first.
WPARAM InputTranslator::MouseKeys() const {
    WPARAM keys = 0;
    for (const MouseButtonInfo& button : kMouseButtons)
        if (down_[static_cast<std::size_t>(button.vk)]) keys |= button.keyFlag;
    if (down_[VK_SHIFT]) keys |= MK_SHIFT;
    if (down_[VK_CONTROL]) keys |= MK_CONTROL;
    return keys;
}

void InputTranslator::Translate(const SDL_Event& event, DWORD now, std::vector<MSG>& out) {
    switch (event.type) {
        case SDL_KEYDOWN:
            Key(event, true, now, out);
            break;
        case SDL_KEYUP:
            Key(event, false, now, out);
            break;
        case SDL_TEXTINPUT:
            Text(event, now, out);
            break;
        case SDL_MOUSEMOTION:
            Motion(event, now, out);
            break;
        case SDL_MOUSEBUTTONDOWN:
            Button(event, true, now, out);
            break;
        case SDL_MOUSEBUTTONUP:
            Button(event, false, now, out);
            break;
        case SDL_MOUSEWHEEL:
            Wheel(event, now, out);
            break;
        case SDL_WINDOWEVENT:
            WindowEvent(event, now, out);
            break;
        case SDL_QUIT:
            // Only a quit signal makes it (closing the last window does not): SIGTERM or SIGINT, and SIGHUP, taken as
            // SIGTERM. They come from a logout, a shutdown, a service stop or a terminal, which kill the process a few
            // seconds later whatever it does, and nobody is there to answer a question: the session ends.
            for (HWND window : windows_.TopLevelWindows()) out.push_back(Make(window, WM_ENDSESSION, 1, 0, now));
            break;
        case SDL_DISPLAYEVENT:
            if (event.display.event == SDL_DISPLAYEVENT_CONNECTED ||
                event.display.event == SDL_DISPLAYEVENT_DISCONNECTED ||
                event.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
                // Read once before the loop, so the windows are all told the same size; the 32 in
                // wParam is the colour depth in bits per pixel.
                SIZE desktop = windows_.DesktopSize();
                for (HWND window : windows_.TopLevelWindows()) {
                    out.push_back(Make(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(desktop.cx, desktop.cy), now));
                }
            }
            break;
        default:
            break;
    }
}

// Works in three steps: record the key's state, send the key message, then send a character if
// this key makes one that SDL reports no text for. The state is recorded even when no window can
// take the message.
void InputTranslator::Key(const SDL_Event& event, bool pressed, DWORD now, std::vector<MSG>& out) {
    const SDL_KeyboardEvent& key = event.key;
    KeyInfo info = KeyInfoFor(key.keysym.scancode, key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0);
    if (info.vk == 0) return;
    HWND window = windows_.FromSdlId(key.windowID);
    // An event whose window id is not in the registry goes to the focused window instead.
    if (window == nullptr) window = focus_;

    // Both values must be read before SetDown changes them. When Alt itself is released, down_
    // already says it is up, and only altBefore still makes the release a WM_SYSKEYUP.
    bool altBefore = down_[VK_MENU];
    bool wasDown = down_[static_cast<std::size_t>(info.vk)];
    // For Shift, Control and Alt this writes the generic key, which is only provisional: releasing
    // left Control while the right one is held clears VK_CONTROL here, and the recomputation below
    // sets it again from the two sides.
    SetDown(info.vk, pressed);
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_LSHIFT:
            SetDown(VK_LSHIFT, pressed);
            break;
        case SDL_SCANCODE_RSHIFT:
            SetDown(VK_RSHIFT, pressed);
            break;
        case SDL_SCANCODE_LCTRL:
            SetDown(VK_LCONTROL, pressed);
            break;
        case SDL_SCANCODE_RCTRL:
            SetDown(VK_RCONTROL, pressed);
            break;
        case SDL_SCANCODE_LALT:
            SetDown(VK_LMENU, pressed);
            break;
        case SDL_SCANCODE_RALT:
            SetDown(VK_RMENU, pressed);
            break;
        default:
            break;
    }
    // Generic modifiers stay down while either side is.
    SetDown(VK_SHIFT, down_[VK_LSHIFT] || down_[VK_RSHIFT] || (info.vk == VK_SHIFT && pressed));
    SetDown(VK_CONTROL, down_[VK_LCONTROL] || down_[VK_RCONTROL] || (info.vk == VK_CONTROL && pressed));
    SetDown(VK_MENU, down_[VK_LMENU] || down_[VK_RMENU] || (info.vk == VK_MENU && pressed));

    bool alt = down_[VK_MENU];
    bool control = down_[VK_CONTROL];
    // A press looks at Alt after the update, so pressing Alt counts as a system key too; a release
    // looks at it before. Holding Control makes the message an ordinary one, even for F10.
    bool system = !control && ((pressed ? alt : altBefore) || info.vk == VK_F10);
    LPARAM data = 1 | (static_cast<LPARAM>(info.scan) << 16);
    if (info.extended) data |= KEYDATA_EXTENDED;
    if (alt) data |= KEYDATA_ALTDOWN;
    // A release always finds the key down before it. For a press, wasDown also catches a second
    // press that arrives with no release in between and is not marked as a repeat.
    if (!pressed || key.repeat != 0 || wasDown) data |= KEYDATA_PREVIOUS;
    if (!pressed) data |= KEYDATA_RELEASED;
    // This return comes after the state update on purpose: without a window no message is sent,
    // but IsDown and later modifier flags still see the key.
    if (window == nullptr) return;

    UINT message = pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back(Make(window, message, static_cast<WPARAM>(info.vk), data, now));
    if (!pressed) return;
    // SDL's text event carries no scan code, so Text takes its lParam from the last press kept
    // here.
    lastKeyData_ = data;

    int character = 0;
    bool altOnly = alt && !control;
    // With Alt and Control both held, as AltGr may be reported, no character is made here;
    // whatever the combination types comes through Text.
    if (!(alt && control)) {
        switch (info.vk) {
            case VK_RETURN:
                character = control ? 10 : 13;
                break;
            case VK_TAB:
                character = control ? 0 : 9;
                break;
            case VK_BACK:
                character = control ? 127 : 8;
                break;
            case VK_ESCAPE:
                character = 27;
                break;
            default:
                // Ctrl+C gives 'C' - 'A' + 1 = 3. A letter without Control leaves character at 0,
                // because SDL sends its text separately and a message from here would type it
                // twice.
                if (control && info.vk >= 'A' && info.vk <= 'Z') character = info.vk - 'A' + 1;
                break;
        }
    }
    if (character != 0) {
        out.push_back(Make(window, altOnly ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(character), data, now));
    }
}

void InputTranslator::Text(const SDL_Event& event, DWORD now, std::vector<MSG>& out) {
    HWND window = windows_.FromSdlId(event.text.windowID);
    if (window == nullptr) window = focus_;
    if (window == nullptr) return;
    std::vector<std::uint16_t> units;
    Utf16Units(event.text.text, units);
    // Alt together with Control counts as ordinary typing, so characters made with such a
    // combination arrive as WM_CHAR and are not taken for menu shortcuts.
    UINT message = down_[VK_MENU] && !down_[VK_CONTROL] ? WM_SYSCHAR : WM_CHAR;
    // The scan code, extended and Alt bits of the press are kept. Before any press lastKeyData_ is
    // 1: repeat count 1 and no scan code.
    LPARAM data = lastKeyData_ & ~(KEYDATA_PREVIOUS | KEYDATA_RELEASED);
    for (std::uint16_t unit : units) out.push_back(Make(window, message, unit, data, now));
}

// With the source's client origin at (100, 50) and the capture window's at (300, 50), x 10 becomes
// 10 + 100 - 300 = -190: captured coordinates may be negative or beyond the client size. If the
// source is unknown, the capture window still gets the event, with the point unchanged. Without a
// capture an unknown source gives null, and the caller drops the event.
HWND InputTranslator::MouseTarget(std::uint32_t sdlId, int* x, int* y) {
    HWND source = windows_.FromSdlId(sdlId);
    if (capture_ == nullptr || capture_ == source) return source;
    if (source != nullptr) {
        POINT from = windows_.ClientOrigin(source);
        POINT to = windows_.ClientOrigin(capture_);
        *x += from.x - to.x;
        *y += from.y - to.y;
    }
    return capture_;
}

void InputTranslator::Motion(const SDL_Event& event, DWORD now, std::vector<MSG>& out) {
    int x = event.motion.x;
    int y = event.motion.y;
    HWND window = MouseTarget(event.motion.windowID, &x, &y);
    if (window == nullptr) return;
    // Sent before PointerAt runs, so when a captured pointer moves out of the window the move
    // comes before its WM_MOUSELEAVE.
    out.push_back(Make(window, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(x, y), now));
    PointerAt(window, x, y, now, out);
}

// Shared by motion and button events. The screen position is updated even when a capture carries
// the pointer outside the window, while pointerWindow_ and pointer_ change to the new point only
// inside the client area.
void InputTranslator::PointerAt(HWND window, int x, int y, DWORD now, std::vector<MSG>& out) {
    const POINT origin = windows_.ClientOrigin(window);
    pointerScreen_ = POINT{origin.x + x, origin.y + y};
    pointerKnown_ = true;
    bool inside = Inside(windows_.ClientSize(window), x, y);
    if (inside) {
        pointerWindow_ = window;
        pointer_ = POINT{x, y};
    } else if (pointerWindow_ == window) {
        // Leave compares its requests with pointerWindow_, so it has to run before that is
        // cleared.
        Leave(now, out);
        pointerWindow_ = nullptr;
    }
    // Each axis is measured from the anchor, not from the last position, so slow drift adds up.
    // With the anchor at x 10, moving to 12 lets the hover run on; 13 moves the anchor there and
    // starts the time again.
    if (hoverWindow_ == window && inside &&
        (std::abs(x - hoverAnchor_.x) > kHoverSlack || std::abs(y - hoverAnchor_.y) > kHoverSlack)) {
        hoverAnchor_ = POINT{x, y};
        hoverStart_ = now;
    }
}

void InputTranslator::Leave(DWORD now, std::vector<MSG>& out) {
    // The request is dropped once answered; the window must ask again through TrackMouse to hear
    // of the next leave.
    if (leaveWindow_ != nullptr && leaveWindow_ == pointerWindow_) {
        out.push_back(Make(leaveWindow_, WM_MOUSELEAVE, 0, 0, now));
        leaveWindow_ = nullptr;
    }
    // Leaving ends every request for the window, hover included.
    if (hoverWindow_ == pointerWindow_) hoverWindow_ = nullptr;
}

void InputTranslator::Button(const SDL_Event& event, bool pressed, DWORD now, std::vector<MSG>& out) {
    const SDL_MouseButtonEvent& button = event.button;
    const MouseButtonInfo* info = MouseButtonForSdl(button.button);
    if (info == nullptr) return;
    // Recorded before the window is looked up, so a release that no window receives does not leave
    // the button down. It also comes before MouseKeys: a press carries its own MK_ flag and a
    // release does not.
    SetDown(info->vk, pressed);
    int x = button.x;
    int y = button.y;
    HWND window = MouseTarget(button.windowID, &x, &y);
    if (window == nullptr) return;
    // The message numbers run down, up, double click for every button.
    UINT message = info->downMessage;
    if (!pressed) {
        message = info->downMessage + 1;
    } else if (button.clicks >= 2 && button.clicks % 2 == 0 && windows_.WantsDoubleClicks(window)) {
        // SDL goes on counting quick clicks, so only even counts are double clicks: four fast
        // presses give down, double, down, double. A window whose class did not ask for double
        // clicks gets a plain press each time.
        message = info->downMessage + 2;
    }
    WPARAM keys = MouseKeys();
    // The extra buttons share their messages, so the high word of wParam names the button; for the
    // others it is left out.
    WPARAM wParam = info->xButton != 0 ? MAKEWPARAM(static_cast<int>(keys), info->xButton) : keys;
    out.push_back(Make(window, message, wParam, MAKELPARAM(x, y), now));
    PointerAt(window, x, y, now, out);
}

void InputTranslator::Wheel(const SDL_Event& event, DWORD now, std::vector<MSG>& out) {
    const SDL_MouseWheelEvent& wheel = event.wheel;
    // The wheel follows the event's window, then the focus; mouse capture has no part in it.
    HWND window = windows_.FromSdlId(wheel.windowID);
    if (window == nullptr) window = focus_;
    if (window == nullptr) return;
    int delta = wheel.y * WHEEL_DELTA;
    // Whole steps come from wheel.y; the precise value is used only when that is 0. A touchpad
    // step of 0.25 becomes a delta of 30, and a purely horizontal scroll ends as 0 and sends
    // nothing.
    if (wheel.y == 0) delta = static_cast<int>(std::lround(wheel.preciseY * WHEEL_DELTA));
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
    if (delta == 0) return;
    POINT origin = windows_.ClientOrigin(window);
    // The event's position is not read: the last known client point is used, or the client area's
    // corner when the pointer is not recorded over this window.
    POINT at = pointerWindow_ == window ? pointer_ : POINT{0, 0};
    out.push_back(Make(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys()), delta),
                       MAKELPARAM(origin.x + at.x, origin.y + at.y), now));
}

void InputTranslator::WindowEvent(const SDL_Event& event, DWORD now, std::vector<MSG>& out) {
    HWND window = windows_.FromSdlId(event.window.windowID);
    if (window == nullptr) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A size change while the window is minimised is not passed on; the restore or
            // maximise event reports the size then in force.
            if (!IsMinimised(window)) {
                out.push_back(
                    Make(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(event.window.data1, event.window.data2), now));
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // Added once even if SDL repeats the event, though the message is sent each time.
            if (!IsMinimised(window)) minimised_.push_back(window);
            out.push_back(Make(window, WM_SIZE, SIZE_MINIMIZED, 0, now));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: {
            // Must leave the list first, since later size changes are dropped for as long as the
            // window is in it.
            minimised_.erase(std::remove(minimised_.begin(), minimised_.end(), window), minimised_.end());
            SIZE size = windows_.ClientSize(window);
            WPARAM kind = event.window.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
            out.push_back(Make(window, WM_SIZE, kind, MAKELPARAM(size.cx, size.cy), now));
            break;
        }
        case SDL_WINDOWEVENT_ENTER:
            // Only the window is known at this point; pointer_ keeps its old value until a motion
            // or button event sets it.
            pointerWindow_ = window;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (pointerWindow_ == window) {
                Leave(now, out);
                pointerWindow_ = nullptr;
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A repeated gain for the focused window sends nothing. Otherwise the order is
            // WM_ACTIVATEAPP, if the program was inactive, then WM_ACTIVATE, then WM_SETFOCUS.
            if (focus_ == window) break;
            if (!active_) out.push_back(Make(window, WM_ACTIVATEAPP, 1, 0, now));
            active_ = true;
            focus_ = window;
            out.push_back(Make(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsMinimised(window) ? 1 : 0), 0, now));
            out.push_back(Make(window, WM_SETFOCUS, 0, 0, now));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A loss that arrives after another window has taken the focus is ignored, so it
            // cannot clear the newer focus or mark the program inactive.
            if (focus_ != window) break;
            out.push_back(Make(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsMinimised(window) ? 1 : 0), 0, now));
            if (active_) out.push_back(Make(window, WM_ACTIVATEAPP, 0, 0, now));
            out.push_back(Make(window, WM_KILLFOCUS, 0, 0, now));
            active_ = false;
            focus_ = nullptr;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // No state changes here: the window may refuse to close, and references to it go only
            // when Forget is called.
            out.push_back(Make(window, WM_CLOSE, 0, 0, now));
            break;
        default:
            break;
    }
}

void InputTranslator::Poll(DWORD now, std::vector<MSG>& out) {
    // A hover counts only while the pointer is still recorded over the window that asked for it.
    if (hoverWindow_ == nullptr || hoverWindow_ != pointerWindow_) return;
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 0x20, or 32 ms.
    if (now - hoverStart_ < hoverTime_) return;
    out.push_back(Make(hoverWindow_, WM_MOUSEHOVER, MouseKeys(), MAKELPARAM(pointer_.x, pointer_.y), now));
    // One request gives one hover; another needs a new TrackMouse call.
    hoverWindow_ = nullptr;
}

bool InputTranslator::PointerOnScreen(POINT* screen) const {
    // The caller's point is left untouched when false is returned.
    if (!pointerKnown_) return false;
    *screen = pointerScreen_;
    return true;
}

bool InputTranslator::NextDeadline(DWORD now, DWORD* waitMs) const {
    // The same condition as in Poll, so a deadline is given only for a hover that Poll would
    // deliver. After 150 ms of a 400 ms hover the wait is 250; 0 means it is due now.
    if (hoverWindow_ == nullptr || hoverWindow_ != pointerWindow_) return false;
    DWORD waited = now - hoverStart_;
    *waitMs = waited >= hoverTime_ ? 0 : hoverTime_ - waited;
    return true;
}

bool InputTranslator::TrackMouse(const TRACKMOUSEEVENT& request, DWORD now, std::vector<MSG>& out) {
    if (request.hwndTrack == nullptr) return false;
    // Cancels only the kinds named in the flags, and only if this window made the request. Finding
    // nothing to cancel still counts as success.
    if ((request.dwFlags & TME_CANCEL) != 0) {
        if ((request.dwFlags & TME_HOVER) != 0 && hoverWindow_ == request.hwndTrack) hoverWindow_ = nullptr;
        if ((request.dwFlags & TME_LEAVE) != 0 && leaveWindow_ == request.hwndTrack) leaveWindow_ = nullptr;
        return true;
    }
    bool over = pointerWindow_ == request.hwndTrack;
    if ((request.dwFlags & TME_LEAVE) != 0) {
        if (over) {
            leaveWindow_ = request.hwndTrack;
        } else {
            out.push_back(Make(request.hwndTrack, WM_MOUSELEAVE, 0, 0, now));
        }
    }
    // A hover request while the pointer is elsewhere is dropped without a message, and the call
    // still returns true. There is one slot for each kind of request, so a new one replaces that
    // of another window.
    if ((request.dwFlags & TME_HOVER) != 0 && over) {
        hoverWindow_ = request.hwndTrack;
        hoverTime_ = request.dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTimeMs : request.dwHoverTime;
        hoverStart_ = now;
        // Timing starts from the last known client position, not from the next movement, so a
        // pointer already at rest hovers without having to move.
        hoverAnchor_ = pointer_;
    }
    return true;
}

// Null ends the capture. Only later mouse events are affected; no message is made for the window
// that loses it.
HWND InputTranslator::SetCapture(HWND window) {
    HWND previous = capture_;
    capture_ = window;
    return previous;
}

// Sends no messages, not even a leave or a focus loss. active_ is left as it is, so if the focus
// then passes to another window, no second WM_ACTIVATEAPP is sent.
void InputTranslator::Forget(HWND window) {
    if (focus_ == window) focus_ = nullptr;
    if (capture_ == window) capture_ = nullptr;
    if (pointerWindow_ == window) pointerWindow_ = nullptr;
    if (leaveWindow_ == window) leaveWindow_ = nullptr;
    if (hoverWindow_ == window) hoverWindow_ = nullptr;
    minimised_.erase(std::remove(minimised_.begin(), minimised_.end(), window), minimised_.end());
}

// The result points into the constant table, so it stays valid for the whole run and the caller
// does not own it.
const MouseButtonInfo* MouseButtonForSdl(int sdlButton) {
    for (const MouseButtonInfo& button : kMouseButtons)
        if (button.sdlButton == sdlButton) return &button;
    return nullptr;
}

const MouseButtonInfo* MouseButtonForVk(int vk) {
    for (const MouseButtonInfo& button : kMouseButtons)
        if (button.vk == vk) return &button;
    return nullptr;
}

const MouseButtonInfo* MouseButtonForMessage(UINT message, WPARAM wParam, bool* down) {
    // Any extra-button word other than XBUTTON1 counts as the second extra button.
    const WORD extra = GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? XBUTTON1 : XBUTTON2;
    // Each button owns three consecutive message numbers, and these ranges do not overlap except
    // for the extra buttons, which are then told apart by the XBUTTON word. *down is written only
    // on a match, so the caller must test the result before reading it.
    for (const MouseButtonInfo& button : kMouseButtons) {
        if (message < button.downMessage || message > button.downMessage + 2) continue;
        if (button.xButton != 0 && button.xButton != extra) continue;
        *down = message != button.downMessage + 1;
        return &button;
    }
    return nullptr;
}

}  // namespace host
