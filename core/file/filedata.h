#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/file/file.h"

namespace TS50 {

class TFileMapData;

// A disk file through a stdio stream. Modes map to "rb", "wb", "ab" and "rb+"; any other mode reads.
class TDiskFileData : public TFileData {
public:
    ~TDiskFileData() override { Close(); }
    bool Open(const TFileLocator& locator, int mode) override;
    void Close() override;
    // Pushes back the last byte read; a second unget in a row (or one after a seek) pushes nothing.
    void Unget() override;
    void Seek(std::int32_t offset, int origin) override;
    std::uint32_t Size() override;
    std::int32_t Tell() override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    std::uint32_t Write(const void* buffer, std::uint32_t count) override;
    // The stream's end indicator: true only after a read ran into the end.
    bool Eof() override;

private:
    std::FILE* mStream = nullptr;
    int mLastByte = -1;
};

// Shared rules of the in-memory bodies: unsigned 32-bit positions; a seek past either end lands at the size.
class TMemoryBodyBase : public TFileData {
public:
    void Unget() override;
    void Seek(std::int32_t offset, int origin) override;
    std::uint32_t Size() override { return mSize; }
    std::int32_t Tell() override { return static_cast<std::int32_t>(mPosition); }
    std::uint32_t Read(void* buffer, std::uint32_t count) override;

protected:
    // Clears the end flag of the bodies that keep one; called when a seek needed no clamping and by Unget.
    virtual void ClearEnd() {}
    // Set when a read asked for more than was left.
    virtual void SetEnd() {}
    virtual const std::uint8_t* Bytes() const = 0;

    int mMode = 0;
    std::uint32_t mSize = 0;
    std::uint32_t mPosition = 0;
};

// A registered block of memory, read-only. At its end as soon as the last byte has been read.
class TMemoryFile : public TMemoryBodyBase {
public:
    // Fails for any mode that writes.
    bool Open(const TFileLocator& locator, int mode) override;
    void Close() override;
    std::uint32_t Write(const void*, std::uint32_t) override { return 0; }
    bool Eof() override { return mPosition == mSize; }

private:
    const std::uint8_t* Bytes() const override { return mBlock; }
    const std::uint8_t* mBlock = nullptr;
};

// An entry of a mounted archive, read straight out of the archive's mapped view. Opens in any mode; writes
// transfer nothing. At its end only after a read asked for more than was left.
class TFlatFileMap : public TMemoryBodyBase {
public:
    ~TFlatFileMap() override;
    bool Open(const TFileLocator& locator, int mode) override;
    void Close() override;
    std::uint32_t Write(const void*, std::uint32_t) override { return 0; }
    bool Eof() override { return mEnd; }

private:
    const std::uint8_t* Bytes() const override { return mData; }
    void ClearEnd() override { mEnd = false; }
    void SetEnd() override { mEnd = true; }

    std::shared_ptr<TFileMapData> mMapping;  // keeps the view alive while the entry is open
    const std::uint8_t* mData = nullptr;
    bool mEnd = true;
};

// The growable in-memory file behind "buffer:". Always opens empty; grows geometrically as it is written.
class TStringFileData : public TMemoryBodyBase {
public:
    ~TStringFileData() override { Close(); }
    bool Open(const TFileLocator& locator, int mode) override;
    void Close() override;
    std::uint32_t Write(const void* buffer, std::uint32_t count) override;
    bool Eof() override { return mEnd; }
    const std::uint8_t* GetBuffer() override { return mBuffer; }

private:
    const std::uint8_t* Bytes() const override { return mBuffer; }
    void ClearEnd() override { mEnd = false; }
    void SetEnd() override { mEnd = true; }

    std::uint8_t* mBuffer = nullptr;
    std::uint32_t mCapacity = 0;
    bool mEnd = true;
};

}  // namespace TS50
