// The game's start through its real entry, as a player starts it: the shipped program on the staged sample data,
// headless, from exec to its first frames on disk (the headless screenshot of its third frame, so the time
// includes capturing and writing that PNG), and to its exit, with the program's CPU time to its exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/host/os/tempfolder.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void BM_GameStartToFirstFrame(benchmark::State& state) {
    const host_test::TempFolder temp;
    const char* home = temp.path().c_str();
    if (temp.path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string shot = std::string(home) + "/Wrenfield Games/Brassmoor/screenshot.png";
    double toExit = 0.0;
    double cpu = 0.0;  // the program's own, start to exit: what a loaded machine does not inflate
    for (auto _ : state) {
        std::filesystem::remove(shot);
        const Clock::time_point start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            setenv("XDG_DATA_HOME", home, 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(BRASSMOOR_EXECUTABLE, BRASSMOOR_EXECUTABLE, "--multiple",
                  "options=headlessseconds=0.001&vsyncwinmode=0", nullptr);
            _exit(127);
        }
        struct stat info {};
        struct rusage usage {};
        int status = 0;
        bool exited = false;
        while (!(stat(shot.c_str(), &info) == 0 && info.st_size > 0)) {
            if (wait4(child, &status, WNOHANG, &usage) == child) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const Clock::time_point shown = Clock::now();
        if (!exited) wait4(child, &status, 0, &usage);
        toExit += Seconds(start, Clock::now());
        cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || stat(shot.c_str(), &info) != 0) {
            state.SkipWithError("the game did not start and end cleanly");
            break;
        }
        state.SetIterationTime(Seconds(start, shown));
    }
    state.counters["start_to_exit_s"] = benchmark::Counter(toExit, benchmark::Counter::kAvgIterations);
    state.counters["cpu_to_exit_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

}  // namespace
