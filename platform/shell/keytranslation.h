#pragma once

namespace TS50 {

// The engine key code of a virtual key. False for keys outside the mapped set (virtual keys from 128 up that
// the table does not name): those are dropped rather than folded into the negative special codes.
bool TranslateVirtualKey(int virtualKey, int* engineCode);

}  // namespace TS50
