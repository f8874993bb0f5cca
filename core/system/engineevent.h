#pragma once

#include <cstdint>
#include <memory>

#include "core/base/tstring.h"

namespace TS50 {

// Kinds of engine input events. Mouse, key and character events reach the game at once; close requests,
// activation changes and full-screen toggles wait in the platform's event queue.
enum TEngineEventKind : int {
    kEventCloseRequest = 0,
    kEventLeftButtonDown = 1,  // also a double click
    kEventOtherButton = 2,     // code: one of TMouseButtonCode
    kEventLeftButtonUp = 3,
    kEventMouseMove = 4,
    kEventMouseLeave = 5,
    kEventMouseHover = 6,
    kEventKeyDown = 7,  // code: engine key code
    kEventKeyUp = 8,
    kEventCharacter = 9,    // code: Unicode code point
    kEventActivate = 12,    // code: 1 active, 0 inactive
    kEventFullscreen = 13,  // code: 1 now full screen, 0 now windowed
};

// Codes of kEventOtherButton.
enum TMouseButtonCode : int {
    kButtonRightUp = 0,
    kButtonRightDown = 1,
    kButtonMiddleUp = 2,
    kButtonMiddleDown = 3,
    kButtonExtra1Down = 4,
    kButtonExtra2Down = 5,
    kWheelForward = 6,  // away from the user
    kWheelBackward = 7,
};

// Modifier bits of an event.
constexpr std::uint32_t kModShift = 1;
constexpr std::uint32_t kModControl = 2;
constexpr std::uint32_t kModAlt = 4;
constexpr std::uint32_t kModExtended = 8;

// Engine key codes that differ from the virtual key. Every code fits a signed byte.
enum TEngineKey : int {
    kKeyUp = -128,
    kKeyDown = -127,
    kKeyLeft = -126,
    kKeyRight = -125,
    kKeyInsert = -124,  // reaches the engine only with Shift alone ("Paste")
    kKeyPageUp = -123,
    kKeyPageDown = -122,
    kKeyShift = -121,
    kKeyControl = -120,
    kKeyAlt = -119,
    kKeyF1 = -100,  // F1..F12 are -100..-89
    kKeyF12 = -89,
    kKeyDelete = -1,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyEscape = 27,
};

// One input event, copied by value. x and y are game coordinates (client coordinates minus the letterbox offset).
struct TEngineEvent {
    int kind = 0;
    int code = 0;
    int x = 0;
    int y = 0;
    std::uint32_t modifiers = 0;
    std::shared_ptr<void> payload;  // empty in every event the platform makes
};

// The key's name for hot keys and key messages: "Enter", "Up", "F5", ...; any other code gives the
// one-character string of that code point.
TString GetKeyName(int engineCode);

}  // namespace TS50
