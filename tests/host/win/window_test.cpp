/*
 * Tests the Win32-style window and message functions on top of real SDL windows, by default with
 * SDL's offscreen driver. Input enters through InjectEvent or the SendPointer functions, waits in
 * the queue or goes straight to the window procedure, and is checked either by taking messages or
 * by reading what RecordingProc noted. The recorded calls, the close switch and the clock are
 * globals because plain function pointers must reach them; the fixture resets them around each
 * test. Time moves only when a test changes fakeNow.
 */
#include "host/win/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "host/win/clipboard.h"
#include "host/win/cursor.h"
#include "host/win/display.h"

namespace host {
namespace {

// The time in milliseconds that the message functions see. Tests set it by hand, so a timer of 250
// ms set at the start is due at exactly 1250.
DWORD fakeNow = 1000;
DWORD FakeClock() { return fakeNow; }

// One call of the window procedure. lParam is not kept.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
};
// Filled when a message is sent or dispatched. A message that is merely taken from the queue does
// not appear here.
std::vector<Seen> seen;
// While false, the window survives WM_CLOSE, as in a program that asks the user first.
bool passCloseToDefault = false;

// Records what it gets; WM_CLOSE reaches DefWindowProc only when the test asks.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(Seen{window, message, wParam});
    // Posts from inside the procedure, so that a test can check where such a message lands in the
    // queue.
    if (message == WM_USER + 50) PostMessage(window, WM_USER + 51, 0, 0);
    if (message == WM_CLOSE && !passCloseToDefault) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}

// Ids of the timers whose own procedure was called.
std::vector<UINT_PTR> timerCalls;
void RecordingTimer(HWND, UINT, UINT_PTR id, DWORD) { timerCalls.push_back(id); }

class WindowTest : public ::testing::Test {
protected:
    // Runs once for all tests of the fixture, because a class name can be registered only once.
    static void SetUpTestSuite() {
        // SDL reads this variable when video starts, so it must be set before the first window.
        // The last argument 0 keeps a driver that is already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSEX windowClass{sizeof(WNDCLASSEX), CS_DBLCLKS, RecordingProc, nullptr, nullptr, nullptr, nullptr,
                               "TestWindowClass"};
        RegisterClassEx(&windowClass);
    }

    void SetUp() override {
        // The clock is in place before the window exists, so nothing in the test is stamped with
        // real time.
        fakeNow = 1000;
        SetMessageClock(FakeClock);
        // CreateWindowEx takes the outer size, so the wanted client area of 320 x 200 is first
        // grown by the frame.
        RECT rect{0, 0, 320, 200};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, 0);
        window = CreateWindowEx(0, "TestWindowClass", "test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Creation and start-up leave messages and recorded calls behind; each test begins with
        // both lists empty.
        Drain();
    }

    // Some tests destroy the window themselves, hence the check. Draining comes after the
    // destruction, so that its messages do not reach the next test, and the close switch is reset
    // here because a failed assertion can leave a test early.
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        Drain();
        passCloseToDefault = false;
        SetMessageClock(nullptr);
    }

    // Empties the queue (window-system start-up events included) without dispatching.
    void Drain() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        seen.clear();
        timerCalls.clear();
    }

    // Takes everything that is due now and returns the message numbers in order, WM_QUIT included.
    // Nothing is dispatched, so the window procedure is not called for them.
    std::vector<UINT> Take() {
        std::vector<UINT> messages;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg.message);
        return messages;
    }

    // Uses the window's real SDL id, which is what leads the event back to the handle.
    SDL_Event WindowEvent(SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(GetSDLWindow(window));
        event.window.event = static_cast<Uint8>(id);
        return event;
    }

    HWND window = nullptr;
};

// The client area must come out as 320 x 200 after the round trip through the outer size in SetUp,
// and a top-level window is its own root.
TEST_F(WindowTest, WindowIsAnOpenGlWindowOfTheAskedClientSize) {
    SDL_Window* sdl = GetSDLWindow(window);
    ASSERT_NE(sdl, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(GetWindowFromSDL(sdl), window);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(GetAncestor(window, GA_ROOT), window);
}

// A handle stays invalid after its window is gone, even once another window has been made, so a
// stale handle cannot reach the wrong window.
TEST_F(WindowTest, HandlesAreCheckedAndNeverReused) {
    EXPECT_FALSE(IsWindow(nullptr));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(0x1234)));
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    HWND old = window;
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(old));
    // Stored in the member so that TearDown destroys this window too.
    window = CreateWindowEx(0, "TestWindowClass", "again", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    EXPECT_NE(window, old);
    EXPECT_FALSE(IsWindow(old));
    MSG msg;
    // An invalid window gives -1, which is not zero: a loop that tests only for non-zero would not
    // end, and this is why the other tests compare with > 0.
    EXPECT_EQ(GetMessage(&msg, old, 0, 0), -1);
}

// The quit request is posted between two messages, yet both of them come before it. It is a
// pending state and not a place in the queue.
TEST_F(WindowTest, PostedMessagesComeInOrderAndQuitComesLast) {
    PostMessage(window, WM_USER + 1, 1, 0);
    PostQuitMessage(7);
    PostMessage(window, WM_USER + 2, 2, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u) << "a peek without removing leaves the message";
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_USER + 1u);
    // The time stamp comes from the fake clock.
    EXPECT_EQ(msg.time, 1000u);
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_USER + 2u);
    // Peeking without removal shows WM_QUIT but keeps it for the GetMessage below, which returns 0
    // and delivers exit code 7 in wParam.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit request is taken once";
}

TEST_F(WindowTest, FiltersPickMatchingMessages) {
    PostMessage(window, WM_USER + 1, 0, 0);
    PostMessage(nullptr, WM_USER + 2, 0, 0);
    PostMessage(window, WM_KEYDOWN, 'A', 1);
    MSG msg;
    // The range filter takes the key message from behind two others, which keep their places.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessage(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    // The message posted to no window is still waiting, but a window filter does not match it;
    // only the null filter below does.
    EXPECT_FALSE(PeekMessage(&msg, window, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(DispatchMessage(&msg), 0) << "thread messages have no window procedure";
}

TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesWhenDispatched) {
    PostMessage(window, WM_USER + 1, 0, 0);
    SendMessage(window, WM_USER + 2, 0, 0);
    // The posted message is still in the queue, so only the sent one has run.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_USER + 2u);
    // A message posted from inside a window procedure comes after those already waiting.
    SendMessage(window, WM_USER + 50, 0, 0);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    std::vector<UINT> order;
    for (const Seen& s : seen) order.push_back(s.message);
    // The two sent messages ran first. The loop then delivers the message that was waiting, and
    // after it the one posted while WM_USER + 50 was handled.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 2, WM_USER + 50, WM_USER + 1, WM_USER + 51}));
}

// RecordingProc swallows the first WM_CLOSE, so the window stays and no quit follows.
TEST_F(WindowTest, CloseRequestDoesNotQuitOrDestroyByItself) {
    InjectEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_EQ(msg.hwnd, window);
    DispatchMessage(&msg);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    // Only the default handling destroys the window, and even that does not quit.
    passCloseToDefault = true;
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    // The three calls are the dispatched close, the sent close and the WM_DESTROY caused by the
    // default handling.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].message, WM_DESTROY);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The default handling turns Alt+F4 into a WM_CLOSE sent at once, so both calls are recorded
// without a message loop.
TEST_F(WindowTest, AltF4AsksToClose) {
    passCloseToDefault = false;
    SendMessage(window, WM_SYSKEYDOWN, VK_F4, 1 | KEYDATA_ALTDOWN);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, WM_CLOSE);
}

// Set at 1000 with a period of 250, the timer is due at 1250 and 1500.
TEST_F(WindowTest, TimerFiresEveryPeriodWithoutPilingUp) {
    ASSERT_NE(SetTimer(window, 1, 250, nullptr), 0u);
    MSG msg;
    fakeNow = 1249;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    fakeNow = 1250;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    fakeNow = 1500;
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    // A late loop gets one timer message, not one per missed period.
    fakeNow = 3000;
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_TIMER}));
    // After the single message at 3000 the next one is not due before 3250.
    fakeNow = 3249;
    EXPECT_TRUE(Take().empty());
    ASSERT_TRUE(KillTimer(window, 1));
    fakeNow = 9000;
    EXPECT_TRUE(Take().empty());
    // The timer is already gone, so a second attempt to remove it reports failure.
    EXPECT_FALSE(KillTimer(window, 1));
}

// The timer is due at 1250 and is overdue in both checks, but timer messages are handed out only
// after posted messages and after a quit request.
TEST_F(WindowTest, TimerWaitsBehindPostedMessagesAndQuit) {
    SetTimer(window, 1, 250, nullptr);
    fakeNow = 1300;
    PostMessage(window, WM_USER, 0, 0);
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_USER, WM_TIMER}));
    fakeNow = 1600;
    PostQuitMessage(0);
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_QUIT, WM_TIMER}));
}

// Setting the same id again at 1200 replaces the timer and moves its due time from 1250 to 1450,
// so nothing comes at 1300.
TEST_F(WindowTest, TimerRestartsWhenSetAgainAndCallsItsProcedure) {
    SetTimer(window, 3, 250, RecordingTimer);
    fakeNow = 1200;
    SetTimer(window, 3, 250, RecordingTimer);
    fakeNow = 1300;
    EXPECT_TRUE(Take().empty());
    fakeNow = 1450;
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    // Taking the WM_TIMER is not enough: its procedure is called by the dispatch.
    DispatchMessage(&msg);
    EXPECT_EQ(timerCalls, (std::vector<UINT_PTR>{3}));
    EXPECT_TRUE(seen.empty()) << "a timer with a procedure does not reach the window procedure";
}

// The posted message and the timer, due at 1250, both go with their window, so nothing is left
// even at 5000.
TEST_F(WindowTest, DestroyedWindowLeavesNoMessagesOrTimers) {
    SetTimer(window, 1, 250, nullptr);
    PostMessage(window, WM_USER, 0, 0);
    DestroyWindow(window);
    fakeNow = 5000;
    EXPECT_TRUE(Take().empty());
}

// Three moves arrive before one is taken, and only the last position, x = 3, is delivered. A slow
// loop thus does not fall behind the pointer.
TEST_F(WindowTest, MouseMovesWaitingAtTheEndAreMerged) {
    Uint32 id = SDL_GetWindowID(GetSDLWindow(window));
    for (int x : {1, 2, 3}) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id;
        event.motion.x = x;
        event.motion.y = 5;
        InjectEvent(event);
    }
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 3);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

// GetKeyState changes as the program takes key messages, GetAsyncKeyState as soon as the input
// arrives. A negative value means that the top bit is set and the key is down. The right Shift
// also counts as the general VK_SHIFT, but not as the left one.
TEST_F(WindowTest, KeyStateFollowsTakenMessages) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(GetSDLWindow(window));
    event.key.keysym.scancode = SDL_SCANCODE_RSHIFT;
    event.key.keysym.sym = SDLK_RSHIFT;
    InjectEvent(event);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "not before the message is taken";
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_LSHIFT), 0);
    event.type = SDL_KEYUP;
    InjectEvent(event);
    Take();
    // Only the top bit is tested, because the low bit is the toggle state and may still be set
    // after a release.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
}

TEST_F(WindowTest, CaptureBelongsToOneWindow) {
    EXPECT_EQ(SetCapture(window), nullptr);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(window);
    DestroyWindow(window);
    // Destroying the holder gives up the capture, so mouse input is not sent to a dead handle.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, HoverRequestIsAnsweredThroughTheQueue) {
    Uint32 id = SDL_GetWindowID(GetSDLWindow(window));
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id;
    event.motion.x = 10;
    event.motion.y = 10;
    InjectEvent(event);
    // Removes the move, leaving only tracking messages for the checks below.
    Take();
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&request));
    // The default hover time is 400 ms: nothing comes after 399, and the hover comes 1 ms later.
    // The leave request outlives the hover and is answered by the leave event.
    fakeNow += 399;
    EXPECT_TRUE(Take().empty());
    fakeNow += 1;
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_MOUSEHOVER}));
    InjectEvent(WindowEvent(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_MOUSELEAVE}));
}

// The program's own pointer (a scripted player's) goes the device's way and its messages come at once: the pointer is
// over the window, so a leave request waits until it leaves and a hover request is answered once it rests; the
// cursor position is where it put the pointer; a press counts in the key state and a captured move outside the
// window still reaches it. Another thread's input, or an unknown button, is refused.
TEST_F(WindowTest, ProgramPointerIsTrackedAsTheDevicesPointerIs) {
    // Reads the cursor in screen coordinates and converts it, so the result can be compared with
    // the client position given to SendPointerMove.
    auto clientCursor = [this] {
        POINT at{-1, -1};
        EXPECT_TRUE(GetCursorPos(&at));
        ScreenToClient(window, &at);
        return std::pair<int, int>(at.x, at.y);
    };
    // Returns the recorded messages and clears them, so each check sees only what came since the
    // one before.
    auto sent = [] {
        std::vector<UINT> messages;
        for (const Seen& s : seen) messages.push_back(s.message);
        seen.clear();
        return messages;
    };
    ASSERT_TRUE(SendPointerMove(window, 30, 40));
    EXPECT_EQ(sent(), (std::vector<UINT>{WM_MOUSEMOVE}));
    EXPECT_EQ(clientCursor(), (std::pair<int, int>(30, 40)));
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&request));
    EXPECT_TRUE(Take().empty()) << "no leave while the pointer is over the window";
    fakeNow += 400;
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_MOUSEHOVER}));

    ASSERT_TRUE(SendPointerButton(window, VK_LBUTTON, true, 30, 40));
    EXPECT_EQ(sent(), (std::vector<UINT>{WM_LBUTTONDOWN}));
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    // The capture lets the move to x = -50 reach the window although it is outside the client
    // area.
    SetCapture(window);
    ASSERT_TRUE(SendPointerMove(window, -50, 45));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // The leave part of the request made above was still open after the hover, so this move
    // answers it directly after the WM_MOUSEMOVE.
    EXPECT_EQ(seen[1].message, WM_MOUSELEAVE) << "the pointer left the client area";
    seen.clear();
    EXPECT_EQ(clientCursor(), (std::pair<int, int>(-50, 45)));
    ASSERT_TRUE(SendPointerButton(window, VK_LBUTTON, false, -50, 45));
    ReleaseCapture();
    EXPECT_EQ(sent(), (std::vector<UINT>{WM_LBUTTONUP}));
    EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);

    ASSERT_TRUE(SendPointerMove(window, 10, 10));
    // The earlier request has been used up, so leaving is reported again only after a new one.
    ASSERT_TRUE(TrackMouseEvent(&request));
    ASSERT_TRUE(SendPointerLeave(window));
    EXPECT_EQ(sent(), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSELEAVE}));
    // The leave went straight to the window procedure and must not turn up in the queue a second
    // time.
    EXPECT_TRUE(Take().empty());

    EXPECT_FALSE(SendPointerButton(window, VK_SHIFT, true, 0, 0));
    std::thread other([this] { EXPECT_FALSE(SendPointerMove(window, 1, 1)); });
    other.join();
    EXPECT_TRUE(sent().empty());
}

// A post from another thread lands in the queue of the window's thread. A send from there fails
// with 0 and does not run the procedure. The error is read inside the thread because the last
// error belongs to the thread that made the call.
TEST_F(WindowTest, OtherThreadsPostButDoNotSend) {
    std::thread other([this] {
        PostMessage(window, WM_USER + 7, 0, 0);
        EXPECT_EQ(SendMessage(window, WM_USER + 8, 0, 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_WINDOW_OF_OTHER_THREAD);
    });
    other.join();
    MSG msg;
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_USER + 7u);
    EXPECT_TRUE(seen.empty());
}

// The handle is laid over a window that SDL code made and still owns. Destroying the handle must
// leave the SDL window alive, so the test has to destroy that one itself.
TEST_F(WindowTest, AttachedWindowKeepsItsSdlWindow) {
    SDL_Window* sdl = SDL_CreateWindow("made elsewhere", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl, nullptr);
    HWND attached = AttachWindow(sdl, "TestWindowClass");
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(GetSDLWindow(attached), sdl);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdl);
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    InjectEvent(event);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, attached);
    EXPECT_EQ(msg.message, WM_CLOSE);
    DestroyWindow(attached);
    EXPECT_EQ(SDL_GetWindowFromID(SDL_GetWindowID(sdl)), sdl);
    SDL_DestroyWindow(sdl);
}

// The second registration asks for style 0 and is refused; reading the class back still gives
// CS_DBLCLKS. A class name that was never registered makes no window.
TEST_F(WindowTest, ClassesRegisterOnce) {
    WNDCLASSEX again{sizeof(WNDCLASSEX), 0, RecordingProc, nullptr, nullptr, nullptr, nullptr, "TestWindowClass"};
    EXPECT_EQ(RegisterClassEx(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSEX info{};
    ASSERT_TRUE(GetClassInfoEx(nullptr, "TestWindowClass", &info));
    EXPECT_EQ(info.style, CS_DBLCLKS) << "the first registration stays";
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, DisplayModesAndScreenSize) {
    DEVMODE current{};
    ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_GT(current.dmPelsWidth, 0u);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), static_cast<int>(current.dmPelsWidth));
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), static_cast<int>(current.dmPelsHeight));
    DEVMODE first{};
    EXPECT_TRUE(EnumDisplaySettings(nullptr, 0, &first));
    // An index past the last mode returns false, which is how a caller listing the modes knows
    // where to stop.
    EXPECT_FALSE(EnumDisplaySettings(nullptr, 100000, &first));

    // A mode makes the window full screen and null brings it back to a normal window. A zeroed
    // mode is refused.
    EXPECT_EQ(ChangeWindowDisplaySettings(window, &current), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(IsWindowFullscreen(window));
    EXPECT_EQ(ChangeWindowDisplaySettings(window, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(IsWindowFullscreen(window));
    DEVMODE empty{};
    EXPECT_EQ(ChangeWindowDisplaySettings(window, &empty), DISP_CHANGE_BADMODE);
}

// Both text formats carry the same UTF-8 string, so text stored as CF_TEXT reads back unchanged as
// CF_UNICODETEXT. Reading needs an open clipboard, while asking whether a format is available
// works after closing it.
TEST_F(WindowTest, ClipboardTextRoundTrips) {
    std::string text;
    EXPECT_FALSE(GetClipboardData(CF_UNICODETEXT, &text)) << "closed";
    ASSERT_TRUE(OpenClipboard(window));
    EXPECT_FALSE(OpenClipboard(window)) << "one opener at a time";
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_TEXT, "h\xC3\xA9llo"));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(window));
    EXPECT_TRUE(GetClipboardData(CF_UNICODETEXT, &text));
    EXPECT_EQ(text, "h\xC3\xA9llo");
    EXPECT_FALSE(GetClipboardData(2, &text)) << "only text formats";
    EXPECT_TRUE(CloseClipboard());
}

// ShowCursor keeps a count, visible from 0 upwards: hiding gives -1 and showing again gives 0.
TEST_F(WindowTest, CursorCountAndStandardCursors) {
    EXPECT_EQ(ShowCursor(0), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(1), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(hand, arrow);
    EXPECT_EQ(LoadCursor(nullptr, 1), nullptr);
    HCURSOR before = SetCursor(hand);
    // A null cursor hides the pointer although the count is still 0, so visibility depends on
    // both. SetCursor returns the cursor it replaces, which lets the test put the first one back
    // at the end.
    EXPECT_EQ(SetCursor(nullptr), hand);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(SetCursor(before), nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace
}  // namespace host
