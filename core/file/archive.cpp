/*
 * Mounts packed archives into the shared file table and later hands out views into them.
 * OpenArchive reads an archive's directory through TFile and stores, under each accepted entry's
 * lower-cased name, a locator of slot, offset and size; the slot indexes the list of mappings kept
 * here. TFlatFileMap::Open goes the other way, from a locator through GetArchiveMapping to a
 * pointer into the mapped bytes. The list never shrinks and a reopened path reuses its slot, so
 * slot numbers held in the table stay valid.
 */
#include "core/file/archive.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/file/filedata.h"
#include "core/file/filelock.h"

namespace TS50 {

namespace {

constexpr std::int32_t kRefusedEntriesLogged = 8;

std::vector<TFileMapHandler>& ArchiveList() {
    static std::vector<TFileMapHandler> list;
    return list;
}

bool ReadInt32(TFile& file, std::int32_t& value) {
    std::uint8_t b[4];
    if (file.Read(b, 4) != 4) return false;
    // Little-endian whatever the host: bytes 10 01 00 00 (hex) give 272. Widening to unsigned
    // first matters because a byte of 128 or more, shifted left by 24, does not fit a signed int.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

}  // namespace

bool IsArchiveName(const std::string& name) {
    if (name.size() < 4) return false;
    TString tail(name.c_str() + name.size() - 4);
    tail.ToLower();
    return std::strcmp(tail.CStr(), ".vtp") == 0;
}

bool TFileMapData::Open(const TString& path) {
    Close();
    const char* raw = path.CStr();
    if (std::strncmp(raw, "::", 2) == 0) raw += 2;
    const std::string full = host::GetFullPath(raw);
    return !full.empty() && mFile.Open(full);
}

bool TFileMapHandler::Open(const TString& path) {
    mPath = path;
    // A fresh mapping, so that entries still open on the old one keep reading valid memory.
    mMapping = std::make_shared<TFileMapData>();
    return mMapping->Open(path);
}

void MountArchives(const TString& folder) {
    std::vector<std::string> names;
    for (const host::FolderEntry& entry : host::ListFolder(folder.CStr())) {
        if (!entry.isFolder && IsArchiveName(entry.name)) names.push_back(entry.name);
    }
    // The order is by byte value, so case counts: "Z.vtp" mounts before "a.vtp", and an entry
    // found in both comes from "a.vtp".
    std::sort(names.begin(), names.end());
    // Held across the whole loop, so other users of this lock never see the folder half mounted.
    // OpenArchive takes it again on the same thread, which requires a re-entrant lock.
    TMutexLock tableLock(FileTableLock(), -1);
    for (const std::string& name : names) {
        OpenArchive(FileTable(), TString("::") + folder + TString("/") + TString(name.c_str()));
    }
}

void OpenArchive(TFileTable& table, const TString& path) {
    // Table lock before archive lock, the one order used everywhere.
    TMutexLock tableLock(FileTableLock(), -1);
    TMutexLock archiveLock(ArchiveListLock(), -1);
    std::vector<TFileMapHandler>& list = ArchiveList();

    // The list size means "not found" and is also the index push_back will give a new archive.
    std::size_t slot = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (std::strcmp(list[i].GetPath().CStr(), path.CStr()) == 0) {
            slot = i;
            break;
        }
    }

    TFile file;
    if (!file.Open(path, kFileRead)) return;
    char magic[4];
    // Both early returns come before anything changes, so an unreadable file leaves an already
    // mounted slot and its entries as they were.
    if (file.Read(magic, 4) != 4 || std::memcmp(magic, "VTPK", 4) != 0) return;
    if (slot < list.size()) list[slot].Close();

    const std::int64_t fileSize = file.Size();
    const TString shownPath = EscapeForLog(path);
    std::int32_t count = 0;
    if (!ReadInt32(file, count)) count = 0;
    std::int32_t refused = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t length = 0;
        char name[256];
        std::int32_t offset = 0;
        std::int32_t size = 0;
        // The reads run in the order the fields are stored. A length byte is at most 255, so the
        // name fits, but it carries no NUL and must be used with its length.
        if (file.Read(&length, 1) != 1 || file.Read(name, length) != length || !ReadInt32(file, offset) ||
            !ReadInt32(file, size)) {
            DebugOut(TString::Format("Archive %s: directory ends after %d of %d entries", shownPath, i, count));
            break;
        }
        TString key(name, length);
        key.ToLower();
        // Summed in 64 bits, since offset 2147483000 plus size 1000 passes the 32-bit maximum of
        // 2147483647. An entry ending exactly at the file's end is accepted.
        if (offset < 0 || size < 0 || static_cast<std::int64_t>(offset) + size > fileSize) {
            // A damaged archive may hold millions of such entries: a few lines name them, a summary counts them.
            if (refused++ < kRefusedEntriesLogged) {
                DebugOut(
                    TString::Format("Archive %s: entry \"%s\" refused, offset %d size %d outside the file of %ld bytes",
                                    shownPath, EscapeForLog(name, length), offset, size, static_cast<long>(fileSize)));
            }
            continue;
        }
        table[key] = TFileLocator::Archive(static_cast<std::int32_t>(slot), static_cast<std::uint32_t>(offset),
                                           static_cast<std::uint32_t>(size));
    }
    file.Close();
    if (refused > kRefusedEntriesLogged) {
        DebugOut(TString::Format("Archive %s: %d entries refused in all, %d more than shown", shownPath, refused,
                                 refused - kRefusedEntriesLogged));
    }

    TFileMapHandler handler;
    if (!handler.Open(path)) DebugOut(TString::Format("Failed to open flat file %s", shownPath));
    // The handler is stored even when mapping failed, because table entries already carry this
    // slot number.
    if (slot < list.size()) {
        list[slot] = handler;
    } else {
        list.push_back(handler);
    }
}

std::shared_ptr<TFileMapData> GetArchiveMapping(std::int32_t slot, bool* slotExists) {
    TMutexLock archiveLock(ArchiveListLock(), -1);
    const std::vector<TFileMapHandler>& list = ArchiveList();
    const bool exists = slot >= 0 && static_cast<std::size_t>(slot) < list.size();
    if (slotExists) *slotExists = exists;
    if (!exists || !list[slot].GetBase()) return nullptr;
    // The caller's share is taken under the lock, so its mapping survives a later reopening of the
    // slot.
    return list[slot].GetMapping();
}

bool TFlatFileMap::Open(const TFileLocator& locator, int mode) {
    Close();
    mMode = mode;
    if (locator.kind != TFileLocator::kArchiveEntry) return false;
    bool slotExists = false;
    std::shared_ptr<TFileMapData> mapping = GetArchiveMapping(locator.slot, &slotExists);
    if (!slotExists) return false;
    if (!mapping) {
        DebugOut(TString::Format("error reading %s from flat file", locator.ToString()));
        return false;
    }
    // The archive may have changed since its directory was read; never read outside the view.
    if (static_cast<std::uint64_t>(locator.offset) + locator.size > mapping->GetSize()) {
        DebugOut(TString::Format("Archive entry %s lies outside its mapped archive", locator.ToString()));
        return false;
    }
    // Holding a share keeps the bytes mapped for as long as mData points into them.
    mMapping = std::move(mapping);
    mData = mMapping->GetBase() + locator.offset;
    mSize = locator.size;
    mPosition = 0;
    mEnd = false;
    return true;
}

}  // namespace TS50
