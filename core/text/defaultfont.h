#pragma once

#include <cstddef>
#include <cstdint>

namespace TS50 {

// The built-in default font, a complete ".mvec" image made at build time from a free outline font. Never
// modified: each user parses a copy.
extern const std::uint8_t kDefaultFontData[];
extern const std::size_t kDefaultFontSize;

}  // namespace TS50
