/*
 * Opens a web or mail address by spawning a launcher program with the address as its last
 * argument. OpenAddress picks the configured or default launcher and passes it to OpenAddressWith,
 * which checks the address, builds the argument vector and spawns. Success means only that the
 * program started, as a detached thread collects its exit status and drops it. The configured
 * launcher is shared between threads and is touched only under gLauncherMutex.
 */
#include "host/os/launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/os/log.h"

extern char** environ;

namespace host {

namespace {

std::mutex gLauncherMutex;
std::vector<std::string> gLauncher;  // empty: the default

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsOpenableAddress(const std::string& address) {
    std::size_t schemeLength = 0;
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        if (StartsWithNoCase(address, scheme)) schemeLength = std::strlen(scheme);
    }
    if (schemeLength == 0 || address.size() == schemeLength) return false;
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool OpenAddressWith(const std::vector<std::string>& launcher, const std::string& address) {
    if (!IsOpenableAddress(address)) {
        Log("Open address: refused '%s': only http, https and mailto addresses are opened", address.c_str());
        return false;
    }
    if (launcher.empty() || launcher[0].empty()) return false;
    std::vector<char*> argv;
    // The vector holds pointers into launcher and address, which stay alive and unchanged until
    // the spawn call returns.
    for (const std::string& arg : launcher) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(const_cast<char*>(address.c_str()));
    argv.push_back(nullptr);

    // The child starts with no blocked signals and default SIGPIPE, whatever this process set up.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t signals;
    sigemptyset(&signals);
    // The mask has to be set while the set is still empty. The same set is then reused with
    // SIGPIPE added, and in the other order the child would start with SIGPIPE blocked.
    posix_spawnattr_setsigmask(&attr, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &signals);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        Log("Open address: cannot start %s: %s", argv[0], std::strerror(error));
        return false;
    }
    // Reap the launcher whenever it ends, so it never lingers as a zombie; nobody waits for it here.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool OpenAddress(const std::string& address) {
    std::vector<std::string> launcher;
    {
        // The launcher is copied so that the mutex is not held while the process is being started.
        std::lock_guard<std::mutex> lock(gLauncherMutex);
        launcher = gLauncher;
    }
    if (launcher.empty()) launcher = {"xdg-open"};
    return OpenAddressWith(launcher, address);
}

void SetAddressLauncher(std::vector<std::string> launcher) {
    std::lock_guard<std::mutex> lock(gLauncherMutex);
    gLauncher = std::move(launcher);
}

}  // namespace host
