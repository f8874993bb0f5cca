#pragma once

#include <cstdint>
#include <string>

#include "core/base/tstring.h"
#include "core/file/locator.h"

namespace TS50 {

// Open modes of TFile and TFileData.
constexpr int kFileRead = 0;       // read an existing file
constexpr int kFileWrite = 1;      // create or truncate, then write
constexpr int kFileAppend = 2;     // write at the end, creating the file when missing
constexpr int kFileReadWrite = 3;  // read and write an existing file

// Seek origins, the engine's own numbering (not stdio's).
constexpr int kSeekCurrent = 0;
constexpr int kSeekStart = 1;
constexpr int kSeekEnd = 2;

// A file body: the bytes behind one open handle, wherever they live. Every operation is safe on a closed body.
class TFileData {
public:
    virtual ~TFileData() = default;
    // Opens the body on what a name resolved to; false leaves it closed.
    virtual bool Open(const TFileLocator& locator, int mode) = 0;
    virtual void Close() = 0;
    // Steps back one byte.
    virtual void Unget() = 0;
    virtual void Seek(std::int32_t offset, int origin) = 0;
    virtual std::uint32_t Size() = 0;
    virtual std::int32_t Tell() = 0;
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t Write(const void* buffer, std::uint32_t count) = 0;
    virtual bool Eof() = 0;
    // The body's bytes; null except for the string body.
    virtual const std::uint8_t* GetBuffer() { return nullptr; }
};

// The engine's one file handle: closed (no body) or open on one body. Every method is safe on a closed handle and
// answers with a neutral value there (0 bytes, position -1, at end). One handle is used by one thread at a time.
class TFile {
public:
    TFile();
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Closes, then opens the virtual name ("buffer:" gives a growable in-memory file). False leaves it closed.
    bool Open(const TString& name, int mode);
    // A new handle opened on the name, owned by the caller (FileClose or delete); null when it does not open.
    static TFile* Create(const TString& name, int mode);
    void Close();
    bool IsOpen() const { return mData != nullptr; }

    bool Eof();
    void Seek(std::int32_t offset, int origin);
    std::uint32_t Size();
    std::int32_t Tell();
    std::uint32_t Read(void* buffer, std::uint32_t count);
    std::uint32_t Write(const void* buffer, std::uint32_t count);
    void Unget();
    const std::uint8_t* GetBuffer();

private:
    TFileData* mData = nullptr;
};

// Handle-first functions; a null handle behaves like a closed one.
TFile* FileOpen(const char* name, int mode);
void FileClose(TFile* file);
std::uint32_t FileRead(TFile* file, void* buffer, std::uint32_t count);
std::uint32_t FileWrite(TFile* file, const void* buffer, std::uint32_t count);
void FileSeek(TFile* file, std::int32_t offset, int origin);
std::int32_t FileTell(TFile* file);
bool FileEof(TFile* file);
// The next byte as 0..255; -1 at the end or when no byte comes.
int FileGetc(TFile* file);
void FileUngetc(TFile* file);
// Reads one line of at most size - 1 bytes into buffer, "\r\n" folded to "\n", and NUL-terminates it. Returns a
// pointer to the terminating NUL, or null when nothing was read at the end of the file (or size is 0).
char* FileGets(TFile* file, char* buffer, std::uint32_t size);
// True when the handle has no body.
bool FileError(TFile* file);
// The whole content of the named file, read through the file layer; false when it cannot be opened.
bool ReadWholeFile(const TString& name, std::string& out);
// True when the name resolves for reading to something that can be opened.
bool FileExists(const TString& name);
bool FileExistsCStr(const char* name);

}  // namespace TS50
