/*
 * Maps lower-cased virtual names to the places where their bytes live. InitFileSystem loads the
 * exclusion list and then scans the folders, in that order because each scanned name is checked
 * against the exclusions. ResolveFileName looks in the resulting table first, then tries the
 * prefixed forms and stores the data-folder paths it builds. The table, the data folders and the
 * exclusion set are function-local statics reached under their locks. The remaining functions walk
 * the table or wrap the host's path and folder calls.
 */
#include "core/file/filenames.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/archive.h"
#include "core/file/file.h"
#include "core/file/filedata.h"
#include "core/file/filelock.h"
#include "host/os/files.h"
#include "host/os/folders.h"

namespace TS50 {

namespace {

// Deeper than any real asset tree; stops a folder link that points back up from recursing forever.
constexpr int kMaxFolderDepth = 32;
// A longer exclusion list is not one.
constexpr std::uint32_t kMaxExclusionListSize = 100000;

// Guarded by the file-table lock. Paths below a folder are built by adding "/" and the rest.
struct TDataFolders {
    TString user;
    TString common;
    TString desktop;
    bool preview = false;
};

TDataFolders& DataFolders() {
    static TDataFolders folders;
    return folders;
}

// Holds lower-case names, guarded by the exclusion lock; lookups must lower-case theirs as well.
std::set<TString, TByteOrder>& ExclusionSet() {
    static std::set<TString, TByteOrder> set;
    return set;
}

TString Lower(const TString& text) {
    TString lower = text;
    lower.ToLower();
    return lower;
}

bool SameBytes(const TString& a, const char* b) { return std::strcmp(a.CStr(), b) == 0; }

bool StartsWith(const TString& text, const char* prefix) {
    return std::strncmp(text.CStr(), prefix, std::strlen(prefix)) == 0;
}

// Byte for byte: a prefix with a NUL inside (text from Lua may hold one) is never taken for a shorter one.
bool StartsWith(const TString& text, const TString& prefix) {
    return text.ByteLength() >= prefix.ByteLength() &&
           std::memcmp(text.CStr(), prefix.CStr(), static_cast<std::size_t>(prefix.ByteLength())) == 0;
}

// A path below a data folder taken from a name: it must stay inside, so no absolute form and no "..".
bool StaysInside(const char* rest) {
    if (rest[0] == '/' || rest[0] == '\\') return false;
    const char* part = rest;
    for (const char* p = rest;; ++p) {
        // The terminator counts as a separator, so a ".." at the very end is checked too.
        if (*p == '/' || *p == '\\' || *p == 0) {
            // Only a whole part of two dots is refused: "saves/../x" fails, while "a..b" passes.
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*p == 0) break;
            part = p + 1;
        }
    }
    return true;
}

bool IsReadable(const TString& path) { return host::IsFileAccessible(path.CStr(), host::kAccessRead); }

// Calls itself for each sub-folder. Without a prefix, the virtual path is worked out anew from the
// disk path at each level; with one, the prefix grows on the way down.
void RegisterFolder(const TString& folder, const TString& prefix, int depth) {
    TMutexLock lock(FileTableLock(), -1);
    if (depth > kMaxFolderDepth) {
        DebugOut(TString::Format("Folder %s is nested too deep; not scanned", folder));
        return;
    }
    const TString lowerFolder = Lower(folder);
    const TString lowerPrefix = Lower(prefix);
    // Archive entries carry game-data names, so only the game's own tree may mount them: the data folders are
    // writable by anyone.
    const bool gameData = lowerPrefix.IsEmpty();
    // Comes before the loose files, whose assignments below replace whatever the table already
    // holds under the same name.
    if (gameData) MountArchives(folder);
    TString relative;
    if (lowerPrefix.IsEmpty()) {
        // "Assets/Levels" becomes "levels/" and "assets" becomes nothing, so names are relative to
        // the assets folder; any other folder keeps its whole path.
        if (StartsWith(lowerFolder, "assets/")) {
            relative = TString(lowerFolder.CStr() + 7);
        } else if (!SameBytes(lowerFolder, "assets")) {
            relative = lowerFolder;
        }
        if (relative.IsNotEmpty()) relative += TString("/");
    }

    TFileTable& table = FileTable();
    for (const host::FolderEntry& entry : host::ListFolder(folder.CStr())) {
        const TString diskName(entry.name.c_str());
        const TString lowerName = Lower(diskName);
        const TString virtualName = lowerPrefix + relative + lowerName;
        // Tested before files and folders are told apart, so excluding a folder's name leaves out
        // everything below it.
        if (!IsFileAllowed(virtualName)) continue;
        // Built from the real-case name, because the file system may tell case apart; only the
        // table key is lower-cased.
        const TString diskPath = folder + TString("/") + diskName;
        if (entry.isFolder) {
            if (SameBytes(lowerName, ".svn") || SameBytes(lowerName, ".cvs")) continue;
            // Below "user:", the folder "Saves" is scanned with the prefix "user:saves/".
            const TString subPrefix = lowerPrefix.IsEmpty() ? TString() : lowerPrefix + lowerName + TString("/");
            RegisterFolder(diskPath, subPrefix, depth + 1);
        } else {
            if (!gameData && IsArchiveName(entry.name)) {
                DebugOut(TString::Format("Archive %s not mounted: only the assets folder holds game data", diskPath));
            }
            table[virtualName] = TFileLocator::Disk(diskPath);
        }
    }
}

}  // namespace

TFileTable& FileTable() {
    static TFileTable table;
    return table;
}

// InitFileSystem holds this lock while RegisterFolder takes it again at every depth, so TMutex
// must let the owning thread re-enter.
TMutex& FileTableLock() {
    static TMutex lock;
    return lock;
}

TMutex& ExclusionLock() {
    static TMutex lock;
    return lock;
}

TMutex& ArchiveListLock() {
    static TMutex lock;
    return lock;
}

// Calling each accessor constructs its static lock; later calls find it already made.
void InitFileTableMutexes() {
    FileTableLock();
    ExclusionLock();
    ArchiveListLock();
}

// Has to come before names are resolved: a resolved path is stored in the table and does not
// follow a later change of folder.
void SetFileDataFolders(const TString& userFolder, const TString& commonFolder, const TString& desktopFolder) {
    TMutexLock lock(FileTableLock(), -1);
    DataFolders().user = userFolder;
    DataFolders().common = commonFolder;
    DataFolders().desktop = desktopFolder;
}

void SetFilePreviewMode(bool preview) {
    TMutexLock lock(FileTableLock(), -1);
    DataFolders().preview = preview;
}

TFileLocator ResolveFileName(const TString& name, bool forReading) {
    const TString lower = Lower(name);
    TMutexLock lock(FileTableLock(), -1);

    TFileTable& table = FileTable();
    const auto found = table.find(lower);
    if (found != table.end() && !found->second.IsEmpty()) {
        // A name stored when it was first written to need not have a file behind it.
        if (forReading && found->second.kind == TFileLocator::kDiskPath && !IsReadable(found->second.path)) {
            // The entry stays in the table, so the name resolves for reading once the file has
            // been written.
            return TFileLocator();
        }
        return found->second;
    }

    if (StartsWith(lower, "::")) {
        // Cut from the given name, not the lower-cased one, to keep the real case of the disk
        // path.
        TString path(name.CStr() + 2);
        return IsReadable(path) ? TFileLocator::Disk(path) : TFileLocator();
    }

    // Exclusions are asked only for reading; a name meant for writing goes on to the forms below.
    if (forReading && !IsFileAllowed(lower)) return TFileLocator();

    const TDataFolders& folders = DataFolders();
    const struct {
        const char* prefix;
        const TString& folder;
    } kPrefixes[] = {{"user:", folders.user}, {"common:", folders.common}, {"desktop:", folders.desktop}};
    for (const auto& form : kPrefixes) {
        if (!StartsWith(lower, form.prefix)) continue;
        // With the user folder "/home/u", "User:Saves/A.txt" gives the path "/home/u/Saves/A.txt"
        // under the key "user:saves/a.txt".
        const char* rest = name.CStr() + std::strlen(form.prefix);
        if (form.folder.IsEmpty() || rest[0] == 0) return TFileLocator();
        if (!StaysInside(rest)) {
            DebugOut(TString::Format("Refused file name %s: it leads outside its folder", name));
            return TFileLocator();
        }
        const TString path = form.folder + TString("/") + TString(rest);
        if (forReading && !IsReadable(path)) return TFileLocator();
        // Later lookups in any case find this entry, and with it the spelling used first. When
        // resolving for writing, the file need not exist yet.
        table[lower] = TFileLocator::Disk(path);
        return table[lower];
    }

    if (StartsWith(lower, "assets/") || StartsWith(lower, "assets\\")) {
        // Both forms are 7 characters long. Each call shortens the name, so repeated "assets/"
        // prefixes come to an end.
        return ResolveFileName(TString(name.CStr() + 7), forReading);
    }
    return TFileLocator();
}

void RegisterMemoryFile(const TString& name, const void* address, std::uint32_t size) {
    TMutexLock lock(FileTableLock(), -1);
    const TString key = Lower(name);
    if (address) {
        // The table keeps only the address, so the block must stay valid as long as the name is
        // registered.
        FileTable()[key] = TFileLocator::Memory(address, size);
    } else {
        FileTable().erase(key);
    }
}

void InitFileSystem() {
    InitFileTableMutexes();
    TMutexLock lock(FileTableLock(), -1);
    const TDataFolders folders = DataFolders();

    TDiskFileData list;
    if (list.Open(TFileLocator::Disk(folders.preview ? "glimpsa.txt" : "final.txt"), kFileRead)) {
        const std::uint32_t size = list.Size();
        // Both limits are exclusive: an empty list or one of 100000 bytes or more is ignored.
        if (size > 0 && size < kMaxExclusionListSize) {
            std::vector<char> text(size);
            const std::uint32_t got = list.Read(text.data(), size);
            // Built from the count actually read, which may be less than the size.
            ParseFileExclusions(TString(text.data(), static_cast<std::int32_t>(got)), true);
        }
    }

    RegisterFolderFiles("assets", "");
    // Embedded in another program, the game keeps to its own assets.
    if (GetSetting("activex") != "1") {
        if (folders.user.IsNotEmpty()) RegisterFolderFiles(folders.user, "user:");
        if (folders.common.IsNotEmpty()) RegisterFolderFiles(folders.common, "common:");
    }
}

void RegisterFolderFiles(const TString& folder, const TString& prefix) { RegisterFolder(folder, prefix, 0); }

bool IsFileAllowed(const TString& name) {
    TMutexLock lock(ExclusionLock(), -1);
    const std::set<TString, TByteOrder>& set = ExclusionSet();
    // Whole names are compared, without patterns; an empty set answers without lower-casing the
    // name.
    return set.empty() || set.find(Lower(name)) == set.end();
}

void ParseFileExclusions(const TString& text, bool add) {
    TMutexLock lock(ExclusionLock(), -1);
    std::set<TString, TByteOrder>& set = ExclusionSet();
    const char* p = text.CStr();
    while (*p) {
        const std::size_t skip = std::strspn(p, " \t\r\n");
        p += skip;
        const std::size_t length = std::strcspn(p, " \t\r\n");
        // Reached when only blanks were left at the end of the text.
        if (length == 0) break;
        const TString token = Lower(TString(p, static_cast<std::int32_t>(length)));
        p += length;
        // Takes effect in reading order, whether adding or removing: adding "a -* b" leaves only
        // b.
        if (SameBytes(token, "-*")) {
            set.clear();
        } else if (add) {
            set.insert(token);
        } else {
            set.erase(token);
        }
    }
}

void ClearFileTable() {
    TMutexLock lock(FileTableLock(), -1);
    FileTable().clear();
}

// The table is sorted by bytes, so the names sharing a prefix lie together. The name passed back
// is the only cursor, so no iterator has to survive between calls, during which the table may
// change.
bool GetNextRegisteredFile(const TString& folder, TString& name, bool includeSubfolders) {
    TString prefix = Lower(folder);
    const char last = prefix.IsEmpty() ? 0 : prefix.CStr()[prefix.ByteLength() - 1];
    // Only names inside the folder: "levels/11" must not yield "levels/110.txt".
    if (last != 0 && last != '/' && last != ':') prefix += TString("/");
    const TString given = Lower(name);

    TMutexLock lock(FileTableLock(), -1);
    const TFileTable& table = FileTable();
    auto it = table.lower_bound(given.IsNotEmpty() ? given : prefix);
    // Steps past the name returned last time; if it has been removed since, lower_bound already
    // stands on its successor.
    if (it != table.end() && given.IsNotEmpty() && SameBytes(it->first, given.CStr())) ++it;
    for (; it != table.end() && StartsWith(it->first, prefix); ++it) {
        // For the folder "levels", "levels/1.txt" is returned, but "levels/11/a.txt" has a further
        // slash and is passed over.
        if (includeSubfolders || std::strchr(it->first.CStr() + prefix.ByteLength(), '/') == nullptr) {
            name = it->first;
            return true;
        }
    }
    return false;
}

TDirIterator::TDirIterator(const TString& path) : mSearch(new host::FolderSearch) {
    if (path.IsNotEmpty()) mSearch->Open(path.CStr());
}

// The header only declares host::FolderSearch, so the delete belongs here, where the type is
// complete.
TDirIterator::~TDirIterator() { delete mSearch; }

bool TDirIterator::Next(TString& name, bool* isFolder) {
    host::FolderEntry entry;
    while (mSearch->Next(entry)) {
        // Skips to the next entry instead of ending the listing.
        if (entry.isFolder && !isFolder) continue;
        name = TString(entry.name.c_str());
        if (isFolder) *isFolder = entry.isFolder;
        return true;
    }
    return false;
}

TString GetFullPathString(const TString& path) { return TString(host::GetFullPath(path.CStr()).c_str()); }

TString GetFullPathCStr(const char* path) { return path ? GetFullPathString(TString(path)) : TString(); }

int GetDesktopFolder(char* buffer, std::uint32_t size) {
    std::string path = host::GetDesktopFolder();
    if (path.empty()) return -1;
    path = host::GetFullPath(path);
    if (path.empty()) return -1;
    if (path.back() != '/') path += '/';
    const std::size_t needed = path.size() + 1;
    // "/home/u/Desktop" is 15 characters and needs 17 with the slash and terminator. Nothing is
    // written here, so a null buffer serves to ask for the size.
    if (!buffer || size < needed) return static_cast<int>(needed);
    std::memcpy(buffer, path.c_str(), needed);
    return 0;
}

bool IsFileAccessible(const TString& path, int mode) { return host::IsFileAccessible(path.CStr(), mode); }

bool IsFileAccessibleCStr(const char* path, int mode) { return path && host::IsFileAccessible(path, mode); }

void CreateFoldersForFile(const TString& path) {
    const std::string whole = path.CStr();
    std::size_t start = 0;
    TDataFolders folders;
    {
        TMutexLock lock(FileTableLock(), -1);
        // Copied under the lock, so that it is not held during the disk calls below.
        folders = DataFolders();
    }
    for (const TString* base : {&folders.user, &folders.common}) {
        // The added slash keeps "/home/u" from matching "/home/user2/a.txt".
        const std::string inside = std::string(base->CStr()) + "/";
        if (base->IsNotEmpty() && whole.compare(0, inside.size(), inside) == 0) {
            start = inside.size();
            break;
        }
    }
    // "a/b/c.txt" yields "a" and then "a/b"; the file name has no slash after it and is never made
    // into a folder. Below "/home/u", the first folder tried for "/home/u/saves/a.txt" is
    // "/home/u/saves".
    for (std::size_t slash = whole.find('/', start); slash != std::string::npos; slash = whole.find('/', slash + 1)) {
        // A leading slash would give an empty name, and a doubled one the same folder again.
        if (slash == 0 || whole[slash - 1] == '/') continue;
        const std::string folder = whole.substr(0, slash);
        if (!host::IsFileAccessible(folder, host::kAccessReadWrite)) host::CreateFolder(folder);
    }
}

}  // namespace TS50
