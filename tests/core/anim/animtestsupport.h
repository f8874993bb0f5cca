#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/anim/timeline.h"
#include "core/base/clock.h"
#include "core/sprite/instance2d.h"

namespace TS50::testing {

// Engine time that only moves when a test moves it, and a running clock on it that reads 0 at the start.
class TestClock {
public:
    TestClock() : mPrevious(SetEngineTimeSource(&Now)) {
        sNow = 5000;
        clock = MakeClock();
        clock->Start();
    }
    ~TestClock() { SetEngineTimeSource(mPrevious); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Advance(std::uint32_t ms) { sNow += ms; }
    int Time() const { return clock->GetTime(); }

    TClockPtr clock;

private:
    static std::uint32_t Now() { return sNow; }
    static inline std::uint32_t sNow = 0;
    TTimeSource mPrevious;
};

// A timeline read from the text of a "timeline" element.
inline std::shared_ptr<TKeyFramedAnimation> ParseTimeline(const std::string& xml) {
    TiXmlDocument document;
    document.Parse(xml.c_str());
    const TiXmlElement* root = document.RootElement();
    return root ? TKeyFramedAnimation::ReadTimeline(*root) : nullptr;
}

// The frames an instance shows, sampled every step milliseconds from the start until the clock reads until.
inline std::vector<std::int32_t> PlayFrames(T2dAnimationInstance& instance, TestClock& clock, int step, int until) {
    std::vector<std::int32_t> frames;
    for (;;) {
        instance.Update();
        frames.push_back(instance.GetFrame());
        if (clock.Time() + step > until) break;
        clock.Advance(static_cast<std::uint32_t>(step));
    }
    return frames;
}

}  // namespace TS50::testing
