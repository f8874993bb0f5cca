#pragma once

#include <cstdint>

#include "core/base/clock.h"

namespace TS50 {

// Replaces the engine time with a value the test sets and advances, for as long as it lives.
class TFakeEngineTime {
public:
    explicit TFakeEngineTime(std::uint32_t start) {
        sNow = start;
        mPrevious = SetEngineTimeSource(&Read);
    }
    ~TFakeEngineTime() { SetEngineTimeSource(mPrevious); }
    TFakeEngineTime(const TFakeEngineTime&) = delete;
    TFakeEngineTime& operator=(const TFakeEngineTime&) = delete;

    void Set(std::uint32_t now) { sNow = now; }
    void Advance(std::uint32_t ms) { sNow += ms; }
    std::uint32_t Now() const { return sNow; }

private:
    static std::uint32_t Read() { return sNow; }

    static inline std::uint32_t sNow = 0;
    TTimeSource mPrevious;
};

}  // namespace TS50
