/*
 * Gives disk files, registered memory blocks, archive entries and growable buffers one way to
 * read, write and seek. The disk body leaves position and end state to a stdio stream. The
 * in-memory bodies share Seek, Read and Unget, which fetch their bytes through Bytes() and rely on
 * mPosition never exceeding mSize. Bodies that keep an end flag set it in Read and clear it on a
 * seek or unget.
 */
#include "core/file/filedata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/base/debuglog.h"

namespace TS50 {

// ---- TDiskFileData ----

bool TDiskFileData::Open(const TFileLocator& locator, int mode) {
    Close();
    if (locator.kind != TFileLocator::kDiskPath || locator.path.IsEmpty()) return false;
    // The stdio mode and the open flags must describe the same access, because fdopen can refuse a
    // mode the descriptor does not allow.
    const char* how = "rb";
    int flags = O_RDONLY;
    switch (mode) {
        case kFileWrite:
            how = "wb";
            flags = O_WRONLY | O_CREAT;
            break;
        case kFileAppend:
            how = "ab";
            flags = O_WRONLY | O_CREAT | O_APPEND;
            break;
        case kFileReadWrite:
            how = "rb+";
            // No O_CREAT here, so opening a missing file for reading and writing fails, as "rb+"
            // does.
            flags = O_RDWR;
            break;
        default:
            break;
    }
    // Without O_NONBLOCK a FIFO (or a device) named like a data file would block the opening thread for good, so
    // the file is opened without blocking and refused unless it is a regular file; only then is it truncated.
    const int fd = ::open(locator.path.CStr(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info;
    // The check asks the open descriptor, not the path, so it describes the very file that will be
    // used.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        DebugOut(TString::Format("File %s is not a regular file and is not opened", locator.path));
        return false;
    }
    // Only O_NONBLOCK is taken out; other status flags such as O_APPEND are kept.
    const int status = ::fcntl(fd, F_GETFL);
    if ((status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) ||
        (mode == kFileWrite && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return false;
    }
    mStream = ::fdopen(fd, how);
    // A successful fdopen hands the descriptor to the stream, and fclose then closes both; after a
    // failure it still has to be closed here.
    if (!mStream) ::close(fd);
    return mStream != nullptr;
}

void TDiskFileData::Close() {
    if (mStream) std::fclose(mStream);
    mStream = nullptr;
    // Bytes read are 0 to 255, so -1 can stand for "nothing to push back".
    mLastByte = -1;
}

void TDiskFileData::Unget() {
    if (!mStream || mLastByte < 0) return;
    std::ungetc(mLastByte, mStream);
    mLastByte = -1;
}

void TDiskFileData::Seek(std::int32_t offset, int origin) {
    if (!mStream) return;
    int whence = SEEK_CUR;
    if (origin == kSeekStart) whence = SEEK_SET;
    if (origin == kSeekEnd) whence = SEEK_END;
    std::fseek(mStream, offset, whence);
    // After a seek the remembered byte is no longer the one before the position.
    mLastByte = -1;
}

// Seeks to the end to learn the size, then back to the saved position; these seeks clear the
// stream's end indicator.
std::uint32_t TDiskFileData::Size() {
    if (!mStream) return 0;
    const long here = std::ftell(mStream);
    std::fseek(mStream, 0, SEEK_END);
    const long end = std::ftell(mStream);
    std::fseek(mStream, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint32_t>(end);
}

std::int32_t TDiskFileData::Tell() { return mStream ? static_cast<std::int32_t>(std::ftell(mStream)) : 0; }

std::uint32_t TDiskFileData::Read(void* buffer, std::uint32_t count) {
    if (!mStream || !buffer || count == 0) return 0;
    const std::size_t got = std::fread(buffer, 1, count, mStream);
    // Kept for Unget; a read that got nothing leaves the earlier byte in place.
    if (got > 0) mLastByte = static_cast<const std::uint8_t*>(buffer)[got - 1];
    return static_cast<std::uint32_t>(got);
}

std::uint32_t TDiskFileData::Write(const void* buffer, std::uint32_t count) {
    if (!mStream || !buffer || count == 0) return 0;
    return static_cast<std::uint32_t>(std::fwrite(buffer, 1, count, mStream));
}

bool TDiskFileData::Eof() { return mStream == nullptr || std::feof(mStream) != 0; }

// ---- shared in-memory rules ----

void TMemoryBodyBase::Unget() {
    // At the start there is nothing to step back to; the wrap-around would land at the end.
    if (mPosition > 0) Seek(-1, kSeekCurrent);
    // Matters at position 0, where no seek has cleared the flag.
    ClearEnd();
}

void TMemoryBodyBase::Seek(std::int32_t offset, int origin) {
    std::uint32_t base;
    switch (origin) {
        case kSeekCurrent:
            base = mPosition;
            break;
        case kSeekStart:
            base = 0;
            break;
        case kSeekEnd:
            base = mSize;
            break;
        default:
            return;
    }
    // Unsigned arithmetic: a result before the start wraps past the size and is clamped there too.
    const std::uint32_t target = base + static_cast<std::uint32_t>(offset);
    // With size 10 and position 3, a seek of -5 gives 4294967294 and so lands at 10. A clamped
    // seek leaves the end flag as it was.
    if (target > mSize) {
        mPosition = mSize;
    } else {
        mPosition = target;
        ClearEnd();
    }
}

std::uint32_t TMemoryBodyBase::Read(void* buffer, std::uint32_t count) {
    if (!buffer) return 0;
    // Cannot wrap: Seek clamps the position to the size and Read moves it by at most what is left.
    const std::uint32_t left = mSize - mPosition;
    const std::uint32_t n = std::min(count, left);
    if (n > 0) std::memcpy(buffer, Bytes() + mPosition, n);
    mPosition += n;
    // Reading exactly the last bytes does not set the flag; only asking for more does.
    if (count > n) SetEnd();
    return n;
}

// ---- TMemoryFile ----

bool TMemoryFile::Open(const TFileLocator& locator, int mode) {
    Close();
    mMode = mode;
    // Relies on the writing modes being numbered from kFileWrite up.
    if (mode >= kFileWrite || locator.kind != TFileLocator::kMemoryBlock) return false;
    mBlock = locator.address;
    // A null block gets size 0, so Read never copies from it.
    mSize = mBlock ? locator.size : 0;
    mPosition = 0;
    return true;
}

// The block is not owned, only forgotten; whoever registered it must keep it alive while it is
// open.
void TMemoryFile::Close() {
    mBlock = nullptr;
    mSize = 0;
    mPosition = 0;
}

// ---- TFlatFileMap (opening is with the archive list) ----

TFlatFileMap::~TFlatFileMap() { Close(); }

void TFlatFileMap::Close() {
    mMapping.reset();
    // The pointer leads into the mapping just released, so it must not outlive it.
    mData = nullptr;
    mSize = 0;
    mPosition = 0;
    mEnd = true;
}

// ---- TStringFileData ----

bool TStringFileData::Open(const TFileLocator&, int mode) {
    Close();
    mMode = mode;
    // Close has set the flag; a new empty buffer reports its end only after a read has asked for
    // data.
    mEnd = false;
    return true;
}

void TStringFileData::Close() {
    delete[] mBuffer;
    mBuffer = nullptr;
    mCapacity = 0;
    mSize = 0;
    mPosition = 0;
    mMode = 0;
    mEnd = true;
}

std::uint32_t TStringFileData::Write(const void* buffer, std::uint32_t count) {
    if (!buffer || count == 0) return 0;
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
    // Added in 64 bits, so a sum beyond the 32-bit range is seen and refused instead of wrapping.
    const std::uint64_t needed = static_cast<std::uint64_t>(mPosition) + count;
    if (needed > kLimit) return 0;
    if (needed > mCapacity) {
        std::uint64_t grown = static_cast<std::uint64_t>(mCapacity) * 2;
        // From capacity 200 at position 200, writing 300 needs 500; doubling gives only 400, so
        // 400 + 600 = 1000 is allocated.
        if (grown < needed) grown = static_cast<std::uint64_t>(mCapacity) * 2 + static_cast<std::uint64_t>(count) * 2;
        if (grown > kLimit) grown = needed;
        auto* bigger = new (std::nothrow) std::uint8_t[grown];
        // Nothing has changed yet, so a failed allocation keeps the old contents and position.
        if (!bigger) return 0;
        if (mSize > 0) std::memcpy(bigger, mBuffer, mSize);
        // Pointers obtained earlier from GetBuffer become invalid here.
        delete[] mBuffer;
        mBuffer = bigger;
        mCapacity = static_cast<std::uint32_t>(grown);
    }
    std::memcpy(mBuffer + mPosition, buffer, count);
    mPosition += count;
    // Overwriting in the middle keeps the size: with size 10, writing 3 bytes at 2 moves the
    // position to 5 only.
    mSize = std::max(mSize, mPosition);
    return count;
}

}  // namespace TS50
