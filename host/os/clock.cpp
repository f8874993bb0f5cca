/*
 * Reads the monotonic clock, which setting the system date does not move, and sleeps for relative
 * times.
 */
#include "host/os/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace host {

std::uint64_t GetTimeMs64() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

std::uint32_t GetTimeMs() { return static_cast<std::uint32_t>(GetTimeMs64()); }

void SleepMs(std::uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    // 1500 ms becomes 1 s and 500000000 ns, since tv_nsec must stay below one second.
    timespec left;
    left.tv_sec = static_cast<time_t>(ms / 1000u);
    left.tv_nsec = static_cast<long>(ms % 1000u) * 1000000L;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace host
