// The chess-piece sample's frames on the GL device of an offscreen window, over the staged sample data the game
// runs on: 300 frames of the two turning pieces (the toon-shaded, inked pawn and the tower), paced at 60 a second and
// each drawn and rasterised to the end, the angle advanced by 16 ms a frame as the window's timer does. The median
// and the 99th percentile frame are reported as counters against the goal of 60 frames a second (16.7 ms) on two
// cores in software; run it pinned (taskset -c 0,1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/windowscreen.h"
#include "core/model/modelinstance.h"
#include "game/screens/chesspiece.h"

namespace {

using bench::Clock;
using bench::Ms;
using Screen = bench::WindowScreen;

constexpr int kFrames = 300;

void BM_ChessPieceFrames(benchmark::State& state) {
    std::vector<double> frames;
    for (auto _ : state) {
        Screen screen("chess bench");
        if (!screen.Ok()) {
            state.SkipWithError("no offscreen GL device");
            return;
        }
        screen.manager_->RunScriptWithWindow(screen.dialog_,
                                             "ChessPiece{ name = 'chess', x = 272, y = 184, w = 480, h = 400 }()");
        auto* chess = TS50::CheckedCast<Brassmoor::TChessPiece>(screen.dialog_->FindChild("chess", -1));
        if (!chess || chess->GetModel1()->GetMeshDataList().Size() == 0) {
            state.SkipWithError("the chess-piece sample has no models (is the sample staged?)");
            return;
        }
        // The first frame uploads the textures and the meshes; the goal is for the frames after it. Frames are
        // paced at 60 a second, as the display's retrace paces them (the renderer refuses a frame begun too soon):
        // the time a frame takes is its work.
        screen.Frame();
        const Clock::time_point start = Clock::now();
        Clock::time_point due = start;
        for (int i = 0; i < kFrames; ++i) {
            due += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(due);
            const Clock::time_point frame = Clock::now();
            chess->SetAngle(chess->GetAngle() + 0.016f * Brassmoor::TChessPiece::kTurnSpeed);
            if (!screen.Frame()) {
                state.SkipWithError("the renderer refused a frame");
                return;
            }
            frames.push_back(Ms(frame, Clock::now()));
        }
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
        state.counters["goal_ms"] = 1000.0 / 60.0;
    }
}
BENCHMARK(BM_ChessPieceFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
