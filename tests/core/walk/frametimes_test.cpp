#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/walk/walkclock.h"

namespace {

using TS50::TFrameTime;
using TS50::TFrameTimes;

// What the walk's driver tells the frame times, at microseconds of a fake wall clock.
enum class Kind { kFrame, kStepStarted, kInput, kStepEnded, kWalkWork, kPace, kWait };
struct Event {
    Kind kind;
    std::uint64_t a;      // kFrame: the frame's number; otherwise when it starts (or happens)
    std::uint64_t b = 0;  // kFrame: when it starts; otherwise when it ends
};

// The frames' lines as "frames.txt" has them: frame, wall, loader wait, waits, pace, the walk's work.
std::vector<std::string> Lines(const std::vector<Event>& events) {
    TFrameTimes times;
    for (const Event& e : events) {
        switch (e.kind) {
            case Kind::kFrame:
                times.StartFrame(static_cast<std::uint32_t>(e.a), e.b);
                break;
            case Kind::kStepStarted:
                times.StepStarted(e.a);
                break;
            case Kind::kInput:
                times.Input(e.a, e.b);
                break;
            case Kind::kStepEnded:
                times.StepEnded(e.a);
                break;
            case Kind::kWalkWork:
                times.WalkWork(e.a, e.b);
                break;
            case Kind::kPace:
                times.Paced(e.a, e.b);
                break;
            case Kind::kWait:
                times.Waited(e.a, e.b);
                break;
        }
    }
    std::vector<std::string> lines;
    for (const TFrameTime& t : times.Frames())
        lines.push_back(std::to_string(t.frame) + " " + std::to_string(t.frameUs) + " " + std::to_string(t.waitUs) +
                        " " + std::to_string(t.waits) + " " + std::to_string(t.paceUs) + " " +
                        std::to_string(t.harnessUs));
    return lines;
}

struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> lines;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Lines(c.events), c.lines) << c.what;
}

// One frame from 1000 to the next's start at 5000 (17600 with the pace sleep): its wall time is the span between
// the two starts; of the walk's step only what is not delivering input is the walk's (the game's handling of the
// input is a frame's work); the walk's own work after the update and at the draw is the walk's too; the pace sleep
// and the main thread's loader waits are apart from both. The game's part is what is left of the frame.
TEST(FrameTimes, EachSpanOfAFrameGoesToTheWalkThePaceOrTheLoaderWaitAsItsKindSays) {
    using K = Kind;
    Check({
        {"a step of 700 us, 300 of it delivering input",
         {{K::kFrame, 1, 1000},
          {K::kStepStarted, 1000},
          {K::kInput, 1100, 1250},
          {K::kInput, 1400, 1550},
          {K::kStepEnded, 1700},
          {K::kFrame, 2, 5000}},
         {"1 4000 0 0 0 400"}},
        {"a step that only delivers input",
         {{K::kFrame, 1, 1000},
          {K::kStepStarted, 1000},
          {K::kInput, 1000, 1500},
          {K::kStepEnded, 1500},
          {K::kFrame, 2, 5000}},
         {"1 4000 0 0 0 0"}},
        {"the walk's work after the update and at the draw",
         {{K::kFrame, 1, 1000},
          {K::kStepStarted, 1000},
          {K::kStepEnded, 1100},
          {K::kWalkWork, 3000, 3200},
          {K::kWalkWork, 4000, 4050},
          {K::kFrame, 2, 5000}},
         {"1 4000 0 0 0 350"}},
        {"a pace sleep",
         {{K::kFrame, 1, 1000},
          {K::kPace, 1000, 17000},
          {K::kStepStarted, 17000},
          {K::kStepEnded, 17010},
          {K::kFrame, 2, 17600}},
         {"1 16600 0 0 16000 10"}},
        {"two loader waits",
         {{K::kFrame, 1, 1000},
          {K::kStepStarted, 1000},
          {K::kStepEnded, 1020},
          {K::kWait, 1200, 1500},
          {K::kWait, 2000, 2100},
          {K::kFrame, 2, 5000}},
         {"1 4000 400 2 0 20"}},
        {"all of them in one frame",
         {{K::kFrame, 7, 1000},
          {K::kPace, 1000, 3000},
          {K::kStepStarted, 3000},
          {K::kInput, 3100, 3400},
          {K::kStepEnded, 4000},
          {K::kWait, 4100, 4600},
          {K::kWalkWork, 4700, 4800},
          {K::kFrame, 8, 5000}},
         {"7 4000 500 1 2000 800"}},
    });
}

// Each frame's spans stay in it: the walk's work after the update lands in the frame of that update, not the next;
// the input one step delivered is not taken from the next step; the frame's wall time ends where the next frame
// starts. What comes before the first frame is no frame's, and the frame still running at the end has no line.
TEST(FrameTimes, TheWalksWorkOfAFrameLandsInThatFrameAndEachFrameEndsWhereTheNextStarts) {
    using K = Kind;
    Check({
        {"work after the update",
         {{K::kFrame, 1, 1000},
          {K::kStepStarted, 1000},
          {K::kStepEnded, 1500},
          {K::kWalkWork, 1800, 1900},
          {K::kFrame, 2, 2000},
          {K::kStepStarted, 2000},
          {K::kStepEnded, 2010},
          {K::kFrame, 3, 3000}},
         {"1 1000 0 0 0 600", "2 1000 0 0 0 10"}},
        {"input in one step, none in the next",
         {{K::kFrame, 1, 1000},
          {K::kStepStarted, 1000},
          {K::kInput, 1100, 1400},
          {K::kStepEnded, 1500},
          {K::kFrame, 2, 2000},
          {K::kStepStarted, 2000},
          {K::kStepEnded, 2100},
          {K::kFrame, 3, 3000}},
         {"1 1000 0 0 0 200", "2 1000 0 0 0 100"}},
        {"a long frame and short ones, numbered as the walk counts them",
         {{K::kFrame, 4, 1000}, {K::kFrame, 5, 501000}, {K::kFrame, 9, 517000}, {K::kFrame, 10, 533000}},
         {"4 500000 0 0 0 0", "5 16000 0 0 0 0", "9 16000 0 0 0 0"}},
        {"before the first frame, and the frame still running",
         {{K::kWalkWork, 0, 500},
          {K::kWait, 600, 700},
          {K::kFrame, 1, 1000},
          {K::kFrame, 2, 2000},
          {K::kWalkWork, 2100, 2200}},
         {"1 1000 0 0 0 0"}},
        {"no frame started", {{K::kStepStarted, 0}, {K::kStepEnded, 100}}, {}},
    });
}

}  // namespace
