#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/win/messages.h"

union SDL_Event;

namespace host {

// What the translator needs to know about windows. The window registry answers for real windows; tests answer for
// made-up ones, so translation runs without a display.
class TranslatorWindows {
public:
    virtual ~TranslatorWindows() = default;
    // The window made over this SDL window id, or null.
    virtual HWND FromSdlId(std::uint32_t id) = 0;
    // Whether the window's class asked for double-click messages (CS_DBLCLKS).
    virtual bool WantsDoubleClicks(HWND window) = 0;
    // Screen position of the client area's top-left corner, and the client size.
    virtual POINT ClientOrigin(HWND window) = 0;
    virtual SIZE ClientSize(HWND window) = 0;
    // The top-level windows, for requests addressed to the whole program (quit signals, display changes).
    virtual std::vector<HWND> TopLevelWindows() = 0;
    virtual SIZE DesktopSize() = 0;
};

// Hover time for HOVER_DEFAULT, and how far the pointer may wander (either way) while a hover is timed.
constexpr DWORD kDefaultHoverTimeMs = 400;
constexpr int kHoverSlack = 2;

// Turns SDL events into window messages, keeping the input state that the messages carry: keys and buttons down,
// activation, the pointer's window and position, mouse capture and mouse tracking requests.
//
// Windows-shaped rules it keeps:
// - Keys: wParam is the virtual key (generic VK_SHIFT/VK_CONTROL/VK_MENU for modifiers); lParam holds repeat count 1,
//   the scan code, the extended bit, bit 29 while Alt is held, bit 30 for repeats and releases, bit 31 for releases.
//   Alt combinations (without Control) and F10 are WM_SYSKEY*.
// - Characters: text input becomes WM_CHAR (WM_SYSCHAR with Alt), one per UTF-16 unit. Enter (13, Ctrl 10), Tab (9),
//   Backspace (8, Ctrl 127), Escape (27) and Ctrl+letter (1..26) make their characters from the key press, since
//   SDL has no text for them.
// - Mouse: client coordinates in lParam, MK_* flags in wParam, sent to the capture window when there is one; a
//   second click of a class with CS_DBLCLKS is a *BUTTONDBLCLK; WM_MOUSEWHEEL carries screen coordinates.
// - Hover and leave are one-shot and synthesised: leave when the pointer leaves the client area, hover once the
//   pointer has rested within kHoverSlack pixels for the hover time (checked by Poll).
// - A window's close button gives WM_CLOSE only; a quit signal (SDL_QUIT) gives WM_ENDSESSION (wParam 1) to every
//   top-level window: the session ends.
class InputTranslator {
public:
    explicit InputTranslator(TranslatorWindows& windows) : windows_(windows) {}

    // Appends the messages one SDL event makes, stamped with now.
    void Translate(const SDL_Event& event, DWORD now, std::vector<MSG>& out);
    // Appends a due WM_MOUSEHOVER.
    void Poll(DWORD now, std::vector<MSG>& out);
    // Milliseconds until Poll has something to do; false when nothing is timed.
    bool NextDeadline(DWORD now, DWORD* waitMs) const;

    // Tracking requests; a leave request while the pointer is outside the window gives WM_MOUSELEAVE at once.
    bool TrackMouse(const TRACKMOUSEEVENT& request, DWORD now, std::vector<MSG>& out);
    HWND SetCapture(HWND window);
    HWND Capture() const { return capture_; }
    HWND Focus() const { return focus_; }
    // Where the last mouse event put the pointer, in screen coordinates; false before any.
    bool PointerOnScreen(POINT* screen) const;
    bool IsActive() const { return active_; }
    // Keys and mouse buttons (VK_LBUTTON...) as the translated events left them.
    bool IsDown(int vk) const { return vk >= 0 && vk < 256 && down_[static_cast<std::size_t>(vk)]; }
    // Drops every reference to a window that is going away.
    void Forget(HWND window);

private:
    void Key(const SDL_Event& event, bool pressed, DWORD now, std::vector<MSG>& out);
    void Text(const SDL_Event& event, DWORD now, std::vector<MSG>& out);
    void Motion(const SDL_Event& event, DWORD now, std::vector<MSG>& out);
    void Button(const SDL_Event& event, bool pressed, DWORD now, std::vector<MSG>& out);
    void Wheel(const SDL_Event& event, DWORD now, std::vector<MSG>& out);
    void WindowEvent(const SDL_Event& event, DWORD now, std::vector<MSG>& out);
    void SetDown(int vk, bool down);
    bool IsMinimised(HWND window) const;
    WPARAM MouseKeys() const;
    // The window that gets a mouse message, with the point moved into its client coordinates.
    HWND MouseTarget(std::uint32_t sdlId, int* x, int* y);
    void PointerAt(HWND window, int x, int y, DWORD now, std::vector<MSG>& out);
    void Leave(DWORD now, std::vector<MSG>& out);

    TranslatorWindows& windows_;
    std::array<bool, 256> down_{};
    bool active_ = false;
    HWND focus_ = nullptr;
    HWND capture_ = nullptr;
    std::vector<HWND> minimised_;
    LPARAM lastKeyData_ = 1;
    // Where the pointer is: the window it is over (null outside all) and its client position there; and where the
    // last mouse event put it on the screen, inside a window or not.
    HWND pointerWindow_ = nullptr;
    POINT pointer_{0, 0};
    bool pointerKnown_ = false;
    POINT pointerScreen_{0, 0};
    // Tracking requests; hover is timed from hoverStart_ at hoverAnchor_.
    HWND leaveWindow_ = nullptr;
    HWND hoverWindow_ = nullptr;
    DWORD hoverTime_ = kDefaultHoverTimeMs;
    DWORD hoverStart_ = 0;
    POINT hoverAnchor_{0, 0};
};

// The virtual key, scan code and extended flag of an SDL key; vk 0 when the key has none.
struct KeyInfo {
    int vk;
    int scan;
    bool extended;
};
KeyInfo KeyInfoFor(int sdlScancode, int sdlKeycode, bool numLock);

// One mouse button in each vocabulary it is named in: SDL's button number, the virtual key, the press message
// (release is the next message number, double click the one after), the XBUTTON* word of the extra buttons (0 for
// the others) and the MK_* flag of mouse messages.
struct MouseButtonInfo {
    int sdlButton;
    int vk;
    UINT downMessage;
    WORD xButton;
    WPARAM keyFlag;
};
// Null for buttons, keys and messages that are not among them.
const MouseButtonInfo* MouseButtonForSdl(int sdlButton);
const MouseButtonInfo* MouseButtonForVk(int vk);
// A press, release or double click of a button; *down tells press (or double click) from release.
const MouseButtonInfo* MouseButtonForMessage(UINT message, WPARAM wParam, bool* down);

}  // namespace host
