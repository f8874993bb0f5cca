#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Starts a program in a fresh process, as a player starts it, for tests of what only a whole run shows, and returns
// at once: its process id, or -1. `environment` holds "NAME=value" entries set in the child (over the test's own),
// `unset` names removed there; its standard error goes to `stderrPath`.
inline pid_t StartChild(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, const std::vector<std::string>& unset,
                        const std::string& stderrPath) {
    const pid_t child = fork();
    if (child == 0) {
        for (const std::string& name : unset) unsetenv(name.c_str());
        for (const std::string& entry : environment) {
            const std::size_t equals = entry.find('=');
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        const int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

// ThreadSanitizer runs a child several times slower than the other builds; the limit guards against a hang, not
// a slow run, so it grows with it.
#if defined(__SANITIZE_THREAD__)
#define TEST_SUPPORT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TEST_SUPPORT_THREAD_SANITIZER 1
#endif
#endif
#ifdef TEST_SUPPORT_THREAD_SANITIZER
constexpr int kChildSlowdown = 4;
#else
constexpr int kChildSlowdown = 1;
#endif

// Waits for a child that StartChild started: its exit code, or -1 when a signal ended it or it ran past
// `limitSeconds` (a guard far above any real run, times kChildSlowdown; the child is killed then).
inline int FinishChild(pid_t child, int limitSeconds) {
    if (child <= 0) return -1;
    limitSeconds *= kChildSlowdown;
    int status = 0;
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited == limitSeconds * 10) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// StartChild, then FinishChild.
inline int RunChild(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::vector<std::string>& unset,
                    const std::string& stderrPath, int limitSeconds) {
    return FinishChild(StartChild(program, arguments, environment, unset, stderrPath), limitSeconds);
}

}  // namespace test_support
