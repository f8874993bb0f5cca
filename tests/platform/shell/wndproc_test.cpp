/*
 * Feeds window messages straight into the platform's window procedure and compares the engine
 * events that come out with a table. EngineMain calls WndProcInit, which creates the display and
 * runs the whole table before returning; WndProcEvent collects the events in gEvents meanwhile.
 * Mismatches gather as text in gFailures, which the test compares with an empty string once
 * EngineMain has returned.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/system/platform.h"
#include "host/framework/framework.h"
#include "host/win/keys.h"
#include "host/win/messages.h"
#include "host/win/window.h"
#include "platform/shell/enginemain.h"
#include "platform/shell/hostplatformdata.h"
#include "tests/host/os/tempfolder.h"

namespace TS50 {
namespace wndproc_test {

using namespace host;

std::vector<TEngineEvent> gEvents;
// One line for each failing case, so a single run reports them all.
std::string gFailures;

struct MessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int kind;  // -1: no event at all
    int code;
    std::uint32_t modifiers;
    int x, y;  // checked when x >= 0
    // True when the event should wait in the queue until DrainEvents, false when it should be
    // delivered while WndProc runs.
    bool queued;
    int capture;  // 1 captured afterwards, 0 released, -1 unchanged
};

// The cases share one window and its state, so their order matters. The high surrogate 0xD83D
// gives no event but is remembered, and the 0xDE00 after it completes 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600. The next 0xDE00 has no partner left and is dropped. Function keys count up from
// -100 for F1, so F5 is -96 and F10 is -91.
const MessageCase kCases[] = {
    {"left down", WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(10, 20), kEventLeftButtonDown, 0, kModShift, 10, 20, false, 1},
    {"left up", WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(11, 21), kEventLeftButtonUp, 0, kModControl, 11, 21, false, 0},
    {"double click", WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 6), kEventLeftButtonDown, 0, 0, 5, 6, false, 1},
    {"right down", WM_RBUTTONDOWN, 0, MAKELPARAM(1, 2), kEventOtherButton, 1, 0, 1, 2, false, 1},
    {"right up", WM_RBUTTONUP, 0, MAKELPARAM(1, 2), kEventOtherButton, 0, 0, 1, 2, false, 0},
    {"middle down", WM_MBUTTONDOWN, 0, MAKELPARAM(3, 4), kEventOtherButton, 3, 0, 3, 4, false, 1},
    {"middle up", WM_MBUTTONUP, 0, MAKELPARAM(3, 4), kEventOtherButton, 2, 0, 3, 4, false, 0},
    {"wheel forward", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, kEventOtherButton, 6, 0, -1, 0, false, -1},
    {"wheel backward", WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0, kEventOtherButton, 7, 0, -1, 0, false, -1},
    {"extra 2 down", WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), 0, kEventOtherButton, 5, 0, -1, 0, false, 1},
    {"extra 2 up", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), 0, -1, 0, 0, -1, 0, false, 0},
    {"move", WM_MOUSEMOVE, 0, MAKELPARAM(7, 8), kEventMouseMove, 0, 0, 7, 8, false, -1},
    {"hover", WM_MOUSEHOVER, 0, 0, kEventMouseHover, 0, 0, -1, 0, false, -1},
    {"leave", WM_MOUSELEAVE, 0, 0, kEventMouseLeave, 0, 0, -1, 0, false, -1},
    {"key down left", WM_KEYDOWN, VK_LEFT, KEYDATA_EXTENDED, kEventKeyDown, kKeyLeft, kModExtended, -1, 0, false, -1},
    {"key up F5", WM_KEYUP, 0x74, 0, kEventKeyUp, -96, 0, -1, 0, false, -1},
    {"alt+x", WM_SYSKEYDOWN, 'X', KEYDATA_ALTDOWN, kEventKeyDown, 'X', kModAlt, -1, 0, false, -1},
    {"alt+x up", WM_SYSKEYUP, 'X', KEYDATA_ALTDOWN, kEventKeyUp, 'X', kModAlt, -1, 0, false, -1},
    {"F10 without alt", WM_SYSKEYDOWN, VK_F10, 0, kEventKeyDown, -91, 0, -1, 0, false, -1},
    {"insert alone", WM_KEYDOWN, VK_INSERT, 0, -1, 0, 0, -1, 0, false, -1},
    {"insert up", WM_KEYUP, VK_INSERT, 0, kEventKeyUp, kKeyInsert, 0, -1, 0, false, -1},
    {"unmapped key", WM_KEYDOWN, VK_NUMLOCK, 0, -1, 0, 0, -1, 0, false, -1},
    {"enter character", WM_CHAR, 13, 0, kEventCharacter, 13, 0, -1, 0, false, -1},
    {"ctrl+a character", WM_CHAR, 1, 0, kEventCharacter, 1, 0, -1, 0, false, -1},
    {"high surrogate", WM_CHAR, 0xD83D, 0, -1, 0, 0, -1, 0, false, -1},
    {"low surrogate", WM_CHAR, 0xDE00, 0, kEventCharacter, 0x1F600, 0, -1, 0, false, -1},
    {"lone low surrogate", WM_CHAR, 0xDE00, 0, -1, 0, 0, -1, 0, false, -1},
    {"close", WM_CLOSE, 0, 0, kEventCloseRequest, 0, 0, -1, 0, true, -1},
    {"deactivate", WM_ACTIVATE, WA_INACTIVE, 0, kEventActivate, 0, 0, -1, 0, true, -1},
    {"activate", WM_ACTIVATE, WA_CLICKACTIVE, 0, kEventActivate, 1, 0, -1, 0, true, -1},
    {"timer", WM_TIMER, 1, 0, -1, 0, 0, -1, 0, false, -1},
};

void RunTable() {
    auto* data = static_cast<THostPlatformData*>(GetPlatform()->GetData());
    const HWND window = framework::GetHWND();
    for (const MessageCase& c : kCases) {
        gEvents.clear();
        // Cases with capture -1 are judged against the state the earlier cases left behind, so it
        // is read before the message is sent.
        const bool wasCaptured = GetCapture() == window;
        bool handled = false;
        data->WndProc(window, c.message, c.wParam, c.lParam, &handled);
        // The count has to be taken before DrainEvents delivers what is waiting; afterwards a
        // queued event and a direct one look the same in gEvents.
        const std::size_t queued = data->GetQueuedEventCount();
        data->DrainEvents();
        std::string failure;
        if (c.kind < 0) {
            if (!gEvents.empty()) failure = "unexpected event";
        } else if (gEvents.size() != 1) {
            failure = "events: " + std::to_string(gEvents.size());
        } else {
            const TEngineEvent& e = gEvents[0];
            if (e.kind != c.kind || e.code != c.code || e.modifiers != c.modifiers)
                failure = "got kind " + std::to_string(e.kind) + " code " + std::to_string(e.code) + " modifiers " +
                          std::to_string(e.modifiers);
            if (c.x >= 0 && (e.x != c.x || e.y != c.y)) failure += " position";
            // Exactly one event arrived here, so a count of 1 means it came through the queue and
            // 0 means it was delivered directly.
            if ((queued == 1) != c.queued) failure += " queued";
        }
        const bool captured = GetCapture() == window;
        // For 1 and 0 the capture must match the table whatever it was before; for -1 it must not
        // have changed.
        if (c.capture >= 0 ? captured != (c.capture == 1) : captured != wasCaptured) failure += " capture";
        if (!failure.empty()) gFailures += std::string(c.name) + ": " + failure + "\n";
    }
    // The table is all this run has to do, so the program is told to end with code 0, which the
    // test expects back from EngineMain.
    GetPlatform()->Quit(0);
}

bool WndProcInit(const char*) {
    // The display mode is set first because RunTable sends its messages to the framework's window
    // and compares the mouse capture with it.
    if (!GetPlatform()->SetDisplayMode(320, 240, false, false, 0)) return false;
    RunTable();
    return true;
}
bool WndProcEvent(TEngineEvent* event) {
    // Stores a copy, so that RunTable can examine the event after this callback has returned.
    gEvents.push_back(*event);
    return true;
}

TEST(WindowProcedure, MessagesBecomeEngineEvents) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Declared outside the EngineMain call so that the data folder exists for the whole run.
    const host_test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    // A std::string rather than a literal, because data() then gives EngineMain a writable command
    // line.
    std::string line = "--multiple";
    EXPECT_EQ(EngineMain(nullptr, nullptr, line.data(), 1, WndProcInit, WndProcEvent, nullptr, nullptr, nullptr, true),
              0);
    EXPECT_EQ(gFailures, "");
}

}  // namespace wndproc_test
}  // namespace TS50
