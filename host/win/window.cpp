/*
 * Provides a Win32-style window, message, timer and input interface on top of SDL. One Registry
 * behind a single mutex holds the classes, windows, timers and a message queue per thread. SDL's
 * events are read on the video thread, turned into messages by the translator and put in the queue
 * of the thread that owns the window; PeekMessage and GetMessage take them out, and
 * DispatchMessage hands them on to the window procedure. Window procedures run with the mutex
 * released, because they call back into these functions. A class must be registered before a
 * window of it can be created or attached.
 */
#include "host/win/window.h"

#include <SDL2/SDL.h>
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/os/clock.h"
#include "host/os/log.h"
#include "host/win/display.h"
#include "host/win/sdlvideo.h"
#include "host/win/sessionend.h"
#include "host/win/translator.h"

namespace host {
namespace {

// info.lpszClassName points into name's own buffer, so a record must not be copied or moved once
// filled in. The std::map that holds it keeps its nodes in place.
struct ClassRecord {
    WNDCLASSEX info;
    std::string name;
};

// The class's style and procedure are copied in when the window is made, so a later
// SetWindowLongPtr changes this window alone and not its class.
struct WindowRecord {
    HWND handle = nullptr;
    std::string className;
    UINT classStyle = 0;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    LONG_PTR userData = 0;
    SDL_Window* sdl = nullptr;
    // The id that SDL's events carry, kept here so that FromSdlId can lead an event back to its
    // handle.
    std::uint32_t sdlId = 0;
    // True for windows from CreateWindowEx, false for attached ones; DestroyWindow destroys the
    // SDL window only when this is set.
    bool ownsSdl = false;
    // The thread that created or attached the window. Its queue gets the window's messages, and
    // SendMessage and DestroyWindow refuse other threads.
    std::thread::id owner;
};

// A timer puts nothing in a queue. Take compares the clock with last and makes the WM_TIMER at the
// moment it is asked for.
struct Timer {
    HWND window;
    UINT_PTR id;
    DWORD elapse;
    // The clock's reading when the timer was set or its message last taken out.
    DWORD last;
    TIMERPROC procedure;
    std::thread::id owner;
};

// Quit is a flag and not a posted message, so that WM_QUIT comes out only once no posted message
// matches the request.
struct Queue {
    std::deque<MSG> posted;
    bool quit = false;
    int exitCode = 0;
    // Threads other than the video thread sleep on this in GetMessage; the video thread sleeps in
    // SDL, where a notify does not reach it.
    std::condition_variable wake;
    // GetKeyState: bit 0x80 down, bit 0x01 toggled.
    unsigned char keys[256] = {};
};

DWORD DefaultClock() { return GetTimeMs(); }

// The translator asks about windows through the overrides below while a caller already holds lock,
// so these methods take no lock themselves. The mutex is not recursive, and locking it again on
// the same thread would hang.
class Registry final : public TranslatorWindows {
public:
    std::mutex lock;
    std::map<std::string, ClassRecord> classes;
    std::unordered_map<HWND, std::unique_ptr<WindowRecord>> windows;
    std::unordered_map<std::thread::id, std::unique_ptr<Queue>> queues;
    std::vector<Timer> timers;
    // Goes up by 4 for each window: 0x10010, 0x10014, 0x10018.
    std::uintptr_t nextHandle = 0x10010;
    // SetTimer hands these out for timers without a window, in place of the id that the caller
    // passed.
    UINT_PTR nextThreadTimer = 0x7FFF0001;
    InputTranslator translator{*this};
    // Has a meaning only once videoStarted is true.
    std::thread::id videoThread;
    bool videoStarted = false;
    bool glTried = false, glLoaded = false;  // the one GL library load for the process
    // Stamps messages and measures timers. It is never null, since SetMessageClock puts
    // DefaultClock in the place of null.
    MessageClock clock = DefaultClock;
    // The program's own input placed the pointer last, not the device.
    bool pointerPlaced = false;

    // Gives null for an unknown handle. The pointer holds only while the lock does, since
    // DestroyWindow on another thread may drop the record afterwards.
    WindowRecord* Find(HWND window) {
        auto found = windows.find(window);
        return found == windows.end() ? nullptr : found->second.get();
    }
    // Makes the queue on a thread's first use. The map holds pointers, so a Queue reference stays
    // good when the map grows and rehashes, even for a thread asleep on its wake.
    Queue& QueueOf(std::thread::id thread) {
        auto& queue = queues[thread];
        if (!queue) queue = std::make_unique<Queue>();
        return *queue;
    }

    HWND FromSdlId(std::uint32_t id) override {
        for (auto& [handle, record] : windows) {
            if (record->sdl != nullptr && record->sdlId == id) return handle;
        }
        return nullptr;
    }
    bool WantsDoubleClicks(HWND window) override {
        WindowRecord* record = Find(window);
        return record != nullptr && (record->classStyle & CS_DBLCLKS) != 0;
    }
    // A window that is not known gives (0, 0), the same as one in the screen's corner.
    POINT ClientOrigin(HWND window) override {
        POINT origin{0, 0};
        WindowRecord* record = Find(window);
        if (record != nullptr && record->sdl != nullptr) SDL_GetWindowPosition(record->sdl, &origin.x, &origin.y);
        return origin;
    }
    SIZE ClientSize(HWND window) override {
        SIZE size{0, 0};
        WindowRecord* record = Find(window);
        if (record != nullptr && record->sdl != nullptr) SDL_GetWindowSize(record->sdl, &size.cx, &size.cy);
        return size;
    }
    std::vector<HWND> TopLevelWindows() override {
        std::vector<HWND> result;
        for (auto& entry : windows) result.push_back(entry.first);
        // The map's order is arbitrary; handles only go up, so sorting them gives the order of
        // creation.
        std::sort(result.begin(), result.end());
        return result;
    }
    SIZE DesktopSize() override {
        SDL_DisplayMode mode;
        // Asks about display 0 only. A failure gives an empty size, which callers must expect.
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return SIZE{0, 0};
        return SIZE{mode.w, mode.h};
    }

    // Queues translated messages for their windows' threads; a mouse move replaces one still waiting at the end.
    void Deliver(const std::vector<MSG>& messages) {
        for (const MSG& msg : messages) {
            WindowRecord* record = Find(msg.hwnd);
            // The window may have been destroyed since the event was made; its message is dropped.
            if (record == nullptr) continue;
            Queue& queue = QueueOf(record->owner);
            if (msg.message == WM_MOUSEMOVE && !queue.posted.empty()) {
                MSG& last = queue.posted.back();
                // Only the very last message may be replaced: with move, press, move waiting, the
                // second move stays separate, so the press keeps its place between them. wParam
                // must match too, so a move with other buttons or modifiers is not swallowed. No
                // wake is needed, as the waiting move already gave one.
                if (last.message == WM_MOUSEMOVE && last.hwnd == msg.hwnd && last.wParam == msg.wParam) {
                    last = msg;
                    continue;
                }
            }
            queue.posted.push_back(msg);
            queue.wake.notify_all();
        }
    }
};

Registry& State() {
    static Registry* registry = new Registry();  // outlives static destructors that may still post
    return *registry;
}

// Wheel events are not counted, so they leave pointerPlaced as it was.
bool IsPointerEvent(const SDL_Event& event) {
    return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
}

// A null window accepts messages of any window, and a range of 0 to 0 accepts any message.
// Otherwise both ends are included: 0x100 to 0x108 takes 0x108 but not 0x109.
bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && msg.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Take calls this when a message is removed, not when it arrives, so GetKeyState agrees with the
// messages that the thread has handled so far.
void ApplyKeyState(Queue& queue, const MSG& msg) {
    auto press = [&queue](int vk, bool down) {
        unsigned char& state = queue.keys[vk & 0xFF];
        // The toggle bit flips on the change from up to down, so auto-repeat leaves it alone. From
        // 0x00, a press gives 0x81, a repeat 0x81, the release 0x01, the next press 0x80 and its
        // release 0x00.
        if (down && (state & 0x80) == 0) state ^= 0x01;
        state = static_cast<unsigned char>(down ? (state | 0x80) : (state & ~0x80));
    };
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
            int vk = static_cast<int>(msg.wParam & 0xFF);
            press(vk, down);
            bool extended = (msg.lParam & KEYDATA_EXTENDED) != 0;
            // The message carries the common code for both sides, so the sided entry is set here
            // as well. Shift is told apart by the scan code in bits 16 to 23 of lParam, Control
            // and Alt by the extended flag.
            if (vk == VK_SHIFT) press(((msg.lParam >> 16) & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT, down);
            if (vk == VK_CONTROL) press(extended ? VK_RCONTROL : VK_LCONTROL, down);
            if (vk == VK_MENU) press(extended ? VK_RMENU : VK_LMENU, down);
            break;
        }
        // Mouse buttons live in the same table under their own virtual keys; a message that is no
        // button's finds no entry and changes nothing.
        default: {
            bool down = false;
            if (const MouseButtonInfo* button = MouseButtonForMessage(msg.message, msg.wParam, &down))
                press(button->vk, down);
            break;
        }
    }
}

// Reads SDL's events into the queues; only on the thread that started video, which SDL requires.
void Pump(Registry& state) {
    // On other threads this does nothing; they see what the video thread has delivered to their
    // queues.
    if (!state.videoStarted || state.videoThread != std::this_thread::get_id()) return;
    std::vector<MSG> messages;
    SDL_Event event;
    // Events go to the translator under the lock, so that SDL callbacks never reach us.
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        // The program's own input goes straight to the translator and never through SDL's queue,
        // so a pointer event found here is counted as the device's.
        if (IsPointerEvent(event)) state.pointerPlaced = false;
        state.translator.Translate(event, state.clock(), messages);
    }
    state.Deliver(messages);
}

// Finds the next message for the calling thread; the lock is held.
bool Take(Registry& state, MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    // Looks in a fixed order: posted messages, then quit, then timers. A steady stream of matching
    // posted messages therefore holds timers back.
    Queue& queue = state.QueueOf(std::this_thread::get_id());
    DWORD now = state.clock();
    std::vector<MSG> hover;
    // Messages that fall due by time alone are delivered first, so that the search below can
    // already find them.
    state.translator.Poll(now, hover);
    state.Deliver(hover);

    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        // Messages that do not match stay in place, so a filtered request can take a later message
        // ahead of earlier ones.
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        // A look without removal leaves the message queued and the key state unchanged.
        if (remove) {
            queue.posted.erase(it);
            ApplyKeyState(queue, *msg);
        }
        return true;
    }
    // The window and the filter are not consulted here: a thread that asks for a narrow range
    // still learns that it should quit.
    if (queue.quit) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.exitCode), 0, now};
        if (remove) queue.quit = false;
        return true;
    }
    Timer* due = nullptr;
    for (Timer& timer : state.timers) {
        // Unsigned subtraction stays right when the clock wraps: with last at 0xFFFFFFF0 and now
        // at 0x10, 0x20 ms have passed.
        if (timer.owner != std::this_thread::get_id() || now - timer.last < timer.elapse) continue;
        MSG candidate{timer.window, WM_TIMER, timer.id, 0, now};
        if (!Matches(candidate, window, filterMin, filterMax)) continue;
        // Picks the timer that is latest past its due time. With 50 ms passed of a 10 ms period it
        // is 40 late and beats one with 100 passed of 80, which is 20 late. On a tie the earlier
        // one in the list stays.
        if (due == nullptr || now - timer.last - timer.elapse > now - due->last - due->elapse) due = &timer;
    }
    if (due != nullptr) {
        *msg = MSG{due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure), now};
        // Counting restarts from now, so missed periods merge into one: a 10 ms timer left for 55
        // ms gives a single WM_TIMER and is next due 10 ms later. Without removal the timer stays
        // due.
        if (remove) due->last = now;
        return true;
    }
    return false;
}

// Gives the milliseconds GetMessage may sleep before something of the calling thread can fall due;
// 0 means that a timer is due already. With 12 ms passed of a 16 ms timer it gives 4.
DWORD NextWait(Registry& state) {
    DWORD now = state.clock();
    // The upper bound also limits how late the video thread sees a message posted by another
    // thread, because no notify wakes it out of SDL's wait.
    DWORD wait = 10;
    for (const Timer& timer : state.timers) {
        if (timer.owner != std::this_thread::get_id()) continue;
        DWORD passed = now - timer.last;
        wait = std::min(wait, passed >= timer.elapse ? 0 : timer.elapse - passed);
    }
    DWORD hover = 0;
    if (state.translator.NextDeadline(now, &hover)) wait = std::min(wait, hover);
    return wait;
}

// DestroyWindow calls this after taking the record out of the map, under the same hold of the
// lock, so no other thread can post to the handle in between and leave a message for a dead
// window.
void ForgetWindow(Registry& state, HWND window) {
    state.translator.Forget(window);
    state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                      [window](const Timer& timer) { return timer.window == window; }),
                       state.timers.end());
    for (auto& entry : state.queues) {
        auto& posted = entry.second->posted;
        posted.erase(
            std::remove_if(posted.begin(), posted.end(), [window](const MSG& msg) { return msg.hwnd == window; }),
            posted.end());
    }
}

// The last step of both CreateWindowEx and AttachWindow. The lock must be held and record->sdl
// set, since the SDL id is read from it; the calling thread becomes the owner.
HWND AddWindow(Registry& state, std::unique_ptr<WindowRecord> record) {
    HWND handle = reinterpret_cast<HWND>(state.nextHandle);
    state.nextHandle += 4;
    record->handle = handle;
    record->owner = std::this_thread::get_id();
    record->sdlId = SDL_GetWindowID(record->sdl);
    state.windows[handle] = std::move(record);
    return handle;
}

// The border on each side between Win32's outer window rectangle and the client area, which is
// what SDL's positions and sizes are taken to mean here.
struct Frame {
    int left, top, right, bottom;
};

// The frame is computed from the style and never asked of the window manager. With an edge of 8
// and a caption of 23 it is 8, 31, 8, 8.
Frame FrameOf(DWORD style) {
    int edge = 0;
    if ((style & WS_THICKFRAME) != 0) {
        edge = GetSystemMetrics(SM_CXFRAME);
    } else if ((style & WS_CAPTION) != 0) {
        edge = GetSystemMetrics(SM_CXFIXEDFRAME);
    }
    // WS_CAPTION is two bits in Win32. Either one gives the fixed edge above, but a title bar
    // needs both, hence the comparison with the whole mask.
    int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    return Frame{edge, edge + caption, edge, edge};
}

// Mesa's software rasteriser starts a thread for each core the process may use, and the thread that draws needs a
// core too. On two cores the kernel often queues both raster threads on one core, woken together while the drawing
// thread holds the other; one of them then draws the whole frame while the other core idles, and that frame takes
// twice as long. With a core left to the drawing thread the frames keep an even pace (a heavy frame takes longer on
// one raster thread than on two, a light one no longer). The rasteriser reads the count once, as the
// GL library loads, so it is set before video starts; a count the user set stands, and other GL drivers ignore it.
void LeaveTheSoftwareRasteriserACoreFewer() {
    if (getenv("LP_NUM_THREADS") != nullptr) return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Asks which cores this thread may use rather than how many exist, so a process pinned to 4 of
    // 16 cores gets a count of 3. If the call fails, the rasteriser's own default stands.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    const int cores = CPU_COUNT(&allowed);
    // On one core the rasteriser already draws on the calling thread.
    if (cores < 2) return;
    setenv("LP_NUM_THREADS", std::to_string(cores - 1).c_str(), 0);
}

}  // namespace

// May be called again and again. The thread of the first successful call becomes the video thread,
// and only there does Pump read events, so that thread must run a message loop. Without needGl, a
// missing GL library is logged but not counted as a failure.
bool EnsureVideo(bool needGl) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.videoStarted) {
        static bool reported = false;
        // Closing the last window must come to the program as WM_CLOSE only, never as a quit request.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        LeaveTheSoftwareRasteriserACoreFewer();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (!reported) Log("Windowing: SDL video could not start: %s", SDL_GetError());
            // videoStarted stays false, so a later call tries again, but only the first failure is
            // logged.
            reported = true;
            return false;
        }
        state.videoStarted = true;
        state.videoThread = std::this_thread::get_id();
        WatchSessionEnd(SDL_GetCurrentVideoDriver());
    }
    // Windows are made for GL, and SDL would unload the GL library with the last of them; drivers unloaded and loaded
    // again per window cost time and leave their allocations without a module to name. One load for the process.
    if (!state.glTried) {
        // Set before the attempt, so a failed load is not repeated; glLoaded keeps the outcome for
        // later calls.
        state.glTried = true;
        state.glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
        if (!state.glLoaded) {
            Log("Windowing: the GL library could not be loaded (driver %s): %s", SDL_GetCurrentVideoDriver(),
                SDL_GetError());
        }
    }
    return state.glLoaded || !needGl;
}

// Returns 0 on failure, but sets the last error only for a name already taken, not for missing
// arguments.
ATOM RegisterClassEx(const WNDCLASSEX* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        return 0;
    }
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    std::string name = windowClass->lpszClassName;
    if (state.classes.count(name) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassRecord& record = state.classes[name];
    record.info = *windowClass;
    record.name = name;
    // The caller's string may be gone after this call, so the stored pointer is turned to the
    // record's own copy.
    record.info.lpszClassName = record.name.c_str();
    // The count already includes the new class, so the first one gets 0xC001.
    return static_cast<ATOM>(0xC000 + state.classes.size());
}

// Refuses while a window of the class still exists. Names are compared by their text, and instance
// is not looked at.
BOOL UnregisterClass(const char* className, HINSTANCE instance) {
    if (className == nullptr) return 0;
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    for (auto& entry : state.windows) {
        if (entry.second->className == className) return 0;
    }
    return state.classes.erase(className) != 0 ? 1 : 0;
}

// The lpszClassName handed out points into the registry's record, so it is good only until the
// class is unregistered.
BOOL GetClassInfoEx(HINSTANCE instance, const char* className, WNDCLASSEX* windowClass) {
    if (className == nullptr || windowClass == nullptr) return 0;
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    auto found = state.classes.find(className);
    if (found == state.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    *windowClass = found->second.info;
    return 1;
}

// Makes top-level windows only: a parent is refused. The extended style, menu, instance and param
// are not used, and the window procedure is sent nothing during creation.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, void* menu, HINSTANCE instance, void* param) {
    if (className == nullptr || parent != nullptr) {
        SetLastError(ERROR_CANNOT_CREATE_WINDOW);
        return nullptr;
    }
    // Has to come before the lock below, because EnsureVideo takes the same mutex.
    if (!EnsureVideo()) {
        SetLastError(ERROR_CANNOT_CREATE_WINDOW);
        return nullptr;
    }
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    auto found = state.classes.find(className);
    if (found == state.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Frame frame = FrameOf(style);
    // The caller's width and height include the frame, while SDL wants the client area: 816 wide
    // with edges of 8 gives 800. The defaults are client sizes already, and SDL is never asked for
    // less than 1.
    int clientWidth = width == CW_USEDEFAULT ? 640 : std::max(1, width - frame.left - frame.right);
    int clientHeight = height == CW_USEDEFAULT ? 480 : std::max(1, height - frame.top - frame.bottom);
    int left = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x + frame.left;
    // Tests x on purpose: as in Win32, a default x makes the whole position default and y is
    // ignored.
    int top = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y + frame.top;
    Uint32 flags = SDL_WINDOW_OPENGL | ((style & WS_VISIBLE) != 0 ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* sdl = SDL_CreateWindow(title != nullptr ? title : "", left, top, clientWidth, clientHeight, flags);
    if (sdl == nullptr) {
        Log("Windowing: window could not be made: %s", SDL_GetError());
        SetLastError(ERROR_CANNOT_CREATE_WINDOW);
        return nullptr;
    }
    auto record = std::make_unique<WindowRecord>();
    record->className = className;
    record->classStyle = found->second.info.style;
    record->procedure = found->second.info.lpfnWndProc;
    record->style = style;
    record->sdl = sdl;
    record->ownsSdl = true;
    return AddWindow(state, std::move(record));
}

// Gives a handle to an SDL window that the caller made. ownsSdl stays false, so the caller still
// destroys it, and must keep it alive as long as the handle, since the record holds the bare
// pointer.
HWND AttachWindow(SDL_Window* window, const char* className, DWORD style) {
    if (window == nullptr || className == nullptr) return nullptr;
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    auto found = state.classes.find(className);
    if (found == state.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // An existing SDL window means that video is already running, so the calling thread is
    // recorded as the video thread. A later EnsureVideo then skips the start but still loads the
    // GL library.
    if (!state.videoStarted) {
        state.videoStarted = true;
        state.videoThread = std::this_thread::get_id();
    }
    auto record = std::make_unique<WindowRecord>();
    record->className = className;
    record->classStyle = found->second.info.style;
    record->procedure = found->second.info.lpfnWndProc;
    record->style = style;
    record->sdl = window;
    return AddWindow(state, std::move(record));
}

// The lock is released on return, so the pointer is good only until the window is destroyed. The
// functions below use it to call SDL without holding the lock.
SDL_Window* GetSDLWindow(HWND window) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowRecord* record = state.Find(window);
    return record != nullptr ? record->sdl : nullptr;
}

HWND GetWindowFromSDL(SDL_Window* window) {
    if (window == nullptr) return nullptr;
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    for (auto& entry : state.windows) {
        if (entry.second->sdl == window) return entry.first;
    }
    return nullptr;
}

// Works in steps: check under the lock, send WM_DESTROY without it, then look the window up afresh
// and remove it. The record from the first step must not be used later, as the procedure may have
// changed the map.
BOOL DestroyWindow(HWND window) {
    Registry& state = State();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        WindowRecord* record = state.Find(window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (record->owner != std::this_thread::get_id()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    // The handle is still valid at this point, so the procedure can use its window and user data
    // while cleaning up.
    SendMessage(window, WM_DESTROY, 0, 0);
    std::unique_ptr<WindowRecord> record;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        auto found = state.windows.find(window);
        // The window procedure may have destroyed the window itself.
        if (found == state.windows.end()) return 1;
        record = std::move(found->second);
        state.windows.erase(found);
        ForgetWindow(state, window);
    }
    // Done after the lock is released, when the record has left the map and no lookup can return
    // this SDL window any more.
    if (record->ownsSdl) SDL_DestroyWindow(record->sdl);
    return 1;
}

BOOL IsWindow(HWND window) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.Find(window) != nullptr ? 1 : 0;
}

// A result of 0 may be the stored value, an unknown index or a bad handle; only the bad handle
// sets the last error.
LONG_PTR GetWindowLongPtr(HWND window, int index) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowRecord* record = state.Find(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(record->procedure);
        case GWL_STYLE:
            return static_cast<LONG_PTR>(record->style);
        case GWLP_USERDATA:
            return record->userData;
        default:
            return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowRecord* record = state.Find(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(record->procedure);
            // A null procedure is ignored, so SendMessage has one to call for every window; the
            // current one is still returned.
            if (value != 0) record->procedure = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_STYLE:
            previous = static_cast<LONG_PTR>(record->style);
            // Changes the stored style only. Later frame computations follow it, but the SDL
            // window is neither shown, hidden nor resized.
            record->style = static_cast<DWORD>(value);
            break;
        case GWLP_USERDATA:
            previous = record->userData;
            record->userData = value;
            break;
        default:
            break;
    }
    return previous;
}

// There are no child windows, so a window is its own root and has no parent.
HWND GetAncestor(HWND window, UINT flags) {
    if (!IsWindow(window)) return nullptr;
    return flags == GA_PARENT ? nullptr : window;
}

BOOL SetWindowText(HWND window, const char* text) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr) return 0;
    SDL_SetWindowTitle(sdl, text != nullptr ? text : "");
    return 1;
}

// Client coordinates start at (0, 0), so right and bottom are simply the width and height.
BOOL GetClientRect(HWND window, RECT* rect) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr || rect == nullptr) return 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    *rect = RECT{0, 0, width, height};
    return 1;
}

// Grows SDL's client area by the frame. An 800 by 600 client area at (108, 131) with a frame of 8,
// 31, 8, 8 gives 100, 100, 916, 739.
BOOL GetWindowRect(HWND window, RECT* rect) {
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE));
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr || rect == nullptr) return 0;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &width, &height);
    // A fullscreen window has no frame. SDL's desktop fullscreen flag includes this bit, so both
    // kinds of fullscreen are recognised.
    Frame frame = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0 ? Frame{0, 0, 0, 0} : FrameOf(style);
    *rect = RECT{x - frame.left, y - frame.top, x + width + frame.right, y + height + frame.bottom};
    return 1;
}

// SDL's position is taken as the client area's corner, so no frame is added here.
BOOL ClientToScreen(HWND window, POINT* point) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr || point == nullptr) return 0;
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    point->x += x;
    point->y += y;
    return 1;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr || point == nullptr) return 0;
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    point->x -= x;
    point->y -= y;
    return 1;
}

// Takes the outer rectangle and converts it as CreateWindowEx does: 816 by 639 with a frame of 8,
// 31, 8, 8 becomes 800 by 600. insertAfter is not used. Size and position come before showing, so
// a window shown by this call is already in place.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE));
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr) return 0;
    Frame frame = FrameOf(style);
    if ((flags & SWP_NOSIZE) == 0) {
        SDL_SetWindowSize(sdl, std::max(1, width - frame.left - frame.right),
                          std::max(1, height - frame.top - frame.bottom));
    }
    if ((flags & SWP_NOMOVE) == 0) SDL_SetWindowPosition(sdl, x + frame.left, y + frame.top);
    if ((flags & SWP_SHOWWINDOW) != 0) SDL_ShowWindow(sdl);
    if ((flags & SWP_HIDEWINDOW) != 0) SDL_HideWindow(sdl);
    return 1;
}

BOOL ShowWindow(HWND window, int command) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr) return 0;
    // Read before the switch, because the result tells whether the window was visible before the
    // command.
    BOOL wasVisible = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0 ? 1 : 0;
    switch (command) {
        case SW_HIDE:
            SDL_HideWindow(sdl);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            SDL_MinimizeWindow(sdl);
            break;
        case SW_MAXIMIZE:
            SDL_MaximizeWindow(sdl);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            SDL_ShowWindow(sdl);
            // Showing alone does not undo a minimised or maximised state, so the restore follows
            // it.
            SDL_RestoreWindow(sdl);
            break;
        default:
            SDL_ShowWindow(sdl);
            break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0 ? 1 : 0;
}

BOOL IsIconic(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) != 0 ? 1 : 0;
}

// The inverse of the conversion in CreateWindowEx. With a frame of 8, 31, 8, 8, a rectangle of 0,
// 0, 800, 600 becomes -8, -31, 808, 608; its size of 816 by 639 then yields an 800 by 600 client
// area again. menu adds no height.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    if (rect == nullptr) return 0;
    Frame frame = FrameOf(style);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return 1;
}

// Queues the message for the window's owner and returns without waiting, from any thread. With a
// null window it goes to the calling thread's own queue.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    std::thread::id owner = std::this_thread::get_id();
    if (window != nullptr) {
        WindowRecord* record = state.Find(window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        owner = record->owner;
    }
    Queue& queue = state.QueueOf(owner);
    queue.posted.push_back(MSG{window, message, wParam, lParam, state.clock()});
    queue.wake.notify_all();
    return 1;
}

// Calls the procedure directly, past the queue, so the key state is not updated here. A result of
// 0 can also mean that nothing was called.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = nullptr;
    {
        Registry& state = State();
        std::lock_guard<std::mutex> hold(state.lock);
        WindowRecord* record = state.Find(window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (record->owner != std::this_thread::get_id()) {
            Log("Windowing: message 0x%x sent to a window of another thread was dropped", message);
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
        // Copied out so that the lock can be released before the call; the procedure may send,
        // post or destroy, and each of those takes the lock.
        procedure = record->procedure;
    }
    return procedure(window, message, wParam, lParam);
}

// A second call before the quit is taken only replaces the exit code; one WM_QUIT comes out.
void PostQuitMessage(int exitCode) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    Queue& queue = state.QueueOf(std::this_thread::get_id());
    queue.quit = true;
    queue.exitCode = exitCode;
    queue.wake.notify_all();
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) return 0;
    Registry& state = State();
    std::unique_lock<std::mutex> hold(state.lock);
    Pump(state);
    return Take(state, msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? 1 : 0;
}

// Returns 0 for WM_QUIT, 1 for other messages and -1 for a bad argument. -1 is nonzero, so a loop
// that tests only for nonzero would run on after an error.
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (msg == nullptr) return -1;
    Registry& state = State();
    std::unique_lock<std::mutex> hold(state.lock);
    if (window != nullptr && state.Find(window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        Pump(state);
        if (Take(state, msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
        DWORD wait = NextWait(state);
        // The video thread sleeps in SDL so that device input wakes it, with the lock released so
        // that other threads can post meanwhile. The null event leaves what arrived in SDL's queue
        // for the next Pump.
        if (state.videoStarted && state.videoThread == std::this_thread::get_id()) {
            hold.unlock();
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<DWORD>(wait, 1)));
            hold.lock();
        } else {
            // wait_for gives up the lock while asleep and takes it back before Take runs again.
            // Waiting at least 1 ms keeps the loop from spinning.
            state.QueueOf(std::this_thread::get_id())
                .wake.wait_for(hold, std::chrono::milliseconds(std::max<DWORD>(wait, 1)));
        }
    }
}

// Makes no message; the result only says whether this was a key press.
BOOL TranslateMessage(const MSG* msg) {
    return msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? 1 : 0;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    // Take puts the timer's procedure in lParam, and it is called in place of the window
    // procedure. The window is checked again, since it may have been destroyed after the message
    // was taken.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        if (!IsWindow(msg->hwnd)) return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// WM_CLOSE destroys the window, which in turn sends WM_DESTROY, so a program that wants to ask
// first must handle WM_CLOSE itself.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & KEYDATA_ALTDOWN) != 0) {
                // Alt+F4 goes through the window's own procedure as WM_CLOSE, so the program can
                // still refuse it.
                SendMessage(window, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_ERASEBKGND:
            return 1;
        default:
            return 0;
    }
}

// The same window and id again replace the old timer and restart its period. The timer belongs to
// the window's owner even when another thread sets it. The result is 1 for a window's timer, and
// otherwise the new id, which KillTimer needs together with a null window.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    std::thread::id owner = std::this_thread::get_id();
    if (window != nullptr) {
        WindowRecord* record = state.Find(window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        owner = record->owner;
    } else {
        id = state.nextThreadTimer++;
    }
    // Win32 raises tiny periods to its minimum of 10 ms.
    DWORD elapse = std::max<DWORD>(elapseMs, 10);
    DWORD now = state.clock();
    for (Timer& timer : state.timers) {
        if (timer.window == window && timer.id == id) {
            timer = Timer{window, id, elapse, now, procedure, owner};
            return window != nullptr ? 1 : id;
        }
    }
    state.timers.push_back(Timer{window, id, elapse, now, procedure, owner});
    return window != nullptr ? 1 : id;
}

// Timer messages are made only as they are taken, so once the entry is gone none of its own is
// left waiting in a queue.
BOOL KillTimer(HWND window, UINT_PTR id) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    auto found = std::find_if(state.timers.begin(), state.timers.end(),
                              [&](const Timer& timer) { return timer.window == window && timer.id == id; });
    if (found == state.timers.end()) return 0;
    state.timers.erase(found);
    return 1;
}

// The clock is called with the lock held, so it must not call back into these functions. Running
// timers keep readings of the former clock: with last at 5000 and a new clock at 0, the unsigned
// difference is huge and the timer is due at once.
void SetMessageClock(MessageClock clock) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.clock = clock != nullptr ? clock : DefaultClock;
}

DWORD GetMessageClockTime() {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.clock();
}

// Skips SDL's queue and works from any thread, but the event must already carry the SDL id of its
// window. The messages are queued, whereas SendInputEvent sends them at once.
void InjectEvent(const SDL_Event& event) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    std::vector<MSG> messages;
    if (IsPointerEvent(event)) state.pointerPlaced = true;
    state.translator.Translate(event, state.clock(), messages);
    state.Deliver(messages);
}

// Gives false once the device has moved the pointer or pressed a button since; screen is not
// touched then.
bool PlacedPointer(POINT* screen) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.pointerPlaced && state.translator.PointerOnScreen(screen);
}

namespace {

// Translates the program's own input event for a window of the calling thread and sends what it makes at once,
// with the key state updated as taking the messages would.
BOOL SendInputEvent(HWND window, SDL_Event& event) {
    Registry& state = State();
    std::vector<MSG> messages;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        WindowRecord* record = state.Find(window);
        if (record == nullptr || record->sdl == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (record->owner != std::this_thread::get_id()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
        // SDL_Event is a union, so the window id must go into the member that fits the event's
        // type.
        if (event.type == SDL_MOUSEMOTION) {
            event.motion.windowID = record->sdlId;
        } else if (IsPointerEvent(event)) {
            event.button.windowID = record->sdlId;
        } else {
            event.window.windowID = record->sdlId;
        }
        if (IsPointerEvent(event)) state.pointerPlaced = true;
        state.translator.Translate(event, state.clock(), messages);
    }
    for (const MSG& msg : messages) {
        {
            std::lock_guard<std::mutex> hold(state.lock);
            // Updated just before each message is sent, so the procedure that handles a press
            // finds the button down in GetKeyState. The lock is dropped again before the send.
            ApplyKeyState(state.QueueOf(std::this_thread::get_id()), msg);
        }
        SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
    return 1;
}

}  // namespace

// x and y are relative to the client area, as in SDL's own motion events.
BOOL SendPointerMove(HWND window, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return SendInputEvent(window, event);
}

BOOL SendPointerButton(HWND window, int vk, bool down, int x, int y) {
    const MouseButtonInfo* button = MouseButtonForVk(vk);
    // A virtual key that is no mouse button is refused before an event is made.
    if (button == nullptr) return 0;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = static_cast<Uint8>(button->sdlButton);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A press of its own each time: the program that presses twice in a row means two presses.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return SendInputEvent(window, event);
}

BOOL SendPointerLeave(HWND window) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_LEAVE;
    return SendInputEvent(window, event);
}

// A null or unknown window changes nothing and returns the present capture, so letting go takes
// ReleaseCapture.
HWND SetCapture(HWND window) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.Find(window) == nullptr) return state.translator.Capture();
    // Lets SDL report the pointer outside the window while a button is held.
    SDL_CaptureMouse(SDL_TRUE);
    return state.translator.SetCapture(window);
}

BOOL ReleaseCapture() {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    // SDL is told only if a window held the capture; calling without one still succeeds.
    if (state.translator.Capture() != nullptr) SDL_CaptureMouse(SDL_FALSE);
    state.translator.SetCapture(nullptr);
    return 1;
}

HWND GetCapture() {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.translator.Capture();
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
    if (request == nullptr) return 0;
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.Find(request->hwndTrack) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::vector<MSG> messages;
    // The request can yield messages at once, so they are delivered under the same hold of the
    // lock.
    BOOL result = state.translator.TrackMouse(*request, state.clock(), messages) ? 1 : 0;
    state.Deliver(messages);
    return result;
}

// Takes no lock of its own, because both helpers do. The previous focus is read before SDL is
// asked to change it.
HWND SetFocus(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    HWND previous = GetFocus();
    if (sdl != nullptr) SDL_SetWindowInputFocus(sdl);
    return previous;
}

HWND GetFocus() {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.translator.Focus();
}

HWND GetActiveWindow() { return GetFocus(); }

BOOL SetForegroundWindow(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr) return 0;
    SDL_RaiseWindow(sdl);
    return 1;
}

// Shows the keys as of the last message that the calling thread took. Stored 0x81 becomes 0x8001,
// which is negative as a SHORT, so a test for less than zero finds a key that is down.
SHORT GetKeyState(int vk) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    unsigned char key = state.QueueOf(std::this_thread::get_id()).keys[vk & 0xFF];
    return static_cast<SHORT>(((key & 0x80) != 0 ? 0x8000 : 0) | (key & 0x01));
}

// Shows the keys as they are now, whatever messages are still waiting. The translator's state is
// asked first, then SDL's own mouse and keyboard state. The toggle bit is never set in the result.
SHORT GetAsyncKeyState(int vk) {
    Registry& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    bool down = state.translator.IsDown(vk);
    if (!down && state.videoStarted) {
        Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        if (const MouseButtonInfo* button = MouseButtonForVk(vk)) {
            down = (buttons & SDL_BUTTON(button->sdlButton)) != 0;
        } else {
            int count = 0;
            const Uint8* keys = SDL_GetKeyboardState(&count);
            bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
            // SDL indexes its table by scancode and the question is a virtual key, so each pressed
            // key is translated until one fits.
            for (int scancode = 0; scancode < count && !down; ++scancode) {
                if (keys[scancode] == 0) continue;
                KeyInfo info =
                    KeyInfoFor(scancode, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)), numLock);
                // The left and right modifiers are also matched by scancode, so a question about
                // one side is answered even if the key translates to the code common to both.
                down = info.vk == vk || (vk == VK_LSHIFT && scancode == SDL_SCANCODE_LSHIFT) ||
                       (vk == VK_RSHIFT && scancode == SDL_SCANCODE_RSHIFT) ||
                       (vk == VK_LCONTROL && scancode == SDL_SCANCODE_LCTRL) ||
                       (vk == VK_RCONTROL && scancode == SDL_SCANCODE_RCTRL) ||
                       (vk == VK_LMENU && scancode == SDL_SCANCODE_LALT) ||
                       (vk == VK_RMENU && scancode == SDL_SCANCODE_RALT);
            }
        }
    }
    return static_cast<SHORT>(down ? 0x8000 : 0);
}

}  // namespace host
