/*
 * Names a key code in three stages: a switch for keys with fixed names, arithmetic for the
 * function keys, and the character itself for other positive codes.
 */
#include "core/system/engineevent.h"

namespace TS50 {

TString GetKeyName(int code) {
    switch (code) {
        case kKeyEnter:
            return "Enter";
        case kKeyEscape:
            return "Escape";
        case kKeyTab:
            return "Tab";
        case kKeyBackspace:
            return "Backspace";
        case kKeyUp:
            return "Up";
        case kKeyDown:
            return "Down";
        case kKeyLeft:
            return "Left";
        case kKeyRight:
            return "Right";
        case kKeyInsert:
            return "Paste";
        case kKeyPageUp:
            return "PageUp";
        case kKeyPageDown:
            return "PageDown";
        case kKeyShift:
            return "ShiftKey";
        case kKeyControl:
            return "ControlKey";
        case kKeyAlt:
            return "AltKey";
        case kKeyDelete:
            return "Delete";
        default:
            break;
    }
    // The codes are consecutive: -100 + 101 gives F1 and -89 + 101 gives F12. This has to precede
    // the next test, which turns every remaining negative code into an empty name.
    if (code >= kKeyF1 && code <= kKeyF12) return TString::Format("F%d", code + 101);
    if (code <= 0) return TString();
    return TString(static_cast<std::uint32_t>(code));
}

}  // namespace TS50
