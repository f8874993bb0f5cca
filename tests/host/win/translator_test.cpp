/*
 * Feeds hand-built SDL events to InputTranslator and compares the Win32 messages it produces with
 * exact lists. The helpers build one event each, FakeWindows answers the translator's questions
 * about windows, and ExpectMessages compares what came out. The translator keeps state between
 * calls (keys and buttons held, focus, capture, pointer position, tracking requests), so the order
 * of events inside a test matters and each test or table case starts with a new translator. Time
 * is passed in as plain millisecond numbers, which lets the hover tests run without waiting. The
 * last tests check the key and mouse button lookups on their own.
 */
#include "host/win/translator.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/win/keys.h"
#include "host/win/window.h"

namespace host {
namespace {

// Handles are only compared here, so two distinct non-null values are enough and no real window
// stands behind them.
HWND const kA = reinterpret_cast<HWND>(0x100);
HWND const kB = reinterpret_cast<HWND>(0x200);
// Neither id is 0, which SDL uses for events without a window; the focus test relies on that. The
// table uses 9 as an id that belongs to no window.
constexpr Uint32 kIdA = 1;
constexpr Uint32 kIdB = 2;

// Two 640 x 480 windows side by side; only A asks for double clicks.
class FakeWindows : public TranslatorWindows {
public:
    // An id that is neither A's nor B's gives null, which is how the translator learns that an
    // event has no window here.
    HWND FromSdlId(std::uint32_t id) override { return id == kIdA ? kA : id == kIdB ? kB : nullptr; }
    bool WantsDoubleClicks(HWND window) override { return window == kA; }
    // Screen position of the client area's top left corner. A spans x from 100 to 740 and B starts
    // at 800, so a point in one is never inside the other. Client (10, 20) in A is screen (110,
    // 70), the position the wheel case expects.
    POINT ClientOrigin(HWND window) override { return window == kA ? POINT{100, 50} : POINT{800, 50}; }
    // The restore event in the table carries no size of its own, so the 640 x 480 in its expected
    // WM_SIZE comes from here.
    SIZE ClientSize(HWND) override { return SIZE{640, 480}; }
    // The order counts: the quit case expects WM_ENDSESSION for A first and then for B.
    std::vector<HWND> TopLevelWindows() override { return {kA, kB}; }
    SIZE DesktopSize() override { return SIZE{1920, 1080}; }
};

// The scan code and the key symbol are set separately because they feed different parts of the
// message: Q's position with the symbol 'a' must give virtual key 'A' with scan code 0x10. The
// modifier mask is only what SDL would report with this event; the Ctrl+Alt case leaves it empty
// and still expects the Alt bit, so held keys must be remembered from earlier events.
SDL_Event Key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, Uint16 mod = KMOD_NONE, int repeat = 0,
              Uint32 window = kIdA) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = static_cast<Uint8>(repeat);
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = mod;
    return event;
}

// The event starts zeroed and at most size - 1 bytes are copied, so the text stays terminated even
// when it is cut.
SDL_Event Text(const char* utf8, Uint32 window = kIdA) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

// Coordinates are relative to the client area of the window the event names, not to the screen.
SDL_Event Motion(int x, int y, Uint32 window = kIdA) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// A click count of 2 marks the second press of a double click. SDL reports it for any window;
// whether it becomes a double click message depends on WantsDoubleClicks.
SDL_Event Button(Uint8 button, bool down, int x, int y, int clicks = 1, Uint32 window = kIdA) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = static_cast<Uint8>(clicks);
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Both the whole and the precise amount are set, so the result is the same whichever one is read.
// A flipped wheel keeps its positive y and reports the reversal only in the direction field:
// Wheel(1, true) must come out as -120.
SDL_Event Wheel(int y, bool flipped = false) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = kIdA;
    event.wheel.y = y;
    event.wheel.preciseY = static_cast<float>(y);
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

// For a size change data1 and data2 are the new width and height; the other events used here leave
// them 0.
SDL_Event Window(SDL_WindowEventID id, Uint32 window = kIdA, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = static_cast<Uint8>(id);
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// A quit event names no window, so its messages have to go to the whole list of top-level windows.
SDL_Event Quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

// The parts of a MSG that the tests compare. The time is left out.
struct Expected {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// One row of the table: a sequence of events and the complete list of messages it must yield, in
// order. An empty list means that the events are dropped.
struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Expected> expected;
};

// Key data: repeat count 1 and the scan code, plus flags.
LPARAM Data(int scan, LPARAM flags = 0) { return 1 | (static_cast<LPARAM>(scan) << 16) | flags; }
// Short names for the flags handed to Data, to keep the table readable. Data(0x1E) is 0x1E0001:
// scan code 0x1E in bits 16 and up, repeat count 1 in the low word.
constexpr LPARAM kExt = KEYDATA_EXTENDED;
constexpr LPARAM kAlt = KEYDATA_ALTDOWN;
constexpr LPARAM kPrev = KEYDATA_PREVIOUS;
// A key being released was down before, so its message carries the previous-state bit along with
// the released bit.
constexpr LPARAM kUp = KEYDATA_PREVIOUS | KEYDATA_RELEASED;

// Messages are compared through this text, so a failed check prints both sides in a readable form.
// A field that is not printed here is not compared.
std::string Describe(const MSG& msg) {
    char text[96];
    std::snprintf(text, sizeof(text), "{%p, 0x%x, 0x%lx, 0x%lx}", static_cast<void*>(msg.hwnd), msg.message,
                  static_cast<unsigned long>(msg.wParam), static_cast<unsigned long>(msg.lParam));
    return text;
}

// Every message received is joined into one line first, so a wrong count shows what actually came.
void ExpectMessages(const std::vector<MSG>& got, const std::vector<Expected>& expected, const char* name) {
    std::string all;
    for (const MSG& msg : got) all += Describe(msg) + " ";
    // A wrong count returns from this helper before the loop, which would otherwise index past the
    // shorter list. It ends only the helper; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size()) << name << ": " << all;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The time is a filler, since Describe does not print it.
        MSG want{expected[i].window, expected[i].message, expected[i].wParam, expected[i].lParam, 0};
        EXPECT_EQ(Describe(got[i]), Describe(want)) << name << " message " << i;
    }
}

// Each case is one rule of the translation. A key press gives a key message, followed by a
// character message for keys such as Enter or Ctrl+C that get no text event from SDL; a letter's
// character arrives through its text event instead. With Alt alone held, the SYS messages are
// used, while Ctrl and Alt together give plain messages that still carry the Alt bit. Releasing
// Alt itself is a WM_SYSKEYUP without that bit, because Alt is no longer down.
TEST(InputTranslator, TurnsEventsIntoMessages) {
    // In the text cases F0 9F 98 80 is U+1F600, which needs the surrogate pair D83D DE00 and so
    // two messages. The byte C3 followed by '(' loses only the C3, and ED A0 80, an encoded
    // surrogate, is dropped whole. Text with no key press before it has key data 1. A button
    // message shows the state after the change: pressing left sets MK_LBUTTON in its own message
    // and releasing it clears it there. Two notches down are -240 in the high word.
    const Case cases[] = {
        {"letter press, repeat and release",
         {Key(SDL_SCANCODE_A, 'a', true), Key(SDL_SCANCODE_A, 'a', true, 0, 1), Key(SDL_SCANCODE_A, 'a', false)},
         {{kA, WM_KEYDOWN, 'A', Data(0x1E)},
          {kA, WM_KEYDOWN, 'A', Data(0x1E, kPrev)},
          {kA, WM_KEYUP, 'A', Data(0x1E, kUp)}}},
        {"letter follows the layout", {Key(SDL_SCANCODE_Q, 'a', true)}, {{kA, WM_KEYDOWN, 'A', Data(0x10)}}},
        {"Enter, Tab, Backspace and Escape make characters",
         {Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true), Key(SDL_SCANCODE_TAB, SDLK_TAB, true),
          Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true), Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true)},
         {{kA, WM_KEYDOWN, VK_RETURN, Data(0x1C)},
          {kA, WM_CHAR, 13, Data(0x1C)},
          {kA, WM_KEYDOWN, VK_TAB, Data(0x0F)},
          {kA, WM_CHAR, 9, Data(0x0F)},
          {kA, WM_KEYDOWN, VK_BACK, Data(0x0E)},
          {kA, WM_CHAR, 8, Data(0x0E)},
          {kA, WM_KEYDOWN, VK_ESCAPE, Data(0x01)},
          {kA, WM_CHAR, 27, Data(0x01)}}},
        {"repeated Backspace repeats its character",
         {Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true), Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, 0, 1)},
         {{kA, WM_KEYDOWN, VK_BACK, Data(0x0E)},
          {kA, WM_CHAR, 8, Data(0x0E)},
          {kA, WM_KEYDOWN, VK_BACK, Data(0x0E, kPrev)},
          {kA, WM_CHAR, 8, Data(0x0E, kPrev)}}},
        {"Ctrl+C is character 3, Ctrl+Enter a line feed",
         {Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true), Key(SDL_SCANCODE_C, 'c', true, KMOD_LCTRL),
          Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true, KMOD_LCTRL)},
         {{kA, WM_KEYDOWN, VK_CONTROL, Data(0x1D)},
          {kA, WM_KEYDOWN, 'C', Data(0x2E)},
          {kA, WM_CHAR, 3, Data(0x2E)},
          {kA, WM_KEYDOWN, VK_RETURN, Data(0x1C)},
          {kA, WM_CHAR, 10, Data(0x1C)}}},
        {"Alt+Enter is a system key with the Alt bit",
         {Key(SDL_SCANCODE_LALT, SDLK_LALT, true), Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true, KMOD_LALT),
          Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false, KMOD_LALT), Key(SDL_SCANCODE_LALT, SDLK_LALT, false)},
         {{kA, WM_SYSKEYDOWN, VK_MENU, Data(0x38, kAlt)},
          {kA, WM_SYSKEYDOWN, VK_RETURN, Data(0x1C, kAlt)},
          {kA, WM_SYSCHAR, 13, Data(0x1C, kAlt)},
          {kA, WM_SYSKEYUP, VK_RETURN, Data(0x1C, kAlt | kUp)},
          {kA, WM_SYSKEYUP, VK_MENU, Data(0x38, kUp)}}},
        {"Ctrl+Alt keys are plain keys without characters",
         {Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true), Key(SDL_SCANCODE_RALT, SDLK_RALT, true),
          Key(SDL_SCANCODE_A, 'a', true)},
         {{kA, WM_KEYDOWN, VK_CONTROL, Data(0x1D)},
          {kA, WM_KEYDOWN, VK_MENU, Data(0x38, kExt | kAlt)},
          {kA, WM_KEYDOWN, 'A', Data(0x1E, kAlt)}}},
        {"F10 alone is a system key",
         {Key(SDL_SCANCODE_F10, SDLK_F10, true)},
         {{kA, WM_SYSKEYDOWN, VK_F10, Data(0x44)}}},
        {"extended keys",
         {Key(SDL_SCANCODE_RCTRL, SDLK_RCTRL, true), Key(SDL_SCANCODE_UP, SDLK_UP, true, KMOD_RCTRL),
          Key(SDL_SCANCODE_DELETE, SDLK_DELETE, true, KMOD_RCTRL)},
         {{kA, WM_KEYDOWN, VK_CONTROL, Data(0x1D, kExt)},
          {kA, WM_KEYDOWN, VK_UP, Data(0x48, kExt)},
          {kA, WM_KEYDOWN, VK_DELETE, Data(0x53, kExt)}}},
        {"numeric pad follows NumLock",
         {Key(SDL_SCANCODE_KP_7, SDLK_KP_7, true, KMOD_NUM), Key(SDL_SCANCODE_KP_7, SDLK_KP_7, false, KMOD_NUM),
          Key(SDL_SCANCODE_KP_7, SDLK_KP_7, true)},
         {{kA, WM_KEYDOWN, VK_NUMPAD0 + 7, Data(0x47)},
          {kA, WM_KEYUP, VK_NUMPAD0 + 7, Data(0x47, kUp)},
          {kA, WM_KEYDOWN, VK_HOME, Data(0x47)}}},
        {"punctuation and function keys",
         {Key(SDL_SCANCODE_SEMICOLON, ';', true), Key(SDL_SCANCODE_F1, SDLK_F1, true),
          Key(SDL_SCANCODE_F12, SDLK_F12, true)},
         {{kA, WM_KEYDOWN, VK_OEM_1, Data(0x27)},
          {kA, WM_KEYDOWN, VK_F1, Data(0x3B)},
          {kA, WM_KEYDOWN, VK_F12, Data(0x58)}}},
        {"text becomes UTF-16 characters",
         {Text("a\xC3\xA9\xF0\x9F\x98\x80")},
         {{kA, WM_CHAR, 'a', 1}, {kA, WM_CHAR, 0xE9, 1}, {kA, WM_CHAR, 0xD83D, 1}, {kA, WM_CHAR, 0xDE00, 1}}},
        {"broken UTF-8 is skipped", {Text("\xC3(b\xED\xA0\x80")}, {{kA, WM_CHAR, '(', 1}, {kA, WM_CHAR, 'b', 1}}},
        {"mouse move in client coordinates", {Motion(10, 20)}, {{kA, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)}}},
        {"buttons carry MK flags after the change",
         {Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true), Button(SDL_BUTTON_LEFT, true, 5, 6),
          Button(SDL_BUTTON_RIGHT, true, 5, 6), Button(SDL_BUTTON_LEFT, false, 5, 6),
          Button(SDL_BUTTON_RIGHT, false, 5, 6), Button(SDL_BUTTON_MIDDLE, true, 5, 6),
          Button(SDL_BUTTON_MIDDLE, false, 5, 6)},
         {{kA, WM_KEYDOWN, VK_SHIFT, Data(0x2A)},
          {kA, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 6)},
          {kA, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, MAKELPARAM(5, 6)},
          {kA, WM_LBUTTONUP, MK_RBUTTON | MK_SHIFT, MAKELPARAM(5, 6)},
          {kA, WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(5, 6)},
          {kA, WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT, MAKELPARAM(5, 6)},
          {kA, WM_MBUTTONUP, MK_SHIFT, MAKELPARAM(5, 6)}}},
        {"double click only for classes that ask",
         {Button(SDL_BUTTON_LEFT, true, 1, 1), Button(SDL_BUTTON_LEFT, false, 1, 1),
          Button(SDL_BUTTON_LEFT, true, 1, 1, 2), Button(SDL_BUTTON_LEFT, false, 1, 1, 2),
          Button(SDL_BUTTON_LEFT, true, 1, 1, 2, kIdB)},
         {{kA, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1)},
          {kA, WM_LBUTTONUP, 0, MAKELPARAM(1, 1)},
          {kA, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1)},
          {kA, WM_LBUTTONUP, 0, MAKELPARAM(1, 1)},
          {kB, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1)}}},
        {"extra buttons name themselves in the high word",
         {Button(SDL_BUTTON_X1, true, 3, 4), Button(SDL_BUTTON_X2, true, 3, 4)},
         {{kA, WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), MAKELPARAM(3, 4)},
          {kA, WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1 | MK_XBUTTON2, XBUTTON2), MAKELPARAM(3, 4)}}},
        {"wheel in notches with screen coordinates",
         {Motion(10, 20), Wheel(1), Wheel(-2), Wheel(1, true)},
         {{kA, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
          {kA, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(110, 70)},
          {kA, WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(110, 70)},
          {kA, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(110, 70)}}},
        {"activation",
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST)},
         {{kA, WM_ACTIVATEAPP, 1, 0},
          {kA, WM_ACTIVATE, WA_ACTIVE, 0},
          {kA, WM_SETFOCUS, 0, 0},
          {kA, WM_ACTIVATE, WA_INACTIVE, 0},
          {kA, WM_ACTIVATEAPP, 0, 0},
          {kA, WM_KILLFOCUS, 0, 0}}},
        {"a minimised window's activation says so",
         {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_RESTORED)},
         {{kA, WM_SIZE, SIZE_MINIMIZED, 0},
          {kA, WM_ACTIVATEAPP, 1, 0},
          {kA, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0},
          {kA, WM_SETFOCUS, 0, 0},
          {kA, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)}}},
        {"size change",
         {Window(SDL_WINDOWEVENT_SIZE_CHANGED, kIdA, 800, 600)},
         {{kA, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)}}},
        {"close button asks only", {Window(SDL_WINDOWEVENT_CLOSE, kIdB)}, {{kB, WM_CLOSE, 0, 0}}},
        {"quit signal ends the session of every window",
         {Quit()},
         {{kA, WM_ENDSESSION, 1, 0}, {kB, WM_ENDSESSION, 1, 0}}},
        {"events of unknown windows are dropped", {Motion(1, 1, 9), Button(SDL_BUTTON_LEFT, true, 1, 1, 1, 9)}, {}},
    };
    for (const Case& c : cases) {
        FakeWindows windows;
        // A new translator for each case matters because several cases end with keys or buttons
        // held: the Ctrl+C case never releases Ctrl, which would change the letters of the next
        // one.
        InputTranslator translator(windows);
        std::vector<MSG> got;
        // Translate adds to the list, so the messages of all events of a case end up in one
        // sequence. No case asks for tracking, so the time can stay 0.
        for (const SDL_Event& event : c.events) translator.Translate(event, 0, got);
        ExpectMessages(got, c.expected, c.name);
    }
}

// Keyboard events with window id 0 go to the window that last gained focus, here B. The character
// takes the key data of the press before it, scan code 0x30, instead of the bare 1 that text gets
// on its own.
TEST(InputTranslator, KeysWithoutWindowGoToTheFocusWindow) {
    FakeWindows windows;
    InputTranslator translator(windows);
    std::vector<MSG> got;
    translator.Translate(Window(SDL_WINDOWEVENT_FOCUS_GAINED, kIdB), 0, got);
    // Gaining focus has already produced the activation messages; they are not part of this check.
    got.clear();
    translator.Translate(Key(SDL_SCANCODE_B, 'b', true, 0, 0, 0), 0, got);
    translator.Translate(Text("b", 0), 0, got);
    ExpectMessages(got, {{kB, WM_KEYDOWN, 'B', Data(0x30)}, {kB, WM_CHAR, 'b', Data(0x30)}}, "focus");
    // The key state comes from the translated events, with no message taken from any queue.
    EXPECT_TRUE(translator.IsDown('B'));
}

// While B holds the capture, events that SDL reports for A are sent to B with their position
// converted through the screen. SetCapture returns the previous holder: null at first, then B when
// the capture is given up.
TEST(InputTranslator, CaptureRoutesMouseToTheCaptureWindow) {
    FakeWindows windows;
    InputTranslator translator(windows);
    std::vector<MSG> got;
    EXPECT_EQ(translator.SetCapture(kB), nullptr);
    translator.Translate(Motion(10, 20), 0, got);
    // This release has no press before it, and it is still delivered, with no button flags.
    translator.Translate(Button(SDL_BUTTON_LEFT, false, 10, 20), 0, got);
    // A's client (10, 20) is screen (110, 70), which is (-690, 20) in B's client area.
    ExpectMessages(got, {{kB, WM_MOUSEMOVE, 0, MAKELPARAM(-690, 20)}, {kB, WM_LBUTTONUP, 0, MAKELPARAM(-690, 20)}},
                   "captured");
    EXPECT_EQ(translator.SetCapture(nullptr), kB);
    got.clear();
    translator.Translate(Motion(10, 20), 0, got);
    ExpectMessages(got, {{kA, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)}}, "released");
}

// Shared set-up for hover and leave tracking. Messages produced by events and by requests answered
// at once gather in got; those produced by the passing of time come back from Poll in a list of
// their own.
class TrackingTest : public ::testing::Test {
protected:
    // The request's outcome goes into got as well, because a leave request can be answered inside
    // this call.
    void Track(DWORD flags, DWORD now, HWND window = kA, DWORD hoverTime = HOVER_DEFAULT) {
        TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), flags, window, hoverTime};
        EXPECT_TRUE(translator.TrackMouse(request, now, got));
    }
    void Move(int x, int y, DWORD now) { translator.Translate(Motion(x, y), now, got); }
    std::vector<MSG> Poll(DWORD now) {
        std::vector<MSG> out;
        translator.Poll(now, out);
        return out;
    }

    // Members are initialised in declaration order, so windows has to stay above the translator
    // that is constructed with it.
    FakeWindows windows;
    InputTranslator translator{windows};
    std::vector<MSG> got;
};

// The request at 1000 with the default time of 400 ms is due at 1400: nothing comes at 1399, one
// hover at 1400 and no second one later.
TEST_F(TrackingTest, HoverComesOnceAfterTheHoverTime) {
    Move(50, 50, 900);
    Track(TME_HOVER | TME_LEAVE, 1000);
    DWORD wait = 0;
    ASSERT_TRUE(translator.NextDeadline(1100, &wait));
    // Asked at 1100, 100 ms of the wait have passed, so 300 remain.
    EXPECT_EQ(wait, kDefaultHoverTimeMs - 100);
    Move(52, 48, 1200);  // within the slack: the wait goes on
    EXPECT_TRUE(Poll(1399).empty());
    // The hover reports the latest position, (52, 48), although that small move did not restart
    // the wait.
    ExpectMessages(Poll(1400), {{kA, WM_MOUSEHOVER, 0, MAKELPARAM(52, 48)}}, "hover");
    EXPECT_TRUE(Poll(5000).empty());
    // The leave request is still open here, but it waits for an event and not for a time, so there
    // is no deadline.
    EXPECT_FALSE(translator.NextDeadline(5000, &wait));
}

// With a hover time of 100 ms the request would be due at 1100. The move of 10 pixels at 1050 is
// beyond the slack and starts the wait again, so the hover comes at 1150 with the new position.
TEST_F(TrackingTest, MovingFurtherRestartsTheHoverWait) {
    Move(50, 50, 900);
    Track(TME_HOVER, 1000, kA, 100);
    Move(60, 50, 1050);
    EXPECT_TRUE(Poll(1100).empty());
    ExpectMessages(Poll(1150), {{kA, WM_MOUSEHOVER, 0, MAKELPARAM(60, 50)}}, "hover");
}

// The first leave event uses up the request, so the second yields nothing.
TEST_F(TrackingTest, LeaveComesOnceWhenThePointerLeaves) {
    Move(50, 50, 900);
    Track(TME_HOVER | TME_LEAVE, 1000);
    // Drops the mouse move, so that the list holds only what the leave events cause.
    got.clear();
    translator.Translate(Window(SDL_WINDOWEVENT_LEAVE), 1100, got);
    translator.Translate(Window(SDL_WINDOWEVENT_LEAVE), 1100, got);
    ExpectMessages(got, {{kA, WM_MOUSELEAVE, 0, 0}}, "leave");
    // 3000 is well past 1400, when the hover would have been due.
    EXPECT_TRUE(Poll(3000).empty()) << "leaving ends the hover request too";
}

// A captured pointer keeps sending moves from outside the window, and no leave event comes with
// them here. The translator has to see from x = -5 that the pointer is out, and it sends the move
// before the leave.
TEST_F(TrackingTest, CapturedPointerLeavesWhenOutsideTheClientArea) {
    translator.SetCapture(kA);
    Move(50, 50, 900);
    Track(TME_LEAVE, 1000);
    got.clear();
    Move(-5, 50, 1100);
    ExpectMessages(got, {{kA, WM_MOUSEMOVE, 0, MAKELPARAM(-5, 50)}, {kA, WM_MOUSELEAVE, 0, 0}}, "outside");
}

// The pointer is over A, so a request for B can never see it leave. The answer arrives in the call
// itself, without an event or a poll.
TEST_F(TrackingTest, LeaveRequestOutsideTheWindowIsAnsweredAtOnce) {
    Move(50, 50, 900);
    got.clear();
    Track(TME_LEAVE, 1000, kB);
    ExpectMessages(got, {{kB, WM_MOUSELEAVE, 0, 0}}, "not over B");
}

// TME_CANCEL removes the requests named by the other flags, so neither the leave event nor the
// passing of time produces a message.
TEST_F(TrackingTest, CancelledRequestsStaySilent) {
    Move(50, 50, 900);
    Track(TME_HOVER | TME_LEAVE, 1000);
    Track(TME_CANCEL | TME_HOVER | TME_LEAVE, 1001);
    got.clear();
    translator.Translate(Window(SDL_WINDOWEVENT_LEAVE), 1100, got);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(Poll(3000).empty());
}

// A virtual key of 0 means that the key has no mapping. Digits use their ASCII code as virtual
// key, but the scan code of 0 is 0x0B because that key comes after 9 in the row.
TEST(KeyInfo, UnknownKeysHaveNoVirtualKey) {
    EXPECT_EQ(KeyInfoFor(SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false).vk, 0);
    EXPECT_EQ(KeyInfoFor(SDL_SCANCODE_F13, SDLK_F13, false).vk, VK_F13);
    EXPECT_EQ(KeyInfoFor(SDL_SCANCODE_0, '0', false).vk, '0');
    EXPECT_EQ(KeyInfoFor(SDL_SCANCODE_0, '0', false).scan, 0x0B);
}

// The key state follows button messages through this lookup, so neighbouring message numbers must not match.
TEST(MouseButtons, MessagesNameTheirButton) {
    // The X buttons share one message and are told apart by the high word of wParam. The last
    // three rows carry a button flag or code in wParam, or a button-like message number, and must
    // still match no button.
    struct Case {
        UINT message;
        WPARAM wParam;
        int vk;  // 0: no button
        bool down;
    } cases[] = {
        {WM_LBUTTONDOWN, 0, VK_LBUTTON, true},
        {WM_LBUTTONUP, 0, VK_LBUTTON, false},
        {WM_LBUTTONDBLCLK, 0, VK_LBUTTON, true},
        {WM_RBUTTONUP, 0, VK_RBUTTON, false},
        {WM_MBUTTONDBLCLK, 0, VK_MBUTTON, true},
        {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), VK_XBUTTON1, true},
        {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), VK_XBUTTON2, false},
        {WM_XBUTTONDBLCLK, MAKEWPARAM(0, XBUTTON2), VK_XBUTTON2, true},
        {WM_MOUSEMOVE, MK_LBUTTON, 0, false},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, false},
        {WM_KEYDOWN, VK_LBUTTON, 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a lookup that finds the button but
        // leaves this unset fails.
        bool down = !c.down;
        const MouseButtonInfo* button = MouseButtonForMessage(c.message, c.wParam, &down);
        if (c.vk == 0) {
            EXPECT_EQ(button, nullptr) << std::hex << c.message;
            continue;
        }
        ASSERT_NE(button, nullptr) << std::hex << c.message;
        EXPECT_EQ(button->vk, c.vk) << std::hex << c.message;
        EXPECT_EQ(down, c.down) << std::hex << c.message;
    }
}

// The check compares addresses: both lookups must return the same entry, not merely equal ones.
TEST(MouseButtons, SdlButtonsAndVirtualKeysNameTheSameButton) {
    for (int sdl = SDL_BUTTON_LEFT; sdl <= SDL_BUTTON_X2; ++sdl) {
        const MouseButtonInfo* button = MouseButtonForSdl(sdl);
        ASSERT_NE(button, nullptr) << sdl;
        EXPECT_EQ(MouseButtonForVk(button->vk), button) << sdl;
    }
    // The values just outside the SDL range, and a virtual key that is no mouse button, give null.
    EXPECT_EQ(MouseButtonForSdl(0), nullptr);
    EXPECT_EQ(MouseButtonForSdl(SDL_BUTTON_X2 + 1), nullptr);
    EXPECT_EQ(MouseButtonForVk(VK_SHIFT), nullptr);
}

}  // namespace
}  // namespace host
