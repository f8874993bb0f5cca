#pragma once

#include <string>

// The single-instance check: an exclusive lock on a file named from an id. The system drops the lock when
// its holder closes it or dies, so a crashed instance never blocks the next one.
namespace host {

class InstanceLock {
public:
    enum class Status {
        kAcquired,       // this object holds the lock now
        kHeldElsewhere,  // another holder (another process or object) has it
        kFailed,         // the lock file could not be made; the caller decides whether to run anyway
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock for the id in the folder, creating the folder when missing. Releases any lock this
    // object held first. The id may be any text, a path included; it is turned into one safe file name.
    Status Acquire(const std::string& folder, const std::string& id);
    // The same in the per-user runtime folder.
    Status Acquire(const std::string& id);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

    // The file name used for an id: letters, digits, '.', '_' and '-' kept, every other byte as %XX, long
    // ids shortened with a hash of the whole id. Two different ids give two different names.
    static std::string FileNameFor(const std::string& id);

private:
    int fd_ = -1;
};

}  // namespace host
