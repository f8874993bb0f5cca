#pragma once

#include <cstdint>

#include "core/base/tstring.h"

namespace TS50 {

// Where a virtual name's bytes live. The kind is an explicit tag, so a disk path can never be taken for a
// memory address or an archive entry, whatever characters it starts with.
struct TFileLocator {
    enum TKind : std::uint8_t {
        kNone,          // the name does not resolve
        kDiskPath,      // path: relative to the working folder or absolute, real case
        kArchiveEntry,  // slot, offset, size: bytes of a mounted archive
        kMemoryBlock,   // address, size: a block registered with RegisterMemoryFile
    };

    TKind kind = kNone;
    TString path;
    std::int32_t slot = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    const std::uint8_t* address = nullptr;

    static TFileLocator Disk(const TString& diskPath) {
        TFileLocator l;
        l.kind = diskPath.IsEmpty() ? kNone : kDiskPath;
        l.path = diskPath;
        return l;
    }
    static TFileLocator Archive(std::int32_t archiveSlot, std::uint32_t entryOffset, std::uint32_t entrySize) {
        TFileLocator l;
        l.kind = kArchiveEntry;
        l.slot = archiveSlot;
        l.offset = entryOffset;
        l.size = entrySize;
        return l;
    }
    static TFileLocator Memory(const void* block, std::uint32_t blockSize) {
        TFileLocator l;
        l.kind = kMemoryBlock;
        l.address = static_cast<const std::uint8_t*>(block);
        l.size = blockSize;
        return l;
    }

    bool IsEmpty() const { return kind == kNone; }
    // Text form for log lines: the path, "@slot:offset,size" or "&address,size".
    TString ToString() const {
        switch (kind) {
            case kDiskPath:
                return path;
            case kArchiveEntry:
                return TString::Format("@%d:%ld,%ld", slot, static_cast<long>(offset), static_cast<long>(size));
            case kMemoryBlock:
                return TString::Format("&%lu,%lu",
                                       static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)),
                                       static_cast<unsigned long>(size));
            case kNone:
                break;
        }
        return TString();
    }
};

}  // namespace TS50
