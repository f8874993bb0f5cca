/*
 * Wraps POSIX file calls so that failure comes back as false or an empty result. Free functions
 * test, create and delete paths, while GetFullPath and MatchesWildcard work on text and ask the
 * system for nothing but the current folder. MappedFile owns one memory view and FolderSearch one
 * directory stream, and both close what they hold before opening anew. ListFolder drives a
 * FolderSearch to its end, and the search filters names through MatchesWildcard.
 */
#include "host/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

bool PathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFileAccessible(const std::string& path, int mode) {
    if (path.empty()) return false;
    // The bits add up: mode 6 demands both reading and writing, while mode 0 asks only whether the
    // path exists.
    int how = F_OK;
    if (mode & kAccessRead) how |= R_OK;
    if (mode & kAccessWrite) how |= W_OK;
    return access(path.c_str(), how) == 0;
}

bool CreateFolder(const std::string& path) {
    if (path.empty()) return false;
    if (mkdir(path.c_str(), 0755) == 0) return true;
    // mkdir also reports EEXIST when a plain file has the name, so the folder test decides. A
    // folder made by another process in the meantime counts as success.
    return errno == EEXIST && IsFolder(path);
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    // Every prefix that ends before a separator is a folder on the way; failures there show up at the end.
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        // Skips the empty piece between doubled separators: "/a//b" creates "/a" once here and
        // leaves the whole path to the last call. The search starts at index 1, so the root itself
        // is never created.
        if (path[pos - 1] != '/') CreateFolder(path.substr(0, pos));
    }
    return CreateFolder(path);
}

bool DeleteFile(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

std::string GetFullPath(const std::string& path) {
    if (path.empty()) return std::string();
    std::string whole = path;
    if (whole[0] != '/') {
        // Given a null buffer, getcwd allocates one of the needed size, which has to be freed
        // here.
        char* cwd = getcwd(nullptr, 0);
        if (!cwd) return std::string();
        whole = std::string(cwd) + "/" + path;
        std::free(cwd);
    }
    // Acts as a stack of folder names: "/a/./b/../c" pushes a, pushes b, pops b and pushes c,
    // giving "/a/c". A ".." with nothing left to pop is dropped, so the result never climbs above
    // the root.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= whole.size()) {
        std::size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        std::string part = whole.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    // A trailing separator names a folder; keep it, as callers test for it.
    if (result.empty() || path.back() == '/') result += "/";
    return result;
}

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
    std::size_t n = 0, p = 0;
    // starP is the last star seen and starN the name position where its run currently ends.
    // Matching "aab" against "*ab" first pairs the star with nothing, fails at the second 'a',
    // then retries with the star holding one 'a' and succeeds. Earlier stars need no retry,
    // because the last one can absorb whatever they could.
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // Let the last star swallow one more character and retry.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so whatever pattern remains after trailing stars would need more
    // characters and means no match.
    return p == pattern.size();
}

namespace {

// The view of an empty file: nothing to read, but a valid address so that the mapping counts as open.
const std::uint8_t kEmptyView[1] = {0};

}  // namespace

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_), mapped_(other.mapped_) {
    // The source must forget the view, or its destructor would unmap memory this object now owns.
    other.data_ = nullptr;
    other.size_ = 0;
    other.mapped_ = false;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        data_ = other.data_;
        size_ = other.size_;
        mapped_ = other.mapped_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.mapped_ = false;
    }
    return *this;
}

bool MappedFile::Open(const std::string& path) {
    Close();
    if (path.empty()) return false;
    // Non-blocking so that a FIFO under the name cannot stall the open; it is refused below.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    // The checks use the open descriptor, not the path, so they apply to the very file that gets
    // mapped even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > SIZE_MAX) {
        close(fd);
        return false;
    }
    // mmap rejects a length of zero, so an empty file gets the static byte instead. With mapped_
    // false, Close never tries to unmap it.
    if (st.st_size == 0) {
        close(fd);
        data_ = kEmptyView;
        size_ = 0;
        mapped_ = false;
        return true;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);  // the mapping keeps the file alive
    if (view == MAP_FAILED) return false;
    data_ = static_cast<const std::uint8_t*>(view);
    size_ = size;
    mapped_ = true;
    return true;
}

void MappedFile::Close() {
    // Runs before the fields are reset, because munmap needs the address and size of the mapping.
    // A second Close finds mapped_ false and does nothing.
    if (mapped_) munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

FolderSearch::~FolderSearch() { Close(); }

bool FolderSearch::Open(const std::string& folder, const std::string& pattern) {
    Close();
    if (folder.empty()) return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    dir_ = dir;
    dirFd_ = dirfd(dir);
    pattern_ = pattern;
    return true;
}

bool FolderSearch::Next(FolderEntry& entry) {
    DIR* dir = static_cast<DIR*>(dir_);
    while (dir) {
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) break;
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (!MatchesWildcard(name, pattern_)) continue;
        bool isFolder = d->d_type == DT_DIR;
        // Some file systems leave the type unknown, so those entries need a stat too. It resolves
        // the bare name relative to dirFd_, which avoids building a full path.
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            // Links count as what they point at; a dangling link is a file that will fail to open.
            struct stat st;
            isFolder = fstatat(dirFd_, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entry.name = name;
        entry.isFolder = isFolder;
        return true;
    }
    Close();
    return false;
}

void FolderSearch::Close() {
    if (dir_) closedir(static_cast<DIR*>(dir_));
    dir_ = nullptr;
    // The descriptor belongs to the directory stream and closedir has already closed it, so it is
    // only forgotten here.
    dirFd_ = -1;
}

std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& pattern) {
    std::vector<FolderEntry> entries;
    FolderSearch search;
    if (!search.Open(folder, pattern)) return entries;
    FolderEntry entry;
    while (search.Next(entry)) entries.push_back(entry);
    return entries;
}

}  // namespace host
