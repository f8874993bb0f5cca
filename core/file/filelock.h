#pragma once

#include "core/base/mutex.h"

namespace TS50 {

// The file layer's static locks, made on first use and destroyed at program exit. Always taken in this order:
// the file-table lock (name table and data folders), then the exclusion lock (exclusion set) or the archive-list
// lock (archive slots).
TMutex& FileTableLock();
TMutex& ExclusionLock();
TMutex& ArchiveListLock();

}  // namespace TS50
