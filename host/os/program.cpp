/*
 * Finds the program's own file through /proc, derives its folder from that path, and reports the
 * version numbers compiled in by the build.
 */
#include "host/os/program.h"

#include <unistd.h>

#include <vector>

#ifndef BRASSMOOR_VERSION_MAJOR
#error "the build sets the program version"
#endif

namespace host {

std::string GetProgramPath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        // readlink adds no terminator and cuts silently, so only a length below the buffer size
        // proves the path whole.
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        // The buffer doubles from 256 bytes up to 1 MiB, then the search gives up.
        if (buffer.size() >= (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);  // possibly truncated: try again with more room
    }
}

std::string GetProgramFolder() {
    const std::string path = GetProgramPath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // "/opt/app/run" gives "/opt/app"; "/run" gives "/", since cutting at the slash would leave
    // nothing.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

ProgramVersion GetProgramVersion() {
    ProgramVersion v;
    v.major = BRASSMOOR_VERSION_MAJOR;
    v.minor = BRASSMOOR_VERSION_MINOR;
    v.patch = BRASSMOOR_VERSION_PATCH;
    v.build = BRASSMOOR_VERSION_TWEAK;
    return v;
}

std::string GetProgramVersionString() {
    const ProgramVersion v = GetProgramVersion();
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) + "." +
           std::to_string(v.build);
}

}  // namespace host
