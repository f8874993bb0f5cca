#pragma once

#include <cstdint>

// Monotonic time and sleeping.
namespace host {

// Milliseconds of a monotonic clock, truncated to 32 bits: wraps about every 49.7 days, so callers take
// differences in unsigned 32-bit arithmetic.
std::uint32_t GetTimeMs();
// The same clock without wrapping.
std::uint64_t GetTimeMs64();
// Sleeps at least ms milliseconds, resuming after signals; 0 only yields the processor.
void SleepMs(std::uint32_t ms);

}  // namespace host
