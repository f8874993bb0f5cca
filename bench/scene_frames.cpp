// Frame times of the shipped program on the GL device (headless: offscreen SDL, Mesa's software renderer), every
// frame drawn, on the sample's scenes 12 and 13: 300 frames of a still scene 12, 300 more once its hatch is open,
// then three slides (12 to 13, back, and to 13 again) with both scenes drawn. The goal is a full scene at 60 frames per
// second on 2 cores in software. The loader: entering a scene by a slide, only the first drawn frame of the new scene
// may wait for the loader (the scene's pictures are asked for when the slide starts); a slide's 99th percentile stays
// within twice the median of the scene it leaves, at rest. That scene is 12 with its hatch open: the hatch adds a
// second plume of steam (soft blended puffs) beside the scene's own, and the slides carry both out with them; the
// still frames before the hatch opened, with one plume, are a second base. Each frame runs from the start of one update
// to the start of the next, present included, less the walk's own work in it (the sound thread's pass the walk makes on
// the main thread, keeping a screenshot).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/programrun.h"
#include "tests/host/os/tempfolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStillFrames = 300;
// The frames after each slide's window that still belong to the change: the game lets go of the scene that slid
// out over its first ticks at rest.
constexpr int kSettleFrames = 10;

// Still scene 12 between "mark still" and "mark end", and again with the hatch open between "mark rest" and
// "mark rest end", once the hatch's steam has grown to its full plume (a puff lives 3 s, 150 ticks). Each slide starts
// at the frame of the button's press after "mark slide" (a click runs the logic as the button goes down) and ends
// before the frame at which the scene is still again; its settling frames follow.
constexpr const char* kWalk = R"lua(
Begin { CurLevel = "12" }
Until(function() return Scene() == "12" end, 500, "scene 12")
Idle()
Until(_LoaderIdle, 3000, "the loader")
Ticks(20)
_Trace("mark still")
Ticks(300)
_Trace("mark end")
ClickOn("gear1")
ClickOn("valve")
ClickOn("key")
Idle()
UseItem("key", "_hatch")
Idle()
Until(function() return Visible("doordone") end, 300, "the door")
Until(_LoaderIdle, 3000, "the loader")
Ticks(160)
_Trace("mark rest")
Ticks(300)
_Trace("mark rest end")
for _, way in ipairs({ "_door", "_gate", "_door" }) do
  Ticks(20)
  _Trace("mark slide")
  ClickOn(way)
  Idle()
end
Ticks(20)
Quit()
)lua";

struct FrameTime {
    double ms = 0.0;
    double withWalkWorkMs = 0.0;
    double waitMs = 0.0;
    int waits = 0;
};

struct Distribution {
    double median = 0.0, p99 = 0.0, longest = 0.0;
};

Distribution Of(std::vector<double> values) {
    Distribution d;
    if (values.empty()) return d;
    std::sort(values.begin(), values.end());
    d.median = values[values.size() / 2];
    d.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    d.longest = values.back();
    return d;
}

// The frame number of each trace line "<frame> <text>" that starts with the text.
std::vector<int> FramesOf(const std::string& trace, const std::string& text) {
    std::vector<int> frames;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, text.size(), text) == 0)
            frames.push_back(std::stoi(line.substr(0, space)));
    }
    return frames;
}

// The first of the frame numbers after the given one.
int FirstAfter(const std::vector<int>& frames, int after) {
    for (const int frame : frames)
        if (frame > after) return frame;
    return -1;
}

// Runs the program on the walk; false when it did not pass.
bool RunWalk(const fs::path& folder) {
    const fs::path walk = folder / "frames.lua";
    std::ofstream(walk) << kWalk;
    const std::string options = "options=play=1&playthrough=" + walk.string() +
                                "&playthroughdir=" + (folder / "out").string() + "&dryframes=0&frametimes=1";
    return bench_support::RunProgram(folder, options);
}

void BM_SceneAndSlideFramesOnGl(benchmark::State& state) {
    const host_test::TempFolder temp;
    if (temp.path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = temp.path();
    for (auto _ : state) {
        if (!RunWalk(folder)) {
            state.SkipWithError("the walk did not pass; see its trace");
            break;
        }
    }
    std::ifstream traceFile(folder / "out/trace.txt");
    const std::string trace((std::istreambuf_iterator<char>(traceFile)), std::istreambuf_iterator<char>());
    std::map<int, FrameTime> frames;
    for (const bench_support::WalkFrame& f : bench_support::ReadWalkFrames(folder / "out/frames.txt"))
        frames[f.frame] = {f.ms - f.walkMs, f.ms, f.waitMs, f.waits};
    std::vector<double> closed, still, slide, afterFirst, settle, stillWithWalkWork, slideWithWalkWork;
    double stillWait = 0.0;
    double firstFrameWait = 0.0, laterWait = 0.0;
    int laterWaits = 0, slides = 0, slideFrames = 0;
    // The longest slide frame after a first one, and where: with three first frames the slides' 99th percentile
    // is about the fourth-longest frame, so this one decides it.
    double longestLater = 0.0;
    int longestLaterSlide = 0, longestLaterFrame = 0;
    // The frames between the first of two marks and the first of the other after it, at most kStillFrames.
    const auto between = [&](const char* from, const char* to, const auto& take) {
        const std::vector<int> starts = FramesOf(trace, from), ends = FramesOf(trace, to);
        if (starts.empty()) return;
        const int end = FirstAfter(ends, starts[0]);
        for (int frame = starts[0]; frame < end && frame < starts[0] + kStillFrames; ++frame) take(frames[frame]);
    };
    between("mark still", "mark end", [&](const FrameTime& f) { closed.push_back(f.ms); });
    between("mark rest", "mark rest end", [&](const FrameTime& f) {
        still.push_back(f.ms);
        stillWithWalkWork.push_back(f.withWalkWorkMs);
        stillWait = std::max(stillWait, f.waitMs);
    });
    const std::vector<int> presses = FramesOf(trace, "call ButtonDown");
    const std::vector<int> stills = FramesOf(trace, "met the scene to be still");
    for (const int mark : FramesOf(trace, "mark slide")) {
        const int first = FirstAfter(presses, mark);
        const int still = FirstAfter(stills, first);
        if (first < 0 || still < 0) continue;
        ++slides;
        for (int frame = still; frame < still + kSettleFrames; ++frame) settle.push_back(frames[frame].ms);
        for (int frame = first; frame < still; ++frame) {
            const FrameTime& time = frames[frame];
            // BENCH_SLIDE_FRAMES=1 lists every slide frame, to find where the long ones fall.
            if (std::getenv("BENCH_SLIDE_FRAMES"))
                std::fprintf(stderr, "slide %d frame %d of %d: %.2f ms (loader wait %.2f ms)\n", slides, frame - first,
                             still - first, time.ms, time.waitMs);
            slide.push_back(time.ms);
            slideWithWalkWork.push_back(time.withWalkWorkMs);
            ++slideFrames;
            if (frame == first) {
                firstFrameWait = std::max(firstFrameWait, time.waitMs);
            } else {
                afterFirst.push_back(time.ms);
                if (time.ms > longestLater) {
                    longestLater = time.ms;
                    longestLaterSlide = slides;
                    longestLaterFrame = frame - first;
                }
                laterWait = std::max(laterWait, time.waitMs);
                laterWaits += time.waits;
            }
        }
    }
    if (closed.size() != static_cast<std::size_t>(kStillFrames) ||
        still.size() != static_cast<std::size_t>(kStillFrames) || slides != 3) {
        state.SkipWithError("the trace does not show twice 300 still frames and three slides");
    }
    const Distribution s = Of(still), d = Of(slide), later = Of(afterFirst), after = Of(settle), c = Of(closed);
    state.counters["still_median_ms"] = s.median;
    state.counters["still_p99_ms"] = s.p99;
    state.counters["still_longest_ms"] = s.longest;
    state.counters["slide_frames"] = slideFrames;
    state.counters["slide_median_ms"] = d.median;
    state.counters["slide_p99_ms"] = d.p99;
    state.counters["slide_longest_ms"] = d.longest;
    state.counters["slide_p99_per_still_median"] = s.median > 0.0 ? d.p99 / s.median : 0.0;
    // Against scene 12 before its hatch opens: no steam.
    state.counters["closed_still_median_ms"] = c.median;
    state.counters["slide_p99_per_closed_still_median"] = c.median > 0.0 ? d.p99 / c.median : 0.0;
    // Without each slide's first frame, which builds the new scene.
    state.counters["slide_later_p99_ms"] = later.p99;
    state.counters["slide_later_p99_per_still_median"] = s.median > 0.0 ? later.p99 / s.median : 0.0;
    // The same frames with the walk's own work counted in, as the frame times gave them before it was set apart.
    const Distribution stillCounted = Of(stillWithWalkWork), slideCounted = Of(slideWithWalkWork);
    state.counters["slide_p99_per_still_median_walk_work_counted"] =
        stillCounted.median > 0.0 ? slideCounted.p99 / stillCounted.median : 0.0;
    state.counters["settle_longest_ms"] = after.longest;
    state.counters["settle_longest_per_still_median"] = s.median > 0.0 ? after.longest / s.median : 0.0;
    state.counters["still_loader_wait_ms"] = stillWait;
    state.counters["first_frame_loader_wait_ms"] = firstFrameWait;
    state.counters["later_frames_loader_wait_ms"] = laterWait;
    state.counters["later_frames_loader_waits"] = laterWaits;
    if (s.median > 0.0) {
        std::fprintf(stderr,
                     "slides' 99th percentile %.2f ms / still median %.2f ms = %.2f (goal: 2 or less); longest frame "
                     "after a first: slide %d frame %d, %.2f ms = %.2f still medians; before the hatch opened the "
                     "still median was %.2f ms (%.2f)\n",
                     d.p99, s.median, d.p99 / s.median, longestLaterSlide, longestLaterFrame, longestLater,
                     longestLater / s.median, c.median, c.median > 0.0 ? d.p99 / c.median : 0.0);
    }
}
BENCHMARK(BM_SceneAndSlideFramesOnGl)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
