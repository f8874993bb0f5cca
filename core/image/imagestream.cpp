/*
 * Implements image source and sink over memory: reads advance a position through a borrowed block,
 * writes append to an owned vector. Read and Seek both keep the position at or below the size, so
 * the remaining count cannot wrap.
 */
#include "core/image/imagestream.h"

#include <cstring>

namespace TS50 {

std::uint32_t TMemoryImageSource::Read(void* buffer, std::uint32_t count) {
    const std::size_t left = mSize - mPosition;
    const std::size_t n = count < left ? count : left;
    if (n) std::memcpy(buffer, mData + mPosition, n);
    mPosition += n;
    return static_cast<std::uint32_t>(n);
}

bool TMemoryImageSource::Seek(std::uint64_t position) {
    if (position > mSize) return false;
    mPosition = static_cast<std::size_t>(position);
    return true;
}

std::uint32_t TMemoryImageSink::Write(const void* buffer, std::uint32_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    mBytes.insert(mBytes.end(), bytes, bytes + count);
    return count;
}

}  // namespace TS50
