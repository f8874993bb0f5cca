#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TS50 {

// The bytes a decoder reads. Decoders see nothing else of where the image comes from, so the same code reads
// engine files, archive entries and memory blocks.
class TImageSource {
public:
    virtual ~TImageSource() = default;
    // Copies up to count bytes; answers how many came (fewer only at the end or on a read failure).
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    // Moves to an absolute position; false when the source cannot get there.
    virtual bool Seek(std::uint64_t position) = 0;
    virtual std::uint64_t Tell() = 0;
    virtual std::uint64_t Size() = 0;
};

// The bytes an encoder writes.
class TImageSink {
public:
    virtual ~TImageSink() = default;
    // Answers how many bytes were taken; fewer than count is a write failure.
    virtual std::uint32_t Write(const void* buffer, std::uint32_t count) = 0;
};

// A source over a block of memory that the caller keeps alive.
class TMemoryImageSource : public TImageSource {
public:
    TMemoryImageSource(const void* data, std::size_t size)
        : mData(static_cast<const std::uint8_t*>(data)), mSize(size) {}
    explicit TMemoryImageSource(const std::vector<std::uint8_t>& bytes)
        : TMemoryImageSource(bytes.data(), bytes.size()) {}

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    bool Seek(std::uint64_t position) override;
    std::uint64_t Tell() override { return mPosition; }
    std::uint64_t Size() override { return mSize; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

// A sink that appends to a byte vector.
class TMemoryImageSink : public TImageSink {
public:
    std::uint32_t Write(const void* buffer, std::uint32_t count) override;
    const std::vector<std::uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

}  // namespace TS50
