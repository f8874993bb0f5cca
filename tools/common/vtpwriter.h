#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes ".vtp" archives, the game's packed data files: "VTPK", a little-endian int32 count, then per entry a
// length byte, the name and the int32 offset and size of its bytes, and the entries' bytes behind the directory in
// the same order. Header-only, so that the tests and the data tools share it without another library.
namespace vtp {

// One entry of an archive directory. Offsets and sizes are given explicitly when a test needs a broken one.
struct DirectoryEntry {
    std::string name;
    std::int32_t offset;
    std::int32_t size;
};

inline void PutInt32(std::string& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xff));
}

// The directory part of an archive: magic, count and the entries as given.
inline std::string Directory(const std::vector<DirectoryEntry>& entries, std::int32_t count) {
    std::string out = "VTPK";
    PutInt32(out, count);
    for (const DirectoryEntry& e : entries) {
        out.push_back(static_cast<char>(e.name.size()));
        out += e.name;
        PutInt32(out, e.offset);
        PutInt32(out, e.size);
    }
    return out;
}

// Whether a name fits a directory entry (one length byte, and not empty).
inline bool FitsEntryName(const std::string& name) { return !name.empty() && name.size() <= 255; }

// The whole archive of the files (name, bytes) in the order given. Names must fit a directory entry and the whole
// archive must stay below 2 GiB; empty otherwise.
inline std::string Build(const std::vector<std::pair<std::string, std::string>>& files) {
    std::size_t base = 8;
    for (const auto& f : files) base += 1 + f.first.size() + 8;
    std::vector<DirectoryEntry> entries;
    std::size_t at = base;
    for (const auto& f : files) {
        if (f.first.size() > 255 || at + f.second.size() > 0x7fffffffu) return std::string();
        entries.push_back({f.first, static_cast<std::int32_t>(at), static_cast<std::int32_t>(f.second.size())});
        at += f.second.size();
    }
    std::string out = Directory(entries, static_cast<std::int32_t>(entries.size()));
    out.reserve(at);
    for (const auto& f : files) out += f.second;
    return out;
}

}  // namespace vtp
