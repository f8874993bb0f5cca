#pragma once

#include <mutex>

namespace TS50 {

// The file layer's static locks: recursive, because a folder scan re-enters the name table while it holds it.
using TFileLock = std::recursive_mutex;
using TFileLockGuard = std::lock_guard<TFileLock>;

// The file-table lock (name table) and the exclusion lock (exclusion set, taken inside the table lock).
TFileLock& FileTableLock();
TFileLock& ExclusionLock();
// The archive-list lock (archive slots, taken inside the table lock).
TFileLock& ArchiveListLock();

}  // namespace TS50
