#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace host {

using HardwareAddress = std::array<std::uint8_t, 6>;

// The 6-byte hardware addresses of the machine's network interfaces, sorted and without repeats; loopback
// interfaces and all-zero addresses are left out. Empty when the list cannot be read.
std::vector<HardwareAddress> GetHardwareAddresses();

}  // namespace host
