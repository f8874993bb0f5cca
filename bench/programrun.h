#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench_support {

// Runs the shipped program headless (offscreen SDL, no sound device) with a home of its own in "<folder>/home" and
// these "options=" pairs, as the walks run; true when it exited with 0.
inline bool RunProgram(const std::filesystem::path& folder, const std::string& options) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", (folder / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "home/data").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(BRASSMOOR_EXECUTABLE, BRASSMOOR_EXECUTABLE, "--multiple", options.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One line of the frame times a walk writes with "frametimes=1", in milliseconds.
struct WalkFrame {
    int frame = 0;
    double ms = 0.0;      // from the start of one update to the start of the next, present included
    double waitMs = 0.0;  // waiting for the loader
    int waits = 0;
    double paceMs = 0.0;  // slept to keep real speed
    double walkMs =
        0.0;  // the walk's own work: the sound thread's pass it makes in the frame, keeping a shot, its script
};

inline std::vector<WalkFrame> ReadWalkFrames(const std::filesystem::path& file) {
    std::vector<WalkFrame> frames;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        WalkFrame f;
        double us = 0.0, waitUs = 0.0, paceUs = 0.0, walkUs = 0.0;
        if (!(fields >> f.frame >> us >> waitUs >> f.waits >> paceUs >> walkUs)) continue;
        f.ms = us / 1000.0;
        f.waitMs = waitUs / 1000.0;
        f.paceMs = paceUs / 1000.0;
        f.walkMs = walkUs / 1000.0;
        frames.push_back(f);
    }
    return frames;
}

}  // namespace bench_support
