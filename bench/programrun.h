#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

}  // namespace bench_support
