/*
 * Turns Windows virtual keys into engine key codes, which are characters for keys that type and
 * kKey values for special keys. Contiguous ranges are handled by arithmetic, single keys by a
 * switch, and what is left below 128 passes through unchanged. The function keeps no state.
 */
#include "platform/shell/keytranslation.h"

#include "core/system/engineevent.h"
#include "host/win/keys.h"

namespace TS50 {

bool TranslateVirtualKey(int vk, int* code) {
    using namespace host;
    // The starting value is the pass-through result: 'A' (65) and Enter (13) have no case below
    // and keep their numbers.
    int result = vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        // The keypad digits are contiguous, so VK_NUMPAD7 gives '0' + 7, the same code as '7' on
        // the main row.
        result = '0' + (vk - VK_NUMPAD0);
    } else if (vk >= VK_F1 && vk <= VK_F12) {
        result = kKeyF1 + (vk - VK_F1);
    } else if (vk >= VK_F13 && vk <= VK_F24) {
        // These keys succeed with code 0, unlike an unmapped key, which returns false. The range
        // has to be caught before the switch, since its upper part lies above 127 and would be
        // refused there.
        result = 0;
    } else {
        // Many of these virtual keys equal the ASCII code of some other character, so they need a
        // case of their own: VK_LEFT is 37, which is '%', and VK_DELETE is 46, which is '.'.
        switch (vk) {
            case VK_UP:
                result = kKeyUp;
                break;
            case VK_DOWN:
                result = kKeyDown;
                break;
            case VK_LEFT:
                result = kKeyLeft;
                break;
            case VK_RIGHT:
                result = kKeyRight;
                break;
            case VK_INSERT:
                result = kKeyInsert;
                break;
            case VK_PRIOR:
                result = kKeyPageUp;
                break;
            case VK_NEXT:
                result = kKeyPageDown;
                break;
            case VK_SHIFT:
                result = kKeyShift;
                break;
            case VK_CONTROL:
                result = kKeyControl;
                break;
            case VK_MENU:
                result = kKeyAlt;
                break;
            case VK_DELETE:
                result = kKeyDelete;
                break;
            case VK_MULTIPLY:
                result = '*';
                break;
            case VK_ADD:
            case VK_OEM_PLUS:
                result = '+';
                break;
            case VK_SEPARATOR:
                result = '\n';
                break;
            case VK_SUBTRACT:
            case VK_OEM_MINUS:
                result = '-';
                break;
            case VK_DECIMAL:
            case VK_OEM_PERIOD:
                result = '.';
                break;
            case VK_DIVIDE:
            case VK_OEM_2:
                result = '/';
                break;
            // The OEM cases from here on give the unshifted characters of a US keyboard.
            case VK_OEM_1:
                result = ';';
                break;
            case VK_OEM_COMMA:
                result = ',';
                break;
            case VK_OEM_3:
                result = '`';
                break;
            case VK_OEM_4:
                result = '[';
                break;
            case VK_OEM_5:
                result = '\\';
                break;
            case VK_OEM_6:
                result = ']';
                break;
            case VK_OEM_7:
                result = '\'';
                break;
            default:
                // Returns before the store below, so the caller's code is left as it was.
                if (vk < 0 || vk > 127) return false;
                break;
        }
    }
    *code = result;
    return true;
}

}  // namespace TS50
