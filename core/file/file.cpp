/*
 * Opens virtual names as file handles and forwards each operation to the body behind the handle.
 * TFile::Open resolves the name to a locator, picks the body class from the locator's kind and
 * owns that body until Close. The free functions add a null-handle check on top, and the line and
 * whole-file readers are built from these same calls.
 */
#include "core/file/file.h"

#include <cstring>

#include "core/file/filedata.h"
#include "core/file/filenames.h"

namespace TS50 {

// Runs for every handle constructed, so InitFileTableMutexes has to tolerate repeated calls.
TFile::TFile() { InitFileTableMutexes(); }

TFile::~TFile() { Close(); }

bool TFile::Open(const TString& name, int mode) {
    Close();
    // An exact match only, tested before name resolution; "buffer:x" is resolved like any other
    // name.
    if (std::strcmp(name.CStr(), "buffer:") == 0) {
        mData = new TStringFileData;
        mData->Open(TFileLocator(), mode);
        return true;
    }
    // The flag is true for kFileRead alone; write, append and read-write all resolve as writing.
    const TFileLocator locator = ResolveFileName(name, mode < kFileWrite);
    TFileData* body = nullptr;
    switch (locator.kind) {
        case TFileLocator::kNone:
            return false;
        case TFileLocator::kArchiveEntry:
            body = new TFlatFileMap;
            break;
        case TFileLocator::kMemoryBlock:
            body = new TMemoryFile;
            break;
        case TFileLocator::kDiskPath:
            if (mode >= kFileWrite) CreateFoldersForFile(locator.path);
            body = new TDiskFileData;
            break;
    }
    if (!body->Open(locator, mode)) {
        delete body;
        return false;
    }
    // Attached only after it opened, so a non-null mData is what IsOpen can rely on; a body that
    // failed was deleted above.
    mData = body;
    return true;
}

TFile* TFile::Create(const TString& name, int mode) {
    auto* file = new TFile;
    if (file->Open(name, mode)) return file;
    delete file;
    return nullptr;
}

void TFile::Close() {
    delete mData;
    // Cleared so that a second Close, or the destructor after it, deletes nothing.
    mData = nullptr;
}

bool TFile::Eof() { return mData ? mData->Eof() : true; }

void TFile::Seek(std::int32_t offset, int origin) {
    if (mData) mData->Seek(offset, origin);
}

std::uint32_t TFile::Size() { return mData ? mData->Size() : 0; }

std::int32_t TFile::Tell() { return mData ? mData->Tell() : -1; }

std::uint32_t TFile::Read(void* buffer, std::uint32_t count) { return mData ? mData->Read(buffer, count) : 0; }

std::uint32_t TFile::Write(const void* buffer, std::uint32_t count) { return mData ? mData->Write(buffer, count) : 0; }

void TFile::Unget() {
    if (mData) mData->Unget();
}

const std::uint8_t* TFile::GetBuffer() { return mData ? mData->GetBuffer() : nullptr; }

TFile* FileOpen(const char* name, int mode) { return TFile::Create(TString(name), mode); }

void FileClose(TFile* file) { delete file; }

std::uint32_t FileRead(TFile* file, void* buffer, std::uint32_t count) { return file ? file->Read(buffer, count) : 0; }

std::uint32_t FileWrite(TFile* file, const void* buffer, std::uint32_t count) {
    return file ? file->Write(buffer, count) : 0;
}

void FileSeek(TFile* file, std::int32_t offset, int origin) {
    if (file) file->Seek(offset, origin);
}

std::int32_t FileTell(TFile* file) { return file ? file->Tell() : -1; }

bool FileEof(TFile* file) { return file ? file->Eof() : true; }

int FileGetc(TFile* file) {
    if (!file || file->Eof()) return -1;
    std::uint8_t byte = 0;
    if (file->Read(&byte, 1) != 1) return -1;
    // The byte is unsigned, so 0xFF comes back as 255 and cannot be confused with the -1 for no
    // byte.
    return byte;
}

void FileUngetc(TFile* file) {
    if (file) file->Unget();
}

char* FileGets(TFile* file, char* buffer, std::uint32_t size) {
    if (!buffer || size == 0) return nullptr;
    std::uint32_t stored = 0;
    // One place stays reserved for the NUL: a size of 4 stores at most 3 bytes.
    while (stored + 1 < size) {
        char c = 0;
        if (FileRead(file, &c, 1) != 1) break;
        buffer[stored++] = c;
        if (c == '\n') break;
        // For "ab\r\n" the '\r' is stored at index 2, then overwritten by '\n', giving "ab\n". The
        // look-ahead happens even when the '\r' took the last free place, so a pair is not split
        // between two calls. A lone '\r' stays in the text and does not end the line; the byte
        // read after it is given back by the seek.
        if (c == '\r') {
            char next = 0;
            if (FileRead(file, &next, 1) != 1) continue;
            if (next == '\n') {
                buffer[stored - 1] = '\n';
                break;
            }
            FileSeek(file, -1, kSeekCurrent);
        }
    }
    buffer[stored] = 0;
    // An empty result away from the end, as with size 1, still returns the buffer rather than
    // null.
    if (stored == 0 && FileEof(file)) return nullptr;
    return buffer + stored;
}

bool FileError(TFile* file) { return !file || !file->IsOpen(); }

bool ReadWholeFile(const TString& name, std::string& out) {
    TFile file;
    if (!file.Open(name, kFileRead)) return false;
    out.resize(file.Size());
    // The second resize trims the string to the bytes actually read, should fewer arrive than Size
    // promised.
    out.resize(file.Read(out.data(), static_cast<std::uint32_t>(out.size())));
    return true;
}

// Only resolves the name and opens no body, so a later Open can still fail.
bool FileExists(const TString& name) { return !ResolveFileName(name, true).IsEmpty(); }

bool FileExistsCStr(const char* name) { return FileExists(TString(name)); }

}  // namespace TS50
