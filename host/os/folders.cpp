/*
 * Looks up the user's special folders, taking environment variables first and falling back to
 * fixed places. The per-user lookups read their variables through AbsoluteFromEnvironment, which
 * strips trailing separators, and build their fallbacks on GetHomeFolder. An empty string passes
 * through each step as "not known", so no path is built on a missing home. Nothing is cached: a
 * changed variable takes effect at the next call.
 */
#include "host/os/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "host/os/files.h"

namespace host {

namespace {

// The variable's value when it holds an absolute path; relative values are ignored, as the XDG rules say.
std::string AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::string();
    std::string path = value;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string GetHomeFolder() {
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry;
    // getpwuid_r can return 0 and still leave this null when the user has no entry, so both are
    // checked. The strings of the entry live in buffer, and returning pw_dir copies it before the
    // buffer goes.
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return std::string();
    return found->pw_dir;
}

std::string GetUserDataFolder() {
    std::string folder = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (!folder.empty()) return folder;
    const std::string home = GetHomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string GetCommonDataFolder() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = (value && *value) ? value : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // Tries the colon-separated pieces in order: "rel::/usr/share/" skips the relative and the
    // empty piece, then tests "/usr/share".
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string folder = dirs.substr(start, end - start);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (!folder.empty() && folder[0] == '/' && IsFolder(folder) && access(folder.c_str(), W_OK | X_OK) == 0)
            return folder;
        start = end + 1;
    }
    return std::string();
}

std::string GetDesktopFolder() {
    std::string folder = AbsoluteFromEnvironment("XDG_DESKTOP_DIR");
    if (!folder.empty()) return folder;
    const std::string home = GetHomeFolder();
    return home.empty() ? std::string() : home + "/Desktop";
}

std::string GetRuntimeFolder() {
    std::string folder = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
    return folder.empty() ? GetUserDataFolder() : folder;
}

}  // namespace host
