#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

// The SHA-256 digest of size bytes.
std::array<std::uint8_t, 32> Sha256(const void* data, std::size_t size);

}  // namespace host
