/*
 * Holds a per-id lock by keeping an flock on an open file. Acquire drops any earlier lock, makes
 * the folder, derives the file name from the id and tries the lock without waiting. fd_ is the
 * object's whole state: the open descriptor carries the lock, and -1 means none is held. A lock
 * held elsewhere is reported by status alone, while failures also print to stderr.
 */
#include "host/os/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/os/files.h"
#include "host/os/folders.h"

namespace host {

namespace {

constexpr std::size_t kMaxEscapedLength = 200;  // well below the usual 255-byte limit of a file name

std::uint64_t HashId(const std::string& id) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : id) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string InstanceLock::FileNameFor(const std::string& id) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // Bytes are taken as unsigned so that c >> 4 stays within 0 to 15 for non-ASCII text too. "/a
    // b" becomes "%2Fa%20b".
    for (unsigned char c : id) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
            c == '-') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    if (escaped.size() > kMaxEscapedLength) {
        char hash[20];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashId(id)));
        // Keeps 183 characters and adds '-' and 16 hex digits, 200 in all before the suffix. The
        // hash covers the unescaped id, so long ids with the same beginning are told apart by it.
        escaped = escaped.substr(0, kMaxEscapedLength - 17) + "-" + hash;
    }
    return escaped + ".lock";
}

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Status InstanceLock::Acquire(const std::string& id) { return Acquire(GetRuntimeFolder(), id); }

InstanceLock::Status InstanceLock::Acquire(const std::string& folder, const std::string& id) {
    Release();
    if (folder.empty() || id.empty() || !CreateFolders(folder)) {
        std::fprintf(stderr, "Instance lock: no folder for the lock file of '%s'\n", id.c_str());
        return Status::kFailed;
    }
    const std::string path = folder + "/" + FileNameFor(id);
    // Close-on-exec, so that programs we start (a browser) never keep the lock alive after we quit.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "Instance lock: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return Status::kFailed;
    }
    int result;
    do {
        // An flock belongs to the open file, not the process, so a second InstanceLock in this
        // process is refused as well.
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return Status::kHeldElsewhere;
        std::fprintf(stderr, "Instance lock: cannot lock %s: %s\n", path.c_str(), std::strerror(error));
        return Status::kFailed;
    }
    fd_ = fd;
    return Status::kAcquired;
}

void InstanceLock::Release() {
    // The file stays: deleting it would let a newcomer lock a fresh file while another waits on the old one.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace host
