#pragma once

#include <cstdint>
#include <map>

#include "core/base/tstring.h"
#include "core/file/locator.h"

namespace host {
class FolderSearch;
}

namespace TS50 {

// The name table: lower-case virtual name -> where its bytes live. Guarded by FileTableLock().
using TFileTable = std::map<TString, TFileLocator, TByteOrder>;
TFileTable& FileTable();

// Makes sure the file layer's locks exist (every TFile constructor calls it).
void InitFileTableMutexes();

// Start-up inputs from the platform object, given before InitFileSystem. An empty folder makes its prefix
// ("user:", "common:", "desktop:") resolve to nothing.
void SetFileDataFolders(const TString& userFolder, const TString& commonFolder, const TString& desktopFolder);
// Preview build: the exclusion list is "glimpsa.txt" instead of "final.txt".
void SetFilePreviewMode(bool preview);

// Turns a virtual name into where its bytes live; empty when it does not resolve. Names are matched
// lower-cased; "/" and "\" differ except after a leading "assets". Forms: a registered name; "::" + a raw disk
// path (only an existing, readable file); "user:", "common:" or "desktop:" + a path below that folder (".." and
// absolute forms are refused); "assets/" + a registered name. For reading, a disk file must be readable.
TFileLocator ResolveFileName(const TString& name, bool forReading);

// Registers a block of memory under a name (lower-cased); a null address removes the name instead.
void RegisterMemoryFile(const TString& name, const void* address, std::uint32_t size);

// The start-up scan: the exclusion list from the working folder, then the "assets" folder with its archives
// mounted first, then (unless the setting "activex" is "1", embedded play) the loose files of the per-user and
// common data folders; "user:" and "common:" names still resolve on demand.
void InitFileSystem();
// Registers one disk folder's files, recursively. With an empty prefix the virtual names are the paths below
// "assets" and each folder's archives are mounted first; with a prefix ("user:") they are prefix + the path below
// the folder, and archives there are registered as loose files only.
void RegisterFolderFiles(const TString& folder, const TString& prefix);

// True when the name is not excluded.
bool IsFileAllowed(const TString& name);
// Adds (or with add false removes) the blank-separated names of a text to the exclusion set; "-*" empties it.
void ParseFileExclusions(const TString& text, bool add);
// Empties the name table (archives stay mounted).
void ClearFileTable();

// Iterates the registered names of one virtual folder ("levels/11", "user:", "" for the top). Start with an
// empty name and pass back the name returned until false. Only names inside the folder are returned; names in
// its sub-folders only with includeSubfolders.
bool GetNextRegisteredFile(const TString& folder, TString& name, bool includeSubfolders);

// Lists a disk folder (real case). Next skips folders when isFolder is null; "." and ".." never show.
class TDirIterator {
public:
    explicit TDirIterator(const TString& path);
    ~TDirIterator();
    TDirIterator(const TDirIterator&) = delete;
    TDirIterator& operator=(const TDirIterator&) = delete;

    bool Next(TString& name, bool* isFolder = nullptr);

private:
    host::FolderSearch* mSearch;
};

// Path helpers for system calls.
TString GetFullPathString(const TString& path);  // absolute form; empty on failure
TString GetFullPathCStr(const char* path);
// Fills buffer with the desktop folder's absolute path and a trailing "/": 0 when done, the needed size
// (terminator included) when the buffer is too small, -1 when there is no desktop folder.
int GetDesktopFolder(char* buffer, std::uint32_t size);
// True when the system grants the access: mode 4 read, 6 read and write, 0 exists.
bool IsFileAccessible(const TString& path, int mode);
bool IsFileAccessibleCStr(const char* path, int mode);

// Creates the missing folders on the way to a file about to be written, outer first. Below the per-user or the
// common data folder only the part below that folder is walked.
void CreateFoldersForFile(const TString& path);

}  // namespace TS50
