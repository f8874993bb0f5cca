#pragma once

#include <cstdint>

#include "host/os/thread.h"
#include "host/win/keys.h"
#include "host/win/messages.h"
#include "host/win/types.h"

struct SDL_Window;
union SDL_Event;

// Windows, their message queue and the input state behind them, shaped like Win32 and built on SDL2.
//
// Each thread has its own queue; a window belongs to the thread that made it, and messages posted to it go to that
// thread's queue. SDL events are read by the thread that owns the windows, inside PeekMessage and GetMessage, and
// turned into messages by InputTranslator. Window procedures run without any lock held, so they may call anything
// here, including DestroyWindow on their own window.
namespace host {

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);
using LONG_PTR = std::intptr_t;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// Window styles. Windows made here are never resizable by the user, whatever the frame style says.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags; the insert-after window is ignored (no z-order).
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// GetWindowLongPtr / SetWindowLongPtr indices.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWLP_USERDATA = -21;

// GetAncestor.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;

// Error codes left for GetLastError (host/os/thread.h).
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CANNOT_CREATE_WINDOW = 1412;

// The hIcon and hbrBackground members are kept but not used: windows have no icon resource and are drawn by GL.
struct WNDCLASSEX {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszClassName;
};

// ---- Window classes and windows ----

// 0 with ERROR_CLASS_ALREADY_EXISTS when a class of that name exists (it is left as it is).
ATOM RegisterClassEx(const WNDCLASSEX* windowClass);
BOOL UnregisterClass(const char* className, HINSTANCE instance);
BOOL GetClassInfoEx(HINSTANCE instance, const char* className, WNDCLASSEX* windowClass);

// Makes a top-level SDL window with SDL_WINDOW_OPENGL (hidden unless WS_VISIBLE), for a GL context made on it later.
// width and height are the outer size as AdjustWindowRect computes it; CW_USEDEFAULT gives a 640 x 480 client area.
// A CW_USEDEFAULT position centres the window on the first display (a window manager may place it elsewhere). Child
// windows are not supported (parent must be null).
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, void* menu, HINSTANCE instance, void* param);
// Gives a window made elsewhere a handle and the class's window procedure. DestroyWindow on it leaves the SDL window
// to its maker, who must call DestroyWindow before destroying the SDL window.
HWND AttachWindow(SDL_Window* window, const char* className, DWORD style = WS_OVERLAPPEDWINDOW);
SDL_Window* GetSDLWindow(HWND window);
HWND GetWindowFromSDL(SDL_Window* window);

// Sends WM_DESTROY, then drops the window's timers, capture, tracking and queued messages, and closes its SDL window.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LONG_PTR GetWindowLongPtr(HWND window, int index);
// Returns the previous value.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
// Windows here are all top level: GA_ROOT gives the window itself, GA_PARENT null.
HWND GetAncestor(HWND window, UINT flags);

BOOL SetWindowText(HWND window, const char* text);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
// Adds the frame and caption of this layer's frame metrics (see GetSystemMetrics) to a client rectangle.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

// ---- Messages ----

// Posts to the queue of the window's thread (to the caller's queue for a null window); any thread may post.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once. Only the window's own thread may send; other threads get 0 and
// ERROR_WINDOW_OF_OTHER_THREAD.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's loop to end: WM_QUIT (wParam exitCode) is taken once no posted message is left.
void PostQuitMessage(int exitCode);

// Takes the next message of the calling thread. Order: posted and input messages first in, first out (a mouse move
// replaces a mouse move still waiting at the end of the queue); then WM_QUIT; then due timers. hwnd (non-null) and
// the range (0, 0 for all) filter, except for WM_QUIT which always matches. PM_REMOVE removes the message, and
// only removed key and button messages change GetKeyState.
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message: > 0 for a message, 0 for WM_QUIT, -1 for an invalid window filter.
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Characters come with the input here, so there is nothing left to translate: answers whether the message is a
// key press, as Win32 does.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure (or the timer procedure of a WM_TIMER that has one); 0 for thread messages.
LRESULT DispatchMessage(const MSG* msg);
// The default handling: WM_CLOSE destroys the window, Alt+F4 (WM_SYSKEYDOWN) sends WM_CLOSE, WM_NCHITTEST
// answers HTCLIENT, WM_ERASEBKGND answers 1; everything else 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A repeating timer: WM_TIMER (wParam id, lParam the procedure) becomes due every elapse milliseconds of the
// message clock, is made when the queue has nothing else, and is never queued twice. Setting an existing id
// restarts it. A null window gets a new id (the id argument is ignored); 0 on failure.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// The message clock: time stamps, timers and hover. Tests install their own; null restores the monotonic clock.
using MessageClock = DWORD (*)();
void SetMessageClock(MessageClock clock);
DWORD GetMessageClockTime();

// Translates an SDL event as if SDL had delivered it, into the windows' queues (tests inject input this way).
void InjectEvent(const SDL_Event& event);

// ---- Input made by the program ----

// A scripted player's mouse on a window of the calling thread, in client coordinates: the pointer moves there, a
// button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) goes down or up there, or the pointer leaves the window. It takes the
// device's path through the translator, so the pointer's window and position, capture, hover and leave tracking
// and the key state follow it as they follow a person's mouse, and GetCursorPos reports where it put the pointer
// until the device's pointer moves. The messages it makes are sent to the window procedures at once, not queued.
// FALSE for a window that is not the calling thread's or an unknown button.
BOOL SendPointerMove(HWND window, int x, int y);
BOOL SendPointerButton(HWND window, int vk, bool down, int x, int y);
BOOL SendPointerLeave(HWND window);

// ---- Input state ----

// Mouse messages go to the capture window (in its client coordinates) until it is released. Returns the previous.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// Hover and leave notifications as WM_MOUSEHOVER / WM_MOUSELEAVE; each request is answered once.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);
// Keyboard focus follows the window system: SetFocus asks for it; the change arrives as WM_SETFOCUS.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);

// Key state as of the messages the thread has taken: bit 15 (negative) while down, bit 0 toggled by each press.
SHORT GetKeyState(int vk);
// Key state now, from SDL's keyboard and mouse state and the translated input: bit 15 while down.
SHORT GetAsyncKeyState(int vk);

}  // namespace host
