// The main window's procedure and the engine event queue.
#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/online/gamestate.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "core/system/platform.h"
#include "core/window/windowmanager.h"
#include "host/win/keys.h"
#include "host/win/messages.h"
#include "host/win/window.h"
#include "platform/shell/enginemain.h"
#include "platform/shell/hostplatformdata.h"
#include "platform/shell/keytranslation.h"

using namespace host;

namespace TS50 {

namespace {
// This is the Win32 value of HTNOWHERE, returned for WM_NCHITTEST in place of a sizing hit.
constexpr LRESULT kHitNowhere = 0;
// The range leans on the Win32 numbering: HTMAXBUTTON is 9, the eight sizing edges and corners are
// 10 to 17 and HTBORDER is 18. HTGROWBOX is 4 and needs its own test. The caption, the minimize
// button and the close button lie outside and keep working.
bool IsSizingHit(LRESULT hit) { return hit == HTGROWBOX || (hit >= HTMAXBUTTON && hit <= HTBORDER); }

// GetKeyState sets the top bit of its result while a key is down, so a held key reads as negative.
// Alt and the extended-key flag are not covered here: KeyMessage adds them from the message
// itself.
std::uint32_t KeyboardModifiersNow() {
    std::uint32_t modifiers = 0;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= kModControl;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= kModShift;
    return modifiers;
}
}  // namespace

// A false result means different things to the two callers: PostEvent answers it by quitting the
// program, while DrainEvents ignores it and goes on with the next event.
bool THostPlatformData::DispatchEvent(TEngineEvent* event) {
    if (!eventCallback) {
        DebugOut("No event function registered! ERROR! Abort!");
        return false;
    }
    if (!facadeAttached || !windowManager) return false;
    return eventCallback(event);
}

// Without a current renderer the position stays 0, 0, so callers get defined values in either
// case.
void THostPlatformData::CurrentCursor(int* x, int* y) {
    *x = *y = 0;
    if (TRendererImpl* impl = TRendererImpl::GetCurrent()) impl->GetCursorPosition(x, y);
}

// Builds one event and either queues it for DrainEvents or hands it to the callback at once.
// Modifiers and cursor position are filled in here, so a queued event carries the state at posting
// time, not at delivery.
void THostPlatformData::PostEvent(int kind, int code, std::uint32_t modifiers, int x, int y, bool queued) {
    TEngineEvent event;
    event.kind = kind;
    event.code = code;
    event.modifiers = modifiers == kReadModifiers ? KeyboardModifiersNow() : modifiers;
    // Both coordinates must hold the marker for the cursor to be read. If just one does, the two
    // values are taken literally.
    if (x == kCurrentCursor && y == kCurrentCursor) {
        CurrentCursor(&event.x, &event.y);
    } else {
        event.x = x;
        event.y = y;
    }
    if (queued) {
        mEventQueue.push_back(std::move(event));
        return;
    }
    // An event delivered at once that the callback refuses, or that finds no callback, facade or
    // window manager, ends the program with exit code 0. Queued events do not have this effect.
    if (!DispatchEvent(&event)) PostQuit(0);
}

// A key that TranslateVirtualKey does not know produces no event at all.
void THostPlatformData::PostKeyEvent(int virtualKey, bool down, std::uint32_t modifiers, bool queued) {
    int code = 0;
    if (!TranslateVirtualKey(virtualKey, &code)) return;
    PostEvent(down ? kEventKeyDown : kEventKeyUp, code, modifiers, kCurrentCursor, kCurrentCursor, queued);
}

void THostPlatformData::SetActive(bool nowActive) {
    // Repeated notices of the same state stop here, so the game gets one event per change.
    // OnDeviceReset relies on this when it calls SetActive(true) without checking first.
    if (!facadeAttached || nowActive == active) return;
    // Queued, because activation can arrive in the middle of window or device work. The game hears
    // of it at the next drain, when the field below already holds the new state.
    PostEvent(kEventActivate, nowActive ? 1 : 0, kReadModifiers, kCurrentCursor, kCurrentCursor, true);
    active = nowActive;
    UpdateSoundPause();
}

// Runs from FrameMove and from the framework's before-message hook. Events that a callback queues
// while the loop runs are delivered in the same drain, since the queue is tested again after each
// one.
void THostPlatformData::DrainEvents() {
    // A callback that drains again (through a nested loop) must not deliver an event twice.
    if (mDrainRunning) return;
    mDrainRunning = true;
    while (!mEventQueue.empty()) {
        // The event is copied and removed before the call, so the callback can add to the queue
        // freely and the event is already gone from it.
        TEngineEvent event = mEventQueue.front();
        mEventQueue.pop_front();
        DispatchEvent(&event);
    }
    mDrainRunning = false;
}

// The flags come from the message, so they match the moment of the click or move even if the key
// has been released since.
std::uint32_t THostPlatformData::MouseModifiers(WPARAM wParam) const {
    std::uint32_t modifiers = 0;
    if (wParam & MK_SHIFT) modifiers |= kModShift;
    if (wParam & MK_CONTROL) modifiers |= kModControl;
    return modifiers;
}

// Mouse positions come from the message (the pointer when it was made), moved into game coordinates.
void THostPlatformData::MouseButton(HWND window, int kind, int code, WPARAM wParam, LPARAM lParam, bool press,
                                    bool release) {
    // Blocked input returns before focus and capture are touched, so a blocked press has no side
    // effects.
    if (windowManager && windowManager->IsInputBlocked()) return;
    if (press) {
        if (hostWindow) host::SetFocus(window);
        // Capture keeps mouse messages coming while the button is held, so a drag that leaves the
        // window still reports its release here.
        host::SetCapture(window);
    } else if (release) {
        host::ReleaseCapture();
    }
    // The signed macros matter: with the mouse captured, a position left of or above the client
    // area is negative.
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Scaling comes before the offset, because the offset is in back buffer pixels. With a client
    // 1920 wide, a back buffer 960 wide and an offset of 80, a click at 400 becomes 200 and then
    // 120.
    WindowToBackBuffer(&x, &y);
    int ox = 0, oy = 0;
    GetLetterboxOffset(&ox, &oy);
    PostEvent(kind, code, MouseModifiers(wParam), x - ox, y - oy, false);
}

// Collects the full modifier set and passes it on explicitly, since the extended and Alt flags
// exist only in the message and would be lost if PostEvent read the modifiers itself.
void THostPlatformData::KeyMessage(WPARAM wParam, LPARAM lParam, bool down, bool alt) {
    std::uint32_t modifiers = KeyboardModifiersNow();
    if (lParam & KEYDATA_EXTENDED) modifiers |= kModExtended;
    if (alt) modifiers |= kModAlt;
    const int vk = static_cast<int>(wParam);
    // A press of Insert passes only with Shift and no other modifier; the extended flag is masked
    // out, so either Insert key will do. Plain Insert and Ctrl+Shift+Insert are dropped here.
    // Releases are not filtered.
    if (down && vk == VK_INSERT && (modifiers & ~kModExtended) != kModShift) return;
    PostKeyEvent(vk, down, modifiers, false);
}

void THostPlatformData::ToggleFullscreenFromKeyboard() {
    // An embedded window ignores the shortcut unless the "-pq=" switch is present.
    if (embedded && !HasPqSwitch()) return;
    // The device's real state: with "-pq=" the facade always reports windowed.
    const bool windowedBefore = IsWindowedNow();
    // The old state is the new request: a windowed game asks for full screen (true), a full screen
    // one for a window (false).
    SetFullscreen(windowedBefore);
    // A switch that did not happen was logged and changes nothing the game keeps.
    if (IsWindowedNow() == windowedBefore) return;
    // The code is 1 for full screen and 0 for a window, read again after the switch so that it
    // reports what really happened.
    PostEvent(kEventFullscreen, IsWindowedNow() ? 0 : 1, kReadModifiers, kCurrentCursor, kCurrentCursor, true);
}

// Setting *handled makes the returned value the final answer. Cases that return 0 without setting
// it have only observed the message, and the framework's own processing goes on.
LRESULT THostPlatformData::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    if (!facadeAttached) return 0;
    // This bit has its meaning in key messages only; the other cases must not use it.
    const bool altHeld = (lParam & KEYDATA_ALTDOWN) != 0;
    switch (message) {
        case WM_ACTIVATE:
            // The whole wParam is compared, not its low word. Win32 puts a minimized flag in the
            // high word, so activating a minimized window counts as inactive here.
            SetActive(wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE);
            return 0;
        case WM_CLOSE:
            // During shutdown the window manager is already gone: only the request is queued then.
            if (windowManager) windowManager->OnCloseRequest();
            // The game decides whether to quit. Marking the message handled keeps the default
            // procedure from destroying the window in the meantime.
            PostEvent(kEventCloseRequest, 0, kReadModifiers, kCurrentCursor, kCurrentCursor, true);
            *handled = true;
            return 0;
        case WM_ENDSESSION:
            // A logout, a shutdown or a stop: the process is killed a few seconds from now whatever it does, and a
            // question would wait for nobody. The player's progress is committed first, then the program quits.
            if (wParam != 0) {
                DebugOut("The session ends (a quit signal): the game's progress is committed and the program quits.");
                // The commit runs before the quit is posted, while the game's state still exists.
                // A wParam of 0 means the session end was cancelled, and then neither happens.
                if (TCommitCallback commit = GetSessionEndCommit()) commit();
                PostQuit(0);
            }
            *handled = true;
            return 0;
        case WM_ERASEBKGND:
            *handled = true;
            // A nonzero answer says the background is already erased, so Windows does not paint
            // over the game's picture between frames.
            return 1;
        case WM_SETCURSOR:
            // The low word of lParam holds the hit-test code. Outside the client area the default
            // handling chooses the cursor, such as the arrow over the caption.
            if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) {
                SetCursorVisible(cursorVisible);
                *handled = true;
                return 1;
            }
            return 0;
        case WM_DISPLAYCHANGE:
            // After a change of the desktop's size the window may no longer fit; the game then
            // goes to full screen unless the setting checked by CanRunWindowed allows any size.
            if (IsWindowedNow() && !CanRunWindowed()) SetFullscreen(true);
            return 0;
        case WM_NCHITTEST: {
            // The default procedure is asked first, so its own hit logic decides. Sizing hits are
            // then turned into "nowhere", which stops the mouse from resizing or maximizing the
            // window.
            const LRESULT hit = DefWindowProc(window, message, wParam, lParam);
            if (IsSizingHit(hit)) {
                *handled = true;
                return kHitNowhere;
            }
            return 0;
        }
        case WM_SYSKEYDOWN:
            if (altHeld) {
                if (wParam == static_cast<WPARAM>(VK_RETURN)) {
                    ToggleFullscreenFromKeyboard();
                    // The framework must not toggle a second time.
                    *handled = true;
                    return 0;
                }
                if (wParam == static_cast<WPARAM>(VK_F1)) {
                    // Alt+F1 is used up here and never reaches the game as a key press.
                    if (TRenderer* renderer = TRenderer::Instance()) renderer->ToggleDebugInfo();
                    return 0;
                }
                KeyMessage(wParam, lParam, true, true);
                return 0;
            }
            // Windows also sends system key messages without Alt, for F10 or when no window has
            // the keyboard focus. They are treated as ordinary keys.
            KeyMessage(wParam, lParam, true, false);
            return 0;
        case WM_KEYDOWN:
            KeyMessage(wParam, lParam, true, false);
            return 0;
        case WM_SYSKEYUP:
            if (altHeld) {
                // The presses of these two shortcuts were not passed to the game, so their
                // releases are held back too.
                if (wParam == static_cast<WPARAM>(VK_RETURN) || wParam == static_cast<WPARAM>(VK_F1)) return 0;
                KeyMessage(wParam, lParam, false, true);
                return 0;
            }
            KeyMessage(wParam, lParam, false, false);
            return 0;
        case WM_KEYUP:
            KeyMessage(wParam, lParam, false, false);
            return 0;
        // Characters arrive as UTF-16 units. One outside the basic plane takes two messages, and
        // mHighSurrogate carries the first half from one to the next.
        case WM_CHAR: {
            std::uint32_t unit = static_cast<std::uint32_t>(wParam);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                mHighSurrogate = unit;
                return 0;
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // A low half without a stored high half cannot form a character and is dropped.
                if (!mHighSurrogate) return 0;
                // Each half carries ten bits. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600.
                unit = 0x10000 + ((mHighSurrogate - 0xD800) << 10) + (unit - 0xDC00);
                mHighSurrogate = 0;
            }
            std::uint32_t modifiers = KeyboardModifiersNow();
            if (lParam & KEYDATA_EXTENDED) modifiers |= kModExtended;
            PostEvent(kEventCharacter, static_cast<int>(unit), modifiers, kCurrentCursor, kCurrentCursor, false);
            return 0;
        }
        case WM_MOUSEMOVE: {
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            WindowToBackBuffer(&x, &y);
            int ox = 0, oy = 0;
            GetLetterboxOffset(&ox, &oy);
            PostEvent(kEventMouseMove, 0, MouseModifiers(wParam), x - ox, y - oy, false);
            // A tracking request stays in force until it fires, so it is made once and not on each
            // move. WM_MOUSELEAVE clears both flags, and the first move after the pointer returns
            // asks again.
            if (!hoverTracking || !leaveTracking) {
                TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window, HOVER_DEFAULT};
                TrackMouseEvent(&request);
                hoverTracking = leaveTracking = true;
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Windows sends the double-click message in place of the second press, so it must
            // count as a press or fast clicking would lose every other one.
            MouseButton(window, kEventLeftButtonDown, 0, wParam, lParam, true, false);
            return 0;
        case WM_LBUTTONUP:
            MouseButton(window, kEventLeftButtonUp, 0, wParam, lParam, false, true);
            return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            MouseButton(window, kEventOtherButton, kButtonRightDown, wParam, lParam, true, false);
            return 0;
        case WM_RBUTTONUP:
            MouseButton(window, kEventOtherButton, kButtonRightUp, wParam, lParam, false, true);
            return 0;
        case WM_MBUTTONDOWN:
            MouseButton(window, kEventOtherButton, kButtonMiddleDown, wParam, lParam, true, false);
            return 0;
        case WM_MBUTTONUP:
            MouseButton(window, kEventOtherButton, kButtonMiddleUp, wParam, lParam, false, true);
            return 0;
        case WM_MOUSEWHEEL:
            // Wheel positions are screen coordinates: the cursor now stands in for them.
            if (windowManager && windowManager->IsInputBlocked()) return 0;
            // Only the sign of the delta is used: 120 and 240 both give one forward event.
            PostEvent(kEventOtherButton, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? kWheelForward : kWheelBackward,
                      MouseModifiers(wParam), kCurrentCursor, kCurrentCursor, false);
            return 0;
        case WM_XBUTTONDOWN: {
            if (windowManager && windowManager->IsInputBlocked()) return 0;
            if (hostWindow) host::SetFocus(window);
            host::SetCapture(window);
            // Any button other than XBUTTON1 is reported as the second extra button.
            const int code = GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? kButtonExtra1Down : kButtonExtra2Down;
            PostEvent(kEventOtherButton, code, kReadModifiers, kCurrentCursor, kCurrentCursor, false);
            return 0;
        }
        case WM_XBUTTONUP:
            // The extra buttons report only their press, but the capture taken there must end.
            host::ReleaseCapture();
            return 0;
        case WM_MOUSEHOVER: {
            TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER, window, HOVER_DEFAULT};
            // A hover request ends when it fires. It is renewed here for hover alone, as the leave
            // request is still pending.
            TrackMouseEvent(&request);
            PostEvent(kEventMouseHover, 0, kReadModifiers, kCurrentCursor, kCurrentCursor, false);
            return 0;
        }
        case WM_MOUSELEAVE:
            PostEvent(kEventMouseLeave, 0, kReadModifiers, kCurrentCursor, kCurrentCursor, false);
            hoverTracking = leaveTracking = false;
            return 0;
        case WM_USER:
            // Passes wParam to the game as the integer state "windowmessage", if a game state
            // exists.
            if (TGameState* state = GetGameState()) state->SetStateInt("windowmessage", static_cast<int>(wParam));
            *handled = true;
            return 0;
        case WM_USER + 2:
        case WM_USER + 100:
            *handled = true;
            return 0;
        default:
            return 0;
    }
}

// The setting wins over the size test, so a window larger than the desktop can be kept on purpose.
bool THostPlatformData::CanRunWindowed() const { return GetSettingBool("alwaysallowwindowed") || FitsDesktop(); }

}  // namespace TS50
