#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/walk/walkrunner.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/childprocess.h"
#include "tests/support/startedgame.h"
#include "tests/support/testpaths.h"

namespace walk_test {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped game run headless on a walkthrough, each run in a temporary folder with a home of its own, as the
// walks run side by side in CI.
class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<host_test::TempFolder>(fs::current_path());
        ASSERT_FALSE(temp_->path().empty());
        root_ = temp_->path();
    }
    void TearDown() override { temp_.reset(); }

    fs::path Home(const std::string& name) const { return root_ / name; }
    fs::path Output(const std::string& name) const { return root_ / (name + "-out"); }

    fs::path WriteWalk(const std::string& name, const std::string& text) const {
        const fs::path path = root_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs the program with these arguments and extra environment "NAME=value" entries; its exit code, or -1
    // when a signal ended it or it hung.
    int Start(const fs::path& program, const std::vector<std::string>& arguments, const std::string& home,
              const std::vector<std::string>& environment = {}) {
        const std::string err = (root_ / (home + "-stderr.txt")).string();
        const int code = test_support::RunChild(program.string(), arguments, Environment(home, environment),
                                                {"BRASSMOOR_HARNESS_OPTIONS"}, err, 300);
        stderr_ = Read(err);
        return code;
    }

    // The environment of a run in the home of that name, these "NAME=value" entries over it.
    std::vector<std::string> Environment(const std::string& home, const std::vector<std::string>& environment) const {
        std::vector<std::string> settings = test_support::WithStartedGameRendering(
            {"HOME=" + Home(home).string(), "XDG_DATA_HOME=" + (Home(home) / "data").string(),
             "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        settings.insert(settings.end(), environment.begin(), environment.end());
        return settings;
    }

    // Runs the walk in the home of that name (made on first use); the output goes to "<home>-out". More options
    // ("&key=value") may follow.
    int Run(const fs::path& walk, const std::string& home = "home", const std::string& more = "") {
        const std::string options =
            "options=playthrough=" + walk.string() + "&playthroughdir=" + Output(home).string() + more;
        return Start(BRASSMOOR_EXECUTABLE, {"--multiple", options}, home);
    }

    std::string Trace(const std::string& home = "home") const { return Read(Output(home) / "trace.txt"); }

    // The walk run on two fresh players, "first" and "second", with these options: both pass, and their traces are
    // the same and tell of no Lua error. A test goes on with ASSERT_NO_FATAL_FAILURE(RunTwice(...)).
    void RunTwice(const fs::path& walk, const std::string& options = "") {
        for (const char* home : {"first", "second"})
            ASSERT_EQ(Run(walk, home, options), TS50::kWalkPassed) << stderr_ << Trace(home);
        ExpectSameTraces("trace.txt");
    }
    // The trace file of that name is the same in both players' output and tells of no Lua error.
    void ExpectSameTraces(const std::string& file) const {
        const std::string trace = Read(Output("first") / file);
        EXPECT_EQ(trace, Read(Output("second") / file)) << file;
        EXPECT_EQ(trace.find("Lua error"), std::string::npos) << trace;
    }

    // The chain between chapters: the state a walk saved with SaveState(state) is the next chapter's committed
    // start state, which that chapter's walk reads with BeginFrom(state).
    void ExpectChained(const std::string& home, const std::string& state) const {
        const fs::path committed = fs::path(BRASSMOOR_WALKS) / "states" / (state + ".txt");
        const fs::path saved = Output(home) / (state + ".txt");
        ASSERT_TRUE(fs::exists(saved)) << saved;
        EXPECT_EQ(Read(saved), Read(committed))
            << "the end state differs from " << committed << " (scripts/walk-states.sh regenerates the start states)";
    }

    // A link to the shipped program in a folder of its own whose assets are the staged ones but for one script of
    // "scripts/", which has this text.
    fs::path ProgramWithScript(const std::string& script, const std::string& text) const {
        const fs::path program = root_ / "program/brassmoor";
        const fs::path assets = program.parent_path() / "assets";
        fs::create_directories(assets / "scripts");
        std::error_code linked;
        fs::create_hard_link(BRASSMOOR_EXECUTABLE, program, linked);
        if (linked) fs::copy_file(BRASSMOOR_EXECUTABLE, program);
        const fs::path staged = fs::canonical(fs::path(BRASSMOOR_EXECUTABLE).parent_path() / "assets");
        for (const auto& entry : fs::directory_iterator(staged))
            if (entry.path().filename() != "scripts")
                fs::create_symlink(fs::canonical(entry.path()), assets / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(staged / "scripts"))
            if (entry.path().filename() != script)
                fs::create_symlink(fs::canonical(entry.path()), assets / "scripts" / entry.path().filename());
        std::ofstream(assets / "scripts" / script, std::ios::binary) << text;
        return program;
    }

    // A copy as ProgramWithScript makes, its scripts unchanged, with "hiscoreserver.txt" naming this address beside it.
    fs::path ProgramWithServer(const std::string& url) const {
        const std::string script = "submit.lua";
        const fs::path program =
            ProgramWithScript(script, Read(fs::path(BRASSMOOR_EXECUTABLE).parent_path() / "assets/scripts" / script));
        std::ofstream(program.parent_path() / "hiscoreserver.txt", std::ios::binary) << url << "\n";
        return program;
    }
    // The options that run this walk with its output in "<home>-out".
    std::string WalkOptions(const fs::path& walk, const std::string& home) const {
        return "options=playthrough=" + walk.string() + "&playthroughdir=" + Output(home).string();
    }

    std::unique_ptr<host_test::TempFolder> temp_;

    fs::path root_;
    std::string stderr_;
};

}  // namespace walk_test
