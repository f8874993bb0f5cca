#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Disk file services. Paths are UTF-8 and keep their real case; nothing here folds case or separators.
namespace host {

// Access modes for IsFileAccessible, numbered as the engine's callers use them.
constexpr int kAccessExists = 0;
constexpr int kAccessWrite = 2;
constexpr int kAccessRead = 4;
constexpr int kAccessReadWrite = 6;

// True when the file or folder exists (following symbolic links).
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
// True when the system grants the access (one of the kAccess* values) to the file or folder.
bool IsFileAccessible(const std::string& path, int mode);

// Creates one folder; its parent must exist. True when the folder exists afterwards (an existing one is fine).
bool CreateFolder(const std::string& path);
// Creates the folder and every missing folder on the way to it. True when it exists afterwards.
bool CreateFolders(const std::string& path);
// Deletes a file (never a folder). False when nothing was deleted.
bool DeleteFile(const std::string& path);

// Absolute form of a path: relative paths are taken from the current folder, "." and ".." and repeated
// separators are folded lexically; the file need not exist. Empty for an empty path or on failure.
std::string GetFullPath(const std::string& path);

// True when the name matches the pattern: '*' any run of characters, '?' one character; ASCII letters
// compare without case, as file searches do on the system the game data was made for.
bool MatchesWildcard(const std::string& name, const std::string& pattern);

// A read-only memory mapping of a whole regular file. An empty file opens with size 0 and a valid,
// empty view. The view stays valid until Close or destruction; moving transfers it.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Closes any earlier mapping, then maps the file. False (and closed) when it is missing, not a
    // regular file, unreadable or cannot be mapped.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return data_ != nullptr; }
    // First byte of the view; null while closed.
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;  // false for the empty view, which has nothing to unmap
};

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// Lists one folder's entries in the order the system returns them, skipping "." and "..".
class FolderSearch {
public:
    FolderSearch() = default;
    ~FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    // Starts listing the folder, keeping names that match the wildcard pattern. False when the folder
    // cannot be listed.
    bool Open(const std::string& folder, const std::string& pattern = "*");
    // The next matching entry; false (and the search closed) when the listing is exhausted or none is open.
    bool Next(FolderEntry& entry);
    void Close();
    bool IsOpen() const { return dir_ != nullptr; }

private:
    void* dir_ = nullptr;  // DIR*
    int dirFd_ = -1;
    std::string pattern_;
};

// All matching entries of a folder; empty when it cannot be listed.
std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& pattern = "*");

}  // namespace host
