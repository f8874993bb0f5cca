#pragma once

#include <cstdint>

#include "core/base/tstring.h"

namespace TS50 {

// A 16-byte unique id from the system's GUID generator, read as four 32-bit words in memory order (the first
// word is the GUID's first 32-bit field). A new TGuid holds a new id.
struct TGuid {
    std::uint32_t words[4];

    TGuid() { Generate(); }

    // Replaces the id with a new one.
    void Generate();
};

// A new id as 32 lower-case hexadecimal digits, eight per word, first word first.
TString MakeGuidString();

}  // namespace TS50
