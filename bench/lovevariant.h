// The installed LÖVE running a benchmark script as a child process on the same offscreen driver, drawing a block
// of frames whenever it is asked to. The scripts share one protocol: once set up they print "ready"; each line
// they read is a number of frames, and they draw one untimed frame and then those, bracketing each timed frame
// with glFinish and reporting it as "frame <milliseconds>"; they end with their input.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/spritescene.h"

namespace spritescene {

// Whether the rasteriser's thread count was set as the benchmark started. Opening the game's window sets one for
// this process; LÖVE runs as it would on its own, with the count it chooses itself unless the user chose.
inline const bool gRasterThreadsSetAtStart = std::getenv("LP_NUM_THREADS") != nullptr;

// Not ready when LÖVE is missing or cannot start.
class LoveVariant final : public Variant {
public:
    // The script folder under bench/ and its arguments.
    LoveVariant(const std::string& folder, const std::vector<std::string>& arguments) : Variant("love") {
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0) return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string script = std::string(BENCH_SOURCE_DIR) + "/" + folder;
        std::vector<char*> argv = {const_cast<char*>("love"), const_cast<char*>(script.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::vector<char*> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            if (gRasterThreadsSetAtStart || std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) environment.push_back(*e);
        }
        environment.push_back(nullptr);
        const bool spawned = posix_spawnp(&child_, "love", &actions, nullptr, argv.data(), environment.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        if (!spawned) {
            close(toChild[1]);
            close(fromChild[0]);
            child_ = -1;
            return;
        }
        commands_ = fdopen(toChild[1], "w");
        reports_ = fdopen(fromChild[0], "r");
        // A child that dies makes writes fail rather than end the benchmark.
        std::signal(SIGPIPE, SIG_IGN);
        char line[16] = {};
        ready_ = std::fgets(line, sizeof line, reports_) != nullptr && std::strcmp(line, "ready\n") == 0;
    }
    bool Ready() const { return ready_; }
    ~LoveVariant() override {
        if (commands_ != nullptr) std::fclose(commands_);  // end of input ends the script
        if (reports_ != nullptr) std::fclose(reports_);
        if (child_ > 0) waitpid(child_, nullptr, 0);
    }

    bool TimeBlock(Pacing, int frames, std::vector<double>* milliseconds) override {
        if (!ready_) return false;
        std::fprintf(commands_, "%d\n", frames);
        std::fflush(commands_);
        double value = 0.0;
        for (int i = 0; i < frames; ++i) {
            if (std::fscanf(reports_, " frame %lf", &value) != 1) return false;
            milliseconds->push_back(value);
        }
        return true;
    }

private:
    pid_t child_ = -1;
    FILE* commands_ = nullptr;
    FILE* reports_ = nullptr;
    bool ready_ = false;
};

}  // namespace spritescene
