#pragma once

#include <cstdint>

#include "host/os/result.h"

namespace host {

// A 128-bit unique id in the platform's layout: 16 bytes, no padding.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// Fills guid with a new random (version 4) id from the kernel's random source. E_POINTER for a null guid;
// E_FAIL, with the id zeroed, when no random bytes could be read.
HRESULT CoCreateGuid(GUID* guid);

}  // namespace host
